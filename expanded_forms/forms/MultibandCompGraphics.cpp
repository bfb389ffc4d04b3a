/*
 * Builds a form with three compressor bands and keeps each band's graphs in step with its
 * controls. The constructor makes the knobs, sliders, keys and meters; FormCreate later puts the
 * graphs on the bevels and loads them from the knobs. Knob handlers write to the graphs, while a
 * drag on a graph steps a knob, so the knobs hold the values and the graphs display them. The
 * arrays share one index per band, and the handlers capture that index. Graph pointers stay null
 * until FormCreate, so code that may run earlier checks them first.
 */
#include "expanded_forms/forms/MultibandCompGraphics.h"

#include <string>

#include "ui/CompressorGraphs.h"
#include "ui/EnvelopeGraphs.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Parameter numbers, which GraphicsHeader joins with a controller band to address a control. The
// section's on key, the knee and the captions pass 0 as the band, which is also the low band's
// number, so only the parameter tells their headers from the low band's.
constexpr uint8_t MgParBandOn = 3, MgParOn = 2, MgParGain = 9, MgParReduction = 12, MgParThreshold = 14, MgParKnee = 15,
                  MgParRatio = 16, MgParAttack = 17, MgParRelease = 18, MgParLabels = 58;
// Band N's places (index N - 1): the curve's and envelope's bevels, the slider, its readout and
// the band on key.
struct MgtBandPlaces {
    // All five are left edges; the tops and sizes are the same for every band and stand in the
    // constructor.
    int32_t Curve, Envelope, Slider, Readout, OnKey;
};
// Envelope, readout and slider adjoin without gaps: in the first entry the envelope runs from 533
// for 167 to 700, the readout from there for 26 to 726, where the slider begins. Moving one means
// moving its neighbours.
constexpr std::array<MgtBandPlaces, 3> MgBandPlaces{{{511, 533, 726, 700, 509}, {257, 280, 473, 447, 256}, {3, 26, 219, 193, 2}}};
// Same order as MgBandPlaces, so a title and its place must be moved together.
const char* const MgBandTitles[] = {"hi", "mid", "lo"};

} // namespace

