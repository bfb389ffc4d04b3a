#include <gtest/gtest.h>

#include <map>
#include <set>

#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_BanksTest {

namespace {

using namespace zx;
using namespace zx::treetest;

class BanksTest : public TreeFixture {
protected:
    tChannelBanks& Banks() { return *ChannelBanks(); }
    int16_t At(int32_t L, int32_t r, int32_t p) { return Session().ConsoleLayout.Layout(L).Slots[r][p - 1]; }
    std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (const tChannelBankRec* b : Banks()) n.push_back(b->Name.str());
        return n;
    }
};

std::vector<uint8_t> Slice(const tChannelBankRec::tBytes& b, size_t at, size_t n) {
    return std::vector<uint8_t>(b.begin() + at, b.begin() + at + n);
}

TEST_F(BanksTest, RecordLayoutIs361BytesAtTheStatedOffsets) {
    tChannelBankRec r;
    r.Key = 2;
    r.Name = "Ch 1-12";
    r.AssignedStrip = 3;
    r.AssignedSend = -1;
    r.SendScrollIndex = 5;
    r.OverviewSize = 1;
    r.OverviewX = -1;
    r.OverviewY = 250;
    r.OverviewVisible = 3;
    r.ChannelIDs[0] = 256;
    r.ChannelIDs[11] = 3072;
    r.LockedRowIDs[0] = {0x0186, 0x10201, 0, 0};
    r.LockedRows[0] = 4;
    r.LockedRows[11] = 14;
    r.SubName = "Input Channels";
    r.LCDColour = 0x00112233;
    r.BankLocked = 255;
    r.AssignedSendCol[11] = 9;
    r.ViewOptions = 0x81;
    r.ChannelViewOptions[0] = 7;
    const auto b = r.ToBytes();
    EXPECT_EQ(ToHex(Slice(b, 0, 35)), "69 01 02 00 07 43 68 20 31 2d 31 32 00 00 00 00 00 00 00 00 03 ff ff 05 00 01 ff "
                                      "ff ff ff fa 00 00 00 03");
    EXPECT_EQ(ToHex(Slice(b, 35, 2)), "00 01");
    EXPECT_EQ(ToHex(Slice(b, 57, 2)), "00 0c");
    EXPECT_EQ(ToHex(Slice(b, 59, 48)), ToHex(std::vector<uint8_t>(48, 0)));
    EXPECT_EQ(ToHex(Slice(b, 107, 8)), "86 01 00 00 01 02 01 00");
    EXPECT_EQ(b[299], 4);
    EXPECT_EQ(b[310], 14);
    EXPECT_EQ(ToHex(Slice(b, 311, 16)), "0e 49 6e 70 75 74 20 43 68 61 6e 6e 65 6c 73 00");
    EXPECT_EQ(ToHex(Slice(b, 327, 5)), "33 22 11 00 ff");
    EXPECT_EQ(b[343], 9);
    EXPECT_EQ(ToHex(Slice(b, 344, 6)), "00 00 00 00 81 07");
    EXPECT_EQ(b[360], 0);
    EXPECT_EQ(tChannelBankRec::FromBytes(b).ToBytes(), b);

    tChannelBanks banks;
    banks.Add(std::make_unique<tChannelBankRec>(r));
    tPXStream out;
    banks.Store(out);
    const auto stored = out.Bytes();
    ASSERT_EQ(stored.size(), 4u + 361u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(stored.begin(), stored.begin() + 6)), "01 00 00 00 69 01");
}

TEST_F(BanksTest, InputBanksTakeTwelveChannelsEachAndShowTheirOverview) {
    Create(14, SmallRec({30}));
    ASSERT_GE(Banks().Count(), 3);
    EXPECT_EQ(Banks().Bank(0)->Name.str(), "Ch 1-12");
    EXPECT_EQ(Banks().Bank(1)->Name.str(), "Ch 13-24");
    EXPECT_EQ(Banks().Bank(2)->Name.str(), "Ch 25-30");
    const tChannelBankRec& third = *Banks().Bank(2);
    EXPECT_EQ(third.ChannelIDs[0], 256 + 24);
    EXPECT_EQ(third.ChannelIDs[5], 256 + 29);
    EXPECT_EQ(third.ChannelIDs[6], 0);
    EXPECT_EQ(third.SubName.str(), "Input Channels");
    EXPECT_EQ(third.LCDColour, 0x00FFCDC6u);   // palette colour 20: RGB(198, 205, 255)
    EXPECT_EQ(third.LockedRows[0], 4);
    EXPECT_EQ(third.LockedRowIDs[0][0], 0x0186u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Banks().Bank(i)->OverviewVisible, 1);
        EXPECT_EQ(Banks().Bank(i)->OverviewX, 1 + 170 * i);
        EXPECT_EQ(Banks().Bank(i)->OverviewY, 2);
        EXPECT_EQ(Banks().Bank(i)->Key, i);
    }
    // The aux outputs start on a bank of their own, hidden.
    const tChannelBankRec& aux = *Banks().Bank(3);
    EXPECT_EQ(aux.ChannelIDs[0], 1280);
    EXPECT_EQ(aux.Name.str(), "Aux 1-6");
    EXPECT_EQ(aux.OverviewVisible, 0);
    EXPECT_EQ(aux.OverviewX, -1);
    // A single channel gets the short name alone.
    EXPECT_EQ(Banks().Bank(Banks().LastFixedBankIndex)->Name.str(), "TB In");
    EXPECT_EQ(Banks().LastFixedBankIndex, Banks().Count() - 1 - 4);   // four copies follow
}

