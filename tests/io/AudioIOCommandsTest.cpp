// The card and socket commands of the audio I/O section, run through the command list of the
// wired program: their effect on the rack table's bytes, the engine messages the engine reads
// over loopback TCP, and what is passed on to networked consoles.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/SocketMap.h"
#include "foundation/IOServices.h"
#include "io/AudioIOCommands.h"
#include "io/IOOptocoreCalls.h"
#include "links/Optocore.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/UpwardDoubles.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AudioIOCommandsTest {

namespace {

constexpr int32_t kRack = 3;
constexpr uint8_t kPort = 2;
// Socket 5 of input card 3 of rack 3, and of output card 11.
constexpr int32_t kInSocket = (kRack + 28) * 256 + 2 * 8 + 5;
// A socket number is port * 256 + card position * 8 + socket, with position and socket counted
// from 0. The input side of rack r is port r + 28 and its output side port r + 78, so kInSocket is
// 31 * 256 + 21 = 7957 and this one 81 * 256 + 21 = 20757. Position 2 is slot 3 on the input side
// and slot 11 on the output side, eight slots further on.
constexpr int32_t kOutSocket = (kRack + 78) * 256 + 2 * 8 + 5;
// Record offsets: the rack flags, and the flags and parameter word of a card slot (1..16).
constexpr size_t kFlags = 4;
// Slot records are six bytes long and slot 1 starts at byte 8, so slot 3 has its parameter word at
// 22 and its flags at 24, and slot 11 its flags at 72.
size_t SlotFlags(int32_t Slot) { return 2 + 6 * Slot + 4; }
size_t SlotParams(int32_t Slot) { return 2 + 6 * Slot + 2; }

// Runs each command as a console would and then looks at its separate effects: the record bytes of
// rack 3, the message the engine end receives, and the texts collected in Passed.
class AudioIOCommands : public testsupport::tEngineFixture {
protected:
    testsupport::tLinkCallsDouble Links;
    // One text per command passed on, as "section/sub-ID index value"; tests clear it before each
    // case, since it otherwise keeps growing.
    std::vector<std::string> Passed;

    void SetUp() override {
        WireProgram();
        tEngineFixture::SetUp();
        Links.RecordPassedOn(Passed);
        tRackRec& r = Rack(kRack);
        r.Kind = 25;
        r.PortCode = kPort;
        r.StreamCode = 56;
    }
    // Reads through the serialised record and not through a field, so the tests pin the byte
    // layout as well as the value.
    static uint8_t Byte(size_t Offset) { return Rack(kRack).ToBytes()[Offset]; }
    // Changes one byte by taking the whole record to bytes and back, so the other fields keep
    // their values.
    static void SetByte(size_t Offset, uint8_t Value) {
        auto b = Rack(kRack).ToBytes();
        b[Offset] = Value;
        Rack(kRack) = tRackRec::FromBytes(b.data());
    }
    // The final true allows the command to be passed on to the network; a test that needs it
    // refused calls Execute itself.
    static void Run(uint16_t SubID, int32_t Index, int32_t Value) {
        CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, true);
    }
    // Type, band, channel and value words of the next engine message (its numbering and
    // check words are the link's own).
    std::string EngineMessage() { return EngineReads(20).substr(18, 29); }
};

// One row of the gain tracking table: the command, the rack flags before and after it, and what
// the engine and the other consoles get.
struct tTrackingCase {
    uint16_t SubID;
    int32_t Value;
    uint8_t FlagsBefore, FlagsAfter;
    const char* Message;
    const char* PassedOn;   // "" when not passed on
    bool Marks;             // the session is marked modified: the stored flag changed
};

