// The nodal processor pool: processors added to and removed from aux sends, the commands
// 450/1 and 450/9 through the command list, titles, and the recall of the binding map from
// a snapshot, including a recall that finds no free engine channels.
#include <gtest/gtest.h>

#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "modules/NodalProcessors.h"
#include "tests/LogCaptureSupport.h"
#include "tests/modules/SendModulesTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_NodalProcessorsTest {

using namespace zx;
using namespace zx::sendtest;
using Msgs = std::vector<std::string>;

namespace {

constexpr int32_t Input0Aux0 = 0x01000002;   // Input0's send to aux 0
constexpr int32_t Input0Aux1 = 0x01000102;
const char* const NoProcessing = "Unable to recall Nodal Processing\r\nMaximum Nodal Processors in use";

class NodalPoolTest : public SendFixture {
protected:
    void SetUp() override {
        SendFixture::SetUp();
        if (!NodalProcessors()) Console()->Add(std::make_unique<tNodalProcessors>(Console()));
        Forms.OnShowInformation = [this](const std::string& m, int32_t s) {
            Calls.push_back("Info " + std::to_string(s) + " " + m);
        };
        Links.OnNetBroadcastCommand = [this](uint16_t sec, uint16_t sub, int32_t i, int32_t v) {
            Calls.push_back("Net " + std::to_string(sec) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " +
                            Hex4(v));
        };
        Sent();
        Calls.clear();
    }
    tChannel* Node(int32_t i) { return FindProcessor(static_cast<uint16_t>(FirstNodalProcessorID + i)); }
    // Every slot of pool 4 in use.
    void ExhaustPool() {
        for (int32_t s; (s = ResourcePools().FindFreeResourceRange(NodalResourcePool, 1, 0)) >= 0;)
            ResourcePools().ClaimResourceRange(NodalResourcePool, s, 1);
        for (int32_t s; (s = ResourcePools().FindFreeResourceRange(NodalResourcePool, 1, 256)) >= 0;)
            ResourcePools().ClaimResourceRange(NodalResourcePool, s, 1);
    }
    static tChannelAuxSendScope InputsInScope() {
        tChannelAuxSendScope scope(4);
        scope[0].set();
        return scope;
    }

    ::testsupport::tLinkCallsDouble Links;
};

TEST_F(NodalPoolTest, AProcessorIsAddedToAnAuxSendAndRemoved) {
    tAuxSendModule& send = AuxSend(Input0, 0);
    const int32_t start = ResourcePools().FindFreeResourceRange(NodalResourcePool, 1, 0);
    ASSERT_GE(start, 0);
    AddProcessor(send);
    ASSERT_EQ(NodalProcessors()->Count(), 1);
    tChannel& node = *Node(0);
    EXPECT_EQ(send.NodalProcessorID, 0x1400);
    EXPECT_EQ(node.nAudioChannel, start);
    EXPECT_EQ(node.DataRec.InputRoute, Input0Aux0);
    EXPECT_EQ(node.DataRec.StereoMode, 1);
    EXPECT_EQ(node.DataRec.Title.str(), Ch(Input0).DataRec.Title.str() + " > " + Ch(Aux0).DataRec.Title.str());
    EXPECT_TRUE(ResourcePools().SlotUsed(NodalResourcePool, start));
    // The node's engine channel goes into the send's node: Parameter 28, address buss 4.
    Msgs insert = SentOf(4, 0x28);
    ASSERT_EQ(insert.size(), 1u);
    EXPECT_EQ(insert[0].substr(0, 23), "00 00 28 04 04 00 00 00");
    EXPECT_EQ(Hex(insert[0])[8], start);
    // A second add changes nothing.
    AddProcessor(send);
    EXPECT_EQ(NodalProcessors()->Count(), 1);
    EXPECT_TRUE(SentOf(4, 0x28).empty());

    RemoveProcessor(send);
    EXPECT_EQ(send.NodalProcessorID, 0);
    EXPECT_EQ(node.nAudioChannel, -1);
    EXPECT_EQ(node.DataRec.InputRoute, 0);
    EXPECT_EQ(node.DataRec.Title.str(), "");
    EXPECT_FALSE(ResourcePools().SlotUsed(NodalResourcePool, start));
    EXPECT_EQ(SentOf(4, 0x28), (Msgs{"00 00 28 04 04 00 00 00 ff ff ff ff"}));
    // The freed node is reused by the next send.
    AddProcessor(AuxSend(Input0, 1));
    EXPECT_EQ(NodalProcessors()->Count(), 1);
    EXPECT_EQ(node.DataRec.InputRoute, Input0Aux1);
}

TEST_F(NodalPoolTest, NothingWithoutTheNodalInsertOrFreeChannels) {
    tAuxSendModule& send = AuxSend(Input0, 0);
    tController* insert = send.NodalInsertControl;
    send.NodalInsertControl = nullptr;
    AddProcessor(send);
    send.NodalInsertControl = insert;
    EXPECT_EQ(send.NodalProcessorID, 0);
    EXPECT_EQ(NodalProcessors()->Count(), 0);
    ExhaustPool();
    AddProcessor(send);
    EXPECT_EQ(send.NodalProcessorID, 0);
    EXPECT_EQ(NodalProcessors()->Count(), 0);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{std::string("Info 0 ") + NoProcessing}));
}

