#pragma once
// A true call from the snapshot commands into a higher subsystem, through its one small interface.
// Every method's own body is what happens while nothing is registered (see foundation/Upward.h).
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

// The engine link, told when a snapshot recall starts and ends. Unregistered (the converter
// connects to no engine), nothing is sent.
class tSnapshotEngineCalls {
public:
    virtual ~tSnapshotEngineCalls() = default;
    // 1: a recall runs; 0: it ended.
    virtual void SetRecallMode(uint8_t /*Mode*/) { NoteUnregisteredCall("SnapshotEngine.SetRecallMode"); }
};
inline tSnapshotEngineCalls& SnapshotEngineCalls() { return tUpward<tSnapshotEngineCalls>::Get(); }

} // namespace zx
