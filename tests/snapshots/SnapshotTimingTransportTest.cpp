// The per-snapshot times set by commands 1813 (duration, recall at, capture option) and 1817
// (play from, play to, locate to): what each stores in the snapshot's record, its active bits,
// setlist positions, refusals, and what goes on to the networked consoles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionState.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotTiming.h"
#include "snapshots/SnapshotTransport.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_SnapshotTimingTransportTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

class SnapshotTimingTransportTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        RegisterSnapshotCommands();
        RegisterSetlistServices();
        for (int n = 1; n <= 4; ++n) Take(nullptr, n * 100);
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    // Bytes 10..29 of the timing block: recall at, duration, play from, play to, locate to.
    static std::string Times(const tConsoleSnapshot& S) {
        const auto b = S.TimingBlock();
        return ToHex(std::vector<uint8_t>(b.begin() + 10, b.begin() + 30));
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(SnapshotTimingTransportTest, TimesLandInTheTimingBlockWithTheirActiveBits) {
    struct tCase {
        uint16_t Section, Sub;
        int32_t Value;
        uint16_t MiscBefore, MiscAfter;
        const char* Times;
    } cases[] = {
        // 00:01:00:00 at 25 fps = 6000 quarter frames = 0x1770.
        {1813, 170, 6000, 0, msTimed, "00 00 00 00 70 17 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {1813, 181, 0x01020304, 0, msRecallAt, "04 03 02 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        // The hidden store leaves the recall-at bit as it was, set or clear.
        {1813, 182, 8, 0, 0, "08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {1813, 182, 8, msRecallAt, msRecallAt, "08 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        // Play from and play to clear play but leave stop; locate to is independent.
        {1817, 173, 400, msTransportPlay | msTransportStop, msPlayFrom | msTransportStop,
         "00 00 00 00 00 00 00 00 90 01 00 00 00 00 00 00 00 00 00 00"},
        {1817, 176, 0x00ABCDEF, msTransportPlay, msPlayTo, "00 00 00 00 00 00 00 00 00 00 00 00 ef cd ab 00 00 00 00 00"},
        {1817, 167, 1, msTransportPlay, msTransportPlay | msLocateTo,
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Section) + "/" + std::to_string(c.Sub));
        for (tConsoleSnapshot* s : L()) s->RecallAt = s->Duration = s->PlayFrom = s->PlayTo = s->LocateTo = 0;
        tConsoleSnapshot& s = *L().Items(2);
        s.MiscScope = c.MiscBefore;
        SnapshotGlobals().SnapshotsModified = false;
        SessionFlags().SessionModified = false;
        Sent.clear();
        CommandList().Execute(c.Section, c.Sub, 2, c.Value, true);
        EXPECT_EQ(Times(s), c.Times);
        EXPECT_EQ(s.MiscScope, c.MiscAfter);
        EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);
        if (c.Section == 1813) { EXPECT_TRUE(SessionFlags().SessionModified); }   // the times are stored
        EXPECT_EQ(Sent, std::vector<std::string>{std::to_string(c.Section) + "/" + std::to_string(c.Sub) + " 2 " +
                                                 std::to_string(c.Value)});
        // From a peer: stored, not sent back.
        CommandList().Execute(c.Section, c.Sub, 2, c.Value, false);
        EXPECT_EQ(Sent.size(), 1u);
        EXPECT_EQ(Times(*L().Items(1)), Rep("00", 20).substr(0, 59));
    }
}

TEST_F(SnapshotTimingTransportTest, PositionsNamingNoSnapshotAndNegativeTimesChangeNothing) {
    const struct {
        uint16_t Section, Sub;
        int32_t Index, Value;
    } cases[] = {
        {1813, 170, 4, 10}, {1813, 181, -1, 10}, {1813, 182, 99, 10}, {1813, 170, 1, -1}, {1813, 181, 1, INT32_MIN},
        {1817, 173, 4, 10}, {1817, 176, -1, 10}, {1817, 167, 1, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Sub) + " " + std::to_string(c.Index) + " " + std::to_string(c.Value));
        SnapshotGlobals().SnapshotsModified = false;
        SessionFlags().SessionModified = false;
        CommandList().Execute(c.Section, c.Sub, c.Index, c.Value, true);
        for (const tConsoleSnapshot* s : L()) {
            EXPECT_EQ(Times(*s), Rep("00", 20).substr(0, 59));
            EXPECT_EQ(s->MiscScope, 0);
        }
        EXPECT_FALSE(SnapshotGlobals().SnapshotsModified);
        EXPECT_FALSE(SessionFlags().SessionModified);
    }
    EXPECT_TRUE(Sent.empty());
}

