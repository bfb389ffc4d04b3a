// The snapshot groups panel.
#include "snapshots/forms/SnapshotGroupsForm.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SectionScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotGroups.h"
#include "snapshots/SnapshotsPanel.h"
#include "snapshots/forms/RelativeChangesForm.h"
#include "snapshots/forms/SectionScopeForm.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Runs a panel with two grids: the snapshot groups on one side and the members of the current
// group on the other. Buttons start a mode held in Action, and the next touch on a group row
// reaches SelectRow, which acts on that mode. Edits go out through CommandList() and GetValues
// then reads the result back from SnapshotList(), so the form shows the session's data and keeps
// no groups of its own. One form exists at a time; SnapshotGroupsPanelCommand opens and closes it
// through a shared pointer that the constructor sets and that closing, destruction or a unit reset
// clears.
constexpr uint8_t SnapshotGroupsFormSnapshotEditingArea = 5;
constexpr int32_t SnapshotGroupsFormRowHeight = 24, SnapshotGroupsFormGridTop = 40, SnapshotGroupsFormGridLeft = 4;

// Returns a reference to the stored pointer, so callers both read it and assign to it. It does not
// own the form.
TSnapshotGroupsForm*& SnapshotGroupsFormPanel() {
    static TSnapshotGroupsForm* p = nullptr;
    return p;
}

// The reset forgets the form without deleting it; the next panel command that opens then creates a
// new one.
[[maybe_unused]] const bool SnapshotGroupsFormResetRegistered = RegisterUnitReset("SnapshotGroupsForm", [] { SnapshotGroupsFormPanel() = nullptr; });

bool SnapshotGroupsFormTheatre() { return ConsoleMapGlobals().TheatreFlag; }

// Can be null. GroupCount() then gives 0, so a row checked against GroupCount() also proves that
// Groups() may be dereferenced.
tSnapshotGroupsList* Groups() { return SnapshotList().Groups.get(); }
int32_t GroupCount() { return Groups() ? Groups()->Count() : 0; }

