// The Tamblor compressor model frames on a Tamblor session's first input, wired as the program is:
// their bindings, the switch each rotary takes on the touch-turn encoder, the surface row they
// occupy, the red text of the chosen value, and a touch on a switch reaching its controller.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/VantleExpCompRMSFram.h"
#include "expanded_forms/forms/VantleExpFETLimiterFram.h"
#include "expanded_forms/forms/VantleExpLA2AFram.h"
#include "expanded_forms/forms/VantleExpOpticalFram.h"
#include "expanded_forms/forms/VantleExpVintageFram.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/widgets/Input.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"

namespace zx::test_VantleCompressorFramesTest {

using namespace zx::dynamicsformstest;

namespace {

// Drives the five compressor model frames, each inside a row host bound to the session's first
// input, and compares them with the controllers of one dynamics module. Values go in by recalling
// a controller, by simulated touches on a host, or by turns and presses on the surface unit. They
// are read back from bindings, label colours, marker positions, surface columns and NextValue.
// Settle runs after a recall or a touch and before the result is checked. The fixture keeps the
// hosts it makes and frees them at the end of each test.
class VantleCompressorFrames : public DynamicsForms {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the session type is already in
    // place when the base fixture's SetUp runs.
    VantleCompressorFrames() { SessionType = 21; }
    // Makes a host of the size the frames are expected to have, 765 by 60, whose frame is reached
    // through Row. SetChannel gives the frame's controls their controllers; with Bound false it is
    // skipped and the labels have none. The pointer stays the fixture's: a test must not free it,
    // because TearDown does.
    template <class TFrame> TRowHost<TFrame>* Host(bool Bound = true) {
        auto* h = CreateForm<TRowHost<TFrame>>(Surface.get());
        h->nWS = 1;
        h->SetBounds(0, 0, 765, 60);
        if (Bound) h->SetChannel(Input);
        Hosts.push_back(h);
        return h;
    }
    // The hosts go first, before the base fixture starts taking down its own state, since they
    // were created on its Surface and bound to its Input. The vector is not cleared; GoogleTest
    // builds a new fixture for each test, so the old pointers are not used again.
    void TearDown() override {
        for (TForm* h : Hosts) h->Free();
        DynamicsForms::TearDown();
    }
    // Band matters where two controls share a parameter number: parameter 5 is the low filter's
    // frequency in band 0 and the high filter's in band 1. Several callers dereference the result
    // at once, so they must pass a parameter the module has.
    tController* Dyn1(uint8_t Parameter, uint8_t Band = 0) const {
        return Input->FindController(mtTamblorDyn1, Band, Parameter);
    }
    // Sets the value the way a snapshot recall does, not as a touch would, then settles so that
    // labels and markers can be checked straight after the call. It reaches band 0 only.
    void RecallDyn1(uint8_t Parameter, float V) {
        Dyn1(Parameter)->SetFromSnapshot(true, V);
        Settle();
    }
    // Every host made by Host, in order of creation, for TearDown to free.
    std::vector<TForm*> Hosts;
};

// Left and Top count from the control's parent, and the tests pass the point on as a position in
// the host. Halves are cut to whole pixels: Left 10 and Width 25 give X 10 + 12 = 22.
TPoint Middle(const TControl& C) { return {C.Left() + C.Width() / 2, C.Top() + C.Height() / 2}; }

TEST_F(VantleCompressorFrames, TheClassicFrameBindsItsControlsToTheCompressor) {
    auto* h = Host<TVantleExpCompRMSFrame>();
    TVantleExpCompRMSFrame& f = *h->Row;
    EXPECT_EQ((TPoint{f.Width(), f.Height()}), (TPoint{765, 60}));
    EXPECT_EQ(f.HelpContext, 29);
    EXPECT_EQ(f.CompressorType, 0);
    // The members on the left are the common names for parts that differ by model; here they must
    // point at this frame's own controls. The FET limiter's FiltersGraph is null instead.
    EXPECT_EQ(f.FiltersGraph, f.FiltersGraphVantleIndicator);
    EXPECT_EQ(f.StereoLinkButton, f.CompLinkButton);
    EXPECT_EQ(f.StereoLinkLabel, f.CompLinkButtonLabel);
    // The link switch starts hidden and disabled, so the tests that need it call SetVisible
    // themselves.
    EXPECT_FALSE(f.CompLinkButton->Visible());
    EXPECT_FALSE(f.CompLinkButton->Enabled());
    EXPECT_FALSE(f.CompLinkButtonLabel->Visible());
    EXPECT_EQ(f.VantleCompTypeLabel->Caption(), "CLASSIC");
    // Several controls may share one controller: the threshold knob and the compressor indicator
    // are both on 29, 0, 14, while the gate indicator has the same band and parameter in module
    // 30. The two filter knobs differ only in their band.
    const struct {
        const TControl* Control;
        uint8_t Module, Band, Parameter;
    } bindings[] = {
        {f.VantleOnButton, 29, 0, 2},        {f.DynamicsInMeter51, 29, 0, 48},   {f.RightDynamicsInMeter51, 29, 0, 52},
        {f.DynamicsGRMeter38, 29, 0, 12},    {f.VantleCompExpIndicator, 29, 0, 14},
        {f.VantleGateExpIndicator, 30, 0, 14}, {f.CompMix, 29, 0, 71},          {f.CompMixReadout, 29, 0, 71},
        {f.HiFilterFreq, 29, 1, 5},          {f.LoFilterFreq, 29, 0, 5},        {f.FiltersOnButton, 29, 0, 3},
        {f.FiltersOffReadout, 29, 0, 3},     {f.CompSCListenButton, 29, 0, 23}, {f.CompLinkButton, 29, 0, 63},
        {f.CompThreshold, 29, 0, 14},        {f.CompAttack, 29, 0, 17},         {f.CompRelease, 29, 0, 18},
        {f.CompRatio, 29, 0, 16},            {f.CompressorGain, 29, 0, 9},      {f.VantleKneeButton, 29, 0, 15},
        {f.HardKneeReadout, 29, 0, 15},      {f.RMSButton, 29, 0, 70},          {f.RMSManualReadout, 29, 0, 70},
    };
    for (const auto& b : bindings) {
        SCOPED_TRACE(b.Control->Name());
        // The check for null comes before the comparison, because a controller that is not found
        // would otherwise equal a control that is bound to nothing, and the row would pass.
        const tController* want = Input->FindController(b.Module, b.Band, b.Parameter);
        ASSERT_NE(want, nullptr);
        EXPECT_EQ(TChannelForm::BoundController(b.Control), want);
    }
    const struct {
        const tRotary32* Knob;
        float Min, Max;
        tCurveType Curve;
    } curves[] = {{f.CompThreshold, -60, 0, cv_Lin},        {f.CompAttack, 0.0005f, 0.1f, cv_RevLog10},
                  {f.CompRelease, 0.005f, 5, cv_RevLog10},  {f.CompRatio, 1, 50, cv_Log2},
                  {f.CompressorGain, 0, 18, cv_Lin},        {f.CompMix, 0, 1, cv_Lin},
                  {f.HiFilterFreq, 20, 20000, cv_Log2},     {f.LoFilterFreq, 20, 20000, cv_Log2}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.Knob->Name());
        EXPECT_FLOAT_EQ(c.Knob->CurveMin(), c.Min);
        EXPECT_FLOAT_EQ(c.Knob->CurveMax(), c.Max);
        EXPECT_EQ(c.Knob->CurveType(), c.Curve);
        EXPECT_TRUE(c.Knob->CurvedTrack());
    }
}

// The chosen value's text turns red and the other silver; a value without a text changes nothing.
TEST_F(VantleCompressorFrames, TheChosenTextOfAPairDrawsRed) {
    auto* h = Host<TVantleExpCompRMSFrame>();
    TVantleExpCompRMSFrame& f = *h->Row;
    // Zero is the label for value 0 and One the label for value 1 of the same parameter.
    const struct {
        uint8_t Parameter;
        tPXLabel32 *Zero, *One;
    } pairs[] = {{3, f.FiltersOffReadout, f.FiltersOnReadout},
                 {15, f.HardKneeReadout, f.SoftKneeReadout},
                 {70, f.RMSManualReadout, f.RMSPeakReadout}};
    for (const auto& p : pairs) {
        // The cast makes the trace show a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(p.Parameter));
        // Recalling 1 and then 0 makes each label take both colours, so the result does not depend
        // on the colours the frame started with.
        RecallDyn1(p.Parameter, 1);
        EXPECT_EQ(p.Zero->DisabledColour(), 0xC0C0C0);
        // The low byte of a colour is its red part, so 0x0000FF is pure red. With parameter 3 at
        // 1, "on" is red and "off" silver; at 0 they change places.
        EXPECT_EQ(p.One->DisabledColour(), 0x0000FF);
        RecallDyn1(p.Parameter, 0);
        EXPECT_EQ(p.Zero->DisabledColour(), 0x0000FF);
        EXPECT_EQ(p.One->DisabledColour(), 0xC0C0C0);
    }
    EXPECT_EQ(f.FiltersOffReadout->Caption(), "off");
    EXPECT_EQ(f.FiltersOnReadout->Caption(), "on");
    // Past the last text both stay as they were.
    f.FiltersOffReadout->SetDisabledColour(clBlack);
    // A pair has texts for 0 and 1 only, so 2 lies past the end. The value is written straight
    // into the controller and the handler is called by hand on the next line. Black is neither of
    // the two colours the handler paints, so a repaint of the first label would show; the second
    // is still silver from the last recall of 0.
    Dyn1(3)->OutputValue = 2;
    f.FiltersOnReadoutValueChange(f.FiltersOffReadout);
    EXPECT_EQ(f.FiltersOffReadout->DisabledColour(), clBlack);
    EXPECT_EQ(f.FiltersOnReadout->DisabledColour(), 0xC0C0C0);
}

TEST_F(VantleCompressorFrames, AMultiTextReadoutMovesItsMarkerAndNeedsAController) {
    auto* h = Host<TVantleExpCompRMSFrame>();
    TVantleExpCompRMSFrame& f = *h->Row;
    auto* marker = Make<tIndicator32>(&f);
    // Starting from 0 makes the later move to the chosen label visible.
    marker->SetTop(0);
    RecallDyn1(70, 1);
    // The texts are given in the order of their values, so 1 picks the second, RMSPeakReadout, and
    // the marker goes one pixel below that label's top. The last argument is the colour for the
    // texts not chosen, here black in place of silver.
    SetMultipleTextReadout({f.RMSManualReadout, f.RMSPeakReadout}, marker, clBlack);
    EXPECT_EQ(marker->Top(), f.RMSPeakReadout->Top() + 1);
    EXPECT_EQ(f.RMSManualReadout->DisabledColour(), clBlack);
    EXPECT_EQ(f.RMSPeakReadout->DisabledColour(), 0x0000FF);
    // A label bound to nothing changes nothing.
    auto* loose = Host<TVantleExpCompRMSFrame>(false);
    // Black is set beforehand so that painting the label red or silver would be noticed. The
    // marker is the one moved above, and it must still stand beside the peak text of the bound
    // frame.
    loose->Row->FiltersOnReadout->SetDisabledColour(clBlack);
    SetMultipleTextReadout({loose->Row->FiltersOffReadout, loose->Row->FiltersOnReadout}, marker);
    EXPECT_EQ(loose->Row->FiltersOnReadout->DisabledColour(), clBlack);
    EXPECT_EQ(marker->Top(), f.RMSPeakReadout->Top() + 1);
}

// The touch-turn encoder's switch for each rotary, with the link switch hidden and shown.
TEST_F(VantleCompressorFrames, EachRotaryOfTheClassicFrameHasItsSwitch) {
    auto* h = Host<TVantleExpCompRMSFrame>();
    TVantleExpCompRMSFrame& f = *h->Row;
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        f.CompLinkButton->SetVisible(link);
        // The table is built again in each pass because the entry for 14 depends on whether the
        // link switch is visible: the link switch when shown, otherwise the on switch. The cast
        // gives both arms of that choice one pointer type. Parameters 2 and 63 belong to switches
        // rather than rotaries, so they have no associated switch and give null.
        const struct {
            uint8_t Parameter;
            const tIndicator32* Switch;
        } cases[] = {{5, f.FiltersOnButton}, {9, f.CompSCListenButton},
                     {14, link ? static_cast<tIndicator32*>(f.CompLinkButton) : f.VantleOnButton},
                     {71, f.VantleOnButton}, {16, f.RMSButton}, {18, f.RMSButton}, {17, f.VantleKneeButton},
                     {2, nullptr}, {63, nullptr}};
        for (const auto& c : cases)
            EXPECT_EQ(f.GetAssociatedButton(static_cast<int32_t>(SectionHeader(c.Parameter, mtTamblorDyn1, 1))), c.Switch)
                << int(c.Parameter);
    }
}

