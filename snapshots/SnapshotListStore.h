#pragma once
// A snapshot list stored on a thread of its own while the main thread goes on with the save
// (it takes the session snapshot from the console tree meanwhile). The store touches only the
// list's own objects there: what it would ask of the session is taken as values before it
// starts, its progress goes to a counter, and what the session learns of the store is told on
// the main thread once it is done.
#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace zx {

class tListItem;
class tSnapshotList;

// The switches the list's settings record: the snapshot auto-update is on or asked for; the
// theatre console's auto-update option.
struct tAutoUpdateSwitches {
    bool AutoUpdate = false;
    bool TheatreAutoUpdate = false;
};

// What the list's store takes from the session.
struct tSnapshotListStoreValues {
    // The places of the presets and players the stored records name (the first place of an
    // item listed twice, as a look-up in the list finds it).
    std::unordered_map<const tListItem*, int32_t> Presets;
    std::unordered_map<const tListItem*, int32_t> Players;
    tAutoUpdateSwitches Switches;
};

// The session's values now (main thread).
tSnapshotListStoreValues SnapshotListStoreValuesNow();

// While one lives, a list stored on this thread uses Values and counts each console snapshot
// it has written in Stored instead of announcing it.
class tSnapshotListStoreScope {
public:
    tSnapshotListStoreScope(const tSnapshotListStoreValues& Values, std::atomic<int32_t>& Stored);
    ~tSnapshotListStoreScope();
    tSnapshotListStoreScope(const tSnapshotListStoreScope&) = delete;
    tSnapshotListStoreScope& operator=(const tSnapshotListStoreScope&) = delete;

    const tSnapshotListStoreValues& Values;
    std::atomic<int32_t>& Stored;

private:
    const tSnapshotListStoreScope* FOuter;
};

// What a list's store tells the session, for a list stored in a scope (main thread, after).
void FinishSnapshotListStoredBeside(const tSnapshotList& List);

} // namespace zx
