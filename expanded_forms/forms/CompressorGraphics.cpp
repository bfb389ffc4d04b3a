/*
 * Builds the compressor graphics window and the parts it shares with other graphics forms: hidden
 * knobs and buttons, labels, meters, sliders and a filter section. The hidden controls hold the
 * parameter values, and their value handlers push those values into the graphs. A drag on a graph
 * travels the other way: it steps the matching knob and hands that knob to the form's
 * ControllerChange. The layout has to be created first, because the graphs are built on its bevels
 * from its control point glyphs and then seeded from its knobs.
 */
#include "expanded_forms/forms/CompressorGraphics.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

#include "foundation/Channel.h"
#include "foundation/Module.h"
#include "platform/Bitmap32.h"
#include "ui/CompressorGraphs.h"
#include "ui/EnvelopeGraphs.h"
#include "ui/FiltersInteractive.h"
#include "ui/FormControls.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr int32_t CgPointSize = 14;
// Pixels added on all four sides of a slider's bounds to make its touch area larger than the drawn
// control.
constexpr int32_t CgSliderTouchMargin = 12;
constexpr TColor CgGraphicsTrackColour = 0x404040;
constexpr TColor CgReductionColour = 0x00A5FF;
// Parameter numbers, passed to GraphicsHeader together with a band number. A control and its
// readout that are given the same pair carry the same message header.
constexpr uint8_t CgParFrequency = 5, CgParMeter = 48, CgParLabels = 58;
constexpr uint8_t CgParOn = 2, CgParGain = 9, CgParReduction = 12, CgParThreshold = 14, CgParKnee = 15, CgParRatio = 16,
                  CgParAttack = 17, CgParRelease = 18;

// Buttons and labels that only show or hold a value take no touch.
void CgNoTouch(tIndicator32& C) { C.TouchRect = {}; }

} // namespace

// ==== What the graphics forms make alike ====

TGlyphStrip ControlPointGlyph(TColor32 Colour) {
    // The centre lies at 6.5 in both directions because the size is even. Pixels up to 3.5 away
    // are dark, those up to 6.6 take the given colour, and the rest stay transparent. Pixel (0, 6)
    // has a squared distance of 42.5, under the limit of 43.56, so it is coloured; corner (0, 0)
    // has 84.5 and stays clear.
    auto b = std::make_shared<TBitmap32>(CgPointSize, CgPointSize);
    b->Clear(clTransparent32);
    // A ring two pixels wide around a dark centre, by distance from the middle.
    const float c = (CgPointSize - 1) / 2.0f;
    for (int32_t y = 0; y < CgPointSize; ++y)
        for (int32_t x = 0; x < CgPointSize; ++x) {
            const float d2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (d2 <= 3.5f * 3.5f) b->SetPixel(x, y, 0xFF202020);
            else if (d2 <= 6.6f * 6.6f) b->SetPixel(x, y, Colour);
        }
    // Blending makes the cleared corners let the graph show through instead of painting a square.
    b->DrawMode = dmBlend;
    return b;
}

// The button is never meant to be seen or pressed: it is hidden, disabled and has an empty touch
// area. It serves as a named holder for a glyph, which the graph makers later read through
// Glyphs().
tPXButton32* MakeControlPointTemplate(TChannelForm& Form, const std::string& Name, TColor32 Colour) {
    tPXButton32* b = MakeButton(&Form, Name, "", 0, 0, CgPointSize, CgPointSize, false);
    b->SetGlyphs(ControlPointGlyph(Colour));
    b->SetVisible(false);
    b->SetEnabled(false);
    CgNoTouch(*b);
    return b;
}

