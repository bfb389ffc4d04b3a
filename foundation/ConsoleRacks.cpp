/*
 * Keeps a console's sockets and rack hardware in step: it files a rack's ports as socket groups,
 * brings racks up over the engine link, resends socket settings and switches connection modes. The
 * state lives in the shared rack records and socket group lists, not here. SwitchRackConnectState
 * stores the new mode first and then calls SendRackTallys and SwitchRackTallying, because both
 * decide by the stored mode. Socket settings reach the hardware through the controllers of each
 * socket's module.
 */
#include "foundation/ConsoleRacks.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/IOCalls.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/Module.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Engine message types of the rack link.
constexpr uint16_t RackRateMessage = 2843;
constexpr uint16_t RackTallyModeMessage = 2846;

// Module types of the socket channels.
constexpr uint8_t InputSocketModule = 17;
constexpr uint8_t OutputSocketModule = 18;

// Socket types whose gain the console sets: inputs with an analogue gain (control 134),
// outputs with an output gain (control 144).
bool GainInputType(uint8_t T) {
    switch (T) {
    case 2: case 10: case 21: case 22: case 24: case 36: case 50: case 80: case 84: case 85: return true;
    default: return false;
    }
}
bool GainOutputType(uint8_t T) { return T == 1; }

bool OneOf(int32_t v, std::initializer_list<int32_t> Set) { return std::find(Set.begin(), Set.end(), v) != Set.end(); }

bool Offline() { return IOServices().OfflineMode != 0; }
// Anything below 96000 counts, so 44100 takes the same path as 48000.
bool At48kHz() { return ConsoleMapGlobals().ConsoleRec.SampleFrequency < 96000; }
bool IsStageKind(uint8_t Kind) { return (Kind >= 1 && Kind <= 7) || Kind == 11; }
bool IsKPXPortCode(uint8_t Code) { return Code == 32 || Code == 33; }

// The engine address of a port code.
uint16_t PortAddress(uint8_t PortCode) {
    // With the second loop on, port code 200 has address 136, while 192 and below keep their own.
    if (ConsoleRackSettings().SecondOptocoreLoop && PortCode > 192) return static_cast<uint16_t>(PortCode - 64);
    return PortCode;
}

void SendRackMessage(uint16_t Type, uint16_t Address, uint16_t Channel, uint32_t Value) {
    tEngineHeader h;
    InitEngineHeaderAddress(Type, Address, Channel, h, 0);
    SendEngineMessage(h, Value);
}

// The channels of a group as they are now (a walk may change the group).
std::vector<tChannel*> ChannelsOf(const tConsole& Console, uint8_t Type) {
    // A missing group gives an empty list. The copy protects the walk, not the channels: a pointer
    // is valid only until its channel is freed.
    std::vector<tChannel*> v;
    if (const tGroup* g = Console.FindGroup(Type))
        for (tChannel* ch : *g) v.push_back(ch);
    return v;
}

void ResendModule(tModule* M) {
    if (M) M->ResendControllers();
}

void ResendParameter(tModule* M, uint8_t Parameter) {
    // Null is accepted, so callers can pass the result of FindFirstModule straight on.
    if (!M) return;
    if (tController* c = M->FindController(0, Parameter)) M->ProcessOutput(*c);
}

// The tally controllers of a socket's input and output module.
constexpr std::array<uint8_t, 6> InputTallyParameters = {129, 130, 131, 132, 134, 137};
constexpr std::array<uint8_t, 3> OutputTallyParameters = {138, 144, 147};

// Files the sockets of a port in a socket group list: an emptied entry of the port is
// named again in place, a missing one is inserted, entries past the end are appended.
void FileSocketPort(tSocketGroupList& L, uint8_t Port, int32_t Count, int32_t Step) {
    const int32_t first = FindSocketGroupOfPort(L, Port);
    // With a count of 32 and a step of 8 the entries start at sockets 0, 8, 16 and 24. The
    // division drops a remainder, so sockets beyond the last full step get no entry.
    for (int32_t k = 1; k <= Count / Step; ++k) {
        const uint16_t id = static_cast<uint16_t>(Port * 256 + (k - 1) * Step);
        const int32_t index = first + k - 1;
        if (index >= L.Count()) {
            L.Add(SocketName(id), id);
        } else if (SocketPort(static_cast<uint16_t>(L.Objects(index))) != Port) {
            // A port that grew reaches the next port's entries: renaming that port's
            // placeholder would leave it pointing at the other port's sockets.
            L.Insert(index, SocketName(id), id);
        } else if (L.Strings(index).empty()) {
            // An entry that still has a name keeps it; only a placeholder is named again.
            L.SetString(index, SocketName(id));
        }
    }
}

