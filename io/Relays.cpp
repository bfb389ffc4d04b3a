/*
 * Holds the relay states and the GPIO settings and passes changes to the local I/O board, the
 * listeners and the networked consoles. A relay command runs through SetRelayState, which reaches
 * the board only when the set it changed is the live one, so the same function can edit stored
 * sets. The command list items lead into the three command functions. The live relays and the
 * pulsed setting sit in one static structure, which a unit reset replaces with a fresh one.
 */
#include "io/Relays.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/MacroCalls.h"
#include "platform/Exceptions.h"
#include "platform/UnitState.h"

namespace zx {

tRelayGlobals& RelayGlobals() {
    static tRelayGlobals g;
    return g;
}

tListenerList<>& RelaySettingsChanged() {
    static tListenerList<> list("Relays.SettingsChanged");
    return list;
}

void SetRelayState(tRelaySet& Set, int32_t Relay, int32_t State) {
    // A set holds 32 relays: a higher number would reach into the pulsed bits.
    if (Relay < 1 || Relay > MaxRelays || State < 0 || State > 2) return;
    const uint32_t bit = 1u << (Relay - 1);
    // State 2 sets the relay's bit in both words, and states 0 and 1 clear the pulsed one. Relay 3
    // with state 2 has 0x4 in both words; state 1 afterwards leaves it in word 0 alone.
    Set[0] = State >= 1 ? Set[0] | bit : Set[0] & ~bit;
    Set[1] = State == 2 ? Set[1] | bit : Set[1] & ~bit;
    // The address is compared and not the content, so a copy with the same bits as the live set
    // sends nothing.
    if (&Set == &RelayGlobals().LiveRelays) SendRelayOutputs();
}

int32_t RelayState(const tRelaySet& Set, int32_t Relay) {
    if (Relay < 1 || Relay > MaxRelays) return 0;
    const uint32_t bit = 1u << (Relay - 1);
    // The pulsed bit is tested first, so it gives state 2 whatever the on bit holds.
    if (Set[1] & bit) return 2;
    return (Set[0] & bit) ? 1 : 0;
}

void SendRelayOutputs() { LinkCalls().LocalIOSetRelays(RelayGlobals().LiveRelays[0]); }

void RelaysPulsedCommand(int32_t Value, bool ToNetwork) {
    tRelayGlobals& g = RelayGlobals();
    g.RelaysPulsed = Value < 0 ? !g.RelaysPulsed : Value > 0;
    RelaySettingsChanged().Announce();
    // The setting that resulted is sent as 0 or 1, so a toggle reaches the peers as a fixed state.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(RelaysCommandSection, RelaysPulsedSubID, 0, g.RelaysPulsed ? 1 : 0);
}

void RelaysGPIMacroModeCommand(int32_t Value, bool ToNetwork) {
    tMacroCalls& macros = MacroCalls();
    const bool onOnly = Value < 0 ? !macros.IgnoreGPIoff() : Value > 0;
    macros.SetIgnoreGPIoff(onOnly);
    RelaySettingsChanged().Announce();
    // The peers get the mode itself: a passed-on toggle would flip consoles that were not in step.
    if (ToNetwork) LinkCalls().NetBroadcastCommand(RelaysCommandSection, GPIMacroModeSubID, 0, onOnly ? 1 : 0);
}

void GPORelayCommand(int32_t Relay, int32_t State, bool ToNetwork) {
    // SetRelayState makes the same test but stays silent. It is repeated here so that a bad
    // command is logged and does not reach the network.
    if (Relay < 1 || Relay > MaxRelays || State < 0 || State > 2) {
        WriteLogLine(FormatText("GPO Relay refused: relay %d, state %d", Relay, State), "Relays");
        return;
    }
    SetRelayState(RelayGlobals().LiveRelays, Relay, State);
    if (ToNetwork) LinkCalls().NetBroadcastCommand(SnapshotRelaysCommandSection, GPORelaySubID, Relay, State);
}

void RegisterRelaysCommands() {
    EnsureCommandList();
    CommandList().CreateItem(SnapshotRelaysCommandSection, GPORelaySubID, "GPO Relay", 120,
                             [](tCommandList*, uint16_t, int32_t Index, int32_t Value, bool ToNetwork) {
                                 GPORelayCommand(Index, Value, ToNetwork);
                             },
                             0, 2, {"off", "on", "pulse"});
    CommandList().CreateItem(RelaysCommandSection, RelaysPulsedSubID, "GPIO Relays pulsed", 0,
                             [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                                 RelaysPulsedCommand(Value, ToNetwork);
                             },
                             0, 1);
    CommandList().CreateItem(RelaysCommandSection, GPIMacroModeSubID, "GPI Macro Mode", 0,
                             [](tCommandList*, uint16_t, int32_t, int32_t Value, bool ToNetwork) {
                                 RelaysGPIMacroModeCommand(Value, ToNetwork);
                             },
                             0, 1);
}

namespace {
// The constant exists for its initialiser, which registers the reset when the program starts. The
// reset also drops the listeners, so whoever wants the notices has to join the list again
// afterwards.
[[maybe_unused]] const bool RelaysResetRegistered = RegisterUnitReset("Relays", [] {
    RelayGlobals() = tRelayGlobals();
    RelaySettingsChanged().Clear();
});
} // namespace

} // namespace zx
