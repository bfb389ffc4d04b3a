// The nine meter standards: raw meter positions to standard values and back, the meters'
// colour positions, and the drawn scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/TouchTestSupport.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MeterScalesTest {

using namespace zx;
using namespace zx::testing;

namespace {

// Each standard at the default operating level (22: every standard but 0 shifted by 12 raw
// steps): the ends of its range, the raw positions of the bottom and top of its scale, and a
// point between them. Raw to value uses the shifted colour position, value to raw the
// table's, so the two disagree in between for the shifted standards.
struct tStandardCase {
    int32_t Standard;
    float Lo, Hi;
    int32_t MaxValue, ColourPosition;   // set on a meter
    int32_t RawLo, RawHi;               // MeterPixelsToValue gives Lo and Hi
    int32_t RawMid;
    float ValueMid;                     // MeterPixelsToValue(RawMid)
    int32_t PixelsLo, PixelsHi;         // MeterValueToPixels(Lo), (Hi)
    float ValueBetween;
    int32_t PixelsBetween;              // MeterValueToPixels(ValueBetween)
};

const tStandardCase kStandards[] = {
    // std  lo     hi    max  colour rawLo rawHi mid  value   pixLo pixHi between pix
    {0, -60, 0, 255, 136, 135, 255, 195, -30, 135, 255, -30, 195},
    {1, -60, 0, 247, 128, 119, 247, 183, -30, 131, 247, -30, 189},
    {2, -50, 5, 239, 130, 113, 239, 176, -22.5f, 125, 239, 0, 229},
    {3, -42, 12, 235, 128, 107, 235, 171, -15, 119, 235, 0, 209},
    {4, -14, 14, 239, 184, 167, 239, 203, 0, 179, 239, 0, 209},
    {5, 0.5f, 7.5f, 239, 184, 167, 239, 203, 4, 179, 239, 4, 209},
    {6, -30, -20, 229, 152, 125, 229, 177, -25, 137, 229, -25, 183},
    {7, -22, 2, 247, 199, 190, 247, 209, -14, 202, 247, -14, 217},
    {8, -6, 18, 247, 199, 190, 247, 209, 2, 202, 247, 2, 217},
};

TEST(MeterStandards, RawPositionsAndValuesOfEveryStandard) {
    for (const tStandardCase& c : kStandards) {
        SCOPED_TRACE(::testing::Message() << "standard " << c.Standard);
        EXPECT_FLOAT_EQ(MeterStandardRange(c.Standard, false), c.Lo);
        EXPECT_FLOAT_EQ(MeterStandardRange(c.Standard, true), c.Hi);
        EXPECT_NEAR(MeterPixelsToValue(c.RawLo, c.Standard), c.Lo, 1e-4);
        EXPECT_NEAR(MeterPixelsToValue(c.RawHi, c.Standard), c.Hi, 1e-4);
        EXPECT_NEAR(MeterPixelsToValue(c.RawMid, c.Standard), c.ValueMid, 1e-4);
        EXPECT_EQ(MeterValueToPixels(c.Standard, c.Lo), c.PixelsLo);
        EXPECT_EQ(MeterValueToPixels(c.Standard, c.Hi), c.PixelsHi);
        EXPECT_EQ(MeterValueToPixels(c.Standard, c.ValueBetween), c.PixelsBetween);

        auto meter = MakeOwned<tVMeter32>(nullptr);
        SetMeterColourPositions(meter.get(), c.Standard);
        EXPECT_EQ(meter->MaxValue, c.MaxValue);
        EXPECT_EQ(meter->ColourPositions(), std::string(1, char(c.ColourPosition)));
    }
    // Beyond the standards nothing is converted.
    EXPECT_EQ(MeterStandardRange(9, true), 0.0f);
    EXPECT_EQ(MeterPixelsToValue(200, 9), 0.0f);
    EXPECT_EQ(MeterValueToPixels(-1, 0.0f), 0);
    EXPECT_EQ(MeterValueToPixels(0, std::numeric_limits<float>::quiet_NaN()), 0);
    SetMeterColourPositions(nullptr, 2);
}

// Unused entries hold 100.
template <size_t N> std::vector<float> Used(const std::array<float, N>& Levels) {
    std::vector<float> v;
    for (float l : Levels)
        if (l != 100) v.push_back(l);
    return v;
}

TEST(MeterStandards, ShortAndTallScalesOfEveryStandard) {
    struct Case {
        int32_t Standard;
        std::vector<float> Short;
        size_t TallMarks;
        float TallFirst, TallLast;
        std::vector<float> TallNumbers;
        float Red;
        bool Test0dB;
    } cases[] = {
        {0, {-60, -45, -30, -15, 0}, 13, -60, 0, {-60, -50, -40, -30, -20, -10, 0}, 100, false},
        {1, {-60, -45, -30, -15, 0}, 13, -60, 0, {-60, -50, -40, -30, -20, -10, 0}, 100, false},
        {2, {-50, -40, -30, -20, -10, 5}, 12, -50, 5, {-50, -40, -30, -20, -10, -5, 0, 5}, 0, false},
        {3, {-36, -24, -12, 0, 12}, 19, -42, 12, {-42, -36, -30, -24, -18, -12, -6, 0, 6, 12}, 6, true},
        {4, {-12, -4, 4, 12}, 15, -14, 14, {-12, -8, -4, 0, 4, 8, 12}, 100, true},
        {5, {1, 3, 5, 7}, 7, 1, 7, {1, 2, 3, 4, 5, 6, 7}, 100, false},
        {6, {-20, -7, -3, 0, 3}, 14, -20, 5, {-20, -10, -7, -5, -3, 0, 3}, 0, false},
        {7, {-20, -12, -4, 4}, 13, -22, 2, {-20, -16, -12, -8, -4, 0}, 100, false},
        {8, {-4, 4, 12, 20}, 13, -6, 18, {-4, 0, 4, 8, 12, 16}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "standard " << c.Standard);
        const tMeterSpec& shortScale = *MeterSpecOf(c.Standard, false);
        EXPECT_EQ(Used(shortScale.GradationLevels), c.Short);
        EXPECT_EQ(Used(shortScale.NumberLevels), c.Short);
        EXPECT_EQ(shortScale.RedLevel, 100);
        EXPECT_FALSE(shortScale.Test0dB);
        const tMeterSpec& tall = *MeterSpecOf(c.Standard, true);
        const std::vector<float> marks = Used(tall.GradationLevels);
        ASSERT_EQ(marks.size(), c.TallMarks);
        EXPECT_EQ(marks.front(), c.TallFirst);
        EXPECT_EQ(marks.back(), c.TallLast);
        EXPECT_TRUE(std::is_sorted(marks.begin(), marks.end()));
        EXPECT_EQ(Used(tall.NumberLevels), c.TallNumbers);
        EXPECT_EQ(tall.RedLevel, c.Red);
        EXPECT_EQ(tall.Test0dB, c.Test0dB);
        EXPECT_EQ(tall.ResponseSeed.CurveType, cv_Lin);
        EXPECT_EQ(tall.ResponseSeed.UnitDesc.str(), "dB");
    }
    EXPECT_EQ(MeterSpecOf(9, true), nullptr);
}

TEST(MeterStandards, TheOperatingLevelShiftsEveryStandardButTheFirst) {
    auto owned = MakeOwned<tVMeter32>(nullptr);
    tVMeter32& meter = *owned;
    meter.SetBounds(0, 0, 8, 66);
    const TRect rect = meter.MeterRect;
    struct Case {
        int32_t Level, Standard, MaxValue, ColourPosition, ZeroPosition;
    } cases[] = {
        {22, 0, 255, 136, 136}, {10, 0, 255, 136, 136}, {22, 2, 239, 130, 130}, {16, 2, 251, 142, 142},
        {10, 2, 263, 154, 154}, {22, 6, 229, 152, 152},
        // A level far out holds the colour position at the end of the raw scale.
        {100, 1, 91, 0, -28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.Level << ", standard " << c.Standard);
        MeterScalesGlobals().MeterOperatingLevel = c.Level;
        MeterScalesGlobals().CurrentMeterStandard = c.Standard;
        SetMeterColourPositions(&meter, c.Standard);
        EXPECT_EQ(meter.MaxValue, c.MaxValue);
        EXPECT_EQ(meter.ColourPositions(), std::string(1, char(uint8_t(c.ColourPosition))));
        EXPECT_EQ(meter.MeterRect, rect);
        EXPECT_EQ(MeterStandardZeroPosition(), c.ZeroPosition);
    }
}

// ---- Drawn scales ----

class MeterScales : public TouchFixture {
protected:
    tVMeter32* AddMeter(int32_t Left, int32_t Top, int32_t Height) {
        auto* m = Make<tVMeter32>(Main);
        m->SetParent(Main);
        m->SetBounds(Left, Top, 8, Height);
        return m;
    }
    static std::vector<std::string> Labels(tMeterScale& Scale) {
        std::vector<std::string> labels;
        for (const tScaleMark& m : Scale.ScaleMarks())
            if (!m.Label.empty()) labels.push_back(m.Label);
        return labels;
    }
};

TEST_F(MeterScales, AScaleIsSizedAndPlacedByItsMeter) {
    auto* meter = AddMeter(300, 100, 66);
    struct Case {
        int32_t MeterHeight;
        bool OnRight;
        int32_t FontSize, Width, GradSize, Left;
        TAlignment Alignment;
    } cases[] = {
        {130, false, 7, 19, 3, 281, taRightJustify},
        {120, false, 7, 19, 3, 281, taRightJustify},
        {119, true, 6, 17, 3, 308, taLeftJustify},
        {60, false, 6, 17, 3, 283, taRightJustify},
        {59, true, 5, 8, 0, 308, taLeftJustify},
    };
    MeterScalesGlobals().CurrentMeterStandard = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.MeterHeight << (c.OnRight ? " right" : " left"));
        meter->SetBounds(300, 100, 8, c.MeterHeight);
        tMeterScale* s = CreateMeterScale(meter, c.OnRight);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Owner(), Main);
        EXPECT_EQ(s->Parent(), Main);
        EXPECT_EQ(s->Font().Size(), c.FontSize);
        EXPECT_EQ(s->BoundsRect(), Bounds(c.Left, 97, c.Width, c.MeterHeight + 6));
        EXPECT_EQ(s->GradSize, c.GradSize);
        EXPECT_EQ(s->Alignment(), c.Alignment);
        EXPECT_EQ(s->NoSigns, c.OnRight);
        EXPECT_EQ(s->MeterStandard, 3);
        EXPECT_EQ(s->MeterSpec, MeterSpecOf(3, c.MeterHeight + 6 > 100));
        EXPECT_EQ(s->Color(), clBlack);
    }
    EXPECT_EQ(CreateMeterScale(nullptr, false), nullptr);
}

