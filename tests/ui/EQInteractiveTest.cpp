// The EQ graph with control points: the point pictures from their masks, where each point stands
// for its band's frequency and gain (filter points at 0.8 or 1.25 times their corners), which
// point a touch takes, and what a drag asks of the band's controllers, by call and by real mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "tests/ui/EQGraphTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/DefinitionCallsDouble.h"
#include "ui/EQInteractive.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EQInteractiveTest {

using namespace zx;
using namespace zx::testing;

namespace {

using D = tBandDefinitions;
constexpr uint8_t pFilterIn = 3, pFilterFreq = 5;

// A 13-pixel mask of one grey.
TBitmap32 Mask(uint8_t Grey) {
    TBitmap32 m(13, 13);
    m.Clear(0xFF000000 | uint32_t(Grey) << 16 | uint32_t(Grey) << 8 | Grey);
    return m;
}

// The graph as the graph window has it: 319 x 194, curves in (16, 6)-(307, 176): 291 columns
// from 20 Hz to 20 kHz, 170 rows from +18 to -18 dB.
constexpr int32_t kLeft = 16, kTop = 6, kColumns = 291;

class EQInteractive : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        tModuleLibrary* eq = Defs.Add(mtEQ, {0, 1, 2, 3});
        // Input filters: only their in switches and frequencies.
        tModuleLibrary* filters = Defs.Add(mtInputFilters, {0, 1}, {pFilterIn, pFilterFreq});
        Definitions.emplace();
        Definitions->OnModuleTypeDefinition = [=](uint8_t Type, uint8_t) -> tModuleLibrary* {
            return Type == mtEQ ? eq : Type == mtInputFilters ? filters : nullptr;
        };
        EQ = NewModule(mtEQ);
        Filters = NewModule(mtInputFilters);
        Set(*EQ, 0, D::pIn, 1);
        SetBand(0, 1, 1000, 6);
        SetBand(1, 3, 100, -12);
        SetBand(2, 0, 20, 0);
        SetBand(3, 1, 21000, 0);
        Set(*Filters, 0, pFilterFreq, 100);
        Set(*Filters, 1, pFilterFreq, 10000);
        for (uint8_t b : {0, 1}) Set(*Filters, b, pFilterIn, 1);
        Container = Make<tPXBevel32>(Main);
        Container->SetParent(Main);
        Container->SetBounds(200, 200, 319, 194);
        Container->SetColor(clBlack);
        Graph = Make<tEQInteractive>(Main, Filters, Mask(0xFF), Mask(0xFF), Mask(0xFF), Rect(16, 6, 307, 176), *Container,
                                     EQ);
        Graph->OnControllerChange = [this](tController& C, float V) { Changes.push_back({&C, V}); };
        Main->PaintNow();
    }
    void TearDown() override {
        Main->DestroyComponents();
        Modules.clear();
        Definitions.reset();
        TouchFixture::TearDown();
    }
    tModule* NewModule(uint8_t Type) {
        Modules.push_back(std::make_unique<tModule>(nullptr, MakeControlID(ctInputs, 0, 0, Type, 0)));
        return Modules.back().get();
    }
    static void Set(tModule& M, uint8_t Band, uint8_t Parameter, float Value) {
        tController* c = M.FindController(Band, Parameter);
        ASSERT_NE(c, nullptr) << int(Band) << "/" << int(Parameter);
        c->Value = Value;
    }
    void SetBand(uint8_t Band, float Curve, float Frequency, float Gain) {
        Set(*EQ, Band, D::pOn, 1);
        Set(*EQ, Band, D::pCurve, Curve);
        Set(*EQ, Band, D::pFrequency, Frequency);
        Set(*EQ, Band, D::pQ, 1);
        Set(*EQ, Band, D::pGain, Gain);
    }
    void Redraw() {
        Graph->SetValue(0);
        MainThreadQueue().Drain();
    }
    float Column(int32_t i) const { return Graph->ParametricCurve->FrequencyLUT[size_t(i)]; }

    struct tChange {
        tController* Controller;
        float Value;
    };
    tBandDefinitions Defs;
    std::optional<testsupport::tDefinitionCallsDouble> Definitions;
    std::vector<std::unique_ptr<tModule>> Modules;
    tModule* EQ = nullptr;
    tModule* Filters = nullptr;
    tPXBevel32* Container = nullptr;
    tEQInteractive* Graph = nullptr;
    std::vector<tChange> Changes;
};

