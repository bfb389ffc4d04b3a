// The aux strip on a loaded console session's busses: its output frame and the rows it starts
// with, meters and leg labels of folded and unfolded channels, the aux-sends key, the talk
// knobs' key, the gang and link glyphs; made by the surface layer's path, drawn against reviewed
// pictures, and on the surface emulator its talk row (TALK held or latched across the tick
// counter's wrap) and the processing section's hard-mute and safe keys of the surface it is
// given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/AuxChannel.h"
#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/InputFrames.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/SharedState.h"
#include "modules/FaderModule.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/TestHex.h"
#include "tests/channel_forms/OutputStripSupport.h"
#include "tests/channel_forms/SectionFrameSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_AuxChannelTest {

namespace {

constexpr TColor Blue = 0xFF0000, Black = 0x000000;

using testsupport::AuxRec;
using testsupport::TalkingAux;

std::string Bounds(const TControl& C) {
    return std::to_string(C.Left()) + "," + std::to_string(C.Top()) + " " + std::to_string(C.Width()) + "x" +
           std::to_string(C.Height());
}

class AuxStrip : public sectionframes::SectionFrameFixture {
protected:
    void SetUp() override {
        SectionFrameFixture::SetUp();
        LoadConsole(14, AuxRec());
    }
    void TearDown() override {
        for (TChannelForm* f : Strips) f->Free();
        Strips.clear();
        SectionFrameFixture::TearDown();
    }
    // A strip showing Channel at the width Mode, as the surface layer makes it.
    TAuxChannelForm& Show(tChannel* Channel, uint8_t Mode) {
        auto* f = CreateForm<TAuxChannelForm>(Form);
        Strips.push_back(f);
        f->SetParent(Form);
        f->SetBounds(0, 0, 85, 1105);
        f->DisplayStereoMode = Mode;
        f->SetChannel(Channel);
        f->Show();
        return *f;
    }
    std::vector<TChannelForm*> Strips;
};

TEST_F(AuxStrip, TheAuxFrameSitsBelowTheColumnAndTheStripStartsWithItsRows) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TAuxChannelForm& f = Show(aux, 1);
    TAuxOutputFrame& out = *f.AuxOutputFrame;
    EXPECT_EQ(f.Width(), 85);
    EXPECT_EQ(Bounds(out), "0,385 84x384");
    EXPECT_EQ(f.BussTrimFrame->Width(), 85);
    EXPECT_EQ(f.FiltersFrame->Color(), clNone);
    // Buss trim, all compressor thresholds, gate threshold, talk level.
    EXPECT_EQ(f.AssignedRowIDs, (std::array<int32_t, 4>{2817, 1337, 197902, 3102}));
    EXPECT_EQ(f.ChannelLabel, out.ChannelLabel);
    EXPECT_EQ(f.MainFaderFrame, f.FaderMuteFrame);
    EXPECT_EQ(f.FXButton, out.FXOutputButton);
    EXPECT_EQ(f.ExtButton, out.ExternalButton);
    const TRect k = out.UnfoldButton->BoundsRect();
    for (const tPXButton32* b : {out.UnfoldButton, out.AuxSendsButton}) {
        EXPECT_EQ(b->TouchRect.Left, k.Left - 6);
        EXPECT_EQ(b->TouchRect.Top, k.Top - 4);
        EXPECT_EQ(b->TouchRect.Right, k.Right + 6);
        EXPECT_EQ(b->TouchRect.Bottom, k.Bottom + 10);
    }
    // The safe tallies only show; nothing of the strip listens to them.
    EXPECT_FALSE(out.OutputSafeTallyButton->OnValueChange);
    EXPECT_FALSE(out.FaderSafeTallyButton->OnValueChange);
}