// Creates every control except the graphs, which need the bevels and the control point glyphs made
// here and so wait for FormCreate.
tMultibandCompGraphicsForm::tMultibandCompGraphicsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetUpGraphicsForm(*this, "MultibandCompGraphicsForm", DesignedClientWidth, DesignedClientHeight);
    // The two templates lend their glyphs to all the graphs, one for a resting control point and
    // one for a touched point.
    CompControlPointButton = MakeControlPointTemplate(*this, "CompControlPointButton", 0xFFD0D0D0);
    CompControlPointTouchedButton = MakeControlPointTemplate(*this, "CompControlPointTouchedButton", 0xFF64D148);
    OnButton = MakeGraphicsButton(*this, "OnButton", GraphicsHeader(MgParOn, 0), [this](TObject* S) { OnButtonChange(S); });
    KneeButton = MakeGraphicsButton(*this, "KneeButton", GraphicsHeader(MgParKnee, 0),
                                    [this](TObject* S) { KneeButtonChange(S); });
    KneeButton->SetCurveMax(2);
    const uint32_t labels = GraphicsHeader(MgParLabels, 0);
    for (int32_t i = 0; i < Bands; ++i) {
        const size_t k = static_cast<size_t>(i);
        const std::string n = std::to_string(i + 1);
        // The name number, the controller band and the place differ: index 0 gives names with "1",
        // controller band 1 and left edge 511, while index 2 gives names with "3", controller band
        // 0 and left edge 3.
        const uint8_t b = ControllerBands[k];
        const MgtBandPlaces& at = MgBandPlaces[k];
        const int32_t x = at.Curve;
        CompressorBevels[k] = MakeControl<tPXBevel32>(this, "Compressor" + n + "Bevel", "", x, 0, 211, 150);
        EnvelopeBevels[k] = MakeControl<tPXBevel32>(this, "Envelope" + n + "Bevel", "", at.Envelope, 172, 167, 60);
        // The bevels mark where the graphs go; their own touch area is emptied because dragging
        // belongs to the graphs.
        CompressorBevels[k]->TouchRect = {};
        EnvelopeBevels[k]->TouchRect = {};
        ThresholdKnobs[k] = MakeGraphicsKnob(*this, "Threshold" + n + "Knob", GraphicsHeader(MgParThreshold, b), -60, 0,
                                             cv_Lin, [this, i](TObject*) { ThresholdKnobChange(i); });
        RatioKnobs[k] = MakeGraphicsKnob(*this, "Ratio" + n + "Knob", GraphicsHeader(MgParRatio, b), 1, 50, cv_Log2,
                                         [this, i](TObject*) { RatioKnobChange(i); });
        AttackKnobs[k] = MakeGraphicsKnob(*this, "Attack" + n + "Knob", GraphicsHeader(MgParAttack, b), 0.0005f, 0.1f,
                                          cv_RevLog10, [this, i](TObject*) { AttackKnobChange(i); });
        ReleaseKnobs[k] = MakeGraphicsKnob(*this, "Release" + n + "Knob", GraphicsHeader(MgParRelease, b), 0.01f, 10.0f,
                                           cv_RevLog10, [this, i](TObject*) { ReleaseKnobChange(i); });
        tVSlider32* s = MakeGraphicsSlider(*this, "MakeupGain" + n + "Slider", at.Slider, 147, 16, 72,
                                           GraphicsHeader(MgParGain, b), 0, 40);
        // A move of the slider goes out through ControllerChange, while a change of its value only
        // moves the readout along.
        s->OnTouch = [this](TObject* S) { MakeupGainSliderTouch(S); };
        s->OnRelease = [this](TObject* S) { MakeupGainSliderRelease(S); };
        s->OnChange = [this](TObject* S) { ControllerChange(S); };
        s->OnValueChange = [this, i](TObject*) { MakeupGainSliderValueChange(i); };
        MakeupGainSliders[k] = s;
        MakeupGainReadouts[k] = MakeGraphicsLabel(*this, "MakeupGain" + n + "Readout", "0.0", at.Readout, 172, 26, 13,
                                                  GraphicsHeader(MgParGain, b), true);
        MakeupGainReadouts[k]->SetAlignment(taRightJustify);
        MakeupGainReadouts[k]->OnValueChange = [this, i](TObject*) { MakeupGainReadoutValueChange(i); };
        tPXButton32* on = MakeButton(this, "BandOn" + n + "Button", "", at.OnKey, 170, 22, 22, true);
        on->SetColor(0x404040);
        on->SetBorderSize(1);
        on->SetNumGlyphs(2);
        on->SetActiveColour(0x00D0FF);
        on->MessageHeader = GraphicsHeader(MgParBandOn, b);
        on->OnChange = [this](TObject* S) { BandOnButtonChange(S); };
        on->OnValueChange = [this](TObject* S) { BandOnButtonValueChange(S); };
        BandOnButtons[k] = on;
        // "GR meter 1" for band 0, "GR meter 3" for band 1, "GR meter 2" for band 2.
        GRMeters[k] = MakeReductionMeter(*this, "DynamicsGR" + n + "Meter110", x + 232, 20, 5, 112,
                                         GraphicsHeader(MgParReduction, b), true);
        InputMeters[k] = MakeInputMeter(*this, "DynInput" + n + "HMeter130", x + 45, 158, 132, 5);
        MakeGraphicsLabel(*this, "", "gain", x + 212, 221, 24, 12, labels, false);
        // Right-aligned under the meter, so that the high band's stays inside the form.
        MakeGraphicsLabel(*this, "", "GR", x + 220, 134, 18, 12, labels, false)->SetAlignment(taRightJustify);
        MakeGraphicsLabel(*this, "", "on", x + 2, 194, 20, 12, labels, false);
    }
    // Each line stands 8 past the right edge of a band's reduction meter: the low band's ends at 3
    // + 232 + 5 = 240, the middle one's at 257 + 232 + 5 = 494.
    for (int32_t x : {248, 502}) {
        auto* sep = MakeControl<tPXBevel32>(this, "", "", x, 0, 1, DesignedClientHeight);
        sep->SetColor(0x505050);
        sep->SetBorderSize(0);
        sep->TouchRect = {};
    }
}

// Builds the graphs band by band and gives them their first values; until this has run, the knob
// handlers have nothing to write to.
void tMultibandCompGraphicsForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    for (int32_t i = 0; i < Bands; ++i) {
        const size_t k = static_cast<size_t>(i);
        // The readouts stand left of the sliders here.
        SetUpGraphicsSlider(*MakeupGainSliders[k], *MakeupGainReadouts[k], true);
        tCompressorGraph* g =
            CreateCompressorGraph(*CompressorBevels[k], CompControlPointButton->Glyphs(), CompControlPointTouchedButton->Glyphs());
        g->OnChange = [this, i](TObject*) { CompressorGraphChanged(i); };
        g->SetTitle(MgBandTitles[k]);
        CompressorGraphs[k] = g;
        tEnvelopeGraph* e = CreateEnvelopeGraph(*EnvelopeBevels[k], false, CompControlPointButton->Glyphs(),
                                                CompControlPointTouchedButton->Glyphs());
        e->OnChange = [this, i](TObject*) { EnvelopeGraphChanged(i); };
        // Both graphs must be stored before the knob handlers are called below, as those skip a
        // null entry and the starting values would be lost.
        EnvelopeGraphs[k] = e;
        // The graphs start from what the knobs hold.
        ThresholdKnobChange(i);
        RatioKnobChange(i);
        AttackKnobChange(i);
        ReleaseKnobChange(i);
    }
    // Called after the loop because one knee feeds all three curves; inside it, the bands not yet
    // built would be missed.
    KneeButtonChange(KneeButton);
    IndicateBandsOn();
}

// The base class takes the channel first, so that the keys are read after whatever it changes in
// them.
void tMultibandCompGraphicsForm::SetChannel(tChannel* aChannel) {
    TChannelForm::SetChannel(aChannel);
    IndicateBandsOn();
}

