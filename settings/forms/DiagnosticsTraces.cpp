/*
 * Keeps the latest values in a ring and mirrors them in a bitmap. SetValue stores a value and
 * moves DrawPos left to mark one more stale column; UpdatePaint then scrolls the bitmap and paints
 * just those columns, while Paint redraws them all. Both leave DrawPos at the full width, meaning
 * nothing is waiting.
 */
#include "settings/forms/DiagnosticsTraces.h"

#include <algorithm>

#include "platform/Graphics.h"

namespace zx {

namespace {

constexpr TColor TraceGridColour = 0x606060;

} // namespace

tTrace::tTrace(TComponent* AOwner, TControl& Container) : tIndicator32(AOwner) {
    SetParent(Container.Parent());
    SetBounds(Container.Left() + 1, Container.Top() + 1, std::max(Container.Width() - 2, 1),
              std::max(Container.Height() - 2, 1));
    Values.assign(static_cast<size_t>(Width()), 0);
    FPicture.SetSize(Width(), Height());
    FPicture.Clear(clBlack32);
}

TColor tTrace::GetTraceColor(uint8_t v) const {
    if (!ExtendedColours) return 0xBD7E1B;
    if (v == 255) return 0x4A3FD6;
    if (v >= 201) return 0x009AFF;
    return 0xBD7E1B;
}

void tTrace::SetValue(int32_t aValue) {
    if (Values.empty()) return;
    Values[static_cast<size_t>(InPos)] = static_cast<uint8_t>(std::clamp(aValue, 0, 255));
    if (++InPos >= static_cast<int32_t>(Values.size())) InPos = 0;
    // Each new value leaves one more column at the right edge unpainted; at 0 the whole width is
    // due.
    if (DrawPos > 0) --DrawPos;
}

void tTrace::PaintPoint(int32_t x) {
    const int32_t width = static_cast<int32_t>(Values.size()), height = FPicture.Height();
    if (x < 0 || x >= width || x >= FPicture.Width()) return;
    // InPos is the oldest value, shown at x 0. With width 100 and InPos 30, x 0 reads index 30 and
    // x 99 reads index 29, the newest.
    const int32_t index = (x + InPos) % width;
    const TColor32 grid = Color32(TraceGridColour);
    // Tied to the ring index, not to x, so the vertical grid lines scroll along with the bars.
    if (index % 8 == 0) {
        FPicture.VertLine(x, 0, height - 1, grid);
        return;
    }
    const int32_t v = Values[static_cast<size_t>(index)];
    // Any value above 0 gives at least one pixel; at height 64 the value 255 gives (255 * 63 +
    // 255) / 256 = 63.
    const int32_t h = std::min(std::max(v > 0 ? 1 : 0, (v * (height - 1) + 255) / 256), height);
    if (h > 0) FPicture.VertLine(x, height - h, height - 1, Color32(GetTraceColor(static_cast<uint8_t>(v))));
    if (height - h > 0) FPicture.VertLine(x, 0, height - h - 1, clBlack32);
    for (int32_t y = 7; y < height; y += 8) FPicture.SetPixel(x, y, grid);
}

void tTrace::Paint() {
    const int32_t width = static_cast<int32_t>(Values.size());
    for (int32_t x = 0; x < width; ++x) PaintPoint(x);
    DrawPos = width;
    if (Canvas) Canvas->Draw(Left(), Top(), FPicture);
}

void tTrace::UpdatePaint() {
    const int32_t width = static_cast<int32_t>(Values.size());
    const int32_t shift = width - DrawPos;
    if (DrawPos > 0 && shift > 0) {
        // The source is a copy because the shifted areas overlap within one bitmap.
        TBitmap32 moved(FPicture);
        CopyRect(FPicture, 0, 0, moved, TRect{shift, 0, width, FPicture.Height()});
    }
    for (int32_t x = DrawPos; x < width; ++x) PaintPoint(x);
    DrawPos = width;
    Invalidate();
}

} // namespace zx