TEST_F(VantleCompressorFrames, TheClassicFrameTakesNineColumnsOfARow) {
    auto* h = Host<TVantleExpCompRMSFrame>();
    TVantleExpCompRMSFrame& f = *h->Row;
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        f.CompLinkButton->SetVisible(link);
        // The row is 2 and the first strip 4, counted from one; the lookups below count strips
        // from zero, so the nine columns are read at 3 to 11. The row is assigned again in each
        // pass because the link switch's visibility has changed.
        f.AssignRow(1, 2, 4);
        // Each pair is the rotary and the switch of one column, and null means that the place must
        // be empty. Only the switch of the third column changes with the link switch.
        const std::pair<const TComponent*, const TComponent*> columns[] = {
            {nullptr, f.VantleOnButton},     {f.CompMix, nullptr},
            {f.CompThreshold, link ? f.CompLinkButton : nullptr},
            {f.CompAttack, f.VantleKneeButton}, {f.CompRelease, f.RMSButton},
            {f.CompRatio, nullptr},          {f.CompressorGain, f.CompSCListenButton},
            {f.HiFilterFreq, f.FiltersOnButton}, {f.LoFilterFreq, nullptr}};
        for (int32_t p = 0; p < 9; ++p) {
            EXPECT_EQ(RotaryControl(2, 3 + p), columns[p].first) << "rotary " << p;
            EXPECT_EQ(SwitchControl(2, 3 + p), columns[p].second) << "switch " << p;
        }
    }
    // The unit's turn and press reach the controllers.
    const float mix = Dyn1(71)->NextValue;
    // Strip 4 is 3 + 1, the second column, whose rotary is CompMix on parameter 71. The test asks
    // only that the value changes, not by how much.
    Turn(2, 4, -5);
    EXPECT_NE(Dyn1(71)->NextValue, mix);
    const float on = Dyn1(2)->NextValue;
    // Strip 3 is the first column, whose switch is VantleOnButton on parameter 2.
    Press(2, 3);
    EXPECT_NE(Dyn1(2)->NextValue, on);
}

