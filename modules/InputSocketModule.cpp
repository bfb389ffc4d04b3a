/*
 * Turns changes of one input socket's controllers into messages for the rack or engine behind it,
 * and mirrors the values on the modules that take audio from the socket. ProcessOutput settles a
 * value, hands it to SendSocketControl if the rack is online, then tallies it to the users. Users
 * join and leave through SetSocketUse, and the list kept there serves tallies, route resends and
 * port changes alike. ResultSignalID names the signal the users read; when listening to a copy or
 * a mixer bypass switches it, their routes are sent again and the meter moves from the old address
 * to the new one.
 */
#include "modules/InputSocketModule.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"

namespace zx {

namespace {

// Controllers of the socket modules by parameter.
constexpr uint8_t pSignal = 0;
constexpr uint8_t pKeyRoute = 22;   // a gate's key, an insert rack's side chain
constexpr uint8_t pMeter = 32;
constexpr uint8_t pOver = 72;
constexpr uint8_t pListenSafe = 128;
constexpr uint8_t pLineMic = 129;
constexpr uint8_t pPhantom = 131;
constexpr uint8_t pInputSRC = 132;
constexpr uint8_t pAnalogGain = 134;
constexpr uint8_t pPad = 137;
constexpr uint8_t pAES42PrePad = 139;
constexpr uint8_t pAMMWeight = 170;
constexpr uint8_t pAMMGroup = 171;
constexpr uint8_t pAMMShareMeter = 172;
constexpr uint8_t pAMMGroupActive = 179;
constexpr uint8_t pExternalType = 200;
constexpr uint8_t pExternalID = 201;
constexpr uint8_t pCopiedToBy = 226;   // of an output socket
constexpr uint8_t pListenToCopy = 235;
constexpr uint8_t pFullSafe = 240;
constexpr uint8_t pIOBridgeSlot = 251;
constexpr uint8_t pInputTally = 253;
constexpr uint8_t pCopyToRoute = 254;

// Engine module kinds of a socket's messages.
constexpr uint8_t SocketEngineModule = 11;
// ResultSignalID puts this kind and parameter 206 on a signal address. GetEngineHeader leaves both
// at 0 for the signal itself.
constexpr uint8_t SignalEngineModule = 9;
constexpr uint8_t SignalParameter = 206;

// Rack kinds.
constexpr uint8_t IODeviceRackKind = 10;
constexpr uint8_t KPXAESKind = 43;
constexpr uint8_t KPXMicKind = 50;
constexpr uint8_t KPXDanteKind = 51;
constexpr uint8_t KPXDante64bKind = 79;

// The highest channel type of an input port. It is the high byte of SocketRouteLast (0x4C = 76),
// so the two must change together.
constexpr uint8_t LastInputPort = 76;
// An output port lies this far above the input port of the same rack.
constexpr int32_t OutputPortDistance = InternalOutputPort - InternalInputPort;

// Status byte of a card slot of an Optocore device rack: bit 6 the slot's values changed,
// bit 5 the card is a dual card (its partner slot is slot xor 1).
constexpr uint8_t csChanged = 0x40;
constexpr uint8_t csDualCard = 0x20;

// The local inputs' lowest gain the engine takes.
constexpr float LocalInputGainFloor = -19.5f;
// An Optocore device socket takes no gain below this.
constexpr float OptocoreGainFloor = -4.0f;

int32_t InputSocketModuleNow() { return TransportState().Timecode.load(); }

// A control the socket lacks (null) reads as off, so callers need no null test of their own.
bool InputSocketModuleIsOn(const tController* C) { return C && C->OutputValue != 0; }

// The first controller of the module with the parameter, in any band.
tController* ControllerOf(const tModule& Module, uint8_t Parameter) {
    for (tController* c : Module)
        if (c->ID.Parameter == Parameter) return c;
    return nullptr;
}

bool IsIODeviceKind(uint8_t Kind) { return Kind == IODeviceRackKind || Kind == KPXDanteKind || Kind == KPXDante64bKind; }
// The socket types whose gain is held above a floor. ProcessOutput and CheckGainRange both ask
// here, so a type left out is not lifted by either, whatever range its card has.
bool GainFloorType(uint8_t T) { return T == 22 || T == 80 || T == 84 || T == 85; }

uint32_t SampleFrequency() { return ConsoleMapGlobals().ConsoleRec.SampleFrequency; }

// The signal a route word names, with its leg; empty when the route names no channel.
tEngineHeader RouteSignal(const tConsole* Console, int32_t Route, bool& NamesChannel) {
    // NamesChannel tells a route to an unknown channel from a route to a known channel without a
    // signal; both can give an empty header. The signal offset counts only for sources with two or
    // more signals: route 0x01050100 reads channel 0x0105 with offset 1, so a stereo source gives
    // its second leg and a mono source its only one. The talkback fader result is taken without an
    // offset.
    const tChannel* source = (Console && Route != 0) ? Console->FindChannelID(RouteChannelID(Route)) : nullptr;
    NamesChannel = source != nullptr;
    if (!source) return {};
    const uint8_t module = RouteModule(Route);
    tEngineHeader h = module != 0 ? ModuleResultSignalID(*source, module, RouteBand(Route)) : OutputSignalID(*source);
    if (!EngineHeaderEmpty(h) && source->DataRec.StereoMode >= 2 && h != TalkbackFaderResult(Console))
        h.Channel = static_cast<uint16_t>(h.Channel + RouteSignalOffset(Route));
    return h;
}

} // namespace

// ==== Unit routine ====

tRackSignalAddress RackSocketSignalAddress(tEngineHeader& h, int32_t nRack, int32_t p,
                                           std::span<const uint16_t> OptoStart, int32_t Index) {
    // Rewrites h in place for the signal of one socket; OtherPort means h was left as it came. The
    // version 220 branch adds to h.Channel, so the caller must have put the socket index there:
    // port code 130 with index 5 gives 5 + (130 % 8) * 64 = 133 in band 16.
    const bool optocore = p >= 128 && p <= 241;
    if (optocore && Globals().OptocoreVersion == 220) {
        h.Band = p < 192 ? 16 : 18;
        h.Channel = static_cast<uint16_t>(h.Channel + (p % 8) * 64);
    } else if (optocore) {
        // The first loop channel of the socket's card; a card without one (or a socket
        // beyond the cards) has no address.
        const size_t card = static_cast<size_t>(Index / 8);
        if (Index < 0 || card >= OptoStart.size()) return tRackSignalAddress::NoAddress;
        uint32_t e = OptoStart[card];
        if (e == 0xFFFF) return tRackSignalAddress::NoAddress;
        // At 80 kHz and above the loop channel of a card's start is halved, but not the socket's
        // place on the card. Index 19 is socket 3 of card 2: with a start of 40 it gets channel
        // 43, or 20 + 3 = 23 at the high rates. The 0xFFFF test has to come first, as a halved
        // 0xFFFF would pass for a real channel.
        if (SampleFrequency() >= 80000) e /= 2;
        h.Band = 16;
        h.Channel = static_cast<uint16_t>(e + Index % 8);
    } else if (p == 20 || p == 32 || p == 33) {
        h = SocketControlID(nRack, Index);
    } else {
        return tRackSignalAddress::OtherPort;
    }
    return tRackSignalAddress::Done;
}

// A rack number out of range gives the default header. On a KPXDante64bKind rack the sockets start
// at channel 64, so socket 3 is addressed as 67.
tEngineHeader SocketControlID(int32_t nRack, int32_t nSocket) {
    tEngineHeader h;
    if (nRack < 0 || nRack >= RackCount) return h;
    const tRackRec& r = Rack(nRack);
    h.Band = r.PortCode;
    h.Channel = static_cast<uint16_t>(nSocket + (r.Kind == KPXDante64bKind ? 64 : 0));
    return h;
}

// ==== Creation ====

tInputSocketModule::tInputSocketModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    // Pointers of parameters that the module's definition lacks stay unset by this loop, so the
    // methods below test them before use.
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case pIOBridgeSlot: IOBridgeControl = c; break;
            case pLineMic: LineMicControl = c; break;
            case pPhantom: PhantomControl = c; break;
            case pAES42PrePad: AES42PrePadControl = c; break;
            case pListenSafe: ListenSafeControl = c; break;
            case pInputTally: InputTallyControl = c; break;
            case pPad: PadControl = c; break;
            case pOver: OverControl = c; break;
            case pCopyToRoute: CopyToRouteControl = c; break;
            case pListenToCopy: ListenToCopyControl = c; break;
            case pMeter: MeterControl = c; break;
            case pExternalType: ExternalSocketIntegrationType = c; break;
            case pExternalID: ExternalSocketIntegrationID = c; break;
            default: break;
        }
    }

    // The gain steps of the sockets are half decibels. The table is shared by every
    // controller of the curve, so it is stepped once.
    if (tController* gain = GainControl()) {
        // The library's table is preferred over the controller's own current one. Stepping
        // doubles, rounds and halves: 10.3 becomes 20.6, then 21, then 10.5. Entry 1 speaks for
        // the whole table: if it already lies on a half decibel, the table counts as stepped.
        pResponseLUT lut = (gain->Lib && gain->Lib->ResponseLUT) ? gain->Lib->ResponseLUT : gain->CurrentResponseLUT;
        auto step = [](float v) { return static_cast<float>(std::nearbyint(static_cast<double>(v) * 2) / 2); };
        if (lut && (*lut)[1] != step((*lut)[1]))
            for (float& v : *lut) v = step(v);
    }

    // The present stage racks report these values themselves.
    if (IsStageRackSocket(SocketID()) && (Rack(RackNumber()).State & rsPresent))
        for (tController* c : {LineMicControl, PhantomControl, AES42PrePadControl, FindController(0, pInputSRC)})
            if (c) c->States |= rsRackTallying;
}

