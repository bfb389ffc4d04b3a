// A stand-in of the transform.engine remote library for the tests: it records every call with
// its arguments, decoding the records it is handed from their bytes (a UUID as hi:lo, the
// 8-byte halves in decimal; texts quoted), and plays a small engine the test scripts: the
// connection, the routed chains, plug-in details and the engine's own list of cues.
//
// Byte layouts read here (addresses are this program's 8 bytes, little-endian, unaligned):
//   message      type (1), payload address (8)
//   touch (2)    value int32
//   rename (9)   cue (16), name address (8)
//   recall (10)  cue (16)
//   renumber(12) cue (16), major int32, minor address (8) or 0
//   tempo (15)   target (16), int32 0, tempo float32
//   16..19       instance or template (16), value byte
//   cue number   cue (16), number text address (8)
//   mouse move   x int32, y int32;  mouse button: button (1), press (1), clicks int32
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/standins/StandInLog.h"

using standin::Note;
using standin::Num;
using standin::Text;

namespace {

// The console's event table, in its order (see external/FourierRemoteLib.h).
struct tEvents {
    // OpenRemoteLib copies the whole table through the caller's pointer, so the order and
    // signature of these members are a binary contract: moving one would make the reports below
    // call the wrong function. An entry may be null; each is tested before it is called.
    void (*ConnectionChanged)(uint8_t Connected, uint8_t Connecting);
    void (*SyncStateChanged)(uint8_t Error, uint8_t Kind);
    void (*RendererChanged)();
    void (*RoutedChainsChanged)(const void* Chains, int32_t Count);
    void (*PluginDetailChanged)(const void* Instance, const void* Detail);
    void (*PluginInstancesChanged)();
    void (*ChainModified)(uint8_t Request);
    void (*TeleporterChanged)(uint8_t State, const void* Session, int32_t Status);
};

// One state shared by both halves of the file: the library entries change it as the program calls
// them, and the StandIn functions set it, read it or raise events from it on the test's behalf.
struct tEngine {
    tEvents Events{};
    bool Open = false;
    // Whether a Connect reaches the engine (else the library is left connecting).
    bool Up = true;
    // The low half of the next identifier. OpenRemoteLib puts it back to 1, so a test that wants
    // another start has to call StandInResetUuids after the library is opened.
    uint64_t NextUuid = 1;
    std::vector<std::vector<uint8_t>> Cues;   // the engine's cue list, 16 bytes each
};

// The static is built on first use, so a test may script the engine before OpenRemoteLib has been
// called.
tEngine& Engine() {
    static tEngine e;
    return e;
}

// Not zero, because OpenRemoteLib answers 0 in its place when the scripted result is 0. The other
// entries write the handle they are given into the record and don't compare it with this one.
constexpr int32_t StandInHandle = 0x5eed;

// Copies the bytes out instead of casting the pointer, since the packed records put wide fields at
// odd offsets, such as the payload address at byte 1 of a message. T has to be trivially copyable,
// and p must not be null.
template <class T> T At(const void* p, size_t Offset) {
    T v{};
    std::memcpy(&v, static_cast<const uint8_t*>(p) + Offset, sizeof v);
    return v;
}
// Reads an address stored in the record and returns it as it is; the text itself is not copied, so
// it must still be alive when the line is built.
const char* TextAt(const void* p, size_t Offset) { return At<const char*>(p, Offset); }

// Each half is printed as a signed number, so one with its top bit set shows up negative. A null
// pointer gives "null", which lets entries pass on optional identifiers unchecked.
std::string Uuid(const void* p) {
    if (!p) return "null";
    return Num(static_cast<int64_t>(At<uint64_t>(p, 0))) + ":" + Num(static_cast<int64_t>(At<uint64_t>(p, 8)));
}

// Offsets follow the packed layouts listed at the top: after the 16-byte identifier a renumber has
// its int32 at 16 and its text address at 20. An unlisted type yields only its number and its
// payload is not read, because its size is unknown here.
std::string Payload(uint8_t Type, const void* p) {
    switch (Type) {
    case 2: return "touch " + Num(At<int32_t>(p, 0));
    case 9: return "rename " + Uuid(p) + " " + Text(TextAt(p, 16));
    case 10: return "recall " + Uuid(p);
    case 12: return "renumber " + Uuid(p) + " " + Num(At<int32_t>(p, 16)) + " " + Text(TextAt(p, 20));
    case 15: {
        // "%g" drops trailing zeros, so 120.0 is recorded as "120" and 120.5 as "120.5"; expected
        // lines in tests must be written that way.
        char tempo[32];
        std::snprintf(tempo, sizeof tempo, "%g", static_cast<double>(At<float>(p, 20)));
        return "tempo " + Uuid(p) + " " + Num(At<int32_t>(p, 16)) + " " + tempo;
    }
    case 16: return "tempoconnect " + Uuid(p) + " " + Num(At<uint8_t>(p, 16));
    case 17: return "recallsafe " + Uuid(p) + " " + Num(At<uint8_t>(p, 16));
    case 18: return "bypass " + Uuid(p) + " " + Num(At<uint8_t>(p, 16));
    case 19: return "smite " + Uuid(p) + " " + Num(At<uint8_t>(p, 16));
    default: return "type " + Num(Type);
    }
}

// Each message adds " [...]" with its own leading space, so an empty or null list adds nothing and
// the caller's line simply ends after the count.
std::string Messages(const void* Messages, int32_t Count) {
    std::string s;
    // Messages are packed with no padding: 9 bytes with 8-byte addresses, so the second one has
    // its type at byte 9 and its payload address at byte 10. A struct with default alignment would
    // give the wrong stride.
    constexpr size_t MessageBytes = 1 + sizeof(void*);
    for (int32_t i = 0; i < Count && Messages; ++i) {
        const size_t at = static_cast<size_t>(i) * MessageBytes;
        s += " [" + Payload(At<uint8_t>(Messages, at), At<const void*>(Messages, at + 1)) + "]";
    }
    return s;
}

// Takes a copy, so the engine's list doesn't depend on the caller's memory after the call. Null
// becomes sixteen zero bytes.
std::vector<uint8_t> Bytes16(const void* p) {
    std::vector<uint8_t> b(16, 0);
    if (p) std::memcpy(b.data(), p, 16);
    return b;
}

// Returns the position of the first cue with the same 16 bytes, or -1 when there is none.
int32_t FindCue(const void* p) {
    const std::vector<uint8_t> b = Bytes16(p);
    auto& cues = Engine().Cues;
    for (size_t i = 0; i < cues.size(); ++i)
        if (cues[i] == b) return static_cast<int32_t>(i);
    return -1;
}

// The index counts from 0 and is clamped to the list: with three cues, 1 inserts before the
// second, 9 appends and -1 inserts at the front. An identifier already in the list is not looked
// for, so it can appear twice.
void InsertEngineCue(int32_t Index, const void* Cue) {
    auto& cues = Engine().Cues;
    const size_t at = Index < 0 ? 0 : std::min(static_cast<size_t>(Index), cues.size());
    cues.insert(cues.begin() + static_cast<std::ptrdiff_t>(at), Bytes16(Cue));
}

} // namespace

