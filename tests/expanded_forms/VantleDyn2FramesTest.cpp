// The Tamblor dynamics-2 frames (gate and MSE) on a Tamblor session's first input, wired as the
// program is: their bindings and the fields the view wires, the gate's lamps and mode caption,
// the MSE release cycle by touches, the MSE scale, the surface rows and their pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/VantleExpGateFram.h"
#include "expanded_forms/forms/VantleExpPSEFram.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/widgets/Input.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"

namespace zx::test_VantleDyn2FramesTest {

namespace {

using namespace zx::dynamicsformstest;

// Each test hosts one or both frames on the session's input, changes controllers by snapshot,
// touch or surface key, and reads back what the frames show. Host() builds and binds a frame,
// Dyn() finds the controller behind a control, and Recall() writes one and waits for the frames to
// follow. The hosts made are kept in Hosts until TearDown, so references taken through Row stay
// good for the whole test body. Where a test sets OutputValue directly instead of recalling, it
// must call the frame's change handler itself.
class VantleDyn2Frames : public DynamicsForms {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the value is in place when the
    // session is prepared.
    VantleDyn2Frames() { SessionType = 21; }
    // The channel comes last, when the form already has its bounds. The host joins Hosts and is
    // freed by TearDown, so a test must not free it.
    template <class TFrame> TRowHost<TFrame>* Host() {
        auto* h = CreateForm<TRowHost<TFrame>>(Surface.get());
        h->nWS = 1;
        h->SetBounds(0, 0, 765, 60);
        h->SetChannel(Input);
        Hosts.push_back(h);
        return h;
    }
    // The hosts go before the base class tears down, since they were created with its Surface and
    // bound to its Input.
    void TearDown() override {
        for (TForm* h : Hosts) h->Free();
        DynamicsForms::TearDown();
    }
    // Band comes last here so that it can default to 0, but FindController takes it second. All
    // three are uint8_t, so a swapped pair would compile: Dyn(30, 5, 1) asks for
    // FindController(30, 1, 5).
    tController* Dyn(uint8_t Module, uint8_t Parameter, uint8_t Band = 0) const {
        return Input->FindController(Module, Band, Parameter);
    }
    // Reaches band 0 only, as it passes no band on. It settles before returning, so expectations
    // can follow directly.
    void Recall(uint8_t Module, uint8_t Parameter, float V) {
        Dyn(Module, Parameter)->SetFromSnapshot(true, V);
        Settle();
    }
    std::vector<TForm*> Hosts;
};

// Adds no parent offsets, so the point fits a host's touch only while the control's parent stands
// at the host's origin.
TPoint Middle(const TControl& C) { return {C.Left() + C.Width() / 2, C.Top() + C.Height() / 2}; }

TEST_F(VantleDyn2Frames, BothFramesBindTheirControlsAndNameTheKeyControls) {
    TVantleExpGateFrame& g = *Host<TVantleExpGateFrame>()->Row;
    TVantleExpPSEFrame& m = *Host<TVantleExpPSEFrame>()->Row;
    // The type is the "gate-duck-mse" value the frame is built for. The gate frame keeps 0 even
    // when the model is 1, the ducker, which it also shows.
    EXPECT_EQ(g.GateType, 0);
    EXPECT_EQ(m.GateType, 2);
    // The casts give both list entries one type, which a braced list in a range-for needs.
    for (TVantleExpDyn2ModelFrame* f : {static_cast<TVantleExpDyn2ModelFrame*>(&g), static_cast<TVantleExpDyn2ModelFrame*>(&m)}) {
        SCOPED_TRACE(f->Name());
        EXPECT_EQ((TPoint{f->Width(), f->Height()}), (TPoint{765, 60}));
        EXPECT_EQ(f->HelpContext, 30);
        // The general pointers must lead to this frame's own controls, because the view's key
        // routing works through SCButton, GateButton and RouteLabel without knowing the model.
        // There is no link switch here, so that pointer stays null.
        EXPECT_EQ(f->FiltersGraph, f->FiltersGraphVantleIndicator);
        EXPECT_EQ(f->StereoLinkButton, nullptr);
        EXPECT_EQ(f->SCButton, f->CompSCButton);
        EXPECT_EQ(f->SCLabel, f->CompSCLabel);
        EXPECT_EQ(f->GateButton, f->GateKeyButton);
        EXPECT_EQ(f->RouteLabel, f->KeyRouteLabel);
        EXPECT_EQ(f->VantleButton, f->VantleOnButton);
        EXPECT_EQ(f->FiltersButton, f->FiltersOnButton);
        EXPECT_EQ(f->GateSoloButton, f->GateKeySoloButton);
        EXPECT_EQ(f->KeyRouteLabel->Caption(), "self");
        EXPECT_EQ(f->CompSCLabel->Caption(), "comp s/c");
        // The route label's touch area: 20 pixels to each side, 10 up and down.
        const TRect r = f->KeyRouteLabel->BoundsRect();
        EXPECT_EQ(f->KeyRouteLabel->TouchRect, (TRect{r.Left - 20, r.Top - 10, r.Right + 20, r.Bottom + 10}));
        tVMeter32 *mono = nullptr, *left = nullptr, *right = nullptr, *surround = nullptr;
        f->GetMeters(mono, left, right, surround);
        EXPECT_EQ(mono, f->GateDynamicsInMeter);
        EXPECT_EQ(surround, f->SurroundGateDynamicsInMeter);
        EXPECT_FALSE(surround->Visible());
        // The compressor's side-chain switch sits on these frames but belongs to module 29. The
        // two filter knobs share parameter 5 and differ only by band: 1 for HiFilterFreq, 0 for
        // LoFilterFreq.
        const struct {
            const TControl* Control;
            uint8_t Module, Band, Parameter;
        } bindings[] = {
            {f->VantleOnButton, 30, 0, 2},  {f->GateDynamicsInMeter, 30, 0, 48}, {f->RightGateDynamicsInMeter, 30, 0, 52},
            {f->GateRange, 30, 0, 10},      {f->GateKeyButton, 30, 0, 55},       {f->GateKeySoloButton, 30, 0, 23},
            {f->KeyRouteLabel, 30, 0, 22},  {f->CompSCButton, 29, 0, 55},        {f->HiFilterFreq, 30, 1, 5},
            {f->LoFilterFreq, 30, 0, 5},    {f->FiltersOnButton, 30, 0, 3},      {f->FiltersOffReadout, 30, 0, 3},
        };
        for (const auto& b : bindings)
            EXPECT_EQ(TChannelForm::BoundController(b.Control), Dyn(b.Module, b.Parameter, b.Band)) << b.Control->Name();
    }
    // Several controls share one controller, so a single write moves them together: the threshold
    // knob and its indicator on 14, the release text and its tally button on 76.
    const struct {
        const TControl* Control;
        uint8_t Parameter;
    } own[] = {{g.GateThreshold, 14}, {g.VantlePSEGateIndicator, 14}, {g.GateAttack, 17}, {g.GateHold, 19},
               {g.GateRelease, 18},   {g.GateRedInd, 13},             {g.GateModeReadout, 11},
               {m.ExpThreshold, 14},  {m.VantlePSEExpIndicator, 14},  {m.SlowReadout, 76},
               {m.ReleaseModeTallyButton, 76}, {m.DynamicsGRMeterExp, 13}};
    for (const auto& b : own)
        EXPECT_EQ(TChannelForm::BoundController(b.Control), Dyn(30, b.Parameter)) << b.Control->Name();
    // The release switch is left unbound: it steps through three values, so its touch writes
    // parameter 76 through the frame's code.
    EXPECT_EQ(TChannelForm::BoundController(m.ReleaseButton), nullptr);
    // Both frames use the same member and the same parameter 10 for the range, but the knob's top
    // differs by model.
    EXPECT_FLOAT_EQ(g.GateRange->CurveMax(), 90);
    EXPECT_FLOAT_EQ(m.GateRange->CurveMax(), 40);
    EXPECT_FLOAT_EQ(g.GateAttack->CurveMin(), 0.00005f);
    EXPECT_FLOAT_EQ(g.GateHold->CurveMax(), 2);
    EXPECT_EQ(g.GateRelease->CurveType(), cv_RevLog10);
    for (const tRotary32* r : {g.GateThreshold, g.GateAttack, g.GateHold, g.GateRelease, g.GateRange, m.ExpThreshold,
                               m.GateRange, m.HiFilterFreq, g.LoFilterFreq})
        EXPECT_TRUE(r->CurvedTrack()) << r->Name();
    tVSlider32* mark = nullptr;
    m.GetThresholdIndicators(mark);
    EXPECT_EQ(mark, m.VantlePSEExpIndicator);
    // The gate has lamps, not a meter: the outputs stay as they were.
    tVMeter32 *gr = m.DynamicsGRMeterExp, *surroundGR = m.SurroundGRMeterExp;
    g.GetGRMeters(gr, surroundGR);
    EXPECT_EQ(gr, m.DynamicsGRMeterExp);
    EXPECT_EQ(surroundGR, m.SurroundGRMeterExp);
    // Cleared first, as both already hold the MSE's meters and the checks would pass even if the
    // call wrote nothing.
    gr = surroundGR = nullptr;
    m.GetGRMeters(gr, surroundGR);
    EXPECT_EQ(gr, m.DynamicsGRMeterExp);
    EXPECT_EQ(surroundGR, m.SurroundGRMeterExp);
}

// The lamps for a meter value: green only at 255, yellow at 7 from 254, one step less for each
// halving of 255 - a; the mode caption follows "gate-duck-mse" 0 and 1 and keeps its text at 2.
TEST_F(VantleDyn2Frames, TheGateLampsAndModeCaption) {
    TVantleExpGateFrame& g = *Host<TVantleExpGateFrame>()->Row;
    // Worked from 255 - a: 251 leaves 4, two halvings to reach 1, so 7 - 2 = 5; 128 leaves 127,
    // six halvings, so 1; 127 leaves 128, seven halvings, so 0.
    const struct {
        float Meter;
        int32_t Green, Yellow;
    } lamps[] = {{255, 1, 7}, {254, 0, 7}, {253, 0, 6}, {251, 0, 5}, {128, 0, 1}, {127, 0, 0}, {0, 0, 0}};
    for (const auto& c : lamps) {
        SCOPED_TRACE(c.Meter);
        // The value is set behind the controller's back, so the handler is called by hand and no
        // settling is needed.
        Dyn(30, 13)->OutputValue = c.Meter;
        g.GateRedIndValueChange(g.GateRedInd);
        EXPECT_EQ(g.GateGreenInd->Value(), c.Green);
        EXPECT_EQ(g.GateYellowInd->Value(), c.Yellow);
    }
    Recall(30, 11, 1);
    EXPECT_EQ(g.GateModeReadout->Caption(), "DUCKER");
    // The recall of 1 has to come just before: "DUCKER" still standing here shows that 2 left the
    // caption alone.
    Recall(30, 11, 2);
    EXPECT_EQ(g.GateModeReadout->Caption(), "DUCKER");
    Recall(30, 11, 0);
    EXPECT_EQ(g.GateModeReadout->Caption(), "GATE");
}

// Three touches on the release switch from "slow" step through "medium", "fast" and "slow": each
// writes "MSE release", lights the chosen text red (the others black), moves the marker to it
// and keeps the switch lit.
TEST_F(VantleDyn2Frames, TheMSEReleaseCyclesByTouches) {
    auto* h = Host<TVantleExpPSEFrame>();
    h->Show();
    TVantleExpPSEFrame& m = *h->Row;
    Recall(30, 76, 0);
    EXPECT_EQ(m.SlowReadout->DisabledColour(), 0x0000FF);
    tPXLabel32* texts[] = {m.SlowReadout, m.MediumReadout, m.FastReadout};
    const TPoint key = Middle(*m.ReleaseButton);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        SimulateTouch(*h, TTouchAction::Down, key.X, key.Y);
        SimulateTouch(*h, TTouchAction::Up, key.X, key.Y);
        Settle();
        // Steps 1, 2 and 3 want 1, 2 and 0, so the third touch proves the wrap from "fast" back to
        // "slow".
        const int want = step % 3;
        EXPECT_FLOAT_EQ(Dyn(30, 76)->NextValue, float(want));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(texts[i]->DisabledColour(), i == want ? 0x0000FF : clBlack) << i;
        EXPECT_EQ(m.ReleaseModeIndicator->Top(), texts[want]->Top() + 1);
        // An ordinary toggle would read 0 after the second touch, so the frame has to set it back
        // to 1 each time.
        EXPECT_EQ(m.ReleaseButton->Value(), 1);
    }
    // A value past the set reads as "slow".
    Recall(30, 76, 2);
    // "fast" was lit by the recall of 2, so "slow" turning red can only come from the handler
    // reading 5.
    Dyn(30, 76)->OutputValue = 5;
    m.ReleaseReadoutValueChange(m.SlowReadout);
    EXPECT_EQ(m.SlowReadout->DisabledColour(), 0x0000FF);
    EXPECT_EQ(m.FastReadout->DisabledColour(), clBlack);
}

// The MSE scale reads 0 to 40 and stands at x ("0"), x - 1 ("10" to "40") and x + 10 ("GR"); the
// filter texts not chosen are black on its light ground.
TEST_F(VantleDyn2Frames, TheMSEScaleAndTexts) {
    TVantleExpPSEFrame& m = *Host<TVantleExpPSEFrame>()->Row;
    const char* captions[] = {"0", "10", "20", "30", "40", "GR"};
    m.MoveMeterLabels(50);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.GRScaleLabels[i]->Caption(), captions[i]);
        EXPECT_EQ(m.GRScaleLabels[i]->Left(), i == 0 ? 50 : i == 5 ? 60 : 49) << i;
    }
    EXPECT_EQ(m.BackgroundImage->Color(), 0xF1DCC5);
    Recall(30, 3, 1);
    EXPECT_EQ(m.FiltersOnReadout->DisabledColour(), 0x0000FF);
    EXPECT_EQ(m.FiltersOffReadout->DisabledColour(), clBlack);
    // This host is made after the filters were switched on, so its texts must take up the state on
    // binding. Its text not chosen is grey where the MSE's is black.
    TVantleExpGateFrame& g = *Host<TVantleExpGateFrame>()->Row;
    EXPECT_EQ(g.FiltersOffReadout->DisabledColour(), 0xC0C0C0);
}

