#pragma once
// The effects rack's unit: the console-wide global tap tempo ("Global Tap Tempo", 750/0) and
// the routine that hands a tempo to the delay effects, the plug-in rack and the transform.engine.
#include <cstdint>

namespace zx {

inline constexpr uint16_t GlobalTapTempoCommandSection = 750;

struct tGlobalTapTempoState {
    // Seconds; 0 until a tempo is applied.
    float GlobalTapTempo = 0;
    // Hundredths of a second.
    uint32_t LastTapInterval = 0;
    // The console time counter at the last tap; 0 before the first.
    uint32_t LastTapTime = 0;
};
tGlobalTapTempoState& GlobalTapTempoState();

// The tempo of Seconds goes to the plug-in rack and the transform.engine (as beats per minute)
// and to every delay effect of the FX group, which then holds it as the global tap tempo.
void ApplyGlobalTapTempo(float Seconds);
// A tap: from the second tap on, the time since the one before is applied.
void GlobalTapTempoCommand();
// Registers 750/0 "Global Tap Tempo".
void RegisterEffectsCommands();

} // namespace zx
