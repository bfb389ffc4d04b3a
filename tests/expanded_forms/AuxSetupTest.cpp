// The aux setup panel opened from an aux's strip as the program opens it, on a loaded session,
// driven by touches: the destination set shared by every screen's panel, the copy list's sources
// on the sends that feed the aux, a stereo group's legs, the KLANG copy, the position list and
// the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/StripForms.h"
#include "expanded_forms/forms/AuxSetup.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ButtonList.h"

namespace zx::test_AuxSetupTest {

namespace {

using paneltest::Settle;

constexpr uint16_t Aux1 = 0x0500, Aux2 = 0x0501, Input1 = 0x0100, Input2 = 0x0101, Group1 = 0x0600;

class AuxSetup : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14, treetest::SmallRec()));
        ASSERT_NE(Console(), nullptr);
        Form->SetBounds(0, 0, 1536, 768);
        Form->Show();
    }
    void TearDown() override {
        for (TChannelForm* s : Strips) s->Free();
        MainThreadQueue().Drain();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        MainFormFixture::TearDown();
    }
    static tChannel& Ch(uint16_t ID) { return *Console()->FindChannelID(ID); }
    static tController* Send(uint16_t From, uint16_t Aux, uint8_t Parameter) {
        return Ch(From).FindController(mtAuxSend, static_cast<uint8_t>(Aux & 0xFF), Parameter);
    }
    // The aux's strip on Screen, and its setup panel opened from it.
    TAuxSetupForm& Open(uint16_t ID, uint8_t Screen = 1) {
        tChannel& ch = Ch(ID);
        TChannelForm* strip = CreateStripForm(Form, &ch, 0);
        Strips.push_back(strip);
        strip->SetParent(Form);
        strip->nWS = Screen;
        strip->SetChannel(&ch);
        strip->DisplaySetupForm();
        auto* panel = dynamic_cast<TAuxSetupForm*>(ChannelFormGlobals().Screens[Screen].SetupForm);
        EXPECT_NE(panel, nullptr);
        panel->BringToFront();
        return *panel;
    }
    // A finger on a control of the panel, inside frames too.
    static void Tap(TAuxSetupForm& P, const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* up = C.Parent(); up && up != &P; up = up->Parent()) {
            p.X += up->Left();
            p.Y += up->Top();
        }
        paneltest::TapAt(P, p.X, p.Y);
        Settle();
    }
    // The copy list's entry of that caption touched.
    static void Choose(TAuxSetupForm& P, const std::string& Caption) {
        if (P.CopyLevelsButton->Value() == 0) Tap(P, *P.CopyLevelsButton);
        const TButtonListFrame& list = *P.CopyButtonListFrame;
        for (tPXButton32* b : list.SelectButtons)
            if (b && b->Visible() && b->Caption() == Caption) {
                Tap(P, *b);
                return;
            }
        ADD_FAILURE() << "no entry " << Caption;
    }
    std::vector<TChannelForm*> Strips;
};

// At start the key says "inputs only"; "groups only" chosen on one screen shows on every aux
// panel.
TEST_F(AuxSetup, TheDestinationSetIsSharedByEveryScreensPanel) {
    TAuxSetupForm& one = Open(Aux1, 1);
    TAuxSetupForm& two = Open(Aux2, 2);
    EXPECT_EQ(AuxSetupDestinations(), 1);
    const struct {
        int32_t State;
        TColor Colour;
    } cases[] = {{2, 0x6367B5}, {0, 0x606060}, {1, 0xA98683}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.State);
        Tap(one, *one.DestTypeButton);
        EXPECT_EQ(AuxSetupDestinations(), c.State);
        for (TAuxSetupForm* p : {&one, &two}) {
            EXPECT_EQ(p->DestTypeButton->Value(), c.State);
            EXPECT_EQ(p->DestTypeButton->Color(), c.Colour);
        }
    }
}

