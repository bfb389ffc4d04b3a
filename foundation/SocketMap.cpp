/*
 * Converts the session file's rack table, socket groups and HD-SDI records to and from memory, and
 * answers questions about racks and sockets from them. Loading takes raw bytes through layout
 * steps chosen by file version, then corrects each rack record, and the result becomes the running
 * session's table. A 16-bit socket ID has the port in its high byte and card and index in its low
 * byte; lookups go from port to rack record to card slot, and type, name, gain range and controls
 * follow from there. Status messages rewrite a record's status block, which the card and link
 * queries read later. Searches by port or kind start at rack 1 and leave out rack 0.
 */
#include "foundation/SocketMap.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "platform/Bytes.h"
#include "platform/Exceptions.h"

namespace zx {

namespace {

// The input range ends just before the internal output port and the output range starts at the
// local output port, so the internal output port falls between them and has no rack.
bool IsLocalOrRackPort(uint8_t Port) {
    return (Port >= LocalInputPort && Port < InternalOutputPort) || (Port >= LocalOutputPort && Port <= 126);
}
bool IsRackInputPort(uint8_t Port) { return Port > LocalInputPort && Port < InternalOutputPort; }
bool IsRackOutputPort(uint8_t Port) { return Port > LocalOutputPort && Port <= 126; }
// Relies on the numbering of the ports: outputs are numbered from the internal output port upward.
bool IsOutputPort(uint8_t Port) { return Port >= InternalOutputPort; }
bool IsOptocorePortCode(uint8_t Code) { return Code >= 128 && Code <= 241; }

// The rack record of a local or rack socket; null for any other port.
tRackRec* RackOfSocket(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    // Leaves before Rack(), which throws for an index outside the table. The pointer returned
    // below refers into the running session's table, so it must not be kept across a session swap.
    if (!IsLocalOrRackPort(port)) return nullptr;
    return &Rack(RackOfPort(port));
}

// The card slot of a rack socket in its direction; null beyond slot 8.
const tRackCardSlot* CardOfSocket(const tRackRec& R, uint16_t SocketID) {
    const uint8_t card = SocketCard(SocketID);
    // The card counts from 0 and comes from the low byte, so a low byte of 64 gives card 8, past
    // the last slot. Callers test for null or rule such IDs out first.
    if (card >= RackCardSlots) return nullptr;
    return IsOutputPort(SocketPort(SocketID)) ? &R.OutputCards[card] : &R.InputCards[card];
}

bool KindIn(uint8_t Kind, std::initializer_list<uint8_t> Kinds) {
    return std::find(Kinds.begin(), Kinds.end(), Kind) != Kinds.end();
}
bool IsStageRackKind(uint8_t Kind) { return (Kind >= 1 && Kind <= 7) || Kind == 11; }
bool IsOptocoreDeviceKind(uint8_t Kind) { return KindIn(Kind, {23, 24, 31, 32, 35, 36, 37, 38}); }
bool IsKPXNamedKind(uint8_t Kind) { return (Kind >= 41 && Kind <= 43) || (Kind >= 45 && Kind <= 58) || Kind == 79; }

std::string SocketMapNum(int32_t n) { return std::to_string(n); }

// Low byte first; PutWord writes the same order, so status words and card commands have one layout
// whatever the host's byte order.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Input control sets of the socket types (codes 128..183); other types offer none.
struct tControlSetRow {
    std::array<uint8_t, 4> Types;
    std::array<uint8_t, 4> Codes;
};
// The first row naming a type decides, so a type belongs in one row: type 22 takes 131 and 134,
// and a second row for it would never be reached.
constexpr tControlSetRow ControlSets[] = {
    {{1}, {144}},
    {{2}, {129, 131, 134}},
    {{3}, {147}},
    {{4, 43}, {132}},
    {{7}, {132, 147}},
    {{10}, {132, 134, 139}},
    {{21}, {134}},
    {{22, 24, 36, 50}, {131, 134}},
    {{34}, {152}},
    {{53}, {170, 171, 175, 179}},
    {{80, 84, 85}, {131, 134, 137}},
};

bool InControlSet(uint8_t Type, uint8_t Code) {
    // The rows' unused places are 0, which is no control code (a socket's route is parameter 0).
    if (Code < 128) return false;
    // Offered for every type, also type 0 and types without a row.
    if (Code == 128) return true;
    for (const auto& row : ControlSets) {
        // Type 0 would otherwise match the padding of every row with fewer than four types.
        if (std::find(row.Types.begin(), row.Types.end(), Type) == row.Types.end() || Type == 0) continue;
        return std::find(row.Codes.begin(), row.Codes.end(), Code) != row.Codes.end();
    }
    return false;
}

// Step 1 of the upgrade: 132-byte records become 188-byte records.
void Widen132To188(tRackTableBytes& b) {
    // A second buffer is needed because the records grow: writing record 1 at 188 in place would
    // overwrite bytes of records 1 and 2 that are still to be read.
    tRackTableBytes n{};
    for (size_t r = 0; r < RackCount; ++r) {
        uint8_t* d = n.data() + r * 188;
        std::memcpy(d, b.data() + r * 132, 132);
        // Fills bytes 132..159, the two seven-word Optocore start tables that step 2 moves to 144
        // and 160. Bytes 160..187 stay 0.
        std::memset(d + 132, 255, 28);
    }
    b = n;
}

// Step 2: 188-byte records become 210-byte records; the eighth Optocore start entry of
// each table is 255 and the port class and index stay 0.
void Widen188To210(tRackTableBytes& b) {
    tRackTableBytes n{};
    struct tMove {
        size_t From, To, Count;
    };
    // The old record has seven six-byte card slots per direction, the new one eight. The first 50
    // bytes are the 8-byte head and seven input slots, then come 42 bytes of output slots, 40 of
    // status and four 14-byte tables. Each gap left in the new record is an eighth entry, and the
    // eighth card slots stay 0.
    static constexpr tMove Moves[] = {
        {0, 0, 50}, {50, 56, 42}, {92, 104, 40}, {132, 144, 14}, {146, 160, 14}, {160, 176, 14}, {174, 192, 14},
    };
    for (size_t r = 0; r < RackCount; ++r) {
        const uint8_t* s = b.data() + r * 188;
        uint8_t* d = n.data() + r * RackRecSize;
        for (const auto& m : Moves) std::memcpy(d + m.To, s + m.From, m.Count);
        // The eighth word of the table at 144 lies at 144 + 7 x 2 = 158; likewise 160 + 14 = 174
        // for the output table.
        PutWord(d + 158, 255);
        PutWord(d + 174, 255);
    }
    b = n;
}

// 208-byte records become 210-byte records with the Optocore port codes renumbered and
// the port class and index derived from the code.
void Widen208To210(tRackTableBytes& b) {
    tRackTableBytes n{};
    for (size_t r = 0; r < RackCount; ++r) {
        uint8_t* d = n.data() + r * RackRecSize;
        std::memcpy(d, b.data() + r * 208, 208);
        // Byte 1 is the port code. The reference writes the new code into the record before class
        // and index are derived from it.
        uint8_t& code = d[1];
        // Codes 32..63 move to 128..159 and 64..95 to 192..223, one block per loop: 33 becomes 129
        // and 65 becomes 193. The else matters, so that a code is moved once at most.
        if (code >= 32 && code <= 63) code = static_cast<uint8_t>(code + 96);
        else if (code >= 64 && code <= 95) code = static_cast<uint8_t>(code + 128);
        d[208] = PortClass(code);
        d[209] = PortClassIndex(code);
    }
    b = n;
}

} // namespace

// ---- Rack records ----

tRackCardSlot& tRackRec::Card(int32_t Entry) {
    // Entries count from 1, inputs first: entry 8 is the last input card and entry 9 is
    // OutputCards[0].
    if (Entry < 1 || Entry > 2 * RackCardSlots) throw EListError(FormatText(SListIndexError, Entry));
    return Entry <= RackCardSlots ? InputCards[static_cast<size_t>(Entry - 1)]
                                  : OutputCards[static_cast<size_t>(Entry - 1 - RackCardSlots)];
}

// Shares the range check and mapping of the other overload, which changes nothing; the result is
// const again for the caller.
const tRackCardSlot& tRackRec::Card(int32_t Entry) const { return const_cast<tRackRec*>(this)->Card(Entry); }

// Offset counts from the start of the stored record, where the status block begins at 104, so word
// 108 is bytes 4 and 5 of Status. 142 is the last offset whose two bytes both fit; outside the
// range the word reads as 0.
uint16_t tRackRec::StatusWord(size_t Offset) const {
    if (Offset < 104 || Offset > 142) return 0;
    return Word(Status.data() + (Offset - 104));
}

void tRackRec::SetStatusWord(size_t Offset, uint16_t Value) {
    // Dropped without an error, matching StatusWord, which reads 0 for the same offsets.
    if (Offset < 104 || Offset > 142) return;
    PutWord(Status.data() + (Offset - 104), Value);
}

// Writes field by field, so padding in the struct never reaches the file. The order is the file
// layout and must stay the same as in FromBytes.
std::array<uint8_t, RackRecSize> tRackRec::ToBytes() const {
    std::vector<uint8_t> v;
    v.reserve(RackRecSize);
    tByteWriter W(v);
    W.U8(Kind);
    W.U8(PortCode);
    W.U8(StreamCode);
    W.U8(ConnectMode);
    W.U8(State);
    W.U8(RackNumber);
    W.Bytes(Reserved.data(), Reserved.size());
    // Eight input cards and then eight output cards, six bytes each, take up bytes 8..103; this is
    // why the status block starts at 104.
    for (const auto* cards : {&InputCards, &OutputCards})
        for (const auto& c : *cards) {
            W.U8(c.CardType);
            W.U8(c.FirstSocket);
            W.U8(c.Setting);
            W.U8(c.Spare);
            W.U8(c.Flags);
            W.U8(c.Owner);
        }
    W.Bytes(Status.data(), Status.size());
    for (uint16_t w : InputOptoStart) W.U16(w);
    for (uint16_t w : OutputOptoStart) W.U16(w);
    for (uint16_t w : MoreTables) W.U16(w);
    // Bytes 208 and 209, the two that Widen208To210 adds.
    W.U8(PortClassByte);
    W.U8(PortIndexByte);
    std::array<uint8_t, RackRecSize> out{};
    // The copy has no bound of its own: a field added above without raising RackRecSize would
    // write past the end of out.
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

// The caller must supply RackRecSize readable bytes in the current layout; older records have to
// pass the widening steps first.
tRackRec tRackRec::FromBytes(const uint8_t* b) {
    tByteReader R(std::span<const uint8_t>(b, RackRecSize));
    tRackRec r;
    r.Kind = R.U8();
    r.PortCode = R.U8();
    r.StreamCode = R.U8();
    r.ConnectMode = R.U8();
    r.State = R.U8();
    r.RackNumber = R.U8();
    R.Bytes(r.Reserved.data(), r.Reserved.size());
    for (auto* cards : {&r.InputCards, &r.OutputCards})
        for (auto& c : *cards) {
            c.CardType = R.U8();
            c.FirstSocket = R.U8();
            c.Setting = R.U8();
            c.Spare = R.U8();
            c.Flags = R.U8();
            c.Owner = R.U8();
        }
    R.Bytes(r.Status.data(), r.Status.size());
    for (uint16_t& w : r.InputOptoStart) w = R.U16();
    for (uint16_t& w : r.OutputOptoStart) w = R.U16();
    for (uint16_t& w : r.MoreTables) w = R.U16();
    r.PortClassByte = R.U8();
    r.PortIndexByte = R.U8();
    return r;
}

tRackTableBytes tRackTable::ToBytes() const {
    tRackTableBytes b{};
    for (size_t i = 0; i < RackCount; ++i) {
        const auto rec = Racks[i].ToBytes();
        std::copy(rec.begin(), rec.end(), b.begin() + static_cast<std::ptrdiff_t>(i * RackRecSize));
    }
    return b;
}

void tRackTable::FromBytes(const tRackTableBytes& b) {
    for (size_t i = 0; i < RackCount; ++i) Racks[i] = tRackRec::FromBytes(b.data() + i * RackRecSize);
}

// The layout steps depend on the version: below 310 a table is widened twice, from 132 to 188 to
// 210 bytes; 310..603 needs the second step alone; 604..950 takes the 208-byte path; from 951 on
// the bytes are used as they are. The corrections that follow run per record, and their order
// matters because several of them write State and PortCode.
tRackTable UpgradeRackTable(tRackTableBytes Raw, uint16_t Version, bool FullLoad) {
    const uint16_t v = Version;
    if (v < 310) Widen132To188(Raw);
    if (v < 604) Widen188To210(Raw);
    else if (v < 951) Widen208To210(Raw);

    tRackTable T;
    T.FromBytes(Raw);
    const tIOServices& io = IOServices();
    for (tRackRec& r : T.Racks) {
        if (v < 1423) {
            // For these files bit 7 is not taken from the file: a full load sets it where bit 4 is
            // clear, so 0x05 becomes 0x85, while 0x15 stays 0x15.
            r.State &= 0x7F;
            if (FullLoad && !(r.State & 0x10)) r.State |= 0x80;
        }
        // A rack without a kind or port, or in connect mode 1, cannot start out as linked or
        // present. The port code tested here is still the one from the file.
        if (r.Kind == 0 || r.PortCode == 0 || r.ConnectMode == 1) r.State &= ~(rsLinked | rsPresent);
        // Replaces the whole state, so it has to follow the bit changes above.
        if (r.PortClassByte == 4) r.State = 1;
        // Class and index take precedence over the stored code, which is recomputed so that the
        // three agree.
        r.PortCode = PortTypeOfClass(r.PortClassByte, r.PortIndexByte);
        // Kind 29 follows the current own ID of its loop instead of the ID in the file: with an
        // own ID of 3 the code becomes 131 on the first loop and 195 on the second.
        if (r.Kind == 29)
            r.PortCode = r.PortCode >= 192 ? static_cast<uint8_t>(io.OptocoreOwnID[1] + 192)
                                           : static_cast<uint8_t>(io.OptocoreOwnID[0] + 128);
        // Stored status describes the racks at the time of saving; the words stay 0 until
        // UpdateRackStatus receives a message.
        r.Status.fill(0);
        if (v < 309)
            for (int32_t e = 1; e <= 2 * RackCardSlots; ++e) r.Card(e).Owner = 0;
        // Applies to version 604 alone. All sixteen entries get type 33, empty ones included.
        if (v == 604 && (r.Kind == 32 || r.Kind == 38)) {
            r.Kind = 33;
            for (int32_t e = 1; e <= 2 * RackCardSlots; ++e) r.Card(e).CardType = 33;
        }
        if (FullLoad && v < 623 && (r.PortCode == 1 || r.PortCode == 3)) r.State |= rsDualPort;
        // Comes last, so bits 6 and 7 end up clear whichever step above set them.
        if (v < 974) r.State &= 0x3F;
    }
    return T;
}

void tRackTable::Load(tPXStream& S, bool FullLoad) {
    // Starts zeroed and has the size of the current table. Narrower old records occupy just the
    // front of it, and the upgrade spreads them out.
    tRackTableBytes raw{};
    S.ReadLen(raw.data(), static_cast<uint16_t>(RackTableSize));
    *this = UpgradeRackTable(raw, S.Context.FileVersion, FullLoad);
}

void tRackTable::Store(tPXStream& S) const {
    // Writes the current layout whatever version the stream carries.
    const tRackTableBytes b = ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(RackTableSize));
}

// ---- Socket group lists ----

void tSocketGroupList::Check(int32_t Index) const {
    // Valid indexes are 0..Count() - 1, so with an empty list every index throws.
    if (Index < 0 || Index >= Count())
        throw EListError(FormatText(SListIndexError, Index) + " [tSocketGroupList]");
}

const std::string& tSocketGroupList::Strings(int32_t Index) const {
    Check(Index);
    return FItems[static_cast<size_t>(Index)].Text;
}

uint32_t tSocketGroupList::Objects(int32_t Index) const {
    Check(Index);
    return FItems[static_cast<size_t>(Index)].Object;
}

void tSocketGroupList::SetString(int32_t Index, const std::string& Text) {
    Check(Index);
    FItems[static_cast<size_t>(Index)].Text = Text;
}

void tSocketGroupList::SetObject(int32_t Index, uint32_t Object) {
    Check(Index);
    FItems[static_cast<size_t>(Index)].Object = Object;
}

int32_t tSocketGroupList::Add(const std::string& Text, uint32_t Object) {
    FItems.push_back({Text, Object});
    return Count() - 1;
}

void tSocketGroupList::Insert(int32_t Index, const std::string& Text, uint32_t Object) {
    // Index equal to Count() appends. Check would refuse it, so it is let past; other indexes
    // outside the list still throw.
    if (Index != Count()) Check(Index);
    FItems.insert(FItems.begin() + Index, tEntry{Text, Object});
}

void tSocketGroupList::Delete(int32_t Index) {
    Check(Index);
    FItems.erase(FItems.begin() + Index);
}

// Compares exactly, case included; of duplicate texts the first is found.
int32_t tSocketGroupList::IndexOf(const std::string& Text) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Text == Text) return static_cast<int32_t>(i);
    return -1;
}

