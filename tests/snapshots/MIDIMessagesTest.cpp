// Snapshot MIDI: hex text, sending to the board with the program-change memory, the commands
// 3400 and 3420, and the MIDI device table with its section.
#include <gtest/gtest.h>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "snapshots/MIDIDevices.h"
#include "snapshots/MIDImessages.h"
#include "tests/snapshots/CueTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MIDIMessagesTest {

namespace {

namespace cuetest {
using namespace ::zx::cuetest;

std::string B(const std::string& HexText) {
    const std::vector<uint8_t> b = Hex(HexText);
    return std::string(b.begin(), b.end());
}

TEST(MIDIHexTest, BytesToHexAndBack) {
    EXPECT_EQ(MIDIBytesToHex(""), "");
    EXPECT_EQ(MIDIBytesToHex(B("90 3c 40")), "90 3c 40");
    EXPECT_EQ(MIDIBytesToHex(B("f0 7e f7")), "f0 7e f7");
    // Only the first 85 bytes fit in the text.
    const std::string text = MIDIBytesToHex(std::string(100, '\x0A'));
    EXPECT_EQ(text.size(), 254u);
    EXPECT_EQ(text.substr(text.size() - 5), "0a 0a");

    const struct {
        const char* Text;
        std::string Bytes;
    } cases[] = {
        {"90 3c 40", B("90 3c 40")}, {"903C40", B("90 3c 40")}, {"90,3c,40", B("90 3c 40")},
        {"F07", B("f0 07")},         {"9 3c", B("09 3c")},      {"  ", ""},
        {"g1h2", B("01 02")},        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HexToMIDIBytes(c.Text), c.Bytes) << c.Text;
    EXPECT_EQ(HexToMIDIBytes(std::string(600, 'f')).size(), 255u);
    EXPECT_EQ(HexToMIDIBytes(MIDIBytesToHex(B("b0 07 40 c1 05"))), B("b0 07 40 c1 05"));
}

class MIDIMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMIDIMessageCommands();
        for (int n = 1; n <= 2; ++n) AddSnapshot(n);
    }
    tBoardRecorder Board;
};

TEST_F(MIDIMessagesTest, RepeatedProgramChangesAreHeldBackOnlyWhereTheSlotAsksForIt) {
    MIDIDevice(1)->Options = mdoCountFromOne | mdoSendOnChange;   // A1: "chng"
    for (int i = 0; i < 2; ++i) SendSurfaceMIDIMessage(1, B("c0 05"));
    EXPECT_EQ(Board.MIDI, std::vector<std::string>{"1: c0 05"});
    ResetMIDIProgramMemory();
    SendSurfaceMIDIMessage(1, B("c0 05"));
    EXPECT_EQ(Board.MIDI.size(), 2u);
    // A2 sends every one; the memory still follows.
    for (int i = 0; i < 2; ++i) SendSurfaceMIDIMessage(1, B("c1 05"));
    EXPECT_EQ(Board.MIDI.size(), 4u);
    EXPECT_EQ(LastProgramSent()[0][1], 5);
    // Other ports and channels keep their own memory; other messages never count.
    SendSurfaceMIDIMessage(2, B("c0 05"));
    SendSurfaceMIDIMessage(1, B("b0 07 05"));
    EXPECT_EQ(Board.MIDI.size(), 6u);
    EXPECT_EQ(LastProgramSent()[1][0], 5);
}

TEST_F(MIDIMessagesTest, AProgramChangeThatWasNotSentIsNotRemembered) {
    MIDIDevice(17)->Options = mdoSendOnChange;   // B1
    std::vector<std::string> activity;
    const tSubscription lamps = MIDIActivity().Subscribe([&](int32_t Port, bool Transmit) {
        activity.push_back(std::to_string(Port) + (Transmit ? " out" : " in"));
    });
    Board.Ports = 1;   // the board has no port B
    SendSurfaceMIDIMessage(2, B("c0 09"));
    EXPECT_TRUE(Board.MIDI.empty());
    EXPECT_EQ(activity, std::vector<std::string>{"2 out"});
    EXPECT_EQ(LastProgramSent()[1][0], 255);
    Board.Ports = 2;   // now it has: the change goes out
    SendSurfaceMIDIMessage(2, B("c0 09"));
    EXPECT_EQ(Board.MIDI, std::vector<std::string>{"2: c0 09"});
    // A damaged port byte reaches no table.
    SendSurfaceMIDIMessage(0, B("c0 01"));
    SendSurfaceMIDIMessage(-63, B("c0 01"));
    SendSurfaceMIDIMessage(63, B("c0 01"));
    EXPECT_EQ(Board.MIDI.size(), 1u);
}

