// The load commands: a file name from the browser, a macro or a networked console to a running
// console, wired as the program is, with the network, the bridge, the remote interface and the
// session cycle recording what they are told, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "foundation/ControllerChanges.h"
#include "foundation/Globals.h"
#include "foundation/RTControls.h"
#include "foundation/Globals_Names.h"
#include "foundation/SharedState.h"
#include "platform/Files.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "session/ConsoleDrives.h"
#include "session/ConsoleSession.h"
#include "session/SessionLoad.h"
#include "session/SessionSave.h"
#include "session/FileSaveThread.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/SaveSessionForm.h"
#include "ui/ConfirmForms.h"
#include "ui/WarningForms.h"
#include "snapshots/MixPasses.h"
#include "snapshots/Presets.h"
#include "tests/TestHex.h"
#include "tests/session/LoadCommandsTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"

namespace zx::test_SessionLoadTest {

namespace {

namespace fs = std::filesystem;
using statedump::ProgramStateDump;
using statedump::SameState;
using testsupport::tJournal;

class SessionLoad : public loadtest::LoadCommandsFixture {
protected:
    void SetUp() override {
        LoadCommandsFixture::SetUp();
        MakeFolders({"D/Projects/Show", "D/templates", "D/Other", "E/Projects"});
    }
    // A session of console type 21 at the console path's place ("D/Projects/a.ses"), the
    // console running as type 21.
    std::string Show(const std::string& Where) {
        const std::string file = WriteSession("drives/" + Where, 21);
        Session().ConsoleType = 21;
        return file;
    }
    // A session running from the internal drive.
    // (Write every other file first: writing one resets the running session.)
    void Running() { LoadRunning(Show("D/Projects/Show/running.ses"), "D:\\Projects\\Show\\running.ses"); }
};

// A local load that the networked consoles follow: the remote interface and the peers hear of it
// before the running session closes; the peers' states are counted and the file status sent
// after the new one runs.
TEST_F(SessionLoad, TheStepsRunInOrder) {
    Show("D/Projects/Show/next.ses");
    Running();
    Net.Connected = Net.Mirrored = true;
    External.Active = false;
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, Drive("D/Projects/Show/next.ses"), true);
    const tJournal expected = {"remote load starts",
                               "net 411/0 0 D:\\Projects\\Show\\next.ses",
                               "clear surfaces",
                               "meter hold 0",
                               "standing forms",
                               "start metering",
                               "recount peers",
                               "file status"};
    EXPECT_EQ(Only(expected), expected);
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/Show/next.ses"));
    EXPECT_EQ(LoadedSessionFile().MixPassSessionName, Session().SessionFileName);
    EXPECT_NE(LoadedSessionFile().SessionFileDate, 0);
    EXPECT_EQ(SessionLoadGlobals().LastLoadResult, 0);
    EXPECT_FALSE(Has("cancel mirroring"));
}

// A request of this console for drive C or D reads the internal drive; a networked console's
// request names its own drives, and other letters are never moved.
TEST_F(SessionLoad, DriveLettersCAndDOfALocalRequestMeanTheInternalDrive) {
    ConsoleDrives().InternalDrive = 'E';
    const std::string onE = Show("E/Projects/a.ses");
    Show("D/Projects/b.ses");
    const struct {
        const char* Path;
        bool ToNetwork;
        const char* Loaded;   // the file now running, or empty when refused as not found
    } cases[] = {
        {"C:\\Projects\\a.ses", false, "E/Projects/a.ses"},
        {"d:\\projects\\A.SES", false, "E/Projects/a.ses"},
        {"C:\\Projects\\a.ses", true, ""},
        {"D:\\Projects\\b.ses", true, "D/Projects/b.ses"},
        {"E:\\Projects\\b.ses", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        Session().SessionFileName.clear();
        J.clear();
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, c.Path, c.ToNetwork);
        if (*c.Loaded) {
            EXPECT_EQ(Session().SessionFileName, Drive(c.Loaded));
        } else {
            EXPECT_EQ(Session().SessionFileName, "");
            std::string shown = c.Path;
            if (!c.ToNetwork && (shown[0] == 'C' || shown[0] == 'D')) shown[0] = 'E';
            EXPECT_EQ(J, tJournal{"information Session not loaded\r\nCannot read from " + shown + ". File not found"});
        }
    }
    EXPECT_FALSE(onE.empty());
}

// Names from a macro or a networked console that lead out of the session folders are refused:
// nothing is read, the running session stays, nobody is told.
TEST_F(SessionLoad, HostileNamesAreRefusedWithNothingChanged) {
    // Real sessions outside the session folders, and links to them from inside.
    const std::string outside = WriteSession("outside.ses", 21);
    Show("D/templates/t.ses");
    fs::copy_file(outside, Drive("D/Other/a.ses"));
    fs::create_symlink(outside, Drive("D/Projects/link.ses"));
    fs::create_directories(Folder + "/elsewhere");
    fs::copy_file(outside, Folder + "/elsewhere/a.ses");
    fs::create_directory_symlink(Folder + "/elsewhere", Drive("D/Projects/out"));
    Running();
    const std::string before = ProgramStateDump();
    const std::string running = Session().SessionFileName;
    const char* const names[] = {
        "D:\\Projects\\..\\..\\..\\outside.ses",
        "D:\\Projects\\Show\\..\\..\\Other\\a.ses",
        "D:\\Other\\a.ses",
        "D:\\Projects\\link.ses",
        "D:\\Projects\\out\\a.ses",
        "D:\\Projects\\.\\Show\\running.ses",
        "D:\\Projects\\\\Show\\running.ses",
        "D:\\",
        "running.ses",
        "\\Projects\\Show\\running.ses",
        "Projects/Show/running.ses",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        J.clear();
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, name, false);
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, name, true);
        CommandList().ExecuteText(cmLoadPresetsFile, 0, 0, name, false);
        EXPECT_EQ(J.size(), 3u);
        for (const std::string& e : J) EXPECT_EQ(e.rfind("information ", 0), 0u) << e;
    }
    for (const std::string& name : {outside, Folder + "/elsewhere/a.ses", Drive("D/Projects/out/a.ses")}) {
        SCOPED_TRACE(name);
        J.clear();
        CommandList().ExecuteText(cmLoadSessionFile, 0, 0, name, true);
        EXPECT_EQ(J.size(), 1u);
    }
    EXPECT_EQ(Session().SessionFileName, running);
    EXPECT_TRUE(SameState(before, ProgramStateDump()));
    // A session under templates is inside.
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\templates\\t.ses", true);
    EXPECT_EQ(Session().SessionFileName, Drive("D/templates/t.ses"));
}

