/*
 * Paints round knob glyphs in a requested colour and lets controls of equal colour and height
 * share one bitmap. A control's request goes through ShareStrip to KnobGlyph, which searches the
 * sorted cache first and has MakeKnobGlyph compose a strip from the greyscale masks when none is
 * found. The masks are computed once, when the holder is made on first use. Strips are held by
 * shared pointers, so those already given to controls outlive a reset of the holder.
 */
#include "ui/KnobCaps.h"

#include <algorithm>
#include <cmath>

#include "foundation/Utils.h"
#include "ui/Sliders32.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Coverage 0..255 of a disc of the given diameter centred in a Size × Size square at (px, py),
// sampled 4 × 4 per pixel.
uint8_t DiscCoverage(int32_t Size, float Diameter, int32_t px, int32_t py) {
    // Sample points lie at 0.125, 0.375, 0.625 and 0.875 of a pixel, measured from the square's
    // centre.
    const float c = float(Size) / 2;
    const float r2 = (Diameter / 2) * (Diameter / 2);
    int32_t inside = 0;
    for (int32_t sy = 0; sy < 4; ++sy)
        for (int32_t sx = 0; sx < 4; ++sx) {
            float x = float(px) + (float(sx) + 0.5f) / 4 - c;
            float y = float(py) + (float(sy) + 0.5f) / 4 - c;
            if (x * x + y * y <= r2) ++inside;
        }
    // With 8 of the 16 samples inside, 8 * 255 / 16 gives 127; all 16 give 255.
    return uint8_t(std::min(255, inside * 255 / 16));
}

TColor32 Grey(uint8_t v) { return Color32(v, v, v); }

// Two frames of the knob's disc.
std::unique_ptr<TBitmap32> MakeScreenMask(int32_t Size) {
    auto m = std::make_unique<TBitmap32>(2 * Size, Size);
    for (int32_t y = 0; y < Size; ++y)
        for (int32_t x = 0; x < Size; ++x) {
            uint8_t v = DiscCoverage(Size, float(Size), x, y);
            m->SetPixel(x, y, Grey(v));
            // Both frames get the same disc, because this mask later becomes the alpha of the
            // whole two-frame strip.
            m->SetPixel(Size + x, y, Grey(v));
        }
    return m;
}

// The knob's rim, two pixels wide.
std::unique_ptr<TBitmap32> MakeOutlineMask(int32_t Size) {
    auto m = std::make_unique<TBitmap32>(Size, Size);
    for (int32_t y = 0; y < Size; ++y)
        for (int32_t x = 0; x < Size; ++x) {
            int32_t outer = DiscCoverage(Size, float(Size), x, y);
            // A diameter smaller by 4 pulls the edge in by 2 pixels on each side; the difference
            // of the two coverages is the ring.
            int32_t inner = DiscCoverage(Size, float(Size - 4), x, y);
            m->SetPixel(x, y, Grey(uint8_t(std::max(0, outer - inner))));
        }
    return m;
}

// Sort order of the cache. FindStrip and AddStrip must use the same one, or the binary search
// misses strips that are present.
bool StripBefore(const TGlyphStrip& a, TColor32 Colour, int32_t Height) {
    if (a->OuterColor != Colour) return a->OuterColor < Colour;
    return a->Height() < Height;
}

// A layer of one colour whose alpha is the intensity of Mask (Mask's part Source).
TBitmap32 MaskedLayer(TColor Colour, const TBitmap32& Mask, const TRect& Source) {
    TBitmap32 alpha(Source.Width(), Source.Height());
    CopyRect(alpha, 0, 0, Mask, Source);
    TBitmap32 layer(Source.Width(), Source.Height());
    layer.Clear(Color32(Colour));
    IntensityToAlpha(layer, alpha);
    // With blending on, DrawTo mixes the layer in by its alpha instead of overwriting the strip.
    layer.DrawMode = dmBlend;
    return layer;
}

std::unique_ptr<TKnobCapsForm>& Holder() {
    static std::unique_ptr<TKnobCapsForm> holder;
    return holder;
}

} // namespace

TKnobCapsForm::TKnobCapsForm() {
    Components.push_back({"ScreenMask27", MakeScreenMask(27)});
    Components.push_back({"OutlineMask27", MakeOutlineMask(27)});
    Components.push_back({"ScreenMask23", MakeScreenMask(23)});
    Components.push_back({"OutlineMask23", MakeOutlineMask(23)});
}

