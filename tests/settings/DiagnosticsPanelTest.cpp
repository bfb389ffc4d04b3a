// The diagnostics panel wired as the program is: section 700 as registered, the panel opened,
// toggled, brought forward and closed by its command and by touch, its pages chosen by touch and
// remembered, the pages the console lacks removed, page units hosted, the archive button's path
// and the drawn frame against its reviewed picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/BoardInterface.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "links/DualSwitchers.h"
#include "links/EngineReceive.h"
#include "links/LocalIOInterface.h"
#include "modules/VantleModules.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "foundation/ViewsChanged.h"
#include "platform/Timers.h"
#include "platform/Bitmap32.h"
#include "platform/Files.h"
#include "platform/SysTime.h"
#include "platform/widgets/Input.h"
#include "session/FileSaveThread.h"
#include "session/SessionFormCalls.h"
#include "settings/Options.h"
#include "settings/Diagnostics.h"
#include "settings/SystemStatus.h"
#include "settings/forms/DiagnosticsForm.h"
#include "settings/forms/SystemStatusForm.h"
#include "surfaces/ScreenSwitching.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Meters32.h"

namespace zx::test_DiagnosticsPanelTest {

namespace {

using namespace zx::mainunittest;
using namespace zx::settingstest;

// Hint carries the caption on these pages. They are taken in tab order, so comparing the whole
// vector checks which pages are left and their order at once.
std::vector<std::string> Captions(const TDiagnosticsForm& F) {
    std::vector<std::string> out;
    for (const auto* p : F.PageControl->Pages) out.push_back(p->Hint);
    return out;
}

// Both helpers act through the registered command rather than on the form, so the tests take the
// path a key or macro would. The panel is looked up again through DiagnosticsForm() after each
// step, because closing it ends the object.
class DiagnosticsPanel : public settingstest::DiagnosticsPanelFixture {
protected:
    // Index 0, not sent on to mirrored consoles. As the tests use them, the values are -1 to
    // toggle, 0 to close, 1 to open and 2 to bring forward, or to close when already on top.
    static void Panel(int32_t Value) { CommandList().Execute(DiagnosticsCommandSection, dcPanel, 0, Value, false); }
    // Messages are processed before the check, so a close that finishes through the queue is
    // complete. References got from Open() are dead after this. A failing ASSERT here returns from
    // this helper only; the calling test runs on.
    static void Closed() {
        Panel(0);
        Application().ProcessMessages();
        ASSERT_EQ(DiagnosticsForm(), nullptr);
    }
};

TEST_F(DiagnosticsPanel, SectionSevenHundredIsRegisteredWithItsTextsRangesAndGroup) {
    const struct {
        uint16_t SubID;
        const char* Description;
    } rows[] = {{0, "Diagnostics panel"},          {1, "Log Audio messages"},        {2, "Log Serial Port messages"},
                {3, "Log Error messages"},         {4, "Log Tally messages"},        {5, "Log Network messages"},
                {6, "Log Waves messages"},         {7, "Log Optocore events"},       {8, "Log Optocore messages"},
                {9, "Internal Light"},             {10, "Log OSC messages"},         {11, "Log KPX messages"},
                {12, "Log All Audio messages"},    {13, "Log Audio Meter messages"}, {14, "Log SurfaceObject messages"},
                {15, "Log Surface LCD meters"}};
    // The rows run from 0 to 15 without a gap, and the row's SubID is printed with each failure to
    // tell which one broke.
    for (const auto& r : rows) {
        pCommandRec c = CommandList().Find(DiagnosticsCommandSection, r.SubID);
        ASSERT_NE(c, nullptr) << r.SubID;
        EXPECT_EQ(c->Description.str(), r.Description) << r.SubID;
        // Only the panel command itself is in a macro group, 203; the light and logging switches
        // have group 0.
        EXPECT_EQ(c->MacroGroup, r.SubID == 0 ? 203 : 0) << r.SubID;
        EXPECT_EQ(c->MinValue, 0) << r.SubID;
        EXPECT_EQ(c->MaxValue, 1) << r.SubID;
        EXPECT_TRUE(c->ValueNames.empty()) << r.SubID;
    }
    // One past the last row, so a command added to the section without a row here fails the test.
    EXPECT_EQ(CommandList().Find(DiagnosticsCommandSection, 16), nullptr);
}

TEST_F(DiagnosticsPanel, TheCommandTogglesOpensBringsForwardAndClosesAndIsPassedOn) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passed;
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool Mode1, int32_t Value) {
        passed.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                         std::to_string(Mode1) + " " + std::to_string(Value));
    };
    // Cleared first, so that finding it true below can only come from opening the panel.
    ViewsChanged() = false;
    Panel(-1);
    ASSERT_NE(DiagnosticsForm(), nullptr);
    EXPECT_TRUE(DiagnosticsForm()->Visible());
    EXPECT_EQ(DiagnosticsForm()->Owner(), Form);
    EXPECT_TRUE(ViewsChanged());
    // Kept to tell the same form from a new one: a value of 1 with the panel already open must
    // leave this very object in place, neither closing nor rebuilding it.
    TDiagnosticsForm* first = DiagnosticsForm();
    Panel(1);
    EXPECT_EQ(DiagnosticsForm(), first);
    Panel(-1);
    Application().ProcessMessages();
    EXPECT_EQ(DiagnosticsForm(), nullptr);

    // Behind another touch form, 2 brings it forward; on top, 2 closes it.
    TDiagnosticsForm& f = Open();
    // IsOnTop compares forms within one parent, so the test first asserts that both share it and
    // that the new form really covers the panel. Otherwise the step with 2 would prove nothing.
    auto* other = CreateForm<TTouchForm>(Form);
    other->Show();
    ASSERT_EQ(other->Parent(), f.Parent());
    ASSERT_FALSE(f.IsOnTop());
    Panel(2);
    Application().ProcessMessages();
    ASSERT_EQ(DiagnosticsForm(), &f);
    EXPECT_TRUE(f.IsOnTop());
    Panel(2);
    Application().ProcessMessages();
    EXPECT_EQ(DiagnosticsForm(), nullptr);
    // Freed here by hand, although Form owns it, so that no second touch form is left over the
    // panel for the last step.
    other->Free();

    // With the send-on flag the command goes on to the mirrored consoles.
    CommandList().Execute(DiagnosticsCommandSection, dcPanel, 3, -1, true);
    Application().ProcessMessages();
    // The panel was closed, so the toggle -1 goes out as the state it led to, 1, with index 3
    // kept: mirrored consoles are told to open, not to toggle from whatever they show. The single
    // entry also proves that the earlier commands, executed without the flag, sent nothing.
    EXPECT_EQ(passed, std::vector<std::string>{"700/0 3 0 1"});
}

