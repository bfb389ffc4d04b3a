// The snapshots panel.
#include "snapshots/forms/SnapshotsForm.h"

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Formats.h"
#include "foundation/SessionListeners.h"
#include "foundation/SessionServices.h"
#include "foundation/Upward.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotGroups.h"
#include "snapshots/SnapshotNotes.h"
#include "snapshots/SnapshotViewOptions.h"
#include "snapshots/SnapshotPanelCalls.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "snapshots/forms/SetlistsForm.h"
#include "snapshots/forms/SnapshotNotesForm.h"
#include "snapshots/forms/SnapshotSetlistAddEntryForm.h"
#include "snapshots/forms/SnapshotViewOptionsForm.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// Shows the snapshot list, or the current setlist when there is one, as a grid beside two columns
// of buttons, and turns touches into commands. Commands change the models; an announcement then
// calls ReadPanel, which sets labels, buttons and colours from them, while GetValues also picks
// the list again and refills the rows. Grid row 0 holds the headings, so row r stands for list
// position r - 1. FReading marks a refresh, and handlers of buttons that the refresh sets ignore
// changes meanwhile. One instance is kept and hidden on closing; the calls object at the end
// creates, shows and hides it.
constexpr int32_t SnapshotsFormDesignedWidth = 560, SnapshotsFormDesignedHeight = 600, SnapshotsFormGridLeft = 4, SnapshotsFormGridTop = 60;
constexpr int32_t SnapshotsFormNumberWidth = 60, SnapshotsFormNameWidth = 220, SnapshotsFormRowHeight = 24;
// SnapshotsFormButtonGap is the step from one button's top to the next, not the space between:
// buttons 34 high at steps of 40 leave 6 free.
constexpr int32_t SnapshotsFormButtonLeft = 320, SnapshotsFormButtonWidth = 110, SnapshotsFormButtonHeight = 34, SnapshotsFormButtonGap = 40;
constexpr uint16_t scFire = 200, scUpdateSnapshot = 204, scUpdateCurrent = 203, scUpdateGroup = 161;
constexpr uint16_t scFireSelected = 213, scUndo = 251, scAutoUpdateOnOff = 156, scLock = 113, scSkipPrevNext = 186;
constexpr uint16_t scAddToGroup = 162, scGroupOptionAll = 165, scPrev = 232, scNext = 233;
constexpr uint16_t scSelectExclude = 209, scSelectInclude = 210;

TSnapshotsForm*& Instance() {
    static TSnapshotsForm* p = nullptr;
    return p;
}

// Only the pointer is cleared; the form itself is not deleted here.
[[maybe_unused]] const bool SnapshotsFormResetRegistered = RegisterUnitReset("SnapshotsForm", [] { Instance() = nullptr; });

tSnapshotList& SnapshotsFormL() { return SnapshotList(); }

void SnapshotsFormRun(uint16_t SubID, int32_t Index, int32_t Value) {
    CommandList().Execute(SnapshotCommandSection, SubID, Index, Value, true);
}

// The panel's timer button and duration meter as the snapshot views' registry drives them.
class tPanelTimer : public tSnapshotTimerButton {
public:
    explicit tPanelTimer(tPXButton32& B) : FButton(B) {}
    void SetEnabled(bool Enabled) override { FButton.SetEnabled(Enabled); }
    void SetValue(bool Value) override { FButton.SetValue(Value ? 1 : 0); }

private:
    // A plain reference into the form, so the adapter must be out of the timer registry before the
    // form's button goes. The form's destructor sees to that.
    tPXButton32& FButton;
};

// Passes the level on to the form's DurationLevel field instead of driving a control.
class tPanelMeter : public tSnapshotDurationMeter {
public:
    explicit tPanelMeter(TSnapshotsForm& F) : FForm(F) {}
    void SetValue(uint8_t Value) override { FForm.DurationLevel = Value; }

private:
    TSnapshotsForm& FForm;
};

} // namespace

TSnapshotsForm* SnapshotsForm() { return Instance(); }

