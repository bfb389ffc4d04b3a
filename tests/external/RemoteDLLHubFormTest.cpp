// The remote hub window driven by touches: its controls at creation, the library loaded and
// unloaded from its button with the state and version shown, the log's levels, clearing,
// copying and scrolling, and the logging switches (off, suspended by a build, overridden).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/CorvexRemoteLib.h"
#include "external/RemoteDLLHub.h"
#include "external/forms/RemoteDLLHub.h"
#include "platform/SysTime.h"
#include "platform/Timers.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

namespace zx::test_RemoteDLLHubFormTest {

namespace {

using Lines = std::vector<std::string>;

class RemoteDLLHubFormTest : public zx::testing::TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        Forms.OnShowInformation = [this](const std::string& M, int32_t) { PopUps.push_back(M); };
    }
    // The window is freed and flushed while the touch fixture still stands, so the base TearDown
    // comes last. A test that never opened the hub skips the free.
    void TearDown() override {
        if (RemoteDLLHubForm()) RemoteDLLHubForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    // A tap is a press and a release at the button's centre. The flush afterwards lets the checks
    // that follow see the finished result.
    static void TapButton(tPXButton32& B) {
        SimulateTouch(B, TTouchAction::Down, B.Width() / 2, B.Height() / 2);
        SimulateTouch(B, TTouchAction::Up, B.Width() / 2, B.Height() / 2);
        Flush();
    }
    // Joins source, level and text of each row with spaces, as in "App ERROR overridden". Column 0
    // holds the time and is left out, so whole logs can be compared without fixing the clock.
    static Lines Rows(const TRemoteDLLHubForm& F) {
        Lines rows;
        for (int32_t r = 0; r < F.LogLines(); ++r)
            rows.push_back(F.LogGrid->Cells(1, r) + " " + F.LogGrid->Cells(2, r) + " " + F.LogGrid->Cells(3, r));
        return rows;
    }
    static bool Down(const tPXButton32* B) { return B->Value() != 0; }
    testsupport::tFormCallsDouble Forms;
    Lines PopUps;
};

TEST_F(RemoteDLLHubFormTest, TheControlsAtCreation) {
    TRemoteDLLHubForm* f = ShowRemoteDLLHubForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TitleLabel1->Caption(), "Remote DLL Hub");
    // Showing the form also makes it the view the hub code works with.
    EXPECT_EQ(RemoteHubView(), f);
    // Buttons and plain labels share one table because a button can be held through a tPXLabel32
    // pointer.
    struct tCaption {
        const tPXLabel32* Control;
        const char* Caption;
    } captions[] = {{f->DockButton, "DOCK"},
                    {f->LoadDLLButton, "Load DLL"},
                    {f->ButtonEnableLogging, "Enable_logging"},
                    {f->ButtonBlockLocalChanges, "Block local_changes"},
                    {f->ButtonLogBlocked, "Log blocked_updates"},
                    {f->ButtonLogUpdates, "Log updates"},
                    {f->LogOverrideButton, "Enable during_session build"},
                    {f->DLLStatusLabel, "Unloaded"},
                    {f->DLLVersionLabel, "n/a"},
                    {f->LoggingDisabledLabel, "Logging is disabled"},
                    {f->LogTitleLabel, "Remote library log"},
                    {f->ButtonClear, "CLEAR"},
                    {f->ButtonScroll, "SCROLL"},
                    {f->ButtonCopy, "COPY"},
                    {f->ButtonLogLevelError, "ERROR"},
                    {f->ButtonLogLevelWarn, "WARN"},
                    {f->ButtonLogLevelInfo, "INFO"},
                    {f->ButtonLogLevelDebug, "DEBUG"},
                    {f->ButtonLogLevelMessages, "MSGS"}};
    for (const tCaption& c : captions) EXPECT_EQ(c.Control->Caption(), c.Caption);
    EXPECT_EQ(f->DLLStatusLabel->Font().Color(), clRed);
    EXPECT_EQ(f->LoggingDisabledLabel->Font().Color(), clRed);
    EXPECT_FALSE(f->LoggingDisabledLabel->Visible());
    EXPECT_TRUE(f->LogGrid->Visible());
    EXPECT_EQ(f->LogGrid->ColCount(), 4);
    const int32_t widths[] = {52, 36, 45, 358};
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(f->LogGrid->ColWidths(c), widths[c]);
    EXPECT_TRUE(f->LogGrid->Options() & goRowSelect);
    // The tag is the log level its button selects, from 4 for ERROR down to 0 for MSGS. With all
    // five down at creation, no level is filtered out.
    const int32_t tags[] = {4, 3, 2, 1, 0};
    const tPXButton32* levels[] = {f->ButtonLogLevelError, f->ButtonLogLevelWarn, f->ButtonLogLevelInfo,
                                   f->ButtonLogLevelDebug, f->ButtonLogLevelMessages};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(levels[i]->Tag, tags[i]);
        EXPECT_TRUE(Down(levels[i]));
    }
    EXPECT_TRUE(Down(f->ButtonBlockLocalChanges));
    EXPECT_TRUE(Down(f->ButtonScroll));
    EXPECT_FALSE(Down(f->ButtonLogBlocked));
    EXPECT_EQ(f->ControllerReleaseTimer->Interval(), 10u);
    // The timer has its interval from the start but is not yet running.
    EXPECT_FALSE(f->ControllerReleaseTimer->Enabled());
    EXPECT_EQ(TRemoteDLLHubForm::TCPServerPort, 2070);
    EXPECT_TRUE(f->RemoteStart);
}

