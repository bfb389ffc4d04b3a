// The bank editing commands of section 1700 as a macro or the network runs them: swap, move,
// copy and clear against the layout record's slot bytes, assign, unassign and move faders
// against the bank record's bytes, the settings and their refusals; a command whose index or
// value lies outside the layout changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Names.h"
#include "foundation/SessionState.h"
#include "surfaces/FaderBanks.h"
#include "tests/TestConsole.h"
#include "tests/TestHex.h"
#include "tests/upward/FaderBankCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/SurfaceCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_BankEditTest {

using namespace zx;

namespace {

int32_t A(int32_t Surface, int32_t Layer, int32_t Bank) { return tFaderBanks::SlotAddress(Surface, Layer, Bank); }

// A console of 48 mono inputs (0x0100..) and 2 mono auxes (0x0500..). Surface 1 has four banks
// per layer on layers 0 and 1: layer 0 holds records 0..3 (banks "A".."D", two channels each),
// layer 1 bank 1 record 4 (in use, empty) and bank 2 record 5 ("E").
struct BankEditTest : ::testing::Test {
    testsupport::tFaderBankCallsDouble Forms;
    testsupport::tLinkCallsDouble Links;
    testsupport::tFormCallsDouble Popups;
    testsupport::tSurfaceCallsDouble Surfaces;
    std::vector<std::string> Network, Information;

    void SetUp() override {
        RegisterFaderBanksCommands();
        testsupport::tRecCounts counts;
        counts.Inputs = {48};
        counts.Auxes = {2};
        Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
        tChannelBanks& banks = RecreateChannelBanks();
        const char* names[] = {"A", "B", "C", "D", "", "E"};
        for (int i = 0; i < 6; ++i) {
            tChannelBankRec& b = *banks.CreateBank(nullptr);
            b.Name = names[i];
            if (i != 4) b.ChannelIDs = {static_cast<uint16_t>(0x0100 + 2 * i), static_cast<uint16_t>(0x0101 + 2 * i)};
        }
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
            l.CurrentLayer = 5;   // no bank of the tests is current unless a test says so
        }
        for (int16_t b = 0; b < 4; ++b) *tFaderBanks::Slot(1, 0, b + 1) = b;
        *tFaderBanks::Slot(1, 1, 1) = 4;
        *tFaderBanks::Slot(1, 1, 2) = 5;
        HighestLayer() = 1;
        BanksPerLayer() = 4;
        Links.OnNetBroadcastCommand = [this](uint16_t s, uint16_t id, int32_t i, int32_t v) {
            Network.push_back(testsupport::CallText("Command", {s, id, i, v}));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t s, uint16_t id, int32_t i, const std::string& t) {
            Network.push_back(testsupport::CallText("Text", {s, id, i}) + t);
        };
        Popups.OnShowInformation = [this](const std::string& m, int32_t) { Information.push_back(m); };
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork = true) {
        CommandList().Execute(FaderBanksCommandSection, SubID, Index, Value, ToNetwork);
    }
    // Surface 1's slots of layers 0 and 1 (12 bytes each) as stored in the layout record.
    static std::string Slots() {
        const auto b = Session().ConsoleLayout.ToBytes();
        return ToHex(std::vector<uint8_t>(b.begin() + 2 * BankLayoutSize, b.begin() + 2 * BankLayoutSize + 24));
    }
    static tChannelBankRec& Bank(int32_t i) { return *ChannelBanks()->Bank(i); }
    static std::string BankBytes(int32_t i, size_t Offset, size_t Size) {
        const auto b = Bank(i).ToBytes();
        return ToHex(std::vector<uint8_t>(b.begin() + static_cast<long>(Offset), b.begin() + static_cast<long>(Offset + Size)));
    }
    // Everything a refused command must leave alone.
    static std::string Everything() {
        std::string s = ToHex(Session().ConsoleLayout.ToBytes());
        for (int32_t i = 0; i < ChannelBanks()->Count(); ++i) s.append("|").append(ToHex(Bank(i).ToBytes()));
        return s;
    }
};

