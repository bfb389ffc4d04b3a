/*
 * Holds the bridge commands and the connection list in one tState and moves OSC and MIDI data
 * between them and UDP sockets. Going out, the Send functions build the bytes and hand them to
 * SendTo, which reports them through Notify. Coming in, Open starts a thread running Receive,
 * which parses a datagram, has RecordFor match it to a command and passes the record to the
 * routine from SetCommandEntry. The senders copy what they need under Lock and release it before
 * sending, because the mutex is not recursive. Connections must be in the list before Open, which
 * reads them once.
 */
#pragma once
// The working side of the command-bridge stand-in: its connection list (laid out as the
// program reads it), its bridge commands, and the UDP sockets through which it talks to the
// devices of a test on 127.0.0.1. Every buffer has a bound: a datagram is at most
// MaxDatagram bytes (longer ones are dropped), a socket's kernel buffer is SocketBuffer bytes.
// Included by the stand-in only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Internal to the stand-in: a copy loaded for another test keeps its own state (a static of
// vague linkage would be shared between the copies).
namespace {
namespace bridge {

inline constexpr size_t MaxDatagram = 2048;
inline constexpr int SocketBuffer = 64 * 1024;
inline constexpr int MaxSockets = 32;

using tConsoleCommandEntry = void(const uint8_t* Record, int32_t Length);
using tNotifyOSC = void(int32_t Kind, const char* Peer, const uint8_t* Data, int32_t Length, int32_t Direction);

// The connection list as the library shares it (92 bytes used); records of 83 bytes.
struct tList {
    // The array and each record in it are freed by the state's destructor, which trusts Count, so
    // Count must not exceed the number of valid record pointers.
    uint8_t** Records = nullptr;
    int32_t Count = 0;
    int32_t Capacity = 0;
    uint16_t ProtocolsInUse = 0;
    uint8_t TabletConnectionEnabled = 0;
    uint8_t Reserved1 = 0;
    uint16_t RossConnectionFlags = 0;
    uint8_t Reserved2[14] = {};
    uint8_t RossName[32] = {};
    uint8_t RossIPAddress[16] = {};
    int32_t RossSendPort = 0;
    int32_t RossReceivePort = 0;
};
// The program reads this memory by offset, so a field added or resized before RossSendPort would
// shift what it sees. The two checked offsets catch such a shift at build time.
static_assert(offsetof(tList, RossName) == 36 && offsetof(tList, RossSendPort) == 84);

// The records are packed and their numbers may lie at unaligned addresses, so the bytes are copied
// rather than read through an int pointer.
inline int32_t I32(const uint8_t* b) {
    int32_t v;
    std::memcpy(&v, b, 4);
    return v;
}
inline uint16_t U16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
// A text field is a length byte followed by its characters. The length is capped at the field's
// capacity, so a length byte of 200 in a 15-character field still yields 15 characters and does
// not read into the next field.
inline std::string Short(const uint8_t* b, size_t Capacity) {
    return std::string(reinterpret_cast<const char*>(b + 1), std::min<size_t>(b[0], Capacity));
}

struct tDevice {
    std::string IPAddress;
    int32_t SendPort, ReceivePort, DeviceID;
    uint16_t Flags;
    uint8_t ProtocolType;
};
// Offsets within an 83-byte record: the address field takes 32 to 47, then come the send port,
// receive port and device ID at 48, 52 and 56, the flags at 60 and the protocol type at 62. The
// result is a copy and stays usable after the lock is released.
inline tDevice DeviceOf(const uint8_t* r) {
    return {Short(r + 32, 15), I32(r + 48), I32(r + 52), I32(r + 56), U16(r + 60), r[62]};
}

// One protocol entry of a command.
struct tEntry {
    int32_t StartChannel = 1, DataType = 0, Flags = 0;
    float Min = 0, Max = 0;
    std::string Send, Receive;
};
// Enabled is reported by CommandList; sending and matching go by the protocol entries and the
// connection's own flags.
struct tCommand {
    bool Enabled = false;
    std::map<int32_t, tEntry> Protocols;   // by protocol type
};
using tKey = std::tuple<uint32_t, int32_t>;   // the control ID's first 4 bytes and its type byte, the group

// Lock guards the list, the commands and the sockets within this code. Notify is atomic instead,
// so that reporting a datagram needs no lock.
struct tState {
    std::mutex Lock;
    tList List;
    // The map order decides which command wins when several patterns match one address: the first
    // four ID bytes as a native integer, then the group, then the type byte. The order of
    // declaration plays no part.
    std::map<std::pair<tKey, uint8_t>, tCommand> Commands;   // (key, channel type byte)
    tConsoleCommandEntry* Entry = nullptr;
    std::atomic<tNotifyOSC*> Notify{nullptr};
    std::vector<int> Sockets;
    // The connection-list position each socket listens for.
    std::vector<int32_t> SocketConnections;
    std::thread Receiver;
    std::atomic<bool> Stop{false};
    // What CueRelayList hands out, built when asked.
    std::vector<std::vector<uint8_t>> ListEntries, ListProtocols;
    std::vector<const uint8_t*> ListAddresses;
    struct {
        const uint8_t* const* Entries;
        int32_t Count;
    } ListBlock{};

