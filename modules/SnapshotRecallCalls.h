#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <bitset>
#include <cstdint>
#include <memory>

#include "foundation/Upward.h"

namespace zx {

class tChannel;

// A whole-console snapshot that the snapshot subsystem made and the caller keeps.
class tHeldSnapshot {
public:
    virtual ~tHeldSnapshot() = default;
};

// What the modules ask of the snapshot store: the control room's offline snapshot and the
// solo's default preset (snapshots/ implements it).
class tSnapshotRecallCalls {
public:
    virtual ~tSnapshotRecallCalls() = default;

    // The channel's modules of the types in Scope go back to their defaults (the "Default
    // Preset" command for the channel).
    virtual void DefaultPreset(tChannel& /*Channel*/, const std::bitset<256>& /*Scope*/) {
        NoteUnregisteredCall("Snapshots.DefaultPreset");
    }
    // A snapshot of the whole console as it is now; null when none could be made.
    virtual std::unique_ptr<tHeldSnapshot> TakeConsoleSnapshot() {
        NoteUnregisteredCall("Snapshots.TakeConsoleSnapshot");
        return nullptr;
    }
    // Every controller takes its value from the snapshot.
    virtual void RecallConsoleSnapshot(tHeldSnapshot& /*Snapshot*/) {
        NoteUnregisteredCall("Snapshots.RecallConsoleSnapshot");
    }
    // The snapshot list's current snapshot and the current setlist's current entry (-1 none),
    // and both set back.
    virtual int32_t CurrentSnapshotIndex() {
        NoteUnregisteredCall("Snapshots.CurrentSnapshotIndex");
        return -1;
    }
    virtual int32_t SetlistCurrentSnapshotIndex() {
        NoteUnregisteredCall("Snapshots.SetlistCurrentSnapshotIndex");
        return -1;
    }
    virtual void RestoreCurrentSnapshotIndex(int32_t /*Index*/, int32_t /*SetlistIndex*/) {
        NoteUnregisteredCall("Snapshots.RestoreCurrentSnapshotIndex");
    }
};
inline tSnapshotRecallCalls& SnapshotRecallCalls() { return tUpward<tSnapshotRecallCalls>::Get(); }

} // namespace zx
