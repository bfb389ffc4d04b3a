// The running console's session cycle: close, load, fit check and start in their fixed order,
// wired as the program is, with the links, forms and integrations recording what they get.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "foundation/ConsoleLimits.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/NVRManager.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "platform/IniFiles.h"
#include "platform/MainThread.h"
#include "modules/CRModule.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "session/ConsoleSession.h"
#include "session/FileSaveThread.h"
#include "session/SessionLinkCalls.h"
#include "snapshots/MixPasses.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "snapshots/automation/TransportModules.h"
#include "tests/session/ConsoleSessionTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/LoadProgressDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleSessionTest {

namespace {

using mainunittest::MainFormFixture;
using testsupport::tJournal;
using statedump::ProgramStateDump;
using statedump::SameState;

class ConsoleSession : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // The wiring registered the program's console forms and session links: the doubles stand
        // in for them again.
        tUpward<tSessionFormCalls>::Register(&Forms);
        tUpward<tSessionLinkCalls>::Register(&Links);
        tUpward<tSessionExternalCalls>::Register(&External);
        Globals().ProgramFolder = Folder;
        Globals().SessionFile = Folder + "/_session.ses";
        Globals().StartupSessionFile = Folder + "/startup.ses";
        testsupport::RecordCommands(J, {{600, 1}, {600, 2}, {600, 3}, {600, 140}, {600, 141}, {600, 143}, {600, 144},
                                        {1500, 1}, {1500, 2}, {1500, 3}, {600, 30}, {600, 31}, {600, 32}, {600, 33},
                                        {601, 0}, {600, 45}, {1650, 1}, {1300, 3}});
    }
    // A session of console type 21 and that type running, with no console yet.
    std::string ShowFile(const std::string& Name = "show.ses") {
        const std::string file = WriteSession(Name, 21);
        Session().ConsoleType = 21;
        return file;
    }

    tJournal J;
    testsupport::tSessionLinkCallsDouble Links{J};
    testsupport::tSessionFormCallsDouble Forms{J};
    testsupport::tSessionExternalCallsDouble External{J};
    testsupport::tEngineJournal Engine{J};
};

// The load's and the start's steps in their order.
TEST_F(ConsoleSession, LoadRunsItsStepsInOrder) {
    const std::string file = ShowFile();
    ConsoleMapGlobals().ConsoleOptions.LEDBarBrightness = 8;
    IOServices().OptocoreLoop = true;
    ASSERT_EQ(LoadConsoleSession(file), 0) << (Messages.empty() ? "" : Messages.front());
    const tJournal expected = {
        "meter hold 0",
        "wait cursor 1",
        "plug-in rack load " + file,
        "command 1300/3 0",   // the reader applies the session's timecode settings
        "bridge 0/3",
        "command 600/1 0",
        "command 600/3 0",
        "command 600/2 0",
        "surface levels 15 0%",
        "command 600/140 " + std::to_string(ConsoleMapGlobals().ConsoleOptions.LEDBarBrightness),
        "command 600/141 " + std::to_string(ConsoleMapGlobals().ConsoleOptions.KeyboardBrightness),
        "command 600/143 " + std::to_string(ConsoleMapGlobals().ConsoleOptions.BankSwitchScreenBrightness),
        "command 600/144 " + std::to_string(ConsoleMapGlobals().ConsoleOptions.MeterLEDBrightness),
        "meter standard 0",
        "command 1500/1 " + std::to_string(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource),
        "command 1500/2 48000",
        "command 1500/3 0",
        "local I/O rate 48",
        "command 600/30 0",
        "command 600/31 0",
        "command 600/32 0",
        "command 600/33 0",
        "command 1300/3 0",   // the timecode settings applied again by the start
        "standing forms",
        "building console 32",
        "engine 22 0",
        "effect resources",
        "command 1650/1 0",
        "start metering",
        "forms open 1",
        "console ready",
        "remote session event",
        "meter hold 1",
        "rack tallies",
        "plug-in rack audio",
        "optocore 0 255 1",
        "optocore 1 255 1",
        "optocore check",
        "refresh forms",
        "show loaded " + file,
        "wait cursor 0",
    };
    EXPECT_EQ(J, expected);
    EXPECT_EQ(ConsoleSessionState().Phase, tSessionPhase::Running);
    EXPECT_NE(Console(), nullptr);
    EXPECT_TRUE(ControllerChangeState().StartUp);   // the master section is assigned when the queue runs dry
}

