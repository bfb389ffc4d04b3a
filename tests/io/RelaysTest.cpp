// The GPIO relays: the relay set's bits, the live set reaching a board played by the test on
// a pseudo-terminal (through the wired program, from a snapshot recall too), and the
// commands of section 520.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/MacroCalls.h"
#include "io/Relays.h"
#include "links/LocalIOInterface.h"
#include "snapshots/SnapshotData.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RelaysTest {

namespace {

TEST(RelaySet, StatesSetAndClearTheOnAndPulsedBitsOfRelays1To32Only) {
    struct tCase {
        tRelaySet Before;
        int32_t Relay, State;
        tRelaySet After;
        int32_t Read;
    };
    const tCase cases[] = {
        {{0, 0}, 3, 2, {0x00000004, 0x00000004}, 2},   // pulsed: bits 2 and 34
        {{0x4, 0x4}, 3, 0, {0, 0}, 0},
        {{0x4, 0x4}, 3, 1, {0x4, 0}, 1},
        {{0, 0}, 1, 1, {0x1, 0}, 1},
        {{0, 0}, 32, 2, {0x80000000, 0x80000000}, 2},
        // Refused: beyond the 32 relays of a set (they would reach the pulsed bits), relay 0,
        // an unknown state.
        {{0x1, 0}, 33, 1, {0x1, 0}, 0},
        {{0x1, 0}, 64, 2, {0x1, 0}, 0},
        {{0x1, 0}, 0, 1, {0x1, 0}, 0},
        {{0x1, 0}, 2, 3, {0x1, 0}, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Relay << " to " << c.State);
        tRelaySet set = c.Before;
        SetRelayState(set, c.Relay, c.State);
        EXPECT_EQ(set, c.After);
        EXPECT_EQ(RelayState(set, c.Relay), c.Read);
    }
}

struct RelayBoard : ::testing::Test {
    testsupport::tSurfacePeer Unit{2};
    void SetUp() override {
        WireProgram();
        auto m = std::make_unique<tSurfaceSerialMessenger>(0, 2, 115200);
        ASSERT_NE(m->GetComPort(), nullptr);
        LocalIOBoard().Messenger = std::move(m);
    }
    void TearDown() override { LocalIOClose(LocalIOBoard()); }
};

TEST_F(RelayBoard, OnlyTheOnBitsOfTheLiveSetReachTheBoard) {
    tRelaySet& live = RelayGlobals().LiveRelays;
    SetRelayState(live, 3, 2);
    EXPECT_EQ(Unit.Read(5), "04 1a 04 00 22");
    SetRelayState(live, 3, 0);
    EXPECT_EQ(Unit.Read(5), "04 1a 00 00 1e");
    // A copy is no live set: nothing is sent.
    tRelaySet copy = live;
    SetRelayState(copy, 5, 1);
    SetRelayState(live, 16, 1);
    EXPECT_EQ(Unit.Read(5), "04 1a 00 80 9e");

    // A snapshot recall puts its relays in place through the wired calls; relay 2 is out of
    // its scope and keeps its state.
    SetRelayState(live, 2, 1);
    EXPECT_EQ(Unit.Read(5), "04 1a 02 80 a0");
    SnapshotList().RelayScope = 0x2;
    tConsoleSnapshot s(&SnapshotList());
    s.RelaySnapshot = {0x5, 0x1};
    s.RecallRelays();
    EXPECT_EQ(live, (tRelaySet{0x7, 0x1}));
    EXPECT_EQ(Unit.Read(5), "04 1a 07 00 25");
}

TEST(RelayCommands, SetTheSettingsAndPassTheStateOnToTheNetwork) {
    WireProgram();
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passed;
    links.RecordPassedOn(passed);
    int refreshed = 0;
    const tSubscription s = RelaySettingsChanged().Subscribe([&] { ++refreshed; });
    struct tCase {
        uint16_t SubID;
        int32_t Value;
        bool After;
    };
    const tCase cases[] = {
        {RelaysPulsedSubID, 1, true},   {RelaysPulsedSubID, -1, false}, {RelaysPulsedSubID, -1, true},
        {RelaysPulsedSubID, 0, false},  {GPIMacroModeSubID, 1, true},   {GPIMacroModeSubID, -1, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " " << c.Value);
        passed.clear();
        CommandList().Execute(RelaysCommandSection, c.SubID, 0, c.Value, true);
        const bool now = c.SubID == RelaysPulsedSubID ? RelayGlobals().RelaysPulsed : MacroCalls().IgnoreGPIoff();
        EXPECT_EQ(now, c.After);
        EXPECT_EQ(passed, std::vector<std::string>{"520/" + std::to_string(c.SubID) + " 0 " + (c.After ? "1" : "0")});
    }
    EXPECT_EQ(refreshed, 6);
    // From the network: not passed on again.
    passed.clear();
    CommandList().Execute(RelaysCommandSection, RelaysPulsedSubID, 0, 1, false);
    EXPECT_TRUE(passed.empty());
}

} // namespace

}  // namespace zx::test_RelaysTest