tInputSocketModule::~tInputSocketModule() {
    // This reads two of the module's controllers, so it has to run here, before the base class is
    // torn down.
    ClearExternalIntegration();
    TallyModules.Clear();
    if (IOBridgeSlot >= 0) DeallocateIOBridge();
}

// ==== Lookups ====

int32_t tInputSocketModule::RackNumber() const {
    // -1 stands for a socket without a rack, such as one whose port lies outside the range from
    // LocalInputPort to LastInputPort.
    const uint8_t port = ID.ChannelType;
    if (port < LocalInputPort || port > LastInputPort) return -1;
    return RackOfPort(port);
}

tConsole* tInputSocketModule::OwnConsole() const {
    // Climbs to the top of the tree the module hangs in. Lookups of a socket in another console
    // thus stay within that console; only when the top is not a console does the running one
    // answer.
    const tConsoleList* node = this;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

// Returns a copy of the list, so a caller can walk it while a module it calls enters or leaves
// through SetSocketUse.
std::vector<tModule*> tInputSocketModule::GetTallyModules() const {
    return std::vector<tModule*>(TallyModules.begin(), TallyModules.end());
}

tChannel* tInputSocketModule::GetFirstUser(int32_t& Count) const {
    Count = TallyModules.Count();
    return Count > 0 ? TallyModules.Items(0)->Channel() : nullptr;
}

// ==== Engine addresses ====

tEngineHeader tInputSocketModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    (void)nSignal;
    tEngineHeader h;
    h.Parameter = ControlID.Parameter;
    h.Module = SocketEngineModule;
    h.Channel = ControlID.Channel;
    // The port comes from the module itself but the index from the ControlID passed in, so both
    // must belong to the same socket. Band and channel are worked out by port first; the last step
    // sets module and parameter.
    const uint8_t port = ID.ChannelType;
    const uint8_t index = ControlID.Channel;

    if (port == InternalInputPort) {
        struct tAddress {
            uint16_t Band, Channel;
        };
        // Internal inputs 0..7: the engine's own generators and the talk mic.
        static constexpr std::array<tAddress, 8> Internal{{{11, 26}, {11, 27}, {9, 2}, {9, 0}, {9, 1}, {11, 24}, {9, 3}, {9, 4}}};
        // Socket 3, for example, becomes band 9, channel 0. An index of 8 or more keeps its own
        // number as the channel.
        if (index < Internal.size()) {
            h.Band = Internal[index].Band;
            h.Channel = Internal[index].Channel;
        }
    } else if (port == LocalInputPort) {
        h.Band = 11;
        // The pad of a local input travels under the line/mic parameter. The same replacement is
        // made below for racks of kinds 4 and 7.
        if (h.Parameter == pPad) h.Parameter = pLineMic;
    } else if (port > LocalInputPort && port <= LastInputPort) {
        const int32_t nRack = RackOfPort(port);
        const tRackRec& r = Rack(nRack);
        int32_t p = r.PortCode;
        // With the second loop setting on, port codes from 192 up are addressed 64 lower: 200
        // becomes 136. This also decides between band 16 and band 18 in RackSocketSignalAddress. A
        // port code of 0 has no address at all.
        if (p >= 192 && ConsoleRackSettings().SecondOptocoreLoop) p -= 64;
        if (p == 0) return {};
        h.Band = static_cast<uint16_t>(p);
        // Only the audio signal needs the rack's channel layout. Every other parameter keeps the
        // port code as its band and the socket index as its channel.
        const tRackSignalAddress a = ControlID.Parameter == pSignal
                                         ? RackSocketSignalAddress(h, nRack, p, r.InputOptoStart, index)
                                         : tRackSignalAddress::Done;
        if (a == tRackSignalAddress::NoAddress) return {};
        if (a == tRackSignalAddress::OtherPort) {
            if (p >= 1 && p <= 8 && SampleFrequency() >= 80000 && (r.State & rsDualPort)) {
                // A split MADI rack: the upper half of its sockets is on the next port.
                const int32_t n = r.StreamCode & 0xFE;
                if (index >= n) return {};
                if (index >= n / 2) {
                    h.Channel = static_cast<uint16_t>(index - n / 2);
                    h.Band = static_cast<uint16_t>(p + 1);
                }
            }
        }
        if ((r.Kind == 4 || r.Kind == 7) && h.Parameter == pPad) h.Parameter = pLineMic;
    }

    if (EngineHeaderEmpty(h)) return h;
    // Tests the parameter that was asked for, not h.Parameter, which the pad replacement above may
    // have changed.
    if (ControlID.Parameter == pSignal) {
        h.Parameter = 0;
        h.Module = 0;
    } else {
        h.Module = SocketEngineModule;
    }
    return h;
}

