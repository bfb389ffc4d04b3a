#pragma once
// The console side of the transform.engine: the link state, the connection thread that
// reconnects when the engine is lost, and the console events (show, cues, tempo, plug-in
// actions) turned into calls of the remote library. Every operation does nothing unless its
// entry is bound, the library has a handle and the link is active.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "external/FourierRemoteLib.h"
#include "external/TransformData.h"
#include "platform/Threads.h"

namespace zx {

// Window message to the main window after a new show or a re-synchronisation.
inline constexpr uint32_t FourierShowChangedMessage = 1817;
// Teleporter states.
inline constexpr uint8_t tsTeleporterStreaming = 3, tsTeleporterStopped = 7, tsTeleporterIdle = 14;

// Synchronisation error kinds.
enum : uint8_t { fsNone = 0, fsSessionNotSaved = 1, fsShowFileDiffers = 2, fsSnapshotsDiffer = 3 };

#pragma pack(push, 1)
struct TRenumberCue {
    TUuid id;
    int32_t majorNum = 0;
    const char* minorNum = nullptr;
};
// One pair of SetCueNumbers.
struct TCueNumber {
    TUuid cue;
    const char* number = nullptr;
};
#pragma pack(pop)
static_assert(sizeof(TRenumberCue) == 24 + AddressGrowth);
static_assert(sizeof(TCueNumber) == 20 + AddressGrowth);

using tFourierStatusListener = void (*)();

// What the link keeps. The active values come from the stored settings at start-up.
struct tFourierLinkState {
    bool IntegrationEnabled = false;
    bool SessionSnapshotControl = false;
    std::atomic<uint8_t> LinkActive{0};
    uint8_t SyncError = 0;
    uint8_t SyncErrorKind = fsNone;
    std::string EngineIPAddress;
    int32_t ConnectionOption = 0;

    // Guarded by ConnectionMutex: written by the library binding, read by the console.
    std::mutex ConnectionMutex;
    uint8_t Connected = 0;
    uint8_t Connecting = 0;

    uint8_t ShowLoaded = 0;
    std::string CurrentShowName;
    std::array<uint8_t, 16> Status{};
    TUuid TempoTarget;
    std::array<tFourierStatusListener, 2> StatusListeners{};
    int32_t StatusListenerCount = 0;
    int32_t RendererState = 0;

    // The mouse forwarding's memory of the last button.
    int32_t LastX = 0, LastY = 0;
    bool PressSeen = false;
    uint32_t LastPressTime = 0;
    int32_t ClickCount = 0;

    // The teleporter session as the library last reported it; set on the main thread, the state
    // also read by the video's thread.
    std::atomic<uint8_t> TeleporterState{tsTeleporterIdle};
    TUuid TeleporterSessionId;

