#pragma once
// Registers what a console session's start and close ask of the links and the surfaces.

namespace zx {

void RegisterSessionLinkCalls();

} // namespace zx
