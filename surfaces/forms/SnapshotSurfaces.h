#pragma once
// What a snapshot recall and the snapshots panel ask of the control surfaces: the recalled
// layout on the surface forms, the active spill, the master sections' snapshot lamps and LCDs.

namespace zx {

// Registers the surfaces' answers (tSnapshotSurfaceCalls).
void RegisterSnapshotSurfaceCalls();

} // namespace zx
