// The converter's deletion and addition of channels: what goes with a deleted channel, the
// console record's counts afterwards, the channels added up to the destination's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "foundation/ChannelQueries.h"
#include "foundation/Controller.h"
#include "foundation/ChannelRelease.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Limits.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/ModuleMachinery.h"
#include "tests/session/ConvertTestSupport.h"
#include "tests/upward/MacroCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainUnitDeleteTest {

using namespace zx;
using namespace zx::converttest;

namespace {

class ConvertDelete : public ConvertFixture {
protected:
    // The bands of a channel's modules of a type, in module order.
    std::vector<int> ModuleBands(uint16_t ChannelID, uint8_t ModuleType) {
        std::vector<int> v;
        for (const tModule* m : *Ch(ChannelID))
            if (m->ID.Module == ModuleType) v.push_back(m->ID.Band);
        return v;
    }
    // The bands of the controllers with the parameter in the channel's module of the type.
    std::vector<int> ControllerBands(uint16_t ChannelID, uint8_t ModuleType, uint8_t Parameter) {
        std::vector<int> v;
        if (const tModule* m = Ch(ChannelID)->FindFirstModule(ModuleType))
            for (const tController* c : *m)
                if (c->ID.Parameter == Parameter) v.push_back(c->ID.Band);
        return v;
    }
};

// ==== The console record ====

struct tRecCounts {
    uint16_t Inputs;             // nInputs entry 1
    uint16_t Auxes[2];           // mono, stereo
    uint16_t Groups[6];          // widths 1..6
    uint8_t ControlGroups, MatrixIn, MatrixOut, GraphicEQs, Multis;
};

tRecCounts CountsOf(const tConsoleRec& r) {
    return {r.nInputs[0],
            {r.nAuxes[0], r.nAuxes[1]},
            {r.nGroups[0], r.nGroups[1], r.nGroups[2], r.nGroups[3], r.nGroups[4], r.nGroups[5]},
            r.nControlGroups,
            r.nMatrixInputs,
            r.nMatrixOutputs,
            r.nGraphicEQs,
            r.nMultiGroups};
}

bool operator==(const tRecCounts& a, const tRecCounts& b) {
    return a.Inputs == b.Inputs && std::equal(a.Auxes, a.Auxes + 2, b.Auxes) &&
           std::equal(a.Groups, a.Groups + 6, b.Groups) && a.ControlGroups == b.ControlGroups &&
           a.MatrixIn == b.MatrixIn && a.MatrixOut == b.MatrixOut && a.GraphicEQs == b.GraphicEQs &&
           a.Multis == b.Multis;
}

std::ostream& operator<<(std::ostream& o, const tRecCounts& c) {
    o << "in " << c.Inputs << " aux " << c.Auxes[0] << "/" << c.Auxes[1] << " grp";
    for (uint16_t g : c.Groups) o << " " << g;
    return o << " cg " << int(c.ControlGroups) << " mi " << int(c.MatrixIn) << " mo " << int(c.MatrixOut)
             << " geq " << int(c.GraphicEQs) << " multi " << int(c.Multis);
}

struct tCountCase {
    const char* Name;
    uint8_t Source, Dest;
    std::vector<uint16_t> Marks;
    tRecCounts AfterDeletion, AfterAddition;
};

// The model consoles have 6 mono and 2 stereo inputs (256..263), auxes and groups 4 mono, one
// stereo and one 5.1 (1280..1285, 1536..1541), two multis and the model's limits of control
// groups, matrix inputs and outputs and graphic EQs. The master group buss is not chosen.
const std::vector<uint16_t> EveryKind = {257, 263, 1281, 1284, 1537, 1541, 2561, 3841, 4097, 4353, 4608};

const tCountCase CountCases[] = {
    // ZX7 to ZX7: only the graphic EQs are filled up again.
    {"ZX7 to ZX7", 14, 14, EveryKind,
     {4, {3, 0}, {3, 1, 0, 0, 0, 0}, 35, 31, 31, 31, 1},
     {4, {3, 0}, {3, 1, 0, 0, 0, 0}, 35, 31, 31, 32, 1}},
    // ZX11 to ZX10: matrix inputs and outputs, control groups and graphic EQs up to 24.
    {"ZX11 to ZX10", 18, 17, EveryKind,
     {4, {3, 0}, {3, 1, 0, 0, 0, 0}, 7, 7, 7, 11, 1},
     {4, {3, 0}, {3, 1, 0, 0, 0, 0}, 24, 24, 24, 24, 1}},
    // Nothing marked, ZX11 to Solvane 7 (which, like the ZX7, adds no matrix or control group).
    {"ZX11 to Solvane 7", 18, 21, {},
     {6, {4, 1}, {4, 1, 0, 0, 0, 1}, 8, 8, 8, 12, 2},
     {6, {4, 1}, {4, 1, 0, 0, 0, 1}, 8, 8, 8, 48, 2}},
    // Stereo inputs count against the first entry, which holds every input.
    {"stereo inputs", 14, 14, {262, 263},
     {4, {4, 1}, {4, 1, 0, 0, 0, 1}, 36, 32, 32, 32, 2},
     {4, {4, 1}, {4, 1, 0, 0, 0, 1}, 36, 32, 32, 32, 2}},
};

TEST_F(ConvertDelete, RecordCountsFollowTheDeletionsAndAdditions) {
    for (const tCountCase& c : CountCases) {
        SCOPED_TRACE(c.Name);
        BuildModelConsole(c.Source, false);
        Destination(c.Dest);
        ResetChannelGridGlobals();
        for (uint16_t id : c.Marks) Mark({id});
        Form->DeleteChannels();
        EXPECT_EQ(CountsOf(ConsoleMapGlobals().ConsoleRec), c.AfterDeletion);
        for (uint16_t id : c.Marks) EXPECT_EQ(Ch(id), nullptr) << id;
        Form->AddChannels();
        const tRecCounts after = CountsOf(ConsoleMapGlobals().ConsoleRec);
        EXPECT_EQ(after, c.AfterAddition);
        // The record counts what the console has.
        EXPECT_EQ(Count(ctControlGroups), after.ControlGroups);
        EXPECT_EQ(Count(ctMatrixInputs), after.MatrixIn);
        EXPECT_EQ(Count(ctMatrixOutputs), after.MatrixOut);
        EXPECT_EQ(Count(ctGraphicEQs), after.GraphicEQs);
        FreeConsole();
    }
}

TEST_F(ConvertDelete, ARecordThatCountsTooFewChannelsDoesNotWrapRound) {
    BuildModelConsole(14, false);
    Destination(14);
    ConsoleMapGlobals().ConsoleRec.nMatrixOutputs = 1;
    Mark({4096, 4097, 4098});
    Form->DeleteChannels();
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nMatrixOutputs, 0);
}