    // The library may be unloaded with its connections open: the receiver stops first.
    ~tState() {
        // The thread must have ended before its sockets are closed and before the other members
        // go, because it uses both.
        Stop = true;
        if (Receiver.joinable()) Receiver.join();
        for (int s : Sockets) ::close(s);
        for (int32_t i = 0; i < List.Count; ++i) std::free(List.Records[i]);
        std::free(static_cast<void*>(List.Records));
    }
};
inline tState& State() {
    static tState s;
    return s;
}
inline tList& Connections() { return State().List; }

inline std::pair<tKey, uint8_t> KeyOf(const uint8_t* ID5, int32_t Group) {
    uint32_t first;
    std::memcpy(&first, ID5, 4);
    return {{first, Group}, ID5[4]};
}
// A per-channel command is declared for channel 0 and its band 0: "*" stands for them.
inline tCommand* FindCommand(const uint8_t* ID5, int32_t Group) {
    auto& c = State().Commands;
    auto it = c.find(KeyOf(ID5, Group));
    if (it != c.end()) return &it->second;
    // Bytes 2 and 3 of the ID carry band and channel. With no exact entry for 07 01 00 05 02, the
    // lookup falls back to 07 01 00 00 02. The returned pointer may be used only while the caller
    // holds Lock.
    uint8_t general[5] = {ID5[0], ID5[1], 0, 0, ID5[4]};
    it = c.find(KeyOf(general, Group));
    return it != c.end() ? &it->second : nullptr;
}

inline void Declare(const uint8_t* ID5, int32_t Group) {
    std::lock_guard<std::mutex> g(State().Lock);
    // The index operator creates an empty, disabled command, and leaves an existing one with its
    // protocols as it was.
    State().Commands[KeyOf(ID5, Group)];
}
inline void Enable(const uint8_t* ID5, int32_t Group, bool On) {
    std::lock_guard<std::mutex> g(State().Lock);
    // A command that was not declared is created by this step, so the order of declaring and
    // enabling does not matter.
    State().Commands[KeyOf(ID5, Group)].Enabled = On;
}
inline void Store(const uint8_t* ID5, int32_t Group, int32_t StartChannel, int32_t DataType, float Min, float Max,
                  int32_t Flags, int32_t ProtocolType, const char* Send, const char* Receive) {
    std::lock_guard<std::mutex> g(State().Lock);
    // Replaces the whole entry of this type. Null texts are kept as empty ones, which the senders
    // and matchers treat as having no address.
    State().Commands[KeyOf(ID5, Group)].Protocols[ProtocolType] =
        tEntry{StartChannel, DataType, Flags, Min, Max, Send ? Send : "", Receive ? Receive : ""};
}
inline void DisableAll() {
    std::lock_guard<std::mutex> g(State().Lock);
    for (auto& [key, command] : State().Commands) command.Enabled = false;
}

// ---- OSC ----

inline void Pad(std::string& s) {
    // One zero is added even when the length already divides by four, because OSC texts must be
    // terminated: "abc" grows to 4 bytes and "abcd" to 8.
    s += '\0';
    while (s.size() % 4) s += '\0';
}
// OSC numbers are big-endian, whatever the machine's own order: 1 is written as 00 00 00 01.
inline void Word(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void FloatWord(std::string& s, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Word(s, v);
}
// Arguments must already be in wire form, with texts padded and numbers big-endian. "/a" with tag
// "i" and one number gives 4 + 4 + 4 = 12 bytes.
inline std::string Message(const std::string& Address, const std::string& Tags, const std::string& Arguments) {
    std::string m = Address;
    Pad(m);
    std::string t = "," + Tags;
    Pad(t);
    return m + t + Arguments;
}

struct tOSC {
    std::string Address, Tags;
    size_t ArgumentsAt = 0;
    std::vector<std::string> Texts;
    std::vector<float> Floats;
    std::vector<int32_t> Ints;
};
// A padded text within the message; false when it runs past its end.
inline bool Text(const uint8_t* m, size_t n, size_t& at, std::string& out) {
    // The search for the closing zero is limited to the bytes left, so a message without one is
    // refused instead of read past its end.
    const void* end = at < n ? std::memchr(m + at, 0, n - at) : nullptr;
    if (!end) return false;
    const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(end) - (m + at));
    out.assign(reinterpret_cast<const char*>(m + at), len);
    // Steps over the text, its zero and the padding: a length of 3 moves on by 4, a length of 4 by
    // 8. Padding that is cut off at the end makes the result false.
    at += (len + 4) & ~size_t(3);
    return at <= n;
}
// Accepts a single message whose tags are s, f or i; another tag refuses the whole message, since
// the size of its argument is not known here. An OSC bundle fails at the first check because it
// starts with "#". After false, the output may be partly filled.
inline bool Parse(const uint8_t* m, size_t n, tOSC& o) {
    size_t at = 0;
    if (!Text(m, n, at, o.Address) || o.Address.empty() || o.Address[0] != '/') return false;
    std::string tags;
    if (!Text(m, n, at, tags) || tags.empty() || tags[0] != ',') return false;
    o.Tags = tags.substr(1);
    o.ArgumentsAt = at;
    for (char t : o.Tags) {
        if (t == 's') {
            std::string v;
            if (!Text(m, n, at, v)) return false;
            o.Texts.push_back(v);
        } else if (t == 'f' || t == 'i') {
            // The subtraction cannot wrap, because at never exceeds n once Text has returned true.
            if (n - at < 4) return false;
            const uint32_t v = (uint32_t(m[at]) << 24) | (uint32_t(m[at + 1]) << 16) | (uint32_t(m[at + 2]) << 8) | m[at + 3];
            at += 4;
            if (t == 'f') {
                float f;
                std::memcpy(&f, &v, 4);
                o.Floats.push_back(f);
            } else {
                o.Ints.push_back(static_cast<int32_t>(v));
            }
        } else {
            return false;
        }
    }
    return true;
}

// The bytes of a hex text: blank-separated tokens of one or two digits; "*" and "n" stand for
// the channel's digit, "v" for the value (a whole byte when it stands alone, else one digit).
inline std::string MIDIBytes(const std::string& Hex, int32_t Channel, int32_t Value) {
    std::string out;
    auto digit = [&](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c == '*' || c == 'n' || c == 'N') return Channel & 15;
        if (c == 'v' || c == 'V') return Value & 15;
        return -1;
    };
    size_t i = 0;
    // The result stays within 255 bytes, which is the bound callers of HexToMIDI can rely on for
    // their buffer.
    while (i < Hex.size() && out.size() < 255) {
        if (Hex[i] == ' ') {
            ++i;
            continue;
        }
        // With no further blank, find returns npos, and the minimum turns that into the end of the
        // text.
        const size_t end = std::min(Hex.find(' ', i), Hex.size());
        const std::string token = Hex.substr(i, end - i);
        i = end;
        if (token == "v" || token == "V" || token == "vv") {
            out += static_cast<char>(Value & 0x7F);
            continue;
        }
        int byte = 0;
        // A token of three or more characters, or one with an unknown character, is left out and
        // the following tokens are still read. A single digit counts as a whole byte, so "7" is
        // 07.
        bool ok = !token.empty() && token.size() <= 2;
        for (const char c : token) {
            const int d = digit(c);
            ok = ok && d >= 0;
            byte = byte * 16 + (d < 0 ? 0 : d);
        }
        if (ok) out += static_cast<char>(byte);
    }
    return out;
}

// ---- Sending ----

inline void Notify(const std::string& Peer, const std::string& Data, int32_t Direction) {
    // The pointer is loaded once, so a SetNotify with null on another thread cannot clear it
    // between the test and the call. The direction is 0 for sent data and 1 for received data.
    if (tNotifyOSC* n = State().Notify.load())
        n(0, Peer.c_str(), reinterpret_cast<const uint8_t*>(Data.data()), static_cast<int32_t>(Data.size()), Direction);
}
inline void SendTo(const tDevice& d, const std::string& Data) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(d.SendPort));
    // A port outside 1 to 65535 or an address that is not dotted IPv4 ends the call quietly, and
    // Notify is not told about that datagram.
    if (d.SendPort <= 0 || d.SendPort > 65535 || inet_pton(AF_INET, d.IPAddress.c_str(), &to.sin_addr) != 1) return;
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return;
    ::sendto(s, Data.data(), Data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(s);
    Notify(d.IPAddress, Data, 0);
}
// To every enabled connection of the protocol type.
inline void SendToEnabled(uint8_t ProtocolType, const std::string& Data) {
    // Matching devices are gathered under the lock and served after it, so a notify routine may
    // call back into the bridge without blocking on itself.
    std::vector<tDevice> devices;
    {
        std::lock_guard<std::mutex> g(State().Lock);
        const tList& l = State().List;
        for (int32_t i = 0; i < l.Count; ++i) {
            const tDevice d = DeviceOf(l.Records[i]);
            if ((d.Flags & 1) && d.ProtocolType == ProtocolType) devices.push_back(d);
        }
    }
    for (const tDevice& d : devices) SendTo(d, Data);
}

