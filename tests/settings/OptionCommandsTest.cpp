// The option commands of section 600, wired as the program is: what each stores, the toggles,
// the ranges, the table entries and the hidden ones the panel and the surfaces execute.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/WireProgram.h"
#include "channel_forms/forms/Channel.h"
#include "external/WavesLink.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "foundation/Listeners.h"
#include "foundation/Upward.h"
#include "links/NetMessages.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "platform/widgets/Forms.h"
#include "settings/ConsoleSettings.h"
#include "settings/Options.h"
#include "settings/forms/SystemStatusForm.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/MasterFadersCalls.h"
#include "tests/LogCaptureSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/FaderBankCallsDouble.h"
#include "tests/TestConsole.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptionCommandsTest {

namespace {

tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }

class OptionCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllUnits();
        WireProgram();
    }
    void TearDown() override {
        ConsoleMapGlobals().Console = nullptr;
        Console.reset();
        ResetAllUnits();
    }
    static void Option(uint16_t SubID, int32_t Value, int32_t Index = 0) {
        CommandList().Execute(OptionsSection, SubID, Index, Value, false);
    }
    // Every place an option is kept as the console starts (cheaper than resetting every unit).
    static void FreshOptions() {
        ResetConsoleMapGlobals();
        ResetOptionValues();
        ResetGlobals();
        NetState().MirroringMode = 0;
        WavesLink().MirroringMode = 0;
        WavesLink().WavesEnabled = false;
        SpillSettings().SpillDirection = 0;
        SnapshotList().GroupOptions = 0;
        SurfaceCommandState().MouseWheelTouchTurn = false;
        SurfaceCommandState().FaderTouchGate = false;
        ConsoleSettingsState().GangScope = {};
    }
    // A console with mono inputs, auxes and groups, a matrix and the master.
    void BuildConsole() {
        testsupport::tRecCounts counts;
        counts.Inputs = {4};
        counts.Auxes = {2};
        counts.Groups = {2};
        counts.MatrixOutputs = 2;
        Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
        ConsoleMapGlobals().Console = Console.get();
    }
    std::unique_ptr<tConsole> Console;
};

struct tCase {
    const char* What;
    uint16_t SubID;
    int32_t Value;
    std::function<void()> Before;
    std::function<bool()> Holds;
};

