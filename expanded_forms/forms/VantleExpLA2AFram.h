#pragma once
// The Levelling Amp compressor model's frame of the Tamblor dynamics view: peak reduction, gain,
// the compress/limit switch, the filter section and the side-chain listen, on a light ground;
// no link switch and no threshold mark.
#include <cstdint>

#include "expanded_forms/forms/VantleExpCompParts.h"

namespace zx {

class TVantleExpCompLA2AFrame : public TVantleExpCompModelFrame, public tCompFilterSection {
public:
    explicit TVantleExpCompLA2AFrame(TComponent* AOwner);

    tRotary32* CompPeakReduction = nullptr;
    tPXLabel32* CompThreshReadout = nullptr;
    tPXLabel32* ThreshReadoutLabel = nullptr;
    tRotary32* CompressorGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXButton32* LimitSwitchButton = nullptr;
    tPXLabel32* CompressManualReadout = nullptr;
    tPXLabel32* LimitManualReadout = nullptr;
    tPXButton32* CompSCListenButton = nullptr;

    tIndicator32* GetAssociatedButton(int32_t aRotaryMessageHeader) override;
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    void MoveReadoutLabels(int32_t GRPos) override;

    void CompressManualReadoutValueChange(TObject* Sender);
};

} // namespace zx
