/*
 * Keeps one shared flag, false at first, and registers a reset to false.
 */
#include "foundation/ViewsChanged.h"

#include "platform/UnitState.h"

namespace zx {

bool& ViewsChanged() {
    // Initialised before main, so other static initialisers can use it.
    static bool changed = false;
    return changed;
}

namespace {

[[maybe_unused]] const bool ViewsChangedResetRegistered = RegisterUnitReset("ViewsChanged", [] { ViewsChanged() = false; });

} // namespace

} // namespace zx
