#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/Globals_Models.h"
#include "foundation/LogFile.h"
#include "foundation/SharedState.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LogFileTest {

namespace {

using namespace zx;
namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zx_log_XXXXXX";
        Folder = ::mkdtemp(name);
        Globals().ProgramFolder = Folder + "/";
        Globals().ConsoleLongName = "ZX7";
        SetMessageProc([this](const std::string& s) { Shown.push_back(s); });
    }
    void TearDown() override {
        ResetAllUnits();
        std::error_code ec;
        fs::remove_all(Folder, ec);
    }
    std::string LogName() const { return Folder + "/Log.txt"; }
    std::vector<std::string> Lines() const {
        std::ifstream in(LogName());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    std::string Folder;
    std::vector<std::string> Shown;
};

const std::string kDateTime = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)";

TEST_F(LogFileTest, NewLogStartsWithTitleAndTextLineHasTwoBlanksAfterApp) {
    Shared().ConsoleTickCounter = 1234;
    WriteLogLine("Session loaded");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ZX7 Log");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\[App\]  )" + kDateTime + " 0000001234 Session loaded")))
        << lines[1];
}

TEST_F(LogFileTest, LineFormats) {
    struct Case { const char* Source; const char* Class; const char* Method; bool Detailed; const char* Tail; };
    const Case cases[] = {
        {"", "", "", true, "0000000007 text"},
        {"Net", "", "", false, "0000000007 [Net] text"},
        {"Net", "tLink", "Send", false, "0000000007 [Net] text"},
        {"Net", "tLink", "Send", true, "0000000007 [Net] [tLink.Send] text"},
        {"Net", "", "", true, "0000000007 [Net] [.] text"},
        {"", "tLink", "Send", false, "0000000007 [None] [tLink.Send] text"},
        {"", "", "Send", true, "0000000007 [None] [.Send] text"},
    };
    Shared().ConsoleTickCounter = 7;
    for (const Case& c : cases) {
        Shared().DetailedLog = c.Detailed;
        WriteLogLine("text", c.Source, c.Class, c.Method);
    }
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex(R"(\[App\]  )" + kDateTime + " (.*)")) &&
                    lines[i + 1].ends_with(std::string(" ") + cases[i].Tail))
            << lines[i + 1];
    // Ticks beyond 10 digits' worth of signed range print as the unsigned count.
    Shared().ConsoleTickCounter = 0xFFFFFFFFu;
    WriteLogLine("late");
    EXPECT_TRUE(Lines().back().ends_with(" 4294967295 late"));
}

TEST_F(LogFileTest, ExistingLogIsAppendedToNeverRewritten) {
    { std::ofstream(LogName()) << "Older Log\nold line\n"; }
    AppendToLogFile("new line");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Older Log", "old line", "new line"}));
}

// Past the limit the oldest lines go, down to half the limit, in whole lines; the title stays.
TEST_F(LogFileTest, ALogPastItsLimitKeepsTheTitleAndItsNewestLines) {
    LogFileState().LogFileLimit = 100;
    // "ZX7 Log\n" is 8 bytes, each line 20.
    const struct {
        int32_t Through;
        const char* Text;
    } steps[] = {
        {4, "ZX7 Log\nline 1 ............\nline 2 ............\nline 3 ............\nline 4 ............\n"},
        // 108 bytes: the newest 50 hold lines 4 and 5 whole.
        {5, "ZX7 Log\nline 4 ............\nline 5 ............\n"},
        {7, "ZX7 Log\nline 4 ............\nline 5 ............\nline 6 ............\nline 7 ............\n"},
        {8, "ZX7 Log\nline 7 ............\nline 8 ............\n"},
    };
    int32_t written = 0;
    for (const auto& s : steps) {
        while (written < s.Through) AppendToLogFile("line " + std::to_string(++written) + " ............");
        std::ifstream in(LogName(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), s.Text) << s.Through;
    }
    // The program's own limit.
    ResetLogFile();
    EXPECT_EQ(LogFileState().LogFileLimit, 16 * 1024 * 1024);
}

TEST_F(LogFileTest, UnwritableLogIsIgnored) {
    Globals().ProgramFolder = Folder + "/missing/";
    AppendToLogFile("lost");   // no folder: nothing written, nothing raised
    EXPECT_FALSE(fs::exists(Folder + "/missing"));
    Globals().ProgramFolder = Folder + "/";
    fs::create_directory(LogName());   // a folder in the way
    AppendToLogFile("lost");
    EXPECT_TRUE(fs::is_directory(LogName()));
}

