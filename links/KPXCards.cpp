/*
 * Turns console settings and engine messages into checksummed messages for the cards in the two
 * slots, and keeps each card's state. Senders build a payload that starts with a code byte and
 * pass it to RackSendMessage, which frames it for the card's messenger; engine messages are first
 * packed into word frames, Dante records into DNTE frames. RackReceiveMessage checks what comes
 * back and stores the Klang items. RackUpdateStatus carries card changes into the rack table, and
 * RackAttach has to set RackIndex first for that to reach a rack. The shared state holds the
 * logging switch and the published sample rates.
 */
#include "links/KPXCards.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "links/EngineMessages.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// An empty slot is a null entry, so loops over the cards test each one.
std::array<std::unique_ptr<tKPXCard>, KPXSlotCount>& Cards() {
    static std::array<std::unique_ptr<tKPXCard>, KPXSlotCount> c;
    return c;
}

tKPXState& KPXCardsState() {
    static tKPXState s;
    return s;
}

void ResetKPXCards() {
    for (auto& c : Cards()) c.reset();
    KPXCardsState() = tKPXState{};
}
[[maybe_unused]] const bool KPXCardsResetRegistered = RegisterUnitReset("KPXCards", &ResetKPXCards);

// The length byte holds payload plus 1 and the checksum adds one more, so 253 bytes of payload
// make a message of 255 bytes.
constexpr size_t MaxPayload = 253;
constexpr uint8_t DanteMessageCode = 65;
constexpr uint8_t DanteVersion = 2;
constexpr uint8_t DanteSlotCommand = 32;

// The card's own numbering of a few socket types.
uint8_t DanteSocketType(uint32_t SocketType) {
    // The listed types would come out differently from the mask: 85 & 127 is still 85, but the
    // card expects 80. Types of 128 and above lose their top bit.
    switch (SocketType) {
        case 22: return 2;
        case 51: return 47;
        case 85: return 80;
        default: return static_cast<uint8_t>(SocketType & 127);
    }
}

// "DNTE", the body length most significant byte first, 0, 1, the body.
std::vector<uint8_t> DanteFrame(std::span<const uint8_t> Body) {
    // gcc 12 at -O3 takes the few bytes the vector holds before the inlined insert grows it for the room the
    // copy goes to, and warns of a copy past them.
#include "platform/GccFalseCopyAndReadWarningsBegin.h"
    // An 8-byte body gets the header D, N, T, E, 0, 8, 0, 1, making 16 bytes in all.
    std::vector<uint8_t> f = {'D', 'N', 'T', 'E', static_cast<uint8_t>(Body.size() >> 8),
                              static_cast<uint8_t>(Body.size() & 0xFF), 0, 1};
    f.insert(f.end(), Body.begin(), Body.end());
#include "platform/GccFalseWarningsEnd.h"
    return f;
}

template <class T> void SetSlotValue(tKPXCard& Card, int32_t Socket, T KPXSlotRec::*Field, T Value) {
    KPXSlotRec* s = RackSlotRecord(Card, Socket);
    // An equal value leaves the record unmarked. The mark stays until RackSendDanteSlot sends the
    // record; the setters themselves send nothing.
    if (!s || s->*Field == Value) return;
    s->*Field = Value;
    s->Changed = 1;
}

// Text up to its first zero byte.
std::string KlangText(std::span<const uint8_t> Data) {
    const auto end = std::find(Data.begin(), Data.end(), uint8_t{0});
    return std::string(Data.begin(), end);
}

// High byte first, so 35, 40 is 9000. The caller must make sure that At + 1 lies inside the data.
uint16_t KPXCardsWord(std::span<const uint8_t> Data, size_t At) { return static_cast<uint16_t>(Data[At] << 8 | Data[At + 1]); }

