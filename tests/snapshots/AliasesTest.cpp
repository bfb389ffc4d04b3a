// Aliases on a show of five cues: copying an alias over cues by each walk mode, renaming, new
// unused aliases, assigning and deleting, what each passes on to the networked consoles, and the
// references from outside that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/SessionListeners.h"
#include "snapshots/Aliases.h"
#include "snapshots/SnapshotCommands.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AliasesTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

constexpr uint16_t In1 = 0x0101;
constexpr uint16_t In2 = 0x0102;

int32_t Pair(uint16_t High, int32_t Low) {
    return static_cast<int32_t>(static_cast<uint32_t>(High) << 16 | static_cast<uint16_t>(Low));
}

class AliasesTest : public SnapshotListFixture {
protected:
    void SetUp() override {
        SnapshotListFixture::SetUp();
        RecallEverything();
        RegisterSnapshotCommands();
        // Each cue taken from the one before: unchanged module snapshots are shared.
        tConsoleSnapshot* before = nullptr;
        for (int n = 1; n <= 5; ++n) before = Take(before, n * 100);
        SetShow("AABAA", {0, 1, 1, 1, 0});
        Links.OnNetBroadcastCommand = [this](uint16_t Section, uint16_t Sub, int32_t I, int32_t V) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                           std::to_string(V));
        };
        Links.OnNetBroadcastCommandText = [this](uint16_t Section, uint16_t Sub, int32_t I, const std::string& T) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " + T);
        };
    }
    // Titles of In1 in cue order (one letter each) and the cues' group numbers.
    void SetShow(const std::string& Titles, const std::vector<uint8_t>& Groups) {
        for (size_t i = 0; i < Titles.size(); ++i) {
            ChannelOf(*L().Items(static_cast<int>(i)), In1)->ChannelTitle = std::string(1, Titles[i]);
            L().Items(static_cast<int>(i))->GroupNumber = Groups[i];
        }
    }
    std::string Titles(uint16_t Channel = In1) {
        std::string s;
        for (tConsoleSnapshot* c : L()) {
            tChannelSnapshot* cs = ChannelOf(*c, Channel);
            s += cs ? cs->ChannelTitle.str() : "-";
        }
        return s;
    }
    std::vector<std::vector<uint8_t>> EachCue() {
        std::vector<std::vector<uint8_t>> v;
        for (tConsoleSnapshot* c : L()) v.push_back(Stored(*c));
        return v;
    }
    // Every stored value of every cue, shared module snapshots included.
    std::vector<float> CueValues() {
        std::vector<float> v;
        for (tConsoleSnapshot* c : L())
            for (tChannelSnapshot* cs : *c)
                for (tModuleSnapshot* m : *cs)
                    for (const tControllerSnapshot& r : m->Data) v.push_back(r.Value);
        return v;
    }
    // An unused alias of In1 made from the cue Cue, titled by the channel's present title.
    void NewUnused(int32_t Cue, const std::string& Title) {
        Console()->FindChannelID(In1)->DataRec.Title = Title;
        CommandList().Execute(AliasCommandSection, acNewAliasCopy, Cue, Pair(In1, In1), false);
    }
    static void Run(uint16_t Section, uint16_t Sub, int32_t Index, int32_t Value, bool Local = true) {
        CommandList().Execute(Section, Sub, Index, Value, Local);
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<std::string> Sent;
};

// The alias is cue 2's "B"; In1 titled A A B A A in cues of groups 0 1 1 1 0.
TEST_F(AliasesTest, CopyOverCuesWalksTheCuesOfEachMode) {
    struct tCase {
        uint16_t Sub;
        int32_t Start;
        const char* Titles;
    };
    const tCase cases[] = {
        {1, 3, "AABBA"},   // this cue only
        {2, 0, "BBBAA"},   // on to the first other title
        {3, 3, "ABBBA"},   // the group of the start cue, from its first cue
        {3, 4, "BABAB"},   // no group: every ungrouped cue, grouped ones passed
        {4, 1, "BBBBB"},   // every cue with the title
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Titles);
        SetShow("AABAA", {0, 1, 1, 1, 0});
        Sent.clear();
        const std::vector<std::vector<uint8_t>> before = EachCue();
        Run(AliasCueCommandSection, c.Sub, Pair(In1, c.Start), Pair(In1, 2));
        EXPECT_EQ(Titles(), c.Titles);
        // The cues left alone keep every byte.
        const std::vector<std::vector<uint8_t>> after = EachCue();
        for (size_t i = 0; i < after.size(); ++i)
            if (c.Titles[i] == "AABAA"[i] && i != 2) { EXPECT_EQ(ToHex(after[i]), ToHex(before[i])) << "cue " << i; }
        EXPECT_EQ(Sent, std::vector<std::string>{"1840/" + std::to_string(c.Sub) + " " +
                                                 std::to_string(Pair(In1, c.Start)) + " " + std::to_string(Pair(In1, 2))});
    }
}

