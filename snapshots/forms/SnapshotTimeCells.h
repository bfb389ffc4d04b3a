#pragma once
// What the snapshot time grids (recall times, transport) share: the number cell's text, the
// tick of an active flag, the word for snapshots in either case, and the timecode editor with
// its field labels under a grid.
#include <cstdint>
#include <string>

#include "platform/Graphics.h"

namespace zx {

using TColor = uint32_t;
class TForm;
class TTimecodeFrame;
class tConsoleSnapshot;

// "+" in front when grouped, "*" behind when it is the current snapshot and the console changed
// since its recall.
std::string SnapshotNumberCell(const tConsoleSnapshot& S, bool IsCurrent);
// A tick centred in the cell.
void DrawCellTick(TCanvas& Canvas, const TRect& Cell, TColor Colour);
std::string ToLowerText(std::string Text);
std::string ToUpperText(std::string Text);
// A timecode editor on the form at Left, Top with "hours", "mins", "secs" over its first three
// fields; the caller names the fourth.
TTimecodeFrame* MakeTimecodeEditor(TForm* Form, int32_t Left, int32_t Top);

} // namespace zx
