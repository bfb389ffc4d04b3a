// Module-type lists of the channel types, the definition lookup, the run-time group-send and
// talkback-trim definitions, the registration into the console tree's hooks and the default
// console record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ConsoleMap.h"
#include "foundation/DefinitionCalls.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Module.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "modules/ModuleDefinitions.h"
#include "modules/ModuleTypes.h"
#include "modules/ResponseSeeds.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/upward/EffectCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ModuleTypesTest {

namespace {

using namespace zx;

// The tests change shared state: the session's console type, the built definitions, the registered
// hooks and the console record. Several of them first assert that nothing is built or registered,
// so the reset after each test is what makes them independent of their order.
class ModuleTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Notes about absent hooks go to the log in the program folder.
        const auto dir = std::filesystem::temp_directory_path() / "zx_module_types_tests";
        // The folder has a fixed name and stays after the test; creating it again when it exists
        // does nothing.
        std::filesystem::create_directories(dir);
        Globals().ProgramFolder = dir.string();
    }
    void TearDown() override { ResetAllUnits(); }
};

// Turns the byte list into plain numbers. The cast to uint8_t is needed because a char may be
// signed, and a type above 127 would otherwise come out negative. The result depends on the
// session's console type, so a test must set that before it calls this. An unknown channel type
// gives an empty vector.
std::vector<int> TypesOf(int32_t ChannelType) {
    tShortString<31> list;
    ChannelModuleTypes(ChannelType, list);
    std::vector<int> v;
    for (size_t i = 0; i < list.size(); ++i) v.push_back(static_cast<uint8_t>(list[i]));
    return v;
}

// The three values that identify a controller in an expected list. Other fields are compared
// separately by the tests that care about them.
struct tControllerView {
    uint8_t ID, Band;
    std::string Name;
};

// Reads by the definition's own count, so the pointer must not be null and Controllers must hold
// at least nControllers valid entries. ExpectControllers checks the pointer and the sizes before
// it comes here.
std::vector<tControllerView> ViewOf(const tModuleLibrary* d) {
    std::vector<tControllerView> v;
    for (size_t i = 0; i < d->nControllers; ++i) v.push_back({d->Controllers[i]->ControllerID, d->Controllers[i]->BandID, d->Controllers[i]->Name.str()});
    return v;
}

// Compares a definition with an expected list position by position, so the order matters as well
// as the content. A failed assert returns from this helper only; the calling test goes on with its
// next line.
void ExpectControllers(const tModuleLibrary* d, const std::vector<tControllerView>& expected) {
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->nControllers, expected.size());
    // The count is stored beside the list, so both are checked; ViewOf relies on their agreement.
    ASSERT_EQ(d->Controllers.size(), expected.size());
    const std::vector<tControllerView> got = ViewOf(d);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i));
        EXPECT_EQ(got[i].ID, expected[i].ID);
        EXPECT_EQ(got[i].Band, expected[i].Band);
        EXPECT_EQ(got[i].Name, expected[i].Name);
    }
}

// ---- Module types of the channel types ----

