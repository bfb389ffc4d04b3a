/*
 * Declares the limiter panel's control pointers, its overrides for the view and its readout
 * handlers. The pointers are filled by the constructor, and the overrides and handlers use them
 * without null checks. A single ratio handler serves five caption labels, so those labels work as
 * one group.
 */
#pragma once
// The FET limiter compressor model's frame of the Tamblor dynamics view: input, attack, release,
// output and a five-step ratio; no filter section and no side-chain listen.
#include <cstdint>

#include "channel_forms/forms/VantleFrames.h"
#include "expanded_forms/forms/VantleExpCompParts.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

class TVantleExpCompLimiterFrame : public TVantleExpCompModelFrame {
public:
    explicit TVantleExpCompLimiterFrame(TComponent* AOwner);

    tRotary32* Amp76InputGain = nullptr;
    // Despite its name this shows the input gain: it has the same header as Amp76InputGain,
    // parameter 65.
    tPXLabel32* CompThreshReadout = nullptr;
    tPXLabel32* InputReadoutLabel = nullptr;
    tRotary32* CompAttack = nullptr;
    tPXLabel32* CompAttackReadout = nullptr;
    tPXLabel32* AttackReadoutLabel = nullptr;
    tRotary32* CompRelease = nullptr;
    tPXLabel32* CompReleaseReadout = nullptr;
    tPXLabel32* ReleaseReadoutLabel = nullptr;
    tRotary32* CompressorGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXLabel32* GainReadoutLabel = nullptr;
    tPXButton32* LimiterRatioButton = nullptr;
    // The digit is the controller value, not the ratio: 0 is the ALL caption and 1 to 4 are 4, 8,
    // 12 and 20.
    tPXLabel32* LimiterRatio0Readout = nullptr;
    tPXLabel32* LimiterRatio1Readout = nullptr;
    tPXLabel32* LimiterRatio2Readout = nullptr;
    tPXLabel32* LimiterRatio3Readout = nullptr;
    tPXLabel32* LimiterRatio4Readout = nullptr;
    tIndicator32* LimiterRatioIndicator = nullptr;

    tIndicator32* GetAssociatedButton(int32_t aRotaryMessageHeader) override;
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    void MoveReadoutLabels(int32_t GRPos) override;

    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
    void LimiterRatioReadoutValueChange(TObject* Sender);
};

} // namespace zx