TEST_F(VantleCompressorFrames, ATouchOnTheKneeSwitchReachesItsController) {
    auto* h = Host<TVantleExpCompRMSFrame>();
    h->Show();
    TVantleExpCompRMSFrame& f = *h->Row;
    // Starting from 0 makes the outcome of one touch certain: the switch must go to 1.
    RecallDyn1(15, 0);
    const TPoint knee = Middle(*f.VantleKneeButton);
    SimulateTouch(*h, TTouchAction::Down, knee.X, knee.Y);
    SimulateTouch(*h, TTouchAction::Up, knee.X, knee.Y);
    Settle();
    EXPECT_EQ(Dyn1(15)->NextValue, 1);
    // This has to stop the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(h->Changes.empty());
    EXPECT_EQ(h->Changes.back(), f.VantleKneeButton);
}

TEST_F(VantleCompressorFrames, TheMeterLabelsAndUnitLabelsMove) {
    auto* h = Host<TVantleExpCompRMSFrame>();
    TVantleExpCompRMSFrame& f = *h->Row;
    const int32_t input = f.InputLabel->Left();
    // The argument is a position, not a distance: labels 1 and 2 land on 50, labels 3 and 4 one
    // pixel to the left at 49. The input label stays put while the surround meter is hidden.
    f.MoveMeterLabels(50);
    EXPECT_EQ(f.InputLabel->Left(), input);
    EXPECT_EQ(f.GRMeterLabel1->Left(), 50);
    EXPECT_EQ(f.GRMeterLabel2->Left(), 50);
    EXPECT_EQ(f.GRMeterLabel3->Left(), 49);
    EXPECT_EQ(f.GRMeterLabel4->Left(), 49);
    // With the surround meter visible, MoveMeterLabels places the input label too, at 28 for a
    // meter at 60 and an argument of 70.
    f.SurroundDynamicsInMeter->SetVisible(true);
    f.SurroundDynamicsInMeter->SetLeft(60);
    f.MoveMeterLabels(70);
    EXPECT_EQ(f.InputLabel->Left(), 28);
    const std::vector<tPXLabel32*> moved = {f.MixReadoutLabel, f.ThreshReadoutLabel, f.AttackReadoutLabel,
                                            f.ReleaseReadoutLabel, f.RatioReadoutLabel, f.GainReadoutLabel,
                                            f.HiFilterReadoutLabel};
    // MoveReadoutLabels takes a distance, unlike MoveMeterLabels, so the old positions are needed:
    // a label at 100 goes to 107.
    std::vector<int32_t> before;
    for (auto* l : moved) before.push_back(l->Left());
    const int32_t kHz = f.LoFilterReadoutLabel->Left();
    f.MoveReadoutLabels(7);
    for (size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i]->Left(), before[i] + 7) << moved[i]->Name();
    EXPECT_EQ(f.LoFilterReadoutLabel->Left(), kHz);
}

