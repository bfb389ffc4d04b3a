// Bringing the snapshot store back into agreement with a console tree that changed shape:
// channels gone, repeated or added, buss channels, modules added and removed, the Theatre
// fader, stored routes, and the upgrades of older sessions.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>
#include <tuple>

#include "foundation/Globals_Ports.h"
#include "foundation/IOServices.h"
#include "foundation/SocketMap.h"
#include "platform/Exceptions.h"
#include "platform/SysTime.h"
#include "tests/snapshots/SnapshotTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotConvertTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

float Bits(uint32_t b) { return std::bit_cast<float>(b); }

class SnapshotConvertTest : public SnapshotListFixture {
protected:
    // A channel added to its group, with its modules.
    tChannel& AddChannel(uint8_t Type, uint16_t ID, uint8_t StereoMode = 1, uint16_t BussID = 0) {
        tGroup* g = Console()->FindGroup(Type);
        EXPECT_NE(g, nullptr);
        auto ch = std::make_unique<tChannel>(g, StereoMode, BussID, ID);
        tChannel& r = *ch;
        g->Add(std::move(ch));
        r.CreateModules();
        return r;
    }
    static void RemoveChannel(uint16_t ID) {
        tChannel* ch = Console()->FindChannelID(ID);
        ASSERT_NE(ch, nullptr);
        ch->Group()->FreeItem(ch);
    }
    static std::vector<uint16_t> IDs(const tConsoleSnapshot& s) {
        std::vector<uint16_t> v;
        for (const tChannelSnapshot* cs : s) v.push_back(cs->ChannelID);
        return v;
    }
    static std::vector<uint16_t> ConsoleIDs() {
        std::vector<uint16_t> v;
        for (const tGroup* g : *Console())
            for (const tChannel* ch : *g) v.push_back(ch->DataRec.ID);
        std::sort(v.begin(), v.end());
        return v;
    }
    static tModuleSnapshot* ModuleOf(tConsoleSnapshot& s, uint16_t ID, int32_t Type) {
        tChannelSnapshot* cs = ChannelOf(s, ID);
        if (!cs) return nullptr;
        for (tModuleSnapshot* m : *cs)
            if (m->TypeID == Type) return m;
        return nullptr;
    }
    // A record (band, module, parameter) of the module snapshot; added when missing.
    static tControllerSnapshot& Record(tModuleSnapshot& m, uint8_t Band, uint8_t Parameter) {
        int32_t i = m.FindControllerIndex(Band, static_cast<uint8_t>(m.TypeID), Parameter);
        if (i < 0) {
            m.AddController(Band, static_cast<uint8_t>(m.TypeID), 0, 0, Parameter);
            i = m.nControls() - 1;
        }
        return m.Data[static_cast<size_t>(i)];
    }

    // The list synchronised with Parts parts (1: in place), into End: the order After saw the
    // snapshots in, the parts that planned and the list's stored bytes.
    template <class tEnd>
    void SynchroniseInParts(unsigned Parts, tEnd& End) {
        SetChannelSyncParts(Parts);
        L().SynchroniseChannels(false, {}, [&](tConsoleSnapshot& s) { End.AfterOrder.push_back(L().IndexOf(&s)); });
        SetChannelSyncParts(0);
        End.Parts = LastChannelSyncParts();
        End.Bytes = Stored(L());
    }
};

// ---- Stored routes ----

TEST_F(SnapshotConvertTest, RoutesToAChannelAreClearedInTheRecordsThatHoldRoutes) {
    // Each row: a record of a module snapshot holding a route to channel 0x0103 (leg and code
    // in the low bytes), and whether that record is one that holds a route.
    struct tCase {
        int32_t Type;
        uint8_t Band, Parameter;
        bool Cleared;
    } cases[] = {
        {1, 0, 0, true},    {1, 1, 0, true},    {21, 0, 0, true},   {21, 1, 0, true},
        {8, 0, 0, true},    {8, 1, 0, true},    {8, 0, 254, true},  {8, 1, 254, true},
        {15, 0, 0, true},   {18, 0, 0, true},   {31, 0, 0, true},   {5, 0, 22, true},
        {1, 2, 0, false},   {1, 0, 254, false}, {8, 2, 254, false}, {15, 1, 0, false},
        {5, 0, 0, false},   {5, 1, 22, false},  {4, 0, 0, false},   {14, 0, 0, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.Type << " band " << int(c.Band) << " parameter " << int(c.Parameter));
        tSnapshotList list;
        TakeSharedSnapshots(list, 2, 2);
        tModuleSnapshot& shared = *list.Items(0)->Items(1)->Items(0);   // used by both snapshots
        shared.TypeID = c.Type;
        shared.Data.clear();
        shared.AddController(c.Band, static_cast<uint8_t>(c.Type), Bits(0x01030105), 1, c.Parameter);
        // Another channel's route stays whatever the record.
        shared.AddController(c.Band, static_cast<uint8_t>(c.Type), Bits(0x01040105), 1, c.Parameter);
        list.RemoveOutputReferences(0x0103 << 16);
        EXPECT_EQ(shared.Data[0].ValueBits(), c.Cleared ? 0u : 0x01030105u);
        EXPECT_EQ(shared.Data[0].Flags, 1);
        EXPECT_EQ(shared.Data[1].ValueBits(), 0x01040105u);
    }
}

TEST_F(SnapshotConvertTest, RepeatedChannelIDsKeepTheFirstAndLetGoOfTheOthers) {
    tSnapshotList list;
    TakeSharedSnapshots(list, 1, 3);
    tConsoleSnapshot& s = *list.Items(0);
    s.Items(1)->ChannelID = 0x0101;   // 0x0101, 0x0101, 0x0103
    tChannelSnapshot* first = s.Items(0);
    const int32_t members = list.Pool->Count();
    s.RemoveDuplicates();
    EXPECT_EQ(IDs(s), (std::vector<uint16_t>{0x0101, 0x0103}));
    EXPECT_EQ(s.Items(0), first);
    EXPECT_EQ(list.Pool->Count(), members - 2);   // the dropped one was their only user
    EXPECT_EQ(UserCountMismatches(list), "");
}

// ---- Module snapshots of module types ----

TEST_F(SnapshotConvertTest, DeletingModuleTypesRemovesThemFromEverySnapshotAndLowersThePoolCounts) {
    Factory.Types[1] = std::string("\x01\x04\x04\x0c\x16\x1a\x1e", 7);   // + Fader, Tamblor PreAmp and Dyn 2
    MakeConsole();
    struct tCase {
        uint32_t Set;
        std::set<int32_t> Gone;
    } cases[] = {
        {0, {}},
        {TheatreFaderModuleTypes, {22}},
        {TamblorModuleTypes, {26, 30}},
        {TheatreFaderModuleTypes | TamblorModuleTypes | (1u << 4), {4, 22, 26, 30}},
        {0x80000000u | 1u, {}},   // module types 0 and 31: none of the inputs' modules
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Set);
        ReplaceSnapshotList(nullptr);
        tConsoleSnapshot* a = Take(nullptr, 100);
        Take(a, 200);
        std::map<int32_t, int32_t> before;
        for (const tModuleSnapshot* m : *L().Pool) ++before[m->TypeID];
        L().DeleteModules(c.Set);
        std::map<int32_t, int32_t> after;
        for (const tModuleSnapshot* m : *L().Pool) ++after[m->TypeID];
        for (const auto& [type, n] : before) EXPECT_EQ(after[type], c.Gone.count(type) ? 0 : n) << "type " << type;
        for (const tConsoleSnapshot* s : L())
            for (const tChannelSnapshot* cs : *s)
                for (const tModuleSnapshot* m : *cs) EXPECT_EQ(c.Gone.count(m->TypeID), 0u);
        EXPECT_EQ(ChannelOf(*a, 0x0101)->Count(), 6 - static_cast<int>(c.Gone.size()));
        EXPECT_EQ(UserCountMismatches(L()), "");
    }
}

