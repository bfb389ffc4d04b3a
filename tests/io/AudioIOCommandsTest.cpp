// The card and socket commands of the audio I/O section, run through the command list of the
// wired program: their effect on the rack table's bytes, the engine messages the engine reads
// over loopback TCP, and what is passed on to networked consoles.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "tests/UpwardDoubles.h"
#include "tests/links/EngineLinkTestSupport.h"

namespace zx {
namespace {

constexpr int32_t kRack = 3;
constexpr uint8_t kPort = 2;
// Socket 5 of input card 3 of rack 3, and of output card 11.
constexpr int32_t kInSocket = (kRack + 28) * 256 + 2 * 8 + 5;
constexpr int32_t kOutSocket = (kRack + 78) * 256 + 2 * 8 + 5;
// Record offsets: the rack flags, and the flags and parameter word of a card slot (1..16).
constexpr size_t kFlags = 4;
size_t SlotFlags(int32_t Slot) { return 2 + 6 * Slot + 4; }
size_t SlotParams(int32_t Slot) { return 2 + 6 * Slot + 2; }

class AudioIOCommands : public testsupport::tEngineFixture {
protected:
    testsupport::tLinkCallsDouble Links;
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
    static uint8_t Byte(size_t Offset) { return Rack(kRack).ToBytes()[Offset]; }
    static void SetByte(size_t Offset, uint8_t Value) {
        auto b = Rack(kRack).ToBytes();
        b[Offset] = Value;
        Rack(kRack) = tRackRec::FromBytes(b.data());
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value) {
        CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, true);
    }
    // Type, band, channel and value words of the next engine message (its numbering and
    // check words are the link's own).
    std::string EngineMessage() { return EngineReads(20).substr(18, 29); }
};

struct tTrackingCase {
    uint16_t SubID;
    int32_t Value;
    uint8_t FlagsBefore, FlagsAfter;
    const char* Message;
    const char* PassedOn;   // "" when not passed on
};

TEST_F(AudioIOCommands, MADIGainTrackingSetsTheFlagAndTellsTheRacksPort) {
    const tTrackingCase cases[] = {
        {14, 1, 0x00, 0x04, "28 0b 02 00 38 00 02 00 00 00", "2000/14 3 1"},
        {14, 0, 0x84, 0x80, "28 0b 02 00 38 00 01 00 00 00", "2000/14 3 0"},
        {14, -1, 0x04, 0x00, "28 0b 02 00 38 00 01 00 00 00", "2000/14 3 -1"},
        {15, -1, 0x04, 0x0C, "28 0b 02 00 39 00 02 00 00 00", "2000/15 3 -1"},
        {15, 0, 0x08, 0x00, "28 0b 02 00 39 00 01 00 00 00", "2000/15 3 0"},
        {16, 0, 0x04, 0x04, "28 0b 02 00 38 00 04 00 00 00", ""},
        {17, 7, 0x08, 0x08, "28 0b 02 00 39 00 04 00 00 00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.SubID << " value " << c.Value);
        SetByte(kFlags, c.FlagsBefore);
        Passed.clear();
        Run(c.SubID, kRack, c.Value);
        EXPECT_EQ(Byte(kFlags), c.FlagsAfter);
        EXPECT_EQ(EngineMessage(), c.Message);
        EXPECT_EQ(Passed, std::string(c.PassedOn).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.PassedOn});
    }
}

struct tSplitCase {
    uint16_t SubID;
    int32_t Value;
    uint8_t InBefore, OutBefore, InAfter, OutAfter;
    const char* Message;
};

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
        SCOPED_TRACE(testing::Message() << c.SubID << " value " << c.Value);
        SetByte(SlotFlags(3), c.InBefore);
        SetByte(SlotFlags(11), c.OutBefore);
        Passed.clear();
        Run(c.SubID, kInSocket, c.Value);
        EXPECT_EQ(Byte(SlotFlags(3)), c.InAfter);
        EXPECT_EQ(Byte(SlotFlags(11)), c.OutAfter);
        EXPECT_EQ(EngineMessage(), c.Message);
        EXPECT_EQ(Passed, std::vector<std::string>{"2000/" + std::to_string(c.SubID) + " " +
                                                   std::to_string(kInSocket) + " " + std::to_string(c.Value)});
    }
}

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
    Run(aioMADITransmitMode, kRack, 1);
    EXPECT_EQ(Byte(kFlags), 0x80);
}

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
        SCOPED_TRACE(testing::Message() << int(c.CardType) << " slot " << c.Slot);
        Rack(kRack).Card(3) = {};
        Rack(kRack).Card(11) = {};
        Rack(kRack).Card(c.Slot).CardType = c.CardType;
        Run(aioRackCardParameters, c.Socket, 0x1234);
        const auto b = Rack(kRack).ToBytes();
        EXPECT_EQ(ToHex(std::vector<uint8_t>{b[SlotParams(c.Slot)], b[SlotParams(c.Slot) + 1]}), "34 12");
        EXPECT_EQ(ToHex(std::vector<uint8_t>{b[SlotParams(c.Partner)], b[SlotParams(c.Partner) + 1]}), c.PartnerAfter);
    }
}

TEST_F(AudioIOCommands, OutOfRangeArgumentsChangeNothingAndSendNothing) {
    const int32_t portOne = 1 * 256 + 5;                  // not a rack's socket port
    const int32_t ninthCard = (kRack + 28) * 256 + 8 * 8;  // card index 8
    const struct {
        uint16_t SubID;
        int32_t Index, Value;
        uint8_t Kind = 25, Port = kPort;
    } cases[] = {
        {14, 50, 1},         {14, -1, 1},       {15, 1 << 20, -1},   {16, 50, 0},      {17, -3, 0},
        {18, kOutSocket, 1}, {18, ninthCard, 1}, {19, portOne, 1},    {18, -1, 1},      {19, 0x10000 + kInSocket, 1},
        {28, kRack, 3},      {28, kRack, -1},   {28, kRack, 1, 2},   {28, kRack, 1, 25, 15}, {28, 50, 1},
        {6, portOne, 7},     {6, kInSocket, 0x10000}, {6, kInSocket, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.SubID << " index " << c.Index << " value " << c.Value);
        Rack(kRack).Kind = c.Kind;
        Rack(kRack).PortCode = c.Port;
        const tRackTableBytes before = RackTable().ToBytes();
        Passed.clear();
        Run(c.SubID, c.Index, c.Value);
        EXPECT_EQ(RackTable().ToBytes(), before);
        EXPECT_TRUE(Passed.empty());
        EXPECT_TRUE(NothingMore());
    }
}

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
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, kInSocket + 8, "Keys", true);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, -5, "Keys", true);
    EXPECT_EQ(InputSocketGroups().Strings(0), "Drums");
    EXPECT_EQ(InputSocketGroups().Count(), 1);
    EXPECT_TRUE(Passed.empty());
}

} // namespace
} // namespace zx
