// The console's socket channels filed in the socket group lists.
#include "foundation/SessionState.h"
#include "tests/foundation/TreeTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SocketGroupsConsoleTest {

namespace {

using namespace zx;
using namespace zx::treetest;

class SocketGroupsConsoleTest : public TreeFixture {};

std::vector<int32_t> GroupIndexes(const tConsole& C, uint8_t Type) {
    std::vector<int32_t> v;
    for (const tChannel* ch : *C.FindGroup(Type)) v.push_back(ch->DataRec.SocketGroupIndex);
    return v;
}

TEST_F(SocketGroupsConsoleTest, EveryChannelIsFiledAgainAfterTheListChanges) {
    tConsole& C = Create(21, SmallRec());
    ASSERT_NE(C.FindGroup(29), nullptr);
    const int32_t e = FindSocketGroupOfPort(InputSocketGroups(), 29);
    ASSERT_EQ(e, 12);
    const auto before = GroupIndexes(C, 29);
    ASSERT_FALSE(before.empty());
    for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(before[k], e + static_cast<int32_t>(k) / 8) << k;
    EXPECT_EQ(GroupIndexes(C, 1).front(), 4);        // "Channels"

    InputSocketGroups().Insert(0, "Extra", 0);
    SetAllSocketGroups(C);
    const auto after = GroupIndexes(C, 29);
    for (size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k], before[k] + 1) << k;
    EXPECT_EQ(GroupIndexes(C, 1).front(), 5);
    EXPECT_EQ(InputSocketGroups().Count(), 77);      // nothing new was filed
}

TEST_F(SocketGroupsConsoleTest, MissingGroupsGoBehindThePortsOwnGroups) {
    // Eight sockets a group. Each channel is filed at its port's first group + number div 8;
    // groups missing up to there are inserted behind the port's last group, holding the
    // channel's ID, never among another port's groups.
    tSocketGroupList& L = InputSocketGroups();
    L.Clear();
    L.Add("A", 29 * 256);
    L.Add("B", 30 * 256);
    L.Add("C", 31 * 256);
    struct {
        uint16_t ID;
        int32_t Index;
        bool Inserted;
        std::vector<uint32_t> Objects;   // the whole list afterwards
    } steps[] = {
        {29 * 256 + 16, 2, true, {7424, 7440, 7440, 7680, 7936}},
        {30 * 256 + 9, 4, true, {7424, 7440, 7440, 7680, 7689, 7936}},
        {30 * 256 + 8, 4, false, {7424, 7440, 7440, 7680, 7688, 7936}},
        {32 * 256 + 8, 7, true, {7424, 7440, 7440, 7680, 7688, 7936, 8200, 8200}},
        {29 * 256 + 7, 0, false, {7424, 7440, 7440, 7680, 7688, 7936, 8200, 8200}},
    };
    for (const auto& k : steps) {
        ChannelAllocation().SocketGroupsChanged = false;
        tChannel ch(nullptr, 1, 0, k.ID);
        EXPECT_EQ(ch.DataRec.SocketGroupIndex, k.Index) << k.ID;
        EXPECT_EQ(ChannelAllocation().SocketGroupsChanged, k.Inserted) << k.ID;
        std::vector<uint32_t> objects;
        for (const auto& entry : L.Entries()) objects.push_back(entry.Object);
        EXPECT_EQ(objects, k.Objects) << k.ID;
    }
}

// Leaves one channel in the group, renumbered to Number.
void KeepOneChannel(tConsole& C, uint8_t Type, uint16_t Number) {
    tGroup* g = C.FindGroup(Type);
    ASSERT_NE(g, nullptr);
    while (g->Count() > 1) g->Delete(g->Count() - 1);
    g->Items(0)->DataRec.ID = static_cast<uint16_t>(Type * 256 + Number);
}

TEST_F(SocketGroupsConsoleTest, InterleavedPortsOfALoadedSectionSettle) {
    // A damaged section: the socket groups of racks 1 and 2 interleave, rack 1 holds only
    // channel 16 and rack 2 only channel 8, so both want list index 2. Filed among each
    // other's groups they pushed each other away for ever.
    tConsole& C = Create(14, SmallRec());
    KeepOneChannel(C, 29, 16);
    KeepOneChannel(C, 30, 8);
    InputSocketGroups().Clear();
    InputSocketGroups().Add("A", 29 * 256);
    InputSocketGroups().Add("B", 30 * 256);
    InputSocketGroups().Add("A2", 29 * 256 + 8);
    tPXStream out;
    C.Store(out);
    Session().Console.reset();

    tPXStream in(out.Bytes());
    Session().Console = std::make_unique<tConsole>(in);
    Console()->CreateModules();
    const tSocketGroupList& L = InputSocketGroups();
    for (const tGroup* g : *Console())
        for (const tChannel* ch : *g) {
            const uint8_t port = static_cast<uint8_t>(ch->DataRec.ID >> 8);
            if (port < 27 || port > 76) continue;
            const int32_t i = ch->DataRec.SocketGroupIndex;
            ASSERT_TRUE(i >= 0 && i < L.Count()) << ch->DataRec.ID;
            EXPECT_EQ((L.Objects(i) >> 8) & 0xFF, port) << ch->DataRec.ID;
        }
    // Rack 1 has its first three groups together; the stray fourth entry stays behind.
    const int32_t e = FindSocketGroupOfPort(L, 29);
    for (int32_t i = e; i < e + 3; ++i) EXPECT_EQ((L.Objects(i) >> 8) & 0xFF, 29u) << i;
    EXPECT_NE((L.Objects(e + 3) >> 8) & 0xFF, 29u);
}

}  // namespace

}  // namespace zx::test_SocketGroupsConsoleTest