// ---- The library's entries ----

extern "C" int32_t OpenRemoteLib(const tEvents* Events) {
    Note("OpenRemoteLib");
    tEngine& e = Engine();
    // Everything else starts afresh on each open: the cue list is emptied and the identifiers
    // count from 1 again. This value is saved across the reset so that a test can choose the
    // outcome of the first Connect beforehand.
    const bool up = e.Up;   // scripted before the library opens
    e = tEngine{};
    e.Up = up;
    // The table is copied by value, so the caller's own need not outlive this call. With a null
    // table the members stay null and no event is raised.
    if (Events) e.Events = *Events;
    e.Open = true;
    return standin::Result() == 0 ? 0 : StandInHandle;
}
extern "C" void CloseRemoteLib(int32_t Handle) {
    Note("CloseRemoteLib " + Num(Handle));
    Engine().Open = false;
    // With the table emptied, reports made after closing call nothing. The cue list is left alone
    // and can still be read until the next open.
    Engine().Events = tEvents{};
}

extern "C" int32_t Connect(int32_t Handle, const char* Address, int32_t Option) {
    // Recorded before the event is raised, so that anything the callback makes the program call
    // comes later in the record. The result is also taken here, ahead of the callback.
    const int32_t r = Note("Connect " + Num(Handle) + " " + Text(Address) + " " + Num(Option));
    tEngine& e = Engine();
    // The callback runs inside Connect, before it returns, and whatever the result is. It reports
    // (1, 0) when the engine is up and (0, 1), still connecting, when it is not.
    if (e.Events.ConnectionChanged) e.Events.ConnectionChanged(e.Up ? 1 : 0, e.Up ? 0 : 1);
    return r;
}
// Raises no event; a test that wants the program to see the connection drop calls
// StandInReportConnection.
extern "C" int32_t Disconnect(int32_t Handle) { return Note("Disconnect " + Num(Handle)); }
extern "C" int32_t StartPluginStream(int32_t Handle, const void* Instance, int32_t Port, uint8_t*) {
    return Note("StartPluginStream " + Num(Handle) + " " + Uuid(Instance) + " " + Num(Port));
}
extern "C" int32_t StopPluginStream(int32_t Handle, const void* Instance) {
    return Note("StopPluginStream " + Num(Handle) + " " + Uuid(Instance));
}
extern "C" int32_t SelectChannel(int32_t Handle, int32_t SendIndex, int32_t ReturnIndex, uint8_t Flag) {
    return Note("SelectChannel " + Num(Handle) + " " + Num(SendIndex) + " " + Num(ReturnIndex) + " " + Num(Flag));
}
extern "C" int32_t SelectPluginInstance(int32_t Handle, const void* Instances, int32_t Count, uint8_t Flag) {
    std::string s = "SelectPluginInstance " + Num(Handle) + " " + Num(Count);
    // Identifiers lie 16 bytes apart. With a null list the count is still recorded, but no
    // identifiers follow it.
    for (int32_t i = 0; i < Count && Instances; ++i) s.append(" ").append(Uuid(static_cast<const uint8_t*>(Instances) + 16 * i));
    return Note(s + " " + Num(Flag));
}
extern "C" int32_t SendMouse(int32_t Handle, uint16_t Stream, int32_t Kind, const void* Record) {
    std::string s = "SendMouse " + Num(Handle) + " " + Num(Stream) + " " + Num(Kind);
    // A null record or a kind other than 0 and 1 leaves the line at its three numbers, as the
    // layout to decode is unknown.
    if (Record && Kind == 0) s += " move " + Num(At<int32_t>(Record, 0)) + " " + Num(At<int32_t>(Record, 4));
    if (Record && Kind == 1)
        s += " button " + Num(At<uint8_t>(Record, 0)) + " " + Num(At<uint8_t>(Record, 1)) + " " +
             Num(At<int32_t>(Record, 2));
    return Note(s);
}
// The four message entries differ only in name, and #Entry makes that name the first word of the
// recorded line. The unnamed last pointer is neither read nor written.
#define STANDIN_SEND(Entry)                                                                   \
    extern "C" int32_t Entry(int32_t Handle, const void* Records, int32_t Count, uint8_t*) { \
        return Note(#Entry " " + Num(Handle) + " " + Num(Count) + Messages(Records, Count));  \
    }
STANDIN_SEND(SendControlMessages)
STANDIN_SEND(SendPluginMessages)
STANDIN_SEND(SendCueMessages)
STANDIN_SEND(SendPluginTemplateMessages)
#undef STANDIN_SEND
extern "C" int32_t ResyncShow(int32_t Handle) { return Note("ResyncShow " + Num(Handle)); }
// Only recorded: no event answers it, so the test follows up with the reports it wants the program
// to receive.
extern "C" int32_t RequestState(int32_t Handle) { return Note("RequestState " + Num(Handle)); }
extern "C" int32_t DeleteCues(int32_t Handle, const void* Cues, int32_t Count, uint8_t*) {
    std::string s = "DeleteCues " + Num(Handle) + " " + Num(Count);
    for (int32_t i = 0; i < Count && Cues; ++i) {
        const void* cue = static_cast<const uint8_t*>(Cues) + 16 * i;
        s.append(" ").append(Uuid(cue));
        // Searched afresh for each identifier, because every erase shifts the cues behind it. One
        // that isn't in the list is still recorded and removes nothing.
        const int32_t at = FindCue(cue);
        if (at >= 0) Engine().Cues.erase(Engine().Cues.begin() + at);
    }
    return Note(s);
}
extern "C" int32_t InsertCue(int32_t Handle, int32_t Index, const void* Previous, uint8_t*, const char* Name,
                             const char* Number, const void* Cue) {
    // The list changes whatever result the test has set, so a scripted failure still leaves the
    // cue in it.
    InsertEngineCue(Index, Cue);
    return Note("InsertCue " + Num(Handle) + " " + Num(Index) + " " + Uuid(Previous) + " " + Text(Name) + " " +
                Text(Number) + " " + Uuid(Cue));
}
extern "C" int32_t CopyCue(int32_t Handle, int32_t Position, int32_t Zero, const void* Source, uint8_t*,
                           const char* Name, const char* Number, const void* Cue) {
    // Position counts from 1 here, while the Index of InsertCue counts from 0: position 3 becomes
    // index 2, behind the first two cues. Position 0 becomes -1 and is clamped to the front.
    InsertEngineCue(Position - 1, Cue);
    return Note("CopyCue " + Num(Handle) + " " + Num(Position) + " " + Num(Zero) + " " + Uuid(Source) + " " +
                Text(Name) + " " + Text(Number) + " " + Uuid(Cue));
}
extern "C" int32_t UpdateCue(int32_t Handle, int32_t Index, uint8_t IsCurrent, const void* Previous,
                             const char* Number, uint8_t*, const void* Cue) {
    // Recorded only; the engine's list holds identifiers alone, so there is no number or current
    // cue to update.
    return Note("UpdateCue " + Num(Handle) + " " + Num(Index) + " " + Num(IsCurrent) + " " + Uuid(Previous) + " " +
                Text(Number) + " " + Uuid(Cue));
}
extern "C" int32_t LoadShow(int32_t Handle, const char* Show, uint8_t*) {
    // Doesn't touch the engine's cue list, unlike NewShow, which empties it.
    return Note("LoadShow " + Num(Handle) + " " + Text(Show));
}
extern "C" int32_t SaveShow(int32_t Handle, const char* Show, uint8_t Changed, uint8_t*) {
    return Note("SaveShow " + Num(Handle) + " " + Text(Show) + " " + Num(Changed));
}
extern "C" int32_t SetSyncState(int32_t Handle, uint8_t*, uint8_t Flag) {
    return Note("SetSyncState " + Num(Handle) + " " + Num(Flag));
}
extern "C" int32_t NewShow(int32_t Handle, uint8_t Flag, uint8_t*) {
    Engine().Cues.clear();
    return Note("NewShow " + Num(Handle) + " " + Num(Flag));
}
extern "C" int32_t SyncShow(int32_t Handle, uint8_t*, const void* Show) {
    return Note("SyncShow " + Num(Handle) + " " + Uuid(Show));
}
extern "C" int32_t CreateUuid(int32_t Handle, void* Fresh) {
    // The number is used up even when Fresh is null. The first one after opening is n = 1, giving
    // the identifier 1001:1.
    const uint64_t n = Engine().NextUuid++;
    const uint64_t hi = 1000 + n;
    if (Fresh) {
        // Written before the line is recorded, since the record reads the identifier back from
        // Fresh. The high half goes first, the order in which Uuid reads it.
        std::memcpy(Fresh, &hi, 8);
        std::memcpy(static_cast<uint8_t*>(Fresh) + 8, &n, 8);
    }
    return Note("CreateUuid " + Num(Handle) + " " + Uuid(Fresh));
}
extern "C" int32_t SelectParameter(int32_t Handle, int32_t X, int32_t Y, uint16_t Stream, const void* Instance,
                                   uint8_t*) {
    return Note("SelectParameter " + Num(Handle) + " " + Num(X) + " " + Num(Y) + " " + Num(Stream) + " " +
                Uuid(Instance));
}
extern "C" int32_t RenumberCues(int32_t Handle, const void* Cues, int32_t Count, uint8_t*) {
    std::string s = "RenumberCues " + Num(Handle) + " " + Num(Count);
    // 28 bytes with 8-byte addresses: identifier, major number at 16, address of the minor text at
    // 20.
    constexpr size_t RecordBytes = 16 + 4 + sizeof(void*);
    for (int32_t i = 0; i < Count && Cues; ++i) {
        const auto* r = static_cast<const uint8_t*>(Cues) + RecordBytes * static_cast<size_t>(i);
        s.append(" ").append(Uuid(r)).append("=").append(Num(At<int32_t>(r, 16)));
        // A major 12 with the minor text "5" is recorded as "=12.5", and a null minor as "=12".
        // The minor is not quoted, unlike the texts of the other entries.
        if (const char* t = TextAt(r, 20)) s.append(".").append(t);
    }
    return Note(s);
}
extern "C" int32_t SetCueNumbers(int32_t Handle, const void* Numbers, int32_t Count, uint8_t*) {
    std::string s = "SetCueNumbers " + Num(Handle) + " " + Num(Count);
    constexpr size_t RecordBytes = 16 + sizeof(void*);
    for (int32_t i = 0; i < Count && Numbers; ++i) {
        const auto* r = static_cast<const uint8_t*>(Numbers) + RecordBytes * static_cast<size_t>(i);
        // The number is one whole text here, recorded quoted, where RenumberCues takes it in two
        // parts.
        s.append(" ").append(Uuid(r)).append("=").append(Text(TextAt(r, 16)));
    }
    return Note(s);
}

// ---- The test's script of the engine ----

// Whether a Connect reaches the engine from now on.
extern "C" void StandInSetEngineUp(int32_t Up) { Engine().Up = Up != 0; }
// The engine reports a connection state.
extern "C" void StandInReportConnection(int32_t Connected, int32_t Connecting) {
    // Called directly on the test's thread, so the program has handled the event by the time this
    // returns. Nothing happens before the library is opened or after it is closed.
    if (auto* f = Engine().Events.ConnectionChanged) f(static_cast<uint8_t>(Connected), static_cast<uint8_t>(Connecting));
}
extern "C" void StandInReportSyncState(int32_t Error, int32_t Kind) {
    if (auto* f = Engine().Events.SyncStateChanged) f(static_cast<uint8_t>(Error), static_cast<uint8_t>(Kind));
}
extern "C" void StandInReportRenderer() {
    if (auto* f = Engine().Events.RendererChanged) f();
}
// Count routed chains: chain c (from 1) is c:1, named "Chain c", number c, with c plug-ins whose
// instance k is (100c + k):2 from template (100c + k):3.
extern "C" void StandInReportRoutedChains(int32_t Count) {
    auto* f = Engine().Events.RoutedChainsChanged;
    if (!f) return;
#pragma pack(push, 1)
    // Packed so that the bytes match what the receiver steps through: 32 for each plug-in and,
    // with 8-byte addresses, 70 for each chain. Padding would shift every record after the first.
    struct tInfo {
        uint64_t TemplateHi, TemplateLo, InstanceHi, InstanceLo;
    };
    struct tChain {
        uint64_t IdHi, IdLo, DefHi, DefLo, LiveHi, LiveLo;
        uint32_t Instances;
        int16_t Num;
        const char* Name;
        const tInfo* Info;
    };
#pragma pack(pop)
    // These own the texts and plug-in arrays that the chain records point into. They are locals,
    // so the addresses handed to the callback hold only until it returns.
    std::vector<std::string> names;
    std::vector<std::vector<tInfo>> infos;
    std::vector<tChain> chains;
    for (int32_t c = 1; c <= Count; ++c) {
        names.push_back("Chain " + Num(c));
        std::vector<tInfo> info;
        for (int32_t k = 1; k <= c; ++k) {
            // Chain 2 gets the instances 201:2 and 202:2, made from the templates 201:3 and 202:3.
            const auto id = static_cast<uint64_t>(100 * c + k);
            info.push_back({id, 3, id, 2});
        }
        infos.push_back(info);
    }
    // A second pass, because the records keep addresses into names and infos: growing those
    // vectors while taking the addresses could move the strings and leave earlier records pointing
    // at freed memory.
    for (int32_t c = 1; c <= Count; ++c) {
        const auto u = static_cast<uint64_t>(c);
        chains.push_back({u, 1, u, 4, u, 5, static_cast<uint32_t>(c), static_cast<int16_t>(c),
                          names[static_cast<size_t>(c - 1)].c_str(), infos[static_cast<size_t>(c - 1)].data()});
    }
    f(chains.data(), Count);
}
// The details of instance Hi:2: "Plugin <Hi>" by "Vendor", VST3, bypassed when Bypass is set.
extern "C" void StandInReportPluginDetail(int64_t Hi, int32_t Bypass) {
    auto* f = Engine().Events.PluginDetailChanged;
    if (!f) return;
    const uint64_t instance[2] = {static_cast<uint64_t>(Hi), 2};
    const std::string name = "Plugin " + Num(Hi);
    // 43 bytes without padding: two text addresses at 0 and 8, a byte at 16, an identifier at 17,
    // six bytes from 33 and an int32 at 39. What isn't set below stays zero.
    uint8_t detail[16 + 1 + 16 + 6 + 4] = {};
    const char* n = name.c_str();
    const char* v = "Vendor";
    // Copies the address, not the characters, so name has to live until the callback has returned.
    std::memcpy(detail, &n, 8);
    std::memcpy(detail + 8, &v, 8);
    detail[16] = 1;
    const uint64_t def[2] = {static_cast<uint64_t>(Hi), 6};
    std::memcpy(detail + 17, def, 16);
    detail[33] = 1;
    detail[34] = Bypass ? 1 : 0;
    const int32_t status = 3;
    std::memcpy(detail + 39, &status, 4);
    f(instance, detail);
}
// The details of the selected chain are all reported.
extern "C" void StandInReportPluginInstances() {
    if (auto* f = Engine().Events.PluginInstancesChanged) f();
}
extern "C" void StandInReportChainModified(int32_t Request) {
    if (auto* f = Engine().Events.ChainModified) f(static_cast<uint8_t>(Request));
}
// The teleporter session Hi:Lo is in State; Status is the text to show (0: none).
extern "C" void StandInReportTeleporter(int32_t State, int64_t Hi, int64_t Lo, int32_t Status) {
    auto* f = Engine().Events.TeleporterChanged;
    if (!f) return;
    // A local pair, high half first; the callback must copy it if it needs the session later.
    const uint64_t session[2] = {static_cast<uint64_t>(Hi), static_cast<uint64_t>(Lo)};
    f(static_cast<uint8_t>(State), session, Status);
}
// The next identifier CreateUuid gives is (1000 + Next):Next.
extern "C" void StandInResetUuids(int64_t Next) { Engine().NextUuid = static_cast<uint64_t>(Next); }
// The engine's cue list, "hi:lo" each, in order.
extern "C" const char* StandInEngineCues() {
    // Static so that the returned pointer outlives the call; the next call overwrites the text. An
    // empty list gives an empty string.
    static std::string s;
    s.clear();
    for (const auto& c : Engine().Cues) s.append(s.empty() ? "" : " ").append(Uuid(c.data()));
    return s.c_str();
}

STANDIN_TEST_ENTRIES