void AddPortGroup(tConsole& Console, uint8_t Port, int32_t Count) {
    // A second group of the same sockets would give two channels of one ID.
    if (Console.FindGroup(Port)) return;
    Console.Add(std::make_unique<tGroup>(&Console, "", std::vector<uint16_t>{}, Count, Port));
    IOCalls().CopyAudioAddSockets(Port);
}

// Empties the port's entries (they stay as placeholders for a later AddSocketPort), removes
// every route to its sockets and frees its group.
void RemovePort(tConsole& Console, tSocketGroupList& L, uint8_t Port) {
    // The loop runs to the end of the list and tests the port of every entry, so entries of the
    // port that do not lie together are emptied too.
    for (int32_t i = FindSocketGroupOfPort(L, Port); i < L.Count(); ++i)
        if (SocketPort(static_cast<uint16_t>(L.Objects(i))) == Port) L.SetString(i, "");
    tGroup* g = Console.FindGroup(Port);
    if (!g) return;
    // No route may be left pointing at a socket that is about to go.
    for (tChannel* ch : ChannelsOf(Console, Port)) UnrouteAllUsing(Console, ch->DataRec.ID, true, true, true, false);
    // Unrouting may change the console's groups, so the earlier pointer is not used again.
    g = Console.FindGroup(Port);
    if (!g) return;
    Console.Delete(Console.IndexOf(g));
    IOCalls().CopyAudioRemoveSockets(Port);
}

void SetTallyMarks(tChannel& Socket, uint8_t ModuleType, std::span<const uint8_t> Parameters, bool IsOn) {
    tModule* m = Socket.FindFirstModule(ModuleType);
    if (!m) return;
    for (uint8_t p : Parameters)
        if (tController* c = m->FindController(0, p)) {
            // Other bits of States are left as they are.
            if (IsOn) c->States |= rsRackTallying;
            else c->States &= static_cast<uint8_t>(~rsRackTallying);
        }
}

void UpdateSocketStatus(tChannel& Socket) {
    if (Socket.StatusControl) Socket.StatusControl->StoreTallyOutput(false);
}

} // namespace

tConsoleRackSettings& ConsoleRackSettings() {
    // One record serves the whole program. It is made at the first call, so other units may ask
    // for it during start-up.
    static tConsoleRackSettings s;
    return s;
}

tListenerList<tChannel&>& SignalOverChanged() { return Session().Notices.SignalOverChanged; }

tListenerList<int32_t>& IOBoxStateChanged() { return Session().Notices.IOBoxStateChanged; }

void ResetConsoleRacks() { ConsoleRackSettings() = tConsoleRackSettings{}; }

// ---- Socket groups ----

void SetUSBSocketGroups(tConsole& Console, int32_t nRack, int32_t nSignals) {
    // Adds or removes the entries for sockets 24, 32 and 40 according to the signal count. Unlike
    // RemovePort, it deletes entries outright and leaves no placeholder.
    bool changed = false;
    auto adjust = [&](tSocketGroupList& L, uint8_t Port) {
        for (int32_t card = 3; card <= 5; ++card) {
            const uint16_t id = static_cast<uint16_t>(Port * 256 + 8 * card);
            int32_t at = -1;
            for (int32_t i = 0; i < L.Count(); ++i)
                if (static_cast<uint16_t>(L.Objects(i)) == id) at = i;
            // A card needs all eight of its signals: 40 signals keep cards 3 and 4 and drop card
            // 5, which needs 48.
            const bool wanted = 8 * (card + 1) <= nSignals;
            if (wanted && at < 0) {
                // After the port's entries of lower sockets.
                int32_t pos = FindSocketGroupOfPort(L, Port);
                while (pos < L.Count() && SocketPort(static_cast<uint16_t>(L.Objects(pos))) == Port &&
                       static_cast<uint16_t>(L.Objects(pos)) < id)
                    ++pos;
                L.Insert(pos, SocketName(id), id);
                changed = true;
            } else if (!wanted && at >= 0) {
                L.Delete(at);
                changed = true;
            }
        }
    };
    adjust(InputSocketGroups(), InputPortOfRack(nRack));
    adjust(OutputSocketGroups(), OutputPortOfRack(nRack));
    // Done once after both lists have been adjusted, and skipped when neither changed.
    if (changed) SetAllSocketGroups(Console);
}

