#pragma once

namespace zx {

// The strips report fader touches and controller changes to the external master, and the
// windows that show KLANG follow its switches.
void RegisterExternalMasterLink();

} // namespace zx