TEST_F(ModuleTypesTest, ChannelTypeLists) {
    // A repeated number means two modules of that type in the channel, as with 5 and 8. The place
    // in the list is also the place in the exported file.
    const std::vector<int> input = {1, 9, 7, 8, 4, 5, 5, 8, 12, 2, 13, 3, 14, 19, 10};
    const std::vector<int> output = {11, 9, 7, 8, 4, 5, 5, 8, 12, 14, 10};
    // The ranges are tested at their edges: 27 and 76 give module 17, 77 and 126 give 18, while 26
    // and 127 just outside give nothing. The values -1 and 300 do not fit a byte and must give an
    // empty list too, not the list of some cut-off number.
    const struct {
        int32_t ChannelType;
        std::vector<int> Types;
    } cases[] = {
        {1, input},  {4, input}, {5, output}, {6, {11, 9, 7, 8, 4, 5, 5, 8, 12, 2, 3, 14, 19, 10}},
        {7, output}, {8, {24}},  {9, {33, 14}}, {10, {16, 10}}, {11, {11, 9, 4, 5, 5, 23, 8, 12, 14}},
        {12, {1, 9, 7, 8, 4, 5, 5, 8, 12, 2, 3, 6}}, {13, {20}}, {14, {}}, {15, {1, 6}}, {16, output},
        {17, {15}},  {18, {16}}, {19, {25}}, {20, {4, 5, 5}}, {23, {4, 5, 5}}, {24, {31}},
        {27, {17}},  {50, {17}}, {76, {17}}, {77, {18}}, {126, {18}},
        {0, {}},     {25, {}},   {26, {}},   {127, {}}, {255, {}}, {-1, {}}, {300, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TypesOf(c.ChannelType), c.Types) << "channel type " << c.ChannelType;
}

TEST_F(ModuleTypesTest, BrandedModulesFollowOnTheirChannelTypes) {
    const std::vector<int> branded = {26, 27, 28, 29, 30};
    // Console 22 is left out on purpose here, as it adds no modules; the end of the test checks
    // it.
    for (uint8_t console : {21, 23, 24, 25, 26, 27}) {
        Session().ConsoleType = console;
        for (int32_t ct = 0; ct <= 130; ++ct) {
            // Console type 14 serves as the plain reference. The expected list is taken from it
            // and then extended, so this loop proves only the difference between consoles; the
            // plain lists themselves are fixed by ChannelTypeLists.
            Session().ConsoleType = 14;
            std::vector<int> expected = TypesOf(ct);
            Session().ConsoleType = console;
            // The channel types that take the extra modules: 1 to 7, 11 and 16. The others, such
            // as the talkback input 12, must keep their plain list.
            const bool takes = (ct >= 1 && ct <= 7) || ct == 11 || ct == 16;
            if (takes) expected.insert(expected.end(), branded.begin(), branded.end());
            // The console is a uint8_t and would print as a character without the cast.
            EXPECT_EQ(TypesOf(ct), expected) << "console " << int(console) << " channel type " << ct;
        }
    }
    Session().ConsoleType = 21;
    // Two lists written out in full, independent of the reference used in the loop: solo grows
    // from 9 entries to 14, and the talkback input stays at 12.
    EXPECT_EQ(TypesOf(11), (std::vector<int>{11, 9, 4, 5, 5, 23, 8, 12, 14, 26, 27, 28, 29, 30}));
    EXPECT_EQ(TypesOf(12), (std::vector<int>{1, 9, 7, 8, 4, 5, 5, 8, 12, 2, 3, 6}));
    // Type 22 lies between two consoles that add modules, so a simple range test from 21 to 27
    // would fail here. The input list must stay at its 15 entries.
    Session().ConsoleType = 22;
    EXPECT_EQ(TypesOf(1).size(), 15u);
}

TEST_F(ModuleTypesTest, ChannelTypeNames) {
    // A name does not identify a type: 1 and 4 share one, and so do 20 and 23. Types without a
    // name give an empty string.
    const std::pair<int32_t, const char*> names[] = {
        {1, "Input Channels"}, {4, "Input Channels"}, {5, "Aux Outputs"}, {6, "Group Outputs"}, {7, "Busses"},
        {8, "Monitoring"}, {9, "Talkback Outputs"}, {10, "Control Groups"}, {11, "Solo"}, {12, "Talkback Input"},
        {13, "Soft Channels"}, {14, "FX"}, {15, "Matrix Inputs"}, {16, "Matrix Outputs"}, {17, "Graphic EQ"},
        {18, "Multis"}, {19, "Video Link"}, {20, "Nodal Processing"}, {23, "Nodal Processing"},
        {24, "Cargo Rack"}, {25, ""}, {30, ""}, {100, ""}, {200, ""}};
    for (auto [ct, name] : names) EXPECT_EQ(ChannelTypeName(ct), name) << ct;
}

// ---- Definition lookup ----

TEST_F(ModuleTypesTest, LookupOverTheStaticTables) {
    ASSERT_NE(FindModuleTypeDefinition(1, 2), nullptr);
    EXPECT_EQ(FindModuleTypeDefinition(1, 2)->Name.str(), "Input");
    // Variants 0 and 2 of the input module are one and the same record, which is why the pointers
    // are equal. Variant 3 does not exist and gives null.
    EXPECT_EQ(FindModuleTypeDefinition(1, 2), StaticModuleDefinition(1, 0));
    EXPECT_EQ(FindModuleTypeDefinition(1, 3), nullptr);
    // The input filters have a single definition that answers for any variant asked here, even
    // 200.
    ASSERT_NE(FindModuleTypeDefinition(7, 200), nullptr);
    EXPECT_EQ(FindModuleTypeDefinition(7, 200)->Name.str(), "Input Filters");
    EXPECT_EQ(FindModuleTypeDefinition(31, 1)->nControllers, 95);
    EXPECT_EQ(FindModuleTypeDefinition(253, 7)->Name.str(), "Transport");
    // Null is the answer for a type without definition, and callers must expect it. Types 3 and 33
    // are not in this list because their answer depends on what has been built, and 253 is a valid
    // type between two unused numbers.
    for (uint8_t t : {0, 32, 34, 252, 254, 255}) EXPECT_EQ(FindModuleTypeDefinition(t, 0), nullptr) << int(t);
}

TEST_F(ModuleTypesTest, RunTimeTypesAreEmptyUntilBuilt) {
    // Null before a build means "not built yet". That differs from a build without groups, which
    // gives a definition with the fixed controllers.
    for (uint8_t v : {0, 1, 2}) {
        EXPECT_EQ(FindModuleTypeDefinition(3, v), nullptr);
        EXPECT_EQ(FindModuleTypeDefinition(33, v), nullptr);
    }
    BuildGroupSendDefinition({0x600});
    BuildTalkbackTrimDefinition({0x500}, {}, {});
    EXPECT_NE(FindModuleTypeDefinition(3, 0), nullptr);
    // One build makes both group-send variants, 0 for the short and 1 for the full one, and there
    // is no third. The talkback trim has one definition, so variants 0 and 200 must give the same
    // pointer.
    EXPECT_NE(FindModuleTypeDefinition(3, 1), nullptr);
    EXPECT_EQ(FindModuleTypeDefinition(3, 2), nullptr);
    EXPECT_EQ(FindModuleTypeDefinition(33, 0), FindModuleTypeDefinition(33, 200));
}

TEST_F(ModuleTypesTest, EffectDefinitionsComeFromTheEffects) {
    // Type 21 has no table here: the lookup asks the effects, and without anything registered to
    // answer, it gives null.
    EXPECT_EQ(FindModuleTypeDefinition(21, 200), nullptr);
    tModuleLibrary reverb;
    reverb.TypeID = 21;
    std::vector<uint8_t> asked;
    {
        ::testsupport::tEffectCallsDouble effects;
        // The variant of the lookup arrives as the program number. The lambda refers to the local
        // record and list, so both are declared outside the block and outlive the double.
        effects.OnFXTypeDefinition = [&](uint8_t program) {
            asked.push_back(program);
            return program == 200 ? &reverb : nullptr;
        };
        EXPECT_EQ(FindModuleTypeDefinition(21, 200), &reverb);
        EXPECT_EQ(FindModuleTypeDefinition(21, 3), nullptr);
        // Each lookup must reach the effects once, with its number unchanged, including the one
        // that is answered with null.
        EXPECT_EQ(asked, (std::vector<uint8_t>{200, 3}));
    }
    // The double is gone at the end of the block, and the lookup returns to null. An answer kept
    // from before would still give the record here.
    EXPECT_EQ(FindModuleTypeDefinition(21, 200), nullptr);
}

TEST_F(ModuleTypesTest, ModuleDefinitionOfPicksTheVariantAndTheParameter) {
    // Input bank 1 has the full input; its "trim" is the first controller with ID 1.
    const tControllerLibrary* trim = ModuleDefinitionOf(MakeControlID(1, 0, 0, 1, 1));
    // As the control IDs in this test show, the first argument is the bank, the third the band,
    // the fourth the module type and the last the controller ID. The bank or the band picks the
    // variant, and the ID then picks the controller within it.
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim, StaticModuleDefinition(1, 2)->Controllers[0]);
    // The other input banks have the mono input.
    const tControllerLibrary* monoTrim = ModuleDefinitionOf(MakeControlID(2, 0, 0, 1, 1));
    ASSERT_NE(monoTrim, nullptr);
    EXPECT_EQ(monoTrim->ControllerID, 1);
    // Both controllers have ID 1, so only the pointers show that the bank led to another
    // definition.
    EXPECT_NE(monoTrim, trim);
    EXPECT_EQ(monoTrim, StaticModuleDefinition(1, 1)->Controllers[0]);
    // Band 1 of the dynamics is the gate.
    const tModuleLibrary* gate = StaticModuleDefinition(5, 1);
    const tControllerLibrary* first = gate->Controllers[0];
    // The band picks the variant for the dynamics: band 1 gives variant 1. The ID is taken from
    // the record itself, so the test holds whichever controller comes first.
    EXPECT_EQ(ModuleDefinitionOf(MakeControlID(1, 3, 1, 5, first->ControllerID)), first);
    // A parameter the definition does not have, and a type without definition.
    EXPECT_EQ(ModuleDefinitionOf(MakeControlID(1, 0, 0, 7, 200)), nullptr);
    // A missing controller and a missing definition both end in null, so a caller cannot tell the
    // two cases apart by the result.
    EXPECT_EQ(ModuleDefinitionOf(MakeControlID(1, 0, 0, 40, 1)), nullptr);
    // Group send lookups follow the run-time build: the talkback input has the full variant.
    BuildGroupSendDefinition({0x602});
    // Controller 36 exists only in the full variant. The same ID is found for the talkback input,
    // but gives null for bank 1, which has the short variant.
    const tControllerLibrary* level = ModuleDefinitionOf(MakeControlID(ctTalkbackInput, 0, 0, 3, 36));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Name.str(), "send level");
    EXPECT_EQ(ModuleDefinitionOf(MakeControlID(1, 0, 0, 3, 36)), nullptr);
}