// The signal that users of the socket should connect to: its own input, or the returned copy while
// listening to it.
tEngineHeader tInputSocketModule::ResultSignalID() const {
    tControlID signal = ID;
    signal.Parameter = pSignal;
    tEngineHeader h = GetEngineHeader(signal, 0);
    const int32_t copy = ControllerRoute(CopyToRouteControl);
    if (ListenToCopyControl && ListenToCopyControl->NextValue != 0 && copy != 0) {
        // The copied audio comes back on the input of the rack whose output is the copy's
        // destination, same index.
        h = {};
        // The channel type is the high byte of a channel ID, so taking away the port distance
        // times 256 changes the port and keeps the index. If no such input is found the header
        // stays empty; there is no falling back to the socket's own signal.
        const int32_t source = RouteChannelID(copy) - OutputPortDistance * 256;
        const tConsole* console = OwnConsole();
        const tChannel* ch = (console && source > 0) ? console->FindChannelID(static_cast<uint16_t>(source)) : nullptr;
        if (ch && ch->Count() > 0) {
            const tModule* m = ch->Items(0);
            tControlID id = m->ID;
            id.Parameter = pSignal;
            // Asks for the plain address and not for ResultSignalID, so a copy setting on that
            // other input is not followed in turn.
            h = m->GetEngineHeader(id, 0);
        }
    }
    if (!EngineHeaderEmpty(h)) {
        h.Parameter = SignalParameter;
        h.Module = SignalEngineModule;
    }
    return h;
}

// ==== Resend ====

void tInputSocketModule::ResendControllers() {
    tModule::ResendControllers();
    const uint16_t sid = SocketID();
    const uint8_t t = SocketType(sid);
    const int32_t nRack = RackNumber();
    float minGain = 0;
    if (LineMicControl && nRack >= 0 && IsStageRack(nRack) && !SocketGainRange(sid, minGain)) {
        // A stage rack's cards without a gain range are line (type 21) or mic (type 22) only.
        if (t == 21 || t == 22) {
            LineMicControl->SetOutputValue(true, false, t == 21 ? 0.0f : 1.0f);
            // Goes straight to the base class, because step 2 of this class's ProcessOutput drops
            // the line/mic parameter for types 21 and 22.
            tModule::ProcessOutput(*LineMicControl);
        }
    }
    // For type 10 the pre-pad takes the way through SendSocketControl, which builds its own
    // six-byte message when the rack is online.
    if (t == 10 && AES42PrePadControl) ProcessOutput(*AES42PrePadControl);

    const int32_t copy = ControllerRoute(CopyToRouteControl);
    // Keeps both ends of a copy in agreement. The destination gets this socket's ID in the upper
    // 16 bits of a float's bit pattern (0x1C05 becomes 0x1C050000), and a route whose destination
    // is not found is set back to 0.
    if (copy != 0) {
        const tConsole* console = OwnConsole();
        tChannel* dest = console ? console->FindChannelID(RouteChannelID(copy)) : nullptr;
        if (dest) {
            tController* copiedBy = dest->Count() > 0 ? dest->Items(0)->FindController(0, pCopiedToBy) : nullptr;
            if (copiedBy) copiedBy->DirectInput(InputSocketModuleNow(), BitsSingle(static_cast<int32_t>(uint32_t(sid) << 16)));
        } else {
            CopyToRouteControl->SetOutputValue(true, true, 0.0f);
        }
    }
}

