#pragma once
// What the option handlers share (private to the options unit).
#include <cstdint>
#include <string>

#include "foundation/ConsoleMap.h"

namespace zx {

inline tConsoleRec& Rec() { return ConsoleMapGlobals().ConsoleRec; }
inline tConsoleOptionsRec& Opts() { return ConsoleMapGlobals().ConsoleOptions; }

// Where a local change goes on the console network.
enum class tOptionPassOn : uint8_t { All, MirrorAsk, Mirror, None };

// A two-state value: 0 off, other non-negative on, negative toggles Current.
bool OptionState(int32_t Value, bool Current);
// The common tail of every handler: the open panel re-reads its values, the windows hear the
// change, the remote interface gets the command (Remote), the network as PassOn says.
void OptionTail(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork, tOptionPassOn PassOn, bool Remote);
// The backstop position in force: the position while backstop PFL is on, else 0.
int32_t ActiveBackstop();
// The description of network adapter Index; empty outside the list.
std::string NetworkAdapterDescription(int32_t Index);

} // namespace zx
