#pragma once
// The plug-in rack link: drives a plug-in rack host from the console (its session with the
// console session, the snapshot operations, its audio and operation mode, its racks and the
// console network's mirroring). Each operation is one call into an outside library followed
// by one log line. Two libraries can carry the calls, both bound on first use beside the
// program: the maker's bridge (first variant) and the host's remote-control library (second
// variant, the one in use). Also the session's rack table of the link (section 238).
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"

namespace zx {

class tConsoleSnapshot;

inline constexpr const char* CorvexWavesLibraryName = "CorvexWavesDLL.dll";
inline constexpr const char* RemoteMultiRackLibraryName = "REMOTEMULTIRACKAG.DLL";

// ---- The rack table, session section 238 ----

inline constexpr uint8_t WavesRackTableSectionID = 238;
inline constexpr size_t WavesRackTableSize = 5892;
inline constexpr size_t WavesRackEntrySize = 92;
inline constexpr int32_t WavesRackEntries = 64;
// Rack kind of the plug-in card.
inline constexpr uint8_t WavesRackKind = 28;

struct tWavesRackTable : tSessionPart {
    tWavesRackTable();
    // Count (32-bit) at 0, then 64 entries of 92 bytes; kept byte for byte.
    std::array<uint8_t, WavesRackTableSize> Bytes{};