// A built bank stores its channel type's LCD colour as the colour itself (bytes 327..330),
// from the type's palette index: the surfaces and the session file read a colour there.
TEST_F(BanksTest, BuiltBanksStoreTheirTypesPaletteColour) {
    Create(14, SmallRec());
    const std::map<int, std::string> bytesByType = {
        {1, "c6 cd ff 00"},    // inputs, index 20
        {5, "7a 00 c8 00"},    // auxes, index 19
        {6, "c0 00 00 00"},    // groups, index 2
        {10, "00 62 b4 00"},   // control groups, index 12
        {12, "00 72 b4 00"},   // talkback input, index 14
        {16, "00 b4 98 00"},   // matrix outputs, index 7
    };
    std::set<int> seen;
    for (const tChannelBankRec* b : Banks()) {
        const int type = b->ChannelIDs[0] >> 8;
        const auto row = bytesByType.find(type);
        if (b->BankLocked == 255 || row == bytesByType.end()) continue;
        EXPECT_EQ(ToHex(Slice(b->ToBytes(), 327, 4)), row->second) << b->Name.str();
        seen.insert(type);
    }
    EXPECT_EQ(seen.size(), bytesByType.size());
}

TEST_F(BanksTest, ClearedRecordIsReusedWithItsKey) {
    Create(14, SmallRec());
    const int32_t n = Banks().Count();
    Banks().ClearBank(2);
    EXPECT_EQ(Banks().Bank(2)->BankLocked, 255);
    EXPECT_TRUE(Banks().BankEmpty(2));
    EXPECT_TRUE(Banks().BankEmpty(n + 5));
    tChannelBankRec* b = Banks().CreateBank(Banks().Bank(0));
    EXPECT_EQ(b, Banks().Bank(2));
    EXPECT_EQ(b->Key, 2);
    EXPECT_EQ(b->BankLocked, 0);
    EXPECT_EQ(b->Name.str(), Banks().Bank(0)->Name.str());
    EXPECT_EQ(b->ChannelIDs, Banks().Bank(0)->ChannelIDs);
    EXPECT_EQ(Banks().Count(), n);
    tChannelBankRec* c = Banks().CreateBank(nullptr);
    EXPECT_EQ(c->Key, n);
    EXPECT_EQ(c->OverviewX, -1);
}

// A freed record comes back as a new bank: nothing of the bank it held stays behind, and a
// template that is the freed record itself is still copied.
TEST_F(BanksTest, ReusedRecordKeepsNothingOfTheFreedBank) {
    tChannelBanks& banks = RecreateChannelBanks();
    tChannelBankRec& old = *banks.CreateBank(nullptr);
    old.ViewOptions = 4;   // a partner copy: lock and overview refused
    old.AssignedStrip = 7;
    old.ChannelViewOptions[6] = 2;
    old.AssignedSend = 3;
    old.OverviewSize = 1;
    banks.ClearBank(0);

    tChannelBankRec& b = *banks.CreateBank(nullptr);
    ASSERT_EQ(&b, banks.Bank(0));
    EXPECT_EQ(b.Key, 0);
    EXPECT_EQ(b.ViewOptions, 0);
    EXPECT_EQ(b.AssignedStrip, 0);
    EXPECT_EQ(b.ChannelViewOptions, (std::array<uint8_t, BankStrips>{}));
    EXPECT_EQ(b.AssignedSend, 0);
    EXPECT_EQ(b.OverviewSize, 0);
    EXPECT_EQ(b.BankLocked, 0);
    EXPECT_EQ(b.OverviewX, -1);
    EXPECT_EQ(b.OverviewY, -1);

    b.Name = "Keep";
    b.ChannelIDs[0] = 256;
    b.BankLocked = 255;
    tChannelBankRec& self = *banks.CreateBank(&b);
    EXPECT_EQ(&self, &b);
    EXPECT_EQ(self.Name.str(), "Keep");
    EXPECT_EQ(self.ChannelIDs[0], 256);
}

TEST_F(BanksTest, HorizontalPlacementOnModel19) {
    Session().BankRowCount = 5;
    Session().HighestFixedBankRow = 2;
    SessionServices().RebuildBanksVertical = false;
    Create(19, SmallRec({72}));
    const int expected[6][3] = {{1, 0, 1}, {2, 0, 1}, {1, 0, 2}, {2, 0, 2}, {1, 0, 3}, {2, 0, 3}};
    for (int b = 0; b < 6; ++b) EXPECT_EQ(At(expected[b][0], expected[b][1], expected[b][2]), b) << b;
    EXPECT_EQ(At(3, 0, 1), 6);
    EXPECT_EQ(At(3, 0, 2), 7);
}