// Sub-ID 14 works on flag bit 2 (0x04) and 15 on bit 3 (0x08), with -1 as a toggle: 15 with -1
// turns 0x04 into 0x0C. Other bits stay, as 0x84 becoming 0x80 shows. The engine gets 2 for on and
// 1 for off, with the rack's port 2 as the band, even when the flag already had that state.
// Sub-IDs 16 and 17 send 4 whatever their value, and neither touch a flag nor are passed on.
TEST_F(AudioIOCommands, MADIGainTrackingSetsTheFlagAndTellsTheRacksPort) {
    const tTrackingCase cases[] = {
        {14, 1, 0x00, 0x04, "28 0b 02 00 38 00 02 00 00 00", "2000/14 3 1", true},
        {14, 1, 0x04, 0x04, "28 0b 02 00 38 00 02 00 00 00", "2000/14 3 1", false},
        {14, 0, 0x84, 0x80, "28 0b 02 00 38 00 01 00 00 00", "2000/14 3 0", true},
        {14, -1, 0x04, 0x00, "28 0b 02 00 38 00 01 00 00 00", "2000/14 3 -1", true},
        {15, -1, 0x04, 0x0C, "28 0b 02 00 39 00 02 00 00 00", "2000/15 3 -1", true},
        {15, 0, 0x08, 0x00, "28 0b 02 00 39 00 01 00 00 00", "2000/15 3 0", true},
        {15, 0, 0x04, 0x04, "28 0b 02 00 39 00 01 00 00 00", "2000/15 3 0", false},
        {16, 0, 0x04, 0x04, "28 0b 02 00 38 00 04 00 00 00", "", false},
        {17, 7, 0x08, 0x08, "28 0b 02 00 39 00 04 00 00 00", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " value " << c.Value);
        SetByte(kFlags, c.FlagsBefore);
        Passed.clear();
        // Cleared for each row, so that a mark left by an earlier row can't pass for one made by
        // this command.
        SessionFlags().SessionModified = false;
        Run(c.SubID, kRack, c.Value);
        EXPECT_EQ(Byte(kFlags), c.FlagsAfter);
        EXPECT_EQ(SessionFlags().SessionModified, c.Marks);
        // Reading the message also takes it off the connection; a row that left its message there
        // would give it to the next row.
        EXPECT_EQ(EngineMessage(), c.Message);
        EXPECT_EQ(Passed, std::string(c.PassedOn).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.PassedOn});
    }
}

// The flags of input slot 3 and output slot 11 before and after one command, which must keep the
// two slots in step.
struct tSplitCase {
    uint16_t SubID;
    int32_t Value;
    uint8_t InBefore, OutBefore, InAfter, OutAfter;
    const char* Message;
};

