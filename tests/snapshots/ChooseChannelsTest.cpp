// The snapshot view setting of a channel, set and toggled by command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snapshots/ChooseChannels.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/ScopeTestSupport.h"

namespace zx::test_ChooseChannelsTest {

namespace {
using ::zx::scopetest::ScopeFixture;

// Records what the view command passes on next to the view it stores, so a test can check that a
// refused or local-only command sends nothing out.
class ChooseChannelsTest : public ScopeFixture {
protected:
    void SetUp() override {
        ScopeFixture::SetUp();
        RegisterChooseChannelsCommands();
        // The unnamed bool is left out of the text, which reads section/sub ID, index, value, as
        // in "1832/1 257 1".
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool,
                                                   int32_t Value) {
            PassedOn.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) +
                               " " + std::to_string(Value));
        };
    }
    static uint8_t View(uint16_t ID) { return Console()->FindChannelID(ID)->DataRec.SnapshotView; }
};

TEST_F(ChooseChannelsTest, SetsOrTogglesTheViewOfOneChannel) {
    // A value of zero or more is stored as given, while a negative one toggles: -1 turns 0 into 1
    // and 2 into 0, and -5 turns 1 into 0.
    const struct {
        uint8_t Before;
        int32_t Value;
        uint8_t After;
    } cases[] = {{0, 2, 2}, {2, 0, 0}, {0, -1, 1}, {2, -1, 0}, {1, -5, 0}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Before) << " with " << c.Value);
        Console()->FindChannelID(0x0600)->DataRec.SnapshotView = c.Before;
        CommandList().Execute(ChooseChannelsCommandSection, ccChannelSnapshotView, 0x0600, c.Value, false);
        EXPECT_EQ(View(0x0600), c.After);
        EXPECT_EQ(View(0x0700), 0) << "the leg is a channel of its own";
    }
    CommandList().Execute(ChooseChannelsCommandSection, ccChannelSnapshotView, 0x0101, 1, true);
    // The loop's commands had false as their last argument and left nothing here; the one given
    // true was passed on. 257 is 0x0101.
    EXPECT_EQ(PassedOn, std::vector<std::string>{"1832/1 257 1"});
}

TEST_F(ChooseChannelsTest, UnknownChannelsAndViewsAreRefused) {
    ::testsupport::tLogCapture log;
    // Two entries would succeed if cut short: 0x10101 becomes channel 0x0101 in 16 bits, and 258
    // becomes view 2 in 8 bits. View(0x0101) below must therefore still be 0.
    for (const auto& [index, value] : std::vector<std::pair<int32_t, int32_t>>{
             {0x0F00, 1}, {0x10000 + 0x0101, 1}, {-1, 1}, {0x0101, 3}, {0x0101, 258}}) {
        CommandList().Execute(ChooseChannelsCommandSection, ccChannelSnapshotView, index, value, true);
    }
    EXPECT_EQ(View(0x0101), 0);
    EXPECT_EQ(PassedOn, std::vector<std::string>{});
    EXPECT_EQ(log.LinesEndingWith("no such channel or view").size(), 5u);
}

} // namespace

} // namespace zx::test_ChooseChannelsTest
