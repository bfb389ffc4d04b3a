// The MIDI list's rows, the text of a message's fields, typed field values and captured
// messages, with the messages written out by hand.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDIList.h"
#include "snapshots/MIDImessages.h"
#include "tests/snapshots/CueTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MIDIListTest {

using namespace ::zx::cuetest;

namespace {

std::string B(const std::string& HexText) {
    const std::vector<uint8_t> b = Hex(HexText);
    return std::string(b.begin(), b.end());
}
std::string H(const std::string& Bytes) { return ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())); }

class MIDIListTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMIDIMessageCommands();
        for (int n = 1; n <= 3; ++n) AddSnapshot(n, std::string("S").append(std::to_string(n)));
    }
    tBoardRecorder Board;
};

TEST_F(MIDIListTest, EverySnapshotGivesOneRowPerMessageOrOneEmptyRow) {
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(1, 0), B("41 c0 05"), false);
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(1, 1), B("c2 90 3c 40"), false);   // disabled
    tMIDIListEntries rows;
    BuildMIDIListEntries(rows);
    ASSERT_EQ(rows.Count(), 4);
    const struct {
        int32_t Snapshot, Message;
        bool Disabled;
        const char* Bytes;
    } expected[] = {{0, -1, false, ""}, {1, 0, false, "41 c0 05"}, {1, 1, true, "42 90 3c 40"}, {2, -1, false, ""}};
    for (int32_t i = 0; i < 4; ++i) {
        const tMIDIListEntry& e = *rows.Items(i);
        EXPECT_EQ(e.SnapshotIndex, expected[i].Snapshot) << i;
        EXPECT_EQ(e.Snapshot, SnapshotList().Snapshot(expected[i].Snapshot)) << i;
        EXPECT_EQ(e.MessageIndex, expected[i].Message) << i;
        EXPECT_EQ(e.Disabled, expected[i].Disabled) << i;
        EXPECT_EQ(H(e.Message), expected[i].Bytes) << i;
    }
}

