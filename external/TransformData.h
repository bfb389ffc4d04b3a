#pragma once
// The session's link to its transform.engine show: the cue of each console snapshot, the
// plug-in instance last opened from each channel, the I/O rack that carries the engine's
// audio, and the identifier of the show itself (sections 111..114).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/PXLists.h"
#include "foundation/SessionState.h"

namespace zx {

inline constexpr uint8_t FourierSnapshotListObjectID = 111;
inline constexpr uint8_t FourierPluginMapObjectID = 112;
inline constexpr uint8_t FourierRackListObjectID = 113;
inline constexpr uint8_t FourierShowUuidSectionID = 114;
// The plug-in map is read only from files of this version on.
inline constexpr uint16_t FourierPluginMapVersion = 2010;

// 16 bytes: hi then lo, each little-endian. Set only when both halves are non-zero.
struct TUuid {
    uint64_t hi = 0;
    uint64_t lo = 0;
    static constexpr size_t StoredSize = 16;
    bool IsSet() const { return hi != 0 && lo != 0; }
    std::array<uint8_t, StoredSize> ToBytes() const;
    static TUuid FromBytes(const uint8_t* b);
    friend bool operator==(const TUuid&, const TUuid&) = default;
};

// The transform.engine cue of one console snapshot.
struct tFourierSnapshot {
    TUuid cueId;
};

// Entry i belongs to snapshot i of the snapshot list.
class tFourierSnapshotList : public tPXList<tFourierSnapshot> {
public:
    tFourierSnapshotList();
    // A list read from the stream (after its object ID).
    explicit tFourierSnapshotList(tPXStream& S);

    void InsertSnapshot(int Index, const TUuid& Cue);
    void UpdateSnapshotCueId(int Index, const TUuid& Cue);
    void RemoveSnapshot(int Index);
    void RemoveSnapshotUuid(const TUuid& Cue);
    void MoveSnapshot(int From, int To);
    int FindSnapshot(const tFourierSnapshot* Entry) const { return IndexOf(Entry); }
    // Null outside 0..Count-1.
    tFourierSnapshot* GetEntry(int Index) const;
    void ClearList() { Clear(); }

    std::unique_ptr<tFourierSnapshot> LoadItem(tPXStream& S) override;
    void StoreItem(tPXStream& S, const tFourierSnapshot& Item) const override;
    std::string ClassName() const override { return "tFourierSnapshotList"; }
};

// Channel (its logical number) -> plug-in instance, kept in the order the pairs arrived.
class tWordUUidDict {
public:
    void Store(tPXStream& S) const;
    // Reads the count record, empties the map, then reads the pairs (a key twice fails).
    void Load(tPXStream& S);
    void StoreItem(tPXStream& S, uint16_t Key, const TUuid& Value) const;
    bool LoadItem(tPXStream& S);
    void FreeItem(uint16_t Key);
    std::optional<TUuid> FindItem(uint16_t Key) const;
    // Adds the pair or replaces the value of the key.
    void AddOrSetValue(uint16_t Key, const TUuid& Value);
    void Clear() { FItems.clear(); }
    size_t Count() const { return FItems.size(); }
    const std::vector<std::pair<uint16_t, TUuid>>& Items() const { return FItems; }

private:
    std::vector<std::pair<uint16_t, TUuid>> FItems;
};

// Rack keys (kind * 256 + port); the first names the rack of the engine's audio.
class tTransformRackList {
public:
    void Store(tPXStream& S) const;
    void Load(tPXStream& S);
    void StoreRack(tPXStream& S, int32_t Key) const;
    bool LoadRack(tPXStream& S);
    // Index of the first match, or nullopt.
    std::optional<int> FindRack(int32_t Key) const;
    void AddRack(int32_t Key);
    void RemoveRack(int32_t Key);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    int32_t Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }

private:
    std::vector<int32_t> FItems;
};

// The four parts kept with the session.
struct tTransformData : tSessionPart {
    std::unique_ptr<tFourierSnapshotList> SnapshotCues = std::make_unique<tFourierSnapshotList>();
    tWordUUidDict PluginMap;
    tTransformRackList Racks;
    TUuid FourierShowUuid;
};
tTransformData& TransformData();
tFourierSnapshotList& FourierSnapshots();

// Empties the four (the conversion to a model that does not keep them).
void ClearTransformEngineData();

// The sections, as the session reader and writer call them.
void LoadFourierSnapshotSection(tPXStream& S);
void StoreFourierSnapshotSection(tPXStream& S);
void LoadFourierPluginMapSection(tPXStream& S);
void StoreFourierPluginMapSection(tPXStream& S);
void LoadFourierRackSection(tPXStream& S);
void StoreFourierRackSection(tPXStream& S);
void LoadFourierShowUuidSection(tPXStream& S);
void StoreFourierShowUuidSection(tPXStream& S);

} // namespace zx