TEST_F(BankEditTest, SwapMoveCopyAndClearRearrangeTheSlots) {
    const char* start = "0000 0100 0200 0300 ffff ffff  0400 0500 ffff ffff ffff ffff";
    ASSERT_EQ(Slots(), ToHex(Hex(start)));
    const struct {
        const char* What;
        uint16_t SubID;
        int32_t Index, Value;
        const char* After;
    } rows[] = {
        {"swap", fbSwapBanks, A(1, 0, 1), A(1, 0, 3), "0200 0100 0000 0300 ffff ffff  0400 0500 ffff ffff ffff ffff"},
        // C goes to bank 1; A and B move one on; the empty bank found on layer 1 stays there.
        {"move with the source between target and the empty slot", fbMoveBank, A(1, 0, 3), A(1, 0, 1),
         "0200 0000 0100 0300 ffff ffff  0400 0500 ffff ffff ffff ffff"},
        // E goes to bank 2; B, C and D move one on over the layer end into the empty bank's slot,
        // and E's slot takes the empty bank.
        {"move from beyond the empty slot", fbMoveBank, A(1, 1, 2), A(1, 0, 2),
         "0000 0500 0100 0200 ffff ffff  0300 0400 ffff ffff ffff ffff"},
        {"move onto a slot without a bank exchanges the two", fbMoveBank, A(1, 0, 2), A(1, 1, 3),
         "0000 ffff 0200 0300 ffff ffff  0400 0500 0100 ffff ffff ffff"},
        // A new record (6) for the copy.
        {"copy to a slot without a bank", fbCopyBank, A(1, 0, 2), A(1, 1, 4),
         "0000 0100 0200 0300 ffff ffff  0400 0500 ffff 0600 ffff ffff"},
        // The target's record is freed and reused for the copy.
        {"copy over a bank", fbCopyBank, A(1, 0, 2), A(1, 0, 4), start},
        {"clear keeps the record in its slot", fbClearBank, A(1, 0, 3), 0, start},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        SetUp();
        Network.clear();
        Run(r.SubID, r.Index, r.Value);
        EXPECT_EQ(Slots(), ToHex(Hex(r.After)));
        EXPECT_EQ(Network.front(), testsupport::CallText("Command", {1700, r.SubID, r.Index, r.Value}));
        EXPECT_TRUE(Information.empty());
    }

    // The copies hold the source's names and channels; the cleared bank holds nothing.
    SetUp();
    Run(fbCopyBank, A(1, 0, 2), A(1, 0, 4));
    EXPECT_EQ(Bank(3).Name.str(), "B");
    EXPECT_EQ(BankBytes(3, 35, 6), "02 01 03 01 00 00");
    Run(fbClearBank, A(1, 0, 3), 0);
    EXPECT_EQ(BankBytes(2, 4, 2), "00 00");              // Name
    EXPECT_EQ(BankBytes(2, 35, 4), "00 00 00 00");       // ChannelIDs
    EXPECT_EQ(BankBytes(2, 327, 5), "00 00 00 00 00");   // LCDColour, BankLocked: in use
}

TEST_F(BankEditTest, MoveBankWithoutAnEmptySlotIsRefusedWithItsMessage) {
    HighestLayer() = 0;   // layer 1's empty bank is out of reach
    const std::string before = Everything();
    Run(fbMoveBank, A(1, 0, 3), A(1, 0, 1));
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(Information, std::vector<std::string>{"Cannot move bank\r\nIt cannot be inserted without overwriting another bank"});
    EXPECT_TRUE(Network.empty());
}