std::string SnapshotGroupsFormLower(std::string s) {
    // The cast to unsigned char matters for bytes above 127: std::tolower is undefined for
    // negative values other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

TSnapshotGroupsForm* SnapshotGroupsForm() { return SnapshotGroupsFormPanel(); }

TSnapshotGroupsForm::TSnapshotGroupsForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("SnapshotGroupsForm");
    SetBounds(0, 0, 512, 491);
    Grid->SetColCount(2);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(SnapshotGroupsFormRowHeight);
    Grid->SetOptions(0);
    Grid->SetColWidths(0, 30);
    Grid->SetColWidths(1, 90);
    // The width is both columns plus a margin, 30 + 90 + 4 = 124. The height holds the header and
    // eleven groups, 12 * 24 + 4 = 292.
    Grid->SetBounds(SnapshotGroupsFormGridLeft, SnapshotGroupsFormGridTop, 124, 12 * SnapshotGroupsFormRowHeight + 4);
    Grid->SetCells(0, 0, "num");
    Grid->SetCells(1, 0, "group name");
    Scroller->SetBounds(Grid->Left() + Grid->Width(), SnapshotGroupsFormGridTop, 22, Grid->Height());
    MembersGrid = Make<TStringGrid>(this);
    MembersGrid->SetName("MembersGrid");
    MembersGrid->SetParent(this);
    MembersGrid->SetColCount(2);
    MembersGrid->SetFixedRows(1);
    MembersGrid->SetRowCount(2);
    MembersGrid->SetDefaultRowHeight(SnapshotGroupsFormRowHeight);
    MembersGrid->SetColWidths(0, 42);
    MembersGrid->SetColWidths(1, 116);
    MembersGrid->SetBounds(190, SnapshotGroupsFormGridTop + 20, 162, 11 * SnapshotGroupsFormRowHeight + 4);
    MembersGrid->SetCells(0, 0, "num");
    MembersGrid->OnTopLeftChanged = [this](TObject* S) { MembersGridTopLeftChanged(S); };
    MembersScroller = Make<tVScroller32>(this);
    MembersScroller->SetName("MembersScroller");
    MembersScroller->SetParent(this);
    MembersScroller->SetBounds(MembersGrid->Left() + MembersGrid->Width(), MembersGrid->Top(), 22,
                               MembersGrid->Height());
    MembersScroller->SetCurveMin(0);
    MembersScroller->OnChange = [this](TObject* S) { MembersScrollerChange(S); };
    MembersPosImage = MakeControl<tPXLabel32>(this, "MembersPosImage", ">", 156, SnapshotGroupsFormGridTop, 20, SnapshotGroupsFormRowHeight);
    MembersPosImage->SetVisible(false);
    MembersMemo = MakeControl<tPXLabel32>(this, "MembersMemo", "", 190, SnapshotGroupsFormGridTop + 12 * SnapshotGroupsFormRowHeight + 30, 310, 40);
    MembersMemo->SetVisible(false);
    // Each entry ties a button's member pointer to its handler, so the loop below can create, wire
    // and store the buttons alike. Adding a button means adding a field, a handler and one entry.
    struct tButtonRow {
        tPXButton32* TSnapshotGroupsForm::*Field;
        const char* Name;
        const char* Caption;
        void (TSnapshotGroupsForm::*Handler)(TObject*);
        bool Latching;
    };
    const tButtonRow buttons[] = {
        {&TSnapshotGroupsForm::NewGroupButton, "NewGroupButton", "New Group", &TSnapshotGroupsForm::NewGroupButtonChange,
         true},
        {&TSnapshotGroupsForm::RenameGroupButton, "RenameGroupButton", "Rename",
         &TSnapshotGroupsForm::RenameGroupButtonChange, true},
        {&TSnapshotGroupsForm::DeleteGroupButton, "DeleteGroupButton", "Delete",
         &TSnapshotGroupsForm::DeleteGroupButtonChange, true},
        {&TSnapshotGroupsForm::ChangeMembersButton, "ChangeMembersButton", "Change Members",
         &TSnapshotGroupsForm::ChangeMembersButtonChange, true},
        {&TSnapshotGroupsForm::MergeGroupsButton, "MergeGroupsButton", "Merge",
         &TSnapshotGroupsForm::MergeGroupsButtonChange, true},
        {&TSnapshotGroupsForm::SectionScopeButton, "SectionScopeButton", "Group Section_Scope",
         &TSnapshotGroupsForm::SectionScopeButtonChange, true},
        {&TSnapshotGroupsForm::RelativeChangesScopeButton, "RelativeChangesScopeButton", "Scope",
         &TSnapshotGroupsForm::RelativeChangesScopeButtonChange, true},
        {&TSnapshotGroupsForm::MaintainRelativeChangesButton, "MaintainRelativeChangesButton", "No|Yes",
         &TSnapshotGroupsForm::MaintainRelativeChangesButtonChange, true}};
    // Each button is 36 high with a step of 44, so the first sits at 40, the second at 84 and the
    // eighth at 348.
    int32_t top = SnapshotGroupsFormGridTop;
    for (const tButtonRow& b : buttons) {
        tPXButton32* button = MakeControl<tPXButton32>(this, b.Name, b.Caption, 370, top, 130, 36);
        button->SetLatching(b.Latching);
        // The handler is copied into the lambda because the table is local to the constructor,
        // while the lambda is called long after it.
        const auto handler = b.Handler;
        button->OnChange = [this, handler](TObject* S) { (this->*handler)(S); };
        this->*b.Field = button;
        top += 44;
    }
    MaintainRelativeChangesButton->ValueAltersText = true;
    // Confirm is routed to this form's own handler, which treats Delete separately and leaves the
    // rest to TListForm.
    SelectConfirmButton->OnChange = [this](TObject* S) { GroupsConfirmButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { GroupsCloseButtonChange(S); };
    // New Group and Rename count as edit actions on column 1, the name; Delete works on a
    // selection of rows.
    EditActions.set(sgaNewGroup);
    EditActions.set(sgaRename);
    SelectActions.set(sgaDelete);
    EditColumns.set(1);
    DefaultEditColumn = 1;
    SnapshotGroupsFormPanel() = this;
    PointAtGroups();
    // Only a RefreshAll change refills from here. Row and item updates come in through the display
    // methods further down, once FormCreate has registered the form.
    DisplaySubscription = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& C) {
        if (C.Kind == tSnapshotDisplayChange::RefreshAll) GetValues();
    });
}

