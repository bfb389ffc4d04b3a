// The on-screen channel LCD: the meter geometry pixel by pixel, the pictures of a table of
// channel kinds and states against reviewed reference pictures, the text wrapping rules, and
// the window bound to a screen LCD, touched through real input events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Input.h"
#include "surfaces/ScreenLCD.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ChannelLCDs.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/ui/TouchTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelLCDsTest {

namespace {

// Window colours with red in the lowest byte, so 0x400000 is a dark blue. Pixels are read as
// TColor32 and go through WinColor before they are compared with these.
constexpr uint32_t Green = 0x00B400, Navy = 0x400000, Yellow = 0x00BDCE, Grey = 0x808080;

// One window is shared by the fixture's LCD and by the temporary ones Render makes. A window
// belongs to one LCD at a time, so binding it to another takes it from the first.
class ChannelLCDTest : public testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        Form = CreateForm<TChannelLCDForm>(nullptr);
        // The pixel positions in the tests are worked out for this size of 96 by 96.
        Form->SetBounds(200, 200, 96, 96);
        Form->Show();
        LCD.SetUIButton(Form);
    }
    // The form is freed while LCD, a member, still exists. Freeing it clears the LCD's side of the
    // binding, so LCD is left with no pointer to a dead window.
    void TearDown() override {
        Form->Free();
        TouchFixture::TearDown();
    }
    // This is the live bitmap, which changes with the next drawing. Copy it when an earlier state
    // is to be compared.
    TBitmap32& Picture() { return *Form->LCDBitmap; }
    // The picture of an LCD brought to a state through its own operations.
    TBitmap32 Render(const std::function<void(tScreenLCD&)>& Setup) {
        // A new LCD for each picture, so texts, colours and meters of one case cannot show up in
        // the next.
        tScreenLCD lcd(0, 1);
        lcd.SetUIButton(Form);
        Setup(lcd);
        // Draws once more after Setup, so the result does not depend on which of the setup calls
        // redraw by themselves.
        Form->UpdateImage();
        // Copied before the window goes back to LCD, since the live bitmap may be drawn over from
        // then on.
        TBitmap32 copy(Picture());
        lcd.SetUIButton(nullptr);
        LCD.SetUIButton(Form);
        return copy;
    }
    // Peaks may be shorter than Levels; a missing peak counts as 0, which shows no peak line. The
    // count is set before the levels that are addressed by index.
    void Meters(tScreenLCD& L, const std::vector<uint8_t>& Levels, const std::vector<uint8_t>& Peaks = {}) {
        L.SetMeterCount(static_cast<uint8_t>(Levels.size()));
        for (size_t i = 0; i < Levels.size(); ++i) {
            L.SetMeterLevel(static_cast<int32_t>(i), Levels[i]);
            L.SetMeterPeak(static_cast<int32_t>(i), i < Peaks.size() ? Peaks[i] : 0);
        }
    }

    TChannelLCDForm* Form = nullptr;
    tScreenLCD LCD{0, 0};
};

// Masks out the alpha byte, so opaque black, 0xFF000000, counts as black too.
bool IsBlack(TColor32 c) { return (c & 0xFFFFFF) == 0; }

// ---- Meters ----

