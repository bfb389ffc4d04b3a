// The calls into higher subsystems that the converter rightly leaves without an implementation,
// wired as the program is: each does nothing, answers its neutral value and is logged once.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "app/WireProgram.h"
#include "foundation/Controller.h"
#include "foundation/Channel.h"
#include "foundation/EffectCalls.h"
#include "foundation/ExternalCalls.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/MacroCalls.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionCalls.h"
#include "links/MeterMacroCalls.h"
#include "links/MeterRemoteCalls.h"
#include "links/NetConsoleCalls.h"
#include "links/ServiceLinkCalls.h"
#include "tests/LogCaptureSupport.h"

namespace zx::test_RightlyUnregisteredCallsTest {

namespace {

TEST(RightlyUnregisteredCalls, DoNothingAndAreLoggedOnce) {
    ::testsupport::tLogCapture log;
    WireProgram();
    tControllerLibrary definition;
    tController control(nullptr, &definition);
    tChannel channel(nullptr, 1, 0, 0x0101);
    tListItem macro;
    const std::array<uint32_t, 2> words{0x00010203u, 0x00020304u};
    static const std::array<uint8_t, 16> bytes{};
    struct tCase {
        const char* Name;
        std::function<void()> Call;
    };
    const tCase cases[] = {
        // The rack device drivers on KPX and Optocore ports (initialise, reset, answer, read
        // back, poll) belong to the rack link, which is not built.
        {"IO.InitOptocoreDevice", [] { IOCalls().InitOptocoreDevice(3, 2); }},
        {"IO.ResetOptocoreDevice", [] { IOCalls().ResetOptocoreDevice(3); }},
        {"IO.IODeviceAnswers", [] { EXPECT_FALSE(IOCalls().IODeviceAnswers(5, 0)); }},
        {"IO.ReadBackIODevice", [] { IOCalls().ReadBackIODevice(5, 0); }},
        {"IO.PollIODevice", [] { IOCalls().PollIODevice(5, 0); }},
        // The audio sync settings that switch the engine to the active source are not built.
        {"IO.SelectSyncSource", [] { IOCalls().SelectSyncSource(); }},
        // The I/O box state is shown only by the rack windows, which the converter does not have.
        {"IO.RefreshIOBoxState", [] { IOCalls().RefreshIOBoxState(3); }},
        // The graphic EQ window whose "build gang" sets the gang is not built: no gang is ever
        // being built.
        {"Effects.GEQGangBuilding", [] { EXPECT_EQ(EffectCalls().GEQGangBuilding(), 0); }},
        {"Effects.SetGEQGangBuilding", [] { EffectCalls().SetGEQGangBuilding(0); }},
        // The macro engine that runs a macro's commands, follows the selected channel and takes
        // the surface macro keys is not built (the macro lists are), nor the recorder link that
        // hears of the current snapshot.
        {"Macros.FireMacro", [] { MacroCalls().FireMacro(2, false); }},
        {"Macros.ExecuteMacroCommand", [] { MacroCalls().ExecuteMacroCommand(bytes, 3); }},
        {"Macros.MacroSwitchReceived", [] { MacroCalls().MacroSwitchReceived(0, 4, true); }},
        {"Macros.SetEncoderChannel", [] { MacroCalls().SetEncoderChannel(nullptr); }},
        {"Macros.SetChannelMacroChannel", [] { MacroCalls().SetChannelMacroChannel(1); }},
        {"Macros.SendMurrenSnapshot", [] { MacroCalls().SendMurrenSnapshot(); }},
        // The rack link's rate value, clock-input set-up and clock message: the rack link that
        // defines them is not built.
        {"Links.RackRateSetting", [] { EXPECT_EQ(LinkCalls().RackRateSetting(3, true), 0u); }},
        {"Links.SetupClockInput", [] { LinkCalls().SetupClockInput(3, 56); }},
        {"Links.SendRackClock", [] { LinkCalls().SendRackClock(3, true); }},
        // The local I/O board reports no MIDI port count that the board link keeps.
        {"Links.LocalIOMIDIPortCount", [] { EXPECT_EQ(LinkCalls().LocalIOMIDIPortCount(), 0); }},
        // The console's own network switch is not built: peers never hold the macros back.
        {"Links.PeersHoldMacros", [] { EXPECT_FALSE(LinkCalls().PeersHoldMacros()); }},
        // The remote-control interface library lies outside the program.
        {"Links.SendRemoteCommand", [] { LinkCalls().SendRemoteCommand(438, 211, 0, 1); }},
        {"MeterRemote.RemoteLibraryPresent", [] { EXPECT_FALSE(MeterRemoteCalls().RemoteLibraryPresent()); }},
        {"MeterRemote.RemoteLibraryLoaded", [] { EXPECT_FALSE(MeterRemoteCalls().RemoteLibraryLoaded()); }},
        {"MeterRemote.RemoteStartMeterMapping", [] { MeterRemoteCalls().RemoteStartMeterMapping(); }},
        {"MeterRemote.MapRemoteChannelMeters", [&] { MeterRemoteCalls().MapRemoteChannelMeters(control, 4); }},
        {"MeterRemote.RemoteFinishMeterMapping", [] { MeterRemoteCalls().RemoteFinishMeterMapping(); }},
        {"MeterRemote.RemoteReceiveMeterDataBlock", [&] { MeterRemoteCalls().RemoteReceiveMeterDataBlock(words); }},
        {"MeterRemote.RemoteSendMeters", [] { MeterRemoteCalls().RemoteSendMeters(); }},
        {"RemoteClients.RemoteClientsExist", [] { EXPECT_FALSE(RemoteClientCalls().RemoteClientsExist()); }},
        {"RemoteClients.RemoteSendController", [&] { RemoteClientCalls().RemoteSendController(control); }},
        {"RemoteClients.RemoteSendControlMessage", [] { RemoteClientCalls().RemoteSendControlMessage(1700, 12, 3, 0); }},
        {"RemoteClients.RemoteSendText", [] { RemoteClientCalls().RemoteSendText(1040, 1, "{}", 0); }},
        {"Links.SendRemoteStringCommand", [] { LinkCalls().SendRemoteStringCommand(438, 212, 0, "name"); }},
        {"NetConsole.SendRemoteCommand", [] { NetConsoleCalls().SendRemoteCommand(1500, 2, 0, 48000); }},
        {"NetConsole.ReportRemoteAB", [] { NetConsoleCalls().ReportRemoteAB(true, "test"); }},
        {"External.RemoteSwitchActiveBank", [] { ExternalCalls().RemoteSwitchActiveBank(0); }},
        {"External.MarkRemoteLayoutChanged", [] { ExternalCalls().MarkRemoteLayoutChanged("OmitLayer"); }},
        {"External.ReportRemoteMeter", [&] { ExternalCalls().ReportRemoteMeter(control); }},
        // The macro engine's level and audio-master triggers are not built with it.
        {"MeterMacros.MacrosExist", [] { EXPECT_FALSE(MeterMacroCalls().MacrosExist()); }},
        {"MeterMacros.ProcessMacroTriggers", [&] { MeterMacroCalls().ProcessMacroTriggers(control, 0.0f, 1.0f); }},
        {"NetConsole.FireAudioMasterTriggers", [] { NetConsoleCalls().FireAudioMasterTriggers(1); }},
        // The engine chat window and the diagnostics trace memo are service windows the
        // converter does not have.
        {"Services.ReceiveChat", [] { ServiceLinkCalls().ReceiveChat(3, "hello"); }},
        {"Services.DiagnosticsTraceOpen", [] { EXPECT_FALSE(ServiceLinkCalls().DiagnosticsTraceOpen()); }},
        {"Services.AddDiagnosticsTrace", [] { ServiceLinkCalls().AddDiagnosticsTrace("line"); }},
        // Recalling a channel macro is not built in the macros; the strips' macro keys call it.
        {"Macros.RecallChMacro", [&] { MacroCalls().RecallChMacro(channel, macro, 1); }},
        // The converter is no console front end: no start-up to end, no diagnostic logging, no
        // exit code but running.
        {"Session.EndInitialising", [] { SessionCalls().EndInitialising(); }},
        {"Session.DiagnosticLoggingRunning", [] { EXPECT_FALSE(SessionCalls().DiagnosticLoggingRunning()); }},
        {"Session.StopDiagnosticLogging", [] { SessionCalls().StopDiagnosticLogging(); }},
        {"Session.ProgramExitCode", [] { EXPECT_EQ(SessionCalls().ProgramExitCode(), 0); }},
    };
    for (const tCase& k : cases) {
        k.Call();
        k.Call();
        EXPECT_EQ(log.UnregisteredNotes(k.Name), 1u) << k.Name;
    }
}

} // namespace

} // namespace zx::test_RightlyUnregisteredCallsTest
