#pragma once
// What the snapshot model asks of the surfaces: the master sections' snapshot lamps and LCDs,
// and the screens' option states read with the Theatre option-all setting.
namespace zx {

// Registered by the composition root.
void RegisterSnapshotSurfaceCalls();

} // namespace zx
