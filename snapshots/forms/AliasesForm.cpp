// The channel aliases panel.
#include "snapshots/forms/AliasesForm.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "foundation/Utils.h"
#include "snapshots/Aliases.h"
#include "snapshots/RecallScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "ui/FormControls.h"

namespace zx {

namespace {

// Positions and sizes are in the form's own coordinates. The two button columns start at 214 and
// 316 and end at 414, inside the width of 420.
constexpr int32_t DesignedWidth = 420, DesignedHeight = 480, GridLeft = 4, GridTop = 30, GridWidth = 204;
constexpr int32_t ButtonsLeft = 214, ButtonWidth = 98, ButtonHeight = 32, HeaderHeight = 18, RowHeight = 24;
constexpr int32_t PanelRowHeight = 22, PanelButtonWidth = 40, PanelLabelWidth = 78, PanelHeadHeight = 32;
constexpr const char* NoCueText = "Please create the first Cue before creating Aliases";

tSnapshotList& L() { return SnapshotList(); }

// Each module type becomes one bit, so types must lie in 0 to 31. Bits({1, 26}) gives 0x04000002.
uint32_t Bits(std::initializer_list<int> Types) {
    uint32_t set = 0;
    for (int t : Types) set |= 1u << t;
    return set;
}

// The rows of the custom panel: caption, module types and the button's tag.
struct tModuleRow {
    const char* Caption;
    // Keep feeds the copy set and Inherit the update set. They differ in the "external" row, where
    // type 0 can be copied but is not in the update set.
    uint32_t Keep, Inherit;
    // The one module type that represents the row when SetInheritButtons matches an alias's
    // modules, even if the row covers several types.
    int32_t Tag;
};
const tModuleRow ModuleRowTable[TAliasesForm::ModuleRows] = {
    {"input/trim", Bits({1, 26}), Bits({1, 26}), 1},
    {"delay", Bits({9}), Bits({9}), 9},
    {"filters", Bits({7, 27}), Bits({7, 27}), 7},
    {"equaliser", Bits({4, 28}), Bits({4, 28}), 4},
    {"dynamics", Bits({5, 29, 30}), Bits({5, 29, 30}), 5},
    {"inserts", Bits({8}), Bits({8}), 8},
    {"aux sends", Bits({2}), Bits({2}), 2},
    {"fader/mute", Bits({12, 22}), Bits({12, 22}), 12},
    {"panner", Bits({13}), Bits({13}), 13},
    {"to groups", Bits({3}), Bits({3}), 3},
    {"outputs", Bits({14}), Bits({14}), 14},
    {"external", Bits({0, 19}), Bits({19}), 19},
};

// Only the letters a to z are changed. Other bytes, such as those of accented letters, stay as
// they are and so still count as different in comparisons.
std::string UpperText(std::string Text) {
    for (char& c : Text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return Text;
}

bool SameTextIgnoringCase(const std::string& A, const std::string& B) { return UpperText(A) == UpperText(B); }

// Returns the current cue's index and puts the channel's snapshot in that cue into Found. With no
// current cue the index is negative and Found is forced to null, so callers test Found before they
// use the index.
int32_t CueOf(uint16_t ChannelID, tChannelSnapshot*& Found) {
    const int32_t cue = L().CurrentSnapshotIndex;
    Found = L().GetChannelSnapshot(cue, ChannelID);
    if (cue < 0) Found = nullptr;
    return cue;
}

} // namespace

// A row outside the table gives an empty set rather than a read past its end.
uint32_t TAliasesForm::RowKeepModules(int32_t Row) {
    return Row >= 0 && Row < ModuleRows ? ModuleRowTable[Row].Keep : 0;
}

uint32_t TAliasesForm::RowInheritModules(int32_t Row) {
    return Row >= 0 && Row < ModuleRows ? ModuleRowTable[Row].Inherit : 0;
}

// Cues and unused aliases share one signed number: cue 2 is 2, while places 0 and 2 in the unused
// list are -1 and -3. Test Found before using the result, because a failed search of the unused
// list returns 0, which would read as the first cue.
int32_t TAliasesForm::ReferenceOf(const tChannelSnapshot* Alias, bool& Found) {
    Found = false;
    if (!Alias) return 0;
    if (Alias->OwnerSnapshot) {
        const int32_t cue = L().IndexOf(Alias->OwnerSnapshot);
        Found = cue >= 0;
        return cue;
    }
    const int32_t at = L().Aliases ? L().Aliases->IndexOf(Alias) : -1;
    Found = at >= 0;
    return ~at;
}

// AliasList is a member, so it is constructed after the base class. The base constructor may keep
// the address it is given here but must not use the list yet.
TAliasesForm::TAliasesForm(TComponent* AOwner) : TListForm(AOwner, &AliasList) {
    SetName("AliasesForm");
    SetBounds(0, 0, DesignedWidth, DesignedHeight);
    SetTitle("Channel Aliases");
    Grid->SetColCount(1);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetOptions(0);
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetRowHeights(0, HeaderHeight);
    Grid->SetColWidths(0, GridWidth - 4);
    Grid->SetBounds(GridLeft, GridTop, GridWidth, DesignedHeight - GridTop - 8);
    Grid->SetCells(0, 0, "select alias");
    Scroller->SetBounds(GridLeft + GridWidth, GridTop, 0, Grid->Height());
    Scroller->SetVisible(false);
    EditActions.set(aaTypeName);
    EditActions.set(aaNew);
    EditActions.set(aaEditName);
    SelectActions.set(aaDelete);
    EditColumns.set(0);

    const auto button = [this](const char* Name, const char* Caption, int32_t Column, int32_t Top, bool Latching) {
        auto* b = MakeControl<tPXButton32>(this, Name, Caption, ButtonsLeft + Column * (ButtonWidth + 4), Top,
                                           ButtonWidth, ButtonHeight);
        b->SetLatching(Latching);
        b->SetAlignment(taCenter);
        return b;
    };
    ThisChannelButton = button("ThisChannelButton", "This Channel", 0, 34, true);
    AllChannelsButton = button("AllChannelsButton", "All Channels", 1, 34, true);
    ExcludeUnusedButton = button("ExcludeUnusedButton", "Exclude Unused", 0, 70, true);
    UnusedOnlyButton = button("UnusedOnlyButton", "Unused Only", 1, 70, true);
    NewButton = button("NewButton", "  new", 0, 110, true);
    EditNameButton = button("EditNameButton", "   edit name", 1, 110, true);
    DeleteButton = button("DeleteButton", "  delete", 0, 438, true);
    ViewInheritanceButton = button("ViewInheritanceButton", "  view_   inheritance", 1, 438, true);
    // Set before the handlers are attached below, so this first value does not run
    // ChannelButtonChange. It also establishes the rule that one button of the pair is on.
    ThisChannelButton->SetValue(1);
    for (tPXButton32* b : {ThisChannelButton, AllChannelsButton})
        b->OnChange = [this](TObject* S) { ChannelButtonChange(S); };
    for (tPXButton32* b : {ExcludeUnusedButton, UnusedOnlyButton})
        b->OnChange = [this](TObject* S) { UnusedButtonChange(S); };
    for (tPXButton32* b : {NewButton, EditNameButton, DeleteButton, ViewInheritanceButton})
        b->OnChange = [this](TObject* S) { ActionButtonChange(S); };
    // "  new" and "   edit name" are easier to hit.
    for (tPXButton32* b : {NewButton, EditNameButton}) {
        const TRect r = b->BoundsRect();
        b->TouchRect = {r.Left - 8, r.Top - 8, r.Right + 8, r.Bottom + 8};
    }

    // The custom panel: a label, a copy and an update button per row, and the ALL buttons.
    CustomAliasPanelHeight = PanelHeadHeight + ModuleRows * PanelRowHeight + 30;
    // With the present constants the panel is 172 wide and 326 high: 78 + 2 * 44 + 6, and 32 + 12
    // * 22 + 30.
    const int32_t panelWidth = PanelLabelWidth + 2 * (PanelButtonWidth + 4) + 6;
    CustomAliasPanel = Make<TPanel>(this);
    CustomAliasPanel->SetName("CustomAliasPanel");
    CustomAliasPanel->SetParent(this);
    CustomAliasPanel->BevelOuter = bvNone;
    CustomAliasPanel->SetColor(0x454545);
    CustomAliasPanel->SetBounds(DesignedWidth - panelWidth - 5, 0, panelWidth, CustomAliasPanelHeight);
    CustomAliasPanel->Hide();
    const auto inPanel = [this]<class T>(T* C, const std::string& Name, const std::string& Caption, int32_t Left,
                                         int32_t Top, int32_t Width, int32_t Height) {
        C->SetName(Name);
        C->SetParent(CustomAliasPanel);
        C->SetBounds(Left, Top, Width, Height);
        C->SetCaption(Caption);
        return C;
    };
    // The copy column starts at 80 and the update column at 124. SetCustomAliasPanel works out the
    // same two positions again, so change both places together.
    const int32_t keepLeft = PanelLabelWidth + 2, inheritLeft = keepLeft + PanelButtonWidth + 4;
    CopyHeading = inPanel(Make<tPXLabel32>(this), "CopyHeading", "copy|settings", keepLeft, 2, PanelButtonWidth, 28);
    InheritHeading =
        inPanel(Make<tPXLabel32>(this), "InheritHeading", "update|changes", inheritLeft, 2, PanelButtonWidth, 28);
    for (int32_t i = 0; i < ModuleRows; ++i) {
        const int32_t top = PanelHeadHeight + i * PanelRowHeight;
        const std::string n = std::to_string(i + 1);
        RowLabels[i] = inPanel(Make<tPXLabel32>(this), "RowLabel" + n, ModuleRowTable[i].Caption, 2, top,
                               PanelLabelWidth, PanelRowHeight - 2);
        KeepButtons[i] = inPanel(Make<tPXButton32>(this), "KeepButton" + n, "", keepLeft, top, PanelButtonWidth,
                                 PanelRowHeight - 2);
        InheritButtons[i] = inPanel(Make<tPXButton32>(this), "InheritButton" + n, "", inheritLeft, top,
                                    PanelButtonWidth, PanelRowHeight - 2);
        for (tPXButton32* b : {KeepButtons[i], InheritButtons[i]}) {
            b->SetLatching(true);
            b->Tag = ModuleRowTable[i].Tag;
        }
    }
    const int32_t allTop = PanelHeadHeight + ModuleRows * PanelRowHeight + 2;
    KeepAllButton = inPanel(Make<tPXButton32>(this), "KeepAllButton", "ALL", keepLeft, allTop, PanelButtonWidth, 24);
    InheritAllButton =
        inPanel(Make<tPXButton32>(this), "InheritAllButton", "ALL", inheritLeft, allTop, PanelButtonWidth, 24);
    for (tPXButton32* b : {KeepAllButton, InheritAllButton}) b->OnChange = [this](TObject* S) { AllButtonChange(S); };
    // Any change in a column rebuilds that column's whole set from its buttons, so the sets need
    // no bookkeeping for single bits.
    for (tPXButton32* b : KeepButtons) b->OnChange = [this](TObject*) { SetKeepModules(); };
    for (tPXButton32* b : InheritButtons) b->OnChange = [this](TObject*) { SetInheritModules(); };

    // Deleting: unused aliases are chosen, then the confirm button deletes them.
    SelectPanel->SetBounds(DeleteButton->Left() - 6, DeleteButton->Top() - SelectPanel->Height() - 4,
                           SelectPanel->Width(), SelectPanel->Height());
    SelectConfirmButton->OnChange = [this](TObject* S) { DeleteConfirmButtonChange(S); };
    // Refreshes are held back during an action, because rebuilding the lists would move or remove
    // rows that are being typed into or selected. SetAction catches up when the action ends.
    FAliasesChanged = SubscribeSession(AliasesChanged, [this] {
        if (Action == aaNone) GetValues();
    });
    // The snapshot views' refreshes reach the alias lists too.
    FValuesRefreshed = SnapshotForms().ValuesRefreshed.Subscribe([this] {
        if (Action == aaNone) GetValues();
    });
}

TAliasesForm::~TAliasesForm() = default;

void TAliasesForm::FormCreate(TObject* Sender) {
    TListForm::FormCreate(Sender);
    // Repeated after the base class's FormCreate, so that the header height holds whatever row
    // heights were set there.
    Grid->SetRowHeights(0, HeaderHeight);
    CellColour = Grid->Color();
    GetValues();
}

void TAliasesForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    // The parameter hides the form's member of the same name, so this sets the close action and
    // not the list action.
    Action = caFree;
    if (CallingButton) CallingButton->SetValue(0);
    // The entries are borrowed from the cues and the unused list, so emptying the lists only drops
    // pointers.
    NamesList.clear();
    AliasList.Clear();
}

// A null channel is allowed: FillList then leaves the list empty and FillGrid marks no row.
void TAliasesForm::SetChannel(tChannel* AChannel) {
    Channel = AChannel;
    GetValues();
}

// The order matters, because FillGrid takes its row count and texts from the NamesList that
// FillList has just rebuilt.
void TAliasesForm::GetValues() {
    FillList();
    FillGrid();
    SetCustomAliasPanel();
}

// Collects candidates from the cues first and the unused list second, drops repeated names, sorts
// them, and copies the result into AliasList. Grid row r then stands for entry r - 1 in both
// lists, which the other methods rely on.
void TAliasesForm::FillList() {
    NamesList.clear();
    AliasList.Clear();
    bool anyUnused = false;
    if (Channel) {
        const uint16_t id = Channel->DataRec.ID;
        const bool all = AllChannelsButton->Value() != 0;
        // With "All Channels" on, a snapshot belongs if its channel has the same main type as the
        // form's channel. Otherwise the IDs must be equal.
        const auto belongs = [&](const tChannelSnapshot& C) {
            return all ? MainChannelType(C.ChannelID) == MainChannelType(id) : C.ChannelID == id;
        };
        // The first snapshot with a name keeps the row. If a cue holds "Vox" and the unused list
        // holds "VOX", the row stands for the cue's snapshot, and among cues the lowest index
        // wins.
        const auto add = [&](tChannelSnapshot* C) {
            const std::string name = C->ChannelTitle.str();
            for (const auto& n : NamesList)
                if (SameTextIgnoringCase(n.first, name)) return false;
            NamesList.emplace_back(name, C);
            return true;
        };
        if (UnusedOnlyButton->Value() == 0)
            for (int32_t cue = 0; cue < L().Count(); ++cue) {
                tConsoleSnapshot* s = L().Items(cue);
                for (int32_t i = 0; i < s->Count(); ++i)
                    if (tChannelSnapshot* c = s->Items(i); c && belongs(*c)) add(c);
            }
        if (ExcludeUnusedButton->Value() == 0 && L().Aliases)
            for (int32_t i = 0; i < L().Aliases->Count(); ++i)
                if (tChannelSnapshot* c = L().Aliases->Items(i); c && belongs(*c)) {
                    add(c);
                    anyUnused = true;
                }
    }
    // Sorting waits until all names are in, so that the choice between equal names follows cue
    // order and not the alphabet.
    std::stable_sort(NamesList.begin(), NamesList.end(),
                     [](const auto& A, const auto& B) { return UpperText(A.first) < UpperText(B.first); });
    for (const auto& n : NamesList) AliasList.Add(n.second);
    // During a delete the button is left alone, since pressing it again is a way out of the
    // action.
    if (Action != aaDelete) DeleteButton->SetEnabled(anyUnused);
}

void TAliasesForm::FillGrid() {
    // The grid always fills at least one page. With a page of 18 rows and 5 names there are 19
    // rows with the header, and rows 6 to 18 are blanked below so that no old names remain.
    const int32_t rows = std::max(PageRows(), static_cast<int32_t>(NamesList.size()));
    Grid->SetRowCount(rows + 1);
    TListForm::FillGrid();
    for (int32_t r = static_cast<int32_t>(NamesList.size()) + 1; r < Grid->RowCount(); ++r) Grid->SetCells(0, r, "");
    // The row of the channel's present title is the selected one.
    ActiveRow = 0;
    if (Channel)
        for (size_t i = 0; i < NamesList.size(); ++i)
            if (NamesList[i].first == Channel->DataRec.Title.str()) ActiveRow = static_cast<int32_t>(i) + 1;
}

void TAliasesForm::FillRow(int32_t ARow) {
    // FillGrid makes more rows than there are names, so rows past the list must be turned away
    // here.
    if (ARow < 1 || ARow > static_cast<int32_t>(NamesList.size())) return;
    Grid->SetCells(0, ARow, NamesList[static_cast<size_t>(ARow - 1)].first);
}

// Highlighting is limited to the idle state; during an action the rows show what is being edited
// or selected instead.
bool TAliasesForm::CellHighlighted(int32_t, int32_t ARow) { return Action == aaNone && ARow >= 1 && ARow == ActiveRow; }

bool TAliasesForm::IsSelected(int32_t ARow) {
    if (!SelectList || ARow < 1 || ARow > AliasList.Count()) return false;
    // The select list holds the rows' channel snapshots under the type tListItem. The cast must
    // match the one in DeleteConfirmButtonChange, which turns the entries back.
    return SelectList->IndexOf(reinterpret_cast<const tListItem*>(AliasList.Items(ARow - 1))) >= 0;
}

void TAliasesForm::SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) {
    TListForm::SetCellFont(AFont, ACol, ARow);
    // Cleared for every cell before any return, so that the header and names too wide to centre do
    // not take over the offset of the cell drawn before.
    TextOffset.X = 0;
    if (ARow < 1) return;
    const tChannelSnapshot* c = ARow <= AliasList.Count() ? AliasList.Items(ARow - 1) : nullptr;
    if (c && !c->OwnerSnapshot) AFont.SetColor(UnusedAliasColour);
    // Comes after the unused colour so that it wins: an unused alias that matches the channel's
    // title is drawn as the current one.
    if (ARow == ActiveRow && Action == aaNone) AFont.SetColor(CurrentAliasColour);
    // A name that fits is centred.
    const int32_t free = Grid->ColWidths(ACol) - TextWidthOf(AFont, Grid->Cells(ACol, ARow));
    // For a column 200 wide and a text of 120, 80 is free and the offset is 38.
    if (free > 0) TextOffset.X = free / 2 - 2;
}

