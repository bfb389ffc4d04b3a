#pragma once
// The graphics form of a channel's second dynamics section in gate or ducker mode: the gate's
// transfer curve, the envelope with hold, the range slider showing the range downwards from
// 0 dB and the side-chain filters graph. The knobs are invisible and hold the controller values;
// drags on the graphs step them.
#include "expanded_forms/forms/CompressorGraphics.h"

namespace zx {

class tGateGraph;

class TGateGraphicsForm : public TChannelForm, public tGraphicsFilters {
public:
    explicit TGateGraphicsForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 749, DesignedClientHeight = 235;

    tPXBevel32* GateBevel = nullptr;
    tPXBevel32* EnvelopeBevel = nullptr;
    tPXButton32* GateControlPointButton = nullptr;
    tPXButton32* GateControlPointTouchedButton = nullptr;
    tPXLabel32* GateModeLabel = nullptr;   // "gate-duck-comp"
    tPXButton32* OnButton = nullptr;       // "gate in"
    tRotary32* ThresholdKnob = nullptr;    // "gate thresh"
    tRotary32* RangeKnob = nullptr;        // "gate range"
    tRotary32* AttackKnob = nullptr;       // "gate attack"
    tRotary32* HoldKnob = nullptr;         // "gate hold"
    tRotary32* ReleaseKnob = nullptr;      // "gate release"
    tVSlider32* RangeSlider = nullptr;     // not bound: -90..0
    tPXLabel32* RangeReadout = nullptr;    // "gate range"
    tHMeter32* DynInputHMeter194 = nullptr;

    tGateGraph* GateGraph = nullptr;
    tEnvelopeGraph* EnvelopeGraph = nullptr;

    void FormCreate(TObject* Sender) override;
    // The filters graph is made anew for every channel; the mode caption follows the gate mode.
    void SetChannel(tChannel* aChannel) override;

    void OnButtonChange(TObject* Sender);
    void ThresholdKnobValueChange(TObject* Sender);
    void RangeKnobValueChange(TObject* Sender);
    void AttackKnobChange(TObject* Sender);
    void HoldKnobChange(TObject* Sender);
    void ReleaseKnobChange(TObject* Sender);
    void RangeSliderTouch(TObject* Sender);
    void RangeSliderRelease(TObject* Sender);
    void RangeSliderChange(TObject* Sender);
    void RangeSliderValueChange(TObject* Sender);
    void RangeReadoutValueChange(TObject* Sender);
    void GateGraphChanged(TObject* Sender);
    void EnvelopeGraphChanged(TObject* Sender);
    void FiltersGraphChanged(TObject* Sender);
};

} // namespace zx
