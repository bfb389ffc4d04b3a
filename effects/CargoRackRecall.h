#pragma once
// The rack type change of an insert-rack channel: a new rack module of the type (mono or
// stereo), on the engine channel of that type, keeping the listen destination, input route,
// safe state and pairing of the old one.
#include <cstdint>

namespace zx {

// SubID 3: recalled from a snapshot, 4: changed with option-all (both steer only the renaming).
// Index: the rack channel number; Value: the rack type, plus 128 for a stereo rack. Local: the
// change was made on this console and goes on to the networked ones.
void RecallCargoRack(uint16_t SubID, int32_t Index, bool Local, int32_t Value);

} // namespace zx
