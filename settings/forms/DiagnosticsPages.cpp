/*
 * Builds the controls of the diagnostics pages in the constructors and refills them with texts and
 * values gathered by functions such as PortsList, IOGridRow and OptocoreGridRows. The fill methods
 * write just the cells whose text changed; on the scrolled grids they then refit the scroller,
 * which follows the grid's top row and moves it in turn. The surfaces page draws from the Cells
 * model beside its grid and hooks the connection log for its lifetime. The queues page keeps
 * storing samples apart from painting them. On the logging page the logging flags are the truth,
 * and UpdateButtons brings the buttons into line with them.
 */
#include "settings/forms/DiagnosticsPages.h"

#include <algorithm>
#include <vector>

#include "effects/SharcFXResources.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SocketMap.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/EngineReceive.h"
#include "links/IODeviceManagers.h"
#include "links/Metering.h"
#include "modules/ModuleTypes.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/SysTime.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/Surfaces.h"
#include "ui/TouchServices.h"

namespace zx {

namespace {

// Makes a grid with one fixed header row and no fixed columns. Rows counts the header, so callers
// pass at least 2 to leave a row below it. Position, column widths and header texts are left to
// the caller.
TStringGrid* PageGrid(TComponent* Owner, TWinControl& Sheet, int32_t Cols, int32_t Rows) {
    auto* g = Make<TStringGrid>(Owner);
    g->SetParent(&Sheet);
    g->SetColCount(Cols);
    g->SetRowCount(Rows);
    g->SetFixedCols(0);
    g->SetFixedRows(1);
    g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    return g;
}

// A grid drawn like the surfaces grid, every text white.
void ColourLikeSurfacesGrid(TStringGrid& G) {
    // With default drawing off, the handler below has to paint the whole cell, background
    // included. It refers to the grid that holds it, so the reference lasts as long as the
    // handler.
    G.DefaultDrawing = false;
    G.SetColor(DiagGridColour);
    G.GridLineColor = 0x505050;
    G.OnDrawCell = [&G](TObject*, int32_t c, int32_t r, const TRect& rect, TGridDrawState) {
        DrawDiagnosticsGridCell(G, c, r, rect, clWhite);
    };
}

// The header row's gradient from Start at the top to End at the bottom.
void FillGradient(TCanvas& Canvas, const TRect& Rect, TColor Start, TColor End) {
    const int32_t h = std::max(Rect.Height(), 1);
    for (int32_t y = Rect.Top; y < Rect.Bottom; ++y) {
        const int32_t k = y - Rect.Top;
        const auto mix = [&](int32_t Shift) {
            const int32_t a = (Start >> Shift) & 0xFF, b = (End >> Shift) & 0xFF;
            return static_cast<TColor>(a + (b - a) * k / h) << Shift;
        };
        Canvas.Brush.Color = mix(0) | mix(8) | mix(16);
        Canvas.FillRect(TRect{Rect.Left, y, Rect.Right, y + 1});
    }
}

// The surfaces grid's column widths; "cpu %" has none without the extended diagnostics flag.
constexpr std::array<int32_t, SurfaceGridColumns> SurfaceColumnWidths = {24, 110, 74, 74, 40, 40, 40, 40, 32, 32,
                                                                         44, 36, 40};

} // namespace

tPXLabel32* DiagnosticsPageLabel(TComponent* Owner, TWinControl& Sheet, const std::string& Caption, int32_t Left,
                                 int32_t Top, int32_t Width, int32_t Height) {
    auto* l = Make<tPXLabel32>(Owner);
    l->SetParent(&Sheet);
    l->SetBounds(Left, Top, Width, Height);
    l->SetCaption(Caption);
    l->Font().SetColor(clWhite);
    return l;
}

// The button is 36 high for all callers. A latching button keeps its value, which the handlers
// read as on or off; the others serve as plain push buttons.
tPXButton32* DiagnosticsPageButton(TComponent* Owner, TWinControl& Sheet, const std::string& Caption, int32_t Left,
                                   int32_t Top, int32_t Width, bool Latching, TNotifyEvent OnChange) {
    auto* b = Make<tPXButton32>(Owner);
    b->SetParent(&Sheet);
    b->SetBounds(Left, Top, Width, 36);
    // Copied from the bounds just set, so this has to come after SetBounds for the touch area to
    // match the drawn one.
    b->TouchRect = b->BoundsRect();
    b->SetCaption(Caption);
    b->SetLatching(Latching);
    b->SetBorderSize(2);
    b->SetActiveColour(0x00C0FF);
    b->OnChange = std::move(OnChange);
    return b;
}

// Paints one cell completely: a bold white header on a gradient for row 0, otherwise a plain
// background with the text in TextColour. Header cells ignore TextColour.
void DrawDiagnosticsGridCell(TStringGrid& Grid, int32_t ACol, int32_t ARow, const TRect& Rect, TColor TextColour) {
    TCanvas& canvas = Grid.Canvas();
    // Starts from the grid's own font, so its name and size carry over; colour and style are then
    // set in both branches, since the canvas is shared by all cells and would keep those of the
    // last one.
    canvas.Font.Assign(Grid.Font());
    if (ARow == 0) {
        FillGradient(canvas, Rect, DiagGridGradientStart, DiagGridGradientEnd);
        canvas.Font.SetColor(clWhite);
        canvas.Font.SetStyle(fsBold);
    } else {
        canvas.Brush.Color = DiagGridColour;
        canvas.FillRect(Rect);
        canvas.Font.SetColor(TextColour);
        canvas.Font.SetStyle(0);
    }
    // A clear brush lets the text go over the gradient without a filled box behind it. It is set
    // back to solid afterwards so that later fills on this canvas paint again.
    canvas.Brush.Style = bsClear;
    canvas.TextRect(Rect, Rect.Left + 3, Rect.Top + 3, Grid.Cells(ACol, ARow));
    canvas.Brush.Style = bsSolid;
}

// ---- Ports list ----

tDiagnosticsPortsList::tDiagnosticsPortsList(TComponent* Owner, TWinControl& Sheet, int32_t Left, int32_t Top) {
    // One row more than the ports, for the header. Port r therefore sits in grid row r + 1, both
    // here and in FillPortsListView.
    PortsListView = PageGrid(Owner, Sheet, 7, PortsListRowCount + 1);
    PortsListView->SetBounds(Left, Top, 430, 24 * (PortsListRowCount + 1) + 12);
    const std::array<int32_t, 7> widths = {40, 130, 44, 70, 40, 40, 44};
    for (int32_t c = 0; c < 7; ++c) {
        PortsListView->SetColWidths(c, widths[static_cast<size_t>(c)]);
        PortsListView->SetCells(c, 0, PortsListColumns[static_cast<size_t>(c)]);
    }
    // The captions in column 0 are fixed and written once; filling touches columns 1 to 6 only.
    for (int32_t r = 0; r < PortsListRowCount; ++r) PortsListView->SetCells(0, r + 1, PortsListCaptions[static_cast<size_t>(r)]);
    ColourLikeSurfacesGrid(*PortsListView);
    AverageTemperatureLabel = DiagnosticsPageLabel(Owner, Sheet, "", Left, Top + PortsListView->Height() + 6, 200, 24);
}

// Takes one snapshot of the ports and copies it into the grid. SingleEngine is passed on to
// PortsList, and the number of grid rows stays the same either way.
void tDiagnosticsPortsList::FillPortsListView(bool SingleEngine) {
    const tPortsList list = PortsList(SingleEngine);
    for (int32_t r = 0; r < PortsListRowCount; ++r) {
        const tPortRow& row = list.Rows[static_cast<size_t>(r)];
        for (int32_t c = 1; c < 7; ++c) {
            // A row may have fewer items than the grid has columns. With two items, columns 1 and
            // 2 get text and columns 3 to 6 are emptied, so nothing from an earlier fill is left
            // standing.
            const std::string text = static_cast<size_t>(c - 1) < row.Items.size() ? row.Items[size_t(c - 1)] : "";
            // Only changed texts are written.
            if (PortsListView->Cells(c, r + 1) != text) PortsListView->SetCells(c, r + 1, text);
        }
    }
    // Without an average the label keeps the last one shown, or stays empty if there has been
    // none.
    if (list.AverageTemperature) AverageTemperatureLabel->SetCaption(FormatText("%d", *list.AverageTemperature));
}

// ---- Audio I/O page ----

namespace {

// Puts a scroller against the grid's right edge, with the same top and height. Its values are grid
// row numbers, so the lowest is 1, the first row below the header. The range stays 1 to 1 until
// FitScroller sets it.
tVScroller32* GridScroller(TComponent* Owner, TWinControl& Sheet, const TStringGrid& Grid, TNotifyEvent OnChange) {
    auto* s = Make<tVScroller32>(Owner);
    s->SetParent(&Sheet);
    s->SetBounds(Grid.Left() + Grid.Width(), Grid.Top(), 22, Grid.Height());
    s->SetCurveMin(1);
    s->SetCurveMax(1);
    s->SetPageSize(1);
    s->SetValue(1);
    // Assigned last, after the first SetValue. The pages' handlers use their scroller pointer,
    // which is not set until this function has returned.
    s->OnChange = std::move(OnChange);
    return s;
}

// The scroller's range covers the grid's rows; the grid keeps its top row where it can.
void FitScroller(TStringGrid& Grid, tVScroller32& Scroller, int32_t TopRow) {
    // At least one row counts as a page, even while the grid is too low to show a whole one.
    const int32_t page = std::max(Grid.VisibleRowCount(), 1);
    Scroller.SetPageSize(page);
    // The last row number is RowCount - 1, as the header is row 0. A grid of 33 rows showing 20
    // gets a maximum of 32; with 11 rows it gets 20, so the range is never shorter than a page.
    Scroller.SetCurveMax(static_cast<float>(std::max(page, Grid.RowCount() - 1)));
    Grid.SetTopRow(TopRow);   // held within the rows
    // Read back from the grid instead of using TopRow, which the grid may have corrected.
    Scroller.SetValue(Grid.TopRow());
}

void ScrollGridTo(TStringGrid& Grid, const tVScroller32& Scroller) {
    // Grid and scroller each report a change to the other. Writing only on a difference ends that
    // exchange once both hold the same row.
    if (Grid.TopRow() != Scroller.Value()) Grid.SetTopRow(Scroller.Value());
}

// Leaves an unchanged cell alone, so a periodic refill does not redraw the whole grid.
void PutCell(TStringGrid& Grid, int32_t Col, int32_t Row, const std::string& Text) {
    if (Grid.Cells(Col, Row) != Text) Grid.SetCells(Col, Row, Text);
}

// The columns of each header label over the racks' grid.
constexpr std::array<std::pair<int32_t, int32_t>, 4> IOHeaderColumns = {
    {{IOGridFirstSlot, IOGridFirstSlot + 7}, {IOGridFirstSlot + 8, IOGridFirstSlot + 15},
     {IOGridFirstVolts, IOGridFirstVolts + 3}, {IOGridFirstVolts + 4, IOGridFirstVolts + 7}}};
constexpr int32_t HeaderLabelHeight = 20;

} // namespace

// Scales the sizes the grid has at the moment, not its designed ones, so a further call scales the
// result of the one before. Call it once for a change of density.
void RefitDiagnosticsGrid(TStringGrid& Grid, tVScroller32& Scroller) {
    std::vector<int32_t> widths;
    // Widths and header height are collected before the default row height changes, then put back
    // in scaled form. The header thus keeps its own height instead of taking that of the other
    // rows.
    for (int32_t c = 0; c < Grid.ColCount(); ++c) widths.push_back(ScaleForDPI(Grid.ColWidths(c)));
    const int32_t header = ScaleForDPI(Grid.RowHeights(0));
    Grid.SetDefaultRowHeight(ScaleForDPI(Grid.DefaultRowHeight()));
    Grid.SetRowHeights(0, header);
    for (int32_t c = 0; c < Grid.ColCount(); ++c) Grid.SetColWidths(c, widths[size_t(c)]);
    // The scroller keeps its width and moves to the grid's present right edge. The number of
    // visible rows may have changed too, so the range is fitted again around the same top row.
    Scroller.SetBounds(Grid.Left() + Grid.Width(), Grid.Top(), Scroller.Width(), Grid.Height());
    FitScroller(Grid, Scroller, Grid.TopRow());
}

tDiagnosticsIOPage::tDiagnosticsIOPage(TComponent* Owner, TWinControl& Sheet) {
    IOGrid = PageGrid(Owner, Sheet, IOGridColumns, 2);
    // The grid starts 22 lower than the page margin to leave a strip for the header labels, and is
    // 22 shorter, so its bottom edge is still at 508.
    IOGrid->SetBounds(8, 8 + HeaderLabelHeight + 2, 612, 500 - HeaderLabelHeight - 2);
    for (int32_t c = 0; c < IOGridColumns; ++c) {
        IOGrid->SetColWidths(c, c == 0 ? 90 : c == 4 ? 80 : c < IOGridFirstSlot ? 34 : c < IOGridFirstVolts ? 62 : 40);
        IOGrid->SetCells(c, 0, IOGridHeaders[size_t(c)]);
    }
    ColourLikeSurfacesGrid(*IOGrid);
    // Set before the scroller and the labels exist, which is why IOGridTopLeftChanged tests both
    // for null.
    IOGrid->OnTopLeftChanged = [this](TObject* s) { IOGridTopLeftChanged(s); };
    IOScroller = GridScroller(Owner, Sheet, *IOGrid, [this](TObject* s) { IOScrollerChange(s); });
    // The button face darkened, white text in a white frame.
    const char* captions[] = {"input cards", "output cards", "PSU A", "PSU B"};
    for (size_t i = 0; i < HeaderLabels.size(); ++i) {
        // Position and width are placeholders; LayoutHeaderLabels sets the real ones once all four
        // labels exist.
        tPXLabel32* l = DiagnosticsPageLabel(Owner, Sheet, captions[i], 0, 0, 10, HeaderLabelHeight);
        l->SetColor(ScaleColour(ColorToRGB(clBtnFace), 0.3f));
        l->SetBorderColour1(clWhite);
        l->SetBorderColour2(clWhite);
        l->SetBorderSize(1);
        l->SetAlignment(taCenter);
        // An empty touch area, so the label offers nothing to press.
        l->TouchRect = {};
        HeaderLabels[i] = l;
    }
    LayoutHeaderLabels();
}

// Lays each label over the part of its column group that is in view and hides it when none is. It
// has to run again whenever the grid scrolls sideways or its columns change width.
void tDiagnosticsIOPage::LayoutHeaderLabels() {
    for (size_t i = 0; i < HeaderLabels.size(); ++i) {
        // The grid scrolls sideways: only the columns it shows count.
        TRect shown{};
        for (int32_t c = IOHeaderColumns[i].first; c <= IOHeaderColumns[i].second; ++c) {
            const TRect r = IOGrid->CellRect(c, 0);
            // A column scrolled out of view has an empty rectangle. The first visible column sets
            // the left edge and later ones only extend the right.
            if (r.Right <= r.Left) continue;
            if (shown.Right <= shown.Left) shown = r;
            else shown.Right = std::max(shown.Right, r.Right);
        }
        // The last visible column may be cut off, so the label ends where the cells do. A group
        // reaching from 300 to 486 in a client width of 450 gets a label 150 wide. With no column
        // in view, both edges stay 0 and the label is hidden.
        shown.Right = std::min(shown.Right, IOGrid->ClientWidth());
        tPXLabel32& l = *HeaderLabels[i];
        const bool visible = shown.Right > shown.Left;
        // The grid's frame lies around its cells.
        const int32_t frame = (IOGrid->Width() - IOGrid->ClientWidth()) / 2;
        if (visible)
            l.SetBounds(IOGrid->Left() + frame + shown.Left, IOGrid->Top() - l.Height() - 2, shown.Right - shown.Left,
                        l.Height());
        if (l.Visible() != visible) l.SetVisible(visible);
    }
}

// The grid is refitted first, because the labels are placed from its new column rectangles.
void tDiagnosticsIOPage::Rescale() {
    RefitDiagnosticsGrid(*IOGrid, *IOScroller);
    LayoutHeaderLabels();
}

// Grid row r belongs to rack r. A missing rack leaves its row blank instead of closing the gap, so
// the other racks keep their rows from one fill to the next.
void tDiagnosticsIOPage::FillIOGrid() {
    // Remembered before rows are added, so that the final fit can return the user to the same
    // place.
    const int32_t top = IOGrid->TopRow();
    for (int32_t r = 1; r < RackCount; ++r) {
        const std::optional<tIOGridRow> row = IOGridRow(r);
        if (!row) {
            // Rows the grid does not have yet need no clearing. If rack 1 is followed by rack 5,
            // racks 2 to 4 are skipped here and rack 5 then grows the grid to six rows, header
            // included.
            if (r < IOGrid->RowCount())
                for (int32_t c = 0; c < IOGridColumns; ++c) PutCell(*IOGrid, c, r, "");
            continue;
        }
        // The grid only grows; a rack that goes away leaves an empty row behind.
        if (IOGrid->RowCount() <= r) IOGrid->SetRowCount(r + 1);
        for (int32_t c = 0; c < IOGridColumns; ++c) PutCell(*IOGrid, c, r, (*row)[size_t(c)]);
    }
    FitScroller(*IOGrid, *IOScroller, top);
}

void tDiagnosticsIOPage::IOScrollerChange(TObject* Sender) {
    (void)Sender;
    ScrollGridTo(*IOGrid, *IOScroller);
}

void tDiagnosticsIOPage::IOGridTopLeftChanged(TObject* Sender) {
    (void)Sender;
    // The grid can move before the constructor has made the scroller. The comparison keeps a move
    // that came from the scroller from being sent back to it.
    if (IOScroller && IOScroller->Value() != IOGrid->TopRow()) IOScroller->SetValue(IOGrid->TopRow());
    if (HeaderLabels[0]) LayoutHeaderLabels();
}

// ---- Optocore page ----

tDiagnosticsOptocorePage::tDiagnosticsOptocorePage(TComponent* Owner, TWinControl& Sheet) {
    const std::array<int32_t, OptoGridColumns> widths = {40, 110, 30, 50, 50, 100, 40, 44};
    for (int32_t loop = 0; loop < 2; ++loop) {
        TStringGrid* g = PageGrid(Owner, Sheet, OptoGridColumns, 2);
        // The two grids lie one below the other, at 8 and 268, each 250 high, with a gap of 10
        // between them.
        g->SetBounds(8, 8 + loop * 260, 472, 250);
        for (int32_t c = 0; c < OptoGridColumns; ++c) {
            g->SetColWidths(c, widths[size_t(c)]);
            g->SetCells(c, 0, OptoGridHeaders[size_t(c)]);
        }
        ColourLikeSurfacesGrid(*g);
        (loop == 0 ? OptoAGrid : OptoBGrid) = g;
    }
    OptoAScroller = GridScroller(Owner, Sheet, *OptoAGrid, [this](TObject* s) { OptoAScrollerChange(s); });
    OptoBScroller = GridScroller(Owner, Sheet, *OptoBGrid, [this](TObject* s) { OptoBScrollerChange(s); });
    // Set after both scrollers exist, so no null test is needed. No comparison is needed either:
    // ScrollGridTo does nothing when the rows already agree, which ends the exchange.
    OptoAGrid->OnTopLeftChanged = [this](TObject*) { OptoAScroller->SetValue(OptoAGrid->TopRow()); };
    OptoBGrid->OnTopLeftChanged = [this](TObject*) { OptoBScroller->SetValue(OptoBGrid->TopRow()); };
}

// Loop 0 fills the upper grid and loop 1 the lower; other numbers are ignored. The grid is grown,
// written and only then cut to its final length, so that the blanking also reaches rows left from
// a longer list.
void tDiagnosticsOptocorePage::FillOptocoreGrid(int32_t Loop) {
    if (Loop < 0 || Loop > 1) return;
    TStringGrid& g = Loop == 0 ? *OptoAGrid : *OptoBGrid;
    tVScroller32& s = Loop == 0 ? *OptoAScroller : *OptoBScroller;
    const std::vector<tOptoGridRow> rows = OptocoreGridRows(Loop);
    const int32_t n = static_cast<int32_t>(rows.size());
    const int32_t top = g.TopRow();
    if (g.RowCount() < n + 1) g.SetRowCount(n + 1);
    for (int32_t r = 1; r < g.RowCount(); ++r)
        for (int32_t c = 0; c < OptoGridColumns; ++c) PutCell(g, c, r, r <= n ? rows[size_t(r - 1)][size_t(c)] : "");
    // Enough rows to fill the view, plus the header, and never fewer than two in all. If 12
    // entries drop to 3 with a page of 9, rows 4 to 12 are blanked first and the grid then shrinks
    // from 13 rows to 10.
    g.SetRowCount(std::max(std::max(s.PageSize(), n), 1) + 1);
    FitScroller(g, s, top);
}

void tDiagnosticsOptocorePage::OptoAScrollerChange(TObject* Sender) {
    (void)Sender;
    ScrollGridTo(*OptoAGrid, *OptoAScroller);
}

void tDiagnosticsOptocorePage::OptoBScrollerChange(TObject* Sender) {
    (void)Sender;
    ScrollGridTo(*OptoBGrid, *OptoBScroller);
}

void tDiagnosticsOptocorePage::Rescale() {
    RefitDiagnosticsGrid(*OptoAGrid, *OptoAScroller);
    RefitDiagnosticsGrid(*OptoBGrid, *OptoBScroller);
}

// ---- Surfaces page ----

tDiagnosticsSurfacesPage::tDiagnosticsSurfacesPage(TComponent* Owner, TWinControl& Sheet, bool ExtendedDiagnostics)
    : Cells(NewSurfaceGridCells(ExtendedDiagnostics)), FExtended(ExtendedDiagnostics) {
    SurfaceStatusGrid = PageGrid(Owner, Sheet, SurfaceGridColumns, 5);
    SurfaceStatusGrid->SetLeft(8);
    SurfaceStatusGrid->SetTop(40);
    // All drawing is done by SurfaceStatusGridDrawCell, which needs the colours in Cells as well
    // as the grid's texts.
    SurfaceStatusGrid->DefaultDrawing = false;
    SurfaceStatusGrid->SetGridLineWidth(1);
    SurfaceStatusGrid->GridLineColor = 0x505050;
    SurfaceStatusGrid->OnDrawCell = [this](TObject* s, int32_t c, int32_t r, const TRect& rect, TGridDrawState st) {
        SurfaceStatusGridDrawCell(s, c, r, rect, st);
    };
    // Column 11 stays in the grid at width 0 without the extended flag, so the column numbers are
    // the same in both modes.
    for (int32_t c = 0; c < SurfaceGridColumns; ++c)
        SurfaceStatusGrid->SetColWidths(c, c == 11 && !ExtendedDiagnostics ? 0 : SurfaceColumnWidths[size_t(c)]);
    const char* groups[] = {"IP Address", "Firmware", "Temperature", "Link Status", "Other"};
    for (size_t g = 0; g < GroupHeaders.size(); ++g) {
        GroupHeaders[g] = DiagnosticsPageLabel(Owner, Sheet, groups[g], 0, 0, 10, 20);
        GroupHeaders[g]->SetAlignment(taCenter);
    }
    ConnectionLogMemo = Make<TMemo>(Owner);
    ConnectionLogMemo->SetParent(&Sheet);
    ConnectionLogMemo->SetReadOnly(true);
    ConnectionLogMemo->SetColor(GridColour);
    ConnectionLogMemo->Font().SetColor(clWhite);
    // The order matters: ShowCells sets the number of rows, LayoutSurfaceTab sizes the grid from
    // them, and the memo is then placed below the result.
    ShowCells();
    LayoutSurfaceTab();
    ConnectionLogMemo->SetBounds(8, SurfaceStatusGrid->Top() + SurfaceStatusGrid->Height() + 12,
                                 SurfaceStatusGrid->Width(), 200);
    // The earlier log routine is kept so that AddConnectionLogLine can pass each text on to it and
    // the destructor can put it back.
    FOldLogProc = SurfaceConnectionLogProc();
    SurfaceConnectionLogProc() = [this](const std::string& Text) { AddConnectionLogLine(Text); };
}

// The installed routine holds this page's address and must not outlive it. Hooks nest, so if
// several pages were to hook the log, the last to do so would have to be the first destroyed.
tDiagnosticsSurfacesPage::~tDiagnosticsSurfacesPage() { SurfaceConnectionLogProc() = FOldLogProc; }

// Copies the model's texts into the grid, giving it as many rows as the model has. Cells must
// already be filled, as it is by the constructor's initialiser or by FillSurfaceGridCells.
void tDiagnosticsSurfacesPage::ShowCells() {
    const int32_t rows = static_cast<int32_t>(Cells.Cells.size());
    if (SurfaceStatusGrid->RowCount() != rows) SurfaceStatusGrid->SetRowCount(rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < SurfaceGridColumns; ++c) {
            const std::string& text = Cells.Cells[size_t(r)][size_t(c)];
            if (SurfaceStatusGrid->Cells(c, r) != text) SurfaceStatusGrid->SetCells(c, r, text);
        }
    // A cell can change colour while its text stays the same, and the cell writes above would miss
    // that, so the whole grid is redrawn.
    SurfaceStatusGrid->Invalidate();
}

void tDiagnosticsSurfacesPage::FillSurfacesGrid(uint32_t QuarterFrame) {
    FillSurfaceGridCells(Cells, FExtended, QuarterFrame);
    ShowCells();
    LayoutSurfaceTab();
}

void tDiagnosticsSurfacesPage::SurfaceStatusGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow,
                                                         const TRect& Rect, TGridDrawState State) {
    (void)Sender;
    (void)State;
    TCanvas& canvas = SurfaceStatusGrid->Canvas();
    const std::string text = SurfaceStatusGrid->Cells(ACol, ARow);
    canvas.Font.SetName("Tahoma");
    canvas.Font.SetSize(7);
    if (ARow == 0) {
        FillGradient(canvas, Rect, GradientStart, GradientEnd);
        canvas.Font.SetColor(clWhite);
        canvas.Font.SetStyle(fsBold);
    } else {
        canvas.Brush.Color = GridColour;
        canvas.FillRect(Rect);
        // "n/a" is shown in grey italics whatever colour the model gives the cell. The style is
        // set in both cases, as the canvas keeps it from cell to cell.
        const bool na = text == "n/a";
        canvas.Font.SetColor(na ? clGray : Cells.Colour(ACol, ARow));
        canvas.Font.SetStyle(na ? fsItalic : 0);
    }
    canvas.Brush.Style = bsClear;
    canvas.TextRect(Rect, Rect.Left + 3, Rect.Top + 3, text);
    canvas.Brush.Style = bsSolid;
}

