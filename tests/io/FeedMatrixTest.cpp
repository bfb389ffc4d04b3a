// Feed matrices and audio sources: node layout, default tables, switching nodes.
#include <gtest/gtest.h>

#include "foundation/ChannelServices.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FeedMatrixTest {

namespace {

// Lists the indexes of the nodes whose gain is not zero, in ascending order, so that a test can
// compare which destinations a leg feeds apart from how loudly it feeds them.
std::vector<int> NonZeroNodes(const tFeedMatrix& f) {
    std::vector<int> on;
    for (int n = 0; n < FeedMatrixNodeCount; ++n)
        if (f.Nodes[static_cast<size_t>(n)] != 0.0f) on.push_back(n);
    return on;
}

// A node's index is its mode's offset plus the signal number: mode 4 starts at 6, so its signal 3
// is node 9. Modes 5 and 6 share the offset 10 and modes 7 and 8 the offset 16, so their common
// signals are the same nodes.
TEST(FeedMatrix, NodeIndexFollowsTheModesOffsets) {
    struct tCase {
        uint8_t Mode, Signal, Node;
    };
    for (const tCase& c : {tCase{1, 0, 0}, tCase{2, 1, 2}, tCase{3, 0, 3}, tCase{4, 3, 9}, tCase{5, 4, 14},
                           tCase{6, 4, 14}, tCase{6, 5, 15}, tCase{7, 0, 16}, tCase{8, 7, 23}})
        EXPECT_EQ(tFeedMatrix::NodeIndex(c.Mode, c.Signal), c.Node) << int(c.Mode) << "/" << int(c.Signal);
}

TEST(FeedMatrix, NewLegsTakeTheNormalRowAndSoloDefaultsOnlyThreeRowsDiffer) {
    tAudioSource stereo(2);
    ASSERT_EQ(stereo.Count(), 2);
    const tFeedMatrix& left = *stereo.Items(0);
    // Read through the mode offsets, the left leg feeds stereo L (1) but not R (2), and LCR L and
    // C (3, 4) but not R (5).
    EXPECT_EQ(NonZeroNodes(left), (std::vector<int>{0, 1, 3, 4, 6, 7, 9, 10, 11, 13, 15, 16, 18, 21, 23}));
    EXPECT_FLOAT_EQ(left.Nodes[0], 0.5012f);
    EXPECT_FLOAT_EQ(left.Nodes[3], 0.8913f);
    EXPECT_FLOAT_EQ(left.Nodes[9], 0.2511f);
    EXPECT_FLOAT_EQ(left.Nodes[23], 0.5012f);

    struct tCase {
        uint8_t Mode, Leg;
        std::vector<int> SoloNodes;
    };
    // Stereo legs feed their own side at full gain; the LCRS surround feeds no LFE.
    for (const tCase& c : {tCase{2, 0, {0, 1, 3, 6, 10, 16}}, tCase{2, 1, {0, 2, 5, 8, 12, 20}},
                           tCase{4, 3, {0, 1, 2, 9, 13, 14, 21, 22}},
                           // Rows other than 1, 2 and 9 are the same in both tables.
                           tCase{6, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 23}}}) {
        tFeedMatrix f(c.Mode, c.Leg);
        // The constructor has filled the nodes from the normal table and SetDefaults(true)
        // overwrites them in place, so the copy has to be taken first.
        const tMatrixNodes normal = f.Nodes;
        f.SetDefaults(true);
        EXPECT_EQ(NonZeroNodes(f), c.SoloNodes) << int(c.Mode) << "/" << int(c.Leg);
        if (c.Mode == 6) { EXPECT_EQ(f.Nodes, normal); }
        EXPECT_EQ(f.DefaultNodeGain(1, 0, true), f.Nodes[0]);
    }
}

TEST(FeedMatrix, SwitchingANodeOnTakesItsDefaultOrTheFallbackGain) {
    struct tCase {
        const char* What;
        uint8_t SourceMode, Leg, DestMode, DestSignal;
        float Gain;
    };
    const tCase cases[] = {
        {"mono to stereo R: the normal default", 1, 0, 2, 1, 0.7079f},
        {"stereo L to stereo R: normal 0, fallback", 2, 0, 2, 1, 1.0f},
        {"stereo L to 5.1 Sr: normal 0, fallback of wide modes", 2, 0, 6, 4, 0.8913f},
        {"5.1 C to mono: the normal default", 6, 1, 1, 0, 0.1778f},
        {"7.1 LFE to stereo L: normal 0, fallback", 8, 7, 2, 0, 0.3162f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        tFeedMatrix f(c.SourceMode, c.Leg);
        // Starting from zero makes sure that the gain checked next was set by SwitchNode and is
        // not left over from the constructor.
        f.SetNodeGain(c.DestMode, c.DestSignal, 0.0f);
        f.SwitchNode(c.DestMode, c.DestSignal, true);
        EXPECT_FLOAT_EQ(f.GetNodeGain(c.DestMode, c.DestSignal), c.Gain);
        f.SwitchNode(c.DestMode, c.DestSignal, false);
        EXPECT_EQ(f.GetNodeGain(c.DestMode, c.DestSignal), 0.0f);
    }
    // The solo table is never used: stereo L to stereo R is 0 in both tables.
    tFeedMatrix solo(2, 0);
    solo.SetDefaults(true);
    // Node 0 already has its solo gain when it is switched on. The expected 0.5012 is what the
    // normal table gives a left leg.
    solo.SwitchNode(1, 0, true);
    EXPECT_FLOAT_EQ(solo.Nodes[0], 0.5012f);
}

TEST(AudioSource, CopyNodesFromCopiesTheLegsBothHaveAndNothingElse) {
    tAudioSource surround(6);
    tAudioSource stereo(2);
    for (tFeedMatrix* f : stereo) {
        f->Nodes.fill(0.25f);
        // A non-zero ID on the copied legs lets the check for 0 below prove that the signal
        // assignment stays behind.
        f->SignalID = 0x05040000;
    }
    surround.Items(2)->SignalID = 0x1b000000;
    surround.CopyNodesFrom(stereo);
    EXPECT_EQ(surround.Items(0)->Nodes[5], 0.25f);
    EXPECT_EQ(surround.Items(1)->Nodes[5], 0.25f);
    EXPECT_NE(surround.Items(2)->Nodes[5], 0.25f);
    EXPECT_EQ(surround.Items(0)->SignalID, 0);
    EXPECT_EQ(surround.Items(1)->DefaultMode, 6);
    // Six legs have the indexes 0 to 5, so 6 is the first one past the end; both ends give null.
    EXPECT_EQ(surround.GetFeedMatrix(6), nullptr);
    EXPECT_EQ(surround.GetFeedMatrix(-1), nullptr);
}

// The channel type is the top byte of the signal ID: 0x06020100 has type 0x06 and counts as a
// buss, whatever its lower bytes hold. An ID of 0, a leg fed by nothing, is no buss.
TEST(AudioSource, IsBussByTheChannelTypeFeedingLegZero) {
    struct tCase {
        int32_t SignalID;
        bool Buss;
    };
    for (const tCase& c : {tCase{0x05010000, true}, tCase{0x06020100, true}, tCase{0x07010000, true},
                           tCase{0x0b000000, false}, tCase{0x1b070000, false}, tCase{0, false}}) {
        tAudioSource s(2);
        s.Items(0)->SignalID = c.SignalID;
        EXPECT_EQ(s.IsBuss(), c.Buss) << std::hex << c.SignalID;
    }
}

} // namespace

}  // namespace zx::test_FeedMatrixTest