// Bit 1 (0x02) is the split and is set on both slots; bit 2 (0x04) is its gain tracking and is set
// on the input slot only. Bit 0 belongs to neither and survives, so 0x07 becomes 0x01 when the
// split goes off. The engine gets one value for both: 0 for no split, 1 for a split, 2 for a split
// with tracking. Its channel word is 0x10, the card's first socket, although the command names
// socket 5 of the card.
TEST_F(AudioIOCommands, CardSplitAndItsGainTrackingSetTheSlotFlagsAndTellTheCard) {
    const tSplitCase cases[] = {
        {18, 1, 0x01, 0x00, 0x03, 0x02, "28 0b 02 00 10 00 01 00 00 00"},
        // Off clears split gain tracking on both slots too.
        {18, 0, 0x07, 0x06, 0x01, 0x00, "28 0b 02 00 10 00 00 00 00 00"},
        {18, -1, 0x02, 0x02, 0x00, 0x00, "28 0b 02 00 10 00 00 00 00 00"},
        {19, 1, 0x02, 0x02, 0x06, 0x02, "28 0b 02 00 10 00 02 00 00 00"},
        {19, -1, 0x06, 0x02, 0x02, 0x02, "28 0b 02 00 10 00 01 00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " value " << c.Value);
        SetByte(SlotFlags(3), c.InBefore);
        SetByte(SlotFlags(11), c.OutBefore);
        Passed.clear();
        Run(c.SubID, kInSocket, c.Value);
        EXPECT_EQ(Byte(SlotFlags(3)), c.InAfter);
        EXPECT_EQ(Byte(SlotFlags(11)), c.OutAfter);
        EXPECT_EQ(EngineMessage(), c.Message);
        // A toggle is passed on as the -1 it came with, not as the state it produced.
        EXPECT_EQ(Passed, std::vector<std::string>{"2000/" + std::to_string(c.SubID) + " " +
                                                   std::to_string(kInSocket) + " " + std::to_string(c.Value)});
    }
}

// The value is looked up by name in the command's own list, so the test ties each name to the
// flags its position gives. The two mode bits exclude each other: "smux" turns 0x10 into 0x80, and
// "48kHz" clears both, 0x94 becoming 0x04. From 0x48 "smux" gives 0xC8, as bits 6 and 3 are not
// part of the mode.
TEST_F(AudioIOCommands, TheMADITransmitModesAreTheirNamesInOrder) {
    const pCommandRec cmd = CommandList().Find(AudioIOCommandSection, aioMADITransmitMode);
    ASSERT_NE(cmd, nullptr);
    // Smux and hispeed are flag bits 7 and 4; other flags stay.
    const struct {
        const char* Name;
        uint8_t Before, After;
    } cases[] = {{"48kHz", 0x94, 0x04}, {"smux", 0x10, 0x80}, {"hispeed", 0x80, 0x10}, {"smux", 0x48, 0xC8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Stays -1 when the list lacks the name, which the check after the loop turns into a
        // failure before anything runs.
        int32_t value = -1;
        for (size_t i = 0; i < cmd->ValueNames.size(); ++i)
            if (std::string(cmd->ValueNames[i]) == c.Name) value = static_cast<int32_t>(i);
        ASSERT_GE(value, 0);
        SetByte(kFlags, c.Before);
        Run(aioMADITransmitMode, kRack, value);
        EXPECT_EQ(Byte(kFlags), c.After);
    }
    // A MADI 64 rack on a KPX port is one too.
    Rack(kRack).Kind = 33;
    Rack(kRack).PortCode = 33;
    SetByte(kFlags, 0);
    // Here the position is written out: 1 must be "smux", whose bit 7 is the only one expected.
    Run(aioMADITransmitMode, kRack, 1);
    EXPECT_EQ(Byte(kFlags), 0x80);
}

// The word is stored low byte first, so 0x1234 reads back as "34 12". Whether the partner slot
// gets it as well depends on the card type of the slot addressed, and the copy works from either
// side: 3 to 11 for type 25, 11 to 3 for type 6.
TEST_F(AudioIOCommands, CardParametersGoToTheSlotAndThePartnerOfACardWithItsOwnOutputs) {
    const struct {
        uint8_t CardType;
        int32_t Socket;
        int32_t Slot, Partner;
        const char* PartnerAfter;
    } cases[] = {
        {25, kInSocket, 3, 11, "34 12"},    // MADI: the output card shares the word
        {22, kInSocket, 3, 11, "00 00"},    // a mic card has no outputs of its own
        {6, kOutSocket, 11, 3, "34 12"},    // from the output side to the input card
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.CardType) << " slot " << c.Slot);
        // Both slots are emptied for each row; otherwise the word written by the row before would
        // look like a copy to the partner.
        Rack(kRack).Card(3) = {};
        Rack(kRack).Card(11) = {};
        Rack(kRack).Card(c.Slot).CardType = c.CardType;
        Run(aioRackCardParameters, c.Socket, 0x1234);
        const auto b = Rack(kRack).ToBytes();
        EXPECT_EQ(ToHex(std::vector<uint8_t>{b[SlotParams(c.Slot)], b[SlotParams(c.Slot) + 1]}), "34 12");
        EXPECT_EQ(ToHex(std::vector<uint8_t>{b[SlotParams(c.Partner)], b[SlotParams(c.Partner) + 1]}), c.PartnerAfter);
    }
}

// Each row breaks one condition: a rack number or port that doesn't exist, a card position above
// 7, an output socket where sub-ID 18 wants an input one, index bits above the low 16, a value out
// of range, or a rack of another kind or port. A refused command must leave no trace in the table,
// on the network or at the engine.
TEST_F(AudioIOCommands, OutOfRangeArgumentsChangeNothingAndSendNothing) {
    const int32_t portOne = 1 * 256 + 5;                  // not a rack's socket port
    const int32_t ninthCard = (kRack + 28) * 256 + 8 * 8;  // card index 8
    const struct {
        uint16_t SubID;
        int32_t Index, Value;
        // Rows that don't name a kind and port get those of the rack set up for the fixture, so
        // their index or value is what gets them refused.
        uint8_t Kind = 25, Port = kPort;
    } cases[] = {
        {14, 50, 1},         {14, -1, 1},       {15, 1 << 20, -1},   {16, 50, 0},      {17, -3, 0},
        {18, kOutSocket, 1}, {18, ninthCard, 1}, {19, portOne, 1},    {18, -1, 1},      {19, 0x10000 + kInSocket, 1},
        {28, kRack, 3},      {28, kRack, -1},   {28, kRack, 1, 2},   {28, kRack, 1, 25, 15}, {28, 50, 1},
        {6, portOne, 7},     {6, kInSocket, 0x10000}, {6, kInSocket, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " index " << c.Index << " value " << c.Value);
        Rack(kRack).Kind = c.Kind;
        Rack(kRack).PortCode = c.Port;
        // Taken after the row's kind and port are put in, so the comparison sees only what the
        // command itself changes, in any rack.
        const tRackTableBytes before = RackTable().ToBytes();
        Passed.clear();
        Run(c.SubID, c.Index, c.Value);
        EXPECT_EQ(RackTable().ToBytes(), before);
        EXPECT_TRUE(Passed.empty());
        EXPECT_TRUE(NothingMore());
    }
}

