/*
 * Shows a list as rows of a grid with its own scroller, and lets the user scroll, pick, select and
 * edit items and size the columns. FillGrid has FillRow write each item's row and then fits the
 * row count and the scroller to the list. Touches and mouse clicks meet in GridTouched, which
 * leads to SelectRow or SelectHeader. SetAction switches between plain viewing, an edit mode with
 * an in-place editor and keypad, and a select mode that exists as long as SelectList does. Item i
 * stands in grid row i + 1, below one header row, and an ActiveRow of 0 means that no row is
 * active. Column widths go into a table shared by the list forms, which is written to the settings
 * file at program end.
 */
#include "ui/ListForms.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "platform/IniFiles.h"
#include "platform/Version.h"
#include "ui/FormControls.h"
#include "ui/CellKeypad.h"
#include "ui/TouchServices.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr TColor DarkFormColour = 0x282828;
// Reading and writing both cap the column count with this, so a column past the 36th keeps its
// designed width.
constexpr size_t MaxStoredWidths = 36;

// A tick or a cross on a transparent square, for the confirm and cancel buttons.
std::shared_ptr<TBitmap32> MarkGlyph(int32_t Size, bool Tick) {
    // The strokes are fractions of Size: at 20 the tick runs from (3, 11) down to (8, 16) and up
    // to (17, 4).
    auto b = std::make_shared<TBitmap32>(Size, Size);
    b->Clear(0);
    b->DrawMode = dmBlend;
    const TColor32 c = Color32(0xFF, 0xFF, 0xFF);
    const float s = float(Size);
    if (Tick) {
        b->LineAA(s * 0.15f, s * 0.55f, s * 0.4f, s * 0.8f, c, 2.0f);
        b->LineAA(s * 0.4f, s * 0.8f, s * 0.85f, s * 0.2f, c, 2.0f);
    } else {
        b->LineAA(s * 0.2f, s * 0.2f, s * 0.8f, s * 0.8f, c, 2.0f);
        b->LineAA(s * 0.8f, s * 0.2f, s * 0.2f, s * 0.8f, c, 2.0f);
    }
    return b;
}

tPXButton32* MakeSelectButton(TListForm* Form, TWinControl* Parent, const char* Name, const char* Caption,
                              int32_t Top, int32_t Height) {
    auto* b = Make<tPXButton32>(Form);
    b->SetName(Name);
    b->SetParent(Parent);
    b->SetBounds(4, Top, 102, Height);
    // A latching button keeps its value after the touch, which is why the confirm and cancel
    // handlers put it back to 0.
    b->SetLatching(true);
    b->SetCaption(Caption);
    return b;
}

} // namespace

// ---- The shown list ----

const tListItem* tShownList::ItemAt(int32_t Index) const {
    // An unset list, a missing accessor and an index out of range all give null, so callers can
    // pass an unchecked index.
    if (!FList || !FItemAt || Index < 0 || Index >= FList->Count()) return nullptr;
    return FItemAt(Index);
}

int32_t tShownList::IndexOf(const tListItem* Item) const {
    if (!Item) return -1;
    // A linear search through the accessor; -1 means that the item is not, or no longer, in the
    // list.
    for (int32_t i = 0; i < Count(); ++i)
        if (ItemAt(i) == Item) return i;
    return -1;
}

// EditorExit casts the in-place editor to this type to let its keypad go; with another type the
// cast would give null.
TEdit* TListGrid::CreateEditor() { return Make<tPXEdit32>(this); }

// ---- Globals ----

tListFormsGlobals& ListFormsGlobals() {
    static tListFormsGlobals g;
    return g;
}

void ResetListFormsGlobals() { ListFormsGlobals() = tListFormsGlobals{}; }

void SaveListColumnWidths() {
    auto& table = ListFormsGlobals().ListColWidths;
    if (!Globals().SettingsFile.empty() && !table.empty()) {
        TIniFile ini(Globals().SettingsFile);
        for (const tListColWidthsRec& rec : table) {
            if (rec.FormName.size() == 0) continue;
            // Trailing zeros are dropped but zeros in between are kept, so that positions still
            // match columns: widths 75, 24, 0, 274, 0 are stored as 75,24,0,274.
            size_t last = 0;   // widths up to the last stored one, at least the first
            for (size_t i = 0; i < rec.ColWidths.size(); ++i)
                if (rec.ColWidths[i] != 0) last = i;
            std::string value = std::to_string(rec.SoftwareVersion) + "," + std::to_string(rec.SortColumn);
            // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a
            // copy beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
            for (size_t i = 0; i <= last; ++i) value += "," + std::to_string(rec.ColWidths[i]);
#include "platform/GccFalseWarningsEnd.h"
            ini.WriteString("ListColumnWidths", rec.FormName.str(), value);
        }
    }
    // The table is emptied even when nothing was written, so a second call has nothing to save.
    table.clear();
}

// ---- Creation ----

