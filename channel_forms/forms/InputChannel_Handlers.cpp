// The input strip's handlers: which of its sections' keys, knobs, tallies and meters runs which
// handler, and the handlers that do more than send a change or format a readout.
#include "channel_forms/forms/InputChannel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "channel_forms/forms/AuxSendsFram.h"
#include "channel_forms/forms/ChannelMeterFrame.h"
#include "channel_forms/forms/DynamicsFrames.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/SectionFrameParts.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "channel_forms/forms/TalkDirectFrame.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "ui/ButtonList.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx {

namespace {

// Input module parameters: the analog gain, the trim, the main/alternative input switch.
constexpr uint8_t HdAnalogGain = 134, HdTrim = 1, HdAltInput = 14;
// Socket kinds with an analog pre-amp whose gain the strip shows.
constexpr uint8_t HdAnalogSocketTypes[] = {1, 2, 10, 21, 22, 24, 35, 80, 81, 84, 85};
// A route label set to this is seen as changed by whatever value its controller brings next.
constexpr int32_t HdRouteUnset = 65535;
// The channel's modules on top of a folded multi-channel: bit n for module n.
constexpr uint32_t HdDynamicsOnTop = 1u << mtDynamics, HdInputOnTop = 1u << mtInput;
constexpr uint8_t HdLeftDynamicsInMeter = 48;
// The centre screen's surface.
constexpr int32_t HdCentreSurface = 3;
// Pan slider marks: linked, free.
constexpr TColor HdPanLinkedMark = 255, HdPanFreeMark = 16777215;
// Nodal processing lamps: on, and on for a channel the engine counts from 256.
constexpr int32_t HdNodalOn = 2, HdNodalOnHigh = 3;
constexpr int32_t HdHighAudioChannel = 256;
constexpr uint8_t HdGroupInputs = 1;

// Only bits 16 to 23 are replaced, so a control keeps the rest of its address while it moves to
// the other input. 0x01000186 with band 1 becomes 0x01010186.
uint32_t HdWithBand(uint32_t Header, uint8_t Band) { return (Header & 0xFF00FFFFu) | uint32_t{Band} << 16; }

// The high byte of the ID is the channel's group. A null channel gives false, so callers may read
// Channel->DataRec once this has returned true.
bool HdIsMulti(const tChannel* C) { return C && static_cast<uint8_t>(C->DataRec.ID >> 8) == ctMultis; }

// Null comes back both for an empty slot and for a component of another class, so a row that lacks
// a control is simply passed over. Test the result before using it.
tIndicator32* HdSlot(const tSendRec& Row, tAuxSendSlot S) { return dynamic_cast<tIndicator32*>(Row.SendComponents[S]); }

// 135 .. 255 of an input meter spread over the LCD meter's 0 .. 255, halves to even.
uint8_t HdLCDInputLevel(int32_t Value) {
    // 135 and below give 0, 139 gives 4 * 2.125 = 8.5 and so 8, and 255 gives 120 * 2.125 = 255.
    // The inner clamp keeps low levels from going negative.
    return static_cast<uint8_t>(std::clamp(std::nearbyint((std::clamp(Value, 135, 255) - 135) * 2.125), 0.0, 255.0));
}

// Null when there is no surface object at all, so each caller tests the section before it touches
// a rotary, switch or LCD.
tChannelSection* HdSection(int32_t Surface) {
    tSurface* s = GlobalSurface();
    return s ? s->GetChannelSection(Surface) : nullptr;
}

} // namespace

// ---- Which control runs which handler ----