// A session the console cannot process is refused before anything closes.
TEST_F(SessionLoad, ASessionThatDoesNotFitIsRefusedBeforeAnythingCloses) {
    tConsoleRec big = treetest::SmallRec();
    big.nControlGroups = 37;
    WriteSession("drives/D/Projects/big.ses", 21, big);
    Running();
    const std::string before = ProgramStateDump();
    Net.Connected = Net.Mirrored = true;
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\big.ses", true);
    EXPECT_EQ(J, tJournal{"warning Session not loaded\r\nbig.ses cannot be used on this console"});
    EXPECT_TRUE(SameState(before, ProgramStateDump()));
}

// A file whose header reads but whose body is damaged: the running session comes back as it
// was, and the peers hear the file that runs.
TEST_F(SessionLoad, AFailedLoadRestartsTheRunningSessionUnchanged) {
    Running();
    ASSERT_TRUE(sessiontest::WriteWithDamagedBody(Session().SessionFileName, Drive("D/Projects/damaged.ses")));
    const tConsole* running = Console();
    const std::string name = Session().SessionFileName;
    // The restart sends every controller again: the tallies it queues are output, not state.
    RTControls().TallyQueue.Clear();
    const std::string before = ProgramStateDump();
    Net.Connected = Net.Mirrored = true;
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\damaged.ses", true);
    EXPECT_NE(SessionLoadGlobals().LastLoadResult, 0) << ::testing::PrintToString(J);
    EXPECT_EQ(Console(), running);
    EXPECT_EQ(Session().SessionFileName, name);
    RTControls().TallyQueue.Clear();
    EXPECT_TRUE(SameState(before, ProgramStateDump()));
    EXPECT_EQ(ConsoleSessionState().Phase, tSessionPhase::Running);
    const std::string error = "information Session not loaded\r\nError " +
                              std::to_string(SessionLoadGlobals().LastLoadResult) + " was encountered\r\n" +
                              SessionKeptText + "\r\nRecommend close down and restart as soon as possible";
    const tJournal expected = {"clear surfaces", "start metering", "cancel mirroring", error, "recount peers",
                               "file status"};
    EXPECT_EQ(Only(expected), expected);
}

