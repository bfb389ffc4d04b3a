#pragma once
// The node edits of a feed matrix leg (switch a node, restore defaults, set a gain) that both
// the group-to-group commands (section 1630) and the monitor source commands (section 1601)
// carry, and the group-to-group commands themselves. Their values come from the network and
// from macros: a source leg, destination mode or destination leg out of range is refused.
#include <cstdint>
#include <string>

namespace zx {

class tAudioSource;

inline constexpr uint16_t GroupToGroupCommandSection = 1630;
inline constexpr int32_t fncCopy = 10;
inline constexpr int32_t fncSwitchNode = 11;
inline constexpr int32_t fncDefaults = 12;
// Plus the source leg (0..7).
inline constexpr int32_t fncSetGain = 13;

// Index 11: Data's low half the leg, Value destination mode × 2^24 + destination leg × 2^16 +
// on. Index 12: Data's low half the leg, Value 0 (the whole leg) or one node as for 11; the
// solo table with ForSolo. Index 13 + leg: Data's low half destination mode × 256 +
// destination leg, Value the gain's float bits. False, and Source unchanged, for another
// index, a leg the source lacks, a destination mode outside 1..8, a destination leg the mode
// lacks or a gain that is not a finite number.
bool EditFeedNodes(tAudioSource& Source, int32_t Index, int32_t Data, int32_t Value, bool ForSolo);

inline constexpr int32_t fncStoreUndo = 8;
inline constexpr int32_t fncRecallUndo = 9;

// Index 8 stores, for a channel copy's undo, the matrices of Value consecutive channels of
// channel Data's group (replacing the copy stored before); 9 puts them back and frees them.
// Index 10 copies the node gains of channel Value's matrix onto channel Data's (same leg count
// only); 11, 12 and 13 + leg edit the matrix of channel Data >> 16 (the solo channel type: the
// solo mix matrix of the stereo mode in the low byte). A change reaches the engine and, with
// ToNetwork, the networked consoles; a refused command does neither.
void GroupToGroupCommand(int32_t Index, int32_t Data, int32_t Value, bool ToNetwork);

// Source commands 11, 12 and 13 + leg on monitor source Data >> 16 (always the normal table).
// A source the control room listens to is reconnected so that the engine gets the new gains.
void SourceNodeCommand(int32_t Index, int32_t Data, int32_t Value, bool ToNetwork);

// A command of section 1601 or 1630 received from a networked console, run without passing it
// on; an index the section lacks is refused with a log line.
void ReceiveMonitorCommand(uint16_t Section, uint16_t Index, int32_t Data, int32_t Value);
// The text commands of those sections (the source rename).
void ReceiveMonitorCommandText(uint16_t Section, uint16_t Index, int32_t Data, const std::string& Text);

} // namespace zx