// The knob stays hidden and works as the store for one parameter, with the graph as its visible
// face. The OnChange handler keeps a reference to the form, so the form has to outlive the knob.
// OnValueChange may be empty, as it is for the filter knobs.
tRotary32* MakeGraphicsKnob(TChannelForm& Form, const std::string& Name, uint32_t Header, float Min, float Max,
                            tCurveType Curve, TNotifyEvent OnValueChange) {
    auto* r = MakeControl<tRotary32>(&Form, Name, "", 0, 0, 27, 27);
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->MessageHeader = Header;
    r->OnChange = [&Form](TObject* S) { Form.ControllerChange(S); };
    r->OnValueChange = std::move(OnValueChange);
    r->SetVisible(false);
    return r;
}

// The hidden counterpart of MakeGraphicsKnob for switched parameters, with the same two handlers
// and the same need for the form to outlive it.
tPXButton32* MakeGraphicsButton(TChannelForm& Form, const std::string& Name, uint32_t Header,
                                TNotifyEvent OnValueChange) {
    tPXButton32* b = MakeButton(&Form, Name, "", 0, 0, 22, 22, true);
    b->MessageHeader = Header;
    b->OnChange = [&Form](TObject* S) { Form.ControllerChange(S); };
    b->OnValueChange = std::move(OnValueChange);
    b->SetVisible(false);
    return b;
}

// Readout picks the larger white text used for values; otherwise the label gets the smaller silver
// text used for fixed captions. Either kind takes no touch, so a finger on it is left to other
// controls.
tPXLabel32* MakeGraphicsLabel(TChannelForm& Form, const std::string& Name, const std::string& Caption, int32_t Left,
                              int32_t Top, int32_t Width, int32_t Height, uint32_t Header, bool Readout) {
    auto* l = MakeControl<tPXLabel32>(&Form, Name, Caption, Left, Top, Width, Height);
    l->SetColor(clNone);
    l->SetBorderSize(0);
    l->Font().SetColor(Readout ? clWhite : clSilver);
    l->Font().SetSize(Readout ? 8 : 7);
    l->MessageHeader = Header;
    CgNoTouch(*l);
    return l;
}

tVSlider32* MakeGraphicsSlider(TChannelForm& Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                               int32_t Height, uint32_t Header, float Min, float Max) {
    auto* s = MakeControl<tVSlider32>(&Form, Name, "", Left, Top, Width, Height);
    s->SetColor(clNone);
    s->SetCurveMin(Min);
    s->SetCurveMax(Max);
    s->SetCurveType(cv_Lin);
    s->MessageHeader = Header;
    return s;
}

// Makes the meter together with its printed scale, placed on the side that ScaleLeft picks.
tVMeter32* MakeReductionMeter(TChannelForm& Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                              int32_t Height, uint32_t Header, bool ScaleLeft) {
    auto* m = MakeControl<tVMeter32>(&Form, Name, "", Left, Top, Width, Height);
    m->SetGradPositions({});
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->SetInverted(true);
    m->SetColour(0, CgReductionColour);
    m->MessageHeader = Header;
    CgNoTouch(*m);
    const char* scale[] = {"0", "6", "12", "18"};
    for (int32_t i = 0; i < 4; ++i) {
        // The marks sit at quarters of the height, so the bottom end, which has no label, would be
        // 24 on this scale. With Top 18 and Height 196 the labels start at 14, 63, 112 and 161.
        // The offset of 4 roughly centres the 10 pixel label on its mark, and on either side a gap
        // of 2 pixels separates it from the meter.
        tPXLabel32* l = MakeGraphicsLabel(Form, "", scale[i], ScaleLeft ? Left - 16 : Left + Width + 2,
                                          Top - 4 + i * Height / 4, 14, 10, GraphicsHeader(CgParLabels, 0), false);
        if (ScaleLeft) l->SetAlignment(taRightJustify);
    }
    return m;
}

tHMeter32* MakeInputMeter(TChannelForm& Form, const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                          int32_t Height) {
    auto* m = MakeControl<tHMeter32>(&Form, Name, "", Left, Top, Width, Height);
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    m->MessageHeader = GraphicsHeader(CgParMeter, 0);
    CgNoTouch(*m);
    return m;
}