TEST_F(BanksTest, HorizontalPlacementOnModel14MovesTheOutputsToTheNextRow) {
    Session().BankRowCount = 6;
    SessionServices().RebuildBanksVertical = false;
    Session().nSurfaces = 2;
    Create(14, SmallRec({36}));
    EXPECT_EQ(At(1, 0, 1), 0);
    EXPECT_EQ(At(2, 0, 1), 1);
    EXPECT_EQ(At(1, 0, 2), 2);
    EXPECT_EQ(At(2, 0, 2), -1);
    EXPECT_EQ(At(1, 1, 1), 3);
    EXPECT_EQ(Banks().Bank(3)->ChannelIDs[0], 1280);
    EXPECT_EQ(At(2, 1, 1), 4);
}

TEST_F(BanksTest, VerticalPlacementFillsALayoutRowFirst) {
    Session().BankRowCount = 6;
    SessionServices().RebuildBanksVertical = true;
    Session().nSurfaces = 2;
    Create(14, SmallRec({36}));
    for (int b = 0; b < 6; ++b) EXPECT_EQ(At(1, 0, b + 1), b);
    EXPECT_EQ(At(2, 0, 1), 6);
}

TEST_F(BanksTest, Model27PutsTheTalkbackInputOnTheLastMatrixBank) {
    tConsoleRec rec = SmallRec({12}, {12}, {12});
    rec.nMatrixOutputs = 24;
    Create(27, rec);
    int32_t second = -1;
    for (int32_t i = 0; i < Banks().Count(); ++i)
        if (Banks().Bank(i)->ChannelIDs[0] == 4096 + 12) second = i;
    ASSERT_GE(second, 1);
    const tChannelBankRec& b = *Banks().Bank(second);
    EXPECT_EQ(b.Name.str(), "Matrix /TB");
    EXPECT_EQ(Banks().Bank(second - 1)->Name.str(), "Matrix 1-12");
    EXPECT_EQ(b.ChannelIDs[10], 4096 + 22);
    EXPECT_EQ(b.ChannelIDs[11], 3072);
    EXPECT_EQ(Banks().Bank(second + 1)->ChannelIDs[0], 2560);
}

TEST_F(BanksTest, MasterLayoutsGetCopiesAndTheMasterFaders) {
    Create(14, SmallRec());
    const tConsoleLayoutRec& l = Session().ConsoleLayout;
    auto firstStrip = [&](int32_t L, int32_t p) { return Banks().Bank(At(L, 0, p))->ChannelIDs[0]; };
    EXPECT_EQ(firstStrip(0, 1), 1536);
    EXPECT_EQ(firstStrip(0, 2), 1280);
    EXPECT_EQ(At(0, 0, 3), -1);
    EXPECT_EQ(firstStrip(-1, 1), 2560);
    EXPECT_EQ(firstStrip(-1, 2), 4096);
    const uint16_t master = static_cast<uint16_t>(1536 + ConsoleMapGlobals().ConsoleRec.MasterGroupID);
    EXPECT_EQ(l.MasterFaderChannelIDs[0], master);
    EXPECT_EQ(l.MasterFaderChannelIDs[1], master);
    EXPECT_EQ(l.MasterFaderChannelIDs[2], 4096);
    EXPECT_EQ(l.MasterFaderChannelIDs[3], 4097);
    EXPECT_EQ(Session().FreeRows[1], 0xC0);   // rows 6 and 7
}

TEST_F(BanksTest, ConsoleOverExistingBanksChecksThemInsteadOfRebuilding) {
    Create(14, SmallRec({30}));
    Banks().Bank(0)->Name = "Mine";
    // A bank of channels that the next console lacks, on a layout position.
    tChannelBankRec* gone = Banks().CreateBank(nullptr);
    gone->ChannelIDs[0] = 256 + 29;
    const int32_t goneIndex = Banks().Count() - 1;
    Session().ConsoleLayout.Layout(4).Slots[3][2] = static_cast<int16_t>(goneIndex);
    Banks().Bank(2)->ChannelIDs[7] = 0x3F00;
    Session().SurfaceLayerBlock[0] = 7;
    Session().Console.reset();

    Create(14, SmallRec({8}));
    EXPECT_EQ(Banks().Bank(0)->Name.str(), "Mine");
    EXPECT_EQ(Banks().Bank(goneIndex)->BankLocked, 255);
    EXPECT_EQ(At(4, 3, 3), -1);
    EXPECT_EQ(Session().SurfaceLayerBlock[0], 7);
    // Inputs 9.. are gone: the first bank keeps its first eight.
    EXPECT_EQ(Banks().Bank(0)->ChannelIDs[7], 256 + 7);
    EXPECT_EQ(Banks().Bank(0)->ChannelIDs[8], 0);

    Session().Console.reset();
    SessionServices().StructureClearSet.set(csRebuildBanks);
    Create(14, SmallRec({8}));
    EXPECT_EQ(Banks().Bank(0)->Name.str(), "Ch 1-8");
    EXPECT_EQ(Session().SurfaceLayerBlock[0], 0);
}

