#include "expanded_forms/forms/VantleExpCompRMSFram.h"

#include <cmath>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "expanded_forms/forms/ExpDynamicsFrames.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

namespace {

constexpr int32_t CompFrameWidth = 765, CompFrameHeight = 60, CompKnobSize = 27, CompButtonSize = 18;
constexpr TColor CompChosenTextColour = 0x0000FF;
constexpr TColor CompGRColour = 0x00A5FF;

constexpr uint32_t CompDyn1(uint8_t Parameter, uint8_t Band = 0) { return SectionHeader(Parameter, mtTamblorDyn1, Band); }

TChannelForm* CompOwningForm(const TComponent* Frame) {
    for (TComponent* c = Frame ? Frame->Owner() : nullptr; c; c = c->Owner())
        if (auto* form = dynamic_cast<TChannelForm*>(c)) return form;
    return nullptr;
}
void CompForwardSetReadout(const TComponent& Frame, tPXLabel32* Readout, tPXLabel32* UnitLabel) {
    if (TChannelForm* f = CompOwningForm(&Frame); f && Readout) f->SetReadout(*Readout, UnitLabel);
}

tRotary32* CompKnob(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, uint32_t Header, tCurveType Curve,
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

tPXLabel32* CompReadout(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, uint32_t Header, TNotifyEvent OnValue) {
    tPXLabel32* r = PlaceLabel(Frame, Name, L, 8, 30, 12, "", Header);
    r->SetAlignment(taRightJustify);
    r->Font().SetColor(clWhite);
    r->OnValueChange = std::move(OnValue);
    return r;
}

tPXButton32* CompSwitch(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, int32_t T_, uint32_t Header) {
    tPXButton32* b = PlaceKey(Frame, Name, L, T_, CompButtonSize, CompButtonSize, Header, "", 0x00D0FF);
    b->SetLatching(true);
    b->OnChange = [&Frame](TObject* S) { Frame.ControllerChange(S); };
    return b;
}

// A read-only text of a pair or set: disabled, so it draws in its disabled colour.
tPXLabel32* CompChoice(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, int32_t T_, const char* Text,
                   uint32_t Header = 0, TNotifyEvent OnValue = {}) {
    tPXLabel32* l = PlaceLabel(Frame, Name, L, T_, 34, 10, Text, Header);
    l->SetEnabled(false);
    l->SetDisabledColour(clSilver);
    l->OnValueChange = std::move(OnValue);
    return l;
}

tVMeter32* CompMeter(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, int32_t W, uint32_t Header, bool Visible) {
    auto* m = PlaceControl<tVMeter32>(Frame, Name, L, 4, W, 44, Header, Visible);
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    return m;
}

tVSlider32* CompThresholdMark(TVantleExpCompressorFrame& Frame, const char* Name, uint32_t Header) {
    auto* s = PlaceControl<tVSlider32>(Frame, Name, 4, 4, 16, 44, Header);
    s->TouchRect = {};
    s->SetCurveMin(-60);
    s->SetCurveMax(0);
    s->SetCurveType(cv_Lin);
    return s;
}

} // namespace

void SetMultipleTextReadout(std::initializer_list<tPXLabel32*> Labels, tIndicator32* Marker, TColor Other) {
    const std::vector<tPXLabel32*> labels(Labels);
    if (labels.empty() || !labels.front()) return;
    const tController* c = TChannelForm::BoundController(labels.front());
    if (!c) return;
    const long v = std::lround(c->OutputValue);
    if (v < 0 || v > 4 || static_cast<size_t>(v) >= labels.size() || !labels[static_cast<size_t>(v)]) return;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i]) labels[i]->SetDisabledColour(i == static_cast<size_t>(v) ? CompChosenTextColour : Other);
    if (Marker) Marker->SetTop(labels[static_cast<size_t>(v)]->Top() + 1);
}

