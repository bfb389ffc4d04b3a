#pragma once
// The FET limiter compressor model's frame of the Tamblor dynamics view: input, attack, release,
// output and a five-step ratio; no filter section and no side-chain listen.
#include <cstdint>

#include "channel_forms/forms/VantleFrames.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

class TVantleExpCompLimiterFrame : public TVantleExpCompressorFrame {
public:
    explicit TVantleExpCompLimiterFrame(TComponent* AOwner);

    tPXBevel32* BackgroundImage = nullptr;
    tPXButton32* VantleOnButton = nullptr;
    tVMeter32* DynamicsInMeter51 = nullptr;
    tVMeter32* LeftDynamicsInMeter51 = nullptr;
    tVMeter32* RightDynamicsInMeter51 = nullptr;
    tVMeter32* SurroundDynamicsInMeter = nullptr;
    tPXLabel32* InputLabel = nullptr;
    tVMeter32* DynamicsGRMeter38 = nullptr;
    tVMeter32* SurroundGRMeter38x4 = nullptr;
    tPXLabel32* GRMeterLabel1 = nullptr;
    tPXLabel32* GRMeterLabel2 = nullptr;
    tPXLabel32* GRMeterLabel3 = nullptr;
    tPXLabel32* GRMeterLabel4 = nullptr;
    tVSlider32* VantleCompExpIndicator = nullptr;
    tVSlider32* VantleGateExpIndicator = nullptr;
    tRotary32* CompMix = nullptr;
    tPXLabel32* CompMixReadout = nullptr;
    tPXLabel32* MixReadoutLabel = nullptr;
    tPXLabel32* VantleCompTypeLabel = nullptr;
    tRotary32* Amp76InputGain = nullptr;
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
    tPXLabel32* LimiterRatio0Readout = nullptr;
    tPXLabel32* LimiterRatio1Readout = nullptr;
    tPXLabel32* LimiterRatio2Readout = nullptr;
    tPXLabel32* LimiterRatio3Readout = nullptr;
    tPXLabel32* LimiterRatio4Readout = nullptr;
    tIndicator32* LimiterRatioIndicator = nullptr;
    tPXButton32* CompLinkButton = nullptr;
    tPXLabel32* CompLinkButtonLabel = nullptr;

    tIndicator32* GetAssociatedButton(int32_t aRotaryMessageHeader) override;
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    void GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter, tVMeter32*& RightInputMeter,
                   tVMeter32*& SurroundInputMeter) override;
    void GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) override;
    void GetThresholdIndicators(tVSlider32*& CompIndicator, tVSlider32*& GateIndicator) override;
    void MoveMeterLabels(int32_t GRPos) override;
    void MoveReadoutLabels(int32_t GRPos) override;

    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
    void LimiterRatioReadoutValueChange(TObject* Sender);
};

} // namespace zx