// A session from removable media runs under the internal folder's name, and the save browser
// opens so that it is saved there.
TEST_F(SessionLoad, ASessionFromRemovableMediaIsToBeSavedInternally) {
    ConsoleDrives().RemovableLetters = "E";
    Show("E/Projects/gig.ses");
    Running();
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "E:\\Projects\\gig.ses", false);
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/Show/gig.ses"));
    EXPECT_EQ(LoadedSessionFile().MixPassSessionName, Session().SessionFileName);
    const tJournal expected = {"open save " + Session().SessionFileName + " *.ses .ses 421",
                               "warning Save to Internal\r\nPlease save the session on drive D:\\\r\nbefore removing media"};
    EXPECT_EQ(Only(expected), expected);
}

// The program's own path: the browser opened by the command, a session touched and "Load"
// touched; the load runs once the browser has closed.
TEST_F(SessionLoad, ATouchedSessionInTheBrowserIsLoaded) {
    Show("D/Projects/Show/Next.ses");
    Running();
    RegisterSessionBrowserCalls();
    CommandList().Execute(cmLoadSessionView, 0, 0, 1, false);
    TLoadSessionForm* f = LoadSessionForm();
    ASSERT_NE(f, nullptr);
    const auto tap = [f](int32_t X, int32_t Y) {
        SimulateTouch(*f, TTouchAction::Down, X, Y);
        SimulateTouch(*f, TTouchAction::Up, X, Y);
    };
    int32_t row = 0;
    for (int32_t r = 1; r <= f->DisplayList.Count(); ++r)
        if (f->Grid->Cells(0, r) == "next.ses") row = r;
    ASSERT_NE(row, 0) << f->CurrentFolder() << " " << f->DisplayList.Count() << " " << f->ReturnedPath;
    const TStringGrid& g = *f->Grid;
    const TRect cell = g.CellRect(0, row);
    tap(g.Left() + g.BorderWidth() + cell.Left + 4, g.Top() + g.BorderWidth() + cell.Top + 4);
    const tPXButton32& load = *f->LoadButton;
    ASSERT_TRUE(load.Enabled());
    tap(load.Left() + load.Width() / 2, load.Top() + load.Height() / 2);
    MainThreadQueue().Drain();
    EXPECT_EQ(LoadSessionForm(), nullptr);
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/Show/Next.ses"));
    EXPECT_EQ(SessionLoadGlobals().LastLoadResult, 0);
}

