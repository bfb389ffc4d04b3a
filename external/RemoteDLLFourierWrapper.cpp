/*
 * Drives a remote library from console actions and brings its callbacks back to the main thread.
 * Starting stores the settings, binds the library and creates a connection thread; a connection
 * report then sets LinkActive, which the send functions test before they call. Callbacks copy what
 * the library hands them before they post work to the main thread queue. Separate mutexes guard
 * the connection bytes, the ownership of the thread, and the routed chains with the plug-in
 * details. Creating, copying, moving and deleting a cue change the local cue list even while the
 * link is down.
 */
#include "external/RemoteDLLFourierWrapper.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "external/FourierPlugin.h"
#include "foundation/FormCalls.h"
#include "foundation/SharedState.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/TextCodec.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// One message of the send operations: its type and the address of its payload.
#pragma pack(push, 1)
struct tFourierMessage {
    uint8_t type;
    const void* payload;
};
struct tRenameCue {
    TUuid cue;
    const char* name;
};
struct tTempoMessage {
    TUuid target;
    int32_t zero;
    float tempo;
};
struct tFlagMessage {
    TUuid id;
    uint8_t value;
};
struct tMouseMove {
    int32_t x, y;
};
struct tMouseButton {
    uint8_t button, press;
    int32_t clicks;
};
#pragma pack(pop)
// The library reads these structs through bare addresses, so their packed layout is fixed here. A
// message is 1 byte plus a pointer: 5 bytes with 4-byte addresses, and AddressGrowth adds what
// wider ones need.
static_assert(sizeof(tFourierMessage) == 5 + AddressGrowth);
static_assert(sizeof(tRenameCue) == 20 + AddressGrowth);
static_assert(sizeof(tTempoMessage) == 24);
static_assert(sizeof(tFlagMessage) == 17);
// 1 + 1 + 4 bytes; without the packing, alignment of clicks would make it 8.
static_assert(sizeof(tMouseButton) == 6);

// The mouse forwarding's double-click window and distance.
constexpr uint32_t DoubleClickTicks = 50;
constexpr int32_t DoubleClickPixels = 16;

// Built on first use, so it is ready whichever static initialiser or thread asks first.
tFourierLinkState& FourierState() {
    static tFourierLinkState s;
    return s;
}

// Null means that no connection thread runs; the status queries read it that way.
std::unique_ptr<tFourierConnectionThread>& FourierThread() {
    static std::unique_ptr<tFourierConnectionThread> t;
    return t;
}

// The library's threads signal a loss under this lock; a stop takes the thread out under it
// before it joins, so that no signal reaches a thread being destroyed.
std::mutex& FourierThreadLock() {
    static std::mutex lock;
    return lock;
}

void EndFourierThread() {
    std::unique_ptr<tFourierConnectionThread> ending;
    {
        std::lock_guard<std::mutex> hold(FourierThreadLock());
        // Once the pointer is moved out, SignalThreadEvent finds null and does nothing.
        ending = std::move(FourierThread());
    }
    // Joined outside the lock: the ending thread may still be inside a library call whose
    // connection report wants the same lock, and joining under it could then wait for ever.
    ending.reset();
}

tCorvexFourierRemoteLib& RemoteLib() { return CorvexFourierRemoteLib(); }

// Bound, with a handle, and the link active.
template <class F> bool LinkReady(F* Entry) { return RemoteLib().Usable(Entry) && FourierState().LinkActive.load() == 1; }
// The cue gate: the link ready, session-and-snapshot control on, no synchronisation error.
template <class F> bool CueGateOpen(F* Entry) {
    // SyncError closes this gate but not LinkReady, so a cue update, rename or recall still goes
    // out while the snapshots are out of step, and an insertion, copy or deletion does not.
    return LinkReady(Entry) && FourierState().SessionSnapshotControl && FourierState().SyncError == 0;
}

uint8_t* LinkStatus() { return FourierState().Status.data(); }

// Sends a batch of exactly one message. The message is a local and the payload often a temporary
// of the caller, so both addresses are good just until Entry returns.
template <class P> void SendOne(tCorvexFourierRemoteLib::tSendMessages* Entry, uint8_t Type, const P& Payload) {
    if (!LinkReady(Entry)) return;
    const tFourierMessage m{Type, &Payload};
    Entry(RemoteLib().Handle, &m, 1, LinkStatus());
}

void SendFlagMessage(tCorvexFourierRemoteLib::tSendMessages* Entry, uint8_t Type, const TUuid& Id, uint8_t Value) {
    SendOne(Entry, Type, tFlagMessage{Id, Value});
}

