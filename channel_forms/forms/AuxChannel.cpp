/*
 * Runs the strip of an output that can talk: it ties the output frame's buttons, knobs and
 * readouts to handlers, shows a channel on them and puts the talk controls on the surface. A
 * channel enters through SetChannel, which moves the route tallies over and reprograms meters and
 * over lamps; the other methods then read the inherited Channel and DisplayStereoMode. On the
 * surface side AssignRowControllers finds key and knob through TalkRowSwitch and TalkRowRotary,
 * and DisplayRowLCD hands the texts to WriteRowLCD. These steps are virtual, so a derived strip
 * can drive other keys and displays with the same flow.
 */
#include "channel_forms/forms/AuxChannel.h"

#include <initializer_list>
#include <string>

#include "channel_forms/forms/AuxOutputFram.h"
#include "channel_forms/forms/AuxOutputVantleFram.h"
#include "channel_forms/forms/BussTrimFram.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/OutputSectionLegs.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/ValueTexts.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/ResponseCurves.h"
#include "foundation/SharedState.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

constexpr int32_t AuxStripWidth = 85;
// A row or control ID carries the parameter in its low byte and the module type in the byte above.
// The talk level row 3102 below is 12 * 256 + 30, so its low byte is AuxParTalkLevel.
constexpr uint8_t AuxParTalkLevel = 30, AuxParTalkDim = 32;
// The surface rows an aux strip starts with: buss trim, all compressor thresholds, gate
// threshold, talk level.
constexpr uint32_t AuxInitialRows[] = {2817, 1337, 197902, 3102};
// The aux-row LCD's separator row.
constexpr int32_t AuxRowLCDSeparator = 16;

// Gives null while there is no surface, so a caller that uses the section itself must test it
// first.
tChannelSection* AuxSectionOf(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

// A missing knob, or one whose active colour is clNone, counts as colour 0, so the palette search
// is never given clNone.
uint8_t AuxRotaryColourIndex(const tIndicator32* Rotary) {
    const TColor c = Rotary ? Rotary->ActiveColour() : clNone;
    return NearestLCDColourIndex(c == clNone ? 0 : c);
}

// The aux strips mark the surround leg on top at index 4, at 3 in the four-leg mode.
bool AuxSurroundOnTop(uint8_t Mode, uint8_t OnTopIndex) { return Mode == 4 ? OnTopIndex == 3 : OnTopIndex == 4; }

} // namespace

TAuxChannelForm::TAuxChannelForm(TComponent* AOwner) : TAuxChannelForm(AOwner, false) {}