TEST_F(DiagnosticsPanel, TheCloseButtonClosesThePanelByTouchAndTellsTheMirroredConsoles) {
    testsupport::tLinkCallsDouble links;
    std::vector<int32_t> values;
    // Only the value matters here, so the other arguments are left unnamed.
    links.OnNetBroadcastMirrorCommand = [&](uint16_t, uint16_t, int32_t, bool, int32_t Value) { values.push_back(Value); };
    TDiagnosticsForm& f = Open();
    ASSERT_NE(f.CloseButton, nullptr);
    Tap(f, *f.CloseButton);
    EXPECT_EQ(DiagnosticsForm(), nullptr);
    // Exactly one message, with the closing value 0. Opening through the fixture adds none, and a
    // second close would show as another entry.
    EXPECT_EQ(values, std::vector<int32_t>{0});
}

TEST_F(DiagnosticsPanel, PagesFollowTheConsoleAndATouchedTabIsRememberedAcrossClosing) {
    // The program as it is: no extended diagnostics, no Optocore.
    {
        // The block limits the reference to the life of this panel; Closed() at its end destroys
        // the form, and the next block opens a new one.
        TDiagnosticsForm& f = Open();
        EXPECT_EQ(Captions(f), (std::vector<std::string>{"Console", "Engine", "Surfaces", "Audio I/O", "Queues"}));
        for (auto* b : {f.ISAResetButton, f.RebootEngineButton, f.ClearEngineButton, f.ResendEngineButton})
            EXPECT_FALSE(b->Visible()) << b->Name();
        // These three must be disabled as well as hidden, unlike the four engine buttons above,
        // for which only visibility is checked.
        for (auto* b : {f.DownloadHostButton, f.DownloadFX1Button, f.DownloadFPGAButton}) {
            EXPECT_FALSE(b->Visible()) << b->Name();
            EXPECT_FALSE(b->Enabled()) << b->Name();
        }
        EXPECT_FALSE(f.InternalLightButton->Visible());
        EXPECT_TRUE(f.ButtonReport->Visible());
        EXPECT_EQ(f.PageControl->ActivePageIndex(), 0);
        EXPECT_TRUE(f.HardwareSheet->Visible());
        EXPECT_EQ(f.HardwareSheet->Color(), TColor(0x282828));
        EXPECT_EQ(f.PageControl->Color(), TColor(0x414141));

        // Index 3 is "Audio I/O" in the five-page list. The sheets' visibility is checked beside
        // the index, since a tab could be selected without its sheet being swapped in.
        TapTab(f, 3);
        EXPECT_EQ(f.PageControl->ActivePageIndex(), 3);
        EXPECT_TRUE(f.IOSheet->Visible());
        EXPECT_FALSE(f.HardwareSheet->Visible());
        // Already stored while the panel is open: the touch records the page, not the closing.
        EXPECT_EQ(DiagnosticsLastPage(), 3);
        Closed();
    }
    EXPECT_EQ(DiagnosticsLastPage(), 3);
    {
        TDiagnosticsForm& f = Open();
        EXPECT_EQ(f.PageControl->ActivePageIndex(), 3);
        EXPECT_TRUE(f.IOSheet->Visible());
        Closed();
    }

    // Extended diagnostics and Optocore: all seven pages and the engine maintenance buttons.
    DiagnosticsConsole().ExtendedDiagnostics = true;
    // Both flags are set while the panel is closed, because the page list is settled when it
    // opens.
    DiagnosticsConsole().OptocoreInUse = true;
    TDiagnosticsForm& f = Open();
    // Optocore comes in at index 4 and Logging at 6, so the pages before them keep their places
    // and index 3 still means Audio I/O.
    EXPECT_EQ(Captions(f), (std::vector<std::string>{"Console", "Engine", "Surfaces", "Audio I/O", "Optocore", "Queues",
                                                     "Logging"}));
    for (auto* b : {f.ISAResetButton, f.RebootEngineButton, f.ClearEngineButton, f.ResendEngineButton})
        EXPECT_TRUE(b->Visible()) << b->Name();
    // The remembered index now names another page of the longer list.
    EXPECT_EQ(f.PageControl->ActivePage(), f.IOSheet);
    // The last of seven pages, chosen so that its index, 6, lies past the end once the list gets
    // shorter.
    TapTab(f, 6);
    EXPECT_EQ(f.PageControl->ActivePage(), f.LoggingSheet);
    EXPECT_EQ(DiagnosticsLastPage(), 6);
    Closed();
    // Fewer pages again: an index past them leaves the first page shown.
    DiagnosticsConsole().ExtendedDiagnostics = false;
    // The remembered 6 has no page now. The panel must open on page 0 rather than fail or show an
    // empty frame.
    TDiagnosticsForm& g = Open();
    EXPECT_EQ(g.PageControl->ActivePageIndex(), 0) << "an index past the pages selects nothing";
}

