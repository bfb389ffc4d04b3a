// The talkback panel in a session loaded by the wired program, driven by touches: command
// 2400/0, the talk busses filled up to four, a talk button that latches on a tap and is
// momentary when held, the gain that follows the talk input's socket, and the talk-to editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "foundation/SharedState.h"
#include "io/AudioIOCommands.h"
#include "io/Talkback.h"
#include "io/forms/TalkbackForm.h"
#include "platform/Bitmap32.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TalkbackFormTest {

namespace {

using Msgs = std::vector<std::string>;
using paneltest::Settle;
using paneltest::Touch;

class TalkbackFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("talk.ses", 14);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void TearDown() override {
        Shared().ConsoleTickCounter = 0;
        MainFormFixture::TearDown();
    }
    void Run(int32_t Value) { CommandList().Execute(TalkbackCommandSection, TalkbackPanelSubID, 0, Value, true); }
    TTalkbackForm& Panel() {
        if (!TalkbackForm() || !TalkbackForm()->Visible()) Run(1);
        EXPECT_NE(TalkbackForm(), nullptr);
        // The panel stands at the right of the touch screens, past this test's main form.
        TalkbackForm()->SetBounds(100, 52, TalkbackForm()->Width(), TalkbackForm()->Height());
        return *TalkbackForm();
    }
    tController& TalkSwitch(int32_t Buss) {
        tChannel* ch = Console()->FindChannelID(static_cast<uint16_t>(FirstTalkBussID + Buss));
        EXPECT_NE(ch, nullptr);
        tController* c = ch->FindModule(33, 0)->FindController(0, 61);
        EXPECT_NE(c, nullptr);
        return *c;
    }
    static void Advance(uint32_t Counts) { Shared().ConsoleTickCounter += Counts; }

    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(TalkbackFormTest, Command2400ShowsAndHidesThePanelWithFourTalkBusses) {
    // A talk group of two busses gets the other two when the panel is made.
    tGroup* talk = Console()->FindGroup(ctTalkbackOutputs);
    ASSERT_NE(talk, nullptr);
    while (talk->Count() > 2) talk->Delete(talk->Count() - 1);
    struct tCase {
        int32_t Value;
        bool Visible;
    };
    for (const tCase& c : {tCase{-1, true}, tCase{-1, false}, tCase{1, true}, tCase{2, false}, tCase{1, true}, tCase{0, false}}) {
        SCOPED_TRACE(c.Value);
        Passed.clear();
        Run(c.Value);
        ASSERT_NE(TalkbackForm(), nullptr);
        EXPECT_EQ(TalkbackForm()->Visible(), c.Visible);
        EXPECT_EQ(Passed, Msgs{"2400/0 0 " + std::to_string(c.Value)});
    }
    ASSERT_EQ(talk->Count(), 4);
    EXPECT_EQ(talk->Items(2)->DataRec.ID, 2306);
    EXPECT_EQ(talk->Items(3)->DataRec.ID, 2307);
    EXPECT_GT(talk->Items(3)->Count(), 0);
    EXPECT_EQ(TalkbackForm()->Channel->DataRec.ID, FirstTalkBussID);
}

TEST_F(TalkbackFormTest, ATapLatchesTalkAndAHoldIsMomentary) {
    TTalkbackForm& f = Panel();
    tPXButton32& b = *f.TalkButtons[1];
    tController& talk = TalkSwitch(1);
    // A tap: on at the touch, still on after the release.
    Touch(f, b, TTouchAction::Down);
    Settle();
    EXPECT_EQ(talk.OutputValue, 1);
    Advance(10);
    Touch(f, b, TTouchAction::Up);
    Settle();
    EXPECT_EQ(talk.OutputValue, 1);
    EXPECT_EQ(b.Value(), 1);
    // Tapped again later: held on while touched, off at the release.
    Advance(60);
    Touch(f, b, TTouchAction::Down);
    Settle();
    EXPECT_EQ(talk.OutputValue, 1);
    Touch(f, b, TTouchAction::Up);
    Settle();
    EXPECT_EQ(talk.OutputValue, 0);
    EXPECT_EQ(b.Value(), 0);
    // Held for more than 50 counts: off at the release.
    Touch(f, b, TTouchAction::Down);
    Settle();
    EXPECT_EQ(talk.OutputValue, 1);
    Advance(51);
    Touch(f, b, TTouchAction::Up);
    Settle();
    EXPECT_EQ(talk.OutputValue, 0);
    // Talk buss A's button is the panel's own channel.
    Touch(f, *f.TalkButtons[0], TTouchAction::Down);
    Settle();
    EXPECT_EQ(TalkSwitch(0).OutputValue, 1);
    EXPECT_EQ(TalkSwitch(2).OutputValue, 0);
}

TEST_F(TalkbackFormTest, TheGainIsTheMicGainOfAPreAmpSocketElseTheTrim) {
    TTalkbackForm& f = Panel();
    ASSERT_NE(f.TalkInputLabel->TagController, nullptr);
    struct tCase {
        uint16_t Socket;
        const char* Label;
        uint8_t Parameter;
    };
    // Local inputs 0..3 of a card are microphone inputs, 4..7 AES inputs.
    for (const tCase& c : {tCase{0x1C04, "trim", 1}, tCase{0x1C00, "mic", 134}, tCase{0x1C05, "trim", 1}}) {
        SCOPED_TRACE(c.Socket);
        f.TalkInputLabel->TagController->SetFromSurfaceNow(false, BitsSingle(static_cast<int32_t>(uint32_t{c.Socket} << 16)));
        Settle();
        EXPECT_EQ(f.MicLabel->Caption(), c.Label);
        EXPECT_EQ(f.TalkGain->MessageHeader & 0xFF, c.Parameter);
        ASSERT_NE(f.TalkGain->TagController, nullptr);
        EXPECT_EQ(f.TalkGain->TagController->ID.Parameter, c.Parameter);
        EXPECT_EQ(f.TalkGain->TagController->ID.ChannelType, ctTalkbackInput);
    }
}

TEST_F(TalkbackFormTest, TouchingATalkToLabelOpensAndClosesItsEditor) {
    TTalkbackForm& f = Panel();
    Touch(f, *f.TalkToAuxLabels[1], TTouchAction::Down);
    Touch(f, *f.TalkToAuxLabels[1], TTouchAction::Up);
    ASSERT_NE(f.TalkToAuxForm, nullptr);
    EXPECT_EQ(f.RoutingChannelID, FirstTalkBussID + 1);
    TTalkToAuxSetupForm& editor = *f.TalkToAuxForm;
    EXPECT_EQ(editor.TitleLabel1->Caption(), "Talk to Aux Setup");
    // The keys list the auxes of the width shown.
    EXPECT_EQ(editor.BussType, ctAuxOutputs);
    std::vector<const tChannel*> listed;
    for (const tChannel* a : *Console()->FindGroup(ctAuxOutputs))
        if (a->DataRec.StereoMode == editor.BussMode) listed.push_back(a);
    ASSERT_GE(listed.size(), 2u);
    size_t shown = 0;
    for (const tPXButton32* b : editor.BussButtons) shown += b && b->Visible() ? 1 : 0;
    EXPECT_EQ(shown, std::min<size_t>(listed.size(), 12));
    EXPECT_EQ(editor.BussButtons[1]->Caption(), listed[1]->DataRec.Title.str());
    // An aux button switches the buss's talk to that aux (TB Trim 234, band = the aux).
    tPXButton32& second = *editor.BussButtons[1];
    EXPECT_EQ(second.MessageHeader, 0x000021EAu | (uint32_t(listed[1]->DataRec.ID & 0xFF) << 16));
    ASSERT_NE(second.TagController, nullptr);
    Touch(editor, second, TTouchAction::Down);
    Touch(editor, second, TTouchAction::Up);
    Settle();
    EXPECT_EQ(second.TagController->OutputValue, 1);
    EXPECT_EQ(second.TagController->ID.IDhi(), FirstTalkBussID + 1);
    Touch(f, *f.TalkToAuxLabels[1], TTouchAction::Down);
    Touch(f, *f.TalkToAuxLabels[1], TTouchAction::Up);
    EXPECT_EQ(f.TalkToAuxForm, nullptr);
    EXPECT_EQ(f.RoutingChannelID, 0);
    // The editor's own close also lets the panel know.
    Touch(f, *f.TalkToAuxLabels[2], TTouchAction::Down);
    Touch(f, *f.TalkToAuxLabels[2], TTouchAction::Up);
    ASSERT_NE(f.TalkToAuxForm, nullptr);
    EXPECT_EQ(f.RoutingChannelID, FirstTalkBussID + 2);
    f.TalkToAuxForm->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(f.TalkToAuxForm, nullptr);
    EXPECT_EQ(f.RoutingChannelID, 0);
}

TEST_F(TalkbackFormTest, TheTalkInputsNameOpensTheTalkbackSetupPanelBelowThePanel) {
    Form->SetBounds(0, 0, 1536, 2048);
    Form->Show();
    TTalkbackForm& f = Panel();
    Touch(f, *f.TalkInputLabel, TTouchAction::Down);
    Touch(f, *f.TalkInputLabel, TTouchAction::Up);
    Settle();
    auto* setup = dynamic_cast<TTalkbackSetupForm*>(f.SetupForm());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(ChannelFormGlobals().Screens[f.nWS].SetupForm, setup);
    ASSERT_NE(setup->Channel, nullptr);
    EXPECT_EQ(setup->Channel->DataRec.ID, TalkbackInputID);
    EXPECT_EQ(setup->TitleLabel1->Caption(), "Talkback Setup");
    EXPECT_TRUE(setup->Visible());
    // Right-aligned with the panel, just below it.
    EXPECT_EQ(setup->Left() + setup->Width(), f.Left() + f.Width());
    EXPECT_EQ(setup->Top(), f.Top() + f.Height() - 4);
    setup->Invalidate();
    Settle();
    const TBitmap32 picture = setup->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::SetupPanelPicturesFolder() + "talkback_setup.png",
                                        picture.Width() * picture.Height() / 100, "ZX_WRITE_SETUP_PANEL_PICTURES");
    // Another popup of the panel closes it.
    Touch(f, *f.TalkToAuxLabels[0], TTouchAction::Down);
    Touch(f, *f.TalkToAuxLabels[0], TTouchAction::Up);
    MainThreadQueue().Drain();
    EXPECT_EQ(f.SetupForm(), nullptr);
    EXPECT_EQ(ChannelFormGlobals().Screens[f.nWS].SetupForm, nullptr);
    ASSERT_NE(f.TalkToAuxForm, nullptr);
    f.ClosePopups();
    MainThreadQueue().Drain();
    // The audio I/O commands that change sockets close it as every setup panel.
    for (uint16_t sub : {aioAudioRackCard, aioChangeSocketType, aioChangeSocketTypes}) {
        SCOPED_TRACE(sub);
        Touch(f, *f.TalkInputLabel, TTouchAction::Down);
        Touch(f, *f.TalkInputLabel, TTouchAction::Up);
        ASSERT_NE(f.SetupForm(), nullptr);
        CommandList().Execute(AudioIOCommandSection, sub, 0x1C00, 0, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(f.SetupForm(), nullptr);
    }
}

TEST_F(TalkbackFormTest, OnBroadcastConsolesTheTalkToEditorOpensOnTheBussTalkedTo) {
    MakeForm().LoadSession(WriteSession("talk_broadcast.ses", 14, extBroadcast));
    ASSERT_TRUE(ConsoleMapGlobals().BroadcastFlag);
    Form->SetBounds(0, 0, 1536, 2048);
    Form->Show();
    TTalkbackForm& f = Panel();
    // Talk buss B talks to the widest group.
    const tChannel* group = nullptr;
    for (const tChannel* g : *Console()->FindGroup(ctGroupOutputs))
        if (!group || g->DataRec.StereoMode > group->DataRec.StereoMode) group = g;
    ASSERT_NE(group, nullptr);
    tChannel* buss = Console()->FindChannelID(FirstTalkBussID + 1);
    tController* talk = buss->FindController(33, static_cast<uint8_t>(group->DataRec.ID), 230);
    ASSERT_NE(talk, nullptr);
    talk->SetOutputValue(true, false, 1);
    Touch(f, *f.TalkToAuxLabels[1], TTouchAction::Down);
    Touch(f, *f.TalkToAuxLabels[1], TTouchAction::Up);
    Settle();
    ASSERT_NE(f.TalkToAuxForm, nullptr);
    TTalkToAuxSetupForm& editor = *f.TalkToAuxForm;
    EXPECT_EQ(editor.TitleLabel1->Caption(), "Talk to Bus Setup");
    EXPECT_EQ(editor.BussType, ctGroupOutputs);
    EXPECT_EQ(editor.BussMode, group->DataRec.StereoMode);
    tPXButton32* key = editor.GetBussTypeButton(ctGroupOutputs, group->DataRec.StereoMode);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Value(), 1);
    // The group keys come first under "groups", the aux keys below under "auxes".
    EXPECT_TRUE(editor.StereoGroupsLabel->Visible());
    const tPXButton32* aux = editor.GetBussTypeButton(ctAuxOutputs, 1);
    ASSERT_NE(aux, nullptr);
    EXPECT_GT(aux->Top(), key->Top());
    EXPECT_EQ(editor.AuxesLabel->Top(), aux->Top() - editor.ButtonGap);
    // The group's key is lit.
    bool lit = false;
    for (const tPXButton32* b : editor.BussButtons)
        if (b && b->Visible() && b->MessageHeader == editor.GetButtonMessage(*group)) lit = b->Value() != 0;
    EXPECT_TRUE(lit);
    editor.Invalidate();
    Settle();
    const TBitmap32 picture = editor.Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::SetupPanelPicturesFolder() + "talk_to_bus_setup.png",
                                        picture.Width() * picture.Height() / 100, "ZX_WRITE_SETUP_PANEL_PICTURES");
    f.ClosePopups();
    MainThreadQueue().Drain();
}

