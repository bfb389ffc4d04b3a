#pragma once
// The Optical compressor model's frame of the Tamblor dynamics view: threshold, a seven-step
// ratio, gain, three-step attack and recovery, the filter section and the side-chain listen.
#include <cstdint>

#include "expanded_forms/forms/VantleExpCompParts.h"

namespace zx {

class TVantleExpCompOpticalFrame : public TVantleExpCompModelFrame, public tCompFilterSection {
public:
    explicit TVantleExpCompOpticalFrame(TComponent* AOwner);

    tRotary32* CompThreshold = nullptr;
    tPXLabel32* CompThreshReadout = nullptr;
    tPXLabel32* ThreshReadoutLabel = nullptr;
    // The knob steps "comp opto ratio"; its readout shows "comp ratio 1".
    tRotary32* CompRatio = nullptr;
    tPXLabel32* CompRatioReadout = nullptr;
    tPXLabel32* RatioReadoutLabel = nullptr;
    tRotary32* CompressorGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXLabel32* GainReadoutLabel = nullptr;
    tPXButton32* OptoAttackButton = nullptr;
    tPXLabel32* Attack1Readout = nullptr;
    tPXLabel32* Attack2Readout = nullptr;
    tPXLabel32* Attack3Readout = nullptr;
    tIndicator32* OptoAttackIndicator = nullptr;
    tPXButton32* OptoRecoveryButton = nullptr;
    tPXLabel32* Recovery1Readout = nullptr;
    tPXLabel32* Recovery2Readout = nullptr;
    tPXLabel32* Recovery3Readout = nullptr;
    tIndicator32* OptoRecoveryIndicator = nullptr;
    tPXButton32* CompSCListenButton = nullptr;

    tIndicator32* GetAssociatedButton(int32_t aRotaryMessageHeader) override;
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    void MoveReadoutLabels(int32_t GRPos) override;

    void AttackReadoutValueChange(TObject* Sender);
    void RecoveryReadoutValueChange(TObject* Sender);
};

} // namespace zx