TEST_F(LogFileTest, LinesFromManyThreadsArriveWhole) {
    constexpr int kThreads = 8, kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string body(300, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) WriteLogLine(body, std::string("T").append(std::to_string(t)));
        });
    for (auto& th : threads) th.join();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines + 1));
    EXPECT_EQ(lines[0], "ZX7 Log");
    std::map<int, int> perThread;
    const std::regex shape(R"(\[App\]  )" + kDateTime + R"( 0000000000 \[T(\d)\] ([a-z])\2{299})");
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << "line " << i << ": " << lines[i];
        int t = std::stoi(m[1]);
        EXPECT_EQ(m[2].str()[0], 'a' + t);
        ++perThread[t];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perThread[t], kLines);
}

TEST_F(LogFileTest, ProcessesRacingForANewLogWriteOneTitleAndLoseNoLines) {
    constexpr int kProcesses = 4, kLines = 100;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kLines; ++i)
                AppendToLogFile(std::string("P").append(std::to_string(p)).append(" ").append(std::to_string(i)));
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kProcesses * kLines + 1));
    EXPECT_EQ(lines[0], "ZX7 Log");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ZX7 Log"), 1);
    for (int p = 0; p < kProcesses; ++p)
        EXPECT_NE(std::find(lines.begin(), lines.end(), "P" + std::to_string(p) + " 0"), lines.end());
}

TEST_F(LogFileTest, LogTimingFollowsTheSwitch) {
    Shared().ConsoleTickCounter = 100;
    StartTiming();
    Shared().ConsoleTickCounter = 125;
    LogTiming("x");
    EXPECT_TRUE(Shown.empty());
    Shared().TimingLog = true;
    LogTiming("x");
    LogTiming(std::string(40, 'n'));   // names are cut to 31 characters
    Shared().ConsoleTickCounter = 0xFFFFFFFEu;
    StartTiming();
    Shared().ConsoleTickCounter = 3;   // the tick count wrapped: 5 ticks passed
    LogTiming("wrap");
    EXPECT_EQ(Shown, (std::vector<std::string>{"Timed x = 250ms", "Timed " + std::string(31, 'n') + " = 250ms",
                                               "Timed wrap = 50ms"}));
    EXPECT_FALSE(fs::exists(LogName()));   // the message procedure decides whether to log it
}

// A line repeated in a flood is written once, and then once a second with the count of its
// repeats; another line in between is written at once and folds on its own.
TEST(RepeatedLines, ARepeatedLineIsWrittenOnceASecondWithItsCount) {
    std::vector<std::string> written;
    tRepeatedLines lines([&](const std::string& l) { written.push_back(l); });
    struct {
        const char* Line;
        uint32_t At;
        int64_t Count;
    } steps[] = {
        {"refused", 100, 1},    {"refused", 150, 1},  {"refused", 1099, 500}, {"other", 1099, 1},
        {"refused", 1100, 1},   // a second after the first: the 502 repeats go out as one line
        {"refused", 1200, 3},   {"other", 2200, 2},   // the other line's own second
        {"refused", 0xFFFFFFF0u, 1},                  // the tick count wrapped: long past
    };
    for (const auto& s : steps) lines.Add(s.Line, s.At, s.Count);
    EXPECT_EQ(written, (std::vector<std::string>{"refused", "other", "refused (502 more times)",
                                                 "other (2 more times)", "refused (4 more times)"}));
    lines.Add("refused", 0xFFFFFFF1u);
    lines.Add("refused", 5);   // 21 ms later, past the wrap
    lines.Flush();
    EXPECT_EQ(std::vector<std::string>(written.begin() + 5, written.end()), std::vector<std::string>{"refused (2 more times)"});
    lines.Flush();
    EXPECT_EQ(written.size(), 6u);
    // A flood of distinct lines holds only a few: the oldest gives way with its count.
    written.clear();
    for (int i = 0; i < 100; ++i) {
        lines.Add("line " + std::to_string(i), 10);
        lines.Add("line " + std::to_string(i), 10);
    }
    EXPECT_EQ(written.size(), 100u + 100u - tRepeatedLines::MaxLines);
    EXPECT_EQ(written[0], "line 0");
    EXPECT_EQ(written[tRepeatedLines::MaxLines], "line 0 (1 more time)");
}

}  // namespace

}  // namespace zx::test_LogFileTest
