/*
 * Implements a string grid: a table of texts and object pointers with fixed leading rows and
 * columns, scrolling, selection, column sizing and one in-place editor. Keys, wheel and mouse lead
 * to FocusCell, which clamps the target, asks SelectCell, moves the current cell, scrolls it into
 * view and has the editor follow. Painting, hit testing and editor placement share the same
 * geometry, built from the sizes, the line widths and the first shown row and column. Changes to
 * counts or sizes go through ClampCurrent, so that the current cell, anchor and scroll position
 * stay within the grid.
 */
#include "platform/widgets/Grids.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWheelEvent>

#include <algorithm>

#include "platform/widgets/WidgetBridge_p.h"

namespace zx {

namespace {

// How near a header line the pointer must be to size its column.
constexpr int32_t SizingMargin = 3;

TShiftState ShiftOfModifiers(Qt::KeyboardModifiers Mods) {
    TShiftState s = 0;
    if (Mods & Qt::ShiftModifier) s |= ssShift;
    if (Mods & Qt::AltModifier) s |= ssAlt;
    if (Mods & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

// Returns 0 for a key the grid does not take from here; the event filter then lets the event go on
// to the widget.
uint16_t GridKeyOf(int Key) {
    switch (Key) {
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_F2: return VK_F2;
    default: return 0;
    }
}

// Wheel turns and the keys the window layer does not translate reach the grid through this.
class TGridEventFilter : public QObject {
public:
    // The widget is the QObject parent, so Qt deletes the filter together with the widget. The
    // token tells whether the grid still exists when an event arrives.
    TGridEventFilter(TStringGrid* Grid, QObject* Parent) : QObject(Parent), FGrid(Grid), FAlive(Grid->AliveToken()) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (!FAlive.lock()) return QObject::eventFilter(Watched, E);
        if (E->type() == QEvent::Wheel) {
            auto* w = static_cast<QWheelEvent*>(E);
            int32_t delta = w->angleDelta().y();
            // A turn with no vertical part, such as a purely sideways one, is left to the widget.
            if (delta == 0) return false;
            QPointF p = w->position();
            bool consumed = true;
            CalledByToolkit(
                [&] {
                    consumed = FGrid->DoMouseWheel(ShiftOfModifiers(w->modifiers()), delta, {int32_t(p.x()), int32_t(p.y())});
                },
                ReportOutOfMemory);
            return consumed;
        }
        if (E->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(E);
            uint16_t key = GridKeyOf(k->key());
            if (key == 0) return false;
            // KeyDown may set the key to 0, but that reaches just this local copy. The event
            // counts as handled whatever the grid did with it.
            CalledByToolkit([&] { FGrid->KeyDown(key, ShiftOfModifiers(k->modifiers())); }, ReportOutOfMemory);
            return true;
        }
        return QObject::eventFilter(Watched, E);
    }

private:
    TStringGrid* FGrid;
    std::weak_ptr<bool> FAlive;
};

} // namespace

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
    // Called with the counts the fields already hold, to allocate the cells, widths and heights.
    // SetColCount and SetRowCount would skip an unchanged count and allocate nothing.
    SetGridSize(FColCount, FRowCount);
    // Arrow keys always, Tab when the options ask for it.
    SetMessageHandler(WM_GETDLGCODE, [this](TMessage& M) {
        M.Result = DLGC_WANTARROWS | ((FOptions & goTabs) ? DLGC_WANTTAB : 0);
    });
    InstallWheelFilter();
}

void TStringGrid::BeforeDestruction() {
    // Later calls during the teardown test this pointer and so leave the editor alone.
    FEditor = nullptr;   // freed with the grid's other components
    TWinControl::BeforeDestruction();
}

void TStringGrid::InstallWheelFilter() {
    // The flag allows one filter per grid; a second one would handle each wheel turn and key
    // twice. Without a widget the flag stays false, so a later call can still install it.
    if (FWheelFilter) return;
    if (QWidget* w = TWidgetBridge::WidgetOf(*this)) {
        w->installEventFilter(new TGridEventFilter(this, w));
        FWheelFilter = true;
    }
}

// ---- Size ----

void TStringGrid::SetGridSize(int32_t Cols, int32_t Rows) {
    // Negative counts become 0. The object pointers are not owned: those of cells that are cut off
    // are dropped, not freed.
    Cols = std::max(0, Cols);
    Rows = std::max(0, Rows);
    // Cells keep their text where the grid still has them.
    std::vector<std::string> cells(size_t(Cols) * size_t(Rows));
    std::vector<TObject*> objects(size_t(Cols) * size_t(Rows), nullptr);
    const size_t oldCols = FColWidths.empty() ? 0 : size_t(FColCount);
    if (!FCells.empty())
        for (int32_t r = 0; r < std::min(Rows, FRowCount); ++r)
            for (int32_t c = 0; c < std::min(Cols, FColCount); ++c) {
                // Cells lie row by row, so a new column count moves nearly all of them. Going from
                // 3 to 5 columns, the cell in column 1 of row 2 moves from index 2 * 3 + 1 = 7 to
                // 2 * 5 + 1 = 11.
                size_t from = size_t(r) * oldCols + size_t(c), to = size_t(r) * size_t(Cols) + size_t(c);
                cells[to] = std::move(FCells[from]);
                objects[to] = FObjects[from];
            }
    FCells = std::move(cells);
    FObjects = std::move(objects);
    // Columns that remain keep their own width and new ones get the default. A column removed and
    // added again has lost its old width.
    FColWidths.resize(size_t(Cols), FDefaultColWidth);
    FRowHeights.resize(size_t(Rows), FDefaultRowHeight);
    FColCount = Cols;
    FRowCount = Rows;
    // At least one column stays outside the fixed part, unless there are no columns at all.
    FFixedCols = std::min(FFixedCols, std::max(0, Cols - 1));
    FFixedRows = std::min(FFixedRows, std::max(0, Rows - 1));
    // Runs after the counts and sizes are in place, because it computes the scroll limits from
    // them.
    ClampCurrent();
    Invalidate();
}

// Brings the current cell, the anchor and the scroll position back into range after a change of
// counts, sizes or client area. In a grid without cells they rest at 0, so a current column of 0
// does not prove that a column exists. OnTopLeftChanged is raised when the scroll position had to
// move.
void TStringGrid::ClampCurrent() {
    auto clampTo = [](int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); };
    int32_t lastCol = std::max(FFixedCols, FColCount - 1), lastRow = std::max(FFixedRows, FRowCount - 1);
    FCol = clampTo(FCol, FFixedCols, lastCol);
    FRow = clampTo(FRow, FFixedRows, lastRow);
    FAnchorCol = clampTo(FAnchorCol, FFixedCols, lastCol);
    FAnchorRow = clampTo(FAnchorRow, FFixedRows, lastRow);
    int32_t top = clampTo(FTopRow, FFixedRows, std::max(FFixedRows, MaxTopRow()));
    int32_t left = clampTo(FLeftCol, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
    if (top != FTopRow || left != FLeftCol) {
        FTopRow = top;
        FLeftCol = left;
        TopLeftChanged();
    }
}

void TStringGrid::SetColCount(int32_t Value) {
    if (Value != FColCount) SetGridSize(Value, FRowCount);
}

void TStringGrid::SetRowCount(int32_t Value) {
    if (Value != FRowCount) SetGridSize(FColCount, Value);
}

// The value is held below the column count: asking for 9 of 5 columns gives 4. Since FLeftCol is
// set before ClampCurrent compares it, this reset does not itself raise OnTopLeftChanged.
void TStringGrid::SetFixedCols(int32_t Value) {
    FFixedCols = std::max(0, std::min(Value, FColCount - 1));
    // The scrolled part starts again right after the fixed columns.
    FLeftCol = FFixedCols;
    ClampCurrent();
    Invalidate();
}

void TStringGrid::SetFixedRows(int32_t Value) {
    FFixedRows = std::max(0, std::min(Value, FRowCount - 1));
    FTopRow = FFixedRows;
    ClampCurrent();
    Invalidate();
}

// Overwrites the widths set for single columns too, and is the width of columns added later.
void TStringGrid::SetDefaultColWidth(int32_t Value) {
    FDefaultColWidth = std::max(0, Value);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    ClampCurrent();
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int32_t Value) {
    FDefaultRowHeight = std::max(0, Value);
    std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
    ClampCurrent();
    Invalidate();
}

int32_t TStringGrid::ColWidths(int32_t ACol) const {
    return ACol >= 0 && ACol < FColCount ? FColWidths[size_t(ACol)] : FDefaultColWidth;
}

void TStringGrid::SetColWidths(int32_t ACol, int32_t Value) {
    if (ACol < 0 || ACol >= FColCount) return;
    FColWidths[size_t(ACol)] = std::max(0, Value);
    // New widths change how far the grid can scroll, so the position is corrected first and the
    // editor is then placed by the final one.
    ClampCurrent();
    UpdateEditor();
    Invalidate();
}

int32_t TStringGrid::RowHeights(int32_t ARow) const {
    return ARow >= 0 && ARow < FRowCount ? FRowHeights[size_t(ARow)] : FDefaultRowHeight;
}

void TStringGrid::SetRowHeights(int32_t ARow, int32_t Value) {
    if (ARow < 0 || ARow >= FRowCount) return;
    FRowHeights[size_t(ARow)] = std::max(0, Value);
    ClampCurrent();
    UpdateEditor();
    Invalidate();
}

void TStringGrid::SetGridLineWidth(int32_t Value) {
    FGridLineWidth = std::max(0, Value);
    ClampCurrent();
    Invalidate();
}

void TStringGrid::SetOptions(TGridOptions Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    // HideEditor leaves FEditorMode as it is. ShowEditor opens at the current cell and takes the
    // focus if the grid can have it.
    if (!(FOptions & goEditing)) HideEditor();
    else if (FOptions & goAlwaysShowEditor) ShowEditor();
    Invalidate();
}

void TStringGrid::Resize() {
    TWinControl::Resize();
    if (FColWidths.empty()) return;   // still being built
    // A larger client area lowers the highest useful top row, so a grid scrolled to its end moves
    // back and fills the new space with earlier rows.
    ClampCurrent();
    UpdateEditor();
}

// ---- Cells ----

std::string TStringGrid::Cells(int32_t ACol, int32_t ARow) const {
    // A position outside the grid reads as an empty text, just like an empty cell.
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return {};
    return FCells[size_t(ARow) * size_t(FColCount) + size_t(ACol)];
}

void TStringGrid::SetCells(int32_t ACol, int32_t ARow, const std::string& Value) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return;
    std::string& cell = FCells[size_t(ARow) * size_t(FColCount) + size_t(ACol)];
    if (cell == Value) return;
    // Stored before the editor gets the text: if the editor then reports a change, StoreEditorText
    // finds the same text in the cell and raises no OnSetEditText.
    cell = Value;
    // An open editor on the cell shows the new text.
    if (FEditor && EditorShown() && ACol == FEditCol && ARow == FEditRow && FEditor->Text() != Value)
        FEditor->SetText(Value);
    InvalidateRect(CellRect(ACol, ARow));
}

