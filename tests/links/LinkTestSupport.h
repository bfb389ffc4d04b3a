#pragma once
// Waiting for a link's threads in tests: the main-thread queue is drained while waiting, so
// that what the threads post arrives as it would in the program.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainThread.h"
#include "tests/MessageLines.h"

namespace testsupport {

// Drains the main-thread queue until Done() or TimeoutMs; returns Done().
inline bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 2000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        zx::MainThreadQueue().Drain();
        if (Done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace testsupport
