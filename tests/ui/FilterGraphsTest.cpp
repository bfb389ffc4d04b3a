// The filter slider and the interactive filters graph: knob positions and handle squares
// against numbers worked out by hand, the tint of a filter pair, the knob or band a touch
// picks, drags by real mouse input, and the drawn controls against a reviewed picture.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/ResponseCurves.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/ui/ModuleDefinitionsSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/FiltersInteractive.h"
#include "ui/ReverbGraphs.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FilterGraphsTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A bitmap of one colour, or two side by side (the normal and the touched look).
TGlyphStrip Plain(int32_t Width, int32_t Height, TColor32 Colour, TColor32 Right = 0) {
    auto b = std::make_shared<TBitmap32>(Width, Height);
    b->Clear(Colour);
    if (Right) b->FillRect({Width / 2, 0, Width, Height}, Right);
    return b;
}

// A table of Last + 1 entries from 0 to Scale × Last.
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

TEST(FilterColours, RedFromTheHighPassBlueFromTheLowPassGreenTheLesser) {
    const tResponseLUT lowPass = LinearTable(1), highPass = LinearTable(2);
    struct Case {
        float LowPass, HighPass;
        TColor32 Colour;
    } cases[] = {
        {200, 200, 0xFF9B9BC8},   // high-pass at 100: red 155; low-pass at 200: blue 200
        {30, 0, 0xFFFF1E1E},      // an open high-pass is all red
        {255, 510, 0xFF0000FF},   // an open low-pass with the highest high-pass is all blue
        {0, 510, 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterColour(lowPass, highPass, c.LowPass, c.HighPass), c.Colour) << c.LowPass << "/" << c.HighPass;
}

// Records what the slider asks of the reverb graph: one question per paint.
struct tTintRecorder : tFilterTint {
    mutable std::vector<std::pair<float, float>> Asked;
    TColor32 FilterColour(float LowPass, float HighPass) const override {
        Asked.push_back({LowPass, HighPass});
        return 0xFF2080FF;
    }
};

class FilterGraphs : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        Defs.emplace();
    }
    void TearDown() override {
        // The graphs go with the forms, before the modules they show.
        if (Sheet) Sheet->Free();
        Main->DestroyComponents();
        Defs.reset();
        TouchFixture::TearDown();
    }
    tPXBevel32& Container(TWinControl& On, int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
        auto* c = Make<tPXBevel32>(&On);
        c->SetParent(&On);
        c->SetBounds(Left, Top, Width, Height);
        c->SetColor(clBlack);
        return *c;
    }
    tFilterSlider* Slider(TWinControl& On, int32_t Left, int32_t Top, const tFilterTint* Tint) {
        // Knobs 12 high: lo grey, hi blue, each orange when touched.
        return CreateFilterSlider(Container(On, Left, Top, 50, 200), Plain(24, 12, 0xFF3050FF, 0xFFFF8000),
                                  Plain(24, 12, 0xFFB0B0B0, 0xFFFF8000), Tint);
    }
    // Band handles 14 wide, their touched looks 18.
    tFiltersInteractive* Filters(TWinControl& On, int32_t Left, int32_t Top, tModule* Module) {
        return CreateFiltersInteractive(Module, Plain(18, 18, 0xFFFF8000), Plain(14, 14, 0xFFFD5E11),
                                        Plain(18, 18, 0xFFFFC000), Plain(14, 14, 0xFFFC02E7), Rect(6, 4, 186, 56),
                                        Container(On, Left, Top, 200, 60));
    }
    // Input filters with both bands' on, curve and frequency controllers.
    tModule* InputFilters(float Band1, float Band2) {
        std::vector<testsupport::tModuleDefinitions::tBandParameter> controllers;
        for (uint8_t b : {0, 1})
            for (uint8_t p : {3, 4, 5, 6, 7}) controllers.push_back({b, p});
        Defs->Define(mtInputFilters, controllers);
        tModule* m = Defs->NewModule(mtInputFilters, ctInputs);
        for (uint8_t b : {0, 1}) testsupport::tModuleDefinitions::Set(*m, b, 3, 1);
        testsupport::tModuleDefinitions::Set(*m, 0, 4, 2);
        testsupport::tModuleDefinitions::Set(*m, 0, 5, Band1);
        testsupport::tModuleDefinitions::Set(*m, 1, 5, Band2);
        return m;
    }
    static void Press(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Down, mbLeft, X, Y); }
    static void Drag(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Move, mbLeft, X, Y); }
    static void Lift(TControl& C, int32_t X, int32_t Y) { SimulateMouse(C, TMouseAction::Up, mbLeft, X, Y); }

    std::optional<testsupport::tModuleDefinitions> Defs;
    TForm* Sheet = nullptr;
};

