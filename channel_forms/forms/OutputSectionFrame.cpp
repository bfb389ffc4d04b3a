/*
 * Builds an output strip of meters, over lamps, keys and labels in a matrix or an aux variant, and
 * arranges its legs for a channel mode. The constructor works from the leg table and design
 * coordinates, with Raise shortening the strip. PlaceMeters then moves, narrows, hides or frees
 * the parts of each leg; since parts can be freed, the per-leg pointers may be null and are tested
 * before use. A freed part is first disconnected from the enclosing channel form.
 */
#include "channel_forms/forms/OutputSectionFrame.h"

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"

namespace zx {

namespace {

constexpr int32_t OutFrameHeight = 384;
constexpr int32_t OutMeterTop = 33, OutOverTop = 26, OutOverHeight = 6;
constexpr int32_t OutMatrixMeterHeight = 219, OutAuxMeterHeight = 167;
constexpr TColor OutMuteActive = 0x6464E3;
constexpr TColor OutHardMuteActive = 0xBF6ED7;
constexpr TColor OutCGMuteActive = 0xFF8A69;
constexpr TColor OutSafeActive = 0x6C7BFF;
constexpr TColor OutAuxSendsColour = 6367335;
constexpr TColor OutKeyColour = 0x6A6A6A;
constexpr TColor OutLabelFace = 0x202020;
constexpr TColor OutSafeColour = 216;

// Design data for one leg. The table is indexed by tOutputLeg, so its rows must keep that order.
// The sub has no label name or caption because a symbol marks it, but SetLegLeft still uses its
// LabelLeft to place that symbol.
struct tLegDesign {
    const char* MatrixMeter;
    const char* VantleMatrixMeter;
    const char* AuxMeter;
    const char* Over;
    const char* Label;
    const char* Caption;
    int32_t Left, Width, LabelLeft;
};
constexpr tLegDesign LegDesign[olCount] = {
    {"LeftMatrixLargeMeter", "LeftMatrixMeter", "LeftAuxMeter", "LeftOverIndicator", "LeftMeterLabel", "L", 21, 9, 23},
    {"CentreMatrixLargeMeter", "CentreMatrixMeter", "CentreAuxMeter", "CentreOverIndicator", "CentreMeterLabel", "C", 37, 9, 38},
    {"RightMatrixLargeMeter", "RightMatrixMeter", "RightAuxMeter", "RightOverIndicator", "RightMeterLabel", "R", 53, 9, 54},
    {"SurroundMatrixLargeMeter", "SurroundMatrixMeter", "SurroundAuxMeter", "SurroundOverIndicator", "SurroundMeterLabel", "Sl", 69, 9, 70},
    {"SurroundRMatrixLargeMeter", "SurroundRMatrixMeter", "SurroundRAuxMeter", "SurroundROverIndicator", "SurroundRMeterLabel", "Sr", 62, 7, 61},
    {"SubMatrixLargeMeter", "SubMatrixMeter", "SubAuxMeter", "SubOverIndicator", nullptr, nullptr, 78, 7, 79},
};
constexpr uint32_t OutLeftMeterHeader = SectionHeader(64, mtOutputRouting);
constexpr uint32_t OutLeftOverHeader = SectionHeader(72, mtOutputRouting);

// Sets the common key colour last, so a key that needs another one must set it after this call, as
// AuxSendsButton does.
tPXButton32* PlaceOutputKey(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, int32_t W, int32_t H,
                            uint32_t Header, const std::string& Caption, TColor Active = clNone, bool Visible = true) {
    tPXButton32* b = PlaceKey(Frame, Name, L, T_, W, H, Header, Caption, Active, Visible);
    b->SetColor(OutKeyColour);
    return b;
}

tPXButton32* PlaceOutputTally(TTouchFrame& Frame, const char* Name, int32_t L, int32_t T_, uint32_t Header,
                              TNotifyEvent OnValueChange) {
    auto* b = PlaceControl<tPXButton32>(Frame, Name, L, T_, 13, 13, Header, false);
    b->ValueAltersText = false;
    b->OnValueChange = std::move(OnValueChange);
    return b;
}

} // namespace

// Raise is the height in pixels taken out of the strip. Meters shrink and the controls below them
// move up by the same amount, which keeps the gap between them: with Raise 20 a matrix meter ends
// at 232 instead of 252 and the output key starts at 244 instead of 264.
TOutputSectionFrame::TOutputSectionFrame(TComponent* AOwner, const char* Name, int32_t Width, bool Aux, int32_t Raise)
    : TTouchFrame(AOwner), FAux(Aux), FRaise(Raise) {
    SetName(Name);
    const int32_t frameHeight = OutFrameHeight - Raise;
    SetBounds(0, 0, Width, frameHeight);
    HelpContext = mtOutputRouting;
    const int32_t meterHeight = (Aux ? OutAuxMeterHeight : OutMatrixMeterHeight) - Raise;
    // Raise is already in meterHeight, so this value must not pass through T as well. An unraised
    // matrix strip gives 33 + 219 - 1 = 251, one row into the meter.
    const int32_t labelTop = OutMeterTop + meterHeight - 1;
    auto T = [this](int32_t Top) { return DesignTop(Top); };

    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, frameHeight);
    UnfoldButton = PlaceOutputKey(*this, "UnfoldButton", 7, 2, 70, 20, 0, "unfold", 0x00D0FF);
    AuxSendsButton = PlaceOutputKey(*this, "AuxSendsButton", 7, 2, 70, 20, 0, "aux sends", 0x00D0FF, !Aux);
    AuxSendsButton->SetColor(OutAuxSendsColour);
    for (tPXButton32* b : {UnfoldButton, AuxSendsButton}) b->SetLatching(true);
    MultiLinkButton = PlaceOutputKey(*this, "MultiLinkButton", 20, 3, 45, Aux ? 17 : 18, SectionHeader(12, mtFader),
                                     "LINK", Aux ? clLime : 0x00D0FF, false);
    MultiLinkButton->SetNumGlyphs(16);
    MultiLinkButton->ValueAltersText = false;
    MultiLinkButton->SetValue(15);
    if (Aux) MultiLinkButton->SetColor(clGray);
    for (int32_t k = 0; k < olCount; ++k) {
        const tLegDesign& d = LegDesign[k];
        auto* over = PlaceControl<tIndicator32>(*this, d.Over, d.Left, OutOverTop, d.Width, OutOverHeight,
                                                k == olLeft ? OutLeftOverHeader : 0, false);
        over->SetColor(clRed);
        OverIndicators[static_cast<size_t>(k)] = over;
    }
    for (int32_t k = 0; k < olCount; ++k) {
        const tLegDesign& d = LegDesign[k];
        // Aux is tested first, so a raised aux strip keeps the aux name; Raise only chooses
        // between the two matrix names.
        const char* name = Aux ? d.AuxMeter : Raise != 0 ? d.VantleMatrixMeter : d.MatrixMeter;
        auto* meter = PlaceControl<tVMeter32>(*this, name, d.Left, OutMeterTop, d.Width,
                                              meterHeight, k == olLeft ? OutLeftMeterHeader : 0, k <= olSurround);
        meter->SetCurveMin(0);
        meter->SetCurveMax(255);
        meter->SetGradPositions({});
        meter->SetBounds(d.Left, OutMeterTop, d.Width, meterHeight);
        Meters[static_cast<size_t>(k)] = meter;
    }
    // Stops before olSub, which gets a symbol below instead of a text label.
    for (int32_t k = 0; k < olSub; ++k) {
        const tLegDesign& d = LegDesign[k];
        tPXLabel32* label = PlaceLabel(*this, d.Label, d.LabelLeft, labelTop, 12, 10, d.Caption, 0, k != olSurroundR);
        label->Font().SetSize(6);
        MeterLabels[static_cast<size_t>(k)] = label;
    }
    if (Raise == 0) {
        SubMeterSymbol = PlaceControl<tIndicator32>(*this, "SubMeterSymbol", 79, labelTop + 3, 5, 5, 0, false);
    } else {
        SubMeterBlackSymbol = PlaceControl<tIndicator32>(*this, "SubMeterBlackSymbol", 79, labelTop + 3, 5, 5, 0, false);
        SubMeterWhiteSymbol = PlaceControl<tIndicator32>(*this, "SubMeterWhiteSymbol", 79, labelTop + 3, 5, 5, 0, false);
        SubMeterWhiteSymbol->SetColor(clWhite);
        SubMeterWhiteSymbol->SetActiveColour(clBlue);
        // Both pointers now name the same control: the colours set below go to the black symbol,
        // and RemoveLeg has to clear both.
        SubMeterSymbol = SubMeterBlackSymbol;
    }
    SubMeterSymbol->SetColor(clBlack);
    SubMeterSymbol->SetActiveColour(clBlue);
    FXOutputButton = PlaceOutputKey(*this, "FXOutputButton", 7, T(264), 70, 20, 0, "    output", 10329815);
    ExternalButton = PlaceOutputKey(*this, "ExternalButton", 5, T(264), 35, 20, 0, "ext", 10329815, false);
    for (tPXButton32* b : {FXOutputButton, ExternalButton})
        b->OnRelease = [this](TObject* S) { FXOutputButtonRelease(S); };
    HardMuteBevel = PlaceControl<tPXBevel32>(*this, "HardMuteBevel", 44, T(289), 35, 14, 0, false);
    HardMuteBevel->SetNumGlyphs(4);
    MuteButton = PlaceOutputKey(*this, "MuteButton", 6, T(290), 33, 12, SectionHeader(34, mtFader), "MUTE", OutMuteActive);
    KillButton = PlaceOutputKey(*this, "KillButton", 45, T(290), 33, 12, SectionHeader(2, mtFader), "HARD", OutHardMuteActive);
    CGMuteButton =
        PlaceOutputKey(*this, "CGMuteButton", 6, T(307), 33, 12, SectionHeader(28, mtFader), "CG mute", OutCGMuteActive);
    CGMuteButton->Font().SetSize(6);
    FaderTotReadout = PlaceLabel(*this, "FaderTotReadout", 49, T(307), 21, 12, "0.0", SectionHeader(8, mtFader));
    FaderTotReadout->SetAlignment(taRightJustify);
    FaderTotReadout->SetNumeric(true);
    FaderTotReadout->SetColor(OutLabelFace);
    FaderTotdBLabel = PlaceLabel(*this, "FaderTotdBLabel", 70, T(Aux ? 310 : 309), 12, 10, "dB");
    ChannelLabel = PlaceLabel(*this, "ChannelLabel", 4, T(324), 76, 20, "", SectionHeader(255, mtBussTrim));
    ChannelLabel->SetColor(OutLabelFace);
    ChannelLabel->SetBorderSize(1);
    ChannelLabel->Font().SetColor(clWhite);
    ChannelLabel->Font().SetSize(9);
    ChannelLabel->SetAlignment(taCenter);
    OutputLabel = PlaceLabel(*this, "OutputLabel", 2, T(346), 16, 9, "Out:");
    OutputRouteLabel = PlaceLabel(*this, "OutputRouteLabel", 18, T(346), 64, 9, "", SectionHeader(254, mtOutputRouting));
    CGLabel = PlaceLabel(*this, "CGLabel", 4, T(356), 16, 9, "CG:");
    ControlGroupsLabel = PlaceLabel(*this, "ControlGroupsLabel", 20, T(356), 62, 9, "", SectionHeader(27, mtFader));
    for (tPXLabel32* l : {OutputLabel, OutputRouteLabel, CGLabel, ControlGroupsLabel}) l->Font().SetSize(6);
    OutputLabel->Font().SetColor(clBlack);
    SectionLabel = PlaceLabel(*this, "SectionLabel", 38, T(364), 11, 17, "", 0, false);
    GangButton = PlaceOutputKey(*this, "GangButton", 6, T(367), 33, 12, SectionHeader(5, mtFader), "GANG", 0x00D0FF, Aux);
    GangButton->SetNumGlyphs(16);
    GangButton->SetCurveMax(7);
    GangButton->ValueAltersText = false;
    SafeButton =
        PlaceOutputKey(*this, "SafeButton", 45, T(367), 33, 12, SectionHeader(240, mtFader), "SAFE|SAFED", OutSafeActive, Aux);
    OutputSafeTallyButton = PlaceOutputTally(*this, "OutputSafeTallyButton", 87, T(352), SectionHeader(249, mtFader),
                                             [this](TObject* S) { OutputSafeTallyButtonValueChange(S); });
    FaderSafeTallyButton = PlaceOutputTally(*this, "FaderSafeTallyButton", 88, T(316), SectionHeader(246, mtFader),
                                            [this](TObject* S) { FaderSafeTallyButtonValueChange(S); });
    for (tPXButton32* b : {MultiLinkButton, ExternalButton}) b->SetEnabled(false);
    // The aux strips have their own gang and safe; the matrix strips' stay off.
    for (tPXButton32* b : {GangButton, SafeButton}) b->SetEnabled(Aux);
    AuxSendsButton->SetEnabled(!Aux);
    SectionLabel->SetEnabled(false);

