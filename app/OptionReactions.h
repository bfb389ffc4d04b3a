#pragma once
// What the windows above the options take from them: the strips' copy of the options they read,
// filled when the console reads its settings and whenever an option changes; the strips', the
// master faders' and the channel panels' reactions to an option.

#include <cstdint>

namespace zx {

// The strips' options from the stored ones.
void FillStripOptions();
// What the windows do when option SubID (with its index) changed.
void ReactToOption(uint16_t SubID, int32_t Index = 0);

void RegisterOptionReactions();

} // namespace zx
