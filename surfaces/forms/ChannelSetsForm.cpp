/*
 * Builds and runs the editor for channel sets: a grid of set names and colours on the left, and on
 * the right the channels of one type that belong to the selected set. Touches arrive in TouchForm,
 * are turned into grid cells and go to the names or members handler. SelectedSet and ShownType
 * together decide which channels fill Members, so a change to either must be followed by
 * RefreshChannelSetMembers. EditingSet is -1 unless a name is being edited, and while it is set
 * the name grid is not refilled. Renames go out as a command, while membership is written straight
 * into the channel record and then sent to the controllers.
 */
#include "surfaces/forms/ChannelSetsForm.h"

#include <string>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/Group.h"
#include "foundation/SessionListeners.h"
#include "platform/widgets/Grids.h"
#include "platform/UnitState.h"
#include "session/forms/MainUnit.h"
#include "surfaces/SpillSets.h"
#include "ui/Indicators32.h"
#include "ui/CellKeypad.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// The one open form, or null. It is set on opening and cleared on closing, in the destructor and
// by the unit reset, which drops the pointer without freeing the form.
TChannelSetsForm* FForm = nullptr;
[[maybe_unused]] const bool ChannelSetsFormResetRegistered = RegisterUnitReset("ChannelSetsForm", [] { FForm = nullptr; });

constexpr int32_t ChannelSetsFormRowHeight = 26;
constexpr int32_t NumberWidth = 36, ChannelSetsFormNameWidth = 130, SetColumnWidth = 26;
constexpr int32_t SetsPerColumn = 16;
constexpr TColor SetCellColour = 0x303030, MemberColour = 0x00A000;

// Type ends up in the button's Tag, from where TypeButtonChange copies it to ShownType.
struct tTypeButton {
    const char* Name;
    const char* Caption;
    uint8_t Type;
};
// The constructor indexes this table by position in TypeButtons, so it needs a row for each button
// there. The first row is the one shown pressed at the start.
constexpr tTypeButton TypeButtonRows[] = {
    {"InputsButton", "inputs", 1}, {"AuxesButton", "auxes", 5}, {"GroupsButton", "groups", 6}, {"MatrixButton", "matrix", 16}};

tPXButton32* MakeButton(TChannelSetsForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                        int32_t Top, int32_t Width) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Form);
    b->SetBounds(Left, Top, Width, 36);
    // Copied from the bounds just set, so this must stay after SetBounds.
    b->TouchRect = b->BoundsRect();
    b->SetCaption(Caption);
    b->SetAlignment(taCenter);
    b->SetLatching(true);
    return b;
}

TStringGrid* MakeGrid(TChannelSetsForm* Form, const std::string& Name, int32_t Cols, int32_t Rows) {
    auto* g = Make<TStringGrid>(Form);
    g->SetName(Name);
    g->SetParent(Form);
    g->SetColCount(Cols);
    g->SetRowCount(Rows);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetDefaultRowHeight(ChannelSetsFormRowHeight);
    g->SetBorderWidth(1);
    return g;
}

// Turns a form position into a grid cell; ACol and ARow count only when it returns true. Right and
// bottom edges are outside the grid, and the border is taken off before the lookup: with the names
// grid at left 8 and border 1, X 45 becomes 36.
bool CellOf(const TStringGrid& G, int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) {
    const TRect r = G.BoundsRect();
    if (!G.Visible() || X < r.Left || X >= r.Right || Y < r.Top || Y >= r.Bottom) return false;
    const int32_t b = G.BorderWidth();
    return G.MouseToCell(X - r.Left - b, Y - r.Top - b, ACol, ARow);
}

} // namespace

TChannelSetsForm* ChannelSetsForm() { return FForm; }

TChannelSetsForm* OpenChannelSetsForm() {
    if (!FForm) FForm = CreateForm<TChannelSetsForm>(MainUnit().MainForm);
    FForm->Show();
    FForm->BringToFront();
    return FForm;
}