    // Taken from the sub's parts, which are 7 pixels wide by design, before PlaceMeters can free
    // them. It uses these glyphs when it narrows the 9-pixel legs to 7.
    FNarrowMeterGlyphs = Meters[olSub]->Glyphs();
    FNarrowOverGlyphs = OverIndicators[olSub]->Glyphs();
    MeterScale = CreateMeterScale(Meters[olLeft], false);
    if (MeterScale) {
        MeterScale->SetName("MeterScale");
        MeterScale->SetLeft(MeterScale->Left() - 1);
        MeterScale->TouchRect = {};
    }
    // Only the keys take touches: the lamps show, and the control groups' mute follows them.
    for (tIndicator32* over : OverIndicators) over->TouchRect = {};
    CGMuteButton->TouchRect = {};
    CGMuteButton->UseMouse = false;
    UnfoldButton->DownNotify = false;
    if (ConsoleMapGlobals().TheatreFlag) {
        // Gang moves from 6 to 2 and safe from 45 to 49. The gap between them grows from 6 to 14
        // pixels, 35 to 49, and takes the 11-pixel section label at 38. The touch areas are set
        // from the new bounds afterwards, so touches land where the keys are shown.
        GangButton->SetLeft(GangButton->Left() - 4);
        SafeButton->SetLeft(SafeButton->Left() + 4);
        for (tPXButton32* b : {GangButton, SafeButton}) b->TouchRect = b->BoundsRect();
        SectionLabel->SetVisible(true);
    }
}

