// The global scope of the channel groups, the section scopes and the relative-change sets of
// snapshot groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "snapshots/GlobalScope.h"
#include "snapshots/SectionScope.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/ScopeTestSupport.h"

namespace zx::test_GlobalScopeTest {

namespace {
using namespace ::zx::snaptest;
using ::zx::scopetest::ScopeFixture;

// Opens the global scopes of the console's groups fully before each test, so that a test sees a
// change as cleared bits and an untouched group as all ones.
class GlobalScopeTest : public ScopeFixture {
protected:
    void SetUp() override {
        ScopeFixture::SetUp();
        for (tGroup* g : *Console()) {
            g->GlobalModuleRecallScope = g->GlobalModuleUpdateScope = 0xFFFFFFFF;
            g->GlobalControllerRecallScope = g->GlobalControllerUpdateScope = FullSet256();
        }
        // Parameter sets travel as bytes, so they are recorded in hex inside square brackets, as
        // in "1810/3 10 [ff ...]", which tells them apart from commands that carry a plain value.
        Links.OnNetBroadcastCommandData = [this](uint16_t Section, uint16_t SubID, int32_t Index,
                                                 std::span<const uint8_t> Data) {
            PassedOn.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) +
                               " [" + ToHex(std::vector<uint8_t>(Data.begin(), Data.end())) + "]");
        };
    }
    static tGroup& Group(uint8_t Type) { return *Console()->FindGroup(Type); }
    // Type n becomes bit n, so Bits({4, 15}) is 0x8010. Types must stay within 0 to 31, because a
    // shift by 32 or more is undefined.
    static uint32_t Bits(std::initializer_list<int> Types) {
        uint32_t set = 0;
        for (int t : Types) set |= 1u << t;
        return set;
    }
};

