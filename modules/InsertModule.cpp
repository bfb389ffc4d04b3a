/*
 * Turns changes of one insert's controllers into engine messages, socket settings and route
 * connections. ProcessOutput picks a handler by parameter number; the route and position handlers
 * call the connect and disconnect methods, and those for the return finish with SendReturnRoute,
 * which in turn sends the return gain. A refused value is written back into its controller, so the
 * controller keeps showing what is really in force. Path changes run between
 * SendEngineMessage72(1) and SendEngineMessage72(0), and a return placed between the two would
 * leave the pair open.
 */
#include "modules/InsertModule.h"

#include <algorithm>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ChannelWidth.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Formats.h"
#include "foundation/SessionServices.h"
#include "modules/InputModules.h"
#include "modules/InsertModule_p.h"

namespace zx {

using namespace insertmodule;

// ==== Creation ====

tInsertModule::tInsertModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    const uint8_t b = ID.Band;
    StemOrderControl = FindController(b, ctlStemOrder);
    MonoToStereoControl = FindController(b, ctlMonoToStereo);
    SendRouteControl = FindController(b, ctlSendRoute);
    ReturnRouteControl = FindController(b, ctlReturnRoute);
    SendGainControl = FindController(b, ctlSendGain);
    ReturnGainControl = FindController(b, ctlReturnGain);
    ReturnPhaseControl = FindController(b, ctlReturnPhase);
    SwitchControl = FindController(b, ctlIn);
    PositionControl = FindController(b, ctlPosition);
    // A parameter the definition lacks leaves a null slot instead of closing the gap, so slot 2
    // stays parameters 66 and 50. Code that walks the meters has to step over nulls.
    for (uint8_t slot = 0; slot < SendMeters.size(); ++slot) {
        SendMeters[slot] = FindController(b, static_cast<uint8_t>(ctlFirstSendMeter + slot));
        ReturnMeters[slot] = FindController(b, static_cast<uint8_t>(ctlFirstReturnMeter + slot));
    }
    if (b == 0 && PositionControl) PositionControl->StartAt(InsertAStartPosition, false);
}

// ==== Small queries ====

bool tInsertModule::OnAuxOrGroupOutput() const {
    // On these two types a further signal of a wide channel is handed to the same insert on a
    // member channel instead of being connected here, so the route loops branch on this answer.
    return ID.ChannelType == ctAuxOutputs || ID.ChannelType == ctGroupOutputs;
}

// A module without a channel counts as mono, so the loops built on this still handle one signal.
uint8_t tInsertModule::StereoMode() const {
    const tChannel* ch = Channel();
    return ch ? ch->DataRec.StereoMode : 1;
}

int32_t tInsertModule::StemOrder() const { return StemOrderControl ? RoundValue(StemOrderControl->OutputValue) : 0; }

tChannel* tInsertModule::MemberChannel(int32_t k) const {
    const tChannel* ch = Channel();
    const tConsole* console = ConsoleOf(*this);
    if (!ch || !console) return nullptr;
    // Offset 0 means there is no member k. Other offsets count from 1 at BussID: offset 1 is the
    // channel BussID itself, offset 3 is BussID + 2.
    const uint8_t offset = StemOrderOffset(StemOrder(), ch->DataRec.StereoMode, k);
    if (offset == 0) return nullptr;
    return console->FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + offset - 1));
}

tController* tInsertModule::MemberControl(int32_t k, const tController* Control) const {
    tChannel* member = Control ? MemberChannel(k) : nullptr;
    return member ? member->FindController(mtInsert, ID.Band, Control->ID.Parameter) : nullptr;
}

// A missing controller counts as not off. On a mono channel an "off" of 0 makes the send loops run
// for two signals instead of one.
bool tInsertModule::MonoToStereoOff() const { return MonoToStereoControl && MonoToStereoControl->OutputValue == 0; }

// ==== Engine headers ====