TSnapshotGroupsForm::~TSnapshotGroupsForm() {
    SnapshotForms().Unregister(this);
    // The comparison keeps a form that is destroyed late from clearing the pointer to a newer one.
    if (SnapshotGroupsFormPanel() == this) SnapshotGroupsFormPanel() = nullptr;
}

// Repeated at each refill, so List refers to the groups object that the snapshot list holds at
// that moment.
void TSnapshotGroupsForm::PointAtGroups() { List = tShownList(Groups()); }

void TSnapshotGroupsForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    SnapshotForms().Register(this);
    const bool theatre = SnapshotGroupsFormTheatre();
    SetTitle(theatre ? "Cue Groups" : "Snapshot Groups");
    MembersGrid->SetCells(1, 0, theatre ? "cue name" : "snapshot name");
    for (tPXButton32* b : {SectionScopeButton, RelativeChangesScopeButton, MaintainRelativeChangesButton})
        b->SetVisible(theatre);
    GetValues();
}

// Refilling blocks nested refills and also tells MaintainRelativeChangesButtonChange that a new
// button value comes from the data and not from the user. A new early return after the flag is set
// must clear it again, or the form would stop updating.
void TSnapshotGroupsForm::GetValues() {
    if (Refilling) return;
    Refilling = true;
    PointAtGroups();
    // Groups count from 1 and 0 means none. With four groups left, a current group of 5 drops to 0
    // while 4 is kept.
    if (CurrentGroup > GroupCount()) CurrentGroup = 0;
    if (ActiveRow > GroupCount()) ActiveRow = 0;
    // At least two rows, the fixed header and one row that stays blank when there are no groups.
    // Five groups give six rows.
    Grid->SetRowCount(std::max<int32_t>(2, GroupCount() + 1));
    FillGrid();
    DisplayMembers(CurrentGroup);
    // Bit 1 of GroupOptions holds this setting: a value of 3 gives 1, a value of 1 gives 0. Bit 0
    // is a separate option, read in FillMembersGrid.
    MaintainRelativeChangesButton->SetValue((SnapshotList().GroupOptions >> 1) & 1u);
    const bool marker = CurrentGroup > 0;
    // Merging needs a second group as its target, so one group alone leaves the button disabled.
    MergeGroupsButton->SetEnabled(marker && GroupCount() >= 2);
    SectionScopeButton->SetEnabled(marker);
    RelativeChangesScopeButton->SetEnabled(marker);
    Refilling = false;
}

// The grid row equals the group number, as row 0 is the header. Rows outside the list are cleared,
// which blanks row 1 when there are no groups.
void TSnapshotGroupsForm::FillRow(int32_t ARow) {
    if (ARow < 1 || ARow > GroupCount()) {
        Grid->ClearRow(ARow);
        return;
    }
    Grid->SetCells(0, ARow, std::to_string(ARow));
    Grid->SetCells(1, ARow, Groups()->GroupName(ARow));
}

// Collects the snapshots whose GroupNumber matches, in snapshot list order. MembersList holds
// plain pointers that it does not own, so it has to be rebuilt when snapshots are removed. Group 0
// gives an empty list.
void TSnapshotGroupsForm::DisplayMembers(int32_t GroupNumber) {
    MembersList.clear();
    if (GroupNumber > 0)
        for (const tConsoleSnapshot* s : SnapshotList())
            if (s && s->GroupNumber == GroupNumber) MembersList.push_back(s);
    ChangeMembersButton->SetEnabled(GroupNumber > 0);
    FillMembersGrid();
}

