/*
 * Keeps two kinds of record for talking to outside devices. Protocol records live in an owning
 * list and are streamed as a 16-byte little-endian block followed by two texts. Connection records
 * are C heap blocks reached through an address array in a shared list, and free functions add,
 * remove, search and switch them. SetConnectionEnabled also updates the list's summary fields and
 * turns off the rivals of a connection it enables.
 */
#include "external/ProtocolLists.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <set>


namespace zx {

// ---- Protocol records ----

std::array<uint8_t, tProtocolRec::BlockSize> tProtocolRec::BlockBytes() const {
    // The offsets are the stored format: two single bytes, 16-bit numbers at 2, 4 and 6, floats at
    // 8 and 12, which fills the 16 bytes exactly. SetBlockBytes reads the same offsets, so the two
    // must change together.
    std::array<uint8_t, BlockSize> b{};
    b[0] = ProtocolType;
    b[1] = DataType;
    tPXStream::ToLE(Flags, b.data() + 2);
    tPXStream::ToLE(StartChannel, b.data() + 4);
    tPXStream::ToLE(ChannelCount, b.data() + 6);
    tPXStream::ToLE(MinValue, b.data() + 8);
    tPXStream::ToLE(MaxValue, b.data() + 12);
    return b;
}

void tProtocolRec::SetBlockBytes(const uint8_t* b) {
    ProtocolType = b[0];
    DataType = b[1];
    Flags = tPXStream::FromLE<uint16_t>(b + 2);
    StartChannel = tPXStream::FromLE<uint16_t>(b + 4);
    ChannelCount = tPXStream::FromLE<uint16_t>(b + 6);
    MinValue = tPXStream::FromLE<float>(b + 8);
    MaxValue = tPXStream::FromLE<float>(b + 12);
}

tProtocolList::tProtocolList(int aCapacity, const std::string& aDescription)
    : tPXList<tProtocolRec>(aCapacity, aDescription) {}

// Load runs inside this constructor, so virtual calls made from it reach this class's overrides
// and not those of a class derived from it.
tProtocolList::tProtocolList(tPXStream& S) : tPXList<tProtocolRec>(1, "ProtocolList") { Load(S); }

pProtocolRec tProtocolList::AddProtocol(uint8_t ProtocolType, uint8_t DataType, float MinValue, float MaxValue,
                                        const std::string& Data, const std::string& RxData) {
    auto rec = std::make_unique<tProtocolRec>();
    rec->ProtocolType = ProtocolType;
    rec->DataType = DataType;
    rec->MinValue = MinValue;
    rec->MaxValue = MaxValue;
    rec->Data = Data.substr(0, 255);
    rec->RxData = RxData.substr(0, 255);
    rec->Flags = 1;
    rec->StartChannel = 1;
    rec->ChannelCount = 0;
    // The address is taken before the move, which leaves rec null; the record itself does not
    // move.
    pProtocolRec p = rec.get();
    Add(std::move(rec));
    return p;
}

pProtocolRec tProtocolList::Protocol(int Index) const {
    return Index >= 0 && Index < Count() ? Items(Index) : nullptr;
}

pProtocolRec tProtocolList::GetProtocol(uint8_t ProtocolType) const {
    for (tProtocolRec* p : *this)
        if (p->ProtocolType == ProtocolType) return p;
    return nullptr;
}

uint16_t tProtocolList::AllFlags() const {
    uint16_t f = 0;
    for (const tProtocolRec* p : *this) f |= p->Flags;
    return f;
}

std::string tProtocolList::RxCommand(const tProtocolRec* Protocol) {
    if (!Protocol) return {};
    return Protocol->RxData.empty() ? Protocol->Data : Protocol->RxData;
}

std::unique_ptr<tProtocolRec> tProtocolList::LoadItem(tPXStream& S) {
    auto rec = std::make_unique<tProtocolRec>();
    std::array<uint8_t, tProtocolRec::BlockSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    rec->SetBlockBytes(b.data());
    rec->Data = S.StrRead();
    // The layout is the one of the file being read, whatever program reads it.
    if (S.Context.FileVersion >= ProtocolRxDataVersion) rec->RxData = S.StrRead();
    // A record from a file before version 712 leaves here with RxData empty, and RxCommand then
    // answers with Data.
    return rec;
}

void tProtocolList::StoreItem(tPXStream& S, const tProtocolRec& Item) const {
    const auto b = Item.BlockBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
    S.StrWrite(Item.Data);
    // Written even when empty, because LoadItem reads a second text whenever the file version is
    // 712 or later.
    S.StrWrite(Item.RxData);
}

// ---- Connection records ----

std::array<uint8_t, tConnectionRec::StoredSize> tConnectionRec::ToBytes() const {
    // The fields follow each other without padding, so MissedAYTs starts at the odd offset 63 and
    // RunTime fills 67 to 82. FromBytes mirrors these offsets.
    std::array<uint8_t, StoredSize> b{};
    Name.ToBytes(b.data());
    IPAddress.ToBytes(b.data() + 32);
    tPXStream::ToLE(int32_t(SendPort), b.data() + 48);
    tPXStream::ToLE(int32_t(ReceivePort), b.data() + 52);
    tPXStream::ToLE(int32_t(DeviceID), b.data() + 56);
    tPXStream::ToLE(uint16_t(Flags), b.data() + 60);
    b[62] = ProtocolType;
    tPXStream::ToLE(int32_t(MissedAYTs), b.data() + 63);
    std::copy(RunTime.begin(), RunTime.end(), b.begin() + 67);
    return b;
}

tConnectionRec tConnectionRec::FromBytes(const uint8_t* b) {
    tConnectionRec r;
    r.Name.FromBytes(b);
    r.IPAddress.FromBytes(b + 32);
    r.SendPort = tPXStream::FromLE<int32_t>(b + 48);
    r.ReceivePort = tPXStream::FromLE<int32_t>(b + 52);
    r.DeviceID = tPXStream::FromLE<int32_t>(b + 56);
    r.Flags = tPXStream::FromLE<uint16_t>(b + 60);
    r.ProtocolType = b[62];
    r.MissedAYTs = tPXStream::FromLE<int32_t>(b + 63);
    std::copy(b + 67, b + StoredSize, r.RunTime.begin());
    return r;
}

// The member defaults are applied before the assignment runs, so its Clear finds a null array and
// a count of 0.
tConnectionList::tConnectionList(tConnectionList&& Other) noexcept { *this = std::move(Other); }

tConnectionList& tConnectionList::operator=(tConnectionList&& Other) noexcept {
    if (this == &Other) return *this;
    // The list's own records must go first, since the copy below overwrites the only pointer to
    // them.
    Clear();
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&Other), sizeof *this);
    // Both lists now hold the same array; emptying Other keeps its destructor from freeing what
    // this list has taken over.
    Other.Records = nullptr;
    Other.RecordCount = Other.RecordCapacity = 0;
    return *this;
}