// A console coming back from a crash keeps the engine's rate, sync and controllers: between
// the standing forms and the engine's ready message no controller is resent.
TEST_F(ConsoleSession, RecoveringStartSendsNoRateSyncOrControllers) {
    const std::string file = ShowFile();
    External.Active = false;
    Engine.All = true;
    const auto resent = [&] {
        const auto from = std::find(J.begin(), J.end(), "standing forms");
        const auto to = std::find(from, J.end(), "engine 22 0");
        return std::count_if(from, to, [](const std::string& e) { return e.starts_with("engine "); });
    };
    ASSERT_EQ(LoadConsoleSession(file), 0);
    const auto normal = resent();
    CloseConsoleSession();
    J.clear();
    NVRManager().Recovery = true;
    ASSERT_EQ(LoadConsoleSession(file), 0);
    NVRManager().Recovery = false;
    // Only the controller inputs queued during the load reach the engine there.
    EXPECT_LT(resent() + 100, normal);
    for (const std::string& e : J) {
        EXPECT_FALSE(e.starts_with("command 1500/")) << e;
        EXPECT_FALSE(e.starts_with("local I/O rate")) << e;
    }
    EXPECT_NE(std::find(J.begin(), J.end(), "resync engine"), J.end());

    // The solo modules are the exception: their controllers go again.
    NVRManager().Recovery = true;
    CloseConsoleSession();
    J.clear();
    StartConsoleSession();
    const auto withSolo = resent();
    CloseConsoleSession();
    J.clear();
    const std::array<tModule*, 2> solos = std::exchange(ModuleRefs().SoloModules, {});
    ASSERT_TRUE(solos[0] || solos[1]);
    StartConsoleSession();
    const auto withoutSolo = resent();
    ModuleRefs().SoloModules = solos;
    NVRManager().Recovery = false;
    EXPECT_GT(withSolo, withoutSolo);
}

TEST_F(ConsoleSession, CloseAwaitsTheSaveAndQuietensEverything) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    SaveConsoleSession(Folder + "/saved.ses", false);
    IOServices().OptocoreLoop = true;
    J.clear();
    CloseConsoleSession();
    EXPECT_EQ(SessionSaveThread(), nullptr);
    EXPECT_TRUE(FileExists(Folder + "/saved.ses"));
    const tJournal expected = {"forms open 0",     "close console forms 0", "command 601/0 1", "close session forms",
                               "stop metering",    "clear surfaces",        "optocore 0 255 0", "optocore 1 255 0",
                               "clear engine",     "local I/O hold 0",      "plug-in rack audio off"};
    EXPECT_EQ(J, expected);
    EXPECT_EQ(ConsoleSessionState().Phase, tSessionPhase::Closed);
}

// A close stops listening to copied audio and, when the console sends machine control through
// the transport, switches control line B off and presses stop; the plug-in rack's audio goes
// off only while its link is active.
TEST_F(ConsoleSession, CloseStopsTheMachineAndTheCopiedAudio) {
    testsupport::tLinkCallsDouble links;
    links.OnLocalIOSetControlLineB = [&](uint8_t l, bool on) {
        J.push_back("line B " + std::to_string(l) + " " + std::to_string(on));
    };
    links.OnLocalIOSendTransportCommand = [&](uint8_t c) { J.push_back("transport " + std::to_string(c)); };
    const struct {
        const char* Name;
        bool Transport;
        uint8_t TransportSend;
        bool PluginRack;
        std::vector<std::string> Got;
    } cases[] = {
        {"machine control sent", true, 1u << tm9pin, false, {"line B 3 0", "line B 4 0", "transport 1"}},
        {"transport without machine control", true, 0, true, {"plug-in rack audio off"}},
        {"no transport module", false, 1u << tmMIDI, false, {}},
    };
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Transport) TransportModule();
        else ResetTransportModule();
        ConsoleMapGlobals().ConsoleRec.TransportSend = c.TransportSend;
        External.Active = c.PluginRack;
        IOServices().CopyAudioListen = true;
        J.clear();
        CloseConsoleSession();
        std::vector<std::string> got;
        for (const std::string& e : J)
            if (e.starts_with("line B") || e.starts_with("transport") || e.starts_with("plug-in")) got.push_back(e);
        EXPECT_EQ(got, c.Got);
        EXPECT_FALSE(IOServices().CopyAudioListen);
        StartConsoleSession();
    }
    ResetTransportModule();
}