TEST_F(DiagnosticsPanel, SingleScreenModeTakesTheArchiveButtonAway) {
    // This state is global and must be set before the panel opens. The checks below do not end the
    // test when they fail, so the line that puts it back is still reached.
    ScreenSwitchState().SingleScreenMode = true;
    TDiagnosticsForm& f = Open();
    EXPECT_FALSE(f.ButtonReport->Visible());
    EXPECT_FALSE(f.ButtonReport->Enabled());
    Closed();
    ScreenSwitchState().SingleScreenMode = false;
}

// A page unit's page: what the panel asked it.
struct tRecordingPage : tDiagnosticsPage {
    bool Coordinates = false;
    // The log is held by reference and written to even from the destructor, so it has to outlive
    // the page, and so the panel that owns the page.
    explicit tRecordingPage(std::vector<std::string>& Log) : Calls(Log) { Calls.push_back("made"); }
    ~tRecordingPage() override { Calls.push_back("gone"); }
    void GetValues() override { Calls.push_back("values"); }
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override {
        // The state is logged as a number: in the expected calls a touch down reads "touch 1" and
        // its release "touch 0".
        std::string call = std::string("touch ").append(std::to_string(State));
        if (Coordinates) call.append(" ").append(std::to_string(X)).append(",").append(std::to_string(Y));
        Calls.push_back(call);
    }
    void QFProcess() override { Calls.push_back("qf"); }
    void BackgroundProcess() override { Calls.push_back("background"); }
    std::vector<std::string>& Calls;
};