tConnectionList::~tConnectionList() { Clear(); }

void tConnectionList::Clear() {
    for (int i = 0; i < RecordCount; ++i) std::free(Records[i]);
    std::free(static_cast<void*>(Records));
    Records = nullptr;
    RecordCount = RecordCapacity = 0;
}

namespace {

constexpr uint16_t Bit(uint16_t n) { return static_cast<uint16_t>(1u << n); }
constexpr uint16_t SeveralAllowed = Bit(cfMacroOSC) | Bit(cfZurozu) | Bit(cfMurren);
constexpr uint16_t NotTablet = Bit(cfOtherOSC) | SeveralAllowed;
constexpr uint16_t ModeBits = Bit(cfMode) | Bit(cfKLANG);

} // namespace

pConnectionRec GetConnection(tConnectionList& List, int Index) {
    return Index >= 0 && Index < List.Count() && List.Records ? List.Records[Index] : nullptr;
}

pConnectionRec AddConnection(tConnectionList& List) {
    // Room grows from 0 to 8, then doubles to 16, 32 and so on. Only the address array can move,
    // so record pointers handed out earlier stay valid.
    if (List.RecordCount >= List.RecordCapacity) {
        const int32_t room = std::max<int32_t>(8, List.RecordCapacity * 2);
        void* grown = std::realloc(static_cast<void*>(List.Records), sizeof(tConnectionRec*) * static_cast<size_t>(room));
        // Records is replaced only after this check, so when realloc fails the old array is still
        // in place and still owned by the list.
        if (!grown) throw std::bad_alloc();
        List.Records = static_cast<tConnectionRec**>(grown);
        List.RecordCapacity = room;
    }
    void* block = std::calloc(1, sizeof(tConnectionRec));
    if (!block) throw std::bad_alloc();
    auto* r = new (block) tConnectionRec();
    List.Records[List.RecordCount++] = r;
    return r;
}

