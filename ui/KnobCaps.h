#pragma once
// Knob glyph strips made on demand in any colour from greyscale mask images, cached per colour
// and size. A strip holds two frames: the knob at rest and the knob as touched.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "ui/Indicators32.h"

namespace zx {

class tVSlider32;
class tRotary32;

// Fill of a slider knob's strip (style 1) before the touched look is laid over it.
constexpr TColor KnobStripFill = 0x00D5FF;

// The holder of the masks: ScreenMask27 (54 × 27), OutlineMask27 (27 × 27), ScreenMask23
// (46 × 23), OutlineMask23 (23 × 23), and the cache of strips made from them.
class TKnobCapsForm {
public:
    // With the four masks.
    TKnobCapsForm();

    struct TComponentEntry {
        std::string Name;
        std::unique_ptr<TBitmap32> Image;   // null: not an image control
    };
    std::vector<TComponentEntry> Components;

    // The cached strip of that knob colour and height, or null.
    TGlyphStrip FindStrip(TColor Colour, int32_t Size) const;
    // Keeps the strip, in order of outer colour and then height.
    void AddStrip(TGlyphStrip Strip);
    int32_t StripCount() const { return int32_t(FCache.size()); }

private:
    std::vector<TGlyphStrip> FCache;
};

// The holder, made on first use.
TKnobCapsForm& KnobCapsForm();
// Start-up: no holder; the next use makes one with its masks and an empty cache.
void ResetKnobCaps();

// The first image of the holder whose name begins with Prefix (at most 31 characters) and
// whose height is Size; null when none.
const TBitmap32* FindMaskImage(const std::string& Prefix, int32_t Size);
// A new strip of Colour from the masks of Size; null when there is no screen mask of that size.
TGlyphStrip MakeKnobGlyph(TColor Colour, int32_t Size, int32_t Style);
// The cached strip for (Colour, Size), made when missing; the style is not part of the key.
TGlyphStrip KnobGlyph(TColor Colour, int32_t Size, int32_t Style);

// Give a rotary (style 0) or a slider-family control (style 1) the shared strip of its
// GradColour and height, once.
void ShareRotaryGlyph(tRotary32& Rotary);
void ShareKnobGlyph(tVSlider32& Control);

} // namespace zx
