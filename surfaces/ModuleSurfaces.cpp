#include "surfaces/ModuleSurfaces.h"

#include "modules/ModuleSurfaceCalls.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"

namespace zx {

namespace {

// The solo modules' auto-solo list frames belong to the solo channel forms, which are not
// built: those questions keep the calls' defaults.
class tSurfaceModuleCalls : public tModuleSurfaceCalls {
public:
    void SwitchSurfacesToJoin() override { EnterFaderFunctionEverywhere(ffJoinGroups); }
    void RestoreSurfaceFaderFunctions(bool GroupsRemain) override {
        LeaveFaderFunctionEverywhere(ffJoinGroups, GroupsRemain);
    }
    void SwitchFadersToControlGroupJoin() override { EnterFaderFunctionEverywhere(ffJoinCG); }
    void RestoreFadersFromControlGroupJoin() override { LeaveFaderFunctionEverywhere(ffJoinCG, false); }
    // A screen's option is its surface's Option/All key (screens 0 to 15).
    bool ScreenOptionOn(int32_t Screen) override {
        return Screen >= 0 && Screen < 16 && (SurfaceCommandState().OptionAllSet >> Screen & 1) != 0;
    }
    bool ScreenUpdateOptionOn() override { return SurfaceCommandState().OptionAllSet != 0; }
};

} // namespace

void RegisterModuleSurfaceCalls() {
    static tSurfaceModuleCalls calls;
    tUpward<tModuleSurfaceCalls>::Register(&calls);
}

} // namespace zx
