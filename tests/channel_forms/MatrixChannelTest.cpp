// The matrix strip on a loaded console session's busses: its output frame and the rows it starts
// with, the leg labels and keys of folded and unfolded channels, the gang glyph, the section
// letter and the members' route tallies, the section steps it shares with the aux strip; made
// by the surface layer's path, drawn against a reviewed picture and touched on its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/AuxChannel.h"
#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/MatrixChannel.h"
#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/OutputSectionFrame.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Names.h"
#include "modules/FaderModule.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "channel_forms/forms/StripForms.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "tests/channel_forms/SectionFrameSupport.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"

namespace zx::test_MatrixChannelTest {

namespace {

constexpr TColor Blue = 0xFF0000, Black = 0x000000;

// Mono, stereo and 5.1 auxes and groups.
tConsoleRec MatrixRec() { return treetest::SmallRec({2, 1}, {2, 1, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 1}); }

class MatrixStrip : public sectionframes::SectionFrameFixture {
protected:
    void SetUp() override {
        SectionFrameFixture::SetUp();
        LoadConsole(14, MatrixRec());
    }
    void TearDown() override {
        for (TChannelForm* f : Strips) f->Free();
        Strips.clear();
        SectionFrameFixture::TearDown();
    }
    // A strip showing Channel at the width Mode, as the surface layer makes it.
    TMatrixChannelForm& Show(tChannel* Channel, uint8_t Mode) {
        auto* f = CreateForm<TMatrixChannelForm>(Form);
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

std::string Bounds(const TControl& C) {
    return std::to_string(C.Left()) + "," + std::to_string(C.Top()) + " " + std::to_string(C.Width()) + "x" +
           std::to_string(C.Height());
}

TEST_F(MatrixStrip, TheOutputFrameSitsBelowTheColumnAndTheStripStartsWithItsRows) {
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    ASSERT_NE(group, nullptr);
    TMatrixChannelForm& f = Show(group, 1);
    TMatrixOutputFrame& out = *f.MatrixOutputFrame;
    EXPECT_EQ(f.Width(), 85);
    EXPECT_EQ(Bounds(out), "0,385 84x384");
    EXPECT_EQ(f.AssignedRowIDs[0], 2817);
    EXPECT_EQ(f.AssignedRowIDs[1], 1337);
    EXPECT_EQ(f.AssignedRowIDs[2], 1336);
    EXPECT_EQ(f.AssignedRowIDs[3], 197902);
    EXPECT_EQ(f.ChannelLabel, out.ChannelLabel);
    EXPECT_EQ(f.MainFaderFrame, f.FaderMuteFrame);
    EXPECT_EQ(f.FXButton, out.FXOutputButton);
    EXPECT_EQ(f.ExtButton, out.ExternalButton);
    // The unfold and aux-sends keys take touches 6 to the sides, 4 above and 10 below.
    const TRect k = out.UnfoldButton->BoundsRect();
    for (const tPXButton32* b : {out.UnfoldButton, out.AuxSendsButton}) {
        EXPECT_EQ(b->TouchRect.Left, k.Left - 6);
        EXPECT_EQ(b->TouchRect.Top, k.Top - 4);
        EXPECT_EQ(b->TouchRect.Right, k.Right + 6);
        EXPECT_EQ(b->TouchRect.Bottom, k.Bottom + 10);
    }
    for (const tPXButton32* b : {out.GangButton, out.SafeButton}) {
        EXPECT_TRUE(b->Visible()) << b->Name();
        EXPECT_TRUE(b->Enabled()) << b->Name();
    }
}

// Folded channels colour the label of their on-top leg; unfolded legs name their leg.
TEST_F(MatrixStrip, LegLabelsFollowTheOnTopLegAndTheLegShown) {
    tChannel* stereo = ChannelOf(ctGroupOutputs, 2);
    tChannel* surround = ChannelOf(ctGroupOutputs, 6);
    ASSERT_TRUE(stereo && surround);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t OnTop;
        TColor Left, Right;
    } const folded[] = {
        {"stereo, left on top", stereo, 0, Blue, Black},
        {"stereo, right on top", stereo, 1, Black, Blue},
    };
    for (const tCase& c : folded) {
        SCOPED_TRACE(c.Name);
        c.Channel->DataRec.OnTopIndex = c.OnTop;
        TMatrixChannelForm& f = Show(c.Channel, 2);
        TMatrixOutputFrame& out = *f.MatrixOutputFrame;
        EXPECT_TRUE(out.UnfoldButton->Visible());
        ASSERT_TRUE(out.LeftMeterLabel && out.RightMeterLabel);
        EXPECT_EQ(out.LeftMeterLabel->Font().Color(), c.Left);
        EXPECT_EQ(out.RightMeterLabel->Font().Color(), c.Right);
        EXPECT_EQ(out.Meters[olLeft]->Left(), 37);
        EXPECT_EQ(out.Meters[olRight]->Left(), 53);
        EXPECT_EQ(out.Meters[olLeft]->Width(), 9);
        EXPECT_TRUE(out.GangButton->Visible());
    }
    stereo->DataRec.OnTopIndex = 0;

    // The legs of the 5.1 group shown one per strip; OnTopIndex 1 (R) is leg 2.
    surround->DataRec.OnTopIndex = 1;
    struct tLeg {
        uint16_t ID;
        const char* Label;
        TColor Colour;
    } const legs[] = {
        {surround->DataRec.BussID, "C", Black},
        {static_cast<uint16_t>(surround->DataRec.BussID + 1), "R", Blue},
        {static_cast<uint16_t>(surround->DataRec.BussID + 4), "LFE", Black},
    };
    for (const tLeg& l : legs) {
        SCOPED_TRACE(l.Label);
        tChannel* leg = Console()->FindChannelID(l.ID);
        ASSERT_NE(leg, nullptr);
        TMatrixChannelForm& f = Show(leg, 1);
        TMatrixOutputFrame& out = *f.MatrixOutputFrame;
        ASSERT_NE(out.LeftMeterLabel, nullptr);
        EXPECT_EQ(out.LeftMeterLabel->Caption(), l.Label);
        EXPECT_EQ(out.LeftMeterLabel->Font().Color(), l.Colour);
        EXPECT_FALSE(out.GangButton->Visible());
        EXPECT_TRUE(out.MultiLinkButton->Visible());
        EXPECT_EQ(out.MultiLinkButton->Left(), 35);
        EXPECT_EQ(out.MultiLinkButton->Top(), 40);
        EXPECT_FALSE(out.UnfoldButton->Visible());
    }
    surround->DataRec.OnTopIndex = 0;
}

TEST_F(MatrixStrip, OnTopLegsFollowTheOnTopIndexOfEachWidth) {
    struct tCase {
        uint8_t Mode, OnTopIndex, Leg;
    } const cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 1, 1}, {4, 1, 2}, {5, 3, 0}, {6, 3, 5},
                       {6, 4, 3}, {7, 1, 4}, {8, 3, 7}, {8, 7, 3}, {0, 0, 0}, {9, 0, 0}, {6, 8, 0}};
    for (const tCase& c : cases) EXPECT_EQ(OnTopLeg(c.Mode, c.OnTopIndex), c.Leg) << int(c.Mode) << "/" << int(c.OnTopIndex);
}

// The gang key shows the gang's glyph, wrapping after the last; a key of one glyph has none to
// show and stays off.
TEST_F(MatrixStrip, TheGangKeyShowsTheGangsGlyph) {
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    ASSERT_NE(group, nullptr);
    TMatrixChannelForm& f = Show(group, 1);
    tPXButton32& gang = *f.MatrixOutputFrame->GangButton;
    struct tCase {
        uint8_t Member;
        uint16_t Glyphs;
        int32_t Expected;
    } const cases[] = {{0, 16, 0}, {1, 16, 1}, {15, 16, 15}, {16, 16, 1}, {17, 16, 2}, {3, 2, 1}, {5, 1, 0}, {5, 0, 0}};
    for (const tCase& c : cases) {
        group->DataRec.GangMember = c.Member;
        gang.SetNumGlyphs(c.Glyphs);
        gang.SetValue(9);
        f.MatrixOutputFrameGangButtonChange(&gang);
        EXPECT_EQ(gang.Value(), c.Expected) << int(c.Member) << " of " << c.Glyphs;
    }
    group->DataRec.GangMember = 0;
}

TEST_F(MatrixStrip, AuxSendsAndTheSectionLetterFollowTheChannel) {
    tChannel* aux = ChannelOf(ctAuxOutputs, 1);
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    tChannel* stereo = ChannelOf(ctGroupOutputs, 2);
    tChannel* auxStereo = ChannelOf(ctAuxOutputs, 2);
    ASSERT_TRUE(aux && group && stereo && auxStereo);
    struct tCase {
        const char* Name;
        tChannel* Channel;
        uint8_t Mode;
        bool AuxSends;
    } const cases[] = {
        {"mono group", group, 1, true},
        {"mono aux", aux, 1, false},
        {"stereo group folded", stereo, 2, false},
        {"leg of a group", Console()->FindChannelID(stereo->DataRec.BussID), 1, true},
        {"leg of an aux", Console()->FindChannelID(auxStereo->DataRec.BussID), 1, false},
    };
    for (const tCase& c : cases) {
        ASSERT_NE(c.Channel, nullptr) << c.Name;
        EXPECT_EQ(Show(c.Channel, c.Mode).MatrixOutputFrame->AuxSendsButton->Visible(), c.AuxSends) << c.Name;
    }
    const struct {
        uint8_t Section;
        const char* Letter;
    } sections[] = {{0, ""}, {1, "A"}, {3, "C"}};
    for (const auto& s : sections) {
        group->DataRec.Section = s.Section;
        EXPECT_EQ(Show(group, 1).MatrixOutputFrame->SectionLabel->Caption(), s.Letter) << int(s.Section);
    }
    group->DataRec.Section = 0;
}

// A strip that notes which panels it asks for.
template <class TStrip> class TNotingStrip : public TStrip {
public:
    using TStrip::TStrip;
    void AssignModules() override { Calls.push_back("assign"); }
    void DisplayAuxSendsForm(int32_t Aux) override { Calls.push_back("aux sends " + std::to_string(Aux)); }
    std::vector<std::string> Calls;
};
using TNotingMatrixForm = TNotingStrip<TMatrixChannelForm>;
using TNotingAuxForm = TNotingStrip<TAuxChannelForm>;

// Touched, the aux-sends key opens the aux sends panel for the strip, or closes the open one; it
// goes back off either way.
TEST_F(MatrixStrip, TheAuxSendsKeyOpensOrClosesTheAuxSendsPanel) {
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    ASSERT_NE(group, nullptr);
    auto* f = CreateForm<TNotingMatrixForm>(Form);
    Strips.push_back(f);
    f->SetParent(Form);
    f->SetBounds(0, 0, 85, 1105);
    f->DisplayStereoMode = 1;
    f->SetChannel(group);
    f->Show();
    f->AllowButtonTouch = true;
    tPXButton32& key = *f->MatrixOutputFrame->AuxSendsButton;
    ASSERT_TRUE(key.Visible());
    TTouchForm*& open = ChannelFormGlobals().Screens[f->nWS % ChannelFormScreens].AuxSendsForm;
    auto touch = [&] {
        // Just below the key, inside its grown touch area.
        const int32_t x = key.Left() + 3, y = OutputFrameTop + key.Top() + key.Height() + 5;
        SimulateTouch(*f, TTouchAction::Down, x, y);
        SimulateTouch(*f, TTouchAction::Up, x, y);
    };
    TTouchForm panel(nullptr);
    struct tCase {
        const char* Name;
        TTouchForm* Open;
        std::vector<std::string> Calls;
    } const cases[] = {
        {"closed: assign and open", nullptr, {"assign", "aux sends 1"}},
        {"open: close", &panel, {"aux sends -1"}},
    };
    for (const tCase& c : cases) {
        open = c.Open;
        f->Calls.clear();
        touch();
        EXPECT_EQ(f->Calls, c.Calls) << c.Name;
        EXPECT_EQ(key.Value(), 0) << c.Name;
    }
    open = nullptr;
}

// The aux and the matrix strip run the same section steps: the section letter, the aux-sends
// key touched open and closed; the on-top labels differ only in the surround leg's rule.
TEST_F(MatrixStrip, TheAuxAndMatrixStripsShareTheirSectionSteps) {
    tChannel* group = ChannelOf(ctGroupOutputs, 1);
    tChannel* surround = ChannelOf(ctGroupOutputs, 6);
    ASSERT_TRUE(group && surround);
    // Each strip kind once for the mono group, once for the 5.1 group shown whole.
    auto place = [&](TOutputChannelForm& F, tChannel* Channel) {
        Strips.push_back(&F);
        F.SetParent(Form);
        F.SetBounds(0, 0, 85, 1105);
        F.DisplayStereoMode = Channel->DataRec.StereoMode;
        F.SetChannel(Channel);
        F.Show();
    };
    auto* aux = CreateForm<TNotingAuxForm>(Form);
    auto* matrix = CreateForm<TNotingMatrixForm>(Form);
    struct tStrip {
        const char* Name;
        TOutputChannelForm* Strip;
        TOutputSectionFrame* Out;
        std::vector<std::string>* Calls;
    } const strips[] = {{"aux", aux, aux->AuxOutputFrame, &aux->Calls},
                        {"matrix", matrix, matrix->MatrixOutputFrame, &matrix->Calls}};
    TTouchForm panel(nullptr);
    for (const tStrip& st : strips) {
        SCOPED_TRACE(st.Name);
        TOutputChannelForm& f = *st.Strip;
        TOutputSectionFrame& out = *st.Out;
        group->DataRec.Section = 2;
        place(f, group);
        EXPECT_EQ(out.SectionLabel->Caption(), "B");
        group->DataRec.Section = 0;

        f.AllowButtonTouch = true;
        tPXButton32& key = *out.AuxSendsButton;
        ASSERT_TRUE(key.Visible());
        TTouchForm*& open = ChannelFormGlobals().Screens[f.nWS % ChannelFormScreens].AuxSendsForm;
        const struct {
            TTouchForm* Open;
            std::vector<std::string> Calls;
        } touches[] = {{nullptr, {"assign", "aux sends 1"}}, {&panel, {"aux sends -1"}}};
        for (const auto& t : touches) {
            open = t.Open;
            st.Calls->clear();
            // Just below the key, inside its grown touch area.
            const int32_t x = key.Left() + 3, y = OutputFrameTop + key.Top() + key.Height() + 5;
            SimulateTouch(f, TTouchAction::Down, x, y);
            SimulateTouch(f, TTouchAction::Up, x, y);
            EXPECT_EQ(*st.Calls, t.Calls);
            EXPECT_EQ(key.Value(), 0);
        }
        open = nullptr;
    }

    // The surround label by the channel's stereo mode and on-top index, the 5.1 group shown whole.
    const struct {
        uint8_t Mode, OnTop;
        TColor Aux, Matrix;
    } surrounds[] = {{3, 3, Black, Blue}, {3, 4, Blue, Black}, {4, 3, Blue, Blue}, {4, 4, Black, Black},
                     {5, 4, Blue, Blue}, {6, 4, Blue, Blue},   {6, 3, Black, Black}};
    const uint8_t mode = surround->DataRec.StereoMode;
    auto* auxWhole = CreateForm<TAuxChannelForm>(Form);
    auto* matrixWhole = CreateForm<TMatrixChannelForm>(Form);
    place(*auxWhole, surround);
    place(*matrixWhole, surround);
    const struct {
        const char* Name;
        TOutputChannelForm* Strip;
        TOutputSectionFrame* Out;
        bool Aux;
    } wholes[] = {{"aux", auxWhole, auxWhole->AuxOutputFrame, true},
                  {"matrix", matrixWhole, matrixWhole->MatrixOutputFrame, false}};
    for (const auto& w : wholes) ASSERT_NE(w.Out->MeterLabels[olSurround], nullptr) << w.Name;
    for (const auto& c : surrounds) {
        surround->DataRec.StereoMode = c.Mode;
        surround->DataRec.OnTopIndex = c.OnTop;
        for (const auto& w : wholes) {
            w.Strip->SetOnTopMeterLabel();
            EXPECT_EQ(w.Out->MeterLabels[olSurround]->Font().Color(), w.Aux ? c.Aux : c.Matrix)
                << w.Name << " " << int(c.Mode) << "/" << int(c.OnTop);
        }
    }
    surround->DataRec.StereoMode = mode;
    surround->DataRec.OnTopIndex = 0;
}

// The route label listens to the output routes of every member while asked to.
TEST_F(MatrixStrip, TheRouteLabelListensToTheMembersRoutesWhileShown) {
    tChannel* stereo = ChannelOf(ctGroupOutputs, 2);
    tChannel* mono = ChannelOf(ctGroupOutputs, 1);
    ASSERT_TRUE(stereo && mono);
    tChannel* leg = GetMultiMember(*stereo, 1);
    ASSERT_NE(leg, nullptr);
    tController* route = leg->FindController(mtOutputRouting, 0, 254);
    ASSERT_NE(route, nullptr);
    const int32_t before = route->Tallys ? route->Tallys->Count() : 0;
    TMatrixChannelForm& f = Show(stereo, 2);
    f.SetRouteTallies(true);
    EXPECT_EQ(route->Tallys->Count(), before + 1);
    f.SetRouteTallies(false);
    EXPECT_EQ(route->Tallys->Count(), before);
}

// ---- The surface layer's path ----

class MatrixStripOnTheSurface : public stripformstest::StripForms {
protected:
    // A stereo group unfolded on surface 1 from its strip's unfold key: the group, the unfold
    // strip's place and the unfold strip with its "set links" key.
    struct tUnfolded {
        tChannel* Group = nullptr;
        int32_t First = 0;
        tUnfoldStrip* Unfold = nullptr;
        tPXButton32* SetLinks = nullptr;
    };
    void UnfoldStereoGroup(tUnfolded& U) {
        for (uint16_t n = 0; n < 256 && !U.Group; ++n)
            if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(ctGroupOutputs << 8 | n));
                c && c->DataRec.StereoMode == 2)
                U.Group = c;
        ASSERT_NE(U.Group, nullptr);
        tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
        bank->ChannelIDs.fill(0);
        bank->ChannelIDs[0] = U.Group->DataRec.ID;
        SwitchTo(0, 2);
        Drain();
        auto* folded = dynamic_cast<TMatrixChannelForm*>(BankStripForm(BankB, 1));
        ASSERT_NE(folded, nullptr);
        folded->AllowButtonTouch = true;
        const tPXButton32& unfoldKey = *folded->MatrixOutputFrame->UnfoldButton;
        SimulateTouch(*folded, TTouchAction::Down, unfoldKey.Left() + 5, OutputFrameTop + unfoldKey.Top() + 5);
        SimulateTouch(*folded, TTouchAction::Up, unfoldKey.Left() + 5, OutputFrameTop + unfoldKey.Top() + 5);
        testsupport::SettleChanges();
        ASSERT_TRUE(Surface->Unfolded());
        U.First = UnfoldStrip(2);
        U.Unfold = dynamic_cast<tUnfoldStrip*>(StripFormOn(1, U.First));
        ASSERT_NE(U.Unfold, nullptr);
        U.SetLinks = dynamic_cast<tPXButton32*>(StripFormOn(1, U.First)->FindComponent("SetLinksButton"));
        ASSERT_NE(U.SetLinks, nullptr);
    }
    static void SetLinks(const tUnfolded& U, bool On) {
        U.SetLinks->SetValue(On ? 1 : 0);
        U.SetLinks->Change();
        ASSERT_EQ(U.Unfold->SelectingLinks(), On);
    }
};