void TInputChannelForm::ConnectHandlers() {
    // These lambdas, like the ones below, hold the bare form pointer, so no control may fire them
    // once the form is gone.
    auto change = [this](TObject* S) { ControllerChange(S); };
    auto readout = [this](TObject* S) { ReadoutValueChange(S); };
    TInputFrame& in = *InputFrame;
    // The tube and delay controls stand beyond the shown width until a strip places them.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{in.InputTubeDrive, in.InputTubeBias, in.InputTubeOnButton,
                                                                in.InputCoarseDelay, in.InputFineDelay,
                                                                in.InputDelayOnButton})
        c->OnChange = change;
    in.InputRouteLabel->OnValueChange = [this](TObject* S) { InputFrameInputRouteLabelValueChange(S); };
    // Both phase keys run one handler that ignores which key was pressed. The state lives in the
    // phase tally, which the handler steps.
    for (tPXButton32* b : {in.PhaseButton, in.RightPhaseButton})
        b->OnChange = [this](TObject* S) { InputFramePhaseButtonChange(S); };
    in.PhaseTallyButton->OnChange = [this](TObject* S) { InputFramePhaseTallyButtonChange(S); };
    in.AltInputButton->OnChange = [this](TObject* S) { InputFrameAltInputButtonChange(S); };
    // The input switch works in two halves: the key's change is sent out, and the section moves to
    // the other band only when this tally's value changes. A switch made elsewhere therefore takes
    // the same path as a press here.
    in.AltInputTallyButton->OnValueChange = [this](TObject* S) { InputFrameAltInputButtonValueChange(S); };

    ConnectProcessingHandlers();
    InsertAFrame->InsertButton->OnChange = [this](TObject* S) { InsertAFrameInsertButtonChange(S); };
    InsertBFrame->InsertButton->OnChange = [this](TObject* S) { InsertBFrameInsertButtonChange(S); };
    for (TInsertFrame* f : {InsertAFrame, InsertBFrame})
        for (tPXLabel32* l : {f->SendRouteLabel, f->ReturnRouteLabel})
            l->OnValueChange = [this](TObject* S) { InsertRouteLabelValueChange(S); };

    TSurroundPanFrame& pan = *SurroundPanFrame;
    pan.Joystick->OnChange = [this](TObject* S) { SurroundPanFrameJoystickChange(S); };
    pan.PanFBSlider->OnValueChange = [this](TObject* S) { SurroundPanFramePanFBSliderValueChange(S); };
    pan.SubRouteButton->OnChange = [this](TObject* S) { SurroundPanFrameSubRouteButtonChange(S); };
    pan.SubRouteButton->OnValueChange = [this](TObject* S) { SurroundPanFrameSubRouteButtonValueChange(S); };
    // A select button that is missing from the frame leaves its place null and is skipped.
    for (size_t i = 0; i < 5; ++i)
        if (tPXButton32* b = VantlePositionFrame->SelectButtons[i])
            b->OnChange = [this](TObject* S) { VantlePositionFrameSelectButtonChange(S); };

    // The talk key needs three events: touch notes the tick count, change sends the new state, and
    // release may switch the key off again after a long hold.
    tPXButton32& talk = *TalkDirectFrame->TalkToDirectButton;
    talk.OnTouch = [this](TObject* S) { TalkDirectFrameTalkToDirectButtonTouch(S); };
    talk.OnRelease = [this](TObject* S) { TalkDirectFrameTalkToDirectButtonRelease(S); };
    talk.OnChange = change;

    TBussRoutingFrame& r = *BussRoutingFrame;
    r.PanPosButton->OnChange = change;
    r.MuteButton->OnChange = change;
    r.MuteButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    r.KillButton->OnChange = [this](TObject* S) { BussRoutingFrameKillButtonChange(S); };
    r.KillButton->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    for (tPXLabel32* l : {r.PanReadout, r.BussRouteLabel, r.ControlGroupsLabel, r.DirectRouteLabel})
        l->OnValueChange = readout;
    r.FaderTotReadout->OnValueChange = [this](TObject* S) { BussRoutingFrameFaderTotReadoutValueChange(S); };
    // The gang key only shows the channel's gang: a press puts its glyph back.
    r.GangButton->OnChange = [this](TObject* S) { BussRoutingFrameGangButtonValueChange(S); };
    r.DirectButton->OnChange = [this](TObject* S) { BussRoutingFrameDirectButtonChange(S); };
    r.LinkButton->OnChange = [this](TObject* S) { BussRoutingFrameLinkButtonChange(S); };
    r.LinkButton->OnValueChange = [this](TObject* S) { BussRoutingFrameLinkButtonValueChange(S); };

    TFaderMuteFrame& f = *FaderMuteFrame;
    f.MuteButton1->OnValueChange = [this](TObject* S) { MuteValueChange(S); };
    f.InputMeter->OnValueChange = [this](TObject* S) { FaderMuteFrameInputMeterValueChange(S); };
    // These two keys may be absent from the frame, unlike the mute key and meter above, which are
    // used without a test.
    for (tPXButton32* b : {f.AuxToMastersButton, f.AlternateSoloButton})
        if (b) b->OnChange = change;
    // The frame-wide tally shares its handler with the rows' own safe tallies. That handler works
    // out every name's colour afresh, so it does not matter which tally changed.
    if (AuxSendsFrame->AuxSafeTallyButton)
        AuxSendsFrame->AuxSafeTallyButton->OnValueChange = [this](TObject* S) {
            AuxSendsFrameAuxSafeTallyButtonValueChange(S);
        };
}

// All the reduction meters share one handler, which tells them apart by comparing pointers. Meters
// the frame has not made are null here, so this has to run again after the frame makes more of
// them.
void TInputChannelForm::ConnectReductionMeters() {
    TCompressorFrame& comp = *CompressorFrame;
    for (tVMeter32* m : {comp.DynamicsGR1Meter, comp.SurroundLGRMeter, comp.SurroundRGRMeter, comp.SurroundCGRMeter,
                         comp.SurroundSLGRMeter, comp.SurroundSRGRMeter, comp.SurroundLFEGRMeter,
                         GateFrame->DynamicsGR4Meter})
        if (m) m->OnValueChange = [this](TObject* S) { CompressorFrameDynamicsGRMeterValueChange(S); };
}

