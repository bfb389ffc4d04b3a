/*
 * Builds the strip of a solo buss from three stacked frames: a title, a matrix output frame and a
 * fader frame. The constructor rebinds the output frame's controls to the solo, output and fader
 * modules, hides those a solo buss does not use and routes events to this form's handlers.
 * FormCreate has to run before the first SetChannel, because it keeps the full-size meter pictures
 * that SetStereoMode puts back. SetChannel then shows the buss number and lays the meters out for
 * the buss's width. Two flags, MeterValueChanged and MeterPeakValueChanged, record that the meters
 * have something new to show.
 */
#include "channel_forms/forms/SoloChanstrip.h"

#include <initializer_list>
#include <string>

#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_ControlIDs.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "ui/FaderFrame.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr int32_t SoloStripWidth = 85, SoloStripHeight = 1105;
// The frames stack without gaps: the title frame ends at 385, where the output frame begins, and
// 385 + 384 = 769 is the top of the fader.
constexpr int32_t DummyFrameHeight = 385, SoloOutputTop = 385, SoloOutputHeight = 384, SoloFaderTop = 769,
                  SoloFaderHeight = 338;
constexpr int32_t FullMeterWidth = 9;

// The meters, their over lamps and leg labels: where each leg stands while the buss has up to
// four legs, and from how many legs it shows.
struct tSoloLeg {
    tOutputLeg Leg;
    uint8_t Meter;   // solo module
    uint8_t Over;    // output module
    // A Left of 0 means that SetStereoMode does not place this leg and leaves it to the frame's
    // own layout.
    int32_t Left, LabelLeft;
    // Compared with the channel's StereoMode. At 2 the left and right legs show; the centre joins
    // at 3, although it stands between them, and the surround at 4.
    uint8_t ShownFrom;
};
constexpr tSoloLeg SoloLegs[] = {
    {olLeft, 48, 72, 21, 23, 1},     {olCentre, 50, 74, 37, 38, 3},   {olRight, 52, 76, 53, 54, 2},
    {olSurround, 53, 77, 69, 70, 4}, {olSurroundR, 54, 78, 0, 0, 5},  {olSub, 55, 79, 0, 0, 5},
};

} // namespace

TSoloDummyFrame::TSoloDummyFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    SetName("SoloDummyFrame");
    SetBounds(0, 0, SectionFrameWidth, DummyFrameHeight);
    HelpContext = mtSolo;
    BackgroundBevel = PlaceBackground(*this, SectionFrameWidth, DummyFrameHeight);
    SoloLabel = PlaceTitle(*this, "SoloLabel", 4, 4, 40, 16, "solo");
    // PlaceTitle aligns to the right; the word goes back to the left, so that word and number sit
    // at opposite edges of the frame.
    SoloLabel->SetAlignment(taLeftJustify);
    SoloNumberLabel = PlaceTitle(*this, "SoloNumberLabel", 44, 4, 37, 16, "");
    for (tPXLabel32* l : {SoloLabel, SoloNumberLabel}) l->Font().SetSize(10);
}

