#include "session/ConsoleSession.h"

#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/ControllerChanges.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/IOServices.h"
#include "foundation/LogFile.h"
#include "foundation/RTControls.h"
#include "foundation/SessionCalls.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "modules/CRModule.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "session/FileSaveThread.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLinkCalls.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/MixPasses.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotSurfaceCalls.h"
#include "snapshots/automation/TimecodeTransport.h"
#include "snapshots/automation/TransportModules.h"

namespace zx {

namespace {

constexpr uint8_t ctGraphicEQLimitKind = 17;
constexpr uint16_t EngineReadyMessage = 22;
constexpr int32_t VideoLinkChannels = 12;
// Option bits of the console record's MiscOptions.
constexpr uint16_t MatrixSafeOptionBit = 2048;
constexpr uint16_t BackstopOptionBit = 0x8000;
// ExtraOptions bit that opens the monitoring labels panel.
constexpr uint8_t MonitoringLabelsOptionBit = 2;
// ExternalOptions bits that ask for an external control integration (bits 2, 4, 5 and 6).
constexpr uint16_t ExternalIntegrationBits = 0x0074;
// The one of them that needs the external control option.
constexpr uint16_t MeyerIntegrationBit = 64;
// Posted to the main window after the automation is rebuilt, with the time code.
constexpr uint32_t wmAutomationRebuilt = 1291;
// Audio I/O commands the plug-in rack port alignment runs.
constexpr uint16_t AudioIOSection = 2000;
constexpr uint16_t aioRenamePort = 4;
constexpr uint16_t aioAddPort = 9;
// Console type whose plug-in rack may be its own.
constexpr uint8_t LocalPluginRackConsoleType = 22;

// A console command as the command list runs it (unknown ones do nothing).
void ConsoleCommand(uint16_t ID, uint16_t SubID, int32_t Value) {
    EnsureCommandList();
    CommandList().Execute(ID, SubID, 0, Value, false);
}

bool SpecialFile(const std::string& FileName) {
    return FileName == StartupSessionFileName() || FileName == AutoSaveFileName();
}

// Older sessions: every snapshot's channels and sends brought in line with the console.
void SynchroniseOldSnapshots() {
    tSnapshotList* list = Session().FindPart<tSnapshotList>();
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); ++i) {
        tConsoleSnapshot* s = list->Items(i);
        if (!s) continue;
        s->SynchroniseChannels(true, {});
        for (const int32_t type : {2, 3, 6}) s->SynchroniseSendModules(type);
    }
}

// The channels of the kinds a build shows progress over.
int64_t BuildProgressRange(const tConsole& Console) {
    int64_t range = 0;
    for (const uint8_t type : {1, 5, 6, 10, 13, 16, 18})
        if (const tGroup* g = Console.FindGroup(type)) range += g->Count();
    return range;
}

// Optocore racks (a device port code: the second byte read signed below -14) have each
// card whose flags carry bit 128 checked against the device.
void CheckOptocoreRackDevices() {
    SessionLinkCalls().OptocoreCheckDevices();
    for (int32_t n = 1; n < RackCount; ++n) {
        const tRackRec& r = Rack(n);
        if (r.Kind == 0 || static_cast<int8_t>(r.PortCode) >= -14) continue;
        for (int32_t slot = 1; slot <= 16; ++slot)
            if (r.Card(slot).Flags & 0x80) SessionLinkCalls().OptocoreCheckDeviceConfig(n, slot);
    }
}

} // namespace

void AlignPluginRackPorts() {
    const uint8_t link = IOServices().IntegrationMode;
    if (link != 1 && link != 2) return;
    const uint8_t wavesKind = IOServices().PluginRackKind, fourierKind = IOServices().TransformRackKind;
    const uint8_t kind = link == 1 ? wavesKind : fourierKind;
    const uint8_t other = link == 1 ? fourierKind : wavesKind;
    const std::string name = link == 1 ? "Waves" : "Fourier";
    EnsureCommandList();
    bool renamed = false, present = false;
    for (int32_t n = 0; n < RackCount; ++n) {
        tRackRec& r = Rack(n);
        if (r.Kind == other) {
            CommandList().ExecuteText(AudioIOSection, aioRenamePort, n, name, false);
            r.Kind = kind;
            renamed = true;
        } else if (r.Kind == kind) {
            present = true;
        }
    }
    if (renamed || present) return;
    if (Session().ConsoleType == LocalPluginRackConsoleType && link == 1 && SessionLinkCalls().LocalPluginRack())
        return;
    CommandList().Execute(AudioIOSection, aioAddPort, kind, 0, false);
}