// Relies on the base constructor for the filter, fader mute and buss trim frames it adjusts. Both
// layouts end up in the same AuxOutputFrame pointer, so the wiring below serves either one.
TAuxChannelForm::TAuxChannelForm(TComponent* AOwner, bool Branded) : TOutputChannelForm(AOwner) {
    SetName("AuxChannelForm");
    if (Branded) {
        AuxOutputFrame = Make<TAuxOutputVantleFrame>(this);
        AuxOutputFrame->SetParent(this);
        AuxOutputFrame->SetBounds(0, VantleOutputFrameTop, VantleOutputFrameWidth, VantleOutputFrameHeight);
    } else {
        AuxOutputFrame = Make<TAuxOutputFrame>(this);
        AuxOutputFrame->SetParent(this);
        AuxOutputFrame->SetBounds(0, OutputFrameTop, OutputStripWidth, AuxOutputFrameHeight);
        BussTrimFrame->SetWidth(AuxStripWidth);
    }
    TAuxOutputFrame& out = *AuxOutputFrame;
    FiltersFrame->SetColor(clNone);
    FaderMuteFrame->MuteButton1->OnValueChange = [this](TObject* S) { MuteValueChange(S); };

    out.ChannelLabel->OnChange = [this](TObject* S) { ChannelLabelChange(S); };
    out.ChannelLabel->OnValueChange = [this](TObject* S) { ChannelLabelValueChange(S); };
    // Mute and kill split their two events: OnChange sends the operation to the controller, while
    // OnValueChange reacts to the new value by checking the theatre LCD colour.
    out.MuteButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.MuteButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.KillButton->OnChange = [this](TObject* S) { AuxOutputFrameKillButtonChange(S); };
    out.KillButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    out.FaderTotReadout->OnValueChange = [this](TObject* S) { AuxOutputFrameFaderTotReadoutValueChange(S); };
    out.OutputRouteLabel->OnValueChange = [this](TObject* S) { AuxOutputFrameOutputRouteLabelValueChange(S); };
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{out.SafeButton, out.TalkSendGain, out.TalkDimGain})
        c->OnChange = [this](TObject* S) { ControllerChange(S); };
    // Both events of the gang button share one handler, which shows the gang state and does not
    // call ControllerChange. The multi-link button below is wired the same way.
    out.GangButton->OnChange = [this](TObject* S) { AuxOutputFrameGangButtonChange(S); };
    out.GangButton->OnValueChange = [this](TObject* S) { AuxOutputFrameGangButtonChange(S); };
    for (tPXLabel32* l : {out.ControlGroupsLabel, out.TalkSendReadout, out.TalkDimReadout})
        l->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
    // The safe tallies only show their state; the frame's own handlers let go.
    out.OutputSafeTallyButton->OnValueChange = nullptr;
    out.FaderSafeTallyButton->OnValueChange = nullptr;
    out.FXOutputButton->OnChange = [this](TObject* S) { AuxOutputFrameFXOutputButtonChange(S); };
    // The three TALK events work together: touch notes the time, change sends the value to the
    // controller, and release decides whether the talk stays on.
    out.TalkToAuxButton->OnTouch = [this](TObject* S) { AuxOutputFrameTalkToAuxButtonTouch(S); };
    out.TalkToAuxButton->OnRelease = [this](TObject* S) { AuxOutputFrameTalkToAuxButtonRelease(S); };
    out.TalkToAuxButton->OnChange = [this](TObject* S) { ControllerChange(S); };
    out.UnfoldButton->OnChange = [this](TObject* S) { UnfoldButtonChange(S); };
    out.MultiLinkButton->OnChange = [this](TObject* S) { AuxOutputFrameMultiLinkButtonChange(S); };
    out.MultiLinkButton->OnValueChange = [this](TObject* S) { AuxOutputFrameMultiLinkButtonChange(S); };
    out.AuxSendsButton->OnChange = [this](TObject* S) { AuxOutputFrameAuxSendsButtonChange(S); };
    // Shown only where the strip wants it (a group shown mono, a group's leg): then it works.
    out.AuxSendsButton->SetEnabled(true);
    out.ExternalButton->OnChange = [this](TObject* S) { ExternalButtonChange(S); };
    // A frame may come without this label, hence the test. Only its left edge and width change;
    // top and height stay as the frame set them.
    if (out.LeftMeterLabel) {
        out.LeftMeterLabel->SetBounds(18, out.LeftMeterLabel->Top(), 14, out.LeftMeterLabel->Height());
        out.LeftMeterLabel->SetAlignment(taCenter);
    }
}

void TAuxChannelForm::FormCreate(TObject* Sender) {
    TOutputChannelForm::FormCreate(Sender);
    CreateSectionStrip(*this, *AuxOutputFrame, FaderCurveBackstop() != 0, AuxInitialRows);
}

void TAuxChannelForm::FormClose(TObject* Sender, TCloseAction& Action) {
    ForgetSectionUnfoldKey(*this, *AuxOutputFrame);
    TOutputChannelForm::FormClose(Sender, Action);
}

tChannel* TAuxChannelForm::MainChannel(int32_t& Leg) const { return SectionMainChannel(Channel, Leg); }

