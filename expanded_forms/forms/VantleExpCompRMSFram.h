/*
 * Declares a compressor panel as one class: pointers to its controls, three overrides that the
 * view calls for layout and surface assignment, and handlers that refresh readouts. The pointers
 * start null, so the controls must be in place before an override or handler uses them. The
 * handlers share one signature, which lets each of them serve as a value-change callback.
 */
#pragma once
// The Classic compressor model's frame of the Tamblor dynamics view (also shown for any model
// without a frame of its own).
#include <cstdint>
#include <initializer_list>

#include "channel_forms/forms/VantleFrames.h"
#include "expanded_forms/forms/VantleExpCompParts.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

// Most controls come as a rotary with two labels, one for the value and one for its unit; the
// switches have a pair of texts instead.
class TVantleExpCompRMSFrame : public TVantleExpCompModelFrame {
public:
    explicit TVantleExpCompRMSFrame(TComponent* AOwner);

    tRotary32* CompThreshold = nullptr;
    tPXLabel32* CompThreshReadout = nullptr;
    tPXLabel32* ThreshReadoutLabel = nullptr;
    tRotary32* CompAttack = nullptr;
    tPXLabel32* CompAttackReadout = nullptr;
    tPXLabel32* AttackReadoutLabel = nullptr;
    tRotary32* CompRelease = nullptr;
    tPXLabel32* CompReleaseReadout = nullptr;
    tPXLabel32* ReleaseReadoutLabel = nullptr;
    tRotary32* CompRatio = nullptr;
    tPXLabel32* CompRatioReadout = nullptr;
    tPXLabel32* RatioReadoutLabel = nullptr;
    tRotary32* CompressorGain = nullptr;
    tPXLabel32* CompGainReadout = nullptr;
    tPXLabel32* GainReadoutLabel = nullptr;
    tPXButton32* VantleKneeButton = nullptr;
    tPXLabel32* HardKneeReadout = nullptr;
    tPXLabel32* SoftKneeReadout = nullptr;
    tPXButton32* RMSButton = nullptr;
    tPXLabel32* RMSManualReadout = nullptr;
    tPXLabel32* RMSPeakReadout = nullptr;
    // The filter controls are members of this class itself, whereas TVantleExpCompLA2AFrame
    // inherits its own from tCompFilterSection.
    tRotary32* HiFilterFreq = nullptr;
    tPXLabel32* HiFilterReadout = nullptr;
    tPXLabel32* HiFilterReadoutLabel = nullptr;
    tRotary32* LoFilterFreq = nullptr;
    tPXLabel32* LoFilterReadout = nullptr;
    tPXLabel32* LoFilterReadoutLabel = nullptr;
    tPXButton32* FiltersOnButton = nullptr;
    tPXLabel32* FiltersOffReadout = nullptr;
    tPXLabel32* FiltersOnReadout = nullptr;
    tIndicator32* FiltersGraphVantleIndicator = nullptr;
    tPXButton32* CompSCListenButton = nullptr;

    // The argument is a full message header, not a bare parameter number; the sibling frames
    // reduce it with HeaderParameter before choosing a switch.
    tIndicator32* GetAssociatedButton(int32_t aRotaryMessageHeader) override;
    void AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) override;
    void MoveReadoutLabels(int32_t GRPos) override;

    void HiFilterReadoutValueChange(TObject* Sender);
    void LoFilterReadoutValueChange(TObject* Sender);
    void CompAttackReadoutValueChange(TObject* Sender);
    void CompReleaseReadoutValueChange(TObject* Sender);
    void FiltersOnReadoutValueChange(TObject* Sender);
    void CompKneeReadoutValueChange(TObject* Sender);
    void RMSManualReadoutValueChange(TObject* Sender);
};

} // namespace zx
