#pragma once
// What the info bar asks of the system status model: whether the console shows the system
// status, and the worst status over the local console's items.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tSystemStatusCalls {
public:
    virtual ~tSystemStatusCalls() = default;

    // The console setting that shows the system status display.
    virtual bool SystemStatusDisplayEnabled() {
        NoteUnregisteredCall("SystemStatus.SystemStatusDisplayEnabled");
        return false;
    }
    // The highest status value over every status item of the local console.
    virtual int32_t SystemStatusWorst() {
        NoteUnregisteredCall("SystemStatus.SystemStatusWorst");
        return 0;
    }
};

inline tSystemStatusCalls& SystemStatusCalls() { return tUpward<tSystemStatusCalls>::Get(); }

} // namespace zx
