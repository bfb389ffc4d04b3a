/*
 * Sorts checked engine messages by module and type and hands their data words to the code that
 * keeps the matching state. DispatchEngineMessage cuts a message to its own length; module 11 goes
 * on through DispatchModule11 to the rack handlers and the engine chat. Socket values arriving as
 * rack control reports or as chat kind 14 meet in HandleRackControlReport, which turns port and
 * channel into a control address for SetControllerFromEngine. The handlers share the rack table: a
 * status report sets or clears a rack's presence, and later reports are counted by it.
 */
#include "links/EngineDispatch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/EngineServices.h"
#include "foundation/FormCalls.h"
#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "links/AudioIOLinkCalls.h"
#include "links/EffectLinkCalls.h"
#include "links/EngineMessages.h"
#include "links/EngineReceive.h"
#include "links/IODeviceManagers.h"
#include "links/KPX.h"
#include "links/KPXCards.h"
#include "links/Metering.h"
#include "links/Optocore.h"
#include "links/OptocoreCoordination.h"
#include "links/OptocoreLoop.h"
#include "links/ServiceLinkCalls.h"
#include "modules/InputSocketModule.h"
#include "modules/VideoLinkModule.h"
#include "platform/Exceptions.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

constexpr uint16_t SocketOverOutputs = 2360;
constexpr uint16_t SocketOverInputs = 2361;
constexpr uint16_t FXResourceReport = 4862;
constexpr uint16_t MeterCountAck = 3081;
constexpr uint16_t MeterBlock = 3096;
constexpr uint16_t OptocoreMessageType = 2816;
// The engine address of the Optocore interface.
constexpr uint16_t OptocoreAddress = 14;
constexpr uint32_t MaxFXType = 69;
constexpr uint16_t RackStatusReport = 2837;
constexpr uint16_t RackSlotStatusReport = 2856;
constexpr uint16_t RackBoxCarrier = 2955;
constexpr uint16_t FirstRackControlReport = 2864;
constexpr uint16_t LastRackControlReport = 3007;
constexpr uint8_t InputSocketEngineModule = 17;
constexpr uint8_t OutputSocketEngineModule = 18;
constexpr uint8_t SocketGainParameter = 134;
// The over indicator of a socket's module.
constexpr uint8_t SocketOverParameter = 72;
// The port control report that carries a device's socket values.
constexpr uint8_t PortControlReportKind = 8;
constexpr uint16_t AudioIOCommandID = 2000;
// The engine port ID of the local I/O.
constexpr uint16_t LocalIOPortCode = 11;

// The chat kinds and the fewest text bytes each needs.
struct tChatKindLength {
    uint16_t Kind;
    uint16_t Bytes;
};
// A kind that is not listed needs one byte. Each figure covers the highest byte its handler reads:
// kind 7 reads a 32-bit value at bytes 16 to 19 and so needs 20, kind 14 reads one at 4 to 7 and
// needs 8.
constexpr tChatKindLength ChatKindLengths[] = {{2, 1},  {4, 3},  {5, 3},  {7, 20}, {9, 2},
                                               {10, 3}, {11, 3}, {12, 4}, {14, 8}};