tEngineHeader tInsertModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    tEngineHeader h;
    const tChannel* ch = Channel();
    // Without an engine channel the header goes back as constructed; callers test it with
    // EngineHeaderEmpty before changing its fields.
    if (!ch || ch->nAudioChannel == -1) return h;
    InitEngineHeaderBytes(ControlID.Parameter, EngineModuleKind(mtInsert), 0, h, ChannelTypeClass(ControlID.ChannelType),
                          static_cast<uint16_t>(ch->nAudioChannel + nSignal));
    // The returns of the two inserts are told apart by their address.
    if (ControlID.Parameter == ctlReturnRoute) SetEngineHeaderAddress(h, static_cast<uint16_t>(ID.Band + 1));
    // Unless variant flag 3 is set, solo channels are numbered from the solo buss: with
    // SoloEngineBuss at 40, engine channel 42 goes out as 2 under selector 3.
    if (ControlID.ChannelType == ctSolo && !ConsoleVariantFlag(3)) {
        SetEngineHeaderSelector(h, 3);
        h.Channel = static_cast<uint16_t>(h.Channel - ConsoleMapGlobals().SoloEngineBuss);
    }
    return h;
}

tEngineHeader tInsertModule::ResultSignalID() const {
    tControlID own = ID;
    // Asking for the return route's header brings in the address that tells the inserts apart, 1
    // for band 0 and 2 for band 1; only the parameter is then exchanged.
    own.Parameter = ctlReturnRoute;
    tEngineHeader h = GetEngineHeader(own, 0);
    if (EngineHeaderEmpty(h)) return h;
    // NextValue lets a position that is still on its way count already. Position 0, or no position
    // control, gives 206; any other position gives 203.
    h.Parameter = (PositionControl && PositionControl->NextValue != 0) ? ctlResultBeforeFader : ctlResultSignal;
    return h;
}

int32_t tInsertModule::GetSourceRouteID() const {
    // Bits 8 to 11 stay zero here because ConnectOutput adds the signal offset there, times 256.
    // With an IDhi of 0x0203, band 1 gives 0x02031008, and offset 2 turns that into 0x02031208.
    return static_cast<int32_t>(static_cast<uint32_t>(ID.IDhi()) << 16) + ID.Band * 4096 + mtInsert;
}

// ==== Resend ====

void tInsertModule::ResendControllers() {
    // A mono channel feeds one or both sockets; a wider one always feeds one socket per signal.
    if (MonoToStereoControl) {
        if (StereoMode() == 1) {
            // For mono, 0 and 1 are both valid and stay; only a larger value, such as the 2 left
            // from a wider mode, is brought down to 1.
            if (MonoToStereoControl->OutputValue > 1) MonoToStereoControl->SetOutputValue(true, false, 1.0f);
        } else if (MonoToStereoControl->OutputValue != 2) {
            MonoToStereoControl->SetOutputValue(true, false, 2.0f);
        }
    }
    // The width is settled first, so the resend works with the corrected value.
    tModule::ResendControllers();
    // Only the send gain needs its own call, since SendReturnRoute finishes by sending the return
    // gain.
    if (SendGainControl) ProcessOutput(*SendGainControl);
    SendReturnRoute();
}

// ==== Controller changes ====

void tInsertModule::ProcessOutput(tController& Controller) {
    // Gain and phase share a handler because the phase travels as the sign of the gain. The
    // numbered cases are copied to the socket controller with the same parameter number.
    switch (Controller.ID.Parameter) {
        case ctlReturnRoute: ProcessReturnRoute(Controller); break;
        case ctlReturnGain:
        case ctlReturnPhase: SendReturnGain(); break;
        case ctlIn: ProcessSwitch(Controller); break;
        case ctlSendGain: SendSendGain(); break;
        case 128:
        case 129:
        case 131:
        case 132:
        case 134:
        case 137: MirrorOntoReturnSocket(Controller); break;
        case 138:
        case 144:
        case 147: MirrorOntoSendSocket(Controller); break;
        case ctlPosition: ProcessPosition(Controller); break;
        case ctlSendRoute: ProcessSendRoute(Controller); break;
        default: break;
    }
}

void tInsertModule::ProcessReturnRoute(tController& Controller) {
    // The old source is released before the new one is taken. Route words sit in float controllers
    // and must pass through SingleBits and BitsSingle, not through rounding.
    DisconnectInput(SingleBits(Controller.PrevOutputValue));
    const int32_t route = SingleBits(Controller.OutputValue);
    // Route 0 goes through ConnectInput too: it finds no channel, sends an empty source and
    // returns false, so the code below resends only for a refused positive route.
    if (route >= 0 && ConnectInput(route)) return;
    Controller.SetOutputValue(true, false, 0.0f);
    // The engine was given the refused source; it gets none, as the controller says.
    if (route > 0) SendReturnRoute();
}

