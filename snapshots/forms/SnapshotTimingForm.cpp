// The snapshot recall times form.
#include "snapshots/forms/SnapshotTimingForm.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotTiming.h"
#include "snapshots/forms/SnapshotTimeCells.h"
#include "ui/FormControls.h"
#include "ui/PanelCommand.h"
#include "ui/TimecodeFram.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

constexpr uint16_t T = SnapshotTimingCommandSection;
constexpr uint16_t DurationBitSubID = 103, RecallAtBitSubID = 107, SnapshotTimingFormFramesOrDecimalSubID = 184;
constexpr uint8_t SnapshotTimingFormSnapshotEditingArea = 5;
constexpr int32_t SnapshotTimingFormColCount = 6, SnapshotTimingFormRowHeight = 22, SnapshotTimingFormGridRows = 16, SnapshotTimingFormGridLeft = 4, SnapshotTimingFormGridTop = 34;
// The widths add up to 552, from which the constructor derives the grid and form widths.
constexpr int32_t SnapshotTimingFormColWidths[SnapshotTimingFormColCount] = {50, 170, 110, 56, 110, 56};
constexpr TColor NextRowColour = 11960681, NextTextColour = 0x40FF00, CurrentNextTextColour = 0x208000;
constexpr TColor GroupedColour = 192, InactiveColour = 0x808080;

// Holds the one open form. It is set at the end of the constructor and emptied by FormClose, the
// destructor or the unit reset, so commands can tell whether a form is there.
TSnapshotTimingForm*& SnapshotTimingFormForm() {
    static TSnapshotTimingForm* f = nullptr;
    return f;
}

[[maybe_unused]] const bool SnapshotTimingFormResetRegistered = RegisterUnitReset("SnapshotTimingForm", [] { SnapshotTimingFormForm() = nullptr; });

bool DecimalDurations() { return SnapshotSettings().TimecodeDisplayDecimal; }

} // namespace

TSnapshotTimingForm* SnapshotTimingForm() { return SnapshotTimingFormForm(); }