// The casts to uint8_t keep a char of 0x80 or more from sign-extending over the other byte. Both
// bytes must lie inside the text; the caller sees to that.
uint16_t Le16(const std::string& t, size_t i) {
    return static_cast<uint16_t>(static_cast<uint8_t>(t[i]) | static_cast<uint8_t>(t[i + 1]) << 8);
}
// Works byte by byte, so the source needs no alignment.
uint32_t Le32(const uint8_t* b) {
    return b[0] | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Parameters 138, 144 to 151 and 156 belong to output sockets; HandleRackControlReport treats the
// rest as inputs, the gain 134 among them.
bool IsOutputSocketParameter(uint8_t p) { return p == 0x8A || (p >= 0x90 && p <= 0x97) || p == 0x9C; }

// The clock of a port was measured: its rack has seen a clock.
void HandleClockFlags(const tEngineHeader& h) {
    const auto& rates = EngineReceiveState().PortSampleRates;
    // The band is tested before it indexes the rate table, so a band outside 1 to 8 and 15 is
    // never looked up. A rate of 0 leaves the rack as it was.
    if (!((h.Band >= 1 && h.Band <= 8) || h.Band == 15) || rates[h.Band] == 0) return;
    const int32_t r = FindRackOfPort(static_cast<uint8_t>(h.Band));
    if (r >= 0 && r < RackCount) Rack(r).State |= rsLinked;
}

// Words beyond the ninth are ignored, while a shorter report is refused whole. Any channel other
// than 0 counts as the second DSP.
void HandleFXResources(const tEngineHeader& h, std::span<const uint32_t> data) {
    tFXResourceWords words{};
    if (data.size() < words.size()) {
        EngineReceiveReport("** Error: engine FX resource report of " + std::to_string(data.size()) + " words refused");
        return;
    }
    std::copy_n(data.begin(), words.size(), words.begin());
    // The effect types the accounts know, and 0 for the DSP's totals: any other would add an
    // entry to the accounts with every report.
    if (words[0] > MaxFXType) {
        EngineReceiveReport("** Error: engine FX resource report for effect type " + std::to_string(words[0]) +
                            " refused");
        return;
    }
    EffectLinkCalls().ReceiveFXResources(h.Channel != 0 ? 1 : 0, words);
}

// The header comes by value: the band and channel changes below hold for this dispatch only, and
// Message still carries the original words.
void DispatchModule11(tEngineHeader h, std::span<const uint32_t> Message, std::span<const uint32_t> data) {
    // Undoes the shift that SendEngineCommand and SendEngineChatMessage apply on the way out: with
    // the remap on, band 130 is handled as 194. It must come first, since the rack comparisons
    // below use the shifted band.
    if (EngineMessageState().OptocoreIDRemap && h.Band >= 128 && h.Band <= 191) h.Band = static_cast<uint16_t>(h.Band + 64);
    const uint16_t type = h.IDlo();
    if (type == OptocoreMessageType && h.Band == OptocoreAddress) {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size() * 4);
        OptocoreReceiveMessage(h.Band, bytes, false);
    }
    // This test stands apart from the type chain below, so a message from this address can also be
    // handled there. data[0] exists because DispatchEngineMessage lets no message through without
    // a data word.
    if (h.Band == VideoLinkAddress && VideoLinkModule(0)) ReceiveVideoLinkAcknowledge(h, data[0]);
    if (type == RackStatusReport) {
        // The loop runs on after a match, as several table entries can carry the same port code.
        // Rack 0, the local I/O, is left out.
        for (int32_t r = 1; r < RackCount; ++r) {
            const tRackRec& rec = Rack(r);
            const bool optocoreBox = h.Band >= 128 && h.Band <= 241 &&
                                     (rec.Kind == 8 || rec.Kind == 9 || rec.Kind == 13 || rec.Kind == 20);
            if (rec.PortCode == h.Band && (rec.StreamCode == AVBStreamCode || optocoreBox)) HandleRackStatus(r, data);
        }
    } else if (type == RackSlotStatusReport) {
        for (int32_t r = 1; r < RackCount; ++r)
            if (Rack(r).Kind == 2 && Rack(r).PortCode == h.Band) HandleRackSlotStatus(r, h.Channel, data[0]);
    } else if (type == EngineChatType) {
        DispatchEngineChatMessage(h.Band, data);
    } else if (type >= FirstRackControlReport && type <= LastRackControlReport) {
        // Only the low six bits number the socket, so channel 0x45 is handled as 5.
        h.Channel &= 0x3F;
        if (type == RackBoxCarrier) {
            std::vector<uint32_t> m(Message.begin(), Message.end());
            // HandleRackBoxCarrier reads its header from the words, so the remapped band and the
            // masked channel have to be written back into a copy. The checksum word is then stale,
            // which does no harm because the handler does not look at it.
            m[2] = h.Band | static_cast<uint32_t>(h.Channel) << 16;
            HandleRackBoxCarrier(m);
        } else {
            HandleRackControlReport(h, data[0]);
        }
    }
}

