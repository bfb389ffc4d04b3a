/*
 * Keeps one shared settings record, built on first use and registered for reset during static
 * initialisation.
 */
#include "ui/TouchServices.h"

#include <cmath>
#include "platform/UnitState.h"

namespace zx {

tTouchServices& TouchServices() {
    static tTouchServices s;
    return s;
}

void ResetTouchServices() {
    TouchServices() = tTouchServices{};
}

int32_t ScaleForDPI(int32_t n) {
    // At 144 pixels per inch, 5 gives 7.5 and rounds to 8.
    return int32_t(std::lround(double(n) * TouchServices().PixelsPerInch / 96.0));
}

[[maybe_unused]] const bool TouchServicesResetRegistered = RegisterUnitReset("TouchServices", &ResetTouchServices);

} // namespace zx