TEST_F(TalkbackFormTest, TheTalkDimShowsOnBroadcastConsolesWhereOnlyBussDKeepsAutoTalk) {
    for (bool broadcast : {false, true}) {
        SCOPED_TRACE(broadcast);
        ConsoleMapGlobals().BroadcastFlag = broadcast;
        TTalkbackForm& f = Panel();
        EXPECT_EQ(f.SpeakerDimGain->Visible(), broadcast);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(f.AutoTalkButtons[static_cast<size_t>(i)]->Visible(), !broadcast || i == 3) << i;
        if (broadcast) {
            ASSERT_NE(f.SpeakerDimGain->TagController, nullptr);
            EXPECT_EQ(f.SpeakerDimGain->TagController->ID.Parameter, 32);
            EXPECT_EQ(f.SpeakerDimGain->TagController->ID.ChannelType, ctMonitoring);
            // A touch beside the dim, on the readout's widened area, gives it the touch-turn encoder.
            paneltest::TapAt(f, f.SpeakerDimGain->Left() - 5, f.SpeakerDimReadout->Top() + 2);
            EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.SpeakerDimGain);
            // Hiding the panel lets it go.
            Run(0);
            EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
        }
        f.Free();
        MainThreadQueue().Drain();
        EXPECT_EQ(TalkbackForm(), nullptr);
    }
    ConsoleMapGlobals().BroadcastFlag = false;
}


