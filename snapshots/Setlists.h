#pragma once
// Setlists: named, ordered subsets of the session's snapshots. At most one setlist is current;
// while one is, stepping, recall by position, program changes, chase and the snapshot views
// work in its order. An entry refers to a snapshot of the snapshot list and is stored as that
// snapshot's position in the list.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/ShortString.h"

namespace zx {

class tConsoleSnapshot;

inline constexpr uint16_t SetlistObjectID = 115;
inline constexpr uint16_t SetlistCommandSection = 1861;
inline constexpr int32_t MaxSetlists = 255;
// Sub-IDs of command 1861.
inline constexpr uint16_t slSetlistsPanel = 0, slNew = 1, slDuplicate = 2, slRename = 3, slDelete = 4, slMove = 5,
                          slSelection = 6;

// Shown for "no setlist current".
inline constexpr const char* AllSnapshotsName = "ALL SNAPSHOTS";
// The information shown after a load that dropped entries naming no snapshot.
inline constexpr const char* SetlistCorruptionAlert =
    "Load Session Alert\r\nA corruption in Setlist data has been detected. Data has been recovered.\r\n"
    "Check Snapshots panel as some snapshots may have been removed from Setlists.";
inline constexpr const char* SetlistCorruptionLogLine = "error found while loading a stored stream - setlist";

// One entry. Only index is stored; while the session runs the snapshot reference names it.
struct tSetlistEntryRec {
    int32_t index = 0;                            // snapshot-list position when created, loaded or stored
    tConsoleSnapshot* snapshotData = nullptr;     // not owned
};

// The entries of one setlist in setlist order, with the reverse map from snapshot to position.
class tSetlistEntryRecList : public tPXList<tSetlistEntryRec> {
public:
    explicit tSetlistEntryRecList(int aCapacity = 4, const std::string& aDescription = "Snapshot indexList");

    // A new entry AT AfterIndex (-1 or past the end appends). With a source whose index is a
    // snapshot-list position it takes that position and snapshot; otherwise it is empty.
    tSetlistEntryRec* CreateItem(int32_t AfterIndex, const tSetlistEntryRec* entryRec);
    // An entry for a snapshot already known (copies keep their source's snapshot).
    tSetlistEntryRec* AppendEntry(int32_t anIndex, tConsoleSnapshot* aSnapshot);
    void DeleteSnapshotEntryRec(int32_t Index);
    // Null out of range.
    tSetlistEntryRec* SetlistEntry(int32_t Index) const;
    tConsoleSnapshot* SetlistEntryRec(int32_t Index) const;
    // Linear search: the last entry referring to the snapshot; -1 none.
    int32_t SetlistEntryRecIndex(const tConsoleSnapshot* aSnapshot) const;
    // Through the reverse map; -1 none.
    int32_t GetSubsetIndexes(const tConsoleSnapshot* aSnapshot) const;
    // The position the entry ends at; -1 when nothing moved.
    int32_t MoveEntry(int32_t FromIndex, int32_t ToIndex);
    void UpdateReverseIndexesOnInsert(int32_t FromIndex);
    void UpdateAllMappingIndexes();
    // Points an entry at another snapshot and moves its key.
    void Repoint(int32_t Index, tConsoleSnapshot* aSnapshot);
    uint32_t GetHashTotal() const;

    void Clear() override;
    void FreeItem(tSetlistEntryRec* Item) override;
    // The entries as stored: a 4-byte count and each entry's position. Positions that name no
    // snapshot of the running snapshot list are dropped; Dropped counts them.
    void LoadEntries(tPXStream& S, int32_t& Dropped);
    void StoreItem(tPXStream& S, const tSetlistEntryRec& Item) const override;
    std::string ClassName() const override { return "tSetlistEntryRecList"; }

private:
    std::unordered_map<const tConsoleSnapshot*, int32_t> FReverseMap;
};

struct tSetlistRec {
    tShortString<31> Name;
    std::unique_ptr<tSetlistEntryRecList> snapshotIndexList = std::make_unique<tSetlistEntryRecList>();
    int32_t CurrentSnapshotIndex = -1;    // entry last recalled
    int32_t SelectedSnapshotIndex = -1;   // entry next to fire