// ---- Stored records and the banks' section ----

// One bank item written out by hand: key 5, "Aux 1-6" with auxes 1 and 2 (strips 1, 2),
// not placed, "Aux Outputs" in the colour of palette index 19 (RGB 122, 0, 200), in use.
std::vector<uint8_t> HandBankItem() {
    std::vector<uint8_t> b;
    auto add = [&](const std::string& hex) {
        const auto v = Hex(hex);
        b.insert(b.end(), v.begin(), v.end());
    };
    auto zeros = [&](size_t n) { b.insert(b.end(), n, 0); };
    add("69 01 05 00");                                        // 0 Size 361, 2 Key 5
    add("07 41 75 78 20 31 2d 36"); zeros(8);                  // 4 Name
    add("02 ff ff 03 00 01");                                  // 20 strip, send -1, scroll 3, size 1
    add("ff ff ff ff ff ff ff ff 00");                         // 26 position -1, -1; 34 hidden
    add("00 05 01 05"); zeros(20);                             // 35 channel IDs 1280, 1281
    zeros(48);                                                 // 59 forms
    for (int strip = 0; strip < 2; ++strip) add("01 0b 00 00 39 05 00 00 09 05 00 00 0e 05 03 00");
    zeros(160);                                                // 107 locked row IDs
    zeros(12);                                                 // 299 locked rows
    add("0b 41 75 78 20 4f 75 74 70 75 74 73"); zeros(4);      // 311 SubName
    add("7a 00 c8 00 01");                                     // 327 LCD colour, 331 in use
    add("01 02"); zeros(10);                                   // 332 send columns
    add("00 00 00 00 80 03"); zeros(11);                       // 344 form, 348 view options
    return b;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A stored record of the given length: the hand item's first Length bytes with Length in
// its first word (longer ones padded with 0xEE).
std::vector<uint8_t> StoredItemOfLength(uint16_t Length) {
    std::vector<uint8_t> b = HandBankItem();
    b.resize(Length, 0xEE);
    b[0] = static_cast<uint8_t>(Length);
    b[1] = static_cast<uint8_t>(Length >> 8);
    return b;
}

TEST_F(BanksTest, SectionOfHandWrittenBytesLoadsAndStoresByteForByte) {
    ASSERT_EQ(HandBankItem().size(), 361u);
    const auto section = Concat({Hex("f3 00 01 00 00 00"), HandBankItem()});
    tPXStream in(section);
    auto banks = LoadChannelBanksSection(in);
    EXPECT_TRUE(in.Finished());
    ASSERT_EQ(banks->Count(), 1);
    const tChannelBankRec& b = *banks->Bank(0);
    EXPECT_EQ(b.Key, 5);
    EXPECT_EQ(b.Name.str(), "Aux 1-6");
    EXPECT_EQ(b.AssignedStrip, 2);
    EXPECT_EQ(b.AssignedSend, -1);
    EXPECT_EQ(b.SendScrollIndex, 3);
    EXPECT_EQ(b.OverviewX, -1);
    EXPECT_EQ(b.ChannelIDs[0], 1280);
    EXPECT_EQ(b.ChannelIDs[1], 1281);
    EXPECT_EQ(b.LockedRowIDs[1][3], 197902u);
    EXPECT_EQ(b.SubName.str(), "Aux Outputs");
    EXPECT_EQ(b.LCDColour, 0x00C8007Au);
    EXPECT_EQ(b.BankLocked, 1);
    EXPECT_EQ(b.AssignedSendCol[1], 2);
    EXPECT_EQ(b.ViewOptions, 0x80);
    EXPECT_EQ(b.ChannelViewOptions[0], 3);

    tPXStream out;
    StoreChannelBanksSection(out, *banks);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(section));
}

TEST_F(BanksTest, BuiltBanksRoundTripByteIdentically) {
    Create(26, SmallRec({30}));
    tPXStream first;
    StoreChannelBanksSection(first, Banks());
    const auto bytes = first.Bytes();
    ASSERT_EQ(bytes.size(), 6u + 361u * static_cast<size_t>(Banks().Count()));

    tPXStream in(bytes);
    auto loaded = LoadChannelBanksSection(in);
    EXPECT_TRUE(in.Finished());
    ASSERT_EQ(loaded->Count(), Banks().Count());
    tPXStream second;
    StoreChannelBanksSection(second, *loaded);
    EXPECT_EQ(second.Bytes(), bytes);
    // The list read is new; the running one stays as it was.
    EXPECT_NE(loaded.get(), ChannelBanks());
}

TEST_F(BanksTest, SectionWithAnotherObjectIDIsRefused) {
    tPXStream in(Hex("f4 00 00 00 00 00"));
    try {
        LoadChannelBanksSection(in);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid ChannelBanks object: 244 read instead of 243 at position 00000002");
    }
}

