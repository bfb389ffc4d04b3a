/*
 * Draws the small meter and over-lamp pictures in code instead of loading them. A table gives each
 * picture's name, kind, borders and size; MakeGlyphs turns an entry into a strip with the unlit
 * frame on the left and the lit one on the right, asking BarColour for each row. The store builds
 * the whole table once and afterwards only looks names up, so its users share the same bitmaps.
 */
#include "channel_forms/forms/Bitmaps.h"

#include <cstdint>
#include <memory>

#include "platform/Bitmap32.h"

namespace zx {

namespace {

enum class tGlyphKind : uint8_t { Meter, Reduction, Over };
// Which sides of the template carry a border: a middle member has none, a left member none
// on its right, a right member none on its left.
enum class tGlyphEdge : uint8_t { Both, Left, Middle, Right };

// Bar and Height leave out the borders, which MakeGlyphs adds according to Edge and Kind.
struct tGlyphTemplate {
    const char* Name;
    tGlyphKind Kind;
    tGlyphEdge Edge;
    int32_t Bar;      // bar width
    int32_t Height;   // bar height (meters) or lamp height
};

// Names are the lookup keys and must be unique, as a later duplicate would replace the earlier
// strip. Sizes come from the fields and are not read from the name: LargeOver9 has a bar of 7 and
// is 9 wide with its borders, while LargeOver6 has a bar of 6 and is 8 wide.
constexpr tGlyphTemplate Templates[] = {
    {"Meter74x6", tGlyphKind::Meter, tGlyphEdge::Both, 6, 74},
    {"Meter74x4", tGlyphKind::Meter, tGlyphEdge::Both, 4, 74},
    {"Meter74x2", tGlyphKind::Meter, tGlyphEdge::Both, 2, 74},
    {"Meter74x2L", tGlyphKind::Meter, tGlyphEdge::Left, 2, 74},
    {"Meter74x2C", tGlyphKind::Meter, tGlyphEdge::Middle, 2, 74},
    {"Meter74x2R", tGlyphKind::Meter, tGlyphEdge::Right, 2, 74},
    {"Meter74x1L", tGlyphKind::Meter, tGlyphEdge::Left, 1, 74},
    {"Meter74x1C", tGlyphKind::Meter, tGlyphEdge::Middle, 1, 74},
    {"Meter74x1R", tGlyphKind::Meter, tGlyphEdge::Right, 1, 74},
    {"Meter35x3", tGlyphKind::Meter, tGlyphEdge::Both, 3, 35},
    {"Meter35x2", tGlyphKind::Meter, tGlyphEdge::Both, 2, 35},
    {"Meter35x2L", tGlyphKind::Meter, tGlyphEdge::Left, 2, 35},
    {"Meter35x2C", tGlyphKind::Meter, tGlyphEdge::Middle, 2, 35},
    {"Meter35x2R", tGlyphKind::Meter, tGlyphEdge::Right, 2, 35},
    {"Meter35x1L", tGlyphKind::Meter, tGlyphEdge::Left, 1, 35},
    {"Meter35x1C", tGlyphKind::Meter, tGlyphEdge::Middle, 1, 35},
    {"Meter35x1R", tGlyphKind::Meter, tGlyphEdge::Right, 1, 35},
    {"LargeOver6", tGlyphKind::Over, tGlyphEdge::Both, 6, 5},
    {"LargeOver4", tGlyphKind::Over, tGlyphEdge::Both, 4, 5},
    {"LargeOver2", tGlyphKind::Over, tGlyphEdge::Both, 2, 5},
    {"LargeOver2L", tGlyphKind::Over, tGlyphEdge::Left, 2, 5},
    {"LargeOver2C", tGlyphKind::Over, tGlyphEdge::Middle, 2, 5},
    {"LargeOver2R", tGlyphKind::Over, tGlyphEdge::Right, 2, 5},
    {"LargeOver1L", tGlyphKind::Over, tGlyphEdge::Left, 1, 5},
    {"LargeOver1C", tGlyphKind::Over, tGlyphEdge::Middle, 1, 5},
    {"LargeOver1R", tGlyphKind::Over, tGlyphEdge::Right, 1, 5},
    {"SmallOver3", tGlyphKind::Over, tGlyphEdge::Both, 3, 4},
    {"SmallOver2", tGlyphKind::Over, tGlyphEdge::Both, 2, 4},
    {"SmallOver2L", tGlyphKind::Over, tGlyphEdge::Left, 2, 4},
    {"SmallOver2C", tGlyphKind::Over, tGlyphEdge::Middle, 2, 4},
    {"SmallOver2R", tGlyphKind::Over, tGlyphEdge::Right, 2, 4},
    {"SmallOver1L", tGlyphKind::Over, tGlyphEdge::Left, 1, 4},
    {"SmallOver1C", tGlyphKind::Over, tGlyphEdge::Middle, 1, 4},
    {"SmallOver1R", tGlyphKind::Over, tGlyphEdge::Right, 1, 4},
    {"Meter123x7", tGlyphKind::Meter, tGlyphEdge::Both, 7, 123},
    {"Meter123x5", tGlyphKind::Meter, tGlyphEdge::Both, 5, 123},
    {"Meter123x2", tGlyphKind::Meter, tGlyphEdge::Both, 2, 123},
    {"Meter123x2L", tGlyphKind::Meter, tGlyphEdge::Left, 2, 123},
    {"Meter123x2C", tGlyphKind::Meter, tGlyphEdge::Middle, 2, 123},
    {"Meter123x2R", tGlyphKind::Meter, tGlyphEdge::Right, 2, 123},
    {"LargeOver9", tGlyphKind::Over, tGlyphEdge::Both, 7, 5},
    {"LargeOver7", tGlyphKind::Over, tGlyphEdge::Both, 5, 5},
    {"Meter51x1L", tGlyphKind::Meter, tGlyphEdge::Left, 1, 51},
    {"Meter51x1C", tGlyphKind::Meter, tGlyphEdge::Middle, 1, 51},
    {"Meter51x1R", tGlyphKind::Meter, tGlyphEdge::Right, 1, 51},
    {"Meter51x2C", tGlyphKind::Meter, tGlyphEdge::Middle, 2, 51},
    {"GRMeter51x1L", tGlyphKind::Reduction, tGlyphEdge::Left, 1, 51},
    {"GRMeter51x1C", tGlyphKind::Reduction, tGlyphEdge::Middle, 1, 51},
    {"GRMeter51x1R", tGlyphKind::Reduction, tGlyphEdge::Right, 1, 51},
    {"GRMeter51x2L", tGlyphKind::Reduction, tGlyphEdge::Left, 2, 51},
    {"GRMeter51x2C", tGlyphKind::Reduction, tGlyphEdge::Middle, 2, 51},
    {"GRMeter51x2R", tGlyphKind::Reduction, tGlyphEdge::Right, 2, 51},
};

constexpr TColor32 Border = Color32(0x10, 0x10, 0x10);
constexpr TColor32 LitGreen = Color32(0x00, 0xFF, 0x00), LitYellow = Color32(0xFF, 0xFF, 0x00),
                   LitRed = Color32(0xFF, 0x00, 0x00), LitOrange = Color32(0xFF, 0xA5, 0x00);
// The unlit frame shows the same zones in these dark shades, so the scale stays visible when the
// meter is at rest.
constexpr TColor32 DarkGreen = Color32(0x00, 0x40, 0x00), DarkYellow = Color32(0x40, 0x40, 0x00),
                   DarkRed = Color32(0x48, 0x00, 0x00), DarkOrange = Color32(0x40, 0x29, 0x00);

// The colour of bar row Row (0 at the top) of Rows: red at the top tenth, yellow down to the
// third, green below; a reduction bar is orange all down.
TColor32 BarColour(tGlyphKind Kind, int32_t Row, int32_t Rows, bool Lit) {
    if (Kind == tGlyphKind::Reduction) return Lit ? LitOrange : DarkOrange;
    if (Kind == tGlyphKind::Over) return Lit ? LitRed : DarkRed;
    // Multiplying instead of dividing avoids rounding the limits. With 74 rows, rows 0 to 7 are
    // red, 8 to 24 yellow and 25 to 73 green. Red has to be tested first, because its rows would
    // also pass the yellow test.
    if (Row * 10 < Rows) return Lit ? LitRed : DarkRed;
    if (Row * 3 < Rows) return Lit ? LitYellow : DarkYellow;
    return Lit ? LitGreen : DarkGreen;
}

TGlyphStrip MakeGlyphs(const tGlyphTemplate& T) {
    const bool left = T.Edge == tGlyphEdge::Both || T.Edge == tGlyphEdge::Left;
    const bool right = T.Edge == tGlyphEdge::Both || T.Edge == tGlyphEdge::Right;
    // A border adds one pixel on each side that has one. Meter74x6 is 8 wide and 76 high, so its
    // strip measures 16 by 76; the one-pixel left, middle and right members are 2, 1 and 2 wide
    // and stand side by side as one block of 5.
    const int32_t w = T.Bar + (left ? 1 : 0) + (right ? 1 : 0);
    // A meter has a border row above and below its bar; a lamp is all bar.
    const int32_t h = T.Kind == tGlyphKind::Over ? T.Height : T.Height + 2;
    const int32_t top = T.Kind == tGlyphKind::Over ? 0 : 1, rows = T.Kind == tGlyphKind::Over ? h : T.Height;
    auto g = std::make_shared<TBitmap32>(2 * w, h);
    for (int32_t frame = 0; frame < 2; ++frame) {
        const int32_t x0 = frame * w;
        // The whole frame is filled with the border colour first; the bar rows then cover the
        // inside, and what they leave is the border. A middle lamp is covered completely.
        g->FillRect(Rect(x0, 0, x0 + w, h), Border);
        for (int32_t y = 0; y < rows; ++y)
            g->FillRect(Rect(x0 + (left ? 1 : 0), top + y, x0 + w - (right ? 1 : 0), top + y + 1),
                        BarColour(T.Kind, y, rows, frame == 1));
    }
    return g;
}

} // namespace

TBitmapsForm::TBitmapsForm() {
    // The strips are all made here, so no lookup has to draw and the map never changes afterwards.
    for (const tGlyphTemplate& t : Templates) FGlyphs[t.Name] = MakeGlyphs(t);
}

// An unknown name gives an empty pointer and adds nothing to the map, so callers must test the
// result or ask Holds first.
TGlyphStrip TBitmapsForm::Glyphs(const std::string& Name) const {
    const auto hit = FGlyphs.find(Name);
    return hit == FGlyphs.end() ? nullptr : hit->second;
}

const TBitmapsForm& BitmapsForm() {
    // A local static is built on the first call, and the language guarantees a single construction
    // even if several threads arrive together.
    static const TBitmapsForm store;
    return store;
}

} // namespace zx
