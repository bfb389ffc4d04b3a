/*
 * Pins down the console layout record: its packed 807-byte block, the loading of stored blocks
 * from versions below 500, from 500 to 899 and from 900 on, and the functions that read or adjust
 * a layout. Older blocks are generated with a different value in each slot, so a slot that lands
 * in the wrong place is noticed. A stored record is a 16-bit length followed by the block, and
 * loading converts by version and refuses values outside a layout's ranges. Tests of the session's
 * record use the fixture, which empties the slots first, while the others work on local records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Layout.h"
#include "foundation/Globals_Models.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleLayoutTest {

namespace {

using namespace zx;

// Writes the low byte first, as the record's block does. The vector is not grown, so both bytes
// must already exist.
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A stored length-prefixed record around Block.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> s(2 + block.size());
    // The prefix counts the block without itself: a block of 800 bytes (0x0320) starts with 20 03.
    // Being 16 bits wide, it can describe at most 65535 bytes.
    PutU16(s, 0, static_cast<uint16_t>(block.size()));
    std::copy(block.begin(), block.end(), s.begin() + 2);
    return s;
}

// The 15 master bytes: IDs 0x0205, 0x0503, 0, 0x0A01; flipped; locked row 2; force mono 3.
const std::string OldMasterHex = "0502 0305 0000 010A 01 0200 03000000";

// An older block: 8 banks of (12 x Rows + 2 x Rows + 1) bytes, then the master bytes.
// Bank k row r position p holds 32k + 6r + p; the selected positions are 2, 3, 4, 5, the
// current row 1 and the option bytes 7, 8, 9, 10.
std::vector<uint8_t> OldBlock(int Rows) {
    // Six two-byte slots per row, one selected position and one option byte per row, and one
    // current row: 36 + 6 + 1 = 43 bytes for three rows, 48 + 8 + 1 = 57 for four.
    const size_t bank = 12 * Rows + 2 * Rows + 1;
    std::vector<uint8_t> b(8 * bank, 0);
    for (int k = 0; k < 8; ++k) {
        const size_t at = k * bank;
        // With three rows, bank 1, row 2, position 4 gets 32 + 12 + 4 = 48 at byte 43 + 24 + 6 =
        // 73. Rows times positions never exceed 24, less than the step of 32 between banks, so no
        // two slots share a value and the duplicate check finds nothing by accident.
        for (int r = 0; r < Rows; ++r)
            for (int p = 1; p <= 6; ++p) PutU16(b, at + 12 * r + 2 * (p - 1), 32 * k + 6 * r + p);
        for (int r = 0; r < Rows; ++r) b[at + 12 * Rows + r] = 2 + r;
        b[at + 12 * Rows + Rows] = 1;
        for (int r = 0; r < Rows; ++r) b[at + 12 * Rows + Rows + 1 + r] = 7 + r;
    }
    const std::vector<uint8_t> master = Hex(OldMasterHex);
    b.insert(b.end(), master.begin(), master.end());
    return b;
}

// Loads one record and also expects the stream to be used up, so a loader that leaves bytes behind
// fails in whichever test calls this.
tConsoleLayoutRec Load(const std::vector<uint8_t>& stored, uint16_t version) {
    tPXStream S(stored);
    tConsoleLayoutRec rec;
    LoadConsoleLayoutRec(S, rec, version);
    EXPECT_TRUE(S.Finished());
    return rec;
}

// Shared by both upgrade tests, because the master bytes have the same form and the same
// conversion in both older versions. The flag, the locked row and the mono bits come through
// unchanged.
void ExpectUpgradedMasters(const tConsoleLayoutRec& rec) {
    // Channel types 2 -> 12, 5 -> 7, 10 -> 0; the low byte is kept.
    EXPECT_EQ(rec.MasterFaderChannelIDs[0], 0x0C05);
    EXPECT_EQ(rec.MasterFaderChannelIDs[1], 0x0703);
    EXPECT_EQ(rec.MasterFaderChannelIDs[2], 0x0000);
    EXPECT_EQ(rec.MasterFaderChannelIDs[3], 0x0001);
    EXPECT_TRUE(rec.MasterFlipped);
    EXPECT_EQ(rec.LockedMasterBridgeRow, 2);
    EXPECT_EQ(rec.MasterFaderForceMono, 3u);
}

// Sets the slots and nothing else; current banks, layer and modes keep their values. An id of -1
// makes the slots empty.
void Fill(tBankLayoutRec& b, int16_t id) {
    for (auto& row : b.Slots) row.fill(id);
}

class ConsoleLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // Layers and current banks survive from earlier tests, so a test that reads them has to
        // set them itself.
        for (tBankLayoutRec& b : Session().ConsoleLayout.BankLayouts) Fill(b, -1);
    }
    // The same record that the BankLayout readers look at, so changes made through this reference
    // are visible to them.
    tConsoleLayoutRec& Rec() { return Session().ConsoleLayout; }
};

// ---- byte layout ----

TEST(ConsoleLayoutRecord, ByteLayout) {
    tConsoleLayoutRec rec;
    tBankLayoutRec& first = rec.Layout(-1);
    first.Slots[0][0] = 0x0102;
    first.Slots[2][3] = -1;
    first.Slots[6][5] = 0x0605;
    first.CurrentBank = {1, 2, 3, 4, 5, 6, 1};
    first.CurrentLayer = 6;
    first.BridgeLayerMode = {0, 0, 0, 0, 0, 0, 0x99};
    // Layouts are numbered from -1, so layout L begins at byte (L + 1) x 99 and layout 6 at 693.
    rec.Layout(6).Slots[1][1] = 0x1234;
    rec.Layout(6).CurrentLayer = 3;
    rec.MasterFaderChannelIDs = {0x0601, 0x0602, 0x0603, 0x0604};
    rec.MasterFlipped = true;
    rec.LockedMasterBridgeRow = 0x0102;
    rec.MasterFaderForceMono = 0x0A0B0C0D;

    const auto b = rec.ToBytes();
    // A layout takes 84 bytes of slots, 7 current banks, 1 layer and 7 modes, 99 in all. Eight of
    // them make 792, and the 15 master bytes bring the block to 807.
    ASSERT_EQ(b.size(), 807u);
    EXPECT_EQ(b[0], 0x02);
    EXPECT_EQ(b[1], 0x01);
    EXPECT_EQ(b[24 + 6], 0xFF);          // row 2 position 4
    EXPECT_EQ(b[31], 0xFF);
    EXPECT_EQ(b[72 + 10], 0x05);         // row 6 position 6
    EXPECT_EQ(b[83], 0x06);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 84, b.begin() + 99),
              Hex("01020304050601 06 00000000000099"));
    EXPECT_EQ(b[7 * 99 + 12 + 2], 0x34);  // layout 6, row 1, position 2
    EXPECT_EQ(b[7 * 99 + 12 + 3], 0x12);
    EXPECT_EQ(b[7 * 99 + 91], 3);
    // Four IDs (8 bytes), the flag (1), the locked row (2) and the mono bits (4). The row starts
    // at the odd byte 801, so the fields are packed without padding.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 792, b.end()),
              Hex("0106 0206 0306 0406 01 0201 0D0C0B0A"));

    EXPECT_EQ(tConsoleLayoutRec::FromBytes(b).ToBytes(), b);
}

// ---- reading stored records ----

TEST(ConsoleLayoutRecord, StoreAndLoadCurrentVersion) {
    tConsoleLayoutRec rec;
    for (tBankLayoutRec& b : rec.BankLayouts) Fill(b, -1);
    rec.Layout(0).Slots[0][0] = 5;
    rec.Layout(2).Slots[6][2] = 300;
    rec.MasterFaderChannelIDs[0] = 0x0C05;
    tPXStream out;
    StoreConsoleLayoutRec(out, rec);
    const std::vector<uint8_t> stored = out.Bytes();
    ASSERT_EQ(stored.size(), 809u);
    EXPECT_EQ(stored[0], 0x27);   // 807 = 0x0327
    EXPECT_EQ(stored[1], 0x03);

    const tConsoleLayoutRec back = Load(stored, 950);
    EXPECT_EQ(back.ToBytes(), rec.ToBytes());
    EXPECT_EQ(back.MasterFaderChannelIDs[0], 0x0C05);   // no conversion from 900 on
}

TEST(ConsoleLayoutRecord, ShorterAndLongerRecordsOfTheCurrentVersion) {
    // A shorter record arrives with its missing fields zero.
    std::vector<uint8_t> block(800, 0);
    // The 800 bytes end right after the four master IDs (792 + 8), so the flag, the locked row and
    // the mono bits are the fields that are missing.
    PutU16(block, 0, 0x0107);
    // Byte 91 is the layer of the first layout: 84 bytes of slots and 7 current banks come before
    // it.
    block[91] = 2;
    tConsoleLayoutRec rec = Load(Stored(block), 950);
    EXPECT_EQ(rec.Layout(-1).Slots[0][0], 0x0107);
    EXPECT_EQ(rec.Layout(-1).CurrentLayer, 2);
    EXPECT_FALSE(rec.MasterFlipped);
    EXPECT_EQ(rec.LockedMasterBridgeRow, 0);
    EXPECT_EQ(rec.MasterFaderForceMono, 0u);

    // A longer one is cut and its surplus skipped.
    block.assign(810, 0);
    // Byte 806 is the last one of the block and the top byte of the mono bits, hence 0x44000000.
    // Byte 807 is the first surplus byte and must not show up anywhere.
    block[806] = 0x44;
    block[807] = 0x55;
    rec = Load(Stored(block), 950);
    EXPECT_EQ(rec.MasterFaderForceMono, 0x44000000u);
}

TEST(ConsoleLayoutRecord, UpgradeV1FromThreeRowBanks) {
    const std::vector<uint8_t> old = OldBlock(3);
    ASSERT_EQ(old.size(), 8u * 43 + 15);
    const tConsoleLayoutRec rec = Load(Stored(old), 499);
    for (int32_t L = -1; L <= 6; ++L) {
        // Old bank k becomes layout k - 1, so bank 0 lands in layout -1.
        const int k = L + 1;
        const tBankLayoutRec& b = rec.Layout(L);
        for (int r = 0; r < 3; ++r)
            for (int p = 1; p <= 6; ++p) EXPECT_EQ(b.Slots[r][p - 1], 32 * k + 6 * r + p) << L << r << p;
        for (int r = 3; r < 7; ++r)
            for (int p = 1; p <= 6; ++p) EXPECT_EQ(b.Slots[r][p - 1], -1);
        // Positions count from 1, so the rows an old bank did not have start at position 1, while
        // their modes start at 0.
        EXPECT_EQ(b.CurrentBank, (std::array<uint8_t, 7>{2, 3, 4, 1, 1, 1, 1}));
        EXPECT_EQ(b.CurrentLayer, 1);
        EXPECT_EQ(b.BridgeLayerMode, (std::array<uint8_t, 7>{7, 8, 9, 0, 0, 0, 0}));
    }
    ExpectUpgradedMasters(rec);
}

TEST(ConsoleLayoutRecord, UpgradeV2MovesTheFourthRowToTheSpecialRow) {
    std::vector<uint8_t> old = OldBlock(4);
    ASSERT_EQ(old.size(), 8u * 57 + 15);
    // Bank 1's old fourth row repeats an ID of its row 0: cleared after the conversion.
    PutU16(old, 57 + 36, 32 + 1);
    // Both ends of the version range that uses four-row banks.
    for (uint16_t version : {500, 899}) {
        const tConsoleLayoutRec rec = Load(Stored(old), version);
        for (int32_t L = -1; L <= 6; ++L) {
            const int k = L + 1;
            const tBankLayoutRec& b = rec.Layout(L);
            for (int r = 0; r < 3; ++r)
                for (int p = 1; p <= 6; ++p) EXPECT_EQ(b.Slots[r][p - 1], 32 * k + 6 * r + p);
            for (int r = 3; r < 6; ++r)
                for (int p = 1; p <= 6; ++p) EXPECT_EQ(b.Slots[r][p - 1], -1);
            // Position 1 is left out here because layout 0 differs there; it is checked after the
            // loop.
            for (int p = 2; p <= 6; ++p) EXPECT_EQ(b.Slots[6][p - 1], 32 * k + 18 + p);
            // The slots of the old fourth row move to row 6, but its selected position 5 and its
            // option byte 10 stay at index 3.
            EXPECT_EQ(b.CurrentBank, (std::array<uint8_t, 7>{2, 3, 4, 5, 1, 1, 1}));
            EXPECT_EQ(b.CurrentLayer, 1);
            EXPECT_EQ(b.BridgeLayerMode, (std::array<uint8_t, 7>{7, 8, 9, 10, 0, 0, 0}));
        }
        EXPECT_EQ(rec.Layout(-1).Slots[6][0], 18 + 1);
        // The 33 is already in row 0 of the same layout, so the copy in row 6 gives way and the
        // slot becomes empty.
        EXPECT_EQ(rec.Layout(0).Slots[6][0], -1);
        ExpectUpgradedMasters(rec);
    }
}

// ---- duplicates, defaults and master faders ----

TEST(ConsoleLayoutRecord, CheckLayoutDuplicates) {
    tConsoleLayoutRec rec;
    for (tBankLayoutRec& b : rec.BankLayouts) Fill(b, -1);
    rec.Layout(0).Slots[0][0] = 5;
    rec.Layout(3).Slots[6][0] = 5;        // already in a row 0..5
    rec.Layout(4).Slots[6][1] = 7;        // first in a row 6: kept
    rec.Layout(4).Slots[6][4] = 7;        // second in the same row 6: cleared
    rec.Layout(5).Slots[6][0] = 7;        // and in a later layout's row 6: cleared
    rec.Layout(1).Slots[2][2] = 300;
    rec.Layout(2).Slots[6][3] = 300;      // 256 and above are left alone
    rec.Layout(2).Slots[6][4] = 300;
    // Rows 0 to 5 take precedence and the clearing happens in row 6. Of the three 7s there, the
    // first in order of layout and position survives, at layout 4, index 1.
    CheckLayoutDuplicates(rec);
    EXPECT_EQ(rec.Layout(3).Slots[6][0], -1);
    EXPECT_EQ(rec.Layout(0).Slots[0][0], 5);
    EXPECT_EQ(rec.Layout(4).Slots[6][1], 7);
    EXPECT_EQ(rec.Layout(4).Slots[6][4], -1);
    EXPECT_EQ(rec.Layout(5).Slots[6][0], -1);
    EXPECT_EQ(rec.Layout(2).Slots[6][3], 300);
    EXPECT_EQ(rec.Layout(2).Slots[6][4], 300);
}

TEST_F(ConsoleLayout, SetLayoutBankTypesReplacesRowSix) {
    // The entries belong to layouts -1 to 6 in order, so layout L takes entry L + 1: layout 4 gets
    // entry 5, which is 5.
    Session().DefaultLayoutRows = {0, 1, 2, 3, 4, 5, 0, 1};
    for (tBankLayoutRec& b : Rec().BankLayouts) b.CurrentLayer = 6;
    // Not on layer 6, so this layout keeps 4 although its default would be 2.
    Rec().Layout(1).CurrentLayer = 4;
    SetLayoutBankTypes(Rec());
    EXPECT_EQ(Rec().Layout(-1).CurrentLayer, 0);
    EXPECT_EQ(Rec().Layout(0).CurrentLayer, 1);
    EXPECT_EQ(Rec().Layout(1).CurrentLayer, 4);
    EXPECT_EQ(Rec().Layout(4).CurrentLayer, 5);
    EXPECT_EQ(Rec().Layout(6).CurrentLayer, 1);
}

TEST_F(ConsoleLayout, SetMasterBussID) {
    struct Case { uint8_t Type; uint8_t Master; bool DontAssign; uint16_t Third; };
    // The third ID is 6 x 256 plus the master group: group 3 gives 1539, group 7 gives 1543. A
    // group of 255 gives 0. DontAssignMasterFader matters for type 14, while types 16, 18, 22, 23,
    // 25 and 27 get the ID even with it set. Type 26 ends at 0.
    const Case cases[] = {
        {14, 3, false, 1539}, {14, 3, true, 0},    {14, 255, false, 0},
        {16, 3, true, 1539},  {18, 0, true, 1536}, {22, 7, true, 1543},
        {23, 1, true, 1537},  {25, 1, true, 1537}, {27, 1, true, 1537},
        {26, 1, true, 0},     {27, 255, true, 0},
    };
    for (const Case& c : cases) {
        Session().ConsoleType = c.Type;
        Globals().DontAssignMasterFader = c.DontAssign;
        ConsoleMapGlobals().ConsoleRec.MasterGroupID = c.Master;
        tConsoleLayoutRec rec;
        // Four distinct start values show which entries are touched: the first two stay, the third
        // is replaced and the fourth is cleared in all the cases.
        rec.MasterFaderChannelIDs = {11, 12, 13, 14};
        SetMasterBussID(rec);
        EXPECT_EQ(rec.MasterFaderChannelIDs[2], c.Third) << int(c.Type) << " " << int(c.Master);
        EXPECT_EQ(rec.MasterFaderChannelIDs[3], 0);
        EXPECT_EQ(rec.MasterFaderChannelIDs[0], 11);
        EXPECT_EQ(rec.MasterFaderChannelIDs[1], 12);
    }
}

// ---- readers of the global record ----

TEST_F(ConsoleLayout, CurrentRowReaders) {
    tBankLayoutRec& b = Rec().Layout(2);
    b.Slots[3] = {301, 302, 303, 304, 305, 306};
    b.CurrentBank[3] = 4;
    b.CurrentLayer = 3;
    // CurrentLayer 3 selects the row and positions count from 1, so position 1 is 301.
    // CurrentBank[3] is 4, which makes 304 the current channel.
    EXPECT_EQ(BankLayoutChannel(2, 1), 301);
    EXPECT_EQ(BankLayoutChannel(2, 6), 306);
    EXPECT_EQ(BankLayoutCurrentPosition(2), 4);
    EXPECT_EQ(BankLayoutCurrentChannel(2), 304);

    // Nothing is read outside the record.
    EXPECT_EQ(BankLayoutChannel(2, 0), -1);
    EXPECT_EQ(BankLayoutChannel(2, 7), -1);
    EXPECT_EQ(BankLayoutChannel(-2, 1), -1);
    EXPECT_EQ(BankLayoutChannel(7, 1), -1);
    b.CurrentLayer = 9;
    EXPECT_EQ(BankLayoutChannel(2, 1), -1);
    // Positions start at 1, so 0 can stand for no position when the layer is outside the seven
    // rows. The channel readers answer -1 in that case.
    EXPECT_EQ(BankLayoutCurrentPosition(2), 0);
    EXPECT_EQ(BankLayoutCurrentChannel(2), -1);
}

TEST_F(ConsoleLayout, FindInBankLayouts) {
    // The 99s reveal whether a failed search writes to its output arguments; it must leave them
    // alone.
    int32_t L = 99, row = 99, pos = 99;
    Rec().Layout(4).Slots[6][2] = 40;   // row 6 is not searched
    EXPECT_FALSE(FindInBankLayouts(40, L, row, pos));
    EXPECT_EQ(L, 99);

    // The channel sits in three slots. Layouts are searched from -1 upwards, so row 5 of layout -1
    // wins over row 0 of layout 2, and within the row position 4 comes before 6.
    Rec().Layout(2).Slots[0][0] = 41;
    Rec().Layout(-1).Slots[5][3] = 41;
    Rec().Layout(-1).Slots[5][5] = 41;
    ASSERT_TRUE(FindInBankLayouts(41, L, row, pos));
    EXPECT_EQ(L, -1);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(pos, 4);

    Rec().Layout(6).Slots[1][5] = 42;
    ASSERT_TRUE(FindInBankLayouts(42, L, row, pos));
    EXPECT_EQ(L, 6);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(pos, 6);
}

// A layer, current bank or slot that no layout holds is refused with the record's position,
// and the record read into stays as it was; a current bank of 255 (none) is a bank a layout holds.
TEST(ConsoleLayoutRecord, ValuesNoLayoutHoldsAreRefused) {
    // At is (L + 1) x 99 plus the offset inside the layout: 84 for the current banks, 91 for the
    // layer, 12 per row of slots.
    const struct {
        const char* What;
        size_t At;      // in the 807-byte block
        std::string Bytes;
        bool Refused;
    } rows[] = {
        {"surface 0 on layer 7", 99 + 91, "07", true},
        {"surface 6, layer 3 on bank 7", 7 * 99 + 84 + 3, "07", true},
        {"surface -1, a slot of -2", 12 * 2 + 4, "fe ff", true},
        {"surface 2 on the spill layer", 3 * 99 + 91, "06", false},
        {"surface 2, layer 0 on no bank", 3 * 99 + 84, "ff", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.What);
        // A block of zeros is acceptable in itself, so the bytes copied into it below decide the
        // outcome.
        std::vector<uint8_t> block(807, 0);
        const std::vector<uint8_t> b = Hex(r.Bytes);
        std::copy(b.begin(), b.end(), block.begin() + static_cast<std::ptrdiff_t>(r.At));
        // Three bytes in front make the reported position differ from zero. It is the position of
        // the length prefix, not of the block behind it.
        std::vector<uint8_t> stored(3, 0xAA);   // the record at position 3
        const std::vector<uint8_t> record = Stored(block);
        stored.insert(stored.end(), record.begin(), record.end());
        tPXStream S(stored);
        S.Skip(3);
        tConsoleLayoutRec rec;
        // A marker that a refused load must leave in place: the values have to be checked before
        // the caller's record is changed.
        rec.Layout(1).Slots[0][0] = 77;
        if (r.Refused) {
            try {
                LoadConsoleLayoutRec(S, rec, 950);
                ADD_FAILURE() << "accepted";
            } catch (const EInOutError& e) {
                // rfind with a start of 0 matches at the beginning of the text alone, so whatever
                // follows the position is free to vary.
                EXPECT_EQ(std::string(e.what()).rfind("Damaged file: console layout record at position 00000003", 0), 0u)
                    << e.what();
            }
            EXPECT_EQ(rec.Layout(1).Slots[0][0], 77);
        } else {
            LoadConsoleLayoutRec(S, rec, 950);
            EXPECT_EQ(rec.ToBytes()[r.At], b[0]);
        }
    }
}

}  // namespace

}  // namespace zx::test_ConsoleLayoutTest
