#pragma once
// The maker's remote-control library, bound late: its entry points in binding order, the four
// callback tables the console hands it when the interface is created, the loaded flags and the
// interface handle. C calling convention; 32-bit integers; flags 0 or -1; texts as UTF-8 bytes
// without terminator plus their byte length. Every handle of a library object (surface, vector,
// list, target, node, container) is a 32-bit value the library chose.
#include <cstdint>
#include <string>

#include "external/RemoteRecords.h"

namespace zx {

// The library as the system names it (found beside the program, see platform/SharedLibraries.h).
inline constexpr const char* CorvexRemoteLibraryName = "CorvexRemoteLib.dll";
inline constexpr int32_t RemoteBindingVersion = 205;

using tRemoteHandle = int32_t;
using tRemoteRef = const tRemoteChannelRef*;
using tRemoteCtl = const tRemoteControlID*;
using tRemoteSocket = const tRemoteSocketRecord*;

// ---- The callback tables (what each entry does is the callbacks' unit's) ----

extern "C" {
struct tRemoteCommandCallbacks {
    float (*GetControllerValue)(tRemoteRef Ref, tRemoteCtl Ctl);
    int32_t (*SetControllerValue)(int32_t Surface, tRemoteRef Ref, tRemoteCtl Ctl, float Value);
    int32_t (*GetControllerText)(tRemoteRef Ref, tRemoteCtl Ctl, tRemoteHandle Target);
    void (*ExecuteCommand)(int32_t ID, int32_t SubID, int32_t Index, int32_t Value);
    void (*ExecuteStringCommand)(int32_t ID, int32_t SubID, int32_t Index, const char* Text, int32_t Length);
    void (*ProcessingButton)(int32_t Surface, int32_t Button, int32_t Kind);
    int32_t (*ChannelSelect)(int32_t Surface, int32_t Strip, int32_t Flag);
    int32_t (*AssignStrip)(int32_t Surface, int32_t Strip);
    int32_t (*ClearSoloList)(int32_t List);
    tRemoteHandle (*ChannelVector)(int32_t Kind);
    tRemoteHandle (*MultiMembers)(int32_t Number);
    int32_t (*MultiTopMember)(int32_t Number);
    tRemoteHandle (*ControlGroupMembers)(int32_t Number);
    int32_t (*GroupMember)(int32_t Number, int32_t Position);
    tRemoteHandle (*GroupMembers)(int32_t Number);
    tRemoteHandle (*SoloList)(int32_t List);
    int32_t (*AuxSendTarget)(tRemoteRef First, tRemoteRef Second, tRemoteChannelRef* Target);
    int32_t (*AuxSendNode)(int32_t Screen, tRemoteRef First, tRemoteRef Second, int32_t Request);
    int32_t (*Constant4)();
    int32_t (*StereoMode)(tRemoteRef Ref);
    int32_t (*LogicalNumber)(tRemoteRef Ref);
    uint16_t (*ChannelID)(tRemoteRef Ref);
    void (*QueueControllerMeter)(tRemoteRef Ref, tRemoteCtl Ctl);
    void (*LibraryLog)(int32_t Level, int32_t Length, const char* Text);
    void (*Consoles)(tRemoteHandle Target);
    int32_t (*Settings)(uint8_t* Record, int32_t Size);
    void (*RestartMeterMapping)();
    void (*ConsoleOvers)();
    int32_t (*Presets)();
    void (*PresetCommand200)(tRemoteRef Ref, int32_t Value);
    void (*PresetCommand204)(tRemoteRef Ref, int32_t Value);
    int32_t (*ConstantMinus1)();
    int32_t (*ConstantFalse)();
    int32_t (*NetworkAdapters)(tRemoteHandle Target);
};
struct tRemoteSurfaceCallbacks {
    tRemoteHandle (*BankIDVector)();
    tRemoteHandle (*Surface)(int32_t Surface);
    void (*BankSwitch)(int32_t Surface, int32_t Layer, int32_t Bank);
    void (*LayerSwitch)(int32_t Surface, int32_t Layer);
    void (*BankButton)(int32_t Surface, int32_t Layer, int32_t Bank, int32_t Type);
    void (*LayerButton)(int32_t Surface, int32_t Layer, int32_t Type);
    void (*TouchModeChanged)(int32_t Surface, int32_t Mode);
    void (*ViewModeChanged)(int32_t Surface, int32_t Mode);
};
struct tRemoteSocketCallbacks {
    tRemoteHandle (*RouteVector)(tRemoteSocketRecord* Request);
    int32_t (*Details)(tRemoteSocket Request, tRemoteHandle Target);
    int32_t (*LogicalNumber)(tRemoteSocket Request);
    int32_t (*LogicalNumber2)(tRemoteSocket Request);
    int32_t (*SocketName)(tRemoteSocket Request, tRemoteHandle Target);
    int32_t (*HasControl)(tRemoteSocket Request, int32_t Query);
    float (*GainRange)(tRemoteSocket Request);
    int32_t (*IOPorts)(tRemoteHandle Target);
    // The record holds the receiver's bank (16 bits at 0) and number (16 bits at 4).
    int32_t (*Receiver)(void* Record);
};
struct tRemoteVideoCallbacks {
    uint8_t (*Echo)(uint8_t Value);
    void (*ClearMaps)();
    void (*AddMapping)(int32_t Key, int32_t Kind, int32_t Index, int32_t Connected, int32_t Mapped, const char* Text,
                       int32_t Length);
    void (*RefreshButtons)();
};
}
static_assert(sizeof(tRemoteCommandCallbacks) == 34 * sizeof(void*));
static_assert(sizeof(tRemoteSurfaceCallbacks) == 8 * sizeof(void*));
static_assert(sizeof(tRemoteSocketCallbacks) == 9 * sizeof(void*));
static_assert(sizeof(tRemoteVideoCallbacks) == 4 * sizeof(void*));

struct tRemoteCallbackTables {
    tRemoteCommandCallbacks Commands{};
    tRemoteSurfaceCallbacks Surfaces{};
    tRemoteSocketCallbacks Sockets{};
    tRemoteVideoCallbacks Video{};
};

// ---- The library's entry points ----

// Name, result and arguments of each entry, in binding order; the last is this program's own
// (a surface's current bank into the bank-ID vector), bound after the others.
#define ZX_CORVEX_REMOTE_ENTRIES(X)                                                                              \
    X(CreateRemoteInterface, tRemoteHandle, const tRemoteCommandCallbacks*, const tRemoteSurfaceCallbacks*,      \
      const tRemoteSocketCallbacks*, const tRemoteVideoCallbacks*)                                               \
    X(DeleteRemoteInterface, void, tRemoteHandle)                                                                \
    X(SendControllerFloat, void, tRemoteHandle, tRemoteRef, tRemoteCtl, float, int32_t)                         \
    X(SendControllerRoute, void, tRemoteHandle, tRemoteRef, tRemoteCtl, const tRemoteSocketRoute*)              \
    X(SendControllerString, void, tRemoteHandle, tRemoteRef, tRemoteCtl, int32_t, const char*)                  \
    X(SetLogLevel, void, tRemoteHandle, int32_t)                                                                 \
    X(QueueMeter, void, tRemoteHandle, tRemoteRef, tRemoteCtl, uint8_t, uint8_t)                                \
    X(SendMeters, void, tRemoteHandle)                                                                           \
    X(StartMeterMapping, void, tRemoteHandle)                                                                    \
    X(AddMeterMapping, void, tRemoteHandle, tRemoteRef, tRemoteCtl, const tRemoteSocketRoute*, int32_t, int32_t) \
    X(FinishMeterMapping, void, tRemoteHandle)                                                                   \
    X(ReceiveMeterDataBlock, void, tRemoteHandle, const uint32_t*, int32_t)                                      \
    X(SendCommand, void, tRemoteHandle, int32_t, int32_t, int32_t, int32_t)                                      \
    X(SendStringCommand, void, tRemoteHandle, int32_t, int32_t, int32_t, int32_t, const char*)                   \
    X(SwitchActiveBank, void, tRemoteHandle, int32_t)                                                            \
    X(ApplicationIdle, void, tRemoteHandle)                                                                      \
    X(StripSelectionChange, void, tRemoteHandle, const uint8_t*, int32_t)                                        \
    X(SendLayout, void, tRemoteHandle)                                                                           \
    X(RestructureStarted, void, tRemoteHandle, int32_t)                                                          \
    X(RestructureFinished, void, tRemoteHandle, int32_t)                                                         \
    X(ConsoleLockedStateChanged, void, tRemoteHandle, int32_t)                                                   \
    X(ConsoleDiagnosticsChanged, void, tRemoteHandle)                                                            \
    X(ConsolePrimaryModeChanged, void, tRemoteHandle, int32_t)                                                   \
    X(SendConsoleOvers, void, tRemoteHandle, tRemoteHandle)                                                      \
    X(FillVersionInfo, int32_t, int32_t*, int32_t*, int32_t*, int32_t*)                                          \
    X(GetBindingVersion, int32_t)                                                                                \
    X(CreateRemoteBankIDVector, tRemoteHandle, int32_t)                                                          \
    X(DeleteRemoteBankIDVector, void, tRemoteHandle)                                                             \
    X(CreateBankID, tRemoteHandle, int32_t, int32_t, int32_t, int32_t)                                           \
    X(DeleteBankID, void, tRemoteHandle)                                                                         \
    X(CreateRemoteChannelVector, tRemoteHandle, int32_t)                                                         \
    X(AddRemoteChannelToChannelVector, void, tRemoteHandle, tRemoteRef)                                          \
    X(AddHostConsoleInfo, tRemoteHandle, tRemoteHandle, const char*, const char*)                                \
    X(AddDiscoveredConsoleInfo, tRemoteHandle, tRemoteHandle, const char*, const char*, int32_t)                 \
    X(AddDiagnosticsNode, void, tRemoteHandle, int32_t, int32_t)                                                 \
    X(CreateConsoleOvers, tRemoteHandle)                                                                         \
    X(DeleteConsoleOvers, void, tRemoteHandle)                                                                   \
    X(AddNetworkAdapter, void, tRemoteHandle, int32_t, const char*, int32_t)                                     \
    X(CreatePresetsList, tRemoteHandle)                                                                          \
    X(AddPresetGroups, void, tRemoteHandle, int32_t, const char*, int32_t)                                       \
    X(AddPresets, void, tRemoteHandle, int32_t, int32_t, const char*, int32_t, const char*, int32_t, const char*, \
      int32_t, int32_t, int32_t)                                                                                 \
    X(SendPreset, void, tRemoteHandle, tRemoteHandle)                                                            \
    X(EndPreset, int32_t, tRemoteHandle)                                                                         \
    X(StartVideoInterface, void, tRemoteHandle, int32_t, const char*)                                            \
    X(StopVideoInterface, void, tRemoteHandle)                                                                   \
    X(CreatePortOutputsContainerInterface, tRemoteHandle)                                                        \
    X(AddOutputPortMapping, void, tRemoteHandle, int32_t)                                                        \
    X(RouteVideoPortMapping, void, tRemoteHandle, int32_t, tRemoteHandle)                                        \
    X(AddConsoleChannelStripOver, void, tRemoteHandle, int32_t, int32_t, int32_t, int32_t)                       \
    X(AddIOPort, void, tRemoteHandle, int32_t, int32_t, const char*, int32_t)                                    \
    X(AddIODevice, void, tRemoteHandle, int32_t, int32_t, const char*, int32_t)                                  \
    X(AddIODeviceCard, void, tRemoteHandle, int32_t, int32_t, const char*, int32_t)                              \
    X(AddIOCardSocket, void, tRemoteHandle, tRemoteSocket)                                                       \
    X(AddZurozuDeviceInfo, void, void*, const char*, const char*, int32_t, int32_t, int32_t, int32_t, int32_t,   \
      int32_t, int32_t)                                                                                          \
    X(CreateRemoteSocketRouteVector, tRemoteHandle)                                                              \
    X(DeleteSocketRouteVector, void, tRemoteHandle)                                                              \
    X(AddSocketRouteToVector, void, tRemoteHandle, tRemoteSocket)                                                \
    X(SetSocketDirection, void, tRemoteHandle, int32_t)                                                          \
    X(SetSocketType, void, tRemoteHandle, int32_t)                                                               \
    X(SetSocketNumber, void, tRemoteHandle, int32_t)                                                             \
    X(SetSocketName, void, tRemoteHandle, int32_t, const char*)                                                  \
    X(AppendRemoteString, void, tRemoteHandle, const char*, int32_t)                                             \
    X(CreateRemoteSurface, tRemoteHandle, int32_t, int32_t)                                                      \
    X(SetRemoteSurfaceName, void, tRemoteHandle, int32_t, const char*)                                           \
    X(SetRemoteSurfaceBankSwitcherOptions, void, tRemoteHandle, int32_t)                                         \
    X(SetRemoteSurfaceBankSwitcherMode, void, tRemoteHandle, int32_t)                                            \
    X(AddRemoteSurfaceLayer, void, tRemoteHandle, int32_t, int32_t, int32_t, int32_t)                            \
    X(SetRemoteLayerType, void, tRemoteHandle, int32_t)                                                          \
    X(SetRemoteLayerName, void, tRemoteHandle, int32_t, const char*)                                             \
    X(SetRemoteLayerExcluded, void, tRemoteHandle, int32_t)                                                      \
    X(AddRemoteLayerBank, void, tRemoteHandle, int32_t, uint32_t, int32_t, int32_t)                              \
    X(SetRemoteBankName, void, tRemoteHandle, int32_t, const char*)                                              \
    X(SetRemoteBankSubName, void, tRemoteHandle, int32_t, const char*)                                           \
    X(AddRemoteBankChannel, void, tRemoteHandle, int32_t, int32_t, int32_t, tRemoteRef)                          \
    X(SetMeterBridgeRemoteUrl, void, tRemoteHandle, int32_t, const char*)                                        \
    X(SetRemoteMeterMonitoringMode, void, tRemoteHandle, int32_t, int32_t)                                       \
    X(AddLeftMasterBank, void, tRemoteHandle, int32_t)                                                           \
    X(AddRightMasterBank, void, tRemoteHandle, int32_t)                                                          \
    X(EndAddLeftRightMasterBank, void, tRemoteHandle)                                                            \
    X(StartMeterBridgeBank, void, tRemoteHandle, int32_t, int32_t, int32_t)                                      \
    X(EndMeterBridgeBank, void, tRemoteHandle)                                                                   \
    X(FinalizeRemoteSurface, void, tRemoteHandle)                                                                \
    X(DeleteRemoteSurface, void, tRemoteHandle)                                                                  \
    X(AddRemoteBankIDToVector, void, tRemoteHandle, int32_t, int32_t, int32_t, int32_t)

inline constexpr int32_t CorvexRemoteEntryCount = 84;   // the library's 83 and this program's one

struct tCorvexRemoteLib {
#define ZX_REMOTE_ENTRY_TYPE(Name, Result, ...) using t##Name = Result(__VA_ARGS__);
    ZX_CORVEX_REMOTE_ENTRIES(ZX_REMOTE_ENTRY_TYPE)
#undef ZX_REMOTE_ENTRY_TYPE
#define ZX_REMOTE_ENTRY_FIELD(Name, ...) t##Name* Name = nullptr;
    ZX_CORVEX_REMOTE_ENTRIES(ZX_REMOTE_ENTRY_FIELD)
#undef ZX_REMOTE_ENTRY_FIELD

