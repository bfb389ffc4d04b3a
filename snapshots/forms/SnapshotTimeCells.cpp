/*
 * Builds the small pieces the snapshot time grids have in common, each function working from its
 * arguments alone except the number cell, which also asks the snapshot list whether anything
 * changed.
 */
#include "snapshots/forms/SnapshotTimeCells.h"

#include <cctype>

#include "snapshots/SnapshotData.h"
#include "ui/FormControls.h"
#include "ui/Indicators32.h"
#include "ui/TimecodeFram.h"

namespace zx {

std::string SnapshotNumberCell(const tConsoleSnapshot& S, bool IsCurrent) {
    std::string number = SnapshotNumberToStr(S.Number);
    if (S.IsGrouped()) number = "+" + number;
    if (IsCurrent && SnapshotList().ChangedSinceSnapshot != 0) number += "*";
    return number;
}

void DrawCellTick(TCanvas& Canvas, const TRect& Cell, TColor Colour) {
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Width = 2;
    Canvas.Pen.Color = Colour;
    // With a cell of 56 by 22 at the origin the centre is 28, 11, and the tick runs 22, 11 to 26,
    // 15 to 34, 6.
    const int32_t x = (Cell.Left + Cell.Right) / 2, y = (Cell.Top + Cell.Bottom) / 2;
    Canvas.MoveTo(x - 6, y);
    Canvas.LineTo(x - 2, y + 4);
    Canvas.LineTo(x + 6, y - 5);
}

std::string ToLowerText(std::string Text) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : Text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return Text;
}

std::string ToUpperText(std::string Text) {
    for (char& c : Text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Text;
}

TTimecodeFrame* MakeTimecodeEditor(TForm* Form, int32_t Left, int32_t Top) {
    auto* frame = Make<TTimecodeFrame>(Form);
    frame->SetParent(Form);
    frame->SetBounds(Left, Top + 16, frame->Width(), frame->Height());
    const char* names[3] = {"hours", "mins", "secs"};
    // The labels step by 42 pixels above the frame, which starts 16 lower.
    for (int32_t i = 0; i < 3; ++i)
        MakeControl<tPXLabel32>(Form, std::string(names[i]) + "Label", names[i], Left + 4 + i * 42, Top, 34, 14);
    return frame;
}

} // namespace zx
