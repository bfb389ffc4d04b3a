// The gate, compressor and EQ section frames in a strip bound to channels of a loaded console
// session: their bindings, the layouts their tallies choose (gate, ducker, side-chain compressor,
// the branded gate's mse; compressor, multiband, de-esser; dynamic-EQ markers; safes), the
// compressor's meters through stereo mode round trips, a finger on the section, and their
// pictures against reviewed references.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/SectionFrameSupport.h"

namespace zx::test_DynamicsFramesTest {

namespace {

using namespace zx::sectionframes;

// Compares by component name. A name the frame does not have gives false too, so a misspelt name
// in a list of hidden controls would pass unnoticed.
bool Shows(const TComponent& Frame, const std::string& Name) {
    const auto v = VisibleControls(Frame);
    return std::find(v.begin(), v.end(), Name) != v.end();
}

// Uses EXPECT throughout, so one run names every control that is wrong. Controls in neither list
// are not checked.
void ExpectShown(const TComponent& Frame, const std::vector<std::string>& Shown,
                 const std::vector<std::string>& Hidden) {
    for (const std::string& n : Shown) EXPECT_TRUE(Shows(Frame, n)) << n << " hidden";
    for (const std::string& n : Hidden) EXPECT_FALSE(Shows(Frame, n)) << n << " shown";
}

// The position is relative to the control's parent, so labels inside a frame compare in that
// frame's pixels.
TPoint At(const TControl& C) { return {C.Left(), C.Top()}; }

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class DynamicsFrames : public SectionFrameFixture {};

TEST_F(DynamicsFrames, TheFramesBindToTheStripsChannelAndKeepTheirTalliesOutOfSight) {
    LoadConsole();
    // The first argument is the channel kind, the second the stereo mode. The result may be null
    // when the session has no such channel, so each test asserts it before use.
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* gate = Strip->Add<TGateFrame>();
    auto* comp = Strip->Add<TCompressorFrame>();
    auto* eq = Strip->Add<TEQFrame>();
    // One call binds every frame on the strip, so the frames are added first.
    Strip->SetChannel(ch);
    EXPECT_EQ(gate->HelpContext, mtDynamics);
    EXPECT_EQ(comp->HelpContext, mtDynamics);
    EXPECT_EQ(eq->HelpContext, mtEQ);
    for (const TControl* f : {static_cast<TControl*>(gate), static_cast<TControl*>(comp), static_cast<TControl*>(eq)})
        EXPECT_EQ(f->Width(), 85);
    EXPECT_EQ(gate->Height(), 47);
    EXPECT_EQ(comp->Height(), 71);
    EXPECT_EQ(eq->Height(), 76);
    ExpectTalliesOutside(*gate, 2);
    ExpectTalliesOutside(*comp, 2);
    ExpectTalliesOutside(*eq, 9);
    // An expected binding as the address that FindController takes: module, band, parameter.
    struct tBinding {
        const tIndicator32* Control;
        uint8_t Module, Band, Parameter;
    };
    // Several controls may share one address: the gate's threshold knob, the side-chain
    // compressor's knob and the readout all show band 3, parameter 14. Within the dynamics module
    // band 3 serves the gate, while most compressor controls use band 0. The safe tallies are the
    // exception to the module rule: they sit in the fader module, 245 for dynamics and 244 for EQ.
    const tBinding bindings[] = {
        {gate->GateOnButton, mtDynamics, 3, 2},        {gate->GateThreshold, mtDynamics, 3, 14},
        {gate->SCCompThreshold, mtDynamics, 3, 14},    {gate->GateThreshReadout, mtDynamics, 3, 14},
        {gate->GateRedInd, mtDynamics, 3, 13},         {gate->ExtKeyLabel, mtDynamics, 0, 55},
        {gate->DynamicsGR4Meter, mtDynamics, 3, 12},   {gate->GateModeTallyButton, mtDynamics, 3, 11},
        {gate->DynamicsSafeTallyButton, mtFader, 0, 245},
        {comp->CompOnButton, mtDynamics, 0, 2},        {comp->CompThreshold, mtDynamics, 0, 57},
        {comp->CompGain, mtDynamics, 0, 56},           {comp->DynamicsInMeter, mtDynamics, 0, 48},
        {comp->RightDynamicsInMeter, mtDynamics, 0, 52}, {comp->DynamicsGR1Meter, mtDynamics, 0, 12},
        {comp->CompIndicator, mtDynamics, 0, 14},      {comp->Comp1Indicator, mtDynamics, 1, 14},
        {comp->DesserIndicator, mtDynamics, 2, 14},    {comp->GateIndicator, mtDynamics, 3, 14},
        {comp->DynamicsMultiTallyButton, mtDynamics, 0, 58},
        {eq->EQOnButton, mtEQ, 0, 2},                  {eq->DynamicTallyButtons[3], mtEQ, 3, 125},
        {eq->BandOnTallyButtons[2], mtEQ, 2, 3},       {eq->EQSafeTallyButton, mtFader, 0, 244},
    };
    for (const tBinding& b : bindings) {
        SCOPED_TRACE(b.Control->Name());
        const tController* k = ch->FindController(b.Module, b.Band, b.Parameter);
        // Without this check a missing controller would equal an unbound control, null against
        // null, and the row would pass.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(b.Control->TagController, k);
    }
    // The branded gate's meter is not on a standard channel; the strip's other frames bind it.
    EXPECT_EQ(gate->DynamicsGRMeterExp->TagController, nullptr);
    // A strip without a channel must let go of its controllers; otherwise its controls would keep
    // pointing at those of the old channel.
    Strip->SetChannel(nullptr);
    EXPECT_EQ(gate->GateThreshold->TagController, nullptr);
    EXPECT_EQ(eq->EQSafeTallyButton->TagController, nullptr);
}

TEST_F(DynamicsFrames, TheGateModeTallyLaysTheSectionOut) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* gate = Strip->Add<TGateFrame>();
    Strip->SetChannel(ch);
    // The two sets are exclusive: each layout must show one whole set and hide the other, so the
    // loop below only swaps them.
    const std::vector<std::string> gateParts = {"GateThreshold", "GateRedInd", "GateYellowInd", "GateGreenInd"};
    const std::vector<std::string> compParts = {"SCCompThreshold", "GRLabel", "DynamicsGR4Meter", "MeterdBLabel1",
                                                "MeterdBLabel2", "MeterdBLabel3", "MeterdBLabel4"};
    struct tCase {
        float Mode;
        const char* Title;
        bool Compressor;
    };
    // The compressor comes first and again last, so the change is tested into that layout and out
    // of it, and nothing from the duck or gate layout may remain.
    for (const tCase& c : {tCase{2, "comp", true}, tCase{1, "duck", false}, tCase{0, "gate", false},
                           tCase{2, "comp", true}}) {
        SCOPED_TRACE(c.Title);
        // The tally at band 3, parameter 11 chooses the layout: 0 is gate, 1 is duck and 2 is the
        // side-chain compressor.
        Recall(*ch, mtDynamics, 3, 11, c.Mode);
        EXPECT_EQ(gate->GateLabel->Caption(), c.Title);
        EXPECT_EQ(gate->IsCompressor(), c.Compressor);
        if (c.Compressor) ExpectShown(*gate, compParts, gateParts);
        else ExpectShown(*gate, gateParts, compParts);
        // The fifth scale label and this second reduction meter belong to the branded gate's mse
        // layout, so they stay hidden in all three modes here.
        EXPECT_FALSE(gate->MeterdBLabel5->Visible());
        EXPECT_FALSE(gate->DynamicsGRMeterExp->Visible());
    }
    // The scale beside the reduction meter (36,3 7x40): 0, 6, 12 and 18 stepping down.
    EXPECT_EQ(At(*gate->MeterdBLabel1), (TPoint{44, 1}));
    EXPECT_EQ(At(*gate->MeterdBLabel2), (TPoint{44, 13}));
    EXPECT_EQ(At(*gate->MeterdBLabel3), (TPoint{42, 25}));
    EXPECT_EQ(At(*gate->MeterdBLabel4), (TPoint{42, 37}));
    EXPECT_EQ(gate->MeterdBLabel2->Caption(), "6");
    EXPECT_EQ(gate->MeterdBLabel4->Caption(), "18");
    // The safe colours the title red and gives it back its design colour.
    Recall(*ch, mtFader, 0, 245, 1);
    EXPECT_EQ(gate->GateLabel->Font().Color(), SafeLabelColour);
    Recall(*ch, mtFader, 0, 245, 0);
    EXPECT_EQ(gate->GateLabel->Font().Color(), gate->LabelColour);
    // Makes the check above worth something: if the design colour were the safe colour, a title
    // that never changed back would pass as well.
    EXPECT_NE(gate->LabelColour, SafeLabelColour);
}

TEST_F(DynamicsFrames, TheBrandedGatesThirdModeIsMseWithItsOwnMeterAndScale) {
    LoadConsole(23);
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    // The argument to LoadConsole must give a session whose input has the branded gate. Without
    // this controller the reconnect below would have no mode to follow.
    ASSERT_NE(ch->FindController(mtTamblorDyn2, 0, 11), nullptr);
    auto* gate = Strip->Add<TGateFrame>();
    Strip->SetChannel(ch);
    // The branded frames address the branded gate's mode.
    Strip->ReconnectControl(*gate->GateModeTallyButton, SectionHeader(11, mtTamblorDyn2, 0));
    // Mode 2 means comp on a standard gate, but mse here: the module that the mode tally is bound
    // to decides how the value is read.
    Recall(*ch, mtTamblorDyn2, 0, 11, 2);
    EXPECT_EQ(gate->GateLabel->Caption(), "mse");
    // Unlike the comp layout, mse keeps the gate's threshold knob, but it hides the gate's lamps
    // and swaps the standard reduction meter for its own.
    ExpectShown(*gate, {"GateThreshold", "DynamicsGRMeterExp", "GRLabel", "MeterdBLabel5"},
                {"DynamicsGR4Meter", "GateRedInd", "GateYellowInd", "GateGreenInd"});
    const char* captions[] = {"0", "10", "20", "30", "40"};
    const tPXLabel32* labels[] = {gate->MeterdBLabel1, gate->MeterdBLabel2, gate->MeterdBLabel3, gate->MeterdBLabel4,
                                  gate->MeterdBLabel5};
    // Stacked down the meter's right side from its top − 1, two pixels apart.
    int32_t top = 2;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(labels[i]->Caption(), captions[i]);
        EXPECT_EQ(At(*labels[i]), (TPoint{44, top}));
        EXPECT_EQ(labels[i]->Font().Color(), clSilver);
        top += labels[i]->Height() + 2;
    }
    EXPECT_EQ(gate->MeterdBLabel2->Width(), 9);
    // The dB caption moves left of GR at the readout's height.
    EXPECT_EQ(gate->GateThreshdBLabel->Left() + gate->GateThreshdBLabel->Width(), gate->GRLabel->Left());
    EXPECT_EQ(gate->GateThreshdBLabel->Top(), gate->GateThreshReadout->Top());
    // Back to the gate.
    Recall(*ch, mtTamblorDyn2, 0, 11, 0);
    EXPECT_EQ(gate->GateLabel->Caption(), "gate");
    EXPECT_FALSE(gate->DynamicsGRMeterExp->Visible());
}

