/*
 * Keeps the racks' I/O devices in step with what is heard from the engine ports, and carries
 * control values and socket types to and from them. Two device lists meet here: the session's
 * devices, made from the rack records, and the discovered ones, made as messages arrive. Incoming
 * port messages are moved to the rack's main port and split into discovery, which creates devices
 * and marks racks present, and control, which is echoed. Outgoing values go straight to the port
 * or wait in a device's queue until ServiceIODeviceQueues runs. Dante cards in KPX slots take a
 * separate path: values are stored in the card's slot first and the slot is then sent.
 */
#include "links/IODeviceManagers.h"
#include "links/KPXCards.h"

#include <bit>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/EngineServices.h"
#include "foundation/LogFile.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SocketMap.h"
#include "links/EngineDispatch.h"
#include "links/EngineMessages.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

struct tManagerState {
    tIODeviceManager Manager;
};

// The state is built on first use, so code that runs during static initialisation can already
// reach it. A reset assigns into the same object, so references handed out by IODeviceManager()
// stay valid across it.
tManagerState& State() {
    static tManagerState s;
    return s;
}

void ResetManager() { State() = tManagerState{}; }
// The constant exists only for its initialiser, which registers the reset during static
// initialisation; nothing reads its value.
[[maybe_unused]] const bool IODeviceManagersResetRegistered = RegisterUnitReset("IODeviceManagers", &ResetManager);

constexpr uint8_t MADIPortType = 2;
constexpr uint8_t RemoteBoxKind = 10;
constexpr uint8_t ConsoleLinkKind = 26;
constexpr uint8_t KPXPortType = 5;
constexpr uint8_t DanteKind = 51;
constexpr uint8_t Dante64Kind = 79;
// Carries no value of its own: in a queued record it tells SendKPXSlotControl to send the whole
// slot.
constexpr uint8_t SlotParameter = 140;
constexpr uint8_t Switch2Parameter = 131;
constexpr uint8_t Switch1Parameter = 137;
constexpr uint8_t DanteCardType = 31;
constexpr uint8_t LocalDanteCardType = 38;
constexpr uint8_t SocketModule = 11;
constexpr uint8_t GainParameter = 134;
constexpr uint8_t InvertedParameter = 144;
// SetRackDeviceOnline writes this word when a remote box appears and compares against it before
// clearing.
constexpr size_t OnlineWordOffset = 108;
constexpr uint16_t OnlineWordValue = 8;

// Lays the runs end to end from socket 0. With {{8, 1}, {8, 0}} and a count of 16, sockets 0 to 7
// get type 1 and 8 to 15 type 0. The run lengths should add up to Count, since nothing here checks
// them against it.
void Outputs(tIODevice& D, int32_t Count, std::initializer_list<std::pair<int32_t, uint8_t>> Runs) {
    D.SetOutputCount(Count);
    int32_t at = 0;
    for (auto [n, type] : Runs) {
        D.SetOutputSocketTypes(at, n, type);
        at += n;
    }
}

void Inputs(tIODevice& D, int32_t Count, uint8_t Type) {
    D.SetInputCount(Count);
    D.SetInputSocketTypes(0, Count, Type);
}

