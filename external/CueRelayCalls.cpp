/*
 * Connects the console to the CueRelay library, which exchanges commands with outside devices.
 * Outgoing calls look up their library entry by name, convert the arguments to plain pointers and
 * lengths, and do nothing or give a neutral result when the entry is missing. The library is
 * opened on first use, after a check of its file version, and is then given the callback for
 * incoming messages. Those messages are decoded on arrival, pass through a bounded main-thread
 * queue and run as channel messages or macro commands. The channel-data OSC paths are stored
 * through the same outgoing calls.
 */
#include "external/CueRelayCalls.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <array>
#include <memory>
#include <optional>

#include "external/ExternalModules.h"
#include "external/ProtocolLists.h"
#include "foundation/LogFile.h"
#include "foundation/ModuleLibrary.h"
#include "macros/MacroData.h"
#include "platform/MainThread.h"
#include "platform/SharedLibraries.h"
#include "platform/TextCodec.h"
#include "platform/UnitState.h"
#include "platform/Version.h"
#include "snapshots/BridgeCalls.h"

namespace zx {

namespace {

// Present is empty until the file has been checked. OpenTried records that loading was attempted,
// whether or not it succeeded, and BridgeEnabled is a console setting that does not depend on the
// library.
struct tBridgeState {
    std::optional<bool> Present;
    std::unique_ptr<TSharedLibrary> Library;
    bool OpenTried = false;
    bool BridgeEnabled = false;
};

tBridgeState& State() {
    static tBridgeState s;
    return s;
}

// The connection list the program keeps while the library is absent.
tConnectionList& OwnConnections() {
    static tConnectionList list;
    return list;
}

void ResetBridge() {
    State() = tBridgeState{};
    OwnConnections() = tConnectionList{};
}

// Messages from the devices wait on the main thread's queue; beyond this many the newest are
// dropped (with one log line) until the queue has drained.
constexpr int32_t BridgeQueueBound = 1024;
// The change source that marks what external control changed.
constexpr int32_t ExternalControlSource = 3;
// The number of messages posted but not yet begun; it goes up on arrival and down on the main
// thread, hence atomic.
std::atomic<int32_t> BridgeQueued{0};
std::atomic<bool> BridgeDropLogged{false};

// Gives the loaded library or null. Loading is tried once per presence check: after a failure,
// later calls return null without another attempt or log line until CheckCueRelayPresent clears
// the state.
const TSharedLibrary* Library() {
    tBridgeState& st = State();
    if (!CueRelayPresent()) return nullptr;
    if (!st.OpenTried) {
        // Set before opening, so that a failed load counts as tried as well.
        st.OpenTried = true;
        std::string why;
        st.Library = TSharedLibrary::Open(SharedLibraryFileName(CueRelayLibraryName), &why);
        if (!st.Library) WriteLogLine("cannot load " + std::string(CueRelayLibraryName) + ": " + why, "CueRelayCalls");
        else if (auto* f = st.Library->Bind<cuerelay::tSetConsoleCommandEntry>("SetConsoleCommandEntry"))
            f(&ConsoleCommandFromBridge);
    }
    return st.Library.get();
}

// The name is looked up afresh on each call, so no entry pointer outlives a reloaded library. Null
// covers an absent library and a missing name alike, which is why callers need just one test.
template <class F> F* Entry(const char* Name) {
    const TSharedLibrary* lib = Library();
    return lib ? lib->Bind<F>(Name) : nullptr;
}

// Limits a text to 255 bytes before it goes to the library; a text of 300 bytes loses its last 45.
std::string Cut255(const std::string& s) { return s.substr(0, 255); }

// A device's message as a console command: a controller of an external module goes through
// the external channel list (its Channel byte is the outside number), anything else runs as a
// macro command marked as from external control.
void RunBridgeCommand(const tMacroCommandRec& Command) {
    const tControlID id = Command.ControlID();
    // Both conditions are needed: a command group outside 1 to ChannelTypeCount is no channel
    // controller, even when its module is mtExternal, and runs as a macro command.
    if (Command.CommandGroup() >= 1 && Command.CommandGroup() <= ChannelTypeCount && id.Module == mtExternal)
        ExternalChannels().ProcessMessage(Command);
    else
        ExecuteMacroCommand(Command, ExternalControlSource);
}

} // namespace

// The entry the library calls for a device's message. It only decodes and queues; the command
// itself runs later on the main thread.
void ConsoleCommandFromBridge(const uint8_t* Record, int32_t Length) {
    // Accepts 1 to 4096 bytes, which also makes the conversion to size_t below harmless for the
    // sign.
    if (!Record || Length <= 0 || Length > 4096) return;
    std::shared_ptr<tMacroCommandRec> command =
        tMacroCommandRec::FromReceived(std::span<const uint8_t>(Record, static_cast<size_t>(Length)));
    if (!command) return;
    // With 1024 messages waiting, the next one is dropped here, while those already queued keep
    // their order.
    if (BridgeQueued.load() >= BridgeQueueBound) {
        // The exchange returns the previous value, so only the first drop of a run writes the
        // line.
        if (!BridgeDropLogged.exchange(true)) WriteLogLine("bridge messages dropped: queue full", "CueRelayCalls");
        return;
    }
    ++BridgeQueued;
    MainThreadQueue().Post([command] {
        // The count goes down before the command runs, so a command that takes long no longer
        // occupies a place in the queue. Clearing the flag lets a later overflow be logged again.
        --BridgeQueued;
        BridgeDropLogged = false;
        RunBridgeCommand(*command);
    });
}

// Checks the file afresh and forgets the loaded library, so the next call through Entry opens it
// again and hands over the callback anew.
void CheckCueRelayPresent() {
    tBridgeState& st = State();
    // The setting is carried across the reset, since it belongs to the console and not to the
    // library file.
    const bool enabled = st.BridgeEnabled;
    st = tBridgeState{};
    st.BridgeEnabled = enabled;
    const std::string file = SharedLibraryFileName(CueRelayLibraryName).substr(0, 255);
    const std::optional<TFileVersion> v = FileVersionOf(file);
    // A file without version information, or with a build below the minimum, counts as absent and
    // is never opened.
    st.Present = v.has_value() && v->Build >= CueRelayMinimumBuild;
}

bool CueRelayPresent() {
    // The first question triggers the check, so callers need no start-up order; afterwards Present
    // holds a value and can be read directly.
    if (!State().Present) CheckCueRelayPresent();
    return *State().Present;
}

// The name is cut to 31 bytes, and a missing response table is passed as a null pointer.
void CreateBridgeCommand(const tControlID& ID, int32_t Group, int32_t DataType, float Min, float Max,
                         const std::string& Name, const tResponseLUT* Response) {
    if (auto* f = Entry<cuerelay::tCreateBridgeCommand>("CreateBridgeCommand")) {
        // The ID goes over as its byte form; the local copy keeps those bytes alive for the length
        // of the call.
        const auto id = ID.ToBytes();
        f(id.data(), Group, DataType, Min, Max, Name.substr(0, 31).c_str(), 0, Response ? Response->data() : nullptr);
    }
}

void EnableBridgeCommand(const tControlID& ID, int32_t Group, bool On) {
    if (auto* f = Entry<cuerelay::tEnableBridgeCommand>("EnableBridgeCommand")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, On ? 1 : 0);
    }
}