TSnapshotsForm::TSnapshotsForm(TComponent* AOwner) : TListForm(AOwner, &SnapshotList()) {
    SetName("SnapshotsForm");
    SetBounds(0, 0, SnapshotsFormDesignedWidth, SnapshotsFormDesignedHeight);
    Grid->SetColCount(2);
    // Two rows are the least that leave a data row under the fixed heading row; GetValues sets the
    // real count.
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetOptions(0);
    Grid->SetDefaultRowHeight(SnapshotsFormRowHeight);
    Grid->SetColWidths(NumberColumn, SnapshotsFormNumberWidth);
    Grid->SetColWidths(NameColumn, SnapshotsFormNameWidth);
    // The width is 60 + 220 + 4 = 284 and the height 19 * 24 + 4 = 460, room for the heading and
    // 18 snapshots.
    Grid->SetBounds(SnapshotsFormGridLeft, SnapshotsFormGridTop, SnapshotsFormNumberWidth + SnapshotsFormNameWidth + 4, 19 * SnapshotsFormRowHeight + 4);
    Grid->SetCells(NumberColumn, 0, "num");
    Grid->SetCells(NameColumn, 0, "name");
    // Placed from the grid's right edge, so the grid's bounds must be set first: 4 + 284 = 288,
    // and 22 more ends at 310, clear of the buttons at 320.
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SnapshotsFormGridTop, 22, Grid->Height());
    SelectPanel->SetVisible(false);

    MessageLabel = MakeControl<tPXLabel32>(this, "MessageLabel", "", SnapshotsFormGridLeft, 30, 300, 24);
    SnapshotNumberLabel = MakeControl<tPXLabel32>(this, "SnapshotNumberLabel", "", SnapshotsFormButtonLeft, 30, 60, 24);
    SnapshotNameLabel = MakeControl<tPXLabel32>(this, "SnapshotNameLabel", "", SnapshotsFormButtonLeft + 64, 30, 170, 24);
    const int32_t labelsTop = SnapshotsFormGridTop + Grid->Height() + 6;
    DurationLabel = MakeControl<tPXLabel32>(this, "DurationLabel", "", SnapshotsFormGridLeft, labelsTop, 140, 22);
    RecallAtTimeLabel = MakeControl<tPXLabel32>(this, "RecallAtTimeLabel", "", SnapshotsFormGridLeft + 150, labelsTop, 140, 22);

    struct tButtonRow {
        tPXButton32* TSnapshotsForm::*Field;
        const char* Name;
        const char* Caption;
        void (TSnapshotsForm::*Handler)(TObject*);
        bool Latching;
        int32_t Column, Row;   // Column -1: not shown (a surface switch presses it)
    };
    using F = TSnapshotsForm;
    // Each entry ties a member pointer to its name, caption, handler and place, so a new button
    // needs one entry here and its field and handler in the class. The three Ass buttons share the
    // handlers of their visible counterparts.
    const tButtonRow buttons[] = {
        {&F::SnapScrollUpButton, "SnapScrollUpButton", "Up", &F::ScrollButtonChange, false, 0, 0},
        {&F::SnapScrollDnButton, "SnapScrollDnButton", "Down", &F::ScrollButtonChange, false, 1, 0},
        {&F::PrevButton, "PrevButton", "Prev", &F::PrevNextButtonChange, false, 0, 1},
        {&F::NextButton, "NextButton", "Next", &F::PrevNextButtonChange, false, 1, 1},
        {&F::RecallSelectedButton, "RecallSelectedButton", "Recall", &F::RecallSelectedButtonChange, false, 0, 2},
        {&F::UndoButton, "UndoButton", "Undo", &F::UndoButtonChange, false, 1, 2},
        {&F::InsertButton, "InsertButton", "Insert", &F::InsertButtonChange, false, 0, 3},
        {&F::DuplicateButton, "DuplicateButton", "New", &F::DuplicateButtonChange, false, 1, 3},
        {&F::UpdateButton, "UpdateButton", "Update Selected", &F::UpdateButtonChange, false, 0, 4},
        {&F::UpdateCurrentButton, "UpdateCurrentButton", "Update Current", &F::UpdateCurrentButtonChange, false, 1, 4},
        {&F::UpdateGroupButton, "UpdateGroupButton", "Update Group", &F::UpdateGroupButtonChange, false, 0, 5},
        {&F::EditRangeButton, "EditRangeButton", "Edit Range", &F::EditRangeButtonChange, true, 1, 5},
        {&F::AutoUpdateButton, "AutoUpdateButton", "Auto Update", &F::AutoUpdateButtonChange, true, 0, 6},
        {&F::LockButton, "LockButton", "Lock", &F::LockButtonChange, true, 1, 6},
        {&F::SkipPrevNextButton, "SkipPrevNextButton", "Skip Prev/Next", &F::SkipPrevNextButtonChange, true, 0, 7},
        {&F::GroupsButton, "GroupsButton", "Groups", &F::GroupsButtonChange, true, 1, 7},
        {&F::GroupOptionAllButton, "GroupOptionAllButton", "Group Option All", &F::GroupOptionAllButtonChange, true, 0,
         8},
        {&F::TimerButton, "TimerButton", "Timer", &F::TimerButtonChange, true, 1, 8},
        {&F::AddToSetlistButton, "AddToSetlistButton", "Add to Setlist", &F::AddToSetlistButtonChange, true, 0, 9},
        {&F::SetlistsButton, "SetlistsButton", "Setlists", &F::SetlistsButtonChange, true, 1, 9},
        {&F::NotesButton, "NotesButton", "Notes", &F::NotesButtonChange, true, 0, 10},
        {&F::ViewOptionsButton, "ViewOptionsButton", "View Options", &F::ViewOptionsButtonChange, true, 1, 10},
        {&F::AssInsertButton, "AssInsertButton", "Insert", &F::InsertButtonChange, false, -1, 0},
        {&F::AssUpdateButton, "AssUpdateButton", "Update", &F::UpdateButtonChange, false, -1, 0},
        {&F::AssUpdateGroupButton, "AssUpdateGroupButton", "Update Group", &F::UpdateGroupButtonChange, false, -1, 0},
    };
    for (const tButtonRow& b : buttons) {
        // Column 1 starts at 320 + 116 = 436 and ends at 546, inside the width of 560. A hidden
        // button's column of -1 is raised to 0, so it still gets valid bounds.
        const int32_t left = SnapshotsFormButtonLeft + std::max(0, b.Column) * (SnapshotsFormButtonWidth + 6);
        auto* button = MakeControl<tPXButton32>(this, b.Name, b.Caption, left, SnapshotsFormGridTop + b.Row * SnapshotsFormButtonGap, SnapshotsFormButtonWidth,
                                                SnapshotsFormButtonHeight);
        button->SetLatching(b.Latching);
        if (b.Column < 0) {
            // Hidden, yet a key can press it.
            button->SetVisible(false);
            button->SetEnabled(true);
        }
        // The lambda takes its own copy of the handler, because the table is local to the
        // constructor and is gone by the time a button is pressed.
        const auto handler = b.Handler;
        button->OnChange = [this, handler](TObject* S) { (this->*handler)(S); };
        this->*b.Field = button;
    }
    // The selection panel of a range edit sits under the edit-range button.
    SelectPanel->SetBounds(SnapshotsFormButtonLeft, EditRangeButton->Top() + SnapshotsFormButtonHeight + 4, SelectPanel->Width(),
                           SelectPanel->Height());
    SelectConfirmButton->OnChange = [this](TObject* S) { RangeConfirmButtonChange(S); };
    SelectCancelButton->OnChange = [this](TObject* S) { RangeCancelButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { CloseButtonChange(S); };
    // The adapter binds to TimerButton, which the loop above has just assigned, so this cannot
    // move ahead of it.
    FTimer = std::make_unique<tPanelTimer>(*TimerButton);
    FMeter = std::make_unique<tPanelMeter>(*this);
    Instance() = this;
    // ReadPanel touches nearly all the controls, so the subscription starts only once they are
    // built.
    FPanelChanged = SubscribeSession(SnapshotsPanelChanged, [this] { ReadPanel(); });
}