TSoloChanstripForm::TSoloChanstripForm(TComponent* AOwner) : TChannelForm(AOwner) {
    SetName("SoloChanstripForm");
    // A strip is narrower than the least width of a touch form and has no title bar.
    Constraints.MinWidth = 0;
    // These parts come from the base form and may be null, hence the test.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{CloseButton, TitleLabel1, TitleLabel2, Separator_Bevel})
        if (c) c->SetVisible(false);
    SetBounds(Left(), Top(), SoloStripWidth, SoloStripHeight);
    SetColor(clBlack);

    SoloDummyFrame = Make<TSoloDummyFrame>(this);
    SoloDummyFrame->SetParent(this);
    SoloOutputFrame = Make<TMatrixOutputFrame>(this);
    SoloOutputFrame->SetParent(this);
    SoloOutputFrame->SetBounds(0, SoloOutputTop, SectionFrameWidth, SoloOutputHeight);
    FaderMuteFrame = Make<TFaderMuteFrame>(this);
    FaderMuteFrame->SetName("FaderMuteFrame");
    FaderMuteFrame->SetParent(this);
    FaderMuteFrame->SetBounds(0, SoloFaderTop, SectionFrameWidth, SoloFaderHeight);

    TMatrixOutputFrame& out = *SoloOutputFrame;
    // The output frame is shared with another kind of strip, so its controls must be given the
    // solo buss's headers here. The binding word decides which controller a control follows.
    out.ChannelLabel->MessageHeader = SectionHeader(255, mtSolo);
    out.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    out.ChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    out.FaderTotReadout->MessageHeader = SectionHeader(33, mtFader);
    out.FaderTotReadout->OnValueChange = [this](TObject* S) { SoloOutputFrameFaderTotReadoutValueChange(S); };
    out.OutputRouteLabel->MessageHeader = SectionHeader(254, mtOutputRouting);
    out.OutputRouteLabel->SetBounds(19, 364, 62, out.OutputRouteLabel->Height());
    out.OutputRouteLabel->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    out.OutputLabel->SetTop(364);
    for (const tSoloLeg& l : SoloLegs) {
        // Not every leg need have a meter or an over lamp, so each pointer is tested before its
        // header is set.
        if (tVMeter32* m = out.Meters[l.Leg]) m->MessageHeader = SectionHeader(l.Meter, mtSolo);
        if (tIndicator32* o = out.OverIndicators[l.Leg]) o->MessageHeader = SectionHeader(l.Over, mtOutputRouting);
    }
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{out.MuteButton, out.KillButton, out.FXOutputButton,
                                                                out.CGMuteButton, out.UnfoldButton, out.AuxSendsButton,
                                                                out.CGLabel, out.ControlGroupsLabel}) {
        // Hidden and disabled as well, so that none of them stays active unseen.
        c->SetVisible(false);
        c->SetEnabled(false);
    }

    TFaderMuteFrame& fader = *FaderMuteFrame;
    fader.MuteButton1->OnChange = [this](TObject* S) { FaderMuteFrameMuteButton1Change(S); };
    fader.LCDButton->OnChange = [this](TObject* S) { FaderMuteFrameLCDButtonChange(S); };
    fader.LCDButton->OnValueChange = [this](TObject* S) { FaderMuteFrameLCDButtonValueChange(S); };
    fader.Fader->OnTouch = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    // Touch and release share one handler, which has to tell the two apart itself.
    fader.Fader->OnRelease = [this](TObject* S) { FaderMuteFrameFaderTouch(S); };
    fader.Fader->OnChange = [this](TObject* S) { ControllerChange(S); };
    // The same parameter as the left leg's meter in SoloLegs, so the fader frame's input meter
    // follows the same value.
    fader.InputMeter->MessageHeader = SectionHeader(48, mtSolo);
    fader.InputMeter->OnValueChange = [this](TObject* S) { FaderMuteFrameInputMeterValueChange(S); };
}

void TSoloChanstripForm::FormCreate(TObject* Sender) {
    TMatrixOutputFrame& out = *SoloOutputFrame;
    out.RetainUnusedMeters = true;
    // Taken before the base FormCreate and before any layout, while the frame still has its
    // original pictures. SetStereoMode needs them to undo the narrower meters of a wide buss.
    BigMeterGlyph = out.LeftMatrixLargeMeter->Glyphs();
    BigOverGlyph = out.LeftOverIndicator->Glyphs();
    TChannelForm::FormCreate(Sender);
    FaderMuteFrame->Fader->Mark2Pos = 17;
    SetWidth(SoloStripWidth);
    AllowButtonTouch = true;
    ChannelLabel = out.ChannelLabel;
    MainFaderFrame = FaderMuteFrame;
}

void TSoloChanstripForm::SetChannel(tChannel* aChannel) {
    // Tells the fader frame the new width before the base class takes the channel over. The
    // argument is used because Channel still names the old one.
    if (aChannel) FaderMuteFrame->SetStereoMode(aChannel->DataRec.StereoMode);
    TChannelForm::SetChannel(aChannel);
    // Without a channel the number and meter layout of the last buss are left as they are.
    if (!Channel) return;
    SoloDummyFrame->SoloNumberLabel->SetCaption(std::to_string(Channel->DataRec.nLogicalChannel));
    SetStereoMode();
    SwitchAssignHighlight(false);
}

