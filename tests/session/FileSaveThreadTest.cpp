// The background session save, wired as the program is: the file holds the session as it was
// when the save was asked for, however the console changes while the worker writes; only one
// save runs at a time; a failed or killed write leaves the file before it whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "platform/SysTime.h"
#include "platform/Version.h"
#include "foundation/SharedState.h"
#include "foundation/Group.h"
#include "foundation/Channel.h"
#include "platform/Threads.h"
#include "foundation/NVRManager.h"
#include "session/ConsoleSession.h"
#include "session/FileSaveThread.h"
#include "session/SessionLinkCalls.h"
#include "tests/session/ConsoleSessionTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/MessageLines.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FileSaveThreadTest {

namespace {

using mainunittest::MainFormFixture;
using testsupport::tJournal;

class FileSaveThread : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // The program's form and session link calls are wired now; the recording doubles answer
        // instead.
        tUpward<tFormCalls>::Register(&Forms);
        tUpward<tSessionLinkCalls>::Register(&Links);
        // The session snapshot of a save keeps the time it was taken.
        OldClock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 15, 12, 0, 0, 0}; });
        // The model's own header code and its files in the test's folder.
        SetConsoleFolder(21, Folder);
        const std::string file = WriteSession("show.ses", 21);
        Session().ConsoleType = 21;
        ASSERT_EQ(LoadConsoleSession(file), 0);
        Forms.OnShowWarning = [this](int32_t, const std::string& t) {
            Shown.push_back("warning: " + t);
            return true;
        };
        Forms.OnShowInformation = [this](const std::string& t, int32_t) { Shown.push_back("information: " + t); };
    }
    void TearDown() override {
        WaitForSessionSave(true);
        SetSaveWriteHook(OldHook);
        SetLocalTimeNowProc(OldClock);
        MainFormFixture::TearDown();
    }
    // The save let run to its end (no waiting message), its messages shown.
    void Finish() {
        if (SessionSaveThread()) SessionSaveThread()->WaitFor();
        EXPECT_TRUE(WaitForSessionSave(true));
        MainThreadQueue().Drain();
    }
    // Every fader of every input moved on the main thread.
    void ChangeControllers(float Value) {
        tGroup* inputs = Console()->FindGroup(ctInputs);
        for (int32_t c = 0; c < inputs->Count(); ++c)
            for (int32_t m = 0; m < inputs->Items(c)->Count(); ++m) {
                tModule& mod = *inputs->Items(c)->Items(m);
                if (mod.ID.Module != mtFader) continue;
                for (int32_t i = 0; i < mod.Count(); ++i) mod.Items(i)->SetFromSnapshot(true, Value);
            }
    }

    tJournal J;
    testsupport::tSessionLinkCallsDouble Links{J};
    testsupport::tFormCallsDouble Forms;
    std::vector<std::string> Shown;
    std::function<void()> OldHook = SetSaveWriteHook({});
    TLocalTimeNowProc OldClock;
};

// The worker writes what the main thread serialised when the save was asked for.
TEST_F(FileSaveThread, TheFileIsTheSessionAtTheMomentOfTheSave) {
    const std::string file = Folder + "/saved.ses";
    const std::vector<uint8_t> atSave = SessionFileBytes(fkSession);
    tWaitEvent release;
    SetSaveWriteHook([&] { release.WaitFor(10000); });
    SaveConsoleSession(file, true);
    ASSERT_NE(SessionSaveThread(), nullptr);
    EXPECT_FALSE(SessionSaveThread()->Terminated());
    ChangeControllers(0.5f);   // while the worker holds
    release.Set();
    Finish();
    EXPECT_EQ(sessiontest::ReadBytes(file), atSave);
    EXPECT_EQ(sessiontest::ReadBytes(AutoSaveFileName()), atSave);
    EXPECT_NE(SessionFileBytes(fkSession), atSave);   // the change did reach the console
    EXPECT_EQ(Shown, std::vector<std::string>{"warning: Session Saved\r\nSession saved as " + file});
    EXPECT_EQ(Session().SessionSavedLast, file);
}