TVantleExpCompRMSFrame::TVantleExpCompRMSFrame(TComponent* AOwner) : TVantleExpCompressorFrame(AOwner) {
    SetName("VantleExpCompRMSFrame");
    SetBounds(0, 0, CompFrameWidth, CompFrameHeight);
    HelpContext = mtTamblorDyn1;
    CompressorType = 0;
    BackgroundImage = PlaceBackground(*this, CompFrameWidth, CompFrameHeight);
    BackgroundImage->SetName("BackgroundImage");

    // Input meters with the threshold marks over them, then the gain reduction.
    DynamicsInMeter51 = CompMeter(*this, "DynamicsInMeter51", 8, 8, CompDyn1(48), true);
    LeftDynamicsInMeter51 = CompMeter(*this, "LeftDynamicsInMeter51", 6, 5, CompDyn1(48), false);
    RightDynamicsInMeter51 = CompMeter(*this, "RightDynamicsInMeter51", 13, 5, CompDyn1(52), false);
    SurroundDynamicsInMeter = CompMeter(*this, "SurroundDynamicsInMeter", 20, 4, 0, false);
    InputLabel = PlaceLabel(*this, "InputLabel", 2, 48, 30, 10, "input");
    VantleCompExpIndicator = CompThresholdMark(*this, "VantleCompExpIndicator", CompDyn1(14));
    VantleGateExpIndicator = CompThresholdMark(*this, "VantleGateExpIndicator", SectionHeader(14, mtTamblorDyn2));
    DynamicsGRMeter38 = CompMeter(*this, "DynamicsGRMeter38", 34, 7, CompDyn1(12), true);
    DynamicsGRMeter38->SetInverted(true);
    DynamicsGRMeter38->SetColour(0, CompGRColour);
    SurroundGRMeter38x4 = CompMeter(*this, "SurroundGRMeter38x4", 44, 4, CompDyn1(12), false);
    SurroundGRMeter38x4->SetInverted(true);
    const char* scale[] = {"0", "6", "12", "18"};
    tPXLabel32** scaleLabels[] = {&GRMeterLabel1, &GRMeterLabel2, &GRMeterLabel3, &GRMeterLabel4};
    const char* scaleNames[] = {"GRMeterLabel1", "GRMeterLabel2", "GRMeterLabel3", "GRMeterLabel4"};
    for (int32_t i = 0; i < 4; ++i) {
        *scaleLabels[i] = PlaceLabel(*this, scaleNames[i], i < 2 ? 42 : 41, 4 + 11 * i, 12, 9, scale[i]);
        (*scaleLabels[i])->Font().SetSize(5);
    }
    PlaceLabel(*this, "GRLabel", 34, 48, 16, 10, "GR");

    VantleOnButton = CompSwitch(*this, "VantleOnButton", 62, 10, CompDyn1(2));
    PlaceLabel(*this, "OnLabel", 64, 32, 20, 10, "on");
    VantleCompTypeLabel = PlaceTitle(*this, "VantleCompTypeLabel", 62, 46, 96, 12, "CLASSIC");
    VantleCompTypeLabel->SetAlignment(taLeftJustify);

    // The knob columns: knob, readout right of it, unit label after the readout, caption below.
    struct tColumnDef {
        tRotary32** Knob;
        tPXLabel32 **Readout, **Unit;
        const char *KnobName, *ReadoutName, *UnitName;
        uint32_t Header;
        tCurveType Curve;
        float Min, Max;
        void (TVantleExpCompRMSFrame::*OnReadout)(TObject*);
        const char *UnitText, *Caption;
    };
    const tColumnDef columns[] = {
        {&CompMix, &CompMixReadout, &MixReadoutLabel, "CompMix", "CompMixReadout", "MixReadoutLabel", CompDyn1(71), cv_Lin, 0,
         1, nullptr, "%", "mix"},
        {&CompThreshold, &CompThreshReadout, &ThreshReadoutLabel, "CompThreshold", "CompThreshReadout",
         "ThreshReadoutLabel", CompDyn1(14), cv_Lin, -60, 0, nullptr, "dB", "thresh"},
        {&CompAttack, &CompAttackReadout, &AttackReadoutLabel, "CompAttack", "CompAttackReadout", "AttackReadoutLabel",
         CompDyn1(17), cv_RevLog10, 0.0005f, 0.1f, &TVantleExpCompRMSFrame::CompAttackReadoutValueChange, "mS", "attack"},
        {&CompRelease, &CompReleaseReadout, &ReleaseReadoutLabel, "CompRelease", "CompReleaseReadout",
         "ReleaseReadoutLabel", CompDyn1(18), cv_RevLog10, 0.005f, 5, &TVantleExpCompRMSFrame::CompReleaseReadoutValueChange,
         "mS", "release"},
        {&CompRatio, &CompRatioReadout, &RatioReadoutLabel, "CompRatio", "CompRatioReadout", "RatioReadoutLabel",
         CompDyn1(16), cv_Log2, 1, 50, nullptr, ":1", "ratio"},
        {&CompressorGain, &CompGainReadout, &GainReadoutLabel, "CompressorGain", "CompGainReadout", "GainReadoutLabel",
         CompDyn1(9), cv_Lin, 0, 18, nullptr, "dB", "gain"},
        {&HiFilterFreq, &HiFilterReadout, &HiFilterReadoutLabel, "HiFilterFreq", "HiFilterReadout",
         "HiFilterReadoutLabel", CompDyn1(5, 1), cv_Log2, 20, 20000, &TVantleExpCompRMSFrame::HiFilterReadoutValueChange,
         "Hz", "low"},
        {&LoFilterFreq, &LoFilterReadout, &LoFilterReadoutLabel, "LoFilterFreq", "LoFilterReadout",
         "LoFilterReadoutLabel", CompDyn1(5, 0), cv_Log2, 20, 20000, &TVantleExpCompRMSFrame::LoFilterReadoutValueChange,
         "kHz", "high"},
    };
    const int32_t lefts[] = {100, 175, 250, 325, 400, 475, 610, 685};
    for (size_t i = 0; i < std::size(columns); ++i) {
        const tColumnDef& d = columns[i];
        const int32_t l = lefts[i];
        *d.Knob = CompKnob(*this, d.KnobName, l, d.Header, d.Curve, d.Min, d.Max);
        const auto handler = d.OnReadout;
        *d.Readout = CompReadout(*this, d.ReadoutName, l + 28, d.Header, [this, handler](TObject* S) {
            if (handler) (this->*handler)(S);
            else ReadoutValueChange(S);
        });
        *d.Unit = PlaceLabel(*this, d.UnitName, l + 59, 10, 18, 10, d.UnitText);
        PlaceLabel(*this, "", l + 28, 22, 40, 10, d.Caption);
    }

    VantleKneeButton = CompSwitch(*this, "VantleKneeButton", 250, 38, CompDyn1(15));
    HardKneeReadout = CompChoice(*this, "HardKneeReadout", 270, 36, "soft", CompDyn1(15), [this](TObject* S) { CompKneeReadoutValueChange(S); });
    SoftKneeReadout = CompChoice(*this, "SoftKneeReadout", 270, 47, "hard");
    RMSButton = CompSwitch(*this, "RMSButton", 325, 38, CompDyn1(70));
    RMSManualReadout = CompChoice(*this, "RMSManualReadout", 345, 36, "RMS", CompDyn1(70), [this](TObject* S) { RMSManualReadoutValueChange(S); });
    RMSPeakReadout = CompChoice(*this, "RMSPeakReadout", 345, 47, "peak");
    CompSCListenButton = CompSwitch(*this, "CompSCListenButton", 475, 38, CompDyn1(23));
    PlaceLabel(*this, "SCListenLabel", 495, 42, 50, 10, "s/c listen");
    CompLinkButton = CompSwitch(*this, "CompLinkButton", 175, 38, CompDyn1(63));
    CompLinkButton->SetVisible(false);
    CompLinkButton->SetEnabled(false);
    CompLinkButtonLabel = PlaceLabel(*this, "CompLinkButtonLabel", 195, 42, 30, 10, "link");
    CompLinkButtonLabel->SetVisible(false);
    CompLinkButtonLabel->SetEnabled(false);

    FiltersOnButton = CompSwitch(*this, "FiltersOnButton", 560, 8, CompDyn1(3));
    PlaceLabel(*this, "FilterLabel", 557, 28, 30, 10, "filter");
    FiltersOffReadout = CompChoice(*this, "FiltersOffReadout", 582, 6, "off", CompDyn1(3), [this](TObject* S) { FiltersOnReadoutValueChange(S); });
    FiltersOnReadout = CompChoice(*this, "FiltersOnReadout", 582, 17, "on");
    FiltersGraphVantleIndicator = PlaceControl<tIndicator32>(*this, "FiltersGraphVantleIndicator", 620, 42, 130, 15);
    FiltersGraphVantleIndicator->SetColor(clBlack);
    FiltersGraphVantleIndicator->SetBorderSize(1);

    FiltersGraph = FiltersGraphVantleIndicator;
    StereoLinkButton = CompLinkButton;
    StereoLinkLabel = CompLinkButtonLabel;
}

