// The diagnostics pages on a touch form's sheet, driven by touches and typed keys: the logging
// switches and engine message tools, the queue traces, the surfaces grid and its connection
// log, and the ports list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "links/EngineMessages.h"
#include "links/IODeviceManagers.h"
#include "platform/SysTime.h"
#include "settings/DiagnosticsBoards.h"
#include "settings/Diagnostics.h"
#include "settings/DiagnosticsLogging.h"
#include "settings/forms/DiagnosticsPages.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/MessageLines.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/settings/DiagnosticsTestSupport.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "ui/TouchForms.h"

namespace zx::test_DiagnosticsPagesTest {

namespace {

// A touch form with one sheet, as the panel hands its pages one.
class tHost : public TTouchForm {
public:
    explicit tHost(TComponent* AOwner) : TTouchForm(AOwner) {
        SetBounds(0, 0, 900, 640);
        Sheet = Make<TPanel>(this);
        Sheet->SetParent(this);
        Sheet->SetBounds(0, 0, 900, 640);
        Sheet->BevelOuter = bvNone;
        Sheet->SetColor(0x282828);
    }
    TPanel* Sheet = nullptr;
};

class DiagnosticsPages : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Initialize();
        Host = CreateForm<tHost>(nullptr);
        Host->Show();
    }
    void TearDown() override {
        Host->Free();
        MainThreadQueue().Drain();
        ResetAllUnits();
    }
    void TapOn(const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateTouch(*Host, TTouchAction::Down, x, y);
        SimulateTouch(*Host, TTouchAction::Up, x, y);
    }
    void Type(TWinControl& W, const std::string& Text) {
        for (char c : Text) SendCharMessage(W, c);
    }
    tHost* Host = nullptr;
};

// ---- Logging page ----

TEST_F(DiagnosticsPages, TheTemperatureLogAndRemoteDevicesButtonsSwitchByTouch) {
    tDiagnosticsLoggingPage page(Host, *Host->Sheet, [this](TObject* S) { Host->CommandButtonChange(S); });
    TapOn(*page.TemperatureLogButton);
    EXPECT_TRUE(DiagnosticsLogState().TemperatureLogOn);
    TapOn(*page.TemperatureLogButton);
    EXPECT_FALSE(DiagnosticsLogState().TemperatureLogOn);
    TapOn(*page.RemoteDevicesButton);
    EXPECT_TRUE(IODeviceManager().LogMessages);
}

// The header edits as typed: "$" or "0x" hexadecimal, a type below 0x10000 moved to the high
// half; off clears the filter; the button is lit while a word is set.
TEST_F(DiagnosticsPages, SpecificMessageTakesTheFilterFromTheTypedHeaders) {
    tDiagnosticsLoggingPage page(Host, *Host->Sheet, [this](TObject* S) { Host->CommandButtonChange(S); });
    Type(*page.LogHeaderEdit1, "$0C12");
    Type(*page.LogHeaderEdit2, "0x00050003");
    TapOn(*page.SpecificMessageButton);
    const tEngineHeader& w = EngineMessageState().EngineLogWatch;
    EXPECT_EQ(w.ID32(), 0x0C120000u);
    EXPECT_EQ(w.IDhi(), 0x00050003u);
    EXPECT_EQ(page.SpecificMessageButton->Value(), 1);
    TapOn(*page.SpecificMessageButton);
    EXPECT_EQ(w.ID32(), 0u);
    EXPECT_EQ(w.IDhi(), 0u);
    EXPECT_EQ(page.SpecificMessageButton->Value(), 0);
    // Text that is no hexadecimal gives no filter: the button stays dark.
    page.LogHeaderEdit1->SetText("");
    page.LogHeaderEdit2->SetText("");
    Type(*page.LogHeaderEdit1, "12");
    TapOn(*page.SpecificMessageButton);
    EXPECT_EQ(page.SpecificMessageButton->Value(), 0);
}