    static constexpr size_t NameSize = 32;
};

class tSnapshotSetList : public tPXList<tSetlistRec>, public tSessionPart {
public:
    tSnapshotSetList();
    // Reads the section body (after its object ID) into a new list; entries naming no snapshot
    // of the running snapshot list are dropped with a log line and, after the whole section,
    // the corruption alert.
    static std::unique_ptr<tSnapshotSetList> Load(tPXStream& S);

    int32_t CurrentSetlistIndex = -1;     // -1: none ("ALL SNAPSHOTS")

    void Clear() override;
    void Store(tPXStream& S) const override;
    void StoreItem(tPXStream& S, const tSetlistRec& Item) const override;
    std::string ClassName() const override { return "tSnapshotSetList"; }

    // Null out of range.
    tSetlistRec* SetList(int32_t Index) const;
    tSetlistRec* CurrentSetlist() const { return SetList(CurrentSetlistIndex); }
    std::string getCurrentSelectedSetlistName() const;
    tSetlistRec* CreateItem(int32_t AfterIndex);
    tSetlistRec* DuplicateItem(int32_t Index);
    void DeleteSetlistItem(int32_t Index);
    void MoveSetlist(int32_t FromIndex, int32_t ToIndex);

    // ---- The current setlist ("none" answers when no setlist is current) ----
    tSetlistEntryRec* SetlistEntry(int32_t Index) const;
    tConsoleSnapshot* GetSnapshotEntryFromSetlist(int32_t index) const;
    int32_t GetSnapshotCountFromSetlist() const;
    int32_t GetSnapshotEntryIndexFromSetlist(const tConsoleSnapshot* aSnapshot) const;
    int32_t GetCurrentSnapshotIndexFromSetlist() const;
    int32_t GetSelectedSnapshotIndexFromSetlist() const;
    // Entry position of the snapshot at snapshot-list position anIndex; -1 none.
    int32_t GetSetlistIndex(int32_t anIndex) const;
    std::string GetSnapshotNameFromSetlist(int32_t index) const;
    void SetSetlistCurrentSnapshotIndex(int32_t anIndex);
    void SetSetlistSelectedSnapshotIndex(int32_t anIndex);
    // 0 added; -1 no setlist current or the snapshot is in it already.
    int32_t AddSnapshotEntry(int32_t afterIndex, int32_t snapshotindex);
    void RemoveSnapshotEntry(int32_t index);
    void RemoveSnapshotFromAllSetlist(const tConsoleSnapshot* aSnapshot);
    void MoveSnapshotEntry(int32_t FromIndex, int32_t ToIndex);
    void UpdateSetlistIndexes();
    // The snapshot-list position of the next snapshot to fire stepping by offset (+1, -1); -1
    // at the end or with no setlist current.
    int32_t GetRecallSnapshotIndexInMainList(int32_t offset) const;
    void UpdateSnapshotFromAllSetlist(const tConsoleSnapshot* oldSnapshot, int32_t newIndex);
    uint32_t GetHashTotal() const;

private:
    void RemoveEntryOf(tSetlistRec& R, int32_t Index);
};

// The running session's setlists.
tSnapshotSetList& SnapshotSetList();
// Announced with the sub-ID after every change of the setlists by command 1861, and with
// slSetlistsPanel after the current setlist's positions were worked out again: the setlists
// panel refills its grid, the overview shows a new name in its title.
tListenerList<uint16_t>& SetlistsChanged();
// Puts a list read from a file in place of the session's (an empty one when null).
void ReplaceSnapshotSetList(std::unique_ptr<tSnapshotSetList> Fresh);

// The section: object ID 115, then the list (checked with "SnapshotSetlist"). The loaded
// current setlist is dropped on a Theatre console.
void LoadSetlistSection(tPXStream& S);
void StoreSetlistSection(tPXStream& S);

// "Change Surface Snapshot": the entry at Position of the current list becomes the one next to
// fire (without a current setlist the snapshot-list position itself).
void ChangeSurfaceSnapshot(int32_t Position);

// Registers command 1861 and the setlist commands of the snapshot section (once).
void RegisterSetlistCommands();

// Registers the answers the snapshot store asks of the setlists and the transport.
void RegisterSetlistServices();

} // namespace zx
