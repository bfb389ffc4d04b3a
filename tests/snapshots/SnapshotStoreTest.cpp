// Storing into snapshots: numbers of new snapshots, creation and update from the console,
// single value writes with copy on write, ripple, channel names and auto-update exclusions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/NVRManager.h"
#include "foundation/RelativeChanges.h"
#include "tests/snapshots/SharedSnapshotsTestSupport.h"
#include "tests/snapshots/SnapshotTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotStoreTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

// The fixture below gives each test a console with distinct values and an empty list. Tests that
// look at numbers, order or groups fill the list with Add; tests that look at stored values use
// Take or CreateSnapshot, which store the console.
class SnapshotStoreTest : public SnapshotListFixture {
protected:
    // Builds the snapshot directly, without tConsoleSnapshot::Create, so Number and Group are
    // exactly what the caller gives, even when they repeat. The list owns the snapshot afterwards;
    // the returned pointer is for setting further fields and must not be used once the snapshot is
    // deleted or the list cleared.
    tConsoleSnapshot* Add(int32_t Number, uint8_t Group = 0) {
        auto s = std::make_unique<tConsoleSnapshot>(&L());
        s->Number = Number;
        s->GroupNumber = Group;
        tConsoleSnapshot* p = s.get();
        L().Add(std::move(s));
        return p;
    }
    // Every stored record of the snapshot, as bytes.
    static std::string RecordBytes(const tConsoleSnapshot& S) {
        // Goes through the module snapshots by value, so two snapshots compare equal whether they
        // share module snapshots or hold separate copies with the same records. Titles, numbers
        // and groups are not part of the result; sharing itself has to be tested by comparing
        // pointers.
        std::string out;
        for (const tChannelSnapshot* C : S)
            for (const tModuleSnapshot* M : *C)
                for (const tControllerSnapshot& r : M->Data) {
                    uint8_t b[tControllerSnapshot::StoredSize];
                    r.ToBytes(b);
                    out.append(reinterpret_cast<const char*>(b), sizeof b);
                }
        return out;
    }
    // The high and low bytes of the channel ID become the first two parts of the control ID, so
    // 0x0101 gives 1 and 1. The last two parts are module type 1 and controller 1, the gain that
    // SnapshotFixture defines in the input module.
    static tControlID Gain(uint16_t ChannelID) {
        return MakeControlID(static_cast<uint8_t>(ChannelID >> 8), static_cast<uint8_t>(ChannelID & 0xFF), 0, 1, 1);
    }
};

TEST_F(SnapshotStoreTest, ANewSnapshotIsNumberedBetweenItsNeighbours) {
    struct tCase {
        std::vector<int32_t> Numbers;
        int32_t Index;
        int32_t Expected;
    };
    // The rows fit a midpoint rounded down to a step that grows with the gap: hundreds above 100,
    // tens above 10, otherwise ones. 100 and 150 have the midpoint 125, giving 120; 100 and 400
    // have 250, giving 200. At the end of the list the next full hundred follows, so 350 gives
    // 400. Between 100 and 101 nothing is free, and 100 is used twice.
    const tCase cases[] = {
        {{}, 0, 100},             {{100, 200}, 1, 150},   {{100, 110}, 1, 105},     {{100, 101}, 1, 100},
        {{350}, 1, 400},          {{350}, 7, 400},        {{100, 150}, 1, 120},     {{100, 400}, 1, 200},
        {{100, 105}, 1, 102},     {{120, 200}, 1, 160},   {{100, 200}, 0, 50},      // first: between 0 and 100
        {{120, 135}, 1, 130},     {{100, 201}, 1, 200},
        // Rounding down must not fall below the number before: the next step up is taken.
        {{130, 250}, 1, 200},     {{121, 133}, 1, 130},   {{150, 260}, 1, 200},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Numbers.size() << " at " << c.Index);
        L().Clear();
        for (int32_t n : c.Numbers) Add(n);
        // Index 7 in a list of one is past the end. The number is not asked for there; only
        // creation is tried, which appends.
        if (c.Index <= static_cast<int32_t>(c.Numbers.size())) {
            EXPECT_EQ(L().GetSnapshotNumber(c.Index), c.Expected);
        }
        // Creation inserts it with that number.
        TSnapshotDetail detail;
        L().CreateSnapshot(c.Index, detail);
        // An index that was inside the list is where the new snapshot now stands. A negative
        // index, or one at or past the old end, appends, so the new snapshot is the last.
        const int32_t at = c.Index >= 0 && c.Index < static_cast<int32_t>(c.Numbers.size()) ? c.Index : L().Count() - 1;
        EXPECT_EQ(L().Items(at)->Number, c.Expected);
    }
}

