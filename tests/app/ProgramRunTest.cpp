// The program as main runs it, in a process of its own: started with and without a session,
// its main window closed as soon as it shows; it must end with status 0, sanitizers clean.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/WireProgram.h"
#include "platform/widgets/Display.h"
#include "platform/Files.h"
#include "platform/widgets/Forms.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "session/forms/MainUnit.h"
#include "tests/TestMain.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ProgramRunTest {


namespace {

constexpr const char* ProgramFlag = "--run-program-until-shown";

// Closes the main window once it shows: what a user's click on its close box does.
void CloseMainWindowOnceShown() {
    MainThreadQueue().Post([] {
        TCustomForm* main = Application().MainForm();
        if (main && main->Visible()) main->Close();
        else CloseMainWindowOnceShown();
    });
}

int RunProgramUntilShown(int argc, char** argv) {
    CloseMainWindowOnceShown();
    // The program sees the arguments after the flag, the flag standing for its name.
    return RunProgram(argc - 1, argv + 1);
}

[[maybe_unused]] const bool ChildMainRegistered = testsupport::RegisterChildMain(ProgramFlag, &RunProgramUntilShown);

constexpr const char* LimitedSaveFlag = "--save-under-file-size-limit";

// The program under a file-size limit of 4 KiB, started with the session in argv[2]: once its
// window shows, the user chooses the session's own model and saves to argv[3]. Messages go to
// the standard error.
int SaveUnderFileSizeLimit(int argc, char** argv) {
    if (argc < 4) return 2;
    const struct rlimit limit = {4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    const std::string target = argv[3];
    std::function<void()> saveOnceShown = [&] {
        TMainForm* form = MainUnit().MainForm;
        if (!form || !form->Visible()) {
            MainThreadQueue().Post(saveOnceShown);
            return;
        }
        SetMessageProc([](const std::string& Text) { std::fprintf(stderr, "message: %s\n", Text.c_str()); });
        form->ZX7Button->Touch(1, 1);
        form->ZX7Button->Release();
        form->SaveSession(target);
        form->Close();
    };
    MainThreadQueue().Post(saveOnceShown);
    char* programArgs[] = {argv[0], argv[2], nullptr};
    return RunProgram(2, programArgs);
}

[[maybe_unused]] const bool LimitedSaveRegistered = testsupport::RegisterChildMain(LimitedSaveFlag, &SaveUnderFileSizeLimit);

struct tRun {
    std::optional<int> ExitStatus;   // none: killed by a signal or stopped after the time limit
    int Signal = 0;
    std::string Errors;              // the program's standard error
};

// This executable started as the program with Arguments.
tRun RunProgramProcess(const std::vector<std::string>& Arguments, const std::string& ErrorsFile,
                       const char* Flag = ProgramFlag) {
    std::vector<std::string> args = {ProgramFileName(), Flag};
    args.insert(args.end(), Arguments.begin(), Arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    tRun run;
    if (spawned != 0) return run;

    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (WIFEXITED(status)) run.ExitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
    std::ifstream errors(ErrorsFile);
    run.Errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    return run;
}

class ProgramRun : public mainunittest::MainFormFixture {};

TEST_F(ProgramRun, ClosingTheMainWindowEndsTheProgramCleanlyWithAndWithoutASession) {
    // Without a display the program draws off screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string session = WriteSession("evening.ses", 14);
    const struct {
        const char* Name;
        std::vector<std::string> Arguments;
    } cases[] = {
        {"without a session", {}},
        {"with a session", {session}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const tRun run = RunProgramProcess(c.Arguments, Folder + "/errors.txt");
        ASSERT_TRUE(run.ExitStatus.has_value()) << "signal " << run.Signal << "\n" << run.Errors;
        EXPECT_EQ(*run.ExitStatus, 0) << run.Errors;
        EXPECT_EQ(run.Errors.find("Sanitizer"), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Errors.find("runtime error"), std::string::npos) << run.Errors;
    }
}

TEST_F(ProgramRun, ASaveThatOutgrowsTheFileSizeLimitFailsWithItsReasonAndKeepsTheOldFile) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string session = WriteSession("big.ses", 14);
    ASSERT_GT(std::filesystem::file_size(session), 4096u);
    const std::string target = Folder + "/kept.ses";
    const std::string old = "the old file";
    std::ofstream(target) << old;

    const tRun run = RunProgramProcess({session, target}, Folder + "/errors.txt", LimitedSaveFlag);
    ASSERT_TRUE(run.ExitStatus.has_value()) << "signal " << run.Signal << "\n" << run.Errors;
    EXPECT_EQ(*run.ExitStatus, 0) << run.Errors;
    EXPECT_NE(run.Errors.find("message: Error saving session : Error writing file (" + std::string(std::strerror(EFBIG)) +
                              ") " + target),
              std::string::npos)
        << run.Errors;
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), old);
    // No temporary is left beside it.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.ses", "errors.txt", "kept.ses"}));
}

// Environment variables unset for the scope of a test, set again as they were at its end.
class tUnsetEnvironment {
public:
    explicit tUnsetEnvironment(std::vector<std::string> Names) {
        for (std::string& n : Names) {
            const char* v = std::getenv(n.c_str());
            FSaved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
            unsetenv(n.c_str());
        }
    }
    ~tUnsetEnvironment() {
        for (const auto& [name, value] : FSaved)
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST_F(ProgramRun, WithoutADisplayItSaysSoAndEndsUnlessOffscreenWasAskedFor) {
    const tUnsetEnvironment noDisplay({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    const std::string session = WriteSession("night.ses", 19);
    const struct {
        const char* Name;
        std::vector<std::string> Arguments;
        int ExitStatus;
        bool Told;
    } cases[] = {
        {"nothing asked", {}, NoDisplayExitStatus, true},
        {"nothing asked, with a session", {session}, NoDisplayExitStatus, true},
        {"offscreen asked on the command line", {"-platform", "offscreen"}, 0, false},
        {"offscreen asked after the session", {session, "-platform", "offscreen"}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const tRun run = RunProgramProcess(c.Arguments, Folder + "/errors.txt");
        ASSERT_TRUE(run.ExitStatus.has_value()) << "signal " << run.Signal << "\n" << run.Errors;
        EXPECT_EQ(*run.ExitStatus, c.ExitStatus) << run.Errors;
        EXPECT_EQ(run.Errors.find(NoDisplayMessage) != std::string::npos, c.Told) << run.Errors;
        EXPECT_EQ(run.Errors.find("Sanitizer"), std::string::npos) << run.Errors;
    }
}

} // namespace

}  // namespace zx::test_ProgramRunTest