// Mono shows only the left meter and over lamp, unnamed; a folded stereo aux colours its on-top
// leg; a leg strip names its leg, blue when it is the buss's on-top leg, with link for gang.
TEST_F(AuxStrip, MetersAndLegLabelsFollowTheWidthShown) {
    tChannel* mono = ChannelOf(ctAuxOutputs, 1);
    tChannel* stereo = ChannelOf(ctAuxOutputs, 2);
    ASSERT_TRUE(mono && stereo);
    // The stereo aux's second leg, its first buss-leg channel.
    tChannel* right = Console()->FindChannelID(stereo->DataRec.BussID);
    ASSERT_NE(right, nullptr);
    {
        TAuxOutputFrame& out = *Show(mono, 1).AuxOutputFrame;
        EXPECT_FALSE(out.UnfoldButton->Visible());
        ASSERT_NE(out.LeftMeterLabel, nullptr);
        EXPECT_EQ(out.LeftMeterLabel->Caption(), "");
        for (int32_t leg = olCentre; leg < olCount; ++leg) {
            EXPECT_EQ(out.Meters[static_cast<size_t>(leg)], nullptr) << leg;
            EXPECT_EQ(out.OverIndicators[static_cast<size_t>(leg)], nullptr) << leg;
        }
        EXPECT_NE(out.Meters[olLeft], nullptr);
        EXPECT_NE(out.OverIndicators[olLeft], nullptr);
        EXPECT_TRUE(out.GangButton->Visible());
        EXPECT_FALSE(out.MultiLinkButton->Visible());
    }
    struct tCase {
        const char* Name;
        uint8_t OnTop;
        TColor Left, Right, Leg2;
    } const cases[] = {{"left on top", 0, Blue, Black, Black}, {"right on top", 1, Black, Blue, Blue}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        stereo->DataRec.OnTopIndex = c.OnTop;
        TAuxOutputFrame& folded = *Show(stereo, 2).AuxOutputFrame;
        EXPECT_TRUE(folded.UnfoldButton->Visible());
        ASSERT_TRUE(folded.LeftMeterLabel && folded.RightMeterLabel);
        EXPECT_EQ(folded.LeftMeterLabel->Font().Color(), c.Left);
        EXPECT_EQ(folded.RightMeterLabel->Font().Color(), c.Right);
        ASSERT_NE(folded.Meters[olRight], nullptr);
        EXPECT_NE(folded.Meters[olRight]->TagController, nullptr);

        TAuxOutputFrame& leg = *Show(right, 1).AuxOutputFrame;
        ASSERT_NE(leg.LeftMeterLabel, nullptr);
        EXPECT_EQ(leg.LeftMeterLabel->Caption(), "R");
        EXPECT_EQ(leg.LeftMeterLabel->Font().Color(), c.Leg2);
        // The label, 14 wide and centred, stands under its meter.
        ASSERT_NE(leg.Meters[olLeft], nullptr);
        EXPECT_EQ(leg.LeftMeterLabel->Width(), 14);
        EXPECT_EQ(leg.LeftMeterLabel->Alignment(), taCenter);
        EXPECT_NEAR(leg.LeftMeterLabel->Left() + 7, leg.Meters[olLeft]->Left() + 4.5, 1);
        EXPECT_FALSE(leg.GangButton->Visible());
        EXPECT_TRUE(leg.MultiLinkButton->Visible());
        EXPECT_FALSE(leg.UnfoldButton->Visible());
    }
    stereo->DataRec.OnTopIndex = 0;
}

TEST_F(AuxStrip, TheAuxSendsKeyShowsForAGroupShownMonoAndForAGroupsLeg) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    tChannel* stereoGroup = ChannelOf(ctGroupOutputs, 2);
    tChannel* stereoAux = ChannelOf(ctAuxOutputs, 2);
    ASSERT_TRUE(aux && group && stereoGroup && stereoAux);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t Mode;
        bool AuxSends, FXOutput;
    } const cases[] = {
        {"mono group", group, 1, true, true},
        {"mono aux", aux, 1, false, true},
        {"stereo aux", stereoAux, 2, false, true},
        {"5.1 aux", ChannelOf(ctAuxOutputs, 6), 6, false, false},
        {"stereo group folded", stereoGroup, 2, false, true},
        {"leg of a group", Console()->FindChannelID(stereoGroup->DataRec.BussID), 1, true, true},
        {"leg of an aux", Console()->FindChannelID(stereoAux->DataRec.BussID), 1, false, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Channel, nullptr);
        TAuxOutputFrame& out = *Show(c.Channel, c.Mode).AuxOutputFrame;
        EXPECT_EQ(out.AuxSendsButton->Visible(), c.AuxSends);
        EXPECT_EQ(out.FXOutputButton->Visible(), c.FXOutput);
    }
}

