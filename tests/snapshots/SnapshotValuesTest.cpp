// Values, scope changes and lookups of module and channel snapshots.
#include <gtest/gtest.h>

#include <bit>

#include "tests/snapshots/SnapshotTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotValuesTest {

namespace {

namespace snaptest {
using namespace ::zx::snaptest;

tControlID CID(uint8_t Module, uint8_t Band, uint8_t Parameter, uint16_t Channel = 0x0101) {
    tControlID id;
    id.Module = Module;
    id.Band = Band;
    id.Parameter = Parameter;
    id.Channel = static_cast<uint8_t>(Channel & 0xFF);
    id.ChannelType = static_cast<uint8_t>(Channel >> 8);
    return id;
}

class SnapshotValuesTest : public SnapshotListFixture {
protected:
    // A module snapshot of the type with one record per (band, parameter), values 1, 2, ...
    static std::unique_ptr<tModuleSnapshot> Module(int32_t Type, const std::vector<std::pair<uint8_t, uint8_t>>& Records,
                                                   tListItem* Player = nullptr) {
        auto m = std::make_unique<tModuleSnapshot>();
        m->TypeID = Type;
        m->Player = Player;
        float v = 1.0f;
        for (auto [band, parameter] : Records) m->AddController(band, static_cast<uint8_t>(Type), v++, 0, parameter);
        return m;
    }
    // A channel snapshot that owns its module snapshots.
    std::unique_ptr<tChannelSnapshot> OwnChannel(uint16_t ID) {
        auto cs = std::make_unique<tChannelSnapshot>(&L(), nullptr, true, 4);
        cs->ChannelID = ID;
        return cs;
    }
};

TEST_F(SnapshotValuesTest, ValuesAndScopesOfPresentAndAbsentRecords) {
    auto m = Module(4, {{1, 3}, {1, 4}});
    m->Data[1].Flags = 0x06;
    EXPECT_EQ(m->nControls(), 2);
    EXPECT_EQ(m->FindControllerIndex(1, 4, 4), 1);
    EXPECT_EQ(m->GetControllerValue(CID(4, 1, 4)), 2.0f);
    EXPECT_EQ(m->GetControllerScope(CID(4, 1, 4)), 0x06);
    // Another band, module or parameter is absent.
    for (const tControlID& id : {CID(4, 0, 4), CID(5, 1, 4), CID(4, 1, 5)}) {
        EXPECT_EQ(m->GetControllerValue(id), 0.0f);
        EXPECT_EQ(m->GetControllerScope(id), 0);
        m->SetControllerValue(id, 9.0f, true);
    }
    EXPECT_EQ(m->nControls(), 2);
    EXPECT_EQ(m->Data[0].Value, 1.0f);
    EXPECT_EQ(m->Data[0].Flags, 0);
    // The channel snapshot reads through the module snapshot of the type.
    auto cs = OwnChannel(0x0101);
    cs->AppendNew(std::move(m));
    EXPECT_EQ(cs->GetControllerValue(CID(4, 1, 4)), 2.0f);
    EXPECT_EQ(cs->GetControllerValue(CID(12, 0, 33)), 0.0f);
}

TEST_F(SnapshotValuesTest, ALocalEQValueMarksTheLinkedParametersOfItsBandOnly) {
    // Bands 1 and 2 with linked parameters 3, 4, 125 and the unlinked 20.
    const std::vector<std::pair<uint8_t, uint8_t>> records{{1, 3}, {1, 4}, {1, 125}, {1, 20},
                                                           {2, 3}, {2, 4}, {2, 125}, {2, 20}};
    struct tCase {
        int32_t Type;
        uint8_t Parameter;
        bool DontInherit;
        uint8_t LocalMask;   // bit i: record i is marked local
    } cases[] = {
        {4, 3, true, 0x70},    // EQ gain in band 2: 3, 4 and 125 of band 2
        {28, 125, true, 0x70}, // Tamblor EQ likewise
        {4, 20, true, 0x80},   // an unlinked parameter: itself only
        {5, 3, true, 0x10},    // not an EQ: itself only
        {4, 3, false, 0x00},   // a value that stays inherited marks nothing
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Type << "/" << int(c.Parameter) << "/" << c.DontInherit);
        auto m = Module(c.Type, records);
        m->SetControllerValue(CID(static_cast<uint8_t>(c.Type), 2, c.Parameter), -4.0f, c.DontInherit);
        EXPECT_EQ(m->GetControllerValue(CID(static_cast<uint8_t>(c.Type), 2, c.Parameter)), -4.0f);
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(m->Data[i].Flags, (c.LocalMask >> i) & 1) << i;
    }
}

TEST_F(SnapshotValuesTest, InheritanceTestsLookAtTheLocalBit) {
    auto m = Module(4, {{0, 3}, {0, 4}, {1, 5}});
    EXPECT_TRUE(m->ControllersInherited(0));
    EXPECT_TRUE(m->ControllersInherited(3));
    EXPECT_TRUE(m->ControllersInherited(9));        // no record
    m->Data[0].Flags = 0x06;                        // out of scope, still inherited
    EXPECT_TRUE(m->ControllersInherited(3));
    m->Data[2].Flags = csLocalValue;                // band 1: only the whole-module test sees it
    EXPECT_TRUE(m->ControllersInherited(5));
    EXPECT_FALSE(m->ControllersInherited(0));
    m->Data[0].Flags = csLocalValue;
    EXPECT_FALSE(m->ControllersInherited(3));
    EXPECT_TRUE(m->ControllersInherited(4));
}

TEST_F(SnapshotValuesTest, TheModuleSubTypeIsReadFromTheStoredValues) {
    auto dyn = Module(5, {{3, 11}, {0, 58}});
    dyn->Data[0].Value = 2.5f;    // rounds to even
    dyn->Data[1].Value = 6.6f;
    auto fx = Module(21, {{0, 128}});
    fx->Data[0].Value = 3.4f;
    auto tamblor = Module(29, {{0, 11}});
    tamblor->Data[0].Value = 1.5f;
    struct tCase {
        const tModuleSnapshot* M;
        tControlID ID;
        int32_t Expected;
    } cases[] = {
        {dyn.get(), CID(5, 3, 1), 2},  {dyn.get(), CID(5, 0, 22), 2}, {dyn.get(), CID(5, 1, 55), 2},
        {dyn.get(), CID(5, 2, 5), 2},  {dyn.get(), CID(5, 2, 6), 7},  {dyn.get(), CID(5, 0, 5), 7},
        {fx.get(), CID(21, 1, 1), 3},  {fx.get(), CID(31, 0, 1), 0},  // no record of module 31
        {tamblor.get(), CID(29, 0, 4), 2}, {dyn.get(), CID(4, 0, 1), -1},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(c.M->ModuleSubType(c.ID), c.Expected) << int(c.ID.Module) << "/" << int(c.ID.Band) << "/"
                                                        << int(c.ID.Parameter);
}

TEST_F(SnapshotValuesTest, HashTotalsAddFieldsCharacterCodesAndValueBitsWithWrapAround) {
    auto m = Module(4, {{0, 3}, {1, 4}});
    m->ScopeFlags = 0x04;
    m->CrossfadeTime = 300;
    m->Data[0].Value = -1.0f;   // bits BF800000
    m->Data[0].Flags = 0x02;
    m->Data[1].Value = -2.0f;   // bits C0000000: the sum passes 2^32
    const uint32_t expected = 4u + 2u + 4u + 300u + 0xBF800000u + 2u + 0xC0000000u;
    EXPECT_EQ(m->GetHashTotal(), static_cast<int32_t>(expected));

    auto cs = OwnChannel(0x0102);
    cs->ChannelTitle = "A\xE9";   // character codes are unsigned
    cs->AppendNew(std::move(m));
    EXPECT_EQ(cs->GetHashTotal(), static_cast<int32_t>(0x0102u + 65u + 233u + expected));
}

TEST_F(SnapshotValuesTest, OneModuleSnapshotIsChosenPerRunOfModuleTypes) {
    tListItem* p1 = Lists.Make(tRefList::Players);
    tListItem* p2 = Lists.Make(tRefList::Players);
    auto cs = OwnChannel(0x0101);
    // 0: input; 1-3: EQ of p2, of all, of p1; 4-5: fader of p2, of p2; 6: delay of all.
    cs->AppendNew(Module(1, {}));
    cs->AppendNew(Module(4, {}, p2));
    cs->AppendNew(Module(4, {}));
    cs->AppendNew(Module(4, {}, p1));
    cs->AppendNew(Module(12, {}, p2));
    cs->AppendNew(Module(12, {}, p2));
    cs->AppendNew(Module(9, {}));
    struct tCase {
        int From;
        tListItem* Player;
        int Expected;
    } cases[] = {
        {-1, nullptr, 0},  // the first run, its first member has no player
        {-1, p1, 0},       // nothing of p1 in the input run: the first position
        {0, p1, 3},        // the EQ run: p1's own
        {0, p2, 1},        // at the first position
        {0, nullptr, 2},   // the one without a player
        {2, p1, 4},        // from inside the EQ run, the fader run; no p1, none common: its start
        {1, p2, 4},
        {4, p1, 6},
        {6, p1, 7},        // past the end
    };
    for (const tCase& c : cases) EXPECT_EQ(cs->FindNextModuleSnapshotIndex(c.From, c.Player), c.Expected) << c.From;
    // The current player's module snapshot of a type, else the first.
    cs->CurrentPlayer = p1;
    EXPECT_EQ(cs->FindModuleIndex(4), 3);
    EXPECT_EQ(cs->FindModuleIndex(12), 4);
    EXPECT_EQ(cs->FindModuleIndex(13), -1);
}

TEST_F(SnapshotValuesTest, BrandedProcessingFollowsTheScopeOfItsStandardModuleType) {
    auto input = OwnChannel(0x0401);
    auto aux = OwnChannel(0x0501);
    struct tCase {
        const tChannelSnapshot* CS;
        uint8_t Scope, Snapshot, Expected;
    } cases[] = {
        {input.get(), 1, 26, 1}, {aux.get(), 11, 26, 11}, {input.get(), 7, 27, 7}, {input.get(), 4, 28, 4},
        {input.get(), 5, 29, 5}, {input.get(), 5, 30, 5}, {input.get(), 4, 4, 4},  {input.get(), 4, 31, 31},
        {input.get(), 26, 26, 26}, {input.get(), 30, 28, 28},   // a branded scope is its own
    };
    for (const tCase& c : cases)
        EXPECT_EQ(c.CS->ConvertedVantleID(c.Scope, c.Snapshot), c.Expected) << int(c.Scope) << "/" << int(c.Snapshot);
}

TEST_F(SnapshotValuesTest, ARecallScopeChangeOfASharedModuleSnapshotReusesAnIdenticalOneOrCopies) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    Take(s1, 200);
    tConsoleSnapshot* s3 = Take(s1, 300);
    tModuleSnapshot* input = ChannelOf(*s1, 0x0101)->Items(0);
    ASSERT_EQ(input->UserCount(), 3);

    // A fourth snapshot: its own copy out of the recall scope.
    tConsoleSnapshot* s4 = Take(s3, 400);
    ChannelOf(*s4, 0x0101)->ChangeModuleScope(1, scRecall, false, true);
    tModuleSnapshot* out = ChannelOf(*s4, 0x0101)->Items(0);
    EXPECT_NE(out, input);
    EXPECT_EQ(out->ScopeFlags, 1u << scRecall);
    EXPECT_EQ(out->UserCount(), 1);
    EXPECT_EQ(input->UserCount(), 3);

    // The first snapshot's channel is re-pointed to the fourth's instead of copying.
    const int poolSize = L().Pool->Count();
    ChannelOf(*s1, 0x0101)->ChangeModuleScope(1, scRecall, false, true);
    EXPECT_EQ(ChannelOf(*s1, 0x0101)->Items(0), out);
    EXPECT_EQ(out->UserCount(), 2);
    EXPECT_EQ(input->UserCount(), 2);
    EXPECT_EQ(L().Pool->Count(), poolSize);
    // Only the input module of that channel changed.
    EXPECT_EQ(ChannelOf(*s1, 0x0101)->Items(1)->ScopeFlags, 0);

    // The inherit scope never merges: a private copy.
    ChannelOf(*s3, 0x0101)->ChangeModuleScope(1, scInherit, false, true);
    tModuleSnapshot* inherit = ChannelOf(*s3, 0x0101)->Items(0);
    EXPECT_NE(inherit, input);
    EXPECT_EQ(inherit->ScopeFlags, 1u << scInherit);
    EXPECT_EQ(input->UserCount(), 1);

    // A module snapshot with one user is changed in place; back in scope clears the bit.
    ChannelOf(*s3, 0x0101)->ChangeModuleScope(1, scInherit, true, true);
    EXPECT_EQ(ChannelOf(*s3, 0x0101)->Items(0), inherit);
    EXPECT_EQ(inherit->ScopeFlags, 0);
    // Scope IDs above 7 change nothing; module 0 selects every module snapshot.
    ChannelOf(*s3, 0x0102)->ChangeModuleScope(0, 8, false, true);
    for (tModuleSnapshot* m : *ChannelOf(*s3, 0x0102)) EXPECT_EQ(m->ScopeFlags, 0);
    tChannelSnapshot& own = *ChannelOf(*s4, 0x0103);
    for (int i = 0; i < own.Count(); ++i) {
        int at = i;
        own.ReplaceModuleSnapshot(at, true);
    }
    own.ChangeModuleScope(0, scAutoUpdate, false, true);
    for (tModuleSnapshot* m : own) EXPECT_EQ(m->ScopeFlags, 1u << scAutoUpdate);
}

TEST_F(SnapshotValuesTest, ScopeChangesOfPlayerModulesTouchTheCurrentPlayersUnlessAllPlayers) {
    tListItem* p1 = Lists.Make(tRefList::Players);
    tListItem* p2 = Lists.Make(tRefList::Players);
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        auto cs = OwnChannel(0x0101);
        cs->CurrentPlayer = p1;
        cs->AppendNew(Module(1, {{0, 1}}, p2));   // input: not kept per player
        cs->AppendNew(Module(4, {{0, 3}}, p2));   // EQ: kept per player
        cs->AppendNew(Module(4, {{0, 3}}, p1));
        cs->ChangeModuleScope(4, scRecall, false, all);
        cs->ChangeControllerScope(CID(4, 0, 3), scAutoUpdate, false, all);
        cs->ChangeModuleScope(1, scRecall, false, all);
        EXPECT_EQ(cs->Items(0)->ScopeFlags, 1u << scRecall);
        EXPECT_EQ(cs->Items(1)->ScopeFlags, all ? 1u << scRecall : 0u);
        EXPECT_EQ(cs->Items(1)->Data[0].Flags, all ? 1u << scAutoUpdate : 0u);
        EXPECT_EQ(cs->Items(2)->ScopeFlags, 1u << scRecall);
        EXPECT_EQ(cs->Items(2)->Data[0].Flags, 1u << scAutoUpdate);
    }
}

