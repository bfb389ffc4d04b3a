// The notes commands on a show of three snapshots: what each changes in the stored snapshot,
// what it passes on, what it tells the bridge and the notes views, and indexes that name no
// snapshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/SessionListeners.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotNotes.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SnapshotBridgeCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotNotesTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

class SnapshotNotesTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        RegisterSnapshotCommands();
        for (int n = 1; n <= 3; ++n) {
            tConsoleSnapshot* s = Take(nullptr, n * 100);
            s->NotesFontSize = 10;
            s->NotesFontStyle = 0;
            s->NotesFontColour = 0;
            s->NotesColour = 0xFFFFFF;
        }
        Links.OnNetBroadcastCommand = [this](uint16_t S, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t S, uint16_t Sub, int32_t I, const std::string& T) {
            Sent.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + T);
        };
    }
    static void Run(uint16_t Sub, int32_t Index, int32_t Value, bool Local = true) {
        CommandList().Execute(SnapshotNotesCommandSection, Sub, Index, Value, Local);
    }

    testsupport::tLinkCallsDouble Links;
    testsupport::tSnapshotBridgeDouble Bridge;
    std::vector<std::string> Sent;
};

// Size 14 bold and italic, then the colours: each lands in its own bytes of the stored
// snapshot (colours, char set, size, style) and nowhere else.
TEST_F(SnapshotNotesTest, StyleAndColoursChangeOnlyTheirOwnBytes) {
    struct tCase {
        uint16_t Sub;
        int32_t Value;
        const char* Changed;
    };
    const tCase cases[] = {
        {2, 3 * 65536 + 14, "0e 03"},
        {3, 0x00112233, "33 22 11"},
        {4, 0x00C08040, "40 80 c0"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Sub);
        const std::vector<uint8_t> before = Stored(*L().Items(1));
        const std::vector<uint8_t> others = Stored(*L().Items(0));
        Run(c.Sub, 1, c.Value);
        EXPECT_EQ(ChangedSpan(before, Stored(*L().Items(1))), c.Changed);
        EXPECT_EQ(ToHex(Stored(*L().Items(0))), ToHex(others));
        EXPECT_EQ(Sent.back(), "1760/" + std::to_string(c.Sub) + " 1 " + std::to_string(c.Value));
    }
    EXPECT_EQ(L().Items(1)->NotesFontSize, 14);
    EXPECT_EQ(L().Items(1)->NotesFontStyle, 3);
    EXPECT_EQ(L().Items(1)->NotesFontColour, 0x00112233u);
    EXPECT_EQ(L().Items(1)->NotesColour, 0x00C08040u);
}

// The text is stored as its length and bytes, just before the nodal allocation (empty here);
// an empty text leaves no notes.
TEST_F(SnapshotNotesTest, TheTextIsStoredAfterItsLengthAndAnEmptyTextLeavesNone) {
    const std::vector<uint8_t> before = Stored(*L().Items(2));
    CommandList().ExecuteText(SnapshotNotesCommandSection, snNotesText, 2, "hi", true);
    std::vector<uint8_t> after = Stored(*L().Items(2));
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(after.end() - 6, after.end())), "02 00 68 69 00 00");
    EXPECT_EQ(Sent, std::vector<std::string>{"1760/1 2 hi"});
    CommandList().ExecuteText(SnapshotNotesCommandSection, snNotesText, 2, "", false);
    EXPECT_TRUE(L().Items(2)->Notes.empty());
    EXPECT_EQ(ToHex(Stored(*L().Items(2))), ToHex(before));
    EXPECT_EQ(Sent.size(), 1u);
}

TEST_F(SnapshotNotesTest, TheViewsHearEachChangeAndTheBridgeGetsTheNotes) {
    std::vector<std::string> heard;
    const tSubscription s = SubscribeSession(SnapshotNotesChanges, [&](const tSnapshotNotesChange& c) {
        heard.push_back(std::to_string(c.SubID) + " " + std::to_string(c.Index));
    });
    CommandList().ExecuteText(SnapshotNotesCommandSection, snNotesText, 0, "cue", true);
    Run(snNotesStyle, 0, 12, true);
    Run(snCustomColour, 11, 0x123456, true);
    EXPECT_EQ(heard, (std::vector<std::string>{"1 0", "2 0", "5 -1"}));
    EXPECT_EQ(L().CustomColours[11], 0x123456u);
    // As the notes query answers (51 "notes", big-endian words): after the style position 0,
    // size 12 plain, black on white, then the text.
    ASSERT_EQ(Bridge.Reports.size(), 2u);
    EXPECT_EQ(Bridge.Reports.back().substr(0, 60), "osc 51 iiiis 00 00 00 00 00 00 00 0c 00 00 00 00 00 ff ff ff");
}

TEST_F(SnapshotNotesTest, IndexesThatNameNoSnapshotOrColourChangeNothing) {
    const std::vector<uint8_t> before = Stored(L());
    for (int32_t index : {-1, 3}) {
        CommandList().ExecuteText(SnapshotNotesCommandSection, snNotesText, index, "x", true);
        for (uint16_t sub : {snNotesStyle, snNotesTextColour, snNotesBackground}) Run(sub, index, 7);
    }
    EXPECT_TRUE(Sent.empty());
    EXPECT_TRUE(Bridge.Reports.empty());
    // A custom colour outside 0-11 changes nothing but is still passed on.
    Run(snCustomColour, 12, 0x123456);
    EXPECT_EQ(ToHex(Stored(L())), ToHex(before));
    EXPECT_EQ(Sent, std::vector<std::string>{"1760/5 12 1193046"});
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_SnapshotNotesTest
