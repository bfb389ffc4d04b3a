// The relative changes panel.
#include "snapshots/forms/RelativeChangesForm.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SectionScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {

// Shows and edits, for four sections of one snapshot group, a set of module types kept as bits in
// the group list. The panel holds no copy of a set: CellState reads it through SetOf, while
// SwitchCell sends the whole changed set as a command and then fills the row again from the list.
// SetRelativeChanges points the panel at a group. The one panel is found through a static pointer,
// set by the constructor and cleared on closing. Copying from another group goes through the
// snapshot groups panel, which CopyScopeButton puts into a copy action.
constexpr int32_t RelativeChangesColumns = 6, RelativeChangesFormRowHeight = 26, RelativeChangesFormColumnExtra = 15, RelativeChangesFormGridLeft = 4, RelativeChangesFormGridTop = 64, PanelScreenHeight = 2048;

struct tColumn {
    const char* Caption;
    uint32_t Types;   // switched together
    uint8_t Shown;    // the type whose bit the cell shows
};

// Type must be below 32, or the shift is undefined.
constexpr uint32_t Bit(uint8_t Type) { return 1u << Type; }

// Entry n serves grid column n + 1, as column 0 holds the section names. Shown alone decides the
// mark: a set with mtBussTrim but without mtInput shows x, and touching that cell adds all three
// input types.
const std::array<tColumn, 5> ColumnTable{{
    {"input/trim", Bit(mtInput) | Bit(mtBussTrim) | Bit(mtTamblorPreAmp), mtInput},
    {"eq", Bit(mtEQ) | Bit(mtTamblorEQ), mtEQ},
    {"dynamics", Bit(mtDynamics) | Bit(mtTamblorDyn1) | Bit(mtTamblorDyn2), mtDynamics},
    {"sends", Bit(mtAuxSend), mtAuxSend},
    {"fader", Bit(mtFader) | Bit(mtControlGroup) | Bit(mtTheatreFader), mtFader},
}};

TRelativeChangesForm*& RelativeChangesFormPanel() {
    static TRelativeChangesForm* p = nullptr;
    return p;
}

// The constant exists so that its initialiser registers the callback, which drops the pointer
// without freeing the panel.
[[maybe_unused]] const bool RelativeChangesFormResetRegistered = RegisterUnitReset("RelativeChangesForm", [] { RelativeChangesFormPanel() = nullptr; });

std::string RelativeChangesFormCut(std::string s, size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// With no group list the set is 0, so every cell shows x.
uint32_t SetOf(int32_t Group, int32_t Section) {
    const tSnapshotList& l = SnapshotList();
    return l.Groups ? l.Groups->GetGroupRelativeChanges(Group, Section) : 0;
}

} // namespace

// The 0 for other columns leaves a set unchanged when SwitchCell applies it as a mask.
uint32_t RelativeChangesColumnTypes(int32_t ACol) {
    return ACol >= 1 && ACol <= 5 ? ColumnTable[static_cast<size_t>(ACol - 1)].Types : 0;
}

TRelativeChangesForm* RelativeChangesForm() { return RelativeChangesFormPanel(); }

