/*
 * Computes and draws the response of a six-band rack: a summed curve, and an upper and a lower
 * curve that bound what the bands' ranges allow. The setters write into the band records and curve
 * coefficients and then call UpdateChanges. GenerateTotalCurve turns that state into samples in
 * tenths of a decibel, and DrawParameterCurves paints the band and range curves. Four crossover
 * bands share one prototype shape, shifted to each crossover, while two bell bands live as
 * sections of ParametricCurve. The slope must be set before the shape is built, and the shape
 * built before it is placed.
 */
#include "effects/forms/CargoRackC6Graph.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/Globals_Formats.h"
#include "foundation/ResponseCurves.h"
#include "foundation/Utils.h"
#include "ui/EQCurve.h"

namespace zx {

namespace {

constexpr std::array<TColor, C6Bands> BandColours = {0x0101FF, 0x01E4FF, 0x01FF67, 0xFF9101, 0xFF10B0, 0xB810FF};
constexpr float LowPass = 0.0f, Bell = 1.0f, HighPass = 2.0f;
constexpr TColor CrossoverColour = 0x606060, UpperRangeColour = 0x907000, LowerRangeColour = 0xB09000;
constexpr TColor32 RangeFillColour = 0x5F0080A0;

// Switches a section on and gives it its type. In the coefficient row, slot 0 is the on switch, 1
// the type, 2 the frequency, 3 the Q and 4 the gain in dB; the last three stay as they were.
void SetSection(tEQCurve& Curve, size_t Section, float Type) {
    Curve.EQCoeffs[Section][0] = 1.0f;
    Curve.EQCoeffs[Section][1] = Type;
}

} // namespace

tCargoRackC6Graph::tCargoRackC6Graph(TComponent* AOwner, const TBitmap32& TouchedPointMask, const TBitmap32& PointMask,
                                     const TBitmap32& ColourMask, tIndicator32& Container)
    : tCargoRackGraph(AOwner, C6Bands, TouchedPointMask, PointMask, ColourMask, Container) {
    TotalCurveColour = 0x00FF40;
    // Set-up starts here and not in the base constructor, because a virtual call made from there
    // would not reach this class's overrides.
    Initialise();
    UpdateChanges();
}

// Defaulted here, where ui/EQCurve.h is included, since unique_ptr needs the complete curve type
// to delete it.
tCargoRackC6Graph::~tCargoRackC6Graph() = default;

// Gives -1 for an empty table, so callers that clamp to it test for an empty table first or work
// with a count of zero.
int32_t tCargoRackC6Graph::LastIndex() const { return static_cast<int32_t>(ParametricCurve->FrequencyLUT.size()) - 1; }

int32_t tCargoRackC6Graph::Index(float Frequency) const {
    const std::vector<float>& lut = ParametricCurve->FrequencyLUT;
    return lut.empty() ? 0 : ResponseLUTIndex(std::span<const float>(lut), LastIndex(), Frequency);
}

float tCargoRackC6Graph::Lut(int32_t I) const {
    const std::vector<float>& lut = ParametricCurve->FrequencyLUT;
    // The empty test has to come first: clamp with an upper bound of -1 below its lower bound of 0
    // is undefined.
    return lut.empty() ? 0.0f : lut[static_cast<size_t>(std::clamp(I, 0, LastIndex()))];
}

// Averages table positions, not hertz. On a logarithmic table the middle of 100 and 600 Hz is near
// 245 Hz, not 350 Hz.
float tCargoRackC6Graph::MidFrequency(float A, float B) const { return Lut((Index(A) + Index(B)) / 2); }

void tCargoRackC6Graph::InitialiseBands() {
    ParametricBands = 0;
    ParametricBands.set(4);
    ParametricBands.set(5);
    FirstParametricBand = C6FirstBellBand;
    for (int32_t b = 0; b < C6Bands; ++b) {
        tCargoRackBandRec& band = FilterBands[static_cast<size_t>(b)];
        band.Colour = BandColours[static_cast<size_t>(b)];
        // The outermost crossover bands have one open side and so need one filter section; the
        // others, bells included, get a high-pass in section 0 and a low-pass in section 1. The
        // setters rely on that section order.
        const bool oneSection = b == 0 || b == 3;
        band.EQCurve = MakeCurve(oneSection ? 1 : 2, false);
        SetSection(*band.EQCurve, 0, b == 0 ? LowPass : HighPass);
        if (!oneSection) SetSection(*band.EQCurve, 1, LowPass);
        if (b >= C6FirstBellBand) band.EQCurve->FilterSlope = 2.0f;
    }
    // ParametricCurve also supplies the frequency table behind Index and Lut, so it must exist
    // before any MidFrequency, side-chain or crossover shape work below.
    ParametricCurve = MakeCurve(2, true);
    UpperRangeCurve = MakeCurve(2, true);
    LowerRangeCurve = MakeCurve(2, true);
    for (tEQCurve* c : {ParametricCurve.get(), UpperRangeCurve.get(), LowerRangeCurve.get()}) {
        c->IgnoreInSwitches = false;
        for (size_t s = 0; s < 2; ++s) {
            SetSection(*c, s, Bell);
            c->EQCoeffs[s][3] = 1.65f;
        }
        c->EQCoeffs[0][2] = 20.0f;
        c->EQCoeffs[1][2] = 20000.0f;
    }
    TotalCurve = MakeCurve(6, false);
    FilterBands[4].CentreFrequency = 20.0f;
    FilterBands[5].CentreFrequency = 20000.0f;
    // Reads the bells' frequency and Q back from ParametricCurve, so it runs after those were
    // filled in above.
    SetSideChainFilters(4);
    SetSideChainFilters(5);
    // Maps Q to a filter slope: 0.1 gives 1, 0.75 gives 2, and 0.6 gives about 1.77.
    const float q = CrossoverQ;
    for (int32_t b = 0; b < C6CrossoverBands; ++b)
        FilterBands[static_cast<size_t>(b)].EQCurve->FilterSlope = (q - 0.1f) / 0.65f + 1.0f;
    BuildCrossoverShape();
    for (auto& p : PhaseValues) p.assign(PhaseValues1k.size(), 0.0f);
    // The crossovers and their shapes without drawing: the graph draws once it is complete.
    const auto x = CrossoverFrequencies;
    FilterBands[0].CentreFrequency = MidFrequency(20.0f, x[0]);
    FilterBands[1].CentreFrequency = MidFrequency(x[0], x[1]);
    FilterBands[2].CentreFrequency = MidFrequency(x[1], x[2]);
    FilterBands[3].CentreFrequency = MidFrequency(x[2], 20000.0f);
    const float c = (2.0f - FilterBands[0].EQCurve->FilterSlope) * 0.25f + 1.0f;
    FilterBands[0].EQCurve->EQCoeffs[0][2] = x[0] / c;
    FilterBands[1].EQCurve->EQCoeffs[0][2] = x[0] * c;
    FilterBands[1].EQCurve->EQCoeffs[1][2] = x[1] / c;
    FilterBands[2].EQCurve->EQCoeffs[0][2] = x[1] * c;
    FilterBands[2].EQCurve->EQCoeffs[1][2] = x[2] / c;
    FilterBands[3].EQCurve->EQCoeffs[0][2] = x[2] * c;
    for (int32_t k = 0; k < 3; ++k) PlaceCrossoverShape(k);
}

// ==== Crossovers ====

void tCargoRackC6Graph::SetCrossoverFrequency(int32_t K, float F) {
    // K counts the crossovers 0 to 2. Their order is not checked here, so a caller that moves one
    // freely runs LimitCrossoverFrequency first, as SlideCentreFrequency does.
    if (K < 0 || K > 2) return;
    CrossoverFrequencies[static_cast<size_t>(K)] = F;
    const auto& x = CrossoverFrequencies;
    FilterBands[0].CentreFrequency = MidFrequency(20.0f, x[0]);
    FilterBands[1].CentreFrequency = MidFrequency(x[0], x[1]);
    FilterBands[2].CentreFrequency = MidFrequency(x[1], x[2]);
    FilterBands[3].CentreFrequency = MidFrequency(x[2], 20000.0f);
    // The low- and high-pass edges of a crossover stand a factor c apart.
    const float c = (2.0f - FilterBands[0].EQCurve->FilterSlope) * 0.25f + 1.0f;
    // With a slope of 1.77, c is about 1.058, so a 100 Hz crossover puts the low-pass edge near
    // 94.5 Hz and the high-pass edge near 105.8 Hz. At slope 2 both edges meet at the crossover.
    const float lower = F / c, upper = F * c;
    // The band below the crossover takes the lower edge in its low-pass section, the band above
    // takes the upper edge in its high-pass section. Band 0 has its low-pass in section 0, as it
    // has no other.
    if (K == 0) {
        FilterBands[0].EQCurve->EQCoeffs[0][2] = lower;
        FilterBands[1].EQCurve->EQCoeffs[0][2] = upper;
    } else if (K == 1) {
        FilterBands[1].EQCurve->EQCoeffs[1][2] = lower;
        FilterBands[2].EQCurve->EQCoeffs[0][2] = upper;
    } else {
        FilterBands[2].EQCurve->EQCoeffs[1][2] = lower;
        FilterBands[3].EQCurve->EQCoeffs[0][2] = upper;
    }
    PlaceCrossoverShape(K);
    UpdateChanges();
}

// The slope feeds both the prototype shape and the spacing of the filter edges. Setting each
// crossover to the frequency it already has recomputes those edges and places the new shape.
void tCargoRackC6Graph::SetCrossoverQ(float Q) {
    CrossoverQ = Q;
    for (int32_t b = 0; b < C6CrossoverBands; ++b)
        FilterBands[static_cast<size_t>(b)].EQCurve->FilterSlope = (Q - 0.1f) / 0.65f + 1.0f;
    BuildCrossoverShape();
    for (int32_t k = 0; k < 3; ++k) SetCrossoverFrequency(k, CrossoverFrequencies[static_cast<size_t>(k)]);
    UpdateChanges();
}

// Builds the low-pass weight of a crossover at 1 kHz, one value per table column. The falling part
// is computed down to one half, and the rest is its point mirror, so the shares on both sides of
// the middle complement each other.
void tCargoRackC6Graph::BuildCrossoverShape() {
    const int32_t n = LastIndex() + 1;
    PhaseValues1k.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    if (n <= 0) return;
    const float s = FilterBands[1].EQCurve->FilterSlope;
    int32_t last = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double f = Lut(i) / 1000.0, b = f * f;
        const double gentle = std::pow(2.0, std::sqrt(1.0 / (1.0 + b))) - 1.0;
        const double steep = std::pow(2.0, std::sqrt(1.0 / (1.0 + b * b))) - 1.0;
        // Slope 2 takes the steep curve, slope 1 the gentle one, and values between blend them.
        const auto v = static_cast<float>(steep + (gentle - steep) * (2.0 - s));
        PhaseValues1k[static_cast<size_t>(i)] = v;
        last = i;
        // Written as a negated test so that a NaN ends the loop too.
        if (!(v > 0.5f)) break;
    }
    // With last at 300 the half index is 299, column 301 becomes 1 minus column 299, and column
    // 302 becomes 1 minus column 298. Mirror indices below 0 reuse column 0.
    PhaseIndexHalf = std::max(0, last - 1);
    int32_t m = PhaseIndexHalf;
    for (int32_t j = last + 1; j < n; ++j, --m) PhaseValues1k[static_cast<size_t>(j)] = 1.0f - PhaseValues1k[static_cast<size_t>(std::max(m, 0))];
}

