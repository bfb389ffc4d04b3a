// Session templates, wired as the program is: the template load command from the panel, a
// macro or a networked console, with the network, the bridge and the dialogs recording what
// they are told; the templates panel driven by touches; a session saved as a template and a
// new session started from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/Globals.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "platform/Files.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "session/ConsoleDrives.h"
#include "session/ConsoleSession.h"
#include "session/FileSaveThread.h"
#include "session/SessionLoad.h"
#include "session/SessionSave.h"
#include "session/Templates.h"
#include "session/forms/LoadSessionForm.h"
#include "session/forms/SaveSessionForm.h"
#include "session/forms/StructureForm.h"
#include "session/forms/TemplatesForm.h"
#include "tests/TestHex.h"
#include "tests/session/LoadCommandsTestSupport.h"
#include "tests/session/StateDumpTestSupport.h"

namespace zx::test_TemplatesTest {

namespace {

namespace fs = std::filesystem;
using statedump::ProgramStateDump;
using statedump::SameState;
using testsupport::tJournal;
using Names = std::vector<std::string>;

// A ZX7 session header written out by hand: stereo mode 2, Theatre, 32 inputs, auxes 4 (mono)
// and 2 (mode 3), groups 6 (stereo), no matrix, 48 kHz; title "Gig", one section 201.
std::vector<uint8_t> TemplateHeaderFile() {
    std::vector<uint8_t> b(456 + 8 + 2, 0);
    PokeHex(b, 0, "43 6f 72 76 65 78 20 20 20 20 20 5a 58 37 20 2e 53 45 53 20 76 4f 20 20 20 0d");
    PokeHex(b, 32, "c8 01 ab 08");
    PokeHex(b, 36, "02 04 20 00");
    PokeHex(b, 54, "04 00 00 00 02 00");
    PokeHex(b, 70, "00 00 06 00");
    PokeHex(b, 119, "00 80 3b 47");   // 48000.0
    PokeHex(b, 256, "c8 01 00 00 d0 01 00 00 d2 01 00 00");
    PokeHex(b, 416, "00 c9");
    PokeHex(b, 456, "01 00 41 03 00 47 69 67");
    PokeHex(b, 464, "c9 00");
    return b;
}

class Templates : public loadtest::LoadCommandsFixture {
protected:
    void SetUp() override {
        LoadCommandsFixture::SetUp();
        MakeFolders({"D/Projects/tour", "D/templates", "D/Other"});
    }
    void TearDown() override {
        if (TTemplatesForm* f = TemplatesForm()) f->Free();
        if (TStructureForm* f = StructureForm()) f->Free();
        if (TLoadSessionForm* f = LoadSessionForm()) f->Free();
        MainThreadQueue().Drain();
        LoadCommandsFixture::TearDown();
    }
    // A session of console type 21 at a place of the drives, the console running as type 21.
    std::string Show(const std::string& Where, const tConsoleRec& Rec = treetest::SmallRec(),
                     const std::string& Title = "Evening") {
        const std::string file = WriteSession("drives/" + Where, 21, Rec, Title);
        Session().ConsoleType = 21;
        return file;
    }
    // The show running from the tour folder (write every other file first: writing one resets
    // the running session).
    void Running() {
        LoadRunning(Show("D/Projects/tour/show.ses", treetest::SmallRec(), "Show"), "D:\\Projects\\tour\\show.ses");
    }
};

// A template builds a new session without a name: it keeps the folder of the show that ran,
// the peers follow, the save browser opens there and the user is asked to save. A partial load
// chosen before is not applied: the template loads whole.
TEST_F(Templates, ALoadedTemplateIsANewUnnamedSessionInThePreviousFolder) {
    Show("D/templates/Stage A.rev.ses", treetest::SmallRec(), "Stage");
    Running();
    const tConsole* before = Console();
    Net.Connected = Net.Mirrored = true;
    SessionLoadGlobals().PartialLoad = true;
    CommandList().ExecuteText(cmLoadTemplate, 0, 3, "D:\\templates\\stage a.rev.ses", true);
    ASSERT_EQ(SessionLoadGlobals().LastLoadResult, 0) << ::testing::PrintToString(J);
    EXPECT_NE(Console(), before);
    EXPECT_EQ(Session().SessionTitle, "Stage");
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/tour/"));
    EXPECT_EQ(LoadedSessionFile().SessionFileDate, 0);
    EXPECT_EQ(LoadedSessionFile().MixPassSessionName, Drive("D/Projects/tour/"));
    EXPECT_FALSE(SessionLoadGlobals().PartialLoad);
    const tJournal expected = {"net 418/0 3 D:\\templates\\stage a.rev.ses",
                               "clear surfaces",
                               "start metering",
                               "recount peers",
                               "file status",
                               "open save " + Drive("D/Projects/tour/") + "session001.ses *.ses .ses 421",
                               "warning Session Template Loaded\r\nPlease save your new session"};
    EXPECT_EQ(Only(expected), expected);
    // The remote interface is not told, and a whole load does not cancel mirroring.
    EXPECT_FALSE(Has("remote load starts"));
    EXPECT_FALSE(Has("cancel mirroring"));
    // A later save asks for a name.
    J.clear();
    CommandList().Execute(cmSaveCurrentSession, 0, 0, 1, false);
    EXPECT_TRUE(Has("open save " + Drive("D/Projects/tour/") + "session001.ses *.ses .ses 421")) << ::testing::PrintToString(J);
}

// Templates that cannot be read or do not fit are refused before anything closes, with the
// template's own messages; hostile names read nothing.
TEST_F(Templates, UnreadableOrUnfittingTemplatesLeaveTheConsoleUntouched) {
    tConsoleRec big = treetest::SmallRec();
    big.nMatrixOutputs = 200;
    Show("D/templates/big.ses", big);
    sessiontest::WriteBytes(Drive("D/templates/short.ses"), Hex("43 6f 72 76"));
    const std::string outside = WriteSession("outside.ses", 21);
    fs::copy_file(outside, Drive("D/Other/a.ses"));
    fs::create_symlink(outside, Drive("D/templates/link.ses"));
    Running();
    const tConsole* running = Console();
    const std::string name = Session().SessionFileName;
    const std::string state = ProgramStateDump();
    Net.Connected = Net.Mirrored = true;
    const std::string notFound = ". File not found";
    const struct {
        const char* Path;
        std::string Shown;   // what follows "Session Template not loaded\r\n"
        bool Mirroring;      // mirroring is cancelled
    } cases[] = {
        {"D:\\templates\\missing.ses", "Cannot read from D:\\templates\\missing.ses" + notFound, true},
        {"D:\\templates\\..\\..\\outside.ses", "Cannot read from D:\\templates\\..\\..\\outside.ses" + notFound, true},
        {"D:\\Other\\a.ses", "Cannot read from D:\\Other\\a.ses" + notFound, true},
        {"D:\\templates\\link.ses", "Cannot read from D:\\templates\\link.ses" + notFound, true},
        {"", "Cannot read from " + notFound, true},
        {"D:\\templates\\big.ses", "big.ses cannot be used on this console", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        J.clear();
        Net.Mirrored = true;
        CommandList().ExecuteText(cmLoadTemplate, 0, 0, c.Path, true);
        const std::string kind = c.Mirroring ? "information " : "warning ";
        tJournal expected;
        if (c.Mirroring) expected.push_back("cancel mirroring");
        expected.push_back(kind + "Session Template not loaded\r\n" + c.Shown);
        EXPECT_EQ(J, expected);
    }
    // A file too short for a header: refused with the reader's error.
    J.clear();
    Net.Connected = Net.Mirrored = false;
    CommandList().ExecuteText(cmLoadTemplate, 0, 0, "D:\\templates\\short.ses", false);
    ASSERT_EQ(J.size(), 1u);
    EXPECT_EQ(J[0].rfind("information Session Template not loaded\r\nCannot read from D:\\templates\\short.ses (error ", 0),
              0u) << J[0];
    EXPECT_EQ(Console(), running);
    EXPECT_EQ(Session().SessionFileName, name);
    EXPECT_TRUE(SameState(state, ProgramStateDump()));
}

// A template whose header reads but whose body is damaged: the running show comes back as it
// was, under its own name, and no save is asked for.
TEST_F(Templates, ADamagedTemplateRestartsTheRunningSession) {
    Running();
    ASSERT_TRUE(sessiontest::WriteWithDamagedBody(Session().SessionFileName, Drive("D/templates/damaged.ses")));
    const tConsole* running = Console();
    const std::string name = Session().SessionFileName;
    RTControls().TallyQueue.Clear();
    const std::string state = ProgramStateDump();
    Net.Connected = Net.Mirrored = true;
    CommandList().ExecuteText(cmLoadTemplate, 0, 5, "D:\\templates\\damaged.ses", true);
    const int32_t result = SessionLoadGlobals().LastLoadResult;
    ASSERT_NE(result, 0);
    EXPECT_EQ(Console(), running);
    EXPECT_EQ(Session().SessionFileName, name);
    RTControls().TallyQueue.Clear();
    EXPECT_TRUE(SameState(state, ProgramStateDump()));
    const std::string error = "information Session Template not loaded\r\nError " + std::to_string(result) +
                              " was encountered\r\nThe running session has been restarted\r\n"
                              "Recommend close down and restart as soon as possible";
    const tJournal expected = {"net 418/0 5 D:\\templates\\damaged.ses",
                               "cancel mirroring",
                               error,
                               "recount peers",
                               "file status"};
    EXPECT_EQ(Only(expected), expected);
    EXPECT_FALSE(Has("warning Session Template Loaded\r\nPlease save your new session"));
    for (const std::string& e : J) EXPECT_EQ(e.rfind("open save", 0), std::string::npos) << e;
}

// The bridge hears a template load as a session load, by the template's bare name.
TEST_F(Templates, TheTemplateNameGoesToTheBridgeWhenKlangIsOn) {
    Show("D/templates/band.ses");
    Running();
    ConsoleMapGlobals().ConsoleRec.ExternalOptions |= 0x0008;
    CommandList().ExecuteText(cmLoadTemplate, 0, 0, "D:\\templates\\band.ses", false);
    // Key 411/0 (sub-ID, a zero byte, ID), macro group 201, "band.ses".
    EXPECT_EQ(Bridge.Messages, Names{"00 00 00 9b 01 | 201 0 0 | 62 61 6e 64 2e 73 65 73"});
}

// ---- The panel ----

class TemplatesPanel : public Templates {
protected:
    void SetUp() override {
        Templates::SetUp();
        MakeForm();
    }
    TTemplatesForm& Open() {
        CommandList().Execute(cmTemplatesPanel, 0, 0, 1, false);
        TTemplatesForm* f = TemplatesForm();
        EXPECT_NE(f, nullptr);
        return *f;
    }
    // The panel is centred in the console's tall screen, larger than the test screen: it moves
    // so that the touched point is on the screen.
    static void Tap(TControl& Form, int32_t X, int32_t Y) {
        Form.SetBounds(300 - X, 300 - Y, Form.Width(), Form.Height());
        SimulateTouch(Form, TTouchAction::Down, X, Y);
        SimulateTouch(Form, TTouchAction::Up, X, Y);
    }
    static void TapControl(TControl& Form, const TControl& C) { Tap(Form, C.Left() + C.Width() / 2, C.Top() + C.Height() / 2); }
    static void TouchRow(TTemplatesForm& F, int32_t Row) {
        const TStringGrid& g = *F.Grid;
        const TRect r = g.CellRect(0, Row);
        Tap(F, g.Left() + g.BorderWidth() + r.Left + 4, g.Top() + g.BorderWidth() + r.Top + 4);
    }
    static int32_t RowOf(const TTemplatesForm& F, const std::string& Name) {
        for (int32_t r = 1; r <= F.DisplayList.Count(); ++r)
            if (F.Grid->Cells(0, r) == Name) return r;
        return 0;
    }
    static Names Row(const TTemplatesForm& F, int32_t R) {
        Names out;
        for (int32_t c = 0; c < F.Grid->ColCount(); ++c) out.push_back(F.Grid->Cells(c, R));
        return out;
    }
};

// The rows: names without extension in name order, the layout read from each header, old
// files grey and not choosable; the columns as designed.
TEST_F(TemplatesPanel, ListsTheTemplatesWithTheirLayout) {
    Session().ConsoleType = 14;
    sessiontest::WriteBytes(Drive("D/templates/tour.b.ses"), TemplateHeaderFile());
    sessiontest::WriteBytes(Drive("D/templates/.hidden.ses"), TemplateHeaderFile());
    sessiontest::WriteBytes(Drive("D/templates/Alpha.ses"), TemplateHeaderFile());
    sessiontest::WriteBytes(Drive("D/templates/old.ses"), Hex("01 02"));
    sessiontest::WriteBytes(Drive("D/templates/notes.txt"), Hex("01 02"));
    TTemplatesForm& f = Open();
    EXPECT_EQ(SessionLoadGlobals().LoadPath, "D:\\templates\\");
    EXPECT_EQ(Row(f, 0), (Names{"Name", "Description", "Inp", "Auxes", "Groups", "Matrix", "SR"}));
    const std::vector<int32_t> widths = {150, 390, 24, 38, 69, 34, 26};
    for (int32_t c = 0; c < 7; ++c) EXPECT_EQ(f.Grid->ColWidths(c), widths[size_t(c)]) << c;
    EXPECT_EQ(f.Grid->DefaultRowHeight(), 26);
    ASSERT_EQ(f.DisplayList.Count(), 4);
    Names names;
    for (int32_t r = 1; r <= 4; ++r) names.push_back(f.Grid->Cells(0, r));
    EXPECT_EQ(names, (Names{".hidden.ses", "alpha", "old", "tour"}));
    EXPECT_EQ(Row(f, RowOf(f, "tour")), (Names{"tour", "Gig", "32", "4,0,2", "0,6", "", "48 T"}));
    EXPECT_EQ(Row(f, RowOf(f, "old")), (Names{"old", "", "", "", "", "", ""}));
    TFont font;
    f.SetCellFont(font, 0, RowOf(f, "old"));
    EXPECT_EQ(font.Color(), TColor(0x808080));
    f.SetCellFont(font, 0, RowOf(f, "alpha"));
    EXPECT_NE(font.Color(), TColor(0x808080));
    EXPECT_TRUE(font.Style() & fsBold);
    // An old file, or a touch below the list, chooses nothing.
    EXPECT_FALSE(f.OKButton->Enabled());
    TouchRow(f, RowOf(f, "old"));
    EXPECT_FALSE(f.OKButton->Enabled());
    TouchRow(f, 6);
    EXPECT_FALSE(f.OKButton->Enabled());
    TouchRow(f, RowOf(f, "alpha"));
    EXPECT_TRUE(f.OKButton->Enabled());
}

// Without a templates folder the panel is empty and nothing can be loaded.
TEST_F(TemplatesPanel, NoTemplatesFolderListsNothing) {
    fs::remove_all(Drive("D/templates"));
    TTemplatesForm& f = Open();
    EXPECT_EQ(f.DisplayList.Count(), 0);
    TouchRow(f, 1);
    EXPECT_FALSE(f.OKButton->Enabled());
}

// The program's own path: a session saved as a template by the save command, the panel opened
// by its command, the template touched and "Load" touched. The new session runs without a
// name and the save dialog opens in the folder of the show that ran.
TEST_F(TemplatesPanel, ASavedTemplateStartsANewSessionThroughThePanel) {
    Show("D/Projects/tour/base.ses", treetest::SmallRec(), "Base");
    Running();
    RegisterSessionBrowserCalls();
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\tour\\base.ses", false);
    ASSERT_EQ(Session().SessionTitle, "Base");
    // The header of a saved file carries the running model's code.
    SetConsoleFolder(21, Folder);
    CommandList().ExecuteText(cmSaveTemplateFile, 0, 0, "Rig.ses", false);
    ASSERT_TRUE(WaitForSessionSave(true));
    ASSERT_TRUE(fs::exists(Drive("D/templates/Rig.ses")));
    CommandList().ExecuteText(cmLoadSessionFile, 0, 0, "D:\\Projects\\tour\\show.ses", false);
    ASSERT_EQ(Session().SessionTitle, "Show");
    Forms.OnConfirm = [](const std::string&) { return true; };

    TTemplatesForm& f = Open();
    const int32_t row = RowOf(f, "rig");
    ASSERT_NE(row, 0);
    EXPECT_EQ(f.Grid->Cells(1, row), "Base");
    TouchRow(f, row);
    ASSERT_TRUE(f.OKButton->Enabled());
    TapControl(f, *f.OKButton);
    EXPECT_EQ(SessionLoadGlobals().LoadPath, "d:\\templates\\rig.ses");
    MainThreadQueue().Drain();
    EXPECT_EQ(TemplatesForm(), nullptr);
    EXPECT_EQ(SessionLoadGlobals().LastLoadResult, 0);
    EXPECT_EQ(Session().SessionTitle, "Base");
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/tour/"));
    auto* save = dynamic_cast<TSaveSessionForm*>(LoadSessionForm());
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->CurrentFolder(), Drive("D/Projects/tour/"));
}

// Refusing to discard unsaved changes keeps the panel open on the templates folder.
TEST_F(TemplatesPanel, KeepingUnsavedChangesLoadsNothing) {
    Show("D/templates/rig.ses");
    Running();
    SessionFlags().SessionModified = true;
    Forms.OnConfirm = [this](const std::string& q) {
        J.push_back("confirm " + q);
        return false;
    };
    TTemplatesForm& f = Open();
    TouchRow(f, RowOf(f, "rig"));
    TapControl(f, *f.OKButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(TemplatesForm(), &f);
    EXPECT_EQ(f.OKButton->Value(), 0);
    EXPECT_EQ(SessionLoadGlobals().LoadPath, "D:\\templates\\");
    EXPECT_EQ(Session().SessionFileName, Drive("D/Projects/tour/show.ses"));
    EXPECT_TRUE(Has("confirm Session not saved. Continue without saving?"));
}

// The panel command's values, as keys, surfaces and macros send them; opening closes the
// structure editor and the browser, and opening the structure editor closes the panel.
TEST_F(TemplatesPanel, ThePanelCommandOpensClosesAndGivesWay) {
    const struct {
        bool OpenBefore;
        int32_t Value;
        bool OpenAfter;
    } cases[] = {
        {false, -1, true}, {true, -1, false}, {true, 0, false}, {false, 0, false},
        {false, 1, true},  {true, 1, true},   {false, 2, false}, {false, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Value) + (c.OpenBefore ? " open" : " closed"));
        if (c.OpenBefore && !TemplatesForm()) Open();
        if (!c.OpenBefore && TemplatesForm()) CommandList().Execute(cmTemplatesPanel, 0, 0, 0, false);
        MainThreadQueue().Drain();
        TTemplatesForm* before = TemplatesForm();
        CommandList().Execute(cmTemplatesPanel, 0, 0, c.Value, false);
        MainThreadQueue().Drain();
        EXPECT_EQ(TemplatesForm() != nullptr, c.OpenAfter);
        if (c.OpenBefore && c.OpenAfter) { EXPECT_EQ(TemplatesForm(), before); }
    }
    // 2: the top panel closes.
    TTemplatesForm& f = Open();
    ASSERT_TRUE(f.IsOnTop());
    CommandList().Execute(cmTemplatesPanel, 0, 0, 2, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(TemplatesForm(), nullptr);

    // The structure editor and the panel share the screen.
    CommandList().Execute(StructurePanelCommand, 0, 0, 1, false);
    ASSERT_NE(StructureForm(), nullptr);
    Open();
    MainThreadQueue().Drain();
    EXPECT_EQ(StructureForm(), nullptr);
    CommandList().Execute(StructurePanelCommand, 0, 0, 1, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(TemplatesForm(), nullptr);
    ASSERT_NE(StructureForm(), nullptr);
    CommandList().Execute(StructurePanelCommand, 0, 0, 0, false);
    MainThreadQueue().Drain();

    // Opening the panel closes the session browser; the browser's opening closes the panel.
    J.clear();
    Open();
    EXPECT_EQ(J, tJournal{"close"});
    RegisterSessionBrowserCalls();
    CommandList().Execute(cmLoadSessionView, 0, 0, 1, false);
    MainThreadQueue().Drain();
    EXPECT_EQ(TemplatesForm(), nullptr);
    EXPECT_NE(LoadSessionForm(), nullptr);
    // The save dialog gives way to the panel too.
    CommandList().Execute(cmLoadSessionView, 0, 0, 0, false);
    CommandList().Execute(cmSaveSessionView, 0, 0, 1, false);
    MainThreadQueue().Drain();
    ASSERT_NE(dynamic_cast<TSaveSessionForm*>(LoadSessionForm()), nullptr);
    Open();
    MainThreadQueue().Drain();
    EXPECT_EQ(LoadSessionForm(), nullptr);
}

// The panel's own buttons: the close button goes through the panel command, Cancel closes.
TEST_F(TemplatesPanel, TheCloseAndCancelButtonsClose) {
    TTemplatesForm& f = Open();
    TapControl(f, *f.CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(TemplatesForm(), nullptr);
    TTemplatesForm& g = Open();
    TapControl(g, *g.CancelButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(TemplatesForm(), nullptr);
}

} // namespace

} // namespace zx::test_TemplatesTest