// The payload may be empty, so at most the first two words are printed and only those that exist.
void ChatLengthError(std::span<const uint32_t> Payload) {
    std::string words;
    for (size_t i = 0; i < std::min<size_t>(2, Payload.size()); ++i) words += FormatText(i ? " %.8x" : "%.8x", Payload[i]);
    EngineReceiveReport("*** Length Error: engine chat message received " + words);
}

// A console command another engine forwards. Only what this console has registered runs, and
// only with a value inside the command's range (where it has one).
void ExecuteRemoteCommand(const std::string& Text) {
    // The sub-command sits at bytes 7 and 8, the ID at 10 and 11, the address at 12 to 15 and the
    // value at 16 to 19. The text must have at least 20 bytes, which the chat length table ensures
    // for kind 7.
    const uint16_t sub = Le16(Text, 7);
    const uint16_t id = Le16(Text, 10);
    uint32_t address = Le32(reinterpret_cast<const uint8_t*>(Text.data() + 12));
    int32_t value = static_cast<int32_t>(Le32(reinterpret_cast<const uint8_t*>(Text.data() + 16)));
    const tCommandRec* command = CommandList().Find(id, sub);
    if (!command || !command->Process) {
        EngineReceiveReport("*** Remote console command " + std::to_string(id) + "/" + std::to_string(sub) + " refused");
        return;
    }
    // The range is checked on the value as it came, before 65536 is added for the card commands
    // below.
    if (command->MaxValue > command->MinValue && (value < command->MinValue || value > command->MaxValue)) {
        EngineReceiveReport(FormatText("*** Remote console command %d/%d: value %d refused", id, sub, value));
        return;
    }
    if (id == AudioIOCommandID && (sub == 21 || sub == 22)) {
        // The other console names the card by its rack's port and kind: find that rack here.
        // Without one the word stays as it came, and the command's own checks refuse it.
        const uint8_t portType = static_cast<uint8_t>(address >> 24), portNumber = static_cast<uint8_t>(address >> 16);
        // The address word holds port type, port number, rack kind and card index from its high
        // byte to its low one. An index above 15 ends the search before it starts.
        const uint8_t kind = static_cast<uint8_t>(address >> 8), index = static_cast<uint8_t>(address);
        int32_t rack = -1;
        for (int32_t r = 1; r < RackCount && rack < 0 && index <= 15; ++r) {
            const tRackRec& rec = Rack(r);
            if (rec.PortCode != 0 && rec.PortClassByte == portType && rec.PortIndexByte == portNumber && rec.Kind == kind)
                rack = r;
        }
        // Index 0 to 7 maps to the input side and 8 to 15 to the output side, with the same
        // numbers HandleRackControlReport uses as channel types. For rack 3, index 2 gives 31 *
        // 256 + 16 = 7952 and index 10 gives 81 * 256 + 16 = 20752.
        if (rack >= 0)
            address = index >= 8 ? static_cast<uint32_t>((rack + 78) * 256 + (index - 8) * 8)
                                 : static_cast<uint32_t>((rack + 28) * 256 + index * 8);
        // Marked as from another engine: it reaches the console network, not the engines again.
        CommandList().Execute(id, sub, static_cast<int32_t>(address), value + 65536, true);
        return;
    }
    CommandList().Execute(id, sub, static_cast<int32_t>(address), value, false);
}

} // namespace

// The state is created at the first call, so it does not depend on the order in which the
// program's static objects are set up.
tEngineDispatchState& EngineDispatchState() {
    static tEngineDispatchState s;
    return s;
}

