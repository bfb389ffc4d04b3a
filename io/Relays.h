#pragma once
// The console commands of the GPIO relays (section 520) that work without the relays panel.
#include <cstdint>

namespace zx {

inline constexpr uint16_t RelaysCommandSection = 520;
inline constexpr uint16_t GPIMacroModeSubID = 2;

// "GPI Macro Mode": 1 "ON only", 0 "ON and OFF", a negative value toggles. Sets the macro
// list's mode and, when ToNetwork, passes the mode now set on to the networked consoles.
void RelaysGPIMacroModeCommand(int32_t Value, bool ToNetwork);
void RegisterRelaysCommands();

} // namespace zx