TEST_F(ModuleTypesTest, FaderControllerDefinition) {
    const tControllerLibrary* f = FaderControllerDefinition();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ControllerID, 33);
    EXPECT_EQ(f->Name.str(), "fader");
    EXPECT_EQ(f->ResponseSeed, ResponseSeedOf(rsFader));
    bool inFader = false;
    // Compares addresses, not contents: the fader definition must be the very record that the
    // fader module lists, not a copy of it.
    for (const tControllerLibrary* c : StaticModuleDefinition(12, 0)->Controllers) inFader |= c == f;
    EXPECT_TRUE(inFader);
}

// ---- Group send ----

TEST_F(ModuleTypesTest, GroupSendForThreeGroups) {
    // The low byte of a group's number becomes the controller's band, so 0x603 gives band 3. The
    // gaps between the groups are deliberate: a band counted from the position in the list would
    // give 1 instead.
    BuildGroupSendDefinition({0x600, 0x603, 0x607});
    const tModuleLibrary* full = FindModuleTypeDefinition(3, 1);
    const tModuleLibrary* brief = FindModuleTypeDefinition(3, 0);
    // First the two fixed controllers, then the switches of all groups, then all levels: 2 + 3 + 3
    // = 8. The short variant is the same list without the levels, so 5. Code that finds a
    // controller by position depends on this grouping.
    ExpectControllers(full, {{222, 0, "join-leave group"},
                             {10, 0, "groups"},
                             {9, 0, "group"},
                             {9, 3, "group"},
                             {9, 7, "group"},
                             {36, 0, "send level"},
                             {36, 3, "send level"},
                             {36, 7, "send level"}});
    ExpectControllers(brief, {{222, 0, "join-leave group"}, {10, 0, "groups"}, {9, 0, "group"}, {9, 3, "group"}, {9, 7, "group"}});
    EXPECT_EQ(full->TypeID, 3);
    EXPECT_EQ(full->Name.str(), "Group Send");
    EXPECT_EQ(brief->Name.str(), "Group Send");
    // The short variant shares the full variant's records.
    for (size_t i = 0; i < brief->nControllers; ++i) EXPECT_EQ(brief->Controllers[i], full->Controllers[i]);
    // Every group switch is a record of its own.
    EXPECT_NE(full->Controllers[2], full->Controllers[3]);

    const tControllerLibrary& join = *full->Controllers[0];
    EXPECT_EQ(join.DataType, 0);
    const tControllerLibrary& groups = *full->Controllers[1];
    EXPECT_EQ(groups.DataType, 4);
    const tControllerLibrary& sw = *full->Controllers[3];
    EXPECT_EQ(sw.DataType, 0);
    EXPECT_EQ(sw.DefaultValue, 0.0f);
    EXPECT_EQ(sw.Units.str(), "-");
    EXPECT_EQ(sw.SnapshotType, 1);
    EXPECT_EQ(sw.GangFlag, 2);
    EXPECT_EQ(sw.MacroFlag, 1);
    EXPECT_EQ(sw.ResponseSeed, nullptr);
    // Position 6 is the level of the second group, 0x603: two fixed controllers, three switches
    // and one level come before it.
    const tControllerLibrary& level = *full->Controllers[6];
    EXPECT_EQ(level.DataType, 1);
    EXPECT_EQ(level.DefaultValue, -150.0f);
    EXPECT_EQ(level.Units.str(), "dB");
    // The seed is shared by pointer with the static tables, here also with the first controller of
    // the aux send, so a built level follows the same law.
    EXPECT_EQ(level.ResponseSeed, ResponseSeedOf(rsFader));
    EXPECT_EQ(level.ResponseSeed, StaticModuleDefinition(2, 0)->Controllers[0]->ResponseSeed);
    EXPECT_EQ(level.AutoFlags, 0x40);
    EXPECT_EQ(level.SnapshotType, 1);
    EXPECT_EQ(level.GangFlag, 3);
    EXPECT_EQ(level.MacroFlag, 1);
}