void ResetEngineDispatch() { EngineDispatchState() = tEngineDispatchState{}; }

void DispatchEngineMessage(std::span<const uint32_t> Message) {
    if (Message.size() < 5) return;
    const size_t n = Message[0] & 0xFF;
    // N is the low byte of word 0 and counts all words but the checksum. At least 4 means one data
    // word or more, so the handlers may read data[0] unchecked. With N = 4, words 0 to 2 are the
    // header, word 3 is data and word 4 the checksum.
    if (n < 4 || n + 1 > Message.size()) return;
    // Words after the checksum are cut off here, so the handlers can take the size of the span as
    // the message's own.
    Message = Message.first(n + 1);
    const std::span<const uint32_t> data = Message.subspan(3, n - 3);
    const tEngineHeader h = EngineMessageHeader(Message);
    const uint16_t type = h.IDlo();
    switch (h.Module) {
    case 0:
        if (h.Parameter == 9) HandleClockFlags(h);
        break;
    case 9:
    case 10:
        if (type == SocketOverOutputs || type == SocketOverInputs) HandleSocketOver(h, data[0]);
        break;
    case 11: DispatchModule11(h, Message, data); break;
    case 12:
        if (type == MeterCountAck) DMAList().ReceiveMeterCountAck(data[0]);
        else if (type == MeterBlock) DMAList().StreamerBlock(data, Message[2], static_cast<int32_t>(n - 3));
        break;
    case 18:
        if (type == FXResourceReport) HandleFXResources(h, data);
        break;
    default: break;
    }
}

void DispatchEngineChatMessage(uint16_t Source, std::span<const uint32_t> Payload) {
    if (Payload.empty()) {
        ChatLengthError(Payload);
        return;
    }
    // The first word holds the kind in its low half and the text's byte count in its high half:
    // 0x00140007 is kind 7 with 20 bytes, which takes five more words.
    const uint16_t kind = static_cast<uint16_t>(Payload[0] & 0xFFFF);
    const size_t length = Payload[0] >> 16;
    // The length must fit the bytes that came, and what the kind reads must lie inside it.
    const size_t received = (Payload.size() - 1) * 4;
    // Kinds without an entry keep this 1, so an empty text is refused whatever its kind.
    size_t needed = 1;
    for (const auto& k : ChatKindLengths)
        if (k.Kind == kind) needed = k.Bytes;
    if (length < needed || length > 255 || length > received) {
        ChatLengthError(Payload);
        return;
    }
    // The text is binary for many kinds and may hold zero bytes; its length alone bounds it, and
    // the padding of the last word is left behind.
    std::string text(length, '\0');
    std::memcpy(text.data(), &Payload[1], length);
    const auto b = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    switch (kind) {
    case 1: ServiceLinkCalls().ReceiveChat(Source, text); break;
    case 2: {
        auto& s = OptocoreState();
        // A remap under way or just done is not started again: a peer cannot keep the
        // console remapping.
        if (s.OptocoreRemapPending || OptocoreRemapBusy()) break;
        // Set before the remap is started, so that a second request arriving meanwhile ends at the
        // test above.
        s.OptocoreRemapPending = true;
        FormCalls().ShowInformation("Remapping Optocore\r\nOptocore is being remapped by engine ID " +
                                        std::to_string(b(0) + 1),
                                    0);
        AudioIOLinkCalls().RemapOptocore(0);
        break;
    }
    case 3: OptocoreMarkForUpdate(255, 255); break;
    case 4: ReceiveApplicationRunning(static_cast<uint8_t>(OptocoreIDLoop(Source)), b(1), b(2)); break;
    case 5: ReceivePollingTimeslice(b(0), b(1), b(2) != 0); break;
    case 6: OptocoreReceiveMessage(Source, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), true); break;
    case 7: ExecuteRemoteCommand(text); break;
    case 9: AudioIOLinkCalls().SendRackCardList(b(0), b(1)); break;
    // substr throws when its offset lies past the end; the minimum of 3 bytes here, and of 4 for
    // kind 12, keeps it inside and leaves at least one character of text.
    case 10: AudioIOLinkCalls().AddReportedRack(b(0), b(1), text.substr(2)); break;
    case 11: AudioIOLinkCalls().SendRackIdentities(b(0), b(1), b(2)); break;
    case 12: AudioIOLinkCalls().RenameReportedRack(b(0), b(1), b(2), text.substr(3)); break;
    case 13:
    case 14: {
        // Engine port IDs are bytes: a wider source is no device port.
        if (Source > 255) break;
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        ReceivePortMessage(static_cast<uint8_t>(Source), static_cast<uint8_t>(kind), bytes);
        // Kind 14 goes to the port's own receiver first and then to the socket controllers; kind
        // 13 stops after the first.
        if (kind == 14) HandlePortControlReport(Source, bytes);
        break;
    }
    default: break;
    }
}