// ---- The filter slider ----

TEST_F(FilterGraphs, TheSliderStandsAtItsContainersLeftAsWideAsAKnob) {
    tTintRecorder tint;
    tFilterSlider* s = Slider(*Main, 40, 30, &tint);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->BoundsRect(), Bounds(40, 30, 14, 200));
    EXPECT_EQ(s->TouchRect, Bounds(40, 30, 50, 200));
    EXPECT_EQ(s->Name(), "reverbfilter");
    EXPECT_EQ(s->Color(), TColor(0x202020));
    EXPECT_EQ(s->ControlType, ctlGraph);
    EXPECT_EQ(s->ControlPointWidth, 12);
    EXPECT_EQ(s->Value(), 255);
    EXPECT_EQ(s->Value2, 255);
    EXPECT_EQ(s->TouchedIndex, -1);
    EXPECT_EQ(s->ReverbGraph, &tint);
    EXPECT_EQ(s->CurveType(), cv_Log2);
    EXPECT_FLOAT_EQ(s->CurveMin(), 32.0f);
    EXPECT_FLOAT_EQ(s->CurveMax(), 20000.0f);
    EXPECT_NEAR(s->CurveValue(), 20000.0f, 1.0f);
    // The lo knob's bitmap is knob 0.
    EXPECT_EQ(s->ControlPointBitmaps[0]->Pixel(0, 0), 0xFFB0B0B0u);
    EXPECT_EQ(s->ControlPointBitmaps[1]->Pixel(0, 0), 0xFF3050FFu);
}

TEST_F(FilterGraphs, KnobsMoveToTheirFrequenciesAndRepaintOnlyWhenTheyMove) {
    tTintRecorder tint;
    tFilterSlider* s = Slider(*Main, 40, 30, &tint);
    int valueChanges = 0;
    s->OnValueChange = [&](TObject*) { ++valueChanges; };
    // Track height 200 - 12 = 188; a knob's top is 188 - p × 188 div 256.
    struct Step {
        int32_t Index;
        float Frequency;
        int32_t Position, Value, Value2;
        float CurveValue2;
        int32_t ValueChanges;
        size_t Paints;   // the slider's own repaints of knob 1
    } steps[] = {
        {0, 1000, 89, 136, 255, 0, 1, 0},     // 1 kHz is entry 136 of 32 Hz .. 20 kHz
        {0, 1000, 89, 136, 255, 0, 1, 0},     // the same again: nothing
        {1, 20000, 1, 136, 255, 0, 1, 0},     // knob 1 is at 255 already: no repaint
        {1, 5000, 42, 136, 200, 5000, 1, 1},  // 5 kHz is entry 200
        {1, 5001, 42, 136, 200, 5000, 1, 0},  // the same entry: nothing
        {0, 32, 188, 0, 200, 5000, 2, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.Frequency);
        const size_t before = tint.Asked.size();
        s->ChangeValue(st.Index, st.Frequency);
        EXPECT_EQ(s->ValuePositions[size_t(st.Index)], st.Position);
        EXPECT_EQ(s->Value(), st.Value);
        EXPECT_EQ(s->Value2, st.Value2);
        EXPECT_FLOAT_EQ(s->CurveValue2, st.CurveValue2);
        EXPECT_EQ(valueChanges, st.ValueChanges);
        if (st.Index == 1) { EXPECT_EQ(tint.Asked.size() - before, st.Paints); }
    }
    // There are two knobs only.
    const auto positions = s->ValuePositions;
    s->ChangeValue(2, 100);
    s->ChangeValue(-1, 100);
    EXPECT_EQ(s->ValuePositions, positions);
    EXPECT_EQ(s->Value(), 0);
    EXPECT_EQ(s->Value2, 200);
    // The track's tint is asked with the low-pass of knob 1 and the high-pass of knob 0.
    tint.Asked.clear();
    s->Invalidate();
    Main->PaintNow();
    ASSERT_FALSE(tint.Asked.empty());
    EXPECT_FLOAT_EQ(tint.Asked.back().first, 5000.0f);
    EXPECT_NEAR(tint.Asked.back().second, 32.0f, 0.01f);
    // The knob areas span the width, 12 pixels beyond each knob.
    EXPECT_EQ(s->ControlPointRects[0], (TRect{0, 176, 14, 212}));
    EXPECT_EQ(s->ControlPointRects[1], (TRect{0, 30, 14, 66}));
}