// Gives a new device its starting sockets by type. Types 10 and 30 also look at the port type, so
// the port must be set before this is called.
void DefaultSockets(tIODevice& D) {
    const uint8_t t = D.DeviceType();
    switch (t) {
        case 1: case 2: D.CreateAllSockets(56, 0); break;
        case 3: case 5: D.CreateAllSockets(32, 0); break;
        case 4: Inputs(D, 48, 22); Outputs(D, 16, {{8, 1}, {8, 0}}); break;
        case 6: D.CreateAllSockets(16, 0); break;
        case 7: Inputs(D, 48, 22); Outputs(D, 32, {{16, 1}, {16, 0}}); break;
        // The channel count is read when the device is created; a later change does not resize
        // devices that already exist.
        case 8: D.CreateAllSockets(128, 0); break;
        case 10: D.CreateAllSockets(D.PortType() == MADIPortType ? 56 : 64, 0); break;
        case 14: D.CreateAllSockets(IODeviceManager().WavesChannelCount, 14); break;
        case 23: case 24: case 35: case 36: D.CreateAllSockets(64, 0); break;
        case 25: D.CreateAllSockets(56, 25); break;
        case 26:
            D.CreateAllSockets(56, 26);
            // The last eight of the 56 sockets, 48 to 55, differ from the rest, so this override
            // has to follow the call that types them all.
            D.SetInputSocketTypes(48, 8, 27);
            D.SetOutputSocketTypes(48, 8, 27);
            break;
        case 28: D.CreateAllSockets(IODeviceManager().WavesChannelCount, 28); break;
        case 29: Outputs(D, 56, {{8, 27}, {8, 26}, {40, 0}}); break;
        case 30:
            if (D.PortType() == MADIPortType) {
                D.CreateAllSockets(56, 26);
                D.SetInputSocketTypes(48, 8, 27);
                D.SetOutputSocketTypes(48, 8, 27);
            } else {
                D.CreateAllSockets(56, 0);
            }
            break;
        case 31: case 32: case 33: case 37: case 38: case 40: case 44: case 48: D.CreateAllSockets(64, 33); break;
        case 39: D.CreateAllSockets(48, 39); break;
        case 41: Inputs(D, 16, 21); break;
        case 42: Outputs(D, 16, {{16, 1}}); break;
        case 43: D.CreateAllSockets(16, 7); break;
        case 45: D.CreateAllSockets(64, 28); break;
        case 46: Outputs(D, 16, {{16, 8}}); break;
        case 47: D.CreateAllSockets(64, 12); break;
        case 49: D.CreateAllSockets(56, 34); break;
        case 50: Inputs(D, 8, 22); break;
        case 51: case 53: case 79: D.CreateAllSockets(64, t); break;
        case 52: D.CreateAllSockets(48, 52); break;
        case 54: Outputs(D, 48, {{48, 54}}); break;
        // An unlisted type gets no sockets here; its device report can still raise the counts
        // later.
        default: break;
    }
}

// Does nothing unless message logging is on. Bytes are written in decimal, and the line is cut at
// 255 characters, so long messages show only their beginning.
void LogPortMessage(uint8_t MessageType, const std::string& PortText, std::span<const uint8_t> Data) {
    if (!IODeviceManager().LogMessages) return;
    std::string line = "IODeviceManager ";
    if (MessageType == DiscoveryMessage) line += "discovery ";
    else if (MessageType == ControlMessage) line += "control   ";
    line += PortText + ": ";
    for (uint8_t b : Data) line += std::to_string(b) + " ";
    CallMessageProc(line.substr(0, 255));
}

// Reads a little-endian word: bytes 0x34, 0x12 give 0x1234. A word that does not fit wholly inside
// the data reads as 0, which lets callers parse short messages without checking each length.
uint16_t Word(std::span<const uint8_t> Data, size_t At) {
    return At + 1 < Data.size() ? static_cast<uint16_t>(Data[At] | Data[At + 1] << 8) : 0;
}

// Takes the version from bytes 2 and 3, then two blocks, inputs before outputs, each a count word
// followed by one type byte per socket. With 2 inputs the input types are at bytes 6 and 7 and the
// output count starts at byte 8.
void HandleDeviceReport(tIODevice& D, std::span<const uint8_t> Data) {
    const bool wasOnLine = D.OnLine;
    D.DeviceVersion = Word(Data, 2);
    D.OnLine = true;
    size_t at = 4;
    for (bool inputs : {true, false}) {
        const int32_t n = Word(Data, at);
        at += 2;
        // Counts only grow; a report with fewer sockets than the device has leaves the count
        // alone, and the surplus sockets are set to type 0 below.
        if (n > (inputs ? D.InputCount() : D.OutputCount())) inputs ? D.SetInputCount(n) : D.SetOutputCount(n);
        for (int32_t i = 0; i < n; ++i, ++at) {
            if (at >= Data.size()) {
                // Steps to where the full block would have ended, so after a cut input block the
                // output count is read past the data and comes out as 0.
                at += static_cast<size_t>(n - i);
                break;
            }
            inputs ? D.SetInputSocketType(i, Data[at]) : D.SetOutputSocketType(i, Data[at]);
        }
        const int32_t count = inputs ? D.InputCount() : D.OutputCount();
        for (int32_t i = n; i < count; ++i) inputs ? D.SetInputSocketType(i, 0) : D.SetOutputSocketType(i, 0);
    }
    SetRackDeviceOnline(D, true);
    // The greeting below is sent only on the change from off line to on line, so repeated reports
    // do not trigger it again.
    if (wasOnLine) return;
    const int32_t r = FindRackOfPort(D.EnginePortID());
    if (r <= 0) return;
    if (Rack(r).ConnectMode == 1) SendDiscoveryReply(D.EnginePortID(), 2);
    else if (Rack(r).ConnectMode == 2)
        if (tConsole* console = Console()) SendRackTallys(*console, r);
}