// 450/1 and 450/9: Index = aux number - 1 (aux channel Index + 1), Value = source channel.
TEST_F(NodalPoolTest, CommandsAddAndRemoveThroughTheCommandList) {
    ASSERT_NE(CommandList().Find(450, 1), nullptr);
    EXPECT_EQ(CommandList().Find(450, 1)->Description.str(), "Add Nodal Processor");
    EXPECT_EQ(CommandList().Find(450, 9)->Description.str(), "Remove Nodal Processor");
    tAuxSendModule& send = AuxSend(Input0, 1);
    CommandList().Execute(450, 1, 0, Input0, true);
    EXPECT_EQ(send.NodalProcessorID, 0x1400);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"Net 450/1 0 0100"}));
    // Neither command toggles: -1 names no channel; an index past the last aux or below the
    // first is refused, never wrapped onto another channel.
    for (int32_t index : {-2, 255, 1000}) CommandList().Execute(450, 9, index, Input0, true);
    CommandList().Execute(450, 9, 0, -1, true);
    CommandList().Execute(450, 1, 0, -1, true);
    EXPECT_EQ(send.NodalProcessorID, 0x1400);
    EXPECT_TRUE(TakeCalls().empty());
    CommandList().Execute(450, 9, 0, Input0, false);
    EXPECT_EQ(send.NodalProcessorID, 0);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(NodalPoolTest, AddOnAnAuxSafeBussMakesTheProcessorSafe) {
    Ch(Aux1).DataRec.SnapshotSafe.set(242);
    CommandList().Execute(450, 1, 0, Input0, false);
    ProcessInputQueue();
    tChannel& node = *Node(0);
    tController* eqSafe = node.FindController(mtEQ, 0, 244);
    ASSERT_NE(eqSafe, nullptr);
    EXPECT_EQ(eqSafe->OutputValue, 1.0f);
}

TEST_F(NodalPoolTest, RenamingTheAuxRenamesItsNodes) {
    AddProcessor(AuxSend(Input0, 1));
    AddProcessor(AuxSend(StereoInput, 1));
    SetChannelName(Ch(Aux1), "Wedge");
    EXPECT_EQ(Node(0)->DataRec.Title.str(), Ch(Input0).DataRec.Title.str() + " > Wedge");
    EXPECT_EQ(Node(1)->DataRec.Title.str(), Ch(StereoInput).DataRec.Title.str() + " > Wedge");
    SetChannelName(Ch(Input0), "Kick");
    EXPECT_EQ(Node(0)->DataRec.Title.str(), "Kick > Wedge");
}

TEST_F(NodalPoolTest, RecallBindsAndReleasesByTheMap) {
    tAuxSendModule& send = AuxSend(Input0, 0);
    SetAllocation({0, Input0Aux0, 0}, InputsInScope());
    // The map is longer than the group: nodes 5120..5122 are made, even for entries of 0.
    ASSERT_EQ(NodalProcessors()->Count(), 3);
    EXPECT_EQ(send.NodalProcessorID, 0x1401);
    EXPECT_EQ(Node(1)->DataRec.InputRoute, Input0Aux0);
    EXPECT_GE(Node(1)->nAudioChannel, 0);
    EXPECT_EQ(Node(0)->nAudioChannel, -1);
    EXPECT_EQ(GetAllocation(), (tNodalProcessorAllocation{0, Input0Aux0, 0}));
    // Out of scope: the binding stays.
    SetAllocation({}, tChannelAuxSendScope(4));
    EXPECT_EQ(send.NodalProcessorID, 0x1401);
    // In scope, an empty map releases it.
    SetAllocation({}, InputsInScope());
    EXPECT_EQ(send.NodalProcessorID, 0);
    EXPECT_EQ(Node(1)->DataRec.InputRoute, 0);
    EXPECT_EQ(Node(1)->nAudioChannel, -1);
    // A safe send is left alone.
    Ctl(Input0, mtAuxSend, 0, 242).OutputValue = 1;
    SetAllocation({Input0Aux0}, InputsInScope());
    EXPECT_EQ(send.NodalProcessorID, 0);
    EXPECT_TRUE(TakeCalls().empty());
}

