#pragma once
// The building blocks the Tamblor compressor model frames share: their size, knobs with curved
// tracks, readouts, switches, read-only value texts, meters and threshold marks, and the controls
// every model's frame has.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/VantleFrames.h"
#include "foundation/Globals_ControlIDs.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

inline constexpr int32_t CompFrameWidth = 765, CompFrameHeight = 60, CompKnobSize = 27, CompButtonSize = 18;
// The meters' places leave room for six legs, their scales and the gain-reduction scale left of
// the on switch.
inline constexpr int32_t CompInMeterLeft = 28, CompGRMeterLeft = 44, CompOnLeft = 78;
inline constexpr TColor CompChosenTextColour = 0x0000FF;
inline constexpr TColor CompGRColour = 0x00A5FF;

constexpr uint32_t CompDyn1(uint8_t Parameter, uint8_t Band = 0) { return SectionHeader(Parameter, mtTamblorDyn1, Band); }

inline TChannelForm* CompOwningForm(const TComponent* Frame) {
    for (TComponent* c = Frame ? Frame->Owner() : nullptr; c; c = c->Owner())
        if (auto* form = dynamic_cast<TChannelForm*>(c)) return form;
    return nullptr;
}
inline void CompForwardSetReadout(const TComponent& Frame, tPXLabel32* Readout, tPXLabel32* UnitLabel) {
    if (TChannelForm* f = CompOwningForm(&Frame); f && Readout) f->SetReadout(*Readout, UnitLabel);
}

// The frame is a compressor model's or a dynamics-2 model's: both hand changes to the owning form.
inline tRotary32* CompKnob(auto& Frame, const char* Name, int32_t L, uint32_t Header, tCurveType Curve,
                float Min, float Max) {
    auto* r = PlaceControl<tRotary32>(Frame, Name, L, 6, CompKnobSize, CompKnobSize, Header);
    r->SetColor(clNone);
    // The range first: a curve type is only taken over a range.
    r->SetCurveMin(Min);
    r->SetCurveMax(Max);
    r->SetCurveType(Curve);
    r->SetCurvedTrack(true);
    r->OnChange = [&Frame](TObject* S) { Frame.ControllerChange(S); };
    return r;
}

inline tPXLabel32* CompReadout(TTouchFrame& Frame, const char* Name, int32_t L, uint32_t Header, TNotifyEvent OnValue) {
    tPXLabel32* r = PlaceLabel(Frame, Name, L, 8, 30, 12, "", Header);
    r->SetAlignment(taRightJustify);
    r->Font().SetColor(clWhite);
    r->OnValueChange = std::move(OnValue);
    return r;
}

inline tPXButton32* CompSwitch(auto& Frame, const char* Name, int32_t L, int32_t T_, uint32_t Header) {
    tPXButton32* b = PlaceKey(Frame, Name, L, T_, CompButtonSize, CompButtonSize, Header, "", 0x00D0FF);
    b->SetLatching(true);
    b->OnChange = [&Frame](TObject* S) { Frame.ControllerChange(S); };
    return b;
}

// A read-only text of a pair or set: disabled, so it draws in its disabled colour.
inline tPXLabel32* CompChoice(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, const char* Text,
                   uint32_t Header = 0, TNotifyEvent OnValue = {}) {
    tPXLabel32* l = PlaceLabel(Frame, Name, L, T_, 34, 10, Text, Header);
    l->SetEnabled(false);
    l->SetDisabledColour(clSilver);
    l->OnValueChange = std::move(OnValue);
    return l;
}

inline tVMeter32* CompMeter(TTouchFrame& Frame, const char* Name, int32_t L, int32_t W, uint32_t Header, bool Visible) {
    auto* m = PlaceControl<tVMeter32>(Frame, Name, L, 4, W, 44, Header, Visible);
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    return m;
}

inline tVSlider32* CompThresholdMark(TTouchFrame& Frame, const char* Name, uint32_t Header) {
    auto* s = PlaceControl<tVSlider32>(Frame, Name, CompInMeterLeft - 4, 4, 16, 44, Header);
    s->TouchRect = {};
    s->SetCurveMin(-60);
    s->SetCurveMax(0);
    s->SetCurveType(cv_Lin);
    return s;
}


