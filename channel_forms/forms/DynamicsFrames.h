#pragma once
// The dynamics and EQ sections of a channel strip: the gate (gate, ducker or side-chain
// compressor), the compressor (compressor, multiband or de-esser, with input and gain-reduction
// meters for every stereo and surround mode) and the EQ (on key, curve area, dynamic-EQ
// markers). A frame owns no model data: the owning strip binds its controls by their headers;
// the frame only re-lays and re-binds controls when its hidden tally buttons hear a value.
#include <array>
#include <cstdint>

#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

class TGateFrame : public TTouchFrame {
public:
    explicit TGateFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* GateLabel = nullptr;
    tPXButton32* GateOnButton = nullptr;
    tPXLabel32* ExtKeyLabel = nullptr;
    tRotary32* GateThreshold = nullptr;
    tRotary32* SCCompThreshold = nullptr;
    tPXLabel32* GateThreshReadout = nullptr;
    tPXLabel32* GateThreshdBLabel = nullptr;
    tPXLabel32* GateThreshLabel = nullptr;
    tIndicator32* GateRedInd = nullptr;
    tIndicator32* GateYellowInd = nullptr;
    tIndicator32* GateGreenInd = nullptr;
    tVMeter32* DynamicsGR4Meter = nullptr;
    tVMeter32* DynamicsGRMeterExp = nullptr;
    tPXLabel32* GRLabel = nullptr;
    tPXLabel32* MeterdBLabel1 = nullptr;
    tPXLabel32* MeterdBLabel2 = nullptr;
    tPXLabel32* MeterdBLabel3 = nullptr;
    tPXLabel32* MeterdBLabel4 = nullptr;
    tPXLabel32* MeterdBLabel5 = nullptr;
    tPXButton32* GateModeTallyButton = nullptr;
    tPXButton32* DynamicsSafeTallyButton = nullptr;

    TColor LabelColour = 0;

    void ClearMeters();
    // The section works as a side-chain compressor (mode tally bound and above 1).
    bool IsCompressor() const;
    void GateModeTallyButtonValueChange(TObject* Sender);
    // While the key input is on the label reads "s/c" in side-chain compressor mode (not for the
    // branded gate) or "ext"; else it is empty.
    void ExtKeyLabelValueChange(TObject* Sender);
    // The yellow and green lamps follow the gate meter.
    void GateRedIndValueChange(TObject* Sender);
    void DynamicsSafeTallyButtonValueChange(TObject* Sender);
};

class TCompressorFrame : public TTouchFrame {
public:
    explicit TCompressorFrame(TComponent* AOwner);
    // Loading sizes the markers' tracks; they lose them again.
    void Loaded() override;

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* CompLabel = nullptr;
    tPXButton32* CompOnButton = nullptr;
    tPXLabel32* MultibandLabel = nullptr;
    tRotary32* CompThreshold = nullptr;
    tRotary32* DesserThreshold = nullptr;
    tPXLabel32* CompThreshReadout = nullptr;
    tPXLabel32* CompThreshdBLabel = nullptr;
    tPXLabel32* CompThreshLabel = nullptr;
    tRotary32* CompGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXLabel32* CompGainLabel = nullptr;
    tPXLabel32* CompGainReadoutLabel = nullptr;
    tVMeter32* DynamicsInMeter = nullptr;
    tVMeter32* LeftDynamicsInMeter = nullptr;
    tVMeter32* RightDynamicsInMeter = nullptr;
    tVMeter32* SurroundLDynamicsInMeter = nullptr;
    tVMeter32* SurroundRDynamicsInMeter = nullptr;
    tVMeter32* SurroundCDynamicsInMeter = nullptr;
    tVMeter32* DynamicsGR1Meter = nullptr;
    tVMeter32* SurroundLGRMeter = nullptr;
    tVMeter32* SurroundRGRMeter = nullptr;
    tVMeter32* SurroundCGRMeter = nullptr;
    tPXLabel32* MeterdBLabel1 = nullptr;
    tPXLabel32* MeterdBLabel2 = nullptr;
    tPXLabel32* MeterdBLabel3 = nullptr;
    tPXLabel32* MeterdBLabel4 = nullptr;
    tPXLabel32* InLabel = nullptr;
    tPXLabel32* GRLabel = nullptr;
    tVSlider32* CompIndicator = nullptr;
    tVSlider32* Comp1Indicator = nullptr;
    tVSlider32* Comp2Indicator = nullptr;
    tVSlider32* DesserIndicator = nullptr;
    tVSlider32* GateIndicator = nullptr;
    tVSlider32* CompSCIndicator = nullptr;
    tPXButton32* DynamicsMultiTallyButton = nullptr;
    tPXButton32* DynamicsSafeTallyButton = nullptr;

    // Made beside DynamicsInMeter, owned by the frame.
    tMeterScale* MeterScale = nullptr;
    TColor LabelColour = 0;
    // 1 mono, 2 stereo, 3 LCR, 4 LCRS, 6 5.1.
    uint8_t StereoMode = 0;
    TNotifyEvent DynamicsInMeterValueChangeHandler;
    // Made the first time a surround mode needs them, then kept (owned by the frame).
    tVMeter32* SurroundSLDynamicsInMeter = nullptr;
    tVMeter32* SurroundSRDynamicsInMeter = nullptr;
    tVMeter32* SurroundLFEDynamicsInMeter = nullptr;
    tVMeter32* SurroundSLGRMeter = nullptr;
    tVMeter32* SurroundSRGRMeter = nullptr;
    tVMeter32* SurroundLFEGRMeter = nullptr;

    void SetStereoMode(uint8_t aStereoMode);
    // The bars of the meters the mode shows, and the knobs' touch areas.
    void SetMeterRects();
    void SetMeterStandard(int32_t aStandard);
    void ClearMeters();
    bool IsDesser() const;
    void DynamicsSafeTallyButtonValueChange(TObject* Sender);
    void DynamicsMultiTallyButtonValueChange(TObject* Sender);
    // Only the knobs of the threshold markers show.
    void SetCompSCIndicator();

private:
    // A new meter like Template, bound to Header; a gain-reduction copy changes colour at 220.
    tVMeter32* CopyMeter(const tVMeter32& Template, uint32_t Header, bool Reduction);
};

class TEQFrame : public TTouchFrame {
public:
    explicit TEQFrame(TComponent* AOwner);

    tPXBevel32* BackgroundBevel = nullptr;
    tPXLabel32* EQLabel = nullptr;
    tPXButton32* EQOnButton = nullptr;
    tIndicator32* EQGraphIndicator = nullptr;
    tPXLabel32* DynamicLabel = nullptr;
    tIndicator32* DynamicIndicator = nullptr;
    std::array<tIndicator32*, 4> DynEQIndicators{};        // bands 1..4
    std::array<tPXButton32*, 4> DynamicTallyButtons{};
    std::array<tPXButton32*, 4> BandOnTallyButtons{};
    tPXButton32* EQSafeTallyButton = nullptr;

    TColor LabelColour = 0;

    void SetDynEQIndicator(tIndicator32& anIndicator, const tIndicator32& DynamicsButton, const tIndicator32& OnButton);
    void DynamicTallyButtonValueChange(TObject* Sender);
    void BandOnTallyButtonValueChange(TObject* Sender);
    void EQSafeTallyButtonValueChange(TObject* Sender);
};

} // namespace zx
