/*
 * Changes to the controllers of the video channels become commands to the video link device and
 * audio routing messages to the engine. ProcessOutput picks the action by parameter, and the
 * Switch methods reduce a channel or route to one small number to send. The screen source last
 * sent is kept in the session, shared by the modules, while the other channels' buttons are set
 * back so that one choice stays lit. Commands to the device go through the module of video channel
 * 0, which alone owns the queue, the pending command and the timer. An acknowledgement, or running
 * out of repeats, brings on the next queued command.
 */
#include "modules/VideoLinkModule.h"

#include <array>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Gangs.h"
#include "foundation/Globals.h"
#include "foundation/IOServices.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "modules/InputModules.h"

namespace zx {

namespace {

constexpr uint16_t chVideoLinkModuleRecalled = 0x0200;   // the change comes from a recall
constexpr uint16_t OlderOptocoreNumbering = 220;
constexpr uint8_t VideoCardType = 27;
// The network audio of the video link: eight signals.
constexpr int32_t NetSignals = 8;
constexpr uint8_t NetRouteModule = 9;
constexpr uint8_t ResultParameter = 206;
constexpr uint8_t OptocoreParameter = 52;
constexpr uint8_t SocketOnParameter = 1;

// The session's video link state.
struct tVideoLinkState : tSessionPart {
    // The screen source last sent.
    uint32_t LastScreenSource = 0;
};
// Held in the session and not in a module, so all video channels compare against the same last
// sent source.
tVideoLinkState& State() { return Session().Part<tVideoLinkState>(); }

// A controller that was not found counts as off here and in NextOn, so callers need no null check
// of their own.
bool VideoLinkModuleOn(const tController* c) { return c && c->OutputValue != 0; }
bool NextOn(const tController* c) { return c && c->NextValue != 0; }
void SetLocally(tController* c, float v) {
    if (c) c->SetOutputValue(true, true, v);
}

// Climbs the parents to the root of the list. When the root is not a console, the running console
// is taken instead.
tConsole* VideoLinkModuleConsoleOf(const tModule& Module) {
    const tConsoleList* node = &Module;
    while (node->Parent) node = node->Parent;
    if (auto* c = dynamic_cast<tConsole*>(const_cast<tConsoleList*>(node))) return c;
    return Console();
}

std::array<uint8_t, 8> HeaderBytes(const tEngineHeader& h) { return h.IDbytes(); }

// Compares four fields only; the address is not among them. The data value plays no part in
// matching either.
bool SameCommand(const tEngineHeader& a, const tEngineHeader& b) {
    return a.Parameter == b.Parameter && a.Module == b.Module && a.Band == b.Band && a.Channel == b.Channel;
}

// The engine header of an output socket's route (Parameter 0) from its socket module.
tEngineHeader SocketHeader(const tConsole* Console, uint16_t SocketID) {
    const tChannel* socket = Console ? Console->FindChannelID(SocketID) : nullptr;
    // The empty header returned here makes RouteToDestination skip the socket.
    if (!socket || socket->Count() == 0) return {};
    const tModule* m = socket->Items(0);
    tControlID id = m->ID;
    id.Parameter = 0;
    return m->GetEngineHeader(id, 0);
}

// One destination of the network output: the route, and "socket on" for a real source.
void RouteToDestination(tEngineHeader Destination, const tEngineHeader& Source) {
    // Only an empty destination ends the call. An empty source is still sent, because that is how
    // a destination is disconnected; "socket on" is then left out.
    if (EngineHeaderEmpty(Destination)) return;
    SendEngineMessage8(Destination, HeaderBytes(Source));
    if (!EngineHeaderEmpty(Source)) {
        Destination.Parameter = SocketOnParameter;
        SendEngineMessageFloat(Destination, 1.0f);
    }
}

} // namespace

// The commands differ in nothing but their Parameter byte, so that byte is what SameCommand tells
// them apart by.
tEngineHeader VideoCommandHeader(uint8_t Command) {
    tEngineHeader h;
    InitEngineHeaderBytes(Command, VideoLinkEngineModule, VideoLinkAddress, h, 0, 0);
    return h;
}

tVideoLinkModule* VideoLinkModule(int32_t nChannel) {
    // The range check has to come before the cast to size_t, since -1 would turn into a huge
    // index. The dynamic_cast yields null for an empty table entry.
    if (nChannel < 0 || nChannel >= VideoLinkChannels) return nullptr;
    return dynamic_cast<tVideoLinkModule*>(ModuleRefs().VideoLinkModules[static_cast<size_t>(nChannel)]);
}

// Acknowledgements go to video channel 0 whichever channel caused the command, because the pending
// command is stored there.
void ReceiveVideoLinkAcknowledge(const tEngineHeader& Header, uint32_t Data) {
    if (tVideoLinkModule* first = VideoLinkModule(0)) first->ReceiveAcknowledge(Header, Data);
}

tVideoLinkModule::tVideoLinkModule(tChannel* Parent, const tControlID& aID) : tModule(Parent, aID) {
    ScreenSourceRouteControl = FindController(0, ctlScreenSource);
    ScreenSourceSwitchControl = FindController(0, ctlScreenSwitch);
    ScreenSelfControl = FindController(0, ctlScreenSelf);
    NetOutputControl = FindController(0, ctlVideoNetOut);
    // SendCommand takes the existence of this queue as the sign that commands can be tracked. The
    // timer starts disabled and is enabled by SendPending, so it does not tick while nothing is
    // pending.
    if (ID.Channel == 0) {
        CommandFiFo = std::make_unique<tLongFiFo>(CommandFiFoEntries);
        CommandTimer = MakeOwned<TTimer>(nullptr);
        CommandTimer->SetInterval(CommandServiceInterval);
        CommandTimer->SetEnabled(false);
        CommandTimer->OnTimer = [this](TObject*) { ServiceCommands(); };
    }
}

tVideoLinkModule::~tVideoLinkModule() {
    auto& table = ModuleRefs().VideoLinkModules;
    // The entry is cleared only while it still points to this module; a successor already entered
    // there stays in place.
    if (table[ID.Channel] == this) table[ID.Channel] = nullptr;
}

// ==== Controllers ====

void tVideoLinkModule::ResendControllers() {
    tModule::ResendControllers();
    // A screen switch that is on goes before "screen self", which is looked at on channel 0 alone.
    if (VideoLinkModuleOn(ScreenSourceSwitchControl)) ProcessOutput(*ScreenSourceSwitchControl);
    else if (ID.Channel == 0 && ScreenSelfControl) ProcessOutput(*ScreenSelfControl);
    // Camera format and external output are resent by channel 0 only, so they go out once and not
    // once per video channel.
    if (ID.Channel == 0) {
        if (tController* c = FindController(0, ctlCameraFormat)) ProcessOutput(*c);
        if (tController* c = FindController(0, ctlVideoExtOut)) ProcessOutput(*c);
    }
    // Resent only when on: an off value would run ConnectNetOutput(false) and cut the network
    // output that another channel may be using.
    if (VideoLinkModuleOn(NetOutputControl)) ProcessOutput(*NetOutputControl);
}

void tVideoLinkModule::ProcessOutput(tController& Controller) {
    // In a recall the screen controllers take their state from the next values of all channels and
    // leave the other buttons alone; a change by hand switches the others off.
    const bool fromSnapshot = (Controller.Changes & chVideoLinkModuleRecalled) != 0;
    const bool on = Controller.OutputValue != 0;
    switch (Controller.ID.Parameter) {
        case ctlScreenSource:
            // A new route matters only while this channel is the one on screen; otherwise it is
            // picked up when the switch goes on. The + 1 is there because 0 stands for the own
            // screen.
            if (VideoLinkModuleOn(ScreenSourceSwitchControl)) SwitchScreenSource(ID.Channel + 1);
            break;
        case ctlVideoNetOut: SwitchNetOutput(on ? ID.Channel : -1, fromSnapshot); break;
        case ctlScreenSelf:
            if (fromSnapshot) {
                ProcessScreenSource();
                break;
            }
            SwitchScreenSource(on ? 0 : -1);
            // The three screen switches go off whether "screen self" was switched on or off.
            for (int32_t i = 0; i < VideoLinkChannels; ++i)
                if (tVideoLinkModule* m = VideoLinkModule(i)) SetLocally(m->ScreenSourceSwitchControl, 0.0f);
            break;
        // The sense is inverted: controller value 0 sends 1, anything else sends 0.
        case ctlCameraFormat: SendVideoCommand(vcCameraFormat, Controller.OutputValue == 0 ? 1u : 0u); break;
        // Sends 1 whatever the controller's value, so both a press and a release reach the device
        // as the same command.
        case ctlCameraMirror: SendVideoCommand(vcCameraMirror, 1u); break;
        case ctlScreenSwitch: {
            if (fromSnapshot) {
                ProcessScreenSource();
                break;
            }
            // The result is false both when the switch goes off and when the channel has no usable
            // route, so either way the branch below leaves the button off. The other buttons are
            // cleared only once a source was found.
            if (SwitchScreenSource(on ? ID.Channel + 1 : -1)) {
                for (int32_t i = 0; i < VideoLinkChannels; ++i)
                    if (tVideoLinkModule* m = VideoLinkModule(i); m && m != this)
                        SetLocally(m->ScreenSourceSwitchControl, 0.0f);
                if (tVideoLinkModule* first = VideoLinkModule(0)) SetLocally(first->ScreenSelfControl, 0.0f);
            } else {
                // No source: the button goes back off.
                SetLocally(&Controller, 0.0f);
            }
            break;
        }
        // The route is carried in the bits of the float, so it is read with SingleBits and not by
        // a numeric conversion.
        case ctlVideoExtOut: SwitchExtOutput(SingleBits(Controller.OutputValue)); break;
        default: break;
    }
}

// ==== Screen source ====

void tVideoLinkModule::ProcessScreenSource() {
    int32_t n = -1;
    tVideoLinkModule* first = VideoLinkModule(0);
    // "Screen self" wins over the switches. Among several switches the highest channel wins, as
    // later passes overwrite n: with channels 0 and 2 on, n ends as 3. With none on it stays -1,
    // which sends value 0.
    if (first && NextOn(first->ScreenSelfControl)) {
        n = 0;
    } else {
        for (int32_t i = 0; i < VideoLinkChannels; ++i)
            if (tVideoLinkModule* m = VideoLinkModule(i); m && NextOn(m->ScreenSourceSwitchControl)) n = i + 1;
    }
    SwitchScreenSource(n);
}

// Works out the device's source number: 4 for the own screen, 1 for the network input, 0 for none.
// A route to a video link channel gives 4, 2 or 3 for channel numbers 0, 1 and 2. The high byte of
// the route's channel ID is the channel type, the low byte the number.
bool tVideoLinkModule::SwitchScreenSource(int32_t nChannel) {
    uint32_t value = 0;
    if (nChannel == 0) {
        value = 4;
    } else if (nChannel >= 1 && nChannel <= VideoLinkChannels) {
        const tVideoLinkModule* m = VideoLinkModule(nChannel - 1);
        const int32_t route = m && m->ScreenSourceRouteControl ? SingleBits(m->ScreenSourceRouteControl->OutputValue) : 0;
        const uint16_t source = RouteChannelID(route);
        if (route > 0 && (source >> 8) == ctVideoLink) {
            const uint8_t n = static_cast<uint8_t>(source & 0xFF);
            value = n == 0 ? 4u : n + 1u;
        } else if (route > 0) {
            // Done on every call, before the comparison below: two different network routes both
            // give value 1, so the comparison alone would miss the change of source.
            ConnectNetInput(route);
            value = 1;
        }
    }
    if (value != State().LastScreenSource) {
        State().LastScreenSource = value;
        SendVideoCommand(vcScreenSource, value);
    }
    // Runs even when no command was sent, for surfaces 0 up to and including nSurfaces.
    for (int32_t s = 0; s <= Session().nSurfaces; ++s) ExternalCalls().RemoteSwitchActiveBank(s);
    return value != 0;
}

// ==== Outputs ====

void tVideoLinkModule::SwitchNetOutput(int32_t nChannel, bool FromSnapshot) {
    // Switching off only disconnects the sockets; no vcNetOutput command goes out.
    if (nChannel == -1) {
        ConnectNetOutput(false);
        return;
    }
    // Looks for another channel whose output is on before its button is cleared. For example, with
    // channel 0 on and channel 2 pressed, button 0 goes off, the routing stays as it is and only
    // the command with value 2 is sent.
    bool otherOn = false;
    for (int32_t i = 0; i < VideoLinkChannels; ++i) {
        tVideoLinkModule* m = VideoLinkModule(i);
        if (!m || m == this || !VideoLinkModuleOn(m->NetOutputControl)) continue;
        otherOn = true;
        // A recall brings its own values for the other buttons, so they are not touched then.
        if (!FromSnapshot) SetLocally(m->NetOutputControl, 0.0f);
    }
    // With another output on, the network output is connected already.
    if (!otherOn) ConnectNetOutput(true);
    SendVideoCommand(vcNetOutput, static_cast<uint32_t>(nChannel));
}

// Uses the source numbers of SwitchScreenSource, except that a channel number above 2 gives 0. The
// command is sent each time, without comparing it to an earlier value, and a network route does
// not connect the input here.
void tVideoLinkModule::SwitchExtOutput(int32_t aRoute) {
    uint32_t value = 0;
    const uint16_t source = RouteChannelID(aRoute);
    if (aRoute > 0 && (source >> 8) == ctVideoLink) {
        const uint8_t n = static_cast<uint8_t>(source & 0xFF);
        value = n == 0 ? 4u : (n <= 2 ? n + 1u : 0u);
    } else {
        value = aRoute > 0 ? 1u : 0u;
    }
    SendVideoCommand(vcExtOutput, value);
}

void tVideoLinkModule::ConnectNetInput(int32_t aRoute) {
    const tConsole* console = VideoLinkModuleConsoleOf(*this);
    tEngineHeader source;
    const bool older = Globals().OptocoreVersion == OlderOptocoreNumbering;
    // With the older numbering, a route whose top byte is zero names a device channel in bits 16
    // to 23. Route 0x00120000 gives number 18: 18 % 16 is 2, so the first signal is 2 * 64 - 8 =
    // 120, and the upper half of the number is 1, so Band is 17.
    if (older && aRoute != 0 && (static_cast<uint32_t>(aRoute) >> 24) == 0) {
        // An Optocore channel of the console's own loop device.
        const uint32_t number = (static_cast<uint32_t>(aRoute) >> 16) & 0xFF;
        InitEngineHeaderBytes(ResultParameter, NetRouteModule, 0, source, 0,
                              static_cast<uint16_t>((number % 16) * 64 - 8));
        source.Band = ((static_cast<uint32_t>(aRoute) >> 20) & 0x0F) == 0 ? 16 : 17;
    } else if (older && aRoute != 0) {
        const tChannel* link = console ? console->FindChannelID(FindConsoleLinkSocket()) : nullptr;
        // The zx:: is needed because modules have a member function of the same name, which would
        // hide the free function inside this method.
        if (link) source = zx::ResultSignalID(*link);
    } else if (aRoute != 0) {
        const tChannel* ch = console ? console->FindChannelID(RouteChannelID(aRoute)) : nullptr;
        if (ch && ch->Count() > 0) source = ch->Items(0)->ResultSignalID();
    }
    for (int32_t i = 0; i < NetSignals; ++i) {
        tEngineHeader target;
        InitEngineHeaderBytes(0, NetRouteModule, VideoLinkAddress, target, 0, static_cast<uint16_t>(i));
        tEngineHeader s = source;
        // The eight targets take consecutive source channels, such as 120 to 127. An empty source
        // must stay empty: adding i would make it look like a real signal instead of a disconnect.
        if (!EngineHeaderEmpty(s)) s.Channel = static_cast<uint16_t>(s.Channel + i);
        SendEngineMessage8(target, HeaderBytes(s));
    }
}

void tVideoLinkModule::ConnectNetOutput(bool Connect) {
    const tConsole* console = VideoLinkModuleConsoleOf(*this);
    // Gives an empty header when disconnecting, so the same loops below serve both directions and
    // reach the same sockets.
    auto sourceOf = [&](int32_t i) {
        tEngineHeader h;
        if (Connect) InitEngineHeaderBytes(ResultParameter, NetRouteModule, VideoLinkAddress, h, 0, static_cast<uint16_t>(i));
        return h;
    };
    if (Globals().OptocoreVersion == OlderOptocoreNumbering) {
        // The output socket paired with the console-link input socket, then the console's own
        // Optocore device channels on both loops.
        const uint16_t link = FindConsoleLinkSocket();
        if (link != 0) {
            const int32_t rack = RackOfPort(static_cast<uint8_t>(link >> 8));
            // An ID holds the port in its high byte and the socket in its low byte. The output
            // keeps the input's socket number and only the port is exchanged for the rack's output
            // port.
            const uint16_t first = static_cast<uint16_t>(OutputPortOfRack(rack) * 256 + (link & 0xFF));
            for (int32_t i = 0; i < NetSignals; ++i)
                RouteToDestination(SocketHeader(console, static_cast<uint16_t>(first + i)), sourceOf(i));
        }
        for (int32_t loop = 0; loop < 2; ++loop) {
            // The last eight of the 64 channels of a device: own ID 1 gives 64 + 56 = 120, so
            // channels 120 to 127. Loop 0 uses band 16, loop 1 band 17, as in ConnectNetInput.
            const uint16_t base = static_cast<uint16_t>(IOServices().OptocoreOwnID[static_cast<size_t>(loop)] * 64 + 56);
            for (int32_t i = 0; i < NetSignals; ++i) {
                tEngineHeader d;
                InitEngineHeaderBytes(OptocoreParameter, NetRouteModule, 0, d, 0, static_cast<uint16_t>(base + i));
                d.Band = static_cast<uint16_t>(16 + loop);
                RouteToDestination(d, sourceOf(i));
            }
        }
    } else {
        // Rack 0 is left out, and only two kinds of rack are searched for a video card.
        for (int32_t r = 1; r < RackCount; ++r) {
            const tRackRec& rack = Rack(r);
            if (rack.Kind != 26 && rack.Kind != 29) continue;
            for (int32_t slot = 1; slot <= RackCardSlots; ++slot) {
                if (rack.OutputCards[static_cast<size_t>(slot - 1)].CardType != VideoCardType) continue;
                // Slots count from 1 and take eight sockets each, so a card in slot 3 starts at
                // socket 16 of the rack's output port.
                const uint16_t first = static_cast<uint16_t>(OutputPortOfRack(r) * 256 + 8 * (slot - 1));
                for (int32_t i = 0; i < NetSignals; ++i)
                    RouteToDestination(SocketHeader(console, static_cast<uint16_t>(first + i)), sourceOf(i));
                // Only the first video card of a rack is routed; the search goes on with the next
                // rack.
                break;
            }
        }
    }
    NetOutputConnected = Connect;
}

// ==== Acknowledged commands ====

void tVideoLinkModule::SendVideoCommand(uint8_t Command, uint32_t Value) { SendCommand(VideoCommandHeader(Command), Value); }

bool tVideoLinkModule::CommandPending() const { return !EngineHeaderEmpty(HeaderWaitingAck); }

void tVideoLinkModule::SendCommand(const tEngineHeader& Header, uint32_t Data) {
    tVideoLinkModule* first = VideoLinkModule(0);
    // Offline, for another address, or without channel 0's queue, the command goes straight out
    // and no acknowledgement is awaited.
    if (IOServices().OfflineMode != 0 || EngineHeaderAddress(Header) != VideoLinkAddress || !first ||
        !first->CommandFiFo) {
        SendEngineMessage(Header, Data);
        return;
    }
    if (!first->CommandPending()) {
        first->SendPending(Header, Data);
        return;
    }
    // Three entries or none: a half-queued command would be read back misaligned.
    tLongFiFo& fifo = *first->CommandFiFo;
    if (fifo.SpaceFree() < 3) {
        WriteLogLine("Video link command queue full: command " + std::to_string(Header.Parameter) + " dropped",
                     "VideoLinkModule", ClassName(), "SendCommand");
        return;
    }
    // The header has 64 bits and an entry 32, so two overlapping entries carry bytes 2 to 7.
    // SendNextQueued must read in this same order.
    const uint64_t bits = Header.IDfull();
    fifo.Store(static_cast<uint32_t>(bits >> 16));   // header bytes 2..5
    fifo.Store(static_cast<uint32_t>(bits >> 32));   // header bytes 4..7
    fifo.Store(Data);
}

// The pending state is complete before the message goes out, so an acknowledgement finds the
// command it belongs to. The retry count starts anew for each command.
void tVideoLinkModule::SendPending(const tEngineHeader& Header, uint32_t Data) {
    HeaderWaitingAck = Header;
    DataWaitingAck = Data;
    AckWaitCount = AckWaitTicks;
    AckRetries = 0;
    SendEngineMessage(Header, Data);
    if (CommandTimer) CommandTimer->SetEnabled(true);
}

void tVideoLinkModule::SendNextQueued() {
    HeaderWaitingAck = {};
    DataWaitingAck = 0;
    AckWaitCount = 0;
    AckRetries = 0;
    uint32_t a = 0, b = 0, data = 0;
    // The count is checked first so that a command is taken whole or not at all.
    if (CommandFiFo && CommandFiFo->Count() >= 3 && CommandFiFo->Retrieve(a) && CommandFiFo->Retrieve(b) &&
        CommandFiFo->Retrieve(data)) {
        // Bytes 4 and 5 are in both entries with equal values, so the OR leaves them unchanged:
        // 0x55443322 and 0x77665544 give 0x7766554433220000. Bytes 0 and 1 come back as zero.
        const uint64_t bits = (static_cast<uint64_t>(a) << 16) | (static_cast<uint64_t>(b) << 32);
        tEngineHeader h;
        h.SetIDfull(bits);
        SendPending(h, data);
        return;
    }
    if (CommandTimer) CommandTimer->SetEnabled(false);
}

void tVideoLinkModule::ReceiveAcknowledge(const tEngineHeader& Header, uint32_t Data) {
    (void)Data;
    // An acknowledgement that does not fit the pending command is ignored, so it cannot release
    // the queue early.
    if (!CommandPending() || !SameCommand(Header, HeaderWaitingAck)) return;
    SendNextQueued();
}

void tVideoLinkModule::ServiceCommands() {
    if (!CommandPending()) {
        if (CommandTimer) CommandTimer->SetEnabled(false);
        return;
    }
    // The count goes from 5 to 0, so the code below is reached on every fifth tick.
    if (AckWaitCount <= 0 || --AckWaitCount > 0) return;
    // The first sending is not counted: repeats go out at ticks 5, 10 and 15, and the command is
    // dropped at tick 20. Going on to the next one keeps an unanswered command from blocking the
    // queue.
    if (AckRetries >= MaxCommandRetries) {
        WriteLogLine("Video link command " + std::to_string(HeaderWaitingAck.Parameter) + " not acknowledged: dropped",
                     "VideoLinkModule", ClassName(), "ServiceCommands");
        SendNextQueued();
        return;
    }
    ++AckRetries;
    AckWaitCount = AckWaitTicks;
    SendEngineMessage(HeaderWaitingAck, DataWaitingAck);
}

} // namespace zx
