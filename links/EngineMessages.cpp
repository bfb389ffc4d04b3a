/*
 * Builds the messages that go to the engine, numbers and sends them, and formats traffic for the
 * log. BuildEngineMessage lays out header and data and leaves the checksum open; PostEngineMessage
 * then writes the sequence number, the checksum after it, and passes the words on.
 * ResyncEngineMessages does these steps itself, because it restarts the numbering. The sequence
 * counter, the awaited acknowledge and the log switches live in one shared state, and the meter
 * calls are handed to the meter lists.
 */
#include "links/EngineMessages.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "links/EngineMessenger.h"
#include "links/KPXCards.h"
#include "links/Metering.h"
#include "platform/Exceptions.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// Indexed by module number; an empty entry is a module without a name. The test for 29 in
// EngineMessageLogLine must change together with the size of this table.
const char* const ModuleNames[30] = {"system", "input", "deq", "dyn", "bussing", "fx sends", "graphic eq", "matrixA",
                                     "monitorB", "i/o route", "path", "i/o device", "meters", "", "", "", "fader", "eq",
                                     "fx control", "channel delay", "mix minus", "", "tamblor pre-amp", "tamblor filters",
                                     "tamblor eq", "tamblor comp", "tamblor gate", "", "cargo rack", "listen matrix"};

// Numbers without a name give an empty text, so the log line simply ends after the module.
const char* ParameterName(uint8_t p) {
    switch (p) {
    case 0: return "signal source";
    case 1: return "input trim";
    case 2: return "eq bypass";
    case 3: return "band bypass";
    case 4: return "band type";
    case 5: return "band frequency";
    case 6: return "band q";
    case 7: return "band gain";
    case 8: return "delay";
    case 9: return "makeup gain";
    case 10: return "range";
    case 11: return "dyn mode";
    case 12: return "dyn meters";
    case 13: return "hysteresis";
    case 14: return "threshold";
    case 15: return "knee";
    case 16: return "ratio";
    case 17: return "attack";
    case 18: return "release";
    case 19: return "hold";
    case 20: return "link select";
    case 21: return "link create";
    case 22: return "key select";
    case 23: return "key listen";
    case 24: return "mon mode";
    case 26: return "tube bias";
    case 27: return "tube drive";
    case 32: return "structure";
    case 33: return "fader";
    case 34: return "mute";
    case 35: return "pan coeff";
    case 36: return "node coeff";
    case 37: return "node mute";
    case 38: return "node mode";
    case 40: return "nodal proc";
    case 43: return "mix-minus";
    case 50: return "tx madi chans";
    case 51: return "rx madi chans";
    case 52: return "i/o route";
    case 53: return "limiter release";
    case 54: return "osc frequency";
    case 55: return "osc level";
    case 60: return "output trim";
    case 61: return "output mute";
    case 65: return "limiter input";
    case 71: return "comp mix";
    case 72: return "opto attack";
    case 73: return "opto recovery";
    case 74: return "limiter ratio";
    case 76: return "limiter ratio";
    case 80: return "LA limit switch";
    case 81: return "LA gain";
    case 82: return "peak reduction";
    default: return "";
    }
}

// The message must have at least three words. Word 1 holds sequence, parameter and module from its
// low end, word 2 band and channel: 0x0B150007 is module 11, parameter 21, sequence 7.
tEngineHeader HeaderOf(std::span<const uint32_t> m) {
    tEngineHeader h;
    h.Sequence = static_cast<uint16_t>(m[1] & 0xFFFF);
    h.Parameter = static_cast<uint8_t>((m[1] >> 16) & 0xFF);
    h.Module = static_cast<uint8_t>(m[1] >> 24);
    h.Band = static_cast<uint16_t>(m[2] & 0xFFFF);
    h.Channel = static_cast<uint16_t>(m[2] >> 16);
    return h;
}

// The inverse of HeaderOf. The casts come before the shifts, because a module of 128 or more
// shifted by 24 would not fit a signed int.
uint32_t Word1(const tEngineHeader& h) {
    return h.Sequence | (static_cast<uint32_t>(h.Parameter) << 16) | (static_cast<uint32_t>(h.Module) << 24);
}
uint32_t Word2(const tEngineHeader& h) { return h.Band | (static_cast<uint32_t>(h.Channel) << 16); }