// A close lets go of what only made sense in the old session: auto-update stops writing into
// the snapshots (the switch and a pending request), and no fader stays held in backstop PFL.
// A session that never had snapshot switches gets none made by the close.
TEST_F(ConsoleSession, CloseStopsAutoUpdateAndReleasesTheBackstopFaders) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    tGroup* inputs = Console()->FindGroup(ctInputs);
    ASSERT_NE(inputs, nullptr);
    tModule* fader = inputs->Items(0)->FindModule(mtFader, 0);
    ASSERT_NE(fader, nullptr);
    const struct {
        const char* Name;
        bool AutoUpdate, Request;
    } cases[] = {{"switched on", true, false}, {"requested", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SnapshotGlobals().SnapshotAutoUpdate = c.AutoUpdate;
        SnapshotGlobals().SnapshotAutoUpdateRequest = c.Request;
        ModuleMachinery().TimedBackStopFaders.Add(fader);
        CloseConsoleSession();
        EXPECT_FALSE(SnapshotGlobals().SnapshotAutoUpdate);
        EXPECT_FALSE(SnapshotGlobals().SnapshotAutoUpdateRequest);
        EXPECT_EQ(ModuleMachinery().TimedBackStopFaders.Count(), 0);
        StartConsoleSession();
    }
    CloseConsoleSession();
    Session().Parts.Reset<tSnapshotGlobals>();
    CloseConsoleSession();
    EXPECT_EQ(Session().FindPart<tSnapshotGlobals>(), nullptr);
}

// What the modules of one session wait in and take goes with it: a load finds the held-back,
// timed and gate lists empty, no mix-minus entry taken and no delay counted, and the old
// session's modules that leave with it touch nothing of the new one.
TEST_F(ConsoleSession, TheModulesListsAndMixMinusMapGoWithTheSession) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    tModule* fader = Console()->FindGroup(ctInputs)->Items(0)->FindModule(mtFader, 0);
    ASSERT_NE(fader, nullptr);
    tController* level = fader->FindController(0, DeferredFaderParameter);
    ASSERT_NE(level, nullptr);
    tModuleMachinery& old = ModuleMachinery();
    old.DeferredList.Add(level);
    old.TimedBackStopFaders.Add(fader);
    old.GateModesChanged.Add(fader);
    old.MixMinusMap.set(3);
    old.MixMinusCount = 1;
    old.DelayInUse = {1, 2, 3};
    StartModuleServiceClock();
    ASSERT_NE(ModuleServiceClock(), nullptr);

    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    const tModuleMachinery& fresh = ModuleMachinery();
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(fresh.DeferredList.Count(), 0);
    EXPECT_EQ(fresh.TimedBackStopFaders.Count(), 0);
    EXPECT_EQ(fresh.GateModesChanged.Count(), 0);
    EXPECT_EQ(fresh.MixMinusCount, 0);
    EXPECT_FALSE(fresh.MixMinusMap.test(3));
    EXPECT_EQ(fresh.DelayInUse, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(ModuleServiceClock(), nullptr);
}

// The gang numbers the gang switches have pending are the session's gangs: the next session
// loaded has none pending, so its first gang switch does not join the old session's gang.
TEST_F(ConsoleSession, PendingGangNumbersGoWithTheSession) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    PendingGangs().Numbers = {5, 255, 0, 7, 0, 0, 0, 0};
    PendingGangs().Saved = 5;
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    EXPECT_EQ(PendingGangs().Numbers, (std::array<uint8_t, 8>{}));
    EXPECT_EQ(PendingGangs().Saved, 0);
}

// The unsaved-changes flags are the session's: the next session loaded starts without the old
// one's, and the console settings file a save writes carries the running session's.
TEST_F(ConsoleSession, TheUnsavedChangesFlagsGoWithTheSession) {
    SetConsoleFolder(21, Folder);
    ASSERT_FALSE(Globals().SettingsFile.empty());
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    SetSessionModified(true);
    const std::string other = ShowFile("other.ses");
    ASSERT_EQ(LoadConsoleSession(other), 0);
    EXPECT_FALSE(SessionFlags().SessionModified);
    Session().SessionFileName = other;   // as the load command names it

    // Saved under another name a session keeps its changes unsaved; under its own name they
    // are saved.
    const struct {
        bool Modified;
        const char* SavedAs;
        const char* Written;
    } cases[] = {
        {false, "copy.ses", "0"},
        {true, "copy.ses", "1"},
        {true, "other.ses", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SavedAs);
        SetSessionModified(c.Modified);
        SaveConsoleSession(Folder + "/" + c.SavedAs, false);
        ASSERT_TRUE(WaitForSessionSave(true));
        const TIniFile settings(Globals().SettingsFile);
        EXPECT_EQ(settings.ReadString(Globals().ConsoleLongName, "SessionModified", ""), c.Written);
    }
}

// The callers close the running session before they load; a load that fails then leaves the
// state exactly as it was, and starts nothing.
TEST_F(ConsoleSession, FailedLoadLeavesTheStateAsItWas) {
    const std::string file = ShowFile();
    ASSERT_EQ(LoadConsoleSession(file), 0);
    std::vector<uint8_t> bytes = sessiontest::ReadBytes(file);
    bytes.resize(bytes.size() - 40);
    const std::string damaged = Folder + "/damaged.ses";
    sessiontest::WriteBytes(damaged, bytes);
    CloseConsoleSession();
    const tConsole* running = Console();
    const std::string before = ProgramStateDump();
    J.clear();
    EXPECT_NE(LoadConsoleSession(damaged), 0);
    EXPECT_TRUE(SameState(before, ProgramStateDump()));
    EXPECT_EQ(Console(), running);
    EXPECT_EQ(std::find(J.begin(), J.end(), "standing forms"), J.end());
    EXPECT_EQ(ConsoleSessionState().Phase, tSessionPhase::Closed);
}