TEST_F(MatrixStripOnTheSurface, TheSurfaceMakesAMatrixStripThatDrawsAndTakesTouches) {
    // The first output that cannot talk.
    tChannel* output = nullptr;
    for (uint32_t id = 0x0500; id < 0x1100 && !output; ++id) {
        tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(id));
        const uint8_t kind = c ? c->ChannelGroup() : 0;
        const auto* fader = c ? dynamic_cast<const tFaderModule*>(c->FaderModule) : nullptr;
        if (c && (kind == 5 || kind == 6 || kind == 16) && c->DataRec.StereoMode == 1 && !(fader && fader->IsTalkValid()))
            output = c;
    }
    ASSERT_NE(output, nullptr);
    tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
    bank->ChannelIDs.fill(0);
    bank->ChannelIDs[0] = output->DataRec.ID;
    SwitchTo(0, 2);
    Drain();
    auto* f = dynamic_cast<TMatrixChannelForm*>(BankStripForm(BankB, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channel, output);
    EXPECT_EQ(f->DisplayStereoMode, 1);
    TMatrixOutputFrame& out = *f->MatrixOutputFrame;
    testsupport::SettleChanges();
    testsupport::ExpectFramePicture(out, "matrix_strip_output");

    // A touch on the mute key mutes the output; another unmutes it.
    f->AllowButtonTouch = true;
    tController* mute = out.MuteButton->TagController;
    ASSERT_NE(mute, nullptr);
    const float was = mute->OutputValue;
    const TPoint key{out.MuteButton->Left() + out.MuteButton->Width() / 2,
                     OutputFrameTop + out.MuteButton->Top() + out.MuteButton->Height() / 2};
    SimulateTouch(*f, TTouchAction::Down, key.X, key.Y);
    SimulateTouch(*f, TTouchAction::Up, key.X, key.Y);
    testsupport::SettleChanges();
    EXPECT_NE(mute->OutputValue, was);
    SimulateTouch(*f, TTouchAction::Down, key.X, key.Y);
    SimulateTouch(*f, TTouchAction::Up, key.X, key.Y);
    testsupport::SettleChanges();
    EXPECT_EQ(mute->OutputValue, was);

    // A touch on the gang key shows the channel's gang, whatever the touch made of it.
    output->DataRec.GangMember = 16;
    tPXButton32& gang = *out.GangButton;
    SimulateTouch(*f, TTouchAction::Down, gang.Left() + 5, OutputFrameTop + gang.Top() + 5);
    SimulateTouch(*f, TTouchAction::Up, gang.Left() + 5, OutputFrameTop + gang.Top() + 5);
    EXPECT_EQ(gang.Value(), 1);
    output->DataRec.GangMember = 0;

    // Assigned, the centre section's hard-mute and full-safe keys drive the kill and safe keys.
    f->AssignModuleControllers(1);
    tChannelSection* section = S->GetChannelSection(1);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetHardMuteSwitch()->Indicator(), out.KillButton);
    EXPECT_EQ(section->GetFullSafeSwitch()->Indicator(), out.SafeButton);
}

