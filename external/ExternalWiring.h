#pragma once
// Start-up of the external control units: the session sections they own (soft commands, the
// plug-in rack table, the transform.engine data), their console commands, their module
// classes, and the calls the console model makes into them.
namespace zx {

// Registers the owners of sections 225, 238, 112, 111, 114 and 113.
void RegisterExternalSectionOwners();
// Everything above, the commands, the module makers and the external calls; called once
// from the composition root (again changes nothing).
void WireExternalControl();

} // namespace zx
