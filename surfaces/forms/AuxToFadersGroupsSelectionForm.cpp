/*
 * Shows the groups in a table with two columns per stereo mode, the name on the left and a tick or
 * cross for GroupAuxSendEnabled on the right. Names are written into the grid once, by FillGrid
 * when the form is created, while the marks are read from the channel records at every drawing.
 * Touching a mark runs a command with the cell and the wanted state; the form does not change the
 * flag itself, and repaints when GroupAuxSendChanged reports a cell of its grid. Groups and the
 * row count must be set before FillGrid runs.
 */
#include "surfaces/forms/AuxToFadersGroupsSelectionForm.h"

#include <algorithm>
#include <string>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SessionListeners.h"
#include "platform/UnitState.h"
#include "surfaces/forms/PanelCommands.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// Refers to the published form without owning it.
struct tGroupsSelectionFormGlobals {
    TAuxToFadersGroupsSelectionForm* Form = nullptr;
};

tGroupsSelectionFormGlobals& AuxToFadersGroupsSelectionFormGlobals() {
    static tGroupsSelectionFormGlobals g;
    return g;
}

void ResetGroupsSelectionFormGlobals() { AuxToFadersGroupsSelectionFormGlobals() = tGroupsSelectionFormGlobals{}; }
// Registers the reset during static initialisation; the value itself is not used.
[[maybe_unused]] const bool AuxToFadersGroupsSelectionFormResetRegistered =
    RegisterUnitReset("AuxToFadersGroupsSelectionForm", &ResetGroupsSelectionFormGlobals);

constexpr int32_t Columns = 10;
constexpr int32_t NameWidth = 130;
constexpr int32_t MarkWidth = 36;
constexpr int32_t AuxToFadersGroupsSelectionFormRowHeight = 22;
// The heading row is as high as the others: the grid shows 12 groups under it.
constexpr int32_t HeadingHeight = AuxToFadersGroupsSelectionFormRowHeight;
constexpr int32_t VisibleRows = 12;
constexpr int32_t AuxToFadersGroupsSelectionFormGridTop = 34;

void DrawMark(TBitmap32& B, bool Tick) {
    // GridDrawCell centres the marks with a fixed 14, so this size and that number must change
    // together.
    B.SetSize(14, 14);
    if (Tick) {
        B.LineAA(2.0f, 7.5f, 5.5f, 11.0f, Color32(0x00, 0xC0, 0x00), 2.5f);
        B.LineAA(5.5f, 11.0f, 12.0f, 2.5f, Color32(0x00, 0xC0, 0x00), 2.5f);
    } else {
        B.LineAA(3.0f, 3.0f, 11.0f, 11.0f, Color32(0xD0, 0x20, 0x20), 2.5f);
        B.LineAA(11.0f, 3.0f, 3.0f, 11.0f, Color32(0xD0, 0x20, 0x20), 2.5f);
    }
    B.DrawMode = dmBlend;
}

// The stereo mode of an odd column: 9 is 5.1, 1, 3, 5, 7 are modes 1 to 4; 0 for the rest.
uint8_t ColumnMode(int32_t ACol) {
    // The formula below would give 5 for column 9, so this mode needs its own case. Column 5, for
    // example, gives (5 + 1) / 2 = 3. The result must agree with the order of GroupStereoModes, or
    // marks would stand beside the wrong names.
    if (ACol == 9) return 6;
    return ACol >= 1 && ACol <= 7 && (ACol % 2) == 1 ? uint8_t((ACol + 1) / 2) : 0;
}

// The group's number and title as its name cell shows them.
std::string GroupCellText(const tChannel& Group) {
    return std::to_string(Group.DataRec.nLogicalChannel) + " " + Group.DataRec.Title.str();
}

} // namespace

TAuxToFadersGroupsSelectionForm* AuxToFadersGroupsSelectionForm() { return AuxToFadersGroupsSelectionFormGlobals().Form; }