// The address with its first "*" the channel (or index) and its second the band.
inline std::string Fill(std::string Address, int32_t First, int32_t Second) {
    for (int32_t v : {First, Second}) {
        const size_t star = Address.find('*');
        if (star == std::string::npos) break;
        Address.replace(star, 1, std::to_string(v));
    }
    return Address;
}

// "osc <address> (string)<text>,(int32)<number>,(float)<number>": a message written out.
inline std::string FromOSCText(const std::string& Text) {
    // The search starts at 4, behind "osc ", and relies on the caller having checked that prefix.
    // Without a second blank the message has no arguments.
    const size_t blank = Text.find(' ', 4);
    std::string tags, args;
    const std::string address = Text.substr(4, blank == std::string::npos ? std::string::npos : blank - 4);
    std::string rest = blank == std::string::npos ? "" : Text.substr(blank + 1);
    while (!rest.empty()) {
        // Items are split at ",(" rather than at a comma, so "(string)a,b" remains one text. An
        // item without a known type prefix adds neither tag nor argument.
        const size_t comma = rest.find(",(");
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
        if (item.rfind("(string)", 0) == 0) {
            tags += 's';
            std::string v = item.substr(8);
            Pad(v);
            args += v;
        } else if (item.rfind("(int32)", 0) == 0) {
            tags += 'i';
            Word(args, static_cast<uint32_t>(std::atoi(item.c_str() + 7)));
        } else if (item.rfind("(float)", 0) == 0) {
            tags += 'f';
            FloatWord(args, std::strtof(item.c_str() + 7, nullptr));
        }
    }
    return Message(address, tags, args);
}

