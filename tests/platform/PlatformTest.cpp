/*
 * Checks the platform helpers that the rest of the program stands on: INI files, the main thread's
 * call queue, message output, and path and folder functions. The file tests work in temporary
 * folders named after the process id and remove them at the end. The queue tests post calls, from
 * other threads too, and run them by draining on the test's own thread. The message test swaps
 * process-wide handlers and puts the earlier ones back.
 */
#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Files.h"
#include "platform/IniFiles.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "platform/Version.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PlatformTest {

using namespace zx;
namespace fs = std::filesystem;

TEST(IniFile, WindowsSemantics) {
    fs::path dir = fs::temp_directory_path() / ("zx_ini_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string f = (dir / "ZX7.INI").string();
    {
        // The folder was removed above and not made again, so the first write has to create it
        // along with the file.
        TIniFile ini(f);   // a missing file reads as empty and is created on the first write
        EXPECT_EQ(ini.ReadString("ZX7", "Key", "def"), "def");
        EXPECT_TRUE(ini.WriteString("ZX7", "AutoSave", "1"));
        EXPECT_TRUE(ini.WriteInteger("Windows", "Count", -5));
        EXPECT_TRUE(ini.WriteString("zx7", "autosave", "0"));   // same key, other case
    }
    // A new object, so the values come from the file and not from what the first one remembered.
    // The default of true below is the opposite of the stored "0" and cannot pass for it.
    TIniFile ini(f);
    EXPECT_FALSE(ini.ReadBool("ZX7", "AUTOSAVE", true));
    EXPECT_EQ(ini.ReadInteger("WINDOWS", "count", 0), -5);
    EXPECT_EQ(ini.ReadInteger("Windows", "Missing", 7), 7);
    // One key, because "zx7"/"autosave" replaced the earlier entry instead of adding a second.
    EXPECT_EQ(ini.ReadSection("ZX7").size(), 1u);
    EXPECT_TRUE(ini.EraseSection("windows"));
    // Read through a new object while the first is still open: the erase must already be in the
    // file.
    EXPECT_FALSE(TIniFile(f).SectionExists("Windows"));
    EXPECT_TRUE(TIniFile(f).SectionExists("ZX7"));
    fs::remove_all(dir);
}

TEST(IniFile, ValuesAreTrimmedAndQuotesStripped) {
    fs::path dir = fs::temp_directory_path() / ("zx_ini2_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string f = (dir / "s.ini").string();
    // The blanks around the quoted name go first, then the quotes, which leaves "Mic 1". 0x10
    // reads as hexadecimal 16. "12x" is not a number as a whole, so the default 3 is returned and
    // not 12.
    std::string text = "[A]\r\n  Name =  \"Mic 1\"  \r\nNum= 0x10\r\n; comment\r\nBad=12x\r\n";
    WriteFileAtomic(f, text.data(), text.size());
    TIniFile ini(f);
    EXPECT_EQ(ini.ReadString("a", "name", ""), "Mic 1");
    EXPECT_EQ(ini.ReadInteger("A", "Num", 0), 16);
    EXPECT_EQ(ini.ReadInteger("A", "Bad", 3), 3);
    fs::remove_all(dir);
}

TEST(MainThreadQueue, CallsFromManyThreadsRunInPostOrderPerThread) {
    TMainThreadQueue q;
    std::vector<int> seen[4];
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // t and i are captured by value, as the call runs later, when the loop has moved on.
            // The lists are filled only inside Drain, on this thread, so they need no lock.
            for (int i = 0; i < 500; ++i) q.Post([&, t, i] { seen[t].push_back(i); });
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(q.Drain(), 2000);
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), 500u);
        // Order is promised within one posting thread only; how the four threads interleave is
        // left open.
        for (int i = 0; i < 500; ++i) EXPECT_EQ(s[i], i);
    }
    uint32_t gotMsg = 0;
    uintptr_t gotW = 0;
    q.SetMessageHandler([&](uint32_t m, uintptr_t w, intptr_t) { gotMsg = m; gotW = w; });
    // A posted message waits in the same queue and counts as one call; the handler gets its values
    // during Drain.
    EXPECT_TRUE(q.PostMessage(1297, 129, 0));
    EXPECT_EQ(q.Drain(), 1);
    EXPECT_EQ(gotMsg, 1297u);
    EXPECT_EQ(gotW, 129u);
}