TEST_F(AliasesTest, AWalkThatMeetsACueWithoutTheChannelStopsThereAndPassesNothingOn) {
    tConsoleSnapshot& third = *L().Items(3);
    third.Delete(third.FindChannelIndex(In1));
    Run(AliasCueCommandSection, 4, Pair(In1, 0), Pair(In1, 2));
    EXPECT_EQ(Titles(), "BBB-A");
    EXPECT_TRUE(Sent.empty());
    Run(AliasCueCommandSection, 12, Pair(In1, 0), 0);
    EXPECT_EQ(Titles(), "BBB-A");
}

// An unused alias copied into a cue lives there: it leaves the unused list. The cue's own title,
// held by no other cue, survives as an unused alias.
TEST_F(AliasesTest, AnUnusedAliasCopiedIntoACueLeavesTheUnusedList) {
    NewUnused(2, "Solo");
    ASSERT_EQ(L().Aliases->Count(), 1);
    EXPECT_EQ(L().Aliases->Items(0)->ChannelTitle.str(), "Solo");
    EXPECT_EQ(L().Aliases->Items(0)->OwnerSnapshot, nullptr);
    Run(AliasCueCommandSection, 1, Pair(In1, 2), Pair(In1, -1));
    EXPECT_EQ(Titles(), "AASoloAA");
    ASSERT_EQ(L().Aliases->Count(), 1);
    EXPECT_EQ(L().Aliases->Items(0)->ChannelTitle.str(), "B");
}

TEST_F(AliasesTest, RenameCarriesTheNewNameOverTheCuesWithTheSameTitle) {
    CommandList().ExecuteText(AliasCueCommandSection, 12, Pair(In1, 0), "Lead", true);
    EXPECT_EQ(Titles(), "LeadLeadBLeadLead");
    EXPECT_EQ(Sent, std::vector<std::string>{"1840/12 " + std::to_string(Pair(In1, 0)) + " Lead"});
    // From cue 1 on to the first other title.
    CommandList().ExecuteText(AliasCueCommandSection, 10, Pair(In1, 1), "Solo", false);
    EXPECT_EQ(Titles(), "LeadSoloBLeadLead");
    // An unused alias: only that one, cut to 31 characters.
    NewUnused(2, "Spare");
    CommandList().ExecuteText(AliasCueCommandSection, 9, Pair(In1, -1), std::string(40, 'x'), false);
    EXPECT_EQ(L().Aliases->Items(0)->ChannelTitle.str(), std::string(31, 'x'));
    EXPECT_EQ(Titles(), "LeadSoloBLeadLead");
}

TEST_F(AliasesTest, ReferencesThatNameNoAliasChannelOrCueChangeNothing) {
    NewUnused(2, "Spare");
    Sent.clear();
    const std::vector<uint8_t> before = Stored(L());
    const struct {
        uint16_t Section, Sub;
        int32_t Index, Value;
    } cases[] = {
        {131, 1, 9, Pair(In1, In1)},        {131, 1, 0, Pair(In1, 0x7F00)},    {131, 1, -2, Pair(In1, In1)},
        {131, 1, -1, Pair(In2, In2)},       {131, 2, 7, Pair(In1, 0)},          {131, 2, 0, Pair(0x7F00, 0)},
        {131, 4, 1, 0},                     {131, 4, -1, 0},                    {131, 6, 0, Pair(In1, 0x7F00)},
        {131, 6, -3, Pair(In1, In1)},       {1840, 1, Pair(In1, 9), Pair(In1, 2)}, {1840, 4, Pair(In1, 0), Pair(In1, 9)},
        {1840, 2, Pair(0x7F00, 0), Pair(In1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Section) + "/" + std::to_string(c.Sub) + " " + std::to_string(c.Index));
        Run(c.Section, c.Sub, c.Index, c.Value);
    }
    CommandList().ExecuteText(AliasCueCommandSection, 12, Pair(In1, 9), "X", true);
    CommandList().ExecuteText(AliasCueCommandSection, 9, Pair(In1, -4), "X", true);
    EXPECT_EQ(ToHex(Stored(L())), ToHex(before));
    EXPECT_TRUE(Sent.empty());
}

