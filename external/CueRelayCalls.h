#pragma once
// The command-bridge library "CueRelay.dll", beside the program, bound on first use. It keeps
// the bridge commands that tie console addresses to OSC, MIDI, HUI and Ross messages. Its
// presence is checked once (the file exists and its build is 2232 or more); every call here
// does nothing while it is absent or lacks the entry.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/ResponseCurves.h"

namespace zx {

inline constexpr const char* CueRelayLibraryName = "CueRelay.dll";
inline constexpr uint16_t CueRelayMinimumBuild = 2232;

// The C entry points as this program calls them: control IDs as their 5 stored bytes, texts
// zero-terminated, a response curve as its 256 entries (or null).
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
} // namespace cuerelay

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
