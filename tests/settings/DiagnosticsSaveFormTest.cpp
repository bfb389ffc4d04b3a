// The diagnostics save form wired as the program is and driven by touches: the archive written
// to the chosen folder, command 561's message about it, the session file taken whole, and a
// USB stick coming and going.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <minizip/unzip.h>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Input.h"
#include "session/ConsoleDrives.h"
#include "session/FileSaveThread.h"
#include "settings/DiagnosticCollector.h"
#include "settings/forms/DiagnosticsSaveForm.h"
#include "tests/MountListSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "ui/Meters32.h"
#include "ui/WarningForms.h"

namespace zx::test_DiagnosticsSaveFormTest {

namespace {

namespace fs = std::filesystem;
using namespace zx::mainunittest;
using namespace zx::settingstest;

// Reads the file as bytes, with no change of line ends. A file that cannot be opened gives an
// empty string, so callers that need it to exist check that on their own.
std::string ReadText(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of an archive with their texts, in order.
std::vector<std::pair<std::string, std::string>> Entries(const std::string& File) {
    std::vector<std::pair<std::string, std::string>> out;
    unzFile zip = unzOpen64(File.c_str());
    // A missing file and one that is not a zip both give an empty list, which is how the tests
    // notice that an old text file has not been replaced.
    if (!zip) return out;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char name[512] = {};
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        std::string text;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            char buffer[4096];
            // The call returns the number of bytes read, 0 at the end and a negative number on an
            // error, so an error ends the text early and shows up as a wrong text in the test.
            for (int n; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
            unzCloseCurrentFile(zip);
        }
        // An entry that cannot be opened is still listed, with an empty text, so that the order
        // and number of names stay right.
        out.emplace_back(name, text);
    }
    unzClose(zip);
    return out;
}

// Gives each test a main form with a session, a program folder and a D drive, all below the test's
// own folder. Its name hides the function of the same name, which is why the form is reached as
// zx::DiagnosticsSaveForm().
class DiagnosticsSaveForm : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        OldProgramFolder = Globals().ProgramFolder;
        Console = Folder + "/console/";
        fs::create_directories(Console);
        Globals().ProgramFolder = Folder + "/console";
        std::ofstream(Console + "Setup.ini") << "[a]";
        // Drives are folders named by their letter below this one: drives/D is shown to the user
        // as D:. With E as the removable letter, making drives/E is the same as plugging in a
        // stick.
        ConsoleDrives().DataDirectory = Folder + "/drives";
        ConsoleDrives().RemovableLetters = "E";
        Projects = Folder + "/drives/D/Projects/";
        fs::create_directories(Projects);
        tDiagnosticCollectorState& s = DiagnosticCollectorState();
        // Keeps the collector away from the machine's real folders. The failing test puts its full
        // disk below this root.
        s.DriveRoot = Folder + "/root";
        s.InstallLogFolder = Folder + "/install";
        // Commands with fixed output take the place of system tools, so the dump is the same on
        // any machine. The doubled backslash leaves the \n to printf, which makes the line break.
        s.Commands = {{{"printf", "addresses\\n"}, "network.txt", false, false},
                      {{"printf", "neighbours\\n"}, "network.txt", true, true},
                      {{"printf", "system"}, "System.evtx", false, true},
                      {{"printf", "applications"}, "Application.evtx", false, true}};
        // Message boxes are recorded and answered with OK at once, so no test waits for a user,
        // and an unexpected box can be seen in Boxes.
        OldHook = SetMessageBoxHook([this](const TMessageBoxRequest& R) {
            Boxes.push_back(R);
            return mrOk;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be taken out before the fixture is gone.
        SetMessageBoxHook(OldHook);
        // A test may end with the form still open; a form that has saved has closed itself and
        // there is nothing to free.
        if (zx::DiagnosticsSaveForm()) zx::DiagnosticsSaveForm()->Free();
        Globals().ProgramFolder = OldProgramFolder;
        MainFormFixture::TearDown();
    }
    // The reference is good only while the form is open. Start closes it on success, so tests look
    // at ReturnPath and the pop-ups afterwards and not at the form.
    TDiagnosticsSaveForm& Open(const std::string& Name) {
        ReturnPath = Projects + Name;
        ShowDiagnosticsSaveForm(ReturnPath);
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a reference.
        EXPECT_NE(zx::DiagnosticsSaveForm(), nullptr);
        return *zx::DiagnosticsSaveForm();
    }
    // The pop-ups on show: their titles and messages.
    static std::vector<TWarningForm*> PopUps() {
        // Warning forms are found among the components the main form owns; hidden ones are
        // skipped, as are other kinds of component. With no main form the list is empty.
        std::vector<TWarningForm*> shown;
        TComponent* owner = Application().MainForm();
        for (int32_t i = 0; owner && i < owner->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)); w && w->VisibleFlag()) shown.push_back(w);
        return shown;
    }
    // Presses "Start" and lets command 561 run.
    void Start(TDiagnosticsSaveForm& F) {
        Tap(F, *F.LoadButton);
        // The tap only gets the command queued for the main thread. Without draining the queue the
        // pop-up would not be there yet when the test looks for it.
        MainThreadQueue().Drain();
    }