TEST_F(FilterGraphs, ATouchTakesTheVerticallyNearerKnobAndADragReportsUpwardPixels) {
    tFilterSlider* s = Slider(*Main, 40, 30, nullptr);
    s->ChangeValue(0, 32);     // top 188, centre 194
    s->ChangeValue(1, 5000);   // top 42, centre 48
    struct Spot {
        int32_t Y, Knob;
    } spots[] = {{121, 0}, {120, 1}, {122, 0}, {0, 1}, {199, 0}};   // 121 is halfway: the high-pass
    for (const Spot& p : spots) {
        s->Touch(5, p.Y);
        EXPECT_EQ(s->TouchedIndex, p.Knob) << p.Y;
        s->Release();
        EXPECT_EQ(s->TouchedIndex, -1);
    }
    std::vector<std::pair<int32_t, int32_t>> reports;
    s->OnChange = [&](TObject*) { reports.push_back({s->TouchedIndex, s->DragDistance}); };
    Press(*s, 5, 60);
    Drag(*s, 9, 55);
    Drag(*s, 9, 65);
    Lift(*s, 9, 65);
    Press(*s, 5, 190);
    Drag(*s, 5, 187);
    Lift(*s, 5, 187);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{1, 5}, {1, -10}, {0, 3}}));
    EXPECT_EQ(s->TouchedIndex, -1);
    // A move without a press reports nothing.
    SimulateMouse(*s, TMouseAction::Move, mbLeft, 5, 100);
    EXPECT_EQ(reports.size(), 3u);
}

// ---- The interactive filters graph ----

TEST_F(FilterGraphs, HandlesStandAtTheirBandsFrequenciesInTheGraphsView) {
    tModule* filters = InputFilters(100, 5000);
    tFiltersInteractive* g = Filters(*Main, 300, 100, filters);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->BandTouched, -1);
    EXPECT_EQ(g->FiltersModule, filters);
    EXPECT_EQ(g->EQModule, nullptr);
    // 12 pixels more to the right and upwards.
    EXPECT_EQ(g->TouchRect, (TRect{300, 88, 512, 160}));
    EXPECT_EQ(g->BlueFiltersCurve->EQCoeffs[0][2], 100.0f);
    EXPECT_EQ(g->BlueFiltersCurve->EQCoeffs[1][2], 5000.0f);
    Main->PaintNow();
    // 180 columns from 20 Hz to 20 kHz from x 6: 100 Hz first reached at column 42, 5 kHz at
    // 144; -0.6 dB of -6 .. +2 dB over rows 4 .. 55 is row 20; half a 14-pixel handle + 12.
    EXPECT_EQ(g->BandRects[0], (TRect{29, 1, 67, 39}));
    EXPECT_EQ(g->BandRects[1], (TRect{131, 1, 169, 39}));
    // While a band is held the squares take the touched look's size.
    g->Touch(150, 20);
    EXPECT_EQ(g->BandTouched, 1);
    EXPECT_EQ(g->BandRects[0], (TRect{27, -1, 69, 41}));
    EXPECT_EQ(g->BandRects[1], (TRect{129, -1, 171, 41}));
    g->Release();
    EXPECT_EQ(g->BandTouched, -1);
}

