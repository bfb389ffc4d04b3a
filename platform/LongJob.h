#pragma once
// A long job on the main thread (a session load or save): while one runs, KeepWindowsAlive,
// called between the job's steps, gives the window system a pass whenever the last one is
// LongJobPassInterval old. Windows paint (the progress form among them) and timers fire;
// user input waits until the job ends, so nothing else starts in the middle of it.
#include <chrono>
#include <cstdint>

namespace zx {

inline constexpr std::chrono::milliseconds LongJobPassInterval{40};

class TLongJob {
public:
    // Jobs nest; the outermost one on the thread decides. Only the main thread gets passes.
    TLongJob();
    ~TLongJob();
    TLongJob(const TLongJob&) = delete;
    TLongJob& operator=(const TLongJob&) = delete;

    static bool Running();
};

// Cheap when no job runs or the last pass is recent: call it as often as the work allows.
void KeepWindowsAlive();

} // namespace zx