// Without a cue list the count is 0, so loops over the cues run no rounds and the list is not
// touched.
int32_t FourierCueCount() {
    const auto& cues = TransformData().SnapshotCues;
    return cues ? cues->Count() : 0;
}
tFourierSnapshot* FourierCueEntry(int32_t Index) {
    const auto& cues = TransformData().SnapshotCues;
    return cues ? cues->GetEntry(Index) : nullptr;
}
// The cue before position Index: the show's own identifier at the top.
TUuid FourierPreviousCue(int32_t Index) {
    if (Index == 0) return TransformData().FourierShowUuid;
    // For Index 3 this is entry 2. A missing entry falls back to the show's identifier, as at the
    // top.
    const tFourierSnapshot* e = FourierCueEntry(Index - 1);
    return e ? e->cueId : TransformData().FourierShowUuid;
}

void FillFourierUuid(TUuid& Id) {
    // An identifier that is already set is kept, so calling this twice is harmless. It needs a
    // usable entry but not an active link; without the entry the identifier stays unset.
    if (Id.IsSet() || !RemoteLib().Usable(RemoteLib().CreateUuid)) return;
    RemoteLib().CreateUuid(RemoteLib().Handle, &Id);
}

// The steps that creating and copying a cue share: room made for it, its identifier.
void PrepareFourierCue(int32_t Index, TUuid& Cue) {
    const tFourierLinkState& s = FourierState();
    // Skipped at the last position, where no later cue has to make room. With 5 cues and Index 2,
    // the cues at 4, 3 and 2 get the numbers 6, 5 and 4, which leaves 3 free for the new one. This
    // runs before PlaceFourierCue, so a cue about to be inserted is not yet in the count.
    if (Index < SnapshotList().Count() - 1 && s.SessionSnapshotControl && s.SyncError == 0)
        FourierRenumberCuesFrom(Index, FourierCueCount() + 1);
    FillFourierUuid(Cue);
}
// Insert adds an entry at Index; otherwise the entry already there just takes the new identifier.
// The callers reach this whether or not the library was told.
void PlaceFourierCue(int32_t Index, const TUuid& Cue, bool Insert) {
    auto& cues = TransformData().SnapshotCues;
    if (!cues) return;
    if (Insert) cues->InsertSnapshot(Index, Cue);
    else cues->UpdateSnapshotCueId(Index, Cue);
}

// ---- The library binding's events ----

void PostLinkCall(void (*Call)()) { MainThreadQueue().Post(Call); }

void OnConnectionChanged(uint8_t Connected, uint8_t Connecting) {
    tFourierLinkState& s = FourierState();
    bool lost = false;
    {
        std::lock_guard<std::mutex> hold(s.ConnectionMutex);
        // Compared before the new byte is stored: just the change from connected to not connected
        // is a loss, so repeated reports of no connection do not wake the thread again.
        lost = s.Connected != 0 && Connected == 0;
        s.Connected = Connected;
        s.Connecting = Connecting;
    }
    // Set here but not cleared on a loss. The connection thread clears it when its delay has
    // passed without a new connection, so a short drop leaves the link active.
    if (Connected != 0) s.LinkActive = 1;
    // Signalled after the new bytes are stored and the mutex is released, so the woken thread
    // reads the current state.
    if (lost) SignalThreadEvent();
    PostLinkCall([] {
        FourierNetworkStatusChanged();
        FourierCallStatusListeners();
    });
}

void OnSyncStateChanged(uint8_t Error, uint8_t Kind) {
    MainThreadQueue().Post([Error, Kind] {
        FourierState().SyncError = Error != 0 ? 1 : 0;
        // A kind above fsSnapshotsDiffer, such as 7, is stored as fsNone, so readers meet known
        // values alone.
        FourierState().SyncErrorKind = Kind <= fsSnapshotsDiffer ? Kind : uint8_t{fsNone};
        // Follows the new SyncError and precedes the listeners, so that they see the snapshot
        // control already adjusted.
        UpdateTransformEngineSnapshotControl();
        FourierCallStatusListeners();
    });
}

void OnRendererChanged() { PostLinkCall(&FourierRendererStatusChanged); }

// A null text becomes an empty one, and a long text is cut to its first 255 bytes.
std::string LibraryText(const char* s) { return s ? std::string(s).substr(0, 255) : std::string(); }

// The chains are copied on the library's thread, before its buffers go.
void OnRoutedChainsChanged(const TRoutedChain* Chains, int32_t Count) {
    std::vector<tRoutedChainCopy> copies;
    // A null array or a count of zero or less gives no rounds, and the stored list then becomes
    // empty. Above 1024 chains the rest is dropped.
    for (int32_t i = 0; Chains && i < std::clamp(Count, 0, 1024); ++i) {
        const TRoutedChain& c = Chains[i];
        tRoutedChainCopy copy{c.id, c.chainDefinitionId, c.liveStructureId, c.num, LibraryText(c.name), {}};
        const uint32_t stated = c.numPluginInstance;   // packed: read, never bound to a reference
        const uint32_t n = std::min<uint32_t>(stated, 1024);
        if (c.pluginInstanceInfo) copy.pluginInstanceInfo.assign(c.pluginInstanceInfo, c.pluginInstanceInfo + n);
        copies.push_back(std::move(copy));
    }
    {
        std::lock_guard<std::mutex> hold(RoutedChainLock());
        // Each report replaces the whole list. The copies are made before the lock is taken, so
        // readers wait just for this move.
        FourierRoutedChains() = std::move(copies);
    }
    PostLinkCall([] { FourierPluginFormCalls().RoutedChainsChanged(); });
}

