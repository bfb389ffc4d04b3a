/*
 * Lets the user mark snapshots in a list and writes the marked ones, in list order, into a vector
 * owned by the caller. ShowList attaches list and vector and copies the existing selection into
 * the base class's SelectList. After that, changes go through SetSelectList, which rebuilds the
 * vector and then calls OnSelectionChanged. The 1801 commands reach just the form held in
 * MacroEditorImportList. A selection change made here is broadcast, while one that arrives as a
 * command is applied without being sent on.
 */
#include "session/forms/ImportSnapshotsForm.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/Setlists.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// The one action mode of the form: rows are chosen, the base's selection panel stays hidden.
constexpr int32_t ChoosingAction = 1;
constexpr int32_t NumWidth = 46;
constexpr int32_t NameWidth = 183;
constexpr int32_t ImportSnapshotsFormGridRows = 12;
constexpr int32_t ImportSnapshotsFormButtonWidth = 110;
constexpr int32_t ImportSnapshotsFormButtonHeight = 28;

// The casts change the type and not the address, so the IndexOf searches compare which snapshot it
// is, not what it contains.
const tConsoleSnapshot* SnapshotOf(const tListItem* Item) { return reinterpret_cast<const tConsoleSnapshot*>(Item); }
const tListItem* ItemOf(const tConsoleSnapshot* S) { return reinterpret_cast<const tListItem*>(S); }

} // namespace

TImportSnapshotsForm::TImportSnapshotsForm(TComponent* AOwner, tSnapshotList* ASnapshots,
                                           std::vector<const tConsoleSnapshot*>* ASelection, bool OnMacroEditor)
    : TListForm(AOwner), FOnMacroEditor(OnMacroEditor) {
    SetName("ImportSnapshotsForm");
    SetFormStyle(fsStayOnTop);
    // On the macro editor the name column gives half its width to the macro column.
    const int32_t nameWidth = OnMacroEditor ? NameWidth / 2 : NameWidth;
    Grid->SetColCount(OnMacroEditor ? 3 : 2);
    Grid->SetColWidths(0, NumWidth);
    Grid->SetColWidths(1, nameWidth);
    Grid->SetCells(0, 0, "num");
    Grid->SetCells(1, 0, "name");
    if (OnMacroEditor) {
        Grid->SetColWidths(2, nameWidth);
        Grid->SetCells(2, 0, "macro");
    }
    // Twelve rows of 22 plus 24 for the rest give 288.
    const int32_t gridHeight = 16 + 22 * ImportSnapshotsFormGridRows + 2 + 6;
    // With the macro column this is 46 + 2 * 91 + 2 = 230, as half of 183 is rounded down. Without
    // it, it is 46 + 183 + 2 = 231.
    const int32_t gridWidth = NumWidth + nameWidth * (OnMacroEditor ? 2 : 1) + 2;
    SetBounds(Left(), Top(), 2 + gridWidth + Scroller->Width() + 4, 34 + gridHeight + ImportSnapshotsFormButtonHeight + 12);
    Grid->SetBounds(2, 34, gridWidth, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), Scroller->Width(), gridHeight);
    const int32_t buttonsTop = Grid->Top() + gridHeight + 6;
    AllSnapshotsButton = MakeControl<tPXButton32>(this, "AllSnapshotsButton", "select all", 4, buttonsTop,
                                                  ImportSnapshotsFormButtonWidth, ImportSnapshotsFormButtonHeight);
    RangeSnapshotsButton = MakeControl<tPXButton32>(this, "RangeSnapshotsButton", "select range", 4 + ImportSnapshotsFormButtonWidth + 8,
                                                    buttonsTop, ImportSnapshotsFormButtonWidth, ImportSnapshotsFormButtonHeight);
    for (tPXButton32* b : {AllSnapshotsButton, RangeSnapshotsButton}) {
        b->SetLatching(true);
        b->SetAlignment(taCenter);
    }
    AllSnapshotsButton->OnChange = [this](TObject* S) { AllSnapshotsButtonChange(S); };
    RangeSnapshotsButton->OnChange = [this](TObject* S) { RangeSnapshotsButtonChange(S); };
    // Rows of console snapshots outside the current setlist are drawn grey.
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        // The colour is swapped just for this cell and put back after drawing, or the grey would
        // carry over to the cells drawn next. Heading rows are left out.
        const TColor kept = CellColour;
        if (R >= Grid->FixedRows() && RowOutsideSetlist(R)) CellColour = OutsideSetlistColour;
        GridDrawCell(S, C, R, Rc, St);
        CellColour = kept;
    };
    // Both flags must be set before ShowList, which enters this action.
    SelectActions.set(ChoosingAction);
    HideSelectionForm.set(ChoosingAction);
    SetTitle(ConsoleMapGlobals().TheatreFlag ? "Select Cues to Load" : "Select Snapshots to Add");
    ShowList(ASnapshots, ASelection);
}

