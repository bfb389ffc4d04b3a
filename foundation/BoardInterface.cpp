#include "foundation/BoardInterface.h"

#include "platform/UnitState.h"

namespace zx {

namespace {
tBoardInterface FBoard;
[[maybe_unused]] const bool BoardInterfaceResetRegistered = RegisterUnitReset("BoardInterface", [] { FBoard = {}; });
} // namespace

tBoardInterface& BoardInterface() { return FBoard; }

} // namespace zx