void TSoloChanstripForm::SetStereoMode() {
    if (!Channel) return;
    TMatrixOutputFrame& out = *SoloOutputFrame;
    const uint8_t mode = Channel->DataRec.StereoMode;
    // A narrower buss after a wider one takes the full-width meters back.
    if (mode <= 4) {
        // Only the legs with a place of their own in a buss of up to four legs are restored, each
        // with both its width and its picture. Surround right and sub are hidden in these modes.
        for (tOutputLeg leg : {olLeft, olCentre, olRight, olSurround}) {
            if (tVMeter32* m = out.Meters[leg]) {
                m->SetWidth(FullMeterWidth);
                m->SetGlyphs(BigMeterGlyph);
            }
            if (tIndicator32* o = out.OverIndicators[leg]) {
                o->SetWidth(FullMeterWidth);
                o->SetGlyphs(BigOverGlyph);
            }
        }
    }
    // A buss with a single leg has no left side, so its meter goes without a letter.
    if (out.LeftMeterLabel) out.LeftMeterLabel->SetCaption(mode > 1 ? "L" : "");
    for (const tSoloLeg& l : SoloLegs) {
        const bool shown = mode >= l.ShownFrom;
        // The sub's label is a symbol kept apart from the MeterLabels array.
        tIndicator32* label = l.Leg == olSub ? out.SubMeterSymbol : out.MeterLabels[l.Leg];
        // The legs of four and fewer take their places; the 5.1 places come with the layout.
        if (l.Left != 0) {
            if (out.Meters[l.Leg]) out.Meters[l.Leg]->SetLeft(l.Left);
            if (out.OverIndicators[l.Leg]) out.OverIndicators[l.Leg]->SetLeft(l.Left);
            if (label) label->SetLeft(l.LabelLeft);
        }
        // Meter, over lamp and label of a leg appear and vanish together. In mode 3, left, right
        // and centre are shown and the other three legs hidden.
        for (tIndicator32* c : {static_cast<tIndicator32*>(out.Meters[l.Leg]), out.OverIndicators[l.Leg], label})
            if (c) c->SetVisible(shown);
    }
    // Comes after the loop, because it follows the left meter's final place: with the meter at 21
    // and a scale 12 wide, the scale goes to 21 - 1 - 12 = 8.
    if (out.MeterScale && out.LeftMatrixLargeMeter)
        out.MeterScale->SetLeft(out.LeftMatrixLargeMeter->Left() - 1 - out.MeterScale->Width());
    out.PositionedMetersToMode = 0;
    out.PositionMeters(mode, false);
    FaderMuteFrame->SetStereoMode(mode);
    // Done once the fader frame has its new mode; each meter is connected again under the header
    // it already carries.
    for (tVMeter32* m : FaderMuteFrame->Meters)
        if (m) ReconnectControl(*m, m->MessageHeader);
    // The layout has changed even if no level has, so both flags are raised by hand, just as the
    // input meter's handler raises them for a new value.
    MeterValueChanged = true;
    MeterPeakValueChanged = true;
}

void TSoloChanstripForm::SetMeterStandard(int32_t aStandard) {
    TChannelForm::SetMeterStandard(aStandard);
    SoloOutputFrame->SetMeterStandard(aStandard);
}

void TSoloChanstripForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    tSurface* s = GlobalSurface();
    tChannelSection* section = s ? s->GetChannelSection(Surface) : nullptr;
    // Gives up quietly when there is no surface, no such section or the strip is not one of the
    // positions 1 to 12.
    if (!section || nStrip < 1 || nStrip > 12) return;
    // A solo strip offers nothing for the row controls, so the switch is freed and the rotary gets
    // no controller. This keeps them from acting on whatever was assigned there before.
    tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(Row, nStrip));
    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(Row, nStrip), nullptr);
}

// ---- Handlers ----

void TSoloChanstripForm::FaderMuteFrameMuteButton1Change(TObject* /*Sender*/) {
    // A solo buss has no mute: nothing is sent.
    FaderMuteFrame->MuteButton1->SetValue(0);
}

void TSoloChanstripForm::FaderMuteFrameLCDButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    // After the change has been passed on, the button is set to 2 whatever value the press gave
    // it.
    FaderMuteFrame->LCDButton->SetValue(2);
}

void TSoloChanstripForm::FaderMuteFrameLCDButtonValueChange(TObject* Sender) {
    // The base handler runs only while the strip holds a solo channel; for other groups, or
    // without a channel, the value is ignored.
    if (Channel && Channel->ChannelGroup() == ctSolo) TChannelForm::FaderMuteFrameLCDButtonValueChange(Sender);
}

void TSoloChanstripForm::SoloOutputFrameFaderTotReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    // The readout is always updated; the LCD colour is checked again only while the theatre flag
    // is set.
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TSoloChanstripForm::FaderMuteFrameInputMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    if (!meter) return;
    // Level and peak are compared separately, so either can raise its own flag. The handler never
    // lowers a flag.
    if (meter->Value() != meter->PreviousValue) MeterValueChanged = true;
    if (meter->PeakValue() != meter->PreviousPeakValue) MeterPeakValueChanged = true;
}

} // namespace zx
