// The snapshot store's data model: taking snapshots of a console, sharing through the pool,
// copy on write and the pool's lifetime rules.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/SysTime.h"
#include "tests/snapshots/SnapshotTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotDataTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

class SnapshotDataTest : public SnapshotListFixture {
protected:
    static std::vector<tModuleSnapshot*> Modules(const tConsoleSnapshot& s) {
        std::vector<tModuleSnapshot*> v;
        for (const tChannelSnapshot* cs : s)
            for (tModuleSnapshot* m : *cs) v.push_back(m);
        return v;
    }
};

TEST_F(SnapshotDataTest, ASnapshotHoldsEveryChannelInIDOrderWithTheSnapshotValues) {
    tConsoleSnapshot& s = *Take(nullptr, 100);
    int channels = 0;
    for (const tGroup* g : *Console()) channels += g->Count();
    ASSERT_EQ(s.Count(), channels);
    for (int i = 1; i < s.Count(); ++i) EXPECT_LT(s.Items(i - 1)->ChannelID, s.Items(i)->ChannelID);

    // An input: one module snapshot per module type; both EQ bands in one module snapshot.
    tChannel& in = *Console()->FindChannelID(0x0101);
    tChannelSnapshot& cs = *ChannelOf(s, 0x0101);
    EXPECT_EQ(cs.ChannelTitle.str(), in.DataRec.Title.str());
    EXPECT_EQ(cs.OwnerSnapshot, &s);
    ASSERT_EQ(cs.Count(), 3);
    EXPECT_EQ(cs.Items(0)->TypeID, 1);
    EXPECT_EQ(cs.Items(1)->TypeID, 4);
    EXPECT_EQ(cs.Items(2)->TypeID, 12);
    // Snapshot controllers only: not the system-only (5) or preset-only (6) ones.
    const tModuleSnapshot& input = *cs.Items(0);
    ASSERT_EQ(input.nControls(), 2);
    EXPECT_EQ(input.Data[0].ParameterID, 1);
    EXPECT_EQ(input.Data[1].ParameterID, 2);
    const tModuleSnapshot& eq = *cs.Items(1);
    ASSERT_EQ(eq.nControls(), 4);
    EXPECT_EQ(eq.Data[0].BandID, 0);
    EXPECT_EQ(eq.Data[2].BandID, 1);
    EXPECT_EQ(eq.Data[3].Value, in.FindController(4, 1, 4)->Value);
    EXPECT_EQ(eq.Name.str(), in.DataRec.Title.str());

    // Every module snapshot is a pool member with one user.
    EXPECT_EQ(L().Pool->Count(), static_cast<int>(Modules(s).size()));
    for (const tModuleSnapshot* m : Modules(s)) EXPECT_EQ(m->UserCount(), 1);

    // Settings of a new snapshot without a scope source: module type 10 is never recalled.
    EXPECT_EQ(s.Number, 100);
    EXPECT_EQ(s.MiscScope, 0);
    EXPECT_FALSE(InSet256(s.ControllerScope[10 - 1], 2));
    EXPECT_TRUE(InSet256(s.ControllerScope[12 - 1], 33));
    EXPECT_EQ(s.NotesFontName.str(), "Arial");
    EXPECT_EQ(s.RowHeight, 18);
    EXPECT_EQ(s.NotesColour, 0xFFFFFFu);
    EXPECT_EQ(s.MacroIndex, -1);
}

TEST_F(SnapshotDataTest, ASnapshotTakenRightAfterAnotherSharesAllButCrossfadedModules) {
    tConsoleSnapshot& first = *Take(nullptr, 100);
    tModuleSnapshot* faded = ChannelOf(first, 0x0102)->Items(1);
    faded->CrossfadeTime = 40;
    first.CrossFadeTime = 40;
    tConsoleSnapshot& second = *Take(&first, 200);

    const auto a = Modules(first), b = Modules(second);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == faded) {
            EXPECT_NE(b[i], faded);
            EXPECT_EQ(b[i]->UserCount(), 1);
            EXPECT_EQ(b[i]->CrossfadeTime, 0);
            EXPECT_TRUE(b[i]->SameDataAs(*faded));
        } else {
            EXPECT_EQ(b[i], a[i]);
            EXPECT_EQ(a[i]->UserCount(), 2);
        }
    }
    EXPECT_EQ(faded->UserCount(), 1);
    EXPECT_EQ(faded->CrossfadeTime, 40);
    EXPECT_EQ(second.CrossFadeTime, 0);
}

