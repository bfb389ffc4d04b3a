/*
 * Keeps the program-wide values in one object built on first use; the registered reset assigns
 * field by field because the atomic counter rules out whole-struct assignment.
 */
#include "foundation/SharedState.h"
#include "platform/UnitState.h"

namespace zx {

tSharedState& Shared() {
    static tSharedState state;
    return state;
}

void ResetShared() {
    tSharedState& s = Shared();
    s.ProgramBuild = 0;
    s.NoAutomation = true;
    s.ConsoleTickCounter = 0;
    s.DetailedLog = false;
    s.TimingLog = false;
}

[[maybe_unused]] const bool SharedStateResetRegistered = RegisterUnitReset("SharedState", &ResetShared);

} // namespace zx