// A group is registered under one socket, here the first of its card (7936 + 16 = 7952), and is
// found from another socket of that card, 7957. The text reaches the network in quotes, and only
// for the first rename, as the second is run with passing on turned off.
TEST_F(AudioIOCommands, RenameSocketGroupTakesItsTextNeverANumber) {
    InputSocketGroups().Add("Mic", (kRack + 28) * 256 + 16);
    OutputSocketGroups().Add("Line out", (kRack + 78) * 256 + 16);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, kInSocket, "Drums", true);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, kOutSocket, "Wedges", false);
    EXPECT_EQ(InputSocketGroups().Strings(0), "Drums");
    EXPECT_EQ(OutputSocketGroups().Strings(0), "Wedges");
    EXPECT_EQ(Passed, std::vector<std::string>{"2000/5 " + std::to_string(kInSocket) + " \"Drums\""});

    // A number where the text belongs is no text, and a socket without a group has none to rename.
    Passed.clear();
    Run(aioRenameSocketGroup, kInSocket, 0x12345678);
    // Eight sockets further on is the next card, which has no group, so the rename must neither
    // touch "Drums" nor add a group.
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, kInSocket + 8, "Keys", true);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, -5, "Keys", true);
    EXPECT_EQ(InputSocketGroups().Strings(0), "Drums");
    EXPECT_EQ(InputSocketGroups().Count(), 1);
    EXPECT_TRUE(Passed.empty());
}

// What the commands ask of the Optocore link, as "mark <rack>", "engines <sub> <index> <value>",
// "remap all", "remap inputs" and "lock state"; the lock words and the network are fields.
struct tIOOptocoreDouble : tIOOptocoreCalls {
    // Makes this object the answerer of the Optocore calls from its construction, so a test only
    // has to declare one after the program is wired.
    tUpwardOverride<tIOOptocoreCalls> Registered{this};
    std::vector<std::string> Calls;
    // The lock words of loops 1 and 2, at index 0 and 1; bit n of a word is engine n.
    std::array<uint16_t, 2> Words{};
    // The answers a test can set: whether a remap keeps within the limits, whether commands go to
    // the network, and whether the partner engine is there. By default a remap succeeds and the
    // console stands alone.
    bool LimitsMet = true, Networked = false, Partner = false;
    void MarkRackOptocoreChanged(int32_t nRack) override { Calls.push_back("mark " + std::to_string(nRack)); }
    void BroadcastAudioIOCommand(uint16_t SubID, int32_t Index, int32_t Value) override {
        Calls.push_back("engines " + std::to_string(SubID) + " " + std::to_string(Index) + " " + std::to_string(Value));
    }
    bool RemapOptocore(bool InputsOnly) override {
        Calls.push_back(InputsOnly ? "remap inputs" : "remap all");
        return LimitsMet;
    }
    uint16_t OptocoreLockWord(uint8_t Loop) override { return Words[Loop]; }
    void SetOptocoreLockWord(uint8_t Loop, uint16_t Word) override { Words[Loop] = Word; }
    void SendOptocoreLockState() override { Calls.push_back("lock state"); }
    bool OptocorePartnerPresent(uint8_t) override { return Partner; }
    bool NetworkCommandsGo() override { return Networked; }
};