// ==== Controller changes ====

void tInputSocketModule::ProcessOutput(tController& Controller) {
    // The switch serves parameters that act on the module's own state, whether or not the socket
    // has them as hardware controls. The numbered steps then depend on their order: the floors
    // settle the value before it is sent, and a refused value is put back before the users are
    // told, so they receive what the socket really holds.
    const uint16_t sid = SocketID();
    const uint8_t t = SocketType(sid);
    const uint8_t p = Controller.ID.Parameter;

    switch (p) {
        case pListenSafe: {
            const bool safe = Controller.OutputValue != 0;
            // Making the socket listen safe ends listening to the copy. Releasing it starts
            // listening again only if the CopyAudioListen option is on and a copy route is still
            // set.
            if (safe && InputSocketModuleIsOn(ListenToCopyControl)) ListenToCopyControl->NonSurfaceInput(InputSocketModuleNow(), 0.0f);
            else if (!safe && ListenToCopyControl && IOServices().CopyAudioListen && ControllerRoute(CopyToRouteControl) != 0)
                ListenToCopyControl->NonSurfaceInput(InputSocketModuleNow(), 1.0f);
            break;
        }
        case pExternalType:
        case pExternalID:
            if (ExternalSocketIntegrationType && ExternalSocketIntegrationID) {
                // The callee gets the new and the previous pair of type and ID. Only one of them
                // changed, so the other passes its present value as its previous one: type 2 to 3
                // with ID 7 is reported as new (3, 7), previous (2, 7).
                const bool typeChanged = &Controller == ExternalSocketIntegrationType;
                const tController& type = *ExternalSocketIntegrationType;
                const tController& id = *ExternalSocketIntegrationID;
                ExternalCalls().ExternalSocketIntegrationChanged(
                    *this, Controller, RoundValue(type.OutputValue), SingleBits(id.OutputValue),
                    RoundValue(typeChanged ? type.PrevOutputValue : type.OutputValue),
                    SingleBits(typeChanged ? id.OutputValue : id.PrevOutputValue));
            }
            break;
        case pListenToCopy:
            if (Controller.OutputValue != 0 && InputSocketModuleIsOn(ListenSafeControl)) {
                // A listen-safe socket never listens to its copy.
                Controller.SetOutputValue(true, true, 0.0f);
            } else {
                // The address must be read before the routes are remade, because RekeyMeter needs
                // it to find the meter's entries under their old key.
                const tEngineHeader old = MeterControl ? MeterControl->AudioID : tEngineHeader{};
                RemakeInputRoutes();
                RekeyMeter(old);
            }
            break;
        case pIOBridgeSlot: ChangeIOBridgeSlot(RoundValue(Controller.OutputValue)); break;
        case pCopyToRoute: ProcessCopyToRoute(Controller); break;
        default: break;
    }

    // From here on only controls that the socket's type has are handled; the rest ended with the
    // switch.
    if (!SocketHasControl(sid, p)) return;

    // 1. The gain floors of the cards with a gain range and of the Optocore devices.
    if (GainFloorType(t) && p == pAnalogGain) {
        // The card's range is applied first and the Optocore floor after it, so the higher of the
        // two wins. With a range starting at -10 on an Optocore socket, -12 is lifted to -10 and
        // then to -4.
        float minGain = 0;
        if (SocketGainRange(sid, minGain) && minGain > Controller.OutputValue)
            Controller.SetOutputValue(true, false, minGain);
        if (IsOptocoreSocket(sid) && Controller.OutputValue < OptocoreGainFloor)
            Controller.SetOutputValue(true, false, OptocoreGainFloor);
    }

    // 2. What the rack reported, listen safe and the fixed line/mic of the stage cards go
    // nowhere; anything else is refused while the rack is connected but not online.
    const bool fromRack = Controller.Changes & chgFromRack;
    const bool online = SocketRackOnline(sid);
    const int32_t nRack = RackNumber();
    bool accepted = false;
    if (!fromRack && p != pListenSafe && !(p == pLineMic && (t == 21 || t == 22))) {
        // In offline mode a change flagged chgNoGangInput is accepted although the rack is
        // connected and not online. It is stored and tallied but not sent, since sending depends
        // on online alone.
        const bool peerWhileOffline = IOServices().OfflineMode != 0 && (Controller.Changes & chgNoGangInput);
        // A rack that is not connected accepts changes too, so sockets can be set up without it.
        // Only a connected rack that is not online makes the controller return to its previous
        // value.
        if (!SocketRackConnected(sid) || online || peerWhileOffline) {
            accepted = true;
            // 3.
            if (online) SendSocketControl(Controller, nRack >= 0 ? Rack(nRack).Kind : 0);
        } else {
            Controller.SetOutputValue(true, false, Controller.PrevOutputValue);
        }
    }

    // 4. What follows an accepted change.
    if (accepted) {
        // Line (0) switches the phantom power off. NextValue is tested so that a phantom switch
        // still on its way counts as well.
        if (p == pLineMic && Controller.OutputValue == 0 && PhantomControl && PhantomControl->NextValue != 0)
            PhantomControl->SetFromSurface(false, 0.0f);
        const uint8_t kind = nRack >= 0 ? Rack(nRack).Kind : 0;
        // The pair is found by index xor 1, so 4 and 5 follow each other whichever is changed.
        // Racks of IODeviceRackKind are left out here.
        if ((p == pInputSRC || p == pAES42PrePad) && kind != IODeviceRackKind) CopyDual(Controller, 1);
        if (p == pAnalogGain && online && nRack >= 0 && RackPortFlag(nRack)) {
            // Read after SendSocketControl, which may have moved the value to a whole decibel. For
            // a local input the engine's floor is applied as well: a gain of -22 is remembered as
            // -19.5. No gain tally is awaited while engine messages are held.
            GainSent = ID.ChannelType == LocalInputPort ? std::max(Controller.OutputValue, LocalInputGainFloor)
                                                       : Controller.OutputValue;
            if (!EngineState().EngineMessagesHeld) GainTallyPending = true;
            if (t == 10) CopyDual(Controller, 1);
        }
    }

    // 5. A sample-rate converter switched on the rack is switched on its pair too.
    if (p == pInputSRC && fromRack) CopyDual(Controller, 1);

    // 6.
    if (Controller.Changes != 0) TallyToModules(Controller, Controller.Changes & chgFromSnapshot);
}

