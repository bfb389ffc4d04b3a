// The reverb graph: envelope samples, view positions, handle squares and scale marks against
// numbers worked out by hand, the controllers it keeps, the handle a touch takes, drags by real
// mouse input, and the drawn graph against a reviewed picture.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "effects/ReverbParameters.h"
#include "effects/forms/ReverbGraphs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/ResponseCurves.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestHex.h"
#include "tests/ui/TouchTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ReverbGraphTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A bitmap of one colour.
TGlyphStrip Plain(int32_t Width, int32_t Height, TColor32 Colour) {
    auto b = std::make_shared<TBitmap32>(Width, Height);
    b->Clear(Colour);
    return b;
}

// A table from 0 to 255 × Scale.
tResponseLUT LinearTable(float Scale) {
    const tResponsePoint points[2] = {{0, 0.0f}, {255, 255.0f * Scale}};
    tResponseSeed seed;
    seed.CurveType = cv_Lin;
    seed.nPoints = 2;
    seed.ResponsePoints = points;
    tResponseLUT t{};
    CalculateResponseLUT(seed, t);
    return t;
}

class ReverbGraph : public TouchFixture {
protected:
    void TearDown() override {
        if (Sheet) Sheet->Free();
        Main->DestroyComponents();
        TouchFixture::TearDown();
    }
    // The graph in the window's place for it: 598 × 222 at (32, 12); handles 14 wide, so the
    // envelope starts at x 7 and its view is 591 × 208.
    tReverbGraph* Graph(TWinControl& On, int32_t MaxTime, int32_t Left = 32, int32_t Top = 12) {
        auto* c = Make<tPXBevel32>(&On);
        c->SetParent(&On);
        c->SetBounds(Left, Top, 598, 222);
        return CreateReverbGraph(*c, Plain(14, 14, 0xFFFF8000), Plain(14, 14, 0xFFFFFFFF), Plain(14, 14, 0xFFFFC000),
                                 Plain(14, 14, 0xFFE0E0E0), MaxTime);
    }
    static void Press(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Down, mbLeft, X, Y); }
    static void Drag(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Move, mbLeft, X, Y); }
    static void Lift(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Up, mbLeft, X, Y); }

    TForm* Sheet = nullptr;
};

TEST_F(ReverbGraph, TakesItsContainersPlaceWithTheCurveInItsView) {
    tReverbGraph* g = Graph(*Main, 5000);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->BoundsRect(), Bounds(32, 12, 598, 222));
    EXPECT_EQ(g->Name(), "reverbcurve");
    EXPECT_EQ(g->ControlType, ctlGraph);
    EXPECT_EQ(g->Color(), clBlack);
    EXPECT_EQ(g->ControlPointWidth, 14);
    EXPECT_EQ(g->StartX, 7);
    EXPECT_EQ(g->TouchedIndex, -1);
    EXPECT_EQ(g->MaxTime, 5000);
    EXPECT_EQ(g->Parameters, nullptr);
    const tReverbCurve& c = *g->Curve;
    EXPECT_EQ(c.nSamples, 598);
    EXPECT_EQ(c.xMax, 5000);
    EXPECT_EQ(c.yMax, 1000);
    EXPECT_EQ(c.ViewWidth, 591);
    EXPECT_EQ(c.ViewHeight, 208);
    EXPECT_EQ(c.PreDelay, 0.0f);
    EXPECT_EQ(c.DecayTime, 5.0f);
    // The decay bitmap and its touched look first, then the pre-delay's.
    EXPECT_EQ(g->ControlPointBitmaps[0]->Pixel(0, 0), 0xFFE0E0E0u);
    EXPECT_EQ(g->ControlPointBitmaps[1]->Pixel(0, 0), 0xFFFFC000u);
    EXPECT_EQ(g->ControlPointBitmaps[2]->Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(g->ControlPointBitmaps[3]->Pixel(0, 0), 0xFFFF8000u);
}