// Turns one console change into a message for each protocol entry that has a send text. Value must
// hold four bytes, read as a float or an integer depending on the group and the entry's type.
inline void SendChange(const uint8_t* ID5, int32_t Group, int32_t Index, const uint8_t* Value, const char* ValueText) {
    const std::string text = ValueText ? ValueText : "";
    // A text starting with "osc /" is a complete message and goes to the enabled connections of
    // type 0 without any command being looked up.
    if (text.rfind("osc /", 0) == 0) return SendToEnabled(0, FromOSCText(text));
    std::vector<std::pair<uint8_t, std::string>> out;
    {
        std::lock_guard<std::mutex> g(State().Lock);
        const tCommand* c = FindCommand(ID5, Group);
        if (!c) return;
        // A controller's value comes as a float, a command's as an integer unless its entry
        // carries floats.
        const bool controller = Group >= 1 && Group <= 24;
        int32_t bits;
        std::memcpy(&bits, Value, 4);
        float bitsFloat;
        std::memcpy(&bitsFloat, Value, 4);
        for (const auto& [type, e] : c->Protocols) {
            if (e.Send.empty()) continue;
            const bool asFloat = controller || e.DataType == 1;
            const float f = asFloat ? bitsFloat : static_cast<float>(bits);
            // The float is rounded to the nearest integer, with halves going away from zero, so
            // 2.5 becomes 3.
            const int32_t v = asFloat ? static_cast<int32_t>(std::lround(bitsFloat)) : bits;
            if (type == 1 || type == 3) {
                // A float entry is scaled from 0..1 to 0..127 with rounding: 0.5 gives 63.5 + 0.5
                // = 64. For other entries the integer is used as it is.
                const int32_t midi = e.DataType == 1 ? static_cast<int32_t>(f * 127.0f + 0.5f) : v;
                out.emplace_back(static_cast<uint8_t>(type), MIDIBytes(e.Send, ID5[3], midi));
                continue;
            }
            // A console command names its index itself (0 included); a controller its channel.
            const std::string address = Fill(e.Send, controller ? (Index != 0 ? Index : ID5[3]) : Index, ID5[2]);
            std::string args;
            std::string tags = "f";
            // Type 4 sends ValueText and type 0 an integer; the remaining types send a float.
            if (e.DataType == 4) {
                tags = "s";
                args = text;
                Pad(args);
            } else if (e.DataType == 0) {
                tags = "i";
                Word(args, static_cast<uint32_t>(v));
            } else if (!controller) {
                // A command of float data hands its float's bytes.
                float bits;
                std::memcpy(&bits, Value, 4);
                FloatWord(args, bits);
            } else {
                FloatWord(args, f);
            }
            out.emplace_back(static_cast<uint8_t>(type), Message(address, tags, args));
        }
    }
    // Sending waits until the lock is released, because SendToEnabled takes the same lock and
    // would otherwise block for good.
    for (const auto& [type, data] : out) SendToEnabled(type, data);
}

