// The console's socket channels filed in the socket group lists.
#include "tests/foundation/TreeTestSupport.h"

using namespace zx;
using namespace zx::treetest;

namespace {

class SocketGroupsConsoleTest : public TreeFixture {};

std::vector<int32_t> GroupIndexes(const tConsole& C, uint8_t Type) {
    std::vector<int32_t> v;
    for (const tChannel* ch : *C.FindGroup(Type)) v.push_back(ch->DataRec.SocketGroupIndex);
    return v;
}

} // namespace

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