void OnPluginDetailChanged(const TUuid* Instance, const TPluginDetail* Detail) {
    if (!Instance || !Detail) return;
    // Filled by position, so the order here has to follow the fields of tPluginDetailCopy.
    tPluginDetailCopy d{*Instance,         LibraryText(Detail->name),    LibraryText(Detail->vendor),  Detail->pluginType,
                        Detail->pluginDefinitionId, Detail->supportsFindParam, Detail->bypass, Detail->smitted,
                        Detail->recallSafe, Detail->sideChainActive, Detail->tempoDisconnected, Detail->pluginStatus};
    std::lock_guard<std::mutex> hold(RoutedChainLock());
    auto& all = FourierPluginDetails();
    auto it = std::find_if(all.begin(), all.end(), [&](const tPluginDetailCopy& e) { return e.instance == *Instance; });
    // One record per instance: a later report overwrites the earlier one and a new instance is
    // appended.
    if (it != all.end()) *it = std::move(d);
    else all.push_back(std::move(d));
    PostLinkCall([] { FourierPluginFormCalls().PluginDetailsChanged(); });
}

void OnPluginInstancesChanged() {
    PostLinkCall([] { FourierPluginFormCalls().PluginInstancesChanged(); });
}

void OnChainModified(uint8_t Request) {
    MainThreadQueue().Post([Request] { FourierPluginFormCalls().RefreshPluginInstances(Request != 0); });
}

// The state and identifier change on the main thread, where the window reads them.
void OnTeleporterChanged(uint8_t State, const TUuid* Session, int32_t Status) {
    // Copied now, because the posted call runs later, when the library's pointer may no longer be
    // good. A null pointer gives an unset identifier.
    const TUuid session = Session ? *Session : TUuid{};
    MainThreadQueue().Post([State, session, Status] {
        FourierState().TeleporterSessionId = session;
        // Stored after the identifier: the state is atomic and read by another thread, which finds
        // this identifier already written once it sees this state.
        FourierState().TeleporterState = State;
        FourierPluginFormCalls().TeleporterChanged(Status);
    });
}

void ResetFourierLink() {
    // The thread goes first, since it calls through the library's entries; the state is put back
    // after that, when the thread can no longer use it.
    EndFourierThread();
    UnbindFourierRemoteLib();
    tFourierLinkState& s = FourierState();
    // The mutex and the atomics keep the struct from being assigned as a whole, so each field is
    // put back singly. A field added to tFourierLinkState needs a line here too.
    s.IntegrationEnabled = s.SessionSnapshotControl = false;
    s.LinkActive = 0;
    s.SyncError = 0;
    s.SyncErrorKind = fsNone;
    s.EngineIPAddress.clear();
    s.ConnectionOption = 0;
    {
        std::lock_guard<std::mutex> hold(s.ConnectionMutex);
        s.Connected = s.Connecting = 0;
    }
    s.ShowLoaded = 0;
    s.CurrentShowName.clear();
    s.Status = {};
    s.TempoTarget = {};
    s.StatusListeners = {};
    s.StatusListenerCount = 0;
    s.RendererState = 0;
    s.LastX = s.LastY = 0;
    s.PressSeen = false;
    s.LastPressTime = 0;
    s.ClickCount = 0;
    s.ReconnectDelayMs = 5000;
    s.TeleporterState = tsTeleporterIdle;
    s.TeleporterSessionId = {};
    FourierWindowHooks() = tFourierWindowHooks{};
    std::lock_guard<std::mutex> hold(RoutedChainLock());
    FourierRoutedChains().clear();
    FourierPluginDetails().clear();
}

} // namespace

tFourierLinkState& FourierLink() { return FourierState(); }

std::mutex& RoutedChainLock() {
    static std::mutex lock;
    return lock;
}
std::vector<tRoutedChainCopy>& FourierRoutedChains() {
    static std::vector<tRoutedChainCopy> chains;
    return chains;
}
std::vector<tPluginDetailCopy>& FourierPluginDetails() {
    static std::vector<tPluginDetailCopy> details;
    return details;
}
// Empties the chains and leaves the plug-in details as they are.
void FourierFreeRoutedChains() {
    std::lock_guard<std::mutex> hold(RoutedChainLock());
    FourierRoutedChains().clear();
}
bool FindFourierPluginDetail(const TUuid& Instance, tPluginDetailCopy& Detail) {
    std::lock_guard<std::mutex> hold(RoutedChainLock());
    for (const tPluginDetailCopy& d : FourierPluginDetails())
        if (d.instance == Instance) {
            // Copied out under the lock, so the caller keeps no reference into a vector that the
            // library's thread may change. Detail is left untouched when the instance is unknown.
            // The lock is not recursive: a caller must not hold it already.
            Detail = d;
            return true;
        }
    return false;
}

