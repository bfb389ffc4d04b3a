#pragma once
// How the console talks to outside devices: protocol records (one console command bound to
// one outside protocol, with its send and receive texts) and their persistent list, and the
// connection records of the outside devices with the functions that read and change them in
// the bridge's connection list.
#include <array>
#include <bit>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PXLists.h"
#include "platform/ShortString.h"

namespace zx {

// Protocol types, the same numbering in protocol and connection records.
inline constexpr uint8_t ptOSC = 0;
inline constexpr uint8_t ptMIDI = 1;
inline constexpr uint8_t ptRoss = 2;
inline constexpr uint8_t ptHUI = 3;

// One binding. The first 16 bytes are stored as one block; the two texts follow it.
struct tProtocolRec {
    uint8_t ProtocolType = 0;
    uint8_t DataType = 0;       // 0 integer, 1 floating point
    uint16_t Flags = 0;         // bit 0 enabled, bit 1 an OSC binding
    uint16_t StartChannel = 0;
    uint16_t ChannelCount = 0;
    float MinValue = 0;
    float MaxValue = 0;
    std::string Data;           // send text
    std::string RxData;         // receive text; empty: the same as Data

    static constexpr size_t BlockSize = 16;
    std::array<uint8_t, BlockSize> BlockBytes() const;
    void SetBlockBytes(const uint8_t* b);
};
using pProtocolRec = tProtocolRec*;

// The protocol records of one command; owns them.
class tProtocolList : public tPXList<tProtocolRec> {
public:
    explicit tProtocolList(int aCapacity = 1, const std::string& aDescription = "ProtocolList");
    // A list read from the stream; the record layout follows the stream's file version.
    explicit tProtocolList(tPXStream& S);

    // A new enabled record (StartChannel 1, ChannelCount 0) appended.
    pProtocolRec AddProtocol(uint8_t ProtocolType, uint8_t DataType, float MinValue, float MaxValue,
                             const std::string& Data, const std::string& RxData);
    // Null outside 0..Count-1.
    pProtocolRec Protocol(int Index) const;
    // The first record of the type, or null.
    pProtocolRec GetProtocol(uint8_t ProtocolType) const;
    uint16_t AllFlags() const;
    // The receive text of the record (its send text when empty); "" for null.
    static std::string RxCommand(const tProtocolRec* Protocol);

    std::unique_ptr<tProtocolRec> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tProtocolRec& Item) const override;
    std::string ClassName() const override { return "tProtocolList"; }
};

// From this file version on a stored protocol record carries its receive text.
inline constexpr uint16_t ProtocolRxDataVersion = 712;

// ---- Connection records ----

// Flag bits of a connection.
inline constexpr uint16_t cfEnabled = 0;
inline constexpr uint16_t cfOtherOSC = 1;
inline constexpr uint16_t cfMode = 3;
inline constexpr uint16_t cfKLANG = 4;
inline constexpr uint16_t cfMacroOSC = 5;
inline constexpr uint16_t cfZurozu = 6;
inline constexpr uint16_t cfBundles = 7;
inline constexpr uint16_t cfMurren = 8;

// A little-endian number kept as its bytes, so that a record holding it is laid out byte for
// byte as it is shared (no alignment, no padding).
template <class T> class tLEField {
public:
    tLEField(T v = 0) { Set(v); }
    operator T() const {
        T v;
        std::memcpy(&v, FBytes, sizeof v);
        return v;
    }
    tLEField& operator=(T v) { Set(v); return *this; }
    tLEField& operator|=(T v) { Set(static_cast<T>(T(*this) | v)); return *this; }
    tLEField& operator&=(T v) { Set(static_cast<T>(T(*this) & v)); return *this; }

private:
    void Set(T v) { std::memcpy(FBytes, &v, sizeof v); }
    uint8_t FBytes[sizeof(T)];
};
static_assert(std::endian::native == std::endian::little, "shared records are little-endian");

