/*
 * Holds the one set of console configuration flags, created on first use, and registers a reset
 * that restores its defaults.
 */
#include "foundation/ConsoleConfiguration.h"

#include "platform/UnitState.h"

namespace zx {

tConsoleConfiguration& ConsoleConfiguration() {
    static tConsoleConfiguration c;
    return c;
}

namespace {
[[maybe_unused]] const bool ConsoleConfigurationResetRegistered =
    RegisterUnitReset("ConsoleConfiguration", [] { ConsoleConfiguration() = tConsoleConfiguration{}; });
} // namespace

} // namespace zx
