// The diagnostics panel's ports list, surfaces, queues and logging pages wired as the program
// is: the logging switches by touch on the Logging page, the specific-message filter typed in,
// the temperature log and the traces driven by the quarter-frame tick, the connection log,
// and the engine receive path's trace and resend questions answered by the panel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Globals.h"
#include "foundation/SessionCalls.h"
#include "foundation/SocketMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Upward.h"
#include "links/EngineMessages.h"
#include "links/EngineReceive.h"
#include "links/ServiceLinkCalls.h"
#include "platform/SysTime.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsLogging.h"
#include "settings/DiagnosticsReport.h"
#include "settings/forms/DiagnosticsForm.h"
#include "settings/forms/DiagnosticsPageUnit.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/MessageLines.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/DiagnosticsTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "ui/TouchServices.h"

namespace zx::test_DiagnosticsPanelPagesTest {

namespace {

using namespace zx::mainunittest;
using namespace zx::settingstest;

class DiagnosticsPanelPages : public settingstest::DiagnosticsPanelFixture {
protected:
    void SetUp() override {
        DiagnosticsPanelFixture::SetUp();
        DiagnosticsConsole().ExtendedDiagnostics = true;
        // The switches' texts go to the message procedure, not to a pop-up.
        Said = std::make_unique<testsupport::tMessageLines>();
    }
    void TearDown() override {
        ClosePanel();
        Said.reset();
        MainFormFixture::TearDown();
    }
    std::unique_ptr<testsupport::tMessageLines> Said;
    static tDiagnosticsPagesUnit& Unit(TDiagnosticsForm& F) {
        tDiagnosticsPagesUnit* u = DiagnosticsPagesOf(F);
        EXPECT_NE(u, nullptr);
        return *u;
    }
    static std::string FileText(const std::string& Name) {
        std::ifstream f(Name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// Touching the logging buttons runs section 700 as registered: the switch, its text, the lit
// button; audio logging off takes "All Messages" with it and disables it again.
TEST_F(DiagnosticsPanelPages, TheLoggingButtonsSwitchTheLogsByTouch) {
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    tDiagnosticsLoggingPage& page = *Unit(f).Logging;
    testsupport::tMessageLines said;
    Tap(f, *page.ButtonOf(dcLogErrors));
    EXPECT_TRUE(EngineMessageState().LogEngineErrors);
    EXPECT_EQ(page.ButtonOf(dcLogErrors)->Value(), 1);
    EXPECT_FALSE(page.AllMessagesButton->Enabled());
    Tap(f, *page.ButtonOf(dcLogAudio));
    EXPECT_TRUE(page.AllMessagesButton->Enabled());
    Tap(f, *page.AllMessagesButton);
    EXPECT_TRUE(EngineMessageState().LogAllEngineMessages);
    Tap(f, *page.ButtonOf(dcLogAudio));
    EXPECT_FALSE(EngineMessageState().LogAllEngineMessages);
    EXPECT_EQ(page.AllMessagesButton->Value(), 0);
    EXPECT_FALSE(page.AllMessagesButton->Enabled());
    ASSERT_GE(said.Lines.size(), 5u);
    EXPECT_EQ(said.Lines[0], "Error logging switched on");
    EXPECT_EQ(said.Lines[1], "Audio Engine logging switched on");
    EXPECT_EQ(said.Lines.back(), "Audio Engine logging switched off");

    // A logging command from elsewhere lights the button at the panel's refresh.
    CommandList().Execute(DiagnosticsCommandSection, dcLogTallies, 0, 1, false);
    EXPECT_EQ(page.ButtonOf(dcLogTallies)->Value(), 1);
}

// The resend's question and the engine receive path's trace reach the panel's logging.
TEST_F(DiagnosticsPanelPages, TheResendAndTheTraceAskThePanel) {
    EXPECT_FALSE(SessionCalls().DiagnosticLoggingRunning());
    EXPECT_FALSE(ServiceLinkCalls().DiagnosticsTraceOpen());
    ServiceLinkCalls().AddDiagnosticsTrace("nobody");   // no panel: nothing happens
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    Tap(f, *Unit(f).Logging->ButtonOf(dcLogAudio));
    EXPECT_TRUE(SessionCalls().DiagnosticLoggingRunning());
    SessionCalls().StopDiagnosticLogging();
    EXPECT_FALSE(SessionCalls().DiagnosticLoggingRunning());
    EXPECT_FALSE(EngineMessageState().LogEngineMessages);

    EXPECT_TRUE(ServiceLinkCalls().DiagnosticsTraceOpen());
    ServiceLinkCalls().AddDiagnosticsTrace("12 86 1 0.5 0.5");
    EXPECT_EQ(Unit(f).Logging->CommandsMemo->Lines(), (std::vector<std::string>{"12 86 1 0.5 0.5"}));
}

// The header words typed on the keyboard, then "Specific Message" touched.
TEST_F(DiagnosticsPanelPages, TheSpecificMessageFilterIsTypedAndSwitchedByTouch) {
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    tDiagnosticsLoggingPage& page = *Unit(f).Logging;
    for (char c : std::string("0x0c12")) SendCharMessage(*page.LogHeaderEdit1, c);
    for (char c : std::string("$20")) SendCharMessage(*page.LogHeaderEdit2, c);
    Tap(f, *page.SpecificMessageButton);
    EXPECT_EQ(EngineMessageState().EngineLogWatch.ID32(), 0x0C120000u);
    EXPECT_EQ(EngineMessageState().EngineLogWatch.IDhi(), 0x20u);
    EXPECT_EQ(page.SpecificMessageButton->Value(), 1);
}

// Switched on by touch, the temperature log writes its first line at the first quarter-frame
// tick into the program folder and the next one 100 ticks later.
TEST_F(DiagnosticsPanelPages, TheTemperatureLogIsSwitchedByTouchAndWrittenOnTheTick) {
    const std::string folder = Folder + "/program/";
    std::filesystem::create_directories(folder);
    const std::string oldFolder = Globals().ProgramFolder;
    Globals().ProgramFolder = folder;
    ConsoleIdentity().SerialNumber = "S123";
    const auto clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 4, 1, 12, 0, 9, 0}; });
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    tDiagnosticsPagesUnit& unit = Unit(f);
    // Longer than a tick before the touch, as on a slow machine: only the ticks fired here count.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Tap(f, *unit.Logging->TemperatureLogButton);
    ASSERT_TRUE(DiagnosticsLogState().TemperatureLogOn);
    const uint32_t qf = QuarterFrameCounter();
    unit.QFTimer->Fire();
    EXPECT_EQ(QuarterFrameCounter(), qf + 1);
    const std::string file = folder + "Diagnostics-S123-2026.04.01-12.00.09.csv";
    ASSERT_EQ(unit.Values.TemperatureLogFile, file);
    for (int i = 0; i < 100; ++i) unit.QFTimer->Fire();
    const std::string text = FileText(file);
    EXPECT_EQ(text.substr(0, text.find('\n')), TemperatureLogHeader);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_NE(text.find("\n01/04/2026 12:00:09," + std::to_string(qf + 1) + ","), std::string::npos);
    EXPECT_NE(text.find("\n01/04/2026 12:00:09," + std::to_string(qf + 101) + ","), std::string::npos);
    Tap(f, *unit.Logging->TemperatureLogButton);
    EXPECT_FALSE(DiagnosticsLogState().TemperatureLogOn);
    SetLocalTimeNowProc(clock);
    Globals().ProgramFolder = oldFolder;
}

// The tick feeds the traces; the background pass paints them only while the Queues page shows.
TEST_F(DiagnosticsPanelPages, TheTracesFollowTheTickAndPaintOnTheQueuesPage) {
    diagtest::tFakeMessenger& link = diagtest::PutSurface(0, true, 89);
    link.ReceiveFill = 100;
    TDiagnosticsForm& f = Open();
    tDiagnosticsPagesUnit& unit = Unit(f);
    QuarterFrameCounter() = 0;
    for (int i = 0; i < 4; ++i) unit.QFTimer->Fire();
    tTrace& from = *unit.Queues->Traces[0];
    EXPECT_EQ(from.Values[static_cast<size_t>(from.InPos + static_cast<int32_t>(from.Values.size()) - 1) % from.Values.size()], 160);
    EXPECT_EQ(unit.Queues->FromSurfaceLabel->Caption(), "100, ");
    unit.BackgroundTimer->Fire();
    EXPECT_LT(from.DrawPos, from.Width());   // not on the Queues page: not painted
    ShowPage(f, f.QueuesSheet);
    unit.BackgroundTimer->Fire();
    EXPECT_EQ(from.DrawPos, from.Width());
    EXPECT_EQ(unit.Queues->EngineQueueLabel->Caption(), "in 0 out 0");
}

// The surface links' connection log lines reach the Surfaces page while the panel is open;
// the refresh fills the ports list on the Console page.
TEST_F(DiagnosticsPanelPages, TheConnectionLogAndThePortsListFollowTheLinks) {
    const auto clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 4, 1, 12, 0, 9, 0}; });
    diagtest::tFakeMessenger& link = diagtest::PutSurface(0, true, 89, 0, 38);
    link.Name = "Surface 1";
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.SurfacesSheet);
    link.LogMessage("accepted");
    EXPECT_EQ(Unit(f).Surfaces->ConnectionLogMemo->Lines(),
              (std::vector<std::string>{"01/04/2026 12:00:09: Surface 1 accepted"}));
    f.GetValues();
    EXPECT_EQ(Unit(f).Ports->PortsListView->Cells(1, 1), "Sv8 Centre Upper");
    EXPECT_EQ(Unit(f).Ports->AverageTemperatureLabel->Caption(), "38");
    DiagnosticsPanelCommand(0, 0, false);
    Application().ProcessMessages();
    EXPECT_FALSE(SurfaceConnectionLogProc());
    SetLocalTimeNowProc(clock);
}

