// The group send (routes and levels to every group output) and the matrix send.
#include "modules/SendModules.h"

#include <algorithm>

#include "foundation/ChannelQueries.h"
#include "foundation/ChannelServices.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/SessionServices.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "modules/ModuleMachinery.h"
#include "modules/SendModules_p.h"

namespace zx {

using namespace sends;

namespace {

// A group output's channel ID has the channel type in its high byte and the group number in its
// low byte, so adding a controller's Band gives the target channel of that route or level.
constexpr uint16_t GroupOutputIDBase = ctGroupOutputs * 256;
constexpr uint8_t GroupRouteParameter = 9;
constexpr uint8_t GroupLevelParameter = 36;
constexpr uint8_t ReadoutParameter = 10;
constexpr uint8_t JoinLeaveParameter = 222;
constexpr uint8_t MixMinusParameter = 63;
constexpr int32_t MaxReadoutValue = 65535;

// The talkback input feeds this matrix input while the console has fewer than 32.
constexpr uint16_t TalkbackMatrixInput = 31;
constexpr uint8_t FullMatrixInputs = 32;

bool Broadcast() { return ConsoleMapGlobals().BroadcastFlag; }
bool Theatre() { return ConsoleMapGlobals().TheatreFlag; }
// No engine to send to: an off-line load keeps only what changes stored data.
bool OffLine() { return ControllerSettings().OffLineLoad; }

} // namespace

// ==== Group send ====

tGroupSendModule::tGroupSendModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // Both references are looked up before the loop below, because processing a stored route
    // already updates the readout and may update the join-leave control.
    BussRouteReadoutControl = FindController(0, ReadoutParameter);
    JoinLeaveControl = FindController(0, JoinLeaveParameter);
    // A recovery replays the stored values itself.
    if (NVRManager().Recovery) return;
    // Controls whose stored value is zero are skipped, so only routes that are on and levels other
    // than 0 dB are processed here.
    for (tController* c : *this)
        if (c->NextValue != 0) ProcessOutput(*c);
}

// Redirects route and level messages to the first engine buss of the group named by Band; callers
// add the signal number within the group to that address. A route also becomes the node-off
// parameter, while a level keeps 36, which is already the node gain. With the target missing the
// base address stays, so callers check the target first.
tEngineHeader tGroupSendModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    const uint8_t p = ControlID.Parameter;
    if (EngineHeaderEmpty(h) || (p != GroupRouteParameter && p != GroupLevelParameter)) return h;
    if (p == GroupRouteParameter) h.Parameter = NodeOffParameter;
    const tChannel* target = ChannelOf(*this, static_cast<uint16_t>(GroupOutputIDBase + ControlID.Band));
    if (target && target->nAudioChannel >= 0) SetEngineHeaderAddress(h, static_cast<uint16_t>(target->nAudioChannel));
    return h;
}

// Parameters other than route, level and join-leave, the readout among them, have no effect here
// and are not passed on to the base class.
void tGroupSendModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    switch (c.ID.Parameter) {
        case GroupRouteParameter:
        case GroupLevelParameter: {
            tChannel* target = ChannelOf(*this, static_cast<uint16_t>(GroupOutputIDBase + c.ID.Band));
            // Missing group outputs, or ones without an engine buss, get nothing.
            if (!target || target->nAudioChannel < 0) break;
            if (c.ID.Parameter == GroupRouteParameter) ProcessGroupRoute(c, *target);
            else ProcessSendLevel(c, *target);
            break;
        }
        case JoinLeaveParameter: JoinLeaveGroups(c.OutputValue != 0); break;
        default: break;
    }
}