TEST_F(BanksTest, OldShortRecordGetsLockedRowsByChannelType) {
    // 340 bytes: everything from AssignedStrip to byte 339; the rest arrives as zeros.
    std::vector<uint8_t> item = StoredItemOfLength(340);
    // Strips: input 3, aux 1, talkback input, soft 2, multi 1, empty.
    const uint16_t ids[6] = {258, 1280, 3072, 3329, 4608, 0};
    for (int i = 0; i < 6; ++i) {
        item[35 + 2 * i] = static_cast<uint8_t>(ids[i]);
        item[36 + 2 * i] = static_cast<uint8_t>(ids[i] >> 8);
    }
    item[299] = 77;   // a stored locked-row setting is replaced
    tPXStream in(Concat({Hex("01 00 00 00"), item}));
    tChannelBanks banks;
    banks.Load(in);
    EXPECT_TRUE(in.Finished());
    const tChannelBankRec& b = *banks.Bank(0);
    EXPECT_EQ(b.Size, 361);
    EXPECT_EQ(b.AssignedSend, 0);
    EXPECT_EQ(b.SendScrollIndex, 0);
    EXPECT_EQ(b.OverviewX, -1);
    EXPECT_EQ(b.OverviewY, -1);
    const std::array<uint32_t, 4> input{390, 513, 66049, 3363}, output{2817, 1294, 1289, 197902},
        soft{0, 5130, 5132, 5134}, none{};
    EXPECT_EQ(b.LockedRows[0], 8);
    EXPECT_EQ(b.LockedRowIDs[0], input);
    EXPECT_EQ(b.LockedRows[1], 0);
    EXPECT_EQ(b.LockedRowIDs[1], output);
    EXPECT_EQ(b.LockedRowIDs[2], output);
    EXPECT_EQ(b.LockedRowIDs[3], soft);
    EXPECT_EQ(b.LockedRowIDs[4], none);
    EXPECT_EQ(b.LockedRowIDs[5], none);
    // The first strip decides the sub-name and the colour.
    EXPECT_EQ(b.SubName.str(), "Input Channels");
    EXPECT_EQ(b.LCDColour, 0x00FFCDC6u);   // palette colour 20, not the index
    EXPECT_EQ(b.BankLocked, 1);
    // Behind byte 340: zeros.
    EXPECT_EQ(b.AssignedSendCol, (std::array<uint8_t, 12>{}));
    EXPECT_EQ(b.ViewOptions, 0);
    EXPECT_EQ(b.ChannelViewOptions, (std::array<uint8_t, 12>{}));
}

TEST_F(BanksTest, OlderVersionsConvertChannelIDsAndDropViewOptions) {
    std::vector<uint8_t> item = HandBankItem();
    item[36] = 3;   // strip 1: old type 3 (aux outputs before renumbering) channel 0
    item[37] = 7;   // strip 2: channel 7
    item[38] = 3;
    tPXStream in(Concat({Hex("01 00 00 00"), item}));
    in.Context.FileVersion = 899;
    tChannelBanks banks;
    banks.Load(in);
    const tChannelBankRec& b = *banks.Bank(0);
    EXPECT_EQ(b.ChannelIDs[0], 5 * 256);
    EXPECT_EQ(b.ChannelIDs[1], 5 * 256 + 7);
    EXPECT_EQ(b.ChannelViewOptions[0], 0);
    // A full-length record keeps its own locked rows.
    EXPECT_EQ(b.LockedRowIDs[0][0], 2817u);
    EXPECT_EQ(b.SubName.str(), "Aux Outputs");

    tPXStream again(Concat({Hex("01 00 00 00"), HandBankItem()}));
    again.Context.FileVersion = 1099;
    tChannelBanks newer;
    newer.Load(again);
    EXPECT_EQ(newer.Bank(0)->ChannelIDs[0], 1280);
    EXPECT_EQ(newer.Bank(0)->ChannelViewOptions[0], 0);
}

TEST_F(BanksTest, LongerRecordIsCutAndItsSurplusSkipped) {
    // Two items: the first stored 370 bytes long (9 bytes of a newer layout), the second normal.
    std::vector<uint8_t> second = HandBankItem();
    second[2] = 6;
    tPXStream in(Concat({Hex("02 00 00 00"), StoredItemOfLength(370), second}));
    tChannelBanks banks;
    banks.Load(in);
    EXPECT_TRUE(in.Finished());
    ASSERT_EQ(banks.Count(), 2);
    EXPECT_EQ(banks.Bank(0)->Key, 5);
    EXPECT_EQ(banks.Bank(0)->ChannelViewOptions[11], 0);
    EXPECT_EQ(banks.Bank(0)->Size, 361);
    EXPECT_EQ(banks.Bank(1)->Key, 6);
    EXPECT_EQ(banks.Bank(1)->Name.str(), "Aux 1-6");
}

TEST_F(BanksTest, RunTimeReferencesAreDroppedOnLoad) {
    std::vector<uint8_t> item = HandBankItem();
    item[59] = 0x44;    // a strip form
    item[344] = 0x55;   // the overview form
    tPXStream in(Concat({Hex("01 00 00 00"), item}));
    tChannelBanks banks;
    banks.Load(in);
    EXPECT_EQ(banks.Bank(0)->ChannelForms[0], 0u);
    EXPECT_EQ(banks.Bank(0)->BankOverviewForm, 0u);
}