// Every rack with channels has its row on the Audio I/O page; a touch below the scroller's
// knob pages the grid down, and the next refresh keeps it there. The Optocore page shows the
// first loop's devices, the second loop's only while the console uses it.
TEST_F(DiagnosticsPanelPages, TheRacksGridPagesByTouchAndTheLoopGridsShowTheirDevices) {
    for (int32_t r = 1; r < RackCount; ++r) {
        Rack(r).Kind = 10;
        Rack(r).PortCode = static_cast<uint8_t>(r <= 8 ? r : 0);
        Rack(r).StreamCode = 56;
    }
    Rack(7).StreamCode = 0;
    DiagnosticsConsole().OptocoreInUse = true;
    IOServices().OptocoreDevices[0][4].DeviceCode = 49;
    IOServices().OptocoreDevices[0][4].ID = 4;
    IOServices().OptocoreDevices[0][4].Flags = 0x03;
    IOServices().OptocoreDevices[1][1].DeviceCode = 65;
    IOServices().OptocoreDevices[1][1].ID = 1;
    IOServices().OptocoreDevices[1][1].Flags = 0x01;
    IOServices().OptocoreUsesLoop2 = false;
    TDiagnosticsForm& f = Open();
    tDiagnosticsPagesUnit& unit = Unit(f);
    ShowPage(f, f.IOSheet);
    f.GetValues();
    TStringGrid& grid = *unit.IO->IOGrid;
    ASSERT_EQ(grid.RowCount(), RackCount);
    EXPECT_EQ(grid.Cells(1, 3), "m3");
    EXPECT_EQ(grid.Cells(3, 3), "56");
    EXPECT_EQ(grid.Cells(3, 7), "");   // no channels: cleared
    EXPECT_EQ(grid.Cells(1, 9), "");
    EXPECT_EQ(grid.Cells(3, 9), "56");
    ASSERT_EQ(grid.TopRow(), 1);
    tVScroller32& scroller = *unit.IO->IOScroller;
    const TPoint below{scroller.ClientOrigin().X - f.ClientOrigin().X + scroller.Width() / 2,
                       scroller.ClientOrigin().Y - f.ClientOrigin().Y + scroller.Height() - 4};
    SimulateTouch(f, TTouchAction::Down, below.X, below.Y);
    SimulateTouch(f, TTouchAction::Up, below.X, below.Y);
    Application().ProcessMessages();
    const int32_t paged = grid.TopRow();
    EXPECT_GT(paged, 1);
    EXPECT_EQ(scroller.Value(), paged);
    f.GetValues();
    EXPECT_EQ(grid.TopRow(), paged);

    ASSERT_TRUE(unit.Optocore);
    EXPECT_EQ(unit.Optocore->OptoAGrid->Cells(0, 1), "05");
    EXPECT_EQ(unit.Optocore->OptoAGrid->Cells(1, 1), "ZX rack!");
    EXPECT_EQ(unit.Optocore->OptoAGrid->Cells(6, 1), "OK");
    EXPECT_EQ(unit.Optocore->OptoBGrid->Cells(1, 1), "");
    IOServices().OptocoreUsesLoop2 = true;
    f.GetValues();
    EXPECT_EQ(unit.Optocore->OptoBGrid->Cells(0, 1), "02");
    EXPECT_EQ(unit.Optocore->OptoBGrid->Cells(1, 1), "ZX eng!");
    EXPECT_EQ(unit.Optocore->OptoBGrid->Cells(6, 1), "err");
}

