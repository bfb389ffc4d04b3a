// Engine channel pools, module classification and the module gang tables.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/Gangs.h"
#include "foundation/Module.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GangsTest {

namespace {

TEST(ResourcePoolsTest, StartWithTheirSizesAndBusSlot255Used) {
    // Pool 1 has 255 slots, 0 to 254. Slot 255 lies past that size and is marked used from the
    // start, without lowering the free count.
    tResourcePools p;
    const int32_t sizes[] = {512, 255, 64, 16, 384};
    for (int32_t i = 0; i < PoolCount; ++i) {
        EXPECT_EQ(p.Pools[i].Size, sizes[i]);
        EXPECT_EQ(p.FreeCount(i), sizes[i]);
    }
    EXPECT_TRUE(p.SlotUsed(1, 255));
    EXPECT_FALSE(p.SlotUsed(1, 254));
}

TEST(ResourcePoolsTest, RunsNeverCrossFromTheFirstPageIntoTheSecond) {
    tResourcePools p;
    EXPECT_EQ(p.FindFreeResourceRange(0, 4, 250), 250);
    p.ClaimResourceRange(0, 253, 1);
    EXPECT_EQ(p.FreeCount(0), 511);
    // 254 and 255 are free, but a run of 4 from 254 would end at 257, in the second page, so the
    // search goes on to 256.
    EXPECT_EQ(p.FindFreeResourceRange(0, 4, 250), 256);
    // Within the first page a run may still end at 255.
    EXPECT_EQ(p.FindFreeResourceRange(0, 2, 254), 254);
    p.ReleaseResourceRange(0, 253, 1);
    EXPECT_EQ(p.FindFreeResourceRange(0, 4, 250), 250);
    EXPECT_EQ(p.FreeCount(0), 512);
}

// A search runs up from its start slot and does not come round to the beginning: in pool 3 a run
// of 4 from slot 14 fails although 0 to 13 are free.
TEST(ResourcePoolsTest, ExhaustedPoolsAndShortTailsGiveMinusOne) {
    tResourcePools p;
    // Pool 1 never hands out its reserved slot 255.
    p.ClaimResourceRange(1, 0, 254);
    EXPECT_EQ(p.FindFreeResourceRange(1, 1, 0), 254);
    p.ClaimResourceRange(1, 254, 1);
    EXPECT_EQ(p.FindFreeResourceRange(1, 1, 0), -1);
    // Monitoring: 16 slots; a run of 4 from 14 does not fit.
    EXPECT_EQ(p.FindFreeResourceRange(3, 4, 14), -1);
    EXPECT_EQ(p.FindFreeResourceRange(3, 17, 0), -1);
    // The end of pool 0: a run must lie within its 512 slots.
    EXPECT_EQ(p.FindFreeResourceRange(0, 4, 510), -1);
    EXPECT_EQ(p.FindFreeResourceRange(0, 2, 510), 510);
}

TEST(ResourcePoolsTest, MatrixPoolClaimsAndFindsAfterUsedRuns) {
    tResourcePools p;
    p.ClaimResourceRange(2, 0, 2);
    EXPECT_EQ(p.FindFreeResourceRange(2, 2, 0), 2);
    EXPECT_EQ(p.FreeCount(2), 62);
}

TEST(ClassificationTest, EngineModuleKindsAndChannelClasses) {
    // Several modules share a kind, such as 1, 7, 11 and 33, while 10 and 200 come back as they
    // went in.
    const struct {
        uint8_t Module, Kind;
    } kinds[] = {{1, 1}, {7, 1}, {11, 1}, {33, 1}, {2, 4}, {3, 4}, {13, 4}, {4, 2}, {5, 3}, {6, 7}, {8, 10}, {9, 19},
                 {12, 16}, {14, 16}, {15, 6}, {17, 9}, {18, 9}, {21, 18}, {23, 8}, {24, 8}, {26, 22}, {30, 26},
                 {31, 28}, {10, 10}, {200, 200}};
    for (auto k : kinds) EXPECT_EQ(EngineModuleKind(k.Module), k.Kind) << int(k.Module);
    const struct {
        uint8_t Type, Class;
    } classes[] = {{1, 0}, {5, 1}, {6, 1}, {7, 1}, {11, 1}, {8, 3}, {16, 2}, {20, 4}, {23, 4}, {12, 0}, {24, 0}};
    for (auto c : classes) EXPECT_EQ(ChannelTypeClass(c.Type), c.Class) << int(c.Type);
}

TEST(ClassificationTest, ControllerCopyable) {
    // Module and parameter decide together: parameter 88 is refused in module 1 but allowed in
    // module 2.
    const struct {
        uint8_t Module, Parameter;
        bool Copyable;
    } cases[] = {{4, 64, false}, {4, 255, false}, {1, 88, false}, {11, 92, false}, {2, 88, true},  {5, 20, false},
                 {5, 21, true},  {3, 9, false},   {13, 35, false}, {16, 1, false},  {12, 4, false}, {12, 253, false},
                 {12, 33, true}, {12, 34, true},  {4, 1, true}};
    for (auto c : cases)
        EXPECT_EQ(ControllerCopyable(MakeControlID(1, 0, 0, c.Module, c.Parameter)), c.Copyable)
            << int(c.Module) << "/" << int(c.Parameter);
}

TEST(ClassificationTest, SingleBitsKeepsTheBitPattern) {
    // The bits are taken over, not the value: converting the number would give 1, while the IEEE
    // 754 pattern of 1.0f is 0x3F800000.
    EXPECT_EQ(SingleBits(1.0f), 0x3F800000);
    EXPECT_EQ(SingleBits(BitsSingle(0x1B020000)), 0x1B020000);
    EXPECT_EQ(SingleBits(BitsSingle(-0x1B020000)), -0x1B020000);
}

TEST(ModuleGangsTest, CreationPreparesListsIndexAndTypeSets) {
    tModuleGangs g;
    for (int n = 0; n < 256; ++n) EXPECT_EQ(g.GangIndex[n], NoGangIndex);
    for (uint8_t m = 0; m < 32; ++m) EXPECT_EQ(g.TypeLists[m] != nullptr, ModuleTypeGangs(m)) << int(m);
    EXPECT_EQ(g.TypeLists[26]->Description.str(), "ModuleGangs 26");
    // Types 1..12 and 15, and type 0 for the fader's parameter 34; never 13 or 14.
    for (uint8_t ct = 1; ct <= 6; ++ct) EXPECT_EQ(g.ModuleSet(ct), 0x9FFF);
    EXPECT_EQ(g.ModuleSet(7), 0);
    EXPECT_EQ(g.ModuleSet(16), 0);
}

TEST(ModuleGangsTest, GangsTakeTheNextPositionAndMoveDownWhenOneIsDeleted) {
    tModuleGangs g;
    // 255 asks for the lowest free number, while 7 names the gang wanted. GangIndex holds
    // positions in the order of creation, not of number: gang 7 comes second and gets 1, gang 2
    // comes third and gets 2.
    EXPECT_EQ(g.CreateGang(255), 1);
    EXPECT_EQ(g.CreateGang(7), 7);
    EXPECT_EQ(g.CreateGang(255), 2);
    EXPECT_EQ(g.CreateGang(7), 7);   // an existing gang is returned as it is
    EXPECT_EQ(g.GangIndex[1], 0);
    EXPECT_EQ(g.GangIndex[7], 1);
    EXPECT_EQ(g.GangIndex[2], 2);
    EXPECT_EQ(g.TypeLists[12]->Count(), 3);
    tGangList* l2 = g.GangList(12, 2);
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->Description.str(), "ModuleGang12");
    EXPECT_FALSE(l2->AutoFree);
    EXPECT_EQ(l2->Owner, &g);

