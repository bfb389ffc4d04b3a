#pragma once
// The console's answers to the remote library: the four callback tables it is handed when the
// interface is created.
#include "external/CorvexRemoteLib.h"

namespace zx {

// Fills the zero-filled tables; an entry left null is one the console does not answer.
void FillRemoteCallbackTables(tRemoteCallbackTables& Tables);

} // namespace zx
