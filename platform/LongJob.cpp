#include "platform/LongJob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace zx {

namespace {

using tClock = std::chrono::steady_clock;

// Per thread: a job on a worker thread (a test's, a bench's) never touches the event loop.
thread_local int tlDepth = 0;
thread_local bool tlInPass = false;
thread_local tClock::time_point tlLastPass;

} // namespace

TLongJob::TLongJob() {
    if (tlDepth++ == 0) tlLastPass = tClock::now();
}

TLongJob::~TLongJob() { --tlDepth; }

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
