// An insert-rack type change between two networked consoles in the wired program: the change
// one console sends rebuilds the rack on the other, which passes nothing back.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "effects/CargoRackRecall.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/LinkCalls.h"
#include "foundation/SessionState.h"
#include "tests/NetConsolesSupport.h"
#include "tests/TestConsole.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CargoRackTypeWiredTest {

namespace {

class CargoRackTypeWired : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        ::testsupport::tRecCounts counts;
        counts.Inputs = {2};
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(counts));
        Console()->AddCargoRack(8);
        ASSERT_TRUE(Net.Connect());
        Net.On(Net.A, [] { NetEnableTallies(0, true); });
        Net.On(Net.B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    }
    static tChannel& Rack(uint8_t n) { return *Console()->FindChannelID(static_cast<uint16_t>(ctCargoRack * 256 + n)); }
    testsupport::tNetConsoles Net;
};

TEST_F(CargoRackTypeWired, ATypeChangeFromThePeerRebuildsTheRack) {
    ASSERT_EQ(Rack(3).CargoRackType(), 0);
    Net.On(Net.A, [] { LinkCalls().NetBroadcastCommand(CargoRackTypeCommandSection, 2, 3, 1); });
    ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    EXPECT_EQ(Rack(3).CargoRackType(), 1);
    EXPECT_EQ(Rack(3).nAudioChannel, 19);
    EXPECT_EQ(Rack(3).Count(), 1);
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));
}

} // namespace

} // namespace zx::test_CargoRackTypeWiredTest