    int32_t Count() const;
    void SetCount(int32_t Count);
    // Fields of entry i (0..63) that the link reads.
    int32_t FirstOutput(int32_t i) const { return Field(i, 68); }
    int32_t OutputCount(int32_t i) const { return Field(i, 72); }
    int32_t FirstInput(int32_t i) const { return Field(i, 80); }
    int32_t InputCount(int32_t i) const { return Field(i, 84); }

private:
    int32_t Field(int32_t i, size_t Offset) const;
};
tWavesRackTable& WavesRackTable();

// The record is read whole; its count is 64 afterwards.
void LoadWavesRackTableSection(tPXStream& S);
void StoreWavesRackTableSection(tPXStream& S);

// ---- The link ----

// The late-bound entries of the second variant (unbound: the operation does nothing).
struct tWavesLateBound {
    std::function<int32_t(int32_t, const std::string&, int32_t)> Load;
    std::function<int32_t(int32_t, const std::string&, int32_t)> RemoteLoad;
    std::function<int32_t(int32_t, const std::string&, const std::string&)> Rename;
    std::function<int32_t(int32_t, const std::string&)> Delete;
    std::function<int32_t(int32_t, const std::string&, int32_t, const std::string&)> PrepareForSessionTransfer;
    std::function<int32_t(int32_t, int32_t)> SetMirroringMode;
    std::function<int32_t(int32_t, const std::string&)> RemoveMirror;
    std::function<int32_t(int32_t)> OwnTouchAndTurnControl;
};

struct tWavesLinkState {
    bool UseCorvexWavesDLL = false;
    bool HostIsRemote = false;
    bool WavesWindowSwitching = false;
    bool WavesMirroring = false;
    int32_t HostHandle = 0;
    bool LinkUp = false;
    bool Ready = false;
    bool HostBusyA = false, HostBusyB = false;
    bool SessionPending = false;
    bool HostSetupOpen = false;
    bool SnapshotDeleteFailed = false;
    bool WaitActivity = false;
    bool WavesLogging = false;
    bool WavesWindowShown = false;
    bool LoopbackDisabled = false;
    std::string WavesSessionExt = ".mrdb";
    int32_t ShownRackKey = -2;
    uint8_t DllOperationState = 0;
    bool WavesDllPresent = false;
    bool HostOwnsTouchTurn = false;
    bool HostStatus0 = false, HostStatus1 = false, HostStatus2 = false, HostStatus3 = false;
    int32_t AudioStateA = 2, AudioStateB = 2;
    int32_t HostMirrorValue = 0;
    int32_t MirrorModeWord = 1;
    // The setting "WavesEnabled": the session keeps the rack table (section 238) while on.
    bool WavesEnabled = false;
    // The stored mirroring mode of the options (0..3).
    int32_t MirroringMode = 0;
    // The console's working session file ("_session.ses" in the console folder).
    std::string WorkingSessionName;
    tWavesLateBound LateBound;
    // How a wait passes time: the clock it reads, one step's sleep, and (first variant) the
    // window messages handled between steps. Tests put in their own.
    std::function<uint32_t()> Clock;
    std::function<void(uint32_t)> Sleep;
    std::function<void()> ProcessMessages;
};
tWavesLinkState& WavesLink();
// The link's start values (the libraries are looked for again on their next use).
void InitWavesLinkState();
// The Waves library flag: "CorvexWavesDLL.dll" is in the program's folder.
void CheckWavesLibraryPresent();

// Waits for the host (limit in ms, operation kind); true when an operation may go ahead.
// The wait ends by the wall clock at Limit whatever the host reports; a wait that ends
// without the host ready is logged and answers false.
bool WaitWavesReady(uint32_t Limit, uint8_t Kind);
// A ready wait of 5,000 ms; when it fails, the warning "Waves not ready\r\nPlease try again"
// and true.
bool WavesNotReady();

void Waves_LoadSession(const std::string& FileName, uint8_t Flag);
void Waves_SaveSession(const std::string& FileName);
void Waves_NewSession();
void Waves_RenameSession(const std::string& OldName, const std::string& NewName);
void Waves_DeleteSession(const std::string& FileName);
void Waves_TurnAudio(bool On);
void Waves_SetOperationMode(int32_t Mode);
// The tempo in beats per minute; only the bridge library takes one.
void Waves_SetTempo(int32_t BeatsPerMinute);
void Waves_StoreSnapshotAs(int32_t Index, const std::string& Name);
void Waves_RecallSnapshot(int32_t Index);
void Waves_SetSnapshotName(int32_t Index, const std::string& Name);
void Waves_InsertSnapshot(int32_t Index, const std::string& Name);
void Waves_DuplicateSnapshot(int32_t Index);
void Waves_DeleteSnapshot(int32_t Index);
// Each snapshot by its position in the session's snapshot list.
void Waves_DeleteSnapshots(std::span<tConsoleSnapshot* const> Snapshots);
void Waves_MoveSnapshot(int32_t From, int32_t To);
void Waves_HighlightSnapshot(int32_t Index);
void Waves_ShowRack(int32_t Rack);
void Waves_OwnTouchAndTurnControl();
void Waves_PrepareForSessionTransfer(const std::string& Address, int32_t Value);
void Waves_SetMirroringMode();
void Waves_RemoveMirror(const std::string& Address);

// The engine message 2816/15 of the plug-in card's audio state.
void SendWavesAudioState(bool On);
void UpdateWavesAudioState();
void SwitchWavesAudioOff();

// The host's session file of a console session file (extension WavesSessionExt; only the
// name part for a remote host); the base name has no extension.
std::string WavesSessionName(const std::string& FileName);
std::string WavesSessionBaseName(const std::string& FileName);
// "@" followed by 16 groups of 4 hexadecimal digits.
bool IsWavesMirrorID(const std::string& Text);
bool WavesMirrorModeOn();
// The debug output, and the message procedure while logging is on.
void WavesLog(const std::string& Line);
// Every route that uses a channel of the plug-in card's rack (the first rack of kind 28): its
// input group's channels as inputs, its output group's as outputs.
void UnrouteWavesRack();
// Hooks of channel renames and output connections on the plug-in card: nothing to do.
void WavesChannelRenamed(uint16_t ChannelID);
void WavesOutputConnected(int32_t SocketNumber, int32_t Width);

// The host's progress on the screen ("Loading Waves session ..."), shown by the forms: a new
// text closes the one shown before.
class tWavesProgressCalls {
public:
    virtual ~tWavesProgressCalls() = default;
    virtual void ShowWavesProgress(const std::string& /*Text*/) { NoteUnregisteredCall("Forms.ShowWavesProgress"); }
};

} // namespace zx
