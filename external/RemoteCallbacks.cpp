#include "external/RemoteCallbacks.h"

namespace zx {

// No callback is answered yet: every entry stays null.
void FillRemoteCallbackTables(tRemoteCallbackTables& /*Tables*/) {}

} // namespace zx