// Gives the slider its plain look and a touch area that also covers the readout beside it. The
// area is computed once from the current bounds and readout width, so it has to be set again if
// either changes.
void SetUpGraphicsSlider(tVSlider32& Slider, const tPXLabel32& Readout, bool ReadoutLeft) {
    Slider.AutoSize = false;
    Slider.TrackColour = CgGraphicsTrackColour;
    Slider.SetGradPositions({});
    Slider.TrackEndMark = 0;
    Slider.SetTrackWidth(3);
    Slider.Mark1Pos = 0;
    Slider.Mark2Pos = 0;
    Slider.FlashPos = 0;
    // For a slider at 676, 15 of 21 by 191 with a 36 pixel readout on the right, the area becomes
    // 664 to 745 across and 3 to 218 down.
    TRect r = Slider.BoundsRect();
    r.Left -= CgSliderTouchMargin;
    r.Top -= CgSliderTouchMargin;
    r.Right += CgSliderTouchMargin;
    r.Bottom += CgSliderTouchMargin;
    if (ReadoutLeft) r.Left -= Readout.Width();
    else r.Right += Readout.Width();
    Slider.TouchRect = r;
}

// Only the vertical position follows the slider's knob; the readout keeps its designed left edge.
void PlaceReadoutBesideKnob(const tVSlider32& Slider, tPXLabel32& Readout) {
    Readout.SetTop(Slider.Top() + Slider.GlyphTop() - 1);
}

// Moves a knob by a drag distance in raw steps and reports it to the form. A step from 250 by 10
// ends at 255. The form is told even when the limit left the value unchanged, and a null knob is
// ignored.
void StepGraphicsKnob(TChannelForm& Form, tIndicator32* Knob, int32_t Distance) {
    if (!Knob) return;
    // The knob keeps its raw value within 0..255.
    Knob->SetValue(std::clamp(Knob->Value() + Distance, 0, 255));
    Form.ControllerChange(Knob);
}

// The form fills the two labels separately, then the unit is joined to the number. SetReadout has
// to come first, because the unit is appended to whatever caption the readout holds at that point.
void ShowFrequencyReadout(TChannelForm& Form, tPXLabel32& Readout, tPXLabel32& UnitLabel) {
    Form.SetReadout(Readout, &UnitLabel);
    Readout.SetCaption(Readout.Caption() + " " + UnitLabel.Caption());
}

// ---- The filter section ----

