// The oscillator screen, wired as the program is and driven by touches: opening and closing by
// command 1550/0, the preset buttons, the idents that need 1 kHz, a knob turned by a drag, the
// surround area of broadcast consoles, the close button, and in a loaded broadcast session the
// group busses that carry the bus ident.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Module.h"
#include "io/Oscillator.h"
#include "io/forms/OscillatorForm.h"
#include "ui/ButtonList.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/Sliders32.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OscillatorFormTest {

namespace {

using namespace zx::testing;
using Msgs = std::vector<std::string>;

// Wires the program around a double of the network calls and records what is sent as text in
// Passed, such as "1550/1 0 440" for section, sub ID, index and value. Tests clear Passed just
// before the step they look at.
class OscillatorFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
        // Mirror commands get a prefix so that a test can tell them from plain broadcasts. The
        // bool is not recorded.
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back("mirror " + std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
        // The tests count on these values: the idents can be chosen at 1000 Hz, and a level of -18
        // leaves room to rise. The console record is global, so it is set again for each test.
        tConsoleRec& r = ConsoleMapGlobals().ConsoleRec;
        r.OscFrequency = 1000;
        r.OscLevel = -18;
        r.OscSurroundIDLevel = -18;
        r.OscStereoID = 0;
    }
    // The screen is global as well. It is freed and the queue flushed while the base fixture is
    // still up, so that no screen stays open for the next test.
    void TearDown() override {
        if (OscillatorForm()) OscillatorForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    TOscillatorForm& Open() {
        CommandList().Execute(OscillatorCommandSection, OscillatorPanelSubID, 0, 1, false);
        // An ASSERT cannot be used here, as it needs a function returning void. If the screen did
        // not open, the next line would dereference null.
        EXPECT_NE(OscillatorForm(), nullptr);
        return *OscillatorForm();
    }
    static tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }

    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

// Value 1 opens, 0 closes, and -1 and 2 both toggle, each tried from either state. Opening an open
// screen or closing a closed one changes nothing.
TEST_F(OscillatorFormTest, Command1550OpensClosesAndTogglesTheScreen) {
    struct tCase {
        int32_t Value;
        bool OpenBefore, OpenAfter;
    };
    const tCase cases[] = {
        {1, false, true}, {1, true, true},   {0, true, false}, {0, false, false},
        {-1, false, true}, {-1, true, false}, {2, false, true}, {2, true, false},
        {3, false, false},   // refused
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << (c.OpenBefore ? " open" : " closed"));
        if (c.OpenBefore) Open();
        // Opening has its own effects; they are worked off and forgotten here, so Passed holds
        // what the tested command sent.
        Flush();
        Passed.clear();
        CommandList().Execute(OscillatorCommandSection, OscillatorPanelSubID, 0, c.Value, true);
        Flush();
        EXPECT_EQ(OscillatorForm() != nullptr, c.OpenAfter);
        // The mirror command goes out for each accepted value, even where the screen stays as it
        // was, and carries the value as given, -1 or 2 and not the resulting state. The refused 3
        // sends nothing.
        EXPECT_EQ(Passed, c.Value <= 2 ? Msgs{"mirror 1550/0 0 " + std::to_string(c.Value)} : Msgs{});
        // Leaves the screen closed for the next case, which opens it itself if it needs to.
        if (OscillatorForm()) OscillatorForm()->Close();
        Flush();
    }
}

