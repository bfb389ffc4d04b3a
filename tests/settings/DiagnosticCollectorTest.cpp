// The diagnostics archive: its entries and their order, read back with the ZIP library, the
// outside programs' outputs and log lines, the copy to the destination, and the failures that
// leave no archive.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "foundation/Globals_Models.h"
#include "platform/Files.h"
#include "settings/DiagnosticCollector.h"

namespace zx::test_DiagnosticCollectorTest {

namespace {

namespace fs = std::filesystem;

// One archive member as it comes back out: its stored path, its decompressed content, and whether
// it was packed with deflate rather than merely stored.
struct tEntry {
    std::string Name;
    std::string Text;
    bool Deflated = false;
};

// The archive's entries in their order, with their texts.
std::vector<tEntry> ReadArchive(const std::string& File) {
    // A file that is missing or is no archive gives an empty list, so a caller that goes on to
    // index the result must be sure there is something in it; at(0) throws and fails the test.
    std::vector<tEntry> entries;
    unzFile zip = unzOpen64(File.c_str());
    if (!zip) return entries;
    // The walk follows the archive's central directory, so the list keeps the order in which the
    // entries are recorded there. The end of the list and a read error both end it.
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        // The library ends the name with a zero only if it is shorter than the buffer, so entry
        // names have to stay below 512 characters.
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        tEntry e{name, {}, info.compression_method == Z_DEFLATED};
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[4096];
            // The read gives the number of bytes, 0 at the end and a negative number on an error.
            // Both of the latter stop the loop, so a damaged entry shows up as a text that is too
            // short.
            for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;) e.Text.append(buffer, size_t(n));
            unzCloseCurrentFile(zip);
        }
        entries.push_back(std::move(e));
    }
    unzClose(zip);
    return entries;
}

std::vector<std::string> Names(const std::vector<tEntry>& Entries) {
    std::vector<std::string> names;
    for (const tEntry& e : Entries) names.push_back(e.Name);
    return names;
}

// An output stream does not create folders, so the parents are made first. The unnamed stream
// closes at the end of its statement, which puts the text on disk before the collector looks for
// it.
void Write(const std::string& File, const std::string& Text) {
    fs::create_directories(fs::path(File).parent_path());
    std::ofstream(File, std::ios::binary) << Text;
}

