// A stand-in of the remote-control library for the tests: it records every call with its
// arguments, each record it is handed written out as its bytes in hex (ref[..] a channel
// reference, ctl[..] a control ID, sock[..] a socket record, route[..] a meter route, strip[..]
// a strip selection, rec[..] a receiver record; texts quoted as the bytes of their length), and
// answers every create with a fresh handle from 100. On request it calls the console's callback
// tables, on the caller's thread or on a thread of its own.
//
// Built twice: CORVEX_STANDIN_SHORT leaves out the last of the library's names.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "tests/standins/StandInLog.h"

using standin::Note;
using standin::Num;
using namespace zx;

namespace {

// A fixed handle lets a test name the interface in its expected lines. The other creates count up
// from 100 and would reach this number after 6901 handles.
constexpr tRemoteHandle StandInInterface = 7001;

struct tLibrary {
    tRemoteCommandCallbacks Commands{};
    tRemoteSurfaceCallbacks Surfaces{};
    tRemoteSocketCallbacks Sockets{};
    tRemoteVideoCallbacks Video{};
    // True when all four tables were given. CallBack refuses to call anything otherwise.
    bool HasTables = false;
    // Changed in Fresh under the log's lock.
    tRemoteHandle NextHandle = 100;
    int32_t BindingVersion = RemoteBindingVersion;
    int32_t Version[4] = {1, 0, 0, 1};
    int32_t VersionResult = 0;
    // There is one thread at a time. It has to be joined before another is assigned, as assigning
    // over a running std::thread ends the program.
    std::thread Caller;
    // Written by the Caller thread, so it may be read only after that thread has been joined.
    std::string CallerResult;
    // Destroying a thread that is still joinable would end the program, so a callback nobody
    // waited for is waited for here.
    ~tLibrary() {
        if (Caller.joinable()) Caller.join();
    }
};

// Built on first use, so it does not depend on the order in which static objects are set up.
tLibrary& Lib() {
    static tLibrary l;
    return l;
}

// Taking and raising the number under one lock keeps two threads from getting the same handle. The
// lock is released again before Made writes its line.
tRemoteHandle Fresh() {
    std::lock_guard<std::mutex> hold(standin::Lock());
    return Lib().NextHandle++;
}

// The bytes 0a and ff become "0a ff". A null pointer gives "null", while zero bytes at a valid
// address give an empty text, so the two can be told apart.
std::string Hex(const void* p, size_t n) {
    if (!p) return "null";
    std::string s;
    // Room for the space, two digits and the terminating zero.
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02x" : "%02x", static_cast<const uint8_t*>(p)[i]);
        s += b;
    }
    return s;
}

// A text whose length comes with the call. Wrappers like this one choose the Fmt overload, since a
// bare pointer would not say how it is to be written out.
struct tText {
    const char* Bytes;
    int32_t Length;
};
// A text field of fixed width, whose length the call does not pass. The entry supplies the width
// itself, and the caller's buffer must have that many bytes.
struct tFixed {
    const char* Bytes;
    int32_t Length;
};
// Marks a pointer to the three bytes of a strip selection.
struct tStrip {
    const uint8_t* Bytes;
};
// Marks a number that is to be written in hex and not in decimal.
struct tColour {
    uint32_t Value;
};

std::string Fmt(int32_t v) { return Num(v); }
std::string Fmt(uint8_t v) { return Num(v); }
// %g keeps six significant digits and drops trailing zeros, so 1.0 is written "1" and 0.5 "0.5".
// Values that differ further down look the same in the record.
std::string Fmt(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
}
std::string Fmt(tColour v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v.Value);
    return b;
}
// sizeof looks at the type and does not read through the pointer, so a null reference is written
// "ref[null]" without harm. The same holds for the record types below.
std::string Fmt(tRemoteRef v) { return "ref[" + Hex(v, sizeof *v) + "]"; }
std::string Fmt(tRemoteCtl v) { return "ctl[" + Hex(v, sizeof *v) + "]"; }
std::string Fmt(tRemoteSocket v) { return "sock[" + Hex(v, sizeof *v) + "]"; }
std::string Fmt(const tRemoteSocketRoute* v) { return "route[" + Hex(v, sizeof *v) + "]"; }
std::string Fmt(tStrip v) { return "strip[" + Hex(v.Bytes, 3) + "]"; }
// Takes a receiver record as its 8 bytes. A pointer to some other writable type would land here
// too if it had no overload of its own, and be read for 8 bytes.
std::string Fmt(void* v) { return "rec[" + Hex(v, 8) + "]"; }
// A null pointer or a negative length gives null without quotes, and a length of 0 gives "" in
// quotes. The length decides where the text ends, so zero bytes inside it are kept.
std::string Fmt(tText v) {
    if (!v.Bytes || v.Length < 0) return "null";
    return "\"" + std::string(v.Bytes, static_cast<size_t>(v.Length)) + "\"";
}
std::string Fmt(tFixed v) { return Fmt(tText{v.Bytes, v.Length}); }
// Writes the block as eight-digit hex words between brackets. A null block or a count of 0 gives
// "[]", because the loop tests the pointer before reading.
std::string Fmt(const uint32_t* Block, int32_t Count) {
    std::string s = "[";
    char b[16];
    for (int32_t i = 0; Block && i < Count; ++i) {
        std::snprintf(b, sizeof b, i ? " %08x" : "%08x", Block[i]);
        s += b;
    }
    return s + "]";
}

