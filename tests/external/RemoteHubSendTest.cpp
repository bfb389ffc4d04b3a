// What the console sends the remote library on a loaded session wired as the program is, as
// the stand-in recorded it: commands from the layers below, a controller moved, the hub's
// pausing and blocking, the meter mapping, banks, strips, the A/B state and a session load;
// and, before the interface exists, nothing at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/RemoteDLLHub.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalCalls.h"
#include "foundation/LinkCalls.h"
#include "links/MeterRemoteCalls.h"
#include "links/NetConsoleCalls.h"
#include "platform/MainThread.h"
#include "session/SessionExternalCalls.h"
#include "surfaces/forms/BridgeChannel.h"
#include "surfaces/forms/BridgeUnit.h"
#include "surfaces/FaderBankCalls.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Group.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "external/forms/RemoteDLLHub.h"
#include "platform/Timers.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_RemoteHubSendTest {

using namespace zx::mainunittest;

namespace {

using Lines = std::vector<std::string>;

class RemoteHubSend : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        File = WriteSession("remote.ses", 14, treetest::SmallRec({12, 4}));
        MakeForm().LoadSession(File);
        ASSERT_NE(Console(), nullptr);
        StandIn = std::make_unique<externaltest::tRemoteStandIn>();
        Listening = RemoteLogLines().Subscribe([this](const tRemoteLogLine& L) { Hub.push_back(L.Text); });
    }
    void TearDown() override {
        Listening.Reset();
        StandIn.reset();
        MainFormFixture::TearDown();
    }
    // The controller changes of the session's build are behind us first.
    static void Settle() {
        ProcessInputQueue();
        while (ProcessControllerChanges()) {
        }
    }
    void Load() {
        Settle();
        RemoteLibState().RemoteLibEnabled = true;
        LoadRemoteDLLWrapper();
        ASSERT_TRUE(RemoteLibState().RemoteLibLoaded);
        StandIn->Clear();
        Hub.clear();
    }
    static tController& Control(uint8_t Type, uint16_t Number, uint8_t Module, uint8_t Band, uint8_t Parameter) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        EXPECT_NE(ch, nullptr);
        tController* c = ch ? ch->FindController(Module, Band, Parameter) : nullptr;
        EXPECT_NE(c, nullptr) << int(Module) << "/" << int(Band) << "/" << int(Parameter);
        return *c;
    }
    // RemoteSendBandChange for a controller of the given ID (an input's EQ controller lent).
    static void BandOf(uint8_t Module, uint8_t Band, uint8_t Parameter, int32_t Screen) {
        tController& c = Control(ctInputs, 1, 4, 2, 3);
        const tControlID own = c.ID;
        c.ID.Module = Module;
        c.ID.Band = Band;
        c.ID.Parameter = Parameter;
        RemoteSendBandChange(c, Screen);
        c.ID = own;
    }
    std::string File;
    std::unique_ptr<externaltest::tRemoteStandIn> StandIn;
    tSubscription Listening;
    Lines Hub;
};

TEST_F(RemoteHubSend, UntilTheInterfaceExistsNothingIsSent) {
    tController& fader = Control(ctAuxOutputs, 3, 12, 0, 33);
    LinkCalls().SendRemoteCommand(1700, 17, 5, 65536);
    LinkCalls().SendRemoteStringCommand(438, 212, 0, "Vox");
    NetConsoleCalls().SendRemoteCommand(1500, 2, 0, 48000);
    NetConsoleCalls().ReportRemoteAB(true, "test");
    ExternalCalls().RemoteSwitchActiveBank(2);
    ExternalCalls().RemoteStripSelectionChange(1, 0, 5, 3);
    ExternalCalls().ReportRemoteMeter(fader);
    MeterRemoteCalls().RemoteStartMeterMapping();
    MeterRemoteCalls().MapRemoteChannelMeters(fader, -1);
    MeterRemoteCalls().RemoteFinishMeterMapping();
    MeterRemoteCalls().RemoteSendMeters();
    SessionExternalCalls().RemoteSessionLoadStarts();
    SessionExternalCalls().RemoteNewSessionStarts();
    SessionExternalCalls().SendPendingRemoteSessionEvent();
    SendRemoteControllerChange(fader);
    RemoteConsoleLockChanged(2);
    StartRemoteVideo("10.0.0.1");
    ChannelFormCalls().SendRemoteConsoleOvers();
    ExternalCalls().SendRemoteConsoleOvers();
    EXPECT_EQ(StandIn->Calls(), "");
    EXPECT_FALSE(MeterRemoteCalls().RemoteLibraryLoaded());
    // The A/B state the network stored is kept for later.
    EXPECT_TRUE(RemoteHubState().ABCached);
}

