#pragma once
// The console controllers and commands that an outside spatial processor may drive, and their
// OSC addresses, declared to the command bridge. Every processor kind has its own set; a set is
// always stored, with empty addresses unless the console's external options switch its kind
// on, so that switching kinds only rebuilds the sets. The sets live in the bridge: the program
// keeps no copy, and a rebuild stores every entry again (the last store of a control wins, the
// active kind's set is stored last).
#include <cstdint>

namespace zx {

// Per channel (input channels 1 or group busses 6).
void BuildGenericChannelBridgeCommands(uint8_t ChannelType);
void BuildSpacemapChannelBridgeCommands(uint8_t ChannelType);
void BuildLISABridgeCommands(uint8_t ChannelType);
void BuildAFMBridgeCommands(uint8_t ChannelType);
void BuildDnBBridgeCommands(uint8_t ChannelType);
void BuildSpacemapBridgeCommands(uint8_t ChannelType);
void BuildKlangBridgeCommands(uint8_t ChannelType);
// Console level; each first builds its per-channel set for types 1 and 6.
void BuildLISAConsoleBridgeCommands();
void BuildAFMConsoleBridgeCommands();
void BuildDnBConsoleBridgeCommands();
void BuildSpacemapConsoleBridgeCommands();
void BuildKlangConsoleBridgeCommands();
// Everything but KLANG, the active processor's set last; nothing without the bridge library.
void BuildBridgeCommandSets();

} // namespace zx
