// A load that runs out of memory: it reports the failure and the running session stays as it
// was, or, once its tree went for the load, comes back from its file (when memory runs out for
// that too, no session is left and both files are named). A failed save whose rollback runs out
// leaves no session either. Memory runs out at many points of the load, also while the half-built console is freed
// (its teardown finds no memory either), once through a limit on the memory this executable's
// allocations may hold, and, where the address space can be limited (no sanitizer reserving
// it), under a real limit in a process of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <regex>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/MessageProc.h"
#include "platform/Sanitizers.h"
#include "tests/TestMain.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"

extern char** environ;

// ---- The allocation limit ----
// Every allocation through operator new of this executable counts; while a limit is set, one
// that would hold more than the limit fails with std::bad_alloc, as when the address space is
// used up. What is freed can be allocated again.

namespace {

std::atomic<int64_t> gHeld{0};
std::atomic<int64_t> gLimit{-1};   // -1: none
// Of the large allocations from now on, the one with this number (from 0) fails; -1: none.
// Large ones are the drawing surfaces of windows, far above what the toolkit asks of
// operator new for itself.
std::atomic<int64_t> gLargeToFail{-1};
constexpr std::size_t LargeAllocation = 256 * 1024;

void* Allocate(std::size_t Size, std::size_t Alignment) {
    const int64_t limit = gLimit.load(std::memory_order_relaxed);
    if (limit >= 0 && gHeld.load(std::memory_order_relaxed) + int64_t(Size) > limit) throw std::bad_alloc();
    if (Size >= LargeAllocation) {
        int64_t n = gLargeToFail.load();
        while (n >= 0 && !gLargeToFail.compare_exchange_weak(n, n - 1)) {
        }
        if (n == 0) throw std::bad_alloc();
    }
    // As the library's own: when the system has nothing left, the new-handler (the program's
    // reserve) is asked before the allocation fails.
    void* p = nullptr;
    for (;;) {
        p = Alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(Alignment, (Size + Alignment - 1) / Alignment * Alignment)
                : std::malloc(Size ? Size : 1);
        if (p) break;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
    gHeld.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

void Release(void* P) noexcept {
    if (!P) return;
    gHeld.fetch_sub(int64_t(malloc_usable_size(P)), std::memory_order_relaxed);
    std::free(P);
}

} // namespace

void* operator new(std::size_t Size) { return Allocate(Size, 0); }
void* operator new[](std::size_t Size) { return Allocate(Size, 0); }
void* operator new(std::size_t Size, std::align_val_t A) { return Allocate(Size, std::size_t(A)); }
void* operator new[](std::size_t Size, std::align_val_t A) { return Allocate(Size, std::size_t(A)); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(Size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(Size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* P) noexcept { Release(P); }
void operator delete[](void* P) noexcept { Release(P); }
void operator delete(void* P, std::size_t) noexcept { Release(P); }
void operator delete[](void* P, std::size_t) noexcept { Release(P); }
void operator delete(void* P, std::align_val_t) noexcept { Release(P); }
void operator delete[](void* P, std::align_val_t) noexcept { Release(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { Release(P); }
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept { Release(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P); }

namespace zx {
namespace {

// While it lives, the allocations may hold Room bytes more than they hold now.
class tMemoryLimit {
public:
    explicit tMemoryLimit(int64_t Room) { gLimit.store(gHeld.load() + Room); }
    ~tMemoryLimit() { gLimit.store(-1); }
    tMemoryLimit(const tMemoryLimit&) = delete;
    tMemoryLimit& operator=(const tMemoryLimit&) = delete;
};

class OutOfMemoryLoad : public mainunittest::MainFormFixture {};

// The files this process holds open.
size_t OpenFiles() {
    std::error_code ec;
    const std::filesystem::directory_iterator fds("/proc/self/fd", ec);
    return ec ? 0 : static_cast<size_t>(std::distance(fds, std::filesystem::directory_iterator()));
}

// The program state without where the real-time queues are written and read: a failed load's
// controllers pass through them.
std::string StateDump() {
    static const std::regex positions("q[0-9]+/[0-9]+/");
    return std::regex_replace(statedump::ProgramStateDump(), positions, "q");
}

// A file too large for the memory left fails its read, and the read lets go of the file.
TEST_F(OutOfMemoryLoad, AReadThatRunsOutOfMemoryLeavesNoFileOpen) {
    const std::string file = Folder + "/large.bin";
    {
        std::ofstream out(file, std::ios::binary);
        const std::vector<char> bytes(std::size_t(1) << 20, 'x');
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const size_t files = OpenFiles();
    for (int i = 0; i < 3; ++i) {
        const tMemoryLimit limit(65536);
        EXPECT_THROW(ReadFileBytes(file), std::bad_alloc);
    }
    EXPECT_EQ(OpenFiles(), files);
    EXPECT_EQ(ReadFileBytes(file).size(), std::size_t(1) << 20);
}

TEST_F(OutOfMemoryLoad, ALoadThatRunsOutOfMemoryReportsItAndKeepsTheRunningSession) {
    TMainForm& f = MakeForm();
    const std::string running = WriteSession("running.ses", 14);
    const std::string other = WriteSession("other.ses", 21);
    // Each model's computed tables are made once for the run, by its first load.
    f.LoadSession(other);
    f.LoadSession(running);
    ASSERT_TRUE(Messages.empty()) << Messages.front();
    Click(*f.ZX9Button);
    const tConsole* console = Console();
    const std::string state = StateDump();

    // The room doubles from a little (what the failure's message takes) until the load fits.
    int32_t failures = 0, rebuilt = 0, lost = 0;
    bool loaded = false;
    for (int64_t room = 16384; !loaded && room < (int64_t(1) << 32); room *= 2) {
        SCOPED_TRACE(room);
        Messages.clear();
        {
            const tMemoryLimit limit(room);
            f.LoadSession(other);
        }
        loaded = Messages.empty();
        if (loaded) break;
        ++failures;
        if (!Console()) {
            ++lost;
            ASSERT_GE(Messages.size(), 2u);
            EXPECT_EQ(Messages[Messages.size() - 2], "Cannot load file " + other);
            EXPECT_EQ(Messages.back(), "Cannot load file " + running);
            EXPECT_TRUE(f.NoSessionLoadedLabel->Visible());
            EXPECT_FALSE(f.SaveSessionButton->Enabled());
            Messages.clear();
            f.LoadSession(running);
            ASSERT_TRUE(Messages.empty()) << Messages.front();
            Click(*f.ZX9Button);
        } else {
            EXPECT_EQ(Messages.back(), "Cannot load file " + other);
            if (Console() != console) ++rebuilt;
        }
        EXPECT_EQ(Session().SessionFileName, running);
        EXPECT_EQ(f.FilenameLabel->Caption(), running);
        EXPECT_EQ(f.ZX9Button->Value(), 1);
        ASSERT_TRUE(statedump::SameState(statedump::WithoutAddresses(state), statedump::WithoutAddresses(StateDump())));
        console = Console();
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Session().ConsoleType, 21);
    // Memory ran out at many points: in the header, in the console, in the later sections.
    // Without the address sanitizer the console store maps its blocks itself, past the room
    // this test counts, so the console's part of a load fails at one point fewer. The running
    // session's tree and snapshots go before the file is read, which leaves the load their
    // room: it fits one doubling earlier than it did with both sessions side by side.
    EXPECT_GE(failures, ZX_ADDRESS_SANITIZER ? 7 : 6);
    // Some failed after the running session's tree went.
    EXPECT_GE(rebuilt + lost, 1);
}

// Showing a loaded session takes memory too: the first display makes the channel grid with its
// drawing surface. Each large allocation of a load and its display fails in turn, until a load
// has none left: a load that fails is reported, and the session that ran before stays and is
// shown (none, at the first load). Some large allocations have a fallback and fail nothing.
TEST_F(OutOfMemoryLoad, ALoadOrItsDisplayThatRunsOutOfMemoryLeavesTheRunningSessionShown) {
    TMainForm& f = MakeForm();
    const std::string running = WriteSession("running.ses", 14);
    const std::string other = WriteSession("other.ses", 21);
    const auto loadFailingLarge = [&](const std::string& File) {
        int32_t failures = 0;
        for (int64_t k = 0; k < 64; ++k) {
            SCOPED_TRACE(k);
            const tConsole* console = Console();
            const std::string before = Session().SessionFileName;
            const int32_t destination = f.ZX9Button->Value();
            Messages.clear();
            gLargeToFail.store(k);
            EXPECT_NO_THROW(f.LoadSession(File));
            const bool spent = gLargeToFail.exchange(-1) < 0;
            if (Messages.empty()) {
                EXPECT_EQ(Session().SessionFileName, File);
                EXPECT_EQ(f.FilenameLabel->Caption(), File);
            } else {
                ++failures;
                EXPECT_EQ(Messages.back(), "Cannot load file " + File);
                // The running session's tree went for the load: it comes back from its file.
                EXPECT_EQ(Console() != nullptr, console != nullptr);
                EXPECT_EQ(Session().SessionFileName, before);
                EXPECT_EQ(f.ZX9Button->Value(), destination);
                if (console) {
                    EXPECT_EQ(f.FilenameLabel->Caption(), before);
                }
                EXPECT_EQ(f.NoSessionLoadedLabel->Visible(), console == nullptr);
            }
            if (!spent || ::testing::Test::HasFailure()) break;
        }
        EXPECT_TRUE(Messages.empty()) << Messages.front();
        EXPECT_FALSE(f.NoSessionLoadedLabel->Visible());
        EXPECT_TRUE(MainUnit().ChannelGridForm && MainUnit().ChannelGridForm->Visible());
        return failures;
    };

    // The grid's surface at least fails, at the first load.
    EXPECT_GE(loadFailingLarge(running), 1);
    Click(*f.ZX9Button);
    loadFailingLarge(other);
    EXPECT_EQ(Session().ConsoleType, 21);
}

// A save that fails (its folder's name is a file's) while each large allocation of the save and of the
// rollback after it fails in turn: where the rollback runs out as well, the session it could not
// bring back goes whole, and the window shows no session and offers no save; else the loaded
// session is back as it was and shown with its destination, Save enabled.
TEST_F(OutOfMemoryLoad, ASaveWhoseRollbackRunsOutOfMemoryLeavesNoSessionToSave) {
    TMainForm& f = MakeForm();
    const std::string running = WriteSession("running.ses", 14);
    const std::string target = running + "/saved.ses";
    auto loadRunning = [&] {
        Messages.clear();
        f.LoadSession(running);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        Click(*f.ZX9Button);
        ASSERT_TRUE(f.SaveSessionButton->Enabled());
    };
    ASSERT_NO_FATAL_FAILURE(loadRunning());
    const uint8_t type = Session().ConsoleType;
    const std::vector<std::string> tree = sessiontest::Describe(*Console());
    int32_t kept = 0, lost = 0;
    for (int64_t k = 0; k < 256; ++k) {
        SCOPED_TRACE(k);
        Messages.clear();
        gLargeToFail.store(k);
        // Memory that runs out before the save began (its progress window) ends the button's
        // handler, which reports it: the session was not touched.
        bool refused = false;
        try {
            f.SaveSession(target);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        const bool spent = gLargeToFail.exchange(-1) < 0;
        if (!refused) {
            ASSERT_FALSE(Messages.empty());
            EXPECT_TRUE(Messages.back().starts_with("Error saving session : ")) << Messages.back();
        }
        const bool rebuildFailed =
            std::find(Messages.begin(), Messages.end(), "Cannot load file " + running) != Messages.end();
        if (Console()) {
            ++kept;
            EXPECT_FALSE(rebuildFailed);
            EXPECT_EQ(Session().SessionFileName, running);
            EXPECT_EQ(f.FilenameLabel->Caption(), running);
            EXPECT_FALSE(f.NoSessionLoadedLabel->Visible());
            EXPECT_EQ(f.ZX9Button->Value(), 1);
            EXPECT_TRUE(f.SaveSessionButton->Enabled());
            // The loaded session, not the converted one.
            EXPECT_EQ(Session().ConsoleType, type);
            EXPECT_EQ(sessiontest::Describe(*Console()), tree);
        } else {
            ++lost;
            EXPECT_TRUE(rebuildFailed);
            EXPECT_TRUE(f.NoSessionLoadedLabel->Visible());
            EXPECT_EQ(f.FilenameLabel->Caption(), "");
            EXPECT_FALSE(f.SaveValid);
            EXPECT_FALSE(f.SaveSessionButton->Enabled());
            EXPECT_EQ(f.ZX9Button->Value(), 0);
            ASSERT_NO_FATAL_FAILURE(loadRunning());
        }
        if (!spent || ::testing::Test::HasFailure()) break;
    }
    // The last try failed only for the folder, and brought the session back.
    EXPECT_GE(kept, 1);
    // Some large allocation of the rollback's rebuild failed.
    EXPECT_GE(lost, 1);
}

// ---- Under a real limit ----

constexpr const char* LimitedLoadFlag = "--load-under-address-space-limit";

// Loads argv[3] into the program that holds argv[2], with the address space limited to what
// the process holds now and a little more, the room growing until the load fits. Prints how
// many loads failed and whether the running session stayed each time.
int LoadUnderAddressSpaceLimit(int argc, char** argv) {
    if (argc < 4) return 2;
    TApplication application;
    WireProgram();
    application.Initialize();
    std::vector<std::string> messages;
    SetMessageProc([&](const std::string& Text) { messages.push_back(Text); });
    TMainForm* form = CreateForm<TMainForm>(nullptr);
    struct rlimit unlimited;
    ::getrlimit(RLIMIT_AS, &unlimited);
    // Loads File with the room above what the process holds now doubling until it fits;
    // counts the failures and those after which the window still shows the session before.
    const auto loadLimited = [&](const char* File, int& Failures, int& Kept, int& Lost) {
        const bool console = Console() != nullptr;
        const std::string before = Session().SessionFileName;
        for (rlim_t room = 1 << 20; room < (rlim_t(1) << 34); room *= 2) {
            std::ifstream statm("/proc/self/statm");
            rlim_t pages = 0;
            statm >> pages;
            const struct rlimit limited = {pages * rlim_t(::sysconf(_SC_PAGESIZE)) + room, unlimited.rlim_max};
            messages.clear();
            ::setrlimit(RLIMIT_AS, &limited);
            form->LoadSession(File);
            ::setrlimit(RLIMIT_AS, &unlimited);
            if (messages.empty()) return;
            ++Failures;
            const bool shown = console ? form->FilenameLabel->Caption() == before : form->NoSessionLoadedLabel->Visible();
            // The running session comes back from its file; where memory ran out for that
            // too, no session is left and its file is named.
            if ((Console() != nullptr) == console && Session().SessionFileName == before && shown) {
                ++Kept;
            } else if (console && !Console() && form->NoSessionLoadedLabel->Visible() && messages.size() >= 2 &&
                       messages.back() == "Cannot load file " + before) {
                ++Lost;
                messages.clear();
                form->LoadSession(before);
                if (!messages.empty() || !Console()) return;
            }
        }
    };
    // The first load makes the window's channel grid as well.
    int firstFailures = 0, firstKept = 0, firstLost = 0;
    loadLimited(argv[2], firstFailures, firstKept, firstLost);
    if (!messages.empty() || !Console()) return 3;
    int failures = 0, kept = 0, lost = 0;
    loadLimited(argv[3], failures, kept, lost);
    std::printf("failed %d kept %d first failed %d kept %d loaded %s lost %d\n", failures, kept + lost, firstFailures,
                firstKept, Session().SessionFileName.c_str(), lost);
    form->Free();
    SwapSession(nullptr);
    return 0;
}

[[maybe_unused]] const bool LimitedLoadRegistered =
    testsupport::RegisterChildMain(LimitedLoadFlag, &LoadUnderAddressSpaceLimit);

constexpr bool AddressSanitizer = ZX_ADDRESS_SANITIZER;

TEST_F(OutOfMemoryLoad, UnderAnAddressSpaceLimitAFailedLoadKeepsTheRunningSession) {
    // The sanitizer reserves far more address space than any limit would leave.
    if (AddressSanitizer) GTEST_SKIP() << "the address space cannot be limited under AddressSanitizer";
    // Without a display the window would only be drawn off screen. One arena: the limit is
    // not spent on arenas of threads that come and go.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string running = WriteSession("running.ses", 14);
    const std::string other = WriteSession("other.ses", 21);
    std::vector<std::string> args = {ProgramFileName(), LimitedLoadFlag, running, other};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string output = Folder + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    std::vector<std::string> variables = {"MALLOC_ARENA_MAX=1"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("MALLOC_ARENA_MAX=", 0) != 0) variables.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(output);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << printed;
    EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
    int failures = -1, kept = -1, firstFailures = -1, firstKept = -1;
    char loaded[4096] = {};
    ASSERT_EQ(std::sscanf(printed.c_str(), "failed %d kept %d first failed %d kept %d loaded %4095s", &failures, &kept,
                          &firstFailures, &firstKept, loaded),
              5)
        << printed;
    EXPECT_GT(failures, 0);
    EXPECT_EQ(kept, failures);
    EXPECT_EQ(firstKept, firstFailures);
    EXPECT_EQ(std::string(loaded), other);
}

} // namespace
} // namespace zx
