// The EQ response against the equations worked out by hand at exact sample frequencies, and
// the EQ graph: its curves by the modules it shows, the coefficients read from the band
// controllers, the deferred redraw and a rendered graph checked at a few pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ControllerChanges.h"
#include "foundation/Module.h"
#include "foundation/SharedState.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "tests/ui/EQGraphTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/DefinitionCallsDouble.h"
#include "ui/EQGraphs.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EQGraphsTest {

using namespace zx;
using namespace zx::testing;

namespace {

// ---- The response ----

// Bands as (curve type, frequency, q, gain, symmetric cut).
struct tBand {
    float Type, Frequency, Q, Gain, Symmetric = 0;
};

// 301 samples: 20 Hz, 200 Hz, 2 kHz and 20 kHz at samples 0, 100, 200 and 300.
constexpr int32_t kSamples = 301;
constexpr int32_t kAt20 = 0, kAt200 = 100, kAt2k = 200, kAt20k = 300;

std::unique_ptr<tEQCurve> CurveOf(const std::vector<tBand>& Bands, bool F6) {
    auto c = std::make_unique<tEQCurve>(0, -180, kSamples - 1, 180, kSamples, uint8_t(Bands.size()), F6);
    for (size_t b = 0; b < Bands.size(); ++b) {
        const tBand& band = Bands[b];
        c->EQCoeffs[b] = {1, band.Type, band.Frequency, band.Q, band.Gain, band.Symmetric};
    }
    return c;
}

TEST(EQCurves, TheFrequencyAxisIsLogarithmicFrom20HzTo20kHz) {
    auto c = CurveOf({}, false);
    ASSERT_EQ(c->FrequencyLUT.size(), size_t(kSamples));
    EXPECT_NEAR(c->FrequencyLUT[kAt20], 20, 1e-4);
    EXPECT_NEAR(c->FrequencyLUT[kAt200], 200, 2e-3);
    EXPECT_NEAR(c->FrequencyLUT[kAt2k], 2000, 2e-2);
    EXPECT_NEAR(c->FrequencyLUT[kAt20k], 20000, 0.2);
    for (int32_t i : {37, 151, 299}) EXPECT_NEAR(c->FrequencyLUT[size_t(i)] / (20 * std::pow(1000.0, i / 300.0)), 1, 1e-5) << i;
    EXPECT_FLOAT_EQ(c->FilterSlope, 1.0f);
    EXPECT_TRUE(c->IgnoreInSwitches);
    EXPECT_EQ(c->nSamplesUpdated, kSamples);
    // No bands: flat, nothing computed.
    c->Generate();
    for (int32_t v : c->Data) ASSERT_EQ(v, 0);
}

struct tResponseCase {
    const char* Name;
    bool F6;
    std::vector<tBand> Bands;
    float At20, At200, At2k, At20k;   // dB, worked out from the equations
};

const tResponseCase kResponses[] = {
    // Classic: 20 log10 of the linear magnitudes, summed over the bands.
    {"bell +6 at 2k and high-pass at 200", false, {{1, 2000, 1, 6}, {2, 200, 0.7f, 0}}, -39.91441f, -2.18227f, 5.99957f, 0.82803f},
    {"low-pass at 2k", false, {{0, 2000, 0.7f, 0}}, 0, -0.00043f, -3.01030f, -40.00043f},
    {"low shelf +6 at 2k, q 0.7", false, {{3, 2000, 0.7f, 6}}, 5.99999f, 5.99890f, 4.59202f, 0.08600f},
    {"high shelf +6 at 2k, q 0.7", false, {{4, 2000, 0.7f, 6}}, 0.00086f, 0.08600f, 4.59202f, 5.99890f},
    {"bell -6 at 200 without symmetric cut", false, {{1, 200, 1, -6}}, -0.44672f, -6, -0.44672f, -0.04343f},
    {"an unknown type, a band without frequency", false, {{7, 2000, 1, 6}, {1, 0, 1, 6}}, 0, 0, 0, 0},
    // F6: 20 log10 of the power ratios.
    {"F6 bell +6 at 2k", true, {{1, 2000, 1, 6}}, 0.00061f, 0.06177f, 6, 0.06177f},
    {"F6 low-pass at 2k", true, {{0, 2000, 0.7071f, 0}}, 0, -0.00087f, -6.02077f, -80.00087f},
    {"F6 high-pass at 200", true, {{2, 200, 0.7071f, 0}}, -80.00087f, -6.02077f, -0.00087f, 0},
    {"F6 low shelf +6 at 200", true, {{3, 200, 1, 6}}, 6.03027f, 3, -0.03027f, -0.00031f},
    {"F6 high shelf -6 at 2k", true, {{4, 2000, 1, -6}}, 0.00031f, 0.03027f, -3, -6.03027f},
    {"F6 unknown type", true, {{9, 2000, 1, 6}}, 0, 0, 0, 0},
};

TEST(EQCurves, ResponsesMatchTheEquationsAtSampleFrequencies) {
    for (const tResponseCase& c : kResponses) {
        SCOPED_TRACE(c.Name);
        auto curve = CurveOf(c.Bands, c.F6);
        EXPECT_NEAR(curve->CalculateGain(kAt20), c.At20, 0.002);
        EXPECT_NEAR(curve->CalculateGain(kAt200), c.At200, 0.002);
        EXPECT_NEAR(curve->CalculateGain(kAt2k), c.At2k, 0.002);
        EXPECT_NEAR(curve->CalculateGain(kAt20k), c.At20k, 0.002);
        // Samples hold tenths of a dB.
        curve->Generate();
        EXPECT_EQ(curve->Data[kAt2k], int32_t(std::lround(c.At2k * 10)));
    }
}

TEST(EQCurves, ASymmetricCutMirrorsTheBoostAndSwitchesCountOnlyWhenAsked) {
    auto boost = CurveOf({{1, 1000, 1, 6}}, false);
    auto cut = CurveOf({{1, 1000, 1, -6, 1}}, false);
    boost->Generate();
    cut->Generate();
    for (int32_t i = 0; i < kSamples; ++i) ASSERT_FLOAT_EQ(cut->CalculateGain(i), -boost->CalculateGain(i)) << i;
    // The sample nearest 1 kHz is within a tenth of +6 dB, in both sets.
    const int32_t at1k = ResponseLUTIndex(std::span<const float>(boost->FrequencyLUT), kSamples - 1, 1000);
    EXPECT_NEAR(boost->CalculateGain(at1k), 6, 0.1);
    EXPECT_NEAR(CurveOf({{1, 1000, 1, 6}}, true)->CalculateGain(at1k), 6, 0.1);

    // A switched-off band counts only when the switches are honoured.
    boost->EQCoeffs[0][0] = 0;
    EXPECT_NEAR(boost->CalculateGain(at1k), 6, 0.1);
    boost->IgnoreInSwitches = false;
    EXPECT_EQ(boost->CalculateGain(at1k), 0.0f);

    // The slope multiplies the classic filters only.
    auto filters = CurveOf({{0, 2000, 0.7f, 0}, {1, 2000, 1, 6}}, false);
    filters->FilterSlope = 2;
    EXPECT_NEAR(filters->CalculateGain(kAt2k), 2 * -3.01030f + 6, 0.002);
}

TEST(EQCurves, AnF6BandWithoutQEndsTheSumAndIsReportedInTheDetailedLog) {
    std::vector<std::string> shown;
    TMessageProcedure previous = SetMessageProc([&](const std::string& Text) { shown.push_back(Text); });
    Shared().DetailedLog = true;
    auto c = CurveOf({{1, 2000, 1, 6}, {1, 200, 0, 6}, {1, 2000, 1, 6}}, true);
    EXPECT_NEAR(c->CalculateGain(kAt2k), 6, 0.002);   // not 12: the third band is not reached
    EXPECT_TRUE(shown.empty());                       // reported for the first sample only
    EXPECT_NEAR(c->CalculateGain(kAt20), 0.00061f, 0.002);
    EXPECT_EQ(shown, (std::vector<std::string>{"band 1 theta0 = 0.0261799395084381 Q = 0"}));
    Shared().DetailedLog = false;
    c->CalculateGain(kAt20);
    EXPECT_EQ(shown.size(), 1u);
    SetMessageProc(previous);
}

TEST(EQCurves, CoefficientsThatAreNoNumbersLeaveTheResponseFlat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (bool f6 : {false, true}) {
        SCOPED_TRACE(f6 ? "F6" : "classic");
        auto c = CurveOf({{nan, 1000, 1, 6}, {1, nan, 1, 6}, {1, 1000, 1, nan}, {inf, 1000, 1, 6}}, f6);
        c->Generate();
        for (int32_t v : c->Data) ASSERT_EQ(v, 0);
        // A gain beyond any number is held far off the view, not wrapped.
        auto huge = CurveOf({{1, 1000, 1, 1e30f}}, f6);
        huge->SetView(kSamples, 100);
        huge->Generate();
        EXPECT_EQ(huge->YtoView(huge->Data[170]), 0);
    }
}

TEST(EQCurves, ReGenerateYieldsToWaitingCalls) {
    auto c = CurveOf({{1, 2000, 1, 6}}, false);
    auto whole = CurveOf({{1, 2000, 1, 6}}, false);
    whole->Generate();
    c->nSamplesUpdated = 0;
    MainThreadQueue().Post([] {});
    EXPECT_FALSE(c->ReGenerate());
    EXPECT_EQ(c->nSamplesUpdated, 1);
    MainThreadQueue().Drain();
    EXPECT_TRUE(c->ReGenerate());
    EXPECT_EQ(c->Data, whole->Data);
    auto flat = CurveOf({}, false);
    flat->nSamplesUpdated = 0;
    EXPECT_TRUE(flat->ReGenerate());
}

// ---- The graph ----

// Parameters of a band.
constexpr uint8_t pIn = 2, pOn = 3, pCurve = 4, pFrequency = 5, pQ = 6, pGain = 7, pSymmetric = 124;

class EQGraphs : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        tModuleLibrary* eq = Defs.Add(mtEQ, {0, 1, 2, 3});
        tModuleLibrary* filters = Defs.Add(mtInputFilters, {0, 1});
        tModuleLibrary* keyFilters = Defs.Add(mtDynamics, {2, 3});
        Definitions.emplace();
        Definitions->OnModuleTypeDefinition = [=](uint8_t Type, uint8_t) -> tModuleLibrary* {
            return Type == mtEQ ? eq : Type == mtInputFilters ? filters : Type == mtDynamics ? keyFilters : nullptr;
        };
    }
    void TearDown() override {
        // The graphs go with the form, before the modules they show.
        Main->DestroyComponents();
        Modules.clear();
        Definitions.reset();
        TouchFixture::TearDown();
    }
    tModule* NewModule(uint8_t Type, uint8_t ChannelType, uint8_t ModuleBand = 0) {
        Modules.push_back(std::make_unique<tModule>(nullptr, MakeControlID(ChannelType, 0, ModuleBand, Type, 0)));
        return Modules.back().get();
    }
    tEQGraph* Graph(tModule* Filters, tModule* EQ, int32_t Width, int32_t Height) {
        auto* container = Make<tPXBevel32>(Main);
        container->SetParent(Main);
        container->SetBounds(200, 200, Width, Height);
        container->SetColor(clBlack);
        return CreateEQGraph(Filters, EQ, *container, Rect(0, 0, Width, Height));
    }
    static void Set(tModule& M, uint8_t Band, uint8_t Parameter, float Value) {
        tController* c = M.FindController(Band, Parameter);
        ASSERT_NE(c, nullptr) << int(Band) << "/" << int(Parameter);
        c->Value = Value;
    }
    static void SetBand(tModule& M, uint8_t Band, float Type, float Frequency, float Q, float Gain) {
        Set(M, Band, pOn, 1);
        Set(M, Band, pCurve, Type);
        Set(M, Band, pFrequency, Frequency);
        Set(M, Band, pQ, Q);
        Set(M, Band, pGain, Gain);
    }
    TColor At(int32_t X, int32_t Y) { return Main->Canvas().Pixel(200 + X, 200 + Y); }
    // A colour word of the graph ($00RRGGBB) as the screen shows it.
    static TColor Screen(uint32_t Word) { return WinColor(Word | 0xFF000000); }

    tBandDefinitions Defs;
    std::optional<testsupport::tDefinitionCallsDouble> Definitions;
    std::vector<std::unique_ptr<tModule>> Modules;
};

