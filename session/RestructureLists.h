#pragma once
// The restructure's steps for the lists that hang off channels: nodal processors, the macro,
// encoder and channel-macro lists, the channel set names, and what DEFAULT ALL renews.
#include "modules/NodalProcessors.h"
#include "session/SessionStructure.h"

namespace zx {

// Before the capture: the nodal processors of cleared inputs and groups let go; with both
// cleared (the nodal bit) every processor at once. Returns the allocation that stays.
tNodalProcessorAllocation RemoveClearedNodalProcessors(const tSessionStructure& S);
// On the new console, once the captured values are back: the kept processors bound again,
// each on its own node, so that its settings stay with it.
void PutBackNodalProcessors(const tNodalProcessorAllocation& Kept);
// DEFAULT ALL: the channel-macro editor forgets its channel and the solo mix matrix is made
// anew.
void RenewDefaultAllLists();
// On the new console: each cleared list of macros, encoders and channel macros starts afresh.
void NewClearedMacroLists(const tSessionStructure& S);
// With the channel sets cleared the sets take their default names again.
void RebuildClearedSetNames(const tSessionStructure& S);

} // namespace zx