// Moving a crossover along a logarithmic axis is a plain shift of the prototype. With
// PhaseIndexHalf 299 and the crossover at column 120, column 120 reads prototype 299 and column 0
// reads 179; reads beyond either end hold the end value.
void tCargoRackC6Graph::PlaceCrossoverShape(int32_t K) {
    std::vector<float>& placed = PhaseValues[static_cast<size_t>(K)];
    const int32_t n = static_cast<int32_t>(PhaseValues1k.size());
    placed.assign(PhaseValues1k.size(), 0.0f);
    if (n == 0) return;
    const int32_t x = FrequencyToX(CrossoverFrequencies[static_cast<size_t>(K)]);
    for (int32_t i = 0; i < n; ++i)
        placed[static_cast<size_t>(i)] = PhaseValues1k[static_cast<size_t>(std::clamp(PhaseIndexHalf + i - x, 0, n - 1))];
}

// Each placed shape is the share below its crossover, so neighbouring differences give the bands'
// shares. The four add up to 1, which means that equal gains of 3 dB yield a flat 3 dB. An index
// outside the shapes gives everything to band 3.
std::array<float, 4> tCargoRackC6Graph::Weights(int32_t I) const {
    const auto p = [&](size_t k) {
        const std::vector<float>& v = PhaseValues[k];
        return I >= 0 && I < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(I)] : 0.0f;
    };
    return {p(0), p(1) - p(0), p(2) - p(1), 1.0f - p(2)};
}

