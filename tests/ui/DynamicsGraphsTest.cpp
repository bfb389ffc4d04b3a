// The compressor, gate and envelope graphs: their curves and point geometry against numbers
// worked out by hand, their touch rules driven by real mouse input and touches, and the drawn
// graphs against reviewed pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/CompressorGraphs.h"
#include "ui/EnvelopeGraphs.h"
#include "ui/GateGraphs.h"
#include "ui/TouchForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DynamicsGraphsTest {

using namespace zx;
using namespace zx::testing;

namespace {

using tPoints = std::vector<TPoint>;

// A 12 × 12 point with a transparent rim.
TGlyphStrip PointBitmap(TColor32 Colour) {
    auto b = std::make_shared<TBitmap32>(12, 12);
    b->Clear(clTransparent32);
    b->FillRect({2, 2, 10, 10}, Colour);
    b->DrawMode = dmBlend;
    return b;
}

TGlyphStrip NormalPoint() { return PointBitmap(0xFFE0E0E0); }
TGlyphStrip TouchedPoint() { return PointBitmap(0xFFFF8000); }

// ---- Curves ----

// The compressor's plot for a 260 × 200 control with 12-pixel points: GW 180, so the curve runs
// from left 43, bottom 195 to right 223, top 16.
struct tCompressorCase {
    const char* Name;
    float Threshold, Ratio;
    int32_t Knee;
    TPoint K1, K2;
    int32_t RatioY;
    size_t Count;
    tPoints Some;   // points that must be on the curve, in order
};

const tCompressorCase kCompressorCases[] = {
    {"hard knee", -20, 3, 0, {163, 76}, {163, 76}, 56, 4, {{43, 195}, {163, 76}, {163, 76}, {223, 56}}},
    // 3 dB per knee step each side: -26 .. -14 dB input, 18 pixels each side.
    {"knee 2 at -20 dB", -20, 3, 2, {145, 94}, {181, 70}, 56, 21,
     {{43, 195}, {145, 94}, {147, 92}, {163, 79}, {179, 71}, {181, 70}, {223, 56}}},
    // At 0 dB the knee's end lies right of the plot: the curve stops in the knee.
    {"0 dB threshold", 0, 3, 1, {214, 25}, {232, 13}, 16, 6,
     {{43, 195}, {214, 25}, {216, 23}, {218, 21}, {220, 20}, {222, 18}}},
    {"ratio 1 is the unity line", -20, 1, 0, {163, 76}, {163, 76}, 16, 4, {{43, 195}, {163, 76}, {223, 16}}},
    // The knee reaches below -60 dB: no start at the bottom left, the knee points from the
    // first one above the bottom edge (a = 1 gives y 196).
    {"knee below -60 dB", -55, 2, 2, {40, 198}, {76, 171}, 98, 18, {{44, 194}, {46, 192}, {76, 171}, {223, 98}}},
    // 60 / 24 = 2.5 rounds to the even 2.
    {"ratio step rounds halves to even", -20, 24, 0, {163, 76}, {163, 76}, 74, 4, {{223, 74}}},
};

TEST(CompressorCurves, KneePointsAndRatioHeightForATableOfSettings) {
    for (const tCompressorCase& c : kCompressorCases) {
        SCOPED_TRACE(c.Name);
        const tCompressorCurve curve = CompressorCurve(c.Threshold, c.Ratio, c.Knee, 43, 195, 223, 16);
        EXPECT_EQ(curve.K1, c.K1);
        EXPECT_EQ(curve.K2, c.K2);
        EXPECT_EQ(curve.RatioY, c.RatioY);
        EXPECT_EQ(curve.Points.size(), c.Count);
        auto at = curve.Points.begin();
        for (const TPoint& p : c.Some) {
            at = std::find(at, curve.Points.end(), p);
            ASSERT_NE(at, curve.Points.end()) << p.X << "," << p.Y;
        }
        for (const TPoint& p : curve.Points) {
            EXPECT_LE(p.X, 223);
            EXPECT_LE(p.Y, 195);
        }
    }
    // Nothing of the curve below the bottom edge, and the last segment is left out at 0 dB.
    const tCompressorCurve top = CompressorCurve(0, 3, 1, 43, 195, 223, 16);
    EXPECT_NE(top.Points.back(), (TPoint{223, top.RatioY}));
}

TEST(CompressorCurves, AnEndlessRatioIsFlatAndNoRatioMakesNoWildCoordinates) {
    // A limiter: flat from the knee's end on.
    const tCompressorCurve flat = CompressorCurve(-20, std::numeric_limits<float>::infinity(), 2, 43, 195, 223, 16);
    EXPECT_EQ(flat.K2, (TPoint{181, 76}));
    EXPECT_EQ(flat.RatioY, 76);
    EXPECT_EQ(flat.Points.back(), (TPoint{223, 76}));
    // Nonsense ratios still give defined coordinates, inside the plot's width.
    for (float ratio : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const tCompressorCurve c = CompressorCurve(-20, ratio, 2, 43, 195, 223, 16);
        for (const TPoint& p : c.Points) EXPECT_LE(p.X, 223) << ratio;
    }
}

// The gate's plot for a 240 × 200 control: GW 184, left 43, bottom 200, right 227, top 16.
TEST(GateCurves, UnityAboveTheThresholdAndTheRangeAsAStepBelow) {
    struct Case {
        const char* Name;
        float Threshold, Range;
        tPoints Line;
    } cases[] = {
        {"-20 dB, range 40", -20, 40, {{227, 16}, {166, 77}, {166, 200}, {43, 323}}},
        {"range 0 is the unity line", -20, 0, {{227, 16}, {166, 77}, {166, 77}, {43, 200}}},
        {"a drop beyond the bottom", -50, 30, {{227, 16}, {74, 169}, {74, 261}, {43, 292}}},
        {"0 dB", 0, 20, {{227, 16}, {227, 16}, {227, 77}, {43, 261}}},
    };
    for (const Case& c : cases) EXPECT_EQ(GateCurve(c.Threshold, c.Range, 43, 200, 227, 16), c.Line) << c.Name;
}

// A 300 × 80 control with 12 × 12 points: left end 7, usable width 288, bottom 68; touch areas
// from y 16 to 52.
TEST(EnvelopeGeometries, SegmentEndsAndTouchAreasForATableOfTimes) {
    struct Case {
        const char* Name;
        int32_t Width;
        float Attack, Hold, Release;
        bool UseHold;
        int32_t XA, XH;
        TRect Attack_, Hold_, Release_;
    } cases[] = {
        {"no hold", 300, 0.01f, 0, 0.2f, false, 21, 21, {-8, 16, 28, 52}, {}, {140, 16, 176, 52}},
        {"equal times with hold", 300, 0.1f, 0.1f, 0.1f, true, 103, 199, {33, 16, 69, 52}, {133, 16, 169, 52},
         {229, 16, 265, 52}},
        {"equal times meet in the middle", 300, 0.2f, 0, 0.2f, false, 151, 151, {57, 16, 93, 52}, {},
         {205, 16, 241, 52}},
        // 13 × 0.5 = 6.5 rounds to the even 6.
        {"a half pixel rounds to even", 25, 0.2f, 0, 0.2f, false, 13, 13, {-12, 16, 24, 52}, {}, {-2, 16, 34, 52}},
        // (7 - 12) div 2 truncates to -2.
        {"divisions truncate towards zero", 300, 0.0001f, 0, 1, false, 7, 7, {-14, 16, 21, 52}, {},
         {133, 16, 169, 52}},
        // No time at all divides nothing: everything at the left end.
        {"no time at all", 300, 0, 0, 0, false, 7, 7, {-14, 16, 21, 52}, {}, {133, 16, 169, 52}},
        {"gate times", 300, 0.01f, 0.2f, 0.2f, true, 14, 155, {-11, 16, 25, 52}, {66, 16, 102, 52},
         {207, 16, 243, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const tEnvelopeGeometry g = EnvelopeGeometry(c.Width, 80, 12, 12, c.Attack, c.Hold, c.Release, c.UseHold);
        EXPECT_EQ(g.X0, 7);
        EXPECT_EQ(g.W, c.Width - 12);
        EXPECT_EQ(g.Bot, 68);
        EXPECT_EQ(g.XA, c.XA);
        EXPECT_EQ(g.XH, c.XH);
        EXPECT_EQ(g.TouchRects[0], c.Attack_);
        EXPECT_EQ(g.TouchRects[1], c.Hold_);
        EXPECT_EQ(g.TouchRects[2], c.Release_);
    }
}

// ---- The controls ----

class DynamicsGraphs : public TouchFixture {
protected:
    void TearDown() override {
        if (Sheet) Sheet->Free();
        TouchFixture::TearDown();
    }
    // A placeholder bevel on the main form, as the graphics forms have.
    tPXBevel32& Container(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
        auto* c = Make<tPXBevel32>(Main);
        c->SetParent(Main);
        c->SetBounds(Left, Top, Width, Height);
        return *c;
    }
    // A black form of its own for the pictures.
    TForm& NewSheet(int32_t Width, int32_t Height) {
        Sheet = CreateForm<TForm>(nullptr);
        Sheet->SetBorderStyle(bsNone);
        Sheet->SetBounds(0, 0, Width, Height);
        Sheet->SetColor(clBlack);
        Sheet->Show();
        return *Sheet;
    }
    static void Press(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Down, mbLeft, X, Y); }
    static void Drag(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Move, mbLeft, X, Y); }
    static void Lift(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Up, mbLeft, X, Y); }