// The item's data into Info; false (nothing stored) when there are too few bytes.
bool StoreKlangItem(tKlangInfo& Info, uint8_t Item, std::span<const uint8_t> Data, int32_t& Code) {
    // Indexed by item less 96, so the caller has to keep Item within 96 to 101. These are minimum
    // sizes: extra bytes are ignored, and the two texts may be empty.
    static constexpr size_t need[] = {26, 0, 0, 3, 1, 4};   // items 96..101
    if (Data.size() < need[Item - kiDHCPUsage]) return false;
    switch (Item) {
    case kiDHCPUsage: {
        auto at = Data.begin();
        using tBytes = std::span<uint8_t>;
        // The parts lie back to back in the message in this order; reordering the list would put
        // addresses into the wrong fields.
        for (tBytes part : {tBytes(Info.Network), tBytes(Info.DynamicAddress), tBytes(Info.DynamicMask),
                            tBytes(Info.DynamicGateway)}) {
            std::copy_n(at, part.size(), part.begin());
            at += static_cast<ptrdiff_t>(part.size());
        }
        break;
    }
    case kiSerialNumber: Info.SerialNumber = KlangText(Data); break;
    case kiDeviceName: Info.DeviceName = KlangText(Data); break;
    case kiVersion: std::copy_n(Data.begin(), 3, Info.Version.begin()); break;
    // This item changes nothing in Info; its byte travels through Code to the card's OnKlangItem
    // callback.
    case kiWriteLog: Code = Data[0]; break;
    case kiControlPorts:
        Info.SendPort = KPXCardsWord(Data, 0);
        Info.ReceivePort = KPXCardsWord(Data, 2);
        break;
    default: return false;
    }
    return true;
}

} // namespace

std::array<std::unique_ptr<tKPXCard>, KPXSlotCount>& KPXCards() { return Cards(); }

// Null stands both for a slot number out of range and for an empty slot.
tKPXCard* KPXCard(int32_t Slot) { return Slot >= 0 && Slot < KPXSlotCount ? Cards()[size_t(Slot)].get() : nullptr; }

KPXSlotRec* RackSlotRecord(tKPXCard& Card, int32_t Socket) {
    if (Socket < 0 || Socket >= KPXSlotSockets) return nullptr;
    // The table is made on the first request for a valid socket, so null means a bad socket number
    // and nothing else.
    if (!Card.SlotTable) Card.SlotTable = std::make_unique<tKPXSlotTable>();
    return &Card.SlotTable->Slots[size_t(Socket)];
}

void RackSetSlotGain(tKPXCard& Card, int32_t Socket, float Value) { SetSlotValue(Card, Socket, &KPXSlotRec::Gain, Value); }
void RackSetSlotSwitch1(tKPXCard& Card, int32_t Socket, uint8_t Value) {
    SetSlotValue(Card, Socket, &KPXSlotRec::Switch1, Value);
}
void RackSetSlotSwitch2(tKPXCard& Card, int32_t Socket, uint8_t Value) {
    SetSlotValue(Card, Socket, &KPXSlotRec::Switch2, Value);
}

void RackSendMessage(tKPXCard& Card, std::span<const uint8_t> Payload) {
    // An oversized payload is dropped whole, not cut, so callers with text of free length must
    // shorten it themselves.
    if (Payload.empty() || Payload.size() > MaxPayload) return;
    // Logged before the messenger test, so the log also shows messages for a card that has no
    // messenger.
    if (KPXCardsState().LogKPXMessages) RackLogMessage(Card, "  to", Payload);
    if (!Card.Messenger) return;
    std::vector<uint8_t> m;
    m.reserve(Payload.size() + 2);
    // The checksum covers the length byte as well: the payload 38, 0 is sent as 3, 38, 0, 41.
    m.push_back(static_cast<uint8_t>(Payload.size() + 1));
    m.insert(m.end(), Payload.begin(), Payload.end());
    uint8_t sum = 0;
    for (uint8_t b : m) sum = static_cast<uint8_t>(sum + b);
    m.push_back(sum);
    Card.Messenger->MessengerSend(m);
}