inline void SendOSC(const uint8_t* ID5, int32_t Group, int32_t Index, const char* Tags, int32_t TagLength,
                    const uint8_t* Args, int32_t ArgLength, int32_t Connection) {
    std::string address;
    {
        std::lock_guard<std::mutex> g(State().Lock);
        const tCommand* c = FindCommand(ID5, Group);
        // OSC needs an entry of protocol type 0; a command without one sends nothing.
        if (!c || !c->Protocols.count(0)) return;
        address = Fill(c->Protocols.at(0).Send, Index, 0);
    }
    // Negative lengths count as zero. Args goes into the message unchanged, so it must already be
    // big-endian and padded.
    const std::string data = Message(address, std::string(Tags, static_cast<size_t>(std::max(TagLength, 0))),
                                     std::string(reinterpret_cast<const char*>(Args), static_cast<size_t>(std::max(ArgLength, 0))));
    // A list position picks that connection without regard to its enabled flag or protocol type,
    // while a negative one goes through the filter in SendToEnabled. A position past the end is
    // ignored.
    if (Connection < 0) return SendToEnabled(0, data);
    tDevice d{};
    {
        std::lock_guard<std::mutex> g(State().Lock);
        if (Connection >= State().List.Count) return;
        d = DeviceOf(State().List.Records[Connection]);
    }
    SendTo(d, data);
}

inline void SendToConnection(int32_t Connection, const uint8_t* Message, int32_t Length) {
    tDevice d{};
    {
        std::lock_guard<std::mutex> g(State().Lock);
        // A position outside the list or a negative length drops the message before the record is
        // touched.
        if (Connection < 0 || Connection >= State().List.Count || Length < 0) return;
        d = DeviceOf(State().List.Records[Connection]);
    }
    SendTo(d, std::string(reinterpret_cast<const char*>(Message), static_cast<size_t>(Length)));
}