void HandleDiscoveryMessage(uint8_t EnginePortID, std::span<const uint8_t> Data) {
    // An answer of 2 is dropped without a reply; it is the code HandleDeviceReport sends once a
    // device has come on line.
    if (Data.size() < 2 || Data[1] == 2) return;
    uint8_t type;
    if (Data[0] == 1) type = ConsoleLinkKind;
    else if (Data[0] == 2) type = RemoteBoxKind;
    else return;
    tIODevice* d = DiscoveredIODevice(EnginePortID, type);
    d->ServiceAYT(true);
    SetRackDeviceOnline(*d, true);
    // The reply depends on whether the device is already on line: 16 if so, otherwise 1. The rack
    // flags were set just above in either case, but the device's own OnLine is set by the report
    // with code 17.
    if (Data[1] == 0) SendDiscoveryReply(EnginePortID, d->OnLine ? 16 : 1);
    else if (Data[1] == 17) HandleDeviceReport(*d, Data);
}

void HandleControlMessage(uint8_t EnginePortID, std::span<const uint8_t> Data) {
    // Only a whole control record is acknowledged: an echo of a cut or padded one would tell
    // the device a value was taken that no record holds.
    if (Data.size() != tIODeviceControlRec::Size) {
        WriteLogLine("IODeviceManager control message of " + std::to_string(Data.size()) + " bytes from port " +
                     std::to_string(EnginePortID) + " refused: length");
        return;
    }
    // Only records with 0 in the first byte are echoed. The echo goes out with 1 there, so two
    // ends that both follow this rule cannot keep answering each other.
    if (Data[0] != 0) return;
    std::vector<uint8_t> answer(Data.begin(), Data.end());
    answer[0] = 1;
    SendPortMessage(EnginePortID, ControlMessage, answer);
}

} // namespace

tIODeviceManager& IODeviceManager() { return State().Manager; }

// The list owns the device; the returned pointer is for use only while the device stays in that
// list. The port is set before the default sockets because some of those depend on the port type.
tIODevice* CreateIODevice(tIODeviceList& List, uint8_t DeviceType, uint8_t PortNumber, uint8_t PortType) {
    auto d = std::make_unique<tIODevice>(DeviceType);
    d->SetPort(PortType, PortNumber);
    DefaultSockets(*d);
    tIODevice* made = d.get();
    List.Add(std::move(d));
    return made;
}

// Valid indices run from 1 to RackCount - 1; others give null. The device joins the session list,
// and the rack's flags are then refreshed in case a device was already discovered on that port.
tIODevice* RackIODevice(int32_t RackIndex) {
    if (RackIndex < 1 || RackIndex >= RackCount) return nullptr;
    const tRackRec& r = Rack(RackIndex);
    tIODevice* d = CreateIODevice(SessionIODeviceList(), r.Kind, r.PortIndexByte, r.PortClassByte);
    UpdateIODeviceOnline(r.PortClassByte, r.PortIndexByte);
    return d;
}

void RemoveIODevice(tIODeviceList& List, uint8_t PortType, uint8_t PortNumber) {
    if (tIODevice* d = List.IODeviceOnPort(PortType, PortNumber)) List.FreeItem(d);
}

// Finds or creates the device, so the result is not null. If another type was known on the port,
// that device is removed from the list first, and pointers to it kept from earlier must not be
// used.
tIODevice* DiscoveredIODevice(uint8_t EnginePortID, uint8_t DeviceType) {
    tIODeviceList& list = DiscoveredIODeviceList();
    tIODevice* d = list.IODeviceOnEnginePort(EnginePortID);
    if (d && d->DeviceType() != DeviceType) {
        list.FreeItem(d);
        d = nullptr;
    }
    if (!d) d = CreateIODevice(list, DeviceType, PortClassIndex(EnginePortID), PortClass(EnginePortID));
    return d;
}