// Finds the rack and socket behind an over report in one of three ways: the local port is rack 0,
// bands 16 and 17 are resolved by a slot search, and other bands up to 255 are looked up as ports.
// The result then leads to the channel's over indicator.
void HandleSocketOver(const tEngineHeader& Header, uint32_t Value) {
    const bool outputs = Header.IDlo() == SocketOverOutputs;
    int32_t rack = -1, socket = Header.Channel & 0xFF;
    if (Header.Band == LocalIOPortCode) rack = 0;
    else if (Header.Band == 16 || Header.Band == 17) {
        // The search gets the whole channel number, not the low byte taken above, and supplies
        // both the rack and the socket.
        if (outputs) FindOptocoreOutputSlot(Header.Band - 16, Header.Channel, rack, socket);
        else FindOptocoreInputSlot(Header.Band - 16, Header.Channel, rack, socket);
    } else if (Header.Band <= 255) {
        // The second port of a dual-port rack reports its sockets above the first half.
        rack = RackOnPort(static_cast<uint8_t>(Header.Band));
    }
    if (rack < 0 || rack >= RackCount) return;
    const tRackRec& r = Rack(rack);
    // With a StreamCode of 56, socket 3 reported by the second port becomes 28 + 3 = 31.
    if (rack > 0 && r.PortClassByte == 2 && r.PortCode + 1 == Header.Band && (r.State & rsDualPort))
        socket += r.StreamCode / 2;
    // A socket above 255 would carry into the port byte of the channel ID built below and address
    // another port.
    if (socket < 0 || socket > 255) return;
    const uint8_t port = outputs ? OutputPortOfRack(rack) : InputPortOfRack(rack);
    const auto id = static_cast<uint16_t>(port * 256 + socket);
    if (SocketType(id) == 27) return;
    tConsole* console = Console();
    tChannel* channel = console ? console->FindChannelID(id) : nullptr;
    if (!channel || channel->Count() == 0) return;
    // The indicator is looked for on the channel's first module only. A channel without one still
    // gets its over signalled.
    if (tController* over = channel->Items(0)->FindController(0, SocketOverParameter))
        over->SetFromSurfaceNow(false, static_cast<float>(Value));
    SignalOver(*channel, Value != 0);
}