TEST_F(BankEditTest, EditsOutsideTheLayoutFromAMacroOrTheNetworkChangeNothing) {
    const int32_t input1 = 0x0100 << 16;
    const struct {
        const char* What;
        uint16_t SubID;
        int32_t Index, Value;
    } rows[] = {
        {"swap with layer 7", fbSwapBanks, A(1, 0, 1), A(1, 7, 1)},
        {"swap with surface 7", fbSwapBanks, A(7, 0, 1), A(1, 0, 1)},
        {"move from bank 0", fbMoveBank, A(1, 0, 0), A(1, 0, 1)},
        {"move to bank 9", fbMoveBank, A(1, 0, 1), A(1, 0, 9)},
        {"copy from a slot without a bank", fbCopyBank, A(1, 1, 4), A(1, 0, 1)},
        {"copy to surface -2", fbCopyBank, A(1, 0, 1), A(-2, 0, 1)},
        {"copy onto itself", fbCopyBank, A(1, 0, 1), A(1, 0, 1)},
        {"clear a slot without a bank", fbClearBank, A(1, 0, 5), 0},
        {"clear layer 200", fbClearBank, A(1, 200, 1), 0},
        {"assign an unknown channel", fbAssignFader, A(1, 0, 1), (0x7F00 << 16) + WholeBankStrips},
        {"assign no strip", fbAssignFader, A(1, 0, 1), input1},
        {"assign into layer 8", fbAssignFader, A(1, 8, 1), input1 + WholeBankStrips},
        {"assign into bank 7", fbAssignFader, A(1, 0, 7), input1 + WholeBankStrips},
        {"unassign strip 0", fbUnassignFader, A(1, 0, 1), 0},
        {"unassign strip 15", fbUnassignFader, A(1, 0, 1), 15},
        {"unassign a master strip of a fader panel", fbUnassignFader, A(1, 0, 1), 13},
        {"unassign in a slot without a bank", fbUnassignFader, A(1, 0, 6), 1},
        {"move faders at strip 13", fbMoveFaders, A(1, 0, 1), 13},
        {"move faders at strip 0", fbMoveFaders, A(1, 0, 1), 0},
        {"lock value 255 would free the record", fbLockBank, 0, 255},
        {"lock bank 99", fbLockBank, 99, 1},
        {"overview 5", fbBankOverview, 0, 5},
        {"colour with a high byte", fbBankColour, 0, 0x01000000},
        {"negative colour", fbBankColour, 0, -2},
        {"colour of bank -2", fbBankColour, -2, 3},
        {"copy colour from a slot without a bank", fbCopyBankColour, A(1, 1, 4), A(1, 0, 1)},
    };
    for (bool fromNetwork : {false, true}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(r.What);
            const std::string before = Everything();
            SetSessionModified(false);
            // A change from the network runs with ToNetwork false.
            Run(r.SubID, r.Index, r.Value, !fromNetwork);
            EXPECT_EQ(Everything(), before);
            EXPECT_FALSE(SessionFlags().SessionModified);
        }
    }
    CommandList().ExecuteText(FaderBanksCommandSection, fbBankName, 6, "X", true);
    CommandList().ExecuteText(FaderBanksCommandSection, fbBankName2, -1, "X", false);
    EXPECT_TRUE(Network.empty());
    EXPECT_FALSE(SessionFlags().SessionModified);
}