void RemoveConnection(tConnectionList& List, int Index) {
    if (!GetConnection(List, Index)) return;
    std::free(List.Records[Index]);
    // Closes the gap so the order is kept: with 5 records and Index 1, three addresses move down.
    // Later records change their index but not their address, and the capacity stays for reuse.
    std::memmove(static_cast<void*>(List.Records + Index), static_cast<const void*>(List.Records + Index + 1),
                 sizeof(tConnectionRec*) * static_cast<size_t>(List.RecordCount - Index - 1));
    --List.RecordCount;
}

// Compares addresses, not contents, so a copy of a record is not found.
int IndexOfConnection(const tConnectionList& List, const tConnectionRec* Rec) {
    for (int i = List.Count() - 1; i >= 0; --i)
        if (List.Records[i] == Rec) return i;
    return -1;
}

void SetConnectionEnabled(tConnectionList& List, int Index, bool Enable) {
    tConnectionRec* c = GetConnection(List, Index);
    if (!c) return;
    if (Enable) {
        c->Flags |= Bit(cfEnabled);
        // ProtocolsInUse has 16 bits, one for each type number, so higher types are left out.
        if (c->ProtocolType <= 15) List.ProtocolsInUse |= Bit(c->ProtocolType);
        if (c->ProtocolType == ptOSC && !(c->Flags & NotTablet)) List.TabletConnectionEnabled = true;
        if (c->ProtocolType == ptRoss) List.RossConnectionFlags = c->Flags;
        // Macro OSC, Zurozu and Murren connections may be enabled side by side, so they displace
        // nothing.
        if (c->Flags & SeveralAllowed) return;
        // A rival has the same protocol type, the same cfOtherOSC state and the same mode bits,
        // and is not of a kind allowed several times. Enabling a plain OSC connection therefore
        // turns off another plain one but leaves one with cfKLANG on.
        for (int i = 0; i < List.Count(); ++i) {
            tConnectionRec* r = GetConnection(List, i);
            if (i == Index || !r->Has(cfEnabled) || r->ProtocolType != c->ProtocolType) continue;
            if (r->Flags & SeveralAllowed) continue;
            if (r->Has(cfOtherOSC) != c->Has(cfOtherOSC)) continue;
            if ((r->Flags & ModeBits) != (c->Flags & ModeBits)) continue;
            r->Flags &= static_cast<uint16_t>(~Bit(cfEnabled));
        }
        return;
    }
    // Cleared before the switch, so the OSC scan below no longer counts this record as an enabled
    // tablet, and the Ross flags are copied with the bit already off.
    c->Flags &= static_cast<uint16_t>(~Bit(cfEnabled));
    switch (c->ProtocolType) {
        case ptOSC:
            List.TabletConnectionEnabled = false;
            List.ProtocolsInUse &= static_cast<uint16_t>(~Bit(0));
            for (int i = 0; i < List.Count(); ++i) {
                const tConnectionRec* r = List.Records[i];
                if (r->ProtocolType != ptOSC) continue;
                List.ProtocolsInUse |= Bit(0);
                if (r->Has(cfEnabled) && !(r->Flags & NotTablet)) List.TabletConnectionEnabled = true;
            }
            break;
        case ptMIDI: List.ProtocolsInUse &= static_cast<uint16_t>(~Bit(1)); break;
        case ptRoss:
            List.ProtocolsInUse &= static_cast<uint16_t>(~Bit(2));
            List.RossConnectionFlags = c->Flags;
            break;
        default: break;
    }
}