// Checks two rules at once: which extra module bits follow from the set that was sent, and which
// channel types one index reaches. In the first row bits 4 and 15 are off, so bit 28 must go off
// too, for type 5 alone. In the device rows the set is stored as sent, but index 30 reaches types
// 30 to 76.
TEST_F(GlobalScopeTest, ModuleSetsTakeTheBrandedTypesAlongAndDeviceTypesGoTogether) {
    const struct {
        const char* Name;
        uint16_t SubID;
        int32_t Index;
        uint32_t Value, Expected;
        uint8_t First, Last;   // the channel types changed
    } cases[] = {
        {"aux eq off clears the branded eq", 1, 5, ~Bits({4, 15}), ~Bits({4, 15, 28}), 5, 5},
        {"input/trim off clears the branded pre-amp", 1, 1, ~Bits({1, 11, 17}), ~Bits({1, 11, 17, 26}), 1, 1},
        {"dynamics on sets both branded dynamics", 2, 6, Bits({5}), Bits({5, 29, 30}), 6, 6},
        {"trim alone keeps the pre-amp, filters bring theirs", 1, 1, Bits({11, 7}), Bits({11, 7, 26, 27}), 1, 1},
        {"input devices from 28, never 27", 1, 28, Bits({17}), Bits({17}), 28, 76},
        {"27 is raised to 28", 2, 27, Bits({17}), Bits({17}), 28, 76},
        {"input devices from 30 on", 1, 30, Bits({17}), Bits({17}), 30, 76},
        {"output devices from 77 on", 1, 77, Bits({18}), Bits({18}), 77, 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this reset a group changed by one case would still differ in the next, where it
        // is expected to be full.
        for (tGroup* g : *Console()) g->GlobalModuleRecallScope = g->GlobalModuleUpdateScope = 0xFFFFFFFF;
        // The set travels in a signed value; an inverted set such as ~Bits({4, 15}) has bit 31 on
        // and arrives as a negative number that must be read back bit for bit.
        CommandList().Execute(1810, c.SubID, c.Index, static_cast<int32_t>(c.Value), false);
        for (tGroup* g : *Console()) {
            const uint8_t type = static_cast<uint8_t>(g->ID);
            const bool changed = type >= c.First && type <= c.Last;
            const uint32_t set = c.SubID == 1 ? g->GlobalModuleRecallScope : g->GlobalModuleUpdateScope;
            EXPECT_EQ(set, changed ? c.Expected : 0xFFFFFFFF) << int(type);
            // Sub ID 1 writes the recall set and 2 the update set; the one not addressed must stay
            // full in each group, even in those the command reached.
            EXPECT_EQ(c.SubID == 1 ? g->GlobalModuleUpdateScope : g->GlobalModuleRecallScope, 0xFFFFFFFF);
        }
    }
}

TEST_F(GlobalScopeTest, ParameterSetsArriveAsThirtyTwoBytesAndScopeControlGroupsByTheirModule) {
    std::string data(32, '\xff');
    // Byte 4 holds parameters 32 to 39, lowest bit first, so fd clears bit 1, which is 4 * 8 + 1 =
    // 33.
    data[4] = '\xfd';   // parameter 33 out
    CommandList().ExecuteText(1810, gsRecallControllerScope, 10, data, true);
    CommandList().ExecuteText(1810, gsUpdateControllerScope, 1, data, true);
    // Index 10 is the control groups. Their parameter set also replaces the module set of the same
    // direction with the control group module alone; the update side, and the inputs further down,
    // keep their module sets.
    EXPECT_EQ(Group(ctControlGroups).GlobalModuleRecallScope, 1u << mtControlGroup);
    EXPECT_EQ(Group(ctControlGroups).GlobalModuleUpdateScope, 0xFFFFFFFF);
    EXPECT_FALSE(InSet256(Group(ctControlGroups).GlobalControllerRecallScope, 33));
    EXPECT_TRUE(InSet256(Group(ctControlGroups).GlobalControllerRecallScope, 34));
    EXPECT_FALSE(InSet256(Group(ctInputs).GlobalControllerUpdateScope, 33));
    EXPECT_EQ(Group(ctInputs).GlobalModuleUpdateScope, 0xFFFFFFFF);
    const std::string set = "ff ff ff ff fd " + Rep("ff", 27);
    EXPECT_EQ(PassedOn, (std::vector<std::string>{"1810/3 10 [" + ToHex(Hex(set)) + "]",
                                                  "1810/4 1 [" + ToHex(Hex(set)) + "]"}));
}

TEST_F(GlobalScopeTest, CommandsForNoGroupOrWithAShortSetAreRefused) {
    // The recall sets are enough here, since sub IDs 1 and 3 below write to nothing else. The
    // module set is taken apart low byte first.
    const auto before = [] {
        std::vector<uint8_t> b;
        for (const tGroup* g : *Console()) {
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(g->GlobalModuleRecallScope >> (8 * k)));
            b.insert(b.end(), g->GlobalControllerRecallScope.begin(), g->GlobalControllerRecallScope.end());
        }
        return b;
    };
    const std::vector<uint8_t> start = before();
    ::testsupport::tLogCapture log;
    CommandList().Execute(1810, 1, 300, 0, true);   // would be type 44 if cut to a byte
    CommandList().Execute(1810, 1, -1, 0, true);
    // 48 lies within the span 28 to 76 that index 28 reaches, yet naming it directly is refused.
    CommandList().Execute(1810, 1, 0x30, 0, true);   // no such group
    // One byte short and one byte long: the length must be exactly 32. The zeros would empty the
    // inputs' set if either got through.
    CommandList().ExecuteText(1810, 3, 1, std::string(31, '\0'), true);
    CommandList().ExecuteText(1810, 3, 1, std::string(33, '\0'), true);
    EXPECT_EQ(ToHex(before()), ToHex(start));
    EXPECT_EQ(PassedOn, std::vector<std::string>{});
    EXPECT_EQ(log.LinesEndingWith("no such channel group").size(), 3u);
    EXPECT_EQ(log.LinesEndingWith("a parameter set is 32 bytes").size(), 2u);
}