// Builds the controls and wires their handlers but loads no data; FormCreate does that once the
// base has finished its own set-up.
TSnapshotTimingForm::TSnapshotTimingForm(TComponent* AOwner) : TListForm(AOwner, &SnapshotList()) {
    SetName("SnapshotTimingForm");
    Grid->SetColCount(SnapshotTimingFormColCount);
    Grid->SetDefaultRowHeight(SnapshotTimingFormRowHeight);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goTabs);
    int32_t total = 0;
    for (int32_t c = 0; c < SnapshotTimingFormColCount; ++c) {
        Grid->SetColWidths(c, SnapshotTimingFormColWidths[c]);
        total += SnapshotTimingFormColWidths[c];
    }
    const std::string word = Globals().SnapshotWord;
    const std::string heads[SnapshotTimingFormColCount] = {" num", "  " + ToLowerText(word) + " name  ", "      duration",
                                         "      active", "      recall at", "      active"};
    for (int32_t c = 0; c < SnapshotTimingFormColCount; ++c) Grid->SetCells(c, 0, heads[c]);
    // One header row and 16 body rows of 22 pixels plus 4 for the border give 378. The controls
    // underneath therefore start at 34 + 378 + 8 = 420, and the form is 570 high.
    const int32_t gridHeight = (SnapshotTimingFormGridRows + 1) * SnapshotTimingFormRowHeight + 4;
    const int32_t below = SnapshotTimingFormGridTop + gridHeight + 8;
    // The form first: the grid and scroller follow its edges.
    SetBounds(0, 0, SnapshotTimingFormGridLeft + total + 4 + Scroller->Width() + 8, below + 150);
    Grid->SetBounds(SnapshotTimingFormGridLeft, SnapshotTimingFormGridTop, total + 4, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SnapshotTimingFormGridTop, Scroller->Width(), gridHeight);
    EditActions.set(staEdit);
    SelectActions.set(staOffsetSelect);
    // Typing is possible in the two time columns alone. SelectRow also uses this set to decide
    // where the cursor may land, and the offset mode narrows it for as long as it lasts.
    EditColumns.set(DurationColumn);
    EditColumns.set(RecallAtColumn);
    DefaultEditColumn = RecallAtColumn;
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        TimingGridDrawCell(S, C, R, Rc, St);
    };

    TimecodeFrame = MakeTimecodeEditor(this, SnapshotTimingFormGridLeft, below);
    // MakeTimecodeEditor labels three fields, so the fourth label is made here at the next step of
    // 42. It is kept because its caption changes between frames and hundredths.
    FramesHeaderLabel = MakeControl<tPXLabel32>(this, "FramesHeaderLabel", "frames", SnapshotTimingFormGridLeft + 4 + 3 * 42, below, 40, 14);
    TimecodeFrame->FramesHeaderLabel = FramesHeaderLabel;
    TimecodeFrame->TouchTurnTitle = ToUpperText(word) + "S";
    TimecodeFrame->TouchTurnName = "RECALL TIMES";
    TimecodeFrame->OnChange = [this](TObject* S) { EditableTimeChange(S); };

    int32_t x = SnapshotTimingFormGridLeft + TimecodeFrame->Width() + 12;
    DurationDisplayLabel = MakeControl<tPXLabel32>(this, "DurationDisplayLabel", "duration display", x, below, 150, 14);
    DurationFramesButton = MakeButton(this, "DurationFramesButton", "Frames", x, below + 16, 74, 40, true);
    DurationDecimalButton = MakeButton(this, "DurationDecimalButton", "Decimal", x + 76, below + 16, 74, 40, true);
    x += 160;
    RecordRecallTimesButton = MakeButton(this, "RecordRecallTimesButton", "enable capture_on insert " + ToLowerText(word),
                                         x, below + 16, 120, 40, true);
    UpdateRecallTimesButton = MakeButton(this, "UpdateRecallTimesButton",
                                         "update recall time for_selected " + ToLowerText(word), x + 124, below + 16,
                                         116, 40, false);
    // The offset row: the selection buttons open above the offset button, clear of the editor.
    const int32_t offsetLeft = SnapshotTimingFormGridLeft + TimecodeFrame->Width() + 12;
    AdjustRecallButton = MakeButton(this, "AdjustRecallButton", "Recall Offset_Edit Range", offsetLeft, below + 64, 150,
                                    40, true);
    OffsetLabel = MakeControl<tPXLabel32>(this, "OffsetLabel", "offset", offsetLeft + 160, below + 64, 50, 14);
    AddButton = MakeButton(this, "AddButton", "+", offsetLeft + 160, below + 80, 44, 40, true);
    SubtractButton = MakeButton(this, "SubtractButton", "-", offsetLeft + 206, below + 80, 44, 40, true);
    // These three belong to the offset mode; AdjustRecallButtonChange shows them and EndOffsetMode
    // hides them again.
    for (TControl* c : std::initializer_list<TControl*>{OffsetLabel, AddButton, SubtractButton}) c->SetVisible(false);
    DurationFramesButton->OnChange = [this](TObject* S) { DurationButtonChange(S); };
    DurationDecimalButton->OnChange = [this](TObject* S) { DurationButtonChange(S); };
    RecordRecallTimesButton->OnChange = [this](TObject* S) { RecordRecallTimesButtonChange(S); };
    UpdateRecallTimesButton->OnChange = [this](TObject* S) { UpdateRecallTimesButtonChange(S); };
    AdjustRecallButton->OnChange = [this](TObject* S) { AdjustRecallButtonChange(S); };
    AddButton->OnChange = [this](TObject* S) { AddSubtractButtonChange(S); };
    SubtractButton->OnChange = [this](TObject* S) { AddSubtractButtonChange(S); };
    SelectConfirmButton->OnChange = [this](TObject* S) { TimingConfirmButtonChange(S); };
    SelectCancelButton->OnChange = [this](TObject* S) { TimingCancelButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { TimingCloseButtonChange(S); };
    SnapshotTimingFormForm() = this;
}

