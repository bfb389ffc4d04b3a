#pragma once
// The console's state as the remote clients read it when they connect: model, session title,
// channel counts, channels and the whole fader bank layout, as JSON text (UTF-8).
#include <cstdint>
#include <string>

namespace zx {

class tCommandList;

inline constexpr uint16_t InitialStateCommandSection = 7001;
inline constexpr uint16_t isSendInitialState = 1;
inline constexpr uint16_t InitialStateMacroGroup = 206;

// Each builder returns new JSON text.
// Per channel type name (blanks removed), the number of channels; types sharing a name add up.
std::string ConsoleChannelCountJSON();
// Per channel group, in type order, a member named by its type name (names can repeat).
std::string ConsoleChannelsJSON();
// {"model", "sessionTitle", "channelCount", "channels", "layout"}.
std::string ConsoleStateJSON();

// 7001/1: the console state to the remote clients; anIndex is passed on.
void SendInitialStateCommand(tCommandList* aSender, uint16_t anID, int32_t anIndex, int32_t aValue, bool ToNetwork);

// Registers the hidden 7001/1 (once).
void RegisterConsoleStateCommands();

} // namespace zx
