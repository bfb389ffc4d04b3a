// Routing input channels' post-fade insert B through an automatic mic mixer card: the run of
// sockets a ripple takes (a stereo channel takes two), the checks for used sockets and
// inserts, sockets in use cleared before they are taken, and a run of sockets cleared.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/Gangs.h"
#include "io/AMMRouting.h"
#include "modules/InsertModule.h"
#include "tests/io/AMMTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AMMRoutingTest {

namespace {

using namespace sockettest;

class AMMRoutingTest : public ammtest::AMMFixture {
protected:
    // AMM channel 5 (index 4): rack 5's return socket on port 33, its send on port 83.
    static constexpr uint16_t AMM5 = 0x2104;

    tInsertModule& InsertB(int32_t ListIndex) {
        tChannel* ch = AMMInputChannel(ListIndex);
        EXPECT_NE(ch, nullptr);
        auto* m = ch ? dynamic_cast<tInsertModule*>(ch->FindModule(mtInsert, 1)) : nullptr;
        EXPECT_NE(m, nullptr) << ListIndex;
        return *m;
    }
    static uint16_t RoutedID(const tController* C) { return static_cast<uint16_t>(static_cast<uint32_t>(SingleBits(C->OutputValue)) >> 16); }
    // The insert's send and return socket IDs.
    std::pair<uint16_t, uint16_t> Sockets(int32_t ListIndex) {
        tInsertModule& m = InsertB(ListIndex);
        return {RoutedID(m.SendRouteControl), RoutedID(m.ReturnRouteControl)};
    }
    int32_t SendSourceOf(uint16_t SendID) { return RouteOf(*Ch(SendID).Items(0)->FindController(0, 0)); }
};

TEST_F(AMMRoutingTest, SignalCountsFollowTheStereoModesAndStopAtTheEndOfTheInputs) {
    const int32_t n = AMMInputChannelCount();
    ASSERT_EQ(n, 6);   // four mono and two stereo inputs
    struct tCase {
        int32_t Index, Count, Signals;
    };
    for (const tCase& c : {tCase{0, 3, 3}, tCase{3, 2, 3}, tCase{4, 5, 4}, tCase{6, 1, 0}, tCase{0, 6, 8}})
        EXPECT_EQ(InputChannelSignalCount(c.Index, c.Count), c.Signals) << c.Index << " " << c.Count;
    EXPECT_EQ(AMMSendSocketID(AMM5), 0x5304);
}

TEST_F(AMMRoutingTest, ARippleTakesTheNextCardChannelsAStereoChannelTwo) {
    ASSERT_TRUE(SocketsUnused(AMM5, 4));
    ASSERT_TRUE(InsertsUnused(0, 6));
    RouteInserts(AMM5, 0, 3);
    ProcessInputQueue();
    const std::pair<uint16_t, uint16_t> expected[] = {{0x5304, 0x2104}, {0x5305, 0x2105}, {0x5306, 0x2106}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Sockets(i), expected[i]);
        tInsertModule& m = InsertB(i);
        EXPECT_EQ(m.SwitchControl->OutputValue, 1);
        if (m.MonoToStereoControl) { EXPECT_EQ(m.MonoToStereoControl->OutputValue, 1); }
        if (m.PositionControl) { EXPECT_EQ(m.PositionControl->OutputValue, 0); }
    }
    EXPECT_FALSE(SocketsUnused(AMM5, 1));
    EXPECT_FALSE(InsertsUnused(2, 1));
    EXPECT_TRUE(InsertsUnused(3, 3));
    // A stereo channel, then a mono one: 10 and 11, then 12.
    RouteInserts(0x2109, 4, 1);
    RouteInserts(0x210B, 3, 1);
    ProcessInputQueue();
    EXPECT_EQ(Sockets(4), (std::pair<uint16_t, uint16_t>{0x5309, 0x2109}));
    EXPECT_EQ(Sockets(3), (std::pair<uint16_t, uint16_t>{0x530B, 0x210B}));
}

TEST_F(AMMRoutingTest, ASocketInUseIsClearedBeforeAnotherChannelTakesIt) {
    RouteInserts(AMM5, 0, 1);
    ProcessInputQueue();
    RouteInserts(AMM5, 1, 1);
    ProcessInputQueue();
    EXPECT_EQ(Sockets(1), (std::pair<uint16_t, uint16_t>{0x5304, 0x2104}));
    // The first channel lost its send and its return.
    EXPECT_EQ(Sockets(0), (std::pair<uint16_t, uint16_t>{0, 0}));
}

TEST_F(AMMRoutingTest, ClearingARunSwitchesTheSendingInsertOffAndRemovesTheRoutes) {
    RouteInserts(AMM5, 0, 2);
    ProcessInputQueue();
    ASSERT_GT(SendSourceOf(0x5305), 0);
    UnrouteSockets(AMM5, 2);
    ProcessInputQueue();
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(InsertB(i).SwitchControl->OutputValue, 0);
        EXPECT_EQ(Sockets(i), (std::pair<uint16_t, uint16_t>{0, 0}));
    }
    EXPECT_TRUE(SocketsUnused(AMM5, 2));
    // A run past the card's last channel stops at its end.
    UnrouteSockets(0x213F, 5);
    EXPECT_TRUE(SocketsUnused(0x213F, 5));
}

} // namespace

} // namespace zx::test_AMMRoutingTest