// The copy sources on the inputs' sends to aux 1: levels (switching an off send on when it
// rises from -150) and pans.
TEST_F(AuxSetup, TheCopyListSetsTheInputsSendsFromItsSource) {
    tController& fader = *Ch(Input2).FindController(mtFader, 0, 33);
    fader.SetFromSnapshot(true, -7.0f);
    Ch(Input1).FindController(mtFader, 0, 33)->SetFromSnapshot(true, -3.0f);
    Send(Input1, Aux2, 1)->SetFromSnapshot(true, -20.0f);
    Send(Input1, Aux2, 3)->SetFromSnapshot(true, 30.0f);
    Settle();
    TAuxSetupForm& p = Open(Aux1);
    struct tCase {
        const char* Source;
        float Level1, Level2, Pan1;
        bool On1;
    };
    const std::string aux2 = std::to_string(Ch(Aux2).DataRec.nLogicalChannel) + ". " + Ch(Aux2).DataRec.Title.str();
    const tCase cases[] = {
        {"0dB", 0, 0, 0, true},
        {"off", -150, -150, 0, false},
        {"fader", -3.0f, -7.0f, 25.0f, true},
        {aux2.c_str(), -20.0f, Send(Input2, Aux2, 1)->NextValue, 30.0f, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Source);
        Send(Input1, Aux1, 1)->SetFromSnapshot(true, -150.0f);
        Send(Input1, Aux1, 2)->SetFromSnapshot(true, 0.0f);
        Send(Input1, Aux1, 3)->SetFromSnapshot(true, 25.0f);
        Settle();
        Choose(p, c.Source);
        EXPECT_FLOAT_EQ(Send(Input1, Aux1, 1)->NextValue, c.Level1);
        EXPECT_FLOAT_EQ(Send(Input2, Aux1, 1)->NextValue, c.Level2);
        EXPECT_FLOAT_EQ(Send(Input1, Aux1, 3)->NextValue, c.Pan1);
        EXPECT_EQ(Send(Input1, Aux1, 2)->NextValue != 0, c.On1);
        // Groups are not in the set.
        EXPECT_FLOAT_EQ(Send(Group1, Aux1, 1)->NextValue, -150.0f);
    }
}

// With groups only, a stereo group's legs take the same copy as the group.
TEST_F(AuxSetup, AStereoGroupsLegsTakeTheCopyToo) {
    AuxSetupDestinations() = 2;
    tChannel* stereo = nullptr;
    for (tChannel* g : *Console()->FindGroup(ctGroupOutputs))
        if (g->DataRec.StereoMode == 2) stereo = g;
    ASSERT_NE(stereo, nullptr);
    tChannel& leg = Ch(stereo->DataRec.BussID);
    TAuxSetupForm& p = Open(Aux1);
    Choose(p, "0dB");
    for (tChannel* c : {stereo, &leg}) {
        const tController* level = c->FindController(mtAuxSend, Aux1 & 0xFF, 1);
        ASSERT_NE(level, nullptr) << c->DataRec.ID;
        EXPECT_FLOAT_EQ(level->NextValue, 0.0f) << c->DataRec.ID;
    }
    EXPECT_FLOAT_EQ(Send(Input1, Aux1, 1)->NextValue, -150.0f);
}

// "copy to KLANG": a send at -10 dB that is on gives its KLANG level -10 dB and unmutes it.
TEST_F(AuxSetup, CopyToKlangTakesTheSendLevelAndOn) {
    ConsoleMapGlobals().ConsoleRec.ExternalOptions |= 0x0008;
    Send(Input1, Aux1, 1)->SetFromSnapshot(true, -10.0f);
    Send(Input1, Aux1, 2)->SetFromSnapshot(true, 1.0f);
    Settle();
    TAuxSetupForm& p = Open(Aux1);
    Tap(p, *p.CopyLevelsButton);
    ASSERT_TRUE(p.CopyToKlangButton->Visible());
    Tap(p, *p.CopyToKlangButton);
    EXPECT_FLOAT_EQ(Send(Input1, Aux1, 12)->NextValue, -10.0f);
    EXPECT_EQ(Send(Input1, Aux1, 13)->NextValue, 1.0f);
    EXPECT_FLOAT_EQ(Send(Input2, Aux1, 12)->NextValue, -150.0f);
}

// "pre-fader" from the position list puts every input's send to the aux at position 1.
TEST_F(AuxSetup, ThePositionListSetsEverySendsPosition) {
    TAuxSetupForm& p = Open(Aux1);
    Tap(p, *p.PositionButton);
    ASSERT_TRUE(p.PrePostButtons[4]->Visible());
    EXPECT_EQ(p.PrePostButtons[4]->Caption(), "pre-fader");
    Tap(p, *p.PrePostButtons[4]);
    for (tChannel* c : *Console()->FindGroup(ctInputs))
        if (const tController* pos = c->FindController(mtAuxSend, Aux1 & 0xFF, 4)) {
            EXPECT_EQ(pos->NextValue, 1.0f) << c->DataRec.ID;
        }
    EXPECT_FALSE(p.PrePostButtons[4]->Visible());
    EXPECT_EQ(p.PositionButton->Value(), 0);
}

TEST_F(AuxSetup, ThePanelsPicture) {
    TAuxSetupForm& p = Open(Aux1);
    Tap(p, *p.CopyLevelsButton);
    p.SetParent(nullptr);
    p.SetBounds(0, 0, p.Width(), p.Height());
    p.Invalidate();
    p.PaintNow();
    const TBitmap32 picture = p.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + "aux_setup.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
}

} // namespace

} // namespace zx::test_AuxSetupTest