TObject* TStringGrid::Objects(int32_t ACol, int32_t ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return nullptr;
    return FObjects[size_t(ARow) * size_t(FColCount) + size_t(ACol)];
}

// The grid keeps the bare pointer. A replaced object is not freed, so its lifetime is the caller's
// concern.
void TStringGrid::SetObjects(int32_t ACol, int32_t ARow, TObject* Value) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return;
    FObjects[size_t(ARow) * size_t(FColCount) + size_t(ACol)] = Value;
    InvalidateRect(CellRect(ACol, ARow));
}

void TStringGrid::ClearRow(int32_t ARow) {
    // SetCells and SetObjects check the row, so a row outside the grid changes nothing.
    for (int32_t c = 0; c < FColCount; ++c) {
        SetCells(c, ARow, "");
        SetObjects(c, ARow, nullptr);
    }
}

// ---- Geometry ----

int32_t TStringGrid::LineWidthAfterCol(int32_t ACol) const {
    // The line after a column follows the option of the part the column is in. After the last
    // fixed column that is still the fixed one.
    return (FOptions & (ACol < FFixedCols ? goFixedVertLine : goVertLine)) ? FGridLineWidth : 0;
}

int32_t TStringGrid::LineWidthAfterRow(int32_t ARow) const {
    return (FOptions & (ARow < FFixedRows ? goFixedHorzLine : goHorzLine)) ? FGridLineWidth : 0;
}

