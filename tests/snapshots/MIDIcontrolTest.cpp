// Snapshot control pairs: the commands that set them, the pairs still free for a snapshot, and
// what a received Control Change is taken for.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionListeners.h"
#include "snapshots/MIDIcontrol.h"
#include "tests/snapshots/CueTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MIDIcontrolTest {

using namespace ::zx::cuetest;

namespace {

class MIDIcontrolTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMIDIcontrolCommands();
        for (int n = 1; n <= 4; ++n) AddSnapshot(n);
        Board.Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    static uint16_t Pair(int32_t Snapshot) { return SnapshotList().Snapshot(Snapshot)->MIDIcontrolNumber; }
    tBoardRecorder Board;
    std::vector<std::string> Sent;
};

TEST_F(MIDIcontrolTest, ChangeAndClearStoreTheWordAndRefuseWhatIsNoPair) {
    std::vector<int32_t> announced;
    tSubscription sub = SubscribeSession(MIDIcontrolChanged, [&](int32_t i) { announced.push_back(i); });
    CommandList().Execute(1780, 1, 2, MIDIcontrolPair(17, 40), true);
    EXPECT_EQ(Pair(2), 0x2811);
    EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);   // stored with the snapshot: a change to save
    EXPECT_TRUE(SessionFlags().SessionModified);
    CommandList().Execute(1780, 2, 2, 0, false);
    EXPECT_EQ(Pair(2), 0);
    // Outside the list, or wider than a word: nothing stored, nothing passed on.
    for (const auto& [index, value] : {std::pair{4, 16}, std::pair{-1, 16}, std::pair{1, 0x10000}, std::pair{1, -1}})
        CommandList().Execute(1780, 1, index, value, true);
    EXPECT_EQ(Pair(1), 0);
    EXPECT_EQ(Sent, std::vector<std::string>{"1780/1 2 10257"});
    EXPECT_EQ(announced, (std::vector<int32_t>{2, 2}));
}

TEST_F(MIDIcontrolTest, FreePairsLeaveOutTheTakenAndTheReservedOnes) {
    SnapshotList().Snapshot(0)->MIDIcontrolNumber = MIDIcontrolPair(16, 0);
    SnapshotList().Snapshot(1)->MIDIcontrolNumber = MIDIcontrolPair(16, 2);
    SnapshotList().Snapshot(2)->MIDIcontrolNumber = MIDIcontrolPair(20, 1);    // not a pair: not counted
    SnapshotList().Snapshot(3)->MIDIcontrolNumber = MIDIcontrolPair(16, 1);
    std::vector<uint16_t> free = FreeMIDIcontrolPairs(3);   // snapshot 4's own pair is offered
    ASSERT_EQ(free.size(), 508u);   // 512 less the two reserved and the two taken
    EXPECT_EQ(free[0], MIDIcontrolPair(16, 1));
    EXPECT_EQ(free[1], MIDIcontrolPair(16, 3));
    EXPECT_EQ(free[126], MIDIcontrolPair(17, 0));
    EXPECT_EQ(free.back(), MIDIcontrolPair(19, 125));
    EXPECT_EQ(std::count(free.begin(), free.end(), FireNextPair), 0);
    EXPECT_EQ(MIDIcontrolPairText(MIDIcontrolPair(16, 5)), "16,5");
    EXPECT_EQ(MIDIcontrolPairText(0), "");

    // Every pair taken but by the snapshot asked for: nothing is left.
    SnapshotList().Clear();
    for (int32_t i = 0; i < 510; ++i)
        AddSnapshot(i + 1)->MIDIcontrolNumber = MIDIcontrolPair(static_cast<uint8_t>(16 + i / 128), static_cast<uint8_t>(i % 128));
    AddSnapshot(600);
    EXPECT_TRUE(FreeMIDIcontrolPairs(510).empty());
    EXPECT_EQ(SnapshotList().FindMIDIcontrolNumber(MIDIcontrolPair(17, 3)), 131);
    EXPECT_EQ(SnapshotList().FindMIDIcontrolNumber(MIDIcontrolPair(19, 126)), -1);
}

TEST_F(MIDIcontrolTest, OnlyAControlChangeOnChannel16FiresAndOnlyWithTheOptionOn) {
    SnapshotList().Snapshot(1)->MIDIcontrolNumber = MIDIcontrolPair(17, 40);
    SnapshotList().MIDIcontrol = false;
    EXPECT_FALSE(ReceiveMIDIcontrol(1, std::string("\xbf\x11\x28", 3)));
    SnapshotList().MIDIcontrol = true;
    for (const char* bytes : {"\xbe\x11\x28", "\xbf\x11\x29", "\xbf\x14\x28", "\xbf\x11"})
        EXPECT_FALSE(ReceiveMIDIcontrol(1, bytes)) << ToHex(std::vector<uint8_t>(bytes, bytes + 3));
}

} // namespace

} // namespace zx::test_MIDIcontrolTest