// Walks the rows as they are now, so it must run after Sends and LockedSends are filled; a row
// copied later stays without handlers until the next call. Handlers are assigned rather than
// added, so a second call does not double them.
void TInputChannelForm::ConnectSendRowHandlers() {
    auto connect = [this](const tSendRec& Row) {
        for (tAuxSendSlot s : {asGain, asPrePost})
            if (tIndicator32* c = HdSlot(Row, s)) c->OnChange = [this](TObject* S) { ControllerChange(S); };
        if (tIndicator32* on = HdSlot(Row, asOnButton)) {
            on->OnChange = [this](TObject* S) { AuxSendsFrameAuxOnButtonChange(S); };
            on->OnValueChange = [this](TObject* S) { AuxSendsFrameAuxOnButtonValueChange(S); };
        }
        // The node solo has no handler of its own because the on key's glyph combines both states.
        // Either change must redraw that one key.
        if (tIndicator32* solo = HdSlot(Row, asNodeSolo))
            solo->OnValueChange = [this](TObject* S) { AuxSendsFrameAuxOnButtonValueChange(S); };
        for (tAuxSendSlot s : {asMixSafe, asNodeSafe})
            if (tIndicator32* c = HdSlot(Row, s))
                c->OnValueChange = [this](TObject* S) { AuxSendsFrameAuxSafeTallyButtonValueChange(S); };
        if (tIndicator32* link = HdSlot(Row, asLinkPan))
            link->OnValueChange = [this](TObject* S) { AuxSendsFrameAuxLinkPanTallyButtonValueChange(S); };
        if (tIndicator32* nodal = HdSlot(Row, asNodalIndicator))
            nodal->OnValueChange = [this](TObject* S) { AuxSendsFrameAuxNodalProcessingIndicatorValueChange(S); };
        if (tIndicator32* r = HdSlot(Row, asReadout)) r->OnValueChange = [this](TObject* S) { ReadoutValueChange(S); };
        if (tIndicator32* klang = HdSlot(Row, asKlang)) {
            klang->OnChange = [this](TObject* S) { AuxSendsFrameKlangIndicatorButtonChange(S); };
            klang->OnValueChange = [this](TObject* S) { AuxSendsFrameKlangIndicatorButtonValueChange(S); };
        }
        // The KLANG solo likewise shares the KLANG key's value handler.
        if (tIndicator32* solo = HdSlot(Row, asKlangSolo))
            solo->OnValueChange = [this](TObject* S) { AuxSendsFrameKlangIndicatorButtonValueChange(S); };
    };
    for (const tSendRec& row : Sends) connect(row);
    for (const tSendRec& row : LockedSends) connect(row);
    // The frame's one pan-link tally serves the first row.
    if (!Sends.empty() && AuxSendsFrame->AuxLinkPanTallyButton)
        AuxSendsFrame->AuxLinkPanTallyButton->OnValueChange = [this](TObject* S) {
            AuxSendsFrameAuxLinkPanTallyButtonValueChange(S);
        };
}

// ---- Small queries ----

bool TInputChannelForm::AnalogGainRoute(int32_t Route) {
    // The socket is the high 16 bits of the route: 0x00120003 gives socket 0x0012. Socket 0 is
    // turned away before its type is looked up, and the caller then falls back to the trim.
    const auto socket = static_cast<uint16_t>(static_cast<uint32_t>(Route) >> 16);
    if (socket == 0) return false;
    const uint8_t type = SocketType(socket);
    // Both tests must pass: the socket's type is in the table and the socket itself offers the
    // gain control. An analog type without that control is treated as trim only.
    return std::find(std::begin(HdAnalogSocketTypes), std::end(HdAnalogSocketTypes), type) !=
               std::end(HdAnalogSocketTypes) &&
           SocketHasControl(socket, HdAnalogGain);
}

// The pointer comparison matters because a form can carry a surface and strip number while another
// form stands in that slot. The range test comes first, so only strips 1 to 12 are looked up.
bool TInputChannelForm::OnSurfaceSlot() const {
    return nStrip >= 1 && nStrip <= 12 && StripFormOn(nWS, nStrip) == this;
}

// Compares the on-top channels, not the forms, so the result is also true when another strip
// showing the same channel is the selected one. A missing bank, an assigned strip outside 1 to 12
// or an empty selected strip gives false.
bool TInputChannelForm::ShowsSelectedChannel() const {
    tChannelBanks* banks = ChannelBanks();
    const tChannelBankRec* bank = banks ? banks->Bank(BankLayoutCurrentChannel(nWS)) : nullptr;
    if (!bank || bank->AssignedStrip < 1 || bank->AssignedStrip > 12) return false;
    const TChannelForm* selected = StripFormOn(nWS, bank->AssignedStrip);
    return selected && selected->Channel && selected->GetOnTopChannel() == GetOnTopChannel();
}

