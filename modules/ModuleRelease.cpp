#include "modules/ModuleRelease.h"

#include "foundation/ChannelRelease.h"
#include "foundation/Module.h"
#include "foundation/SessionListeners.h"
#include "modules/ModuleMachinery.h"
#include "modules/SoloModule.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

tSubscription& Listening() {
    static tSubscription s;
    return s;
}

// Every module that goes carries the released mark: one look at a listed module answers.
void ForgetModules(tReleasedModules Going) {
    if (Going.empty()) return;
    auto goes = [](const tModule* m) { return m && ModuleReleased(*m); };
    tModuleMachinery& M = ModuleMachinery();
    M.TimedBackStopFaders.RemoveIf(goes);
    M.GateModesChanged.RemoveIf(goes);
    M.DeferredList.RemoveIf([&](const tController* c) { return goes(c->Parent); });
    for (tModule* m : ModuleRefs().SoloModules) {
        auto* solo = dynamic_cast<tSoloModule*>(m);
        if (!solo || goes(solo)) continue;
        solo->ActiveSolos.RemoveIf([&](const tController* c) { return goes(c->Parent); });
        if (solo->LastOutputSoloControl && goes(solo->LastOutputSoloControl->Parent))
            solo->LastOutputSoloControl = nullptr;
        if (tChannel* socket = solo->ListenSocket)
            for (const tModule* sm : *socket)
                if (goes(sm)) {
                    solo->ListenSocket = nullptr;
                    break;
                }
    }
}

} // namespace

// The lists hold modules of the session being freed after a load too: they hear every session's
// releases.
void RegisterModuleRelease() { Listening() = SubscribeEverySession(ModulesReleased, &ForgetModules); }

[[maybe_unused]] const bool ModuleReleaseResetRegistered = RegisterUnitReset("ModuleRelease", [] { Listening().Reset(); });

} // namespace zx