TEST_F(BanksTest, DamagedRecordLengthsAreRefused) {
    struct tCase {
        const char* Bytes;
        const char* Message;
    };
    const tCase cases[] = {
        {"01 00 00 00 03 00 05 00", "Invalid channel bank record length 3 at position 00000004"},
        {"01 00 00 00 00 00", "Invalid channel bank record length 0 at position 00000004"},
        // A length beyond the data.
        {"01 00 00 00 69 01 05 00 00", "Damaged file: unexpected end of data at position 00000006"},
    };
    for (const tCase& c : cases) {
        tPXStream in(Hex(c.Bytes));
        tChannelBanks banks;
        try {
            banks.Load(in);
            ADD_FAILURE() << c.Bytes;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Bytes;
        }
    }
}

// ---- Strips, layers and surfaces ----

TEST_F(BanksTest, FindNextChannelStripPassesOverStripsWithoutAChannelOfTheirOwn) {
    tChannelBanks& banks = RecreateChannelBanks();
    tChannelBankRec& b = *banks.CreateBank(nullptr);
    // Strips 1..12: input, empty, solo, soft, multi without form, multi with form, aux, empty...
    b.ChannelIDs = {256, 0, 11 * 256, 13 * 256, 18 * 256, 18 * 256 + 1, 1280, 0, 0, 0, 0, 1536};
    b.ChannelForms[5] = 1;
    int32_t asked = 0;
    auto forms = std::make_unique<::testsupport::tFormCallsDouble>();
    forms->OnStripShowsMembers = [&](int32_t Bank, int32_t Strip) {
        ++asked;
        return Bank == 0 && Strip == 6;
    };
    struct tCase {
        int32_t From, Dir, Expected;
    };
    const tCase cases[] = {
        {0, 1, 1}, {1, 1, 6}, {6, 1, 7}, {7, 1, 12}, {12, 1, 12},
        {0, -1, 12}, {12, -1, 7}, {7, -1, 6}, {6, -1, 1}, {1, -1, 1},
    };
    for (const tCase& c : cases) EXPECT_EQ(banks.FindNextChannelStrip(0, c.From, c.Dir), c.Expected) << c.From << " " << c.Dir;
    EXPECT_GT(asked, 0);
    // Without the strip forms' answer a multi does not count.
    forms.reset();
    EXPECT_EQ(banks.FindNextChannelStrip(0, 1, 1), 7);
    EXPECT_EQ(banks.FindNextChannelStrip(3, 1, 1), 1);   // no such bank
}

TEST_F(BanksTest, CurrentBankLayersAndSpillBanksComeFromTheLayouts) {
    Session().BankRowCount = 6;
    Session().nSurfaces = 2;
    Create(14, SmallRec({30}));
    tBankLayoutRec& l1 = Session().ConsoleLayout.Layout(1);
    EXPECT_EQ(Banks().CurrentBank(1), Banks().Bank(0));
    l1.CurrentLayer = 0;
    l1.CurrentBank[0] = 3;
    EXPECT_EQ(Banks().CurrentBank(1), Banks().Bank(2));
    l1.CurrentBank[0] = 2;
    l1.Slots[0][1] = -1;
    EXPECT_EQ(Banks().CurrentBank(1), nullptr);
    EXPECT_EQ(Banks().CurrentBank(7), nullptr);
    EXPECT_EQ(Banks().CurrentBank(-2), nullptr);

    // Row 0 of layout 2 holds banks 6 and 7 only: neither empty nor full.
    EXPECT_FALSE(Banks().LayerEmpty(2, 0));
    EXPECT_FALSE(Banks().LayerFull(2, 0));
    EXPECT_TRUE(Banks().LayerEmpty(2, 3));
    EXPECT_TRUE(Banks().LayerEmpty(9, 0));
    EXPECT_FALSE(Banks().LayerFull(9, 0));
    Session().BankRowCount = 2;   // only the used positions count
    EXPECT_TRUE(Banks().LayerFull(2, 0));
    Banks().ClearBank(7);
    EXPECT_FALSE(Banks().LayerFull(2, 0));

    EXPECT_FALSE(Banks().IsSpillBank(3));
    Session().ConsoleLayout.Layout(2).Slots[SpecialLayoutRow][4] = 3;
    EXPECT_TRUE(Banks().IsSpillBank(3));
    // Surfaces not in use do not count.
    Session().nSurfaces = 1;
    EXPECT_FALSE(Banks().IsSpillBank(3));
    EXPECT_FALSE(Banks().IsSpillBank(-1));
}

TEST_F(BanksTest, BankRowSettingsByConsoleType) {
    for (uint8_t t = 14; t <= 27; ++t) {
        SetBankRows(t);
        const int32_t rows = (t == 14 || t == 21 || t == 26) ? 6 : (t == 19 || t == 20 || t == 24) ? 5 : 4;
        EXPECT_EQ(Session().BankRowCount, rows) << int(t);
        EXPECT_EQ(HighestFixedBankRowFor(t), (t == 21 || t == 26) ? 5 : 2) << int(t);
    }
}