// Turns a top of the unraised design into one for this strip. The meter top and what lies above it
// stay put: with FRaise 20, 290 becomes 270 but 26 remains 26.
int32_t TOutputSectionFrame::DesignTop(int32_t Top) const { return Top > OutMeterTop ? Top - FRaise : Top; }

// Does nothing for null. Only the nearest channel form above is told, and without one the control
// is simply freed. The pointer comes by value, so the caller must clear its own copies.
void TOutputSectionFrame::FreeControl(tIndicator32* Control) {
    if (!Control) return;
    for (TComponent* o = Owner(); o; o = o->Owner())
        if (auto* strip = dynamic_cast<TChannelForm*>(o)) {
            strip->DisconnectControl(*Control);
            break;
        }
    Control->Free();
}

// With Retain the leg's parts are only hidden and stay in their slots. Otherwise they are freed
// and the slots become null, so removing the same leg again has no effect.
void TOutputSectionFrame::RemoveLeg(tOutputLeg Leg, bool Retain) {
    const auto k = static_cast<size_t>(Leg);
    tIndicator32* parts[] = {Meters[k], OverIndicators[k], Leg == olSub ? SubMeterSymbol : MeterLabels[k]};
    if (Retain) {
        for (tIndicator32* c : parts)
            if (c) c->SetVisible(false);
        return;
    }
    for (tIndicator32* c : parts) FreeControl(c);
    Meters[k] = nullptr;
    OverIndicators[k] = nullptr;
    if (Leg == olSub) {
        // The comparison must come before SubMeterSymbol is cleared, or the black pointer would go
        // on naming a freed control.
        if (SubMeterBlackSymbol == SubMeterSymbol) SubMeterBlackSymbol = nullptr;
        SubMeterSymbol = nullptr;
    }
    else MeterLabels[k] = nullptr;
}

