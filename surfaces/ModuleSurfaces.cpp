/*
 * Answers the modules' requests to the surfaces by entering or leaving a fader function on all of
 * them, and by reading the option keys from the shared surface command state.
 */
#include "surfaces/ModuleSurfaces.h"

#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"

namespace zx {

void tSurfaceModuleCalls::SwitchSurfacesToJoin() { EnterFaderFunctionEverywhere(ffJoinGroups); }
void tSurfaceModuleCalls::RestoreSurfaceFaderFunctions(bool GroupsRemain) {
    LeaveFaderFunctionEverywhere(ffJoinGroups, GroupsRemain);
}
void tSurfaceModuleCalls::SwitchFadersToControlGroupJoin() { EnterFaderFunctionEverywhere(ffJoinCG); }
void tSurfaceModuleCalls::RestoreFadersFromControlGroupJoin() { LeaveFaderFunctionEverywhere(ffJoinCG, false); }
// A screen's option is its surface's Option/All key (screens 0 to 15).
bool tSurfaceModuleCalls::ScreenOptionOn(int32_t Screen) {
    // One bit per screen: a set of 0x0005 means screens 0 and 2 are on.
    return Screen >= 0 && Screen < 16 && (SurfaceCommandState().OptionAllSet >> Screen & 1) != 0;
}
bool tSurfaceModuleCalls::ScreenUpdateOptionOn() { return SurfaceCommandState().OptionAllSet != 0; }

void RegisterModuleSurfaceCalls() {
    // Static because its address stays registered after this function returns.
    static tSurfaceModuleCalls calls;
    tUpward<tModuleSurfaceCalls>::Register(&calls);
}

} // namespace zx
