/*
 * Builds and runs a touch form on which group busses are made active and channels or whole channel
 * sets are then joined to them. FormCreate lists the busses and attaches the tally to their
 * controls; a change in one of those controls leads through GroupTallyButtonChange to GetValues,
 * which reads the shared join state again and repaints. Touches and keys don't draw their own
 * result: they call the join functions and leave the display to GetValues. What a touch on a set
 * does depends on whether a group is active at that moment.
 */
#include "surfaces/forms/JoinGroupsForm.h"

#include <algorithm>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Utils.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "platform/UnitState.h"
#include "surfaces/JoinGroups.h"
#include "surfaces/SpillSets.h"
#include "surfaces/forms/PanelCommands.h"
#include "surfaces/forms/SpillSetsForm.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

struct tJoinGroupsFormGlobals {
    TJoinGroupsForm* Form = nullptr;
};

// A function-local static is made on the first call, so it is ready even if another unit asks for
// it during static initialisation.
tJoinGroupsFormGlobals& JoinGroupsFormGlobals() {
    static tJoinGroupsFormGlobals g;
    return g;
}

// Only forgets the pointer: a form that is still open is not freed here.
void ResetJoinGroupsFormGlobals() { JoinGroupsFormGlobals() = tJoinGroupsFormGlobals{}; }
// Exists for its initialiser, which registers the reset when the program loads; nothing reads the
// value.
[[maybe_unused]] const bool JoinGroupsFormResetRegistered = RegisterUnitReset("JoinGroupsForm", &ResetJoinGroupsFormGlobals);

constexpr int32_t JoinGroupsFormRowHeight = 40;
constexpr int32_t JoinGroupsFormGridTop = 34;
constexpr int32_t SetColumns = 8;
constexpr int32_t SetRowHeight = 24;
// Only the sets in use have rows (three of eight).
constexpr int32_t DesignedSetRows = SpillSetsInUse / SetColumns;
constexpr int32_t JoinGroupsFormButtonHeight = 30;
// The 2 is the grid's border of one pixel on both sides: three rows of 24 give 2 + 72 = 74.
constexpr int32_t SetsHeight = 2 + DesignedSetRows * SetRowHeight;
// The low byte is red: red 96, green 66, blue 66.
constexpr TColor JoinGridColour = 0x424260;

void Edge(TCanvas& C, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Colour) {
    C.Pen.Color = Colour;
    C.MoveTo(X1, Y1);
    C.LineTo(X2, Y2);
}

} // namespace

TJoinGroupsForm* JoinGroupsForm() { return JoinGroupsFormGlobals().Form; }

