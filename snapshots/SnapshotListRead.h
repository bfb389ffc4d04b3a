#pragma once
// A snapshot list read on a thread of its own while the main thread builds the console tree.
// The readers touch nothing of the session there: what they would ask of it is taken as values
// before the read starts, their progress goes to a counter instead of the listeners, and the
// session's switches the list sets wait until the main thread takes the list over. Its console
// snapshots may be shared out between more threads (tSnapshotListSplit).
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/Memory.h"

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

// How the console snapshots of a list read beside the main thread are shared out between
// threads: the reader's own and Parts - 1 more, each taking the next run of a few snapshots.
struct tSnapshotListSplit {
    // Below 2: one thread reads them all.
    unsigned Parts = 0;
    // Fewer snapshots than Parts times this: one thread reads them all.
    int32_t SmallestPart = 16;
    // Tests: the runs after the first start this many bytes from where they should.
    int64_t StartShift = 0;
};

// The parts for this machine: none below three usable processors (the main thread builds the
// tree meanwhile), else two. Each reader's thread fills a heap of its own, and with three the
// window's loads of one large show after another peaked some 50 MiB higher.
unsigned SnapshotListReadParts(unsigned Processors = UsableProcessors());

// What a list read in parts did.
struct tSnapshotListSplitFigures {
    // Threads started beside the reader's own.
    int32_t PartsStarted = 0;
    // Snapshots the parts read that the list took, and those read in place after them: from
    // where a run stopped short, or the first run that did not start where the one before ended.
    int32_t SnapshotsInParts = 0;
    int32_t ReadOn = 0;
    // Lists whose runs were found while their pool was read.
    int32_t WalkedAhead = 0;
};

// While one lives, the list's readers on this thread use Values, store the position after
// each snapshot in Position, and stop with an exception once Abandon is set. With Split the
// snapshots may be read in parts (Figures tells how): Position is then where the runs read in
// order got to, and nothing behind it is read again.
class tSnapshotListReadScope {
public:
    tSnapshotListReadScope(const tSnapshotListReadValues& Values, std::atomic<int64_t>& Position,
                           const std::atomic<bool>& Abandon, const tSnapshotListSplit& Split = {});
    ~tSnapshotListReadScope();
    tSnapshotListReadScope(const tSnapshotListReadScope&) = delete;
    tSnapshotListReadScope& operator=(const tSnapshotListReadScope&) = delete;

    const tSnapshotListReadValues& Values;
    std::atomic<int64_t>& Position;
    const std::atomic<bool>& Abandon;
    const tSnapshotListSplit Split;
    mutable tSnapshotListSplitFigures Figures;

private:
    const tSnapshotListReadScope* FOuter;
};

// The session's switches that a list read in place sets itself (main thread).
void ApplyLoadedSnapshotListSettings(const tSnapshotList& List);

} // namespace zx
