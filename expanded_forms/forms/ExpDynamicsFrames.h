#pragma once
// The rows of the expanded dynamics form: the first section as compressor or de-esser, the
// second as gate or side-chain compressor. A row lays out its controls, passes their events to
// the dynamics form that owns it, keeps the knee marker and the gate lamps in step, and puts its
// controls on one aux row of a surface. It keeps no state of its own.
#include <cstddef>
#include <cstdint>

#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

class TExpCompressorFrame : public TTouchFrame {
public:
    explicit TExpCompressorFrame(TComponent* AOwner);

    tPXBevel32* CompressorBevel = nullptr;
    tPXButton32* CompOnRoundButton = nullptr;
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
    tPXButton32* CompKneeButton = nullptr;
    tPXLabel32* HardKneeReadout = nullptr;
    tPXLabel32* MedKneeReadout = nullptr;
    tPXLabel32* SoftKneeReadout = nullptr;
    tIndicator32* KneeIndicator = nullptr;
    tVMeter32* DynamicsGRMeter38 = nullptr;
    tVMeter32* SurroundGRMeter38 = nullptr;
    tPXLabel32* GRMeterLabel1 = nullptr;
    tPXLabel32* GRMeterLabel2 = nullptr;
    tPXLabel32* GRMeterLabel3 = nullptr;
    tPXLabel32* GRMeterLabel4 = nullptr;

    void ControllerChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender);
    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
    // The label of the knee in use turns red and the marker stands beside it.
    void HardKneeReadoutValueChange(TObject* Sender);
    // Surface aWS, aux row aRow (from 1), seven columns from strip aStrip.
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip);
};

class TExpDesserFrame : public TTouchFrame {
public:
    explicit TExpDesserFrame(TComponent* AOwner);

    tPXBevel32* DesserBevel = nullptr;
    tPXButton32* CompOnRoundButton = nullptr;
    tRotary32* DesserThreshold = nullptr;
    tPXLabel32* CompThreshReadout = nullptr;
    tRotary32* DesserAttack = nullptr;
    tPXLabel32* CompAttackReadout = nullptr;
    tPXLabel32* CompAttackReadoutLabel = nullptr;
    tRotary32* DesserRelease = nullptr;
    tPXLabel32* CompReleaseReadout = nullptr;
    tPXLabel32* CompReleaseReadoutLabel = nullptr;
    tRotary32* DesserRatio = nullptr;
    tPXLabel32* CompRatioReadout = nullptr;
    tPXButton32* DesserListenButton = nullptr;
    tRotary32* CentreFreq = nullptr;
    tRotary32* FreqWidth = nullptr;
    tPXLabel32* LoFilterReadout = nullptr;
    tPXLabel32* LoFilterReadoutLabel = nullptr;
    tPXLabel32* HiFilterReadout = nullptr;
    tPXLabel32* HiFilterReadoutLabel = nullptr;
    tRotary32* LoFilterFreq = nullptr;
    tRotary32* HiFilterFreq = nullptr;
    tIndicator32* FiltersGraphIndicator = nullptr;
    tVMeter32* DynamicsGRMeter38 = nullptr;
    tVMeter32* SurroundGRMeter38 = nullptr;
    tPXLabel32* GRMeterLabel1 = nullptr;
    tPXLabel32* GRMeterLabel2 = nullptr;
    tPXLabel32* GRMeterLabel3 = nullptr;
    tPXLabel32* GRMeterLabel4 = nullptr;

    void ControllerChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender);
    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
    void LoFilterReadoutValueChange(TObject* Sender);
    void HiFilterReadoutValueChange(TObject* Sender);
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip);
};

class TExpGateFrame : public TTouchFrame {
public:
    explicit TExpGateFrame(TComponent* AOwner);

    tPXBevel32* GateBevel = nullptr;
    tPXButton32* GateOnRoundButton = nullptr;
    tRotary32* GateThreshold = nullptr;
    tPXLabel32* GateThreshReadout = nullptr;
    tRotary32* GateAttack = nullptr;
    tPXLabel32* GateAttackReadout = nullptr;
    tPXLabel32* GateAttackReadoutLabel = nullptr;
    tRotary32* GateHold = nullptr;
    tPXLabel32* GateHoldReadout = nullptr;
    tPXLabel32* GateHoldReadoutLabel = nullptr;
    tRotary32* GateRelease = nullptr;
    tPXLabel32* GateReleaseReadout = nullptr;
    tPXLabel32* GateReleaseReadoutLabel = nullptr;
    tRotary32* GateRange = nullptr;
    tPXLabel32* GateRangeReadout = nullptr;
    tPXButton32* GateKeyButton = nullptr;
    tPXLabel32* GateKeyLabel = nullptr;
    tPXLabel32* KeyRouteLabel = nullptr;
    tPXButton32* GateKeySoloButton = nullptr;
    tRotary32* CentreFreq = nullptr;
    tRotary32* FreqWidth = nullptr;
    tPXLabel32* LoFilterReadout = nullptr;
    tPXLabel32* LoFilterReadoutLabel = nullptr;
    tPXLabel32* HiFilterReadout = nullptr;
    tPXLabel32* HiFilterReadoutLabel = nullptr;
    tRotary32* LoFilterFreq = nullptr;
    tRotary32* HiFilterFreq = nullptr;
    tIndicator32* FiltersGraphIndicator = nullptr;
    tIndicator32* GateRedInd = nullptr;
    tIndicator32* GateYellowInd = nullptr;
    tIndicator32* GateGreenInd = nullptr;