int32_t TStringGrid::GridWidth() const {
    int32_t w = 0;
    // Adds up all columns, also those scrolled out of view, and the line after the last one.
    for (int32_t c = 0; c < FColCount; ++c) w += ColWidths(c) + LineWidthAfterCol(c);
    return w;
}

// The rectangle is empty for a cell that does not exist, is scrolled away or starts beyond the
// client area. A cell cut by the edge gets its full size, so callers have to clip. With one fixed
// column, widths of 64, lines of 1 and FLeftCol 3, column 4 starts at 65 + 65 = 130.
TRect TStringGrid::CellRect(int32_t ACol, int32_t ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return {};
    if ((ACol >= FFixedCols && ACol < FLeftCol) || (ARow >= FFixedRows && ARow < FTopRow)) return {};
    int32_t x = 0, y = 0;
    for (int32_t c = 0; c < std::min(ACol, FFixedCols); ++c) x += ColWidths(c) + LineWidthAfterCol(c);
    for (int32_t c = FLeftCol; c < ACol; ++c) x += ColWidths(c) + LineWidthAfterCol(c);
    for (int32_t r = 0; r < std::min(ARow, FFixedRows); ++r) y += RowHeights(r) + LineWidthAfterRow(r);
    for (int32_t r = FTopRow; r < ARow; ++r) y += RowHeights(r) + LineWidthAfterRow(r);
    if (x >= ClientWidth() || y >= ClientHeight()) return {};
    return Bounds(x, y, ColWidths(ACol), RowHeights(ARow));
}

// False means that no cell is at the point, yet one of the two results may still be set: below the
// last row the column is found and the row is -1.
bool TStringGrid::MouseToCell(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const {
    ACol = ARow = -1;
    if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight()) return false;
    auto find = [](int32_t P, int32_t Fixed, int32_t First, int32_t Count, auto Size) {
        int32_t pos = 0;
        for (int32_t i = 0; i < Count; ++i) {
            // After the fixed part the walk jumps to the first scrolled cell. With 1 fixed column,
            // First 3 and 65 pixels per column, position 100 is past column 0 (up to 65) and
            // within column 3 (up to 130). A line belongs to the cell before it.
            if (i == Fixed) i = std::max(i, First);
            if (i >= Count) break;
            int32_t next = pos + Size(i);
            if (P < next) return i;
            pos = next;
        }
        return int32_t(-1);
    };
    ACol = find(X, FFixedCols, FLeftCol, FColCount, [this](int32_t c) { return ColWidths(c) + LineWidthAfterCol(c); });
    ARow = find(Y, FFixedRows, FTopRow, FRowCount, [this](int32_t r) { return RowHeights(r) + LineWidthAfterRow(r); });
    return ACol >= 0 && ARow >= 0;
}

// Counts the scrolling rows that fit completely; the line after a row need not fit. With a height
// of 100, one fixed row, rows of 24 and lines of 1, rows end at 49, 74 and 99, which gives 3. The
// result is 0 when the top row itself does not fit, so callers that need a step raise it to 1.
int32_t TStringGrid::VisibleRowCount() const {
    int32_t y = 0;
    for (int32_t r = 0; r < FFixedRows; ++r) y += RowHeights(r) + LineWidthAfterRow(r);
    int32_t n = 0;
    for (int32_t r = FTopRow; r < FRowCount; ++r) {
        y += RowHeights(r);
        if (y > ClientHeight()) break;
        y += LineWidthAfterRow(r);
        ++n;
    }
    return n;
}

