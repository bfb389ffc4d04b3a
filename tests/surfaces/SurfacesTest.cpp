// The master section's keys and LCDs as the automation uses them, wired as the program is: the
// macro keys taken by the transport panel's buttons and given back to the macros, a key press
// reaching the transport module, the LCD helpers, and the write times on the Rec-to-Start and
// Rec-to-End LCDs.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_Models.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "snapshots/forms/TransportForm.h"
#include "snapshots/MixEditor.h"
#include "snapshots/automation/TransportModules.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceKeys.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/MacroCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfacesTest {

using namespace zx;
using namespace zx::testing;

namespace {

// Fixture for the key tests: one surface with a master section and an open transport panel. A
// press is fed in at the switch and comes out in one of two records: Board when the transport took
// it, MacroKeys when the macros did. Checking both shows where a key is routed at that moment.
class SurfaceKeys : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Links.emplace();
        Macros.emplace();
        Links->OnLocalIOSendTransportCommand = [this](uint8_t c) { Board.push_back(c); };
        // An event is stored as surface/key and direction, so pressing key 7 on surface 0 gives
        // "0/7 down".
        Macros->OnMacroSwitchReceived = [this](int32_t s, int32_t k, bool d) {
            MacroKeys.push_back(std::to_string(s) + "/" + std::to_string(k) + (d ? " down" : " up"));
        };
        Surface = &AddSurface(std::make_unique<tSurface>(0));
        M = Surface->MasterSection();
        // The panel is opened by command and then looked up through TransportForm(). If it did not
        // open, the ASSERT below fails in SetUp and the test body is not run.
        CommandList().Execute(TransportCommandSection, tpPanel, 0, 1, false);
        Panel = TransportForm();
        ASSERT_NE(Panel, nullptr);
        Settle();
    }
    void TearDown() override {
        // The form is looked up again because a test may already have freed it, which leaves Panel
        // dangling. Panel and surfaces go before the doubles they report to.
        if (TransportForm()) TransportForm()->Free();
        Surfaces().clear();
        Links.reset();
        Macros.reset();
        TouchFixture::TearDown();
    }
    // Key and LCD dereference without a check, so the index must lie in 0 to 9; outside that range
    // the master section returns null.
    tSurfaceSwitch& Key(int32_t i) { return *M->GetMacroSwitch(i); }
    tSurfaceLCD& LCD(int32_t i) { return *M->GetMacroLCD(i); }
    void Press(int32_t i) {
        Key(i).Received(true);
        Key(i).Received(false);
    }

    // Optional, so that the doubles can be made in SetUp after WireProgram and destroyed in
    // TearDown before the base fixture is taken down.
    std::optional<testsupport::tLinkCallsDouble> Links;
    std::optional<testsupport::tMacroCallsDouble> Macros;
    // The command bytes are widened to int, so they compare with the tm constants and print as
    // numbers when a check fails.
    std::vector<int> Board;
    std::vector<std::string> MacroKeys;
    tSurface* Surface = nullptr;
    tMasterSection* M = nullptr;
    // Not owned here, and invalid once the form has been freed.
    TTransportForm* Panel = nullptr;
};