TEST_F(DynamicsFrames, TheGateLampsFollowTheGateMeter) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* gate = Strip->Add<TGateFrame>();
    // Read before a channel is bound: a gate without a meter shows red, the same state that
    // ClearMeters restores at the end.
    EXPECT_EQ(gate->GateRedInd->Value(), 1);
    Strip->SetChannel(ch);
    tController* meter = ch->FindController(mtDynamics, 3, 13);
    ASSERT_NE(meter, nullptr);
    struct tCase {
        float Meter;
        int32_t Green, Yellow;
    };
    // Green lights at 255 alone. The yellow values fit 7 minus the highest set bit of 255 - meter:
    // 253 leaves 2, bit 1, so 6; 128 leaves 127, bit 6, so 1; 200 leaves 55, bit 5, so 2. At 255
    // nothing is left and yellow stays at its full 7. The last case shows that a fraction does not
    // disturb the result.
    for (const tCase& c : {tCase{255, 1, 7}, tCase{254, 0, 7}, tCase{253, 0, 6}, tCase{128, 0, 1}, tCase{1, 0, 0},
                           tCase{0, 0, 0}, tCase{200.4f, 0, 2}}) {
        SCOPED_TRACE(c.Meter);
        // Writes the controller's output as the console would report it, and not the lamps
        // themselves, so the path through the binding is tested too.
        meter->SetOutputValue(true, true, c.Meter);
        Settle();
        EXPECT_EQ(gate->GateGreenInd->Value(), c.Green);
        EXPECT_EQ(gate->GateYellowInd->Value(), c.Yellow);
    }
    // Clears the lamps without touching the controller: red on, yellow and green off, whatever the
    // last reading was.
    gate->ClearMeters();
    EXPECT_EQ(gate->GateRedInd->Value(), 1);
    EXPECT_EQ(gate->GateYellowInd->Value(), 0);
    EXPECT_EQ(gate->GateGreenInd->Value(), 0);
}