// Keeps a crossover from passing its neighbours; meeting one is allowed. The outer two have a
// neighbour on one side, so one bound is enough here.
void tCargoRackC6Graph::LimitCrossoverFrequency(int32_t K, float& F) const {
    const auto& x = CrossoverFrequencies;
    if (K == 0) F = std::min(F, x[1]);
    else if (K == 1) F = F > x[2] ? x[2] : F < x[0] ? x[0] : F;
    else if (K == 2) F = std::max(F, x[1]);
}

void tCargoRackC6Graph::SlideCentreFrequency(int32_t Band, int32_t dX) {
    const int32_t k = Band == 0 ? 0 : Band == 3 ? 2 : 1;
    const float x = CrossoverFrequencies[static_cast<size_t>(k)];
    // A band's point sits midway between its edges, so its crossover has to travel twice as far
    // for the point to keep up with the finger: a drag of 5 columns moves the crossover by 10.
    float f = Lut(std::clamp(FrequencyToX(x) + 2 * dX, 0, LastIndex()));
    LimitCrossoverFrequency(k, f);
    SetCrossoverFrequency(k, f);
}

// ==== Bell bands ====

void tCargoRackC6Graph::SetParametricFrequency(int32_t Band, float F) {
    const int32_t s = Band - C6FirstBellBand;
    // An unchanged value returns early, which spares the recalculation. Band 4 maps to section 0
    // and band 5 to section 1.
    if (s < 0 || s > 1 || ParametricCurve->EQCoeffs[static_cast<size_t>(s)][2] == F) return;
    FilterBands[static_cast<size_t>(Band)].CentreFrequency = F;
    for (tEQCurve* c : {ParametricCurve.get(), UpperRangeCurve.get(), LowerRangeCurve.get()})
        c->EQCoeffs[static_cast<size_t>(s)][2] = F;
    SetSideChainFilters(Band);
    UpdateChanges();
}