void ShowDebug(const std::string& line) {
    auto& s = EngineMessageState();
    if (s.DebugDisplay) s.DebugDisplay(line);
    else CallMessageProc(line);
}

// The first word of a chat message with 3 bytes of text and kind 4 or 5.
bool IsChatStatus(uint32_t Data) { return Data == 0x30004 || Data == 0x30005; }

} // namespace

tEngineMessageState& EngineMessageState() {
    static tEngineMessageState s;
    return s;
}

void ResetEngineMessages() { EngineMessageState() = tEngineMessageState{}; }

// One flag for the session code and the links: a copy kept here could disagree with it.
bool EngineOffLine() { return Globals().OffLineMode; }

tEngineHeader EngineMessageHeader(std::span<const uint32_t> Message) { return HeaderOf(Message); }

// Adds words 0 to N - 1 and wraps at 32 bits. Word N, the checksum's own place, is not included,
// so it may hold anything while the sum is made.
uint32_t EngineMessageChecksum(std::span<const uint32_t> Message) {
    const size_t n = Message[0] & 0xFF;
    uint32_t sum = 0;
    for (size_t i = 0; i < n && i < Message.size(); ++i) sum += Message[i];
    return sum;
}

// One data word gives N = 4 and five words in all. The last word stays 0, and the sequence is
// whatever the header holds, until the sender fills them in.
std::vector<uint32_t> BuildEngineMessage(const tEngineHeader& Header, std::span<const uint32_t> Data, uint8_t Code) {
    const size_t n = 3 + Data.size();
    std::vector<uint32_t> m(n + 1, 0);
    // N shares this word with the code in the next byte, so Data may have at most 252 words.
    m[0] = EngineMarker | (static_cast<uint32_t>(Code) << 8) | static_cast<uint32_t>(n);
    m[1] = Word1(Header);
    m[2] = Word2(Header);
    std::copy(Data.begin(), Data.end(), m.begin() + 3);
    return m;
}

// Writes into the caller's words, which is why the senders build the message in a variable of
// their own first.
void PostEngineMessage(std::span<uint32_t> Message) {
    auto& s = EngineMessageState();
    // While an acknowledge is awaited the message is dropped, not queued.
    if (!EngineHeaderEmpty(s.AwaitedAcknowledge)) return;
    const size_t n = Message[0] & 0xFF;
    if (n < 3 || n + 1 > Message.size()) return;
    const tEngineHeader h = HeaderOf(Message);
    // Messages of module 11 for bands 32 and 33 go to the rack code as plain bytes. They use up no
    // sequence number and are not logged here.
    if (h.Module == 11 && (h.Band == 32 || h.Band == 33)) {
        std::vector<uint8_t> data((n - 3) * 4);
        if (!data.empty()) std::memcpy(data.data(), &Message[3], data.size());
        RackSendEngineMessage(h, data);
        return;
    }
    // The number 0 is skipped when the counter wraps. After a resync has set the counter to 0, the
    // next message carries 1.
    if (++s.EngineSequence == 0) ++s.EngineSequence;
    Message[1] = (Message[1] & 0xFFFF0000u) | s.EngineSequence;
    // The sum covers word 1, so it can be made only once the sequence number is in place.
    Message[n] = EngineMessageChecksum(Message);
    SendEngineWords(Message.first(n + 1));
    if (EngineMessageLogSelected(Message, true)) LogEngineMessage("  To Eng: ", Message);
}

// A message is logged for any of three reasons: everything but module 12 is wanted, the normal
// selection picks it, or it matches the watched address. The watch works even with both switches
// off.
bool EngineMessageLogSelected(std::span<const uint32_t> Message, bool Sent) {
    const auto& s = EngineMessageState();
    const tEngineHeader h = HeaderOf(Message);
    const uint16_t type = h.IDlo();
    const size_t n = Message[0] & 0xFF;
    const uint32_t data = n > 3 && Message.size() > 3 ? Message[3] : 0;
    if (s.LogAllEngineMessages && h.Module != 12) return true;
    if (s.LogEngineMessages) {
        // Left out of the normal selection are module 11 traffic of bands 13 and 14, the two chat
        // status messages, type 2837 and received meter blocks. The first switch above logs them
        // all the same, apart from module 12.
        const bool excluded = (h.Module == 11 && (h.Band == 13 || h.Band == 14)) ||
                              (type == 2863 && IsChatStatus(data)) || type == 2837 || (!Sent && type == 3096);
        const bool picked = Sent ? (type == 25 || type == 8 || type == 72 || (h.Module != 0 && h.Module != 12))
                                 : type >= 256;
        if (picked && !excluded && !(Sent && h.Module == 12)) return true;
        if (s.LogEngineMeters && h.Module == 12) return true;
    }
    const auto& w = s.EngineLogWatch;
    // The type must match; a watch whose high part is 0 accepts that type from every address.
    if (!EngineHeaderEmpty(w) && w.IDlo() == type && (w.IDhi() == 0 || w.IDhi() == h.IDhi())) return true;
    return false;
}