TEST_F(FilterGraphs, AnEffectsFiltersComeFromItsParameter20Controllers) {
    // Parameters 3, 4 and 5 of an effect are no filter settings.
    Defs->Define(mtEffect, {{0, 3}, {0, 4}, {0, 5}, {0, 20}, {1, 20}});
    tModule* fx = Defs->NewModule(mtEffect, ctInputs);
    testsupport::tModuleDefinitions::Set(*fx, 0, 3, 0);
    testsupport::tModuleDefinitions::Set(*fx, 0, 4, 3);
    testsupport::tModuleDefinitions::Set(*fx, 0, 5, 7);
    testsupport::tModuleDefinitions::Set(*fx, 0, 20, 1000);
    testsupport::tModuleDefinitions::Set(*fx, 1, 20, 200);
    tFiltersInteractive* g = Filters(*Main, 300, 100, fx);
    EXPECT_EQ(g->BlueFiltersCurve->EQCoeffs[0], (tEQBandCoeffs{1, 0, 1000, 0, 0, 0}));
    EXPECT_EQ(g->BlueFiltersCurve->EQCoeffs[1], (tEQBandCoeffs{1, 2, 200, 0, 0, 0}));
    Main->PaintNow();
    // 1 kHz at column 102, 200 Hz at column 60.
    EXPECT_EQ(g->BandRects[0], (TRect{89, 1, 127, 39}));
    EXPECT_EQ(g->BandRects[1], (TRect{47, 1, 85, 39}));
    // A later reading takes the controllers' new values.
    testsupport::tModuleDefinitions::Set(*fx, 1, 20, 5000);
    g->GetCoefficients();
    EXPECT_EQ(g->BlueFiltersCurve->EQCoeffs[1][2], 5000.0f);
}

TEST_F(FilterGraphs, ATouchTakesTheHorizontallyNearerBandTiesByTheHalf) {
    struct Case {
        float Band1, Band2;   // handles at x 6 + column
        int32_t X, Band;
    } cases[] = {
        {100, 5000, 99, 0},    // centres 48 and 150: a tie left of the middle goes to band 1
        {100, 5000, 100, 1},
        {1000, 5000, 129, 1},  // centres 108 and 150: a tie right of the middle goes to band 2
        {1000, 5000, 128, 0},
        {1000, 5000, 199, 1},
        {1000, 5000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        tFiltersInteractive* g = Filters(*Main, 300, 100, InputFilters(c.Band1, c.Band2));
        Main->PaintNow();
        g->Touch(c.X, 30);
        EXPECT_EQ(g->BandTouched, c.Band);
        g->Release();
        g->Free();
    }
}

TEST_F(FilterGraphs, AMouseDragOnTheFiltersGraphReportsRightwardPixels) {
    tFiltersInteractive* g = Filters(*Main, 300, 100, InputFilters(100, 5000));
    Main->PaintNow();
    TouchCounts n;
    n.Bind(*g);
    std::vector<std::pair<int32_t, int32_t>> reports;
    g->OnChange = [&](TObject*) { reports.push_back({g->BandTouched, g->DragDistance}); };
    Press(*g, 150, 20);
    EXPECT_EQ(g->TouchPoint, (TPoint{150, 20}));
    Drag(*g, 155, 30);
    Drag(*g, 150, 10);
    Lift(*g, 150, 10);
    Press(*g, 40, 50);
    Drag(*g, 45, 50);
    Lift(*g, 45, 50);
    EXPECT_EQ(reports, (std::vector<std::pair<int32_t, int32_t>>{{1, 5}, {1, -5}, {0, 5}}));
    EXPECT_EQ(g->BandTouched, -1);
    EXPECT_EQ(n.Touch, 2);
    EXPECT_EQ(n.Release, 2);
    g->Slide(60, 50);
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(FilterGraphs, TheSliderAndTheFiltersGraphMatchTheirPicture) {
    Sheet = CreateForm<TForm>(nullptr);
    Sheet->SetBorderStyle(bsNone);
    Sheet->SetBounds(0, 0, 320, 200);
    Sheet->SetColor(0x303030);
    Sheet->Show();
    tTintRecorder tint;
    tFilterSlider* idle = Slider(*Sheet, 4, 0, &tint);
    idle->ChangeValue(0, 100);
    idle->ChangeValue(1, 8000);
    tFilterSlider* held = Slider(*Sheet, 24, 0, &tint);
    held->ChangeValue(0, 32);
    held->ChangeValue(1, 1000);
    held->Touch(5, 40);
    Filters(*Sheet, 60, 10, InputFilters(100, 5000));
    tFiltersInteractive* touched = Filters(*Sheet, 60, 100, InputFilters(1000, 5000));
    Sheet->PaintNow();
    touched->Touch(100, 20);
    const TBitmap32 picture = Sheet->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::GraphPicturesFolder() + "FilterGraphs.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_GRAPH_PICTURES");
}

} // namespace

} // namespace zx::test_FilterGraphsTest
