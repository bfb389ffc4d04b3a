#include "platform/LongJob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <ctime>

#include "platform/MainThread.h"

namespace zx {

namespace {

// The check runs for every item of a large session's lists (millions): a clock read from memory
// (a few milliseconds fine) instead of the time counter, which is ample for passes 40 ms apart.
struct tClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<tClock>;
    [[maybe_unused]] static constexpr bool is_steady = true;   // the clock requirements ask for it
    static time_point now() noexcept {
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
        return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
    }
};

// Per thread: a job on a worker thread (a test's, a bench's) never touches the event loop.
thread_local int tlDepth = 0;
thread_local bool tlInPass = false;
thread_local tClock::time_point tlLastPass;

} // namespace

static bool OnEventLoopThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

TLongJob::TLongJob() : FHolds(OnEventLoopThread()) {
    if (tlDepth++ == 0) tlLastPass = tClock::now();
    if (FHolds) MainThreadQueue().Hold();
}

TLongJob::~TLongJob() {
    --tlDepth;
    if (FHolds) MainThreadQueue().Release();
}

bool TLongJob::Running() { return tlDepth > 0; }

void KeepWindowsAlive() {
    if (tlDepth == 0 || tlInPass) return;
    const tClock::time_point now = tClock::now();
    if (now - tlLastPass < LongJobPassInterval) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) return;
    // A timer that runs during the pass must not start a pass of its own.
    tlInPass = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    tlInPass = false;
    tlLastPass = tClock::now();
}

} // namespace zx
