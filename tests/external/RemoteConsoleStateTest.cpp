// The remote library and the console's own state, wired as the program is: the console lock
// told to the library, the library's commands only tightening the lock, the video panel's lists
// refilled when the library asks, and the library started by the end of start-up.
#include <gtest/gtest.h>

#include <string>

#include "external/CorvexRemoteLib.h"
#include "external/RemoteDLLHub.h"
#include "external/RemoteVideo.h"
#include "external/forms/RemoteDLLHub.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionCalls.h"
#include "platform/MainThread.h"
#include "settings/ConsoleLock.h"
#include "settings/forms/VideoLinkForm.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ButtonList.h"

namespace zx::test_RemoteConsoleStateTest {

namespace {

using externaltest::tRemoteStandIn;

constexpr int32_t Commands = 0, Video = 3;

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

class RemoteConsoleState : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("remote.ses", 14));
        Settle();
        ASSERT_NE(Console(), nullptr);
    }
    void TearDown() override {
        // Back to Setup through the console's own path, so no prompt outlives the test.
        if (SecurityMode() != smSetup) SetSecurityMode(nullptr, scSecurityMode, 0, smSetup, false);
        if (VideoLinkForm()) VideoLinkPanelCommand(0, 0, false);
        if (RemoteDLLHubForm()) RemoteDLLHubForm()->Free();
        MainThreadQueue().Drain();
        Application().ProcessMessages();
        MainFormFixture::TearDown();
    }
    static void SetMode(int32_t Mode) { CommandList().Execute(SecurityCommandSection, scSecurityMode, 0, Mode, false); }

    tRemoteStandIn StandIn;
};

TEST_F(RemoteConsoleState, TheLibraryHearsLockedExactlyInUnattended) {
    ASSERT_TRUE(StandIn.Load());
    struct tCase {
        const char* What;
        int32_t Mode;
        const char* Flag;
    };
    const tCase cases[] = {
        {"Live", smLive, "0"}, {"Unattended", smUnattended, "-1"}, {"back to Live", smLive, "0"}, {"Setup", smSetup, "0"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        StandIn.Clear();
        SetMode(c.Mode);
        ASSERT_EQ(SecurityMode(), c.Mode);
        const std::string calls = StandIn.Calls();
        const size_t at = calls.find("ConsoleLockedStateChanged ");
        ASSERT_NE(at, std::string::npos) << calls;
        const std::string line = calls.substr(at, calls.find('\n', at) - at);
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), c.Flag) << line;
        // Told once a switch.
        EXPECT_EQ(calls.find("ConsoleLockedStateChanged ", at + 1), std::string::npos) << calls;
    }
}

TEST_F(RemoteConsoleState, TheLibrarysCommandsOnlyTightenTheLock) {
    ASSERT_TRUE(StandIn.Load());
    SetMode(smLive);
    ASSERT_EQ(SecurityMode(), smLive);
    // Lowering from the library is refused.
    EXPECT_EQ(StandIn.Callback(Commands, 3, "650|1|0|0"), "done");
    EXPECT_EQ(SecurityMode(), smLive);
    // Tightening goes through, and the library hears it.
    StandIn.Clear();
    EXPECT_EQ(StandIn.Callback(Commands, 3, "650|1|0|2"), "done");
    EXPECT_EQ(SecurityMode(), smUnattended);
    EXPECT_NE(StandIn.Calls().find("ConsoleLockedStateChanged "), std::string::npos);
    EXPECT_EQ(StandIn.Callback(Commands, 3, "650|1|0|1"), "done");
    EXPECT_EQ(SecurityMode(), smUnattended);
    // The mark ends with the library's call: the console's own switch still unlocks.
    EXPECT_EQ(CurrentCommandSource(), tCommandSource::Local);
    SetMode(smLive);
    EXPECT_EQ(SecurityMode(), smLive);
}

TEST_F(RemoteConsoleState, TheLibraryRefillsTheOpenVideoPanelsLists) {
    ASSERT_TRUE(StandIn.Load());
    // Without the panel the call changes nothing.
    EXPECT_EQ(StandIn.Callback(Video, 3), "done");
    VideoLinkPanelCommand(0, 1, false);
    TVideoLinkForm* f = VideoLinkForm();
    ASSERT_NE(f, nullptr);
    f->FillButtonList();
    const size_t before = f->InputButtonListFrame->SelectList.size();
    // A camera input and an SDI output arrive; the lists follow only when the library says so.
    EXPECT_EQ(StandIn.Callback(Video, 2, "11|1|0|1|0|rtsp://cam"), "done");
    EXPECT_EQ(StandIn.Callback(Video, 2, "21|6|3|1|1|"), "done");
    ASSERT_EQ(f->InputButtonListFrame->SelectList.size(), before);
    EXPECT_EQ(StandIn.Callback(Video, 3), "done");
    ASSERT_EQ(f->InputButtonListFrame->SelectList.size(), before + 1);
    EXPECT_EQ(f->InputButtonListFrame->SelectList.back().ID, int32_t(4864u << 16));
    ASSERT_FALSE(f->OutputList(0).SelectList.empty());
    EXPECT_EQ(f->OutputList(0).SelectList.back().Text, "SDI out 3");
}

TEST_F(RemoteConsoleState, TheEndOfStartUpLoadsTheLibraryOnceWhenWantedAndAllowed) {
    tRemoteLibState& lib = RemoteLibState();
    // Not wanted: nothing loads.
    ASSERT_FALSE(lib.RemoteLibEnabled);
    SessionCalls().EndInitialising();
    EXPECT_FALSE(lib.RemoteLibLoaded);
    EXPECT_EQ(StandIn.Calls(), "");
    // Wanted, but the hub window's own flag is off.
    lib.RemoteLibEnabled = true;
    TRemoteDLLHubForm* hub = ShowRemoteDLLHubForm();
    ASSERT_NE(hub, nullptr);
    hub->RemoteStart = false;
    SessionCalls().EndInitialising();
    EXPECT_FALSE(lib.RemoteLibLoaded);
    EXPECT_EQ(StandIn.Calls(), "");
    // With the flag the library loads and the interface is made.
    hub->RemoteStart = true;
    SessionCalls().EndInitialising();
    EXPECT_TRUE(lib.RemoteLibLoaded);
    EXPECT_NE(StandIn.Calls().find("CreateRemoteInterface"), std::string::npos) << StandIn.Calls();
    // Once: a second end of start-up leaves the loaded library alone.
    StandIn.Clear();
    SessionCalls().EndInitialising();
    EXPECT_TRUE(lib.RemoteLibLoaded);
    EXPECT_EQ(StandIn.Calls().find("CreateRemoteInterface"), std::string::npos) << StandIn.Calls();
}

} // namespace

} // namespace zx::test_RemoteConsoleStateTest
