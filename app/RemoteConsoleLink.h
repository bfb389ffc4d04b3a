#pragma once

namespace zx {

// The remote library's callbacks reach the settings record, the surfaces and the strip and
// processing forms they act on.
void RegisterRemoteConsoleLink();

} // namespace zx
