// The soft command editor: its text checks, the defaults of a new command and the texts made
// for each soft channel a command is copied to; and the editor itself as the program is wired,
// programmed by touches and keys and stored into the soft command list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "external/CueRelayCalls.h"
#include "external/SoftCommands.h"
#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/StripForms.h"
#include "external/forms/SoftChannel.h"
#include "external/forms/SoftCommandForm.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/widgets/Input.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/KeyPad.h"
#include "ui/Sliders32.h"
#include "ui/FaderFrame.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SoftCommandFormTest {

namespace {

class SoftCommandTexts : public ::testing::Test {
protected:
    void SetUp() override {
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
    }
    externaltest::tStandIns StandIns;
};

TEST_F(SoftCommandTexts, TextsAreCheckedByTheirProtocol) {
    const struct {
        const char* Text;
        int32_t Type;
        bool Valid;
    } cases[] = {
        {"/soft/1/fader", 0, true}, {"soft/1", 0, false}, {"/soft 1", 0, false}, {"", 0, true},
        {"fader", 2, true},         {"Faders", 2, false}, {"", 2, true},         {"/a", -1, false},
        {"", -1, false},
        // A note-on needs two data bytes below 128; a system-exclusive message ends in 247.
        {"90 40", 1, false},        {"90 40 7F", 1, true}, {"90 40 80", 3, false}, {"F0 01 02 F7", 1, true},
        {"F0 01 02", 1, false},     {"B0 0* v", 3, true}, {"B0 0F 0* B0 2F 42 B0 0F 0* B0 2F 02", 3, true},
        {"B0 0C 0* B0 2C v2", 3, true},
    };
    for (const auto& c : cases) EXPECT_EQ(SoftCommandValid(c.Text, c.Type), c.Valid) << c.Text << " " << c.Type;
    const struct {
        int32_t Kind;
        const char* Min;
        const char* Max;
        bool Valid;
    } ranges[] = {{-1, "x", "y", true}, {1, "0", "1", true},  {1, "1", "1", false},
                  {0, "a", "5", false}, {1, "0.5", "0.75", true}, {0, "2", "1", false}};
    for (const auto& r : ranges)
        EXPECT_EQ(SoftCommandRangeValid(r.Kind, r.Min, r.Max), r.Valid) << r.Kind << " " << r.Min << " " << r.Max;
}

TEST_F(SoftCommandTexts, DefaultsAndTheTextsMadeForEachChannel) {
    EXPECT_EQ(DefaultSoftCommandTexts(2, 33).Send, "Fader");
    EXPECT_EQ(DefaultSoftCommandTexts(2, 33).Receive, "Fader");
    EXPECT_EQ(DefaultSoftCommandTexts(3, 14).Send, "B0 4* v");
    EXPECT_EQ(DefaultSoftCommandTexts(3, 14).Receive, "B0 1* 0v");
    EXPECT_EQ(DefaultSoftCommandTexts(3, 255).Receive, "F0 00 00 66 05 00 10 0* v F7");
    EXPECT_EQ(DefaultSoftCommandTexts(0, 33).Send, "");
    EXPECT_EQ(DefaultSoftCommandTexts(2, 20).Send, "");
    EXPECT_EQ(SoftCommandTextForChannel("/soft/*/fader/*", 0, 5), "/soft/5/fader/*");
    EXPECT_EQ(SoftCommandTextForChannel("Fader", 2, 5), "Fader");
    // Two lone value markers stay single characters between blanks; a marker inside a byte stays.
    EXPECT_EQ(SoftCommandTextForChannel("B0 0* v B0 2* v", 3, 3), "B0 02 v B0 22 v");
    EXPECT_EQ(SoftCommandTextForChannel("b0 1* 0v", 1, 1), "B0 10 0v");
}

class SoftCommandFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        StandIns.Put("CueRelay", "1.0.0.2232");
        tConsoleRec rec = RecFor(14, 0, 1);
        rec.nSoftChannels = 6;
        MakeForm().LoadSession(WriteSession("soft.ses", 14, rec));
        CheckCueRelayPresent();
        ASSERT_NE(Console(), nullptr);
    }
    void TearDown() override {
        if (TSoftCommandForm* f = SoftCommandEditor(0)) f->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static void Tap(TForm& F, const TControl* C) {
        ASSERT_NE(C, nullptr);
        paneltest::Tap(F, *C);
        MainThreadQueue().Drain();
    }
    static void KeypadsGo() {
        for (int tick = 0; tick < 8 && !KeyPadGlobals().KeyPads.empty(); ++tick) {
            const std::vector<TKeyPadForm*> pads = KeyPadGlobals().KeyPads;
            for (TKeyPadForm* pad : pads)
                if (std::find(KeyPadGlobals().KeyPads.begin(), KeyPadGlobals().KeyPads.end(), pad) !=
                    KeyPadGlobals().KeyPads.end())
                    pad->RepeatTimer->Fire();
            MainThreadQueue().Drain();
        }
    }
    // Touches the label, types the text into its editor and ends with the return key.
    static void Type(TSoftCommandForm& F, tPXLabel32* Label, const std::string& Text) {
        Tap(F, Label);
        ASSERT_NE(Label->Editor, nullptr) << Label->Name();
        tPXEdit32& editor = *Label->Editor;
        for (int i = 0; i < 40; ++i) SimulateKey(editor, VK_BACK);
        constexpr uint16_t PeriodKey = 190;
        for (char ch : Text)
            SimulateKey(editor, ch == '.' ? PeriodKey : static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(ch))), ch);
        SimulateKey(editor, VK_RETURN, '\r');
        MainThreadQueue().Drain();
        KeypadsGo();
    }
    static tController& SoftControl(uint16_t Channel, uint8_t Parameter) {
        tChannel* ch = Console()->FindChannel(ctSoftChannels, Channel);
        if (!ch) throw std::runtime_error("no soft channel");
        for (tModule* m : *ch)
            for (tController* c : *m)
                if (c->ID.Parameter == Parameter) return *c;
        throw std::runtime_error("no control");
    }
    static std::string SendOf(uint8_t Channel, uint8_t Parameter) {
        tControlID id = SoftControl(Channel, Parameter).ID;
        id.ChannelType = ctSoftChannels;
        id.Channel = Channel;
        const tSoftCommandRec* c = SoftCommandList().FindCommand(id);
        return c && c->Binding() && c->ControlID.Channel == Channel ? c->Binding()->Data : "";
    }
    externaltest::tStandIns StandIns;
};

