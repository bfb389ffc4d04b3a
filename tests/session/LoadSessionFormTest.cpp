// The session file browser driven by touches and keys, wired as the program is: the folder
// list, the file rows with their details, sorting by the headers, backup marks, renaming with
// hostile names refused, deleting a selection after its question, copying the marked files,
// and a confirmed file posted as the load command.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "session/ConsoleDrives.h"
#include "session/forms/LoadSessionForm.h"
#include "snapshots/Presets.h"
#include "tests/TestHex.h"
#include "tests/session/SessionBuilder.h"
#include "tests/ui/TouchTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LoadSessionFormTest {

namespace {

using namespace zx::testing;
using Names = std::vector<std::string>;

// A ZX7 session written out by hand: 48 inputs, auxes 8 (mono) and 2 (stereo), groups 4
// (stereo), matrix 9/6, 96 kHz Broadcast, no backup mark; title "Gig", one section 201.
std::vector<uint8_t> SessionFile() {
    std::vector<uint8_t> b(456 + 8 + 2, 0);
    PokeHex(b, 0, "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 53 45 53 20 76 4f 20 20 20 0d");
    PokeHex(b, 32, "c8 01 ab 08");
    PokeHex(b, 36, "02 08 30 00");
    PokeHex(b, 54, "08 00 02 00");
    PokeHex(b, 70, "00 00 04 00");
    PokeHex(b, 119, "00 80 bb 47");   // 96000.0
    PokeHex(b, 147, "06 00 00 09");   // matrix outputs 6, matrix inputs 9
    PokeHex(b, 256, "c8 01 00 00 d0 01 00 00 d2 01 00 00");
    PokeHex(b, 416, "00 c9");
    PokeHex(b, 456, "01 00 41 03 00 47 69 67");
    PokeHex(b, 464, "c9 00");
    return b;
}

class LoadSessionFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().ConsoleType = 14;
        Projects = (Folder / "Projects").string();
        Shows = Projects + "/shows/";
        fs::create_directories(Shows);
        fs::create_directories(Projects + "/tours/2026");
        fs::create_directories(Projects + "/.hidden");
        File("Alpha.ses", 300);
        File("beta.ses", 200);
        File("current.ses", 100);
        sessiontest::WriteBytes(Shows + "broken.ses", Hex("01 02"));
        SetFileModifiedTime(Shows + "broken.ses", 50);
        std::ofstream(Shows + "Alpha.mix") << "m";
        std::ofstream(Shows + "notes.txt") << "n";
        Session().SessionFileName = Shows + "current.ses";
        EnsureCommandList();
        CommandList().CreateHiddenTextItem(411, 0, "Load Session file", 201,
                                           [this](tCommandList*, uint16_t, int32_t, const std::string& Text, bool) {
                                               Loaded.push_back(Text);
                                           });
        Path = Shows + "current.ses";
        Form = OpenLoadSessionForm(Main, Path, "*.ses", ".ses", 411, {Projects});
    }
    void TearDown() override {
        if (LoadSessionForm()) LoadSessionForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    void File(const std::string& Name, int64_t Time) const {
        sessiontest::WriteBytes(Shows + Name, SessionFile());
        SetFileModifiedTime(Shows + Name, Time);
    }
    void TouchCell(int32_t Col, int32_t Row) {
        TStringGrid& g = *Form->Grid;
        const TRect r = g.CellRect(Col, Row);
        Tap(*Form, g.Left() + g.BorderWidth() + r.Left + 4, g.Top() + g.BorderWidth() + r.Top + 4);
    }
    void TouchFolder(int32_t Row) {
        TStringGrid& g = *Form->FolderGrid;
        const TRect r = g.CellRect(0, Row);
        Tap(*Form, g.Left() + g.BorderWidth() + r.Left + 4, g.Top() + g.BorderWidth() + r.Top + 4);
    }
    int32_t RowOf(const std::string& Name) const {
        for (int32_t r = 1; r <= Form->DisplayList.Count(); ++r)
            if (Form->Grid->Cells(0, r) == Name) return r;
        return 0;
    }
    Names Column(int32_t Col) const {
        Names out;
        for (int32_t r = 1; r <= Form->DisplayList.Count(); ++r) out.push_back(Form->Grid->Cells(Col, r));
        return out;
    }
    Names Folders() const {
        Names out;
        for (int32_t r = 0; r < int32_t(Form->FolderRows.size()); ++r) out.push_back(Form->FolderGrid->Cells(0, r));
        return out;
    }
    void Type(const std::string& Text) {
        TEdit* editor = Form->Grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        editor->SetText("");
        for (char c : Text) SendCharMessage(*editor, c);
        SimulateKey(*editor, VK_RETURN, char(VK_RETURN));
    }
    // Names a folder in the folder list's editor, as typed on the keypad, ended by Return.
    void TypeFolder(const std::string& Text, uint16_t EndKey = VK_RETURN) {
        TEdit* editor = Form->FolderEdit;
        ASSERT_TRUE(editor->VisibleFlag());
        editor->SetText("");
        for (char c : Text) SendCharMessage(*editor, c);
        SimulateKey(*editor, EndKey, char(EndKey));
    }
    int32_t FolderRowOf(const std::string& Text) const {
        const Names f = Folders();
        const auto at = std::find(f.begin(), f.end(), Text);
        return at == f.end() ? -1 : int32_t(at - f.begin());
    }
    // The texts of the pop-ups shown since the last call (they are closed).
    Names Shown() {
        Names out;
        for (int32_t i = Main->ComponentCount() - 1; i >= 0; --i)
            if (auto* w = dynamic_cast<TWarningForm*>(Main->Components(i))) {
                out.push_back(w->MessageMemo->Text());
                w->Free();
            }
        return out;
    }
    Names Listing(const std::string& Where) const {
        Names out;
        for (const TFolderEntry& e : ListFolder(Where)) out.push_back(e.Name);
        std::sort(out.begin(), out.end());
        return out;
    }
    uint8_t Mark(const std::string& Name) const { return sessiontest::ReadBytes(Shows + Name)[137]; }

    std::string Projects, Shows, Path;
    Names Loaded;
    TLoadSessionForm* Form = nullptr;
};