constexpr int32_t kOptoRack = 5;
// Socket 3 of input card 3 and of output card 11 of the Optocore rack.
constexpr int32_t kOptoIn = (kOptoRack + 28) * 256 + 2 * 8 + 3;
constexpr int32_t kOptoOut = (kOptoRack + 78) * 256 + 2 * 8 + 3;
// The last of a slot's six bytes, which the tests set through the card's Owner field: byte 25 for
// slot 3 and byte 73 for slot 11.
size_t SlotEngine(int32_t Slot) { return 2 + 6 * Slot + 5; }

// Adds an Optocore rack on rack 5 to the fixture, beside rack 3, and a second record for commands
// that leave by the mirror broadcast and not by the ordinary passing on.
class OutputEngineIDs : public AudioIOCommands {
protected:
    void SetUp() override {
        AudioIOCommands::SetUp();
        tRackRec& r = Rack(kOptoRack);
        r.Kind = 23;
        r.PortCode = 130;   // loop 1, device 2
        r.StreamCode = 64;
    }
    static uint8_t OptoByte(size_t Offset) { return Rack(kOptoRack).ToBytes()[Offset]; }
    std::vector<std::string> Mirrored;
    // Tests call this themselves when they want mirrored commands; "mode1" in the text shows that
    // the broadcast was asked to go out in that mode too.
    void RecordMirrored() {
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool AlsoInMode1,
                                                   int32_t Value) {
            Mirrored.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) +
                               (AlsoInMode1 ? " mode1 " : " ") + std::to_string(Value));
        };
    }
};

TEST_F(OutputEngineIDs, TheOptocoreLinkAnswersTheWiredProgram) {
    EXPECT_TRUE(tUpward<tIOOptocoreCalls>::IsRegistered());
}

// The two sides take different paths. An output card accepts engines 0 to 23 or 255, marks its
// rack when the engine changes, and is passed on and told to the engines. An input card accepts
// only 0 or 255, goes out through the mirror broadcast, and asks for an input remap. Bit 16 of the
// value says that it came from another engine: 0x10003 stores engine 3, is passed on whole as
// 65539, and isn't sent to the engines again.
TEST_F(OutputEngineIDs, AnOutputCardTakesAnyEngineAnInputCardOnlyTransmittedOrNot) {
    const std::string in = std::to_string(kOptoIn), out = std::to_string(kOptoOut);
    const struct {
        int32_t Socket, Value;
        uint8_t EngineBefore;
        int32_t Slot;
        uint8_t EngineAfter, FlagsAfter;
        bool RemapRequired;
        std::vector<std::string> Passed, Mirrored, Optocore;
    } cases[] = {
        {kOptoOut, 12, 255, 11, 12, 0x80, false, {"2000/21 " + out + " 12"}, {}, {"mark 5", "engines 21 " + out + " 12"}},
        // From another engine: to the consoles but not back to the engines.
        {kOptoOut, 0x10000 + 3, 255, 11, 3, 0x80, false, {"2000/21 " + out + " 65539"}, {}, {"mark 5"}},
        // The same engine again changes no device and marks nothing.
        {kOptoOut, 255, 255, 11, 255, 0x00, false, {"2000/21 " + out + " 255"}, {}, {"engines 21 " + out + " 255"}},
        {kOptoIn, 255, 0, 3, 255, 0x80, true, {}, {"2000/21 " + in + " mode1 255"}, {}},
        {kOptoIn, 0, 255, 3, 0, 0x80, true, {}, {"2000/21 " + in + " mode1 0"}, {}},
        // Refused: an input card with an engine, engines outside 0..23, other bits set.
        {kOptoIn, 12, 0, 3, 0, 0x00, false, {}, {}, {}},
        {kOptoOut, 24, 255, 11, 255, 0x00, false, {}, {}, {}},
        {kOptoOut, 256, 255, 11, 255, 0x00, false, {}, {}, {}},
        {kOptoOut, 0x20000 + 3, 255, 11, 255, 0x00, false, {}, {}, {}},
        {kOptoOut, -1, 255, 11, 255, 0x00, false, {}, {}, {}},
    };
    RecordMirrored();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Socket << " value " << c.Value);
        // A new double for each row starts with an empty call list.
        tIOOptocoreDouble optocore;
        Rack(kOptoRack).Card(c.Slot).Owner = c.EngineBefore;
        // Cleared so that 0x80 afterwards can only come from this command; the same holds for the
        // remap request below.
        Rack(kOptoRack).Card(c.Slot).Flags = 0;
        IOServices().OptocoreInputsRemapRequired = false;
        Passed.clear();
        Mirrored.clear();
        Run(aioRackCardOutputEngineID, c.Socket, c.Value);
        EXPECT_EQ(OptoByte(SlotEngine(c.Slot)), c.EngineAfter);
        EXPECT_EQ(OptoByte(SlotFlags(c.Slot)), c.FlagsAfter);
        EXPECT_EQ(IOServices().OptocoreInputsRemapRequired, c.RemapRequired);
        EXPECT_EQ(Passed, c.Passed);
        EXPECT_EQ(Mirrored, c.Mirrored);
        EXPECT_EQ(optocore.Calls, c.Optocore);
    }
    // The local I/O has no Optocore cards.
    tIOOptocoreDouble optocore;
    const tRackTableBytes before = RackTable().ToBytes();
    Run(aioRackCardOutputEngineID, LocalOutputPort * 256 + 16, 3);
    EXPECT_EQ(RackTable().ToBytes(), before);
    EXPECT_TRUE(optocore.Calls.empty());
}

