// The players list: section 206 in both record layouts and the set table by version, the
// list's lookups, and deleting players.
#include <gtest/gtest.h>

#include "expanded_forms/Players.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "platform/Exceptions.h"
#include "tests/expanded_forms/PlayersTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_PlayersListTest {

using namespace zx;
using namespace zx::playerstest;

namespace {

std::unique_ptr<tPlayersList> LoadBody(const std::string& HexBytes, uint16_t Version, int64_t* End = nullptr) {
    tPXStream S(Hex(HexBytes));
    S.Context.FileVersion = Version;
    std::unique_ptr<tPlayersList> list = tPlayersList::Load(S);
    if (End) *End = S.Position() - static_cast<int64_t>(S.Size());
    return list;
}

std::string Stored(const tPlayersList& List) {
    tPXStream out;
    List.Store(out);
    return ToHex(out.Bytes());
}

TEST(PlayersSectionTest, CurrentLayoutLoadsAndStoresByteIdentically) {
    const std::string bytes = kTwoPlayers + DefaultSetTable();
    int64_t end = 1;
    auto list = LoadBody(bytes, 2219, &end);
    EXPECT_EQ(end, 0);
    ASSERT_EQ(list->Count(), 2);
    const tPlayerRec& a = *list->Player(0);
    EXPECT_EQ(a.Size, 42);
    EXPECT_EQ(a.ChannelID, 0x0100);
    EXPECT_EQ(a.Order, 1);
    EXPECT_EQ(a.PlayerSets, 0x00010003u);
    EXPECT_EQ(a.Name.str(), "Anna");
    EXPECT_EQ(list->Player(1)->Name.str(), "Bo");
    EXPECT_EQ(list->PlayerSetName(10), "set 10");
    EXPECT_EQ(list->PlayerSetColour(32), 0x4080C0u);
    EXPECT_EQ(Stored(*list), ToHex(Hex(bytes)));
}

TEST(PlayersSectionTest, OldRecordsBefore1403) {
    // 40 bytes: a 16-bit set of sets 1 to 16, the name two bytes earlier.
    const std::string old = "01 00 00 00 28 00 00 01 02 00 05 80 03 43 61 74 " + Zeros(28);
    const std::string table = "80 02 " + Zeros(640);
    auto list = LoadBody(old + table, 1402);
    ASSERT_EQ(list->Count(), 1);
    const tPlayerRec& p = *list->Player(0);
    EXPECT_EQ(p.Name.str(), "Cat");
    EXPECT_EQ(p.Order, 2);
    EXPECT_EQ(p.PlayerSets, 0x8005u);
    EXPECT_TRUE(list->PlayerInSet(0, 16));
    EXPECT_FALSE(list->PlayerInSet(0, 17));
    // Stored again in the current layout.
    EXPECT_EQ(Stored(*list), ToHex(Hex("01 00 00 00 2a 00 00 01 02 00 05 80 00 00 03 43 61 74 " + Zeros(28) + table)));
    // From 1403 on a short record is the new layout cut short.
    auto newer = LoadBody(old + table, 1403);
    EXPECT_EQ(newer->Player(0)->PlayerSets, 0x43038005u);
}

TEST(PlayersSectionTest, SetTableByVersion) {
    // Two stored sets: "Band" in 00BBGGRR 00332211 and "Cast".
    const std::string twoSets = "28 00 04 42 61 6e 64 " + Zeros(11) + "11 22 33 00 04 43 61 73 74 " + Zeros(11) +
                                "44 55 66 00";
    const std::string noPlayers = "00 00 00 00 ";
    struct tCase {
        uint16_t Version;
        std::string Table;
        const char* Set1;
        uint32_t Colour1;
        const char* Set3;
        const char* Set17;
        uint32_t Colour17;
    };
    const tCase cases[] = {
        // No table before 919: the defaults.
        {918, "", "set 1", 0x0000FF, "set 3", "set 17", 0x8080FF},
        // 919 to 1401: sets 1 to 16 as stored (the rest of a short table empty), 17 on default.
        {1000, twoSets, "Band", 0x332211, "", "set 17", 0x8080FF},
        {1401, twoSets, "Band", 0x332211, "", "set 17", 0x8080FF},
        // From 1402 on the table as stored.
        {1402, twoSets, "Band", 0x332211, "", "", 0},
    };
    for (const tCase& c : cases) {
        int64_t end = 1;
        auto list = LoadBody(noPlayers + c.Table, c.Version, &end);
        EXPECT_EQ(end, 0) << c.Version;
        EXPECT_EQ(list->PlayerSetName(1), c.Set1) << c.Version;
        EXPECT_EQ(list->PlayerSetColour(1), c.Colour1) << c.Version;
        EXPECT_EQ(list->PlayerSetName(3), c.Set3) << c.Version;
        EXPECT_EQ(list->PlayerSetName(17), c.Set17) << c.Version;
        EXPECT_EQ(list->PlayerSetColour(17), c.Colour17) << c.Version;
    }
    // A longer stored table's surplus is skipped.
    int64_t end = 1;
    auto longer = LoadBody(noPlayers + "84 02 " + Zeros(640) + "aa bb cc dd", 2219, &end);
    EXPECT_EQ(end, 0);
}

TEST(PlayersSectionTest, DamagedRecordsAreRefused) {
    const std::string table = DefaultSetTable();
    // A size below 2, a count beyond the data, a record cut short.
    const std::string bad[] = {"01 00 00 00 01 00 " + table, "05 00 00 00 2a 00 " + Zeros(40),
                               "01 00 00 00 2a 00 00 01"};
    for (const std::string& b : bad)
        EXPECT_THROW(LoadBody(b, 2219), EInOutError) << b;
    // A longer record keeps the 42 bytes it knows and skips the rest.
    auto list = LoadBody("01 00 00 00 2e 00 00 01 01 00 01 00 00 00 01 41 " + Zeros(30) + "ee ee ee ee " + table, 2219);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Player(0)->Name.str(), "A");
    EXPECT_EQ(list->PlayerSetName(2), "set 2");
}