// What every model's frame has: meters, marks, the on switch, mix, type caption and the link switch.
struct tCompCommonControls {
    tPXBevel32* BackgroundImage;
    tPXButton32* VantleOnButton;
    tVMeter32 *DynamicsInMeter51, *LeftDynamicsInMeter51, *RightDynamicsInMeter51, *SurroundDynamicsInMeter;
    tPXLabel32* InputLabel;
    tVMeter32 *DynamicsGRMeter38, *SurroundGRMeter38x4;
    tPXLabel32 *GRMeterLabel1, *GRMeterLabel2, *GRMeterLabel3, *GRMeterLabel4;
    tVSlider32 *VantleCompExpIndicator, *VantleGateExpIndicator;
    tRotary32* CompMix;
    tPXLabel32 *CompMixReadout, *MixReadoutLabel, *VantleCompTypeLabel;
    tPXButton32* CompLinkButton;
    tPXLabel32* CompLinkButtonLabel;
};
// Without the link switch (WithLink false) both link fields stay empty.
tCompCommonControls CompCommonControls(TVantleExpCompressorFrame& Frame, const char* TypeCaption, uint32_t ThresholdMark,
                                       bool WithLink = true);

// Of the text labels for values 0, 1, ... (the first is bound to the controller), the one for the
// controller's rounded value draws red and the others in Other; the marker, when given, stands
// 1 pixel below the chosen label's top. A value without a label, or no controller, changes nothing.
void SetMultipleTextReadout(std::initializer_list<tPXLabel32*> Labels, tIndicator32* Marker,
                            TColor Other = clSilver);

// A knob column: the knob, its readout right of it, the unit label after the readout and the
// caption below. A readout without its own handler goes to the owning form's ReadoutValueChange.
struct tCompColumn {
    tRotary32* Knob;
    tPXLabel32 *Readout, *Unit;
};
template <class TFrame>
tCompColumn CompKnobColumn(TFrame& Frame, const char* KnobName, const char* ReadoutName, const char* UnitName, int32_t L,
                           uint32_t Header, tCurveType Curve, float Min, float Max, const char* UnitText,
                           const char* Caption, TNotifyEvent OnReadout = {}) {
    tCompColumn c{};
    c.Knob = CompKnob(Frame, KnobName, L, Header, Curve, Min, Max);
    if (!OnReadout) OnReadout = [&Frame](TObject* S) { Frame.ReadoutValueChange(S); };
    c.Readout = CompReadout(Frame, ReadoutName, L + 28, Header, std::move(OnReadout));
    c.Unit = PlaceLabel(Frame, UnitName, L + 59, 10, 18, 10, UnitText);
    PlaceLabel(Frame, "", L + 28, 22, 40, 10, Caption);
    return c;
}

// A readout whose value the owning form formats, the unit label with it.
inline TNotifyEvent CompFormattedReadout(const TComponent& Frame, tPXLabel32* const& Readout, tPXLabel32* const& Unit) {
    return [&Frame, &Readout, &Unit](TObject*) { CompForwardSetReadout(Frame, Readout, Unit); };
}

// The marker beside a chosen text: a small red arrow pointing right at it.
void DrawChoiceMarker(tIndicator32& Marker);

// A three-step switch with its "slow", "medium", "fast" texts and the marker beside the chosen
// one, laid out from Left; the first text is bound to TextHeader.
struct tCompSpeedSet {
    tPXButton32* Button;
    tPXLabel32* Texts[3];
    tIndicator32* Marker;
};
template <class TFrame>
tCompSpeedSet CompSpeedSet(TFrame& Frame, const char* ButtonName, const char* const (&TextNames)[3], const char* MarkerName,
                           const char* Caption, int32_t Left, uint32_t ButtonHeader, uint32_t TextHeader,
                           TNotifyEvent OnText, TColor OtherText = clSilver) {
    tCompSpeedSet s{};
    s.Button = CompSwitch(Frame, ButtonName, Left, 10, ButtonHeader);
    s.Button->SetCurveMax(2);
    PlaceLabel(Frame, "", Left - 4, 32, 40, 10, Caption);
    const char* captions[] = {"slow", "medium", "fast"};
    for (int32_t i = 0; i < 3; ++i) {
        s.Texts[i] = CompChoice(Frame, TextNames[i], Left + 36, 8 + 11 * i, captions[i]);
        s.Texts[i]->SetDisabledColour(OtherText);
    }
    s.Texts[0]->MessageHeader = TextHeader;
    s.Texts[0]->OnValueChange = std::move(OnText);
    s.Marker = PlaceControl<tIndicator32>(Frame, MarkerName, Left + 29, 9, 6, 7);
    DrawChoiceMarker(*s.Marker);
    return s;
}