// A fader of soft channel 5 programmed for OSC by touches and keys: the type chosen from the
// list, the range checked, the receive text following the send text, and copies for the
// following channels until the soft channels end.
TEST_F(SoftCommandFormTest, AFaderIsProgrammedAndCopiedToTheFollowingChannels) {
    int notified = 0;
    TSoftCommandForm* f = ShowSoftCommandEditor(0, SoftControl(5, 33), [&](TSoftCommandForm*) { ++notified; });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TitleLabel1->Caption(), "Soft Channel 5 Program");
    for (const tPXButton32* b : {f->OKButton, f->CancelButton, f->DataTypeIntButton})
        EXPECT_EQ(b->InvertOuterBorder, b != f->DataTypeIntButton) << b->Name();
    EXPECT_EQ(f->DefaultOSCLabel->Caption().substr(0, 12), "/console/13/");
    ASSERT_TRUE(f->TypeButtons[0]->Visible());
    EXPECT_FALSE(f->OKEnabled());
    // Touching an edit label hides the list; the type label shows it again.
    Type(*f, f->NameLabel, "Level");
    EXPECT_FALSE(f->TypeButtons[0]->Visible());
    Tap(*f, f->CommandTypeLabel);
    ASSERT_TRUE(f->TypeButtons[0]->Visible());
    Tap(*f, f->TypeButtons[0]);
    EXPECT_EQ(f->CommandTypeLabel->Caption(), "OSC");
    EXPECT_FALSE(f->TypeButtons[0]->Visible());
    EXPECT_EQ(f->DataTypeFloatButton->Value(), 1);
    EXPECT_EQ(f->MinValueLabel->Caption(), "0");
    EXPECT_EQ(f->MaxValueLabel->Caption(), "1");
    EXPECT_TRUE(f->OKEnabled());
    // A type chosen for a control without a command fills the fields again, the name too.
    EXPECT_EQ(f->NameLabel->Caption(), "fader");
    Type(*f, f->NameLabel, "Level");

    Type(*f, f->SendCommandLabel, "soft/*/fader");
    EXPECT_FALSE(f->OKEnabled());
    Type(*f, f->SendCommandLabel, "/soft/*/fader");
    EXPECT_EQ(f->ReceiveCommandLabel->Caption(), "/soft/*/fader");
    EXPECT_TRUE(f->OKEnabled());
    Type(*f, f->ReceiveCommandLabel, "/in/*/fader");
    Type(*f, f->SendCommandLabel, "/out/*/fader");
    EXPECT_EQ(f->ReceiveCommandLabel->Caption(), "/in/*/fader");
    Type(*f, f->MaxValueLabel, "0");
    EXPECT_FALSE(f->OKEnabled());
    Type(*f, f->MaxValueLabel, "1");
    EXPECT_TRUE(f->OKEnabled());
    Type(*f, f->CopyChannelsLabel, "3");
    Tap(*f, f->OKButton);
    EXPECT_FALSE(f->Visible());
    EXPECT_GE(notified, 1);
    EXPECT_EQ(SendOf(5, 33), "/out/5/fader");
    EXPECT_EQ(SendOf(6, 33), "/out/6/fader");
    EXPECT_EQ(SendOf(4, 33), "");
    tControlID five = SoftControl(5, 33).ID;
    five.ChannelType = ctSoftChannels;
    five.Channel = 5;
    EXPECT_EQ(SoftCommandList().FindCommand(five)->Name.str(), "Level");
    // The bridge heard the copies with their own addresses.
    const std::string calls = StandIns.Calls("CueRelay");
    EXPECT_NE(calls.find("\"/out/6/fader\" \"/in/6/fader\""), std::string::npos);

    // Opened again on the programmed control it shows the command.
    f = ShowSoftCommandEditor(0, SoftControl(5, 33), nullptr);
    EXPECT_EQ(f->SendCommandLabel->Caption(), "/out/5/fader");
    EXPECT_EQ(f->CommandTypeLabel->Caption(), "OSC");
    EXPECT_EQ(f->TypeButtons[0]->Value(), 1);
    EXPECT_FALSE(f->TypeButtons[0]->Visible());
}