TEST_F(SnapshotValuesTest, AControllerScopeChangeOfAnAuxSendWithParameterZeroChangesThatAuxOnly) {
    auto cs = OwnChannel(0x0101);
    cs->AppendNew(Module(2, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}}));
    cs->AppendNew(Module(4, {{0, 3}, {0, 4}, {1, 3}}));
    cs->ChangeControllerScope(CID(2, 1, 0), scRecall, false, true);
    cs->ChangeControllerScope(CID(2, 2, 2), scAutoUpdate, false, true);
    // Other module types: the parameter in every band.
    cs->ChangeControllerScope(CID(4, 7, 3), scRecall, false, true);
    const uint8_t R = 1u << scRecall, U = 1u << scAutoUpdate;
    const std::vector<uint8_t> aux{R, R, R, 0, U}, eq{R, 0, R};
    for (size_t i = 0; i < aux.size(); ++i) EXPECT_EQ(cs->Items(0)->Data[i].Flags, aux[i]) << i;
    for (size_t i = 0; i < eq.size(); ++i) EXPECT_EQ(cs->Items(1)->Data[i].Flags, eq[i]) << i;
    cs->ChangeControllerScope(CID(2, 1, 0), scRecall, true, true);
    EXPECT_EQ(cs->Items(0)->Data[0].Flags, 0);
}