TEST_F(SnapshotStoreTest, ANewSnapshotJoinsTheGroupOfTheSnapshotBeforeIt) {
    struct tCase {
        std::vector<uint8_t> Groups;
        int32_t Index;
        uint8_t Expected;
    };
    // At index 0 nothing comes before, so the new snapshot gets group 0 even when it is put in
    // front of group 2. With index -1 it is appended and follows the last snapshot, here of group
    // 3. The group of the snapshot after it does not count: {0, 2} at 1 gives 0.
    const tCase cases[] = {
        {{2, 2}, 1, 2}, {{2, 0}, 1, 2}, {{0, 2}, 1, 0}, {{2, 2}, 0, 0}, {{3}, -1, 3}, {{}, 0, 0},
    };
    for (const tCase& c : cases) {
        L().Clear();
        int32_t n = 100;
        for (uint8_t g : c.Groups) Add(n += 100, g);
        TSnapshotDetail detail;
        L().CreateSnapshot(c.Index, detail);
        const int32_t at = c.Index >= 0 && c.Index < static_cast<int32_t>(c.Groups.size()) ? c.Index : L().Count() - 1;
        EXPECT_EQ(L().Items(at)->GroupNumber, c.Expected) << "at " << c.Index;
    }
}

TEST_F(SnapshotStoreTest, CreatingFromTheConsoleClearsTheChangesButADuplicateKeepsThem) {
    TSnapshotDetail detail;
    L().CreateSnapshot(0, detail);
    tChannel& ch = *Console()->FindChannelID(0x0101);
    // SetValue marks the module as changed but does not touch the list's own ChangedSinceSnapshot,
    // which is therefore set by hand on the next line. Both marks are needed to see which kind of
    // creation clears them.
    SetValue(*ch.Items(0)->Items(0), 77.0f);
    L().ChangedSinceSnapshot = 1;

    detail.value = 0;   // a duplicate of the first
    L().CreateSnapshot(-1, detail);
    EXPECT_TRUE(ch.Items(0)->ChangedSinceSnapshot);
    EXPECT_EQ(L().ChangedSinceSnapshot, 1u);
    // The console holds 77 by now, so equal bytes show that the duplicate came from the stored
    // snapshot and not from the console.
    EXPECT_EQ(RecordBytes(*L().Items(1)), RecordBytes(*L().Items(0)));
    EXPECT_EQ(L().Items(1)->Number, 200);

    // A value of -1 takes the console as the source, while 0 and above is the index of the
    // snapshot to duplicate.
    detail.value = -1;
    L().CreateSnapshot(-1, detail);
    EXPECT_FALSE(ch.Items(0)->ChangedSinceSnapshot);
    EXPECT_EQ(L().ChangedSinceSnapshot, 0u);
    EXPECT_EQ(L().Items(2)->GetControllerValue(Gain(0x0101)), 77.0f);
    // Only the changed module type got a fresh module snapshot.
    const tChannelSnapshot& a = *ChannelOf(*L().Items(1), 0x0101);
    const tChannelSnapshot& b = *ChannelOf(*L().Items(2), 0x0101);
    // Pointers are compared here, not values: a different address means a module snapshot of its
    // own, the same address a shared one.
    EXPECT_NE(a.Items(0), b.Items(0));
    for (int i = 1; i < a.Count(); ++i) EXPECT_EQ(a.Items(i), b.Items(i)) << i;
    // Snapshots share module snapshots by use count. An empty text means that the counts agree
    // with the users actually found, which has to hold after any step that shares, copies or
    // releases them.
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotStoreTest, UpdatingRewritesOnlyChangedModulesAndSharesIdenticalOnesAgain) {
    TSnapshotDetail detail;
    L().CreateSnapshot(0, detail);
    L().CreateSnapshot(1, detail);
    tConsoleSnapshot& first = *L().Items(0);
    tConsoleSnapshot& second = *L().Items(1);
    const std::string firstBefore = RecordBytes(first);
    tController& gain = *Console()->FindChannelID(0x0101)->Items(0)->Items(0);
    // Kept so that the console can return to exactly the value the first snapshot stores; the
    // update can share again only when the records are identical.
    const float was = gain.OutputValue;

    SetValue(gain, 55.0f);
    L().UpdateSnapshot(1);
    EXPECT_EQ(second.GetControllerValue(Gain(0x0101)), 55.0f);
    // Both snapshots shared the input module snapshot until now. Had the update written into it in
    // place, the first snapshot would have changed as well.
    EXPECT_EQ(RecordBytes(first), firstBefore);
    EXPECT_NE(ChannelOf(first, 0x0101)->Items(0), ChannelOf(second, 0x0101)->Items(0));
    EXPECT_EQ(ChannelOf(first, 0x0102)->Items(0), ChannelOf(second, 0x0102)->Items(0));
    EXPECT_FALSE(gain.Parent->ChangedSinceSnapshot);

    // Back to the first snapshot's values: the update finds the identical one and shares it.
    SetValue(gain, was);
    // The update above cleared the module's change mark. SetValue has set it again, so this update
    // looks at the module although its value is an old one.
    L().UpdateSnapshot(1);
    EXPECT_EQ(ChannelOf(first, 0x0101)->Items(0), ChannelOf(second, 0x0101)->Items(0));
    EXPECT_EQ(UserCountMismatches(L()), "");
    L().UpdateSnapshot(5);   // out of range: nothing
}