TEST_F(EQGraphs, TheCurvesFollowTheModulesShown) {
    struct Case {
        const char* Name;
        uint8_t FiltersType, FiltersBand;   // 0: no filter module
        uint8_t EQChannelType;              // 0: no EQ module
        int32_t Height;
        int32_t BlueBands, BlueLo, BlueHi;  // 0 bands: no curve
        bool BlueSwitches, Red;
        int32_t ParametricBands, BandOffset;
    } cases[] = {
        {"input filters only", mtInputFilters, 0, 0, 40, 2, -60, 20, false, false, 0, 0},
        {"input filters only, low", mtInputFilters, 0, 0, 20, 2, -60, -30, false, false, 0, 0},
        {"gate key filters", mtDynamics, 1, 0, 40, 2, -60, 20, false, false, 0, 2},
        {"compressor key filters", mtDynamics, 0, 0, 40, 2, -60, 20, false, false, 0, 0},
        {"filters and EQ", mtInputFilters, 0, ctInputs, 60, 4, -180, 180, true, true, 4, 0},
        {"EQ of an input", 0, 0, ctInputs, 60, 0, 0, 0, false, false, 4, 0},
        {"EQ of an aux output", 0, 0, ctAuxOutputs, 60, 0, 0, 0, false, false, 8, 0},
        {"EQ of a matrix output", 0, 0, ctMatrixOutputs, 60, 0, 0, 0, false, false, 8, 0},
        {"EQ of a group output with filters", mtInputFilters, 0, ctGroupOutputs, 60, 4, -180, 180, true, true, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        tModule* filters = c.FiltersType ? NewModule(c.FiltersType, ctInputs, c.FiltersBand) : nullptr;
        tModule* eq = c.EQChannelType ? NewModule(mtEQ, c.EQChannelType) : nullptr;
        tEQGraph* g = Graph(filters, eq, 120, c.Height);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Name(), "eqcurve");
        EXPECT_EQ(g->ControlType, ctlGraph);
        EXPECT_EQ(g->BoundsRect(), Bounds(200, 200, 120, c.Height));
        EXPECT_FALSE(g->Changed);
        EXPECT_EQ(g->BandOffset, c.BandOffset);
        EXPECT_EQ(bool(g->BlueFiltersCurve), c.BlueBands != 0);
        if (g->BlueFiltersCurve) {
            const tEQCurve& blue = *g->BlueFiltersCurve;
            EXPECT_EQ(blue.nBands, c.BlueBands);
            EXPECT_EQ(blue.yMin, c.BlueLo);
            EXPECT_EQ(blue.yMax, c.BlueHi);
            EXPECT_EQ(blue.nSamples, 120);
            EXPECT_EQ(blue.IgnoreInSwitches, !c.BlueSwitches);
            EXPECT_EQ(blue.rView, Rect(0, 0, 120, c.Height));
        }
        EXPECT_EQ(bool(g->RedFiltersCurve), c.Red);
        EXPECT_EQ(bool(g->ParametricCurve), c.ParametricBands != 0);
        if (g->ParametricCurve) { EXPECT_EQ(g->ParametricCurve->nBands, c.ParametricBands); }
        EXPECT_EQ(EQGraphList().IndexOf(g), EQGraphList().Count() - 1);
    }
}