TSnapshotTimingForm::~TSnapshotTimingForm() {
    // Repeats the clean-up of FormClose for a form that is destroyed without having been closed,
    // so that neither the display list nor the form pointer keeps a dead form.
    SnapshotForms().Unregister(this);
    if (SnapshotTimingFormForm() == this) SnapshotTimingFormForm() = nullptr;
}

void TSnapshotTimingForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    ReadStyleSheet("SnapshotTimingForm");
    SetTitle(Globals().SnapshotWord + " Recall Times");
    SnapshotForms().Register(this);
    GetValues();
    // The cursor starts on the snapshot that is next to fire. List index 4 is grid row 5; an index
    // below 0 falls back to row 1, and with an empty list MoveCursor does nothing.
    MoveCursor(RecallAtColumn, std::max(1, SnapshotList().GetSurfaceSnapshotIndex() + 1));
}

void TSnapshotTimingForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // An edit still in progress is finished before the base starts closing, while the form and its
    // row are intact.
    TimecodeFrame->FinishEditing();
    TListForm::FormClose(Sender, CloseAction);
    // Set after the base call so that the base cannot leave another action in place; caFree
    // destroys the form rather than hiding it.
    CloseAction = caFree;
    SnapshotForms().Unregister(this);
    if (SnapshotTimingFormForm() == this) SnapshotTimingFormForm() = nullptr;
}

// The permission check that the handlers on this form ask before they change a time, a flag or a
// setting.
bool TSnapshotTimingForm::Allowed() const { return CheckLiveSecurity(nullptr, SnapshotTimingFormSnapshotEditingArea, nScreen); }

const tConsoleSnapshot* TSnapshotTimingForm::RowSnapshot(int32_t ARow) const {
    // Rejects the header row and rows past the end of the list on show. Callers rely on the null
    // result as their test for an unusable row.
    if (ARow < 1 || ARow > List.Count()) return nullptr;
    return SnapshotList().GetSnapshot(ARow - 1);
}

void TSnapshotTimingForm::GetValues() {
    // FSetting marks changes made by the code itself. Setting a button can call its handler, and
    // the handlers return early while the flag is up, so a refresh does not send commands. It also
    // stops GetValues from entering itself.
    if (FSetting) return;
    FSetting = true;
    SetTimecodeDecimal();
    DurationFramesButton->SetValue(DecimalDurations() ? 0 : 1);
    DurationDecimalButton->SetValue(DecimalDurations() ? 1 : 0);
    RecordRecallTimesButton->SetValue(SnapshotList().RecordRecallTimes ? 1 : 0);
    // With a current setlist the grid shows that setlist's own list, otherwise the full snapshot
    // list.
    if (tSetlistRec* r = SnapshotSetList().CurrentSetlist()) List = r->snapshotIndexList.get();
    else List = &SnapshotList();
    // A refresh can change which rows exist, so a running range selection is ended before the rows
    // are rebuilt.
    if (InOffsetMode()) EndOffsetMode();
    // Even an empty list keeps one body row under the fixed header; three snapshots give four
    // rows.
    Grid->SetRowCount(std::max<int32_t>(2, List.Count() + 1));
    TListForm::GetValues();
    // After the list has shrunk, the active row is pulled back to the last one. An empty list
    // gives 0, which RowSnapshot treats as no row.
    ActiveRow = std::min(ActiveRow, List.Count());
    FSetting = false;
}

void TSnapshotTimingForm::FillRow(int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!s) return;
    const bool current = ARow - 1 == SnapshotList().GetCurrentSnapshotIndex();
    Grid->SetCells(NumberColumn, ARow, SnapshotNumberCell(*s, current));
    Grid->SetCells(NameColumn, ARow, s->Name.str());
    Grid->SetCells(DurationColumn, ARow, TimecodeText(static_cast<uint32_t>(s->Duration), DecimalDurations()));
    // The two active columns carry no text because TimingGridDrawCell paints their ticks from
    // MiscScope.
    Grid->SetCells(DurationActiveColumn, ARow, "");
    // Recall times are times of day and are shown in frames whatever the duration setting says,
    // hence the fixed false.
    Grid->SetCells(RecallAtColumn, ARow, TimecodeText(static_cast<uint32_t>(s->RecallAt), false));
    Grid->SetCells(RecallAtActiveColumn, ARow, "");
}

