#pragma once
// Which channels the snapshot list views show: the snapshot view setting of each channel.

#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

class tCommandList;

inline constexpr uint16_t ChooseChannelsCommandSection = 1832;
inline constexpr uint16_t ccChannelSnapshotView = 1;

// Index: a channel ID. Value: 0 "none", 1 "channel", 2 "modules"; below 0 toggles between
// shown and not shown.
void ChannelSnapshotViewCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Notify);

// A channel's snapshot view setting changed (its channel ID): the open panel reads again.
tListenerList<uint16_t>& SnapshotViewChanges();

void RegisterChooseChannelsCommands();

} // namespace zx