TEST_F(EQGraphs, CoefficientsComeFromTheBandControllers) {
    tModule* filters = NewModule(mtInputFilters, ctInputs);
    tModule* eq = NewModule(mtEQ, ctInputs);
    SetBand(*eq, 2, 1, 1000, 2, 24);   // beyond +18 dB
    Set(*eq, 2, pSymmetric, 1);
    SetBand(*eq, 3, 4, 8000, 0.7f, -30);
    SetBand(*filters, 0, 2, 80, 0.7f, 0);
    Set(*filters, 1, pFrequency, 12000);
    tEQGraph* g = Graph(filters, eq, 120, 60);
    EXPECT_EQ(g->ParametricCurve->EQCoeffs[2], (tEQBandCoeffs{1, 1, 1000, 2, 18, 1}));
    EXPECT_EQ(g->ParametricCurve->EQCoeffs[3], (tEQBandCoeffs{1, 4, 8000, 0.7f, -18, 0}));
    // The filters twice, and the red curve a copy of the blue one.
    const tEQCoeffs& blue = g->BlueFiltersCurve->EQCoeffs;
    EXPECT_EQ(blue[0], (tEQBandCoeffs{1, 2, 80, 0.7f, 0, 0}));
    EXPECT_EQ(blue[1], (tEQBandCoeffs{0, 0, 12000, 0, 0, 0}));
    EXPECT_EQ(blue[2], blue[0]);
    EXPECT_EQ(blue[3], blue[1]);
    EXPECT_EQ(g->RedFiltersCurve->EQCoeffs, blue);
    // +18 dB at the top of the view.
    EXPECT_EQ(g->dBtoY(18), 0);
    EXPECT_EQ(g->dBtoY(30), 0);
    EXPECT_EQ(g->dBtoY(-18), 59);
    EXPECT_EQ(g->dBtoY(0), 29);   // 60 - 180 * 60 / 360 - 1
    EXPECT_EQ(g->FrequencyToX(20), 0);
    EXPECT_EQ(g->FrequencyToX(20000), 119);

    // A gate's key filters sit on bands 2 and 3 of its module.
    tModule* gate = NewModule(mtDynamics, ctInputs, 1);
    SetBand(*gate, 2, 0, 5000, 0.7f, 0);
    tEQGraph* keys = Graph(gate, nullptr, 120, 40);
    EXPECT_EQ(keys->BlueFiltersCurve->EQCoeffs[0], (tEQBandCoeffs{1, 0, 5000, 0.7f, 0, 0}));
}