TEST_F(SurfaceKeys, TheTransportPanelTakesMacroKeysZeroToFourAndGivesThemBack) {
    // Text goes on all the LCDs first. The blank check on LCDs 5 to 9 then shows that taking the
    // keys clears those too, although their switches stay with the macros.
    for (int32_t i = 0; i < MacroKeyCount; ++i) DrawCommaSeparatedLCD(&LCD(i), "Macro " + std::to_string(i));
    AssignAutomationMacroKeys(Panel, true);
    EXPECT_TRUE(Panel->MacroKeysOn);

    // The transport stands stopped: only the Stop button is on.
    struct tRow {
        tPXButton32* Button;
        int32_t Picture;
        uint8_t Colour;
    };
    // Row i belongs to macro key i. Pictures and colours are written as plain numbers, so a
    // changed constant fails here.
    const tRow rows[TransportKeyCount] = {
        {Panel->RewindButton, 6, 0}, {Panel->FForwardButton, 5, 0}, {Panel->PlayButton, 3, 0},
        {Panel->StopButton, 4, 21},  {Panel->RecordButton, 2, 0},
    };
    for (int32_t i = 0; i < TransportKeyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Key(i).Indicator(), rows[i].Button);
        EXPECT_EQ(LCD(i).Picture, rows[i].Picture);
        EXPECT_TRUE(LCD(i).Lines.empty());
        EXPECT_EQ(LCD(i).BorderColourIndex, rows[i].Colour);
        EXPECT_EQ(LCD(i).BackgroundColourIndex, rows[i].Colour);
        // The LED is lit exactly when the colour is not 0, which here means key 3 alone.
        EXPECT_EQ(Key(i).LED, rows[i].Colour != 0);
    }
    for (int32_t i = TransportKeyCount; i < MacroKeyCount; ++i) EXPECT_TRUE(LCD(i).Blank()) << i;

    // The keys 5..9 stay the macros'.
    Key(7).Received(true);
    EXPECT_EQ(MacroKeys, std::vector<std::string>{"0/7 down"});

    AssignAutomationMacroKeys(Panel, false);
    EXPECT_FALSE(Panel->MacroKeysOn);
    for (int32_t i = 0; i < TransportKeyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Key(i).Indicator(), nullptr);
        EXPECT_TRUE(LCD(i).Blank());
        EXPECT_EQ(LCD(i).BorderColourIndex, 0);
        EXPECT_FALSE(Key(i).LED);
    }
    // Drops the "0/7 down" recorded above, so that the next comparison sees the press of key 2 and
    // nothing else.
    MacroKeys.clear();
    Press(2);
    Settle();
    EXPECT_EQ(MacroKeys, (std::vector<std::string>{"0/2 down", "0/2 up"}));
    EXPECT_TRUE(Board.empty());
    // The buttons no longer tell the keys anything.
    Panel->StopButton->SetValue(0);
    // Stop was already on, so it passes through 0 to make this a real change. Were the button
    // still linked, key 3 would light again.
    Panel->StopButton->SetValue(1);
    EXPECT_FALSE(Key(3).LED);
}

TEST_F(SurfaceKeys, AKeyPressPressesTheTransportAndTheLampLightsTheKey) {
    SurfaceCalls().AssignAutomationMacroKeys(true);   // as the model asks for it
    ASSERT_TRUE(Panel->MacroKeysOn);

    const std::pair<int32_t, int> presses[] = {{0, tmRewind}, {1, tmFastForward}, {2, tmPlay}, {3, tmStop},
                                               {4, tmRecord}};
    for (auto [key, command] : presses) {
        // Cleared for each key, so the comparison also proves that a press and its release
        // together send one command, not two.
        Board.clear();
        Press(key);
        Settle();
        EXPECT_EQ(Board, std::vector<int>{command}) << key;
    }

    // The machine reports it plays: the Play key lights in colour 21, Stop goes dark.
    Board.clear();
    // The state travels from the module to the button's value, and from there to the key's LED and
    // LCD colours.
    TransportModule().SetTransportState(tsPlay | tsPlayConfirmed);
    Settle();
    EXPECT_EQ(Panel->PlayButton->Value(), 1);
    EXPECT_TRUE(Key(2).LED);
    EXPECT_EQ(LCD(2).BorderColourIndex, TransportKeyLitColourIndex);
    EXPECT_EQ(Panel->StopButton->Value(), 0);
    EXPECT_FALSE(Key(3).LED);
    EXPECT_EQ(LCD(3).BackgroundColourIndex, 0);
    EXPECT_EQ(LCD(2).Picture, lcdPicturePlay);   // the colour leaves the picture alone
}

// The press went to the transport, but the release arrives after the keys are handed back. The
// macros therefore get an "up" with no "down" before it, and must cope with that.
TEST_F(SurfaceKeys, ThePanelGoingGivesTheKeysBackToTheMacros) {
    AssignAutomationMacroKeys(Panel, true);
    Key(2).Received(true);   // held while the panel goes
    Panel->Free();
    EXPECT_EQ(TransportForm(), nullptr);
    for (int32_t i = 0; i < TransportKeyCount; ++i) {
        EXPECT_EQ(Key(i).Indicator(), nullptr) << i;
        EXPECT_TRUE(LCD(i).Blank()) << i;
    }
    Key(2).Received(false);
    EXPECT_EQ(MacroKeys, std::vector<std::string>{"0/2 up"});
}