TEST_F(DiagnosticsPanel, APageUnitsPageIsMadeOnItsSheetAskedAlongAndGoesWithThePanel) {
    // Static, because the maker registered below captures nothing and stays registered
    // independently of this function's locals. It is emptied at the start, as a repeated run in
    // the same process would find the old entries.
    static std::vector<std::string> calls;
    calls.clear();
    static tPXLabel32* made = nullptr;
    // The program's own page units.
    const size_t own = Open().PageUnits().size();
    Closed();
    // The maker runs during Open(), after the frame is built. That order lets a page unit ask
    // HasPage and put its controls on a sheet that will stay.
    RegisterDiagnosticsPage("test page", [](TDiagnosticsForm& F) -> std::unique_ptr<tDiagnosticsPage> {
        // The frame is there: sheets made, the absent pages removed.
        EXPECT_FALSE(F.PageControl->HasPage(F.LoggingSheet));
        EXPECT_TRUE(F.PageControl->HasPage(F.QueuesSheet));
        // Owner and parent do different jobs: the form as owner lets f.Label find the control by
        // its name, while the sheet as parent makes it show on that page.
        made = Make<tPXLabel32>(&F);
        made->SetName("TestPageLabel");
        made->SetParent(F.QueuesSheet);
        return std::make_unique<tRecordingPage>(calls);
    });
    TDiagnosticsForm& f = Open();
    // The panel's own timers would add ticks of their own while the touches are processed.
    for (int32_t i = 0; i < f.ComponentCount(); ++i)
        if (auto* timer = dynamic_cast<TTimer*>(f.Components(i))) timer->SetEnabled(false);
    // A quarter-frame tick may have come while the panel opened, on a busy machine.
    std::erase(calls, std::string("qf"));
    // Beside the program's own page unit.
    ASSERT_EQ(f.PageUnits().size(), own + 1);
    EXPECT_EQ(f.Label("TestPageLabel"), made);
    // Called directly, once each, so that the log has a fixed order; with the timers stopped
    // nothing else adds to it.
    f.GetValues();
    f.QFProcess();
    f.BackgroundProcess();
    // Only the X of this centre is used. The Y is taken 200 below the top of the page control,
    // which puts the touch on the sheet area and not on the button.
    const TPoint at = CentreIn(f, *f.ButtonReport);
    SimulateTouch(f, TTouchAction::Down, at.X, f.PageControl->Top() + 200);
    SimulateTouch(f, TTouchAction::Up, at.X, f.PageControl->Top() + 200);
    Closed();
    // A maker that makes nothing leaves the page out.
    RegisterDiagnosticsPage("test page", [](TDiagnosticsForm&) { return std::unique_ptr<tDiagnosticsPage>(); });
    // "gone" comes last and once: closing the panel destroys its page units. The single "made"
    // shows the maker ran for one opening only.
    EXPECT_EQ(calls, (std::vector<std::string>{"made", "values", "qf", "background", "touch 1", "touch 0", "gone"}));
    // Registering under the same name replaced the earlier maker instead of adding one, and an
    // empty result is not stored as a null entry. It also keeps the recording page out of later
    // openings.
    EXPECT_EQ(Open().PageUnits().size(), own);
}