TEST_F(RemoteHubSend, TheConsolesEventsReachTheLibraryAsItsCalls) {
    Load();
    tController& auxFader = Control(ctAuxOutputs, 3, 12, 0, 33);
    struct tEvent {
        const char* What;
        std::function<void()> Do;
        const char* Calls;
    } events[] = {
        {"a command of the layers below (value, then index)", [] { LinkCalls().SendRemoteCommand(1700, 17, 5, 65536); },
         "SendCommand 7001 1700 17 65536 5\n"},
        {"a text command", [] { LinkCalls().SendRemoteStringCommand(438, 212, 1, "Vox"); },
         "SendStringCommand 7001 438 212 1 3 \"Vox\"\n"},
        {"a console network command", [] { NetConsoleCalls().SendRemoteCommand(1500, 2, 0, 48000); },
         "SendCommand 7001 1500 2 0 48000\n"},
        {"the A/B state", [] { NetConsoleCalls().ReportRemoteAB(true, "ConsoleNetwork.SwitchRedundantCommand"); },
         "ConsolePrimaryModeChanged 7001 -1\n"},
        {"a bank switch", [] { ExternalCalls().RemoteSwitchActiveBank(2); }, "SwitchActiveBank 7001 2\n"},
        {"a folded multi", [] { ExternalCalls().RemoteSwitchActiveBankFold(1); }, "SwitchActiveBank 7001 1\n"},
        {"a strip selected", [] { ExternalCalls().RemoteStripSelectionChange(1, 0, 5, 3); },
         "StripSelectionChange 7001 strip[01 00 02] 4\n"},
        {"the meter mapping",
         [&] {
             MeterRemoteCalls().RemoteStartMeterMapping();
             MeterRemoteCalls().MapRemoteChannelMeters(auxFader, -1);
             MeterRemoteCalls().RemoteFinishMeterMapping();
         },
         "StartMeterMapping 7001\n"
         "AddMeterMapping 7001 ref[05 00 33 75] ctl[21 0c 00 00 00] route[00 00 00 00 00 00 00 00] 5 -1\n"
         "AddMeterMapping 7001 ref[05 00 03 00] ctl[21 0c 00 00 00] route[00 00 00 00 00 00 00 00] 5 -1\n"
         "FinishMeterMapping 7001\n"},
        {"meter words and their send",
         [] {
             const uint32_t words[2] = {0x00010203u, 0x00020304u};
             MeterRemoteCalls().RemoteReceiveMeterDataBlock(words);
             MeterRemoteCalls().RemoteSendMeters();
         },
         "ReceiveMeterDataBlock 7001 2 [00010203 00020304]\nSendMeters 7001\n"},
        {"an aux meter queued", [&] { ExternalCalls().ReportRemoteMeter(auxFader); },
         "QueueMeter 7001 ref[05 00 03 00] ctl[21 0c 00 00 00] 0 0\nQueueMeter 7001 ref[05 00 33 75] ctl[21 0c 00 00 00] 0 0\n"},
        {"the console locked unattended", [] { RemoteConsoleLockChanged(2); }, "ConsoleLockedStateChanged 7001 -1\n"},
        {"the console locked live", [] { RemoteConsoleLockChanged(1); }, "ConsoleLockedStateChanged 7001 0\n"},
        {"an EQ band changed on screen 1",
         [] {
             tController& gain = Control(ctInputs, 1, 4, 2, 3);
             gain.Changes |= chValue;
             ChannelFormCalls().NotifyRemoteEQChange(gain, 1);
             gain.Changes &= static_cast<uint16_t>(~chValue);
             ChannelFormCalls().NotifyRemoteEQChange(gain, 1);   // unchanged: nothing
         },
         "SendCommand 7001 2800 4 1 2\n"},
        // The ID borrowed for the other kinds: dynamics band 1 threshold, and an EQ parameter without a band.
        {"a dynamics band on screen 2", [] { BandOf(7, 1, 5, 2); }, "SendCommand 7001 2800 4 2 7\n"},
        {"a branded EQ band", [] { BandOf(28, 3, 124, 0); }, "SendCommand 7001 2800 4 0 3\n"},
        {"another EQ parameter", [] { BandOf(4, 2, 8, 2); }, ""},
        {"the video link", [] {
             StartRemoteVideo("rtsp://10.0.0.9");
             StopRemoteVideo();
         },
         "StartVideoInterface 7001 15 \"rtsp://10.0.0.9\"\nStopVideoInterface 7001\n"},
    };
    for (const tEvent& e : events) {
        SCOPED_TRACE(e.What);
        StandIn->Clear();
        e.Do();
        EXPECT_EQ(StandIn->Calls(), e.Calls);
    }
    EXPECT_EQ(Hub[0], "Sending command from app -> DLL 1700:17 (65536) with value 5");
    EXPECT_NE(std::find(Hub.begin(), Hub.end(),
                        "Sending AB change, store = 1, cached = 1, primary = true, source = "
                        "ConsoleNetwork.SwitchRedundantCommand"),
              Hub.end());
    EXPECT_NE(std::find(Hub.begin(), Hub.end(), "Channel strip 5 selected @ S1 L0 B3"), Hub.end());
}