// A change while a load builds its state (the display paints meanwhile) marks the state being
// built, not the running session: a load that fails then leaves the running session's flags as
// they were.
TEST_F(ConsoleSession, AChangeDuringAFailedLoadLeavesTheRunningSessionsFlags) {
    const std::string file = ShowFile();
    ASSERT_EQ(LoadConsoleSession(file), 0);
    const std::string damaged = Folder + "/damaged.ses";
    ASSERT_TRUE(sessiontest::WriteWithDamagedBody(file, damaged));
    testsupport::tLoadProgressDouble progress;
    progress.OnUpdate = [] { SetSessionModified(true); };
    const tUpwardOverride<tLoadProgress> shown(&progress);
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        CloseConsoleSession();
        SetSessionModified(modified);
        progress.Positions.clear();
        EXPECT_NE(LoadConsoleSession(damaged), 0);
        ASSERT_FALSE(progress.Positions.empty());
        EXPECT_EQ(SessionFlags().SessionModified, modified);
    }
}

// The start applies what the session keeps: the backstop and matrix-safe options from the
// console record, the meter bridge locks of the layout (upper side first), a video link group
// for a session that has none; the close leaves no delays or mix-minus outputs counted.
TEST_F(ConsoleSession, StartAppliesTheSessionsOptionsAndGroups) {
    tConsoleRec rec = MainFormFixture::RecFor(21, extBroadcast, 1);
    const std::string file = WriteSession("broadcast.ses", 21, rec);
    Session().ConsoleType = 21;
    std::vector<std::string> locks;
    CommandList().CreateHiddenItem(1700, 15, "recorded", 0,
                                   [&](tCommandList*, uint16_t, int32_t i, int32_t v, bool) {
                                       locks.push_back(std::to_string(i) + " " + std::to_string(v));
                                   },
                                   INT_MIN, INT_MAX);
    // The record's external options start their integrations after the meter commands and
    // before the standing forms; the surface levels and meter standard come with the
    // brightnesses.
    const struct {
        const char* Name;
        uint16_t MiscOptions;
        uint16_t Locks;   // lower side in the low byte
        std::vector<std::string> Commands;
        std::vector<std::string> Locked;
        uint16_t ExternalOptions = 0;
        uint8_t SurfaceLevels = 0;   // LCDs in the high nibble, LEDs in the low
        uint8_t MeterStandard = 0;
        std::vector<std::string> Started = {};
        std::string Levels = "surface levels 15 0%";
        uint8_t ExtraOptions = 0;
        std::string Monitoring = "monitoring form 0";
    } cases[] = {
        {"nothing set", 0, 0, {"command 600/45 0", "command 1650/1 0"}, {}},
        {"backstop and matrix safe", 0x8000 | 2048, 0, {"command 600/45 1", "command 1650/1 1"}, {}},
        {"both sides locked", 0, 0x0507, {"command 600/45 0", "command 1650/1 0"}, {"0 5", "-1 7"}},
        {"lower side only", 2048, 0x0009, {"command 600/45 0", "command 1650/1 1"}, {"-1 9"}},
        {"KLANG and OSC", 0, 0, {"command 600/45 0", "command 1650/1 0"}, {}, 0x0008 | 0x0004, 0xF0, 3,
         {"start external control", "start KLANG"}, "surface levels 255 0%"},
        {"KLANG only", 0, 0, {"command 600/45 0", "command 1650/1 0"}, {}, 0x0008, 0x0F, 0, {"start KLANG"},
         "surface levels 15 100%"},
        {"integration bits 4, 5, 6", 0, 0, {"command 600/45 0", "command 1650/1 0"}, {}, 0x0070, 0x35, 1,
         {"start external control"}, "surface levels 63 33%"},
        {"other external bits start nothing", 0, 0, {"command 600/45 0", "command 1650/1 0"}, {}, 0x4000 | 0x0002 | 0x0080,
         0, 0, {}},
        {"monitoring labels", 0, 0, {"command 600/45 0", "command 1650/1 0"}, {}, 0, 0, 0, {}, "surface levels 15 0%",
         0x02 | 0x01, "monitoring form 1"},
        {"other extra options", 0, 0, {"command 600/45 0", "command 1650/1 0"}, {}, 0, 0, 0, {}, "surface levels 15 0%",
         0xFD},
    };
    ASSERT_EQ(LoadConsoleSession(file), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CloseConsoleSession();
        ConsoleMapGlobals().ConsoleRec.MiscOptions = c.MiscOptions;
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.ExternalOptions;
        ConsoleMapGlobals().ConsoleRec.SurfaceLEDBrightness = c.SurfaceLevels;
        ConsoleMapGlobals().ConsoleRec.MeterStandard = c.MeterStandard;
        ConsoleMapGlobals().ConsoleRec.ExtraOptions = c.ExtraOptions;
        Session().ConsoleLayout.LockedMasterBridgeRow = c.Locks;
        J.clear();
        locks.clear();
        StartConsoleSession();
        std::vector<std::string> commands, started;
        for (const std::string& e : J) {
            if (e.starts_with("command 600/45") || e.starts_with("command 1650/")) commands.push_back(e);
            if (e.starts_with("start ") && e != "start metering") started.push_back(e);
        }
        EXPECT_EQ(commands, c.Commands);
        EXPECT_EQ(locks, c.Locked);
        EXPECT_EQ(started, c.Started);
        const auto pos = [&](const std::string& e) {
            return std::find_if(J.begin(), J.end(), [&](const std::string& x) { return x.starts_with(e); }) - J.begin();
        };
        for (const std::string& e : c.Started) {
            EXPECT_LT(pos("command 600/33 0"), pos(e));
            EXPECT_LT(pos(e), pos("standing forms"));
        }
        // Levels right after the brightnesses, the meter standard after the settings block.
        EXPECT_EQ(pos(c.Levels), pos("command 600/2 0") + 1);
        EXPECT_EQ(pos("meter standard " + std::to_string(c.MeterStandard)), pos("command 600/144 ") + 1);
        // The broadcast console's monitoring form comes after the standing forms, before the
        // engine hears the build.
        EXPECT_EQ(std::count(J.begin(), J.end(), c.Monitoring), 1);
        EXPECT_LT(pos("standing forms"), pos(c.Monitoring));
        EXPECT_LT(pos(c.Monitoring), pos("engine 22 0"));
        // The backstop option comes before the brightnesses, matrix safe after the engine hears the build.
        const auto at = [&](const std::string& e) { return std::find(J.begin(), J.end(), e) - J.begin(); };
        EXPECT_LT(at(c.Commands[0]), at("command 600/1 0"));
        EXPECT_LT(at("engine 22 0"), at(c.Commands[1]));
        EXPECT_LT(at(c.Commands[1]), at("start metering"));
    }

    // A session from before the video link: the start adds its group of 12 channels.
    CloseConsoleSession();
    tConsole& console = *Console();
    console.Delete(console.IndexOf(console.FindGroup(ctVideoLink)));
    ASSERT_EQ(console.FindGroup(ctVideoLink), nullptr);
    ModuleMachinery().DelayInUse = {3, 4, 5};
    StartConsoleSession();
    ASSERT_NE(console.FindGroup(ctVideoLink), nullptr);
    EXPECT_EQ(console.FindGroup(ctVideoLink)->Count(), 12);
    const int32_t groups = console.Count();
    ModuleMachinery().MixMinusCount = 2;
    ModuleMachinery().MixMinusMap.set(0);
    CloseConsoleSession();
    EXPECT_EQ(ModuleMachinery().DelayInUse, (std::array<int32_t, 3>{0, 0, 0}));
    StartConsoleSession();
    EXPECT_EQ(console.Count(), groups);   // added once only
    EXPECT_EQ(ModuleMachinery().MixMinusCount, 0);
    EXPECT_FALSE(ModuleMachinery().MixMinusMap.test(0));
    EXPECT_TRUE(ModuleMachinery().MixMinusMap.test(255));
}

