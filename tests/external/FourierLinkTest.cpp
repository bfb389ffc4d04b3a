// The transform.engine link wired as the program is, against the remote library's stand-in:
// the console's show, cue and tempo events reach the library with their exact arguments, the
// connection thread reconnects once per loss and stops joined, and the library's reports
// reach the console.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/WireProgram.h"
#include "external/RemoteDLLFourierWrapper.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals.h"
#include "foundation/SessionCalls.h"
#include "external/NetAdapters.h"
#include "settings/Options.h"
#include "foundation/SharedState.h"
#include "io/FourierLinkCalls.h"
#include "platform/MainThread.h"
#include "platform/SharedLibraries.h"
#include "session/SessionExternalCalls.h"
#include "snapshots/SnapshotData.h"
#include "tests/external/ExternalTestSupport.h"

namespace zx::test_FourierLinkTest {

namespace {

using externaltest::tStandIns;

const std::string Remote = "CorvexFourierRemoteLib";

// Polls until Done holds (the connection thread works on its own time), up to two seconds.
bool Eventually(const std::function<bool()>& Done) {
    for (int i = 0; i < 400; ++i) {
        if (Done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Done();
}

size_t Occurrences(const std::string& Text, const std::string& Part) {
    size_t n = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
    return n;
}

class FourierLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        StandIns.Put(Remote);
        Script = TSharedLibrary::Open(StandIns.Folder + "lib" + Remote + ".so");
        ASSERT_NE(Script, nullptr);
        Script->Bind<void(int32_t)>("StandInSetEngineUp")(1);
        FourierLink().ReconnectDelayMs = 1;
    }
    void TearDown() override {
        StopFourierIntegration();
        MainThreadQueue().Clear();
    }

    // The link up with session-and-snapshot control, connected, its record cleared.
    void Start(bool Control = true) {
        StartFourierIntegration({true, Control, "10.1.2.3", 2});
        ASSERT_TRUE(Eventually([] { return FourierIsConnected(); }));
        MainThreadQueue().Drain();
        StandIns.Clear(Remote);
    }
    std::string Calls() { return StandIns.Calls(Remote); }
    template <class F> F* Entry(const char* Name) { return Script->Bind<F>(Name); }

    // Snapshots A, B, C ... numbered 1.00, 2.00 ..., cue n of the show being (11 + n):1.
    static void MakeShow(int Count) {
        ReplaceSnapshotList(nullptr);
        FourierSnapshots().ClearList();
        for (int n = 0; n < Count; ++n) {
            auto s = std::make_unique<tConsoleSnapshot>(&SnapshotList());
            s->Name = std::string(1, static_cast<char>('A' + n));
            s->Number = (n + 1) * 100;
            SnapshotList().Add(std::move(s));
            FourierSnapshots().InsertSnapshot(n, TUuid{static_cast<uint64_t>(11 + n), 1});
        }
        TransformData().FourierShowUuid = {7, 7};
    }
    static std::string CueList() {
        std::string s;
        for (int i = 0; i < FourierSnapshots().Count(); ++i) {
            const TUuid c = FourierSnapshots().GetEntry(i)->cueId;
            s.append(s.empty() ? "" : " ").append(std::to_string(c.hi)).append(":").append(std::to_string(c.lo));
        }
        return s;
    }
    // A snapshot made at Index as the snapshot store does: in the list first, then the call.
    static void CreateAt(int32_t Index, const std::string& Name, int32_t Number) {
        auto s = std::make_unique<tConsoleSnapshot>(&SnapshotList());
        s->Name = Name;
        s->Number = Number;
        SnapshotList().Insert(Index, std::move(s));
        ExternalCalls().CreateTransformEngineCue(Index, {});
    }

    tStandIns StandIns;
    std::unique_ptr<TSharedLibrary> Script;
};

// Each console event, through the calls the console makes, gives the library calls of its row
// with their exact arguments (the handle is the stand-in's 24301), and leaves the console's
// own cue list as given.
TEST_F(FourierLinkTest, ConsoleEventsReachTheLibraryWithTheirArguments) {
    struct tCase {
        const char* Event;
        int Snapshots;
        std::function<void()> Do;
        std::string Expected;
        std::string CuesAfter;
    };
    const tCase cases[] = {
        {"load", 3,
         [] {
             ASSERT_TRUE(SessionExternalCalls().FourierConnected(false));
             SessionExternalCalls().FourierLoadShow("/shows/Main Show.ses");
         },
         "LoadShow 24301 \"Main Show\"\n", "11:1 12:1 13:1"},
        {"save under the loaded name, then under a new one", 3,
         [] {
             SessionExternalCalls().FourierLoadShow("/shows/A.ses");
             ASSERT_TRUE(SessionExternalCalls().FourierConnected(true));
             SessionExternalCalls().FourierSaveShow("/shows/A.ses");
             SessionExternalCalls().FourierSaveShow("/shows/A.ses");
             SessionExternalCalls().FourierSaveShow("/other/B.ses");
         },
         "LoadShow 24301 \"A\"\nSaveShow 24301 \"A\" 0\nSaveShow 24301 \"A\" 0\nSaveShow 24301 \"B\" 1\n",
         "11:1 12:1 13:1"},
        {"new session that clears the show, its sync state and resync", 3,
         [] {
             ASSERT_TRUE(SessionExternalCalls().FourierPresent());
             SessionExternalCalls().FourierNewSession(true);
             SessionExternalCalls().FourierSetSyncState(true);
             SessionExternalCalls().FourierResyncSnapshots(false);
         },
         "NewShow 24301 1\nSetSyncState 24301 1\nResyncShow 24301\n", "11:1 12:1 13:1"},
        // Made between A and B: B and C move up first (from the last), then the fresh cue goes
        // in after A's.
        {"snapshot created inside the list", 3, [] { CreateAt(1, "N", 150); },
         "RenumberCues 24301 2 13:1=4 12:1=3\nCreateUuid 24301 1001:1\n"
         "InsertCue 24301 1 11:1 \"N\" \"1.50\" 1001:1\n",
         "11:1 1001:1 12:1 13:1"},
        // At the top, the show's own identifier is the previous cue; at the end nothing moves up.
        {"snapshot created at the top", 2, [] { CreateAt(0, "T", 50); },
         "RenumberCues 24301 2 12:1=3 11:1=2\nCreateUuid 24301 1001:1\n"
         "InsertCue 24301 0 7:7 \"T\" \"0.50\" 1001:1\n",
         "1001:1 11:1 12:1"},
        // A copy of B made between B and C copies B's cue, to 1-based position 3.
        {"snapshot created as a copy", 3,
         [] {
             auto s = std::make_unique<tConsoleSnapshot>(&SnapshotList());
             s->Name = "B";
             s->Number = 250;
             SnapshotList().Insert(2, std::move(s));
             ExternalCalls().CopyTransformEngineCue(2, 1, {});
         },
         "RenumberCues 24301 1 13:1=4\nCreateUuid 24301 1001:1\nCopyCue 24301 3 0 12:1 \"B\" \"2.50\" 1001:1\n",
         "11:1 12:1 1001:1 13:1"},
        {"snapshot created at the end", 2, [] { CreateAt(2, "Z", 300); },
         "CreateUuid 24301 1001:1\nInsertCue 24301 2 12:1 \"Z\" \"3.00\" 1001:1\n", "11:1 12:1 1001:1"},
        // Index 5 to 2: numbered 2 with minor "1", indexes 2..last renumbered 3..6 (from the
        // last), then its own number between B and C.
        {"snapshot moved up", 6, [] { SnapshotList().MoveSnapshot(5, 2); },
         "SendCueMessages 24301 1 [renumber 16:1 2 \"1\"]\nRenumberCues 24301 4 15:1=6 14:1=5 13:1=4 16:1=3\n"
         "SetCueNumbers 24301 1 16:1=\"2.50\"\n",
         "11:1 12:1 16:1 13:1 14:1 15:1"},
        {"snapshot moved down", 4, [] { SnapshotList().MoveSnapshot(0, 2); },
         "SendCueMessages 24301 1 [renumber 11:1 3 \"1\"]\nRenumberCues 24301 3 12:1=1 13:1=2 11:1=3\n"
         "SetCueNumbers 24301 1 11:1=\"3.50\"\n",
         "12:1 13:1 11:1 14:1"},
        {"snapshot deleted inside the list", 3, [] { ExternalCalls().DeleteTransformEngineCue(1); },
         "DeleteCues 24301 1 12:1\nRenumberCues 24301 2 11:1=1 13:1=2\n", "11:1 13:1"},
        {"last snapshot deleted", 3, [] { ExternalCalls().DeleteTransformEngineCue(2); },
         "DeleteCues 24301 1 13:1\nRenumberCues 24301 2 11:1=1 12:1=2\n", "11:1 12:1"},
        {"delete past the end", 3, [] { ExternalCalls().DeleteTransformEngineCue(3); }, "", "11:1 12:1 13:1"},
        {"recall", 3, [] { ExternalCalls().RecallTransformEngineCue(2); }, "SendCueMessages 24301 1 [recall 13:1]\n",
         "11:1 12:1 13:1"},
        {"recall without a cue", 3, [] { ExternalCalls().RecallTransformEngineCue(5); }, "", "11:1 12:1 13:1"},
        {"tempo", 3, [] { ExternalCalls().TransformEngineSetTempo(121); },
         "SendPluginMessages 24301 1 [tempo 0:0 0 121]\n", "11:1 12:1 13:1"},
    };
    Start();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Event);
        MakeShow(c.Snapshots);
        FourierLink().CurrentShowName.clear();
        StandIns.Clear(Remote);
        Entry<void(int64_t)>("StandInResetUuids")(1);
        c.Do();
        EXPECT_EQ(Calls(), c.Expected);
        EXPECT_EQ(CueList(), c.CuesAfter);
    }
}

