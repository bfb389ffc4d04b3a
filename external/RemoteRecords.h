#pragma once
// The records that cross the boundary to the remote-control library, and the translation of
// the console's channels, controls and status codes into the library's numbers and back. The
// library never sees a 16-bit channel ID: a channel goes as a type and a logical number,
// the number raised by 20000 for a buss channel and by 30000 for an aux or group.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Globals_ControlIDs.h"

namespace zx {

class tChannel;

// The records are handed over by address as the library lays them out: packed, little-endian.
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)
struct tRemoteChannelRef {
    uint16_t Type = 0;
    uint16_t Number = 0;

    static constexpr size_t StoredSize = 4;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tRemoteChannelRef FromBytes(const uint8_t* b);
    // As one 32-bit value, low word first.
    uint32_t Value() const { return static_cast<uint32_t>(Type) | static_cast<uint32_t>(Number) << 16; }
    friend bool operator==(const tRemoteChannelRef&, const tRemoteChannelRef&) = default;
};

// The console's control ID as it goes to the library (Parameter, Module, Band, Channel, ChannelType).
using tRemoteControlID = tControlID;

struct tRemoteSocketRecord {
    uint8_t Band = 0;
    uint8_t Module = 0;
    uint8_t Parameter = 0;
    uint8_t Unused = 0;
    uint16_t Number = 0;   // logical channel number
    uint16_t Type = 0;     // channel type

    static constexpr size_t StoredSize = 8;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tRemoteSocketRecord FromBytes(const uint8_t* b);
    // The control named by the first three bytes, read back as Parameter, Module, Band.
    tControlID ControlID() const;
    friend bool operator==(const tRemoteSocketRecord&, const tRemoteSocketRecord&) = default;
};

// The route of a meter mapping: the route kind × 256, then socket type × 65536 + socket number.
struct tRemoteSocketRoute {
    int32_t Kind = 0;
    int32_t Socket = 0;
    static constexpr size_t StoredSize = 8;
    std::array<uint8_t, StoredSize> ToBytes() const;
};
#pragma pack(pop)
static_assert(sizeof(tRemoteChannelRef) == tRemoteChannelRef::StoredSize);
static_assert(sizeof(tRemoteControlID) == 5);
static_assert(sizeof(tRemoteSocketRecord) == tRemoteSocketRecord::StoredSize);
static_assert(sizeof(tRemoteSocketRoute) == tRemoteSocketRoute::StoredSize);

// One video port the library mapped (kept in memory only).
struct tVideoDataRec {
    uint16_t channel_id = 0;
    std::string port_name;
    uint8_t connected = 0;
    uint8_t mapped = 0;
    std::string RTSP_Path;
};

inline constexpr uint16_t RemoteBussNumberOffset = 20000;
inline constexpr uint16_t RemoteAuxGroupNumberOffset = 30000;

// The channel's own type and logical number, without the offsets.
tRemoteChannelRef PlainRemoteChannelRef(const tChannel& Channel);
// The reference the console sends for a channel and the control it is about.
tRemoteChannelRef MakeRemoteChannelRef(const tChannel& Channel, const tControlID& ControlID);
// The type and logical number a reference names once its offsets are taken off.
tRemoteChannelRef UnoffsetRemoteChannelRef(const tRemoteChannelRef& Ref);
// The channel a reference names in the current console; null when there is none.
tChannel* ResolveRemoteChannelRef(const tRemoteChannelRef& Ref);
// Controller values from the library for auxes, groups and matrixes address some input
// controls by the input module's numbers.
tControlID RemapRemoteInputControlID(const tControlID& ControlID);

// The channel types of a kind the library asks lists for; First 0 means none.
struct tRemoteKindTypes {
    uint8_t First = 0, Last = 0;
};
tRemoteKindTypes RemoteKindToChannelType(int32_t Kind);
int32_t RemoteKindChannelCount(int32_t Kind);

// Not sent: a system status item without a diagnostics node.
inline constexpr int32_t RemoteNodeNotSent = 19;
int32_t RemoteStatusNodeCode(int32_t Item);
int32_t RemoteHostStatusValue(int32_t Value);
int32_t RemoteDiscoveredStatusValue(int32_t Value);
int32_t RemoteMeterMonitoringCode(uint16_t BridgeMeterID);
bool RemoteSocketHasControl(const tChannel& Channel, int32_t Query);
int32_t RemoteSocketTypeCode(uint8_t SocketType);
int32_t RemoteSocketDirection(const tChannel& Channel, uint8_t Module, uint8_t Parameter);

} // namespace zx
