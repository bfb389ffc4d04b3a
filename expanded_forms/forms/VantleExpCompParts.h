#pragma once
// The building blocks the Tamblor compressor model frames share: their size, knobs with curved
// tracks, readouts, switches, read-only value texts, meters and threshold marks, and the controls
// every model's frame has.
#include <cstdint>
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

inline tRotary32* CompKnob(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, uint32_t Header, tCurveType Curve,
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

inline tPXLabel32* CompReadout(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, uint32_t Header, TNotifyEvent OnValue) {
    tPXLabel32* r = PlaceLabel(Frame, Name, L, 8, 30, 12, "", Header);
    r->SetAlignment(taRightJustify);
    r->Font().SetColor(clWhite);
    r->OnValueChange = std::move(OnValue);
    return r;
}

inline tPXButton32* CompSwitch(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, int32_t T_, uint32_t Header) {
    tPXButton32* b = PlaceKey(Frame, Name, L, T_, CompButtonSize, CompButtonSize, Header, "", 0x00D0FF);
    b->SetLatching(true);
    b->OnChange = [&Frame](TObject* S) { Frame.ControllerChange(S); };
    return b;
}

// A read-only text of a pair or set: disabled, so it draws in its disabled colour.
inline tPXLabel32* CompChoice(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, int32_t T_, const char* Text,
                   uint32_t Header = 0, TNotifyEvent OnValue = {}) {
    tPXLabel32* l = PlaceLabel(Frame, Name, L, T_, 34, 10, Text, Header);
    l->SetEnabled(false);
    l->SetDisabledColour(clSilver);
    l->OnValueChange = std::move(OnValue);
    return l;
}

inline tVMeter32* CompMeter(TVantleExpCompressorFrame& Frame, const char* Name, int32_t L, int32_t W, uint32_t Header, bool Visible) {
    auto* m = PlaceControl<tVMeter32>(Frame, Name, L, 4, W, 44, Header, Visible);
    m->SetCurveMin(0);
    m->SetCurveMax(255);
    return m;
}

inline tVSlider32* CompThresholdMark(TVantleExpCompressorFrame& Frame, const char* Name, uint32_t Header) {
    auto* s = PlaceControl<tVSlider32>(Frame, Name, 4, 4, 16, 44, Header);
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
tCompCommonControls CompCommonControls(TVantleExpCompressorFrame& Frame, const char* TypeCaption, uint32_t ThresholdMark);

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
    void TakeCommonControls(const char* TypeCaption, uint32_t ThresholdMark) {
        static_cast<tCompCommonControls&>(*this) = CompCommonControls(*this, TypeCaption, ThresholdMark);
    }
};

} // namespace zx
