/*
 * Drives a channel strip for matrix outputs by adding an output frame to the general output
 * channel form. The constructor picks the frame and wires its controls to handlers, and most of
 * the real work goes to section helpers that get this form and its frame. Channel is the shared
 * state: SetChannel moves the strip from one channel to the next, and meters, overs, labels,
 * tallies and mute assignment all read it. Overrides such as FormCreate, SetChannel and
 * AssignModuleControllers run the base version first, while FormClose runs it last.
 */
#include "channel_forms/forms/MatrixChannel.h"

#include <initializer_list>

#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputSectionLegs.h"
#include "channel_forms/forms/MatrixOutputFram.h"
#include "channel_forms/forms/MatrixOutputVantleFram.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"

namespace zx {

namespace {

constexpr uint8_t TypeBussLeg = 7;
// Bit 9, the value 512, tested as a mask against DisableOptions.
constexpr uint16_t MasterMuteOption = 1u << 9;
// 1536 is 6 * 256, so these IDs carry type 6 in their high byte and the group's number in the low
// byte.
constexpr uint16_t FirstGroupID = 1536;
// The surface rows a matrix strip starts with: buss trim gain, compressor threshold and gain,
// gate threshold.
constexpr uint32_t InitialRows[] = {2817, 1337, 1336, 197902};

// The type sits in bits 8 to 15 of the ID: 1536 gives 6, and 1792 to 2047 give TypeBussLeg. The
// cast drops anything above bit 15.
uint8_t TypeOf(const tChannel& C) { return static_cast<uint8_t>(C.DataRec.ID >> 8); }

// The matrix strips mark the surround leg on top at index 4 beyond the four-leg mode, else at 3.
bool MatrixSurroundOnTop(uint8_t Mode, uint8_t OnTopIndex) { return Mode > 4 ? OnTopIndex == 4 : OnTopIndex == 3; }

} // namespace

TMatrixChannelForm::TMatrixChannelForm(TComponent* AOwner) : TMatrixChannelForm(AOwner, false) {}

// Both frame kinds are held through the same TMatrixOutputFrame pointer, so everything after the
// branch works for either. The frame has to exist before the wiring below, which reaches its
// controls through the reference out.
TMatrixChannelForm::TMatrixChannelForm(TComponent* AOwner, bool Branded) : TOutputChannelForm(AOwner) {
    SetName("MatrixChannelForm");
    if (Branded) {
        MatrixOutputFrame = Make<TMatrixOutputVantleFrame>(this);
        MatrixOutputFrame->SetParent(this);
        MatrixOutputFrame->SetBounds(0, VantleOutputFrameTop, VantleOutputFrameWidth, VantleOutputFrameHeight);
    } else {
        MatrixOutputFrame = Make<TMatrixOutputFrame>(this);
        MatrixOutputFrame->SetParent(this);
        MatrixOutputFrame->SetBounds(0, OutputFrameTop, OutputStripWidth, MatrixOutputFrameHeight);
    }
    TMatrixOutputFrame& out = *MatrixOutputFrame;
    FiltersFrame->SetColor(clNone);
    // This key, the frame's own mute key and the kill key share one value handler, so a change of
    // any of them rechecks the LCD colour.
    FaderMuteFrame->MuteButton1->OnValueChange = [this](TObject* S) { MuteValueChange(S); };

    out.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    out.ChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    out.MuteButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.MuteButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.FaderTotReadout->OnValueChange = [this](TObject* S) { MatrixOutputFrameFaderTotReadoutValueChange(S); };
    out.KillButton->OnChange = [this](TObject* S) { MatrixOutputFrameKillButtonChange(S); };
    out.KillButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.OutputRouteLabel->OnValueChange = [this](TObject* S) { MatrixOutputFrameOutputRouteLabelValueChange(S); };
    out.SafeButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Both gang events only redraw the key through ShowGangMember; unlike the safe key, it does
    // not pass through ControllerChange here.
    out.GangButton->OnChange = [this](TObject* S) { MatrixOutputFrameGangButtonChange(S); };
    out.GangButton->OnValueChange = [this](TObject* S) { MatrixOutputFrameGangButtonChange(S); };
    for (tPXButton32* b : {out.SafeButton, out.GangButton}) {
        b->SetVisible(true);
        b->SetEnabled(true);
    }
    out.ControlGroupsLabel->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    out.FXOutputButton->SetDisabledColour(clSilver);
    out.FXOutputButton->OnChange = [this](TObject* S) { MatrixOutputFrameFXOutputButtonChange(S); };
    out.UnfoldButton->OnChange = [this](TObject* S) { UnfoldButtonChange(S); };
    out.AuxSendsButton->OnChange = [this](TObject* S) { MatrixOutputFrameAuxSendsButtonChange(S); };
    out.MultiLinkButton->OnChange = [this](TObject* S) { MatrixOutputFrameMultiLinkButtonChange(S); };
    out.MultiLinkButton->OnValueChange = [this](TObject* S) { MatrixOutputFrameMultiLinkButtonValueChange(S); };
    out.ExternalButton->OnChange = [this](TObject* S) { ExternalButtonChange(S); };
}

void TMatrixChannelForm::FormCreate(TObject* Sender) {
    TOutputChannelForm::FormCreate(Sender);
    CreateSectionStrip(*this, *MatrixOutputFrame, true, InitialRows);
}

void TMatrixChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // The unfold key is forgotten while the form is still whole, before the base class closes it.
    ForgetSectionUnfoldKey(*this, *MatrixOutputFrame);
    TOutputChannelForm::FormClose(Sender, Action);
}

