#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Upward.h"

namespace zx {

struct tConsoleLayoutRec;

// The master section's snapshot lamps (UpdateGroup the lamp beside the key, UpdateGroupSwitch
// the key's own).
enum class tSnapshotLed : uint8_t { Previous, Next, Recall, Undo, Changed, UpdateGroup, UpdateGroupSwitch };
// Its two snapshot LCDs.
enum class tSnapshotLCD : uint8_t { Surface, Current };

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
    // The snapshot lamps and LCDs of every surface's master section; an LCD shows the names
    // before, at and after its snapshot, or nothing.
    virtual void SetSnapshotLed(tSnapshotLed /*Led*/, bool /*On*/) { NoteUnregisteredCall("Surfaces.SetSnapshotLed"); }
    virtual void ShowSnapshotLCD(tSnapshotLCD /*LCD*/, const std::array<std::string, 3>& /*Lines*/) {
        NoteUnregisteredCall("Surfaces.ShowSnapshotLCD");
    }
    virtual void ClearSnapshotLCD(tSnapshotLCD /*LCD*/) { NoteUnregisteredCall("Surfaces.ClearSnapshotLCD"); }
    // The master section's snapshot switches take the panel's buttons; AutoUpdate or PrevNext
    // false leave those switches unassigned (one the surface gave another assignment keeps it).
    virtual void AssignSnapshotSwitches(bool /*AutoUpdate*/, bool /*PrevNext*/) {
        NoteUnregisteredCall("Surfaces.AssignSnapshotSwitches");
    }
    // The other assignment the surface gave the previous or next switch is active.
    virtual bool SnapshotSwitchOtherActive(tSnapshotLed /*Led*/) {
        NoteUnregisteredCall("Surfaces.SnapshotSwitchOtherActive");
        return false;
    }
};
inline tSnapshotSurfaceCalls& SnapshotSurfaceCalls() { return tUpward<tSnapshotSurfaceCalls>::Get(); }

} // namespace zx