    TForm* Sheet = nullptr;
};

TEST_F(DynamicsGraphs, TheCompressorGraphTakesItsContainersPlace) {
    tPXBevel32& box = Container(30, 40, 260, 200);
    TGlyphStrip normal = NormalPoint(), touched = TouchedPoint();
    tCompressorGraph* g = CreateCompressorGraph(box, normal, touched);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Owner(), Main);
    EXPECT_EQ(g->Parent(), Main);
    EXPECT_EQ(g->BoundsRect(), Bounds(30, 40, 260, 200));
    EXPECT_FALSE(box.Visible());
    EXPECT_TRUE(g->Visible());
    EXPECT_EQ(g->ControlType, ctlGraph);
    EXPECT_EQ(g->Color(), TColor(clBlack));
    EXPECT_EQ(g->Caption(), "");
    EXPECT_FLOAT_EQ(g->Threshold, -20.0f);
    EXPECT_FLOAT_EQ(g->Ratio, 3.0f);
    EXPECT_EQ(g->Knee, 0);
    EXPECT_EQ(g->TouchedIndex, -1);
    EXPECT_EQ(g->GraphLeft, 43);
    EXPECT_EQ(g->ControlPointBitmaps[0], normal);
    EXPECT_EQ(g->ControlPointBitmaps[1], touched);
    g->SetTitle(std::string(40, 'x'));
    EXPECT_EQ(g->Title(), std::string(30, 'x'));
    // A bevel without an owner gets no graph.
    tPXBevel32 loose(nullptr);
    EXPECT_EQ(CreateCompressorGraph(loose, normal, touched), nullptr);
}