TListForm::TListForm(TComponent* AOwner, tShownList AList) : TTouchForm(AOwner), List(AList) {
    // The grid is built first, because the scroller takes its position from the grid's bounds.
    // Colours, stored widths and the panel's styling wait for FormCreate.
    SetName("ListForm");
    SetBounds(Left(), Top(), 410, 340);

    Grid = Make<TListGrid>(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    Grid->SetBorderWidth(1);
    Grid->SetColCount(3);
    Grid->SetRowCount(13);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    Grid->SetGridLineWidth(0);
    Grid->SetDefaultRowHeight(22);
    Grid->SetColWidths(0, 75);
    Grid->SetColWidths(1, 24);
    Grid->SetColWidths(2, 274);
    Grid->SetColor(0xBBB0AE);
    Grid->SetOptions(goFixedVertLine | goFixedHorzLine | goColSizing | goTabs);
    // Styling takes 6 pixels off the form's height (a lower title, a border): 12 item rows remain.
    Grid->SetBounds(2, 34, 75 + 24 + 274 + 2, 16 + 22 * 12 + 2 + 6);
    Grid->Anchors = akLeft | akTop | akRight | akBottom;
    Grid->OnDrawCell = [this](TObject* S, int32_t C, int32_t R, const TRect& Rc, TGridDrawState St) {
        GridDrawCell(S, C, R, Rc, St);
    };
    Grid->OnKeyDown = [this](TObject* S, uint16_t& K, TShiftState Sh) { GridKeyDown(S, K, Sh); };
    Grid->OnKeyPress = [this](TObject* S, char& K) { GridKeyPress(S, K); };
    Grid->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
        GridMouseDown(S, B, Sh, X, Y);
    };
    Grid->OnSelectCell = [this](TObject* S, int32_t C, int32_t R, bool& Can) { GridSelectCell(S, C, R, Can); };
    Grid->OnTopLeftChanged = [this](TObject* S) { GridTopLeftChanged(S); };
    // The header row is lower than the item rows.
    Grid->SetRowHeights(0, 16);
    // The width is passed by reference, so the handler can limit it before the grid uses it.
    Grid->OnColumnResized = [this](TObject* S, int32_t C, int32_t& W) { GridColumnResized(S, C, W); };
    // Keys go to the grid as soon as the form is shown or touched.
    SetActiveControl(Grid);

    Scroller = Make<tVScroller32>(this);
    Scroller->SetName("Scroller");
    Scroller->SetParent(this);
    Scroller->SetBounds(Grid->Left() + Grid->Width(), Grid->Top(), 22, Grid->Height());
    Scroller->Anchors = akTop | akRight | akBottom;
    // Starting at 1 makes the scroller's value equal to the grid's top row, as row 0 is the
    // header.
    Scroller->SetCurveMin(1);
    Scroller->SetCurveMax(100);
    Scroller->SetPageSize(10);
    Scroller->SetValue(1);
    Scroller->OnChange = [this](TObject* S) { ScrollerChange(S); };

    ResetWidthsButton = Make<tPXButton32>(this);
    ResetWidthsButton->SetName("ResetWidthsButton");
    ResetWidthsButton->SetParent(this);
    ResetWidthsButton->SetBounds(2, 2, 48, 20);
    ResetWidthsButton->SetCaption("RESET_WIDTHS");
    FitCaption(*ResetWidthsButton, 2);   // "RESET" over "WIDTHS" in a 48 × 20 key
    ResetWidthsButton->OnChange = [this](TObject* S) { ResetWidthsButtonChange(S); };

    SelectPanel = Make<TPanel>(this);
    SelectPanel->SetName("SelectPanel");
    SelectPanel->SetParent(this);
    SelectPanel->SetBounds(ClientWidth() - 2 - 110, 34, 110, 156);
    SelectPanel->Anchors = akTop | akRight;
    SelectPanel->BevelOuter = bvNone;
    // Hidden until SetAction enters a select mode.
    SelectPanel->Hide();
    // This button has no handler: SelectRow reads its value when a row is touched.
    SelectRangeButton = MakeSelectButton(this, SelectPanel, "SelectRangeButton", "select_range", 4, 30);
    SelectAllButton = MakeSelectButton(this, SelectPanel, "SelectAllButton", "select_all", 38, 30);
    SelectAllButton->OnChange = [this](TObject* S) { SelectAllButtonChange(S); };
    SelectConfirmButton = MakeSelectButton(this, SelectPanel, "SelectConfirmButton", "      confirm", 74, 35);
    // Stays disabled until UpdateSelection finds at least one selected item.
    SelectConfirmButton->SetEnabled(false);
    SelectConfirmButton->OnChange = [this](TObject* S) { SelectConfirmButtonChange(S); };
    SelectCancelButton = MakeSelectButton(this, SelectPanel, "SelectCancelButton", "     cancel", 115, 35);
    SelectCancelButton->OnChange = [this](TObject* S) { SelectCancelButtonChange(S); };
    SelectConfirmButton->SetGlyphs(MarkGlyph(20, true));
    SelectConfirmButton->SetNumGlyphs(1);
    SelectConfirmButton->SetGlyphLeft(6);
    SelectConfirmButton->SetGlyphTop(8);
    SelectCancelButton->SetGlyphs(MarkGlyph(20, false));
    SelectCancelButton->SetNumGlyphs(1);
    SelectCancelButton->SetGlyphLeft(6);
}

