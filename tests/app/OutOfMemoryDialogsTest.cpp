// Loads and saves through the real file dialogs, chosen with real input, that run out of
// memory: in a process of its own under a limit on its address space, the room above what it
// holds growing until the load or the save fits. The process ends by itself every time, each
// failure is reported, the running session stays and the window shows it (or, where memory
// runs out again while it is brought back, no session stays and the window shows none).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/MessageProc.h"
#include "platform/Sanitizers.h"
#include "tests/TestMain.h"
#include "tests/session/MainUnitTestSupport.h"

extern char** environ;

namespace zx::test_OutOfMemoryDialogsTest {

namespace {

constexpr const char* DialogsFlag = "--dialogs-under-address-space-limit";

rlim_t HeldAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(::sysconf(_SC_PAGESIZE));
}

// A left click in the middle of a control, as the window system sends it.
void ClickInTheMiddle(TControl& C) {
    SimulateMouse(C, TMouseAction::Down, mbLeft, C.Width() / 2, C.Height() / 2);
    SimulateMouse(C, TMouseAction::Up, mbLeft, C.Width() / 2, C.Height() / 2);
}

// The child: argv[2] "load" or "save", argv[3] the running session, argv[4] the file the
// dialog is answered with. Prints one line per try and a last line "tries N failed F".
int DialogsUnderAddressSpaceLimit(int argc, char** argv) {
    if (argc < 5) return 2;
    const std::string mode = argv[2], running = argv[3], chosen = argv[4];
    TApplication application;
    WireProgram();
    application.Initialize();
    // As the program does at its start.
    HoldMemoryReserve();
    std::vector<std::string> messages;
    SetMessageProc([&](const std::string& Text) { messages.push_back(Text); });
    TMainForm* form = CreateForm<TMainForm>(nullptr);
    form->Show();
    form->LoadSession(running);
    if (!messages.empty() || !Console()) return 3;
    // A destination: Save is enabled.
    ClickInTheMiddle(*form->ZX9Button);
    if (form->ZX9Button->Value() != 1 || !form->SaveSessionButton->Enabled()) return 4;
    struct rlimit unlimited;
    ::getrlimit(RLIMIT_AS, &unlimited);
    int tries = 0, failed = 0;
    for (rlim_t room = rlim_t(1) << 16; room < (rlim_t(1) << 32); room *= 2) {
        ++tries;
        messages.clear();
        const bool save = mode == "save";
        if (save) std::filesystem::remove(chosen);
        // The dialog is answered from inside its own loop, as a person types the name.
        MainThreadQueue().Post([chosen] { AnswerShownFileDialog(chosen); });
        // The program holds its reserve again once memory is back (as between two tries);
        // the room is what the process may take beyond it.
        if (!HoldMemoryReserve()) return 5;
        const struct rlimit limited = {HeldAddressSpace() + room, unlimited.rlim_max};
        ::setrlimit(RLIMIT_AS, &limited);
        ClickInTheMiddle(save ? *form->SaveSessionButton : *form->LoadSessionButton);
        ::setrlimit(RLIMIT_AS, &unlimited);
        MainThreadQueue().Drain();
        std::string said;
        for (const std::string& m : messages) said += " [" + m + "]";
        const bool done = messages.empty();
        const std::string session = Session().SessionFileName.empty() ? "-" : Session().SessionFileName;
        const std::string shown = form->FilenameLabel->Caption().empty() ? "-" : form->FilenameLabel->Caption();
        std::printf("room %lu done %d session %s shown %s nosession %d save %d dest %d%s\n",
                    static_cast<unsigned long>(room >> 10), done ? 1 : 0, session.c_str(),
                    shown.c_str(), form->NoSessionLoadedLabel->Visible() ? 1 : 0,
                    form->SaveSessionButton->Enabled() ? 1 : 0, form->ZX9Button->Value(), said.c_str());
        std::fflush(stdout);
        if (done) break;
        ++failed;
        // Memory ran out for bringing the running session back too (the window then shows no
        // session): it is loaded again for the next try.
        if (!Console()) {
            messages.clear();
            form->LoadSession(running);
            ClickInTheMiddle(*form->ZX9Button);
            if (!messages.empty() || form->ZX9Button->Value() != 1) return 6;
        }
    }
    std::printf("tries %d failed %d\n", tries, failed);
    std::fflush(stdout);
    form->Free();
    SwapSession(nullptr);
    return 0;
}

[[maybe_unused]] const bool DialogsRegistered = testsupport::RegisterChildMain(DialogsFlag, &DialogsUnderAddressSpaceLimit);

class OutOfMemoryDialogs : public mainunittest::MainFormFixture {
protected:
    // A show whose load needs more than the memory reserve: many snapshots.
    std::string WriteShow(const std::string& Name, uint8_t Type, int32_t Snapshots) {
        const tConsoleRec rec = RecFor(Type, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(Type, rec);
        AddSnapshotsMovingFaders(Snapshots, 3, 0.5f);
        sessiontest::tSessionBuilder b;
        b.ConsoleType = Type;
        b.ConsoleRec = rec;
        b.AddRunningSession();
        const std::string file = b.Write(Folder + "/" + Name);
        ReplaceSnapshotList(nullptr);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }
    // Runs the child; its output, and false when it did not end by itself with status 0.
    std::string RunChild(const std::string& Mode, const std::string& Running, const std::string& Chosen) {
        std::vector<std::string> args = {ProgramFileName(), DialogsFlag, Mode, Running, Chosen};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string output = Folder + "/output-" + Mode + ".txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // One heap arena: the limit is not spent on the half-empty arenas of threads.
        std::vector<std::string> variables = {"QT_QPA_PLATFORM=offscreen", "MALLOC_ARENA_MAX=1"};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0 && std::string(*e).rfind("MALLOC_ARENA_MAX=", 0) != 0)
                variables.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // A child that hangs (a thread it waits for was never made) is ended.
        bool ended = false;
        for (int i = 0; i < 6000 && !ended; ++i) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        std::ifstream in(output);
        std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(ended) << "hung\n" << printed;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << printed;
        EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
        return printed;
    }
};

// One try of the child: what its window showed after the load or save.
struct tTry {
    unsigned long Room = 0;
    int Done = 0, NoSession = 0, Save = 0, Dest = 0;
    std::string Session, Shown, Said;
};

std::vector<tTry> TriesOf(const std::string& Printed, int& Tries, int& Failed) {
    std::vector<tTry> result;
    Tries = Failed = -1;
    std::istringstream lines(Printed);
    for (std::string line; std::getline(lines, line);) {
        if (std::sscanf(line.c_str(), "tries %d failed %d", &Tries, &Failed) == 2) continue;
        tTry t;
        char session[4096] = {}, shown[4096] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), "room %lu done %d session %4095s shown %4095s nosession %d save %d dest %d%n", &t.Room,
                        &t.Done, session, shown, &t.NoSession, &t.Save, &t.Dest, &used) != 7)
            continue;
        t.Session = session;
        t.Shown = shown;
        t.Said = line.substr(size_t(used));
        result.push_back(t);
    }
    return result;
}