// Appends the arguments in the order given, so SetLogLevel with handle 7001 and level 2 is
// recorded as "SetLogLevel 7001 2". The Fmt overloads must stand above the templates: for plain
// numbers the compiler considers just those declared before.
template <class... A> void Rec(const char* Name, A... Args) {
    std::string s = Name;
    ((s += " " + Fmt(Args)), ...);
    Note(s);
}
// Like Rec, but takes a fresh handle first and adds it to the line, as in "CreateConsoleOvers ->
// 100". A test can thus follow the handle into later calls.
template <class... A> tRemoteHandle Made(const char* Name, A... Args) {
    const tRemoteHandle h = Fresh();
    std::string s = Name;
    ((s += " " + Fmt(Args)), ...);
    Note(s + " -> " + Num(h));
    return h;
}

} // namespace

// ---- The library's entries, in binding order ----
extern "C" {

// The tables are copied by value, so the caller's own need not outlive the call. A null one is
// replaced by an empty table, whose entries the callback functions report as absent.
tRemoteHandle CreateRemoteInterface(const tRemoteCommandCallbacks* Commands, const tRemoteSurfaceCallbacks* Surfaces,
                                    const tRemoteSocketCallbacks* Sockets, const tRemoteVideoCallbacks* Video) {
    tLibrary& l = Lib();
    l.Commands = Commands ? *Commands : tRemoteCommandCallbacks{};
    l.Surfaces = Surfaces ? *Surfaces : tRemoteSurfaceCallbacks{};
    l.Sockets = Sockets ? *Sockets : tRemoteSocketCallbacks{};
    l.Video = Video ? *Video : tRemoteVideoCallbacks{};
    // One missing table is enough to make this false, and the line noted next then says "null".
    l.HasTables = Commands && Surfaces && Sockets && Video;
    Note(std::string("CreateRemoteInterface") + (l.HasTables ? " tables" : " null"));
    return StandInInterface;
}
// Just records the call. The tables stay in place, so callbacks can still be made afterwards.
void DeleteRemoteInterface(tRemoteHandle h) { Rec("DeleteRemoteInterface", h); }
void SendControllerFloat(tRemoteHandle h, tRemoteRef r, tRemoteCtl c, float v, int32_t f) {
    Rec("SendControllerFloat", h, r, c, v, f);
}
void SendControllerRoute(tRemoteHandle h, tRemoteRef r, tRemoteCtl c, const tRemoteSocketRoute* ro) {
    Rec("SendControllerRoute", h, r, c, ro);
}
// The length stands before the text here, and the record keeps the order of the parameters.
void SendControllerString(tRemoteHandle h, tRemoteRef r, tRemoteCtl c, int32_t n, const char* t) {
    Rec("SendControllerString", h, r, c, n, tText{t, n});
}
void SetLogLevel(tRemoteHandle h, int32_t l) { Rec("SetLogLevel", h, l); }
void QueueMeter(tRemoteHandle h, tRemoteRef r, tRemoteCtl c, uint8_t a, uint8_t b) { Rec("QueueMeter", h, r, c, a, b); }
void SendMeters(tRemoteHandle h) { Rec("SendMeters", h); }
void StartMeterMapping(tRemoteHandle h) { Rec("StartMeterMapping", h); }
void AddMeterMapping(tRemoteHandle h, tRemoteRef r, tRemoteCtl c, const tRemoteSocketRoute* ro, int32_t k, int32_t i) {
    Rec("AddMeterMapping", h, r, c, ro, k, i);
}
void FinishMeterMapping(tRemoteHandle h) { Rec("FinishMeterMapping", h); }
// Written without Rec, since the block can be formatted only together with its count.
void ReceiveMeterDataBlock(tRemoteHandle h, const uint32_t* b, int32_t n) {
    Note("ReceiveMeterDataBlock " + Num(h) + " " + Num(n) + " " + Fmt(b, n));
}
void SendCommand(tRemoteHandle h, int32_t id, int32_t sub, int32_t i, int32_t v) { Rec("SendCommand", h, id, sub, i, v); }
void SendStringCommand(tRemoteHandle h, int32_t id, int32_t sub, int32_t i, int32_t n, const char* t) {
    Rec("SendStringCommand", h, id, sub, i, n, tText{t, n});
}
void SwitchActiveBank(tRemoteHandle h, int32_t s) { Rec("SwitchActiveBank", h, s); }
void ApplicationIdle(tRemoteHandle h) { Rec("ApplicationIdle", h); }
// The bare byte pointer is wrapped so that its three bytes are recorded and not an address.
void StripSelectionChange(tRemoteHandle h, const uint8_t* r, int32_t s) { Rec("StripSelectionChange", h, tStrip{r}, s); }
void SendLayout(tRemoteHandle h) { Rec("SendLayout", h); }
void RestructureStarted(tRemoteHandle h, int32_t k) { Rec("RestructureStarted", h, k); }
void RestructureFinished(tRemoteHandle h, int32_t k) { Rec("RestructureFinished", h, k); }
void ConsoleLockedStateChanged(tRemoteHandle h, int32_t f) { Rec("ConsoleLockedStateChanged", h, f); }
void ConsoleDiagnosticsChanged(tRemoteHandle h) { Rec("ConsoleDiagnosticsChanged", h); }
void ConsolePrimaryModeChanged(tRemoteHandle h, int32_t p) { Rec("ConsolePrimaryModeChanged", h, p); }
void SendConsoleOvers(tRemoteHandle h, tRemoteHandle l) { Rec("SendConsoleOvers", h, l); }
// Each number is stored only where the caller gave a place for it. The result is separate from the
// numbers, so a test can have the call fail while they are filled in.
int32_t FillVersionInfo(int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
    Note("FillVersionInfo");
    const tLibrary& l = Lib();
    if (a) *a = l.Version[0];
    if (b) *b = l.Version[1];
    if (c) *c = l.Version[2];
    if (d) *d = l.Version[3];
    return l.VersionResult;
}
int32_t GetBindingVersion() {
    Note("GetBindingVersion");
    return Lib().BindingVersion;
}
tRemoteHandle CreateRemoteBankIDVector(int32_t n) { return Made("CreateRemoteBankIDVector", n); }
void DeleteRemoteBankIDVector(tRemoteHandle h) { Rec("DeleteRemoteBankIDVector", h); }
tRemoteHandle CreateBankID(int32_t s, int32_t l, int32_t b, int32_t t) { return Made("CreateBankID", s, l, b, t); }
void DeleteBankID(tRemoteHandle h) { Rec("DeleteBankID", h); }
tRemoteHandle CreateRemoteChannelVector(int32_t n) { return Made("CreateRemoteChannelVector", n); }
void AddRemoteChannelToChannelVector(tRemoteHandle h, tRemoteRef r) { Rec("AddRemoteChannelToChannelVector", h, r); }
// No lengths are passed, so 15 bytes of either field are recorded, including any that follow a
// terminating zero.
tRemoteHandle AddHostConsoleInfo(tRemoteHandle h, const char* n, const char* a) {
    return Made("AddHostConsoleInfo", h, tFixed{n, 15}, tFixed{a, 15});
}
tRemoteHandle AddDiscoveredConsoleInfo(tRemoteHandle h, const char* n, const char* num, int32_t k) {
    return Made("AddDiscoveredConsoleInfo", h, tFixed{n, 15}, tFixed{num, 15}, k);
}
void AddDiagnosticsNode(tRemoteHandle h, int32_t c, int32_t v) { Rec("AddDiagnosticsNode", h, c, v); }
tRemoteHandle CreateConsoleOvers() { return Made("CreateConsoleOvers"); }
void DeleteConsoleOvers(tRemoteHandle h) { Rec("DeleteConsoleOvers", h); }
// The length is used twice: to cut the text, and as an argument of its own after it.
void AddNetworkAdapter(tRemoteHandle h, int32_t i, const char* t, int32_t n) {
    Rec("AddNetworkAdapter", h, i, tText{t, n}, n);
}
tRemoteHandle CreatePresetsList() { return Made("CreatePresetsList"); }
void AddPresetGroups(tRemoteHandle h, int32_t i, const char* t, int32_t n) { Rec("AddPresetGroups", h, i, tText{t, n}, n); }
// Three texts, each followed by its length, then two numbers. Pairing a text with the wrong length
// would read past its end.
void AddPresets(tRemoteHandle h, int32_t g, int32_t p, const char* n, int32_t nl, const char* o, int32_t ol,
                const char* t, int32_t tl, int32_t c, int32_t f) {
    Rec("AddPresets", h, g, p, tText{n, nl}, nl, tText{o, ol}, ol, tText{t, tl}, tl, c, f);
}
void SendPreset(tRemoteHandle h, tRemoteHandle l) { Rec("SendPreset", h, l); }
// The answer comes from the shared log's Result, so it is not tied to the arguments.
int32_t EndPreset(tRemoteHandle h) {
    Rec("EndPreset", h);
    return standin::Result();
}
void StartVideoInterface(tRemoteHandle h, int32_t n, const char* t) { Rec("StartVideoInterface", h, n, tText{t, n}); }
void StopVideoInterface(tRemoteHandle h) { Rec("StopVideoInterface", h); }
tRemoteHandle CreatePortOutputsContainerInterface() { return Made("CreatePortOutputsContainerInterface"); }
void AddOutputPortMapping(tRemoteHandle h, int32_t k) { Rec("AddOutputPortMapping", h, k); }
void RouteVideoPortMapping(tRemoteHandle h, int32_t k, tRemoteHandle c) { Rec("RouteVideoPortMapping", h, k, c); }
void AddConsoleChannelStripOver(tRemoteHandle h, int32_t s, int32_t st, int32_t b, int32_t l) {
    Rec("AddConsoleChannelStripOver", h, s, st, b, l);
}
void AddIOPort(tRemoteHandle h, int32_t p, int32_t z, const char* t, int32_t n) { Rec("AddIOPort", h, p, z, tText{t, n}, n); }
void AddIODevice(tRemoteHandle h, int32_t g, int32_t z, const char* t, int32_t n) {
    Rec("AddIODevice", h, g, z, tText{t, n}, n);
}
void AddIODeviceCard(tRemoteHandle h, int32_t g, int32_t z, const char* t, int32_t n) {
    Rec("AddIODeviceCard", h, g, z, tText{t, n}, n);
}
void AddIOCardSocket(tRemoteHandle h, tRemoteSocket r) { Rec("AddIOCardSocket", h, r); }
// The record pointer is a void*, which selects the overload for 8-byte receiver records. The two
// texts are fixed fields of 30 and 15 bytes.
void AddZurozuDeviceInfo(void* r, const char* n, const char* b, int32_t p, int32_t m, int32_t rs, int32_t ll,
                         int32_t ls, int32_t bs, int32_t lm) {
    Rec("AddZurozuDeviceInfo", r, tFixed{n, 30}, tFixed{b, 15}, p, m, rs, ll, ls, bs, lm);
}
tRemoteHandle CreateRemoteSocketRouteVector() { return Made("CreateRemoteSocketRouteVector"); }
void DeleteSocketRouteVector(tRemoteHandle h) { Rec("DeleteSocketRouteVector", h); }
void AddSocketRouteToVector(tRemoteHandle h, tRemoteSocket r) { Rec("AddSocketRouteToVector", h, r); }
void SetSocketDirection(tRemoteHandle h, int32_t d) { Rec("SetSocketDirection", h, d); }
void SetSocketType(tRemoteHandle h, int32_t t) { Rec("SetSocketType", h, t); }
void SetSocketNumber(tRemoteHandle h, int32_t n) { Rec("SetSocketNumber", h, n); }
void SetSocketName(tRemoteHandle h, int32_t n, const char* t) { Rec("SetSocketName", h, n, tText{t, n}); }
void AppendRemoteString(tRemoteHandle h, const char* t, int32_t n) { Rec("AppendRemoteString", h, tText{t, n}, n); }
tRemoteHandle CreateRemoteSurface(int32_t s, int32_t t) { return Made("CreateRemoteSurface", s, t); }
void SetRemoteSurfaceName(tRemoteHandle h, int32_t n, const char* t) { Rec("SetRemoteSurfaceName", h, n, tText{t, n}); }
void SetRemoteSurfaceBankSwitcherOptions(tRemoteHandle h, int32_t o) { Rec("SetRemoteSurfaceBankSwitcherOptions", h, o); }
void SetRemoteSurfaceBankSwitcherMode(tRemoteHandle h, int32_t m) { Rec("SetRemoteSurfaceBankSwitcherMode", h, m); }
void AddRemoteSurfaceLayer(tRemoteHandle h, int32_t l, int32_t b, int32_t c, int32_t e) {
    Rec("AddRemoteSurfaceLayer", h, l, b, c, e);
}
void SetRemoteLayerType(tRemoteHandle h, int32_t t) { Rec("SetRemoteLayerType", h, t); }
void SetRemoteLayerName(tRemoteHandle h, int32_t n, const char* t) { Rec("SetRemoteLayerName", h, n, tText{t, n}); }
void SetRemoteLayerExcluded(tRemoteHandle h, int32_t e) { Rec("SetRemoteLayerExcluded", h, e); }
// The colour is wrapped to be written as 0x and eight digits, which keeps its bytes readable.
void AddRemoteLayerBank(tRemoteHandle h, int32_t i, uint32_t c, int32_t cur, int32_t s) {
    Rec("AddRemoteLayerBank", h, i, tColour{c}, cur, s);
}
void SetRemoteBankName(tRemoteHandle h, int32_t n, const char* t) { Rec("SetRemoteBankName", h, n, tText{t, n}); }
void SetRemoteBankSubName(tRemoteHandle h, int32_t n, const char* t) { Rec("SetRemoteBankSubName", h, n, tText{t, n}); }
void AddRemoteBankChannel(tRemoteHandle h, int32_t s, int32_t v, int32_t m, tRemoteRef r) {
    Rec("AddRemoteBankChannel", h, s, v, m, r);
}
void SetMeterBridgeRemoteUrl(tRemoteHandle h, int32_t n, const char* t) { Rec("SetMeterBridgeRemoteUrl", h, n, tText{t, n}); }
void SetRemoteMeterMonitoringMode(tRemoteHandle h, int32_t i, int32_t b) { Rec("SetRemoteMeterMonitoringMode", h, i, b); }
void AddLeftMasterBank(tRemoteHandle h, int32_t b) { Rec("AddLeftMasterBank", h, b); }
void AddRightMasterBank(tRemoteHandle h, int32_t b) { Rec("AddRightMasterBank", h, b); }
void EndAddLeftRightMasterBank(tRemoteHandle h) { Rec("EndAddLeftRightMasterBank", h); }
void StartMeterBridgeBank(tRemoteHandle h, int32_t s, int32_t l, int32_t b) { Rec("StartMeterBridgeBank", h, s, l, b); }
void EndMeterBridgeBank(tRemoteHandle h) { Rec("EndMeterBridgeBank", h); }
void FinalizeRemoteSurface(tRemoteHandle h) { Rec("FinalizeRemoteSurface", h); }
#ifndef CORVEX_STANDIN_SHORT
// The build switch affects this entry alone, so a program that looks it up by name in the short
// build does not find it.
void DeleteRemoteSurface(tRemoteHandle h) { Rec("DeleteRemoteSurface", h); }
#endif
void AddRemoteBankIDToVector(tRemoteHandle h, int32_t s, int32_t l, int32_t b, int32_t t) {
    Rec("AddRemoteBankIDToVector", h, s, l, b, t);
}

} // extern "C"

