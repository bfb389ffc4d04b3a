#pragma once
// The command-bridge library "CueRelay.dll", beside the program, bound on first use. It keeps
// the bridge commands that tie console addresses to OSC, MIDI, HUI and Ross messages. Its
// presence is checked once (the file exists and its build is 2232 or more); every call here
// does nothing while it is absent or lacks the entry.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "external/ProtocolLists.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/ResponseCurves.h"

namespace zx {

inline constexpr const char* CueRelayLibraryName = "CueRelay.dll";
inline constexpr uint16_t CueRelayMinimumBuild = 2232;

// The C entry points as this program calls them: control IDs as their 5 stored bytes, texts
// zero-terminated, a response curve as its 256 entries (or null). Where the bridge's callers
// name the arguments in two orders, this is the one order: an OSC message's type tags and
// their length come before its argument block and the block's length; a console change
// carries the command's index in third place (0 for a controller) and the from-outside flag
// last.
namespace cuerelay {
using tCreateBridgeCommand = int32_t(const uint8_t* ID, int32_t Group, int32_t DataType, float Min, float Max,
                                     const char* Name, int32_t Reserved, const float* Response);
using tEnableBridgeCommand = int32_t(const uint8_t* ID, int32_t Group, int32_t On);
using tStoreBridgeCommand = int32_t(const uint8_t* ID, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                                    int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                                    const char* Send, const char* Receive);
using tBridgeCommandEnabled = int32_t(const uint8_t* ID, int32_t Group);
using tNoArguments = int32_t();
using tImportBridgeCommands = int32_t(const char* FilePath);
using tWriteCommandFromConsole = int32_t(const uint8_t* ID, int32_t Group, int32_t Reserved, const uint8_t* Value,
                                         const char* Text, uint8_t Flag);
using tWriteOSCCommandFromConsole = int32_t(const uint8_t* ID, int32_t Group, int32_t Index, const char* TypeTags,
                                            int32_t TypeTagLength, const uint8_t* Arguments, int32_t ArgumentLength);
using tWriteOSCCommandFromConsoleToConnection =
    int32_t(const uint8_t* ID, int32_t Group, int32_t Index, const char* TypeTags, int32_t TypeTagLength,
            const uint8_t* Arguments, int32_t ArgumentLength, int32_t Connection);
// The type tag as a length byte and its characters; the arguments zero-terminated UTF-16.
using tWriteMacroOSCCommand = int32_t(int32_t DeviceID, const char* Address, const uint8_t* TypeTag,
                                      const char16_t* Arguments);
// A finished OSC message holds zero bytes: it goes with its length.
using tSendOSCToConnection = int32_t(int32_t Connection, const uint8_t* Message, int32_t Length);
// The library's connection list (tConnectionList's layout) and its command list.
using tListEntry = void*();
// Texts the library writes back go into buffers of 256 bytes, zero-terminated.
inline constexpr int32_t TextBufferSize = 256;
// The default OSC address of a control: (ID, group, 0, result, 0, 1, 1).
using tConvertCommandToOSC = int32_t(const uint8_t* ID, int32_t Group, int32_t Reserved, char* Result,
                                     int32_t Reserved2, int32_t Flag1, int32_t Flag2);
// The bytes of a MIDI hex text with its channel and value markers filled in; gives their count.
using tHexToMIDI = int32_t(const char* Hex, int32_t ChannelIndex, int32_t Value, int32_t Zero, uint8_t* Result);
// A message split into address and type tags (texts) and where its arguments start and how many
// bytes they take; 0 when it is no OSC message.
using tParseOSC = int32_t(const uint8_t* Message, int32_t Length, char* Address, char* TypeTags,
                          int32_t* ArgumentsOffset, int32_t* ArgumentsLength);
// The routine called for every OSC message: kind (0 OSC, 2 RAP), peer name, data, its length,
// direction (0 out, 1 in).
using tNotifyOSC = void(int32_t Kind, const char* Peer, const uint8_t* Data, int32_t Length, int32_t Direction);
using tSetNotifyOSCCommand = int32_t(tNotifyOSC* Routine);
// The command an OSC text names: its 20-byte command record (control ID at bytes 2-6) and the
// argument bytes; gives the argument count in bytes, -1 when no command matches.
using tConvertOSCtoCommand = int32_t(const char* Text, uint8_t* Command, uint8_t* Arguments);
inline constexpr int32_t CommandRecordSize = 20;
// What the library calls when a message from a device names a console command: the command as
// a macro command record (size word, group, control ID, index, data type, value or text). The
// library may call it from its own threads.
using tConsoleCommandEntry = void(const uint8_t* Record, int32_t Length);
using tSetConsoleCommandEntry = int32_t(tConsoleCommandEntry* Entry);

// The library's command list as it lays it out: the entries' addresses and their count. An
// entry's byte at 24 holds its flags (bit 0: a tablet command is enabled), and at 62 the
// address of its protocol entries: a 32-bit count, then that many 16-byte protocol blocks.
struct tCommandListBlock {
    const uint8_t* const* Entries;
    int32_t Count;
};
inline constexpr size_t CommandEntryFlags = 24, CommandEntryProtocols = 62;
} // namespace cuerelay

// The program's entry that the library is given when it is bound: a device's message naming a
// console command, as a macro command record. Any thread may call it: the record is checked
// and copied, and runs on the main thread (at most 1024 wait; more are dropped, logged once).
void ConsoleCommandFromBridge(const uint8_t* Record, int32_t Length);

// Checks the library once (again after CheckCueRelayPresent); true when it may be used.
bool CueRelayPresent();
// Looks at the library file again (start-up, and tests that put a library in place).
void CheckCueRelayPresent();

void CreateBridgeCommand(const tControlID& ID, int32_t Group, int32_t DataType, float Min, float Max,
                         const std::string& Name, const tResponseLUT* Response);
void EnableBridgeCommand(const tControlID& ID, int32_t Group, bool On);
void StoreBridgeCommand(const tControlID& ID, int32_t Group, int32_t StartChannel, int32_t ChannelCount,
                        int32_t DataType, float Min, float Max, int32_t Flags, int32_t ProtocolType,
                        const std::string& Send, const std::string& Receive);
bool BridgeCommandEnabled(const tControlID& ID, int32_t Group);
void DisableAllBridgeCommands();
// True when the library read the command file.
bool ImportBridgeCommands(const std::string& FilePath);
void OpenConnections();
void CloseConnections();
// A console change to the connections whose command is enabled: the value's 4 bytes and its
// text.
void WriteCommandFromConsole(const tControlID& ID, int32_t Group, const std::array<uint8_t, 4>& Value,
                             const std::string& Text, uint8_t Flag);
// The same for a command at an index of its list (a preset, a snapshot).
void WriteCommandFromConsole(const tControlID& ID, int32_t Group, int32_t Index, const std::array<uint8_t, 4>& Value,
                             const std::string& Text);
// The console setting that lets the bridge report console commands.
bool CueRelayBridgeEnabled();
void SetCueRelayBridgeEnabled(bool On);
// An OSC message with its type tags and argument block (integers as 4-byte words, texts
// NUL-terminated and padded to 4 bytes); to every connection, or to the one at Connection in
// the connection list.
void WriteOSCCommandFromConsole(const tControlID& ID, int32_t Group, int32_t Index, const std::string& TypeTags,
                                std::span<const uint8_t> Arguments);
void WriteOSCCommandFromConsoleToConnection(const tControlID& ID, int32_t Group, int32_t Index,
                                            const std::string& TypeTags, std::span<const uint8_t> Arguments,
                                            int32_t Connection);
// A finished OSC message's bytes, zero bytes included, to the connection at Connection.
void SendOSCToConnection(int32_t Connection, std::span<const uint8_t> Message);
// A macro's OSC message to the device DeviceID; the type tag is cut to 255 characters and the
// 8-bit arguments go as UTF-16.
void WriteMacroOSCCommand(int32_t DeviceID, const std::string& Address, const std::string& TypeTag,
                          const std::string& Arguments);
// False while the library is absent.
bool IsZurozuTLSSystemEnabled();
bool IsSSLLibraryLoaded();

// The default OSC address the bridge gives a control; none while the library is absent.
std::optional<std::string> ConvertCommandToOSC(const tControlID& ID, int32_t Group);
// The bytes of a MIDI hex text for a channel index and a value; none while the library is
// absent (the caller converts the text itself then).
std::optional<std::string> HexToMIDI(const std::string& Hex, int32_t ChannelIndex, int32_t Value);
// One command of the bridge's list as the program reads it.
struct tBridgeListEntry {
    bool TabletEnabled = false;
    std::vector<tProtocolRec> Protocols;   // their block fields only
};
// The bridge's command list; empty while the library is absent.
std::vector<tBridgeListEntry> CueRelayList();
struct tParsedOSC {
    std::string Address;
    std::string TypeTags;
    std::vector<uint8_t> Arguments;
};
// An OSC message split by the bridge; none while absent or when it is no OSC message.
std::optional<tParsedOSC> ParseOSC(std::span<const uint8_t> Message);
// Installs the routine called for every OSC message (null removes it).
void SetNotifyOSCCommand(cuerelay::tNotifyOSC* Routine);
struct tOSCCommand {
    tControlID ID;          // bytes 2-6 of the command record the bridge gives
    std::vector<uint8_t> Arguments;
};
// The command an OSC text names; none while absent or when nothing matches.
std::optional<tOSCCommand> ConvertOSCtoCommand(const std::string& Text);

// Per-module channel data under OSC. Off in this program: no path is registered.
inline constexpr bool ChannelDataOSC = false;
// "/channel/<module type name, lower case, blanks as '_'>/data"; "" when the type has no name.
std::string ChannelOSCPath(uint8_t ModuleType, uint8_t Variant);
// Called when the bridge commands are rebuilt; stores the paths only while channel data is on.
void RegisterChannelOSCPaths();
// What RegisterChannelOSCPaths stores when channel data is on: module types 1 to 15 under
// 4071/T (section 211), the second dynamics variant under byte 1, and 4071/300, 4071/301.
void StoreChannelOSCPaths();

} // namespace zx
