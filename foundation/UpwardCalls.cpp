/*
 * Remembers which unregistered calls were already logged, and holds the fallback bodies that need
 * console state or the complete tModule type.
 */
#include "foundation/UpwardCalls.h"

#include <mutex>
#include <set>

#include "foundation/ConsoleMap.h"
#include "foundation/LogFile.h"
#include "foundation/Module.h"
#include "platform/UnitState.h"

namespace zx {

namespace {
struct tNotes {
    std::set<std::string> Noted;
    std::mutex Lock;
};
// Built on first use, so a call during another file's static initialisation finds it constructed.
tNotes& Notes() {
    static tNotes n;
    return n;
}
} // namespace

void NoteUnregisteredCall(const std::string& Name) {
    tNotes& n = Notes();
    {
        std::lock_guard<std::mutex> g(n.Lock);
        // A repeated name, say a second "Links.EngineSampleRate", makes insert report false and
        // ends here unlogged.
        if (!n.Noted.insert(Name).second) return;
    }
    // Written after the lock is released: the mutex is not recursive, so a note made while logging
    // would deadlock.
    WriteLogLine("No handler registered for " + Name);
}

void ResetUnregisteredCallNotes() {
    tNotes& n = Notes();
    std::lock_guard<std::mutex> g(n.Lock);
    n.Noted.clear();
}

[[maybe_unused]] const bool ResetRegistered = RegisterUnitReset("UpwardCalls", &ResetUnregisteredCallNotes);

// ---- Unregistered bodies that answer from the console's own state ----

float tLinkCalls::EngineSampleRate() {
    NoteUnregisteredCall("Links.EngineSampleRate");
    return static_cast<float>(ConsoleMapGlobals().ConsoleRec.SampleFrequency);
}

// Defined out of line because destroying a unique_ptr needs tModule complete, and the header only
// forward-declares it.
std::unique_ptr<tModule> tEffectCalls::CreateFXModule(tChannel& /*Channel*/, const tControlID& /*ID*/) {
    NoteUnregisteredCall("Effects.CreateFXModule");
    return nullptr;
}

std::unique_ptr<tModule> tExternalCalls::CreateExternalModule(tChannel& /*Channel*/, const tControlID& /*ID*/) {
    NoteUnregisteredCall("External.CreateExternalModule");
    return nullptr;
}

} // namespace zx
