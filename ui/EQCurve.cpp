/*
 * Turns the bands' coefficients into a curve of gains in tenths of a dB, one value per
 * logarithmically spaced frequency. The constructor builds the frequency table; after that
 * Generate fills Data in one go, while ReGenerate resumes at nSamplesUpdated and yields to waiting
 * calls. Both go through Yfunction and CalculateGain, which picks one of the two equation sets and
 * adds up the bands' decibels. Whoever changes EQCoeffs has to compute the samples again, since
 * Data does not follow by itself.
 */
#include "ui/EQCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <string>

#include "foundation/ResponseCurves.h"
#include "foundation/SharedState.h"
#include "foundation/Utils.h"
#include "platform/MainThread.h"

namespace zx {

namespace {

constexpr float kSampleFrequency = 48000.0f;

// Curve types of a band.
constexpr int32_t kLowPass = 0, kBell = 1, kHighPass = 2, kLowShelf = 3, kHighShelf = 4, kSteepLowPass = 10;

float Pow10(float x) { return std::pow(10.0f, x); }

// The class library's default text of a float: up to 15 significant digits.
std::string FloatText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

// A logarithm that fails (no positive value) gives the linear value instead.
float DecibelsOr(float Linear, double ln10_20) {
    // ln(x) / (ln 10 / 20) equals 20 * log10(x), so 0.5 gives -6.02 dB. A ratio of 0 comes back as
    // 0 dB and leaves the sum as it is.
    if (Linear > 0.0f && std::isfinite(Linear)) return float(std::log(Linear) / ln10_20);
    return std::isnan(Linear) ? 0.0f : Linear;
}

} // namespace

int32_t EQCurveType(float c1) {
    // The negated comparison also catches NaN, whose conversion to an integer would be undefined.
    if (!(std::fabs(c1) < 1.0e6f)) return -1;
    return int32_t(std::nearbyint(c1));
}

// The base gets the defer tag because virtual calls during its construction could not reach this
// class's Generate and Yfunction.
tEQCurve::tEQCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples, uint8_t Bands,
                   bool useF6Equations)
    : tCurve(tDeferGenerate{}, x1, y1, x2, y2, Samples) {
    ln10_20 = std::log(10.0) / 20.0;
    pi2_SampleFrequency = 2.0 * std::numbers::pi / double(kSampleFrequency);
    Generate();   // no bands yet: nothing computed
    Build_FrequencyLUT();
    // The band loops index EQCoeffs up to nBands, so the count must not exceed the array's eight
    // entries.
    nBands = std::min<uint8_t>(Bands, uint8_t(EQCoeffs.size()));
    FilterSlope = 1.0f;
    F6Equations = useF6Equations;
}

tEQCurve::~tEQCurve() = default;

bool tEQCurve::Build_FrequencyLUT() {
    try {
        FrequencyLUT.assign(size_t(nSamples), 0.0f);
    } catch (const std::bad_alloc&) {
        // With an empty table CalculateGain returns 0 dB for every sample, which makes the curve
        // flat.
        FrequencyLUT.clear();
        return false;
    }
    const tResponsePoint points[2] = {{0, 20.0f}, {nSamples - 1, 20000.0f}};
    tResponseSeed seed;
    seed.CurveType = cv_Log2;
    seed.nPoints = 2;
    seed.ResponsePoints = points;
    CalculateResponseLUT(seed, std::span<float>(FrequencyLUT));
    return true;
}

int32_t tEQCurve::Yfunction(int32_t x) {
    const float tenths = CalculateGain(x) * 10.0f;
    // Far beyond any view; keeps the conversion defined.
    return int32_t(std::nearbyint(std::clamp(std::isnan(tenths) ? 0.0f : tenths, -1.0e6f, 1.0e6f)));
}

int32_t tEQCurve::YtoView(int32_t y) const {
    // Bottom is exclusive, so the lowest row is Bottom - 1. The max covers an empty view, where
    // the upper limit would fall below Top and break the precondition of std::clamp.
    return std::clamp(tCurve::YtoView(y), rView.Top, std::max(rView.Top, rView.Bottom - 1));
}

void tEQCurve::Generate() {
    if (nBands != 0)
        for (int32_t i = 0; i < nSamples; ++i) Data[size_t(i)] = Yfunction(i);
    nSamplesUpdated = nSamples;
}

bool tEQCurve::ReGenerate() {
    if (nBands == 0) {
        nSamplesUpdated = nSamples;
        return true;
    }
    // At least one sample is computed before the queue is looked at, so repeated calls finish even
    // while new calls keep arriving.
    while (nSamplesUpdated < nSamples) {
        Data[size_t(nSamplesUpdated)] = Yfunction(nSamplesUpdated);
        ++nSamplesUpdated;
        if (MainThreadQueue().Pending() > 0) break;
    }
    return nSamplesUpdated >= nSamples;
}

float tEQCurve::CalculateGain(int32_t x) {
    if (x < 0 || size_t(x) >= FrequencyLUT.size()) return 0.0f;
    const float f = FrequencyLUT[size_t(x)];
    return F6Equations ? F6Gain(f, x == 0) : ClassicGain(f);
}

