#pragma once
// The dynamics-2 frames of the Tamblor dynamics view (gate and ducker, or MSE): their common
// base, which names the controls the view wires to its key routing, and the controls both
// models' frames have: the on switch, the input meters and threshold mark, threshold and range,
// the key section shared with the compressor's side-chain switch, and the filter section.
#include <cstdint>

#include "expanded_forms/forms/VantleExpCompParts.h"
#include "ui/TouchFram.h"

namespace zx {

class TVantleExpDyn2Frame : public TTouchFrame {
public:
    explicit TVantleExpDyn2Frame(TComponent* AOwner);

    int32_t GateType = 0;
    // Controls of the concrete frame (owned by the frame).
    tIndicator32* FiltersGraph = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXLabel32* StereoLinkLabel = nullptr;
    tPXButton32* SCButton = nullptr;
    tPXLabel32* SCLabel = nullptr;
    tPXBevel32* SCBevel = nullptr;
    tPXBevel32* SCBevel2 = nullptr;
    tPXButton32* GateButton = nullptr;
    tPXLabel32* RouteLabel = nullptr;
    tPXButton32* VantleButton = nullptr;
    tPXButton32* FiltersButton = nullptr;
    tPXButton32* GateSoloButton = nullptr;

    // The dynamics view answers for module 30 itself: no frame names a switch.
    virtual tIndicator32* GetAssociatedButton(int32_t) { return nullptr; }
    virtual void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) = 0;
    virtual void GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter, tVMeter32*& RightInputMeter,
                           tVMeter32*& SurroundInputMeter) = 0;
    virtual void GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) = 0;
    virtual void GetThresholdIndicators(tVSlider32*& ThresholdIndicator) = 0;
    virtual void MoveMeterLabels(int32_t GRPos) = 0;
    virtual void MoveReadoutLabels(int32_t GRPos) = 0;

    void ControllerChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender);
};

// What both models' frames have.
class TVantleExpDyn2ModelFrame : public TVantleExpDyn2Frame, public tCompFilterSection {
public:
    explicit TVantleExpDyn2ModelFrame(TComponent* AOwner) : TVantleExpDyn2Frame(AOwner) {}

    tPXBevel32* BackgroundImage = nullptr;
    tPXButton32* VantleOnButton = nullptr;
    tVMeter32* GateDynamicsInMeter = nullptr;
    tVMeter32* LeftGateDynamicsInMeter = nullptr;
    tVMeter32* RightGateDynamicsInMeter = nullptr;
    tVMeter32* SurroundGateDynamicsInMeter = nullptr;
    tPXLabel32* InputLabel = nullptr;
    tPXLabel32* ThreshReadout = nullptr;
    tPXLabel32* ThreshReadoutLabel = nullptr;
    tRotary32* GateRange = nullptr;
    tPXLabel32* GateRangeReadout = nullptr;
    tPXLabel32* RangeReadoutLabel = nullptr;
    tPXButton32* GateKeyButton = nullptr;
    tPXButton32* GateKeySoloButton = nullptr;
    tPXLabel32* KeyRouteLabel = nullptr;
    tPXButton32* CompSCButton = nullptr;
    tPXLabel32* CompSCLabel = nullptr;
    tPXLabel32* ExternalKeyLabel = nullptr;

    void GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter, tVMeter32*& RightInputMeter,
                   tVMeter32*& SurroundInputMeter) override;
    void GetThresholdIndicators(tVSlider32*& ThresholdIndicator) override;
    // The "input" caption beside a shown surround meter.
    void MoveMeterLabels(int32_t GRPos) override;

protected:
    // The frame's name and size are set first. Returns the threshold knob; the mark is Mark.
    tRotary32* MakeCommonControls(const char* ThresholdName, const char* MarkName, const char* KeyCaption,
                                  TColor OtherText);
    // The range (depth) knob column at Left.
    void MakeRange(int32_t Left, float Max, const char* Caption);
    tVSlider32* Mark = nullptr;
};

constexpr uint32_t Dyn2Header(uint8_t Parameter, uint8_t Band = 0) { return SectionHeader(Parameter, mtTamblorDyn2, Band); }

} // namespace zx