TEST_F(SnapshotConvertTest, AModuleAddedToAChannelTakesTheNearestEarlierSnapshotsModuleSnapshot) {
    Factory.Types[1] = std::string("\x01\x0c\x13", 3);   // External (19) on the inputs only
    auto& external = Defs.Controller(9);
    Defs.Module(19, 0, {&external});
    MakeConsole();
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tConsoleSnapshot* s3 = Take(s2, 300);
    tConsoleSnapshot* s4 = Take(s3, 400);
    // Only the second snapshot kept one, of its own values.
    tModuleSnapshot* own = ModuleOf(*s2, 0x0101, 19);
    ASSERT_NE(own, nullptr);
    int at = ChannelOf(*s2, 0x0101)->IndexOf(own);
    own = ChannelOf(*s2, 0x0101)->ReplaceModuleSnapshot(at, true);
    own->Data[0].Value = 77;
    for (tConsoleSnapshot* s : {s1, s3, s4}) s->DeleteModules(1u << 19);
    // The console's value now differs from every stored one.
    Console()->FindChannelID(0x0101)->FindController(19, 0, 9)->Value = 55;

    L().AddChannelModules(ctInputs, 19);
    tModuleSnapshot* fresh = ModuleOf(*s1, 0x0101, 19);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Data[0].Value, 55);
    EXPECT_EQ(ChannelOf(*s1, 0x0101)->Items(ChannelOf(*s1, 0x0101)->Count() - 1), fresh);   // appended
    EXPECT_EQ(fresh->Pool, L().Pool.get());
    EXPECT_EQ(fresh->UserCount(), 1);
    EXPECT_EQ(ModuleOf(*s2, 0x0101, 19), own);
    EXPECT_EQ(ModuleOf(*s3, 0x0101, 19), own);
    EXPECT_EQ(ModuleOf(*s4, 0x0101, 19), own);
    EXPECT_EQ(own->UserCount(), 3);
    // Every input got one; channels without the module got none.
    for (uint16_t id : {0x0100, 0x0102, 0x0105}) EXPECT_NE(ModuleOf(*s3, id, 19), nullptr) << id;
    EXPECT_EQ(ModuleOf(*s1, 0x0500, 19), nullptr);
    EXPECT_EQ(UserCountMismatches(L()), "");

    // A channel type without the module, or without a group, changes nothing.
    const auto stored = Stored(L());
    L().AddChannelModules(ctAuxOutputs, 19);
    L().AddChannelModules(ctMultis, 19);
    EXPECT_EQ(Stored(L()), stored);
}

TEST_F(SnapshotConvertTest, TamblorModuleSnapshotsFollowTheScopesOfTheStandardModulesTheyReplace) {
    // Inputs: Channel Input, Filters, EQ, Dynamics and the five branded modules; auxes: Buss
    // Trim, Fader-Mute and the branded pre-amp.
    Factory.Types[1] = std::string("\x01\x07\x04\x05\x0c\x1a\x1b\x1c\x1d\x1e", 10);
    Factory.Types[5] = std::string("\x0b\x0c\x1a", 3);
    for (uint8_t t : {7, 5, 26, 27, 28, 29, 30}) Defs.Module(t, 0, {&Defs.Controller(1)});
    MakeConsole();
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    L().DeleteModules(TamblorModuleTypes);
    for (tConsoleSnapshot* s : {s1, s2}) s->ControllerScope[27 - 1] = tSet256{};
    // On the first input of the first snapshot: the input out of recall, the filters out of
    // auto-update, the dynamics out of both; on the aux the buss trim out of recall.
    tChannelSnapshot& in = *ChannelOf(*s1, 0x0100);
    in.ChangeModuleScope(1, scRecall, false, true);
    in.ChangeModuleScope(7, scAutoUpdate, false, true);
    in.ChangeModuleScope(5, scRecall, false, true);
    in.ChangeModuleScope(5, scAutoUpdate, false, true);
    ChannelOf(*s1, 0x0500)->ChangeModuleScope(11, scRecall, false, true);

    for (uint8_t t : {1, 5, 6, 7, 16}) L().AddTamblorModules(t);

    struct tCase {
        uint16_t Channel;
        int32_t Type;
        uint8_t Flags;
    } cases[] = {
        {0x0100, 26, 4}, {0x0100, 27, 2}, {0x0100, 28, 0}, {0x0100, 29, 6}, {0x0100, 30, 6},
        {0x0101, 26, 0}, {0x0101, 29, 0}, {0x0500, 26, 4}, {0x0501, 26, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.Channel << " type " << std::dec << c.Type);
        tModuleSnapshot* m1 = ModuleOf(*s1, c.Channel, c.Type);
        tModuleSnapshot* m2 = ModuleOf(*s2, c.Channel, c.Type);
        ASSERT_NE(m1, nullptr);
        ASSERT_NE(m2, nullptr);
        EXPECT_EQ(m1->ScopeFlags, c.Flags);
        EXPECT_EQ(m2->ScopeFlags, 0);
        // The second snapshot keeps the shared one; the first took a copy where its scope changed.
        EXPECT_EQ(m1 == m2, c.Flags == 0);
    }
    for (tConsoleSnapshot* s : {s1, s2})
        for (int t = 26; t <= 31; ++t) EXPECT_EQ(s->ControllerScope[static_cast<size_t>(t - 1)], FullSet256()) << t;
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotConvertTest, GroupsAndTheBussChannelsOfGroupsGetAuxSendModuleSnapshots) {
    Factory.Types[1] = Factory.Types[6] = std::string("\x0b\x0c\x02", 3);
    Factory.Types[5] = std::string("\x0b\x0c", 2);
    auto& send = Defs.Controller(1);
    Defs.Module(2, 0, {&send});
    Defs.Module(2, 1, {&send});
    Session().ConsoleType = 14;
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {2}, .Groups = {1, 1}}));
    ReplaceSnapshotList(nullptr);
    const tGroup& busses = *Console()->FindGroup(ctBusses);
    ASSERT_EQ(busses.Count(), 1);
    const uint16_t buss = busses.Items(0)->DataRec.ID;
    ASSERT_EQ(busses.Items(0)->DataRec.BussID >> 8, ctGroupOutputs);
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    L().DeleteModules(1u << 2);

    L().ConvertAuxSendsOnGroups();
    for (uint16_t id : {uint16_t{0x0600}, uint16_t{0x0601}, buss}) {
        SCOPED_TRACE(id);
        ASSERT_NE(ModuleOf(*s1, id, 2), nullptr);
        EXPECT_EQ(ModuleOf(*s1, id, 2), ModuleOf(*s2, id, 2));
        EXPECT_EQ(ModuleOf(*s1, id, 2)->nControls(), 2);   // both auxes
    }
    EXPECT_EQ(ModuleOf(*s1, 0x0100, 2), nullptr);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

// ---- Channels ----

TEST_F(SnapshotConvertTest, AChannelGoneFromTheConsoleLeavesEverySnapshotWithEveryRouteToIt) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tConsoleSnapshot* s3 = Take(s2, 300);
    // Routes to 0x0103: in a shared input module snapshot and in s3's own one.
    tModuleSnapshot& shared = *ModuleOf(*s1, 0x0101, 1);
    ASSERT_EQ(ModuleOf(*s2, 0x0101, 1), &shared);
    Record(shared, 1, 0).SetValueBits(0x01030100);
    int at = ChannelOf(*s3, 0x0102)->FindModuleIndex(1);
    tModuleSnapshot& own = *ChannelOf(*s3, 0x0102)->ReplaceModuleSnapshot(at, true);
    Record(own, 0, 0).SetValueBits(0x01030000);
    Record(own, 1, 0).SetValueBits(0x01040000);
    const std::vector<tModuleSnapshot*> gone(ChannelOf(*s1, 0x0103)->begin(), ChannelOf(*s1, 0x0103)->end());
    RemoveChannel(0x0103);

    for (tConsoleSnapshot* s : L()) s->SynchroniseChannels(false);
    for (tConsoleSnapshot* s : L()) EXPECT_EQ(IDs(*s), ConsoleIDs());
    EXPECT_EQ(Record(shared, 1, 0).ValueBits(), 0u);
    EXPECT_EQ(Record(own, 0, 0).ValueBits(), 0u);
    EXPECT_EQ(Record(own, 1, 0).ValueBits(), 0x01040000u);
    // Their users gone, the channel's module snapshots wait in the pool for its cleaning.
    for (tModuleSnapshot* m : gone) {
        EXPECT_EQ(m->Pool, L().Pool.get());
        EXPECT_EQ(m->UserCount(), 0);
    }
    EXPECT_EQ(UserCountMismatches(L()), "");
    EXPECT_FALSE(L().Pool->DeferFrees);
    const int32_t members = L().Pool->Count();
    L().Pool->RemoveUnused();
    EXPECT_EQ(L().Pool->Count(), members - static_cast<int32_t>(gone.size()));
}

