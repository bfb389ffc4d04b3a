/*
 * Builds the gate's transfer curve as pixel points and runs the graph control that shows it and
 * lets the threshold be dragged. The setters store a value and repaint; painting turns threshold
 * and range into a polyline and records where the control point was drawn. A touch marks the
 * threshold as held, and each slide publishes a step through Change without altering Threshold, so
 * the curve moves when the owner calls SetThreshold.
 */
#include "ui/GateGraphs.h"

#include "foundation/Utils.h"

namespace zx {

namespace {

constexpr int32_t GatePlotTop = 16;

} // namespace

// Maps -60..0 dB onto the plot. With a 120-pixel square, threshold -20 and range 40, xT lies 80
// right of Lf, yT 80 above B and g is 80: the drop ends on B and the lower line runs on to B + 80.
std::vector<TPoint> GateCurve(float Threshold, float Range, int32_t Lf, int32_t B, int32_t R, int32_t Tp) {
    const int32_t xT = Lf + GraphRound((double(Threshold) + 60) * (R - Lf) / 60);
    const int32_t yT = B - GraphRound((double(Threshold) + 60) * (B - Tp) / 60);
    const int32_t g = GraphRound(double(B - Tp) * Range / 60);
    return {{R, Tp}, {xT, yT}, {xT, yT + g}, {Lf, B + g}};
}

// ==== tGateGraph ====

tGateGraph::tGateGraph(TComponent* AOwner, tIndicator32& aContainer, TGlyphStrip NormalBitmap,
                       TGlyphStrip TouchedBitmap)
    : tDragGraph(AOwner) {
    SetVisible(false);
    SetBoundsRect(aContainer.BoundsRect());
    SetCaption("");
    aContainer.Hide();
    SetName("gatecurve");
    ControlType = ctlGraph;
    SetColor(clBlack);
    ControlPointBitmaps = {std::move(NormalBitmap), std::move(TouchedBitmap)};
    // No ratio point: the plot may reach the right edge.
    GraphWidth = MinInt(Width() - GraphLeft, Height() - GatePlotTop);
    // Joining the parent comes after the bounds and bitmaps are set, and showing comes last, so
    // the graph is not shown half built.
    SetParent(aContainer.Parent());
    SetVisible(true);
}

void tGateGraph::SetOn(bool Value) {
    IsOn = Value;
    PaintIfShown();
}

void tGateGraph::SetThreshold(float Value) {
    Threshold = Value;
    PaintIfShown();
}

void tGateGraph::SetRange(float Value) {
    Range = Value;
    PaintIfShown();
}

// The back buffer spans the whole control here, not one glyph cell.
void tGateGraph::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tGateGraph::DrawGlyph() {
    if (!fBackBuffer || !Canvas) return;
    TBitmap32& b = *fBackBuffer;
    const int32_t L = GraphLeft, GW = GraphWidth;
    const size_t on = IsOn ? 1 : 0;
    DrawUnityArea(b, L, GW, PolyColours[on]);
    // One pixel lower than the compressor's curve.
    StrokeCurve(b, GateCurve(Threshold, Range, L, GW + GatePlotTop, L + GW, GatePlotTop), LineColours[on]);
    DrawLevelLabels(b, L, GW);
    SetValueFont(b, clWhite);
    ControlPointRect =
        DrawThresholdPoint(b, L, GW, Threshold, ControlPointBitmaps[TouchedIndex == 0 ? 1 : 0].get());
    DrawTransferGrid(b, L, GW);
    Canvas->Draw(Left(), Top(), b);
}

// ---- Touch ----

void tGateGraph::Touch(int32_t X, int32_t Y) {
    // The base counts the touch; Slide ignores moves while that count is zero.
    tIndicator32::Touch(X, Y);
    // Any touch on the graph grabs the threshold.
    TouchedIndex = 0;
    TouchPoint = {X, Y};
    PaintIfShown();
}

void tGateGraph::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || TouchedIndex < 0) return;
    // The distance is since the previous event, not since the touch: from 100, slides to 104 and
    // 109 report 4 and then 5.
    DragDistance = X - TouchPoint.X;
    TouchPoint = {X, Y};
    Change();
}

tGateGraph* CreateGateGraph(tIndicator32& aContainer, TGlyphStrip NormalBitmap, TGlyphStrip TouchedBitmap) {
    TComponent* owner = aContainer.Owner();
    if (!owner) return nullptr;
    return Make<tGateGraph>(owner, aContainer, std::move(NormalBitmap), std::move(TouchedBitmap));
}

} // namespace zx
