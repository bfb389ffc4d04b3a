#pragma once
// The MSE (source expander) frame of the Tamblor dynamics view's lower half, on a light ground:
// threshold, depth, the three-step release and the expander's gain-reduction meter.
#include <cstdint>

#include "expanded_forms/forms/VantleExpDyn2Fram.h"

namespace zx {

class TVantleExpPSEFrame : public TVantleExpDyn2ModelFrame {
public:
    explicit TVantleExpPSEFrame(TComponent* AOwner);

    tRotary32* ExpThreshold = nullptr;
    tVSlider32* VantlePSEExpIndicator = nullptr;
    tPXButton32* ReleaseButton = nullptr;
    tPXLabel32* SlowReadout = nullptr;
    tPXLabel32* MediumReadout = nullptr;
    tPXLabel32* FastReadout = nullptr;
    tIndicator32* ReleaseModeIndicator = nullptr;
    // Never seen: holds "MSE release" for the release switch's steps.
    tPXButton32* ReleaseModeTallyButton = nullptr;
    tVMeter32* DynamicsGRMeterExp = nullptr;
    tVMeter32* SurroundGRMeterExp = nullptr;
    tPXLabel32* ExpanderLabel = nullptr;
    // "0", "10", "20", "30", "40" and "GR".
    tPXLabel32* GRScaleLabels[6]{};

    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    void GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) override;
    void MoveMeterLabels(int32_t GRPos) override;
    void MoveReadoutLabels(int32_t GRPos) override;

    void ReleaseReadoutValueChange(TObject* Sender);
    void ReleaseModeButtonChange(TObject* Sender);
};

} // namespace zx
