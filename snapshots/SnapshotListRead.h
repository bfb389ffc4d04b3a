#pragma once
// A snapshot list read on a thread of its own while the main thread builds the console tree.
// The readers touch nothing of the session there: what they would ask of it is taken as values
// before the read starts, their progress goes to a counter instead of the listeners, and the
// session's switches the list sets wait until the main thread takes the list over.
#include <atomic>
#include <cstdint>
#include <vector>

namespace zx {

class tListItem;
class tSnapshotList;

// What the list's readers take from the session.
struct tSnapshotListReadValues {
    // The presets the channel snapshots name by their position.
    std::vector<tListItem*> Presets;
    bool VantleProcessing = false;
    bool TheatreConsole = false;

    bool operator==(const tSnapshotListReadValues&) const = default;
};

// The session's values now (main thread).
tSnapshotListReadValues SnapshotListReadValuesNow();

// While one lives, the list's readers on this thread use Values, store the position after
// each snapshot in Position, and stop with an exception once Abandon is set.
class tSnapshotListReadScope {
public:
    tSnapshotListReadScope(const tSnapshotListReadValues& Values, std::atomic<int64_t>& Position,
                           const std::atomic<bool>& Abandon);
    ~tSnapshotListReadScope();
    tSnapshotListReadScope(const tSnapshotListReadScope&) = delete;
    tSnapshotListReadScope& operator=(const tSnapshotListReadScope&) = delete;

    const tSnapshotListReadValues& Values;
    std::atomic<int64_t>& Position;
    const std::atomic<bool>& Abandon;

private:
    const tSnapshotListReadScope* FOuter;
};

// The session's switches that a list read in place sets itself (main thread).
void ApplyLoadedSnapshotListSettings(const tSnapshotList& List);

} // namespace zx
