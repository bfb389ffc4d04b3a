// The Queues page's load traces: the ring of column values, the bars over the grey grid, the
// colours near the top, and the scroll of what is painted as values arrive.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Bitmap32.h"
#include "platform/UnitState.h"
#include "platform/widgets/Forms.h"
#include "settings/forms/DiagnosticsTraces.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"

namespace zx::test_DiagnosticsTracesTest {

namespace {

constexpr TColor32 Grid = 0xFF606060, Black = 0xFF000000;
constexpr TColor32 Blue = 0xFF1B7EBD;

class DiagnosticsTrace : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Initialize();
        Form = CreateForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 200, 100);
        Form->Show();
        Bevel = Make<tPXBevel32>(Form);
        Bevel->SetParent(Form);
        Bevel->SetBounds(10, 20, 66, 42);
        Trace = Make<tTrace>(Form, *Bevel);
    }
    void TearDown() override {
        Form->Free();
        Application().ProcessMessages();
        ResetAllUnits();
    }
    // The picture's column x from the top.
    std::vector<TColor32> Column(int32_t x) {
        std::vector<TColor32> c;
        for (int32_t y = 0; y < Trace->Picture().Height(); ++y) c.push_back(Trace->Picture().Pixel(x, y));
        return c;
    }
    // Bar pixels (neither black nor grid) counted from the bottom.
    int32_t BarHeight(int32_t x) {
        int32_t h = 0;
        const std::vector<TColor32> c = Column(x);
        for (auto it = c.rbegin(); it != c.rend(); ++it)
            if (*it != Black && *it != Grid) ++h;
        return h;
    }
    TForm* Form = nullptr;
    tPXBevel32* Bevel = nullptr;
    tTrace* Trace = nullptr;
};

TEST_F(DiagnosticsTrace, ItLiesOnePixelInsideItsBevel) {
    EXPECT_EQ(Trace->Parent(), Form);
    EXPECT_EQ(Trace->BoundsRect(), (TRect{11, 21, 75, 61}));
    EXPECT_EQ(Trace->Values, std::vector<uint8_t>(64, 0));
    EXPECT_EQ(Trace->InPos, 0);
}

// Each value goes in at InPos; DrawPos falls back one column per value that is not painted.
TEST_F(DiagnosticsTrace, ValuesGoIntoTheRingAndMarkTheirColumnsUnpainted) {
    Trace->Paint();
    EXPECT_EQ(Trace->DrawPos, 64);
    for (int i = 0; i < 70; ++i) Trace->SetValue(i);
    EXPECT_EQ(Trace->InPos, 6);
    EXPECT_EQ(Trace->DrawPos, 0);
    EXPECT_EQ(Trace->Values[5], 69);
    EXPECT_EQ(Trace->Values[6], 6);
    Trace->UpdatePaint();
    EXPECT_EQ(Trace->DrawPos, 64);
}

// Bars of (v x 39 + 255) div 256 pixels (at least one for any value), grid dots on rows 7, 15,
// ...; the column whose ring index is a multiple of 8 is a grey line whatever its value.
TEST_F(DiagnosticsTrace, BarsStandOnTheBottomRowAndEveryEighthColumnIsGrid) {
    const std::vector<uint8_t> levels = {255, 1, 16, 160, 255, 0, 100, 200, 255};
    for (uint8_t v : levels) Trace->SetValue(v);
    Trace->Paint();
    // The newest value is the right-most column: x = 63 holds index 8, x = 55 index 0.
    EXPECT_EQ(Column(55), std::vector<TColor32>(40, Grid));
    EXPECT_EQ(Column(63), std::vector<TColor32>(40, Grid));
    const std::vector<int32_t> heights = {1, 3, 25, 39 /* 255 */, 0, 16, 31};
    for (size_t i = 0; i < heights.size(); ++i) {
        const int32_t x = 56 + static_cast<int32_t>(i);
        // Rows 7, 15, 23, 31 and 39 carry a grid dot, inside a bar too.
        int32_t dotsInBar = 0;
        for (int32_t y = 7; y < 40; y += 8) {
            EXPECT_EQ(Trace->Picture().Pixel(x, y), Grid) << x << " " << y;
            if (y >= 40 - heights[i]) ++dotsInBar;
        }
        EXPECT_EQ(BarHeight(x) + dotsInBar, heights[i]) << x;
        EXPECT_EQ(Trace->Picture().Pixel(x, 0), heights[i] == 40 ? Blue : Black) << x;
    }
    EXPECT_EQ(Trace->Picture().Pixel(57, 38), Blue);
}

TEST_F(DiagnosticsTrace, TheExtendedColoursMarkTheTopOfTheRange) {
    const std::vector<std::pair<uint8_t, TColor>> plain = {{0, 0xBD7E1B}, {200, 0xBD7E1B}, {255, 0xBD7E1B}};
    for (auto [v, c] : plain) EXPECT_EQ(Trace->GetTraceColor(v), c) << int(v);
    Trace->ExtendedColours = true;
    const std::vector<std::pair<uint8_t, TColor>> extended = {
        {200, 0xBD7E1B}, {201, 0x009AFF}, {254, 0x009AFF}, {255, 0x4A3FD6}};
    for (auto [v, c] : extended) EXPECT_EQ(Trace->GetTraceColor(v), c) << int(v);
}

// A ramp with its top values, as painted and then scrolled by later values: the reviewed
// picture of the bevel with its trace.
TEST_F(DiagnosticsTrace, ARampLooksAsDesigned) {
    Trace->ExtendedColours = true;
    for (int i = 0; i < 48; ++i) Trace->SetValue(i * 255 / 47);
    Trace->Paint();
    for (int v : {0, 230, 255, 255, 0, 40, 120, 12}) Trace->SetValue(v);
    Trace->UpdatePaint();
    const TBitmap32 scrolled = Trace->Picture();
    Trace->Paint();
    // Scrolling and painting the new columns gives what a full paint gives.
    EXPECT_EQ(testsupport::DifferingPixels(scrolled, Trace->Picture()), 0);
    Form->PaintNow();
    TBitmap32 shot = Form->Snapshot();
    TBitmap32 part(68, 44);
    CopyRect(part, 0, 0, shot, TRect{9, 19, 77, 63});
    testsupport::ExpectMatchesReference(part, testsupport::DiagnosticsPicturesFolder() + "QueueTrace.png", 4,
                                        "ZX_WRITE_DIAGNOSTICS_PICTURES");
}

} // namespace

} // namespace zx::test_DiagnosticsTracesTest