void tSocketGroupList::SaveToStream(tPXStream& S) const {
    // The format is the text length in bytes, the texts each closed by CR LF, then one 32-bit
    // object per entry: "A" and "BC" give length 7, seven bytes of text and eight of objects. A
    // text must hold no CR, LF or NUL, or LoadFromStream would count a different number of entries
    // and misread the objects.
    std::string text;
    for (const auto& e : FItems) text += e.Text + "\r\n";
    S.WriteValue<uint32_t>(static_cast<uint32_t>(text.size()));
    S.WriteBytes(text.data(), text.size());
    for (const auto& e : FItems) S.WriteValue<uint32_t>(e.Object);
}

void tSocketGroupList::LoadFromStream(tPXStream& S) {
    const uint32_t length = S.ReadValue<uint32_t>();
    // The length comes from the file: refuse one that runs past the data.
    if (length > S.Remaining())
        throw EInOutError(FormatText("Damaged file: socket group text length %u exceeds the data left at position %.8X",
                                     length, static_cast<unsigned>(S.Position() & 0xFFFFFFFF)));
    // Allocated after the length check, so a damaged length cannot request a huge buffer.
    std::string text(length, '\0');
    S.ReadBytes(text.data(), length);

    // Lines end at CR, LF or CR LF; the text ends at the first NUL.
    std::vector<tEntry> items;
    size_t p = 0;
    // Without a NUL, find returns npos, and min turns that into the full length.
    const size_t end = std::min(text.find('\0'), text.size());
    while (p < end) {
        size_t q = p;
        while (q < end && text[q] != '\r' && text[q] != '\n') ++q;
        // An empty line makes an entry too; dropping it would shift the objects that follow
        // against their texts.
        items.push_back({text.substr(p, q - p), 0});
        p = q;
        // CR LF counts as one line end because both tests run in turn: "A\r\n\r\nB" gives A, an
        // empty entry and B. A line end at the very end adds no entry.
        if (p < end && text[p] == '\r') ++p;
        if (p < end && text[p] == '\n') ++p;
    }
    const bool upgrade = S.Context.FileVersion < 900;
    for (auto& e : items) {
        uint32_t obj = S.ReadValue<uint32_t>();
        if (upgrade) {
            // The port sits in bits 8..15 of the object. Files before version 900 hold the older
            // channel type there, so that byte is converted and the other three are kept.
            const uint8_t port = UpgradeChannelType(static_cast<uint8_t>(obj >> 8));
            obj = (obj & 0xFFFF00FFu) | (static_cast<uint32_t>(port) << 8);
        }
        e.Object = obj;
    }
    // The list changes only after every object has been read, so an exception on the way leaves
    // the old entries in place.
    FItems = std::move(items);
}

