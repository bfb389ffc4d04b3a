#pragma once
// The snapshot store's answers to the console tree and the modules: the calls they make into
// the snapshots, registered by the composition root.

namespace zx {

void RegisterSnapshotCalls();

} // namespace zx