// The last argument of the base is the room needed below the buss grid, and it must match the
// positions set here: gap 6, sets 74, gap 6, two key rows with their spacing 64, message 22,
// margin 6, together 178. Change it together with the layout.
TJoinGroupsForm::TJoinGroupsForm(TComponent* AOwner)
    : TBusCellsForm(AOwner, JoinGroupsFormGridTop, JoinGroupsFormRowHeight, 6 + SetsHeight + 6 + 2 * JoinGroupsFormButtonHeight + 4 + 22 + 6) {
    SetName("JoinGroupsForm");
    SetTitle("Join Groups");
    const int32_t gridWidth = Grid->Width();
    const int32_t setsTop = Grid->Top() + Grid->Height() + 6;
    const int32_t setsHeight = SetsHeight;
    const int32_t keysTop = setsTop + setsHeight + 6;

    SetsGrid = Make<TStringGrid>(this);
    SetsGrid->SetName("SetsGrid");
    SetsGrid->SetParent(this);
    SetsGrid->SetBorderWidth(1);
    SetsGrid->SetColCount(SetColumns);
    SetsGrid->SetRowCount(DesignedSetRows);
    SetsGrid->SetFixedRows(0);
    SetsGrid->SetFixedCols(0);
    SetsGrid->SetGridLineWidth(0);
    SetsGrid->SetDefaultColWidth((gridWidth - 2) / SetColumns);
    SetsGrid->SetDefaultRowHeight(SetRowHeight);
    SetsGrid->SetOptions(0);
    SetsGrid->SetColor(0xBBB0AE);
    SetsGrid->SetBounds(2, setsTop, gridWidth, setsHeight);
    SetsGrid->Anchors = akLeft | akRight | akBottom;
    SetsGrid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        SetsGridDrawCell(S, C, R, Rc, St);
    };
    // MouseToCell fails for a point outside the cells, and col and row are then not used.
    SetsGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        int32_t col, row;
        if (SetsGrid->MouseToCell(X, Y, col, row)) SetsGridSelect(col, row);
    };

    AllChannelsBevel = MakeBelow<tPXBevel32>("AllChannelsBevel", "", 2, keysTop, 430, 2 * JoinGroupsFormButtonHeight + 4);
    AllChannelsLabel = MakeBelow<tPXLabel32>("AllChannelsLabel", "All Input Channels:", 6, keysTop + 4, 130, 22);
    ExceptTouchedLabel = MakeBelow<tPXLabel32>("ExceptTouchedLabel", "(except touched)", 6, keysTop + 34, 130, 22);
    JoinAllButton = MakeKey("JoinAllButton", "join all to these groups", 140, keysTop + 2, 288, JoinGroupsFormButtonHeight);
    ClearAllButton = MakeKey("ClearAllButton", "clear all from these groups", 140, keysTop + 2 + JoinGroupsFormButtonHeight + 2, 288,
                             JoinGroupsFormButtonHeight);
    CancelSelectionButton = MakeKey("CancelSelectionButton", "cancel groups selected", 440, keysTop + 2, 180, JoinGroupsFormButtonHeight);
    CancelOnCloseButton = MakeKey("CancelOnCloseButton", "cancel on close", 440, keysTop + 2 + JoinGroupsFormButtonHeight + 2, 180,
                                  JoinGroupsFormButtonHeight);
    CancelOnCloseButton->SetLatching(true);
    MessageLabel = MakeBelow<tPXLabel32>("MessageLabel", "", 2, keysTop + 2 * JoinGroupsFormButtonHeight + 8, gridWidth, 22);
    GroupTallyButton = MakeKey("GroupTallyButton", "", 0, 0, 10, 10);
    GroupTallyButton->SetValue(255);
    GroupTallyButton->Hide();

    JoinAllButton->OnChange = [this](TObject* S) { JoinAllButtonChange(S); };
    ClearAllButton->OnChange = [this](TObject* S) { ClearAllButtonChange(S); };
    CancelSelectionButton->OnChange = [this](TObject* S) { CancelSelectionButtonChange(S); };
    // These three act while pressed and must drop back on release. The "cancel on close" key
    // latches, so it has no release handler.
    for (tPXButton32* b : {JoinAllButton, ClearAllButton, CancelSelectionButton})
        b->OnRelease = [this](TObject* S) { AllButtonRelease(S); };
    CancelOnCloseButton->OnChange = [this](TObject* S) { CancelOnCloseButtonChange(S); };
}

TJoinGroupsForm::~TJoinGroupsForm() {
    // The tally's callback captures this form, so it lets go of the controls before the form's
    // members are destroyed.
    FTally.DetachAll();
    // Cleared only if it still points here, so that a form registered since then is not lost.
    if (JoinGroupsFormGlobals().Form == this) JoinGroupsFormGlobals().Form = nullptr;
}

// The order matters: the busses are listed before the rows are counted, the designed height is
// read before it is changed, and the limits are set before the new height. The form becomes
// visible to JoinGroupsForm() only after the base's FormCreate has run.
void TJoinGroupsForm::FormCreate(TObject* Sender) {
    const tConsole* console = Console();
    Groups = ListBusses(ctGroupOutputs, "JoinGroupsFormList");
    const int32_t count = Groups ? Groups->Count() : 0;
    const int32_t rows = List.Count();

    FloatOnDesktop = true;
    SetResizable(true);
    // A cell shows a buss's activation, status and title, so each of the three controls must
    // trigger a refresh. The status control is attached only where the buss has a fader module.
    for (int32_t i = 0; i < count; ++i) {
        tChannel& g = *Groups->Items(i);
        FTally.Attach(JoinActiveControlOf(g));
        if (const auto* f = dynamic_cast<const tFaderModule*>(g.FaderModule)) FTally.Attach(f->StatusControl);
        FTally.Attach(g.LabelControl);
    }
    // Channels joining or leaving (here or by their LCD buttons) change which sets are joined.
    for (uint8_t t : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4), ctGroupOutputs})
        if (const tGroup* channels = console ? console->FindGroup(t) : nullptr)
            for (int32_t i = 0; i < channels->Count(); ++i) FTally.Attach(JoinLeaveControlOf(*channels->Items(i)));
    DontRescale = true;
    DarkenColours = true;
    SetsGrid->SetColor(ScaleColour(SetsGrid->Color(), 0.3f));
    SetsGrid->Font().SetColor(clWhite);
    AllChannelsBevel->SetColor(ScaleColour(AllChannelsBevel->Color(), 0.5f));
    const int32_t designed = Height();
    // The height grows by one row of 40 for each row beyond two, up to 2048. Two rows keep the
    // designed height, five add 120, and a single row takes 40 off, which is just the minimum set
    // below.
    const int32_t h = std::min(designed + JoinGroupsFormRowHeight * (rows - 2), 2048);
    SetConstraints(TSizeConstraints{0, designed - JoinGroupsFormRowHeight, 0, std::max(designed, h)});
    // Between one and ten rows show at once, so the grid is at most 10 * 40 + 2 = 402 high; an
    // empty list still leaves one row of space.
    const int32_t visible = std::clamp(rows, 1, 10);
    SetHeight(h);
    SetLeft((1536 - Width()) / 2);
    SetTop((2048 - Height()) / 2);
    TListForm::FormCreate(Sender);
    JoinGroupsFormGlobals().Form = this;

    ColourGrid(JoinGridColour);
    Grid->SetHeight(visible * JoinGroupsFormRowHeight + 2);
    Scroller->SetHeight(Grid->Height());
    // Set after the base's FormCreate, so this handler stands whatever the base has put there.
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GridDrawCell(S, C, R, Rc, St);
    };
    GetValues();
}

