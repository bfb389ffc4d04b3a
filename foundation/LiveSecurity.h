#pragma once
// The console lock's live security block of the session.
#include <cstdint>

#include "foundation/SessionState.h"

namespace zx {

// The sections 0..31 that may not be changed in the live security state (bit s = section s).
// They are the session's live security block: each load replaces them.
struct tLiveSecurityState : tSessionPart {
    uint32_t Sections = 0;
};
tLiveSecurityState& LiveSecurityState();

} // namespace zx
