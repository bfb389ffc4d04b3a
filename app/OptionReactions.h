#pragma once
// What the windows above the options take from them: the strips' copy of the options they read,
// filled when the console reads its settings and whenever an option changes.

namespace zx {

// The strips' options from the stored ones.
void FillStripOptions();

void RegisterOptionReactions();

} // namespace zx
