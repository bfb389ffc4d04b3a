#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tModule;

// The snapshot list editor, while it is open. The converter opens none: unregistered, the
// editor is closed, and the calls below it are made only while SnapshotEditorOpen() answers
// true.
class tSnapshotEditorCalls {
public:
    virtual ~tSnapshotEditorCalls() = default;

    virtual bool SnapshotEditorOpen() {
        NoteUnregisteredCall("Snapshots.SnapshotEditorOpen");
        return false;
    }
    // The editor is in its range-edit action (208).
    virtual bool SnapshotEditorRangeEdit() {
        NoteUnregisteredCall("Snapshots.SnapshotEditorRangeEdit");
        return false;
    }
    // Before a range edit, an undo copy of every selected snapshot (once).
    virtual void StoreEditUndoSnapshots() { NoteUnregisteredCall("Snapshots.StoreEditUndoSnapshots"); }
    // A nodal processor was added to (removed from) an aux send: stored by the auto-update
    // options, else the snapshot is marked changed.
    virtual void NodalProcessorAdded(uint16_t /*NodeID*/, tModule& /*AuxSend*/) {
        NoteUnregisteredCall("Snapshots.NodalProcessorAdded");
    }
    virtual void NodalProcessorRemoved(uint16_t /*NodeID*/, tModule& /*AuxSend*/) {
        NoteUnregisteredCall("Snapshots.NodalProcessorRemoved");
    }
    // Marks in the allocation map the node slots that any snapshot gives to the aux send.
    virtual void ReserveNodalAllocation(std::vector<int32_t>& /*Map*/, tModule& /*AuxSend*/) {
        NoteUnregisteredCall("Snapshots.ReserveNodalAllocation");
    }
    // Merges every snapshot's allocation map into the map (a 0 entry is then free in all).
    virtual void MergeNodalAllocations(std::vector<int32_t>& /*Map*/) {
        NoteUnregisteredCall("Snapshots.MergeNodalAllocations");
    }
    // Every snapshot lacking one gets a channel snapshot of a new channel.
    virtual void AddChannelToSnapshots(tChannel& /*Channel*/) {
        NoteUnregisteredCall("Snapshots.AddChannelToSnapshots");
    }
    // The snapshot auto-update mode is on.
    virtual bool SnapshotAutoUpdate() {
        NoteUnregisteredCall("Snapshots.SnapshotAutoUpdate");
        return false;
    }
    // The current snapshot gets a channel snapshot of the channel when it has none.
    virtual void AddChannelToCurrentSnapshot(tChannel& /*Channel*/) {
        NoteUnregisteredCall("Snapshots.AddChannelToCurrentSnapshot");
    }
    // In the range-edit action: every snapshot drops the channel, and the editor stores its
    // edit-undo copies.
    virtual void RemoveChannelFromSnapshots(uint16_t /*ChannelID*/) {
        NoteUnregisteredCall("Snapshots.RemoveChannelFromSnapshots");
    }
};
inline tSnapshotEditorCalls& SnapshotEditorCalls() { return tUpward<tSnapshotEditorCalls>::Get(); }

} // namespace zx