TEST_F(SnapshotValuesTest, AControllerScopeChangeOfASharedModuleSnapshotCopiesItFirst) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tModuleSnapshot* eq = ChannelOf(*s1, 0x0101)->Items(1);
    ChannelOf(*s2, 0x0101)->ChangeControllerScope(CID(4, 0, 3), scRecall, false, true);
    tModuleSnapshot* copy = ChannelOf(*s2, 0x0101)->Items(1);
    EXPECT_NE(copy, eq);
    EXPECT_EQ(copy->Data[0].Flags, 1u << scRecall);
    EXPECT_EQ(copy->Data[2].Flags, 1u << scRecall);
    EXPECT_EQ(eq->Data[0].Flags, 0);
    EXPECT_EQ(eq->UserCount(), 1);
}

TEST_F(SnapshotValuesTest, CrossfadeChangesKeepTheSnapshotsCrossfadeTimeInStep) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tChannelSnapshot& a = *ChannelOf(*s2, 0x0101);
    tChannelSnapshot& b = *ChannelOf(*s2, 0x0102);
    tModuleSnapshot* shared = a.Items(1);

    a.ChangeModuleCrossFade(4, 500);
    EXPECT_NE(a.Items(1), shared);            // shared: a copy with the time
    EXPECT_EQ(a.Items(1)->CrossfadeTime, 500);
    EXPECT_EQ(shared->CrossfadeTime, 0);
    EXPECT_EQ(s2->CrossFadeTime, 500);
    b.ChangeModuleCrossFade(4, 200);          // raises only
    EXPECT_EQ(s2->CrossFadeTime, 500);
    a.ChangeModuleCrossFade(4, 0);            // in place (one user); the longest left counts
    EXPECT_EQ(a.Items(1)->CrossfadeTime, 0);
    EXPECT_EQ(s2->CrossFadeTime, 200);
    b.ChangeModuleCrossFade(4, 0);
    EXPECT_EQ(s2->CrossFadeTime, 0);
    EXPECT_EQ(s1->CrossFadeTime, 0);

    // Branded EQ follows the EQ crossfade.
    auto own = OwnChannel(0x0103);
    own->AppendNew(Module(28, {}));
    own->AppendNew(Module(5, {}));
    own->ChangeModuleCrossFade(4, 70);
    EXPECT_EQ(own->Items(0)->CrossfadeTime, 70);
    EXPECT_EQ(own->Items(1)->CrossfadeTime, 0);
}

