#pragma once
// Events with several receivers: the object that changes keeps a listener list and announces
// each change once; receivers subscribe and unsubscribe, and the sender does not know them.
// A subscription ends when its token goes, so a receiver that owns its token can never be
// called after it is gone. Everything here runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Upward.h"

namespace zx {

// Ends its subscription when it is destroyed or reset; movable, not copyable. Outliving the
// list is harmless.
class tSubscription {
public:
    tSubscription() = default;
    explicit tSubscription(std::function<void()> aCancel) : Cancel(std::move(aCancel)) {}
    tSubscription(tSubscription&& Other) noexcept : Cancel(std::exchange(Other.Cancel, nullptr)) {}
    tSubscription& operator=(tSubscription&& Other) noexcept {
        if (this != &Other) {
            Reset();
            Cancel = std::exchange(Other.Cancel, nullptr);
        }
        return *this;
    }
    tSubscription(const tSubscription&) = delete;
    tSubscription& operator=(const tSubscription&) = delete;
    ~tSubscription() { Reset(); }

    void Reset() {
        if (auto c = std::exchange(Cancel, nullptr)) c();
    }
    bool Active() const { return static_cast<bool>(Cancel); }

private:
    std::function<void()> Cancel;
};

template <class... Args> class tListenerList {
public:
    using tListener = std::function<void(Args...)>;

    // Name: what the log says once when a change is announced while nobody listens.
    explicit tListenerList(std::string aName) : Name(std::move(aName)), Entries(std::make_shared<tEntries>()) {}
    tListenerList(const tListenerList&) = delete;
    tListenerList& operator=(const tListenerList&) = delete;

    // Listeners are called in the order they subscribed.
    [[nodiscard]] tSubscription Subscribe(tListener Listener) {
        auto entry = std::make_shared<tEntry>(tEntry{std::move(Listener), true});
        Entries->push_back(entry);
        std::weak_ptr<tEntries> list = Entries;
        std::weak_ptr<tEntry> item = entry;
        return tSubscription([list, item] {
            auto l = list.lock();
            auto e = item.lock();
            if (!e) return;
            e->Active = false;
            if (!l) return;
            std::erase(*l, e);
        });
    }

    // Every listener unsubscribed (unit state reset); their tokens stay harmless.
    void Clear() {
        for (const auto& e : *Entries) e->Active = false;
        Entries->clear();
    }

    bool Empty() const { return Entries->empty(); }
    // Expires when the list goes: a receiver that keeps subscriptions to several lists knows
    // which of them still stand.
    std::weak_ptr<const void> Lifetime() const { return Entries; }
    size_t Count() const { return Entries->size(); }

    // Tells every listener subscribed now; one that unsubscribes meanwhile is not called any
    // more, one that subscribes meanwhile hears the next change.
    void Announce(Args... A) const {
        if (Entries->empty()) {
            NoteUnregisteredCall(Name);
            return;
        }
        const tEntries now = *Entries;
        for (const auto& e : now)
            if (e->Active) e->Listener(A...);
    }

private:
    struct tEntry {
        tListener Listener;
        bool Active;
    };
    using tEntries = std::vector<std::shared_ptr<tEntry>>;

    std::string Name;
    std::shared_ptr<tEntries> Entries;
};

} // namespace zx
