// The diagnostics switches of section 700 as the program is wired: what each says and sets, the
// engine link's and the KPX cards' message windows shown and hidden with their switches, the
// internal light on the bridge screens, and the engine maintenance buttons pressed by touch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "external/WavesLink.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/KPXCards.h"
#include "links/Metering.h"
#include "links/NetMessages.h"
#include "links/Optocore.h"
#include "links/forms/EngineMessengerForm.h"
#include "links/forms/LinkWindows.h"
#include "platform/widgets/Input.h"
#include "settings/Diagnostics.h"
#include "settings/forms/DiagnosticsForm.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/forms/BridgeUnit.h"
#include "tests/MessageLines.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_DiagnosticsCommandsTest {

namespace {

// Sends a switch through the command list, as the program does, instead of calling the logging
// routine directly; this way the registration of the section is tested too.
void Log(uint16_t SubID, int32_t Value) { CommandList().Execute(DiagnosticsCommandSection, SubID, 0, Value, false); }

TEST(DiagnosticsSwitches, EachSwitchSaysWhatItSwitchedAndSetsItsFlag) {
    WireProgram();
    const std::string header = EngineLogColumnHeader;
    const struct {
        uint16_t SubID;
        // Points into the module's shared state, so the test sees the real flag and not only what
        // DiagnosticsLogging reports about it.
        bool* Flag;
        const char* On;
        const char* Off;
    } cases[] = {
        {3, &EngineMessageState().LogEngineErrors, "Error logging switched on", "Error logging switched off"},
        {4, &DiagnosticsConsole().TallyLogging, "Tallies logging switched on", "Tallies logging switched off"},
        {5, &NetState().NetworkLog, "Network logging switched on", "Network logging switched off"},
        {6, &WavesLink().WavesLogging, "Waves logging switched on", "Waves logging switched off"},
        {7, &OptocoreState().LogOptocore, "Optocore logging switched on (use ctrl-P for all messages)",
         "Optocore logging switched off"},
        {8, &OptocoreState().LogOptocoreMessages, "Optocore messages logged (when Optocore logging switched on)",
         "Optocore message not logged"},
        {11, &KPXState().LogKPXMessages, "KPX logging switched on", "KPX logging switched off"},
        {15, &SurfaceObjectSettings().LogSurfaceMeters, "Surface LCD Meters logging switched on",
         "Surface LCD Meters logging switched off"},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, so that the lines compared at the end are just this
        // switch's on and off texts.
        testsupport::tMessageLines lines;
        Log(c.SubID, 1);
        EXPECT_TRUE(*c.Flag) << c.SubID;
        EXPECT_TRUE(DiagnosticsLogging(c.SubID)) << c.SubID;
        // -1 toggles; 700/3 toggles whatever the value.
        Log(c.SubID, c.SubID == 3 ? 1 : -1);
        EXPECT_FALSE(*c.Flag) << c.SubID;
        EXPECT_EQ(lines.Lines, (std::vector<std::string>{c.On, c.Off})) << c.SubID;
    }
    // Any non-zero value is on.
    testsupport::tMessageLines lines;
    // 7 stands for any value other than 0 and the toggling -1.
    Log(5, 7);
    EXPECT_TRUE(NetState().NetworkLog);
    Log(5, 0);
    EXPECT_FALSE(NetState().NetworkLog);

    // The engine's logs with their column header; off clears the all-messages and meter logs.
    lines.Lines.clear();
    Log(12, 1);
    Log(13, 1);
    Log(12, 0);
    // Ending the all-messages log leaves the meter log running; it takes the main audio switch,
    // further down, to end both.
    EXPECT_TRUE(EngineMessageState().LogEngineMeters);
    Log(13, 0);
    EXPECT_EQ(lines.Lines, (std::vector<std::string>{"Audio Engine logging all messages", header,
                                                    "Audio Engine Meters logging switched on", header,
                                                    "Audio Engine not logging all messages",
                                                    "Audio Engine Meters logging switched off"}));
    lines.Lines.clear();
    Log(12, 1);
    Log(13, 1);
    Log(1, 1);
    Log(1, 0);
    EXPECT_FALSE(EngineMessageState().LogAllEngineMessages);
    EXPECT_FALSE(EngineMessageState().LogEngineMeters);
    // Seven lines were said: two for each switch turned on, as each brings the column header, and
    // one for the switch turned off. The last three show that the two dependent logs are cleared
    // without texts of their own.
    EXPECT_EQ(std::vector<std::string>(lines.Lines.end() - 3, lines.Lines.end()),
              (std::vector<std::string>{"Audio Engine logging switched on", header, "Audio Engine logging switched off"}));
    // The raw hexadecimal log has no column header.
    lines.Lines.clear();
    DiagnosticsConsole().EngineLogRawHex = true;
    Log(1, 1);
    EXPECT_EQ(lines.Lines, std::vector<std::string>{"Audio Engine logging switched on"});
    Log(1, 0);

    // Surface objects: off takes the LCD meters with it.
    lines.Lines.clear();
    Log(14, 1);
    Log(15, 1);
    Log(14, 0);
    EXPECT_FALSE(SurfaceObjectSettings().LogSurfaceObjects);
    EXPECT_FALSE(SurfaceObjectSettings().LogSurfaceMeters);
    // Three lines for three commands: the meter log that goes off together with the surface
    // objects is not announced.
    EXPECT_EQ(lines.Lines, (std::vector<std::string>{"SurfaceObject logging switched on",
                                                    "Surface LCD Meters logging switched on",
                                                    "SurfaceObject logging switched off"}));
    // Without the command bridge library the OSC switch says nothing.
    lines.Lines.clear();
    Log(10, 1);
    EXPECT_TRUE(lines.Lines.empty());
}

// The engine link's window follows the audio logging switch.
struct DiagnosticsEngineWindow : testsupport::tEngineFixture {
    void SetUp() override {
        // The program is wired before the engine fixture is set up, so the switch's command is
        // already connected when the test body runs.
        WireProgram();
        tEngineFixture::SetUp();
    }
    void TearDown() override {
        tEngineFixture::TearDown();
        // Handles what is still queued once the fixture is down, so that no pending window message
        // reaches the next test.
        Application().ProcessMessages();
    }
};

TEST_F(DiagnosticsEngineWindow, AudioLoggingShowsAndHidesTheEngineLinksWindow) {
    // Without this check a window left over from an earlier test would pass for one that the
    // switch has opened.
    ASSERT_EQ(EngineMessengerForm(), nullptr);
    Log(dcLogAudio, 1);
    ASSERT_NE(EngineMessengerForm(), nullptr);
    EXPECT_TRUE(EngineMessengerForm()->Visible());
    Log(dcLogAudio, -1);
    // The queue is worked off before the check, so that a removal of the window that waits there
    // has taken place.
    Application().ProcessMessages();
    EXPECT_EQ(EngineMessengerForm(), nullptr);
}

// A card's link: whether its message window is shown.
struct tCardLink : tKPXCardMessenger {
    // Keeps every request in order, so a repeated or missing one shows up as well as a wrong one.
    std::vector<bool> Shown;
    // Whatever the card sends is dropped; the test needs no real connection.
    void MessengerSend(std::span<const uint8_t>) override {}
    void ShowWindow(bool Show) override { Shown.push_back(Show); }
};

TEST(DiagnosticsKPXWindows, KPXLoggingShowsAndHidesBothCardsWindows) {
    WireProgram();
    std::array<tCardLink, 2> links;
    for (int32_t slot = 0; slot < 2; ++slot) {
        KPXCards()[size_t(slot)] = std::make_unique<tKPXCard>();
        // The card keeps a plain pointer to a link on this test's stack, while the cards
        // themselves are global.
        KPXCards()[size_t(slot)]->Messenger = &links[size_t(slot)];
    }
    testsupport::tMessageLines lines;
    Log(dcLogKPX, 1);
    Log(dcLogKPX, 0);
    // Both cards' windows must get exactly one show and one hide, although the switch's text is
    // said only once for the two.
    for (const auto& l : links) EXPECT_EQ(l.Shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(lines.Lines, (std::vector<std::string>{"KPX logging switched on", "KPX logging switched off"}));
    // The cards go before the links they point to leave scope; otherwise the next user of the
    // global cards would reach a dead messenger.
    for (auto& c : KPXCards()) c.reset();
}

using namespace zx::mainunittest;
using namespace zx::settingstest;

using DiagnosticsPanelTools = settingstest::DiagnosticsPanelFixture;

TEST_F(DiagnosticsPanelTools, TheInternalLightTogglesTheBridgeScreensAndIsPassedOnAsALightCommand) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passed;
    // Records each command passed on as "section/sub-command index mode value", so that one string
    // comparison covers all five arguments.
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool Mode1, int32_t Value) {
        passed.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                         std::to_string(Mode1) + " " + std::to_string(Value));
    };
    Form->LoadSession(WriteSession("show.ses", 14));
    TBridgeForm* bridge = OpenBridgeScreen(0);
    ASSERT_NE(bridge, nullptr);
    // The light starts off, which is what makes the two toggles below go to white and back to
    // black.
    ASSERT_EQ(bridge->LightPanel->Color(), TColor(clBlack));
    CommandList().Execute(DiagnosticsCommandSection, dcInternalLight, 0, -1, false);
    EXPECT_EQ(bridge->LightPanel->Color(), TColor(clWhite));
    // Only this call, with true as its last argument, is passed on. The light was on, so -1
    // switches it off, and the command goes out with the resulting 0 instead of -1: a receiver
    // whose light stands differently still ends up the same.
    CommandList().Execute(DiagnosticsCommandSection, dcInternalLight, 2, -1, true);
    EXPECT_EQ(bridge->LightPanel->Color(), TColor(clBlack));
    EXPECT_EQ(passed, std::vector<std::string>{"700/9 2 1 0"});
    // The panel's button shows the light.
    DiagnosticsPanelCommand(0, 1, false);
    // The form exists only once the panel command has opened it, so the reference may not be taken
    // any earlier.
    TDiagnosticsForm& f = *DiagnosticsForm();
    CommandList().Execute(DiagnosticsCommandSection, dcInternalLight, 0, 1, false);
    EXPECT_EQ(f.InternalLightButton->Value(), 1) << "refreshed by the command";
}