// A touch on the buss trim section of an assigned strip opens the screen's setup panel; with its
// merge-input routing open, a touch on another output's strip of the same kind hands the panel
// to that output, and the open routing follows it with its key still down.
TEST_F(MatrixStripOnTheSurface, AnOpenMergeRoutingFollowsTheChannelOfTheStripTouchedNext) {
    std::vector<tChannel*> groups;
    for (uint16_t n = 0; n < 256 && groups.size() < 2; ++n) {
        tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(ctGroupOutputs << 8 | n));
        const auto* fader = c ? dynamic_cast<const tFaderModule*>(c->FaderModule) : nullptr;
        if (c && c->DataRec.StereoMode == 1 && !(fader && fader->IsTalkValid())) groups.push_back(c);
    }
    ASSERT_EQ(groups.size(), 2u);
    tChannelBankRec* bank = ChannelBanks()->Bank(BankB);
    bank->ChannelIDs.fill(0);
    bank->ChannelIDs[0] = groups[0]->DataRec.ID;
    bank->ChannelIDs[1] = groups[1]->DataRec.ID;
    bank->AssignedStrip = 0;
    SwitchTo(0, 2);
    Drain();
    auto* first = dynamic_cast<TMatrixChannelForm*>(BankStripForm(BankB, 1));
    auto* second = dynamic_cast<TMatrixChannelForm*>(BankStripForm(BankB, 2));
    ASSERT_TRUE(first && second);
    auto touchTrim = [](TMatrixChannelForm& F) {
        const TControl& trim = *F.BussTrimFrame;
        SimulateTouch(F, TTouchAction::Down, trim.Left() + 1, trim.Top() + 1);
        SimulateTouch(F, TTouchAction::Up, trim.Left() + 1, trim.Top() + 1);
        MainThreadQueue().Drain();
        testsupport::SettleChanges();
    };
    // The first touch assigns the strip, the second opens the panel.
    touchTrim(*first);
    ASSERT_EQ(bank->AssignedStrip, 1);
    touchTrim(*first);
    auto* panel = dynamic_cast<TGroupSetupForm*>(ChannelFormGlobals().Screens[1].SetupForm);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Channel, groups[0]);
    tPXButton32& merge = *panel->MergeInputButton;
    const auto help = static_cast<uint32_t>(merge.HelpContext);
    auto mergeRoute = [&](tChannel& C) {
        return C.FindController(static_cast<uint8_t>(help >> 8), static_cast<uint8_t>(help >> 16), static_cast<uint8_t>(help));
    };
    ASSERT_TRUE(mergeRoute(*groups[0]) && mergeRoute(*groups[1]));
    paneltest::Tap(*panel, merge);
    MainThreadQueue().Drain();
    ASSERT_EQ(merge.Value(), 1);
    ASSERT_NE(panel->RoutingForm, nullptr);
    ASSERT_EQ(panel->RoutingController, mergeRoute(*groups[0]));

    touchTrim(*second);
    EXPECT_EQ(bank->AssignedStrip, 2);
    ASSERT_EQ(ChannelFormGlobals().Screens[1].SetupForm, panel);
    EXPECT_EQ(panel->Channel, groups[1]);
    EXPECT_EQ(panel->RoutingController, mergeRoute(*groups[1]));
    EXPECT_NE(panel->RoutingForm, nullptr);
    EXPECT_EQ(merge.Value(), 1);
    paneltest::Tap(*panel, merge);
    MainThreadQueue().Drain();
    EXPECT_EQ(merge.Value(), 0);
}