inline void SendMacro(int32_t DeviceID, const char* Address, const uint8_t* Tag, const char16_t* Arguments) {
    std::string text;
    // Units below 256 are kept as one byte and others become "?", so U+00E9 is sent as the single
    // byte E9.
    for (const char16_t* a = Arguments; *a; ++a) text += static_cast<char>(*a < 256 ? *a : '?');
    const std::string tags(reinterpret_cast<const char*>(Tag + 1), Tag[0]);
    std::string args;
    // One argument is built, for a tag text of exactly "s", "i" or "f". Other tag texts go out as
    // given, with no argument bytes.
    if (tags == "s") {
        args = text;
        Pad(args);
    } else if (tags == "i") {
        Word(args, static_cast<uint32_t>(std::atoi(text.c_str())));
    } else if (tags == "f") {
        FloatWord(args, std::strtof(text.c_str(), nullptr));
    }
    std::vector<tDevice> devices;
    {
        std::lock_guard<std::mutex> g(State().Lock);
        for (int32_t i = 0; i < State().List.Count; ++i) {
            const tDevice d = DeviceOf(State().List.Records[i]);
            // Bit 5 of the flags admits a connection to macros, and the DeviceID has to match.
            // Several connections may share that ID, and each of them then gets the message.
            if ((d.Flags & (1u << 5)) && d.DeviceID == DeviceID) devices.push_back(d);
        }
    }
    for (const tDevice& d : devices) SendTo(d, Message(Address ? Address : "/", tags, args));
}

// ---- Receiving ----

// Does the address match the pattern, a "*" standing for a number (given back in Number)?
inline bool Matches(const std::string& Pattern, const std::string& Address, int32_t& Number) {
    size_t p = 0, a = 0;
    Number = -1;
    while (p < Pattern.size() && a < Address.size()) {
        if (Pattern[p] == '*') {
            size_t end = a;
            while (end < Address.size() && end - a < 6 && Address[end] >= '0' && Address[end] <= '9') ++end;
            // A star needs at least one digit. It takes at most six, which keeps atoi well within
            // the range of an int.
            if (end == a) return false;
            if (Number < 0) Number = std::atoi(Address.substr(a, end - a).c_str());
            a = end;
            ++p;
        } else if (Pattern[p++] != Address[a++]) {
            return false;
        }
    }
    return p == Pattern.size() && a == Address.size();
}

// The console command a device's message names, as a macro command record: the first
// command whose receive address (its send address when it has none) matches. Entries with
// flag 0x40 tell the sender: with 0x04 too the index is the address's number above the
// connection's DeviceID, else the connection's position in the list.
inline std::vector<uint8_t> RecordFor(const tOSC& m, int32_t Connection = -1) {
    std::lock_guard<std::mutex> g(State().Lock);
    for (const auto& [key, command] : State().Commands) {
        const auto it = command.Protocols.find(0);
        if (it == command.Protocols.end()) continue;
        const tEntry& e = it->second;
        const std::string& pattern = e.Receive.empty() ? e.Send : e.Receive;
        int32_t number = -1;
        if (pattern.empty() || !Matches(pattern, m.Address, number)) continue;
        // Record layout: size at 0, group at 2, the five ID bytes at 4, index at 9, data type at
        // 13 and value from 14. The record has at least 20 bytes, and what is not filled in stays
        // zero.
        std::vector<uint8_t> r(20, 0);
        const uint16_t group = static_cast<uint16_t>(std::get<1>(key.first));
        r[2] = static_cast<uint8_t>(group);
        r[3] = static_cast<uint8_t>(group >> 8);
        const uint32_t first = std::get<0>(key.first);
        std::memcpy(r.data() + 4, &first, 4);
        r[8] = key.second;
        if (number >= 0) {
            // Byte 7 is the fourth ID byte, the channel, so a controller gets the number as its
            // channel and another command gets it as its index.
            if (group >= 1 && group <= 24) r[7] = static_cast<uint8_t>(number);
            else std::memcpy(r.data() + 9, &number, 4);
        }
        if ((e.Flags & 0x40) && Connection >= 0 && Connection < State().List.Count) {
            const int32_t device = DeviceOf(State().List.Records[Connection]).DeviceID;
            // Overwrites an index set above. With flags 0x44, address number 3 and DeviceID 7 the
            // index is 3 * 65536 + 7 = 196615; with 0x40 alone it is the list position.
            const int32_t index = (e.Flags & 0x04) ? static_cast<int32_t>((static_cast<uint32_t>(number < 0 ? 0 : number) << 16) |
                                                                          (static_cast<uint32_t>(device) & 0xFFFF))
                                                   : Connection;
            std::memcpy(r.data() + 9, &index, 4);
        }
        // One value is taken, by type and not by position: the first float, else the first
        // integer, else the first text.
        if (!m.Floats.empty()) {
            r[13] = 1;
            std::memcpy(r.data() + 14, &m.Floats[0], 4);
        } else if (!m.Ints.empty()) {
            r[13] = 0;
            std::memcpy(r.data() + 14, &m.Ints[0], 4);
        } else if (!m.Texts.empty()) {
            r[13] = 4;
            // A text is cut to 31 characters and stored behind its length byte. Up to 5 characters
            // fit the 20 bytes; 31 make the record 15 + 31 = 46 bytes.
            const std::string t = m.Texts[0].substr(0, 31);
            r.resize(15 + t.size() < 20 ? 20 : 15 + t.size());
            r[14] = static_cast<uint8_t>(t.size());
            std::memcpy(r.data() + 15, t.data(), t.size());
        }
        r[0] = static_cast<uint8_t>(r.size());
        return r;
    }
    return {};
}