TEST_F(ModuleTypesTest, GroupSendRebuildsLeaveNothingBehind) {
    BuildGroupSendDefinition({0x605, 0x606});
    const tModuleLibrary* before = FindModuleTypeDefinition(3, 1);
    ASSERT_NE(before, nullptr);
    // These pointers are kept across the next build on purpose and read again afterwards. A build
    // must therefore make new records and leave the earlier ones alive and unchanged.
    const tControllerLibrary* oldSwitch = before->Controllers[2];
    const tControllerLibrary* oldJoin = before->Controllers[0];

    // A later build for other groups does not change the records an earlier console uses.
    BuildGroupSendDefinition({0x601});
    ExpectControllers(FindModuleTypeDefinition(3, 1),
                      {{222, 0, "join-leave group"}, {10, 0, "groups"}, {9, 1, "group"}, {36, 1, "send level"}});
    // Still band 5 from group 0x605, although the current definition now has band 1 in that
    // position.
    EXPECT_EQ(oldSwitch->BandID, 5);
    EXPECT_EQ(oldJoin->Name.str(), "join-leave group");
    EXPECT_NE(FindModuleTypeDefinition(3, 1)->Controllers[2], oldSwitch);

    // Without groups both variants hold only the two fixed controllers.
    BuildGroupSendDefinition({});
    // An empty group list is a valid build. Both variants then exist and are equal in content, as
    // there are no levels to tell them apart.
    ExpectControllers(FindModuleTypeDefinition(3, 1), {{222, 0, "join-leave group"}, {10, 0, "groups"}});
    ExpectControllers(FindModuleTypeDefinition(3, 0), {{222, 0, "join-leave group"}, {10, 0, "groups"}});
}

