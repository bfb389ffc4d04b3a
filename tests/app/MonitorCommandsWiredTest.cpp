// Monitor source and group-to-group commands received from a networked console in the wired
// program: they run as local ones, are not sent back, and values out of range change nothing.
#include <gtest/gtest.h>

#include <bit>
#include <array>
#include <limits>

#include "app/WireProgram.h"
#include "foundation/ChannelServices.h"
#include "io/FeedNodeCommands.h"
#include "io/MonitorCommands.h"
#include "foundation/LinkCalls.h"
#include "foundation/MonitorSources.h"
#include "tests/NetConsolesSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MonitorCommandsWiredTest {

namespace {

class MonitorCommandsWired : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        ASSERT_TRUE(Net.Connect());
        Net.On(Net.A, [] { NetEnableTallies(0, true); });
        Net.On(Net.B, [] { NetEnableTallies(0, true); });
        ASSERT_FALSE(Net.Next(Net.ReceivedA).empty());
        ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    }
    void TearDown() override {
        while (MonitorSources().Count() > Before) MonitorSources().FreeItem(MonitorSources().Items(MonitorSources().Count() - 1));
        while (SpeakerSets().Count() > SetsBefore) SpeakerSets().FreeItem(SpeakerSets().Items(SpeakerSets().Count() - 1));
    }
    // Console A sends; B receives, runs it, and the bytes B accepted are returned.
    std::string SendFromA(uint16_t Section, uint16_t Index, int32_t Data, int32_t Value) {
        Net.On(Net.A, [&] { LinkCalls().NetBroadcastCommand(Section, Index, Data, Value); });
        return Net.Next(Net.ReceivedB);
    }
    testsupport::tNetConsoles Net;
    const int32_t Before = MonitorSources().Count();
    const int32_t SetsBefore = SpeakerSets().Count();
};

TEST_F(MonitorCommandsWired, ASourceCommandFromThePeerRunsOnceAndIsNotSentBack) {
    // Section, index, data and value; the last two bytes count the sender's messages.
    EXPECT_EQ(SendFromA(SourceCommandSection, 1, 0, 6).substr(0, 59),
              "16 00 00 00 00 00 01 01 00 00 41 06 00 00 00 00 06 00 00 00");
    ASSERT_EQ(MonitorSources().Count(), Before + 1);
    tAudioSource* added = MonitorSources().Items(Before);
    EXPECT_EQ(added->Count(), 6);
    // B runs it without passing it on: nothing comes back to A.
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !Net.ReceivedA.empty(); }, 100));

    Net.On(Net.A, [&] { LinkCalls().NetBroadcastCommandText(SourceCommandSection, 2, Before, "Stage left ambience"); });
    ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    EXPECT_EQ(std::string(added->Name), "Stage left ambi");

    // Switch node: leg 1 towards stereo R off, then its gain set to 0.25.
    const int32_t data = Before * 65536 + 1;
    SendFromA(SourceCommandSection, 11, data, 0x02010000);
    EXPECT_EQ(added->Items(1)->Nodes[2], 0.0f);
    SendFromA(SourceCommandSection, 13 + 1, Before * 65536 + 2 * 256 + 1, std::bit_cast<int32_t>(0.25f));
    EXPECT_EQ(added->Items(1)->Nodes[2], 0.25f);
}

TEST_F(MonitorCommandsWired, OutOfRangeValuesFromThePeerChangeNothing) {
    SendFromA(SourceCommandSection, 1, 0, 2);
    ASSERT_EQ(MonitorSources().Count(), Before + 1);
    tAudioSource* added = MonitorSources().Items(Before);
    const tMatrixNodes leg0 = added->Items(0)->Nodes, leg1 = added->Items(1)->Nodes;
    struct tCase {
        const char* What;
        uint16_t Section, Index;
        int32_t Data, Value;
    };
    const tCase cases[] = {
        {"new source of stereo mode 9", SourceCommandSection, 1, 0, 9},
        {"new source of stereo mode 0", SourceCommandSection, 1, 0, 0},
        {"assign to button 13", SourceCommandSection, 3, Before, 13},
        {"delete a source that is not there", SourceCommandSection, 9, Before + 1, 0},
        {"switch a node of destination mode 9", SourceCommandSection, 11, Before * 65536, 0x09000000},
        {"switch a node of a destination leg the mode lacks", SourceCommandSection, 11, Before * 65536, 0x02020000},
        {"switch a node of a leg the source lacks", SourceCommandSection, 11, Before * 65536 + 2, 0x02010000},
        {"gain on destination leg 8 of mode 8", SourceCommandSection, 13, Before * 65536 + 8 * 256 + 8,
         std::bit_cast<int32_t>(0.5f)},
        {"gain that is no number", SourceCommandSection, 13, Before * 65536 + 2 * 256 + 1,
         std::bit_cast<int32_t>(std::numeric_limits<float>::quiet_NaN())},
        {"an index the section lacks", SourceCommandSection, 40, Before * 65536, 0},
        {"group-to-group on a channel that is not there", GroupToGroupCommandSection, 11, 0x06000000, 0x02010000},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_FALSE(SendFromA(c.Section, c.Index, c.Data, c.Value).empty());
        EXPECT_EQ(MonitorSources().Count(), Before + 1);
        EXPECT_EQ(added->AssignedButton, 0);
        EXPECT_EQ(added->Items(0)->Nodes, leg0);
        EXPECT_EQ(added->Items(1)->Nodes, leg1);
    }
}

TEST_F(MonitorCommandsWired, SpeakerCommandsFromThePeerRunAndValuesOutOfRangeAreRefused) {
    SendFromA(SpeakerCommandSection, 1, 0, 6);
    ASSERT_EQ(SpeakerSets().Count(), SetsBefore + 1);
    tSpeakers* added = SpeakerSets().Items(SetsBefore);
    ASSERT_EQ(added->SpeakerData.size(), 6u);
    const int32_t leg5 = SetsBefore * 65536 + 5;
    SendFromA(SpeakerCommandSection, 7, leg5, std::bit_cast<int32_t>(-3.0f));
    EXPECT_EQ(added->SpeakerData[5].TrimLevel, -3.0f);
    Net.On(Net.A, [&] { LinkCalls().NetBroadcastCommandText(SpeakerCommandSection, 13, SetsBefore * 65536 + 2, "Film mix"); });
    ASSERT_FALSE(Net.Next(Net.ReceivedB).empty());
    EXPECT_EQ(added->CalibratedLabel[1].str(), "Film mix");
    // A leg the set lacks, a trim that is no number, a preset 3 and a button D change nothing.
    SendFromA(SpeakerCommandSection, 7, leg5 + 1, std::bit_cast<int32_t>(1.0f));
    SendFromA(SpeakerCommandSection, 7, leg5, std::bit_cast<int32_t>(std::numeric_limits<float>::quiet_NaN()));
    SendFromA(SpeakerCommandSection, 11, SetsBefore * 65536 + 3, std::bit_cast<int32_t>(0.0f));
    SendFromA(SpeakerCommandSection, 3, SetsBefore, 4);
    EXPECT_EQ(added->SpeakerData[5].TrimLevel, -3.0f);
    EXPECT_EQ(added->CalibratedLevel, (std::array<float, 2>{-40.0f, -40.0f}));
    EXPECT_EQ(added->AssignedButton, 0);
}

} // namespace

}  // namespace zx::test_MonitorCommandsWiredTest
