#pragma once
// Registers what a partial reload asks of the surfaces and the macros.

namespace zx {

void RegisterPartialReloadCalls();

} // namespace zx
