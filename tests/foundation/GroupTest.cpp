/*
 * Exercises tGroup, a set of channels of one type with its recall and update scopes. A group is
 * made either from a stream, where the constructor reads a record and adapts older ones, or from a
 * type and a channel count, where name and scopes follow from the type. Tests that need several
 * groups build a whole console with Create and call the group's steps on it. Those steps share the
 * ConsoleMapGlobals() record, so its values have to be set before the call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "tests/TestHex.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/upward/DefinitionCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GroupTest {

namespace {

using namespace zx;
using namespace zx::treetest;

std::string Repeat(const std::string& byte, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += byte + " ";
    return s;
}

// The 108-byte record of an aux group named "Aux" (length word first), then no channels.
std::string AuxGroupHex(const std::string& scope = "b0 5b 40 7c") {
    // After the length word come the type, a 32-byte name with its length byte, two 4-byte module
    // scopes, two 32-byte controller scopes and three single bytes: 1 + 32 + 8 + 64 + 3 = 108, or
    // 6c. The last four bytes are the channel count.
    return "6c 00 05 03 41 75 78 " + Repeat("00", 28) + scope + " " + scope + " " + Repeat("ff", 32) +
           Repeat("ff", 32) + "00 01 04 " + "00 00 00 00";
}

class GroupTest : public TreeFixture {};

TEST_F(GroupTest, StoredRecordReadsFieldByFieldAndWritesTheSameBytes) {
    tPXStream in(Hex(AuxGroupHex()));
    tGroup g(in);
    EXPECT_EQ(g.ID, 5);
    EXPECT_EQ(g.Name.str(), "Aux");
    // The scope is stored low byte first, so b0 5b 40 7c reads as 0x7C405BB0.
    EXPECT_EQ(g.GlobalModuleRecallScope, 0x7C405BB0u);
    EXPECT_EQ(g.GlobalModuleUpdateScope, 0x7C405BB0u);
    EXPECT_EQ(g.DelayUnits, 1);
    EXPECT_EQ(g.RepeatsPerBar, 4);
    // AutoChannel and Description have no bytes in the record; loading gives them these values.
    EXPECT_EQ(g.AutoChannel, -1);
    EXPECT_EQ(g.Description.str(), "Group");
    EXPECT_EQ(g.Count(), 0);

    tPXStream out;
    g.Store(out);
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Hex(AuxGroupHex())));
}

TEST_F(GroupTest, OldRecordWithShortNameMovesItsFieldsUp) {
    // 92 bytes: type 3 (aux outputs before the renumbering), a 16-byte name, then the rest.
    const std::string old = "5c 00 03 03 41 75 78 " + Repeat("00", 12) + "b0 5b 40 7c b0 5b 40 7c " +
                            Repeat("ff", 32) + Repeat("ff", 32) + "02 01 07 00 00 00 00";
    // With a 16-byte name the record is 1 + 16 + 8 + 64 + 3 = 92 bytes, so each field after the
    // name lies 16 bytes earlier than in the current layout.
    tPXStream in(Hex(old));
    // The version has to be set before the group is constructed, because the constructor does the
    // reading.
    in.Context.FileVersion = 899;
    tGroup g(in);
    EXPECT_EQ(g.ID, UpgradeChannelType(3));
    EXPECT_EQ(g.ID, 5);
    EXPECT_EQ(g.Name.str(), "Aux");
    EXPECT_EQ(g.GlobalModuleRecallScope, 0x7C405BB0u);
    EXPECT_EQ(g.GlobalControllerRecallScope[31], 0xFF);
    EXPECT_EQ(g.OverviewOptions, 2);
    EXPECT_EQ(g.DelayUnits, 1);
    EXPECT_EQ(g.RepeatsPerBar, 4);   // always 4 after loading
}

// Type 30 gets full controller scopes and keeps its module bits, type 27 also loses its module
// bits, and type 5 keeps both as stored.
TEST_F(GroupTest, LoadFixesScopesOfSocketGroups) {
    struct {
        uint8_t Type;
        bool ControllersFull, ModulesEmpty;
    } cases[] = {{30, true, false}, {27, true, true}, {5, false, false}};
    for (const auto& c : cases) {
        // Controller scopes stored empty, module scopes stored with a few bits.
        std::string hex = "6c 00 " + ToHex({c.Type}) + " 00 " + Repeat("00", 31) + "01 02 00 00 01 02 00 00 " +
                          Repeat("00", 64) + "00 00 04 00 00 00 00";
        tPXStream in(Hex(hex));
        tGroup g(in);
        SCOPED_TRACE(int(c.Type));
        EXPECT_EQ(g.GlobalControllerRecallScope[0], c.ControllersFull ? 0xFF : 0x00);
        EXPECT_EQ(g.GlobalControllerUpdateScope[17], c.ControllersFull ? 0xFF : 0x00);
        EXPECT_EQ(g.GlobalModuleRecallScope == 0, c.ModulesEmpty);
    }
}

TEST_F(GroupTest, BrandedModuleBitsFollowTheirCounterpartsUnlessTheSessionHasThem) {
    // Bits 1, 4, 5, 7 set, 26..30 clear: the branded bits follow for an input group.
    const std::string scope = "b2 00 00 00";
    std::string hex = AuxGroupHex(scope);
    // Characters 6 and 7 are the digits of the type byte, behind the length word; type 05 becomes
    // 01.
    hex[6] = '0';   // input group
    hex[7] = '1';
    {
        tPXStream in(Hex(hex));
        // For console type 21 the limit lies between 1099 and 1100. Below it bits 26 to 30 are
        // filled in, giving 0x7C0000B2; at 1100 the stored bits are kept as they are.
        in.Context.FileVersion = 1099;
        in.Context.FileConsoleType = 21;
        tGroup g(in);
        EXPECT_EQ(g.GlobalModuleRecallScope, 0x000000B2u | (1u << 26) | (1u << 27) | (1u << 28) | (1u << 29) | (1u << 30));
        EXPECT_EQ(g.GlobalModuleUpdateScope, g.GlobalModuleRecallScope);
    }
    {
        tPXStream in(Hex(hex));
        in.Context.FileVersion = 1100;
        in.Context.FileConsoleType = 21;
        tGroup g(in);
        EXPECT_EQ(g.GlobalModuleRecallScope, 0x000000B2u);
    }
    // An aux group takes bit 26 from bit 11 (clear here), the rest as before.
    tPXStream in(Hex(AuxGroupHex(scope)));
    // Type 14 still gets the bits at version 2211, so the limit depends on the console type.
    // Without bit 26 the result is 0x780000B2.
    in.Context.FileVersion = 2211;
    in.Context.FileConsoleType = 14;
    tGroup g(in);
    EXPECT_EQ(g.GlobalModuleRecallScope, 0x000000B2u | (1u << 27) | (1u << 28) | (1u << 29) | (1u << 30));
}

TEST_F(GroupTest, WrongChannelObjectIDNamesTheGroup) {
    std::string hex = AuxGroupHex();
    // The last 11 characters are the zero channel count. They become a count of one and the word
    // cc 00, which is 204 where 203 is expected.
    hex.replace(hex.size() - 11, 11, "01 00 00 00 cc 00");
    tPXStream in(Hex(hex));
    try {
        tGroup g(in);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid Group object: 204 read instead of 203"), std::string::npos)
            << e.what();
    }
}

TEST_F(GroupTest, CreateNumbersChannelsAndDefaultsToMono) {
    tGroup g(nullptr, "", {}, 3, ctMatrixOutputs);
    // A channel ID is the group type times 256 plus the index, here 4096 to 4098, so looking up
    // 4099 below gives -1.
    ASSERT_EQ(g.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.Items(i)->DataRec.ID, 16 * 256 + i);
        EXPECT_EQ(g.Items(i)->DataRec.StereoMode, 1);
    }
    EXPECT_EQ(g.Name.str(), "Matrix Outputs");
    EXPECT_EQ(g.GlobalModuleRecallScope, 0x7C405BB0u);
    EXPECT_EQ(g.GlobalModuleUpdateScope, 0x7C405BB0u);
    EXPECT_EQ(g.GlobalControllerRecallScope[5], 0xFF);
    EXPECT_EQ(g.FindChannelIndex(16 * 256 + 2), 2);
    EXPECT_EQ(g.FindChannelIndex(16 * 256 + 3), -1);

    // The string holds one stereo mode per channel, and listed IDs are used as given instead of
    // being numbered from 0: 4610 is 18 * 256 + 2.
    tGroup given(nullptr, "\x02\x01", {4610, 4611}, 2, ctMultis);
    EXPECT_EQ(given.Items(0)->DataRec.ID, 4610);
    EXPECT_EQ(given.Items(0)->DataRec.StereoMode, 2);
    EXPECT_EQ(given.Items(1)->DataRec.StereoMode, 1);
}

TEST_F(GroupTest, NamesAndDefaultScopesFollowTheTables) {
    // Types 50 apart can share a name but not a scope: 27 and 77 are both INTERNAL, yet the scope
    // is 0 for 27 and 0x00040000 for 77.
    struct {
        uint8_t Type;
        const char* Name;
        uint32_t Scope;
    } rows[] = {{1, "Input Channels", 0x7C4873BE}, {3, "Input Channels", 0},  {6, "Group Outputs", 0x7C485BBC},
                {7, "Busses", 0x7C485BBC},        {10, "Control Groups", 0x00010000}, {12, "Talkback Input", 0},
                {13, "Soft Channels", 0x00100000}, {15, "Matrix Inputs", 0x42},      {17, "Graphic EQ", 0x8000},
                {18, "Multis", 0x00010000},       {21, "Nodal Processing", 0},        {24, "Cargo Rack", 0x80000000},
                {27, "INTERNAL", 0},              {77, "INTERNAL", 0x00040000},       {28, "Local I/O", 0},
                {78, "Local I/O", 0x00040000},    {25, "", 0}};
    for (const auto& r : rows) {
        tGroup g(nullptr, "", {}, 0, r.Type);
        SCOPED_TRACE(int(r.Type));
        EXPECT_EQ(g.Name.str(), r.Name);
        EXPECT_EQ(g.GlobalModuleRecallScope, r.Scope);
    }
}

TEST_F(GroupTest, RackPortGroupsCopyTheLocalPortScopes) {
    // These scopes are changed first because the new groups copy them during construction, from
    // the console passed as parent.
    tConsole& c = Create(14, SmallRec());
    c.FindGroup(ctLocalSocketInputs)->GlobalModuleRecallScope = 0x1234;
    c.FindGroup(ctLocalSocketOutputs)->GlobalModuleRecallScope = 0x5678;
    tGroup in(&c, "", {}, 0, 40);
    tGroup out(&c, "", {}, 0, 90);
    EXPECT_EQ(in.GlobalModuleRecallScope, 0x1234u);
    EXPECT_EQ(in.GlobalModuleUpdateScope, 0x1234u);
    EXPECT_EQ(out.GlobalModuleRecallScope, 0x5678u);
    // 40 and 90 are each 12 above a Local I/O type, 28 and 78, which gives rack name 12 for both.
    EXPECT_EQ(in.Name.str(), RackName(12));
    EXPECT_EQ(out.Name.str(), RackName(12));
}

TEST_F(GroupTest, MasterGroupOutputIsTheFirstOfTheLastRunOfEqualModes) {
    // Channels are laid out in order of mode. Counts {2, 2} start the stereo run at channel 2 and
    // {4, 2} at 4, while {0, 3} and {4} have a single run that starts at 0.
    struct {
        std::vector<uint16_t> Groups;   // counts by mode
        int Master;
    } cases[] = {{{2, 2}, 2}, {{0, 3}, 0}, {{4, 2}, 4}, {{4}, 0}};
    for (const auto& k : cases) {
        ResetSession();
        tConsole& c = Create(14, SmallRec({8}, {2}, k.Groups));
        tGroup* g = c.FindGroup(ctGroupOutputs);
        SCOPED_TRACE(k.Master);
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, k.Master);
        // The group's own choice agrees.
        ConsoleMapGlobals().ConsoleRec.MasterGroupID = 255;
        // With 255 the group works out the master again; a number set beforehand is kept, as the
        // next test shows with 3.
        g->SetMasterGroupID();
        EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.MasterGroupID, k.Master);
        tChannel* master = g->Items(k.Master);
        EXPECT_EQ(master->DataRec.Title.str(), "Master");
        EXPECT_FALSE(master->DataRec.GroupAuxSendEnabled);
        EXPECT_TRUE(g->Items(k.Master == 0 ? 1 : 0)->DataRec.GroupAuxSendEnabled);
    }
}

TEST_F(GroupTest, StereoMasterNamesItsLegAndAUserTitleStays) {
    tConsole& c = Create(14, SmallRec({8}, {2}, {2, 2}));
    tChannel* master = c.FindGroup(ctGroupOutputs)->Items(2);
    ASSERT_EQ(master->DataRec.StereoMode, 2);
    // BussID of a stereo channel leads to the channel of its other leg, which takes the master's
    // title with R added.
    tChannel* leg = c.FindChannelID(master->DataRec.BussID);
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(leg->DataRec.Title.str(), "Master R");

    tGroup* g = c.FindGroup(ctGroupOutputs);
    g->Items(3)->DataRec.Title = "Drums";
    // The group's own choice would be 2, but the number set here wins. The user's title stays, yet
    // the aux send is switched off all the same.
    ConsoleMapGlobals().ConsoleRec.MasterGroupID = 3;
    g->SetMasterGroupID();
    EXPECT_EQ(g->Items(3)->DataRec.Title.str(), "Drums");
    EXPECT_FALSE(g->Items(3)->DataRec.GroupAuxSendEnabled);

    // No channel with the chosen number: nothing changes.
    ConsoleMapGlobals().ConsoleRec.MasterGroupID = 77;
    // The flag is set first so that a fallback to channel 0 would show.
    g->Items(0)->DataRec.GroupAuxSendEnabled = true;
    g->SetMasterGroupID();
    EXPECT_TRUE(g->Items(0)->DataRec.GroupAuxSendEnabled);
}

TEST_F(GroupTest, BankDefaultRotariesByGroupType) {
    tConsole& c = Create(14, SmallRec({8}, {4}, {4}));
    tChannelBankRec b;
    // Strips count from 1 and the arrays from 0, so strip 3 fills entry 2. The second and fourth
    // IDs differ by 0x10000, because the aux channel number sits above bit 15.
    c.FindGroup(ctInputs)->SetBankDefaultRotaries(b, 3);
    // Aux outputs 1 and 2 are channels 0 and 1.
    EXPECT_EQ(b.LockedRowIDs[2], (std::array<uint32_t, 4>{0x0186, 0x0201, 0x0D23, 0x10201}));
    EXPECT_EQ(b.LockedRows[2], 4);
    c.FindGroup(ctAuxOutputs)->SetBankDefaultRotaries(b, 12);
    EXPECT_EQ(b.LockedRowIDs[11], (std::array<uint32_t, 4>{0x0B01, 0x0539, 0x0509, 0x3050E}));
    EXPECT_EQ(b.LockedRows[11], 0);
    // Other types and strips outside 1..12 change nothing.
    const auto before = b.LockedRowIDs;
    c.FindGroup(ctSolo)->SetBankDefaultRotaries(b, 1);
    c.FindGroup(ctInputs)->SetBankDefaultRotaries(b, 13);
    EXPECT_EQ(b.LockedRowIDs, before);

    // A 5.1 group buss makes the widest surround mode 6.
    ConsoleMapGlobals().ConsoleRec.nGroups[5] = 1;
    // nGroups is indexed by mode less one. The counts are changed without adding channels, so the
    // method must read them from the map; both aux IDs give way to other rows.
    c.FindGroup(ctInputs)->SetBankDefaultRotaries(b, 1);
    EXPECT_EQ(b.LockedRowIDs[0], (std::array<uint32_t, 4>{0x0186, 0x0D23, 0x0D16, 0x0D17}));
    EXPECT_EQ(b.LockedRows[0], 14);
    // The mode 6 count has to go first, or it would still be the widest. With mode 4 one aux ID
    // remains, in last place.
    ConsoleMapGlobals().ConsoleRec.nGroups[5] = 0;
    ConsoleMapGlobals().ConsoleRec.nGroups[3] = 1;
    c.FindGroup(ctInputs)->SetBankDefaultRotaries(b, 1);
    EXPECT_EQ(b.LockedRowIDs[0], (std::array<uint32_t, 4>{0x0186, 0x0D23, 0x0D16, 0x0201}));
    EXPECT_EQ(b.LockedRows[0], 6);
}

TEST_F(GroupTest, AddedBaseModulesGoToChannelsThatLackThem) {
    tGroup g(nullptr, "", {}, 2, ctMatrixOutputs);
    g.AddFilterModules();
    g.AddFilterModules();
    ASSERT_EQ(g.Items(0)->Count(), 1);
    EXPECT_EQ(g.Items(0)->Items(0)->ID, MakeControlID(16, 0, 0, 7, 0));
    g.AddTamblorVantleModules();
    // One filter module and five new ones, numbered 26 to 30, make six; a repeated call adds
    // nothing.
    ASSERT_EQ(g.Items(1)->Count(), 6);
    for (int m = 0; m < 5; ++m) EXPECT_EQ(g.Items(1)->Items(1 + m)->ID.Module, 26 + m);
    g.AddTamblorVantleModules();
    EXPECT_EQ(g.Items(1)->Count(), 6);
}

// Definitions of the controllers the group's building steps set.
struct tStepDefinitions {
    // The module libraries hold plain pointers to these objects, so both members have to live as
    // long as the definitions are in use. Growth of the vector moves the unique_ptrs, not the
    // objects.
    std::vector<std::unique_ptr<tControllerLibrary>> Controllers;
    std::map<uint8_t, std::unique_ptr<tModuleLibrary>> Modules;
    tStepDefinitions() {
        Define(1, {0});
        Define(5, {20});
        Define(12, {33});
        Define(16, {29});
        Define(23, {0, 5});
        Define(29, {63});
    }
    void Define(uint8_t Type, std::vector<uint8_t> Parameters) {
        auto m = std::make_unique<tModuleLibrary>();
        m->TypeID = Type;
        for (uint8_t p : Parameters) {
            auto c = std::make_unique<tControllerLibrary>();
            c->ControllerID = p;
            // The plain pointer has to be taken before the move below empties c.
            m->Controllers.push_back(c.get());
            Controllers.push_back(std::move(c));
        }
        m->nControllers = static_cast<uint16_t>(m->Controllers.size());
        Modules[Type] = std::move(m);
    }
};
// Some controllers carry a channel ID in the bit pattern of a float, so the bits are copied out; a
// cast to an integer would convert the value instead.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(GroupTest, BuildingStepsSetTheirControllers) {
    tStepDefinitions defs;
    ::testsupport::tDefinitionCallsDouble definitions;
    // The lambda refers to defs, which is declared first and so outlives the double. Types without
    // a definition get null.
    definitions.OnModuleTypeDefinition = [&](uint8_t t, uint8_t) -> tModuleLibrary* {
        auto it = defs.Modules.find(t);
        return it == defs.Modules.end() ? nullptr : it->second.get();
    };
    tPlainFactory factory;
    // The bytes are module types: 5 and 29 for aux outputs, 1 and 12 for the talkback input, 23
    // for solo and 16 for control groups, matching the definitions above.
    factory.Types[ctAuxOutputs] = std::string("\x05\x1d", 2);
    factory.Types[ctTalkbackInput] = std::string("\x01\x0c", 2);
    factory.Types[ctSolo] = std::string("\x17", 1);
    factory.Types[ctControlGroups] = std::string("\x10", 1);
    // Register returns the factory that was there before. It is put back at the end, because this
    // one lives on the stack.
    tModuleFactory* const factoryBefore = tUpward<tModuleFactory>::Register(&factory);

    tConsole& c = Create(14, SmallRec({8}, {1, 1}, {2, 2}));
    // The talkback input listens to the talk mic.
    tChannel& tb = *c.FindGroup(ctTalkbackInput)->Items(0);
    // The upper 16 bits hold the source channel ID: 0x1B05 is 27 * 256 + 5, so channel 5 of type
    // 27.
    EXPECT_EQ(Bits(tb.FindController(1, 0, 0)->OutputValue), 0x1B050000u);
    EXPECT_EQ(tb.FindController(12, 0, 33)->OutputValue, 0.0f);
    EXPECT_EQ(ConsoleMapGlobals().TalkbackInputChannel, &tb);
    // The stereo aux links its dynamics to its buss.
    tChannel& stereo = *c.FindGroup(ctAuxOutputs)->Items(1);
    EXPECT_EQ(Bits(stereo.FindController(5, 0, 20)->OutputValue), uint32_t(stereo.DataRec.BussID) << 16);
    // Aux counts {1, 1} make channel 0 mono and channel 1 stereo, so the link is 1 here and 0 on
    // the next line.
    EXPECT_EQ(stereo.FindController(29, 0, 63)->OutputValue, 1.0f);
    EXPECT_EQ(c.FindGroup(ctAuxOutputs)->Items(0)->FindController(29, 0, 63)->OutputValue, 0.0f);
    // The first solo module hears the master when nothing is soloed (solo groups come before
    // the group outputs, so the master's choice reaches it).
    const uint16_t master = static_cast<uint16_t>(1536 + ConsoleMapGlobals().ConsoleRec.MasterGroupID);
    c.FindGroup(ctGroupOutputs)->SetMasterGroupID();
    // 1536 is 6 * 256, the first group output ID. With counts {2, 2} the master is 2, so the bits
    // are 0x06020000.
    EXPECT_EQ(Bits(c.FindGroup(ctSolo)->Items(0)->FindController(23, 0, 0)->OutputValue), uint32_t(master) << 16);

    c.FindGroup(ctSolo)->SetSoloSingle();
    EXPECT_EQ(c.FindGroup(ctSolo)->Items(1)->FindController(23, 0, 5)->OutputValue, 1.0f);
    c.FindGroup(ctControlGroups)->SetCGAuxSends();
    EXPECT_EQ(c.FindGroup(ctControlGroups)->Items(3)->FindController(16, 0, 29)->OutputValue, 1.0f);

    // The console was built while the local factory was registered, so it is dropped before that
    // factory is replaced and goes out of scope.
    Session().Console.reset();
    tUpward<tModuleFactory>::Register(factoryBefore);
}

}  // namespace

}  // namespace zx::test_GroupTest