TEST_F(VantleCompressorFrames, TheFETLimiterFrameBindsItsControlsAndHasNoFilters) {
    auto* h = Host<TVantleExpCompLimiterFrame>();
    TVantleExpCompLimiterFrame& f = *h->Row;
    EXPECT_EQ(f.CompressorType, 4);
    EXPECT_EQ(f.FiltersGraph, nullptr);
    EXPECT_EQ(f.StereoLinkButton, f.CompLinkButton);
    EXPECT_EQ(f.VantleCompTypeLabel->Caption(), "FET LIMITER");
    // This model has controllers of its own where the classic frame uses 14 and 9: the input knob,
    // its readout and the indicator share 65, and the output knob and its readout share 77. Mix,
    // attack, release and the on switch keep the classic frame's parameters.
    const struct {
        const TControl* Control;
        uint8_t Parameter;
    } bindings[] = {{f.Amp76InputGain, 65}, {f.CompThreshReadout, 65}, {f.VantleCompExpIndicator, 65},
                    {f.CompAttack, 17},     {f.CompRelease, 18},       {f.CompressorGain, 77},
                    {f.CompGainReadout, 77}, {f.LimiterRatioButton, 74}, {f.LimiterRatio0Readout, 74},
                    {f.CompMix, 71},        {f.VantleOnButton, 2}};
    for (const auto& b : bindings)
        EXPECT_EQ(TChannelForm::BoundController(b.Control), Dyn1(b.Parameter)) << b.Control->Name();
    EXPECT_FLOAT_EQ(f.CompAttack->CurveMin(), 0.00035f);
    EXPECT_FLOAT_EQ(f.CompAttack->CurveMax(), 0.005f);
    EXPECT_FLOAT_EQ(f.CompRelease->CurveMin(), 0.04f);
    EXPECT_FLOAT_EQ(f.CompRelease->CurveMax(), 1.05f);
    // The output knob follows the limiter gain's curve: flat at 0 dB across raw 145 and 146.
    const tResponseLUT& lut = *f.CompressorGain->ResponseLUT();
    const std::pair<int, float> points[] = {{0, -24}, {145, 0}, {146, 0}, {255, 18}};
    for (const auto& [raw, dB] : points) EXPECT_FLOAT_EQ(lut[raw], dB) << raw;
    EXPECT_TRUE(f.CompressorGain->CurvedTrack());
}

