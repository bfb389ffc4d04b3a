// The insert-rack band column and the graph the rack views share: the band number in the
// controls' headers, the response curves of the knobs and the fader, solo, bypass and meter
// levels of the bands, and the control point a finger or the mouse takes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/forms/CargoRackBand.h"
#include "effects/forms/CargoRackC6Graph.h"
#include "effects/forms/CargoRackF6Graph.h"
#include "effects/forms/CargoRackGraph.h"
#include "modules/ResponseSeeds.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/EQCurve.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_CargoRackGraphTest {

using namespace zx::testing;

namespace {

constexpr uint32_t H(uint8_t Parameter, uint8_t Band) { return uint32_t{Parameter} | 31u << 8 | uint32_t{Band} << 16; }

class CargoRackBand : public TouchFixture {};

TEST_F(CargoRackBand, TheBandNumberGoesIntoTheHeadersAndTheLabel) {
    auto* f = Make<TCargoRackBandFrame>(Main);
    f->SetParent(Main);
    EXPECT_EQ(f->Width(), 81);
    EXPECT_EQ(f->Height(), 332);
    const struct {
        int32_t Band;
        const char* Label;
    } cases[] = {{0, "1"}, {3, "4"}, {4, "P1"}, {5, "P2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Band);
        f->SetBandNumber(c.Band);
        const auto b = static_cast<uint8_t>(c.Band);
        EXPECT_EQ(f->Band, c.Band);
        EXPECT_EQ(f->BandNumberLabel->Caption(), c.Label);
        EXPECT_EQ(f->BandGainKnob->MessageHeader, H(7, b));
        EXPECT_EQ(f->BandRangeKnob->MessageHeader, H(10, b));
        EXPECT_EQ(f->BandAttackKnob->MessageHeader, H(17, b));
        EXPECT_EQ(f->BandReleaseKnob->MessageHeader, H(18, b));
        EXPECT_EQ(f->BandThresholdFader->MessageHeader, H(14, b));
        EXPECT_EQ(f->BandLevelMeter->MessageHeader, H(48, b));
        EXPECT_EQ(f->BandBypassButton->MessageHeader, H(3, b));
        EXPECT_EQ(f->BandSoloButton->MessageHeader, H(24, b));
        EXPECT_EQ(f->ExternalSCButton->MessageHeader, H(23, b));
        EXPECT_EQ(f->SplitSCButton->MessageHeader, H(78, b));
        // Readouts and labels carry their control's header.
        EXPECT_EQ(f->BandGainReadout->MessageHeader, f->BandGainKnob->MessageHeader);
        EXPECT_EQ(f->BandAttackReadoutLabel->MessageHeader, f->BandAttackKnob->MessageHeader);
        EXPECT_EQ(f->BandThresholdReadout->MessageHeader, f->BandThresholdFader->MessageHeader);
        EXPECT_EQ(f->BandSoloLabel->MessageHeader, f->BandSoloButton->MessageHeader);
        // The Int and Wide keys bind to nothing.
        EXPECT_EQ(f->InternalSCButton->MessageHeader, 0u);
        EXPECT_EQ(f->WideSCButton->MessageHeader, 0u);
    }
    // The fader-assignment rows of the knobs and the meter.
    EXPECT_EQ(f->BandGainKnob->HelpContext, 3);
    EXPECT_EQ(f->BandReleaseKnob->HelpContext, 6);
    EXPECT_EQ(f->BandLevelMeter->HelpContext, 1);
}

TEST_F(CargoRackBand, TheKnobsAndTheFaderTakeTheirResponseCurves) {
    auto* f = Make<TCargoRackBandFrame>(Main);
    const struct {
        const char* Name;
        tIndicator32* Control;
        int32_t Raw;
        float Value;
    } cases[] = {
        {"range", f->BandRangeKnob, 0, -24.0f},        {"range", f->BandRangeKnob, 145, 0.0f},
        {"range", f->BandRangeKnob, 255, 18.0f},       {"threshold", f->BandThresholdFader, 0, -80.0f},
        {"threshold", f->BandThresholdFader, 191, -20.0f}, {"threshold", f->BandThresholdFader, 255, 0.0f},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.Control->ResponseLUT(), nullptr) << c.Name;
        EXPECT_NEAR((*c.Control->ResponseLUT())[static_cast<size_t>(c.Raw)], c.Value, 1e-5f) << c.Name << " " << c.Raw;
    }
    // Attack and release move as the rack module's time controllers do.
    EXPECT_EQ(*f->BandAttackKnob->ResponseLUT(), *ResponseLUTOf(rsCargoAttack));
    EXPECT_EQ(*f->BandReleaseKnob->ResponseLUT(), *ResponseLUTOf(rsCargoRelease));
    EXPECT_FLOAT_EQ(f->BandGainKnob->CurveMin(), -18.0f);
    EXPECT_FLOAT_EQ(f->BandGainKnob->CurveMax(), 18.0f);
}

// A graph of three bands whose points the test places; it counts its redraws of the curves.
class tTestRackGraph : public tCargoRackGraph {
public:
    using tCargoRackGraph::tCargoRackGraph;
    void Start() { Initialise(); }
    int32_t Updates = 0, TotalCurves = 0;
    std::vector<TPoint> Drags;
    void UpdateChanges() override {
        ++Updates;
        tCargoRackGraph::UpdateChanges();
    }

protected:
    void InitialiseBands() override {
        const float f[] = {100.0f, 1000.0f, 1000.0f};
        for (size_t b = 0; b < FilterBands.size(); ++b) {
            FilterBands[b].CentreFrequency = f[b];
            FilterBands[b].Colour = 0x0000FF;
        }
        ParametricBands = 0b110;
        FirstParametricBand = 1;
    }
    void GenerateTotalCurve(bool) override { ++TotalCurves; }
    void DragBand(int32_t X, int32_t Y) override { Drags.push_back({X, Y}); }
};

class CargoRackGraph : public TouchFixture {
protected:
    tTestRackGraph& Make3() {
        auto* container = Make<tPXBevel32>(Main);
        container->SetParent(Main);
        container->SetBounds(20, 30, 400, 200);
        container->SetColor(clBlack);
        TBitmap32 mask(14, 14);
        mask.Clear(0xFFFFFFFF);
        auto* g = Make<tTestRackGraph>(Main, 3, mask, mask, mask, *container);
        g->Start();
        EXPECT_FALSE(container->Visible());
        return *g;
    }
};

TEST_F(CargoRackGraph, SolosAndBypassesRedrawOnlyOnChange) {
    tTestRackGraph& g = Make3();
    EXPECT_EQ(g.Name(), "CargoRackGraph");
    EXPECT_EQ(g.ControlType, ctlGraph);
    EXPECT_EQ(g.BoundsRect(), Bounds(20, 30, 400, 200));
    EXPECT_EQ(g.ControlPointDiameter, 14);
    EXPECT_EQ(g.SoloedBand, -1);
    g.SetBandSoloed(1, true);
    g.SetBandSoloed(2, true);
    EXPECT_FALSE(g.FilterBands[1].Soloed);
    EXPECT_TRUE(g.FilterBands[2].Soloed);
    EXPECT_EQ(g.SoloedBand, 2);
    EXPECT_EQ(g.Updates, 2);
    g.SetBandSoloed(2, true);
    EXPECT_EQ(g.Updates, 2);
    g.SetBandSoloed(2, false);
    EXPECT_EQ(g.SoloedBand, -1);
    EXPECT_EQ(g.Updates, 3);

    // A parametric band's bypass switches its section of the parametric curve.
    g.SetBandBypassed(2, true);
    EXPECT_EQ(g.ParametricCurve->EQCoeffs[1][0], 0.0f);
    g.SetBandBypassed(2, true);
    EXPECT_EQ(g.Updates, 4);
    g.SetBandBypassed(2, false);
    EXPECT_EQ(g.ParametricCurve->EQCoeffs[1][0], 1.0f);

    // Meter levels only mark the graph; one refresh draws them, the next does nothing.
    const int32_t updates = g.Updates, totals = g.TotalCurves;
    g.FilterBands[1].Gain = 3.0f;
    g.SetAudioControlLevel(1, -4.0f);
    g.SetAudioControlLevel(1, -4.0f);
    EXPECT_TRUE(g.RefreshRequired);
    EXPECT_EQ(g.ParametricCurve->EQCoeffs[0][4], -1.0f);
    EXPECT_EQ(g.TotalCurves, totals);
    g.RefreshAudio();
    g.RefreshAudio();
    EXPECT_FALSE(g.RefreshRequired);
    EXPECT_EQ(g.TotalCurves, totals + 1);
    EXPECT_EQ(g.Updates, updates);
}

// The points stand at their bands' frequencies and gains; the lower band takes a touch where two
// overlap, a touch beside every point takes none, and drags go to the touched band only.
TEST_F(CargoRackGraph, APointTakesTheTouchAndItsDrags) {
    tTestRackGraph& g = Make3();
    g.UpdateChanges();
    const int32_t x100 = g.FrequencyToX(100.0f), x1k = g.FrequencyToX(1000.0f);
    const int32_t y0 = g.ParametricCurve->YtoView(0);
    EXPECT_EQ(g.FilterBands[0].TouchRect, Bounds(x100 - 19, y0 - 19, 38, 38));
    EXPECT_EQ(g.FilterBands[1].TouchRect, g.FilterBands[2].TouchRect);
    EXPECT_EQ(g.FilterBands[1].TouchRect, Bounds(x1k - 19, y0 - 19, 38, 38));

    // Beside every point: nothing is touched, and slides change nothing.
    SimulateMouse(g, TMouseAction::Down, mbLeft, (x100 + x1k) / 2, 5);
    SimulateMouse(g, TMouseAction::Move, mbLeft, (x100 + x1k) / 2, 9);
    SimulateMouse(g, TMouseAction::Up, mbLeft, (x100 + x1k) / 2, 9);
    EXPECT_EQ(g.TouchedBand, -1);
    EXPECT_TRUE(g.Drags.empty());

    SimulateMouse(g, TMouseAction::Down, mbLeft, x1k + 3, y0 + 1);
    EXPECT_EQ(g.TouchedBand, 1);
    EXPECT_EQ(g.TouchPoint, (TPoint{3, 1 - 2}));
    SimulateMouse(g, TMouseAction::Move, mbLeft, x1k + 20, y0 - 30);
    SimulateMouse(g, TMouseAction::Up, mbLeft, x1k + 20, y0 - 30);
    EXPECT_EQ(g.TouchedBand, -1);
    ASSERT_FALSE(g.Drags.empty());
    EXPECT_EQ(g.Drags.back(), (TPoint{x1k + 20, y0 - 30}));
}

// ---- The six-band compressor's graph ----

class CargoRackC6Graph : public TouchFixture {
protected:
    tCargoRackC6Graph& Make6() {
        auto* container = Make<tPXBevel32>(Main);
        container->SetParent(Main);
        container->SetBounds(10, 10, 500, 180);
        container->SetColor(0x00181818);
        // Round points: the intensity of a disc is their shape.
        TBitmap32 point(14, 14), touched(14, 14), colour(14, 14);
        point.Clear(0xFF000000);
        touched.Clear(0xFF000000);
        colour.Clear(0xFFFFFFFF);
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 14; ++x)
                if ((x - 6.5) * (x - 6.5) + (y - 6.5) * (y - 6.5) <= 42) {
                    point.SetPixel(x, y, 0xFFFFFFFF);
                    touched.SetPixel(x, y, 0xFFFFFFFF);
                }
        return *Make<tCargoRackC6Graph>(Main, touched, point, colour, *container);
    }
    static int32_t Column(const tCargoRackBandRec& B) { return (B.TouchRect.Left + B.TouchRect.Right) / 2; }
};

