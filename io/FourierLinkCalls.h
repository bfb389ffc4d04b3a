#pragma once
// What the routing asks of the transform.engine link: the rack its first audio interface is.
// Unregistered there is no link: the answer is none, and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tFourierLinkCalls {
public:
    virtual ~tFourierLinkCalls() = default;
    // Kind x 256 + Port of the first interface rack of an active link; -1 without one.
    virtual int32_t FirstInterfaceRack() {
        NoteUnregisteredCall("FourierLink.FirstInterfaceRack");
        return -1;
    }
    // The Audio I/O form changed the racks: the open transform.engine settings list them again.
    virtual void RacksChanged() { NoteUnregisteredCall("FourierLink.RacksChanged"); }
};

inline tFourierLinkCalls& FourierLinkCalls() { return tUpward<tFourierLinkCalls>::Get(); }

} // namespace zx
