#pragma once
// The magnitude response in decibels of up to eight EQ or filter bands over a logarithmic
// frequency axis from 20 Hz to 20 kHz, computed for 48 kHz by the classic or the "F6"
// equations. Samples are gains in tenths of a dB.
#include <array>
#include <cstdint>
#include <vector>

#include "ui/Curves.h"

namespace zx {

// Per band: c0 on (0 off), c1 curve type, c2 frequency in Hz, c3 quality factor, c4 gain in
// dB, c5 symmetric cut.
using tEQBandCoeffs = std::array<float, 6>;
using tEQCoeffs = std::array<tEQBandCoeffs, 8>;

// The curve type of a band: c1 rounded, halves to the even type; -1 for what is no type.
int32_t EQCurveType(float c1);

class tEQCurve : public tCurve {
public:
    tEQCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples, uint8_t Bands, bool useF6Equations);
    ~tEQCurve() override;

    uint8_t nBands = 0;              // 0: flat, nothing computed
    int32_t nSamplesUpdated = 0;     // samples computed so far
    double ln10_20 = 0;
    double pi2_SampleFrequency = 0;
    tEQCoeffs EQCoeffs{};
    std::vector<float> FrequencyLUT;   // the frequency of each sample
    bool IgnoreInSwitches = true;    // every band counts as on
    float FilterSlope = 1.0f;        // multiplies the low- and high-pass responses (classic)
    bool F6Equations = false;

    bool Build_FrequencyLUT();
    int32_t Yfunction(int32_t x) override;
    // Held to the view.
    int32_t YtoView(int32_t y) const override;
    void Generate() override;
    // Computes further samples until all are done or posted calls wait; true when complete.
    bool ReGenerate();
    // The gain in dB at sample x.
    float CalculateGain(int32_t x);

private:
    float ClassicGain(float Frequency) const;
    float F6Gain(float Frequency, bool Report) const;
};

} // namespace zx
