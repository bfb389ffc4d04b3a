#pragma once
// What the fader, solo and control-group modules ask of the control surfaces: the join
// functions of the faders and the screens' option keys.

#include "modules/ModuleSurfaceCalls.h"

namespace zx {

// The surfaces' answers: the join functions and the screens' option keys. The auto-solo list
// frames belong to the solo panels, which the program's answers add.
class tSurfaceModuleCalls : public tModuleSurfaceCalls {
public:
    void SwitchSurfacesToJoin() override;
    void RestoreSurfaceFaderFunctions(bool GroupsRemain) override;
    void SwitchFadersToControlGroupJoin() override;
    void RestoreFadersFromControlGroupJoin() override;
    bool ScreenOptionOn(int32_t Screen) override;
    bool ScreenUpdateOptionOn() override;
};

// Registers the surfaces' answers (tModuleSurfaceCalls).
void RegisterModuleSurfaceCalls();

} // namespace zx