TEST_F(DiagnosticsPages, AStoredFilterShowsInTheHeaderEditsAndTheSwitchesLightTheButtons) {
    EngineMessageState().EngineLogWatch.SetID32(0x0C120000);
    EngineMessageState().EngineLogWatch.SetIDhi(0x3);
    testsupport::tMessageLines said;
    DiagnosticsLogCommand(dcLogSurfaceObjects, 0, false, 1);
    tDiagnosticsLoggingPage page(Host, *Host->Sheet, [this](TObject* S) { Host->CommandButtonChange(S); });
    EXPECT_EQ(page.LogHeaderEdit1->Text(), "0x0C120000");
    EXPECT_EQ(page.LogHeaderEdit2->Text(), "0x00000003");
    EXPECT_EQ(page.SpecificMessageButton->Value(), 1);
    EXPECT_EQ(page.ButtonOf(dcLogSurfaceObjects)->Value(), 1);
    EXPECT_EQ(page.ButtonOf(dcLogAudio)->Value(), 0);
    // "All Messages" and the audio "Include Meters" wait for audio logging; the surface one
    // follows SurfaceObject logging.
    EXPECT_FALSE(page.AllMessagesButton->Enabled());
    EXPECT_FALSE(page.AudioMetersButton->Enabled());
    EXPECT_TRUE(page.SurfaceMetersButton->Enabled());
    DiagnosticsLogCommand(dcLogAudio, 0, false, 1);
    page.UpdateButtons();
    EXPECT_TRUE(page.AllMessagesButton->Enabled());
    EXPECT_EQ(page.ButtonOf(dcLogAudio)->Value(), 1);
}

// ---- Queues page ----

// The eight traces after a second of quarter frames with loads on the surface links and the
// engine queues: the reviewed picture of the page.
TEST_F(DiagnosticsPages, TheQueueTracesLookAsDesigned) {
    diagtest::tFakeMessenger& a = diagtest::PutSurface(0, true);
    diagtest::tFakeMessenger& b = diagtest::PutSurface(1, true);
    tDiagnosticsQueuesPage page(Host, *Host->Sheet, true);
    tDiagnosticsPanelValues values;
    for (uint32_t qf = 1; qf <= 400; ++qf) {
        a.ReceiveFill = static_cast<uint8_t>((qf * 3) % 256);
        a.SendFill = static_cast<uint8_t>(qf % 64 == 0 ? 255 : 10);
        b.SendFill = static_cast<uint8_t>(qf > 300 ? 220 : 0);
        page.StoreTraces(values, qf);
        if (qf % 40 == 0) page.DisplayTraces();
    }
    page.GetEngineQueueSizes();
    EXPECT_EQ(page.FromSurfaceLabel->Caption(), std::to_string((400 * 3) % 256) + ", 0, ");
    EXPECT_EQ(page.ToSurfaceLabel->Caption(), "10, 220, ");
    EXPECT_EQ(page.EngineQueueLabel->Caption(), "in 0 out 0");
    EXPECT_EQ(page.Traces[1]->DrawPos, page.Traces[1]->Width());
    Host->PaintNow();
    const TBitmap32 shot = Host->Snapshot();
    testsupport::ExpectMatchesReference(shot, testsupport::DiagnosticsPicturesFolder() + "QueuesPage.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_DIAGNOSTICS_PICTURES");
}

// ---- Surfaces page ----

