/*
 * Computes sampled curves, maps them to canvas pixels and back, and draws them as joined lines.
 * The constructors size Data to nSamples, Generate fills it through the virtual Yfunction, and
 * DrawCurve passes each stored sample through XtoView and YtoView. SetView has to give the view
 * its size first, since a width or height of 0 collapses the curve onto one column or row.
 */
#include "ui/Curves.h"

#include <algorithm>
#include <cmath>

#include "platform/Exceptions.h"

namespace zx {

namespace {

// Integer divisions truncate toward zero; the products are taken in 64 bits so that large
// views cannot overflow. A zero divisor gives 0.
int32_t MulDivTrunc(int64_t a, int64_t b, int64_t c) {
    // This covers a curve without samples, a view not yet sized and a range with yMax equal to
    // yMin.
    if (c == 0) return 0;
    return int32_t(a * b / c);
}

size_t SampleCount(int32_t Samples) { return size_t(std::max(Samples, 0)); }

} // namespace

// ==== tCurveView ====

tCurveView::tCurveView(int32_t Samples) : nSamples(std::max(Samples, 0)) {}

void tCurveView::SetView(int32_t w, int32_t h) {
    rView.Right = rView.Left + w;
    rView.Bottom = rView.Top + h;
    ViewWidth = w;
    ViewHeight = h;
}

// With 128 samples, a width of 256 and Left 10, sample 64 lands on 64 * 256 / 128 + 10 = 138.
int32_t tCurveView::XtoView(int32_t x) const { return MulDivTrunc(x, ViewWidth, nSamples) + rView.Left; }

int32_t tCurveView::ViewtoX(int32_t x) const { return MulDivTrunc(int64_t(x) - rView.Left, nSamples, ViewWidth); }

// ==== tCurve ====

tCurve::tCurve(tDeferGenerate, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples)
    : tCurveView(Samples), xMin(x1), yMin(y1), xMax(x2), yMax(y2), Data(SampleCount(Samples)) {}

tCurve::tCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples)
    : tCurve(tDeferGenerate{}, x1, y1, x2, y2, Samples) {
    // Virtual calls stop at this class during construction, so one sample is enough to throw here;
    // with Samples at 0 or below the loop does not run.
    Generate();
}

int32_t tCurve::YtoView(int32_t y) const {
    // Rows grow downwards, and Bottom lies just outside the view, hence the 1. With Bottom and
    // height 100 and a range of 0..200, y = 50 gives 100 - 25 - 1 = 74.
    return rView.Bottom - MulDivTrunc(int64_t(y) - yMin, ViewHeight, int64_t(yMax) - yMin) - 1;
}

int32_t tCurve::ViewtoY(int32_t y) const {
    return MulDivTrunc(int64_t(rView.Bottom) - y - 1, int64_t(yMax) - yMin, ViewHeight) + yMin;
}

void tCurve::Generate() {
    for (int32_t i = 0; i < nSamples; ++i) Data[size_t(i)] = Yfunction(i);
}

int32_t tCurve::Yfunction(int32_t /*x*/) { throw EAbstractError("Abstract Error"); }

void tCurve::DrawCurve(TCanvas& Canvas, int32_t x1, int32_t x2) {
    // Also returns for an empty curve, where nSamples is 0, so Data is not indexed below.
    if (x1 < 0 || x1 >= nSamples) return;
    x2 = std::min(x2, nSamples - 1);
    Canvas.MoveTo(XtoView(x1), YtoView(Data[size_t(x1)]));
    for (int32_t i = x1 + 1; i <= x2; ++i) Canvas.LineTo(XtoView(i), YtoView(Data[size_t(i)]));
}

// ==== tFloatCurve ====

tFloatCurve::tFloatCurve(tDeferGenerate, float x1, float y1, float x2, float y2, int32_t Samples)
    : tCurveView(Samples), xMin(x1), yMin(y1), xMax(x2), yMax(y2), Data(SampleCount(Samples)) {}

tFloatCurve::tFloatCurve(float x1, float y1, float x2, float y2, int32_t Samples)
    : tFloatCurve(tDeferGenerate{}, x1, y1, x2, y2, Samples) {
    Generate();
}

int32_t tFloatCurve::YtoView(float y) const {
    const float range = yMax - yMin;
    if (range == 0.0f) return rView.Bottom - 1;
    const float q = (y - yMin) * float(ViewHeight) / range;
    // Halves go to the even neighbour; values beyond any screen are held there.
    const float held = std::clamp(std::isnan(q) ? 0.0f : q, -1.0e6f, 1.0e6f);
    // Converting a float outside the range of int32_t is undefined, so the cast relies on the hold
    // above.
    return rView.Bottom - int32_t(std::nearbyint(held)) - 1;
}

float tFloatCurve::ViewtoY(int32_t y) const {
    if (ViewHeight == 0) return yMin;
    return yMin + float(rView.Bottom - y - 1) * (yMax - yMin) / float(ViewHeight);
}

void tFloatCurve::Generate() {
    for (int32_t i = 0; i < nSamples; ++i) Data[size_t(i)] = Yfunction(i);
}

float tFloatCurve::Yfunction(int32_t /*x*/) { throw EAbstractError("Abstract Error"); }

void tFloatCurve::DrawCurve(TCanvas& Canvas, int32_t x1, int32_t x2) {
    if (x1 < 0 || x1 >= nSamples) return;
    x2 = std::min(x2, nSamples - 1);
    Canvas.MoveTo(XtoView(x1), YtoView(Data[size_t(x1)]));
    for (int32_t i = x1 + 1; i <= x2; ++i) Canvas.LineTo(XtoView(i), YtoView(Data[size_t(i)]));
}

} // namespace zx
