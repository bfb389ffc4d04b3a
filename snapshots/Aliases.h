#pragma once
// Aliases: named states of one channel that a cue can take. The channel snapshots the cues hold
// for a channel are its used aliases; those of the unused list belong to no cue. The commands of
// sections 131 and 1840 create, reset, assign, delete, copy and rename them, and the networked
// consoles repeat them.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

class tChannelSnapshot;

inline constexpr uint16_t AliasCommandSection = 131;
inline constexpr uint16_t AliasCueCommandSection = 1840;
inline constexpr uint16_t acNewAliasCopy = 1;
inline constexpr uint16_t acNewUnusedAlias = 2;
inline constexpr uint16_t acDeleteUnusedAlias = 4;
inline constexpr uint16_t acAssignAlias = 6;
// 1840: copy over cues 1..4 and rename 9..12, each by walk mode 0..3.
inline constexpr uint16_t acCopyOverCues = 1;
inline constexpr uint16_t acRenameOverCues = 9;

// The alias a reference names: a cue position (>= 0) and its channel snapshot of the channel,
// or entry -Reference - 1 of the unused list, which must be of that channel; null when none.
tChannelSnapshot* AliasOf(int32_t Reference, uint16_t ChannelID);

// The keep set as it travels in a command (low 16 bits) made whole again: the module types
// that go with 0, 12, 1, 7, 4 and 5.
uint32_t ExpandKeepModules(uint32_t Keep16);

// The unused aliases changed: the channels' alias lists show them again.
tListenerList<>& AliasesChanged();

// Registers the alias commands (once; the list must exist): 131/2, 131/4 and 131/6 offered to
// macros, the network's 131/1, 1840/1-4 and 1840/9-12 hidden.
void RegisterAliasCommands();

} // namespace zx