int32_t FindSocketGroupOfPort(const tSocketGroupList& List, uint8_t Port) {
    for (int32_t i = 0; i < List.Count(); ++i)
        if (static_cast<uint8_t>(List.Objects(i) >> 8) == Port) return i;
    // Unlike IndexOf, a miss gives Count(), not -1: callers must compare with Count(). The value
    // also works as an append position for Insert.
    return List.Count();
}

// ---- HD-SDI records ----

std::array<uint8_t, tHDSDIrec::StoredSize> tHDSDIrec::ToBytes() const {
    std::vector<uint8_t> v;
    tByteWriter W(v);
    // The size word leads the record because LoadItem reads it first to learn how much follows.
    W.U16(Size);
    W.U16(RackSlot);
    W.U8(EmbedderEnabled);
    W.U8(VideoDelay);
    W.Bool(VideoDelayOn);
    W.Bool(AudioDelayOn);
    for (uint16_t w : AudioDelayMS) W.U16(w);
    W.Bytes(AudioDelaySamples.data(), AudioDelaySamples.size());
    W.Bytes(DeEmbedRoutes.data(), DeEmbedRoutes.size());
    W.Bytes(EmbedRoutes.data(), EmbedRoutes.size());
    W.U8(VideoStatus);
    W.U8(VideoFormat);
    std::array<uint8_t, StoredSize> out{};
    // As with the rack records, the fields written above must not exceed StoredSize, or the copy
    // would run past out.
    std::copy(v.begin(), v.end(), out.begin());
    return out;
}

tHDSDIrec tHDSDIrec::FromBytes(const uint8_t* b) {
    tByteReader R(std::span<const uint8_t>(b, StoredSize));
    tHDSDIrec h;
    h.Size = R.U16();
    h.RackSlot = R.U16();
    h.EmbedderEnabled = R.U8();
    h.VideoDelay = R.U8();
    h.VideoDelayOn = R.Bool();
    h.AudioDelayOn = R.Bool();
    for (uint16_t& w : h.AudioDelayMS) w = R.U16();
    R.Bytes(h.AudioDelaySamples.data(), h.AudioDelaySamples.size());
    R.Bytes(h.DeEmbedRoutes.data(), h.DeEmbedRoutes.size());
    R.Bytes(h.EmbedRoutes.data(), h.EmbedRoutes.size());
    h.VideoStatus = R.U8();
    h.VideoFormat = R.U8();
    return h;
}