TChannelSetsForm::TChannelSetsForm(TComponent* AOwner) : TTouchForm(AOwner) {
    TTouchForm::SetName("ChannelSetsForm");
    SetTitle("Channel Sets");
    // The 2 covers the one-pixel border on both sides. The names grid comes to 2 + 2 * (36 + 130)
    // = 334 and the members grid to 2 + 36 + 130 + 32 * 26 = 1000, giving a client width of 1358
    // with the three gaps of 8.
    const int32_t namesWidth = 2 + 2 * (NumberWidth + ChannelSetsFormNameWidth);
    const int32_t membersWidth = 2 + NumberWidth + ChannelSetsFormNameWidth + 32 * SetColumnWidth;
    SetClientWidth(8 + namesWidth + 8 + membersWidth + 8);
    SetClientHeight(40 + 44 + SetNamesGridRows * ChannelSetsFormRowHeight + 12);

    int32_t x = 8;
    for (size_t i = 0; i < TypeButtons.size(); ++i) {
        const tTypeButton& row = TypeButtonRows[i];
        TypeButtons[i] = MakeButton(this, row.Name, row.Caption, x, 40, 80);
        TypeButtons[i]->Tag = row.Type;
        TypeButtons[i]->OnChange = [this](TObject* S) { TypeButtonChange(S); };
        x += 84;
    }
    TypeButtons[0]->SetValue(1);
    EditNamesButton = MakeButton(this, "EditNamesButton", "  edit names_  & colours", x + 20, 40, 120);
    EditNamesButton->OnChange = [this](TObject* S) { EditNamesButtonChange(S); };
    SpillSetButton = MakeButton(this, "SpillSetButton", "spill set", x + 144, 40, 80);
    SpillSetButton->SetVisible(false);

    NamesGrid = MakeGrid(this, "NamesGrid", SetNamesGridCols, SetNamesGridRows);
    for (int32_t c = 0; c < SetNamesGridCols; ++c) NamesGrid->SetColWidths(c, c % 2 ? ChannelSetsFormNameWidth : NumberWidth);
    NamesGrid->SetBounds(8, 84, namesWidth, 2 + SetNamesGridRows * ChannelSetsFormRowHeight);
    NamesGrid->SetOptions(goEditing);
    for (int32_t c = 0; c < SetNamesGridCols; ++c) NamesGrid->SetCells(c, 0, c % 2 ? "name" : "set");
    // Just the name columns (odd) below the header can be selected, so set numbers and headings
    // can't be edited.
    NamesGrid->OnSelectCell = [](TObject*, int32_t ACol, int32_t ARow, bool& Can) {
        Can = ARow > 0 && ACol % 2 == 1;
    };
    NamesGrid->OnKeyDown = [this](TObject* S, uint16_t& Key, TShiftState Shift) { NamesKeyDown(S, Key, Shift); };
    NamesGrid->OnDrawCell = [this](TObject*, int32_t ACol, int32_t ARow, const TRect& R, TGridDrawState) {
        TCanvas& c = NamesGrid->Canvas();
        // CellSet gives -1 for the header and for cells past the last set in use, which keeps them
        // out of the table lookup. Number cells show the set's own colour; the selected set is
        // marked on its name cell.
        const int32_t set = CellSet(ACol, ARow);
        c.Brush.Color = ACol % 2 == 0 && set >= 0 ? TColor(ChannelSetTable().Sets[size_t(set)].Colour)
                        : set >= 0 && set == SelectedSet ? TColor(0x606060)
                                                         : SetCellColour;
        c.Brush.Style = bsSolid;
        c.FillRect(R);
        c.Font.SetColor(clWhite);
        c.Brush.Style = bsClear;
        c.TextOut(R.Left + 3, R.Top + 5, NamesGrid->Cells(ACol, ARow));
    };

    MembersGrid = MakeGrid(this, "MembersGrid", SetMembersGridCols, 2);
    MembersGrid->SetDefaultColWidth(SetColumnWidth);
    MembersGrid->SetColWidths(0, NumberWidth);
    MembersGrid->SetColWidths(1, ChannelSetsFormNameWidth);
    MembersGrid->SetBounds(NamesGrid->Left() + NamesGrid->Width() + 8, 84, membersWidth,
                           2 + SetNamesGridRows * ChannelSetsFormRowHeight);
    MembersGrid->SetCells(1, 0, "members");
    for (int32_t s = 0; s < 32; ++s) MembersGrid->SetCells(s + 2, 0, std::to_string(s + 1));
    MembersGrid->OnDrawCell = [this](TObject*, int32_t ACol, int32_t ARow, const TRect& R, TGridDrawState) {
        TCanvas& c = MembersGrid->Canvas();
        // The grid keeps one blank row when there are no members, so a row may have no channel
        // behind it.
        const tChannel* ch = ARow >= 1 && ARow <= int32_t(Members.size()) ? Members[size_t(ARow - 1)] : nullptr;
        // Column 2 stands for bit 0, so column 7, headed 6, tests bit 5.
        const bool member = ch && ACol >= 2 && (ch->DataRec.ChannelSets >> (ACol - 2)) & 1u;
        c.Brush.Color = member ? MemberColour : SetCellColour;
        c.Brush.Style = bsSolid;
        c.FillRect(R);
        c.Font.SetColor(clWhite);
        c.Brush.Style = bsClear;
        c.TextOut(R.Left + 3, R.Top + 5, MembersGrid->Cells(ACol, ARow));
    };

    // Only the open editor follows the sets; a cleared spill ends a name edit.
    FSetsChanged = SubscribeSession(ChannelSetsChanged, [this] {
        if (ChannelSetsForm() != this) return;
        RefreshSetNames();
        RefreshChannelSetMembers();
    });
    // Ending the edit this way drops the typed text and puts the stored name back.
    FSpillChanged = SubscribeSession(SetSpillChanged, [this](int32_t Set) {
        if (ChannelSetsForm() == this && Set < 0) EndEditing();
    });
    FillSetNamesGrid();
}