// Going on line sets both rack flags, while going off line clears only rsPresent, so rsLinked
// still records that a device was seen there. Devices on ports without a rack are ignored.
void SetRackDeviceOnline(const tIODevice& Device, bool OnLine) {
    const int32_t r = FindRackOfPort(Device.EnginePortID());
    if (r <= 0) return;
    tRackRec& rack = Rack(r);
    if (OnLine) {
        rack.State |= rsLinked | rsPresent;
        if (Device.DeviceType() == RemoteBoxKind) rack.SetStatusWord(OnlineWordOffset, OnlineWordValue);
    } else {
        rack.State &= static_cast<uint8_t>(~rsPresent);
        // Clears the word only if it still holds the online value, so a different status stored
        // since then survives.
        if (Device.DeviceType() == RemoteBoxKind && rack.StatusWord(OnlineWordOffset) == OnlineWordValue)
            rack.SetStatusWord(OnlineWordOffset, 0);
    }
}

// Copies the discovered device's state to the rack; with no device discovered on the port the rack
// flags stay as they are.
void UpdateIODeviceOnline(uint8_t PortType, uint8_t PortNumber) {
    if (const tIODevice* d = DiscoveredIODeviceList().IODeviceOnPort(PortType, PortNumber)) SetRackDeviceOnline(*d, d->OnLine);
}

// Both lists must hold a device on the port; a missing one counts as no match.
bool IODeviceMatchesSession(uint8_t PortType, uint8_t PortNumber) {
    const tIODevice* s = SessionIODeviceList().IODeviceOnPort(PortType, PortNumber);
    const tIODevice* d = DiscoveredIODeviceList().IODeviceOnPort(PortType, PortNumber);
    return s && d && s->SameAs(*d);
}

void SendPortMessage(uint8_t EnginePortID, uint8_t MessageType, std::span<const uint8_t> Data) {
    // Longer data is cut to its first 255 bytes, and the log shows the cut form.
    if (Data.size() > 255) Data = Data.first(255);
    // A port message leaves as an engine chat message of its type.
    SendEngineChatMessage(EnginePortID, MessageType, std::string(Data.begin(), Data.end()));
    LogPortMessage(MessageType, "to port " + std::to_string(EnginePortID), Data);
}

void ReceivePortMessage(uint8_t EnginePortID, uint8_t MessageType, std::span<const uint8_t> Data) {
    // Logged before the port is replaced below, so the line names the port the message really
    // arrived on.
    LogPortMessage(MessageType, "from port " + std::to_string(EnginePortID), Data);
    // A device of a two-port rack is handled on the rack's main port.
    if (const int32_t r = FindRackOfPort(EnginePortID); r > 0) EnginePortID = Rack(r).PortCode;
    if (MessageType == DiscoveryMessage) HandleDiscoveryMessage(EnginePortID, Data);
    else if (MessageType == ControlMessage) HandleControlMessage(EnginePortID, Data);
}

void SendDiscoveryReply(uint8_t EnginePortID, uint8_t Answer) {
    const uint8_t data[] = {1, Answer, 1, 0};
    SendPortMessage(EnginePortID, DiscoveryMessage, data);
}

// Values for a device that is not discovered or not on line are dropped, not stored. Gain travels
// as a float; other parameters are rounded to whole numbers.
void SendDeviceControl(uint8_t PortType, uint8_t PortNumber, float Value, uint16_t SocketNumber, uint8_t ParameterID) {
    tIODevice* d = DiscoveredIODeviceList().IODeviceOnPort(PortType, PortNumber);
    if (!d || !d->OnLine) return;
    tIODeviceControlRec r;
    r.ParameterID = ParameterID;
    r.SocketNumber = SocketNumber;
    if (ParameterID == GainParameter) r.SetFloatValue(Value);
    else if (ParameterID == InvertedParameter) r.IntValue = 1 - static_cast<int32_t>(std::nearbyint(Value));
    else r.IntValue = static_cast<int32_t>(std::nearbyint(Value));
    if (d->OutputQueue) d->OutputQueue->QueueControlMessage(r);
    else SendPortMessage(d->EnginePortID(), ControlMessage, r.ToBytes());
}