void tGraphicsFilters::Create(TChannelForm& Form, uint8_t LoBand, uint8_t HiBand) {
    // Has to run before CreateGraph, which reads the indicator's size and the four point glyphs
    // made here.
    FiltersGraphIndicator = MakeControl<tIndicator32>(&Form, "FiltersGraphIndicator", "", 409, 45, 207, 55);
    FiltersGraphIndicator->SetColor(0x181818);
    CgNoTouch(*FiltersGraphIndicator);
    LoFilterKnob = MakeGraphicsKnob(Form, "LoFilterKnob", GraphicsHeader(CgParFrequency, LoBand), 20, 20000, cv_Log2, {});
    HiFilterKnob = MakeGraphicsKnob(Form, "HiFilterKnob", GraphicsHeader(CgParFrequency, HiBand), 20, 20000, cv_Log2, {});
    // A hidden work label shared by both frequency readouts: it only receives the unit before that
    // is joined to the number, so it needs no message header.
    FreqUnitLabel = MakeGraphicsLabel(Form, "FreqUnitLabel", "", 0, 0, 30, 12, 0, true);
    FreqUnitLabel->SetVisible(false);
    LoFilterFreqReadout = MakeGraphicsLabel(Form, "LoFilterFreqReadout", "", 409, 102, 70, 13,
                                            GraphicsHeader(CgParFrequency, LoBand), true);
    HiFilterFreqReadout = MakeGraphicsLabel(Form, "HiFilterFreqReadout", "", 546, 102, 70, 13,
                                            GraphicsHeader(CgParFrequency, HiBand), true);
    HiFilterFreqReadout->SetAlignment(taRightJustify);
    // The handler captures this object as well as the form, so the filter section must stay at its
    // address for as long as the labels can call back.
    LoFilterFreqReadout->OnValueChange = [this, &Form](TObject*) {
        ShowFrequencyReadout(Form, *LoFilterFreqReadout, *FreqUnitLabel);
    };
    HiFilterFreqReadout->OnValueChange = [this, &Form](TObject*) {
        ShowFrequencyReadout(Form, *HiFilterFreqReadout, *FreqUnitLabel);
    };
    // The graph's own band colours.
    DynLoFilterControlPointButton = MakeControlPointTemplate(Form, "DynLoFilterControlPointButton", 0xFFB0B0B0);
    DynLoFilterControlPointTouchedButton =
        MakeControlPointTemplate(Form, "DynLoFilterControlPointTouchedButton", 0xFFFC02E7);
    DynHiFilterControlPointButton = MakeControlPointTemplate(Form, "DynHiFilterControlPointButton", 0xFFB0B0B0);
    DynHiFilterControlPointTouchedButton =
        MakeControlPointTemplate(Form, "DynHiFilterControlPointTouchedButton", 0xFFFD5E11);
}

// The form's record of the last pressed control is cleared before the graph is freed, otherwise it
// would point at a destroyed object. With no graph the call does nothing, so it may be repeated.
void tGraphicsFilters::FreeGraph(TChannelForm& Form) {
    if (!FiltersGraph) return;
    if (Form.LastControlPressed == FiltersGraph) Form.LastControlPressed = nullptr;
    FiltersGraph->Free();
    FiltersGraph = nullptr;
}

// LowIsBand0 decides which pair of glyphs stands for the graph's band 0, and GraphChanged uses the
// same flag to map a touch back. Free an existing graph with FreeGraph first, because the pointer
// is overwritten here.
void tGraphicsFilters::CreateGraph(tModule* Module, TNotifyEvent OnChange) {
    tPXButton32* band0 = LowIsBand0 ? DynLoFilterControlPointButton : DynHiFilterControlPointButton;
    tPXButton32* band0Touched = LowIsBand0 ? DynLoFilterControlPointTouchedButton : DynHiFilterControlPointTouchedButton;
    tPXButton32* band1 = LowIsBand0 ? DynHiFilterControlPointButton : DynLoFilterControlPointButton;
    tPXButton32* band1Touched = LowIsBand0 ? DynHiFilterControlPointTouchedButton : DynLoFilterControlPointTouchedButton;
    // The drawing area is inset by 6 pixels left and right and uses the full height: an indicator
    // of 207 by 55 gives 6 to 201 across and 0 to 55 down.
    const TRect graph{6, 0, FiltersGraphIndicator->Width() - 6, FiltersGraphIndicator->Height()};
    // The graph takes its second band's bitmaps first.
    FiltersGraph = CreateFiltersInteractive(Module, band1Touched->Glyphs(), band1->Glyphs(), band0Touched->Glyphs(),
                                            band0->Glyphs(), graph, *FiltersGraphIndicator);
    // The maker can return no graph, in which case no handler is attached and GraphChanged returns
    // at once.
    if (FiltersGraph) FiltersGraph->OnChange = std::move(OnChange);
}