// Moves the cursor without sending a command, unlike SelectRow, which also makes the touched
// snapshot the surface one.
void TSnapshotTimingForm::MoveCursor(int32_t ACol, int32_t ARow) {
    if (!RowSnapshot(ARow)) return;
    SetActiveRow(ARow);
    Grid->SetRow(ARow);
    Grid->SetCol(ACol);
    // In offset mode the editor holds the offset being entered, so loading a snapshot's time would
    // wipe it out.
    if (!InOffsetMode()) LoadFrame();
    SetTimecodeDecimal();
}

void TSnapshotTimingForm::LoadFrame() {
    const tConsoleSnapshot* s = RowSnapshot(ActiveRow);
    // Any column other than the duration shows the recall time. EditableTimeChange makes the same
    // choice, so a value goes back to the field it came from.
    const bool duration = Grid->Col() == DurationColumn;
    TimecodeFrame->TouchTurnName = duration ? "DURATION" : "RECALL AT";
    if (s) TimecodeFrame->SetValue(duration ? s->Duration : s->RecallAt);
    TimecodeFrame->ShowTouchTurnLCD();
}

void TSnapshotTimingForm::SetTimecodeDecimal() {
    const int32_t col = Grid->Col();
    // Hundredths apply to durations alone, and not while an offset is entered, since that is added
    // to recall times.
    const bool decimal = DecimalDurations() && (col == DurationColumn || col == DurationActiveColumn) && !InOffsetMode();
    if (TimecodeFrame->Decimal() != decimal) TimecodeFrame->SetDecimal(decimal);
    else if (FramesHeaderLabel) FramesHeaderLabel->SetCaption(decimal ? "1/100th" : "frames");
}

// Handles a touch in three steps: toggle an active flag if one was hit, make the row the surface
// snapshot, then place the cursor and reload the editor. In offset mode the first two are left
// out, so choosing a range changes no snapshot.
void TSnapshotTimingForm::SelectRow(int32_t ACol, int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!s) return;
    const int32_t position = ARow - 1;
    // Two numbers for one snapshot: position is its place in the rows on show, index its place as
    // found by IndexOf. The flag commands take the index, the surface command the position.
    const int32_t index = SnapshotList().IndexOf(s);
    // The commands below can lead to this form being destroyed, so the token is tested after each
    // one before a member is used again.
    std::weak_ptr<bool> alive = AliveToken();
    // A touch on the cursor cell opens it for the keypad.
    const bool onCursor = !InOffsetMode() && InByteSet(EditColumns, ACol) && ActiveRow == ARow && Grid->Col() == ACol &&
                          Grid->Row() == ARow;
    if (!InOffsetMode()) {
        if ((ACol == DurationActiveColumn || ACol == RecallAtActiveColumn) && Allowed()) {
            const uint16_t bit = ACol == DurationActiveColumn ? msTimed : msRecallAt;
            CommandList().Execute(SnapshotCommandSection, ACol == DurationActiveColumn ? DurationBitSubID : RecallAtBitSubID,
                                  index, (s->MiscScope & bit) ? 0 : 1, true);
            if (!alive.lock()) return;
            // When the flag has just been switched on, the cursor goes to the time beside it, from
            // column 3 to 2 or from 5 to 4. The flag is read again because the command may have
            // been refused.
            if (s->MiscScope & bit) ACol -= 1;
        }
        CommandList().Execute(SnapshotCommandSection, scSurfaceSnapshot, position, 0, true);
        if (!alive.lock()) return;
    }
    // Only the time cells take the cursor; elsewhere it keeps its column.
    if (!InByteSet(EditColumns, ACol)) ACol = InByteSet(EditColumns, Grid->Col()) ? Grid->Col() : DefaultEditColumn;
    TListForm::SelectRow(ACol, ARow);
    if (!alive.lock()) return;
    Grid->SetCol(ACol);
    if (!InOffsetMode()) LoadFrame();
    SetTimecodeDecimal();
    // The first touch places the cursor and a second on the same cell opens it for typing.
    if (onCursor && !InEditAction() && Allowed()) {
        SetAction(staEdit);
        ActivateEditor(ACol, ARow);
    }
}