// The new show is "_default" and the main window hears message 1817.
TEST_F(FourierLinkTest, ANewShowIsTheDefaultOneAndTheMainWindowHearsOfIt) {
    Start();
    std::vector<uint32_t> messages;
    MainThreadQueue().SetMessageHandler([&](uint32_t m, uintptr_t, intptr_t) { messages.push_back(m); });
    FourierLink().SyncError = 1;
    FourierLink().SyncErrorKind = fsSnapshotsDiffer;
    FourierNewShow(0);
    MainThreadQueue().Drain();
    MainThreadQueue().SetMessageHandler(nullptr);
    EXPECT_EQ(FourierLink().CurrentShowName, "_default");
    EXPECT_EQ(FourierLink().SyncError, 0);
    EXPECT_EQ(FourierLink().SyncErrorKind, fsNone);
    EXPECT_EQ(messages, std::vector<uint32_t>{FourierShowChangedMessage});
}

// Without session-and-snapshot control, or with a synchronisation error, the cues are kept
// in the console's list and nothing goes to the engine but a fresh identifier; a save waits
// for the error to clear, a load does not need it; with the link inactive neither goes.
TEST_F(FourierLinkTest, TheCueGateKeepsTheListAndSendsNothing) {
    struct tCase {
        const char* Name;
        bool Control;
        uint8_t SyncError;
        bool LinkActive;
        bool Loads, Saves;
    };
    const tCase cases[] = {
        {"no control", false, 0, true, false, false},
        {"sync error", true, 1, true, true, false},
        {"link inactive", true, 0, false, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.Control);
        FourierLink().SyncError = c.SyncError;
        FourierLink().LinkActive = c.LinkActive ? 1 : 0;
        EXPECT_EQ(SessionExternalCalls().FourierConnected(false), c.Loads);
        EXPECT_EQ(SessionExternalCalls().FourierConnected(true), c.Saves);
        MakeShow(3);
        Entry<void(int64_t)>("StandInResetUuids")(1);
        CreateAt(3, "D", 400);
        ExternalCalls().DeleteTransformEngineCue(0);
        ExternalCalls().RecallTransformEngineCue(0);
        // A fresh identifier needs the library only; a recall the link only (the snapshot list
        // asks for the control before it calls).
        EXPECT_EQ(Calls(), c.LinkActive ? "CreateUuid 24301 1001:1\nSendCueMessages 24301 1 [recall 12:1]\n"
                                        : "CreateUuid 24301 1001:1\n");
        EXPECT_EQ(CueList(), "12:1 13:1 1001:1");
        StopFourierIntegration();
    }
}