TEST_F(SnapshotConvertTest, ChannelsGoneTogetherLeaveNoRouteToAnyOfThem) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    // One insert module snapshot, shared by both snapshots, routes to both gone channels and
    // to one that stays; the first of two records of one kind is the one a look-up finds.
    tModuleSnapshot& shared = *ModuleOf(*s1, 0x0101, 1);
    ASSERT_EQ(ModuleOf(*s2, 0x0101, 1), &shared);
    shared.TypeID = mtInsert;
    shared.Data.clear();
    for (auto [band, parameter, bits] : {std::tuple{0, 0, 0x01020000u}, {1, 0, 0x01030100u}, {0, 254, 0x01040000u},
                                         {1, 254, 0x01030107u}, {1, 254, 0x01020000u}})
        shared.AddController(static_cast<uint8_t>(band), mtInsert, Bits(bits), 0, static_cast<uint8_t>(parameter));
    RemoveChannel(0x0102);
    RemoveChannel(0x0103);

    for (tConsoleSnapshot* s : L()) s->SynchroniseChannels(false);
    for (tConsoleSnapshot* s : L()) EXPECT_EQ(IDs(*s), ConsoleIDs());
    std::vector<uint32_t> bits;
    for (const tControllerSnapshot& e : shared.Data) bits.push_back(e.ValueBits());
    EXPECT_EQ(bits, (std::vector<uint32_t>{0, 0, 0x01040000u, 0, 0x01020000u}));
    EXPECT_EQ(UserCountMismatches(L()), "");
}

// Many channel snapshots go from lists longer than the distance their memory is asked for
// ahead: gone ones in runs and alone, at the start and at the end, and a repeated one. Those
// that stay are the same objects in the same order; the gone ones' module snapshots have lost
// every user, the kept ones' none, whether each snapshot walks itself or the list in parts.
TEST_F(SnapshotConvertTest, ManyDroppedChannelSnapshotsLetGoOfTheirModuleSnapshotsOnceEach) {
    constexpr uint16_t Inputs = 60;
    auto goes = [](uint16_t n) { return n < 3 || (n >= 10 && n < 40) || n % 7 == 0 || n >= 57; };
    for (unsigned parts : {1u, 2u}) {
        SCOPED_TRACE(parts);
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {Inputs}, .Auxes = {1}}));
        GiveDistinctValues();
        ReplaceSnapshotList(nullptr);
        const uint16_t first = Console()->FindGroup(ctInputs)->Items(0)->DataRec.ID;
        tConsoleSnapshot* s1 = Take(nullptr, 100);
        SetValue(*Console()->FindChannelID(first + 20)->FindController(1, 0, 1), 5.5f);
        Take(s1, 200);
        Take(nullptr, 300);
        // A repeated channel snapshot of a kept channel, among the gone ones.
        auto repeated = tChannelSnapshot::CreateCopy(&L(), s1, *ChannelOf(*s1, first + 45), true);
        s1->AppendChannelSnapshot(std::move(repeated));
        s1->SortChannelSnapshots();
        std::vector<std::vector<const tChannelSnapshot*>> kept;
        std::vector<std::vector<int32_t>> keptUsers;
        std::set<tModuleSnapshot*> gone;
        for (tConsoleSnapshot* s : L()) {
            std::vector<const tChannelSnapshot*> k;
            std::set<uint16_t> seen;
            for (tChannelSnapshot* cs : *s) {
                const uint16_t n = cs->ChannelID - first;
                const bool input = (cs->ChannelID >> 8) == ctInputs;
                if (input && goes(n)) {
                    for (tModuleSnapshot* m : *cs) gone.insert(m);
                } else if (seen.insert(cs->ChannelID).second) {
                    k.push_back(cs);
                }
            }
            kept.push_back(k);
        }
        for (uint16_t n = 0; n < Inputs; ++n)
            if (goes(n)) RemoveChannel(first + n);
        std::map<const tModuleSnapshot*, int32_t> users;
        for (const auto& k : kept)
            for (const tChannelSnapshot* cs : k)
                for (const tModuleSnapshot* m : *cs) ++users[m];

        SetChannelSyncParts(parts);
        L().SynchroniseChannels(false, {}, [](tConsoleSnapshot&) {});
        SetChannelSyncParts(0);
        for (int32_t i = 0; i < L().Count(); ++i) {
            const tConsoleSnapshot& s = *L().Items(i);
            EXPECT_EQ(IDs(s), ConsoleIDs());
            EXPECT_EQ(std::vector<const tChannelSnapshot*>(s.begin(), s.end()), kept[size_t(i)]);
        }
        for (tModuleSnapshot* m : gone) {
            EXPECT_EQ(m->Pool, L().Pool.get());
            EXPECT_EQ(m->UserCount(), 0);
        }
        for (auto [m, n] : users) EXPECT_EQ(m->UserCount(), n);
        EXPECT_EQ(UserCountMismatches(L()), "");
        EXPECT_FALSE(L().Pool->DeferFrees);
    }
}

// The whole list in one walk: a member the snapshots share is looked at once for the gone
// channels they agree on, and again where a snapshot has gone channels of its own.
TEST_F(SnapshotConvertTest, TheListWalkClearsSharedRoutesToWhatEachSnapshotFindsGone) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tConsoleSnapshot* s3 = Take(s2, 300);
    // One input module snapshot shared by all three routes to 0x0103, which goes from the
    // console, and to 0x0107, which only s2 holds a channel snapshot of.
    tModuleSnapshot& shared = *ModuleOf(*s1, 0x0101, 1);
    ASSERT_EQ(ModuleOf(*s2, 0x0101, 1), &shared);
    ASSERT_EQ(ModuleOf(*s3, 0x0101, 1), &shared);
    Record(shared, 0, 0).SetValueBits(0x01030000);
    Record(shared, 1, 0).SetValueBits(0x01070100);
    // s3's own input module snapshot of 0x0102 routes to 0x0103 as well: cleared against
    // the same gone channels, it is still looked at.
    int at = ChannelOf(*s3, 0x0102)->FindModuleIndex(1);
    tModuleSnapshot& own = *ChannelOf(*s3, 0x0102)->ReplaceModuleSnapshot(at, true);
    Record(own, 1, 0).SetValueBits(0x01030100);
    auto extra = tChannelSnapshot::CreateCopy(&L(), s2, *ChannelOf(*s2, 0x0104), true);
    extra->ChannelID = 0x0107;
    s2->AppendChannelSnapshot(std::move(extra));
    s2->SortChannelSnapshots();
    RemoveChannel(0x0103);

    std::vector<std::pair<tConsoleSnapshot*, uint32_t>> seen;
    L().SynchroniseChannels(false, {}, [&](tConsoleSnapshot& s) { seen.emplace_back(&s, Record(shared, 1, 0).ValueBits()); });
    // After each snapshot's own turn, in list order: the route to 0x0107 lasts until s2's.
    EXPECT_EQ(seen, (std::vector<std::pair<tConsoleSnapshot*, uint32_t>>{{s1, 0x01070100u}, {s2, 0u}, {s3, 0u}}));
    for (tConsoleSnapshot* s : L()) EXPECT_EQ(IDs(*s), ConsoleIDs());
    EXPECT_EQ(Record(shared, 0, 0).ValueBits(), 0u);
    EXPECT_EQ(Record(own, 1, 0).ValueBits(), 0u);
    EXPECT_EQ(UserCountMismatches(L()), "");
    EXPECT_FALSE(L().Pool->DeferFrees);
}