void RackSendDanteSlot(tKPXCard& Card, int32_t Socket) {
    KPXSlotRec* s = RackSlotRecord(Card, Socket);
    if (!s) return;
    // Fixed point with 8 fraction bits, offset by 32768. Gain 0 gives 32768, and -10.5 gives -2688
    // + 32768 = 30080, sent low byte first as 128, 117. Gains from -128 to just below 128 fit the
    // word.
    const auto gain = static_cast<uint16_t>(static_cast<int32_t>(std::trunc(s->Gain * 256.0f + 32768.0f)));
    // The switches share one byte, the first worth 1 and the second worth 2, so both on gives 3.
    // The gain goes low byte first, unlike the length in the frame's header.
    const uint8_t body[] = {DanteVersion,
                            DanteSlotCommand,
                            static_cast<uint8_t>(Socket),
                            DanteSocketType(s->SocketType),
                            static_cast<uint8_t>(gain & 0xFF),
                            static_cast<uint8_t>(gain >> 8),
                            static_cast<uint8_t>(s->Switch1 + 2 * s->Switch2),
                            0};
    std::vector<uint8_t> payload = {DanteMessageCode, 0};
    const std::vector<uint8_t> frame = DanteFrame(body);
    payload.insert(payload.end(), frame.begin(), frame.end());
    RackSendMessage(Card, payload);
    s->Changed = 0;
}

tKPXState& KPXState() { return KPXCardsState(); }

uint16_t RackMessageID(const tEngineHeader& Header) {
    const uint16_t type = Header.IDlo();
    const uint16_t ch = Header.Channel;
    auto plus = [ch](uint16_t base) { return static_cast<uint16_t>(base + ch); };
    // A run of consecutive types maps to consecutive IDs, for example 3010 to 0x2022. The types
    // using plus have one ID for each channel: 2945 on channel 4 gives 0x4205.
    if (type >= 3008 && type <= 3018) return static_cast<uint16_t>(type - 3008 + 0x2020);
    switch (type) {
    case 2837: return 0x2003;
    case 2843: return 0x21C0;
    case 2846: return 0x202E;
    case 2853: return 0x2D5A;
    case 2856: return plus(0x2101);
    case 2863: return 0x200F;
    case 2875: return 0x201B;
    case 2876: return 0x201C;
    case 2877: return 0x201A;
    case 2878: return 0x2018;
    case 2879: return 0x2019;
    case 2945: return plus(0x4201);
    case 2946: return plus(0x4301);
    case 2947: return plus(0x4401);
    case 2948: return plus(0x4701);
    case 2950: return plus(0x4801);
    case 2954: return plus(0x4C01);
    case 2955: return 0x4D00;
    case 2960: return plus(0x4601);
    case 2963: return plus(0x6201);
    case 2964: return plus(0x6301);
    case 2965: return plus(0x6401);
    case 2972: return plus(0x6A01);
    // Zero marks a type with no rack message; BuildRackFrame refuses it, so nothing is sent for
    // such a type.
    default: return 0;
    }
}

uint16_t RackFrameChecksum(std::span<const uint16_t> Words) {
    uint16_t sum = 0;
    // The sum wraps at 65536, and the cast keeps the low 16 bits after each addition.
    for (uint16_t w : Words) sum = static_cast<uint16_t>(sum + w);
    return sum;
}

bool BuildRackFrame(uint16_t ID, std::span<const uint8_t> Data, std::vector<uint16_t>& Words) {
    // Words is emptied before the tests, so after a refusal it holds nothing from an earlier
    // frame.
    Words.clear();
    if (ID == 0 || Data.size() > RackFrameMaxData) return false;
    const size_t n = Data.size() / 2;
    Words.push_back(ID);
    // The length word is the number of data words plus 2. ID 0x2003 with data 1, 2, 3, 4 gives
    // 0x2003, 4, 0x0201, 0x0403 and the checksum 0x260B.
    Words.push_back(static_cast<uint16_t>(n + 2));
    for (size_t i = 0; i < n; ++i) Words.push_back(static_cast<uint16_t>(Data[2 * i] | (Data[2 * i + 1] << 8)));
    // The checksum covers the ID and length words too, so it must be added after them and all the
    // data.
    Words.push_back(RackFrameChecksum(Words));
    return true;
}