TEST_F(RemoteHubSend, AMovedFaderIsForwardedUnlessTheHubHoldsItBack) {
    Load();
    tController& fader = Control(ctAuxOutputs, 3, 12, 0, 8);
    // A move through the console's input queue reaches the library under both references.
    fader.NonSurfaceInput(0, 0.5f);
    Settle();
    EXPECT_EQ(StandIn->Calls(), "SendControllerFloat 7001 ref[05 00 33 75] ctl[08 0c 00 00 00] 0.5 0\n"
                                "SendControllerFloat 7001 ref[05 00 03 00] ctl[08 0c 00 00 00] 0.5 0\n");

    // With state bit 3 set the hub's switches decide; the ID is borrowed for the kinds of controller.
    tController& input = Control(ctInputs, 5, 12, 0, 33);
    const tControlID own = input.ID;
    struct tCase {
        const char* What;
        uint8_t Module, Parameter;
        bool Paused, Blocked, LogBlocked;
        const char* Calls;
        bool Rejected;
    } cases[] = {
        {"mute group of Module 1 always goes", 1, 16, false, true, false, "SendControllerFloat 7001 ref[01 00 05 00] ctl[10 01 00 00 00] 0.5 0\n", false},
        {"any EQ parameter always goes", 4, 77, false, true, false, "SendControllerFloat 7001 ref[01 00 05 00] ctl[4d 04 00 00 00] 0.5 0\n", false},
        {"an input name always goes", 9, 255, false, true, false, "SendControllerFloat 7001 ref[01 00 05 00] ctl[ff 09 00 00 00] 0.5 0\n", false},
        {"blocked", 10, 1, false, true, false, "", false},
        {"blocked and logged", 10, 1, false, true, true, "", true},
        {"not blocked: sent with the flag", 10, 1, false, false, true, "SendControllerFloat 7001 ref[01 00 05 00] ctl[01 0a 00 00 00] 0.5 -1\n", false},
        {"paused holds back even EQ", 4, 77, true, false, false, "", false},
        {"paused holds back the rest", 10, 1, true, false, true, "", false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        tRemoteHubState& s = RemoteHubState();
        s.SendPaused = c.Paused;
        s.BlockLocalChanges = c.Blocked;
        s.LogBlockedUpdates = c.LogBlocked;
        input.ID.Module = c.Module;
        input.ID.Parameter = c.Parameter;
        input.Value = 0.5f;
        input.States |= 0x08;
        StandIn->Clear();
        Hub.clear();
        SendRemoteControllerChange(input);
        EXPECT_EQ(StandIn->Calls(), c.Calls);
        const bool rejected = !Hub.empty() && Hub[0].starts_with("Rejecting controller \"");
        EXPECT_EQ(rejected, c.Rejected);
    }
    // State bit 3 clear: sent while paused too.
    input.States &= ~0x08;
    input.ID = own;
    StandIn->Clear();
    SendRemoteControllerChange(input);
    EXPECT_EQ(StandIn->Calls(), "SendControllerFloat 7001 ref[01 00 05 00] ctl[21 0c 00 00 00] 0.5 0\n");
    input.ID = own;
}

// The hub hears the controller changes of the session in place: after a load replaced the
// session, a fader of the new one still reaches the library.
TEST_F(RemoteHubSend, AFaderOfASessionLoadedLaterIsForwardedToo) {
    Load();
    const std::string second = WriteSession("remote2.ses", 14, treetest::SmallRec({12, 6}));
    MakeForm().LoadSession(second);
    ASSERT_EQ(Session().SessionFileName, second);
    Settle();
    StandIn->Clear();
    tController& fader = Control(ctAuxOutputs, 3, 12, 0, 8);
    fader.NonSurfaceInput(0, 0.5f);
    Settle();
    EXPECT_EQ(StandIn->Calls(), "SendControllerFloat 7001 ref[05 00 33 75] ctl[08 0c 00 00 00] 0.5 0\n"
                                "SendControllerFloat 7001 ref[05 00 03 00] ctl[08 0c 00 00 00] 0.5 0\n");
}

// The session lifecycle's two notices: the load announced (logging suspended through the
// build) and finished at the build's end; the end without an announced load sends nothing.
TEST_F(RemoteHubSend, ASessionLoadIsAnnouncedAndFinishedAfterItsBuild) {
    Load();
    SessionExternalCalls().RemoteSessionLoadStarts();
    EXPECT_EQ(StandIn->Calls(), "RestructureStarted 7001 1\n");
    EXPECT_TRUE(RemoteHubState().RestructureActive);
    EXPECT_TRUE(RemoteHubState().LoggingSuspended);
    SessionExternalCalls().SendPendingRemoteSessionEvent();
    EXPECT_EQ(StandIn->Calls(), "RestructureStarted 7001 1\nRestructureFinished 7001 1\n");
    EXPECT_FALSE(RemoteHubState().RestructureActive);
    EXPECT_FALSE(RemoteHubState().LoggingSuspended);
    StandIn->Clear();
    SessionExternalCalls().SendPendingRemoteSessionEvent();
    EXPECT_EQ(StandIn->Calls(), "");
    // A new session is a restructure of kind 0, finished at its build's end, logging kept on.
    StandIn->Clear();
    SessionExternalCalls().RemoteNewSessionStarts();
    EXPECT_EQ(StandIn->Calls(), "RestructureStarted 7001 0\n");
    EXPECT_TRUE(RemoteHubState().RestructureActive);
    EXPECT_EQ(RemoteHubState().RestructureKind, 0);
    EXPECT_FALSE(RemoteHubState().LoggingSuspended);
    SessionExternalCalls().SendPendingRemoteSessionEvent();
    EXPECT_EQ(StandIn->Calls(), "RestructureStarted 7001 0\nRestructureFinished 7001 0\n");
    EXPECT_FALSE(RemoteHubState().RestructureActive);
    StandIn->Clear();
    // A snapshot load's restructure has no finish of its own yet.
    RemoteHubState().RestructureActive = true;
    RemoteHubState().RestructureKind = 2;
    SessionExternalCalls().SendPendingRemoteSessionEvent();
    EXPECT_EQ(StandIn->Calls(), "");
    EXPECT_EQ(Hub.back(), "SnapshotLoad event not yet implemented in console app");
}

// A layout change announces every surface from the first again, so that the library asks for
// their descriptions: at once without the hub window, at the window's timer tick with it (a
// burst making one notice); nothing before the interface exists. The I/O mark stands until the
// library reads the I/O again.
TEST_F(RemoteHubSend, ALayoutChangeAnnouncesTheSurfacesAgainAndTheIOMarkLastsUntilTheIOIsRead) {
    const auto meterBridge = [] { CommandList().Execute(600, 34, 0, 1, false); };
    meterBridge();
    MarkRemoteIOChanged();
    EXPECT_EQ(StandIn->Calls(), "");
    EXPECT_EQ(RemoteHubState().LayoutChangedSurface, -1);
    EXPECT_EQ(RemoteHubState().IOChanged, 0);

    Load();
    std::string announced;
    for (int32_t s = Globals().FirstSurfaceNumber; s <= Globals().SurfaceCount; ++s)
        announced += "SwitchActiveBank 7001 " + std::to_string(s) + "\n";
    ASSERT_FALSE(announced.empty());
    // The option command itself goes on to the library too.
    const std::string command = "SendCommand 7001 600 34 0 1\n";
    meterBridge();
    EXPECT_EQ(StandIn->Calls(), announced + command);
    EXPECT_EQ(RemoteHubState().LayoutChangedSurface, -1);

    TRemoteDLLHubForm* hub = ShowRemoteDLLHubForm();
    ASSERT_NE(hub, nullptr);
    StandIn->Clear();
    meterBridge();
    ExternalCalls().MarkRemoteLayoutChanged("LayoutBanks");
    EXPECT_EQ(StandIn->Calls(), command);
    StandIn->Clear();
    EXPECT_EQ(RemoteHubState().LayoutChangedSurface, Globals().FirstSurfaceNumber);
    EXPECT_TRUE(hub->ControllerReleaseTimer->Enabled());
    hub->ControllerReleaseTimer->Fire();
    EXPECT_EQ(StandIn->Calls(), announced);
    EXPECT_FALSE(hub->ControllerReleaseTimer->Enabled());
    StandIn->Clear();
    hub->ControllerReleaseTimer->Fire();
    EXPECT_EQ(StandIn->Calls(), "");

    MarkRemoteIOChanged();
    EXPECT_EQ(RemoteHubState().IOChanged, -1);
    EXPECT_EQ(StandIn->Calls(), "");
    EXPECT_FALSE(hub->ControllerReleaseTimer->Enabled());
    StandIn->Callback(2, 7, "100");
    EXPECT_EQ(RemoteHubState().IOChanged, 0);
    hub->Free();
    MainThreadQueue().Drain();
}

// A layout change held for the hub window's timer goes to the library when the window goes
// before the timer fires.
TEST_F(RemoteHubSend, AHeldLayoutChangeIsSentWhenTheHubWindowGoes) {
    Load();
    TRemoteDLLHubForm* hub = ShowRemoteDLLHubForm();
    ASSERT_NE(hub, nullptr);
    ExternalCalls().MarkRemoteLayoutChanged("LayoutBanks");
    ASSERT_TRUE(hub->ControllerReleaseTimer->Enabled());
    StandIn->Clear();
    hub->Free();
    MainThreadQueue().Drain();
    EXPECT_EQ(RemoteHubState().LayoutChangedSurface, -1);
    EXPECT_NE(StandIn->Calls().find("SwitchActiveBank 7001 " + std::to_string(Globals().FirstSurfaceNumber) + "\n"),
              std::string::npos);
}

// Disabling the touch screens is a layout change for the library, but only while the hub window
// exists.
TEST_F(RemoteHubSend, TheTouchLockIsALayoutChangeWhileTheHubWindowExists) {
    Load();
    StandIn->Clear();
    CommandList().Execute(912, 0, 0, 1, false);
    EXPECT_EQ(RemoteHubState().LayoutChangedSurface, -1);
    EXPECT_EQ(StandIn->Calls(), "");
    TRemoteDLLHubForm* hub = ShowRemoteDLLHubForm();
    ASSERT_NE(hub, nullptr);
    StandIn->Clear();
    CommandList().Execute(912, 0, 0, 0, false);
    EXPECT_EQ(RemoteHubState().LayoutChangedSurface, Globals().FirstSurfaceNumber);
    EXPECT_TRUE(hub->ControllerReleaseTimer->Enabled());
    hub->ControllerReleaseTimer->Fire();
    EXPECT_NE(StandIn->Calls().find("SwitchActiveBank 7001 " + std::to_string(Globals().FirstSurfaceNumber) + "\n"),
              std::string::npos);
    hub->Free();
    MainThreadQueue().Drain();
}

// While the console times its operations, each send is stamped before and after; otherwise the
// stamps stay as they were.
TEST_F(RemoteHubSend, SendsAreStampedOnlyWhileTheConsoleTimesItsOperations) {
    Load();
    tController& fader = Control(ctAuxOutputs, 3, 12, 0, 8);
    struct tSend {
        const char* What;
        std::function<void()> Do;
    } sends[] = {
        {"a command", [] { SendRemoteCommand(1700, 17, 0, 1); }},
        {"a text command", [] { SendRemoteStringCommand(438, 212, 0, "Vox"); }},
        {"a controller", [&] { SendRemoteControllerChange(fader); }},
        {"the meters", [] { RemoteSendMeters(); }},
        {"the overs", [] { SendRemoteConsoleOvers(); }},
    };
    for (const bool timing : {false, true}) {
        Shared().TimingLog = timing;
        for (const tSend& s : sends) {
            SCOPED_TRACE(std::string(s.What) + (timing ? ", timed" : ""));
            tRemoteHubState& hub = RemoteHubState();
            hub.LastSendTime = hub.LastSentTime = -1;
            StandIn->Clear();
            s.Do();
            EXPECT_NE(StandIn->Calls(), "");
            if (timing) {
                EXPECT_GE(hub.LastSendTime, 0);
                EXPECT_GE(hub.LastSentTime, hub.LastSendTime);
            } else {
                EXPECT_EQ(hub.LastSendTime, -1);
                EXPECT_EQ(hub.LastSentTime, -1);
            }
        }
    }
    Shared().TimingLog = false;
}

// The meter bridge strips lit by their over indicators go as one list, as the input setup asks.
TEST_F(RemoteHubSend, TheBridgeStripsShowingAnOverGoAsOneList) {
    Load();
    RecreateChannelBanks();
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(1);
    for (auto& layer : layout.Slots) layer.fill(-1);
    layout.CurrentBank.fill(1);
    layout.CurrentLayer = 0;
    tChannelBankRec* bank = ChannelBanks()->CreateBank(nullptr);
    bank->ChannelIDs[0] = 0x0100;
    bank->ChannelIDs[4] = 0x0103;
    layout.Slots[0][0] = static_cast<int16_t>(bank->Key);
    TBridgeForm* screen = OpenBridgeScreen(1);
    ASSERT_NE(screen, nullptr);
    TBridgeChannelForm* fifth = screen->Cell(0, 1, 5);
    ASSERT_NE(fifth, nullptr);
    ASSERT_NE(screen->Cell(0, 1, 1), nullptr);
    ASSERT_NE(fifth->OverIndicators[0], nullptr);
    // What the indicator's tally does when its over lights.
    fifth->OverIndicators[0]->SetValue(1);
    fifth->OverIndicatorValueChange(*fifth->OverIndicators[0]);
    ASSERT_TRUE(fifth->OverActive);
    StandIn->Clear();
    ChannelFormCalls().SendRemoteConsoleOvers();
    // (The screen's opening sent the first list, still without an over.)
    EXPECT_EQ(StandIn->Calls(), "CreateConsoleOvers -> 101\nAddConsoleChannelStripOver 101 1 4 0 0\n"
                                "SendConsoleOvers 7001 101\nDeleteConsoleOvers 101\n");

    // The list goes again when a socket signals an over and when the bridge's strips are shown
    // again; a socket of the internal kinds signals nothing.
    tChannel* socket = nullptr;
    tChannel* internal = nullptr;
    for (tGroup* g : *Console())
        for (tChannel* ch : *g) {
            const uint8_t type = static_cast<uint8_t>(ch->DataRec.ID >> 8);
            if (!socket && type > ctInternalSocketInputs && type < ctInternalSocketOutputs) socket = ch;
            if (!internal && type == ctInternalSocketInputs) internal = ch;
        }
    ASSERT_NE(socket, nullptr);
    struct tCase {
        const char* What;
        std::function<void()> Do;
        int32_t Lists;
        bool Lit;   // the fifth strip's over is in the list
    } cases[] = {
        {"a socket goes over", [&] { SignalOver(*socket, true); }, 1, true},
        {"its over clears", [&] { SignalOver(*socket, false); }, 1, true},
        {"an internal socket", [&] { if (internal) SignalOver(*internal, true); }, 0, false},
        {"a strip brought to the front", [&] { screen->BringBridgeStripToFront(5); }, 1, true},
        {"the screen rebuilt (its strips new, unlit)", [&] { screen->RebuildBridgeScreen(); }, 1, false},
        {"a bank rebuilt", [&] { FaderBankCalls().RebuildBridgeBank(1, 0, 1); }, 1, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        StandIn->Clear();
        c.Do();
        const std::string calls = StandIn->Calls();
        int32_t lists = 0;
        for (size_t at = calls.find("SendConsoleOvers 7001 "); at != std::string::npos;
             at = calls.find("SendConsoleOvers 7001 ", at + 1))
            ++lists;
        EXPECT_EQ(lists, c.Lists) << calls;
        EXPECT_EQ(calls.find(" 1 4 0 0\n") != std::string::npos, c.Lit) << calls;
    }
    screen->Free();
    MainThreadQueue().Drain();
}

} // namespace

} // namespace zx::test_RemoteHubSendTest