void TSnapshotTimingForm::EditableTimeChange(TObject*) {
    // An offset is only a number until it is confirmed, so its changes are not sent as times.
    if (FSetting || InOffsetMode()) return;
    const int32_t col = Grid->Col();
    if (col < DurationColumn || !RowSnapshot(ActiveRow)) return;
    if (!Allowed()) {
        // Selecting the cell again reloads the stored time, which replaces the refused one in the
        // editor.
        SelectRow(col, ActiveRow);
        return;
    }
    CommandList().Execute(T, col == DurationColumn ? stDuration : stRecallAt, ActiveRow - 1,
                          static_cast<int32_t>(TimecodeFrame->Value()), true);
}

void TSnapshotTimingForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    // Text and modified flag are read before the base call, which ends the edit. The flag is then
    // cleared so that leaving the editor again does not store the same text twice.
    const bool typed = editor && editor->Modified();
    const std::string text = editor ? editor->Text() : std::string();
    TListForm::EditorExit(ACol, ARow);
    if (editor) editor->SetModified(false);
    if (!typed || !RowSnapshot(ARow) || (ACol != DurationColumn && ACol != RecallAtColumn)) return;
    if (!Allowed()) {
        FillRow(ARow);
        return;
    }
    const bool duration = ACol == DurationColumn;
    // The text is read in the format the cell was shown in: hundredths for a duration under the
    // decimal setting, frames otherwise.
    const uint32_t value = TimecodeFromText(text, duration && DecimalDurations());
    StoreTypedSnapshotTime(ARow - 1, duration, static_cast<int32_t>(value));
    // Writes the cell again from the snapshot, so it shows what was stored and not what was typed.
    FillRow(ARow);
    LoadFrame();
}

void TSnapshotTimingForm::GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    // Escape drops the typed text.
    if (Key == VK_ESCAPE && InEditAction())
        if (TEdit* editor = Grid->InplaceEditor()) editor->SetModified(false);
    TListForm::GridKeyDown(Sender, Key, Shift);
}

void TSnapshotTimingForm::SetAction(int32_t Mode) {
    const bool wasOffset = InOffsetMode();
    TListForm::SetAction(Mode);
    // Any way out of the offset mode ends up here, so its buttons are reset however it was left.
    // EndOffsetMode calls back only while the mode is on, which it no longer is, so the two do not
    // loop.
    if (wasOffset && !InOffsetMode()) EndOffsetMode();
    // Back to browsing the cursor cell is selected again, which reloads the editor.
    if (Action == 0 && RowSnapshot(ActiveRow)) {
        Grid->SetRow(ActiveRow);
        LoadFrame();
        SetTimecodeDecimal();
    }
}

// ---- Buttons ----

void TSnapshotTimingForm::DurationButtonChange(TObject* Sender) {
    if (FSetting) return;
    if (Allowed()) {
        // Both buttons translate to one setting, 1 for decimal and 0 for frames. Pressing Frames
        // gives 1 - 1 = 0, and pressing Decimal gives 1.
        const int32_t value = Sender == DurationFramesButton ? 1 - DurationFramesButton->Value()
                                                             : DurationDecimalButton->Value();
        CommandList().Execute(SnapshotCommandSection, SnapshotTimingFormFramesOrDecimalSubID, 0, value, true);
    }
    // The buttons are set from the setting itself, so after a refusal they return to what is in
    // force.
    FSetting = true;
    DurationFramesButton->SetValue(DecimalDurations() ? 0 : 1);
    DurationDecimalButton->SetValue(DecimalDurations() ? 1 : 0);
    FSetting = false;
    FillGrid();
    SetTimecodeDecimal();
}

