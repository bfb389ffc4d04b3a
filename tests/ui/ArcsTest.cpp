#include <gtest/gtest.h>

#include <cmath>

#include "platform/UnitState.h"
#include "ui/Arcs.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ArcsTest {

namespace {

using namespace zx;

class TrackArcsTest : public ::testing::Test {
protected:
    void TearDown() override { ResetAllUnits(); }
};

std::vector<TPoint> Offsets(const std::vector<TPoint>& Points, TPoint Centre) {
    std::vector<TPoint> out;
    for (TPoint p : Points) out.push_back({p.X - Centre.X, p.Y - Centre.Y});
    return out;
}

TEST(Arcs, EllipseOutlineRunsClockwiseFromTheBottom) {
    struct Case {
        int32_t rx, ry;
        std::vector<TPoint> Expected;   // relative to the centre
    };
    const Case cases[] = {
        // The two runs meet exactly on the diagonal: the meeting point is taken once.
        {1, 1, {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}}},
        {3, 1, {{0, 1}, {-1, 1}, {-2, 1}, {-3, 0}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1}, {3, 0}, {2, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rx << "x" << c.ry);
        EXPECT_EQ(Offsets(EllipseOutline(10, 20, c.rx, c.ry), {10, 20}), c.Expected);
    }
    // A larger circle: every point on the outline, no point repeated next to itself.
    auto circle = EllipseOutline(0, 0, 10, 10);
    ASSERT_EQ(circle.size() % 4, 0u);
    EXPECT_EQ(circle.front(), (TPoint{0, 10}));
    for (size_t i = 0; i < circle.size(); ++i) {
        TPoint p = circle[i], q = circle[(i + 1) % circle.size()];
        EXPECT_LE(p.X * p.X + p.Y * p.Y, 10 * 11) << i;
        EXPECT_GE(p.X * p.X + p.Y * p.Y, 9 * 10) << i;
        EXPECT_LE(std::abs(p.X - q.X) + std::abs(p.Y - q.Y), 2) << i;
        EXPECT_FALSE(p == q) << i;
    }
    EXPECT_TRUE(EllipseOutline(0, 0, 0, 0).empty());
}

TEST(Arcs, QuadraticBezierPointRoundsHalvesToEven) {
    TPoint p;
    QuadraticBezierPoint(0, 0, 10, 20, 20, 0, 0.5f, p);
    EXPECT_EQ(p, (TPoint{10, 10}));
    QuadraticBezierPoint(0, 0, 10, 20, 20, 0, 0.25f, p);
    EXPECT_EQ(p, (TPoint{5, 8}));   // 7.5 goes to 8
    QuadraticBezierPoint(0, 0, 10, 20, 20, 0, 0.0f, p);
    EXPECT_EQ(p, (TPoint{0, 0}));
    QuadraticBezierPoint(0, 0, 10, 20, 20, 0, 1.0f, p);
    EXPECT_EQ(p, (TPoint{20, 0}));
}

TEST(Arcs, TrackPointsPackYAboveX) {
    struct Case {
        int32_t X, Y, Packed, Upper;
    };
    const Case cases[] = {{3, 4, 0x00040003, 4}, {-3, 4, 0x0003FFFD, 3}, {-1, -1, -65537, -2}, {2, -10, int32_t(0xFFF60002), -10}};
    for (const Case& c : cases) {
        EXPECT_EQ(PackTrackPoint(c.X, c.Y), c.Packed);
        EXPECT_EQ(TrackPointX(c.Packed), c.X);
        EXPECT_EQ(TrackPointY(c.Packed), c.Y);
        EXPECT_EQ(TrackPointUpperHalf(c.Packed), c.Upper);
    }
}

TEST_F(TrackArcsTest, A270DegreeArcRunsFromLowerLeftOverTheTopToLowerRight) {
    tTrackArc32Rec* arc = TrackArcs().GetTrackArc(10, 270);
    auto x = [&](int i) { return TrackPointX(arc->TrackScale[size_t(i)]); };
    auto y = [&](int i) { return TrackPointY(arc->TrackScale[size_t(i)]); };
    EXPECT_EQ(arc->RecSize, TrackArcRecSize);
    EXPECT_EQ(arc->Angle, 270);
    EXPECT_LT(x(0), 0);
    EXPECT_GT(y(0), 0);
    EXPECT_EQ(x(0), -x(255));   // mirror images about the vertical
    EXPECT_EQ(y(0), y(255));
    EXPECT_NEAR(x(0), -7, 1);
    EXPECT_EQ(y(127), -10);
    EXPECT_EQ(y(128), -10);
    EXPECT_LE(std::abs(x(127)), 1);
    // The turn never goes backwards around the circle.
    double last = -1;
    for (int i = 0; i < 256; ++i) {
        double a = std::atan2(-double(x(i)), double(y(i)));   // from the bottom, clockwise on the screen
        if (a < 0) a += 2 * M_PI;
        EXPECT_GE(a, last - 1e-9) << i;
        last = a;
    }
}

TEST_F(TrackArcsTest, ArcsAreCachedPerRadiusAndAngle) {
    auto& arcs = TrackArcs();
    tTrackArc32Rec* a = arcs.GetTrackArc(10, 270);
    EXPECT_EQ(arcs.GetTrackArc(10, 270), a);
    tTrackArc32Rec* full = arcs.GetTrackArc(10, 360);
    EXPECT_NE(full, a);
    arcs.GetTrackArc(4, 270);
    arcs.GetTrackArc(10 | TrackArcCentreFill, 360);
    EXPECT_EQ(arcs.GetTrackArc(10, 360), full);
    ASSERT_EQ(arcs.Count(), 4);
    for (int i = 1; i < arcs.Count(); ++i) EXPECT_LE(arcs.TrackArc(i - 1)->Radius, arcs.TrackArc(i)->Radius);
    EXPECT_EQ(arcs.TrackArc(-1), nullptr);
    EXPECT_EQ(arcs.TrackArc(4), nullptr);
    // A full circle keeps every point: the last entry stops short of the first.
    EXPECT_NE(full->TrackScale[255], full->TrackScale[0]);
    EXPECT_EQ(TrackPointY(full->TrackScale[0]), 10);
}

TEST_F(TrackArcsTest, TrackPointsSpreadTheScaleEvenly) {
    auto& arcs = TrackArcs();
    tTrackArc32Rec* arc = arcs.GetTrackArc(12, 360);
    const auto old = arc->TrackScale;
    arcs.BuildTrackPoints(*arc);
    // Start: the first entry of the third run of equal entries.
    int32_t s = 0, runs = 1;
    for (int32_t i = 1; i < 256 && runs < 3; ++i)
        if (old[size_t(i)] != old[size_t(i - 1)]) ++runs, s = i;
    EXPECT_EQ(arc->TrackScale[0], old[0]);
    EXPECT_EQ(arc->TrackScale[1], old[size_t(s)]);
    // End: on the lower right diagonal.
    const int32_t last = arc->TrackScale[255];
    EXPECT_EQ(TrackPointUpperHalf(last) - TrackPointX(last), 1);
    EXPECT_GT(TrackPointX(last), 0);
    ASSERT_FALSE(arc->TrackPoints.empty());
    EXPECT_EQ(arc->TrackPoints[0].X, TrackPointX(old[0]));
    for (size_t i = 1; i < arc->TrackPoints.size(); ++i) {
        const TSmallPoint &a = arc->TrackPoints[i - 1], &b = arc->TrackPoints[i];
        EXPECT_FALSE(a.X == b.X && a.Y == b.Y) << i;
    }
}

TEST_F(TrackArcsTest, RingPolygonsLightTheRingUpToEachPoint) {
    auto& arcs = TrackArcs();
    for (uint16_t key : {uint16_t(8), uint16_t(8 | TrackArcCentreFill)}) {
        SCOPED_TRACE(key);
        arcs.BuildRingPolygons(key, 270, 2, 1.5f);
        tTrackArc32Rec* arc = arcs.GetTrackArc(key, 270);
        int32_t n = 0;
        for (size_t i = 1; i < 256; ++i) n += arc->TrackScale[i] != arc->TrackScale[i - 1];
        ASSERT_EQ(int32_t(arc->RingPolygons.size()), n - 1);
        // Every polygon lies in the square of side 2R + 2·offset + 2 (plus the thickness).
        for (const auto& poly : arc->RingPolygons) {
            ASSERT_FALSE(poly.empty());
            for (TFloatPoint p : poly) {
                EXPECT_GE(p.X, 3 - 1.5f - 0.01f);
                EXPECT_LE(p.X, 19 + 1.5f + 0.01f);
            }
        }
        auto width = [](const std::vector<TFloatPoint>& poly) {
            float lo = 1e9f, hi = -1e9f;
            for (TFloatPoint p : poly) lo = std::min(lo, p.X), hi = std::max(hi, p.X);
            return hi - lo;
        };
        // From the start the last polygon spans the whole ring; from the centre the first and
        // the last each span one half and the middle one is a dot.
        if (key & TrackArcCentreFill) {
            EXPECT_LT(width(arc->RingPolygons[size_t(n / 2 - 1)]), 4.0f);
            EXPECT_GT(width(arc->RingPolygons.front()), 8.0f);
            EXPECT_GT(width(arc->RingPolygons.back()), 8.0f);
        } else {
            EXPECT_LT(width(arc->RingPolygons.front()), 4.0f);
            EXPECT_GT(width(arc->RingPolygons.back()), 16.0f);
        }
    }
}

}  // namespace

}  // namespace zx::test_ArcsTest