void tCargoRackC6Graph::SetParametricQ(int32_t Band, float Q) {
    const int32_t s = Band - C6FirstBellBand;
    if (s < 0 || s > 1 || ParametricCurve->EQCoeffs[static_cast<size_t>(s)][3] == Q) return;
    for (tEQCurve* c : {ParametricCurve.get(), UpperRangeCurve.get(), LowerRangeCurve.get()})
        c->EQCoeffs[static_cast<size_t>(s)][3] = Q;
    SetSideChainFilters(Band);
    UpdateChanges();
}

void tCargoRackC6Graph::SetSideChainFilters(int32_t Band) {
    const int32_t s = Band - C6FirstBellBand;
    if (s < 0 || s > 1) return;
    const float f = ParametricCurve->EQCoeffs[static_cast<size_t>(s)][2];
    const float q = ParametricCurve->EQCoeffs[static_cast<size_t>(s)][3];
    if (q == 0.0f) return;
    // Half the bell's bandwidth in octaves plus 1.1 octaves on either side. Q 1.65 gives a factor
    // near 2.64, so a bell at 1000 Hz gets edges near 378 and 2644 Hz, held within 10 and 18000
    // Hz.
    const auto d = static_cast<float>(std::pow(2.0, 1.0 / (2.0 * q) + 1.1));
    tEQCurve& c = *FilterBands[static_cast<size_t>(Band)].EQCurve;
    c.EQCoeffs[0][2] = f / d <= 10.0f ? 10.0f : f / d;
    c.EQCoeffs[1][2] = f * d >= 18000.0f ? 18000.0f : f * d;
}

void tCargoRackC6Graph::SetParametricRange(int32_t Band) {
    const int32_t s = Band - C6FirstBellBand;
    if (s < 0 || s > 1) return;
    const tCargoRackBandRec& b = FilterBands[static_cast<size_t>(Band)];
    // The gain is one bound and gain plus range the other; the sign decides which is upper. Gain 3
    // with range -6 gives 3 above and -3 below.
    const bool up = b.Range > 0;
    UpperRangeCurve->EQCoeffs[static_cast<size_t>(s)][4] = up ? b.Gain + b.Range : b.Gain;
    LowerRangeCurve->EQCoeffs[static_cast<size_t>(s)][4] = up ? b.Gain : b.Gain + b.Range;
}

