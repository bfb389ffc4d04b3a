#pragma once
// The dynamic equaliser rack: its band column with a Q and a frequency knob above the common
// controls, and its graph of six bell (or shelf) bands whose gains move within their ranges,
// optionally with each band's gain area, its side-chain filter and the range of the whole EQ.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/forms/CargoRackBand.h"
#include "effects/forms/CargoRackGraph.h"

namespace zx {

inline constexpr int32_t F6Bands = 6;

class TCargoRackF6BandFrame : public TCargoRackBandFrame {
public:
    explicit TCargoRackF6BandFrame(TComponent* AOwner);

    static constexpr int32_t DesignedHeight = 380;
    // The common controls lie this much lower than in the base column.
    static constexpr int32_t Drop = 48;

    tRotary32* BandQKnob = nullptr;
    tPXLabel32* BandQReadout = nullptr;
    tPXLabel32* BandQReadoutLabel = nullptr;
    tRotary32* BandFrequencyKnob = nullptr;
    tPXLabel32* BandFrequencyReadout = nullptr;
    tPXLabel32* BandFrequencyReadoutLabel = nullptr;
    tPXBevel32* AssignedRow1bArrow = nullptr;

    void SetKnobColours(TColor Colour) override;
    void SetBandNumber(int32_t aBand) override;
};

class tCargoRackF6Graph : public tCargoRackGraph {
public:
    tCargoRackF6Graph(TComponent* AOwner, const TBitmap32& TouchedPointMask, const TBitmap32& PointMask,
                      const TBitmap32& ColourMask, tIndicator32& Container);
    ~tCargoRackF6Graph() override;

    std::unique_ptr<tEQCurve> UpperRangeCurve, LowerRangeCurve;
    bool DrawSideChains_user = false, DrawBandGain_user = false, DrawRange_user = false;
    std::vector<tCargoRackBandRec> SideChainFilters;
    std::unique_ptr<tEQCurve> soloUpperRangeCurve, soloLowerRangeCurve, soloBandCurve;

    void SetBandType(int32_t Band, int32_t Type);
    void SetBandFrequency(int32_t Band, float Frequency);
    void SetBandQ(int32_t Band, float Q);
    void SetBandGain(int32_t Band, float GainDB);
    void SetBandRange(int32_t Band, float RangeDB);
    void SetSideChainFilters(int32_t Band);
    void SetBandBypassed(int32_t Band, bool Bypassed) override;
    void UpdateChanges() override;

protected:
    void InitialiseBands() override;
    void SetParametricRange(int32_t Band) override;
    void GenerateTotalCurve(bool WithRanges) override;
    void DrawParameterCurves() override;
    void DragBand(int32_t X, int32_t Y) override;

private:
    void DrawRangeFill();
    tEQCurve* BandCurve(int32_t Band) const;
};

} // namespace zx