// ==== What goes with a channel ====

TEST_F(ConvertDelete, AWideAuxOrGroupBussTakesItsBussLegs) {
    BuildModelConsole(14, false);
    Destination(14);
    const uint16_t stereoLeg = Ch(1284)->DataRec.BussID;
    const uint16_t surroundLegs = Ch(1541)->DataRec.BussID;
    const int32_t busses = Count(ctBusses);
    Mark({1284, 1541});
    Form->DeleteChannels();
    EXPECT_EQ(Count(ctBusses), busses - 1 - 5);
    EXPECT_EQ(Ch(stereoLeg), nullptr);
    for (uint16_t leg = surroundLegs; leg < surroundLegs + 5; ++leg) EXPECT_EQ(Ch(leg), nullptr) << leg;
    // The stereo aux lowers the stereo entry, the 5.1 group buss the sixth.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nAuxes[1], 0);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nGroups[5], 0);
    // The legs of the busses kept stay.
    EXPECT_NE(Ch(Ch(1285)->DataRec.BussID), nullptr);
}

TEST_F(ConvertDelete, AnInputOfAMultiTakesTheMultiWithIt) {
    BuildModelConsole(14, false);
    Destination(14);
    JoinMultiChannel(*Ch(257), 4609, 0);
    ASSERT_EQ(Ch(257)->DataRec.MultiChannelID, 4609);
    Mark({257});
    Form->DeleteChannels();
    EXPECT_EQ(Ch(4609), nullptr);
    EXPECT_NE(Ch(4608), nullptr);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.nMultiGroups, 1);
}

