// The options panel wired as the program is, driven by touches on the offscreen platform: each
// page through a control that changes its option, the Console page's rules as a table, the
// confirmations, the page control's colours, and the commands that open and close it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "expanded_forms/Players.h"
#include "external/RemoteDLLHub.h"
#include "external/WavesLink.h"
#include "external/forms/RemoteDLLHub.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Group.h"
#include "foundation/LCDPalette.h"
#include "foundation/SessionState.h"
#include "links/NetMessages.h"
#include "platform/Bitmap32.h"
#include "platform/Graphics.h"
#include "platform/HostAddress.h"
#include "platform/Timers.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "settings/ConsoleSettings.h"
#include "settings/Options.h"
#include "settings/forms/OptionsForm.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/ScreenSwitching.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/TouchTurner.h"
#include "tests/LogCaptureSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestConsole.h"
#include "tests/TestFoldersSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptionsPanelTest {

namespace {

using namespace zx::settingstest;

tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }

class OptionsPanel : public ::testing::Test {
protected:
    void SetUp() override { WireProgram(); }
    void TearDown() override {
        if (OptionsForm()) CommandList().Execute(OptionsSection, 0, 0, 0, false);
        Application().ProcessMessages();
        ConsoleMapGlobals().Console = nullptr;
        Console.reset();
    }
    TOptionsForm& Open(bool Theatre = false, bool Broadcast = false) {
        ConsoleMapGlobals().TheatreFlag = Theatre;
        ConsoleMapGlobals().BroadcastFlag = Broadcast;
        CommandList().Execute(OptionsSection, 0, 0, 1, false);
        EXPECT_NE(OptionsForm(), nullptr);
        return *OptionsForm();
    }
    void BuildConsole() {
        testsupport::tRecCounts counts;
        counts.Inputs = {4};
        counts.Auxes = {2};
        Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
        ConsoleMapGlobals().Console = Console.get();
    }
    std::unique_ptr<tConsole> Console;
};

TEST_F(OptionsPanel, TheCommandOpensClosesAndTogglesThePanel) {
    CommandList().Execute(OptionsSection, 0, 0, -1, false);
    ASSERT_NE(OptionsForm(), nullptr);
    EXPECT_TRUE(OptionsForm()->Visible());
    CommandList().Execute(OptionsSection, 0, 0, -1, false);
    EXPECT_EQ(OptionsForm(), nullptr);
    CommandList().Execute(OptionsSection, 0, 0, 2, false);   // closed: stays closed
    EXPECT_EQ(OptionsForm(), nullptr);
    CommandList().Execute(OptionsSection, 0, 0, 1, false);
    ASSERT_NE(OptionsForm(), nullptr);
    // The session's forms closing closes it too.
    OptionsPanelCommand(nullptr, 0, 0, 0, false);
    EXPECT_EQ(OptionsForm(), nullptr);
}