// The cards pair an odd slot with the even one after it, and either slot may be addressed: slot 11
// takes 12 along, and slot 10 takes 9. Slot 13 is no part of them and stays 0.
TEST_F(OutputEngineIDs, ATwoSlotCardKeepsBothSlotsWithOneEngine) {
    tIOOptocoreDouble optocore;
    for (int32_t s = 9; s <= 12; ++s) {
        Rack(kOptoRack).Card(s).CardType = 8;
        Rack(kOptoRack).Card(s).Owner = 255;
    }
    // Slots 9+10 and 11+12 are the two cards.
    Run(aioRackCardsOutputEngineID, (kOptoRack + 78) * 256 + 2 * 8, 4);   // slot 11
    Run(aioRackCardsOutputEngineID, (kOptoRack + 78) * 256 + 1 * 8, 6);   // slot 10
    const auto b = Rack(kOptoRack).ToBytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>{b[SlotEngine(9)], b[SlotEngine(10)], b[SlotEngine(11)], b[SlotEngine(12)],
                                         b[SlotEngine(13)]}),
              "06 06 04 04 00");
}

TEST_F(OutputEngineIDs, SetAllGivesEveryOutputCardOnTheLoopsTheEngineOnce) {
    // Rack 6 sends this console's own outputs (kind 29) and rack 7 is no loop device: both keep theirs.
    Rack(6).Kind = 29;
    Rack(6).PortCode = 131;
    Rack(7).Kind = 1;
    Rack(7).PortCode = 3;
    for (int32_t s = 9; s <= 16; ++s) {
        // Slot 12 already has engine 7, so one of the eight slots needs no change.
        Rack(kOptoRack).Card(s).Owner = s == 12 ? 7 : 255;
        Rack(6).Card(s).Owner = 255;
        Rack(7).Card(s).Owner = 255;
    }
    // A copy of the whole table with only the expected changes made in it, so that a write to any
    // other rack or byte fails the comparison too.
    tRackTable expected = RackTable();
    for (int32_t s = 9; s <= 16; ++s) {
        expected.Racks[kOptoRack].Card(s).Owner = 7;
        // Slot 12 gets no changed flag, because its engine stays the same.
        if (s != 12) expected.Racks[kOptoRack].Card(s).Flags = 0x80;
    }
    tIOOptocoreDouble optocore;
    Run(aioSetAllOutputEngineIDs, 0, 7);
    EXPECT_EQ(RackTable().ToBytes(), expected.ToBytes());
    EXPECT_EQ(Passed, std::vector<std::string>{"2000/23 0 7"});
    // One mark for each slot that changes, 8 - 1 = 7, and after them a single command to the
    // engines for the whole set.
    std::vector<std::string> calls(7, "mark 5");
    calls.push_back("engines 23 0 7");
    EXPECT_EQ(optocore.Calls, calls);

    // Everything already there: nothing runs and nothing is passed on.
    Passed.clear();
    optocore.Calls.clear();
    Run(aioSetAllOutputEngineIDs, 0, 7);
    EXPECT_TRUE(Passed.empty());
    EXPECT_TRUE(optocore.Calls.empty());
}