TEST_F(ConvertDelete, MarkedAuxesGroupBussesAndMatrixOutputsLeaveTheirSends) {
    BuildModelConsole(14, false);
    Destination(14);
    ASSERT_EQ(ModuleBands(256, mtAuxSend), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_FALSE(ControllerBands(256, mtGroupSend, 9).empty());
    const std::vector<int> matrixSends = ModuleBands(3840, mtMatrixSend);
    ASSERT_GT(matrixSends.size(), 2u);
    Mark({1281, 1537, 4097});
    Form->DeleteChannels();
    for (uint16_t id : {256, 3072, 1536}) {
        SCOPED_TRACE(id);
        const std::vector<int> aux = ModuleBands(id, mtAuxSend);
        EXPECT_EQ(std::count(aux.begin(), aux.end(), 1), 0);
        EXPECT_EQ(std::count(aux.begin(), aux.end(), 2), 1);
        const std::vector<int> route = ControllerBands(id, mtGroupSend, 9);
        EXPECT_EQ(std::count(route.begin(), route.end(), 1), 0);
        EXPECT_EQ(std::count(route.begin(), route.end(), 2), 1);
    }
    for (uint16_t id : {3840, 3072}) {
        const std::vector<int> matrix = ModuleBands(id, mtMatrixSend);
        EXPECT_EQ(std::count(matrix.begin(), matrix.end(), 1), 0) << id;
    }
    EXPECT_EQ(ModuleBands(3840, mtMatrixSend).size(), matrixSends.size() - 1);
}

TEST_F(ConvertDelete, GroupBussZeroGoesButTheGroupSendsOwnControlsStay) {
    BuildModelConsole(14, false);
    Destination(14);
    const auto* sends = Ch(256)->FindFirstModule(mtGroupSend);
    ASSERT_NE(sends->FindController(0, 10), nullptr);
    ASSERT_NE(sends->FindController(0, 222), nullptr);
    Mark({1536});
    Form->DeleteChannels();
    sends = Ch(256)->FindFirstModule(mtGroupSend);
    EXPECT_EQ(sends->FindController(0, 9), nullptr);
    EXPECT_NE(sends->FindController(0, 10), nullptr);
    EXPECT_NE(sends->FindController(0, 222), nullptr);
}

TEST_F(ConvertDelete, EveryDeletedChannelLosesItsMacroTriggers) {
    testsupport::tMacroCallsDouble macros;
    std::vector<uint16_t> deleted;
    macros.OnDeleteMacroTriggersOfChannel = [&](uint16_t id) { deleted.push_back(id); };
    BuildModelConsole(14, false);
    Destination(14);
    Mark({257, 1281, 3841});
    Form->DeleteChannels();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<uint16_t>{257, 1281, 3841}));
}

// ==== Many channels at once ====

// Stands in a solo module's place and counts the modules handed to it one at a time.
class tCountingSolo : public tModule {
public:
    tCountingSolo() : tModule(nullptr, tControlID{}) {}
    void ForgetModule(const tModule&) override { ++PerModule; }
    int PerModule = 0;
};