TEST_F(ModuleTypesTest, RunTimeDefinitionsBelongToTheSessionState) {
    BuildGroupSendDefinition({0x600});
    BuildTalkbackTrimDefinition({0x500}, {}, {});
    const tModuleLibrary* running = FindModuleTypeDefinition(3, 1);
    const tControllerLibrary* runningSwitch = running->Controllers[2];

    // A load builds into a fresh state; the running one's records stay as they were.
    auto old = SwapSession(nullptr);
    EXPECT_EQ(FindModuleTypeDefinition(3, 1), nullptr);
    EXPECT_EQ(FindModuleTypeDefinition(33, 0), nullptr);
    BuildGroupSendDefinition({0x604, 0x605});
    // Two fixed controllers, two switches and two levels make 6, while the running definition
    // keeps its 2 + 1 + 1 = 4.
    EXPECT_EQ(FindModuleTypeDefinition(3, 1)->nControllers, 6);
    EXPECT_EQ(runningSwitch->BandID, 0);
    EXPECT_EQ(running->nControllers, 4);

    // The load failed: the old state comes back with its own definitions.
    SwapSession(std::move(old));
    // The same address as before the load shows that the definitions travelled with the state and
    // were not built again. The one for the talkback trim comes back with it.
    EXPECT_EQ(FindModuleTypeDefinition(3, 1), running);
    EXPECT_NE(FindModuleTypeDefinition(33, 0), nullptr);
}