void tInsertModule::SendReturnGain() {
    if (!ReturnRouteControl || !ReturnGainControl) return;
    int32_t r = SingleBits(ReturnRouteControl->NextValue);
    // Only rack input sockets (types 28 to 76) receive this gain; for another kind of source
    // nothing is sent.
    if (!IsRackInputSocketRoute(r)) return;
    // The cap is applied in dB before the conversion, so 66 dB is sent as 60 dB, and the sign for
    // the phase is added afterwards.
    float g = DBToLinear(std::min(ReturnGainControl->NextValue, MaxInsertReturnGain));
    if (ReturnPhaseControl && ReturnPhaseControl->OutputValue != 0) g = -g;
    // The walk ends early when the sockets run out: a channel with six signals whose route has two
    // sockets left sets two gains.
    for (int32_t s = 0; s < nSignals && r != 0; ++s) {
        if (const tChannel* socket = RouteChannel(r)) {
            tEngineHeader h = zx::ResultSignalID(*socket);
            if (!EngineHeaderEmpty(h)) {
                h.Parameter = ctlSocketReturnGain;
                SendEngineMessageIfSetFloat(h, g);
            }
        }
        r = NextRoute(r);
    }
}

void tInsertModule::SendSendGain() {
    if (!SendRouteControl || !SendGainControl) return;
    int32_t r = SingleBits(SendRouteControl->OutputValue);
    // The console's own output sockets (type 77) are accepted here as well, while the return gain
    // leaves out type 77's input counterpart, 27.
    if (!IsOutputSocketRoute(r)) return;
    const float g = DBToLinear(std::min(SendGainControl->OutputValue, MaxInsertSendGain));
    for (int32_t s = 0; s < nSignals && r != 0; ++s) {
        if (const tChannel* socket = RouteChannel(r)) {
            tEngineHeader h = zx::ResultSignalID(*socket);
            if (!EngineHeaderEmpty(h)) {
                h.Parameter = ctlSocketSendGain;
                SendEngineMessageIfSetFloat(h, g);
            }
        }
        r = NextRoute(r);
    }
}

void tInsertModule::ProcessSwitch(tController& Controller) {
    tChannel* ch = Channel();
    const bool haveReturn = ReturnRouteControl && SingleBits(ReturnRouteControl->OutputValue) > 0;
    // An external control may switch an insert in only when it has a return; switching it
    // out is always carried to the engine.
    const bool refused = (Controller.Changes & chgFromOSC) && !haveReturn && Controller.OutputValue != 0;
    if (refused) {
        Controller.SetOutputValue(true, false, 0.0f);
        return;
    }
    // The refusal above has to come before this message, because its return would skip the closing
    // one.
    SendEngineMessage72(1);
    if (ch) {
        SetChannelPath(*ch, mtInsert);
        // Only an insert at position 0 has the post fade modes sent again; ProcessPosition uses
        // the same boundary.
        if (PositionControl && RoundValue(PositionControl->OutputValue) == 0) ResendPostFadeModes(*ch);
    }
    SendEngineMessage72(0);
}

void tInsertModule::MirrorOntoReturnSocket(tController& Controller) {
    int32_t r = ReturnRouteControl ? SingleBits(ReturnRouteControl->OutputValue) : 0;
    const tConsole* console = ConsoleOf(*this);
    if (!IsRackInputSocketRoute(r) || !console) return;
    const float v = Controller.OutputValue;
    const bool recall = Controller.Changes & chgFromSnapshot;
    for (int32_t s = 0; s < nSignals && r != 0; ++s) {
        tController* target = console->FindControllerID(SocketControlID(r, mtInputSocket, Controller.ID.Parameter));
        // A socket that already holds the value is not written again.
        if (target && target->OutputValue != v) {
            if (recall) {
                target->Changes |= chgFromSnapshot;
                target->SetFromSnapshot(false, v);
            } else {
                target->SetFromSurfaceNow(Controller.Changes & chgOptionAll, v);
            }
        }
        Controller.Changes &= static_cast<uint16_t>(~chgRemoteName);
        r = NextRoute(r);
    }
}