std::vector<uint8_t> BuildRackFrameString(const tEngineHeader& Header, std::span<const uint8_t> Data) {
    std::vector<uint16_t> words;
    std::vector<uint8_t> out;
    if (!BuildRackFrame(RackMessageID(Header), Data, words)) return out;
    for (uint16_t w : words) {
        // Each word leaves low byte first, the order in which the data bytes were paired, so the
        // data comes out as it went in.
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

uint8_t RackMessageChecksum(std::span<const uint8_t> Bytes) {
    uint8_t sum = 0;
    // Kept to 8 bits, so sums wrap at 256. Box messages and received card messages are both tested
    // with this sum.
    for (uint8_t b : Bytes) sum = static_cast<uint8_t>(sum + b);
    return sum;
}

std::string RackMessageName(uint8_t Code) {
    switch (Code) {
    case 2: return "Message Error";
    case 6: return "Reset Defaults";
    case 30: return "KPX Status";
    case 31: return "Corvex Control";
    case 33: return "Sync Source";
    case 35: return "MADI Mode";
    case 36: return "MADI Connection";
    case 37: return "Input SR";
    case 38: return "Card Status";
    case 39: return "Update FPGA";
    case 40: return "Rack Type";
    case 41: return "Rack Slot";
    case 42: return "Rack Code";
    case 43: return "Rack Voltage";
    case 44: return "Control via Audio";
    case 45: return "Input SRC";
    case 50: return "ClearToSend";
    case 51: return "Clock Locked";
    case 52: return "BackPlane SR";
    case 53: return "MADI Port Mode";
    case 55: return "MADI SMUX";
    case 56: return "Skein ID";
    case 58: return "Optocore Channel Count";
    case 60: return "Mic Gain";
    case 61: return "Mic Phantom";
    case 62: return "DX Write Message";
    case 63: return "DX Read Message";
    case 65: return "Dante Message";
    case 70: return "AMM Weight";
    case 71: return "AMM Group";
    case 72: return "AMM Meter";
    case 73: return "AMM Mute";
    case 74: return "AMM Bypass";
    case 75: return "AMM Floor";
    case 76: return "AMM Mix Enable";
    case 77: return "AMM Mix Level";
    case 78: return "AMM Monitor Filters";
    case 81: return "AVB Sample Rate";
    case 82: return "AVB Network Mode";
    case 96: return "Klang IP Address";
    case 97: return "Klang Serial Number";
    case 98: return "Klang Device Name";
    case 99: return "Klang Version";
    case 100: return "Klang Write Log";
    case 101: return "Klang External Control Port";
    // An unlisted code still gives readable text: 7 becomes "7?".
    default: return std::to_string(Code) + "?";
    }
}

void RackLogMessage(const tKPXCard& Card, const std::string& Prefix, std::span<const uint8_t> Payload) {
    if (Payload.empty()) return;
    // Slots are shown from 1 while PortIndex starts at 0. A status request to the first slot reads
    // "to KPX 1: Card Status 0", its bytes in decimal.
    std::string line = Prefix + " KPX " + std::to_string(Card.PortIndex + 1) + ": " + RackMessageName(Payload[0]);
    // gcc 12 at -O3 loses the length of the short texts std::string's inlined copy joins and warns of a copy
    // beyond any object; the texts are a few characters.
#include "platform/GccFalseCopyWarningsBegin.h"
    for (size_t i = 1; i < Payload.size(); ++i) line += " " + std::to_string(Payload[i]);
#include "platform/GccFalseWarningsEnd.h"
    CallMessageProc(line);
}

void RackSendEngineMessage(const tEngineHeader& Header, std::span<const uint8_t> Data) {
    const uint16_t port = Header.Band;
    if (port != KPXFirstPortID && port != KPXFirstPortID + 1) return;
    tKPXCard* card = KPXCard(port - KPXFirstPortID);
    if (!card) return;
    // The sync mode is not forwarded as a frame: its first data byte is kept in the card and
    // becomes several card messages. The return stops it from being sent a second time in the
    // general form.
    if (Header.IDlo() == 2843) {
        if (!Data.empty()) RackSetSyncMode(*card, Data[0]);
        return;
    }
    std::vector<uint8_t> frame = BuildRackFrameString(Header, Data);
    if (frame.empty()) return;
    // The whole word frame travels as the data of one card message, behind the code and a 0.
    std::vector<uint8_t> payload = {KPXCorvexControl, 0};
    payload.insert(payload.end(), frame.begin(), frame.end());
    RackSendMessage(*card, payload);
}

void RackSendStatusRequest(tKPXCard& Card) {
    const uint8_t p[] = {38, 0};
    RackSendMessage(Card, p);
}

void RackSetSyncMaster(tKPXCard& Card, bool Flag) {
    Card.SyncMaster = Flag;
    const uint8_t on[] = {33, 1, 0};
    const uint8_t off[] = {33, 0, 255};
    RackSendMessage(Card, Flag ? std::span<const uint8_t>(on) : std::span<const uint8_t>(off));
}

void RackSetSyncSource(uint8_t SyncPortID) {
    for (auto& c : Cards())
        if (c) RackSetSyncMaster(*c, SyncPortID == KPXFirstPortID + c->PortIndex);
}

void RackSendMADIMode(tKPXCard& Card, uint8_t Type) {
    // The value comes from the rack table, so a card without a rack sends nothing here.
    if (Card.RackIndex < 1 || Card.RackIndex > 49) return;
    uint8_t v = Rack(Card.RackIndex).StreamCode;
    // Type 3 sends half the stream code with the top bit added: 56 becomes 28 + 128 = 156. Both
    // ports of the card get the same value.
    if (Type == 3) v = static_cast<uint8_t>(v / 2 + 128);
    for (uint8_t p = 0; p < 2; ++p) {
        const uint8_t m[] = {35, p, 0, v};
        RackSendMessage(Card, m);
    }
}

void RackSendInputSRC(tKPXCard& Card, bool Flag) {
    const uint8_t m[] = {45, 0, static_cast<uint8_t>(Flag ? 1 : 0)};
    RackSendMessage(Card, m);
}

void RackSendMADISMUX(tKPXCard& Card, bool Flag) {
    for (uint8_t p = 0; p < 2; ++p) {
        const uint8_t m[] = {55, p, static_cast<uint8_t>(Flag ? 1 : 0)};
        RackSendMessage(Card, m);
    }
}

void RackSetSyncMode(tKPXCard& Card, uint8_t Type) {
    Card.SyncType = Type;
    RackSendMADIMode(Card, Type);
    RackSendInputSRC(Card, Type != 1);
    // Type 1 follows the console's rate, so 96000 turns it on and 48000 off. Type 2 turns it on at
    // any rate, and other types turn it off.
    RackSendMADISMUX(Card, Type == 1 ? KPXCardsState().ConsoleSampleFrequency >= 80000 : Type == 2);
}

// ---- Racks, requests and card state ----

int32_t FindRackOfPort(uint8_t Port) {
    // The lowest rack number wins when several racks share the port. Racks of kind 0 are unused
    // and skipped, and -1 tells that none was found.
    for (int32_t r = 1; r <= 49; ++r)
        if (Rack(r).Kind != 0 && Rack(r).PortCode == Port) return r;
    return -1;
}

int32_t FindPairedRack(int32_t aRack) {
    if (aRack < 1 || aRack > 49) return -1;
    // Two racks can sit on one port; RackUpdateStatus uses this to keep their states alike. The
    // rack itself is left out, or it would be its own partner.
    for (int32_t r = 1; r <= 49; ++r)
        if (r != aRack && Rack(r).Kind != 0 && Rack(r).PortCode == Rack(aRack).PortCode) return r;
    return -1;
}

void RackAttach(tKPXCard& Card) {
    // RackIndex becomes -1 when no rack uses the port, and the rack-related steps elsewhere test
    // for that. The message is sent to the card either way.
    Card.RackIndex = FindRackOfPort(static_cast<uint8_t>(KPXFirstPortID + Card.PortIndex));
    const uint8_t m[] = {6, 0};
    RackSendMessage(Card, m);
}

void RackSendInitMessages(tKPXCard& Card) {
    // Asks for the items that RackReceiveMessage stores; item 100 is missing because it carries a
    // code to pass on, not a value to keep.
    const std::vector<std::vector<uint8_t>> requests = {{96, 0, 0}, {97, 0}, {98, 0}, {99, 0}, {101, 0}};
    for (const auto& m : requests) RackSendMessage(Card, m);
}

void RackSendName(tKPXCard& Card, uint8_t Index, std::span<const uint8_t, 14> Bytes) {
    // The span's fixed extent guarantees 14 bytes, so the payload has 17 bytes whatever the caller
    // passes.
    std::vector<uint8_t> m = {96, 0, Index};
    m.insert(m.end(), Bytes.begin(), Bytes.end());
    RackSendMessage(Card, m);
}

void RackSendText(tKPXCard& Card, const std::string& Text) {
    std::vector<uint8_t> m = {98, 2};
    // With two bytes in front, at most 251 characters fit; without the cut RackSendMessage would
    // drop a longer text altogether.
    m.insert(m.end(), Text.begin(), Text.begin() + static_cast<ptrdiff_t>(std::min(Text.size(), MaxPayload - 2)));
    RackSendMessage(Card, m);
}

void RackSendWordPair(tKPXCard& Card, uint16_t A, uint16_t B) {
    // Both words go high byte first, as KPXCardsWord reads them: 9000 is sent as 35, 40.
    const uint8_t m[] = {101, 2, 1, uint8_t(A >> 8), uint8_t(A & 0xFF), uint8_t(B >> 8), uint8_t(B & 0xFF)};
    RackSendMessage(Card, m);
}

void RackSetQ(tKPXCard& Card, uint8_t Value) {
    Card.AVBRateSetting = Value;
    const uint8_t m[] = {81, Value};
    RackSendMessage(Card, m);
    // The status is asked for after the setting has been handed over, so the request comes behind
    // the change. RackSetR keeps the same order.
    RackSendStatusRequest(Card);
}

void RackSetR(tKPXCard& Card, uint8_t Value) {
    Card.AVBModeSetting = Value;
    const uint8_t m[] = {82, Value};
    RackSendMessage(Card, m);
    RackSendStatusRequest(Card);
}

void RackSendDanteConfig(tKPXCard& Card) {
    // The network message goes ahead of the configuration request and is left out when the network
    // is not enabled; nothing is sent to turn it off.
    if (KPXCardsState().DanteNetworkEnabled) {
        const uint8_t n[] = {66, 1};
        RackSendMessage(Card, n);
    }
    const uint8_t body[] = {DanteVersion, 39, 0, 0};
    std::vector<uint8_t> m = {DanteMessageCode, 0};
    const std::vector<uint8_t> f = DanteFrame(body);
    m.insert(m.end(), f.begin(), f.end());
    RackSendMessage(Card, m);
}

void RackReceiveMessage(tKPXCard& Card, std::span<const uint8_t> Message) {
    // The size must match exactly, unlike a box message, where extra bytes are cut off. The sum
    // with 1u is done in unsigned int, so a length byte of 255 does not wrap to 0.
    if (Message.size() < 3 || Message[0] + 1u != Message.size() ||
        RackMessageChecksum(Message.first(Message.size() - 1)) != Message.back())
        return;
    // Length and checksum are taken off; at least the item byte remains, because messages under 3
    // bytes were refused.
    const std::span<const uint8_t> payload = Message.subspan(1, Message.size() - 2);
    if (KPXCardsState().LogKPXMessages) RackLogMessage(Card, "from", payload);
    const uint8_t item = payload[0];
    // Other codes end here. The range test also protects the size table in StoreKlangItem, which
    // is indexed by the item.
    if (item < kiDHCPUsage || item > kiControlPorts) return;
    // The item is stored into a copy first, so one that is too short leaves the card's information
    // as it was, and creates none if there was none.
    tKlangInfo info = Card.Klang ? *Card.Klang : tKlangInfo{};
    int32_t code = 0;
    if (!StoreKlangItem(info, item, payload.subspan(1), code)) return;
    if (!Card.Klang) Card.Klang = std::make_unique<tKlangInfo>();
    *Card.Klang = std::move(info);
    // Called after the information is in place, so a handler can read it from the card. The code
    // stays 0 for items other than 100.
    if (Card.OnKlangItem) Card.OnKlangItem(Card.RackIndex, item, code);
}

void RackUpdateStatus(tKPXCard& Card, uint8_t CardType, uint8_t Status, uint32_t StatusWord, const std::string& Name,
                      uint8_t Status2) {
    // These types count as an empty slot from here on, so they also take the branch that marks the
    // rack as not present.
    if (CardType == 28 || CardType == 32 || CardType == 35) CardType = 0;
    const bool hasRack = Card.RackIndex >= 1 && Card.RackIndex <= 49;
    tRackRec* rack = hasRack ? &Rack(Card.RackIndex) : nullptr;
    // Taken before any change, because the partner rack and the status callback below depend on
    // the difference.
    const uint8_t oldBits = rack ? rack->State & (rsLinked | rsPresent) : 0;
    const uint8_t oldType = Card.CardType;
    // Readings, block and Dante records belong to the card that was there before, so a change of
    // type clears them. A repeated status of the same type leaves them alone.
    if (CardType != Card.CardType) {
        Card.CardType = CardType;
        // The I/O screens' rules read the slot's card from the I/O state.
        if (Card.PortIndex < KPXSlotCount) IOServices().KPXCardCode[Card.PortIndex] = CardType;
        RackSendStatusRequest(Card);
        RackClearReadings(Card);
        RackClearBlock(Card);
        RackClearDanteData(Card);
    }
    Card.Status = Status;
    Card.Status2 = Status2;
    Card.CardName = Name.substr(0, KPXCardNameLength);
    Card.StatusWord = StatusWord;
    const bool madi = CardType == 20 || CardType == 24;
    if (CardType != 0) {
        if (rack) {
            const uint8_t k = rack->Kind;
            // Racks of these kinds are not marked linked while their port's published sample rate
            // is 0; a later status, once a rate is known, does it.
            const bool waitsForRate = (k == 25 || k == 33 || k == 47 || k == 49 || k == 51) &&
                                      KPXCardsState().PortSampleRates[rack->PortCode] == 0;
            if (!waitsForRate) rack->State |= rsLinked;
            // Presence does not wait for the rate: kind 47 with a rate of 0 becomes present but
            // not linked. Kinds 25 and 33 need a card of type 20 or 24.
            const bool online = k == 15 || (k >= 41 && k <= 43) || (k >= 45 && k <= 47) || k == 50 || k == 51 ||
                                k == 53 || k == 54 || k == 56 || k == 57 || ((k == 25 || k == 33) && madi);
            if (online) rack->State |= rsPresent;
        }
    } else {
        // Losing the card takes away presence; the linked bit stays set.
        if (rack) rack->State &= static_cast<uint8_t>(~rsPresent);
        Card.SampleRates.fill(0);
        // With the rates zeroed first, this publishes 0 for the port, so racks that wait for a
        // rate wait again when a card returns. The old type is used because the card's own is
        // already 0.
        if (oldType == 20 || oldType == 24) RackPublishSampleRate(Card);
    }
    if (!rack) return;
    const uint8_t newBits = rack->State & (rsLinked | rsPresent);
    // Two racks of these kinds can share a card, so the partner takes over the whole state byte,
    // not just the two bits compared.
    if (newBits != oldBits && (rack->Kind == 51 || rack->Kind == 79)) {
        const int32_t partner = FindPairedRack(Card.RackIndex);
        if (partner > 0) Rack(partner).State = rack->State;
    }
    // Reported last, when card, rack and partner agree, and not for a change of the linked bit
    // alone.
    if (((newBits ^ oldBits) & rsPresent) && Card.OnStatusChanged) Card.OnStatusChanged(Card.RackIndex);
}

void RackSendDefaults(tKPXCard& Card) {
    // Reporting type 0 takes the rack off line by the normal path. That path clears data just on a
    // change of type, so the clearing is repeated below for a slot already empty.
    RackUpdateStatus(Card, 0, 0, 0, std::string(KPXCardNameLength, ' '), 0);
    RackClearReadings(Card);
    RackClearBlock(Card);
    RackClearDanteData(Card);
    RackResetLink(Card);
}

void RackClearReadings(tKPXCard& Card) {
    Card.ReadingsValid = 1;
    Card.Readings.fill(0);
    if (IOServices().RackVoltages) IOServices().RackVoltages->ClearVoltages(5, Card.PortIndex);
}

void RackClearBlock(tKPXCard& Card) {
    // Without a block there is nothing to clear, and the callback is not made either.
    if (!Card.Block) return;
    Card.Block->fill(0);
    if (Card.OnDataCleared) Card.OnDataCleared(Card.RackIndex, 0, 0);
}

void RackClearDanteData(tKPXCard& Card) {
    if (!Card.SlotTable) return;
    // Every record zeroed, as the card's table is, and the name after them.
    for (auto& s : Card.SlotTable->Slots) s = KPXSlotRec{0, 0.0f, 0, 0, 0, 0};
    Card.SlotTable->CardName.clear();
    if (KPXCardsState().LogKPXMessages) CallMessageProc("Clearing Dante6496 Data");
}

void RackResetLink(tKPXCard& Card) {
    Card.NeedsRefresh = 1;
    Card.VersionText.clear();
    // Messages still waiting were meant for the earlier link, so they are dropped instead of being
    // sent after the reset.
    if (Card.Messenger) Card.Messenger->ClearQueues();
}

void RackShowMessenger(tKPXCard& Card, bool Show) {
    if (Card.Messenger) Card.Messenger->ShowWindow(Show);
}

void RackPublishSampleRate(tKPXCard& Card) {
    uint8_t index = Card.RateIndex;
    // An index above 7 leaves the choice to the code: the first rate, or on card types 20 and 24
    // the second when the first is below 30000. Rates 0 and 48000 there publish 48000.
    if (index > 7) index = (Card.CardType == 20 || Card.CardType == 24) && Card.SampleRates[0] < 30000 ? 1 : 0;
    // While the rates are held, the port keeps its last published value.
    if (!KPXCardsState().HoldSampleRates)
        KPXCardsState().PortSampleRates[KPXFirstPortID + Card.PortIndex] = Card.SampleRates[index];
}

void RackNotify(tKPXCard& Card, int32_t Value) {
    if (Card.OnNotify) Card.OnNotify(Value, Card.Readings);
}

bool RackIsAlive(const tKPXCard& Card) {
    // With the engine off line each card counts as alive; otherwise it takes type 20 or 24 and a
    // status of at least 151.
    if (EngineOffLine()) return true;
    return (Card.CardType == 20 || Card.CardType == 24) && Card.Status > 150;
}

uint8_t RackCardSocketType(const tKPXCard& Card) {
    // The rack's own kind comes first, if the card accepts it. Otherwise the card type decides: 38
    // gives 15, and others add 20, so 31 gives 51. An empty slot without an accepted rack leaves
    // 0.
    uint8_t kind = 0;
    if (Card.RackIndex > 0 && Card.RackIndex <= 49 && RackCardAccepts(Card.PortIndex, Rack(Card.RackIndex).Kind))
        kind = Rack(Card.RackIndex).Kind;
    else if (Card.CardType == 38)
        kind = 15;
    else if (Card.CardType != 0)
        kind = static_cast<uint8_t>(Card.CardType + 20);
    // For card types 20 and 24 what is connected overrides the kind found so far. The first
    // connection's mode counts unless it is 0, then the second's.
    if (Card.CardType != 20 && Card.CardType != 24) return kind;
    const uint8_t mode = Card.ConnectionMode[0] ? Card.ConnectionMode[0] : Card.ConnectionMode[1];
    switch (mode) {
        case 1: kind = CanonicalRackKind(Card.ConnectedKind); break;
        case 2: kind = 26; break;
        case 3:
            kind = Card.StreamKind == 56 || Card.StreamKind == 57 || (Card.StreamKind == 28 && Card.StreamFlag) ? 25 : 33;
            break;
        default: kind = 0; break;
    }
    // Here 0 means nothing recognised on the connection, and 33 stands in for it; the early return
    // above can still give 0 for other cards.
    return kind == 0 ? 33 : kind;
}

std::string RackSlotName(tKPXCard& Card) {
    // Asking for the name creates the table when there is none, which is why the card is not
    // const; the caller gets a copy of the text.
    if (!Card.SlotTable) Card.SlotTable = std::make_unique<tKPXSlotTable>();
    return Card.SlotTable->CardName;
}

} // namespace zx
