/*
 * Paints a frequency response graph into a back buffer and turns touches on its band points into
 * drags. Derived graphs supply the band layout, the curve sums and the drag arithmetic through
 * virtual hooks, so their constructors call Initialise once those hooks can answer. A changed
 * setting runs UpdateChanges, which rebuilds the curves, redraws the parameter layer and paints; a
 * meter level is only stored and flagged, and RefreshAudio later redoes the total curve over the
 * parameter layer already drawn. TouchRect links drawing and input: DrawControlPoints sets it and
 * Touch searches it.
 */
#include "effects/forms/CargoRackGraph.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/ResponseCurves.h"
#include "platform/widgets/Controls.h"
#include "ui/Arcs.h"
#include "ui/EQCurve.h"

namespace zx {

namespace {
// How far beyond a control point a finger still takes it.
constexpr int32_t PointTouchMargin = 12;
constexpr float MinFrequency = 20.0f, MaxFrequency = 20000.0f;
} // namespace

// The container's bounds are taken over first, because the back buffer and both curves are sized
// from Width() and Height(). The graph stays hidden until Initialise has made its points.
tCargoRackGraph::tCargoRackGraph(TComponent* AOwner, int32_t BandCount, const TBitmap32& TouchedPointMask,
                                 const TBitmap32& PointMask, const TBitmap32& ColourMask, tIndicator32& Container)
    : tIndicator32(AOwner), FTouchedPointMask(TouchedPointMask), FPointMask(PointMask),
      FColourMask(ColourMask) {
    SetVisible(false);
    SetParent(Container.Parent());
    SetBoundsRect(Container.BoundsRect());
    SetColor(Container.Color());
    Container.Hide();
    SetName("CargoRackGraph");
    SetCaption("");
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    fBackBuffer = std::make_unique<TBitmap32>(BackBufferWidth, BackBufferHeight);
    SetNumGlyphs(1);
    ControlType = ctlGraph;
    TotalCurveColour = 0xFFFFFF;
    // Eight is the limit set by the std::bitset<8> members and by the eight curve sections below:
    // a count of 10 becomes 8, and -1 becomes 0.
    nBands = std::clamp(BandCount, 0, 8);
    SoloedBand = -1;
    TouchedBand = -1;
    FilterBands.resize(static_cast<size_t>(nBands));
    for (int32_t b = 0; b < nBands; ++b) FilterBands[static_cast<size_t>(b)].BandNumber = b;
    ParametricCurve = MakeCurve(8, false);
    TotalCurve = MakeCurve(8, false);
}

tCargoRackGraph::~tCargoRackGraph() = default;

// A control without width or height still gets a curve of one pixel. The vertical span is in
// tenths of a dB, from -183 to 183.
std::unique_ptr<tEQCurve> tCargoRackGraph::MakeCurve(uint8_t Bands, bool F6Equations) const {
    const int32_t w = std::max(1, Width()), h = std::max(1, Height());
    auto c = std::make_unique<tEQCurve>(static_cast<int32_t>(MinFrequency), RackCurveFloor,
                                        static_cast<int32_t>(MaxFrequency), -RackCurveFloor, w, Bands, F6Equations);
    c->SetView(w, h);
    return c;
}

// A virtual call in the base constructor would reach only the empty base hook, hence this separate
// step; a second call does nothing. ControlPointDiameter has to be set before the point bitmaps
// are made, as it gives their size.
void tCargoRackGraph::Initialise() {
    if (FInitialised) return;
    FInitialised = true;
    InitialiseBands();
    ParameterCurvesBitmap = std::make_unique<TBitmap32>(std::max(1, Width()), std::max(1, Height()));
    ControlPointDiameter = FPointMask.Width();
    for (tCargoRackBandRec& band : FilterBands) {
        band.Bitmaps[0] = CreateControlPointBitmap(band.Colour, FColourMask, FPointMask);
        band.Bitmaps[1] = CreateControlPointBitmap(band.Colour, FColourMask, FTouchedPointMask);
    }
    SetVisible(true);
}

// Lays the band's colour over a white square, weighted by ColourMask, then gives the whole its
// shape with PointMask. PointMask comes last so that it acts on the white and the coloured parts
// alike. A mask whose size differs from the point's is skipped.
std::unique_ptr<TBitmap32> tCargoRackGraph::CreateControlPointBitmap(TColor Colour, const TBitmap32& ColourMask,
                                                                     const TBitmap32& PointMask) const {
    const int32_t d = ControlPointDiameter;
    auto result = std::make_unique<TBitmap32>(d, d);
    result->Clear(Color32(0xFFFFFFu));
    TBitmap32 layer(d, d);
    layer.Clear((Color32(Colour) & 0x00FFFFFFu) | 0xFE000000u);
    if (ColourMask.Width() == d && ColourMask.Height() == d) IntensityToAlpha(layer, ColourMask);
    layer.DrawMode = dmBlend;
    layer.DrawTo(*result, 0, 0);
    if (PointMask.Width() == d && PointMask.Height() == d) IntensityToAlpha(*result, PointMask);
    result->DrawMode = dmBlend;
    return result;
}

// ==== Band state ====

void tCargoRackGraph::SetBandSoloed(int32_t Band, bool Soloed) {
    // An unchanged state returns here and costs no redraw. Soloing is exclusive: soloing band 2
    // while band 0 is soloed clears band 0, so ending a solo can set SoloedBand straight to -1.
    if (Band < 0 || Band >= nBands || FilterBands[static_cast<size_t>(Band)].Soloed == Soloed) return;
    if (Soloed) {
        for (tCargoRackBandRec& b : FilterBands) b.Soloed = b.BandNumber == Band;
        SoloedBand = Band;
    } else {
        FilterBands[static_cast<size_t>(Band)].Soloed = false;
        SoloedBand = -1;
    }
    UpdateChanges();
}

void tCargoRackGraph::SetBandBypassed(int32_t Band, bool Bypassed) {
    if (Band < 0 || Band >= nBands) return;
    tCargoRackBandRec& b = FilterBands[static_cast<size_t>(Band)];
    if (b.Bypassed == Bypassed) return;
    b.Bypassed = Bypassed;
    // Sections of ParametricCurve count from FirstParametricBand: if that is 4, band 5 uses
    // section 1. A band without a section changes only its flag.
    const int32_t section = Band - FirstParametricBand;
    if (ParametricBands.test(static_cast<size_t>(Band)) && section >= 0 && section < 8)
        ParametricCurve->EQCoeffs[static_cast<size_t>(section)][0] = Bypassed ? 0.0f : 1.0f;
    UpdateChanges();
}

// The section's gain becomes the set gain plus the present change: 3 dB with a level of -5 gives
// -2 dB. A repeated level returns early, so a steady meter asks for no redraw.
void tCargoRackGraph::SetAudioControlLevel(int32_t Band, float Level) {
    if (Band < 0 || Band >= nBands) return;
    tCargoRackBandRec& b = FilterBands[static_cast<size_t>(Band)];
    if (b.AudioControlLevel == Level) return;
    b.AudioControlLevel = Level;
    const int32_t section = Band - FirstParametricBand;
    if (ParametricBands.test(static_cast<size_t>(Band)) && section >= 0 && section < 8)
        ParametricCurve->EQCoeffs[static_cast<size_t>(section)][4] = b.Gain + Level;
    RefreshRequired = true;
}

void tCargoRackGraph::RefreshAudio() {
    if (!RefreshRequired) return;
    RefreshRequired = false;
    GenerateTotalCurve(false);
    Paint();
}

// The order matters: the total is generated after the bands' own curves are new, and Paint copies
// the layer that DrawParameterCurves has just redrawn. A band without its own curve skips
// Generate.
void tCargoRackGraph::UpdateChanges() {
    for (int32_t b = 0; b < nBands; ++b) {
        if (tEQCurve* c = FilterBands[static_cast<size_t>(b)].EQCurve.get()) c->Generate();
        SetParametricRange(b);
    }
    GenerateTotalCurve(true);
    DrawParameterCurves();
    Paint();
}

// The value is ignored, as the graph's state lives in its bands; setting one just redraws
// everything.
void tCargoRackGraph::SetValue(int32_t) { UpdateChanges(); }

void tCargoRackGraph::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
    if (ParameterCurvesBitmap) ParameterCurvesBitmap->SetSize(BackBufferWidth, BackBufferHeight);
}

