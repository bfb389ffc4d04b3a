/*
 * Checks how response tables of 256 entries are calculated from a curve type and breakpoints, how
 * a value is searched back to its index, and how finished tables are cached. Most tests go through
 * Calculate, which packs the curve into a seed with MakeSeed and fills a zeroed table, and compare
 * entries with values worked out by hand. The cache tests hand seeds to the shared
 * ResponseLUTManager and compare the handles it returns. The manager's tables and the fader
 * backstop outlast a single test, so the tests that change them also reset them.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundation/ResponseCurves.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ResponseCurvesTest {

namespace {

using namespace zx;

// The seed only borrows the points through a raw pointer, so the vector must outlive every use of
// the seed. A temporary vector is good only until the end of the full expression.
tResponseSeed MakeSeed(tCurveType type, const std::vector<tResponsePoint>& points, const char* unit = "") {
    tResponseSeed seed;
    seed.CurveType = type;
    seed.UnitDesc = unit;
    // The count is narrowed to 16 bits, which is ample for the handful of points used here.
    seed.nPoints = uint16_t(points.size());
    seed.ResponsePoints = points.data();
    return seed;
}

tResponseLUT Calculate(tCurveType type, const std::vector<tResponsePoint>& points) {
    tResponseLUT table{};
    // The table starts as zeros and the calculation writes only the entries its segments cover, so
    // an entry that no segment reaches reads 0. Several tests below count on that.
    CalculateResponseLUT(MakeSeed(type, points), table);
    return table;
}

// Every curve type at both ends and at a point inside, values worked out by hand.
TEST(ResponseCurves, FormulaOfEveryCurveType) {
    // One segment from a to b, the table position j to look at and the value expected there. A
    // tolerance of 0 demands an exact match.
    struct Case {
        const char* name;
        tCurveType type;
        tResponsePoint a, b;
        int32_t j;
        double expected;
        double tolerance;
    };
    // Some rows traced: log10 at 15 is 100 × ln(16)/ln(256) = 50, and revlog10 at 240 mirrors it
    // with 256 - 240 = 16. Log2 at 85 is a third of the way, 20 × 1000^(1/3) = 200. The late
    // square divides by the span of 100, so position 150 gives 10 × 1.5² = 22.5. The late sine
    // takes 85 of a span of 170, half of pi/2, which gives sin(pi/4).
    const Case cases[] = {
        {"lin start", cv_Lin, {0, -10}, {255, 10}, 0, -10.0, 0},
        {"lin inside", cv_Lin, {0, -10}, {255, 10}, 64, -10.0 + 64 * 20.0 / 255, 1e-4},
        {"lin end", cv_Lin, {0, -10}, {255, 10}, 255, 10.0, 1e-4},
        {"int inside", cv_Int, {0, 0}, {255, 255}, 77, 77.0, 0},
        {"int end", cv_Int, {0, 0}, {255, 255}, 255, 255.0, 0},
        {"log10 start", cv_Log10, {0, 0}, {255, 100}, 0, 0.0, 0},
        {"log10 ln16/ln256", cv_Log10, {0, 0}, {255, 100}, 15, 50.0, 1e-4},
        {"log10 ln128/ln256", cv_Log10, {0, 0}, {255, 100}, 127, 87.5, 1e-4},
        {"log10 end", cv_Log10, {0, 0}, {255, 100}, 255, 100.0, 1e-4},
        {"revlog10 start", cv_RevLog10, {0, 0}, {255, 100}, 0, 0.0, 1e-4},
        {"revlog10 inside", cv_RevLog10, {0, 0}, {255, 100}, 240, 50.0, 1e-4},
        {"revlog10 end", cv_RevLog10, {0, 0}, {255, 100}, 255, 100.0, 0},
        {"sqr start", cv_Sqr, {0, 0}, {255, 255}, 0, 0.0, 0},
        {"sqr inside", cv_Sqr, {0, 0}, {255, 255}, 128, 64.25098039, 1e-4},
        {"sqr end", cv_Sqr, {0, 0}, {255, 255}, 255, 255.0, 1e-4},
        // The square uses the table position itself, not the offset into the segment.
        {"sqr late start", cv_Sqr, {100, 0}, {200, 10}, 100, 10.0, 1e-5},
        {"sqr late inside", cv_Sqr, {100, 0}, {200, 10}, 150, 22.5, 1e-5},
        {"sqr late end", cv_Sqr, {100, 0}, {200, 10}, 200, 40.0, 1e-5},
        {"revsqr start", cv_RevSqr, {0, 0}, {255, 255}, 0, 0.0, 1e-4},
        {"revsqr inside", cv_RevSqr, {0, 0}, {255, 255}, 128, 191.74901961, 1e-4},
        {"revsqr end", cv_RevSqr, {0, 0}, {255, 255}, 255, 255.0, 0},
        {"log2 start", cv_Log2, {0, 20}, {255, 20000}, 0, 20.0, 0},
        {"log2 third", cv_Log2, {0, 20}, {255, 20000}, 85, 200.0, 1e-3},
        {"log2 two thirds", cv_Log2, {0, 20}, {255, 20000}, 170, 2000.0, 1e-2},
        {"log2 end", cv_Log2, {0, 20}, {255, 20000}, 255, 20000.0, 1e-2},
        {"custom", cv_Custom, {0, 5}, {255, 10}, 128, 0.0, 0},
        {"sine start", cv_Sine, {0, 0}, {255, 1}, 0, 0.0, 0},
        {"sine sin(pi/6)", cv_Sine, {0, 0}, {255, 1}, 85, 0.5, 1e-6},
        {"sine end", cv_Sine, {0, 0}, {255, 1}, 255, 1.0, 1e-6},
        {"sine late start", cv_Sine, {85, 0}, {255, 1}, 85, 0.70710678, 1e-6},
        {"spread start", cv_Spread, {0, 0}, {255, 1}, 0, 0.0, 0},
        {"spread inside", cv_Spread, {0, 0}, {255, 1}, 128, 9.14123364, 1e-4},
        {"spread end", cv_Spread, {0, 0}, {255, 1}, 255, 100.0, 1e-3},
    };
    for (const Case& c : cases) {
        const tResponseLUT table = Calculate(c.type, {c.a, c.b});
        EXPECT_NEAR(table[size_t(c.j)], c.expected, c.tolerance) << c.name;
    }
}

TEST(ResponseCurves, LinearSymmetricRangeHasTrueZeroInTheMiddle) {
    const tResponseLUT table = Calculate(cv_Lin, {{0, -10}, {255, 10}});
    EXPECT_EQ(table[0], -10.0f);
    // With 255 steps no entry falls on the middle: the plain line gives about -0.039 at 127 and
    // +0.039 at 128. Both are expected to be exactly 0 instead, while 126 and 129 keep their
    // signs.
    EXPECT_EQ(table[127], 0.0f);
    EXPECT_EQ(table[128], 0.0f);
    EXPECT_LT(table[126], 0.0f);
    EXPECT_GT(table[129], 0.0f);
    // Without the symmetry no entry is forced.
    const tResponseLUT plain = Calculate(cv_Lin, {{0, -10}, {255, 11}});
    // Here the line gives -10 + 127 × 21/255, about 0.46.
    EXPECT_NE(plain[127], 0.0f);
}

TEST(ResponseCurves, IntegerCurveRoundsHalvesToEven) {
    const tResponseLUT table = Calculate(cv_Int, {{0, 0}, {255, 255}});
    for (int j = 0; j < 256; ++j) EXPECT_EQ(table[size_t(j)], float(j)) << j;
    // Steps of 0.5: 0, 0.5, 1, 1.5, 2 round to 0, 0, 1, 2, 2.
    const tResponseLUT halves = Calculate(cv_Int, {{0, 0}, {4, 2}});
    // Entry 1 tells this rounding from halves going up, which would give 1 for 0.5; entry 3 tells
    // it from cutting off, which would give 1 for 1.5.
    const float expected[] = {0, 0, 1, 2, 2};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(halves[size_t(j)], expected[j]) << j;
}

TEST(ResponseCurves, SegmentsCoverOnlyTheirEntries) {
    // Pan-law shape: each segment starts exactly on its first value and overwrites the
    // end of the one before.
    const tResponseLUT pan = Calculate(cv_Lin, {{0, 0}, {1, 0}, {127, 0.7f}, {128, 0.7f}, {254, 1.0f}, {255, 1.0f}});
    EXPECT_EQ(pan[0], 0.0f);
    EXPECT_EQ(pan[1], 0.0f);
    // Exact equality holds because the segment that starts at 127 writes its first value
    // unchanged, whatever rounding the segment ending there left behind.
    EXPECT_EQ(pan[127], 0.7f);
    EXPECT_EQ(pan[128], 0.7f);
    EXPECT_EQ(pan[254], 1.0f);
    EXPECT_EQ(pan[255], 1.0f);

    // A log2 segment starting at 0 writes nothing; the next one does.
    const tResponseLUT log2 = Calculate(cv_Log2, {{0, 0}, {100, 10}, {255, 1000}});
    // A geometric curve has no ratio to grow by from a value of 0, so entries 0 to 99 keep the
    // zeros that Calculate put there.
    EXPECT_EQ(log2[50], 0.0f);
    EXPECT_EQ(log2[99], 0.0f);
    EXPECT_EQ(log2[100], 10.0f);
    EXPECT_NEAR(log2[255], 1000.0f, 1e-3);

    // A backward segment is skipped.
    const tResponseLUT back = Calculate(cv_Int, {{0, 0}, {255, 255}, {100, 5}});
    // The rising segment leaves 100 here; had the backward one been written, the entry would be 5.
    EXPECT_EQ(back[100], 100.0f);

    // Fewer than two points write nothing; neither does a custom curve.
    tResponseLUT table;
    // A fill other than 0 tells an untouched entry from one that was written as 0.
    table.fill(7.0f);
    const std::vector<tResponsePoint> one{{0, 1}};
    CalculateResponseLUT(MakeSeed(cv_Lin, one), table);
    EXPECT_EQ(table[0], 7.0f);
    const tResponseLUT custom = Calculate(cv_Custom, {{0, 1}, {255, 2}});
    for (float v : custom) EXPECT_EQ(v, 0.0f);
}

TEST(ResponseCurves, PositionsOutsideTheTableAreNotWritten) {
    // Under the address sanitizer a write outside the 256 entries would fail the test.
    const tResponseLUT table = Calculate(cv_Lin, {{-10, 0}, {300, 310}});
    // The line rises by 1 per position from -10, so entry j holds j + 10. The breakpoints outside
    // the table still set the slope; only the writing is limited to 0 to 255.
    EXPECT_NEAR(table[0], 10.0f, 1e-3);
    EXPECT_NEAR(table[255], 265.0f, 1e-3);
    const tResponseLUT spread = Calculate(cv_Spread, {{-5, 0}, {1000, 1}});
    EXPECT_GT(spread[255], 0.0f);
}

TEST(ResponseLUTIndex, FindsTheNearestEntry) {
    const tResponseLUT rising = Calculate(cv_Int, {{0, 0}, {255, 255}});
    const tResponseLUT falling = Calculate(cv_Lin, {{0, 10}, {255, -10}});
    const tResponseLUT log2 = Calculate(cv_Log2, {{0, 20}, {255, 20000}});
    // All entries are equal, so there is no slope to guess an index from; the search is expected
    // to answer 0.
    tResponseLUT flat{};
    // The argument last is the highest index that may be returned: with last at 100, the value 200
    // gives 100 although the table goes on to 255.
    struct Case {
        const char* name;
        const tResponseLUT* table;
        int32_t last;
        float value;
        int32_t expected;
    };
    // For the falling table, entry 64 is 10 - 64 × 20/255, about 4.98. The geometric rows need a
    // real search, since 200 lies at 85 while a straight line between 20 and 20000 would put it
    // near 2.
    const Case cases[] = {
        {"below rising", &rising, 255, -5, 0},
        {"above rising", &rising, 255, 300, 255},
        {"rising near lower", &rising, 255, 100.4f, 100},
        {"rising near upper", &rising, 255, 100.6f, 101},
        {"tie keeps the guess", &rising, 255, 100.5f, 100},
        {"part of a table", &rising, 100, 200, 100},
        {"above falling", &falling, 255, 20, 0},
        {"below falling", &falling, 255, -20, 255},
        {"falling inside", &falling, 255, 4.98f, 64},
        {"geometric", &log2, 255, 200, 85},
        {"geometric upper", &log2, 255, 2000, 170},
        {"flat", &flat, 255, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResponseLUTIndex(*c.table, c.last, c.value), c.expected) << c.name;
}

// The manager is shared by the whole test program, so each test here ends with a reset and leaves
// no tables to upset the counts of the next.
class ResponseLUTManagerTest : public ::testing::Test {
protected:
    void TearDown() override { ResetAllUnits(); }
};

TEST_F(ResponseLUTManagerTest, SameCurveSharesOneTable) {
    const std::vector<tResponsePoint> p1{{0, -10}, {255, 10}};
    // A separate vector with equal contents: sharing must follow from the points' values, not from
    // their address. The differing unit texts must not matter either.
    const std::vector<tResponsePoint> p2{{0, -10}, {255, 10}};
    const pResponseLUT a = ResponseLUTManager().GetResponseLUT(MakeSeed(cv_Lin, p1, "dB"));
    const pResponseLUT b = ResponseLUTManager().GetResponseLUT(MakeSeed(cv_Lin, p2, "%"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(ResponseLUTManager().Count(), 1u);
    EXPECT_EQ((*a)[0], -10.0f);
    EXPECT_EQ((*a)[127], 0.0f);

    // A custom curve gets a table of zeros.
    const std::vector<tResponsePoint> p3{{0, 1}, {255, 2}};
    const pResponseLUT c = ResponseLUTManager().GetResponseLUT(MakeSeed(cv_Custom, p3));
    for (float v : *c) EXPECT_EQ(v, 0.0f);

    // The handles a, b and c are not read after this; only the count is checked.
    ResponseLUTManager().Clear();
    EXPECT_EQ(ResponseLUTManager().Count(), 0u);
}

// Seeds with equal checksums but different curves each get their own table.
TEST_F(ResponseLUTManagerTest, CollidingChecksumsGetTheirOwnTables) {
    // Two different curves whose seeds add up to the same checksum.
    struct Pair {
        const char* name;
        tCurveType typeA;
        std::vector<tResponsePoint> a;
        tCurveType typeB;
        std::vector<tResponsePoint> b;
    };
    // In the checksum each position is weighted by its place, counted from 1. The first pair gives
    // 0 × 1 + 255 × 2 = 510 and 2 × 1 + 254 × 2 = 510, with equal types and values.
    const Pair pairs[] = {
        // +2 on the first position, -1 × 2 on the second.
        {"positions", cv_Lin, {{0, 1}, {255, 10}}, cv_Lin, {{2, 1}, {254, 10}}},
        // The type grows by one, the first position shrinks by one.
        {"type", cv_Int, {{1, 0}, {255, 255}}, cv_Lin, {{0, 0}, {255, 255}}},
    };
    for (const Pair& p : pairs) {
        // Each pair starts with an empty cache, otherwise the count of 2 below would include
        // tables of the pair before.
        ResetResponseLUTManager();
        const tResponseSeed seedA = MakeSeed(p.typeA, p.a);
        const tResponseSeed seedB = MakeSeed(p.typeB, p.b);
        // The test must stop here if the sums differ, because without a collision the checks below
        // would prove nothing.
        ASSERT_EQ(ResponseSeedCheckSum(seedA), ResponseSeedCheckSum(seedB)) << p.name;
        const pResponseLUT a = ResponseLUTManager().GetResponseLUT(seedA);
        const pResponseLUT b = ResponseLUTManager().GetResponseLUT(seedB);
        EXPECT_NE(a, b) << p.name;
        EXPECT_EQ(ResponseLUTManager().Count(), 2u) << p.name;
        // Comparing contents as well as handles shows that each table was calculated from its own
        // seed.
        EXPECT_EQ(*a, Calculate(p.typeA, p.a)) << p.name;
        EXPECT_EQ(*b, Calculate(p.typeB, p.b)) << p.name;
        // Asking again finds each one's own table.
        EXPECT_EQ(ResponseLUTManager().GetResponseLUT(seedA), a) << p.name;
        // Both tables are stored by now, so the lookup has to compare the curves themselves and
        // not stop at the first equal checksum.
        EXPECT_EQ(ResponseLUTManager().GetResponseLUT(seedB), b) << p.name;
    }
}

TEST(ResponseCurves, SeedCheckSum) {
    // 1 + 2 + (bits(1.0) + 0) × 1 + (bits(255.0) + 255) × 2, wrapping.
    const std::vector<tResponsePoint> points{{0, 1.0f}, {255, 255.0f}};
    // The float values enter by their bit patterns, and the weights 1 and 2 make the order of the
    // points count. The sum is 0xC67E0201.
    const uint32_t expected = uint32_t(1 + 2 + 0x3F800000u + (0x437F0000u + 255u) * 2u);
    EXPECT_EQ(ResponseSeedCheckSum(MakeSeed(cv_Lin, points)), expected);
}

// The backstop curve's three moving breakpoints for a backstop position, the others as the
// fader curve has them; a new position gets a table of its own from the cache.
TEST(ResponseCurves, TheBackstopCurveMovesThreeBreakpointsAboveTheBackstop) {
    struct tCase {
        int32_t Position;
        std::array<int32_t, 3> Posns;
    };
    // The first two breakpoints sit at the position plus 1 and plus 2. The third is at plus 3 but
    // never below 7: position 2 would give 5 and stays at 7, position 5 gives 8.
    const tCase cases[] = {{0, {1, 2, 7}}, {2, {3, 4, 7}}, {4, {5, 6, 7}}, {5, {6, 7, 8}}, {6, {7, 8, 9}}, {15, {16, 17, 18}}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Position);
        SetFaderCurveBackstop(c.Position);
        EXPECT_EQ(FaderCurveBackstop(), c.Position);
        const tResponseSeed& seed = BackstopFaderSeed();
        ASSERT_EQ(seed.nPoints, FaderCurvePoints.size());
        for (size_t k = 0; k < FaderCurvePoints.size(); ++k) {
            // Only points 1 to 3 move; point 0 and those from 4 on must match the fader curve.
            const int32_t posn = k >= 1 && k <= 3 ? c.Posns[k - 1] : FaderCurvePoints[k].Posn;
            EXPECT_EQ(seed.ResponsePoints[k].Posn, posn) << k;
            EXPECT_EQ(seed.ResponsePoints[k].Value, FaderCurvePoints[k].Value) << k;
        }
        const tResponseLUT& table = *ResponseLUTManager().GetResponseLUT(seed);
        EXPECT_EQ(table[size_t(c.Posns[0])], -150.0f);
        EXPECT_EQ(table[size_t(c.Posns[1])], -90.0f);
        EXPECT_EQ(table[size_t(c.Posns[2])], -60.0f);
    }
    SetFaderCurveBackstop(6);
    const pResponseLUT six = ResponseLUTManager().GetResponseLUT(BackstopFaderSeed());
    SetFaderCurveBackstop(8);
    EXPECT_NE(ResponseLUTManager().GetResponseLUT(BackstopFaderSeed()), six);
    // Position 6 puts -60 at entry 9, whereas position 8 would put -150 there. The old table must
    // therefore still be intact after the move.
    EXPECT_EQ((*six)[9], -60.0f);
    // A unit reset puts the curve back to no backstop.
    ResetAllUnits();
    EXPECT_EQ(FaderCurveBackstop(), 0);
    // With position 0 the third breakpoint is back at 7, from 11 for position 8.
    EXPECT_EQ(BackstopFaderSeed().ResponsePoints[3].Posn, 7);
}

}  // namespace

}  // namespace zx::test_ResponseCurvesTest
