/*
 * Holds the structure editor's values and the two session listener lists as statics built on first
 * use; the registered reset restores the values and empties both lists.
 */
#include "foundation/SessionServices.h"

#include "foundation/SessionListeners.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"

namespace zx {

tSessionServices& SessionServices() {
    static tSessionServices s;
    return s;
}

void ResetSessionServices() {
    SessionServices() = tSessionServices{};
    SessionLoaded().Clear();
    SessionSwapped().Clear();
}

tListenerList<>& SessionLoaded() {
    static tListenerList<> l("session loaded");
    return l;
}

tListenerList<>& SessionSwapped() {
    static tListenerList<> l("session swapped");
    return l;
}

bool ConsoleVariantFlag(int32_t n) {
    if (n < 2 || n > 4) return false;
    // States 2, 3 and 4 map to flags 0, 1 and 2 of the running session.
    return Session().ConsoleVariantFlags[static_cast<size_t>(n - 2)];
}

[[maybe_unused]] const bool SessionServicesResetRegistered = RegisterUnitReset("SessionServices", &ResetSessionServices);

} // namespace zx