TEST_F(SnapshotDataTest, AChangedControllerGivesAFreshModuleSnapshotForThatModuleOnly) {
    tConsoleSnapshot& first = *Take(nullptr, 100);
    tChannel& in = *Console()->FindChannelID(0x0103);
    tModuleSnapshot* oldEQ = ChannelOf(first, 0x0103)->Items(1);
    oldEQ->Data[2].Flags = 0x04;   // a recall scope flag the copy keeps
    SetValue(*in.FindController(4, 1, 3), 99.0f);
    tConsoleSnapshot& second = *Take(&first, 200);

    tChannelSnapshot& cs = *ChannelOf(second, 0x0103);
    tModuleSnapshot* eq = cs.Items(1);
    EXPECT_NE(eq, oldEQ);
    EXPECT_EQ(eq->UserCount(), 1);
    EXPECT_EQ(oldEQ->UserCount(), 1);
    EXPECT_EQ(eq->OriginalConsoleSnapshot, &second);
    EXPECT_EQ(eq->Data[2].Value, 99.0f);
    EXPECT_EQ(eq->Data[2].Flags, 0x04);
    EXPECT_FALSE(in.FindModule(4, 1)->ChangedSinceSnapshot);
    // The other module types of that channel and every other channel are shared.
    EXPECT_EQ(cs.Items(0), ChannelOf(first, 0x0103)->Items(0));
    EXPECT_EQ(ChannelOf(second, 0x0101)->Items(1), ChannelOf(first, 0x0101)->Items(1));
    int fresh = 0;
    for (tModuleSnapshot* m : Modules(second)) fresh += m->UserCount() == 1;
    EXPECT_EQ(fresh, 1);

    // A value changed without the change mark is found by comparing values.
    in.FindController(1, 0, 1)->OutputValue = -3.0f;
    tConsoleSnapshot& third = *Take(&second, 300);
    EXPECT_NE(ChannelOf(third, 0x0103)->Items(0), ChannelOf(second, 0x0103)->Items(0));
}

TEST_F(SnapshotDataTest, CopyOnWriteReplacesTheSharedModuleSnapshotInOneChannelSnapshot) {
    tConsoleSnapshot& first = *Take(nullptr, 100);
    tConsoleSnapshot& second = *Take(&first, 200);
    tChannelSnapshot& cs = *ChannelOf(second, 0x0101);
    tModuleSnapshot* shared = cs.Items(0);
    ASSERT_EQ(shared->UserCount(), 2);

    int index = 0;
    tModuleSnapshot* copy = cs.ReplaceModuleSnapshot(index, false);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(cs.Items(0), copy);
    EXPECT_EQ(copy->UserCount(), 1);
    EXPECT_EQ(shared->UserCount(), 1);
    EXPECT_EQ(copy->ParentModuleSnapshot, shared);
    EXPECT_EQ(shared->ChildSnapshots.IndexOf(copy), 0);
    EXPECT_EQ(copy->OriginalConsoleSnapshot, &second);
    EXPECT_EQ(copy->Pool, L().Pool.get());

    // EQ is kept per player: another player's copy goes in after the one the others still use.
    tListItem* player = Lists.Make(tRefList::Players);
    cs.CurrentPlayer = player;
    index = 1;
    tModuleSnapshot* eq = cs.Items(1);
    tModuleSnapshot* mine = cs.ReplaceModuleSnapshot(index, false);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(cs.Items(1), eq);
    EXPECT_EQ(cs.Items(2), mine);
    EXPECT_EQ(mine->Player, player);
    EXPECT_EQ(cs.FindModuleIndex(4), 2);
    EXPECT_EQ(eq->UserCount(), 2);
}