// A file that cannot be opened reads as an empty string, the same as an empty file; where the
// difference matters, existence is checked separately.
std::string Read(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder must end in a slash, as the file name is appended directly.
std::vector<std::string> LogLines(const std::string& Folder) {
    std::vector<std::string> lines;
    std::ifstream in(Folder + "Log.txt");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A drive root with the console program folder "console" on it, a folder for the
// installation log and one to save to; the outside programs are printf's.
struct tDiagnosticsDrive {
    std::string Top, Root, Console, Destination;
    // Taken when the object is initialised, before the constructor's body changes the global, so
    // that the destructor can put it back.
    std::string OldProgramFolder = Globals().ProgramFolder;
    tDiagnosticsDrive() {
        // mkdtemp writes the unique name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/zx_diagcollect_XXXXXX";
        Top = ::mkdtemp(name);
        Root = Top + "/drive/";
        Console = Root + "console/";
        Destination = Top + "/stick/";
        fs::create_directories(Console);
        fs::create_directories(Destination);
        Globals().ProgramFolder = Root + "console";
        tDiagnosticCollectorState& s = DiagnosticCollectorState();
        s.DriveRoot = Root;
        s.InstallLogFolder = Top + "/install/";
        // The tests replace single commands by position: 0 and 1 share network.txt, 2 writes
        // System.evtx and 3 Application.evtx. The doubled backslash passes \n on for printf itself
        // to turn into a line end.
        s.Commands = {
            {{"printf", "addresses\\n"}, "network.txt", false, false},
            {{"printf", "neighbours\\n"}, "network.txt", true, true},
            {{"printf", "system log"}, "System.evtx", false, true},
            {{"printf", "%s", "application log"}, "Application.evtx", false, true},
        };
        // Each file tests the choice by extension. The .ses files are expected only with the
        // session included, f.json and g.vdr in neither case, and b.LOG shows that upper case
        // counts as well. The letter inside tells which file an entry came from.
        Write(Console + "a.txt", "A");
        Write(Console + "b.LOG", "B");
        Write(Console + "c.ini", "C");
        Write(Console + "d.ses", "D");
        Write(Console + "e.dat", "E");
        Write(Console + "f.json", "F");
        Write(Console + "g.vdr", "G");
        Write(Console + "sub/h.log", "H");
        Write(Console + "sub/i.ses", "I");
        Write(Console + "sub/deeper/j.dat", "J");
    }
    ~tDiagnosticsDrive() {
        Globals().ProgramFolder = OldProgramFolder;
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(Top, ec);
    }
    // Dumps to the destination; the positions the progress event gave.
    std::vector<int32_t> Dump(const std::string& Path, bool IncludeSession, bool* Saved = nullptr,
                              std::vector<std::string>* Errors = nullptr) {
        std::vector<int32_t> positions;
        DiagnosticCollector c(Path, IncludeSession, [&](DiagnosticCollector*, int32_t p) { positions.push_back(p); });
        // Error texts go to the caller's list; without a list they are dropped, so a test that
        // expects no error has to look at Saved.
        c.OnError = [Errors](const std::string& Text) {
            if (Errors) Errors->push_back(Text);
        };
        c.Dump();
        if (Saved) *Saved = c.Saved;
        return positions;
    }
};

// Within one folder the files come in the file system's order: compared sorted, folder by
// folder, the folders in their order.
std::vector<std::string> FolderByFolder(std::vector<std::string> Names) {
    // The folder is everything up to and including the last slash: "console/sub/h.log" gives
    // "console/sub/". For a name without a slash rfind gives npos, and npos + 1 wraps to 0, so
    // "report.json" gives an empty folder.
    auto folder = [](const std::string& n) { return n.substr(0, n.rfind('/') + 1); };
    for (size_t i = 0; i < Names.size();) {
        size_t j = i;
        while (j < Names.size() && folder(Names[j]) == folder(Names[i])) ++j;
        // Only the run of neighbours from i up to j is sorted, never the whole list. An entry that
        // strays among another folder's files, or folders in the wrong order, therefore still make
        // the comparison fail.
        std::sort(Names.begin() + std::ptrdiff_t(i), Names.begin() + std::ptrdiff_t(j));
        i = j;
    }
    return Names;
}

TEST(DiagnosticCollectorTest, TheArchiveHoldsItsEntriesInOrderForEachChoice) {
    const std::vector<std::string> head = {"report.json", "network.txt", "System.evtx", "Application.evtx"};
    const struct {
        const char* Name;
        bool IncludeSession, InstallLog;
        std::vector<std::string> Collected;
    } cases[] = {
        {"with the session files", true, false,
         {"console/Log.txt", "console/a.txt", "console/b.LOG", "console/c.ini", "console/d.ses", "console/e.dat",
          "console/sub/h.log", "console/sub/i.ses", "console/sub/deeper/j.dat"}},
        {"without them", false, true,
         {"console/Log.txt", "console/a.txt", "console/b.LOG", "console/c.ini", "console/e.dat", "console/sub/h.log",
          "console/sub/deeper/j.dat"}},
    };
    for (const auto& c : cases) {
        // A new drive for each case, so that neither the log nor an archive of the previous one
        // can satisfy the checks.
        tDiagnosticsDrive drive;
        if (c.InstallLog) Write(drive.Top + "/install/corvex_install_log.txt", "installed");
        bool saved = false;
        const std::vector<int32_t> positions = drive.Dump(drive.Destination + "Diag.vdr", c.IncludeSession, &saved);
        EXPECT_TRUE(saved) << c.Name;
        // The same eight steps in both cases: the count depends neither on the session files nor
        // on the installation log.
        EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7})) << c.Name;

        const std::vector<tEntry> entries = ReadArchive(drive.Destination + "Diag.vdr");
        std::vector<std::string> expected = head;
        if (c.InstallLog) expected.insert(expected.begin() + 1, "corvex_install_log.txt");
        // With the session files that makes 4 + 9 = 13 entries; without them, but with the
        // installation log, 4 + 1 + 7 = 12.
        expected.insert(expected.end(), c.Collected.begin(), c.Collected.end());
        EXPECT_EQ(FolderByFolder(Names(entries)), FolderByFolder(expected)) << c.Name;
        for (const tEntry& e : entries) EXPECT_TRUE(e.Deflated) << e.Name;

        std::map<std::string, std::string> texts;
        // Looking up a name that is not there yields an empty text, so a missing entry fails the
        // text comparisons below instead of stopping the test.
        for (const tEntry& e : entries) texts[e.Name] = e.Text;
        // Both network programs' outputs, in one file that leaves the program folder.
        EXPECT_EQ(texts["network.txt"], "addresses\nneighbours\n") << c.Name;
        EXPECT_EQ(texts["System.evtx"], "system log");
        EXPECT_EQ(texts["Application.evtx"], "application log");
        EXPECT_EQ(texts["console/sub/deeper/j.dat"], "J");
        if (c.InstallLog) {
            EXPECT_EQ(texts["corvex_install_log.txt"], "installed");
        }
        // The programs' outputs are first written as files in the program folder and must not stay
        // there once they are in the archive.
        for (const char* gone : {"network.txt", "System.evtx", "Application.evtx"})
            EXPECT_FALSE(FileExists(drive.Console + gone)) << gone;
        // The report stays in the program folder; the archive is copied, its work file gone.
        EXPECT_EQ(texts["report.json"], Read(drive.Console + "report.json"));
        // The opening brace, the line end, four blanks, the eight characters of "Engine" in its
        // quotes and the colon make 15. This pins the indentation and the first key without
        // depending on the values.
        EXPECT_EQ(texts["report.json"].substr(0, 15), "{\n    \"Engine\":");
        EXPECT_FALSE(FileExists(drive.Root + "logs/Diag.vdr"));
        EXPECT_EQ(LogLines(drive.Console).at(1), "Creating diagnostics information dump.");
    }
}