// Makes the grid exactly as large as its rows and columns, then centres a header over each pair of
// columns. It depends on the current widths and row count, so it follows ShowCells.
void tDiagnosticsSurfacesPage::LayoutSurfaceTab() {
    TStringGrid& g = *SurfaceStatusGrid;
    int32_t width = 0, height = 0;
    for (int32_t c = 0; c < g.ColCount(); ++c) width += g.ColWidths(c) + g.GridLineWidth();
    for (int32_t r = 0; r < g.RowCount(); ++r) height += g.RowHeights(r) + g.GridLineWidth();
    // The extra 2 is a frame of one pixel on each side, which is why the column positions below
    // start at Left + 1.
    g.SetBounds(g.Left(), g.Top(), width + 2, height + 2);
    const auto left = [&](int32_t Col) {
        int32_t x = g.Left() + 1;
        for (int32_t c = 0; c < Col; ++c) x += g.ColWidths(c) + g.GridLineWidth();
        return x;
    };
    const std::array<std::pair<int32_t, int32_t>, 5> ranges = {{{2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}}};
    for (size_t i = 0; i < ranges.size(); ++i) {
        const int32_t from = left(ranges[i].first), to = left(ranges[i].second + 1);
        int32_t w = to - from;
        // Without the CPU load the "Other" header covers two thirds of its designed width.
        if (i == 4 && !FExtended) w = (left(ranges[i].first) + (g.ColWidths(10) + g.ColWidths(12)) * 2 / 3) - from;
        GroupHeaders[i]->SetBounds(from, g.Top() - 22, std::max(w, 1), 20);
    }
}