void AddSocketPort(tConsole& Console, int32_t nRack) {
    tRackRec& R = Rack(nRack);
    const bool plugin = R.Kind == IOServices().PluginRackKind;
    // Plug-in racks file sixteen sockets under one entry, other racks eight.
    const int32_t step = plugin ? 16 : 8;
    int32_t count;
    // In the last case bit 0 of the stream code is not part of the count: a code of 57 gives 56
    // sockets.
    if (plugin) count = RackSocketGroupSize(nRack);
    else if (R.Kind == 8 || R.Kind == 9) count = 64;
    else count = R.StreamCode & 0xFE;
    if (R.Kind == 39) R.State = 1;

    // Kind 29 gets no input port and kind 30 no output port.
    if (R.Kind != 29) {
        const uint8_t port = InputPortOfRack(nRack);
        FileSocketPort(InputSocketGroups(), port, count, step);
        AddPortGroup(Console, port, count);
    }
    if (R.Kind != 30) {
        const uint8_t port = OutputPortOfRack(nRack);
        FileSocketPort(OutputSocketGroups(), port, count, step);
        AddPortGroup(Console, port, count);
    }
    if (!Offline() && (R.Kind == 24 || R.Kind == 35)) SwitchRackTallying(Console, nRack, true);
}

void RemoveSocketPort(tConsole& Console, int32_t nRack) {
    // Either call does nothing further than empty entries if the console has no group for that
    // port.
    RemovePort(Console, InputSocketGroups(), InputPortOfRack(nRack));
    RemovePort(Console, OutputSocketGroups(), OutputPortOfRack(nRack));
}

// ---- Bringing a rack up ----

void InitialiseRack(tConsole& Console, int32_t nRack) {
    tRackRec& R = Rack(nRack);
    // A rack without a stream or a port has nothing to address.
    if (R.StreamCode == 0 || R.PortCode == 0) return;
    const bool at48 = At48kHz();
    const uint16_t address = PortAddress(R.PortCode);
    const bool madiPort = R.PortCode >= 1 && R.PortCode <= 8;

    if (madiPort) {
        // At 96 kHz and above, kinds 25 and 33 on ports 1 to 8 ask for the doubled rate setting.
        const bool doubled = !at48 && (R.Kind == 25 || R.Kind == 33);
        const uint32_t rate = LinkCalls().RackRateSetting(nRack, doubled);
        SendRackMessage(RackRateMessage, address, 0, rate);
        // With bit 0x40 of State set the rack also uses the next address, which needs the same
        // rate.
        if (at48 && (R.State & 0x40)) SendRackMessage(RackRateMessage, static_cast<uint16_t>(address + 1), 0, rate);
    } else if (IsKPXPortCode(R.PortCode)) {
        // The order sets the priority: kind 57 wins over both State bits, and 0x10 wins over 0x80.
        uint8_t state = 0;
        if (R.Kind == 57) state = 1;
        else if (R.State & 0x10) state = 3;
        else if (R.State & 0x80) state = 2;
        IOCalls().InitOptocoreDevice(nRack, state);
        if (IsStageKind(R.Kind)) IOCalls().ResetOptocoreDevice(nRack);
    } else {
        const uint32_t rate = LinkCalls().RackRateSetting(nRack, false);
        SendRackMessage(RackRateMessage, address, 0, rate);
    }

    if (R.Kind == 33 || (R.Kind == 8 && (R.StreamCode & 0xFE) == 64)) {
        if (at48) {
            LinkCalls().SetupClockInput(nRack, 56);
        } else {
            LinkCalls().SetupClockInput(nRack, 28);
            LinkCalls().SetupClockInput(nRack, 60);
        }
    }

    // The second pass for ports 1 to 8 comes after the clock inputs are set up. Below 96 kHz it
    // sends the rack clock, otherwise it repeats the rate message.
    if (madiPort) {
        if (at48) {
            LinkCalls().SendRackClock(nRack, (R.State & 0x40) != 0);
        } else {
            const uint32_t rate =
                LinkCalls().RackRateSetting(nRack, R.Kind == 25 || R.Kind == 33);
            SendRackMessage(RackRateMessage, address, 0, rate);
        }
    }

    if (R.Kind == 51 || R.Kind == 79) {
        const uint8_t cls = R.PortClassByte, idx = R.PortIndexByte;
        // In mode 2 the console's settings go out, but only to a device that answers; in mode 1
        // the device's settings are read back. The poll follows whatever the mode.
        if (R.ConnectMode == 2) {
            if (IOCalls().IODeviceAnswers(cls, idx)) SendRackTallys(Console, nRack);
        } else if (R.ConnectMode == 1) {
            IOCalls().ReadBackIODevice(cls, idx);
        }
        IOCalls().PollIODevice(cls, idx);
    }

    for (int32_t e = 1; e <= RackCardSlots; ++e) {
        const tRackCardSlot& card = R.Card(e);
        if (card.CardType != 5) continue;
        const uint16_t channel = static_cast<uint16_t>((e - 1) * 8);
        // Setting packs two values: on card 2 a setting of 0x35 sends 3 to channel 8 and 5 to
        // channel 9.
        SendRackMessage(RackRateMessage, address, channel, card.Setting >> 4);
        SendRackMessage(RackRateMessage, address, static_cast<uint16_t>(channel + 1), card.Setting & 0x0F);
    }

    if (!Offline() && (R.Kind == 24 || R.Kind == 35)) SwitchRackTallying(Console, nRack, true);
}

