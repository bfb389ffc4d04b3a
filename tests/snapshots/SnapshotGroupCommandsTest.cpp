// Making, naming, merging and deleting snapshot groups by command.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "snapshots/SectionScope.h"
#include "snapshots/SnapshotGroups.h"
#include "tests/LogCaptureSupport.h"
#include "tests/snapshots/ScopeTestSupport.h"

namespace zx::test_SnapshotGroupCommandsTest {

namespace {
using ::zx::scopetest::ScopeFixture;

// Drives the snapshot group commands through the command list and checks three things: the groups
// that result, the text logged, and what is passed on to the network. Commands with Notify set
// leave their trace in PassedOn, which the text hook set here shares with the fixture. Layout
// condenses group membership and names into one string, so a renumbering mistake shows up in a
// single comparison.
class SnapshotGroupCommandsTest : public ScopeFixture {
protected:
    void SetUp() override {
        ScopeFixture::SetUp();
        RegisterSnapshotGroupsCommands();
        Links.OnNetBroadcastCommandText = [this](uint16_t Section, uint16_t SubID, int32_t Index,
                                                 const std::string& T) {
            PassedOn.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) +
                               " \"" + T + "\"");
        };
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value, bool Notify = false) {
        CommandList().Execute(SnapshotGroupsCommandSection, SubID, Index, Value, Notify);
    }
    // The group number of every snapshot, and the group names.
    static std::string Layout() {
        std::string s;
        for (const tConsoleSnapshot* c : L()) s += std::to_string(c->GroupNumber) + " ";
        for (const tSnapshotGroupRec* g : *L().Groups) s.append("'").append(g->Name.str()).append("' ");
        return s;
    }
};

TEST_F(SnapshotGroupCommandsTest, NewGroupsCopyTheScopesOfTheGroupNamedAndStopAt255) {
    Run(sgNewGroup, 0, 0);
    // The index packs the group number in the high 16 bits and the section number in the low ones,
    // so 1 << 16 | 3 on the next line means group 1, section 3.
    SectionScopeCommand(ssRecallModuleScope, 1 << 16 | 2, 0, false);
    SectionRelativeChangesCommand(rcSectionRelativeChanges, 1 << 16 | 3, 1 << 12, false);
    Run(sgNewGroup, 1, 0);
    // Only two groups exist here, so 7 names none and the new group gets the defaults.
    Run(sgNewGroup, 7, 0);
    ASSERT_EQ(L().Groups->Count(), 3);
    EXPECT_EQ(*L().Groups->GroupSectionScope(2), *L().Groups->GroupSectionScope(1));
    EXPECT_EQ(L().Groups->GetGroupRelativeChanges(2, 3), 1u << 12);
    tSectionScopeRec def;
    InitialiseSectionScopeRec(def);
    EXPECT_EQ((*L().Groups->GroupSectionScope(3))[1], def);
    EXPECT_EQ(L().Groups->GetGroupRelativeChanges(3, 3), 0u);

    while (L().Groups->Count() < MaxSnapshotGroups) Run(sgNewGroup, 0, 0);
    ::testsupport::tLogCapture log;
    // The full list refuses the group, yet the command is still passed on; the earlier runs left
    // Notify false, so this is the one entry in PassedOn.
    Run(sgNewGroup, 0, 0, true);
    EXPECT_EQ(L().Groups->Count(), MaxSnapshotGroups);
    EXPECT_EQ(log.LinesEndingWith("there are 255 groups").size(), 1u);
    EXPECT_EQ(PassedOn, std::vector<std::string>{"1860/1 0 0"});
}

TEST_F(SnapshotGroupCommandsTest, RenameMergeAndDeleteKeepEverySnapshotInItsGroup) {
    for (int i = 0; i < 4; ++i) Take(100 * (i + 1));
    for (int i = 0; i < 3; ++i) Run(sgNewGroup, 0, 0);
    // GroupNumber counts from one, with 0 for no group, so the fourth snapshot stays at 0. Rename
    // and delete take an index from zero, while merge takes group numbers.
    for (int i = 0; i < 3; ++i) L().Items(i)->GroupNumber = static_cast<uint8_t>(i + 1);
    CommandList().ExecuteText(SnapshotGroupsCommandSection, sgRenameGroup, 0, "Act One", false);
    CommandList().ExecuteText(SnapshotGroupsCommandSection, sgRenameGroup, 1, "Act Two", false);
    // The name is cut to 31 characters before it is passed on, so receivers get the stored name.
    CommandList().ExecuteText(SnapshotGroupsCommandSection, sgRenameGroup, 2, std::string(40, 'x'), true);
    EXPECT_EQ(Layout(), "1 2 3 0 'Act One' 'Act Two' '" + std::string(31, 'x') + "' ");
    EXPECT_EQ(PassedOn, std::vector<std::string>{"1860/2 2 \"" + std::string(31, 'x') + "\""});

    // Group 1 into group 3: group 3 becomes group 2.
    Run(sgMergeGroups, 1, 3, true);
    // Snapshot 0 goes from 1 into 3, which closes up to 2; snapshot 1 drops from 2 to 1.
    EXPECT_EQ(Layout(), "2 1 2 0 'Act Two' '" + std::string(31, 'x') + "' ");
    Run(sgDeleteGroup, 0, 0, true);
    // Index 0 is group 1: its snapshot falls to 0 and the members of group 2 move down to 1.
    EXPECT_EQ(Layout(), "1 0 1 0 '" + std::string(31, 'x') + "' ");
    EXPECT_EQ(PassedOn, (std::vector<std::string>{"1860/2 2 \"" + std::string(31, 'x') + "\"", "1860/3 1 3",
                                                  "1860/9 0 0"}));
}

TEST_F(SnapshotGroupCommandsTest, CommandsNamingNoGroupAreRefusedAndChangeNothing) {
    Take(100);
    Take(200);
    Run(sgNewGroup, 0, 0);
    Run(sgNewGroup, 0, 0);
    L().Items(0)->GroupNumber = 1;
    L().Items(1)->GroupNumber = 2;
    const std::vector<uint8_t> before = Stored(L());
    ::testsupport::tLogCapture log;
    Run(sgMergeGroups, 1, 1, true);   // into itself: the members would be lost
    // Merge numbers start at one, so 0 is no group.
    Run(sgMergeGroups, 0, 1, true);
    Run(sgMergeGroups, 2, 3, true);
    Run(sgDeleteGroup, 2, 0, true);
    Run(sgDeleteGroup, -1, 0, true);
    CommandList().ExecuteText(SnapshotGroupsCommandSection, sgRenameGroup, 2, "x", true);
    // Adding one to this index to get a group number would overflow.
    CommandList().ExecuteText(SnapshotGroupsCommandSection, sgRenameGroup, INT32_MAX, "x", true);
    EXPECT_EQ(ToHex(Stored(L())), ToHex(before));
    EXPECT_EQ(PassedOn, std::vector<std::string>{});
    // Three merges and four deletes or renames give seven refusals, each logged once.
    EXPECT_EQ(log.LinesEndingWith("no such group").size() + log.LinesEndingWith("no such pair of groups").size(),
              7u);
}

} // namespace

} // namespace zx::test_SnapshotGroupCommandsTest