// A drain that stops after its budget reposts itself: one turn of the event loop must then end,
// so the loop can paint and read input before the rest is taken.
TEST(MainThreadQueue, ATurnRunsOnlyWhatWasQueuedWhenItStarted) {
    TMainThreadQueue q;
    int left = 5, ran = 0;
    // Reposts itself until left reaches 0, so it runs five times. It refers to itself and the
    // counters by reference, so they must live until the queue is empty.
    std::function<void()> step = [&] {
        ++ran;
        if (--left > 0) q.Post(step);
    };
    q.Post(step);
    q.Post([&] { ++ran; });
    // The first turn runs the step and the plain call, and leaves the reposted step. The second
    // runs one step and leaves one. Drain then takes the last three: 2 + 1 + 3 = 6 runs.
    EXPECT_EQ(q.DrainTurn(), 2);
    EXPECT_EQ(q.Pending(), 1u);
    EXPECT_EQ(q.DrainTurn(), 1);
    EXPECT_EQ(q.Pending(), 1u);
    // Drain still takes the whole chain, for callers that wait for everything.
    EXPECT_EQ(q.Drain(), 3);
    EXPECT_EQ(ran, 6);
    EXPECT_EQ(q.Pending(), 0u);
    // While held, a turn runs nothing and the call stays queued; after Release the next turn takes
    // it.
    q.Hold();
    q.Post([&] { ++ran; });
    EXPECT_EQ(q.DrainTurn(), 0);
    q.Release();
    EXPECT_EQ(q.DrainTurn(), 1);
}

TEST(MessageProc, GoesThroughTheInstalledProcedure) {
    std::string got;
    // The procedure is shared by the whole process and this one refers to a local string, so the
    // earlier one is kept and put back before the test ends.
    const TMessageProcedure procBefore = SetMessageProc([&](const std::string& s) { got = s; });
    CallMessageProc("Cannot load file x");
    EXPECT_EQ(got, "Cannot load file x");
    // Without a procedure the text goes to the attention box.
    SetMessageProc(nullptr);
    std::string boxed;
    const TMessageProcedure boxBefore = SetAttentionBox([&](const std::string& s) { boxed = s; });
    CallMessageProc("y");
    EXPECT_EQ(boxed, "y");
    SetAttentionBox(boxBefore);
    SetMessageProc(procBefore);
}

TEST(Files, PathHelpers) {
    EXPECT_EQ(ExtractFilePath("/a/b/c.ses"), "/a/b/");
    EXPECT_EQ(ExtractFileName("/a/b/c.ses"), "c.ses");
    // A dot in a folder name does not start an extension.
    EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
    EXPECT_EQ(ChangeFileExt("/a/b/c.ses", ".bak"), "/a/b/c.bak");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/x"), "/x/");
    EXPECT_EQ(MountPointOf("/"), "/");
    EXPECT_FALSE(ProgramFolder().empty());
    SetProgramFolder("/tmp/zxprog");
    EXPECT_EQ(ProgramFolder(), "/tmp/zxprog/");
    SetProgramFolder("");
    EXPECT_EQ(FileVersionOf("")->Major, ProgramVersion().Major);
    EXPECT_FALSE(FileVersionOf("/etc/hostname").has_value());
}