// The Meyer integration (bit value 64) needs the external control option: without it the bit
// is cleared at the start and starts nothing; the other integration bits are kept either way.
TEST_F(ConsoleSession, TheMeyerIntegrationNeedsExternalControl) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    const struct {
        const char* Name;
        uint16_t ExternalOptions;
        bool ExternalControlOn;
        uint16_t After;
        bool Started;
    } cases[] = {
        {"Meyer without external control", 0x0040, false, 0x0000, false},
        {"Meyer with external control", 0x0040, true, 0x0040, true},
        {"Meyer and L-ISA without external control", 0x0044, false, 0x0004, true},
        {"other bits kept", 0xFFBF, false, 0xFFBF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CloseConsoleSession();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.ExternalOptions;
        ControllerChangeState().ExternalControlOn = c.ExternalControlOn;
        J.clear();
        StartConsoleSession();
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExternalOptions, c.After);
        EXPECT_EQ(std::count(J.begin(), J.end(), "start external control"), c.Started ? 1 : 0);
    }
    ControllerChangeState().ExternalControlOn = false;
}

// What a start leaves behind beyond the engine: the default record (from which a new or failed
// session's console is built) takes the console's rate and bussing mode and nothing else, and
// the control room's "return to audio" key is lit once the queued inputs are processed.
TEST_F(ConsoleSession, StartSetsTheDefaultRecordsRateAndLightsReturnToAudio) {
    const tConsoleRec constant = DefaultConsoleRec();
    ASSERT_EQ(constant.SampleFrequency, 48000.0f);
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    auto* cr = dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule);
    ASSERT_NE(cr, nullptr);
    ASSERT_NE(cr->ReturnToAudioControl, nullptr);
    const struct {
        float SampleFrequency;
        uint8_t BussingMode;
    } cases[] = {{96000.0f, 2}, {44100.0f, 0}, {48000.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.SampleFrequency);
        CloseConsoleSession();
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.SampleFrequency;
        ConsoleMapGlobals().ConsoleRec.BussingMode = c.BussingMode;
        cr->ReturnToAudioControl->SetOutputValue(true, true, 0.0f);
        StartConsoleSession();
        tConsoleRec d = DefaultConsoleRec();
        EXPECT_EQ(d.SampleFrequency, c.SampleFrequency);
        EXPECT_EQ(d.BussingMode, c.BussingMode);
        d.SampleFrequency = constant.SampleFrequency;
        d.BussingMode = constant.BussingMode;
        EXPECT_EQ(d.ToBytes(), constant.ToBytes());
        EXPECT_EQ(cr->ReturnToAudioControl->OutputValue, 1.0f);
    }
}

