#pragma once
// The console's configuration flags beside its offline mode: where the program runs and whether
// the engineering functions are offered.
#include <cstdint>

namespace zx {

struct tConsoleConfiguration {
    // The platform the program runs on: 0 on the console itself.
    int32_t PlatformMode = 0;
    // The engineering mode: service functions (the macro file among them) are offered.
    bool EngineeringMode = false;
};
tConsoleConfiguration& ConsoleConfiguration();

} // namespace zx