tIndicator32* TVantleExpCompRMSFrame::GetAssociatedButton(int32_t aRotaryMessageHeader) {
    switch (HeaderParameter(static_cast<uint32_t>(aRotaryMessageHeader))) {
        case 5: return FiltersOnButton;
        case 9: return CompSCListenButton;
        case 14: return CompLinkButton->Visible() ? static_cast<tIndicator32*>(CompLinkButton) : VantleOnButton;
        case 71: return VantleOnButton;
        case 16:
        case 18: return RMSButton;
        case 17: return VantleKneeButton;
        default: return nullptr;
    }
}

void TVantleExpCompRMSFrame::AssignRow(int32_t aWS, int32_t aRow, int32_t aStrip) {
    const tRowColumn columns[] = {{nullptr, VantleOnButton},
                                  {CompMix, nullptr},
                                  {CompThreshold, WhenVisible(CompLinkButton)},
                                  {CompAttack, VantleKneeButton},
                                  {CompRelease, RMSButton},
                                  {CompRatio, nullptr},
                                  {CompressorGain, CompSCListenButton},
                                  {HiFilterFreq, FiltersOnButton},
                                  {LoFilterFreq, nullptr}};
    AssignRowColumns(aWS, aRow, aStrip - 1, columns);
}

void TVantleExpCompRMSFrame::GetMeters(tVMeter32*& MonoInputMeter, tVMeter32*& LeftInputMeter,
                                       tVMeter32*& RightInputMeter, tVMeter32*& SurroundInputMeter) {
    MonoInputMeter = DynamicsInMeter51;
    LeftInputMeter = LeftDynamicsInMeter51;
    RightInputMeter = RightDynamicsInMeter51;
    SurroundInputMeter = SurroundDynamicsInMeter;
}