TEST_F(DynamicsFrames, TheCompressorTallyChoosesCompressorMultibandOrDeEsser) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* comp = Strip->Add<TCompressorFrame>();
    Strip->SetChannel(ch);
    struct tCase {
        float Mode;
        const char* Title;
        bool Multiband, Desser;
        uint8_t MarkerBand;
    };
    // The plain compressor follows each special mode, so both must undo what they changed.
    // MarkerBand is the band whose threshold controller the first marker must follow.
    for (const tCase& c : {tCase{2, "desser", false, true, 2}, tCase{0, "comp", false, false, 0},
                           tCase{1, "comp", true, false, 2}, tCase{0, "comp", false, false, 0}}) {
        SCOPED_TRACE(c.Mode);
        Recall(*ch, mtDynamics, 0, 58, c.Mode);
        EXPECT_EQ(comp->CompLabel->Caption(), c.Title);
        // The multiband mode keeps the title comp, so this label is what tells the two apart.
        EXPECT_EQ(comp->MultibandLabel->Visible(), c.Multiband);
        EXPECT_EQ(comp->IsDesser(), c.Desser);
        // The de-esser hides the compressor's threshold and gain knobs and the gain readout; every
        // other mode has to bring them back.
        for (const tIndicator32* k : {static_cast<tIndicator32*>(comp->CompThreshold),
                                      static_cast<tIndicator32*>(comp->CompGain),
                                      static_cast<tIndicator32*>(comp->CompGainReadout)})
            EXPECT_EQ(k->Visible(), !c.Desser) << k->Name();
        // The marker moves to another controller with the mode: band 2 for the de-esser and for
        // multiband, band 0 for the plain compressor. The reduction meter must stay on band 0 in
        // each of them.
        EXPECT_EQ(comp->CompIndicator->TagController, ch->FindController(mtDynamics, c.MarkerBand, 14));
        EXPECT_EQ(comp->DynamicsGR1Meter->TagController, ch->FindController(mtDynamics, 0, 12));
    }
    // Only the markers' knobs show.
    for (const tVSlider32* s : {comp->CompIndicator, comp->DesserIndicator, comp->CompSCIndicator}) {
        EXPECT_TRUE(s->GradPositions().empty());
        EXPECT_EQ(s->TrackWidth(), 0);
        EXPECT_EQ(s->Mark1Pos, 0);
        EXPECT_EQ(s->Mark2Pos, 0);
    }
    Recall(*ch, mtFader, 0, 245, 1);
    EXPECT_EQ(comp->CompLabel->Font().Color(), SafeLabelColour);
    Recall(*ch, mtFader, 0, 245, 0);
    EXPECT_EQ(comp->CompLabel->Font().Color(), comp->LabelColour);
}