// Console paths split on both separators and after a leading drive; local names split on "/"
// only, so a "\" in a local name is part of it.
TEST(Files, ConsolePathHelpersTakeBothSeparators) {
    struct tCase {
        const char* Path;
        const char* Folder;
        const char* Name;
        const char* Ext;
        const char* Changed;   // with ".bak"
    };
    // Only a letter before the colon makes a drive, so "1:x" is all name. A name that is nothing
    // but ".ses" counts wholly as extension and becomes ".bak". Where there is no extension, the
    // new one is appended, even after a bare folder.
    const tCase cases[] = {
        {"D:\\Projects\\Show\\a.ses", "D:\\Projects\\Show\\", "a.ses", ".ses", "D:\\Projects\\Show\\a.bak"},
        {"d:/Projects/a.b/show", "d:/Projects/a.b/", "show", "", "d:/Projects/a.b/show.bak"},
        {"D:\\Projects/mixed\\x.tar.ses", "D:\\Projects/mixed\\", "x.tar.ses", ".ses", "D:\\Projects/mixed\\x.tar.bak"},
        {"E:\\a.b\\c", "E:\\a.b\\", "c", "", "E:\\a.b\\c.bak"},
        {"C:show.ses", "C:", "show.ses", ".ses", "C:show.bak"},
        {"C:", "C:", "", "", "C:.bak"},
        {"D:\\", "D:\\", "", "", "D:\\.bak"},
        {"D:\\Projects\\", "D:\\Projects\\", "", "", "D:\\Projects\\.bak"},
        {"show.ses", "", "show.ses", ".ses", "show.bak"},
        {".ses", "", ".ses", ".ses", ".bak"},
        {"D:\\Projects\\.ses", "D:\\Projects\\", ".ses", ".ses", "D:\\Projects\\.bak"},
        {"/local/dir/a.ses", "/local/dir/", "a.ses", ".ses", "/local/dir/a.bak"},
        {"1:x", "", "1:x", "", "1:x.bak"},
        {"", "", "", "", ".bak"},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(ExtractConsoleFilePath(c.Path), c.Folder) << c.Path;
        EXPECT_EQ(ExtractConsoleFileName(c.Path), c.Name) << c.Path;
        EXPECT_EQ(ExtractConsoleFileExt(c.Path), c.Ext) << c.Path;
        EXPECT_EQ(ChangeConsoleFileExt(c.Path, ".bak"), c.Changed) << c.Path;
    }
    EXPECT_EQ(ExtractFileName("/local/a\\b.ses"), "a\\b.ses");
    EXPECT_EQ(ExtractFilePath("D:\\Projects\\a.ses"), "");
    // With "\" as an ordinary character the name is "a.b\c" and its extension ".b\c", so all of
    // that is replaced.
    EXPECT_EQ(ChangeFileExt("/local/a.b\\c", ".bak"), "/local/a.bak");
}

TEST(Files, FolderLookUps) {
    const fs::path base = fs::temp_directory_path() / ("zx-lookup-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    { std::ofstream(base / "file") << "x"; }
    // A missing name counts as Missing even when its parent is missing too. PathMissing is for a
    // path that runs through a regular file. 300 characters exceed the 255 bytes that common Linux
    // file systems allow for one name.
    const struct {
        std::string Name;
        TFolderLookUp Expected;
    } cases[] = {
        {base.string(), TFolderLookUp::Found},
        {(base / "file").string(), TFolderLookUp::NotAFolder},
        {(base / "none").string(), TFolderLookUp::Missing},
        {(base / "none/deeper").string(), TFolderLookUp::Missing},
        {(base / "file/sub").string(), TFolderLookUp::PathMissing},
        {(base / std::string(300, 'n')).string(), TFolderLookUp::NameTooLong},
    };
    for (const auto& c : cases) EXPECT_EQ(LookUpFolderName(c.Name), c.Expected) << c.Name;

    EXPECT_TRUE(CreateFolder((base / "made").string()));
    EXPECT_EQ(LookUpFolderName((base / "made").string()), TFolderLookUp::Found);
    EXPECT_FALSE(CreateFolder((base / "none/deeper").string()));   // one level only
    fs::remove_all(base);
}

TEST(Files, AppendFileTextWritesTheFirstTextOnlyIntoAFileItMakes) {
    const fs::path base = fs::temp_directory_path() / ("zx-append-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string name = (base / "log.txt").string();
    EXPECT_TRUE(AppendFileText(name, "one\n", "title\n"));
    EXPECT_TRUE(AppendFileText(name, "two\n", "title\n"));
    std::ifstream in(name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "title\none\ntwo\n");
    // The folder is not there, so the call returns false and must not create it.
    EXPECT_FALSE(AppendFileText((base / "none/log.txt").string(), "lost\n", "title\n"));
    EXPECT_FALSE(fs::exists(base / "none"));
    fs::remove_all(base);
}

}  // namespace zx::test_PlatformTest
