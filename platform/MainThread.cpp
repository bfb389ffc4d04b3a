/*
 * Calls wait in one locked deque until a drain takes them out and runs them one at a time. The
 * lock covers only the shared fields; calls, handler and wakeup run outside it, so they may use
 * the queue themselves. A hold count stops draining but not posting.
 */
#include "platform/MainThread.h"

namespace zx {

bool TMainThreadQueue::Post(std::function<void()> call) {
    std::function<void()> wake;
    {
        std::lock_guard lock(FLock);
        FItems.push_back(std::move(call));
        wake = FWakeup;
    }
    if (wake) wake();
    return true;
}

bool TMainThreadQueue::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return Post([this, msg, wParam, lParam] {
        TMessageHandler h;
        {
            std::lock_guard lock(FLock);
            h = FHandler;
        }
        if (h) h(msg, wParam, lParam);
    });
}

int TMainThreadQueue::Drain() {
    int n = 0;
    while (int ran = DrainTurn()) n += ran;
    return n;
}

int TMainThreadQueue::DrainTurn() {
    size_t due;
    {
        std::lock_guard lock(FLock);
        // This count bounds the turn: with 3 calls queued, a fourth posted by one of them waits
        // for the next turn.
        due = FItems.size();
    }
    int n = 0;
    for (; due > 0; --due) {
        std::function<void()> item;
        {
            std::lock_guard lock(FLock);
            // Checked before each item, since the call just run may have cleared the queue or
            // taken a hold.
            if (FItems.empty() || FHeld > 0) break;
            item = std::move(FItems.front());
            FItems.pop_front();
        }
        item();
        ++n;
    }
    return n;
}

size_t TMainThreadQueue::Pending() const {
    std::lock_guard lock(FLock);
    return FItems.size();
}

void TMainThreadQueue::Clear() {
    std::lock_guard lock(FLock);
    FItems.clear();
}

void TMainThreadQueue::Hold() {
    std::lock_guard lock(FLock);
    ++FHeld;
}

void TMainThreadQueue::Release() {
    std::function<void()> wake;
    {
        std::lock_guard lock(FLock);
        // Nested holds wake nothing until the count goes from 1 to 0; a surplus release leaves it
        // at 0.
        if (FHeld > 0 && --FHeld == 0 && !FItems.empty()) wake = FWakeup;
    }
    if (wake) wake();
}

void TMainThreadQueue::SetMessageHandler(TMessageHandler handler) {
    std::lock_guard lock(FLock);
    FHandler = std::move(handler);
}

void TMainThreadQueue::SetWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(FLock);
    FWakeup = std::move(wakeup);
}

TMainThreadQueue& MainThreadQueue() {
    static TMainThreadQueue queue;
    return queue;
}

} // namespace zx
