#pragma once
// What the processing modules let go of when channels go many at once: the held-back
// messages, the timed lists and the solo modules' references, each in one pass.

namespace zx {

// Listens to ModulesReleased from now on (until the unit state is reset).
void RegisterModuleRelease();

} // namespace zx
