// What the LCD routines put on a surface LCD: the slots, styles and contexts of each layout
// for the titles the console gives them, the colours with and without dimming (on the wire,
// to a surface emulator on 127.0.0.1), the palette searches, and the 36 x 24 picture on the
// LCD's on-screen mirror, wired as the program is.
#include <gtest/gtest.h>

#include <set>

#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Indicators32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceLCDImagesTest {

namespace {

// One slot's expected text and style. A case lists just the slots it cares about, so a slot left
// out of the list is unchecked, not expected to be empty.
struct tSlot {
    int32_t Slot;
    std::string Text;
    uint8_t Style;
};

// Compares slot by slot with EXPECT, so one wrong slot does not hide the next. Trace and the slot
// number tell which row of a table failed.
void ExpectSlots(const tSurfaceLCD& LCD, const std::vector<tSlot>& Slots, const std::string& Trace) {
    for (const tSlot& s : Slots) {
        EXPECT_EQ(LCD.GetText(s.Slot), s.Text) << Trace << " slot " << s.Slot;
        EXPECT_EQ(LCD.GetTextStyle(s.Slot), s.Style) << Trace << " slot " << s.Slot;
    }
}

// Each case draws on a fresh LCD, so no text of an earlier title can pass for one the layout
// should have written. Slot 1 takes the tag, slot 0 the title, slot 12 the bottom text, and the
// name goes to slot 2 or 8.
TEST(SurfaceLCDImages, TheChannelLayoutSplitsTitleTagAndName) {
    struct tCase {
        std::string Title, Name, Bottom;
        // Big gives the name style 7 in place of 6, except in the alternative layout under a
        // title, where it stays 6. Alternative moves the name from slot 2 to slot 8. NoTag keeps
        // "In St" whole in slot 0 and blanks slot 1.
        bool Big, Alternative, NoTag;
        // With title, name and bottom text all empty the LCD ends in the clear context; a name
        // alone is enough for context 0.
        uint8_t Context;
        std::vector<tSlot> Slots;
    };
    // A tag here is a last word such as St, the one character after " -- " ("L2 x" gives L) or the
    // text in square brackets, and the title keeps the space before it. "Mix St" stays whole with
    // the tag Mo; "M12 Keys" is cut to M12. "!!Kick" loses both marks, "Ki!ck!" just the first.
    // After "Bus ", the bytes 82 84 are followed by a space and the same bytes less 2, 80 82.
    const tCase cases[] = {
        {"Vocal St", "Lead", "", false, false, false, 0, {{1, "St", 0}, {0, "Vocal ", 0}, {2, "Lead", 6}, {12, "", 0}}},
        {"A1 -- L", "Gtr", "AUX", false, false, false, 0, {{1, "L", 0}, {0, "A1 -- ", 0}, {12, "AUX", 0}}},
        {"A1 -- L2 x", "Gtr", "", false, false, false, 0, {{1, "L", 0}, {0, "A1 -- ", 0}}},
        {"CG 3 [12]", "Drums", "", false, false, false, 0, {{1, "12", 0}, {0, "CG 3 ", 0}}},
        {"Mix St", "Main", "", false, false, false, 0, {{1, "Mo", 0}, {0, "Mix St", 0}}},
        {"M12 Keys", "Keys", "", false, false, false, 0, {{1, "", 0}, {0, "M12", 0}}},
        {"!!Kick Mo", "K", "", false, false, false, 0, {{1, "Mo", 0}, {0, "Kick ", 0}}},
        {"Ki!ck! Lc", "K", "", false, false, false, 0, {{1, "Lc", 0}, {0, "Kick! ", 0}}},
        {"Bus \x82", "B", "", false, false, false, 0, {{0, "Bus \x82 \x80", 0}}},
        {"Bus \x84", "B", "", false, false, false, 0, {{0, "Bus \x84 \x82", 0}}},
        {"Bus \x82\x84", "B", "", false, false, false, 0, {{0, "Bus \x82\x84 \x80\x82", 0}}},
        {"X -- \x82", "B", "", false, false, false, 0, {{0, "X -- ", 0}}},
        {"", "", "", false, false, false, lcdContextClear, {{1, "", 0}, {0, "", 0}, {2, "", 6}, {12, "", 0}}},
        {"", "Big", "", true, false, false, 0, {{2, "Big", 7}, {0, "", 0}}},
        {"", "Big", "", true, true, false, 0, {{8, "Big", 7}, {0, "", 0}}},
        {"In St", "Big", "", true, true, false, 0, {{8, "Big", 6}, {0, "", 0}, {1, "St", 0}}},
        {"In St", "Big", "", true, false, false, 0, {{2, "Big", 7}, {0, "", 0}, {1, "St", 0}}},
        {"In St", "Name", "", false, true, true, 0, {{1, "", 0}, {0, "In St", 0}, {8, "Name", 6}}},
    };
    for (const tCase& c : cases) {
        tSurfaceLCD lcd(0, 3);
        // The 5 is a palette index. With the flag after Big false, it colours the border and the
        // background alike, which the two colour checks below rely on.
        DrawChannelLCD(lcd, c.Title, c.Name, c.Bottom, 0, 5, c.Big, false, c.Alternative, c.NoTag);
        EXPECT_EQ(lcd.Context, c.Context) << c.Title;
        ExpectSlots(lcd, c.Slots, c.Title);
        EXPECT_EQ(lcd.BorderColour(), LCDPalette[5]) << c.Title;
        EXPECT_EQ(lcd.BackgroundColour(), LCDPalette[5]) << c.Title;
    }
    // With the flag after Big set, the background goes black while the border keeps palette colour
    // 5.
    tSurfaceLCD black(0, 3);
    DrawChannelLCD(black, "In", "N", "", 0, 5, false, true, false, false);
    EXPECT_EQ(black.BackgroundColour(), 0u);
    EXPECT_EQ(black.BorderColour(), LCDPalette[5]);
}

// Drives the remaining layouts through one table. Every layout that sets a context is checked for
// its number, and the slots show which text goes where and in which style.
TEST(SurfaceLCDImages, TheOtherLayoutsFillTheirSlots) {
    struct tCase {
        const char* What;
        // The drawing routines differ in parameters, and some take a pointer where others take a
        // reference, so each row wraps its call in a lambda that needs the LCD alone.
        std::function<void(tSurfaceLCD&)> Draw;
        uint8_t Context;
        std::vector<tSlot> Slots;
    };
    const tCase cases[] = {
        {"band 5.1", [](tSurfaceLCD& L) { DrawBandFaderLCD(L, "Band 5.1", "63 Hz", "-2", 0, 3, false, false); }, 21,
         {{1, "5.1", 0}, {0, "Band", 0}, {13, "63 Hz", 7}, {12, "-2", 0}}},
        {"band LC", [](tSurfaceLCD& L) { DrawBandFaderLCD(L, "Gtr LC", "1k", "", 0, 3, true, false); }, 21,
         {{1, "LC", 0}, {0, "", 0}, {13, "1k", 7}}},
        {"band big alone", [](tSurfaceLCD& L) { DrawBandFaderLCD(L, "St", "1k", "", 0, 3, true, false); }, 21,
         {{1, "St", 0}, {13, "1k", 8}}},
        {"layer named", [](tSurfaceLCD& L) { DrawLayerLCD(&L, 2, "Drums"); }, 22, {{8, "LAYER 3", 7}, {13, "Drums", 7}}},
        {"layer spill", [](tSurfaceLCD& L) { DrawLayerLCD(&L, 6, ""); }, 22, {{8, "LAYER", 7}, {13, "SPILL", 8}}},
        {"layer first", [](tSurfaceLCD& L) { DrawLayerLCD(&L, 0, ""); }, 22, {{8, "LAYER", 7}, {13, "1", 8}}},
        {"label", [](tSurfaceLCD& L) { DisplayLCDLabel(L, std::string("a,b,").append(40, 'x')); }, 3,
         {{17, std::string("a b ").append(27, 'x'), 7}}},
        {"caption", [](tSurfaceLCD& L) { DisplayLCDCaption(L, "BNK_SELECT", true); }, 2, {{17, "BANK SELECT", 7}}},
        {"three lines", [](tSurfaceLCD& L) { DrawThreeLineLCD(L, "one", "two", "three"); }, 4,
         {{14, "one", 1}, {15, "two", 6}, {16, "three", 1}}},
        {"bank picture", [](tSurfaceLCD& L) { DrawBitmapLCD(&L, "Bank 2", "up", 0, 7, nullptr); }, 1,
         {{8, "Bank 2", 7}, {5, "up", 1}}},
        {"bank bitmap", [](tSurfaceLCD& L) { DrawBankBitmapLCD(&L, "Bank 4", 0, 21, 4, nullptr); }, 1,
         {{8, "Bank 4", 7}, {5, "", 1}}},
        {"sub text", [](tSurfaceLCD& L) { DisplayLCDSubText(L, "!"); }, lcdContextClear, {{4, "!", 1}}},
        {"line 2 big", [](tSurfaceLCD& L) { UpdateLCDLine(L, 2, "Name", true); }, lcdContextClear, {{2, "Name", 7}}},
        {"line 3", [](tSurfaceLCD& L) { UpdateLCDLine(L, 3, "dB", false); }, lcdContextClear, {{12, "dB", 0}}},
        {"line 4", [](tSurfaceLCD& L) { UpdateLCDLine(L, 4, "x", false); }, lcdContextClear, {{1, "", 0}, {2, "", 0}}},
    };
    for (const tCase& c : cases) {
        tSurfaceLCD lcd(0, 3);
        c.Draw(lcd);
        // Sub text and single-line updates leave the context as the fresh LCD had it, so their
        // rows expect the clear context although a slot has been written.
        EXPECT_EQ(lcd.Context, c.Context) << c.What;
        ExpectSlots(lcd, c.Slots, c.What);
    }
    // With its flag false, the caption is black text with a border of palette colour 21.
    tSurfaceLCD caption(0, 3);
    DisplayLCDCaption(caption, "X", false);
    EXPECT_EQ(caption.GetTextColour(17), 0u);
    EXPECT_EQ(caption.BorderColour(), LCDPalette[21]);
    // The middle line, slot 15, has a text colour of its own, apart from the border's.
    tSurfaceLCD three(0, 3);
    DrawThreeLineLCD(three, "a", "b", "c");
    EXPECT_EQ(three.GetTextColour(15), LCDPalette[3]);
    EXPECT_EQ(three.BorderColour(), LCDPalette[14]);
    // Of the two colour arguments the first is the border and the second the background. Different
    // indices, 21 and 4, make a swap show up.
    tSurfaceLCD bank(0, 3);
    DrawBankBitmapLCD(&bank, "B", 0, 21, 4, nullptr);
    EXPECT_EQ(bank.BorderColour(), LCDPalette[21]);
    EXPECT_EQ(bank.BackgroundColour(), LCDPalette[4]);
    // No LCD: nothing happens.
    DrawLayerLCD(nullptr, 1, "");
    DrawBitmapLCD(nullptr, "a", "b", 0, 1, nullptr);
    DrawBankBitmapLCD(nullptr, "a", 0, 1, 1, nullptr);
    SetLCDBorderColourIndex(nullptr, 1, true);
}

// The palette searches take any RGB value and give the index of a near palette entry; the
// controller type follows from a control's module, parameter and band together.
TEST(SurfaceLCDImages, PaletteSearchesAndControllerTypes) {
    struct tNearest {
        uint32_t Colour;
        uint8_t Index;
    };
    // None of these inputs but black needs to be in the palette: (250, 10, 10) is nearest to full
    // red at index 1, while (200, 0, 0) falls to the darker red at index 2.
    for (const tNearest& c : {tNearest{RGB(0, 0, 0), 0}, {RGB(200, 0, 0), 2}, {RGB(250, 10, 10), 1}, {RGB(0, 180, 0), 3},
                              {RGB(129, 127, 128), 25}})
        EXPECT_EQ(NearestLCDColourIndex(c.Colour), c.Index) << std::hex << c.Colour;
    EXPECT_EQ(NearestLCDColour(RGB(255, 0, 0)), 1);
    EXPECT_EQ(ContrastTextColour(RGB(255, 255, 255)), RGB(0, 0, 0));
    EXPECT_EQ(ContrastTextColour(RGB(0, 0, 0)), RGB(255, 255, 255));
    // 0.7152 x 200 / 255 = 0.561: not above 0.58.
    EXPECT_EQ(ContrastTextColour(RGB(0, 200, 0)), RGB(255, 255, 255));
    // 0.7152 x 210 / 255 = 0.589, just above the limit, so the text turns black. Together with the
    // case before, this pins the limit between the two greens.
    EXPECT_EQ(ContrastTextColour(RGB(0, 210, 0)), RGB(0, 0, 0));

    struct tType {
        uint8_t Module, Parameter, Band, Type;
    };
    // The same parameter gives different types by module: 14 is 5 in mtDynamics and 8 in
    // mtTamblorDyn2. For filter parameter 5 the band decides, 0 giving 1 and 1 giving 2, while
    // band 2 falls through to 255, as do the last two rows.
    const tType types[] = {{mtInput, 1, 0, 0},          {mtAuxSend, 12, 0, 9},     {mtPanner, 35, 0, 10},
                           {mtInputFilters, 5, 0, 1},    {mtTamblorFilters, 5, 1, 2}, {mtInputFilters, 5, 2, 255},
                           {mtDelay, 23, 0, 17},         {mtTamblorDyn1, 65, 0, 6}, {mtTamblorDyn2, 14, 0, 8},
                           {mtDynamics, 14, 0, 5},       {mtControlGroup, 33, 0, 23}, {mtInput, 134, 0, 16},
                           {mtEQ, 1, 0, 255},            {mtFader, 31, 0, 255}};
    for (const tType& t : types) {
        tControlID id;
        id.Module = t.Module;
        id.Parameter = t.Parameter;
        id.Band = t.Band;
        // A new LCD for each row, so that a row expecting 255 cannot be met or spoilt by the type
        // the row before it set.
        tSurfaceLCD lcd(0, 3);
        SetLCDControllerType(lcd, id);
        // The int casts matter for the message: a uint8_t is streamed as a character, so module 5
        // would print as a control code.
        EXPECT_EQ(lcd.ControlType(), t.Type) << int(t.Module) << "/" << int(t.Parameter) << "/" << int(t.Band);
    }
}

// ---- On the wire ----

struct SurfaceLCDWire : ::testing::Test, testsupport::tSurfaceEmulator {
    // A fatal failure in SetUp makes googletest skip the test body, so no test reads from a
    // surface emulator that is not connected.
    void SetUp() override { ASSERT_TRUE(Connect()); }
    void TearDown() override { Disconnect(); }
};

// The LCD is number 19, the 13 (hex) that follows the command byte in each frame. Comparing the
// frames as one string also fixes their order: context first, then the texts.
TEST_F(SurfaceLCDWire, TheLayerLCDSendsItsContextAndTexts) {
    tSurfaceLCD lcd(0, 19);
    DrawLayerLCD(&lcd, 0, "");
    // Context 22; the background is black already, so no colour; "LAYER" style 7 in slot 8,
    // "1" style 8 in slot 13. A frame's length byte counts itself.
    const std::string expected = "04 7e 13 16 ab 0a 80 13 08 07 4c 41 59 45 52 29 06 80 13 0d 08 31 df";
    // The byte after each frame is the low byte of the sum of the frame's bytes: 04 + 7e + 13 + 16
    // = ab.
    EXPECT_EQ(Wire(expected), expected);
    EXPECT_TRUE(Quiet());
}

// The steps build on each other: whether a colour is sent depends on the one stored by the step
// before, so they cannot be reordered without changing the expected frames.
TEST_F(SurfaceLCDWire, DimmedColoursGoToTheSurfaceAndAnUnchangedBackgroundIsNotSent) {
    tSurfaceLCD lcd(0, 19);
    // The options are shared by all LCDs. The flag is taken off again below, where the same
    // routines must send the palette colour undimmed.
    LCDImageOptions().DimLCDButtons = true;
    SetLCDBorderColourIndex(&lcd, 1, false);   // red dims to dark red (192, 0, 0)
    EXPECT_EQ(Wire("06 78 13 c0 00 00 51"), "06 78 13 c0 00 00 51");
    SetLCDBorderColourIndex(&lcd, 26, false);   // dims to black
    EXPECT_EQ(Wire("06 78 13 00 00 00 91"), "06 78 13 00 00 00 91");
    SetLCDBackgroundColourIndex(&lcd, 26, false);   // black, as stored: nothing
    EXPECT_TRUE(Quiet());
    LCDImageOptions().DimLCDButtons = false;
    SetLCDBackgroundColourIndex(&lcd, 3, false);   // (0, 180, 0)
    EXPECT_EQ(Wire("06 7a 13 00 b4 00 47"), "06 7a 13 00 b4 00 47");
    // The same index again: the stored background already is (0, 180, 0), so the Quiet check below
    // covers this call as well as the one after it.
    SetLCDBackgroundColourIndex(&lcd, 3, false);
    SetLCDBorderColourIndex(&lcd, 27, false);   // past the palette
    EXPECT_TRUE(Quiet());
}

// ---- The on-screen mirror, wired as the program is ----

class LCDMirror : public testing::TouchFixture {
protected:
    // The mirror must have a glyph of its own, 50 x 36, before it is tied to the LCD, since the
    // tests read what the drawing leaves in that bitmap. SetScreenComponent comes last and makes
    // that tie.
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Mirror = Make<tIndicator32>(Main);
        Mirror->SetParent(Main);
        Mirror->SetBounds(10, 10, 50, 36);
        Mirror->SetNumGlyphs(1);
        Mirror->SetGlyphShared(false);
        auto glyph = std::make_shared<TBitmap32>(50, 36);
        glyph->Clear(clTransparent32);
        Mirror->SetGlyphs(glyph);
        SetScreenComponent(&LCD, Mirror);
    }
    TBitmap32& Glyph() { return *Mirror->Glyphs(); }
    // Black pixels in the picture area.
    int32_t Dark() {
        // The 36 x 24 picture sits at (7, 6) in the glyph, hence x 7 to 42 and y 6 to 29. The mask
        // drops the alpha byte, so just the colour decides.
        int32_t n = 0;
        for (int32_t y = 6; y < 30; ++y)
            for (int32_t x = 7; x < 43; ++x) n += (Glyph().Pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        return n;
    }
    tIndicator32* Mirror = nullptr;
    tSurfaceLCD LCD{0, 3};
};

// A mirror cleared to black shows black text on black while the next picture is painted; the
// colour that follows must still show that picture's text, for a table of colours.
TEST_F(LCDMirror, APictureDrawnOnAMirrorClearedToBlackKeepsItsText) {
    // Drawn first on a mirror that was not cleared, this gives the number of text pixels that each
    // later colour must reproduce exactly.
    DrawChannelLCD(LCD, "In 1 St", "Kick", "AUX", 0, 3, false, false, false, false);
    const int32_t text = Dark();
    // Without a real amount of text here, the equal counts below could hold for empty pictures.
    ASSERT_GT(text, 20);
    for (const uint8_t colour : {uint8_t(3), uint8_t(21), uint8_t(17)}) {
        SCOPED_TRACE(int(colour));
        ClearLCD(&LCD);
        ASSERT_EQ(Mirror->Color(), LCDPalette[0]);
        DrawChannelLCD(LCD, "In 1 St", "Kick", "AUX", 0, colour, false, false, false, false);
        EXPECT_EQ(Mirror->Color(), LCDPalette[colour]);
        EXPECT_EQ(Dark(), text);
    }
    // A bank picture drawn over a black key the same way.
    ClearLCD(&LCD);
    // The large or small look of the text does not matter here, just that some of it survives, so
    // the check is a lower bound and not a count.
    DrawBitmapLCD(&LCD, "Drums", "", 16, 21, nullptr);
    EXPECT_GT(Dark(), 20);
}

TEST_F(LCDMirror, TheChannelPictureStandsOnThePaletteColourWithRoundedCorners) {
    DrawChannelLCD(LCD, "In 1 St", "Kick", "AUX", 0, 3, false, false, false, false);
    EXPECT_EQ(Mirror->Color(), LCDPalette[3]);
    // The pixels tested here and below fit a background that reaches two pixels past the picture
    // on each side, x 5 to 44 and y 4 to 31, with its corner pixels left out: (5, 4) is clear and
    // (6, 4) is coloured.
    EXPECT_EQ(Glyph().Pixel(5, 4), clTransparent32);
    EXPECT_EQ(Glyph().Pixel(44, 31), clTransparent32);
    EXPECT_EQ(Glyph().Pixel(6, 4), Color32(LCDPalette[3]));
    EXPECT_EQ(Glyph().Pixel(44, 30), Color32(LCDPalette[3]));
    EXPECT_EQ(Glyph().Pixel(4, 10), clTransparent32);   // outside the background
    const int32_t text = Dark();
    EXPECT_GT(text, 20);
    // Text must cover less than half of the 864 pixels. A picture that came out inverted or all
    // black would fail here.
    EXPECT_LT(text, 36 * 24 / 2);

    // Recoloured, the picture stays.
    SetLCDScreenColour(&LCD, 21);
    EXPECT_EQ(Mirror->Color(), LCDPalette[21]);
    EXPECT_EQ(Glyph().Pixel(6, 4), Color32(LCDPalette[21]));
    EXPECT_EQ(Dark(), text);

    // Inverted, the light pixels turn dark.
    LCDImageOptions().InvertLCDImage = true;
    // The picture is drawn again because the option acts on drawing. Each pixel of the area is
    // either dark or light, so the inverted count is 864 less the text count.
    DrawChannelLCD(LCD, "In 1 St", "Kick", "AUX", 0, 21, false, false, false, false);
    EXPECT_EQ(Dark(), 36 * 24 - text);

    ClearLCD(&LCD);
    EXPECT_EQ(Mirror->Color(), LCDPalette[0]);
    // Nothing but the black background: in another colour no picture shows.
    SetLCDScreenColour(&LCD, 3);
    EXPECT_EQ(Dark(), 0);
    EXPECT_EQ(LCD.Context, lcdContextClear);
}

TEST_F(LCDMirror, OneLineIsRedrawnAloneAndCommaSeparatedLinesStack) {
    // Three comma-separated parts become three stacked lines, the starting picture for both halves
    // of this test.
    DrawCommaSeparatedLCD(&LCD, "A,B,C");
    // A copy, not a reference: the glyph is changed below, and both lambdas need the picture as it
    // was with A, B and C.
    const TBitmap32 before(Glyph());
    auto rowsChanged = [&] {
        std::vector<int32_t> rows;
        for (int32_t y = 0; y < 36; ++y)
            for (int32_t x = 0; x < 50; ++x)
                if (before.Pixel(x, y) != Glyph().Pixel(x, y)) {
                    // Rows are given in picture coordinates, 6 less than in the glyph. A change in
                    // the glyph's margin would come out below 0 or above 23 and fail the range
                    // check too. The break lists each row once.
                    rows.push_back(y - 6);
                    break;
                }
        return rows;
    };
    UpdateLCDLine(LCD, 3, "Z", false);
    for (int32_t row : rowsChanged()) EXPECT_TRUE(row >= 16 && row <= 23) << row;
    // The loop above passes when nothing changed at all, so this makes sure that Z really replaced
    // C.
    EXPECT_FALSE(rowsChanged().empty());
    // Each of three lines leaves dark pixels in its own band.
    auto darkIn = [&](int32_t From, int32_t To) {
        int32_t n = 0;
        for (int32_t y = From; y <= To; ++y)
            for (int32_t x = 7; x < 43; ++x) n += (before.Pixel(x, y + 6) & 0xFFFFFF) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT(darkIn(0, 6), 0);
    EXPECT_GT(darkIn(8, 15), 0);
    EXPECT_GT(darkIn(17, 23), 0);
}

// The key pictures: every layer's "LAYER" above its number, large (or "SPILL"), opaque; the
// current bank's arrow across the top rows only, thinner for the inverted look, on a transparent
// picture that leaves a bank's name alone; the other banks' picture is empty.
TEST(SurfaceLCDImages, KeyPicturesOfTheLayersAndTheCurrentBank) {
    // Counts black pixels that are not fully transparent. The alpha test is needed because the
    // arrow pictures are largely transparent, and such a pixel must not count as drawn.
    auto dark = [](const TBitmap32& B, int32_t FromRow, int32_t ToRow) {
        int32_t n = 0;
        for (int32_t y = FromRow; y <= ToRow; ++y)
            for (int32_t x = 0; x < B.Width(); ++x) {
                const TColor32 c = B.Pixel(x, y);
                n += (c >> 24) != 0 && (c & 0xFFFFFF) == 0 ? 1 : 0;
            }
        return n;
    };
    const tSurfaceFormImage layers[] = {tSurfaceFormImage::Layer1, tSurfaceFormImage::Layer2, tSurfaceFormImage::Layer3,
                                        tSurfaceFormImage::Layer4, tSurfaceFormImage::Layer5, tSurfaceFormImage::Layer6,
                                        tSurfaceFormImage::LayerSpill};
    // A set of whole pictures: two layers with the same pixels would collapse into one entry and
    // leave fewer than 7.
    std::set<std::vector<TColor32>> distinct;
    for (tSurfaceFormImage l : layers) {
        const TBitmap32* b = SurfaceKeyImage(l);
        // The size and the pointer are asserted, not expected, because the pixel reads that follow
        // depend on them.
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->Width(), 36);
        ASSERT_EQ(b->Height(), 24);
        EXPECT_GT(dark(*b, 0, 8), 0) << int(l);
        EXPECT_GT(dark(*b, 10, 23), 0) << int(l);
        EXPECT_EQ(b->Pixel(35, 9) >> 24, 0xFFu);   // opaque
        std::vector<TColor32> pixels;
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 36; ++x) pixels.push_back(b->Pixel(x, y));
        distinct.insert(pixels);
    }
    EXPECT_EQ(distinct.size(), 7u);
    // Both calls must give the same pointer, so a caller may keep it or compare by address.
    EXPECT_EQ(SurfaceKeyImage(tSurfaceFormImage::Layer3), SurfaceKeyImage(tSurfaceFormImage::Layer3));   // drawn once