// A controller set from a surface lights the "return to audio" key while the engine is offline
// or while the start's return-to-audio mark is set, and only then; the start clears its mark.
TEST_F(ConsoleSession, TheReturnToAudioMarkLightsTheKeyFromSurfaceInputs) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    EXPECT_FALSE(ControllerChangeState().ReturnToAudioMark);
    auto* cr = dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule);
    ASSERT_NE(cr, nullptr);
    tController& back = *cr->ReturnToAudioControl;
    tModule* fader = Console()->FindGroup(ctInputs)->Items(0)->FindModule(mtFader, 0);
    ASSERT_NE(fader, nullptr);
    tController* level = fader->FindController(0, 33);
    ASSERT_NE(level, nullptr);
    const struct {
        bool Mark, Offline;
        float Lit;
    } cases[] = {{false, false, 0.0f}, {true, false, 1.0f}, {false, true, 1.0f}, {true, true, 1.0f}};
    float value = 0.1f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Mark) + " " + std::to_string(c.Offline));
        back.SetOutputValue(true, true, 0.0f);
        ControllerChangeState().ReturnToAudioMark = c.Mark;
        EngineState().EngineMessagesHeld = c.Offline;
        level->SetFromSurface(false, value += 0.1f);
        EXPECT_EQ(back.OutputValue, c.Lit);
    }
    ControllerChangeState().ReturnToAudioMark = false;
    EngineState().EngineMessagesHeld = false;
}