// The talk level and dim knobs share their surface key with TALK; other knobs are the output
// strip's.
TEST_F(AuxStrip, TheTalkKnobsShareTheirKeyWithTalk) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TAuxChannelForm& f = Show(aux, 1);
    tIndicator32* talk = f.AuxOutputFrame->TalkToAuxButton;
    struct tCase {
        uint32_t Header;
        bool Talk;
    } const cases[] = {{0x0C1E, true}, {0x0C20, true}, {0x0C1F, false}, {0x0B1E, false}, {0x0C21, false}};
    for (const tCase& c : cases) EXPECT_EQ(f.GetAssociatedButton(c.Header) == talk, c.Talk) << std::hex << c.Header;
    TAuxChannelForm& empty = Show(nullptr, 1);
    EXPECT_NE(empty.GetAssociatedButton(0x0C1E), empty.AuxOutputFrame->TalkToAuxButton);
}

// The gang key shows the gang's glyph, the link key the link group's counted down, each wrapping
// after the last glyph; a key of one glyph has nothing to divide by and stays off.
TEST_F(AuxStrip, TheGangAndLinkKeysShowTheirGlyphs) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    TAuxChannelForm& f = Show(aux, 1);
    tPXButton32& gang = *f.AuxOutputFrame->GangButton;
    tPXButton32& link = *f.AuxOutputFrame->MultiLinkButton;
    struct tCase {
        uint8_t Member;
        uint16_t Glyphs;
        int32_t Gang, Link;
    } const cases[] = {{0, 16, 0, 0}, {1, 16, 1, 15}, {15, 16, 15, 1}, {16, 16, 1, 15},
                       {17, 16, 2, 14}, {3, 2, 1, 1}, {5, 1, 0, 0}, {5, 0, 0, 0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Member) + " of " + std::to_string(c.Glyphs));
        aux->DataRec.GangMember = c.Member;
        aux->DataRec.MultiLinked = c.Member;
        gang.SetNumGlyphs(c.Glyphs);
        link.SetNumGlyphs(c.Glyphs);
        gang.SetValue(9);
        link.SetValue(9);
        f.AuxOutputFrameGangButtonChange(&gang);
        f.AuxOutputFrameMultiLinkButtonChange(&link);
        EXPECT_EQ(gang.Value(), c.Gang);
        EXPECT_EQ(link.Value(), c.Link);
    }
    aux->DataRec.GangMember = 0;
    aux->DataRec.MultiLinked = 0;
}

// ---- The surface layer's path ----

class AuxStripOnTheSurface : public stripformstest::StripForms {
protected:
    AuxStripOnTheSurface() { SessionRecord = AuxRec(); }
    void TearDown() override {
        SurfaceCommandState().SecondFunctionSet = 0;
        Shared().ConsoleTickCounter = 0;
        StripForms::TearDown();
    }
    // The strip the surface layer makes for Channel on strip 1 of bank B, shown.
    TAuxChannelForm* ShowOnStrip1(tChannel* Channel) {
        CloseBankStripForms(BankB);
        tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
        bank->ChannelIDs.fill(0);
        bank->ChannelIDs[0] = Channel->DataRec.ID;
        SwitchTo(0, 1);
        SwitchTo(0, 2);
        Drain();
        return dynamic_cast<TAuxChannelForm*>(BankStripForm(BankB, 1));
    }
    tChannelSection& Section(int32_t Surface = 1) { return *S->GetChannelSection(Surface); }
    // Everything sent until the link is quiet.
    std::string Rest() {
        std::string rest;
        while (!Unit.Quiet()) rest += Unit.Wire("00") + " ";
        return rest;
    }
};