TEST_F(CargoRackC6Graph, TheCrossoverBandsShareTheResponseAndTheirPointsSitBetweenTheCrossovers) {
    tCargoRackC6Graph& g = Make6();
    EXPECT_EQ(g.TotalCurveColour, TColor{0x00FF40});
    EXPECT_EQ(g.FilterBands[1].CentreFrequency, g.MidFrequency(100.0f, 600.0f));
    EXPECT_EQ(Column(g.FilterBands[1]), (g.FrequencyToX(100.0f) + g.FrequencyToX(600.0f)) / 2);
    EXPECT_EQ(Column(g.FilterBands[0]), (g.FrequencyToX(20.0f) + g.FrequencyToX(100.0f)) / 2);
    // The four weights share each sample; the lowest band has the low end, the highest the top.
    for (int32_t i = 0; i < 500; i += 7) {
        const auto w = g.Weights(i);
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f) << i;
    }
    EXPECT_GT(g.Weights(0)[0], 0.95f);
    EXPECT_GT(g.Weights(499)[3], 0.95f);
    EXPECT_NEAR(g.Weights(g.FrequencyToX(100.0f))[0], 0.5f, 0.05f);
    // Band 0's gain raises the low end only; a range shows as the area above it.
    g.SetBandGain(0, 6.0f);
    g.SetBandRange(0, 6.0f);
    EXPECT_NEAR(g.TotalCurve->Data[0], 60, 3);
    EXPECT_NEAR(g.TotalCurve->Data[499], 0, 3);
    EXPECT_NEAR(g.UpperRangeCurve->Data[0], 120, 3);
    EXPECT_NEAR(g.LowerRangeCurve->Data[0], 60, 3);
    // Soloed, band 0 shows its own filter: nothing of it is left at the top.
    g.SetBandSoloed(0, true);
    EXPECT_LT(g.TotalCurve->Data[499], -100);
}