void TSnapshotTimingForm::RecordRecallTimesButtonChange(TObject*) {
    if (FSetting) return;
    if (Allowed()) CommandList().Execute(T, stCaptureRecallTimes, 0, RecordRecallTimesButton->Value(), true);
    FSetting = true;
    // Shows the list's actual state, which undoes the press if permission was refused.
    RecordRecallTimesButton->SetValue(SnapshotList().RecordRecallTimes ? 1 : 0);
    FSetting = false;
}

void TSnapshotTimingForm::UpdateRecallTime() {
    // The running timecode is read once at the start, so moving the cursor does not delay the
    // stored time.
    const int32_t time = TransportState().Timecode.load();
    const int32_t next = SnapshotList().GetSurfaceSnapshotIndex();
    // Without a surface snapshot in the list there is nowhere to store the time.
    if (!RowSnapshot(next + 1)) return;
    MoveCursor(RecallAtColumn, next + 1);
    CommandList().Execute(T, stStoreRecallAt, next, time, true);
    LoadFrame();
}

void TSnapshotTimingForm::UpdateRecallTimesButtonChange(TObject*) {
    // Only the press counts. The button is released at the end of the handler, and FSetting keeps
    // that release from coming back in.
    if (FSetting || UpdateRecallTimesButton->Value() == 0) return;
    if (Allowed()) {
        UpdateRecallTime();
        // Updating an existing time also ends capture on insert. The button is changed under
        // FSetting so that the command goes out once, from here.
        if (SnapshotList().RecordRecallTimes) {
            FSetting = true;
            RecordRecallTimesButton->SetValue(0);
            FSetting = false;
            CommandList().Execute(T, stCaptureRecallTimes, 0, 0, true);
        }
    }
    FSetting = true;
    UpdateRecallTimesButton->SetValue(0);
    FSetting = false;
}

void TSnapshotTimingForm::AdjustRecallButtonChange(TObject*) {
    if (FSetting) return;
    if (AdjustRecallButton->Value() == 0 || !Allowed()) {
        // SetAction resets the controls on its way out of the mode. If the mode never began, as
        // after a refused press, EndOffsetMode is called directly to release the button.
        if (InOffsetMode()) SetAction(0);
        else EndOffsetMode();
        return;
    }
    // A cell still open for typing is closed first, so that its text is not taken up by the range
    // selection.
    if (InEditAction()) SetAction(0);
    Grid->SetCol(RecallAtColumn);
    // Set directly because SetTimecodeDecimal asks InOffsetMode, and the mode does not start until
    // SetAction further down.
    TimecodeFrame->SetDecimal(false);
    FramesHeaderLabel->SetCaption("frames");
    TimecodeFrame->SetValue(0);
    TimecodeFrame->TouchTurnName = "RECALL TIMES";
    // The selection buttons over the offset button.
    SelectPanel->SetBounds(AdjustRecallButton->Left() + (AdjustRecallButton->Width() - SelectPanel->Width()) / 2,
                           std::max(0, AdjustRecallButton->Top() - SelectPanel->Height()), SelectPanel->Width(),
                           SelectPanel->Height());
    SetAction(staOffsetSelect);
    // Over the controls beneath it while it shows.
    SelectPanel->BringToFront();
    FSetting = true;
    // A new offset starts as an addition.
    AddButton->SetValue(1);
    SubtractButton->SetValue(0);
    FSetting = false;
    for (TControl* c : std::initializer_list<TControl*>{OffsetLabel, AddButton, SubtractButton}) c->SetVisible(true);
    // UpdateRecallTime would move the cursor and store a time in the middle of the range
    // selection.
    UpdateRecallTimesButton->SetEnabled(false);
    // With the duration column taken out, SelectRow sends touches to the recall column, which is
    // where the confirm button expects the cursor.
    EditColumns.reset();
    EditColumns.set(RecallAtColumn);
}