    g.DeleteGang(7);
    EXPECT_EQ(g.GangIndex[7], NoGangIndex);
    // Gang 2 moves from position 2 to 1 to close the gap, but its list object stays the same, so a
    // pointer such as l2 remains good.
    EXPECT_EQ(g.GangIndex[2], 1);
    EXPECT_EQ(g.GangList(12, 2), l2);
    EXPECT_EQ(g.TypeLists[4]->Count(), 2);
    EXPECT_EQ(g.FindFreeGang(), 3);
    EXPECT_EQ(g.GangList(12, 7), nullptr);
    EXPECT_EQ(g.GangList(14, 1), nullptr);
}

TEST(ModuleGangsTest, NoFreeGangGivesZero) {
    tModuleGangs g;
    // Gang numbers run from 1 to 254, because 255 is the request for a free one and 0 the answer
    // when there is none.
    for (int n = 1; n <= 254; ++n) ASSERT_EQ(g.CreateGang(255), n);
    EXPECT_EQ(g.FindFreeGang(), 0);
    EXPECT_EQ(g.CreateGang(255), 0);
}

TEST(ModuleGangsTest, AGangThatStillHoldsAModuleIsNotDeleted) {
    tModuleGangs g;
    g.CreateGang(3);
    tModule m(nullptr, MakeControlID(1, 0, 0, 12, 0));
    g.GangList(12, 3)->Add(&m);
    // The link runs both ways, and the test sets both sides by hand. The module outlives the lists
    // here, so its pointer has to be cleared when they are freed.
    m.GangedModules = g.GangList(12, 3);
    g.DeleteGang(3);
    EXPECT_TRUE(g.GangExists(3));
    // Freeing the tables detaches the module instead of leaving it a dangling list.
    g.FreeModuleGangs();
    EXPECT_EQ(m.GangedModules, nullptr);
}

} // namespace

}  // namespace zx::test_GangsTest