float tEQCurve::ClassicGain(float Frequency) const {
    const float w = float(pi2_SampleFrequency * Frequency);
    float sum = 0.0f;
    for (size_t b = 0; b < nBands; ++b) {
        const tEQBandCoeffs& c = EQCoeffs[b];
        // A frequency of 0 would make the division by wb below fail.
        if (c[2] == 0.0f || (!IgnoreInSwitches && c[0] == 0.0f)) continue;
        const float wb = float(pi2_SampleFrequency * c[2]);
        const float r = w / wb;
        const int32_t type = EQCurveType(c[1]);
        // A symmetric cut mirrors the boost of the same size.
        const bool mirrored = type == kBell && c[5] != 0.0f && c[4] < 0.0f;
        // The part of the ratio above 1: +6 dB gives 0.995. At a bell's centre u is 0, so s =
        // 1.995, which is 6 dB again.
        const float g = Pow10((mirrored ? std::fabs(c[4]) : c[4]) / 20.0f) - 1.0f;
        const float q = c[3];
        float s;
        switch (type) {
            case kLowPass: s = 1.0f / std::sqrt(1.0f + r * r * r * r); break;
            case kHighPass: {
                const float ri = 1.0f / r;
                s = 1.0f / std::sqrt(1.0f + ri * ri * ri * ri);
                break;
            }
            case kBell: {
                const float u = (wb * wb - w * w) / (wb * w);
                s = 1.0f + g / std::sqrt(1.0f + q * q * u * u);
                break;
            }
            case kLowShelf:
            case kHighShelf: {
                // The cap at 0.85 keeps m * m at 1.384 or more, so the root's argument stays above
                // 0.9. A larger q would let it approach 0 near rr = 1 and produce a false peak.
                const float m = 1.0f / std::min(q, 0.85f);
                const float rr = type == kLowShelf ? r : 1.0f / r;
                s = 1.0f + g / std::sqrt(1.0f + (m * m - 2.0f) * rr * rr + rr * rr * rr * rr);
                break;
            }
            case kSteepLowPass: {
                // Two second-order low-passes in a row: 24 dB per octave.
                const float s2 = 1.0f / std::sqrt(1.0f + r * r * r * r);
                s = s2 * s2;
                break;
            }
            default: s = 1.0f; break;
        }
        float dB = DecibelsOr(s, ln10_20);
        // Scaling decibels scales the slope: a factor of 2 turns 12 dB per octave into 24 and the
        // -3.01 dB at the band's frequency into -6.02. The steep low-pass is left out.
        if ((type == kLowPass || type == kHighPass) && FilterSlope != 1.0f) dB *= FilterSlope;
        sum += mirrored ? -dB : dB;
    }
    return sum;
}

float tEQCurve::F6Gain(float Frequency, bool Report) const {
    const float w = float(pi2_SampleFrequency * Frequency);
    float sum = 0.0f;
    for (size_t b = 0; b < nBands; ++b) {
        const tEQBandCoeffs& c = EQCoeffs[b];
        if (c[2] == 0.0f || (!IgnoreInSwitches && c[0] == 0.0f)) continue;
        const float wb = float(pi2_SampleFrequency * c[2]);
        const float q = c[3];
        if (wb == 0.0f || q == 0.0f) {
            // Report is set for sample 0 only, so a bad band is logged once per computed curve and
            // not for each sample.
            if (Report && Shared().DetailedLog)
                MessageProc("band " + std::to_string(b) + " theta0 = " + FloatText(wb) + " Q = " + FloatText(q));
            break;
        }
        const float A = Pow10(c[4] / 40.0f);
        const float r = w / wb, r2 = r * r;
        const float oneMinus = (1.0f - r2) * (1.0f - r2);
        float T;
        switch (EQCurveType(c[1])) {
            case kLowPass: T = 1.0f / (oneMinus + r2 / (q * q)); break;
            case kHighPass: T = r2 * r2 / (oneMinus + r2 / (q * q)); break;
            case kBell: {
                // At r = 1 the ratio is a to the fourth power: 12 dB gives a = 1.4125 and T =
                // 3.98, again 12 dB. A negative gain yields the exact reciprocal, so cuts are
                // symmetric here without c5.
                const float a = Pow10(c[4] / 80.0f);
                const float aq = a / q, qa = q * a;
                T = (oneMinus + aq * aq * r2) / (oneMinus + r2 / (qa * qa));
                break;
            }
            case kLowShelf:
                // Far below the band's frequency T tends to A * A, far above it to 1. For 12 dB
                // that is 3.98 and 1; at r = 1 both roots are equal and T = A, or 6 dB. The high
                // shelf swaps the two roots.
                T = A * std::sqrt(r2 * A / q + (A - r2) * (A - r2)) / std::sqrt(r2 * A / q + (1.0f - A * r2) * (1.0f - A * r2));
                break;
            case kHighShelf:
                T = A * std::sqrt(r2 * A / q + (1.0f - A * r2) * (1.0f - A * r2)) / std::sqrt(r2 * A / q + (A - r2) * (A - r2));
                break;
            // Other types have no power ratio here: they leave the response flat.
            default: T = 0.0f; break;
        }
        sum += DecibelsOr(T, ln10_20);
    }
    return sum;
}

} // namespace zx