TEST_F(AuxStripOnTheSurface, TheSurfaceMakesAuxStripsThatLookAsDesigned) {
    struct tCase {
        const char* Picture;
        uint8_t Legs;
    } const cases[] = {{"aux_strip_mono", 1}, {"aux_strip_stereo", 2}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Picture);
        tChannel* aux = TalkingAux(c.Legs);
        ASSERT_NE(aux, nullptr);
        TAuxChannelForm* f = ShowOnStrip1(aux);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Channel, aux);
        EXPECT_EQ(f->DisplayStereoMode, c.Legs);
        testsupport::SettleChanges();
        testsupport::ExpectFramePicture(*f, c.Picture);
    }
}

// A touch on the mute key mutes the aux; another unmutes it.
TEST_F(AuxStripOnTheSurface, ATouchOnTheMuteKeyMutesTheAux) {
    TAuxChannelForm* f = ShowOnStrip1(TalkingAux(1));
    ASSERT_NE(f, nullptr);
    TAuxOutputFrame& out = *f->AuxOutputFrame;
    f->AllowButtonTouch = true;
    tController* mute = out.MuteButton->TagController;
    ASSERT_NE(mute, nullptr);
    const float was = mute->OutputValue;
    const TPoint key{out.MuteButton->Left() + out.MuteButton->Width() / 2,
                     OutputFrameTop + out.MuteButton->Top() + out.MuteButton->Height() / 2};
    for (const bool muted : {true, false}) {
        SimulateTouch(*f, TTouchAction::Down, key.X, key.Y);
        SimulateTouch(*f, TTouchAction::Up, key.X, key.Y);
        testsupport::SettleChanges();
        EXPECT_EQ(mute->OutputValue != was, muted);
    }
}

// The talk row puts TALK on the row's aux key and the level knob (dim while shift is held) on its
// aux knob; the first strip names the row on the row LCD.
TEST_F(AuxStripOnTheSurface, TheTalkRowTakesTheRowsKeyAndKnob) {
    TAuxChannelForm* f = ShowOnStrip1(TalkingAux(1));
    ASSERT_NE(f, nullptr);
    TAuxOutputFrame& out = *f->AuxOutputFrame;
    f->AssignedRowIDs[2] = 3102;
    struct tCase {
        bool Shift;
        const TControl* Knob;
        const char* Parameter;
    } const cases[] = {{false, out.TalkSendGain, "LEVEL"}, {true, out.TalkDimGain, "DIM"}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Parameter);
        SurfaceCommandState().SecondFunctionSet = c.Shift ? 2 : 0;
        f->AssignRow(2);
        EXPECT_EQ(Section().GetAuxSwitch(1, 0)->Indicator(), out.TalkToAuxButton);
        EXPECT_EQ(Section().GetAuxRotary(1, 0)->Bound<TControl>(), c.Knob);
    }
    SurfaceCommandState().SecondFunctionSet = 0;
    // Another row goes to the output strip: the trim row keeps the trim knob.
    f->AssignedRowIDs[1] = 2817;
    f->AssignRow(1);
    EXPECT_EQ(Section().GetAuxRotary(0, 0)->Bound<TControl>(), f->BussTrimFrame->TrimGain);
    Drain();
}

