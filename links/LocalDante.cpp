/*
 * Holds one shared record of the local Dante device, and registers a unit reset that restores its
 * defaults.
 */
#include "links/LocalDante.h"

#include "platform/UnitState.h"

namespace zx {

namespace {
void ResetLocalDante() { LocalDanteState() = tLocalDanteState{}; }
[[maybe_unused]] const bool LocalDanteResetRegistered = RegisterUnitReset("LocalDante", &ResetLocalDante);
} // namespace

tLocalDanteState& LocalDanteState() {
    static tLocalDanteState s;
    return s;
}

} // namespace zx