// A drag of band 1's point to the right moves the mid crossover two columns per column of the
// mouse, and never past the high crossover; the height sets the band's gain within +-18 dB.
TEST_F(CargoRackC6Graph, DraggingACrossoverBandMovesItsCrossoverWithinItsNeighbours) {
    tCargoRackC6Graph& g = Make6();
    std::vector<std::string> reported;
    g.OnEQControlChange = [&](int32_t Band, float Gain, float) {
        reported.push_back(std::to_string(Band) + " " + std::to_string(static_cast<int32_t>(Gain)));
    };
    const int32_t x0 = Column(g.FilterBands[1]), y0 = (g.FilterBands[1].TouchRect.Top + g.FilterBands[1].TouchRect.Bottom) / 2;
    const int32_t mid = g.FrequencyToX(600.0f);
    SimulateMouse(g, TMouseAction::Down, mbLeft, x0, y0 + 2);
    ASSERT_EQ(g.TouchedBand, 1);
    SimulateMouse(g, TMouseAction::Move, mbLeft, x0 + 5, y0 + 2);
    EXPECT_EQ(g.CrossoverFrequencies[0], 100.0f);
    EXPECT_NEAR(g.FrequencyToX(g.CrossoverFrequencies[1]), mid + 10, 1);
    // Far to the right and far up: the crossover stops at the high one, the gain at +18 dB.
    SimulateMouse(g, TMouseAction::Move, mbLeft, x0 + 400, -500);
    SimulateMouse(g, TMouseAction::Move, mbLeft, x0 + 450, -500);
    SimulateMouse(g, TMouseAction::Up, mbLeft, x0 + 450, -500);
    EXPECT_EQ(g.CrossoverFrequencies[1], g.CrossoverFrequencies[2]);
    EXPECT_EQ(g.CrossoverFrequencies[2], 4000.0f);
    EXPECT_EQ(g.FilterBands[1].Gain, 18.0f);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), "1 18");
    EXPECT_EQ(g.TouchedBand, -1);
}