// ---- Section scopes ----

TEST_F(GlobalScopeTest, SectionScopeCommandsWriteOneRecordOfOneGroup) {
    // Added groups are numbered from 1. In the commands below group 0 stands for the ungrouped
    // snapshots, and the index holds the group in its high 16 bits and the section, 1 to 4, in the
    // low ones.
    L().Groups->AddGroup("Act 1", 0);
    L().Groups->AddGroup("Act 2", 0);
    // Section C of the ungrouped snapshots: dynamics recall off takes the branded dynamics too.
    SectionScopeCommand(ssRecallModuleScope, 3, static_cast<int32_t>(DefaultSectionModuleScope & ~Bits({5, 31})),
                        true);
    tSet256 fader = FullSet256();
    IncludeSet256(fader, 33, false);
    SectionControllerScopeCommand(ssUpdateControllerScope, 2 << 16 | 4, fader, true);
    std::vector<uint8_t> rec(tSectionScopeRec::StoredSize);
    L().SectionScope[2].ToBytes(rec.data());
    // The record is module recall, module update, then 32 bytes each of parameter recall and
    // update. Bit 5 going off turns be into 9e, and the loss of bits 29 and 30 turns 7c into 1c.
    EXPECT_EQ(ToHex(rec), ToHex(Hex("9e 73 48 1c be 73 48 7c " + Rep("ff", 64))));
    (*L().Groups->GroupSectionScope(2))[3].ToBytes(rec.data());
    EXPECT_EQ(ToHex(rec), ToHex(Hex("be 73 48 7c be 73 48 7c " + Rep("ff", 32) + "ff ff ff ff fd " + Rep("ff", 27))));
    // Only those two records moved.
    tSectionScopeRec def;
    InitialiseSectionScopeRec(def);
    for (int s : {0, 1, 3}) EXPECT_EQ(L().SectionScope[static_cast<size_t>(s)], def);
    for (const tSectionScopeRec& r : *L().Groups->GroupSectionScope(1)) EXPECT_EQ(r, def);
    // The module set is passed on as it was sent, with bits 29 and 30 still on, not as it was
    // stored. 131076 is 2 << 16 | 4.
    EXPECT_EQ(PassedOn, (std::vector<std::string>{
                            "1882/1 3 " + std::to_string(DefaultSectionModuleScope & ~Bits({5, 31})),
                            "1882/4 131076 [" + ToHex(Hex("ff ff ff ff fd " + Rep("ff", 27))) + "]"}));

    // Copying group 2 onto group 1, then changing group 1, leaves group 2 as it was.
    CopySectionScopeCommand(4, 1, 2, false);
    EXPECT_EQ(*L().Groups->GroupSectionScope(1), *L().Groups->GroupSectionScope(2));
    // Proves that the copy shares no storage: group 1 loses its update set in section 4 while
    // group 2 still has the default. It also leaves the two groups different, so the load check
    // below would notice them swapped.
    SectionScopeCommand(ssUpdateModuleScope, 1 << 16 | 4, 0, false);
    EXPECT_EQ((*L().Groups->GroupSectionScope(2))[3].ModuleUpdateScope, DefaultSectionModuleScope);

    // Saved and loaded, the records come back byte for byte.
    auto loaded = SavedAndLoaded();
    EXPECT_EQ(loaded->SectionScope, L().SectionScope);
    ASSERT_EQ(loaded->Groups->Count(), 2);
    EXPECT_EQ(*loaded->Groups->GroupSectionScope(1), *L().Groups->GroupSectionScope(1));
    EXPECT_EQ(*loaded->Groups->GroupSectionScope(2), *L().Groups->GroupSectionScope(2));
}

