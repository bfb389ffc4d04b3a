#pragma once
// The transform.engine remote library: a table of optional entry points, the library's
// handle and its loaded flag. The console never binds the table nor sets the handle or the
// flag: the integration stays idle until a library binding does. Records that only the
// engine link reads or fills pass as their addresses.
#include <cstdint>

#include "external/TransformData.h"

namespace zx {

// UDP port of a plug-in stream.
inline constexpr int32_t FourierPluginStreamPort = 54544;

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

} // namespace zx