tFourierWindowHooks& FourierWindowHooks() {
    static tFourierWindowHooks hooks;
    return hooks;
}

const tFourierRemoteEvents& FourierConsoleEvents() {
    // Given by position, in the field order of tFourierRemoteEvents. The object is static, so its
    // address stays good for as long as the binding uses it.
    static const tFourierRemoteEvents events{&OnConnectionChanged, &OnSyncStateChanged, &OnRendererChanged,
                                             &OnRoutedChainsChanged, &OnPluginDetailChanged,
                                             &OnPluginInstancesChanged, &OnChainModified, &OnTeleporterChanged};
    return events;
}

// ---- Connection thread ----

tFourierConnectionThread::tFourierConnectionThread() {
    // Started in the body, not the initialiser list: Execute uses the semaphore and its lock,
    // which are declared after FThread and have to be built first.
    FThread.Start([this] { Execute(); });
}

// The flag is set before the signal. The thread either sees it at its check under FSemLock and
// returns, or has already counted itself as waiting and is released by the signal.
tFourierConnectionThread::~tFourierConnectionThread() {
    FThread.Terminate();
    SignalThreadEvent();
    FThread.WaitFor();
}

void tFourierConnectionThread::SignalThreadEvent() {
    std::lock_guard<std::mutex> hold(FSemLock);
    // semCount is 1 while the thread waits or is about to, and 0 otherwise. A signal at 0 is
    // dropped, which keeps the binary semaphore from being released twice.
    if (semCount > 0) {
        --semCount;
        FSemaphore.release();
    }
}

void tFourierConnectionThread::Execute() {
    tFourierLinkState& s = FourierState();
    auto connect = [&s] {
        if (RemoteLib().Usable(RemoteLib().Connect)) RemoteLib().Connect(RemoteLib().Handle, s.EngineIPAddress.c_str(), s.ConnectionOption);
    };
    // The first connection needs no signal; the loop then handles the losses.
    connect();
    for (;;) {
        {
            // Counted under the lock that a stop signals under, so that a stop is never missed.
            std::lock_guard<std::mutex> hold(FSemLock);
            if (FThread.Terminated()) return;
            ++semCount;
        }
        FSemaphore.acquire();
        // The delay gives the link time to come back by itself. It is skipped on a stop.
        if (!FThread.Terminated()) FThread.Sleep(s.ReconnectDelayMs);
        // Read here without the global thread reference, which a stop clears while it joins.
        bool connected = false;
        {
            std::lock_guard<std::mutex> hold(s.ConnectionMutex);
            connected = s.Connected == 1;
        }
        // On a stop this leads back to the check at the top, which returns. If the link came back
        // during the delay, the thread just waits for the next loss.
        if (FThread.Terminated() || connected) continue;
        // From here LinkReady refuses calls until a connection report sets the flag again. The old
        // connection is dropped before a new one is asked for.
        s.LinkActive = 0;
        if (RemoteLib().Usable(RemoteLib().Disconnect)) RemoteLib().Disconnect(RemoteLib().Handle);
        if (!FThread.Terminated()) connect();
    }
}

void SignalThreadEvent() {
    try {
        std::lock_guard<std::mutex> hold(FourierThreadLock());
        // Held for the whole call, so the thread object can't be destroyed in the middle of it.
        // The locks are taken in this order: FourierThreadLock, then the thread's FSemLock.
        if (auto& t = FourierThread()) t->SignalThreadEvent();
    } catch (const std::exception& e) {
        // The text is built now and copied into the posted call, since the exception is gone by
        // the time the main thread shows it.
        const std::string text = std::string("Exception in SignalThreadEvent: ") + e.what();
        MainThreadQueue().Post([text] { FormCalls().ShowInformation(text, 0); });
    }
}

// ---- Link and status ----

void StartFourierIntegration(const tFourierSettings& Settings) {
    tFourierLinkState& s = FourierState();
    // All settings are stored before the connection starts, because its thread reads the address
    // and the option without a lock.
    s.IntegrationEnabled = Settings.Enabled;
    s.SessionSnapshotControl = Settings.SessionSnapshotsEnabled;
    s.EngineIPAddress = Settings.IPAddress.substr(0, 255);
    s.ConnectionOption = Settings.ConnectionOption;
    // Done before the early return, so that a disabled integration also switches the snapshot
    // control off.
    UpdateTransformEngineSnapshotControl();
    if (!s.IntegrationEnabled) return;
    BindFourierRemoteLib(&FourierConsoleEvents());
    if (RemoteLib().Loaded) FourierStartConnection();
}

void FourierStartConnection() {
    if (FourierThread()) return;
    // The constructor already starts connecting, so it runs before the lock is taken; a library
    // report that needs the lock does not have to wait for it. A second call keeps the running
    // thread.
    auto thread = std::make_unique<tFourierConnectionThread>();
    std::lock_guard<std::mutex> hold(FourierThreadLock());
    FourierThread() = std::move(thread);
}

