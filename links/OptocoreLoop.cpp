#include "links/OptocoreLoop.h"

#include "foundation/IOServices.h"
#include "platform/UnitState.h"

namespace zx {

tOptocoreLoopState& OptocoreLoopState() {
    static tOptocoreLoopState s;
    return s;
}

void ResetOptocoreLoop() { OptocoreLoopState() = tOptocoreLoopState{}; }

void OptocoreMarkForUpdate(uint8_t Loop, uint8_t Index) {
    auto& marks = OptocoreLoopState().OptocoreUpdateMarks;
    if (Index == 255) {
        constexpr uint32_t all = (1u << OptocoreLoopDevices) - 1;
        if (Loop == 0 || Loop == 255) marks[0] |= all;
        if (Loop == 1 || Loop == 255) marks[1] |= all;
        return;
    }
    if (Loop <= 1 && Index < 32) marks[Loop] |= 1u << Index;
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("OptocoreLoop", &ResetOptocoreLoop);

} // namespace zx