TEST_F(MIDIMessagesTest, SingleMessageCommandsGoToTheSlotsPortAndChannel) {
    Board.Ports = 2;
    const struct {
        uint16_t Sub;
        int32_t Slot, Value;
        const char* Sent;
    } cases[] = {
        {176, 17, 0x070040, "2: b0 07 40"}, {144, 1, 0x3c007f, "1: 90 3c 7f"}, {192, 32, 0x0105, "2: cf 05"},
        {208, 3, 0x22, "1: d2 22"},         {224, 16, 0x010203, "1: ef 01 03"}, {176, 33, 1, nullptr},
        {176, 0, 1, nullptr},               {176, -15, 1, nullptr},            {176, 49, 1, nullptr},
    };
    for (const auto& c : cases) {
        Board.MIDI.clear();
        CommandList().Execute(3420, c.Sub, c.Slot, c.Value, false);
        EXPECT_EQ(Board.MIDI, c.Sent ? std::vector<std::string>{c.Sent} : std::vector<std::string>{})
            << c.Sub << " slot " << c.Slot;
    }
    Board.MIDI.clear();
    CommandList().ExecuteText(3420, 240, 20, B("f0 7e 01 f7"), false);
    EXPECT_EQ(Board.MIDI, std::vector<std::string>{"2: f0 7e 01 f7"});
}

TEST_F(MIDIMessagesTest, TheListCommandsEditASnapshotsMessages) {
    tCommandList& c = CommandList();
    tConsoleSnapshot& s = *SnapshotList()[1];
    std::vector<std::string> sent;
    testsupport::tLinkCallsDouble& links = Board.Links;
    links.OnNetBroadcastCommandText = [&](uint16_t id, uint16_t sub, int32_t i, const std::string& t) {
        sent.push_back(std::to_string(id) + "/" + std::to_string(sub) + " " + std::to_string(i) + " " + MIDIBytesToHex(t));
    };
    for (const char* m : {"41 90 3c 40", "41 c0 01", "42 b0 07 10"})
        c.ExecuteText(3400, 201, SnapshotMIDIIndex(1, 9), B(m), false);
    ASSERT_TRUE(s.MIDIlist);
    EXPECT_TRUE(s.MiscScope & msSendMIDI);
    c.ExecuteText(3400, 201, SnapshotMIDIIndex(1, 2), B("43 c5 07"), true);
    EXPECT_EQ(ToHex(Hex(MIDIBytesToHex(s.MIDIlist->MIDIstrings))),
              ToHex(Hex("04 41 90 3c 40 03 41 c0 01 03 43 c5 07 04 42 b0 07 10")));
    EXPECT_EQ(sent, std::vector<std::string>{"3400/201 65538 43 c5 07"});

    c.Execute(3400, 207, SnapshotMIDIIndex(1, 1), -1, false);   // disabled
    c.ExecuteText(3400, 203, SnapshotMIDIIndex(1, 1), B("41 c0 02"), false);
    EXPECT_TRUE(s.MIDIlist->Disabled(1));
    EXPECT_EQ(s.MIDIlist->GetMessage(1), B("41 c0 02"));
    c.Execute(3400, 206, SnapshotMIDIIndex(1, 0), 5, false);    // past the end: to the end
    EXPECT_EQ(s.MIDIlist->GetMessage(3), B("41 90 3c 40"));
    c.Execute(3400, 206, SnapshotMIDIIndex(1, 0), -1, false);   // already first
    EXPECT_EQ(s.MIDIlist->GetMessage(0), B("41 c0 02"));
    EXPECT_TRUE(s.MIDIlist->Disabled(0));

    // Fire sends one message, a disabled one not at all.
    c.Execute(3400, 202, 1, 0, false);
    c.Execute(3400, 202, 1, 1, false);
    c.Execute(3400, 202, 1, 7, false);
    EXPECT_EQ(Board.MIDI, std::vector<std::string>{"3: c5 07"});

    // Commands naming no snapshot or no message change nothing.
    const std::string before = s.MIDIlist->MIDIstrings;
    c.Execute(3400, 204, 1, 4, false);
    c.Execute(3400, 204, 1, -1, false);
    c.Execute(3400, 204, 5, 0, false);
    c.ExecuteText(3400, 201, SnapshotMIDIIndex(6, 0), B("41 c0 01"), false);
    c.ExecuteText(3400, 203, SnapshotMIDIIndex(0, 0), B("41 c0 01"), false);   // no list there
    EXPECT_EQ(s.MIDIlist->MIDIstrings, before);
    EXPECT_FALSE(SnapshotList()[0]->MIDIlist);

    // Deleting the last message frees the list and clears the MIDI recall scope.
    for (int i = 0; i < 4; ++i) c.Execute(3400, 204, 1, 0, false);
    EXPECT_FALSE(s.MIDIlist);
    EXPECT_FALSE(s.MiscScope & msSendMIDI);
}