TEST_F(EQGraphs, AControllerChangeRedrawsTheGraphOnceAfterTheBurst) {
    tModule* eq = NewModule(mtEQ, ctInputs);
    SetBand(*eq, 1, 1, 2000, 1, 0);
    tEQGraph* g = Graph(nullptr, eq, 120, 60);
    MainThreadQueue().Drain();
    tController* gain = eq->FindController(1, pGain);
    tController* frequency = eq->FindController(1, pFrequency);
    ASSERT_TRUE(gain->Tallys);
    EXPECT_EQ(gain->Tallys->Count(), 1);

    // Changes through the tally queue reach the graph as value settings.
    frequency->SetOutputValue(true, true, 1000);
    gain->SetOutputValue(true, true, 6);
    while (ProcessControllerChanges()) {
    }
    EXPECT_EQ(g->ParametricCurve->EQCoeffs[1][4], 6.0f);
    EXPECT_TRUE(g->Changed);
    EXPECT_EQ(g->ParametricCurve->nSamplesUpdated, 0);
    EXPECT_EQ(EQGraphList().UpdateIndex, 0);
    // One service pass waits on the main thread; it recomputes and draws.
    EXPECT_GE(MainThreadQueue().Drain(), 1);
    EXPECT_FALSE(g->Changed);
    EXPECT_EQ(g->ParametricCurve->nSamplesUpdated, 120);
    EXPECT_EQ(EQGraphList().UpdateIndex, -1);
    const int32_t x = g->FrequencyToX(1000);
    EXPECT_NEAR(g->ParametricCurve->Data[size_t(x)], 60, 1);

    // A disabled graph drops its mark without drawing.
    g->SetEnabled(false);
    g->SetValue(0);
    EXPECT_TRUE(g->Changed);
    EXPECT_TRUE(EQGraphList().Service_Changes());
    EXPECT_FALSE(g->Changed);
    EXPECT_EQ(g->ParametricCurve->nSamplesUpdated, 0);

    // Freed graphs leave the list and the tally lists.
    const int32_t count = EQGraphList().Count();
    g->Free();
    EXPECT_EQ(EQGraphList().Count(), count - 1);
    EXPECT_EQ(gain->Tallys->Count(), 0);
}