TEST_F(ChannelLCDTest, MeterAreaBarsAndGapsFollowTheMeterCount) {
    // FirstBar is the left column of the first bar. For three meters the area starts at 96 - 19 -
    // 4 = 73, the bars take 3 * (3 + 2) - 2 = 13 columns, and the offset is (19 - 13 + 1) / 2 = 3,
    // which gives 76.
    struct tCase {
        int32_t Count, Width, FirstBar, Bar, Gap;
    };
    // Left edge 96 - width - 4; offset (width - (n (bar + gap) - gap) + 1) / 2.
    const tCase cases[] = {{1, 19, 80, 6, 2}, {3, 19, 76, 3, 2}, {4, 26, 70, 3, 2},
                           {6, 26, 71, 2, 1}, {11, 26, 69, 1, 1}, {12, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        TBitmap32 b = Render([&](tScreenLCD& L) {
            L.SetBackgroundColour(Navy);
            L.SetContext(0);
            Meters(L, std::vector<uint8_t>(static_cast<size_t>(c.Count), 255));
            // Asked inside the setup because the LCD it needs exists only while Render runs.
            EXPECT_EQ(LCDRenderer().CalcMeterWidth(L), c.Width);
        });
        if (c.Width == 0) {
            // No meters and no meter frame: the background where the frame would stand.
            EXPECT_EQ(WinColor(b.Pixel(96 - 26 - 5, 50)), Navy);
            EXPECT_EQ(WinColor(b.Pixel(96 - 5, 10)), Navy);
            continue;
        }
        // The frame stands one column left of the meter area: for three meters at 96 - 19 - 5 =
        // 72, with the area beginning at 73.
        const int32_t frame = 96 - c.Width - 5;
        EXPECT_EQ(b.Pixel(frame, 50), clWhite32);
        EXPECT_EQ(b.Pixel(96 - 5, 10), clWhite32);
        for (int32_t i = 0; i < c.Count; ++i) {
            // Bars repeat every Bar + Gap columns: the third of three stands at 76 + 5 * 2 = 86.
            // The checks below take opposite corners of the bar, then the rows just above and
            // below it.
            const int32_t x = c.FirstBar + (c.Bar + c.Gap) * i;
            // 255 x 0.277 = 70 rows, from H - 77 to H - 8.
            EXPECT_FALSE(IsBlack(b.Pixel(x, 19))) << i;
            EXPECT_FALSE(IsBlack(b.Pixel(x + c.Bar - 1, 88))) << i;
            EXPECT_TRUE(IsBlack(b.Pixel(x, 18))) << i;
            EXPECT_TRUE(IsBlack(b.Pixel(x, 89))) << i;
            // Only the columns between bars are gaps, so the last bar is left out.
            if (i + 1 < c.Count) { EXPECT_TRUE(IsBlack(b.Pixel(x + c.Bar, 50))) << i; }
        }
    }
}

TEST_F(ChannelLCDTest, LowLevelsDrawNothingAndThePeakIsOneRow) {
    TBitmap32 b = Render([&](tScreenLCD& L) {
        L.SetContext(0);
        // Meter 0 has a high peak of 250 over a level that gives no bar, so it shows that such a
        // low level suppresses the peak line as well.
        Meters(L, {3, 100, 100}, {250, 200, 0});
    });
    // Meter 0: trunc(3 x 0.277) = 0, no bar and no peak line.
    for (int32_t y = 18; y < 90; ++y) EXPECT_TRUE(IsBlack(b.Pixel(76, y))) << y;
    // Meter 1: 27 rows (62..88), its peak at trunc(200 x 0.277) = 55 above H - 7: row 34.
    EXPECT_FALSE(IsBlack(b.Pixel(81, 62)));
    // The bar is trunc(100 x 0.277) = 27 rows high, so with its foot in row 88 it starts at row 62
    // and row 61 must be free.
    EXPECT_TRUE(IsBlack(b.Pixel(81, 61)));
    EXPECT_FALSE(IsBlack(b.Pixel(81, 34)));
    EXPECT_TRUE(IsBlack(b.Pixel(81, 33)));
    EXPECT_TRUE(IsBlack(b.Pixel(81, 35)));
    // Meter 2: a peak of 0 shows no line below the bar.
    EXPECT_FALSE(IsBlack(b.Pixel(86, 88)));
    EXPECT_TRUE(IsBlack(b.Pixel(86, 89)));
}

TEST_F(ChannelLCDTest, MeterLevelsRedrawOnlyTheMeterArea) {
    // Works on the fixture's LCD and not through Render, which would redraw the whole picture and
    // hide what a level update alone changes.
    LCD.SetContext(0);
    LCD.SendText(2, 6, "Kick");
    Meters(LCD, {0, 0, 0});
    // Brings the zero levels onto the screen before the snapshot, so that the later difference
    // comes from the one changed level.
    LCD.SendMeterLevels();
    const TBitmap32 before(Picture());
    LCD.SetMeterLevel(1, 255);
    LCD.SendMeterLevels();
    // The right and bottom edges are exclusive: columns 74 to 91 and rows 18 to 89.
    EXPECT_EQ(LCDRenderer().MeterRect, Rect(74, 18, 92, 90));
    int32_t changed = 0;
    for (int32_t y = 0; y < 96; ++y)
        for (int32_t x = 0; x < 96; ++x)
            if (before.Pixel(x, y) != Picture().Pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(LCDRenderer().MeterRect.Contains({x, y})) << x << "," << y;
            }
    // With three meters a bar is 3 columns wide, and level 255 fills 70 rows: 210 pixels. The peak
    // is 0 and adds nothing.
    EXPECT_EQ(changed, 3 * 70);
}

// ---- Pictures against reviewed references ----

struct tPictureCase {
    // Also the name of the reference picture, with ".png" added. Renaming a case means renaming
    // its file.
    const char* Name;
    std::function<void(tScreenLCD&)> Setup;
};

// Fills the four texts of the channel layout, context 0: slot 0 the title, 1 the tag, 2 the name
// and 12 the bottom line. It sets no meters, so a case that shows them adds SetMeters.
void Channel(tScreenLCD& L, const std::string& Title, const std::string& Tag, const std::string& Name, uint8_t NameStyle,
             const std::string& Bottom) {
    L.SetBorderColour(Green);
    L.SetBackgroundColour(Navy);
    L.SetContext(0);
    L.SendText(0, 0, Title);
    L.SendText(1, 0, Tag);
    L.SendText(2, NameStyle, Name);
    L.SendText(12, 0, Bottom);
}

// Unlike the fixture's Meters, this needs a peak for each level, because Peaks is indexed
// unchecked. It is a free function so that the lambdas of the table can call it without a fixture.
void SetMeters(tScreenLCD& L, std::vector<uint8_t> Levels, std::vector<uint8_t> Peaks) {
    L.SetMeterCount(static_cast<uint8_t>(Levels.size()));
    for (size_t i = 0; i < Levels.size(); ++i) {
        L.SetMeterLevel(static_cast<int32_t>(i), Levels[i]);
        L.SetMeterPeak(static_cast<int32_t>(i), Peaks[i]);
    }
}

// Built on the first call and kept. The lambdas capture nothing and work only on the LCD they are
// given, so the cases can run in any order.
const std::vector<tPictureCase>& PictureCases() {
    static const std::vector<tPictureCase> cases = {
        {"channel_mono", [](tScreenLCD& L) {
             // The blank after \x83 ends the escape. A hex escape takes in as many hex digits as
             // follow, so an "A" directly behind it would become part of the number.
             Channel(L, "In 1", "Mo", "Kick", 6, "\x83 AUX");
             SetMeters(L, {200}, {230});
         }},
        {"channel_stereo_arrows", [](tScreenLCD& L) {
             Channel(L, "Gtr \x80\x82", "St", "Guitars", 6, "");
             SetMeters(L, {120, 180}, {160, 200});
         }},
        {"channel_surround_safe", [](tScreenLCD& L) {
             Channel(L, "Bed", "5.1", "Surround Bed", 6, "DCA 2");
             SetMeters(L, {40, 80, 120, 160, 200, 255}, {60, 100, 140, 180, 220, 255});
             L.SendText(4, 0, "!");
         }},
        {"channel_many_meters_full_safe", [](tScreenLCD& L) {
             Channel(L, "Mix", "Mo", "Main", 7, "");
             // Twelve is a count for which the meter area has width 0, so this picture shows no
             // bars in spite of the levels.
             SetMeters(L, std::vector<uint8_t>(12, 200), std::vector<uint8_t>(12, 220));
             L.SendText(4, 0, "!!");
         }},
        {"channel_wrapped_name", [](tScreenLCD& L) { Channel(L, "In 7", "Mo", "Bassdrum Overhead Snare", 7, ""); }},
        {"channel_group", [](tScreenLCD& L) {
             Channel(L, "CG 3 ", "12", "CG Drums", 6, "");
             L.SetTextColour(2, 0x00FFFF);
         }},
        {"bank_picture", [](tScreenLCD& L) {
             L.SetBorderColour(Yellow);
             L.SetContext(1);
             L.SendText(8, 7, "Bank 3");
             L.SendText(5, 1, "inputs");
         }},
        {"caption", [](tScreenLCD& L) {
             L.SetBorderColour(Yellow);
             // Border and background have the same colour here, so the frame cannot be told from
             // the area inside it.
             L.SetBackgroundColour(Yellow);
             L.SetContext(2);
             L.SendText(17, 7, "SELECT BANK TO EDIT");
         }},
        {"label", [](tScreenLCD& L) {
             L.SetContext(3);
             L.SendText(17, 7, "Talkback Main");
         }},
        {"three_lines_frame_only", [](tScreenLCD& L) {
             L.SetBorderColour(0xB47200);
             L.SetContext(4);
             // Context 4 draws frame and background only, so this text is stored but must not
             // appear in the picture.
             L.SendText(14, 1, "one");
         }},
        {"value_lines", [](tScreenLCD& L) {
             L.SetContext(5);
             L.SendText(6, 1, "EQ");
             L.SendText(7, 7, "Freq");
             L.SendText(9, 1, "1.2 kHz");
         }},
        {"band_fader", [](tScreenLCD& L) {
             L.SetBorderColour(Green);
             L.SetContext(21);
             L.SendText(0, 0, "GEQ 1");
             L.SendText(13, 7, "125 Hz");
             L.SendText(12, 0, "-3 dB");
         }},
        {"layer", [](tScreenLCD& L) {
             L.SetBorderColour(Grey);
             L.SetContext(22);
             L.SendText(8, 7, "LAYER");
             L.SendText(13, 8, "SPILL");
         }},
        {"rows_five", [](tScreenLCD& L) {
             L.SetContext(29);
             L.SendText(6, 0, "Comp");
             L.SendText(7, 1, "Threshold Level");
             L.SendText(9, 0, "-20 dB");
             L.SendText(10, 0, "4:1");
         }},
        {"rows_four", [](tScreenLCD& L) {
             L.SetContext(30);
             L.SendText(6, 0, "Gate");
             L.SendText(7, 1, "Attack");
             L.SendText(9, 0, "5 ms");
             L.SendText(10, 0, "on");
         }},
        {"dynamics", [](tScreenLCD& L) {
             L.SetBorderColour(Green);
             L.SetContext(33);
             L.SendText(2, 6, "Vocal");
             L.SendText(7, 0, "-12");
             L.SendText(9, 0, "-40");
             L.ApplyMessage({150, 0, 1, 0, 0});
             SetMeters(L, {200, 100}, {220, 150});
         }},
    };
    return cases;
}

using testsupport::DifferingPixels;

TEST_F(ChannelLCDTest, PicturesMatchTheReviewedReferences) {
    // ZX_WRITE_LCD_PICTURES=1 writes the references that are missing, to be reviewed by eye.
    for (const auto& c : PictureCases()) {
        SCOPED_TRACE(c.Name);
        TBitmap32 b = Render(c.Setup);
        // The size is checked first, and a wrong one ends the test before the pictures are
        // compared.
        ASSERT_EQ(b.Width(), 96);
        ASSERT_EQ(b.Height(), 96);
        // The limit passed here is 9216 / 100 = 92 in whole numbers, one percent of the picture's
        // pixels.
        testsupport::ExpectMatchesReference(b, testsupport::LCDPicturesFolder() + c.Name + ".png", 96 * 96 / 100,
                                            "ZX_WRITE_LCD_PICTURES");
    }
}

// ---- Text layout ----

TEST_F(ChannelLCDTest, WrappedTextShowsTwoLinesAndWhatFitsOfALongWord) {
    // Renders a text alone in the label layout, so two results can differ only through the text.
    auto label = [&](const std::string& Text) {
        return Render([&](tScreenLCD& L) {
            L.SetContext(3);
            L.SendText(17, 7, Text);
        });
    };
    // A third word does not appear, whatever it is.
    EXPECT_EQ(DifferingPixels(label("Bassdrum Overhead Snare"), label("Bassdrum Overhead Tom Kick")), 0);
    // The counterpart of the equality above: the second word really is drawn, so the pictures did
    // not match merely because both stopped after the first.
    EXPECT_GT(DifferingPixels(label("Bassdrum Overhead Snare"), label("Bassdrum")), 0);
    // A word wider than the line shows the characters that fit, and nothing of its rest.
    EXPECT_EQ(DifferingPixels(label("Supercalifragilistic"), label("Supercalifragilisticexpialidocious")), 0);
    // Shows likewise that a long word is drawn beyond its first five letters, not dropped or cut
    // far too early.
    EXPECT_GT(DifferingPixels(label("Supercalifragilistic"), label("Super")), 0);
}

TEST_F(ChannelLCDTest, OtherContextsShowOnlyFrameAndBackground) {
    for (uint8_t context : {4, 18, 40}) {
        TBitmap32 b = Render([&](tScreenLCD& L) {
            L.SetBorderColour(Green);
            L.SetBackgroundColour(Navy);
            L.SetContext(context);
            // Puts wide text into each slot, so a slot drawn by mistake in one of these contexts
            // would leave pixels that are neither frame nor background.
            for (int32_t slot = 0; slot < LCDTextSlots; ++slot) L.SendText(slot, 7, "WWWW");
        });
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                // The frame is 4 pixels wide on each side: 0 to 3 and 92 to 95.
                const bool frame = x < 4 || y < 4 || x >= 92 || y >= 92;
                // ASSERT stops at the first wrong pixel instead of reporting thousands. The
                // context is cast to int because a uint8_t would be printed as a character.
                ASSERT_EQ(WinColor(b.Pixel(x, y)), frame ? Green : Navy) << int(context) << " " << x << "," << y;
            }
    }
}

