/*
 * Lays out a grid that shows one bus per cell, watches controllers for changes and draws the text
 * of a cell. ListBusses looks up the group and builds one list item per grid row; CellChannel
 * reads that same group, so it answers null until ListBusses has found one. The tally remembers
 * which controllers it joined, so that it can leave their lists before it goes.
 */
#include "surfaces/forms/GroupCellGrids.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Utils.h"
#include "ui/TouchServices.h"

namespace zx {

TBusCellsForm::TBusCellsForm(TComponent* AOwner, int32_t GridTop, int32_t RowHeight, int32_t BelowGrid)
    : TListForm(AOwner) {
    // Twelve columns of 70 and a 2 pixel edge give 842; the form adds 2 at the left, 22 for the
    // scroller and 4 at the right, 870 in all.
    const int32_t gridWidth = 2 + CellColumns * CellWidth;
    const int32_t gridHeight = 2 + 2 * RowHeight;
    // The form's size first: the grid follows the form's edges.
    SetClientWidth(2 + gridWidth + 22 + 4);
    SetClientHeight(GridTop + gridHeight + BelowGrid);
    Grid->SetColCount(CellColumns);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(0);
    Grid->SetDefaultColWidth(CellWidth);
    Grid->SetDefaultRowHeight(RowHeight);
    Grid->SetOptions(0);
    Grid->SetBounds(2, GridTop, gridWidth, gridHeight);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), GridTop, 22, gridHeight);
}

tChannel* TBusCellsForm::CellChannel(int32_t ACol, int32_t ARow) const {
    // Row 2, column 3 is bus 27. The column has its own check, since column 12 of row 0 would
    // otherwise answer with the first bus of row 1.
    const int32_t i = ARow * CellColumns + ACol;
    return FBusses && ACol >= 0 && ACol < CellColumns && ARow >= 0 && i < FBusses->Count() ? FBusses->Items(i) : nullptr;
}

void TBusCellsForm::FillRow(int32_t /*ARow*/) {}

tGroup* TBusCellsForm::ListBusses(uint8_t ChannelType, const char* Description) {
    const tConsole* console = Console();
    FBusses = console ? console->FindGroup(ChannelType) : nullptr;
    const int32_t count = FBusses ? FBusses->Count() : 0;
    // Rounds up to whole rows: 25 busses give (25 + 11) / 12 = 3 rows, led by busses 0, 12 and 24.
    FRows = std::make_unique<tPXList<tChannel, tChannel*>>((count + CellColumns - 1) / CellColumns, Description);
    for (int32_t i = 0; i < count; i += CellColumns) FRows->Add(FBusses->Items(i));
    List = FRows.get();
    return FBusses;
}

void TBusCellsForm::ColourGrid(TColor Colour) {
    Grid->SetColor(Colour);
    CellColour = Colour;
    DarkColour = ScaleColour(Colour, 0.4f);
    ActiveColour = ScaleColour(Colour, 1.4f);
    SetBrightColour(ScaleColour(Colour, 1.6f));
}


void tGridRefreshTally::Attach(tController* Control) {
    if (!Control) return;
    Control->Tallys->AddObject(this);
    FControls.push_back(Control);
}

void tGridRefreshTally::DetachAll() {
    for (tRTControl* c : FControls)
        if (c->Tallys) c->Tallys->RemoveObject(this);
    FControls.clear();
}

void tGridRefreshTally::ControlDestroyed(tRTControl& Control) {
    // Forgets the dying controller, so that DetachAll doesn't reach for it later.
    std::erase(FControls, &Control);
}

std::string CellStatusText(const tChannel& Channel) {
    const std::string status = GetStatus(Channel);
    std::string text = status.size() > 1 ? status.substr(1, 30) : std::string();
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) > 127) ch = ' ';
    return text;
}

void DrawCellTitle(TCanvas& Canvas, const TRect& Cell, const TRect& Clip, const std::string& Title, int32_t Size,
                   int32_t Top) {
    Canvas.Font.SetSize(ScaleForDPI(Size));
    Canvas.Font.SetStyle(TFontStyles(fsBold));
    Canvas.Brush.Style = bsClear;
    const int32_t w = Canvas.TextWidth(Title);
    const int32_t room = Cell.Width() - 4;
    // In a cell of 70 the room is 66: a title of 50 starts 10 pixels in, one of 80 starts 2 in and
    // is cut at the right.
    const int32_t x = w > room ? Cell.Left + 2 : Cell.Left + (Cell.Width() - w) / 2;
    Canvas.TextRect(Clip, x, Top, Title);
    Canvas.Font.SetStyle(TFontStyles(0));
}

} // namespace zx