// A first word of 0 takes the rack off line; any other stores the report. The start-up steps at
// the end run only on the change from off line to on line, so the regular reports of a present
// rack just refresh its status and its cards.
void HandleRackStatus(int32_t RackIndex, std::span<const uint32_t> Data) {
    if (RackIndex < 1 || RackIndex >= RackCount || Data.empty()) return;
    tRackRec& r = Rack(RackIndex);
    tConsole* console = Console();
    // Must be read before the presence bit is set below, or no report would count as the rack
    // coming on line.
    const bool wasOnLine = r.State & rsPresent;
    if (Data[0] == 0) {
        // A rack that is already off line stops here, so repeated zero reports do not restart the
        // counters.
        if (!wasOnLine) return;
        r.Status.fill(0);
        if (auto& volts = IOServices().RackVoltages) volts->ClearVoltages(r.PortClassByte, r.PortIndexByte);
        // Only presence is withdrawn; rsLinked stays set.
        r.State &= static_cast<uint8_t>(~rsPresent);
        if (console) SwitchRackTallying(*console, RackIndex, false);
        // The counters cover all racks together, so one rack going off line restarts the count for
        // every rack.
        EngineDispatchState().RackReportCount = 0;
        EngineDispatchState().OnLineRackReportCount = 0;
        return;
    }
    r.State |= rsLinked | rsPresent;
    std::array<uint16_t, 8> oldSlots{};
    // The slot words at 110 to 122 have to be saved before UpdateRackStatus takes in the new
    // report; the comparison below needs the old ones.
    for (int32_t s = 1; s <= 7; ++s) oldSlots[static_cast<size_t>(s)] = r.StatusWord(static_cast<size_t>(108 + 2 * s));
    std::vector<uint8_t> bytes(Data.size() * 4);
    std::memcpy(bytes.data(), Data.data(), bytes.size());
    UpdateRackStatus(RackIndex, bytes);
    for (int32_t s = 1; s <= 7; ++s) {
        const uint8_t card = OptocoreSlotCardType(RackIndex, s);
        // A card of type 10 or 11 in a slot whose word was 0 has newly appeared. This is done
        // ahead of the on-line test, so it also covers a card that turns up in a rack already
        // present.
        if (oldSlots[static_cast<size_t>(s)] == 0 && (card == 10 || card == 11) && console)
            ExchangeCardTallys(*console, RackIndex, s);
    }
    if (wasOnLine) return;
    if (r.Kind == 8 || r.Kind == 9) {
        // A box that came on line starts afresh and is asked for its names.
        ClearRackBoxSendFiFo(RackIndex);
        KPXSendNameRequest(RackIndex);
    }
    if (!console) return;
    // Tallying stays off while the rack is initialised and sent its tallies, and is switched on as
    // the last step.
    SwitchRackTallying(*console, RackIndex, false);
    if (r.ConnectMode == 2) {
        InitialiseRack(*console, RackIndex);
        SendRackTallys(*console, RackIndex);
    }
    // Blocks the caller for half a second on a console that is not the audio master, so nothing
    // else this thread handles moves on meanwhile.
    if (!IOServices().AudioMaster) SleepMs(500);
    SwitchRackTallying(*console, RackIndex, true);
}

// Sockets 0 to 55 stand for seven cards of eight, and 56 to 61 for single bits of the rack's own
// state.
void HandleRackSlotStatus(int32_t RackIndex, uint16_t Socket, uint32_t State) {
    if (RackIndex < 0 || RackIndex >= RackCount || State > 2 || Socket > 61) return;
    tRackRec& r = Rack(RackIndex);
    if (Socket < 56) {
        const uint8_t bits = State == 0 ? 0 : State == 1 ? 0x02 : 0x06;
        // Socket 20 belongs to card 20 / 8 = 2, and its input and output entries get the same
        // bits. The mask leaves the other flags alone.
        for (tRackCardSlot* slot : {&r.InputCards[Socket / 8], &r.OutputCards[Socket / 8]})
            slot->Flags = static_cast<uint8_t>((slot->Flags & ~0x06) | bits);
    } else {
        // Socket 56 gives bit 2 and socket 61 bit 7, so bits 0 and 1 are out of reach here. State
        // 1 clears the bit just as 0 does.
        const auto bit = static_cast<uint8_t>(1u << (Socket - 54));
        if (State == 2) r.State |= bit;
        else r.State &= static_cast<uint8_t>(~bit);
    }
    tUpward<tAudioIOPanelCalls>::Get().GetCardValues();
}