// The selection is cancelled before the tally is detached and the base closes. caFree is written
// after the base call so that it has the last word, and from here on JoinGroupsForm() returns
// null.
void TJoinGroupsForm::FormClose(TObject* Sender, TCloseAction& Action) {
    if (JoinGroupsOptions().JoinGroupsCancelOnClose) CancelJoinGroupsSelection();
    FTally.DetachAll();
    TListForm::FormClose(Sender, Action);
    Action = caFree;
    if (JoinGroupsFormGlobals().Form == this) JoinGroupsFormGlobals().Form = nullptr;
}

// Divides each grid's width evenly and gives the rounding remainder to the last column, so no
// strip stays uncovered. With 485 pixels and 8 columns the room is 483: seven columns of 60 and a
// last one of 63. A resize before the sets grid exists is passed to the base only.
void TJoinGroupsForm::FormResize(TObject* Sender) {
    TListForm::FormResize(Sender);
    if (Rescaling || !SetsGrid) return;
    auto spread = [](TStringGrid& G, int32_t Cols) {
        const int32_t room = G.Width() - 2;
        const int32_t w = std::max(1, room / Cols);
        for (int32_t c = 0; c < Cols; ++c) G.SetColWidths(c, c == Cols - 1 ? room - w * (Cols - 1) : w);
    };
    spread(*SetsGrid, SetColumns);
    spread(*Grid, CellColumns);
}

// SelectedSets is fetched here once and then read by each set cell as it is drawn, so it must be
// renewed before the grid is invalidated.
void TJoinGroupsForm::GetValues() {
    TListForm::GetValues();
    SelectedSets = GetSelectedSets();
    Grid->Invalidate();
    SetsGrid->Invalidate();
    MessageLabel->SetCaption(JoinGroupsMessage());
    const bool active = AnyJoinGroupActive();
    // A key under a finger stays enabled even if its own press has just ended the activation, as
    // "cancel groups selected" does. AllButtonRelease sets the final state.
    for (tPXButton32* b : {ClearAllButton, JoinAllButton, CancelSelectionButton}) b->SetEnabled(b->TouchCount > 0 || active);
    CancelOnCloseButton->SetValue(JoinGroupsOptions().JoinGroupsCancelOnClose ? 1 : 0);
}

bool TJoinGroupsForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    const tChannel* g = CellGroup(ACol, ARow);
    // The low byte of the ID is the buss's number in the set of active groups.
    return g && JoinGroupState().Groups.test(g->DataRec.ID & 0xFF);
}

void TJoinGroupsForm::SelectRow(int32_t ACol, int32_t ARow) {
    if (tChannel* g = CellGroup(ACol, ARow)) ActivateGroup(*g);
}

// Touches arrive in form coordinates, while MouseToCell wants them relative to the inside of the
// sets grid, so its position and border are taken off: with the grid at 2 and a border of 1, X =
// 10 becomes 7. Only the first touch selects; other states and places go to the list form.
void TJoinGroupsForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    const TRect s = SetsGrid->BoundsRect();
    if (State == tsTouch && X >= s.Left && X < s.Right && Y >= s.Top && Y < s.Bottom) {
        TTouchForm::TouchForm(State, X, Y);
        int32_t col, row;
        const int32_t b = SetsGrid->BorderWidth();
        if (SetsGrid->MouseToCell(X - s.Left - b, Y - s.Top - b, col, row)) SetsGridSelect(col, row);
        return;
    }
    TListForm::TouchForm(State, X, Y);
}