tConsoleSessionState& ConsoleSessionState() {
    static tConsoleSessionState s;
    return s;
}

void ResetConsoleSession() {
    ConsoleSessionState() = tConsoleSessionState{};
    ConsoleSessionClosing().Clear();
    ConsoleSessionBuilding().Clear();
}

bool CheckNoFileTransfer() {
    if (!SessionLinkCalls().NetFileTransferActive()) return true;
    FormCalls().ShowWarning(0, FileTransferWarning);
    return false;
}

bool CheckSessionFits(const tFileHeader& Header) {
    const tConsoleRec r = Header.ConsoleRec();
    const uint8_t t = Session().ConsoleType;
    if (ConsoleProcessingLimit(t) < r.nInputs[0]) return false;
    if (t != 14) {
        // Busses of width j count j each; the widest group mode in use gives k back.
        int64_t k = 2;
        for (size_t j = 8; j >= 3; --j)
            if (r.nGroups[j - 1] != 0) {
                k = static_cast<int64_t>(j);
                break;
            }
        int64_t left = static_cast<int64_t>(ConsoleBussLimit(t)) + k;
        for (size_t j = 1; j <= 8; ++j)
            left -= static_cast<int64_t>(j) * (static_cast<int64_t>(r.nAuxes[j - 1]) + r.nGroups[j - 1]);
        if (left < 0) return false;
    }
    if (r.nControlGroups > 36) return false;
    if (ConsoleMatrixOutputLimit(t, true) < r.nMatrixOutputs) return false;
    if (ConsoleMatrixOutputLimit(t, false) < r.nMatrixInputs) return false;
    const uint8_t variant = ConsoleMapGlobals().ModelExtensionFlag ? 1 : 0;
    return ChannelLimit(ctGraphicEQLimitKind, t, variant) >= r.nGraphicEQs;
}

int32_t LoadConsoleSession(const std::string& FileName, const tFileHeader* Header) {
    SessionLinkCalls().SetMeterHoldTime(false);
    WriteLogLine("loading session " + FileName);
    StartTiming();
    tFileHeader header;
    uint8_t kind = fkDetect;
    int32_t result = 0;
    if (Header) {
        header = *Header;
    } else {
        uint8_t consoleType = 0;
        std::string title;
        result = ReadSessionHeader(FileName, kind, consoleType, header, title, 255);
    }
    if (result == 0 && !CheckSessionFits(header)) return frDoesNotFit;
    if (result == 0) {
        ConsoleSessionState().Phase = tSessionPhase::Loading;
        SessionFormCalls().SetWaitCursor(true);
        if (SessionExternalCalls().PluginRackActive() && !SpecialFile(FileName))
            SessionExternalCalls().Waves_LoadSession(FileName);
        // A failed load has built nothing in the running state: the fresh state it read into
        // is dropped, so there is no half-built session to close.
        result = LoadSessionFile(FileName, fkDetect, true);
        if (result == 0) StartConsoleSession();
        else ConsoleSessionState().Phase = tSessionPhase::Closed;
        if (SessionExternalCalls().FourierConnected(false) && !SpecialFile(FileName))
            SessionExternalCalls().FourierLoadShow(FileName);
        SessionFormCalls().SetWaitCursor(false);
        ProcessInputQueue();
        if (result == 0 && Session().SessionFileVersion < SnapshotSyncVersion) SynchroniseOldSnapshots();
        // The start resends every controller: what it marks is no change of the operator's.
        if (result == 0) SetSessionModified(false);
    }
    LogTiming("LoadSession");
    return result;
}