TEST(DiagnosticCollectorTest, AMissingProgramLeavesItsLogLineAndTheArchiveIsWritten) {
    tDiagnosticsDrive drive;
    // Error 2 in the line expected below is the system's code for a file that does not exist.
    DiagnosticCollectorState().Commands[2].Argv = {"zx-no-such-program", "System"};
    // Words with blanks and shell characters reach the program as they are.
    DiagnosticCollectorState().Commands[3].Argv = {"printf", "%s|%s", "a b;$(echo x)", "*"};
    // The first program replaces what an earlier dump left; it runs in the program folder.
    DiagnosticCollectorState().Commands[0].Argv = {"pwd"};
    Write(drive.Console + "network.txt", "stale\n");
    bool saved = false;
    drive.Dump(drive.Destination + "Diag.vdr", false, &saved);
    EXPECT_TRUE(saved);
    const std::vector<tEntry> entries = ReadArchive(drive.Destination + "Diag.vdr");
    const std::vector<std::string> names = Names(entries);
    // System.evtx is absent because its program never ran, so Application.evtx moves up to third
    // place. The collected files that follow are not compared here.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"report.json", "network.txt", "Application.evtx"}));
    // canonical resolves links and drops the trailing slash, which matches the path pwd prints.
    // The second program's text comes after it, so it was appended and did not replace the first.
    EXPECT_EQ(entries[1].Text, fs::canonical(drive.Console).string() + "\nneighbours\n");
    EXPECT_EQ(entries[2].Text, "a b;$(echo x)|*");
    const std::string line = "Error in command 'zx-no-such-program System > " + drive.Console + "System.evtx' with error 2";
    const std::vector<std::string> log = LogLines(drive.Console);
    // The line is expected exactly twice, so a change to where failed commands are logged shows
    // here.
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 2);
}