void TSnapshotTimingForm::EndOffsetMode() {
    FSetting = true;
    AdjustRecallButton->SetValue(0);
    AddButton->SetValue(0);
    SubtractButton->SetValue(0);
    FSetting = false;
    for (TControl* c : std::initializer_list<TControl*>{OffsetLabel, AddButton, SubtractButton}) c->SetVisible(false);
    UpdateRecallTimesButton->SetEnabled(true);
    EditColumns.set(DurationColumn);
    EditColumns.set(RecallAtColumn);
    // Comes last. SetAction calls this method once more, by then with the mode off, so the second
    // pass repeats the same settings and stops here.
    if (InOffsetMode()) SetAction(0);
}

void TSnapshotTimingForm::AddSubtractButtonChange(TObject* Sender) {
    if (FSetting) return;
    FSetting = true;
    tPXButton32* other = Sender == AddButton ? SubtractButton : AddButton;
    // Keeps one of the pair on: pressing Add releases Subtract, and releasing Add presses
    // Subtract.
    other->SetValue(static_cast<tPXButton32*>(Sender)->Value() != 0 ? 0 : 1);
    FSetting = false;
}

// Works in two passes so that the offset is applied to the whole range or not at all: the selected
// snapshots are collected and checked together, and times are stored only if none was refused.
// Returns false after a refusal.
bool TSnapshotTimingForm::ApplyRecallOffset() {
    std::vector<const tConsoleSnapshot*> chosen;
    std::vector<int32_t> positions;
    for (int32_t row = 1; row <= List.Count(); ++row)
        if (IsSelected(row))
            if (const tConsoleSnapshot* s = RowSnapshot(row)) {
                chosen.push_back(s);
                // Kept in step with chosen: selected rows 2 and 5 give positions 1 and 4, which
                // take times[0] and times[1] below.
                positions.push_back(row - 1);
            }
    const int32_t frame = static_cast<int32_t>(TimecodeFrame->Value());
    // With Subtract on, an editor value of 250 becomes an offset of -250.
    const int32_t offset = SubtractButton->Value() != 0 ? -frame : frame;
    std::vector<int32_t> times;
    std::string refusal;
    switch (CheckRecallOffset(chosen, offset, &times)) {
    case tRecallOffsetCheck::NoSelection: refusal = "No snapshots selected."; break;
    case tRecallOffsetCheck::BeforeDayStart:
        refusal = "The recall offset entered would result in one or more snapshots firing at 00:00:00:00. Please "
                  "input a smaller value.";
        break;
    case tRecallOffsetCheck::PastDayEnd:
        refusal = "The recall offset entered would result in one or more snapshots wrapping back around to "
                  "00:00:00:00. Please input a smaller value.";
        break;
    case tRecallOffsetCheck::Valid: break;
    }
    if (!refusal.empty()) {
        if (TWarningForm* w = ShowInformation(refusal, nScreen)) w->CancelFade();
        return false;
    }
    for (size_t i = 0; i < positions.size(); ++i) CommandList().Execute(T, stStoreRecallAt, positions[i], times[i], true);
    return true;
}

void TSnapshotTimingForm::TimingConfirmButtonChange(TObject*) {
    if (FSetting || SelectConfirmButton->Value() == 0) return;
    // ApplyRecallOffset stands last, so it runs only when all the other conditions hold. If one of
    // them fails, the mode simply ends without storing anything.
    if (Allowed() && InOffsetMode() && SelectList && Grid->Col() == RecallAtColumn && !ApplyRecallOffset()) {
        // Refused: the mode stays for a corrected offset.
        FSetting = true;
        SelectConfirmButton->SetValue(0);
        FSetting = false;
        return;
    }
    EndOffsetMode();
    FSetting = true;
    SelectConfirmButton->SetValue(0);
    FSetting = false;
}

void TSnapshotTimingForm::TimingCancelButtonChange(TObject*) {
    if (FSetting || SelectCancelButton->Value() == 0) return;
    // Leaves the mode without reading the editor, so no recall time changes.
    EndOffsetMode();
    FSetting = true;
    SelectCancelButton->SetValue(0);
    FSetting = false;
}

