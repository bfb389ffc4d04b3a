/*
 * Builds the controls that the compressor model frames share and answers the view's requests for
 * them. CompCommonControls places them on a frame and returns their pointers by value;
 * TakeCommonControls copies that set into the frame. Until then the getters hand out null pointers
 * and MoveMeterLabels must not be called, since it uses them unchecked. Value changes of the
 * filter section go to the owning channel form for numbers, or to SetMultipleTextReadout, which
 * recolours a set of texts from the controller bound to the first.
 */
#include "expanded_forms/forms/VantleExpCompParts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/Controller.h"
#include "platform/Bitmap32.h"

namespace zx {

void SetMultipleTextReadout(std::initializer_list<tPXLabel32*> Labels, tIndicator32* Marker, TColor Other) {
    const std::vector<tPXLabel32*> labels(Labels);
    if (labels.empty() || !labels.front()) return;
    const tController* c = TChannelForm::BoundController(labels.front());
    if (!c) return;
    const long v = std::lround(c->OutputValue);
    // The sign test comes before the cast to size_t, which would turn -1 into a huge index. With
    // two labels, 1.4 rounds to 1 and picks the second, while 2 has no label and is ignored.
    // Values above 4 are refused however many labels are given.
    if (v < 0 || v > 4 || static_cast<size_t>(v) >= labels.size() || !labels[static_cast<size_t>(v)]) return;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i]) labels[i]->SetDisabledColour(i == static_cast<size_t>(v) ? CompChosenTextColour : Other);
    if (Marker) Marker->SetTop(labels[static_cast<size_t>(v)]->Top() + 1);
}


void DrawChoiceMarker(tIndicator32& Marker) {
    // The arrow is drawn once for the size the control has now, so a later resize needs a new
    // call.
    const int32_t w = Marker.Width(), h = Marker.Height();
    auto g = std::make_shared<TBitmap32>(w, h);
    g->Clear(clTransparent32);
    for (int32_t y = 0; y < h; ++y) {
        // Rows widen by two pixels towards the middle and then narrow again. For the 6 by 7 marker
        // of CompSpeedSet they are 1, 3, 5, 6, 5, 3 and 1 pixels wide; the middle one would be 7
        // but is cut to the control's width.
        const int32_t half = std::min(y, h - 1 - y);
        g->FillRect({0, y, std::min(w, 1 + 2 * half), y + 1}, Color32(CompChosenTextColour));
    }
    Marker.SetColor(clNone);
    Marker.SetBorderSize(0);
    Marker.SetGlyphShared(false);
    Marker.SetNumGlyphs(1);
    Marker.SetGlyphs(g);
}