// Numbers pass through unchanged, while the send and receive addresses are cut to 255 bytes each.
void StoreBridgeCommand(const tControlID& ID, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                        int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                        const std::string& Send, const std::string& Receive) {
    if (auto* f = Entry<cuerelay::tStoreBridgeCommand>("StoreBridgeCommand")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, StartChannel, ChannelCount, DataType, Min, Max, Flags, ProtocolType,
          Cut255(Send).c_str(), Cut255(Receive).c_str());
    }
}

bool BridgeCommandEnabled(const tControlID& ID, int32_t Group) {
    if (auto* f = Entry<cuerelay::tBridgeCommandEnabled>("BridgeCommandEnabled")) {
        const auto id = ID.ToBytes();
        // The library answers with an integer; any nonzero value means enabled. Without the entry
        // the command counts as disabled.
        return f(id.data(), Group) != 0;
    }
    return false;
}

void DisableAllBridgeCommands() {
    if (auto* f = Entry<cuerelay::tNoArguments>("DisableAllBridgeCommands")) f();
}

bool ImportBridgeCommands(const std::string& FilePath) {
    if (auto* f = Entry<cuerelay::tImportBridgeCommands>("ImportBridgeCommands")) return f(FilePath.c_str()) != 0;
    return false;
}

void OpenConnections() {
    if (auto* f = Entry<cuerelay::tNoArguments>("OpenConnections")) f();
}

