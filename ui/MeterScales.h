#pragma once
// The nine meter standards: what a raw meter position 0..255 means in each, the drawn scale
// that labels a meter in the current standard, and the conversions between raw positions and
// standard values.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ResponseCurves.h"
#include "ui/Indicators32.h"

namespace zx {

class tVMeter32;

constexpr int32_t MeterStandardCount = 9;

// How one standard's scale is drawn. The marks and numbers run upwards; unused entries hold
// 100, which no curve reaches.
struct tMeterSpec {
    std::array<float, 20> GradationLevels{};
    std::array<float, 10> NumberLevels{};
    float RedLevel = 100;   // the scale edge is red from this mark up; 100 none
    bool Test0dB = false;   // the 0 mark is labelled as the test level
    tResponseSeed ResponseSeed;
    tResponseLUT ResponseCurve{};   // built from the seed on first use
    bool ResponseCurveBuilt = false;
};

// The record of a standard for scales at most 100 pixels high (Tall false) or taller; null
// above 8.
tMeterSpec* MeterSpecOf(int32_t aMeterStandard, bool Tall);

// One mark of a drawn scale.
struct tScaleMark {
    int32_t Position = 0;   // the raw position at which the curve reaches the mark
    int32_t Y = 0;          // in the scale's co-ordinates
    int32_t Length = 0;     // of the line; 0 none
    std::string Label;      // empty for a mark without number
    bool Red = false;       // the red edge runs from the scale's top end down to this mark
};

class tMeterScale : public tIndicator32 {
public:
    explicit tMeterScale(TComponent* AOwner);

    uint8_t MeterStandard = 0;
    tMeterSpec* MeterSpec = nullptr;   // the record in use (shared, not owned)
    int32_t Origin = 4;                // pixels between the top and the scale's top end
    int32_t GradSize = 3;              // mark length
    bool NoSigns = false;              // numbers without sign

    // Standards above 8 are ignored.
    void SwitchMeterStandard(uint8_t aMeterStandard);
    int32_t ValueToPixels(int32_t v) override;
    // The marks of the record in use, from the bottom up.
    std::vector<tScaleMark> ScaleMarks();
    void Paint() override;
};

// A scale for the meter, owned by the meter's owner and placed on its left, or on its right
// (numbers without sign); labelled in the current standard. Null without a meter.
tMeterScale* CreateMeterScale(TControl* Meter, bool onRight);

// Bottom colour position and top of the meter for the standard; nothing without a meter or
// for a standard above 8.
void SetMeterColourPositions(tVMeter32* Meter, int32_t aMeterStandard);
// The value of the standard's first response point, or of its second with Top; 0 above 8.
float MeterStandardRange(int32_t aMeterStandard, bool Top);
// The standard's value of a raw meter position, and back.
float MeterPixelsToValue(int32_t p, int32_t aMeterStandard);
int32_t MeterValueToPixels(int32_t aMeterStandard, float x);
// The raw position of the current standard's bottom colour.
int32_t MeterStandardZeroPosition();

// The unit's globals, set by the options.
struct tMeterScalesGlobals {
    int32_t CurrentMeterStandard = 0;   // 0..8
    // Shifts every standard but 0 by 2 * (level - 16) raw steps.
    int32_t MeterOperatingLevel = 22;
};
tMeterScalesGlobals& MeterScalesGlobals();
void ResetMeterScalesGlobals();

} // namespace zx