// False only when all three conditions hold: a folded copy, a multi-channel, and its dynamics bit
// clear. Ordinary channels and a null channel give true, and HdIsMulti keeps the null from being
// read.
bool TInputChannelForm::DynamicsShown() const {
    return !(CopyToFolded && HdIsMulti(Channel) && (Channel->DataRec.MultiModulesOnTop & HdDynamicsOnTop) == 0);
}

// The lamp and meter handlers ask this before writing to the surface, since those displays belong
// to the assigned strip alone. The screen number is checked against the limit before it is used as
// an index.
bool TInputChannelForm::AssignedStripFeedback() const {
    if (!Channel || nWS >= ChannelFormScreens || ChannelFormGlobals().Screens[nWS].AuxNodeForm) return false;
    tChannelBanks* banks = ChannelBanks();
    return banks && banks->Bank(BankLayoutCurrentChannel(nWS)) && IsAssigned();
}

tSendRec* TInputChannelForm::SendRowOf(const TObject* Sender) {
    const auto* c = dynamic_cast<const TControl*>(Sender);
    if (!c) return nullptr;
    // With 8 made rows, contexts 0 to 7 give Sends, 8 gives no row, and 9 to 11 give LockedSends 0
    // to 2. The contexts set when rows are copied must match this. The result points into the
    // containers, so do not keep it while Sends changes size.
    const int32_t index = c->HelpContext, rows = static_cast<int32_t>(Sends.size());
    if (index >= 0 && index < rows) return &Sends[static_cast<size_t>(index)];
    // The hidden locked rows carry help contexts past the made rows.
    const int32_t locked = index - rows - 1;
    if (locked >= 0 && locked < static_cast<int32_t>(LockedSends.size())) return &LockedSends[static_cast<size_t>(locked)];
    return nullptr;
}

// ---- Input ----