void CloseConsoleSession() {
    WaitForSessionSave(true);
    WriteLogLine("closing session");
    // Nothing of the old session is written into a snapshot while it goes.
    if (tSnapshotGlobals* snapshots = Session().FindPart<tSnapshotGlobals>()) {
        snapshots->SnapshotAutoUpdate = false;
        snapshots->SnapshotAutoUpdateRequest = false;
    }
    IOServices().CopyAudioListen = false;
    ResetSoloClear();
    // The faders held in backstop PFL belong to the console that goes.
    ModuleMachinery().TimedBackStopFaders.Clear();
    SnapshotSurfaceCalls().ClearActiveSpill();
    // A machine under control stops with the session.
    if (const tTransportModule* transport = FindTransportModule();
        transport && ConsoleMapGlobals().ConsoleRec.TransportSend != 0) {
        TimecodeOptionsOff();
        if (transport->StopControl) TransportModule().ProcessOutput(*transport->StopControl);
    }
    SessionFormCalls().SetFormsOpen(false);
    SessionFormCalls().CloseConsoleForms(false);
    ConsoleCommand(601, 0, 1);
    SessionFormCalls().CloseSessionForms();
    if (!ConsoleSessionClosing().Empty()) ConsoleSessionClosing().Announce();
    SessionLinkCalls().StopMetering();
    SessionLinkCalls().ClearSurfaces();
    if (!Globals().OffLineMode) {
        if (IOServices().OptocoreLoop) {
            SessionLinkCalls().SendApplicationRunning(0, 255, 0);
            SessionLinkCalls().SendApplicationRunning(1, 255, 0);
        }
        if (SessionCalls().ProgramExitCode() != RestartExitCode) {
            SessionLinkCalls().ClearEngine();
            SessionLinkCalls().LocalIOResetHold(0);
            if (SessionExternalCalls().PluginRackActive()) SessionExternalCalls().PluginRackAudioOff();
        }
    }
    // The diagnostics count no delays of a session that has gone.
    ModuleMachinery().DelayInUse.fill(0);
    ConsoleSessionState().Phase = tSessionPhase::Closed;
}

tListenerList<>& ConsoleSessionClosing() {
    static tListenerList<> l("console session closing");
    return l;
}

tListenerList<>& ConsoleSessionBuilding() {
    static tListenerList<> l("console session building");
    return l;
}