// ---- Calling the console back ----
namespace {

// Arguments as the test writes them, "|" between: integers and floats in decimal, a reference
// as type:number, a control ID as Parameter:Module:Band:Channel:ChannelType, a socket record as
// Band:Module:Parameter:Number:Type, a receiver record as bank:number, a text as it is.
struct tArgs {
    std::vector<std::string> Items;
    // Splits at every bar: "7|1:2|abc" gives three items, and an empty text gives one empty item.
    // A text argument therefore cannot contain a bar itself.
    explicit tArgs(const std::string& Text) {
        size_t at = 0;
        // Running up to and including the size lets a bar at the very end produce a last, empty
        // item.
        while (at <= Text.size()) {
            const size_t bar = Text.find('|', at);
            Items.push_back(Text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
    }
    // An index past the end answers an empty text, so arguments left out by the test read as 0 or
    // "". The static object gives the returned reference something lasting to point at.
    const std::string& S(size_t i) const {
        static const std::string none;
        return i < Items.size() ? Items[i] : none;
    }
    // Cuts an item at its colons: "3:12" gives 3, 12, 0, 0, 0.
    std::vector<long> Parts(size_t i) const {
        std::vector<long> p;
        const std::string& s = S(i);
        size_t at = 0;
        while (at < s.size()) {
            size_t end = s.find(':', at);
            if (end == std::string::npos) end = s.size();
            p.push_back(std::strtol(s.substr(at, end - at).c_str(), nullptr, 10));
            at = end + 1;
        }
        // Exactly five parts come back, whatever was written, so callers may use p[0] to p[4]
        // without a check. Further parts are dropped.
        p.resize(5, 0);
        return p;
    }
    // Text that does not start with a number gives 0.
    int32_t I(size_t i) const { return static_cast<int32_t>(std::strtol(S(i).c_str(), nullptr, 10)); }
    float F(size_t i) const { return std::strtof(S(i).c_str(), nullptr); }
};

// Records kept alive for one call.
struct tCallRecords {
    // There are several slots because one call can need several references at once: two given and
    // one to be filled in.
    std::vector<tRemoteChannelRef> Refs = std::vector<tRemoteChannelRef>(3);
    std::vector<tRemoteControlID> Ctls = std::vector<tRemoteControlID>(2);
    std::vector<tRemoteSocketRecord> Sockets = std::vector<tRemoteSocketRecord>(2);
    // The pointer is good as long as this object lives, until the same slot is used again. Two
    // references in one call therefore need different slots.
    tRemoteRef Ref(const tArgs& a, size_t i, size_t slot) {
        const auto p = a.Parts(i);
        Refs[slot] = {static_cast<uint16_t>(p[0]), static_cast<uint16_t>(p[1])};
        return &Refs[slot];
    }
    // Uses one fixed place, so a call can carry a single control ID. The parts are narrowed to
    // bytes.
    tRemoteCtl Ctl(const tArgs& a, size_t i) {
        const auto p = a.Parts(i);
        tRemoteControlID& c = Ctls[0];
        c.Parameter = static_cast<uint8_t>(p[0]);
        c.Module = static_cast<uint8_t>(p[1]);
        c.Band = static_cast<uint8_t>(p[2]);
        c.Channel = static_cast<uint8_t>(p[3]);
        c.ChannelType = static_cast<uint8_t>(p[4]);
        return &c;
    }
    // The pointer is to a writable record, since RouteVector may change what it is given.
    tRemoteSocketRecord* Sock(const tArgs& a, size_t i) {
        const auto p = a.Parts(i);
        tRemoteSocketRecord& s = Sockets[0];
        s.Band = static_cast<uint8_t>(p[0]);
        s.Module = static_cast<uint8_t>(p[1]);
        s.Parameter = static_cast<uint8_t>(p[2]);
        s.Number = static_cast<uint16_t>(p[3]);
        s.Type = static_cast<uint16_t>(p[4]);
        return &s;
    }
};

std::string R(int32_t v) { return Num(v); }
// Infinity is spelt out here because the C library may print it as either "inf" or "infinity".
std::string R(float v) {
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    return Fmt(v);
}

// Expects the table under the name t and returns from the function around it, so the cases need no
// break. The cast lets different result types be written as one kind of number.
#define CALL(Entry, ...)                                        \
    do {                                                        \
        if (!t.Entry) return "absent";                          \
        return R(static_cast<int32_t>(t.Entry(__VA_ARGS__)));   \
    } while (0)
// For entries without a result: "done" shows that the call was made and came back.
#define CALL_VOID(Entry, ...)        \
    do {                             \
        if (!t.Entry) return "absent"; \
        t.Entry(__VA_ARGS__);        \
        return "done";               \
    } while (0)

// Entry numbers are the ones tests pass in. The records in r live until the function returns, so
// the pointers handed to the entry are good for the whole call.
std::string CallCommand(int32_t Entry, const tArgs& a) {
    const tRemoteCommandCallbacks& t = Lib().Commands;
    tCallRecords r;
    switch (Entry) {
    case 0:
        // Called without CALL, whose cast to an integer would turn a result of 0.75 into 0.
        if (!t.GetControllerValue) return "absent";
        return R(t.GetControllerValue(r.Ref(a, 0, 0), r.Ctl(a, 1)));
    case 1: CALL(SetControllerValue, a.I(0), r.Ref(a, 1, 0), r.Ctl(a, 2), a.F(3));
    case 2: CALL(GetControllerText, r.Ref(a, 0, 0), r.Ctl(a, 1), a.I(2));
    case 3: CALL_VOID(ExecuteCommand, a.I(0), a.I(1), a.I(2), a.I(3));
    case 4: {
        // The copy holds the characters until the entry has returned. Its size goes along, without
        // the terminating zero.
        const std::string text = a.S(3);
        CALL_VOID(ExecuteStringCommand, a.I(0), a.I(1), a.I(2), text.data(), static_cast<int32_t>(text.size()));
    }
    case 5: CALL_VOID(ProcessingButton, a.I(0), a.I(1), a.I(2));
    case 6: CALL(ChannelSelect, a.I(0), a.I(1), a.I(2));
    case 7: CALL(AssignStrip, a.I(0), a.I(1));
    case 8: CALL(ClearSoloList, a.I(0));
    case 9: CALL(ChannelVector, a.I(0));
    case 10: CALL(MultiMembers, a.I(0));
    case 11: CALL(MultiTopMember, a.I(0));
    case 12: CALL(ControlGroupMembers, a.I(0));
    case 13: CALL(GroupMember, a.I(0), a.I(1));
    case 14: CALL(GroupMembers, a.I(0));
    case 15: CALL(SoloList, a.I(0));
    case 16: {
        // Slots 0 and 1 are the two references given, and slot 2 is the one the entry fills in.
        // The call has its own statement so that slot 2 is read after it has been written.
        if (!t.AuxSendTarget) return "absent";
        const int32_t result = t.AuxSendTarget(r.Ref(a, 0, 0), r.Ref(a, 1, 1), &r.Refs[2]);
        return R(result) + " out[" + Hex(&r.Refs[2], sizeof r.Refs[2]) + "]";
    }
    case 17: CALL(AuxSendNode, a.I(0), r.Ref(a, 1, 0), r.Ref(a, 2, 1), a.I(3));
    case 18: CALL(Constant4);
    case 19: CALL(StereoMode, r.Ref(a, 0, 0));
    case 20: CALL(LogicalNumber, r.Ref(a, 0, 0));
    case 21: CALL(ChannelID, r.Ref(a, 0, 0));
    case 22: CALL_VOID(QueueControllerMeter, r.Ref(a, 0, 0), r.Ctl(a, 1));
    case 23: {
        // This entry takes the length before the text, the other way round from
        // ExecuteStringCommand.
        const std::string text = a.S(1);
        CALL_VOID(LibraryLog, a.I(0), static_cast<int32_t>(text.size()), text.data());
    }
    case 24: CALL_VOID(Consoles, a.I(0));
    case 25: {
        if (!t.Settings) return "absent";
        const int32_t size = a.I(0);
        // The record starts as 0xAA so that bytes the entry leaves alone can be seen: with a size
        // of 4 and nothing written it reads "aa aa aa aa". A size of 0 or less reserves nothing
        // but is still passed on as it is.
        std::vector<uint8_t> record(size > 0 ? static_cast<size_t>(size) : 0, 0xAA);
        const int32_t result = t.Settings(record.data(), size);
        return R(result) + " rec[" + Hex(record.data(), record.size()) + "]";
    }
    case 26: CALL_VOID(RestartMeterMapping);
    case 27: CALL_VOID(ConsoleOvers);
    case 28: CALL(Presets);
    case 29: CALL_VOID(PresetCommand200, r.Ref(a, 0, 0), a.I(1));
    case 30: CALL_VOID(PresetCommand204, r.Ref(a, 0, 0), a.I(1));
    case 31: CALL(ConstantMinus1);
    case 32: CALL(ConstantFalse);
    case 33: CALL(NetworkAdapters, a.I(0));
    default: return "no such entry";
    }
}

// Entries here take plain numbers, so no records are needed.
std::string CallSurface(int32_t Entry, const tArgs& a) {
    const tRemoteSurfaceCallbacks& t = Lib().Surfaces;
    switch (Entry) {
    case 0: CALL(BankIDVector);
    case 1: CALL(Surface, a.I(0));
    case 2: CALL_VOID(BankSwitch, a.I(0), a.I(1), a.I(2));
    case 3: CALL_VOID(LayerSwitch, a.I(0), a.I(1));
    case 4: CALL_VOID(BankButton, a.I(0), a.I(1), a.I(2), a.I(3));
    case 5: CALL_VOID(LayerButton, a.I(0), a.I(1), a.I(2));
    case 6: CALL_VOID(TouchModeChanged, a.I(0), a.I(1));
    case 7: CALL_VOID(ViewModeChanged, a.I(0), a.I(1));
    default: return "no such entry";
    }
}

// Works like CallCommand, with socket records built from the five parts of an item.
std::string CallSocket(int32_t Entry, const tArgs& a) {
    const tRemoteSocketCallbacks& t = Lib().Sockets;
    tCallRecords r;
    switch (Entry) {
    case 0: {
        if (!t.RouteVector) return "absent";
        // The record serves as request and answer, so it is written out after the call to show
        // what the entry changed.
        tRemoteSocketRecord* request = r.Sock(a, 0);
        const int32_t result = t.RouteVector(request);
        return R(result) + " sock[" + Hex(request, sizeof *request) + "]";
    }
    case 1: CALL(Details, r.Sock(a, 0), a.I(1));
    case 2: CALL(LogicalNumber, r.Sock(a, 0));
    case 3: CALL(LogicalNumber2, r.Sock(a, 0));
    case 4: CALL(SocketName, r.Sock(a, 0), a.I(1));
    case 5: CALL(HasControl, r.Sock(a, 0), a.I(1));
    case 6:
        // Passed on without the integer cast, as with GetControllerValue.
        if (!t.GainRange) return "absent";
        return R(t.GainRange(r.Sock(a, 0)));
    case 7: CALL(IOPorts, a.I(0));
    case 8: {
        const auto p = a.Parts(0);
        // Bank and number are laid out low byte first at offsets 0 and 4, with zeros between.
        // "1:258" becomes 01 00 00 00 02 01 00 00, as 258 is 0x0102.
        uint8_t record[8] = {static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[0] >> 8), 0, 0,
                             static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[1] >> 8), 0, 0};
        CALL(Receiver, record);
    }
    default: return "no such entry";
    }
}

std::string CallVideo(int32_t Entry, const tArgs& a) {
    const tRemoteVideoCallbacks& t = Lib().Video;
    switch (Entry) {
    // The argument is narrowed to a byte, so 300 arrives as 44.
    case 0: CALL(Echo, static_cast<uint8_t>(a.I(0)));
    case 1: CALL_VOID(ClearMaps);
    case 2: {
        // The text is the sixth argument; the five before it are numbers.
        const std::string text = a.S(5);
        CALL_VOID(AddMapping, a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), text.data(), static_cast<int32_t>(text.size()));
    }
    case 3: CALL_VOID(RefreshButtons);
    default: return "no such entry";
    }
}