TEST_F(DiagnosticsPanelTools, TheEngineButtonsStopTheMeterListAndResendStartsIt) {
    // Set before the panel opens; the Resend button has to be visible further down for the taps to
    // mean anything.
    DiagnosticsConsole().ExtendedDiagnostics = true;
    // Without an engine nothing waits for its answers.
    Globals().OffLineMode = true;
    DiagnosticsPanelCommand(0, 1, false);
    TDiagnosticsForm& f = *DiagnosticsForm();
    // The buttons are on the engine page, so it is made the active one and the messages are
    // processed before the first touch.
    f.PageControl->SetActivePageIndex(dpEngine);
    Application().ProcessMessages();
    ASSERT_TRUE(f.ResendEngineButton->Visible());
    // Both values are set to the opposite of what is expected, so the change must come from the
    // tap.
    DMAList().NeedStarting = true;
    DMAList().DiscardCount = 0;
    Tap(f, *f.ResendEngineButton);
    EXPECT_FALSE(DMAList().NeedStarting) << "the meter list is started";
    EXPECT_EQ(DMAList().DiscardCount, 500u);
    for (tPXButton32* b : {f.RebootEngineButton, f.ISAResetButton, f.ClearEngineButton}) {
        // Each tap clears the flag, so it is set again for every button; otherwise the second and
        // third would pass without doing anything.
        DMAList().Active = true;
        Tap(f, *b);
        EXPECT_FALSE(DMAList().Active) << b->Name() << ": the meter list is stopped";
    }
    // The mode is global and would otherwise stay on for the tests that follow.
    Globals().OffLineMode = false;
}

} // namespace

} // namespace zx::test_DiagnosticsCommandsTest
