#pragma once
// Listener lists about session data are members of session parts, so a replaced session
// drops its subscribers with its lists. A receiver that outlives sessions (a form left open
// across a load, the program's wiring) subscribes through SubscribeSession and so always
// hears the running session's list; one that holds objects of a session it no longer runs
// (a pointer to a controller, until that controller goes) through SubscribeEverySession.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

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

// Subscribes Listener to List() of the running session now and of every state swapped in
// later, keeping each subscription while its state lasts: a replaced session still tells it
// that its objects go when it is freed. Each list hears it once, also when its state comes
// back (a failed load). The returned token ends them all.
template <class... Args>
[[nodiscard]] tSubscription SubscribeEverySession(tListenerList<Args...>& (*List)(),
                                                  std::type_identity_t<std::function<void(Args...)>> Listener) {
    struct tHeld {
        struct tOne {
            std::weak_ptr<const void> Life;
            tSubscription Listening;
        };
        std::vector<tOne> ToLists;
        tSubscription ToSwaps;
        void Take(tListenerList<Args...>& L, const std::function<void(Args...)>& F) {
            // Lists gone with their states are let go of: what stays is one per living state.
            std::erase_if(ToLists, [](const tOne& o) { return o.Life.expired(); });
            const std::shared_ptr<const void> life = L.Lifetime().lock();
            for (const tOne& o : ToLists)
                if (o.Life.lock() == life) return;
            ToLists.push_back(tOne{life, L.Subscribe(F)});
        }
    };
    auto held = std::make_shared<tHeld>();
    held->Take(List(), Listener);
    held->ToSwaps = SessionSwapped().Subscribe([h = held.get(), List, Listener] { h->Take(List(), Listener); });
    return tSubscription([held] {
        held->ToSwaps.Reset();
        held->ToLists.clear();
    });
}

} // namespace zx
