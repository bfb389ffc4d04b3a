/*
 * Builds consoles from small records and checks the resulting tree of groups and channels, along
 * with the globals, buss allocation, socket lists and messages that creation and destruction
 * touch. A test usually gets its console from the fixture's Create, finds a group by type number
 * and compares IDs, modes or counts. A channel ID is the type times 256 plus a number from 0.
 * Globals outlast a single Create, so a test that needs a fresh start calls ResetSession, then
 * sets flags, then creates again, because creation reads those flags. The last test times the
 * freeing of a very large console whose controllers are all queued.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "foundation/Globals_Limits.h"
#include "foundation/SessionState.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/TestConsole.h"
#include "tests/upward/DefinitionCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleTest {

namespace {

using namespace zx;
using namespace zx::treetest;

class ConsoleTest : public TreeFixture {};

// Collects the modes in channel order, so that one comparison checks both the number of channels
// and the mode of each.
std::vector<int> ModesOf(const tGroup* g) {
    std::vector<int> m;
    for (const tChannel* ch : *g) m.push_back(ch->DataRec.StereoMode);
    return m;
}

TEST_F(ConsoleTest, GroupsComeInTheFixedOrder) {
    tConsoleRec rec = SmallRec();
    rec.nMultiGroups = 3;
    rec.nSoftChannels = 2;
    tConsole& c = Create(14, rec);
    // The first twelve entries are pairs whose numbers differ by 50: 27 and 77, 28 and 78, up to
    // 32 and 82. The other groups follow in an order that no number gives, so a new group type
    // needs its place in this list.
    const std::vector<int> expected = {27, 77, 28, 78, 29, 79, 30, 80, 31, 81, 32, 82, 17, 14, 11, 8, 10, 16,
                                       15, 7,  5,  6,  1,  12, 9,  19, 18, 13};
    EXPECT_EQ(GroupTypes(c), expected);
    EXPECT_EQ(c.Description.str(), "Console");
    EXPECT_EQ(Console(), &c);
    EXPECT_EQ(ConsoleMapGlobals().BussesGroup, c.FindGroup(ctBusses));

    // Type 7 and the rack port groups 29 to 32 and 79 to 82 have no row here. The rack groups are
    // checked below against their rack's size.
    struct {
        uint8_t Type;
        int Count;
    } counts[] = {{27, 8}, {77, 4}, {28, 24}, {78, 24}, {17, 2}, {14, 0}, {11, 2}, {8, 1}, {10, 4}, {16, 4},
                  {15, 4}, {5, 6},  {6, 6},   {1, 12},  {12, 1}, {9, 4},  {19, 12}, {18, 3}, {13, 2}};
    // The cast to int makes a failure print the type as a number; a uint8_t would be streamed as a
    // character.
    for (const auto& k : counts) EXPECT_EQ(c.ChannelCount(k.Type), k.Count) << int(k.Type);
    // Rack ports 1..4 are sized by their rack.
    for (int r = 1; r <= 4; ++r) {
        // Rack r has the groups 28 + r and 78 + r, so rack 1 is 29 and 79, and rack 4 is 32 and
        // 82.
        EXPECT_EQ(c.ChannelCount(static_cast<uint8_t>(28 + r)), RackSocketGroupSize(r));
        EXPECT_EQ(c.ChannelCount(static_cast<uint8_t>(78 + r)), RackSocketGroupSize(r));
    }
    // Multis numbered from 4608, mono.
    EXPECT_EQ(c.FindGroup(ctMultis)->Items(2)->DataRec.ID, 4610);
    EXPECT_TRUE(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled);
}

TEST_F(ConsoleTest, RacksWithoutKindBecomeStageRacks) {
    // Socket groups exist already, so creation keeps this rack table.
    InputSocketGroups().Add("Local 1-8", 0x1C00);
    // Kind 0 marks the rack that creation has to fill in. Rack 2 has a kind already, so both of
    // its values must come through unchanged.
    Rack(1).Kind = 0;
    Rack(1).StreamCode = 0;
    Rack(2).Kind = 5;
    Rack(2).StreamCode = 16;
    tConsole& c = Create(14, SmallRec());
    EXPECT_EQ(Rack(1).Kind, 2);
    EXPECT_EQ(Rack(1).StreamCode, 57);
    EXPECT_EQ(Rack(2).Kind, 5);
    EXPECT_EQ(Rack(2).StreamCode, 16);
    // Group 29 is the first group of rack 1 (28 + 1) and group 80 the second group of rack 2 (78 +
    // 2), so the sizes show that the groups were made from the rack table as it stands after the
    // defaults went in.
    EXPECT_EQ(c.ChannelCount(29), 56);
    EXPECT_EQ(c.ChannelCount(80), 16);
}

TEST_F(ConsoleTest, InputsFromTheRecordCounts) {
    // The position in a count list gives the mode: entry 0 counts mono channels, entry 1 stereo
    // ones. {8, 4} therefore makes inputs 0 to 7 with mode 1 and inputs 8 to 11 with mode 2,
    // numbered on without a gap from 256.
    tConsole& c = Create(14, SmallRec({8, 4}));
    const tGroup* in = c.FindGroup(ctInputs);
    ASSERT_EQ(in->Count(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(in->Items(i)->DataRec.ID, 256 + i);
        EXPECT_EQ(in->Items(i)->DataRec.StereoMode, i < 8 ? 1 : 2);
    }
    // Auxes are type 5 and start at 5 × 256 = 1280. Group outputs are type 6, so the sixth has 6 ×
    // 256 + 5 = 1541.
    EXPECT_EQ(c.FindGroup(ctAuxOutputs)->Items(0)->DataRec.ID, 1280);
    EXPECT_EQ(c.FindGroup(ctGroupOutputs)->Items(5)->DataRec.ID, 1541);
}

TEST_F(ConsoleTest, OutputCountsBeyondTheChannelNumbersOfTheirTypeAreCut) {
    // A channel ID holds 256 channel numbers per type: aux and group outputs have one type,
    // inputs four. More channels would take the IDs of the next type (aux 256 is 1536,
    // the first group output), so creation makes no more, and the record says so.
    struct {
        // The first three lists go into the record; the Made lists are what the record must hold
        // after creation. The cut falls on the later modes: auxes {200, 100} become {200, 56},
        // which adds up to 256, and inputs {1000, 30} become {1000, 24}, which adds up to 4 × 256
        // = 1024.
        std::vector<uint16_t> Inputs, Auxes, Groups;
        std::vector<uint16_t> InputsMade, AuxesMade, GroupsMade;
    } cases[] = {
        {{8}, {ChannelLimit(5, 26, 1)}, {4}, {8}, {256}, {4}},   // type 26, variant 1: 511 auxes
        {{8}, {200, 100}, {4}, {8}, {200, 56}, {4}},
        {{8}, {4}, {300}, {8}, {4}, {256}},
        {{1000, 30}, {4}, {4}, {1000, 24}, {4}, {4}},
    };
    for (const auto& k : cases) {
        // The framework calls SetUp and TearDown once around the whole body. Calling them here as
        // well gives every case a new session, so the fixture must bear two SetUp calls in a row,
        // and two TearDown calls at the end.
        SetUp();
        tConsole& c = Create(26, SmallRec(k.Inputs, k.Auxes, k.Groups));
        const tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
        // Compares the leading n modes, as many as the case lists; n must not exceed the size of
        // tModeCounts.
        auto counts = [](const tModeCounts& m, size_t n) { return std::vector<uint16_t>(m.begin(), m.begin() + n); };
        EXPECT_EQ(counts(rec.nInputs, k.InputsMade.size()), k.InputsMade);
        EXPECT_EQ(counts(rec.nAuxes, k.AuxesMade.size()), k.AuxesMade);
        EXPECT_EQ(counts(rec.nGroups, k.GroupsMade.size()), k.GroupsMade);
        EXPECT_EQ(ConsoleRecCount(rec, ctInputs), c.ChannelCount(ctInputs));
        EXPECT_EQ(ConsoleRecCount(rec, ctAuxOutputs), c.ChannelCount(ctAuxOutputs));
        EXPECT_EQ(ConsoleRecCount(rec, ctGroupOutputs), c.ChannelCount(ctGroupOutputs));
        // Every channel keeps the type of its group and no two channels share an ID.
        std::set<uint16_t> ids;
        std::vector<uint16_t> strays, doubles;
        for (const tGroup* g : c)
            for (const tChannel* ch : *g) {
                const uint16_t id = ch->DataRec.ID;
                // Inputs spread over four types, so the last of 1024 has ID 1279, whose high byte
                // is 4 and not 1. Comparing main types accepts that, where comparing high bytes
                // would not. Groups above 24 skip this check but still take part in the search for
                // duplicates.
                if (g->ID <= 24 && MainChannelType(id) != MainChannelType(static_cast<uint16_t>(g->ID * 256)))
                    strays.push_back(id);
                // The second member of insert's result is false when the ID was in the set
                // already.
                if (!ids.insert(id).second) doubles.push_back(id);
            }
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(strays.empty()) << strays.size() << " channels outside their type, first " << strays.front();
        EXPECT_TRUE(doubles.empty()) << doubles.size() << " IDs taken twice, first " << doubles.front();
        // The last ID shows that the numbers run without gaps: 256 auxes end at 1280 + 256 - 1 =
        // 1535, just below the first group output.
        EXPECT_EQ(c.FindGroup(ctAuxOutputs)->Last()->DataRec.ID, 1280 + c.ChannelCount(ctAuxOutputs) - 1);
        TearDown();
    }
}

TEST_F(ConsoleTest, GivenIDsAndModesAreUsed) {
    // The console is constructed directly here and not through Create, so its type has to be in
    // the session beforehand.
    Session().ConsoleType = 14;
    // The ID list decides how many inputs are made, two here, whatever the record counts. The
    // string holds one mode per byte in the same order: stereo, then mono.
    tConsole c(SmallRec(), {300, 301}, {}, {}, {}, std::string("\x02\x01"), "", "", "");
    const tGroup* in = c.FindGroup(ctInputs);
    ASSERT_EQ(in->Count(), 2);
    EXPECT_EQ(in->Items(0)->DataRec.ID, 300);
    EXPECT_EQ(ModesOf(in), (std::vector<int>{2, 1}));
}

TEST_F(ConsoleTest, MasterGroupChoiceKeepsAChosenMaster) {
    tConsoleRec rec = SmallRec({8}, {2}, {4, 2});
    Create(14, rec);
    // Four mono group outputs take the indexes 0 to 3, so the master chosen here, 4, is the first
    // stereo one.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, 4);
    // The master's first buss is buss 0.
    EXPECT_EQ(ChannelAllocation().BussRow(ctGroupOutputs)->at(4), 0);

    ResetSession();
    rec.MasterGroupID = 1;
    Create(14, rec);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, 1);

    ResetSession();
    rec.MasterGroupID = 255;
    // With TheatreFlag set, 255 must stay as it is, although it names none of the six group
    // outputs.
    ConsoleMapGlobals().TheatreFlag = true;
    Create(14, rec);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, 255);
}

TEST_F(ConsoleTest, SoloModesFollowTheBroadcastFlag) {
    Create(14, SmallRec());
    EXPECT_EQ(ModesOf(Console()->FindGroup(ctSolo)), (std::vector<int>{2, 2}));
    EXPECT_EQ(ModesOf(Console()->FindGroup(ctMonitoring)), (std::vector<int>{2}));
    ResetSession();
    ConsoleMapGlobals().BroadcastFlag = true;
    Create(14, SmallRec());
    // The broadcast flag turns the second solo channel from stereo to mono; the first stays
    // stereo.
    EXPECT_EQ(ModesOf(Console()->FindGroup(ctSolo)), (std::vector<int>{2, 1}));
}

TEST_F(ConsoleTest, BrandedModelsGetInsertRacksAndNodalProcessors) {
    tConsole& c21 = Create(21, SmallRec());
    ASSERT_NE(c21.FindGroup(ctCargoRack), nullptr);
    EXPECT_EQ(c21.ChannelCount(ctCargoRack), 32);
    // The position matters as well as the presence: the rack group follows FX directly, and the
    // nodal group below follows the group outputs directly.
    EXPECT_EQ(c21.IndexOf(c21.FindGroup(ctCargoRack)), c21.IndexOf(c21.FindGroup(ctFX)) + 1);
    tGroup* nodal = c21.FindGroup(ctNodal);
    ASSERT_NE(nodal, nullptr);
    // FindGroup goes by type number, so the cast is what proves that the group was made as the
    // derived class.
    EXPECT_NE(dynamic_cast<tNodalProcessors*>(nodal), nullptr);
    EXPECT_EQ(ConsoleMapGlobals().NodalProcessors, nodal);
    EXPECT_EQ(c21.IndexOf(nodal), c21.IndexOf(c21.FindGroup(ctGroupOutputs)) + 1);

    ResetSession();
    EXPECT_EQ(ConsoleMapGlobals().NodalProcessors, nullptr);
    tConsole& c14 = Create(14, SmallRec());
    EXPECT_EQ(c14.FindGroup(ctCargoRack), nullptr);
    EXPECT_EQ(c14.FindGroup(ctNodal), nullptr);
}

TEST_F(ConsoleTest, TalkbackTrimDefinitionIsBuiltFromTheOutputs) {
    // Declared before the double, whose callback writes to it, so that it outlives the callback.
    // Each call overwrites the lists, which leaves the latest call to be compared.
    std::vector<std::vector<uint16_t>> calls;
    ::testsupport::tDefinitionCallsDouble definitions;
    definitions.OnBuildTBTrimModule = [&](const std::vector<uint16_t>& a, const std::vector<uint16_t>& g,
                                          const std::vector<uint16_t>& m) { calls = {a, g, m}; };
    Create(14, SmallRec({8}, {3}, {2}));
    // Without the broadcast flag just the auxes are passed on; the other two lists arrive empty
    // although the console has two group outputs.
    EXPECT_EQ(calls, (std::vector<std::vector<uint16_t>>{{1280, 1281, 1282}, {}, {}}));

    ResetSession();
    ConsoleMapGlobals().BroadcastFlag = true;
    tConsole& c = Create(14, SmallRec({8}, {3}, {2}));
    // During creation the third list holds the bare numbers 0 to 3. The explicit call on the
    // finished console gives full IDs instead, starting at 16 × 256 = 4096.
    EXPECT_EQ(calls, (std::vector<std::vector<uint16_t>>{{1280, 1281, 1282}, {1536, 1537}, {0, 1, 2, 3}}));
    c.CallBuildTBTrimModule();
    EXPECT_EQ(calls, (std::vector<std::vector<uint16_t>>{{1280, 1281, 1282}, {1536, 1537}, {4096, 4097, 4098, 4099}}));
    // Changing the record is enough to empty the third list. No channel is added or removed, so
    // the method must read the count from the record at each call.
    ConsoleMapGlobals().ConsoleRec.nMatrixInputs = 32;
    c.CallBuildTBTrimModule();
    EXPECT_TRUE(calls[2].empty());
}

TEST_F(ConsoleTest, SoloEngineBussCountsEveryBussLeg) {
    // A mode's position plus one is its number of legs, so the 1 in the fifth place of the group
    // counts adds five busses.
    tConsole& c = Create(14, SmallRec({8}, {4, 2}, {4, 2, 0, 0, 1}));
    // Auxes 4 + 2 × 2, groups 4 + 2 × 2 + 5.
    EXPECT_EQ(ConsoleMapGlobals().SoloEngineBuss, 8 + 13);
    // The channels still exist after this, so a result of 0 shows that the sum is taken from the
    // record and not from the tree.
    ConsoleMapGlobals().ConsoleRec.nAuxes = {};
    ConsoleMapGlobals().ConsoleRec.nGroups = {};
    c.SetSoloEngineBuss();
    EXPECT_EQ(ConsoleMapGlobals().SoloEngineBuss, 0);
}

TEST_F(ConsoleTest, AutomationModesRollUpToTheConsole) {
    tConsole& c = Create(14, SmallRec());
    // The control room module shows the tally.
    zx::moduletest::tRecordingModule controlRoom(nullptr, MakeControlID(ctMonitoring, 0, 0, 24, 0));
    ModuleRefs().ControlRoomModule = &controlRoom;
    // A reference, so back() below shows the tally sent by the latest change. The pair holds
    // record first, then play: (0, 1) is play alone and (1, 1) is both.
    const auto& tallies = controlRoom.AutoTallies;
    tChannel* a = c.FindGroup(ctInputs)->Items(0);
    tChannel* b = c.FindGroup(ctInputs)->Items(1);
    tGroup* inputs = c.FindGroup(ctInputs);

    // A channel in play: group and console in play, tally play lit.
    inputs->ChildModeChanged(1, 2);
    // No channel's own mode was changed. The group works from the old and new mode it is handed,
    // so every call must name the mode that the child really leaves, or the roll-up goes wrong.
    EXPECT_EQ(inputs->NominalAutoMode, 2);
    EXPECT_EQ(c.NominalAutoMode, 2);
    ASSERT_EQ(tallies.size(), 1u);
    EXPECT_EQ(tallies.back(), std::make_pair(0, 1));
    // Play and write give record/play.
    inputs->ChildModeChanged(1, 4);
    EXPECT_EQ(c.NominalAutoMode, 5);
    EXPECT_EQ(tallies.back(), std::make_pair(1, 1));
    // Any nulling child wins.
    inputs->ChildModeChanged(1, 6);
    EXPECT_EQ(c.NominalAutoMode, 6);
    EXPECT_EQ(tallies.back(), std::make_pair(1, 3));
    // Back to idle.
    inputs->ChildModeChanged(6, 1);
    inputs->ChildModeChanged(4, 1);
    inputs->ChildModeChanged(2, 1);
    EXPECT_EQ(c.NominalAutoMode, 1);
    EXPECT_EQ(tallies.back(), std::make_pair(0, 0));
    // The module lives on this function's stack while the console lives on until the fixture
    // clears up, so the reference has to go first.
    ModuleRefs().ControlRoomModule = nullptr;
    (void)a;
    (void)b;
}

TEST_F(ConsoleTest, DestroyingTheRunningConsoleClearsItsReferences) {
    tConsole& c = Create(14, SmallRec());
    ASSERT_EQ(Console(), &c);
    ASSERT_FALSE(InputSocketGroups().Empty());
    Session().Console.reset();
    EXPECT_EQ(Console(), nullptr);
    EXPECT_EQ(ConsoleMapGlobals().BussesGroup, nullptr);
    EXPECT_EQ(ConsoleMapGlobals().TalkbackInputChannel, nullptr);
    // The socket groups stay unless the structure clears the audio I/O.
    EXPECT_FALSE(InputSocketGroups().Empty());
    Create(14, SmallRec());
    // Set after creation and read at destruction, which is when the socket groups are emptied.
    SessionServices().StructureClearSet.set(csClearAudioIO);
    Session().Console.reset();
    EXPECT_TRUE(InputSocketGroups().Empty());
    EXPECT_TRUE(OutputSocketGroups().Empty());
}

TEST_F(ConsoleTest, ASwappedOutSessionLeavesTheRunningOneAlone) {
    Create(14, SmallRec());
    // As the test before shows, this flag makes freeing the running console empty the socket
    // groups. Freeing the old session's console must therefore notice that it is no longer the
    // running one, or it would empty the lists that the fresh console uses.
    SessionServices().StructureClearSet.set(csClearAudioIO);
    auto old = SwapSession(nullptr);
    tConsole& fresh = Create(14, SmallRec());
    old.reset();
    EXPECT_EQ(Console(), &fresh);
    EXPECT_FALSE(InputSocketGroups().Empty());
    EXPECT_EQ(ConsoleMapGlobals().BussesGroup, fresh.FindGroup(ctBusses));
}

TEST_F(ConsoleTest, CreateModulesFillsChannelsWithoutModules) {
    tPlainFactory factory;
    // Each byte is a module type, so a matrix output gets three modules: 11, 12 and 14.
    factory.Types[ctMatrixOutputs] = std::string("\x0b\x0c\x0e", 3);
    tModuleFactory* const factoryBefore = tUpward<tModuleFactory>::Register(&factory);
    tConsole& c = Create(14, SmallRec());
    tGroup* m = c.FindGroup(ctMatrixOutputs);
    ASSERT_EQ(m->Items(0)->Count(), 3);
    // Brings one channel into the state that CreateModules has to repair: no modules and no
    // parent. Its neighbour keeps its three and must not end up with six.
    m->Items(1)->Clear();
    m->Items(1)->Parent = nullptr;
    c.CreateModules();
    EXPECT_EQ(m->Items(1)->Count(), 3);
    EXPECT_EQ(m->Items(0)->Count(), 3);
    EXPECT_EQ(m->Items(1)->Parent, m);
    // The factory is a local object, so the one registered before is put back before it goes out
    // of scope.
    tUpward<tModuleFactory>::Register(factoryBefore);
}

TEST_F(ConsoleTest, AddCargoRackGoesBehindFX) {
    tConsole& c = Create(14, SmallRec());
    // The default lists hold the socket group already: it stays once. A list without it gets
    // it at index 3.
    const int32_t before = InputSocketGroups().Count();
    ASSERT_EQ(InputSocketGroups().IndexOf("Cargo Rack"), 3);
    // Taking the entry out of one list lets a single call cover both cases: the input list must
    // keep its length, the output list must grow by one.
    OutputSocketGroups().Delete(OutputSocketGroups().IndexOf("Cargo Rack"));
    const int32_t outputsBefore = OutputSocketGroups().Count();
    c.AddCargoRack(8);
    tGroup* rack = c.FindGroup(ctCargoRack);
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->Count(), 8);
    EXPECT_EQ(c.IndexOf(rack), c.IndexOf(c.FindGroup(ctFX)) + 1);
    ASSERT_EQ(InputSocketGroups().Count(), before);
    EXPECT_EQ(InputSocketGroups().Strings(3), "Cargo Rack");
    EXPECT_EQ(InputSocketGroups().Objects(3), 6144u);
    ASSERT_EQ(OutputSocketGroups().Count(), outputsBefore + 1);
    EXPECT_EQ(OutputSocketGroups().Strings(3), "Cargo Rack");
    EXPECT_EQ(OutputSocketGroups().Objects(3), 6144u);
    for (const tSocketGroupList* L : {&InputSocketGroups(), &OutputSocketGroups()}) {
        int32_t n = 0;
        // The comparison adds 1 for a match, so n counts the entries with this name and reveals a
        // double.
        for (int32_t i = 0; i < L->Count(); ++i) n += L->Strings(i) == "Cargo Rack";
        EXPECT_EQ(n, 1);
    }
}

TEST_F(ConsoleTest, DiagnosticListings) {
    tConsole& c = Create(14, SmallRec({2}, {1}, {1}));
    // Drops what creation reported, so that the indexes below count from the listing's first line.
    Messages.clear();
    c.ListChannels();
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages[0], "Input channel group = " + std::to_string(c.IndexOf(c.FindGroup(ctInputs))));
    EXPECT_EQ(Messages[1], "Group at index 0 = INTERNAL");
    EXPECT_EQ(Messages[2], "\t0: " + c.Items(0)->Items(0)->DataRec.Title.str() + " 1");
    Messages.clear();
    c.ReportStructure();
    EXPECT_EQ(Messages[0], "27 INTERNAL [8]");
    EXPECT_EQ(Messages[1], "GCRS full");
    EXPECT_EQ(Messages[2], "GCUS full");
    EXPECT_EQ(Messages[3].substr(0, 6), "   27 ");
    EXPECT_NE(std::find(Messages.begin(), Messages.end(), "0 CONTROLLERS"), Messages.end());
    // The listing ends with the RACKS heading and 50 lines numbered 0 to 49. The heading is
    // therefore the 51st line from the end, and the last line starts with 49.
    EXPECT_EQ(Messages[Messages.size() - 51], "RACKS");
    EXPECT_EQ(Messages.back().substr(0, 3), "49 ");
}

TEST_F(ConsoleTest, QueriesFindGroupsAndChannels) {
    tConsole& c = Create(14, SmallRec({8}, {4}, {4}));
    EXPECT_EQ(c.FindChannelID(256 + 3), c.FindGroup(ctInputs)->Items(3));
    EXPECT_EQ(c.FindChannelID(1024 + 1), nullptr);   // bank 4 searches the input group
    // 1025 is 4 × 256 + 1, which lies in the last of the four input types. Once an input carries
    // that ID it is found, although its index is 1, so the search compares IDs and does not
    // compute a position.
    c.FindGroup(ctInputs)->Items(1)->DataRec.ID = 1025;
    EXPECT_EQ(c.FindChannelID(1025), c.FindGroup(ctInputs)->Items(1));
    // By logical number, not by index.
    EXPECT_EQ(c.FindChannel(ctAuxOutputs, 1), c.FindGroup(ctAuxOutputs)->Items(0));
    EXPECT_EQ(c.FindChannel(ctAuxOutputs, 0), nullptr);
    EXPECT_EQ(c.FindGroup(99), nullptr);
    EXPECT_EQ(c.ChannelCount(99), 0);
    EXPECT_EQ(c.MaxSurroundMode(), 2);
}

// A form that takes itself out of its channel's list when closed.
class tFakeForm : public tChannelView {
public:
    tFakeForm(tChannel& Channel, int& Closed) : FChannel(Channel), FClosed(Closed) { Channel.ChannelForms->Add(this); }
    // Takes itself out of the list during the call, so the list shrinks under whoever walks it. A
    // plain forward walk by index would skip the second of two forms on one channel, which is why
    // the test below puts two on the first input.
    void CloseForm() override {
        ++FClosed;
        FChannel.ChannelForms->Extract(this);
    }

private:
    tChannel& FChannel;
    int& FClosed;
};

TEST_F(ConsoleTest, CloseChannelFormsEmptiesEveryFormListAndTheBankStrips) {
    tConsole& c = Create(14, SmallRec());
    int closed = 0;
    tChannel& a = *c.FindGroup(ctInputs)->Items(0);
    tChannel& b = *c.FindGroup(ctAuxOutputs)->Items(2);
    tFakeForm f1(a, closed), f2(a, closed), f3(b, closed);
    // The strip's entry is a plain number with no form behind it, so it must be reset separately
    // from the form lists.
    ChannelBanks()->Bank(0)->ChannelForms[3] = 99;
    c.CloseChannelForms();
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(a.ChannelForms->Count(), 0);
    EXPECT_EQ(b.ChannelForms->Count(), 0);
    EXPECT_EQ(ChannelBanks()->Bank(0)->ChannelForms[3], 0u);
}

TEST_F(ConsoleTest, FindControllerTakesTheChannelTheIDNames) {
    tControllerLibrary fader;
    fader.ControllerID = 3;
    tModuleLibrary faderModule;
    faderModule.TypeID = 12;
    faderModule.Controllers = {&fader};
    faderModule.nControllers = 1;
    ::testsupport::tDefinitionCallsDouble definitions;
    // Type 12 is the one module type with a definition, and that definition has a single
    // controller, number 3. The lookups below must miss on any other controller number.
    definitions.OnModuleTypeDefinition = [&](uint8_t t, uint8_t) { return t == 12 ? &faderModule : nullptr; };
    tPlainFactory factory;
    factory.Types[ctInputs] = std::string("\x0c", 1);
    tModuleFactory* const factoryBefore = tUpward<tModuleFactory>::Register(&factory);
    tConsole& c = Create(14, SmallRec({8}));
    for (uint8_t ch : {0, 1, 7}) {
        // The arguments are channel type, channel, a zero, module type and controller. Channels 0,
        // 1 and 7 cover both ends of the eight inputs; channel 8 below is the first that does not
        // exist.
        tController* k = c.FindController(MakeControlID(1, ch, 0, 12, 3));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->GetChannel(), c.FindGroup(ctInputs)->Items(ch));
    }
    EXPECT_EQ(c.FindController(MakeControlID(1, 8, 0, 12, 3)), nullptr);
    EXPECT_EQ(c.FindController(MakeControlID(1, 0, 0, 12, 4)), nullptr);
    // The console's modules were built from the definitions declared in this function, so the
    // console must go before they do.
    Session().Console.reset();
    tUpward<tModuleFactory>::Register(factoryBefore);
}

TEST_F(ConsoleTest, BussAllocationFailureLeavesTheOutputWithoutBusses) {
    // 40 7.1 auxes need 280 busses; 256 less the 8 held for the master are there.
    tConsoleRec rec = SmallRec({8}, {0, 0, 0, 0, 0, 0, 0, 40}, {2});
    tConsole& c = Create(14, rec);
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages[0], "Buss Allocation Failure");
    const tGroup* aux = c.FindGroup(ctAuxOutputs);
    int withBusses = 0;
    for (const tChannel* ch : *aux) {
        // A BussID of 0 means that the output got no busses. Otherwise it is the ID of the first
        // of seven consecutive buss channels, each of which points back to the output through its
        // own BussID.
        if (ch->DataRec.BussID == 0) continue;
        ++withBusses;
        // Every leg after the first is a buss channel of this output.
        for (int leg = 0; leg < 7; ++leg) {
            const tChannel* b = c.FindChannelID(static_cast<uint16_t>(ch->DataRec.BussID + leg));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->DataRec.BussID, ch->DataRec.ID);
        }
    }
    // 248 busses serve 35 outputs with 7 each, which takes 245. The remaining 3 are not handed
    // out, since an output gets its full set or nothing; the count of buss channels below confirms
    // that.
    EXPECT_EQ(withBusses, (256 - 8) / 7);
    EXPECT_EQ(c.FindGroup(ctBusses)->Count(), withBusses * 7);
}

// ---- freeing a large console ----

class ConsoleFreeTest : public zx::moduletest::ModuleFixture {};

TEST_F(ConsoleFreeTest, FreeingTheLargestConsoleWithEveryControlQueuedIsLinear) {
    // The largest model: type 26, variant 1, every channel with 32 controllers, and every
    // controller waiting in the input queue (as after a recall) when the console goes.
    std::vector<tControllerLibrary*> controllers;
    for (uint8_t p = 0; p < 32; ++p) controllers.push_back(&Defs.Controller(p));
    Defs.Module(12, 0, controllers);
    ::testsupport::tDefinitionCallsDouble definitions;
    // Ignores the variant asked for and looks up variant 0, the one registered above, so that a
    // console of another variant still finds its controllers.
    definitions.OnModuleTypeDefinition = [this](uint8_t t, uint8_t) { return Defs.Find(t, 0); };
    for (uint8_t t : {1, 5, 6, 10, 15, 16, 17}) Factory.Types[t] = std::string(1, '\x0c');

    Session().ConsoleType = 26;
    tConsoleRec rec{};
    rec.nInputs[0] = ChannelLimit(4, 26, 1);
    // Written as 256 and not as the type's limit of 511, because creation cuts auxes to the 256
    // numbers that their type can hold.
    rec.nAuxes[0] = 256;
    rec.nGroups[0] = ChannelLimit(6, 26, 1);
    rec.nControlGroups = static_cast<uint8_t>(ChannelLimit(10, 26, 1));
    rec.nMatrixOutputs = static_cast<uint8_t>(ChannelLimit(16, 26, 1));
    rec.nMatrixInputs = static_cast<uint8_t>(ChannelLimit(15, 26, 1));
    rec.nGraphicEQs = static_cast<uint8_t>(ChannelLimit(17, 26, 1));
    rec.MasterGroupID = 255;
    rec.SampleFrequency = 48000;
    Session().Console = ::testsupport::NewConsole(rec);
    size_t queued = 0;
    for (tGroup* g : *Console())
        for (tChannel* ch : *g)
            for (tModule* m : *ch)
                for (tController* c : *m) {
                    // NextValue + 1 is sure to differ from the value at hand. The queue's count is
                    // compared with the number of calls below, so every controller must be in the
                    // queue exactly once.
                    c->NonSurfaceInput(0, c->NextValue + 1);
                    ++queued;
                }
    // Keeps the timing meaningful: with few controllers even a slow way of freeing would pass.
    ASSERT_GT(queued, 30000u);
    ASSERT_EQ(RTControls().InputQueue.Count(), static_cast<int32_t>(queued));

    const auto start = std::chrono::steady_clock::now();
    Session().Console.reset();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("FreeMilliseconds", static_cast<int>(ms.count()));
    EXPECT_EQ(Console(), nullptr);
    tRTControl* left = nullptr;
    EXPECT_FALSE(RTControls().InputQueue.Retrieve(left));
    // The bound is generous for work that grows with the number of controllers. Searching the
    // queue anew for each of 30000 controllers could take some 450 million steps, and it is that
    // kind of growth the limit is there to catch.
    EXPECT_LT(ms.count(), 3000);
}

}  // namespace

}  // namespace zx::test_ConsoleTest
