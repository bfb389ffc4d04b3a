#pragma once
// What the recording doubles of the higher subsystems' interfaces share (one header per
// interface in tests/upward/). A double is registered while it lives (the previous
// implementation comes back afterwards); each call goes to the function the test set for it,
// or answers the neutral value without logging.

#include <utility>

namespace zx {}

namespace testsupport {

// Calls F when it is set; else answers Neutral.
template <class R, class F, class... A> R Answer(const F& f, R Neutral, A&&... Args) {
    return f ? f(std::forward<A>(Args)...) : Neutral;
}
template <class F, class... A> void Call(const F& f, A&&... Args) {
    if (f) f(std::forward<A>(Args)...);
}

using namespace zx;

} // namespace testsupport