void StopFourierIntegration() {
    EndFourierThread();
    UnbindFourierRemoteLib();
    // Cleared after the join and the unbinding, because a connection report during the stop could
    // set it again. The stored settings stay as they are.
    FourierState().LinkActive = 0;
    std::lock_guard<std::mutex> hold(FourierState().ConnectionMutex);
    FourierState().Connected = FourierState().Connecting = 0;
}

bool FourierConnectionThreadRunning() { return FourierThread() != nullptr; }

// Returns 1 when connected, 2 while connecting and 0 otherwise. Connected wins if both bytes are
// set, and without a library or thread the bytes are not consulted.
int32_t FourierConnectionState() {
    if (!RemoteLib().Loaded || !FourierThread()) return 0;
    tFourierLinkState& s = FourierState();
    std::lock_guard<std::mutex> hold(s.ConnectionMutex);
    if (s.Connected != 0) return 1;
    return s.Connecting == 1 ? 2 : 0;
}

bool FourierIsConnected() {
    if (!RemoteLib().Loaded || !FourierThread()) return false;
    tFourierLinkState& s = FourierState();
    std::lock_guard<std::mutex> hold(s.ConnectionMutex);
    return s.Connected == 1;
}

// The byte as last reported, with no check of the library or the thread.
uint8_t FourierConnectedByte() {
    tFourierLinkState& s = FourierState();
    std::lock_guard<std::mutex> hold(s.ConnectionMutex);
    return s.Connected;
}

void FourierNetworkStatusChanged() {
    const int32_t state = FourierState().IntegrationEnabled ? FourierConnectionState() : 0;
    const tFourierWindowHooks& w = FourierWindowHooks();
    if (w.NetworkState) w.NetworkState(state);
    // While connecting, the renderer shows the same state 2 and the window is told that the
    // network is lost. Once connected, the library is asked for its state instead.
    if (state == 2) {
        if (w.RendererState) w.RendererState(state);
        if (w.NetworkLost) w.NetworkLost();
    }
    if (state == 1) FourierRequestState();
    if (w.SettingsSyncState) w.SettingsSyncState();
}

void FourierRendererStatusChanged() {
    const int32_t state = FourierState().IntegrationEnabled ? FourierConnectionState() : 0;
    // When connected, the renderer's state is not set here but requested from the library.
    // Otherwise it takes over the connection state, 0 or 2.
    if (state == 1) return FourierRequestState();
    FourierState().RendererState = state;
    if (FourierWindowHooks().RendererState) FourierWindowHooks().RendererState(state);
}

void FourierAddStatusListener(tFourierStatusListener Listener) {
    tFourierLinkState& s = FourierState();
    if (!Listener) return;
    for (int32_t i = 0; i < s.StatusListenerCount; ++i)
        if (s.StatusListeners[static_cast<size_t>(i)] == Listener) return;
    // Null and duplicate listeners have been turned away above. There is room for two; a third is
    // dropped without a sign.
    if (s.StatusListenerCount < static_cast<int32_t>(s.StatusListeners.size()))
        s.StatusListeners[static_cast<size_t>(s.StatusListenerCount++)] = Listener;
}

void FourierCallStatusListeners() {
    const tFourierLinkState& s = FourierState();
    const auto listeners = s.StatusListeners;
    for (int32_t i = 0; i < s.StatusListenerCount; ++i) listeners[static_cast<size_t>(i)]();
}

bool FourierSessionLinkOn(bool ForSave) {
    const tFourierLinkState& s = FourierState();
    return s.IntegrationEnabled && s.LinkActive.load() == 1 && s.SessionSnapshotControl &&
           (!ForSave || s.SyncError == 0);
}

void UpdateTransformEngineSnapshotControl() {
    const tFourierLinkState& s = FourierState();
    // LinkActive plays no part, so losing the connection alone does not change this. It has to be
    // called after a change to any of the three flags.
    SnapshotSettings().TransformEngineSnapshotControl =
        s.IntegrationEnabled && s.SessionSnapshotControl && s.SyncError == 0;
}

// ---- Show ----

std::string FourierShowName(const std::string& Path) {
    std::string name = ExtractConsoleFileName(Path);
    // "Main.ses" becomes "Main". A name that is just ".ses" stays whole, so it does not turn
    // empty, and ".SES" is not cut, since the comparison is case-sensitive.
    if (name.size() > 4 && name.ends_with(".ses")) name.resize(name.size() - 4);
    return name;
}

void FourierLoadShow(const std::string& FileName) {
    if (!LinkReady(RemoteLib().LoadShow)) return;
    const std::string name = FourierShowName(FileName);
    if (name.empty()) return;
    FourierState().ShowLoaded = 1;
    // File names are UTF-8 already.
    RemoteLib().LoadShow(RemoteLib().Handle, name.c_str(), LinkStatus());
    FourierState().CurrentShowName = name.substr(0, 255);
}