// The tick steps the hardware wheel and the quarter-frame readout while the Console page
// shows, and the audio wheel while the Engine page shows; a stopped engine rests the wheel.
TEST_F(DiagnosticsPanelPages, TheRunningWheelsAndTheQuarterFrameReadoutFollowTheTickOnTheirPages) {
    TDiagnosticsForm& f = Open();
    tDiagnosticsPagesUnit& unit = Unit(f);
    ShowPage(f, f.HardwareSheet);
    tIndicator32& hardware = *f.Indicator("HardwareWheel");
    tIndicator32& audio = *f.Indicator("AudioWheel");
    QuarterFrameCounter() = 41;
    unit.QFTimer->Fire();
    EXPECT_EQ(hardware.Value(), 0);
    EXPECT_EQ(f.Label("HardwareWheelLabel")->Caption(), "stopped");
    EXPECT_EQ(f.Label("TimecodeQFLabel")->Caption(), "42");

    DiagnosticsConsole().EngineRunning = true;
    std::vector<int32_t> steps;
    for (int i = 0; i < 9; ++i) {
        unit.QFTimer->Fire();
        steps.push_back(hardware.Value());
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
    EXPECT_EQ(hardware.GlyphIndex(), 1);
    EXPECT_EQ(f.Label("HardwareWheelLabel")->Caption(), "running");
    EXPECT_EQ(f.Label("TimecodeQFLabel")->Caption(), "51");
    EXPECT_EQ(audio.Value(), 0);
    // Glyph 1 lights the spoke that points up.
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    const TPoint wheel{hardware.ClientOrigin().X - f.ClientOrigin().X, hardware.ClientOrigin().Y - f.ClientOrigin().Y};
    const TColor32 up = shot.Pixel(wheel.X + hardware.Width() / 2, wheel.Y + 4);
    EXPECT_GT(RedComponent(up), 200);
    EXPECT_LT(BlueComponent(up), 80);

    // The timer runs on while the page is touched: the checks count from what it left.
    ShowPage(f, f.AudioSheet);
    const int32_t resting = hardware.Value(), from = audio.Value();
    const std::string qf = f.Label("TimecodeQFLabel")->Caption();
    unit.QFTimer->Fire();
    unit.QFTimer->Fire();
    EXPECT_EQ(audio.Value(), (from % 8 + 1) % 8 + 1);
    EXPECT_EQ(f.Label("AudioWheelLabel")->Caption(), "running");
    EXPECT_EQ(hardware.Value(), resting);
    EXPECT_EQ(f.Label("TimecodeQFLabel")->Caption(), qf);
    DiagnosticsConsole().EngineRunning = false;
    unit.QFTimer->Fire();
    EXPECT_EQ(audio.Value(), 0);
    EXPECT_EQ(f.Label("AudioWheelLabel")->Caption(), "stopped");
    // The refresh shows the counter too.
    f.GetValues();
    EXPECT_EQ(f.Label("TimecodeQFLabel")->Caption(), std::to_string(QuarterFrameCounter()));
}

void PutRacks() {
    for (int32_t r = 1; r <= 12; ++r) {
        Rack(r).Kind = 10;
        Rack(r).PortCode = static_cast<uint8_t>(r <= 8 ? r : 0);
        Rack(r).StreamCode = 56;
    }
}

TRect ShownOn(const TStringGrid& G, int32_t From, int32_t To) {
    const int32_t frame = (G.Width() - G.ClientWidth()) / 2;
    TRect shown{};
    for (int32_t c = From; c <= To; ++c) {
        const TRect r = G.CellRect(c, 0);
        if (r.Right <= r.Left) continue;
        if (shown.Right <= shown.Left) shown = r;
        else shown.Right = r.Right;
    }
    shown.Right = std::min(shown.Right, G.ClientWidth());
    return {G.Left() + frame + shown.Left, G.Top() - 22, G.Left() + frame + shown.Right, G.Top() - 2};
}

// Over the racks' grid the card and supply headers stand over the part of their columns the
// grid shows, darkened button face with white text and frame; moving sideways through the
// grid by keyboard moves them with it.
TEST_F(DiagnosticsPanelPages, TheCardAndSupplyHeadersStandOverTheirColumnsAndFollowTheGridSideways) {
    PutRacks();
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.IOSheet);
    f.GetValues();
    tDiagnosticsIOPage& io = *Unit(f).IO;
    TStringGrid& g = *io.IOGrid;
    const char* captions[] = {"input cards", "output cards", "PSU A", "PSU B"};
    const std::pair<int32_t, int32_t> columns[] = {{5, 12}, {13, 20}, {21, 24}, {25, 28}};
    for (size_t i = 0; i < 4; ++i) {
        tPXLabel32& l = *io.HeaderLabels[i];
        EXPECT_EQ(l.Caption(), captions[i]);
        EXPECT_EQ(l.Color(), 0x484848u) << i;
        EXPECT_EQ(l.Font().Color(), TColor(clWhite)) << i;
        EXPECT_EQ(l.BorderColour1(), TColor(clWhite)) << i;
        EXPECT_EQ(l.BorderColour2(), TColor(clWhite)) << i;
    }
    const auto expectPlaced = [&](const char* When) {
        for (size_t i = 0; i < 4; ++i) {
            tPXLabel32& l = *io.HeaderLabels[i];
            const TRect want = ShownOn(g, columns[i].first, columns[i].second);
            const bool shown = want.Right > want.Left;
            EXPECT_EQ(l.Visible(), shown) << When << " " << i;
            if (shown) { EXPECT_EQ(l.BoundsRect(), want) << When << " " << i; }
        }
    };
    // The first slots show at the right of the grid; the supplies lie beyond it.
    ASSERT_GE(g.LeftCol(), 0);
    EXPECT_TRUE(io.HeaderLabels[0]->Visible());
    EXPECT_FALSE(io.HeaderLabels[3]->Visible());
    expectPlaced("at the left");

    for (int i = 0; i < IOGridColumns; ++i) SimulateKey(g, VK_RIGHT);
    Application().ProcessMessages();
    ASSERT_GT(g.LeftCol(), 12);
    EXPECT_FALSE(io.HeaderLabels[0]->Visible());
    EXPECT_TRUE(io.HeaderLabels[3]->Visible());
    expectPlaced("at the right");

    // The page as drawn, with the grid back at its left.
    for (int i = 0; i < IOGridColumns; ++i) SimulateKey(g, VK_LEFT);
    Application().ProcessMessages();
    expectPlaced("back at the left");
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    testsupport::ExpectMatchesReference(shot, testsupport::DiagnosticsPicturesFolder() + "AudioIOPage.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_DIAGNOSTICS_PICTURES");
}