TGlyphStrip TKnobCapsForm::FindStrip(TColor Colour, int32_t Size) const {
    const TColor32 key = Color32(Colour);
    // The 0 is a dummy search value; the comparison uses the captured key and Size.
    auto it = std::lower_bound(FCache.begin(), FCache.end(), 0,
                               [&](const TGlyphStrip& s, int) { return StripBefore(s, key, Size); });
    // lower_bound may stop at a later colour or height, so both are checked again.
    if (it != FCache.end() && (*it)->OuterColor == key && (*it)->Height() == Size) return *it;
    return nullptr;
}

void TKnobCapsForm::AddStrip(TGlyphStrip Strip) {
    // Strip must not be null, since the comparison reads its colour and height.
    auto it = std::lower_bound(FCache.begin(), FCache.end(), 0, [&](const TGlyphStrip& s, int) {
        return StripBefore(s, Strip->OuterColor, Strip->Height());
    });
    FCache.insert(it, std::move(Strip));
}

TKnobCapsForm& KnobCapsForm() {
    auto& h = Holder();
    if (!h) h = std::make_unique<TKnobCapsForm>();
    return *h;
}

void ResetKnobCaps() { Holder().reset(); }

const TBitmap32* FindMaskImage(const std::string& Prefix, int32_t Size) {
    const std::string prefix = Prefix.substr(0, 31);
    for (const auto& c : KnobCapsForm().Components) {
        if (!c.Image) continue;
        // The size is matched by the image's height, not by the digits in the name.
        if (c.Name.compare(0, prefix.size(), prefix) == 0 && c.Image->Height() == Size) return c.Image.get();
    }
    return nullptr;
}

TGlyphStrip MakeKnobGlyph(TColor Colour, int32_t Size, int32_t Style) {
    const TBitmap32* screen = FindMaskImage("ScreenMask", Size);
    if (!screen || Size <= 0) return nullptr;
    const TBitmap32* outline = FindMaskImage("OutlineMask", Size);

    auto strip = std::make_shared<TBitmap32>(screen->Width(), screen->Height());
    strip->DrawMode = dmBlend;
    // This is half of the cache key, so it must be converted from Colour just as FindStrip does
    // it.
    strip->OuterColor = Color32(Colour);
    strip->Clear(Color32(Style == 1 ? KnobStripFill : Colour));
    const TRect frame0 = Bounds(0, 0, Size, Size);
    // The resting frame is painted over completely, so the style's fill stays in the second frame
    // only.
    strip->FillRect(frame0, Color32(ScaleColour(Colour, 0.6f)));

    // The touched frame: a brighter disc.
    TBitmap32 touched = MaskedLayer(ScaleColour(Colour, 0.8f), *screen, frame0);
    touched.DrawTo(*strip, Size, 0);
    // The rim on both frames.
    if (outline) {
        TBitmap32 rim = MaskedLayer(ScaleColour(Colour, 0.27f), *outline, outline->BoundsRect());
        rim.DrawTo(*strip, 0, 0);
        rim.DrawTo(*strip, Size, 0);
    }
    // This comes last: the layers are blended onto opaque colour, and then everything outside the
    // disc becomes transparent.
    IntensityToAlpha(*strip, *screen);
    return strip;
}

TGlyphStrip KnobGlyph(TColor Colour, int32_t Size, int32_t Style) {
    TKnobCapsForm& holder = KnobCapsForm();
    if (TGlyphStrip cached = holder.FindStrip(Colour, Size)) return cached;
    TGlyphStrip made = MakeKnobGlyph(Colour, Size, Style);
    // A failed attempt is not cached, so the next request tries again.
    if (made) holder.AddStrip(made);
    return made;
}

namespace {

void ShareStrip(tVSlider32& Control, int32_t Style) {
    // Once the flag is set, later changes of colour or height no longer fetch another strip from
    // here. Without a strip the flag stays clear and a later call can still succeed.
    if (Control.KnobGlyphShared) return;
    TGlyphStrip strip = KnobGlyph(Control.GradColour(), Control.Height(), Style);
    if (!strip) return;
    Control.SetGlyphs(strip);
    Control.KnobGlyphShared = true;
}

} // namespace

void ShareRotaryGlyph(tRotary32& Rotary) { ShareStrip(Rotary, 0); }

void ShareKnobGlyph(tVSlider32& Control) { ShareStrip(Control, 1); }

[[maybe_unused]] const bool KnobCapsResetRegistered = RegisterUnitReset("KnobCaps", &ResetKnobCaps);

} // namespace zx
