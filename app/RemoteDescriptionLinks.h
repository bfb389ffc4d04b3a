#pragma once
// Registers what the remote descriptions ask of the surface windows, the system commands and
// the status model.

namespace zx {

void RegisterRemoteDescriptionCalls();

} // namespace zx