// The table holds one frequency per pixel, so the index found is the distance from the view's left
// edge. An empty table gives the edge itself.
int32_t tCargoRackGraph::FrequencyToX(float Frequency) const {
    const std::vector<float>& lut = ParametricCurve->FrequencyLUT;
    if (lut.empty()) return ParametricCurve->rView.Left;
    return ResponseLUTIndex(std::span<const float>(lut), static_cast<int32_t>(lut.size()) - 1, Frequency) +
           ParametricCurve->rView.Left;
}

// ==== Drawing ====

void tCargoRackGraph::Paint() {
    if (!fBackBuffer) return;
    TBitmap32& b = *fBackBuffer;
    if (b.Width() != Width() || b.Height() != Height()) ResizeGlyphs();
    b.DrawMode = dmBlend;
    // Before Initialise there is no parameter layer, and the plain background takes its place.
    if (ParameterCurvesBitmap) CopyRect(b, 0, 0, *ParameterCurvesBitmap, ParameterCurvesBitmap->BoundsRect());
    else b.Clear(Color32(Color()));
    if (TotalCurve) DrawTotalCurve(*TotalCurve, TotalCurveColour, b);
    const TColor32 background = Color32(Color());
    // Blanks the two top and two bottom rows, over the curves but under the points. A height of 1
    // puts -1 in the list, which the test skips.
    for (int32_t row : {0, 1, b.Height() - 2, b.Height() - 1})
        if (row >= 0) b.HorzLine(0, row, b.Width() - 1, background);
    DrawControlPoints(b);
    if (Canvas) Canvas->Draw(Left(), Top(), b);
    else Invalidate();
}