TEST_F(ReverbGraph, TheEnvelopeHoldsToThePreDelayAndFallsToZeroAtTheDecayTimesOnePointTwo) {
    tReverbGraph* g = Graph(*Main, 5000);
    struct Case {
        int32_t Span;   // ms
        float PreDelay, Decay;
        std::vector<std::pair<int32_t, int32_t>> Samples;   // index, value
    } cases[] = {
        // Pre-delay 0, 1.2 × 5 s at 709 of 591 pixels: beyond the view.
        {5000, 0.0f, 5.0f, {{0, 999}, {100, 737}, {300, 332}, {590, 28}, {597, 25}}},
        // 1.2 × 0.5 s (70) before the pre-delay (118): a step, and no division.
        {5000, 1.0f, 0.5f, {{0, 999}, {117, 999}, {118, 0}, {400, 0}}},
        // Pre-delay at 147, the end at 1.2 s (354).
        {2000, 0.5f, 1.0f, {{146, 999}, {147, 999}, {148, 989}, {250, 252}, {353, 0}, {354, 0}, {597, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PreDelay);
        g->SetMaxTime(float(c.Span) / 1000);
        g->SetController(15, 0, c.PreDelay);
        g->SetController(18, 0, c.Decay);
        for (const auto& [x, y] : c.Samples) EXPECT_EQ(g->Curve->Data[size_t(x)], y) << x;
    }
    // Times to view pixels and back, truncated.
    const tReverbCurve& c = *g->Curve;
    EXPECT_EQ(c.xMax, 2000);
    EXPECT_EQ(c.TimetoView(500), 147);
    EXPECT_EQ(c.TimetoView(2000), 591);
    EXPECT_EQ(c.ViewtoTime(1), 3);
    EXPECT_EQ(c.ViewtoTime(591), 2000);
    // A span of nothing places every time at 0 instead of dividing by it.
    g->SetMaxTime(0);
    EXPECT_EQ(g->MaxTime, 0);
    EXPECT_EQ(c.TimetoView(1000), 0);
    EXPECT_EQ(c.ViewtoTime(100), 0);
    Main->PaintNow();
    // Rounded to whole milliseconds.
    g->SetMaxTime(1.5f);
    EXPECT_EQ(g->MaxTime, 1500);
    EXPECT_EQ(c.xMax, 1500);
    g->SetMaxTime(1.9996f);
    EXPECT_EQ(g->MaxTime, 2000);
}

TEST_F(ReverbGraph, ControllersSetTheirValuesAndEveryChangeRegenerates) {
    tReverbGraph* g = Graph(*Main, 5000);
    auto values = [&] {
        return std::vector<float>{g->ERSize, g->Curve->PreDelay, g->TankSize, g->Curve->DecayTime, g->LPFilter,
                                  g->HPFilter, g->DiffuserSize, g->ModulatorDepth, g->ERLevel, g->HiDamping,
                                  g->DryWetMix};
    };
    EXPECT_EQ(values(), (std::vector<float>{1, 0, 1, 5, 1000, 1000, 1, 0, 1, 20000, 1}));
    struct Case {
        uint8_t Parameter, Band;
        float Value;
        size_t Field;   // in values(); 99: none
    } cases[] = {{12, 0, 2.5f, 0},  {15, 0, 0.25f, 1}, {16, 3, 0.5f, 2},  {18, 0, 3.0f, 3},   {20, 0, 8000, 4},
                 {20, 1, 120, 5},   {20, 2, 50, 99},   {27, 0, 0.7f, 6},  {38, 0, 0.3f, 7},   {55, 0, 6000, 9},
                 {1, 0, 0.5f, 99},  {99, 0, 7, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Parameter) * 100 + c.Band);
        std::vector<float> expected = values();
        if (c.Field != 99) expected[c.Field] = c.Value;
        g->Curve->Data.assign(g->Curve->Data.size(), -1);
        g->SetController(c.Parameter, c.Band, c.Value);
        EXPECT_EQ(values(), expected);
        EXPECT_EQ(g->Curve->Data[0], 999);
    }
    // The early-reflection level arrives in dB.
    g->SetController(46, 0, -6);
    EXPECT_FLOAT_EQ(g->ERLevel, DBToLinear(-6));
    EXPECT_NEAR(g->ERLevel, 0.501f, 0.001f);
    g->SetController(46, 0, -150);
    EXPECT_EQ(g->ERLevel, 0.0f);
}

TEST_F(ReverbGraph, TheTintComesFromTheFilterTablesItWasGiven) {
    tReverbGraph* g = Graph(*Main, 5000);
    tResponseLUT lowPass = LinearTable(1), highPass = LinearTable(2), damping = LinearTable(100);
    // Without tables every frequency is at position 0: an open high-pass, a closed low-pass.
    EXPECT_EQ(g->FilterColour(200, 200), 0xFFFF0000u);
    g->SetFrequencyLUT(20, 0, &lowPass);
    g->SetFrequencyLUT(20, 1, &highPass);
    g->SetFrequencyLUT(20, 2, &damping);
    g->SetFrequencyLUT(12, 0, &damping);
    g->SetFrequencyLUT(55, 0, &damping);
    EXPECT_EQ(g->FilterLUTs[0], &lowPass);
    EXPECT_EQ(g->FilterLUTs[1], &highPass);
    EXPECT_EQ(g->DampingLUT, &damping);
    // The same colour as the filter slider's: high-pass 100 of 255 makes red 155, low-pass 200 blue.
    EXPECT_EQ(g->FilterColour(200, 200), 0xFF9B9BC8u);
    EXPECT_EQ(g->FilterColour(200, 200), FilterColour(lowPass, highPass, 200, 200));
    const tFilterTint& tint = *g;
    EXPECT_EQ(tint.FilterColour(255, 510), 0xFF0000FFu);
}

TEST_F(ReverbGraph, HandleSquaresFollowTheTimesAndATouchPicksByThePreDelaysRightEdge) {
    tReverbGraph* g = Graph(*Main, 5000);
    struct Case {
        float PreDelay, Decay;
        TRect DecayRect, PreDelayRect;
        int32_t LastPreDelayX;   // the last x a touch takes the pre-delay at
    } cases[] = {
        // Decay at 236 + 7 - 7, the middle row (222 - 14) / 2; pre-delay at 11.
        {0.1f, 2.0f, {224, 92, 262, 130}, {-1, -12, 37, 26}, 24},
        // A decay beyond the view stops at the right edge less a handle.
        {0.0f, 10.0f, {572, 92, 610, 130}, {-12, -12, 26, 26}, 13},
        // Pre-delay 1 s at 118; the decay handle just right of it is still not touched left of 132.
        {1.0f, 1.1f, {118, 92, 156, 130}, {106, -12, 144, 26}, 131},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Decay);
        g->SetController(15, 0, c.PreDelay);
        g->SetController(18, 0, c.Decay);
        Main->PaintNow();
        EXPECT_EQ(g->ControlPointRects[0], c.DecayRect);
        EXPECT_EQ(g->ControlPointRects[1], c.PreDelayRect);
        for (const auto& [x, handle] : {std::pair{c.LastPreDelayX, 1}, std::pair{c.LastPreDelayX + 1, 0}}) {
            g->Touch(x, 110);
            EXPECT_EQ(g->TouchedIndex, handle) << x;
            EXPECT_EQ(g->TouchPoint, (TPoint{x, 110}));
            g->Release();
            EXPECT_EQ(g->TouchedIndex, -1);
        }
    }
}

