#pragma once
// What the audio I/O commands ask of the Optocore link. Implemented by the link; while
// nothing is registered each call does nothing and logs once.
#include <cstdint>

#include "foundation/Upward.h"

namespace zx {

class tIOOptocoreCalls {
public:
    virtual ~tIOOptocoreCalls() = default;
    // The rack's Optocore device counts as changed until the next remap.
    virtual void MarkRackOptocoreChanged(int32_t nRack) {
        (void)nRack;
        NoteUnregisteredCall("IOOptocore.MarkRackOptocoreChanged");
    }
    // Passes an audio I/O command on to the other engines on the Optocore loops.
    virtual void BroadcastAudioIOCommand(uint16_t SubID, int32_t Index, int32_t Value) {
        (void)SubID;
        (void)Index;
        (void)Value;
        NoteUnregisteredCall("IOOptocore.BroadcastAudioIOCommand");
    }
};

inline tIOOptocoreCalls& IOOptocoreCalls() { return tUpward<tIOOptocoreCalls>::Get(); }

} // namespace zx