void FourierSaveShow(const std::string& FileName) {
    if (!LinkReady(RemoteLib().SaveShow)) return;
    const std::string name = FourierShowName(FileName);
    if (name.empty()) return;
    // Compared before CurrentShowName is overwritten. After loading "Main", saving as "Main2"
    // passes 1, and saving as "Main2" again passes 0.
    const uint8_t changed = name != FourierState().CurrentShowName ? 1 : 0;
    RemoteLib().SaveShow(RemoteLib().Handle, name.c_str(), changed, LinkStatus());
    FourierState().CurrentShowName = name.substr(0, 255);
}

void FourierNewShow(uint8_t Flag) {
    if (!LinkReady(RemoteLib().NewShow)) return;
    tFourierLinkState& s = FourierState();
    s.SyncError = 0;
    RemoteLib().NewShow(RemoteLib().Handle, Flag, LinkStatus());
    s.CurrentShowName = "_default";
    s.SyncErrorKind = fsNone;
    // Needs the cleared SyncError: an error left by the previous show had switched the control
    // off.
    UpdateTransformEngineSnapshotControl();
    MainThreadQueue().PostMessage(FourierShowChangedMessage, 0, 0);
}

void FourierSyncShow() {
    if (!LinkReady(RemoteLib().SyncShow)) return;
    // A show without an identifier gets one at its first synchronisation; later ones keep it.
    // FourierSyncSnapshots tests the same identifier to choose between the two kinds.
    FillFourierUuid(TransformData().FourierShowUuid);
    RemoteLib().SyncShow(RemoteLib().Handle, LinkStatus(), &TransformData().FourierShowUuid);
}

void FourierResyncShow() {
    if (LinkReady(RemoteLib().ResyncShow)) RemoteLib().ResyncShow(RemoteLib().Handle);
}

void FourierSyncSnapshots(uint8_t Flag) {
    // A show that already has an identifier is re-synchronised. Flag 1 or a missing identifier
    // leads to the full synchronisation.
    if (TransformData().FourierShowUuid.IsSet() && Flag != 1) FourierResyncShow();
    else FourierSyncShow();
}

void FourierSetSyncState(uint8_t Flag) {
    if (LinkReady(RemoteLib().SetSyncState)) RemoteLib().SetSyncState(RemoteLib().Handle, LinkStatus(), Flag);
}

void FourierRequestState() {
    if (LinkReady(RemoteLib().RequestState)) RemoteLib().RequestState(RemoteLib().Handle);
}

// ---- Snapshot cues ----

void FourierCreateSnapshotCue(int32_t Index, const std::string& Name, const std::string& Number, TUuid& Cue,
                              bool Insert) {
    PrepareFourierCue(Index, Cue);
    if (CueGateOpen(RemoteLib().InsertCue)) {
        const TUuid previous = FourierPreviousCue(Index);
        // The name is converted from Windows-1252 to UTF-8 while the number goes as it is. The
        // converted text is a temporary that lives until the call returns.
        RemoteLib().InsertCue(RemoteLib().Handle, Index, &previous, LinkStatus(), Win1252ToUtf8(Name).c_str(), Number.c_str(), &Cue);
    }
    PlaceFourierCue(Index, Cue, Insert);
}

void FourierCopySnapshotCue(int32_t Index, int32_t Source, const std::string& Name, const std::string& Number,
                            TUuid& Cue, bool Insert) {
    PrepareFourierCue(Index, Cue);
    if (CueGateOpen(RemoteLib().CopyCue)) {
        // Without an entry at the source there is no cue to copy from: the show's own stands in.
        const tFourierSnapshot* source = FourierCueEntry(Source);
        const TUuid from = source ? source->cueId : TransformData().FourierShowUuid;
        RemoteLib().CopyCue(RemoteLib().Handle, Index + 1, 0, &from, LinkStatus(), Win1252ToUtf8(Name).c_str(), Number.c_str(), &Cue);
    }
    PlaceFourierCue(Index, Cue, Insert);
}

void FourierUpdateSnapshot(int32_t Index, uint8_t IsCurrent, const std::string& Number) {
    if (!LinkReady(RemoteLib().UpdateCue)) return;
    // Uses the cue before Index to state the position. Without an entry at Index itself nothing is
    // sent.
    const TUuid previous = FourierPreviousCue(Index);
    if (const tFourierSnapshot* e = FourierCueEntry(Index))
        RemoteLib().UpdateCue(RemoteLib().Handle, Index, IsCurrent, &previous, Number.c_str(), LinkStatus(), &e->cueId);
}

void FourierRenameSnapshot(const tFourierSnapshot& Entry, const std::string& Name) {
    // Kept in a named string because the message holds just its address, which has to stay good
    // during the send.
    const std::string text = Win1252ToUtf8(Name);
    SendOne(RemoteLib().SendCueMessages, 9, tRenameCue{Entry.cueId, text.c_str()});
}