void TInputChannelForm::InputFrameInputRouteLabelValueChange(TObject* Sender) {
    // The order matters: texts and socket keys first, then the surface rows are released, the gain
    // controls reconnected, and the rows assigned again. Without a controller the route stays 0,
    // which leads to the trim display and a disabled alternative key.
    auto* label = dynamic_cast<tPXLabel32*>(Sender);
    if (!label) return;
    TInputFrame& in = *InputFrame;
    TChannelMeterFrame& meters = *ChannelMeterFrame;
    const tController* k = label->TagController;
    int32_t route = 0;
    const tModule* module = nullptr;
    if (k) {
        const std::string text = GetStringValue(*k, false, k->Value).str();
        label->SetCaption(text);
        meters.InputRouteLabel->SetCaption(text);
        meters.ShowOverIndicators(Channel);
        // The route's bits are the controller's value; the socket is its high word.
        route = SingleBits(k->Value);
        module = k->Parent;
    }
    SetSocketButtons(static_cast<uint32_t>(route), in.Phantom48Button, in.InputPadChButton, nullptr, nullptr);
    // The meter view's phantom key is for input channels and for multi-channels whose input module
    // is on top; for others it is hidden.
    const bool inputOnTop = HdIsMulti(Channel) && (Channel->DataRec.MultiModulesOnTop & HdInputOnTop) != 0;
    if (Channel && (Channel->ChannelGroup() == HdGroupInputs || inputOnTop))
        SetSocketButtons(static_cast<uint32_t>(route), meters.Phantom48Button, nullptr, nullptr, nullptr);
    else
        meters.Phantom48Button->SetVisible(false);
    in.AltInputButton->SetEnabled(route > 0);

    // The surface lets go of the input rows while they change their controls.
    const bool onSlot = OnSurfaceSlot();
    // True when the row holds the analog gain or the trim, the two parameters that swap with the
    // kind of socket. The low byte of the row ID is the parameter and the next byte the module.
    auto inputRow = [this](int32_t Row) {
        const auto id = static_cast<uint32_t>(AssignedRowIDs[static_cast<size_t>(Row)]);
        const auto parameter = static_cast<uint8_t>(id);
        return static_cast<uint8_t>(id >> 8) == mtInput && (parameter == HdAnalogGain || parameter == HdTrim);
    };
    // Row 0 is released whatever it holds, rows 1 and 2 only when they drive gain or trim. The
    // assignment at the end uses the same choice, so each released row is taken up again.
    if (onSlot)
        if (tChannelSection* section = HdSection(nWS))
            for (int32_t row = 0; row <= 2; ++row)
                if (row == 0 || inputRow(row)) {
                    tSurfaceAssigner::UnassignSwitch(section->GetChannelSwitch(row, nStrip));
                    tSurfaceAssigner::AssignRotary(section->GetChannelRotary(row, nStrip), nullptr);
                }

    // The band comes from the input switch in the route controller's own module. It stays 0, the
    // main input, when there is no module or no such controller, and is clamped because it fills
    // one byte of the header.
    uint8_t alternative = 0;
    if (module)
        for (const tController* c : *module)
            if (c && c->ID.Parameter == HdAltInput) {
                alternative = static_cast<uint8_t>(std::clamp<long>(std::lround(c->OutputValue), 0, 255));
                break;
            }
    const bool analog = AnalogGainRoute(route);
    // One readout serves both gains, here and in the meter view, and is pointed at whichever
    // applies. An analog socket on the alternative input gives parameter 134 in band 1; a route
    // without a socket gives parameter 1.
    const uint32_t gainReadout = SectionHeader(analog ? HdAnalogGain : HdTrim, mtInput, alternative);
    ReconnectControl(*in.InputGainReadout, gainReadout);
    ReconnectControl(*meters.InputGainReadout, gainReadout);
    if (analog) {
        float minGain = 0;
        // The pad key and the gain label take turns: a socket with a known gain range shows the
        // key, others show the text.
        const bool range = SocketGainRange(static_cast<uint16_t>(static_cast<uint32_t>(route) >> 16), minGain);
        in.InputPadChButton->SetVisible(range);
        in.InputGainLabel->SetVisible(!range);
        in.InputGainLabel->SetCaption("analog");
    } else {
        in.InputGainLabel->SetCaption("trim");
        in.InputGainLabel->SetVisible(true);
    }
    // With an analog gain the large knob is the gain and a small trim stands beside it. Otherwise
    // all of these are hidden and the big trim is shown instead.
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{in.GainTrackButton, in.GainTrackLabel, in.InputGain,
                                                                in.SmallInputTrim, in.TrimLabel, in.TrimReadout,
                                                                in.TrimdBLabel})
        c->SetVisible(analog);
    in.BigInputTrim->SetVisible(!analog);
    in.AltInputButton->SetEnabled(route > 0);

    // Only now do the controls point at the right parameter, so the rows are assigned here and not
    // earlier. The processing section is shared by the whole surface and is touched only if its
    // selected strip shows this channel.
    if (onSlot) {
        AssignRow(0);
        for (int32_t row = 1; row <= 2; ++row)
            if (inputRow(row)) AssignRow(row);
        AssignBridgeMeter();
        if (ShowsSelectedChannel()) AssignInputModuleControllers(nWS);
    }
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TInputChannelForm::InputFrameAltInputButtonValueChange(TObject* /*Sender*/) {
    TInputFrame& in = *InputFrame;
    TChannelMeterFrame& meters = *ChannelMeterFrame;
    // The tally's value becomes the band byte of every header below, so it is held to 0 or 1.
    const auto band = static_cast<uint8_t>(std::clamp(in.AltInputTallyButton->Value(), 0, 1));
    // Must come before the reconnection. If main and alternative carry the same route, the label
    // would otherwise see no change, and the route handler that sets the gain controls would not
    // run.
    in.InputRouteLabel->SetValue(HdRouteUnset);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{in.InputRouteLabel, in.InputGain, in.Phantom48Button,
                                                                in.InputPadChButton, in.SmallInputTrim, in.BigInputTrim,
                                                                in.TrimReadout})
        ReconnectControl(*c, HdWithBand(c->MessageHeader, band));
    // Read after the loop, when the label is on the new band's controller. Read earlier, the route
    // would still be that of the input just left.
    const tController* k = in.InputRouteLabel->TagController;
    const int32_t route = k ? SingleBits(k->Value) : 0;
    const uint32_t gainReadout = SectionHeader(AnalogGainRoute(route) ? HdAnalogGain : HdTrim, mtInput, band);
    ReconnectControl(*in.InputGainReadout, gainReadout);
    ReconnectControl(*meters.InputGainReadout, gainReadout);
    in.AltInputButton->SetEnabled(route > 0);
    meters.InputRouteLabel->SetValue(HdRouteUnset);
    for (tIndicator32* c : std::initializer_list<tIndicator32*>{meters.InputRouteLabel, meters.Phantom48Button})
        ReconnectControl(*c, HdWithBand(c->MessageHeader, band));
    if (OnSurfaceSlot()) AssignBridgeMeter();
}

void TInputChannelForm::InputFrameAltInputButtonChange(TObject* Sender) {
    // Main and alternative only: the key's third glyph wraps to main.
    if (auto* b = dynamic_cast<tPXButton32*>(Sender); b && b->Value() > 1) b->SetValue(0);
    // Sent after the wrap, so a value above 1 does not go out.
    ControllerChange(Sender);
}