void tCargoRackC6Graph::SetBandGain(int32_t Band, float G) {
    if (Band < 0 || Band >= nBands) return;
    tCargoRackBandRec& b = FilterBands[static_cast<size_t>(Band)];
    if (b.Gain == G) return;
    b.Gain = G;
    if (Band >= C6FirstBellBand) {
        // The live curve includes the momentary control level, while the range curves are built
        // from the gain alone and so stay still as the level moves.
        ParametricCurve->EQCoeffs[static_cast<size_t>(Band - C6FirstBellBand)][4] = G + b.AudioControlLevel;
        SetParametricRange(Band);
    }
    UpdateChanges();
}

void tCargoRackC6Graph::SetBandRange(int32_t Band, float R) {
    if (Band < 0 || Band >= nBands) return;
    tCargoRackBandRec& b = FilterBands[static_cast<size_t>(Band)];
    if (b.Range == R) return;
    b.Range = R;
    if (Band >= C6FirstBellBand) SetParametricRange(Band);
    UpdateChanges();
}

// The range curves belong to this class, so their bell sections are switched here before the base
// handles the rest. Crossover bands need no section change, as GenerateTotalCurve skips them by
// their Bypassed flag.
void tCargoRackC6Graph::SetBandBypassed(int32_t Band, bool Bypassed) {
    if (Band >= C6FirstBellBand && Band < nBands)
        for (tEQCurve* c : {UpperRangeCurve.get(), LowerRangeCurve.get()})
            c->EQCoeffs[static_cast<size_t>(Band - C6FirstBellBand)][0] = Bypassed ? 0.0f : 1.0f;
    tCargoRackGraph::SetBandBypassed(Band, Bypassed);
}

// ==== The summed response ====

float tCargoRackC6Graph::ShapedGain(tEQCurve& BandCurve, int32_t I, float X) const {
    // Scales the gain's distance from unity by the band filter. A gain of 6 dB (factor 2) where
    // the filter is at -6 dB (0.5) gives 1.5, about 3.5 dB; where the filter is at 0 dB the gain
    // passes unchanged.
    return LinearToDB((DBToLinear(X) - 1.0f) * DBToLinear(BandCurve.CalculateGain(I)) + 1.0f);
}

// With WithRanges false the two range curves keep their last samples and just the summed curve is
// renewed.
void tCargoRackC6Graph::GenerateTotalCurve(bool WithRanges) {
    if (!TotalCurve || !UpperRangeCurve) return;
    const int32_t n = std::min<int32_t>(TotalCurve->nSamples, static_cast<int32_t>(TotalCurve->Data.size()));
    for (int32_t i = 0; i < n; ++i) {
        float t = 0, u = 0, l = 0;
        if (SoloedBand < 0) {
            t = ParametricCurve->CalculateGain(i);
            if (WithRanges) {
                u = UpperRangeCurve->CalculateGain(i);
                l = LowerRangeCurve->CalculateGain(i);
            }
            const std::array<float, 4> w = Weights(i);
            for (int32_t j = 0; j < C6CrossoverBands; ++j) {
                const tCargoRackBandRec& b = FilterBands[static_cast<size_t>(j)];
                if (b.Bypassed) continue;
                const float wj = w[static_cast<size_t>(j)];
                // The bound that the range does not extend rests at the weighted gain. With weight
                // 0.5, gain 4 and range -10, the sum and the upper curve gain 2 dB and the lower
                // one -3 dB.
                const float g = WithRanges && b.Gain != 0 ? wj * b.Gain : 0.0f;
                t += wj * (b.Gain + b.AudioControlLevel);
                if (WithRanges) {
                    u += b.Range > 0 ? wj * (b.Range + b.Gain) : g;
                    l += b.Range >= 0 ? g : wj * (b.Range + b.Gain);
                }
            }
        } else {
            // A soloed band is shown through its own filter: the filter's response is added to the
            // gain, so the curve falls away outside the band.
            tCargoRackBandRec& b = FilterBands[static_cast<size_t>(SoloedBand)];
            const float a = b.EQCurve->CalculateGain(i);
            if (SoloedBand >= C6FirstBellBand) {
                t = a + (b.Bypassed ? 0.0f : ShapedGain(*b.EQCurve, i, ParametricCurve->CalculateGain(i)));
                if (WithRanges) {
                    u = UpperRangeCurve->CalculateGain(i) + a;
                    l = LowerRangeCurve->CalculateGain(i) + a;
                    if (!b.Bypassed && b.Range > 0) u = a + ShapedGain(*b.EQCurve, i, UpperRangeCurve->CalculateGain(i));
                    if (b.Range < 0) l = a + ShapedGain(*b.EQCurve, i, LowerRangeCurve->CalculateGain(i));
                }
            } else {
                t = b.Bypassed ? a : a + b.Gain + b.AudioControlLevel;
                if (WithRanges) {
                    u = b.Bypassed ? a : a + b.Gain;
                    l = u;
                    if (!b.Bypassed && b.Range > 0) u += b.Range;
                    if (!b.Bypassed && b.Range < 0) l += b.Range;
                }
            }
        }
        const auto i_ = static_cast<size_t>(i);
        // Samples are whole tenths of a decibel: 3.27 dB is stored as 33.
        TotalCurve->Data[i_] = static_cast<int32_t>(std::nearbyint(10.0f * t));
        if (WithRanges) {
            if (i_ < UpperRangeCurve->Data.size()) UpperRangeCurve->Data[i_] = static_cast<int32_t>(std::nearbyint(10.0f * u));
            if (i_ < LowerRangeCurve->Data.size()) LowerRangeCurve->Data[i_] = static_cast<int32_t>(std::nearbyint(10.0f * l));
        }
    }
}