// A bell band's point moves its frequency; its range and a bypass show on the range curves.
TEST_F(CargoRackC6Graph, TheGraphAsItsPicture) {
    tCargoRackC6Graph& g = Make6();
    g.SetParametricFrequency(4, 250.0f);
    g.SetParametricQ(4, 2.0f);
    g.SetBandGain(4, 5.0f);
    g.SetBandRange(4, -8.0f);
    g.SetParametricFrequency(5, 8000.0f);
    g.SetBandGain(5, -4.0f);
    g.SetBandGain(2, 3.0f);
    g.SetBandRange(2, 6.0f);
    g.SetBandGain(3, -6.0f);
    g.SetCrossoverFrequency(0, 150.0f);
    TBitmap32 picture = Main->Snapshot();
    TBitmap32 graph(500, 180);
    CopyRect(graph, 0, 0, picture, Bounds(10, 10, 500, 180));
    testsupport::ExpectMatchesReference(graph, testsupport::EffectsPicturesFolder() + "CargoRackC6Graph.png",
                                        graph.Width() * graph.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
}

// ---- The dynamic equaliser's column and graph ----

TEST_F(CargoRackBand, TheEqualisersColumnAddsQAndFrequencyAboveTheCommonControls) {
    auto* f = Make<TCargoRackF6BandFrame>(Main);
    EXPECT_EQ(f->Height(), 380);
    EXPECT_EQ(f->BandGainKnob->Top(), 6 + 48);
    EXPECT_EQ(f->BandSoloButton->Top(), 299 + 48);
    EXPECT_EQ(f->BackgroundImage->Height(), 380);
    EXPECT_EQ(f->BandQKnob->Top(), 5);
    for (int32_t band : {0, 4, 5}) {
        SCOPED_TRACE(band);
        f->SetBandNumber(band);
        const auto b = static_cast<uint8_t>(band);
        EXPECT_EQ(f->BandNumberLabel->Caption(), std::to_string(band + 1));
        EXPECT_EQ(f->BandQKnob->MessageHeader, H(6, b));
        EXPECT_EQ(f->BandFrequencyKnob->MessageHeader, H(5, b));
        EXPECT_EQ(f->BandQReadout->MessageHeader, H(6, b));
        EXPECT_EQ(f->BandFrequencyReadoutLabel->MessageHeader, H(5, b));
        EXPECT_EQ(f->BandGainKnob->MessageHeader, H(7, b));
    }
}

class CargoRackF6Graph : public CargoRackC6Graph {
protected:
    tCargoRackF6Graph& Make6F() {
        auto* container = Make<tPXBevel32>(Main);
        container->SetParent(Main);
        container->SetBounds(10, 10, 500, 180);
        container->SetColor(0x00181818);
        TBitmap32 point(14, 14), colour(14, 14);
        point.Clear(0xFF000000);
        colour.Clear(0xFFFFFFFF);
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 14; ++x)
                if ((x - 6.5) * (x - 6.5) + (y - 6.5) * (y - 6.5) <= 42) point.SetPixel(x, y, 0xFFFFFFFF);
        return *Make<tCargoRackF6Graph>(Main, point, point, colour, *container);
    }
};