void SendIODeviceControl(uint8_t PortType, uint8_t PortNumber, float Value, uint16_t SocketNumber, uint8_t ParameterID) {
    if (PortType == KPXPortType) SendKPXDeviceControl(PortNumber, ParameterID, Value, SocketNumber);
    else SendDeviceControl(PortType, PortNumber, Value, SocketNumber, ParameterID);
}

// Takes at most one waiting message from each device per call, so it has to be called repeatedly
// to empty the queues.
void ServiceIODeviceQueues() {
    const tIODeviceList& list = DiscoveredIODeviceList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        tIODevice* d = list.IODevice(i);
        if (!d || !d->OutputQueue) continue;
        // A KPX card is reached through its slot, not through the port's discovery; a device
        // on another port keeps its pending values while it is off line.
        const bool kpx = d->PortType() == KPXPortType;
        if (!kpx && !d->OnLine) continue;
        const tIODeviceControlRec* r = d->OutputQueue->GetNextQueuedMessage();
        if (!r) continue;
        if (kpx) SendKPXSlotControl(d->PortNumber(), *r);
        else SendPortMessage(d->EnginePortID(), ControlMessage, r->ToBytes());
    }
}

// ---- Dante cards in the KPX slots ----

void SendKPXDeviceControl(uint8_t PortNumber, uint8_t ParameterID, float Value, uint16_t SocketNumber) {
    if (PortNumber >= KPXSlotCount) return;
    // The port needs a device in the session as well as a discovered Dante card; without either
    // the value is dropped before the slot changes.
    if (!SessionIODeviceList().IODeviceOnPort(KPXPortType, PortNumber)) return;
    tIODevice* d = DiscoveredIODeviceList().IODeviceOnPort(KPXPortType, PortNumber);
    if (!d || (d->DeviceType() != DanteKind && d->DeviceType() != Dante64Kind)) return;
    tKPXCard* card = KPXCard(PortNumber);
    if (!card) return;
    // Truncation means that 0.9 is off and 1.0 is on.
    const bool on = std::trunc(Value) != 0.0f;
    if (ParameterID == Switch2Parameter) RackSetSlotSwitch2(*card, SocketNumber, on);
    else if (ParameterID == GainParameter) RackSetSlotGain(*card, SocketNumber, Value);
    else if (ParameterID == Switch1Parameter) RackSetSlotSwitch1(*card, SocketNumber, on);
    else return;
    // Nothing is sent for a socket number that has no slot on the card.
    if (!RackSlotRecord(*card, SocketNumber)) return;
    tIODeviceControlRec r;
    r.ParameterID = SlotParameter;
    r.SocketNumber = SocketNumber;
    // SendKPXSlotControl does not read this number. The exact value was stored in the slot above,
    // so rounding a gain here loses nothing in what is sent.
    r.IntValue = static_cast<int32_t>(std::nearbyint(Value));
    if (d->OutputQueue) d->OutputQueue->QueueControlMessage(r);
    else SendKPXSlotControl(PortNumber, r);
}

void SendKPXSlotControl(uint8_t PortNumber, const tIODeviceControlRec& Record) {
    tKPXCard* card = KPXCard(PortNumber);
    // The card is looked up and its type checked again because a queued record can arrive here
    // well after it was made.
    if (!card || (card->CardType != DanteCardType && card->CardType != LocalDanteCardType)) return;
    if (Record.ParameterID == SlotParameter) RackSendDanteSlot(*card, Record.SocketNumber);
}