TEST_F(SnapshotDataTest, AnIdenticalModuleSnapshotOfAnotherSnapshotIsFound) {
    tConsoleSnapshot& first = *Take(nullptr, 100);
    tConsoleSnapshot& second = *Take(&first, 200);
    tChannelSnapshot& cs = *ChannelOf(second, 0x0101);
    int index = 0;
    cs.ReplaceModuleSnapshot(index, true)->ScopeFlags = 0x02;
    // From the first snapshot's side: the copy in the second has the same values and flags 2.
    tChannelSnapshot& older = *ChannelOf(first, 0x0101);
    EXPECT_EQ(older.FindIdenticalModuleSnapshot(0, 0x02, 0), cs.Items(0));
    EXPECT_EQ(older.FindIdenticalModuleSnapshot(0, 0x04, 0), nullptr);
    EXPECT_EQ(older.FindIdenticalModuleSnapshot(0, 0x02, 10), nullptr);
    cs.Items(0)->Data[0].Value += 1;
    EXPECT_EQ(older.FindIdenticalModuleSnapshot(0, 0x02, 0), nullptr);
}

TEST_F(SnapshotDataTest, TheatrePoolKeepsUnusedMembersExceptAutomationUntilRemovedOrForced) {
    ConsoleMapGlobals().TheatreFlag = true;
    tModuleSnapshotList pool;
    auto make = [&](int32_t type) {
        auto m = std::make_unique<tModuleSnapshot>();
        m->TypeID = type;
        return pool.AddSnapshot(std::move(m));
    };
    tModuleSnapshotRef eq = make(4);
    tModuleSnapshotRef automation = make(10);
    tModuleSnapshotRef fader = make(12);
    tModuleSnapshotRef eq2 = eq;
    tModuleSnapshot* member = eq.get();
    EXPECT_EQ(member->UserCount(), 2);
    EXPECT_EQ(pool.Count(), 3);

    eq.reset();
    eq2.reset();
    EXPECT_EQ(member->UserCount(), 0);
    EXPECT_EQ(pool.Count(), 3);           // kept by the Theatre rule
    automation.reset();
    EXPECT_EQ(pool.Count(), 2);           // module type 10 goes at once
    pool.RemoveUnused();
    ASSERT_EQ(pool.Count(), 1);
    EXPECT_EQ(pool.Items(0), fader.get());
    pool.ForceFree = true;
    fader.reset();
    EXPECT_EQ(pool.Count(), 0);
}

TEST_F(SnapshotDataTest, AMemberLivesAsLongAsAHandleOrItsPoolHoldsIt) {
    auto pool = std::make_unique<tModuleSnapshotList>();
    auto make = [&](int32_t type) {
        auto m = std::make_unique<tModuleSnapshot>();
        m->TypeID = type;
        m->Data.push_back({1, static_cast<uint8_t>(type), 0, 0, 2.5f});
        return pool->AddSnapshot(std::move(m));
    };
    tModuleSnapshotRef eq = make(4), fader = make(12);
    tModuleSnapshotRef moved = std::move(eq);   // moving a handle adds no user
    EXPECT_FALSE(eq);
    EXPECT_EQ(moved->UserCount(), 1);
    tModuleSnapshotRef copy;
    copy = moved;
    EXPECT_EQ(moved->UserCount(), 2);
    copy = fader;   // the old target loses a user, the new one gains one
    EXPECT_EQ(moved->UserCount(), 1);
    EXPECT_EQ(fader->UserCount(), 2);

    // Taken out of the pool while used, it lives on for its handles.
    pool->FreeItem(fader.get());
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_EQ(fader->Pool, nullptr);
    copy.reset();
    EXPECT_EQ(fader->Data[0].Value, 2.5f);

    // A pool that goes first leaves its used members to their handles.
    pool.reset();
    EXPECT_EQ(moved->Pool, nullptr);
    EXPECT_EQ(moved->UserCount(), 1);
    EXPECT_EQ(moved->Data[0].Value, 2.5f);
}