TAuxToFadersGroupsSelectionForm::TAuxToFadersGroupsSelectionForm(TComponent* AOwner) : TListForm(AOwner) {
    SetName("AuxToFadersGroupsSelectionForm");
    SetTitle("Aux to Faders Groups Selection");
    // Five pairs of 130 and 36 plus 2 make 832.
    const int32_t gridWidth = 2 + 5 * (NameWidth + MarkWidth);
    // Twelve rows of 22 and the heading make 286.
    const int32_t gridHeight = VisibleRows * AuxToFadersGroupsSelectionFormRowHeight + 22;
    SetClientWidth(2 + gridWidth + 22 + 4);
    SetClientHeight(AuxToFadersGroupsSelectionFormGridTop + gridHeight + 30);
    Grid->SetColCount(Columns);
    Grid->SetFixedRows(1);
    Grid->SetDefaultColWidth(NameWidth);
    Grid->SetDefaultRowHeight(AuxToFadersGroupsSelectionFormRowHeight);
    Grid->SetRowHeights(0, HeadingHeight);
    Grid->SetOptions(0);
    Grid->SetBounds(2, AuxToFadersGroupsSelectionFormGridTop, gridWidth, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), AuxToFadersGroupsSelectionFormGridTop, 22, gridHeight);
    MessageLabel = Make<tPXLabel32>(this);
    MessageLabel->SetName("MessageLabel");
    MessageLabel->SetParent(this);
    MessageLabel->SetBounds(2, AuxToFadersGroupsSelectionFormGridTop + gridHeight + 4, gridWidth, 22);
    GridBorder = Make<tPXBevel32>(this);
    GridBorder->SetName("GridBorder");
    GridBorder->SetParent(this);
    GridBorder->SetBounds(1, AuxToFadersGroupsSelectionFormGridTop - 1, gridWidth + 2, gridHeight + 2);
    DrawMark(TickImage, true);
    DrawMark(CrossImage, false);
    FFlagChanged = SubscribeSession(GroupAuxSendChanged, [this](int32_t ACol, int32_t ARow) {
        // The message carries a column and row; a cell outside this grid needs no repaint, nor
        // does a form that is not the published one.
        if (AuxToFadersGroupsSelectionForm() == this && ACol >= 0 && ACol < Columns && ARow >= 0 && ARow < Grid->RowCount())
            Grid->Invalidate();
    });
}

TAuxToFadersGroupsSelectionForm::~TAuxToFadersGroupsSelectionForm() {
    // Leaves the pointer alone if another form has been published since.
    if (AuxToFadersGroupsSelectionFormGlobals().Form == this) AuxToFadersGroupsSelectionFormGlobals().Form = nullptr;
}

void TAuxToFadersGroupsSelectionForm::FormCreate(TObject* Sender) {
    // Made anew for each opening; until then CellGroupID answers -1 for every cell.
    Groups = std::make_unique<TGroupByStereoModeMap>();
    SetResizable(false);
    DontRescale = true;
    DarkenColours = true;
    GridBorder->Hide();
    // The odd columns hold just a mark, so they get the narrow width in place of the default.
    for (int32_t c = 1; c < Columns; c += 2) Grid->SetColWidths(c, MarkWidth);
    const int32_t most = TGroupByStereoModeMap::MaxGroupsPerMode();
    // One row more for the heading: 30 groups in the fullest mode give 31 rows, and 5 still give
    // 13, so the visible area is filled.
    Grid->SetRowCount(std::max(most, VisibleRows) + 1);
    SetLeft((1536 - Width()) / 2);
    SetTop((2048 - Height()) / 2);
    TListForm::FormCreate(Sender);
    AuxToFadersGroupsSelectionFormGlobals().Form = this;
    // Equal minimum and maximum fix the height. Both are taken before SetHeight; computed after
    // it, they would count the 20 pixels twice.
    SetConstraints(TSizeConstraints{0, Height() + 20, 0, Height() + 20});
    SetHeight(Height() + 20);
    // The grid, its scroller and its border show twelve groups under the headings.
    for (TControl* c : std::initializer_list<TControl*>{Grid, Scroller, GridBorder})
        c->SetBounds(c->Left(), c->Top() + 10, c->Width(), VisibleRows * AuxToFadersGroupsSelectionFormRowHeight + 22);
    SetBrightColour(0);
    Scroller->SetPageSize(VisibleRows);
    Scroller->SetCurveMax(float(most));
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GridDrawCell(S, C, R, Rc, St);
    };
    // Comes after the row count is set, because filling stops at the last row.
    FillGrid();
}

void TAuxToFadersGroupsSelectionForm::FormClose(TObject* Sender, TCloseAction& Action) {
    TListForm::FormClose(Sender, Action);
    // Set after the base call so that its choice does not stand. The pointer is cleared at once as
    // well, without waiting for the destructor.
    Action = caFree;
    if (AuxToFadersGroupsSelectionFormGlobals().Form == this) AuxToFadersGroupsSelectionFormGlobals().Form = nullptr;
}

int32_t TAuxToFadersGroupsSelectionForm::CellGroupID(int32_t ACol, int32_t ARow) const {
    const uint8_t mode = ColumnMode(ACol);
    // Row 0 is the heading, so row 1 holds group 0 of its mode. Name columns have mode 0 and give
    // -1, which is why touching a name does nothing and no mark is drawn there.
    return Groups && mode ? Groups->GetChannelID(mode, ARow - 1) : -1;
}

