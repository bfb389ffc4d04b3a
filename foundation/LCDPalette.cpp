/*
 * Holds a fixed colour table and picks a channel type's default bank colour from it, through the
 * palette index in that type's constants.
 */
#include "foundation/LCDPalette.h"

#include "foundation/Globals_Names.h"
#include "platform/Graphics.h"

namespace zx {

// Entries are found by position, so reordering them recolours every channel type whose LCDColour
// points at a moved one.
const std::array<uint32_t, LCDPaletteSize> LCDPalette = {
    RGB(0, 0, 0),       RGB(255, 0, 0),     RGB(192, 0, 0),     RGB(0, 180, 0),     RGB(0, 96, 0),
    RGB(79, 160, 0),    RGB(0, 200, 89),    RGB(0, 180, 152),   RGB(0, 161, 180),   RGB(0, 148, 180),
    RGB(0, 43, 200),    RGB(0, 81, 180),    RGB(0, 98, 180),    RGB(0, 137, 200),   RGB(0, 114, 180),
    RGB(0, 119, 180),   RGB(160, 0, 147),   RGB(76, 31, 169),   RGB(158, 5, 255),   RGB(122, 0, 200),
    RGB(198, 205, 255), RGB(206, 189, 0),   RGB(153, 180, 0),   RGB(112, 140, 0),   RGB(80, 200, 0),
    RGB(128, 128, 128), RGB(73, 84, 138)};

uint32_t DefaultBankColour(uint8_t ChannelType) {
    const uint8_t index = ChannelTypeConsts(ChannelType).LCDColour;
    // Index 1 gives RGB(255, 0, 0); an index past the table gives 0, the same value as black.
    return index < LCDPaletteSize ? LCDPalette[index] : 0;
}

}  // namespace zx