void TListForm::FormCreate(TObject* Sender) {
    // The bevel colours are derived from the form's colour: 1.6 times for the bright edge, 0.4
    // times for the dark one.
    if (DarkenColours) {
        Grid->SetColor(ScaleColour(Grid->Color(), 0.3f));
        Grid->Font().SetColor(clWhite);
        SetBrightColour(ScaleColour(DarkFormColour, 1.6f));
        HeadColour = DarkFormColour;
        DarkColour = ScaleColour(DarkFormColour, 0.4f);
        Scroller->SetColor(DarkFormColour);
    } else {
        // The designed form colour: the style sheet is applied later.
        SetBrightColour(ScaleColour(Color(), 1.6f));
        HeadColour = Color();
        DarkColour = ScaleColour(Color(), 0.4f);
    }
    // These are read after the darkening above, so that they follow whichever scheme was chosen.
    ActiveColour = ScaleColour(Grid->Color(), 1.4f);
    CellColour = Grid->Color();
    TextColour = Grid->Font().Color();
    if (!KeepDesignedStyle) {
        DontRescale = true;
        ResetWidthsButton->SetBounds(1, 0, ResetWidthsButton->Width(), ResetWidthsButton->Height());
    }
    if (Grid->Options() & goColSizing) {
        // The designed widths must be noted before ReadColWidths replaces them; ResetWidths goes
        // back to these.
        DefaultColWidths.clear();
        for (int32_t c = 0; c < Grid->ColCount(); ++c) DefaultColWidths.push_back(Grid->ColWidths(c));
        if (TouchFormsGlobals().RestoreFormPlacements) ReadColWidths();
    } else {
        ResetWidthsButton->SetVisible(false);
        // With no widths to reset, the titles take over the button's place. For a width of 48 they
        // move left by 49 and widen by 49, so their right edges stay put.
        const int32_t grow = ResetWidthsButton->Width() + 1;
        for (tPXLabel32* title : {TitleLabel1, TitleLabel2})
            title->SetBounds(title->Left() - grow, title->Top(), title->Width() + grow, title->Height());
    }
    ApplyStylingToSelectPanel();
    TTouchForm::FormCreate(Sender);
}

void TListForm::ApplyStylingToSelectPanel() {
    // FormCreate has already set DontRescale unless KeepDesignedStyle is on, so the panel is
    // scaled here just for forms that keep the designed style.
    if (!DontRescale)
        SelectPanel->SetBounds(ScaleForDPI(SelectPanel->Left()), ScaleForDPI(SelectPanel->Top()),
                               ScaleForDPI(SelectPanel->Width()), ScaleForDPI(SelectPanel->Height()));
    SelectPanel->SetColor(0x454545);
    for (tPXButton32* b : {SelectRangeButton, SelectAllButton}) {
        b->SetColor(clBlack);
        b->SetBorderColour1(clNone);
        b->SetBorderColour2(clNone);
        b->SetBorderSize(0);
        b->Font().SetColor(clWhite);
        b->SetActiveColour(0xE97941);
        b->SetCaption(StandardButtonTextCase(b->Caption()));
    }
    for (tPXButton32* b : {SelectConfirmButton, SelectCancelButton}) {
        b->SetHeight(35);
        b->SetColor(clBlack);
        b->SetBorderColour1(clNone);
        b->SetBorderColour2(clNone);
        b->SetBorderSize(0);
        b->Font().SetColor(clWhite);
        // The glyph covers 6 to 26, so the text starts at 30. This replaces the leading spaces of
        // the designed captions, which are stripped below.
        b->SetTextLeft(30);
        b->SetTextTop(0);
        b->SetAlignment(taLeftJustify);
        b->SetActiveColour(clBlack);
        b->SetCaption(StandardButtonTextCase(StripSpaces(b->Caption())));
    }
    SelectCancelButton->SetGlyphTop(8);
}

void TListForm::FormClose(TObject* Sender, TCloseAction& CloseAction) {
    // Ending the mode first lets the keypad go and drops the selection before the base class
    // closes the form.
    SetAction(0);
    TTouchForm::FormClose(Sender, CloseAction);
}

void TListForm::FormDestroy(TObject* Sender) {
    // The widths are read from the grid, so this has to run while the grid still exists.
    if (Grid->Options() & goColSizing) WriteColWidths();
    TTouchForm::FormDestroy(Sender);
}

// ---- Filling ----

void TListForm::GetValues() { FillGrid(); }

int32_t TListForm::PageRows() const {
    // The lower limit of 1 guards the division against a row height of 0.
    const int32_t rowHeight = std::max(1, Grid->DefaultRowHeight());
    // Counts whole item rows; a partly visible one is left out. A height of 288 with a header of
    // 16 and rows of 22 gives 270 / 22 = 12. A grid lower than its header gives 0.
    return std::max(0, (Grid->Height() - Grid->RowHeights(0) * Grid->FixedRows() - 2) / rowHeight);
}

// Derived forms have to supply this, as FillGrid and RefreshRow rely on it to write the texts of
// one row.
void TListForm::FillRow(int32_t /*ARow*/) { throw EAbstractError("Abstract Error"); }

void TListForm::RefreshRow(int32_t ARow) { FillRow(ARow); }