void CloseConnections() {
    if (auto* f = Entry<cuerelay::tNoArguments>("CloseConnections")) f();
}

// This form fixes the index at 0 and lets the caller choose the flag; the overload below takes an
// index and fixes the flag at 0. Both reach the same library entry.
void WriteCommandFromConsole(const tControlID& ID, int32_t Group, const std::array<uint8_t, 4>& Value,
                             const std::string& Text, uint8_t Flag) {
    if (auto* f = Entry<cuerelay::tWriteCommandFromConsole>("WriteCommandFromConsole")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, 0, Value.data(), Cut255(Text).c_str(), Flag);
    }
}

void WriteCommandFromConsole(const tControlID& ID, int32_t Group, int32_t Index, const std::array<uint8_t, 4>& Value,
                             const std::string& Text) {
    if (auto* f = Entry<cuerelay::tWriteCommandFromConsole>("WriteCommandFromConsole")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, Index, Value.data(), Cut255(Text).c_str(), 0);
    }
}

bool CueRelayBridgeEnabled() { return State().BridgeEnabled; }
void SetCueRelayBridgeEnabled(bool On) { State().BridgeEnabled = On; }

// Type tags and arguments travel with explicit lengths, so argument bytes may contain zeros.
void WriteOSCCommandFromConsole(const tControlID& ID, int32_t Group, int32_t Index, const std::string& TypeTags,
                                std::span<const uint8_t> Arguments) {
    if (auto* f = Entry<cuerelay::tWriteOSCCommandFromConsole>("WriteOSCCommandFromConsole")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, Index, TypeTags.c_str(), static_cast<int32_t>(TypeTags.size()), Arguments.data(),
          static_cast<int32_t>(Arguments.size()));
    }
}

void WriteOSCCommandFromConsoleToConnection(const tControlID& ID, int32_t Group, int32_t Index,
                                            const std::string& TypeTags, std::span<const uint8_t> Arguments,
                                            int32_t Connection) {
    if (auto* f = Entry<cuerelay::tWriteOSCCommandFromConsoleToConnection>("WriteOSCCommandFromConsoleToConnection")) {
        const auto id = ID.ToBytes();
        f(id.data(), Group, Index, TypeTags.c_str(), static_cast<int32_t>(TypeTags.size()), Arguments.data(),
          static_cast<int32_t>(Arguments.size()), Connection);
    }
}

void SendOSCToConnection(int32_t Connection, std::span<const uint8_t> Message) {
    if (auto* f = Entry<cuerelay::tSendOSCToConnection>("SendOSCToConnection"))
        f(Connection, Message.data(), static_cast<int32_t>(Message.size()));
}

void WriteMacroOSCCommand(int32_t DeviceID, const std::string& Address, const std::string& TypeTag,
                          const std::string& Arguments) {
    auto* f = Entry<cuerelay::tWriteMacroOSCCommand>("WriteMacroOSCCommand");
    if (!f) return;
    // One length byte can count to 255, so longer type tags are cut to fit the 256-byte array.
    const size_t n = std::min<size_t>(TypeTag.size(), 255);
    std::array<uint8_t, 256> tag{};
    // The tag goes over as a length byte followed by its characters: "if" becomes 2, 'i', 'f', and
    // the rest of the array stays zero.
    tag[0] = static_cast<uint8_t>(n);
    std::copy_n(TypeTag.begin(), n, tag.begin() + 1);
    // The arguments are converted from Windows-1252 to UTF-16; the local string has to live until
    // the call returns.
    const std::u16string wide = Win1252ToUtf16(Arguments);
    f(DeviceID, Address.c_str(), tag.data(), wide.c_str());
}

bool IsZurozuTLSSystemEnabled() {
    if (auto* f = Entry<cuerelay::tNoArguments>("IsZurozuTLSSystemEnabled")) return f() != 0;
    return false;
}

bool IsSSLLibraryLoaded() {
    if (auto* f = Entry<cuerelay::tNoArguments>("IsSSLLibraryLoaded")) return f() != 0;
    return false;
}

// Gives the library's own list when it offers one, otherwise the program's. The result is a
// reference, so changes act on whichever list was chosen; fetch it again after
// CheckCueRelayPresent, which lets the library go.
tConnectionList& OSCConnectionsList() {
    if (auto* f = Entry<cuerelay::tListEntry>("OSCConnectionsList"))
        if (void* list = f()) return *static_cast<tConnectionList*>(list);
    return OwnConnections();
}