TEST_F(MIDIListTest, FieldTextsFollowTheDeviceTable) {
    MIDIDevice(18)->Name = "Reverb";   // B2
    const struct {
        const char* Bytes;
        std::vector<std::string> Cells;   // columns 4..9
    } cases[] = {
        {"42 c1 05", {"Reverb", "B", "2", "PC", "6", ""}},        // programs counted from 1
        {"41 90 3c 40", {"A1", "A", "1", "N-On", "60", "64"}},
        {"43 ef 01 7f", {"C16", "C", "16", "PW", "1", "127"}},
        {"41 f0 7e 01 f7", {"", "A", "", "S-Ex", "126", "1"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> cells;
        for (int32_t col = mlcDevice; col <= mlcData2; ++col) cells.push_back(MIDIListCellText(B(c.Bytes), col));
        EXPECT_EQ(cells, c.Cells) << c.Bytes;
    }
    MIDIDevice(18)->Options = 0;
    EXPECT_EQ(MIDIListCellText(B("42 c1 05"), mlcData1), "5");
}

TEST_F(MIDIListTest, TypedValuesChangeTheirFieldAndAnythingElseNothing) {
    MIDIDevice(35)->Name = "Lights";   // C3
    MIDIDevice(2)->Options = 0;        // A2 counts programs from 0
    const struct {
        const char* Before;
        int32_t Col;
        const char* Text;
        const char* After;   // null: refused, unchanged
    } cases[] = {
        {"41 90 3c 40", mlcDevice, "lights", "43 92 3c 40"},
        {"41 90 3c 40", mlcDevice, "nobody", nullptr},
        {"41 90 3c 40", mlcPort, "B", "42 90 3c 40"},
        {"41 90 3c 40", mlcPort, "d", nullptr},
        {"41 90 3c 40", mlcChannel, "16", "41 9f 3c 40"},
        {"41 90 3c 40", mlcChannel, "17", nullptr},
        {"41 90 3c 40", mlcChannel, "0", nullptr},
        {"41 90 3c 40", mlcChannel, "x1", nullptr},
        {"41 93 3c 40", mlcCommand, "Program", "41 c3 3c"},       // one data byte now
        {"41 c3 05", mlcCommand, "pitch", "41 e3 05 00"},         // the added byte is zero
        {"41 c3 05", mlcCommand, "note on", "41 93 05 00"},
        {"41 c3 05", mlcCommand, "n off", "41 83 05 00"},
        {"41 c3 05", mlcCommand, "keys", "41 a3 05 00"},
        {"41 c3 05", mlcCommand, "cc", "41 b3 05 00"},
        {"41 c3 05", mlcCommand, "chan", "41 d3 05"},
        {"41 c3 05", mlcCommand, "on", nullptr},
        {"41 c0 05", mlcData1, "128", "41 c0 7f"},                // A1 counts from 1
        {"41 c0 05", mlcData1, "0", nullptr},
        {"41 c1 05", mlcData1, "0", "41 c1 00"},                  // A2 from 0
        {"41 c1 05", mlcData1, "128", nullptr},
        {"41 90 3c 40", mlcData1, "127", "41 90 7f 40"},
        {"41 90 3c 40", mlcData1, "-1", nullptr},
        {"41 90 3c 40", mlcData2, " 7 ", "41 90 3c 07"},
        {"41 90 3c 40", mlcData2, "128", nullptr},
        {"41 c0 05", mlcData2, "1", nullptr},                     // no second data byte
        {"41 f0 7e 01 f7", mlcData2, "9", "41 f0 7e 09 f7"},
    };
    for (const auto& c : cases) {
        std::string m = B(c.Before);
        EXPECT_EQ(ApplyMIDIListText(m, c.Col, c.Text), c.After != nullptr) << c.Before << " / " << c.Text;
        EXPECT_EQ(H(m), c.After ? c.After : c.Before) << c.Before << " / " << c.Text;
    }
}

TEST_F(MIDIListTest, ValueStepsWrapWithinTheirFieldAndTheBoardsPorts) {
    const struct {
        const char* Before;
        int32_t Col, Direction, Ports;
        const char* After;   // null: no such field
    } cases[] = {
        {"41 9f 3c 40", mlcChannel, 1, 2, "41 90 3c 40"},       // 16 wraps to 1, same port
        {"41 90 3c 40", mlcChannel, -1, 2, "41 9f 3c 40"},
        {"41 9f 3c 40", mlcDevice, 1, 2, "42 90 3c 40"},        // channel 1 of the next port
        {"42 9f 3c 40", mlcDevice, 1, 2, "41 90 3c 40"},        // after the last port: A
        {"41 90 3c 40", mlcDevice, -1, 3, "43 9f 3c 40"},
        {"42 90 3c 40", mlcPort, 1, 2, "41 90 3c 40"},
        {"41 90 3c 40", mlcPort, -1, 0, "41 90 3c 40"},         // no port: A
        {"41 c3 05", mlcCommand, 1, 2, "41 d3 05"},             // PC to CP, same length
        {"41 d3 05", mlcCommand, 1, 2, "41 e3 05 00"},          // CP to PW, one byte more
        {"41 e3 05 00", mlcCommand, 1, 2, "41 83 05 00"},
        {"41 83 05 00", mlcCommand, -1, 2, "41 e3 05 00"},
        {"41 f0 7e 01 f7", mlcCommand, -1, 2, "41 e0 7e 01"},
        {"41 90 7f 40", mlcData1, 1, 2, "41 90 00 40"},
        {"41 90 3c 00", mlcData2, -1, 2, "41 90 3c 7f"},
        {"41 c0 05", mlcData2, 1, 2, nullptr},
        {"41 f0 7e 01 f7", mlcChannel, 1, 2, nullptr},
    };
    for (const auto& c : cases) {
        std::string m = B(c.Before);
        EXPECT_EQ(StepMIDIListMessage(m, c.Col, c.Direction, c.Ports), c.After != nullptr) << c.Before << " " << c.Col;
        EXPECT_EQ(H(m), c.After ? c.After : c.Before) << c.Before << " " << c.Col << " " << c.Direction;
    }
}

TEST_F(MIDIListTest, CaptureReplacesTheMessageOfTheSameKindOrInsertsBeforeTheActiveOne) {
    tConsoleSnapshot& s = *SnapshotList().Snapshot(1);
    // A snapshot without MIDI gets a list with the message.
    EXPECT_TRUE(CaptureMIDIMessage(1, -1, 1, B("c0 05")));
    ASSERT_TRUE(s.MIDIlist);
    EXPECT_TRUE(s.MiscScope & msSendMIDI);
    EXPECT_TRUE(CaptureMIDIMessage(1, 0, 2, B("b0 07 40")));    // other port: inserted before message 0
    EXPECT_TRUE(CaptureMIDIMessage(1, 0, 1, B("c0 09")));       // same port and kind: replaced
    EXPECT_TRUE(CaptureMIDIMessage(1, 1, 2, B("b0 07 10")));    // same controller: replaced
    EXPECT_TRUE(CaptureMIDIMessage(1, 1, 2, B("b0 08 10")));    // another controller: before message 1
    EXPECT_FALSE(CaptureMIDIMessage(1, 0, 1, B("b0 07")));      // not a message
    EXPECT_FALSE(CaptureMIDIMessage(1, 0, 4, B("c0 01")));      // no such port
    EXPECT_FALSE(CaptureMIDIMessage(7, 0, 1, B("c0 01")));      // no such snapshot
    EXPECT_EQ(H(s.MIDIlist->MIDIstrings), "04 42 b0 07 10 04 42 b0 08 10 03 41 c0 09");
    // Recalled, the list goes out byte for byte.
    for (int32_t i = 0; i < s.MIDIlist->Count(); ++i) s.MIDIlist->SendMessage(i);
    EXPECT_EQ(Board.MIDI, (std::vector<std::string>{"2: b0 07 10", "2: b0 08 10", "1: c0 09"}));
}

TEST_F(MIDIListTest, MovingOrDisablingAMessageIsAChangeToSave) {
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 0), B("41 c0 05"), false);
    CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 1), B("41 c1 05"), false);
    for (const auto& [sub, value] : {std::pair{206, 1}, std::pair{207, -1}}) {
        SnapshotGlobals().SnapshotsModified = false;
        CommandList().Execute(3400, static_cast<uint16_t>(sub), SnapshotMIDIIndex(0, 0), value, false);
        EXPECT_TRUE(SnapshotGlobals().SnapshotsModified) << sub;
    }
    EXPECT_EQ(H(SnapshotList().Snapshot(0)->MIDIlist->MIDIstrings), "03 c1 c1 05 03 41 c0 05");   // port byte bit 7: disabled
    // Asking for the state the message has already changes nothing.
    SnapshotGlobals().SnapshotsModified = false;
    CommandList().Execute(3400, 207, SnapshotMIDIIndex(0, 0), 1, false);
    EXPECT_FALSE(SnapshotGlobals().SnapshotsModified);
}

} // namespace

} // namespace zx::test_MIDIListTest