    // How long the connection thread waits after a loss before it looks again.
    uint32_t ReconnectDelayMs = 5000;
};
tFourierLinkState& FourierLink();

// The routed chains the library reports and the plug-in window reads, under the routed-chain
// lock; the console keeps its own copies of the texts and instance arrays.
struct tRoutedChainCopy {
    TUuid id, chainDefinitionId, liveStructureId;
    int16_t num = 0;
    std::string name;
    std::vector<TPluginInfo> pluginInstanceInfo;
};
struct tPluginDetailCopy {
    TUuid instance;
    std::string name, vendor;
    PluginType pluginType = PluginType::Noop;
    TUuid pluginDefinitionId;
    bool supportsFindParam = false, bypass = false, smitted = false, recallSafe = false, sideChainActive = false,
         tempoDisconnected = false;
    int32_t pluginStatus = 0;
};
std::mutex& RoutedChainLock();
// Both only under RoutedChainLock.
std::vector<tRoutedChainCopy>& FourierRoutedChains();
std::vector<tPluginDetailCopy>& FourierPluginDetails();
void FourierFreeRoutedChains();
// The details of an instance, when known (takes RoutedChainLock).
bool FindFourierPluginDetail(const TUuid& Instance, tPluginDetailCopy& Detail);

// The thread that connects and, after each loss, reconnects.
class tFourierConnectionThread {
public:
    tFourierConnectionThread();
    // Terminates, wakes and joins the thread.
    ~tFourierConnectionThread();
    // A loss: wakes the thread once; several during one reconnection count once.
    void SignalThreadEvent();

private:
    void Execute();
    tThread FThread;
    std::binary_semaphore FSemaphore{0};
    std::mutex FSemLock;
    int32_t semCount = 0;
};

// ---- Link and status ----
// Binds the library and starts the connection when the stored integration is enabled (the
// end of start-up).
struct tFourierSettings {
    bool Enabled = false;
    bool SessionSnapshotsEnabled = false;
    std::string IPAddress;
    int32_t ConnectionOption = 0;
};
void StartFourierIntegration(const tFourierSettings& Settings);
void FourierStartConnection();
// Stops and joins the connection thread, then lets the library go.
void StopFourierIntegration();
bool FourierConnectionThreadRunning();
int32_t FourierConnectionState();
bool FourierIsConnected();
// The connected byte, as the settings form's display reads it.
uint8_t FourierConnectedByte();
void FourierNetworkStatusChanged();
void FourierRendererStatusChanged();
void FourierAddStatusListener(tFourierStatusListener Listener);
// Every status listener, on the main thread.
void FourierCallStatusListeners();
// The library binding's report of a loss.
void SignalThreadEvent();
// The plug-in window's part of the status changes: its network and renderer lamps, and the
// video it drops when the network is lost while it streams.
struct tFourierWindowHooks {
    void (*NetworkState)(int32_t State) = nullptr;
    void (*RendererState)(int32_t State) = nullptr;
    void (*NetworkLost)() = nullptr;
    // The settings form's redraw of its synchronisation state, while it is open.
    void (*SettingsSyncState)() = nullptr;
};
tFourierWindowHooks& FourierWindowHooks();
// Integration, link and session-and-snapshot control on (and no sync error when ForSave).
bool FourierSessionLinkOn(bool ForSave);
// Keeps the snapshot list's transform.engine control in step with the link's flags.
void UpdateTransformEngineSnapshotControl();

// ---- Show ----
std::string FourierShowName(const std::string& Path);
void FourierLoadShow(const std::string& FileName);
void FourierSaveShow(const std::string& FileName);
void FourierNewShow(uint8_t Flag);
void FourierSyncShow();
void FourierResyncShow();
void FourierSyncSnapshots(uint8_t Flag);
void FourierSetSyncState(uint8_t Flag);
void FourierRequestState();

// ---- Snapshot cues (Index from 0) ----
void FourierCreateSnapshotCue(int32_t Index, const std::string& Name, const std::string& Number, TUuid& Cue,
                              bool Insert);
void FourierCopySnapshotCue(int32_t Index, int32_t Source, const std::string& Name, const std::string& Number,
                            TUuid& Cue, bool Insert);
void FourierUpdateSnapshot(int32_t Index, uint8_t IsCurrent, const std::string& Number);
void FourierRenameSnapshot(const tFourierSnapshot& Entry, const std::string& Name);
void FourierRecallSnapshot(int32_t Index);
// Number is the moved snapshot's own number text at its new position.
void FourierMoveSnapshot(int32_t From, int32_t To, const std::string& Number);
void FourierDeleteSnapshot(int32_t Index);
void FourierNumberCue(const TUuid& Cue, int32_t Major, const std::string& Minor);
void FourierRenumberCuesFrom(int32_t From, int32_t Top);
void FourierRenumberCuesTo(int32_t N);
void FourierSetCueNumbers(const TCueNumber* Pairs, int32_t Count);

// ---- Tempo and plug-in actions ----
void FourierSetTempo(int32_t BeatsPerMinute);
void FourierSendTempo(float Tempo);
void FourierSetTempoConnect(const TUuid& Instance, uint8_t Value);
void FourierSetRecallSafe(const TUuid& Instance, uint8_t Value, const TUuid& Template, uint8_t TemplateValue);
void FourierSetBypass(const TUuid& Instance, uint8_t Value);
void FourierSetSmite(const TUuid& Instance, uint8_t Value);
void FourierSendTouchTurn(int32_t Value);
void FourierSelectChannel(int32_t SendIndex, int32_t ReturnIndex, uint8_t Flag);
void FourierSelectPluginInstance(const TUuid* Instances, int32_t Count, uint8_t Flag);
void FourierStartPluginStream(const TUuid& Instance);
void FourierStopPluginStream(const TUuid& Instance);
void FourierSelectParameter(int32_t X, int32_t Y, uint16_t Stream, const TUuid& Instance);
void FourierSendMouseMove(uint16_t Stream, int32_t X, int32_t Y);
void FourierSendMouseButton(uint16_t Stream, uint8_t Button, uint8_t Press, int32_t X, int32_t Y);

// The console's events as the library binding reports them (see tFourierRemoteEvents).
const tFourierRemoteEvents& FourierConsoleEvents();

} // namespace zx