std::unique_ptr<tDataItem> tHDSDIList::LoadItem(tPXStream& S) {
    // Kept for the error below, which then reports where the record starts and not where reading
    // stopped.
    const int64_t at = S.Position();
    const uint16_t size = S.ReadValue<uint16_t>();
    // The size counts its own two bytes, and at least the rack slot word must follow it.
    if (size < 4) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    // The block has the full size even for a shorter record from the file, so FromBytes can read
    // all its fields.
    auto item = std::make_unique<tDataItem>(tHDSDIrec::StoredSize);
    const uint16_t kept = std::min(size, tHDSDIrec::StoredSize);
    // The size word is already consumed, so reading starts two bytes into the block and takes two
    // bytes fewer: a record of size 10 reads 8.
    S.ReadBytes(item->Block() + 2, kept - 2u);
    // What a longer record holds beyond the known fields means nothing here.
    if (size > kept) {
        // Tested before the skip, so a damaged size cannot move the position past the end of the
        // data.
        if (uint64_t(size - kept) > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(S.Position()));
        S.SetPosition(S.Position() + (size - kept));
    }
    return item;
}

// ---- State ----

tSocketMapState::tSocketMapState() { ResetRackTable(*this); }
tSocketMapState::~tSocketMapState() = default;

// Looked up through Session() on each call, so while an old state is torn down its own racks and
// groups answer. References obtained here end with that state.
tSocketMapState& SocketMapState() { return Session().SocketMap; }
tRackTable& RackTable() { return SocketMapState().RackTable; }

tRackRec& Rack(int32_t nRack) {
    // The range is 0..RackCount - 1; -1, which RackOnPort returns for a miss, throws here.
    if (nRack < 0 || nRack >= RackCount) throw EListError(FormatText(SListIndexError, nRack) + " [tRackTable]");
    return RackTable().Racks[static_cast<size_t>(nRack)];
}

tSocketGroupList& InputSocketGroups() { return SocketMapState().InputSocketGroups; }
tSocketGroupList& OutputSocketGroups() { return SocketMapState().OutputSocketGroups; }

// ---- Rack table and lists ----

void ResetRackTable(tSocketMapState& State) {
    // The state is passed in because its constructor calls this before Session() can return it:
    // going through RackTable() would reach another state, or re-enter the creation of the very
    // first one.
    auto& racks = State.RackTable.Racks;
    racks[0].Kind = 0;
    racks[0].PortCode = 11;
    // SocketRackOnline takes connect mode 2 as online, so local sockets count as online from the
    // start.
    racks[0].ConnectMode = 2;
    for (uint8_t i = 1; i <= 4; ++i) {
        tRackRec& r = racks[i];
        // Racks 1..4 get port codes 1, 3, 5 and 7 with indexes 0, 2, 4 and 6: rack 3 has code 5
        // and index 4.
        r.PortCode = static_cast<uint8_t>(2 * i - 1);
        r.PortClassByte = 2;
        r.PortIndexByte = static_cast<uint8_t>(2 * i - 2);
        r.State = 0x40;
    }
    for (size_t i = 5; i <= 8; ++i) {
        // Code 0 means no port; RackName shows it as "n/c".
        racks[i].PortCode = 0;
        racks[i].PortClassByte = 0;
        racks[i].PortIndexByte = 0;
    }
    for (size_t i = 1; i < RackCount; ++i) {
        // No channel reaches 0xFFFF, so FindOptocoreSlot passes over slots that have no start.
        // Rack 0 is left out of that search and needs no fill.
        racks[i].InputOptoStart.fill(0xFFFF);
        racks[i].OutputOptoStart.fill(0xFFFF);
    }
    State.HDSDIList = std::make_unique<tHDSDIList>("HDSDIlist");
    // An existing voltage store is kept, so its readings survive a reset of the racks.
    if (!IOServices().RackVoltages) IOServices().RackVoltages = std::make_unique<tRackVoltages>();
}

void ResetRackTable() { ResetRackTable(SocketMapState()); }

void RackTableLoad(tPXStream& S, bool FullLoad) { RackTable().Load(S, FullLoad); }
void RackTableStore(tPXStream& S) { RackTable().Store(S); }

void RackLayoutText(std::string& Text) {
    for (const tRackRec& r : RackTable().Racks) {
        // Appends two raw bytes per rack, kind and port code, without clearing Text first. The
        // bytes may be 0, so the result must be compared by length and not as a C string.
        Text += static_cast<char>(r.Kind);
        // For kind 29 the lowest bit is dropped, so codes 130 and 131 give the same layout text.
        Text += static_cast<char>(r.Kind == 29 ? (r.PortCode & 0xFE) : r.PortCode);
    }
}

void UpdateRackStatus(int32_t nRack, std::span<const uint8_t> Message) {
    tRackRec& r = Rack(nRack);
    // Cleared first, so that a short message leaves zeros behind it and not words of an earlier
    // one.
    r.Status.fill(0);
    std::copy_n(Message.begin(), std::min<size_t>(Message.size(), r.Status.size()), r.Status.begin());
    // Voltages are whatever follows the status bytes in a longer message. The copy above has to
    // come first, since word 108 is read from the new status.
    if (r.StatusWord(108) != 0 && r.PortClassByte != 5 && Message.size() > r.Status.size()) {
        auto& volts = IOServices().RackVoltages;
        if (!volts) volts = std::make_unique<tRackVoltages>();
        volts->UpdateVoltages(r.PortClassByte, r.PortIndexByte, Message.subspan(r.Status.size()));
    }
    // With device word 7 the card words stay as they arrived; the rearranging below is skipped.
    if (r.StatusWord(108) == 7) return;

    // Card words: the first table for card slots 1..7 at 110, the second at 124.
    auto cls = [](uint16_t w) { return (w >> 8) & 0x0F; };
    std::array<uint16_t, 7> t1, t2;
    for (size_t i = 0; i < 7; ++i) {
        t1[i] = r.StatusWord(110 + 2 * i);
        t2[i] = r.StatusWord(124 + 2 * i);
    }
    for (size_t i = 0; i < 7; ++i)
        if (cls(t1[i]) == 1 || cls(t1[i]) == 3 || cls(t1[i]) == 8) {
            // OptocoreSlotCardType reads the first table as slots 1..7 and the second as slots
            // 9..15, so this moves cards of classes 1, 3 and 8 to the output side. The word
            // already there is overwritten.
            t2[i] = t1[i];
            t1[i] = 0;
        }
    if (r.Kind >= 3 && r.Kind <= 6) {
        // Kinds 3, 4 and 5 keep words 1..4 and kind 6 keeps words 1 and 2; the places beyond are
        // cleared in both tables.
        const size_t from = r.Kind == 6 ? 2 : 4;   // words 3..7 or 5..7
        for (size_t i = from; i < 7; ++i) t1[i] = t2[i] = 0;
    }
    // A class-8 card fills two slots; its copy is not copied on.
    for (size_t i = 0; i + 1 < 7; ++i)
        if (cls(t2[i]) == 8) {
            t2[i + 1] = t2[i];
            // Without this extra step a class-8 word in the first place would copy itself on to
            // the seventh.
            ++i;
        }
    // Comes after the class-8 copying, so a copy that landed in word 3 or 4 is removed as well.
    if (r.Kind == 4 || r.Kind == 6) t2[2] = t2[3] = 0;
    for (size_t i = 0; i < 7; ++i) {
        r.SetStatusWord(110 + 2 * i, t1[i]);
        r.SetStatusWord(124 + 2 * i, t2[i]);
    }
}

// The entries point at records inside Table, which must outlive the list. They are placed by their
// key when added, so a later change of a rack's kind or port code calls for a new list.
tOptocoreRackList::tOptocoreRackList(tRackTable& Table)
    : tSortedList<tRackRec, uint16_t, tRackRec*>(49, "OptoRackList", CompareWordKeys) {
    for (int32_t i = 1; i < RackCount; ++i) {
        tRackRec& r = Table.Racks[static_cast<size_t>(i)];
        if (!IsOptocorePortCode(r.PortCode)) continue;
        // Written into the record itself, so that RackIndex can get from a sorted entry back to
        // its table index.
        r.RackNumber = static_cast<uint8_t>(i);
        Add(&r);
    }
}

