// The section scope panel.
#include "snapshots/forms/SectionScopeForm.h"

#include <algorithm>
#include <string>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/ScopeColumns.h"
#include "snapshots/SectionScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/forms/ScopePairGrid.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "ui/FormControls.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows and edits which modules and parameters each section includes for recall and for
// auto-update, either for one snapshot group or, as group 0, for the ungrouped scope. Record finds
// the live record on each call, CellState reads it, and SwitchCell sends a changed set as a
// command before filling the row again. SetSectionScope points the panel at a group and must run
// whenever the group changes, as it also sets the title, the buttons and the grid. Copies come
// either from a group picked on the snapshot groups panel or directly from the ungrouped scope.
constexpr int32_t SectionScopeFormRowHeight = 26, CaptionHeight = 32, SectionScopeFormNameWidth = 100, SectionScopeFormPairWidth = 34;
constexpr int32_t SectionScopeFormGridLeft = 4, SectionScopeFormGridTop = 64, PanelScreenWidth = 1536, SectionScopeFormPanelScreenHeight = 2048;

TSectionScopeForm*& SectionScopeFormPanel() {
    static TSectionScopeForm* p = nullptr;
    return p;
}

// Clears the pointer only; the panel itself is not freed by this callback.
[[maybe_unused]] const bool SectionScopeFormResetRegistered = RegisterUnitReset("SectionScopeForm", [] { SectionScopeFormPanel() = nullptr; });

bool SectionScopeFormTheatre() { return ConsoleMapGlobals().TheatreFlag; }

std::string SectionScopeFormCut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// Group 0 is the ungrouped scope, kept in the snapshot list itself, so it is found even when there
// is no group list. Other groups give null without one.
const tSectionScope* ScopeOfGroup(int32_t Group) {
    const tSnapshotList& l = SnapshotList();
    if (Group == 0) return &l.SectionScope;
    return l.Groups ? l.Groups->GroupSectionScope(Group) : nullptr;
}

std::string SectionName(int32_t Row) { return "Section " + std::string(1, static_cast<char>(64 + Row)); }

} // namespace

TSectionScopeForm* SectionScopeForm() { return SectionScopeFormPanel(); }

TSectionScopeForm::TSectionScopeForm(TComponent* AOwner) : TSectionPanelForm(AOwner, ScopePairColumns) {
    SetName("SectionScopeForm");
    // 100 + 26 * 34 + 4 gives 988. With a grid height of 32 + 4 * 26 + 4 + 16 = 156, the form
    // becomes 996 by 260.
    const int32_t gridWidth = SectionScopeFormNameWidth + (ScopePairColumns - 1) * SectionScopeFormPairWidth + 4;
    Grid->SetRowCount(5);
    Grid->SetDefaultRowHeight(SectionScopeFormRowHeight);
    LayOutScopePairGrid(*Grid, "", SectionScopeFormNameWidth, SectionScopeFormPairWidth, CaptionHeight);
    // The form first: the grid follows the form's edges.
    const int32_t gridHeight = CaptionHeight + 4 * SectionScopeFormRowHeight + 4 + 16;
    SetBounds(0, 0, gridWidth + SectionScopeFormGridLeft * 2, SectionScopeFormGridTop + gridHeight + 40);
    Grid->SetBounds(SectionScopeFormGridLeft, SectionScopeFormGridTop, gridWidth, gridHeight);
    Scroller->SetVisible(false);
    SelectPanel->SetVisible(false);
    // Placed from the grid's height, so the grid must have its bounds first: 64 + 156 + 4 puts the
    // label at 224, within the 40 pixels left below the grid.
    MessageLabel = MakeControl<tPXLabel32>(this, "MessageLabel", "", 8, SectionScopeFormGridTop + Grid->Height() + 4, gridWidth - 8, 18);
    CopyScopeButton = MakeControl<tPXButton32>(this, "CopyScopeButton", "copy group section scope from...", 8, 28,
                                               240, 28);
    CopyScopeButton->SetLatching(true);
    CopyScopeButton->OnChange = [this](TObject* S) { CopyScopeButtonChange(S); };
    CopyUngroupedScopeButton = MakeControl<tPXButton32>(this, "CopyUngroupedScopeButton",
                                                        "copy ungrouped section scope", 256, 28, 240, 28);
    CopyUngroupedScopeButton->SetLatching(true);
    CopyUngroupedScopeButton->OnChange = [this](TObject* S) { CopyUngroupedScopeButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { SectionCloseButtonChange(S); };
    SectionScopeFormPanel() = this;
}

TSectionScopeForm::~TSectionScopeForm() {
    // Leaves the pointer alone if another panel has registered since.
    if (SectionScopeFormPanel() == this) SectionScopeFormPanel() = nullptr;
}

void TSectionScopeForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    Grid->Font().SetColor(clWhite);
    MessageLabel->Font().SetColor(clWhite);
    // Puts the panel in the bottom right corner of a 1536 by 2048 screen; at 996 by 260 its top
    // left corner is at 540, 1788.
    SetBounds(PanelScreenWidth - Width(), SectionScopeFormPanelScreenHeight - Height(), Width(), Height());
    SetSectionScope(SnapshotGroupNumber);
}

