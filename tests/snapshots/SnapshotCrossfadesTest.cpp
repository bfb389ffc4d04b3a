// The crossfade commands (1812): a module time set for one channel, for all channels of a type,
// on the further legs of a wide aux; the wait time; the rows of the crossfade grid; and the
// column-to-module table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotCrossfades.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

namespace zx::test_SnapshotCrossfadesTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

class SnapshotCrossfadesTest : public SnapshotFixture {
protected:
    void SetUp() override {
        SnapshotFixture::SetUp();
        // Auxes with an EQ between their trim and fader; inputs with filters.
        Factory.Types[1] = std::string("\x01\x07\x04\x0c", 4);
        Factory.Types[5] = std::string("\x0b\x04\x0c", 3);
        Defs.Module(7, 0, {&Defs.Controller(8)});
        Session().ConsoleType = 14;
        // Two mono inputs, a mono and a stereo aux, two groups.
        Session().Console = ::testsupport::NewConsole(
            ::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {1, 1}, .Groups = {2}}));
        GiveDistinctValues();
        ReplaceSnapshotList(nullptr);
        RegisterSnapshotCommands();
        for (int n = 1; n <= 2; ++n) {
            auto s = tConsoleSnapshot::Create(&SnapshotList(), nullptr, n * 100, false, false, false, false);
            SnapshotList().Add(std::move(s));
        }
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
    }
    // "channel ID:time" for each channel snapshot having the module, in ID order.
    static std::string ModuleTimes(int32_t Snapshot, uint8_t Module) {
        std::string out;
        const tConsoleSnapshot& s = *SnapshotList().Items(Snapshot);
        for (const tChannelSnapshot* c : s) {
            const int k = c->FindModuleIndex(Module);
            if (k < 0) continue;
            out += FormatText("%.4x:%d ", c->ChannelID, c->Items(k)->CrossfadeTime);
        }
        return out;
    }
    static const tChannel& Aux(int32_t n) { return *Console()->FindGroup(ctAuxOutputs)->Items(n); }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

TEST_F(SnapshotCrossfadesTest, AChannelTypeInTheHighWordSetsEveryChannelOfThatTypeOnly) {
    // EQ (module 4): 4 × 256 + 180 = 1204; all auxes (type 5), time 50.
    CommandList().Execute(1812, 1204, 1, 5 * 65536 + 50, true);
    const tChannel& stereo = Aux(1);
    ASSERT_EQ(stereo.DataRec.StereoMode, 2);
    const std::string auxes = FormatText("%.4x:50 %.4x:50 %.4x:50 ", Aux(0).DataRec.ID, stereo.DataRec.ID,
                                         stereo.DataRec.BussID);
    const std::string inputs = "0100:0 0101:0 ";
    EXPECT_EQ(ModuleTimes(1, mtEQ), inputs + auxes);
    EXPECT_EQ(ModuleTimes(0, mtEQ), inputs + FormatText("%.4x:0 %.4x:0 %.4x:0 ", Aux(0).DataRec.ID,
                                                                   stereo.DataRec.ID, stereo.DataRec.BussID));
    EXPECT_EQ(SnapshotList().Items(1)->CrossFadeTime, 50);
    EXPECT_EQ(Sent, std::vector<std::string>{"1812/1204 1 327730"});
    EXPECT_TRUE(SessionFlags().SessionModified);
}

TEST_F(SnapshotCrossfadesTest, AStereoAuxsTimeAlsoLandsOnItsSecondLeg) {
    const tChannel& stereo = Aux(1);
    CommandList().Execute(1812, 1204, 0, stereo.DataRec.ID * 65536 + 12, false);
    EXPECT_EQ(ModuleTimes(0, mtEQ), FormatText("0100:0 0101:0 %.4x:0 %.4x:12 %.4x:12 ", Aux(0).DataRec.ID,
                                               stereo.DataRec.ID, stereo.DataRec.BussID));
    // A single input: only it. The other snapshot keeps its time though their module
    // snapshots were shared.
    CommandList().Execute(1812, 3252, 0, 0x0101 * 65536 + 7, false);
    EXPECT_EQ(ModuleTimes(0, mtFader).substr(0, 14), "0100:0 0101:7 ");
    EXPECT_EQ(ModuleTimes(1, mtFader).substr(0, 14), "0100:0 0101:0 ");
    EXPECT_EQ(SnapshotList().Items(0)->CrossFadeTime, 12);
    EXPECT_TRUE(Sent.empty());
}