// "New unused Alias": the modules outside the keep set take the channel's defaults, in the
// alias alone: the cues sharing those values keep theirs.
TEST_F(AliasesTest, ANewUnusedAliasResetsTheModulesNotKeptAndNoCueChanges) {
    NewUnused(0, "Spare");
    tChannelSnapshot& alias = *L().Aliases->Items(0);
    ASSERT_GT(alias.Items(0)->UserCount(), 1);
    tChannel& in1 = *Console()->FindChannelID(In1);
    const std::vector<float> before = CueValues();
    Run(AliasCommandSection, acNewUnusedAlias, -1, Pair(In1, 1 << 12), true);
    int reset = 0, kept = 0;
    for (tModuleSnapshot* m : alias)
        for (const tControllerSnapshot& v : m->Data) {
            const tController* c = in1.FindController(v.ModuleID, v.BandID, v.ParameterID);
            if (!c) continue;
            const bool keep = m->TypeID == 12 || m->TypeID == 22;
            if (keep) {
                ++kept;
                EXPECT_EQ(v.Value, c->Value);
            } else {
                ++reset;
                EXPECT_EQ(v.Value, c->DefaultValue);
            }
        }
    EXPECT_GT(reset, 0);
    EXPECT_GT(kept, 0);
    EXPECT_EQ(CueValues(), before);
    EXPECT_EQ(Sent.back(), "131/2 -1 " + std::to_string(Pair(In1, 1 << 12)));
}

TEST_F(AliasesTest, TheKeepSetTravelsInSixteenBitsAndIsMadeWholeAgain) {
    const struct {
        uint32_t Sent, Whole;
    } cases[] = {
        {1u << 0, 1u << 0 | 1u << 19},  {1u << 12, 1u << 12 | 1u << 22},         {1u << 1, 1u << 1 | 1u << 26},
        {1u << 7, 1u << 7 | 1u << 27},  {1u << 4, 1u << 4 | 1u << 28},           {1u << 5, 1u << 5 | 1u << 29 | 1u << 30},
        {1u << 9 | 1u << 14, 1u << 9 | 1u << 14}, {0x10000u | 1u << 2, 1u << 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandKeepModules(c.Sent), c.Whole) << c.Sent;
}

TEST_F(AliasesTest, DeletingAnUnusedAliasFreesItAndTellsTheAliasLists) {
    NewUnused(0, "One");
    NewUnused(2, "Two");
    int heard = 0;
    const tSubscription s = SubscribeSession(AliasesChanged, [&] { ++heard; });
    Run(AliasCommandSection, acDeleteUnusedAlias, 0, 0);
    ASSERT_EQ(L().Aliases->Count(), 1);
    EXPECT_EQ(L().Aliases->Items(0)->ChannelTitle.str(), "Two");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(Sent.back(), "131/4 0 0");
}

// Assigning recalls the alias onto the channel, all but its control-group and gang memberships;
// with auto-update an unused alias moves into the current cue first.
TEST_F(AliasesTest, AssigningRecallsTheAliasAndWithAutoUpdateMovesItIntoTheCurrentCue) {
    tChannel& in1 = *Console()->FindChannelID(In1);
    tController& fader = *in1.FindController(12, 0, 33);
    tController* member = in1.FindController(12, 0, 4);
    const float stored = fader.Value;
    const float memberValue = member ? member->Value : 0.0f;
    fader.Value = fader.OutputValue = fader.NextValue = stored + 1000.0f;
    if (member) member->Value = member->OutputValue = member->NextValue = memberValue + 1000.0f;
    Run(AliasCommandSection, acAssignAlias, 0, Pair(In1, In1));
    ProcessInputQueue();
    EXPECT_EQ(fader.NextValue, stored);
    if (member) { EXPECT_EQ(member->NextValue, memberValue + 1000.0f); }
    EXPECT_EQ(Sent.back(), "131/6 0 " + std::to_string(Pair(In1, In1)));

    NewUnused(2, "Spare");
    L().CurrentSnapshotIndex = 4;
    SnapshotGlobals().SnapshotAutoUpdate = true;
    Run(AliasCommandSection, acAssignAlias, -1, Pair(In1, In1));
    SnapshotGlobals().SnapshotAutoUpdate = false;
    EXPECT_EQ(Titles(), "AABASpare");
    // Cue 4's "A" is held by other cues: it leaves no alias behind.
    EXPECT_EQ(L().Aliases->Count(), 0);
}

} // namespace snaptest

}  // namespace

} // namespace zx::test_AliasesTest