void tDiagnosticsSurfacesPage::AddConnectionLogLine(const std::string& Text) {
    // The earlier routine gets the text first and in every case; a hidden memo stops only this
    // page's own copy.
    if (FOldLogProc) FOldLogProc(Text);
    if (!ConnectionLogMemo->Visible()) return;
    ConnectionLogMemo->AddLine(FormatText("%s: %s", DateTimeText(LocalTimeNow()).c_str(), Text.c_str()));
}

// ---- Queues page ----

tDiagnosticsQueuesPage::tDiagnosticsQueuesPage(TComponent* Owner, TWinControl& Sheet, bool ExtendedDiagnostics) {
    const char* captions[TraceCount] = {"From Surface:", "To Surface:", "Input Processing", "To Engine",
                                        "Tallies",       "Automation",  "From Network",     "To Network"};
    // The position in captions is the trace number that zx::StoreTraces passes back, so the two
    // orders must agree. Rows are 62 apart with bevels 50 high, which leaves 12 between them.
    for (int32_t t = 0; t < TraceCount; ++t) {
        const int32_t top = 12 + t * 62;
        Labels[size_t(t)] = DiagnosticsPageLabel(Owner, Sheet, captions[t], 8, top, 140, 20);
        auto* bevel = Make<tPXBevel32>(Owner);
        bevel->SetParent(&Sheet);
        bevel->SetBounds(150, top, 482, 50);
        bevel->SetBorderSize(1);
        Bevels[size_t(t)] = bevel;
        Traces[size_t(t)] = Make<tTrace>(Owner, *bevel);
        Traces[size_t(t)]->ExtendedColours = ExtendedDiagnostics;
    }
    FromSurfaceLabel = DiagnosticsPageLabel(Owner, Sheet, "", 8, 34, 140, 20);
    ToSurfaceLabel = DiagnosticsPageLabel(Owner, Sheet, "", 8, 96, 140, 20);
    // Sits 22 below the caption of trace 3, "To Engine", at 220. The two surface labels lie in the
    // same way under traces 0 and 1.
    EngineQueueLabel = DiagnosticsPageLabel(Owner, Sheet, "", 8, 12 + 3 * 62 + 22, 140, 20);
}