inline void Receive() {
    std::vector<pollfd> fds;
    std::vector<int32_t> connections;
    {
        std::lock_guard<std::mutex> g(State().Lock);
        // The thread works on its own copy of the sockets. Their set must therefore not change
        // while it runs, which Close ensures by joining it first.
        for (int s : State().Sockets) fds.push_back({s, POLLIN, 0});
        connections = State().SocketConnections;
    }
    // The extra byte reveals datagrams that are too long: one of more than 2048 bytes fills 2049
    // and is dropped, where an exact buffer would cut it unnoticed.
    std::vector<uint8_t> buffer(MaxDatagram + 1);
    while (!State().Stop.load()) {
        // The wait is limited to 20 ms so that Stop is noticed soon even when nothing arrives.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (size_t k = 0; k < fds.size(); ++k) {
            pollfd& f = fds[k];
            if (!(f.revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(f.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0 || static_cast<size_t>(n) > MaxDatagram) continue;
            char peer[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, peer, sizeof peer);
            // The raw datagram is reported before parsing, so a notify routine also sees messages
            // that Parse refuses or that match no command.
            Notify(peer, std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n)), 1);
            tOSC m;
            if (!Parse(buffer.data(), static_cast<size_t>(n), m)) continue;
            const std::vector<uint8_t> record = RecordFor(m, connections[k]);
            tConsoleCommandEntry* entry = State().Entry;
            if (!record.empty() && entry) entry(record.data(), static_cast<int32_t>(record.size()));
            // A minimum and maximum pair of a command without an index goes as two commands,
            // index 0 and index 1.
            const bool command = record.size() >= 20 && !(record[2] >= 1 && record[2] <= 24 && record[3] == 0);
            if (command && entry && m.Floats.size() == 2 && record[9] == 0 && record[10] == 0 && record[11] == 0 &&
                record[12] == 0) {
                // Two floats 0.2 and 0.8 reach the routine as index 0 with 0.2 and then index 1
                // with 0.8. The copy keeps group, ID and type.
                std::vector<uint8_t> second = record;
                second[9] = 1;
                std::memcpy(second.data() + 14, &m.Floats[1], 4);
                entry(second.data(), static_cast<int32_t>(second.size()));
            }
        }
    }
}

inline void Close() {
    tState& st = State();
    st.Stop = true;
    // The join comes before the lock, since the receiver takes the lock in RecordFor and could not
    // finish while it is held here. For the same reason of waiting, Close must not be called from
    // a routine running on the receiver thread.
    if (st.Receiver.joinable()) st.Receiver.join();
    std::lock_guard<std::mutex> g(st.Lock);
    for (int s : st.Sockets) ::close(s);
    st.Sockets.clear();
    st.SocketConnections.clear();
    // Stop is cleared for the next Open; left set, a new receiver would end at once.
    st.Stop = false;
}

// A socket on 127.0.0.1 at the receive port of every enabled OSC connection.
inline void Open() {
    // Closing first makes a repeated Open a restart, which is also how changed ports or flags in
    // the list take effect.
    Close();
    tState& st = State();
    {
        std::lock_guard<std::mutex> g(st.Lock);
        for (int32_t i = 0; i < st.List.Count && static_cast<int>(st.Sockets.size()) < MaxSockets; ++i) {
            const tDevice d = DeviceOf(st.List.Records[i]);
            if (!(d.Flags & 1) || d.ProtocolType != 0 || d.ReceivePort <= 0 || d.ReceivePort > 65535) continue;
            const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
            if (s < 0) continue;
            ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &SocketBuffer, sizeof SocketBuffer);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(static_cast<uint16_t>(d.ReceivePort));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // A port that cannot be bound is passed over, and the other connections are still
            // opened.
            if (::bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
                ::close(s);
                continue;
            }
            st.Sockets.push_back(s);
            // Pushed together with the socket, so equal positions in both vectors belong together.
            // Receive relies on that to name the sender, even where disabled records were skipped.
            st.SocketConnections.push_back(i);
        }
    }
    if (!st.Sockets.empty()) st.Receiver = std::thread(&Receive);
}