// Chooses the way out by parameter and rack, and the first branch that matches ends it: the
// pre-pad message, the change marks of an Optocore card, the KPX calls of port codes 32 and 33,
// the I/O device calls, and last the engine message. A pre-pad on a type other than 10 sends
// nothing.
void tInputSocketModule::SendSocketControl(tController& Controller, uint8_t Kind) {
    const uint8_t p = Controller.ID.Parameter;
    const uint16_t sid = SocketID();
    const uint8_t t = SocketType(sid);
    const int32_t nRack = RackNumber();
    const int32_t index = ID.Channel;

    if (p == pAES42PrePad) {
        if (t == 10) ProcessAES42PrePad();
        return;
    }
    float gain = Controller.OutputValue;
    if (p == pAnalogGain) {
        // These cards step in whole decibels: half a step goes on the way it was moving.
        if (t == 85 && gain != std::floor(gain)) {
            // Coming from 10, a gain of 10.5 goes to 11; coming from 11, it goes to 10. The result
            // is written back, so the controller and the users show the gain that was sent.
            gain += gain > Controller.PrevOutputValue ? 0.5f : -0.5f;
            Controller.SetOutputValue(true, false, gain);
        }
        // The last entry of the response table caps the gain that is sent; the controller keeps
        // its own value.
        if (const tResponseLUT* lut = Controller.CurrentResponseLUT) gain = std::min(gain, (*lut)[255]);
    }

    tRackRec* r = nRack >= 0 ? &Rack(nRack) : nullptr;
    if (r && IsOptocoreSocket(sid)) {
        // The Optocore messages carry the values of a slot marked as changed.
        const size_t card = static_cast<size_t>(index / 8);
        if ((p == pPhantom || p == pAnalogGain) && card < r->InputCards.size()) {
            uint8_t& status = r->InputCards[card].Flags;
            status |= csChanged;
            if (p == pPhantom && (status & csDualCard)) {
                // Phantom power on a dual card concerns both slots. Socket 19 sits in card 2, so
                // the value is copied to socket 19 xor 8 = 27, which sits in card 3, and that card
                // is marked as changed too.
                CopyDual(Controller, 8);
                const size_t partner = card ^ 1;
                if (partner < r->InputCards.size()) r->InputCards[partner].Flags |= csChanged;
            }
        }
        return;
    }

    if (r && (r->PortCode == 32 || r->PortCode == 33)) {
        // Leaving the switch by break means that this kind of rack has no KPX call for the
        // parameter; the change then goes on to the device and engine branches below.
        switch (p) {
            case pPhantom:
                if (Kind == KPXMicKind) {
                    KPXSendInputSwitch(nRack, index, RoundValue(Controller.OutputValue));
                    return;
                }
                break;
            case pInputSRC:
                if (Kind == KPXAESKind) {
                    KPXSendInputSocketSetting(nRack, index, RoundValue(Controller.OutputValue));
                    return;
                }
                break;
            case pAnalogGain:
                if (Kind == KPXMicKind) {
                    KPXSendInputGain(nRack, index, gain);
                    return;
                }
                break;
            default: tModule::ProcessOutput(Controller); return;
        }
    }

    if (r && IsIODeviceKind(Kind)) {
        auto device = [&](float Value) {
            IOCalls().SendIODeviceControl(r->PortClassByte, r->PortIndexByte, Value, index, p);
        };
        switch (p) {
            case pPhantom:
            case pPad: device(Controller.OutputValue); return;
            case pAnalogGain: device(gain); return;
            case pInputSRC:
                // These devices take the converter switch inverted: an output value of 0 is sent
                // as 1, anything else as 0.
                if (Kind == IODeviceRackKind) device(Controller.OutputValue == 0 ? 1.0f : 0.0f);
                else tModule::ProcessOutput(Controller);
                return;
            default: tModule::ProcessOutput(Controller); return;
        }
    }

    if (p == pAnalogGain) {
        // Sends the local gain, which has been stepped and capped, instead of the controller's
        // value.
        SendEngineMessageIfSetFloat(GetEngineHeader(Controller.ID, 0), gain);
        return;
    }
    tModule::ProcessOutput(Controller);
}

void tInputSocketModule::ProcessAES42PrePad() {
    if (!AES42PrePadControl) return;
    const tEngineHeader h = GetEngineHeader(AES42PrePadControl->ID, 0);
    // Byte 2 is the pair within the group of eight: channel 13 gives (13 % 8) / 2 = 2. Byte 4 is
    // the setting times 64, and byte 5 is filled with the checksum below. For channel 13 and
    // setting 1 the first five bytes are 5, 69, 2, 1, 64.
    std::array<uint8_t, 6> data{5, 69, static_cast<uint8_t>((ID.Channel % 8) / 2), 1,
                                static_cast<uint8_t>(RoundValue(AES42PrePadControl->OutputValue) * 64), 0};
    uint32_t sum = 0;
    for (size_t i = 0; i < 5; ++i) sum += data[i];
    // The checksum is the low byte of the sum of the first five bytes. Setting 1 on channel 13
    // gives 141; setting 3 gives 269, which is stored as 13.
    data[5] = static_cast<uint8_t>(sum);
    SendEngineData(h, data, false);
}