void tDiagnosticsQueuesPage::StoreTraces(tDiagnosticsPanelValues& Values, uint32_t QuarterFrame) {
    // The namespace is needed, since the plain name would find this method instead of the free
    // function. The callback receives each trace number with its level and must stay within the
    // Traces array.
    zx::StoreTraces(Values, QuarterFrame, [this](int32_t t, uint8_t Level) { Traces[size_t(t)]->SetValue(Level); });
    FromSurfaceLabel->SetCaption(Values.FromSurfaceText);
    ToSurfaceLabel->SetCaption(Values.ToSurfaceText);
}

void tDiagnosticsQueuesPage::DisplayTraces() {
    for (tTrace* t : Traces) t->UpdatePaint();
}

// The counts are read at the moment of the call and are not part of the stored traces.
void tDiagnosticsQueuesPage::GetEngineQueueSizes() {
    int32_t in = 0, out = 0;
    EngineMessengerQueueCounts(in, out);
    EngineQueueLabel->SetCaption("in " + std::to_string(in) + " out " + std::to_string(out));
}

// ---- Logging page ----

tDiagnosticsLoggingPage::tDiagnosticsLoggingPage(TComponent* Owner, TWinControl& Sheet, TNotifyEvent Execute)
    : ExecuteCommand(std::move(Execute)) {
    struct tRow {
        const char* Caption;
        uint16_t SubID;
        int32_t Left, Top;
    };
    const tRow rows[] = {
        {"Audio Messages", dcLogAudio, 8, 8},         {"All Messages", dcLogAllAudio, 140, 8},
        {"Include Meters", dcLogAudioMeters, 272, 8}, {"Serial Messages", dcLogSerial, 8, 52},
        {"Error Messages", dcLogErrors, 140, 52},      {"Tally Messages", dcLogTallies, 272, 52},
        {"Network Messages", dcLogNetwork, 8, 96},    {"Waves Messages", dcLogWaves, 140, 96},
        {"Opto Messages", dcLogOptocoreEvents, 272, 96},    {"OSC Messages", dcLogOSC, 8, 140},
        {"KPX Messages", dcLogKPX, 140, 140},         {"Log Surface_Objects", dcLogSurfaceObjects, 8, 184},
        {"Include Meters", dcLogSurfaceLCDMeters, 140, 184},
    };
    for (const tRow& r : rows) {
        tPXButton32* b = DiagnosticsPageButton(Owner, Sheet, r.Caption, r.Left, r.Top, 126, true,
                                    [this](TObject* s) { CommandButtonChange(s); });
        // Section in the upper 16 bits, SubID in the lower: section 2 with SubID 0x10 would give
        // 0x00020010. CommandButtonChange ignores a button whose header is 0.
        b->MessageHeader = uint32_t{DiagnosticsCommandSection} << 16 | r.SubID;
        CommandButtons.push_back({r.SubID, b});
    }
    // These lookups need the finished list. UpdateButtons uses the three pointers without a test,
    // so their SubIDs have to stay in the table above.
    AllMessagesButton = ButtonOf(dcLogAllAudio);
    AudioMetersButton = ButtonOf(dcLogAudioMeters);
    SurfaceMetersButton = ButtonOf(dcLogSurfaceLCDMeters);
    TemperatureLogButton = DiagnosticsPageButton(Owner, Sheet, "Temperature Log", 272, 184, 126, true,
                                      [this](TObject* s) { TemperatureLogButtonChange(s); });
    SpecificMessageButton = DiagnosticsPageButton(Owner, Sheet, "Specific Message", 8, 236, 126, true,
                                       [this](TObject* s) { SpecificMessageButtonChange(s); });
    LogHeaderEdit1 = Make<TEdit>(Owner);
    LogHeaderEdit1->SetParent(&Sheet);
    LogHeaderEdit1->SetBounds(140, 240, 126, 28);
    LogHeaderEdit2 = Make<TEdit>(Owner);
    LogHeaderEdit2->SetParent(&Sheet);
    LogHeaderEdit2->SetBounds(272, 240, 126, 28);
    DiagnosticsPageLabel(Owner, Sheet, "leave Chan/PBB blank for any", 404, 244, 220, 20);
    CycleMetersButton = DiagnosticsPageButton(Owner, Sheet, "Cycle Meters", 8, 288, 126, true,
                                   [this](TObject* s) { CycleMetersButtonChange(s); });
    ListMetersButton = DiagnosticsPageButton(Owner, Sheet, "List Meters", 140, 288, 126, false,
                                  [this](TObject* s) { ListMetersButtonChange(s); });
    ListChannelsButton = DiagnosticsPageButton(Owner, Sheet, "List_Channels", 272, 288, 126, false,
                                    [this](TObject* s) { ListChannelsButtonChange(s); });
    ListSurfaceObjectsButton = DiagnosticsPageButton(Owner, Sheet, "List Surface_Objects", 404, 288, 126, false,
                                          [this](TObject* s) { ListSurfaceObjectsButtonChange(s); });
    ListSharcFXResourcesButton = DiagnosticsPageButton(Owner, Sheet, "List Sharc FX_Resources", 404, 424, 126, false,
                                            [this](TObject* s) { ListSharcFXResourcesButtonChange(s); });
    CommandsMemo = Make<TMemo>(Owner);
    CommandsMemo->SetParent(&Sheet);
    CommandsMemo->SetBounds(8, 380, 390, 120);
    DiagnosticsPageLabel(Owner, Sheet, "enter commands in format", 8, 336, 390, 20);
    DiagnosticsPageLabel(Owner, Sheet, "0x00000000 then value as hex (0x), dec or float (.)", 8, 356, 390, 20);
    SendCommandsButton = DiagnosticsPageButton(Owner, Sheet, "Send_Commands", 404, 380, 126, false,
                                    [this](TObject* s) { SendCommandsButtonChange(s); });
    RemoteDevicesButton = DiagnosticsPageButton(Owner, Sheet, "Remote Devices", 404, 8, 126, true,
                                     [this](TObject* s) { RemoteDevicesButtonChange(s); });
    // Set from the manager here only; UpdateButtons does not refresh this button.
    RemoteDevicesButton->SetValue(IODeviceManager().LogMessages ? 1 : 0);
    ExportControllersButton = DiagnosticsPageButton(Owner, Sheet, "Export Audio_Controllers", 404, 336, 126, false,
                                         [this](TObject* s) { ExportControllersButtonChange(s); });
    ExportControllersButton->SetVisible(DiagnosticsConsole().ControllerExport);
    MorseDiagsButton = DiagnosticsPageButton(Owner, Sheet, "Morse Diags", 404, 424, 126, true,
                                  [this](TObject* s) { MorseDiagsButtonChange(s); });
    // It has the same place as the List Sharc FX_Resources button, so the two cannot be shown
    // together.
    MorseDiagsButton->SetVisible(false);
    DiagnosticsPageLabel(Owner, Sheet, "Send 0..255", 536, 336, 100, 20);
    SendRotary = Make<tRotary32>(Owner);
    SendRotary->SetParent(&Sheet);
    SendRotary->SetBounds(536, 358, 40, 40);
    SendRotary->OnChange = [this](TObject* s) { SendRotaryChange(s); };
    SendValueLabel = DiagnosticsPageLabel(Owner, Sheet, "", 580, 366, 56, 24);
    DiagnosticsPageLabel(Owner, Sheet, "with header", 536, 404, 100, 20);
    SendHeaderEdit1 = Make<TEdit>(Owner);
    SendHeaderEdit1->SetParent(&Sheet);
    SendHeaderEdit1->SetBounds(536, 426, 100, 28);
    SendHeaderEdit2 = Make<TEdit>(Owner);
    SendHeaderEdit2->SetParent(&Sheet);
    SendHeaderEdit2->SetBounds(536, 458, 100, 28);
    // A filter that is set shows in the header edits.
    const tEngineHeader& watch = EngineMessageState().EngineLogWatch;
    // A half of the filter that is 0 leaves its edit empty.
    if (watch.ID32() != 0) LogHeaderEdit1->SetText(FilterWordText(watch.ID32()));
    if (watch.IDhi() != 0) LogHeaderEdit2->SetText(FilterWordText(watch.IDhi()));
    // Comes last because it writes to the temperature and specific message buttons as well as
    // those in the table.
    UpdateButtons();
}

