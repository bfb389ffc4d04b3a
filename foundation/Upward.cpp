#include "foundation/Upward.h"

#include <mutex>
#include <set>

#include "foundation/LogFile.h"
#include "platform/UnitState.h"

namespace zx {

namespace {
struct tNotes {
    std::set<std::string> Noted;
    std::mutex Lock;
};
tNotes& Notes() {
    static tNotes n;
    return n;
}
} // namespace

void NoteUnregisteredCall(const std::string& Name) {
    tNotes& n = Notes();
    {
        std::lock_guard<std::mutex> g(n.Lock);
        if (!n.Noted.insert(Name).second) return;
    }
    WriteLogLine("No handler registered for " + Name);
}

void ResetUnregisteredCallNotes() {
    tNotes& n = Notes();
    std::lock_guard<std::mutex> g(n.Lock);
    n.Noted.clear();
}

[[maybe_unused]] const bool UpwardResetRegistered = RegisterUnitReset("UpwardCalls", &ResetUnregisteredCallNotes);

} // namespace zx