tChannel* TMatrixChannelForm::MainChannel(int32_t& Leg) const { return SectionMainChannel(Channel, Leg); }

// Moves the strip to another channel, or to none. With null, the old channel's tallies are left
// and the base is told, but the frame is not refreshed.
void TMatrixChannelForm::SetChannel(tChannel* aChannel) {
    // Must come before the base call: SetRouteTallies works on Channel, which still names the old
    // channel here. Later, the label would stay joined to the old routes.
    if (Channel) SetRouteTallies(false);
    TOutputChannelForm::SetChannel(aChannel);
    if (!aChannel) return;
    SetRouteTallies(true);
    TMatrixOutputFrame& out = *MatrixOutputFrame;
    const uint8_t type = TypeOf(*aChannel);
    // True for a buss leg, or when the strip shows another stereo mode than the channel's own,
    // e.g. a channel of mode 2 displayed in mode 1.
    const bool member = type == TypeBussLeg || DisplayStereoMode != aChannel->DataRec.StereoMode;
    // Modes 0 and 1 have nothing to unfold, so the key appears from mode 2 up.
    out.UnfoldButton->SetVisible(DisplayStereoMode > 1);
    out.PositionMeters(DisplayStereoMode, member);
    ProgramMeters();
    ProgramOvers();
    ShowSectionChannel(*this, out, *aChannel, true);
}

void TMatrixChannelForm::SetSectionLabel() { ShowSectionLetter(*MatrixOutputFrame, Channel); }

void TMatrixChannelForm::SetOnTopMeterLabel() {
    if (Channel) ColourSectionOnTopLabels(*MatrixOutputFrame, *Channel, MatrixSurroundOnTop);
}

void TMatrixChannelForm::ProgramMeters() { ProgramSectionMeters(*this, *MatrixOutputFrame, DisplayStereoMode); }

void TMatrixChannelForm::ProgramOvers() { ProgramSectionOvers(*this, *MatrixOutputFrame, DisplayStereoMode); }

// Joins the route label to the route controllers of the current channel's members, or takes it off
// them. Each join needs a matching leave made while Channel is still the same.
void TMatrixChannelForm::SetRouteTallies(bool Active) {
    if (!Channel) return;
    for (tController* route : MemberRouteControllers(*Channel)) {
        if (Active) JoinTallies(*MatrixOutputFrame->OutputRouteLabel, *route);
        else LeaveTallies(*MatrixOutputFrame->OutputRouteLabel, *route);
    }
}

bool TMatrixChannelForm::HardMuteEnabled() const { return SectionHardMuteEnabled(); }

