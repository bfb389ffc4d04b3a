// The reverb graph commands between two networked consoles in the wired program: the view flag
// and a span reach the other console and run there; a span the slider cannot give is refused.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "app/WireProgram.h"
#include "effects/forms/ReverbGraphics.h"
#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "tests/NetConsolesSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ReverbGraphCommandsWiredTest {

namespace {

class ReverbGraphCommandsWired : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        ASSERT_TRUE(Net.Connect());
        Net.On(Net.A, [] { NetEnableTallies(0, true); });
        Net.On(Net.B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    }
    // Console A runs the command with the send flag and forgets what it did (both consoles share
    // one process); B receives it and runs it. The bytes B accepted are returned.
    std::string RunOnA(uint16_t SubID, int32_t Index, int32_t Value) {
        Net.On(Net.A, [&] {
            CommandList().Execute(ReverbGraphCommandSection, SubID, Index, Value, true);
            ReverbGraphicsGlobals() = tReverbGraphicsGlobals{};
        });
        return Net.Next(Net.ReceivedB);
    }
    testsupport::tNetConsoles Net;
};

TEST_F(ReverbGraphCommandsWired, TheViewFlagAndASpanRunOnTheOtherConsole) {
    // The sub-ID, 0, section 710 (c6 02), the index and the value.
    EXPECT_EQ(RunOnA(ReverbGraphViewSubID, 0, 1).substr(0, 59),
              "16 00 00 00 00 00 01 02 00 00 c6 02 00 00 00 00 01 00 00 00");
    EXPECT_TRUE(ReverbGraphicsGlobals().ReverbGraphVisible);
    // 2.0 as a single: 00 00 00 40.
    EXPECT_EQ(RunOnA(ReverbGraphScaleSubID, 6, std::bit_cast<int32_t>(2.0f)).substr(0, 59),
              "16 00 00 00 00 00 01 03 00 00 c6 02 06 00 00 00 00 00 00 40");
    EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphScales[6], 2.0f);
    EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphScales[5], 5.0f);
    // B runs them without passing them back.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

TEST_F(ReverbGraphCommandsWired, SpansFromThePeerOutsideTheSlidersRangeChangeNothing) {
    for (float span : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 11.0f}) {
        SCOPED_TRACE(span);
        Net.On(Net.A, [&] {
            LinkCalls().NetBroadcastCommand(ReverbGraphCommandSection, ReverbGraphScaleSubID, 1,
                                            std::bit_cast<int32_t>(span));
        });
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
        EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphScales[1], 5.0f);
    }
}

} // namespace

} // namespace zx::test_ReverbGraphCommandsWiredTest
