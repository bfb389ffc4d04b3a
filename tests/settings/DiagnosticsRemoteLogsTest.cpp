// The diagnostics panel's remote protocol log buttons wired as the program is, driven by
// touches on the panel's Logging page: the remote GUI server's log window, the remote library
// hub window, the remote devices' logging and the Flutter hub button (no such hub here); and
// the server's log window itself, its switch clicked and its log following the server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/forms/RemoteDLLHub.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals.h"
#include "links/IODeviceManagers.h"
#include "links/MeterRemoteCalls.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "platform/widgets/Input.h"
#include "settings/Diagnostics.h"
#include "settings/RemoteGUIServer.h"
#include "settings/forms/DiagnosticsForm.h"
#include "settings/forms/DiagnosticsPageUnit.h"
#include "settings/forms/DiagnosticsRemoteLogs.h"
#include "settings/forms/RemoteGUIServerForm.h"
#include "tests/LogCaptureSupport.h"
#include "tests/links/LinkTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"

namespace zx::test_DiagnosticsRemoteLogsTest {

namespace {

using namespace zx::mainunittest;
using namespace zx::settingstest;
using testsupport::WaitUntil;

// The line the server logs for console command 1700/12, index 3, value 65537, to its first
// client: client 00, size 26, type 01, ChannelType..Parameter 06 a4 00 00 0c (section 1700 is
// 06 a4, sub-ID 12 is 00 0c), then the data word at 16 as hex and as a float.
constexpr char CommandLine[] = "Send: 00  000026  01  06 a4 00 00 0c  00010001 (0.000000)";

class DiagnosticsRemoteLogs : public settingstest::DiagnosticsPanelFixture {
protected:
    void SetUp() override {
        DiagnosticsPanelFixture::SetUp();
        DiagnosticsConsole().ExtendedDiagnostics = true;
    }
    void TearDown() override {
        DiagnosticsPanelCommand(0, 0, false);
        if (TRemoteDLLHubForm* hub = RemoteDLLHubForm()) hub->Free();
        if (TRemoteGUIServerForm* w = RemoteGUIServerForm()) w->Free();
        StopRemoteGUIServer();
        Application().ProcessMessages();
        MainFormFixture::TearDown();
    }
    static void StartServer() { ASSERT_TRUE(StartRemoteGUIServer("127.0.0.1", 0)); }
    // The remote library's hub exists (its window made, then hidden).
    static void MakeHub() {
        TRemoteDLLHubForm* hub = ShowRemoteDLLHubForm(nullptr);
        ASSERT_NE(hub, nullptr);
        hub->Hide();
    }
    // The panel on its Logging page, when it has one.
    static TDiagnosticsForm& Open() {
        TDiagnosticsForm& f = DiagnosticsPanelFixture::Open();
        TapTabOf(f, f.LoggingSheet);
        return f;
    }
    static tDiagnosticsRemoteLogs& Unit(TDiagnosticsForm& F) {
        tDiagnosticsRemoteLogs* u = DiagnosticsRemoteLogsOf(F);
        EXPECT_NE(u, nullptr);
        return *u;
    }
    static void Click(TControl& C) {
        SimulateMouse(C, TMouseAction::Down, mbLeft, 6, C.Height() / 2);
        SimulateMouse(C, TMouseAction::Up, mbLeft, 6, C.Height() / 2);
        Application().ProcessMessages();
    }
    // A client on 127.0.0.1, so that the server sends (and logs) what it is given.
    void Connect(tTcpSocket& Client) {
        tRemoteGUIServer& s = *RemoteGUIServer();
        ASSERT_TRUE(Client.Connect("127.0.0.1", s.LocalPort(), 1000));
        ASSERT_TRUE(WaitUntil([&] { return s.Clients.size() == 1; }));
    }
    static void SendCommand() {
        RemoteClientCalls().RemoteSendControlMessage(1700, 12, 3, 65537);
        MainThreadQueue().Drain();
        Application().ProcessMessages();
    }
    static bool Showing(const TControl* C) { return C && C->Visible(); }
};

// What shows at the panel's creation by which of the two objects exist: the label and both
// buttons with both, a button of its own with one, the library's in the forwarding's place.
TEST_F(DiagnosticsRemoteLogs, TheButtonsShowByWhichRemoteObjectsExist) {
    struct tCase {
        bool Server, Hub;
        bool Label, GUIShown;
        std::string GUICaption;
        bool DLLShown;
        std::string DLLCaption;
        bool DLLInGUIPlace;
    };
    const std::vector<tCase> cases = {
        {true, true, true, true, "GUI", true, "DLL", false},
        {true, false, false, true, "Remote GUI", false, "", false},
        {false, true, false, false, "", true, "Remote DLL", true},
        {false, false, false, false, "", false, "", false},
    };
    for (const tCase& c : cases) {
        const std::string name = std::string(c.Server ? "server" : "no server") + (c.Hub ? ", hub" : ", no hub");
        if (c.Server) StartServer();
        if (c.Hub) MakeHub();
        tDiagnosticsRemoteLogs& u = Unit(Open());
        EXPECT_EQ(Showing(u.RemoteLogsLabel), c.Label) << name;
        EXPECT_EQ(u.RemoteLogsLabel->Caption(), "Remote protocol logs") << name;
        EXPECT_EQ(Showing(u.RemoteGUIButton), c.GUIShown) << name;
        if (c.GUIShown) { EXPECT_EQ(u.RemoteGUIButton->Caption(), c.GUICaption) << name; }
        EXPECT_EQ(Showing(u.RemoteDLLButton), c.DLLShown) << name;
        if (c.DLLShown) { EXPECT_EQ(u.RemoteDLLButton->Caption(), c.DLLCaption) << name; }
        if (c.DLLShown) { EXPECT_EQ(u.RemoteDLLButton->Top() == u.RemoteGUIButton->Top(), c.DLLInGUIPlace) << name; }
        EXPECT_TRUE(Showing(u.FlutterHubButton)) << name;
        EXPECT_EQ(u.FlutterHubButton->Caption(), "Flutter_Hub") << name;
        DiagnosticsPanelCommand(0, 0, false);
        Application().ProcessMessages();
        if (TRemoteDLLHubForm* hub = RemoteDLLHubForm()) hub->Free();
        StopRemoteGUIServer();
    }
}

// "GUI" shows and hides the server's log window, "DLL" the hub window (hidden, it stays made);
// each button is lit while its window shows, also after the window was closed elsewhere.
TEST_F(DiagnosticsRemoteLogs, GUIAndDLLShowAndHideTheirWindowsByTouch) {
    StartServer();
    MakeHub();
    TDiagnosticsForm& f = Open();
    tDiagnosticsRemoteLogs& u = Unit(f);
    ASSERT_EQ(RemoteGUIServerForm(), nullptr);

    Tap(f, *u.RemoteGUIButton);
    ASSERT_NE(RemoteGUIServerForm(), nullptr);
    EXPECT_TRUE(RemoteGUIServerForm()->Visible());
    EXPECT_EQ(RemoteGUIServerForm()->Caption(), "Remote GUI Server");
    EXPECT_EQ(u.RemoteGUIButton->Value(), 1);
    Tap(f, *u.RemoteGUIButton);
    ASSERT_NE(RemoteGUIServerForm(), nullptr);
    EXPECT_FALSE(RemoteGUIServerForm()->Visible());
    EXPECT_EQ(u.RemoteGUIButton->Value(), 0);

    Tap(f, *u.RemoteDLLButton);
    ASSERT_NE(RemoteDLLHubForm(), nullptr);
    EXPECT_TRUE(RemoteDLLHubForm()->Visible());
    EXPECT_EQ(u.RemoteDLLButton->Value(), 1);
    Tap(f, *u.RemoteDLLButton);
    ASSERT_NE(RemoteDLLHubForm(), nullptr);
    EXPECT_FALSE(RemoteDLLHubForm()->Visible());
    EXPECT_EQ(u.RemoteDLLButton->Value(), 0);

    // Shown, then closed by its own close button: the panel's refresh turns the button dark,
    // and the next touch makes the window again.
    Tap(f, *u.RemoteGUIButton);
    ASSERT_NE(RemoteGUIServerForm(), nullptr);
    RemoteGUIServerForm()->Close();
    Application().ProcessMessages();
    EXPECT_EQ(RemoteGUIServerForm(), nullptr);
    f.GetValues();
    EXPECT_EQ(u.RemoteGUIButton->Value(), 0);
    Tap(f, *u.RemoteGUIButton);
    ASSERT_NE(RemoteGUIServerForm(), nullptr);
    EXPECT_TRUE(RemoteGUIServerForm()->Visible());

    // The server gone, the button acts no more and stays dark.
    RemoteGUIServerForm()->Hide();
    StopRemoteGUIServer();
    f.GetValues();
    Tap(f, *u.RemoteGUIButton);
    EXPECT_FALSE(RemoteGUIServerForm() && RemoteGUIServerForm()->Visible());
    EXPECT_EQ(u.RemoteGUIButton->Value(), 0);
}

// A loaded library counts as present before its hub window is made: the first touch makes it.
TEST_F(DiagnosticsRemoteLogs, TheLoadedLibrarysButtonMakesItsHubWindow) {
    RemoteLibState().RemoteLibLoaded = true;
    TDiagnosticsForm& f = Open();
    tDiagnosticsRemoteLogs& u = Unit(f);
    EXPECT_TRUE(u.RemoteDLLButton->Visible());
    EXPECT_EQ(u.RemoteDLLButton->Caption(), "Remote DLL");
    ASSERT_EQ(RemoteDLLHubForm(), nullptr);
    Tap(f, *u.RemoteDLLButton);
    ASSERT_NE(RemoteDLLHubForm(), nullptr);
    EXPECT_TRUE(RemoteDLLHubForm()->Visible());
    EXPECT_EQ(RemoteDLLHubForm()->DLLStatusLabel->Caption(), "Loaded");
    EXPECT_EQ(u.RemoteDLLButton->Value(), 1);
    RemoteLibState().RemoteLibLoaded = false;
}

// The console has no Flutter hub: the button makes no window, says nothing and stays dark.
// "Remote Devices" switches the remote devices' logging either way.
TEST_F(DiagnosticsRemoteLogs, FlutterHubDoesNothingAndRemoteDevicesSwitchesTheDevicesLogging) {
    TDiagnosticsForm& f = Open();
    tDiagnosticsRemoteLogs& u = Unit(f);
    const int32_t mainOwned = Form->ComponentCount(), appOwned = Application().ComponentCount();
    testsupport::tLogCapture log;
    Tap(f, *u.FlutterHubButton);
    Tap(f, *u.FlutterHubButton);
    EXPECT_EQ(u.FlutterHubButton->Value(), 0);
    EXPECT_EQ(Form->ComponentCount(), mainOwned);
    EXPECT_EQ(Application().ComponentCount(), appOwned);
    EXPECT_TRUE(log.LinesEndingWith("").empty());

    tDiagnosticsPagesUnit* pages = DiagnosticsPagesOf(f);
    ASSERT_TRUE(pages && pages->Logging);
    tPXButton32* button = pages->Logging->RemoteDevicesButton;
    ASSERT_FALSE(IODeviceManager().LogMessages);
    Tap(f, *button);
    EXPECT_TRUE(IODeviceManager().LogMessages);
    Tap(f, *button);
    EXPECT_FALSE(IODeviceManager().LogMessages);
}

// Without the Logging page (no extended diagnostics) the unit makes nothing.
TEST_F(DiagnosticsRemoteLogs, APanelWithoutItsLoggingPageHasNoRemoteButtons) {
    DiagnosticsConsole().ExtendedDiagnostics = false;
    StartServer();
    CommandList().Execute(DiagnosticsCommandSection, dcPanel, 0, 1, false);
    ASSERT_NE(DiagnosticsForm(), nullptr);
    tDiagnosticsRemoteLogs& u = Unit(*DiagnosticsForm());
    EXPECT_EQ(u.RemoteGUIButton, nullptr);
    EXPECT_EQ(u.FlutterHubButton, nullptr);
    DiagnosticsForm()->GetValues();
}

// The log window: its switch, clicked, turns the server's logging on and off; the log shows
// each line the server logs, keeps them when hidden and shown again, and follows a server
// started anew.
TEST_F(DiagnosticsRemoteLogs, TheServerWindowsSwitchAndLogFollowTheServer) {
    StartServer();
    tTcpSocket client;
    Connect(client);
    TDiagnosticsForm& f = Open();
    Tap(f, *Unit(f).RemoteGUIButton);
    TRemoteGUIServerForm* w = RemoteGUIServerForm();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->LoggingCheckBox->Checked());
    EXPECT_EQ(w->LogMemo->LineCount(), 0);