// Settles a slot's type and values from a record, depending on whether the type is new and whether
// the device or the console side supplied it. Matching means that the session's socket has the
// record's type; where it does not, the session's controls get no report.
void SetIODeviceSocketType(uint8_t PortNumber, uint16_t SocketNumber, const KPXSlotRec& Record, bool NewType,
                           bool FromDevice) {
    if (PortNumber >= KPXSlotCount) return;
    tKPXCard* card = KPXCard(PortNumber);
    KPXSlotRec* slot = card ? RackSlotRecord(*card, SocketNumber) : nullptr;
    if (!slot) return;
    // The record may be the slot itself: take its type before anything changes.
    const uint32_t type = Record.SocketType;
    const tIODevice* session = SessionIODeviceList().IODeviceOnPort(KPXPortType, PortNumber);
    // Creates the discovered device if there is none yet, so calling this can add to the list.
    const tIODevice* discovered = DiscoveredIODevice(static_cast<uint8_t>(KPXFirstPortID + PortNumber), DanteKind);
    const bool matches = session && discovered && session->GetInputSocketType(SocketNumber) == type;
    if (NewType) {
        slot->SocketType = type;
        SetDiscoveredKPXSocketType(PortNumber, SocketNumber, static_cast<uint8_t>(type));
    }
    if (FromDevice && NewType) {
        // The device announces a type the session expects: the slot keeps its own values, is
        // marked changed, and the socket's tallies are sent. On a mismatch the slot takes the
        // device's values instead.
        if (matches) {
            slot->Changed = 1;
            SendKPXSocketTallies(PortNumber, SocketNumber);
        } else {
            CopySlotValues(*slot, Record);
        }
    } else if (FromDevice) {
        if (!matches) return;
        CopySlotValues(*slot, Record);
        ReportKPXSlotControls(*slot, PortNumber, SocketNumber);
    } else if (NewType) {
        CopySlotValues(*slot, Record);
        // The values are already in the slot at this point; without a match they stay there
        // unreported, and Changed keeps its state.
        if (!matches) return;
        ReportKPXSlotControls(*slot, PortNumber, SocketNumber);
        slot->Changed = 0;
    } else if (slot->SocketType == type && matches) {
        CopySlotValues(*slot, Record);
        ReportKPXSlotControls(*slot, PortNumber, SocketNumber);
    }
}

// Presents the slot's values as three rack control reports on the session device's engine port, so
// they go through the same handler as reports with an engine header.
void ReportKPXSlotControls(const KPXSlotRec& Slot, uint8_t PortNumber, uint16_t SocketNumber) {
    const tIODevice* d = SessionIODeviceList().IODeviceOnPort(KPXPortType, PortNumber);
    if (!d) return;
    const std::pair<uint8_t, uint32_t> reports[] = {
        {GainParameter, std::bit_cast<uint32_t>(Slot.Gain)},
        {Switch1Parameter, Slot.Switch1},
        {Switch2Parameter, Slot.Switch2},
    };
    for (auto [parameter, value] : reports) {
        tEngineHeader h;
        InitEngineHeaderBytes(parameter, SocketModule, d->EnginePortID(), h, 0, SocketNumber);
        HandleRackControlReport(h, value);
    }
}

void SendKPXSocketTallies(uint8_t PortNumber, uint16_t SocketNumber) {
    const tIODevice* d = SessionIODeviceList().IODeviceOnPort(KPXPortType, PortNumber);
    tConsole* console = Console();
    if (!d || !console) return;
    const int32_t r = FindRackOfPort(d->EnginePortID());
    if (r <= 0) return;
    // The channel ID has the port in the high byte and the socket in the low byte: a port sum of 5
    // and socket 3 give 5 × 256 + 3 = 1283.
    const auto id = static_cast<uint16_t>((r + LocalInputPort) * 256 + SocketNumber);
    if (tChannel* socket = console->FindChannelID(id)) SendInputSocketTallys(*console, *socket);
}

// Copies values only. SocketType and Changed are left to SetIODeviceSocketType, which decides on
// them separately.
void CopySlotValues(KPXSlotRec& Destination, const KPXSlotRec& Source) {
    Destination.Gain = Source.Gain;
    Destination.Switch1 = Source.Switch1;
    Destination.Switch2 = Source.Switch2;
}

// Changes the discovered device only; the session's socket type stays, which is what lets the two
// be compared.
void SetDiscoveredKPXSocketType(uint8_t PortNumber, uint16_t SocketNumber, uint8_t SocketType) {
    DiscoveredIODevice(static_cast<uint8_t>(KPXFirstPortID + PortNumber), DanteKind)->SetInputSocketType(SocketNumber, SocketType);
}

} // namespace zx