// The doubles replace the wired program's answers, so they come after the wiring.
class OptocoreLock : public OutputEngineIDs {
protected:
    void SetUp() override {
        OutputEngineIDs::SetUp();
        FOptocore = std::make_unique<tIOOptocoreDouble>();
        FForms = std::make_unique<testsupport::tAudioIOFormCallsDouble>();
    }
    // The doubles go before the base fixture is torn down, in the reverse of the order they were
    // made in.
    void TearDown() override {
        FForms.reset();
        FOptocore.reset();
        OutputEngineIDs::TearDown();
    }
    std::unique_ptr<tIOOptocoreDouble> FOptocore;
    std::unique_ptr<testsupport::tAudioIOFormCallsDouble> FForms;
    tIOOptocoreDouble& Optocore() { return *FOptocore; }
    testsupport::tAudioIOFormCallsDouble& Forms() { return *FForms; }
};

// The index holds the engine in its low byte and the loop in the next: 256 + 5 = 261 is engine 5
// of loop 2, bit 0x0020 of the second word. Bit 16 marks a command from the network and bit 17 one
// from an engine. A command passed on gets bit 16 added, so engine 3 leaves as 65539, and a
// receiver applies it without telling anyone further.
TEST_F(OptocoreLock, LockingAnEngineSetsItsBitAndTellsTheConsolesAndEngines) {
    const struct {
        const char* Name;
        int32_t Index, Value;
        // ToNetwork is the permission given with the command, Networked the link's own answer; the
        // second is what keeps the loop 2 row from being passed on.
        bool ToNetwork, Networked;
        std::array<uint16_t, 2> Before, After;
        std::vector<std::string> Optocore, Passed;
    } cases[] = {
        {"lock", 3, 1, true, true, {0, 0}, {0x0008, 0}, {"lock state", "engines 25 3 1"}, {"2000/25 65539 1"}},
        // A toggle is passed on as the state it gave.
        {"toggle", 3, -1, true, true, {0x0009, 0}, {0x0001, 0}, {"lock state", "engines 25 3 0"}, {"2000/25 65539 0"}},
        {"loop 2, not networked", 256 + 5, 1, true, false, {0, 0}, {0, 0x0020}, {"lock state", "engines 25 261 1"}, {}},
        // From another engine: applied and told to the consoles as a lock state only.
        {"from an engine", 0x20000 + 2, 1, false, true, {0, 0}, {0x0004, 0}, {"lock state"}, {}},
        {"over the network", 0x10000 + 2, 0, false, true, {0x0004, 0}, {0, 0}, {}, {}},
        // An engine above 15 has no bit.
        {"engine 20", 20, 1, true, false, {0, 0}, {0, 0}, {"lock state", "engines 25 20 1"}, {}},
        // Refused: a third loop, values above 1, other index bits, a negative index.
        {"loop 3", 2 * 256 + 1, 1, true, true, {0, 0}, {0, 0}, {}, {}},
        {"value 2", 1, 2, true, true, {0, 0}, {0, 0}, {}, {}},
        {"bit 18", 0x40000 + 1, 1, true, true, {0, 0}, {0, 0}, {}, {}},
        {"negative", -1, 1, true, true, {0, 0}, {0, 0}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Optocore().Calls.clear();
        Optocore().Words = c.Before;
        Optocore().Networked = c.Networked;
        Passed.clear();
        const tRackTableBytes before = RackTable().ToBytes();
        CommandList().Execute(AudioIOCommandSection, aioLockOptocoreEngine, c.Index, c.Value, c.ToNetwork);
        EXPECT_EQ(Optocore().Words, c.After);
        EXPECT_EQ(Optocore().Calls, c.Optocore);
        EXPECT_EQ(Passed, c.Passed);
        // Locks live in the link's words alone, so the rack table must come through unchanged.
        EXPECT_EQ(RackTable().ToBytes(), before);
    }
}

// The own engines are 4 on loop 1 and 6 on loop 2, and their partners 5 and 7. A partner is locked
// only when the console is networked and the partner is present: the first row has the partner but
// no network and sets 0x0010 alone, while the second sets 0x0030 and 0x00C0. A loop not in use
// keeps its word at 0.
TEST_F(OptocoreLock, LockOptocoreLocksTheOwnEnginesAndTheirPartnersOnTheLoopsInUse) {
    IOServices().OptocoreOwnID = {4, 6};
    const struct {
        bool Loop1, Loop2, Networked, Partner;
        std::array<uint16_t, 2> After;
        std::vector<std::string> Engines;
    } cases[] = {
        {true, false, false, true, {0x0010, 0}, {"engines 25 4 1"}},
        {true, true, true, true, {0x0030, 0x00C0}, {"engines 25 4 1", "engines 25 5 1", "engines 25 262 1", "engines 25 263 1"}},
        {false, true, true, false, {0, 0x0040}, {"engines 25 262 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Loop1 << c.Loop2 << c.Networked << c.Partner);
        IOServices().OptocoreUsesLoop1 = c.Loop1;
        IOServices().OptocoreUsesLoop2 = c.Loop2;
        Optocore().Networked = c.Networked;
        Optocore().Partner = c.Partner;
        Optocore().Words = {};
        Optocore().Calls.clear();
        Run(aioLockOptocore, 0, 1);
        EXPECT_EQ(Optocore().Words, c.After);
        std::vector<std::string> engines;
        // Only the commands to the engines are compared; how often the lock state is sent is left
        // open here.
        for (const std::string& call : Optocore().Calls)
            if (call.rfind("engines", 0) == 0) engines.push_back(call);
        EXPECT_EQ(engines, c.Engines);
    }
    // Unlocking takes the bits away again.
    Run(aioLockOptocore, 0, 0);
    // This follows the last row, where loop 2 held 0x0040 for the own engine.
    EXPECT_EQ(Optocore().Words, (std::array<uint16_t, 2>{0, 0}));
}

// The link's answer to the remap decides what follows. Within the limits an inputs remap is
// mirrored to the other consoles and a full remap is not; outside them neither is mirrored and the
// details are shown. Neither goes out by the ordinary passing on, though Run allows it.
TEST_F(OptocoreLock, RemapsRunWithinTheLoopLimitsAndOtherwiseShowTheOptocoreDetails) {
    std::vector<std::string> mirrored;
    Links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool, int32_t Value) {
        mirrored.push_back(FormatText("%d/%d %d %d", Section, SubID, Index, Value));
    };
    const struct {
        uint16_t SubID;
        bool LimitsMet;
        std::vector<std::string> Optocore, Forms, Mirrored;
    } cases[] = {
        {aioRemapOptocore, true, {"remap all"}, {}, {}},
        {aioRemapOptocoreInputs, true, {"remap inputs"}, {}, {"2000/26 0 1"}},
        {aioRemapOptocore, false, {"remap all"}, {"optocore details"}, {}},
        {aioRemapOptocoreInputs, false, {"remap inputs"}, {"optocore details"}, {}},
    };
    Forms().Exists = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " " << c.LimitsMet);
        Optocore().LimitsMet = c.LimitsMet;
        Optocore().Calls.clear();
        Forms().Calls.clear();
        mirrored.clear();
        Passed.clear();
        Run(c.SubID, 0, 1);
        EXPECT_EQ(Optocore().Calls, c.Optocore);
        std::vector<std::string> forms;
        // Other calls to the forms are let through, since only showing the details matters here.
        for (const std::string& call : Forms().Calls)
            if (call == "optocore details") forms.push_back(call);
        EXPECT_EQ(forms, c.Forms);
        EXPECT_EQ(mirrored, c.Mirrored);
        EXPECT_TRUE(Passed.empty());
    }
}

// Wired, the lock words are the Optocore link's.
TEST_F(OutputEngineIDs, TheLockWordsAreTheOptocoreLinksOwn) {
    // No double is declared in this test, so the command reaches the link's own state: 256 + 3 is
    // bit 3 of the second word, 0x0008. The toggle after it clears the bit and so leaves the word
    // as it was.
    Run(aioLockOptocoreEngine, 256 + 3, 1);
    EXPECT_EQ(OptocoreState().OptocoreLockBits[1], 0x0008);
    Run(aioLockOptocoreEngine, 256 + 3, -1);
    EXPECT_EQ(OptocoreState().OptocoreLockBits[1], 0);
}

} // namespace

}  // namespace zx::test_AudioIOCommandsTest