TEST_F(SnapshotCrossfadesTest, CommandsNamingNothingChangeNothing) {
    SessionFlags().SessionModified = false;
    const struct {
        uint16_t Sub;
        int32_t Index, Value;
    } cases[] = {
        {1204, 2, 5 * 65536 + 50},        // no third snapshot
        {1204, -1, 5 * 65536 + 50},
        {1204, 0, 0x0999 * 65536 + 50},   // no such channel
        {1204, 0, ctNodal * 65536 + 50},  // no nodal processor on this console
        {193, 0, -1},                     // a wait outside 16 bits
        {193, 0, 0x10000},
        {193, 5, 10},
    };
    for (const auto& c : cases) CommandList().Execute(1812, c.Sub, c.Index, c.Value, true);
    EXPECT_EQ(ModuleTimes(0, mtEQ).find(":5"), std::string::npos);
    for (const tConsoleSnapshot* s : SnapshotList()) {
        EXPECT_EQ(s->CrossFadeTime, 0);
        EXPECT_EQ(s->CrossfadeWaitTime, 0);
    }
    EXPECT_FALSE(SessionFlags().SessionModified);
    EXPECT_TRUE(Sent.empty());
}

TEST_F(SnapshotCrossfadesTest, TheWaitTimeLandsInTheTimingBlock) {
    tConsoleSnapshot& s = *SnapshotList().Items(1);
    const std::vector<uint8_t> before = Stored(s);
    CommandList().Execute(1812, 193, 1, 0x1234, true);
    size_t at = 0;
    EXPECT_EQ(ChangedSpan(before, Stored(s), &at), "34 12");
    // The wait follows the MIDI control number in the timing block (offset 75 of 81).
    const auto b = s.TimingBlock();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin() + 75, b.begin() + 77)), "34 12");
    EXPECT_EQ(Sent, std::vector<std::string>{"1812/193 1 4660"});
}

TEST_F(SnapshotCrossfadesTest, ColumnsEditTheModuleOfTheChannelType) {
    const struct {
        uint8_t Type;
        bool Theatre;
        std::array<uint8_t, 8> Modules;   // columns 2..9
    } cases[] = {
        {1, false, {1, 7, 4, 5, 2, 12, 13, 19}},
        {1, true, {1, 7, 4, 5, 2, 22, 13, 19}},
        {3, false, {1, 0, 4, 5, 2, 12, 13, 19}},   // no filters in this bank here
        {5, false, {11, 0, 4, 5, 6, 12, 0, 0}},   // the test's auxes have no filters
        {6, false, {11, 0, 4, 5, 2, 12, 0, 0}},
        {16, true, {11, 0, 4, 5, 0, 22, 0, 0}},
        {10, false, {0, 0, 0, 0, 0, 16, 0, 0}},
        {18, false, {0, 0, 0, 0, 0, 16, 0, 0}},
        {15, false, {0, 0, 0, 0, 6, 0, 0, 0}},
        {17, false, {0, 0, 15, 0, 0, 0, 0, 0}},
        {21, false, {0, 0, 4, 5, 0, 0, 0, 0}},
        {24, false, {0, 0, 0, 31, 0, 0, 0, 0}},
        {13, false, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        for (int32_t col = 2; col <= 9; ++col) EXPECT_EQ(ColumnModuleID(col, c.Type), c.Modules[size_t(col - 2)]) << col;
        EXPECT_EQ(ColumnModuleID(0, c.Type), 0);
        EXPECT_EQ(ColumnModuleID(10, c.Type), 0);
    }
    ConsoleMapGlobals().TheatreFlag = false;
}

TEST_F(SnapshotCrossfadesTest, RowsAreAHeaderPerTypeThenItsChannelsUnlessFolded) {
    CommandList().Execute(1812, 1204, 0, 0x0101 * 65536 + 30, false);
    CommandList().Execute(1812, 692, 0, 1 * 65536 + 9, false);   // sends of all inputs
    const tConsoleSnapshot& s = *SnapshotList().Items(0);
    tFoldedTypes folded;
    folded.set(ctAuxOutputs);
    const std::vector<tCrossfadeRow> rows = CrossfadeRows(s, folded);
    std::vector<std::string> shown;
    for (const tCrossfadeRow& r : rows) {
        std::string line = std::to_string(r.ChannelType) + (r.Channel ? FormatText(" %.4x", r.Channel->ChannelID) : " head");
        for (int32_t col = 2; col <= 9; ++col) line.append(" ").append(std::to_string(r.Times[size_t(col)]));
        shown.push_back(line);
    }
    // Inputs: trim, filters, EQ, fader; no sends module here (-1). The header takes the
    // non-zero times of its channels.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "1 head 0 0 30 0 0 0 0 0",
                         "1 0100 0 0 0 -1 -1 0 -1 -1",
                         "1 0101 0 0 30 -1 -1 0 -1 -1",
                         "5 head 0 -1 0 0 0 0 -1 -1",
                         "6 head 0 -1 0 0 0 0 -1 -1",
                         FormatText("6 %.4x 0 -1 -1 -1 -1 0 -1 -1", Console()->FindGroup(ctGroupOutputs)->Items(0)->DataRec.ID),
                         FormatText("6 %.4x 0 -1 -1 -1 -1 0 -1 -1", Console()->FindGroup(ctGroupOutputs)->Items(1)->DataRec.ID),
                     }));
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_SnapshotCrossfadesTest
