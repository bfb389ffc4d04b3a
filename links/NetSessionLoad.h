#pragma once
// The console network's side of a session load: the peers' states, mirroring cancelled, the
// session verification and the file status sent.

namespace zx {

// Registers it as the session load's network calls (called by the program's wiring).
void RegisterSessionNetCalls();

} // namespace zx
