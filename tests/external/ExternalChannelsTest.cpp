// The map of external channel and object numbers to console channels.
#include <gtest/gtest.h>

#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ExternalChannelsTest {

namespace {

// Builds a console with eight inputs before each test and keeps pointers to two of them, which the
// tests then enter in the external channel list under chosen external numbers. The tests check an
// entry's stored bytes, how repeated pairs merge, and look-ups and removal. The exact counts rely
// on the list being empty when a test starts.
struct ExternalChannelsTest : ::testing::Test {
    void SetUp() override {
        ::testsupport::tRecCounts counts;
        counts.Inputs = {8};
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(counts));
        Input3 = Console()->FindChannelID(0x0102);
        Input5 = Console()->FindChannelID(0x0104);
        // A fatal failure here keeps the test body from running, so the tests can dereference both
        // pointers unchecked.
        ASSERT_NE(Input3, nullptr);
        ASSERT_NE(Input5, nullptr);
    }
    tChannel* Input3 = nullptr;
    tChannel* Input5 = nullptr;
};

TEST_F(ExternalChannelsTest, EntriesAsStoredItems) {
    tExternalChannelList& l = ExternalChannels();
    l.AddChannel(9, 2, *Input3, true);
    ASSERT_EQ(l.Count(), 1);
    const tDataItem& e = *l.Items(0);
    EXPECT_EQ(Input3->DataRec.nLogicalChannel, 3);
    // The first word, 11, is the block's whole length including itself; 9, 2, 1 and 3 follow as
    // words, low byte first, then a single byte 1.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(e.Block(), e.Block() + e.Size())), "0b 00 09 00 02 00 01 00 03 00 01");
}

TEST_F(ExternalChannelsTest, AKnownPairOnlyTakesTheNewArea) {
    tExternalChannelList& l = ExternalChannels();
    l.AddChannel(7, 1, *Input3, false);
    l.AddChannel(7, 4, *Input3, false);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(tExternalChannelList::Area(*l.Items(0)), 4);
}

TEST_F(ExternalChannelsTest, SharedNumbersAndLookUps) {
    tExternalChannelList& l = ExternalChannels();
    l.AddChannel(7, 0, *Input3, false);
    l.AddChannel(7, 0, *Input5, false);
    l.AddChannel(2, 0, *Input5, false);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_TRUE(l.CheckForExtChannelInList(7));
    EXPECT_FALSE(l.CheckForExtChannelInList(8));
    // Added first yet not at index 0, because the entry for 2, added last, sorts ahead of the 7s.
    EXPECT_GE(l.FindChannelIndex(7, *Input3), 1);
    EXPECT_EQ(l.FindChannelIndex(2, *Input3), -1);
    EXPECT_TRUE(l.ContainsChannel(1, Input5->DataRec.nLogicalChannel));
    // The last entry of the key in list order.
    const tDataItem& last = *l.Items(l.Count() - 1);
    // Both inputs share 7, so the expected channel is read from the list, leaving the order of
    // equal keys open.
    EXPECT_EQ(l.ReturnChannelOfExtChannel(7), Console()->FindChannel(1, tExternalChannelList::ChannelNumber(last)));
    EXPECT_EQ(l.ReturnChannelOfExtChannel(8), nullptr);
    l.RemoveChannel(7, *Input3);
    EXPECT_EQ(l.FindChannelIndex(7, *Input3), -1);
    EXPECT_EQ(l.ReturnChannelOfExtChannel(7), Input5);
    RemoveAllExternalChannels();
    EXPECT_EQ(l.Count(), 0);
}

} // namespace

}  // namespace zx::test_ExternalChannelsTest
