#pragma once
// A true call from the snapshot commands into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

// The snapshots panel window. Unregistered (no window), it is never shown.
class tSnapshotPanelCalls {
public:
    virtual ~tSnapshotPanelCalls() = default;
    // -1 toggle, 0 hide, 1 show, 2 hide when it is the top form, else show it in front.
    // Returns whether it is visible afterwards.
    virtual bool ShowSnapshotsPanel(int32_t /*Mode*/) {
        NoteUnregisteredCall("SnapshotPanel.ShowSnapshotsPanel");
        return false;
    }
};
inline tSnapshotPanelCalls& SnapshotPanelCalls() { return tUpward<tSnapshotPanelCalls>::Get(); }

} // namespace zx