// Closing, the strip makes the surface form of its surface screen forget its unfold key as the
// key that opened the unfold view; another key stays, and so does a screen without surface.
TEST_F(MatrixStripOnTheSurface, ClosingForgetsTheStripsUnfoldKeyOnItsSurfaceScreen) {
    auto* f = CreateForm<TMatrixChannelForm>(Surface.get());
    f->DisplayStereoMode = 1;
    tPXButton32 other(nullptr);
    tPXButton32* unfold = f->MatrixOutputFrame->UnfoldButton;
    // A surface form on screen 0, which is no surface screen.
    TOwned<TSurfaceForm> centre = MakeOwned<TSurfaceForm>(nullptr, 0);
    ASSERT_EQ(SurfaceFormOf(0), centre.get());
    struct tCase {
        const char* Name;
        uint8_t Screen;
        TSurfaceForm* Form;
        tIndicator32* Opener;
        tIndicator32* After;
    } const cases[] = {
        {"its own key on surface 1", 1, Surface.get(), unfold, nullptr},
        {"another key on surface 1", 1, Surface.get(), &other, &other},
        {"its own key on screen 0", 0, centre.get(), unfold, unfold},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        f->nWS = c.Screen;
        c.Form->ChannelButton = c.Opener;
        TCloseAction action = caHide;
        f->FormClose(f, action);
        EXPECT_EQ(c.Form->ChannelButton, c.After);
        c.Form->ChannelButton = nullptr;
    }
    f->Free();
}