TEST_F(LoadSessionFormTest, FoldersRowsAndSortingFollowTheTouches) {
    EXPECT_EQ(Form->TitleLabel1->Caption(), "Load Session");
    EXPECT_EQ(Path, Shows);
    EXPECT_EQ(Folders(), (Names{"Projects", "   shows", "   tours"}));
    EXPECT_EQ(Column(0), (Names{"alpha.ses", "beta.ses", "current.ses", "broken.ses"}));
    const int32_t alpha = RowOf("alpha.ses");
    const Names header = {"Filename", "Date & Time", "Description", "BU", "Inp", "Auxes", "Groups", "Matrix", "SR"};
    const Names row = {"alpha.ses", ShortFileTimeText(300), "Gig", "", "48", "8,2", "0,4", "9/6", "96 B"};
    for (int32_t c = 0; c < 9; ++c) {
        EXPECT_EQ(Form->Grid->Cells(c, 0), header[size_t(c)]);
        EXPECT_EQ(Form->Grid->Cells(c, alpha), row[size_t(c)]);
    }
    // The unreadable file shows its name and date only, and cannot be chosen.
    const int32_t broken = RowOf("broken.ses");
    EXPECT_EQ(Form->Grid->Cells(4, broken), "");
    TouchCell(0, broken);
    EXPECT_EQ(Form->ActiveRow, 0);
    EXPECT_FALSE(Form->LoadButton->Enabled());

    const struct {
        int32_t Col;
        Names Order;
    } sorts[] = {
        {0, {"alpha.ses", "beta.ses", "broken.ses", "current.ses"}},
        {0, {"current.ses", "broken.ses", "beta.ses", "alpha.ses"}},
        {1, {"alpha.ses", "beta.ses", "current.ses", "broken.ses"}},
        {1, {"broken.ses", "current.ses", "beta.ses", "alpha.ses"}},
    };
    for (const auto& s : sorts) {
        TouchCell(s.Col, 0);
        EXPECT_EQ(Column(0), s.Order);
    }

    // Another folder: the list follows, the way to it opens.
    TouchFolder(2);
    EXPECT_EQ(Path, Projects + "/tours/");
    EXPECT_EQ(Form->DisplayList.Count(), 0);
    EXPECT_EQ(Folders(), (Names{"Projects", "   shows", "   tours", "      2026"}));
}