TEST_F(ReverbGraph, AMouseDragReportsRightwardPixelsWhileAHandleIsHeld) {
    tReverbGraph* g = Graph(*Main, 5000);
    g->SetController(15, 0, 0.1f);
    g->SetController(18, 0, 2.0f);
    Main->PaintNow();
    TouchCounts n;
    n.Bind(*g);
    std::vector<std::pair<int32_t, int32_t>> reports;
    g->OnChange = [&](TObject*) { reports.push_back({g->TouchedIndex, g->DragDistance}); };
    Press(*g, 243, 110);
    EXPECT_EQ(g->TouchedIndex, 0);
    Drag(*g, 250, 100);
    Drag(*g, 247, 120);
    Lift(*g, 247, 120);
    EXPECT_EQ(g->TouchedIndex, -1);
    Press(*g, 10, 5);
    Drag(*g, 12, 5);
    Lift(*g, 12, 5);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{0, 7}, {0, -3}, {1, 2}}));
    EXPECT_EQ(n.Touch, 2);
    EXPECT_EQ(n.Release, 2);
    // Neither a move without a press nor a slide without a touch reports.
    Drag(*g, 100, 100);
    g->Slide(120, 100);
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(ReverbGraph, TheScaleTicksQuarterSecondsOnShortSpansAndNumbersWholeSeconds) {
    const int32_t gx = 32, gy = 12;
    tReverbGraph* g = Graph(*Main, 1500, gx, gy);
    Main->PaintNow();
    const TColor32 tick = 0xFF7F7F7F;
    // Ticks from row 207 + 2 to 207 + 4 at 7 + 98, 197, 295 and 492 of 1500 ms; 1 s (394) is a number.
    auto column = [&](const TBitmap32& p, int32_t x) {
        std::vector<TColor32> c;
        for (int32_t y = 208; y <= 212; ++y) c.push_back(p.Pixel(gx + x, gy + y) | 0xFF000000u);
        return c;
    };
    const std::vector<TColor32> ticked{0xFF000000u, tick, tick, tick, 0xFF000000u};
    const std::vector<TColor32> none(5, 0xFF000000u);
    {
        const TBitmap32 p = Main->Snapshot();
        for (int32_t x : {105, 204, 302, 499}) EXPECT_EQ(column(p, x), ticked) << x;
        for (int32_t x : {106, 150, 597}) EXPECT_EQ(column(p, x), none) << x;
    }
    // 2 s spans tick every half second; 5 s spans only number the seconds.
    struct Case {
        float Span;
        std::vector<int32_t> Ticks, Plain;
    } cases[] = {{2.0f, {7 + 147, 7 + 443}, {7 + 73, 7 + 220}}, {5.0f, {}, {7 + 59, 7 + 177, 7 + 295}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Span);
        g->SetMaxTime(c.Span);
        Main->PaintNow();
        const TBitmap32 p = Main->Snapshot();
        for (int32_t x : c.Ticks) EXPECT_EQ(column(p, x), ticked) << x;
        for (int32_t x : c.Plain) EXPECT_EQ(column(p, x), none) << x;
    }
}

