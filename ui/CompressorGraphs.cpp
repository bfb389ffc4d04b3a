/*
 * Draws a compressor's transfer curve on a square plot and turns finger movement into drag
 * distances for its two points. CompressorCurve does the geometry in pixels, and the drawing
 * helpers paint the plot from the left and side length they are given. Each property setter
 * repaints, and DrawGlyph rebuilds the whole picture from the current values, renewing the touch
 * rectangles as it goes. A touch chooses the point and each slide reports the movement through
 * Change, leaving Threshold and Ratio as they are; new values come in through the setters.
 */
#include "ui/CompressorGraphs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Utils.h"
#include "platform/Exceptions.h"
#include "ui/Arcs.h"

namespace zx {

namespace {

constexpr int32_t TransferPlotTop = 16;
constexpr int32_t TransferPointMargin = 12;   // the touch area around a drawn point
constexpr size_t TransferTitleCapacity = 30;
constexpr size_t TransferValueTextCapacity = 31;

void TransferGridRow(TBitmap32& Buffer, int32_t X1, int32_t X2, int32_t Y, TColor32 Colour) {
    // FillRectBlend takes an exclusive right and bottom, so the + 1 includes X2 and the row
    // itself.
    Buffer.FillRectBlend({X1, Y, X2 + 1, Y + 1}, Colour);
}

void TransferGridColumn(TBitmap32& Buffer, int32_t X, int32_t Y1, int32_t Y2, TColor32 Colour) {
    Buffer.FillRectBlend({X, Y1, X + 1, Y2 + 1}, Colour);
}

int32_t TransferBitmapWidth(const TGlyphStrip& Bitmap) { return Bitmap ? Bitmap->Width() : 0; }

TRect TransferPointRect(int32_t X, int32_t Y, const TBitmap32* Point) {
    // Without a bitmap the rectangle is empty before it grows, leaving a 24 by 24 area around the
    // position.
    TRect r = Point ? Bounds(X, Y, Point->Width(), Point->Height()) : Bounds(X, Y, 0, 0);
    InflateRect(r, TransferPointMargin, TransferPointMargin);
    return r;
}

} // namespace

int32_t GraphRound(double Value) {
    // NaN has to be caught before the clamp, and the clamp has to come before the cast, as
    // converting a NaN or an out-of-range double to an integer is undefined.
    if (std::isnan(Value)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::nearbyint(std::clamp(Value, lo, hi)));
}

tCompressorCurve CompressorCurve(float Threshold, float Ratio, int32_t Knee, int32_t Lf, int32_t B, int32_t R,
                                 int32_t Tp) {
    tCompressorCurve c;
    // Maps -60..0 dB onto Lf..R. With Lf 43, R 243, B 215 and Tp 16, a threshold of -20 gives xT =
    // 43 + 133 = 176 and yT = 215 - 133 = 82.
    const int32_t xT = Lf + GraphRound((double(Threshold) + 60) * (R - Lf) / 60);
    const int32_t yT = B - GraphRound((double(Threshold) + 60) * (B - Tp) / 60);
    // Each knee step is 3 dB to either side of the threshold: knee 1 on a plot 200 wide gives k =
    // 10.
    const int32_t k = GraphRound(double(Knee) * 3 * (R - Lf) / 60);
    // K1 lies on the unity slope, k left and k down. K2 lies on the compressed slope: with k 10
    // and ratio 3 it is 10 right and 3 up, at (186, 79).
    c.K1 = {xT - k, yT + k};
    c.K2 = {xT + k, yT - GraphRound(k / double(Ratio))};
    // A knee starting at or below the bottom has no straight part before it; the loop then skips
    // its points down there.
    if (c.K1.Y < B) {
        c.Points.push_back({Lf, B});
        c.Points.push_back(c.K1);
    }
    // The ends are left out because K1 and K2 are added separately. With knee 0, k is 0 and the
    // loop does not run, so there is no division by zero.
    for (int32_t a = 1; a <= k - 1; ++a) {
        TPoint p;
        QuadraticBezierPoint(c.K1.X, c.K1.Y, xT, yT, c.K2.X, c.K2.Y, float(a) / float(k), p);
        if (p.X <= R && p.Y < B) c.Points.push_back(p);
    }
    // On the square plot the height left above the threshold equals the input left up to 0 dB. In
    // the example, 82 - 66 / 3 = 60; ratio 1 ends at the top.
    c.RatioY = yT - GraphRound((yT - Tp) / double(Ratio));
    // A knee reaching past the right edge ends the curve at its last point inside the plot.
    if (c.K2.X <= R) {
        c.Points.push_back(c.K2);
        c.Points.push_back({R, c.RatioY});
    }
    return c;
}

// ---- Shared drawing ----

void DrawUnityArea(TBitmap32& Buffer, int32_t L, int32_t GW, TColor32 Colour) {
    const float l = float(L), r = float(L + GW), t = float(TransferPlotTop), b = float(GW + TransferPlotTop);
    PolygonFS(Buffer, {{l, b}, {r, t}, {r, b}}, Colour);
}

void StrokeCurve(TBitmap32& Buffer, const std::vector<TPoint>& Points, TColor32 Colour) {
    std::vector<TFloatPoint> line;
    line.reserve(Points.size());
    for (const TPoint& p : Points) line.push_back({float(p.X), float(p.Y)});
    if (line.empty()) return;
    // The line grown by half a pixel on each side, filled: one pixel wide.
    PolygonFS(Buffer, GrowPolyline(line, 0.5f), Colour, pfWinding);
}

void DrawLevelLabels(TBitmap32& Buffer, int32_t L, int32_t GW) {
    Buffer.Font.SetName("Arial");
    Buffer.Font.SetSize(7);
    Buffer.Font.SetColor(clSilver);
    Buffer.Font.SetStyle(0);
    // One step is 15 dB. With GW 200 the step is 50, and "-30" stands at L + 86, 102.
    const int32_t step = GW / 4;
    const char* labels[] = {"-60", "-45", "-30", "-15", "  0"};
    for (int32_t i = 0; i < 5; ++i) Buffer.Textout(L - 14 + i * step, GW + 2 - i * step, labels[i]);
}

void SetValueFont(TBitmap32& Buffer, TColor Colour) {
    Buffer.Font.SetName("Arial");
    Buffer.Font.SetColor(Colour);
    Buffer.Font.SetSize(8);
    Buffer.Font.SetStyle(fsBold);
}

std::string GraphValueText(float Value) {
    std::string text = FormatText("%-2.1f", double(Value));
    // Very large values could otherwise produce a long row of digits.
    if (text.size() > TransferValueTextCapacity) text.resize(TransferValueTextCapacity);
    return text;
}

TRect DrawThresholdPoint(TBitmap32& Buffer, int32_t L, int32_t GW, float Threshold, const TBitmap32* Point) {
    const int32_t w = Point ? Point->Width() : 0;
    // The bitmap's right edge ends two pixels left of the threshold: with L 43, GW 200, threshold
    // -20 and a bitmap 10 wide, x is 164 and the edge 174, against 176 on the curve.
    const int32_t x = GraphRound(double(GW) * Threshold / 60) + L + GW - 2 - w;
    const int32_t y = GraphRound(-double(Threshold) * GW / 60) + 2;
    if (Point) Point->DrawTo(Buffer, x, y);
    const std::string text = GraphValueText(Threshold);
    // Measured and written in the buffer's current font, so SetValueFont must be called before
    // this function.
    Buffer.Textout(x - 3 - Buffer.TextWidth(text), y - 1, text);
    return TransferPointRect(x, y, Point);
}

void DrawTransferGrid(TBitmap32& Buffer, int32_t L, int32_t GW) {
    const int32_t right = L + GW, bottom = GW + TransferPlotTop;
    const TColor32 c = TransferGridColour;
    // The frame, each corner blended once.
    TransferGridRow(Buffer, 0, right, TransferPlotTop, c);
    TransferGridRow(Buffer, 0, right, bottom, c);
    TransferGridColumn(Buffer, 0, TransferPlotTop + 1, bottom - 1, c);
    TransferGridColumn(Buffer, right, TransferPlotTop + 1, bottom - 1, c);
    // Multiplying before dividing keeps the rounding from adding up: GW 202 gives 50, 101 and 151.
    for (int32_t i = 1; i <= 3; ++i) TransferGridRow(Buffer, 0, right, i * GW / 4 + TransferPlotTop, c);
    // The columns divide the full width from the control's edge, not the plot alone: for L 43 and
    // GW 200 they stand at 60, 121 and 182.
    for (int32_t i = 1; i <= 3; ++i) TransferGridColumn(Buffer, i * right / 4, TransferPlotTop, bottom, c);
}

// ==== tCompressorGraph ====

tCompressorGraph::tCompressorGraph(TComponent* AOwner, tIndicator32& aContainer, TGlyphStrip NormalBitmap,
                                   TGlyphStrip TouchedBitmap)
    : tDragGraph(AOwner) {
    // Hidden until the bounds, bitmaps, plot size and parent are set.
    SetVisible(false);
    SetBoundsRect(aContainer.BoundsRect());
    SetCaption("");
    aContainer.Hide();
    ControlType = ctlGraph;
    SetColor(clBlack);
    ControlPointBitmaps = {std::move(NormalBitmap), std::move(TouchedBitmap)};
    // Needs the bounds and bitmaps set above. Room is kept on the right for the ratio point and
    // its text, and the smaller side keeps the plot square: 300 by 216 with a bitmap 10 wide gives
    // min(222, 200) = 200.
    GraphWidth = MinInt(Width() - 25 - GraphLeft - TransferBitmapWidth(ControlPointBitmaps[0]), Height() - TransferPlotTop);
    SetParent(aContainer.Parent());
    SetVisible(true);
}

void tCompressorGraph::SetTitle(const std::string& Value) {
    fTitle = Value.substr(0, TransferTitleCapacity);
    PaintIfShown();
}

void tCompressorGraph::SetOn(bool Value) {
    IsOn = Value;
    PaintIfShown();
}

void tCompressorGraph::SetThreshold(float Value) {
    Threshold = Value;
    PaintIfShown();
}

void tCompressorGraph::SetRatio(float Value) {
    Ratio = Value;
    PaintIfShown();
}

void tCompressorGraph::SetKnee(int32_t Value) {
    Knee = Value;
    PaintIfShown();
}

void tCompressorGraph::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tCompressorGraph::DrawGlyph() {
    if (!fBackBuffer || !Canvas) return;
    TBitmap32& b = *fBackBuffer;
    const int32_t L = GraphLeft, GW = GraphWidth;
    const size_t on = IsOn ? 1 : 0;
    DrawUnityArea(b, L, GW, PolyColours[on]);
    // The bottom passed is one pixel above the frame's lower line, which lies at GW +
    // TransferPlotTop.
    const tCompressorCurve curve = CompressorCurve(Threshold, Ratio, Knee, L, GW + TransferPlotTop - 1, L + GW, TransferPlotTop);
    StrokeCurve(b, curve.Points, LineColours[on]);
    DrawLevelLabels(b, L, GW);
    // Must come before the threshold point, which measures its text in this font.
    SetValueFont(b, clWhite);

    auto point = [&](int32_t Index) { return ControlPointBitmaps[TouchedIndex == Index ? 1 : 0].get(); };
    ControlPointRects[0] = DrawThresholdPoint(b, L, GW, Threshold, point(0));

    const TBitmap32* ratio = point(1);
    // Centres the point on the curve's end at the right edge: RatioY 60 and a height of 10 give y
    // 55.
    const int32_t x = L + GW, y = curve.RatioY - (ratio ? ratio->Height() : 0) / 2;
    if (ratio) ratio->DrawTo(b, x, y);
    ControlPointRects[1] = TransferPointRect(x, y, ratio);
    b.Textout(x + 16, y - 1, GraphValueText(Ratio));

    // Blended over the curve and points, so the lines stay visible across them.
    DrawTransferGrid(b, L, GW);
    SetValueFont(b, clSilver);
    if (!fTitle.empty()) b.Textout(4, 0, fTitle);
    Canvas->Draw(Left(), Top(), b);
}

// ---- Touch ----

void tCompressorGraph::Touch(int32_t X, int32_t Y) {
    tIndicator32::Touch(X, Y);
    // The whole plot grabs the threshold, the strip right of it the ratio.
    if (TouchedIndex < 0) TouchedIndex = X >= GraphLeft + GraphWidth ? 1 : 0;
    TouchPoint = {X, Y};
    if (TouchedIndex >= 0) PaintIfShown();
}

void tCompressorGraph::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || TouchedIndex < 0) return;
    // The distance since the previous event, not since the first touch: X going 100, 104, 105
    // reports 4 and then 1. The threshold follows horizontal movement and the ratio vertical,
    // positive downwards.
    DragDistance = TouchedIndex == 0 ? X - TouchPoint.X : Y - TouchPoint.Y;
    TouchPoint = {X, Y};
    Change();
}

tCompressorGraph* CreateCompressorGraph(tIndicator32& aContainer, TGlyphStrip NormalBitmap,
                                        TGlyphStrip TouchedBitmap) {
    TComponent* owner = aContainer.Owner();
    if (!owner) return nullptr;
    return Make<tCompressorGraph>(owner, aContainer, std::move(NormalBitmap), std::move(TouchedBitmap));
}

} // namespace zx
