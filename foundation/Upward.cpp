/*
 * Logs a missing upward handler once per name: a shared set, guarded by a mutex, holds the names
 * already noted, and a repeated name returns without logging. The registered unit reset empties
 * the set, after which a name can be logged again.
 */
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
    // Runs after the lock is released, so other callers do not wait on the log write.
    WriteLogLine("No handler registered for " + Name);
}

void ResetUnregisteredCallNotes() {
    tNotes& n = Notes();
    std::lock_guard<std::mutex> g(n.Lock);
    n.Noted.clear();
}

bool RegisterUpwardReset(const char* TypeName, int Slot, tUnitReset Reset) {
    // Slot 2 of type X gets the key X#2, which keeps the slots of one type apart.
    return RegisterUnitReset((std::string(TypeName) + "#" + std::to_string(Slot)).c_str(), Reset);
}

[[maybe_unused]] const bool UpwardResetRegistered = RegisterUnitReset("UpwardCalls", &ResetUnregisteredCallNotes);

} // namespace zx