void tInputSocketModule::CopyDual(tController& Controller, int32_t SocketOffset) {
    tControlID id = Controller.ID;
    // The xor works in both directions, so either socket of a pair can lead. An offset of 1
    // reaches the neighbour, 8 the same place on the partner card.
    id.Channel = static_cast<uint8_t>(id.Channel ^ SocketOffset);
    const tConsole* console = OwnConsole();
    tController* other = console ? console->FindControllerID(id) : nullptr;
    if (!other || other == &Controller) return;
    other->SetOutputValue(true, false, Controller.NextValue);
    // The partner has users of its own, and they are tallied here from the partner's module.
    if (auto* socket = dynamic_cast<tInputSocketModule*>(other->Parent))
        socket->TallyToModules(*other, Controller.Changes & chgFromSnapshot);
}

// ==== Copied audio ====

void tInputSocketModule::ProcessCopyToRoute(tController& Controller) {
    tConsole* console = OwnConsole();
    const int32_t previous = SingleBits(Controller.PrevOutputValue);
    const int32_t route = SingleBits(Controller.OutputValue);
    // The old copy is undone before the new one is made: listening stops first, then the old
    // destination forgets this socket. The search at the end looks for output sockets that still
    // name this socket, so the old destination must be cleared by then.
    if (previous != 0) {
        if (InputSocketModuleIsOn(ListenToCopyControl)) ListenToCopyControl->DirectInput(InputSocketModuleNow(), 0.0f);
        tChannel* dest = console ? console->FindChannelID(RouteChannelID(previous)) : nullptr;
        tController* copiedBy = (dest && dest->Count() > 0) ? dest->Items(0)->FindController(0, pCopiedToBy) : nullptr;
        if (copiedBy) copiedBy->DirectInput(InputSocketModuleNow(), 0.0f);
    }
    if (route != 0) {
        if (ListenToCopyControl && IOServices().CopyAudioListen && !InputSocketModuleIsOn(ListenSafeControl))
            ListenToCopyControl->DirectInput(InputSocketModuleNow(), 1.0f);
        // The resend writes this socket's ID into the new destination, which completes the other
        // end of the copy.
        ResendControllers();
        return;
    }
    // A copy that an output socket still holds is shown again.
    if (!console) return;
    const uint16_t sid = SocketID();
    for (int32_t port = LocalOutputPort; port <= 126 && SingleBits(Controller.OutputValue) == 0; ++port) {
        const tGroup* g = console->FindGroup(static_cast<uint8_t>(port));
        if (!g) continue;
        // The sockets are walked on a copy of the group, since the input given below can lead back
        // into this method.
        std::vector<tChannel*> sockets(g->begin(), g->end());
        for (tChannel* ch : sockets) {
            const tModule* m = ch->Count() > 0 ? ch->Items(0) : nullptr;
            const tController* copiedBy = (m && m->ID.Module == mtOutputSocket) ? m->FindController(0, pCopiedToBy) : nullptr;
            if (copiedBy && RouteChannelID(SingleBits(copiedBy->OutputValue)) == sid) {
                Controller.DirectInput(InputSocketModuleNow(), BitsSingle(static_cast<int32_t>(uint32_t(ch->DataRec.ID) << 16)));
                // The search ends once the route has taken the value. If the controller is still
                // 0, the next output socket that names this one is tried.
                if (SingleBits(Controller.OutputValue) != 0) return;
            }
        }
    }
}

// ==== Users ====

bool tInputSocketModule::SetSocketUse(tModule& ByModule, bool InUse, bool FromSnapshot) {
    const uint16_t sid = SocketID();
    if (InUse) {
        // The bridge is held from the first user to the last: it is allocated when the count
        // leaves 0 and released when the count returns to 0. A new user receives the present value
        // of every control the socket has, so its display is right without waiting for a change.
        if (UserCount == 0) AllocateIOBridge();
        ++UserCount;
        TallyModules.Add(&ByModule);
        std::vector<tController*> controllers(begin(), end());
        for (tController* c : controllers)
            if (SocketHasControl(sid, c->ID.Parameter)) TallyToModule(ByModule, *c, FromSnapshot);
    } else {
        if (UserCount > 0) --UserCount;
        if (UserCount == 0 && IOBridgeSlot >= 0) DeallocateIOBridge();
        TallyModules.Extract(&ByModule);
    }
    // Every observer of the tally sees that the users changed.
    if (InputTallyControl) InputTallyControl->SetOutputValue(true, true, InputTallyControl->OutputValue == 0 ? 1.0f : 0.0f);
    return true;
}

void tInputSocketModule::TallyToModules(tController& Controller, bool FromSnapshot) {
    if (!SocketHasControl(SocketID(), Controller.ID.Parameter)) return;
    for (tModule* m : GetTallyModules()) TallyToModule(*m, Controller, FromSnapshot);
}

