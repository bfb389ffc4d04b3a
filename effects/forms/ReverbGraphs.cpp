/*
 * Paints a reverb's decay envelope with its early taps, time scale and two handles, and turns
 * touches into drag distances. Values arrive through the setters and are kept in the curve or the
 * graph; SetController and SetMaxTime resample the curve and repaint, while SetFrequencyLUT only
 * stores its table for a later draw. DrawGlyph composes the picture in the back buffer and then
 * copies it to the canvas. DrawControlPoints also records the handle rectangles, so these follow
 * the last draw. Slide changes no reverb value itself: it leaves a distance in DragDistance and
 * calls Change.
 */
#include "effects/forms/ReverbGraphs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/Globals_Formats.h"
#include "ui/CompressorGraphs.h"

namespace zx {

namespace {

constexpr TColor32 ReverbBackground = 0xFF4A8CC9;
constexpr TColor32 ReverbFill = 0xFF52A172;
// The larger of the fill colour's green and blue bytes: the tint fades over at most this many steps.
constexpr int32_t ReverbFillTop = 161;
constexpr TColor32 ReverbTickColour = 0xFF7F7F7F;
// Pixels kept free below the curve for the ticks and numbers of DrawScale.
constexpr int32_t ReverbScaleHeight = 14;
constexpr int32_t ReverbHandleMargin = 12;

// Truncating a × b / c in 64 bits; a zero or negative span maps to 0.
int32_t ScaleBy(int64_t a, int64_t b, int64_t c) {
    if (c <= 0) return 0;
    return int32_t(a * b / c);
}

// Without a table every frequency sits at position 0.
const tResponseLUT& TableOr(pResponseLUT LUT) {
    // Static, so the reference handed out stays valid after the return.
    static const tResponseLUT none{};
    return LUT ? *LUT : none;
}

int32_t Millis(float Seconds) { return GraphRound(double(Seconds) * 1000.0); }

} // namespace

// ==== tReverbCurve ====

tReverbCurve::tReverbCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples)
    : tCurve(tDeferGenerate{}, x1, y1, x2, y2, Samples) {}

// With a view 300 pixels wide and xMax at 3000, 500 ms lands on pixel 50.
int32_t tReverbCurve::TimetoView(int32_t t) const { return ScaleBy(t, ViewWidth, xMax); }

int32_t tReverbCurve::ViewtoTime(int32_t x) const { return ScaleBy(x, xMax, ViewWidth); }

// Here x is a view pixel, not a time, so both times are converted to pixels first. With b = 10 and
// d = 110 the fall is D = 100 pixels wide; at x = 60, r is 50 and the height is 999 × 2500 / 10000
// = 249.75 before rounding.
int32_t tReverbCurve::Yfunction(int32_t x) {
    if (ViewWidth <= 0) return 0;
    const int32_t b = TimetoView(Millis(PreDelay));
    const int32_t d = TimetoView(GraphRound(double(DecayTime) * 1200.0));
    const int32_t D = d - b;
    if (x < b) return 999;
    // Also catches a decay that ends at or before the pre-delay (D of 0 or less), so the division
    // below has a positive D.
    if (x - b >= D) return 0;
    const float r = float(D - (x - b));
    return GraphRound(999.0f * r * r / (float(D) * float(D)));
}

// ==== tReverbGraph ====

tReverbGraph::tReverbGraph(TComponent* AOwner, TControl& aContainer, TGlyphStrip PreDelayTouched,
                           TGlyphStrip PreDelay, TGlyphStrip DecayTouched, TGlyphStrip Decay, int32_t aMaxTime)
    : tDragGraph(AOwner), MaxTime(aMaxTime) {
    // Hidden until bounds, bitmaps and curve are in place.
    SetVisible(false);
    SetBoundsRect(aContainer.BoundsRect());
    aContainer.Hide();
    SetName("reverbcurve");
    SetCaption("");
    ControlType = ctlGraph;
    SetColor(clBlack);
    // Must be read before Decay is moved into the array below.
    ControlPointWidth = Decay ? Decay->Width() : 0;
    StartX = ControlPointWidth / 2;
    // DrawControlPoints picks by this order: 0 or 1 for the decay handle, 2 or 3 for the
    // pre-delay, the odd one being the touched look.
    ControlPointBitmaps = {std::move(Decay), std::move(DecayTouched), std::move(PreDelay), std::move(PreDelayTouched)};
    Curve = std::make_unique<tReverbCurve>(0, 0, MaxTime, 1000, Width());
    // The view is narrower by StartX because drawing begins half a handle in from the left, which
    // leaves room for a handle centred on time 0.
    Curve->SetView(Width() - StartX, Height() - ReverbScaleHeight);
    Curve->Generate();
    SetParent(aContainer.Parent());
    SetVisible(true);
}

tReverbGraph::~tReverbGraph() = default;

void tReverbGraph::SetParameters(std::unique_ptr<tReverbParameterList> aList) {
    Parameters = std::move(aList);
    Invalidate();
}