// Changes the action through the base class, then makes the four action buttons agree with it.
// FSetting keeps ActionButtonChange from taking these settings for touches and starting another
// action.
void TAliasesForm::SetAction(int32_t Mode) {
    const int32_t previous = Action;
    TListForm::SetAction(Mode);
    FSetting = true;
    NewButton->SetValue(Action == aaNew ? 1 : 0);
    EditNameButton->SetValue(Action == aaEditName ? 1 : 0);
    DeleteButton->SetValue(Action == aaDelete ? 1 : 0);
    ViewInheritanceButton->SetValue(Action == aaViewInheritance ? 1 : 0);
    FSetting = false;
    // Leaving a new or typed name needs a full refill, because "new" puts a temporary row at the
    // top of both lists. Between other actions the rows stay valid and only the panel is adjusted.
    if (Action == aaNone || previous == aaTypeName || previous == aaNew) GetValues();
    else SetCustomAliasPanel();
}

// When no action is running, a touch assigns the alias to the channel at once. Otherwise the touch
// goes to the base class as part of the action.
void TAliasesForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow > AliasList.Count()) return;
    tChannelSnapshot* alias = AliasList.Items(ARow - 1);
    if (Action == aaNone) {
        bool found = false;
        const int32_t reference = ReferenceOf(alias, found);
        if (!found || !Channel) return;
        // The alias's channel goes in the upper 16 bits and the receiving channel in the lower:
        // 0x0101 assigned to 0x0103 gives 0x01010103. The shift is done unsigned so that high IDs
        // cannot overflow a signed number.
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(alias->ChannelID) << 16 | Channel->DataRec.ID);
        CommandList().Execute(AliasCommandSection, acAssignAlias, reference, value, true);
        GetValues();
        return;
    }
    // In delete only unused aliases can be chosen.
    if (Action == aaDelete && alias->OwnerSnapshot) return;
    TListForm::SelectRow(ACol, ARow);
    // The base class has handled the row by now; the update column then shows the modules of the
    // alias just touched.
    if (Action == aaViewInheritance) SetInheritButtons(alias);
}

