#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

// The snapshot store as the console tree needs it (snapshots/ implements it).
class tSnapshotCalls {
public:
    virtual ~tSnapshotCalls() = default;

    // Every snapshot drops its references to an output route.
    virtual void RemoveOutputReferences(int32_t /*SourceRoute*/) {
        NoteUnregisteredCall("Snapshots.RemoveOutputReferences");
    }
    // The snapshot list's group options.
    virtual uint32_t SnapshotGroupOptions() {
        NoteUnregisteredCall("Snapshots.SnapshotGroupOptions");
        return 0;
    }
    // Whether the snapshot group keeps relative changes of the module type in the section.
    virtual bool ModuleMaintainsRelativeChanges(int32_t /*Group*/, int32_t /*Section*/, uint8_t /*ModuleID*/) {
        NoteUnregisteredCall("Snapshots.ModuleMaintainsRelativeChanges");
        return false;
    }
    // The controller queue ran dry: a pending auto-update request becomes auto-update on.
    virtual void ControllerQueueDry() { NoteUnregisteredCall("Snapshots.ControllerQueueDry"); }
};
inline tSnapshotCalls& SnapshotCalls() { return tUpward<tSnapshotCalls>::Get(); }

} // namespace zx
