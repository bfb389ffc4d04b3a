#pragma once
// The object-panner frames' call into the external control subsystem, which sits above them.
// Unregistered, it answers that no channel uses the number and the log says so once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tExternalFrameCalls {
public:
    virtual ~tExternalFrameCalls() = default;
    // A console channel already uses the external (object) number.
    virtual bool CheckForExtChannelInList(uint16_t /*Number*/) {
        NoteUnregisteredCall("ExternalFrames.CheckForExtChannelInList");
        return false;
    }
};
inline tExternalFrameCalls& ExternalFrameCalls() { return tUpward<tExternalFrameCalls>::Get(); }

} // namespace zx