tPXButton32* tDiagnosticsLoggingPage::ButtonOf(uint16_t SubID) const {
    for (const tCommandButton& c : CommandButtons)
        if (c.SubID == SubID) return c.Button;
    return nullptr;
}

// Sets the buttons from the flags, never the other way round, so a flag changed by another route
// shows up at the next call. The meter and all-messages buttons are enabled only while the log
// they add to is on.
void tDiagnosticsLoggingPage::UpdateButtons() {
    for (const tCommandButton& c : CommandButtons) {
        const int32_t v = DiagnosticsLogging(c.SubID) ? 1 : 0;
        if (c.Button->Value() != v) c.Button->SetValue(v);
    }
    const bool audio = DiagnosticsLogging(dcLogAudio);
    AllMessagesButton->SetEnabled(audio);
    AudioMetersButton->SetEnabled(audio);
    SurfaceMetersButton->SetEnabled(DiagnosticsLogging(dcLogSurfaceObjects));
    TemperatureLogButton->SetValue(DiagnosticsLogState().TemperatureLogOn ? 1 : 0);
    const tEngineHeader& watch = EngineMessageState().EngineLogWatch;
    // The filter counts as on when either half is not zero.
    SpecificMessageButton->SetValue(watch.ID32() != 0 || watch.IDhi() != 0 ? 1 : 0);
}

