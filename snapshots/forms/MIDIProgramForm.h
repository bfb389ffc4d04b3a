#pragma once
// The snapshot MIDI program changes: one row per snapshot, one column per MIDI device slot,
// each cell the program the snapshot sends to that slot. Programs are typed on the keypad,
// stepped, turned on the touch-turn encoder, cleared or copied from the row above with the
// right button, and disabled per cell; with Ripple Down a change is carried on to the
// following snapshots that held the same program. Every change goes through the 3400 commands.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "platform/Timers.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class tConsoleSnapshot;

inline constexpr uint16_t MIDIProgramCommandSection = 3405;
inline constexpr uint16_t mpForm = 0;            // 3405/0 opens and closes the form
inline constexpr uint16_t mpaEdit = 1;           // a cell typed in
inline constexpr int32_t mpcFirstProgram = 3;    // the first program column (slot 1)

class TMIDIProgramForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TMIDIProgramForm(TComponent* AOwner);
    ~TMIDIProgramForm() override;

    tPXButton32* PCIncButton = nullptr;
    tPXButton32* PCDecButton = nullptr;
    tPXButton32* FullListButton = nullptr;
    tPXButton32* DevicesButton = nullptr;
    tPXButton32* PCRippleButton = nullptr;
    tPXButton32* DisableButton = nullptr;
    tPXLabel32* ValueLabel = nullptr;       // the readout the touch-turn encoder turns
    tPXBevel32* ValueIndicator = nullptr;   // its touch area
    TTimer* RepeatTimer = nullptr;
    int32_t RepeatCount = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    bool VerticalLinesShown(int32_t ACol, int32_t) override { return ACol >= mpcFirstProgram; }

    // tSnapshotDisplay
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t) override { GetValues(); }
    void RefreshRow(int32_t ARow) override { FillRow(ARow); }
    int32_t TopRow() const override { return Grid->TopRow(); }
    int32_t VisibleRowCount() const override { return Grid->VisibleRowCount(); }
    void SetTopRow(int32_t Row) override { Grid->SetTopRow(std::max(1, Row)); }

    // The device slot (1..48) of a program column; 0 for other columns.
    int32_t ColumnSlot(int32_t ACol) const;
    // Writes the cell's program change (program 255 removes it) from the row's snapshot on.
    void WriteMIDItoSnapshots(int32_t Start, int32_t Step, const std::string& Msg);
    void IncDecValue(int32_t Step);
    void ProcessValueChange();
    // Right button: removes the cell's program, or copies the one of the cell above.
    void ClearOrCopyMIDI(int32_t ACol, int32_t ARow);
    bool IsMIDIdisabled(int32_t ACol, int32_t ARow) const;
    // False (nothing changed) when the cell holds no program change.
    bool SetMIDIdisabled(int32_t ACol, int32_t ARow, bool Flag);
    void AssignTouchTurn();
    void DisplayTouchTurn(int32_t ACol, int32_t ARow);

    void StepButtonChange(TObject* Sender);
    void RepeatTimerTimer(TObject* Sender);
    void FullListButtonChange(TObject* Sender);
    void DevicesButtonChange(TObject* Sender);
    void PCRippleButtonChange(TObject* Sender);
    void DisableButtonChange(TObject* Sender);
    void ValueLabelValueChange(TObject* Sender);
    void ValueIndicatorTouch(TObject* Sender);
    // A program typed into the readout goes to the cursor cell.
    void ValueLabelChange(TObject* Sender);
    void ListCloseButtonChange(TObject* Sender);
    void GridRightButton(int32_t X, int32_t Y);

private:
    tConsoleSnapshot* RowSnapshot(int32_t ARow) const;
    // The row's snapshot may be chosen: it is in the current setlist, or none is current.
    bool RowChoosable(int32_t ARow) const;
    bool Allowed() const;
    void MoveCursor(int32_t ACol, int32_t ARow);
    void CursorMoved();
    void MakeNextSnapshot(int32_t ARow);

    bool Refilling = false;
    tSubscription DisplaySubscription, DeviceSubscription, OptionSubscription;
};

// The open form, null when closed.
TMIDIProgramForm* MIDIProgramForm();
// 3405/0: below 0 toggles, 0 or 2 closes, 1 opens.
void MIDIProgramFormCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterMIDIProgramFormCommand();

} // namespace zx