    // Console and Projects end in a slash, so that file names can be added directly.
    std::string OldProgramFolder, Console, Projects, ReturnPath;
    TMessageBoxHook OldHook;
    std::vector<TMessageBoxRequest> Boxes;
};

TEST_F(DiagnosticsSaveForm, StartWritesTheArchiveOverAnOldOneAndCommand561SaysSaved) {
    // Must hold before the next line, which uses the command that was found.
    ASSERT_NE(CommandList().Find(DiagnosticSavedSection, 0), nullptr);
    EXPECT_EQ(CommandList().Find(DiagnosticSavedSection, 0)->Description.str(), "Diagnostic/Saved");
    // Three files, of which the list takes the two ending in .vdr. The first has the name about to
    // be saved, and its text is no zip, so reading entries from it later proves that it was
    // replaced.
    std::ofstream(Projects + "Diag.vdr") << "old archive";
    std::ofstream(Projects + "Older.vdr") << "older";
    std::ofstream(Projects + "show.ses") << "not listed";

    // The name is kept as given, in the archive's path and in command 561.
    TDiagnosticsSaveForm& f = Open("Diag.vdr");
    EXPECT_EQ(f.TitleLabel1->Caption(), "Diagnostic Report");
    EXPECT_EQ(f.FilenameLabel->Caption(), "Diag.vdr");
    EXPECT_EQ(f.SessionTitleLabel->Caption(), "");
    EXPECT_EQ(f.Grid->ColCount(), 1);
    EXPECT_EQ(f.Grid->Cells(0, 0), "Filename");
    std::vector<std::string> rows;
    // Row 0 is the header "Filename", so the files run from 1 to Count inclusive.
    for (int32_t r = 1; r <= f.DisplayList.Count(); ++r) rows.push_back(f.Grid->Cells(0, r));
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(f.LoadButton->Enabled());
    EXPECT_TRUE(f.MessageLabel->Visible());
    EXPECT_EQ(f.MessageLabel->Caption(), "To save to a USB drive, insert one now.");

    EXPECT_EQ(f.IncludeSessionLabel->Caption(), "Include session file?");
    EXPECT_EQ(f.IncludeSessionButton->Caption(), "Yes");
    // Two taps bring the choice from Yes to No and back, so the session file is included in the
    // save that follows.
    Tap(f, *f.IncludeSessionButton);
    EXPECT_EQ(f.IncludeSessionButton->Caption(), "No");
    Tap(f, *f.IncludeSessionButton);
    EXPECT_EQ(f.IncludeSessionButton->Caption(), "Yes");
    EXPECT_EQ(f.IncludeSessionButton->Value(), 1);

    std::ofstream(Console + "_session.ses") << "session bytes";
    Start(f);
    EXPECT_EQ(zx::DiagnosticsSaveForm(), nullptr);
    EXPECT_TRUE(Boxes.empty());
    // Looks for the name in lower case: on a file system that tells case apart, this shows that
    // "Diag.vdr" was not folded.
    EXPECT_FALSE(fs::exists(Projects + "diag.vdr"));
    const auto entries = Entries(Projects + "Diag.vdr");
    ASSERT_FALSE(entries.empty());
    // The report has to be the first entry. The session file may be anywhere, so it is searched
    // for with name and text together.
    EXPECT_EQ(entries.front().first, "report.json");
    EXPECT_NE(std::find(entries.begin(), entries.end(), std::make_pair(std::string("console/_session.ses"),
                                                                        std::string("session bytes"))),
              entries.end());
    EXPECT_EQ(ReturnPath, Projects + "Diag.vdr");
    const std::vector<TWarningForm*> shown = PopUps();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->TitleLabel1->Caption(), "Diagnostics Saved");
    // The folder drives/D/Projects is shown as a drive path with backslashes. The memo ends its
    // line with CR LF, which belongs to the expected text.
    EXPECT_EQ(shown[0]->MessageMemo->Text(), "Diagnostics saved as D:\\Projects\\Diag.vdr\r\n");
}