TEST_F(ReverbGraph, TapsOnlyFromAParameterListAndWithinTheGraph) {
    const int32_t gx = 32, gy = 12;
    tReverbGraph* g = Graph(*Main, 5000, gx, gy);
    g->SetController(18, 0, 0.3f);   // the envelope ends at 42: taps stand on black
    const std::vector<uint8_t> block = Hex("01 00 00 00  00 00 00 3f"    // tap 0 at 0.5 s (59)
                                           "03 00 00 00  00 00 00 bf"    // its level -0.5: 500
                                           "01 00 08 01  00 00 80 3f"    // signal 1's tap 8 at 1 s (118)
                                           "01 00 06 00  00 00 c0 3f"    // tap 6 at 1.5 s: never drawn
                                           "03 00 03 00  00 00 00 3f"    // a level without a time
                                           "01 00 02 00  00 00 b0 40"    // tap 2 at 5.5 s: beyond the graph
                                           "00 00 00 00  00 00 00 00");
    auto lit = [&](int32_t x, int32_t y) {
        return (Main->Snapshot().Pixel(gx + 7 + x, gy + y) & 0xFFFFFFu) != 0;
    };
    Main->PaintNow();
    EXPECT_FALSE(lit(59, 150));
    g->SetParameters(std::make_unique<tReverbParameterList>(block));
    Main->PaintNow();
    // Level 500 of 1000 over 208 rows: from row 207 - 104 = 103.
    EXPECT_FALSE(lit(59, 102));
    EXPECT_TRUE(lit(59, 103));
    EXPECT_TRUE(lit(59, 207));
    // Level 1 × the early-reflection level.
    EXPECT_TRUE(lit(118, 1));
    g->SetController(46, 0, -6);
    Main->PaintNow();
    EXPECT_FALSE(lit(118, 102));
    EXPECT_TRUE(lit(118, 105));
    EXPECT_FALSE(lit(177, 150));
}

TEST_F(ReverbGraph, TheGraphMatchesItsPicture) {
    Sheet = CreateForm<TForm>(nullptr);
    Sheet->SetBorderStyle(bsNone);
    Sheet->SetBounds(0, 0, 620, 480);
    Sheet->SetColor(0x303030);
    Sheet->Show();
    tResponseLUT table = LinearTable(80);
    // Open filters and no damping: the envelope's tint fades slowly.
    tReverbGraph* open = Graph(*Sheet, 5000, 10, 8);
    open->SetFrequencyLUT(20, 0, &table);
    open->SetFrequencyLUT(20, 1, &table);
    open->SetFrequencyLUT(55, 0, &table);
    open->SetController(15, 0, 0.2f);
    open->SetController(18, 0, 2.5f);
    open->SetController(20, 0, 20000);
    open->SetController(20, 1, 20);
    open->SetController(55, 0, 20000);
    open->SetParameters(std::make_unique<tReverbParameterList>(Hex(
        "01 00 00 00  cd cc 4c 3e"   // tap 0 at 0.2 s, level 1, low-pass 20 kHz
        "01 00 01 00  9a 99 99 3e"   // tap 1 at 0.3 s, level 0.6
        "03 00 01 00  9a 99 19 bf"
        "01 00 09 01  00 00 00 3f"   // signal 1's tap 9 at 0.5 s, level 0.8, high-pass 5 kHz
        "03 00 09 01  cd cc 4c 3f"
        "05 00 01 01  00 40 9c 45"
        "00 00 00 00  00 00 00 00")));
    // Narrow filters, heavy damping, a short span with its ticks, the pre-delay handle held.
    tReverbGraph* narrow = Graph(*Sheet, 1500, 10, 244);
    narrow->SetFrequencyLUT(20, 0, &table);
    narrow->SetFrequencyLUT(20, 1, &table);
    narrow->SetFrequencyLUT(55, 0, &table);
    narrow->SetController(15, 0, 0.1f);
    narrow->SetController(18, 0, 0.8f);
    narrow->SetController(20, 0, 4000);
    narrow->SetController(20, 1, 2000);
    narrow->SetController(55, 0, 1000);
    Sheet->PaintNow();
    narrow->Touch(5, 5);
    const TBitmap32 picture = Sheet->Snapshot();
    // Before the pre-delay the envelope is filled in green; after it two columns of four show it.
    EXPECT_EQ(picture.Pixel(10 + 7 + 5, 8 + 150) | 0xFF000000u, 0xFF52A172u);
    testsupport::ExpectMatchesReference(picture, testsupport::EffectsPicturesFolder() + "ReverbGraph.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
}

} // namespace

} // namespace zx::test_ReverbGraphTest