void TListForm::FillGrid() {
    if (!List) return;
    const int32_t fixed = Grid->FixedRows();
    const int32_t n = List.Count();
    // Rows are added before filling, so that every FillRow has a row to write to; surplus rows are
    // removed afterwards.
    if (fixed + n > Grid->RowCount()) Grid->SetRowCount(fixed + n);
    for (int32_t i = 0; i < n; ++i) FillRow(fixed + i);
    const int32_t page = PageRows();
    // Rows below the last item would keep old texts. With 5 items and a page of 12, rows 6 to 12
    // are cleared.
    for (int32_t r = fixed + n; r < std::min(fixed + page, Grid->RowCount()); ++r) Grid->ClearRow(r);
    // The grid keeps at least a full page of rows, so a short list still fills the window with
    // empty lines.
    const int32_t keep = std::max(n, page);
    if (Grid->RowCount() > keep + fixed) Grid->SetRowCount(keep + fixed);
    // The cursor could otherwise rest on an empty row after the list has become shorter.
    if (n > 0 && Grid->Row() > n + fixed - 1) Grid->SetRow(n + fixed - 1);
    UpdateScroller();
}

void TListForm::UpdateScroller() {
    const int32_t fixed = Grid->FixedRows();
    const int32_t page = PageRows();
    const int32_t n = List.Count();
    Scroller->SetPageSize(page);
    // With 20 items, a page of 12 and a minimum of 1 the maximum is 20, the row of the last item.
    // A list shorter than a page counts as one page.
    Scroller->SetCurveMax(float(std::max(page, n) - 1) + Scroller->CurveMin());
    // Avoids an empty gap below the last item: with 20 items and a page of 12 the top row can be
    // 20 + 1 - 12 = 9 at most. For short lists it falls back to the first item row.
    if (n + fixed - page < Grid->TopRow()) Grid->SetTopRow(std::max(fixed, n + fixed - page));
    Scroller->SetValue(Grid->TopRow());
}

void TListForm::FormResize(TObject* Sender) {
    TTouchForm::FormResize(Sender);
    if (!Grid || !Scroller) return;   // still being built
    const int32_t rows = Grid->FixedRows() + PageRows();
    // Rows are only added here; surplus ones go at the next FillGrid.
    if (Grid->RowCount() < rows) Grid->SetRowCount(rows);
    UpdateScroller();
}

void TListForm::RepaintGrid() { Grid->Invalidate(); }

void TListForm::RepaintItem(int32_t Index) {
    const int32_t row = Index + 1;
    // An index without an item is ignored.
    if (row < 1 || row > List.Count()) return;
    for (int32_t c = 0; c < Grid->ColCount(); ++c) Grid->InvalidateRect(Grid->CellRect(c, row));
}

// ---- Scrolling ----

void TListForm::ScrollGrid(int32_t Index) {
    // Index is the item wanted at the top. With 20 items and a page of 12 it is limited to 8, so
    // the last page stays full.
    const int32_t last = std::max(0, List.Count() - PageRows());
    Grid->SetTopRow(Grid->FixedRows() + std::max(0, std::min(Index, last)));
}

// Together with GridTopLeftChanged this keeps grid and scroller in step, whichever of the two was
// moved.
void TListForm::ScrollerChange(TObject* /*Sender*/) { ScrollGrid(Scroller->Value() - Grid->FixedRows()); }

void TListForm::GridTopLeftChanged(TObject* /*Sender*/) { Scroller->SetValue(Grid->TopRow()); }

void TListForm::SetActiveRow(int32_t ARow) {
    ActiveRow = ARow;
    // Row 0 clears the active row but leaves the grid's own cursor where it is.
    if (ARow != 0) {
        const int32_t top = Grid->TopRow();
        // Worked out before SetRow, which may itself scroll the grid and so hide that the row was
        // out of view.
        const bool shown = ARow >= top && ARow < top + Grid->VisibleRowCount();
        Grid->SetRow(ARow);
        // Brings a row that was out of view to the top, or as near to it as the last page allows.
        if (!shown) ScrollGrid(ARow - 1);
        else Scroller->SetValue(Grid->TopRow());
    }
    Grid->Invalidate();
}

// ---- Drawing ----

bool TListForm::VerticalLinesShown(int32_t /*ACol*/, int32_t /*ARow*/) { return (Grid->Options() & goVertLine) != 0; }

bool TListForm::IsSelected(int32_t ARow) {
    // Without a select mode there is no SelectList, and no row counts as selected.
    if (!SelectList) return false;
    const int32_t index = ARow - Grid->FixedRows();
    if (index < 0 || index >= List.Count()) return false;
    return SelectList->IndexOf(List.ItemAt(index)) >= 0;
}

bool TListForm::CellHighlighted(int32_t ACol, int32_t ARow) {
    if (ARow == 0) return false;
    // In a select mode the selected rows are lit. Otherwise it is the active row, except while
    // editing, when the in-place editor marks the spot.
    const bool candidate = IsSelected(ARow) || (!SelectList && ARow == ActiveRow && !InEditAction());
    if (!candidate) return false;
    // Without vertical lines the whole row lights up; with them just the cell in the current
    // column, unless the grid selects whole rows.
    return !VerticalLinesShown(ACol, ARow) || ACol == Grid->Col() || (Grid->Options() & goRowSelect);
}

void TListForm::SetCellFont(TFont& AFont, int32_t /*ACol*/, int32_t ARow) {
    if (ARow < Grid->FixedRows()) {
        AFont.SetSize(ScaleForDPI(8));
        // White grid text is the mark of the darkened scheme, where DarkColour would be hard to
        // read on the header.
        AFont.SetColor(Grid->Font().Color() == clWhite ? clSilver : DarkColour);
    } else {
        AFont.SetColor(TextColour);
    }
}

