#include "foundation/Globals_Ports.h"
#pragma once
// The console's racks: socket ports added and removed, the USB socket groups, racks brought
// up on the engine, socket tallies resent and switched, connection modes and signal overs.
// The default socket groups and the plain connection-mode write are in SocketMap.h.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

class tChannel;
class tConsole;
class tModule;

// The rack-tallying mark in a tally controller's States byte.
inline constexpr uint8_t rsRackTallying = 0x80;

// Console settings the rack operations read; the settings and link subsystems set them.
struct tConsoleRackSettings {
    // The local I/O sends its own tallies: rack 0 keeps its state flags when tallying.
    bool LocalTallyOption = false;
    // The console itself works on the second Optocore loop: port codes above 192 are
    // addressed 64 lower.
    bool SecondOptocoreLoop = false;
    // Open the signals-over form when a socket goes over.
    bool OpenSignalsOverOnOver = false;
};
tConsoleRackSettings& ConsoleRackSettings();

// Settings back to their start-up values (used by tests).
void ResetConsoleRacks();

// Adjusts the input and output socket groups of a USB rack to nSignals (24 or 48) signals:
// the groups of cards 4..6 are added or deleted; then every channel is filed again.
void SetUSBSocketGroups(tConsole& Console, int32_t nRack, int32_t nSignals);
// Files the rack's sockets in the socket group lists and appends its input and output
// groups to the console.
void AddSocketPort(tConsole& Console, int32_t nRack);
// Removes every route to the rack's sockets, empties their socket group names (kept as
// placeholders) and frees the rack's groups.
void RemoveSocketPort(tConsole& Console, int32_t nRack);
// Sends the rack's set-up to the engine and its devices.
void InitialiseRack(tConsole& Console, int32_t nRack);
void SendRackTallys(tConsole& Console, int32_t nRack);
void SendInputSocketTallys(tConsole& Console, tChannel& Socket);
void SendOutputSocketTallys(tConsole& Console, tChannel& Socket, uint8_t RackKind);
// nSlot: card entry 1..16 (outputs from 9).
void ExchangeCardTallys(tConsole& Console, int32_t nRack, int32_t nSlot);
void SwitchRackTallying(tConsole& Console, int32_t nRack, bool IsOn);
// NewState: 0 not in use, 1 connected, 2 connected and driven by this console.
void SwitchRackConnectState(tConsole& Console, int32_t nRack, uint8_t NewState);
void SignalOver(tChannel& Socket, bool IsOver);
// A socket's signal went over or back: the aux sends' over displays read theirs again. The
// running session's list.
tListenerList<tChannel&>& SignalOverChanged();
// The state of an I/O box rack (kinds 8 and 9 with the box card) changed: its tallying was
// switched on or its connection changed. Receivers read the rack number's state again. The
// running session's list.
tListenerList<int32_t>& IOBoxStateChanged();
void NotifyKPXAMMOnline(tConsole& Console, int32_t nRack);

} // namespace zx
