/*
 * Shows and edits the gate through knobs that hold the controller values. A value arriving at a
 * knob runs that knob's handler, which hands its curve value to the transfer curve or the
 * envelope. A drag on a curve runs the other way: the graph reports the touched point and the
 * distance, and the matching knob is stepped. The range slider is unbound and works through the
 * range knob and the range readout. The constructor makes the controls, FormCreate makes the two
 * curves, and SetChannel must run for the filters graph to exist.
 */
#include "expanded_forms/forms/GateGraphics.h"

#include <cmath>
#include <initializer_list>

#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/EnvelopeGraphs.h"
#include "ui/FiltersInteractive.h"
#include "ui/FormControls.h"
#include "ui/GateGraphs.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// The band and parameter numbers go into the controls' message headers, and SetChannel looks up
// the mode controller with the same pair, so a change here moves both.
constexpr uint8_t GgGateBand = 3;
constexpr uint8_t GgParOn = 2, GgParRange = 10, GgParMode = 11, GgParThreshold = 14, GgParAttack = 17, GgParRelease = 18,
                  GgParHold = 19, GgParLabels = 58;

} // namespace

// The graphs do not exist yet while the controls are made, which is why the knob and button
// handlers test their graph pointer before using it.
TGateGraphicsForm::TGateGraphicsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetUpGraphicsForm(*this, "GateGraphicsForm", DesignedClientWidth, DesignedClientHeight);
    GateBevel = MakeControl<tPXBevel32>(this, "GateBevel", "", 3, 2, 257, 212);
    EnvelopeBevel = MakeControl<tPXBevel32>(this, "EnvelopeBevel", "", 408, 146, 297, 67);
    // The bevels mark where FormCreate puts the two curves, so they get an empty touch rectangle
    // of their own.
    for (tPXBevel32* b : {GateBevel, EnvelopeBevel}) b->TouchRect = {};
    GateControlPointButton = MakeControlPointTemplate(*this, "GateControlPointButton", 0xFFD0D0D0);
    GateControlPointTouchedButton = MakeControlPointTemplate(*this, "GateControlPointTouchedButton", 0xFFD38D2B);

    GateModeLabel = MakeGraphicsLabel(*this, "GateModeLabel", "Gate", 408, 4, 120, 16,
                                      GraphicsHeader(GgParMode, GgGateBand), true);
    GateModeLabel->Font().SetSize(10);
    OnButton = MakeGraphicsButton(*this, "OnButton", GraphicsHeader(GgParOn, GgGateBand),
                                  [this](TObject* S) { OnButtonChange(S); });
    ThresholdKnob = MakeGraphicsKnob(*this, "ThresholdKnob", GraphicsHeader(GgParThreshold, GgGateBand), -60, 0, cv_Lin,
                                     [this](TObject* S) { ThresholdKnobValueChange(S); });
    // The range is held as a positive figure from 0 to 90, while the slider below runs from -90 to
    // 0; the slider handlers flip the sign.
    RangeKnob = MakeGraphicsKnob(*this, "RangeKnob", GraphicsHeader(GgParRange, GgGateBand), 0, 90, cv_Lin,
                                 [this](TObject* S) { RangeKnobValueChange(S); });
    AttackKnob = MakeGraphicsKnob(*this, "AttackKnob", GraphicsHeader(GgParAttack, GgGateBand), 0.00005f, 0.1f,
                                  cv_RevLog10, [this](TObject* S) { AttackKnobChange(S); });
    // The time knobs span wide ratios, 1 to 1000 here (0.002 to 2.0), and so share a logarithmic
    // curve where threshold and range are linear.
    HoldKnob = MakeGraphicsKnob(*this, "HoldKnob", GraphicsHeader(GgParHold, GgGateBand), 0.002f, 2.0f, cv_RevLog10,
                                [this](TObject* S) { HoldKnobChange(S); });
    ReleaseKnob = MakeGraphicsKnob(*this, "ReleaseKnob", GraphicsHeader(GgParRelease, GgGateBand), 0.005f, 5.0f,
                                   cv_RevLog10, [this](TObject* S) { ReleaseKnobChange(S); });

    RangeSlider = MakeGraphicsSlider(*this, "RangeSlider", 315, 15, 21, 191, 0, -90, 0);
    RangeSlider->OnTouch = [this](TObject* S) { RangeSliderTouch(S); };
    RangeSlider->OnRelease = [this](TObject* S) { RangeSliderRelease(S); };
    RangeSlider->OnChange = [this](TObject* S) { RangeSliderChange(S); };
    RangeSlider->OnValueChange = [this](TObject* S) { RangeSliderValueChange(S); };
    RangeReadout = MakeGraphicsLabel(*this, "RangeReadout", "40.0", 338, 15, 36, 13, GraphicsHeader(GgParRange, GgGateBand),
                                     true);
    // The readout is bound to the same parameter as RangeKnob, and its value change is what brings
    // a controller value back to the unbound slider.
    RangeReadout->OnValueChange = [this](TObject* S) { RangeReadoutValueChange(S); };
    MakeGraphicsLabel(*this, "", "range", 312, 212, 30, 12, GraphicsHeader(GgParLabels, 0), false);
    MakeGraphicsLabel(*this, "", "key", 409, 30, 30, 12, GraphicsHeader(GgParLabels, 0), false);
    DynInputHMeter194 = MakeInputMeter(*this, "DynInputHMeter194", 46, 221, 196, 6);

    // "gate HP freq" and "gate LP freq": the graph's first band is the low-pass.
    tGraphicsFilters::Create(*this, 3, 2);
    LowIsBand0 = false;
}

void TGateGraphicsForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    SetUpGraphicsSlider(*RangeSlider, *RangeReadout, false);
    // Both graphs borrow the control point pictures of the two template buttons, so the templates
    // must be made before this runs.
    GateGraph = CreateGateGraph(*GateBevel, GateControlPointButton->Glyphs(), GateControlPointTouchedButton->Glyphs());
    GateGraph->OnChange = [this](TObject* S) { GateGraphChanged(S); };
    EnvelopeGraph = CreateEnvelopeGraph(*EnvelopeBevel, true, GateControlPointButton->Glyphs(),
                                        GateControlPointTouchedButton->Glyphs());
    EnvelopeGraph->OnChange = [this](TObject* S) { EnvelopeGraphChanged(S); };
    // The graphs start from what the knobs hold.
    ThresholdKnobValueChange(ThresholdKnob);
    RangeKnobValueChange(RangeKnob);
    AttackKnobChange(AttackKnob);
    HoldKnobChange(HoldKnob);
    ReleaseKnobChange(ReleaseKnob);
    OnButtonChange(OnButton);
}

// The old filters graph goes before the base class switches channel. With no channel the form is
// left without a filters graph.
void TGateGraphicsForm::SetChannel(tChannel* aChannel) {
    FreeGraph(*this);
    TChannelForm::SetChannel(aChannel);
    ReadoutsActive = false;
    if (!aChannel) return;
    tModule* gate = aChannel->FindModule(mtDynamics, 1);
    CreateGraph(gate, [this](TObject* S) { FiltersGraphChanged(S); });
    // The mode names the caption; a mode this form does not serve leaves it.
    if (const tController* mode = gate ? gate->FindController(GgGateBand, GgParMode) : nullptr) {
        // The mode is a float, so it is rounded before the exact comparisons: 0.98 counts as 1 and
        // gives "Ducker".
        const float m = std::nearbyint(mode->OutputValue);
        if (m == 0) GateModeLabel->SetCaption("Gate");
        else if (m == 1) GateModeLabel->SetCaption("Ducker");
    }
}

// One switch governs both curves, so they are turned on or off together.
void TGateGraphicsForm::OnButtonChange(TObject*) {
    const bool on = OnButton->Value() != 0;
    if (GateGraph) GateGraph->SetOn(on);
    if (EnvelopeGraph) EnvelopeGraph->SetOn(on);
}

void TGateGraphicsForm::ThresholdKnobValueChange(TObject*) {
    if (GateGraph) GateGraph->SetThreshold(ThresholdKnob->CurveValue());
}

void TGateGraphicsForm::RangeKnobValueChange(TObject*) {
    if (GateGraph) GateGraph->SetRange(RangeKnob->CurveValue());
}

void TGateGraphicsForm::AttackKnobChange(TObject*) {
    if (EnvelopeGraph) EnvelopeGraph->SetAttack(AttackKnob->CurveValue());
}

void TGateGraphicsForm::HoldKnobChange(TObject*) {
    if (EnvelopeGraph) EnvelopeGraph->SetHold(HoldKnob->CurveValue());
}

void TGateGraphicsForm::ReleaseKnobChange(TObject*) {
    if (EnvelopeGraph) EnvelopeGraph->SetRelease(ReleaseKnob->CurveValue());
}

void TGateGraphicsForm::RangeSliderTouch(TObject*) { RangeSlider->SetGlyphIndex(1); }

void TGateGraphicsForm::RangeSliderRelease(TObject*) { RangeSlider->SetGlyphIndex(0); }

void TGateGraphicsForm::RangeSliderChange(TObject*) {
    // The slider shows the range downwards from 0; the controller holds it positive.
    RangeKnob->SetCurveValue(std::fabs(RangeSlider->CurveValue()));
    // The change goes out under the knob's binding, so the knob must take the value first: a
    // slider at -40 sets the knob to 40 and 40 is sent.
    ControllerChange(RangeKnob);
}

void TGateGraphicsForm::RangeSliderValueChange(TObject*) { PlaceReadoutBesideKnob(*RangeSlider, *RangeReadout); }

// The base handling of the readout comes first, then the slider follows with the sign turned: an
// output of 40 puts it at -40. Without a controller the slider stays where it is.
void TGateGraphicsForm::RangeReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    if (const tController* range = RangeReadout->TagController) RangeSlider->SetCurveValue(-range->OutputValue);
}

// Point 0 is the threshold; a drag reported for another index changes nothing.
void TGateGraphicsForm::GateGraphChanged(TObject*) {
    if (GateGraph->TouchedIndex == 0) StepGraphicsKnob(*this, ThresholdKnob, GateGraph->DragDistance);
}

// The point numbers run in envelope order, attack, hold, release. If the graph numbers its points
// differently, these cases must change with it.
void TGateGraphicsForm::EnvelopeGraphChanged(TObject*) {
    switch (EnvelopeGraph->TouchedIndex) {
    case 0: StepGraphicsKnob(*this, AttackKnob, EnvelopeGraph->DragDistance); break;
    case 1: StepGraphicsKnob(*this, HoldKnob, EnvelopeGraph->DragDistance); break;
    case 2: StepGraphicsKnob(*this, ReleaseKnob, EnvelopeGraph->DragDistance); break;
    default: break;
    }
}

// SetChannel hands this handler to each new filters graph; the work is done by the shared filter
// code, which gets the form as argument.
void TGateGraphicsForm::FiltersGraphChanged(TObject*) { GraphChanged(*this); }

} // namespace zx