TEST_F(SurfaceKeys, ASurfaceWithoutMasterSectionAndAMissingPanelAreLeftAlone) {
    // The false makes a surface without a master section. It stays in the list during the
    // assignments below, which have to skip it and still reach surface 0.
    tSurface& side = AddSurface(std::make_unique<tSurface>(1, false));
    EXPECT_EQ(side.MasterSection(), nullptr);
    AssignAutomationMacroKeys(nullptr, true);
    EXPECT_EQ(Key(0).Indicator(), nullptr);
    AssignAutomationMacroKeys(Panel, true);
    EXPECT_EQ(Key(0).Indicator(), Panel->RewindButton);
    EXPECT_EQ(M->GetMacroSwitch(10), nullptr);
    EXPECT_EQ(M->GetMacroLCD(-1), nullptr);
}

// The text is split at the first two commas at most, so "A,B,C,D" gives "A", "B" and "C,D". The
// number of pieces picks the positions: 7 for one, 2 and 12 for two, -1, 8 and 17 for three, where
// the last line also has 6 instead of 7. A piece is cut to 31 characters, and empty text still
// gives one empty line.
TEST(SurfaceLCD, CommaSeparatedTextIsDrawnInUpToThreeLines) {
    const std::string long40(40, 'x');
    struct tCase {
        std::string Text;
        std::vector<tLCDLine> Lines;
    } cases[] = {
        {"STOP", {{"STOP", 7, 7}}},
        {"", {{"", 7, 7}}},
        {"01:02:03,fr 04", {{"01:02:03", 2, 7}, {"fr 04", 12, 7}}},
        {"A,B,C", {{"A", -1, 7}, {"B", 8, 7}, {"C", 17, 6}}},
        {"A,B,C,D", {{"A", -1, 7}, {"B", 8, 7}, {"C,D", 17, 6}}},
        {long40 + ",b", {{std::string(31, 'x'), 2, 7}, {"b", 12, 7}}},
    };
    for (const tCase& c : cases) {
        tSurfaceLCD lcd;
        // A picture is set first, so that each case also shows that drawing text removes it.
        SetLCDPicture(&lcd, lcdPictureStop);
        DrawCommaSeparatedLCD(&lcd, c.Text);
        EXPECT_EQ(lcd.Lines, c.Lines) << c.Text;
        EXPECT_EQ(lcd.Picture, NoLCDPicture) << c.Text;
    }
}

TEST(SurfaceLCD, ColoursPicturesAndBlankingFollowTheirFlags) {
    tSurfaceLCD lcd;
    EXPECT_TRUE(lcd.Blank());
    SetLCDColourIndex(&lcd, 7, true, false);
    EXPECT_EQ(lcd.BorderColourIndex, 7);
    EXPECT_EQ(lcd.BackgroundColourIndex, 0);
    // With the border flag off, the 7 set before must survive while the background takes 9.
    SetLCDColourIndex(&lcd, 9, false, true);
    EXPECT_EQ(lcd.BorderColourIndex, 7);
    EXPECT_EQ(lcd.BackgroundColourIndex, 9);
    DrawCommaSeparatedLCD(&lcd, "a,b");
    SetLCDPicture(&lcd, lcdPictureRecord);
    EXPECT_TRUE(lcd.Lines.empty());
    EXPECT_EQ(lcd.Picture, 2);
    // Moves the context to another value, so that the check below shows ClearLCD writing it.
    lcd.Context = 0;
    ClearLCD(&lcd);
    EXPECT_TRUE(lcd.Blank());
    EXPECT_EQ(lcd.BorderColourIndex + lcd.BackgroundColourIndex, 0);
    EXPECT_EQ(lcd.Context, lcdContextClear);
    // No LCD: nothing happens.
    SetLCDPicture(nullptr, 2);
    ClearLCD(nullptr);
    DrawCommaSeparatedLCD(nullptr, "a");
    SetLCDColourIndex(nullptr, 1, true, true);
    WriteSurfaceLCDCaption(nullptr, "00:00:00:00");
}

