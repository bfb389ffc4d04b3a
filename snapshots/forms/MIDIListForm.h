#pragma once
// The snapshot MIDI list: every MIDI message of every snapshot, one row each, edited field by
// field, inserted, sent, removed, reordered, disabled, or captured from the board's MIDI
// inputs. Every change goes through the 3400 commands.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "platform/Timers.h"
#include "snapshots/MIDIList.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class TMemo;
class TPanel;
class TEdit;
class TMIDIActivityFrame;

inline constexpr uint16_t smMIDIListForm = 0;   // 3400/0 opens and closes the form
inline constexpr uint16_t mlaEdit = 1;          // a cell typed in
inline constexpr uint16_t mlaHexEdit = 205;     // the row's message typed as hex

class TMIDIListForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TMIDIListForm(TComponent* AOwner);
    ~TMIDIListForm() override;

    tMIDIListEntries Entries{0, "MIDIlist"};

    tPXButton32* InsertButton = nullptr;
    tPXButton32* CaptureButton = nullptr;
    tPXButton32* FireButton = nullptr;
    tPXButton32* MoveUpButton = nullptr;
    tPXButton32* MoveDownButton = nullptr;
    tPXButton32* DeleteButton = nullptr;
    tPXButton32* DevicesButton = nullptr;
    tPXButton32* ProgramChangesButton = nullptr;
    tPXButton32* IncButton = nullptr;
    tPXButton32* DecButton = nullptr;
    TTimer* RepeatTimer = nullptr;
    int32_t RepeatCount = 0;
    TMemo* LegendMemo = nullptr;
    TMIDIActivityFrame* MIDIActivityFrame1 = nullptr;
    tPXLabel32* ValueLabel = nullptr;       // the readout the touch-turn encoder turns
    tPXBevel32* ValueIndicator = nullptr;   // its touch area
    tPXButton32* HexEditButton = nullptr;
    TPanel* HexEditPanel = nullptr;
    TEdit* HexEditLabel = nullptr;
    tPXButton32* HexEditOKButton = nullptr;
    tPXButton32* HexEditCancelButton = nullptr;
    tPXButton32* HexEditInsertButton = nullptr;
    int32_t HexEditRow = 0;        // the grid row the hex editor is bound to; 0 none
    bool HexEditInsert = false;    // typing inserts (else overwrites)

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    // Action 205 shows the hex editor on the cursor row; without a row it falls back to 0.
    void SetAction(int32_t Mode) override;
    // The message fields are cells the cursor can rest on, with lines between them.
    bool VerticalLinesShown(int32_t ACol, int32_t /*ARow*/) override { return ACol >= mlcDevice; }
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;

    // tSnapshotDisplay
    tDisplayKind DisplayKind() const override { return dkMIDIList; }
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t Index) override;
    void RefreshRow(int32_t ARow) override { FillRow(ARow); }
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;
    void ScrollSnapshotRow(int32_t Index, bool Centre) override;
    // The rows of the snapshot at list position Index in the middle of the view, or at its top
    // when they do not fit.
    void ScrollSnapshotToCentre(int32_t Index);
    // The rows of the snapshot scrolled just into view; the view stays when they are in it.
    void ScrollSnapshotIntoView(int32_t Index);

    // The first row of the snapshot at list position Index; 0 when none.
    int32_t GetSelectedSnapshotRow(int32_t Index) const;
    // A message came in at Port while capture is on.
    void ReceiveMIDI(int32_t Port, const std::string& Bytes);
    void FillCell(int32_t ACol, int32_t ARow);
    void EnableMoveButtons(int32_t ARow);
    // One value step of the cursor cell.
    void IncValue();
    void DecValue();
    void ProcessValueChange();
    void AssignTouchTurn();
    void DisplayTouchTurn(int32_t ACol, int32_t ARow);

    // The hex editor: bound to a row (its text stored first when changed), the text stored as
    // the row's message, whether it may be stored, and its bytes.
    void SetHexEdit(int32_t ARow);
    bool StoreHexEdit();
    bool HexEditValid() const;
    std::string GetHexEditString() const;
    void HexEditKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void HexEditKeyPress(TObject* Sender, char& Key);

    void InsertButtonChange(TObject* Sender);
    void CaptureButtonChange(TObject* Sender);
    void FireButtonChange(TObject* Sender);
    void MoveButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void DevicesButtonChange(TObject* Sender);
    void ProgramChangesButtonChange(TObject* Sender);
    void StepButtonChange(TObject* Sender);
    void RepeatTimerTimer(TObject* Sender);
    void ListCloseButtonChange(TObject* Sender);
    void ValueLabelValueChange(TObject* Sender);
    void ValueIndicatorTouch(TObject* Sender);
    // A value typed into the readout goes to the cursor cell.
    void ValueLabelChange(TObject* Sender);
    void HexEditButtonChange(TObject* Sender);
    void HexEditOKButtonChange(TObject* Sender);
    void HexEditCancelButtonChange(TObject* Sender);
    void HexEditInsertButtonChange(TObject* Sender);

private:
    const tMIDIListEntry* Entry(int32_t ARow) const;
    bool Allowed() const;
    // The row's snapshot is in the current setlist, or no setlist is current.
    bool RowInSetlist(int32_t ARow) const;
    void MoveCursor(int32_t ACol, int32_t ARow);
    // Ends a cell edit; the active row it had.
    int32_t LeaveEdit();
    // The last row of the snapshot whose first row is First.
    int32_t LastSnapshotRow(int32_t First) const;
    void Step(int32_t Direction);
    // Text typed for a cell (the cell editor or the readout) applied to its row's message.
    void ApplyTypedText(int32_t ACol, int32_t ARow, const std::string& Text);
    // Ends the hex editor when its text may be stored (stored when changed); false leaves it open.
    bool CloseHexEdit();
    void UpdateHexEditOK();
    void ShowCursorCell();

    bool Refilling = false;
    tSubscription DisplaySubscription, ReceiveSubscription, DeviceSubscription;
};

// The open form, null when closed.
TMIDIListForm* MIDIListForm();
// 3400/0: below 0 toggles, 0 closes, 1 opens, 2 closes when on top, else brings it to the front.
void MIDIListFormCommand(int32_t Index, int32_t Value, bool Notify);
void RegisterMIDIListFormCommand();

} // namespace zx