TEST_F(TalkbackFormTest, TheMasterSectionsTalkbackKeysRotaryAndLCDServeThePanel) {
    tSurface& s = AddSurface(std::make_unique<tSurface>(1, true));
    tMasterSection* m = s.MasterSection();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetTalkbackCount(), 4);
    TTalkbackForm& f = Panel();
    // The rotary drives the talk gain; each key its talk button, as a touch would.
    ASSERT_NE(m->GetTalkbackRotary(), nullptr);
    EXPECT_EQ(m->GetTalkbackRotary()->Bound<TControl>(), f.TalkGain);
    tSurfaceAssigner::SimulateSwitch(m->GetTalkbackSwitch(2));
    Settle();
    EXPECT_EQ(TalkSwitch(2).OutputValue, 1);
    EXPECT_EQ(f.TalkButtons[2]->Value(), 1);
    EXPECT_EQ(TalkSwitch(1).OutputValue, 0);
    Advance(60);
    tSurfaceAssigner::SimulateSwitch(m->GetTalkbackSwitch(2));
    Settle();
    EXPECT_EQ(TalkSwitch(2).OutputValue, 0);
    // The LCD: its talkback mode and the four talk busses' names.
    tSurfaceLCD* lcd = m->GetTalkbackLCD();
    ASSERT_NE(lcd, nullptr);
    const int32_t slots[] = {6, 7, 9, 10};
    const char* const prefixes[] = {"a: ", "b: ", "c: ", "d: "};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lcd->GetText(slots[i]), prefixes[i] + f.TalkLabels[i]->Caption());
        EXPECT_EQ(lcd->GetTextStyle(slots[i]), 1);
    }
    // A talk buss renamed: the LCD shows the new name.
    SetChannelName(*Console()->FindChannelID(static_cast<uint16_t>(FirstTalkBussID + 1)), "Stage");
    Settle();
    EXPECT_EQ(f.TalkLabels[1]->Caption(), "Stage");
    EXPECT_EQ(lcd->GetText(7), "b: Stage");
    Surfaces().clear();
}

} // namespace

} // namespace zx::test_TalkbackFormTest