// A band's bell and its side chain follow its frequency and Q; a shelf's side chain stays open
// towards the shelf; a soloed band shows its side chain only while it is split or listened to.
TEST_F(CargoRackF6Graph, BandsSideChainsAndSolos) {
    tCargoRackF6Graph& g = Make6F();
    EXPECT_EQ(g.TotalCurveColour, TColor{0x60C060});
    g.SetBandFrequency(1, 1000.0f);
    g.SetBandQ(1, 2.0f);
    g.SetBandGain(1, 9.0f);
    const tEQCurve& sc = *g.SideChainFilters[1].EQCurve;
    const float d = std::pow(2.0f, 1.0f / 4.0f + 1.1f);
    EXPECT_NEAR(sc.EQCoeffs[0][2], 1000.0f / d, 0.01f);
    EXPECT_NEAR(sc.EQCoeffs[1][2], 1000.0f * d, 0.1f);
    EXPECT_NEAR(g.TotalCurve->Data[g.FrequencyToX(1000.0f) - g.ParametricCurve->rView.Left], 90, 3);
    EXPECT_EQ(Column(g.FilterBands[1]), g.FrequencyToX(1000.0f));
    g.SetBandType(0, 3);
    EXPECT_EQ(g.SideChainFilters[0].EQCurve->EQCoeffs[0][2], 10.0f);
    g.SetBandType(5, 4);
    EXPECT_EQ(g.SideChainFilters[5].EQCurve->EQCoeffs[1][2], 18000.0f);

    const int32_t at = g.FrequencyToX(1000.0f);
    g.SetBandSoloed(1, true);
    EXPECT_EQ(g.TotalCurve->Data[static_cast<size_t>(at)], 0);
    g.FilterBands[1].Split = true;
    g.UpdateChanges();
    EXPECT_NEAR(g.TotalCurve->Data[static_cast<size_t>(at)], 0, 5);
    EXPECT_LT(g.TotalCurve->Data[0], -100);
    g.BandListen = true;
    g.UpdateChanges();
    EXPECT_NEAR(g.TotalCurve->Data[static_cast<size_t>(at)], 90, 5);
}

