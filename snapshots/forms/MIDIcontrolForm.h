#pragma once
// Snapshot control by MIDI: the snapshots with their control pairs, the two options ("Fire
// Snapshot sends MIDI", "MIDI Received fires Snapshot"), a list of the free pairs to give the
// next snapshot (action 1) and the clearing of the pairs of selected snapshots (action 2).
// Every change goes through the 1780 and 1800 commands.
#include <cstdint>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class TButtonListFrame;
class TMemo;

inline constexpr uint16_t mcaChange = 1;   // the free pairs are shown
inline constexpr uint16_t mcaClear = 2;    // snapshots are selected to clear

class TMIDIcontrolForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TMIDIcontrolForm(TComponent* AOwner);
    ~TMIDIcontrolForm() override;

    tPXButton32* MIDIoutputButton = nullptr;
    tPXButton32* MIDIcontrolButton = nullptr;
    tPXButton32* ChangeButton = nullptr;
    tPXButton32* ClearButton = nullptr;
    TButtonListFrame* ButtonListFrame = nullptr;
    TMemo* LegendMemo = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;

    // tSnapshotDisplay
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t Index) override;
    void RefreshRow(int32_t ARow) override;
    int32_t TopRow() const override { return Grid->TopRow(); }
    int32_t VisibleRowCount() const override { return Grid->VisibleRowCount(); }
    void SetTopRow(int32_t Row) override { Grid->SetTopRow(std::max(1, Row)); }

    // The free pairs as buttons, the next snapshot's own pair selected.
    void FillButtonList();
    void RefreshButtonList();
    void ButtonListChange(TObject* Sender);

    void MIDIoutputButtonChange(TObject* Sender);
    void MIDIcontrolButtonChange(TObject* Sender);
    void ChangeButtonChange(TObject* Sender);
    void ClearButtonChange(TObject* Sender);
    void ConfirmButtonChange(TObject* Sender);
    void ListCloseButtonChange(TObject* Sender);

private:
    bool Allowed() const;
    bool Refilling = false;
    tSubscription DisplaySubscription, PairSubscription, OptionSubscription;
};

// The open form, null when closed.
TMIDIcontrolForm* MIDIcontrolForm();
// 1780/0: below 0 toggles, 0 closes, 1 opens, 2 closes when on top, else brings it to the front.
void MIDIcontrolFormCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterMIDIcontrolFormCommand();

} // namespace zx
