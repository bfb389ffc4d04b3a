#pragma once
// The heap's freed pages back to the system.

namespace zx {

// After a large state is freed (a replaced session, deleted channels) its pages stay with
// the process until reused; handing them back keeps the next large allocations (a save's
// buffer, the next load) from stacking on top of them.
void ReturnFreedMemory();

} // namespace zx
