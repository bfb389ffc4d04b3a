/*
 * Checks vertical and horizontal level meters by the pixels they leave on the main form's canvas.
 * A test places a meter, paints it once in full, then sets levels, peaks, glyphs or colour
 * positions and reads single pixels back. Setting a level or peak draws straight onto that canvas,
 * so many checks follow a setter with no paint between. The same state is then often repainted in
 * full and compared, which catches pixels that a partial redraw left stale.
 */
#include <gtest/gtest.h>

#include "platform/Timers.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Meters32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_Meters32Test {

using namespace zx;
using namespace zx::testing;

namespace {

constexpr TColor Green = 0x00FF00, Yellow = 0x00FFFF, Red = 0x0000FF;
// The unlit shades are a quarter of the lit ones, channel by channel: 0xFF / 4 = 0x3F. Red is the
// low byte of a TColor, so yellow is 0x00FFFF.
constexpr TColor DarkGreen = 0x003F00, DarkYellow = 0x003F3F, DarkRed = 0x00003F;

class Meters : public TouchFixture {
protected:
    // Moves the meter but keeps the size its constructor chose, which the tests check as a
    // default. The paint at the end puts a complete meter on the canvas, the base that later
    // partial redraws build on.
    template <class T>
    T* Add(int32_t Left, int32_t Top) {
        T* m = Make<T>(Main);
        m->SetParent(Main);
        m->SetBounds(Left, Top, m->Width(), m->Height());
        Main->PaintNow();
        return m;
    }
    // What the meter shows now, without repainting.
    std::vector<TColor> Shown(const tIndicator32& M) {
        std::vector<TColor> px;
        for (int32_t y = 0; y < M.Height(); ++y)
            for (int32_t x = 0; x < M.Width(); ++x) px.push_back(Main->Canvas().Pixel(M.Left() + x, M.Top() + y));
        return px;
    }
    // Overwrites the pixels that Shown reads, so a partial redraw has to be captured before this
    // is called.
    std::vector<TColor> Repainted(tIndicator32& M) {
        M.Invalidate();
        Main->PaintNow();
        return Shown(M);
    }
    TColor At(const tIndicator32& M, int32_t X, int32_t Y) { return Main->Canvas().Pixel(M.Left() + X, M.Top() + Y); }
    // A strip 2 * W wide with the unlit frame on the left and the lit one on the right; the meter
    // is told of the split through SetNumGlyphs(2).
    static TGlyphStrip TwoFrames(int32_t W, int32_t H, TColor Off, TColor On) {
        auto g = std::make_shared<TBitmap32>(2 * W, H);
        g->FillRect(Bounds(0, 0, W, H), Color32(Off));
        g->FillRect(Bounds(W, 0, W, H), Color32(On));
        return g;
    }
};

TEST_F(Meters, VerticalBandsLightFromTheLevelDown) {
    auto* m = Add<tVMeter32>(100, 100);
    EXPECT_EQ(m->Width(), 8);
    EXPECT_EQ(m->Height(), 66);
    EXPECT_EQ(m->ControlType, ctlMeter);
    // Bar rows 1..64; the bands begin at 136 (row 64), 216 (row 22) and 236 (row 12).
    EXPECT_EQ(m->ColourScaled, (std::vector<int32_t>{65, 64, 22, 12}));
    EXPECT_EQ(m->MeterRect, Rect(101, 101, 105, 165));   // the marks take two columns on the right

    // Rows on both sides of each band edge (12/13 and 22/23). Positions 136 to 255 spread over 64
    // rows, or 63 steps: 216 is 80 * 63 / 119 = 42 steps up from row 64, so row 22 is lit and row
    // 21 is not.
    struct Row {
        int32_t Y;
        TColor At0, At216, At255;
    } rows[] = {
        {1, DarkRed, DarkRed, Red},          {12, DarkRed, DarkRed, Red},     {13, DarkYellow, DarkYellow, Yellow},
        {21, DarkYellow, DarkYellow, Yellow}, {22, DarkYellow, Yellow, Yellow}, {23, DarkGreen, Green, Green},
        {64, DarkGreen, Green, Green},
    };
    for (int32_t level : {0, 216, 255}) {
        m->SetValue(level);
        Main->PaintNow();
        for (const Row& r : rows) {
            TColor expected = level == 0 ? r.At0 : level == 216 ? r.At216 : r.At255;
            EXPECT_EQ(At(*m, 2, r.Y), expected) << "level " << level << " row " << r.Y;
        }
    }
    // Scale marks at the gradation positions, right of the bar.
    EXPECT_EQ(At(*m, 6, m->ValueToPixels(216)), clBlack);
}

TEST_F(Meters, OnlyTheChangedSpanIsRedrawnAndItMatchesAFullPaint) {
    auto* v = Add<tVMeter32>(100, 100);
    auto* h = Add<tHMeter32>(200, 100);
    v->SetPeakValue(240);
    h->SetPeakValue(240);
    // The levels rise and fall across the band edges. 255 passes the peak at 240, and the drop to
    // 120 has to bring the peak mark back; 120 and 10 both lie below the scale.
    for (int32_t level : {0, 150, 230, 255, 120, 10, 219, 236, 140}) {
        v->SetValue(level);
        h->SetValue(level);
        // Both meters are captured first, because repainting the form for one may redraw the other
        // as well.
        auto vShown = Shown(*v), hShown = Shown(*h);
        EXPECT_EQ(vShown, Repainted(*v)) << "vertical, level " << level;
        EXPECT_EQ(hShown, Repainted(*h)) << "horizontal, level " << level;
    }
}

TEST_F(Meters, ALevelOnTheSamePixelFiresNoChange) {
    auto* m = Add<tVMeter32>(100, 100);
    int changes = 0;
    m->OnValueChange = [&](TObject*) { ++changes; };
    m->SetValue(100);   // below the scale, like 0
    // The value is stored even though no event fires; PreviousValue below confirms it by reading
    // 100.
    EXPECT_EQ(m->Value(), 100);
    EXPECT_EQ(changes, 0);
    m->SetValue(300);   // clamped
    EXPECT_EQ(m->Value(), 255);
    EXPECT_EQ(m->PreviousValue, 100);
    EXPECT_EQ(changes, 1);
    m->SetValue(-4);
    EXPECT_EQ(m->Value(), 0);
    EXPECT_EQ(changes, 2);
}

TEST_F(Meters, ASingleColourPositionSetsTheBottomOfTheScale) {
    auto* m = Add<tVMeter32>(100, 100);
    // One position leaves one band: the rows that would be yellow and red by default now take the
    // first colour.
    m->SetColourPositions(std::string(1, char(136)));
    m->SetValue(100);
    Main->PaintNow();
    for (int32_t y = 1; y <= 64; ++y) ASSERT_EQ(At(*m, 2, y), DarkGreen) << y;
    m->SetValue(255);
    for (int32_t y = 1; y <= 64; ++y) ASSERT_EQ(At(*m, 2, y), Green) << y;
    // At most fifteen positions are kept.
    m->SetGradPositions(std::string(20, char(10)));
    EXPECT_EQ(m->GradPositions().size(), 15u);
}

TEST_F(Meters, ThePeakIsHeldAboveTheLevelUntilItIsReleased) {
    auto* m = Add<tVMeter32>(100, 100);
    int changes = 0;
    m->OnValueChange = [&](TObject*) { ++changes; };
    m->SetValue(136);
    m->SetPeakValue(236);   // row 12, in the red band
    // The peak setter fires the same event as the level setter, hence two changes.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(At(*m, 2, 12), Red);
    EXPECT_EQ(At(*m, 2, 11), DarkRed);
    EXPECT_EQ(At(*m, 2, 13), DarkYellow);

    // Whoever feeds the meter releases the peak after its hold time; a timer stands in here.
    TTimer hold(nullptr);
    hold.SetInterval(500);
    // Fire runs this handler at once, so the test never waits for the interval. Releasing means
    // setting the peak to the current level, here 100, which is below the scale and leaves no
    // mark.
    hold.OnTimer = [m](TObject*) { m->SetPeakValue(m->Value()); };

    m->SetValue(100);   // the level falls: the peak stays
    EXPECT_EQ(At(*m, 2, 12), Red);
    EXPECT_EQ(Shown(*m), Repainted(*m));
    hold.Fire();
    EXPECT_EQ(m->PeakValue(), 100);
    EXPECT_EQ(m->PreviousPeakValue, 236);
    EXPECT_EQ(At(*m, 2, 12), DarkRed);
    EXPECT_EQ(Shown(*m), Repainted(*m));

    // A peak inside the lit bar is not drawn over it.
    m->SetValue(255);
    m->SetPeakValue(140);
    Main->PaintNow();
    for (int32_t y = 23; y <= 64; ++y) ASSERT_EQ(At(*m, 2, y), Green) << y;
}

TEST_F(Meters, HorizontalMetersLightFromTheLeftAndDrawThePeakBeyondTheLevel) {
    auto* m = Add<tHMeter32>(100, 100);
    EXPECT_EQ(m->Width(), 66);
    EXPECT_EQ(m->Height(), 8);
    EXPECT_TRUE(m->UseLevel);
    EXPECT_EQ(m->ColourScaled, (std::vector<int32_t>{-1, 1, 43, 53}));
    m->SetValue(216);   // level pixel 43
    Main->PaintNow();
    EXPECT_EQ(At(*m, 1, 2), Green);
    EXPECT_EQ(At(*m, 42, 2), Green);
    // The level pixel itself is lit, in the colour of the band that starts there.
    EXPECT_EQ(At(*m, 43, 2), Yellow);
    EXPECT_EQ(At(*m, 44, 2), DarkYellow);
    EXPECT_EQ(At(*m, 64, 2), DarkRed);
    EXPECT_EQ(At(*m, m->ValueToPixels(176), 6), clBlack);   // marks below the bar

    m->SetPeakValue(255);
    EXPECT_EQ(At(*m, 64, 2), Red);
    // 200 falls on pixel 1 + 64 * 63 / 119 = 34, left of the level pixel 43.
    m->SetPeakValue(200);   // below the level: nothing drawn, the old peak erased
    EXPECT_EQ(At(*m, 64, 2), DarkRed);
    EXPECT_EQ(At(*m, m->ValueToPixels(200), 2), Green);
    EXPECT_EQ(Shown(*m), Repainted(*m));
}

TEST_F(Meters, GlyphMetersShowTheLitFrameUpToTheLevel) {
    constexpr TColor Off = 0x202020, On = 0xE97941;
    auto* h = Add<tHMeter32>(100, 100);
    h->SetBorderSize(0);
    h->SetGradPositions("");
    // A single zero byte starts the scale at 0 instead of 136. The string is built with a count
    // because a plain literal would end at that byte and come out empty.
    h->SetColourPositions(std::string(1, char(0)));
    h->SetGlyphs(TwoFrames(40, 8, Off, On));
    h->SetNumGlyphs(2);
    h->SetBounds(100, 100, 40, 8);
    h->SetValue(128);   // level pixel 128 * 39 / 255 = 19: columns left of it are lit
    EXPECT_EQ(At(*h, 18, 3), On);
    // With glyphs the horizontal level pixel stays unlit, unlike the coloured bar, where it is
    // lit.
    EXPECT_EQ(At(*h, 19, 3), Off);
    EXPECT_EQ(Shown(*h), Repainted(*h));
    h->SetValue(255);
    EXPECT_EQ(At(*h, 38, 3), On);
    EXPECT_EQ(Shown(*h), Repainted(*h));

    auto* v = Add<tVMeter32>(200, 100);
    v->SetBorderSize(0);
    v->SetGradPositions("");
    v->SetColourPositions(std::string(1, char(0)));
    v->SetGlyphs(TwoFrames(6, 40, Off, On));
    v->SetNumGlyphs(2);
    v->SetBounds(200, 100, 6, 40);
    Main->PaintNow();
    // Falls and rises alternate, so rows are copied from the unlit and the lit frame in turn.
    for (int32_t level : {255, 100, 180, 0, 60}) {
        v->SetValue(level);   // rows copied straight from the glyph
        int32_t pixel = v->ValueToPixels(level);
        // The level row is lit and the row above it is not. The two guards keep the probes inside
        // the glyph's 40 rows when the level sits at either end.
        if (pixel < 40) {
            EXPECT_EQ(At(*v, 3, pixel), On) << level;
        }
        if (pixel > 0) {
            EXPECT_EQ(At(*v, 3, pixel - 1), Off) << level;
        }
        EXPECT_EQ(Shown(*v), Repainted(*v)) << level;
    }
}

TEST_F(Meters, BandColoursAndTheirUnlitShades) {
    auto* m = Add<tVMeter32>(100, 100);
    EXPECT_EQ(m->ColourCount(), 3);
    EXPECT_EQ(m->GetColour(1), Yellow);
    EXPECT_EQ(m->OffColour(1), DarkYellow);
    m->SetColour(7, 0xFF0000);   // beyond the list: appended
    EXPECT_EQ(m->ColourCount(), 4);
    EXPECT_EQ(m->GetColour(3), 0xFF0000u);
    EXPECT_EQ(m->OffColour(3), 0x3F0000u);
    // Inverted turns the shade round: the other colour is four times brighter, so 0x10, 0x20, 0x30
    // become 0x40, 0x80, 0xC0.
    m->SetInverted(true);
    m->SetColour(0, 0x102030);
    EXPECT_EQ(m->OffColour(0), 0x4080C0u);
    // Each channel is held at 0xFF: 0x80 * 4 = 0x200 and 0x40 * 4 = 0x100 would both overflow a
    // byte.
    m->SetColour(1, 0x808040);
    EXPECT_EQ(m->OffColour(1), 0xFFFFFFu);
    EXPECT_EQ(m->ColourCount(), 4);
}

} // namespace

}  // namespace zx::test_Meters32Test