TEST_F(ChannelLCDTest, TheSafeMarkerFollowsSlotFour) {
    struct tCase {
        const char* Slot4;
        int32_t Meters;
        int32_t X;   // where the marker's body stands; -1 for none
        uint32_t Colour;
    };
    // The marker moves with the meter area: four meters need 26 columns instead of 19, so it
    // stands 7 further left, at 55 instead of 62. The text must match exactly; "!x" shows no
    // marker.
    const tCase cases[] = {{"!", 3, 62, 0x00A0FF}, {"!!", 3, 62, 0x0000FF}, {"!!", 4, 55, 0x0000FF}, {"!x", 3, -1, 0}, {"", 3, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Slot4 + std::string(" ") + std::to_string(c.Meters));
        TBitmap32 b = Render([&](tScreenLCD& L) {
            L.SetBackgroundColour(Navy);
            L.SetContext(0);
            Meters(L, std::vector<uint8_t>(static_cast<size_t>(c.Meters), 0));
            L.SendText(4, 0, c.Slot4);
        });
        // Looks at both places each time, so a marker at the wrong one is noticed too. The sample
        // in row 14 lies inside the marker's body and above the meters, which start at row 18.
        for (int32_t x : {55, 62}) {
            const uint32_t want = x == c.X ? c.Colour : Navy;
            EXPECT_EQ(WinColor(b.Pixel(x + 4, 6 + 8)), want) << x;
        }
    }
}

