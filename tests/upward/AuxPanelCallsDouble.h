#pragma once
// A recording double of the expanded EQ pop-ups' and the nodal dynamics forms' calls into the
// aux panels (see tests/UpwardDoubles.h).
#include <functional>

#include "expanded_forms/forms/AuxPanelCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tAuxPanelCallsDouble : zx::tAuxPanelCalls {
    tUpwardOverride<zx::tAuxPanelCalls> Registered{this};
    std::function<void(zx::TTouchForm&, int32_t, int32_t, int32_t)> OnReassignAuxSendsControllers;
    std::function<void(zx::TTouchForm&)> OnReassignNodalDynamics;
    std::function<void(zx::TTouchForm&)> OnAssignModules;

    void ReassignAuxSendsControllers(zx::TTouchForm& f, int32_t r, int32_t a, int32_t b) override {
        Call(OnReassignAuxSendsControllers, f, r, a, b);
    }
    void ReassignNodalDynamics(zx::TTouchForm& f) override { Call(OnReassignNodalDynamics, f); }
    void AssignModules(zx::TTouchForm& f) override { Call(OnAssignModules, f); }
};

} // namespace testsupport