// Closing a screen's expanded forms hides that screen's editor, kept for the next use, unless
// it is the form spared.
TEST_F(SoftCommandFormTest, ClosingTheScreensExpandedFormsHidesItsEditor) {
    TSoftCommandForm* f = ShowSoftCommandEditor(0, SoftControl(5, 33), nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->Visible());
    CloseExpandedForms(0, f);
    CloseExpandedForms(1, nullptr);
    MainThreadQueue().Drain();
    EXPECT_TRUE(f->Visible());
    CloseExpandedForms(0, nullptr);
    MainThreadQueue().Drain();
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(SoftCommandEditor(0), f);
}

// A mute programmed for HUI takes the HUI defaults with an integer range to 127 for a
// continuous control; the value type buttons exclude each other.
TEST_F(SoftCommandFormTest, HUIDefaultsAndTheValueTypeButtons) {
    TSoftCommandForm* f = ShowSoftCommandEditor(0, SoftControl(2, 34), nullptr);
    Tap(*f, f->TypeButtons[2]);
    EXPECT_EQ(f->CommandTypeLabel->Caption(), "HUI");
    EXPECT_EQ(f->SendCommandLabel->Caption(), "B0 0F 0* B0 2F 42 B0 0F 0* B0 2F 02");
    EXPECT_EQ(f->ReceiveCommandLabel->Caption(), "B0 0C 0* B0 2C v2");
    EXPECT_TRUE(f->OKEnabled());
    Tap(*f, f->DataTypeFloatButton);
    EXPECT_EQ(f->DataTypeFloatButton->Value(), 1);
    EXPECT_EQ(f->DataTypeIntButton->Value(), 0);
    Tap(*f, f->DataTypeIntButton);
    EXPECT_EQ(f->DataTypeIntButton->Value(), 1);
    EXPECT_EQ(f->DataTypeFloatButton->Value(), 0);
    Tap(*f, f->OKButton);
    EXPECT_EQ(SendOf(2, 34), "B0 0F 01 B0 2F 42 B0 0F 01 B0 2F 02");
    EXPECT_FALSE(f->Visible());
}