// ---- The screen LCD and its window ----

TEST_F(ChannelLCDTest, AScreenLCDAppliesItsMessagesInsteadOfSendingThem) {
    testsupport::tSurfaceEmulator emulator;
    // The link has to be up: without it, silence on the wire would prove nothing about the screen
    // LCD.
    ASSERT_TRUE(emulator.Connect());

    tScreenLCD onScreen(0, 3);
    onScreen.SetUIButton(Form);
    onScreen.SetBackgroundColour(Navy);
    onScreen.SetContext(22);
    onScreen.SendText(8, 7, "LAYER 2");
    // The text can be read back although nothing was sent, because the message was applied to the
    // LCD object itself.
    EXPECT_EQ(onScreen.GetText(8), "LAYER 2");
    EXPECT_EQ(onScreen.Context, 22);
    EXPECT_EQ(WinColor(Picture().Pixel(10, 60)), Navy);
    // A new meter count draws the picture again: the meter frame appears.
    onScreen.SetContext(0);
    EXPECT_EQ(WinColor(Picture().Pixel(96 - 19 - 5, 50)), Navy);
    // Two meters also use the 19-column area, so the frame appears at column 96 - 19 - 5 = 72,
    // which was background a moment ago.
    onScreen.SetMeterCount(2);
    EXPECT_EQ(Picture().Pixel(96 - 19 - 5, 50), clWhite32);
    // A plain LCD of the same port does reach the surface: the link was there to hear.
    tSurfaceLCD surface(0, 4);
    surface.SetContext(22);
    // The fourth byte, 0x16, is the context 22 set above. The last is the sum of those before it:
    // 4 + 126 + 4 + 22 = 156 = 0x9c.
    EXPECT_EQ(emulator.Wire("04 7e 04 16 9c"), "04 7e 04 16 9c");
    emulator.Disconnect();
}

