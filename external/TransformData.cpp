/*
 * Holds and streams the session's cue identifiers, a map from 16-bit keys to identifiers, a list
 * of rack keys and one show identifier. All four live in a single session part, which the section
 * functions reach through TransformData(). Each store function writes its data in the order the
 * matching load function reads it, so the two must be changed together. The map and the rack list
 * are plain vectors: lookups run from the front, and the order of arrival survives storing and
 * loading.
 */
#include "external/TransformData.h"

#include <algorithm>

#include "platform/Exceptions.h"

namespace zx {

namespace {

// Stored sizes of one pair of the plug-in map and one rack key, each as length records.
constexpr uint64_t PairBytes = 2 + 2 + 2 + TUuid::StoredSize;
// A rack key takes 6 bytes with its length word; a pair takes 4 for the key and 18 for the
// identifier, 22 in all.
constexpr uint64_t RackBytes = 2 + 4;

// A count record (2-byte length, 4-byte count) whose count the bytes left can hold.
int32_t ReadCount(tPXStream& S, uint64_t ItemBytes) {
    // Taken before the read, so that the error names the start of the count record.
    const int64_t at = S.Position();
    uint8_t b[4] = {};
    S.ReadLen(b, 4);
    const int32_t n = tPXStream::FromLE<int32_t>(b);
    // Dividing the bytes left, instead of multiplying the count, cannot overflow. With 100 bytes
    // left, 16 rack keys are accepted (100 / 6) and 17 raise the error.
    if (n < 0 || static_cast<uint64_t>(n) > S.Remaining() / ItemBytes) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    return n;
}

void WriteCount(tPXStream& S, int32_t Count) {
    uint8_t b[4];
    tPXStream::ToLE(Count, b);
    S.WriteLen(b, 4);
}

[[noreturn]] void RaiseItemError() { throw EListError("Error loading item from stream"); }

} // namespace

std::array<uint8_t, TUuid::StoredSize> TUuid::ToBytes() const {
    std::array<uint8_t, StoredSize> b{};
    tPXStream::ToLE(hi, b.data());
    tPXStream::ToLE(lo, b.data() + 8);
    return b;
}

TUuid TUuid::FromBytes(const uint8_t* b) {
    return {tPXStream::FromLE<uint64_t>(b), tPXStream::FromLE<uint64_t>(b + 8)};
}

// ---- Snapshot cues ----

tFourierSnapshotList::tFourierSnapshotList() : tPXList<tFourierSnapshot>(32, "FourierSnapshotList") {}

// Load runs in the body, when the base is already built, so a virtual call to LoadItem lands in
// this class.
tFourierSnapshotList::tFourierSnapshotList(tPXStream& S) : tFourierSnapshotList() { Load(S); }

void tFourierSnapshotList::InsertSnapshot(int Index, const TUuid& Cue) {
    // An index equal to Count appends; anything beyond is ignored, so no gap can arise between
    // entries.
    if (Index < 0 || Index > Count()) return;
    auto e = std::make_unique<tFourierSnapshot>();
    e->cueId = Cue;
    Insert(Index, std::move(e));
}

void tFourierSnapshotList::UpdateSnapshotCueId(int Index, const TUuid& Cue) {
    if (tFourierSnapshot* e = GetEntry(Index)) e->cueId = Cue;
}

void tFourierSnapshotList::RemoveSnapshot(int Index) {
    if (tFourierSnapshot* e = GetEntry(Index)) FreeItem(e);
}

void tFourierSnapshotList::RemoveSnapshotUuid(const TUuid& Cue) {
    for (tFourierSnapshot* e : *this)
        if (e->cueId == Cue) {
            // Only the first entry with this cue goes. The return must follow at once, because the
            // list being walked has just changed.
            FreeItem(e);
            return;
        }
}

void tFourierSnapshotList::MoveSnapshot(int From, int To) {
    // Both places must hold an entry, so unlike an insert, a move to Count is refused.
    if (GetEntry(From) && GetEntry(To)) Move(From, To);
}

tFourierSnapshot* tFourierSnapshotList::GetEntry(int Index) const {
    return Index >= 0 && Index < Count() ? Items(Index) : nullptr;
}

std::unique_ptr<tFourierSnapshot> tFourierSnapshotList::LoadItem(tPXStream& S) {
    auto e = std::make_unique<tFourierSnapshot>();
    std::array<uint8_t, TUuid::StoredSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    e->cueId = TUuid::FromBytes(b.data());
    return e;
}

void tFourierSnapshotList::StoreItem(tPXStream& S, const tFourierSnapshot& Item) const {
    const auto b = Item.cueId.ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

// ---- Plug-in map ----

void tWordUUidDict::Store(tPXStream& S) const {
    WriteCount(S, static_cast<int32_t>(FItems.size()));
    for (const auto& [key, value] : FItems) StoreItem(S, key, value);
}

void tWordUUidDict::Load(tPXStream& S) {
    // The count is checked before the map is emptied, so a bad count leaves the old pairs in
    // place. A failure later on leaves the pairs read up to then.
    const int32_t n = ReadCount(S, PairBytes);
    FItems.clear();
    for (int32_t i = 0; i < n; ++i)
        if (!LoadItem(S)) RaiseItemError();
}

void tWordUUidDict::StoreItem(tPXStream& S, uint16_t Key, const TUuid& Value) const {
    uint8_t k[2];
    tPXStream::ToLE(Key, k);
    S.WriteLen(k, 2);
    const auto v = Value.ToBytes();
    S.WriteLen(v.data(), static_cast<uint16_t>(v.size()));
}

bool tWordUUidDict::LoadItem(tPXStream& S) {
    uint8_t k[2] = {};
    S.ReadLen(k, 2);
    std::array<uint8_t, TUuid::StoredSize> v{};
    S.ReadLen(v.data(), static_cast<uint16_t>(v.size()));
    const uint16_t key = tPXStream::FromLE<uint16_t>(k);
    // Keeps keys unique, which FindItem and AddOrSetValue rely on when they stop at the first
    // match.
    if (FindItem(key)) throw EListError("Duplicates not allowed");
    FItems.emplace_back(key, TUuid::FromBytes(v.data()));
    return true;
}

void tWordUUidDict::FreeItem(uint16_t Key) {
    std::erase_if(FItems, [Key](const auto& p) { return p.first == Key; });
}

std::optional<TUuid> tWordUUidDict::FindItem(uint16_t Key) const {
    for (const auto& [key, value] : FItems)
        if (key == Key) return value;
    return std::nullopt;
}

void tWordUUidDict::AddOrSetValue(uint16_t Key, const TUuid& Value) {
    for (auto& p : FItems)
        if (p.first == Key) {
            // Replaced in place, so the pair keeps its position in the stored order.
            p.second = Value;
            return;
        }
    FItems.emplace_back(Key, Value);
}

// ---- Rack list ----

void tTransformRackList::Store(tPXStream& S) const {
    WriteCount(S, Count());
    for (int32_t key : FItems) StoreRack(S, key);
}

void tTransformRackList::Load(tPXStream& S) {
    // As with the map, a bad count raises before the present keys are dropped.
    const int32_t n = ReadCount(S, RackBytes);
    FItems.clear();
    for (int32_t i = 0; i < n; ++i)
        if (!LoadRack(S)) RaiseItemError();
}

void tTransformRackList::StoreRack(tPXStream& S, int32_t Key) const {
    uint8_t b[4];
    tPXStream::ToLE(Key, b);
    S.WriteLen(b, 4);
}

bool tTransformRackList::LoadRack(tPXStream& S) {
    uint8_t b[4] = {};
    S.ReadLen(b, 4);
    // Keys are taken as they come, without the duplicate test that AddRack makes.
    FItems.push_back(tPXStream::FromLE<int32_t>(b));
    return true;
}

std::optional<int> tTransformRackList::FindRack(int32_t Key) const {
    const auto it = std::find(FItems.begin(), FItems.end(), Key);
    if (it == FItems.end()) return std::nullopt;
    return static_cast<int>(it - FItems.begin());
}

void tTransformRackList::AddRack(int32_t Key) {
    // A new key goes to the end, so the first rack, which has a special role, stays first until it
    // is removed.
    if (!FindRack(Key)) FItems.push_back(Key);
}

void tTransformRackList::RemoveRack(int32_t Key) {
    // Erases the first match only; when that is the front key, the next one takes its place.
    if (const std::optional<int> i = FindRack(Key)) FItems.erase(FItems.begin() + *i);
}

// ---- The session's data and its sections ----

tTransformData& TransformData() { return Session().Part<tTransformData>(); }

tFourierSnapshotList& FourierSnapshots() {
    tTransformData& d = TransformData();
    // Makes an empty list if there is none, so callers can use the reference without a null test.
    if (!d.SnapshotCues) d.SnapshotCues = std::make_unique<tFourierSnapshotList>();
    return *d.SnapshotCues;
}

void ClearTransformEngineData() {
    tTransformData& d = TransformData();
    // The list object stays and only its entries go, so a reference from FourierSnapshots() still
    // holds.
    if (d.SnapshotCues) d.SnapshotCues->ClearList();
    d.FourierShowUuid = {};
    d.PluginMap.Clear();
    d.Racks.Clear();
}

void LoadFourierSnapshotSection(tPXStream& S) {
    S.CheckObjectID(FourierSnapshotListObjectID, "FourierSnapshotList");
    // The new list is read completely before it replaces the old one, so an exception while
    // reading keeps the old cues. After the replacement, earlier references and entry pointers are
    // no longer valid.
    auto list = std::make_unique<tFourierSnapshotList>(S);
    TransformData().SnapshotCues = std::move(list);
}

void StoreFourierSnapshotSection(tPXStream& S) {
    S.WriteObjectID(FourierSnapshotListObjectID);
    FourierSnapshots().Store(S);
}

void LoadFourierPluginMapSection(tPXStream& S) {
    // Older files are passed over.
    if (S.Context.FileVersion < FourierPluginMapVersion) return;
    // The version test comes before any read: for an older file neither the stream position nor
    // the present map changes.
    S.CheckObjectID(FourierPluginMapObjectID, "FourierPluginMapList");
    TransformData().PluginMap.Load(S);
}

void StoreFourierPluginMapSection(tPXStream& S) {
    S.WriteObjectID(FourierPluginMapObjectID);
    TransformData().PluginMap.Store(S);
}

void LoadFourierRackSection(tPXStream& S) {
    S.CheckObjectID(FourierRackListObjectID, "FourierRackList");
    TransformData().Racks.Load(S);
}

void StoreFourierRackSection(tPXStream& S) {
    S.WriteObjectID(FourierRackListObjectID);
    TransformData().Racks.Store(S);
}

// This section has no object ID, here or in the store function; it is a single length record of 16
// bytes. The session's value is set only after the read has succeeded.
void LoadFourierShowUuidSection(tPXStream& S) {
    std::array<uint8_t, TUuid::StoredSize> b{};
    S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
    TransformData().FourierShowUuid = TUuid::FromBytes(b.data());
}

void StoreFourierShowUuidSection(tPXStream& S) {
    const auto b = TransformData().FourierShowUuid.ToBytes();
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

} // namespace zx