// One outside device, laid out byte for byte as the bridge shares it (83 bytes): the bridge's
// list holds these records themselves.
struct tConnectionRec {
    tShortString<31> Name;
    tShortString<15> IPAddress;
    tLEField<int32_t> SendPort;
    tLEField<int32_t> ReceivePort;
    tLEField<int32_t> DeviceID;
    tLEField<uint16_t> Flags;
    uint8_t ProtocolType = 0;
    tLEField<int32_t> MissedAYTs;
    // Run-time objects of the bridge; this program never reads them.
    std::array<uint8_t, 16> RunTime{};

    static constexpr size_t StoredSize = 83;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tConnectionRec FromBytes(const uint8_t* b);

    bool Has(uint16_t Bit) const { return Bit <= 15 && (Flags & (1u << Bit)) != 0; }
};
static_assert(sizeof(tConnectionRec) == tConnectionRec::StoredSize && alignof(tConnectionRec) == 1);
using pConnectionRec = tConnectionRec*;

// The bridge's list of connections as the bridge lays it out (92 bytes used): the addresses of its
// records, their count and the room for them; the fields kept for it; and the copy of the Ross
// device's name, address and ports. The records and the address array are C heap blocks
// (malloc), so that the bridge and the program may each add and free them. A list the program
// makes itself (while the bridge is absent, and in tests) frees them when it goes.
struct tConnectionList {
    tConnectionRec** Records = nullptr;
    int32_t RecordCount = 0;
    int32_t RecordCapacity = 0;
    uint16_t ProtocolsInUse = 0;
    bool TabletConnectionEnabled = false;
    uint8_t Reserved1 = 0;
    uint16_t RossConnectionFlags = 0;
    std::array<uint8_t, 14> Reserved2{};
    tShortString<31> RossName;
    tShortString<15> RossIPAddress;
    int32_t RossSendPort = 0;
    int32_t RossReceivePort = 0;

    tConnectionList() = default;
    tConnectionList(tConnectionList&& Other) noexcept;
    tConnectionList& operator=(tConnectionList&& Other) noexcept;
    tConnectionList(const tConnectionList&) = delete;
    tConnectionList& operator=(const tConnectionList&) = delete;
    ~tConnectionList();

    int Count() const { return RecordCount; }
    // Frees every record and the address array.
    void Clear();
};
static_assert(offsetof(tConnectionList, ProtocolsInUse) == 16 && offsetof(tConnectionList, RossName) == 36 &&
              offsetof(tConnectionList, RossIPAddress) == 68 && offsetof(tConnectionList, RossSendPort) == 84 &&
              offsetof(tConnectionList, RossReceivePort) == 88 && sizeof(tConnectionList) == 96);

struct TAdjacentDeviceIDs {
    int32_t Lower = -1;
    int32_t Higher = -1;
};

// The connection list: the bridge's own while its library is present and hands it out
// (owned by the library, never freed here), else one the program keeps.
tConnectionList& OSCConnectionsList();

pConnectionRec GetConnection(tConnectionList& List, int Index);
// A new zero-filled record appended.
pConnectionRec AddConnection(tConnectionList& List);
// The record at Index freed and taken out; nothing outside the list.
void RemoveConnection(tConnectionList& List, int Index);
int IndexOfConnection(const tConnectionList& List, const tConnectionRec* Rec);
void SetConnectionEnabled(tConnectionList& List, int Index, bool Enable);
std::bitset<256> ZurozuDeviceIDs(tConnectionList& List, bool OnlyEnabled);
int32_t FreeDeviceID(tConnectionList& List, uint16_t Bit);
int32_t FreeMacroOSCDeviceID(tConnectionList& List);
int32_t FreeZurozuDeviceID(tConnectionList& List);
pConnectionRec FindConnectionWithFlag(tConnectionList& List, uint8_t ProtocolType, uint16_t Bit);
int FindEnabledZurozuConnection(tConnectionList& List, int32_t DeviceID);
int FindMurrenConnection(tConnectionList& List);
TAdjacentDeviceIDs FindAdjacentConnectionIDs(tConnectionList& List, int32_t DeviceID);

} // namespace zx