void tInsertModule::MirrorOntoSendSocket(tController& Controller) {
    int32_t r = SendRouteControl ? SingleBits(SendRouteControl->OutputValue) : 0;
    const tConsole* console = ConsoleOf(*this);
    if (!IsRackOutputSocketRoute(r) || !console) return;
    const float v = Controller.OutputValue;
    const bool recall = Controller.Changes & chgFromSnapshot;
    for (int32_t s = 0; s < nSignals && r != 0; ++s) {
        if (tController* target =
                console->FindControllerID(SocketControlID(r, mtOutputSocket, Controller.ID.Parameter))) {
            // A recalled value is passed on as a recall, so the socket's controller takes it the
            // same way this one did.
            if (recall) target->SetFromSnapshot(false, v);
            else target->SetFromSurfaceNow(Controller.Changes & chgOptionAll, v);
        }
        r = NextRoute(r);
    }
}

void tInsertModule::ProcessPosition(tController& Controller) {
    tChannel* ch = Channel();
    if (!ch) return;
    const float position = Controller.OutputValue;
    // Two inserts (or an insert and the branded processing) cannot share one place.
    const uint8_t otherBand = static_cast<uint8_t>(ID.Band ^ 1);
    const tModule* other = ch->FindModule(mtInsert, otherBand);
    const tController* otherPosition = other ? other->FindController(otherBand, ctlPosition) : nullptr;
    const tModule* preAmp = ch->FindModule(mtTamblorPreAmp, 0);
    const tController* preAmpPosition = preAmp ? preAmp->FindController(0, ctlPosition) : nullptr;
    // The neighbours are compared by NextValue, so a place one of them is about to take counts as
    // occupied. With insert A at 4, setting B from 6 to 4 puts B back to 6.
    if ((otherPosition && otherPosition->NextValue == position) ||
        (preAmpPosition && preAmpPosition->NextValue == position)) {
        Controller.SetOutputValue(true, false, Controller.PrevOutputValue);
        return;
    }

    const bool recall = Controller.Changes & chgFromSnapshot;
    const bool noMembers = Controller.Changes & chgFurtherSignal;
    const bool update = Controller.Changes & chgOptionAll;
    const int32_t sendRoute = SendRouteControl ? SingleBits(SendRouteControl->OutputValue) : 0;
    // The send is taken off before the path changes and connected again after it. These calls get
    // the flags of the position change, whereas ConnectInput reads those of the return route
    // controller.
    if (sendRoute > 0) DisconnectOutput(sendRoute, recall, noMembers, update);
    SendEngineMessage72(1);
    SetChannelPath(*ch, mtInsert);
    // Only crossing position 0 matters: 0 to 3 and 3 to 0 resend the modes, 3 to 5 does not.
    if ((RoundValue(Controller.PrevOutputValue) == 0) != (RoundValue(position) == 0)) ResendPostFadeModes(*ch);
    // The destinations take the insert's signal from its new place.
    if (sendRoute > 0 && ConnectOutput(sendRoute, recall, noMembers, update)) SendSendGain();
    const int32_t returnRoute = ReturnRouteControl ? SingleBits(ReturnRouteControl->OutputValue) : 0;
    if (returnRoute > 0) {
        DisconnectInput(returnRoute);
        ConnectInput(returnRoute);
    }
    SendEngineMessage72(0);
}

void tInsertModule::ProcessSendRoute(tController& Controller) {
    const bool recall = Controller.Changes & chgFromSnapshot;
    const bool noMembers = Controller.Changes & chgFurtherSignal;
    const bool update = Controller.Changes & chgOptionAll;
    const int32_t previous = SingleBits(Controller.PrevOutputValue);
    if (previous > 0) DisconnectOutput(previous, recall, noMembers, update);
    const int32_t route = SingleBits(Controller.OutputValue);
    // The gain follows the connection because it is stored at the sockets of the new route.
    // Success depends on the first destination alone; no route, a negative one or a refusal leaves
    // the controller at 0.
    if (route > 0 && ConnectOutput(route, recall, noMembers, update)) SendSendGain();
    else Controller.SetOutputValue(true, false, 0.0f);
}

} // namespace zx