// A drag moves the band's frequency with the finger and its gain within +-18 dB.
TEST_F(CargoRackF6Graph, ADragMovesTheBandsFrequencyAndGain) {
    tCargoRackF6Graph& g = Make6F();
    g.SetBandFrequency(2, 500.0f);
    std::vector<int32_t> bands;
    g.OnEQControlChange = [&](int32_t Band, float, float) { bands.push_back(Band); };
    const TRect r = g.FilterBands[2].TouchRect;
    const int32_t x0 = (r.Left + r.Right) / 2, y0 = (r.Top + r.Bottom) / 2;
    SimulateMouse(g, TMouseAction::Down, mbLeft, x0, y0 + 2);
    ASSERT_EQ(g.TouchedBand, 2);
    SimulateMouse(g, TMouseAction::Move, mbLeft, x0 + 60, y0 + 2);
    EXPECT_EQ(g.FrequencyToX(g.FilterBands[2].CentreFrequency), x0 + 60);
    // The point is taken 2 pixels below the finger's first spot: a little under 0 dB.
    EXPECT_LT(g.FilterBands[2].Gain, 0.0f);
    EXPECT_GT(g.FilterBands[2].Gain, -1.0f);
    SimulateMouse(g, TMouseAction::Move, mbLeft, x0 + 60, 900);
    SimulateMouse(g, TMouseAction::Up, mbLeft, x0 + 60, 900);
    EXPECT_EQ(g.FilterBands[2].Gain, -18.0f);
    EXPECT_EQ(bands, (std::vector<int32_t>{2, 2}));
}

TEST_F(CargoRackF6Graph, TheGraphAsItsPicture) {
    tCargoRackF6Graph& g = Make6F();
    g.DrawSideChains_user = g.DrawBandGain_user = g.DrawRange_user = true;
    const float f[] = {60.0f, 180.0f, 700.0f, 2000.0f, 6000.0f, 14000.0f};
    const float gain[] = {4.0f, -6.0f, 3.0f, 8.0f, -3.0f, 5.0f};
    const float range[] = {-6.0f, 4.0f, -5.0f, -8.0f, 6.0f, -4.0f};
    for (int32_t b = 0; b < 6; ++b) {
        g.SetBandFrequency(b, f[b]);
        g.SetBandGain(b, gain[b]);
        g.SetBandRange(b, range[b]);
    }
    g.SetBandType(0, 3);
    g.SetBandBypassed(4, true);
    TBitmap32 picture = Main->Snapshot();
    TBitmap32 graph(500, 180);
    CopyRect(graph, 0, 0, picture, Bounds(10, 10, 500, 180));
    testsupport::ExpectMatchesReference(graph, testsupport::EffectsPicturesFolder() + "CargoRackF6Graph.png",
                                        graph.Width() * graph.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
}

} // namespace

} // namespace zx::test_CargoRackGraphTest
