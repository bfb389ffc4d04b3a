#pragma once
// The GPIO relays of the local I/O board: the relay set (the live one for the board, copies
// in snapshots), the GPI input map, the console-wide GPIO settings and the console commands of
// section 520 that work without the relays panel.
#include <array>
#include <cstdint>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotRelays.h"

namespace zx {

inline constexpr uint16_t RelaysCommandSection = 520;
inline constexpr uint16_t RelaysPulsedSubID = 1;
inline constexpr uint16_t GPIMacroModeSubID = 2;
inline constexpr uint8_t MaxRelays = 32;
inline constexpr uint16_t RelaysPanelSubID = 0;
// "GPO Relay" of the snapshot relays' section: index the relay 1-32, value its state 0-2.
inline constexpr uint16_t GPORelaySubID = 121;

// Relay N (1-32): bit N - 1 of word 0 is "on", bit N - 1 of word 1 (bit N + 31 of the set)
// is "pulsed". State 0 off, 1 on, 2 pulsed (on and pulsed).
using tRelaySet = std::array<uint32_t, 2>;

struct tRelayGlobals {
    tRelaySet LiveRelays{};
    uint64_t GPIMap = 0;          // bit n: GPI input n + 1 active
    bool RelaysPulsed = false;    // "GPIO Relays pulsed": the panel's buttons send state 2
};
tRelayGlobals& RelayGlobals();

// Relays outside 1-32 and states other than 0-2 are refused. The live set is sent on.
void SetRelayState(tRelaySet& Set, int32_t Relay, int32_t State);
int32_t RelayState(const tRelaySet& Set, int32_t Relay);
// The on bits of the live set to the board; the pulsed bits stay here.
void SendRelayOutputs();

// The settings changed: the relays panel, when open, shows them again.
tListenerList<>& RelaySettingsChanged();

// "GPIO Relays pulsed": 1 pulse, 0 toggle, negative toggles; ToNetwork passes the setting on.
void RelaysPulsedCommand(int32_t Value, bool ToNetwork);
// "GPI Macro Mode": 1 "ON only", 0 "ON and OFF", a negative value toggles. Sets the macro
// list's mode and, when ToNetwork, passes the mode now set on to the networked consoles.
void RelaysGPIMacroModeCommand(int32_t Value, bool ToNetwork);
// "GPO Relay": the relay's state in the live set (sent on to the board); ToNetwork passes the
// command on. A relay or state out of range is refused.
void GPORelayCommand(int32_t Relay, int32_t State, bool ToNetwork);
void RegisterRelaysCommands();

} // namespace zx