void TSectionScopeForm::SetSectionScope(int32_t aSnapshotGroupNumber) {
    SnapshotGroupNumber = aSnapshotGroupNumber;
    // The cuts work from the inside out: " for " and 8 characters of the word make 13, " Group "
    // brings that to 20, and the number still fits within 51. The group's name is added after the
    // cuts, so its length is not limited here.
    std::string title = "Section Scope";
    if (aSnapshotGroupNumber != 0) {
        // Built in short buffers: the snapshot word keeps at most its first 8 characters.
        title += SectionScopeFormCut(SectionScopeFormCut(SectionScopeFormCut(" for " + Globals().SnapshotWord, 13) + " Group ", 20) +
                         std::to_string(aSnapshotGroupNumber),
                     51);
        const tSnapshotList& l = SnapshotList();
        const std::string name = l.Groups ? l.Groups->GroupName(aSnapshotGroupNumber) : std::string();
        if (!name.empty()) title += ": " + name;
    }
    SetTitle(title);
    // Hidden for group 0, which would only be copying the ungrouped scope onto itself.
    CopyUngroupedScopeButton->SetVisible(aSnapshotGroupNumber != 0);
    GetValues();
    if (TSnapshotGroupsForm* groups = SnapshotGroupsForm())
        groups->SectionScopeButton->SetValue(aSnapshotGroupNumber != 0 && groups->ActiveRow == aSnapshotGroupNumber);
}

// Returns a pointer into the live scope, or null for a row outside 1 to 4 or a group without a
// scope. It is looked up anew for each use, so the panel never holds on to a record that may go
// away.
const tSectionScopeRec* TSectionScopeForm::Record(int32_t ARow) const {
    const tSectionScope* scope = ScopeOfGroup(SnapshotGroupNumber);
    if (!scope || ARow < 1 || ARow > 4) return nullptr;
    return &(*scope)[static_cast<size_t>(ARow - 1)];
}

void TSectionScopeForm::FillRow(int32_t ARow) {
    if (ARow < 1 || ARow > 4) return;
    Grid->SetCells(0, ARow, SectionName(ARow));
    // Without a record CellState gives 0 and PairSymbol an empty text, so the cells of a missing
    // group are blank and not crossed.
    for (int32_t c = 1; c < ScopePairColumns; ++c) Grid->SetCells(c, ARow, PairSymbol(CellState(c, ARow)));
}

// One bit of the pair's mask is enough to count as included. Columns 15 to 18 also need their
// parameter, 33 for the first pair and 34 for the second: in column 17 the recall set must hold a
// type of the mask and the recall parameters must hold 34, or the cell shows a cross.
uint8_t TSectionScopeForm::CellState(int32_t c, int32_t ARow) const {
    const tSectionScopeRec* rec = Record(ARow);
    if (!rec || c < 1 || c >= ScopePairColumns) return 0;
    const bool recall = PairIsRecall(c);
    const uint32_t r = recall ? rec->ModuleRecallScope : rec->ModuleUpdateScope;
    const tByteSet256& params = recall ? rec->ControllerRecallScope : rec->ControllerUpdateScope;
    bool in = (r & PairMask(c)) != 0;
    if (c == 15 || c == 16) in = in && HasParameter(params, 33);
    if (c == 17 || c == 18) in = in && HasParameter(params, 34);
    return in ? 1 : 2;
}

void TSectionScopeForm::SwitchCell(int32_t c, int32_t ARow, uint8_t ForceState) {
    const tSectionScopeRec* rec = Record(ARow);
    if (!rec || c < 1 || c >= ScopePairColumns) return;
    const uint8_t s = ForceState != 0 ? ForceState : CellState(c, ARow);
    if (s != 1 && s != 2) return;
    // As s is the state to leave, 2 switches the cell on and 1 switches it off.
    const bool on = s == 2;
    const bool recall = PairIsRecall(c);
    // Group and section share one number: group 2, section A gives 131073, while for group 0 it is
    // just the row.
    const int32_t index = SnapshotGroupNumber * 65536 + ARow;
    const uint32_t modules = recall ? rec->ModuleRecallScope : rec->ModuleUpdateScope;
    // Both sets are taken as copies before anything is sent, since a command may change the record
    // that rec points to.
    const tByteSet256 params = recall ? rec->ControllerRecallScope : rec->ControllerUpdateScope;
    Sending = true;
    // These two pairs switch a parameter and not their module mask. Column 15 sends 33 to the
    // recall parameters, column 18 sends 34 to the update parameters. With the theatre flag set,
    // the first pair switches the mtTheatreFader bit as well, in a command of its own.
    if (c >= 15 && c <= 18) {
        if (c <= 16 && SectionScopeFormTheatre())
            SectionScopeCommand(recall ? ssRecallModuleScope : ssUpdateModuleScope, index,
                                static_cast<int32_t>(WithBits(modules, 1u << mtTheatreFader, on)), true);
        SectionControllerScopeCommand(recall ? ssRecallControllerScope : ssUpdateControllerScope, index,
                                      WithParameter(params, c <= 16 ? 33 : 34, on), true);
    } else {
        SectionScopeCommand(recall ? ssRecallModuleScope : ssUpdateModuleScope, index,
                            static_cast<int32_t>(WithBits(modules, PairMask(c), on)), true);
    }
    // Lowered only after the last command, so that neither of the two in the theatre case makes
    // the panel refill itself.
    Sending = false;
    FillRow(ARow);
    Grid->Invalidate();
}