// The same with nothing holding the worker: the main thread moves the faders for as long as
// the worker writes, and the file is still the session as it was when the save was asked for.
TEST_F(FileSaveThread, TheFileIsTheSessionWhileTheMainThreadKeepsChangingIt) {
    const std::string file = Folder + "/busy.ses";
    for (const float start : {0.5f, 0.25f}) {
        ChangeControllers(start);
        const std::vector<uint8_t> atSave = SessionFileBytes(fkSession);
        SaveConsoleSession(file, false);
        int moves = 0;
        do {
            ChangeControllers(moves++ % 2 ? start : 0.75f);
        } while (SessionSaveThread() && !SessionSaveThread()->Terminated());
        Finish();
        EXPECT_EQ(sessiontest::ReadBytes(file), atSave);
        EXPECT_GT(moves, 0);
    }
}

TEST_F(FileSaveThread, ASecondSaveIsRefusedOrWaits) {
    tWaitEvent release;
    SetSaveWriteHook([&] { release.WaitFor(10000); });
    SaveConsoleSession(Folder + "/first.ses", false);
    EXPECT_FALSE(WaitForSessionSave(false));
    EXPECT_EQ(Shown, std::vector<std::string>{"warning: " + std::string(SaveRunningWarning)});
    release.Set();
    SessionSaveThread()->WaitFor();
    EXPECT_TRUE(WaitForSessionSave(false));   // finished: freed without a word
    EXPECT_EQ(SessionSaveThread(), nullptr);
    EXPECT_EQ(Shown.size(), 1u);
}

// Auto-saves are silent and make no copy of themselves; an empty name writes nothing.
TEST_F(FileSaveThread, AutoSaveAndEmptyNameAreQuiet) {
    SaveConsoleSession(AutoSaveFileName(), true);
    Finish();
    EXPECT_TRUE(FileExists(AutoSaveFileName()));
    EXPECT_TRUE(Shown.empty()) << Shown.front();
    const auto entries = std::distance(std::filesystem::directory_iterator(Folder), {});

    SaveConsoleSession("", true);
    Finish();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), {}), entries);
}

// A save that cannot write says so, keeps the file it would have replaced and the auto-save.
TEST_F(FileSaveThread, AFailedSaveKeepsTheOldFiles) {
    const std::string sub = Folder + "/locked";
    std::filesystem::create_directory(sub);
    const std::string file = sub + "/show.ses";
    sessiontest::WriteBytes(file, {1, 2, 3});
    sessiontest::WriteBytes(AutoSaveFileName(), {4, 5});
    {
        mainunittest::tReadOnlyFolder locked(sub);
        SaveConsoleSession(file, false);
        Finish();
    }
    EXPECT_EQ(sessiontest::ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(sessiontest::ReadBytes(AutoSaveFileName()), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(Shown, std::vector<std::string>{"information: Session Not Saved\r\nAn error was encountered when trying "
                                              "to save " + file + ". \r\nPlease ensure the drive has enough free space"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub), {}), 1);
}

// A writer killed at any moment leaves one whole version of the file, never a mix.
TEST_F(FileSaveThread, AKilledWriteLeavesAWholeFile) {
    const std::string file = Folder + "/killed.ses";
    const std::vector<uint8_t> first = SessionFileBytes(fkSession);
    ChangeControllers(0.5f);
    const std::vector<uint8_t> second = SessionFileBytes(fkSession);
    ASSERT_NE(first, second);
    CommitSessionFileBytes(file, first);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int n = 0;; ++n) CommitSessionFileBytes(file, n % 2 ? first : second);
    }
    SleepMs(30);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<uint8_t> left = sessiontest::ReadBytes(file);
    EXPECT_TRUE(left == first || left == second);
}