void TSnapshotGroupsForm::FillMembersGrid() {
    const int32_t n = static_cast<int32_t>(MembersList.size());
    MembersGrid->SetRowCount(std::max(2, n + 1));
    // Runs at least once, so an empty group overwrites row 1 with blanks instead of leaving the
    // previous group's first member there.
    for (int32_t i = 0; i < std::max(1, n); ++i) {
        const tConsoleSnapshot* s = i < n ? MembersList[static_cast<size_t>(i)] : nullptr;
        MembersGrid->SetCells(0, i + 1, s ? SnapshotNumberToStr(s->Number) : std::string());
        MembersGrid->SetCells(1, i + 1, s ? s->Name.str() : std::string());
    }
    // Dark red text while the snapshots panel's "Group Option All" is set.
    MembersGrid->Font().SetColor((SnapshotList().GroupOptions & 1) ? TColor{0x0000C0} : clWhite);
    SetMembersScroller();
    MembersGrid->Invalidate();
}

void TSnapshotGroupsForm::SetMembersScroller() {
    // Counts the whole rows below the header. With a height of 268 and a header of 24, (268 - 24 -
    // 2) / 24 gives 10. The inner max avoids a division by zero.
    const int32_t page = std::max(1, (MembersGrid->Height() - MembersGrid->RowHeights(0) - 2) /
                                         std::max(1, MembersGrid->DefaultRowHeight()));
    const int32_t n = static_cast<int32_t>(MembersList.size());
    MembersScroller->SetPageSize(page);
    // The maximum never falls below one page, so a short list still gives the scroller a valid
    // range.
    MembersScroller->SetCurveMax(static_cast<float>(std::max(page, n)));
    // Scrolling to the present position again clamps it, which matters when the new group has
    // fewer members than the last.
    ScrollMembersGrid(MembersGrid->TopRow() - 1);
}

// Index counts members from 0, while grid rows start at 1 below the header. With 15 members and a
// page of 10 the last start is 5, so an Index of 8 becomes 5 and the grid's top row becomes 6.
// Grid and scroller are written only when they differ; since both report changes back to this
// form, that ends the exchange between them.
void TSnapshotGroupsForm::ScrollMembersGrid(int32_t Index) {
    const int32_t n = static_cast<int32_t>(MembersList.size());
    const int32_t last = std::max(0, n - static_cast<int32_t>(MembersScroller->PageSize()));
    const int32_t top = std::clamp(Index, 0, last);
    if (MembersGrid->TopRow() != top + 1) MembersGrid->SetTopRow(top + 1);
    if (MembersScroller->Value() != top) MembersScroller->SetValue(top);
}

void TSnapshotGroupsForm::MembersScrollerChange(TObject*) { ScrollMembersGrid(MembersScroller->Value()); }

void TSnapshotGroupsForm::MembersGridTopLeftChanged(TObject*) { MembersScroller->SetValue(MembersGrid->TopRow() - 1); }

// A row outside the list means no group: the marker is hidden, the members are emptied and the
// buttons that need a group are disabled.
void TSnapshotGroupsForm::SetCurrentGroup(int32_t ARow) {
    CurrentGroup = ARow >= 1 && ARow <= GroupCount() ? ARow : 0;
    const bool marker = CurrentGroup > 0;
    MembersPosImage->SetVisible(marker);
    // The marker is placed relative to the grid's top row. With the grid at 40, top row 1 and
    // group 3, it lands at 40 + 2 * 24 + 20 = 108.
    if (marker) MembersPosImage->SetTop(Grid->Top() + (CurrentGroup - Grid->TopRow()) * SnapshotGroupsFormRowHeight + 20);
    DisplayMembers(CurrentGroup);
    MergeGroupsButton->SetEnabled(marker && GroupCount() >= 2);
    SectionScopeButton->SetEnabled(marker);
    RelativeChangesScopeButton->SetEnabled(marker);
    // The open scope panels follow the current group.
    if (SectionScopeButton->Value() != 0) SectionScopePanelCommand(CurrentGroup, marker ? 1 : 0, true);
    if (RelativeChangesScopeButton->Value() != 0) RelativeChangesPanelCommand(CurrentGroup, marker ? 1 : 0, true);
}

// Makes the current group follow the active row, so the members shown belong to the row that is
// marked active.
void TSnapshotGroupsForm::SetActiveRow(int32_t ARow) {
    TListForm::SetActiveRow(ARow);
    SetCurrentGroup(ARow);
}