void HandleRackBoxCarrier(std::span<const uint32_t> Message) {
    const size_t n = Message[0] & 0xFF;
    if (n < 4 || n + 1 > Message.size()) return;
    const tEngineHeader h = EngineMessageHeader(Message);
    const int32_t rack = FindRackOfPort(static_cast<uint8_t>(h.Band));
    // The lookup above saw only the low byte of the band, so a wider band is dropped here,
    // whatever rack that byte matched.
    if (h.Band > 255 || rack < 1 || rack >= RackCount) return;
    const tRackRec& r = Rack(rack);
    const uint32_t data = Message[3];
    if (r.Kind == 8 || r.Kind == 9) {
        // The first byte counts the bytes after it, hence the 1 added for itself. The other limit
        // keeps the copy inside the data words: with N = 7, a first byte of 5 copies 6 bytes and
        // one of 20 copies 8.
        const size_t count = std::min<size_t>((data & 0xFF) + 1, (n - 3) * 2);
        std::vector<uint8_t> bytes(count);
        std::memcpy(bytes.data(), &Message[3], count);
        ReceiveRackBoxMessage(rack, bytes);
        return;
    }
    const uint8_t kind = static_cast<uint8_t>(data), code = static_cast<uint8_t>(data >> 8);
    const uint8_t item = static_cast<uint8_t>(data >> 16), value = static_cast<uint8_t>(data >> 24);
    const int32_t slot = h.Channel / 8;
    if (kind == 5 && code == 'E' && r.ConnectMode != 0) {
        // This report alone needs a second data word, which takes N = 5.
        if (n < 5) return;
        // Two sockets' pre-pad switches in bits 6 and 7.
        tEngineHeader report = h;
        // The item selects a pair of sockets: channel 8 with item 3 gives 14 for bit 6 and 15 for
        // bit 7. The rest of the header, the parameter included, is passed on as it came.
        report.Channel = static_cast<uint16_t>(h.Channel + item * 2);
        const uint8_t bits = static_cast<uint8_t>(Message[4]);
        for (uint32_t i = 0; i < 2; ++i) {
            HandleRackControlReport(report, (bits >> (6 + i)) & 1);
            ++report.Channel;
        }
    } else if (kind == 4 && (code == 64 || code == 65)) {
        bool update;
        // Items 'C' and 'k' are taken in every mode. Otherwise the audio master in mode 2 takes
        // code 65 only, and in the remaining cases any mode but 0 will do.
        if (item == 'C' || item == 'k') update = true;
        else if (r.ConnectMode == 2 && IOServices().AudioMaster) update = code == 65;
        else update = r.ConnectMode != 0;
        if (update) AudioIOLinkCalls().DecodeHDSDIStatus(rack, slot, item, value);
    }
}

// Rack r has channel type 28 + r for inputs and 78 + r for outputs, so rack 3 gives 31 or 81. The
// local I/O uses two types, 28 or 78 for its first 24 channels and 27 or 77 for the rest.
void HandleRackControlReport(const tEngineHeader& Header, uint32_t Value) {
    tControlID a;
    a.Parameter = Header.Parameter;
    const bool outputs = IsOutputSocketParameter(Header.Parameter);
    const uint8_t base = outputs ? 77 : 27;
    a.Module = outputs ? OutputSocketEngineModule : InputSocketEngineModule;
    const int32_t rack = Header.Band == LocalIOPortCode ? 0
                         : Header.Band <= 255 ? FindRackOfPort(static_cast<uint8_t>(Header.Band))
                                              : -1;
    if (rack < 0 || rack >= RackCount) return;
    const tRackRec& r = Rack(rack);
    uint32_t channel = Header.Channel;
    if (rack > 0) {
        if ((r.Kind == 4 || r.Kind == 7) && a.Parameter == 129) a.Parameter = 137;
        a.ChannelType = static_cast<uint8_t>(base + rack + 1);
    } else if (channel < 0x18) {
        a.ChannelType = base + 1;
    } else {
        a.ChannelType = base;
        // Channels 24 and 25 become outputs 2 and 3, or input 5 for both; 26 and 27 become 0 and
        // 1; anything higher falls back to 0.
        if (channel <= 0x19) channel = outputs ? channel - 22 : 5;
        else if (channel <= 0x1B) channel -= 26;
        else channel = 0;
    }
    if (channel > 255) return;
    a.Channel = static_cast<uint8_t>(channel);
    SetControllerFromEngine(a, Value);
    // Counts the report whether or not a controller took the value.
    if (r.State & rsPresent) ++EngineDispatchState().OnLineRackReportCount;
    else ++EngineDispatchState().RackReportCount;
}