void TVantleExpCompRMSFrame::GetGRMeters(tVMeter32*& MonoGRMeter, tVMeter32*& SurroundGRMeter) {
    MonoGRMeter = DynamicsGRMeter38;
    SurroundGRMeter = SurroundGRMeter38x4;
}

void TVantleExpCompRMSFrame::GetThresholdIndicators(tVSlider32*& CompIndicator, tVSlider32*& GateIndicator) {
    CompIndicator = VantleCompExpIndicator;
    GateIndicator = VantleGateExpIndicator;
}

void TVantleExpCompRMSFrame::MoveMeterLabels(int32_t GRPos) {
    if (SurroundDynamicsInMeter->Visible()) InputLabel->SetLeft(SurroundDynamicsInMeter->Left() - 32);
    GRMeterLabel1->SetLeft(GRPos);
    GRMeterLabel2->SetLeft(GRPos);
    GRMeterLabel3->SetLeft(GRPos - 1);
    GRMeterLabel4->SetLeft(GRPos - 1);
}

void TVantleExpCompRMSFrame::MoveReadoutLabels(int32_t GRPos) {
    for (tPXLabel32* l : {MixReadoutLabel, ThreshReadoutLabel, AttackReadoutLabel, ReleaseReadoutLabel, RatioReadoutLabel,
                          GainReadoutLabel, HiFilterReadoutLabel})
        l->SetLeft(l->Left() + GRPos);
}

void TVantleExpCompRMSFrame::HiFilterReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, HiFilterReadout, HiFilterReadoutLabel);
}
void TVantleExpCompRMSFrame::LoFilterReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, LoFilterReadout, LoFilterReadoutLabel);
}
void TVantleExpCompRMSFrame::CompAttackReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, CompAttackReadout, AttackReadoutLabel);
}
void TVantleExpCompRMSFrame::CompReleaseReadoutValueChange(TObject*) {
    CompForwardSetReadout(*this, CompReleaseReadout, ReleaseReadoutLabel);
}
void TVantleExpCompRMSFrame::FiltersOnReadoutValueChange(TObject*) {
    SetMultipleTextReadout({FiltersOffReadout, FiltersOnReadout}, nullptr);
}
void TVantleExpCompRMSFrame::CompKneeReadoutValueChange(TObject*) {
    SetMultipleTextReadout({HardKneeReadout, SoftKneeReadout}, nullptr);
}
void TVantleExpCompRMSFrame::RMSManualReadoutValueChange(TObject*) {
    SetMultipleTextReadout({RMSManualReadout, RMSPeakReadout}, nullptr);
}

} // namespace zx