// Accepts the ends in either order and clips them to the list, so 5 and 2 select entries 2 to 5.
// These are list indices from 0, not grid rows. With an empty list the upper end is -1 and the
// loop does not run.
void TAliasesForm::SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) {
    if (!SelectList) return;
    const int32_t from = std::max(0, std::min(FirstIndex, LastIndex));
    const int32_t to = std::min(AliasList.Count() - 1, std::max(FirstIndex, LastIndex));
    for (int32_t i = from; i <= to; ++i) {
        if (AliasList.Items(i)->OwnerSnapshot) continue;
        // Passed on one entry at a time, because a whole range would also take in the aliases
        // skipped above that belong to a cue.
        TListForm::SetSelectList(i, i, ToNetwork, Include);
    }
}

void TAliasesForm::DeleteConfirmButtonChange(TObject*) {
    SelectConfirmButton->SetValue(0);
    std::vector<int32_t> positions;
    if (SelectList && L().Aliases)
        for (int32_t i = 0; i < SelectList->Count(); ++i) {
            const auto* c = reinterpret_cast<const tChannelSnapshot*>(SelectList->Items(i));
            // Positions are looked up now and not when the rows were chosen. An alias that has
            // left the unused list since then is simply passed over.
            if (const int32_t at = L().Aliases->IndexOf(c); at >= 0) positions.push_back(at);
        }
    // From the last position down, so that each deletion leaves the others' positions as they were.
    std::sort(positions.rbegin(), positions.rend());
    // The selection points at the snapshots about to be deleted, so it is dropped before the first
    // command runs.
    SelectList.reset();
    // This command takes the plain position, not its complement as ReferenceOf gives it. Action is
    // still aaDelete here, so the alias listener does not refill the list between deletions;
    // SetAction does so once at the end.
    for (int32_t at : positions) CommandList().Execute(AliasCommandSection, acDeleteUnusedAlias, at, 0, true);
    SetAction(aaNone);
}