TEST_F(MIDIMessagesTest, ARecalledSnapshotSendsItsEnabledMessagesByteForByte) {
    tConsoleSnapshot& s = *SnapshotList()[0];
    for (const char* m : {"41 c0 05", "c2 90 3c 40", "43 f0 7e 01 02 f7"})   // the second disabled
        CommandList().ExecuteText(3400, 201, SnapshotMIDIIndex(0, 9), B(m), false);
    for (int32_t i = 0; i < s.MIDIlist->Count(); ++i) s.MIDIlist->SendMessage(i);
    EXPECT_EQ(Board.MIDI, (std::vector<std::string>{"1: c0 05", "3: f0 7e 01 02 f7"}));
    EXPECT_EQ(s.MIDIlist->Count(), 3);
    // Through hex text and back the list is the same.
    const std::string hex = MIDIBytesToHex(s.MIDIlist->MIDIstrings);
    EXPECT_EQ(HexToMIDIBytes(hex), s.MIDIlist->MIDIstrings);
}

// ---- The device table ----

// Slot records: name (length + 15), channel, port, options.
std::string Slot(const std::string& NameHex, int NameLength, const char* Tail) {
    std::string s = NameHex;
    for (int i = NameLength; i < 15; ++i) s += " 00";
    return s + " " + Tail + " ";
}

TEST(MIDIDeviceTableTest, DefaultsAndTheSectionBytes) {
    const tMIDIDeviceTable& t = MIDIDeviceTable();
    EXPECT_EQ(t[0].Name.str(), "A1");
    EXPECT_EQ(t[15].Name.str(), "A16");
    EXPECT_EQ(t[16].Name.str(), "B1");
    EXPECT_EQ(t[47].Name.str(), "C16");
    EXPECT_EQ(t[47].Port, 'C');
    EXPECT_EQ(t[47].Channel, 15);
    EXPECT_EQ(t[20].Options, 1);
    EXPECT_EQ(MIDIDevice(0), nullptr);
    EXPECT_EQ(MIDIDevice(49), nullptr);

    std::string expected = "90 03 ";   // 912 bytes
    for (int i = 0; i < 48; ++i) {
        const char port = static_cast<char>('A' + i / 16);
        const std::string name = port + std::to_string(i % 16 + 1);
        std::string nameHex = name.size() == 2 ? "02" : "03";
        for (char ch : name) nameHex.append(" ").append(ToHex(std::vector<uint8_t>{static_cast<uint8_t>(ch)}));
        char tail[16];
        std::snprintf(tail, sizeof tail, "%02x %02x 01", i % 16, static_cast<unsigned>(port));
        expected += Slot(nameHex, static_cast<int>(name.size()), tail);
    }
    EXPECT_EQ(Written(StoreMIDIDeviceTable), ToHex(Hex(expected)));
    // The first slot written out by hand.
    EXPECT_EQ(Written(StoreMIDIDeviceTable).substr(0, 3 * 21 - 1),
              "90 03 02 41 31 00 00 00 00 00 00 00 00 00 00 00 00 00 00 41 01");
}