// ---- Talkback trim ----

TEST_F(ModuleTypesTest, TalkbackTrimWithoutAuxes) {
    BuildTalkbackTrimDefinition({}, {0x600, 0x601}, {0x1002});
    const tModuleLibrary* d = FindModuleTypeDefinition(33, 0);
    // The band comes from the low byte of the number, but the number in the name is the position
    // in its own list, counted from 1. So 0x1002 has band 2 and is still called "talk to matrix
    // 1".
    ExpectControllers(d, {{255, 0, "name"},
                          {252, 0, "label colour"},
                          {61, 0, "talk switch"},
                          {10, 0, "talk busses"},
                          {227, 0, "talk auto"},
                          {230, 0, "talk to group 1"},
                          {230, 1, "talk to group 2"},
                          {229, 2, "talk to matrix 1"}});
    EXPECT_EQ(d->TypeID, 33);
    EXPECT_EQ(d->Name.str(), "TB Trim");
    EXPECT_EQ(d->Controllers[0]->DataType, 4);
    EXPECT_EQ(d->Controllers[3]->DataType, 4);
    EXPECT_EQ(d->Controllers[5]->DataType, 0);
}

TEST_F(ModuleTypesTest, TalkbackTrimCases) {
    const std::vector<tControllerView> fixed = {
        {255, 0, "name"}, {252, 0, "label colour"}, {61, 0, "talk switch"}, {10, 0, "talk busses"}, {227, 0, "talk auto"}};
    // Each case gives the three lists and only the switches that follow the fixed controllers. In
    // the first, 0x500 and 0x502 get bands 0 and 2 but are named aux 1 and aux 2; the group after
    // them starts again at 1.
    const struct {
        std::vector<uint16_t> Aux, Groups, Matrix;
        std::vector<tControllerView> Switches;
    } cases[] = {
        // Auxes first, then groups; the numbers count within each list.
        {{0x500, 0x502}, {0x601}, {},
         {{234, 0, "talk to aux 1"}, {234, 2, "talk to aux 2"}, {230, 1, "talk to group 1"}}},
        {{0x503}, {}, {0x1000, 0x1001},
         {{234, 3, "talk to aux 1"}, {229, 0, "talk to matrix 1"}, {229, 1, "talk to matrix 2"}}},
        // Neither auxes nor groups: no entry takes a band from an empty list.
        {{}, {}, {0x1004, 0x1005}, {{229, 4, "talk to matrix 1"}, {229, 5, "talk to matrix 2"}}},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // The cases run in one session without a reset, so each build must replace the one before
        // it entirely. The last case, with three empty lists, would show any switch left over.
        BuildTalkbackTrimDefinition(c.Aux, c.Groups, c.Matrix);
        std::vector<tControllerView> expected = fixed;
        expected.insert(expected.end(), c.Switches.begin(), c.Switches.end());
        SCOPED_TRACE(std::to_string(c.Aux.size()) + " auxes, " + std::to_string(c.Groups.size()) + " groups");
        const tModuleLibrary* d = FindModuleTypeDefinition(33, 0);
        ExpectControllers(d, expected);
        // One switch for each aux, group and matrix beside the five fixed controllers; the first
        // case gives 2 + 1 + 0 + 5 = 8.
        EXPECT_EQ(d->nControllers, c.Aux.size() + c.Groups.size() + c.Matrix.size() + 5);
    }
}

// ---- Registration ----