TEST_F(OutOfMemoryDialogs, ALoadOrSaveThroughTheDialogsThatRunsOutOfMemoryKeepsTheRunningSessionShown) {
    // The sanitizer reserves far more address space than any limit would leave: the test runs
    // in the build without it.
    if (ZX_ADDRESS_SANITIZER) GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    const std::string running = WriteSession("running.ses", 14);
    // Its load needs far more than the reserve's room.
    const std::string other = WriteShow("other.ses", 21, 1600);
    const std::string target = Folder + "/saved.ses";
    const struct {
        const char* Mode;
        std::string Chosen;
        const char* Failure;   // the message a failed try ends with
        bool RunsOut;          // whether the first tries fail (the small session's save fits in the reserve's room)
    } cases[] = {
        {"load", other, nullptr, true},
        {"save", target, "Error saving session : Out of memory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        const std::string printed = RunChild(c.Mode, running, c.Chosen);
        int tries = 0, failed = 0;
        const std::vector<tTry> all = TriesOf(printed, tries, failed);
        ASSERT_EQ(int(all.size()), tries) << printed;
        // At last there was enough.
        EXPECT_EQ(failed + 1, tries) << printed;
        int kept = 0;
        for (const tTry& t : all) {
            SCOPED_TRACE("room " + std::to_string(t.Room) + " KiB:" + t.Said);
            if (t.Done) {
                EXPECT_EQ(t.Session, c.Chosen);
                EXPECT_EQ(t.Shown, c.Chosen);
                continue;
            }
            if (t.NoSession) {
                // Now and then memory runs out again while the running session is rebuilt from
                // its file: then no session is left, the window shows none, and both are named.
                EXPECT_EQ(t.Session, "-");
                EXPECT_EQ(t.Shown, "-");
                EXPECT_EQ(t.Save, 0);
                EXPECT_NE(t.Said.find("[Cannot load file " + running + "]"), std::string::npos);
                continue;
            }
            ++kept;
            // Brought back whole: no file failed to load again.
            EXPECT_EQ(t.Said.find("[Cannot load file " + running + "]"), std::string::npos);
            // The running session stays, shown with its destination, and can be saved.
            EXPECT_EQ(t.Session, running);
            EXPECT_EQ(t.Shown, running);
            EXPECT_EQ(t.NoSession, 0);
            EXPECT_EQ(t.Dest, 1);
            EXPECT_EQ(t.Save, 1);
            // Said plainly: the dialog's own failure, the load's or the save's.
            const bool dialog = t.Said == " [Out of memory]";
            const bool load = t.Said.ends_with("[Cannot load file " + other + "]");
            const bool save = c.Failure && t.Said.ends_with(std::string("[") + c.Failure + "]");
            EXPECT_TRUE(dialog || (std::string(c.Mode) == "load" ? load : save));
        }
        // Most failed tries keep it.
        if (c.RunsOut) {
            EXPECT_GT(kept, 0) << printed;
        }
        EXPECT_GE(kept * 2, failed) << printed;
    }
}

int ThreadsOfThisProcess() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// The toolkit splits a large fill among the threads of its shared pool; made then, where
// memory has run out, a thread that cannot be made leaves the painter waiting for ever. The
// program makes them at its start: painting a whole window makes none.
TEST_F(OutOfMemoryDialogs, PaintingTheWholeMainWindowMakesNoThread) {
    TMainForm& form = MakeForm();
    form.Show();
    const int before = ThreadsOfThisProcess();
    for (int i = 0; i < 3; ++i) {
        form.Invalidate();
        form.Snapshot();
    }
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

}  // namespace

}  // namespace zx::test_OutOfMemoryDialogsTest
