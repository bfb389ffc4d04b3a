#pragma once
// Sampled response curves drawn in the graphs: y = Yfunction(x) over sample indexes 0..n-1,
// mapped onto a view rectangle of a canvas. tCurve works in integers, tFloatCurve in 32-bit
// floats; a descendant supplies Yfunction.
//
// A base constructor cannot reach a descendant's Yfunction, so each public constructor
// generates at its own end, and descendants build on the protected deferring constructor
// (with their own fields set first) and call Generate themselves.
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"

namespace zx {

// Selects the constructor that leaves the samples to the descendant.
struct tDeferGenerate {};

// The samples' place on the canvas, the same for both kinds of curve.
class tCurveView {
public:
    virtual ~tCurveView() = default;

    int32_t nSamples = 0;
    TRect rView;   // owners move the view by offsetting it
    int32_t ViewWidth = 0, ViewHeight = 0;

    // rView keeps its top-left corner and takes the size.
    virtual void SetView(int32_t w, int32_t h);
    virtual int32_t XtoView(int32_t x) const;
    virtual int32_t ViewtoX(int32_t x) const;

protected:
    explicit tCurveView(int32_t Samples);
};

class tCurve : public tCurveView {
public:
    // Generates at once: the base's own Yfunction is abstract (EAbstractError).
    tCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples);
    virtual ~tCurve() = default;
    tCurve(const tCurve&) = delete;
    tCurve& operator=(const tCurve&) = delete;

    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<int32_t> Data;

    // Lines through samples x1..x2 (x2 held to the last sample) with the canvas's pen.
    virtual void DrawCurve(TCanvas& Canvas, int32_t x1, int32_t x2);
    virtual int32_t YtoView(int32_t y) const;
    virtual int32_t ViewtoY(int32_t y) const;
    virtual void Generate();
    virtual int32_t Yfunction(int32_t x);

protected:
    tCurve(tDeferGenerate, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples);
};

class tFloatCurve : public tCurveView {
public:
    tFloatCurve(float x1, float y1, float x2, float y2, int32_t Samples);
    virtual ~tFloatCurve() = default;
    tFloatCurve(const tFloatCurve&) = delete;
    tFloatCurve& operator=(const tFloatCurve&) = delete;

    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<float> Data;

    virtual void DrawCurve(TCanvas& Canvas, int32_t x1, int32_t x2);
    virtual void Generate();
    virtual float Yfunction(int32_t x);

    int32_t YtoView(float y) const;
    float ViewtoY(int32_t y) const;

protected:
    tFloatCurve(tDeferGenerate, float x1, float y1, float x2, float y2, int32_t Samples);
};

} // namespace zx