TEST_F(SnapshotValuesTest, TakingAnotherChannelsValuesKeepsTheOwnFaderWithTheSourceLevel) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tConsoleSnapshot* s2 = Take(s1, 200);
    tChannelSnapshot& target = *ChannelOf(*s2, 0x0101);
    tChannelSnapshot& source = *ChannelOf(*s1, 0x0102);
    source.ChannelTitle = "Vox";
    tModuleSnapshot* sourceFader = source.Items(2);
    tModuleSnapshot* ownFader = target.Items(2);
    tModuleSnapshot* oldInput = target.Items(0);
    ASSERT_EQ(ownFader->UserCount(), 2);   // shared with the first snapshot's channel 0x0101
    const float sourceLevel = sourceFader->GetControllerValue(CID(12, 0, 33));
    const float ownMute = ownFader->GetControllerValue(CID(12, 0, 34));
    sourceFader->ScopeFlags = 0x04;
    sourceFader->CrossfadeTime = 30;
    const std::string oldTitle = target.ChannelTitle.str();

    target.CopyFrom(source);
    EXPECT_EQ(target.ChannelTitle.str(), "Vox");
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.Items(0), source.Items(0));
    EXPECT_EQ(target.Items(1), source.Items(1));
    EXPECT_EQ(source.Items(0)->UserCount(), 3);   // both snapshots' channel 0x0102 and this one
    EXPECT_EQ(oldInput->UserCount(), 1);
    // The fader is a private copy of the own one with the source's level, not marked local.
    tModuleSnapshot* fader = target.Items(2);
    EXPECT_NE(fader, sourceFader);
    EXPECT_NE(fader, ownFader);
    EXPECT_EQ(fader->UserCount(), 1);
    EXPECT_EQ(ownFader->UserCount(), 1);
    EXPECT_EQ(fader->GetControllerValue(CID(12, 0, 33)), sourceLevel);
    EXPECT_EQ(fader->GetControllerScope(CID(12, 0, 33)), 0);
    EXPECT_EQ(fader->GetControllerValue(CID(12, 0, 34)), ownMute);
    EXPECT_EQ(fader->ScopeFlags, 0x04);
    EXPECT_EQ(fader->CrossfadeTime, 30);
    // The first snapshot still uses the old title, so no alias is made for it.
    EXPECT_EQ(L().Aliases->Count(), 0);

    // Once no other snapshot uses the title, it survives as an alias.
    tChannelSnapshot& first = *ChannelOf(*s1, 0x0101);
    first.CopyFrom(source);
    ASSERT_EQ(L().Aliases->Count(), 1);
    EXPECT_EQ(L().Aliases->Items(0)->ChannelTitle.str(), oldTitle);
    EXPECT_EQ(L().Aliases->Items(0)->Items(0), oldInput);
    EXPECT_EQ(oldInput->UserCount(), 1);   // now only the alias holds it
    first.CopyFrom(first);               // itself: nothing
    EXPECT_EQ(L().Aliases->Count(), 1);

    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotValuesTest, TakingValuesWithOneFaderPerPlayerKeepsEveryUserCount) {
    tListItem* p1 = Lists.Make(tRefList::Players);
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tChannelSnapshot& target = *ChannelOf(*s1, 0x0101);
    tChannelSnapshot& source = *ChannelOf(*s1, 0x0102);
    // Two Fader-Mute module snapshots on the target, one on the source.
    target.AppendNew(Module(12, {{0, 33}}, p1));
    target.CopyFrom(source);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.Items(2)->TypeID, 12);
    EXPECT_EQ(L().Aliases->Count(), 1);   // the title was this snapshot's only
    EXPECT_EQ(UserCountMismatches(L()), "");
}