// State 0, a cell without a record or outside the pairs, clears the message. Column 16 in row 2
// with state 1 reads "Included for auto-update: Section B - " followed by the description of scope
// column 7.
void TSectionScopeForm::SetCellMessage(int32_t c, int32_t ARow) {
    const uint8_t s = CellState(c, ARow);
    if (s != 1 && s != 2) return MessageLabel->SetCaption("");
    MessageLabel->SetCaption(std::string(s == 1 ? "Included for " : "Excluded from ") +
                             (PairIsRecall(c) ? "recall: " : "auto-update: ") + SectionName(ARow) + " - " +
                             ScopeColumnDescription(ctInputs, PairScopeColumn(c), false));
}

void TSectionScopeForm::CopyScopeButtonChange(TObject*) {
    // The groups panel offers its groups; the pick comes back through CopySourceSelected.
    if (CopyScopeButton->Value() != 0) {
        if (!SnapshotGroupsForm()) SnapshotGroupsPanelCommand(0, 1, false);
        // Asked once: setting the action again would end it.
        if (TSnapshotGroupsForm* groups = SnapshotGroupsForm(); groups && groups->Action != sgaCopySectionScope) {
            groups->SetAction(sgaCopySectionScope);
            MessageLabel->SetCaption("Select group to copy section scope from on the Cue Groups panel");
        }
    } else if (TSnapshotGroupsForm* groups = SnapshotGroupsForm(); groups && groups->Action == sgaCopySectionScope) {
        // Reached only when the button is released while the copy action still runs, so a
        // different action is not cancelled.
        groups->SetAction(0);
    }
}

void TSectionScopeForm::CopySourceSelected(int32_t FromGroupNumber) {
    // A pick of 0 raises the panel but copies nothing, as the copy needs a number from 1 to the
    // group count. In every case the button is released, the prompt removed and the grid filled
    // again.
    if (FromGroupNumber >= 0) BringToFront();
    const tSnapshotList& l = SnapshotList();
    if (l.Groups && FromGroupNumber >= 1 && FromGroupNumber <= l.Groups->Count())
        CopySectionScopeCommand(ssUpdateControllerScope, SnapshotGroupNumber, FromGroupNumber, true);
    CopyScopeButton->SetValue(0);
    MessageLabel->SetCaption("");
    GetValues();
}

void TSectionScopeForm::CopyUngroupedScopeButtonChange(TObject*) {
    // The button is set back to 0 below; should that raise OnChange, the nested call ends here and
    // does not copy twice.
    if (CopyUngroupedScopeButton->Value() == 0) return;
    if (SnapshotGroupNumber != 0) CopySectionScopeCommand(ssUpdateControllerScope, SnapshotGroupNumber, 0, true);
    CopyUngroupedScopeButton->SetValue(0);
    GetValues();
}

void TSectionScopeForm::SectionCloseButtonChange(TObject*) {
    BringToFront();
    SectionScopePanelCommand(0, 0, true);
}

void TSectionScopeForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    // For group 0 SetSectionScope has already put the groups panel's button to 0, so there is
    // nothing to release.
    if (SnapshotGroupNumber != 0)
        if (TSnapshotGroupsForm* groups = SnapshotGroupsForm()) {
            groups->SectionScopeButton->SetValue(0);
            if (groups->Action == sgaCopySectionScope) groups->SetAction(0);
        }
    // Done at closing, before the form is freed, so that the next command opens a new panel.
    if (SectionScopeFormPanel() == this) SectionScopeFormPanel() = nullptr;
}

void SectionScopePanelCommand(int32_t GroupNumber, int32_t Value, bool Notify) {
    TSectionScopeForm* form = SectionScopeFormPanel();
    // The static_cast holds because both the open panel and the one Create returns are of type
    // TSectionScopeForm.
    SectionPanelCommand(
        form, GroupNumber, Value, Notify, [] { return CreateForm<TSectionScopeForm>(MainUnit().MainForm); },
        [GroupNumber](TSectionPanelForm& F) { static_cast<TSectionScopeForm&>(F).SetSectionScope(GroupNumber); });
    if (Notify)
        LinkCalls().NetBroadcastMirrorCommand(SectionScopeCommandSection, ssSectionScopePanel, GroupNumber, false,
                                              Value);
}

} // namespace zx
