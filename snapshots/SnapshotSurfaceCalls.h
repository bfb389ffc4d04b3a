#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).


#include "foundation/Upward.h"

namespace zx {

struct tConsoleLayoutRec;

// What a snapshot recall asks of the control surfaces and the console forms.
class tSnapshotSurfaceCalls {
public:
    virtual ~tSnapshotSurfaceCalls() = default;

    // A recalled layout: the active spill cleared, then every open surface form and the main
    // console form take it.
    virtual void ClearActiveSpill() { NoteUnregisteredCall("Surfaces.ClearActiveSpill"); }
    virtual void ApplyRecalledLayout(const tConsoleLayoutRec& /*Layout*/) {
        NoteUnregisteredCall("Surfaces.ApplyRecalledLayout");
    }
};
inline tSnapshotSurfaceCalls& SnapshotSurfaceCalls() { return tUpward<tSnapshotSurfaceCalls>::Get(); }

} // namespace zx