// Every page through one of its controls, by touch: the tab, then the control.
TEST_F(OptionsPanel, EveryPageChangesItsOptionsByTouch) {
    BuildConsole();
    TOptionsForm& f = Open(true);
    ASSERT_EQ(f.PageControl->Pages.size(), 11u);
    struct tCase {
        int32_t Page;
        const char* Control;
        std::function<bool()> Holds;
    };
    const std::vector<tCase> cases = {
        {0, "AlphaKeyPadButton", [] { return Rec().TouchKeyboard == 1; }},
        {1, "FaderTouch1", [] { return SurfaceCommandState().FaderTouchGate; }},
        {2, "SocketListenSolo1", [] { return Rec().SocketListenSoloChoice == 1; }},
        {3, "GangButton260", [] { return ConsoleSettingsState().GangScope[0] == 0x10; }},
        {4, "DelayButton90_3", [this] { return Console->FindGroup(1)->DelayUnits == 3; }},
        {5, "DisableHardMuteButton", [] { return Rec().DisableOptions == 0x08; }},
        {6, "BridgeLightsWhiteButton", [] { return ConsoleMapGlobals().ConsoleOptions.BridgeColour == 1; }},
        {7, "OperatingLevelButton24", [] { return OptionValues().OperatingLevel == 24; }},
        {8, "SingleEngineButton", [] { return OptionValues().SingleEngineOnly; }},
        {9, "SystemAlertsButton", [] { return !OptionValues().StatusAlerts; }},
        {10, "WholeMillisecondsButton", [] { return (Rec().LCDoptions & 0x20) != 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control);
        TapTab(f, c.Page);
        ASSERT_EQ(f.PageControl->ActivePageIndex(), c.Page);
        EXPECT_TRUE(f.PageControl->Pages[size_t(c.Page)]->Visible());
        tIndicator32* control = f.Control(c.Control);
        ASSERT_NE(control, nullptr);
        Tap(f, *control);
        EXPECT_TRUE(c.Holds());
        // Every control shows the option it changed (system alerts start on, so go off).
        EXPECT_EQ(control->Value(), c.Page == 9 ? 0 : 1);
    }
    // The page last shown outlives the panel.
    CommandList().Execute(OptionsSection, 0, 0, 0, false);
    EXPECT_EQ(Open(true).PageControl->ActivePageIndex(), 10);
}

TEST_F(OptionsPanel, RadioButtonsAndLinkedButtonsShowTheStoredOption) {
    TOptionsForm& f = Open();
    EXPECT_EQ(f.PageControl->Pages.size(), 10u);   // no Theatre page
    TapTab(f, 1);
    // Pressing the lit button of a group changes nothing and leaves it lit.
    Tap(f, *f.Control("Spill0"));
    EXPECT_EQ(f.Control("Spill0")->Value(), 1);
    Tap(f, *f.Control("Spill2"));
    EXPECT_EQ(f.Control("Spill0")->Value(), 0);
    EXPECT_EQ(f.Control("Spill2")->Value(), 1);
    // Large names and names only exclude each other.
    TapTab(f, 0);
    Tap(f, *f.Control("LargeNamesButton"));
    Tap(f, *f.Control("LargeNamesOnlyButton"));
    EXPECT_EQ(f.Control("LargeNamesButton")->Value(), 0);
    EXPECT_EQ(Rec().LCDoptions, 0x10);
    // Solo assigns screen only while solo assigns channel is on.
    TapTab(f, 2);
    EXPECT_FALSE(f.Control("SoloAssignsScreenButton")->Enabled());
    Tap(f, *f.Control("SoloAssignsButton"));
    EXPECT_TRUE(f.Control("SoloAssignsScreenButton")->Enabled());
    // A change from elsewhere (a macro) shows at once.
    CommandList().Execute(OptionsSection, 27, 0, 1, false);
    EXPECT_EQ(f.Control("RoundReadoutsButton")->Value(), 1);
    // Messages kept until acknowledged: the knob shows 1; switched off again, 2 seconds.
    TapTab(f, 9);
    Tap(f, *f.Control("MessageDisplayButton"));
    EXPECT_EQ(Globals().MessagePopupTime, 0);
    EXPECT_FALSE(f.Control("MessageDisplayKnobReadout")->Enabled());
    EXPECT_EQ(f.Control("MessageDisplayKnobReadout")->Caption(), "1");
    Tap(f, *f.Control("MessageDisplayButton"));
    EXPECT_EQ(Globals().MessagePopupTime, 2);
}

// Confirmations: all mutes and the Optocore loops act only on "yes"; the opener's second press
// closes the question.
TEST_F(OptionsPanel, ConfirmedChangesWaitForTheAnswer) {
    TOptionsForm& f = Open(false, true);
    TapTab(f, 5);
    Tap(f, *f.Control("DisableAllMutesButton"));
    EXPECT_EQ(Rec().DisableOptions, 0);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    ask->ButtonChange(ask->YesButton);
    Application().ProcessMessages();
    EXPECT_EQ(Rec().DisableOptions, 0x48);   // all mutes and hard mutes
    EXPECT_FALSE(f.Control("DisableHardMuteButton")->Enabled());

    TapTab(f, 8);
    Tap(f, *f.Control("OptoButton3"));
    ASSERT_NE(ConfirmFormsGlobals().ConfirmForm, nullptr);
    Tap(f, *f.Control("OptoButton3"));   // closes the question
    Application().ProcessMessages();
    EXPECT_EQ(OptionValues().LumoraEnabled, 1);
    EXPECT_EQ(f.Control("OptoButton1")->Value(), 1);
    Tap(f, *f.Control("OptoButton3"));
    ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    ask->ButtonChange(ask->YesButton);
    Application().ProcessMessages();
    EXPECT_EQ(OptionValues().LumoraEnabled, 3);
    EXPECT_EQ(f.Control("OptoButton3")->Value(), 1);
}

// The Console page's rules for the card type, Waves and transform.engine buttons.
TEST_F(OptionsPanel, TheConsolePageRulesHold) {
    struct tCase {
        const char* What;
        std::function<void()> Before;
        std::vector<const char*> Taps;
        bool WavesEnabled, FourierEnabled, LoopbackEnabled, Loopback, WavesOption;
    };
    const std::vector<tCase> cases = {
        {"FOURIER sets the loopback and disables it", nullptr, {"CardTypeFourier"}, false, true, false, true, false},
        {"NONE after FOURIER enables the loopback, flag kept", nullptr, {"CardTypeFourier", "CardTypeNone"}, false, true,
         true, true, false},
        {"WAVES without the integration enables Waves", nullptr, {"CardTypeWaves"}, true, true, true, false, false},
        {"Waves on disables the integration", nullptr, {"CardTypeWaves", "WavesButton"}, true, false, true, false, true},
        {"the integration on a Waves card disables Waves and the loopback", nullptr,
         {"CardTypeWaves", "EnableFourierButton"}, false, true, false, true, false},
        {"NONE switches the Waves option off", [] { WavesLink().WavesEnabled = true; }, {"CardTypeNone"}, false, true,
         true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (OptionsForm()) CommandList().Execute(OptionsSection, 0, 0, 0, false);
        Application().ProcessMessages();
        ResetOptionValues();
        WavesLink().WavesEnabled = false;
        WavesLink().LoopbackDisabled = false;
        if (c.Before) c.Before();
        TOptionsForm& f = Open();
        TapTab(f, 8);
        for (const char* t : c.Taps) Tap(f, *f.Control(t));
        EXPECT_EQ(f.Control("WavesButton")->Enabled(), c.WavesEnabled);
        EXPECT_EQ(f.Control("EnableFourierButton")->Enabled(), c.FourierEnabled);
        EXPECT_EQ(f.Control("WavesLoopbackDisabledButton")->Enabled(), c.LoopbackEnabled);
        EXPECT_EQ(WavesLink().LoopbackDisabled, c.Loopback);
        EXPECT_EQ(f.Control("WavesLoopbackDisabledButton")->Value(), c.Loopback ? 1 : 0);
        EXPECT_EQ(WavesLink().WavesEnabled, c.WavesOption);
    }
}

// The page control's drawn colours: the tab strip's grey, the active tab's orange bar and the
// pages' dark grey.
TEST_F(OptionsPanel, ThePageControlDrawsItsColours) {
    TOptionsForm& f = Open();
    TapTab(f, 2);
    f.PaintNow();
    TBitmap32 shot = f.Snapshot();
    const int32_t x0 = f.PageControl->ClientOrigin().X - f.ClientOrigin().X;
    const int32_t y0 = f.PageControl->ClientOrigin().Y - f.ClientOrigin().Y;
    auto rgb = [](uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); };
    const TRect active = f.PageControl->TabRect(2), other = f.PageControl->TabRect(5);
    EXPECT_EQ(shot.Pixel(x0 + active.Left + 2, y0 + active.Bottom - 2) & 0xFFFFFF, rgb(0x0080FF));
    EXPECT_EQ(shot.Pixel(x0 + other.Left + 2, y0 + other.Bottom - 2) & 0xFFFFFF, rgb(0x414141));
    EXPECT_EQ(shot.Pixel(x0 + active.Left + 2, y0 + 2) & 0xFFFFFF, rgb(0x414141));
    EXPECT_EQ(shot.Pixel(x0 + f.PageControl->Width() - 6, y0 + f.PageControl->Height() - 6) & 0xFFFFFF, rgb(0x282828));
    if (const char* keep = std::getenv("ZX_KEEP_PNG")) f.SaveSnapshot(keep);
}

// The network adapter list: outside single-screen mode only the adapter named "external"; an
// empty name takes the first listed; the row's button shows the list below it and a touch on an
// entry names the adapter.
TEST_F(OptionsPanel, TheAdapterListNamesTheNetworkAdapters) {
    const auto previous = SetNetworkAdapterSource([] {
        return std::vector<tNetworkAdapter>{{"lo", "Loopback"}, {"External", "Intel I210 external"}, {"eth1", "Realtek"}};
    });
    TOptionsForm& f = Open();
    TapTab(f, 8);
    Tap(f, *f.Control("EnableNetworkButton"));
    EXPECT_TRUE(OptionValues().Network);
    EXPECT_EQ(OptionValues().NetworkAdapterName, "Intel I210 external");
    EXPECT_EQ(OptionValues().WavesNetworkName, "Intel I210 external");
    TButtonListFrame& list = *f.AdapterList;
    EXPECT_EQ(list.SelectList.size(), 1u);
    EXPECT_FALSE(list.Visible());
    // In one window every adapter is offered; the row's button shows the list on the current name.
    ScreenSwitchState().SingleScreenMode = true;
    tIndicator32& rowButton = *f.Control("NetworkAdapterButton");
    Tap(f, rowButton);
    ASSERT_TRUE(list.Visible());
    ASSERT_EQ(list.SelectList.size(), 3u);
    EXPECT_EQ(list.SelectIndex, 1);
    EXPECT_GT(list.Top(), rowButton.Top());
    Tap(f, *list.SelectButtons[2]);
    EXPECT_EQ(OptionValues().NetworkAdapterName, "Realtek");
    EXPECT_EQ(f.Control("NetworkAdapterNameLabel")->Caption(), "Realtek");
    EXPECT_FALSE(list.Visible());
    EXPECT_EQ(rowButton.Value(), 0);
    // A second press of the row's button puts the list away unchanged.
    Tap(f, rowButton);
    EXPECT_TRUE(list.Visible());
    Tap(f, rowButton);
    EXPECT_FALSE(list.Visible());
    EXPECT_EQ(OptionValues().NetworkAdapterName, "Realtek");
    SetNetworkAdapterSource(previous);
}

// With the remote hub open, a picked adapter goes as its option command with the index the hub
// gives it: on a console on line the adapter named "external" whatever was picked, off line the
// picked one.
TEST_F(OptionsPanel, WithTheRemoteHubAPickedAdapterGoesByTheHubsIndex) {
    const auto previous = SetNetworkAdapterSource([] {
        return std::vector<tNetworkAdapter>{{"lo", "Loopback"}, {"External", "Intel I210 external"}, {"eth1", "Realtek"}};
    });
    TOptionsForm& f = Open();
    TapTab(f, 8);
    Tap(f, *f.Control("EnableNetworkButton"));
    ScreenSwitchState().SingleScreenMode = true;
    // The hub exists, out of the fingers' way.
    ShowRemoteDLLHubForm()->Hide();
    ASSERT_NE(RemoteHubView(), nullptr);
    TButtonListFrame& list = *f.AdapterList;
    struct tCase {
        const char* What;
        bool OffLine;
        const char* Row;
        std::string tOptionValues::*Name;
        const char* Named;
    } cases[] = {
        {"on line, console network", false, "NetworkAdapterButton", &tOptionValues::NetworkAdapterName, "Intel I210 external"},
        {"off line, console network", true, "NetworkAdapterButton", &tOptionValues::NetworkAdapterName, "Realtek"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        Globals().OffLineMode = c.OffLine;
        OptionValues().*c.Name = "Loopback";
        Tap(f, *f.Control(c.Row));
        ASSERT_TRUE(list.Visible());
        ASSERT_EQ(list.SelectList.size(), 3u);
        Tap(f, *list.SelectButtons[2]);
        EXPECT_EQ(OptionValues().*c.Name, c.Named);
    }
    Globals().OffLineMode = false;
    RemoteDLLHubForm()->Free();
    SetNetworkAdapterSource(previous);
}

// Every page as designed, against the reviewed pictures (a theatre console: all eleven pages).
TEST_F(OptionsPanel, EveryPageLooksAsDesigned) {
    const auto previous = SetNetworkAdapterSource([] { return std::vector<tNetworkAdapter>{}; });
    TOptionsForm& f = Open(true);
    const std::string folder = testsupport::OptionsPicturesFolder();
    for (int32_t page = 0; page < static_cast<int32_t>(f.PageControl->Pages.size()); ++page) {
        TapTab(f, page);
        f.PaintNow();
        const TBitmap32 shot = f.Snapshot();
        // Text may move by a pixel with the font library: a small share of the picture.
        testsupport::ExpectMatchesReference(shot, folder + f.PageControl->Pages[size_t(page)]->Name() + ".png",
                                            shot.Width() * shot.Height() / 200, "ZX_WRITE_OPTIONS_PICTURES");
    }
    SetNetworkAdapterSource(previous);
}

// The encoder's calls from the panel, recorded.
struct tTouchTurnerRecorder : tTouchTurnerCalls {
    tUpwardOverride<tTouchTurnerCalls> Registered{this};
    TControl *Rotary = nullptr, *Button = nullptr;
    std::vector<std::string> Lines;
    void TouchTurnerAssignRotary(TControl* R, TControl* B, uint32_t) override {
        Rotary = R;
        Button = B;
    }
    void TouchTurnerSetLCDColour(const std::string& L1, const std::string& L2, const std::string& L3,
                                 const std::string& L4, uint32_t) override {
        Lines = {L1, L2, L3, L4};
    }
};

// The mouse over a knob, or a touch on it, hands it the touch-turn encoder with its button; the
// encoder's LCD names the knob under "OPTIONS".
TEST_F(OptionsPanel, AKnobTakesTheTouchTurnEncoderWithItsHint) {
    TOptionsForm& f = Open();
    TapTab(f, 0);
    tRotary32* expand = f.Knob("AutoExpandTimeKnob");
    ASSERT_NE(expand, nullptr);
    auto at = [&f](const TControl& C) {
        return TPoint{C.ClientOrigin().X - f.ClientOrigin().X + C.Width() / 2, C.ClientOrigin().Y - f.ClientOrigin().Y + C.Height() / 2};
    };
    // Wired: the program's encoder drives the knob, its switch the excluded-OFF button.
    TPoint p = at(*expand);
    SimulateMouse(f, TMouseAction::Move, mbLeft, p.X, p.Y);
    Application().ProcessMessages();
    EXPECT_EQ(TouchTurner().DrivenControl(), expand);
    EXPECT_EQ(TouchTurner().TouchedButton(), f.Button("AutoExpandExcludeOffButton"));

    tTouchTurnerRecorder turner;
    struct tCase {
        int32_t Page;
        const char* Knob;
        const char* Button;
        std::vector<std::string> Lines;
    };
    const tCase cases[] = {
        {7, "MeterPeakHoldKnob", nullptr, {"OPTIONS", "METER", "PEAK HOLD", ""}},
        {9, "MessageDisplayKnob", "MessageDisplayButton", {"OPTIONS", "MESSAGE", "DISPLAY TIME", ""}},
        {0, "AutoRevertLCDTimeKnob", "AutoRevertLCDSoloButton", {"OPTIONS", "AUTO-REVERT", "LCD", "TIME"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Knob);
        TapTab(f, c.Page);
        tRotary32* knob = f.Knob(c.Knob);
        ASSERT_NE(knob, nullptr);
        Tap(f, *knob);
        EXPECT_EQ(turner.Rotary, knob);
        EXPECT_EQ(turner.Button, c.Button ? f.Button(c.Button) : nullptr);
        EXPECT_EQ(turner.Lines, c.Lines);
    }
}

// The Theatre page's exclusion rows: sections A to D through their own tables (fader and mute
// sharing kind 12, which the control-group fader follows), the player row only while a players
// list holds no player; the unused cue data goes on confirmation only.
TEST_F(OptionsPanel, TheTheatreRowsReachTheirExclusionTables) {
    SnapshotList().SectionAutoUpdateExclusions = {};
    SnapshotList().PlayerUpdateExclusions = {};
    auto previousPlayers = ReplacePlayersList(nullptr);
    TOptionsForm& f = Open(true);
    TapTab(f, 10);
    Tap(f, *f.Control("ExcludeB_eq"));
    EXPECT_EQ(SnapshotList().SectionAutoUpdateExclusions[1][4], 65535);
    EXPECT_EQ(SnapshotList().SectionAutoUpdateExclusions[1][28], 65535);
    EXPECT_EQ(SnapshotList().AutoUpdateExclusions[4], 0);
    Tap(f, *f.Control("ExcludeD_mute"));
    EXPECT_EQ(SnapshotList().SectionAutoUpdateExclusions[3][12], 8704);
    Tap(f, *f.Control("ExcludeD_fader"));
    EXPECT_EQ(SnapshotList().SectionAutoUpdateExclusions[3][12], 8737);
    EXPECT_EQ(SnapshotList().SectionAutoUpdateExclusions[3][16], 8737);
    EXPECT_EQ(f.Control("ExcludeD_fader")->Value(), 1);
    EXPECT_EQ(f.Control("ExcludeD_mute")->Value(), 1);

    // No players list: the player row waits.
    EXPECT_FALSE(f.Control("ExcludePlayer_fader")->Enabled());
    ReplacePlayersList(std::make_unique<tPlayersList>());
    f.GetValues();
    ASSERT_TRUE(f.Control("ExcludePlayer_fader")->Enabled());
    EXPECT_FALSE(f.Control("PlayersExistLabel")->Visible());
    Tap(f, *f.Control("ExcludePlayer_fader"));
    EXPECT_EQ(SnapshotList().PlayerUpdateExclusions[22], 33);
    EXPECT_EQ(SnapshotList().PlayerUpdateExclusions[12], 0);

    tPXButton32* del = f.Button("DeleteUnusedNowButton");
    Tap(f, *del);
    ASSERT_NE(ConfirmFormsGlobals().ConfirmForm, nullptr);
    EXPECT_EQ(del->Value(), 0);
    Tap(f, *del);   // closes the question
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    Tap(f, *del);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    ask->ButtonChange(ask->NoButton);
    Application().ProcessMessages();
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    CommandList().Execute(OptionsSection, 0, 0, 0, false);
    ReplacePlayersList(std::move(previousPlayers));
}

// A held scroll button steps the fader-off colour at once, skips the timer's first tick, then
// steps on every tick until it is let go; from "none" it starts at the saved colour. (The colour
// has no command entry: the panel's colour buttons reach its handler directly.)
TEST_F(OptionsPanel, AHeldColourButtonRepeats) {
    Globals().FaderOffLCDColour = 255;
    TOptionsForm& f = Open(true);
    f.SavedFaderOffColour = 10;
    TapTab(f, 10);
    tPXButton32* right = f.Button("ScrollColourRightButton");
    const TPoint at{right->ClientOrigin().X - f.ClientOrigin().X + right->Width() / 2,
                    right->ClientOrigin().Y - f.ClientOrigin().Y + right->Height() / 2};
    SimulateTouch(f, TTouchAction::Down, at.X, at.Y);
    Application().ProcessMessages();
    EXPECT_EQ(Globals().FaderOffLCDColour, 11);
    ASSERT_TRUE(f.RepeatTimer->Enabled());
    EXPECT_EQ(f.RepeatTimer->Interval(), 250u);
    // The test ticks it: on a loaded machine a real tick could come between the steps.
    f.RepeatTimer->SetInterval(3600000);
    f.RepeatTimer->Fire();
    EXPECT_EQ(Globals().FaderOffLCDColour, 11);
    f.RepeatTimer->Fire();
    f.RepeatTimer->Fire();
    EXPECT_EQ(Globals().FaderOffLCDColour, 13);
    SimulateTouch(f, TTouchAction::Up, at.X, at.Y);
    Application().ProcessMessages();
    f.RepeatTimer->Fire();
    EXPECT_EQ(Globals().FaderOffLCDColour, 13);
    EXPECT_FALSE(f.RepeatTimer->Enabled());
    // The row shows the colour as the LCDs do.
    tIndicator32* shown = f.Control("LCDColourButton");
    EXPECT_EQ(shown->Color(), LCDPalette[13]);
    // "none" (black) and back to the colour it replaced.
    Tap(f, *f.Control("NoLCDColourButton"));
    EXPECT_EQ(Globals().FaderOffLCDColour, 255);
    EXPECT_EQ(shown->Color(), clBlack);
    Tap(f, *f.Control("NoLCDColourButton"));
    EXPECT_EQ(Globals().FaderOffLCDColour, 13);
    EXPECT_EQ(shown->Color(), LCDPalette[13]);
}

// The panel takes its own style sheet section over the touch forms' one but keeps its designed
// fonts, widths, title and places; off 96 pixels per inch it scales as a whole.
TEST_F(OptionsPanel, ItsStyleSheetSectionAppliesAndItScalesAsAWhole) {
    struct tLook {
        TRect Button, Readout;
        int32_t FontSize, TitleHeight, Width;
    };
    const auto look = [this] {
        TOptionsForm& f = Open();
        tPXButton32* b = f.Button("AlphaKeyPadButton");
        tIndicator32* readout = f.Control("AutoExpandTimeKnobReadout");
        const tLook l{b->BoundsRect(), readout->BoundsRect(), b->Font().Size(), f.TitleLabel1->Height(), f.Width()};
        CommandList().Execute(OptionsSection, 0, 0, 0, false);
        Application().ProcessMessages();
        return l;
    };
    const tLook plain = look();
    {
        testsupport::tLogCapture log;   // its folder is the program folder while it lives
        std::ofstream(Globals().ProgramFolder + "stylesheet.ini")
            << ("[TouchForm]\nButtonColour=$00FF0000\nButtonFontSize=21\nTitleHeight=44\n"
                "[OptionsForm]\nButtonColour=$000000FF\n");
        TouchServices().StyleSheetOption = true;
        TOptionsForm& f = Open();
        EXPECT_EQ(f.Button("AlphaKeyPadButton")->Color(), 0x0000FFu);
        EXPECT_EQ(f.Button("AlphaKeyPadButton")->Font().Size(), plain.FontSize);
        EXPECT_EQ(f.TitleLabel1->Height(), plain.TitleHeight);
        EXPECT_EQ(f.Button("AlphaKeyPadButton")->BoundsRect(), plain.Button);
        CommandList().Execute(OptionsSection, 0, 0, 0, false);
        Application().ProcessMessages();
        TouchServices().StyleSheetOption = false;
    }
    const int32_t ppi = TouchServices().PixelsPerInch;
    TouchServices().PixelsPerInch = 144;
    const tLook scaled = look();
    TouchServices().PixelsPerInch = ppi;
    // Each size by half as much again, give or take the rounding of the scaling.
    EXPECT_NEAR(scaled.Width, plain.Width * 3 / 2, 1);
    for (const auto& [was, is] : {std::pair{plain.Button, scaled.Button}, std::pair{plain.Readout, scaled.Readout}}) {
        EXPECT_NEAR(is.Left, was.Left * 3 / 2, 1);
        EXPECT_NEAR(is.Top, was.Top * 3 / 2, 1);
        EXPECT_NEAR(is.Width(), was.Width() * 3 / 2, 1);
    }
}

} // namespace

} // namespace zx::test_OptionsPanelTest