void tInputSocketModule::TallyToModule(tModule& aModule, tController& Controller, bool FromSnapshot) {
    const uint16_t sid = SocketID();
    const uint8_t p = Controller.ID.Parameter;
    // A module can take the same socket on its main and its alternative input, so both bands are
    // checked separately and each is updated only if its own route names this socket.
    for (uint8_t band : {uint8_t(0), uint8_t(1)}) {
        const tController* route = aModule.FindController(band, pSignal);
        if (!route || RouteChannelID(SingleBits(route->NextValue)) != sid) continue;
        tController* target = aModule.FindController(band, p);
        if (!target) continue;

        // Gain tracking: the input's trim takes back what the gain changed, so the level
        // after the trim stays.
        auto* input = dynamic_cast<tInputModule*>(&aModule);
        // Tracking needs a real change of the gain outside a snapshot, the input's own switch and
        // the console option. A gain going from 20 to 26 takes a trim of 0 to -6. Band 1 uses the
        // alternative trim and falls back to the main trim where the input has none.
        if (p == pAnalogGain && input && !FromSnapshot && Controller.Changes != 0 && InputSocketModuleIsOn(input->GainTrackControl) &&
            (ConsoleMapGlobals().ConsoleRec.MiscOptions & 0x0001)) {
            tController* trim = band == 0 ? input->TrimControl
                                          : (input->AltTrimControl ? input->AltTrimControl : input->TrimControl);
            if (trim) {
                trim->Changes |= chEdited4;
                trim->SetFromSurfaceNow(false, trim->OutputValue - (Controller.OutputValue - Controller.PrevOutputValue));
            }
        }

        target->SetOutputValue(true, true, Controller.OutputValue);
        if (p == pListenSafe)
            if (tChannel* ch = aModule.Channel()) SetNameColour(*ch, 0);
        if (p != pAnalogGain) target->StoreTallyOutput(false);
    }
}

void tInputSocketModule::RemakeInputRoutes() {
    const uint16_t sid = SocketID();
    for (tModule* m : GetTallyModules()) {
        const uint8_t type = m->ID.Module;
        // These modules hear the socket as a key or side chain, not as an input, so the route from
        // parameter 22 is sent again in place of the one from parameter 0.
        if ((type == mtDynamics && m->ID.Band == 1) || type == mtTamblorDyn2) {
            m->SendKeyRoute(ControllerRoute(ControllerOf(*m, pKeyRoute)));
            continue;
        }
        if (type == mtCargoRack) {
            m->SendSideChainRoute(ControllerRoute(ControllerOf(*m, pKeyRoute)));
            continue;
        }
        for (uint8_t band : {uint8_t(0), uint8_t(1)}) {
            const tController* routeControl = m->FindController(band, pSignal);
            const int32_t route = ControllerRoute(routeControl);
            const uint16_t from = RouteChannelID(route);
            // A two-signal module names only its first socket in the route. With a route to
            // 0x1C04, socket 0x1C05 carries the second signal, so a change on it must remake that
            // route as well.
            if (!routeControl || !(from == sid || (m->nSignals == 2 && from + 1 == sid))) continue;
            if (routeControl->ID.Module == mtInsert) m->SendReturnRoute();
            else m->SendInputRoute(route, band == 1);
            break;
        }
    }
}

// ==== Gain floors, meters, ports ====

void tInputSocketModule::CheckGainRange() {
    const uint16_t sid = SocketID();
    tController* gain = GainControl();
    // Applies the same two floors as step 1 of ProcessOutput, but to the gain already stored. Each
    // correction is passed to the users at once.
    if (!gain || !GainFloorType(SocketType(sid))) return;
    float minGain = 0;
    const bool range = SocketGainRange(sid, minGain);
    const bool optocore = IsOptocoreSocket(sid);
    if (range && gain->OutputValue < minGain) {
        gain->SetOutputValue(true, false, minGain);
        TallyToModules(*gain, false);
    }
    if (optocore && gain->OutputValue < OptocoreGainFloor) {
        gain->SetOutputValue(true, false, OptocoreGainFloor);
        TallyToModules(*gain, false);
    }
}

void tInputSocketModule::ActivateMeter(bool IsActive) {
    if (!MeterControl) return;
    // The wish is kept even when the meter has no address to list. The meter ID is worked out
    // again before the meter is added, because the signal behind the socket may have changed
    // meanwhile.
    MeterActive = IsActive;
    if (!IsActive) {
        DMAListRemoveMeter(*MeterControl);
        return;
    }
    MeterControl->SetMeterID();
    if (!EngineHeaderEmpty(MeterControl->AudioID)) DMAListAddMeter(*MeterControl);
}

// A switched-on meter counts as active only while the socket has users.
bool tInputSocketModule::IsMeterActive() const { return MeterActive && UserCount > 0; }

// The caller must have saved OldAudioID before the change, for both branches here overwrite the
// controller's AudioID.
void tInputSocketModule::RekeyMeter(const tEngineHeader& OldAudioID) {
    if (!MeterControl) return;
    if (MeterActive) ActivateMeter(true);
    else MeterControl->SetMeterID();
    DMAListChangeAudioID(OldAudioID, MeterControl->AudioID);
}

void tInputSocketModule::DisconnectPort() {
    const std::vector<tModule*> users = GetTallyModules();
    for (auto it = users.rbegin(); it != users.rend(); ++it) (*it)->ResendControllers();
    // Only the list entry goes; MeterActive stays set, and ReconnectPort relies on it to bring the
    // meter back.
    if (MeterActive && MeterControl) DMAListRemoveMeter(*MeterControl);
}

void tInputSocketModule::ReconnectPort() {
    const std::vector<tModule*> users = GetTallyModules();
    for (auto it = users.rbegin(); it != users.rend(); ++it) (*it)->ResendControllers();
    ResendControllers();
    if (MeterActive) ActivateMeter(true);
}

// ==== External integration, I/O bridge ====

void tInputSocketModule::ClearExternalIntegration() {
    if (!ExternalSocketIntegrationType || !ExternalSocketIntegrationID) return;
    const int32_t type = RoundValue(ExternalSocketIntegrationType->OutputValue);
    // Type 0 is no integration, so there is nothing to end. Otherwise the end is reported as a
    // change to type 0 and ID 0, with the present values as the previous ones; the controllers
    // keep theirs.
    if (type == 0) return;
    ExternalCalls().ExternalSocketIntegrationChanged(*this, *ExternalSocketIntegrationID, 0, 0, type,
                                                    SingleBits(ExternalSocketIntegrationID->OutputValue));
}

void tInputSocketModule::ChangeIOBridgeSlot(int32_t NewSlot) {
    // The slot in hand is released before the new one is set, so the socket does not hold two.
    if (IOBridgeSlot >= 0) DeallocateIOBridge();
    SetIOBridgeSlot(NewSlot);
}

