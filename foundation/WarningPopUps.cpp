/*
 * Owns the one shared record and registers a reset that clears its listener list.
 */
#include "foundation/WarningPopUps.h"

#include "platform/UnitState.h"

namespace zx {

tWarningPopUps& WarningPopUps() {
    // Built on first call, so static initialisers elsewhere can use it in any order.
    static tWarningPopUps p;
    return p;
}

namespace {
void ResetWarningPopUps() { WarningPopUps().Closed.Clear(); }
} // namespace

[[maybe_unused]] const bool WarningPopUpsResetRegistered = RegisterUnitReset("WarningPopUps", &ResetWarningPopUps);

} // namespace zx