// The registries hold raw pointers to this form and its two adapters. They are taken out here,
// before the members that own the adapters are destroyed; std::erase does nothing when a pointer
// was not there.
TSnapshotsForm::~TSnapshotsForm() {
    tSnapshotForms& forms = SnapshotForms();
    forms.Unregister(this);
    std::erase(forms.TimerActiveButtons, FTimer.get());
    std::erase(forms.DurationMeters, FMeter.get());
    if (Instance() == this) Instance() = nullptr;
}

void TSnapshotsForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    tSnapshotForms& forms = SnapshotForms();
    // The counterpart of the destructor's clean-up. Closing only hides the form, so these entries
    // are made once and last as long as it does.
    forms.Register(this);
    forms.TimerActiveButtons.push_back(FTimer.get());
    forms.DurationMeters.push_back(FMeter.get());
    GetValues();
}

void TSnapshotsForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    TListForm::FormClose(Sender, CloseAction);
    // The one instance stays for the session: closing only hides it.
    CloseAction = caHide;
}

// Turns a grid row into a snapshot of whichever list is shown. Callers take null to mean that the
// row has none, as with the blank row of an empty list, and must test for it.
const tConsoleSnapshot* TSnapshotsForm::RowSnapshot(int32_t ARow) const {
    if (SnapshotSetList().CurrentSetlist()) return SnapshotSetList().GetSnapshotEntryFromSetlist(ARow - 1);
    return SnapshotsFormL().Snapshot(ARow - 1);
}