TEST(EQControlPoints, ThePictureIsWhiteTintedByTheColourMaskAndShapedByTheScreenMask) {
    // Full colour weight: the colour itself; none: white. The shape mask gives the alpha.
    // Square masks, one value per column.
    TBitmap32 colour(3, 3), shape(3, 3);
    auto column = [](TBitmap32& M, int32_t X, TColor32 C) {
        for (int32_t y = 0; y < 3; ++y) M.SetPixel(X, y, C);
    };
    column(colour, 0, 0xFFFFFFFF);
    column(colour, 1, 0xFF000000);
    column(colour, 2, 0xFFFFFFFF);
    column(shape, 0, 0xFFFFFFFF);
    column(shape, 1, 0xFFFFFFFF);
    column(shape, 2, 0xFF000000);
    auto p = BuildControlPointBitmap(0x000039FF, shape, colour);
    ASSERT_EQ(p->Width(), 3);
    EXPECT_EQ(p->DrawMode, dmBlend);
    EXPECT_EQ(p->Pixel(0, 0), 0xFF0039FFu);
    EXPECT_EQ(p->Pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(AlphaComponent(p->Pixel(2, 0)), 0);
    // Grey weights by the intensity (61 R + 174 G + 21 B) / 256 of the mask.
    column(colour, 0, 0xFF808080);
    EXPECT_EQ(AlphaComponent(BuildControlPointBitmap(0, shape, colour)->Pixel(0, 0)), 0xFF);
    column(shape, 0, 0xFF400000);
    EXPECT_EQ(AlphaComponent(BuildControlPointBitmap(0, shape, colour)->Pixel(0, 0)), (0x40 * 61) >> 8);
}

TEST_F(EQInteractive, EachPointStandsAtItsBandsFirstColumnAndGainRow) {
    EXPECT_EQ(Graph->ControlPointDiameter, 13);
    EXPECT_EQ(Graph->PointReach(), 18);
    EXPECT_EQ(Graph->BandTouched, -1);
    // The touch area reaches 12 further right and up than the container.
    EXPECT_EQ(Graph->TouchRect, Rect(200, 188, 531, 394));
    for (size_t p = 0; p < 8; ++p) EXPECT_EQ(Graph->BandBitmaps[p][0] != nullptr, p < 6) << p;
    // Column i: the first at or above the frequency (20 Hz x 1000^(i/290)); row y: 176 - (tenths
    // + 180) x 170 / 360 - 1, held in 6..175. Centre (16 + i, 6 + y), reach 18, 5 higher.
    const struct {
        const char* Name;
        int32_t Point, Column, Row;
    } points[] = {
        {"bell 1 kHz +6 dB", 0, 165, 62},
        {"low shelf 100 Hz -12 dB", 1, 68, 147},
        {"low-pass at 20 Hz, 0 dB", 2, 0, 90},
        {"hi filter 100 Hz: at 80 Hz", 4, 59, 90},
        {"lo filter 10 kHz: at 12.5 kHz", 5, 271, 90},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.Name);
        const int32_t c = kLeft + p.Column, d = kTop + p.Row;
        EXPECT_EQ(Graph->BandRects[size_t(p.Point)], Rect(c - 18, d - 23, c + 18, d + 13));
    }
    EXPECT_LT(Column(58), 80.0f);
    EXPECT_GE(Column(59), 80.0f);
    // Above the last column: no point, nothing to take.
    EXPECT_TRUE(Graph->BandRects[3].IsEmpty());
    // The point's picture sits with its top-left at (c - 6, d - 11): the band colour over the back.
    const TBitmap32& back = *Graph->BackBuffer();
    EXPECT_EQ(back.Pixel(kLeft + 165, kTop + 62 - 5) & 0xFFFFFF, 0x0039FFu);
    EXPECT_EQ(back.Pixel(kLeft + 271, kTop + 90 - 5) & 0xFFFFFF, 0xFD5E11u);
    // A +18 dB band is held on the top row.
    SetBand(0, 1, 1000, 18);
    Redraw();
    EXPECT_EQ(Graph->BandRects[0].Top, kTop + kTop - 23);
}

TEST_F(EQInteractive, ATouchTakesTheFirstPointItHitsUntilReleased) {
    // Bands 1 and 2 in one column, 3 rows apart: a touch in both rectangles takes band 1's point.
    SetBand(1, 1, 1000, 5.5f);
    Redraw();
    ASSERT_TRUE(Graph->BandRects[0].Contains({kLeft + 166, kTop + 62 - 5}));
    ASSERT_TRUE(Graph->BandRects[1].Contains({kLeft + 166, kTop + 62 - 5}));
    Graph->Touch(kLeft + 166, kTop + 62 - 5);
    EXPECT_EQ(Graph->BandTouched, 0);
    // The offset from the finger to the point's column and row, less 2.
    EXPECT_EQ(Graph->TouchPoint, (TPoint{17, 4}));
    Graph->Release();
    EXPECT_EQ(Graph->BandTouched, -1);
    // Off every point: none.
    Graph->Touch(kLeft + 200, kTop + 160);
    EXPECT_EQ(Graph->BandTouched, -1);
    Graph->Release();
    // A touch on the hi filter's point.
    Graph->Touch(kLeft + 59, kTop + 90 - 5);
    EXPECT_EQ(Graph->BandTouched, 4);
    Graph->Release();
}