// Columns run over strips 4 to 12, counted from 0 on the unit, hence 3 + p. In each pair the
// rotary's control comes first and the switch's second; null means the place must be empty.
TEST_F(VantleDyn2Frames, EachFrameTakesItsRow) {
    TVantleExpGateFrame& g = *Host<TVantleExpGateFrame>()->Row;
    TVantleExpPSEFrame& m = *Host<TVantleExpPSEFrame>()->Row;
    using tColumns = std::vector<std::pair<const TComponent*, const TComponent*>>;
    const struct {
        TVantleExpDyn2Frame* Frame;
        tColumns Columns;
    } cases[] = {
        {&g, {{nullptr, g.VantleOnButton}, {nullptr, nullptr}, {g.GateThreshold, nullptr}, {g.GateAttack, nullptr},
              {g.GateHold, g.CompSCButton}, {g.GateRelease, g.GateKeyButton}, {g.GateRange, g.GateKeySoloButton},
              {g.HiFilterFreq, g.FiltersOnButton}, {g.LoFilterFreq, nullptr}}},
        {&m, {{nullptr, m.VantleOnButton}, {nullptr, nullptr}, {m.ExpThreshold, nullptr}, {nullptr, m.ReleaseButton},
              {m.GateRange, m.CompSCButton}, {nullptr, m.GateKeyButton}, {nullptr, m.GateKeySoloButton},
              {m.HiFilterFreq, m.FiltersOnButton}, {m.LoFilterFreq, nullptr}}},
    };
    // Both frames take the same row in turn, so the MSE's nulls also prove that the gate's
    // controls were cleared: column 3 held GateAttack and must end with no rotary. The MSE has to
    // come last, since the key press below relies on it holding the row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Frame->Name());
        c.Frame->AssignRow(1, 2, 4);
        for (int32_t p = 0; p < 9; ++p) {
            EXPECT_EQ(RotaryControl(2, 3 + p), c.Columns[size_t(p)].first) << "rotary " << p;
            EXPECT_EQ(SwitchControl(2, 3 + p), c.Columns[size_t(p)].second) << "switch " << p;
        }
    }
    // The MSE release pressed on the unit steps "MSE release".
    Recall(30, 76, 0);
    // Place 6 is column 3 (3 + 3), where the MSE has its release switch.
    Press(2, 6);
    Settle();
    EXPECT_FLOAT_EQ(Dyn(30, 76)->NextValue, 1);
}

// The values are recalled before the frames exist, so the pictures also depend on binding taking
// up the current state. With "gate-duck-mse" at 1 the gate frame is drawn with its "DUCKER"
// caption.
TEST_F(VantleDyn2Frames, TheFramesMatchTheirPictures) {
    Recall(30, 3, 1);
    Recall(30, 76, 1);
    Recall(30, 14, -30);
    Recall(30, 11, 1);
    auto* gate = Host<TVantleExpGateFrame>();
    auto* mse = Host<TVantleExpPSEFrame>();
    Settle();
    ExpectDynamicsPicture(*gate, "vantle_dyn2_gate");
    ExpectDynamicsPicture(*mse, "vantle_dyn2_mse");
}

}  // namespace

} // namespace zx::test_VantleDyn2FramesTest
