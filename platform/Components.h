#pragma once
// The class library's component model: objects, notify events, and owners that free what they
// own. Timers and windows are components; nothing here is a window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zx {

class TComponent;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---- Components and ownership ----

enum TComponentStateFlag : uint8_t { csLoading = 1, csDestroying = 2 };

// Runs BeforeDestruction, then deletes: every component dies through this.
struct TComponentDeleter {
    void operator()(TComponent* C) const;
};
template <class T>
using TOwned = std::unique_ptr<T, TComponentDeleter>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Name) { FName = Name; }
    int32_t Tag = 0;

    int32_t ComponentCount() const { return int32_t(FComponents.size()); }
    TComponent* Components(int32_t Index) const;
    // Position in the owner's list; -1 when the owner does not hold it.
    int32_t ComponentIndex() const;
    TComponent* FindComponent(const std::string& Name) const;
    uint8_t ComponentState() const { return FComponentState; }
    bool Destroying() const { return (FComponentState & csDestroying) != 0; }

    // Called once a form has built all its components (forms call it for each of them).
    virtual void Loaded();
    // Runs while the whole object is still intact, just before it is deleted: marks it as
    // being destroyed and frees what it owns. Overrides call the inherited one last.
    virtual void BeforeDestruction();

    // Destroys the component now, through its owner. Without an owner nothing happens: its
    // holder frees it.
    void Free();
    // Destroys it through its owner once the current message has been handled.
    void FreeLater();
    // Expires when the component is destroyed (for calls queued to it).
    std::weak_ptr<bool> AliveToken() const { return FAlive; }

    // The owner takes C; C's Owner must be this component.
    void InsertComponent(TOwned<TComponent> C);
    // Hands C back to the caller (empty when this component does not own it).
    TOwned<TComponent> RemoveComponent(TComponent* C);
    void DestroyComponents();

protected:
    uint8_t FComponentState = 0;

private:
    TComponent* FOwner;
    std::string FName;
    std::vector<TOwned<TComponent>> FComponents;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// A component that nobody owns; the holder frees it.
template <class T, class... A>
TOwned<T> MakeOwned(A&&... Args) {
    return TOwned<T>(new T(std::forward<A>(Args)...));
}

// A component owned by Owner (the first constructor argument), which frees it.
template <class T, class... A>
T* Make(TComponent* Owner, A&&... Args) {
    auto p = MakeOwned<T>(Owner, std::forward<A>(Args)...);
    T* raw = p.get();
    Owner->InsertComponent(std::move(p));
    return raw;
}

} // namespace zx