void TAliasesForm::EditorExit(int32_t ACol, int32_t ARow) {
    TEdit* editor = Grid->InplaceEditor();
    const bool modified = editor && editor->Modified();
    // State and text are taken before the base class's EditorExit, which may end the editing and
    // with it the editor's contents.
    const std::string typed = editor ? editor->Text() : Grid->Cells(ACol, ARow);
    // Leaving the action ends the editor again: the name counts once.
    if (editor) editor->SetModified(false);
    TListForm::EditorExit(ACol, ARow);
    if (!modified || !Channel || ARow < 1 || ARow > AliasList.Count()) return;
    tChannelSnapshot* row = AliasList.Items(ARow - 1);
    // Names are limited to 31 characters before they go anywhere, and an empty result leaves
    // everything unchanged.
    const std::string name = tShortString<31>(typed).str();
    if (name.empty()) return;
    const uint16_t id = Channel->DataRec.ID;
    bool found = false;
    const int32_t rowReference = ReferenceOf(row, found);
    if (!found) return;
    if (Action == aaEditName) {
        // The row's channel is in the upper half and the low 16 bits of its reference in the
        // lower. Cue 2 becomes 0x0002 and unused place 0, reference -1, becomes 0xFFFF, so the
        // sign can be recovered from 16 bits.
        const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(row->ChannelID) << 16 |
                                                   static_cast<uint16_t>(rowReference));
        CommandList().ExecuteText(AliasCueCommandSection, acRenameOverCues + 3, index, name, true);
        return;
    }
    if (Action != aaTypeName && Action != aaNew) return;
    // The old title, the uniqueness answer and the auto-update setting are read before
    // SetChannelName, which changes the title they depend on.
    const std::string oldTitle = Channel->DataRec.Title.str();
    const bool unique = L().UniqueChannelName(id, Channel->DataRec.Title);
    const bool autoUpdate = SnapshotGlobals().SnapshotAutoUpdate;
    // The rename as a surface change, passed on to the networked consoles.
    SetChannelName(*Channel, name, false, true);
    if (tController* label = Channel->LabelControl) LinkCalls().NetSendControllerChange(*label, 1);
    bool kept = false;
    int32_t newReference = 0;
    // With auto-update off a copy is always made and takes the new name. With it on, a copy is
    // made only if the old title was unique, and it carries that old title while the current cue's
    // snapshot is the one worked on below.
    if (!autoUpdate || unique) {
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(row->ChannelID) << 16 | id);
        CommandList().Execute(AliasCommandSection, acNewAliasCopy, rowReference, value, true);
        if (L().Aliases && L().Aliases->Count() > 0) {
            // The copy is taken to be the last entry of the unused list: with 4 entries its
            // reference is ~3, or -4. This depends on acNewAliasCopy adding at the end.
            newReference = ~(L().Aliases->Count() - 1);
            const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(id) << 16 |
                                                       static_cast<uint16_t>(newReference));
            CommandList().ExecuteText(AliasCueCommandSection, acRenameOverCues + 3, index, autoUpdate ? oldTitle : name,
                                      true);
            kept = !autoUpdate;
        }
    }
    // A name typed straight into a row has no module choice, so the empty set makes
    // ApplyInheritance act on all the alias's module types. A new alias uses the update buttons.
    if (Action == aaTypeName) InheritModules = 0;
    else SetInheritModules();
    ApplyInheritance(kept, newReference);
    if (Action == aaNew) {
        SetKeepModules();
        // A reference of 0 is not negative, so without a kept alias only the channel's own modules
        // are reset.
        ApplyKeepSettings(kept ? newReference : 0);
    }
}