// The encoder a knob took is given back when the screen closes, whichever way it closes.
TEST_F(OscillatorFormTest, ClosingTheScreenGivesTheTouchTurnEncoderBack) {
    const struct {
        const char* Name;
        std::function<void(TOscillatorForm&)> Close;
    } cases[] = {
        {"close button", [](TOscillatorForm& f) { TapControl(f, *f.CloseButton); }},
        {"screen command", [](TOscillatorForm&) {
             CommandList().Execute(OscillatorCommandSection, OscillatorPanelSubID, 0, 0, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOscillatorForm& f = Open();
        TapControl(f, *f.LevelKnob);
        // Without this the check after closing would prove nothing, since the encoder would be
        // free from the start.
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.LevelKnob);
        c.Close(f);
        Flush();
        EXPECT_EQ(OscillatorForm(), nullptr);
        // A control left here would outlast its screen. f must not be used from here on, as the
        // screen is gone.
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

TEST_F(OscillatorFormTest, PresetButtonsSetTheToneAndTheIdentsNeed1kHz) {
    TOscillatorForm& f = Open();
    EXPECT_EQ(f.TitleLabel1->Caption(), "Oscillator");
    EXPECT_EQ(f.FrequencyReadout->Caption(), "1.00");
    EXPECT_EQ(f.FrequencyReadoutLabel->Caption(), "kHz");
    TapControl(f, *f.StereoIDButton);
    EXPECT_EQ(Rec().OscStereoID, oscStereoID);
    EXPECT_EQ(f.StereoIDButton->Value(), 1);
    TapControl(f, *f.GLITSButton);
    EXPECT_EQ(Rec().OscStereoID, oscGLITS);
    EXPECT_EQ(f.StereoIDButton->Value(), 0);
    EXPECT_EQ(f.GLITSButton->Value(), 1);
    // Chooses Stereo ID again, so that the change to 440 Hz has an ident to switch off.
    TapControl(f, *f.StereoIDButton);
    Passed.clear();
    // 440 Hz: Stereo ID goes off and cannot be chosen; the readout shows Hz.
    TapControl(f, *f.Hz440Button);
    EXPECT_EQ(Rec().OscFrequency, 440);
    EXPECT_EQ(Rec().OscStereoID, 0);
    EXPECT_FALSE(f.StereoIDButton->Enabled());
    // Preset buttons do not stay lit: the value is 0 again after the tap.
    EXPECT_EQ(f.Hz440Button->Value(), 0);
    EXPECT_EQ(f.FrequencyReadout->Caption(), "440");
    EXPECT_EQ(f.FrequencyReadoutLabel->Caption(), "Hz");
    // One message is expected. The ident goes off together with the frequency and sends no command
    // of its own.
    EXPECT_EQ(Passed, Msgs{"1550/1 0 440"});
    TapControl(f, *f.dB6Button);
    EXPECT_EQ(Rec().OscLevel, -6);
    EXPECT_EQ(f.LevelReadout->Caption(), "-6.0");
    TapControl(f, *f.Hz1kButton);
    EXPECT_TRUE(f.StereoIDButton->Enabled());
}

// A drag of 40 to the right raises the level by an amount the test leaves open; it asks for a
// whole number that is the same in the record, the last message and the readout. A level of -12
// would be sent as "1550/2 0 -12" and shown as "-12.0".
TEST_F(OscillatorFormTest, DraggingTheLevelKnobSendsTheRoundedLevel) {
    TOscillatorForm& f = Open();
    Passed.clear();
    const TPoint p = Centre(*f.LevelKnob);
    SimulateTouch(f, TTouchAction::Down, p.X, p.Y);
    SimulateTouch(f, TTouchAction::Move, p.X + 40, p.Y);
    SimulateTouch(f, TTouchAction::Up, p.X + 40, p.Y);
    EXPECT_GT(Rec().OscLevel, -18);
    EXPECT_EQ(Rec().OscLevel, std::round(Rec().OscLevel));
    ASSERT_FALSE(Passed.empty());
    EXPECT_EQ(Passed.back(), "1550/2 0 " + std::to_string(static_cast<int>(Rec().OscLevel)));
    EXPECT_EQ(f.LevelReadout->Caption(), FormatText("%-2.1f", static_cast<double>(Rec().OscLevel)));
}

TEST_F(OscillatorFormTest, TheSurroundAreaShowsOnBroadcastConsolesOnly) {
    for (bool broadcast : {false, true}) {
        SCOPED_TRACE(broadcast);
        // Set before the screen is opened; each pass closes its screen at the end, so the next one
        // is built with the other flag.
        ConsoleMapGlobals().BroadcastFlag = broadcast;
        TOscillatorForm& f = Open();
        EXPECT_EQ(f.BLITSbutton->Visible(), broadcast);
        EXPECT_EQ(f.SurroundLevelDefaultButton->Visible(), broadcast);
        EXPECT_EQ(f.Width() < 400, !broadcast);
        if (broadcast) {
            // The level already starts at the default -18, so it is moved away first to make the
            // button's effect visible.
            Rec().OscSurroundIDLevel = -40;
            TapControl(f, *f.SurroundLevelDefaultButton);
            EXPECT_EQ(Rec().OscSurroundIDLevel, -18);
            TapControl(f, *f.EBUIDButton);
            EXPECT_EQ(f.SurroundLevelLabel->Caption(), "LFE level");
        }
        TapControl(f, *f.CloseButton);
        Flush();
        EXPECT_EQ(OscillatorForm(), nullptr);
    }
}

} // namespace

} // namespace zx::test_OscillatorFormTest


namespace zx::test_OscillatorFormTest {

namespace {

// Here the program's main form has a real broadcast session loaded, which provides the channels
// that the group list and the bus idents need.
class OscillatorGroupsTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("osc.ses", 14, extBroadcast);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
    }
    // Goes from the channel ID to the channel's first mtBussTrim module and its controller 56 of
    // section 0; null if the channel or the module is not found.
    static tController* BusIdent(uint16_t ID) {
        tChannel* ch = Console()->FindChannelID(ID);
        tModule* trim = ch ? ch->FindModule(mtBussTrim, 0) : nullptr;
        return trim ? trim->FindController(0, 56) : nullptr;
    }
};

TEST_F(OscillatorGroupsTest, TheGroupListSwitchesTheBusIdentOfMultiLegGroups) {
    ASSERT_TRUE(ConsoleMapGlobals().BroadcastFlag);
    CommandList().Execute(OscillatorCommandSection, OscillatorPanelSubID, 0, 1, false);
    ASSERT_NE(OscillatorForm(), nullptr);
    TOscillatorForm& f = *OscillatorForm();
    f.SetBounds(0, 0, f.Width(), f.Height());
    paneltest::Tap(f, *f.SelectGroupsButton);
    ASSERT_TRUE(f.SelectGroupsFrame->Visible());
    TButtonListFrame& list = *f.SelectGroupsFrame;
    // Only the group busses of more than one leg are listed.
    std::vector<uint16_t> listed;
    for (const auto& item : list.SelectList) listed.push_back(static_cast<uint16_t>(item.ID));
    std::vector<uint16_t> multi;
    for (tChannel* ch : *Console()->FindGroup(ctGroupOutputs))
        if (ch->DataRec.StereoMode > 1) multi.push_back(ch->DataRec.ID);
    // Guards two things: two empty lists would compare as equal, and multi[0] is used below.
    ASSERT_FALSE(multi.empty());
    // Compares the order too, which the tap relies on: the first button must belong to multi[0].
    EXPECT_EQ(listed, multi);
    tController* ident = BusIdent(multi[0]);
    ASSERT_NE(ident, nullptr);
    const tPXButton32& first = *list.SelectButtons[0];
    // The button's position is relative to the list and the list's to the form, so both offsets
    // are added to reach the button's centre.
    paneltest::TapAt(f, list.Left() + first.Left() + first.Width() / 2, list.Top() + first.Top() + first.Height() / 2);
    paneltest::Settle();
    EXPECT_EQ(ident->OutputValue, 1);
    // "clear all" switches every bus ident off.
    paneltest::Tap(f, *f.ClearIdentsButton);
    paneltest::Settle();
    EXPECT_EQ(ident->OutputValue, 0);
    // The button itself does not stay lit after the clearing.
    EXPECT_EQ(f.ClearIdentsButton->Value(), 0);
}

} // namespace

} // namespace zx::test_OscillatorFormTest
