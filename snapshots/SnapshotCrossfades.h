#pragma once
// The crossfade times of a snapshot, set by command 1812: per channel (or all channels of a
// type) and per processing section the time over which a recall fades that module's
// controllers, and the snapshot's wait before faders and panners start to fade. Also the rows
// of the crossfade grid, one per channel type and one per channel.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"

namespace zx {

class tChannelSnapshot;
class tConsoleSnapshot;

inline constexpr uint16_t SnapshotCrossfadesCommandSection = 1812;
inline constexpr uint16_t scfCrossfadesPanel = 0;
inline constexpr uint16_t scfWaitTime = 193;
// The module commands: module type × 256 + this.
inline constexpr uint16_t scfModuleBase = 180;

// Grid columns 2..9: trim, filters, eq, dynamics, sends, fader, panner, external.
inline constexpr int32_t CrossfadeFirstTimeColumn = 2, CrossfadeColumnCount = 10;

// The module type a time column edits for a channel type; 0 when it edits none.
uint8_t ColumnModuleID(int32_t aCol, uint8_t ChannelType);
// The name a channel type's rows go under; channel types with the same name (the input banks,
// the nodal banks) are selected together from a header.
std::string CrossfadeGroupName(uint8_t ChannelType);
// The channel types that have rows: 1..6, 10, 13..18, 20..24.
bool HasCrossfadeRows(uint8_t ChannelType);

// A grid row: a channel type's header, or a channel (its snapshot, not owned).
struct tCrossfadeRow {
    uint8_t ChannelType = 0;
    const tChannelSnapshot* Channel = nullptr;   // null: the header
    // Times by grid column (2..9 used); -1 where the channel has no such module.
    std::array<int32_t, CrossfadeColumnCount> Times{};
};
// Folded channel types: their channels are left out.
using tFoldedTypes = std::bitset<256>;
std::vector<tCrossfadeRow> CrossfadeRows(const tConsoleSnapshot& Snapshot, const tFoldedTypes& Folded);

// A snapshot's crossfade times changed (its list position): the open crossfade panels refresh.
tListenerList<int32_t>& CrossfadeTimesChanged();

// Registers the module and wait commands of 1812 (once; the list must exist).
void RegisterSnapshotCrossfadeCommands();

} // namespace zx
