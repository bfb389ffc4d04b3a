/*
 * Runs a body on its own thread and stops it by request. Terminate raises both a flag that the
 * body polls and an event that ends its Sleep. A finished body leaves the thread joinable, so
 * Start refuses until WaitFor has joined it.
 */
#include "platform/Threads.h"

#include <chrono>

namespace zx {

void tWaitEvent::Set() {
    {
        std::lock_guard lock(FLock);
        FSet = true;
    }
    FCond.notify_all();
}

void tWaitEvent::Reset() {
    std::lock_guard lock(FLock);
    FSet = false;
}

bool tWaitEvent::IsSet() const {
    std::lock_guard lock(FLock);
    return FSet;
}

bool tWaitEvent::WaitFor(uint32_t Ms) {
    std::unique_lock lock(FLock);
    // The condition is tested under the lock, so an event set beforehand returns at once and a
    // spurious wake-up does not count.
    return FCond.wait_for(lock, std::chrono::milliseconds(Ms), [this] { return FSet; });
}

tThread::~tThread() {
    Terminate();
    WaitFor();
}

bool tThread::Start(std::function<void()> Body) {
    if (FThread.joinable()) return false;
    FTerminated.store(false, std::memory_order_release);
    FFinished.store(false, std::memory_order_release);
    FStop.Reset();
    FThread = std::thread([this, body = std::move(Body)] {
        body();
        FFinished.store(true, std::memory_order_release);
    });
    return true;
}

void tThread::Terminate() {
    FTerminated.store(true, std::memory_order_release);
    FStop.Set();
}

void tThread::WaitFor() {
    if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id()) return;
    FThread.join();
}

bool tThread::Sleep(uint32_t Ms) { return !FStop.WaitFor(Ms); }

} // namespace zx