// The filter section of a model's frame: high-pass ("low") and low-pass ("high") knobs of
// Module, the on switch with its off/on texts and the place of the filter curve.
class tCompFilterSection {
public:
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

    void HiFilterReadoutValueChange(TObject* Sender);
    void LoFilterReadoutValueChange(TObject* Sender);
    void FiltersOnReadoutValueChange(TObject* Sender);

protected:
    // OtherText: the colour of the text not chosen.
    template <class TFrame> void MakeFilterSection(TFrame& Frame, uint8_t Module, TColor OtherText = clSilver) {
        FFrame = &Frame;
        FOtherText = OtherText;
        const tCompColumn hi = CompKnobColumn(Frame, "HiFilterFreq", "HiFilterReadout", "HiFilterReadoutLabel", 610,
                                              SectionHeader(5, Module, 1), cv_Log2, 20, 20000, "Hz", "low",
                                              [this](TObject* S) { HiFilterReadoutValueChange(S); });
        const tCompColumn lo = CompKnobColumn(Frame, "LoFilterFreq", "LoFilterReadout", "LoFilterReadoutLabel", 685,
                                              SectionHeader(5, Module, 0), cv_Log2, 20, 20000, "kHz", "high",
                                              [this](TObject* S) { LoFilterReadoutValueChange(S); });
        HiFilterFreq = hi.Knob;
        HiFilterReadout = hi.Readout;
        HiFilterReadoutLabel = hi.Unit;
        LoFilterFreq = lo.Knob;
        LoFilterReadout = lo.Readout;
        LoFilterReadoutLabel = lo.Unit;
        FiltersOnButton = CompSwitch(Frame, "FiltersOnButton", 560, 8, SectionHeader(3, Module));
        PlaceLabel(Frame, "FilterLabel", 557, 28, 30, 10, "filter");
        FiltersOffReadout = CompChoice(Frame, "FiltersOffReadout", 582, 6, "off", SectionHeader(3, Module),
                                       [this](TObject* S) { FiltersOnReadoutValueChange(S); });
        FiltersOnReadout = CompChoice(Frame, "FiltersOnReadout", 582, 17, "on");
        if (OtherText != clSilver)
            for (tPXLabel32* l : {FiltersOffReadout, FiltersOnReadout}) l->SetDisabledColour(OtherText);
        FiltersGraphVantleIndicator = PlaceControl<tIndicator32>(Frame, "FiltersGraphVantleIndicator", 620, 42, 130, 15);
        FiltersGraphVantleIndicator->SetColor(clBlack);
        FiltersGraphVantleIndicator->SetBorderSize(1);
    }

private:
    const TComponent* FFrame = nullptr;
    TColor FOtherText = clSilver;
};

// A model's frame: the controls every model's frame has, and the meters, marks and meter labels
// the view asks of it, which are the same for every model.
class TVantleExpCompModelFrame : public TVantleExpCompressorFrame, public tCompCommonControls {
public:
    explicit TVantleExpCompModelFrame(TComponent* AOwner) : TVantleExpCompressorFrame(AOwner), tCompCommonControls{} {}

    void GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter, tVMeter32*& RightInputMeter,
                   tVMeter32*& SurroundInputMeter) override;
    void GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) override;
    void GetThresholdIndicators(tVSlider32*& CompIndicator, tVSlider32*& GateIndicator) override;
    void MoveMeterLabels(int32_t GRPos) override;

protected:
    // Builds the shared controls; the frame's name and size are set first.
    void TakeCommonControls(const char* TypeCaption, uint32_t ThresholdMark, bool WithLink = true) {
        static_cast<tCompCommonControls&>(*this) = CompCommonControls(*this, TypeCaption, ThresholdMark, WithLink);
    }
};

} // namespace zx
