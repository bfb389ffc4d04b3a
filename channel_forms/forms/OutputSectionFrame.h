#pragma once
// What the output sections of the aux and matrix strips share: the unfold and aux-sends keys,
// the link key, up to six leg meters with their over lamps and leg labels placed by the stereo
// mode shown, mute, kill, control-group mute, the fader total, the name, the output route, the
// control groups, gang and safe. The owning strip binds the controls; the frame only places
// the meters and follows its safe tallies. Meters a narrower mode removes are freed for good
// (their fields nulled), unless the user asks to keep them hidden.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/Bitmap32.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchFram.h"

namespace zx {

// The legs of the output meters, in design order.
enum tOutputLeg : uint8_t { olLeft, olCentre, olRight, olSurround, olSurroundR, olSub, olCount };

class TOutputSectionFrame : public TTouchFrame {
public:
    tPXBevel32* BackgroundBevel = nullptr;
    tPXButton32* UnfoldButton = nullptr;
    tPXButton32* AuxSendsButton = nullptr;
    tPXButton32* MultiLinkButton = nullptr;
    // By leg; null once freed.
    std::array<tVMeter32*, olCount> Meters{};
    std::array<tIndicator32*, olCount> OverIndicators{};
    tIndicator32 *&LeftOverIndicator = OverIndicators[olLeft], *&CentreOverIndicator = OverIndicators[olCentre],
                 *&RightOverIndicator = OverIndicators[olRight], *&SurroundOverIndicator = OverIndicators[olSurround],
                 *&SurroundROverIndicator = OverIndicators[olSurroundR], *&SubOverIndicator = OverIndicators[olSub];
    // By leg; the sub leg has its symbol instead of a label.
    std::array<tPXLabel32*, olCount> MeterLabels{};
    tPXLabel32 *&LeftMeterLabel = MeterLabels[olLeft], *&CentreMeterLabel = MeterLabels[olCentre],
               *&RightMeterLabel = MeterLabels[olRight], *&SurroundMeterLabel = MeterLabels[olSurround],
               *&SurroundRMeterLabel = MeterLabels[olSurroundR];
    // The sub symbol in use; the branded frames' black one.
    tIndicator32* SubMeterSymbol = nullptr;
    // The branded frames' two sub symbols; the white one is not used.
    tIndicator32* SubMeterBlackSymbol = nullptr;
    tIndicator32* SubMeterWhiteSymbol = nullptr;
    tPXButton32* FXOutputButton = nullptr;
    tPXButton32* ExternalButton = nullptr;
    tPXBevel32* HardMuteBevel = nullptr;
    tPXButton32* MuteButton = nullptr;
    tPXButton32* KillButton = nullptr;
    tPXButton32* CGMuteButton = nullptr;
    tPXLabel32* FaderTotReadout = nullptr;
    tPXLabel32* FaderTotdBLabel = nullptr;
    tPXLabel32* ChannelLabel = nullptr;
    tPXLabel32* OutputLabel = nullptr;
    tPXLabel32* OutputRouteLabel = nullptr;
    tPXLabel32* CGLabel = nullptr;
    tPXLabel32* ControlGroupsLabel = nullptr;
    tPXLabel32* SectionLabel = nullptr;
    tPXButton32* GangButton = nullptr;
    tPXButton32* SafeButton = nullptr;
    tPXButton32* OutputSafeTallyButton = nullptr;
    tPXButton32* FaderSafeTallyButton = nullptr;
    tMeterScale* MeterScale = nullptr;

    // The stereo mode the meters were last placed for; 0 none yet.
    uint8_t PositionedMetersToMode = 0;

    void SetMeterStandard(int32_t aStandard);
    // Both the output and the external key's release: the output key goes off.
    void FXOutputButtonRelease(TObject* Sender);
    void OutputSafeTallyButtonValueChange(TObject* Sender);
    void FaderSafeTallyButtonValueChange(TObject* Sender);

protected:
    // Aux: the aux strips' layout (shorter meters, the talk area), whose removed meters are
    // always freed. Raise: the branded strips' shorter frame, its meters that much shorter and
    // every control below them that much higher; it has a black and a white sub symbol.
    TOutputSectionFrame(TComponent* AOwner, const char* Name, int32_t Width, bool Aux, int32_t Raise = 0);
    // A designed top: raised when it lies below the meters' top.
    int32_t DesignTop(int32_t Top) const;
    void PlaceMeters(int32_t stMode, bool OffsetMono, bool Retain);

private:
    // A leg's meter, over lamp and label (symbol for the sub) hidden, or freed and nulled.
    void RemoveLeg(tOutputLeg Leg, bool Retain);
    void FreeControl(tIndicator32* Control);
    void SetLegLeft(tOutputLeg Leg, int32_t MeterLeft);
    const bool FAux;
    const int32_t FRaise;
    // The narrow glyphs of the sub meter and over lamp, kept apart from them: they may be freed.
    TGlyphStrip FNarrowMeterGlyphs, FNarrowOverGlyphs;
};

} // namespace zx