// ---- Tallies ----

void SendRackTallys(tConsole& Console, int32_t nRack) {
    const tRackRec& R = Rack(nRack);
    const uint8_t consoleType = Session().ConsoleType;
    // Input settings go out from the audio master, to port class 5, or to rack 0 unless the
    // console type is 14 or 21. Otherwise inputs stay silent.
    const bool resend = IOServices().AudioMaster || R.PortClassByte == 5 ||
                        (nRack == 0 && consoleType != 14 && consoleType != 21);
    if (resend) {
        for (tChannel* ch : ChannelsOf(Console, InputPortOfRack(nRack))) SendInputSocketTallys(Console, *ch);
        if (nRack == 0)
            for (tChannel* ch : ChannelsOf(Console, ctInternalSocketInputs)) SendInputSocketTallys(Console, *ch);
    }
    const std::vector<tChannel*> outputs = ChannelsOf(Console, OutputPortOfRack(nRack));
    // On port codes 32 and 33 only stage racks get the full output resend. Kind 53 still sends its
    // first two outputs, even when resend is false.
    if (resend && (!IsKPXPortCode(R.PortCode) || IsStageRack(nRack))) {
        for (tChannel* ch : outputs) SendOutputSocketTallys(Console, *ch, R.Kind);
    } else if (R.Kind == 53) {
        for (size_t i = 0; i < outputs.size() && i < 2; ++i)
            for (tModule* m : *outputs[i]) m->ResendControllers();
    }
}

void SendInputSocketTallys(tConsole& Console, tChannel& Socket) {
    (void)Console;
    const uint16_t id = Socket.DataRec.ID;
    const uint8_t T = SocketType(id);
    tModule* m = Socket.FindFirstModule(InputSocketModule);
    if (!m) return;
    // Inputs without a console gain get at most two things: type 53 resends its whole module, and
    // control 132 goes out where the socket has it.
    if (!GainInputType(T)) {
        if (T == 53) ResendModule(m);
        if (SocketHasControl(id, 132)) ResendParameter(m, 132);
        return;
    }
    if (T == 21 || T == 22 || T == 50 || T == 85) ResendModule(m);
    for (uint8_t p : {134, 129, 131, 137, 132}) {
        if (p == 129 && T != 2) continue;
        if (!SocketHasControl(id, p)) continue;
        tController* c = m->FindController(0, p);
        if (!c) continue;
        // The gain is sent from the set value, so an output value left over from earlier does not
        // reach the rack.
        if (p == 134) c->OutputValue = c->Value;
        m->ProcessOutput(*c);
    }
}