// Most inputs of one gang go, with controllers queued and fader messages held back: the
// lists they shared let go of all of them, each in one pass, and the inputs kept stay filed.
TEST_F(ConvertDelete, ManyDeletedChannelsLeaveEverySharedListInOnePass) {
    constexpr int kInputs = 48, kKept = 4;
    BuildModelConsole(14, false, [](tConsoleRec& r) {
        r.nInputs[0] = kInputs;
        r.nInputs[1] = 0;
    });
    Destination(14);
    std::vector<tChannel*> inputs;
    for (tChannel* ch : *C().FindGroup(ctInputs)) inputs.push_back(ch);
    ASSERT_EQ(inputs.size(), size_t(kInputs));
    for (tChannel* ch : inputs) {
        SetGangMember(*ch, 1);
        // A fader message held back, and a change waiting in the input queue.
        tController* fader = ch->FindController(mtFader, 0, 1);
        ASSERT_NE(fader, nullptr);
        ModuleMachinery().DeferredList.Add(fader);
        fader->NonSurfaceInput(0, -12.5f);
    }
    tModule* fader0 = inputs.front()->FindFirstModule(mtFader);
    ASSERT_NE(fader0->GangedModules, nullptr);
    ASSERT_EQ(fader0->GangedModules->Count(), kInputs);
    // A kept member led by a controller of one that goes.
    inputs.front()->FindFirstModule(mtFader)->GangController = inputs.back()->FindController(mtFader, 0, 1);

    tCountingSolo counting;
    tModule* const solo = std::exchange(ModuleRefs().SoloModules[0], &counting);
    int passes = 0;
    size_t handed = 0;
    const tSubscription listening = ModulesReleased().Subscribe([&](tReleasedModules Going) {
        ++passes;
        handed += Going.size();
    });
    for (int i = kKept; i < kInputs; ++i) Mark({inputs[size_t(i)]->DataRec.ID});
    size_t goingModules = 0;
    for (int i = kKept; i < kInputs; ++i) goingModules += size_t(inputs[size_t(i)]->Count());
    Form->DeleteChannels();
    ModuleRefs().SoloModules[0] = solo;

    // One pass for the lot, none per module.
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(handed, goingModules);
    EXPECT_EQ(counting.PerModule, 0);

    ASSERT_EQ(Count(ctInputs), kKept);
    std::set<const tModule*> kept;
    for (const tChannel* ch : *C().FindGroup(ctInputs))
        for (const tModule* m : *ch) kept.insert(m);
    // The gang lists hold the kept modules and only them, and each knows its list.
    std::map<const tGangList*, int> members;
    for (const tModule* m : kept)
        if (m->GangedModules) {
            ++members[m->GangedModules];
            EXPECT_GE(m->GangedModules->IndexOf(const_cast<tModule*>(m)), 0);
        }
    ASSERT_FALSE(members.empty());
    for (const auto& [list, n] : members) {
        EXPECT_EQ(list->Count(), n);
        for (const tModule* m : *list) EXPECT_TRUE(kept.count(m));
    }
    EXPECT_EQ(C().FindGroup(ctInputs)->Items(0)->FindFirstModule(mtFader)->GangController, nullptr);
    EXPECT_TRUE(ModuleGangs().GangExists(1));
    // The held-back messages of the channels gone went with them.
    EXPECT_EQ(ModuleMachinery().DeferredList.Count(), kKept);
    for (const tController* c : ModuleMachinery().DeferredList) EXPECT_TRUE(kept.count(c->Parent));
    // The queued changes of the channels gone are dropped; the kept ones still arrive.
    ProcessInputQueue();
    for (const tChannel* ch : *C().FindGroup(ctInputs)) EXPECT_EQ(ch->FindController(mtFader, 0, 1)->Value, -12.5f);
}

// The inputs of one gang keep a send per aux; the auxes that go take their sends along: the
// sends leave the gang list they share with one walk over it, however many of them go, and
// the sends kept stay filed and led by none that went.
TEST_F(ConvertDelete, DeletedSendsLeaveTheirGangInOneWalkHoweverManyGo) {
    constexpr int kInputs = 40;
    BuildModelConsole(14, false, [](tConsoleRec& r) {
        r.nInputs[0] = kInputs;
        r.nInputs[1] = 0;
    });
    Destination(14);
    std::vector<tChannel*> inputs;
    for (tChannel* ch : *C().FindGroup(ctInputs)) {
        SetGangMember(*ch, 1);
        inputs.push_back(ch);
    }
    ASSERT_EQ(inputs.size(), size_t(kInputs));
    auto sendOf = [](tChannel* Ch, int Band) -> tModule* {
        for (tModule* m : *Ch)
            if (m->ID.Module == mtAuxSend && m->ID.Band == Band) return m;
        return nullptr;
    };
    tModule* kept = sendOf(inputs.front(), 3);
    ASSERT_NE(kept, nullptr);
    tGangList* const sends = kept->GangedModules;
    ASSERT_NE(sends, nullptr);
    ASSERT_EQ(sends->Count(), kInputs * int(ModuleBands(inputs.front()->DataRec.ID, mtAuxSend).size()));

    // One aux (a send on each input), then two at once: one walk each time.
    const std::vector<std::vector<uint16_t>> rounds = {{1281}, {1280, 1282}};
    std::set<int> gone;
    for (const std::vector<uint16_t>& auxes : rounds) {
        SCOPED_TRACE(auxes.size());
        // A kept send led by a controller of one that goes.
        tModule* leader = sendOf(inputs.back(), auxes.front() & 0xFF);
        ASSERT_NE(leader, nullptr);
        kept->GangController = leader->Items(0);
        const int before = sends->Count();
        const uint64_t walks = GangListWalks();
        ChannelGridMarks().DeletionSets[size_t(ctAuxOutputs - 1)].reset();
        for (uint16_t aux : auxes) {
            Mark({aux});
            gone.insert(aux & 0xFF);
        }
        Form->DeleteChannels();

        EXPECT_EQ(GangListWalks() - walks, 1u);
        EXPECT_EQ(sends->Count(), before - kInputs * int(auxes.size()));
        for (const tModule* m : *sends) {
            EXPECT_EQ(m->GangedModules, sends);
            EXPECT_EQ(gone.count(m->ID.Band), 0u);
        }
        EXPECT_EQ(kept->GangController, nullptr);
        for (const tChannel* ch : inputs)
            for (int band : gone) EXPECT_EQ(sendOf(const_cast<tChannel*>(ch), band), nullptr);
    }
}