// The base paints the cell and its highlight first; the status line and the title go over it with
// a clear brush so that the background stays.
void TJoinGroupsForm::GridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                                   TGridDrawState State) {
    TListForm::GridDrawCell(Sender, ACol, ARow, Rect, State);
    const tChannel* g = CellGroup(ACol, ARow);
    if (!g) return;
    TCanvas& c = Grid->Canvas();
    const TRect clip{Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2};
    c.Brush.Style = bsClear;
    c.Font.SetSize(ScaleForDPI(8));
    c.TextRect(clip, Rect.Left + 2, Rect.Top, CellStatusText(*g));
    DrawCellTitle(c, Rect, clip, g->DataRec.Title.str(), 9, Rect.Top + 15);
}

void TJoinGroupsForm::SetsGridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                                       TGridDrawState /*State*/) {
    TCanvas& c = SetsGrid->Canvas();
    // Sets are numbered row by row: column 3 of row 2 is 3 + 2 * 8 = 19.
    const int32_t set = ACol + ARow * SetColumns;
    const bool selected = set < SpillSetCount && (SelectedSets & (1u << set));
    const TColor dark = ScaleColour(SetsGrid->Color(), 0.4f);
    c.Brush.Style = bsSolid;
    c.Brush.Color = selected ? ScaleColour(ActiveColour, 1.1f) : SetsGrid->Color();
    c.FillRect(Rect);
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    const TColor edge = selected ? clBlack : ScaleColour(SetsGrid->Color(), 1.6f);
    Edge(c, Rect.Left, Rect.Top, Rect.Right, Rect.Top, edge);
    Edge(c, Rect.Left, Rect.Top, Rect.Left, Rect.Bottom, edge);
    // Drawn after the light edges, so the dark ones take the corners they share. Right and Bottom
    // lie just outside the cell, hence the - 1.
    Edge(c, Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom - 1, dark);
    Edge(c, Rect.Right - 1, Rect.Top, Rect.Right - 1, Rect.Bottom, dark);
    if (set >= SpillSetsInUse) return;
    c.Font.Assign(SetsGrid->Font());
    c.Brush.Style = bsClear;
    c.TextRect(Rect, Rect.Left + 15, Rect.Top + 4, ChannelSetTable().Sets[size_t(set)].Name.str());
    DrawSetSwatch(c, TRect{Rect.Left + 3, Rect.Top, Rect.Right, Rect.Bottom}, set);
}

void TJoinGroupsForm::SetsGridSelect(int32_t ACol, int32_t ARow) {
    const int32_t set = ACol + ARow * SetColumns;
    // The column is checked by itself because column 8 of row 0 would otherwise count as set 8,
    // the first cell of the next row.
    if (ACol < 0 || ACol >= SetColumns || ARow < 0 || set >= SpillSetsInUse) return;
    SetsGrid->SetCol(ACol);
    SetsGrid->SetRow(ARow);
    // With a group active the touch joins or removes the set's channels; with none it activates
    // groups from the set instead.
    if (AnyJoinGroupActive()) ChannelSetJoinLeave(set);
    else GroupSetActivate(set);
}

void TJoinGroupsForm::JoinAllButtonChange(TObject* /*Sender*/) {
    // Only the press counts: AllButtonRelease puts the value back to 0, which must not route
    // anything.
    if (JoinAllButton->Value() != 0) JoinAllToActiveGroups(true);
}

void TJoinGroupsForm::ClearAllButtonChange(TObject* /*Sender*/) {
    if (ClearAllButton->Value() != 0) JoinAllToActiveGroups(false);
}

void TJoinGroupsForm::CancelSelectionButtonChange(TObject* /*Sender*/) {
    if (CancelSelectionButton->Value() != 0) CancelJoinGroupsSelection();
}

void TJoinGroupsForm::AllButtonRelease(TObject* Sender) {
    auto* b = static_cast<tPXButton32*>(Sender);
    b->SetValue(0);
    b->SetEnabled(AnyJoinGroupActive());
}

void TJoinGroupsForm::CancelOnCloseButtonChange(TObject* /*Sender*/) {
    JoinGroupsOptions().JoinGroupsCancelOnClose = CancelOnCloseButton->Value() != 0;
}

void TJoinGroupsForm::GroupTallyButtonChange(TObject* /*Sender*/) {
    GetValues();
    GroupTallyButton->SetValue(255);
}

void JoinGroupsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    RunPanelCommand(JoinGroupsForm(), JoinGroupsCommandSection, 0, Index, Value, ToNetwork);
}

void RegisterJoinGroupsPanelCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // A second registration finds the command and leaves the list as it is.
    if (list.Find(JoinGroupsCommandSection, 0)) return;
    list.CreateItem(JoinGroupsCommandSection, 0, "Join Groups panel", JoinGroupsMacroGroup,
                    [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                        JoinGroupsPanelCommand(Index, Value, ToNetwork);
                    },
                    0, 1);
}

} // namespace zx
