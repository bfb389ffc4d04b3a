#pragma once
// The main-thread call queue: any thread posts calls or window messages; the main loop
// (or a test) drains them on the main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace zx {

using TMessageHandler = std::function<void(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

class TMainThreadQueue {
public:
    // Queues a call; true when queued.
    bool Post(std::function<void()> call);
    // Queues a message for the main window's handler (PostMessage); true when queued.
    bool PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // Runs everything queued, in order, including what those calls queue; returns how many ran.
    int Drain();
    // One turn of the event loop: runs only what was queued when it started, so a drain that
    // reposts itself after its budget lets the loop paint and read input before it goes on.
    int DrainTurn();
    size_t Pending() const;
    void Clear();
    // While held (a long job on the main thread passing through the event loop), Drain runs
    // nothing: a call must not reach a console tree that is half built or half converted.
    // The last release wakes the loop for what waited.
    void Hold();
    void Release();

    // The main window's message handler; messages drained without one are dropped.
    void SetMessageHandler(TMessageHandler handler);
    // Called after each post so that an event loop can wake up and drain.
    void SetWakeup(std::function<void()> wakeup);

private:
    mutable std::mutex FLock;
    std::deque<std::function<void()>> FItems;
    TMessageHandler FHandler;
    std::function<void()> FWakeup;
    int FHeld = 0;
};

TMainThreadQueue& MainThreadQueue();

} // namespace zx
