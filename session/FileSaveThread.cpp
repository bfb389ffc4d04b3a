/*
 * Saves a session in two steps: the main thread turns the console into bytes, then a worker writes
 * them to the file and copies that file over the auto-save file. An entry point first waits for
 * and frees the save before it, then constructs the new thread object, whose constructor makes the
 * bytes and starts the worker. The worker reports back through two failure flags, a terminated
 * flag and closures posted to the main thread's queue. One state object holds the current save, so
 * at most one is kept at a time.
 */
#include "session/FileSaveThread.h"

#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "foundation/FormCalls.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/LogFile.h"
#include "foundation/NVRManager.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "session/ConsoleSession.h"
#include "session/SessionExternalCalls.h"
#include "session/SessionLinkCalls.h"
#include "session/SessionSettingsCalls.h"

namespace zx {

namespace {

struct tFileSaveState {
    // The running or finished save; read and cleared on the main thread only.
    std::unique_ptr<tFileSaveThread> Thread;
    // Set and cleared by tests while no save runs.
    std::function<void()> WriteHook;
};

// Built at its first use, so it is ready even for calls made while other units are still being
// initialised.
tFileSaveState& SaveState() {
    static tFileSaveState s;
    return s;
}

// An empty name equals nothing, not even another empty one, so a blank setting never passes for
// the file being saved. The spelling must match exactly.
bool SameFile(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

// ---- What the user sees (main thread) ----

void DisplayWaitMessage(const std::string& FileName) {
    if (tLoadProgress* p = RegisteredLoadProgress())
        p->ShowProgressForm("Saving Session to file " + ExtractFileName(FileName), 100);
}

void DisplaySavedMessage(const std::string& FileName, bool SaveFail, bool CopyFail, bool ProgressShown) {
    // Without ProgressShown the form is left alone, as it may belong to someone else. Otherwise it
    // is closed only after the message.
    tLoadProgress* progress = ProgressShown ? RegisteredLoadProgress() : nullptr;
    if (!SaveFail && progress) progress->UpdatePosition(99);
    if (SaveFail)
        FormCalls().ShowInformation("Session Not Saved\r\nAn error was encountered when trying to save " + FileName +
                                        ". \r\nPlease ensure the drive has enough free space",
                                    0);
    else
        FormCalls().ShowWarning(0, "Session Saved\r\nSession saved as " + FileName +
                                       (CopyFail ? "\r\nbut auto-recovery copy not created" : ""));
    if (progress) progress->CloseProgressForm();
}

// The save's drive holds the auto-save file: the file is the session saved last.
bool OnAutoSaveDrive(const std::string& FileName, const std::string& AutoSaveFile) {
    return MountPointOf(ExtractFilePath(FileName)) == MountPointOf(ExtractFilePath(AutoSaveFile));
}

} // namespace

std::string AutoSaveFileName() { return Globals().SessionFile; }
std::string StartupSessionFileName() { return Globals().StartupSessionFile; }

// ---- The save thread ----

tFileSaveThread::tFileSaveThread(const std::string& FileName, bool aShowProgress)
    : ThisSessionFilename(FileName), ShowProgress(aShowProgress), FAutoSaveFile(AutoSaveFileName()) {
    // Auto-saves are silent.
    if (SameFile(ThisSessionFilename, FAutoSaveFile)) ShowProgress = false;
    if (ShowProgress) DisplayWaitMessage(ThisSessionFilename);
    std::vector<uint8_t> bytes;
    // With an empty name nothing is serialised; the worker still starts and just marks itself
    // terminated.
    if (!ThisSessionFilename.empty()) {
        // The console is read here, on the main thread, while nothing else changes it.
        tSaveProgress* before = tUpward<tSaveProgress>::Register(this);
        try {
            bytes = SessionFileBytes(fkSession);
        } catch (const std::exception& e) {
            SaveFail = true;
            WriteLogLine(std::string("Session not saved: ") + e.what());
        }
        // Reached after a failure too, as the exception is caught above. Otherwise the
        // registration would go on pointing at this object after it is freed.
        tUpward<tSaveProgress>::Register(before);
        if (SaveFail) {
            DisplaySavedMessage(ThisSessionFilename, true, false, ShowProgress);
            // No worker starts on this path, so the flag is set here; WaitForSessionSave would
            // otherwise take the save for a running one.
            FTerminated = true;
            return;
        }
    }
    // Last step, as the worker uses the members set above. The lambda is mutable so that the bytes
    // can be moved on instead of copied.
    FThread.Start([this, b = std::move(bytes)]() mutable { Execute(std::move(b)); });
}

// The wait comes before any member is destroyed, because Execute works on them through this.
tFileSaveThread::~tFileSaveThread() { FThread.WaitFor(); }

void tFileSaveThread::UpdateProgress(double Percent) {
    // Percent is a step, not a total: reports of 10 and 15 leave the position at 25.
    ProgressPercent += static_cast<float>(Percent);
    if (ShowProgress)
        if (tLoadProgress* p = RegisteredLoadProgress()) p->UpdatePosition(std::lround(ProgressPercent));
}

// Worker thread: touches no console state; what the user sees is posted to the main thread.
void tFileSaveThread::Execute(std::vector<uint8_t> Bytes) {
    // The posted closures take copies of the name and flags, never this: the object may be freed
    // before the main thread runs them.
    const std::string file = ThisSessionFilename;
    if (!file.empty()) {
        const bool progress = ShowProgress;
        if (SaveState().WriteHook) SaveState().WriteHook();
        try {
            CommitSessionFileBytes(file, Bytes);
        } catch (const std::exception& e) {
            SaveFail = true;
            // The text is copied because the exception is gone by the time the closure runs.
            const std::string why = e.what();
            MainThreadQueue().Post([file, why, progress] {
                WriteLogLine("Session not saved: " + why);
                DisplaySavedMessage(file, true, false, progress);
            });
        }
        // After a failed write the auto-save file is left as it was. A save to the auto-save file
        // itself needs no copy.
        if (!SaveFail && !SameFile(file, FAutoSaveFile)) {
            if (!CopyFileViaStreams(file, FAutoSaveFile)) CopyFail = true;
            const bool copyFail = CopyFail;
            const bool savedLast = OnAutoSaveDrive(file, FAutoSaveFile);
            MainThreadQueue().Post([file, progress, copyFail, savedLast] {
                // Success is told only when progress was asked for; a failed write is told either
                // way.
                if (progress) DisplaySavedMessage(file, false, copyFail, true);
                if (savedLast) Session().SessionSavedLast = file;
            });
        }
    }
    // Must stay the last statement. The release pairs with the acquire in Terminated(), so a
    // thread that sees true also sees the failure flags written before it.
    FTerminated.store(true, std::memory_order_release);
}

// ---- Entry points (main thread) ----

tFileSaveThread* SessionSaveThread() { return SaveState().Thread.get(); }

bool WaitForSessionSave(bool Wait) {
    tFileSaveState& s = SaveState();
    if (!s.Thread) return true;
    if (!s.Thread->Terminated()) {
        if (!Wait) {
            FormCalls().ShowWarning(0, SaveRunningWarning);
            return false;
        }
        FormCalls().ShowWarning(0, SaveWaitWarning);
        s.Thread->WaitFor();
    }
    // A finished save is freed here, by the next caller, and not by itself. The destructor still
    // waits, in case the worker has set its flag but not yet returned.
    s.Thread.reset();
    return true;
}

void SaveConsoleSession(const std::string& FileName, bool ShowProgress) {
    // Waiting always ends in true, so in practice only a file transfer stops the save here.
    if (!WaitForSessionSave(true) || !CheckNoFileTransfer()) return;
    SessionLinkCalls().SetMeterHoldTime(false);
    NVRManager().ClearRecovery();
    if (SameFile(FileName, Session().SessionFileName)) SetSessionModified(false);
    // Saves to the start-up and auto-save files are not passed on to the plugin rack or the
    // Fourier link.
    if (!SameFile(FileName, StartupSessionFileName()) && !SameFile(FileName, AutoSaveFileName())) {
        if (SessionExternalCalls().PluginRackActive()) SessionExternalCalls().Waves_SaveSession(FileName);
        WriteLogLine("saving session " + FileName);
        if (SessionExternalCalls().FourierConnected(true)) SessionExternalCalls().FourierSaveShow(FileName);
    }
    try {
        SessionSettingsCalls().SaveConsoleSettings();
    } catch (const Exception& e) {
        // The session itself is still saved: only the console settings are lost.
        CallMessageProc(std::string("Error saving session : ") + e.what());
    }
    // The session is serialised inside this constructor, so the calls above have finished before
    // its bytes are made.
    SaveState().Thread = std::make_unique<tFileSaveThread>(FileName, ShowProgress);
}

// Unlike SaveConsoleSession, it leaves the recovery data, the modified mark and the console
// settings alone and does not check for a file transfer.
void SaveTemplateSession(const std::string& FileName, bool ShowProgress) {
    if (!WaitForSessionSave(true)) return;
    if (SessionExternalCalls().PluginRackActive()) SessionExternalCalls().Waves_SaveSession(FileName);
    SaveState().Thread = std::make_unique<tFileSaveThread>(FileName, ShowProgress);
}

std::function<void()> SetSaveWriteHook(std::function<void()> Hook) {
    return std::exchange(SaveState().WriteHook, std::move(Hook));
}

// Waits for a worker still running, so a hook that holds it must let go first.
void ResetFileSaveThread() { SaveState().Thread.reset(); }

// The constant exists only for its initialiser, which registers the reset at program start.
[[maybe_unused]] const bool FileSaveThreadResetRegistered = RegisterUnitReset("FileSaveThread", &ResetFileSaveThread);

} // namespace zx
