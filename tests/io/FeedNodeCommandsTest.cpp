// The node edits of the group-to-group and monitor source commands: their effect on the
// matrix, what they pass on, the engine messages of a source the control room listens to, and
// the refusal of legs, destination modes and destination legs out of range.
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "io/FeedNodeCommands.h"
#include "io/MonitorCommands.h"
#include "io/SoloMatrix.h"
#include "tests/modules/CRModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FeedNodeCommandsTest {

namespace {

using namespace crtest;
using Msgs = std::vector<std::string>;

// The commands carry a gain in their 32-bit integer value as the float's bit pattern, not as a
// converted number: 0.5f travels as 0x3F000000.
int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }

// Gives group 0x0600 a stereo matrix with the same gain in every node and records in Passed each
// command that is passed on. The tests then check both the matrix and the record, since a refused
// command must leave both as they were.
class FeedNodeCommandsTest : public CRFixture {
protected:
    void SetUp() override {
        CRFixture::SetUp();
        Links.RecordPassedOn(Passed);
        tChannel& group = Ch(0x0600);
        group.BussToBussMatrix = std::make_unique<tAudioSource>(2);
        // The channel owns the matrix; this pointer holds only while the channel's
        // BussToBussMatrix is not replaced.
        Matrix = group.BussToBussMatrix.get();
        // 0.125 has an exact float form, so an untouched node can be compared with EXPECT_EQ.
        for (tFeedMatrix* f : *Matrix) f->Nodes.fill(0.125f);
    }
    tAudioSource* Matrix = nullptr;
    Msgs Passed;
};

TEST_F(FeedNodeCommandsTest, GroupToGroupEditsChangeTheNamedNodeAndArePassedOn) {
    struct tCase {
        const char* What;
        int32_t Index, Data, Value;
        int Leg, Node;
        float Gain;
    };
    const tFeedMatrix fresh(2, 1);
    // For 11 and 12, Data is the channel ID in the upper 16 bits and the leg in the lower; Value
    // holds destination mode, destination leg and, for 11, the switch state. 0x02010001 is mode 2,
    // leg 1, on: node 1 + 1 = 2. For 13 + leg, the lower half of Data names the destination
    // instead: 6 * 256 + 5 is node 10 + 5 = 15.
    const tCase cases[] = {
        // Leg R switched on towards stereo R takes its default.
        {"switch on", 11, 0x06000001, 0x02010001, 1, 2, fresh.Nodes[2]},
        {"switch off", 11, 0x06000001, 0x02010000, 1, 2, 0.0f},
        {"one default", 12, 0x06000000, 0x08070000, 0, 23, tFeedMatrix(2, 0).Nodes[23]},
        {"set gain, leg R to 5.1 LFE", 13 + 1, 0x06000000 + 6 * 256 + 5, Bits(0.5f), 1, 15, 0.5f},
    };
    // The cases share one matrix and run in order: the second switches off what the first switched
    // on. The check of the opposite leg holds because no node is edited in both legs.
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        GroupToGroupCommand(c.Index, c.Data, c.Value, true);
        EXPECT_EQ(Matrix->Items(c.Leg)->Nodes[static_cast<size_t>(c.Node)], c.Gain);
        // Other nodes keep their gain.
        EXPECT_EQ(Matrix->Items(1 - c.Leg)->Nodes[static_cast<size_t>(c.Node)], 0.125f);
        ASSERT_FALSE(Passed.empty());
        EXPECT_EQ(Passed.back(), "1630/" + std::to_string(c.Index) + " " + std::to_string(c.Data) + " " +
                                     std::to_string(c.Value));
    }
    // Value 0 restores the whole leg; the solo channel type takes the solo table.
    GroupToGroupCommand(12, 0x06000000, 0, false);
    EXPECT_EQ(Matrix->Items(0)->Nodes, tFeedMatrix(2, 0).Nodes);
    tFeedMatrix solo(2, 0);
    solo.SetDefaults(true);
    // Cleared first, so that the comparison can only succeed if the command restored the leg.
    SoloMixMatrix().GetMatrix(2)->Items(0)->Nodes.fill(0.0f);
    // Here the upper half of Data is channel type 0x0B with the source mode 2 in its low byte,
    // which selects GetMatrix(2); the lower half is leg 0.
    GroupToGroupCommand(12, 0x0B020000, 0, false);
    EXPECT_EQ(SoloMixMatrix().GetMatrix(2)->Items(0)->Nodes, solo.Nodes);
    // Only the four table cases asked to be passed on; the two restores ran with false.
    EXPECT_EQ(Passed.size(), 4u);
}