// A time typed on the form is stored without a command and goes to no networked console: a
// new time marks the snapshots and the session modified, networked or not; the time it has
// already, a negative one or a position naming no snapshot marks nothing.
TEST_F(SnapshotTimingTransportTest, ATypedTimeMarksTheSessionModifiedOnlyWhenItChangesTheStoredTime) {
    const struct {
        int32_t Position;
        bool IsDuration;
        int32_t Value;
        bool Networked, Marks;
        const char* Times;   // of snapshot 1 afterwards
    } cases[] = {
        {1, true, 248, false, true, "00 00 00 00 f8 00 00 00"},
        {1, true, 248, false, false, "00 00 00 00 f8 00 00 00"},
        {1, false, 400, true, true, "90 01 00 00 f8 00 00 00"},
        {1, false, -1, false, false, "90 01 00 00 f8 00 00 00"},
        {4, false, 10, false, false, "90 01 00 00 f8 00 00 00"},
        {-1, true, 10, false, false, "90 01 00 00 f8 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Position) + " " + std::to_string(c.Value));
        GlobalTables().ConsoleNetworkActive = c.Networked;
        SnapshotGlobals().SnapshotsModified = false;
        SessionFlags().SessionModified = false;
        StoreTypedSnapshotTime(c.Position, c.IsDuration, c.Value);
        EXPECT_EQ(Times(*L().Items(1)).substr(0, 23), c.Times);
        EXPECT_EQ(L().Items(1)->MiscScope, 0);
        EXPECT_EQ(SnapshotGlobals().SnapshotsModified, c.Marks);
        EXPECT_EQ(SessionFlags().SessionModified, c.Marks);
    }
    GlobalTables().ConsoleNetworkActive = false;
    EXPECT_TRUE(Sent.empty());
}

// With a setlist current the timing commands count its entries; the transport commands count
// the snapshot list.
TEST_F(SnapshotTimingTransportTest, TimingPositionsFollowTheCurrentSetlistTransportIndexesDoNot) {
    tSetlistRec* r = SnapshotSetList().CreateItem(-1);
    r->snapshotIndexList->AppendEntry(3, L().Items(3));
    r->snapshotIndexList->AppendEntry(0, L().Items(0));
    SnapshotSetList().CurrentSetlistIndex = 0;
    CommandList().Execute(1813, 181, 1, 44, false);
    EXPECT_EQ(L().Items(0)->RecallAt, 44);
    CommandList().Execute(1813, 170, 0, 45, false);
    EXPECT_EQ(L().Items(3)->Duration, 45);
    CommandList().Execute(1813, 170, 2, 46, false);   // past the setlist's end
    EXPECT_EQ(L().Items(2)->Duration, 0);
    CommandList().Execute(1817, 173, 1, 47, false);
    EXPECT_EQ(L().Items(1)->PlayFrom, 47);
}

TEST_F(SnapshotTimingTransportTest, CaptureOnInsertIsSetToggledAndStoredWithTheList) {
    const std::vector<uint8_t> before = Stored(L());
    const struct {
        int32_t Value;
        bool On;
    } steps[] = {{1, true}, {-1, false}, {-1, true}, {0, false}, {7, true}};
    for (const auto& s : steps) {
        SessionFlags().SessionModified = false;
        CommandList().Execute(1813, 185, 0, s.Value, true);
        EXPECT_EQ(L().RecordRecallTimes, s.On) << s.Value;
        EXPECT_TRUE(SessionFlags().SessionModified) << s.Value;
    }
    EXPECT_EQ(Sent.back(), "1813/185 0 7");
    // One byte of the list's settings block changes, to 01.
    EXPECT_EQ(ChangedSpan(before, Stored(L())), "01");
    // A console network keeps the snapshots in step: only the snapshot data is marked.
    GlobalTables().ConsoleNetworkActive = true;
    SessionFlags().SessionModified = false;
    SnapshotGlobals().SnapshotsModified = false;
    CommandList().Execute(1813, 185, 0, 0, false);
    EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);
    EXPECT_FALSE(SessionFlags().SessionModified);
    GlobalTables().ConsoleNetworkActive = false;
}

TEST_F(SnapshotTimingTransportTest, ARecallOffsetIsCheckedAgainstTheDayAsAWhole) {
    ASSERT_EQ(Session().FramesPerSecond, 25);
    const int32_t day = TimecodeDayUnits();
    ASSERT_EQ(day, 86400 * 100);
    const int32_t lastFrame = day - 4;   // 23:59:59:24
    const struct {
        const char* Name;
        std::vector<int32_t> RecallAt;
        int32_t Offset;
        tRecallOffsetCheck Result;
        std::vector<int32_t> Times;
    } cases[] = {
        {"one frame past the last", {lastFrame}, 4, tRecallOffsetCheck::PastDayEnd, {}},
        {"one frame before the first", {0}, -4, tRecallOffsetCheck::BeforeDayStart, {}},
        {"one of several refused refuses all", {100, 0}, -40, tRecallOffsetCheck::BeforeDayStart, {}},
        {"above a day is taken modulo the day", {day + 40}, 4, tRecallOffsetCheck::Valid, {44}},
        {"to the last quarter frame", {lastFrame}, 3, tRecallOffsetCheck::Valid, {day - 1}},
        {"earlier", {400, 800}, -400, tRecallOffsetCheck::Valid, {0, 400}},
        {"nothing selected", {}, 4, tRecallOffsetCheck::NoSelection, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<const tConsoleSnapshot*> chosen;
        for (size_t i = 0; i < c.RecallAt.size(); ++i) {
            L().Items(static_cast<int>(i))->RecallAt = c.RecallAt[i];
            chosen.push_back(L().Items(static_cast<int>(i)));
        }
        std::vector<int32_t> times;
        EXPECT_EQ(CheckRecallOffset(chosen, c.Offset, &times), c.Result);
        if (c.Result == tRecallOffsetCheck::Valid) { EXPECT_EQ(times, c.Times); }
    }
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_SnapshotTimingTransportTest