// Gives the surface snapshot's position in the shown list, which in a setlist is its place there
// and not in the whole list. A position without a row, such as one past the end, comes back as -1.
int32_t TSnapshotsForm::SurfacePosition() const {
    const int32_t p = SnapshotSetList().CurrentSetlist() ? SnapshotsFormL().GetSurfaceSnapshotIndex() : SnapshotsFormL().SurfaceSnapshotIndex;
    return RowSnapshot(p + 1) ? p : -1;
}

// Gives the same snapshot's index in the whole list, for commands that address it there. If a
// setlist's third entry is the eighth snapshot overall, SurfacePosition gives 2 and this gives 7.
int32_t TSnapshotsForm::SurfaceListIndex() const {
    const tConsoleSnapshot* s = RowSnapshot(SurfacePosition() + 1);
    return s ? SnapshotsFormL().IndexOf(s) : -1;
}

void TSnapshotsForm::GetValues() {
    // The list is chosen first because the row count and the filling depend on it; entering or
    // leaving a setlist takes effect here.
    if (tSetlistRec* r = SnapshotSetList().CurrentSetlist()) List = r->snapshotIndexList.get();
    else List = &SnapshotList();
    // One row more than the entries, for the headings: 5 snapshots give 6 rows. An empty list
    // still gets 2, leaving one blank row under the headings.
    Grid->SetRowCount(std::max(2, List.Count() + 1));
    FillGrid();
    ReadPanel();
}