TEST_F(DynamicsGraphs, CompressorPlotSideAndPointAreasForATableOfSettings) {
    struct Case {
        const char* Name;
        int32_t Width, Height;
        float Threshold, Ratio;
        int32_t Knee;
        int32_t GraphWidth;
        TRect ThresholdRect, RatioRect;
    } cases[] = {
        // Side by the width: 260 - 25 - 43 - 12 = 180.
        {"-20 dB, 3:1", 260, 200, -20, 3, 0, 180, {137, 50, 173, 86}, {211, 38, 247, 74}},
        // The threshold at the top-right corner, the ratio point at the top.
        {"0 dB, 1:1", 260, 200, 0, 1, 0, 180, {197, -10, 233, 26}, {211, -2, 247, 34}},
        // Side by the height: 120 - 16 = 104; 51.5 and 25.5 round to the even 52 and 26.
        {"a flat control", 300, 120, -30, 2, 1, 104, {69, 42, 105, 78}, {135, 23, 171, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        tCompressorGraph* g = CreateCompressorGraph(Container(10, 10, c.Width, c.Height), NormalPoint(), TouchedPoint());
        EXPECT_EQ(g->GraphWidth, c.GraphWidth);
        g->SetThreshold(c.Threshold);
        g->SetRatio(c.Ratio);
        g->SetKnee(c.Knee);
        EXPECT_EQ(g->ControlPointRects[0], c.ThresholdRect);
        EXPECT_EQ(g->ControlPointRects[1], c.RatioRect);
        g->Free();
    }
}

TEST_F(DynamicsGraphs, TheCompressorPlotGrabsTheThresholdAndItsRightStripTheRatio) {
    tCompressorGraph* g = CreateCompressorGraph(Container(30, 40, 260, 200), NormalPoint(), TouchedPoint());
    TouchCounts n;
    n.Bind(*g);
    std::vector<std::pair<int32_t, int32_t>> reports;   // held point, distance
    g->OnChange = [&](TObject*) { reports.push_back({g->TouchedIndex, g->DragDistance}); };

    // Far from the threshold point, anywhere left of 43 + 180: the threshold, dragged sideways.
    Press(*g, 50, 180);
    EXPECT_EQ(g->TouchedIndex, 0);
    EXPECT_EQ(g->TouchPoint, (TPoint{50, 180}));
    EXPECT_EQ(n.Touch, 1);
    Drag(*g, 57, 120);
    Drag(*g, 52, 130);
    Lift(*g, 52, 130);
    EXPECT_EQ(g->TouchedIndex, -1);
    EXPECT_EQ(n.Release, 1);
    // The right strip: the ratio, dragged downwards positive.
    Press(*g, 223, 20);
    EXPECT_EQ(g->TouchedIndex, 1);
    Drag(*g, 200, 29);
    Drag(*g, 240, 25);
    Lift(*g, 240, 25);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{0, 7}, {0, -5}, {1, 9}, {1, -4}}));

    // Moves with no point held, or after the release, report nothing.
    SimulateMouse(*g, TMouseAction::Move, mbLeft, 100, 100);
    g->Slide(120, 100);
    EXPECT_EQ(reports.size(), 4u);
    // The right button is no touch.
    SimulateMouse(*g, TMouseAction::Down, mbRight, 60, 60);
    EXPECT_EQ(g->TouchedIndex, -1);
    SimulateMouse(*g, TMouseAction::Up, mbRight, 60, 60);
    EXPECT_EQ(n.Touch, 2);

    // Where a touch lands decides, never the drawn points.
    struct Spot {
        int32_t X, Y, Held;
    } spots[] = {{0, 0, 0}, {222, 199, 0}, {223, 0, 1}, {259, 199, 1}, {140, 60, 0}};
    for (const Spot& s : spots) {
        g->Touch(s.X, s.Y);
        EXPECT_EQ(g->TouchedIndex, s.Held) << s.X << "," << s.Y;
        g->Release();
    }
}