TEST_F(RemoteDLLHubFormTest, TheLibraryIsLoadedAndUnloadedByTouchAndItsLogShown) {
    externaltest::tRemoteStandIn standIn;
    standIn.SetVersionInfo(5, 2, 0, 117);
    TRemoteDLLHubForm* f = ShowRemoteDLLHubForm();
    TapButton(*f->LoadDLLButton);
    EXPECT_TRUE(RemoteLibState().RemoteLibLoaded);
    EXPECT_EQ(f->DLLStatusLabel->Caption(), "Loaded");
    EXPECT_EQ(f->DLLStatusLabel->Font().Color(), clLime);
    EXPECT_EQ(f->LoadDLLButton->Caption(), "Unload DLL");
    EXPECT_EQ(f->DLLVersionLabel->Caption(), "5.2.0.117");
    // Four rows: the third is one string split over two source lines. The comparison is exact, so
    // an extra or reordered log line while loading fails here.
    EXPECT_EQ(Rows(*f), (Lines{"App DEBUG Loading Remote DLL, version 5.2.0.117",
                               "App DEBUG Registered remote interface, created callbacks",
                               "App DEBUG Sending AB change, store = 0, cached = 0, primary = false, source = "
                               "TRemoteDLLHubForm.CheckABStatus",
                               "App DEBUG Remote library loaded"}));
    // Rows count from 0, so the last of the four is row 3.
    EXPECT_EQ(f->LogGrid->Row(), 3);   // scrolled to the newest
    EXPECT_EQ(f->LogGrid->Cells(0, 0).size(), 12u);   // hh:nn:ss.zzz

    // Only errors: the library is told, and a debug line is not shown.
    standIn.Clear();
    // A level button lights itself and the more severe ones. ERROR has tag 4, so the other four go
    // up; INFO, tapped further down, has tag 2, so WARN (3) stays down while DEBUG (1) goes up.
    TapButton(*f->ButtonLogLevelError);
    EXPECT_EQ(RemoteHubState().LogLevel, 4);
    EXPECT_EQ(standIn.Calls(), "SetLogLevel 7001 4\n");
    EXPECT_TRUE(Down(f->ButtonLogLevelError));
    EXPECT_FALSE(Down(f->ButtonLogLevelWarn));
    EXPECT_FALSE(Down(f->ButtonLogLevelMessages));
    // The loading rows must go first, or the exact comparison below would still find them.
    TapButton(*f->ButtonClear);
    EXPECT_EQ(f->LogLines(), 0);
    RemoteHubLog(RemoteLogDebug, "not shown");
    // RemoteLog takes the text first and names its source, while RemoteHubLog takes the level
    // first and its rows come out as "App".
    RemoteLog("library trouble", RemoteLogError, "DLL");
    EXPECT_EQ(Rows(*f), Lines{"DLL ERROR library trouble"});
    TapButton(*f->ButtonCopy);
    // Copied cells are joined by tabs and a row ends in CR LF. Searching for the tail of the row
    // avoids depending on its time.
    EXPECT_NE(ClipboardText().find("DLL\tERROR\tlibrary trouble\r\n"), std::string::npos);
    TapButton(*f->ButtonLogLevelInfo);
    EXPECT_EQ(RemoteHubState().LogLevel, 2);
    EXPECT_TRUE(Down(f->ButtonLogLevelWarn));
    EXPECT_FALSE(Down(f->ButtonLogLevelDebug));

    // Drops the calls recorded for the level changes, so the exact check after unloading sees only
    // what unloading sent.
    standIn.Clear();
    TapButton(*f->LoadDLLButton);
    EXPECT_FALSE(RemoteLibState().RemoteLibLoaded);
    EXPECT_EQ(standIn.Calls(), "DeleteRemoteInterface 7001\n");
    EXPECT_EQ(f->DLLStatusLabel->Caption(), "Unloaded");
    EXPECT_EQ(f->DLLStatusLabel->Font().Color(), clRed);
    EXPECT_EQ(f->LoadDLLButton->Caption(), "Load DLL");
    // Loaded again: the interface comes back without a second binding.
    standIn.Clear();
    TapButton(*f->LoadDLLButton);
    EXPECT_TRUE(RemoteLibState().RemoteLibLoaded);
    // rfind with position 0 equals 0 only when the record starts with this text. The version is
    // read before the interface is created; later calls are left open.
    EXPECT_EQ(standIn.Calls().rfind("FillVersionInfo\nCreateRemoteInterface tables\n", 0), 0u) << standIn.Calls();
}