TEST_F(DiagnosticsPages, TheSurfacesGridLooksAsDesigned) {
    diagtest::PutSurface(0, true, 89, 0x0203, 45);
    diagtest::PutSurface(1, false, 87, 0, 0);
    VIDODBoards() = std::make_unique<std::vector<std::unique_ptr<tVIDODBoard>>>(4);
    auto& boards = *VIDODBoards();
    boards[1] = std::make_unique<tVIDODBoard>(tVIDODBoard{true, false, 1, "10.0.0.51", "v1.2", 5.0f, 47.4f, 30, 990});
    boards[3] = std::make_unique<tVIDODBoard>(tVIDODBoard{false, true, 3, "", "", 0, 0, 0, 0});
    tDiagnosticsSurfacesPage page(Host, *Host->Sheet, true);
    page.FillSurfacesGrid(1000);
    EXPECT_EQ(page.SurfaceStatusGrid->Cells(8, 2), "ERR");
    EXPECT_EQ(page.SurfaceStatusGrid->Cells(11, 2), "30%");
    // The group headers stand over their columns, just above the grid.
    const TStringGrid& g = *page.SurfaceStatusGrid;
    EXPECT_EQ(page.GroupHeaders[0]->Left(), g.Left() + 1 + g.ColWidths(0) + g.ColWidths(1) + 2 * g.GridLineWidth());
    EXPECT_EQ(page.GroupHeaders[0]->Top() + page.GroupHeaders[0]->Height(), g.Top() - 2);
    int32_t width = 0;
    for (int32_t c = 0; c < g.ColCount(); ++c) width += g.ColWidths(c) + g.GridLineWidth();
    EXPECT_EQ(g.Width(), width + 2);
    Host->PaintNow();
    const TBitmap32 shot = Host->Snapshot();
    testsupport::ExpectMatchesReference(shot, testsupport::DiagnosticsPicturesFolder() + "SurfacesPage.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_DIAGNOSTICS_PICTURES");
}

// A surface link's connection log line reaches the visible log with the date and time; once
// the page is gone the link's hook is as it was.
TEST_F(DiagnosticsPages, TheConnectionLogTakesTheLinksLinesWhileThePageExists) {
    const auto old = SetLocalTimeNowProc([] { return TLocalTime{2026, 2, 3, 4, 5, 6, 0}; });
    diagtest::tFakeMessenger& link = diagtest::PutSurface(0, true, 89);
    link.Name = "Surface 1";
    {
        tDiagnosticsSurfacesPage page(Host, *Host->Sheet, false);
        link.LogMessage("connected");
        EXPECT_EQ(page.ConnectionLogMemo->Lines(), (std::vector<std::string>{"03/02/2026 04:05:06: Surface 1 connected"}));
        page.ConnectionLogMemo->SetVisible(false);
        link.LogMessage("lost");
        EXPECT_EQ(page.ConnectionLogMemo->LineCount(), 1);
    }
    EXPECT_FALSE(SurfaceConnectionLogProc());
    link.LogMessage("after");   // nothing listens: no crash
    SetLocalTimeNowProc(old);
}

// ---- Ports list ----

TEST_F(DiagnosticsPages, ThePortsListShowsEachLinkAndTheAverageTemperature) {
    diagtest::PutSurface(0, true, 89, 0, 40).DualStatus = 0x21;
    diagtest::PutSurface(2, true, 88, 0, 44);
    tDiagnosticsPortsList list(Host, *Host->Sheet, 8, 8);
    list.FillPortsListView(false);
    const TStringGrid& v = *list.PortsListView;
    EXPECT_EQ(v.Cells(0, 0), "port");
    EXPECT_EQ(v.Cells(6, 0), "temp");
    EXPECT_EQ(v.Cells(0, 1), "0");
    EXPECT_EQ(v.Cells(0, 8), "");
    EXPECT_EQ(v.Cells(1, 1), "Sv8 Centre Upper");
    EXPECT_EQ(v.Cells(4, 1), "act");
    EXPECT_EQ(v.Cells(5, 1), "con");
    EXPECT_EQ(v.Cells(1, 2), "");
    EXPECT_EQ(v.Cells(6, 3), "44");
    EXPECT_EQ(list.AverageTemperatureLabel->Caption(), "42");
    // A link that goes away leaves its row empty at the next fill.
    SurfaceMessengers()[2].reset();
    list.FillPortsListView(false);
    EXPECT_EQ(v.Cells(1, 3), "");
    EXPECT_EQ(v.Cells(6, 3), "");
}

} // namespace

} // namespace zx::test_DiagnosticsPagesTest
