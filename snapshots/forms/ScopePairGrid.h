#pragma once
// What the global and section scope panels share: a grid of the thirteen scope columns as
// pairs, recall (odd grid column) and auto-update (even), each pair switching the column's
// module-type mask together; the fader and mute pairs switch parameters 33 and 34.
#include <cstdint>
#include <string>

#include "foundation/Group.h"

namespace zx {

class TStringGrid;

inline constexpr int32_t ScopePairColumns = 27;

// Grid columns 1..26: the scope column (0..12) the pair stands for.
inline int32_t PairScopeColumn(int32_t ACol) { return (ACol - 1) / 2; }
inline bool PairIsRecall(int32_t ACol) { return (ACol & 1) != 0; }
// The module-type mask of a pair's column; 0 outside 1..26.
uint32_t PairMask(int32_t ACol);

// Column widths, the caption row (each pair's caption in its even column) and the first
// column's caption.
void LayOutScopePairGrid(TStringGrid& Grid, const std::string& FirstCaption, int32_t FirstWidth, int32_t PairWidth,
                         int32_t CaptionHeight);

// Cell symbols as text: 1 tick, 2 cross.
const char* PairSymbol(uint8_t State);

// Sets (Set true) or clears a module-type mask in a set, or a parameter in a parameter set.
uint32_t WithBits(uint32_t ModuleTypes, uint32_t Mask, bool Set);
tByteSet256 WithParameter(tByteSet256 Parameters, uint8_t Parameter, bool Set);
bool HasParameter(const tByteSet256& Parameters, uint8_t Parameter);

} // namespace zx