// Only a fader-type header with parameter 30 or 32 gives TALK; parameter 31, another module type
// or a strip without a channel falls through to the base.
tIndicator32* TAuxChannelForm::GetAssociatedButton(uint32_t aRotaryMessageHeader) {
    if (Channel && static_cast<uint8_t>(aRotaryMessageHeader >> 8) == mtFader) {
        const auto parameter = static_cast<uint8_t>(aRotaryMessageHeader);
        if (parameter == AuxParTalkLevel || parameter == AuxParTalkDim) return AuxOutputFrame->TalkToAuxButton;
    }
    return TOutputChannelForm::GetAssociatedButton(aRotaryMessageHeader);
}

void TAuxChannelForm::SetChannel(tChannel* aChannel) {
    // The tallies of the old channel must be left before the base call, because SetRouteTallies
    // works on whatever Channel holds at that moment. Afterwards the old routes could no longer be
    // reached from here.
    if (Channel) SetRouteTallies(false);
    TOutputChannelForm::SetChannel(aChannel);
    // With a null channel the work ends here: the old tallies are gone and no new ones are joined.
    if (!aChannel) return;
    SetRouteTallies(true);
    TAuxOutputFrame& out = *AuxOutputFrame;
    // Only a strip showing more than one leg can unfold, so a shown width of 1 hides the key.
    out.UnfoldButton->SetVisible(DisplayStereoMode > 1);
    out.PositionMeters(DisplayStereoMode);
    ProgramMeters();
    ProgramOvers();
    ShowSectionChannel(*this, out, *aChannel, false);
}

void TAuxChannelForm::SetSectionLabel() { ShowSectionLetter(*AuxOutputFrame, Channel); }

void TAuxChannelForm::SetOnTopMeterLabel() {
    // The rule for the top leg is passed in as a function: in mode 4 index 3 counts as the
    // surround leg, in the other modes index 4.
    if (Channel) ColourSectionOnTopLabels(*AuxOutputFrame, *Channel, AuxSurroundOnTop);
}

void TAuxChannelForm::ProgramMeters() { ProgramSectionMeters(*this, *AuxOutputFrame, DisplayStereoMode); }

void TAuxChannelForm::ProgramOvers() { ProgramSectionOvers(*this, *AuxOutputFrame, DisplayStereoMode); }

// Joins and leaves have to pair up on the same Channel, which is why SetChannel calls this once on
// either side of the change. Without a channel it does nothing.
void TAuxChannelForm::SetRouteTallies(bool Active) {
    if (!Channel) return;
    for (tController* route : MemberRouteControllers(*Channel)) {
        if (Active) JoinTallies(*AuxOutputFrame->OutputRouteLabel, *route);
        else LeaveTallies(*AuxOutputFrame->OutputRouteLabel, *route);
    }
}

bool TAuxChannelForm::HardMuteEnabled() const { return SectionHardMuteEnabled(); }

// Looks at the low 16 bits only, type in the upper byte and parameter in the lower, so higher bits
// of a row ID make no difference.
bool TAuxChannelForm::TalkRow(uint32_t RowID) const {
    const auto parameter = static_cast<uint8_t>(RowID);
    return static_cast<uint8_t>(RowID >> 8) == mtFader && (parameter == AuxParTalkLevel || parameter == AuxParTalkDim);
}

void TAuxChannelForm::SetMeterStandard(int32_t aStandard) {
    TOutputChannelForm::SetMeterStandard(aStandard);
    AuxOutputFrame->SetMeterStandard(aStandard);
}

// ---- The surface ----

void TAuxChannelForm::AssignChannelMute(int32_t Surface, int32_t Strip) {
    // Strips count from 1 and the section's mute switches from 0, so strip 1 takes switch 0.
    if (tSurfaceSwitch* mute = GetMuteSwitch(AuxSectionOf(Surface), Strip - 1))
        tSurfaceAssigner::AssignSwitch(*mute, FaderMuteFrame->MuteButton1);
    AuxOutputFrame->HardMuteBevel->SetVisible(SecondFunctionActive(nWS) && HardMuteEnabled());
}