TEST_F(RemoteDLLHubFormTest, WithoutTheLibraryTheButtonSaysWhy) {
    externaltest::tRemoteStandIn none(false);
    TRemoteDLLHubForm* f = ShowRemoteDLLHubForm();
    TapButton(*f->LoadDLLButton);
    EXPECT_EQ(PopUps, Lines{"Remote Lib is not enabled\r\nThe CorvexRemoteLib DLL is not in the " + none.StandIns.Folder +
                            " folder"});
    EXPECT_EQ(Rows(*f), Lines{"App ERROR Remote DLL not found in application directory, stopping..."});
    EXPECT_EQ(f->DLLStatusLabel->Caption(), "Unloaded");
    EXPECT_FALSE(RemoteLibState().RemoteLibEnabled);
}

TEST_F(RemoteDLLHubFormTest, TheLoggingSwitches) {
    TRemoteDLLHubForm* f = ShowRemoteDLLHubForm();
    // Logging off: nothing shown, the notice up.
    TapButton(*f->ButtonEnableLogging);
    EXPECT_FALSE(RemoteHubState().RemoteLogging);
    EXPECT_TRUE(f->LoggingDisabledLabel->Visible());
    EXPECT_EQ(f->LoggingDisabledLabel->Caption(), "Logging is disabled");
    EXPECT_FALSE(f->LogGrid->Visible());
    // These lines are sent as errors, the top level, so a missing row comes from the switch under
    // test and not from the level filter.
    RemoteHubLog(RemoteLogError, "while off");
    EXPECT_EQ(f->LogLines(), 0);
    TapButton(*f->ButtonEnableLogging);
    EXPECT_FALSE(f->LoggingDisabledLabel->Visible());

    // A session build suspends it, unless the override is on.
    SetSessionBuildLogging(true);
    EXPECT_TRUE(f->LoggingDisabledLabel->Visible());
    EXPECT_EQ(f->LoggingDisabledLabel->Caption(), "Logging is disabled during session build");
    EXPECT_FALSE(f->LogGrid->Visible());
    RemoteHubLog(RemoteLogError, "during the build");
    EXPECT_EQ(f->LogLines(), 0);
    // The override acts at once: the grid returns in the middle of the build, without another call
    // to SetSessionBuildLogging.
    TapButton(*f->LogOverrideButton);
    EXPECT_TRUE(RemoteHubState().LogOverride);
    EXPECT_TRUE(f->LogGrid->Visible());
    RemoteHubLog(RemoteLogError, "overridden");
    EXPECT_EQ(Rows(*f), Lines{"App ERROR overridden"});
    SetSessionBuildLogging(true);   // overridden: stays on
    EXPECT_FALSE(RemoteHubState().LoggingSuspended);

    // Update lines only with "Log updates"; the forwarding switches set the hub's state.
    RemoteHubLog(RemoteLogError, "Received controller 4");
    // The count stays at 1, the "overridden" row. The line is held back for its wording, since its
    // level is error; once the switch is on, the same line makes 2.
    EXPECT_EQ(f->LogLines(), 1);
    TapButton(*f->ButtonLogUpdates);
    RemoteHubLog(RemoteLogError, "Received controller 4");
    EXPECT_EQ(f->LogLines(), 2);
    // This switch starts down, so one tap turns it off, while "Log blocked_updates" starts up and
    // one tap turns it on.
    TapButton(*f->ButtonBlockLocalChanges);
    EXPECT_FALSE(RemoteHubState().BlockLocalChanges);
    TapButton(*f->ButtonLogBlocked);
    EXPECT_TRUE(RemoteHubState().LogBlockedUpdates);
    // Hidden, the hub shows nothing.
    f->Hide();
    RemoteHubLog(RemoteLogError, "hidden");
    EXPECT_EQ(f->LogLines(), 2);
}

// Loaded, with its log at a fixed time: the state in lime, the version, the switches and the rows.
TEST_F(RemoteDLLHubFormTest, LoadedWithItsLogMatchesItsPicture) {
    externaltest::tRemoteStandIn standIn;
    standIn.SetVersionInfo(5, 2, 0, 117);
    // The clock is fixed before loading so that every row in the picture, the four from loading
    // included, shows 21:40:05.250. The former clock is kept and put back once the last row is
    // written.
    const TLocalTimeNowProc before = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 19, 21, 40, 5, 250}; });
    TRemoteDLLHubForm* f = ShowRemoteDLLHubForm();
    TapButton(*f->LoadDLLButton);
    RemoteLog("Library ready", RemoteLogInfo, "DLL");
    RemoteHubLog(RemoteLogWarn, "Sending command from app -> DLL 1700:17 (65536) with value 5");
    SetLocalTimeNowProc(before);
    f->SetBounds(0, 0, f->Width(), f->Height());
    f->PaintNow();
    testsupport::ExpectMatchesReference(f->Snapshot(), testsupport::ExternalPicturesFolder() + "remote_dll_hub.png", 60,
                                        "ZX_WRITE_EXTERNAL_PICTURES");
}

} // namespace

} // namespace zx::test_RemoteDLLHubFormTest