std::string EngineMessageLogLine(const std::string& Prefix, std::span<const uint32_t> Message) {
    const tEngineHeader h = HeaderOf(Message);
    const size_t n = Message[0] & 0xFF;
    std::string description;
    if (h.Module <= 29) {
        description = std::string(ModuleNames[h.Module]) + " module, ";
        // The parameter names do not apply to modules 0, 11, 12 and 18, which are logged with the
        // module name alone. Parameter 10 has a meaning of its own in module 10.
        if (h.Module != 0 && h.Module != 11 && h.Module != 12 && h.Module != 18 && h.Parameter <= 82)
            description += (h.Module == 10 && h.Parameter == 10) ? "route mux" : ParameterName(h.Parameter);
    }
    // Words past the end read as 0, so a short message can still be formatted.
    auto word = [&](size_t i) { return i < Message.size() ? Message[i] : 0u; };
    const uint32_t code = (Message[0] >> 8) & 0xFF;
    const float f = std::bit_cast<float>(word(3));
    // A single data word is shown both in hex and as a float, 0x3F800000 as 1.000000. A NaN or any
    // other length takes the plain form with two data columns.
    if (n == 4 && !std::isnan(f))
        return Prefix + FormatText("%.2x  %.2x  %.8x %.8x   %.8x  %8f  (%.8x)   ", static_cast<unsigned>(n), code, word(1),
                                   word(2), word(3), static_cast<double>(f), word(n)) +
               description;
    return Prefix + FormatText("%.2x  %.2x  %.8x %.8x   %.8x  %.8x  (%.8x)   ", static_cast<unsigned>(n), code, word(1),
                               word(2), word(3), word(4), word(n)) +
           description;
}

void LogEngineMessage(const std::string& Prefix, std::span<const uint32_t> Message) {
    const auto& s = EngineMessageState();
    const std::string line = EngineMessageLogLine(Prefix, Message).substr(0, 255);
    if (s.LogEngineMessages || s.LogEngineErrors) ShowDebug(line);
    // The prefix decides where the line goes: the two traffic prefixes stay out of the log file,
    // and every other one is written to it. The texts passed by the senders must therefore match
    // these exactly, spaces included.
    if (Prefix != "  To Eng: " && Prefix != "From Eng: ") WriteLogLine(line);
}

void SendEngineCommand(uint8_t Code, const tEngineHeader& Header, uint32_t Value) {
    tEngineHeader h = Header;
    // With the remap on, a band of 200 goes out as 136. Other types keep their band.
    if (EngineMessageState().OptocoreIDRemap && h.IDlo() == 2837 && h.Band > 192) h.Band = static_cast<uint16_t>(h.Band - 64);
    const uint32_t data[] = {Value};
    auto m = BuildEngineMessage(h, data, Code);
    PostEngineMessage(m);
}

void SendEngineChatMessage(uint16_t Destination, uint16_t Kind, const std::string& Text) {
    if (EngineMessageState().OptocoreIDRemap && Destination >= 192) Destination = static_cast<uint16_t>(Destination - 64);
    const std::string text = Text.substr(0, 224);
    const size_t l = text.size();
    // Rounds the length up to a multiple of 16. A text of 20 bytes gives P = 32, so 18 data words
    // and N = 21. An empty text gives P = 0 and two data words.
    const size_t p = (l + 15) / 16 * 16;
    tEngineHeader h;
    InitEngineHeaderAddress(2863, Destination, 0, h, 0);
    // N = P / 2 + 5: word 3, the text from word 4, zero padding up to word N - 1.
    std::vector<uint32_t> data(p / 2 + 2, 0);
    // Length in the high half and kind in the low half, as DispatchEngineChatMessage takes them
    // apart. The length is that of the text after the cut to 224 bytes, without padding.
    data[0] = static_cast<uint32_t>(l << 16) + Kind;
    if (l) std::memcpy(&data[1], text.data(), l);
    auto m = BuildEngineMessage(h, data);
    PostEngineMessage(m);
}