TEST_F(SnapshotStoreTest, AWriteIntoASharedModuleSnapshotLeavesEveryOtherSnapshotsBytesAlone) {
    ReplaceSnapshotList(nullptr);
    TakeSharedSnapshots(L(), 3, 2);
    std::vector<std::string> before;
    for (const tConsoleSnapshot* s : L()) before.push_back(RecordBytes(*s));
    // Holding the pointer lets the test look at the shared module snapshot after snapshot 1 has
    // moved to a copy. It stays valid because the other snapshots still use it.
    const tModuleSnapshot* shared = L().Items(1)->Items(0)->Items(0);
    ASSERT_EQ(shared->UserCount(), 4);   // three snapshots and the alias

    struct tCase {
        float Value;
        bool Copied;
    };
    // The same value again changes nothing; another value gives the written snapshot a copy.
    for (const tCase& c : {tCase{0.0f, false}, tCase{9.5f, true}}) {
        SCOPED_TRACE(c.Value);
        // Read anew for each case, since a copy adds one member to the pool and a write of the
        // value already stored adds none.
        const int32_t poolBefore = L().Pool->Count();
        L().Items(1)->SetControllerValue(Gain(0x0101), c.Value, false, false, false);
        EXPECT_EQ(L().StructureChanged, c.Copied);
        EXPECT_EQ(L().Pool->Count(), poolBefore + (c.Copied ? 1 : 0));
    }
    EXPECT_EQ(L().Items(1)->GetControllerValue(Gain(0x0101)), 9.5f);
    EXPECT_EQ(RecordBytes(*L().Items(0)), before[0]);
    EXPECT_EQ(RecordBytes(*L().Items(2)), before[2]);
    // Snapshot 1 has left for its copy, so the 4 users became 3: snapshots 0 and 2 and the alias.
    // The old value 0 must still be in the module snapshot they use.
    EXPECT_EQ(shared->UserCount(), 3);
    EXPECT_EQ(shared->GetControllerValue(Gain(0x0101)), 0.0f);
    EXPECT_TRUE(SnapshotGlobals().SnapshotsModified);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotStoreTest, OnTheatreConsolesAWriteRipplesIntoSnapshotsThatStoredTheOldValue) {
    ConsoleMapGlobals().TheatreFlag = true;
    tChannel& ch = *Console()->FindChannelID(0x0101);
    // All modules and controllers are put in the update scope, so that the snapshots which keep
    // their value below do so for the reason set up for them and not because of the scope.
    ch.Group()->GlobalModuleUpdateScope = ~0u;
    ch.Group()->GlobalControllerUpdateScope = FullSet256();
    const tControlID eq = ch.Items(1)->Items(0)->ID;   // first EQ band's gain
    const float old = ch.Items(1)->Items(0)->OutputValue;
    L().Groups->AddGroup("Relative", 0);
    // Bit 4 stands for module type 4, the EQ. The setting takes effect for snapshot 4 once that
    // joins group 1 further down.
    L().Groups->SetGroupRelativeChanges(1, 1, 1u << 4);
    ch.DataRec.Section = 1;
    ch.RelativeChangesList = std::make_unique<tRelativeChangesList>();
    // All five snapshots are taken from the same console state and start with the old EQ gain,
    // which is the value a ripple looks for.
    for (int32_t n = 1; n <= 5; ++n) Take(nullptr, n * 100);
    // Snapshot 2 stored another value, snapshot 3 keeps the record out of auto-update,
    // snapshot 4 keeps relative EQ changes; 0 writes.
    L().Items(2)->SetControllerValue(eq, old + 3, false, false, false);
    int k = ChannelOf(*L().Items(3), 0x0101)->FindModuleIndex(4);
    // ReplaceModuleSnapshot first gives snapshot 3 a module snapshot of its own. Setting the flag
    // in the shared one would take the record out of auto-update for the other snapshots too.
    ChannelOf(*L().Items(3), 0x0101)->ReplaceModuleSnapshot(k, false)->Data[0].Flags |= 0x02;
    L().Items(4)->GroupNumber = 1;

    L().Items(0)->SetControllerValue(eq, old - 5, true, true, true);
    // Snapshot 0 is the one written and snapshot 1 follows because it still had the old value.
    // Snapshot 2 differs, and 3 and 4 hold the old value but are kept out, each by its own
    // setting.
    const float expected[] = {old - 5, old - 5, old + 3, old, old};
    for (int32_t s = 0; s < 5; ++s) EXPECT_EQ(L().Items(s)->GetControllerValue(eq), expected[s]) << s;
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotStoreTest, NamingWithRippleRenamesOnlySnapshotsThatStillHadTheOldName) {
    for (int32_t n = 1; n <= 3; ++n) Take(nullptr, n * 100);
    ChannelOf(*L().Items(2), 0x0101)->ChannelTitle = "Other";
    // A copy, not a reference, because the title it comes from is overwritten by the ripple below.
    const tShortString<31> old = ChannelOf(*L().Items(0), 0x0101)->ChannelTitle;
    Console()->FindChannelID(0x0101)->DataRec.Title = "Vocal";
    // Parameter 255 addresses the channel name. The value passed with it is not used as the name:
    // the writes below pass 0, and the text comes from the console channel's title, set to "Vocal"
    // above.
    const tControlID name = MakeControlID(1, 1, 0, 1, 255);

    L().Items(1)->SetControllerValue(name, 0, false, false, false);
    EXPECT_EQ(std::string(ChannelOf(*L().Items(1), 0x0101)->ChannelTitle), "Vocal");
    EXPECT_EQ(ChannelOf(*L().Items(0), 0x0101)->ChannelTitle, old);

    // The old name is put back because the ripple compares with the name the written snapshot had
    // before. With "Vocal" already in place, snapshot 0 would no longer match.
    ChannelOf(*L().Items(1), 0x0101)->ChannelTitle = old;
    // Compared with the first write, just the second of the three switches has changed. It turns
    // the ripple on, so snapshot 0 is renamed as well, while "Other" in snapshot 2 stays.
    L().Items(1)->SetControllerValue(name, 0, false, true, false);
    EXPECT_TRUE(L().StructureChanged);
    const char* expected[] = {"Vocal", "Vocal", "Other"};
    for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(std::string(ChannelOf(*L().Items(s), 0x0101)->ChannelTitle), expected[s]);
}

