#include <gtest/gtest.h>

#include "tests/ui/TouchTestSupport.h"
#include "foundation/Utils.h"
#include "ui/KnobCaps.h"
#include "ui/Sliders32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KnobCapsTest {

namespace {

using namespace zx;
using namespace zx::testing;

class KnobCaps : public TouchFixture {
protected:
    static TColor32 Grey(uint8_t v) { return Color32(v, v, v); }
};

TEST_F(KnobCaps, AStripIsLaidFromTheMasks) {
    // Masks of size 2 made by hand; a plain component of a mask's name is stepped over.
    auto& holder = KnobCapsForm();
    holder.Components.clear();
    holder.Components.push_back({"ScreenMask2Panel", nullptr});
    auto screen = std::make_unique<TBitmap32>(4, 2);
    const TColor32 s[2][4] = {{Grey(255), Grey(0), Grey(255), Grey(255)}, {Grey(128), Grey(255), Grey(255), Grey(255)}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) screen->SetPixel(x, y, s[y][x]);
    auto outline = std::make_unique<TBitmap32>(2, 2);
    outline->Clear(Grey(0));
    outline->SetPixel(1, 0, Grey(255));
    holder.Components.push_back({"ScreenMask2", std::move(screen)});
    holder.Components.push_back({"OutlineMask2", std::move(outline)});

    // Colour R 200, G 100, B 0; slider style: the touched frame starts from $00D5FF.
    TGlyphStrip strip = KnobGlyph(0x0064C8, 2, 1);
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->Width(), 4);
    ASSERT_EQ(strip->Height(), 2);
    EXPECT_EQ(strip->OuterColor, Color32(0x0064C8u));
    const TColor32 expected[2][4] = {
        // rest: colour × 0.6, rim × 0.27 at (1, 0); alpha from the screen mask
        {0xFF783C00, 0x00361B00, 0xFFA05000, 0xFF361B00},
        // touched: colour × 0.8 over the gold fill, by the screen mask's first frame
        {0x80783C00, 0xFF783C00, 0xFFCF9200, 0xFFA05000},
    };
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(strip->Pixel(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(KnobCaps, StripsAreCachedByColourAndSize) {
    TGlyphStrip a = KnobGlyph(clRed, 27, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Width(), 54);
    EXPECT_EQ(a->Height(), 27);
    EXPECT_EQ(KnobGlyph(clRed, 27, 1), a);   // the style is not part of the key
    TGlyphStrip b = KnobGlyph(clRed, 23, 0);
    ASSERT_TRUE(b);
    EXPECT_NE(b, a);
    EXPECT_NE(KnobGlyph(clBlue, 27, 0), a);
    EXPECT_EQ(KnobCapsForm().StripCount(), 3);
    // No mask of that size: nothing, and nothing cached.
    EXPECT_EQ(KnobGlyph(clRed, 25, 0), nullptr);
    EXPECT_EQ(KnobCapsForm().StripCount(), 3);
    EXPECT_EQ(FindMaskImage("OutlineMask", 23)->Width(), 23);
    EXPECT_EQ(FindMaskImage("ScreenMask", 30), nullptr);
    // The generated knob: opaque in the middle, clear in the corners.
    EXPECT_EQ(AlphaComponent(a->Pixel(13, 13)), 255);
    EXPECT_EQ(AlphaComponent(a->Pixel(0, 0)), 0);
    EXPECT_EQ(a->Pixel(13, 13) & 0xFFFFFF, Color32(ScaleColour(clRed, 0.6f)) & 0xFFFFFF);
    EXPECT_EQ(a->Pixel(27 + 13, 13) & 0xFFFFFF, Color32(ScaleColour(clRed, 0.8f)) & 0xFFFFFF);
}

TEST_F(KnobCaps, KnobsTakeTheSharedStripOnce) {
    auto* r = Make<tRotary32>(Main);
    r->SetParent(Main);
    r->SetBounds(10, 10, 27, 27);
    r->SetGradColour(clYellow);
    ShareRotaryGlyph(*r);
    EXPECT_TRUE(r->KnobGlyphShared);
    EXPECT_EQ(r->Glyphs(), KnobGlyph(clYellow, 27, 0));
    r->SetGradColour(clRed);
    ShareRotaryGlyph(*r);   // already shared: kept
    EXPECT_EQ(r->Glyphs(), KnobGlyph(clYellow, 27, 0));

    auto* s = Make<tVSlider32>(Main);
    s->SetParent(Main);
    s->SetBounds(50, 10, 20, 100);
    TGlyphStrip own = s->Glyphs();
    ShareKnobGlyph(*s);   // no mask 100 high: keeps its own
    EXPECT_FALSE(s->KnobGlyphShared);
    EXPECT_EQ(s->Glyphs(), own);
}

}  // namespace

}  // namespace zx::test_KnobCapsTest