// The plug-in rack ports follow the link's kind (1 Waves on rack kind 28, 2 Fourier on 14):
// racks of the other kind are renamed and take the link's kind; a console with none gets one,
// unless a type 22 console with the Waves link has a plug-in rack of its own.
TEST_F(ConsoleSession, PluginRackPortsFollowTheLinkKind) {
    std::vector<std::string> got;
    CommandList().CreateTextItem(2000, 4, "recorded", 0,
                                 [&](tCommandList*, uint16_t, int32_t i, const std::string& t, bool) {
                                     got.push_back("rename " + std::to_string(i) + " " + t);
                                 });
    CommandList().CreateHiddenItem(2000, 9, "recorded", 0,
                                   [&](tCommandList*, uint16_t, int32_t i, int32_t v, bool) {
                                       got.push_back("add " + std::to_string(i) + " " + std::to_string(v));
                                   },
                                   INT_MIN, INT_MAX);
    const struct {
        const char* Name;
        uint8_t Link;
        std::vector<std::pair<int32_t, uint8_t>> Racks;   // rack, kind
        uint8_t ConsoleType;
        bool OwnRack;
        std::vector<std::string> Commands;
        std::vector<std::pair<int32_t, uint8_t>> After;
    } cases[] = {
        {"Fourier rack under the Waves link", 1, {{3, 14}}, 21, false, {"rename 3 Waves"}, {{3, 28}}},
        {"Waves rack under the Fourier link", 2, {{5, 28}}, 21, false, {"rename 5 Fourier"}, {{5, 14}}},
        {"every rack of the other kind", 1, {{0, 14}, {7, 14}, {49, 14}}, 21, false,
         {"rename 0 Waves", "rename 7 Waves", "rename 49 Waves"}, {{0, 28}, {7, 28}, {49, 28}}},
        {"renamed beside one already right", 2, {{2, 14}, {6, 28}}, 21, false, {"rename 6 Fourier"}, {{2, 14}, {6, 14}}},
        {"Waves rack present", 1, {{4, 28}}, 21, false, {}, {{4, 28}}},
        {"Fourier rack present", 2, {{4, 14}}, 21, false, {}, {{4, 14}}},
        {"no Waves rack", 1, {{4, 1}}, 21, false, {"add 28 0"}, {{4, 1}}},
        {"no Fourier rack", 2, {}, 21, false, {"add 14 0"}, {}},
        {"type 22 with its own plug-in rack", 1, {}, 22, true, {}, {}},
        {"type 22 without one", 1, {}, 22, false, {"add 28 0"}, {}},
        {"type 22 Fourier link ignores its own rack", 2, {}, 22, true, {"add 14 0"}, {}},
        {"no link", 0, {{3, 14}, {5, 28}}, 21, false, {}, {{3, 14}, {5, 28}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t n = 0; n < RackCount; ++n) Rack(n).Kind = 0;
        for (const auto& [n, kind] : c.Racks) Rack(n).Kind = kind;
        IOServices().IntegrationMode = c.Link;
        Session().ConsoleType = c.ConsoleType;
        Links.OwnPluginRack = c.OwnRack;
        got.clear();
        AlignPluginRackPorts();
        EXPECT_EQ(got, c.Commands);
        for (const auto& [n, kind] : c.After) EXPECT_EQ(Rack(n).Kind, kind) << "rack " << n;
    }
}

// Through the audio I/O commands themselves: the Waves link gets its port added, and when the
// link turns to Fourier the same rack is renamed and takes the Fourier kind.
TEST_F(ConsoleSession, PluginRackPortsAreAddedAndRenamedByTheAudioIOCommands) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    const auto racksOf = [](uint8_t Kind) {
        std::vector<int32_t> racks;
        for (int32_t n = 0; n < RackCount; ++n)
            if (Rack(n).Kind == Kind) racks.push_back(n);
        return racks;
    };
    for (int32_t n = 0; n < RackCount; ++n)
        if (Rack(n).Kind == 28 || Rack(n).Kind == 14) Rack(n) = tRackRec{};
    IOServices().IntegrationMode = 1;
    AlignPluginRackPorts();
    const std::vector<int32_t> added = racksOf(28);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_NE(Rack(added[0]).StreamCode, 0);
    AlignPluginRackPorts();
    EXPECT_EQ(racksOf(28), added);   // added once only

    IOServices().IntegrationMode = 2;
    AlignPluginRackPorts();
    EXPECT_TRUE(racksOf(28).empty());
    EXPECT_EQ(racksOf(14), added);
    // The rack's socket groups carry the new name.
    const tGroup* sockets = Console()->FindGroup(InputPortOfRack(added[0]));
    ASSERT_NE(sockets, nullptr);
    EXPECT_EQ(sockets->Name.str(), "Fourier");
}

// The build's later steps in their place: progress over the channels to build, the automation
// rebuilt and announced with the time code, the effect resources asked for after the engine
// hears the build, the remote event and the plug-in rack after the forms open, and each
// Optocore rack's flagged cards checked.
TEST_F(ConsoleSession, StartRunsTheBuildStepsInTheirPlace) {
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    CloseConsoleSession();
    tConsole& console = *Console();
    int64_t range = 0;
    for (const uint8_t type : {1, 5, 6, 10, 13, 16, 18})
        if (const tGroup* g = console.FindGroup(type)) range += g->Count();
    ASSERT_GT(range, 0);

    IOServices().OptocoreLoop = true;
    IOServices().IntegrationMode = 1;
    for (int32_t n = 0; n < RackCount; ++n) Rack(n) = tRackRec{};
    Rack(1).Kind = 28;
    // An Optocore device port (128..241) with cards 2 and 16 flagged; a device port with no
    // kind, a port code of -14 read signed and a stage rack are passed over.
    Rack(3).Kind = 40;
    Rack(3).PortCode = 130;
    Rack(3).Card(2).Flags = 0x81;
    Rack(3).Card(5).Flags = 0x01;
    Rack(3).Card(16).Flags = 0x80;
    Rack(4).PortCode = 200;
    Rack(4).Card(1).Flags = 0x80;
    Rack(5).Kind = 40;
    Rack(5).PortCode = 242;
    Rack(5).Card(1).Flags = 0x80;
    Rack(6).Kind = 40;
    Rack(6).PortCode = 241;
    Rack(6).Card(8).Flags = 0x80;
    Shared().NoAutomation = false;
    MainThreadQueue().Clear();
    std::vector<std::pair<uint32_t, intptr_t>> posted;
    MainThreadQueue().SetMessageHandler([&](uint32_t m, uintptr_t, intptr_t l) { posted.emplace_back(m, l); });
    J.clear();
    StartConsoleSession();
    const tJournal from = {J.begin() + (std::find(J.begin(), J.end(), "standing forms") - J.begin()), J.end()};
    const tJournal expected = {
        "standing forms",
        "building console " + std::to_string(range),
        "engine 22 0",
        "effect resources",
        "command 1650/1 0",
        "start metering",
        "forms open 1",
        "console ready",
        "remote session event",
        "meter hold 1",
        "rack tallies",
        "plug-in rack audio",
        "optocore 0 255 1",
        "optocore 1 255 1",
        "optocore check",
        "optocore check rack 3 slot 2",
        "optocore check rack 3 slot 16",
        "optocore check rack 6 slot 8",
        "refresh forms",
    };
    EXPECT_EQ(from, expected);
    EXPECT_NE(MixPassList(), nullptr);
    MainThreadQueue().Drain();
    MainThreadQueue().SetMessageHandler(nullptr);
    Shared().NoAutomation = true;
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, 1291u);
    EXPECT_EQ(posted[0].second, CurrentTimecode());
}