// Files a controller value under its parameter number; Band matters only for 20, where 0 is the
// low-pass and 1 the high-pass. Only 15 and 18 alter the envelope's shape, but the curve is
// resampled and repainted for the other numbers too, even unknown ones.
void tReverbGraph::SetController(uint8_t Parameter, uint8_t Band, float Value) {
    switch (Parameter) {
    case 12: ERSize = Value; break;
    case 15: Curve->PreDelay = Value; break;
    case 16: TankSize = Value; break;
    case 18: Curve->DecayTime = Value; break;
    case 20:
        if (Band == 0) LPFilter = Value;
        else if (Band == 1) HPFilter = Value;
        break;
    case 27: DiffuserSize = Value; break;
    case 38: ModulatorDepth = Value; break;
    case 46: ERLevel = DBToLinear(Value); break;
    case 55: HiDamping = Value; break;
    default: break;
    }
    Curve->Generate();
    PaintIfShown();
}

// Keeps the bare pointer, so the table must outlive its use here. Other parameters and bands above
// 1 are ignored.
void tReverbGraph::SetFrequencyLUT(uint8_t Parameter, uint8_t Band, pResponseLUT LUT) {
    if (Parameter == 20 && Band <= 1) FilterLUTs[Band] = LUT;
    else if (Parameter == 55) DampingLUT = LUT;
}

void tReverbGraph::SetMaxTime(float Seconds) {
    MaxTime = Millis(Seconds);
    // The curve scales by its own xMax, while DrawScale picks its step from MaxTime; the two must
    // stay equal.
    Curve->xMax = MaxTime;
    Curve->Generate();
    PaintIfShown();
}

TColor32 tReverbGraph::FilterColour(float LowPass, float HighPass) const {
    // The qualifier is needed: unqualified, the name would find this member instead of the free
    // function.
    return zx::FilterColour(TableOr(FilterLUTs[0]), TableOr(FilterLUTs[1]), LowPass, HighPass);
}

void tReverbGraph::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

// ---- Drawing ----

void tReverbGraph::DrawGlyph() {
    if (!fBackBuffer || !Canvas) return;
    TBitmap32& b = *fBackBuffer;
    DrawCurve(b);
    DrawEarlyTaps(b);
    DrawScale(b);
    DrawControlPoints(b);
    Canvas->Draw(Left(), Top(), b);
}

// Paints column by column: background above the curve, fill below it. Up to the pre-delay the fill
// is plain; after it the fill takes the filter tint, which loses green and blue step by step, and
// breaks into stripes.
void tReverbGraph::DrawCurve(TBitmap32& b) {
    const tReverbCurve& c = *Curve;
    const int32_t pre = c.TimetoView(Millis(c.PreDelay));
    const int32_t decay = c.TimetoView(Millis(c.DecayTime));
    TColor32 fill = ReverbFill;
    TColor32 tint = FilterColour(LPFilter, HPFilter);
    const int32_t k = ResponseLUTIndex(TableOr(DampingLUT), 255, HiDamping);
    const int32_t f = ReverbFillTop - k / 4;
    // Columns per fading step. With decay at pixel 400, k = 0 gives f = 161 and g = 2, while k =
    // 200 gives f = 111 and g = 3, a slower fade. The minimum of 1 keeps the modulo below from
    // dividing by zero.
    const int32_t g = std::max(1, f > 0 ? decay / f : decay);
    const int32_t top = c.YtoView(999), bottom = c.YtoView(0);
    int32_t phase = 0;
    for (int32_t i = 0; i < c.ViewWidth; ++i) {
        const int32_t x = StartX + i;
        // Phases 2 and 3 put y at the bottom, so two filled columns alternate with two unfilled
        // ones. The phase stays 0 before the pre-delay, which leaves that part solid.
        const int32_t y = phase < 2 && i < c.nSamples ? c.YtoView(c.Data[size_t(i)]) : bottom;
        if (i < decay && y > top) b.VertLine(x, top, y, ReverbBackground);
        if (y < bottom) b.VertLine(x, y, bottom, fill);
        if (i < pre) continue;
        // Takes effect from the next column on, since this one is already drawn.
        fill = tint;
        if (i % g == 0) {
            const int32_t green = std::max(GreenComponent(tint) - 1, 0);
            const int32_t blue = std::max(BlueComponent(tint) - 1, 0);
            // Alpha and red are kept, so the tint drifts towards red as green and blue run down to
            // 0.
            tint = (tint & 0xFFFF0000u) | uint32_t(green) << 8 | uint32_t(blue);
        }
        phase = (phase + 1) % 4;
    }
}

void tReverbGraph::DrawTap(TBitmap32& b, TColor32 Colour, float Level, float Time) {
    const int32_t x = Curve->TimetoView(Millis(Time));
    if (x >= Width()) return;
    const int32_t y = Curve->YtoView(GraphRound(double(Level) * 1000.0));
    const int32_t bottom = Curve->YtoView(0);
    // A level of 0 reaches no higher than the base line and draws nothing.
    if (y < bottom) b.VertLine(StartX + x, y, bottom, Colour);
}