// The list's walk remembers, channel by channel, the module snapshots it found cleared and
// passes over them when the next snapshot holds the same: every module snapshot must end as
// the snapshots' own walks, one each, leave it. The cases where that memory must not answer:
// a snapshot out of channel order (other channels dropped before one), a repeated channel
// snapshot (cleared against its own channel too) and a snapshot with a gone channel of its own.
TEST_F(SnapshotConvertTest, TheListWalkLeavesEveryModuleSnapshotAsEachSnapshotsOwnWalkDoes) {
    auto run = [&](bool AsList) {
        MakeConsole();
        ReplaceSnapshotList(nullptr);
        tConsoleSnapshot* s1 = Take(nullptr, 100);
        tConsoleSnapshot* s2 = Take(s1, 200);
        tConsoleSnapshot* s3 = Take(s2, 300);
        tConsoleSnapshot* s4 = Take(s3, 400);
        // Shared by all four: 0x0101's (it stays) routes to 0x0107 and a gone channel; gone
        // 0x0104's insert module snapshot routes to each of the three gone channels.
        tModuleSnapshot& kept = *ModuleOf(*s1, 0x0101, 1);
        tModuleSnapshot& dropped = *ModuleOf(*s1, 0x0104, 1);
        for (tConsoleSnapshot* s : {s2, s3, s4}) {
            EXPECT_EQ(ModuleOf(*s, 0x0101, 1), &kept);
            EXPECT_EQ(ModuleOf(*s, 0x0104, 1), &dropped);
        }
        Record(kept, 0, 0).SetValueBits(0x01070000);
        Record(kept, 1, 0).SetValueBits(0x01020100);
        dropped.TypeID = mtInsert;
        dropped.Data.clear();
        for (auto [band, parameter, bits] : {std::tuple{0, 0, 0x01050000u}, {1, 0, 0x01020100u}, {0, 254, 0x01040000u}})
            dropped.AddController(static_cast<uint8_t>(band), mtInsert, Bits(bits), 0, static_cast<uint8_t>(parameter));
        // s2 holds 0x0105 before 0x0104; s3 holds 0x0104 twice; s4 holds 0x0107.
        s2->Move(s2->FindChannelIndex(0x0105), s2->FindChannelIndex(0x0104));
        auto copy = [&](tConsoleSnapshot& s, uint16_t From, uint16_t ID) {
            auto cs = tChannelSnapshot::CreateCopy(&L(), &s, *ChannelOf(s, From), true);
            cs->ChannelID = ID;
            s.AppendChannelSnapshot(std::move(cs));
            s.SortChannelSnapshots();
        };
        copy(*s3, 0x0104, 0x0104);
        copy(*s4, 0x0103, 0x0107);
        std::vector<tModuleSnapshot*> members;
        for (tConsoleSnapshot* s : L())
            for (tChannelSnapshot* cs : *s)
                for (tModuleSnapshot* m : *cs)
                    if (m && m->Pool && std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
        for (uint16_t id : {0x0102, 0x0104, 0x0105}) RemoveChannel(id);

        if (AsList) L().SynchroniseChannels(false);
        else
            for (tConsoleSnapshot* s : L()) s->SynchroniseChannels(false);
        std::vector<uint32_t> bits;
        for (const tModuleSnapshot* m : members)
            for (const tControllerSnapshot& e : m->Data) bits.push_back(e.ValueBits());
        EXPECT_EQ(UserCountMismatches(L()), "");
        std::vector<uint32_t> routes{Record(kept, 0, 0).ValueBits(), Record(kept, 1, 0).ValueBits()};
        for (const tControllerSnapshot& e : dropped.Data) routes.push_back(e.ValueBits());
        return std::pair{bits, routes};
    };
    const auto [own, ownRoutes] = run(false);
    // 0x0107 is gone in s4 alone; each of the three routes of the dropped one goes in one of
    // the snapshots (s2, s1, s3).
    EXPECT_EQ(ownRoutes, (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    const auto [list, listRoutes] = run(true);
    EXPECT_EQ(listRoutes, ownRoutes);
    EXPECT_EQ(list, own);
}

// A list of 24 snapshots synchronised with its reading shared out between threads must end
// as the walk in place leaves it: the same stored bytes, the same pool in the same order, the
// same users, After on each in list order. Snapshots that the parts cannot plan (a channel to
// add, channel snapshots out of order) send the list in place from the first of them on.
TEST_F(SnapshotConvertTest, AListSynchronisedInPartsEndsAsTheWalkInPlaceLeavesIt) {
    struct tEnd {
        std::vector<uint8_t> Bytes;
        std::vector<std::vector<uint16_t>> IDs;
        std::vector<int32_t> Members;   // the pool's members' users, in pool order
        std::vector<int32_t> AfterOrder;
        std::vector<uint32_t> Routes;   // of the first snapshot's 0x0101 input
        unsigned Parts = 0;
    };
    enum tCase { Plain, ChannelToAdd, OutOfOrder };
    // The snapshots store when they were taken.
    struct tFixedClock {
        TLocalTimeNowProc Old = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 20, 12, 0, 0, 0}; });
        ~tFixedClock() { SetLocalTimeNowProc(std::move(Old)); }
    } clock;
    auto run = [&](unsigned Parts, tCase Case) {
        MakeConsole();
        ReplaceSnapshotList(nullptr);
        tConsoleSnapshot* previous = nullptr;
        for (int n = 0; n < 24; ++n) {
            // Every few snapshots some values change: runs of snapshots share module snapshots.
            if (n % 5 == 2) SetValue(*Console()->FindChannelID(0x0101)->FindController(1, 0, 1), float(n));
            if (n % 7 == 3) SetValue(*Console()->FindChannelID(0x0104)->FindController(1, 0, 1), float(n));
            previous = Take(n % 6 == 4 ? nullptr : previous, (n + 1) * 100);
            // Routes to the channels that go, in shared and own module snapshots.
            if (n == 0 || n == 9 || n == 15 || n == 17) {
                Record(*ModuleOf(*previous, 0x0101, 1), 0, 0).SetValueBits(0x01020000);
                Record(*ModuleOf(*previous, 0x0101, 1), 1, 0).SetValueBits(0x01040100 + uint32_t(n));
                Record(*ModuleOf(*previous, 0x0104, 1), 0, 0).SetValueBits(0x01020000);
                // Dropped before 0x0104 goes, it keeps its route there; 0x0104 keeps its own to
                // 0x0107, which goes later.
                Record(*ModuleOf(*previous, 0x0102, 1), 0, 0).SetValueBits(0x01040000);
                Record(*ModuleOf(*previous, 0x0104, 1), 1, 0).SetValueBits(0x01070100);
            }
            if (n == 11) {
                int at = ChannelOf(*previous, 0x0103)->FindModuleIndex(1);
                Record(*ChannelOf(*previous, 0x0103)->ReplaceModuleSnapshot(at, true), 1, 0).SetValueBits(0x01070100);
            }
        }
        auto copy = [&](int Snapshot, uint16_t From, uint16_t ID) {
            tConsoleSnapshot& s = *L().Items(Snapshot);
            auto cs = tChannelSnapshot::CreateCopy(&L(), &s, *ChannelOf(s, From), true);
            cs->ChannelID = ID;
            s.AppendChannelSnapshot(std::move(cs));
            s.SortChannelSnapshots();
        };
        // A repeated channel snapshot of a gone channel and of a kept one; a gone channel that
        // only one snapshot holds.
        copy(6, 0x0104, 0x0104);
        copy(13, 0x0101, 0x0101);
        copy(15, 0x0103, 0x0107);
        if (Case == OutOfOrder) L().Items(20)->Move(0, 3);
        RemoveChannel(0x0102);
        RemoveChannel(0x0104);
        if (Case == ChannelToAdd) AddChannel(ctInputs, 0x0106);

        tEnd end;
        SynchroniseInParts(Parts, end);
        for (const tConsoleSnapshot* s : L()) end.IDs.push_back(IDs(*s));
        for (const tModuleSnapshot* m : *L().Pool) end.Members.push_back(m->UserCount());
        for (const tControllerSnapshot& e : ModuleOf(*L().Items(0), 0x0101, 1)->Data) end.Routes.push_back(e.ValueBits());
        EXPECT_EQ(UserCountMismatches(L()), "");
        EXPECT_FALSE(L().Pool->DeferFrees);
        return end;
    };
    for (tCase c : {Plain, ChannelToAdd, OutOfOrder}) {
        SCOPED_TRACE(c);
        const tEnd inPlace = run(1, c);
        EXPECT_EQ(inPlace.Parts, 1u);
        std::vector<int32_t> order(24);
        for (int i = 0; i < 24; ++i) order[size_t(i)] = i;
        EXPECT_EQ(inPlace.AfterOrder, order);
        for (const auto& ids : inPlace.IDs) EXPECT_EQ(ids, ConsoleIDs());
        // The routes to the gone channels went.
        EXPECT_EQ(std::count(inPlace.Routes.begin(), inPlace.Routes.end(), 0x01020000u), 0);
        EXPECT_EQ(std::count(inPlace.Routes.begin(), inPlace.Routes.end(), 0x01040100u), 0);
        for (unsigned parts : {2u, 3u}) {
            SCOPED_TRACE(parts);
            const tEnd split = run(parts, c);
            // Every snapshot lacks the added channel; the snapshots before the one out of order
            // are planned.
            EXPECT_EQ(split.Parts, c == ChannelToAdd ? 1u : parts);
            EXPECT_EQ(split.Bytes, inPlace.Bytes);
            EXPECT_EQ(split.IDs, inPlace.IDs);
            EXPECT_EQ(split.Members, inPlace.Members);
            EXPECT_EQ(split.AfterOrder, inPlace.AfterOrder);
            EXPECT_EQ(split.Routes, inPlace.Routes);
        }
    }
}