TEST_F(DiagnosticsPanel, CollectDiagnosticsSavesTheConsoleSessionAndProposesTheArchivePath) {
    // Records both calls in one list, so their order can be checked: the path must be set before
    // the form is shown.
    struct tSaveForm : tDiagnosticsSaveFormCalls {
        std::vector<std::string> Calls;
        void SetReturnPath(const std::string& Path) override { Calls.push_back("path " + Path); }
        void ShowDiagnosticsSaveForm() override { Calls.push_back("show"); }
    } save;
    // Declared after save, so it is destroyed before it and never points at a dead object.
    tUpwardOverride<tDiagnosticsSaveFormCalls> registered(&save);
    // A fixed clock makes the file name predictable: 5 January 2026, 09:07:03 gives
    // 20260105_090703, the 500 milliseconds being dropped. The call returns the former clock,
    // which is put back at the end.
    const auto clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 1, 5, 9, 7, 3, 500}; });
    Form->LoadSession(WriteSession("show.ses", 26));
    ASSERT_EQ(Session().ConsoleType, 26);
    // The slash at the end is needed, since file names are appended to the program folder
    // directly, as in the check for _session.ses.
    const std::string programFolder = Folder + "/program/";
    ForceDirectories(programFolder);
    const std::string oldFolder = Globals().ProgramFolder;
    // Points the program at the test's own folder, as collecting writes _session.ses there.
    Globals().ProgramFolder = programFolder;
    TDiagnosticsForm& f = Open();
    Tap(f, *f.ButtonReport);
    // The session is saved on another thread; without waiting, the check for the file could run
    // before it is written.
    WaitForSessionSave(true);
    EXPECT_EQ(save.Calls, (std::vector<std::string>{"path c:\\projects\\Solvane8Report_20260105_090703.vdr", "show"}));
    // The button must be back up after the work, ready for another touch.
    EXPECT_EQ(f.ButtonReport->Value(), 0);
    EXPECT_TRUE(FileExists(programFolder + "_session.ses"));
    Globals().ProgramFolder = oldFolder;
    SetLocalTimeNowProc(clock);
}

TEST(DiagnosticsArchivePaths, ModelNameDateAndTimeInTheirPlaces) {
    EXPECT_EQ(DiagnosticsArchivePath("Solvane8", 2026, 1, 5, 9, 7, 3), "c:\\projects\\Solvane8Report_20260105_090703.vdr");
    // An empty model leaves just "Report". The year is padded to four places with a space, so 999
    // becomes " 999", whereas month, day and time are padded with zeros.
    EXPECT_EQ(DiagnosticsArchivePath("", 999, 12, 31, 23, 59, 59), "c:\\projects\\Report_ 9991231_235959.vdr");
}