TEST_F(SnapshotStoreTest, AutoUpdateExclusionsByModuleParameterAndRoute) {
    // The tables are indexed by module type minus one, as types count from 1.
    L().AutoUpdateExclusions[12 - 1] = 0x2200;
    L().AutoUpdateExclusions[4 - 1] = 0xFFFF;
    L().AutoUpdateExclusions[8 - 1] = 0x0001;
    // A route travels in a float parameter as a bit pattern, not as a number: the channel in the
    // upper 16 bits and the leg in the lowest byte. Channel 0x0101 with leg 1 is 0x01010001.
    // Converting it numerically instead of with bit_cast would lose the fields.
    const auto route = [](uint16_t Channel, uint8_t Leg) {
        return std::bit_cast<float>(static_cast<uint32_t>(Channel) << 16 | Leg);
    };
    struct tCase {
        uint8_t Module, Parameter;
        float Old, New;
        bool Excluded;
    };
    // The tables are consulted by module and parameter, and for routes by the leg as well. In the
    // last two rows the new route is the same, leg 2, yet parameter 0 is excluded and parameter 1
    // is not.
    const tCase cases[] = {
        {12, 34, 0, 1, true},  {12, 0, 0, 1, true},   {16, 34, 0, 1, true},  {12, 33, 0, 1, false},
        {22, 34, 0, 1, true},  {4, 9, 0, 1, true},    {1, 1, 0, 1, false},   {19, 3, 0, 1, false},
        {15, 0, route(0x0101, 1), route(0x0102, 0), true},   // the old route's leg: type 8 excluded
        {15, 0, route(0x0101, 0), route(0x0102, 0), false},  // type 14: nothing excluded
        {18, 0, route(0x0101, 0), route(0x0102, 2), true},   // the new route
        {18, 1, route(0x0101, 1), route(0x0102, 2), false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Module) << "/" << int(c.Parameter));
        EXPECT_EQ(L().AutoUpdateExcluded(MakeControlID(1, 1, 0, c.Module, c.Parameter), c.Old, c.New), c.Excluded);
    }
    // A channel of a surface section uses that section's table.
    Console()->FindChannelID(0x0101)->DataRec.Section = 2;
    // Section 2 is at index 1. The section's table replaces the list's and is not combined with
    // it: parameter 34 was excluded above through the list's table and no longer is, and parameter
    // 33 becomes excluded once the section's entry is all ones.
    L().SectionAutoUpdateExclusions[1][12 - 1] = 0;
    EXPECT_FALSE(L().AutoUpdateExcluded(MakeControlID(1, 1, 0, 12, 34), 0, 1));
    L().SectionAutoUpdateExclusions[1][12 - 1] = 0xFFFF;
    EXPECT_TRUE(L().AutoUpdateExcluded(MakeControlID(1, 1, 0, 12, 33), 0, 1));
}

} // namespace zx::snaptest