void FourierRecallSnapshot(int32_t Index) {
    if (!TransformData().SnapshotCues) return;
    // The payload is the list entry itself, so the layout of tFourierSnapshot is what the library
    // reads.
    if (const tFourierSnapshot* e = FourierCueEntry(Index)) SendOne(RemoteLib().SendCueMessages, 10, *e);
}

void FourierMoveSnapshot(int32_t From, int32_t To, const std::string& Number) {
    auto& cues = TransformData().SnapshotCues;
    if (!cues) return;
    // The list moves first, whatever the link does, and the numbering below works on the new
    // order.
    cues->MoveSnapshot(From, To);
    const tFourierSnapshot* moved = cues->GetEntry(To);
    if (!moved || !CueGateOpen(RemoteLib().SendCueMessages)) return;
    const TUuid cue = moved->cueId;
    if (From > To) {
        // Moving up from 3 to 1 in A B C D E gives A D B C E. D first gets major 1, minor "1",
        // between A and the rest, which frees its old number 4. Then E, C, B and D are numbered 5,
        // 4, 3 and 2.
        FourierNumberCue(cue, To, "1");
        FourierRenumberCuesFrom(To, FourierCueCount());
    } else {
        // Moving down from 1 to 3 gives A C D B E. B first gets major 4, minor "1", just after D,
        // which still has 4. Then A, C, D and B are numbered 1, 2, 3 and 4.
        FourierNumberCue(cue, To + 1, "1");
        FourierRenumberCuesTo(To);
    }
    const TCueNumber pair{cue, Number.c_str()};
    // Comes last, because the renumbering has just given the moved cue a plain number without a
    // minor part.
    FourierSetCueNumbers(&pair, 1);
}

void FourierDeleteSnapshot(int32_t Index) {
    if (Index < 0 || Index >= FourierCueCount()) return;
    const tFourierSnapshot* e = FourierCueEntry(Index);
    if (!e) return;
    // Copied before the removal, because e points at the very entry that goes.
    const TUuid cue = e->cueId;
    TransformData().SnapshotCues->RemoveSnapshotUuid(cue);
    if (!CueGateOpen(RemoteLib().DeleteCues)) return;
    RemoteLib().DeleteCues(RemoteLib().Handle, &cue, 1, LinkStatus());
    // Closes the gap: deleting index 1 of 5 leaves four cues, numbered 1 to 4 again.
    FourierRenumberCuesTo(FourierCueCount() - 1);
}

void FourierNumberCue(const TUuid& Cue, int32_t Major, const std::string& Minor) {
    // An empty minor part goes as a null pointer, the same form the two renumbering functions use
    // for a plain number.
    SendOne(RemoteLib().SendCueMessages, 12, TRenumberCue{Cue, Major, Minor.empty() ? nullptr : Minor.c_str()});
}

void FourierRenumberCuesFrom(int32_t From, int32_t Top) {
    if (!LinkReady(RemoteLib().RenumberCues)) return;
    std::vector<TRenumberCue> cues;
    int32_t major = Top;
    // Works from the last cue upwards, so a number is given up before the cue above takes it. The
    // last cue gets Top, and a missing entry uses up no number. A negative From counts as 0.
    for (int32_t i = FourierCueCount() - 1; i >= std::max(From, 0); --i)
        if (const tFourierSnapshot* e = FourierCueEntry(i)) cues.push_back({e->cueId, major--, nullptr});
    if (!cues.empty()) RemoteLib().RenumberCues(RemoteLib().Handle, cues.data(), static_cast<int32_t>(cues.size()), LinkStatus());
}

void FourierRenumberCuesTo(int32_t N) {
    if (!LinkReady(RemoteLib().RenumberCues)) return;
    std::vector<TRenumberCue> cues;
    // Works from the top downwards, the order that suits closing a gap. Numbers follow the
    // position, i + 1, so a missing entry leaves its number out. N past the end stops at the last
    // cue, and -1 sends nothing.
    for (int32_t i = 0; i <= std::min(N, FourierCueCount() - 1); ++i)
        if (const tFourierSnapshot* e = FourierCueEntry(i)) cues.push_back({e->cueId, i + 1, nullptr});
    if (!cues.empty()) RemoteLib().RenumberCues(RemoteLib().Handle, cues.data(), static_cast<int32_t>(cues.size()), LinkStatus());
}

void FourierSetCueNumbers(const TCueNumber* Pairs, int32_t Count) {
    if (LinkReady(RemoteLib().SetCueNumbers)) RemoteLib().SetCueNumbers(RemoteLib().Handle, Pairs, Count, LinkStatus());
}

// ---- Tempo and plug-in actions ----

void FourierSetTempo(int32_t BeatsPerMinute) {
    if (RemoteLib().Loaded) FourierSendTempo(static_cast<float>(BeatsPerMinute));
}

