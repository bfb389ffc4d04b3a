/*
 * Draws a point for each EQ band and input filter and turns a drag of one into requested frequency
 * and gain values. Painting places the points and records a touch rectangle for each; a touch
 * searches those rectangles, so it works from what the last paint left. BandTouched links the
 * steps: it picks the touched picture, lets mouse moves through to the drag and is cleared on
 * release. The drag stores nothing itself but hands controller and value to OnControllerChange,
 * and without that handler it does nothing.
 */
#include "ui/EQInteractive.h"

#include <algorithm>
#include <cmath>

#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "platform/Bitmap32.h"

namespace zx {

namespace {

constexpr uint8_t PointParFilterFrequency = 5, PointParFrequency = 5, PointParGain = 7;
// Gains a drag can ask for, in tenths of a dB.
constexpr int32_t PointDragGainLimit = 180;
// Curves without a gain: low-pass, high-pass and the curve value 9.
bool PointCurveHasNoGain(int32_t Curve) { return Curve == 0 || Curve == 2 || Curve == 9; }

} // namespace

std::unique_ptr<TBitmap32> BuildControlPointBitmap(uint32_t Colour, const TBitmap32& ShapeMask,
                                                   const TBitmap32& ColourMask) {
    const int32_t d = ShapeMask.Width();
    auto result = std::make_unique<TBitmap32>(d, d);
    result->Clear(clWhite32);
    TBitmap32 tint(d, d);
    tint.Clear(Colour | 0xFF000000);
    IntensityToAlpha(tint, ColourMask);
    tint.DrawMode = dmBlend;
    tint.DrawTo(*result, 0, 0);
    IntensityToAlpha(*result, ShapeMask);
    result->DrawMode = dmBlend;
    return result;
}

// A point is drawn at its filter's frequency times this factor and a drag divides by it again, so
// both uses must stay in step. With curve type 0 a filter at 100 has its point at 80, and a finger
// at 80 asks for 80 / 0.8 = 100.
float tEQInteractive::FilterFactor(float CurveValue) {
    switch (EQCurveType(CurveValue)) {
        case 0: return 0.8f;
        case 2: return 1.25f;
        default: return 1.0f;
    }
}

tEQInteractive::tEQInteractive(TComponent* AOwner, tModule* aFiltersModule, const TBitmap32& ScreenTouchedMask,
                               const TBitmap32& ScreenMask, const TBitmap32& ColourMask, const TRect& rGraph,
                               tIndicator32& aContainer, tModule* anEQModule)
    : tEQGraph(AOwner, aFiltersModule, anEQModule, aContainer, rGraph) {
    ControlPointDiameter = ScreenMask.Width();
    auto pair = [&](size_t Point, uint32_t Colour) {
        BandBitmaps[Point][0] = BuildControlPointBitmap(Colour, ScreenMask, ColourMask);
        BandBitmaps[Point][1] = BuildControlPointBitmap(Colour, ScreenTouchedMask, ColourMask);
    };
    if (ParametricCurve)
        for (size_t b = 0; b < ParametricCurve->nBands && b < BandBitmaps.size(); ++b) pair(b, ParametricColours[b]);
    if (FilterCurve()) {
        pair(FirstFilterPoint, FiltersColours[0]);
        pair(FirstFilterPoint + 1, FiltersColours[1]);
    }
    // The finger covers the point: reach a little further right and up.
    TouchRect.Top -= 12;
    TouchRect.Right += 12;
    BandTouched = -1;
}

// Filter points exist only beside a parametric curve; without one this gives null and no point can
// be drawn or dragged.
tEQCurve* tEQInteractive::FilterCurve() const { return ParametricCurve ? RedFiltersCurve.get() : nullptr; }

tEQCurve* tEQInteractive::PointCurve(int32_t Point, int32_t& Band) const {
    if (Point >= FirstFilterPoint && FilterCurve()) {
        Band = Point - FirstFilterPoint;
        return FilterCurve();
    }
    Band = Point;
    return ParametricCurve && Point < ParametricCurve->nBands ? ParametricCurve.get() : nullptr;
}

void tEQInteractive::DrawFreqPoints(tEQCurve& aCurve) {
    TBitmap32* buffer = BackBuffer();
    if (!buffer || aCurve.FrequencyLUT.empty()) return;
    const bool filters = &aCurve != ParametricCurve.get();
    if (filters && &aCurve != FilterCurve()) return;
    // A copy, since the factor below is for display: scaling the curve's own coefficients would
    // move the filter further with every paint. Entry 1 is the curve value, 2 the frequency and 4
    // the gain in dB.
    tEQCoeffs coeffs = aCurve.EQCoeffs;
    if (filters)
        for (size_t b = 0; b < 2; ++b) coeffs[b][2] *= FilterFactor(coeffs[b][1]);
    const auto& colours = filters ? FiltersColours : ParametricColours;
    const int32_t first = filters ? FirstFilterPoint : 0;
    const int32_t half = ControlPointDiameter / 2, reach = PointReach();
    const int32_t bands = std::min<int32_t>(aCurve.nBands, PointCount - first);
    // A point not drawn this time cannot be taken where it was.
    for (int32_t b = 0; b < bands; ++b) BandRects[size_t(first + b)] = {};
    std::array<bool, 8> drawn{};
    // Each sample is one pixel column. A band's point goes to the first column whose frequency
    // reaches its own, so the table must rise from left to right; a band above the last entry gets
    // no point and keeps an empty rectangle.
    for (int32_t i = 0; i < aCurve.nSamples && i < int32_t(aCurve.FrequencyLUT.size()); ++i) {
        for (int32_t b = 0; b < bands; ++b) {
            if (drawn[size_t(b)] || coeffs[size_t(b)][2] > aCurve.FrequencyLUT[size_t(i)]) continue;
            drawn[size_t(b)] = true;
            // Colour 0 hides a point, and with its rectangle left empty it cannot be touched
            // either.
            if (colours[size_t(b)] == 0) continue;
            const size_t point = size_t(first + b);
            const int32_t y = aCurve.YtoView(int32_t(std::lround(coeffs[size_t(b)][4] * 10.0f)));
            const int32_t c = aCurve.rView.Left + i, d = aCurve.rView.Top + y;
            const TBitmap32* bitmap = BandBitmaps[point][int32_t(point) == BandTouched ? 1 : 0].get();
            if (bitmap) bitmap->DrawTo(*buffer, c - half, d - half - 5);
            BandRects[point] = {c - reach, d - reach - 5, c + reach, d + reach - 5};
        }
    }
}

void tEQInteractive::Touch(int32_t X, int32_t Y) {
    tEQGraph::Touch(X, Y);
    const tEQCurve* view = ParametricCurve ? ParametricCurve.get() : BlueFiltersCurve.get();
    const TPoint origin = view ? TPoint{view->rView.Left, view->rView.Top} : TPoint{0, 0};
    const int32_t reach = PointReach();
    // The lowest point wins where rectangles overlap, and a point already held is kept by a
    // further touch.
    for (int32_t p = 0; p < PointCount && BandTouched < 0; ++p) {
        if (!BandBitmaps[size_t(p)][0]) break;
        const TRect& r = BandRects[size_t(p)];
        if (!r.Contains({X, Y})) continue;
        BandTouched = p;
        // The rectangle's left edge plus reach is the point's column on the control, so X here
        // becomes the finger's X less the sample index. With the view at 10 and the point on
        // sample 100, a touch at 113 stores 13; moving to 120 gives 107 in DragBand, seven samples
        // on.
        TouchPoint = {X + origin.X - r.Left - reach, Y + origin.Y - r.Top - reach - 2};
    }
    Repaint();
}

void tEQInteractive::Release() {
    tEQGraph::Release();
    BandTouched = -1;
    Repaint();
}

void tEQInteractive::DragBand(int32_t X, int32_t Y) {
    if (!OnControllerChange || BandTouched < 0) return;
    int32_t band = 0;
    tEQCurve* curve = PointCurve(BandTouched, band);
    if (!curve || curve->FrequencyLUT.empty()) return;
    const int32_t dx = X - TouchPoint.X, dy = Y - TouchPoint.Y;
    const int32_t last = std::min<int32_t>(curve->nSamples, int32_t(curve->FrequencyLUT.size())) - 1;
    // The finger may leave the graph; the clamp holds it to the first or last sample.
    const float frequency = curve->FrequencyLUT[size_t(std::clamp(dx, 0, last))];
    if (curve != ParametricCurve.get()) {
        tController* k = FiltersModule ? FiltersModule->FindController(uint8_t(band + BandOffset), PointParFilterFrequency)
                                       : nullptr;
        if (!k) return;
        OnControllerChange(*k, frequency / FilterFactor(curve->EQCoeffs[size_t(band)][1]));
        return;
    }
    if (!EQModule) return;
    if (!PointCurveHasNoGain(int32_t(std::lround(curve->EQCoeffs[size_t(band)][1])))) {
        const int32_t tenths = std::clamp(curve->ViewtoY(dy), -PointDragGainLimit, PointDragGainLimit);
        if (tController* gain = EQModule->FindController(uint8_t(band), PointParGain))
            OnControllerChange(*gain, float(tenths) / 10.0f);
    }
    // The gain's change may have taken the module away.
    if (!EQModule) return;
    if (tController* f = EQModule->FindController(uint8_t(band), PointParFrequency)) OnControllerChange(*f, frequency);
}

void tEQInteractive::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tEQGraph::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) Touch(X, Y);
}

void tEQInteractive::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    tEQGraph::MouseMove(Shift, X, Y);
    if ((Shift & ssLeft) && TouchCount > 0 && BandTouched >= 0) DragBand(X, Y);
}

void tEQInteractive::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tEQGraph::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) Release();
}

} // namespace zx