// At 120 dots per inch the panel, the racks' grid and the loops' grids grow by a quarter, the
// scrollers stay beside their grids and the headers over their columns; at 96 nothing moves.
TEST_F(DiagnosticsPanelPages, AtAnotherScreenDensityThePanelAndItsGridsAreScaled) {
    PutRacks();
    DiagnosticsConsole().OptocoreInUse = true;
    {
        TDiagnosticsForm& f = Open();
        EXPECT_EQ(f.ClientWidth(), 660);
        EXPECT_EQ(Unit(f).IO->IOGrid->ColWidths(0), 90);
        DiagnosticsPanelCommand(0, 0, false);
        Application().ProcessMessages();
    }
    struct tDensity {
        tDensity() { TouchServices().PixelsPerInch = 120; }
        ~tDensity() { TouchServices().PixelsPerInch = 96; }
    } density;
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.IOSheet);
    f.GetValues();
    EXPECT_EQ(f.ClientWidth(), 825);
    tDiagnosticsPagesUnit& unit = Unit(f);
    TStringGrid& g = *unit.IO->IOGrid;
    EXPECT_EQ(g.ColWidths(0), 113);
    EXPECT_EQ(g.ColWidths(5), 78);
    EXPECT_EQ(g.ColWidths(21), 50);
    EXPECT_EQ(g.DefaultRowHeight(), 30);
    EXPECT_EQ(g.RowHeights(0), 30);
    EXPECT_EQ(g.RowHeights(3), 30);
    const tVScroller32& s = *unit.IO->IOScroller;
    EXPECT_EQ(s.Left(), g.Left() + g.Width());
    EXPECT_EQ(s.Top(), g.Top());
    EXPECT_EQ(s.Height(), g.Height());
    EXPECT_EQ(s.PageSize(), g.VisibleRowCount());
    const tPXLabel32& input = *unit.IO->HeaderLabels[0];
    EXPECT_EQ(input.Left(), g.Left() + (g.Width() - g.ClientWidth()) / 2 + g.CellRect(5, 0).Left);
    EXPECT_EQ(input.Top() + input.Height(), g.Top() - 2);
    ASSERT_TRUE(unit.Optocore);
    for (TStringGrid* loop : {unit.Optocore->OptoAGrid, unit.Optocore->OptoBGrid}) {
        EXPECT_EQ(loop->ColWidths(1), 138);
        EXPECT_EQ(loop->DefaultRowHeight(), 30);
    }
    EXPECT_EQ(unit.Optocore->OptoBScroller->Left(),
              unit.Optocore->OptoBGrid->Left() + unit.Optocore->OptoBGrid->Width());
    // The sheets still fill the page control below its tabs.
    EXPECT_EQ(f.IOSheet->Top(), TPageControl::TabHeight);
    EXPECT_EQ(f.IOSheet->Width(), f.PageControl->Width());
    EXPECT_EQ(f.IOSheet->Height(), f.PageControl->Height() - TPageControl::TabHeight);
}