void StartConsoleSession() {
    tConsole* console = Console();
    if (!console) return;
    const bool recovering = NVRManager().Recovery;
    tConsoleMapGlobals& cg = ConsoleMapGlobals();
    tConsoleRec& rec = cg.ConsoleRec;
    tConsoleOptionsRec& options = cg.ConsoleOptions;

    // 1. Building; the controller processing assigns the master section when it first runs dry.
    ConsoleSessionState().Phase = tSessionPhase::Building;
    ControllerChangeState().StartUp = true;
    WriteLogLine("starting session");
    SessionLinkCalls().SendCommandToBridge(0, 3);

    // 2. Options applied through the console commands.
    if (cg.BroadcastFlag) ConsoleCommand(600, 45, (rec.MiscOptions & BackstopOptionBit) != 0 ? 1 : 0);
    ConsoleCommand(600, 1, rec.BridgeLightBrightness);
    ConsoleCommand(600, 3, rec.TouchScreenBrightness);
    ConsoleCommand(600, 2, rec.BridgeScreenBrightness);
    // One byte holds both surface levels: the LCDs' in the high nibble, the LEDs' in the low.
    SessionLinkCalls().SetSurfaceLevels(static_cast<uint8_t>((rec.SurfaceLEDBrightness >> 4) * 16 + 15),
                                        static_cast<float>(rec.SurfaceLEDBrightness & 0x0F) / 15.0f);
    const auto block = options.ToBytes();
    ConsoleCommand(600, 140, block[8]);
    ConsoleCommand(600, 141, block[9]);
    ConsoleCommand(600, 143, block[14]);
    ConsoleCommand(600, 144, block[13]);
    SessionLinkCalls().SetMeterStandard(rec.MeterStandard);

    // 3. The engine's rate and sync, unless the console comes back from a crash.
    if (recovering) {
        SessionLinkCalls().ResyncEngine();
    } else {
        options.AudioSyncToBackup = false;
        ConsoleCommand(1500, 1, options.PrimarySyncSource);
        ConsoleCommand(1500, 2, static_cast<int32_t>(std::lround(rec.SampleFrequency)));
        ConsoleCommand(1500, 3, static_cast<int32_t>(rec.VideoFrameRate));
        SessionLinkCalls().SetLocalIOSampleRate(static_cast<int32_t>(std::lround(rec.SampleFrequency / 1000)));
    }

    // 4. Meter ballistics.
    ConsoleCommand(600, 30, rec.MeterAttack);
    ConsoleCommand(600, 31, rec.MeterRelease);
    ConsoleCommand(600, 32, rec.MeterPeakHold);
    ConsoleCommand(600, 33, rec.MeterOversHold);
    ApplyTimecodeSettings();
    ApplyAutomationOptions(rec);
    // Without external control the session's Meyer integration stays off.
    if (!ControllerChangeState().ExternalControlOn) rec.ExternalOptions &= static_cast<uint16_t>(~MeyerIntegrationBit);
    if (rec.ExternalOptions & ExternalIntegrationBits) SessionExternalCalls().StartExternalControl();
    if (console->IsKlangEnabled()) SessionExternalCalls().StartKlang();
    // A console built from the default record later keeps this one's rate and bussing mode.
    TakeDefaultConsoleRecValues(rec);
    // The mix-minus outputs of the old session are free again.
    ResetMixMinusAllocation();

    // 5. A session from before the video link gets its group.
    if (!console->FindGroup(ctVideoLink))
        console->Add(std::make_unique<tGroup>(console, "", std::vector<uint16_t>{}, VideoLinkChannels, ctVideoLink));

    // The standing forms, and what the forms size by the new console.
    SessionFormCalls().CreateStandingForms();
    if (!ConsoleSessionBuilding().Empty()) ConsoleSessionBuilding().Announce();

    // 6. Progress over the channels still to be built.
    SessionFormCalls().ShowBuildProgress(BuildProgressRange(*console));

    // 7. The automation's rows follow the new console.
    if (!Shared().NoAutomation) {
        EnsureMixPassList();
        RebuildAutoChannels();
        MainThreadQueue().PostMessage(wmAutomationRebuilt, 0, CurrentTimecode());
    }

    // 8. The snapshot displays take up the loaded lists; controller inputs queued during the build.
    if (!SessionLoaded().Empty()) SessionLoaded().Announce();
    ControllerChangeState().ReturnToAudioMark = true;
    ProcessInputQueue();
    ControllerChangeState().ReturnToAudioMark = false;
    // The control room's "return to audio" key is lit after every build.
    if (auto* cr = dynamic_cast<tCRModule*>(ModuleRefs().ControlRoomModule); cr && cr->ReturnToAudioControl)
        cr->ReturnToAudioControl->SetOutputValue(true, true, 1.0f);

    // 9. Broadcast consoles monitor through their own form.
    if (cg.BroadcastFlag) SessionFormCalls().CreateMonitoringForm((rec.ExtraOptions & MonitoringLabelsOptionBit) != 0);

    // 10. Every controller sent again, unless recovering (the engine kept its state).
    if (!recovering) {
        tChannelTypeSet all;
        all.set();
        ResendControls(*console, all);
    } else if (!cg.BroadcastFlag) {
        // The solo busses are not part of what the engine kept.
        MuteSoloNodes(*console);
        for (tModule* solo : ModuleRefs().SoloModules)
            if (solo) solo->ResendControllers();
    }

    // 11. The engine hears the build is done; metering runs again.
    tEngineHeader ready;
    InitEngineHeader(EngineReadyMessage, ready);
    SendEngineMessage(ready, 0);
    SessionLinkCalls().RequestEffectResources();
    ConsoleCommand(1650, 1, (rec.MiscOptions & MatrixSafeOptionBit) != 0 ? 1 : 0);
    SessionLinkCalls().StartMetering();
    SessionFormCalls().SetFormsOpen(true);
    SessionFormCalls().BuildProgressReady();
    SessionExternalCalls().SendPendingRemoteSessionEvent();

    // 12. Meter over-hold back; rack tallies.
    SessionLinkCalls().SetMeterHoldTime(true);
    SessionLinkCalls().StartRackTallies();
    AlignPluginRackPorts();
    SessionExternalCalls().SetPluginRackAudioState();

    // 13. The Optocore loops hear the console runs.
    if (!Globals().OffLineMode && IOServices().OptocoreLoop) {
        SessionLinkCalls().SendApplicationRunning(0, 255, 1);
        SessionLinkCalls().SendApplicationRunning(1, 255, 1);
        if (Globals().OptocoreVersion > 220) CheckOptocoreRackDevices();
    }

    // 14. Refreshed; building done.
    SessionFormCalls().RefreshSessionForms();
    // The meter bridge locks kept with the layout: the upper side's first, then the lower's.
    const uint16_t locks = Session().ConsoleLayout.LockedMasterBridgeRow;
    const int32_t upper = locks >> 8, lower = locks & 0xFF;
    if (upper != 0) CommandList().Execute(1700, 15, 0, upper, false);
    if (lower != 0) CommandList().Execute(1700, 15, -1, lower, false);
    ConsoleSessionState().Phase = tSessionPhase::Running;
}

[[maybe_unused]] const bool ConsoleSessionResetRegistered = RegisterUnitReset("ConsoleSession", &ResetConsoleSession);

} // namespace zx
