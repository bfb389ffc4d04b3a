#include "foundation/SessionState.h"

#include "foundation/Banks.h"
#include "foundation/ConsoleMap.h"
#include "platform/UnitState.h"

namespace zx {

tSessionState::tSessionState() = default;

tSessionState::~tSessionState() { Console.reset(); }

namespace {
std::unique_ptr<tSessionState>& Current() {
    static std::unique_ptr<tSessionState> S = std::make_unique<tSessionState>();
    return S;
}
} // namespace

tSessionState& Session() { return *Current(); }

std::unique_ptr<tSessionState> SwapSession(std::unique_ptr<tSessionState> Fresh) {
    if (!Fresh) Fresh = std::make_unique<tSessionState>();
    Current().swap(Fresh);
    return Fresh;
}

void ResetSession() {
    // The old state goes only after the new one is in place, so nothing it frees touches
    // the new state.
    auto old = SwapSession(nullptr);
    old.reset();
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("SessionState", &ResetSession, tResetPhase::Objects);

} // namespace zx