// A press on the Logging page's commands memo gives it the keyboard; a press on a header edit
// does not move the keyboard here.
TEST_F(DiagnosticsPanelPages, APressOnTheCommandsMemoGivesItTheKeyboard) {
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    tDiagnosticsLoggingPage& page = *Unit(f).Logging;
    const TPoint edit = CentreIn(f, *page.LogHeaderEdit2);
    SimulateTouch(f, TTouchAction::Down, edit.X, edit.Y);
    SimulateTouch(f, TTouchAction::Up, edit.X, edit.Y);
    Application().ProcessMessages();
    EXPECT_FALSE(page.CommandsMemo->Focused());
    const TPoint memo = CentreIn(f, *page.CommandsMemo);
    SimulateTouch(f, TTouchAction::Down, memo.X, memo.Y);
    Application().ProcessMessages();
    EXPECT_TRUE(page.CommandsMemo->Focused());
    SimulateTouch(f, TTouchAction::Up, memo.X, memo.Y);
    Application().ProcessMessages();
}

// A double click on an FPGA's temperature readout stores 254 as its temperature, with the
// extended diagnostics only.
TEST_F(DiagnosticsPanelPages, ADoubleClickOnAnFPGATemperatureStores254WithTheExtendedDiagnostics) {
    for (const bool extended : {true, false}) {
        DiagnosticsConsole().ExtendedDiagnostics = extended;
        EngineReceiveState().Temperatures = {0, 40, 41, 42, 43, 44};
        TDiagnosticsForm& f = Open();
        ShowPage(f, f.AudioSheet);
        const TControl& readout = *f.Label("FPGATemp2");
        SimulateMouse(*f.AudioSheet, TMouseAction::DoubleClick, mbLeft, readout.Left() + readout.Width() / 2,
                      readout.Top() + readout.Height() / 2);
        Application().ProcessMessages();
        EXPECT_EQ(EngineReceiveState().Temperatures, (std::array<int32_t, 6>{0, 40, extended ? 254 : 41, 42, 43, 44}))
            << extended;
        DiagnosticsPanelCommand(0, 0, false);
        Application().ProcessMessages();
    }
}