void TAuxChannelForm::SwitchShiftIndicators(bool ShiftPressed) {
    TOutputChannelForm::SwitchShiftIndicators(ShiftPressed);
    // Uses the shift state handed in, whereas AssignChannelMute asks SecondFunctionActive for it;
    // both show the bevel only if hard mute is enabled as well.
    AuxOutputFrame->HardMuteBevel->SetVisible(ShiftPressed && HardMuteEnabled());
}

void TAuxChannelForm::AssignModuleControllers(int32_t Surface) {
    TOutputChannelForm::AssignModuleControllers(Surface);
    AssignSectionControllers(*this, *AuxOutputFrame, Surface);
}

void TAuxChannelForm::AssignRowControllers(int32_t Surface, int32_t Row) {
    // The mask keeps the array index within 0 to 3 even for a row that the next test turns away:
    // row 5 reads slot 1 and row -1 reads slot 3, and the result is then dropped in favour of the
    // base.
    const uint32_t id = Channel ? GetAssignableRowID(static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row & 3)]))
                                : 0;
    if (Row < 0 || Row > 3 || static_cast<uint8_t>(id >> 8) != mtFader) {
        TOutputChannelForm::AssignRowControllers(Surface, Row);
        return;
    }
    tChannelSection* section = AuxSectionOf(Surface);
    if (!section || nStrip < 1 || nStrip > 12) return;
    tSurfaceSwitch* key = TalkRowSwitch(*section, Row);
    tSurfaceRotary* knob = TalkRowRotary(*section, Row);
    TAuxOutputFrame& out = *AuxOutputFrame;
    if (TalkRow(id)) {
        if (key) tSurfaceAssigner::AssignSwitch(*key, out.TalkToAuxButton);
        // The knob follows the shift state at the time of assignment: dim while the second
        // function is active, otherwise level.
        tSurfaceAssigner::AssignRotary(knob, SecondFunctionActive(nWS) ? out.TalkDimGain : out.TalkSendGain);
    } else {
        // A fader row that is not a talk row has nothing to offer here, so key and knob are
        // released and do not keep the control of an earlier row.
        tSurfaceAssigner::UnassignSwitch(key);
        tSurfaceAssigner::AssignRotary(knob, nullptr);
    }
    // The aux-row LCD spans the row: the first strip names it.
    if (Row >= 1 && nStrip == 1) DisplayRowLCD(id, Surface, Row);
}

tSurfaceSwitch* TAuxChannelForm::TalkRowSwitch(tChannelSection& Section, int32_t Row) const {
    // Row and strip count from 1 and the aux arrays from 0: row 1 on strip 1 is switch 0, 0.
    return Section.GetAuxSwitch(Row - 1, nStrip - 1);
}

tSurfaceRotary* TAuxChannelForm::TalkRowRotary(tChannelSection& Section, int32_t Row) const {
    return Section.GetAuxRotary(Row - 1, nStrip - 1);
}

void TAuxChannelForm::DisplayRowLCD(uint32_t RowID, int32_t Surface, int32_t Row) {
    if (static_cast<uint8_t>(RowID >> 8) != mtFader) {
        TOutputChannelForm::DisplayRowLCD(RowID, Surface, Row);
        return;
    }
    // A fader row other than talk leaves the LCD as it was.
    if (!TalkRow(RowID)) return;
    TAuxOutputFrame& out = *AuxOutputFrame;
    const bool shift = SecondFunctionActive(nWS);
    // The colour comes from the knob that the row currently drives, so text and colour change
    // together with shift.
    WriteRowLCD(Surface, "TALK", shift ? "DIM" : "LEVEL", "ON/OFF",
                AuxRotaryColourIndex(shift ? out.TalkDimGain : out.TalkSendGain), Row);
}