TEST_F(FeedNodeCommandsTest, AStoredUndoPutsTheGroupMatricesBackOnce) {
    // Nothing stored: the recall changes nothing.
    GroupToGroupCommand(fncRecallUndo, 0, 0, false);
    EXPECT_EQ(Matrix->Items(0)->Nodes[1], 0.125f);

    // Data is the first channel and Value the number of channels: 0x0600 is the 1536 in the
    // record.
    GroupToGroupCommand(fncStoreUndo, 0x0600, 1, true);
    ASSERT_EQ(Passed, Msgs{"1630/8 1536 1"});
    GroupToGroupCommand(11, 0x06000000, 0x02000000, false);
    ASSERT_EQ(Matrix->Items(0)->Nodes[1], 0.0f);
    GroupToGroupCommand(fncRecallUndo, 0, 0, true);
    // Matrix is read again without being fetched anew, so the recall has to put gains back into
    // the existing matrix and not replace it.
    EXPECT_EQ(Matrix->Items(0)->Nodes[1], 0.125f);
    EXPECT_EQ(Passed.back(), "1630/9 0 0");
    // The copy went with the recall.
    GroupToGroupCommand(11, 0x06000000, 0x02000000, false);
    GroupToGroupCommand(fncRecallUndo, 0, 0, false);
    EXPECT_EQ(Matrix->Items(0)->Nodes[1], 0.0f);

    // A store that stores nothing frees the copy before and is not passed on.
    GroupToGroupCommand(fncStoreUndo, 0x0600, 1, false);
    Passed.clear();
    const struct {
        const char* What;
        int32_t Data, Count;
    } refused[] = {{"no channels", 0x0600, 0}, {"a channel that is not there", 0x0700, 1}, {"no channel ID", -1, 1}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        GroupToGroupCommand(fncStoreUndo, c.Data, c.Count, true);
    }
    EXPECT_TRUE(Passed.empty());
    GroupToGroupCommand(11, 0x06000000, 0x02000001, false);
    const float switchedOn = Matrix->Items(0)->Nodes[1];
    GroupToGroupCommand(fncRecallUndo, 0, 0, false);
    EXPECT_EQ(Matrix->Items(0)->Nodes[1], switchedOn);
}

TEST_F(FeedNodeCommandsTest, OutOfRangeLegsModesAndNodesAreRefusedAndNotPassedOn) {
    tAudioSource& source = AddSource(2, 0, {});
    for (tFeedMatrix* f : source) f->Nodes.fill(0.125f);
    struct tCase {
        const char* What;
        int32_t Index, Data, Value;
    };
    // The lower half of Data means the same to both commands, so each case serves the group
    // (0x06000000 added) and source 0. Unchecked, an index could land on a wrong node or past the
    // end: 7.1 leg 8 would be 16 + 8 = 24, one beyond the last node, 23.
    const tCase cases[] = {
        {"a leg the source lacks", 11, 2, 0x01000001},
        {"destination mode 0", 11, 0, 0x00000001},
        {"destination mode 9", 11, 0, 0x09000001},
        {"destination leg beyond the mode (stereo leg 2 is an LCR node)", 11, 0, 0x02020001},
        {"one default of mono leg 5", 12, 1, 0x01050000},
        {"set gain of a leg the source lacks", 13 + 2, 2 * 256, Bits(0.5f)},
        {"set gain of leg 8", 13 + 8, 2 * 256, Bits(0.5f)},
        {"set gain to destination mode 200", 13, 200 * 256, Bits(0.5f)},
        {"set gain to 7.1 leg 8", 13, 8 * 256 + 8, Bits(0.5f)},
        {"a gain that is no number", 13, 2 * 256, Bits(std::numeric_limits<float>::quiet_NaN())},
        {"an infinite gain", 13, 2 * 256, Bits(std::numeric_limits<float>::infinity())},
        {"no node edit", 14 + 8, 2 * 256, Bits(0.5f)},
    };
    // A NaN compares unequal to 0.125, so a stored one would be noticed here too.
    const auto unchanged = [](const tAudioSource& s) {
        for (const tFeedMatrix* f : s)
            for (float g : f->Nodes)
                if (g != 0.125f) return false;
        return true;
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        GroupToGroupCommand(c.Index, 0x06000000 + c.Data, c.Value, true);
        SourceNodeCommand(c.Index, c.Data, c.Value, true);
        EXPECT_TRUE(unchanged(*Matrix));
        EXPECT_TRUE(unchanged(source));
    }
    // Channels and sources that do not exist.
    GroupToGroupCommand(11, 0x07000000, 0x01000001, true);
    GroupToGroupCommand(11, 0x00000000, 0x01000001, true);
    // The upper half of Data is the source's index, here 5, while the list holds one source.
    SourceNodeCommand(11, 0x00050000, 0x01000001, true);
    SourceNodeCommand(11, -1, 0x01000001, true);
    EXPECT_TRUE(Passed.empty());
}

// Data is the group that receives and Value the one copied from. With one leg against two, nothing
// is copied or passed on, unlike CopyNodesFrom, which takes the legs both have.
TEST_F(FeedNodeCommandsTest, CopyTakesTheGainsOfAMatrixWithTheSameLegCount) {
    tChannel& other = Ch(0x0601);
    other.BussToBussMatrix = std::make_unique<tAudioSource>(1);
    other.BussToBussMatrix->Items(0)->Nodes.fill(0.75f);
    GroupToGroupCommand(fncCopy, 0x0600, 0x0601, true);
    EXPECT_EQ(Matrix->Items(0)->Nodes[0], 0.125f);
    other.BussToBussMatrix = std::make_unique<tAudioSource>(2);
    for (tFeedMatrix* f : *other.BussToBussMatrix) f->Nodes.fill(0.75f);
    GroupToGroupCommand(fncCopy, 0x0600, 0x0601, true);
    EXPECT_EQ(Matrix->Items(1)->Nodes[23], 0.75f);
    EXPECT_EQ(Passed, (Msgs{"1630/10 1536 1537"}));
}

TEST_F(FeedNodeCommandsTest, ASourceTheControlRoomListensToIsReconnectedWithTheNewGain) {
    tCRModule& cr = CR();
    tAudioSource& source = AddSource(2, 1, {InputSocket(0), InputSocket(1)});
    for (tFeedMatrix* f : source) f->Nodes.fill(0.0f);
    Set(*cr.SourceControls[1], 1);
    // Drops the messages caused by switching the source on, so that the next call returns those of
    // the gain edit alone.
    Sent();

    // Leg R to stereo L at 0.25.
    SourceNodeCommand(13 + 1, 2 * 256 + 0, Bits(0.25f), true);
    // The four gains run leg by leg, so leg R to stereo L is the third, 1 * 2 + 0 counted from
    // zero. 0.25f is 0x3E800000, sent with its lowest byte first.
    EXPECT_EQ(Sent(), ReconnectedStereoSource({Zero, Zero, "00 00 80 3e", Zero}));
    EXPECT_EQ(Passed, (Msgs{"1601/14 512 " + std::to_string(Bits(0.25f))}));
}

TEST_F(FeedNodeCommandsTest, SourceListCommandsRefuseIndexesModesAndButtonsOutOfRange) {
    tCRModule& cr = CR();
    tAudioSource& first = AddSource(2, 1, {InputSocket(0), InputSocket(1)});
    // With the source lit on button 1, a refused command that wrongly moved or deselected it would
    // show in the loop's checks.
    Set(*cr.SourceControls[1], 1);
    ASSERT_TRUE(cr.SourcesSelected.test(1));

    struct tCase {
        const char* What;
        uint16_t Index;
        int32_t Data, Value;
    };
    const tCase refused[] = {
        {"new of stereo mode 0", scNewSource, 1, 0},
        {"new of stereo mode 9", scNewSource, 1, 9},
        {"assign of a missing source", scAssignSource, 1, 2},
        {"assign of a negative source", scAssignSource, -1, 2},
        {"assign to button 13", scAssignSource, 0, 13},
        {"assign to a negative button", scAssignSource, 0, -1},
        {"delete of a missing source", scDeleteSource, 1, 0},
        {"a command that is no list command", 5, 0, 0},
    };
    for (const tCase& c : refused) {
        SCOPED_TRACE(c.What);
        SourceCommand(c.Index, c.Data, c.Value, true);
        EXPECT_EQ(MonitorSources().Count(), 1);
        EXPECT_EQ(first.AssignedButton, 1);
        EXPECT_TRUE(cr.SourcesSelected.test(1));
    }
    SourceRenameCommand(3, "X", true);
    EXPECT_TRUE(Passed.empty());

    SourceRenameCommand(0, "ABCDEFGHIJKLMNOPQRST", true);
    // The stored name is cut to 15 characters, while the record at the end shows that all 20 were
    // passed on.
    EXPECT_EQ(first.Name.str(), "ABCDEFGHIJKLMNO");
    SourceCommand(scNewSource, 1, 6, true);
    ASSERT_EQ(MonitorSources().Count(), 2);
    EXPECT_EQ(MonitorSources().AudioSource(1)->Count(), 6);
    // Moving a lit source to another button lets the control room go of it first.
    SourceCommand(scAssignSource, 0, 12, true);
    EXPECT_EQ(first.AssignedButton, 12);
    EXPECT_FALSE(cr.SourcesSelected.test(1));
    // The reference first names the source deleted here, so the checks that follow go through the
    // list. The 5.1 source moves from index 1 to 0.
    SourceCommand(scDeleteSource, 0, 0, true);
    ASSERT_EQ(MonitorSources().Count(), 1);
    EXPECT_EQ(MonitorSources().AudioSource(0)->StereoMode, 6);
    EXPECT_EQ(Passed, (Msgs{"1601/2 0 \"ABCDEFGHIJKLMNOPQRST\"", "1601/1 1 6", "1601/3 0 12", "1601/9 0 0"}));
}

} // namespace

}  // namespace zx::test_FeedNodeCommandsTest