// The pending Action decides what a touch means: a source for a scope copy, a target for a merge,
// or otherwise a plain selection. Touches on the header or the blank row are ignored.
void TSnapshotGroupsForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow > GroupCount()) return;
    if (Action == sgaCopySectionScope || Action == sgaCopyRelativeChanges) {
        // The pick goes to the panel that asked; the current group stays.
        const uint16_t action = Action;
        // The mode ends before the pick is delivered. Action is 0 afterwards, which is why its old
        // value was saved for the test below.
        SetAction(0);
        if (action == sgaCopySectionScope) {
            if (TSectionScopeForm* f = SectionScopeForm()) f->CopySourceSelected(ARow);
        } else if (TRelativeChangesForm* f = RelativeChangesForm()) {
            f->CopySourceSelected(ARow);
        }
        return;
    }
    if (Action == sgaMerge) {
        const int32_t from = CurrentGroup;
        // Touching the group being merged does nothing and leaves the merge pending, so another
        // row can still be picked.
        if (ARow == from || from < 1) return;
        CommandList().Execute(SnapshotGroupsCommandSection, sgMergeGroups, from, ARow, true);
        SetAction(0);
        SetActiveRow(ARow < from ? from - 1 : from);
        return;
    }
    TListForm::SelectRow(ACol, ARow);
    // While members are being changed, selecting another group moves the member picking in the
    // main list to that group.
    if (Action == sgaChangeMembers) SetSnapshotGroupSelect(ARow);
}

void TSnapshotGroupsForm::ShowPrompt(const std::string& Text) {
    MembersMemo->SetCaption(Text);
    MembersMemo->SetVisible(!Text.empty());
}

// Ends the previous mode and starts the new one. The old mode is read first because
// TListForm::SetAction changes Action. The button of the previous mode is released even if the new
// mode is the same, so callers check for that before calling.
void TSnapshotGroupsForm::SetAction(int32_t Mode) {
    const int32_t previous = Action;
    TListForm::SetAction(Mode);
    // Group 0 ends the picking of members in the main snapshot list.
    if (previous == sgaChangeMembers && Action != sgaChangeMembers) SetSnapshotGroupSelect(0);
    if (previous == sgaMerge) MergeGroupsButton->SetValue(0);
    if (previous == sgaChangeMembers) ChangeMembersButton->SetValue(0);
    if (previous == sgaDelete) DeleteGroupButton->SetValue(0);
    if (previous == sgaRename) RenameGroupButton->SetValue(0);
    if (previous == sgaNewGroup) NewGroupButton->SetValue(0);
    // Only a pick for the section scope panel keeps its copy button down.
    if (Action != sgaCopySectionScope)
        if (TSectionScopeForm* f = SectionScopeForm(); f && f->CopyScopeButton->Value() != 0 && previous == sgaCopySectionScope)
            f->CopyScopeButton->SetValue(0);
    if (Action == sgaCopySectionScope) {
        ShowPrompt("Select group to copy section scope from");
        BringToFront();
    } else if (Action == sgaCopyRelativeChanges) {
        ShowPrompt("Select group to copy relative changes scope from");
        BringToFront();
    } else if (Action == 0) {
        ShowPrompt("");
        // Back in the idle state, the current group is taken from the active row again, which also
        // restores the marker and the button states.
        SetCurrentGroup(ActiveRow);
    }
}

// On refusal the button is released here, so a handler only has to return.
bool TSnapshotGroupsForm::Allowed(tPXButton32* Button) {
    if (CheckLiveSecurity(nullptr, SnapshotGroupsFormSnapshotEditingArea, nScreen)) return true;
    Button->SetValue(0);
    return false;
}

void TSnapshotGroupsForm::NewGroupButtonChange(TObject*) {
    // A release needs no action here, unlike the other mode buttons, whose release ends their
    // mode.
    if (NewGroupButton->Value() == 0) return;
    if (!Allowed(NewGroupButton)) return;
    if (GroupCount() >= MaxSnapshotGroups) {
        ShowWarning("Cannot add more Snapshot Groups\r\nThere is a maximum limit of 255 Snapshot Groups", nScreen);
        NewGroupButton->SetValue(0);
        return;
    }
    // The new group takes the scopes of the current group, or of the last one.
    CommandList().Execute(SnapshotGroupsCommandSection, sgNewGroup, CurrentGroup > 0 ? CurrentGroup : GroupCount(), 0,
                          true);
    // The refill comes first so that the grid already has the new row. The last row is then made
    // active and its name opened as an edit action.
    GetValues();
    SetActiveRow(GroupCount());
    SetAction(sgaNewGroup);
}