inline void SetCommandEntry(tConsoleCommandEntry* Entry) {
    std::lock_guard<std::mutex> g(State().Lock);
    State().Entry = Entry;
}
inline void SetNotify(tNotifyOSC* Routine) { State().Notify = Routine; }

// The command list: per command 70 bytes (control ID at 0, group at 8, flags at 24, the
// address of its protocol entries at 62).
inline void* CommandList() {
    tState& st = State();
    std::lock_guard<std::mutex> g(st.Lock);
    st.ListEntries.clear();
    st.ListProtocols.clear();
    st.ListAddresses.clear();
    st.ListEntries.reserve(st.Commands.size());
    st.ListProtocols.reserve(st.Commands.size());
    for (const auto& [key, command] : st.Commands) {
        // A block starts with a count of four bytes, followed by 16 bytes per entry: type, data
        // type, flags in two bytes, start channel, then the range at 8 and 12. Two entries take 36
        // bytes.
        std::vector<uint8_t> protocols(4 + 16 * command.Protocols.size(), 0);
        const int32_t count = static_cast<int32_t>(command.Protocols.size());
        std::memcpy(protocols.data(), &count, 4);
        size_t at = 4;
        for (const auto& [type, e] : command.Protocols) {
            protocols[at] = static_cast<uint8_t>(type);
            protocols[at + 1] = static_cast<uint8_t>(e.DataType);
            protocols[at + 2] = static_cast<uint8_t>(e.Flags);
            protocols[at + 3] = static_cast<uint8_t>(e.Flags >> 8);
            protocols[at + 4] = static_cast<uint8_t>(e.StartChannel);
            std::memcpy(&protocols[at + 8], &e.Min, 4);
            std::memcpy(&protocols[at + 12], &e.Max, 4);
            at += 16;
        }
        st.ListProtocols.push_back(std::move(protocols));
        std::vector<uint8_t> entry(70, 0);
        const uint32_t first = std::get<0>(key.first);
        std::memcpy(entry.data(), &first, 4);
        entry[4] = key.second;
        const int32_t group = std::get<1>(key.first);
        std::memcpy(entry.data() + 8, &group, 4);
        entry[24] = command.Enabled ? 1 : 0;
        const uint8_t* p = st.ListProtocols.back().data();
        // The pointer lands at the unaligned offset 62 and fills the entry to its end at 70, hence
        // the copy. It leads to the block stored in ListProtocols, which lives until the next
        // call.
        std::memcpy(entry.data() + 62, &p, sizeof p);
        st.ListEntries.push_back(std::move(entry));
        st.ListAddresses.push_back(st.ListEntries.back().data());
    }
    // The array's address is taken after the loop, because adding to ListAddresses may move it.
    st.ListBlock = {st.ListAddresses.data(), static_cast<int32_t>(st.ListAddresses.size())};
    return &st.ListBlock;
}

// The command whose send address an OSC text names: its record (control ID at 2) and the
// channel as the first argument byte.
inline int32_t CommandOf(const std::string& Text, uint8_t* Command, uint8_t* Arguments) {
    std::lock_guard<std::mutex> g(State().Lock);
    for (const auto& [key, command] : State().Commands) {
        const auto it = command.Protocols.find(0);
        int32_t number = -1;
        // Compares with the send address and does not turn to the receive address, unlike
        // RecordFor. The first match in map order wins.
        if (it == command.Protocols.end() || it->second.Send.empty() || !Matches(it->second.Send, Text, number)) continue;
        // Command needs 20 bytes and is written on a match alone. The ID fills bytes 2 to 6, and
        // an address without a number gives channel 0.
        std::memset(Command, 0, 20);
        const uint32_t first = std::get<0>(key.first);
        std::memcpy(Command + 2, &first, 4);
        Command[6] = key.second;
        Arguments[0] = static_cast<uint8_t>(number < 0 ? 0 : number);
        return 1;
    }
    return -1;
}

} // namespace bridge
} // namespace