tCompCommonControls CompCommonControls(TVantleExpCompressorFrame& Frame, const char* TypeCaption, uint32_t ThresholdMark,
                                       bool WithLink) {
    // Value-initialised, so that the link pointers are null when the function returns early.
    tCompCommonControls c{};
    c.BackgroundImage = PlaceBackground(Frame, CompFrameWidth, CompFrameHeight);
    c.BackgroundImage->SetName("BackgroundImage");

    // Input meters with the threshold marks over them, then the gain reduction.
    c.DynamicsInMeter51 = CompMeter(Frame, "DynamicsInMeter51", CompInMeterLeft, 8, CompDyn1(48), true);
    // The pair covers x 26 to 38 and the single meter 28 to 36, both centred on 32. As they
    // overlap, only the single one starts visible.
    c.LeftDynamicsInMeter51 = CompMeter(Frame, "LeftDynamicsInMeter51", CompInMeterLeft - 2, 5, CompDyn1(48), false);
    c.RightDynamicsInMeter51 = CompMeter(Frame, "RightDynamicsInMeter51", CompInMeterLeft + 5, 5, CompDyn1(52), false);
    c.SurroundDynamicsInMeter = CompMeter(Frame, "SurroundDynamicsInMeter", CompInMeterLeft, 4, 0, false);
    c.InputLabel = PlaceLabel(Frame, "InputLabel", CompInMeterLeft - 10, 48, 30, 10, "input");
    // Both marks span x 24 to 40, enough to cross the single meter and the pair. Only the
    // compressor's parameter varies by model.
    c.VantleCompExpIndicator = CompThresholdMark(Frame, "VantleCompExpIndicator", ThresholdMark);
    c.VantleGateExpIndicator = CompThresholdMark(Frame, "VantleGateExpIndicator", SectionHeader(14, mtTamblorDyn2));
    c.DynamicsGRMeter38 = CompMeter(Frame, "DynamicsGRMeter38", CompGRMeterLeft, 7, CompDyn1(12), true);
    c.DynamicsGRMeter38->SetInverted(true);
    c.DynamicsGRMeter38->SetColour(0, CompGRColour);
    c.SurroundGRMeter38x4 = CompMeter(Frame, "SurroundGRMeter38x4", CompGRMeterLeft, 4, CompDyn1(12), false);
    c.SurroundGRMeter38x4->SetInverted(true);
    const char* scale[] = {"0", "6", "12", "18"};
    tPXLabel32** scaleLabels[] = {&c.GRMeterLabel1, &c.GRMeterLabel2, &c.GRMeterLabel3, &c.GRMeterLabel4};
    const char* scaleNames[] = {"GRMeterLabel1", "GRMeterLabel2", "GRMeterLabel3", "GRMeterLabel4"};
    for (int32_t i = 0; i < 4; ++i) {
        *scaleLabels[i] = PlaceLabel(Frame, scaleNames[i], CompGRMeterLeft + (i < 2 ? 8 : 7), 4 + 11 * i, 12, 9, scale[i]);
        (*scaleLabels[i])->Font().SetSize(5);
    }
    PlaceLabel(Frame, "GRLabel", CompGRMeterLeft, 48, 16, 10, "GR");

    c.VantleOnButton = CompSwitch(Frame, "VantleOnButton", CompOnLeft, 10, CompDyn1(2));
    PlaceLabel(Frame, "OnLabel", CompOnLeft + 2, 30, 20, 10, "on");
    c.VantleCompTypeLabel = PlaceTitle(Frame, "VantleCompTypeLabel", CompOnLeft, 46, 96, 12, TypeCaption);
    c.VantleCompTypeLabel->SetAlignment(taLeftJustify);

    c.CompMix = CompKnob(Frame, "CompMix", 100, CompDyn1(71), cv_Lin, 0, 1);
    // The handler captures the frame and not c, a local whose reference would dangle after the
    // return.
    c.CompMixReadout = CompReadout(Frame, "CompMixReadout", 128, CompDyn1(71), [&Frame](TObject* S) { Frame.ReadoutValueChange(S); });
    c.MixReadoutLabel = PlaceLabel(Frame, "MixReadoutLabel", 159, 10, 18, 10, "%");
    PlaceLabel(Frame, "", 128, 22, 40, 10, "mix");

    if (!WithLink) return c;
    // Shown by the dynamics view for stereo busses only.
    c.CompLinkButton = CompSwitch(Frame, "CompLinkButton", 175, 38, CompDyn1(63));
    c.CompLinkButton->SetVisible(false);
    c.CompLinkButton->SetEnabled(false);
    c.CompLinkButtonLabel = PlaceLabel(Frame, "CompLinkButtonLabel", 195, 42, 30, 10, "link");
    c.CompLinkButtonLabel->SetVisible(false);
    c.CompLinkButtonLabel->SetEnabled(false);
    return c;
}

// Does nothing until MakeFilterSection has set FFrame, from which the owning form is searched
// upwards.
void tCompFilterSection::HiFilterReadoutValueChange(TObject*) {
    if (FFrame) CompForwardSetReadout(*FFrame, HiFilterReadout, HiFilterReadoutLabel);
}
void tCompFilterSection::LoFilterReadoutValueChange(TObject*) {
    if (FFrame) CompForwardSetReadout(*FFrame, LoFilterReadout, LoFilterReadoutLabel);
}
void tCompFilterSection::FiltersOnReadoutValueChange(TObject*) {
    // The off text comes first because it carries the binding and stands for value 0. Passing
    // FOtherText keeps the colour given at build time; the default would turn the other text
    // silver.
    SetMultipleTextReadout({FiltersOffReadout, FiltersOnReadout}, nullptr, FOtherText);
}

void TVantleExpCompModelFrame::GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter,
                                         tVMeter32*& RightInputMeter, tVMeter32*& SurroundInputMeter) {
    MonoInputMeter = DynamicsInMeter51;
    LeftInputMeter = LeftDynamicsInMeter51;
    RightInputMeter = RightDynamicsInMeter51;
    SurroundInputMeter = SurroundDynamicsInMeter;
}

void TVantleExpCompModelFrame::GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) {
    MonoGRMeter = DynamicsGRMeter38;
    SurroundGRMeter = SurroundGRMeter38x4;
}

void TVantleExpCompModelFrame::GetThresholdIndicators(tVSlider32*& CompIndicator, tVSlider32*& GateIndicator) {
    CompIndicator = VantleCompExpIndicator;
    GateIndicator = VantleGateExpIndicator;
}

// GRPos is an absolute left edge here, not an offset.
void TVantleExpCompModelFrame::MoveMeterLabels(int32_t GRPos) {
    // The caption is 30 pixels wide, so this leaves a gap of 2 before the meter.
    if (SurroundDynamicsInMeter->Visible()) InputLabel->SetLeft(SurroundDynamicsInMeter->Left() - 32);
    GRMeterLabel1->SetLeft(GRPos);
    GRMeterLabel2->SetLeft(GRPos);
    // The two-digit texts stand one pixel further left, as when built: 52 for "0" and "6", 51 for
    // "12" and "18".
    GRMeterLabel3->SetLeft(GRPos - 1);
    GRMeterLabel4->SetLeft(GRPos - 1);
}

} // namespace zx
