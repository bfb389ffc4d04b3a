#pragma once
// The gate (and ducker) frame of the Tamblor dynamics view's lower half: threshold, attack,
// hold, release and range, the gate's lamps and its mode caption.
#include <cstdint>

#include "expanded_forms/forms/VantleExpDyn2Fram.h"

namespace zx {

class TVantleExpGateFrame : public TVantleExpDyn2ModelFrame {
public:
    explicit TVantleExpGateFrame(TComponent* AOwner);

    tRotary32* GateThreshold = nullptr;
    tVSlider32* VantlePSEGateIndicator = nullptr;
    tRotary32* GateAttack = nullptr;
    tPXLabel32* GateAttackReadout = nullptr;
    tPXLabel32* AttackReadoutLabel = nullptr;
    tRotary32* GateHold = nullptr;
    tPXLabel32* GateHoldReadout = nullptr;
    tPXLabel32* HoldReadoutLabel = nullptr;
    tRotary32* GateRelease = nullptr;
    tPXLabel32* GateReleaseReadout = nullptr;
    tPXLabel32* ReleaseReadoutLabel = nullptr;
    tIndicator32* GateRedInd = nullptr;
    tIndicator32* GateYellowInd = nullptr;
    tIndicator32* GateGreenInd = nullptr;
    tPXLabel32* GateModeReadout = nullptr;

    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    // It has lamps, not a gain-reduction meter: both stay as they were.
    void GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) override;
    void MoveReadoutLabels(int32_t GRPos) override;

    void GateModeReadoutValueChange(TObject* Sender);
    void GateRedIndValueChange(TObject* Sender);
};

} // namespace zx