void TListForm::GridDrawCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, const TRect& Rect,
                             TGridDrawState /*State*/) {
    TCanvas& c = Grid->Canvas();
    TRect r = Rect;
    // The last column may reach beyond the visible area; its fill and text are cut there.
    if (ACol == Grid->ColCount() - 1) r.Right = std::min(r.Right, Grid->ClientWidth());
    const bool highlighted = CellHighlighted(ACol, ARow);
    const bool lines = VerticalLinesShown(ACol, ARow);
    TColor brush, first, second;
    int32_t shift = 0;
    if (highlighted) {
        // Swapping the dark and bright edges and moving the text by one pixel makes the cell look
        // pressed in.
        brush = ActiveColour;
        first = DarkColour;
        second = GetBrightColour();
        shift = 1;
    } else {
        brush = ARow < Grid->FixedRows() ? HeadColour : CellColour;
        first = GetBrightColour();
        second = DarkColour;
    }
    c.Brush.Style = bsSolid;
    c.Brush.Color = brush;
    c.FillRect(r);
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.Pen.Color = first;
    c.MoveTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
    // Without vertical lines the side edges are drawn at the outer columns alone, so an item row
    // looks like one continuous bar.
    if (ARow == 0 || ACol == 0 || lines) {
        c.MoveTo(r.Left, r.Top);
        c.LineTo(r.Left, r.Bottom);
    }
    // The font is set afresh for every cell, since SetCellFont changes just parts of it and the
    // header's size would otherwise carry over.
    c.Font.Assign(Grid->Font());
    SetCellFont(c.Font, ACol, ARow);
    c.Brush.Style = bsClear;
    // Without a TextOffset, item text starts at (2, 3) from the cell's corner, highlighted text at
    // (3, 4) and header text at (3, 1).
    const int32_t x = r.Left + TextOffset.X + 2 + (ARow == 0 ? 1 : 0) + shift;
    const int32_t y = r.Top + TextOffset.Y + 3 - (ARow == 0 ? 2 : 0) + shift;
    c.TextRect(r, x, y, Grid->Cells(ACol, ARow));
    // The bottom and right edges come after the text, so that it cannot paint over them.
    c.Pen.Color = second;
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Right, r.Bottom - 1);
    if (ARow == 0 || ACol == Grid->ColCount() - 1 || lines) {
        // The right edge follows the column's real width, not the rectangle cut above.
        const int32_t right = r.Left + Grid->ColWidths(ACol) - 1;
        c.MoveTo(right, r.Top);
        c.LineTo(right, r.Bottom);
    }
}

// ---- Touch and selection ----

void TListForm::TouchForm(uint8_t State, int32_t X, int32_t Y) {
    // The base class may free the form while handling the touch. The token then no longer locks,
    // and no member may be used.
    std::weak_ptr<bool> alive = AliveToken();
    TTouchForm::TouchForm(State, X, Y);
    if (!alive.lock() || State != tsTouch) return;
    const TRect b = Grid->BoundsRect();
    // Touches arrive in form co-ordinates; taking off the grid's position and border gives the
    // ones GridMouseDown gets directly.
    if (X >= b.Left && X < b.Right && Y >= b.Top && Y < b.Bottom)
        GridTouched(X - b.Left - Grid->BorderWidth(), Y - b.Top - Grid->BorderWidth());
}

void TListForm::GridMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/, TShiftState /*Shift*/, int32_t X,
                              int32_t Y) {
    GridTouched(X, Y);
}

int32_t TListForm::ColFromX(int32_t X) const {
    int32_t col, row;
    // Height 0 lies in the header, so the answer does not depend on the list's length; -1 means
    // beside the columns.
    if (!Grid->MouseToCell(X, 0, col, row)) return -1;
    return col;
}

void TListForm::GridTouched(int32_t X, int32_t Y) {
    int32_t col, row;
    if (!Grid->MouseToCell(X, Y, col, row)) return;
    const int32_t header = Grid->RowHeights(0) * Grid->FixedRows();
    // The row is computed from the scroll position: at Y = 60 with a header of 16, rows of 22 and
    // top row 1 it is 44 / 22 + 1 = 3.
    if (Y >= header) SelectRow(col, (Y - header) / std::max(1, Grid->DefaultRowHeight()) + Grid->TopRow());
    else SelectHeader(col);
}

void TListForm::SelectHeader(int32_t /*ACol*/) {}

void TListForm::SelectRow(int32_t ACol, int32_t ARow) {
    // Empty rows below the last item do not react.
    if (ARow < 1 || ARow > List.Count()) return;
    // Kept before SetActiveRow overwrites it, because a range starts at the row touched before.
    const int32_t previous = ActiveRow;
    std::weak_ptr<bool> alive = AliveToken();
    SetActiveRow(ARow);
    if (SelectList) {
        const int32_t fixed = Grid->FixedRows();
        // A range needs two rows of different state, and the earlier row's state spreads to the
        // touched one. If row 3 is selected and row 7 is touched, items 2 to 6 become selected. In
        // other cases the touched row alone changes over.
        if (previous > 0 && SelectRangeButton->Value() != 0 && IsSelected(previous) != IsSelected(ARow)) {
            SetSelectList(std::min(previous, ARow) - fixed, std::max(previous, ARow) - fixed, false,
                          IsSelected(previous));
        } else {
            SetSelectList(ARow - fixed, ARow - fixed, false, !IsSelected(ARow));
        }
    }
    if (!alive.lock()) return;
    RepaintGrid();
    if (InEditAction()) {
        // While editing, the cursor moves only to columns that may be edited.
        if (InByteSet(EditColumns, ACol)) {
            Grid->SetRow(ARow);
            Grid->SetCol(ACol);
        }
    } else if (VerticalLinesShown(ACol, ARow) && ACol >= Grid->FixedCols()) {
        Grid->SetRow(ARow);
        Grid->SetCol(ACol);
    }
}