// Draws the taps of signals 0 and 1 from the parameter list, looked up afresh at each draw. A
// missing level, low-pass or high-pass falls back to 1, 20000 or 20, but a tap without a time is
// skipped.
void tReverbGraph::DrawEarlyTaps(TBitmap32& b) {
    if (!Parameters) return;
    const auto valueOr = [&](uint8_t Signal, uint8_t Parameter, uint8_t Band, float Otherwise) {
        const tReverbParameterRec* r = Parameters->FindParameter(Signal, Parameter, Band);
        return r ? r->FloatValue() : Otherwise;
    };
    for (uint8_t signal = 0; signal <= 1; ++signal) {
        const float h0 = valueOr(signal, 5, 0, 20.0f), h1 = valueOr(signal, 5, 1, 20.0f);
        for (uint8_t i = 0; i <= 13; ++i) {
            // Taps 0 to 5 use the high-pass of band 0 and taps 8 to 13 that of band 1; 6 and 7 are
            // not drawn.
            if (i == 6 || i == 7) continue;
            const float lp = valueOr(signal, 2, i, 20000.0f);
            const TColor32 colour = FilterColour(lp, i >= 8 ? h1 : h0);
            const tReverbParameterRec* time = Parameters->FindParameter(signal, 1, i);
            if (!time) continue;
            // The sign of the level is dropped, so an inverted tap is drawn upwards like the
            // others.
            DrawTap(b, colour, std::fabs(valueOr(signal, 3, i, 1.0f)) * ERLevel, time->FloatValue());
        }
    }
}

void tReverbGraph::DrawScale(TBitmap32& b) {
    // With a span of 0 each time would map to pixel 0 and the loop below would not reach its
    // break.
    if (MaxTime <= 0) return;
    // A span of 3000 ms gives half-second steps: ticks at 0.5, 1.5 and 2.5, numbers at 1 and 2; 3
    // falls on the view's edge and ends the loop.
    const float step = MaxTime < 2000 ? 0.25f : (MaxTime >= 4000 ? 1.0f : 0.5f);
    b.Font.SetName("Arial");
    b.Font.SetSize(6);
    b.Font.SetColor(clSilver);
    b.Font.SetStyle(0);
    const int32_t tickTop = Curve->YtoView(0) + 2;
    for (float t = step;; t += step) {
        const int32_t x = Curve->TimetoView(Millis(t));
        if (x >= Curve->ViewWidth) break;
        // The steps are exact binary fractions, so the sum stays exact and whole seconds can be
        // tested for equality.
        if (t == std::floor(t)) b.Textout(StartX + x, Height() - 15, std::to_string(int32_t(t)));
        else b.VertLine(StartX + x, tickTop, tickTop + 2, ReverbTickColour);
    }
}

void tReverbGraph::DrawControlPoints(TBitmap32& b) {
    const int32_t w = ControlPointWidth;
    // Centred on its time, but held back so that a long decay leaves the handle fully inside the
    // right edge.
    const int32_t xd = std::min(Curve->TimetoView(Millis(Curve->DecayTime)) + StartX - w / 2, Width() - w);
    const int32_t yd = (Height() - w) / 2;
    const int32_t m = ReverbHandleMargin;
    ControlPointRects[0] = {xd - m, yd - m, xd + w + m, yd + w + m};
    if (const TBitmap32* bmp = ControlPointBitmaps[TouchedIndex == 0 ? 1 : 0].get()) bmp->DrawTo(b, xd, yd);
    const int32_t xp = Curve->TimetoView(Millis(Curve->PreDelay)) + StartX - w / 2;
    ControlPointRects[1] = {xp - m, -m, xp + w + m, w + m};
    if (const TBitmap32* bmp = ControlPointBitmaps[TouchedIndex == 1 ? 3 : 2].get()) bmp->DrawTo(b, xp, 0);
}

// ---- Touch ----

void tReverbGraph::Touch(int32_t X, int32_t Y) {
    // The base call comes first because the fallback below applies only when it leaves no handle
    // chosen.
    tIndicator32::Touch(X, Y);
    // Left of the pre-delay handle's right edge the pre-delay is meant, however near the decay.
    if (TouchedIndex < 0)
        TouchedIndex = X < Curve->TimetoView(Millis(Curve->PreDelay)) + ControlPointWidth ? 1 : 0;
    TouchPoint = {X, Y};
    PaintIfShown();
}

void tReverbGraph::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || TouchedIndex < 0) return;
    // The distance since the previous call, not since the touch: a touch at 100 followed by slides
    // to 104 and 109 reports 4, then 5.
    DragDistance = X - TouchPoint.X;
    TouchPoint = {X, Y};
    Change();
}

tReverbGraph* CreateReverbGraph(TControl& aContainer, TGlyphStrip PreDelayTouched, TGlyphStrip PreDelay,
                                TGlyphStrip DecayTouched, TGlyphStrip Decay, int32_t MaxTime) {
    TComponent* owner = aContainer.Owner();
    // Returns before the constructor runs, so the container stays as it was, not hidden.
    if (!owner) return nullptr;
    return Make<tReverbGraph>(owner, aContainer, std::move(PreDelayTouched), std::move(PreDelay),
                              std::move(DecayTouched), std::move(Decay), MaxTime);
}

} // namespace zx