// No run of engine channels for the recalled binding: the send names no node (its node is
// switched out of the engine) and the recall says so.
TEST_F(NodalPoolTest, RecallWithoutFreeChannelsLeavesTheSendUnbound) {
    testsupport::tLogCapture log;
    tAuxSendModule& send = AuxSend(Input0, 0);
    ExhaustPool();
    Sent();
    SetAllocation({Input0Aux0}, InputsInScope());
    EXPECT_EQ(send.NodalProcessorID, 0);
    EXPECT_EQ(send.NodalInsertControl->OutputValue, 0.0f);
    EXPECT_EQ(Node(0)->DataRec.InputRoute, 0);
    EXPECT_EQ(Node(0)->nAudioChannel, -1);
    EXPECT_EQ(SentOf(4, 0x28), (Msgs{"00 00 28 04 04 00 00 00 ff ff ff ff"}));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{std::string("Info 0 ") + NoProcessing}));
    EXPECT_EQ(log.LinesEndingWith("Nodal processor 5120 not recalled for channel 256 aux 0").size(), 1u);
}

// With the snapshot list editor open the node index comes from the snapshots' maps.
TEST_F(NodalPoolTest, TheSnapshotEditorChoosesTheNodeIndex) {
    ::testsupport::tSnapshotCallsDouble snapshots;
    std::vector<std::string> told;
    snapshots.OnSnapshotEditorOpen = [] { return true; };
    snapshots.OnReserveNodalAllocation = [](std::vector<int32_t>& map, tModule&) {
        map.resize(3);
        map[2] = Input0Aux0;
    };
    snapshots.OnAddChannelToSnapshots = [&](tChannel& c) { told.push_back("Add " + Hex4(c.DataRec.ID)); };
    snapshots.OnNodalProcessorAdded = [&](uint16_t id, tModule&) { told.push_back("Added " + Hex4(id)); };
    snapshots.OnNodalProcessorRemoved = [&](uint16_t id, tModule&) { told.push_back("Removed " + Hex4(id)); };
    AddProcessor(AuxSend(Input0, 0));
    EXPECT_EQ(AuxSend(Input0, 0).NodalProcessorID, 0x1402);
    // Another send: no reserved slot, the first slot free in every snapshot.
    snapshots.OnReserveNodalAllocation = nullptr;
    snapshots.OnMergeNodalAllocations = [](std::vector<int32_t>& map) { map[0] = 0x01020002; };
    AddProcessor(AuxSend(Input0, 1));
    EXPECT_EQ(AuxSend(Input0, 1).NodalProcessorID, 0x1401);
    RemoveProcessor(AuxSend(Input0, 0));
    EXPECT_EQ(told, (std::vector<std::string>{"Add 1400", "Add 1401", "Add 1402", "Added 1402", "Added 1401",
                                              "Removed 1402"}));
}

TEST_F(NodalPoolTest, RemoveAllProcessorsOfAChannelType) {
    AddProcessor(AuxSend(Input0, 0));
    AddProcessor(AuxSend(TalkbackInput, 0));
    RemoveAllProcessors(ctInputs);
    EXPECT_EQ(Node(0)->DataRec.InputRoute, 0);
    EXPECT_NE(Node(1)->DataRec.InputRoute, 0);
    // The send that lost its node names none; the other keeps its own.
    EXPECT_EQ(AuxSend(Input0, 0).NodalProcessorID, 0);
    EXPECT_EQ(AuxSend(TalkbackInput, 0).NodalProcessorID, Node(1)->DataRec.ID);
}

} // namespace

}  // namespace zx::test_NodalProcessorsTest