    const TBitmap32& arrow = *SurfaceKeyImage(tSurfaceFormImage::LCDArrow);
    const TBitmap32& thin = *SurfaceKeyImage(tSurfaceFormImage::LCDThinArrow);
    const TBitmap32& none = *SurfaceKeyImage(tSurfaceFormImage::LCDNoArrow);
    EXPECT_GT(dark(arrow, 0, 4), dark(thin, 0, 4));
    EXPECT_GT(dark(thin, 0, 4), 0);
    // Counts cannot be negative, so a sum of 0 means that each of the three is 0.
    EXPECT_EQ(dark(arrow, 5, 23) + dark(thin, 5, 23) + dark(none, 0, 23), 0);
    EXPECT_EQ(arrow.Pixel(0, 20), clTransparent32);
    // Drawn over a bank's picture, the arrow leaves the name and bottom text as they were.
    tSurfaceLCD lcd(0, 3);
    // Copies rows 5 to 23 out of the shared work image, because the next drawing overwrites it.
    // Rows 0 to 4 are left out: they belong to the arrow.
    auto below = [&](const TBitmap32* Picture) {
        DrawBitmapLCD(&lcd, "Drums", "Left", 16, 21, Picture);
        std::vector<TColor32> rows;
        for (int32_t y = 5; y < 24; ++y)
            for (int32_t x = 0; x < 36; ++x) rows.push_back(LCDWorkImage().Pixel(x, y));
        return rows;
    };
    EXPECT_EQ(below(&none), below(&arrow));
    // Drawn once more because C++ does not fix which of the two arguments above is evaluated
    // first, so the work image could hold either picture.
    DrawBitmapLCD(&lcd, "Drums", "Left", 16, 21, &arrow);
    EXPECT_GT(dark(LCDWorkImage(), 0, 4), 0);
}

} // namespace

}  // namespace zx::test_SurfaceLCDImagesTest
