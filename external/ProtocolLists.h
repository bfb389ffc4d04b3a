#pragma once
// How the console talks to outside devices: protocol records (one console command bound to
// one outside protocol, with its send and receive texts) and their persistent list, and the
// connection records of the outside devices with the functions that read and change them in
// the bridge's connection list.
#include <array>
#include <bitset>
#include <cstdint>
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

// One outside device, laid out byte for byte as the bridge shares it (83 bytes).
struct tConnectionRec {
    tShortString<31> Name;
    tShortString<15> IPAddress;
    int32_t SendPort = 0;
    int32_t ReceivePort = 0;
    int32_t DeviceID = 0;
    uint16_t Flags = 0;
    uint8_t ProtocolType = 0;
    int32_t MissedAYTs = 0;
    // Run-time objects of the bridge; this program never reads them.
    std::array<uint32_t, 4> RunTime{};

    static constexpr size_t StoredSize = 83;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tConnectionRec FromBytes(const uint8_t* b);

    bool Has(uint16_t Bit) const { return Bit <= 15 && (Flags & (1u << Bit)) != 0; }
};
using pConnectionRec = tConnectionRec*;

// The bridge's list of connections with the three fields kept for it.
struct tConnectionList {
    std::vector<std::unique_ptr<tConnectionRec>> Items;
    uint16_t ProtocolsInUse = 0;
    bool TabletConnectionEnabled = false;
    uint16_t RossConnectionFlags = 0;

    int Count() const { return static_cast<int>(Items.size()); }
};

struct TAdjacentDeviceIDs {
    int32_t Lower = -1;
    int32_t Higher = -1;
};

// The connection list the bridge hands out (this program's stand-in for it).
tConnectionList& OSCConnectionsList();

pConnectionRec GetConnection(tConnectionList& List, int Index);
pConnectionRec AddConnection(tConnectionList& List);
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