void tCargoRackGraph::DrawTotalCurve(const tEQCurve& Curve, TColor Colour, TBitmap32& Bitmap) const {
    std::vector<TFloatPoint> line;
    const int32_t n = std::min<int32_t>(Curve.ViewWidth, static_cast<int32_t>(Curve.Data.size()));
    line.reserve(static_cast<size_t>(std::max(0, n)));
    for (int32_t i = 0; i < n; ++i)
        line.push_back({float(Curve.XtoView(i)), float(Curve.YtoView(Curve.Data[static_cast<size_t>(i)]))});
    if (line.size() < 2) return;
    // The line is a filled outline; the winding rule keeps it solid where the outline overlaps
    // itself.
    PolygonFS(Bitmap, GrowPolyline(line, 0.4f), Color32(Colour), pfWinding);
}

void tCargoRackGraph::DrawEQCurve(const tEQCurve& Curve, TColor Colour, TBitmap32& Bitmap) const {
    const int32_t n = std::min<int32_t>(Curve.ViewWidth, static_cast<int32_t>(Curve.Data.size()));
    for (int32_t i = 1; i < n; ++i)
        Bitmap.Line(Curve.XtoView(i - 1), Curve.YtoView(Curve.Data[static_cast<size_t>(i - 1)]), Curve.XtoView(i),
                    Curve.YtoView(Curve.Data[static_cast<size_t>(i)]), Color32(Colour), true);
}