TRelativeChangesForm::TRelativeChangesForm(TComponent* AOwner) : TSectionPanelForm(AOwner, RelativeChangesColumns) {
    SetName("RelativeChangesForm");
    Grid->SetColCount(Columns);
    Grid->SetFixedRows(1);
    Grid->SetRowCount(5);
    Grid->SetOptions(0);
    Grid->SetDefaultRowHeight(RelativeChangesFormRowHeight);
    Grid->SetColWidths(0, 70);
    for (int32_t c = 1; c < Columns; ++c) Grid->SetColWidths(c, 55);
    // The columns add up to 70 + 5 * 55 = 345, which makes the grid 349 wide and the form 357 by
    // 210.
    int32_t width = 0;
    for (int32_t c = 0; c < Columns; ++c) width += Grid->ColWidths(c);
    // The form first: the grid follows the form's edges.
    SetBounds(0, 0, width + 4 + RelativeChangesFormGridLeft * 2, RelativeChangesFormGridTop + 5 * RelativeChangesFormRowHeight + 4 + 12);
    Grid->SetBounds(RelativeChangesFormGridLeft, RelativeChangesFormGridTop, width + 4, 5 * RelativeChangesFormRowHeight + 4);
    Scroller->SetVisible(false);
    SelectPanel->SetVisible(false);
    Grid->SetCells(0, 0, "");
    for (int32_t c = 1; c < Columns; ++c) Grid->SetCells(c, 0, ColumnTable[static_cast<size_t>(c - 1)].Caption);
    CopyScopeButton = Make<tPXButton32>(this);
    CopyScopeButton->SetName("CopyScopeButton");
    CopyScopeButton->SetParent(this);
    CopyScopeButton->SetBounds(8, 28, 260, 28);
    CopyScopeButton->SetCaption("copy relative changes scope from...");
    CopyScopeButton->SetLatching(true);
    CopyScopeButton->OnChange = [this](TObject* S) { CopyScopeButtonChange(S); };
    if (CloseButton) CloseButton->OnChange = [this](TObject* S) { RelativeCloseButtonChange(S); };
    RelativeChangesFormPanel() = this;
}

TRelativeChangesForm::~TRelativeChangesForm() {
    // By now a newer panel may have taken the pointer, and that one must stay registered.
    if (RelativeChangesFormPanel() == this) RelativeChangesFormPanel() = nullptr;
}

void TRelativeChangesForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    // Every column 15 pixels wider.
    for (int32_t c = 0; c < Columns; ++c) Grid->SetColWidths(c, Grid->ColWidths(c) + RelativeChangesFormColumnExtra);
    // Worked out before the form is widened, since the grid follows the form's edges and would
    // then report another width. From the constructor's 349 it comes to 349 + 6 * 15 = 439.
    const int32_t gridWidth = Grid->Width() + Columns * RelativeChangesFormColumnExtra;
    SetWidth(Width() + Columns * RelativeChangesFormColumnExtra + 2);
    Grid->SetWidth(gridWidth);
    SetBounds(0, PanelScreenHeight - Height(), Width(), Height());
    SetRelativeChanges(SnapshotGroupNumber);
}

void TRelativeChangesForm::SetRelativeChanges(int32_t aSnapshotGroupNumber) {
    // Must be stored before GetValues, which reads the sets of this group.
    SnapshotGroupNumber = aSnapshotGroupNumber;
    // The fixed words take 39 characters and the number at most 11, so the limit of 70 is not
    // reached.
    SetTitle(RelativeChangesFormCut("Maintain Relative Changes in Cue Group " + std::to_string(aSnapshotGroupNumber), 70));
    GetValues();
    if (TSnapshotGroupsForm* groups = SnapshotGroupsForm())
        groups->RelativeChangesScopeButton->SetValue(groups->ActiveRow == aSnapshotGroupNumber);
}

void TRelativeChangesForm::FillRow(int32_t ARow) {
    if (ARow < 1 || ARow > 4) return;
    // 64 + 1 is the character code of A, so rows 1 to 4 read A to D.
    Grid->SetCells(0, ARow, "Section " + std::string(1, static_cast<char>(64 + ARow)));
    for (int32_t c = 1; c < Columns; ++c) Grid->SetCells(c, ARow, CellState(c, ARow) == 1 ? "+" : "x");
}

uint8_t TRelativeChangesForm::CellState(int32_t ACol, int32_t ARow) const {
    if (ACol < 1 || ACol >= Columns || ARow < 1 || ARow > 4) return 0;
    const uint8_t shown = ColumnTable[static_cast<size_t>(ACol - 1)].Shown;
    return ((SetOf(SnapshotGroupNumber, ARow) >> shown) & 1u) ? 1 : 2;
}