// A console killed at any moment of its background saves and recovery writes: the session file,
// the auto-save copy and both recovery files are each one whole earlier write, and load.
TEST_F(FileSaveThread, AConsoleKilledMidSaveKeepsWholeFilesThatLoad) {
    // The build the program gives its files at start-up: the files must load again.
    Shared().ProgramBuild = ProgramVersion().Build;
    const std::string file = Folder + "/show.ses";
    // One round of both values first, as the child's loop has made before it is killed.
    ChangeControllers(0.5f);
    ChangeControllers(0.25f);
    ChangeControllers(0.5f);
    const std::vector<uint8_t> first = SessionFileBytes(fkSession);
    ChangeControllers(0.25f);
    const std::vector<uint8_t> second = SessionFileBytes(fkSession);
    ASSERT_NE(first, second);
    const std::string ready = Folder + "/ready";
    for (const int delayMs : {0, 9, 23, 61}) {
        SCOPED_TRACE("killed " + std::to_string(delayMs) + " ms in");
        std::filesystem::remove(ready);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 0;; ++n) {
                ChangeControllers(n % 2 ? 0.25f : 0.5f);
                SaveConsoleSession(file, false);
                NVRManager().ChangedSinceWrite = true;
                NVRManager().StoreControllers();
                WaitForSessionSave(true);
                MainThreadQueue().Drain();
                if (n == 1) std::ofstream(ready).put('1');
            }
        }
        while (!FileExists(ready)) SleepMs(1);
        SleepMs(delayMs);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        for (const std::string& f : {file, AutoSaveFileName()}) {
            const std::vector<uint8_t> left = sessiontest::ReadBytes(f);
            EXPECT_TRUE(left == first || left == second) << f;
        }
        for (const char* name : {"/_recoveryA.dat", "/_recoveryB.dat"}) {
            const std::vector<uint8_t> b = sessiontest::ReadBytes(Folder + name);
            ASSERT_GE(b.size(), tNVRCheckRec::StoredSize) << name;
            EXPECT_TRUE(NVRManager().ValidCheckRecord(tNVRCheckRec::FromBytes(b.data()))) << name;
            EXPECT_EQ((b.size() - tNVRCheckRec::StoredSize) % 12, 0u) << name;
        }
    }
    for (const std::string& f : {file, AutoSaveFileName()}) {
        CloseConsoleSession();
        EXPECT_EQ(LoadConsoleSession(f), 0) << f;
    }
}

// The main thread is held only for the serialisation: the rest of the save is the worker's.
TEST_F(FileSaveThread, TheMainThreadWaitsOnlyForTheSerialisation) {
    using clock = std::chrono::steady_clock;
    tWaitEvent release;
    SetSaveWriteHook([&] { release.WaitFor(10000); });
    const auto t0 = clock::now();
    SaveConsoleSession(Folder + "/timed.ses", false);
    const auto held = clock::now() - t0;
    // The worker is still held: the call came back without waiting for any writing.
    EXPECT_FALSE(SessionSaveThread()->Terminated());
    release.Set();
    Finish();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(held).count(), 10);
}

// The save's buffer is reserved once, from the size the session's file had when it was read:
// the bytes are the same as those of a save with no size to go by, whose buffer grows.
TEST_F(FileSaveThread, TheSaveReservesItsBufferFromTheSizeTheSessionWasReadAt) {
    const int64_t loaded = sessiontest::ReadBytes(Folder + "/show.ses").size();
    ASSERT_EQ(Session().Part<tSessionFileSize>().Bytes, loaded);
    const std::vector<uint8_t> sized = SessionFileBytes(fkSession);
    ASSERT_LE(static_cast<int64_t>(sized.size()), loaded + loaded / 8);
    EXPECT_EQ(static_cast<int64_t>(sized.capacity()), loaded + loaded / 8);
    Session().Part<tSessionFileSize>().Bytes = 0;
    const std::vector<uint8_t> grown = SessionFileBytes(fkSession);
    Session().Part<tSessionFileSize>().Bytes = loaded;
    EXPECT_EQ(grown, sized);
    EXPECT_NE(grown.capacity(), sized.capacity());
}

// The console settings file that cannot be written is reported; the session is saved all the
// same and the settings file's place is left as it was.
TEST_F(FileSaveThread, ASettingsFileThatCannotBeWrittenIsReportedAndTheSessionIsSaved) {
    const std::string settings = Globals().SettingsFile;
    ASSERT_FALSE(settings.empty());
    std::filesystem::create_directories(settings);   // a folder holds the file's place
    testsupport::tMessageLines messages;
    const std::string file = Folder + "/kept.ses";
    SaveConsoleSession(file, false);
    Finish();
    EXPECT_EQ(messages.Lines, std::vector<std::string>{"Error saving session : Unable to write to " + settings});
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_TRUE(std::filesystem::is_directory(settings));
}

} // namespace

}  // namespace zx::test_FileSaveThreadTest
