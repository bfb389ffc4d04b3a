#pragma once
// A double of the transform.engine link: the first interface rack of its active link, or -1
// (see tests/UpwardDoubles.h).
#include <cstdint>

#include "io/FourierLinkCalls.h"
#include "tests/UpwardDoubles.h"

namespace testsupport {

struct tFourierLinkCallsDouble : zx::tFourierLinkCalls {
    tUpwardOverride<zx::tFourierLinkCalls> Registered{this};
    int32_t First = -1;
    int32_t FirstInterfaceRack() override { return First; }
};

} // namespace testsupport