// Works in three stages: correct a self-route, send the nodes, then update what depends on the
// route. The last stage also runs off-line and for channels that send no nodes, so the stored
// routes stay in step with the controls.
void tGroupSendModule::ProcessGroupRoute(tController& Controller, tChannel& Target) {
    tController& c = Controller;
    tChannel* ch = Channel();
    if (!ch) return;
    const uint8_t ct = c.ID.ChannelType;
    // A group never routes to itself.
    if (ct == ctGroupOutputs && &Target == ch && c.OutputValue != 0) c.SetOutputValue(true, true, 0.0f);
    // Read after the self-route correction above, so that the rest works with the corrected value.
    const bool routeOn = c.OutputValue != 0;
    // The engine parameter is an off flag, the inverse of the control: a route that is on sends 0.
    const uint32_t off = routeOn ? 0 : 1;
    const int32_t w = ch->DataRec.StereoMode;
    const int32_t targetWidth = Target.DataRec.StereoMode;
    // Between groups of equal width, signal s feeds only buss signal s. Stereo into stereo sends
    // two messages, to e and e + 1, and leaves the cross nodes alone.
    const bool diagonal = ct == ctGroupOutputs && w == targetWidth && !Broadcast();
    // Off-line the nodes have no engine to go to; what follows the loop is stored.
    const int32_t sentSignals = OffLine() ? 0 : w;
    for (int32_t s = 0; s < sentSignals; ++s) {
        tEngineHeader h = GetEngineHeader(c.ID, s);
        if (EngineHeaderEmpty(h)) break;
        const int32_t e = EngineHeaderAddress(h);
        if (diagonal) {
            SendAt(h, e + s, off);
            continue;
        }
        if (ct == ctBusses) continue;
        const tFeedMatrix* matrix =
            (ct == ctGroupOutputs && Broadcast() && ch->BussToBussMatrix) ? ch->BussToBussMatrix->GetFeedMatrix(s) : nullptr;
        // Every source signal meets every buss of the target: a stereo source into a group six
        // wide gives 12 off messages. A group as source sends a gain with each one, taken from its
        // own matrix in broadcast when it has one, otherwise from the default mix between the two
        // widths.
        for (int32_t k = 0; k < targetWidth; ++k) {
            SendAt(h, e + k, off);
            if (ct != ctGroupOutputs) continue;
            const float gain = matrix ? matrix->GetNodeGain(static_cast<uint8_t>(targetWidth), static_cast<uint8_t>(k))
                                      : DefaultStereoModeMixGain(w, s, targetWidth, k);
            h.Parameter = NodeGainParameter;
            SendEngineMessageFloat(h, gain);
            // The header is reused for the next k, which must start with the off message again.
            h.Parameter = NodeOffParameter;
        }
    }
    // Needs a previous value other than zero, so processing an off route again does not count as
    // switching off.
    const bool wentOff = c.PrevOutputValue != 0 && !routeOn;
    // Must come before CheckMixMinus, which reads this bit and does nothing while the route still
    // appears set.
    ch->DataRec.BussRoutes.set(c.ID.Band, routeOn);
    // A recall that takes the route away holds the fader's next level back with the rest of
    // the recall; a change by hand does not, or the fader would wait for the next recall.
    if (wentOff && (c.Changes & chRecalled))
        if (auto* fader = dynamic_cast<tFaderModule*>(ch->FaderModule)) fader->DeferFader = true;
    // This is a running count of processed routes, not the number of routes that are on: each pass
    // adds one, whether the route goes on or off, and it stops at 65535.
    if (tController* readout = BussRouteReadoutControl) {
        const int32_t v = std::clamp(RoundValue(readout->NextValue) + 1, 0, MaxReadoutValue);
        readout->SetOutputValue(true, true, static_cast<float>(v));
    }
    if (!Resending && IsInputType(ct) && wentOff) CheckMixMinus(c.ID.Band);
    if (JoinGroupState().Groups.any()) CheckJoinLeave();
}

// Sends the same linear gain to every node between the channel's signals and the target's busses.
// Levels store nothing here, so an off-line load can leave at once.
void tGroupSendModule::ProcessSendLevel(tController& Controller, const tChannel& Target) {
    const tChannel* ch = Channel();
    if (!ch || OffLine()) return;
    const float gain = DBToLinear(Controller.OutputValue);
    for (int32_t s = 0; s < ch->DataRec.StereoMode; ++s) {
        tEngineHeader h = GetEngineHeader(Controller.ID, s);
        if (EngineHeaderEmpty(h)) break;
        const int32_t e = EngineHeaderAddress(h);
        for (int32_t k = 0; k < Target.DataRec.StereoMode; ++k) SendFloatAt(h, e + k, gain);
    }
}

void tGroupSendModule::CheckMixMinus(uint8_t BussID) {
    tChannel* ch = Channel();
    tController* mixMinus = ch ? ch->FindController(mtOutputRouting, 0, MixMinusParameter) : nullptr;
    if (!mixMinus || mixMinus->NextValue == 0) return;
    // The control's float carries packed bits, and bits 16 to 23 hold the group to compare:
    // 0x00050000 matches BussID 5.
    const uint32_t route = static_cast<uint32_t>(SingleBits(mixMinus->NextValue));
    if (((route >> 16) & 0xFF) != BussID || ch->DataRec.BussRoutes.test(BussID)) return;
    mixMinus->SetFromSurface(false, 0.0f);
}

// All selected groups get the same value, whatever they held before; groups without a route
// control are passed over.
void tGroupSendModule::JoinLeaveGroups(bool Joining) {
    const auto& groups = JoinGroupState().Groups;
    for (size_t n = 0; n < groups.size(); ++n)
        if (groups.test(n))
            if (tController* route = FindController(static_cast<uint8_t>(n), GroupRouteParameter))
                route->SetFromSurface(false, Joining ? 1.0f : 0.0f);
}

// Shows joined only while every selected group that has a route control is on, stopping at the
// first that is off. With groups 2 and 5 selected, 2 on and 5 off, the control reads 0; an empty
// selection reads 0 as well.
void tGroupSendModule::CheckJoinLeave() {
    const auto& groups = JoinGroupState().Groups;
    bool joined = groups.any();
    for (size_t n = 0; n < groups.size() && joined; ++n)
        if (groups.test(n))
            if (const tController* route = FindController(static_cast<uint8_t>(n), GroupRouteParameter))
                joined = route->OutputValue != 0;
    if (JoinLeaveControl) JoinLeaveControl->SetOutputValue(true, true, joined ? 1.0f : 0.0f);
}