    // The interface the library created; every outgoing call passes it first.
    tRemoteHandle Interface = 0;
};

// The process-wide state of the remote interface, all clear at start.
struct tRemoteLibState {
    bool RemoteLibEnabled = false;     // the remote interface is wanted
    bool RemoteLibBound = false;       // every entry point is bound
    bool RemoteLibLoaded = false;      // the interface exists: outgoing calls go out
    bool RemoteMetersEnabled = false;  // meters may be sent
    std::string RemoteLibVersionText;
};

tCorvexRemoteLib& CorvexRemoteLib();
tRemoteLibState& RemoteLibState();

// The program folder's library file, the one file ever loaded.
std::string CorvexRemoteLibFileName();
bool CorvexRemoteLibPresent();

// The binding version of the library file: loaded, asked and let go again; -1 when it cannot be
// loaded, -2 when it has no GetBindingVersion.
int32_t GetRemoteBindingVersion();
// Binds every entry (at once true when bound already); a wrong version, a library that cannot
// be loaded or a missing name gives false, each with the log lines of its path.
bool LoadDLL();
// "major.minor.release.build" from the library; empty unbound or when it fails.
std::string GetRemoteLibVersionText();

// Builds the callback tables (a fresh set each time: the library keeps the addresses) and creates
// the interface with them; the handle is kept. Bound only.
tRemoteHandle CreateRemoteLibInterface();
// The tables the last creation handed over; null before.
const tRemoteCallbackTables* RemoteCallbackTables();

// Bound and the interface created: the state the hub's calls test first. Tests load the stand-in
// with it; the start-up path is LoadRemoteDLLWrapper.
bool RemoteInterfaceUsable();
bool BindRemoteInterfaceForTests();

// The library's flags: -1 true, 0 false.
inline int32_t RemoteFlag(bool b) { return b ? -1 : 0; }

} // namespace zx