#undef CALL
#undef CALL_VOID

// The answers tell the failures apart: "no tables" when a table was not handed over, "no such
// table" or "no such entry" for a number out of range, and "absent" for an entry left null.
// Nothing is called in any of these cases.
std::string CallBack(int32_t Table, int32_t Entry, const std::string& Args) {
    if (!Lib().HasTables) return "no tables";
    const tArgs a(Args);
    switch (Table) {
    case 0: return CallCommand(Entry, a);
    case 1: return CallSurface(Entry, a);
    case 2: return CallSocket(Entry, a);
    case 3: return CallVideo(Entry, a);
    default: return "no such table";
    }
}

} // namespace

// ---- The test's side ----
STANDIN_TEST_ENTRIES

extern "C" void StandInSetBindingVersion(int32_t Version) { Lib().BindingVersion = Version; }
// Sets both what FillVersionInfo writes and what it returns; the two are independent.
extern "C" void StandInSetVersionInfo(int32_t Major, int32_t Minor, int32_t Release, int32_t Build, int32_t Result) {
    tLibrary& l = Lib();
    l.Version[0] = Major;
    l.Version[1] = Minor;
    l.Version[2] = Release;
    l.Version[3] = Build;
    l.VersionResult = Result;
}
// Calls entry Entry of table Table (0 commands, 1 surfaces, 2 sockets, 3 video) with Args and
// answers its result as text: a number, "done" for an entry without one, "absent" for a null
// entry, with out[..], sock[..] or rec[..] for the record it wrote.
extern "C" const char* StandInCallback(int32_t Table, int32_t Entry, const char* Args) {
    // Static, so that the returned pointer outlasts the call. The next StandInCallback overwrites
    // the text, so a test that wants to keep it must copy it.
    static std::string result;
    result = CallBack(Table, Entry, Args ? Args : "");
    return result.c_str();
}
// The same from a thread of the library's own; StandInJoinCallback waits for it and answers.
extern "C" void StandInCallbackOnThread(int32_t Table, int32_t Entry, const char* Args) {
    tLibrary& l = Lib();
    // Waits for an earlier callback first. Its result is lost if nobody joined for it, since the
    // new thread writes to the same place.
    if (l.Caller.joinable()) l.Caller.join();
    // The arguments are copied into the lambda because the caller's text may be gone by the time
    // the thread reads it.
    l.Caller = std::thread([Table, Entry, args = std::string(Args ? Args : "")] {
        Lib().CallerResult = CallBack(Table, Entry, args);
    });
}
// Joining before the read makes sure that the thread has finished writing. Without a new threaded
// call it returns the previous result again, or an empty text if there has been none.
extern "C" const char* StandInJoinCallback() {
    tLibrary& l = Lib();
    if (l.Caller.joinable()) l.Caller.join();
    return l.CallerResult.c_str();
}