void TSnapshotsForm::ReadPanel() {
    // A refresh called for during a refresh is dropped, so setting a control cannot start the work
    // again from within.
    if (FReading) return;
    FReading = true;
    tSnapshotsPanel& panel = SnapshotsPanel();
    const tSnapshotList& l = SnapshotsFormL();
    SetTitle(panel.Title);
    MessageLabel->SetCaption(panel.MessageLabel);
    // In browse the active row follows the current snapshot.
    if (panel.Action == paBrowse) {
        const int32_t current =
            SnapshotSetList().CurrentSetlist() ? l.GetCurrentSnapshotIndex() : l.CurrentSnapshotIndex;
        // Index 4 lights row 5. With no such row the value is 0, the heading row, which
        // CellHighlighted refuses to light. Outside browse ActiveRow keeps its last value.
        ActiveRow = RowSnapshot(current + 1) ? current + 1 : 0;
    }
    // From here s is the surface snapshot, not the current one, and the labels, lock, skip and
    // timer states describe it. It is null when none is shown, so each use tests it first.
    const tConsoleSnapshot* s = RowSnapshot(SurfacePosition() + 1);
    const bool decimal = SnapshotSettings().TimecodeDisplayDecimal;
    SnapshotNumberLabel->SetCaption(s ? SnapshotNumberToStr(s->Number) : "");
    SnapshotNameLabel->SetCaption(s ? s->Name.str() : "");
    GroupsButton->SetEnabled(s != nullptr);
    UndoButton->SetEnabled(s && l.UndoSnapshot != nullptr);
    SkipPrevNextButton->SetEnabled(s != nullptr);
    SkipPrevNextButton->SetValue(s && s->SkipPrevNext ? 1 : 0);
    LockButton->SetEnabled(s != nullptr);
    LockButton->SetValue(s && (s->MiscScope & msLocked) ? 1 : 0);
    // Negative durations are raised to 0 before the cast, as -1 would otherwise turn into
    // 4294967295. The recall time below is treated the same way.
    DurationLabel->SetCaption(s && (s->MiscScope & msTimed)
                                  ? TimecodeText(static_cast<uint32_t>(std::max(0, s->Duration)), decimal)
                                  : "");
    RecallAtTimeLabel->SetCaption(s && (s->MiscScope & msRecallAt)
                                      ? TimecodeText(static_cast<uint32_t>(std::max(0, s->RecallAt)), decimal)
                                      : "");
    // A SnapshotNextTime of 0 or more counts as a running timer. The button then stays usable even
    // if the surface snapshot is not timed, so that the timer can still be switched off.
    TimerButton->SetEnabled(s && ((s->MiscScope & msTimed) || l.SnapshotNextTime >= 0));
    TimerButton->SetValue(s && l.SnapshotNextTime >= 0 ? 1 : 0);
    // Otherwise the level is left alone, since tPanelMeter writes it between refreshes.
    if (!s) DurationLevel = 0;
    const tSnapshotsPanel::tButtons& b = panel.Buttons;
    InsertButton->SetEnabled(b.Insert);
    AssInsertButton->SetEnabled(b.Insert);
    AssUpdateButton->SetEnabled(b.Update);
    DuplicateButton->SetEnabled(b.Duplicate);
    UpdateButton->SetEnabled(b.Update);
    UpdateCurrentButton->SetEnabled(b.UpdateCurrent);
    UpdateGroupButton->SetEnabled(b.UpdateGroup);
    AssUpdateGroupButton->SetEnabled(b.AssUpdateGroup);
    // Lit for a request as well as for the setting itself.
    AutoUpdateButton->SetValue(SnapshotGlobals().SnapshotAutoUpdate || SnapshotGlobals().SnapshotAutoUpdateRequest ? 1
                                                                                                                  : 0);
    // Picks out bit 2 of the options: 4 gives 1, while 3 gives 0.
    GroupOptionAllButton->SetValue((l.GroupOptions >> 2) & 1u);
    // For this and the other panel buttons the lit state is whether that panel's form exists, so
    // one closed elsewhere goes dark at the next refresh.
    GroupsButton->SetValue(SnapshotGroupsForm() != nullptr ? 1 : 0);
    AddToSetlistButton->SetEnabled(SnapshotSetList().CurrentSetlist() != nullptr);
    AddToSetlistButton->SetValue(SnapshotSetlistAddEntryForm() != nullptr ? 1 : 0);
    SetlistsButton->SetValue(SetlistsForm() != nullptr ? 1 : 0);
    NotesButton->SetValue(SnapshotNotesForm() != nullptr ? 1 : 0);
    ViewOptionsButton->SetValue(SnapshotViewOptionsForm() != nullptr ? 1 : 0);
    EditRangeButton->SetValue(panel.Action == paRangeEdit ? 1 : 0);
    SelectPanel->SetVisible(panel.Action == paRangeEdit);
    SelectConfirmButton->SetEnabled(panel.ConfirmEnabled);
    Grid->SetColor(panel.GridColour);
    // The cell colours are stored before RepaintGrid, so that the repaint uses the new ones.
    CellColour = panel.GridColour;
    ActiveColour = panel.ActiveColour;
    RepaintGrid();
    // Lowered only after the last control is set; any earlier and the remaining changes could go
    // out as commands.
    FReading = false;
}