// Turns a drag on the filter graph into a new knob value. A negative BandTouched means no band is
// held, so nothing changes.
void tGraphicsFilters::GraphChanged(TChannelForm& Form) {
    if (!FiltersGraph || FiltersGraph->BandTouched < 0) return;
    // Comparing the two truths covers both band orders. With LowIsBand0 false, touching band 1
    // gives false == false, so the low filter is meant; touching band 0 then gives the high one.
    const bool low = (FiltersGraph->BandTouched == 0) == LowIsBand0;
    tRotary32* knob = low ? LoFilterKnob : HiFilterKnob;
    // Raw values can be compared directly because both knobs have the same 20 to 20000 range and
    // curve. With the low knob at 100, a drag of 40 and the high knob at 120, the low one reaches
    // 140 and is then held at 120.
    int32_t v = std::clamp(knob->Value() + FiltersGraph->DragDistance, 0, 255);
    // The low filter never passes the high one; they may meet.
    if (low) v = std::min(v, HiFilterKnob->Value());
    else v = std::max(v, LoFilterKnob->Value());
    knob->SetValue(v);
    Form.ControllerChange(knob);
}

// ==== The compressor layout ====

void tCompressorLayout::CreateLayout(TChannelForm& Form, const tCompressorBindings& B, const std::string& PointName) {
    // The form is kept for the graph and readout handlers, which run long after this call.
    FForm = &Form;
    const uint8_t b = B.Band;
    CompressorBevel = MakeControl<tPXBevel32>(&Form, "CompressorBevel", "", 3, 2, 277, 215);
    EnvelopeBevel = MakeControl<tPXBevel32>(&Form, "EnvelopeBevel", "", 408, 146, 209, 67);
    for (tPXBevel32* bevel : {CompressorBevel, EnvelopeBevel}) CgNoTouch(*bevel);
    ControlPointButton = MakeControlPointTemplate(Form, PointName + "ControlPointButton", 0xFFD0D0D0);
    ControlPointTouchedButton = MakeControlPointTemplate(Form, PointName + "ControlPointTouchedButton", B.PointColour);

    GateModeLabel = MakeGraphicsLabel(Form, "GateModeLabel", B.ModeCaption, 408, 4, 120, 16,
                                      GraphicsHeader(CgParLabels, 0), true);
    GateModeLabel->Font().SetSize(10);
    // The on switch has its own band number in the bindings, separate from the band used by the
    // other parameters.
    OnButton = MakeGraphicsButton(Form, "OnButton", GraphicsHeader(CgParOn, B.OnBand),
                                  [this](TObject* S) { OnButtonChange(S); });
    ThresholdKnob = MakeGraphicsKnob(Form, "ThresholdKnob", GraphicsHeader(CgParThreshold, b), -60, 0, cv_Lin,
                                     [this](TObject* S) { ThresholdKnobChange(S); });
    RatioKnob = MakeGraphicsKnob(Form, "RatioKnob", GraphicsHeader(CgParRatio, b), 1, 50, cv_Log2,
                                 [this](TObject* S) { RatioKnobChange(S); });
    // HasKnee governs both the knee button here and the makeup gain slider with its readout below.
    // A layout without it has none of the three, which is why the later code tests those pointers
    // before use.
    if (B.HasKnee) {
        KneeButton = MakeGraphicsButton(Form, "KneeButton", GraphicsHeader(CgParKnee, b),
                                        [this](TObject* S) { KneeButtonChange(S); });
        KneeButton->SetCurveMax(2);
    }
    AttackKnob = MakeGraphicsKnob(Form, "AttackKnob", GraphicsHeader(CgParAttack, b), B.AttackMin, B.AttackMax,
                                  cv_RevLog10, [this](TObject* S) { AttackKnobChange(S); });
    ReleaseKnob = MakeGraphicsKnob(Form, "ReleaseKnob", GraphicsHeader(CgParRelease, b), B.ReleaseMin, B.ReleaseMax,
                                   cv_RevLog10, [this](TObject* S) { ReleaseKnobChange(S); });
    if (B.HasKnee) {
        MakeupGainSlider = MakeGraphicsSlider(Form, "MakeupGainSlider", 676, 15, 21, 191, GraphicsHeader(CgParGain, b), 0, 40);
        MakeupGainSlider->OnTouch = [this](TObject* S) { MakeupGainSliderTouch(S); };
        MakeupGainSlider->OnRelease = [this](TObject* S) { MakeupGainSliderRelease(S); };
        MakeupGainSlider->OnChange = [&Form](TObject* S) { Form.ControllerChange(S); };
        MakeupGainSlider->OnValueChange = [this](TObject* S) { MakeupGainSliderValueChange(S); };
        MakeupGainReadout = MakeGraphicsLabel(Form, "MakeupGainReadout", "0.0", 699, 15, 36, 13,
                                              GraphicsHeader(CgParGain, b), true);
        MakeupGainReadout->OnValueChange = [this](TObject* S) { MakeupGainReadoutValueChange(S); };
        MakeGraphicsLabel(Form, "", "gain", 676, 212, 30, 12, GraphicsHeader(CgParLabels, 0), false);
    }
    DynInputHMeter = MakeInputMeter(Form, "DynInputHMeter", 46, 221, 196, 6);
    DynamicsGRMeter194 = MakeReductionMeter(Form, "DynamicsGRMeter194", 321, 18, 6, 196, GraphicsHeader(CgParReduction, b));
    MakeGraphicsLabel(Form, "", "GR", 317, 218, 20, 12, GraphicsHeader(CgParLabels, 0), false);
}

