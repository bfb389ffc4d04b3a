#pragma once
// Socket IDs and ports, the rack table (50 records of 210 bytes stored whole with the
// session) and its upgrade from older layouts, the socket group lists, the list of Optocore
// racks, the names and types of sockets and racks, and the queries about a socket or rack.
//
// A socket ID is port × 256 + card × 8 + index: card (bits 3..7) the zero-based card slot,
// index (bits 0..2) the socket within the card.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Names.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/PXLists.h"
#include "platform/ShortString.h"

namespace zx {

class tConsole;

// ---- Ports (the same numbers are the channel types of the socket channels) ----

// ---- Rack records ----

inline constexpr int32_t RackCount = 50;          // rack 0 = the local I/O, racks 1..49
inline constexpr size_t RackRecSize = 210;
inline constexpr size_t RackTableSize = RackCount * RackRecSize;
inline constexpr int32_t RackCardSlots = 8;        // input and output slots each

// State flag bits (record byte 4).
inline constexpr uint8_t rsLinked = 0x01;
inline constexpr uint8_t rsPresent = 0x02;
inline constexpr uint8_t rsDualPort = 0x20;

// Stream code of a stage rack with an AVB interface.
inline constexpr uint8_t AVBStreamCode = 57;

struct tRackCardSlot {
    uint8_t CardType = 0;      // the socket type of its sockets, 0 = empty
    uint8_t FirstSocket = 0;   // first socket number shown for the card
    uint8_t Setting = 0;       // setting nibbles of some cards
    uint8_t Spare = 0;
    uint8_t Flags = 0;         // bit 0: per-card flag (slot 1: a rack shared by two consoles)
    uint8_t Owner = 0;         // Optocore device ID of the owning console, 255 = none

    static constexpr size_t StoredSize = 6;
    friend bool operator==(const tRackCardSlot&, const tRackCardSlot&) = default;
};

struct tRackRec {
    uint8_t Kind = 0;          // rack or device model code
    uint8_t PortCode = 0;      // recomputed from PortClassByte/PortIndexByte on load
    uint8_t StreamCode = 0;    // bit 0 cleared: channel count; 57: stage rack with AVB
    uint8_t ConnectMode = 0;   // 0 not in use, 1 link flags cleared on load, 2 online
    uint8_t State = 0;         // rs* flags
    uint8_t RackNumber = 0;    // written when the Optocore list is built
    std::array<uint8_t, 2> Reserved{};
    std::array<tRackCardSlot, RackCardSlots> InputCards{};
    std::array<tRackCardSlot, RackCardSlots> OutputCards{};
    std::array<uint8_t, 40> Status{};              // the last status message (bytes 104..143)
    std::array<uint16_t, 8> InputOptoStart{};      // first Optocore loop channel per card
    std::array<uint16_t, 8> OutputOptoStart{};
    std::array<uint16_t, 16> MoreTables{};         // two further tables, kept as read
    uint8_t PortClassByte = 0;                     // byte 208
    uint8_t PortIndexByte = 0;                     // byte 209

    // Card entry 1..16: input slots 1..8, then output slots 1..8.
    tRackCardSlot& Card(int32_t Entry);
    const tRackCardSlot& Card(int32_t Entry) const;
    // The little-endian status word at record offset 104..142.
    uint16_t StatusWord(size_t Offset) const;
    void SetStatusWord(size_t Offset, uint16_t Value);

    std::array<uint8_t, RackRecSize> ToBytes() const;
    static tRackRec FromBytes(const uint8_t* b);

    friend bool operator==(const tRackRec&, const tRackRec&) = default;
};

using tRackTableBytes = std::array<uint8_t, RackTableSize>;

// The 50 rack records, stored whole as one length-prefixed record.
struct tRackTable {
    std::array<tRackRec, RackCount> Racks{};