void tDiagnosticsLoggingPage::CommandButtonChange(TObject* Sender) {
    auto* b = dynamic_cast<tPXButton32*>(Sender);
    if (!b || b->MessageHeader == 0) return;
    // The command may change the flag or leave it as it was. Updating afterwards shows the
    // outcome, and puts the button back if nothing changed.
    if (ExecuteCommand) ExecuteCommand(Sender);
    UpdateButtons();
}

void tDiagnosticsLoggingPage::TemperatureLogButtonChange(TObject* Sender) {
    (void)Sender;
    DiagnosticsLogState().TemperatureLogOn = TemperatureLogButton->Value() != 0;
}

void tDiagnosticsLoggingPage::SpecificMessageButtonChange(TObject* Sender) {
    (void)Sender;
    tEngineHeader& watch = EngineMessageState().EngineLogWatch;
    // Cleared in both cases: switching off leaves no filter, and switching on starts with nothing
    // left from the last one. The edits are read only at this moment, so a later change to them
    // needs the button switched off and on again.
    watch = tEngineHeader{};
    if (SpecificMessageButton->Value() != 0) {
        watch.SetID32(SpecificMessageWord1(LogHeaderEdit1->Text()));
        watch.SetIDhi(HexEditValue(LogHeaderEdit2->Text()));
    }
    // If both edits come out as 0 there is nothing to filter for, and the button goes back to off.
    SpecificMessageButton->SetValue(watch.ID32() != 0 || watch.IDhi() != 0 ? 1 : 0);
}