// "Export Audio_Controllers" shows only with the controller-export switch; a touch exports the
// channel type definitions and the button goes back.
TEST_F(DiagnosticsPanelPages, TheControllerExportShowsWithItsSwitchAndExportsByTouch) {
    {
        TDiagnosticsForm& f = Open();
        EXPECT_FALSE(Unit(f).Logging->ExportControllersButton->Visible());
        EXPECT_FALSE(Unit(f).Logging->MorseDiagsButton->Visible());
        DiagnosticsPanelCommand(0, 0, false);
        Application().ProcessMessages();
    }
    const std::filesystem::path folder = std::filesystem::path(Folder) / "export";
    std::filesystem::create_directories(folder);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    DiagnosticsConsole().ControllerExport = true;
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    tPXButton32& button = *Unit(f).Logging->ExportControllersButton;
    ASSERT_TRUE(button.Visible());
    testsupport::tMessageLines said;
    Tap(f, button);
    std::filesystem::current_path(old);
    EXPECT_EQ(button.Value(), 0);
    ASSERT_FALSE(said.Lines.empty());
    EXPECT_EQ(said.Lines.back(), "Exported 18 channel type definitions");
}

// The hidden "Morse Diags" switch sends engine message 32 with its state, and message 31 with
// 0 after it when it is switched on.
TEST_F(DiagnosticsPanelPages, TheMorseSwitchSendsItsStateAndTheStartMessage) {
    moduletest::tRecordingEngine engine;
    TDiagnosticsForm& f = Open();
    tDiagnosticsLoggingPage& page = *Unit(f).Logging;
    tUpwardOverride<tEngineServices> swap(&engine);
    page.MorseDiagsButton->SetValue(1);
    page.MorseDiagsButtonChange(page.MorseDiagsButton);
    EXPECT_TRUE(page.MorseDiags);
    page.MorseDiagsButton->SetValue(0);
    page.MorseDiagsButtonChange(page.MorseDiagsButton);
    EXPECT_FALSE(page.MorseDiags);
    std::vector<std::pair<uint16_t, uint32_t>> sent;
    for (const auto& m : engine.Messages) sent.emplace_back(m.Header.IDlo(), m.Value);
    EXPECT_EQ(sent, (std::vector<std::pair<uint16_t, uint32_t>>{{32, 1}, {31, 0}, {32, 0}}));
}