TEST_F(BankEditTest, AssignFaderPlacesTheChannelAndTheOnesAfterIt) {
    const struct {
        const char* What;
        int32_t Address, Channel, Strips;
        const char* Name;      // the stored 16 bytes
        const char* SubName;   // the first 15 of the stored 16
        const char* IDs;       // strips 1..12
        const char* Colour;
        int16_t Index;         // the slot's record
    } rows[] = {
        // Record 4: empty but in use.
        {"a whole bank from input 1", A(1, 1, 1), 0x0100, WholeBankStrips,
         "07 43 68 20 31 2d 31 32 00 00 00 00 00 00 00 00",   // "Ch 1-12"
         "0e 49 6e 70 75 74 20 43 68 61 6e 6e 65 6c 73",      // "Input Channels"
         "0001 0101 0201 0301 0401 0501 0601 0701 0801 0901 0a01 0b01", "c6 cd ff 00", 4},   // palette 20
        // The group ends after one channel: strips 2 and 3 stay empty. A new record (6).
        {"the last input on three strips", A(1, 1, 3), 0x012F, 2 | 4 | 8,
         "05 43 68 20 34 38 00 00 00 00 00 00 00 00 00 00",   // "Ch 48"
         "0e 49 6e 70 75 74 20 43 68 61 6e 6e 65 6c 73",
         "2f01 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000", "c6 cd ff 00", 6},
        // A bank with channels keeps its name; aux 1 goes onto strip 4 only.
        {"one strip of a bank in use", A(1, 0, 1), 0x0500, 16,
         "01 41 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         "0001 0101 0000 0005 0000 0000 0000 0000 0000 0000 0000 0000", "7a 00 c8 00", 0},   // palette 19
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        SetUp();
        Forms.Calls.clear();
        Run(fbAssignFader, r.Address, r.Channel * 65536 + r.Strips);
        const int16_t index = *tFaderBanks::Slot(tFaderBanks::SlotSurface(r.Address), tFaderBanks::SlotLayer(r.Address),
                                                 tFaderBanks::SlotBank(r.Address));
        ASSERT_EQ(index, r.Index);
        EXPECT_EQ(BankBytes(index, 4, 16), ToHex(Hex(r.Name)));
        EXPECT_EQ(BankBytes(index, 311, 15), ToHex(Hex(r.SubName)));
        EXPECT_EQ(BankBytes(index, 35, 24), ToHex(Hex(r.IDs)));
        EXPECT_EQ(BankBytes(index, 327, 4), ToHex(Hex(r.Colour)));
        EXPECT_EQ(Network.back(), testsupport::CallText("Command", {1700, 10, r.Address, r.Channel * 65536 + r.Strips}));
    }

    // The master fader slots of side 0 take aux 1 and 2.
    SetUp();
    Forms.Calls.clear();
    Run(fbAssignFader, A(0, 0, 1), 0x0500 * 65536 + (1 << 13) + (1 << 14));
    const auto layout = Session().ConsoleLayout.ToBytes();
    EXPECT_EQ(ToHex(std::vector<uint8_t>(layout.begin() + 792, layout.begin() + 800)), "00 00 00 00 00 05 01 05");
    EXPECT_NE(std::find(Forms.Calls.begin(), Forms.Calls.end(), "AssignMasterFaders(0)"), Forms.Calls.end());
}

TEST_F(BankEditTest, UnassigningTheOnlyChannelClearsTheBank) {
    Bank(5).ChannelIDs[1] = 0;   // E holds input 11 on strip 1 only
    Bank(5).LCDColour = 7;
    Bank(5).BankLocked = 1;
    Run(fbUnassignFader, A(1, 1, 2), 1);
    EXPECT_EQ(*tFaderBanks::Slot(1, 1, 2), 5);
    EXPECT_EQ(BankBytes(5, 4, 2), "00 00");
    EXPECT_EQ(BankBytes(5, 35, 2), "00 00");
    EXPECT_EQ(BankBytes(5, 327, 5), "00 00 00 00 00");

    // With a channel left the bank stays; the master slot of side -1 is emptied by its side alone.
    Run(fbUnassignFader, A(1, 0, 1), 2);
    EXPECT_EQ(BankBytes(0, 35, 4), "00 01 00 00");
    Session().ConsoleLayout.MasterFaderChannelIDs[1] = 0x0501;
    Forms.Calls.clear();
    Run(fbUnassignFader, -1, 14);
    EXPECT_EQ(Session().ConsoleLayout.MasterFaderChannelIDs[1], 0);
    EXPECT_NE(std::find(Forms.Calls.begin(), Forms.Calls.end(), "UnassignMasterFader(-1,14)"), Forms.Calls.end());
}

TEST_F(BankEditTest, MoveFadersOpensAndClosesGaps) {
    const struct {
        const char* What;
        std::vector<uint16_t> Before;
        int32_t Strip;
        const char* After;
        uint8_t Strip2Rows;   // strip 2's locked rows byte after the move (strip n starts with n)
    } rows[] = {
        {"open at an occupied strip of a full bank drops strip 12",
         {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109, 0x10a, 0x10b, 0x10c}, 3,
         "0101 0201 0000 0301 0401 0501 0601 0701 0801 0901 0a01 0b01", 2},
        {"open stops at the first empty strip", {0x101, 0x102, 0x103, 0, 0x105}, 2,
         "0101 0000 0201 0301 0501 0000 0000 0000 0000 0000 0000 0000", 2},
        {"open at strip 12", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10c}, 12,
         "0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000", 2},
        {"close a gap of three", {0x101, 0x102, 0, 0, 0, 0x106, 0x107, 0x108, 0x109, 0x10a, 0x10b, 0x10c}, 3,
         "0101 0201 0601 0701 0801 0000 0000 0000 0901 0a01 0b01 0c01", 2},
        {"close before the last strip", {0x101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10c}, 2,
         "0101 0c01 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000", 12},
        {"nothing after an empty strip", {0x101}, 5,
         "0101 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        Bank(0).ChannelIDs = {};
        std::copy(r.Before.begin(), r.Before.end(), Bank(0).ChannelIDs.begin());
        Bank(0).LockedRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        Run(fbMoveFaders, A(1, 0, 1), r.Strip);
        EXPECT_EQ(BankBytes(0, 35, 24), ToHex(Hex(r.After)));
        // The locked rows travel with their channels; an emptied strip keeps its own.
        EXPECT_EQ(Bank(0).LockedRows[1], r.Strip2Rows);
    }
}

TEST_F(BankEditTest, SettingsNamesAndColoursOfBanks) {
    CommandList().ExecuteText(FaderBanksCommandSection, fbBankName, 1, "Drums and Percussion", true);
    CommandList().ExecuteText(FaderBanksCommandSection, fbBankName2, 1, "Kit", true);
    EXPECT_EQ(BankBytes(1, 4, 16), ToHex(Hex("0f 44 72 75 6d 73 20 61 6e 64 20 50 65 72 63 75")));
    EXPECT_EQ(BankBytes(1, 311, 4), "03 4b 69 74");
    EXPECT_EQ(Network[0], "Text(1700,1,1)Drums and Percu");

    // Colour for every bank passes over the spill banks unless it is 0.
    Session().nSurfaces = 1;
    *tFaderBanks::Slot(1, SpillLayer, 1) = 2;
    Run(fbBankColour, -1, 9);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(Bank(i).LCDColour, i == 2 ? 0u : 9u) << i;
    Run(fbBankColour, -1, 0);
    EXPECT_EQ(Bank(2).LCDColour, 0u);
    Run(fbCopyBankColour, A(1, 0, 1), A(1, 0, 2));
    EXPECT_EQ(Bank(1).LCDColour, 0u);
    Bank(0).LCDColour = 11;
    Run(fbCopyBankColour, A(1, 0, 1), A(1, 0, 2));
    EXPECT_EQ(BankBytes(1, 327, 4), "0b 00 00 00");
    // The value is a colour, as the editor's picker gives it, not a palette index.
    Run(fbBankColour, 3, 0x0059C800);
    EXPECT_EQ(BankBytes(3, 327, 4), "00 c8 59 00");
    Run(fbCopyBankColour, A(1, 0, 4), A(1, 0, 2));
    EXPECT_EQ(BankBytes(1, 327, 4), "00 c8 59 00");

    // A copy for the partner surface refuses lock and overview changes.
    FaderBanksState().LinkedSurface = 2;
    FaderBanksState().PartnerSurface = 3;
    Run(fbCopyBank, A(1, 0, 1), A(3, 0, 1));
    const int16_t copy = *tFaderBanks::Slot(3, 0, 1);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(BankBytes(copy, 348, 1), "04");
    Run(fbLockBank, copy, 1);
    Run(fbBankOverview, copy, 2);
    EXPECT_EQ(BankBytes(copy, 331, 1), "00");
    EXPECT_EQ(BankBytes(copy, 34, 1), "00");
    Run(fbLockBank, 0, 1);
    EXPECT_EQ(BankBytes(0, 331, 1), "01");
}

TEST_F(BankEditTest, TheLinkedSurfaceRepeatsTheEditOnItsPartner) {
    FaderBanksState().LinkedSurface = 1;
    FaderBanksState().PartnerSurface = 2;
    Run(fbAssignFader, A(1, 0, 4), 0x0500 * 65536 + 2);
    EXPECT_EQ(Bank(3).ChannelIDs[0], 0x0500);
    const int16_t partner = *tFaderBanks::Slot(2, 0, 4);
    ASSERT_GE(partner, 0);
    EXPECT_EQ(Bank(partner).ChannelIDs[0], 0x0500);
    // Only the change asked for here goes out.
    EXPECT_EQ(Network, std::vector<std::string>{"Command(1700,10,65540,83886082)"});

    // A swap gives the partner copies of both slots.
    Run(fbSwapBanks, A(1, 0, 1), A(1, 0, 2));
    EXPECT_EQ(Bank(*tFaderBanks::Slot(2, 0, 1)).Name.str(), "B");
    EXPECT_EQ(Bank(*tFaderBanks::Slot(2, 0, 2)).Name.str(), "A");
}

TEST_F(BankEditTest, CopyingBetweenSlotsThatShareARecordKeepsTheSource) {
    *tFaderBanks::Slot(1, 1, 3) = 1;   // B sits in two slots
    // A free record before B's: the copy takes it.
    ChannelBanks()->ClearBank(0);
    *tFaderBanks::Slot(1, 0, 1) = -1;
    Run(fbCopyBank, A(1, 0, 2), A(1, 1, 3));
    EXPECT_EQ(*tFaderBanks::Slot(1, 0, 2), 1);
    EXPECT_EQ(Bank(1).Name.str(), "B");
    EXPECT_EQ(BankBytes(1, 35, 4), "02 01 03 01");
    EXPECT_EQ(BankBytes(1, 331, 1), "00");
    const int16_t copy = *tFaderBanks::Slot(1, 1, 3);
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(BankBytes(copy, 35, 4), "02 01 03 01");
}

TEST_F(BankEditTest, EditingTheCurrentBankTakesItsStripsOffTheSurface) {
    Session().ConsoleLayout.Layout(1).CurrentLayer = 0;
    Session().ConsoleLayout.Layout(1).CurrentBank[0] = 2;
    Bank(1).AssignedStrip = 1;
    Forms.Calls.clear();
    Run(fbClearBank, A(1, 0, 2), 0);
    EXPECT_EQ(Forms.Calls.front(), "ReleaseSurfaceFaderOverrides(1)");
    EXPECT_EQ(std::count(Forms.Calls.begin(), Forms.Calls.end(), "UnassignSurfaceProcessing(1)"), 1);
    EXPECT_EQ(Bank(1).AssignedStrip, 0);
    EXPECT_NE(std::find(Forms.Calls.begin(), Forms.Calls.end(), "SwitchSurfaceBank(1,2)"), Forms.Calls.end());
}

// The view bit of a strip is bit 1 of its ChannelViewOptions byte (record offsets 349..360);
// the partner surface's twin follows once, and only the console where it was asked sends it.
TEST_F(BankEditTest, SwitchProcessingViewSetsTheStripsViewBit) {
    std::vector<std::string> mirrored, remote;
    Links.OnNetBroadcastMirrorCommand = [&](uint16_t s, uint16_t id, int32_t i, bool, int32_t v) {
        mirrored.push_back(testsupport::CallText("Mirror", {s, id, i, v}));
    };
    Links.OnSendRemoteCommand = [&](int32_t c, int32_t id, int32_t v, int32_t i) {
        remote.push_back(testsupport::CallText("Remote", {c, id, v, i}));
    };
    Bank(1).ChannelViewOptions[2] = 0x01;   // other bits of the byte stay
    Run(fbSwitchProcessingView, A(1, 0, 2), 3 * 65536 + 1);
    EXPECT_EQ(BankBytes(1, 349, 12), "00 00 03 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Forms.Calls, std::vector<std::string>{"SwitchStripProcessingView(1,0,2,1,3,1)"});
    EXPECT_EQ(mirrored, std::vector<std::string>{"Mirror(1700,17,65538,196609)"});
    EXPECT_EQ(remote, std::vector<std::string>{"Remote(1700,17,196609,65538)"});
    // Only bit 0 of the value is the view.
    Run(fbSwitchProcessingView, A(1, 0, 2), 3 * 65536 + 2, false);
    EXPECT_EQ(BankBytes(1, 349, 12), "00 00 01 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(mirrored.size(), 1u);

    const std::string before = Everything();
    Forms.Calls.clear();
    mirrored.clear();
    const struct {
        const char* What;
        int32_t Index, Value;
    } refused[] = {
        {"strip 0", A(1, 0, 2), 0 * 65536 + 1},
        {"strip 13", A(1, 0, 2), 13 * 65536 + 1},
        {"negative strip", A(1, 0, 2), -1},
        {"slot without a bank", A(1, 0, 5), 3 * 65536 + 1},
        {"layer outside the layout", A(1, 7, 1), 3 * 65536 + 1},
        {"surface outside the layout", A(9, 0, 1), 3 * 65536 + 1},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.What);
        Run(fbSwitchProcessingView, r.Index, r.Value);
        EXPECT_EQ(Everything(), before);
    }
    EXPECT_TRUE(Forms.Calls.empty());
    EXPECT_TRUE(mirrored.empty());

    // Surface 2 is the partner of surface 1: asking on either switches both, one message out.
    FaderBanksState().LinkedSurface = 1;
    FaderBanksState().PartnerSurface = 2;
    *tFaderBanks::Slot(2, 0, 2) = 5;
    Run(fbSwitchProcessingView, A(1, 0, 2), 12 * 65536 + 1);
    EXPECT_EQ(Bank(1).ChannelViewOptions[11], 2);
    EXPECT_EQ(Bank(5).ChannelViewOptions[11], 2);
    Run(fbSwitchProcessingView, A(2, 0, 2), 12 * 65536 + 0);
    EXPECT_EQ(Bank(1).ChannelViewOptions[11], 0);
    EXPECT_EQ(Bank(5).ChannelViewOptions[11], 0);
    EXPECT_EQ(mirrored, (std::vector<std::string>{"Mirror(1700,17,65538,786433)", "Mirror(1700,17,131074,786432)"}));
}

// A member's view is one bit of its main channel's MultiMemberVantleViews: an input's bit is its
// place in the multi-channel, a wide aux's own bit is 0.
TEST_F(BankEditTest, SwitchUnfoldedProcessingViewSetsTheMembersBit) {
    std::vector<std::string> mirrored;
    Links.OnNetBroadcastMirrorCommand = [&](uint16_t s, uint16_t id, int32_t i, bool, int32_t v) {
        mirrored.push_back(testsupport::CallText("Mirror", {s, id, i, v}));
    };
    tChannel& aux = *Console()->FindChannelID(0x0500);
    aux.DataRec.StereoMode = 2;   // a wide aux is a main channel of its own
    tChannel& input = *Console()->FindChannelID(0x0104);
    input.DataRec.MultiChannelID = 0x0500;
    input.DataRec.MultiChannelIndex = 3;

    Run(fbSwitchUnfoldedProcessingView, 0x0104, 1);
    EXPECT_EQ(aux.DataRec.MultiMemberVantleViews, 0x0008);
    Run(fbSwitchUnfoldedProcessingView, 0x0500, 1);
    EXPECT_EQ(aux.DataRec.MultiMemberVantleViews, 0x0009);
    Run(fbSwitchUnfoldedProcessingView, 0x0104, 0, false);
    EXPECT_EQ(aux.DataRec.MultiMemberVantleViews, 0x0001);
    EXPECT_EQ(Forms.Calls, (std::vector<std::string>{"SwitchMemberProcessingView(1280,260,1)",
                                                     "SwitchMemberProcessingView(1280,1280,1)",
                                                     "SwitchMemberProcessingView(1280,260,0)"}));
    EXPECT_EQ(mirrored, (std::vector<std::string>{"Mirror(1700,20,260,1)", "Mirror(1700,20,1280,1)"}));

    // Refused: a value other than 0 or 1, a member past 15, a channel without a main channel,
    // a channel ID that names nothing.
    Forms.Calls.clear();
    mirrored.clear();
    Run(fbSwitchUnfoldedProcessingView, 0x0104, 2);
    input.DataRec.MultiChannelIndex = 16;
    Run(fbSwitchUnfoldedProcessingView, 0x0104, 1);
    Run(fbSwitchUnfoldedProcessingView, 0x0105, 1);
    Run(fbSwitchUnfoldedProcessingView, 0x0501 + 40, 1);
    Run(fbSwitchUnfoldedProcessingView, -1, 1);
    EXPECT_EQ(aux.DataRec.MultiMemberVantleViews, 0x0001);
    EXPECT_TRUE(Forms.Calls.empty());
    EXPECT_TRUE(mirrored.empty());
}


} // namespace

} // namespace zx::test_BankEditTest