void TAuxChannelForm::WriteRowLCD(int32_t Surface, std::string Name, std::string Parameter, std::string Switch,
                                  uint8_t Colour, int32_t Row) {
    tChannelSection* section = AuxSectionOf(Surface);
    // Row 1 has the first aux-row LCD, at index 0; row 0 has none and ends at the null test.
    tSurfaceLCD* lcd = section && Row >= 1 ? section->GetAuxRowLCD(Row - 1) : nullptr;
    if (!lcd) return;
    Name = Name.substr(0, 31);
    Parameter = Parameter.substr(0, 31);
    Switch = Switch.substr(0, 31);
    // The star goes on after the cut to 31 characters, so a long name keeps them all and becomes
    // 32. The bound on Row protects the index into the lock array.
    if (Row <= 3 && AssignedRowLocked[static_cast<size_t>(Row)]) Name = "*" + Name;
    if (GetUserObject(lcd) && Channel) Parameter = Channel->DataRec.Title.str();
    DrawChannelLCD(*lcd, Name, Parameter, Switch, AuxRowLCDSeparator, Colour, false, false, false, false);
}

void TAuxChannelForm::AssignSetupForm() {
    TOutputChannelForm::AssignSetupForm();
    FollowSectionMergeRouting(*this);
}

// ---- Handlers ----

void TAuxChannelForm::MuteValueChange(TObject* /*Sender*/) { CheckTheatreLCDColour(*this); }

void TAuxChannelForm::AuxOutputFrameKillButtonChange(TObject* Sender) {
    // The controller takes the new value first, so the colour check that follows sees the result
    // of the press.
    ControllerChange(Sender);
    CheckTheatreLCDColour(*this);
}

void TAuxChannelForm::AuxOutputFrameFaderTotReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    CheckTheatreLCDColour(*this);
}

void TAuxChannelForm::AuxOutputFrameOutputRouteLabelValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    // Runs when the route label's value changes, so the over lamps are programmed again along with
    // the routes.
    ProgramOvers();
}

void TAuxChannelForm::AuxOutputFrameGangButtonChange(TObject* /*Sender*/) {
    ShowGangMember(*AuxOutputFrame->GangButton, Channel);
}

void TAuxChannelForm::AuxOutputFrameMultiLinkButtonChange(TObject* /*Sender*/) {
    SetMultiLinkButton(*AuxOutputFrame->MultiLinkButton);
}

void TAuxChannelForm::AuxOutputFrameFXOutputButtonChange(TObject* /*Sender*/) {
    OpenSectionFXOutput(*this, *AuxOutputFrame, false);
}

void TAuxChannelForm::AuxOutputFrameAuxSendsButtonChange(TObject* /*Sender*/) {
    ToggleSectionAuxSends(*this, *AuxOutputFrame);
}

void TAuxChannelForm::AuxOutputFrameTalkToAuxButtonTouch(TObject* /*Sender*/) {
    // Only a touch that left TALK on starts the clock. One that switched it off keeps the old
    // time, which does no harm because the release handler returns at value 0.
    if (AuxOutputFrame->TalkToAuxButton->Value() != 0) TalkPressedTime = Shared().ConsoleTickCounter.load();
}

void TAuxChannelForm::AuxOutputFrameTalkToAuxButtonRelease(TObject* /*Sender*/) {
    tPXButton32& talk = *AuxOutputFrame->TalkToAuxButton;
    if (talk.Value() == 0) return;
    // Ticks since the press, right across the counter's wrap.
    const uint32_t held = Shared().ConsoleTickCounter.load() - TalkPressedTime;
    // Exactly 50 ticks still latches and 51 switches off. A press at 0xFFFFFFF0 released at 0x20
    // gives 48 ticks, so the talk stays on until the next press.
    if (held <= TalkHoldTicks) return;
    talk.SetValue(0);
    // The off value is passed on explicitly, through the same path as a press of the button.
    ControllerChange(&talk);
}

} // namespace zx
