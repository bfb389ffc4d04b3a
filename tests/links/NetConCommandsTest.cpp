// The console network's engine A/B and audio-master commands, wired as the program is: the
// engine switch moves the local I/O board and the switcher on a shared serial line played by
// the test; the audio-master switch tells the partner engine over 127.0.0.1, which acts once
// and does not send it back.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/IOServices.h"
#include "links/DualSwitchers.h"
#include "links/LocalIOInterface.h"
#include "links/NetCon.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/LogCaptureSupport.h"
#include "tests/NetConsolesSupport.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/upward/NetConsoleCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NetConCommandsTest {

namespace {

using testsupport::tNetConsoles;

TEST(NetConCommands, EngineSwitchMovesTheBoardAndTheSwitcherOnlyForItsOwnEngineOrALocalChange) {
    WireProgram();
    testsupport::tNetConsoleCallsDouble calls;
    testsupport::tSurfacePeer line(7);
    tComPort port(7, 115200, false);
    LocalIOBoard().Messenger = std::make_unique<tSurfaceSerialMessenger>(3, &port);
    DualSwitcher1() = std::make_unique<tDualSwitcher>();
    tDualSwitcher& s = *DualSwitcher1();
    s.Messenger = std::make_unique<tSurfaceSerialMessenger>(5, &port);
    s.Connected = true;
    s.SurfaceIndex = SwitcherPortIndex() = 5;
    s.AB = 1;   // engine B is in use
    const std::string report = " ConsoleNetwork.SwitchRedundantCommand";
    const struct {
        int32_t Value;
        bool ToNetwork;
        const char* Wire;   // the board's then the switcher's, on the one line
        std::vector<std::string> Calls;
    } cases[] = {
        // The engine in use (also -1): the board and the switcher stay on this side.
        {1, false, "03 05 01 09 03 05 01 09", {"reset selection", "remote AB 1" + report}},
        {-1, false, "03 05 01 09 03 05 01 09", {"reset selection", "remote AB 1" + report}},
        // The other engine from the network: its own switcher moves the hardware.
        {0, false, "", {"leave", "remote AB 0" + report}},
        // The other engine, asked here: the switcher hardware too.
        {0, true, "03 06 00 09 03 05 00 08 03 05 00 08", {"leave", "reset selection", "remote AB 0" + report}},
        // Out of range: nothing.
        {2, true, "", {}},
    };
    for (const auto& c : cases) {
        calls.Calls.clear();
        NetState().EngineSwitchCountdown = 0;
        CommandList().Execute(NetCommandSection, ncEngineSwitch, 0, c.Value, c.ToNetwork);
        if (*c.Wire) {
            EXPECT_EQ(line.ReadLike(c.Wire), c.Wire) << c.Value;
        }
        EXPECT_TRUE(line.Quiet()) << c.Value;
        EXPECT_EQ(calls.Calls, c.Calls) << c.Value;
        EXPECT_EQ(NetState().EngineSwitchCountdown, c.Calls.empty() ? 0 : 4) << c.Value;
    }
    // A remote console has no engine to switch.
    NetState().Remote = true;
    calls.Calls.clear();
    CommandList().Execute(NetCommandSection, ncEngineSwitch, 0, 0, true);
    EXPECT_TRUE(line.Quiet());
    EXPECT_TRUE(calls.Calls.empty());
    NetState().Remote = false;
    LocalIOClose(LocalIOBoard());
    DualSwitcher1().reset();
}

TEST(NetConCommands, AudioMasterIsHandedToThePartnerEngineWhichActsOnceAndDoesNotAnswerWithIt) {
    WireProgram();
    testsupport::tNetConsoleCallsDouble calls;
    testsupport::tLogCapture log;
    tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // A is engine A, B its partner engine B; the local supplies are not reported in order.
    net.A.PeerList->Peers[0]->EngineSide = 1;
    net.B.NetworkID = 1;
    net.B.PeerList->Peers[0]->EngineSide = 0;
    net.On(net.A, [] { CommandList().Execute(NetCommandSection, ncAudioMaster, 0, 1, true); });
    // A, now the master: the partner is told to stand by, then everyone hears A's state.
    EXPECT_EQ(net.Next(net.ReceivedB), "16 00 00 00 00 00 01 02 00 00 94 02 00 00 00 00 00 00 00 00 af 00");
    EXPECT_EQ(net.Next(net.ReceivedB), "16 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 01 00 00 00 1a 00");
    // B stood by and said so; it sent no command back.
    EXPECT_EQ(net.Next(net.ReceivedA), "16 00 00 00 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00 00 19 00");
    EXPECT_FALSE(tNetConsoles::Wait([&] { return !net.ReceivedA.empty(); }, 100));
    EXPECT_EQ(net.A.PeerList->Peers[0]->AudioMaster, 0);
    EXPECT_EQ(net.B.PeerList->Peers[0]->AudioMaster, 1);
    // Triggers by side: A (side 0) became master, B (side 1) lost it.
    EXPECT_EQ(calls.Calls, (std::vector<std::string>{"triggers 0", "remote 660/2 0 0", "triggers 0", "remote 660/2 0 0"}));
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switched to MASTER").size(), 1u);
    EXPECT_EQ(log.LinesEndingWith("AudioMaster switched to SLAVE").size(), 1u);
}

} // namespace

}  // namespace zx::test_NetConCommandsTest
