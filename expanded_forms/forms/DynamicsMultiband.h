#pragma once
// The expanded view of a channel whose first dynamics section is a three-band compressor: the
// low, mid and high bands and the two crossovers laid out by the form itself, and on a surface
// two aux rows showing two of four sections (high, mid, low, the second section) as a window
// the user moves.
#include <array>
#include <cstdint>
#include <string>

#include "expanded_forms/forms/DynamicsExpanded.h"

namespace zx {

class TDynamicsMultibandForm : public TDynamicsForm {
public:
    explicit TDynamicsMultibandForm(TComponent* AOwner);

    tPXLabel32* Label5 = nullptr;
    // High band (band 1), top row.
    tPXButton32* CompBand1Button = nullptr;
    tRotary32* Comp1Threshold = nullptr;
    tPXLabel32* Comp1ThreshReadout = nullptr;
    tRotary32* Comp1Attack = nullptr;
    tPXLabel32* Comp1AttackReadout = nullptr;
    tPXLabel32* Comp1AttackReadoutLabel = nullptr;
    tRotary32* Comp1Release = nullptr;
    tPXLabel32* Comp1ReleaseReadout = nullptr;
    tPXLabel32* Comp1ReleaseReadoutLabel = nullptr;
    tRotary32* Comp1Ratio = nullptr;
    tPXLabel32* Comp1RatioReadout = nullptr;
    tPXButton32* AutoGain1Button = nullptr;
    tRotary32* Compressor1Gain = nullptr;
    tPXLabel32* Comp1GainReadout = nullptr;
    tPXButton32* SCsolo1Button = nullptr;
    tVMeter32* DynamicsGR1Meter38 = nullptr;
    tVMeter32* SurroundGR1Meter38 = nullptr;
    tPXLabel32* GR1MeterLabel1 = nullptr;
    tPXLabel32* GR1MeterLabel2 = nullptr;
    tPXLabel32* GR1MeterLabel3 = nullptr;
    tPXLabel32* GR1MeterLabel4 = nullptr;
    // Mid band (band 2), middle row.
    tPXButton32* CompBand2Button = nullptr;
    tRotary32* Comp2Threshold = nullptr;
    tPXLabel32* Comp2ThreshReadout = nullptr;
    tRotary32* Comp2Attack = nullptr;
    tPXLabel32* Comp2AttackReadout = nullptr;
    tPXLabel32* Comp2AttackReadoutLabel = nullptr;
    tRotary32* Comp2Release = nullptr;
    tPXLabel32* Comp2ReleaseReadout = nullptr;
    tPXLabel32* Comp2ReleaseReadoutLabel = nullptr;
    tRotary32* Comp2Ratio = nullptr;
    tPXLabel32* Comp2RatioReadout = nullptr;
    tPXButton32* AutoGain2Button = nullptr;
    tRotary32* Compressor2Gain = nullptr;
    tPXLabel32* Comp2GainReadout = nullptr;
    tPXButton32* SCsolo2Button = nullptr;
    tVMeter32* DynamicsGR2Meter38 = nullptr;
    tVMeter32* SurroundGR2Meter38 = nullptr;
    tPXLabel32* GR2MeterLabel1 = nullptr;
    tPXLabel32* GR2MeterLabel2 = nullptr;
    tPXLabel32* GR2MeterLabel3 = nullptr;
    tPXLabel32* GR2MeterLabel4 = nullptr;
    // Low band (band 0), bottom row.
    tPXButton32* CompBandButton = nullptr;
    tRotary32* CompThreshold = nullptr;
    tPXLabel32* CompThreshReadout = nullptr;
    tRotary32* CompAttack = nullptr;
    tPXLabel32* CompAttackReadout = nullptr;
    tPXLabel32* CompAttackReadoutLabel = nullptr;
    tRotary32* CompRelease = nullptr;
    tPXLabel32* CompReleaseReadout = nullptr;
    tPXLabel32* CompReleaseReadoutLabel = nullptr;
    tRotary32* CompRatio = nullptr;
    tPXLabel32* CompRatioReadout = nullptr;
    tPXButton32* AutoGainButton = nullptr;
    tRotary32* CompressorGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXButton32* SCsoloButton = nullptr;
    tVMeter32* DynamicsGRMeter38 = nullptr;
    tVMeter32* SurroundGR0Meter38 = nullptr;
    tPXLabel32* GRMeterLabel1 = nullptr;
    tPXLabel32* GRMeterLabel2 = nullptr;
    tPXLabel32* GRMeterLabel3 = nullptr;
    tPXLabel32* GRMeterLabel4 = nullptr;
    // The crossovers, the all-bands switch, the knee and the meters.
    tPXBevel32* HiCrossoverBevel = nullptr;
    tRotary32* HiCrossoverFreq = nullptr;
    tPXLabel32* HiCrossoverFreqReadout = nullptr;
    tPXLabel32* HiCrossoverFreqReadoutLabel = nullptr;
    tPXBevel32* LoCrossoverBevel = nullptr;
    tRotary32* LoCrossoverFreq = nullptr;
    tPXLabel32* LoCrossoverFreqReadout = nullptr;
    tPXLabel32* LoCrossoverFreqReadoutLabel = nullptr;
    tPXButton32* CompOnRoundButton = nullptr;
    tPXButton32* CompKneeButton = nullptr;
    tPXLabel32* HardKneeReadout = nullptr;
    tPXLabel32* MedKneeReadout = nullptr;
    tPXLabel32* SoftKneeReadout = nullptr;
    tIndicator32* KneeIndicator = nullptr;
    tVMeter32* DynamicsMultiInMeter51 = nullptr;
    tVMeter32* LeftDynamicsMultiInMeter51 = nullptr;
    tVMeter32* RightDynamicsMultiInMeter51 = nullptr;
    tVSlider32* Comp1ExpIndicator = nullptr;
    tVSlider32* Comp2ExpIndicator = nullptr;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void SetGRMeterLabels(int32_t Xpos) override;
    void SetMeterStandard(int32_t aStandard) override;
    // Two aux rows of surface aWS show two sections by RowAssigned: 0 high and mid, 1 mid and
    // low, 2 or 3 low and the second section.
    void AssignModuleControllers(int32_t aWS) override;
    void DisplayDynamicsForm(int32_t BandID) override;

    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
    void Comp1AttackReadoutValueChange(TObject* Sender);
    void Comp1ReleaseReadoutValueChange(TObject* Sender);
    void Comp2AttackReadoutValueChange(TObject* Sender);
    void Comp2ReleaseReadoutValueChange(TObject* Sender);
    void HiCrossoverFreqReadoutValueChange(TObject* Sender);
    void LoCrossoverFreqReadoutValueChange(TObject* Sender);
    void CompKneeReadoutValueChange(TObject* Sender);
};

} // namespace zx