uint16_t tOptocoreRackList::KeyOf(const tRackRec& Item) const {
    // The port code is the high byte, so racks sort by port and then by kind: kind 8 on port 130
    // has key 33280 + 8 = 33288.
    return static_cast<uint16_t>(Item.Kind + 256 * Item.PortCode);
}

int32_t tOptocoreRackList::RackIndex(int32_t n) const {
    // n is a position in the sorted order, not a table index.
    if (n < 0 || n >= Count()) return -1;
    return Items(n)->RackNumber;
}

// ---- Sockets ----

uint8_t SocketType(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    const uint8_t index = SocketIndex(SocketID);
    switch (port) {
    // Of the internal inputs just number 5, the talk mic, has a type.
    case InternalInputPort: return (SocketID & 0xFF) == 5 ? 22 : 0;
    case LocalInputPort: return index <= 3 ? 22 : 4;
    case InternalOutputPort: return 1;
    case LocalOutputPort: return index <= 3 ? 1 : 3;
    default: break;
    }
    // Ports of no rack answer 0 here, before a rack number is worked out from them.
    if (!IsRackInputPort(port) && !IsRackOutputPort(port)) return 0;
    const tRackRec& r = Rack(RackOfPort(port));
    const bool output = IsOutputPort(port);
    const uint8_t low = static_cast<uint8_t>(SocketID & 0xFF);
    uint8_t type = 0;
    // For these kinds the types come from the I/O device on the port and not from the card slots;
    // without a device the type stays 0.
    if (r.Kind == 10 || r.Kind == 51 || r.Kind == 79) {
        const tIODevice* dev = IODeviceOnPort(r.PortClassByte, r.PortIndexByte);
        if (dev) type = output ? dev->GetOutputSocketType(low) : dev->GetInputSocketType(low);
    } else if (const tRackCardSlot* c = CardOfSocket(r, SocketID)) {
        type = c->CardType;
    }
    // Type 56 offers inputs 0..33, so low byte 34 and above have no type. Its outputs are not
    // limited.
    if (!output && type == 56 && low > 33) type = 0;
    return type;
}

int32_t SocketNumberInRack(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    if (port == LocalInputPort || port == LocalOutputPort) return SocketIndex(SocketID) + 1;
    if (!IsRackInputPort(port) && !IsRackOutputPort(port)) return 0;
    const tRackCardSlot* c = CardOfSocket(Rack(RackOfPort(port)), SocketID);
    // FirstSocket is the number printed for index 0: a card starting at 9 gives 11 for index 2.
    // Without a card the bare index is left.
    return (c ? c->FirstSocket : 0) + SocketIndex(SocketID);
}

std::string SocketTypeName(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    const uint8_t type = SocketType(SocketID);
    // Internal sockets go on with type 0, which elsewhere means there is nothing to name.
    if (type == 0 && port != InternalInputPort && port != InternalOutputPort) return "";
    const tRackRec* r = RackOfSocket(SocketID);
    std::string name;
    if (r && r->Kind == 10) name = RackKindName(10);
    else if (r && r->Kind == 15 && type == 51) name = SocketTypeShortName(15);
    else name = SocketTypeShortName(type);
    if (IsOutputPort(port)) {
        const size_t at = name.find(" out");
        if (at != std::string::npos) name.erase(at);
    }
    const int32_t n = SocketNumberInRack(SocketID);
    // The range covers sixteen sockets for the plug-in rack kind and eight otherwise: starting at
    // 9 it reads 9-24 or 9-16.
    const int32_t last = r && r->Kind == IOServices().PluginRackKind ? n + 15 : n + 7;
    return name + " " + SocketMapNum(n) + "-" + SocketMapNum(last);
}

std::string LocalSocketName(uint8_t Port, int32_t Card, int32_t Socket, uint8_t ConsoleType) {
    // Card and Socket count from 1, and n runs on across cards: socket 3 of card 2 is 11. Some
    // console types show n, others start again at 1 on each card.
    const int32_t n = Socket + 8 * (Card - 1);
    const bool first4 = Socket >= 1 && Socket <= 4;
    if (Port == LocalInputPort) {
        switch (ConsoleType) {
        case 14:
        case 21: return first4 ? "0:Mic/Lin " + SocketMapNum(n) : "0:AES in " + SocketMapNum(n);
        // Cards 1 and 2 are numbered through as mics 1..16; from card 3 on the AES inputs start at
        // 1 on every card.
        case 18:
        case 27: return Card > 2 ? "0:AES in " + SocketMapNum(Socket) : "0:Mic " + SocketMapNum(n);
        case 26: return first4 ? "0:Mic " + SocketMapNum(n) : "0:AES in " + SocketMapNum(n);
        default: return Card == 1 ? "0:Mic " + SocketMapNum(Socket) : "0:AES in " + SocketMapNum(Socket);
        }
    }
    if (Port == LocalOutputPort) {
        switch (ConsoleType) {
        case 14:
        case 21:
        case 26: return first4 ? "0:Line " + SocketMapNum(n) : "0:AES out " + SocketMapNum(n);
        default: return Card == 1 ? "0:Line " + SocketMapNum(Socket) : "0:AES out " + SocketMapNum(Socket);
        }
    }
    return "";
}

std::string SocketName(uint16_t SocketID) {
    static constexpr const char* InternalInputs[8] = {"unused",      "unused",    "oscillator",    "white noise",
                                                      "pink noise",  "talk mic",  "11Hz sawtooth", "oscillator 2"};
    const uint8_t port = SocketPort(SocketID);
    const uint8_t low = static_cast<uint8_t>(SocketID & 0xFF);
    if (port == InternalInputPort) return low < 8 ? InternalInputs[low] : "";
    if (port == InternalOutputPort) {
        if (low == 2) return "headphone L";
        if (low == 3) return "headphone R";
        return "";
    }
    // SocketCard and SocketIndex count from 0, LocalSocketName from 1, hence both additions.
    if (port == LocalInputPort || port == LocalOutputPort)
        return LocalSocketName(port, SocketCard(SocketID) + 1, SocketIndex(SocketID) + 1, Session().ConsoleType);
    if (!IsRackInputPort(port) && !IsRackOutputPort(port)) return "";

    const int32_t nRack = RackOfPort(port);
    const tRackRec& r = Rack(nRack);
    const uint8_t type = SocketType(SocketID);
    std::string name;
    if (r.Kind == 14) {
        name = SocketTypeCode(14);
        // The cast to unsigned char is required: toupper is undefined for negative values, which a
        // plain char may hold.
        if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    } else if (r.Kind == 10) {
        name = RackKindName(10);
    } else {
        name = SocketTypeShortName(type);
    }
    // Without a name the result stays empty, so callers never get a bare number.
    if (name.empty()) return "";
    name += " " + SocketMapNum(SocketNumberInRack(SocketID));
    if (type != 28) name = SocketMapNum(nRack) + ":" + name;
    return name;
}

bool SocketGainRange(uint16_t SocketID, float& MinGain) {
    // Set before any return, so MinGain holds -20 whenever the function answers false.
    MinGain = -20;
    const uint8_t type = SocketType(SocketID);
    // Decided by type before the rack is looked up: type 84 starts at 10, types 80 and 85 at 5.
    if (type == 80 || type == 84 || type == 85) {
        MinGain = type == 84 ? 10 : 5;
        return true;
    }
    const uint8_t port = SocketPort(SocketID);
    const tRackRec* r = RackOfSocket(SocketID);
    if (!r) return false;
    const bool in = port >= LocalInputPort && port <= 76 && (r->Kind == 4 || r->Kind == 7);
    // Kind 11 counts for outputs only; its inputs keep the default and give false.
    const bool out = port >= LocalOutputPort && port <= 126 && (r->Kind == 4 || r->Kind == 7 || r->Kind == 11);
    if (in || out) {
        MinGain = 10;
        return true;
    }
    return false;
}

