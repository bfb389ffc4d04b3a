#pragma once
// The text keypad for a grid's open in-place editor, placed over the cell it edits.
#include <cstdint>

#include "platform/Graphics.h"
#include "platform/widgets/Grids.h"
#include "ui/Indicators32.h"
#include "ui/TouchServices.h"

namespace zx {

// The cell's rectangle in the co-ordinates of the grid's parent; Flags 1 puts the keypad above.
inline void ShowCellKeypad(TStringGrid& Grid, int32_t ACol, int32_t ARow, int32_t Flags) {
    TRect r = Grid.CellRect(ACol, ARow);
    OffsetRect(r, Grid.Left() + Grid.BorderWidth(), Grid.Top() + Grid.BorderWidth());
    TouchCalls().ShowTextKeypad(dynamic_cast<tPXEdit32*>(Grid.InplaceEditor()), r, Flags);
}

} // namespace zx
