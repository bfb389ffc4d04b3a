// Sampled curves: the mapping of samples and values onto the view, drawing between two
// samples, and the release shape graph built on the float curve.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Curves.h"
#include "ui/ReleaseShapeGraphs.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CurvesTest {

using namespace zx;
using namespace zx::testing;

namespace {

// y = 10x on integers.
class tRampCurve : public tCurve {
public:
    tRampCurve(int32_t yLo, int32_t yHi, int32_t Samples) : tCurve(tDeferGenerate{}, 0, yLo, Samples, yHi, Samples) {
        Generate();
    }
    int32_t Yfunction(int32_t x) override { return 10 * x; }
};

// y = x as a float.
class tIdentityCurve : public tFloatCurve {
public:
    tIdentityCurve(float yLo, float yHi, int32_t Samples)
        : tFloatCurve(tDeferGenerate{}, 0, yLo, float(Samples), yHi, Samples) {
        Generate();
    }
    float Yfunction(int32_t x) override { return float(x); }
};

TEST(Curves, SamplesAndValuesMapOntoTheViewTruncatingTowardZero) {
    tRampCurve c(-100, 500, 200);
    EXPECT_EQ(c.Data[7], 70);
    c.SetView(100, 60);
    OffsetRect(c.rView, 10, 20);
    EXPECT_EQ(c.rView, Rect(10, 20, 110, 80));
    EXPECT_EQ(c.ViewWidth, 100);
    EXPECT_EQ(c.ViewHeight, 60);

    // 200 samples on 100 columns: two samples share each column.
    for (int32_t k = 0; k < 100; ++k) ASSERT_EQ(c.XtoView(2 * k), c.XtoView(2 * k + 1)) << k;
    struct XCase {
        int32_t Sample, Column;
    } xs[] = {{0, 10}, {2, 11}, {199, 109}};
    for (const XCase& x : xs) EXPECT_EQ(c.XtoView(x.Sample), x.Column) << x.Sample;
    struct BackCase {
        int32_t Column, Sample;
    } backs[] = {{10, 0}, {11, 2}, {109, 198}, {9, -2}};
    for (const BackCase& b : backs) EXPECT_EQ(c.ViewtoX(b.Column), b.Sample) << b.Column;

    // Bottom 80, 600 units on 60 rows: row = 79 - (y + 100) / 10, the quotient truncated.
    struct YCase {
        int32_t Value, Row;
    } ys[] = {{-100, 79}, {500, 19}, {-1, 70}, {-105, 79}, {-115, 80}};
    for (const YCase& y : ys) EXPECT_EQ(c.YtoView(y.Value), y.Row) << y.Value;
    struct RowCase {
        int32_t Row, Value;
    } rows[] = {{79, -100}, {19, 500}, {80, -110}, {70, -10}};
    for (const RowCase& r : rows) EXPECT_EQ(c.ViewtoY(r.Row), r.Value) << r.Row;
}

TEST(Curves, DrawingStopsAtTheLastSampleAndAnEmptySpanOnlyMovesThePen) {
    // Samples 0, 10, .. 40 on a 5 x 50 view: points (i, 49 - 10 i).
    tRampCurve c(0, 50, 5);
    c.SetView(5, 50);
    TBitmap32 bitmap(20, 60);
    bitmap.Clear(clBlack32);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen.Color = clWhite;

    c.DrawCurve(canvas, 3, 3);
    EXPECT_EQ(canvas.PenPos, (TPoint{3, 19}));
    c.DrawCurve(canvas, 3, 1);
    EXPECT_EQ(canvas.PenPos, (TPoint{3, 19}));
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(bitmap.Pixel(x, y), clBlack32) << x << "," << y;

    c.DrawCurve(canvas, 0, 99);
    EXPECT_EQ(canvas.PenPos, (TPoint{4, 9}));
    EXPECT_EQ(bitmap.Pixel(0, 49), clWhite32);
    EXPECT_EQ(bitmap.Pixel(2, 29), clWhite32);
    EXPECT_EQ(bitmap.Pixel(3, 19), clWhite32);
    EXPECT_EQ(bitmap.Pixel(4, 9), clBlack32);   // lines leave out their end point

    // A start outside the samples draws nothing.
    c.DrawCurve(canvas, 5, 9);
    c.DrawCurve(canvas, -1, 2);
    EXPECT_EQ(canvas.PenPos, (TPoint{4, 9}));
}

TEST(Curves, FloatValuesRoundToTheEvenRow) {
    tIdentityCurve c(0, 8, 11);
    c.SetView(4, 2);   // bottom 2: row = 1 - Round(y / 4)
    struct Case {
        float Value;
        int32_t Row;
    } cases[] = {{2, 1}, {4, 0}, {6, -1}, {10, -1}, {0, 1}};
    for (const Case& k : cases) EXPECT_EQ(c.YtoView(k.Value), k.Row) << k.Value;
    EXPECT_FLOAT_EQ(c.ViewtoY(0), 4.0f);
    EXPECT_FLOAT_EQ(c.ViewtoY(1), 0.0f);
    EXPECT_FLOAT_EQ(c.ViewtoY(-1), 8.0f);
    EXPECT_FLOAT_EQ(c.Data[10], 10.0f);
}

TEST(Curves, TheBaseFunctionIsAbstract) {
    EXPECT_THROW(tCurve(0, 0, 10, 10, 3), EAbstractError);
    EXPECT_THROW(tFloatCurve(0, 0, 10, 10, 3), EAbstractError);
    // Without samples it is never asked.
    EXPECT_NO_THROW(tCurve(0, 0, 10, 10, 0));
    tRampCurve flat(0, 0, 4);
    flat.SetView(4, 10);
    EXPECT_EQ(flat.YtoView(30), 9);   // no value range: every value on the bottom row
}

// ---- Release shape graph ----

class ReleaseShapeGraphs : public TouchFixture {
protected:
    tReleaseShapeGraph* Place(int32_t Width, int32_t Height) {
        Container = Make<tPXBevel32>(Main);
        Container->SetParent(Main);
        Container->SetBounds(100, 100, Width, Height);
        Container->SetColor(Background);
        return CreateReleaseShapeGraph(*Container);
    }
    TColor At(int32_t X, int32_t Y) { return Main->Canvas().Pixel(100 + X, 100 + Y); }