// The word is read in one of three ways: as the bits of a float for an input gain, as an inverted
// switch for a controller whose unit is "-", and as a signed integer otherwise.
void SetControllerFromEngine(const tControlID& Address, uint32_t Value) {
    tConsole* console = Console();
    if (!console || !SocketRackConnected(Address.IDhi())) return;
    tController* c = console->FindControllerID(Address);
    if (!c) return;
    float value;
    if (Address.Module == InputSocketEngineModule && Address.Parameter == SocketGainParameter) {
        // The bits are reinterpreted, not converted: 0x41200000 is a gain of 10.
        value = std::bit_cast<float>(Value);
        if (auto* m = dynamic_cast<tInputSocketModule*>(c->Parent)) {
            // The console asked for a gain: reports are ignored until the rack confirms it.
            auto& calls = ServiceLinkCalls();
            if (calls.DiagnosticsTraceOpen())
                calls.AddDiagnosticsTrace(FormatText("%d %x %d %g %g", Address.Channel, Address.Parameter,
                                                     m->GainTallyPending ? 1 : 0, static_cast<double>(value),
                                                     static_cast<double>(m->GainSent)));
            // Only a report exactly equal to the gain sent ends the wait, and that report passes
            // on to the controller. Others are dropped until then, so an older value cannot
            // overwrite the one just set.
            if (value == m->GainSent) m->GainTallyPending = false;
            if (m->GainTallyPending) return;
        }
    } else if (c->Lib && c->Lib->Units.str() == "-") {
        value = Value == 0 ? 1.0f : 0.0f;
    } else {
        // The step through int32_t keeps the sign: 0xFFFFFFFF becomes -1.
        value = static_cast<float>(static_cast<int32_t>(Value));
    }
    // An unchanged value is not set again, so repeated reports cause no further work.
    if (value != c->OutputValue) c->SetFromSurfaceNow(true, value);
}

// The record holds its kind, the parameter, a 16-bit channel and a 32-bit value, low bytes first.
// It is recast as a module 11 header with the source as its band, so it follows the path of a
// report from the engine itself, but without the six-bit channel mask.
void HandlePortControlReport(uint16_t Source, std::span<const uint8_t> Data) {
    if (Data.size() < 8 || Data[0] != PortControlReportKind) return;
    const uint8_t parameter = Data[1];
    const uint16_t channel = static_cast<uint16_t>(Data[2] | Data[3] << 8);
    uint32_t value = Le32(&Data[4]);
    // This parameter arrives with the opposite sense: 0 is passed on as 1, and 1 as 0.
    if (parameter == 0x90) value = 1 - value;
    tEngineHeader h;
    InitEngineHeaderBytes(parameter, 11, Source, h, 0, channel);
    HandleRackControlReport(h, value);
}

// The initialiser does the registering while the program's static objects are set up; the bool
// itself is not read.
[[maybe_unused]] const bool EngineDispatchResetRegistered = RegisterUnitReset("EngineDispatch", &ResetEngineDispatch);

} // namespace zx
