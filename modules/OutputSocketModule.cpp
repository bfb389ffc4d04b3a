/*
 * Drives the output sockets of the console: each module tells the engine which signal feeds its
 * socket and keeps the socket's settings in step with the channel that feeds it. A route change
 * enters through ProcessOutput, which first settles the route word, and ConnectInput then sends it
 * through SendInputRoute and updates the source channel's socket list. CopiedToBy is shared state:
 * while it is nonzero the socket carries a copied input, so SendInputRoute holds its route message
 * back. Pad, link and converter values pass between socket and channel at the point FeedPoint
 * names. The mic mixer variants add meter refreshes, a floor level and group bypass to the same
 * path.
 */
#include "modules/OutputSocketModule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"
#include "modules/InputSocketModule.h"

namespace zx {

namespace {

// Controllers of the socket modules by parameter.
constexpr uint8_t OutputSocketModulepSignal = 0;                // the source route of an output socket
constexpr uint8_t pSocketOn = 1;              // engine parameter: the socket's audio on
constexpr uint8_t OutputSocketModulepMeter = 64;
constexpr uint8_t OutputSocketModulepOver = 72;
constexpr uint8_t pLink = 138;
constexpr uint8_t OutputSocketModulepPad = 144;
constexpr uint8_t pSR = 147;
constexpr uint8_t pLastSocketParameter = 151;
constexpr uint8_t pSocketDisable = 156;
constexpr uint8_t OutputSocketModulepAMMGroup = 171;            // of an AMM input socket
constexpr uint8_t pAMMFloor = 175;
constexpr uint8_t OutputSocketModulepAMMGroupActive = 179;
constexpr uint8_t OutputSocketModulepCopiedToBy = 226;
constexpr uint8_t OutputSocketModulepListenToCopy = 235;        // of an input socket
constexpr uint8_t OutputSocketModulepFullSafe = 240;
constexpr uint8_t OutputSocketModulepIOBridgeSlot = 251;
constexpr uint8_t OutputSocketModulepCopyToRoute = 254;         // of an input socket
constexpr uint8_t pName = 255;

// Engine module kinds and parameters of a socket's messages.
constexpr uint8_t OutputSocketModuleSocketEngineModule = 11;
constexpr uint8_t OutputSocketModuleSignalEngineModule = 9;
constexpr uint8_t OutputSocketModuleSignalParameter = 206;
// A solo or control-room signal on an internal output is taken from its output point.
constexpr uint8_t MonitorOutputParameter = 203;

// Channel IDs from here on are socket channels.
constexpr uint16_t FirstSocketChannelID = 0x1B00;
constexpr uint8_t LastOutputPort = 126;
// An input port lies this far below the output port of the same rack.
constexpr int32_t OutputSocketModuleOutputPortDistance = InternalOutputPort - InternalInputPort;

// Rack kinds.
constexpr uint8_t OutputSocketModuleIODeviceRackKind = 10;
constexpr uint8_t MQRackKind = 11;
// On these rack kinds a converter value above 8 reported by the rack is taken as 1, and a user
// setting of 1 goes out as SRResetEngineValue; both rules are applied in ProcessOutput.
bool SRResetKind(uint8_t Kind) { return Kind == 2 || Kind == 5 || Kind == 6; }
// The stage racks report their own settings.
bool StageRackKind(uint8_t Kind) { return (Kind >= 1 && Kind <= 7) || Kind == 11; }

// The name of a socket of this type comes from its rack, so its tally goes out.
constexpr uint8_t RemoteNamedSocketType = 34;
// Socket type whose converters take only the settings 0..3.
constexpr uint8_t LimitedSRSocketType = 3;
// The engine's setting of a converter reset to its first rate.
constexpr uint32_t SRResetEngineValue = 11;

// Kind-11 racks: sockets 5, 11, 17 and 23 pair with 24 + 2k and 25 + 2k.
constexpr int32_t MQFirstPaired = 24;

int32_t OutputSocketModuleNow() { return TransportState().Timecode.load(); }
int32_t RouteOf(const tController* C) { return ControllerRoute(C); }
// Packs a route word into the float a controller value is made of; the bits are what count, so
// such a value must not be rounded or calculated with.
float RouteValue(int32_t Route) { return BitsSingle(Route); }
uint32_t OutputSocketModuleSampleFrequency() { return static_cast<uint32_t>(ConsoleMapGlobals().ConsoleRec.SampleFrequency); }

// The routing-module point of a channel that mirrors the socket values of a route: the
// output routing for the channel's output, the insert module for an insert point (its band
// the route's signal index), else the insert module before (band 1: after EQ or dynamics)
// or at the start (band 0).
struct tFeedPoint {
    uint8_t Module, Band;
};
tFeedPoint FeedPoint(int32_t Route) {
    const uint8_t m = RouteModule(Route);
    if (m == 0) return {mtOutputRouting, 0};
    if (m == mtInsert) return {mtInsert, RouteBand(Route)};
    return {mtInsert, static_cast<uint8_t>((m == mtEQ || m == mtDynamics) ? 1 : 0)};
}

// The first module of a socket channel.
tModule* SocketModuleOf(const tChannel* Channel) { return (Channel && Channel->Count() > 0) ? Channel->Items(0) : nullptr; }

} // namespace

// ==== Creation ====

tOutputSocketModule::tOutputSocketModule(tChannel* Parent, const tControlID& aID) : tGenericInputModule(Parent, aID) {
    // A controller that the definition lacks leaves its pointer unset here, which is why the
    // methods below test these pointers before use.
    for (tController* c : *this) {
        switch (c->ID.Parameter) {
            case OutputSocketModulepIOBridgeSlot: IOBridgeControl = c; break;
            case OutputSocketModulepPad: PadControl = c; break;
            case pSR: SRControl = c; break;
            case pLink: LinkControl = c; break;
            case OutputSocketModulepCopiedToBy: CopiedToByControl = c; break;
            case OutputSocketModulepOver: OverControl = c; break;
            case pName: SocketNameControl = c; break;
            case OutputSocketModulepMeter: MeterControl = c; break;
            default: break;
        }
    }
    // The present stage racks report these values themselves.
    const int32_t nRack = RackNumber();
    // The rack is looked at once, during construction. The test for a number above 0 keeps -1, the
    // answer for a port without a rack, from being used as an index.
    if (nRack > 0 && StageRackKind(Rack(nRack).Kind) && (Rack(nRack).State & rsPresent))
        for (tController* c : {PadControl, SRControl})
            if (c) c->States |= rsRackTallying;
}

// A negative IOBridgeSlot means that no slot is held, so a slot is given back only when there is
// one.
tOutputSocketModule::~tOutputSocketModule() {
    if (IOBridgeSlot >= 0) DeallocateIOBridge();
}

// ==== Lookups ====

int32_t tOutputSocketModule::RackNumber() const {
    // The answer is -1 for a port outside the rack range, so callers must test it before they
    // index a rack record.
    const uint8_t port = ID.ChannelType;
    if (port < LocalOutputPort || port > LastOutputPort) return -1;
    return RackOfPort(port);
}

// Kind 0 stands in for a missing rack and fails every kind test in ProcessOutput, so such a socket
// takes none of the special cases.
uint8_t tOutputSocketModule::RackKind() const {
    const int32_t r = RackNumber();
    return r >= 0 ? Rack(r).Kind : 0;
}

tEngineHeader tOutputSocketModule::SignalHeader() const {
    tControlID signal = ID;
    signal.Parameter = OutputSocketModulepSignal;
    return GetEngineHeader(signal, 0);
}

void tOutputSocketModule::StoreNameTally() {
    if (SocketNameControl) SocketNameControl->StoreTallyOutput(SocketType(SocketID()) != RemoteNamedSocketType);
}

// Finds the input socket whose signal is copied to this output. A mirroring rack takes precedence
// over the socket named by CopiedToBy, which is used only when the search through the racks finds
// nothing.
tChannel* tOutputSocketModule::LinkedInputSocket() const {
    const tConsole* console = OwnConsole();
    if (!console) return nullptr;
    tChannel* linked = nullptr;
    const int32_t own = RackNumber();
    // A rack that mirrors this one carries the copy on its inputs; the last one wins.
    for (int32_t r = 1; r < RackCount && own > 0; ++r) {
        // Reserved[1] of a rack record is read as the number of the rack it mirrors, with 0 for
        // none.
        const uint8_t mirrored = Rack(r).Reserved[1];
        if (mirrored == 0 || mirrored != own) continue;
        // A channel ID is the port times 256 plus the index, so port 30 with index 4 would give
        // 7684. The copy sits at the same index as this output.
        tChannel* ch = console->FindChannelID(static_cast<uint16_t>(InputPortOfRack(r) * 256 + ID.Channel));
        const tModule* m = SocketModuleOf(ch);
        if (m && m->ID.Module == mtInputSocket) linked = ch;
    }
    if (!linked && CopiedToBy != 0) linked = console->FindChannelID(CopiedToBy);
    return linked;
}

// Gives 0 when no copying channel is found, 1 when that channel's copy-to route names this socket
// in return, and 2 when it names another socket or has no such controller.
int32_t tOutputSocketModule::CopiedToStatus() const {
    const uint16_t source = RouteChannelID(RouteOf(CopiedToByControl));
    const tConsole* console = OwnConsole();
    const tChannel* ch = (console && source != 0) ? console->FindChannelID(source) : nullptr;
    if (!ch) return 0;
    const tModule* m = SocketModuleOf(ch);
    const tController* copyTo = m ? m->FindController(0, OutputSocketModulepCopyToRoute) : nullptr;
    return (copyTo && RouteChannelID(RouteOf(copyTo)) == SocketID()) ? 1 : 2;
}

// ==== Engine addresses ====

tEngineHeader tOutputSocketModule::GetEngineHeader(const tControlID& ControlID, int32_t nSignal) const {
    (void)nSignal;
    tEngineHeader h;
    // This is the plain address, which the port branches below refine. The port comes from the
    // module's own ID, but the index comes from the ControlID passed in.
    h.Parameter = ControlID.Parameter;
    h.Module = OutputSocketModuleSocketEngineModule;
    h.Channel = ControlID.Channel;
    const uint8_t port = ID.ChannelType;
    const uint8_t index = ControlID.Channel;

    if (port == InternalOutputPort) {
        h.Band = 11;
        // Internal outputs 0..3: the engine's own outputs.
        static constexpr std::array<uint16_t, 4> Internal{26, 27, 24, 25};
        // Index 0 becomes engine channel 26 and index 2 becomes 24; from index 4 on the socket's
        // own index stays.
        if (index < Internal.size()) h.Channel = Internal[index];
    } else if (port == LocalOutputPort) {
        h.Band = 11;
    } else if (port > LocalOutputPort && port <= LastOutputPort) {
        const int32_t nRack = RackOfPort(port);
        const tRackRec& r = Rack(nRack);
        int32_t p = r.PortCode;
        // With the second loop set, port codes from 192 up move down by 64, so 192 is sent as 128.
        // A code of 0 means the rack has no engine address.
        if (p >= 192 && ConsoleRackSettings().SecondOptocoreLoop) p -= 64;
        if (p == 0) return {};
        h.Band = static_cast<uint16_t>(p);
        // Only the signal parameter needs the rack's own addressing. The other parameters take
        // Done and keep the port code as band and the socket index as channel.
        const tRackSignalAddress a = ControlID.Parameter == OutputSocketModulepSignal
                                         ? RackSocketSignalAddress(h, nRack, p, r.OutputOptoStart, index)
                                         : tRackSignalAddress::Done;
        if (a == tRackSignalAddress::NoAddress) return {};
        if (a == tRackSignalAddress::OtherPort) {
            if (p >= 1 && p <= 8) {
                // A MADI rack has as many outputs as its stream carries; a split rack sends
                // its upper half on the next port, from 96 kHz only.
                const int32_t n = r.StreamCode & 0xFE;
                if (index >= n) return {};
                // With 56 outputs on a split rack at 96 kHz, index 40 goes out as channel 12 on
                // port p + 1, while index 20 stays on port p unchanged.
                if (OutputSocketModuleSampleFrequency() >= 96000 && (r.State & rsDualPort) && index >= n / 2) {
                    h.Channel = static_cast<uint16_t>(index - n / 2);
                    h.Band = static_cast<uint16_t>(p + 1);
                }
            }
        }
    } else {
        return {};
    }

    // An empty header is returned before the module number is written, since that number would
    // make it look like a real address to the callers that test for emptiness.
    if (EngineHeaderEmpty(h)) return h;
    h.Module = ControlID.Parameter == OutputSocketModulepSignal ? OutputSocketModuleSignalEngineModule : OutputSocketModuleSocketEngineModule;
    return h;
}

// Builds the address from which another point reads this socket's signal: the same band and
// channel as the route address, but with the result parameter. A socket without an address gives
// an empty header.
tEngineHeader tOutputSocketModule::ResultSignalID() const {
    tEngineHeader h = SignalHeader();
    if (!EngineHeaderEmpty(h)) {
        h.Parameter = OutputSocketModuleSignalParameter;
        h.Module = OutputSocketModuleSignalEngineModule;
    }
    return h;
}

// ==== The input route ====

void tOutputSocketModule::SendInputRoute(int32_t aRoute, bool Alt) {
    (void)Alt;
    const tConsole* console = OwnConsole();
    tEngineHeader h = SignalHeader();

    // No source: the socket's audio is switched off, bracketed for the engine.
    if (aRoute < 1) {
        // The header is borrowed for the on switch, so its parameter has to be put back to the
        // signal before the route message below uses it.
        h.Parameter = pSocketOn;
        SendEngineMessage25(0);
        SendEngineMessageIfSet(h, 0);
        SendEngineMessage25(1);
        h.Parameter = OutputSocketModulepSignal;
    }

    // The header stays empty when there is no route or its channel cannot be found, and sending it
    // then clears the socket's source.
    tEngineHeader s;
    const tChannel* source = (console && aRoute != 0) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    if (source) {
        const uint8_t module = RouteModule(aRoute);
        // Module 0 in a route means the channel's output; any other module is asked for its result
        // at the band the route names.
        s = module != 0 ? ModuleResultSignalID(*source, module, RouteBand(aRoute)) : zx::OutputSignalID(*source);
        // The offset selects one signal of a multi-signal source, so offset 1 reads the next
        // engine channel. The talkback fader result is excepted and keeps its channel.
        if (!EngineHeaderEmpty(s) && s != TalkbackFaderResult(console))
            s.Channel = static_cast<uint16_t>(s.Channel + RouteSignalOffset(aRoute));
        // The top byte of a route is the channel type. The unsigned cast keeps the shift from
        // dragging the sign bit along for types from 128 up.
        const uint8_t sourceType = static_cast<uint8_t>(static_cast<uint32_t>(aRoute) >> 24);
        if ((sourceType == ctMonitoring || sourceType == ctSolo) && ID.ChannelType == InternalOutputPort)
            s.Parameter = MonitorOutputParameter;
    }
    // A copied socket carries the copy, not its source.
    if (CopiedToBy == 0) SendEngineMessage8(h, s.IDbytes());
}

bool tOutputSocketModule::ConnectInput(int32_t aRoute, bool Alt) {
    (void)Alt;
    tConsole* console = OwnConsole();
    tChannel* source = (console && aRoute > 0) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    // A route of 0 or below is accepted as no source. A positive route needs an existing channel,
    // and an inactive module refuses both.
    bool ok = (aRoute > 0 ? source != nullptr : true) && Active;

    // 1. A channel feeds at most 384 output sockets.
    if (ok && source && source->OutputSockets && source->OutputSockets->Count() >= MaxOutputSocketsPerChannel) {
        ok = false;
        FormCalls().ShowInformation("Maximum Outputs\r\nOutput route cannot be completed.\r\nAll 384 outputs for "
                                    "this channel have already been used.",
                                    0);
    }
    if (ok && MeterActive && aRoute > 0) ActivateMeter(true);
    if (ok) {
        SendInputRoute(aRoute, false);
    } else {
        // A refused source is also taken out of the controller, so that it does not show a route
        // the engine never got. Clearing aRoute then makes the channel lookup below fail, which
        // skips the list and the mirrored values.
        if (SourceRouteControl) SourceRouteControl->SetOutputValue(true, false, 0.0f);
        aRoute = 0;
    }
    StoreNameTally();

    // 2. The source channel's list of output sockets and the mirrored socket values.
    tChannel* ch = (console && aRoute != 0) ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    if (!ch) return ok;
    // List entries have the form of route words, with the socket ID in the upper half: socket
    // 0x5003 is stored as 0x50030000.
    const int32_t entry = static_cast<int32_t>(static_cast<uint32_t>(SocketID()) << 16);
    // Only routes from a channel's main output are listed, which have a lower half of zero. Insert
    // taps and sources that are sockets themselves do not count toward the 384 limit.
    if ((aRoute & 0xFFFF) == 0 && ch->DataRec.ID < FirstSocketChannelID && ch->OutputSockets) {
        tIntegerList& list = *ch->OutputSockets;
        // Internal outputs are kept out of the list, so they do not use up any of the channel's
        // 384 places.
        if (aRoute < 0 || ID.ChannelType == InternalOutputPort) {
            const int k = list.IndexOf(entry);
            if (k >= 0) list.Delete(k);
        } else if (list.IndexOf(entry) < 0) {
            list.Add(entry);
        }
    }
    if (aRoute > 0) {
        const tFeedPoint point = FeedPoint(aRoute);
        // During a snapshot recall a further socket keeps its own values instead of taking those
        // of the channel.
        const bool fromSnapshot = SourceRouteControl && (SourceRouteControl->Changes & chgFromSnapshot);
        // This is read after the list update, so an external socket newly connected to a channel's
        // output is already counted and a count of 1 means itself.
        const bool onlySocket = ch->OutputSockets && ch->OutputSockets->Count() == 1;
        for (tController* own : {PadControl, LinkControl, SRControl}) {
            if (!own) continue;
            // Pad, link and converter have the same parameter numbers on the socket and at the
            // feed point, so the socket's own number finds the counterpart.
            tController* theirs = ch->FindController(point.Module, point.Band, own->ID.Parameter);
            if (!theirs) continue;
            // An insert point or a channel's only socket sets the channel; a further socket
            // takes what the channel has.
            if (point.Module == mtInsert || onlySocket) theirs->SetOutputValue(true, false, own->OutputValue);
            else if (!fromSnapshot) own->SetOutputValue(true, false, theirs->OutputValue);
        }
    }
    return ok;
}

void tOutputSocketModule::DisconnectInput(int32_t aRoute, bool Alt) {
    // MeterActive stays set although the meter leaves the list, so that the next ConnectInput with
    // a source puts it back.
    if (MeterActive && MeterControl) DMAListRemoveMeter(*MeterControl);
    SendInputRoute(0, Alt);
    StoreNameTally();
    tConsole* console = OwnConsole();
    tChannel* ch = console ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
    if ((aRoute & 0xFFFF) == 0 && ch && ch->DataRec.ID < FirstSocketChannelID && ch->OutputSockets) {
        const int32_t entry = static_cast<int32_t>((static_cast<uint32_t>(SocketID()) << 16) | (Alt ? 256u : 0u));
        const int k = ch->OutputSockets->IndexOf(entry);
        if (k >= 0) ch->OutputSockets->Delete(k);
    }
}

// ==== Controller changes ====

void tOutputSocketModule::ProcessOutput(tController& Controller) {
    const uint16_t sid = SocketID();
    const uint8_t p = Controller.ID.Parameter;
    // Online is tested first: 2 lets settings go out, 1 means connected but not online and makes
    // the socket's rack controls refuse changes, and 0 is neither.
    const int32_t state = SocketRackOnline(sid) ? 2 : SocketRackConnected(sid) ? 1 : 0;
    // Marks a change that the rack itself reported; it is neither sent back to the rack nor
    // refused.
    const bool fromRack = Controller.Changes & chgFromRack;
    const uint8_t kind = RackKind();

    // 1. A source point that no socket takes becomes the insert point before or after it.
    if (p == OutputSocketModulepSignal) {
        const int32_t route = RouteOf(&Controller);
        const uint8_t m = RouteModule(route);
        if (m != 0 && m != mtInsert && m != mtCR) {
            // EQ and dynamics lead to the insert point after them, marked by 0x1000, and other
            // modules to the first one. The channel half of the route is kept. This must come
            // before the sending step, which then works with the moved route.
            const uint32_t signal = (m == mtEQ || m == mtDynamics) ? 0x1000u : 0u;
            const int32_t moved = static_cast<int32_t>((static_cast<uint32_t>(route) & 0xFFFF0000u) | signal | mtInsert);
            Controller.SetOutputValue(true, true, RouteValue(moved));
        }
    }

    // 2.
    tChannel* linked = nullptr;
    switch (p) {
        case pSocketDisable:
            if (kind == MQRackKind) CheckMQSocketDisables(Controller);
            break;
        case OutputSocketModulepSignal: {
            // The lookup is kept for step 4, which starts the copy again if this route turns out
            // to be empty.
            linked = LinkedInputSocket();
            if (linked && RouteOf(&Controller) > 0) {
                // A source of its own ends the copy into this socket.
                tModule* m = SocketModuleOf(linked);
                tController* copyTo = m ? m->FindController(0, OutputSocketModulepCopyToRoute) : nullptr;
                // The copy is ended at the input socket when its copy-to route names this socket;
                // otherwise only the local CopiedToBy controller is cleared.
                if (copyTo && RouteChannelID(RouteOf(copyTo)) == sid) copyTo->DirectInput(OutputSocketModuleNow(), 0.0f);
                else if (CopiedToByControl) CopiedToByControl->NonSurfaceInput(OutputSocketModuleNow(), 0.0f);
            }
            break;
        }
        case pSR:
            // The two corrections run in order: a reported 9 becomes 1 and passes the second test,
            // whereas a 6 passes the first and becomes 0 on a limited socket.
            if (fromRack && SRResetKind(kind) && Controller.OutputValue > 8) Controller.SetOutputValue(true, true, 1.0f);
            if (SocketType(sid) == LimitedSRSocketType && Controller.OutputValue >= 4)
                Controller.SetOutputValue(true, true, 0.0f);
            break;
        case OutputSocketModulepCopiedToBy: {
            // The field is stored before anything is sent because SendInputRoute and
            // ResendControllers both decide by it. At zero, the resend brings back the socket's
            // own source and does not call this branch again.
            CopiedToBy = RouteChannelID(RouteOf(&Controller));
            if (CopiedToBy == 0) {
                ResendControllers();
                break;
            }
            const tConsole* console = OwnConsole();
            const tChannel* from = console ? console->FindChannelID(CopiedToBy) : nullptr;
            if (!from) break;
            const tModule* m = SocketModuleOf(from);
            // The header of the copied input is built as in ResultSignalID. It stays empty if the
            // input socket has no module or address, and the message then clears the source.
            tEngineHeader s;
            if (m) {
                tControlID signal = m->ID;
                signal.Parameter = OutputSocketModulepSignal;
                s = m->GetEngineHeader(signal, 0);
                if (!EngineHeaderEmpty(s)) {
                    s.Parameter = OutputSocketModuleSignalParameter;
                    s.Module = OutputSocketModuleSignalEngineModule;
                }
            }
            tEngineHeader h = SignalHeader();
            h.Parameter = pSocketOn;
            // The socket may have been switched off by an earlier empty route, so its audio is
            // switched on before the copy is routed to it.
            SendEngineMessageIfSetFloat(h, 1.0f);
            h.Parameter = OutputSocketModulepSignal;
            SendEngineMessage8(h, s.IDbytes());
            break;
        }
        case OutputSocketModulepIOBridgeSlot: ChangeIOBridgeSlot(RoundValue(Controller.OutputValue)); break;
        default: break;
    }

    // 3. Sending.
    const bool socketParameter = p == pLink || (p >= OutputSocketModulepPad && p <= pLastSocketParameter) || p == pSocketDisable;
    // A route change goes to the base class whatever the rack's state; the other socket settings
    // go out only to an online rack and only when they did not come from it.
    if (p == OutputSocketModulepSignal) {
        tGenericInputModule::ProcessOutput(Controller);
    } else if (socketParameter && state == 2 && !fromRack) {
        if (p == pSR && Controller.OutputValue == 1 && SRResetKind(kind)) {
            SendEngineMessageIfSet(GetEngineHeader(Controller.ID, 0), SRResetEngineValue);
        } else if (kind == OutputSocketModuleIODeviceRackKind) {
            const tRackRec& r = Rack(RackNumber());
            // A unit text of "-" marks an inverted control: 0 is sent as 1 and any other value as
            // 0.
            const bool inverted = Controller.Lib && Controller.Lib->Units.view() == "-";
            const float v = inverted ? (Controller.OutputValue == 0 ? 1.0f : 0.0f) : Controller.OutputValue;
            IOCalls().SendIODeviceControl(r.PortClassByte, r.PortIndexByte, v, ID.Channel, p);
        } else {
            tModule::ProcessOutput(Controller);
        }
    }

    // 4. Without a source of its own the socket carries the copy again.
    if (p == OutputSocketModulepSignal && linked && RouteOf(&Controller) <= 0) {
        // Writing this socket's ID into the upper half of the input's copy-to route starts the
        // copy again, after the empty route has been sent in step 3.
        tModule* m = SocketModuleOf(linked);
        if (tController* copyTo = m ? m->FindController(0, OutputSocketModulepCopyToRoute) : nullptr)
            copyTo->DirectInput(OutputSocketModuleNow(), RouteValue(static_cast<int32_t>(static_cast<uint32_t>(sid) << 16)));
        tController* listen = m ? m->FindController(0, OutputSocketModulepListenToCopy) : nullptr;
        if (listen && IOServices().CopyAudioListen) listen->DirectInput(OutputSocketModuleNow(), 1.0f);
    }

    // 5. The rack's own controls: refused while the rack is connected but not online, then
    // shown on the channel that feeds the socket.
    if (SocketHasControl(sid, p)) {
        const bool refused = state == 1 && !fromRack;
        // A refused change goes back to the previous value. An accepted converter change is also
        // passed to the other socket of the pair.
        if (refused) Controller.SetOutputValue(true, false, Controller.PrevOutputValue);
        else if (p == pSR) CopyStereo(Controller);
        // This runs after a refusal too, so that the feeding channel shows the restored value and
        // not the one that was turned down.
        TallyToSender(Controller);
    }
}

void tOutputSocketModule::TallyToSender(tController& Controller) {
    const int32_t route = RouteOf(SourceRouteControl);
    const tConsole* console = OwnConsole();
    tChannel* source = (console && route != 0) ? console->FindChannelID(RouteChannelID(route)) : nullptr;
    if (!source) return;
    const tFeedPoint point = FeedPoint(route);
    // The value lands on the controller with the same parameter number at the feed point; a
    // channel without one there is left alone.
    if (tController* c = source->FindController(point.Module, point.Band, Controller.ID.Parameter))
        c->SetOutputValue(true, true, Controller.OutputValue);
}

void tOutputSocketModule::CopyStereo(tController& Controller) {
    tControlID id = Controller.ID;
    // Flipping the lowest bit pairs even and odd neighbours, so socket 4 finds 5 and socket 5
    // finds 4.
    id.Channel = static_cast<uint8_t>(id.Channel ^ 1);
    const tConsole* console = OwnConsole();
    tController* other = console ? console->FindControllerID(id) : nullptr;
    if (!other || other == &Controller) return;
    other->SetOutputValue(true, false, Controller.OutputValue);
    // The neighbour may be fed by another channel, so its own sender is told separately.
    if (auto* socket = dynamic_cast<tOutputSocketModule*>(other->Parent)) socket->TallyToSender(*other);
}

void tOutputSocketModule::CheckMQSocketDisables(tController& Controller) {
    const int32_t d = RoundValue(Controller.OutputValue);
    const float inverted = static_cast<float>(d ^ 1);
    const int32_t index = ID.Channel;
    std::vector<int32_t> partners;
    // Index 11 gives k = 1 and the partners 26 and 27. In the other direction, both 26 and 27 lead
    // back to 11. An index outside both sets has no partners, and only its name tally is stored.
    if (index >= 5 && index < MQFirstPaired && (index - 5) % 6 == 0) {
        const int32_t k = (index - 5) / 6;
        partners = {MQFirstPaired + 2 * k, MQFirstPaired + 1 + 2 * k};
    } else if (index >= MQFirstPaired && index < MQFirstPaired + 8) {
        partners = {5 + 6 * ((index - MQFirstPaired) / 2)};
    }
    const tConsole* console = OwnConsole();
    for (int32_t partner : partners) {
        tControlID id = Controller.ID;
        id.Channel = static_cast<uint8_t>(partner);
        tController* other = console ? console->FindControllerID(id) : nullptr;
        if (!other) continue;
        // Partners carry the opposite of this socket's disable value. One that already has it is
        // not written again, but its name tally is still stored.
        if (other->OutputValue != inverted) other->SetOutputValue(true, true, inverted);
        if (auto* socket = dynamic_cast<tOutputSocketModule*>(other->Parent)) socket->StoreNameTally();
    }
    StoreNameTally();
}

void tOutputSocketModule::SetDefaultMQSocketDisabled() {
    if (ID.Channel < MQFirstPaired) return;
    if (tController* c = FindController(0, pSocketDisable)) {
        // The fields are written directly, bypassing SetOutputValue, and the previous value is set
        // as well, so the default does not look like a change.
        c->Value = c->NextValue = c->DBValue = c->NextDBValue = 1.0f;
        c->PrevOutputValue = c->OutputValue = 1.0f;
    }
}

// ==== Resend, meters, ports ====

void tOutputSocketModule::ResendControllers() {
    tGenericInputModule::ResendControllers();
    // The copy is replayed last because the base class resend may have sent the socket's own route
    // state, which the copy has to override.
    if (CopiedToBy != 0 && CopiedToByControl) ProcessOutput(*CopiedToByControl);
}

void tOutputSocketModule::ActivateMeter(bool IsActive) {
    if (!MeterControl) return;
    // The wish for a meter is remembered even if no address is found below, so that a later
    // refresh or reconnection can try again.
    MeterActive = IsActive;
    if (!IsActive) {
        DMAListRemoveMeter(*MeterControl);
        return;
    }
    // The meter address is worked out afresh on each call, since the socket's signal may have
    // changed since the last one.
    MeterControl->SetMeterID();
    if (!EngineHeaderEmpty(MeterControl->AudioID)) DMAListAddMeter(*MeterControl);
}

// A meter that is switched on counts as active only with a source of the socket's own, so one that
// carries just a copy answers false.
bool tOutputSocketModule::IsMeterActive() const { return MeterActive && RouteOf(SourceRouteControl) > 0; }

void tOutputSocketModule::RefreshSocketMeter() {
    if (MeterActive) ActivateMeter(true);
}

void tOutputSocketModule::DisconnectPort() {
    // Only the engine's route is cleared. The route controller and MeterActive keep their values,
    // and ReconnectPort restores the socket from them.
    SendEngineMessage8(SignalHeader(), tEngineHeader{}.IDbytes());
    if (MeterActive && MeterControl) DMAListRemoveMeter(*MeterControl);
}

void tOutputSocketModule::ReconnectPort() {
    ResendControllers();
    if (MeterActive) ActivateMeter(true);
}

void tOutputSocketModule::SwitchActive(bool IsActive) {
    // Only a real change of state acts, so repeated calls send nothing. The route controller is
    // left alone when the module is switched off, and switching it on sends that same route again.
    if (IsActive && !Active) {
        Active = true;
        SendInputRoute(RouteOf(SourceRouteControl), false);
    } else if (!IsActive && Active) {
        Active = false;
        if (IOBridgeSlot >= 0) DeallocateIOBridge();
        SendInputRoute(0, false);
    }
}

// ==== The automatic mic mixer's outputs ====

void tAMMOutputSocketModule::ProcessOutput(tController& Controller) {
    tOutputSocketModule::ProcessOutput(Controller);
    if (Controller.ID.Parameter != OutputSocketModulepSignal || RouteOf(&Controller) <= 0) return;
    ActivateMeter(true);
    // The mixer's input of the same index reads another signal now.
    const tConsole* console = OwnConsole();
    // The matching input has the same index on the port that lies the fixed distance below, and
    // one port step is 256 in a channel ID.
    const uint16_t inputID = static_cast<uint16_t>(SocketID() - OutputSocketModuleOutputPortDistance * 256);
    if (tModule* input = SocketModuleOf(console ? console->FindChannelID(inputID) : nullptr)) input->RefreshSocketMeter();
}

tAMMMasterSocketModule::tAMMMasterSocketModule(tChannel* Parent, const tControlID& aID)
    : tAMMOutputSocketModule(Parent, aID) {
    FloorControl = FindController(0, pAMMFloor);
    GroupActiveControl = FindController(0, OutputSocketModulepAMMGroupActive);
}

void tAMMMasterSocketModule::ResendControllers() {
    tOutputSocketModule::ResendControllers();
    // The level is sent here directly because ProcessOutput sends it only when its rounded value
    // changes. Without a floor controller the level is 0.
    KPXSendAMMMasterLevel(RackNumber(), ID.Channel, FloorControl ? FloorControl->OutputValue : 0.0f);
}

void tAMMMasterSocketModule::ProcessOutput(tController& Controller) {
    switch (Controller.ID.Parameter) {
        case pAMMFloor:
            // Rounded values are compared, so a move from 3.2 to 3.4 sends nothing; when a message
            // does go out, it carries the unrounded value.
            if (RoundValue(Controller.OutputValue) != RoundValue(Controller.PrevOutputValue))
                KPXSendAMMMasterLevel(RackNumber(), ID.Channel, Controller.OutputValue);
            return;
        case OutputSocketModulepAMMGroupActive: {
            // The inputs of this master's group are bypassed or not again.
            const tConsole* console = OwnConsole();
            const int32_t nRack = RackNumber();
            const tGroup* inputs = (console && nRack > 0) ? console->FindGroup(InputPortOfRack(nRack)) : nullptr;
            if (!inputs) return;
            // The loop walks a copy of the group, so it stays valid even if processing an input
            // changes the group's list.
            const std::vector<tChannel*> sockets(inputs->begin(), inputs->end());
            for (tChannel* ch : sockets) {
                tModule* m = SocketModuleOf(ch);
                tController* group = (m && m->ID.Module == mtInputSocket) ? m->FindController(0, OutputSocketModulepAMMGroup) : nullptr;
                // Group numbers count from 1 and master channels from 0, so master 0 serves group
                // 1. Processing the unchanged group controller again makes the input take the new
                // bypass state into account.
                if (group && RoundValue(group->OutputValue) == ID.Channel + 1) m->ProcessOutput(*group);
            }
            return;
        }
        case OutputSocketModulepFullSafe:
            // Full safe is kept as flag 0 of the channel's snapshot-safe set and is not passed on
            // to the base class.
            if (tChannel* ch = Channel()) ch->DataRec.SnapshotSafe.set(0, Controller.OutputValue != 0);
            return;
        default: tAMMOutputSocketModule::ProcessOutput(Controller); return;
    }
}

} // namespace zx