void SendEngineSyncSource(uint32_t Code) {
    // A code of 256 or more carries its value above the low byte: 0x0300 is sent as 3.
    const uint32_t value = Code < 256 ? Code : Code / 256;
    RackSetSyncSource(static_cast<uint8_t>(value));
    tEngineHeader h;
    InitEngineHeader(8, h);
    SendEngineMessage(h, value);
}

void SendEngineSlotEnable(uint16_t Slot, bool Enabled) {
    tEngineHeader h;
    InitEngineHeaderAddress(2844, Slot, 0, h, 0);
    SendEngineMessage(h, Enabled ? 1 : 0);
    auto& set = EngineMessageState().EnabledSlots;
    // Each slot stands for two neighbouring bits: slot 3 changes bits 2 and 3. At the ends one of
    // them falls away, so slot 0 changes bit 0 alone and slot 8 bit 7 alone.
    for (int32_t e : {Slot - 1, static_cast<int32_t>(Slot)}) {
        if (e < 0 || e > 7) continue;
        if (Enabled) set = static_cast<uint8_t>(set | (1u << e));
        else set = static_cast<uint8_t>(set & ~(1u << e));
    }
}

void SetEngineMode25(uint8_t Mode) {
    EngineState().ModeByte = Mode;
    tEngineHeader h;
    InitEngineHeader(25, h);
    // The engine gets the mode counted from 1, while ModeByte keeps it counted from 0.
    SendEngineMessage(h, static_cast<uint32_t>(Mode) + 1);
}

// Sends directly instead of through PostEngineMessage, so an awaited acknowledge does not hold it
// back and the counter is left at 0.
void ResyncEngineMessages() {
    if (EngineOffLine()) return;
    auto& s = EngineMessageState();
    s.EngineSequence = 0;
    tEngineHeader h;
    InitEngineHeader(21, h);
    const uint32_t data[] = {1};
    auto m = BuildEngineMessage(h, data);
    // One data word makes N = 4, so word 4 is the checksum's place.
    m[4] = EngineMessageChecksum(m);
    SendEngineWords(m);
    if (s.LogEngineMessages) LogEngineMessage("  To Eng: ", m);
    s.ResyncSent = true;
}

void tEngineMessageServices::SendMessage(const tEngineHeader& Header, uint32_t Value) {
    const uint32_t data[] = {Value};
    auto m = BuildEngineMessage(Header, data);
    PostEngineMessage(m);
}

void tEngineMessageServices::SendMessage8(const tEngineHeader& Header, const std::array<uint8_t, 8>& Data) {
    SendData(Header, Data);
}

void tEngineMessageServices::SendData(const tEngineHeader& Header, std::span<const uint8_t> Data) {
    // Rounds up to whole words and fills the rest with zeros: 5 bytes travel as two words, and the
    // receiver cannot tell the padding from data.
    std::vector<uint32_t> words((Data.size() + 3) / 4, 0);
    if (!Data.empty()) std::memcpy(words.data(), Data.data(), Data.size());
    auto m = BuildEngineMessage(Header, words);
    PostEngineMessage(m);
}

// This and the next three calls reach the same lists that DispatchEngineMessage feeds with count
// acknowledges and meter blocks.
void tEngineMessageServices::AddMeter(tController& Meter) { DMAList().AddMeter(Meter); }

void tEngineMessageServices::RemoveMeter(tController& Meter) { DMAList().RemoveMeter(Meter); }

void tEngineMessageServices::ChangeMeter(tController& Meter, const tEngineHeader& SignalSource) {
    DMAList().ChangeMeter(Meter, SignalSource);
}

void tEngineMessageServices::ChangeAudioID(const tEngineHeader& OldID, const tEngineHeader& NewID) {
    DMAList().ChangeAudioID(OldID, NewID);
}

// Hooks the reset in during static initialisation; nothing needs to read the bool.
[[maybe_unused]] const bool EngineMessagesResetRegistered = RegisterUnitReset("EngineMessages", &ResetEngineMessages);

} // namespace zx