TEST_F(DynamicsFrames, CompressorMetersFollowTheStereoModeThroughRoundTrips) {
    LoadConsole();
    // A channel with six legs, so that the surround meters have controllers to bind to.
    tChannel* ch = ChannelOf(1, 6);
    ASSERT_NE(ch, nullptr);
    auto* comp = Strip->Add<TCompressorFrame>();
    Strip->SetChannel(ch);
    // The bar columns of the legs, left to right.
    auto columns = [](const std::vector<tVMeter32*>& Legs) {
        std::vector<int32_t> c;
        for (const tVMeter32* m : Legs)
            c.push_back(m->MeterRect.Width() == 1 ? m->MeterRect.Left : -m->MeterRect.Width());
        return c;
    };
    comp->SetStereoMode(1);
    ExpectShown(*comp, {"DynamicsInMeter", "DynamicsGR1Meter"},
                {"LeftDynamicsInMeter", "RightDynamicsInMeter", "SurroundLDynamicsInMeter", "SurroundLGRMeter"});
    EXPECT_TRUE(comp->MeterScale->Visible());
    // The number of components before any surround mode, against which the meters made on demand
    // are counted.
    const int32_t designed = comp->ComponentCount();

    // The first change to six legs makes the meters that the frame still lacks; the assertion
    // below must hold before their pointers are used.
    comp->SetStereoMode(6);
    ASSERT_TRUE(comp->SurroundSRDynamicsInMeter && comp->SurroundLFEDynamicsInMeter && comp->SurroundSLGRMeter);
    const int32_t made = comp->ComponentCount();
    EXPECT_EQ(made, designed + 6);   // new R, SR and LFE input and reduction meters
    // Both lists name the legs from left to right as they stand on the frame: L, R, C, LFE, SL,
    // SR. The expected positions below depend on this order.
    const std::vector<tVMeter32*> in = {comp->SurroundLDynamicsInMeter,   comp->SurroundRDynamicsInMeter,
                                        comp->SurroundCDynamicsInMeter,   comp->SurroundLFEDynamicsInMeter,
                                        comp->SurroundSLDynamicsInMeter,  comp->SurroundSRDynamicsInMeter};
    const std::vector<tVMeter32*> gr = {comp->SurroundLGRMeter,   comp->SurroundRGRMeter,  comp->SurroundCGRMeter,
                                        comp->SurroundLFEGRMeter, comp->SurroundSLGRMeter, comp->SurroundSRGRMeter};
    std::vector<int32_t> lefts;
    for (const tVMeter32* m : in) lefts.push_back(m->Left());
    // These are the edges of the controls, not of the bars. The first control starts at 7 while
    // its bar is at 8; for the others the two are equal, so the six bars fill 8 to 13 without a
    // gap.
    EXPECT_EQ(lefts, (std::vector<int32_t>{7, 9, 10, 11, 12, 13}));
    lefts.clear();
    for (const tVMeter32* m : gr) lefts.push_back(m->Left());
    EXPECT_EQ(lefts, (std::vector<int32_t>{19, 21, 22, 23, 24, 25}));
    // One-pixel bars side by side; the middle legs' from top + 1 to top + height − 1.
    EXPECT_EQ(columns(in), (std::vector<int32_t>{8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(columns(gr), (std::vector<int32_t>{20, 21, 22, 23, 24, 25}));
    // The meter has its top at 20 and is 40 high, so its bar runs from 20 + 1 = 21 to 20 + 40 - 1
    // = 59.
    EXPECT_EQ(comp->SurroundCDynamicsInMeter->MeterRect.Top, 21);
    EXPECT_EQ(comp->SurroundCDynamicsInMeter->MeterRect.Bottom, 59);
    for (const tVMeter32* m : in) EXPECT_TRUE(m->Visible()) << m->Name();
    EXPECT_FALSE(comp->DynamicsInMeter->Visible());
    EXPECT_FALSE(comp->DynamicsGR1Meter->Visible());
    EXPECT_FALSE(comp->MeterScale->Visible());
    EXPECT_FALSE(comp->MeterdBLabel1->Visible());
    // Copies change colour like their templates; input copies keep the meters' help context.
    EXPECT_EQ(comp->SurroundLFEGRMeter->ColourPositions(), std::string(1, char(220)));
    EXPECT_EQ(comp->SurroundSRDynamicsInMeter->HelpContext, 1);
    // Bound by the strip: the new right meter shows the right leg.
    Strip->SetChannel(ch);
    EXPECT_EQ(comp->SurroundRDynamicsInMeter->TagController, ch->FindController(mtDynamics, 0, 52));

    // Back to two legs: the shared reduction meter and the scale return, and the surround meters
    // are hidden but not freed.
    comp->SetStereoMode(2);
    ExpectShown(*comp, {"LeftDynamicsInMeter", "RightDynamicsInMeter", "DynamicsGR1Meter"}, {"DynamicsInMeter"});
    for (const tVMeter32* m : in) EXPECT_FALSE(m->Visible());
    for (const tVMeter32* m : gr) EXPECT_FALSE(m->Visible());
    // The stereo bars share a border: 10..12 and 12..14.
    EXPECT_EQ(comp->LeftDynamicsInMeter->MeterRect.Left, 10);
    EXPECT_EQ(comp->LeftDynamicsInMeter->MeterRect.Right, 12);
    EXPECT_EQ(comp->RightDynamicsInMeter->MeterRect.Left, 12);
    EXPECT_TRUE(comp->MeterScale->Visible());

    comp->SetStereoMode(6);
    EXPECT_EQ(comp->ComponentCount(), made);   // kept, not made again
    EXPECT_EQ(columns(in), (std::vector<int32_t>{8, 9, 10, 11, 12, 13}));
    for (const tVMeter32* m : in) EXPECT_TRUE(m->Visible()) << m->Name();
    ExpectShown(*comp, {}, {"LeftDynamicsInMeter", "RightDynamicsInMeter"});

    // LCRS: L, R, C and S; LCR: L, C and R. Modes without a layout change only the bars.
    comp->SetStereoMode(4);
    // Four legs start at column 10 instead of 8. The single surround leg uses the SL meter, and
    // the LFE meter drops out.
    EXPECT_EQ(columns({comp->SurroundLDynamicsInMeter, comp->SurroundRDynamicsInMeter, comp->SurroundCDynamicsInMeter,
                       comp->SurroundSLDynamicsInMeter}),
              (std::vector<int32_t>{10, 11, 12, 13}));
    EXPECT_FALSE(comp->SurroundLFEDynamicsInMeter->Visible());
    comp->SetStereoMode(3);
    // With three legs the centre moves between left and right, so the order of the list differs
    // from the four-leg case.
    EXPECT_EQ(columns({comp->SurroundLDynamicsInMeter, comp->SurroundCDynamicsInMeter, comp->SurroundRDynamicsInMeter}),
              (std::vector<int32_t>{10, 11, 12}));
    EXPECT_FALSE(comp->SurroundSLDynamicsInMeter->Visible());
    // Mode 5 has no layout of its own. The mode is stored, but the SL meter stays hidden as mode 3
    // left it.
    comp->SetStereoMode(5);
    EXPECT_FALSE(comp->SurroundSLDynamicsInMeter->Visible());
    EXPECT_EQ(comp->StereoMode, 5);

    // A strip widened to 95 pixels moves the legs (95 − 85) / 2 + 2 right.
    comp->SetBounds(comp->Left(), comp->Top(), 95, comp->Height());
    comp->SetStereoMode(6);
    EXPECT_EQ(comp->SurroundLDynamicsInMeter->Left(), 14);
    EXPECT_EQ(comp->SurroundLGRMeter->Left(), 26);
    // The knobs' touch areas span the frame.
    EXPECT_EQ(comp->CompThreshold->TouchRect.Left, 0);
    EXPECT_EQ(comp->CompThreshold->TouchRect.Right, 95);
    EXPECT_EQ(comp->CompGain->TouchRect, (TRect{0, 44, 95, 71}));
    comp->ClearMeters();
    // At rest a reduction meter stands at 255 and an input meter at 0, so clearing must not write
    // one value to both kinds.
    EXPECT_EQ(comp->SurroundLFEGRMeter->Value(), 255);
    EXPECT_EQ(comp->SurroundSRDynamicsInMeter->Value(), 0);
}

// The output strips free the compressor meters of the width they do not show. A frame changed
// to another width afterwards makes no meter from a template that is gone and leaves the legs
// without a meter out; the legs it has show in their places.
TEST_F(DynamicsFrames, CompressorMetersAnOwnerFreedLeaveTheirLegsOut) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 6);
    ASSERT_NE(ch, nullptr);
    using tMeter = tVMeter32* TCompressorFrame::*;
    // The loop at the end checks the visibility of the fields in this list only, so a meter field
    // added to the frame has to be added here too.
    const std::vector<tMeter> all = {
        &TCompressorFrame::DynamicsInMeter,          &TCompressorFrame::LeftDynamicsInMeter,
        &TCompressorFrame::RightDynamicsInMeter,     &TCompressorFrame::DynamicsGR1Meter,
        &TCompressorFrame::SurroundLDynamicsInMeter, &TCompressorFrame::SurroundRDynamicsInMeter,
        &TCompressorFrame::SurroundCDynamicsInMeter, &TCompressorFrame::SurroundSLDynamicsInMeter,
        &TCompressorFrame::SurroundSRDynamicsInMeter, &TCompressorFrame::SurroundLFEDynamicsInMeter,
        &TCompressorFrame::SurroundLGRMeter,         &TCompressorFrame::SurroundRGRMeter,
        &TCompressorFrame::SurroundCGRMeter,         &TCompressorFrame::SurroundSLGRMeter,
        &TCompressorFrame::SurroundSRGRMeter,        &TCompressorFrame::SurroundLFEGRMeter};
    const std::vector<tMeter> surroundTemplates = {
        &TCompressorFrame::SurroundLDynamicsInMeter, &TCompressorFrame::SurroundCDynamicsInMeter,
        &TCompressorFrame::SurroundRDynamicsInMeter, &TCompressorFrame::SurroundLGRMeter,
        &TCompressorFrame::SurroundCGRMeter,         &TCompressorFrame::SurroundRGRMeter};
    const std::vector<tMeter> narrow = {&TCompressorFrame::DynamicsInMeter, &TCompressorFrame::LeftDynamicsInMeter,
                                        &TCompressorFrame::RightDynamicsInMeter, &TCompressorFrame::DynamicsGR1Meter};
    // Shown must be complete: a meter that is not in it has to be hidden. InLefts covers only the
    // first entries of Shown, so the input legs have to come first there.
    struct tStep {
        uint8_t Mode;
        std::vector<tMeter> Shown;
        std::vector<int32_t> InLefts;   // the shown input legs' lefts, in Shown's order
    };
    // First is the mode set before the meters are freed, and Steps are the modes tried afterwards
    // on the same frame.
    struct tCase {
        const char* Name;
        uint8_t First;
        std::vector<tMeter> Freed;
        std::vector<tStep> Steps;
    } const cases[] = {
        {"shown mono, the surround meters freed",
         1,
         surroundTemplates,
         {{6, {}, {}},
          {4, {}, {}},
          {3, {}, {}},
          {2, {&TCompressorFrame::LeftDynamicsInMeter, &TCompressorFrame::RightDynamicsInMeter,
               &TCompressorFrame::DynamicsGR1Meter}, {}},
          {1, {&TCompressorFrame::DynamicsInMeter, &TCompressorFrame::DynamicsGR1Meter}, {}}}},
        {"shown 5.1, the mono and stereo meters freed",
         6,
         narrow,
         {{1, {}, {}},
          {2, {}, {}},
          {6, {&TCompressorFrame::SurroundLDynamicsInMeter, &TCompressorFrame::SurroundRDynamicsInMeter,
               &TCompressorFrame::SurroundCDynamicsInMeter, &TCompressorFrame::SurroundLFEDynamicsInMeter,
               &TCompressorFrame::SurroundSLDynamicsInMeter, &TCompressorFrame::SurroundSRDynamicsInMeter,
               &TCompressorFrame::SurroundLGRMeter, &TCompressorFrame::SurroundRGRMeter,
               &TCompressorFrame::SurroundCGRMeter, &TCompressorFrame::SurroundLFEGRMeter,
               &TCompressorFrame::SurroundSLGRMeter, &TCompressorFrame::SurroundSRGRMeter},
           {7, 9, 10, 11, 12, 13}}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a frame of its own, as freed meters do not come back.
        auto* comp = Strip->Add<TCompressorFrame>();
        Strip->SetChannel(ch);
        // Set before anything is freed, so in the 5.1 case the surround copies have already been
        // made when the mono and stereo meters go.
        comp->SetStereoMode(c.First);
        // As the output strip lets them go.
        for (tMeter m : c.Freed) {
            // The order matters: the strip lets go of the control while it still exists, then the
            // meter is freed, then the field is set to null. The frame can tell from the null that
            // the meter is gone; a stale pointer would be used as a meter.
            Strip->DisconnectControl(*(comp->*m));
            (comp->*m)->Free();
            comp->*m = nullptr;
        }
        // Counted after the meters were freed. It must not change in any step: nothing may be made
        // again, and nothing more may go.
        const int32_t kept = comp->ComponentCount();
        for (const tStep& st : c.Steps) {
            SCOPED_TRACE(int(st.Mode));
            comp->SetStereoMode(st.Mode);
            EXPECT_EQ(comp->StereoMode, st.Mode);
            EXPECT_EQ(comp->ComponentCount(), kept);
            for (tMeter m : c.Freed) EXPECT_EQ(comp->*m, nullptr);
            for (tMeter m : all) {
                const bool shown = std::find(st.Shown.begin(), st.Shown.end(), m) != st.Shown.end();
                // A field that is null cannot be visible, so the other branch makes sure that the
                // table does not expect it to be.
                if (tVMeter32* meter = comp->*m) EXPECT_EQ(meter->Visible(), shown) << meter->Name();
                else EXPECT_FALSE(shown);
            }
            // Reads the positions through the same entries of Shown. In mode 6 these are the
            // ordinary places, so the missing mono and stereo meters do not shift the legs.
            for (size_t i = 0; i < st.InLefts.size(); ++i) EXPECT_EQ((comp->*st.Shown[i])->Left(), st.InLefts[i]) << i;
        }
    }
}

TEST_F(DynamicsFrames, DynamicEQMarkersFollowTheDynamicAndBandOnTallies) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 2);
    ASSERT_NE(ch, nullptr);
    auto* eq = Strip->Add<TEQFrame>();
    Strip->SetChannel(ch);
    // With no band dynamic, the frame shows neither the label nor the markers, only its ordinary
    // parts.
    ExpectShown(*eq, {"EQOnButton", "EQGraphIndicator"},
                {"DynamicLabel", "DynamicIndicator", "DynEQIndicator1", "DynEQIndicator4"});
    // Band 1 dynamic and on, band 3 dynamic and off; bands 2 and 4 static.
    Recall(*ch, mtEQ, 0, 125, 1);
    Recall(*ch, mtEQ, 2, 125, 1);
    Recall(*ch, mtEQ, 0, 3, 1);
    Recall(*ch, mtEQ, 2, 3, 0);
    // One dynamic band is enough to show the label, and the marker of band 2 appears too although
    // that band is static.
    ExpectShown(*eq, {"DynamicLabel", "DynamicIndicator", "DynEQIndicator1", "DynEQIndicator2"}, {});
    // The value of a marker tells the state of its band: 0 is static, 1 is dynamic but off, 2 is
    // dynamic and on.
    const int32_t glyphs[4] = {2, 0, 1, 0};
    for (size_t b = 0; b < 4; ++b) EXPECT_EQ(eq->DynEQIndicators[b]->Value(), glyphs[b]) << "band " << b + 1;
    // A band switched on later shows at once.
    Recall(*ch, mtEQ, 2, 3, 1);
    EXPECT_EQ(eq->DynEQIndicators[2]->Value(), 2);
    // Every dynamic tally at 0 hides label and markers, whatever the bands say.
    Recall(*ch, mtEQ, 0, 125, 0);
    Recall(*ch, mtEQ, 2, 125, 0);
    ExpectShown(*eq, {}, {"DynamicLabel", "DynamicIndicator", "DynEQIndicator1", "DynEQIndicator3"});
    // Band 2 is switched on while no band is dynamic, so this change must not bring its marker
    // back.
    Recall(*ch, mtEQ, 1, 3, 1);
    EXPECT_FALSE(eq->DynEQIndicators[1]->Visible());
    // The safe and back to the design colour.
    Recall(*ch, mtFader, 0, 244, 1);
    EXPECT_EQ(eq->EQLabel->Font().Color(), SafeLabelColour);
    Recall(*ch, mtFader, 0, 244, 0);
    EXPECT_EQ(eq->EQLabel->Font().Color(), eq->LabelColour);
}

TEST_F(DynamicsFrames, OutputStripsShowTheSectionsOfTheirOwnChannels) {
    LoadConsole();
    auto* gate = Strip->Add<TGateFrame>();
    auto* comp = Strip->Add<TCompressorFrame>();
    auto* eq = Strip->Add<TEQFrame>();
    struct tCase {
        uint8_t Kind, StereoMode;
        std::vector<std::string> InMeters;
    };
    // The same frames go through all four channels, and kind or stereo mode changes from row to
    // row, so a binding or meter left from the previous channel would show.
    const tCase cases[] = {
        {5, 1, {"DynamicsInMeter"}},
        {5, 2, {"LeftDynamicsInMeter", "RightDynamicsInMeter"}},
        {6, 2, {"LeftDynamicsInMeter", "RightDynamicsInMeter"}},
        {6, 1, {"DynamicsInMeter"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " mode " << int(c.StereoMode));
        tChannel* ch = ChannelOf(c.Kind, c.StereoMode);
        ASSERT_NE(ch, nullptr);
        Strip->SetChannel(ch);
        // Comes after the channel here, with no second SetChannel: modes 1 and 2 use the left,
        // right and mono meters that the frame already has.
        comp->SetStereoMode(c.StereoMode);
        for (const std::string& m : {std::string("DynamicsInMeter"), std::string("LeftDynamicsInMeter"),
                                     std::string("RightDynamicsInMeter")})
            EXPECT_EQ(Shows(*comp, m), std::find(c.InMeters.begin(), c.InMeters.end(), m) != c.InMeters.end()) << m;
        // Each leg meter shows the channel's own leg, also on a stereo buss.
        EXPECT_EQ(comp->LeftDynamicsInMeter->TagController, ch->FindController(mtDynamics, 0, 48));
        EXPECT_EQ(comp->RightDynamicsInMeter->TagController, ch->FindController(mtDynamics, 0, 52));
        // Rules out that the line above passed because both sides were null.
        EXPECT_NE(comp->RightDynamicsInMeter->TagController, nullptr);
        EXPECT_EQ(comp->CompThreshold->TagController, ch->FindController(mtDynamics, 0, 57));
        EXPECT_EQ(gate->GateThreshold->TagController, ch->FindController(mtDynamics, 3, 14));
        EXPECT_EQ(eq->EQOnButton->TagController, ch->FindController(mtEQ, 0, 2));
        EXPECT_NE(eq->EQOnButton->TagController, nullptr);
        // The de-esser tally of this channel, not of the last one.
        Recall(*ch, mtDynamics, 0, 58, 2);
        EXPECT_TRUE(comp->IsDesser());
        Recall(*ch, mtDynamics, 0, 58, 0);
        EXPECT_FALSE(comp->IsDesser());
    }
}

TEST_F(DynamicsFrames, AFingerAnywhereOnTheGateTurnsItsThresholdAndTheEQKeySwitches) {
    LoadConsole();
    tChannel* ch = ChannelOf(1, 1);
    ASSERT_NE(ch, nullptr);
    auto* gate = Strip->Add<TGateFrame>();
    auto* eq = Strip->Add<TEQFrame>();
    Strip->SetChannel(ch);
    tController* thresh = ch->FindController(mtDynamics, 3, 14);
    tController* eqIn = ch->FindController(mtEQ, 0, 2);
    ASSERT_TRUE(thresh && eqIn);
    // The start depends on the session, so the test checks the number of steps turned and not a
    // fixed position.
    const int32_t before = gate->GateThreshold->Value();
    // Over the readout at the bottom left, far from the knob: up 30 pixels turns it up 30 steps.
    SimulateTouch(*Strip, TTouchAction::Down, 4, 44);
    SimulateTouch(*Strip, TTouchAction::Move, 4, 14);
    SimulateTouch(*Strip, TTouchAction::Up, 4, 14);
    Settle();
    EXPECT_EQ(gate->GateThreshold->Value(), before + 30);
    // The knob counts steps while the controller holds the value on its curve. They are compared
    // through CurveValue, with a small tolerance for float arithmetic.
    EXPECT_NEAR(thresh->Value, gate->GateThreshold->CurveValue(), 0.01f);
    EXPECT_GT(thresh->Value, -20.0f);
    // The EQ's on key below the gate.
    ASSERT_EQ(eqIn->Value, 0);
    // The key's position is relative to the EQ frame, so the frame's top is added to get strip
    // coordinates; the 6 pixels put the finger inside the key's corner.
    const int32_t x = eq->EQOnButton->Left() + 6, y = eq->Top() + eq->EQOnButton->Top() + 6;
    SimulateTouch(*Strip, TTouchAction::Down, x, y);
    SimulateTouch(*Strip, TTouchAction::Up, x, y);
    Settle();
    EXPECT_EQ(eqIn->Value, 1);
    EXPECT_EQ(eq->EQOnButton->Value(), 1);
}

TEST_F(DynamicsFrames, PicturesOfTheSectionsMatchTheirReferences) {
    LoadConsole();
    tChannel* mono = ChannelOf(1, 1);
    tChannel* surround = ChannelOf(1, 6);
    ASSERT_TRUE(mono && surround);
    auto* gate = Strip->Add<TGateFrame>();
    auto* comp = Strip->Add<TCompressorFrame>();
    auto* eq = Strip->Add<TEQFrame>();
    GiveBackground(*gate, *gate->BackgroundBevel, 1);
    GiveBackground(*comp, *comp->BackgroundBevel, 1);
    GiveBackground(*eq, *eq->BackgroundBevel, 1);
    // A case holds the whole state that the pictures depend on. The name also becomes part of the
    // reference names, so renaming a case needs its references renamed.
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t StereoMode;
        float GateMode, CompMode, Meter, Safe;
        bool DynamicEQ;
    };
    // The three rows cover each gate layout and each compressor layout once, and the meter at 128,
    // 255 and 0: some yellow, green, and neither green nor yellow.
    const tCase cases[] = {
        {"mono_gate_comp", mono, 1, 0, 0, 128, 0, false},
        {"mono_comp_desser_safe", mono, 1, 2, 2, 255, 1, true},
        {"surround_duck_multiband", surround, 6, 1, 1, 0, 0, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Strip->SetChannel(c.Channel);
        comp->SetStereoMode(c.StereoMode);
        // Set a second time on purpose: the six-leg mode makes new meters, and only this call
        // binds them to the channel.
        Strip->SetChannel(c.Channel);
        // Every tally is recalled in every case, also when it is 0, because the first two cases
        // share the mono channel and would otherwise inherit each other's state.
        Recall(*c.Channel, mtDynamics, 3, 11, c.GateMode);
        Recall(*c.Channel, mtDynamics, 0, 58, c.CompMode);
        Recall(*c.Channel, mtFader, 0, 245, c.Safe);
        // Band 2 is on in every case, so its marker, when the EQ is dynamic, is drawn in its
        // dynamic and on form.
        Recall(*c.Channel, mtEQ, 1, 3, 1);
        Recall(*c.Channel, mtEQ, 1, 125, c.DynamicEQ ? 1 : 0);
        c.Channel->FindController(mtDynamics, 3, 13)->SetOutputValue(true, true, c.Meter);
        // The pictures are taken only after all recalls and the meter value have reached the
        // frames.
        Settle();
        // The section is put before the case name, so the first case compares the gate with
        // gate_mono_gate_comp and each case uses three references.
        ExpectFramePicture(*gate, std::string("gate_") + c.Name);
        ExpectFramePicture(*comp, std::string("comp_") + c.Name);
        ExpectFramePicture(*eq, std::string("eq_") + c.Name);
    }
}

}  // namespace

} // namespace zx::test_DynamicsFramesTest