// Wherever the first snapshot that the parts cannot plan lies (first, last, at the start or end
// of a run of snapshots a part plans), the snapshots before it are taken from their plans and
// the rest walked in place: the list ends as the walk in place leaves it, After on each in
// list order.
TEST_F(SnapshotConvertTest, AListGoesOnInPlaceFromTheFirstSnapshotThePartsCannotPlan) {
    struct tFixedClock {
        TLocalTimeNowProc Old = SetLocalTimeNowProc([] { return TLocalTime{2026, 12, 20, 12, 0, 0, 0}; });
        ~tFixedClock() { SetLocalTimeNowProc(std::move(Old)); }
    } clock;
    constexpr int Snapshots = 40;
    struct tEnd {
        std::vector<uint8_t> Bytes;
        std::vector<int32_t> Members;
        std::vector<int32_t> AfterOrder;
        unsigned Parts = 0;
    };
    auto run = [&](unsigned Parts, int OutOfOrder) {
        MakeConsole();
        ReplaceSnapshotList(nullptr);
        tConsoleSnapshot* previous = nullptr;
        for (int n = 0; n < Snapshots; ++n) {
            if (n % 3 == 1) SetValue(*Console()->FindChannelID(0x0101)->FindController(1, 0, 1), float(n));
            previous = Take(n % 9 == 5 ? nullptr : previous, (n + 1) * 100);
            if (n % 4 == 0) {
                // Routes to a channel that goes, in a member later snapshots share.
                Record(*ModuleOf(*previous, 0x0101, 1), 0, 0).SetValueBits(0x01020000);
                Record(*ModuleOf(*previous, 0x0103, 1), 1, 0).SetValueBits(0x01040100 + uint32_t(n));
            }
        }
        if (OutOfOrder >= 0) L().Items(OutOfOrder)->Move(0, 2);
        RemoveChannel(0x0102);
        RemoveChannel(0x0104);
        tEnd end;
        SynchroniseInParts(Parts, end);
        for (const tModuleSnapshot* m : *L().Pool) end.Members.push_back(m->UserCount());
        EXPECT_EQ(UserCountMismatches(L()), "");
        for (const tConsoleSnapshot* s : L()) EXPECT_EQ(IDs(*s), ConsoleIDs());
        return end;
    };
    std::vector<int32_t> order(Snapshots);
    for (int i = 0; i < Snapshots; ++i) order[size_t(i)] = i;
    for (int outOfOrder : {-1, 0, 1, 7, 8, 23, Snapshots - 1}) {
        SCOPED_TRACE(outOfOrder);
        const tEnd inPlace = run(1, outOfOrder);
        EXPECT_EQ(inPlace.AfterOrder, order);
        for (unsigned parts : {2u, 4u}) {
            SCOPED_TRACE(parts);
            const tEnd split = run(parts, outOfOrder);
            EXPECT_EQ(split.Parts, outOfOrder == 0 ? 1u : parts);
            EXPECT_EQ(split.Bytes, inPlace.Bytes);
            EXPECT_EQ(split.Members, inPlace.Members);
            EXPECT_EQ(split.AfterOrder, order);
        }
    }
}

// The drops of a list walked in parts count their users gone once the walk ends, also where it
// ends with a failure part way (here thrown by After): every member's count then is the
// handles that hold it, and a walk after it counts as it goes again.
TEST_F(SnapshotConvertTest, AWalkInPartsThatFailsPartWayLeavesEveryMembersUsersCounted) {
    constexpr int Snapshots = 32;
    struct tPartsBack {
        ~tPartsBack() { SetChannelSyncParts(0); }
    } back;
    for (unsigned parts : {2u, 4u}) {
        for (int failAt : {0, 9, Snapshots - 1}) {
            SCOPED_TRACE(testing::Message() << parts << " parts, failing at " << failAt);
            MakeConsole();
            ReplaceSnapshotList(nullptr);
            tConsoleSnapshot* previous = nullptr;
            for (int n = 0; n < Snapshots; ++n) {
                if (n % 3 == 1) SetValue(*Console()->FindChannelID(0x0101)->FindController(1, 0, 1), float(n));
                previous = Take(n % 7 == 5 ? nullptr : previous, (n + 1) * 100);
            }
            RemoveChannel(0x0102);
            SetChannelSyncParts(parts);
            EXPECT_THROW(L().SynchroniseChannels(false, {}, [&](tConsoleSnapshot& s) {
                if (L().IndexOf(&s) == failAt) throw EListError("List index out of bounds");
            }),
                         EListError);
            EXPECT_EQ(UserCountMismatches(L()), "");
            EXPECT_FALSE(L().Pool->DeferFrees);
            // The rest dropped in place, counted as they go.
            SetChannelSyncParts(1);
            L().SynchroniseChannels(false, {});
            EXPECT_EQ(UserCountMismatches(L()), "");
            for (const tConsoleSnapshot* s : L()) EXPECT_EQ(IDs(*s), ConsoleIDs());
        }
    }
}

