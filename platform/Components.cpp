/*
 * Carries out the lifetime rules of the ownership tree. Teardown starts in the deleter, passes
 * through BeforeDestruction while virtual calls still reach the derived class, and repeats for
 * each owned component before the object itself is deleted.
 */
#include "platform/Components.h"

#include <algorithm>
#include <cctype>

#include "platform/MainThread.h"

namespace zx {

void TComponentDeleter::operator()(TComponent* C) const {
    if (!C) return;
    // A component already marked has had its BeforeDestruction, which must not run twice.
    if (!C->Destroying()) C->BeforeDestruction();
    delete C;
}

// Only records the owner; InsertComponent is what puts the component in the owner's list.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() {
    *FAlive = false;
    DestroyComponents();
}

TComponent* TComponent::Components(int32_t Index) const {
    if (Index < 0 || Index >= ComponentCount()) return nullptr;
    return FComponents[size_t(Index)].get();
}

int32_t TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    for (int32_t i = 0; i < FOwner->ComponentCount(); ++i)
        if (FOwner->FComponents[size_t(i)].get() == this) return i;
    return -1;
}

TComponent* TComponent::FindComponent(const std::string& Name) const {
    // Compares without regard to case; the casts keep negative char values out of tolower, where
    // they are undefined.
    auto same = [&](const std::string& a) {
        return a.size() == Name.size() && std::equal(a.begin(), a.end(), Name.begin(), [](char x, char y) {
                   return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
               });
    };
    for (auto& c : FComponents)
        if (same(c->Name())) return c.get();
    return nullptr;
}

void TComponent::Loaded() { FComponentState &= uint8_t(~csLoading); }

void TComponent::BeforeDestruction() {
    FComponentState |= csDestroying;
    DestroyComponents();
}

void TComponent::Free() {
    if (FOwner) FOwner->RemoveComponent(this);   // the returned holder frees it here
}

void TComponent::FreeLater() {
    // The weak token lets the queued call notice that the component died first, without touching
    // it.
    std::weak_ptr<bool> alive = FAlive;
    MainThreadQueue().Post([alive, this] {
        if (alive.lock()) Free();
    });
}

void TComponent::InsertComponent(TOwned<TComponent> C) {
    if (C) FComponents.push_back(std::move(C));
}

TOwned<TComponent> TComponent::RemoveComponent(TComponent* C) {
    auto it = std::find_if(FComponents.begin(), FComponents.end(), [C](const auto& p) { return p.get() == C; });
    if (it == FComponents.end()) return nullptr;
    TOwned<TComponent> p = std::move(*it);
    FComponents.erase(it);
    return p;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TOwned<TComponent> p = std::move(FComponents.back());
        // The entry leaves the list before its component dies, so code run by that destruction
        // never finds a half-destroyed sibling.
        FComponents.pop_back();
        p.reset();
    }
}

} // namespace zx