bool SocketUsable(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    const uint8_t low = static_cast<uint8_t>(SocketID & 0xFF);
    if (!IsRackInputPort(port) && !IsRackOutputPort(port)) return true;
    const tRackRec& r = Rack(RackOfPort(port));
    // Low bytes from 64 on leave here, which is what makes c non-null below: the remaining cards
    // 0..7 each have a slot.
    if (!IsOptocorePortCode(r.PortCode) || low >= 64) return true;
    const tIOServices& io = IOServices();
    const uint16_t version = Globals().OptocoreVersion;
    const tRackCardSlot* c = CardOfSocket(r, SocketID);
    if (IsRackOutputPort(port)) {
        // The lowest bit is ignored on both sides, so owners 4 and 5 count as the same one.
        const uint8_t own = io.OptocoreOwnID[0] & 0xFE;
        if (version == 220) return own == 0;
        return (c->Owner & 0xFE) == own;
    }
    // Owner 255 rules an input out just above version 220; with earlier versions each input here
    // is usable.
    if (version > 220) return c->Owner != 255;
    return true;
}

bool IsOptocoreSocket(uint16_t SocketID) {
    const tRackRec* r = RackOfSocket(SocketID);
    return r && IsOptocoreDeviceKind(r->Kind);
}

bool IsStageRackSocket(uint16_t SocketID) {
    const tRackRec* r = RackOfSocket(SocketID);
    return r && IsStageRackKind(r->Kind);
}

// Takes a type, not a socket ID; the parameter hides the function SocketType within this body.
bool SocketHasMicPreAmp(uint8_t SocketType) {
    static constexpr uint8_t mic[] = {1, 2, 10, 21, 22, 24, 35, 80, 81, 84, 85};
    return std::find(std::begin(mic), std::end(mic), SocketType) != std::end(mic);
}

bool SocketHasControl(uint16_t SocketID, uint8_t Code) {
    const uint8_t port = SocketPort(SocketID);
    const uint8_t type = SocketType(SocketID);
    // The internal input port is left without a rack; kind -1 then matches none of the kind tests
    // below.
    const tRackRec* r = port > InternalInputPort ? RackOfSocket(SocketID) : nullptr;
    const int32_t kind = r ? r->Kind : -1;
    float minGain;
    const bool gain = SocketGainRange(SocketID, minGain);

    bool offered;
    // Code 156 is in no row of ControlSets, so kind 11 needs this separate way in. Kinds 8 and 9
    // are refused whatever the type's row holds.
    if (kind == 11 && Code == 156) offered = true;
    else offered = InControlSet(type, Code) && kind != 8 && kind != 9;

    // These two codes need a rack, and one other than kinds 23 and 36.
    if (offered && (Code == 132 || Code == 147) && (!r || kind == 23 || kind == 36)) offered = false;

    if (offered) {
        switch (Code) {
        // A socket with its own minimum gain loses this control, except on the local input port.
        case 132: offered = !gain || port == LocalInputPort; break;
        case 134: offered = !((kind >= 40 && kind <= 49) || (kind >= 52 && kind <= 58) || kind == 79); break;
        case 144:
        case 147:
            offered = !gain && kind != 42 && kind != 43;
            // Leaves the code to rack outputs, whose ports lie above the local output port.
            if (Code == 147 && port <= LocalOutputPort) offered = false;
            break;
        case 156: {
            const int32_t n = SocketNumberInRack(SocketID);
            offered = kind == 11 && (n == 5 || n == 11 || n == 17 || (n >= 23 && n <= 31));
            break;
        }
        case 170:
        case 171:
        case 175: offered = kind == 53; break;
        default: break;
        }
    }
    // Comes after the switch and overrides a refusal. Type 22 has no 137 in its row and gets it
    // here when its gain range is special; types 80, 84 and 85 get it here even on kinds 8 and 9.
    if (Code == 137 && gain && (type == 22 || type == 80 || type == 84 || type == 85)) offered = true;
    return offered;
}

bool RoutesHaveSocketControl(std::span<const uint32_t> RouteWords, uint8_t Code) {
    const uint8_t consoleType = Session().ConsoleType;
    const bool skipKPX1 = Code == 144 && (consoleType == 23 || consoleType == 25 || consoleType == 27);
    for (uint32_t w : RouteWords) {
        // The socket ID is the upper half of the route word.
        const uint16_t socket = static_cast<uint16_t>(w >> 16);
        // 0x4E00 is port 78 with low byte 0, so routes on lower ports are passed over.
        if (socket < 0x4E00) continue;
        if (skipKPX1) {
            const tRackRec* r = RackOfSocket(socket);
            if (r && r->PortCode == 32) continue;
        }
        if (SocketHasControl(socket, Code)) return true;
    }
    return false;
}

bool SocketRackConnected(uint16_t SocketID) {
    const uint8_t port = SocketPort(SocketID);
    if (port == InternalInputPort || port == InternalOutputPort) return true;
    const tRackRec* r = RackOfSocket(SocketID);
    if (!r || r->ConnectMode == 0) return false;
    // Offline, a connect mode other than 0 is enough, since the present bit is not required. Kinds
    // 24 and 35 never need that bit.
    return (r->State & rsPresent) || IOServices().OfflineMode != 0 || r->Kind == 24 || r->Kind == 35;
}

bool SocketRackOnline(uint16_t SocketID) {
    const tRackRec* r = RackOfSocket(SocketID);
    // A socket without a rack counts as online, whereas SocketRackConnected refuses one unless its
    // port is internal.
    return !r || r->ConnectMode == 2;
}

bool SocketOnPortType(uint16_t SocketID, uint8_t Class) {
    const tRackRec* r = RackOfSocket(SocketID);
    return r && r->PortClassByte == Class;
}

// ---- Racks ----

std::string RackName(int32_t nRack) {
    const tRackRec& r = Rack(nRack);
    // These kinds are named by type alone, without a port number.
    if (KindIn(r.Kind, {14, 25, 26, 28, 29, 30, 33, 39})) return SocketTypeShortName(r.Kind);
    std::string prefix;
    int32_t number = r.PortCode;
    // Each block of port codes is counted from 1 under its own prefix: 33 becomes D2, 130 becomes
    // 1.3 and 195 becomes 2.4. Other codes are shown as they are.
    if (r.PortCode == 32 || r.PortCode == 33) {
        prefix = "D";
        number = r.PortCode - 31;
    } else if (r.PortCode >= 128 && r.PortCode <= 151) {
        prefix = "1.";
        number = r.PortCode - 127;
    } else if (r.PortCode >= 192 && r.PortCode <= 215) {
        prefix = "2.";
        number = r.PortCode - 191;
    }
    std::string name = IsKPXNamedKind(r.Kind) ? SocketTypeShortName(r.Kind) + " " + prefix : "Rack " + prefix;
    name += number == 0 ? "n/c" : SocketMapNum(number);
    // The suffix tells the two kinds of a pair apart, as PartnerRackOf lists them; of the pair 8
    // and 9, kind 8 has none.
    if (r.Kind == 31 || r.Kind == 37) name += "a";
    else if (r.Kind == 9 || r.Kind == 32 || r.Kind == 38) name += "b";
    return name;
}

int32_t RackOnPort(uint8_t PortCode) {
    for (int32_t i = 1; i < RackCount; ++i) {
        const tRackRec& r = Rack(i);
        if (r.PortCode == PortCode) return i;
        // A dual-port rack also answers for the next code: one on port 3 is found for 4. The first
        // match wins, so it comes before a later rack that has code 4 itself.
        if (r.PortClassByte == 2 && (r.State & rsDualPort) && r.PortCode + 1 == PortCode) return i;
    }
    return -1;
}