void SendOutputSocketTallys(tConsole& Console, tChannel& Socket, uint8_t RackKind) {
    const uint16_t id = Socket.DataRec.ID;
    const uint8_t T = SocketType(id);
    tModule* m = Socket.FindFirstModule(OutputSocketModule);
    if (GainOutputType(T)) {
        if (RackKind == 11) {
            // On kind 11 one socket in six (5, 11, 17 and 23) carries the parameter, so the other
            // sockets send nothing.
            const int32_t n = SocketNumberInRack(id);
            if (n == 5 || n == 11 || n == 17 || n == 23) ResendParameter(m, 156);
        } else {
            ResendParameter(m, 144);
        }
    } else if (T == 3 || T == 7) {
        ResendParameter(m, 147);
    } else if (T == 8) {
        ResendParameter(m, 138);
    } else if ((T == 10 || T == 11) && SocketIndex(id) == 0) {
        // Called for the first socket of a card only, so the exchange runs once per card. Slots
        // count from 1 and output cards follow the input cards, hence the added RackCardSlots.
        ExchangeCardTallys(Console, RackOfPort(SocketPort(id)), SocketCard(id) + 1 + RackCardSlots);
    }
}

void ExchangeCardTallys(tConsole& Console, int32_t nRack, int32_t nSlot) {
    if (nSlot < 1 || nSlot > 2 * RackCardSlots) return;
    const tRackRec& R = Rack(nRack);
    const uint8_t type = R.Card(nSlot).CardType;
    // Only the audio master in mode 2 sends settings. Any other connected rack, including one in
    // mode 2 without the master role, has its type 11 card cleared instead.
    if (R.ConnectMode == 2 && IOServices().AudioMaster) {
        if (type == 10) {
            // Input and output slots at the same position lead to the same card; position 2 covers
            // input sockets 16 to 23. Sockets the console does not have are skipped.
            const int32_t card = (nSlot - 1) % RackCardSlots;
            for (int32_t i = 0; i < 8; ++i) {
                const uint16_t id = static_cast<uint16_t>(InputPortOfRack(nRack) * 256 + card * 8 + i);
                if (tChannel* ch = Console.FindChannelID(id)) ResendModule(ch->FindFirstModule(InputSocketModule));
            }
        } else if (type == 11) {
            IOCalls().SendHDSDICardSettings(nRack, nSlot - 1);
        }
    } else if (R.ConnectMode != 0 && type == 11) {
        IOCalls().ClearHDSDICardSettings(nRack, nSlot - 1);
    }
}

void SwitchRackTallying(tConsole& Console, int32_t nRack, bool IsOn) {
    tRackRec& R = Rack(nRack);
    if (Offline()) return;
    if (nRack == 0 && !ConsoleRackSettings().LocalTallyOption) R.State |= 0x03;

    // Mode 1 means the console drives the rack, 3 that it is connected in another way, and 0 that
    // tallying is off or the rack is not connected.
    uint8_t mode = 0;
    if (IsOn) {
        if (R.ConnectMode == 2 && IOServices().AudioMaster) mode = 1;
        else if (R.ConnectMode != 0) mode = 3;
    }
    if (mode == 3 && nRack == 0) IOCalls().LocalIOSwitchTallying();

    if (R.StreamCode == AVBStreamCode && !OneOf(R.Kind, {23, 24, 31, 32, 35, 36, 37, 38}) && mode != 0) {
        // Mode 1 is sent to kind 1 alone, while mode 3 goes to every kind that passed the test
        // above.
        if (mode != 1 || R.Kind == 1) SendRackMessage(RackTallyModeMessage, PortAddress(R.PortCode), 0, mode);
        if (mode == 3)
            for (int32_t e = 1; e <= 7; ++e)
                if (R.Card(e).CardType == 11) ExchangeCardTallys(Console, nRack, e);
    }

    // The marks follow IsOn alone, so they are set even when the rack is not connected and no
    // message went out.
    for (tChannel* ch : ChannelsOf(Console, InputPortOfRack(nRack)))
        SetTallyMarks(*ch, InputSocketModule, InputTallyParameters, IsOn);
    for (tChannel* ch : ChannelsOf(Console, OutputPortOfRack(nRack)))
        SetTallyMarks(*ch, OutputSocketModule, OutputTallyParameters, IsOn);

    if (IsOn && (R.Kind == 8 || R.Kind == 9) && R.Card(RackCardSlots + 1).CardType == 34)
        IOBoxStateChanged().Announce(nRack);
}