void tDiagnosticsLoggingPage::CycleMetersButtonChange(TObject* Sender) {
    (void)Sender;
    DMAList().SetCycleMeters(CycleMetersButton->Value() != 0);
}

void tDiagnosticsLoggingPage::ListMetersButtonChange(TObject* Sender) {
    (void)Sender;
    DMAList().Report();
}

void tDiagnosticsLoggingPage::ListChannelsButtonChange(TObject* Sender) {
    (void)Sender;
    if (tConsole* c = Console()) c->ListChannels();
}

void tDiagnosticsLoggingPage::ListSurfaceObjectsButtonChange(TObject* Sender) {
    (void)Sender;
    if (tSurface* s = GlobalSurface()) s->ListObjects(false);
}

void tDiagnosticsLoggingPage::ListSharcFXResourcesButtonChange(TObject* Sender) {
    (void)Sender;
    // Two processors from 2; kind 3 numbers them from 4, kind 5 has one, numbered 3.
    const uint8_t kind = DiagnosticsConsole().EngineHardwareKind;
    const int32_t count = kind == 5 ? 1 : 2;
    const int32_t first = kind == 3 ? 4 : kind == 5 ? 3 : 2;
    // The displayed number and the manager index are separate: for kind 3, managers 0 and 1 are
    // listed as SHARC 4 and 5, and for kind 5, manager 0 as SHARC 3.
    for (int32_t i = 0; i < count; ++i) {
        CallMessageProc("SHARC " + std::to_string(first + i));
        std::vector<std::string> lines;
        FXAccounts().Managers[size_t(i)].ListResources(lines);
        for (const std::string& line : lines) CallMessageProc(line);
    }
}