// Needs a finished layout. Before this call the knob handlers find no graph and do nothing, so a
// value that arrived earlier reaches the graphs only through the calls at the end.
void tCompressorLayout::CreateGraphs() {
    if (MakeupGainSlider) SetUpGraphicsSlider(*MakeupGainSlider, *MakeupGainReadout, false);
    CompressorGraph = CreateCompressorGraph(*CompressorBevel, ControlPointButton->Glyphs(), ControlPointTouchedButton->Glyphs());
    CompressorGraph->OnChange = [this](TObject* S) { CompressorGraphChanged(S); };
    EnvelopeGraph = CreateEnvelopeGraph(*EnvelopeBevel, false, ControlPointButton->Glyphs(), ControlPointTouchedButton->Glyphs());
    EnvelopeGraph->OnChange = [this](TObject* S) { EnvelopeGraphChanged(S); };
    // The graphs start from what the knobs hold.
    ThresholdKnobChange(ThresholdKnob);
    RatioKnobChange(RatioKnob);
    if (KneeButton) KneeButtonChange(KneeButton);
    AttackKnobChange(AttackKnob);
    ReleaseKnobChange(ReleaseKnob);
    OnButtonChange(OnButton);
}

// One switch drives both graphs; any nonzero value counts as on.
void tCompressorLayout::OnButtonChange(TObject*) {
    const bool on = OnButton->Value() != 0;
    if (CompressorGraph) CompressorGraph->SetOn(on);
    if (EnvelopeGraph) EnvelopeGraph->SetOn(on);
}

// The graph receives the value on the knob's curve, between -60 and 0, not the raw position. The
// ratio, attack and release handlers work alike.
void tCompressorLayout::ThresholdKnobChange(TObject*) {
    if (CompressorGraph) CompressorGraph->SetThreshold(ThresholdKnob->CurveValue());
}

void tCompressorLayout::RatioKnobChange(TObject*) {
    if (CompressorGraph) CompressorGraph->SetRatio(RatioKnob->CurveValue());
}

// Unlike the knobs, the button hands over its raw value, which serves as the knee setting itself.
void tCompressorLayout::KneeButtonChange(TObject*) {
    if (CompressorGraph && KneeButton) CompressorGraph->SetKnee(KneeButton->Value());
}

void tCompressorLayout::AttackKnobChange(TObject*) {
    if (EnvelopeGraph) EnvelopeGraph->SetAttack(AttackKnob->CurveValue());
}

void tCompressorLayout::ReleaseKnobChange(TObject*) {
    if (EnvelopeGraph) EnvelopeGraph->SetRelease(ReleaseKnob->CurveValue());
}

