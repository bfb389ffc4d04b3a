// The no-solo setup panel opened by the solo panel's "No Solo:" key in a session loaded by the
// wired program, driven by touches: the page of the present source, a buss chosen and let go,
// the title by session kind, the channel list's no-solo column and the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/OutputFrame.h"
#include "expanded_forms/forms/NoSoloSetup.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "io/forms/SoloChannelForm.h"
#include "modules/SoloModule.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/forms/ChannelPanelCalls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_NoSoloSetupTest {

namespace {

using paneltest::Settle;

class NoSoloSetup : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("solo.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Form->SetBounds(0, 0, 1536, 1024);
        Form->Show();
    }
    void TearDown() override {
        ConsoleMapGlobals().BroadcastFlag = false;
        MainFormFixture::TearDown();
    }
    static TSoloChannelForm& Solo() {
        if (!SoloChannelForm(0)) CommandList().Execute(SoloPanelCommandSection, ViewSolosSubID, 0, 1, true);
        EXPECT_NE(SoloChannelForm(0), nullptr);
        return *SoloChannelForm(0);
    }
    static tController& Source() { return *Solo().Channel->FindController(mtSolo, 0, 0); }
    static void SetSource(uint16_t BussID) {
        Source().SetFromSurface(false, BitsSingle(BussID == 0 ? 0 : int32_t(uint32_t{BussID} << 16)));
        Settle();
    }
    // The solo panel's "No Solo:" key touched: the panel of its screen.
    static TNoSoloSetupForm* Open() {
        TSoloChannelForm& s = Solo();
        paneltest::Tap(s, *s.NoSoloInputButton);
        Settle();
        return dynamic_cast<TNoSoloSetupForm*>(ChannelFormGlobals().Screens[s.nWS % ChannelFormScreens].FeedsForm);
    }
    static tChannel* StereoAux() {
        for (tChannel* c : *Console()->FindGroup(ctAuxOutputs))
            if (c->DataRec.StereoMode == 2) return c;
        return nullptr;
    }
    static tPXButton32* KeyOf(const TNoSoloSetupForm& P, const tChannel& Buss) {
        for (tPXButton32* b : P.BussButtons)
            if (b && b->Visible() && ((b->MessageHeader >> 16) & 0xFF) == (Buss.DataRec.ID & 0xFF)) return b;
        return nullptr;
    }
    static std::vector<std::string> DownKeys(const TNoSoloSetupForm& P) {
        std::vector<std::string> v;
        for (tPXButton32* b : P.BussButtons)
            if (b && b->Visible() && b->Value() != 0) v.push_back(b->Caption());
        return v;
    }
};

// With the source on a stereo aux the panel opens on the stereo aux page with that aux down; a
// second aux touched takes over; the lit one touched again leaves no source.
TEST_F(NoSoloSetup, ThePanelOpensOnTheSourcesPageAndTouchesChooseOrClearIt) {
    tChannel* aux = StereoAux();
    ASSERT_NE(aux, nullptr);
    SetSource(aux->DataRec.ID);
    TNoSoloSetupForm* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Channel, Solo().Channel);
    EXPECT_EQ(p->BussType, ctAuxOutputs);
    EXPECT_EQ(p->BussMode, 2);
    EXPECT_EQ(p->GetBussTypeButton(ctAuxOutputs, 2)->Value(), 1);
    EXPECT_FALSE(p->OutputFrame->Visible());
    tPXButton32* first = KeyOf(*p, *aux);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DownKeys(*p), std::vector<std::string>{first->Caption()});
    tChannel* other = nullptr;
    for (tChannel* c : *Console()->FindGroup(ctAuxOutputs))
        if (c != aux && c->DataRec.StereoMode == 2) other = c;
    ASSERT_NE(other, nullptr);
    tPXButton32* second = KeyOf(*p, *other);
    paneltest::Tap(*p, *second);
    Settle();
    EXPECT_EQ(Solo().Channel->DataRec.InputRoute, int32_t(uint32_t{other->DataRec.ID} << 16));
    EXPECT_EQ(DownKeys(*p), std::vector<std::string>{second->Caption()});
    paneltest::Tap(*p, *second);
    Settle();
    EXPECT_EQ(Solo().Channel->DataRec.InputRoute, 0);
    EXPECT_TRUE(DownKeys(*p).empty());
    // A change from elsewhere shows at once.
    SetSource(aux->DataRec.ID);
    EXPECT_EQ(DownKeys(*p), std::vector<std::string>{first->Caption()});
}

// The kinds' type keys: groups, then auxes and matrices under their labels.
TEST_F(NoSoloSetup, TheTypeKeysStandUnderTheirLabelsAndTheTitleFollowsTheSessionKind) {
    const struct {
        bool Broadcast;
        const char* Title;
    } cases[] = {{false, "No Solo Setup"}, {true, "No Source Setup"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
        TNoSoloSetupForm* p = Open();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->TitleLabel1->Caption(), c.Title);
        EXPECT_TRUE(p->MatrixLabel->Visible());
        const tPXButton32* groups = p->GetBussTypeButton(ctGroupOutputs, 1);
        const tPXButton32* auxes = p->GetBussTypeButton(ctAuxOutputs, 1);
        const tPXButton32* matrices = p->GetBussTypeButton(7, 1);
        ASSERT_TRUE(groups && auxes && matrices);
        EXPECT_LT(groups->Top(), p->AuxesLabel->Top());
        EXPECT_LT(p->AuxesLabel->Top(), auxes->Top());
        EXPECT_LT(auxes->Top(), p->MatrixLabel->Top());
        EXPECT_LT(p->MatrixLabel->Top(), matrices->Top());
        // The key going off closes it.
        Solo().NoSoloInputButton->SetValue(0);
        Solo().RoutingPopupButtonChange(Solo().NoSoloInputButton);
        MainThreadQueue().Drain();
        EXPECT_EQ(ChannelFormGlobals().Screens[Solo().nWS % ChannelFormScreens].FeedsForm, nullptr);
    }
}

// The channel list's no-solo column gets the same panel from the program's opener.
TEST_F(NoSoloSetup, TheChannelListsNoSoloColumnGetsThePanel) {
    tChannel& solo = *Solo().Channel;
    TTouchForm* panel = ChannelPanelCalls().CreateChannelPanel(Form, tChannelPanel::NoSoloSetup, solo, {});
    ASSERT_NE(dynamic_cast<TNoSoloSetupForm*>(panel), nullptr);
    EXPECT_EQ(panel->Top(), 321);
    ChannelPanelCalls().SetPanelChannel(*panel, solo, false, 2);
    EXPECT_EQ(dynamic_cast<TNoSoloSetupForm*>(panel)->Channel, &solo);
    EXPECT_EQ(dynamic_cast<TNoSoloSetupForm*>(panel)->RouteView, 0);
    panel->Free();
}

TEST_F(NoSoloSetup, ThePanelsPicture) {
    tChannel* aux = StereoAux();
    ASSERT_NE(aux, nullptr);
    SetSource(aux->DataRec.ID);
    TNoSoloSetupForm* p = Open();
    ASSERT_NE(p, nullptr);
    p->SetParent(nullptr);
    p->SetBounds(0, 0, p->Width(), p->Height());
    p->Invalidate();
    p->PaintNow();
    const TBitmap32 picture = p->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + "no_solo_setup.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
}

} // namespace

} // namespace zx::test_NoSoloSetupTest