void tDiagnosticsLoggingPage::SendCommandsButtonChange(TObject* Sender) {
    (void)Sender;
    for (const std::string& line : CommandsMemo->Lines()) ExecuteEngineCommandLine(line, 0);
}

void tDiagnosticsLoggingPage::RemoteDevicesButtonChange(TObject* Sender) {
    (void)Sender;
    IODeviceManager().LogMessages = RemoteDevicesButton->Value() != 0;
}

void tDiagnosticsLoggingPage::ExportControllersButtonChange(TObject* Sender) {
    (void)Sender;
    // A change to 0 does nothing, so resetting the button on the next line cannot start a second
    // export.
    if (ExportControllersButton->Value() == 0) return;
    ExportControllersButton->SetValue(0);
    ExportChannelTypeDefinitions();
}

// Sends the rotary's value each time it is turned, under the header typed in the two edits. The
// edits are read on every change, so a new header applies from the next turn.
void tDiagnosticsLoggingPage::SendRotaryChange(TObject* Sender) {
    (void)Sender;
    const uint32_t word1 = HexEditValue(SendHeaderEdit1->Text()), word2 = HexEditValue(SendHeaderEdit2->Text());
    // Without a header nothing is sent, and the label keeps the last value that was.
    if (word1 == 0 && word2 == 0) return;
    tEngineHeader header{};
    header.SetID32(word1);
    header.SetIDhi(word2);
    // Holds the value within a byte's range, so 300 is sent and shown as 255.
    const int32_t value = std::clamp(SendRotary->Value(), 0, 255);
    SendEngineMessage(header, static_cast<uint32_t>(value));
    SendValueLabel->SetCaption(std::to_string(value));
}

void tDiagnosticsLoggingPage::MorseDiagsButtonChange(TObject* Sender) {
    (void)Sender;
    MorseDiags = MorseDiagsButton->Value() != 0;
    tEngineHeader header{};
    InitEngineHeader(32, header);
    SendEngineMessage(header, MorseDiags ? 1 : 0);
    // Switching on sends a second message after the first, with the header set up afresh for it;
    // switching off sends just the one with value 0.
    if (MorseDiags) {
        InitEngineHeader(31, header);
        SendEngineMessage(header, 0);
    }
}

} // namespace zx
