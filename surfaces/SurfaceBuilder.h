#pragma once
// Recovery of the surface hardware: every surface link taken down, the switchers reset and, where
// the embedded board's library is present, its output lines pulsed so that the surface units
// restart; or only the local I/O board restarted. The owner reopens the links afterwards.
#include <cstdint>
#include <functional>

namespace zx {

// Bit n of the option mask (63: bits 0 to 5); false above 7.
bool SurfaceBuilderOption(int32_t n);
// Blocks the main thread about 3 seconds.
void ResetSurfaceHardware();
// Blocks the main thread about 2 seconds.
void ResetLocalIO();

// The pause between the steps; SleepMs unless a test counts the pauses instead.
std::function<void(uint32_t Ms)>& SurfaceBuilderWait();

} // namespace zx