std::bitset<256> ZurozuDeviceIDs(tConnectionList& List, bool OnlyEnabled) {
    std::bitset<256> ids;
    for (int i = 0; i < List.Count(); ++i) {
        const tConnectionRec* r = List.Records[i];
        if (!r->Has(cfZurozu) || (OnlyEnabled && !r->Has(cfEnabled))) continue;
        // Checked first because bitset::set throws on a position outside 0 to 255.
        if (r->DeviceID >= 0 && r->DeviceID <= 255) ids.set(static_cast<size_t>(r->DeviceID));
    }
    return ids;
}

// Bit is a flag number here and hides the helper function of the same name. Only OSC records
// carrying that flag reserve IDs, so different kinds may share a number.
int32_t FreeDeviceID(tConnectionList& List, uint16_t Bit) {
    std::set<int32_t> used;
    for (int i = 0; i < List.Count(); ++i)
        if (List.Records[i]->ProtocolType == ptOSC && List.Records[i]->Has(Bit)) used.insert(List.Records[i]->DeviceID);
    for (int32_t key = 1;; ++key) {
        // Above 10 Zurozu devices get odd numbers only: with 1 to 11 taken, 12 is passed over and
        // 13 is returned.
        if (Bit == cfZurozu && key > 10 && key % 2 == 0) continue;
        if (!used.count(key)) return key;
    }
}

int32_t FreeMacroOSCDeviceID(tConnectionList& List) { return FreeDeviceID(List, cfMacroOSC); }
int32_t FreeZurozuDeviceID(tConnectionList& List) { return FreeDeviceID(List, cfZurozu); }

// Searches from the end, so among several matches the one latest in the list is returned, enabled
// or not.
pConnectionRec FindConnectionWithFlag(tConnectionList& List, uint8_t ProtocolType, uint16_t Bit) {
    for (int i = List.Count() - 1; i >= 0; --i) {
        tConnectionRec* r = GetConnection(List, i);
        if (r->ProtocolType == ProtocolType && r->Has(Bit)) return r;
    }
    return nullptr;
}

int FindEnabledZurozuConnection(tConnectionList& List, int32_t DeviceID) {
    for (int i = 0; i < List.Count(); ++i) {
        const tConnectionRec* r = GetConnection(List, i);
        if (r->Has(cfEnabled) && r->Has(cfZurozu) && r->DeviceID == DeviceID) return i;
    }
    return -1;
}

int FindMurrenConnection(tConnectionList& List) {
    for (int i = 0; i < List.Count(); ++i)
        if (GetConnection(List, i)->Has(cfMurren)) return i;
    return -1;
}

// Keeps the largest ID below and the smallest above, where -1 means nothing found yet. With macro
// OSC IDs 2, 5 and 9 and DeviceID 5, the result is 2 and 9; equal IDs count for neither side.
TAdjacentDeviceIDs FindAdjacentConnectionIDs(tConnectionList& List, int32_t DeviceID) {
    TAdjacentDeviceIDs a;
    for (int i = 0; i < List.Count(); ++i) {
        const tConnectionRec* r = List.Records[i];
        if (r->ProtocolType != ptOSC || !r->Has(cfMacroOSC)) continue;
        if (r->DeviceID < DeviceID && (a.Lower < 0 || r->DeviceID > a.Lower)) a.Lower = r->DeviceID;
        if (r->DeviceID > DeviceID && (a.Higher < 0 || r->DeviceID < a.Higher)) a.Higher = r->DeviceID;
    }
    return a;
}

} // namespace zx