TEST_F(DynamicsGraphs, AnyTouchOnTheGateGraphHoldsItsThreshold) {
    auto* form = CreateForm<TTouchForm>(Main);
    form->FormCreate(form);
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    auto* box = Make<tPXBevel32>(form);
    box->SetParent(form);
    box->SetBounds(20, 40, 240, 200);
    tGateGraph* g = CreateGateGraph(*box, NormalPoint(), TouchedPoint());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Name(), "gatecurve");
    EXPECT_EQ(g->GraphWidth, 184);   // the plot may reach the right edge: 240 - 43 = 197 > 200 - 16
    EXPECT_FLOAT_EQ(g->Range, 40.0f);
    g->SetThreshold(-20);
    EXPECT_EQ(g->ControlPointRect, (TRect{140, 51, 176, 87}));
    TouchCounts n;
    n.Bind(*g);
    std::vector<int32_t> distances;
    g->OnChange = [&](TObject*) { distances.push_back(g->DragDistance); };

    // A finger in the far corner of the form's graph, outside the plot.
    SimulateTouch(*form, TTouchAction::Down, 20 + 5, 40 + 195);
    EXPECT_EQ(g->TouchedIndex, 0);
    EXPECT_EQ(n.Touch, 1);
    SimulateTouch(*form, TTouchAction::Up, 20 + 5, 40 + 195);
    EXPECT_EQ(g->TouchedIndex, -1);
    EXPECT_EQ(n.Release, 1);

    // The mouse drags it sideways, vertical movement ignored.
    SimulateMouse(*g, TMouseAction::Down, mbLeft, 230, 10);
    SimulateMouse(*g, TMouseAction::Move, mbLeft, 236, 100);
    SimulateMouse(*g, TMouseAction::Move, mbLeft, 226, 150);
    SimulateMouse(*g, TMouseAction::Up, mbLeft, 226, 150);
    EXPECT_EQ(distances, (std::vector<int32_t>{6, -10}));
    EXPECT_EQ(g->TouchedIndex, -1);
}