void TInputChannelForm::InputFramePhaseButtonChange(TObject* /*Sender*/) {
    TInputFrame& in = *InputFrame;
    tPXButton32& tally = *in.PhaseTallyButton;
    // Mono: off, on. Stereo: off, both legs, left, right.
    const int32_t states = in.RightPhaseButton->Visible() ? 4 : 2;
    // The clamp comes before the step. Mono goes 0, 1, 0, and stereo goes from 3 back to 0. A
    // tally still at 3 on a mono strip counts as 1 and so steps to 0.
    tally.SetValue((std::clamp(tally.Value(), 0, states - 1) + 1) % states);
    // The tally is passed as the sender, so the value goes to its controller and not to that of
    // the pressed key.
    InputFramePhaseTallyButtonChange(&tally);
}

void TInputChannelForm::InputFramePhaseTallyButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    InputFrame->PhaseTallyButtonValueChange(Sender);
}

// ---- Filters, inserts, direct output ----

void TInputChannelForm::FiltersFrameHiFilterReadoutValueChange(TObject* Sender) {
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) SetReadout(*l, FiltersFrame->HiFilterUnitLabel);
}

void TInputChannelForm::FiltersFrameLoFilterReadoutValueChange(TObject* Sender) {
    if (auto* l = dynamic_cast<tPXLabel32*>(Sender)) SetReadout(*l, FiltersFrame->LoFilterUnitLabel);
}

// Common path of the two insert keys. Index 0 picks insert A and anything else insert B, while
// RouteView is handed on to say which routing to open: 1 for A, 2 for B, and 0 for the direct
// output's own handler.
void TInputChannelForm::InsertButtonChange(TObject* Sender, int32_t Index, int32_t RouteView) {
    auto* button = dynamic_cast<tPXButton32*>(Sender);
    if (!button) return;
    // Whether an insert is permitted is asked of insert A for both.
    if (!InsertPermitted(0, true)) {
        // The key is put back to off and the handler leaves, so a refused press sends nothing.
        button->SetValue(0);
        return;
    }
    // The return label, not the send label, stands for the insert's route here.
    RoutedKeyChange(Sender, (Index == 0 ? InsertAFrame : InsertBFrame)->ReturnRouteLabel, RouteView);
}

void TInputChannelForm::InsertAFrameInsertButtonChange(TObject* Sender) { InsertButtonChange(Sender, 0, 1); }
void TInputChannelForm::InsertBFrameInsertButtonChange(TObject* Sender) { InsertButtonChange(Sender, 1, 2); }
void TInputChannelForm::InsertRouteLabelValueChange(TObject* Sender) { ReadoutValueChange(Sender); }

void TInputChannelForm::BussRoutingFrameDirectButtonChange(TObject* Sender) {
    RoutedKeyChange(Sender, BussRoutingFrame->DirectRouteLabel, 0);
}

// ---- Dynamics ----

void TInputChannelForm::GateFrameGateModeTallyButtonValueChange(TObject* Sender) {
    // The frame takes the new mode first, because the key label, the indicators and the surface
    // rows are brought up to date after it. The surface comes last.
    GateFrame->GateModeTallyButtonValueChange(Sender);
    GateFrameExtKeyLabelValueChange(GateFrame->ExtKeyLabel);
    SetDynamicsIndicators();
    RefreshDynamicsAssignment();
}

void TInputChannelForm::DynamicsMultiTallyButtonValueChange(TObject* Sender) {
    CompressorFrame->DynamicsMultiTallyButtonValueChange(Sender);
    SetDynamicsIndicators();
    RefreshDynamicsAssignment();
}

void TInputChannelForm::GateFrameExtKeyLabelValueChange(TObject* Sender) { GateFrame->ExtKeyLabelValueChange(Sender); }

void TInputChannelForm::GateFrameGateRedIndValueChange(TObject* Sender) {
    // The frame's own lamp follows on every strip; only the assigned strip goes on to the surface.
    GateFrame->GateRedIndValueChange(Sender);
    if (!AssignedStripFeedback()) return;
    const int32_t surface = SurfaceForScreen(nWS);
    const TGateFrame& g = *GateFrame;
    // The lamps are sent dark instead of being left alone, so the surface does not keep showing an
    // earlier gate state.
    if (!DynamicsShown() || g.IsCompressor()) {
        tSurfaceAssigner::SendGateLEDs(surface, false, false, false);
        return;
    }
    // Red is inverted: it is lit when its indicator stands at 0, while green and yellow are lit
    // when theirs are not 0.
    tSurfaceAssigner::SendGateLEDs(surface, g.GateRedInd->Value() == 0, g.GateGreenInd->Value() != 0,
                                   g.GateYellowInd->Value() != 0);
}

void TInputChannelForm::CompressorFrameDynamicsGRMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    if (!meter || !AssignedStripFeedback()) return;
    // Screen 0 reports to surface 3, and the other screens to the surface of their own number.
    const int32_t surface = nWS == 0 ? HdCentreSurface : nWS;
    // The gate frame's two reduction meters go to 1 and 2. All others, surround legs included, go
    // to 0.
    const int32_t index = meter == GateFrame->DynamicsGR4Meter ? 1 : meter == GateFrame->DynamicsGRMeterExp ? 2 : 0;
    // While the dynamics are hidden, 255 is sent in place of the meter's value.
    const uint8_t value = DynamicsShown() ? static_cast<uint8_t>(std::clamp(meter->Value(), 0, 255)) : 255;
    tSurfaceAssigner::SendCompressorMeter(surface, index, value);
}