void TSnapshotsForm::FillRow(int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!s) return;
    std::string number = SnapshotNumberToStr(s->Number);
    // Grouped snapshots are marked with a plus sign before the number.
    if (s->IsGrouped()) number = "+" + number;
    Grid->SetCells(NumberColumn, ARow, number);
    Grid->SetCells(NameColumn, ARow, s->Name.str());
}

void TSnapshotsForm::RefreshRow(int32_t Row) {
    // Row 0 holds no snapshot, so it serves as the request to reload everything, including the row
    // count.
    if (Row == 0) return GetValues();
    TListForm::RefreshRow(Row);
}

bool TSnapshotsForm::CellHighlighted(int32_t, int32_t ARow) { return ARow >= 1 && ARow == ActiveRow; }

// Selection is kept in the shared panel state by snapshot, apart from the active row, so several
// rows can be selected while one is active.
bool TSnapshotsForm::IsSelected(int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    return s && SnapshotsPanel().Selected(s);
}

// What a touch does depends on the panel's action: pick a scope source, change group membership,
// change the range selection or, by default, bring the snapshot to the surface. A row without a
// snapshot does nothing.
void TSnapshotsForm::SelectRow(int32_t, int32_t ARow) {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    if (!s) return;
    const int32_t position = ARow - 1;
    tSnapshotsPanel& panel = SnapshotsPanel();
    switch (panel.Action) {
    case paPickRecallScopeSource:
    case paPickUpdateScopeSource:
        // The scope panels copy from a snapshot of the whole list.
        PickScopeSource(SnapshotsFormL().IndexOf(s));
        break;
    case paGroupMembers: {
        const int32_t group = panel.GroupSelect;
        // Touching toggles membership: with group 3 selected, a snapshot in group 3 is sent 0 and
        // any other is sent 3. The index is that of the whole list, even when a setlist is shown.
        SnapshotsFormRun(scAddToGroup, SnapshotsFormL().IndexOf(s), s->GroupNumber == group ? 0 : group);
        break;
    }
    case paRangeEdit:
        // The choice follows the present selection, so a second touch on a row undoes the first.
        SnapshotsFormRun(panel.Selected(s) ? scSelectExclude : scSelectInclude, position, position);
        break;
    default:
        SnapshotsFormRun(scSurfaceSnapshot, position, 0);
        // Sent after the surface command and for the same position, so the touched snapshot is
        // already on the surface when it fires.
        if (SnapshotsFormL().TouchToRecall) SnapshotsFormRun(scFire, position, 0);
        break;
    }
    // Commands have run since the touch, so the form repaints only if it is still the registered
    // instance.
    if (Instance() == this) RepaintGrid();
}

// ---- Buttons ----

void TSnapshotsForm::ScrollButtonChange(TObject* Sender) {
    const int32_t step = Sender == SnapScrollUpButton ? -1 : 1;
    const int32_t count = List.Count();
    // std::clamp needs its lower bound not to exceed the upper one, and an empty list would make
    // the upper one -1.
    if (count == 0) return;
    const int32_t from = SurfacePosition();
    // With nothing on the surface either button goes to position 0. Otherwise the step stops at
    // the ends: in a list of 5, Down from 4 stays at 4 and sends nothing.
    const int32_t to = std::clamp(from < 0 ? 0 : from + step, 0, count - 1);
    if (to != from) SnapshotsFormRun(scSurfaceSnapshot, to, 0);
}

void TSnapshotsForm::PrevNextButtonChange(TObject* Sender) {
    // Counts from the current snapshot, whereas the scroll buttons move from the one on the
    // surface.
    SnapshotsFormRun(Sender == PrevButton ? scPrev : scNext, SnapshotsFormL().CurrentSnapshotIndex, 0);
}