namespace {

std::string FromBuffer(const std::array<char, cuerelay::TextBufferSize>& b) {
    // Reading stops at the first zero or at the end of the buffer, whichever comes first.
    return std::string(b.data(), strnlen(b.data(), b.size()));
}

} // namespace

// No value means that the entry is missing; an empty text means that the library wrote none.
std::optional<std::string> ConvertCommandToOSC(const tControlID& ID, int32_t Group) {
    auto* f = Entry<cuerelay::tConvertCommandToOSC>("ConvertCommandToOSC");
    if (!f) return std::nullopt;
    const auto id = ID.ToBytes();
    std::array<char, cuerelay::TextBufferSize> out{};
    f(id.data(), Group, 0, out.data(), 0, 1, 1);
    // Forces an end to the text even if the library filled the whole buffer.
    out.back() = 0;
    return FromBuffer(out);
}

std::optional<std::string> HexToMIDI(const std::string& Hex, int32_t ChannelIndex, int32_t Value) {
    auto* f = Entry<cuerelay::tHexToMIDI>("HexToMIDI");
    if (!f) return std::nullopt;
    std::array<uint8_t, cuerelay::TextBufferSize> out{};
    // The result is the number of bytes written. It sets the length of the returned string,
    // because MIDI data may itself contain zero bytes.
    const int32_t n = f(Cut255(Hex).c_str(), ChannelIndex, Value, 0, out.data());
    // A negative count becomes 0, and one beyond the buffer is held to TextBufferSize, so the copy
    // stays inside the array.
    return std::string(reinterpret_cast<const char*>(out.data()),
                       static_cast<size_t>(std::clamp<int32_t>(n, 0, cuerelay::TextBufferSize)));
}

// Copies the library's command list into the program's own records, so the result stays usable
// whatever the library does with its list later.
std::vector<tBridgeListEntry> CueRelayList() {
    std::vector<tBridgeListEntry> out;
    auto* f = Entry<cuerelay::tListEntry>("CueRelayList");
    const auto* list = f ? static_cast<const cuerelay::tCommandListBlock*>(f()) : nullptr;
    if (!list || !list->Entries || list->Count <= 0) return out;
    // A list beyond this is not believed (a command for every control of a large console).
    constexpr int32_t MaxEntries = 1 << 20, MaxProtocols = 64;
    for (int32_t i = 0; i < std::min(list->Count, MaxEntries); ++i) {
        const uint8_t* e = list->Entries[i];
        // Empty places are skipped, so positions in the result can be lower than those in the
        // library's list.
        if (!e) continue;
        tBridgeListEntry entry;
        // The tablet flag is the lowest bit of the flags byte: 5 means enabled, 4 does not.
        entry.TabletEnabled = (e[cuerelay::CommandEntryFlags] & 1) != 0;
        const uint8_t* protocols = nullptr;
        // The pointer is copied out bytewise, because its place inside the raw entry need not be
        // aligned for a direct read.
        std::memcpy(&protocols, e + cuerelay::CommandEntryProtocols, sizeof protocols);
        if (protocols) {
            // The protocol block starts with a little-endian 32-bit count, limited here to 0 to
            // 64.
            const int32_t n = std::clamp(tPXStream::FromLE<int32_t>(protocols), 0, MaxProtocols);
            for (int32_t k = 0; k < n; ++k) {
                tProtocolRec r;
                // The records follow the four count bytes without gaps, so record 2 starts at 4 +
                // 2 * BlockSize.
                r.SetBlockBytes(protocols + 4 + tProtocolRec::BlockSize * static_cast<size_t>(k));
                entry.Protocols.push_back(r);
            }
        }
        // An entry without protocols is still listed, with its tablet flag and an empty protocol
        // list.
        out.push_back(std::move(entry));
    }
    return out;
}