// What counts as the top depends on the format: with one decimal it is 25.5, with none it is 255.
// So 255 reads "255.0" in the first and 25.5 reads "26" in the second. "%1.3f" has no top at 1.0,
// and zero reads LO in both supply formats.
TEST(DiagnosticsSupplyReadouts, TopValuesReadHighZeroReadsLowOthersTheirFormat) {
    const struct {
        const char* Format;
        double Value;
        const char* Text;
    } cases[] = {
        {"%2.1f", 25.5, "HI"}, {"%2.1f", 0.0, "LO"},   {"%2.1f", 12.1, "12.1"}, {"%2.1f", 255, "255.0"},
        {"%2.0f", 255, "HI"},  {"%2.0f", 48.2, "48"}, {"%2.0f", 25.5, "26"},   {"%2.0f", 0, "LO"},
        {"%1.3f", 1.0, "1.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSupply(c.Format, c.Value), c.Text) << c.Format << " " << c.Value;
}

TEST_F(DiagnosticsPanel, OKReadoutsShowOKGreenErrRedAndIgnoreNegativeValues) {
    TDiagnosticsForm& f = Open();
    tPXLabel32* r = Make<tPXLabel32>(&f);
    r->SetCaption("none");
    // The caption is set to "none" beforehand, so an ignored value can be told from one that
    // writes something.
    ShowSupplyOK(*r, -1);
    EXPECT_EQ(r->Caption(), "none");
    ShowSupplyOK(*r, 3);
    EXPECT_EQ(r->Caption(), "OK");
    // Colours have blue in the high byte and red in the low one: 0x008000 is green and 0x0000FF is
    // red.
    EXPECT_EQ(r->Font().Color(), TColor(0x008000));
    ShowSupplyOK(*r, 0);
    EXPECT_EQ(r->Caption(), "ERR");
    EXPECT_EQ(r->Font().Color(), TColor(0x0000FF));
    // Repeated after ERR, to show that a negative value keeps the last reading rather than any
    // fixed text.
    ShowSupplyOK(*r, -5);
    EXPECT_EQ(r->Caption(), "ERR");
}

TEST_F(DiagnosticsPanel, AStatusLightOpensThePanelAtItsPage) {
    Open();
    Closed();
    CommandList().Execute(OptionsSection, 50, 0, 1, false);
    TSystemStatusForm* status = SystemStatusForm();
    ASSERT_NE(status, nullptr);
    int32_t row = -1;
    // LastStatusShown is the index of the last row, not a count, hence the <=. If the computer's
    // light is not listed, row stays -1 and the assertion below stops the test before it is used
    // as an index.
    for (int32_t r = 0; r <= status->LastStatusShown; ++r)
        if (SystemStatusState().StatusShown[size_t(r)] == siComputer) row = r;
    ASSERT_GE(row, 0);
    const int32_t page = SystemStatusItemPage(siComputer);
    // The item's page must not be the first, or a panel that ignored the light and opened at page
    // 0 would pass.
    ASSERT_GT(page, 0);
    const TPoint at = CentreIn(*status, *status->StatusIndicators[size_t(row)]);
    SimulateTouch(*status, TTouchAction::Down, at.X, at.Y);
    SimulateTouch(*status, TTouchAction::Up, at.X, at.Y);
    Application().ProcessMessages();
    ASSERT_NE(DiagnosticsForm(), nullptr);
    EXPECT_EQ(DiagnosticsForm()->PageControl->ActivePageIndex(), page);
    CloseSystemStatusForm();
}

TEST_F(DiagnosticsPanel, ClosingTheConsolesFormsClosesThePanel) {
    Open();
    // The panel is closed here along with the session's forms, without its own command being
    // executed.
    SessionFormCalls().CloseConsoleForms(false);
    Application().ProcessMessages();
    EXPECT_EQ(DiagnosticsForm(), nullptr);
}

// The readouts of the two pages from the links' and the board's state, as a refresh shows them.
TEST_F(DiagnosticsPanel, TheRefreshShowsSuppliesLinksAndCountsInTheirFormats) {
    // The first row is supply A, the second B. The first three readings are in tenths and the
    // fourth in whole units: 121 shows as 12.1, 33 as 3.3 and 48 as 48, while 255 becomes 25.5,
    // the top, and reads HI.
    LocalIOBoard().SupplyReadings = {{{121, 255, 33, 48}, {0, 0, 0, 0}}};
    DualSwitcher1() = std::make_unique<tDualSwitcher>();
    // The 12 V readings are shown as figures, 120 as 12.0, the other two only as OK or ERR. The 2
    // in the second row is not zero and yet must read ERR.
    DualSwitcher1()->Voltages = {{{120, 50, 33}, {255, 0, 2}}};
    EngineReceiveState().FPGAReady = {true, false, true, false, true, true, true, true};
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    Globals().OffLineMode = true;
    VantleChannelAllocator().SetVantleChannelsAvailable(64);
    // 8 of the 64 channels are taken, so the readouts must show 8 in use and 56 remaining.
    VantleChannelAllocator().AssignChannels(0, 8);
    tBoardInterface& b = BoardInterface();
    b.BoardMonitorPresent = true;
    // Answers with thousandths for the two supplies: 5100 shows as 5.1, and 25500 becomes 25.5 and
    // so HI. Every other Id but the temperature's reads 0.
    b.BoardGetValue = [](uint32_t Id, uint32_t& Value) {
        Value = Id == 0x21004 ? 5100 : Id == 0x21005 ? 25500 : Id == 0x20000 ? 3232 : 0;
        return 0;
    };
    TDiagnosticsForm& f = Open();
    f.GetValues();
    const struct {
        const char* Name;
        const char* Text;
    } cases[] = {
        {"LocalPSUA0Label", "12.1"}, {"LocalPSUA1Label", "HI"},   {"LocalPSUA2Label", "3.3"},
        {"LocalPSUA3Label", "48"},   {"LocalPSUB0Label", "LO"},   {"SwitcherA12VLabel", "12.0"},
        {"SwitcherA5VLabel", "OK"},  {"SwitcherA33VLabel", "OK"}, {"SwitcherB12VLabel", "HI"},
        {"SwitcherB5VLabel", "ERR"}, {"SwitcherB33VLabel", "ERR"}, {"SampleRateLabel", "96000"},
        {"EngineSampleRateLabel", "96000"}, {"CPU5VLabel", "5.1"}, {"CPU12VLabel", "HI"},
        {"CPUTempLabel", "50"},      {"Env5VLabel", "5.1"},       {"Env12VLabel", "HI"},
        {"TamblorInUseLabel", "8"},  {"TamblorRemainingLabel", "56"}, {"EngineErrorsLabel", "none"},
        {"HostVersionLabel", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(f.Label(c.Name)->Caption(), c.Text) << c.Name;
    EXPECT_EQ(f.Label("SwitcherB5VLabel")->Font().Color(), TColor(0x0000FF));
    EXPECT_EQ(f.Label("SwitcherA5VLabel")->Font().Color(), TColor(0x008000));
    // Offline: the Aurora links and the host's OK readout are left alone.
    EXPECT_EQ(f.Label("AuroraLink0")->Caption(), "");
    EXPECT_EQ(f.Label("HostOKLabel")->Caption(), "");
    // With the board monitor the DC current readout is hidden; the temperatures always are.
    EXPECT_FALSE(f.Label("DCALabel")->Visible());
    EXPECT_FALSE(f.Label("CPUTempLabel")->Visible());
    Closed();

    // The same board and switcher state again, now online, so only the readouts that were left
    // alone before should change.
    Globals().OffLineMode = false;
    EngineReceiveState().SequenceErrorCount = 3;
    TDiagnosticsForm& g = Open();
    g.GetValues();
    EXPECT_EQ(g.Label("AuroraLink0")->Caption(), "OK");
    EXPECT_EQ(g.Label("AuroraLink0")->Font().Color(), TColor(0x008000));
    // The link readouts pad ERR with a space and the host's does not; the comparison is exact.
    // Links 0 and 1 follow the first two FPGAReady entries, true and false.
    EXPECT_EQ(g.Label("AuroraLink1")->Caption(), "ERR ");
    EXPECT_EQ(g.Label("AuroraLink1")->Font().Color(), TColor(0x0000FF));
    EXPECT_EQ(g.Label("HostOKLabel")->Caption(), "ERR");
    // A count above zero is shown as the number; at zero the same label read "none" earlier.
    EXPECT_EQ(g.Label("EngineErrorsLabel")->Caption(), "3");
    // Links 1>4 and on belong to the largest engine only.
    EXPECT_FALSE(g.Label("AuroraLink4")->Visible());
    // The switcher is a global object, so it is released here and later tests start without one.
    DualSwitcher1().reset();
}

TEST_F(DiagnosticsPanel, TheEnginesHardwareKindAndExtendedDiagnosticsShapeTheEnginePage) {
    // The supplies need both extended diagnostics and a fitting kind: 3 shows columns 1 and 4, 5
    // only column 1, and 1 none even when extended. The fifth temperature depends on kind 3 alone,
    // as its row without extended diagnostics shows.
    const struct {
        uint8_t Kind;
        bool Extended;
        bool Fifth, Supplies1, Supplies4;
        const char* Title;
    } cases[] = {
        {3, true, true, true, true, "Engine Code"}, {5, true, false, true, false, "Engine Code"},
        {3, false, true, false, false, "Engine Code"}, {1, true, false, false, false, "SP6 Engine Code"},
        {0, false, false, false, false, "Engine Code"},
    };
    for (const auto& c : cases) {
        DiagnosticsConsole().EngineHardwareKind = c.Kind;
        DiagnosticsConsole().ExtendedDiagnostics = c.Extended;
        // Opened anew for each case, because the page takes its shape from the kind and the flag
        // when the panel opens.
        TDiagnosticsForm& f = Open();
        EXPECT_EQ(f.Label("FPGATemp5")->Visible(), c.Fifth) << int(c.Kind);
        EXPECT_EQ(f.Label("CodeHead4")->Visible(), c.Fifth) << int(c.Kind);
        EXPECT_EQ(f.Label("VccInt1")->Visible(), c.Supplies1) << int(c.Kind);
        EXPECT_EQ(f.Label("VccAux4")->Visible(), c.Supplies4) << int(c.Kind);
        EXPECT_EQ(f.AuroraPanel->Width(), c.Kind == 3 ? 374 : 300) << int(c.Kind);
        EXPECT_EQ(f.Label("EngineCodeTitle")->Caption(), c.Title) << int(c.Kind);
        Closed();
    }
}

TEST(DiagnosticsTemperatureMeters, ColourPositionsFollowTheUsageColourAndAquaKeepsTheLastOnes) {
    // Four distinct bytes that no temperature produces, so a result equal to them can only be the
    // previous positions handed back.
    const std::string last{1, 2, 3, 4};
    const struct {
        int32_t Temperature;
        std::string Positions;
    } cases[] = {
        {90, {3, 0, 0, 0}}, {86, {3, 0, 0, 0}}, {85, {3, 0, 0, char(255)}}, {80, {3, 0, 0, char(255)}},
        {79, {3, 0, char(255), char(255)}}, {1, {3, 0, char(255), char(255)}}, {0, last}, {-4, last},
    };
    // The limits are tested on both sides: above 85 nothing is 255, from 80 to 85 the last byte
    // is, from 1 to 79 the last two are, and at 0 or below the given positions return unchanged.
    // The strings are built from lists, so their zero bytes count and all four are compared.
    for (const auto& c : cases) EXPECT_EQ(TemperatureColourPositions(c.Temperature, last), c.Positions) << c.Temperature;
}

TEST_F(DiagnosticsPanel, TheFPGATemperatureMetersShowTheirTemperatureAndColours) {
    DiagnosticsConsole().EngineHardwareKind = 3;
    // The meters are numbered from 1 and read the entry of the same number, so entry 0 is left at
    // 0 and does not show in any of them.
    EngineReceiveState().Temperatures = {0, 90, 90, 90, 90, 90};
    TDiagnosticsForm& f = Open();
    f.GetValues();
    for (int32_t n = 1; n <= 5; ++n) {
        const tVMeter32& m = *f.Meter("FPGATempMeter" + std::to_string(n));
        EXPECT_EQ(m.Value(), 230) << n;
        EXPECT_EQ(m.ColourPositions(), (std::string{3, 0, 0, 0})) << n;
    }
    // Aqua with nothing computed before it in the refresh: all zero.
    EngineReceiveState().Temperatures = {};
    // The refresh before this left {3, 0, 0, 0} on the meter. All zeros now shows that the last
    // positions are carried from meter to meter within one refresh, never over from the previous
    // one.
    f.GetValues();
    EXPECT_EQ(f.Meter("FPGATempMeter1")->Value(), 0);
    EXPECT_EQ(f.Meter("FPGATempMeter1")->ColourPositions(), std::string(4, '\0'));
}

// The frame as drawn: the dark tab bar with the selected tab's bold italic caption and orange
// bar, the dark sheet below; the "Console" and Engine pages of this console with nothing
// connected.
TEST_F(DiagnosticsPanel, TheFrameLooksAsDesigned) {
    TDiagnosticsForm& f = Open();
    f.GetValues();
    const std::string folder =
        testsupport::TestFolder("ZX_DIAGNOSTICS_PICTURES_DIR", "../tests/settings/diagnostics_pictures");
    // Painted at once, so the snapshot holds the values just read and not an earlier frame.
    f.PaintNow();
    const TBitmap32 console = f.Snapshot();
    // The allowance is the picture's area divided by 200, half a percent of its pixels, so it
    // grows with the form's size.
    testsupport::ExpectMatchesReference(console, folder + "console.png", console.Width() * console.Height() / 200,
                                        "ZX_WRITE_DIAGNOSTICS_PICTURES");
    TapTab(f, 1);
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    // A point just inside the left edge of the second tab and 26 down, where the selected tab's
    // bar runs, clear of the caption.
    const TPoint tab = {f.PageControl->Left() + f.PageControl->TabRect(1).Left + 3, f.PageControl->Top() + 26};
    // Red is in the low byte here, so 0x0080FF is full red with half green: orange.
    EXPECT_EQ(WinColor(shot.Pixel(tab.X, tab.Y)), 0x0080FFu) << "the selected tab's bar";
    // The first tab is no longer selected, so its corner must show the plain tab bar; 200 further
    // down lies the darker sheet.
    EXPECT_EQ(WinColor(shot.Pixel(f.PageControl->Left() + 3, f.PageControl->Top() + 3)), 0x414141u);
    EXPECT_EQ(WinColor(shot.Pixel(f.PageControl->Left() + 3, f.PageControl->Top() + 200)), 0x282828u);
    testsupport::ExpectMatchesReference(shot, folder + "engine.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_DIAGNOSTICS_PICTURES");
}

} // namespace

} // namespace zx::test_DiagnosticsPanelTest