    tRackTableBytes ToBytes() const;
    void FromBytes(const tRackTableBytes& b);
    // Reads the record (an older, shorter layout arrives zero-filled) and upgrades it.
    void Load(tPXStream& S, bool FullLoad);
    void Store(tPXStream& S) const;
};

// The table read from a session of the given version, in the current layout and state
// (older, shorter layouts lie at the start of the raw block).
tRackTable UpgradeRackTable(tRackTableBytes Raw, uint16_t Version, bool FullLoad);

// ---- Socket group lists ----

// The console-wide numbering of sockets for routing: each line a group name, its object a
// 32-bit value whose low 16 bits are the group's first socket ID.
class tSocketGroupList {
public:
    struct tEntry {
        std::string Text;
        uint32_t Object = 0;
        friend bool operator==(const tEntry&, const tEntry&) = default;
    };

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // Raise EListError outside the list.
    const std::string& Strings(int32_t Index) const;
    uint32_t Objects(int32_t Index) const;
    void SetString(int32_t Index, const std::string& Text);
    void SetObject(int32_t Index, uint32_t Object);
    int32_t Add(const std::string& Text, uint32_t Object);
    void Insert(int32_t Index, const std::string& Text, uint32_t Object);
    void Delete(int32_t Index);
    void Clear() { FItems.clear(); }
    // -1 when no line has that text.
    int32_t IndexOf(const std::string& Text) const;
    const std::vector<tEntry>& Entries() const { return FItems; }

    // 32-bit text length, the lines each ended by CR LF, then each line's object.
    void SaveToStream(tPXStream& S) const;
    // Replaces the list. Sessions older than version 900 have their port bytes upgraded.
    void LoadFromStream(tPXStream& S);

    friend bool operator==(const tSocketGroupList&, const tSocketGroupList&) = default;

private:
    void Check(int32_t Index) const;
    std::vector<tEntry> FItems;
};

// Index of the first line whose object's port byte is Port; the count when none.
int32_t FindSocketGroupOfPort(const tSocketGroupList& List, uint8_t Port);

// ---- HD-SDI card settings (items of the "HDSDIlist", keyed by RackSlot) ----

struct tHDSDIrec {
    uint16_t Size = StoredSize;
    uint16_t RackSlot = 0;   // rack * 256 + card index
    uint8_t EmbedderEnabled = 0;   // bit g: group g + 1 embedded
    uint8_t VideoDelay = 0;        // frames
    bool VideoDelayOn = false;
    bool AudioDelayOn = false;
    std::array<uint16_t, 16> AudioDelayMS{};
    std::array<uint8_t, 16> AudioDelaySamples{};
    std::array<uint8_t, 8> DeEmbedRoutes{};   // per input socket: channel 1..16, 0 none
    std::array<uint8_t, 16> EmbedRoutes{};    // per embedded channel: output socket 1..8, 0 through
    uint8_t VideoStatus = 0;
    uint8_t VideoFormat = 0;

    static constexpr uint16_t StoredSize = 82;
    std::array<uint8_t, StoredSize> ToBytes() const;
    static tHDSDIrec FromBytes(const uint8_t* b);
};

// The HD-SDI list. Every record is used at fixed offsets up to its last byte, so each item
// holds the full 82 bytes whatever size it was stored with: the stored bytes that fit are
// kept, the rest are zero, and the size word says 82.
class tHDSDIList : public tDataList {
public:
    explicit tHDSDIList(const std::string& aDescription) : tDataList(16, aDescription) {}
    std::unique_ptr<tDataItem> LoadItem(tPXStream& S) override;
    std::string ClassName() const override { return "tHDSDIList"; }

protected:
    // Looked up by key: a file's records go in key order whatever order they were stored in.
    void LoadAndAppendItem(tPXStream& S) override { Add(LoadItem(S)); }
};

// ---- The unit's share of the session state ----

struct tSocketMapState {
    tSocketMapState();
    ~tSocketMapState();
    tSocketMapState(const tSocketMapState&) = delete;
    tSocketMapState& operator=(const tSocketMapState&) = delete;

