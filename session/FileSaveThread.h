#pragma once
// The running console's background session save. The file's bytes are made from the console
// on the main thread, which owns it; only the writing of those bytes, the auto-save copy and
// the waiting for the disk run on the worker, so the worker never reads a model that the main
// thread is changing. Every file is committed whole (a temporary beside it, renamed over it).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Threads.h"
#include "session/Filing.h"

namespace zx {

class tFileSaveThread : public tSaveProgress {
public:
    // Serialises the session at once (on the calling thread, the main thread) and starts the
    // worker that writes it.
    tFileSaveThread(const std::string& FileName, bool ShowProgress);
    // Waits for the worker.
    ~tFileSaveThread() override;
    tFileSaveThread(const tFileSaveThread&) = delete;
    tFileSaveThread& operator=(const tFileSaveThread&) = delete;

    std::string ThisSessionFilename;
    // Kept with the thread; not used by the save itself.
    bool AutoSaving = false;
    std::atomic<bool> SaveFail{false};
    std::atomic<bool> CopyFail{false};
    bool ShowProgress = false;
    // Progress so far, in percent (main thread: the serialisation reports it).
    float ProgressPercent = 0;

    // The worker has marked itself terminated.
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    void WaitFor() { FThread.WaitFor(); }

    void UpdateProgress(double Percent) override;

private:
    void Execute(std::vector<uint8_t> Bytes);

    // Taken on the main thread: the worker reads no program globals.
    std::string FAutoSaveFile;
    tThread FThread;
    std::atomic<bool> FTerminated{false};
};

// The file the console restores its session from after a restart, and the start-up session.
std::string AutoSaveFileName();
std::string StartupSessionFileName();

// The console's save: waits for a save running, then saves in the background.
void SaveConsoleSession(const std::string& FileName, bool ShowProgress);
// The save of template files.
void SaveTemplateSession(const std::string& FileName, bool ShowProgress);
// True when no save is running any more. Wait false refuses while one runs (with a warning);
// true waits for it.
bool WaitForSessionSave(bool Wait);
// The running or finished save not yet freed; null when none.
tFileSaveThread* SessionSaveThread();

// The texts of the save.
inline constexpr const char* SaveRunningWarning = "A session file is already being saved. Please try again later";
inline constexpr const char* SaveWaitWarning = "Please wait while the session file finishes saving";

// Runs on the worker before it writes (tests hold a save there); returns the one before.
std::function<void()> SetSaveWriteHook(std::function<void()> Hook);

// Frees a save thread left (used by tests).
void ResetFileSaveThread();

} // namespace zx
