/*
 * Holds the one list of VIDOD boards and hands it out by reference, so that a caller can create,
 * fill or drop it.
 */
#include "settings/DiagnosticsBoards.h"

#include "platform/UnitState.h"

namespace zx {

namespace {

std::unique_ptr<std::vector<std::unique_ptr<tVIDODBoard>>> VIDODList;

[[maybe_unused]] const bool DiagnosticsBoardsResetRegistered =
    RegisterUnitReset("DiagnosticsBoards", [] { VIDODList.reset(); });

} // namespace

std::unique_ptr<std::vector<std::unique_ptr<tVIDODBoard>>>& VIDODBoards() { return VIDODList; }

tVIDODBoard* VIDODBoardAt(int32_t Location) {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!VIDODList || Location < 0 || static_cast<size_t>(Location) >= VIDODList->size()) return nullptr;
    return (*VIDODList)[static_cast<size_t>(Location)].get();
}

} // namespace zx