TEST_F(SnapshotDataTest, ParentsAndCopiesForgetEachOtherWhenEitherGoes) {
    auto parent = std::make_unique<tModuleSnapshot>();
    parent->TypeID = 4;
    parent->Data.push_back({3, 4, 0, 0, 1.5f});
    auto copy1 = tModuleSnapshot::CreateCopy(*parent);
    auto copy2 = tModuleSnapshot::CreateCopy(*parent);
    EXPECT_TRUE(copy1->SameDataAs(*parent));
    EXPECT_EQ(parent->ChildSnapshots.Count(), 2);
    copy1.reset();
    EXPECT_EQ(parent->ChildSnapshots.Count(), 1);
    EXPECT_EQ(parent->ChildSnapshots.Items(0), copy2.get());
    parent.reset();
    EXPECT_EQ(copy2->ParentModuleSnapshot, nullptr);
}

TEST_F(SnapshotDataTest, TheSessionSnapshotOwnsItsValuesIncludingSystemControllers) {
    auto session = tConsoleSnapshot::Create(&L(), nullptr, 0, false, true, true, false);
    const tChannelSnapshot& cs = *session->Items(session->FindChannelIndex(0x0101));
    EXPECT_TRUE(cs.OwnModuleSnapshots);
    ASSERT_EQ(cs.Items(0)->nControls(), 3);   // gain, route and the system-only controller
    EXPECT_EQ(cs.Items(0)->Data[2].ParameterID, 5);
    EXPECT_TRUE(cs.Items(0)->IgnoreScope);
    EXPECT_EQ(cs.Items(0)->Pool, nullptr);
    EXPECT_EQ(L().Pool->Count(), 0);

    // A partial snapshot of one module holds its snapshot and preset-only controllers.
    auto partial = tChannelSnapshot::CreatePartial(&L(), *Console()->FindChannelID(0x0101), 1, 0);
    EXPECT_EQ(partial->Description.str(), "PartialChannelS");
    ASSERT_EQ(partial->Count(), 1);
    ASSERT_EQ(partial->Items(0)->nControls(), 3);
    EXPECT_EQ(partial->Items(0)->Data[2].ParameterID, 6);
    EXPECT_EQ(partial->ChannelPreset, nullptr);
}

TEST_F(SnapshotDataTest, ClearingTheListLeavesAnEmptyStoreWithResetIndexes) {
    Take(Take(nullptr, 100), 200);
    L().CurrentSnapshotIndex = 1;
    L().SectionScope[2].ModuleRecallScope = 0;
    L().Clear();
    EXPECT_EQ(L().Count(), 0);
    EXPECT_EQ(L().Pool->Count(), 0);
    EXPECT_EQ(L().CurrentSnapshotIndex, -1);
    EXPECT_EQ(L().SectionScope[2].ModuleRecallScope, DefaultSectionModuleScope);
}

// What a snapshot holds, channel by channel and module by module, with the room of its records
// and its pool members (not their addresses).
std::string Described(const tConsoleSnapshot& s) {
    std::ostringstream o;
    for (const tChannelSnapshot* cs : s) {
        o << cs->ChannelID << " " << cs->ChannelTitle.str() << " " << cs->ChannelPreset << " " << int(cs->StereoMode)
          << " " << cs->CurrentPlayer << " own " << cs->OwnModuleSnapshots << ":";
        for (const tModuleSnapshot* m : *cs) {
            o << " [" << m->TypeID << " " << m->Name.str() << " " << m->Player << " " << int(m->ScopeFlags) << " "
              << m->IgnoreScope << " pooled " << (m->Pool != nullptr) << " users " << m->UserCount() << " room "
              << m->Data.capacity();
            for (const tControllerSnapshot& r : m->Data)
                o << " " << int(r.BandID) << "/" << int(r.ModuleID) << "/" << int(r.ParameterID) << "/" << int(r.Flags)
                  << "=" << r.ValueBits();
            o << "]";
        }
        o << "\n";
    }
    return o.str();
}