TEST_F(ModuleTypesTest, RegistrationAnswersTheTreesCallsForDefinitions) {
    // Without registration the tree's call gives null even for the static tables, so registration
    // must come before any lookup that goes through the hooks.
    EXPECT_EQ(ModuleTypeDefinition(1, 2), nullptr);
    RegisterModuleTypeDefinitions();
    EXPECT_EQ(ModuleTypeDefinition(1, 2), StaticModuleDefinition(1, 2));
    // Asserted, because the next lines call through the registered interface.
    ASSERT_TRUE(tUpward<tDefinitionCalls>::IsRegistered());
    DefinitionCalls().BuildGroupSendModule({0x600, 0x601});
    // Shows that a build made through the hook is seen by a lookup through the hook: 2 + 2 + 2 = 6
    // for two groups. The talkback trim gives 5 + 1 = 6 for one aux.
    EXPECT_EQ(ModuleTypeDefinition(3, 1)->nControllers, 6);
    DefinitionCalls().BuildTBTrimModule({0x500}, {}, {});
    EXPECT_EQ(ModuleTypeDefinition(33, 0)->nControllers, 6);

    // The reset takes back the registration and the built definitions. The last check uses the
    // direct lookup, since the hook would give null anyway once it is unregistered.
    ResetModuleTypes();
    EXPECT_EQ(ModuleTypeDefinition(1, 2), nullptr);
    EXPECT_FALSE(tUpward<tDefinitionCalls>::IsRegistered());
    EXPECT_EQ(FindModuleTypeDefinition(3, 1), nullptr);
}

// ---- Default console record ----

TEST_F(ModuleTypesTest, DefaultConsoleRecordBytes) {
    // The bytes are grouped by field in the order in which the record is written. Inserting,
    // removing or resizing a field moves everything after it, so such a change must be made here
    // in the same place.
    const std::vector<uint8_t> expected = Hex(
        "08 00"                                            // StereoMode, ExtensionsUsed
        "20000000000000000000000000000000"                 // nInputs
        "03000300000000000000000000000000"                 // nAuxes
        "03000300000000000000000000000000"                 // nGroups
        "00 00 0900 00 00 ff 00"                           // MeterStandard .. Capitals
        "01 02 1c 00 00"                                   // TimecodeSource .. TransportSend
        "2c01 000090c1 24 0000 10"                         // AutoNullPeriod .. ExtraOptions
        "ff ff ff ff 00 01 05 00 00 00"                    // brightness .. AutomationViewFollow
        "00803b47 0000c841 00007a44 000090c1"              // SampleFrequency .. OscLevel
        "01 05 00 4403 0a00 5802 f401"                     // BussingMode .. MeterPeakHold
        "00 08 08 00 08 0c"                                // nSoftChannels .. nGraphicEQs
        "00000100 0000 00");                               // FaderDetents .. CargoRackDisplayOptions
    // Checks the expected text itself first, so that a miscounted byte shows as a wrong size and
    // not as a puzzling difference in content.
    ASSERT_EQ(expected.size(), tConsoleRec::Size);
    const tConsoleRec::tBytes b = DefaultConsoleRec().ToBytes();
    // Both sides are compared as hex text, which makes a failing byte easy to find in the output.
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b.begin(), b.end())), ToHex(expected));

    // The global record is blanked first, so the equality below can only come from the call and
    // not from a value set earlier.
    ConsoleMapGlobals().ConsoleRec = tConsoleRec{};
    SetDefaultConsoleRec();
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec, DefaultConsoleRec());
}

// The definitions' tables are their own: clearing the shared table cache (as tests do) leaves
// them readable and unchanged.
TEST_F(ModuleTypesTest, DefinitionTablesOutliveTheTableCache) {
    const tControllerLibrary* fader = FaderControllerDefinition();
    ASSERT_NE(fader->ResponseLUT, nullptr);
    const pResponseLUT table = fader->ResponseLUT;
    // The values are copied before the resets. The pointer check alone would miss a table that was
    // refilled in place, and the copy gives the contents something to be compared with.
    const tResponseLUT copy = *table;
    ResetResponseLUTManager();
    // Both resets run, so the static fader record must keep its table through the clearing of the
    // shared cache and through the reset of the module types.
    ResetModuleTypes();
    EXPECT_EQ(fader->ResponseLUT, table);
    EXPECT_EQ(*fader->ResponseLUT, copy);
    // A known point of the fader's table: position 194 gives 0 within rounding, which also
    // excludes a table that was already wrong before the copy was made.
    EXPECT_NEAR((*table)[194], 0.0f, 1e-4);
}

}  // namespace

}  // namespace zx::test_ModuleTypesTest
