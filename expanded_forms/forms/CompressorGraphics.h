#pragma once
// The graphics form of a channel's first dynamics section in compressor mode: the transfer curve
// and the envelope drawn from invisible knobs that hold the controller values. A drag on a graph
// steps its knob by the dragged pixels and sends the knob's change to the model; the knob's own
// change handler redraws the graph, so that a drag and a change from anywhere else draw alike.
// The unit also holds what the other graphics forms of the dynamics graph window make alike.
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "foundation/ResponseCurves.h"
#include "ui/Indicators32.h"

namespace zx {

class tCompressorGraph;
class tEnvelopeGraph;
class tFiltersInteractive;
class tHMeter32;
class tModule;
class tRotary32;
class tVMeter32;
class tVSlider32;

// ---- What the dynamics graphics forms make alike ----

// The control address of a dynamics controller (module type 5).
constexpr uint32_t GraphicsHeader(uint8_t Parameter, uint8_t Band) {
    return uint32_t{Parameter} | uint32_t{5} << 8 | uint32_t{Band} << 16;
}
// A 14 × 14 control point: a ring of Colour around a dark centre on a transparent square.
TGlyphStrip ControlPointGlyph(TColor32 Colour);
// An invisible, disabled button that only holds a control-point bitmap.
tPXButton32* MakeControlPointTemplate(TChannelForm& Form, const std::string& Name, TColor32 Colour);
// An invisible knob on a controller with its response curve; its changes go to the model.
tRotary32* MakeGraphicsKnob(TChannelForm& Form, const std::string& Name, uint32_t Header, float Min, float Max,
                            tCurveType Curve, TNotifyEvent OnValueChange);
// An invisible button on a controller.
tPXButton32* MakeGraphicsButton(TChannelForm& Form, const std::string& Name, uint32_t Header,
                                TNotifyEvent OnValueChange);
// A small label (readouts white, captions silver); no touch.
tPXLabel32* MakeGraphicsLabel(TChannelForm& Form, const std::string& Name, const std::string& Caption, int32_t Left,
                              int32_t Top, int32_t Width, int32_t Height, uint32_t Header, bool Readout);
// A visible slider of the form with its touch and readout handlers.
tVSlider32* MakeGraphicsSlider(TChannelForm& Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                               int32_t Height, uint32_t Header, float Min, float Max);
// The gain-reduction meter with its scale "0", "6", "12", "18" beside it (right, or left).
tVMeter32* MakeReductionMeter(TChannelForm& Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                              int32_t Height, uint32_t Header, bool ScaleLeft = false);
tHMeter32* MakeInputMeter(TChannelForm& Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                          int32_t Height);
// A visible slider's look: no auto size, a thin dark track without marks; its touch area 12
// pixels larger on every side and widened by the readout's width towards the readout.
void SetUpGraphicsSlider(tVSlider32& Slider, const tPXLabel32& Readout, bool ReadoutLeft);
// The readout rides beside the slider's knob.
void PlaceReadoutBesideKnob(const tVSlider32& Slider, tPXLabel32& Readout);
// Steps the knob's raw value by Distance (held in 0..255) and sends the knob's change.
void StepGraphicsKnob(TChannelForm& Form, tIndicator32* Knob, int32_t Distance);
// The readout shows "<value> <unit>", the unit going through UnitLabel.
void ShowFrequencyReadout(TChannelForm& Form, tPXLabel32& Readout, tPXLabel32& UnitLabel);

// The side-chain filter section of the de-esser, gate and side-chain compressor forms.
struct tGraphicsFilters {
    tIndicator32* FiltersGraphIndicator = nullptr;
    tRotary32* LoFilterKnob = nullptr;
    tRotary32* HiFilterKnob = nullptr;
    tPXLabel32* LoFilterFreqReadout = nullptr;
    tPXLabel32* HiFilterFreqReadout = nullptr;
    tPXLabel32* FreqUnitLabel = nullptr;
    tPXButton32* DynLoFilterControlPointButton = nullptr;
    tPXButton32* DynLoFilterControlPointTouchedButton = nullptr;
    tPXButton32* DynHiFilterControlPointButton = nullptr;
    tPXButton32* DynHiFilterControlPointTouchedButton = nullptr;
    tFiltersInteractive* FiltersGraph = nullptr;
    // The low knob draws band 0 of the graph (the de-esser's), else the high knob does.
    bool LowIsBand0 = true;