TEST_F(LoadSessionFormTest, AConfirmedFileIsPostedAsTheLoadCommand) {
    // Opened while loads merge presets: "keep old_presets" is down; released, the load replaces them.
    ASSERT_FALSE(PresetsGlobals().LoadClearsPresets);
    EXPECT_EQ(Form->KeepPresetsButton->Value(), 1);
    TouchCell(0, RowOf("beta.ses"));
    ASSERT_TRUE(Form->LoadButton->Enabled());
    TapControl(*Form, *Form->KeepPresetsButton);
    TapControl(*Form, *Form->LoadButton);
    EXPECT_TRUE(Loaded.empty());   // posted, not run inside the browser
    Flush();
    EXPECT_EQ(Loaded, Names{Shows + "beta.ses"});
    EXPECT_EQ(Path, Shows + "beta.ses");
    EXPECT_TRUE(PresetsGlobals().LoadClearsPresets);
    EXPECT_EQ(LoadSessionForm(), nullptr);
}

TEST_F(LoadSessionFormTest, BackupMarksToggleInTheFilesHeaders) {
    TapControl(*Form, *Form->SetBackupButton);
    EXPECT_EQ(Form->Action, lsSetBackup);
    TouchCell(0, RowOf("alpha.ses"));
    EXPECT_EQ(Mark("Alpha.ses"), 1);
    EXPECT_EQ(Form->Grid->Cells(3, RowOf("alpha.ses")), "*");
    EXPECT_EQ(Form->DisplayList.BackupCount, 1);
    EXPECT_EQ(FileModifiedTime(Shows + "Alpha.ses"), 300);
    TouchCell(0, RowOf("alpha.ses"));
    EXPECT_EQ(Mark("Alpha.ses"), 0);
    EXPECT_EQ(Form->Grid->Cells(3, RowOf("alpha.ses")), "");
    EXPECT_EQ(Form->DisplayList.BackupCount, 0);
    TapControl(*Form, *Form->SetBackupButton);
    EXPECT_EQ(Form->Action, lsBrowse);
}

TEST_F(LoadSessionFormTest, RenamingRefusesHostileNamesAndNeverOverwrites) {
    TapControl(*Form, *Form->RenameFileButton);
    ASSERT_EQ(Form->Action, lsRenameFile);
    const struct {
        std::string Name;
        std::string Shown;   // how the pop-up's message begins
    } refused[] = {
        {"../escape.ses", "The name is invalid"},
        {"/tmp/escape.ses", "The name is invalid"},
        {"..", "A file name cannot name a folder"},
        {"beta.ses", "Cannot rename Alpha.ses to beta.ses"},   // taken
        {"BETA.SES", "Cannot rename Alpha.ses to BETA.SES"},   // taken, for the console's look-ups
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        if (Form->Action != lsRenameFile) TapControl(*Form, *Form->RenameFileButton);
        TouchCell(0, RowOf("alpha.ses"));
        Type(c.Name);
        const Names shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.Shown, 0), 0u) << shown[0];
        EXPECT_EQ(Listing(Shows), (Names{"Alpha.mix", "Alpha.ses", "beta.ses", "broken.ses", "current.ses", "notes.txt"}));
    }
    EXPECT_EQ(sessiontest::ReadBytes(Shows + "beta.ses"), SessionFile());

    // The loaded session keeps its name.
    if (Form->Action != lsRenameFile) TapControl(*Form, *Form->RenameFileButton);
    TouchCell(0, RowOf("current.ses"));
    Type("other.ses");
    EXPECT_EQ(Shown(), Names{"Cannot rename current session\r\n"});

    if (Form->Action != lsRenameFile) TapControl(*Form, *Form->RenameFileButton);
    TouchCell(0, RowOf("alpha.ses"));
    Type("Gig \"live\".ses");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Listing(Shows), (Names{"Gig \"live\".mix", "Gig \"live\".ses", "beta.ses", "broken.ses", "current.ses",
                                    "notes.txt"}));
    EXPECT_NE(RowOf("gig \"live\".ses"), 0);
}

TEST_F(LoadSessionFormTest, DeletingASelectionAsksFirst) {
    std::ofstream(Shows + "beta.001") << "1";
    TapControl(*Form, *Form->DeleteFilesButton);
    TouchCell(0, RowOf("alpha.ses"));
    TouchCell(0, RowOf("beta.ses"));
    ASSERT_TRUE(Form->SelectConfirmButton->Enabled());
    const TPoint c = Centre(*Form->SelectConfirmButton);
    Tap(*Form, Form->SelectPanel->Left() + c.X, Form->SelectPanel->Top() + c.Y);
    tConfirmForm* question = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->MessageMemo->Text(), "Delete 2 files?\r\n");
    TapControl(*question, *question->YesButton);
    Flush();
    EXPECT_EQ(Listing(Shows), (Names{"Alpha.mix", "broken.ses", "current.ses", "notes.txt"}));
    EXPECT_EQ(Column(0), (Names{"current.ses", "broken.ses"}));
    EXPECT_EQ(Form->Action, lsBrowse);

    // No: nothing goes.
    TapControl(*Form, *Form->DeleteFilesButton);
    TouchCell(0, RowOf("current.ses"));
    Tap(*Form, Form->SelectPanel->Left() + c.X, Form->SelectPanel->Top() + c.Y);
    question = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->MessageMemo->Text(), "Delete current.ses?\r\n");
    TapControl(*question, *question->NoButton);
    Flush();
    EXPECT_EQ(Listing(Shows), (Names{"Alpha.mix", "broken.ses", "current.ses", "notes.txt"}));
}