// Goes to the instance in TempoTarget, not to one the caller names.
void FourierSendTempo(float Tempo) { SendOne(RemoteLib().SendPluginMessages, 15, tTempoMessage{FourierState().TempoTarget, 0, Tempo}); }

void FourierSetTempoConnect(const TUuid& Instance, uint8_t Value) {
    SendFlagMessage(RemoteLib().SendPluginMessages, 16, Instance, Value);
}

void FourierSetRecallSafe(const TUuid& Instance, uint8_t Value, const TUuid& Template, uint8_t TemplateValue) {
    SendFlagMessage(RemoteLib().SendPluginMessages, 17, Instance, Value);
    // The same message type goes through a second entry for the template. Each send checks its own
    // entry, so one can go out without the other.
    SendFlagMessage(RemoteLib().SendPluginTemplateMessages, 17, Template, TemplateValue);
}

void FourierSetBypass(const TUuid& Instance, uint8_t Value) { SendFlagMessage(RemoteLib().SendPluginMessages, 18, Instance, Value); }

void FourierSetSmite(const TUuid& Instance, uint8_t Value) { SendFlagMessage(RemoteLib().SendPluginMessages, 19, Instance, Value); }

// The payload is the bare 4-byte value, without a struct around it.
void FourierSendTouchTurn(int32_t Value) { SendOne(RemoteLib().SendControlMessages, 2, Value); }

void FourierSelectChannel(int32_t SendIndex, int32_t ReturnIndex, uint8_t Flag) {
    if (LinkReady(RemoteLib().SelectChannel)) RemoteLib().SelectChannel(RemoteLib().Handle, SendIndex, ReturnIndex, Flag);
}

void FourierSelectPluginInstance(const TUuid* Instances, int32_t Count, uint8_t Flag) {
    if (LinkReady(RemoteLib().SelectPluginInstance)) RemoteLib().SelectPluginInstance(RemoteLib().Handle, Instances, Count, Flag);
}

void FourierStartPluginStream(const TUuid& Instance) {
    if (LinkReady(RemoteLib().StartPluginStream))
        RemoteLib().StartPluginStream(RemoteLib().Handle, &Instance, FourierPluginStreamPort, LinkStatus());
}

void FourierStopPluginStream(const TUuid& Instance) {
    if (LinkReady(RemoteLib().StopPluginStream)) RemoteLib().StopPluginStream(RemoteLib().Handle, &Instance);
}

void FourierSelectParameter(int32_t X, int32_t Y, uint16_t Stream, const TUuid& Instance) {
    if (LinkReady(RemoteLib().SelectParameter)) RemoteLib().SelectParameter(RemoteLib().Handle, X, Y, Stream, &Instance, LinkStatus());
}

void FourierSendMouseMove(uint16_t Stream, int32_t X, int32_t Y) {
    if (!LinkReady(RemoteLib().SendMouse)) return;
    const tMouseMove m{X, Y};
    // The 0 marks a move and has to match the payload struct; a button goes with 1. A move leaves
    // LastX and LastY alone, so clicks are measured from the last button event.
    RemoteLib().SendMouse(RemoteLib().Handle, Stream, 0, &m);
}

void FourierSendMouseButton(uint16_t Stream, uint8_t Button, uint8_t Press, int32_t X, int32_t Y) {
    if (!LinkReady(RemoteLib().SendMouse)) return;
    tFourierLinkState& s = FourierState();
    // Both axes include the limit: 16 pixels apart is near, 17 is not. X and Y serve the click
    // count alone, as the button message carries no position.
    const bool near = std::abs(s.LastX - X) <= DoubleClickPixels && std::abs(s.LastY - Y) <= DoubleClickPixels;
    s.LastX = X;
    s.LastY = Y;
    if (Press == 1) {
        const uint32_t now = Shared().ConsoleTickCounter.load();
        // Unsigned, so a wrap of the tick counter does no harm: from 4294967290 to 10 gives 16.
        // The first press takes the full window as elapsed and so counts as a single click.
        const uint32_t elapsed = s.PressSeen ? now - s.LastPressTime : DoubleClickTicks;
        // Presses at ticks 1000 and 1030 close together give 1, then 2; one at 1080 is exactly 50
        // later and starts again at 1. Quick presses go on to 3 and beyond.
        s.ClickCount = elapsed < DoubleClickTicks && near ? s.ClickCount + 1 : 1;
        s.LastPressTime = now;
        s.PressSeen = true;
    }
    // A release does not change the count, so it carries that of the press before it.
    const tMouseButton b{Button, Press, s.ClickCount};
    RemoteLib().SendMouse(RemoteLib().Handle, Stream, 1, &b);
}

// Wanted just for its initialiser, which registers the reset when the program starts; the value
// itself is not read.
[[maybe_unused]] const bool FourierLinkResetRegistered =
    RegisterUnitReset("RemoteDLLFourierWrapper", &ResetFourierLink, tResetPhase::Objects);

} // namespace zx
