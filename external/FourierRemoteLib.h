#pragma once
// The transform.engine remote library: a table of optional entry points, the library's
// handle and its loaded flag. The console code never binds the table nor sets the handle or
// the flag itself: the integration stays idle until the library binding below does. Records
// that only the engine link reads or fills pass as their addresses.
#include <cstddef>
#include <cstdint>

#include "external/TransformData.h"

namespace zx {

// UDP port of a plug-in stream.
inline constexpr int32_t FourierPluginStreamPort = 54544;

// The library as the system names it (found beside the program, see platform/SharedLibraries.h).
inline constexpr const char* FourierRemoteLibraryName = "CorvexFourierRemoteLib.dll";

// The plug-in data the library fills and the plug-in window reads; packed as the library
// passes them (texts and arrays by address).
enum class PluginType : uint8_t { Noop, VST3, Clap };
enum MouseButtonType : uint8_t { buttonleft, buttonmiddle, buttonright };
enum MouseKeyPress : uint8_t { buttonup, buttondown };

#pragma pack(push, 1)
struct TPluginInfo {
    TUuid pluginTemplateId;
    TUuid pluginInstanceId;
};
struct TRoutedChain {
    TUuid id;
    TUuid chainDefinitionId;
    TUuid liveStructureId;
    uint32_t numPluginInstance;
    int16_t num;
    const char* name;
    const TPluginInfo* pluginInstanceInfo;
};
struct TPluginDetail {
    const char* name;
    const char* vendor;
    PluginType pluginType;
    TUuid pluginDefinitionId;
    bool supportsFindParam;
    bool bypass;
    bool smitted;
    bool recallSafe;
    bool sideChainActive;
    bool tempoDisconnected;
    int32_t pluginStatus;
};
#pragma pack(pop)
// The sizes of the 32-bit library, each address widened to this program's.
constexpr size_t AddressGrowth = sizeof(void*) - 4;
static_assert(sizeof(TPluginInfo) == 32);
static_assert(sizeof(TRoutedChain) == 62 + 2 * AddressGrowth);
static_assert(sizeof(TPluginDetail) == 35 + 2 * AddressGrowth);

// What the library reports to the console, from any thread of its own: the connection's
// state, the synchronisation state of show and cues, a renderer change, the routed chains
// (copied before the call returns), the details of one plug-in instance, the end of the details
// of a selected chain, a modified chain (Request: its plug-ins are to be asked for again), and
// the teleporter session's state with its identifier and a status to show (0: none).
struct tFourierRemoteEvents {
    void (*ConnectionChanged)(uint8_t Connected, uint8_t Connecting) = nullptr;
    void (*SyncStateChanged)(uint8_t Error, uint8_t Kind) = nullptr;
    void (*RendererChanged)() = nullptr;
    void (*RoutedChainsChanged)(const TRoutedChain* Chains, int32_t Count) = nullptr;
    void (*PluginDetailChanged)(const TUuid* Instance, const TPluginDetail* Detail) = nullptr;
    void (*PluginInstancesChanged)() = nullptr;
    void (*ChainModified)(uint8_t Request) = nullptr;
    void (*TeleporterChanged)(uint8_t State, const TUuid* Session, int32_t Status) = nullptr;
};

struct tCorvexFourierRemoteLib {
    // The console's status area of each call (it never reads it).
    using tStatus = uint8_t[16];