// ---- Names and overview views ----

TEST_F(BanksTest, NamesAbove88DropTheBlankAndOverviewViewsWrapBeforeTheEdge) {
    Create(14, SmallRec({120}));
    EXPECT_EQ(Banks().Bank(7)->Name.str(), "Ch 85-96");
    EXPECT_EQ(Banks().Bank(8)->Name.str(), "Ch97-108");
    EXPECT_EQ(Banks().Bank(9)->Name.str(), "Ch109-120");
    // Nine views of 170 fit 1536; the tenth starts the next line.
    EXPECT_EQ(Banks().Bank(8)->OverviewX, 1 + 8 * 170);
    EXPECT_EQ(Banks().Bank(8)->OverviewY, 2);
    EXPECT_EQ(Banks().Bank(9)->OverviewX, 1);
    EXPECT_EQ(Banks().Bank(9)->OverviewY, 252);
}

// ---- Placement on every console type ----

struct tPlace {
    int32_t L, r, p;
    bool operator==(const tPlace&) const = default;
};

// Every position on layouts -1..6 that holds the bank.
std::vector<tPlace> PlacesOf(int32_t Bank) {
    std::vector<tPlace> out;
    for (int32_t L = -1; L <= 6; ++L)
        for (int32_t r = 0; r < BankLayoutRows; ++r)
            for (int32_t p = 1; p <= BankLayoutPositions; ++p)
                if (Session().ConsoleLayout.Layout(L).Slots[r][p - 1] == Bank) out.push_back({L, r, p});
    return out;
}

class BankPlacementTest : public BanksTest {
protected:
    // The session's settings for the type, then a console of 30 inputs, 6 auxes, 6 group
    // outputs, 4 matrix outputs and 4 control groups: banks Ch 1-12, Ch 13-24, Ch 25-30 and
    // one bank per output group.
    void Build(uint8_t Type, bool Vertical, uint8_t Surfaces = 2) {
        SetBankRows(Type);
        Session().HighestFixedBankRow = HighestFixedBankRowFor(Type);
        SessionServices().RebuildBanksVertical = Vertical;
        Session().nSurfaces = Surfaces;
        Create(Type, SmallRec({30}));
    }
    void ExpectPlaces(const std::vector<std::pair<int32_t, tPlace>>& Expected) {
        for (const auto& [bank, place] : Expected) {
            const auto at = PlacesOf(bank);
            ASSERT_EQ(at.size(), 1u) << "bank " << bank;
            EXPECT_EQ(at[0], place) << "bank " << bank << " at " << at[0].L << "," << at[0].r << "," << at[0].p;
        }
    }
};

TEST_F(BankPlacementTest, Model14VerticalOverTwoSurfacesWithCopiesOnTheMasterLayouts) {
    Build(14, true);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Ch 1-12", "Ch 13-24", "Ch 25-30", "Aux 1-6", "Grp 1-6", "Matrix 1-4",
                                                 "CG 1-4", "TB In", "Grp 1-6", "Aux 1-6", "CG 1-4", "Matrix 1-4"}));
    EXPECT_EQ(Banks().LastFixedBankIndex, 7);
    // Positions 1..6 of row 0 of layout 1, then on to layout 2.
    ExpectPlaces({{0, {1, 0, 1}}, {1, {1, 0, 2}}, {2, {1, 0, 3}}, {3, {1, 0, 4}}, {4, {1, 0, 5}}, {5, {1, 0, 6}},
                  {6, {2, 0, 1}}, {7, {2, 0, 2}},
                  // group outputs then auxes on layout 0; control groups then matrix outputs on layout -1
                  {8, {0, 0, 1}}, {9, {0, 0, 2}}, {10, {-1, 0, 1}}, {11, {-1, 0, 2}}});
    EXPECT_EQ(Session().ConsoleLayout.MasterFaderChannelIDs[2], 4096);
    EXPECT_EQ(Session().ConsoleLayout.MasterFaderChannelIDs[3], 4097);
    EXPECT_EQ(Session().FreeRows[0], 0xF8);   // rows 3..7
}

TEST_F(BankPlacementTest, Model22VerticalPutsTheInputsOnLayout2AndTheRestFromRow1) {
    Build(22, true);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Ch 1-12", "Ch 13-24", "Ch 25-30", "Aux 1-6", "Grp 1-6", "Matrix 1-4",
                                                 "CG 1-4", "TB In"}));
    // Inputs: cursor layout 1 stands for layout 2. The first output bank would come at
    // position 4 of row 0; five banks fit the 16 places of rows 1 and 2, so it starts on row 1.
    ExpectPlaces({{0, {2, 0, 1}}, {1, {2, 0, 2}}, {2, {2, 0, 3}},
                  {3, {1, 1, 1}}, {4, {1, 1, 2}}, {5, {1, 1, 3}}, {6, {1, 1, 4}}, {7, {2, 1, 1}}});
    EXPECT_EQ(Session().ConsoleLayout.Layout(0).Slots[0][0], -1);
}