TEST_F(ChannelLCDTest, TheMasterSectionsChannelLCDsAreDrawnOnTheScreen) {
    testsupport::tSurfaceEmulator emulator;
    ASSERT_TRUE(emulator.Connect());
    tSurface surface(0, true);
    tMasterSection& m = *surface.MasterSection();
    // Checks the real type of the twelve LCDs; the static_cast below relies on it.
    for (int32_t i = 0; i < 12; ++i) ASSERT_NE(dynamic_cast<tScreenLCD*>(m.GetChannelLCD(i)), nullptr) << i;
    // Takes the window from the fixture's LCD. The surface is destroyed before the form, which
    // then finds itself unbound.
    static_cast<tScreenLCD*>(m.GetChannelLCD(5))->SetUIButton(Form);
    DrawLayerLCD(m.GetChannelLCD(5), 1, "");
    // The layer is passed counting from zero and shown counting from one: 1 appears as "2" in slot
    // 13.
    EXPECT_EQ(m.GetChannelLCD(5)->GetText(13), "2");
    // Has to be asked before the bank LCD is drawn, since that one does send.
    EXPECT_TRUE(emulator.Quiet());
    int32_t lit = 0;   // the texts, on the screen
    // Counts the pixels that are not black in the upper part, leaving out the 4-pixel frame, which
    // would otherwise count as lit.
    for (int32_t y = 4; y < 50; ++y)
        for (int32_t x = 4; x < 92; ++x) lit += IsBlack(Picture().Pixel(x, y)) ? 0 : 1;
    EXPECT_GT(lit, 40);
    // The bank LCDs are the unit's: theirs reach the surface.
    DrawLayerLCD(m.GetBankLCD(0), 1, "");
    EXPECT_EQ(emulator.Wire("04 7e 13 16 ab"), "04 7e 13 16 ab");
    emulator.Disconnect();
}

TEST_F(ChannelLCDTest, BindingIsBothWaysAndOutlivesNeitherSide) {
    EXPECT_EQ(Form->SurfaceLCD(), &LCD);
    EXPECT_EQ(LCD.UIButton, Form);
    {
        // Lives only in this block, so its destructor runs before the check that follows the block
        // and must clear the form's side of the binding.
        tScreenLCD other(0, 5);
        other.SetUIButton(Form);
        EXPECT_EQ(Form->SurfaceLCD(), &other);
        EXPECT_EQ(LCD.UIButton, nullptr);
    }
    EXPECT_EQ(Form->SurfaceLCD(), nullptr);
    LCD.SetUIButton(Form);
    auto* second = CreateForm<TChannelLCDForm>(nullptr);
    // The renderer holds one meter bitmap for the whole program, and creating a form points it at
    // that form's image, even before an LCD is bound.
    EXPECT_EQ(LCDRenderer().MeterBitmap, &second->MeterImage);
    LCD.SetUIButton(second);
    EXPECT_EQ(Form->SurfaceLCD(), nullptr);
    second->Free();
    EXPECT_EQ(LCD.UIButton, nullptr);
    // The pointer is cleared, not set back to the image of the first form, although that form
    // still exists.
    EXPECT_EQ(LCDRenderer().MeterBitmap, nullptr);
    // With no window bound, sending a text must only store it and not reach for the freed form.
    LCD.SendText(2, 6, "still safe");
}