// ==== Drawing ====

void tCargoRackC6Graph::DrawCrossoverLines() {
    TBitmap32& b = *ParameterCurvesBitmap;
    const TColor32 c = Color32(CrossoverColour);
    for (float f : CrossoverFrequencies) {
        const int32_t x = FrequencyToX(f);
        b.Line(x, 0, x, b.Height(), c);
        b.Line(x - 1, b.Height() - 1, x + 2, b.Height() - 1, c);
    }
}

void tCargoRackC6Graph::DrawRangeFill() {
    TBitmap32& b = *ParameterCurvesBitmap;
    const tEQCurve& up = *UpperRangeCurve;
    const tEQCurve& lo = *LowerRangeCurve;
    const int32_t n = std::min<int32_t>(up.ViewWidth, static_cast<int32_t>(std::min(up.Data.size(), lo.Data.size())));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = up.XtoView(i);
        const int32_t y1 = up.YtoView(up.Data[static_cast<size_t>(i)]), y2 = lo.YtoView(lo.Data[static_cast<size_t>(i)]);
        // The extra row keeps a column visible where both curves have the same height.
        b.FillRectBlend({x, std::min(y1, y2), x + 1, std::max(y1, y2) + 1}, RangeFillColour);
    }
}

void tCargoRackC6Graph::DrawParameterCurves() {
    if (!ParameterCurvesBitmap) return;
    ParameterCurvesBitmap->Clear(Color32(Color()));
    // Painted from back to front: crossover lines, band filters, the blended range area, then the
    // range edges on top of it.
    DrawCrossoverLines();
    for (int32_t b = 0; b < C6Bands; ++b) {
        const tCargoRackBandRec& band = FilterBands[static_cast<size_t>(b)];
        if (!band.EQCurve) continue;
        DrawCurveAboveFloor(*band.EQCurve, b < C6CrossoverBands ? CrossoverColour : ScaleColour(band.Colour, 0.9f));
    }
    DrawRangeFill();
    DrawEQCurve(*UpperRangeCurve, UpperRangeColour, *ParameterCurvesBitmap);
    DrawEQCurve(*LowerRangeCurve, LowerRangeColour, *ParameterCurvesBitmap);
}

void tCargoRackC6Graph::DragBand(int32_t X, int32_t Y) {
    if (!OnEQControlChange || TouchedBand < 0) return;
    const int32_t band = TouchedBand;
    const int32_t x = X - TouchPoint.X;
    const float f = Lut(std::clamp(x, 0, LastIndex()));
    // A bell goes straight to the pointer's frequency. A crossover band moves by the distance
    // since the last event, which is why LastPoint has to be renewed below.
    if (band >= C6FirstBellBand) SetParametricFrequency(band, f);
    else SlideCentreFrequency(band, x - LastPoint.X);
    // The view height converts to tenths of a decibel, so the limit of 180 is 18 dB either way.
    const float g = static_cast<float>(std::clamp(ParametricCurve->ViewtoY(Y - TouchPoint.Y), -180, 180)) / 10.0f;
    SetBandGain(band, g);
    LastPoint = {x, Y - TouchPoint.Y};
    OnEQControlChange(band, g, f);
}

} // namespace zx