void tGroupSendModule::ResendControllers() {
    // While this is set, ProcessGroupRoute leaves mix-minus alone, since a resend repeats the
    // state and is no change by the user.
    Resending = true;
    tModule::ResendControllers();
    const tChannel* ch = Channel();
    const uint16_t postFade = (ch && UsingPostFadeInsert(*ch)) ? PostFadeInsertOffset : 0;
    const int32_t w = ch ? ch->DataRec.StereoMode : 0;
    for (tController* c : *this) {
        // Processing join-leave would write its value to the routes of the groups selected at the
        // moment, so a resend must pass it by.
        if (c->ID.Parameter == JoinLeaveParameter) continue;
        ProcessOutput(*c);
        if (c->ID.Parameter != GroupRouteParameter || OffLine()) continue;
        const tChannel* target = ChannelOf(*this, static_cast<uint16_t>(GroupOutputIDBase + c->ID.Band));
        if (!target || target->nAudioChannel < 0) continue;
        const int32_t targetWidth = target->DataRec.StereoMode;
        for (int32_t s = 0; s < w; ++s) {
            tEngineHeader h = GetEngineHeader(c->ID, s);
            // GetEngineHeader sets this parameter on a route only after its check for an empty
            // header, so the comparison drops signals without an engine destination.
            if (h.Parameter != NodeOffParameter) continue;
            h.Parameter = NodeSourceParameter;
            const int32_t e = EngineHeaderAddress(h);
            // The source point depends on the target's width and the buss within it, not on the
            // source signal, and is sent whether the route is on or off. A channel with its insert
            // after the fader adds 0x600 to each code.
            for (int32_t k = 0; k < targetWidth; ++k)
                SendAt(h, e + k, static_cast<uint32_t>(PanPointCode(targetWidth, k) + postFade));
        }
    }
    Resending = false;
}

// ==== Matrix send ====

tMatrixSendModule::tMatrixSendModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case 7: DelaySwitchControl = c; break;
            case 8: DelayControl = c; break;
            case 36: GainControl = c; break;
            case 37: OnControl = c; break;
            default: break;
        }
    }
}

// With 24 matrix inputs the talkback uses input 31; with 32 this is false and ProcessOutput sends
// nothing for it.
bool tMatrixSendModule::TalkbackToMatrixInput() const {
    return ID.ChannelType == ctTalkbackInput && ConsoleMapGlobals().ConsoleRec.nMatrixInputs < FullMatrixInputs;
}

tEngineHeader tMatrixSendModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h = tModule::GetEngineHeader(ControlID, nSignal);
    if (!EngineHeaderEmpty(h) && TalkbackToMatrixInput()) h.Channel = TalkbackMatrixInput;
    return h;
}

void tMatrixSendModule::SendDelay() {
    if (!DelayControl) return;
    // The switch and the theatre flag act as factors, so a delay that is off is sent as an
    // explicit zero: 0.25 s with the switch at 1 gives 0.25 in theatre and 0 elsewhere.
    const float value = OutputOf(DelayControl) * OutputOf(DelaySwitchControl) * (Theatre() ? 1.0f : 0.0f);
    for (int32_t s = 0; s < nSignals; ++s) {
        const tEngineHeader h = GetEngineHeader(DelayControl->ID, s);
        if (EngineHeaderEmpty(h)) break;
        SendEngineMessageFloat(h, value);
    }
}

void tMatrixSendModule::ProcessOutput(tController& Controller) {
    tController& c = Controller;
    // With all 32 matrix inputs there is none left for the talkback input.
    if (ID.ChannelType == ctTalkbackInput && !TalkbackToMatrixInput()) return;
    switch (c.ID.Parameter) {
        case 7:
            // The availability check applies to a change of the switch; a resend skips it and
            // repeats the current state.
            if (Resending || CheckDelayAvailable(c, nSignals)) SendDelay();
            break;
        case 8:
            // A new time set while the delay is off is not sent now. SendDelay reads the control
            // afresh when the switch is next processed, so the time is not lost.
            if (Theatre() && On(DelaySwitchControl)) SendDelay();
            break;
        default: tModule::ProcessOutput(c); break;
    }
}

void tMatrixSendModule::ResendControllers() {
    tModule::ResendControllers();
    if (TalkbackToMatrixInput())
        if (const tChannel* ch = Channel()) {
            // Ties matrix input 31 to the talkback channel by sending that channel's result signal
            // ID, before the send parameters below are repeated.
            tEngineHeader route;
            InitEngineHeaderBytes(0, EngineModuleKind(mtMatrixSend), 0, route, 0, TalkbackMatrixInput);
            SendEngineMessage8(route, zx::ResultSignalID(*ch).IDbytes());
        }
    Resending = true;
    // The delay control is left out because the switch already sends the delay through SendDelay.
    for (tController* c : *this)
        if (c != DelayControl) ProcessOutput(*c);
    Resending = false;
}

} // namespace zx
