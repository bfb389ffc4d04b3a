#pragma once
// The reverb graph window's console commands: whether the graph opens with every fReverb panel
// (710/2), and the graph's time span per screen (710/3), both passed on to the networked consoles.
#include <array>
#include <cstdint>

namespace zx {

inline constexpr uint16_t ReverbGraphCommandSection = 710;
inline constexpr uint16_t ReverbGraphViewSubID = 2;
inline constexpr uint16_t ReverbGraphScaleSubID = 3;

// The spans the scale slider offers, in seconds.
inline constexpr float ReverbGraphShortestScale = 1.0f;
inline constexpr float ReverbGraphLongestScale = 10.0f;

struct tReverbGraphicsGlobals {
    // The graph windows open with the fReverb panels.
    bool ReverbGraphVisible = false;
    // Seconds, by screen 0..7.
    std::array<float, 8> ReverbGraphScales{5, 5, 5, 5, 5, 5, 5, 5};
};
tReverbGraphicsGlobals& ReverbGraphicsGlobals();

// "View Reverb graph": visible for any value but 0.
void ReverbGraphViewCommand(int32_t Index, int32_t Value, bool Send);
// "Reverb graph scale": Value holds the span's single-precision bits for screen Index. Spans the
// slider cannot give (outside 1..10 s, or not a number) are refused and not passed on.
void ReverbGraphScaleCommand(int32_t Index, int32_t Value, bool Send);
// Registers 710/2 and 710/3.
void RegisterReverbGraphicsCommands();

} // namespace zx
