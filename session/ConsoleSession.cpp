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
#include "modules/ModuleMachinery.h"
#include "platform/UnitState.h"
#include "session/FileSaveThread.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionFormCalls.h"
#include "session/SessionLinkCalls.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

constexpr uint8_t ctGraphicEQLimitKind = 17;
constexpr int32_t RestartExitCode = 110;
constexpr uint16_t EngineReadyMessage = 22;
constexpr int32_t VideoLinkChannels = 12;
// Option bits of the console record's MiscOptions.
constexpr uint16_t MatrixSafeOptionBit = 2048;
constexpr uint16_t BackstopOptionBit = 0x8000;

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

} // namespace

tConsoleSessionState& ConsoleSessionState() {
    static tConsoleSessionState s;
    return s;
}

void ResetConsoleSession() {
    ConsoleSessionState() = tConsoleSessionState{};
    ConsoleSessionClosing().Clear();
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
        if (result == 0) SetSessionModified(false);
    }
    LogTiming("LoadSession");
    return result;
}

void CloseConsoleSession() {
    WaitForSessionSave(true);
    WriteLogLine("closing session");
    ResetSoloClear();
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
    const auto block = options.ToBytes();
    ConsoleCommand(600, 140, block[8]);
    ConsoleCommand(600, 141, block[9]);
    ConsoleCommand(600, 143, block[14]);
    ConsoleCommand(600, 144, block[13]);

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
    // The mix-minus outputs of the old session are free again.
    ResetMixMinusAllocation();

    // 5. A session from before the video link gets its group.
    if (!console->FindGroup(ctVideoLink))
        console->Add(std::make_unique<tGroup>(console, "", std::vector<uint16_t>{}, VideoLinkChannels, ctVideoLink));

    // The standing forms.
    SessionFormCalls().CreateStandingForms();

    // 8. The snapshot displays take up the loaded lists; controller inputs queued during the build.
    if (!SessionLoaded().Empty()) SessionLoaded().Announce();
    ProcessInputQueue();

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
    ConsoleCommand(1650, 1, (rec.MiscOptions & MatrixSafeOptionBit) != 0 ? 1 : 0);
    SessionLinkCalls().StartMetering();
    SessionFormCalls().SetFormsOpen(true);

    // 12. Meter over-hold back; rack tallies.
    SessionLinkCalls().SetMeterHoldTime(true);
    SessionLinkCalls().StartRackTallies();

    // 13. The Optocore loops hear the console runs.
    if (!Globals().OffLineMode && IOServices().OptocoreLoop) {
        SessionLinkCalls().SendApplicationRunning(0, 255, 1);
        SessionLinkCalls().SendApplicationRunning(1, 255, 1);
        if (Globals().OptocoreVersion > 220) SessionLinkCalls().OptocoreCheckDevices();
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

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("ConsoleSession", &ResetConsoleSession);

} // namespace zx