void TAuxToFadersGroupsSelectionForm::FillGrid() {
    const tConsole* console = Console();
    for (size_t m = 0; m < GroupStereoModes.size(); ++m) {
        // Names go into the even columns: the third mode, index 2, fills column 4 and has its
        // marks in column 5.
        const int32_t col = int32_t(m) * 2;
        Grid->SetCells(col, 0, GroupStereoModeNames[m]);
        const uint8_t mode = GroupStereoModes[m];
        for (int32_t i = 0; i < GroupCountOfMode(mode) && i + 1 < Grid->RowCount(); ++i) {
            const int32_t id = Groups ? Groups->GetChannelID(mode, i) : -1;
            // The sign is tested before the cast, since -1 would turn into the valid-looking ID
            // 65535.
            const tChannel* g = console && id >= 0 ? console->FindChannelID(uint16_t(id)) : nullptr;
            // An empty text is written for a group that cannot be found, so no old name stays in
            // the cell.
            Grid->SetCells(col, i + 1, g ? GroupCellText(*g) : std::string());
        }
    }
}

// FillGrid writes all cells in one go, which leaves nothing to do for a single row.
void TAuxToFadersGroupsSelectionForm::FillRow(int32_t /*ARow*/) {}

void TAuxToFadersGroupsSelectionForm::SelectRow(int32_t ACol, int32_t ARow) {
    const int32_t id = CellGroupID(ACol, ARow);
    const tConsole* console = Console();
    const tChannel* g = console && id >= 0 ? console->FindChannelID(uint16_t(id)) : nullptr;
    if (!g) return;
    const int32_t flag = g->DataRec.GroupAuxSendEnabled ? 1 : 0;
    // Packs two numbers into each argument. Column 3, row 2 gives the index 770. Group ID 12 gives
    // the value 25 to switch the flag on and 24 to switch it off, the lowest bit being the wanted
    // state.
    CommandList().Execute(GroupsSelectionCommandSection, SetGroupAuxSendSubID, ACol * 256 + ARow, id * 2 + 1 - flag, true);
}

void TAuxToFadersGroupsSelectionForm::ScrollGrid(int32_t Index) {
    // With 30 groups the last start is 18, which puts row 19 on top and shows rows 19 to 30.
    // Twelve groups or fewer do not scroll.
    const int32_t last = std::max(0, TGroupByStereoModeMap::MaxGroupsPerMode() - VisibleRows);
    // The fixed heading is not scrolled, so positions count from the row below it.
    Grid->SetTopRow(Grid->FixedRows() + std::clamp(Index, 0, last));
}

void TAuxToFadersGroupsSelectionForm::GridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                                                   TGridDrawState /*State*/) {
    TCanvas& c = Grid->Canvas();
    c.Brush.Style = bsSolid;
    c.Brush.Color = ARow == 0 ? HeadColour : CellColour;
    c.FillRect(Rect);
    // Taken afresh for each cell, or the white bold of the heading would carry over into the cells
    // drawn after it.
    c.Font.Assign(Grid->Font());
    if (ARow == 0) {
        c.Font.SetColor(clWhite);
        c.Font.SetStyle(TFontStyles(fsBold));
    }
    const std::string text = Grid->Cells(ACol, ARow);
    if (!text.empty()) {
        c.Brush.Style = bsClear;
        const int32_t w = c.TextWidth(text);
        // A text wider than its cell starts at the left edge instead of left of it, so its
        // beginning stays readable.
        c.TextRect(Rect, Rect.Left + std::max(0, (Rect.Width() - w) / 2),
                   Rect.Top + (Rect.Height() - c.TextHeight(text)) / 2, text);
    }
    const int32_t id = CellGroupID(ACol, ARow);
    const tConsole* console = Console();
    if (const tChannel* g = console && id >= 0 ? console->FindChannelID(uint16_t(id)) : nullptr) {
        // Read from the record at each drawing, so invalidating the grid is enough to show a
        // changed flag.
        const TBitmap32& mark = g->DataRec.GroupAuxSendEnabled ? TickImage : CrossImage;
        c.Draw(Rect.Left + (Rect.Width() - 14) / 2, Rect.Top + (Rect.Height() - 14) / 2, mark);
    }
}

void GroupsSelectionPanelCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    RunPanelCommand(AuxToFadersGroupsSelectionForm(), GroupsSelectionCommandSection, GroupsSelectionPanelSubID, Index,
                    Value, ToNetwork);
}

void RegisterGroupsSelectionPanelCommand() {
    EnsureCommandList();
    tCommandList& list = CommandList();
    // Registering again keeps the entry that is already in the list.
    if (list.Find(GroupsSelectionCommandSection, GroupsSelectionPanelSubID)) return;
    list.CreateHiddenItem(GroupsSelectionCommandSection, GroupsSelectionPanelSubID, "Aux to Faders Groups Selection ",
                          GroupsSelectionMacroGroup,
                          [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                              GroupsSelectionPanelCommand(Index, Value, ToNetwork);
                          },
                          0, 1);
}

} // namespace zx