void TSnapshotGroupsForm::RenameGroupButtonChange(TObject*) {
    if (RenameGroupButton->Value() == 0) return SetAction(0);
    if (!Allowed(RenameGroupButton)) return;
    if (GroupCount() == 0) return RenameGroupButton->SetValue(0);
    // Calling SetAction with the mode already running would release the button just pressed.
    if (Action != sgaRename) SetAction(sgaRename);
}

void TSnapshotGroupsForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    // Text and modified state are read before the base class ends the edit, as the editor's
    // contents cannot be relied on after that.
    const std::string text = editor ? editor->Text() : std::string();
    const bool changed = editor && editor->Modified();
    TListForm::EditorExit(ACol, ARow);
    if (changed && ARow >= 1 && ARow <= GroupCount() && text != Groups()->GroupName(ARow)) {
        // This command counts groups from 0, so row 3 is sent as 2, whereas the merge and new
        // group commands take the number counted from 1.
        CommandList().ExecuteText(SnapshotGroupsCommandSection, sgRenameGroup, ARow - 1, text, true);
        FillRow(ARow);
    }
}

void TSnapshotGroupsForm::DeleteGroupButtonChange(TObject*) {
    if (DeleteGroupButton->Value() == 0) return SetAction(0);
    if (!Allowed(DeleteGroupButton)) return;
    if (GroupCount() == 0) return DeleteGroupButton->SetValue(0);
    // The section goes in the upper 16 bits and the command in the lower: section 2 with command 3
    // would give 0x00020003.
    SelectConfirmButton->MessageHeader = uint32_t{SnapshotGroupsCommandSection} << 16 | sgDeleteGroup;
    if (Action != sgaDelete) SetAction(sgaDelete);
}

void TSnapshotGroupsForm::GroupsConfirmButtonChange(TObject*) {
    if (Action == sgaDelete) {
        // The deletion may lead to this form being destroyed. The weak pointer shows whether it
        // still exists before any member is touched again.
        std::weak_ptr<bool> alive = AliveToken();
        DeleteSelection();
        if (!alive.lock()) return;
        SetAction(0);
        GetValues();
        return;
    }
    SelectConfirmButtonChange(SelectConfirmButton);
}

void TSnapshotGroupsForm::MergeGroupsButtonChange(TObject*) {
    if (MergeGroupsButton->Value() == 0) return SetAction(0);
    if (!Allowed(MergeGroupsButton)) return;
    if (CurrentGroup < 1) return MergeGroupsButton->SetValue(0);
    if (Action == sgaMerge) return;
    SetAction(sgaMerge);
    ShowPrompt("Select group to merge " + Groups()->GroupName(CurrentGroup) + " into");
}

void TSnapshotGroupsForm::ChangeMembersButtonChange(TObject*) {
    if (ChangeMembersButton->Value() == 0) return SetAction(0);
    if (!Allowed(ChangeMembersButton)) return;
    if (CurrentGroup < 1) return ChangeMembersButton->SetValue(0);
    if (Action == sgaChangeMembers) return;
    // Kept in a local so that the last call uses the group that was current at the press, whatever
    // SetAction sets off in between.
    const int32_t group = CurrentGroup;
    SetAction(sgaChangeMembers);
    ShowPrompt("\r\nSelect members from the main " + SnapshotGroupsFormLower(Globals().SnapshotWord) + " list");
    SetSnapshotGroupSelect(group);
}

void TSnapshotGroupsForm::SectionScopeButtonChange(TObject*) {
    SectionScopePanelCommand(CurrentGroup, SectionScopeButton->Value(), true);
}

void TSnapshotGroupsForm::RelativeChangesScopeButtonChange(TObject*) {
    RelativeChangesPanelCommand(CurrentGroup, RelativeChangesScopeButton->Value(), true);
}