void TListForm::SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool /*ToNetwork*/, bool Include) {
    if (!SelectList) return;
    // The ends may come in either order and are cut to the list; for an empty list the loop does
    // not run.
    const int32_t from = std::max(0, std::min(FirstIndex, LastIndex));
    const int32_t to = std::min(List.Count() - 1, std::max(FirstIndex, LastIndex));
    for (int32_t i = from; i <= to; ++i) {
        const tListItem* item = List.ItemAt(i);
        // Testing first keeps an item from being added twice.
        const bool selected = SelectList->IndexOf(item) >= 0;
        if (Include && !selected) SelectList->Add(item);
        else if (!Include && selected) SelectList->FreeItem(item);
    }
    RepaintGrid();
    UpdateSelection();
}

void TListForm::UpdateSelection() {
    const int32_t n = List.Count();
    const int32_t selected = SelectList ? SelectList->Count() : 0;
    // The button shows as pressed when every item is selected, however that came about; an empty
    // list does not count.
    SelectAllButton->SetValue(n > 0 && selected >= n ? 1 : 0);
    SelectConfirmButton->SetEnabled(selected > 0);
}

void TListForm::SelectAllButtonChange(TObject* /*Sender*/) {
    // Pressed selects every item, released deselects every item.
    SetSelectList(0, List.Count() - 1, false, SelectAllButton->Value() != 0);
}

void TListForm::SelectConfirmButtonChange(TObject* /*Sender*/) {
    // This drops SelectList, so work that needs the selection, such as DeleteSelection, has to
    // come before it.
    SetAction(0);
    SelectConfirmButton->SetValue(0);
}

void TListForm::SelectCancelButtonChange(TObject* /*Sender*/) {
    SetAction(0);
    SelectCancelButton->SetValue(0);
}

void TListForm::DeleteSelection() {
    if (SelectList) {
        // The header packs two 16-bit values: 0x00120034 is passed on as 0x12 and 0x34.
        const uint32_t command = SelectConfirmButton->MessageHeader;
        std::weak_ptr<bool> alive = AliveToken();
        // The command can end the select mode, so SelectList itself is tested again on each pass.
        while (SelectList && SelectList->Count() > 0) {
            const tListItem* item = SelectList->Items(0);
            // Taking the item out before the command runs makes the loop end even if the command
            // removes nothing.
            SelectList->FreeItem(item);
            // The index is looked up afresh each time, as every deletion moves the items behind
            // it.
            const int32_t index = List.IndexOf(item);
            CommandList().Execute(uint16_t(command >> 16), uint16_t(command & 0xFFFF), index, 0, true);
            // The command may have freed the form, in which case nothing below may run.
            if (!alive.lock()) return;
        }
    }
    SelectConfirmButton->SetValue(0);
    // The old number could now stand for a different item.
    ActiveRow = 0;
    FillGrid();
    const int32_t fixed = Grid->FixedRows();
    const int32_t n = List.Count();
    const int32_t lastTop = n - PageRows();
    if (Grid->TopRow() - fixed > lastTop) ScrollGrid(lastTop);
    if (n > 0 && Grid->Row() > n + fixed - 1) Grid->SetRow(n + fixed - 1);
}

// ---- Action modes ----

void TListForm::SetAction(int32_t Mode) {
    // Any running mode is left first. Asking for the mode that was running therefore ends it and
    // starts nothing, so a repeated call works as a switch.
    const int32_t previous = Action;
    if (Action != 0) {
        if (InEditAction()) {
            // The keypad is let go while the in-place editor still exists; EditorExit needs it to
            // find the keypad.
            if (Grid->InplaceEditor()) EditorExit(Grid->Col(), Grid->Row());
            Grid->SetEditorMode(false);
            Grid->SetOptions(Grid->Options() & ~(goEditing | goAlwaysShowEditor));
            SetActiveRow(0);
            Grid->Invalidate();
        }
        if (InSelectAction()) {
            SelectPanel->Hide();
            SelectAllButton->SetValue(0);
            SelectConfirmButton->SetEnabled(false);
            SelectList.reset();
            RepaintGrid();
        }
        // Cleared after both blocks, because their tests depend on the mode being left.
        Action = 0;
    }
    if (Mode == 0 || Mode == previous) return;
    Action = uint16_t(Mode);
    // With an empty list the mode is entered, but no editor opens.
    if (InEditAction() && List.Count() > 0) {
        if (ActiveRow == 0) ActiveRow = 1;
        ActivateEditor(DefaultEditColumn, ActiveRow);
    }
    if (InSelectAction()) {
        // Modes in the HideSelectionForm set select without showing the panel.
        if (!InByteSet(HideSelectionForm, Mode)) SelectPanel->Show();
        SelectList = std::make_unique<tSelectList>(List.Count(), "SelectList");
        // The entries are items of List, so the selection must not free them when it is dropped.
        SelectList->AutoFree = false;
        // Without an active row, the first touch toggles a single item and cannot start a range.
        SetActiveRow(0);
        RepaintGrid();
    }
}