int32_t TStringGrid::VisibleColCount() const {
    int32_t x = 0;
    for (int32_t c = 0; c < FFixedCols; ++c) x += ColWidths(c) + LineWidthAfterCol(c);
    int32_t n = 0;
    for (int32_t c = FLeftCol; c < FColCount; ++c) {
        x += ColWidths(c);
        if (x > ClientWidth()) break;
        x += LineWidthAfterCol(c);
        ++n;
    }
    return n;
}

int32_t TStringGrid::MaxTopRow() const {
    // The highest top row that still fills the client area down to the last row.
    int32_t space = ClientHeight();
    for (int32_t r = 0; r < FFixedRows; ++r) space -= RowHeights(r) + LineWidthAfterRow(r);
    int32_t top = FRowCount - 1;
    // The last row counts without its line, as in VisibleRowCount. For 10 rows of 24 with lines of
    // 1, one of them fixed, and a height of 100, the space is 75: the sum goes 24, 49, 74 and the
    // next would be 99, so the top row is 7. A last row taller than the space still becomes the
    // top row.
    int32_t used = FRowCount > 0 ? RowHeights(FRowCount - 1) : 0;
    while (top > FFixedRows && used + RowHeights(top - 1) + LineWidthAfterRow(top - 1) <= space) {
        --top;
        used += RowHeights(top) + LineWidthAfterRow(top);
    }
    return std::max(FFixedRows, top);
}

// The same walk back from the end as in MaxTopRow, over columns.
int32_t TStringGrid::MaxLeftCol() const {
    int32_t space = ClientWidth();
    for (int32_t c = 0; c < FFixedCols; ++c) space -= ColWidths(c) + LineWidthAfterCol(c);
    int32_t left = FColCount - 1;
    int32_t used = FColCount > 0 ? ColWidths(FColCount - 1) : 0;
    while (left > FFixedCols && used + ColWidths(left - 1) + LineWidthAfterCol(left - 1) <= space) {
        --left;
        used += ColWidths(left) + LineWidthAfterCol(left);
    }
    return std::max(FFixedCols, left);
}

void TStringGrid::SetTopRow(int32_t Value) {
    Value = std::max(FFixedRows, std::min(Value, MaxTopRow()));
    // At a scroll limit nothing changes and no event is raised. Otherwise the event comes last,
    // when the position and the editor already agree.
    if (Value == FTopRow) return;
    FTopRow = Value;
    UpdateEditor();
    Invalidate();
    TopLeftChanged();
}

void TStringGrid::SetLeftCol(int32_t Value) {
    Value = std::max(FFixedCols, std::min(Value, MaxLeftCol()));
    if (Value == FLeftCol) return;
    FLeftCol = Value;
    UpdateEditor();
    Invalidate();
    TopLeftChanged();
}

void TStringGrid::TopLeftChanged() {
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TStringGrid::ScrollIntoView(int32_t ACol, int32_t ARow) {
    if (ARow >= FFixedRows) {
        if (ARow < FTopRow) {
            SetTopRow(ARow);
        } else {
            int32_t visible = std::max(1, VisibleRowCount());
            // Scrolls just far enough to make the row the last visible one. With top row 1 and 3
            // visible rows, row 4 needs top row 4 - 3 + 1 = 2.
            if (ARow >= FTopRow + visible) SetTopRow(ARow - visible + 1);
        }
    }
    // With whole rows selected, a change of column does not scroll sideways; the left and right
    // keys do that instead.
    if (ACol >= FFixedCols && !(FOptions & goRowSelect)) {
        if (ACol < FLeftCol) {
            SetLeftCol(ACol);
        } else {
            int32_t visible = std::max(1, VisibleColCount());
            if (ACol >= FLeftCol + visible) SetLeftCol(ACol - visible + 1);
        }
    }
}

// ---- Current cell and selection ----

bool TStringGrid::SelectCell(int32_t ACol, int32_t ARow) {
    // A move is allowed unless the handler clears the flag.
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
    return can;
}

// Moves the current cell for the keys, the wheel, the mouse and SetCol or SetRow. The target is
// clamped, so stepping past an edge stays at the edge and still returns true. False means that
// there is no scrolling cell, that the handler refused, or that the grid was destroyed while it
// was asked; after false, check the alive token before touching the grid.
bool TStringGrid::FocusCell(int32_t ACol, int32_t ARow, bool MoveAnchor) {
    if (FColCount <= FFixedCols || FRowCount <= FFixedRows) return false;
    ACol = std::max(FFixedCols, std::min(ACol, FColCount - 1));
    ARow = std::max(FFixedRows, std::min(ARow, FRowCount - 1));
    std::weak_ptr<bool> alive = AliveToken();
    if (!SelectCell(ACol, ARow) || !alive.lock()) return false;
    bool moved = ACol != FCol || ARow != FRow;
    // The editor is closed while it still belongs to the old cell. HideEditor does not clear
    // FEditorMode, which is how an always-shown editor reopens at the new cell below.
    if (moved && EditorShown()) HideEditor();
    // The block between anchor and current cell counts as selected again. MouseDown therefore sets
    // this flag after its call here, not before.
    FBlockOff = false;
    FCol = ACol;
    FRow = ARow;
    // An anchor left in place makes the selection stretch from it to the new cell.
    if (MoveAnchor || !(FOptions & goRangeSelect)) {
        FAnchorCol = ACol;
        FAnchorRow = ARow;
    }
    ScrollIntoView(ACol, ARow);
    Invalidate();
    // An editor that is always shown follows the current cell.
    if (FEditorMode && (FOptions & goEditing) && (FOptions & goAlwaysShowEditor)) ShowEditor();
    else UpdateEditor();
    return true;
}

void TStringGrid::SetCol(int32_t Value) {
    if (Value != FCol) FocusCell(Value, FRow, true);
}

void TStringGrid::SetRow(int32_t Value) {
    if (Value != FRow) FocusCell(FCol, Value, true);
}

TGridRect TStringGrid::Selection() const {
    // The current cell may lie on either side of the anchor: anchor column 1, row 5 and current
    // column 3, row 2 give columns 1 to 3 and rows 2 to 5. Rows kept by Ctrl+click are not part of
    // the result, and FBlockOff is not considered; SelectedRow takes both into account.
    TGridRect r{std::min(FCol, FAnchorCol), std::min(FRow, FAnchorRow), std::max(FCol, FAnchorCol),
                std::max(FRow, FAnchorRow)};
    if (!(FOptions & goRangeSelect)) r = {FCol, FRow, FCol, FRow};
    if (FOptions & goRowSelect) {
        r.Left = FFixedCols;
        r.Right = FColCount - 1;
    }
    return r;
}

bool TStringGrid::SelectedRow(int32_t ARow) const {
    const TGridRect sel = Selection();
    // The binary search needs FAddedRows sorted, which MouseDown ensures when it builds the list.
    return (!FBlockOff && ARow >= sel.Top && ARow <= sel.Bottom) ||
           std::binary_search(FAddedRows.begin(), FAddedRows.end(), ARow);
}

// The left and top become the anchor, the right and bottom the current cell. Unlike FocusCell this
// does not ask OnSelectCell, so a handler cannot refuse it.
void TStringGrid::SetSelection(const TGridRect& Value) {
    FAddedRows.clear();
    FBlockOff = false;
    auto clampCol = [this](int32_t c) { return std::max(FFixedCols, std::min(c, FColCount - 1)); };
    auto clampRow = [this](int32_t r) { return std::max(FFixedRows, std::min(r, FRowCount - 1)); };
    FAnchorCol = clampCol(Value.Left);
    FAnchorRow = clampRow(Value.Top);
    FCol = clampCol(Value.Right);
    FRow = clampRow(Value.Bottom);
    if (!(FOptions & goRangeSelect)) {
        FAnchorCol = FCol;
        FAnchorRow = FRow;
    }
    ScrollIntoView(FCol, FRow);
    Invalidate();
    UpdateEditor();
}

// ---- Painting ----

void TStringGrid::Paint() {
    TCanvas& c = Canvas();
    const TRect client = ClientRect();
    const TGridRect sel = Selection();
    const bool focused = Focused();
    auto paintCell = [&](int32_t col, int32_t row) {
        TRect r = CellRect(col, row);
        if (r.IsEmpty()) return;
        TGridDrawState state = 0;
        // Fixed cells get neither the selected nor the focused state.
        if (col < FFixedCols || row < FFixedRows) {
            state |= gdFixed;
        } else {
            bool current = col == FCol && row == FRow;
            bool inSel = (!FBlockOff && col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) ||
                         std::binary_search(FAddedRows.begin(), FAddedRows.end(), row);
            // The current cell is left out of the highlight so that it stands out within a block,
            // unless the options ask for it or whole rows are selected.
            if (inSel && (!current || (FOptions & (goDrawFocusSelected | goRowSelect)))) state |= gdSelected;
            if (current && focused) state |= gdFocused;
        }
        // CellRect may reach beyond the client area, and the clip also keeps long texts and the
        // handler's drawing inside the cell.
        c.SetClipRect(Rect(r.Left, r.Top, std::min(r.Right, client.Right), std::min(r.Bottom, client.Bottom)));
        // The canvas is shared by all cells and DrawCell changes the font colour for a selected
        // one, so each cell starts from the grid's font.
        c.Font.Assign(Font());
        // The handler paints after the default drawing and thus on top of it.
        if (DefaultDrawing) DrawCell(col, row, r, state);
        if (OnDrawCell) OnDrawCell(this, col, row, r, state);
        // The lines lie outside the cell, so the clip has to be lifted first.
        c.SetClipRect({});
        // Lines after the cell.
        c.Brush.Style = bsSolid;
        c.Brush.Color = GridLineColor;
        // The vertical line also covers the corner below it; the horizontal one ends at the cell's
        // right edge.
        if (int32_t w = LineWidthAfterCol(col)) c.FillRect(Rect(r.Right, r.Top, r.Right + w, r.Bottom + LineWidthAfterRow(row)));
        if (int32_t h = LineWidthAfterRow(row)) c.FillRect(Rect(r.Left, r.Bottom, r.Right, r.Bottom + h));
    };
    auto paintRows = [&](int32_t row) {
        for (int32_t col = 0; col < FFixedCols; ++col) paintCell(col, row);
        for (int32_t col = FLeftCol; col < FColCount; ++col) {
            if (CellRect(col, row).IsEmpty()) break;
            paintCell(col, row);
        }
    };
    for (int32_t row = 0; row < FFixedRows; ++row) paintRows(row);
    for (int32_t row = FTopRow; row < FRowCount; ++row) {
        // Column 0 has no rectangle when it is scrolled away, so the first scrolled column is
        // asked too before the row counts as out of view. Column -1 gives an empty rectangle in a
        // grid without columns.
        if (CellRect(FColCount > 0 ? 0 : -1, row).IsEmpty() && CellRect(FLeftCol, row).IsEmpty()) break;
        paintRows(row);
    }
}

void TStringGrid::DrawCell(int32_t ACol, int32_t ARow, const TRect& ARect, TGridDrawState AState) {
    TCanvas& c = Canvas();
    c.Brush.Style = bsSolid;
    // The fixed colour comes before the highlight.
    c.Brush.Color = (AState & gdFixed) ? FixedColor : (AState & gdSelected) ? clHighlight : Color();
    c.FillRect(ARect);
    const std::string text = Cells(ACol, ARow);
    if (text.empty()) return;
    if (AState & gdSelected) c.Font.SetColor(clHighlightText);
    c.Brush.Style = bsClear;
    c.TextRect(ARect, ARect.Left + 2, ARect.Top + 2, text);
}

// ---- Mouse ----

int32_t TStringGrid::SizingColAt(int32_t X, int32_t Y) const {
    // Returns the column whose right edge is near the pointer, or -1. This works within the fixed
    // rows alone, so a grid without them has no column sizing by mouse.
    if (!(FOptions & goColSizing)) return -1;
    int32_t fixedHeight = 0;
    for (int32_t r = 0; r < FFixedRows; ++r) fixedHeight += RowHeights(r) + LineWidthAfterRow(r);
    if (Y < 0 || Y >= fixedHeight) return -1;
    // Searched from the right, so that of several edges close together the rightmost column wins
    // and a very narrow column can still be widened. With a line of 1 and an edge at 64, positions
    // 61 to 67 match.
    for (int32_t col = FColCount - 1; col >= 0; --col) {
        TRect r = CellRect(col, 0);
        if (r.IsEmpty()) continue;
        int32_t edge = r.Right + LineWidthAfterCol(col) / 2;
        if (X >= edge - SizingMargin && X <= edge + SizingMargin) return col;
    }
    return -1;
}

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    std::weak_ptr<bool> alive = AliveToken();
    if (CanFocus() && !Focused()) SetFocus();
    if (Button == mbLeft) {
        int32_t sizing = SizingColAt(X, Y);
        if (sizing >= 0) {
            // The press just records where the drag began; the new width is applied in MouseUp.
            // The capture keeps the moves and the release coming when the pointer leaves the grid.
            FSizingCol = sizing;
            FSizingStartX = X;
            FSizingStartWidth = ColWidths(sizing);
            SetMouseCapture(true);
        } else {
            int32_t col, row;
            if (MouseToCell(X, Y, col, row) && col >= FFixedCols && row >= FFixedRows) {
                bool extend = (Shift & ssShift) && (FOptions & goRangeSelect);
                // Ctrl+click keeps what was selected and starts a new block at the cell.
                const bool add = (Shift & ssCtrl) && !extend && (FOptions & goRangeSelect);
                std::vector<int32_t> added;
                // On a selected row it takes that row out, as on the desktop.
                const bool takeOut = add && SelectedRow(row);
                if (add) {
                    // Collected before FocusCell, which moves the block. With rows 2 to 4
                    // selected, Ctrl+click on row 7 keeps 2, 3, 4 and makes 7 the new block.
                    // Ctrl+click on row 3 instead keeps 2 and 4; row 3 becomes current but is not
                    // selected.
                    added = FAddedRows;
                    const TGridRect sel = Selection();
                    if (!FBlockOff)
                        for (int32_t r = sel.Top; r <= sel.Bottom; ++r) added.push_back(r);
                    std::sort(added.begin(), added.end());
                    added.erase(std::unique(added.begin(), added.end()), added.end());
                    if (takeOut) added.erase(std::remove(added.begin(), added.end(), row), added.end());
                }
                // Noted before the move, because the handlers it runs can change who holds the
                // capture.
                TControl* pressHolder = GetCaptureControl();
                if (FocusCell(col, row, !extend) && alive.lock()) {
                    // A plain click arrives with an empty list and so drops the rows kept earlier.
                    // Shift+click leaves them.
                    if (!extend) FAddedRows = std::move(added);
                    FBlockOff = takeOut;
                    // A box opened by the move has ended the press (it takes the release):
                    // no drag follows, or the moves after it would still select.
                    const bool pressEnded = pressHolder == this && GetCaptureControl() != this;
                    FSelecting = (FOptions & goRangeSelect) != 0 && !pressEnded;
                    if (FSelecting) SetMouseCapture(true);
                    if ((FOptions & goEditing) && (Shift & ssDouble)) SetEditorMode(true);
                }
            }
        }
    }
    // The handlers run above may have destroyed the grid, so the inherited method is called only
    // if it still exists.
    if (!alive.lock()) return;
    TWinControl::MouseDown(Button, Shift, X, Y);
}

void TStringGrid::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (FSizingCol >= 0) {
        SetCursor(crSizeWE);
    } else if (FSelecting) {
        int32_t col, row;
        // Dragging past an edge extends the selection one row at a time.
        int32_t x = std::max(0, std::min(X, ClientWidth() - 1));
        int32_t y = Y;
        // The lookup uses a position held inside the client area, while the original y still tells
        // whether the pointer is below it.
        if (MouseToCell(x, std::max(0, std::min(y, ClientHeight() - 1)), col, row)) {
            // This is the first row that is not completely visible, and FocusCell then scrolls it
            // in. With top row 1 and 3 visible rows it is row 4, and the top row becomes 2.
            if (y >= ClientHeight()) row = std::min(FRowCount - 1, FTopRow + VisibleRowCount());
            // Over the fixed rows the drag goes to the row before the top one, which scrolls back
            // by one.
            if (row < FFixedRows) row = std::max(FFixedRows, FTopRow - 1);
            if (col < FFixedCols) col = FLeftCol;
            // Moves within the same cell are skipped, so OnSelectCell is not asked again for each
            // of them.
            if (col != FCol || row != FRow) FocusCell(col, row, false);
        }
    } else {
        SetCursor(SizingColAt(X, Y) >= 0 ? crSizeWE : crDefault);
    }
    TWinControl::MouseMove(Shift, X, Y);
}

void TStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    std::weak_ptr<bool> alive = AliveToken();
    if (FSizingCol >= 0 && Button == mbLeft) {
        int32_t col = FSizingCol;
        // Ended before the handler runs, so the grid is no longer in a sizing drag if the handler
        // causes further mouse events.
        FSizingCol = -1;
        SetMouseCapture(false);
        // A width of 64 dragged from 130 to 150 becomes 64 + 150 - 130 = 84.
        int32_t width = FSizingStartWidth + X - FSizingStartX;
        // Narrower than 2 pixels the column could no longer be grabbed: the drag is dropped.
        if (width > 1 && width != ColWidths(col)) {
            // The handler receives the width by reference and can change it before it is applied.
            // It may also destroy the grid, hence the check after it.
            ColumnResized(col, width);
            if (!alive.lock()) return;
            SetColWidths(col, width);
        }
    }
    if (FSelecting) {
        FSelecting = false;
        SetMouseCapture(false);
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TStringGrid::ColumnResized(int32_t ACol, int32_t& NewWidth) {
    if (OnColumnResized) OnColumnResized(this, ACol, NewWidth);
}

bool TStringGrid::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) {
    bool handled = false;
    const TMouseWheelUpDownEvent& event = WheelDelta < 0 ? OnMouseWheelDown : OnMouseWheelUp;
    std::weak_ptr<bool> alive = AliveToken();
    if (event) event(this, Shift, MousePos, handled);
    if (handled || !alive.lock()) return true;
    // One event moves one row, however large the delta is; just its sign counts.
    int32_t step = WheelDelta < 0 ? 1 : -1;
    // The current row follows the wheel; where it may not move, the rows scroll.
    int32_t row = FRow + step;
    if (row >= FFixedRows && row < FRowCount && FocusCell(FCol, row, true)) return true;
    // FocusCell also returns false when its handler destroyed the grid, so this has to be known
    // before scrolling.
    if (!alive.lock()) return true;
    SetTopRow(FTopRow + step);
    return true;
}

// ---- Keys ----

void TStringGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
    std::weak_ptr<bool> alive = AliveToken();
    // The inherited method goes first, so that a key set to 0 there is not handled again by the
    // grid.
    TWinControl::KeyDown(Key, Shift);
    if (Key == 0 || !alive.lock()) return;
    // With Tab, Shift means backwards and not an extended selection.
    const bool extend = (Shift & ssShift) && (FOptions & goRangeSelect) && Key != VK_TAB;
    // Taken before any scrolling, so that the scroll and the move of one page key use the same
    // distance.
    const int32_t page = std::max(1, VisibleRowCount());
    // The key is used up even when the move is refused. Rows kept by Ctrl+click are dropped after
    // a successful move that does not extend the selection.
    auto moveTo = [&](int32_t col, int32_t row) {
        if (FocusCell(col, row, !extend) && alive.lock() && !extend) FAddedRows.clear();
        Key = 0;
    };
    switch (Key) {
    case VK_UP: moveTo(FCol, FRow - 1); break;
    case VK_DOWN: moveTo(FCol, FRow + 1); break;
    case VK_PRIOR:
        // Scrolling before moving keeps the current row at the same height in the view: with a
        // page of 3, top row 7 and row 8 become 4 and 5. Near the start both are clamped.
        SetTopRow(FTopRow - page);
        moveTo(FCol, FRow - page);
        break;
    case VK_NEXT:
        SetTopRow(FTopRow + page);
        moveTo(FCol, FRow + page);
        break;
    case VK_HOME:
        if (Shift & ssCtrl) moveTo(FCol, FFixedRows);
        else moveTo(FFixedCols, FRow);
        break;
    case VK_END:
        if (Shift & ssCtrl) moveTo(FCol, FRowCount - 1);
        else moveTo(FColCount - 1, FRow);
        break;
    case VK_LEFT:
        if (FOptions & goRowSelect) {
            SetLeftCol(FLeftCol - 1);
            Key = 0;
        } else {
            moveTo(FCol - 1, FRow);
        }
        break;
    case VK_RIGHT:
        if (FOptions & goRowSelect) {
            SetLeftCol(FLeftCol + 1);
            Key = 0;
        } else {
            moveTo(FCol + 1, FRow);
        }
        break;
    case VK_TAB:
        // Without the option the key keeps its value and is not used here.
        if (!(FOptions & goTabs)) break;
        // Tab runs through the cells row by row and wraps at the row ends. At the very first or
        // last cell it moves nowhere but is still used up.
        if (Shift & ssShift) {
            if (FCol > FFixedCols) moveTo(FCol - 1, FRow);
            else if (FRow > FFixedRows) moveTo(FColCount - 1, FRow - 1);
        } else {
            if (FCol < FColCount - 1) moveTo(FCol + 1, FRow);
            else if (FRow < FRowCount - 1) moveTo(FFixedCols, FRow + 1);
        }
        Key = 0;
        break;
    case VK_F2:
        if (FOptions & goEditing) {
            SetEditorMode(true);
            Key = 0;
        }
        break;
    case VK_RETURN:
        if ((FOptions & goEditing) && !(FOptions & goAlwaysShowEditor)) {
            // Return both opens and closes the editor. An always-shown editor is not toggled.
            SetEditorMode(!FEditorMode);
            Key = 0;
        }
        break;
    case VK_ESCAPE:
        if (EditorShown()) {
            // The cell gets back the text it had before the edit.
            FEditor->SetText(FEditOriginal);
            FEditor->SetModified(false);
            if (!(FOptions & goAlwaysShowEditor)) SetEditorMode(false);
            Key = 0;
        }
        break;
    default:
        break;
    }
}

// ---- In-place editor ----

TEdit* TStringGrid::CreateEditor() { return Make<TEdit>(this); }

// An editor whose cell is scrolled out of view still counts as shown, because UpdateEditor moves
// it away without hiding it.
bool TStringGrid::EditorShown() const { return FEditor && FEditor->VisibleFlag() && FEditCol >= 0; }

void TStringGrid::SetEditorMode(bool Value) {
    if (Value && !(FOptions & goEditing)) return;
    FEditorMode = Value;
    if (Value) ShowEditor();
    else HideEditor();
}

void TStringGrid::ShowEditor() {
    // The editor is made on first use and then reused for whichever cell is edited.
    if (!(FOptions & goEditing) || FCol < FFixedCols || FRow < FFixedRows) return;
    FEditorMode = true;
    if (!FEditor) {
        FEditor = CreateEditor();
        FEditor->SetParent(this);
        FEditor->SetBorderStyle(bsNone);
        FEditor->AutoSize = false;
        // Hidden until its cell is set, so that EditorShown is false below and the cell's text
        // gets loaded.
        FEditor->Hide();
        // An editor that already has its own handler keeps it. The default one asks for all keys,
        // so that Tab, the arrows and Return reach EditorKeyDown.
        if (!FEditor->HasMessageHandler(WM_GETDLGCODE))
            FEditor->SetMessageHandler(WM_GETDLGCODE, [](TMessage& M) {
                M.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
            });
        FEditor->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { EditorKeyDown(Key, Shift); };
        FEditor->OnChange = [this](TObject*) { StoreEditorText(); };
    }
    // Loads the text when the editor opens or changes cell. Calling this again on the same cell
    // keeps the typed text and the original that Escape restores. The cell is set before the text,
    // so a change reported by SetText is compared with the right cell.
    if (!EditorShown() || FEditCol != FCol || FEditRow != FRow) {
        FEditCol = FCol;
        FEditRow = FRow;
        FEditOriginal = Cells(FCol, FRow);
        FEditor->SetText(FEditOriginal);
        FEditor->SetModified(false);
    }
    FEditor->Show();
    // Follows Show, because UpdateEditor does nothing for a hidden editor.
    UpdateEditor();
    FEditor->SelectAll();
    if (CanFocus()) FEditor->SetFocus();
}

void TStringGrid::HideEditor() {
    if (!FEditor || !FEditor->VisibleFlag()) return;
    // Read before hiding, since a hidden editor can no longer tell whether it had the focus.
    bool hadFocus = FEditor->Focused();
    FEditor->Hide();
    // With -1, EditorShown is false and StoreEditorText ignores late changes.
    FEditCol = FEditRow = -1;
    if (hadFocus && CanFocus()) SetFocus();
}

void TStringGrid::UpdateEditor() {
    if (!FEditor || !FEditor->VisibleFlag()) return;
    TRect r = CellRect(FEditCol, FEditRow);
    if (r.IsEmpty()) {
        // The next call that finds the cell in view puts the editor back, with its text intact.
        FEditor->SetBounds(-1000, -1000, 0, 0);   // scrolled out of sight: kept, not shown
        return;
    }
    FEditor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TStringGrid::StoreEditorText() {
    // Runs on every change, so the cell follows the typing and there is no separate step to accept
    // the text. It writes the cell directly, as SetCells would compare with the editor that is the
    // source of the text.
    if (!FEditor || FEditCol < 0) return;
    std::string text = FEditor->Text();
    size_t i = size_t(FEditRow) * size_t(FColCount) + size_t(FEditCol);
    // An unchanged text is not reported, so loading a cell into the editor does not look like an
    // edit. The bound skips a cell index the grid no longer has.
    if (i >= FCells.size() || FCells[i] == text) return;
    FCells[i] = text;
    if (OnSetEditText) OnSetEditText(this, FEditCol, FEditRow, text);
}

void TStringGrid::EditorKeyDown(uint16_t& Key, TShiftState Shift) {
    // Keys that move between cells or end the edit belong to the grid.
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
    case VK_RETURN:
        KeyDown(Key, Shift);
        // Cleared whatever the grid did, so that the editor does not act on the key as well. Left,
        // right, Home and End are not listed and stay with the editor's caret.
        Key = 0;
        break;
    case VK_TAB:
        // Tab together with Alt is not taken as a move between cells.
        if (!(Shift & ssAlt)) {
            KeyDown(Key, Shift);
            Key = 0;
        }
        break;
    default:
        break;
    }
}

} // namespace zx