TEST_F(GlobalScopeTest, SectionAndRelativeChangeCommandsForNoGroupOrSectionChangeNothing) {
    L().Groups->AddGroup("Act 1", 0);
    // The whole stored list is compared, so a stray write to another scope or group would show as
    // well.
    const std::vector<uint8_t> before = Stored(L());
    ::testsupport::tLogCapture log;
    SectionScopeCommand(ssRecallModuleScope, 5, 0, true);
    SectionScopeCommand(ssRecallModuleScope, 0, 0, true);
    SectionScopeCommand(ssRecallModuleScope, 2 << 16 | 1, 0, true);
    SectionScopeCommand(ssRecallControllerScope, 1, 0, true);   // a parameter set is no value
    SectionControllerScopeCommand(ssRecallControllerScope, -1, tSet256{}, true);
    CopySectionScopeCommand(4, 2, 0, true);
    CopySectionScopeCommand(4, 0, -1, true);
    // Group 0 is refused here although section scopes accept it: relative changes exist for real
    // groups only, which also rules out 0 as the source of a copy below.
    SectionRelativeChangesCommand(rcSectionRelativeChanges, 0 << 16 | 1, 1, true);
    SectionRelativeChangesCommand(rcSectionRelativeChanges, 1 << 16 | 5, 1, true);
    CopyRelativeChangesCommand(rcCopyRelativeChanges, 1, 0, true);
    CopyRelativeChangesCommand(rcCopyRelativeChanges, 2, 1, true);
    EXPECT_EQ(ToHex(Stored(L())), ToHex(before));
    EXPECT_EQ(PassedOn, std::vector<std::string>{});
    // The three endings cannot match the same line, so the sum counts each of the eleven commands
    // once, whichever wording it was refused with.
    EXPECT_EQ(log.LinesEndingWith("no such group or section").size() + log.LinesEndingWith("no such group").size() +
                  log.LinesEndingWith("not a module set").size(),
              11u);
}

TEST_F(GlobalScopeTest, RelativeChangeSetsAreStoredPerGroupAndSectionAndCopiedWhole) {
    L().Groups->AddGroup("Act 1", 0);
    L().Groups->AddGroup("Act 2", 0);
    const uint32_t inputTrim = Bits({1, 11, 26});
    SectionRelativeChangesCommand(rcSectionRelativeChanges, 1 << 16 | 1, static_cast<int32_t>(inputTrim), true);
    SectionRelativeChangesCommand(rcSectionRelativeChanges, 1 << 16 | 4, static_cast<int32_t>(Bits({12, 16, 22})), true);
    std::vector<uint8_t> rec(tSnapshotGroupRec::StoredSize);
    // Bits 1, 11 and 26 make 0x04000802, stored low byte first as 02 08 00 04. Sections 2 and 3
    // were never set and stay zero, and bits 12, 16 and 22 make 0x00411000 for section 4.
    L().Groups->Items(0)->ToBytes(rec.data());
    // Name, four section scopes, then the four sets.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(rec.end() - 16, rec.end())),
              ToHex(Hex("02 08 00 04 00 00 00 00 00 00 00 00 00 10 41 00")));
    // The target comes first and the source second, and they are passed on as index and value,
    // hence "1884/6 2 1".
    CopyRelativeChangesCommand(rcCopyRelativeChanges, 2, 1, true);
    for (int32_t s = 1; s <= 4; ++s)
        EXPECT_EQ(L().Groups->GetGroupRelativeChanges(2, s), L().Groups->GetGroupRelativeChanges(1, s));
    // Onto itself: nothing moves.
    CopyRelativeChangesCommand(rcCopyRelativeChanges, 2, 2, false);
    EXPECT_EQ(L().Groups->GetGroupRelativeChanges(2, 1), inputTrim);
    EXPECT_EQ(PassedOn, (std::vector<std::string>{"1884/1 65537 " + std::to_string(inputTrim),
                                                  "1884/1 65540 " + std::to_string(Bits({12, 16, 22})),
                                                  "1884/6 2 1"}));
}

} // namespace

} // namespace zx::test_GlobalScopeTest
