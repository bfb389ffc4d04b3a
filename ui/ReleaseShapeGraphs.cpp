/*
 * Draws a two-part envelope picture: a rising attack curve in the left fifth and a falling release
 * curve in the rest. Each curve class supplies a formula in Yfunction, Generate fills the samples,
 * and DrawCurve joins them with lines. The graph control takes over a container's place, paints
 * frame and attack zone into a back buffer, adds both curves and copies the result to the canvas.
 * SetReleaseShape is the one input after construction, and it regenerates just the release
 * samples.
 */
#include "ui/ReleaseShapeGraphs.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace zx {

namespace {

constexpr TColor AttackColour = 0xFFA090;
constexpr TColor ReleaseColour = 0xFFFF00;
constexpr TColor FrameColour = RGB(0, 100, 100);

// Each colour byte times 1.5, held at 255.
TColor Brightened(TColor Colour) {
    const uint32_t rgb = ColorToRGB(Colour);
    // The product is worked out as int before the limit is applied, so it cannot wrap: 100 gives
    // 150, and 200 gives 300, held at 255.
    auto up = [](uint8_t v) { return uint8_t(std::min(255, v * 3 / 2)); };
    return RGB(up(GetRValue(rgb)), up(GetGValue(rgb)), up(GetBValue(rgb)));
}

} // namespace

// ==== tAttackCurve ====

tAttackCurve::tAttackCurve(tDeferGenerate, float x1, float y1, float x2, float y2, int32_t Samples)
    : tFloatCurve(tDeferGenerate{}, x1, y1, x2, y2, Samples) {}

// Generate is called from the constructor body because a virtual call made during base
// construction would not reach this class's Yfunction. Derived classes use the deferring
// constructor, so the attack formula is not run for them first.
tAttackCurve::tAttackCurve(float x1, float y1, float x2, float y2, int32_t Samples)
    : tAttackCurve(tDeferGenerate{}, x1, y1, x2, y2, Samples) {
    Generate();
}

// At x = 0 the power is 1, giving -0.2 * yMax; at x = 3 it is 0.36, giving 0.44 * yMax. The speed
// of the rise depends on x alone, not on the curve's width.
float tAttackCurve::Yfunction(int32_t x) { return (0.8f - std::pow(0.6f, float(x) / 1.5f)) * yMax; }

void tAttackCurve::DrawCurve(TBitmap32& ToBitmap) {
    // The smaller of the two counts keeps the loop within both the view and the samples; a view of
    // no width draws nothing.
    const int32_t n = std::min(ViewWidth, nSamples);
    if (n <= 0) return;
    std::vector<TPoint> points;
    points.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) points.push_back({XtoView(i), YtoView(Data[size_t(i)])});
    TCanvas& canvas = ToBitmap.Canvas();
    canvas.Pen.Color = CurveColour;
    canvas.Pen.Style = psSolid;
    canvas.Polyline(points);
}

// ==== tReleaseCurve ====

tReleaseCurve::tReleaseCurve(float x1, float y1, float x2, float y2, int32_t Samples)
    : tAttackCurve(tDeferGenerate{}, x1, y1, x2, y2, Samples) {
    // ReleaseShape already has its initial 1.0 here, since member initialisers run before the
    // constructor body.
    Generate();
}

// The exponent is 1 at shape 0.5, about 2.24 at shape 1 and about 0.45 at shape 0. Halfway along,
// those give roughly 0.4, 0.63 and 0.21 of yMax, so a larger shape holds the level longer. An xMax
// of zero is treated as the start of the curve, which avoids the division.
float tReleaseCurve::Yfunction(int32_t x) {
    const float u = xMax == 0.0f ? 0.0f : float(x) / xMax;
    if (u == 0.0f) return 0.8f * yMax;
    const float k = std::pow(0.2f, 0.5f - ReleaseShape);
    return 0.8f * (1.0f - std::pow(u, k)) * yMax;
}

// ==== tReleaseShapeGraph ====

tReleaseShapeGraph::tReleaseShapeGraph(TComponent* AOwner, TControl& aContainer) : tIndicator32(AOwner) {
    SetVisible(false);
    SetBoundsRect(aContainer.BoundsRect());
    SetColor(aContainer.Color());
    SetCaption("");
    ControlType = ctlGraph;
    aContainer.Hide();

    // The attack samples match its width in pixels, one per column. A width of 100 gives 20 for
    // the attack and 78 for the release, whose view starts at 20; the 2 left over make room for
    // the frame.
    const int32_t a = Width() / 5;
    AttackCurve = std::make_unique<tAttackCurve>(0.0f, 0.0f, float(a), float(Height() - 2), a);
    AttackCurve->SetView(a, Height());
    OffsetRect(AttackCurve->rView, 1, 1);
    AttackCurve->CurveColour = AttackColour;

    const int32_t r = Width() - a - 2;
    ReleaseCurve = std::make_unique<tReleaseCurve>(0.0f, 0.0f, float(r), float(Height() - 2), r);
    ReleaseCurve->SetView(r, Height());
    OffsetRect(ReleaseCurve->rView, a, 1);
    ReleaseCurve->CurveColour = ReleaseColour;

    SetParent(aContainer.Parent());
    SetVisible(true);
}

void tReleaseShapeGraph::SetReleaseShape(float Value) {
    ReleaseCurve->ReleaseShape = Value;
    ReleaseCurve->Generate();
    // A hidden graph, or one without a canvas, just keeps the new samples for its next paint.
    if (IsVisible() && Canvas) Paint();
}

void tReleaseShapeGraph::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tReleaseShapeGraph::DrawBackground() {
    // The inherited background goes first, as the frame and the attack zone are painted over it in
    // the same buffer.
    tIndicator32::DrawBackground();
    if (!fBackBuffer || fBackBuffer->Empty()) return;
    fBackBuffer->FrameRect(fBackBuffer->BoundsRect(), Color32(FrameColour));
    // The attack zone.
    fBackBuffer->FillRect(Rect(1, 1, Width() / 5, Height() - 2), Color32(Brightened(Color())));
}

void tReleaseShapeGraph::DrawGlyph() {
    if (!fBackBuffer || !Canvas) return;
    try {
        AttackCurve->DrawCurve(*fBackBuffer);
        try {
            ReleaseCurve->DrawCurve(*fBackBuffer);
        } catch (const std::exception&) {
            // A release curve that cannot be drawn leaves the rest of the graph.
        }
    } catch (const std::exception&) {
        // Without the attack curve the release curve is left out as well.
    }
    // Reached even when a curve failed, so the background, the frame and whatever was drawn before
    // the failure still appear.
    Canvas->Draw(Left(), Top(), *fBackBuffer);
}

tReleaseShapeGraph* CreateReleaseShapeGraph(TControl& aContainer) {
    TComponent* owner = aContainer.Owner();
    // Returning before the constructor runs leaves an ownerless container visible and unchanged.
    if (!owner) return nullptr;
    return Make<tReleaseShapeGraph>(owner, aContainer);
}

} // namespace zx