    Click(*w->LoggingCheckBox);
    EXPECT_TRUE(RemoteGUIServer()->Logging());
    SendCommand();
    EXPECT_EQ(w->LogMemo->Lines(), (std::vector<std::string>{CommandLine}));
    Click(*w->LoggingCheckBox);
    EXPECT_FALSE(RemoteGUIServer()->Logging());
    SendCommand();
    EXPECT_EQ(w->LogMemo->LineCount(), 1);

    // Hidden and shown again from the panel: the lines are still there.
    Tap(f, *Unit(f).RemoteGUIButton);
    Tap(f, *Unit(f).RemoteGUIButton);
    EXPECT_EQ(w->LogMemo->Lines(), (std::vector<std::string>{CommandLine}));
    EXPECT_FALSE(w->LoggingCheckBox->Checked());

    // A new server, logging from the start: the window shows its empty log, then its lines.
    Tap(f, *Unit(f).RemoteGUIButton);
    client.Close();
    StopRemoteGUIServer();
    StartServer();
    RemoteGUIServer()->SetLogging(true);
    tTcpSocket second;
    Connect(second);
    Tap(f, *Unit(f).RemoteGUIButton);
    EXPECT_TRUE(w->LoggingCheckBox->Checked());
    EXPECT_EQ(w->LogMemo->LineCount(), 0);
    SendCommand();
    EXPECT_EQ(w->LogMemo->Lines(), (std::vector<std::string>{CommandLine}));
}

// At the server's limit the window drops its oldest line as the server's log does.
TEST_F(DiagnosticsRemoteLogs, TheServerWindowKeepsWhatTheServersLogKeeps) {
    StartServer();
    ShowRemoteGUIServerForm(true);
    TRemoteGUIServerForm* w = RemoteGUIServerForm();
    ASSERT_NE(w, nullptr);
    tRemoteGUIServer& s = *RemoteGUIServer();
    for (size_t i = 0; i <= RemoteGUILogLines; ++i) {
        s.LastLogLine = "line " + std::to_string(i);
        s.LogTextMessage();
    }
    const std::vector<std::string> lines = w->LogMemo->Lines();
    ASSERT_EQ(lines.size(), RemoteGUILogLines);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "line " + std::to_string(RemoteGUILogLines));
    EXPECT_EQ(std::vector<std::string>(s.Log.begin(), s.Log.end()), lines);
}

} // namespace

} // namespace zx::test_DiagnosticsRemoteLogsTest
