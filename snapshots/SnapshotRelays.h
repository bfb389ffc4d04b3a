#pragma once
// The GPO relays each snapshot switches when it is recalled: off, on or pulsed per relay, the
// snapshot's relay recall flag that follows them, and the relay recall scope of the list. The
// commands of section 1816 carry the same operations for macros, remote control and the
// networked consoles.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

class tConsoleSnapshot;
class tSnapshotList;

inline constexpr uint16_t SnapshotRelaysCommandSection = 1816;
inline constexpr uint16_t SnapshotGPORelaySubID = 120;
inline constexpr uint16_t GPORecallScopeSubID = 122;
inline constexpr int32_t SnapshotRelayCount = 32;

// State of relay Relay (1-32) in a snapshot: 0 off, 1 on, 2 pulsed; 0 outside 1-32.
int32_t SnapshotRelayState(const tConsoleSnapshot& S, int32_t Relay);
// False, changing nothing, for a relay outside 1-32 or a state outside 0-2.
bool SetSnapshotRelayState(tConsoleSnapshot& S, int32_t Relay, int32_t State);

// Whether snapshot Index should recall its relays: it pulses one, or its relays differ from
// what the snapshot before leaves behind (that one's steady relays: on and not pulsed).
bool RelayRecallWanted(const tSnapshotList& L, int32_t Index);
// Sets the recall flag of snapshot Index to what its relays want, through "Recall GPOs scope".
void UpdateRelayRecallFlag(int32_t Index);

// Relay Relay (1-32) is recalled unless the list's scope excludes it.
bool RelayInRecallScope(const tSnapshotList& L, int32_t Relay);

// The relay recall scope changed: the relays panel shows it again.
tListenerList<>& RelayRecallScopeChanged();

// Registers "Snapshot GPO Relay" and "GPO Recall Scope" (once; the list must exist).
void RegisterSnapshotRelaysCommands();

} // namespace zx