TEST(MIDIDeviceTableTest, AShorterStoredTableLeavesTheRestZeroAndALongerOneIsCut) {
    tPXStream in(Hex("26 00 " + Slot("04 4b 65 79 73", 4, "02 42 03") + Slot("20 41", 1, "00 43 02")));
    LoadMIDIDeviceTable(in);
    EXPECT_TRUE(in.Finished());
    const tMIDIDeviceTable& t = MIDIDeviceTable();
    EXPECT_EQ(t[0].Name.str(), "Keys");
    EXPECT_EQ(t[0].Channel, 2);
    EXPECT_EQ(t[0].Port, 'B');
    EXPECT_EQ(t[0].Options, mdoCountFromOne | mdoSendOnChange);
    ASSERT_EQ(t[1].Name.size(), 15u);   // a stored length above 15 is cut to 15
    EXPECT_EQ(t[1].Name[0], 'A');
    EXPECT_EQ(t[2].Name.str(), "");
    EXPECT_EQ(t[2].Port, 0);
    EXPECT_EQ(t[2].Options, 0);
    EXPECT_EQ(t[47].Name.str(), "");

    std::vector<uint8_t> longer = Hex("a0 03");
    for (int i = 0; i < 928; ++i) longer.push_back(static_cast<uint8_t>(i < 912 ? 0x30 : 0x99));
    longer.push_back(0x77);
    tPXStream in2(longer);
    LoadMIDIDeviceTable(in2);
    EXPECT_EQ(in2.ReadValue<uint8_t>(), 0x77);
    EXPECT_EQ(MIDIDeviceTable()[47].Options, 0x30);

    tPXStream cut(Hex("90 03 02 41 31"));
    EXPECT_THROW(LoadMIDIDeviceTable(cut), EInOutError);
}

// The device commands edit the table in place, pass themselves on, and leave the session
// unchanged (the table is saved with the next session save).
TEST_F(MIDIMessagesTest, DeviceCommandsRenameAndSetOptionsOfASlotAndArePassedOn) {
    std::vector<std::string> passed;
    Board.Links.RecordPassedOn(passed);
    SetSessionModified(false);
    int32_t heard = -1;
    const tSubscription forms = SubscribeSession(MIDIDeviceChanges, [&](int32_t Slot) { heard = Slot; });
    tCommandList& c = CommandList();
    c.ExecuteText(3410, 5, 2, "Keyboard Sampler 2", true);   // cut to 15 characters
    c.Execute(3410, 6, 2, mdoSendOnChange, true);
    EXPECT_EQ(heard, 2);
    // Slots outside 1..48 and option values wider than a byte change nothing.
    for (int32_t slot : {0, 49, -1}) {
        c.ExecuteText(3410, 5, slot, "x", true);
        c.Execute(3410, 6, slot, 3, true);
    }
    c.Execute(3410, 6, 3, 256, true);
    c.Execute(3410, 6, 3, -1, true);
    EXPECT_EQ(passed, (std::vector<std::string>{"3410/5 2 \"Keyboard Sampler 2\"", "3410/6 2 2"}));
    EXPECT_FALSE(SessionFlags().SessionModified);

    // Slot 2 as stored: "Keyboard Sample", channel 1, port A, options 02; slot 3 untouched.
    const std::string table = Written(StoreMIDIDeviceTable);
    EXPECT_EQ(table.substr(3 * (2 + 19), 3 * 38 - 1),
              "0f 4b 65 79 62 6f 61 72 64 20 53 61 6d 70 6c 65 01 41 02 "
              "02 41 33 00 00 00 00 00 00 00 00 00 00 00 00 00 02 41 01");
    // And back through the section.
    ResetMIDIDevices();
    tPXStream in(Hex(table));
    LoadMIDIDeviceTable(in);
    EXPECT_EQ(MIDIDevice(2)->Name.str(), "Keyboard Sample");
    EXPECT_EQ(MIDIDevice(2)->Options, mdoSendOnChange);
}

TEST_F(MIDIMessagesTest, ClearingTheProgramChangesLetsTheSameProgramGoOutAgain) {
    std::vector<std::string> passed;
    Board.Links.RecordPassedOn(passed);
    std::vector<int32_t> lamps;
    const tSubscription activity = MIDIActivity().Subscribe([&](int32_t Port, bool) { lamps.push_back(Port); });
    CommandList().Execute(3410, 6, 1, mdoSendOnChange, false);
    for (int i = 0; i < 2; ++i) CommandList().Execute(3420, 192, 1, 5, false);
    CommandList().Execute(3410, 7, 0, 0, true);
    CommandList().Execute(3420, 192, 1, 5, false);
    EXPECT_EQ(Board.MIDI, (std::vector<std::string>{"1: c0 05", "1: c0 05"}));
    EXPECT_EQ(passed, std::vector<std::string>{"3410/7 0 0"});
    // The activity lamps keep listening across the clear.
    EXPECT_EQ(lamps.size(), 2u);
}

} // namespace zx::cuetest

}  // namespace

}  // namespace zx::test_MIDIMessagesTest