TImportSnapshotsForm::~TImportSnapshotsForm() {
    // Compared first, so that destroying a list that is not the macro editor's leaves the editor's
    // entry in place.
    if (MacroEditorImportList() == this) MacroEditorImportList() = nullptr;
    // Freed without closing (with its owner): the caller forgets it all the same.
    if (std::function<void()> closed = std::move(OnListClosed)) closed();
}

void TImportSnapshotsForm::ShowList(tSnapshotList* ASnapshots, std::vector<const tConsoleSnapshot*>* ASelection) {
    // The action is left before the list changes and entered again afterwards, so that it starts
    // with the new list in place.
    SetAction(0);
    FSnapshots = ASnapshots;
    FSelection = ASelection;
    List = ASnapshots ? tShownList(static_cast<tPXList<tConsoleSnapshot>*>(ASnapshots)) : tShownList();
    SetAction(ChoosingAction);
    // Has to come after SetAction, since it does nothing while there is no SelectList.
    TakeSelection();
    FillGrid();
    // FillRow returns at once without a list, so the rows of the previous one have to be cleared
    // here.
    if (!ASnapshots)
        for (int32_t r = Grid->FixedRows(); r < Grid->RowCount(); ++r) Grid->ClearRow(r);
    RepaintGrid();
}

void TImportSnapshotsForm::TakeSelection() {
    if (!SelectList || !FSelection) return;
    // Snapshots that are not in the shown list are skipped, and so are duplicates. The caller's
    // vector is not changed here; SetSelectList is what rewrites it.
    for (const tConsoleSnapshot* s : *FSelection)
        if (List.IndexOf(ItemOf(s)) >= 0 && SelectList->IndexOf(ItemOf(s)) < 0) SelectList->Add(ItemOf(s));
    UpdateSelection();
    // Read after UpdateSelection. The count test keeps "select all" from lighting up when nothing
    // is selected.
    AllSnapshotsButton->SetValue(SelectAllButton->Value() != 0 && SelectList->Count() > 0 ? 1 : 0);
}

bool TImportSnapshotsForm::RowOutsideSetlist(int32_t ARow) const {
    const tSetlistRec* setlist = SnapshotSetList().CurrentSetlist();
    if (!setlist) return false;
    // The row is looked up by position in the console's own snapshot list, not in the list shown.
    // A position with no console snapshot counts as outside the setlist.
    const tConsoleSnapshot* s = SnapshotList().Snapshot(ARow - Grid->FixedRows());
    return !s || setlist->snapshotIndexList->GetSubsetIndexes(s) < 0;
}

void TImportSnapshotsForm::FillRow(int32_t ARow) {
    const int32_t index = ARow - Grid->FixedRows();
    if (!FSnapshots || index < 0 || index >= FSnapshots->Count()) return;
    const tConsoleSnapshot& s = *FSnapshots->Items(index);
    // A snapshot with a group number other than 0 gets a "+" before its number.
    Grid->SetCells(0, ARow, (s.GroupNumber != 0 ? "+" : "") + SnapshotNumberToStr(s.Number));
    Grid->SetCells(1, ARow, s.Name.str());
    // Index 0 is a real macro; a negative index means none and leaves the cell empty.
    if (FOnMacroEditor) Grid->SetCells(2, ARow, s.MacroIndex >= 0 ? MacroCalls().MacroName(s.MacroIndex) : std::string());
}