TEST_F(LoadSessionFormTest, CopyingMarkedFilesMarksOnlyTheCopied) {
    const std::string usb = (Folder / "usb").string() + "/";
    fs::create_directories(usb);
    // A link on the stick that leads elsewhere is not written through.
    fs::create_directories(Folder / "elsewhere");
    std::ofstream((Folder / "elsewhere" / "beta.ses").string()) << "keep";
    fs::create_symlink(Folder / "elsewhere" / "beta.ses", usb + "beta.ses");
    Form->LastRemovablePath = usb;
    TapControl(*Form, *Form->SetBackupButton);
    TouchCell(0, RowOf("alpha.ses"));
    TouchCell(0, RowOf("beta.ses"));
    TapControl(*Form, *Form->SetBackupButton);
    ASSERT_TRUE(Form->CopyBackupButton->Enabled());
    TapControl(*Form, *Form->CopyBackupButton);
    tConfirmForm* question = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->MessageMemo->Text(),
              "Copy * marked files from " + Projects + "/shows to " + (Folder / "usb").string() + "?\r\n");
    TapControl(*question, *question->YesButton);
    Flush();
    EXPECT_EQ(Shown(), Names{"Cannot copy beta.ses to " + (Folder / "usb").string() + "\r\n"});
    EXPECT_EQ(Mark("Alpha.ses"), 2);
    EXPECT_EQ(Mark("beta.ses"), 1);
    EXPECT_EQ(sessiontest::ReadBytes(usb + "Alpha.ses")[137], 1);
    EXPECT_EQ(Form->Grid->Cells(3, RowOf("alpha.ses")), "./");
    EXPECT_EQ(Form->Grid->Cells(3, RowOf("beta.ses")), "*");
    EXPECT_EQ(Form->DisplayList.BackupCount, 1);
    std::ifstream kept((Folder / "elsewhere" / "beta.ses").string());
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
}