void TInputChannelForm::CompressorFrameDynamicsInMeterValueChange(TObject* Sender) {
    const auto* meter = dynamic_cast<const tVMeter32*>(Sender);
    if (!meter || !meter->Visible() || !AssignedStripFeedback()) return;
    tChannelSection* section = HdSection(nWS == 0 ? HdCentreSurface : nWS);
    tSurfaceLCD* lcd = section ? section->GetDynamicsLCD() : nullptr;
    // The LCD may be showing another channel. The controller behind its text 1 tells whose
    // dynamics are on it, and levels are sent only if that is this strip's channel or its on-top
    // member.
    const auto* name = lcd ? lcd->BoundText<tIndicator32>(1) : nullptr;
    const tController* named = name ? name->TagController : nullptr;
    const tChannel* of = named ? named->GetChannel() : nullptr;
    if (!of || (of != Channel && of != GetOnTopChannel())) return;
    // A multi-channel gets one meter with its dynamics on top and none without; any other channel
    // gets as many as its stereo mode. The count is set only when it differs, and before any level
    // is written.
    const uint8_t count = HdIsMulti(Channel) ? ((Channel->DataRec.MultiModulesOnTop & HdDynamicsOnTop) ? 1 : 0)
                                             : Channel->DataRec.StereoMode;
    if (lcd->MeterCount() != count) lcd->SetMeterCount(count);
    // The low byte of the header is the parameter: 48 is the left input meter and goes to leg 0,
    // any other goes to leg 1.
    const int32_t leg = static_cast<uint8_t>(meter->MessageHeader) == HdLeftDynamicsInMeter ? 0 : 1;
    lcd->SetMeterLevel(leg, HdLCDInputLevel(meter->Value()));
    lcd->SetMeterPeak(leg, HdLCDInputLevel(meter->PeakValue()));
    lcd->SendMeterLevels();
    lcd->SendMeterPeaks();
}

// ---- Send rows ----

void TInputChannelForm::AuxSendsFrameAuxOnButtonChange(TObject* Sender) {
    tController* k = BoundController(dynamic_cast<TControl*>(Sender));
    // The key toggles its send by what the send is about to be, not by the key's own count.
    if (k) UpdateController(*k, 1.0f - k->NextValue);
    // Screen 0 and numbers past the last surface have no countdown to restart here.
    if (nWS >= 1 && nWS <= Globals().SurfaceCount) ResetSurfaceFormCountdown(nWS);
    // Run at once, so the glyph comes from the two controllers again and not from the count the
    // press left on the key.
    AuxSendsFrameAuxOnButtonValueChange(Sender);
}

void TInputChannelForm::AuxSendsFrameAuxOnButtonValueChange(TObject* Sender) {
    // The sender may be the on key or the node solo. Both lead to the same row through their help
    // context, and the result always goes to the on key.
    const tSendRec* row = SendRowOf(Sender);
    tIndicator32* on = row ? HdSlot(*row, asOnButton) : nullptr;
    const tIndicator32* solo = row ? HdSlot(*row, asNodeSolo) : nullptr;
    // Both controllers are needed, so a row that lacks one keeps its glyph. With the send on and
    // node solo on, the sum below is 1 + 2 * 1 = 3.
    if (!on || !solo || !on->TagController || !solo->TagController) return;
    // Glyphs 0..3: off, on, node solo, on with node solo.
    on->SetValue(static_cast<int32_t>(std::lround(on->TagController->NextValue)) +
                 2 * static_cast<int32_t>(std::lround(solo->TagController->NextValue)));
}

void TInputChannelForm::AuxSendsFrameAuxSafeTallyButtonValueChange(TObject* /*Sender*/) {
    // The sender is ignored and every row is coloured again, since the frame's tally affects all
    // names at once.
    const tPXButton32* safe = AuxSendsFrame->AuxSafeTallyButton;
    const bool frameSafe = safe && safe->TagController && safe->TagController->OutputValue != 0;
    // Off, a name goes back to its design colour: the dark background keeps it readable.
    const TColor base = frameSafe ? SafeLabelColour : AuxSendsFrame->LabelColour;
    auto colour = [&](const tSendRec& Row) {
        tIndicator32* label = HdSlot(Row, asLabel);
        if (!label) return;
        const tIndicator32* mix = HdSlot(Row, asMixSafe);
        const tIndicator32* node = HdSlot(Row, asNodeSafe);
        // Either of the row's safes is enough. With neither, the name takes the base colour, which
        // is itself the safe colour while the frame's tally is on.
        const bool rowSafe = (mix && mix->Value() != 0) || (node && node->Value() != 0);
        label->Font().SetColor(rowSafe ? SafeLabelColour : base);
        label->Invalidate();
    };
    // The hidden locked rows are coloured too, as they stand in for sends scrolled out of view.
    for (const tSendRec& row : Sends) colour(row);
    for (const tSendRec& row : LockedSends) colour(row);
}

