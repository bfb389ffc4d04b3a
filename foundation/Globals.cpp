/*
 * Holds the one process-wide globals record, built on first use, and registers a unit reset that
 * assigns defaults over it in place, so references handed out earlier stay valid.
 */
#include "foundation/Globals_Models.h"

#include "foundation/ConsoleMap.h"
#include "platform/UnitState.h"

namespace zx {

tGlobals& Globals() {
    static tGlobals g;
    return g;
}

void ResetGlobals() { Globals() = tGlobals{}; }

tConsoleOptionsRec StartupConsoleOptions() {
    tConsoleOptionsRec o;
    o.LEDBarBrightness = 255;
    o.KeyboardBrightness = 255;
    o.MeterLEDBrightness = 255;
    o.BankSwitchScreenBrightness = 255;
    o.RearDownLightBrightness = 255;
    o.AutoExpandExcludesOff = true;
    return o;
}

[[maybe_unused]] const bool GlobalsResetRegistered = RegisterUnitReset("Globals", &ResetGlobals);

} // namespace zx