// Moves a leg's parts together and keeps the design offset of its label. For the right surround
// this is 61 - 62 = -1, so a meter at 71 has its label at 70.
void TOutputSectionFrame::SetLegLeft(tOutputLeg Leg, int32_t MeterLeft) {
    const auto k = static_cast<size_t>(Leg);
    const tLegDesign& d = LegDesign[k];
    if (Meters[k]) Meters[k]->SetLeft(MeterLeft);
    if (OverIndicators[k]) OverIndicators[k]->SetLeft(MeterLeft);
    tIndicator32* label = Leg == olSub ? SubMeterSymbol : MeterLabels[k];
    if (label) label->SetLeft(MeterLeft + d.LabelLeft - d.Left);
}

// Modes from 5 up use the narrow layout. Below that legs go step by step: mode 4 loses the right
// surround and the sub, 3 also the surround, 2 also the centre and 1 also the right. No meter is
// made again here, so a freed leg does not return in a wider mode. The early return stops a
// repeated call from applying the relative moves twice.
void TOutputSectionFrame::PlaceMeters(int32_t stMode, bool OffsetMono, bool Retain) {
    if (stMode == PositionedMetersToMode) return;
    PositionedMetersToMode = static_cast<uint8_t>(stMode);
    // The aux frame always frees what it removes.
    const bool retain = Retain && !FAux;
    if (stMode >= 5) {
        // The lefts set below are as little as 8 pixels apart, such as 42 and 50, so meters 9 wide
        // would overlap. The right surround and the sub are 7 wide already.
        for (size_t k = olLeft; k <= olSurround; ++k) {
            if (tVMeter32* m = Meters[k]) {
                m->SetWidth(7);
                if (FNarrowMeterGlyphs) m->SetGlyphs(FNarrowMeterGlyphs);
            }
            if (tIndicator32* o = OverIndicators[k]) {
                o->SetWidth(7);
                if (FNarrowOverGlyphs) o->SetGlyphs(FNarrowOverGlyphs);
            }
        }
        // Modes 5 and 6 run left 21, right 30, centre 42, sub 50, surround 62, right surround 71.
        // Higher modes run left 21, centre 34, right 50, surround 58, right surround 66, sub 74.
        // The left leg is not moved in either.
        const bool fiveOne = stMode <= 6;
        if (!fiveOne && MeterScale) MeterScale->SetLeft(MeterScale->Left() - 3);
        SetLegLeft(olCentre, fiveOne ? 42 : 34);
        SetLegLeft(olRight, fiveOne ? 30 : 50);
        SetLegLeft(olSurround, fiveOne ? 62 : 58);
        SetLegLeft(olSurroundR, fiveOne ? 71 : 66);
        SetLegLeft(olSub, fiveOne ? 50 : 74);
        for (tIndicator32* c : {static_cast<tIndicator32*>(Meters[olSurroundR]), static_cast<tIndicator32*>(MeterLabels[olSurroundR]),
                                static_cast<tIndicator32*>(Meters[olSub]), SubMeterSymbol})
            if (c) c->SetVisible(true);
        return;
    }
    // Legs a narrower mode lacks go: from four legs down the right surround and the sub.
    RemoveLeg(olSurroundR, retain);
    RemoveLeg(olSub, retain);
    if (stMode == 4) {
        // Centre and right change sides: the strip now reads left 21, right 35, centre 55,
        // surround 69.
        if (Meters[olCentre]) Meters[olCentre]->SetLeft(55);
        if (CentreOverIndicator) CentreOverIndicator->SetLeft(55);
        if (CentreMeterLabel) CentreMeterLabel->SetLeft(56);
        if (Meters[olRight]) Meters[olRight]->SetLeft(35);
        if (RightOverIndicator) RightOverIndicator->SetLeft(35);
        if (RightMeterLabel) RightMeterLabel->SetLeft(36);
        if (SurroundMeterLabel) {
            SurroundMeterLabel->SetLeft(71);
            SurroundMeterLabel->SetCaption("S");
        }
        return;
    }
    RemoveLeg(olSurround, retain);
    if (stMode < 3) {
        // The centre's places; its design places once the centre is gone.
        const tLegDesign& c = LegDesign[olCentre];
        // Read before RemoveLeg can free the centre. On an aux strip at its design places the left
        // leg moves by 37 - 21 = 16. If a later call finds the centre gone, the left meter is
        // already at 37 and the difference is 0, so the scale and label do not drift.
        const int32_t centreMeter = Meters[olCentre] ? Meters[olCentre]->Left() : c.Left;
        const int32_t centreOver = CentreOverIndicator ? CentreOverIndicator->Left() : c.Left;
        const int32_t centreLabel = CentreMeterLabel ? CentreMeterLabel->Left() : c.LabelLeft;
        // Needs no null test, because no step of this method removes the left leg.
        tVMeter32* left = Meters[olLeft];
        if (FAux) {
            const int32_t d = centreMeter - left->Left();
            if (MeterScale) MeterScale->SetLeft(MeterScale->Left() + d);
            if (LeftMeterLabel) LeftMeterLabel->SetLeft(LeftMeterLabel->Left() + d);
            left->SetLeft(centreMeter);
            if (LeftOverIndicator) LeftOverIndicator->SetLeft(centreOver);
        } else if (OffsetMono) {
            // Here the left meter keeps its place, in mode 2 as well as in mode 1.
            if (LeftMeterLabel) LeftMeterLabel->SetAlignment(taCenter);
        } else {
            if (LeftMeterLabel) LeftMeterLabel->SetLeft(centreLabel);
            left->SetLeft(centreMeter);
            if (LeftOverIndicator) LeftOverIndicator->SetLeft(centreMeter);
            // Computed from the meter's new left, with one pixel between them, so it has to follow
            // the move.
            if (MeterScale) MeterScale->SetLeft(left->Left() - MeterScale->Width() - 1);
        }
        RemoveLeg(olCentre, retain);
        if (stMode == 1) {
            RemoveLeg(olRight, retain);
            if (LeftMeterLabel) LeftMeterLabel->SetCaption("");
        }
    }
}

void TOutputSectionFrame::SetMeterStandard(int32_t aStandard) {
    if (MeterScale) MeterScale->SwitchMeterStandard(static_cast<uint8_t>(aStandard));
    // Retained legs are recoloured even while hidden; freed ones are null and skipped.
    for (tVMeter32* m : Meters)
        if (m) SetMeterColourPositions(m, aStandard);
}

void TOutputSectionFrame::FXOutputButtonRelease(TObject* /*Sender*/) { FXOutputButton->SetValue(0); }

// Shows the safe state through the colour of the "Out:" label. The off colour is the black that
// the constructor gave it.
void TOutputSectionFrame::OutputSafeTallyButtonValueChange(TObject* Sender) {
    OutputLabel->Font().SetColor(SafeIsOn(Sender) ? OutSafeColour : clBlack);
    OutputLabel->Invalidate();
}

void TOutputSectionFrame::FaderSafeTallyButtonValueChange(TObject* /*Sender*/) {}

} // namespace zx
