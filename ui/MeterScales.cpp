/*
 * Turns raw meter positions into the units of nine standards and draws the labelled scale beside a
 * meter. Two tables in the same order, one with offsets and response points, the other with marks
 * and numbers, are merged on first use into shared records, a short and a tall one per standard. A
 * scale points at one record, and ScaleMarks walks its curve to place what Paint draws. Until
 * SwitchMeterStandard gets a valid standard, a scale draws nothing. The conversions use the first
 * table and the operating level directly, so a meter needs SetMeterColourPositions again after the
 * level changes.
 */
#include "ui/MeterScales.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/UnitState.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

// ---- The standards ----

constexpr tResponsePoint kPoints0[] = {{0, -60}, {255, 0}};
constexpr tResponsePoint kPoints1[] = {{0, -60}, {255, 0}};
constexpr tResponsePoint kPoints2[] = {{0, -50}, {255, 5}};
constexpr tResponsePoint kPoints3[] = {{0, -42}, {255, 12}};
constexpr tResponsePoint kPoints4[] = {{0, -14}, {255, 14}};
constexpr tResponsePoint kPoints5[] = {{0, 0.5f}, {255, 7.5f}};
constexpr tResponsePoint kPoints6[] = {{0, -30}, {14, -20}, {56, -10}, {84, -7}, {255, 5}};
constexpr tResponsePoint kPoints7[] = {{0, -22}, {255, 2}};
constexpr tResponsePoint kPoints8[] = {{0, -6}, {255, 18}};

struct tStandardRow {
    int32_t Offset;
    int32_t ColourPosition;
    std::span<const tResponsePoint> Points;
};

// Indexed by standard, in the same order as the rows of ScaleRows; a row added or moved here must
// be added or moved there too.
const tStandardRow kStandards[MeterStandardCount] = {
    // offset, colour position, response points
    {0, 136, kPoints0},  {-4, 140, kPoints1}, {4, 142, kPoints2},
    {8, 140, kPoints3},  {4, 196, kPoints4},  {4, 196, kPoints5},
    {14, 164, kPoints6}, {-4, 211, kPoints7}, {-4, 211, kPoints8},
};

// The half step of slack keeps To in the list even when the float sum overshoots a little. Step
// must be positive or the loop does not end. Steps(-42, 12, 3) gives 19 marks, which just fits the
// 20 gradation levels.
std::vector<float> Steps(float From, float To, float Step) {
    std::vector<float> v;
    for (float x = From; x <= To + Step / 2; x += Step) v.push_back(x);
    return v;
}

// Both lists must rise, and each number must also be a mark with exactly the same value:
// ScaleMarks waits for the next number only, so one without a mark would leave all later marks
// unlabelled.
struct tScaleRow {
    std::vector<float> ShortMarks;   // numbered, all of them
    std::vector<float> TallMarks, TallNumbers;
    float Red;   // tall scales only
    bool Test0dB;
};

constexpr float None = 100;

std::vector<tScaleRow> ScaleRows() {
    return {
        {{-60, -45, -30, -15, 0}, Steps(-60, 0, 5), {-60, -50, -40, -30, -20, -10, 0}, None, false},
        {{-60, -45, -30, -15, 0}, Steps(-60, 0, 5), {-60, -50, -40, -30, -20, -10, 0}, None, false},
        {{-50, -40, -30, -20, -10, 5}, Steps(-50, 5, 5), {-50, -40, -30, -20, -10, -5, 0, 5}, 0, false},
        {{-36, -24, -12, 0, 12}, Steps(-42, 12, 3), {-42, -36, -30, -24, -18, -12, -6, 0, 6, 12}, 6, true},
        {{-12, -4, 4, 12}, Steps(-14, 14, 2), {-12, -8, -4, 0, 4, 8, 12}, None, true},
        {{1, 3, 5, 7}, Steps(1, 7, 1), {1, 2, 3, 4, 5, 6, 7}, None, false},
        {{-20, -7, -3, 0, 3},
         {-20, -10, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 5},
         {-20, -10, -7, -5, -3, 0, 3},
         0,
         false},
        {{-20, -12, -4, 4}, Steps(-22, 2, 2), {-20, -16, -12, -8, -4, 0}, None, false},
        {{-4, 4, 12, 20}, Steps(-6, 18, 2), {-4, 0, 4, 8, 12, 16}, None, false},
    };
}

