#pragma once
// The Vintage VCA compressor model's frame of the Tamblor dynamics view: threshold, ratio and
// gain, the filter section and the side-chain listen.
#include <cstdint>

#include "expanded_forms/forms/VantleExpCompParts.h"

namespace zx {

class TVantleExpCompVintageFrame : public TVantleExpCompModelFrame, public tCompFilterSection {
public:
    explicit TVantleExpCompVintageFrame(TComponent* AOwner);

    tRotary32* CompThreshold = nullptr;
    tPXLabel32* CompThreshReadout = nullptr;
    tPXLabel32* ThreshReadoutLabel = nullptr;
    tRotary32* CompRatio = nullptr;
    tPXLabel32* CompRatioReadout = nullptr;
    tPXLabel32* RatioReadoutLabel = nullptr;
    tRotary32* CompressorGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXLabel32* GainReadoutLabel = nullptr;
    tPXButton32* CompSCListenButton = nullptr;

    tIndicator32* GetAssociatedButton(int32_t aRotaryMessageHeader) override;
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    void MoveReadoutLabels(int32_t GRPos) override;
};

} // namespace zx