// The ratio set: "ALL" at 0 to "20" at 4, the marker beside the chosen text; touches step and wrap.
TEST_F(VantleCompressorFrames, TheLimiterRatioStepsThroughItsFiveTexts) {
    auto* h = Host<TVantleExpCompLimiterFrame>();
    h->Show();
    TVantleExpCompLimiterFrame& f = *h->Row;
    tPXLabel32* texts[] = {f.LimiterRatio0Readout, f.LimiterRatio1Readout, f.LimiterRatio2Readout,
                           f.LimiterRatio3Readout, f.LimiterRatio4Readout};
    const char* captions[] = {"ALL", "4", "8", "12", "20"};
    RecallDyn1(74, 0);
    const TPoint key = Middle(*f.LimiterRatioButton);
    // Six passes over five texts expect 0, 1, 2, 3, 4 and 0 again, so the last pass sees the wrap
    // from "20" back to "ALL".
    for (int v = 0; v < 6; ++v) {
        const int want = v % 5;
        SCOPED_TRACE(v);
        // This looks at what the touch of the previous pass did. It must come before the recall
        // below, which sets the same value and would hide a touch that failed to step.
        EXPECT_FLOAT_EQ(Dyn1(74)->NextValue, float(want));
        RecallDyn1(74, float(want));
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(texts[i]->Caption(), captions[i]);
            EXPECT_EQ(texts[i]->DisabledColour(), i == want ? 0x0000FF : 0xC0C0C0) << i;
        }
        EXPECT_EQ(f.LimiterRatioIndicator->Top(), texts[want]->Top() + 1);
        SimulateTouch(*h, TTouchAction::Down, key.X, key.Y);
        SimulateTouch(*h, TTouchAction::Up, key.X, key.Y);
        Settle();
    }
}

TEST_F(VantleCompressorFrames, TheFETLimiterFramesRowAndSwitches) {
    auto* h = Host<TVantleExpCompLimiterFrame>();
    TVantleExpCompLimiterFrame& f = *h->Row;
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        f.CompLinkButton->SetVisible(link);
        f.AssignRow(1, 1, 4);
        // The sixth column holds a switch without a rotary, and the last two are empty because
        // this frame has no filters.
        const std::pair<const TComponent*, const TComponent*> columns[] = {
            {nullptr, f.VantleOnButton}, {f.CompMix, nullptr}, {f.Amp76InputGain, link ? f.CompLinkButton : nullptr},
            {f.CompAttack, nullptr},     {f.CompRelease, nullptr}, {nullptr, f.LimiterRatioButton},
            {f.CompressorGain, nullptr}, {nullptr, nullptr},    {nullptr, nullptr}};
        for (int32_t p = 0; p < 9; ++p) {
            EXPECT_EQ(RotaryControl(1, 3 + p), columns[p].first) << "rotary " << p;
            EXPECT_EQ(SwitchControl(1, 3 + p), columns[p].second) << "switch " << p;
        }
    }
    // The link switch is still visible from the last pass, yet parameter 65 keeps the on switch;
    // in the classic frame the threshold's parameter 14 changes to the link switch in that state.
    const std::pair<uint8_t, const tIndicator32*> switches[] = {
        {17, f.LimiterRatioButton}, {18, f.LimiterRatioButton}, {65, f.VantleOnButton}, {77, f.VantleOnButton},
        {71, f.VantleOnButton}};
    for (const auto& [parameter, key] : switches)
        EXPECT_EQ(f.GetAssociatedButton(static_cast<int32_t>(SectionHeader(parameter, mtTamblorDyn1))), key)
            << int(parameter);
}

// The frames bound to the input with a few recalled values, against their reviewed pictures.
TEST_F(VantleCompressorFrames, TheFramesMatchTheirPictures) {
    // The values are recalled before any frame exists, so the pictures also show that a frame
    // takes up the current values when it is bound. By the texts checked in the other tests, 74 at
    // 2 is ratio "8", 72 at 1 is "medium", 73 at 2 is "fast" and 80 at 1 is "limit".
    RecallDyn1(3, 1);
    RecallDyn1(15, 0);
    RecallDyn1(70, 1);
    RecallDyn1(74, 2);
    RecallDyn1(14, -20);
    RecallDyn1(72, 1);
    RecallDyn1(73, 2);
    RecallDyn1(80, 1);
    auto* classic = Host<TVantleExpCompRMSFrame>();
    auto* limiter = Host<TVantleExpCompLimiterFrame>();
    auto* vintage = Host<TVantleExpCompVintageFrame>();
    auto* optical = Host<TVantleExpCompOpticalFrame>();
    auto* la2a = Host<TVantleExpCompLA2AFrame>();
    Settle();
    ExpectDynamicsPicture(*classic, "vantle_comp_classic");
    ExpectDynamicsPicture(*limiter, "vantle_comp_fet_limiter");
    ExpectDynamicsPicture(*vintage, "vantle_comp_vintage_vca");
    ExpectDynamicsPicture(*optical, "vantle_comp_optical");
    ExpectDynamicsPicture(*la2a, "vantle_comp_levelling_amp");
}