TEST(DiagnosticCollectorTest, TheLogsFolderAsDestinationKeepsTheWorkFile) {
    tDiagnosticsDrive drive;
    bool saved = false;
    // The destination is the very path of the work file, so removing the work file afterwards
    // would delete the result.
    drive.Dump(drive.Root + "logs/diag.vdr", false, &saved);
    EXPECT_TRUE(saved);
    EXPECT_EQ(Names(ReadArchive(drive.Root + "logs/diag.vdr")).at(0), "report.json");
    // A folder whose name differs from "logs" only in case is another folder: the archive is
    // copied there and the work file goes.
    fs::remove(drive.Root + "logs/diag.vdr");
    // This part needs a file system that tells upper and lower case apart; otherwise both names
    // are one folder and the last check cannot hold.
    fs::create_directories(drive.Root + "LOGS");
    drive.Dump(drive.Root + "LOGS/diag.vdr", false, &saved);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(FileExists(drive.Root + "LOGS/diag.vdr"));
    EXPECT_EQ(Names(ReadArchive(drive.Root + "LOGS/diag.vdr")).at(0), "report.json");
    EXPECT_FALSE(FileExists(drive.Root + "logs/diag.vdr"));
}

// A link inside the program folder that leads back up is not followed: the archive is written.
TEST(DiagnosticCollectorTest, ALinkBackUpTheFolderTreeIsNotFollowed) {
    tDiagnosticsDrive drive;
    // The link points at the program folder itself, so following it would find the same files
    // again as console/sub/loop/a.txt, and then again one level deeper.
    fs::create_directory_symlink(drive.Console, drive.Console + "sub/loop");
    bool saved = false;
    drive.Dump(drive.Destination + "Diag.vdr", false, &saved);
    EXPECT_TRUE(saved);
    const std::vector<std::string> names = Names(ReadArchive(drive.Destination + "Diag.vdr"));
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find("loop") != n.npos; }),
              0);
}

TEST(DiagnosticCollectorTest, AFailedDumpLeavesNoWorkFileAndTheOldArchiveAsItWas) {
    const struct {
        const char* Name;
        // Runs on the finished drive just before the dump. The lambdas capture nothing, which lets
        // them convert to a plain function pointer.
        void (*Break)(tDiagnosticsDrive&);
        const char* Error;   // a part of the error shown
    } cases[] = {
        {"a full disk",
         [](tDiagnosticsDrive& d) {
             // The work file's name is made a link to /dev/full, which opens normally but refuses
             // every write as a full disk does. The folder has to exist before the link can be
             // made.
             fs::create_directories(d.Root + "logs");
             fs::create_symlink("/dev/full", d.Root + "logs/Diag.vdr");
         },
         "No space left on device"},
        {"a program that cannot be started",
         [](tDiagnosticsDrive& d) {
             // Its output cannot be opened: the output's name is a folder.
             fs::create_directories(d.Console + "System.evtx");
         },
         "Error in command 'printf system log > "},
    };
    for (const auto& c : cases) {
        tDiagnosticsDrive drive;
        Write(drive.Destination + "Diag.vdr", "old archive");
        c.Break(drive);
        // Starts as true, so that false afterwards can only have come from the collector.
        bool saved = true;
        std::vector<std::string> errors;
        drive.Dump(drive.Destination + "Diag.vdr", false, &saved, &errors);
        EXPECT_FALSE(saved) << c.Name;
        ASSERT_EQ(errors.size(), 1u) << c.Name;
        EXPECT_NE(errors[0].find(c.Error), std::string::npos) << c.Name << ": " << errors[0];
        // symlink_status looks at the link itself, so a link left behind counts as a work file
        // whatever it points to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(drive.Root + "logs/Diag.vdr"))) << c.Name;
        EXPECT_EQ(Read(drive.Destination + "Diag.vdr"), "old archive") << c.Name;
        const std::vector<std::string> log = LogLines(drive.Console);
        ASSERT_GE(log.size(), 2u);
        // The log ends with the failure notice and then the same text that the error event
        // received.
        EXPECT_EQ(log[log.size() - 2], "** Diagnostic Information failed. **") << c.Name;
        EXPECT_EQ(log.back(), errors[0]) << c.Name;
        // The outcome is also kept in the shared state, which outlives the collector that Dump
        // creates.
        EXPECT_FALSE(DiagnosticCollectorState().LastDumpSaved);
    }
}

}  // namespace

} // namespace zx::test_DiagnosticCollectorTest
