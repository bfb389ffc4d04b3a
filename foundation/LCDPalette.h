#pragma once
// The 27 colours of the surface LCDs, by index. Fader banks store a colour, not an index: a
// channel type's default bank colour is the palette colour its LCD code names.
#include <array>
#include <cstdint>

namespace zx {

inline constexpr uint8_t LCDPaletteSize = 27;
// $00BBGGRR.
extern const std::array<uint32_t, LCDPaletteSize> LCDPalette;

// The palette colour of a channel type's LCD code; 0 (black) for a type without one.
uint32_t DefaultBankColour(uint8_t ChannelType);

}  // namespace zx