// The slider shows its second glyph while it is held; the release handler puts the first one back.
void tCompressorLayout::MakeupGainSliderTouch(TObject*) {
    if (MakeupGainSlider) MakeupGainSlider->SetGlyphIndex(1);
}

void tCompressorLayout::MakeupGainSliderRelease(TObject*) {
    if (MakeupGainSlider) MakeupGainSlider->SetGlyphIndex(0);
}

void tCompressorLayout::MakeupGainSliderValueChange(TObject*) {
    if (MakeupGainSlider && MakeupGainReadout) PlaceReadoutBesideKnob(*MakeupGainSlider, *MakeupGainReadout);
}

// The form writes the text first, then the readout is set beside the slider's knob. The second
// call ignores its sender, so passing the readout instead of the slider does no harm.
void tCompressorLayout::MakeupGainReadoutValueChange(TObject* Sender) {
    FForm->ReadoutValueChange(Sender);
    MakeupGainSliderValueChange(Sender);
}

// Point 0 moves the threshold and point 1 the ratio. The graph's own settings are not written
// here; they come from the knob handlers, so the knob remains the one source of the value.
void tCompressorLayout::CompressorGraphChanged(TObject*) {
    switch (CompressorGraph->TouchedIndex) {
    case 0: StepGraphicsKnob(*FForm, ThresholdKnob, CompressorGraph->DragDistance); break;
    case 1: StepGraphicsKnob(*FForm, RatioKnob, CompressorGraph->DragDistance); break;
    default: break;
    }
}

// Point 0 is the attack and point 2 the release. Point 1 has no parameter and falls to the
// default, so dragging it changes nothing.
void tCompressorLayout::EnvelopeGraphChanged(TObject*) {
    switch (EnvelopeGraph->TouchedIndex) {
    case 0: StepGraphicsKnob(*FForm, AttackKnob, EnvelopeGraph->DragDistance); break;
    case 2: StepGraphicsKnob(*FForm, ReleaseKnob, EnvelopeGraph->DragDistance); break;
    default: break;
    }
}

// ==== The forms ====

void SetUpGraphicsForm(TChannelForm& Form, const std::string& Name, int32_t Width, int32_t Height) {
    Form.SetName(Name);
    // A part of the dynamics graph window: no title bar and no close key of its own.
    Form.KeepDesignedStyle = true;
    // The minimum sizes are lifted before the client size is set at the end, so they cannot hold
    // the form larger than the width and height asked for.
    Form.Constraints.MinWidth = 0;
    Form.Constraints.MinHeight = 0;
    // Controls the form does not have are null and skipped; the others are both hidden and
    // disabled.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{Form.TitleLabel1, Form.TitleLabel2, Form.Separator_Bevel,
                                                              Form.CloseButton, Form.ResizeButton, Form.ResizeLeftButton})
        if (c) {
            c->SetVisible(false);
            c->SetEnabled(false);
        }
    Form.SetColor(clBlack);
    Form.SetClientWidth(Width);
    Form.SetClientHeight(Height);
}

TCompressorGraphicsForm::TCompressorGraphicsForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetUpGraphicsForm(*this, "CompressorGraphicsForm", DesignedClientWidth, DesignedClientHeight);
    tCompressorBindings b;
    // Only the point colour is set here; the bands, ranges and captions stay at the defaults of
    // the bindings.
    b.PointColour = 0xFF64D148;
    CreateLayout(*this, b, "Comp");
}

// The controls already exist from the constructor. The graphs are added after the inherited
// FormCreate has run, and take their first values from the knobs.
void TCompressorGraphicsForm::FormCreate(TObject* Sender) {
    TChannelForm::FormCreate(Sender);
    AllowButtonTouch = true;
    AllowFaderTouch = true;
    CreateGraphs();
}

} // namespace zx