// The browser command's values, as keys, surfaces and macros send them.
TEST_F(SessionLoad, TheBrowserCommandOpensClosesAndRaises) {
    Session().SessionFileName = Drive("D/Projects/Show/x.ses");
    const std::string open = "open " + Session().SessionFileName + " *.ses .ses 411";
    const struct {
        int32_t Value;
        bool Open, OnTop;
        tJournal Expected;
    } cases[] = {
        {-1, false, false, {"close file forms", open}},
        {-1, true, false, {"close"}},
        {0, true, true, {"close"}},
        {0, false, false, {}},
        {1, false, false, {"close file forms", open}},
        {1, true, false, {}},
        {2, true, true, {"close"}},
        {2, true, false, {"front"}},
        {2, false, false, {}},
        {7, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        J.clear();
        Browser.Open = c.Open;
        Browser.OnTop = c.OnTop;
        CommandList().Execute(cmLoadSessionView, 0, 0, c.Value, false);
        EXPECT_EQ(J, c.Expected);
    }
}

// The bridge asks for the session's name: it hears the bare name under key 144/0 (sub-ID,
// a zero byte, ID), macro group 206.
TEST_F(SessionLoad, TheSessionNameGoesToTheBridge) {
    Session().SessionFileName = Drive("D/Projects/Show/Gala.ses");
    CommandList().Execute(cmSessionFilename, 2, 0, 0, false);
    CommandList().ExecuteText(cmSessionFilename, 0, 0, "ignored", false);
    Bridge.Loaded = false;
    CommandList().Execute(cmSessionFilename, 2, 0, 0, false);
    EXPECT_EQ(Bridge.Messages, std::vector<std::string>{"00 00 00 90 00 | 206 0 0 | 47 61 6c 61 2e 73 65 73"});
}

// Unsaved work is only given up when the user says so.
TEST_F(SessionLoad, DiscardingChangesAsksOnlyWhenThereAreAny) {
    const struct {
        bool Modified, SnapshotsChanged, NamedFile, MixPass, Answer;
        const char* Asked;
        bool Result;
    } cases[] = {
        {false, false, false, true, false, "", true},
        {true, false, true, true, false, DiscardChangesQuestion, false},
        {false, true, true, false, true, DiscardChangesQuestion, true},
        {true, false, false, true, true, "+", true},
        {true, false, false, false, true, DiscardChangesQuestion, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        Forms.OnConfirm = [&](const std::string& q) {
            asked.push_back(q);
            return c.Answer;
        };
        SessionFlags().SessionModified = c.Modified;
        ControllerChangeState().SnapshotsChanged = c.SnapshotsChanged;
        Session().SessionFileName = c.NamedFile ? Drive("D/Projects/a.ses") : Drive("D/Projects/");
        ReplaceMixPassList(nullptr);
        if (c.MixPass) EnsureMixPassList().Add(std::make_unique<tMixPassRec>());
        EXPECT_EQ(ConfirmDiscardChanges(), c.Result);
        const std::string expected = std::string(c.Asked) == "+"
                                         ? std::string(DiscardChangesQuestion) + MixPassesLostNote
                                         : std::string(c.Asked);
        EXPECT_EQ(asked, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
    }
}


// ---- The save commands, on the same drives ----

using SessionSave = SessionLoad;

// Every file under a folder, relative to it (the auto-save file aside: every save writes it).
std::vector<std::string> FilesUnder(const std::string& Root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Root))
        if (!e.is_directory() && e.path().filename() != "_session.ses")
            out.push_back(fs::relative(e.path(), Root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Names from a macro or a networked console that lead out of the session folders save nothing
// anywhere.
TEST_F(SessionSave, HostileNamesSaveNothing) {
    fs::create_directories(Folder + "/elsewhere");
    fs::create_directory_symlink(Folder + "/elsewhere", Drive("D/Projects/out"));
    Running();
    const std::string running = Session().SessionFileName;
    const std::vector<std::string> before = FilesUnder(Folder);
    const char* const names[] = {
        "D:\\Projects\\..\\..\\..\\evil.ses", "D:\\Other\\evil.ses", "D:\\Projects\\out\\evil.ses",
        "D:\\Projects\\out\\new\\evil.ses", "/tmp/evil.ses", "evil.ses", "D:\\Projects\\Show\\",
        "Q:\\Projects\\evil.ses",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        for (const bool local : {false, true}) {
            CommandList().ExecuteText(cmSaveSessionAs, 0, 0, name, local);
            CommandList().ExecuteText(cmSavePresetsFile, 0, 0, name, local);
        }
        WaitForSessionSave(true);
    }
    // A template keeps only the bare name.
    CommandList().ExecuteText(cmSaveTemplateFile, 0, 0, "..\\..\\evil.ses", false);
    WaitForSessionSave(true);
    EXPECT_EQ(FilesUnder(Folder), [&] {
        std::vector<std::string> v = before;
        v.push_back("drives/D/templates/evil.ses");
        std::sort(v.begin(), v.end());
        return v;
    }());
    EXPECT_EQ(Session().SessionFileName, running);
    EXPECT_EQ(SessionLoadGlobals().PresetsFileName, "");
}

// Where a save by name lands, and who hears of it.
TEST_F(SessionSave, SavesLandOnTheDrivesAndThePeersHear) {
    fs::create_directories(Drive("C"));
    ConsoleDrives().RemovableLetters = "E";
    Running();
    Net.Connected = true;
    const struct {
        uint16_t Command;
        const char* Path;
        bool Local;
        const char* Written;   // under the drives
        tJournal Told;
    } cases[] = {
        // a networked console's fixed drive is this console's program drive; folders are made
        {cmSaveSessionAs, "C:\\Projects\\New\\gig.ses", false, "D/Projects/New/gig.ses", {"file status"}},
        // a local save to a fixed drive is passed on
        {cmSaveSessionAs, "D:\\Projects\\Show\\b.ses", true, "D/Projects/Show/b.ses",
         {"file status", "net 421/0 0 D:\\Projects\\Show\\b.ses"}},
        // one to removable media is not
        {cmSaveSessionAs, "E:\\Projects\\c.ses", true, "E/Projects/c.ses", {"file status"}},
        {cmSavePresetsFile, "D:\\Projects\\house.pre", true, "D/Projects/house.pre",
         {"net 436/0 0 D:\\Projects\\house.pre"}},
        {cmSaveTemplateFile, "X:\\whatever\\Band.ses", true, "D/templates/Band.ses",
         {"file status", "net 419/0 0 D:\\templates\\Band.ses"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        J.clear();
        CommandList().ExecuteText(c.Command, 0, 0, c.Path, c.Local);
        WaitForSessionSave(true);
        EXPECT_TRUE(FileExists(Drive(c.Written)));
        EXPECT_EQ(Only(c.Told), c.Told);
        const auto net = [](const tJournal& L) {
            return std::count_if(L.begin(), L.end(), [](const std::string& e) { return e.rfind("net ", 0) == 0; });
        };
        EXPECT_EQ(net(J), net(c.Told)) << ::testing::PrintToString(J);
    }
    // The session runs under the last name it was saved to on the program drive; the presets
    // library saved there is the console's.
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/Show/b.ses"));
    EXPECT_EQ(SessionLoadGlobals().PresetsFileName, "D:\\Projects\\house.pre");
}

// The title is set by name and reported to the bridge under key 145/0, macro group 206.
TEST_F(SessionSave, TheSessionTitleIsSetAndReported) {
    const std::string longTitle(300, 'x');
    CommandList().ExecuteText(cmSessionName, 0, 0, longTitle, false);
    EXPECT_EQ(Session().SessionTitle, longTitle.substr(0, 255));
    CommandList().ExecuteText(cmSessionName, 0, 0, "Gala", true);
    EXPECT_EQ(J, tJournal{"net 145/0 0 Gala"});
    CommandList().Execute(cmSessionName, 2, 0, 0, false);
    EXPECT_EQ(Bridge.Messages, std::vector<std::string>{"00 00 00 91 00 | 206 0 0 | 47 61 6c 61"});
}


// The save dialog through the touch screen: a touched file is saved over once the question is
// answered; a typed name with a dot is cut there and saved as a template in lower case; names
// with folder characters are refused.
TEST_F(SessionSave, TheDialogSavesWhatIsTouched) {
    Running();
    const std::string file = Session().SessionFileName;
    std::string path = file;
    TSaveSessionForm* f = CreateForm<TSaveSessionForm>(nullptr, cmSaveSessionAs, ".ses", "*.ses", path, ProjectsFolders());
    f->Show();
    EXPECT_EQ(f->FilenameLabel->Caption(), "running.ses");
    EXPECT_EQ(f->LoadButton->Caption(), "Save    ");
    const auto tap = [](TControl& Form, const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateTouch(Form, TTouchAction::Down, x, y);
        SimulateTouch(Form, TTouchAction::Up, x, y);
    };
    ASSERT_EQ(f->Grid->Cells(0, 1), "running.ses");
    const TRect cell = f->Grid->CellRect(0, 1);
    const int32_t x = f->Grid->Left() + f->Grid->BorderWidth() + cell.Left + 4;
    const int32_t y = f->Grid->Top() + f->Grid->BorderWidth() + cell.Top + 4;
    SimulateTouch(*f, TTouchAction::Down, x, y);
    SimulateTouch(*f, TTouchAction::Up, x, y);
    EXPECT_EQ(f->FilenameLabel->Caption(), "running.ses");
    fs::remove(file + ".keep");
    SetFileModifiedTime(file, 1000);
    J.clear();
    tap(*f, *f->LoadButton);
    tConfirmForm* question = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(f->OverwriteConfirmForm, question);
    tap(*question, *question->YesButton);
    MainThreadQueue().Drain();
    WaitForSessionSave(true);
    EXPECT_NE(FileModifiedTime(file), 1000);
    EXPECT_TRUE(Has("plug-in rack save " + file));
    EXPECT_EQ(LoadSessionForm(), nullptr);
    MainThreadQueue().Drain();

    std::string again = file;
    f = CreateForm<TSaveSessionForm>(nullptr, cmSaveSessionAs, ".ses", "*.ses", again, ProjectsFolders());
    f->Show();
    for (const char* bad : {"../up", "a\\b", "c:d"}) {
        J.clear();
        f->FilenameLabel->SetCaption(bad);
        tap(*f, *f->LoadButton);
        MainThreadQueue().Drain();
        WaitForSessionSave(true);
        EXPECT_EQ(LoadSessionForm(), f) << bad;
        EXPECT_EQ(f->LoadButton->Value(), 0) << bad;
        EXPECT_TRUE(J.empty()) << bad;
    }
    f->FilenameLabel->SetCaption("Gig.v2");
    tap(*f, *f->AsTemplateButton);
    ASSERT_EQ(f->AsTemplateButton->Value(), 1);
    f->FilenameLabelChange(f->FilenameLabel);   // what the label's editor runs on a typed name
    ASSERT_TRUE(f->LoadButton->Enabled());
    tap(*f, *f->LoadButton);
    MainThreadQueue().Drain();
    WaitForSessionSave(true);
    EXPECT_TRUE(FileExists(Drive("D/templates/gig.ses")));
    EXPECT_EQ(LoadSessionForm(), nullptr);
}


// The save dialog opens on the session's file, or offers the first free numbered name.
TEST_F(SessionSave, TheDialogOffersTheFileOrAFreeName) {
    std::ofstream(Drive("D/Projects/Show/session001.ses")) << "x";
    const std::string show = Drive("D/Projects/Show/");
    const struct {
        std::string SessionFile;
        uint16_t Command;
        std::string Opened;
    } cases[] = {
        {show + "Gala.ses", cmSaveSessionView, "open save " + show + "Gala.ses *.ses .ses 421"},
        {show, cmSaveSessionView, "open save " + show + "session002.ses *.ses .ses 421"},
        {Drive("D/Projects/"), cmSaveSessionView, "open save " + Drive("D/Projects/") + "session001.ses *.ses .ses 421"},
        {"", cmSavePresetsView, "open save " + Drive("D/Projects/") + "presets001.pre *.pre .pre 436"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Opened);
        J.clear();
        Session().SessionFileName = c.SessionFile;
        CommandList().Execute(c.Command, 0, 0, 1, false);
        EXPECT_EQ(J, (tJournal{"close file forms", c.Opened}));
    }
}

// The name and the title typed on the dialog's own labels: a name with a folder character is
// refused when typed and again on Save; a typed name is cut at its dot, saved in lower case in
// the browsed folder, and the typed title goes with it.
TEST_F(SessionSave, TheDialogTakesATypedNameAndTitle) {
    Running();
    std::string path = Session().SessionFileName;
    TSaveSessionForm* f = CreateForm<TSaveSessionForm>(nullptr, cmSaveSessionAs, ".ses", "*.ses", path, ProjectsFolders());
    f->Show();
    const auto tap = [](TControl& Form, const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateTouch(Form, TTouchAction::Down, x, y);
        SimulateTouch(Form, TTouchAction::Up, x, y);
    };
    const auto type = [&](tPXLabel32& Label, const std::string& Text) {
        tap(*f, Label);
        ASSERT_NE(Label.Editor, nullptr);
        Label.Editor->SetText("");
        for (char c : Text) SendCharMessage(*Label.Editor, c);
        SendCharMessage(*Label.Editor, char(VK_RETURN));
        ASSERT_EQ(Label.Editor, nullptr);
    };
    // The texts of the pop-ups shown since the last call (they are closed).
    const auto shown = [] {
        std::vector<std::string> out;
        TComponent* owner = Application().MainForm() ? static_cast<TComponent*>(Application().MainForm()) : &Application();
        for (int32_t i = owner->ComponentCount() - 1; i >= 0; --i)
            if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i))) {
                out.push_back(w->MessageMemo->Text());
                w->Free();
            }
        return out;
    };
    const std::vector<std::string> invalid = {
        "The name is invalid because it contains one of these characters\r\n\\ / : * ? > < |\r\n"};
    const std::vector<std::string> before = FilesUnder(Folder);

    type(*f->FilenameLabel, "up/../evil");
    EXPECT_EQ(f->FilenameLabel->Caption(), "up/../evil");
    EXPECT_EQ(shown(), invalid);
    tap(*f, *f->LoadButton);
    MainThreadQueue().Drain();
    WaitForSessionSave(true);
    EXPECT_EQ(shown(), invalid);
    EXPECT_EQ(f->LoadButton->Value(), 0);
    EXPECT_EQ(LoadSessionForm(), f);
    EXPECT_EQ(FilesUnder(Folder), before);

    type(*f->FilenameLabel, "Encore.Final");
    type(*f->SessionTitleLabel, "Encore night");
    EXPECT_TRUE(shown().empty());
    EXPECT_NE(Session().SessionTitle, "Encore night");   // taken when the dialog saves
    tap(*f, *f->LoadButton);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);   // a new file: no question
    MainThreadQueue().Drain();
    WaitForSessionSave(true);
    EXPECT_TRUE(FileExists(Drive("D/Projects/Show/encore.ses")));
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/Show/encore.ses"));
    EXPECT_EQ(Session().SessionTitle, "Encore night");
    EXPECT_EQ(LoadSessionForm(), nullptr);
}

} // namespace

} // namespace zx::test_SessionLoadTest