// The result has two meanings. With a port code it is the index of the rack of the partner kind on
// that port; with 0 it is the first port code no rack uses. Either way -1 means none, also for a
// kind without a partner.
int32_t PartnerRackOf(uint8_t Kind, uint8_t PortCode) {
    static constexpr uint8_t Pairs[][2] = {{37, 38}, {51, 79}, {8, 9}, {31, 32}};
    int32_t partner = -1;
    for (const auto& p : Pairs) {
        if (Kind == p[0]) partner = p[1];
        else if (Kind == p[1]) partner = p[0];
    }
    if (partner < 0) return -1;
    if (PortCode != 0) {
        for (int32_t i = 1; i < RackCount; ++i)
            if (Rack(i).Kind == partner && Rack(i).PortCode == PortCode) return i;
        return -1;
    }
    const bool kpx = Kind == 51 || Kind == 79;
    const int32_t first = kpx ? 32 : 128, last = kpx ? 33 : 241;
    // With 128 and 129 in use the result is 130. Every rack is checked for each code, whatever its
    // kind.
    for (int32_t code = first; code <= last; ++code) {
        bool taken = false;
        for (int32_t i = 1; i < RackCount && !taken; ++i) taken = Rack(i).PortCode == code;
        if (!taken) return code;
    }
    return -1;
}

namespace {
void FindOptocoreSlot(int32_t Loop, int32_t Channel, bool Outputs, int32_t& nRack, int32_t& Socket) {
    nRack = -1;
    Socket = -1;
    // Above 80 kHz a socket takes up two channels, so a card spans 16 channels instead of 8 and
    // the channel number is doubled to match.
    const bool doubled = ConsoleMapGlobals().ConsoleRec.SampleFrequency > 80000;
    const int32_t ch = doubled ? Channel * 2 : Channel;
    const int32_t span = doubled ? 15 : 7, step = doubled ? 2 : 1;
    for (int32_t i = 1; i < RackCount; ++i) {
        const tRackRec& r = Rack(i);
        // Loops 0 and 1 are port classes 6 and 7.
        if (r.PortClassByte != Loop + 6) continue;
        const auto& starts = Outputs ? r.OutputOptoStart : r.InputOptoStart;
        for (int32_t slot = 1; slot <= RackCardSlots; ++slot) {
            const int32_t start = starts[static_cast<size_t>(slot - 1)];
            if (ch < start || ch > start + span) continue;
            nRack = i;
            // Channel 19 with slot 2 starting at 16 gives (19 - 16) + 8 = 11. In the doubled case
            // channel 10 becomes 20 and gives (20 - 16) / 2 + 8 = 10.
            Socket = (ch - start) / step + 8 * (slot - 1);   // output slots count 9..16, less 64
            return;
        }
    }
}
} // namespace

void FindOptocoreInputSlot(int32_t Loop, int32_t Channel, int32_t& nRack, int32_t& Socket) {
    FindOptocoreSlot(Loop, Channel, false, nRack, Socket);
}

void FindOptocoreOutputSlot(int32_t Loop, int32_t Channel, int32_t& nRack, int32_t& Socket) {
    FindOptocoreSlot(Loop, Channel, true, nRack, Socket);
}

int32_t RackSocketGroupSize(int32_t nRack) {
    // Kinds 8..63 with 64 sockets (bit k - 8 set).
    static constexpr uint64_t Kinds64 = (1ull << (8 - 8)) | (1ull << (9 - 8));
    const tRackRec& r = Rack(nRack);
    // The range test must come first: it keeps the shift within 0..55, where a larger or negative
    // count would be undefined.
    if (r.Kind >= 8 && r.Kind <= 63 && ((Kinds64 >> (r.Kind - 8)) & 1)) return 64;
    if (r.Kind == 10 && r.PortClassByte != 2) return 64;
    // The lowest bit is not part of the size: a stream code of 57 gives 56.
    return r.StreamCode & 0xFE;
}

bool RackSocketsUnused(int32_t nRack, bool Outputs) {
    const tRackRec& r = Rack(nRack);
    if (r.Kind == 10) {
        const tIODevice* dev = IODeviceOnPort(r.PortClassByte, r.PortIndexByte);
        if (!dev) return true;
        return Outputs ? dev->OutputsEmpty(0, IODeviceSocketCount - 1) : dev->InputsEmpty(0, IODeviceSocketCount - 1);
    }
    // A card whose owner is 255 counts as unused although it has a type; RackCardEmpty looks at
    // the type alone.
    for (const tRackCardSlot& c : Outputs ? r.OutputCards : r.InputCards)
        if (c.CardType != 0 && c.Owner != 255) return false;
    return true;
}

bool RackCardEmpty(int32_t nRack, int32_t Slot) {
    const tRackRec& r = Rack(nRack);
    if (Slot < 1 || Slot > 2 * RackCardSlots) return true;
    if (r.Kind == 10) {
        const tIODevice* dev = IODeviceOnPort(r.PortClassByte, r.PortIndexByte);
        if (!dev) return true;
        // Slots 1..8 and 9..16 both cover sockets 0..63 of their direction: slot 11 starts at 16
        // and covers outputs 16..23.
        const int32_t first = ((Slot - 1) % RackCardSlots) * 8;
        return Slot <= RackCardSlots ? dev->InputsEmpty(first, first + 7) : dev->OutputsEmpty(first, first + 7);
    }
    return r.Card(Slot).CardType == 0;
}

bool RackHasUsedCard(int32_t nRack, int32_t Count) {
    // The cap keeps a large Count within the sixteen slots; with 0 or less the answer is false.
    for (int32_t slot = 1; slot <= std::min(Count, 2 * RackCardSlots); ++slot)
        if (!RackCardEmpty(nRack, slot)) return true;
    return false;
}

bool IsStageRack(int32_t nRack) {
    const tRackRec& r = Rack(nRack);
    // The port matters as well as the kind: the same kind on an Optocore port is no stage rack.
    const bool port = (r.PortCode >= 1 && r.PortCode <= 8) || r.PortCode == 32 || r.PortCode == 33;
    return port && IsStageRackKind(r.Kind);
}

bool IsStageRackOfSet(int32_t nRack) { return IsStageRack(nRack); }

bool RackIsActive(int32_t nRack) {
    const tRackRec& r = Rack(nRack);
    if (!(r.State & rsPresent)) return false;
    // For these kinds the present bit alone is not enough; their port must also report a link.
    if (KindIn(r.Kind, {25, 26, 33, 47, 49, 51, 52, 53, 54})) return PortLinkValue(r.PortCode) != 0;
    return true;
}