void TListForm::ActivateEditor(int32_t ACol, int32_t ARow) {
    const int32_t n = List.Count();
    Grid->SetCol(ACol);
    // Limits the row to the items; 0 stands for an empty list and opens no editor.
    ARow = n > 0 ? std::max(1, std::min(ARow, n)) : 0;
    if (ARow != 0) Grid->SetRow(ARow);
    // If the editor is already open, moving the cursor above is enough.
    if (ARow == 0 || Grid->EditorShown()) return;
    Grid->SetOptions(Grid->Options() | goEditing | goAlwaysShowEditor);
    Grid->SetEditorMode(true);
    TEdit* editor = Grid->InplaceEditor();
    if (!editor) return;
    // The darkened scheme gives the grid white text, which the editor must not take over.
    if (Grid->Font().Color() == clWhite) editor->Font().SetColor(clBlack);
    editor->SetHeight(Grid->RowHeights(Grid->Row()));
    editor->OnKeyDown = [this](TObject* S, uint16_t& Key, TShiftState Shift) {
        std::weak_ptr<bool> alive = AliveToken();
        GridKeyDown(S, Key, Shift);
        // GridKeyDown comes first and may end the mode or free the form, so both form and editor
        // are checked before the grid gets the key.
        if (alive.lock() && Grid->InplaceEditor()) Grid->EditorKeyDown(Key, Shift);
    };
    ShowCellKeypad(*Grid, Grid->Col(), Grid->Row(), KeypadAbove ? 1 : 0);
}

void TListForm::EditorExit(int32_t /*ACol*/, int32_t /*ARow*/) {
    if (Grid->InplaceEditor()) TouchCalls().HideTextKeypad(dynamic_cast<tPXEdit32*>(Grid->InplaceEditor()));
}

void TListForm::GridSelectCell(TObject* /*Sender*/, int32_t ACol, int32_t ARow, bool& CanSelect) {
    const bool itemRow = ARow >= 1 && ARow <= List.Count();
    // With vertical lines any cell of an item row can be chosen; without them, just an editable
    // column during an edit mode.
    if (VerticalLinesShown(ACol, ARow)) CanSelect = List && itemRow;
    else CanSelect = InEditAction() && InByteSet(EditColumns, ACol) && itemRow;
    // The rest concerns an open editor moving from cell to cell.
    if (!Grid->EditorShown() || !(Grid->Options() & goEditing)) return;
    if (CanSelect) {
        // The old cell lets its keypad go before one is shown for the new cell.
        EditorExit(Grid->Col(), Grid->Row());
        if (Grid->InplaceEditor()) {
            // Where the cell will be once the grid has scrolled to it.
            int32_t col = ACol, row = ARow;
            // With top row 5 and target row 4, the grid scrolls by one and row 4 ends up where row
            // 5 is now, so the keypad is placed by row 5. The other cases work alike.
            if (ARow < Grid->TopRow()) row = ARow + 1;
            else if (ACol < Grid->LeftCol()) col = ACol + 1;
            else if (ARow >= Grid->TopRow() + Grid->VisibleRowCount()) row = ARow - 1;
            ShowCellKeypad(*Grid, col, row, KeypadAbove ? 1 : 0);
        }
    } else if (ACol == Grid->Col() + 1 && ARow == Grid->Row() && Grid->Row() + 1 < Grid->RowCount()) {
        // Moving right past the last editable column goes on at the row below.
        Grid->SetRow(Grid->Row() + 1);
    }
}

void TListForm::GridKeyDown(TObject* /*Sender*/, uint16_t& Key, TShiftState Shift) {
    // Changing the key itself makes the grid move up or down a row instead of to the next column.
    if (Key == VK_TAB && TabVertical) Key = (Shift & ssShift) ? VK_UP : VK_DOWN;
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && Action != 0) {
        const bool escape = Key == VK_ESCAPE;
        if (InEditAction()) {
            TEdit* editor = Grid->InplaceEditor();
            // Escape gives up the change: the text no longer counts as modified, and RefreshRow
            // writes the item's own text back.
            if (escape && editor) editor->SetModified(false);
            EditorExit(Grid->Col(), Grid->Row());
            if (escape) RefreshRow(Grid->Row());
        }
        // Marks the key as used, so that nothing after this handler acts on it.
        Key = 0;
        SetAction(0);
    }
}

void TListForm::GridKeyPress(TObject* /*Sender*/, char& /*Key*/) {}

// ---- Column widths ----

