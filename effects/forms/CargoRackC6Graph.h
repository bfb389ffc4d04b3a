#pragma once
// The response graph of the six-band compressor rack: four crossover bands weighted by a
// crossover shape placed at each crossover frequency, summed with two bell bands, and each
// band's range drawn as a band between an upper and a lower curve. Dragging a crossover band's
// point moves its crossover, a bell band's point its frequency; the height sets the band's gain.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/forms/CargoRackGraph.h"

namespace zx {

inline constexpr int32_t C6Bands = 6, C6CrossoverBands = 4, C6FirstBellBand = 4;

class tCargoRackC6Graph : public tCargoRackGraph {
public:
    tCargoRackC6Graph(TComponent* AOwner, const TBitmap32& TouchedPointMask, const TBitmap32& PointMask,
                      const TBitmap32& ColourMask, tIndicator32& Container);
    ~tCargoRackC6Graph() override;

    std::array<float, 3> CrossoverFrequencies{100.0f, 600.0f, 4000.0f};
    float CrossoverQ = 0.6f;
    std::unique_ptr<tEQCurve> UpperRangeCurve, LowerRangeCurve;
    std::vector<float> PhaseValues1k;
    std::array<std::vector<float>, 3> PhaseValues;
    int32_t PhaseIndexHalf = 0;

    void SetCrossoverFrequency(int32_t Crossover, float Frequency);
    void SetCrossoverQ(float Slope);
    void LimitCrossoverFrequency(int32_t Crossover, float& Frequency) const;
    void SlideCentreFrequency(int32_t Band, int32_t dX);
    void SetParametricFrequency(int32_t Band, float Frequency);
    void SetParametricQ(int32_t Band, float Q);
    void SetSideChainFilters(int32_t Band);
    void SetBandGain(int32_t Band, float GainDB);
    void SetBandRange(int32_t Band, float RangeDB);
    void SetBandBypassed(int32_t Band, bool Bypassed) override;

    // The LUT frequency halfway (in columns) between two frequencies.
    float MidFrequency(float A, float B) const;
    // The crossover band weights at sample I (bands 0..3).
    std::array<float, 4> Weights(int32_t I) const;

protected:
    void InitialiseBands() override;
    void SetParametricRange(int32_t Band) override;
    void GenerateTotalCurve(bool WithRanges) override;
    void DrawParameterCurves() override;
    void DragBand(int32_t X, int32_t Y) override;

private:
    int32_t Index(float Frequency) const;
    float Lut(int32_t Index) const;
    int32_t LastIndex() const;
    void BuildCrossoverShape();
    void PlaceCrossoverShape(int32_t Crossover);
    float ShapedGain(tEQCurve& BandCurve, int32_t I, float GainDB) const;
    void DrawRangeFill();
    void DrawCrossoverLines();
};

} // namespace zx