// What each of the other three models' frames is: its type, caption, link switch and filter
// curve place, and the controller behind each control.
TEST_F(VantleCompressorFrames, TheOtherModelsFramesBindTheirControls) {
    auto* vintage = Host<TVantleExpCompVintageFrame>();
    auto* optical = Host<TVantleExpCompOpticalFrame>();
    auto* la2a = Host<TVantleExpCompLA2AFrame>();
    TVantleExpCompVintageFrame& v = *vintage->Row;
    TVantleExpCompOpticalFrame& o = *optical->Row;
    TVantleExpCompLA2AFrame& l = *la2a->Row;
    // Link tells whether the model has a link switch at all, which is a different matter from
    // whether it is shown.
    struct tFrameCase {
        TVantleExpCompModelFrame* Frame;
        int32_t Type;
        const char* Caption;
        bool Link;
    } const frames[] = {{&v, 3, "VINTAGE VCA", true}, {&o, 5, "OPTICAL", true}, {&l, 8, "LEVELLING AMP", false}};
    for (const tFrameCase& c : frames) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(c.Frame->CompressorType, c.Type);
        EXPECT_EQ(c.Frame->HelpContext, 29);
        EXPECT_EQ((TPoint{c.Frame->Width(), c.Frame->Height()}), (TPoint{765, 60}));
        EXPECT_EQ(c.Frame->VantleCompTypeLabel->Caption(), c.Caption);
        EXPECT_EQ(c.Frame->StereoLinkButton != nullptr, c.Link);
        // For the Levelling Amp both sides are null, so this also holds for the frame without a
        // link switch.
        EXPECT_EQ(c.Frame->StereoLinkButton, c.Frame->CompLinkButton);
        EXPECT_EQ(c.Frame->StereoLinkLabel, c.Frame->CompLinkButtonLabel);
        EXPECT_NE(c.Frame->FiltersGraph, nullptr);
    }
    EXPECT_EQ(v.FiltersGraph, v.FiltersGraphVantleIndicator);
    EXPECT_FALSE(l.VantleCompExpIndicator->Visible());
    EXPECT_TRUE(o.VantleCompExpIndicator->Visible());
    // The optical ratio is split: its knob is on 76 and its readout on 16. The Levelling Amp uses
    // 82 and 81 where the others use 14 and 9 for threshold and gain.
    const struct {
        const TControl* Control;
        uint8_t Band, Parameter;
    } bindings[] = {
        {v.CompThreshold, 0, 14},     {v.CompRatio, 0, 16},        {v.CompressorGain, 0, 9},  {v.CompSCListenButton, 0, 23},
        {v.HiFilterFreq, 1, 5},       {v.LoFilterFreq, 0, 5},      {v.FiltersOnButton, 0, 3}, {v.CompLinkButton, 0, 63},
        {o.CompThreshold, 0, 14},     {o.CompRatio, 0, 76},        {o.CompRatioReadout, 0, 16}, {o.CompressorGain, 0, 9},
        {o.OptoAttackButton, 0, 72},  {o.Attack1Readout, 0, 72},   {o.OptoRecoveryButton, 0, 73},
        {o.Recovery1Readout, 0, 73},  {o.CompSCListenButton, 0, 23}, {o.HiFilterFreq, 1, 5},
        {l.CompPeakReduction, 0, 82}, {l.CompThreshReadout, 0, 82}, {l.CompressorGain, 0, 81}, {l.CompGainReadout, 0, 81},
        {l.LimitSwitchButton, 0, 80}, {l.CompressManualReadout, 0, 80}, {l.CompSCListenButton, 0, 23},
        {l.FiltersOnButton, 0, 3},    {l.LoFilterFreq, 0, 5},      {l.CompMix, 0, 71},        {l.VantleOnButton, 0, 2},
    };
    for (const auto& b : bindings)
        EXPECT_EQ(TChannelForm::BoundController(b.Control), Dyn1(b.Parameter, b.Band)) << b.Control->Name();
    const struct {
        const tRotary32* Knob;
        float Min, Max;
        tCurveType Curve;
    } curves[] = {{v.CompRatio, 1, 50, cv_Log2},     {o.CompRatio, 0, 6, cv_Int},        {o.CompThreshold, -60, 0, cv_Lin},
                  {l.CompPeakReduction, 0, 100, cv_Int}, {l.CompressorGain, 0, 100, cv_Int}, {l.HiFilterFreq, 20, 20000, cv_Log2}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.Knob->Name());
        EXPECT_FLOAT_EQ(c.Knob->CurveMin(), c.Min);
        EXPECT_FLOAT_EQ(c.Knob->CurveMax(), c.Max);
        EXPECT_EQ(c.Knob->CurveType(), c.Curve);
        EXPECT_TRUE(c.Knob->CurvedTrack());
    }
    // The Levelling Amp's peak reduction shows no unit.
    EXPECT_FALSE(l.ThreshReadoutLabel->Visible());
}