void TSnapshotsForm::RecallSelectedButtonChange(TObject*) { SnapshotsFormRun(scFireSelected, 0, 0); }

void TSnapshotsForm::UndoButtonChange(TObject*) { SnapshotsFormRun(scUndo, 0, 0); }

void TSnapshotsForm::InsertButtonChange(TObject*) { SnapshotsFormRun(scInsertNewSnapshot, 0, -1); }

// A new snapshot of the console's values after the last one, with the next free number.
void TSnapshotsForm::DuplicateButtonChange(TObject*) { SnapshotsFormRun(scNewSnapshot, List.Count(), -1); }

void TSnapshotsForm::UpdateButtonChange(TObject*) {
    // With no surface snapshot the press is ignored, so -1 is not sent as an index.
    if (SurfacePosition() >= 0) SnapshotsFormRun(scUpdateSnapshot, SurfacePosition(), 1);
}

void TSnapshotsForm::UpdateCurrentButtonChange(TObject*) { SnapshotsFormRun(scUpdateCurrent, 0, 1); }

void TSnapshotsForm::UpdateGroupButtonChange(TObject*) { SnapshotsFormRun(scUpdateGroup, 0, 0); }

void TSnapshotsForm::EditRangeButtonChange(TObject*) {
    // ReadPanel sets this button from the panel's action, and without the test that would start or
    // end a range edit.
    if (FReading) return;
    SnapshotsFormRun(scEditSnapshotRange, 0, EditRangeButton->Value() != 0 ? 1 : 0);
}

// Confirm keeps the edits and lets the next range take fresh undo copies; cancel just ends.
void TSnapshotsForm::RangeConfirmButtonChange(TObject*) {
    // The button is put back to 0 by hand so that it is ready for the next range. Confirm sends 2,
    // Cancel 0, and the Edit Range button 1 or 0.
    SelectConfirmButton->SetValue(0);
    SnapshotsFormRun(scEditSnapshotRange, 0, 2);
}

void TSnapshotsForm::RangeCancelButtonChange(TObject*) {
    SelectCancelButton->SetValue(0);
    SnapshotsFormRun(scEditSnapshotRange, 0, 0);
}

void TSnapshotsForm::AutoUpdateButtonChange(TObject*) {
    if (!FReading) SnapshotsFormRun(scAutoUpdateOnOff, 0, AutoUpdateButton->Value());
}

void TSnapshotsForm::LockButtonChange(TObject*) {
    if (FReading) return;
    if (SurfaceListIndex() >= 0) SnapshotsFormRun(scLock, SurfaceListIndex(), LockButton->Value());
    // The latch has already moved with the press. Reading the panel again sets it to what the
    // snapshot holds, which matters when nothing was sent or the command changed nothing.
    ReadPanel();
}

void TSnapshotsForm::SkipPrevNextButtonChange(TObject*) {
    if (FReading) return;
    if (SurfaceListIndex() >= 0) SnapshotsFormRun(scSkipPrevNext, SurfaceListIndex(), SkipPrevNextButton->Value());
    ReadPanel();
}

void TSnapshotsForm::GroupsButtonChange(TObject*) {
    if (FReading) return;
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, GroupsButton->Value(), true);
}

void TSnapshotsForm::GroupOptionAllButtonChange(TObject*) {
    if (!FReading) SnapshotsFormRun(scGroupOptionAll, 0, GroupOptionAllButton->Value());
}

void TSnapshotsForm::TimerButtonChange(TObject*) {
    // Addresses the current snapshot, although the button's enabled state also looks at the
    // surface one.
    if (!FReading) SnapshotsFormRun(scTimerActive, SnapshotsFormL().CurrentSnapshotIndex, TimerButton->Value());
}

void TSnapshotsForm::AddToSetlistButtonChange(TObject*) {
    if (FReading) return;
    const bool on = AddToSetlistButton->Value() != 0;
    // Off because the add panel closed: nothing more to close.
    if (on == (SnapshotSetlistAddEntryForm() != nullptr)) return;
    CommandList().Execute(SetlistAddEntryCommandSection, SetlistAddEntrySubID, 0, on ? 1 : 0, true);
    // Runs the work waiting for the main thread now, so that an open or close queued there is done
    // before ReadPanel looks at whether the form exists.
    MainThreadQueue().Drain();
    ReadPanel();
}