TEST_F(EQGraphs, AGraphOutlivingItsModuleReadsItNoMore) {
    tModule* eq = NewModule(mtEQ, ctInputs);
    tEQGraph* g = Graph(nullptr, eq, 120, 60);
    Modules.clear();
    EXPECT_EQ(g->EQModule, nullptr);
    g->SetValue(0);
    MainThreadQueue().Drain();
    g->Free();
}

TEST_F(EQGraphs, ARenderedGraphShowsAreaCurveAndTicks) {
    tModule* eq = NewModule(mtEQ, ctInputs);
    Set(*eq, 0, pIn, 1);
    SetBand(*eq, 0, 1, 100, 1, 0);
    SetBand(*eq, 1, 1, 1000, 1, 6);
    SetBand(*eq, 2, 1, 4000, 1, 0);
    SetBand(*eq, 3, 1, 10000, 1, 0);
    tEQGraph* g = Graph(nullptr, eq, 200, 80);
    Main->PaintNow();

    const int32_t x = g->FrequencyToX(1000);
    // +6 dB: row 80 - 240 * 80 / 360 - 1 = 26, drawn in the EQ-in green.
    EXPECT_EQ(g->ParametricCurve->Data[size_t(x)], 60);
    EXPECT_EQ(At(x, 26), Screen(0x0000FF40));
    EXPECT_EQ(At(x, 10), clBlack);
    // Under the curve the area in the "one in" colour at half alpha over black.
    EXPECT_EQ(At(x, 50), TColor(0x7B5700));
    // Band ticks, 7 pixels up from the bottom, in the band colours.
    struct Tick {
        float Frequency;
        uint32_t Word;
    } ticks[] = {{100, 0x000039FF}, {1000, 0x0000FF4D}, {4000, 0x00FEEB01}, {10000, 0x00FF004D}};
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.Frequency);
        int32_t column = 0;
        while (g->ParametricCurve->FrequencyLUT[size_t(column)] < t.Frequency) ++column;
        EXPECT_EQ(At(column, 79), Screen(t.Word));
        EXPECT_EQ(At(column, 73), Screen(t.Word));
        EXPECT_NE(At(column, 72), Screen(t.Word));
    }

    // EQ out: the line in the darker green and the area in the "none in" colour.
    Set(*eq, 0, pIn, 0);
    g->SetValue(0);
    MainThreadQueue().Drain();
    EXPECT_EQ(At(x, 26), Screen(0x0000A040));
    EXPECT_EQ(At(x, 50), TColor(0x3E2C00));
}