TEST_F(LoadSessionFormTest, FoldersAreMadeAndRenamedInsideTheirParentOnly) {
    // A link leading out of the Projects folder is never offered.
    fs::create_directories(Folder / "elsewhere");
    fs::create_directory_symlink(Folder / "elsewhere", Projects + "/escape");
    TouchFolder(FolderRowOf("Projects"));
    EXPECT_EQ(Folders(), (Names{"Projects", "   shows", "   tours"}));
    // A root is neither renamed nor deleted from its own row.
    EXPECT_FALSE(Form->RenameFolderButton->Enabled());
    TouchFolder(FolderRowOf("   tours"));
    ASSERT_TRUE(Form->RenameFolderButton->Enabled());

    const struct {
        int32_t Mode;
        std::string Name;
        std::string Shown;   // how the pop-up's message begins; empty: none
    } cases[] = {
        {lsNewFolder, "../out", "The name is invalid because"},
        {lsNewFolder, "/tmp/out", "The name is invalid because"},
        {lsNewFolder, "a:b", "The name is invalid because"},
        {lsNewFolder, "..", "A file name cannot name a folder"},
        {lsNewFolder, ".", "A file name cannot name a folder"},
        {lsNewFolder, "2026", "Cannot create folder " + Projects + "/tours/2026"},
        {lsRenameFolder, "..", "A file name cannot name a folder"},
        {lsRenameFolder, "../../moved", "The name is invalid because"},
        {lsRenameFolder, "shows", "Cannot rename tours to shows, error=17"},
        {lsRenameFolder, "SHOWS", "Cannot rename tours to SHOWS, error=17"},
    };
    const Names before = Listing(Projects);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TapControl(*Form, c.Mode == lsNewFolder ? *Form->NewFolderButton : *Form->RenameFolderButton);
        ASSERT_EQ(Form->Action, c.Mode);
        EXPECT_EQ(Form->FolderEdit->Text(), c.Mode == lsRenameFolder ? "tours" : "");
        TypeFolder(c.Name);
        const Names shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.Shown, 0), 0u) << shown[0];
        EXPECT_EQ(Form->Action, lsBrowse);
        EXPECT_EQ(Path, Projects + "/tours/");
        EXPECT_EQ(Listing(Projects), before);
        EXPECT_EQ(Listing(Projects + "/tours"), Names{"2026"});
        EXPECT_TRUE(fs::is_empty(Folder / "elsewhere"));
    }

    // Escape, or an empty name, makes nothing.
    TapControl(*Form, *Form->NewFolderButton);
    TypeFolder("spring", VK_ESCAPE);
    TapControl(*Form, *Form->NewFolderButton);
    TypeFolder("");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Listing(Projects + "/tours"), Names{"2026"});

    // A new folder is made in the browsed one and browsed.
    TapControl(*Form, *Form->NewFolderButton);
    TypeFolder("Spring \"26\"");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Listing(Projects + "/tours"), (Names{"2026", "Spring \"26\""}));
    EXPECT_EQ(Path, Projects + "/tours/Spring \"26\"/");
    EXPECT_EQ(Folders(), (Names{"Projects", "   shows", "   tours", "      2026", "      Spring \"26\""}));

    // A second one spelled with other capitals is refused: the console's look-ups ignore case.
    TouchFolder(FolderRowOf("   tours"));
    TapControl(*Form, *Form->NewFolderButton);
    TypeFolder("SPRING \"26\"");
    EXPECT_EQ(Shown(), Names{"Cannot create folder " + Projects + "/tours/SPRING \"26\"\r\n"});
    EXPECT_EQ(Listing(Projects + "/tours"), (Names{"2026", "Spring \"26\""}));

    // Renamed, the folder keeps its contents and is browsed under its new name.
    TapControl(*Form, *Form->RenameFolderButton);
    TypeFolder("festivals");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Listing(Projects), (Names{".hidden", "escape", "festivals", "shows"}));
    EXPECT_EQ(Listing(Projects + "/festivals"), (Names{"2026", "Spring \"26\""}));
    EXPECT_EQ(Path, Projects + "/festivals/");
    EXPECT_EQ(Folders(), (Names{"Projects", "   festivals", "      2026", "      Spring \"26\"", "   shows"}));
}

TEST_F(LoadSessionFormTest, DeletingAFolderAsksAndNeverTakesTheOneInUse) {
    fs::create_directories(Folder / "elsewhere");
    std::ofstream((Folder / "elsewhere" / "keep.ses").string()) << "keep";
    std::ofstream(Projects + "/tours/2026/a.ses") << "a";
    fs::create_directory_symlink(Folder / "elsewhere", Projects + "/tours/2026/link");

    // The folder of the session in use, and the root, are refused.
    const struct {
        std::string Row;
        std::string Shown;
    } refused[] = {
        {"   shows", "Cannot delete folder currently in use"},
        {"Projects", "Cannot delete folder currently in use"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Row);
        TapControl(*Form, *Form->DeleteFolderButton);
        ASSERT_EQ(Form->Action, lsDeleteFolder);
        TouchFolder(FolderRowOf(c.Row));
        EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
        const Names shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.Shown, 0), 0u) << shown[0];
        EXPECT_EQ(Form->Action, lsBrowse);
        EXPECT_EQ(Path, Shows);
        EXPECT_TRUE(fs::exists(Shows + "current.ses"));
    }

    // Browsing inside the folder that goes: the browser moves to its parent first.
    TouchFolder(FolderRowOf("   tours"));
    TouchFolder(FolderRowOf("      2026"));
    ASSERT_EQ(Path, Projects + "/tours/2026/");
    for (bool yes : {false, true}) {
        TapControl(*Form, *Form->DeleteFolderButton);
        TouchFolder(FolderRowOf("   tours"));
        EXPECT_EQ(Path, Projects + "/tours/2026/");   // chosen for deletion, not browsed
        tConfirmForm* question = ConfirmFormsGlobals().ConfirmForm;
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->MessageMemo->Text(), "Delete the folder\r\n" + Projects + "/tours\r\nand all its contents?\r\n");
        TapControl(*question, yes ? *question->YesButton : *question->NoButton);
        Flush();
        EXPECT_EQ(Form->Action, lsBrowse);
        EXPECT_EQ(fs::exists(Projects + "/tours"), !yes);
    }
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Path, Projects + "/");
    EXPECT_EQ(Folders(), (Names{"Projects", "   shows"}));
    // The link inside went, never what it led to.
    EXPECT_EQ(Listing((Folder / "elsewhere").string()), Names{"keep.ses"});
}

