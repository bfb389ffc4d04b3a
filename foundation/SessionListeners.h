#pragma once
// Listener lists about session data are members of session parts, so a replaced session
// drops its subscribers with its lists. A receiver that outlives sessions (a form left open
// across a load, the program's wiring) subscribes through SubscribeSession and so always
// hears the running session's list.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "foundation/Listeners.h"

namespace zx {

// Another session state was put in place (a load, the rollback of a failed one, a reset).
tListenerList<>& SessionSwapped();

// Subscribes Listener to List() of the running session now and again each time another state
// is swapped in; the returned token ends both.
template <class... Args>
[[nodiscard]] tSubscription SubscribeSession(tListenerList<Args...>& (*List)(),
                                             std::type_identity_t<std::function<void(Args...)>> Listener) {
    struct tHeld {
        tSubscription ToList, ToSwaps;
    };
    auto held = std::make_shared<tHeld>();
    held->ToList = List().Subscribe(Listener);
    // The swap listener lives in held, so it never runs after held is gone.
    held->ToSwaps = SessionSwapped().Subscribe([h = held.get(), List, Listener] { h->ToList = List().Subscribe(Listener); });
    return tSubscription([held] {
        held->ToSwaps.Reset();
        held->ToList.Reset();
    });
}

} // namespace zx