TChannelSetsForm::~TChannelSetsForm() {
    if (FForm == this) FForm = nullptr;
}

// Maps a cell of the names grid to a zero-based set, or -1 where there is none. Each pair of
// columns holds 16 sets: column 3, row 5 gives 1 * 16 + 5 - 1 = 20, the set shown as 21.
int32_t TChannelSetsForm::CellSet(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow >= SetNamesGridRows || ACol < 0 || ACol >= SetNamesGridCols) return -1;
    const int32_t set = (ACol / 2) * SetsPerColumn + ARow - 1;
    return set < SpillSetsInUse ? set : -1;
}

void TChannelSetsForm::FillSetNamesGrid() {
    for (int32_t r = 1; r < SetNamesGridRows; ++r)
        for (int32_t c = 0; c < SetNamesGridCols; ++c) NamesGrid->SetCells(c, r, "");
    for (int32_t i = 0; i < SpillSetsInUse; ++i) {
        // The reverse of CellSet, and the two must agree: set 17 goes to column 2, row 17 % 16 + 1
        // = 2.
        const int32_t col = i < SetsPerColumn ? 0 : 2, row = i % SetsPerColumn + 1;
        NamesGrid->SetCells(col, row, std::to_string(i + 1));
        NamesGrid->SetCells(col + 1, row, ChannelSetTable().Sets[size_t(i)].Name.str());
    }
}

void TChannelSetsForm::RefreshSetNames() {
    // A name being edited keeps its text.
    if (EditingSet >= 0) return;
    FillSetNamesGrid();
    NamesGrid->Invalidate();
}

// Rebuilds Members from the group of the shown type, in group order, then the grid from Members.
// Entry r sits on grid row r + 1, which drawing and touch handling rely on. Without a console, a
// group or a selected set the list is empty.
void TChannelSetsForm::RefreshChannelSetMembers() {
    Members.clear();
    tConsole* console = Console();
    tGroup* group = console && SelectedSet >= 0 ? console->FindGroup(ShownType) : nullptr;
    for (int32_t i = 0; group && i < group->Count(); ++i)
        if (tChannel* c = group->Items(i); c && (c->DataRec.ChannelSets >> SelectedSet) & 1u) Members.push_back(c);
    // One row is kept below the fixed header even with no members, and it is cleared so that no
    // earlier channel's text stays in it.
    MembersGrid->SetRowCount(std::max<int32_t>(2, int32_t(Members.size()) + 1));
    MembersGrid->ClearRow(1);
    for (size_t r = 0; r < Members.size(); ++r) {
        MembersGrid->SetCells(0, int32_t(r) + 1, GetFormattedNumber(*Members[r]));
        MembersGrid->SetCells(1, int32_t(r) + 1, Members[r]->DataRec.Title.str());
    }
    MembersGrid->Invalidate();
}

void TChannelSetsForm::TypeButtonChange(TObject* Sender) {
    auto* pressed = dynamic_cast<tPXButton32*>(Sender);
    if (!pressed) return;
    // One type shows at a time: the pressed button stays on.
    for (tPXButton32* b : TypeButtons) b->SetValue(b == pressed ? 1 : 0);
    ShownType = static_cast<uint8_t>(pressed->Tag);
    RefreshChannelSetMembers();
}

// Switching the button off saves a name still being edited.
void TChannelSetsForm::EditNamesButtonChange(TObject*) {
    if (EditNamesButton->Value() == 0) CommitNameEdit();
}