// The strip's mute key of the channel section drives the fader frame's mute; the master group's
// own strip lets go of the fader section's mute key when the master section mutes it.
TEST_F(MatrixStripOnTheSurface, TheMuteKeyGoesToTheFaderFrameExceptForAMasterMutedGroup) {
    tChannel* group = nullptr;
    for (uint16_t n = 0; n < 256 && !group; ++n)
        if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(ctGroupOutputs << 8 | n)); c && c->DataRec.StereoMode == 2)
            group = c;
    ASSERT_NE(group, nullptr);
    tChannel* leg = Console()->FindChannelID(group->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const tConsoleRec kept = rec;
    // The channel section's strip keys and the fader section's are the same keys on this surface.
    tSurfaceSwitch* mute = GetMuteSwitch(S->GetChannelSection(1), 2);
    ASSERT_NE(mute, nullptr);
    tPXButton32 other(nullptr);
    struct tCase {
        const char* Name;
        bool MasterMute;
        tChannel* Channel;
        bool Taken;
    } const cases[] = {
        {"the master group, master mute off", false, group, true},
        {"the master group, master mute on", true, group, false},
        {"the master group's first leg, master mute on", true, leg, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rec.MasterGroupID = static_cast<uint8_t>(group->DataRec.ID - 1536);
        rec.DisableOptions = c.MasterMute ? uint16_t(1u << 9) : uint16_t(0);
        auto* f = CreateForm<TMatrixChannelForm>(Surface.get());
        f->DisplayStereoMode = 1;
        f->SetChannel(c.Channel);
        tSurfaceAssigner::AssignSwitch(*mute, &other);
        f->AssignChannelMute(1, 3);
        EXPECT_EQ(mute->Indicator(), c.Taken ? static_cast<TComponent*>(f->FaderMuteFrame->MuteButton1) : nullptr);
        f->Free();
    }
    tSurfaceAssigner::AssignSwitch(*mute, nullptr);
    rec = kept;
}

// A stereo group unfolded on the surface: while its unfold strip picks links, a touch on a leg's
// strip takes that leg's link and reaches no key of the strip, even on its mute key; without
// link picking the same touch mutes.
TEST_F(MatrixStripOnTheSurface, ATouchOnAnUnfoldedLegPicksItsLinkInsteadOfAKey) {
    tUnfolded u;
    ASSERT_NO_FATAL_FAILURE(UnfoldStereoGroup(u));
    tChannel* group = u.Group;
    const int32_t first = u.First;
    tUnfoldStrip* unfold = u.Unfold;
    tPXButton32* setLinks = u.SetLinks;
    // The second leg's strip in its slot right of the unfold strip, as a matrix strip one leg wide.
    tChannel* leg = Console()->FindChannelID(group->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    auto* legStrip = CreateForm<TMatrixChannelForm>(Surface.get());
    legStrip->nWS = 1;
    legStrip->nStrip = static_cast<uint8_t>(first + 2);
    legStrip->SetParent(Surface.get());
    legStrip->SetBounds(0, 0, 85, 1105);
    legStrip->DisplayStereoMode = 1;
    legStrip->SetChannel(leg);
    legStrip->Show();
    tController* link = leg->FindController(mtFader, 0, 12);
    ASSERT_NE(link, nullptr);
    TMatrixOutputFrame& out = *legStrip->MatrixOutputFrame;
    tController* mute = out.MuteButton->TagController;
    ASSERT_NE(mute, nullptr);
    const float unmuted = mute->OutputValue;
    legStrip->AllowButtonTouch = true;
    const TPoint key{out.MuteButton->Left() + out.MuteButton->Width() / 2,
                     OutputFrameTop + out.MuteButton->Top() + out.MuteButton->Height() / 2};
    auto touch = [&](TControl& Strip, TPoint P) {
        SimulateTouch(Strip, TTouchAction::Down, P.X, P.Y);
        SimulateTouch(Strip, TTouchAction::Up, P.X, P.Y);
        MainThreadQueue().Drain();
        testsupport::SettleChanges();
    };
    // The legs start unlinked.
    for (tChannel* c : {group, leg}) c->FindController(mtFader, 0, 12)->SetFromSurfaceNow(false, 0);
    testsupport::SettleChanges();
    setLinks->SetValue(1);
    setLinks->Change();
    ASSERT_TRUE(unfold->SelectingLinks());
    touch(*legStrip, key);
    EXPECT_NE(link->OutputValue, 0);
    EXPECT_EQ(mute->OutputValue, unmuted);
    // A second touch takes the link away again.
    touch(*legStrip, key);
    EXPECT_EQ(link->OutputValue, 0);
    EXPECT_EQ(mute->OutputValue, unmuted);
    // Not picking links: the touch is the mute key's.
    setLinks->SetValue(0);
    setLinks->Change();
    touch(*legStrip, key);
    EXPECT_EQ(link->OutputValue, 0);
    EXPECT_NE(mute->OutputValue, unmuted);
    touch(*legStrip, key);
    EXPECT_EQ(mute->OutputValue, unmuted);
    // The leg's own link key picks the link the same way.
    setLinks->SetValue(1);
    setLinks->Change();
    out.MultiLinkButton->SetValue(1);
    out.MultiLinkButton->Change();
    MainThreadQueue().Drain();
    testsupport::SettleChanges();
    EXPECT_NE(link->OutputValue, 0);
    legStrip->Free();
}

// Input and output member strips pick the link the same way: a touch-down on the strip right of
// the unfold strip takes the leg's link while links are picked (a second takes it away), and
// leaves it otherwise.
TEST_F(MatrixStripOnTheSurface, InputAndOutputMemberStripsPickTheirLinkOnATouch) {
    tUnfolded u;
    ASSERT_NO_FATAL_FAILURE(UnfoldStereoGroup(u));
    tChannel* leg = Console()->FindChannelID(u.Group->DataRec.BussID);
    tChannel* input = Console()->FindChannelID(static_cast<uint16_t>(ctInputs << 8));
    ASSERT_TRUE(leg && input);
    tController* link = leg->FindController(mtFader, 0, 12);
    ASSERT_NE(link, nullptr);
    auto* matrix = CreateForm<TMatrixChannelForm>(Surface.get());
    auto* inputStrip = CreateForm<TInputChannelForm>(Surface.get());
    inputStrip->UnfoldedMulti = true;
    const struct {
        const char* Name;
        TChannelForm* Strip;
        tChannel* Channel;
    } strips[] = {{"matrix", matrix, leg}, {"input", inputStrip, input}};
    for (const auto& st : strips) {
        SCOPED_TRACE(st.Name);
        TChannelForm& f = *st.Strip;
        f.nWS = 1;
        f.nStrip = static_cast<uint8_t>(u.First + 2);
        f.SetParent(Surface.get());
        f.SetBounds(0, 0, 85, 1105);
        if (auto* out = dynamic_cast<TOutputChannelForm*>(&f)) out->DisplayStereoMode = 1;
        f.SetChannel(st.Channel);
        f.Show();
        for (tChannel* c : {u.Group, leg}) c->FindController(mtFader, 0, 12)->SetFromSurfaceNow(false, 0);
        testsupport::SettleChanges();
        auto touch = [&] {
            // The strip's blank top, away from its keys.
            SimulateTouch(f, TTouchAction::Down, 2, 2);
            SimulateTouch(f, TTouchAction::Up, 2, 2);
            MainThreadQueue().Drain();
            testsupport::SettleChanges();
        };
        // Not picking, picking (linked), picking again (unlinked).
        const struct {
            bool Picking, Linked;
        } steps[] = {{false, false}, {true, true}, {true, false}};
        for (const auto& step : steps) {
            ASSERT_NO_FATAL_FAILURE(SetLinks(u, step.Picking));
            touch();
            EXPECT_EQ(link->OutputValue != 0, step.Linked) << step.Picking;
        }
        ASSERT_NO_FATAL_FAILURE(SetLinks(u, false));
        f.Free();
    }
}

}  // namespace

} // namespace zx::test_MatrixChannelTest