// Turned by touch, "Send 0..255" sends its value under the two header words typed "with
// header" and shows it; with both words 0 (empty, or not hexadecimal) nothing goes.
TEST_F(DiagnosticsPanelPages, TheSendRotarySendsItsValueUnderTheTypedHeaderWords) {
    moduletest::tRecordingEngine engine;
    TDiagnosticsForm& f = Open();
    ShowPage(f, f.LoggingSheet);
    tDiagnosticsLoggingPage& page = *Unit(f).Logging;
    tUpwardOverride<tEngineServices> swap(&engine);
    const auto turn = [&](int32_t Up) {
        const TPoint at = CentreIn(f, *page.SendRotary);
        SimulateTouch(f, TTouchAction::Down, at.X, at.Y);
        SimulateTouch(f, TTouchAction::Move, at.X, at.Y - Up);
        SimulateTouch(f, TTouchAction::Up, at.X, at.Y - Up);
        Application().ProcessMessages();
    };
    for (char c : std::string("nothing")) SendCharMessage(*page.SendHeaderEdit1, c);
    turn(20);
    ASSERT_GT(page.SendRotary->Value(), 0);
    EXPECT_TRUE(engine.Messages.empty());
    EXPECT_EQ(page.SendValueLabel->Caption(), "");

    page.SendHeaderEdit1->SetText("");
    for (char c : std::string("0x0c120005")) SendCharMessage(*page.SendHeaderEdit1, c);
    for (char c : std::string("$30002")) SendCharMessage(*page.SendHeaderEdit2, c);
    turn(30);
    const int32_t value = page.SendRotary->Value();
    ASSERT_FALSE(engine.Messages.empty());
    const auto& last = engine.Messages.back();
    EXPECT_EQ(std::make_tuple(last.Header.ID32(), last.Header.IDhi(), last.Value),
              std::make_tuple(0x0C120005u, 0x30002u, static_cast<uint32_t>(value)));
    EXPECT_EQ(page.SendValueLabel->Caption(), std::to_string(value));
}

}  // namespace

} // namespace zx::test_DiagnosticsPanelPagesTest