// Every snapshot is read once, each part reading a run of snapshots one after another, and
// a failure on a part's thread reaches the caller with its message.
TEST_F(SnapshotConvertTest, SnapshotsReadInPartsAreReadOnceEachInRunsAndAFailureReachesTheCaller) {
    tConsoleSnapshot* previous = nullptr;
    for (int n = 0; n < 40; ++n) previous = Take(previous, (n + 1) * 100);
    struct tPartsBack {
        ~tPartsBack() { SetChannelSyncParts(0); }
    } back;
    for (unsigned asked : {1u, 2u, 3u}) {
        SCOPED_TRACE(asked);
        SetChannelSyncParts(asked);
        std::vector<std::vector<int32_t>> read(3);
        const unsigned parts = ReadSnapshotsInParts(L(), 3, [&](unsigned Part, const tConsoleSnapshot& s) {
            read.at(Part).push_back(L().IndexOf(&s));
        });
        EXPECT_EQ(parts, asked);
        std::vector<int32_t> all;
        for (unsigned p = 0; p < 3; ++p) {
            if (p >= parts) { EXPECT_TRUE(read[p].empty()); }
            all.insert(all.end(), read[p].begin(), read[p].end());
        }
        std::vector<int32_t> order(40);
        for (int i = 0; i < 40; ++i) order[size_t(i)] = i;
        EXPECT_EQ(all, order);

        const auto failing = [&](unsigned, const tConsoleSnapshot& s) {
            if (L().IndexOf(&s) == 33) throw EListError("List index out of bounds (33)");
        };
        try {
            ReadSnapshotsInParts(L(), 3, failing);
            ADD_FAILURE() << "no failure";
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), "List index out of bounds (33)");
        }
    }
    SetChannelSyncParts(0);
    // A short list is read in place.
    ReplaceSnapshotList(nullptr);
    for (int n = 0; n < 10; ++n) Take(nullptr, (n + 1) * 100);
    EXPECT_EQ(ReadSnapshotsInParts(L(), 3, [](unsigned, const tConsoleSnapshot&) {}), 1u);
}

// A snapshot is in line with the console when it holds each channel once, in ID order, and
// nothing else; the list passes over the snapshots marked so and synchronises the others.
TEST_F(SnapshotConvertTest, SnapshotsInLineWithTheConsoleArePassedOverAndTheOthersSynchronised) {
    const std::vector<uint16_t> ids = ConsoleIDs();
    ASSERT_GT(ids.size(), 3u);
    const tChannelLine line(*Console());
    auto with = [&](auto Change) {
        std::vector<uint16_t> v = ids;
        Change(v);
        return v;
    };
    EXPECT_TRUE(line.InLine(ids));
    EXPECT_FALSE(line.InLine(with([](auto& v) { v.pop_back(); })));
    EXPECT_FALSE(line.InLine(with([](auto& v) { v.push_back(0x0107); })));
    EXPECT_FALSE(line.InLine(with([](auto& v) { v[2] = v[1]; })));
    EXPECT_FALSE(line.InLine(with([](auto& v) { std::swap(v[1], v[2]); })));
    EXPECT_FALSE(line.InLine(with([](auto& v) { v[1] = 0x0107; })));

    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    for (tConsoleSnapshot* s : {s1, s2}) {
        auto cs = tChannelSnapshot::CreateCopy(&L(), s, *ChannelOf(*s, 0x0101), true);
        cs->ChannelID = 0x0107;
        s->AppendChannelSnapshot(std::move(cs));
        s->SortChannelSnapshots();
    }
    // Marked in line (wrongly, to show it is passed over), s1 keeps its extra channel snapshot.
    L().SynchroniseChannels(std::vector<bool>{true, false});
    EXPECT_NE(ChannelOf(*s1, 0x0107), nullptr);
    EXPECT_EQ(IDs(*s2), ids);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotConvertTest, ARepeatedChannelSnapshotGoesWithoutClearingRoutesAndExcludedTypesStay) {
    tConsoleSnapshot& s = *Take(nullptr, 100);
    Record(*ModuleOf(s, 0x0101, 1), 0, 0).SetValueBits(0x01020000);
    // A second channel snapshot of 0x0102, one of a control group the console lacks, and a
    // repeated one of a control group.
    auto copy = [&](uint16_t from, uint16_t id) {
        auto cs = tChannelSnapshot::CreateCopy(&L(), &s, *ChannelOf(s, from), true);
        cs->ChannelID = id;
        tChannelSnapshot* p = cs.get();
        s.AppendChannelSnapshot(std::move(cs));
        return p;
    };
    tChannelSnapshot* firstOf0102 = ChannelOf(s, 0x0102);
    copy(0x0102, 0x0102);
    copy(0x0A00, 0x0A05);
    copy(0x0A00, 0x0A00);

    s.SynchroniseChannels(false, ChannelTypes({ctControlGroups}));
    std::vector<uint16_t> expected = ConsoleIDs();
    expected.push_back(0x0A00);
    expected.push_back(0x0A05);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(IDs(s), expected);
    EXPECT_EQ(ChannelOf(s, 0x0102), firstOf0102);
    EXPECT_EQ(Record(*ModuleOf(s, 0x0101, 1), 0, 0).ValueBits(), 0x01020000u);

    s.SynchroniseChannels(false);
    EXPECT_EQ(IDs(s), ConsoleIDs());
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotConvertTest, AChannelAddedToTheConsoleTakesTheNearestEarlierSnapshotsValues) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tConsoleSnapshot* s3 = Take(s2, 300);
    tChannel& added = AddChannel(ctInputs, 0x0106);
    float v = 500;
    for (tModule* m : added)
        for (tController* c : *m) c->Value = c->OutputValue = v++;

    // In list order: the first from the console, the later ones share what the one before has.
    s1->SynchroniseChannels(false);
    tChannelSnapshot* c1 = ChannelOf(*s1, 0x0106);
    ASSERT_NE(c1, nullptr);
    ASSERT_EQ(c1->Count(), 3);
    EXPECT_EQ(c1->Items(0)->Data[0].Value, 500);
    EXPECT_EQ(c1->OwnerSnapshot, s1);
    // A later change of the console does not reach the later snapshots.
    added.FindController(1, 0, 1)->Value = 9;
    s3->SynchroniseChannels(false);
    s2->SynchroniseChannels(false);
    for (tConsoleSnapshot* s : {s2, s3}) {
        tChannelSnapshot* c = ChannelOf(*s, 0x0106);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->OwnerSnapshot, s);
        EXPECT_EQ(std::vector<tModuleSnapshot*>(c->begin(), c->end()), std::vector<tModuleSnapshot*>(c1->begin(), c1->end()));
        EXPECT_EQ(IDs(*s), ConsoleIDs());
    }
    EXPECT_EQ(c1->Items(0)->UserCount(), 3);

    // A snapshot outside the list (the session snapshot) takes the console's values, its own.
    auto session = tConsoleSnapshot::Create(&L(), nullptr, 0, false, true, true, false);
    session->FreeItem(ChannelOf(*session, 0x0106));
    session->SynchroniseChannels(false);
    tChannelSnapshot* own = ChannelOf(*session, 0x0106);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->OwnModuleSnapshots);
    EXPECT_EQ(own->Items(0)->Pool, nullptr);
    EXPECT_EQ(own->Items(0)->Data[0].Value, 9);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotConvertTest, ACopiedSnapshotAskedToSynchroniseFollowsTheConsole) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    AddChannel(ctInputs, 0x0106);
    RemoveChannel(0x0102);
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync);
        auto copy = tConsoleSnapshot::Create(&L(), s1, 200, false, false, false, sync);
        EXPECT_EQ(copy->FindChannelIndex(0x0106) >= 0, sync);
        EXPECT_EQ(copy->FindChannelIndex(0x0102) < 0, sync);
        if (sync) {
            EXPECT_EQ(IDs(*copy), ConsoleIDs());
        }
    }
}