// The strips of soft channels on a screen of their own, made as the banks make them.
class SoftChannelStrips : public SoftCommandFormTest {
protected:
    void TearDown() override {
        if (TSoftCommandForm* f = SoftCommandEditor(0)) f->Free();
        MainThreadQueue().Drain();
        Screen.reset();
        SoftCommandFormTest::TearDown();
    }
    TSoftChannelForm& Strip(uint16_t Number, int32_t Left) {
        if (!Screen) {
            Screen = MakeOwned<TTouchForm>(nullptr);
            Screen->SetBounds(0, 0, TSoftChannelForm::ScreenWidth, TSoftChannelForm::StripHeight);
            Screen->Show();
        }
        tChannel* ch = Console()->FindChannel(ctSoftChannels, Number);
        EXPECT_NE(ch, nullptr);
        TChannelForm* made = CreateStripForm(Screen.get(), ch, 0);
        auto* strip = dynamic_cast<TSoftChannelForm*>(made);
        EXPECT_NE(strip, nullptr);
        strip->SetParent(Screen.get());
        strip->SetBounds(Left, 0, strip->Width(), strip->Height());
        strip->SetChannel(ch);
        strip->Show();
        MainThreadQueue().Drain();
        return *strip;
    }
    // A finger on the strip at (X, Y) of the strip.
    void TouchStrip(TSoftChannelForm& S, int32_t X, int32_t Y) {
        paneltest::TapAt(*Screen, S.Left() + X, S.Top() + Y);
        MainThreadQueue().Drain();
    }
    void TouchLabel(TSoftChannelForm& S, const tPXLabel32& L) {
        const TPoint p = S.ScreenToClient(L.ClientToScreen({L.Width() / 2, L.Height() / 2}));
        TouchStrip(S, p.X, p.Y);
    }
    TOwned<TTouchForm> Screen;
};