// Held longer than 50 ticks, TALK acts while held; a shorter press latches it. The ticks are
// counted across the counter's wrap.
TEST_F(AuxStripOnTheSurface, TalkHeldActsMomentarilyAndAShortPressLatches) {
    TAuxChannelForm* f = ShowOnStrip1(TalkingAux(1));
    ASSERT_NE(f, nullptr);
    tPXButton32& talk = *f->AuxOutputFrame->TalkToAuxButton;
    f->AssignedRowIDs[2] = 3102;
    f->AssignRow(2);
    tSurfaceSwitch* key = Section().GetAuxSwitch(1, 0);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->Indicator(), &talk);
    tController* on = talk.TagController;
    ASSERT_NE(on, nullptr);
    // Aux key 81: pressed [53, 81, 1], released [53, 81, 0]; its lamp [53, 0, 81, brightness].
    ASSERT_EQ(key->Key(), 81);
    Drain();
    struct tCase {
        const char* Name;
        uint32_t Pressed, Released;
        bool StaysOn;
    } const cases[] = {
        {"short", 1000, 1010, true},
        {"exactly the hold", 1000, 1050, true},
        {"held", 1000, 1051, false},
        {"short across the wrap", 0xFFFFFFF0u, 0x10, true},
        {"held across the wrap", 0xFFFFFFF0u, 0x30, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        talk.SetValue(0);
        on->SetFromSnapshot(true, 0);
        testsupport::SettleChanges();
        Drain();
        Shared().ConsoleTickCounter = c.Pressed;
        UnitSends("04 35 51 01 8b");
        testsupport::SettleChanges();
        EXPECT_EQ(talk.Value(), 1);
        EXPECT_EQ(Rest(), "05 35 00 51 0f 9a ");   // lamp lit
        Shared().ConsoleTickCounter = c.Released;
        UnitSends("04 35 51 00 8a");
        testsupport::SettleChanges();
        EXPECT_EQ(talk.Value(), c.StaysOn ? 1 : 0);
        EXPECT_EQ(on->OutputValue, c.StaysOn ? 1 : 0);
        EXPECT_EQ(Rest(), c.StaysOn ? "" : "05 35 00 51 00 8b ");   // lamp off
    }
}

// With the fixed first strip on surface 1's screen, the processing section of the surface it is
// given takes the hard-mute and full-safe keys; with hard mute disabled the key lets go.
class AuxStripOnTwoSurfaces : public AuxStripOnTheSurface {
protected:
    AuxStripOnTwoSurfaces() { ChannelSections = 2; }
};

TEST_F(AuxStripOnTwoSurfaces, TheSurfaceGivenTakesTheHardMuteAndSafeKeys) {
    TAuxChannelForm* f = ShowOnStrip1(TalkingAux(1));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->nWS, 1);
    TAuxOutputFrame& out = *f->AuxOutputFrame;
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint16_t kept = rec.DisableOptions;
    tChannelSection& own = Section(1);
    tChannelSection& other = Section(2);
    tPXButton32 elsewhere(nullptr);
    struct tCase {
        const char* Name;
        bool HardMuteDisabled;
        const TComponent* Kill;
    } const cases[] = {{"hard mute allowed", false, out.KillButton}, {"hard mute disabled", true, nullptr}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rec.DisableOptions = c.HardMuteDisabled ? uint16_t(1u << 3) : uint16_t(0);
        for (tSurfaceSwitch* s : {own.GetHardMuteSwitch(), own.GetFullSafeSwitch(), other.GetHardMuteSwitch()})
            tSurfaceAssigner::AssignSwitch(*s, &elsewhere);
        f->AssignModuleControllers(2);
        EXPECT_EQ(other.GetHardMuteSwitch()->Indicator(), c.Kill);
        EXPECT_EQ(other.GetFullSafeSwitch()->Indicator(), out.SafeButton);
        EXPECT_EQ(own.GetHardMuteSwitch()->Indicator(), &elsewhere);
        EXPECT_EQ(own.GetFullSafeSwitch()->Indicator(), &elsewhere);
        // Shift never shows the HARD frame while hard mute is disabled.
        f->SwitchShiftIndicators(true);
        EXPECT_EQ(out.HardMuteBevel->Visible(), !c.HardMuteDisabled);
        f->SwitchShiftIndicators(false);
        EXPECT_FALSE(out.HardMuteBevel->Visible());
    }
    for (tSurfaceSwitch* s : {own.GetHardMuteSwitch(), own.GetFullSafeSwitch(), other.GetHardMuteSwitch(),
                              other.GetFullSafeSwitch()})
        tSurfaceAssigner::AssignSwitch(*s, nullptr);
    rec.DisableOptions = kept;
    Drain();
}

