#pragma once
// A grid of text cells with fixed row height and column width: the string grid of the list forms.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Controls.h"

namespace zx {

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TComponent* AOwner);

    int32_t ColCount() const { return FColCount; }
    int32_t RowCount() const { return FRowCount; }
    void SetColCount(int32_t Value);
    void SetRowCount(int32_t Value);
    int32_t DefaultColWidth() const { return FDefaultColWidth; }
    int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultColWidth(int32_t Value);
    void SetDefaultRowHeight(int32_t Value);
    // Lines between the cells, in pixels (0 = none).
    int32_t GridLineWidth = 1;
    uint32_t GridLineColor = clGray;

    // 8-bit texts; outside the grid Cells gives "" and SetCells does nothing.
    std::string Cells(int32_t ACol, int32_t ARow) const;
    void SetCells(int32_t ACol, int32_t ARow, const std::string& Value);

protected:
    void Paint() override;

private:
    void SetGridSize(int32_t Cols, int32_t Rows);
    int32_t FColCount = 5;
    int32_t FRowCount = 5;
    int32_t FDefaultColWidth = 64;
    int32_t FDefaultRowHeight = 24;
    std::vector<std::string> FCells;   // row after row
};

} // namespace zx