void TSnapshotTimingForm::TimingCloseButtonChange(TObject*) {
    BringToFront();
    // Closes by command so that the mirrored consoles follow.
    CommandList().Execute(T, stTimingForm, 0, 0, true);
}

// ---- Drawing ----

void TSnapshotTimingForm::TimingGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                             TGridDrawState State) {
    const tConsoleSnapshot* s = ARow >= 1 ? RowSnapshot(ARow) : nullptr;
    // Both colours are members used for the whole grid. They are changed for this one cell and put
    // back right after it is drawn.
    const TColor cell = CellColour, text = TextColour;
    if (s) {
        const tSnapshotList& l = SnapshotList();
        const bool next = ARow - 1 == l.GetSurfaceSnapshotIndex();
        const bool current = ARow - 1 == l.GetCurrentSnapshotIndex();
        TextColour = clWhite;
        if (next) CellColour = NextRowColour;
        if (ACol <= NameColumn) {
            // A row that is both next and current keeps the next row's background, and its number
            // alone gets the separate text colour.
            if (next) TextColour = current && ACol == NumberColumn ? CurrentNextTextColour : NextTextColour;
            else if (s->IsGrouped() && (l.GroupOptions & 1)) TextColour = GroupedColour;
        }
        // A time whose flag is off is greyed but stays readable. This touches the time columns
        // only, so it never competes with the name colours above.
        const bool inactive = (ACol == DurationColumn && !(s->MiscScope & msTimed)) ||
                              (ACol == RecallAtColumn && !(s->MiscScope & msRecallAt));
        if (inactive) TextColour = next ? ScaleColour(InactiveColour, 0.1f) : InactiveColour;
        if (current && ACol == NumberColumn && !next) CellColour = ActiveColour;
    }
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    TextColour = text;
    if (!s) return;
    // The tick is drawn after the cell, whose background would otherwise cover it.
    if ((ACol == DurationActiveColumn && (s->MiscScope & msTimed)) ||
        (ACol == RecallAtActiveColumn && (s->MiscScope & msRecallAt)))
        DrawCellTick(Grid->Canvas(), Rect, clWhite);
}

int32_t TSnapshotTimingForm::TopRow() const { return Grid->TopRow(); }
int32_t TSnapshotTimingForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
// Row 0 is the fixed header, so scrolling starts at row 1.
void TSnapshotTimingForm::SetTopRow(int32_t Row) { Grid->SetTopRow(std::max(1, Row)); }

// ---- Commands ----

void SnapshotTimingFormCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (!ApplyPanelCommandValue(SnapshotTimingFormForm(), Value, MainUnit().MainForm)) {
        WriteLogLine(FormatText("Snapshot timing form command refused: value %d", Value), "SnapshotTimingForm");
        return;
    }
    // The snapshot displays are refreshed after the form has opened or closed. A refused value
    // returns before this and is not broadcast.
    SnapshotForms().GetValues();
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(T, stTimingForm, Index, false, Value);
}

void RegisterSnapshotTimingFormCommands() {
    EnsureCommandList();
    RegisterSnapshotTimingCommands();
    tCommandList& list = CommandList();
    // The presence of the form item stands for both items made below, so a second call adds
    // neither.
    if (list.Find(T, stTimingForm)) return;
    list.CreateItem(T, stTimingForm, "Snapshot Timings", 204,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        SnapshotTimingFormCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
    list.CreateHiddenItem(T, stUpdateRecallTime, "Update Snapshot Recall Time", 204,
                          [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                              // Only the open form knows which snapshot is meant.
                              TSnapshotTimingForm* f = SnapshotTimingFormForm();
                              // With the form closed nothing is stored and nothing is passed on.
                              if (!f) return;
                              f->UpdateRecallTime();
                              if (ToNetwork) LinkCalls().NetBroadcastCommand(T, SubID, Index, Value);
                          },
                          0, 0);
}

} // namespace zx