// The drives as the console has them: "internal" browses the Projects folders of the fixed
// drives, "removable" the root of the stick; marked files are copied to the other drive's last
// folder; a pulled stick disables its button and sends the browser back to the internal drive.
TEST_F(LoadSessionFormTest, TheDriveButtonsBrowseTheInternalDriveAndTheStick) {
    struct tDrivesKept {
        tConsoleDrives Saved = ConsoleDrives();
        ~tDrivesKept() { ConsoleDrives() = Saved; }
    } kept;
    Form->Free();
    const std::string drives = (Folder / "drives").string();
    const std::string show = drives + "/D/Projects/Show/";
    const std::string stick = drives + "/E/";
    fs::create_directories(show);
    fs::create_directories(stick + "backup");
    sessiontest::WriteBytes(show + "gala.ses", SessionFile());
    std::vector<uint8_t> marked = SessionFile();
    marked[137] = 1;
    sessiontest::WriteBytes(stick + "backup/tour.ses", marked);
    // Drive C with Boot.eng in its root is never offered, though it has a Projects folder.
    fs::create_directories(drives + "/C/Projects/system");
    std::ofstream(drives + "/C/BOOT.ENG") << "b";
    ConsoleDrives().DataDirectory = drives;
    ConsoleDrives().RemovableLetters = "E";
    Path = show + "gala.ses";
    Form = OpenLoadSessionForm(Main, Path, "*.ses", ".ses", 411, ProjectsFolders());

    EXPECT_EQ(Form->InternalButton->Value(), 1);
    EXPECT_TRUE(Form->RemovableButton->Enabled());
    EXPECT_EQ(Form->LastRemovablePath, stick);
    EXPECT_EQ(Folders(), (Names{"Projects", "   Show"}));

    // The stick: its root, then a folder on it; the marked file there goes to the internal folder.
    TapControl(*Form, *Form->RemovableButton);
    EXPECT_EQ(Form->InternalButton->Value(), 0);
    EXPECT_EQ(Path, stick);
    EXPECT_EQ(Folders(), (Names{"e:[removable]", "   backup"}));
    TouchFolder(FolderRowOf("   backup"));
    EXPECT_EQ(Path, stick + "backup/");
    ASSERT_TRUE(Form->CopyBackupButton->Enabled());
    TapControl(*Form, *Form->CopyBackupButton);
    tConfirmForm* question = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->MessageMemo->Text(),
              "Copy * marked files from " + stick + "backup to " + drives + "/D/Projects/Show?\r\n");
    TapControl(*question, *question->YesButton);
    Flush();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(sessiontest::ReadBytes(show + "tour.ses"), marked);
    EXPECT_EQ(sessiontest::ReadBytes(stick + "backup/tour.ses")[137], 2);

    // Each button goes back to its drive's last folder.
    TapControl(*Form, *Form->InternalButton);
    EXPECT_EQ(Form->RemovableButton->Value(), 0);
    EXPECT_EQ(Path, show);
    EXPECT_EQ(Folders(), (Names{"Projects", "   Show"}));
    TapControl(*Form, *Form->InternalButton);   // one of the two stays down
    EXPECT_EQ(Form->InternalButton->Value(), 1);
    TapControl(*Form, *Form->RemovableButton);
    EXPECT_EQ(Path, stick + "backup/");

    // Pulled out: the next tree build disables the button but leaves it down, with no drive shown;
    // the report of the change goes back to the internal drive.
    fs::remove_all(stick);
    TouchFolder(FolderRowOf("e:[removable]"));
    EXPECT_FALSE(Form->RemovableButton->Enabled());
    EXPECT_EQ(Form->RemovableButton->Value(), 1);
    EXPECT_TRUE(Folders().empty());
    EXPECT_FALSE(Form->CopyBackupButton->Enabled());
    Form->RemovableDriveChanged(false, 0);
    EXPECT_EQ(Form->InternalButton->Value(), 1);
    EXPECT_EQ(Form->RemovableButton->Value(), 0);
    EXPECT_EQ(Path, show);
    EXPECT_EQ(Folders(), (Names{"Projects", "   Show"}));

    // Back in: found again.
    fs::create_directories(stick);
    Form->CheckRemovable();
    EXPECT_TRUE(Form->RemovableButton->Enabled());
}

} // namespace

}  // namespace zx::test_LoadSessionFormTest