    // Makes the controls: the knobs and readouts on (5, LoBand) and (5, HiBand).
    void Create(TChannelForm& Form, uint8_t LoBand, uint8_t HiBand);
    // Frees the graph (forgetting it as the form's last pressed control).
    void FreeGraph(TChannelForm& Form);
    // A graph over the module's filters drawing on the indicator; drags go to OnChange.
    void CreateGraph(tModule* Module, TNotifyEvent OnChange);
    // The touched band's knob takes the dragged pixels, the low one never above the high one.
    void GraphChanged(TChannelForm& Form);
};

// The layout the compressor, de-esser and side-chain compressor forms share: the transfer curve
// on the left, the gain-reduction meter, the envelope at the bottom right and the make-up gain
// slider at the right edge, on the controllers Bindings names.
struct tCompressorBindings {
    uint8_t Band = 0;                    // of the knobs, meter and slider
    uint8_t OnBand = 0;                  // of the on button
    std::string ModeCaption = "Compressor";
    TColor32 PointColour = 0;
    float AttackMin = 0.0005f, AttackMax = 0.1f;
    float ReleaseMin = 0.01f, ReleaseMax = 10.0f;
    bool HasKnee = true;                 // knee button, make-up gain slider and readout
};

class tCompressorLayout {
public:
    virtual ~tCompressorLayout() = default;

    tPXBevel32* CompressorBevel = nullptr;
    tPXBevel32* EnvelopeBevel = nullptr;
    // The point templates, named by the form (CompControlPointButton, DeEsserControlPointButton).
    tPXButton32* ControlPointButton = nullptr;
    tPXButton32* ControlPointTouchedButton = nullptr;
    tPXLabel32* GateModeLabel = nullptr;
    tPXButton32* OnButton = nullptr;
    tRotary32* ThresholdKnob = nullptr;
    tRotary32* RatioKnob = nullptr;
    tPXButton32* KneeButton = nullptr;       // none on the de-esser
    tRotary32* AttackKnob = nullptr;
    tRotary32* ReleaseKnob = nullptr;
    tVSlider32* MakeupGainSlider = nullptr;  // none on the de-esser
    tPXLabel32* MakeupGainReadout = nullptr; // none on the de-esser
    tHMeter32* DynInputHMeter = nullptr;     // "input meter/left"
    tVMeter32* DynamicsGRMeter194 = nullptr;

    tCompressorGraph* CompressorGraph = nullptr;
    tEnvelopeGraph* EnvelopeGraph = nullptr;

    void OnButtonChange(TObject* Sender);
    void ThresholdKnobChange(TObject* Sender);
    void RatioKnobChange(TObject* Sender);
    void KneeButtonChange(TObject* Sender);
    void AttackKnobChange(TObject* Sender);
    void ReleaseKnobChange(TObject* Sender);
    void MakeupGainSliderTouch(TObject* Sender);
    void MakeupGainSliderRelease(TObject* Sender);
    void MakeupGainSliderValueChange(TObject* Sender);
    void MakeupGainReadoutValueChange(TObject* Sender);
    void CompressorGraphChanged(TObject* Sender);
    void EnvelopeGraphChanged(TObject* Sender);

protected:
    // The controls, in the form's constructor; PointName names the point templates.
    void CreateLayout(TChannelForm& Form, const tCompressorBindings& Bindings, const std::string& PointName);
    // The graphs over their bevels and the slider's look, in the form's create handler.
    void CreateGraphs();

private:
    TChannelForm* FForm = nullptr;
};

// The form of a channel's first dynamics section in compressor mode, on band 0.
class TCompressorGraphicsForm : public TChannelForm, public tCompressorLayout {
public:
    explicit TCompressorGraphicsForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 749, DesignedClientHeight = 235;

    void FormCreate(TObject* Sender) override;
};

// The side of the graphics forms' construction the dynamics graph window and the other forms
// share: size, colour and the touch form's title and close controls put away.
void SetUpGraphicsForm(TChannelForm& Form, const std::string& Name, int32_t Width, int32_t Height);

} // namespace zx
