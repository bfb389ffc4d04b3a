// The add-to-setlist panel.
#include "snapshots/forms/SnapshotSetlistAddEntryForm.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/Utils.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/AutomationPlay.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "ui/PanelCommand.h"

namespace zx {

namespace {

constexpr TColor InSetlistColour = 0x808080;

// The pointer sits in a function-local static, so it is ready whenever it is first asked for, even
// during start-up. The constructor fills it; FormClose, the destructor and the unit reset empty
// it.
TSnapshotSetlistAddEntryForm*& SnapshotSetlistAddEntryFormPanel() {
    static TSnapshotSetlistAddEntryForm* p = nullptr;
    return p;
}

[[maybe_unused]] const bool SnapshotSetlistAddEntryFormResetRegistered =
    RegisterUnitReset("SnapshotSetlistAddEntryForm", [] { SnapshotSetlistAddEntryFormPanel() = nullptr; });

// Closing goes through the panel command with value 0 instead of closing the form directly,
// because the true at the end lets SetlistAddEntryPanelCommand pass the closing on to the mirrored
// consoles.
void ClosePanel() { CommandList().Execute(SetlistAddEntryCommandSection, SetlistAddEntrySubID, 0, 0, true); }

} // namespace

TSnapshotSetlistAddEntryForm* SnapshotSetlistAddEntryForm() { return SnapshotSetlistAddEntryFormPanel(); }

TSnapshotSetlistAddEntryForm::TSnapshotSetlistAddEntryForm(TComponent* AOwner) : TSnapshotOverviewForm(AOwner, false) {
    SetCaption("");
    SnapshotSetlistAddEntryFormPanel() = this;
}

TSnapshotSetlistAddEntryForm::~TSnapshotSetlistAddEntryForm() {
    if (SnapshotSetlistAddEntryFormPanel() == this) SnapshotSetlistAddEntryFormPanel() = nullptr;
}

void TSnapshotSetlistAddEntryForm::GetValues() {
    // The list stays the snapshot list, whatever setlist is current.
    List = &SnapshotList();
    // Looked up afresh on each refresh, so the title follows a change of setlist.
    const tSetlistRec* r = SnapshotSetList().CurrentSetlist();
    if (!r) {
        // Without a current setlist the panel has nothing to add to.
        BringToFront();
        ClosePanel();
        // Nothing may touch the form after the closing command, hence the immediate return.
        return;
    }
    SetTitle("Add snapshots to " + r->Name.str());
    // The grid should have rows of 35 pixels with LargeRows on and 22 with it off. If it already
    // does, only the texts need filling; otherwise the row size is switched.
    if (Grid->DefaultRowHeight() == (SnapshotList().LargeRows ? 35 : 22)) FillGrid();
    else SwitchLargeRows();
}

// Entry index 0 is a valid hit, so the test is for 0 or above. The setlist is checked before the
// lookup, which leaves the answer false when none is current.
bool TSnapshotSetlistAddEntryForm::InCurrentSetlist(int32_t ARow) const {
    const tConsoleSnapshot* s = RowSnapshot(ARow);
    return s && SnapshotSetList().CurrentSetlist() && SnapshotSetList().GetSnapshotEntryIndexFromSetlist(s) >= 0;
}

bool TSnapshotSetlistAddEntryForm::CellHighlighted(int32_t, int32_t) { return false; }

void TSnapshotSetlistAddEntryForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    // No current or selected rows here: the default text, then the overview's rule for names.
    const TColor text = TextColour;
    if (ARow >= 1) TextColour = SnapshotList().WhiteText ? clWhite : clBlack;
    TSnapshotOverviewForm::SetCellFont(AFont, ACol, ARow);
    // TextColour is shared by the whole grid, so it is put back once the base has used it. The
    // grey comes last because the base call would otherwise overwrite it.
    TextColour = text;
    if (ARow >= 1 && InCurrentSetlist(ARow)) AFont.SetColor(InSetlistColour);
}

void TSnapshotSetlistAddEntryForm::OverviewGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                        TGridDrawState State) {
    const TColor cell = CellColour;
    // Body rows get the grid colour scaled by 0.7 for this one call; the header keeps CellColour
    // as it was.
    if (ARow >= 1) CellColour = ScaleColour(Grid->Color(), 0.7f);
    GridDrawCell(Sender, ACol, ARow, Rect, State);
    CellColour = cell;
    const tConsoleSnapshot* s = ARow >= 1 ? RowSnapshot(ARow) : nullptr;
    if (s && ACol == ScopeColumn) DrawScopeIcons(*s, ARow, Rect);
}

void TSnapshotSetlistAddEntryForm::SelectRow(int32_t, int32_t ARow) {
    // Row 0 is the header, and row 3 stands for list position 2. Rows beyond the snapshot count
    // are ignored.
    if (ARow < 1 || ARow > SnapshotList().Count()) return;
    // The add command refuses a snapshot already in the setlist; the touch still counts.
    CommandList().Execute(SnapshotCommandSection, scSetlistAddEntry, ARow - 1, 0, true);
    SelectedIndex = ARow - 1;
}

void TSnapshotSetlistAddEntryForm::CloseButtonChange(TObject*) { ClosePanel(); }

void TSnapshotSetlistAddEntryForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TSnapshotOverviewForm::FormClose(Sender, Action);
    // Cleared here as well as in the destructor, so a panel command arriving between closing and
    // destruction finds no panel.
    if (SnapshotSetlistAddEntryFormPanel() == this) SnapshotSetlistAddEntryFormPanel() = nullptr;
    if (TSnapshotsForm* p = SnapshotsForm()) p->AddToSetlistButton->SetValue(0);
}

void SetlistAddEntryPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    if (Value < -1 || Value > 2) {
        WriteLogLine(FormatText("Add snapshot to setlist form refused: value %d", Value), "SnapshotSetlistAddEntryForm");
        return;
    }
    // Applied before the broadcast, which sends Value as it stands after this call. A refused
    // value gets no further than the log.
    ApplyPanelCommandValue(SnapshotSetlistAddEntryFormPanel(), Value, MainUnit().MainForm);
    if (ToNetwork)
        LinkCalls().NetBroadcastMirrorCommand(SetlistAddEntryCommandSection, SetlistAddEntrySubID, Index, false, Value);
}

void RegisterSetlistAddEntryPanelCommand() {
    EnsureCommandList();
    // Makes a repeated registration harmless: the item is created once.
    if (CommandList().Find(SetlistAddEntryCommandSection, SetlistAddEntrySubID)) return;
    CommandList().CreateHiddenItem(SetlistAddEntryCommandSection, SetlistAddEntrySubID, "Add snapshot to setlist form",
                                   202,
                                   [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                       SetlistAddEntryPanelCommand(Index, Value, ToNetwork);
                                   },
                                   0, 1);
}

} // namespace zx