// A failed save must leave the chosen file as it was: the old archive untouched, or no file at
// all. An old file under that name must not be taken for a successful save.
TEST_F(DiagnosticsSaveForm, AFailedDumpSaysNotSavedWithOrWithoutAnOldFile) {
    const struct {
        const char* Name;
        bool OldFile;
        bool FullDisk;   // else: no dump at all, the command alone (as a macro sends it)
    } cases[] = {
        {"a full disk", false, true},
        {"a full disk over an old archive", true, true},
        {"an old archive and no dump", true, false},
    };
    for (const auto& c : cases) {
        const std::string path = Projects + "diag.vdr";
        fs::remove(path);
        if (c.OldFile) std::ofstream(path) << "old archive";
        Boxes.clear();
        if (c.FullDisk) {
            fs::create_directories(Folder + "/root/logs");
            // The link left by an earlier case goes first, as create_symlink fails on an existing
            // name. Removing it does not touch its target.
            fs::remove(Folder + "/root/logs/diag.vdr");
            // Writing to /dev/full fails with "No space left on device". The dump is written at
            // this place below the drive root, so it fails before the file in Projects is touched.
            fs::create_symlink("/dev/full", Folder + "/root/logs/diag.vdr");
            Start(Open("diag.vdr"));
            ASSERT_EQ(Boxes.size(), 1u) << c.Name;
            EXPECT_EQ(Boxes[0].Type, mtError) << c.Name;
            EXPECT_NE(Boxes[0].Text.find("No space left on device"), std::string::npos) << Boxes[0].Text;
        } else {
            // The command goes by this flag and not by whether a file exists: the old archive is
            // there, yet the pop-up must say that nothing was saved.
            DiagnosticCollectorState().LastDumpSaved = false;
            CommandList().ExecuteText(DiagnosticSavedSection, 0, 0, path, false);
        }
        const std::vector<TWarningForm*> shown = PopUps();
        ASSERT_EQ(shown.size(), 1u) << c.Name;
        EXPECT_EQ(shown[0]->TitleLabel1->Caption(), "Diagnostics Not Saved") << c.Name;
        EXPECT_EQ(shown[0]->MessageMemo->Text(),
                  "An error was encountered when trying to save D:\\Projects\\diag.vdr. \r\n"
                  "Please ensure the drive has enough free space\r\n")
            << c.Name;
        // It stays until touched.
        EXPECT_FALSE(shown[0]->FadeTimer->Enabled()) << c.Name;
        // Without an old file both sides are empty here, so the next line checks separately that
        // no file was made.
        EXPECT_EQ(c.OldFile ? ReadText(path) : std::string(), c.OldFile ? "old archive" : "") << c.Name;
        EXPECT_EQ(fs::exists(path), c.OldFile) << c.Name;
        // Freed so that the next case finds just its own pop-up; PopUps would otherwise return
        // two.
        shown[0]->Free();
    }
}

// The session being saved is waited for: the archive holds the whole file.
TEST_F(DiagnosticsSaveForm, TheSessionFileIsTakenOnceItsSaveHasWrittenIt) {
    const std::string file = Console + "_session.ses";
    // Holds the save back for 300 ms as it writes, so it is still under way when the archive is
    // started. Without the delay the save might be finished by then and the waiting would go
    // untested.
    auto old = SetSaveWriteHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    SaveConsoleSession(file, false);
    TDiagnosticsSaveForm& f = Open("diag.vdr");
    Start(f);
    SetSaveWriteHook(old);
    // The file is read for comparison only after the save is done, so that both sides are the
    // final bytes.
    ASSERT_TRUE(WaitForSessionSave(true));
    const std::string saved = ReadText(file);
    // Guards against an empty or tiny file, with which the comparison below would say little.
    ASSERT_GT(saved.size(), 100u);
    const auto entries = Entries(Projects + "diag.vdr");
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [](const auto& e) { return e.first == "console/_session.ses"; });
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->second, saved);
}

