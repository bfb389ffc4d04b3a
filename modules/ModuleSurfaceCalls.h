#pragma once
// A true call from the console model into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

class tChannel;
class tModule;

// What the fader, solo and control-group modules ask of the control surfaces and their forms.
class tModuleSurfaceCalls {
public:
    virtual ~tModuleSurfaceCalls() = default;

    // A solo module's auto-solo list frame on the surfaces: whether it exists, and a channel
    // listed in it or not.
    virtual bool HasAutoSoloList(const tModule& /*SoloModule*/) {
        NoteUnregisteredCall("Surfaces.HasAutoSoloList");
        return false;
    }
    virtual void SetAutoSoloListed(tModule& /*SoloModule*/, tChannel& /*Channel*/, bool /*Listed*/) {
        NoteUnregisteredCall("Surfaces.SetAutoSoloListed");
    }
    // The channels listed in a solo module's auto-solo list frame (none without a frame).
    virtual std::vector<tChannel*> AutoSoloListChannels(const tModule& /*SoloModule*/) {
        NoteUnregisteredCall("Surfaces.AutoSoloListChannels");
        return {};
    }
    // The master surface, the current surface while a channel strip is open and each assigned
    // strip surface switch their faders to the join function (19).
    virtual void SwitchSurfacesToJoin() { NoteUnregisteredCall("Surfaces.SwitchSurfacesToJoin"); }
    // Surfaces showing the join function get their own function back (the join function again
    // while GroupsRemain).
    virtual void RestoreSurfaceFaderFunctions(bool /*GroupsRemain*/) {
        NoteUnregisteredCall("Surfaces.RestoreSurfaceFaderFunctions");
    }
    // Control groups: while a group is selected for joining, every surface, surface form and
    // the master-faders form put their faders into the join function (9); afterwards those in
    // it return to the function they had before.
    virtual void SwitchFadersToControlGroupJoin() { NoteUnregisteredCall("Surfaces.SwitchFadersToControlGroupJoin"); }
    virtual void RestoreFadersFromControlGroupJoin() {
        NoteUnregisteredCall("Surfaces.RestoreFadersFromControlGroupJoin");
    }
    // Whether the surface screen (0 to 7) has its option on.
    virtual bool ScreenOptionOn(int32_t /*Screen*/) {
        NoteUnregisteredCall("Surfaces.ScreenOptionOn");
        return false;
    }
    // Whether some surface screen has its update option on.
    virtual bool ScreenUpdateOptionOn() {
        NoteUnregisteredCall("Surfaces.ScreenUpdateOptionOn");
        return false;
    }
};
inline tModuleSurfaceCalls& ModuleSurfaceCalls() { return tUpward<tModuleSurfaceCalls>::Get(); }

} // namespace zx