// A soft strip names its channel and, once a control has a command, the control by the
// command's name; a touch on a label (or the control's area under it) opens the screen's editor
// on that control beside the strip, the same label again stores and closes it, another label
// stores and rebinds it.
TEST_F(SoftChannelStrips, LabelsOpenTheEditorAndShowTheCommandsNames) {
    TSoftChannelForm& five = Strip(5, 300);
    TSoftChannelForm& six = Strip(6, 385);
    EXPECT_EQ(five.SoftChannelFrame->SoftLabel->Caption(), "soft 5");
    TSoftChannelFrame& f = *five.SoftChannelFrame;
    EXPECT_EQ(f.RotaryLabels[2]->Caption(), "rotary 3");
    // Under the label, on the rotary.
    const tRotary32& knob = *f.Rotaries[2];
    TouchStrip(five, knob.Left() + knob.Width() / 2, knob.Top() + knob.Height() / 2);
    TSoftCommandForm* editor = SoftCommandEditor(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Visible());
    EXPECT_EQ(editor->Controller, &SoftControl(5, 14));
    EXPECT_EQ(editor->Left(), five.Left() + five.Width());
    EXPECT_EQ(editor->Top() + editor->Height(), f.RotaryLabels[2]->Top() + f.RotaryLabels[2]->Height());
    EXPECT_TRUE(five.HighlightBevel->Visible());
    Tap(*editor, editor->TypeButtons[0]);
    Type(*editor, editor->NameLabel, "Reverb");
    ASSERT_TRUE(editor->OKEnabled());
    TouchLabel(five, *f.RotaryLabels[2]);
    EXPECT_FALSE(editor->Visible());
    EXPECT_FALSE(five.HighlightBevel->Visible());
    EXPECT_EQ(f.RotaryLabels[2]->Caption(), "Reverb");
    EXPECT_EQ(six.SoftChannelFrame->RotaryLabels[2]->Caption(), "rotary 3");

    // Another label: the open command is stored first (copied to channel 6, whose strip shows
    // it at once), then the editor takes the new control.
    TouchLabel(five, *f.ButtonLabels[0]);
    ASSERT_EQ(editor->Controller, &SoftControl(5, 11));
    Tap(*editor, editor->TypeButtons[0]);
    Type(*editor, editor->NameLabel, "Hall");
    Type(*editor, editor->CopyChannelsLabel, "1");
    TouchLabel(five, *five.FaderLabel);
    EXPECT_EQ(editor->Controller, &SoftControl(5, 33));
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(f.ButtonLabels[0]->Caption(), "Hall");
    EXPECT_EQ(six.SoftChannelFrame->ButtonLabels[0]->Caption(), "Hall");
    EXPECT_EQ(five.FaderLabel->Caption(), "fader");
}

// At the right edge of the screen the editor opens left of the strip; the channel label
// programs the channel's name; the mute and solo keys only show their controls.
TEST_F(SoftChannelStrips, TheEditorFitsTheScreenAndTheKeysOnlyShow) {
    TSoftChannelForm& last = Strip(2, TSoftChannelForm::ScreenWidth - TSoftChannelForm::StripWidth);
    TouchLabel(last, *last.SoftChannelFrame->SoftLabel);
    TSoftCommandForm* editor = SoftCommandEditor(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Controller, &SoftControl(2, 255));
    EXPECT_EQ(editor->Left() + editor->Width(), last.Left());
    EXPECT_EQ(editor->NameLabelLabel->Caption(), "channel name:");
    editor->Close();
    MainThreadQueue().Drain();

    tController& mute = SoftControl(2, 34);
    tController& solo = SoftControl(2, 3);
    for (tPXButton32* key : {last.FaderMuteFrame->MuteButton1, last.SoftChannelFrame->SoloButton}) {
        SCOPED_TRACE(key->Name());
        const TPoint p = last.ScreenToClient(key->ClientToScreen({key->Width() / 2, key->Height() / 2}));
        TouchStrip(last, p.X, p.Y);
        EXPECT_EQ(mute.OutputValue, 0);
        EXPECT_EQ(solo.OutputValue, 0);
        EXPECT_EQ(key->Value(), 0);
    }
    EXPECT_EQ(SoftCommandEditor(0)->Visible(), false);
}

// Without the bridge a label only warns.
TEST_F(SoftChannelStrips, WithoutTheBridgeALabelWarns) {
    TSoftChannelForm& s = Strip(3, 100);
    paneltest::TakePopups();
    const std::string kept = ProgramFolder();
    SetProgramFolder("/nonexistent/");
    CheckCueRelayPresent();
    TouchLabel(s, *s.SoftChannelFrame->RotaryLabels[0]);
    SetProgramFolder(kept);
    CheckCueRelayPresent();
    EXPECT_EQ(SoftCommandEditor(0), nullptr);
    EXPECT_EQ(paneltest::TakePopups(true),
              std::vector<std::string>{"CueRelay not installed|The file CueRelay.dll is required to edit and "
                                       "operate Soft Channels"});
}

} // namespace

} // namespace zx::test_SoftCommandFormTest