TEST_F(DynamicsGraphs, EnvelopePointsAreHeldOnlyInsideTheirAreas) {
    tEnvelopeGraph* g = CreateEnvelopeGraph(Container(0, 0, 300, 80), true, NormalPoint(), TouchedPoint());
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->AttackTime, 0.01f);
    EXPECT_FLOAT_EQ(g->HoldTime, 0.2f);
    EXPECT_FLOAT_EQ(g->ReleaseTime, 0.2f);
    // Before any paint the areas are empty and a touch holds nothing.
    g->Touch(10, 30);
    EXPECT_EQ(g->TouchCount, 1);
    EXPECT_EQ(g->TouchedIndex, -1);
    g->Release();

    g->SetHold(0.1f);
    g->SetAttack(0.1f);
    g->SetRelease(0.1f);
    EXPECT_EQ(g->ControlPointRects[0], (TRect{33, 16, 69, 52}));
    EXPECT_EQ(g->ControlPointRects[1], (TRect{133, 16, 169, 52}));
    EXPECT_EQ(g->ControlPointRects[2], (TRect{229, 16, 265, 52}));

    struct Spot {
        int32_t X, Y, Held;
    } spots[] = {{33, 16, 0}, {68, 51, 0}, {69, 30, -1}, {150, 15, -1}, {150, 52, -1}, {133, 30, 1},
                 {264, 30, 2}, {265, 30, -1}, {100, 30, -1}};
    for (const Spot& s : spots) {
        g->Touch(s.X, s.Y);
        EXPECT_EQ(g->TouchedIndex, s.Held) << s.X << "," << s.Y;
        g->Release();
    }

    std::vector<std::pair<int32_t, int32_t>> reports;
    g->OnChange = [&](TObject*) { reports.push_back({g->TouchedIndex, g->DragDistance}); };
    // Attack and hold count rightwards, the release leftwards; vertical movement is ignored.
    for (int32_t x : {50, 150, 245}) {
        Press(*g, x, 30);
        Drag(*g, x + 6, 70);
        Drag(*g, x + 1, 0);
        Lift(*g, x + 1, 0);
    }
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{0, 6}, {0, -5}, {1, 6}, {1, -5}, {2, -6}, {2, 5}}));
    // A press outside every area holds nothing and its drag reports nothing.
    Press(*g, 100, 30);
    Drag(*g, 120, 30);
    Lift(*g, 120, 30);
    EXPECT_EQ(reports.size(), 6u);
}

TEST_F(DynamicsGraphs, WithoutHoldTheEnvelopeHasTwoSegments) {
    tEnvelopeGraph* g = CreateEnvelopeGraph(Container(0, 0, 300, 80), false, NormalPoint(), TouchedPoint());
    EXPECT_FLOAT_EQ(g->HoldTime, 0.0f);
    g->SetHold(0.5f);
    EXPECT_FLOAT_EQ(g->HoldTime, 0.0f);
    g->SetAttack(0.2f);
    EXPECT_EQ(g->ControlPointRects[0], (TRect{57, 16, 93, 52}));
    EXPECT_TRUE(g->ControlPointRects[1].IsEmpty());
    EXPECT_EQ(g->ControlPointRects[2], (TRect{205, 16, 241, 52}));
    g->Touch(150, 30);   // where a hold point would be
    EXPECT_EQ(g->TouchedIndex, -1);
    g->Release();
}

TEST_F(DynamicsGraphs, FillsTakeTheColourOfTheOnState) {
    tCompressorGraph* comp = CreateCompressorGraph(Container(0, 0, 260, 200), NormalPoint(), TouchedPoint());
    tGateGraph* gate = CreateGateGraph(Container(300, 0, 240, 200), NormalPoint(), TouchedPoint());
    tEnvelopeGraph* env = CreateEnvelopeGraph(Container(0, 300, 300, 80), false, NormalPoint(), TouchedPoint());
    env->SetAttack(0.2f);
    // Inside the area under the unity line (clear of the grid and the curve), inside the attack
    // ramp (ending at x 151) and inside the release ramp.
    const TPoint under{200, 180}, gateUnder{300 + 200, 190}, attack{149, 300 + 60}, release{160, 300 + 60};
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        comp->SetOn(on);
        gate->SetOn(on);
        env->SetOn(on);
        for (tIndicator32* g : std::initializer_list<tIndicator32*>{comp, gate, env}) g->Invalidate();
        Main->PaintNow();
        const TColor fill = WinColor(on ? 0xFF45606F : 0xFF3F3F3F);
        for (TPoint p : {under, gateUnder, attack, release}) EXPECT_EQ(Main->Canvas().Pixel(p.X, p.Y), fill) << p.X << "," << p.Y;
    }
    EXPECT_EQ(comp->LineColours, (std::array<TColor32, 2>{0xFFBFBFBF, 0xFF64D148}));
    EXPECT_EQ(gate->LineColours, (std::array<TColor32, 2>{0xFFBFBFBF, 0xFFD38D2B}));
}