// The capacity check, each limit at its edge.
TEST_F(ConsoleSession, SessionsFitUpToEachLimit) {
    for (const uint8_t t : {21, 14}) {
        Session().ConsoleType = t;
        const uint16_t busses = ConsoleBussLimit(t);
        const struct {
            const char* Name;
            std::function<void(tConsoleRec&)> Set;
            bool Fits;
        } cases[] = {
            {"processing at the limit", [&](tConsoleRec& r) { r.nInputs[0] = ConsoleProcessingLimit(t); }, true},
            {"processing over", [&](tConsoleRec& r) { r.nInputs[0] = ConsoleProcessingLimit(t) + 1; }, false},
            // Mono auxes use the busses and k = 2 comes back.
            {"busses exactly", [&](tConsoleRec& r) { r.nAuxes[0] = busses + 2; }, true},
            {"one buss more", [&](tConsoleRec& r) { r.nAuxes[0] = busses + 3; }, t == 14},
            // A 5-wide group gives k = 5.
            {"wide groups exactly",
             [&](tConsoleRec& r) {
                 r.nGroups[4] = 1;
                 r.nAuxes[0] = busses + 5 - 5;
             },
             true},
            {"wide groups over",
             [&](tConsoleRec& r) {
                 r.nGroups[4] = 1;
                 r.nAuxes[0] = busses + 1;
             },
             t == 14},
            {"36 control groups", [](tConsoleRec& r) { r.nControlGroups = 36; }, true},
            {"37 control groups", [](tConsoleRec& r) { r.nControlGroups = 37; }, false},
            {"matrix outputs over",
             [&](tConsoleRec& r) { r.nMatrixOutputs = static_cast<uint8_t>(ConsoleMatrixOutputLimit(t, true) + 1); },
             ConsoleMatrixOutputLimit(t, true) == 255},
            {"matrix inputs over",
             [&](tConsoleRec& r) { r.nMatrixInputs = static_cast<uint8_t>(ConsoleMatrixOutputLimit(t, false) + 1); },
             ConsoleMatrixOutputLimit(t, false) == 255},
            {"graphic EQs over",
             [&](tConsoleRec& r) { r.nGraphicEQs = static_cast<uint8_t>(ChannelLimit(17, t, 0) + 1); },
             ChannelLimit(17, t, 0) == 255},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " on type " + std::to_string(t));
            tConsoleRec r{};
            c.Set(r);
            tFileHeader h;
            h.SetConsoleRec(r);
            EXPECT_EQ(CheckSessionFits(h), c.Fits);
        }
    }
}

// A session too big for the console is refused before anything is read or started.
TEST_F(ConsoleSession, ASessionThatDoesNotFitIsRefusedFirst) {
    tConsoleRec big = treetest::SmallRec();
    big.nControlGroups = 37;
    const std::string file = WriteSession("big.ses", 21, big);
    Session().ConsoleType = 21;
    EXPECT_EQ(LoadConsoleSession(file), frDoesNotFit);
    EXPECT_EQ(J, tJournal{"meter hold 0"});
    EXPECT_EQ(Console(), nullptr);
}

TEST_F(ConsoleSession, NoSaveDuringAFileTransfer) {
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> warnings;
    forms.OnShowWarning = [&](int32_t, const std::string& t) {
        warnings.push_back(t);
        return true;
    };
    ASSERT_EQ(LoadConsoleSession(ShowFile()), 0);
    Links.FileTransfer = true;
    SaveConsoleSession(Folder + "/saved.ses", false);
    EXPECT_EQ(SessionSaveThread(), nullptr);
    EXPECT_FALSE(FileExists(Folder + "/saved.ses"));
    EXPECT_EQ(warnings, std::vector<std::string>{FileTransferWarning});
}

} // namespace

}  // namespace zx::test_ConsoleSessionTest
