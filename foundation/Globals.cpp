#include "foundation/Globals.h"

namespace zx {

tGlobals& Globals() {
    static tGlobals g;
    return g;
}

void ResetGlobals() { Globals() = tGlobals{}; }

} // namespace zx