// The FX output key of a strip that is not the assigned one first gives the strip the surface's
// processing section.
TEST_F(AuxStripOnTheSurface, TheFXOutputKeyFirstAssignsTheStrip) {
    TAuxChannelForm* f = ShowOnStrip1(TalkingAux(1));
    ASSERT_NE(f, nullptr);
    tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
    bank->AssignedStrip = 0;
    ASSERT_FALSE(f->IsAssigned());
    tPXButton32& fx = *f->AuxOutputFrame->FXOutputButton;
    ASSERT_TRUE(fx.Visible());
    const TPoint key{fx.Left() + 10, OutputFrameTop + fx.Top() + 5};
    SimulateTouch(*f, TTouchAction::Down, key.X, key.Y);
    SimulateTouch(*f, TTouchAction::Up, key.X, key.Y);
    testsupport::SettleChanges();
    EXPECT_TRUE(f->IsAssigned());
    EXPECT_EQ(bank->AssignedStrip, 1);
    EXPECT_EQ(fx.Value(), 0);
    Drain();
}

// An open merge-input routing pop-up of the screen's buss setup panel follows the channel the
// strip gives the panel, and its key stays down.
TEST_F(AuxStripOnTheSurface, AnOpenMergeRoutingFollowsTheStripsChannel) {
    tChannel* first = TalkingAux(1);
    tChannel* second = TalkingAux(2);
    ASSERT_TRUE(first && second);
    TAuxChannelForm* f = ShowOnStrip1(second);
    ASSERT_NE(f, nullptr);
    auto* panel = CreateForm<TGroupSetupForm>(Surface.get());
    panel->nWS = 1;
    panel->SetChannel(first);
    TTouchForm*& slot = ChannelFormGlobals().Screens[1].SetupForm;
    slot = panel;
    tPXButton32& merge = *panel->MergeInputButton;
    const auto help = static_cast<uint32_t>(merge.HelpContext);
    auto mergeRoute = [&](tChannel& C) {
        return C.FindController(static_cast<uint8_t>(help >> 8), static_cast<uint8_t>(help >> 16), static_cast<uint8_t>(help));
    };
    ASSERT_TRUE(mergeRoute(*first) && mergeRoute(*second));
    merge.SetValue(1);
    panel->RoutingButtonChange(&merge);
    ASSERT_NE(panel->RoutingForm, nullptr);
    ASSERT_EQ(panel->RoutingController, mergeRoute(*first));
    f->AssignSetupForm();
    EXPECT_EQ(panel->Channel, second);
    EXPECT_EQ(panel->RoutingController, mergeRoute(*second));
    EXPECT_EQ(merge.Value(), 1);
    merge.SetValue(0);
    panel->RoutingButtonChange(&merge);
    slot = nullptr;
    panel->Free();
    MainThreadQueue().Drain();
}

// Closing, the strip makes its surface form forget its unfold key as the key that opened the
// unfold view; another strip's key stays.
TEST_F(AuxStripOnTheSurface, ClosingForgetsTheStripsUnfoldKeyOnTheSurfaceForm) {
    TAuxChannelForm* f = ShowOnStrip1(TalkingAux(2));
    ASSERT_NE(f, nullptr);
    tPXButton32 other(nullptr);
    struct tCase {
        tIndicator32* Opener;
        tIndicator32* After;
    } const cases[] = {{f->AuxOutputFrame->UnfoldButton, nullptr}, {&other, &other}};
    for (const tCase& c : cases) {
        Surface->ChannelButton = c.Opener;
        TCloseAction action = caHide;
        f->FormClose(f, action);
        EXPECT_EQ(Surface->ChannelButton, c.After);
    }
    Surface->ChannelButton = nullptr;
}

}  // namespace

} // namespace zx::test_AuxChannelTest