// ==== The automatic mic mixer's input sockets ====

tAMMInputSocketModule::tAMMInputSocketModule(tChannel* Parent, const tControlID& aID)
    : tInputSocketModule(Parent, aID) {
    WeightControl = FindController(0, pAMMWeight);
    ABGroupControl = FindController(0, pAMMGroup);
    SafeControl = FindController(0, pFullSafe);
    ShareMeterControl = FindController(0, pAMMShareMeter);
}

bool tAMMInputSocketModule::GetBypassed() const {
    // Until InputSocketOnline has run, the socket counts as not bypassed and gives its own signal.
    // After that the mixer must prove itself usable: a group, a rack, the rack present or offline
    // mode, and an active group master.
    if (!Discovered) return false;
    const int32_t group = ABGroupControl ? RoundValue(ABGroupControl->OutputValue) : 0;
    if (group <= 0) return true;
    const int32_t nRack = RackNumber();
    if (nRack < 0) return true;
    if (!(Rack(nRack).State & rsPresent) && IOServices().OfflineMode == 0) return true;
    // The group's master: the rack's output socket group - 1.
    const tConsole* console = OwnConsole();
    // Groups count from 1 and output sockets from 0, so group 3 has output socket 2 as its master.
    // A master that is not found reads as off, which means bypassed.
    const uint16_t masterID = static_cast<uint16_t>(OutputPortOfRack(nRack) * 256 + ((group - 1) & 0xFF));
    const tChannel* master = console ? console->FindChannelID(masterID) : nullptr;
    const tController* active = master ? master->FindController(mtOutputSocket, 0, pAMMGroupActive) : nullptr;
    return !InputSocketModuleIsOn(active);
}

void tAMMInputSocketModule::SwitchBypassed(bool IsBypassed) {
    const tEngineHeader old = MeterControl ? MeterControl->AudioID : tEngineHeader{};
    // The field only records the last state, so that a later change can be noticed; ResultSignalID
    // asks GetBypassed afresh. The old meter address is saved before the switch because the list
    // is changed over from it at the end.
    Bypassed = IsBypassed;
    RemakeInputRoutes();
    ActivateMeter(true);
    if (MeterControl) DMAListChangeAudioID(old, MeterControl->AudioID);
}

tEngineHeader tAMMInputSocketModule::ResultSignalID() const {
    const tEngineHeader own = tInputSocketModule::ResultSignalID();
    if (!GetBypassed()) return own;
    // A bypassed socket reads what feeds the rack's output socket of the same index.
    const tConsole* console = OwnConsole();
    const uint16_t outputID = static_cast<uint16_t>(SocketID() + OutputPortDistance * 256);
    const tChannel* output = console ? console->FindChannelID(outputID) : nullptr;
    const tController* source = output ? output->FindController(mtOutputSocket, 0, pSignal) : nullptr;
    bool namesChannel = false;
    const tEngineHeader h = RouteSignal(console, ControllerRoute(source), namesChannel);
    // If the output's route names a channel, its signal is used even when it is empty. The
    // socket's own signal returns only when the route leads to no channel.
    return namesChannel ? h : own;
}

void tAMMInputSocketModule::ResendControllers() {
    // Refreshed before the resend, so the group handling in ProcessOutput compares with the
    // present state and does not report a switch that is already in force.
    Bypassed = GetBypassed();
    tInputSocketModule::ResendControllers();
    KPXSendAMMInputLevel(RackNumber(), ID.Channel, WeightControl ? WeightControl->OutputValue : 0.0f);
}

void tAMMInputSocketModule::ProcessOutput(tController& Controller) {
    // The mixer's own parameters return from here and skip the base class, with its refusal of
    // offline racks and its tally to users.
    switch (Controller.ID.Parameter) {
        case pAMMWeight:
            // The level is sent in whole steps: a move from 3.0 to 3.2 sends nothing, one from 3.0
            // to 4.0 does.
            if (RoundValue(Controller.OutputValue) != RoundValue(Controller.PrevOutputValue))
                KPXSendAMMInputLevel(RackNumber(), ID.Channel, Controller.OutputValue);
            return;
        case pAMMGroup: {
            const bool bypassed = GetBypassed();
            // Routes and meter are remade only when the bypass really flips, but the group setting
            // is sent each time. While bypassed, the rack is told group 0 and the share meter is
            // cleared.
            if (bypassed != Bypassed) SwitchBypassed(bypassed);
            if (Bypassed) {
                if (ShareMeterControl) ShareMeterControl->SetOutputValue(true, true, 0.0f);
                KPXSendAMMInputSetting(RackNumber(), ID.Channel, 0);
            } else {
                KPXSendAMMInputSetting(RackNumber(), ID.Channel, RoundValue(Controller.OutputValue));
            }
            return;
        }
        case pFullSafe:
            // Full safe is kept as bit 0 of the channel's snapshot-safe set.
            if (tChannel* ch = Channel()) ch->DataRec.SnapshotSafe.set(0, Controller.OutputValue != 0);
            return;
        default: tInputSocketModule::ProcessOutput(Controller); return;
    }
}

bool tAMMInputSocketModule::SetSocketUse(tModule& ByModule, bool InUse, bool FromSnapshot) {
    const bool result = tInputSocketModule::SetSocketUse(ByModule, InUse, FromSnapshot);
    // The meter is set up again after each user change, on leaving as well as joining; without
    // users IsMeterActive still answers false.
    ActivateMeter(true);
    return result;
}

void tAMMInputSocketModule::InputSocketOnline() {
    // Set before the group is processed, since GetBypassed answers false without it. Processing
    // the group then settles the bypass and sends the rack its setting.
    Discovered = true;
    if (ABGroupControl) ProcessOutput(*ABGroupControl);
}

} // namespace zx
