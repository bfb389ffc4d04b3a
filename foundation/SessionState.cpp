#include "foundation/SessionState.h"

#include "foundation/Banks.h"
#include "foundation/ChannelRelease.h"
#include "foundation/ConsoleMap.h"
#include "foundation/SessionListeners.h"
#include "platform/LongJob.h"
#include "platform/UnitState.h"

#include <new>
#include <utility>

namespace zx {

namespace {
// The state whose teardown runs, or null.
tSessionState* gTearingDown = nullptr;
} // namespace

tSessionState::~tSessionState() {
    tSessionState* const outer = std::exchange(gTearingDown, this);
    // Its tree is not the running console: it leaves the program-wide state (the tally
    // queue, the channel forms) to the running one.
    ConsoleMap.Console = nullptr;
    FreeConsole();
    Parts.Clear();
    gTearingDown = outer;
}

void tSessionState::FreeConsole() {
    // A large console takes a while to free: during a load or save the window keeps painting.
    if (Console && TLongJob::Running()) {
        try {
            FreeChannelsStepwise(*Console);
        } catch (const std::bad_alloc&) {
            // Nothing was taken apart yet: the console frees itself below.
        }
    }
    Console.reset();
}

void tSessionParts::Clear() {
    // A part's destructor may still look at the parts registered before it.
    while (!FSlots.empty()) {
        FSlots.back().Part.reset();
        FSlots.pop_back();
    }
}

const tSessionParts::tSlot* tSessionParts::FindSlot(std::type_index Type) const {
    // A type's name is mostly one string in the whole program: comparing where it lies
    // spares a text comparison with every other part (parts are asked for per channel).
    for (const tSlot& s : FSlots)
        if (s.Type.name() == Type.name()) return &s;
    for (const tSlot& s : FSlots)
        if (s.Type == Type) return &s;
    return nullptr;
}

tSessionParts::tSlot& tSessionParts::Slot(std::type_index Type) {
    for (tSlot& s : FSlots)
        if (s.Type == Type) return s;
    return FSlots.emplace_back(tSlot{Type, nullptr});
}

namespace {
std::unique_ptr<tSessionState>& Current() {
    static std::unique_ptr<tSessionState> S = std::make_unique<tSessionState>();
    return S;
}
} // namespace

tSessionState& Session() { return gTearingDown ? *gTearingDown : *Current(); }

tSessionState& SwappedInSession() { return *Current(); }

std::unique_ptr<tSessionState> SwapSession(std::unique_ptr<tSessionState> Fresh) {
    if (!Fresh) Fresh = std::make_unique<tSessionState>();
    Current().swap(Fresh);
    // Receivers that outlive sessions take up the lists of the state now in place.
    if (!SessionSwapped().Empty()) SessionSwapped().Announce();
    return Fresh;
}

void ResetSession() {
    // The old state goes only after the new one is in place, so nothing it frees touches
    // the new state.
    auto old = SwapSession(nullptr);
    old.reset();
}

[[maybe_unused]] const bool SessionStateResetRegistered = RegisterUnitReset("SessionState", &ResetSession, tResetPhase::Objects);

} // namespace zx