TEST_F(DiagnosticsSaveForm, AStickArrivingIsBrowsedAndOneLeavingEmptiesTheList) {
    TDiagnosticsSaveForm& f = Open("diag.vdr");
    EXPECT_FALSE(f.RemovableButton->Enabled());
    const std::string stick = Folder + "/drives/E/";
    fs::create_directories(stick + "logs");
    std::ofstream(stick + "a.vdr") << "a";
    // Fires the drive check by hand, so the test need not wait for the timer's interval.
    f.DriveTimer->Fire();
    EXPECT_TRUE(f.USBDrivePresent);
    EXPECT_FALSE(f.MessageLabel->Visible());
    EXPECT_EQ(f.RemovableButton->Value(), 1);
    EXPECT_EQ(f.CurrentFolder(), stick);
    // Only a.vdr counts; the folder "logs" on the stick is not in the file list.
    EXPECT_EQ(f.DisplayList.Count(), 1);
    EXPECT_EQ(f.Grid->Cells(0, 1), "a.vdr");

    // With the folder gone the next check must turn everything back: the flag, the message and an
    // empty list.
    fs::remove_all(stick);
    f.DriveTimer->Fire();
    EXPECT_FALSE(f.USBDrivePresent);
    EXPECT_TRUE(f.MessageLabel->Visible());
    EXPECT_EQ(f.MessageLabel->Caption(), "To save to a USB drive, insert one now.");
    EXPECT_EQ(f.DisplayList.Count(), 0);

    // Opened again while on top it closes; the Solvane8 form has its session choice lower.
    ShowDiagnosticsSaveForm(ReturnPath);
    // Lets the closing run to its end. The reference f is not to be used from here on, as its form
    // may be gone.
    Application().ProcessMessages();
    MainThreadQueue().Drain();
    if (zx::DiagnosticsSaveForm()) zx::DiagnosticsSaveForm()->Free();
    // Set before the form is opened, since the layout checked below belongs to a newly made form.
    Session().ConsoleType = 26;
    TDiagnosticsSaveForm& sv8 = Open("diag.vdr");
    EXPECT_EQ(sv8.IncludeSessionLabel->Top(), sv8.LoadButton->Top() + 8);
    EXPECT_EQ(sv8.IncludeSessionButton->Top(), sv8.LoadButton->Top() + 8);
}

// A USB stick of the system's mount list is offered as the removable drive, and the archive
// is saved on it.
TEST_F(DiagnosticsSaveForm, AStickOfTheMountListIsBrowsedAndTheArchiveSavedOnIt) {
    testsupport::tMountListFiles mounts;
    // The second argument tells a removable disk ("1") from a fixed one ("0"). Only sdb may be
    // offered, although both have a partition.
    mounts.Disk("sda", "0", {"sda1"});
    mounts.Disk("sdb", "1", {"sdb1"});
    const std::string stick = Folder + "/media/STICK/";
    fs::create_directories(stick + "old");
    // At first only the fixed disk is mounted. The stick's disk is known and its folder exists,
    // but without a line in the mount list the form must not offer it.
    mounts.Write("/dev/sda1 / ext4 rw 0 0\n");
    TDiagnosticsSaveForm& f = Open("Diag.vdr");
    EXPECT_FALSE(f.USBDrivePresent);
    EXPECT_FALSE(f.RemovableButton->Enabled());

    mounts.Write("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 " + Folder + "/media/STICK vfat rw 0 0\n");
    f.DriveTimer->Fire();
    EXPECT_TRUE(f.USBDrivePresent);
    EXPECT_TRUE(f.RemovableButton->Enabled());
    EXPECT_EQ(f.RemovableButton->Value(), 1);
    EXPECT_EQ(f.CurrentFolder(), stick);
    // The next lines use rows 0 and 1, so the test stops here if they are missing.
    ASSERT_GE(f.FolderRows.size(), 2u);
    EXPECT_EQ(f.FolderGrid->Cells(0, 0), "STICK:[removable]");
    EXPECT_EQ(f.FolderRows[1].Path, stick + "old/");

    Start(f);
    // at() throws on an empty list, so a missing archive fails the test instead of reading past
    // the end.
    EXPECT_EQ(Entries(stick + "Diag.vdr").at(0).first, "report.json");
    const std::vector<TWarningForm*> shown = PopUps();
    ASSERT_EQ(shown.size(), 1u);
    // A mounted stick has no drive letter, so the message shows its path as it is, with forward
    // slashes.
    EXPECT_EQ(shown[0]->MessageMemo->Text(), "Diagnostics saved as " + stick + "Diag.vdr\r\n");
}

}  // namespace

} // namespace zx::test_DiagnosticsSaveFormTest
