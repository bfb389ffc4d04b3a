// The pair grid of the global and section scope panels.
#include "snapshots/forms/ScopePairGrid.h"

#include "platform/widgets/Grids.h"
#include "snapshots/ScopeColumns.h"

namespace zx {

// Lays out and decodes a grid in which each scope column takes two neighbouring grid columns,
// recall and auto-update, and supplies the bit operations for their module and parameter sets.
// Grid columns 15 and 16 both map to scope column 7 and so share one mask. The functions keep no
// state; callers pass in a set and get the changed one back.
uint32_t PairMask(int32_t ACol) {
    return ACol >= 1 && ACol < ScopePairColumns ? ScopeColumnGlobalMask(PairScopeColumn(ACol)) : 0;
}

void LayOutScopePairGrid(TStringGrid& Grid, const std::string& FirstCaption, int32_t FirstWidth, int32_t PairWidth,
                         int32_t CaptionHeight) {
    Grid.SetColCount(ScopePairColumns);
    Grid.SetFixedRows(1);
    Grid.SetOptions(0);
    Grid.SetColWidths(0, FirstWidth);
    for (int32_t c = 1; c < ScopePairColumns; ++c) Grid.SetColWidths(c, PairWidth);
    Grid.SetRowHeights(0, CaptionHeight);
    Grid.SetCells(0, 0, FirstCaption);
    // The caption stands in the even column of its pair.
    for (int32_t c = 1; c < ScopePairColumns; ++c)
        Grid.SetCells(c, 0, PairIsRecall(c) ? std::string() : ScopeColumnCaption(FirstScopeColumn + PairScopeColumn(c)));
}

const char* PairSymbol(uint8_t State) { return State == 1 ? "+" : State == 2 ? "x" : ""; }

uint32_t WithBits(uint32_t ModuleTypes, uint32_t Mask, bool Set) { return Set ? ModuleTypes | Mask : ModuleTypes & ~Mask; }

// Works on its own by-value set and returns it. Parameter 33 lies in byte 33 >> 3 = 4 at bit 33 &
// 7 = 1.
tByteSet256 WithParameter(tByteSet256 Parameters, uint8_t Parameter, bool Set) {
    const uint8_t bit = static_cast<uint8_t>(1u << (Parameter & 7));
    uint8_t& b = Parameters[Parameter >> 3];
    b = Set ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
    return Parameters;
}

bool HasParameter(const tByteSet256& Parameters, uint8_t Parameter) {
    return (Parameters[Parameter >> 3] >> (Parameter & 7)) & 1u;
}

} // namespace zx