TEST_F(SnapshotValuesTest, AControllerIsInTheUpdateScopeUnlessAModuleRecordOrGlobalFlagSaysNo) {
    tConsoleSnapshot* s1 = Take(nullptr, 100);
    tModuleSnapshot& eq = *ChannelOf(*s1, 0x0101)->Items(1);
    tGroup& inputs = *Console()->FindGroup(ctInputs);
    inputs.GlobalModuleUpdateScope = 1u << 4 | 1u << 18;
    inputs.GlobalControllerUpdateScope = FullSet256();
    const tControlID gain = CID(4, 0, 3);
    EXPECT_TRUE(eq.ControllerInUpdateScope(gain, s1));
    EXPECT_TRUE(eq.ControllerInUpdateScope(CID(4, 0, 99), s1));   // no record
    eq.Data[0].Flags = 1u << scAutoUpdate;
    EXPECT_FALSE(eq.ControllerInUpdateScope(gain, s1));
    EXPECT_TRUE(eq.ControllerInUpdateScope(CID(4, 0, 4), s1));
    IncludeSet256(inputs.GlobalControllerUpdateScope, 4, false);
    EXPECT_FALSE(eq.ControllerInUpdateScope(CID(4, 0, 4), s1));
    inputs.GlobalModuleUpdateScope = 0;
    EXPECT_FALSE(eq.ControllerInUpdateScope(CID(4, 1, 3), nullptr));
    inputs.GlobalModuleUpdateScope = ~0u;
    EXPECT_TRUE(eq.ControllerInUpdateScope(CID(4, 1, 3), nullptr));
    EXPECT_FALSE(eq.ControllerInUpdateScope(CID(4, 1, 3, 0x01FF), nullptr));   // no such channel
    eq.ScopeFlags = 1u << scAutoUpdate;
    EXPECT_FALSE(eq.ControllerInUpdateScope(CID(4, 1, 3), s1));
    // Output sockets ignore the module flag, and their parameter 0 ignores the global scope.
    tModuleSnapshot socket;
    socket.TypeID = 18;
    socket.ScopeFlags = 1u << scAutoUpdate;
    EXPECT_TRUE(socket.ControllerInUpdateScope(CID(18, 0, 1), nullptr));
    inputs.GlobalModuleUpdateScope = 0;
    EXPECT_TRUE(socket.ControllerInUpdateScope(CID(18, 0, 0), nullptr));
    EXPECT_FALSE(socket.ControllerInUpdateScope(CID(18, 0, 1), nullptr));
}

} // namespace zx::snaptest

}  // namespace

}  // namespace zx::test_SnapshotValuesTest