void TAliasesForm::SetKeepModules() {
    // Changes made by the form itself are ignored. Code that sets buttons under FSetting must
    // therefore call this method afterwards, or rely on EditorExit to do so before the set is
    // used.
    if (FSetting) return;
    KeepModules = 0;
    for (int32_t i = 0; i < ModuleRows; ++i)
        if (KeepButtons[i]->Value()) KeepModules |= ModuleRowTable[i].Keep;
}

void TAliasesForm::SetInheritModules() {
    if (FSetting) return;
    InheritModules = 0;
    for (int32_t i = 0; i < ModuleRows; ++i)
        if (InheritButtons[i]->Value()) InheritModules |= ModuleRowTable[i].Inherit;
}

void TAliasesForm::ApplyKeepSettings(int32_t NewAliasReference) {
    if (!Channel) return;
    std::bitset<256> all;
    all.set();
    // Types from 32 up have no bit in the set, so they take their defaults in every case. Testing
    // this first also avoids a shift by 32 or more, which C++ leaves undefined.
    for (tModule* m : *Channel)
        if (m && (m->ID.Module >= 32 || !(KeepModules & (1u << m->ID.Module)))) m->FireDefaults(all);
    if (NewAliasReference < 0) {
        // The lower half carries the set's types 0 to 15. Channel 0x0101 with types 2 and 12 kept
        // gives 0x01011004.
        const int32_t value =
            static_cast<int32_t>(static_cast<uint32_t>(Channel->DataRec.ID) << 16 | (KeepModules & 0xFFFF));
        CommandList().Execute(AliasCommandSection, acNewUnusedAlias, NewAliasReference, value, true);
    }
}

