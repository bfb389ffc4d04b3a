#pragma once
// "External Channel Controllers OSC": the OSC address, range and default of each of the eight
// rotaries or switches of the external module, for input channels or for group outputs, written
// in a grid ("*" stands for the channel number). Each row is the soft command of that control.
#include <cstdint>
#include <string>

#include "external/SoftCommands.h"
#include "ui/ListForms.h"

namespace zx {

class TChannelExternalOSCForm : public TListForm {
public:
    static constexpr int32_t Rows = 8;
    enum : int32_t { LabelColumn = 1, OSCColumn, MinColumn, MaxColumn, DefaultColumn };

    explicit TChannelExternalOSCForm(TComponent* AOwner);
    ~TChannelExternalOSCForm() override;

    tPXButton32* InputRotariesButton = nullptr;
    tPXButton32* InputSwitchesButton = nullptr;
    tPXButton32* GroupRotariesButton = nullptr;
    tPXButton32* GroupSwitchesButton = nullptr;
    // The eight soft commands shown (not owned).
    tPXList<tSoftCommandRec, tSoftCommandRec*> Commands;
    // What the section buttons chose: channel type 1 or 6, rotaries (data type 1) or switches (0).
    uint8_t ChannelType = 1;
    bool Rotaries = true;

    // The section's eight commands, made ("A" .. "H", OSC, range 0 to 1) where missing.
    void GetCommandList();
    // Min, max and default of the row can be read and max > min, min <= default <= max.
    bool ValuesValid(int32_t ARow) const;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void FillRow(int32_t ARow) override;
    void SectionButtonChange(TObject* Sender);

private:
    uint8_t DataType() const { return Rotaries ? 1 : 0; }
};

// The open list; none.
TChannelExternalOSCForm* ChannelExternalOSCForm();
// Opens the list at (Left, Top) of Parent, or closes it when it is open; true when it is open now.
bool ToggleChannelExternalOSCForm(TComponent* Owner, TWinControl* Parent, int32_t Left, int32_t Top);

} // namespace zx