TEST_F(OptionCommands, EachOptionIsKeptWhereItBelongs) {
    auto& v = OptionValues();
    auto& g = Globals();
    const std::vector<tCase> cases = {
        {"auto expand EQ on", 11, 1, nullptr, [] { return Rec().InputAssignment == 0x10; }},
        {"any positive value switches on", 27, 7, nullptr, [] { return Rec().LCDoptions == 0x04; }},
        {"-1 toggles off", 65, -1, [] { Rec().ExtraOptions = 0x01; }, [] { return Rec().ExtraOptions == 0; }},
        {"-5 toggles too", 105, -5, nullptr, [] { return Rec().MiscOptions == 0x04; }},
        {"69 takes -2 as on", 69, -2, [&] { v.SingleEngineOnly = true; }, [&] { return v.SingleEngineOnly; }},
        {"69 toggles on -1", 69, -1, [&] { v.SingleEngineOnly = true; }, [&] { return !v.SingleEngineOnly; }},
        {"large names clear names only", 15, 1, [] { Rec().LCDoptions = 0x10; }, [] { return Rec().LCDoptions == 0x01; }},
        {"names only clear large names", 19, 1, [] { Rec().LCDoptions = 0x01; }, [] { return Rec().LCDoptions == 0x10; }},
        {"solo assigns channel off clears solo assigns screen", 24, 0,
         [] {
             Rec().InputAssignment = 0x02;
             Rec().MiscOptions = 0x10;
         },
         [] { return Rec().InputAssignment == 0 && Rec().MiscOptions == 0; }},
        {"aux to masters switches dual solo off", 13, 1, [] { Rec().ExtraOptions = 0x08; },
         [] { return Rec().ExtraOptions == 0 && Rec().InputAssignment == 0x40; }},
        {"dual solo switches aux to masters off", 100, 1, [] { Rec().InputAssignment = 0x40; },
         [] { return Rec().ExtraOptions == 0x08 && Rec().InputAssignment == 0; }},
        {"fader touch gate", 7, 1, nullptr, [] { return SurfaceCommandState().FaderTouchGate; }},
        {"auto expand time", 16, 9, nullptr, [&] { return g.ModulePopupTime == 9; }},
        {"message time 0 keeps messages", 52, 0, nullptr, [&] { return g.MessagePopupTime == 0; }},
        {"auto-save minutes", 48, 30, nullptr, [&] { return g.AutoSaveTime == 30; }},
        {"mirroring mode", 44, 2, nullptr,
         [] { return NetState().MirroringMode == 2 && WavesLink().MirroringMode == 2; }},
        {"mirroring mode 4 is ignored", 44, 4, [] { NetState().MirroringMode = 1; },
         [] { return NetState().MirroringMode == 1; }},
        {"Optocore loops", 68, 3, nullptr, [&] { return v.LumoraEnabled == 3; }},
        {"Optocore loops -1 is ignored", 68, -1, nullptr, [&] { return v.LumoraEnabled == 1; }},
        {"spill direction 3 becomes 0", 66, 3, [] { SpillSettings().SpillDirection = 2; },
         [] { return SpillSettings().SpillDirection == 0; }},
        {"backstop position clamped to 5", 110, 3, nullptr, [&] { return v.Backstop == 5 && v.BackstopTrigger == 3; }},
        {"a lower position pulls the trigger below it", 110, 6, [&] { v.BackstopTrigger = 7; },
         [&] { return v.Backstop == 6 && v.BackstopTrigger == 5; }},
        {"trigger clamped below the position", 111, 40, nullptr, [&] { return v.BackstopTrigger == 5; }},
        {"backstop PFL", 45, 1, nullptr, [] { return Rec().MiscOptions == 0x8000; }},
        {"relative changes off keeps bit 0", 57, 0, [] { Option(57, 1); },
         [] { return SnapshotList().GroupOptions == 0x01; }},
        {"selected-4-aux keeps its touch-turn bit", 120, 0x7F5, [] { Rec().Selected4AuxAssignment = 0x80; },
         [] { return Rec().Selected4AuxAssignment == 0xF5; }},
        {"fader expander touch turn", 121, 1, nullptr, [] { return Rec().Selected4AuxAssignment == 0x80; }},
        {"solo displays KLANG", 131, 2, nullptr, [] { return ConsoleMapGlobals().ConsoleOptions.SoloDisplaysAuxNode == 2; }},
        {"bridge colour toggles", 142, -1, nullptr, [] { return ConsoleMapGlobals().ConsoleOptions.BridgeColour == 1; }},
        {"card type", 159, 2, nullptr, [&] { return v.InternalCardType == 2; }},
        {"Waves option marks its change", 160, 1, nullptr, [&] { return WavesLink().WavesEnabled && v.WavesOptionChanged; }},
        {"console network", 163, 1, nullptr, [&] { return v.Network; }},
        {"mouse wheel touch turn", 122, 1, nullptr, [] { return SurfaceCommandState().MouseWheelTouchTurn; }},
        {"Option/All does cue auto-update", 53, 1, nullptr, [&] { return v.OptionAllCueUpdate; }},
        {"solo choice", 112, 2, nullptr, [&] { return v.SwitchSoloChoiceOnSolo == 2; }},
        {"listen solo choice 1", 106, 1, nullptr, [] { return Rec().SocketListenSoloChoice == 1; }},
        // Mended: the choice indexes the two solo busses, so nothing else is kept.
        {"listen solo choice 2 is refused", 106, 2, [] { Rec().SocketListenSoloChoice = 1; },
         [] { return Rec().SocketListenSoloChoice == 1; }},
        {"listen solo choice -1 is refused", 106, -1, nullptr, [] { return Rec().SocketListenSoloChoice == 0; }},
        {"fader-off colour none", 54, 255, nullptr, [&] { return g.FaderOffLCDColour == 255; }},
        {"fader-off colour 26 is refused", 54, 26, [&] { g.FaderOffLCDColour = 3; }, [&] { return g.FaderOffLCDColour == 3; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshOptions();
        if (c.Before) c.Before();
        // The panel hands the sub-IDs the table lacks (44, 110, 111, 120) to the handler itself.
        if (CommandList().Find(OptionsSection, c.SubID)) Option(c.SubID, c.Value);
        else ExecuteOptionCommand(nullptr, c.SubID, 0, c.Value, false);
        EXPECT_TRUE(c.Holds());
    }
}

TEST_F(OptionCommands, TheValueHandlersClampAndIgnoreWhatTheyCannotKeep) {
    const std::vector<tCase> cases = {
        {"bridge screens at least 13", 2, 5, nullptr, [] { return Rec().BridgeScreenBrightness == 13; }},
        {"surface LEDs at least 2", 4, 0, nullptr, [] { return (Rec().SurfaceLEDBrightness & 0x0F) == 2; }},
        {"surface LCDs at most 15, in the upper nibble", 6, 20, [] { Rec().SurfaceLEDBrightness = 0x07; },
         [] { return Rec().SurfaceLEDBrightness == 0xF7; }},
        {"bridge lights from 0", 1, -3, nullptr, [] { return Rec().BridgeLightBrightness == 0; }},
        {"meter LEDs", 144, 300, nullptr, [] { return ConsoleMapGlobals().ConsoleOptions.MeterLEDBrightness == 255; }},
        {"inputs detent on", 70, 1, nullptr, [] { return Rec().FaderDetents == 0x20001u; }},
        {"outputs detent toggles off when any bit is set", 71, -1, [] { Rec().FaderDetents = 0x10u; },
         [] { return Rec().FaderDetents == 0; }},
        {"meter standard VU", 38, 6, nullptr,
         [] { return Rec().MeterStandard == 6 && Rec().MeterAttack == 165 && Rec().MeterRelease == 165; }},
        {"meter standard 9 is ignored", 38, 9, nullptr, [] { return Rec().MeterStandard == 0 && Rec().MeterAttack == 0; }},
        {"operating level 22", 39, 22, nullptr, [] { return OptionValues().OperatingLevel == 22; }},
        {"operating level 19 is not kept", 39, 19, nullptr, [] { return OptionValues().OperatingLevel == 18; }},
        {"overs hold", 33, 4, nullptr, [] { return Rec().MeterOversHold == 4; }},
        {"disable hard mute", 60, 1, nullptr, [] { return Rec().DisableOptions == 0x08; }},
        {"disable master fader toggles", 61, -1, nullptr, [] { return Globals().DontAssignMasterFader; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshOptions();
        if (c.Before) c.Before();
        // The disable command names its bit by the index.
        CommandList().Execute(OptionsSection, c.SubID, c.SubID == 60 ? 3 : 0, c.Value, false);
        EXPECT_TRUE(c.Holds());
    }

    // The gang scope: inputs of every width share their word; other indexes are ignored.
    FreshOptions();
    CommandList().Execute(OptionsSection, 104, 1 * 256 + 4, 1, false);
    CommandList().Execute(OptionsSection, 104, 5 * 256 + 0, -1, false);
    for (const int32_t bad : {1 * 256 + 16, 25 * 256 + 1, 0 * 256 + 2}) CommandList().Execute(OptionsSection, 104, bad, 1, false);
    std::array<uint16_t, 24> expected{};
    expected[0] = expected[1] = expected[2] = expected[3] = 0x10;
    expected[4] = 0x01;
    EXPECT_EQ(ConsoleSettingsState().GangScope, expected);
}

TEST_F(OptionCommands, GroupOptionsReachEveryGroupOfTheirKind) {
    BuildConsole();
    auto units = [&](uint8_t Type) { return Console->FindGroup(Type) ? int(Console->FindGroup(Type)->DelayUnits) : -1; };
    ASSERT_NE(Console->FindGroup(1), nullptr);
    ASSERT_NE(Console->FindGroup(5), nullptr);
    Option(90, 2);
    Option(91, 4);
    EXPECT_EQ(units(1), 2);
    EXPECT_EQ(units(5), 4);
    // Mended: five units, 0 to 4; a sixth is no unit.
    Option(90, 5);
    Option(91, -1);
    EXPECT_EQ(units(1), 2);
    EXPECT_EQ(units(5), 4);
    // Beats per bar 2..32, and only the delay units' command reaches the FX group.
    SetChannelDisplayOption(nullptr, 89, 0, 7, false);
    SetChannelDisplayOption(nullptr, 89, 0, 33, false);
    EXPECT_EQ(Console->FindGroup(1)->RepeatsPerBar, 7);

    // Meter bridge points: post-fader inputs, pre-trim outputs; the remote interface hears that
    // the layout changed.
    std::vector<std::string> layouts;
    {
        testsupport::tExternalCallsDouble external;
        external.OnMarkRemoteLayoutChanged = [&](const std::string& Reason) { layouts.push_back(Reason); };
        Option(34, 3);
        Option(35, 0);
    }
    EXPECT_EQ(Console->FindGroup(1)->Items(0)->DataRec.BridgeMeterID, 3648);
    EXPECT_EQ(Console->FindGroup(5)->Items(0)->DataRec.BridgeMeterID, 2848);
    EXPECT_EQ(layouts, (std::vector<std::string>{"Options.MeterBridgeCommand", "Options.MeterBridgeCommand"}));
    // Overview meters: large inputs, then toggled back by the input group's bit.
    Option(36, 1);
    EXPECT_EQ(Console->FindGroup(1)->OverviewOptions & 1, 1);
    Option(36, -1);
    EXPECT_EQ(Console->FindGroup(1)->OverviewOptions & 1, 0);
}

TEST_F(OptionCommands, ExclusionsCarryTheirExtraKinds) {
    auto& l = SnapshotList();
    AutoUpdateExcludeCommand(nullptr, 56, 5, 65535, false);
    EXPECT_EQ(l.AutoUpdateExclusions[5], 65535);
    EXPECT_EQ(l.AutoUpdateExclusions[29], 65535);
    EXPECT_EQ(l.AutoUpdateExclusions[30], 65535);
    EXPECT_EQ(l.AutoUpdateExclusions[4], 0);
    SectionAutoUpdateExcludeCommand(nullptr, 59, 2 * 65536 + 12, 8737, false);
    EXPECT_EQ(l.SectionAutoUpdateExclusions[1][12], 8737);
    EXPECT_EQ(l.SectionAutoUpdateExclusions[1][16], 8737);
    EXPECT_EQ(l.SectionAutoUpdateExclusions[0][12], 0);
    SectionAutoUpdateExcludeCommand(nullptr, 59, 5 * 65536 + 12, 33, false);   // no section E
    PlayerUpdateExcludeCommand(nullptr, 80, 0, -1, false);
    PlayerUpdateExcludeCommand(nullptr, 80, 7, 255, false);
    EXPECT_TRUE(l.PrincipalsUpdatePlayers);
    EXPECT_EQ(l.PlayerUpdateExclusions[7], 255);
    EXPECT_EQ(l.PlayerUpdateExclusions[27], 255);
}

// The table in its order with its ranges and value names; the sub-IDs only the panel and the
// surfaces execute are hidden entries, so every caller reaches its handler.
TEST_F(OptionCommands, TheTableHoldsEveryOptionAndTheHiddenOnes) {
    struct tRow {
        uint16_t SubID;
        const char* Description;
        int32_t Min, Max;
        uint16_t MacroGroup;
        bool Hidden;
        size_t Names;
    };
    const tRow rows[] = {
        {0, "Options panel", 0, 1, 600, false, 0},        {142, "Bridge Lights colour", 0, 1, 600, false, 2},
        {38, "PPM meter standard", 0, 8, 600, false, 9},  {39, "Operating level", 15, 24, 0, false, 0},
        {60, "Disable surface controls", 0, 6, 0, false, 7}, {90, "Inputs Delay units", 0, 4, 600, false, 5},
        {112, "Solo Choice", 0, 1, 600, true, 0},         {146, "MeterBridge Display status indi", 0, 1, 600, false, 0},
        {162, "Enable Fourier", 0, 3, 600, true, 0},      {145, "Bank Switch Hold Affects Centre", 0, 1, 600, false, 0},
        {25, "Solo reverts to Output", 0, 1, 600, false, 0}, {106, "Line Check Listen Solo", 0, 1, 600, false, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.SubID);
        const tCommandRec* c = CommandList().Find(OptionsSection, r.SubID);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Description.str(), r.Description);
        EXPECT_EQ(c->MinValue, r.Min);
        EXPECT_EQ(c->MaxValue, r.Max);
        EXPECT_EQ(c->MacroGroup, r.MacroGroup);
        EXPECT_EQ(c->MacroHidden, r.Hidden);
        EXPECT_EQ(c->ValueNames.size(), r.Names);
    }
    for (const uint16_t hidden : {5, 8, 45, 53, 57, 58, 81, 100, 102, 108, 109, 121}) {
        const tCommandRec* c = CommandList().Find(OptionsSection, hidden);
        ASSERT_NE(c, nullptr) << hidden;
        EXPECT_TRUE(c->MacroHidden) << hidden;
    }
    EXPECT_EQ(CommandList().Find(OptionsSection, 56), nullptr);
}

// The master faders' side as the option commands reach it: whether its window asked for its
// channels again or only redrew them.
struct tMasterFadersRecorder : tMasterFadersCalls {
    std::vector<std::string> Calls;
    bool MasterFadersFormExists() override { return true; }
    void AssignMasterFaders(int32_t Side) override { Calls.push_back("assign " + std::to_string(Side)); }
    void RefreshMasterFaders() override { Calls.push_back("refresh"); }
};

// 600/61 empties the master faders' slots that hold the master group and fills an empty one of
// the master side when switched off again; the master faders reassign or redraw on the notice.
TEST_F(OptionCommands, TheMasterFaderOptionMovesTheMasterInAndOutOfItsSlots) {
    tMasterFadersRecorder masters;
    tUpwardOverride<tMasterFadersCalls> over(&masters);
    Rec().MasterGroupID = 2;
    const uint16_t master = 6 * 256 + 2;
    auto& slots = Session().ConsoleLayout.MasterFaderChannelIDs;
    struct tCase {
        int32_t Value;
        std::array<uint16_t, 4> Before, After;
    };
    const tCase cases[] = {
        {1, {master, master, master, 0}, {0, 0, 0, 0}},
        {0, {0, 0, 0, 0}, {0, 0, master, 0}},
        {0, {0, 0, 1281, 0}, {0, 0, 1281, master}},   // the slot in use keeps its channel
        {0, {master, 0, 0, 0}, {master, 0, 0, 0}},    // already shown: nothing added
        {-1, {0, 0, master, 0}, {0, 0, 0, 0}},        // toggles on from off
        {1, {0, 0, 1281, 0}, {0, 0, 1281, 0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + " over " + std::to_string(c.Before[0]) + " " +
                     std::to_string(c.Before[2]) + " " + std::to_string(c.Before[3]));
        Globals().DontAssignMasterFader = c.Value == -1 ? false : c.Value == 0;
        slots = c.Before;
        masters.Calls.clear();
        Option(61, c.Value);
        EXPECT_EQ(Globals().DontAssignMasterFader, c.Value != 0);
        EXPECT_EQ(slots, c.After);
        EXPECT_EQ(masters.Calls, std::vector<std::string>{"assign 0"});
    }
    // No master group: the slots stay.
    Rec().MasterGroupID = 255;
    slots = {master, 0, 0, 0};
    Option(61, 1);
    EXPECT_EQ(slots[0], master);
    // The backstop and the detents redraw the master faders, the fader-off colour their LCDs; the
    // detents and the fader-off colour let the master surface's fader overrides go.
    masters.Calls.clear();
    testsupport::tFaderBankCallsDouble banks;
    Option(45, 1);
    ExecuteOptionCommand(nullptr, 110, 0, 8, false);
    EXPECT_TRUE(banks.Calls.empty());
    Option(70, 1);
    ExecuteOptionCommand(nullptr, 54, 0, 3, false);
    EXPECT_EQ(masters.Calls, (std::vector<std::string>{"refresh", "refresh", "refresh", "refresh"}));
    EXPECT_EQ(banks.Calls, (std::vector<std::string>{"ReleaseSurfaceFaderOverrides(0)", "ReleaseSurfaceFaderOverrides(0)"}));
}

// 600/131 changed closes the aux processing forms of the kind shown until then on every screen:
// the nodal processing forms after 1, the KLANG forms after 2.
TEST_F(OptionCommands, TheAuxNodeOptionClosesTheFormsOfTheKindItLeaves) {
    struct tCase {
        uint8_t From;
        int32_t To;
        bool NodeFormsGo, KlangFormsGo;
    };
    const tCase cases[] = {{1, 2, true, false}, {2, 0, false, true}, {2, 1, false, true},
                           {1, 1, false, false}, {0, 2, false, false}, {2, 3, false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " to " + std::to_string(c.To));
        ConsoleMapGlobals().ConsoleOptions.SoloDisplaysAuxNode = c.From;
        tChannelFormScreen& centre = ChannelFormGlobals().Screens[0];
        tChannelFormScreen& third = ChannelFormGlobals().Screens[3];
        RegisterScreenForm(centre.AuxNodeForm, CreateForm<TChannelForm>(nullptr));
        RegisterScreenForm(third.KlangForm, CreateForm<TChannelForm>(nullptr));
        RegisterScreenForm(third.EQForm, CreateForm<TChannelForm>(nullptr));
        Option(131, c.To);
        MainThreadQueue().Drain();
        EXPECT_EQ(centre.AuxNodeForm == nullptr, c.NodeFormsGo);
        EXPECT_EQ(third.KlangForm == nullptr, c.KlangFormsGo);
        EXPECT_NE(third.EQForm, nullptr);
        for (TTouchForm* f : {centre.AuxNodeForm, third.KlangForm, third.EQForm})
            if (f) f->Close();
        MainThreadQueue().Drain();
    }
}

// 600/58 changes the delays' scale: the panels open on every screen close, switched on or off.
TEST_F(OptionCommands, WholeMillisecondDelaysCloseThePanelsOnEveryScreen) {
    for (const int32_t value : {1, 0}) {
        SCOPED_TRACE(value);
        tChannelFormScreen& centre = ChannelFormGlobals().Screens[0];
        tChannelFormScreen& third = ChannelFormGlobals().Screens[3];
        RegisterScreenForm(centre.SetupForm, CreateForm<TChannelForm>(nullptr));
        RegisterScreenForm(third.DynamicsForm, CreateForm<TChannelForm>(nullptr));
        Option(58, value);
        MainThreadQueue().Drain();
        EXPECT_EQ((Rec().LCDoptions >> 5) & 1, value);
        EXPECT_EQ(centre.SetupForm, nullptr);
        EXPECT_EQ(third.DynamicsForm, nullptr);
    }
}

// Every change is announced to the windows that show an option, the macro editor among them (it
// refreshes its values on the meter standard, the operating level and the whole-millisecond
// delays). The status indicators' panel docks on the main window: without one there is no panel.
TEST_F(OptionCommands, ChangesReachTheWindowsAndTheStatusPanelWaitsForTheMainWindow) {
    ::testsupport::tLogCapture log;
    std::vector<std::pair<uint16_t, int32_t>> heard;
    const tSubscription listening = OptionChanged().Subscribe([&](uint16_t SubID, int32_t Index) {
        heard.emplace_back(SubID, Index);
    });
    Option(38, 6);
    Option(39, 20);
    Option(58, 1);
    Option(60, 1, 5);
    EXPECT_EQ(heard, (std::vector<std::pair<uint16_t, int32_t>>{{30, 0}, {31, 0}, {38, 0}, {39, 0}, {58, 0}, {60, 5}}))
        << heard.size();
    for (const int32_t on : {1, 0, 1}) {
        Option(50, on);
        EXPECT_EQ(OptionValues().StatusIndicators, on != 0);
        EXPECT_EQ(SystemStatusForm(), nullptr);
    }
    EXPECT_EQ(log.UnregisteredNotes("OptionsPanel.ShowSystemStatusForm"), 0u);
}

} // namespace

} // namespace zx::test_OptionCommandsTest