void TInputChannelForm::AuxSendsFrameAuxLinkPanTallyButtonValueChange(TObject* Sender) {
    const auto* link = dynamic_cast<const tIndicator32*>(Sender);
    // The row is found by the sender's help context, so the frame's own pan-link tally has to
    // carry 0 to reach the first row.
    const tSendRec* row = SendRowOf(Sender);
    auto* pan = row ? dynamic_cast<tHSlider32*>(HdSlot(*row, asPan)) : nullptr;
    if (!link || !pan) return;
    pan->MarkColour = link->Value() != 0 ? HdPanLinkedMark : HdPanFreeMark;
    pan->Invalidate();
}

void TInputChannelForm::AuxSendsFrameAuxNodalProcessingIndicatorValueChange(TObject* Sender) {
    // Only a lamp at 2 is changed: audio channel 255 leaves it there, 256 makes it 3. Should
    // setting the value run this handler again, 3 no longer matches and it ends.
    auto* lamp = dynamic_cast<tIndicator32*>(Sender);
    // The engine's channels from 256 on show their nodal processing with the fourth glyph.
    if (lamp && Channel && lamp->Value() == HdNodalOn && Channel->nAudioChannel >= HdHighAudioChannel)
        lamp->SetValue(HdNodalOnHigh);
}

// ---- Talk to direct ----

void TInputChannelForm::TalkDirectFrameTalkToDirectButtonTouch(TObject* Sender) {
    const auto* b = dynamic_cast<const tIndicator32*>(Sender);
    // The time is stored only if the key reads on at the touch; otherwise the earlier time stays.
    if (b && b->Value() != 0) TalkPressedTime = Shared().ConsoleTickCounter.load();
}

void TInputChannelForm::TalkDirectFrameTalkToDirectButtonRelease(TObject* Sender) {
    auto* b = dynamic_cast<tIndicator32*>(Sender);
    if (!b) return;
    // Unsigned: the tick count may have wrapped since the press.
    const uint32_t held = Shared().ConsoleTickCounter.load() - TalkPressedTime;
    // A hold of exactly 50 ticks still latches; 51 switches off. Across a wrap, a press at
    // 4294967290 and a release at 50 give 56 ticks, which counts as long.
    if (held <= TalkHoldTicks) return;
    b->SetValue(0);
    // The off state set above has to be sent explicitly, because the release itself is not a
    // change of the key.
    ControllerChange(Sender);
}

// ---- Routing and fader ----

void TInputChannelForm::BussRoutingFrameKillButtonChange(TObject* Sender) {
    ControllerChange(Sender);
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

// Shared by the mute and kill keys and the fader section's mute. The sender does not matter, as
// the LCD colour is checked for the whole strip, and only in theatre mode.
void TInputChannelForm::MuteValueChange(TObject* /*Sender*/) {
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TInputChannelForm::BussRoutingFrameFaderTotReadoutValueChange(TObject* Sender) {
    ReadoutValueChange(Sender);
    if (ConsoleMapGlobals().TheatreFlag) CheckLCDColour();
}

void TInputChannelForm::BussRoutingFrameLinkButtonChange(TObject* Sender) {
    // The result is not needed: the key is redrawn from the link state whether or not the pick
    // succeeded, so a press cannot leave it showing a state of its own.
    MultiLinkSelected();
    BussRoutingFrameLinkButtonValueChange(Sender);
}

void TInputChannelForm::BussRoutingFrameLinkButtonValueChange(TObject* /*Sender*/) {
    SetMultiLinkButton(*BussRoutingFrame->LinkButton);
}

bool TInputChannelForm::MultiLinkSelected() {
    const tFaderBanksState& banks = FaderBanksState();
    // Only an unfolded strip on one of the bank's surfaces can be picked. The call below does the
    // selecting, so this is an action and not a plain query; call it once per press.
    if (!Channel || nWS < banks.FirstSurface || nWS > banks.LastSurface || CopyToFolded) return false;
    return PickUnfoldLink(nWS, nStrip);
}

// The message type and UnfoldedMulti are tested before MultiLinkSelected because that call has an
// effect: other touch messages must not pick a link. Whatever is not used up goes to the base
// form.
void TInputChannelForm::umTouchScreen(TMessage& Message) {
    // A touch-down that picks this member's link is used up.
    if (Message.WParam == 1 && UnfoldedMulti && MultiLinkSelected()) return;
    TChannelForm::umTouchScreen(Message);
}

} // namespace zx