void TAliasesForm::ApplyInheritance(bool HasAlias, int32_t Reference) {
    if (!Channel) return;
    const uint16_t id = Channel->DataRec.ID;
    tChannelSnapshot* alias = nullptr;
    if (HasAlias) {
        alias = AliasOf(Reference, id);
    } else {
        // Without an alias the reference passed in is replaced by the current cue's index. If
        // there is no cue or no snapshot of the channel in it, alias stays null and nothing is
        // sent.
        Reference = CueOf(id, alias);
    }
    if (!alias) return;
    // Each type is listed once, however many modules share it. The list is complete before the
    // first command, so no command runs while the alias's modules are being walked.
    std::vector<uint8_t> types;
    for (int32_t i = 0; i < alias->Count(); ++i)
        if (const tModuleSnapshot* m = alias->Items(i); m && m->TypeID >= 0 && m->TypeID < 256) {
            const auto t = static_cast<uint8_t>(m->TypeID);
            if ((t >= 32 || !(InheritModules & (1u << t))) && std::find(types.begin(), types.end(), t) == types.end())
                types.push_back(t);
        }
    for (uint8_t t : types) {
        // Channel, module type and a fixed low byte: channel 0x0101 with type 9 gives 0x01010980.
        // The type fits its byte because of the range check above.
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(id) << 16 | static_cast<uint32_t>(t) << 8 | 128);
        CommandList().Execute(UpdateScopeCommandSection, usModuleInheritScope, Reference, value, true);
    }
}