// The values taken side by side on threads, after every object was made on this one, in rounds
// of any size, give the snapshot taken in place: the same channel and module snapshots in the same order, the same
// records and room, as many pool members, and (on a fixed clock) the same bytes.
TEST_F(SnapshotDataTest, ASnapshotTakenInPartsIsTheOneTakenInPlace) {
    const TLocalTimeNowProc clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 1, 20, 0, 0, 0}; });
    struct tKind {
        bool Own, System;
    };
    for (const tKind k : {tKind{true, true}, tKind{false, false}, tKind{true, false}}) {
        SCOPED_TRACE(testing::Message() << "own " << k.Own << ", system " << k.System);
        const int poolBefore = L().Pool->Count();
        auto inPlace = tConsoleSnapshot::Create(&L(), nullptr, 0, false, k.Own, k.System, false, 1);
        const int pooled = L().Pool->Count() - poolBefore;
        EXPECT_EQ(pooled, k.Own ? 0 : int(Modules(*inPlace).size()));
        const std::string expected = Described(*inPlace);
        ASSERT_GT(inPlace->Count(), 8);
        // Rounds of one channel and of a few, then all in one round.
        struct tSplit {
            unsigned Parts;
            size_t Round;
        };
        for (const tSplit split : {tSplit{2, 1}, tSplit{3, 40}, tSplit{2, tConsoleSnapshot::ValuesRoundControllers},
                                   tSplit{3, tConsoleSnapshot::ValuesRoundControllers},
                                   tSplit{5, tConsoleSnapshot::ValuesRoundControllers},
                                   tSplit{40, tConsoleSnapshot::ValuesRoundControllers}}) {
            SCOPED_TRACE(testing::Message() << split.Parts << " parts, rounds of " << split.Round);
            const int before = L().Pool->Count();
            auto taken = tConsoleSnapshot::Create(&L(), nullptr, 0, false, k.Own, k.System, false, split.Parts, split.Round);
            EXPECT_EQ(Described(*taken), expected);
            EXPECT_EQ(L().Pool->Count() - before, pooled);
            if (k.Own) { EXPECT_EQ(Stored(*taken), Stored(*inPlace)); }
        }
    }
    SetLocalTimeNowProc(clock);
}

// On a console of many channels the parts take the values of the channel snapshots made so far
// while the rest are still being made: each channel snapshot still gets its own channel's values,
// in place's order and room, whatever the number of parts.
TEST_F(SnapshotDataTest, ASnapshotOfManyChannelsTakenWhileTheyAreMadeHoldsEachChannelsOwnValues) {
    const TLocalTimeNowProc clock = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 1, 20, 0, 0, 0}; });
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf(
        {.Inputs = {48, 48}, .Auxes = {16}, .Groups = {8}, .ControlGroups = 8, .MatrixOutputs = 8}));
    GiveDistinctValues();
    int channels = 0;
    for (const tGroup* g : *Console()) channels += g->Count();
    ASSERT_GT(channels, 100);
    for (const bool own : {true, false}) {
        SCOPED_TRACE(testing::Message() << "own " << own);
        auto inPlace = tConsoleSnapshot::Create(&L(), nullptr, 0, false, own, own, false, 1);
        ASSERT_EQ(inPlace->Count(), channels);
        const std::string expected = Described(*inPlace);
        for (const unsigned parts : {2u, 3u, 6u, 40u}) {
            SCOPED_TRACE(testing::Message() << parts << " parts");
            auto split = tConsoleSnapshot::Create(&L(), nullptr, 0, false, own, own, false, parts);
            EXPECT_EQ(Described(*split), expected);
            if (own) { EXPECT_EQ(Stored(*split), Stored(*inPlace)); }
        }
        // In rounds of one channel and of a few: a round's end falls inside the parts' batches.
        for (const size_t round : {size_t(1), size_t(300)}) {
            SCOPED_TRACE(testing::Message() << "rounds of " << round);
            auto split = tConsoleSnapshot::Create(&L(), nullptr, 0, false, own, own, false, 3, round);
            EXPECT_EQ(Described(*split), expected);
            if (own) { EXPECT_EQ(Stored(*split), Stored(*inPlace)); }
        }
    }
    SetLocalTimeNowProc(clock);
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotDataTest
