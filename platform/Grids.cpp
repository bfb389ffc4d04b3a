/*
 * Keeps the texts of a grid in one flat vector and paints them in cells of equal size. The text at
 * column c of row r sits at r * FColCount + c, so the vector and the two counts have to change
 * together, which SetGridSize does for both count setters. Paint works out the layout anew from
 * the current sizes on each call.
 */
#include "platform/Grids.h"

#include <algorithm>

namespace zx {

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
    FCells.resize(size_t(FColCount) * size_t(FRowCount));
}

void TStringGrid::SetGridSize(int32_t Cols, int32_t Rows) {
    Cols = std::max(0, Cols);
    Rows = std::max(0, Rows);
    // Cells keep their text where the grid still has them.
    std::vector<std::string> cells(size_t(Cols) * size_t(Rows));
    // Old and new rows differ in length: going from 5 to 3 columns, the text at column 2 of row 1
    // moves from index 7 to 5. FColCount and FRowCount must still hold the old size here.
    for (int32_t r = 0; r < std::min(Rows, FRowCount); ++r)
        for (int32_t c = 0; c < std::min(Cols, FColCount); ++c)
            cells[size_t(r) * size_t(Cols) + size_t(c)] = std::move(FCells[size_t(r) * size_t(FColCount) + size_t(c)]);
    FCells = std::move(cells);
    FColCount = Cols;
    FRowCount = Rows;
    Invalidate();
}

void TStringGrid::SetColCount(int32_t Value) { SetGridSize(Value, FRowCount); }

void TStringGrid::SetRowCount(int32_t Value) { SetGridSize(FColCount, Value); }

void TStringGrid::SetDefaultColWidth(int32_t Value) {
    FDefaultColWidth = std::max(0, Value);
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int32_t Value) {
    FDefaultRowHeight = std::max(0, Value);
    Invalidate();
}

std::string TStringGrid::Cells(int32_t ACol, int32_t ARow) const {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return {};
    return FCells[size_t(ARow) * size_t(FColCount) + size_t(ACol)];
}

void TStringGrid::SetCells(int32_t ACol, int32_t ARow, const std::string& Value) {
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return;
    FCells[size_t(ARow) * size_t(FColCount) + size_t(ACol)] = Value;
    Invalidate();
}

void TStringGrid::Paint() {
    TCanvas& c = Canvas();
    c.Font.Assign(Font());
    int32_t pitchX = FDefaultColWidth + GridLineWidth;
    int32_t pitchY = FDefaultRowHeight + GridLineWidth;
    for (int32_t r = 0; r < FRowCount; ++r) {
        int32_t y = r * pitchY;
        // Rows further down start lower still, so none of them can show; a row cut by the edge is
        // drawn.
        if (y >= ClientHeight()) break;
        for (int32_t col = 0; col < FColCount; ++col) {
            int32_t x = col * pitchX;
            if (x >= ClientWidth()) break;
            TRect cell = Bounds(x, y, FDefaultColWidth, FDefaultRowHeight);
            if (GridLineWidth > 0) {
                c.Brush.Style = bsSolid;
                c.Brush.Color = GridLineColor;
                // The right-hand line takes in the corner, so the bottom line below stops at
                // cell.Right.
                c.FillRect(Rect(cell.Right, cell.Top, cell.Right + GridLineWidth, cell.Bottom + GridLineWidth));
                c.FillRect(Rect(cell.Left, cell.Bottom, cell.Right, cell.Bottom + GridLineWidth));
            }
            const std::string& text = FCells[size_t(r) * size_t(FColCount) + size_t(col)];
            if (text.empty()) continue;
            // Set again for each text, since the line fills leave the brush solid.
            c.Brush.Style = bsClear;
            c.TextRect(cell, cell.Left + 2, cell.Top + (FDefaultRowHeight - c.TextHeight(text)) / 2, text);
        }
    }
}

} // namespace zx