// Each frame's row of nine columns from the first strip, with the link switch hidden and shown
// where the frame has one.
TEST_F(VantleCompressorFrames, TheOtherModelsFramesTakeTheirRows) {
    auto* vintage = Host<TVantleExpCompVintageFrame>();
    auto* optical = Host<TVantleExpCompOpticalFrame>();
    auto* la2a = Host<TVantleExpCompLA2AFrame>();
    TVantleExpCompVintageFrame& v = *vintage->Row;
    TVantleExpCompOpticalFrame& o = *optical->Row;
    TVantleExpCompLA2AFrame& l = *la2a->Row;
    using tColumns = std::vector<std::pair<const TComponent*, const TComponent*>>;
    // Only the vintage and optical frames are switched; the Levelling Amp's CompLinkButton is null
    // and must not be dereferenced. Its expected row is the same in both passes.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        v.CompLinkButton->SetVisible(link);
        o.CompLinkButton->SetVisible(link);
        const TComponent* vLink = link ? v.CompLinkButton : nullptr;
        const TComponent* oLink = link ? o.CompLinkButton : nullptr;
        const struct {
            TVantleExpCompModelFrame* Frame;
            tColumns Columns;
        } cases[] = {
            {&v, {{nullptr, v.VantleOnButton}, {v.CompMix, nullptr}, {v.CompThreshold, vLink}, {nullptr, nullptr},
                  {v.CompRatio, nullptr}, {nullptr, nullptr}, {v.CompressorGain, v.CompSCListenButton},
                  {v.HiFilterFreq, v.FiltersOnButton}, {v.LoFilterFreq, nullptr}}},
            {&o, {{nullptr, o.VantleOnButton}, {o.CompMix, nullptr}, {o.CompThreshold, oLink}, {nullptr, o.OptoAttackButton},
                  {nullptr, o.OptoRecoveryButton}, {o.CompRatio, nullptr}, {o.CompressorGain, o.CompSCListenButton},
                  {o.HiFilterFreq, o.FiltersOnButton}, {o.LoFilterFreq, nullptr}}},
            {&l, {{nullptr, l.VantleOnButton}, {l.CompMix, nullptr}, {l.CompPeakReduction, nullptr},
                  {nullptr, l.LimitSwitchButton}, {nullptr, nullptr}, {nullptr, nullptr},
                  {l.CompressorGain, l.CompSCListenButton}, {l.HiFilterFreq, l.FiltersOnButton}, {l.LoFilterFreq, nullptr}}},
        };
        // The three frames take the same row one after another, so the null entries also prove
        // that a frame clears what the one before it left. The optical frame puts its recovery
        // switch in the fifth column, for example, and the Levelling Amp must leave that column
        // empty.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Frame->Name());
            c.Frame->AssignRow(1, 1, 4);
            for (int32_t p = 0; p < 9; ++p) {
                EXPECT_EQ(RotaryControl(1, 3 + p), c.Columns[size_t(p)].first) << "rotary " << p;
                EXPECT_EQ(SwitchControl(1, 3 + p), c.Columns[size_t(p)].second) << "switch " << p;
            }
        }
    }
    // The row's rotary turned on the unit reaches the Levelling Amp's peak reduction.
    const float peak = Dyn1(82)->NextValue;
    // Strip 5 is 3 + 2, the third column. This works because the Levelling Amp is the last case of
    // the loop and so still holds row 1; with another order of cases the turn would reach a
    // different frame's knob.
    Turn(1, 5, 10);
    EXPECT_NE(Dyn1(82)->NextValue, peak);
}

// The touch-turn switch of each rotary, with the link switch hidden and shown.
TEST_F(VantleCompressorFrames, EachRotaryOfTheOtherModelsHasItsSwitch) {
    auto* vintage = Host<TVantleExpCompVintageFrame>();
    auto* optical = Host<TVantleExpCompOpticalFrame>();
    auto* la2a = Host<TVantleExpCompLA2AFrame>();
    TVantleExpCompVintageFrame& v = *vintage->Row;
    TVantleExpCompOpticalFrame& o = *optical->Row;
    TVantleExpCompLA2AFrame& l = *la2a->Row;
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        v.CompLinkButton->SetVisible(link);
        o.CompLinkButton->SetVisible(link);
        // Only the vintage frame's entry for 14 depends on the link switch; the optical threshold
        // keeps its attack switch either way. A parameter that no knob of the frame is bound to
        // gives null: 16 on the optical frame, whose ratio knob is on 76, and 9 and 14 on the
        // Levelling Amp.
        const struct {
            TVantleExpCompModelFrame* Frame;
            uint8_t Parameter;
            const tIndicator32* Switch;
        } cases[] = {
            {&v, 5, v.FiltersOnButton},  {&v, 9, v.CompSCListenButton},
            {&v, 14, link ? static_cast<tIndicator32*>(v.CompLinkButton) : v.VantleOnButton},
            {&v, 16, v.VantleOnButton},  {&v, 71, v.VantleOnButton},
            {&o, 5, o.FiltersOnButton},  {&o, 9, o.CompSCListenButton}, {&o, 14, o.OptoAttackButton},
            {&o, 71, o.VantleOnButton},  {&o, 76, o.OptoRecoveryButton}, {&o, 16, nullptr},
            {&l, 5, l.FiltersOnButton},  {&l, 71, l.VantleOnButton},     {&l, 81, l.CompSCListenButton},
            {&l, 82, l.LimitSwitchButton}, {&l, 9, nullptr},             {&l, 14, nullptr},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.Frame->GetAssociatedButton(static_cast<int32_t>(SectionHeader(c.Parameter, mtTamblorDyn1))), c.Switch)
                << c.Frame->Name() << " " << int(c.Parameter);
    }
}