    static constexpr TColor Background = 0x404040;
    tPXBevel32* Container = nullptr;
};

TEST_F(ReleaseShapeGraphs, TheGraphTakesTheContainersPlaceWithAnAttackZoneOfAFifth) {
    auto* g = Place(50, 30);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Owner(), Main);
    EXPECT_EQ(g->Parent(), Main);
    EXPECT_EQ(g->BoundsRect(), Bounds(100, 100, 50, 30));
    EXPECT_EQ(g->Color(), Background);
    EXPECT_EQ(g->ControlType, ctlGraph);
    EXPECT_TRUE(g->Visible());
    EXPECT_FALSE(Container->Visible());

    EXPECT_EQ(g->AttackCurve->nSamples, 10);
    EXPECT_EQ(g->AttackCurve->rView, Rect(1, 1, 11, 31));
    EXPECT_FLOAT_EQ(g->AttackCurve->yMax, 28.0f);
    EXPECT_NEAR(g->AttackCurve->Data[0], -0.2f * 28, 1e-5);   // below the graph
    for (int32_t i = 1; i < 10; ++i) ASSERT_GT(g->AttackCurve->Data[i], g->AttackCurve->Data[i - 1]) << i;
    EXPECT_LT(g->AttackCurve->Data[9], 0.8f * 28);

    EXPECT_EQ(g->ReleaseCurve->nSamples, 38);
    EXPECT_FLOAT_EQ(g->ReleaseCurve->xMax, 38.0f);
    EXPECT_EQ(g->ReleaseCurve->rView, Rect(10, 1, 48, 31));
    EXPECT_FLOAT_EQ(g->ReleaseShape(), 1.0f);
}

TEST_F(ReleaseShapeGraphs, TheShapeBendsTheReleaseBelowOrAboveAStraightFall) {
    auto* g = Place(50, 30);
    const float top = 0.8f * 28;
    const float straightMiddle = 0.8f * 0.5f * 28;   // sample 19 of 38
    struct Case {
        float Shape;
        int Bend;   // -1 below the straight line, 0 on it, +1 above
    } cases[] = {{0.2f, -1}, {0.5f, 0}, {1.0f, +1}, {3.0f, +1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shape);
        g->SetReleaseShape(c.Shape);
        EXPECT_FLOAT_EQ(g->ReleaseShape(), c.Shape);
        EXPECT_FLOAT_EQ(g->ReleaseCurve->Data[0], top);   // whatever the shape
        const float middle = g->ReleaseCurve->Data[19];
        if (c.Bend == 0) {
            EXPECT_NEAR(middle, straightMiddle, 1e-4);
            for (int32_t i = 1; i < 38; ++i) ASSERT_NEAR(g->ReleaseCurve->Data[i], top * (1 - i / 38.0f), 1e-4) << i;
        } else if (c.Bend < 0) {
            EXPECT_LT(middle, straightMiddle - 1);
        } else {
            EXPECT_GT(middle, straightMiddle + 1);
        }
    }
}

TEST_F(ReleaseShapeGraphs, PaintedFrameZonesAndCurves) {
    auto* g = Place(50, 30);
    g->SetReleaseShape(0.5f);
    Main->PaintNow();
    constexpr TColor Frame = 0x646400;        // RGB(0, 100, 100)
    constexpr TColor AttackZone = 0x606060;   // the background times 1.5
    constexpr TColor Release = 0xFFFF00;
    EXPECT_EQ(At(0, 0), Frame);
    EXPECT_EQ(At(49, 29), Frame);
    EXPECT_EQ(At(2, 2), AttackZone);
    EXPECT_EQ(At(30, 3), Background);
    // The straight fall: sample 0 at row 31 - 24 - 1, sample 19 at row 31 - 12 - 1.
    EXPECT_EQ(At(10, 6), Release);
    EXPECT_EQ(At(29, 18), Release);

    // A new shape is drawn at once: sample 19 now lies at row 31 - 19 - 1.
    g->SetReleaseShape(1.0f);
    EXPECT_EQ(At(29, 11), Release);
    EXPECT_EQ(At(29, 18), Background);
}

} // namespace

}  // namespace zx::test_CurvesTest
