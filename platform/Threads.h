#pragma once
// Worker threads for the links: a thread that runs one body until it is asked to stop and
// is always joined, and an event that a worker sleeps on with a time-out.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace zx {

// A settable, manual-reset event.
class tWaitEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event was set within Ms milliseconds (it stays set).
    bool WaitFor(uint32_t Ms);

private:
    mutable std::mutex FLock;
    std::condition_variable FCond;
    bool FSet = false;
};

// One worker thread. The body runs once and should return soon after Terminated() turns
// true; Terminate asks, WaitFor joins. The destructor does both.
class tThread {
public:
    tThread() = default;
    ~tThread();
    tThread(const tThread&) = delete;
    tThread& operator=(const tThread&) = delete;

    // Starts the body; false when a body is already running.
    bool Start(std::function<void()> Body);
    // Asks the body to stop and wakes a Sleep of it.
    void Terminate();
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    // Joins the thread (nothing when none runs or when called from the thread itself).
    void WaitFor();
    bool Running() const { return FThread.joinable() && !FFinished.load(std::memory_order_acquire); }
    // Sleeps up to Ms milliseconds; returns early (false) when terminated.
    bool Sleep(uint32_t Ms);

private:
    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    tWaitEvent FStop;
};

} // namespace zx