void TSnapshotsForm::SetlistsButtonChange(TObject*) {
    if (FReading) return;
    const bool on = SetlistsButton->Value() != 0;
    // Nothing to do when the button already agrees with the panel, as after the panel was closed
    // from elsewhere.
    if (on == (SetlistsForm() != nullptr)) return;
    CommandList().Execute(SetlistCommandSection, slSetlistsPanel, 0, on ? 1 : 0, true);
    MainThreadQueue().Drain();
    ReadPanel();
}

void TSnapshotsForm::NotesButtonChange(TObject*) {
    if (FReading) return;
    CommandList().Execute(SnapshotNotesCommandSection, snNotesView, 0, NotesButton->Value() != 0 ? 1 : 0, true);
    ReadPanel();
}

void TSnapshotsForm::ViewOptionsButtonChange(TObject*) {
    if (FReading) return;
    // Sends a plain 1 or 0, not the toggle value -1, so the button and the panel cannot end up
    // swapped.
    CommandList().Execute(SnapshotViewOptionsCommandSection, voViewOptionsPanel, 0, ViewOptionsButton->Value() != 0 ? 1 : 0,
                          true);
    ReadPanel();
}

// Value 0 asks for the panel to be closed by command, instead of hiding the form from here.
void TSnapshotsForm::CloseButtonChange(TObject*) { SnapshotsFormRun(scSnapshotsPanel, 0, 0); }

int32_t TSnapshotsForm::TopRow() const { return Grid->TopRow(); }
int32_t TSnapshotsForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
void TSnapshotsForm::SetTopRow(int32_t Row) { Grid->SetTopRow(Row); }

namespace {

// The snapshot commands reach the window through this.
class tSnapshotsFormCalls : public tSnapshotPanelCalls {
public:
    // Resolves the mode against the window's state and returns whether the panel ends up shown.
    // The form is created when missing, even if the request turns out to be to hide it.
    bool ShowSnapshotsPanel(int32_t Mode) override {
        TSnapshotsForm* form = Instance();
        if (!form) form = Make();
        const bool shown = form->Visible();
        if (Mode < 0) Mode = shown ? 0 : 1;
        // Reached with 0, 1 or 2, as negative modes are settled above. A visible panel behind
        // another window becomes 1 and is raised; only one already on top is hidden.
        if (Mode == 2) Mode = shown && form->IsOnTop() ? 0 : 1;
        if (Mode == 0) {
            form->Hide();
            return false;
        }
        // Refreshed before it is shown, so that the first picture already has the present list.
        form->GetValues();
        form->Show();
        form->BringToFront();
        return true;
    }
    static TSnapshotsForm* Make() {
        // The form's constructor sets Instance(), so later calls find this form and do not make a
        // second one.
        TSnapshotsForm* form = CreateForm<TSnapshotsForm>(MainUnit().MainForm);
        // The master sections' snapshot keys take its buttons.
        SnapshotsPanel().AssignSurfaceSwitches();
        return form;
    }
};

} // namespace

void RegisterSnapshotsFormCalls() {
    // Static because its address is registered and must stay valid after this function returns.
    static tSnapshotsFormCalls calls;
    tUpward<tSnapshotPanelCalls>::Register(&calls);
    // The console session's start makes the one instance, shown as the loaded list says.
    static tSubscription sessionStart;
    // Kept in a static so that it outlives this call; registering again replaces the earlier
    // subscription.
    sessionStart = SessionLoaded().Subscribe([] {
        TSnapshotsForm* form = Instance();
        // Later session loads reuse the form made at the first one.
        if (!form) form = tSnapshotsFormCalls::Make();
        // Done even when the form is about to be hidden, so its rows match the list just loaded.
        form->GetValues();
        if (SnapshotList().Visible) form->Show();
        else form->Hide();
    });
}

} // namespace zx
