/*
 * Checks text conversion, colours, bitmaps, canvas and fonts by drawing on small bitmaps in memory
 * and reading single pixels back. Two colour forms run through the tests: window colours as
 * 0x00BBGGRR and bitmap pixels as 0xAARRGGBB, with Color32 and WinColor going between them. A
 * TCanvas draws into the bitmap it was made with, so a test can draw through the canvas and look
 * at the bitmap. Draw mode, origin, clip, pen and brush stay set from one call to the next, so the
 * order of the steps within a test matters.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Bitmap32.h"
#include "platform/Graphics.h"
#include "platform/TextCodec.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GraphicsTest {

using namespace zx;
namespace fs = std::filesystem;

// Each pair is checked in both directions. Bytes 80 to 9F are where Windows-1252 departs from
// Latin-1: 80 is U+20AC, three bytes in UTF-8, while FF keeps its number as U+00FF and takes two.
TEST(TextCodec, Windows1252AndUtf8) {
    struct Case {
        std::string Bytes;
        std::string Utf8;
    };
    const Case cases[] = {
        {"Mix 1", "Mix 1"},
        {"\x80", "\xE2\x82\xAC"},            // euro sign
        {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // é
        {"\x96", "\xE2\x80\x93"},            // en dash
        {"\x9F", "\xC5\xB8"},                // Ÿ
        {"\xFF", "\xC3\xBF"},                // ÿ
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win1252ToUtf8(c.Bytes), c.Utf8);
        EXPECT_EQ(Utf8ToWin1252(c.Utf8), c.Bytes);
    }
    // Unassigned bytes survive the round trip; characters outside the code page become "?".
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8("\x81\x8D")), "\x81\x8D");
    EXPECT_EQ(Utf8ToWin1252("\xE2\x88\x9E"), "?");   // infinity
    // E9 would open a UTF-8 sequence of three bytes, but "z" cannot continue one, so the text is
    // passed through unchanged.
    EXPECT_EQ(Utf8ToWin1252("a\xE9z"), "a\xE9z");    // not UTF-8: taken as Latin-1
}

TEST(Colours, SystemColoursAndConversions) {
    EXPECT_EQ(ColorToRGB(clWindowText), 0x000000u);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
    EXPECT_EQ(ColorToRGB(0x00E97941), 0x00E97941u);
    // clNone is no real colour and has no RGB value to resolve to, so it comes back as itself.
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(Color32(0x00E97941u), 0xFF4179E9u);   // $00BBGGRR -> $AARRGGBB
    // The way back swaps red and blue again and drops the alpha of 80, which a window colour
    // cannot hold.
    EXPECT_EQ(WinColor(0x804179E9u), 0x00E97941u);
}

TEST(Bitmap32, DrawModes) {
    TBitmap32 dst(4, 1);
    dst.Clear(Color32(0, 0, 255));
    TBitmap32 src(2, 1);
    src.SetPixel(0, 0, Color32(255, 0, 0, 128));
    src.SetPixel(1, 0, Color32(0, 255, 0, 255));

    src.DrawMode = dmBlend;
    src.DrawTo(dst, 0, 0);
    // With alpha 128 red gives 255 * 128 / 255 = 128 and the blue below keeps 255 * 127 / 255 =
    // 127. The result stays opaque although the source pixel was not.
    EXPECT_EQ(dst.Pixel(0, 0), Color32(128, 0, 127, 255));   // half red over blue
    EXPECT_EQ(dst.Pixel(1, 0), Color32(0, 255, 0));

    src.DrawMode = dmOpaque;
    src.DrawTo(dst, 2, 0);
    EXPECT_EQ(dst.Pixel(2, 0), Color32(255, 0, 0, 128));   // copied as it is

    // The blend left green at (1, 0). Without clearing to blue again, a skipped green pixel would
    // look the same as a drawn one.
    dst.Clear(Color32(0, 0, 255));
    src.DrawMode = dmTransparent;
    src.OuterColor = Color32(0, 255, 0, 0);   // alpha does not matter for the key
    src.DrawTo(dst, 0, 0);
    EXPECT_EQ(dst.Pixel(0, 0), Color32(255, 0, 0, 128));
    EXPECT_EQ(dst.Pixel(1, 0), Color32(0, 0, 255));

    // Drawing partly outside the destination is clipped, never written outside.
    src.DrawMode = dmOpaque;
    // At x = 3 only the source's column 0 falls inside the width of 4; at x = -1 only its column 1
    // does, landing on x = 0.
    src.DrawTo(dst, 3, 0);
    src.DrawTo(dst, -1, 0);
    EXPECT_EQ(dst.Pixel(3, 0), Color32(255, 0, 0, 128));
    EXPECT_EQ(dst.Pixel(0, 0), Color32(0, 255, 0));
}

TEST(Bitmap32, StretchNearestAndLines) {
    TBitmap32 src(2, 2);
    src.SetPixel(0, 0, clWhite32);
    src.SetPixel(1, 1, clWhite32);
    src.SetPixel(1, 0, clBlack32);
    src.SetPixel(0, 1, clBlack32);
    TBitmap32 dst(4, 4);
    // Each source pixel fills a block of 2 x 2. The target's (2, 1) comes from source (1, 0),
    // black, and (3, 3) from (1, 1), white, with no mixing at the borders.
    src.DrawTo(dst, TRect{0, 0, 4, 4});
    EXPECT_EQ(dst.Pixel(1, 1), clWhite32);
    EXPECT_EQ(dst.Pixel(2, 1), clBlack32);
    EXPECT_EQ(dst.Pixel(3, 3), clWhite32);

    TBitmap32 line(5, 1);
    line.Line(0, 0, 4, 0, clWhite32);   // last point left out
    EXPECT_EQ(line.Pixel(3, 0), clWhite32);
    // A new bitmap holds 0 in its pixels, so 0 here shows that the line stopped before x = 4. The
    // extra true in the next call adds that point.
    EXPECT_EQ(line.Pixel(4, 0), 0u);
    line.Line(0, 0, 4, 0, clWhite32, true);
    EXPECT_EQ(line.Pixel(4, 0), clWhite32);
}

TEST(Bitmap32, AntiAliasedPolygonAndAlphaFromIntensity) {
    TBitmap32 b(20, 20);
    b.Clear(clBlack32);
    // The lower edge at 10.5 covers half of pixel row 10, which spans 10 to 11. White over black
    // then gives a grey there, and the bounds 60 and 200 accept a partial shade without fixing its
    // exact value.
    PolygonFS(b, {{2.0f, 2.0f}, {18.0f, 2.0f}, {18.0f, 10.5f}, {2.0f, 10.5f}}, Color32(255, 255, 255));
    EXPECT_EQ(b.Pixel(10, 5), Color32(255, 255, 255));   // inside
    EXPECT_EQ(b.Pixel(10, 15), clBlack32);               // outside
    uint8_t edge = RedComponent(b.Pixel(10, 10));        // half covered row
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);

    TBitmap32 glyph(2, 1), mask(2, 1);
    glyph.Clear(Color32(10, 20, 30));
    mask.SetPixel(0, 0, Color32(255, 255, 255));
    mask.SetPixel(1, 0, Color32(0, 0, 0));
    // The mask's brightness becomes the glyph's alpha, white 255 and black 0. The glyph's own
    // colour must survive even where alpha is 0, hence the check of 10, 20, 30 as 0A141E.
    IntensityToAlpha(glyph, mask);
    EXPECT_EQ(AlphaComponent(glyph.Pixel(0, 0)), 255);
    EXPECT_EQ(AlphaComponent(glyph.Pixel(1, 0)), 0);
    EXPECT_EQ(glyph.Pixel(0, 0) & 0xFFFFFF, 0x0A141Eu);
}

TEST(Bitmap32, PngRoundTrip) {
    // The process number in the name keeps test runs going on at the same time from writing each
    // other's file.
    fs::path file = fs::temp_directory_path() / ("zx_bmp_" + std::to_string(::getpid()) + ".png");
    TBitmap32 b(3, 2);
    b.Clear(Color32(1, 2, 3));
    b.SetPixel(2, 1, Color32(200, 100, 50, 255));
    ASSERT_TRUE(b.SaveToFile(file.string()));
    TBitmap32 c;
    ASSERT_TRUE(c.LoadFromFile(file.string()));
    EXPECT_EQ(c.Width(), 3);
    EXPECT_EQ(c.Height(), 2);
    EXPECT_EQ(c.Pixel(0, 0), Color32(1, 2, 3));
    EXPECT_EQ(c.Pixel(2, 1), Color32(200, 100, 50));
    // With the file removed, the same path serves as the missing one: loading must return false
    // and leave the bitmap empty.
    fs::remove(file);
    TBitmap32 missing;
    EXPECT_FALSE(missing.LoadFromFile(file.string()));
    EXPECT_TRUE(missing.Empty());
}

TEST(Canvas, Frame3DLinesAndClip) {
    TBitmap32 b(6, 5);
    b.Clear(Color32(clBlue));
    TCanvas c(&b);
    TRect r{0, 0, 6, 5};
    // The frame's rectangle is changed by the call: it shrinks by the width of 1 on each side,
    // from {0, 0, 6, 5} to {1, 1, 5, 4}, leaving the area inside the frame. Right and bottom are
    // exclusive.
    Frame3D(c, r, clWhite, clBlack, 1);
    EXPECT_EQ(r, (TRect{1, 1, 5, 4}));
    // Written out by hand: top and left white, right and bottom black, the bottom-left corner
    // black (drawn last), the inside untouched.
    const char* expected[] = {"WWWWWK", "W....K", "W....K", "W....K", "KKKKKK"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            TColor32 want = expected[y][x] == 'W' ? Color32(clWhite)
                            : expected[y][x] == 'K' ? Color32(clBlack)
                                                    : Color32(clBlue);
            EXPECT_EQ(b.Pixel(x, y), want) << x << "," << y;
        }

    // Origin and clip: drawing in client co-ordinates lands shifted and clipped.
    b.Clear(Color32(clBlue));
    c.SetOrigin({1, 1});
    // The clip is in the same shifted co-ordinates as the drawing: 0 to 2 with the origin at 1
    // covers bitmap pixels 1 and 2, so the fill of 10 x 10 stops before 3.
    c.SetClipRect({0, 0, 2, 2});
    c.Brush.Color = clRed;
    c.FillRect({0, 0, 10, 10});
    EXPECT_EQ(b.Pixel(1, 1), Color32(clRed));
    EXPECT_EQ(b.Pixel(2, 2), Color32(clRed));
    EXPECT_EQ(b.Pixel(3, 3), Color32(clBlue));
    EXPECT_EQ(b.Pixel(0, 0), Color32(clBlue));
    c.Pen.Color = clLime;
    c.MoveTo(0, 0);
    c.LineTo(1, 0);   // one pixel: the end point is not drawn
    // Reading through the canvas is shifted too, so (0, 0) is the bitmap's (1, 1), and it gives a
    // window colour, not a 32-bit pixel.
    EXPECT_EQ(c.Pixel(0, 0), clLime);
    EXPECT_EQ(c.Pixel(1, 0), clRed);
}

TEST(Canvas, TextIsDrawnInTheFontColourWithinItsCell) {
    TBitmap32 b(80, 30);
    b.Clear(clBlack32);
    TCanvas c(&b);
    c.Font.SetName("Arial");
    c.Font.SetSize(12);
    c.Font.SetColor(clWhite);
    // With a clear brush only the letters are drawn, so the bright pixels counted below are theirs
    // and not a filled background.
    c.Brush.Style = bsClear;
    int32_t w = c.TextWidth("Title"), h = c.TextHeight("Title");
    EXPECT_GT(w, 20);
    EXPECT_GE(h, 14);
    c.TextOut(5, 5, "Title");
    int bright = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            bool lit = RedComponent(b.Pixel(x, y)) > 128;
            bool inCell = x >= 5 && x < 5 + w && y >= 5 && y < 5 + h;
            if (lit && inCell) ++bright;
            if (lit && !inCell) ++outside;
        }
    EXPECT_GT(bright, 20);
    EXPECT_EQ(outside, 0);
    // Drawing text moves the pen to the text's right end at the same height, here x = 5 + w.
    EXPECT_EQ(c.PenPos, (TPoint{5 + w, 5}));
}

TEST(Fonts, ArialIsDrawnAsLiberationSans) {
    TFont f;
    f.SetName("Arial");
    f.SetSize(8);
    EXPECT_EQ(f.FamilyDrawn(), "Liberation Sans");
    // 8 points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign marks a
    // character height, as in Windows fonts.
    EXPECT_EQ(f.Height(), -11);
    int changes = 0;
    // Set after the name and size, so that only the style calls count. The second one changes
    // nothing and must stay silent.
    f.OnChange = [&] { ++changes; };
    f.SetStyle(fsBold);
    f.SetStyle(fsBold);
    EXPECT_EQ(changes, 1);
}

}  // namespace zx::test_GraphicsTest
