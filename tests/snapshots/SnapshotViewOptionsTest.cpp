// The snapshot view options (command 1805): what each changes in the stored snapshot list, the
// options that pull each other along, the brightness's automatic text switch, and what is passed
// on to the mirrored consoles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/SessionListeners.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotViewOptions.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotViewOptionsTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

class SnapshotViewOptionsTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        RegisterSnapshotCommands();
        Take(nullptr, 100);
        tSnapshotList& l = L();
        l.LargeRows = l.TouchToRecall = l.WhiteText = false;
        l.UseNotesColour = true;
        l.BackgroundBrightness = 163;
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool Both, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V) + (Both ? " both" : ""));
        };
    }
    static void Run(uint16_t Sub, int32_t Value, bool Local = true) {
        CommandList().Execute(SnapshotViewOptionsCommandSection, Sub, 0, Value, Local);
    }
    // The settings block of the stored list, where the options are kept.
    std::string Settings() { return ToHex(Stored(L())); }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(SnapshotViewOptionsTest, RowsAndTouchToFirePullEachOtherAlong) {
    struct tStep {
        uint16_t Sub;
        int32_t Value;
        bool Large, Touch;
    };
    const tStep steps[] = {
        {2, 1, true, true},     // touch to fire needs large rows
        {1, 0, false, false},   // small rows end touch to fire
        {1, -1, true, false},   {2, -1, true, true}, {2, 0, true, false},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(std::to_string(s.Sub) + " " + std::to_string(s.Value));
        Run(s.Sub, s.Value);
        EXPECT_EQ(L().LargeRows, s.Large);
        EXPECT_EQ(L().TouchToRecall, s.Touch);
    }
    EXPECT_EQ(Sent.front(), "1805/2 0 1 both");
    EXPECT_EQ(Sent.size(), 5u);
}

// 160 to 180 with light text goes dark; back to 160 stays dark; below 90 goes light again; a
// level outside 0-255 is refused.
TEST_F(SnapshotViewOptionsTest, BrightnessSwitchesTheTextOnlyWhenCrossingItsLevels) {
    L().WhiteText = true;
    L().BackgroundBrightness = 160;
    const struct {
        int32_t Level;
        bool White;
    } steps[] = {{180, false}, {160, false}, {95, false}, {80, true}, {85, true}, {120, true}, {171, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Level);
        Run(voBrightness, s.Level);
        EXPECT_EQ(L().BackgroundBrightness, s.Level);
        EXPECT_EQ(L().WhiteText, s.White);
    }
    const std::string before = Settings();
    Run(voBrightness, 256);
    Run(voBrightness, -1);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(Sent.size(), std::size(steps));
}

// Each option lands in its own byte of the list's stored settings and nowhere else: after the
// relay scope come large rows, light text, notes colour and the brightness (01 01 00 78 here,
// from 00 00 01 a3).
TEST_F(SnapshotViewOptionsTest, EachOptionChangesOnlyItsOwnStoredByte) {
    const std::vector<uint8_t> first = Stored(L());
    struct tCase {
        uint16_t Sub;
        int32_t Value;
        int Bytes;   // bytes of the stored list that change
    };
    const tCase cases[] = {{voWhiteText, 1, 1}, {voUseNotesColour, 0, 1}, {voBrightness, 120, 1}, {voLargeRows, 1, 1}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Sub);
        const std::vector<uint8_t> before = Stored(L());
        Run(c.Sub, c.Value);
        const std::vector<uint8_t> after = Stored(L());
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
        EXPECT_EQ(changed, c.Bytes);
    }
    EXPECT_EQ(ChangedSpan(first, Stored(L())), "01 01 00 78");
}

TEST_F(SnapshotViewOptionsTest, TheListsHearWhichOptionChangedAndCommandsFromPeersAreNotPassedOn) {
    std::vector<uint16_t> heard;
    const tSubscription s = SubscribeSession(SnapshotViewOptionsChanged, [&](uint16_t Sub) { heard.push_back(Sub); });
    Run(voWhiteText, -1, false);
    Run(voBrightness, 100, false);
    EXPECT_EQ(heard, (std::vector<uint16_t>{voWhiteText, voBrightness}));
    EXPECT_TRUE(Sent.empty());
    const tCommandRec* r = CommandList().Find(1805, voBrightness);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Description.str(), "Snapshot background brightness");
    EXPECT_EQ(r->MacroGroup, 1800);
    EXPECT_EQ(r->MaxValue, 255);
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_SnapshotViewOptionsTest