TEST_F(SnapshotConvertTest, AnAddedAuxGivesEveryPooledAuxSendItsSendRecords) {
    Factory.Types[1] = std::string("\x01\x0c\x02", 3);
    auto& level = Defs.Controller(1);
    auto& pan = Defs.Controller(3, 0, 1, 0.5f);
    for (uint8_t aux = 0; aux < 3; ++aux) Defs.Module(2, aux, {&level, &pan});
    MakeConsole();
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    // A session snapshot's own aux send is not the pool's.
    auto session = tConsoleSnapshot::Create(&L(), nullptr, 0, false, true, true, false);
    tModuleSnapshot& ownSend = *ModuleOf(*session, 0x0101, 2);
    // The new aux 0x0502; the inputs get its send as the console would give it.
    AddChannel(ctAuxOutputs, 0x0502);
    for (tGroup* g : *Console())
        if (g->ID == ctInputs)
            for (tChannel* ch : *g) {
                auto m = std::make_unique<tModule>(ch, MakeControlID(ctInputs, static_cast<uint8_t>(ch->DataRec.ID), 2, 2, 0));
                ch->Add(std::move(m));
            }
    tModuleSnapshot& send = *ModuleOf(*s1, 0x0101, 2);
    ASSERT_EQ(send.nControls(), 4);

    s2->SynchroniseChannels(false);
    ASSERT_NE(ChannelOf(*s2, 0x0502), nullptr);
    ASSERT_EQ(send.nControls(), 6);
    EXPECT_EQ(send.Data[4].BandID, 2);
    EXPECT_EQ(send.Data[4].ParameterID, 1);
    EXPECT_EQ(send.Data[5].Value, 0.5f);   // the default
    EXPECT_EQ(ModuleOf(*s1, 0x0100, 2)->nControls(), 6);
    EXPECT_EQ(ownSend.nControls(), 4);
    EXPECT_EQ(ChannelOf(*s1, 0x0502), nullptr);
}

TEST_F(SnapshotConvertTest, AModuleTypeOfAChannelTypeGetsTheRecordsOfItsFirstChannel) {
    MakeConsole();
    tConsoleSnapshot* s = Take(nullptr, 100);
    // The EQ of the inputs loses its band-1 records in every input channel snapshot.
    for (tChannelSnapshot* cs : *s)
        for (tModuleSnapshot* m : *cs)
            if (m->TypeID == 4) std::erase_if(m->Data, [](const tControllerSnapshot& r) { return r.BandID == 1; });
    s->SynchroniseModules(ctAuxOutputs, 4);   // no EQ there: nothing
    EXPECT_EQ(ModuleOf(*s, 0x0101, 4)->nControls(), 2);
    s->SynchroniseModules(ctInputs, 4);
    for (uint16_t id : {0x0100, 0x0101, 0x0105}) {
        tModuleSnapshot& eq = *ModuleOf(*s, id, 4);
        ASSERT_EQ(eq.nControls(), 4) << id;
        EXPECT_EQ(eq.Data[2].BandID, 1);
        EXPECT_EQ(eq.Data[2].ParameterID, 3);
    }
}

TEST_F(SnapshotConvertTest, ABussChannelTakesItsOwnersValuesWithTheRoutesMovedOnToItsLeg) {
    Factory.Types[5] = std::string("\x0b\x0c\x08", 3);
    auto& send = Defs.Controller(0, 0, 2);
    auto& sendRight = Defs.Controller(0, 1, 2);
    auto& insertTo = Defs.Controller(254, 1, 2);
    Defs.Module(8, 0, {&send, &sendRight, &insertTo});
    Session().ConsoleType = 14;
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2, 2}, .Auxes = {1, 1}, .Groups = {}}));
    ReplaceSnapshotList(nullptr);
    const tGroup& busses = *Console()->FindGroup(ctBusses);
    ASSERT_EQ(busses.Count(), 1);
    const uint16_t buss = busses.Items(0)->DataRec.ID;
    const uint16_t owner = busses.Items(0)->DataRec.BussID;
    ASSERT_EQ(owner >> 8, ctAuxOutputs);
    AddChannel(ctFX, 0x0E00, 2);   // a stereo effect
    ASSERT_EQ(Console()->FindChannelID(0x0102)->DataRec.StereoMode, 2);

    tConsoleSnapshot& s = *Take(nullptr, 100);
    // The effect's source routes (band 1).
    tModuleSnapshot& fx = *ChannelOf(s, 0x0E00)->AppendNew(MadeModuleSnapshot(21, 0, 0));
    fx.AddController(1, 21, 0, 0, 0);
    // The owner's insert: send to the stereo input 0x0102, its second send unrouted, its
    // return from the effect; the insert out of recall; a buss trim value.
    tModuleSnapshot& P = *ModuleOf(s, owner, 8);
    Record(P, 0, 0) = {0, 8, 0, 1, Bits(0x01020000)};
    Record(P, 1, 0) = {0, 8, 1, 0, 0};
    Record(P, 1, 254) = {254, 8, 1, 6, Bits(0x0E000000)};
    P.ScopeFlags = 4;
    P.CrossfadeTime = 300;
    Record(*ModuleOf(s, owner, 11), 0, 1).Value = 42;
    s.FreeItem(ChannelOf(s, buss));

    s.SynchroniseChannels(false);
    tModuleSnapshot& B = *ModuleOf(s, buss, 8);
    EXPECT_NE(&B, &P);
    EXPECT_EQ(Record(B, 0, 0).ValueBits(), 0x01020100u);   // the input's second leg
    EXPECT_EQ(Record(B, 0, 0).Flags, 1);
    EXPECT_EQ(Record(B, 1, 0).ValueBits(), 0u);
    EXPECT_EQ(Record(B, 1, 254).ValueBits(), 0x0E000100u);
    EXPECT_EQ(Record(B, 1, 254).Flags, 6);
    EXPECT_EQ(B.ScopeFlags, 4);
    EXPECT_EQ(B.CrossfadeTime, 300);
    EXPECT_EQ(Record(*ModuleOf(s, buss, 11), 0, 1).Value, 42);
    // The effect's source route of that leg points back at the buss channel's insert (5: band 1).
    EXPECT_EQ(Record(fx, 1, 0).ValueBits(), (static_cast<uint32_t>(buss) << 16) + 5);

    // An existing buss channel snapshot takes its owner's values only when asked to.
    Record(*ModuleOf(s, owner, 11), 0, 1).Value = 43;
    s.SynchroniseChannels(false);
    EXPECT_EQ(Record(*ModuleOf(s, buss, 11), 0, 1).Value, 42);
    s.SynchroniseChannels(true);
    EXPECT_EQ(Record(*ModuleOf(s, buss, 11), 0, 1).Value, 43);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotConvertTest, ABussRefreshCopiesAModuleSnapshotOtherSnapshotsShare) {
    Session().ConsoleType = 14;
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Auxes = {1, 1}, .Groups = {}}));
    ReplaceSnapshotList(nullptr);
    const tGroup& busses = *Console()->FindGroup(ctBusses);
    ASSERT_EQ(busses.Count(), 1);
    const uint16_t buss = busses.Items(0)->DataRec.ID;
    const uint16_t owner = busses.Items(0)->DataRec.BussID;
    tConsoleSnapshot& s1 = *Take(nullptr, 100);
    tConsoleSnapshot& s2 = *Take(&s1, 200);
    tModuleSnapshot* shared = ModuleOf(s1, buss, 11);
    ASSERT_EQ(shared, ModuleOf(s2, buss, 11));
    const std::vector<uint8_t> before = Stored(s2);
    const float kept = Record(*shared, 0, 1).Value;

    s1.SetControllerValue(MakeControlID(static_cast<uint8_t>(owner >> 8), static_cast<uint8_t>(owner & 0xFF), 0, 11, 1),
                          kept + 7, false, false, false);
    s1.SynchroniseChannels(true);
    EXPECT_EQ(Record(*ModuleOf(s1, buss, 11), 0, 1).Value, kept + 7);
    EXPECT_EQ(Record(*ModuleOf(s2, buss, 11), 0, 1).Value, kept);
    EXPECT_EQ(Stored(s2), before);
    EXPECT_EQ(UserCountMismatches(L()), "");
}

// ---- The Theatre fader ----

class TheatreFaderTest : public SnapshotConvertTest {
protected:
    void SetUp() override {
        SnapshotConvertTest::SetUp();
        Factory.Types[1] = std::string("\x01\x0c\x16", 3);
        Factory.Types[5] = std::string("\x0b\x0c\x16", 3);
        Defs.Module(22, 0, {&Defs.Controller(33, 0, 1, -150)});
        MakeConsole();
        for (tGroup* g : *Console()) {
            g->GlobalModuleRecallScope = g->GlobalModuleUpdateScope = 0;
            g->GlobalControllerRecallScope = g->GlobalControllerUpdateScope = tSet256{};
        }
    }
    static tController& FaderOf(uint16_t ID) { return *Console()->FindChannelID(ID)->FindController(12, 0, 33); }
};