// Values beyond N are dropped without notice. A list of exactly N values, such as the ten tall
// numbers of standard 3, leaves no None at the end, so readers must check the index as well.
template <size_t N> void FillLevels(std::array<float, N>& Levels, const std::vector<float>& Values) {
    Levels.fill(None);
    std::copy_n(Values.begin(), std::min(N, Values.size()), Levels.begin());
}

// Short records keep the default RedLevel and Test0dB, so only tall scales get a red edge or a
// test label. The seeds point into the constant point arrays, which outlive them.
struct tMeterSpecs {
    std::array<tMeterSpec, MeterStandardCount> Short, Tall;
    tMeterSpecs() {
        const std::vector<tScaleRow> rows = ScaleRows();
        for (int32_t s = 0; s < MeterStandardCount; ++s) {
            tResponseSeed seed;
            seed.CurveType = cv_Lin;
            seed.UnitDesc = "dB";
            seed.nPoints = uint16_t(kStandards[s].Points.size());
            seed.ResponsePoints = kStandards[s].Points.data();
            const tScaleRow& row = rows[size_t(s)];
            tMeterSpec& sh = Short[size_t(s)];
            FillLevels(sh.GradationLevels, row.ShortMarks);
            FillLevels(sh.NumberLevels, row.ShortMarks);
            sh.ResponseSeed = seed;
            tMeterSpec& tall = Tall[size_t(s)];
            FillLevels(tall.GradationLevels, row.TallMarks);
            FillLevels(tall.NumberLevels, row.TallNumbers);
            tall.RedLevel = row.Red;
            tall.Test0dB = row.Test0dB;
            tall.ResponseSeed = seed;
        }
    }
};

// The records live for the whole run: their curves are built once and shared.
tMeterSpecs& MeterSpecs() {
    static tMeterSpecs specs;
    return specs;
}

bool ValidStandard(int32_t s) { return s >= 0 && s < MeterStandardCount; }

// The raw steps by which the operating level shifts every standard but 0.
int32_t LevelShift(int32_t aMeterStandard) {
    // At the default level 22 the shift is 2 * (22 - 16) = 12 raw steps; at 16 it is 0, and below
    // 16 it turns negative.
    return aMeterStandard == 0 ? 0 : 2 * (MeterScalesGlobals().MeterOperatingLevel - 16);
}

// Halves to the even neighbour; what is no number counts as 0, and far values are held.
int32_t MeterScalesRoundHalfEven(double x) {
    // NaN has to go first, because std::clamp lets it through and converting it to an integer is
    // undefined. The limits of a thousand million fit int32_t, so the cast below cannot overflow.
    if (std::isnan(x)) return 0;
    return int32_t(std::nearbyint(std::clamp(x, -1.0e9, 1.0e9)));
}

} // namespace

tMeterSpec* MeterSpecOf(int32_t aMeterStandard, bool Tall) {
    if (!ValidStandard(aMeterStandard)) return nullptr;
    auto& specs = MeterSpecs();
    return Tall ? &specs.Tall[size_t(aMeterStandard)] : &specs.Short[size_t(aMeterStandard)];
}

// ==== Globals ====

tMeterScalesGlobals& MeterScalesGlobals() {
    static tMeterScalesGlobals g;
    return g;
}

void ResetMeterScalesGlobals() { MeterScalesGlobals() = tMeterScalesGlobals{}; }

[[maybe_unused]] const bool MeterScalesResetRegistered = RegisterUnitReset("MeterScales", &ResetMeterScalesGlobals);

// ==== tMeterScale ====

tMeterScale::tMeterScale(TComponent* AOwner) : tIndicator32(AOwner) {
    SetBounds(0, 0, 25, 66);
    SetColor(clBlack);
    SetCaption("");
    SetAlignment(taRightJustify);
}

// The height at the moment of the call picks the short or the tall record. Set the bounds first,
// and call this again if a later resize crosses 100 pixels.
void tMeterScale::SwitchMeterStandard(uint8_t aMeterStandard) {
    if (aMeterStandard >= MeterStandardCount) return;
    MeterStandard = aMeterStandard;
    MeterSpec = MeterSpecOf(aMeterStandard, Height() > 100);
    if (!MeterSpec->ResponseCurveBuilt) {
        CalculateResponseLUT(MeterSpec->ResponseSeed, MeterSpec->ResponseCurve);
        MeterSpec->ResponseCurveBuilt = true;
    }
    Invalidate();
}

int32_t tMeterScale::ValueToPixels(int32_t v) {
    // Position 0 lies at the bottom and adding 127 rounds the scaled value. With height 66 and
    // Origin 4 there are 58 steps: 255 gives 66 - 4 - 58 - 1 = 3 and 0 gives 61.
    return Height() - Origin - ((v * (Height() - 2 * Origin) + 127) >> 8) - 1;
}

// Walks the curve upwards once, with g as the next mark and n as the next number. A position takes
// at most one mark, so if two levels are reached together the second lands one position higher.
// The curve has to rise for this to work.
std::vector<tScaleMark> tMeterScale::ScaleMarks() {
    std::vector<tScaleMark> marks;
    if (!MeterSpec) return marks;
    const tMeterSpec& spec = *MeterSpec;
    const bool right = Alignment() == taRightJustify;
    const tResponseSeed& seed = spec.ResponseSeed;
    const int32_t first = std::clamp(seed.ResponsePoints[0].Posn, 0, 255);
    const int32_t last = std::clamp(seed.ResponsePoints[seed.nPoints - 1].Posn, 0, 255);
    size_t g = 0, n = 0;
    for (int32_t r = first; r <= last && g < spec.GradationLevels.size(); ++r) {
        const float level = spec.GradationLevels[g];
        // Compares in tenths, so a curve value of -30.04 already counts as -30. Without the
        // rounding such a mark would slip to the next position. Once g reaches a None entry, this
        // test skips all remaining positions.
        if (float(MeterScalesRoundHalfEven(double(spec.ResponseCurve[size_t(r)]) * 10)) < level * 10) continue;
        tScaleMark mark;
        mark.Position = r;
        mark.Y = ValueToPixels(r);
        mark.Length = GradSize;
        mark.Red = level == spec.RedLevel;
        // A mark without a number is two pixels shorter, but only if GradSize exceeds 3; at the
        // default 3 all marks are equally long. n stays put here, so the number waits for its own
        // mark.
        if (n >= spec.NumberLevels.size() || level != spec.NumberLevels[n]) {
            if (GradSize > 3) mark.Length -= 2;
        } else {
            const int32_t number = MeterScalesRoundHalfEven(level);
            // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a
            // copy beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
            if (NoSigns) mark.Label = std::to_string(std::abs(number));
            else if (number <= 0) mark.Label = std::to_string(number);
            else mark.Label = "+" + std::to_string(number);
#include "platform/GccFalseWarningsEnd.h"
            // The T goes on the side away from the mark, so the 0 stays next to the line on either
            // side of the meter.
            if (spec.Test0dB && number == 0) mark.Label = right ? "T 0" : "0 T";
            ++n;
        }
        marks.push_back(mark);
        ++g;
    }
    return marks;
}

void tMeterScale::Paint() {
    if (!Canvas || !IsVisible() || !MeterSpec) return;
    const bool right = Alignment() == taRightJustify;
    TCanvas& c = *Canvas;
    c.Brush.Style = bsClear;
    c.Font = Font();
    // The control's colour serves as ink for text and marks; the background is not filled here.
    c.Font.SetColor(Color());
    const int32_t x0 = Left(), y0 = Top();
    for (const tScaleMark& mark : ScaleMarks()) {
        if (mark.Red) {
            // The edge that faces the meter: the last column of a scale on its left, the first
            // column of one on its right.
            const int32_t x = x0 + (right ? Width() - 1 : 0);
            c.Pen.Color = 0x0000A0;   // dark red
            c.MoveTo(x, y0 + Origin);
            c.LineTo(x, y0 + mark.Y);
        }
        if (!mark.Label.empty()) {
            const int32_t w = c.TextWidth(mark.Label);
            // On the left of a meter the text ends one pixel before the mark: width 17, GradSize 3
            // and a text 8 wide start it at 17 - 3 - 8 - 1 = 5. Without marks the gap is dropped
            // too.
            const int32_t x = right ? Width() - GradSize - w - (GradSize > 0 ? 1 : 0) : GradSize;
            // The text's middle on the mark.
            c.TextOut(x0 + x, y0 + mark.Y - c.TextHeight(mark.Label) / 2 + 1, mark.Label);
        }
        if (mark.Length > 0) {
            c.Pen.Color = Color();
            const int32_t from = right ? Width() - mark.Length : 0;
            c.MoveTo(x0 + from, y0 + mark.Y);
            c.LineTo(x0 + from + mark.Length, y0 + mark.Y);
        }
    }
}

// ==== Routines ====

tMeterScale* CreateMeterScale(TControl* Meter, bool onRight) {
    if (!Meter || !Meter->Owner()) return nullptr;
    auto* scale = Make<tMeterScale>(Meter->Owner());
    int32_t width;
    // These limits set font and width only. The choice between short and tall marks follows the
    // scale's own height, which is 6 more than the meter's, so a meter of 95 to 119 pixels gets
    // tall marks in the size 6 font.
    if (Meter->Height() > 59) {
        const bool tall = Meter->Height() > 119;
        scale->Font().SetSize(tall ? 7 : 6);
        width = tall ? 19 : 17;
    } else {
        scale->Font().SetSize(5);
        scale->GradSize = 0;
        width = 8;
    }
    int32_t left;
    if (onRight) {
        left = Meter->Left() + Meter->Width();
        scale->SetAlignment(taLeftJustify);
        scale->NoSigns = true;
    } else {
        left = Meter->Left() - width;
    }
    // Must precede SwitchMeterStandard, which reads the height. With Origin 4 the scale reaches
    // three pixels beyond the meter at both ends, leaving room for the outer labels.
    scale->SetBounds(left, Meter->Top() - scale->Origin + 1, width, Meter->Height() + 2 * scale->Origin - 2);
    // Clamping before the cast keeps a large value from wrapping round to a valid standard: 256
    // becomes 255, which is ignored and leaves the scale blank, while a negative one becomes 0.
    scale->SwitchMeterStandard(uint8_t(std::clamp(MeterScalesGlobals().CurrentMeterStandard, 0, 255)));
    scale->SetParent(Meter->Parent());
    return scale;
}

void SetMeterColourPositions(tVMeter32* Meter, int32_t aMeterStandard) {
    if (!Meter || !ValidStandard(aMeterStandard)) return;
    const tStandardRow& row = kStandards[aMeterStandard];
    const int32_t d = LevelShift(aMeterStandard);
    const int32_t o = row.Offset + d;
    // A raw position is one byte: an extreme operating level holds at the ends.
    const int32_t c = std::clamp(row.ColourPosition - d, 0, 255);
    // SetColourPositions calls Resize, which works out MeterRect anew, so the caller's rectangle
    // is saved and put back.
    const TRect keep = Meter->MeterRect;
    // Has to be set before SetColourPositions, whose Resize scales the band edges by MaxValue.
    // Standard 1 at level 22 has o = -4 + 12 = 8, giving a top of 247 and a bottom colour at 140 -
    // 12 = 128.
    Meter->MaxValue = 255 - o;
    Meter->SetColourPositions(tNumberString(1, char(uint8_t(c))));
    Meter->MeterRect = keep;
}

float MeterStandardRange(int32_t aMeterStandard, bool Top) {
    if (!ValidStandard(aMeterStandard)) return 0;
    // Index 1 is valid for any standard, since each row has at least two points.
    return kStandards[aMeterStandard].Points[Top ? 1 : 0].Value;
}

float MeterPixelsToValue(int32_t p, int32_t aMeterStandard) {
    if (!ValidStandard(aMeterStandard)) return 0;
    const tStandardRow& row = kStandards[aMeterStandard];
    const int32_t d = LevelShift(aMeterStandard);
    const int32_t o = row.Offset + d;
    const int32_t c = row.ColourPosition - d;
    // For standard 0, position 195 gives (195 - 135) / 120 = 0.5, halfway from -60 to 0, so -30.
    // Positions outside the range are extrapolated, not held.
    const float f = float(p + o - (c - 1)) / float(255 - (c - 1));
    const float lo = MeterStandardRange(aMeterStandard, false), hi = MeterStandardRange(aMeterStandard, true);
    return lo + (hi - lo) * f;
}

int32_t MeterValueToPixels(int32_t aMeterStandard, float x) {
    if (!ValidStandard(aMeterStandard)) return 0;
    const tStandardRow& row = kStandards[aMeterStandard];
    const int32_t o = row.Offset + LevelShift(aMeterStandard);
    const int32_t c = row.ColourPosition;
    const float lo = MeterStandardRange(aMeterStandard, false), hi = MeterStandardRange(aMeterStandard, true);
    // Standard 0 turns -30 into 0.5 * 120 + 135 = 195. In standard 1 at level 22 the value 0 gives
    // 255 - 8 = 247, the MaxValue that SetMeterColourPositions sets. The result is not held to
    // 0..255.
    return MeterScalesRoundHalfEven(double((x - lo) / (hi - lo) * float(256 - c) + float(c - 1))) - o;
}

int32_t MeterStandardZeroPosition() {
    const int32_t s = MeterScalesGlobals().CurrentMeterStandard;
    if (!ValidStandard(s)) return 0;
    return kStandards[s].ColourPosition - LevelShift(s);
}

} // namespace zx