TEST_F(EQGraphs, LowFilterGraphsShowTheirTopRangeWithoutTicks) {
    tModule* filters = NewModule(mtInputFilters, ctInputs);
    SetBand(*filters, 0, 2, 200, 0.7f, 0);
    tEQGraph* low = Graph(filters, nullptr, 120, 20);
    tEQGraph* tall = Graph(filters, nullptr, 120, 40);
    tall->SetBounds(200, 240, 120, 40);
    Main->PaintNow();
    // The filter's tick sits at 1.25 times a high-pass frequency.
    int32_t column = 0;
    while (tall->BlueFiltersCurve->FrequencyLUT[size_t(column)] < 250) ++column;
    EXPECT_EQ(Main->Canvas().Pixel(200 + column, 240 + 39), Screen(0x00FC02E7));
    EXPECT_NE(At(column, 19), Screen(0x00FC02E7));
    // -3 dB at 200 Hz sits on the low graph's top row: everything below is filled.
    const int32_t x = low->FrequencyToX(200);
    EXPECT_EQ(low->dBtoY(-3), 0);
    EXPECT_EQ(low->dBtoY(-6), 19);
    EXPECT_EQ(At(x, 0), TColor(0x806004));   // the "all in" colour at half alpha over black
    EXPECT_EQ(At(0, 10), clBlack);           // far below the filter: nothing left
}

} // namespace

}  // namespace zx::test_EQGraphsTest
