// Conforming a rack that another console shares, in the wired program with that console's
// network on 127.0.0.1: the card changes of the conform and the stages' commands reach the
// other console as command messages, byte for byte, and in the order of the stages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/WireProgram.h"
#include "foundation/IOServices.h"
#include "foundation/LinkCalls.h"
#include "foundation/SocketMap.h"
#include "io/ConformAll.h"
#include "io/RackSharing.h"
#include "platform/Timers.h"
#include "tests/NetConsolesSupport.h"
#include "tests/foundation/ConsoleRacksTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConformSharedRackWiredTest {

namespace {

// Rack 2 of the test console, a ZX Rack on engine port 3, shared in full control.
constexpr int32_t kRack = 2;

class ConformSharedRack : public rackstest::RacksFixture {
protected:
    std::unique_ptr<testsupport::tNetConsoles> Net;

    void SetUp() override {
        WireProgram();
        RacksFixture::SetUp();
        Create();
        IOServices().OfflineMode = 1;
        Net = std::make_unique<testsupport::tNetConsoles>();
        ASSERT_TRUE(Net->Connect());
        Net->On(Net->A, [] { NetEnableTallies(0, true); });
        Net->On(Net->B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net->Next(Net->ReceivedA).empty());
        ASSERT_FALSE(Net->Next(Net->ReceivedB).empty());
        tRackRec& R = Rack(kRack);
        for (int32_t s = 1; s <= 16; ++s) R.Card(s) = {0, 0, 0, 0, 1, 255};
        R.ConnectMode = rcsFullControl;
        R.StreamCode = 56;
        R.State |= rsPresent;
        // The rack reports an Aviom card in output slots 11 and 12.
        R.SetStatusWord(106 + 2 * 11, 8 << 8);
        R.SetStatusWord(106 + 2 * 12, 8 << 8);
    }
    void TearDown() override {
        Net.reset();
        RacksFixture::TearDown();
    }
    // What console B received since the last call, each message as hex.
    std::vector<std::string> TakeB() {
        testsupport::tNetConsoles::Wait([] { return false; }, 50);
        std::vector<std::string> v;
        v.swap(Net->ReceivedB);
        return v;
    }
};

// The command message: size, destination, type 1, sub-ID, section 2000 (d0 07), index,
// value, then the 16-bit sum of the bytes before it.
constexpr const char* kAviomCard = "16 00 00 00 00 00 01 01 00 00 d0 07 10 50 00 00 08 00 00 00 57 01";
constexpr const char* kOwnPairOutputs = "16 00 00 00 00 00 01 17 00 00 d0 07 00 00 00 00 04 00 00 00 09 01";

TEST_F(ConformSharedRack, ConformingTheRackSendsItsCardChangeToTheOtherConsole) {
    Net->On(Net->A, [] { AutoConformRack(kRack); });
    ASSERT_EQ(Net->Next(Net->ReceivedB), kAviomCard);
    EXPECT_EQ(Rack(kRack).Card(11).CardType, 8);
    EXPECT_EQ(Rack(kRack).Card(12).CardType, 8);
    // The conform leaves the sharing as it was.
    EXPECT_TRUE(RackShared(kRack));
    EXPECT_EQ(Rack(kRack).ConnectMode, rcsFullControl);
    // B runs it without sending it back.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net->ReceivedA.empty(); }, 100));
}

TEST_F(ConformSharedRack, SingleConsoleConformsThenGivesTheOutputsToItsPairInStages) {
    IOServices().OptocoreOwnID[0] = 5;
    tRackRec& box = Rack(3);
    box.Kind = 8;
    box.PortCode = 128 + 14;
    box.StreamCode = 64;
    box.Card(9) = {1, 0, 0, 0, 0, 255};

    std::vector<std::vector<std::string>> stages;
    Net->On(Net->A, [&] {
        RequestConformAll(true);
        ConformRemapAllConfirm(true);
    });
    TakeB();
    for (int32_t stage = 0; stage <= ConformLastStage; ++stage) {
        Net->On(Net->A, [] { ConformState().ConformTimer->Fire(); });
        stages.push_back(TakeB());
    }
    for (int32_t stage : {0, 1, 2, 3, 6, 7, 8, 9, 10}) EXPECT_TRUE(stages[size_t(stage)].empty()) << stage;
    const auto& fourth = stages[4];
    EXPECT_NE(std::find(fourth.begin(), fourth.end(), kAviomCard), fourth.end());
    EXPECT_EQ(stages[5], std::vector<std::string>{kOwnPairOutputs});
    EXPECT_EQ(Rack(3).Card(9).Owner, 4);
    EXPECT_FALSE(ConformState().ConformRemapAllActive);
}

} // namespace

} // namespace zx::test_ConformSharedRackWiredTest