namespace snaptest {
using namespace ::zx::snaptest;

// Five snapshots of the same console state: indexes 1 to 3 form group 1, and 0 and 4 stand outside
// on either side, so that an update reaching too far in either direction shows.
class GroupUpdateTest : public SnapshotStoreTest {
protected:
    void SetUp() override {
        // Must come first, as it creates the console whose groups are changed next and the list
        // that is filled after them.
        SnapshotStoreTest::SetUp();
        for (tGroup* g : *Console()) {
            g->GlobalModuleUpdateScope = ~0u;
            g->GlobalControllerUpdateScope = FullSet256();
        }
        L().Groups->AddGroup("A", 0);
        Take(nullptr, 100);                          // not in the group
        // Copied from snapshot 0 rather than taken from the console, so the members start out
        // sharing its module snapshots.
        for (int32_t n = 2; n <= 4; ++n) Take(L().Items(0), n * 100)->GroupNumber = 1;
        Take(L().Items(0), 500);                     // after the group
    }
    tChannel& Ch() { return *Console()->FindChannelID(0x0101); }
    tControlID EQGain() { return Ch().Items(1)->Items(0)->ID; }
    // One value per snapshot in list order, so a single comparison covers members and outsiders.
    // The name hides the base fixture's Stored functions, which write whole lists and snapshots to
    // bytes.
    std::vector<float> Stored(const tControlID& ID) {
        std::vector<float> v;
        for (const tConsoleSnapshot* s : L()) v.push_back(s->GetControllerValue(ID));
        return v;
    }
};

TEST_F(GroupUpdateTest, ChangedValuesReachTheMembersThatStoredTheSameValueAndNoOthers) {
    const float gain = Ch().Items(1)->Items(0)->OutputValue;
    const float input = Ch().Items(0)->Items(0)->OutputValue;
    // Member 3 stored its own EQ gain.
    L().Items(3)->SetControllerValue(EQGain(), gain + 3, false, false, false);
    const std::string outside0 = RecordBytes(*L().Items(0)), outside4 = RecordBytes(*L().Items(4));

    SetValue(*Ch().Items(1)->Items(0), gain + 10);
    SetValue(*Ch().Items(0)->Items(0), input - 1);
    // The argument is the index of a snapshot in the group, not the group's number.
    L().UpdateSnapshotGroup(2);
    // The decision is made for each value, not for each snapshot. Member 3 keeps its own EQ gain
    // of gain + 3 here, but takes the new input value on the next line because it had stored the
    // same input as the updated snapshot.
    EXPECT_EQ(Stored(EQGain()), (std::vector<float>{gain, gain + 10, gain + 10, gain + 3, gain}));
    EXPECT_EQ(Stored(Gain(0x0101)), (std::vector<float>{input, input - 1, input - 1, input - 1, input}));
    EXPECT_EQ(RecordBytes(*L().Items(0)), outside0);
    EXPECT_EQ(RecordBytes(*L().Items(4)), outside4);
    // The members that shared the updated module snapshot share the fresh one.
    EXPECT_EQ(ChannelOf(*L().Items(1), 0x0101)->Items(0), ChannelOf(*L().Items(2), 0x0101)->Items(0));
    // No module snapshot may still have IgnoreScope set once the group update is done.
    for (const tConsoleSnapshot* s : L())
        for (const tChannelSnapshot* C : *s)
            for (const tModuleSnapshot* M : *C) EXPECT_FALSE(M->IgnoreScope);
    EXPECT_FALSE(Ch().Items(1)->ChangedSinceSnapshot);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(GroupUpdateTest, AModuleOutOfAutoUpdateIsLeftAloneByTheGroupUpdateButNotByASingleUpdate) {
    const float gain = Ch().Items(1)->Items(0)->OutputValue;
    tChannelSnapshot& C = *ChannelOf(*L().Items(2), 0x0101);
    int k = C.FindModuleIndex(4);
    // Set on a private copy, so that just snapshot 2 leaves auto-update and the other members keep
    // theirs.
    C.ReplaceModuleSnapshot(k, false)->ScopeFlags = 1u << scAutoUpdate;
    SetValue(*Ch().Items(1)->Items(0), gain + 10);
    L().UpdateSnapshotGroup(2);
    // The exclusion holds even for the snapshot the group update was called with.
    EXPECT_EQ(L().Items(2)->GetControllerValue(EQGain()), gain);
    // The value is the same as before; what matters is that SetValue marks the module as changed
    // again, since a group update clears the mark.
    SetValue(*Ch().Items(1)->Items(0), gain + 10);
    L().UpdateSnapshot(2);
    EXPECT_EQ(L().Items(2)->GetControllerValue(EQGain()), gain + 10);
    // A snapshot of no group: nothing.
    L().UpdateSnapshotGroup(0);
    EXPECT_EQ(L().Items(0)->GetControllerValue(EQGain()), gain);
}

} // namespace zx::snaptest

namespace snaptest {
using namespace ::zx::snaptest;

class SnapshotEditTest : public SnapshotStoreTest {};

TEST_F(SnapshotEditTest, MovingKeepsTheIndexesOnTheirSnapshotsAndRenumbersTheMovedOne) {
    struct tCase {
        int32_t From, To;
        std::vector<int32_t> Numbers;       // after the move
        int32_t Current, Surface, Duration;  // before: 1, 2, 3
    };
    // The new number comes from the neighbours at the new place. Moving 1 to 3 puts 200 between
    // 400 and 500, so it becomes 450. The indexes follow their snapshots: the current one goes
    // along from 1 to 3, and those at 2 and 3 move down by one to close the gap.
    const tCase cases[] = {
        {1, 3, {100, 300, 400, 450, 500}, 3, 1, 2},
        {3, 0, {50, 100, 200, 300, 500}, 2, 3, 0},
        {0, 9, {200, 300, 400, 500, 600}, 0, 1, 2},   // clamped to the last position
        {2, 2, {100, 200, 300, 400, 500}, 1, 2, 3},   // renumbered in place as well
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.From << " to " << c.To);
        L().Clear();
        for (int32_t n = 1; n <= 5; ++n) Add(n * 100);
        L().CurrentSnapshotIndex = 1, L().SurfaceSnapshotIndex = 2, L().DurationSnapshotIndex = 3;
        // The moved snapshot is recognised by its address, because its number may change.
        const tConsoleSnapshot* moved = L().Items(c.From);
        L().MoveSnapshot(c.From, c.To);
        std::vector<int32_t> numbers;
        for (const tConsoleSnapshot* s : L()) numbers.push_back(s->Number);
        EXPECT_EQ(numbers, c.Numbers);
        EXPECT_EQ(L().Items(std::min(c.To, 4)), moved);
        EXPECT_EQ(L().CurrentSnapshotIndex, c.Current);
        EXPECT_EQ(L().SurfaceSnapshotIndex, c.Surface);
        EXPECT_EQ(L().DurationSnapshotIndex, c.Duration);
    }
}

TEST_F(SnapshotEditTest, DeletingShiftsTheIndexesAndCompressingSharesIdenticalValuesAgain) {
    struct tCase {
        int32_t Index;
        int32_t Current, Surface;   // before: 1 and 2
    };
    // An index above the deleted position goes down by one and one below it stays. If the snapshot
    // itself is deleted, the current index becomes -1, but the surface index goes from 2 to 1 and
    // so stays on a snapshot.
    for (const tCase& c : {tCase{1, -1, 1}, tCase{0, 0, 1}, tCase{3, 1, 2}, tCase{2, 1, 1}}) {
        L().Clear();
        for (int32_t n = 1; n <= 4; ++n) Add(n * 100);
        L().CurrentSnapshotIndex = 1, L().SurfaceSnapshotIndex = 2;
        L().DeleteSnapshot(c.Index);
        EXPECT_EQ(L().Count(), 3);
        EXPECT_EQ(L().CurrentSnapshotIndex, c.Current) << c.Index;
        EXPECT_EQ(L().SurfaceSnapshotIndex, c.Surface) << c.Index;
    }

    // Three snapshots of the console; the third's input module snapshot is a private copy
    // with the same values: compressing shares it with the others again.
    ReplaceSnapshotList(nullptr);
    Take(nullptr, 100);
    Take(L().Items(0), 200);
    Take(L().Items(1), 300);
    tChannelSnapshot& C = *ChannelOf(*L().Items(2), 0x0101);
    int k = 0;
    C.ReplaceModuleSnapshot(k, false);
    // Without a separate copy at this point, the check after compressing would pass without
    // compressing having done anything.
    ASSERT_NE(C.Items(0), ChannelOf(*L().Items(0), 0x0101)->Items(0));
    const int32_t hash = L().GetHashTotal();
    std::vector<int32_t> progress;
    // The callback gets the number of snapshots finished so far, counted from 1.
    L().CompressSnapshots([&](int32_t Done) { progress.push_back(Done); });
    EXPECT_EQ(C.Items(0), ChannelOf(*L().Items(0), 0x0101)->Items(0));
    EXPECT_EQ(L().GetHashTotal(), hash);   // the networked consoles still agree
    EXPECT_EQ(progress, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(UserCountMismatches(L()), "");
    // Deleting after compressing shows that the newly shared module snapshot is also released
    // correctly.
    L().DeleteSnapshot(1);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotEditTest, MovesAndDeletesReachTheRecoveryStoreAndMovesThePluginHostAndTheCueEngine) {
    testsupport::tExternalCallsDouble external;
    std::vector<std::string> calls;
    // With the store present, its record has to follow the current index through moves and
    // deletes.
    NVRManager().Detected = true;
    external.OnMovePluginRackSnapshot = [&](int32_t f, int32_t t, const std::string& n) {
        calls.push_back("host " + std::to_string(f) + ">" + std::to_string(t) + " " + n);
    };
    external.OnMoveTransformEngineCue = [&](int32_t f, int32_t t) {
        calls.push_back("cue " + std::to_string(f) + ">" + std::to_string(t));
    };
    for (int32_t n = 1; n <= 4; ++n) Add(n * 100)->Name = std::string("S").append(std::to_string(n));
    L().CurrentSnapshotIndex = 2;
    // The order becomes S2 S3 S4 S1, and the current snapshot S3 goes from 2 to 1. The recovery
    // record is updated although both integrations are off.
    L().MoveSnapshot(0, 3);   // the integrations off
    EXPECT_EQ(NVRManager().CheckRecord.CurrentSnapshotIndex, 1);
    SnapshotSettings().PluginRackIntegration = true;
    SnapshotSettings().TransformEngineSnapshotControl = true;
    // S1 goes back to index 1, giving S2 S1 S3 S4, so S3 is at 2 again. Deleting S2 afterwards
    // brings it to 1.
    L().MoveSnapshot(3, 1);
    EXPECT_EQ(NVRManager().CheckRecord.CurrentSnapshotIndex, 2);
    L().DeleteSnapshot(0);
    EXPECT_EQ(NVRManager().CheckRecord.CurrentSnapshotIndex, 1);
    // One entry for each integration, both from the second move: the first ran with them off, and
    // a delete is not passed on. The plugin host also gets the snapshot's name, the cue engine
    // just the positions.
    EXPECT_EQ(calls, (std::vector<std::string>{"host 3>1 S1", "cue 3>1"}));
}

TEST_F(SnapshotEditTest, GroupsAreRemovedAndMergedWithTheHigherGroupsRenumbered) {
    const std::vector<uint8_t> groups{0, 1, 2, 3, 2};
    struct tCase {
        bool Merge;
        int32_t From, To;
        std::vector<uint8_t> After;
    };
    // Group numbers stay without gaps. Merging 1 into 3 first gives {0, 3, 2, 3, 2}; group 1 is
    // then gone, so 2 becomes 1 and 3 becomes 2. Merging 3 into 1 leaves no higher group to
    // renumber. Removing a group puts its members in group 0, which means no group.
    const tCase cases[] = {
        {false, 2, 0, {0, 1, 0, 2, 0}},
        {true, 1, 3, {0, 2, 1, 2, 1}},
        {true, 3, 1, {0, 1, 2, 1, 2}},
    };
    for (const tCase& c : cases) {
        L().Clear();
        for (uint8_t g : groups) Add(100, g);
        if (c.Merge) L().MergeGroups(c.From, c.To);
        else L().RemoveGroup(c.From);
        std::vector<uint8_t> after;
        for (const tConsoleSnapshot* s : L()) after.push_back(s->GroupNumber);
        EXPECT_EQ(after, c.After) << c.Merge << c.From;
    }
    // These checks use the list as the last case leaves it, {0, 1, 2, 1, 2}, and so depend on the
    // order of the cases.
    EXPECT_TRUE(L().Items(1)->IsGrouped());
    EXPECT_FALSE(L().Items(0)->IsGrouped());
    EXPECT_TRUE(L().Items(1)->IsInGroup(1));
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotStoreTest
