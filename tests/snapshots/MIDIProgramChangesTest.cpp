// The program change table over the snapshots' MIDI lists: which message a cell shows, typed
// and stepped programs, and the writes carried on with Ripple Down, against the stored list
// bytes written out by hand.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDIProgramChanges.h"
#include "snapshots/MIDImessages.h"
#include "tests/snapshots/CueTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MIDIProgramChangesTest {

using namespace ::zx::cuetest;

namespace {

std::string B(const std::string& HexText) {
    const std::vector<uint8_t> b = Hex(HexText);
    return std::string(b.begin(), b.end());
}
std::string H(const std::string& Bytes) { return ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())); }

class MIDIProgramChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMIDIMessageCommands();
        for (int n = 1; n <= 6; ++n) AddSnapshot(n, std::string("S").append(std::to_string(n)));
    }
    static void Put(int32_t Snapshot, const std::string& HexText) {
        const tConsoleSnapshot* s = SnapshotList().Snapshot(Snapshot);
        const int32_t at = s->MIDIlist ? s->MIDIlist->Count() : 0;
        CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(Snapshot, at), B(HexText), false);
    }
    static std::string Stored(int32_t Snapshot) {
        const tConsoleSnapshot* s = SnapshotList().Snapshot(Snapshot);
        return s && s->MIDIlist ? H(s->MIDIlist->MIDIstrings) : std::string();
    }
    // Snapshots 1-4 hold program 5 on A1, snapshot 5 holds 7, snapshot 6 none.
    static void FivesThenSeven() {
        for (int32_t i = 0; i < 4; ++i) Put(i, "41 c0 05");
        Put(4, "41 c0 07");
    }
    tBoardRecorder Board;
};

TEST_F(MIDIProgramChangesTest, RippleDownCarriesATypedProgramOverTheSnapshotsThatHeldTheOldOne) {
    struct tCase {
        const char* Name;
        bool Ripple;
        int32_t Start;
        uint8_t Program;
        std::vector<std::string> Expected;   // stored lists of snapshots 1-6
    } cases[] = {
        {"ripple", true, 0, 9, {"03 41 c0 09", "03 41 c0 09", "03 41 c0 09", "03 41 c0 09", "03 41 c0 07", ""}},
        {"no ripple", false, 0, 9, {"03 41 c0 09", "03 41 c0 05", "03 41 c0 05", "03 41 c0 05", "03 41 c0 07", ""}},
        {"from the middle", true, 2, 9, {"03 41 c0 05", "03 41 c0 05", "03 41 c0 09", "03 41 c0 09", "03 41 c0 07", ""}},
        {"removing", true, 1, NoProgram, {"03 41 c0 05", "", "", "", "03 41 c0 07", ""}},
        // The last snapshot had none: the new program is the reference and nothing follows it.
        {"into an empty one", true, 5, 3, {"03 41 c0 05", "03 41 c0 05", "03 41 c0 05", "03 41 c0 05", "03 41 c0 07",
                                           "03 41 c0 03"}},
    };
    for (const tCase& c : cases) {
        SnapshotList().Clear();
        for (int n = 1; n <= 6; ++n) AddSnapshot(n);
        FivesThenSeven();
        WriteMIDItoSnapshots(c.Start, 0, ProgramChangeMessage(1, c.Program), c.Ripple);
        std::vector<std::string> stored;
        for (int32_t i = 0; i < 6; ++i) stored.push_back(Stored(i));
        EXPECT_EQ(stored, c.Expected) << c.Name;
    }
}

TEST_F(MIDIProgramChangesTest, ASnapshotWithoutTheProgramIsPassedThroughAndReceivesIt) {
    Put(0, "41 c0 05");
    Put(1, "41 90 3c 40");   // other MIDI, no program change for A1
    Put(3, "41 c0 05");
    Put(4, "42 c0 05");      // B1: another slot
    WriteMIDItoSnapshots(0, 0, ProgramChangeMessage(1, 9), true);
    EXPECT_EQ(Stored(0), "03 41 c0 09");
    EXPECT_EQ(Stored(1), "04 41 90 3c 40 03 41 c0 09");   // appended after its message
    EXPECT_EQ(Stored(2), "03 41 c0 09");                  // no list at all: made
    EXPECT_EQ(Stored(3), "03 41 c0 09");
    EXPECT_EQ(Stored(4), "03 42 c0 05 03 41 c0 09");
    // Removing leaves a list without the slot's program as it was.
    WriteMIDItoSnapshots(1, 0, ProgramChangeMessage(2, NoProgram), false);
    EXPECT_EQ(Stored(1), "04 41 90 3c 40 03 41 c0 09");
    EXPECT_TRUE(SnapshotList().Snapshot(2)->MiscScope & msSendMIDI);   // the new list recalls its MIDI
}

TEST_F(MIDIProgramChangesTest, StepsMoveTheProgramAndFallOffEitherEnd) {
    struct tCase {
        const char* Before;   // snapshot 1's list; empty none
        int32_t Step;
        const char* After;
    } cases[] = {
        {"", 1, "03 41 c0 00"},        // Value + on an empty cell sets 0
        {"", -1, "03 41 c0 7f"},       // Value - on an empty cell sets 127
        {"41 c0 05", 1, "03 41 c0 06"},
        {"41 c0 05", -1, "03 41 c0 04"},
        {"41 c0 7f", 1, ""},           // above 127: removed
        {"41 c0 00", -1, ""},          // below 0: removed
    };
    for (const tCase& c : cases) {
        SnapshotList().Clear();
        AddSnapshot(1);
        if (*c.Before) Put(0, c.Before);
        WriteMIDItoSnapshots(0, c.Step, ProgramChangeMessage(1, c.Step > 0 ? 0 : 127), false);
        EXPECT_EQ(Stored(0), c.After) << c.Before << " step " << c.Step;
    }
}

TEST_F(MIDIProgramChangesTest, TypedTextIsClampedToTheSlotsProgramsAndTheCellShowsTheLaterProgramChange) {
    MIDIDevice(2)->Options = mdoCountFromOne;
    MIDIDevice(3)->Options = 0;
    struct tCase {
        int32_t Slot;
        const char* Text;
        uint8_t Program;
    } cases[] = {
        {2, "1", 0}, {2, "200", 127}, {2, "0", 0}, {2, " 64 ", 63}, {3, "0", 0}, {3, "128", 127},
        {3, "-5", 0}, {3, "99999999999999999999", 127}, {3, "abc", NoProgram}, {3, "", NoProgram}, {3, "5x", NoProgram},
    };
    for (const tCase& c : cases) EXPECT_EQ(TypedProgram(c.Text, c.Slot), c.Program) << c.Slot << " '" << c.Text << "'";

    Put(0, "41 c1 00");
    Put(0, "41 90 3c 40");
    Put(0, "c1 c1 7f");   // a second one for A2, disabled: the later is shown
    const tConsoleSnapshot& s = *SnapshotList().Snapshot(0);
    EXPECT_EQ(ProgramChangeText(s, 2), "128");
    EXPECT_TRUE(ProgramChangeDisabled(s, 2));
    EXPECT_EQ(ShownProgramChange(s, 2), 2);
    EXPECT_EQ(ProgramChangeText(s, 1), "");
    EXPECT_EQ(H(ProgramChangeMessage(34, 7)), "43 c1 07");
    EXPECT_EQ(ProgramChangeMessage(49, 7), "");
    EXPECT_EQ(ProgramChangeSlotCount(0), 16);
    EXPECT_EQ(ProgramChangeSlotCount(1), 16);
    EXPECT_EQ(ProgramChangeSlotCount(2), 32);
    EXPECT_EQ(ProgramChangeSlotCount(3), 48);
}

} // namespace

} // namespace zx::test_MIDIProgramChangesTest
