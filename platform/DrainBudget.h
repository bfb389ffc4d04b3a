#pragma once
// One turn of a drain on the main thread: it takes items until a count or a time runs out,
// whichever comes first, and leaves the rest to a drain posted behind whatever else waits.
#include <cstdint>

#include "platform/SysTime.h"

namespace zx {

class tDrainBudget {
public:
    tDrainBudget(uint32_t Count, uint32_t Ms) : FCount(Count), FMs(Ms), FStart(GetTickCountMs()) {}
    // True when one more item fits, which it then counts; false once the count is taken or the
    // time has passed.
    bool Take() {
        if (FTaken >= FCount || GetTickCountMs() - FStart >= FMs) return false;
        ++FTaken;
        return true;
    }

private:
    uint32_t FCount, FMs, FStart;
    uint32_t FTaken = 0;
};

} // namespace zx