// ==== Nodal processors and the Cargo rack ====

TEST_F(ConvertDelete, OnlyAVantleDestinationKeepsNodalProcessorsAndTheCargoRack) {
    const struct {
        uint8_t Dest;
        bool Kept;
    } cases[] = {{14, false}, {19, false}, {22, false}, {21, true}, {23, true}, {26, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Dest));
        BuildModelConsole(21, false);
        ASSERT_NE(C().FindGroup(ctNodal), nullptr);
        ASSERT_NE(C().FindGroup(ctCargoRack), nullptr);
        Destination(c.Dest);
        Form->DeleteChannels();
        EXPECT_EQ(C().FindGroup(ctNodal) != nullptr, c.Kept);
        EXPECT_EQ(C().FindGroup(ctCargoRack) != nullptr, c.Kept);
        EXPECT_EQ(ConsoleMapGlobals().NodalProcessors != nullptr, c.Kept);
        FreeConsole();
    }
}

TEST_F(ConvertDelete, AVantleDestinationGetsNodalProcessorsAndAFullCargoRack) {
    BuildModelConsole(14, false);
    Destination(23);
    Form->AddChannels();
    EXPECT_NE(C().FindGroup(ctNodal), nullptr);
    EXPECT_EQ(Count(ctCargoRack), ChannelLimit(ctCargoRack, 23, 0));
    // A Cargo rack that exists is filled up to the limit again.
    FreeConsole();
    BuildModelConsole(21, false);
    Destination(21, 0, 1);
    Mark({6144, 6145, 6150});
    Form->DeleteChannels();
    ASSERT_EQ(Count(ctCargoRack), 32 - 3);
    Form->AddChannels();
    EXPECT_EQ(Count(ctCargoRack), ChannelLimit(ctCargoRack, 21, 1));
    // New numbers start at the count, past the channels there.
    EXPECT_EQ(IDs(ctCargoRack)[29], 6144 + 32);
}

// ==== Modules the destination family adds ====

TEST_F(ConvertDelete, FilterAndTamblorModulesGoOnTheirChannelTypes) {
    BuildModelConsole(16, false);
    Destination(23);
    auto has = [&](uint8_t acType, uint8_t ModuleType) {
        for (const tChannel* ch : *C().FindGroup(acType))
            if (!ch->FindFirstModule(ModuleType)) return false;
        return true;
    };
    const bool inputsHadFilters = has(ctInputs, mtInputFilters);
    Form->AddFilterModules();
    Form->AddTamblorModules();
    for (uint8_t t : {ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs}) EXPECT_TRUE(has(t, mtInputFilters)) << int(t);
    EXPECT_EQ(has(ctInputs, mtInputFilters), inputsHadFilters);
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs, ctBusses, ctMatrixOutputs})
        for (uint8_t m = mtTamblorPreAmp; m <= mtTamblorDyn2; ++m) EXPECT_TRUE(has(t, m)) << int(t) << " " << int(m);
    EXPECT_FALSE(has(ctMatrixInputs, mtTamblorPreAmp));
}

// ==== Numbers of added channels ====

TEST_F(ConvertDelete, AddedChannelsTakeTheLowestFreeNumbersFromTheCount) {
    const struct {
        const char* Name;
        std::vector<uint16_t> Marks;   // of matrix outputs 4096..4101
        std::vector<uint16_t> Expected;
    } cases[] = {
        {"4 kept, 5 taken", {4099, 4100}, {4096, 4097, 4098, 4101, 4100, 4102, 4103, 4104}},
        {"0..3 kept", {4100, 4101}, {4096, 4097, 4098, 4099, 4100, 4101, 4102, 4103}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A ZX11 source with six matrix outputs converted for a ZX11, which has 8.
        BuildModelConsole(18, false, [](tConsoleRec& r) { r.nMatrixOutputs = 6; });
        Destination(18);
        ResetChannelGridGlobals();
        for (uint16_t id : c.Marks) Mark({id});
        Form->DeleteChannels();
        Form->AddChannelsOfType(ctMatrixOutputs);
        EXPECT_EQ(IDs(ctMatrixOutputs), c.Expected);
        FreeConsole();
    }
}

} // namespace

}  // namespace zx::test_MainUnitDeleteTest
