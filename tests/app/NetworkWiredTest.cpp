// Commands between two consoles' networks in the wired program: a command done on one runs
// once on the other, which does not send it back.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "tests/NetConsolesSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NetworkWiredTest {

namespace {

TEST(NetworkWired, ACommandBroadcastRunsOnceOnThePeerAndIsNotEchoed) {
    WireProgram();
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    // Both consoles mirror each other.
    net.On(net.A, [] { NetEnableTallies(0, true); });
    net.On(net.B, [] { NetEnableTallies(0, true); });
    ASSERT_EQ(net.Next(net.ReceivedA).substr(0, 23), "16 00 00 00 00 00 00 04");
    ASSERT_EQ(net.Next(net.ReceivedB).substr(0, 23), "16 00 00 00 00 00 00 04");
    // A handler as every command handler is written: a local change goes to the network.
    struct tRun {
        tNetState* Console;
        int32_t Index, Value;
        bool ToNetwork;
    };
    std::vector<tRun> runs;
    CommandList().CreateHiddenItem(660, 40, "network test", 0,
                                   [&](tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork) {
                                       runs.push_back({&NetState(), Index, Value, ToNetwork});
                                       if (ToNetwork) LinkCalls().NetBroadcastCommand(660, SubID, Index, Value);
                                   },
                                   0, 100);
    net.On(net.A, [] { CommandList().Execute(660, 40, 3, 42, true); });
    EXPECT_EQ(net.Next(net.ReceivedB), "16 00 00 00 00 00 01 28 00 00 94 02 03 00 00 00 2a 00 00 00 02 01");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Console, &net.A);
    EXPECT_TRUE(runs[0].ToNetwork);
    EXPECT_EQ(runs[1].Console, &net.B);
    EXPECT_FALSE(runs[1].ToNetwork);
    EXPECT_EQ(runs[1].Index, 3);
    EXPECT_EQ(runs[1].Value, 42);
    // Nothing comes back to A.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !net.ReceivedA.empty(); }, 100));
    EXPECT_EQ(runs.size(), 2u);

    // In One Way mode A sends nothing.
    net.A.MirroringMode = 3;
    net.On(net.A, [] { CommandList().Execute(660, 40, 1, 1, true); });
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !net.ReceivedB.empty(); }, 100));
    EXPECT_EQ(runs.size(), 3u);
}

} // namespace

}  // namespace zx::test_NetworkWiredTest