// ForceState is the state to switch away from, not the one to reach: 1 removes the column's types,
// 2 adds them, and 0 takes the cell's own state. Passing one reference state to several cells
// therefore brings them all to the same result.
void TRelativeChangesForm::SwitchCell(int32_t ACol, int32_t ARow, uint8_t ForceState) {
    const uint8_t s = ForceState != 0 ? ForceState : CellState(ACol, ARow);
    if (s != 1 && s != 2) return;
    const uint32_t types = RelativeChangesColumnTypes(ACol);
    const uint32_t set = SetOf(SnapshotGroupNumber, ARow);
    const uint32_t changed = s == 1 ? set & ~types : set | types;
    Sending = true;
    // The index packs group and section into one number: group 3, section B gives 3 * 65536 + 2 =
    // 196610. The command carries the complete set, so the other columns' bits must be in it too.
    SectionRelativeChangesCommand(rcSectionRelativeChanges, SnapshotGroupNumber * 65536 + ARow,
                                  static_cast<int32_t>(changed), true);
    Sending = false;
    FillRow(ARow);
    Grid->Invalidate();
}

void TRelativeChangesForm::CopyScopeButtonChange(TObject*) {
    if (CopyScopeButton->Value() != 0) {
        if (!SnapshotGroupsForm()) SnapshotGroupsPanelCommand(0, 1, false);
        // Asked once: setting the action again would end it.
        if (TSnapshotGroupsForm* groups = SnapshotGroupsForm(); groups && groups->Action != sgaCopyRelativeChanges)
            groups->SetAction(sgaCopyRelativeChanges);
    } else if (TSnapshotGroupsForm* groups = SnapshotGroupsForm(); groups && groups->Action == sgaCopyRelativeChanges) {
        // Only this panel's own action is ended; another action begun meanwhile on the groups
        // panel stays.
        groups->SetAction(0);
    }
}

void TRelativeChangesForm::CopySourceSelected(int32_t FromGroupNumber) {
    if (FromGroupNumber > 0) BringToFront();
    CopyRelativeChangesCommand(rcCopyRelativeChanges, SnapshotGroupNumber, FromGroupNumber, true);
    CopyScopeButton->SetValue(0);
    // Sending is not raised for the copy, so a change notice may fill the grid as well; this call
    // makes the refresh independent of it.
    GetValues();
}

// Closing goes through the panel command, not straight to Close, so that it is also broadcast to
// the mirrored consoles.
void TRelativeChangesForm::RelativeCloseButtonChange(TObject*) { RelativeChangesPanelCommand(0, 0, true); }

void TRelativeChangesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    // Set after the inherited handler, so that its choice cannot replace this one.
    Action = caFree;
    if (TSnapshotGroupsForm* groups = SnapshotGroupsForm()) {
        groups->RelativeChangesScopeButton->SetValue(0);
        if (groups->Action == sgaCopyRelativeChanges) groups->SetAction(0);
    }
    // Cleared here and not left to the destructor, so that a panel command arriving before the
    // form is freed does not find a closing panel.
    if (RelativeChangesFormPanel() == this) RelativeChangesFormPanel() = nullptr;
}

void RelativeChangesPanelCommand(int32_t GroupNumber, int32_t Value, bool Notify) {
    TRelativeChangesForm* form = RelativeChangesFormPanel();
    SectionPanelCommand(
        form, GroupNumber, Value, Notify, [] { return CreateForm<TRelativeChangesForm>(MainUnit().MainForm); },
        [GroupNumber](TSectionPanelForm& F) { static_cast<TRelativeChangesForm&>(F).SetRelativeChanges(GroupNumber); });
    // Value goes out as it came in, because SectionPanelCommand resolves only its own copy: a
    // toggle of -1 that opens the panel here is still broadcast as -1.
    if (Notify)
        LinkCalls().NetBroadcastMirrorCommand(RelativeChangesCommandSection, rcRelativeChangesPanel, GroupNumber, false,
                                              Value);
}

} // namespace zx
