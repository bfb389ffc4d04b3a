#include "ui/TouchServices.h"

#include <cmath>
#include "platform/UnitState.h"

namespace zx {

tTouchServices& TouchServices() {
    static tTouchServices s;
    return s;
}

tTouchHooks& TouchHooks() {
    static tTouchHooks h;
    return h;
}

void ResetTouchServices() {
    TouchServices() = tTouchServices{};
    TouchHooks() = tTouchHooks{};
}

int32_t ScaleForDPI(int32_t n) {
    return int32_t(std::lround(double(n) * TouchServices().PixelsPerInch / 96.0));
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("TouchServices", &ResetTouchServices);

} // namespace zx