TEST_F(MeterScales, TallScalesHaveFineMarksNumbersRedAndTestLevel) {
    auto* s = Make<tMeterScale>(Main);
    s->SetParent(Main);
    s->SetBounds(100, 100, 25, 100);
    s->SwitchMeterStandard(3);
    EXPECT_EQ(s->MeterSpec, MeterSpecOf(3, false));
    EXPECT_EQ(Labels(*s), (std::vector<std::string>{"-36", "-24", "-12", "0", "+12"}));
    for (const tScaleMark& m : s->ScaleMarks()) EXPECT_FALSE(m.Red);

    s->SetBounds(100, 100, 25, 101);
    s->SwitchMeterStandard(3);
    EXPECT_EQ(s->MeterSpec, MeterSpecOf(3, true));
    s->SwitchMeterStandard(9);   // no such standard: nothing changes
    EXPECT_EQ(s->MeterStandard, 3);
    EXPECT_EQ(s->MeterSpec, MeterSpecOf(3, true));

    s->SetBounds(100, 100, 25, 200);
    s->SwitchMeterStandard(3);
    std::vector<tScaleMark> marks = s->ScaleMarks();
    ASSERT_EQ(marks.size(), 19u);   // -42 to 12 in steps of 3
    EXPECT_EQ(Labels(*s), (std::vector<std::string>{"-42", "-36", "-30", "-24", "-18", "-12", "-6", "T 0", "+6", "+12"}));
    // Height 200, origin 4: y = 195 - ((192 r + 127) shr 8). The curve rises 54 dB over
    // 255 steps and reaches 0 (rounded to tenths) at step 199.
    EXPECT_EQ(marks.front().Position, 0);
    EXPECT_EQ(marks.front().Y, 195);
    EXPECT_EQ(marks[14].Position, 199);
    EXPECT_EQ(marks[14].Y, 46);
    EXPECT_EQ(marks.back().Position, 255);
    EXPECT_EQ(marks.back().Y, 4);
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i].Red, i == 16) << i;   // the 6 mark

    // Longer marks: those without a number are 2 pixels shorter.
    s->GradSize = 5;
    marks = s->ScaleMarks();
    EXPECT_EQ(marks[0].Length, 5);   // -42, numbered
    EXPECT_EQ(marks[1].Length, 3);   // -39
}

TEST_F(MeterScales, TheSideOfTheMeterDecidesSignsAndTheTestMark) {
    auto* meter = AddMeter(300, 100, 200);
    MeterScalesGlobals().CurrentMeterStandard = 3;
    tMeterScale* left = CreateMeterScale(meter, false);
    tMeterScale* right = CreateMeterScale(meter, true);
    EXPECT_EQ(Labels(*left), (std::vector<std::string>{"-42", "-36", "-30", "-24", "-18", "-12", "-6", "T 0", "+6", "+12"}));
    EXPECT_EQ(Labels(*right), (std::vector<std::string>{"42", "36", "30", "24", "18", "12", "6", "0 T", "6", "12"}));

    // Standard 6 has marks at uneven steps of its five-point curve.
    right->SwitchMeterStandard(6);
    std::vector<int32_t> positions;
    for (const tScaleMark& m : right->ScaleMarks()) positions.push_back(m.Position);
    ASSERT_EQ(positions.size(), 14u);
    EXPECT_EQ(positions[0], 14);    // -20
    EXPECT_EQ(positions[1], 56);    // -10
    EXPECT_EQ(positions[2], 84);    // -7
    EXPECT_EQ(positions[3], 98);    // -6: the last segment rises 12 dB over 171 steps
    EXPECT_EQ(positions[12], 226);  // 3
    EXPECT_EQ(positions[13], 255);  // 5
    EXPECT_EQ(Labels(*right), (std::vector<std::string>{"20", "10", "7", "5", "3", "0", "3"}));
}

TEST_F(MeterScales, PaintedMarksAndTheRedEdge) {
    auto* s = Make<tMeterScale>(Main);
    s->SetParent(Main);
    s->SetBounds(100, 100, 25, 200);
    s->SetColor(clWhite);
    s->SwitchMeterStandard(3);
    Main->PaintNow();
    auto at = [&](int32_t X, int32_t Y) { return Main->Canvas().Pixel(100 + X, 100 + Y); };
    constexpr TColor DarkRed = 0x0000A0, Back = 0x101010;
    const std::vector<tScaleMark> marks = s->ScaleMarks();
    std::vector<int32_t> ys;
    for (const tScaleMark& m : marks) ys.push_back(m.Y);
    // Marks of 3 pixels at the meter-side (right) edge, the top one over the red edge.
    for (int32_t y : ys) {
        EXPECT_EQ(at(22, y), clWhite) << y;
        EXPECT_EQ(at(24, y), clWhite) << y;
    }
    for (size_t i : {1u, 15u}) EXPECT_EQ(at(21, ys[i]), Back) << ys[i];   // no number beside
    // The red edge from the top end down to the 6 mark, not below it.
    const int32_t y6 = ys[16];
    auto onMark = [&](int32_t y) { return std::find(ys.begin(), ys.end(), y) != ys.end(); };
    for (int32_t y = 5; y < y6; ++y)
        if (!onMark(y)) { EXPECT_EQ(at(24, y), DarkRed) << y; }
    for (int32_t y = y6 + 1; y < y6 + 8; ++y)
        if (!onMark(y)) { EXPECT_EQ(at(24, y), Back) << y; }
}

} // namespace

}  // namespace zx::test_MeterScalesTest