void TListForm::GridColumnResized(TObject* /*Sender*/, int32_t ACol, int32_t& NewWidth) {
    const int32_t last = Grid->ColCount() - 1;
    // The grid still has the old width here, as NewWidth is applied after this handler.
    const int32_t old = Grid->ColWidths(ACol);
    const bool shift = ShiftKeyDown();
    if (shift && InByteSet(AutoSizeCols, ACol)) {
        // With Shift held, every column in the AutoSizeCols set gets the same width.
        for (int32_t c = 0; c <= last; ++c)
            if (c != ACol && InByteSet(AutoSizeCols, c)) Grid->SetColWidths(c, NewWidth);
        return;
    }
    // A fixed total needs another column to make up the difference, and the last one has no
    // neighbour.
    if (!FixedWidth || ACol >= last) return;
    if (shift) {
        // With Shift the last column makes up the difference: if a column grows from 75 to 95, a
        // last one of 274 shrinks to 254.
        Grid->SetColWidths(last, Grid->ColWidths(last) + old - NewWidth);
    } else {
        const int32_t next = Grid->ColWidths(ACol + 1);
        // The neighbour keeps at least 2 pixels: for widths of 75 and 24 the new width is held to
        // 97, which leaves the neighbour 24 + 75 - 97 = 2.
        NewWidth = std::min(NewWidth, old + next - 2);
        Grid->SetColWidths(ACol + 1, next + old - NewWidth);
    }
}

void TListForm::ResetWidthsButtonChange(TObject* /*Sender*/) { ResetWidths(); }

void TListForm::ResetWidths() {
    // Columns added since FormCreate have no noted width and get the grid's default.
    for (int32_t c = 0; c < Grid->ColCount(); ++c)
        Grid->SetColWidths(c, size_t(c) < DefaultColWidths.size() ? DefaultColWidths[size_t(c)] : Grid->DefaultColWidth());
    if (Resizable()) SetWidth(DefaultPosition.Right);
}

namespace {

// The record of a form: names are kept cut to 31 characters, so they are compared so.
tListColWidthsRec* FindColWidths(const std::string& Name) {
    // The result points into the table, so it must not be kept past SaveListColumnWidths, which
    // empties it.
    tShortString<31> key;
    key = Name;
    for (tListColWidthsRec& rec : ListFormsGlobals().ListColWidths)
        if (rec.FormName == key) return &rec;
    return nullptr;
}

} // namespace

void TListForm::ReadColWidths() {
    const tListColWidthsRec* rec = FindColWidths(Name());
    if (!rec) return;
    const size_t n = std::min(MaxStoredWidths, size_t(std::max(0, Grid->ColCount())));
    // A 0 stands for no stored width and leaves the designed one in place.
    for (size_t c = 0; c < n; ++c)
        if (rec->ColWidths[c] != 0) Grid->SetColWidths(int32_t(c), rec->ColWidths[c]);
    SortColumn = int8_t(rec->SortColumn);
}

void TListForm::WriteColWidths() {
    static bool saveAtExit = false;
    // The flag is shared by all list forms, so the exit handler is registered once however many of
    // them close.
    if (!saveAtExit) {
        // Written out once at program end.
        saveAtExit = true;
        std::atexit([] { SaveListColumnWidths(); });
    }
    // Forms of the same name share one record, and the one closed last decides its widths.
    tListColWidthsRec* rec = FindColWidths(Name());
    if (!rec) {
        ListFormsGlobals().ListColWidths.emplace_back();
        rec = &ListFormsGlobals().ListColWidths.back();
        rec->FormName = Name();
    }
    rec->SoftwareVersion = ProgramVersion().Build;
    rec->SortColumn = SortColumn;
    // Clears widths left from an earlier write that had more columns.
    rec->ColWidths.fill(0);
    const size_t n = std::min(MaxStoredWidths, size_t(std::max(0, Grid->ColCount())));
    for (size_t c = 0; c < n; ++c) rec->ColWidths[c] = Grid->ColWidths(int32_t(c));
}

// ---- Scaling ----

void TListForm::Rescale() {
    const int32_t ppi = TouchServices().PixelsPerInch;
    // The design is made for 96 pixels per inch, so nothing changes there.
    if (ppi == 96) return;
    ScaleBy(ppi, 96);
    RescaleGrid(*Grid, *Scroller, Grid->RowCount());
}

void TListForm::RescaleGrid(TStringGrid& AGrid, tVScroller32& AScroller, int32_t ARowCount) {
    // Read before the default row height changes and set again afterwards, so the header keeps a
    // height of its own.
    const int32_t header = ScaleForDPI(AGrid.RowHeights(0));
    AGrid.SetDefaultRowHeight(ScaleForDPI(AGrid.DefaultRowHeight()));
    if (AGrid.RowCount() > 0) AGrid.SetRowHeights(0, header);
    int32_t sum = 0;
    for (int32_t c = 0; c < AGrid.ColCount(); ++c) {
        AGrid.SetColWidths(c, ScaleForDPI(AGrid.ColWidths(c)));
        sum += AGrid.ColWidths(c);
    }
    const int32_t oldWidth = AGrid.Width();
    // The header counts as one of ARowCount: a header of 16, rows of 22 and 13 rows give 16 + 264
    // + 2 = 282.
    const int32_t height = header + AGrid.DefaultRowHeight() * (ARowCount - 1) + 2;
    AGrid.SetBounds(AGrid.Left(), AGrid.Top(), sum + 2, height);
    // The scroller moves by as much as the grid has widened, and so stays at its right edge.
    AScroller.SetBounds(AScroller.Left() + AGrid.Width() - oldWidth, AScroller.Top(), AScroller.Width(), height);
}

[[maybe_unused]] const bool ListFormsResetRegistered = RegisterUnitReset("ListForms", &ResetListFormsGlobals);

} // namespace zx