// A band draws as on only when both keys are set: with the section on and band keys 1, 0, 1 the
// middle band alone is off, and with the section off all three are.
void tMultibandCompGraphicsForm::IndicateBandsOn() {
    const bool section = OnButton->Value() != 0;
    for (size_t k = 0; k < Bands; ++k) {
        const bool on = section && BandOnButtons[k]->Value() != 0;
        if (CompressorGraphs[k]) CompressorGraphs[k]->SetOn(on);
        if (EnvelopeGraphs[k]) EnvelopeGraphs[k]->SetOn(on);
    }
}

// The only place that sets a curve's threshold, so a change from any source has to reach the knob
// to be drawn. The other three knob handlers work the same way for their values.
void tMultibandCompGraphicsForm::ThresholdKnobChange(int32_t Index) {
    const auto k = static_cast<size_t>(Index);
    if (CompressorGraphs[k]) CompressorGraphs[k]->SetThreshold(ThresholdKnobs[k]->CurveValue());
}

void tMultibandCompGraphicsForm::RatioKnobChange(int32_t Index) {
    const auto k = static_cast<size_t>(Index);
    if (CompressorGraphs[k]) CompressorGraphs[k]->SetRatio(RatioKnobs[k]->CurveValue());
}

void tMultibandCompGraphicsForm::AttackKnobChange(int32_t Index) {
    const auto k = static_cast<size_t>(Index);
    if (EnvelopeGraphs[k]) EnvelopeGraphs[k]->SetAttack(AttackKnobs[k]->CurveValue());
}

void tMultibandCompGraphicsForm::ReleaseKnobChange(int32_t Index) {
    const auto k = static_cast<size_t>(Index);
    if (EnvelopeGraphs[k]) EnvelopeGraphs[k]->SetRelease(ReleaseKnobs[k]->CurveValue());
}

// Puts the readout back beside the slider's handle after the value has moved it.
void tMultibandCompGraphicsForm::MakeupGainSliderValueChange(int32_t Index) {
    const auto k = static_cast<size_t>(Index);
    PlaceReadoutBesideKnob(*MakeupGainSliders[k], *MakeupGainReadouts[k]);
}

// The readout is updated first and placed afterwards, so that its position is worked out with the
// new text.
void tMultibandCompGraphicsForm::MakeupGainReadoutValueChange(int32_t Index) {
    ReadoutValueChange(MakeupGainReadouts[static_cast<size_t>(Index)]);
    MakeupGainSliderValueChange(Index);
}

// Turns a drag into knob steps: control point 0 moves the threshold, 1 the ratio, and any other
// index does nothing. The curve isn't altered here; that is left to the knob's handler. The band's
// graph must exist, which holds as the graph itself makes the call.
void tMultibandCompGraphicsForm::CompressorGraphChanged(int32_t Index) {
    const auto k = static_cast<size_t>(Index);
    const tCompressorGraph& g = *CompressorGraphs[k];
    if (g.TouchedIndex == 0) StepGraphicsKnob(*this, ThresholdKnobs[k], g.DragDistance);
    else if (g.TouchedIndex == 1) StepGraphicsKnob(*this, RatioKnobs[k], g.DragDistance);
}

// Point 0 steps the attack and point 2 the release; point 1 has no knob, so dragging it changes
// nothing here.
void tMultibandCompGraphicsForm::EnvelopeGraphChanged(int32_t Index) {
    const auto k = static_cast<size_t>(Index);
    const tEnvelopeGraph& e = *EnvelopeGraphs[k];
    if (e.TouchedIndex == 0) StepGraphicsKnob(*this, AttackKnobs[k], e.DragDistance);
    else if (e.TouchedIndex == 2) StepGraphicsKnob(*this, ReleaseKnobs[k], e.DragDistance);
}

void tMultibandCompGraphicsForm::OnButtonChange(TObject*) { IndicateBandsOn(); }

// Copies the shared knee to every curve that exists, passing over those not yet created.
void tMultibandCompGraphicsForm::KneeButtonChange(TObject*) {
    for (tCompressorGraph* g : CompressorGraphs)
        if (g) g->SetKnee(KneeButton->Value());
}

void tMultibandCompGraphicsForm::BandOnButtonChange(TObject* Sender) {
    // The band's colours change at once, before the model echoes the key.
    IndicateBandsOn();
    ControllerChange(Sender);
}

// Covers changes of the key's value that don't come from a press; it redraws without sending
// anything, unlike BandOnButtonChange.
void tMultibandCompGraphicsForm::BandOnButtonValueChange(TObject*) { IndicateBandsOn(); }

// Glyph 1 shows the slider as held until MakeupGainSliderRelease returns it to glyph 0; a sender
// that isn't a slider is ignored.
void tMultibandCompGraphicsForm::MakeupGainSliderTouch(TObject* Sender) {
    if (auto* s = dynamic_cast<tVSlider32*>(Sender)) s->SetGlyphIndex(1);
}

void tMultibandCompGraphicsForm::MakeupGainSliderRelease(TObject* Sender) {
    if (auto* s = dynamic_cast<tVSlider32*>(Sender)) s->SetGlyphIndex(0);
}

} // namespace zx