    using tConnect = int32_t(int32_t Handle, const char* Address, int32_t Option);
    using tHandleOnly = int32_t(int32_t Handle);
    using tStartPluginStream = int32_t(int32_t Handle, const TUuid* Instance, int32_t Port, uint8_t* Status);
    using tStopPluginStream = int32_t(int32_t Handle, const TUuid* Instance);
    using tSelectChannel = int32_t(int32_t Handle, int32_t SendIndex, int32_t ReturnIndex, uint8_t Flag);
    using tSelectPluginInstance = int32_t(int32_t Handle, const TUuid* Instances, int32_t Count, uint8_t Flag);
    using tSendMouse = int32_t(int32_t Handle, uint16_t Stream, int32_t Kind, const void* Record);
    using tSendMessages = int32_t(int32_t Handle, const void* Messages, int32_t Count, uint8_t* Status);
    using tBuildFragment = int32_t(const uint8_t* Datagram, int32_t Length, void* Fragment);
    using tDecodeFrame = int32_t(int32_t One, const uint8_t* Payload, int32_t Length, void* Frame);
    using tDeleteCues = int32_t(int32_t Handle, const TUuid* Cues, int32_t Count, uint8_t* Status);
    using tInsertCue = int32_t(int32_t Handle, int32_t Index, const TUuid* Previous, uint8_t* Status,
                               const char* Name, const char* Number, TUuid* Cue);
    using tCopyCue = int32_t(int32_t Handle, int32_t Position, int32_t Zero, const TUuid* Source, uint8_t* Status,
                             const char* Name, const char* Number, TUuid* Cue);
    using tUpdateCue = int32_t(int32_t Handle, int32_t Index, uint8_t IsCurrent, const TUuid* Previous,
                               const char* Number, uint8_t* Status, const TUuid* Cue);
    using tLoadShow = int32_t(int32_t Handle, const char* Show, uint8_t* Status);
    using tSaveShow = int32_t(int32_t Handle, const char* Show, uint8_t Changed, uint8_t* Status);
    using tSetSyncState = int32_t(int32_t Handle, uint8_t* Status, uint8_t Flag);
    using tNewShow = int32_t(int32_t Handle, uint8_t Flag, uint8_t* Status);
    using tSyncShow = int32_t(int32_t Handle, uint8_t* Status, const TUuid* Show);
    using tCreateUuid = int32_t(int32_t Handle, TUuid* Fresh);
    using tSelectParameter = int32_t(int32_t Handle, int32_t X, int32_t Y, uint16_t Stream, const TUuid* Instance,
                                     uint8_t* Status);
    using tRenumberCues = int32_t(int32_t Handle, const void* Cues, int32_t Count, uint8_t* Status);
    using tSetCueNumbers = int32_t(int32_t Handle, const void* Numbers, int32_t Count, uint8_t* Status);
    // The binding's own two: the library takes the console's events and gives its handle
    // (0: it cannot serve), and lets go of them before it is closed.
    using tOpenRemoteLib = int32_t(const tFourierRemoteEvents* Events);
    using tCloseRemoteLib = void(int32_t Handle);

    tConnect* Connect = nullptr;
    tHandleOnly* Disconnect = nullptr;
    tStartPluginStream* StartPluginStream = nullptr;
    tStopPluginStream* StopPluginStream = nullptr;
    tSelectChannel* SelectChannel = nullptr;
    tSelectPluginInstance* SelectPluginInstance = nullptr;
    tSendMouse* SendMouse = nullptr;
    tSendMessages* SendControlMessages = nullptr;
    tSendMessages* SendPluginMessages = nullptr;
    tSendMessages* SendCueMessages = nullptr;
    tSendMessages* SendPluginTemplateMessages = nullptr;
    tBuildFragment* BuildFragment = nullptr;
    tDecodeFrame* DecodeFrame = nullptr;
    tHandleOnly* ResyncShow = nullptr;
    tHandleOnly* RequestState = nullptr;
    tDeleteCues* DeleteCues = nullptr;
    tInsertCue* InsertCue = nullptr;
    tCopyCue* CopyCue = nullptr;
    tUpdateCue* UpdateCue = nullptr;
    tLoadShow* LoadShow = nullptr;
    tSaveShow* SaveShow = nullptr;
    tSetSyncState* SetSyncState = nullptr;
    tNewShow* NewShow = nullptr;
    tSyncShow* SyncShow = nullptr;
    tCreateUuid* CreateUuid = nullptr;
    tSelectParameter* SelectParameter = nullptr;
    tRenumberCues* RenumberCues = nullptr;
    tSetCueNumbers* SetCueNumbers = nullptr;

    int32_t Handle = 0;
    bool Loaded = false;

    // An entry the engine link may call: bound, with the library loaded and a handle.
    template <class F> bool Usable(F* Entry) const { return Entry != nullptr && Loaded && Handle != 0; }
};

// The program's one table, unbound at start.
tCorvexFourierRemoteLib& CorvexFourierRemoteLib();

// Opens the library beside the program, binds every entry it has by its name and, when it
// gives a handle for Events, sets the handle and the loaded flag. A library that is missing,
// cannot be loaded or gives no handle leaves the table unbound (the reason in the log).
bool BindFourierRemoteLib(const tFourierRemoteEvents* Events);
// Lets the library go (the engine link's thread stopped first) and unbinds the table.
void UnbindFourierRemoteLib();

} // namespace zx
