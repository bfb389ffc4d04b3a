#pragma once
// What the console network asks of the macros when it describes this console's session to a
// peer. The macros' wiring implements it; unregistered, the total is 0 and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tNetSessionCalls {
public:
    virtual ~tNetSessionCalls() = default;
    // The hash totals of the macro, encoder and channel macro lists, summed with wrapping.
    virtual uint32_t MacroListsHashTotal() {
        NoteUnregisteredCall("NetSession.MacroListsHashTotal");
        return 0;
    }
};
inline tNetSessionCalls& NetSessionCalls() { return tUpward<tNetSessionCalls>::Get(); }

} // namespace zx