void TSnapshotGroupsForm::MaintainRelativeChangesButtonChange(TObject*) {
    // GetValues sets this button from the stored option. Without the check, a refill could be sent
    // out again as a user's change.
    if (Refilling) return;
    CommandList().Execute(600, 57, 0, MaintainRelativeChangesButton->Value(), true);
}

void TSnapshotGroupsForm::GroupsCloseButtonChange(TObject*) {
    // Closing goes through the panel command rather than calling Close() directly, so mirrored
    // consoles are told as well.
    CommandList().Execute(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, 0, 0, true);
}

// Closes the scope panels opened from here first, while their buttons still show that they are
// open. The Action parameter is the close action and hides the form's own Action member.
void TSnapshotGroupsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SectionScopeButton->Value() != 0) SectionScopePanelCommand(0, 0, true);
    if (RelativeChangesScopeButton->Value() != 0) RelativeChangesPanelCommand(0, 0, true);
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    SnapshotForms().Unregister(this);
    // Cleared now because caFree deletes the form later; a command arriving in between then
    // creates a new form instead of using the closing one.
    if (SnapshotGroupsFormPanel() == this) SnapshotGroupsFormPanel() = nullptr;
}

void TSnapshotGroupsForm::RepaintGrid() {
    Grid->Invalidate();
    MembersGrid->Invalidate();
}

// The index is ignored: a changed snapshot may have joined or left the current group, so its whole
// member list is rebuilt.
void TSnapshotGroupsForm::RepaintItem(int32_t) { DisplayMembers(CurrentGroup); }

void TSnapshotGroupsForm::RefreshRow(int32_t ARow) {
    FillRow(ARow);
    DisplayMembers(CurrentGroup);
}

int32_t TSnapshotGroupsForm::TopRow() const { return Grid->TopRow(); }
int32_t TSnapshotGroupsForm::VisibleRowCount() const { return Grid->VisibleRowCount(); }
// Row 0 is the fixed header, so scrolling starts at row 1.
void TSnapshotGroupsForm::SetTopRow(int32_t Row) { Grid->SetTopRow(std::max(1, Row)); }

// A negative value toggles, 0 closes and 1 opens or brings to the front. A value of 2 closes the
// form if it is on top and otherwise acts like 1. Larger values are logged and refused, and are
// not passed on.
void SnapshotGroupsPanelCommand(int32_t Index, int32_t Value, bool Notify) {
    if (Value > 2) {
        WriteLogLine(FormatText("Snapshot groups panel command refused: value %d", Value), "SnapshotGroupsForm");
        return;
    }
    // The request is kept as it came, because Value is resolved against the local form below. The
    // broadcast sends the original, so a toggle arrives as a toggle.
    const int32_t asked = Value;
    TSnapshotGroupsForm* form = SnapshotGroupsFormPanel();
    if (Value < 0) Value = form ? 0 : 1;
    if (Value == 2) Value = form && form->IsOnTop() ? 0 : 1;
    if (Value == 0) {
        if (form) form->Close();
    } else {
        if (!form) {
            form = CreateForm<TSnapshotGroupsForm>(MainUnit().MainForm);
            form->Show();
        } else if (!form->IsOnTop()) {
            form->BringToFront();
        }
        // The selected snapshot's group becomes the current one.
        const tSnapshotList& l = SnapshotList();
        if (const tConsoleSnapshot* s = l.Snapshot(l.SurfaceSnapshotIndex); s && s->GroupNumber > 0)
            form->SetActiveRow(s->GroupNumber);
    }
    // Sent after the local change and also when nothing had to change here, for instance when
    // closing a panel that is not open.
    if (Notify) LinkCalls().NetBroadcastMirrorCommand(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, Index, false, asked);
}

void RegisterSnapshotGroupsPanelCommand() {
    EnsureCommandList();
    // The lookup makes a repeated call do nothing, so the command is created once.
    if (CommandList().Find(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel)) return;
    CommandList().CreateItem(SnapshotGroupsCommandSection, sgSnapshotGroupsPanel, "Snapshot Groups list", 202,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool Notify) {
                                 SnapshotGroupsPanelCommand(Index, Value, Notify);
                             },
                             0, 1);
}

} // namespace zx