// Returns 1 for a working link, 2 for one that is expected but not right, and 0 where there is
// none to judge. The order of the tests matters, and this is no pure query: it can set rsLinked.
uint8_t RackLinkState(int32_t nRack) {
    tRackRec& r = Rack(nRack);
    const int32_t p = r.PortCode;
    const uint8_t k = r.Kind;
    const bool stream64 = KindIn(k, {8, 9, 20}) && r.StreamCode == 64;
    if ((p >= 128 && p <= 137) || (p >= 192 && p <= 201)) {
        const int32_t loop = OptocoreIDLoop(p);
        if (OptocoreIDIndex(p) == OptocoreEngineBaseID(loop)) return 1;
        // Devices are looked at in pairs starting at the even code: for 131 both 130 and 131 are
        // read, and one good member is enough.
        const int32_t e = p & ~1;
        const uint8_t f0 = OptocoreDeviceFlags(e), f1 = OptocoreDeviceFlags(e + 1);
        // Bits 0 and 4 must be set and bit 2 clear; bit 0 without that combination gives 2 below.
        if ((f0 & 0x15) == 0x11 || (f1 & 0x15) == 0x11) return 1;
        if ((f0 & 1) || (f1 & 1)) return 2;
        return 0;
    }
    if (p > 128 && stream64) {
        const bool seen = OptocoreDeviceFlags(p) & 1;
        // Remembers that the device was seen, so that its later loss reads as 2 and not as 0.
        if (seen) r.State |= rsLinked;
        if (seen) return 1;
        return (r.State & rsLinked) ? 2 : 0;
    }
    // The Optocore cases above have returned by now, so offline mode does not silence them;
    // everything below needs a rack that was linked.
    if (!(r.State & rsLinked) || IOServices().OfflineMode != 0) return 0;
    auto link = [](int32_t code) -> uint8_t { return PortLinkValue(code) != 0 ? 1 : 2; };
    if (p >= 1 && p <= 8 && (KindIn(k, {25, 26, 33}) || stream64)) return link(p);
    if (p == 20) return link(20);
    if (p == 32 || p == 33) return RackIsActive(nRack) ? 1 : 2;
    if (p == 15) return link(15);
    if (p > 128 && (KindIn(k, {8, 9, 23, 24, 31, 32}) || (k >= 35 && k <= 38)))
        return (OptocoreDeviceFlags(p) & 1) ? 1 : 2;
    return (r.State & rsPresent) ? 1 : 2;
}

bool RackPresent(int32_t nRack) {
    const tRackRec& r = Rack(nRack);
    if (r.PortCode == 32 || r.PortCode == 33) return RackCardAccepts(r.PortCode - 32, r.Kind);
    if (IsOptocorePortCode(r.PortCode) && Globals().OptocoreVersion > 220) {
        const int32_t loop = OptocoreIDLoop(r.PortCode);
        const int32_t id = OptocoreIDIndex(r.PortCode);
        // IDs above 31 count as present before the shift below is reached.
        if (id > 31) return true;
        return !((IOServices().OptocoreChangedDevices[static_cast<size_t>(loop)] >> id) & 1);
    }
    return true;
}

uint8_t OptocoreSlotCardType(int32_t nRack, int32_t Slot) {
    const tRackRec& r = Rack(nRack);
    if (Slot < 1 || Slot > 16) return 0;
    // The status word of a slot: slots 1..7 from 110, slots 9..15 from 124.
    auto slotWord = [&r](int32_t s) -> uint16_t {
        // Slot 3 reads 114 and slot 11 reads 128. Slot 8 would give 124, the word of slot 9, so
        // slots 8 and 16 are answered before this is called.
        return r.StatusWord(static_cast<size_t>(s <= 8 ? 108 + 2 * s : 106 + 2 * s));
    };
    const uint16_t device = r.StatusWord(108);
    // The size is tested before the cast to a byte; otherwise device word 279 would pass as kind
    // 23.
    if (IsOptocorePortCode(r.PortCode) && device <= 255 && IsOptocoreDeviceKind(static_cast<uint8_t>(device))) {
        // The eighth slot of each direction has no word, just a type byte at 138 or 139.
        if (Slot == 8) return r.Status[138 - 104];
        if (Slot == 16) return r.Status[139 - 104];
        return static_cast<uint8_t>(slotWord(Slot) >> 8);
    }
    switch (r.Kind) {
    case 8:
    case 9: {
        const uint8_t c = static_cast<uint8_t>(r.StatusWord(112) >> 8);
        return RackSocketAvailable(r, Slot, c) ? RackTypeToSocketType(c) : 0;
    }
    case 13:
    case 20:
        // The words hold socket counts, eight to a slot: 56 in word 114 fills input slots 1..7.
        // Word 116 does the same for the outputs.
        if (Slot <= 8) return Slot <= r.StatusWord(114) / 8 ? r.Kind : 0;
        return Slot - 8 <= r.StatusWord(116) / 8 ? r.Kind : 0;
    case 15: return 15;
    default: break;
    }
    if (Slot == 8 || Slot == 16) return 0;
    const uint8_t t = (slotWord(Slot) >> 8) & 0x0F;
    // The status cannot tell types 21 and 22 apart, so the card type in the record decides.
    if (t == 2) return r.Card(Slot).CardType == 21 ? 21 : 22;
    if (t == 0) {
        // A card with sockets in both directions may report on one side only, so an empty slot
        // looks at its counterpart: slot 3 at slot 11. Classes outside the list below do not count
        // for both sides.
        const int32_t other = Slot <= 8 ? Slot + 8 : Slot - 8;
        const uint8_t o = (slotWord(other) >> 8) & 0x0F;
        return KindIn(o, {5, 6, 7, 9, 11, 12, 14}) ? o : 0;
    }
    return t;
}

bool RackPortFlag(int32_t nRack) {
    const tRackRec& r = Rack(nRack);
    if (r.Kind == 51 || r.Kind == 79) return IOServices().NetworkCardSetting;
    return r.PortCode != 32 && r.PortCode != 33;
}

uint16_t FindConsoleLinkSocket() {
    for (int32_t i = 1; i < RackCount; ++i) {
        const tRackRec& r = Rack(i);
        if (r.Kind != 26) continue;
        for (int32_t slot = 1; slot <= RackCardSlots; ++slot)
            if (r.InputCards[static_cast<size_t>(slot - 1)].CardType == 27)
                return static_cast<uint16_t>(InputPortOfRack(i) * 256 + 8 * (slot - 1));
        // The first rack of kind 26 decides, even without a type 27 card; later ones are not
        // searched.
        return 0;
    }
    return 0;
}

int32_t FirstRackOfSearchKind() {
    for (int32_t i = 1; i < RackCount; ++i)
        if (Rack(i).Kind == IOServices().PluginRackKind) return i;
    return -1;
}

// A rack message goes to the engine addressed to the rack's port; the engine link hands those
// of the KPX ports to their cards.
static void SendRackData(uint16_t Type, uint8_t PortCode, uint16_t Channel, std::span<const uint8_t> Data) {
    tEngineHeader h;
    InitEngineHeaderAddress(Type, PortCode, Channel, h, 0);
    SendEngineData(h, Data, false);
}

void RequestAVBStatus() {
    for (int32_t i = 1; i < RackCount; ++i) {
        const tRackRec& r = Rack(i);
        // The request carries no data, and just stage racks that are online receive it.
        if (r.StreamCode == AVBStreamCode && IsStageRack(i) && r.ConnectMode == 2)
            SendRackData(2853, r.PortCode, 0, {});
    }
}

// The card reads its command as 4, command, parameter, value and the sum of the two words:
// the value is the third argument, the parameter the last.
void PostRackCardCommand(int32_t nRack, int32_t Socket, uint8_t Command, uint8_t Value, uint8_t Parameter) {
    const tRackRec& r = Rack(nRack);
    // Command 64 goes out even while the rack is not online.
    if (Command != 64 && r.ConnectMode != 2) return;
    const uint16_t w1 = static_cast<uint16_t>(Command * 256 + 4);
    const uint16_t w2 = static_cast<uint16_t>(Parameter + 256 * Value);
    // The sum keeps 16 bits and drops the carry: 0x4004 + 0xC001 gives 0x0005.
    const uint16_t w3 = static_cast<uint16_t>(w1 + w2);
    std::array<uint8_t, 6> payload{};
    PutWord(&payload[0], w1);
    PutWord(&payload[2], w2);
    PutWord(&payload[4], w3);
    SendRackData(2955, r.PortCode, static_cast<uint16_t>(Socket * 8), payload);
}

} // namespace zx
