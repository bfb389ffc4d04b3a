// The setup panels of a group buss and of a buss leg, wired as the program is and opened from a
// group's strip as the program opens them: the list of the inputs and groups feeding the group,
// rebuilt on the next timer tick after a route change; "join all" and "clear all" under the
// console lock and after the question; the ident held for two ticks; the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/BussChannelSetup.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/RTControls.h"
#include "io/AudioIOPanelCalls.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "surfaces/forms/ChannelListFrame.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/SessionCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"

namespace zx::test_GroupSetupTest {

using namespace zx::mainunittest;
using paneltest::Settle;

namespace {

constexpr uint16_t Group1 = 0x0600, StereoGroup = 0x0604;

class GroupSetup : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14, treetest::SmallRec()));
        ASSERT_NE(Console(), nullptr);
        // The panels stand on a screen of the designed size.
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
        // Nothing feeds the first group to start with.
        for (uint8_t kind : {ctInputs, ctGroupOutputs})
            for (tChannel* ch : *Console()->FindGroup(kind)) Route(*ch, Group1, false);
        Settle();
    }
    void TearDown() override {
        if (Strip) Strip->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static tChannel& Ch(uint16_t ID) {
        tChannel* c = Console()->FindChannelID(ID);
        EXPECT_NE(c, nullptr) << ID;
        return *c;
    }
    static tController* RouteOf(tChannel& C, uint16_t Group) { return C.FindController(mtGroupSend, uint8_t(Group), 9); }
    static void Route(tChannel& C, uint16_t Group, bool On) {
        if (tController* r = RouteOf(C, Group)) r->SetFromSurface(false, On ? 1.0f : 0.0f);
    }
    // The group's strip on screen 1, and its setup panel opened from it.
    TTouchForm* OpenFromStrip(uint16_t ID) {
        tChannel& ch = Ch(ID);
        Strip = CreateStripForm(Form, &ch, 0);
        Strip->SetParent(Form);
        Strip->nWS = 1;
        Strip->SetChannel(&ch);
        // A stereo group's strip shows its legs unfolded.
        Strip->CopyToFolded = false;
        Strip->DisplaySetupForm();
        return ChannelFormGlobals().Screens[1].SetupForm;
    }
    TGroupSetupForm& OpenGroup() {
        auto* panel = dynamic_cast<TGroupSetupForm*>(OpenFromStrip(Group1));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    static std::vector<uint16_t> Listed(const TGroupSetupForm& P) {
        std::vector<uint16_t> ids;
        for (int32_t i = 0; i < P.ChannelListFrame->ListedChannels.Count(); ++i)
            ids.push_back(P.ChannelListFrame->GetChannel(i)->DataRec.ID);
        return ids;
    }
    static void Tap(TTouchForm& Panel, const TControl& C) { paneltest::Tap(Panel, C); }
    // A second request closes the strip's panel; the strip goes.
    void CloseFromStrip() {
        Strip->DisplaySetupForm();
        MainThreadQueue().Drain();
        EXPECT_EQ(ChannelFormGlobals().Screens[1].SetupForm, nullptr);
        Strip->Free();
        Strip = nullptr;
    }

    TChannelForm* Strip = nullptr;
};

TEST_F(GroupSetup, AGroupStripOpensTheGroupPanelAndAnUnfoldedStereoGroupTheLegPanel) {
    TTouchForm* group = OpenFromStrip(Group1);
    ASSERT_NE(dynamic_cast<TGroupSetupForm*>(group), nullptr);
    EXPECT_EQ(dynamic_cast<TChannelForm*>(group)->Channel, &Ch(Group1));
    EXPECT_EQ(dynamic_cast<TGroupSetupForm*>(group)->MergeInputButton->Top(), 250);
    CloseFromStrip();
    ASSERT_EQ(Ch(StereoGroup).DataRec.StereoMode, 2);
    TTouchForm* leg = OpenFromStrip(StereoGroup);
    auto* legPanel = dynamic_cast<TBussLegSetupForm*>(leg);
    ASSERT_NE(legPanel, nullptr);
    // Shorter than the buss panel: the tone key's section is gone, the delay section in its place.
    EXPECT_LT(legPanel->Height(), 600);
    EXPECT_EQ(legPanel->DelayImage->Top(), 131);
    EXPECT_EQ(legPanel->TubeBackImage->Top(), 208);
    EXPECT_FALSE(legPanel->IdentButton->Visible());
    EXPECT_TRUE(legPanel->NoiseButton->Visible());
    EXPECT_EQ(legPanel->NoiseButton->Left(), 83);
    EXPECT_EQ(legPanel->NoiseButton->Top(), 136);
}

// A card or socket type change closes every screen's setup panel.
TEST_F(GroupSetup, TheAudioIOChangesCloseTheOpenSetupPanel) {
    OpenGroup();
    ASSERT_NE(ChannelFormGlobals().Screens[1].SetupForm, nullptr);
    AudioIOFormCalls().CloseChannelSetupForms();
    MainThreadQueue().Drain();
    EXPECT_EQ(ChannelFormGlobals().Screens[1].SetupForm, nullptr);
}

TEST_F(GroupSetup, TheListShowsTheFeedingInputsThenGroupsAndFollowsARouteChangeOnTheNextTick) {
    Route(Ch(0x0102), Group1, true);
    Route(Ch(0x0601), Group1, true);
    Route(Ch(0x0100), Group1, true);
    Settle();
    ASSERT_TRUE(Ch(0x0100).DataRec.BussRoutes.test(0));
    TGroupSetupForm& p = OpenGroup();
    EXPECT_EQ(Listed(p), (std::vector<uint16_t>{0x0100, 0x0102, 0x0601}));
    EXPECT_EQ(p.InputsTallyButton->Value(), 2);
    EXPECT_EQ(p.ListRefreshTimer->Interval(), 1000u);

    // A route change reaches the tally key; the list waits for the timer.
    Route(Ch(0x0103), Group1, true);
    Settle();
    EXPECT_NE(p.InputsTallyButton->Value(), 2);
    EXPECT_EQ(Listed(p).size(), 3u);
    p.ListRefreshTimer->Fire();
    EXPECT_EQ(Listed(p), (std::vector<uint16_t>{0x0100, 0x0102, 0x0103, 0x0601}));
    EXPECT_EQ(p.InputsTallyButton->Value(), 2);
    EXPECT_EQ(p.ListRefreshTimer->Interval(), 400u);
    // Another group's routes are not heard.
    Route(Ch(0x0104), 0x0601, true);
    Settle();
    EXPECT_EQ(p.InputsTallyButton->Value(), 2);
}

TEST_F(GroupSetup, JoinAllRoutesEveryUntouchedInputUnderTheLockAndLeavesTheGroupsAlone) {
    testsupport::tSessionCallsDouble lock;
    struct tCase {
        const char* Name;
        bool Allowed;
    } const cases[] = {{"refused", false}, {"allowed", true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        lock.OnCheckLiveSecurity = [&](tController*, int32_t Section, int32_t) {
            EXPECT_EQ(Section, 0);
            return c.Allowed;
        };
        TGroupSetupForm& p = OpenGroup();
        // Input 0101's fader is held.
        tController* held = Ch(0x0101).FindController(mtFader, 0, 33);
        held->States |= rsTouched;
        Tap(p, *p.ConnectAllButton);
        Settle();
        held->States &= uint8_t(~rsTouched);
        EXPECT_EQ(p.ConnectAllButton->Value(), 0);
        for (tChannel* ch : *Console()->FindGroup(ctInputs)) {
            const bool expected = c.Allowed && ch->DataRec.ID != 0x0101;
            EXPECT_EQ(RouteOf(*ch, Group1)->OutputValue, expected ? 1 : 0) << ch->DataRec.ID;
        }
        for (tChannel* ch : *Console()->FindGroup(ctGroupOutputs))
            if (tController* r = RouteOf(*ch, Group1)) { EXPECT_EQ(r->OutputValue, 0) << ch->DataRec.ID; }
        EXPECT_EQ(p.AutoScrollCount, c.Allowed ? 10 : 0);
        EXPECT_EQ(p.ChannelListFrame->AutoScrollActive, !c.Allowed);
        CloseFromStrip();
    }
}

TEST_F(GroupSetup, ClearAllAsksFirstAndClearsOnlyInputsWhoseFadersAreFree) {
    testsupport::tSessionCallsDouble lock;
    bool allowed = true;
    lock.OnCheckLiveSecurity = [&](tController*, int32_t, int32_t) { return allowed; };
    struct tCase {
        const char* Name;
        const char* Title;
        const char* Question;
    } const cases[] = {
        {"titled", "Drums",
         "Clear all input channels feeding \r\nDrums?\r\n(Group feeds and touched faders will not be cleared)"},
        {"untitled", "", "Clear all input channels feeding \r\nbus group 1?"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Ch(Group1).DataRec.Title = c.Title;
        TGroupSetupForm& p = OpenGroup();
        EXPECT_EQ(p.ClearQuestion(), c.Question);
        CloseFromStrip();
    }

    // Nothing feeds the group: nothing is asked.
    TGroupSetupForm& p = OpenGroup();
    Tap(p, *p.ClearAllButton);
    EXPECT_EQ(p.BussClearConfirmForm, nullptr);
    EXPECT_EQ(p.ClearAllButton->Value(), 0);

    for (uint16_t id : {0x0100, 0x0101, 0x0601}) Route(Ch(id), Group1, true);
    Settle();
    p.ListRefreshTimer->Fire();
    ASSERT_EQ(Listed(p).size(), 3u);
    // Refused by the lock: nothing is asked.
    allowed = false;
    Tap(p, *p.ClearAllButton);
    EXPECT_EQ(p.BussClearConfirmForm, nullptr);
    EXPECT_EQ(p.ClearAllButton->Value(), 0);
    allowed = true;
    // A second press while asking closes the question, as "no".
    Tap(p, *p.ClearAllButton);
    ASSERT_NE(p.BussClearConfirmForm, nullptr);
    EXPECT_EQ(p.ClearAllButton->Value(), 1);
    Tap(p, *p.ClearAllButton);
    EXPECT_EQ(p.BussClearConfirmForm, nullptr);
    EXPECT_EQ(p.ClearAllButton->Value(), 0);
    EXPECT_EQ(RouteOf(Ch(0x0100), Group1)->OutputValue, 1);
    // Asked and answered "yes": the inputs go, input 0101 held and the group feed stay.
    Tap(p, *p.ClearAllButton);
    ASSERT_NE(p.BussClearConfirmForm, nullptr);
    tController* held = Ch(0x0101).FindController(mtFader, 0, 33);
    held->States |= rsTouched;
    Tap(*p.BussClearConfirmForm, *p.BussClearConfirmForm->YesButton);
    Settle();
    held->States &= uint8_t(~rsTouched);
    EXPECT_EQ(p.BussClearConfirmForm, nullptr);
    EXPECT_EQ(p.ClearAllButton->Value(), 0);
    EXPECT_EQ(RouteOf(Ch(0x0100), Group1)->OutputValue, 0);
    EXPECT_EQ(RouteOf(Ch(0x0101), Group1)->OutputValue, 1);
    EXPECT_EQ(RouteOf(Ch(0x0601), Group1)->OutputValue, 1);
    p.ListRefreshTimer->Fire();
    EXPECT_EQ(Listed(p), (std::vector<uint16_t>{0x0101, 0x0601}));
}

// Ticks of the pop-up timer while the tone key is held down (as a surface key holds it): two
// start the tone; fewer only warn; the noise key then switches at once; the lit key ends it.
TEST_F(GroupSetup, TheToneStartsOnlyAfterTheKeyIsHeldForTwoTicks) {
    struct tCase {
        int32_t Ticks;
        float Ident;
        bool Warned;
    } const cases[] = {{0, 0, true}, {1, 0, true}, {2, 1, false}, {3, 1, false}};
    TGroupSetupForm& p = OpenGroup();
    tController* ident = p.IdentButton->TagController;
    ASSERT_NE(ident, nullptr);
    EXPECT_EQ(p.NoiseButton->TagController, ident);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Ticks);
        paneltest::TakePopups();
        p.IdentButton->Touch(0, 0);
        for (int32_t i = 0; i < c.Ticks; ++i) p.PopupTimer->Fire();
        p.IdentButton->Release();
        Settle();
        EXPECT_EQ(ident->OutputValue, c.Ident);
        EXPECT_EQ(p.IdentButton->Value(), c.Ident == 1 ? 1 : 0);
        EXPECT_EQ(paneltest::TakePopups().size(), c.Warned ? 1u : 0u);
        if (c.Ident == 0) continue;
        p.NoiseButton->Touch(0, 0);
        p.NoiseButton->Release();
        Settle();
        EXPECT_EQ(ident->OutputValue, 2);
        EXPECT_EQ(p.NoiseButton->Value(), 1);
        EXPECT_EQ(p.IdentButton->Value(), 0);
        p.NoiseButton->Touch(0, 0);
        p.NoiseButton->Release();
        Settle();
        EXPECT_EQ(ident->OutputValue, 0);
    }
}

TEST_F(GroupSetup, TheGroupAndLegPanelsMatchTheirPictures) {
    Route(Ch(0x0100), Group1, true);
    Route(Ch(0x0601), Group1, true);
    Settle();
    auto expect = [](TTouchForm& Panel, const std::string& Name) {
        Panel.Invalidate();
        const TBitmap32 picture = Panel.Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::MasterAndSetupPicturesFolder() + Name + ".png",
                                            picture.Width() * picture.Height() / 200,
                                            "ZX_WRITE_MASTER_AND_SETUP_PICTURES");
    };
    expect(OpenGroup(), "group_setup");
    CloseFromStrip();
    TTouchForm* leg = OpenFromStrip(StereoGroup);
    ASSERT_NE(leg, nullptr);
    expect(*leg, "buss_leg_setup");
}

} // namespace

} // namespace zx::test_GroupSetupTest
