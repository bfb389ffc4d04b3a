#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include "foundation/Upward.h"

namespace zx {

class tController;

// The snapshots panel, while it exists. The converter shows none: unregistered, no snapshot is
// being edited.
class tSnapshotFormCalls {
public:
    virtual ~tSnapshotFormCalls() = default;

    // The snapshot being edited takes a controller's change; false while none is edited.
    virtual bool SnapshotControllerChanged(tController& /*Controller*/, float /*Value*/) {
        NoteUnregisteredCall("Snapshots.SnapshotControllerChanged");
        return false;
    }
};
inline tSnapshotFormCalls& SnapshotFormCalls() { return tUpward<tSnapshotFormCalls>::Get(); }

} // namespace zx
