#pragma once
// The one mechanism of true calls from a lower library into a higher subsystem: an interface
// declared by the lower library beside its callers, implemented by the higher one and
// registered by the program's composition root. While nothing is registered, the interface's
// own bodies run: they do nothing, answer the neutral value and say so in the log once.
#include <string>
#include <typeinfo>

#include "platform/UnitState.h"

namespace zx {

// Logs once per name that an unregistered call was made (or that a change was announced
// while nobody listened).
void NoteUnregisteredCall(const std::string& Name);
// Every name may be logged once again (used by tests).
void ResetUnregisteredCallNotes();
// Registers the reset of one interface's registration as the unit "<TypeName>#<Slot>". Out of
// line: the name built here, inlined into every caller of every interface, cost code and drew
// false bounds warnings from GCC.
bool RegisterUpwardReset(const char* TypeName, int Slot, tUnitReset Reset);

// The registered implementation of interface I, or the interface's own unregistered
// stand-in (its base bodies). Slot tells apart several registrations of one interface
// (one per list, say).
template <class I, auto Slot = 0> class tUpward {
public:
    static I& Get() { return Current() ? *Current() : Fallback(); }
    // The registered implementation; null when none (for interfaces whose callers do their
    // own unregistered behaviour).
    static I* Current() { return Registered(); }
    static bool IsRegistered() { return Registered() != nullptr; }
    // Not owned: the implementation must outlive its registration. Returns the previous one,
    // so that a test that replaces it can put it back.
    static I* Register(I* Impl) {
        I* old = Registered();
        Registered() = Impl;
        return old;
    }

private:
    static I*& Registered() {
        static I* p = nullptr;
        // Tests start with nothing registered.
        [[maybe_unused]] static const bool resets = RegisterUpwardReset(
            typeid(I).name(), static_cast<int>(Slot), [] { tUpward<I, Slot>::Registered() = nullptr; });
        return p;
    }
    static I& Fallback() {
        static I f;
        return f;
    }
};

// Replaces the implementation of I for its own lifetime and puts the previous one back.
template <class I, auto Slot = 0> class tUpwardOverride {
public:
    explicit tUpwardOverride(I* Impl) : Old(tUpward<I, Slot>::Register(Impl)) {}
    ~tUpwardOverride() { tUpward<I, Slot>::Register(Old); }
    tUpwardOverride(const tUpwardOverride&) = delete;
    tUpwardOverride& operator=(const tUpwardOverride&) = delete;

private:
    I* Old;
};

} // namespace zx