TEST(PlayersListTest, LookupsAndSets) {
    tPlayersList list;
    auto add = [&](uint16_t Channel, uint16_t Order, uint32_t Sets) {
        auto p = std::make_unique<tPlayerRec>();
        p->ChannelID = Channel;
        p->Order = Order;
        p->PlayerSets = Sets;
        return list.AddPlayer(std::move(p));
    };
    EXPECT_EQ(add(0x0102, 2, 0x4), 0);
    EXPECT_EQ(add(0x0102, 1, 0x1), 0);
    EXPECT_EQ(add(0x0101, 0, 0x8), 0);
    EXPECT_EQ(list.ChannelPlayerIndex(0x0102, 2), 2);
    EXPECT_EQ(list.ChannelPlayerIndex(0x0102, 3), 3);
    EXPECT_EQ(list.ChannelPlayerIndex(0x0100, 9), 0);
    EXPECT_EQ(list.PlayerSetsInChannel(0x0102), 0x5u);
    EXPECT_EQ(list.PlayerSetsInChannel(0x0103), 0u);
    EXPECT_EQ(list.Player(3), nullptr);
    EXPECT_EQ(list.Player(-1), nullptr);
    EXPECT_FALSE(list.PlayerInSet(0, 0));
    EXPECT_FALSE(list.PlayerInSet(0, 33));
    EXPECT_TRUE(list.PlayerInSet(0, 4));
    EXPECT_EQ(list.PlayerSetName(0), "");
    EXPECT_EQ(list.PlayerSetColour(33), 0u);
    list.PlayerSets[20].Name = "kept";
    list.InitialiseSets(32);
    EXPECT_EQ(list.PlayerSetName(21), "kept");
    list.InitialiseSets(20);
    EXPECT_EQ(list.PlayerSetName(21), "set 21");
    list.PlayerSets[0].Name = "x";
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.PlayerSetName(1), "set 1");
}

} // namespace

}  // namespace zx::test_PlayersListTest
