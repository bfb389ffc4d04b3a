#pragma once
// The small envelope graph of a dynamics processor: a fixed attack curve in the left fifth
// and a release curve whose shape follows the processor's release-shape parameter.
#include <memory>

#include "ui/Curves.h"
#include "ui/Indicators32.h"

namespace zx {

class tAttackCurve : public tFloatCurve {
public:
    tAttackCurve(float x1, float y1, float x2, float y2, int32_t Samples);

    TColor CurveColour = clBlack;

    using tFloatCurve::DrawCurve;
    // A polyline through the samples of the view's width on the bitmap.
    void DrawCurve(TBitmap32& ToBitmap);
    // Starts below the graph at -0.2 * yMax and rises towards 0.8 * yMax.
    float Yfunction(int32_t x) override;

protected:
    tAttackCurve(tDeferGenerate, float x1, float y1, float x2, float y2, int32_t Samples);
};

class tReleaseCurve : public tAttackCurve {
public:
    tReleaseCurve(float x1, float y1, float x2, float y2, int32_t Samples);

    float ReleaseShape = 1.0f;   // 0.5 falls straight; smaller falls fast at first

    // From 0.8 * yMax down towards 0 over xMax.
    float Yfunction(int32_t x) override;
};

class tReleaseShapeGraph : public tIndicator32 {
public:
    // Takes the container's place, bounds and colour, and hides it.
    tReleaseShapeGraph(TComponent* AOwner, TControl& aContainer);

    std::unique_ptr<tAttackCurve> AttackCurve;
    std::unique_ptr<tReleaseCurve> ReleaseCurve;

    float ReleaseShape() const { return ReleaseCurve->ReleaseShape; }
    // Regenerates the release curve and draws the graph at once.
    void SetReleaseShape(float Value);

    void ResizeGlyphs() override;
    void DrawBackground() override;
    void DrawGlyph() override;
};

// Makes a graph owned by the container's owner in the container's place.
tReleaseShapeGraph* CreateReleaseShapeGraph(TControl& aContainer);

} // namespace zx