void TAliasesForm::SetInheritButtons(const tChannelSnapshot* Alias) {
    FSetting = true;
    // All buttons start off, so a row whose module the alias lacks, and the row with Tag 19, stay
    // off.
    for (tPXButton32* b : InheritButtons) b->SetValue(0);
    if (Alias)
        for (int32_t i = 0; i < Alias->Count(); ++i) {
            const tModuleSnapshot* m = Alias->Items(i);
            if (!m) continue;
            for (int32_t r = 0; r < ModuleRows; ++r)
                if (ModuleRowTable[r].Tag == m->TypeID && ModuleRowTable[r].Tag != 19)
                    InheritButtons[r]->SetValue((m->ScopeFlags & 1) == 0 ? 1 : 0);
        }
    FSetting = false;
    // Must follow the release of FSetting, or SetInheritModules would return without rebuilding
    // the set.
    SetInheritModules();
}

void TAliasesForm::SetCustomAliasPanel() {
    const bool shown = Action == aaNew || Action == aaViewInheritance;
    CustomAliasPanel->SetVisible(shown);
    if (!shown) return;
    const int32_t keepLeft = PanelLabelWidth + 2, inheritLeft = keepLeft + PanelButtonWidth + 4;
    const int32_t fullWidth = PanelLabelWidth + 2 * (PanelButtonWidth + 4) + 6;
    const bool inheritOnly = Action == aaViewInheritance;
    const int32_t width = inheritOnly ? fullWidth - PanelButtonWidth - 4 : fullWidth;
    const int32_t height = inheritOnly ? CustomAliasPanelHeight - 20 : CustomAliasPanelHeight;
    // While viewing, the panel ends at the top of the view button: 438 - 306 puts it at 132. For a
    // new alias it hangs below the "new" button, at 110 + 32 = 142.
    const int32_t top = inheritOnly ? ViewInheritanceButton->Top() - height : NewButton->Top() + NewButton->Height();
    CustomAliasPanel->SetBounds(ClientWidth() - width - 5, top, width, height);
    for (int32_t r = 0; r < ModuleRows; ++r) {
        KeepButtons[r]->SetVisible(!inheritOnly && r < UsedRows);
        InheritButtons[r]->SetVisible(r < UsedRows);
        RowLabels[r]->SetVisible(r < UsedRows);
    }
    CopyHeading->SetVisible(!inheritOnly);
    KeepAllButton->SetVisible(!inheritOnly);
    InheritAllButton->SetVisible(!inheritOnly);
    InheritHeading->SetLeft(inheritOnly ? keepLeft : inheritLeft);
    for (tPXButton32* b : InheritButtons) {
        // With the copy column hidden, the update column moves into its place. This comes before
        // the touch area is set, because BoundsRect must already give the new position.
        b->SetLeft(inheritOnly ? keepLeft : inheritLeft);
        // Only shown while viewing: the buttons take no touches.
        b->TouchRect = inheritOnly ? TRect{} : b->BoundsRect();
    }
}