// Binds the strip's mute key on the surface to MuteButton1. Strip counts from 1 while the switch
// lookup counts from 0, so strip 1 asks for index 0; a strip below 1 or a missing surface ends
// after the bevel update.
void TMatrixChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    MatrixOutputFrame->HardMuteBevel->SetVisible(SecondFunctionActive(nWS) && HardMuteEnabled());
    tSurface* s = GlobalSurface();
    if (!s || Strip < 1) return;
    const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    // The option bit must be set and the channel must be the master group itself: with
    // MasterGroupID 3 the ID has to be 1536 + 3 = 1539.
    const bool masterMute = (rec.DisableOptions & MasterMuteOption) != 0 && Channel &&
                            Channel->DataRec.ID == FirstGroupID + rec.MasterGroupID;
    if (masterMute) {
        if (tSurfaceSwitch* mute = GetMuteSwitch(s->GetFaderSection(Surface), Strip - 1))
            tSurfaceAssigner::UnassignSwitch(mute);
        // Leaves even if no switch was found, so the master group never gets the ordinary mute
        // assignment below.
        return;
    }
    if (tSurfaceSwitch* mute = GetMuteSwitch(s->GetChannelSection(Surface), Strip - 1))
        tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
}

void TMatrixChannelForm::AssignModuleControllers(int32_t Surface) {
    TOutputChannelForm::AssignModuleControllers(Surface);
    AssignSectionControllers(*this, *MatrixOutputFrame, Surface);
}

void TMatrixChannelForm::AssignSetupForm() {
    TOutputChannelForm::AssignSetupForm();
    FollowSectionMergeRouting(*this);
}

void TMatrixChannelForm::SwitchShiftIndicators(bool ShiftPressed) {
    TOutputChannelForm::SwitchShiftIndicators(ShiftPressed);
    // Same bevel as in AssignChannelMute, but here the passed shift state decides instead of
    // SecondFunctionActive.
    MatrixOutputFrame->HardMuteBevel->SetVisible(ShiftPressed && HardMuteEnabled());
}

void TMatrixChannelForm::SetMeterStandard(int32_t aStandard) {
    TOutputChannelForm::SetMeterStandard(aStandard);
    MatrixOutputFrame->SetMeterStandard(aStandard);
}

// ---- Handlers ----

void TMatrixChannelForm::MuteValueChange(TObject* /*Sender*/) { CheckTheatreLCDColour(*this); }

void TMatrixChannelForm::MatrixOutputFrameFaderTotReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    CheckTheatreLCDColour(*this);
}

void TMatrixChannelForm::MatrixOutputFrameKillButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    CheckTheatreLCDColour(*this);
}

void TMatrixChannelForm::MatrixOutputFrameOutputRouteLabelValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    // The overs depend on the route, so they are programmed again once the readout has taken the
    // new value.
    ProgramOvers();
}

void TMatrixChannelForm::MatrixOutputFrameGangButtonChange(TObject* /*Sender*/) {
    ShowGangMember(*MatrixOutputFrame->GangButton, Channel);
}

void TMatrixChannelForm::MatrixOutputFrameMultiLinkButtonChange(TObject* /*Sender*/) {
    // The link action runs first so that the key is then drawn from its result. The value handler
    // below only redraws, so a value change does not start the action again.
    MultiLinkSelected();
    SetMultiLinkButton(*MatrixOutputFrame->MultiLinkButton);
}

void TMatrixChannelForm::MatrixOutputFrameMultiLinkButtonValueChange(TObject* /*Sender*/) {
    SetMultiLinkButton(*MatrixOutputFrame->MultiLinkButton);
}

void TMatrixChannelForm::MatrixOutputFrameFXOutputButtonChange(TObject* /*Sender*/) {
    OpenSectionFXOutput(*this, *MatrixOutputFrame, true);
}

void TMatrixChannelForm::MatrixOutputFrameAuxSendsButtonChange(TObject* /*Sender*/) {
    ToggleSectionAuxSends(*this, *MatrixOutputFrame);
}

} // namespace zx
