#include <gtest/gtest.h>

#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"

using namespace zx;
using namespace zx::treetest;

namespace {

class BanksTest : public TreeFixture {
protected:
    tChannelBanks& Banks() { return *ChannelBanks(); }
    int16_t At(int32_t L, int32_t r, int32_t p) { return Globals().ConsoleLayout.Layout(L).Rows[r][p - 1]; }
    std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (const tChannelBankRec* b : Banks()) n.push_back(b->Name.str());
        return n;
    }
};

std::vector<uint8_t> Slice(const tChannelBankRec::tBytes& b, size_t at, size_t n) {
    return std::vector<uint8_t>(b.begin() + at, b.begin() + at + n);
}

} // namespace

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
    EXPECT_EQ(third.LCDColour, ChannelTypeConsts(1).LCDColour);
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

TEST_F(BanksTest, HorizontalPlacementOnModel19) {
    Globals().BankRowCount = 5;
    Globals().HighestFixedBankRow = 2;
    SessionServices().RebuildBanksVertical = false;
    Create(19, SmallRec({72}));
    const int expected[6][3] = {{1, 0, 1}, {2, 0, 1}, {1, 0, 2}, {2, 0, 2}, {1, 0, 3}, {2, 0, 3}};
    for (int b = 0; b < 6; ++b) EXPECT_EQ(At(expected[b][0], expected[b][1], expected[b][2]), b) << b;
    EXPECT_EQ(At(3, 0, 1), 6);
    EXPECT_EQ(At(3, 0, 2), 7);
}

TEST_F(BanksTest, HorizontalPlacementOnModel14MovesTheOutputsToTheNextRow) {
    Globals().BankRowCount = 6;
    SessionServices().RebuildBanksVertical = false;
    SessionServices().nSurfaces = 2;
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
    Globals().BankRowCount = 6;
    SessionServices().RebuildBanksVertical = true;
    SessionServices().nSurfaces = 2;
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
    const tConsoleLayoutRec& l = Globals().ConsoleLayout;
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
    EXPECT_EQ(SessionServices().FreeRows[1], 0xC0);   // rows 6 and 7
}

TEST_F(BanksTest, ConsoleOverExistingBanksChecksThemInsteadOfRebuilding) {
    Create(14, SmallRec({30}));
    Banks().Bank(0)->Name = "Mine";
    // A bank of channels that the next console lacks, on a layout position.
    tChannelBankRec* gone = Banks().CreateBank(nullptr);
    gone->ChannelIDs[0] = 256 + 29;
    const int32_t goneIndex = Banks().Count() - 1;
    Globals().ConsoleLayout.Layout(4).Rows[3][2] = static_cast<int16_t>(goneIndex);
    Banks().Bank(2)->ChannelIDs[7] = 0x3F00;
    SessionServices().SurfaceLayerBlock[0] = 7;
    Session().Console.reset();

    Create(14, SmallRec({8}));
    EXPECT_EQ(Banks().Bank(0)->Name.str(), "Mine");
    EXPECT_EQ(Banks().Bank(goneIndex)->BankLocked, 255);
    EXPECT_EQ(At(4, 3, 3), -1);
    EXPECT_EQ(SessionServices().SurfaceLayerBlock[0], 7);
    // Inputs 9.. are gone: the first bank keeps its first eight.
    EXPECT_EQ(Banks().Bank(0)->ChannelIDs[7], 256 + 7);
    EXPECT_EQ(Banks().Bank(0)->ChannelIDs[8], 0);

    Session().Console.reset();
    SessionServices().StructureClearSet.set(csRebuildBanks);
    Create(14, SmallRec({8}));
    EXPECT_EQ(Banks().Bank(0)->Name.str(), "Ch 1-8");
    EXPECT_EQ(SessionServices().SurfaceLayerBlock[0], 0);
}
