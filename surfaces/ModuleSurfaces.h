#pragma once
// What the fader, solo and control-group modules ask of the control surfaces: the join
// functions of the faders and the screens' option keys.

namespace zx {

// Registers the surfaces' answers (tModuleSurfaceCalls).
void RegisterModuleSurfaceCalls();

} // namespace zx