TEST_F(ChannelLCDTest, TouchesOnTheWindowReachTheLCDsOwner) {
    std::vector<bool> seen;
    // Notes the touched state at the moment of each change. The lambda refers to the local vector,
    // so the handler has to be removed before the test ends, as happens further down.
    LCD.OnChange = [&](tSurfaceObject& S) { seen.push_back(static_cast<tSurfaceLCD&>(S).Touched); };
    SimulateTouch(*Form, TTouchAction::Down, 48, 48);
    EXPECT_EQ(Form->LCDBackgroundButton->TouchCount, 1);
    SimulateTouch(*Form, TTouchAction::Up, 48, 48);
    EXPECT_EQ(Form->LCDBackgroundButton->TouchCount, 0);
    SimulateMouse(*Form, TMouseAction::Down, mbLeft, 20, 30);
    SimulateMouse(*Form, TMouseAction::Up, mbLeft, 20, 30);
    // At least four, since real input may report more changes than the two pairs. The first two
    // entries belong to the touch and the last two to the mouse. The ASSERT guards the index
    // size() - 2, which would wrap around on a short vector.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_TRUE(seen[0]);
    EXPECT_FALSE(seen[1]);
    EXPECT_TRUE(seen[seen.size() - 2]);
    EXPECT_FALSE(seen.back());

    seen.clear();
    // Of the three values only two cause a change: 1 begins the touch, 2 leaves it as it is, and 0
    // ends it. Hence the two entries expected below.
    EXPECT_EQ(Form->Perform(umTouchScreen, 1), 0);
    EXPECT_EQ(Form->Perform(umTouchScreen, 2), 0);
    EXPECT_EQ(Form->Perform(umTouchScreen, 0), 0);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(Form->Perform(wmPointerActivate), 3);

    // No handler: the touch count changes and nothing else.
    LCD.OnChange = nullptr;
    // Reset by hand so that the final check starts from a known value: without a handler the
    // pointer messages must leave it false.
    LCD.Touched = false;
    Form->Perform(wmPointerDown);
    EXPECT_EQ(Form->LCDBackgroundButton->TouchCount, 1);
    Form->Perform(wmPointerUp);
    EXPECT_EQ(Form->LCDBackgroundButton->TouchCount, 0);
    EXPECT_FALSE(LCD.Touched);
}

} // namespace

}  // namespace zx::test_ChannelLCDsTest