// The optical ratio knob steps "comp opto ratio" 0..6 while its readout shows "comp ratio 1"; the
// attack and recovery switches step through slow, medium and fast by touches, the chosen text red
// and its marker beside it; the Levelling Amp's texts not chosen are black on its light ground.
TEST_F(VantleCompressorFrames, TheOpticalAndLevellingAmpSwitchesShowTheirTexts) {
    auto* optical = Host<TVantleExpCompOpticalFrame>();
    optical->Show();
    TVantleExpCompOpticalFrame& o = *optical->Row;
    EXPECT_EQ(TChannelForm::BoundController(o.CompRatio), Dyn1(76));
    EXPECT_EQ(TChannelForm::BoundController(o.CompRatioReadout), Dyn1(16));
    const struct {
        tPXButton32* Button;
        uint8_t Parameter;
        tPXLabel32* Texts[3];
        tIndicator32* Marker;
    } sets[] = {{o.OptoAttackButton, 72, {o.Attack1Readout, o.Attack2Readout, o.Attack3Readout}, o.OptoAttackIndicator},
                {o.OptoRecoveryButton, 73, {o.Recovery1Readout, o.Recovery2Readout, o.Recovery3Readout},
                 o.OptoRecoveryIndicator}};
    const char* captions[] = {"slow", "medium", "fast"};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.Button->Name());
        RecallDyn1(set.Parameter, 0);
        const TPoint key = Middle(*set.Button);
        // Four passes over three texts expect 0, 1, 2 and 0, so the last one sees the step from
        // "fast" back to "slow".
        for (int step = 0; step < 4; ++step) {
            const int want = step % 3;
            SCOPED_TRACE(step);
            // Checked before the recall, which would otherwise set the expected value itself and
            // cover up a missed step.
            EXPECT_FLOAT_EQ(Dyn1(set.Parameter)->NextValue, float(want));
            RecallDyn1(set.Parameter, float(want));
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(set.Texts[i]->Caption(), captions[i]);
                EXPECT_EQ(set.Texts[i]->DisabledColour(), i == want ? 0x0000FF : 0xC0C0C0) << i;
            }
            EXPECT_EQ(set.Marker->Top(), set.Texts[want]->Top() + 1);
            SimulateTouch(*optical, TTouchAction::Down, key.X, key.Y);
            SimulateTouch(*optical, TTouchAction::Up, key.X, key.Y);
            Settle();
        }
    }
    auto* la2a = Host<TVantleExpCompLA2AFrame>();
    TVantleExpCompLA2AFrame& l = *la2a->Row;
    const struct {
        uint8_t Parameter;
        tPXLabel32 *Zero, *One;
    } pairs[] = {{80, l.CompressManualReadout, l.LimitManualReadout}, {3, l.FiltersOffReadout, l.FiltersOnReadout}};
    // With 80 at 1, "limit" is red and "compress" black; at 0 it is the other way round. Going
    // through 1 first means that both labels have to change again for 0.
    for (const auto& p : pairs)
        for (const float value : {1.0f, 0.0f}) {
            SCOPED_TRACE(std::to_string(p.Parameter) + "=" + std::to_string(value));
            RecallDyn1(p.Parameter, value);
            EXPECT_EQ(p.Zero->DisabledColour(), value == 0 ? 0x0000FF : clBlack);
            EXPECT_EQ(p.One->DisabledColour(), value == 1 ? 0x0000FF : clBlack);
        }
    EXPECT_EQ(l.CompressManualReadout->Caption(), "compress");
    EXPECT_EQ(l.LimitManualReadout->Caption(), "limit");
}

// The unit labels the view shifts, per frame; the "kHz" label never moves.
TEST_F(VantleCompressorFrames, TheOtherModelsMoveTheirUnitLabels) {
    auto* vintage = Host<TVantleExpCompVintageFrame>();
    auto* optical = Host<TVantleExpCompOpticalFrame>();
    auto* la2a = Host<TVantleExpCompLA2AFrame>();
    TVantleExpCompVintageFrame& v = *vintage->Row;
    TVantleExpCompOpticalFrame& o = *optical->Row;
    TVantleExpCompLA2AFrame& l = *la2a->Row;
    // Kept lists the labels that must stay where they are. On the Levelling Amp that includes the
    // threshold's unit label, which the frame keeps hidden.
    const struct {
        TVantleExpCompModelFrame* Frame;
        std::vector<tPXLabel32*> Moved, Kept;
    } cases[] = {
        {&v, {v.MixReadoutLabel, v.ThreshReadoutLabel, v.RatioReadoutLabel, v.GainReadoutLabel, v.HiFilterReadoutLabel},
         {v.LoFilterReadoutLabel}},
        {&o, {o.MixReadoutLabel, o.ThreshReadoutLabel, o.RatioReadoutLabel, o.GainReadoutLabel, o.HiFilterReadoutLabel},
         {o.LoFilterReadoutLabel}},
        {&l, {l.MixReadoutLabel, l.HiFilterReadoutLabel}, {l.ThreshReadoutLabel, l.LoFilterReadoutLabel}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Frame->Name());
        // Positions are noted for each frame just before its move, because the argument is a
        // distance: -4 takes a label from 100 to 96.
        std::vector<int32_t> moved, kept;
        for (auto* x : c.Moved) moved.push_back(x->Left());
        for (auto* x : c.Kept) kept.push_back(x->Left());
        c.Frame->MoveReadoutLabels(-4);
        for (size_t i = 0; i < c.Moved.size(); ++i) EXPECT_EQ(c.Moved[i]->Left(), moved[i] - 4) << c.Moved[i]->Name();
        for (size_t i = 0; i < c.Kept.size(); ++i) EXPECT_EQ(c.Kept[i]->Left(), kept[i]) << c.Kept[i]->Name();
    }
}

}  // namespace

} // namespace zx::test_VantleCompressorFramesTest
