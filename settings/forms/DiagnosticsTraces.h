#pragma once
// One scrolling load trace of the diagnostics panel's Queues page: a ring of one value per
// pixel column drawn as bars over a grey grid, the newest value at the right edge.
#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "ui/Indicators32.h"

namespace zx {

class tTrace : public tIndicator32 {
public:
    // Lies 1 pixel inside the container (2 pixels smaller each way), on the container's parent.
    tTrace(TComponent* AOwner, TControl& Container);

    std::vector<uint8_t> Values;   // one per pixel column
    int32_t InPos = 0;             // the next column to write
    int32_t DrawPos = 0;           // the first column not painted yet; the width when all are
    // The extended diagnostics colours: orange near the top, red at the top.
    bool ExtendedColours = false;

    TColor GetTraceColor(uint8_t v) const;
    // Stores the value at InPos and moves on; the value is a level 0-255.
    void SetValue(int32_t aValue) override;
    // Paints every column (and draws the trace when the container paints).
    void Paint() override;
    void PaintPoint(int32_t x);
    // Scrolls what is painted left by the columns added since and paints them.
    void UpdatePaint();
    // What the trace shows (its own size).
    const TBitmap32& Picture() const { return FPicture; }

private:
    TBitmap32 FPicture;
};

} // namespace zx
