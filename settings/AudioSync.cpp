/*
 * Carries out the audio clock commands: each stores its value in the session's option or console
 * record, sends what the engine needs, then announces the change to listeners. The sync source has
 * two slots, and the code in use goes out through SetSyncSource, which itself neither stores nor
 * announces. Sample rate and video rate also go to the remote hub and, when asked, to the network.
 * The options must be stored before SetSyncSource is called, because its log line reads the active
 * slot back from them.
 */
#include "settings/AudioSync.h"

#include <cmath>

#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "links/EngineMessages.h"
#include "links/MeterRemoteCalls.h"
#include "links/NetConsoleCalls.h"

namespace zx {

namespace {

constexpr uint16_t EngineSampleRateMessage = 9, EngineVideoRateMessage = 12, EngineBussingModeMessage = 1056;

void Changed() {
    if (!AudioSyncChanged().Empty()) AudioSyncChanged().Announce();
}

void StatusChanged() {
    if (!SyncStatusChanged().Empty()) SyncStatusChanged().Announce();
}

void ToRemoteHub(uint16_t SubID, int32_t Index, int32_t Value) {
    if (MeterRemoteCalls().RemoteLibraryPresent())
        NetConsoleCalls().SendRemoteCommand(AudioSyncCommandSection, SubID, Index, Value);
}

} // namespace

tListenerList<>& AudioSyncChanged() {
    static tListenerList<> l("audio sync changed");
    return l;
}

tListenerList<>& SyncStatusChanged() {
    static tListenerList<> l("sync status changed");
    return l;
}

uint16_t ActiveSyncSource() {
    const tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    return o.AudioSyncToBackup ? o.BackupSyncSource : o.PrimarySyncSource;
}

void SetSyncSource(uint16_t Code) {
    SendEngineSyncSource(Code);
    const bool backup = ConsoleMapGlobals().ConsoleOptions.AudioSyncToBackup;
    const tConsole* console = Console();
    WriteLogLine(std::string(backup ? "Backup" : "Primary") + " audio sync " +
                 (console ? console->GetAudioSyncDescription() : std::string()));
}

void SelectSyncSource() { SetSyncSource(ActiveSyncSource()); }

void SyncSourceCommand(int32_t Index, int32_t Value) {
    tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    const uint16_t code = static_cast<uint16_t>(Value);
    if (Index == 0) o.PrimarySyncSource = code;
    else o.BackupSyncSource = code;
    // The slot just set is the active one.
    if (Index == (o.AudioSyncToBackup ? 1 : 0)) SetSyncSource(code);
    Changed();
    StatusChanged();
}

void BackupSyncSourceCommand(int32_t Value) {
    tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
    // The toggle is resolved here, so -1 with the backup active becomes 0, the primary.
    if (Value == -1) Value = o.AudioSyncToBackup ? 0 : 1;
    o.AudioSyncToBackup = Value != 0;
    SetSyncSource(o.AudioSyncToBackup ? o.BackupSyncSource : o.PrimarySyncSource);
    Changed();
    StatusChanged();
}

void SampleRateCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    rec.SampleFrequency = static_cast<float>(Value);
    tEngineHeader h;
    InitEngineHeader(EngineSampleRateMessage, h);
    SendEngineMessageFloat(h, rec.SampleFrequency);
    // At 96000 the engine is also given the stored bussing mode, after the rate; at other rates it
    // is not sent.
    if (Value == 96000) {
        InitEngineHeader(EngineBussingModeMessage, h);
        SendEngineMessage(h, rec.BussingMode);
    }
    Changed();
    StatusChanged();
    // The hub is told whatever ToNetwork says; only the network mirror depends on it.
    ToRemoteHub(asSampleRate, Index, Value);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AudioSyncCommandSection, asSampleRate, Index, false, Value);
}

uint32_t VideoFrameRateCode(int32_t Value) {
    switch (Value) {
    case 24: return 0;
    case 29: return 2;
    case 30: return 3;
    default: return 1;
    }
}

void VideoFrameRateCommand(int32_t Index, int32_t Value, bool ToNetwork) {
    // The whole number 29 is stored as 29.97 and goes to the engine as code 2, while the hub and
    // the network get the plain 29, which this same command understands.
    ConsoleMapGlobals().ConsoleRec.VideoFrameRate = Value == 29 ? 29.97f : static_cast<float>(Value);
    tEngineHeader h;
    InitEngineHeader(EngineVideoRateMessage, h);
    SendEngineMessage(h, VideoFrameRateCode(Value));
    Changed();
    ToRemoteHub(asVideoFrameRate, Index, Value);
    if (ToNetwork) LinkCalls().NetBroadcastMirrorCommand(AudioSyncCommandSection, asVideoFrameRate, Index, true, Value);
}

} // namespace zx