// A touch on either cell of a set selects it and shows its members. Editing starts only on a name
// cell with the edit button on.
void TChannelSetsForm::NamesCellTouched(int32_t ACol, int32_t ARow) {
    const int32_t set = CellSet(ACol, ARow);
    if (set < 0) return;
    // Must come before EditingSet is replaced below, or the text typed for the previous set would
    // be lost.
    if (EditingSet >= 0 && EditingSet != set) CommitNameEdit();
    SelectedSet = set;
    RefreshChannelSetMembers();
    NamesGrid->Invalidate();
    if (EditNamesButton->Value() == 0 || ACol % 2 == 0) return;
    if (!NamesGrid->FocusCell(ACol, ARow)) return;
    // Set before the editor opens, so that a change to the sets from elsewhere leaves the grid
    // text alone during the edit.
    EditingSet = set;
    NamesGrid->SetEditorMode(true);
    TEdit* editor = NamesGrid->InplaceEditor();
    if (!editor) return;
    editor->Font().SetColor(clBlack);
    editor->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { NamesGrid->EditorKeyDown(Key, Shift); };
    ShowCellKeypad(*NamesGrid, ACol, ARow, 0);
}

// Return saves the name and Escape drops it. Setting Key to 0 marks the key as handled.
void TChannelSetsForm::NamesKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (EditingSet < 0) return;
    if (Key == VK_RETURN) {
        CommitNameEdit();
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        EndEditing();
        Key = 0;
    }
}

void TChannelSetsForm::CommitNameEdit() {
    if (EditingSet < 0) return;
    const int32_t set = EditingSet;
    TEdit* editor = NamesGrid->InplaceEditor();
    // The text has to be read before EndEditing, which closes the editor and refills the grid from
    // the table. Without an active editor the stored name is used, so the comparison below finds
    // no change and no command is sent.
    const std::string text = editor && NamesGrid->EditorMode() ? editor->Text()
                                                               : ChannelSetTable().Sets[size_t(set)].Name.str();
    EndEditing();
    if (text != ChannelSetTable().Sets[size_t(set)].Name.str()) {
        EnsureCommandList();
        CommandList().ExecuteText(ChannelSetCommandSection, RenameSetSubID, set, text, true);
    }
}

// Closes the keypad and the editor without saving; CommitNameEdit takes the text first when it is
// to be kept. Does nothing when no name is being edited.
void TChannelSetsForm::EndEditing() {
    if (EditingSet < 0) return;
    if (TEdit* editor = NamesGrid->InplaceEditor()) TouchCalls().HideTextKeypad(dynamic_cast<tPXEdit32*>(editor));
    NamesGrid->SetEditorMode(false);
    // Must precede RefreshSetNames, which returns early while EditingSet is set.
    EditingSet = -1;
    RefreshSetNames();
}

// Toggles one channel's membership of the touched column's set, which need not be the selected
// one. The heading, the blank row, the number and name columns and sets not in use are ignored.
void TChannelSetsForm::MembersCellTouched(int32_t ACol, int32_t ARow) {
    if (ARow < 1 || ARow > int32_t(Members.size()) || ACol < 2 || ACol - 2 >= SpillSetsInUse) return;
    tChannel& c = *Members[size_t(ARow - 1)];
    // Flips just that set's bit: with ChannelSets at 5 (sets 1 and 3), a touch in column 3 flips
    // bit 1 and gives 7.
    c.DataRec.ChannelSets ^= 1u << (ACol - 2);
    SendChannelSetsToControllers(c);
    // Leaving the selected set takes the channel off the list.
    RefreshChannelSetMembers();
}

// The base class sees every touch, and sees it before the cell handler acts. Other states, and
// touches outside both grids, go to the base class alone.
void TChannelSetsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    int32_t col, row;
    if (State == tsTouch && CellOf(*NamesGrid, X, Y, col, row)) {
        TTouchForm::TouchForm(State, X, Y);
        NamesCellTouched(col, row);
        return;
    }
    if (State == tsTouch && CellOf(*MembersGrid, X, Y, col, row)) {
        TTouchForm::TouchForm(State, X, Y);
        MembersCellTouched(col, row);
        return;
    }
    TTouchForm::TouchForm(State, X, Y);
}

void TChannelSetsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    EndEditing();
    TTouchForm::FormClose(Sender, Action);
    Action = caFree;
    // Cleared here rather than left to the destructor, so that opening the editor again creates a
    // new form instead of showing the one being freed. The destructor compares with this for the
    // same reason: it must not clear a newer form's pointer.
    if (FForm == this) FForm = nullptr;
}

} // namespace zx