    void ControllerChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender);
    void GateAttackReadoutValueChange(TObject* Sender);
    void GateHoldReadoutValueChange(TObject* Sender);
    void GateReleaseReadoutValueChange(TObject* Sender);
    void LoFilterReadoutValueChange(TObject* Sender);
    void HiFilterReadoutValueChange(TObject* Sender);
    // The yellow and green lamps follow the gate meter.
    void GateRedIndValueChange(TObject* Sender);
    // For channels whose key source cannot be chosen.
    void HideGateKey();
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip);
};

class TExpSCCompressorFrame : public TTouchFrame {
public:
    explicit TExpSCCompressorFrame(TComponent* AOwner);

    tPXBevel32* CompressorBevel = nullptr;
    tPXButton32* CompOnRoundButton = nullptr;
    tRotary32* SCCompThreshold = nullptr;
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
    tPXLabel32* AutoGainLabel = nullptr;
    tRotary32* CompressorGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXLabel32* SCCompGainLabel = nullptr;
    tPXLabel32* CompGainReadoutLabel = nullptr;
    tPXButton32* SideChainButton = nullptr;
    tPXLabel32* SCLabel = nullptr;
    tPXLabel32* SCRouteLabel = nullptr;
    tPXButton32* GateKeySoloButton = nullptr;
    tRotary32* CentreFreq = nullptr;
    tRotary32* FreqWidth = nullptr;
    tPXLabel32* LoFilterReadout = nullptr;
    tPXLabel32* LoFilterReadoutLabel = nullptr;
    tPXLabel32* HiFilterReadout = nullptr;
    tPXLabel32* HiFilterReadoutLabel = nullptr;
    tRotary32* LoFilterFreq = nullptr;
    tRotary32* HiFilterFreq = nullptr;
    tIndicator32* FiltersGraphIndicator = nullptr;
    tVMeter32* DynamicsGRMeter38 = nullptr;
    tVMeter32* SurroundGRMeter38 = nullptr;
    tPXLabel32* GRMeterLabel1 = nullptr;
    tPXLabel32* GRMeterLabel2 = nullptr;
    tPXLabel32* GRMeterLabel3 = nullptr;
    tPXLabel32* GRMeterLabel4 = nullptr;

    void ControllerChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender);
    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
    void LoFilterReadoutValueChange(TObject* Sender);
    void HiFilterReadoutValueChange(TObject* Sender);
    // For channels whose side-chain source cannot be chosen.
    void HideSCSource();
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip);
};

// Row frames' size.
inline constexpr int32_t ExpDynamicsFrameWidth = 612, ExpDynamicsFrameHeight = 58;

// The knee display shared with the multiband form: nothing without a controller behind Sender;
// the label of the knee in use (0 hard, 1 medium, 2 soft) turns red, the others silver, and
// Marker stands 2 pixels below its top edge.
void ShowKnee(const TObject* Sender, tPXLabel32& Hard, tPXLabel32& Med, tPXLabel32& Soft, tIndicator32& Marker);
// The knee marker's look: a small red arrow.
void DrawKneeMarker(tIndicator32& Marker);
// The yellow lamp's step for a gate meter value: 7 at 254 and 255, one step less for each halving
// of 255 - Value, 0 from 127 down.
int32_t GateYellowStep(int32_t Value);

// One column of a surface row: the rotary's control and the switch's (none: cleared).
struct tRowColumn {
    TControl* Rotary = nullptr;
    TControl* Switch = nullptr;
};
// The column's rotary and switch of aux row aRow (from 1) of surface aWS's channel section at
// 0-based column aColumn; nothing outside the section.
void AssignRowColumn(int32_t aWS, int32_t aRow, int32_t aColumn, const tRowColumn& Column);
// Column k at aFirstColumn + k.
template <size_t N>
void AssignRowColumns(int32_t aWS, int32_t aRow, int32_t aFirstColumn, const tRowColumn (&Columns)[N]) {
    for (size_t k = 0; k < N; ++k) AssignRowColumn(aWS, aRow, aFirstColumn + static_cast<int32_t>(k), Columns[k]);
}
// The control when it is shown, else none.
TControl* WhenVisible(TControl* Control);

} // namespace zx