void TImportSnapshotsForm::SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) {
    TListForm::SetSelectList(FirstIndex, LastIndex, ToNetwork, Include);
    if (!SelectList) return;
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(ImportSnapshotsSection, Include ? SelectionIncludeSubID : SelectionExcludeSubID,
                                              FirstIndex, false, LastIndex);
    // The caller's selection in list order.
    if (FSelection) {
        // Rebuilt from the list and not appended to, so picking position 5 and then 2 still gives
        // 2, 5.
        FSelection->clear();
        for (int32_t i = 0; i < List.Count(); ++i)
            if (SelectList->IndexOf(List.ItemAt(i)) >= 0) FSelection->push_back(SnapshotOf(List.ItemAt(i)));
    }
    AllSnapshotsButton->SetValue(SelectAllButton->Value() != 0 && SelectList->Count() > 0 ? 1 : 0);
    // Called last, when the caller's vector and the button already show the new state.
    if (OnSelectionChanged) OnSelectionChanged();
}

void TImportSnapshotsForm::AllSnapshotsButtonChange(TObject*) {
    SetSelectList(0, List.Count() - 1, true, AllSnapshotsButton->Value() != 0);
}

void TImportSnapshotsForm::RangeSnapshotsButtonChange(TObject*) {
    // Passes the state to the base class's own range button, which sits on the hidden selection
    // panel.
    SelectRangeButton->SetValue(RangeSnapshotsButton->Value());
}

void TImportSnapshotsForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    TListForm::FormClose(Sender, CloseAction);
    // The callback is moved into a local so that it can finish even if the caller assigns the
    // member meanwhile. MacroEditorImportList still returns this form while it runs.
    if (std::function<void()> closed = std::move(OnListClosed)) closed();
    // From here on, a selection change no longer reaches the caller, which has been told of the
    // close.
    OnSelectionChanged = nullptr;
    if (MacroEditorImportList() == this) MacroEditorImportList() = nullptr;
}

TImportSnapshotsForm*& MacroEditorImportList() {
    static TImportSnapshotsForm* list = nullptr;
    return list;
}

namespace {
[[maybe_unused]] const bool ImportSnapshotsFormResetRegistered =
    RegisterUnitReset("ImportSnapshotsForm", [] { MacroEditorImportList() = nullptr; });
} // namespace

void ShowImportSnapshotsForm(int32_t Index, int32_t Value, bool ToNetwork) {
    TImportSnapshotsForm* list = MacroEditorImportList();
    // A toggle becomes 0 when there is a list and 1 when there is none. Asking for 1 with a list
    // open, or 0 without one, changes nothing.
    const int32_t wanted = Value == -1 ? (list ? 0 : 1) : Value;
    // The editor that opens its list places it and gives it its selection.
    if (wanted == 0 && list) list->Close();
    else if (wanted == 1 && !list) MacroEditorListCalls().OpenMacroEditorSnapshotList();
    // Sends the value as it came in, so a toggle goes out as -1 and not as the open or close
    // chosen here.
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(ImportSnapshotsSection, ImportSnapshotFormSubID, Index, false, Value);
}

void ImportSnapshotsSelectionCommand(uint16_t SubID, int32_t Index, int32_t Value) {
    // ToNetwork is false, so a selection received from another console is not broadcast again.
    if (TImportSnapshotsForm* list = MacroEditorImportList(); list && list->OnMacroEditor())
        list->SetSelectList(Index, Value, false, SubID == SelectionIncludeSubID);
}

void RegisterImportSnapshotsCommands() {
    tCommandList& commands = CommandList();
    // Each command is looked up separately, so a repeated call adds only those not yet there.
    if (!commands.Find(ImportSnapshotsSection, ImportSnapshotFormSubID))
        commands.CreateHiddenItem(ImportSnapshotsSection, ImportSnapshotFormSubID, "Import Snapshot Form",
                                  ImportSnapshotsSection,
                                  [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                      ShowImportSnapshotsForm(Index, Value, ToNetwork);
                                  },
                                  0, 1);
    for (const auto& [sub, name] : {std::pair{SelectionExcludeSubID, "Edit Selection Exclude"},
                                    std::pair{SelectionIncludeSubID, "Edit Selection Include"}})
        if (!commands.Find(ImportSnapshotsSection, sub))
            commands.CreateHiddenItem(ImportSnapshotsSection, sub, name, 0,
                                      [](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
                                          ImportSnapshotsSelectionCommand(SubID, Index, Value);
                                      },
                                      0, 0);
}

} // namespace zx
