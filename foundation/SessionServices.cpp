#include "foundation/SessionServices.h"
#include "foundation/UpwardCalls.h"

#include <mutex>
#include <set>

#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "platform/UnitState.h"

namespace zx {

tNVRManager& NVRManager() { return Session().NVRManager; }

tSessionServices& SessionServices() {
    static tSessionServices s;
    return s;
}

void ResetSessionServices() { SessionServices() = tSessionServices{}; }

bool ConsoleVariantFlag(int32_t n) {
    if (n < 2 || n > 4) return false;
    return Session().ConsoleVariantFlags[static_cast<size_t>(n - 2)];
}

namespace {
struct tHookState {
    tConsoleHooks Hooks;
    std::set<std::string> Noted;
    std::mutex Lock;
};
tHookState& HookState() {
    static tHookState s;
    return s;
}
} // namespace

tConsoleHooks& ConsoleHooks() { return HookState().Hooks; }

void ResetConsoleHooks() {
    tHookState& s = HookState();
    s.Hooks = tConsoleHooks{};
    std::lock_guard<std::mutex> g(s.Lock);
    s.Noted.clear();
}

void NoteUnregisteredHook(const std::string& Name) {
    tHookState& s = HookState();
    {
        std::lock_guard<std::mutex> g(s.Lock);
        if (!s.Noted.insert(Name).second) return;
    }
    WriteLogLine("No handler registered for " + Name);
}

void NoteUnregisteredCall(const std::string& Name) { NoteUnregisteredHook(Name); }

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("SessionServices", [] {
    ResetSessionServices();
    ResetConsoleHooks();
});

} // namespace zx