TEST_F(EQInteractive, ADragAsksForGainThenFrequencyOrFrequencyOnly) {
    // Touched at the point's middle, the finger's offset is (16, 4): a drag to (x, y) asks for
    // column x - 16 and the gain of row y - 4 (row 90: 0 dB).
    const struct {
        const char* Name;
        int32_t Point, X, Y;
        bool Gain;
        float dB;
        int32_t Column;
    } drags[] = {
        {"a bell's gain and frequency", 0, 16 + 100, 4 + 90, true, 0, 100},
        {"above the top: +18 dB", 0, 16 + 100, 4 - 40, true, 18, 100},
        {"below the bottom: -18 dB", 0, 16 + 100, 4 + 300, true, -18, 100},
        {"left of the graph: 20 Hz", 0, 16 - 50, 4 + 90, true, 0, 0},
        {"right of the graph: 20 kHz", 0, 16 + 400, 4 + 90, true, 0, kColumns - 1},
        {"a low-pass: frequency only", 2, 16 + 10, 4 + 10, false, 0, 10},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.Name);
        Changes.clear();
        const TRect r = Graph->BandRects[size_t(d.Point)];
        Graph->Touch(r.Left + 18, r.Top + 18);
        ASSERT_EQ(Graph->BandTouched, d.Point);
        EXPECT_EQ(Graph->TouchPoint, (TPoint{16, 4}));
        Graph->DragBand(d.X, d.Y);
        Graph->Release();
        ASSERT_EQ(Changes.size(), d.Gain ? 2u : 1u);
        if (d.Gain) {
            EXPECT_EQ(Changes[0].Controller, EQ->FindController(uint8_t(d.Point), D::pGain));
            EXPECT_FLOAT_EQ(Changes[0].Value, d.dB);
        }
        EXPECT_EQ(Changes.back().Controller, EQ->FindController(uint8_t(d.Point), D::pFrequency));
        EXPECT_FLOAT_EQ(Changes.back().Value, Column(d.Column));
    }
    EXPECT_NEAR(Column(0), 20, 1e-3);
    EXPECT_NEAR(Column(kColumns - 1), 20000, 0.5);

    // Curve values 2 (high-pass) and 9 have no gain either; a low shelf has.
    for (const auto& [curve, gain] : {std::pair{2.0f, false}, {9.0f, false}, {3.0f, true}}) {
        SetBand(0, curve, 1000, 0);
        Redraw();
        Changes.clear();
        Graph->Touch(Graph->BandRects[0].Left + 18, Graph->BandRects[0].Top + 18);
        Graph->DragBand(16 + 30, 4 + 90);
        Graph->Release();
        EXPECT_EQ(Changes.size(), gain ? 2u : 1u) << curve;
    }
}

TEST_F(EQInteractive, AFilterPointAsksForTheCornerOfItsColumn) {
    for (const auto& [point, factor] : {std::pair{4, 0.8f}, {5, 1.25f}}) {
        Changes.clear();
        const TRect r = Graph->BandRects[size_t(point)];
        Graph->Touch(r.Left + 18, r.Top + 18);
        ASSERT_EQ(Graph->BandTouched, point);
        Graph->DragBand(16 + 120, 4 + 20);
        Graph->Release();
        ASSERT_EQ(Changes.size(), 1u);
        EXPECT_EQ(Changes[0].Controller, Filters->FindController(uint8_t(point - 4), pFilterFreq));
        EXPECT_FLOAT_EQ(Changes[0].Value, Column(120) / factor);
    }
    // Nothing without a handler, nor with no point taken.
    Graph->OnControllerChange = nullptr;
    Graph->Touch(Graph->BandRects[4].Left + 18, Graph->BandRects[4].Top + 18);
    Graph->DragBand(50, 50);
    Graph->Release();
    Graph->OnControllerChange = [this](tController& C, float V) { Changes.push_back({&C, V}); };
    Changes.clear();
    Graph->DragBand(50, 50);
    EXPECT_TRUE(Changes.empty());
}

TEST_F(EQInteractive, TheLeftMouseButtonTakesDragsAndLetsGoOfAPoint) {
    const TRect r = Graph->BandRects[0];
    const int32_t x = r.Left + 18, y = r.Top + 18;
    SimulateMouse(*Graph, TMouseAction::Down, mbLeft, x, y);
    EXPECT_EQ(Graph->BandTouched, 0);
    SimulateMouse(*Graph, TMouseAction::Move, mbLeft, 16 + 40, 4 + 90);
    SimulateMouse(*Graph, TMouseAction::Up, mbLeft, 16 + 40, 4 + 90);
    EXPECT_EQ(Graph->BandTouched, -1);
    ASSERT_EQ(Changes.size(), 2u);
    EXPECT_FLOAT_EQ(Changes[0].Value, 0);
    EXPECT_FLOAT_EQ(Changes[1].Value, Column(40));
    // A move with no point taken asks for nothing.
    Changes.clear();
    SimulateMouse(*Graph, TMouseAction::Move, mbLeft, 100, 100);
    EXPECT_TRUE(Changes.empty());
}

} // namespace

} // namespace zx::test_EQInteractiveTest
