// The output-side frames (buss trim, aux send row, aux and matrix output sections) in a strip
// bound to channels of a loaded console session: their controls, captions and bindings for a
// table of channel kinds, stereo modes and tally values, the meters placed through stereo mode
// round trips with removed meters freed for good, the delay highlight, the safes, fingers on
// the keys, and their pictures against reviewed references.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/SectionFrameSupport.h"
#include "ui/FaderFrame.h"
#include "ui/MeterScales.h"

namespace zx::test_OutputSideFramesTest {

namespace {

using namespace zx::sectionframes;

// Mono and stereo inputs; mono, stereo and 5.1 auxes; mono, stereo and LCRS groups.
tConsoleRec OutputsRec() { return treetest::SmallRec({2, 1}, {2, 1, 0, 0, 0, 1}, {2, 1, 0, 1}); }

// The frame's visible meters as "left/width".
std::vector<std::string> MeterPlaces(const TOutputSectionFrame& F) {
    std::vector<std::string> v;
    // The places come in the order of the leg slots, not from left to right on screen. Slots whose
    // meter was freed are null and are skipped.
    for (const tVMeter32* m : F.Meters)
        if (m && m->Visible()) v.push_back(std::to_string(m->Left()) + "/" + std::to_string(m->Width()));
    return v;
}
// The visible leg labels (and the sub symbol as "*") as "caption@left".
std::vector<std::string> LegLabels(const TOutputSectionFrame& F) {
    std::vector<std::string> v;
    for (const tPXLabel32* l : F.MeterLabels)
        if (l && l->Visible()) v.push_back(l->Caption() + "@" + std::to_string(l->Left()));
    // The sub has a symbol instead of a text label and is held outside MeterLabels, so it is added
    // last.
    if (F.SubMeterSymbol && F.SubMeterSymbol->Visible()) v.push_back("*@" + std::to_string(F.SubMeterSymbol->Left()));
    return v;
}
// Which legs still have their meter, over lamp and label (the sub its symbol): 1 each, or 0
// once freed.
std::string Kept(const TOutputSectionFrame& F) {
    // One character per leg, in slot order. A leg that has lost some of its parts but not all
    // gives '?', which no expected string contains, so a half-freed leg fails the comparison.
    std::string s;
    for (size_t k = 0; k < olCount; ++k) {
        const bool label = k == olSub ? F.SubMeterSymbol != nullptr : F.MeterLabels[k] != nullptr;
        s += F.Meters[k] && F.OverIndicators[k] && label ? '1' : F.Meters[k] || F.OverIndicators[k] || label ? '?' : '0';
    }
    return s;
}

// A control and the module, band and parameter of the channel's controller it should be tied to.
struct tBinding {
    const tIndicator32* Control;
    uint8_t Module, Band, Parameter;
};
// Looks each address up in the channel and compares pointers, so a control bound to the same
// parameter of another channel fails.
void ExpectBindings(const tChannel& Ch, std::initializer_list<tBinding> Bindings) {
    for (const tBinding& b : Bindings) {
        SCOPED_TRACE(b.Control->Name());
        const tController* k = const_cast<tChannel&>(Ch).FindController(b.Module, b.Band, b.Parameter);
        // A fatal failure only leaves this helper: the remaining bindings go unchecked, while the
        // calling test carries on.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(b.Control->TagController, k);
    }
}

class OutputSideFrames : public SectionFrameFixture {
protected:
    // Called first in each test, because ChannelOf and Console need a loaded console with the
    // kinds and modes listed in OutputsRec.
    void Load() { LoadConsole(14, OutputsRec()); }
};

TEST_F(OutputSideFrames, TheBussTrimFrameBindsToAnOutputAndHighlightsTheDelayOnTheSurface) {
    Load();
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    auto* trim = Strip->Add<TBussTrimFrame>();
    // These three captions are read before a channel is set, so they are the design's
    // placeholders.
    EXPECT_EQ(trim->BussLabel->Caption(), "group");
    EXPECT_EQ(trim->DelayTotalReadout->Caption(), "0.00");
    EXPECT_EQ(trim->TrimGainReadout->Caption(), "0.0");
    Strip->SetChannel(aux);
    EXPECT_EQ(trim->HelpContext, mtBussTrim);
    EXPECT_EQ((TPoint{trim->Width(), trim->Height()}), (TPoint{84, 85}));
    EXPECT_EQ(trim->BackgroundBevel->Width(), 85);
    ExpectTalliesOutside(*trim, 1, 87);
    EXPECT_FALSE(trim->InputSafeTallyButton->Enabled());
    EXPECT_FALSE(trim->InputTubeOnButton->Enabled());
    // The gain knob and its readout share one controller, and the safe tally belongs to the fader
    // module, not to the buss trim.
    ExpectBindings(*aux, {{trim->TrimGain, mtBussTrim, 0, 1},
                          {trim->TrimGainReadout, mtBussTrim, 0, 1},
                          {trim->PhaseButton, mtBussTrim, 0, 2},
                          {trim->InputSafeTallyButton, mtFader, 0, 241}});
    EXPECT_EQ(trim->DelayButton->MessageHeader, 0x0907u);
    EXPECT_EQ(trim->InputDelay->MessageHeader, 0x0908u);
    EXPECT_EQ(trim->InputDelayFine->MessageHeader, 0x0917u);
    EXPECT_EQ(trim->DelayTotalReadout->MessageHeader, 0x0918u);
    EXPECT_EQ(trim->InputTubeDrive->MessageHeader, 0x0B12u);
    // The comparison covers order as well as names. InputDelayFine is absent because the coarse
    // delay is the one shown until SwitchDelayAssignment says otherwise.
    EXPECT_EQ(VisibleControls(*trim),
              (std::vector<std::string>{"TrimGain", "PhaseButton", "TrimGainReadout", "DelayButton", "DelayLabel",
                                        "InputDelay", "DelaySamplesReadout", "SamplesLabel", "TrimLabel", "BussLabel",
                                        "BussNumberLabel", "DelayTotalReadoutLabel", "DelayTotalReadout",
                                        "BackgroundBevel", "TrimdBLabel"}));
    EXPECT_EQ(trim->TrimGain->CurveType(), cv_Custom);
    EXPECT_EQ(trim->InputDelay->CurveType(), cv_Sqr);
    EXPECT_FLOAT_EQ(trim->InputDelay->CurveMax(), 1.3f);
    EXPECT_EQ(trim->InputDelayFine->Value(), 127);
    // The design looks: index 0 the samples readout's plain border, 1 the total readout's.
    EXPECT_EQ(trim->AssignedBorder1[1], 9403141u);
    EXPECT_EQ(trim->AssignedBorder2[1], 13880267u);
    // Assigned 2 swaps the coarse knob for the fine one and lights the samples readout, 1 shows
    // the coarse knob and lights the total, and 0 shows the coarse knob with neither lit.
    struct tCase {
        int32_t Assigned;
        bool Coarse, Fine;
        TColor Total, Samples;
    };
    const TColor plain = trim->AssignedBorder1[0], lit = trim->AssignedBorder1[1];
    // If the two colours were equal, the border checks below would pass whichever readout was lit.
    ASSERT_NE(plain, lit);
    for (const tCase& c : {tCase{2, false, true, plain, lit}, tCase{1, true, false, lit, plain},
                           tCase{0, true, false, plain, plain}}) {
        SCOPED_TRACE(c.Assigned);
        // Starting with 2 hides the coarse knob, so the step to 1 also proves that it comes back.
        trim->SwitchDelayAssignment(c.Assigned);
        EXPECT_EQ(trim->InputDelay->Visible(), c.Coarse);
        EXPECT_EQ(trim->InputDelayFine->Visible(), c.Fine);
        EXPECT_EQ(trim->DelayTotalReadout->BorderColour1(), c.Total);
        EXPECT_EQ(trim->DelaySamplesReadout->BorderColour1(), c.Samples);
    }
    // The input safe turns the buss name red and back.
    Recall(*aux, mtFader, 0, 241, 1);
    EXPECT_EQ(trim->BussLabel->Font().Color(), 216u);
    EXPECT_EQ(trim->BussNumberLabel->Font().Color(), 216u);
    Recall(*aux, mtFader, 0, 241, 0);
    EXPECT_EQ(trim->BussLabel->Font().Color(), clBlack);
}

TEST_F(OutputSideFrames, AMillisecondDelayTheatreConsoleTurnsTheCoarseDelayLinear) {
    Load();
    // Both settings are made before the frame is added, since its curve is checked right after
    // creation with no channel set.
    ConsoleMapGlobals().TheatreFlag = true;
    ConsoleMapGlobals().ConsoleRec.LCDoptions |= 0x20;
    auto* trim = Strip->Add<TBussTrimFrame>();
    EXPECT_EQ(trim->InputDelay->CurveType(), cv_Lin);
    // The range shrinks along with the change of curve: 0.255 at most here, against 1.3 on the
    // square curve of an ordinary console.
    EXPECT_FLOAT_EQ(trim->InputDelay->CurveMax(), 0.255f);
    auto* matrix = Strip->Add<TMatrixOutputFrame>();
    // Without these settings the label stays hidden, as the table test of the output sections
    // checks.
    EXPECT_TRUE(matrix->SectionLabel->Visible());
    EXPECT_EQ(matrix->GangButton->Left(), 2);
    EXPECT_EQ(matrix->SafeButton->Left(), 49);
    // The touch area has to move with the key; otherwise a finger would have to land beside the
    // picture of it.
    EXPECT_EQ(matrix->SafeButton->TouchRect.Left, 49);
}

TEST_F(OutputSideFrames, TheAuxSendRowAddressesTheFirstAuxUntilTheStripPointsItAtItsSend) {
    Load();
    tChannel* in = ChannelOf(ctInputs, 1);
    tChannel* aux = Console()->FindChannelID(0x0500);
    ASSERT_TRUE(in && aux);
    auto* sends = Strip->Add<TAuxSendsFrame>();
    EXPECT_EQ(sends->AuxSendLabel->Caption(), "Aux");
    Strip->SetChannel(in);
    // The name shows the first aux's.
    EXPECT_EQ(sends->AuxSendLabel->Caption(), aux->DataRec.Title.str());
    EXPECT_EQ(sends->HelpContext, mtAuxSend);
    EXPECT_EQ((TPoint{sends->Width(), sends->Height()}), (TPoint{85, 252}));
    ExpectTalliesOutside(*sends, 6, 87);
    // The upper half is the channel's ID, 0x0500 for the first aux; then come module 0x0B and
    // parameter 0xFF, which is 255. The check on TagController below looks up that same address in
    // the aux.
    EXPECT_EQ(sends->AuxSendLabel->MessageHeader, 0x05000BFFu);
    EXPECT_EQ(sends->AuxMixSafeTallyButton->MessageHeader, 0x05000CF2u);
    EXPECT_EQ(sends->AuxSendLabel->TagController, aux->FindController(mtBussTrim, 0, 255));
    // Parameter 242 is used twice in this row: this tally follows the aux's own, while
    // AuxSafeTallyButton follows the input's.
    EXPECT_EQ(sends->AuxMixSafeTallyButton->TagController, aux->FindController(mtFader, 0, 242));
    // These controls follow the input that is sending, unlike the name and the mix safe above,
    // which follow the aux.
    ExpectBindings(*in, {{sends->AuxSendGain, mtAuxSend, 0, 1},
                         {sends->AuxSendReadout, mtAuxSend, 0, 1},
                         {sends->AuxOnButton, mtAuxSend, 0, 2},
                         {sends->AuxSendPan, mtAuxSend, 0, 3},
                         {sends->AuxPrePostButton, mtAuxSend, 0, 4},
                         {sends->AuxSafeTallyButton, mtFader, 0, 242}});
    EXPECT_EQ(VisibleControls(*sends),
              (std::vector<std::string>{"AuxSendGain", "AuxSendLabel", "AuxPrePostButton", "AuxSendReadout",
                                        "AuxOnButton", "AuxNodalProcessingIndicator", "AuxSendPan", "ReadoutdB",
                                        "BackgroundBevel"}));
    EXPECT_EQ(sends->LabelColour, sends->AuxSendLabel->Font().Color());
    EXPECT_EQ(sends->AuxSendGain->CurveType(), cv_Log10);
    EXPECT_EQ(sends->AuxSendPan->CurveType(), cv_Custom);
    EXPECT_EQ(sends->AuxSendPan->GradPositions(), tNumberString(1, char(127)));
    EXPECT_EQ(sends->AuxSendPan->TrackColour, 5263440u);
    EXPECT_NE(sends->AuxSendReadout->Color(), clNone);
    // The pre/post key shows each of its six positions by its value.
    EXPECT_EQ(sends->AuxPrePostButton->Caption(), "POST_FADE|PRE_FADE|PRE_MUTE|MID_EQ/DYN|PRE_EQ/DYN|PRE_PROC");
    EXPECT_TRUE(sends->AuxPrePostButton->ValueAltersText);
    for (int32_t v : {5, 1, 0}) {
        Recall(*in, mtAuxSend, 0, 4, static_cast<float>(v));
        EXPECT_EQ(sends->AuxPrePostButton->Value(), v);
    }
    // A finger on a send row's on key is a send assignment, never a switch: the strip hands a
    // send row's touch only to its rotaries.
    tController* on = in->FindController(mtAuxSend, 0, 2);
    const float before = on->Value;
    // The touch is given in the strip's coordinates, so the frame's own top is added to the key's.
    const int32_t x = sends->AuxOnButton->Left() + 6, y = sends->Top() + sends->AuxOnButton->Top() + 6;
    SimulateTouch(*Strip, TTouchAction::Down, x, y);
    SimulateTouch(*Strip, TTouchAction::Up, x, y);
    // Pending changes are let through before the comparison, so a switch that arrived late would
    // still be noticed.
    Settle();
    EXPECT_EQ(on->Value, before);
}

TEST_F(OutputSideFrames, TheOutputSectionsShowTheirControlsAndBindingsForATableOfChannels) {
    Load();
    // Meters and Labels hold what MeterPlaces and LegLabels should return, in slot order with the
    // sub last.
    struct tCase {
        const char* Name;
        bool Aux;
        uint8_t Kind, StereoMode;
        float OutputSafe;
        std::vector<std::string> Meters, Labels;
    };
    const std::vector<std::string> none;
    // Slot order differs from screen order. In 5.1 the slots run L, C, R, Sl, Sr, sub, but their
    // places 21, 42, 30, 62, 71, 50 put them on screen as L, R, C, sub, Sl, Sr. LCRS likewise
    // shows R at 35 before C at 55.
    const tCase cases[] = {
        {"aux mono", true, ctAuxOutputs, 1, 0, {"37/9"}, {"@39"}},
        {"aux stereo", true, ctAuxOutputs, 2, 1, {"37/9", "53/9"}, {"L@39", "R@54"}},
        {"aux 5.1", true, ctAuxOutputs, 6, 0, {"21/7", "42/7", "30/7", "62/7", "71/7", "50/7"},
         {"L@23", "C@43", "R@31", "Sl@63", "Sr@70", "*@51"}},
        {"matrix mono", false, ctMatrixOutputs, 1, 0, {"37/9"}, {"@38"}},
        {"group stereo", false, ctGroupOutputs, 2, 1, {"37/9", "53/9"}, {"L@38", "R@54"}},
        {"group LCRS", false, ctGroupOutputs, 4, 0, {"21/9", "55/9", "35/9", "69/9"}, {"L@23", "C@56", "R@36", "S@71"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tChannel* ch = ChannelOf(c.Kind, c.StereoMode);
        ASSERT_NE(ch, nullptr);
        // A fresh strip each: the frames free the meters a narrower mode removes.
        Strip->Free();
        Strip = CreateForm<TSectionStripForm>(Form);
        Strip->SetBounds(0, 0, 85, 900);
        Strip->Show();
        // Aux and matrix frames share this base, so after creation one set of checks serves both.
        TOutputSectionFrame* f = nullptr;
        if (c.Aux) {
            auto* aux = Strip->Add<TAuxOutputFrame>();
            // The meters are placed before the channel is set, and the later checks of places show
            // that binding leaves them there.
            aux->PositionMeters(c.StereoMode);
            f = aux;
        } else {
            auto* matrix = Strip->Add<TMatrixOutputFrame>();
            matrix->PositionMeters(c.StereoMode, false);
            f = matrix;
        }
        EXPECT_EQ(f->MultiLinkButton->Value(), 15);
        Strip->SetChannel(ch);
        Recall(*ch, mtFader, 0, 249, c.OutputSafe);
        EXPECT_EQ(f->HelpContext, mtOutputRouting);
        EXPECT_EQ(f->Width(), c.Aux ? 83 : 85);
        EXPECT_EQ(f->Height(), 384);
        EXPECT_EQ(MeterPlaces(*f), c.Meters);
        EXPECT_EQ(LegLabels(*f), c.Labels);
        // The frame remembers the mode it last placed its meters for.
        EXPECT_EQ(f->PositionedMetersToMode, c.StereoMode);
        EXPECT_EQ(f->OutputLabel->Font().Color(), c.OutputSafe != 0 ? 216u : clBlack);
        ExpectTalliesOutside(*f, 2, 87);
        // These addresses hold for aux, matrix and group channels alike; only visibility and
        // enabling differ below.
        ExpectBindings(*ch, {{f->MuteButton, mtFader, 0, 34},
                             {f->KillButton, mtFader, 0, 2},
                             {f->CGMuteButton, mtFader, 0, 28},
                             {f->FaderTotReadout, mtFader, 0, 8},
                             {f->ChannelLabel, mtBussTrim, 0, 255},
                             {f->ControlGroupsLabel, mtFader, 0, 27},
                             {f->GangButton, mtFader, 0, 5},
                             {f->SafeButton, mtFader, 0, 240},
                             {f->OutputSafeTallyButton, mtFader, 0, 249},
                             {f->FaderSafeTallyButton, mtFader, 0, 246}});
        // Module 0x0E with parameter 0x40, which is 64. The over lamp of the same leg is 8 higher,
        // at 0x48.
        EXPECT_EQ(f->Meters[olLeft]->MessageHeader, 0x0E40u);
        EXPECT_EQ(f->LeftOverIndicator->MessageHeader, 0x0E48u);
        EXPECT_EQ(f->OutputRouteLabel->MessageHeader, 0x0EFEu);
        EXPECT_EQ(f->ChannelLabel->Caption(), ch->DataRec.Title.str());
        EXPECT_EQ(f->UnfoldButton->Caption(), "unfold");
        EXPECT_EQ(f->FXOutputButton->Caption(), "    output");
        EXPECT_EQ(f->SafeButton->Caption(), "SAFE|SAFED");
        // The aux strips have their own gang and safe and no aux-sends key.
        EXPECT_EQ(f->GangButton->Visible(), c.Aux);
        EXPECT_EQ(f->SafeButton->Enabled(), c.Aux);
        EXPECT_EQ(f->AuxSendsButton->Visible(), !c.Aux);
        EXPECT_FALSE(f->MultiLinkButton->Visible());
        EXPECT_TRUE(f->CGMuteButton->TouchRect.IsEmpty());
        EXPECT_FALSE(f->CGMuteButton->UseMouse);
        EXPECT_FALSE(f->UnfoldButton->DownNotify);
        // Legs that the mode does not use have been freed and leave null slots: in mono five of
        // the six are empty.
        for (const tIndicator32* o : f->OverIndicators)
            if (o) { EXPECT_TRUE(o->TouchRect.IsEmpty()) << o->Name(); }
        // Shown and held back as designed; the over lamps wait for the strip.
        const std::vector<std::string> visible = VisibleControls(*f);
        // Looks in the list taken once above, so the three loops below judge the same state of the
        // frame.
        auto shown = [&](const char* Name) { return std::find(visible.begin(), visible.end(), Name) != visible.end(); };
        for (const char* name : {"BackgroundBevel", "UnfoldButton", "FXOutputButton", "MuteButton", "KillButton",
                                 "CGMuteButton", "FaderTotReadout", "FaderTotdBLabel", "ChannelLabel", "OutputLabel",
                                 "OutputRouteLabel", "CGLabel", "ControlGroupsLabel", "MeterScale"})
            EXPECT_TRUE(shown(name)) << name;
        for (const char* name : {"MultiLinkButton", "ExternalButton", "HardMuteBevel", "SectionLabel",
                                 "LeftOverIndicator", "CentreOverIndicator", "OutputSafeTallyButton"})
            EXPECT_FALSE(shown(name)) << name;
        // The talk controls exist in the shared base, but only an aux strip shows them.
        for (const char* name : {"TalkSendGain", "TalkDimGain", "TalkToAuxButton", "TalkSendReadout", "TalkDimReadout"})
            EXPECT_EQ(shown(name), c.Aux) << name;
    }
}

TEST_F(OutputSideFrames, MetersRemovedByANarrowerModeAreFreedAndAWiderModeOnlyMovesTheRest) {
    Load();
    tChannel* surround = ChannelOf(ctAuxOutputs, 6);
    ASSERT_NE(surround, nullptr);
    auto* aux = Strip->Add<TAuxOutputFrame>();
    Strip->SetChannel(surround);
    ASSERT_NE(aux->MeterScale, nullptr);
    // The starting place is kept because the steps below give the scale's shift from here, not
    // from the step before.
    const int32_t scale = aux->MeterScale->Left();
    // The scale ends one pixel short of the left meter, which starts at 21.
    EXPECT_EQ(scale, 21 - aux->MeterScale->Width() - 1);
    struct tStep {
        uint8_t Mode;
        std::vector<std::string> Meters, Labels;
        std::string Kept;
        // Mono moves the left leg from 21 to 37, and the scale goes with it by 16.
        int32_t ScaleMove;
    };
    // Mono, 5.1, stereo, 5.1: mono frees all but the left leg, which sits at the centre; the
    // wider modes narrow and move what is left.
    const tStep steps[] = {
        {1, {"37/9"}, {"@39"}, "100000", 16},
        {6, {"37/7"}, {"@39"}, "100000", 16},
        {2, {"37/7"}, {"@39"}, "100000", 16},
        {6, {"37/7"}, {"@39"}, "100000", 16},
    };
    // The same frame runs through the steps. Once mode 6 has narrowed the meter from 9 to 7, the
    // stereo step leaves it at 7.
    for (const tStep& s : steps) {
        SCOPED_TRACE(int(s.Mode));
        aux->PositionMeters(s.Mode);
        EXPECT_EQ(MeterPlaces(*aux), s.Meters);
        EXPECT_EQ(LegLabels(*aux), s.Labels);
        EXPECT_EQ(Kept(*aux), s.Kept);
        EXPECT_EQ(aux->MeterScale->Left(), scale + s.ScaleMove);
        // The remaining meter is still bound, and a new standard reaches it alone.
        EXPECT_EQ(aux->LeftAuxMeter->TagController, surround->FindController(mtOutputRouting, 0, 64));
        // Nothing is checked afterwards: the point is that the call gets past the five empty
        // slots.
        aux->SetMeterStandard(1);
    }

    // A fresh frame: stereo keeps left and right about the centre; the same mode again changes
    // nothing; 5.1 moves the remaining two and shows nothing it freed.
    Strip->Free();
    Strip = CreateForm<TSectionStripForm>(Form);
    Strip->SetBounds(0, 0, 85, 900);
    // The old frame went with its strip, so aux is pointed at the new one before anything else
    // uses it.
    aux = Strip->Add<TAuxOutputFrame>();
    aux->PositionMeters(2);
    EXPECT_EQ(MeterPlaces(*aux), (std::vector<std::string>{"37/9", "53/9"}));
    // Slots 0 and 2 are left and right; the centre lies between them in slot 1 and is gone.
    EXPECT_EQ(Kept(*aux), "101000");
    EXPECT_EQ(aux->MeterScale->Left(), scale + 16);
    // Moved by hand to a place the layout would not choose. If the second call with mode 2 placed
    // the meters again, 40 would turn back into 37.
    aux->LeftAuxMeter->SetLeft(40);
    aux->PositionMeters(2);
    EXPECT_EQ(aux->LeftAuxMeter->Left(), 40);
    aux->PositionMeters(6);
    // The right meter moves from 53 to 30 and both narrow to 7, while the left one stays at the 40
    // set by the test.
    EXPECT_EQ(MeterPlaces(*aux), (std::vector<std::string>{"40/7", "30/7"}));
    EXPECT_EQ(LegLabels(*aux), (std::vector<std::string>{"L@39", "R@31"}));
    // 7.1 moves the scale 3 left and the legs to their 7.1 places.
    aux->PositionMeters(8);
    EXPECT_EQ(MeterPlaces(*aux), (std::vector<std::string>{"40/7", "50/7"}));
    // The scale stood 16 to the right of its start, and 16 - 3 gives 13.
    EXPECT_EQ(aux->MeterScale->Left(), scale + 13);
}

TEST_F(OutputSideFrames, TheMatrixFrameOfTheSoloStripHidesRemovedMetersAndPlacesThemAgainOnRequest) {
    Load();
    tChannel* lcrs = ChannelOf(ctGroupOutputs, 4);
    ASSERT_NE(lcrs, nullptr);
    auto* m = Strip->Add<TMatrixOutputFrame>();
    // Set before any placement, so that the first narrower mode already hides its unused legs
    // instead of freeing them.
    m->RetainUnusedMeters = true;
    Strip->SetChannel(lcrs);
    // Used for the expected scale places, which lie one pixel and the scale's width to the left of
    // the first leg.
    const int32_t w = m->MeterScale->Width();
    struct tStep {
        uint8_t Mode;
        std::vector<std::string> Meters, Labels;
        // The scale follows the left leg, from 37 in the first two steps to 42 in the last two.
        int32_t Scale;
    };
    // Mono, 5.1, stereo, 5.1: nothing is freed; the removed legs are hidden, the 5.1 legs the
    // strip does not show again stay hidden.
    const tStep steps[] = {
        {1, {"37/9"}, {"@38"}, 37 - w - 1},
        {6, {"37/7", "71/7", "50/7"}, {"@38", "Sr@70", "*@51"}, 37 - w - 1},
        {2, {"42/7"}, {"@43"}, 42 - w - 1},
        {6, {"42/7", "71/7", "50/7"}, {"@43", "Sr@70", "*@51"}, 42 - w - 1},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(int(s.Mode));
        m->PositionMeters(s.Mode, false);
        EXPECT_EQ(MeterPlaces(*m), s.Meters);
        EXPECT_EQ(LegLabels(*m), s.Labels);
        // All six legs keep their meter, lamp and label in each step, however few are visible.
        EXPECT_EQ(Kept(*m), "111111");
        EXPECT_EQ(m->MeterScale->Left(), s.Scale);
    }
    // The strip shows them all again and asks for a new placement: LCRS.
    for (tVMeter32* meter : m->Meters) meter->SetVisible(true);
    m->PositionedMetersToMode = 0;
    m->PositionMeters(4, false);
    // The meters are still 7 wide from the 5.1 step, whereas a fresh frame shows LCRS with meters
    // 9 wide.
    EXPECT_EQ(MeterPlaces(*m), (std::vector<std::string>{"42/7", "55/7", "35/7", "62/7"}));

    // A member strip's mono meter stays where it is with its label centred; without the solo
    // strip's request a removed meter is freed.
    auto* member = Strip->Add<TMatrixOutputFrame>();
    member->PositionMeters(1, true);
    // The true passed above keeps the meter at the left leg's place of 21; with false a mono meter
    // goes to 37.
    EXPECT_EQ(MeterPlaces(*member), (std::vector<std::string>{"21/9"}));
    EXPECT_EQ(member->LeftMeterLabel->Alignment(), taCenter);
    EXPECT_EQ(member->LeftMeterLabel->Left(), 23);
    // RetainUnusedMeters was not set on this second frame, so the other five legs are freed.
    EXPECT_EQ(Kept(*member), "100000");
    // The meter's named pointer has to be cleared as well as its slot in Meters, or it would
    // dangle.
    EXPECT_EQ(member->CentreMatrixLargeMeter, nullptr);
    // As with the aux frame, the call has to cope with five empty slots.
    member->SetMeterStandard(2);
}

TEST_F(OutputSideFrames, FingersOnTheOutputSectionReachTheChannel) {
    Load();
    tChannel* aux = ChannelOf(ctAuxOutputs, 2);
    ASSERT_NE(aux, nullptr);
    auto* f = Strip->Add<TAuxOutputFrame>();
    f->PositionMeters(2);
    Strip->SetChannel(aux);
    tController* mute = aux->FindController(mtFader, 0, 34);
    tController* talk = aux->FindController(mtFader, 0, 30);
    tController* dim = aux->FindController(mtFader, 0, 32);
    ASSERT_TRUE(mute && talk && dim);
    // A full press and release at one point of the strip. It settles the changes, so the caller
    // can read the controller at once.
    auto tap = [this](int32_t X, int32_t Y) {
        SimulateTouch(*Strip, TTouchAction::Down, X, Y);
        SimulateTouch(*Strip, TTouchAction::Up, X, Y);
        Settle();
    };
    tap(f->MuteButton->Left() + 16, f->MuteButton->Top() + 6);
    // The tap must reach the channel's controller, and the key itself must show the new state.
    EXPECT_EQ(mute->Value, 1);
    EXPECT_EQ(f->MuteButton->Value(), 1);
    // The output key lights while held and goes off on its release.
    const int32_t ox = f->FXOutputButton->Left() + 30, oy = f->FXOutputButton->Top() + 10;
    // Press and release are sent apart because the lit state exists only between them; tap would
    // miss it.
    SimulateTouch(*Strip, TTouchAction::Down, ox, oy);
    EXPECT_EQ(f->FXOutputButton->Value(), 1);
    SimulateTouch(*Strip, TTouchAction::Up, ox, oy);
    EXPECT_EQ(f->FXOutputButton->Value(), 0);
    // The talk area is split: a drag on its left half turns the level, on its right half the
    // dim, even over the talk key and readouts.
    struct tDrag {
        // X picks the half and Dy the direction. The level can only rise from its bottom, so it is
        // dragged up by 20; the dim can only fall from its top, so it is dragged down.
        int32_t X, Dy;
        tRotary32* Knob;
        tRotary32* Other;
    };
    // The level starts at the bottom, the dim at the top.
    for (const tDrag& d : {tDrag{12, -20, f->TalkSendGain, f->TalkDimGain}, tDrag{70, 20, f->TalkDimGain, f->TalkSendGain}}) {
        SCOPED_TRACE(d.Knob->Name());
        const int32_t before = d.Knob->Value(), other = d.Other->Value();
        // The press at y 240 is inside the area from 210 to 258. The dim's drag goes on to 260,
        // just below it, and must still turn the knob: the press decides who owns the finger.
        SimulateTouch(*Strip, TTouchAction::Down, d.X, 240);
        SimulateTouch(*Strip, TTouchAction::Move, d.X, 240 + d.Dy);
        SimulateTouch(*Strip, TTouchAction::Up, d.X, 240 + d.Dy);
        Settle();
        EXPECT_NE(d.Knob->Value(), before);
        // The neighbour must not move, or the two halves would overlap.
        EXPECT_EQ(d.Other->Value(), other);
    }
    // The two areas meet at x 42, so a press at 12 belongs to the level and one at 70 to the dim.
    EXPECT_EQ(f->TalkSendGain->TouchRect, (TRect{0, 210, 42, 258}));
    EXPECT_EQ(f->TalkDimGain->TouchRect, (TRect{42, 210, 85, 258}));
    // What the channel receives is the value after the knob's curve, as the strip's other users of
    // the controller expect it in the curve's units.
    EXPECT_FLOAT_EQ(talk->Value, f->TalkSendGain->CurveValue());
    EXPECT_FLOAT_EQ(dim->Value, f->TalkDimGain->CurveValue());
}

TEST_F(OutputSideFrames, PicturesOfTheFramesMatchTheirReferences) {
    Load();
    // Kind and StereoMode choose the channel, and for the output sections StereoMode also sets the
    // meter layout. DelayAssigned matters only to the buss trim.
    struct tCase {
        const char* Picture;
        int32_t Frame;   // 0 buss trim, 1 aux send row, 2 aux output, 3 matrix output
        uint8_t Kind, StereoMode;
        float Safe, Mute;
        int32_t DelayAssigned;
    };
    const tCase cases[] = {
        {"buss_trim_aux", 0, ctAuxOutputs, 1, 0, 0, 1},
        {"buss_trim_group_safe", 0, ctGroupOutputs, 2, 1, 0, 2},
        {"aux_send_mono", 1, ctInputs, 1, 0, 0, 0},
        {"aux_output_mono", 2, ctAuxOutputs, 1, 0, 1, 0},
        {"aux_output_stereo_safe", 2, ctAuxOutputs, 2, 1, 0, 0},
        {"aux_output_surround", 2, ctAuxOutputs, 6, 0, 0, 0},
        {"matrix_output_mono", 3, ctMatrixOutputs, 1, 0, 0, 0},
        {"matrix_output_lcrs_safe", 3, ctGroupOutputs, 4, 1, 1, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Picture);
        tChannel* ch = ChannelOf(c.Kind, c.StereoMode);
        ASSERT_NE(ch, nullptr);
        // Each picture starts from a new strip, so no frame, freed meter or background of the last
        // case can show in it.
        Strip->Free();
        Strip = CreateForm<TSectionStripForm>(Form);
        Strip->SetBounds(0, 0, 85, 900);
        Strip->Show();
        // The switch builds different frame types; these two pointers carry what the common steps
        // after it need.
        TTouchFrame* frame = nullptr;
        tPXBevel32* bevel = nullptr;
        switch (c.Frame) {
        case 0: {
            auto* f = Strip->Add<TBussTrimFrame>();
            f->SwitchDelayAssignment(c.DelayAssigned);
            frame = f, bevel = f->BackgroundBevel;
            break;
        }
        case 1: {
            auto* f = Strip->Add<TAuxSendsFrame>();
            // The row's design height is 252, six times 42; the picture shows just the first 42
            // pixels.
            f->SetHeight(42);
            frame = f, bevel = f->BackgroundBevel;
            break;
        }
        case 2: {
            auto* f = Strip->Add<TAuxOutputFrame>();
            f->PositionMeters(c.StereoMode);
            frame = f, bevel = f->BackgroundBevel;
            break;
        }
        default: {
            auto* f = Strip->Add<TMatrixOutputFrame>();
            f->PositionMeters(c.StereoMode, false);
            frame = f, bevel = f->BackgroundBevel;
        }
        }
        // The background is given before the channel is set. An input passes 1 here, and the
        // output kinds pass their own value.
        GiveBackground(*frame, *bevel, c.Kind == ctInputs ? 1 : c.Kind);
        Strip->SetChannel(ch);
        // Both safes are set for every frame: 241 turns the buss trim's name red and 249 the
        // output section's label.
        for (uint8_t safe : {241, 249}) Recall(*ch, mtFader, 0, safe, c.Safe);
        Recall(*ch, mtFader, 0, 34, c.Mute);
        // Taken last, when the channel, safes and mute have all been applied.
        ExpectFramePicture(*frame, c.Picture);
    }
}

TEST_F(OutputSideFrames, TheBlankStripKeepsItsDesignOnTheBlankBackground) {
    Load();
    auto* blank = CreateForm<TBlankChannelForm>(Form);
    EXPECT_EQ(blank->Parent(), Form);
    EXPECT_EQ(blank->Width(), 85);
    EXPECT_EQ(blank->Color(), clBlack);
    // Two names for one frame: a change made through either pointer shows in both.
    EXPECT_EQ(blank->MainFaderFrame, blank->FaderMuteFrame);
    EXPECT_EQ(blank->BackgroundBevel->BoundsRect(), (TRect{0, 0, 85, 770}));
    EXPECT_EQ(blank->BackgroundBevel->BorderSize(), 0);
    TFaderMuteFrame& fader = *blank->FaderMuteFrame;
    // The fader frame starts at 769 while the background runs to 770, so they overlap by one pixel
    // row.
    EXPECT_EQ(fader.BoundsRect(), (TRect{0, 769, 85, 769 + 338}));
    EXPECT_EQ(fader.Color(), 3158064u);
    EXPECT_EQ(fader.BackgroundBevel->Width(), 84);
    EXPECT_EQ(fader.Fader->GradColour(), 4210752u);
    EXPECT_EQ(fader.Fader->Mark2Pos, 17);
    EXPECT_FALSE(fader.GradLabel->Visible());
    EXPECT_FALSE(fader.GradLabel->Enabled());
    EXPECT_EQ(fader.GradLabel->Font().Color(), clGray);
    // Both backgrounds come from the blank kind: the strip's and the fader frame's (bright).
    ASSERT_NE(blank->BackgroundBevel->Background(), nullptr);
    EXPECT_EQ(blank->BackgroundBevel->Background()->Height(), 770);
    ASSERT_NE(fader.BackgroundBevel->Background(), nullptr);
    // Fetched separately by name and at the same height of 770, to compare with what the strip
    // holds.
    const TBitmap32* expected = GetFormBackground("BlankChannelForm", -1, 770, false, false);
    ASSERT_NE(expected, nullptr);
    // One pixel near the middle stands for the whole background here; the picture below compares
    // the rest.
    EXPECT_EQ(blank->BackgroundBevel->Background()->Pixel(40, 400), expected->Pixel(40, 400));
    // No channel was ever set, and creating the form must not pick one.
    EXPECT_EQ(blank->Channel, nullptr);
    // No title bar: nothing at the top takes a touch.
    EXPECT_FALSE(blank->CloseButton->Visible());
    Form->Show();
    blank->Show();
    blank->SetTop(0);
    ExpectFramePicture(*blank, "blank_strip");
    // This form is not the fixture's Strip, so the test frees it itself.
    blank->Free();
}

}  // namespace

} // namespace zx::test_OutputSideFramesTest