TEST(FourierShowName, IsTheFileNameLessAFinalLowerCaseSes) {
    const std::pair<const char*, const char*> cases[] = {
        {"/shows/Show.SES", "Show.SES"}, {"/shows/A.ses", "A"},          {"/shows/.ses", ".ses"},
        {"x.ses.ses", "x.ses"},          {"/shows/plain", "plain"},      {"/shows/", ""},
        // Console paths: the folders go whichever separator they use.
        {"D:\\Projects\\Tour\\Show.ses", "Show"}, {"D:\\Projects/Tour\\B.SES", "B.SES"}, {"E:x.ses", "x"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(FourierShowName(path), name) << path;
}

// The plug-in actions and selections, each with its record as the library reads it.
TEST_F(FourierLinkTest, PluginActionsSendTheirRecords) {
    Start();
    const TUuid instance{301, 2}, templ{301, 3};
    FourierSetBypass(instance, 1);
    FourierSetSmite(instance, 0);
    FourierSetTempoConnect(instance, 1);
    FourierSetRecallSafe(instance, 1, templ, 0);
    FourierSendTouchTurn(-3);
    FourierSelectChannel(4, 5, 1);
    const TUuid two[] = {{301, 2}, {302, 2}};
    FourierSelectPluginInstance(two, 2, 0);
    FourierStartPluginStream(instance);
    FourierStopPluginStream(instance);
    FourierSelectParameter(10, 20, 1, instance);
    FourierSendMouseMove(1, 33, -4);
    EXPECT_EQ(Calls(),
              "SendPluginMessages 24301 1 [bypass 301:2 1]\n"
              "SendPluginMessages 24301 1 [smite 301:2 0]\n"
              "SendPluginMessages 24301 1 [tempoconnect 301:2 1]\n"
              "SendPluginMessages 24301 1 [recallsafe 301:2 1]\n"
              "SendPluginTemplateMessages 24301 1 [recallsafe 301:3 0]\n"
              "SendControlMessages 24301 1 [touch -3]\n"
              "SelectChannel 24301 4 5 1\n"
              "SelectPluginInstance 24301 2 301:2 302:2 0\n"
              "StartPluginStream 24301 301:2 54544\n"
              "StopPluginStream 24301 301:2\n"
              "SelectParameter 24301 10 20 1 301:2\n"
              "SendMouse 24301 1 0 move 33 -4\n");
}

// Two presses 40 ticks apart within 16 pixels count 1 and 2; a third 60 ticks later counts 1,
// and so does a near press after one far away.
TEST_F(FourierLinkTest, MouseButtonsCountDoubleClicksByTicksAndDistance) {
    Start();
    struct tStep {
        uint32_t Tick;
        uint8_t Press;
        int32_t X, Y;
    };
    const tStep steps[] = {{1000, 1, 100, 100}, {1010, 0, 100, 100}, {1040, 1, 110, 116},
                           {1100, 1, 110, 116}, {1120, 1, 130, 116}, {1130, 1, 130, 117}};
    for (const tStep& s : steps) {
        Shared().ConsoleTickCounter = s.Tick;
        FourierSendMouseButton(0, buttonleft, s.Press, s.X, s.Y);
    }
    EXPECT_EQ(Calls(),
              "SendMouse 24301 0 1 button 0 1 1\n"
              "SendMouse 24301 0 1 button 0 0 1\n"
              "SendMouse 24301 0 1 button 0 1 2\n"
              "SendMouse 24301 0 1 button 0 1 1\n"
              "SendMouse 24301 0 1 button 0 1 1\n"
              "SendMouse 24301 0 1 button 0 1 2\n");
}

// A loss wakes the thread once: it disconnects and connects again after its wait; more
// losses reported during that wait count once; the next loss reconnects once more.
TEST_F(FourierLinkTest, ALostConnectionReconnectsOncePerLoss) {
    FourierLink().ReconnectDelayMs = 150;
    Start();
    auto report = Entry<void(int32_t, int32_t)>("StandInReportConnection");
    report(0, 0);
    EXPECT_FALSE(FourierIsConnected());
    SignalThreadEvent();
    SignalThreadEvent();
    ASSERT_TRUE(Eventually([&] { return Occurrences(Calls(), "Connect 24301") == 1; }));
    EXPECT_TRUE(Eventually([] { return FourierIsConnected(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(Calls(), "Disconnect 24301\nConnect 24301 \"10.1.2.3\" 2\n");
    EXPECT_EQ(FourierLink().LinkActive.load(), 1);

    StandIns.Clear(Remote);
    report(0, 0);
    ASSERT_TRUE(Eventually([&] { return Occurrences(Calls(), "Connect 24301") == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Calls(), "Disconnect 24301\nConnect 24301 \"10.1.2.3\" 2\n");
}

// The connection state and its start and stop: connecting while the engine does not answer,
// no thread and no library once stopped, even while a reconnection waits.
TEST_F(FourierLinkTest, StartingAndStoppingIsClean) {
    EXPECT_EQ(FourierConnectionState(), 0);
    Entry<void(int32_t)>("StandInSetEngineUp")(0);
    FourierLink().ReconnectDelayMs = 60000;
    StartFourierIntegration({true, true, "10.1.2.3", 0});
    ASSERT_TRUE(FourierConnectionThreadRunning());
    ASSERT_TRUE(Eventually([] { return FourierConnectionState() == 2; }));
    EXPECT_FALSE(FourierIsConnected());
    Entry<void(int32_t, int32_t)>("StandInReportConnection")(1, 0);
    EXPECT_EQ(FourierConnectionState(), 1);
    // A loss leaves the thread in its long wait: the stop must not wait for it.
    Entry<void(int32_t, int32_t)>("StandInReportConnection")(0, 0);
    const auto before = std::chrono::steady_clock::now();
    StopFourierIntegration();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(FourierConnectionThreadRunning());
    EXPECT_FALSE(CorvexFourierRemoteLib().Loaded);
    EXPECT_EQ(FourierConnectionState(), 0);
    EXPECT_EQ(Calls(), "OpenRemoteLib\nConnect 24301 \"10.1.2.3\" 0\nCloseRemoteLib 24301\n");

    // Disabled, nothing is bound nor started.
    StandIns.Clear(Remote);
    StartFourierIntegration({false, true, "10.1.2.3", 0});
    EXPECT_FALSE(FourierConnectionThreadRunning());
    EXPECT_EQ(Calls(), "");
}

std::vector<std::string> WindowSaw;
void NoteNetwork(int32_t State) { WindowSaw.push_back("network " + std::to_string(State)); }
void NoteRenderer(int32_t State) { WindowSaw.push_back("renderer " + std::to_string(State)); }
void NoteLost() { WindowSaw.push_back("lost"); }
void NoteSettings() { WindowSaw.push_back("settings"); }

// The plug-in window's lamps and the settings form hear each status change: connecting lights
// both lamps and drops the video, connected asks the engine for its state (the renderer state
// is kept only when not connected), and with the integration off the state is 0.
TEST_F(FourierLinkTest, StatusChangesReachTheWindowsLampsAndAskForTheState) {
    Start();
    FourierWindowHooks() = {&NoteNetwork, &NoteRenderer, &NoteLost, &NoteSettings};
    auto report = Entry<void(int32_t, int32_t)>("StandInReportConnection");
    auto renderer = Entry<void()>("StandInReportRenderer");
    struct tCase {
        const char* Name;
        int32_t Connected, Connecting;
        bool Enabled;
        std::vector<std::string> Saw;
        std::string Calls;
        int32_t RendererState;
    };
    const tCase cases[] = {
        {"connected", 1, 0, true, {"network 1", "settings"}, "RequestState 24301\nRequestState 24301\n", 0},
        {"connecting", 0, 1, true, {"network 2", "renderer 2", "lost", "settings", "renderer 2"}, "", 2},
        {"disabled", 1, 0, false, {"network 0", "settings", "renderer 0"}, "", 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FourierLink().IntegrationEnabled = c.Enabled;
        FourierLink().ReconnectDelayMs = 60000;
        report(c.Connected, c.Connecting);
        renderer();
        WindowSaw.clear();
        StandIns.Clear(Remote);
        MainThreadQueue().Drain();
        EXPECT_EQ(WindowSaw, c.Saw);
        EXPECT_EQ(Calls(), c.Calls);
        EXPECT_EQ(FourierLink().RendererState, c.RendererState);
    }
}

// The end of start-up binds the library and starts the connection with the stored settings
// (the adapter's place in the system's list as the option) when the integration is enabled;
// otherwise nothing is loaded.
TEST_F(FourierLinkTest, TheEndOfStartUpStartsTheLinkWithTheStoredSettings) {
    ASSERT_TRUE(Globals().SettingsFile.empty()) << "the stored values below are not read from a file";
    NetAdapterSource() = [] { return std::vector<std::string>{"lo", "External"}; };
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        StandIns.Clear(Remote);
        tOptionValues& v = OptionValues();
        v.FourierEnabled = enabled;
        v.FourierSessionSnapshotsEnabled = true;
        v.FourierIPAddress = "10.9.8.7";
        v.FourierNetworkAdapter = "External";
        SessionCalls().EndInitialising();
        EXPECT_EQ(FourierConnectionThreadRunning(), enabled);
        EXPECT_EQ(CorvexFourierRemoteLib().Loaded, enabled);
        if (enabled) { EXPECT_TRUE(Eventually([] { return FourierIsConnected(); })); }
        EXPECT_EQ(Calls(), enabled ? "OpenRemoteLib\nConnect 24301 \"10.9.8.7\" 2\n" : "");
        EXPECT_EQ(SnapshotSettings().TransformEngineSnapshotControl, enabled);
    }
}

int ListenerCalls = 0;
void CountListener() { ++ListenerCalls; }

// The library's reports reach the console: the sync state (and with it the snapshot list's
// engine control) and its listeners, each entered once; the routed chains and plug-in details
// copied; the routing's first interface rack while the integration is on.
TEST_F(FourierLinkTest, TheLibrarysReportsReachTheConsole) {
    Start();
    ListenerCalls = 0;
    FourierAddStatusListener(&CountListener);
    FourierAddStatusListener(&CountListener);
    EXPECT_TRUE(SnapshotSettings().TransformEngineSnapshotControl);
    Entry<void(int32_t, int32_t)>("StandInReportSyncState")(1, 3);
    MainThreadQueue().Drain();
    EXPECT_EQ(FourierLink().SyncError, 1);
    EXPECT_EQ(FourierLink().SyncErrorKind, fsSnapshotsDiffer);
    EXPECT_FALSE(SnapshotSettings().TransformEngineSnapshotControl);
    EXPECT_EQ(ListenerCalls, 1);

    Entry<void(int32_t)>("StandInReportRoutedChains")(2);
    Entry<void(int64_t, int32_t)>("StandInReportPluginDetail")(201, 1);
    {
        std::lock_guard<std::mutex> hold(RoutedChainLock());
        const auto& chains = FourierRoutedChains();
        ASSERT_EQ(chains.size(), 2u);
        EXPECT_EQ(chains[1].name, "Chain 2");
        EXPECT_EQ(chains[1].num, 2);
        EXPECT_EQ(chains[1].id, (TUuid{2, 1}));
        EXPECT_EQ(chains[1].liveStructureId, (TUuid{2, 5}));
        ASSERT_EQ(chains[1].pluginInstanceInfo.size(), 2u);
        EXPECT_EQ(chains[1].pluginInstanceInfo[1].pluginInstanceId, (TUuid{202, 2}));
        EXPECT_EQ(chains[1].pluginInstanceInfo[1].pluginTemplateId, (TUuid{202, 3}));
        const auto& details = FourierPluginDetails();
        ASSERT_EQ(details.size(), 1u);
        EXPECT_EQ(details[0].instance, (TUuid{201, 2}));
        EXPECT_EQ(details[0].name, "Plugin 201");
        EXPECT_EQ(details[0].vendor, "Vendor");
        EXPECT_EQ(details[0].pluginType, PluginType::VST3);
        EXPECT_EQ(details[0].pluginDefinitionId, (TUuid{201, 6}));
        EXPECT_TRUE(details[0].supportsFindParam);
        EXPECT_TRUE(details[0].bypass);
        EXPECT_FALSE(details[0].smitted);
        EXPECT_EQ(details[0].pluginStatus, 3);
    }
    FourierFreeRoutedChains();
    {
        std::lock_guard<std::mutex> hold(RoutedChainLock());
        EXPECT_TRUE(FourierRoutedChains().empty());
    }

    EXPECT_EQ(FourierLinkCalls().FirstInterfaceRack(), -1);
    TransformData().Racks.AddRack(14 * 256 + 3);
    TransformData().Racks.AddRack(14 * 256 + 4);
    EXPECT_EQ(FourierLinkCalls().FirstInterfaceRack(), 14 * 256 + 3);
    FourierLink().IntegrationEnabled = false;
    EXPECT_EQ(FourierLinkCalls().FirstInterfaceRack(), -1);
}

} // namespace

} // namespace zx::test_FourierLinkTest