    tRackTable RackTable;
    tSocketGroupList InputSocketGroups;
    tSocketGroupList OutputSocketGroups;
    // The HD-SDI card settings ("HDSDIlist", capacity 16).
    std::unique_ptr<tDataList> HDSDIList;
};

// The running session's rack table and lists.
tSocketMapState& SocketMapState();
tRackTable& RackTable();
// Rack 0..49; raises EListError outside.
tRackRec& Rack(int32_t nRack);
tSocketGroupList& InputSocketGroups();
tSocketGroupList& OutputSocketGroups();

// ---- Rack table and lists ----

// The start-up defaults of the first records, the Optocore start tables, an empty HD-SDI
// list and the rack voltages store; records 9..49 keep their other bytes.
void ResetRackTable(tSocketMapState& State);
void ResetRackTable();
// Reads the session's rack table (section 246) into the running session and upgrades it.
void RackTableLoad(tPXStream& S, bool FullLoad);
void RackTableStore(tPXStream& S);
// The current table's kind and port code of every rack as characters (to compare layouts).
void RackLayoutText(std::string& Text);
// Stores a rack status message and normalises its card words.
void UpdateRackStatus(int32_t nRack, std::span<const uint8_t> Message);

// References (not owned) to the racks on an Optocore loop, sorted by kind + 256 × port code.
class tOptocoreRackList : public tSortedList<tRackRec, uint16_t, tRackRec*> {
public:
    // Collects the racks of the table and writes each one's rack number into it.
    explicit tOptocoreRackList(tRackTable& Table);
    uint16_t KeyOf(const tRackRec& Item) const override;
    // The rack number of the n-th entry, -1 out of range.
    int32_t RackIndex(int32_t n) const;
    std::string ClassName() const override { return "tOptocoreRackList"; }
};

// ---- Sockets ----

uint8_t SocketType(uint16_t SocketID);
std::string SocketTypeName(uint16_t SocketID);
int32_t SocketNumberInRack(uint16_t SocketID);
std::string SocketName(uint16_t SocketID);
// Card and Socket count from 1.
std::string LocalSocketName(uint8_t Port, int32_t Card, int32_t Socket, uint8_t ConsoleType);
bool SocketGainRange(uint16_t SocketID, float& MinGain);
bool SocketUsable(uint16_t SocketID);
bool IsOptocoreSocket(uint16_t SocketID);
bool IsStageRackSocket(uint16_t SocketID);
// Whether a socket of the type has a microphone pre-amplifier (a remote analog gain).
bool SocketHasMicPreAmp(uint8_t SocketType);
// Whether the socket offers the input control Code (128 and up).
bool SocketHasControl(uint16_t SocketID, uint8_t Code);
// Whether a routed output socket among the route words (socket ID in the high 16 bits)
// offers Code; on console types 23, 25 and 27 code 144 is not asked of KPX slot 1 sockets.
bool RoutesHaveSocketControl(std::span<const uint32_t> RouteWords, uint8_t Code);
bool SocketRackConnected(uint16_t SocketID);
bool SocketRackOnline(uint16_t SocketID);
bool SocketOnPortType(uint16_t SocketID, uint8_t Class);

// ---- Racks ----

std::string RackName(int32_t nRack);
// The first rack 1..49 on the port code (a dual-port MADI rack also on the next code).
int32_t RackOnPort(uint8_t PortCode);
// The rack of the partner kind on the same port code; with code 0 the first free port code
// of the pair's family. -1 when none.
int32_t PartnerRackOf(uint8_t Kind, uint8_t PortCode);
// Loop 0 or 1; rack and socket -1 when no card carries the loop channel.
void FindOptocoreInputSlot(int32_t Loop, int32_t Channel, int32_t& nRack, int32_t& Socket);
void FindOptocoreOutputSlot(int32_t Loop, int32_t Channel, int32_t& nRack, int32_t& Socket);
int32_t RackSocketGroupSize(int32_t nRack);
bool RackSocketsUnused(int32_t nRack, bool Outputs);
// Slot 1..16 (outputs from 9).
bool RackCardEmpty(int32_t nRack, int32_t Slot);
// Whether one of card slots 1..Count holds a card.
bool RackHasUsedCard(int32_t nRack, int32_t Count);
bool IsStageRack(int32_t nRack);
bool IsStageRackOfSet(int32_t nRack);
bool RackIsActive(int32_t nRack);
// 0 no link reported, 1 connected, 2 link lost (may set the rack's linked flag).
uint8_t RackLinkState(int32_t nRack);
bool RackPresent(int32_t nRack);
// The socket type shown for card slot 1..16, from the rack's last status.
uint8_t OptocoreSlotCardType(int32_t nRack, int32_t Slot);
bool RackPortFlag(int32_t nRack);
uint16_t FindConsoleLinkSocket();
int32_t FirstRackOfSearchKind();
void RequestAVBStatus();
void PostRackCardCommand(int32_t nRack, int32_t Socket, uint8_t b, uint8_t c, uint8_t d);

// ---- The console's socket groups and rack modes ----

// Clears and refills both socket group lists with the default groups; with DefineRacks,
// or while the local rack has no channels, also writes the default rack table and clears
// the I/O device list.
void BuildSocketGroups(bool DefineRacks);
// Every channel of every group re-reads its socket group, again while that adds entries
// (a bounded number of passes, so a damaged list cannot keep it going).
void SetAllSocketGroups(tConsole& Console);
// Writes the rack's connection mode only.
void SetRackConnectState(int32_t nRack, uint8_t NewState);

} // namespace zx