// ---- Pictures ----

constexpr const char* kWritePictures = "ZX_WRITE_GRAPH_PICTURES";

TEST_F(DynamicsGraphs, CompressorGraphsMatchTheirPicture) {
    struct Case {
        bool On;
        float Threshold, Ratio;
        int32_t Knee;
        const char* Title;
        bool Held;
    } cases[] = {
        {false, -20, 3, 0, "", false},
        {true, -20, 3, 2, "mid", false},
        {true, 0, 3, 1, "hi", false},
        {true, -55, 2, 2, "lo", true},
    };
    TForm& sheet = NewSheet(4 * 260, 200);
    int32_t left = 0;
    for (const Case& c : cases) {
        auto* box = Make<tPXBevel32>(&sheet);
        box->SetParent(&sheet);
        box->SetBounds(left, 0, 260, 200);
        tCompressorGraph* g = CreateCompressorGraph(*box, NormalPoint(), TouchedPoint());
        g->SetOn(c.On);
        g->SetThreshold(c.Threshold);
        g->SetRatio(c.Ratio);
        g->SetKnee(c.Knee);
        g->SetTitle(c.Title);
        if (c.Held) g->Touch(230, 50);
        left += 260;
    }
    const TBitmap32 picture = sheet.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::GraphPicturesFolder() + "CompressorGraphs.png",
                                        picture.Width() * picture.Height() / 200, kWritePictures);
}

TEST_F(DynamicsGraphs, GateGraphsMatchTheirPicture) {
    struct Case {
        bool On;
        float Threshold, Range;
        bool Held;
    } cases[] = {{false, -20, 40, false}, {true, -50, 30, true}, {true, -20, 0, false}};
    TForm& sheet = NewSheet(3 * 240, 200);
    int32_t left = 0;
    for (const Case& c : cases) {
        auto* box = Make<tPXBevel32>(&sheet);
        box->SetParent(&sheet);
        box->SetBounds(left, 0, 240, 200);
        tGateGraph* g = CreateGateGraph(*box, NormalPoint(), TouchedPoint());
        g->SetOn(c.On);
        g->SetThreshold(c.Threshold);
        g->SetRange(c.Range);
        if (c.Held) g->Touch(10, 10);
        left += 240;
    }
    const TBitmap32 picture = sheet.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::GraphPicturesFolder() + "GateGraphs.png",
                                        picture.Width() * picture.Height() / 200, kWritePictures);
}

TEST_F(DynamicsGraphs, EnvelopeGraphsMatchTheirPicture) {
    struct Case {
        int32_t Width;
        bool UseHold, On;
        float Attack, Hold, Release;
        int32_t TouchX;   // a held point, or -1
    } cases[] = {
        {300, false, false, 0.01f, 0, 0.2f, -1},
        {300, true, true, 0.1f, 0.1f, 0.1f, 245},
        {300, true, true, 0.0005f, 0.05f, 1.5f, -1},
        // Texts wider than their segments stay inside the control.
        {60, false, true, 0.2f, 0, 0.2f, -1},
    };
    TForm& sheet = NewSheet(960, 80);
    int32_t left = 0;
    for (const Case& c : cases) {
        auto* box = Make<tPXBevel32>(&sheet);
        box->SetParent(&sheet);
        box->SetBounds(left, 0, c.Width, 80);
        tEnvelopeGraph* g = CreateEnvelopeGraph(*box, c.UseHold, NormalPoint(), TouchedPoint());
        g->SetOn(c.On);
        g->SetAttack(c.Attack);
        g->SetHold(c.Hold);
        g->SetRelease(c.Release);
        if (c.TouchX >= 0) g->Touch(c.TouchX, 30);
        left += c.Width;
    }
    const TBitmap32 picture = sheet.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::GraphPicturesFolder() + "EnvelopeGraphs.png",
                                        picture.Width() * picture.Height() / 200, kWritePictures);
}

} // namespace

} // namespace zx::test_DynamicsGraphsTest
