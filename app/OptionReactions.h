#pragma once
// What the windows above the options take from them: the strips' copy of the options they read,
// filled when the console reads its settings and whenever an option changes; the master faders'
// and the channel panels' reactions to an option.

#include <cstdint>

namespace zx {

// The strips' options from the stored ones.
void FillStripOptions();
// What the windows do when option SubID changed.
void ReactToOption(uint16_t SubID);

void RegisterOptionReactions();

} // namespace zx
