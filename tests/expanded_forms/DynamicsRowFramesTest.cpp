// The four rows of the expanded dynamics view bound to a loaded session's input channel, wired
// as the program is: their changes and readouts reach the form that holds them, the knee marker
// and the gate lamps follow their controllers, and each row goes on an aux row of the surface by
// its column table, where the unit's rotaries and switches drive the right controllers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Controller.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_DynamicsRowFramesTest {

namespace {

using namespace zx::dynamicsformstest;

class DynamicsRowFrames : public DynamicsForms {
protected:
    template <class TRow> TRowHost<TRow>* Host(bool Bound = true) {
        auto* h = CreateForm<TRowHost<TRow>>(Surface.get());
        h->nWS = 1;
        if (Bound) h->SetChannel(Input);
        Hosts.push_back(h);
        return h;
    }
    void TearDown() override {
        for (TForm* h : Hosts) h->Free();
        DynamicsForms::TearDown();
    }
    std::vector<TForm*> Hosts;
};

TPoint Middle(const TControl& C) { return {C.Left() + C.Width() / 2, C.Top() + C.Height() / 2}; }

TEST(DynamicsRowLamps, TheYellowLampLosesAStepForEachHalvingBelowFull) {
    const struct {
        int32_t Value, Yellow;
    } cases[] = {{255, 7}, {254, 7}, {253, 6}, {252, 6}, {251, 5}, {200, 2}, {128, 1}, {127, 0}, {0, 0}, {-5, 0}, {300, 7}};
    for (const auto& c : cases) EXPECT_EQ(GateYellowStep(c.Value), c.Yellow) << c.Value;
}

// The knee labels and marker follow the knee controller; a row not bound hears nothing.
TEST_F(DynamicsRowFrames, TheKneeMarkerStandsBesideTheKneeInUse) {
    auto* h = Host<TExpCompressorFrame>();
    TExpCompressorFrame& f = *h->Row;
    const struct {
        float Knee;
        TColor Hard, Med, Soft;
        int32_t MarkerTop;
    } cases[] = {{1, 0xC0C0C0, 0x0000FF, 0xC0C0C0, 13}, {2, 0xC0C0C0, 0xC0C0C0, 0x0000FF, 24},
                 {0, 0x0000FF, 0xC0C0C0, 0xC0C0C0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Knee);
        Recall(0, 15, c.Knee);
        EXPECT_EQ(f.HardKneeReadout->DisabledColour(), c.Hard);
        EXPECT_EQ(f.MedKneeReadout->DisabledColour(), c.Med);
        EXPECT_EQ(f.SoftKneeReadout->DisabledColour(), c.Soft);
        EXPECT_EQ(f.KneeIndicator->Top(), c.MarkerTop);
    }
    auto* loose = Host<TExpCompressorFrame>(false);
    loose->Row->KneeIndicator->SetTop(40);
    loose->Row->HardKneeReadoutValueChange(loose->Row->HardKneeReadout);
    EXPECT_EQ(loose->Row->KneeIndicator->Top(), 40);
    EXPECT_EQ(loose->Row->HardKneeReadout->DisabledColour(), 0xC0C0C0u);
}

// The lamps follow the gate meter controller: green only at 255, yellow by halving.
TEST_F(DynamicsRowFrames, TheGateLampsFollowTheGateMeter) {
    auto* h = Host<TExpGateFrame>();
    TExpGateFrame& f = *h->Row;
    tController* meter = Input->FindController(5, 3, 13);
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(f.GateRedInd->TagController, meter);
    const struct {
        float Value;
        int32_t Green, Yellow;
    } cases[] = {{255, 1, 7}, {0, 0, 0}, {200, 0, 2}, {254, 0, 7}, {252, 0, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        meter->SetOutputValue(true, true, c.Value);
        Settle();
        EXPECT_EQ(f.GateGreenInd->Value(), c.Green);
        EXPECT_EQ(f.GateYellowInd->Value(), c.Yellow);
    }
    auto* loose = Host<TExpGateFrame>(false);
    loose->Row->GateYellowInd->SetValue(3);
    loose->Row->GateRedIndValueChange(loose->Row->GateRedInd);
    EXPECT_EQ(loose->Row->GateYellowInd->Value(), 3);
}

// A finger on a row's key and knob: the change goes through the holding form to the channel;
// a recalled time reaches its readout through the holding form, which writes the unit label.
TEST_F(DynamicsRowFrames, TouchesAndReadoutsGoThroughTheHoldingForm) {
    auto* h = Host<TExpGateFrame>();
    h->Show();
    TExpGateFrame& f = *h->Row;
    const float before = Value(3, 2);
    const TPoint on = Middle(*f.GateOnRoundButton);
    SimulateTouch(*h, TTouchAction::Down, on.X, on.Y);
    SimulateTouch(*h, TTouchAction::Up, on.X, on.Y);
    Settle();
    EXPECT_NE(Value(3, 2), before);
    ASSERT_FALSE(h->Changes.empty());
    EXPECT_EQ(h->Changes.back(), f.GateOnRoundButton);

    h->Readouts.clear();
    Recall(3, 14, -30);
    EXPECT_EQ(h->Readouts, std::vector<TObject*>{f.GateThreshReadout});
    EXPECT_FALSE(f.GateThreshReadout->Caption().empty());
    // Attack, hold and release show their unit beside them; 2 seconds read in seconds.
    const struct {
        uint8_t Parameter;
        float V;
        tPXLabel32 *Readout, *Unit;
        const char* Text;
        const char* Units;
    } times[] = {{17, 0.002f, f.GateAttackReadout, f.GateAttackReadoutLabel, "2.00", "mS"},
                 {19, 2.0f, f.GateHoldReadout, f.GateHoldReadoutLabel, "2.00", "S"},
                 {18, 0.14f, f.GateReleaseReadout, f.GateReleaseReadoutLabel, "140", "mS"}};
    for (const auto& t : times) {
        SCOPED_TRACE(int(t.Parameter));
        Recall(3, t.Parameter, t.V);
        EXPECT_EQ(t.Readout->Caption(), t.Text) << t.Unit->Caption();
        EXPECT_EQ(t.Unit->Caption(), t.Units);
    }
}

// Each row on aux row 1 of surface 1 from strip 4 (columns 3 to 9), as its column table says.
TEST_F(DynamicsRowFrames, EachRowTakesItsColumnsOnTheSurfaceRow) {
    auto* comp = Host<TExpCompressorFrame>();
    auto* desser = Host<TExpDesserFrame>();
    auto* gate = Host<TExpGateFrame>();
    auto* sc = Host<TExpSCCompressorFrame>();
    using tCols = std::vector<std::pair<TComponent*, TComponent*>>;
    const TExpCompressorFrame& c = *comp->Row;
    const TExpDesserFrame& d = *desser->Row;
    const TExpGateFrame& g = *gate->Row;
    const TExpSCCompressorFrame& s = *sc->Row;
    const struct {
        const char* Name;
        std::function<void()> Assign;
        tCols Columns;
    } cases[] = {
        {"compressor", [&] { comp->Row->AssignRow(1, 1, 4); },
         {{c.CompThreshold, c.CompOnRoundButton}, {c.CompAttack, nullptr}, {c.CompRelease, nullptr},
          {c.CompRatio, c.AutoGainButton}, {c.CompressorGain, nullptr}, {nullptr, nullptr}, {nullptr, c.CompKneeButton}}},
        {"de-esser", [&] { desser->Row->AssignRow(1, 1, 4); },
         {{d.DesserThreshold, d.CompOnRoundButton}, {d.DesserAttack, nullptr}, {d.DesserRelease, nullptr},
          {d.DesserRatio, nullptr}, {nullptr, d.DesserListenButton}, {d.CentreFreq, nullptr}, {d.FreqWidth, nullptr}}},
        {"gate", [&] { gate->Row->AssignRow(1, 1, 4); },
         {{g.GateThreshold, g.GateOnRoundButton}, {g.GateAttack, g.GateKeyButton}, {g.GateHold, nullptr},
          {g.GateRelease, nullptr}, {g.GateRange, g.GateKeySoloButton}, {g.CentreFreq, nullptr}, {g.FreqWidth, nullptr}}},
        {"side-chain compressor", [&] { sc->Row->AssignRow(1, 1, 4); },
         {{s.SCCompThreshold, s.CompOnRoundButton}, {s.CompAttack, s.SideChainButton}, {s.CompRelease, nullptr},
          {s.CompRatio, s.AutoGainButton}, {s.CompressorGain, s.GateKeySoloButton}, {s.CentreFreq, nullptr},
          {s.FreqWidth, nullptr}}},
        {"gate without its key", [&] {
             gate->Row->HideGateKey();
             gate->Row->AssignRow(1, 1, 4);
         },
         {{g.GateThreshold, g.GateOnRoundButton}, {g.GateAttack, nullptr}, {g.GateHold, nullptr},
          {g.GateRelease, nullptr}, {g.GateRange, g.GateKeySoloButton}, {g.CentreFreq, nullptr}, {g.FreqWidth, nullptr}}},
        {"expander without side-chain source", [&] {
             sc->Row->HideSCSource();
             sc->Row->AutoGainButton->SetVisible(false);
             sc->Row->CompressorGain->SetVisible(false);
             sc->Row->AssignRow(1, 1, 4);
         },
         {{s.SCCompThreshold, s.CompOnRoundButton}, {s.CompAttack, nullptr}, {s.CompRelease, nullptr},
          {s.CompRatio, nullptr}, {nullptr, s.GateKeySoloButton}, {s.CentreFreq, nullptr}, {s.FreqWidth, nullptr}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        // What the strips had there before goes.
        k.Assign();
        for (int32_t col = 0; col < 7; ++col) {
            EXPECT_EQ(RotaryControl(1, 3 + col), k.Columns[static_cast<size_t>(col)].first) << "rotary " << col;
            EXPECT_EQ(SwitchControl(1, 3 + col), k.Columns[static_cast<size_t>(col)].second) << "switch " << col;
        }
    }
    EXPECT_FALSE(g.KeyRouteLabel->Visible());
    EXPECT_FALSE(g.GateKeyLabel->Visible());
    EXPECT_FALSE(s.SCLabel->Visible());
    EXPECT_FALSE(s.SCRouteLabel->Visible());
}

// Columns running past the section's twelve are left alone, and so is everything before the row.
TEST_F(DynamicsRowFrames, ColumnsPastTheSectionAreLeftAlone) {
    auto* gate = Host<TExpGateFrame>();
    auto* before = Make<tRotary32>(Strip1);
    tSurfaceAssigner::AssignRotary(Section().GetAuxRotary(1, 8), before);
    gate->Row->AssignRow(1, 2, 10);
    EXPECT_EQ(RotaryControl(2, 9), gate->Row->GateThreshold);
    EXPECT_EQ(RotaryControl(2, 10), gate->Row->GateAttack);
    EXPECT_EQ(RotaryControl(2, 11), gate->Row->GateHold);
    EXPECT_EQ(SwitchControl(2, 11), nullptr);
    EXPECT_EQ(RotaryControl(2, 8), before);
    EXPECT_EQ(Section().GetAuxRotary(1, 12), nullptr);
    tSurfaceAssigner::AssignRotary(Section().GetAuxRotary(1, 8), nullptr);
}

// The unit's rotaries and switches of the row drive the row's controllers on the channel.
TEST_F(DynamicsRowFrames, TheUnitDrivesTheRowsControllers) {
    auto* sc = Host<TExpSCCompressorFrame>();
    sc->Row->AssignRow(1, 2, 4);
    const struct {
        int32_t Column;
        uint8_t Parameter, Band;
    } knobs[] = {{3, 14, 3}, {4, 17, 3}, {6, 16, 3}, {7, 9, 3}, {8, 126, 3}, {9, 127, 3}};
    for (const auto& k : knobs) {
        SCOPED_TRACE(k.Column);
        const float before = Value(k.Band, k.Parameter);
        Turn(2, k.Column, 5);
        EXPECT_NE(Value(k.Band, k.Parameter), before);
    }
    const struct {
        int32_t Column;
        uint8_t Parameter, Band;
    } keys[] = {{3, 2, 3}, {6, 59, 3}, {7, 23, 0}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Column);
        const float before = Value(k.Band, k.Parameter);
        Press(2, k.Column);
        EXPECT_NE(Value(k.Band, k.Parameter), before);
    }
}

// Each row bound to the input channel, with the values of the table, against its reviewed picture.
TEST_F(DynamicsRowFrames, TheRowsMatchTheirPictures) {
    Recall(0, 15, 1);
    Recall(3, 14, -42);
    Recall(0, 14, -12);
    auto* comp = Host<TExpCompressorFrame>();
    auto* desser = Host<TExpDesserFrame>();
    auto* gate = Host<TExpGateFrame>();
    auto* sc = Host<TExpSCCompressorFrame>();
    sc->Row->HideSCSource();
    tController* meter = Input->FindController(5, 3, 13);
    meter->SetOutputValue(true, true, 200);
    Settle();
    ExpectDynamicsPicture(*comp, "compressor_row");
    ExpectDynamicsPicture(*desser, "desser_row");
    ExpectDynamicsPicture(*gate, "gate_row");
    ExpectDynamicsPicture(*sc, "sc_compressor_row_no_source");
}

}  // namespace

} // namespace zx::test_DynamicsRowFramesTest