TEST_F(BankPlacementTest, Model27LeavesTheLastBankOffOnVariant0) {
    Build(27, true);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Ch 1-12", "Ch 13-24", "Ch 25-30", "Aux 1-6", "Grp 1-6", "Matrix /TB",
                                                 "CG 1-4", "TB In"}));
    const tChannelBankRec& mtx = *Banks().Bank(5);
    EXPECT_EQ(mtx.ChannelIDs[3], 4096 + 3);
    EXPECT_EQ(mtx.ChannelIDs[4], 0);
    EXPECT_EQ(mtx.ChannelIDs[11], 3072);
    // Layout 1, four positions a row; the output banks start on row 1.
    ExpectPlaces({{0, {1, 0, 1}}, {1, {1, 0, 2}}, {2, {1, 0, 3}},
                  {3, {1, 1, 1}}, {4, {1, 1, 2}}, {5, {1, 1, 3}}, {6, {1, 1, 4}}});
    EXPECT_TRUE(PlacesOf(7).empty());

    ResetSession();
    Session().ConsoleVariant = 1;
    Build(27, true);
    ExpectPlaces({{7, {1, 2, 1}}});
}

// Every model: the fixed banks start where their kind of walk starts, none lies above the
// highest fixed row, and none takes two places on the surfaces' rows.
TEST_F(BankPlacementTest, EveryModelPlacesItsFixedBanksOncePerWalk) {
    for (bool vertical : {true, false}) {
        for (uint8_t type = 14; type <= 27; ++type) {
            SCOPED_TRACE(::testing::Message() << "type " << int(type) << (vertical ? " vertical" : " horizontal"));
            ResetSession();
            ResetGlobals();
            ResetSessionServices();
            Build(type, vertical);
            const int32_t R = Session().HighestFixedBankRow;
            const int32_t fixed = Banks().LastFixedBankIndex + 1;
            ASSERT_GE(fixed, 6);
            int32_t firstOutput = -1;
            for (int32_t b = 0; b < fixed && firstOutput < 0; ++b)
                if ((Banks().Bank(b)->ChannelIDs[0] >> 8) > 4) firstOutput = b;

            std::vector<int32_t> seen(static_cast<size_t>(Banks().Count()), 0);
            for (int32_t L = 1; L <= 6; ++L)
                for (int32_t r = 0; r < SpecialLayoutRow; ++r)
                    for (int32_t p = 1; p <= BankLayoutPositions; ++p) {
                        const int16_t b = Session().ConsoleLayout.Layout(L).Slots[r][p - 1];
                        if (b < 0) continue;
                        ASSERT_LT(b, Banks().Count());
                        ++seen[static_cast<size_t>(b)];
                        if (b < fixed) {
                            EXPECT_LE(r, R) << "bank " << b;
                        }
                        EXPECT_LE(p, Session().BankRowCount) << "bank " << b;
                    }
            for (size_t b = 0; b < seen.size(); ++b) EXPECT_LE(seen[b], 1) << "bank " << b;

            const bool straight = type == 19 || type == 20 || type == 23 || type == 24 || type == 26;
            tPlace first{straight || type == 14 || type == 21 || type == 18 || type == 27 ? 1 : 2, 0, 1};
            EXPECT_EQ(PlacesOf(0), std::vector<tPlace>{first});
            // Every fixed bank has a place except the last one of variant 0 on types 18 and 27.
            const int32_t placed = (type == 18 || type == 27) ? fixed - 1 : fixed;
            for (int32_t b = 0; b < placed; ++b) EXPECT_EQ(seen[static_cast<size_t>(b)], 1) << "bank " << b;

            tPlace output{};
            if (type == 14 || type == 21) output = vertical ? tPlace{1, 0, 4} : tPlace{1, 1, 1};
            else if (type == 18 || type == 27 || type == 16 || type == 22 || type == 25) output = {1, 1, 1};
            else output = {3, 0, 1};
            EXPECT_EQ(PlacesOf(firstOutput).at(0), output) << "bank " << firstOutput;
        }
    }
}

TEST_F(BankPlacementTest, InputBanksBeyondTheirWalkStayOffTheOutputLayout) {
    // 25 input banks; the walk over layouts 2 and 1 holds 2 × 3 rows × 4 = 24 of them.
    SetBankRows(15);
    Session().HighestFixedBankRow = HighestFixedBankRowFor(15);
    Create(15, SmallRec({300}));
    ASSERT_EQ(Banks().Bank(24)->Name.str(), "Ch289-300");
    EXPECT_EQ(PlacesOf(23), (std::vector<tPlace>{{1, 2, 4}}));
    EXPECT_TRUE(PlacesOf(24).empty());
    EXPECT_EQ(PlacesOf(25), (std::vector<tPlace>{{3, 0, 1}}));
    EXPECT_EQ(Banks().Bank(25)->ChannelIDs[0], 1280);
}

}  // namespace

}  // namespace zx::test_BanksTest