TEST_F(TheatreFaderTest, FaderModuleSnapshotsAreSharedWhereTheFaderMuteValuesAreTheSame) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    SetValue(FaderOf(0x0102), -20);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tConsoleSnapshot* s3 = Take(s2, 300);
    L().DeleteModules(TheatreFaderModuleTypes);
    // 0x0103's level is out of recall in every snapshot (one shared Fader-Mute module snapshot).
    tModuleSnapshot& mark = *ModuleOf(*s1, 0x0103, 12);
    ASSERT_EQ(ModuleOf(*s3, 0x0103, 12), &mark);
    mark.Data[0].Flags = 4;
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    IncludeSet256(inputs.GlobalControllerRecallScope, 33);
    tGroup& auxes = *Console()->FindGroup(ctAuxOutputs);
    IncludeSet256(auxes.GlobalControllerRecallScope, 33);
    IncludeSet256(auxes.GlobalControllerUpdateScope, 33);

    L().ConvertToTheatreFaderModules();
    for (uint16_t id : {0x0100, 0x0101, 0x0103, 0x0105, 0x0500}) {
        SCOPED_TRACE(id);
        tModuleSnapshot* T = ModuleOf(*s1, id, 22);
        ASSERT_NE(T, nullptr);
        EXPECT_EQ(ModuleOf(*s2, id, 22), T);
        EXPECT_EQ(ModuleOf(*s3, id, 22), T);
        const tModuleSnapshot& F = *ModuleOf(*s1, id, 12);
        EXPECT_EQ(T->Data[0].Value, F.Data[0].Value);
        EXPECT_EQ(T->Name.str(), F.Name.str());
        EXPECT_EQ(T->Pool, L().Pool.get());
        EXPECT_EQ(T->ScopeFlags, id == 0x0103 ? 4 : 0);
    }
    // The channel whose level changed: the first snapshot's own, the later two share theirs.
    tModuleSnapshot* T1 = ModuleOf(*s1, 0x0102, 22);
    tModuleSnapshot* T2 = ModuleOf(*s2, 0x0102, 22);
    ASSERT_NE(T2, T1);
    EXPECT_EQ(ModuleOf(*s3, 0x0102, 22), T2);
    EXPECT_NE(T1->Data[0].Value, -20);
    EXPECT_EQ(T2->Data[0].Value, -20);
    EXPECT_EQ(UserCountMismatches(L()), "");
    // The groups' module scopes follow the fader's parameter scope.
    EXPECT_EQ(inputs.GlobalModuleRecallScope, 1u << 22);
    EXPECT_EQ(inputs.GlobalModuleUpdateScope, 0u);
    EXPECT_EQ(auxes.GlobalModuleRecallScope, 1u << 22);
    EXPECT_EQ(auxes.GlobalModuleUpdateScope, 1u << 22);
}

TEST_F(TheatreFaderTest, AChannelWithoutAFaderMuteInTheFirstSnapshotIsPassedOver) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    L().DeleteModules(TheatreFaderModuleTypes);
    ChannelOf(*s1, 0x0103)->Delete(ChannelOf(*s1, 0x0103)->FindModuleIndex(12));
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    IncludeSet256(inputs.GlobalControllerRecallScope, 33);
    L().ConvertToTheatreFaderModules();
    // Only 0x0103 has nothing to convert: the channels after it are converted too.
    EXPECT_EQ(inputs.GlobalModuleRecallScope, 1u << 22);
    for (uint16_t id : {0x0100, 0x0102, 0x0104, 0x0105, 0x0500, 0x0600, 0x1000})
        EXPECT_NE(ModuleOf(*s2, id, 22), nullptr) << id;
    EXPECT_EQ(ModuleOf(*s2, 0x0103, 22), nullptr);

    // An empty list changes only the groups' scopes.
    ReplaceSnapshotList(nullptr);
    tGroup& auxes = *Console()->FindGroup(ctAuxOutputs);
    IncludeSet256(auxes.GlobalControllerUpdateScope, 33);
    L().ConvertToTheatreFaderModules();
    EXPECT_EQ(auxes.GlobalModuleUpdateScope, 1u << 22);
}

TEST_F(TheatreFaderTest, TheSessionSnapshotGetsFaderModuleSnapshotsOfItsOwn) {
    SetValue(FaderOf(0x0101), -7);
    auto session = tConsoleSnapshot::Create(&L(), nullptr, 0, false, true, true, false);
    session->DeleteModules(TheatreFaderModuleTypes);
    tModuleSnapshot& F = *ModuleOf(*session, 0x0101, 12);
    F.Data[0].Flags = 4;
    F.ScopeFlags = 2;
    F.CrossfadeTime = 120;
    ChannelOf(*session, 0x0500)->Delete(ChannelOf(*session, 0x0500)->FindModuleIndex(12));

    session->ConvertToTheatreFaderModules();
    tModuleSnapshot* T = ModuleOf(*session, 0x0101, 22);
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->Pool, nullptr);
    EXPECT_EQ(T->Data[0].Value, -7);
    EXPECT_EQ(T->ScopeFlags, 2);   // the level record's marks are not merged here
    EXPECT_EQ(T->CrossfadeTime, 120);
    EXPECT_EQ(ModuleOf(*session, 0x0105, 22) != nullptr, true);
    // The aux without a Fader-Mute is passed over; the channels after it are converted.
    EXPECT_EQ(ModuleOf(*session, 0x0500, 22), nullptr);
    EXPECT_NE(ModuleOf(*session, 0x0600, 22), nullptr);
    EXPECT_EQ(L().Pool->Count(), 0);
}

// ---- Plug-in rack names ----

TEST_F(SnapshotConvertTest, ThePlugInRackSocketsTakeTheirTitlesFromTheConsole) {
    Rack(1).Kind = IOServices().PluginRackKind;
    Rack(1).StreamCode = 8;
    MakeConsole();
    const uint8_t in = InputPortOfRack(1), out = OutputPortOfRack(1);
    ASSERT_EQ(Console()->FindGroup(in)->Count(), 8);
    tConsoleSnapshot& s = *Take(nullptr, 100);
    for (uint8_t port : {in, out})
        for (tChannel* ch : *Console()->FindGroup(port)) ch->DataRec.Title = "Plug " + std::to_string(ch->DataRec.ID & 0xFF);
    // A socket the console lacks keeps its title; the outputs lack their first socket's snapshot.
    auto extra = tChannelSnapshot::CreateCopy(&L(), &s, *ChannelOf(s, static_cast<uint16_t>(in << 8)), true);
    extra->ChannelID = static_cast<uint16_t>((in << 8) + 9);
    extra->ChannelTitle = "Spare";
    s.Add(std::move(extra));
    s.FreeItem(ChannelOf(s, static_cast<uint16_t>(out << 8)));
    const std::string outTitle = ChannelOf(s, static_cast<uint16_t>((out << 8) + 1))->ChannelTitle.str();

    s.ReplaceWavesNames();
    EXPECT_EQ(ChannelOf(s, static_cast<uint16_t>(in << 8))->ChannelTitle.str(), "Plug 0");
    EXPECT_EQ(ChannelOf(s, static_cast<uint16_t>((in << 8) + 7))->ChannelTitle.str(), "Plug 7");
    EXPECT_EQ(ChannelOf(s, static_cast<uint16_t>((in << 8) + 9))->ChannelTitle.str(), "Spare");
    EXPECT_EQ(ChannelOf(s, static_cast<uint16_t>((out << 8) + 1))->ChannelTitle.str(), outTitle);

    // Without a plug-in rack nothing changes.
    Rack(1).Kind = 2;
    ChannelOf(s, static_cast<uint16_t>(in << 8))->ChannelTitle = "Mine";
    s.ReplaceWavesNames();
    EXPECT_EQ(ChannelOf(s, static_cast<uint16_t>(in << 8))->ChannelTitle.str(), "Mine");
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotConvertTest
