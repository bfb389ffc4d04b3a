#include "external/FourierRemoteLib.h"

#include "platform/UnitState.h"

namespace zx {

namespace {

tCorvexFourierRemoteLib& Table() {
    static tCorvexFourierRemoteLib t;
    return t;
}

void ResetTable() { Table() = tCorvexFourierRemoteLib{}; }

} // namespace

tCorvexFourierRemoteLib& CorvexFourierRemoteLib() { return Table(); }

[[maybe_unused]] const bool FourierRemoteLibResetRegistered = RegisterUnitReset("FourierRemoteLib", &ResetTable);

} // namespace zx