// Draws only the first unbroken run at or above the floor: for -200, -190, -150, -100, -190 it
// starts at -150, draws one segment to -100 and stops.
void tCargoRackGraph::DrawCurveAboveFloor(const tEQCurve& Curve, TColor Colour) {
    if (!ParameterCurvesBitmap) return;
    const int32_t n = std::min<int32_t>(Curve.ViewWidth, static_cast<int32_t>(Curve.Data.size()));
    int32_t i = 0;
    while (i < n && Curve.Data[static_cast<size_t>(i)] < RackCurveFloor) ++i;
    for (int32_t j = i + 1; j < n && Curve.Data[static_cast<size_t>(j)] >= RackCurveFloor; ++j)
        ParameterCurvesBitmap->Line(Curve.XtoView(j - 1), Curve.YtoView(Curve.Data[static_cast<size_t>(j - 1)]),
                                    Curve.XtoView(j), Curve.YtoView(Curve.Data[static_cast<size_t>(j)]),
                                    Color32(Colour), true);
}

// Walks the frequency table once and puts each point at the first sample not below its centre:
// with samples 990 and 1005, a centre of 1000 lands on the second. The bits of bands that don't
// exist are set beforehand, so all() ends the walk once the real ones are drawn.
void tCargoRackGraph::DrawControlPoints(TBitmap32& Bitmap) {
    std::bitset<8> drawn;
    for (int32_t b = nBands; b < 8; ++b) drawn.set(static_cast<size_t>(b));
    const int32_t r = ControlPointDiameter / 2;
    const tEQCurve& curve = *ParametricCurve;
    const int32_t samples = static_cast<int32_t>(curve.FrequencyLUT.size());
    for (int32_t i = 0; i < samples && !drawn.all(); ++i)
        for (int32_t b = 0; b < nBands; ++b) {
            tCargoRackBandRec& band = FilterBands[static_cast<size_t>(b)];
            if (drawn.test(static_cast<size_t>(b)) || band.CentreFrequency > curve.FrequencyLUT[static_cast<size_t>(i)])
                continue;
            drawn.set(static_cast<size_t>(b));
            // Gain is in dB and the curve in tenths, so 2.5 dB is looked up as 25.
            const int32_t y = curve.YtoView(static_cast<int32_t>(std::lround(band.Gain * 10)));
            const int32_t x = curve.rView.Left + i, top = curve.rView.Top + y;
            if (const TBitmap32* point = band.Bitmaps[TouchedBand == b ? 1 : 0].get())
                point->DrawTo(Bitmap, x - r, top - r);
            const int32_t half = r + PointTouchMargin;
            band.TouchRect = {x - half, top - half, x + half, top + half};
        }
}

// ==== Touch ====

void tCargoRackGraph::Touch(int32_t X, int32_t Y) {
    tIndicator32::Touch(X, Y);
    const int32_t r = ControlPointDiameter / 2;
    // Where touch squares overlap, the lowest band number wins; a band already held is kept.
    for (int32_t b = 0; b < nBands && TouchedBand < 0; ++b) {
        const TRect& t = FilterBands[static_cast<size_t>(b)].TouchRect;
        if (!t.Contains({X, Y})) continue;
        TouchedBand = b;
        // Taking the square's left edge and half its side from X leaves the finger's distance from
        // the point's centre: for a square from 78 with a half side of 22, X = 105 gives 5, before
        // the view's offset is added.
        TouchPoint = {X + ParametricCurve->rView.Left - t.Left - (r + PointTouchMargin),
                      Y + ParametricCurve->rView.Top - t.Top - (r + PointTouchMargin) - 2};
    }
    LastPoint = {X, Y};
    Paint();
}

void tCargoRackGraph::Slide(int32_t X, int32_t Y) {
    if (TouchCount > 0 && TouchedBand >= 0) DragBand(X, Y);
}

// TouchedBand is cleared before painting, which brings back the point's normal bitmap.
void tCargoRackGraph::Release() {
    tIndicator32::Release();
    TouchedBand = -1;
    Paint();
}

void tCargoRackGraph::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) Touch(X, Y);
}

void tCargoRackGraph::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TControl::MouseMove(Shift, X, Y);
    if (Shift & ssLeft) Slide(X, Y);
}

void tCargoRackGraph::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) Release();
}

} // namespace zx
