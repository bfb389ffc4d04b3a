#pragma once
// Operations that visit every channel of the console: removing the routes that use a
// socket or channel, re-sending routes and controllers, and console-wide resets. A route
// lives in a routing controller's float value bit for bit; changing a route means giving
// that controller a new value.
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>

namespace zx {

class tChannel;
class tConsole;
class tListItem;
class tModule;

using tChannelTypeSet = std::bitset<256>;

// State the routing operations keep or read.
struct tConsoleRoutingState {
    // The solo modules process their "no solo source" control again when this is set.
    bool SoloReroute = false;
    // The engine board's firmware date as the engine reports it: four BCD bytes, day,
    // month, century and year from the low byte up; 0 = not reported.
    uint32_t EngineFirmwareDate = 0;
};
tConsoleRoutingState& ConsoleRoutingState();

// State back to its start-up values (used by tests).
void ResetConsoleRouting();

// Whether the engine firmware is older than 13 September 2024 (unreported counts as older).
bool EngineFirmwareBeforeRerouteFix();

// Removes every route that uses the channel or socket; true when anything was unrouted.
bool UnrouteAllUsing(tConsole& Console, uint16_t aChannelID, bool IncludeInputs, bool IncludeOutputs,
                     bool IncludeCopies, bool FromSnapshot);
// UnrouteAllUsing (inputs and outputs, no copies, not from a snapshot) for many channel IDs
// at once, in one walk over the console; the Skipped channels (about to go) keep theirs.
void UnrouteAllUsingAny(tConsole& Console, std::span<const uint16_t> ChannelIDs,
                        const std::unordered_set<const tChannel*>& Skipped);
bool UnrouteInputsUsingSolo(tConsole& Console, uint16_t aChannelID);
// Re-sends every route that uses the socket of the route's top 16 bits.
void RerouteInputs(tConsole& Console, int32_t aRoute);
void RerouteMonitorMatrixInputs();
// GroupSet: channel types; 0 also sends the engine globals and initialises the racks.
void ResendControls(tConsole& Console, const tChannelTypeSet& GroupSet);
// PortSet: socket ports (the top byte of a route).
void ResendOutputGains(tConsole& Console, const tChannelTypeSet& PortSet);
void CheckInsertSwitches(tConsole& Console);
void MuteSoloNodes(tConsole& Console);
void ClearChangedSinceSnapshot(tConsole& Console);
void ClearSnapshotGroupFaderOffsets(tConsole& Console);
// Every channel that refers to the preset refers to none afterwards.
void RemovePreset(tConsole& Console, const tListItem* Preset);
void SetControllerDefault(tConsole& Console, uint8_t aModuleID, uint8_t aBandID, uint8_t aParameterID);
void SwitchAllAutoModes(tConsole& Console, uint8_t NewMode);

} // namespace zx