// Splits a message into address, type tags and argument bytes. The library gives the arguments as
// offset and length into the message, and these are checked before anything is copied.
std::optional<tParsedOSC> ParseOSC(std::span<const uint8_t> Message) {
    auto* f = Entry<cuerelay::tParseOSC>("ParseOSC");
    if (!f) return std::nullopt;
    std::array<char, cuerelay::TextBufferSize> address{}, tags{};
    int32_t offset = 0, length = 0;
    if (!f(Message.data(), static_cast<int32_t>(Message.size()), address.data(), tags.data(), &offset, &length))
        return std::nullopt;
    address.back() = tags.back() = 0;
    // Only arguments inside the message are taken.
    if (offset < 0 || length < 0 || static_cast<size_t>(offset) > Message.size() ||
        static_cast<size_t>(length) > Message.size() - static_cast<size_t>(offset))
        return std::nullopt;
    // In a 20-byte message, offset 16 with length 4 passes the check above and length 5 fails.
    // Comparing with the remaining size, instead of adding offset and length, avoids an overflow.
    tParsedOSC p{FromBuffer(address), FromBuffer(tags), {}};
    p.Arguments.assign(Message.begin() + offset, Message.begin() + offset + length);
    return p;
}

// Hands the routine's address to the library; without the entry the call has no effect.
void SetNotifyOSCCommand(cuerelay::tNotifyOSC* Routine) {
    if (auto* f = Entry<cuerelay::tSetNotifyOSCCommand>("SetNotifyOSCCommand")) f(Routine);
}

std::optional<tOSCCommand> ConvertOSCtoCommand(const std::string& Text) {
    auto* f = Entry<cuerelay::tConvertOSCtoCommand>("ConvertOSCtoCommand");
    if (!f) return std::nullopt;
    std::array<uint8_t, cuerelay::CommandRecordSize> command{};
    std::array<uint8_t, cuerelay::TextBufferSize> arguments{};
    const int32_t n = f(Cut255(Text).c_str(), command.data(), arguments.data());
    // A negative count means that the text gave no command; 0 is a valid command without
    // arguments.
    if (n < 0) return std::nullopt;
    tOSCCommand c;
    // The control ID starts two bytes into the command record.
    c.ID = tControlID::FromBytes(command.data() + 2);
    // A count larger than the buffer is cut, so only bytes inside the array are copied.
    c.Arguments.assign(arguments.begin(), arguments.begin() + std::min<int32_t>(n, cuerelay::TextBufferSize));
    return c;
}

// Builds the path from the module type's name: a type named "Aux Send" would give
// "/channel/aux_send/data". An unknown type or an empty name gives an empty path.
std::string ChannelOSCPath(uint8_t ModuleType, uint8_t Variant) {
    const tModuleLibrary* def = ModuleTypeDefinition(ModuleType, Variant);
    std::string name = def ? def->Name.str() : std::string();
    if (name.empty()) return "";
    for (char& c : name) {
        // Only the letters A to Z are lowered, independent of the locale; other bytes except the
        // space stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ') c = '_';
    }
    return "/channel/" + name + "/data";
}

void RegisterChannelOSCPaths() {
    // The option is tested here alone; StoreChannelOSCPaths called directly stores the paths
    // regardless.
    if (ChannelDataOSC) StoreChannelOSCPaths();
}

void StoreChannelOSCPaths() {
    constexpr uint16_t ChannelDataMainID = 4071;
    constexpr int32_t ChannelDataSection = 211;
    auto store = [&](const tControlID& id, const std::string& path) {
        StoreBridgeCommand(id, ChannelDataSection, 0, 0, 0, 0, 0, 0, ptOSC, path, "");
    };
    // Types without a definition or name are skipped, so gaps in the range 1 to 15 do no harm.
    for (uint16_t t = 1; t <= 15; ++t) {
        const std::string path = ChannelOSCPath(static_cast<uint8_t>(t), 0);
        if (path.empty()) continue;
        store(BridgeControlRecord(ChannelDataMainID, t), path);
        // Type 5 has a second path, from variant 1. Band 1 keeps its control ID apart from the
        // first one, which would otherwise be stored over.
        if (t == 5) {
            tControlID second = BridgeControlRecord(ChannelDataMainID, t);
            second.Band = 1;
            store(second, ChannelOSCPath(static_cast<uint8_t>(t), 1));
        }
    }
    // The numbers 300 and 301 lie outside the channel types 1 to 15, so these console-wide paths
    // cannot collide with the entries above.
    store(BridgeControlRecord(ChannelDataMainID, 300), "/console/channel_types");
    store(BridgeControlRecord(ChannelDataMainID, 301), "/layout/banks");
}

[[maybe_unused]] const bool BridgeResetRegistered = RegisterUnitReset("CueRelayCalls", &ResetBridge);

} // namespace zx
