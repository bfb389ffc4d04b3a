#pragma once
// The MIDI devices form: names and program change options of the MIDI device slots of the
// board's MIDI ports. Every edit goes through the 3410 commands, so networked consoles and the
// other MIDI forms follow.
#include <cstdint>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "snapshots/MIDIDevices.h"
#include "ui/ListForms.h"

namespace zx {

class TMemo;

// The form's edit action: typing into a cell.
inline constexpr uint16_t mdaEdit = 1;

class TMIDIDevicesForm : public TListForm {
public:
    explicit TMIDIDevicesForm(TComponent* AOwner);
    ~TMIDIDevicesForm() override;

    // The slots the board has (refers to the session's table; refilled on every GetValues,
    // since a load replaces the table).
    tPXList<tMIDIDeviceRec, tMIDIDeviceRec*> Devices{48, "MIDIDevicesList"};

    tPXButton32* FullListButton = nullptr;   // "Clear PC"
    TMemo* InfoMemo = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void FullListButtonChange(TObject* Sender);
    void DevicesCloseButtonChange(TObject* Sender);

private:
    void FillList();
    void SendOptions(int32_t ARow, uint8_t Options);

    bool Sending = false;
    tSubscription DeviceSubscription;
};

// The open form, null when closed.
TMIDIDevicesForm* MIDIDevicesForm();
// 3410/0: below 0 toggles, 0 closes, 1 opens, 2 closes when on top, else brings it to the
// front. Notify passes it on to the mirrored consoles.
void MIDIDevicesFormCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterMIDIDevicesFormCommand();

} // namespace zx