// ---- Connection modes ----

void SwitchRackConnectState(tConsole& Console, int32_t nRack, uint8_t NewState) {
    tRackRec& R = Rack(nRack);
    // On a shared rack the audio master role overrides the request: 1 becomes 2 on the master and
    // 2 becomes 1 elsewhere. A request for 0 is kept, and offline nothing is changed.
    if ((R.Card(1).Flags & 1) && !Offline()) {
        const bool master = IOServices().AudioMaster;
        if (NewState == 1 && master) NewState = 2;
        else if (NewState == 2 && !master) NewState = 1;
    }
    // Read before the new state is stored, as the test for a fresh connection below needs the old
    // one.
    const uint8_t old = R.ConnectMode;
    SetRackConnectState(nRack, NewState);
    if (NewState == 2) SendRackTallys(Console, nRack);

    // Kinds 24 and 35 switch tallying on at every call. The step for state 0 has to come later, or
    // a disconnected rack of these kinds would stay marked.
    if ((old == 0 && NewState != 0) || R.Kind == 24 || R.Kind == 35) SwitchRackTallying(Console, nRack, true);
    if (NewState == 1 && (R.Kind == 51 || R.Kind == 79) && IsKPXPortCode(R.PortCode))
        IOCalls().PollIODevice(R.PortClassByte, R.PortIndexByte);
    if (NewState == 0) SwitchRackTallying(Console, nRack, false);
    if ((R.Kind == 8 || R.Kind == 9) && R.Card(1).CardType == 34)
        IOBoxStateChanged().Announce(nRack);

    // Status is refreshed last, when the mode and the tally marks are settled.
    for (tChannel* ch : ChannelsOf(Console, InputPortOfRack(nRack))) UpdateSocketStatus(*ch);
    if (nRack == 0)
        for (tChannel* ch : ChannelsOf(Console, ctInternalSocketInputs)) UpdateSocketStatus(*ch);
}

// ---- Overs and the automatic mic mixer ----

void SignalOver(tChannel& Socket, bool IsOver) {
    const uint8_t t = static_cast<uint8_t>(Socket.DataRec.ID >> 8);
    // Overs on internal sockets are ignored, before listeners hear of them.
    if (t == ctInternalSocketInputs || t == ctInternalSocketOutputs) return;
    auto& forms = FormCalls();
    // The window opens by itself only for a new over, with the option on, no hold-off running and
    // start-up finished.
    if (IsOver && ConsoleRackSettings().OpenSignalsOverOnOver && IOServices().OverHoldOff == 0 &&
        !Globals().StartingUp && !forms.ShowsSignalOvers())
        forms.ShowSignalOvers();
    SignalOverChanged().Announce(Socket);
    // Asked again because the window may just have been opened above; it then gets this socket's
    // state in the same call. An over that ends is passed on too.
    if (forms.ShowsSignalOvers()) forms.UpdateSignalOver(Socket);
}

void NotifyKPXAMMOnline(tConsole& Console, int32_t nRack) {
    const tRackRec& R = Rack(nRack);
    if (R.Kind != 53) return;
    for (tChannel* ch : ChannelsOf(Console, InputPortOfRack(nRack)))
        if (tModule* m = ch->FindFirstModule(InputSocketModule)) m->InputSocketOnline();
    // The form is told even when the rack is absent, so it can show the loss of the connection.
    FormCalls().ShowAMMConnected(nRack, (R.State & rsPresent) != 0);
}

// The initialiser exists for its side effect: it registers the reset when the unit is initialised,
// so nobody has to call it by name.
[[maybe_unused]] const bool ConsoleRacksResetRegistered = RegisterUnitReset("ConsoleRacks", &ResetConsoleRacks);

} // namespace zx