// The last colon splits the caption: "01:02:03:04" becomes "01:02:03" and "fr 04", placed like any
// two-part text.
TEST(SurfaceLCD, ATimecodeCaptionShowsTheFramesOnTheSecondLineInColourTwenty) {
    tSurfaceLCD lcd;
    WriteSurfaceLCDCaption(&lcd, "01:02:03:04");
    EXPECT_EQ(lcd.Lines, (std::vector<tLCDLine>{{"01:02:03", 2, 7}, {"fr 04", 12, 7}}));
    EXPECT_EQ(lcd.BorderColourIndex, TimecodeLCDColourIndex);
    EXPECT_EQ(lcd.BackgroundColourIndex, 20);
}

class SurfaceWriteTimes : public ::testing::Test {
protected:
    void TearDown() override { Surfaces().clear(); }
};

TEST_F(SurfaceWriteTimes, TheRecToStartAndEndLCDsShowTheWriteTimesWhileTheOptionIsOn) {
    tMasterSection& m = *AddSurface(std::make_unique<tSurface>(0)).MasterSection();
    tMixEditorView& v = MixEditorView();
    // 25 frames a second, four sub-frames a frame: 1 h 2 min 3 s 4 frames and 10 s 0 frames.
    v.WriteToStartTime = ((3600 + 2 * 60 + 3) * 25 + 4) * 4;
    v.WriteToEndTime = 10 * 25 * 4;
    v.WriteToStartOn = 1;
    v.WriteToEndOn = 0;
    // The rate turns the stored count back into a time: 372316 / 4 is 93079 frames, and 93079 / 25
    // is 3723 seconds with 4 frames left, shown as 01:02:03 and fr 04.
    Session().FramesPerSecond = 25;

    ConsoleMapGlobals().ConsoleRec.AutomationOptions = 0x0004;   // another option
    DisplayAutomationWriteTimes();
    EXPECT_TRUE(m.RecToStartLCD.Blank());
    EXPECT_FALSE(m.RecToStartSwitch.LED);

    ConsoleMapGlobals().ConsoleRec.AutomationOptions = 0x0008;   // "write to Start/End_on STOP"
    WriteTimesChanged().Announce();                              // nobody listens: nothing
    EXPECT_TRUE(m.RecToStartLCD.Blank());
    RegisterSurfaceCalls();                                      // the surfaces listen
    WriteTimesChanged().Announce();
    EXPECT_EQ(m.RecToStartLCD.Lines, (std::vector<tLCDLine>{{"01:02:03", 2, 7}, {"fr 04", 12, 7}}));
    EXPECT_EQ(m.RecToEndLCD.Lines, (std::vector<tLCDLine>{{"00:00:10", 2, 7}, {"fr 00", 12, 7}}));
    EXPECT_EQ(m.RecToEndLCD.BorderColourIndex, 20);
    // The LEDs follow the two On flags, while the LCDs show their times regardless: Rec-to-End is
    // off here and still shows 10 seconds.
    EXPECT_TRUE(m.RecToStartSwitch.LED);
    EXPECT_FALSE(m.RecToEndSwitch.LED);

    // A damaged time shows as the start of the day.
    v.WriteToEndTime = -5;
    DisplayAutomationWriteTimes();
    EXPECT_EQ(m.RecToEndLCD.Lines.front().Text, "00:00:00");

    // Turning the option off blanks the LCD and darkens the Rec-to-Start key, even though
    // WriteToStartOn is still 1.
    ConsoleMapGlobals().ConsoleRec.AutomationOptions = 0;
    DisplayAutomationWriteTimes();
    EXPECT_TRUE(m.RecToEndLCD.Blank());
    EXPECT_FALSE(m.RecToStartSwitch.LED);
}

} // namespace

}  // namespace zx::test_SurfacesTest