// The two buttons act as a pair with one always on: releasing either one presses the other.
void TAliasesForm::ChannelButtonChange(TObject* Sender) {
    if (FSetting) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    tPXButton32* other = pressed == ThisChannelButton ? AllChannelsButton : ThisChannelButton;
    FSetting = true;
    other->SetValue(pressed->Value() ? 0 : 1);
    FSetting = false;
    // The other choice gives a different list, so it is shown from its first row; row 0 is the
    // fixed header.
    Grid->SetTopRow(1);
    GetValues();
}

// Both buttons may be off, which lists cue and unused aliases together. Pressing one releases the
// other, since with both on FillList would skip both sources.
void TAliasesForm::UnusedButtonChange(TObject* Sender) {
    if (FSetting) return;
    auto* pressed = static_cast<tPXButton32*>(Sender);
    tPXButton32* other = pressed == ExcludeUnusedButton ? UnusedOnlyButton : ExcludeUnusedButton;
    FSetting = true;
    if (pressed->Value()) other->SetValue(0);
    FSetting = false;
    GetValues();
}

void TAliasesForm::ActionButtonChange(TObject* Sender) {
    if (FSetting) return;
    auto* b = static_cast<tPXButton32*>(Sender);
    const int32_t mode = b == NewButton ? aaNew : b == EditNameButton ? aaEditName : b == DeleteButton ? aaDelete
                                                                                                      : aaViewInheritance;
    // Releasing the button of a running action ends it. The other modes only need SetAction, while
    // "new" prepares its row below.
    if (b->Value() == 0) return SetAction(aaNone);
    if (mode != aaNew) return SetAction(mode);
    // A new alias starts from the current cue's channel snapshot, typed into a row of its own.
    tChannelSnapshot* current = nullptr;
    if (Channel) CueOf(Channel->DataRec.ID, current);
    if (!current) {
        // The warning is for a show without cues. If cues exist but the channel has no snapshot in
        // the current one, the action just ends and the button is released.
        if (L().Count() == 0) FormCalls().ShowWarning(0, NoCueText);
        return SetAction(aaNone);
    }
    // Ends any earlier action and refills the lists first; a refill after the insertion would
    // remove the temporary row.
    SetAction(aaNone);
    NamesList.insert(NamesList.begin(), {current->ChannelTitle.str(), current});
    // Inserted at the same place as in NamesList, so that the two lists still match row by row.
    AliasList.Insert(0, current);
    Grid->SetRowCount(std::max(Grid->RowCount(), AliasList.Count() + 1));
    for (int32_t r = 1; r <= AliasList.Count(); ++r) FillRow(r);
    ActiveRow = 1;
    FSetting = true;
    for (tPXButton32* k : KeepButtons) k->SetValue(0);
    for (tPXButton32* k : InheritButtons) k->SetValue(0);
    FSetting = false;
    // The base class's version is called directly, so the button and the panel are set by hand
    // below. The row and ActiveRow must be ready before this call.
    TListForm::SetAction(aaNew);
    FSetting = true;
    NewButton->SetValue(1);
    FSetting = false;
    SetCustomAliasPanel();
}

void TAliasesForm::AllButtonChange(TObject* Sender) {
    const bool keep = Sender == KeepAllButton;
    std::array<tPXButton32*, ModuleRows>& column = keep ? KeepButtons : InheritButtons;
    // The first row decides for the whole column: if it is on, all go off, otherwise all go on.
    const int32_t to = column[0]->Value() ? 0 : 1;
    FSetting = true;
    for (tPXButton32* b : column) b->SetValue(to);
    static_cast<tPXButton32*>(Sender)->SetValue(0);
    FSetting = false;
    // FSetting silenced the single buttons, so the set is rebuilt once here for the whole column.
    if (keep) SetKeepModules();
    else SetInheritModules();
}

} // namespace zx
