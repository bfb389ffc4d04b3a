#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Globals_Models.h"
#include "foundation/Group.h"
#include "foundation/ModuleLibrary.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "foundation/SocketMap.h"
#include "platform/MessageProc.h"
#include "platform/UnitState.h"
#include "tests/TestHex.h"
#include "tests/TestConsole.h"
#include "tests/upward/DefinitionCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelTest {

namespace {

using namespace zx;

using tFakeFactory = ::testsupport::tTypesFactory<>;

// Small definitions: the input and buss-trim stereo-mode controllers (26), the fader's
// link class (12) and mute (5).
struct tFakeDefinitions {
    std::vector<std::unique_ptr<tControllerLibrary>> Controllers;
    std::map<uint8_t, std::unique_ptr<tModuleLibrary>> Modules;

    tFakeDefinitions() {
        Define(1, {26});
        Define(11, {26});
        Define(12, {5, 12});
        Define(5, {22}, 3);
    }
    void Define(uint8_t Type, std::vector<uint8_t> Parameters, uint8_t Band = 0) {
        auto m = std::make_unique<tModuleLibrary>();
        m->TypeID = Type;
        for (uint8_t p : Parameters) {
            auto c = std::make_unique<tControllerLibrary>();
            c->ControllerID = p;
            c->BandID = Band;
            c->DataType = 0;
            m->Controllers.push_back(c.get());
            Controllers.push_back(std::move(c));
        }
        m->nControllers = static_cast<uint16_t>(m->Controllers.size());
        Modules[Type] = std::move(m);
    }
    tModuleLibrary* Find(uint8_t Type) {
        auto it = Modules.find(Type);
        return it == Modules.end() ? nullptr : it->second.get();
    }
};

std::vector<uint8_t> StreamBytes(tPXStream& S) { return S.Bytes(); }

class ChannelTest : public ::testing::Test {
protected:
    // The module definitions this fixture builds from.
    std::optional<testsupport::tDefinitionCallsDouble> DefinitionsDouble;
    void SetUp() override {
        tUpward<tModuleFactory>::Register(&Factory);
        DefinitionsDouble.emplace();
        DefinitionsDouble->OnModuleTypeDefinition = [this](uint8_t t, uint8_t) { return Definitions.Find(t); };
        SetMessageProc([this](const std::string& s) { Messages.push_back(s); });
    }
    void TearDown() override {
        ResetAllUnits();
    }

    // An empty group of the type in a console of the running session.
    // A console without groups: one built from an empty record and emptied again; the
    // test's record settings are kept.
    tConsole& TestConsole() {
        if (!Session().Console) {
            auto& G = ConsoleMapGlobals();
            const tConsoleRec keep = G.ConsoleRec;
            Session().Console = std::make_unique<tConsole>(tConsoleRec{}, std::vector<uint16_t>{},
                                                           std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                                           std::vector<uint16_t>{}, "", "", "", "");
            Session().Console->Clear();
            G.Console = Session().Console.get();
            G.BussesGroup = nullptr;
            G.TalkbackInputChannel = nullptr;
            G.NodalProcessors = nullptr;
            G.ConsoleRec = keep;
            ChannelAllocation().ResetBussTable();
            ChannelAllocation().ResetAudioMarkers();
            Messages.clear();
        }
        return *Session().Console;
    }

    tGroup* AddGroup(uint8_t Type) {
        tConsole& C = TestConsole();
        C.Add(std::make_unique<tGroup>(&C, std::string(), std::vector<uint16_t>(), 0, Type));
        tGroup* g = C.Last();
        if (Type == ctBusses) ConsoleMapGlobals().BussesGroup = g;
        return g;
    }
    tChannel* AddChannel(tGroup* G, uint8_t StereoMode, uint16_t ID) {
        G->Add(std::make_unique<tChannel>(G, StereoMode, 0, ID));
        return G->Last();
    }

    // One stored channel item: 2-byte length and the record.
    static std::vector<uint8_t> Item(const std::vector<uint8_t>& Record) {
        // Sized first: GCC 12 at -O3 warns falsely on inserting behind a two-byte initializer list.
        std::vector<uint8_t> b(2 + Record.size());
        b[0] = static_cast<uint8_t>(Record.size());
        b[1] = static_cast<uint8_t>(Record.size() >> 8);
        std::copy(Record.begin(), Record.end(), b.begin() + 2);
        return b;
    }

    tFakeFactory Factory;
    tFakeDefinitions Definitions;
    std::vector<std::string> Messages;
};

// A record with a distinct value in every field.
const char* const kRecordHex =
    "03 05 04 00"                                                  // ID 1283, logical 4
    "05 41 75 78 20 34 00 00 00 00 00 00 00 00 00 00"              // Title "Aux 4"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "12 02 ff ff ff ff 40 0e 01"                                   // view, mode 2, preset -1, meter 3648, snapshot view
    "02 00 00 04 00"                                               // secure modules 1 and 26
    "08 07 03 40 fe ff 2c 01 41 85"                                // buss, on top, meter view, x, y, ext, subtype
    "00 00 00 00 ff ff ff ff 02 00 00 00 ff ff ff ff 07 00 00 00"  // player, four macros
    "02 01 ff ff 05 00 03 02"                                      // engine 258, branded -1, section 5, filler, views
    "00 00 00 00 01 00 00 00 ff ff ff ff 03 00 00 00"              // encoders
    "ff ff ff ff ff ff ff ff ff ff ff ff 04 00 00 00"              // buttons
    "01";                                                          // group aux send enabled

TEST_F(ChannelTest, RecordWritesAndReadsEveryFieldAtItsOffset) {
    tChannelRec R;
    R.ID = 1283;
    R.nLogicalChannel = 4;
    R.Title = "Aux 4";
    R.AutomationView = 0x12;
    R.StereoMode = 2;
    R.BridgeMeterID = 3648;
    R.SnapshotView = 1;
    R.SetSecureModule(1, true);
    R.SetSecureModule(26, true);
    R.BussID = 0x0708;
    R.OnTopIndex = 3;
    R.FloatingMeterView = 0x40;
    R.FloatingMeterPosition = {-2, 300};
    R.ExternalControllers = 0x41;
    R.ModuleSubType = 0x85;
    R.EngineChannel = 258;
    R.VantleChannel = -1;
    R.Section = 5;
    R.MultiMemberVantleViews = 0x0203;
    R.GroupAuxSendEnabled = true;
    tChannelRecRefs refs;
    refs.Preset = -1;
    refs.CurrentPlayer = 0;
    refs.FaderUpMacro = -1;
    refs.FaderDownMacro = 2;
    refs.MuteOnMacro = -1;
    refs.MuteOffMacro = 7;
    refs.EncoderMacros = {0, 1, -1, 3};
    refs.ButtonMacros = {-1, -1, -1, 4};

    const auto bytes = R.ToBytes(refs);
    const std::vector<uint8_t> got(bytes.begin(), bytes.end());
    EXPECT_EQ(ToHex(got), ToHex(Hex(kRecordHex)));
    ASSERT_EQ(got.size(), 121u);

    tChannelRec back;
    back.FromBytes(bytes);
    EXPECT_EQ(back.ID, 1283);
    EXPECT_EQ(back.Title.str(), "Aux 4");
    EXPECT_EQ(back.FloatingMeterPosition.x, -2);
    EXPECT_EQ(back.FloatingMeterPosition.y, 300);
    EXPECT_TRUE(back.SecureModule(26));
    EXPECT_FALSE(back.SecureModule(27));
    EXPECT_EQ(back.VantleChannel, -1);
    EXPECT_EQ(back.MuteOffMacro.Stored, 7);
    EXPECT_EQ(back.EncoderMacros[2].Stored, -1);
    EXPECT_TRUE(back.GroupAuxSendEnabled);
    EXPECT_EQ(back.ToBytes(refs), bytes);
}

TEST_F(ChannelTest, StoreWritesTheRecordWithEmptyReferencesAndTheEngineChannel) {
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    ASSERT_EQ(ch->nAudioChannel, 0);
    ch->nAudioChannel = 0x0123;
    tPXStream S;
    ch->Store(S);
    const auto b = StreamBytes(S);
    ASSERT_EQ(b.size(), 2u + 121u);
    EXPECT_EQ(ToHex({b.begin(), b.begin() + 2}), "79 00");
    const uint8_t* r = b.data() + 2;
    EXPECT_EQ(ToHex({r, r + 4}), "00 01 01 00");                 // ID 256, logical 1
    EXPECT_EQ(ToHex({r + 4, r + 9}), "04 43 68 20 31");          // "Ch 1"
    EXPECT_EQ(ToHex({r + 38, r + 42}), "ff ff ff ff");           // no preset
    EXPECT_EQ(ToHex({r + 42, r + 44}), "30 01");                 // bridge meter 304
    EXPECT_EQ(ToHex({r + 60, r + 64}), "00 00 00 00");           // no player
    EXPECT_EQ(ToHex({r + 64, r + 80}), "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff");
    EXPECT_EQ(ToHex({r + 80, r + 84}), "23 01 ff ff");           // engine channel, no branded channel
    EXPECT_EQ(std::vector<uint8_t>(r + 88, r + 120), std::vector<uint8_t>(32, 0));   // no encoder or button lists
    EXPECT_EQ(r[120], 0);
}

TEST_F(ChannelTest, LoadOfVersion2210SetsGroupAuxSendForEveryGroupOutputButTheMaster) {
    ConsoleMapGlobals().ConsoleRec.MasterGroupID = 2;
    struct tCase {
        uint16_t ID;
        bool Expected;
    } cases[] = {{0x0601, true}, {0x0602, false}, {0x0501, false}, {0x0100, false}};
    for (const auto& c : cases) {
        std::vector<uint8_t> rec(120, 0);
        rec[0] = static_cast<uint8_t>(c.ID);
        rec[1] = static_cast<uint8_t>(c.ID >> 8);
        rec[37] = 1;
        tPXStream S(Item(rec));
        S.Context.FileVersion = 2210;
        tChannel ch(S);
        EXPECT_EQ(ch.DataRec.GroupAuxSendEnabled, c.Expected) << c.ID;
        EXPECT_TRUE(S.Finished());
    }
}

TEST_F(ChannelTest, LoadOfVersion899MovesTheOldRecordAndUpgradesIDs) {
    // Old layout: ID (old type 3 = aux outputs), one-byte logical number 7, then the
    // title and the rest one byte early up to offset 53.
    std::vector<uint8_t> rec(120, 0);
    const auto head = Hex(
        "02 03 07"
        "04 4b 69 63 6b 00 00 00 00 00 00 00 00 00 00 00 00"        // "Kick" at 3
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "00 01 ff ff ff ff 40 0e 00"                                // view, mode 1, preset, meter, snapshot view
        "00 00 00 00 00"                                            // secure modules
        "04 03");                                                   // buss ID (old type 3) at 49
    std::copy(head.begin(), head.end(), rec.begin());
    tPXStream S(Item(rec));
    S.Context.FileVersion = 899;
    tChannel ch(S);
    EXPECT_EQ(ch.DataRec.nLogicalChannel, 7);
    EXPECT_EQ(ch.DataRec.Title.str(), "Kick");
    EXPECT_EQ(ch.DataRec.ID, 0x0502);
    EXPECT_EQ(ch.DataRec.StereoMode, 1);
    EXPECT_EQ(ch.DataRec.BridgeMeterID, 3648);
    EXPECT_EQ(ch.DataRec.BussID, 0x0504);
}

TEST_F(ChannelTest, LoadRefusesAStereoModeOutsideOneToEight) {
    for (uint8_t mode : {uint8_t{0}, uint8_t{9}}) {
        std::vector<uint8_t> rec(121, 0);
        rec[0] = 0x05;
        rec[1] = 0x01;
        rec[4] = 3;
        rec[5] = 'V';
        rec[6] = 'o';
        rec[7] = 'x';
        rec[37] = mode;
        tPXStream S(Item(rec));
        try {
            tChannel ch(S);
            FAIL() << "loaded stereo mode " << int(mode);
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find("Vox"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("261"), std::string::npos) << e.what();
        }
    }
}

TEST_F(ChannelTest, ReferencesRoundTripAndAPresetOutsideTheListLoadsAsNone) {
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    tPXStream S;
    ch->Store(S);
    auto b = StreamBytes(S);
    // A preset index, a macro index and an encoder index as a later list would store them.
    b[2 + 38] = 5;
    b[2 + 39] = b[2 + 40] = b[2 + 41] = 0;
    b[2 + 68] = 3;
    b[2 + 69] = b[2 + 70] = b[2 + 71] = 0;
    b[2 + 92] = 9;
    tPXStream L(b);
    tChannel loaded(L);
    EXPECT_TRUE(loaded.DataRec.Preset.IsNull());
    EXPECT_TRUE(loaded.DataRec.FaderUpMacro.Stored.has_value());
    tPXStream again;
    loaded.Store(again);
    const auto c = StreamBytes(again);
    EXPECT_EQ(ToHex({c.begin() + 2 + 38, c.begin() + 2 + 42}), "ff ff ff ff");
    EXPECT_EQ(ToHex({c.begin() + 2 + 64, c.begin() + 2 + 72}), "ff ff ff ff 03 00 00 00");
    EXPECT_EQ(c[2 + 92], 9);
}

TEST_F(ChannelTest, AuxOutputOfSixLegsGetsFiveNamedBussChannels) {
    tGroup* busses = AddGroup(ctBusses);
    tGroup* auxes = AddGroup(ctAuxOutputs);
    tChannel* aux = AddChannel(auxes, 6, 0x0500);
    ASSERT_EQ(busses->Count(), 5);
    EXPECT_EQ(aux->DataRec.BussID, 7 * 256 + 8);
    const char* legs[] = {"C", "R", "Sl", "Sr", "LFE"};
    for (int i = 0; i < 5; ++i) {
        tChannel* b = busses->Items(i);
        EXPECT_EQ(b->DataRec.Title.str(), std::string("Aux 1 ") + legs[i]);
        EXPECT_EQ(b->DataRec.ID, 7 * 256 + 8 + i);
        EXPECT_EQ(b->DataRec.BussID, 0x0500);
        EXPECT_EQ(b->DataRec.StereoMode, 1);
    }
    EXPECT_EQ(ChannelAllocation().BussIndexTable[0][0], 8);
    EXPECT_EQ(aux->DataRec.MultiModulesOnTop, 0xFEu);
    // A second multi-leg output takes the next free busses.
    tChannel* aux2 = AddChannel(auxes, 2, 0x0501);
    EXPECT_EQ(aux2->DataRec.BussID, 7 * 256 + 13);
    EXPECT_EQ(busses->Last()->DataRec.Title.str(), "Aux 2 R");
}

TEST_F(ChannelTest, BussAllocationTakesTheFirstFreeRun) {
    auto& A = ChannelAllocation();
    for (int i = 0; i <= 9; ++i) A.AllocatedBusses.set(i);
    A.AllocatedBusses.set(11);
    EXPECT_EQ(AllocateBusses(3), 12);
    EXPECT_TRUE(A.AllocatedBusses.test(12) && A.AllocatedBusses.test(14));
    EXPECT_FALSE(A.AllocatedBusses.test(15));
    EXPECT_EQ(AllocateBusses(1), 10);
    EXPECT_TRUE(Messages.empty());
    // A run must end within 0..255.
    for (int i = 0; i < 256; ++i) A.AllocatedBusses.set(i);
    A.AllocatedBusses.reset(254);
    A.AllocatedBusses.reset(255);
    EXPECT_EQ(AllocateBusses(3), -1);
    EXPECT_EQ(AllocateBusses(2), 254);
}

TEST_F(ChannelTest, FailedBussAllocationLeavesTheOutputWithoutBusses) {
    tGroup* busses = AddGroup(ctBusses);
    tGroup* groups = AddGroup(ctGroupOutputs);
    ChannelAllocation().AllocatedBusses.set();
    tChannel* g = AddChannel(groups, 2, 0x0600);
    EXPECT_EQ(g->DataRec.BussID, 0);
    EXPECT_EQ(busses->Count(), 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Buss Allocation Failure");
}

TEST_F(ChannelTest, SocketChannelOfASixteenSocketRackFilesItsSocketGroup) {
    const int32_t rack = 3;
    const uint8_t port = static_cast<uint8_t>(28 + rack);
    Rack(rack).Kind = IOServices().PluginRackKind;
    auto& L = InputSocketGroups();
    L.Clear();
    L.Add("Misc", 6912);
    L.Add("W 1-16", port * 256u);
    L.Add("W 17-32", port * 256u + 16);
    L.Add("Other", (port + 1) * 256u);
    tChannel ch(nullptr, 1, 0, static_cast<uint16_t>(port * 256 + 21));
    EXPECT_EQ(ch.DataRec.SocketGroupIndex, 1 + 1);
    EXPECT_EQ(L.Count(), 4);

    // Socket 32 starts a group the list does not have yet: a new entry goes in there.
    tChannel third(nullptr, 1, 0, static_cast<uint16_t>(port * 256 + 32));
    EXPECT_EQ(third.DataRec.SocketGroupIndex, 3);
    ASSERT_EQ(L.Count(), 5);
    EXPECT_EQ(L.Objects(3), port * 256u + 32);
    EXPECT_EQ(L.Strings(3), SocketTypeName(static_cast<uint16_t>(port * 256 + 32)));
    EXPECT_TRUE(ChannelAllocation().SocketGroupsChanged);
    EXPECT_EQ(L.Strings(4), "Other");
}

TEST_F(ChannelTest, EngineChannelsFollowTheTypeTable) {
    tGroup* inputs = AddGroup(ctInputs);
    auto& P = ResourcePools();
    // A failed search leaves -1 and claims nothing.
    P.ClaimResourceRange(0, 0, 256);
    P.ClaimResourceRange(0, 256, 256);
    tChannel* none = AddChannel(inputs, 2, 256);
    EXPECT_EQ(none->nAudioChannel, -1);
    P.ReleaseResourceRange(0, 0, 256);
    P.ReleaseResourceRange(0, 256, 256);

    tChannel* st = AddChannel(inputs, 2, 257);
    EXPECT_EQ(st->nAudioChannel, 0);
    EXPECT_TRUE(P.SlotUsed(0, 1));
    EXPECT_EQ(ChannelAllocation().StereoInputCount, 2);

    // Aux outputs start behind every group-output leg: 2 mono + 3 stereo = 8.
    ConsoleMapGlobals().ConsoleRec.nGroups = {2, 3, 0, 0, 0, 0, 0, 0};
    tGroup* auxes = AddGroup(ctAuxOutputs);
    EXPECT_EQ(AddChannel(auxes, 1, 0x0500)->nAudioChannel, 8);
    EXPECT_EQ(AddChannel(auxes, 1, 0x0501)->nAudioChannel, 9);
    tGroup* groups = AddGroup(ctGroupOutputs);
    EXPECT_EQ(AddChannel(groups, 1, 0x0600)->nAudioChannel, 0);

    tGroup* matrix = AddGroup(ctMatrixOutputs);
    EXPECT_EQ(AddChannel(matrix, 2, 0x1000)->nAudioChannel, 0);
    EXPECT_EQ(AddChannel(matrix, 1, 0x1001)->nAudioChannel, 2);
    EXPECT_EQ(ChannelAllocation().FirstMatrixEngineChannel, 0);

    tGroup* outs = AddGroup(ctInternalSocketOutputs);
    EXPECT_EQ(AddChannel(outs, 1, 77 * 256 + 3)->nAudioChannel, 27);
    tGroup* fx = AddGroup(ctFX);
    EXPECT_EQ(AddChannel(fx, 1, 0x0E00)->nAudioChannel, -1);
    tGroup* ins = AddGroup(ctLocalSocketInputs);
    EXPECT_EQ(AddChannel(ins, 1, 28 * 256 + 9)->nAudioChannel, 9);
}

TEST_F(ChannelTest, SoloBussesTakeTheirEngineRangeAndGiveItBack) {
    Session().ConsoleType = 14;
    ConsoleMapGlobals().ConsoleRec.BussingMode = 1;   // 128 busses
    tGroup* solo = AddGroup(ctSolo);
    ConsoleMapGlobals().SoloEngineBuss = 40;
    auto& P = ResourcePools();
    const int32_t before = P.Pools[1].FreeCount;
    tChannel* a = AddChannel(solo, 2, 0x0B00);
    tChannel* b = AddChannel(solo, 2, 0x0B01);
    EXPECT_EQ(a->nAudioChannel, 40);
    EXPECT_EQ(b->nAudioChannel, 48);
    EXPECT_EQ(P.Pools[1].FreeCount, before - 8 - 6);

    // Near the top of the busses: D - 10 < T.
    ConsoleMapGlobals().SoloEngineBuss = 120;
    tChannel* c = AddChannel(solo, 2, 0x0B02);
    EXPECT_EQ(c->nAudioChannel, 126);
    EXPECT_EQ(P.Pools[1].FreeCount, before - 8 - 6 - 2);
    solo->Delete(2);
    ConsoleMapGlobals().SoloEngineBuss = 40;
    solo->Clear();
    EXPECT_EQ(P.Pools[1].FreeCount, before);
}

TEST_F(ChannelTest, DestroyGivesBackWhatWasClaimed) {
    auto& P = ResourcePools();
    const int32_t free0 = P.Pools[0].FreeCount, free1 = P.Pools[1].FreeCount;
    tGroup* busses = AddGroup(ctBusses);
    tGroup* groups = AddGroup(ctGroupOutputs);
    tGroup* inputs = AddGroup(ctInputs);
    AddChannel(groups, 1, 0x0600);
    AddChannel(groups, 2, 0x0601);
    AddChannel(inputs, 2, 256);
    EXPECT_EQ(busses->Count(), 1);
    EXPECT_EQ(P.Pools[1].FreeCount, free1 - 3);   // two outputs and one buss leg
    EXPECT_EQ(P.Pools[0].FreeCount, free0 - 2);
    EXPECT_EQ(ChannelAllocation().StereoInputCount, 1);
    // The mono output's neighbour (the stereo output's slot) stays taken.
    groups->Delete(0);
    EXPECT_TRUE(P.SlotUsed(1, 1));
    groups->Clear();
    busses->Clear();
    inputs->Clear();
    EXPECT_EQ(P.Pools[1].FreeCount, free1);
    EXPECT_EQ(P.Pools[0].FreeCount, free0);
    EXPECT_EQ(ChannelAllocation().StereoInputCount, 0);
}

TEST_F(ChannelTest, ChannelsOfAReplacedSessionGiveNothingToTheNewOne) {
    tGroup* inputs = AddGroup(ctInputs);
    AddChannel(inputs, 2, 256);
    ResetSession();
    EXPECT_EQ(ResourcePools().Pools[0].FreeCount, 512);
    EXPECT_EQ(ChannelAllocation().StereoInputCount, 0);
}

TEST_F(ChannelTest, ModulesFollowTheModuleTypeList) {
    ConsoleMapGlobals().ConsoleRec.nAuxes = {3, 0, 0, 0, 0, 0, 0, 0};
    ConsoleMapGlobals().ConsoleRec.nMatrixOutputs = 2;
    Factory.Types[ctInputs] = std::string("\x01\x02\x06\x04\x04\x0c", 6);
    Factory.Types[ctAuxOutputs] = std::string("\x0b\x02\x0c", 3);
    // Aux outputs numbered 3, 1, 2 by channels 0, 1, 2.
    tGroup* auxes = AddGroup(ctAuxOutputs);
    tChannel* a0 = AddChannel(auxes, 1, 0x0500);
    tChannel* a1 = AddChannel(auxes, 1, 0x0501);
    tChannel* a2 = AddChannel(auxes, 1, 0x0502);
    a0->DataRec.nLogicalChannel = 3;
    a1->DataRec.nLogicalChannel = 1;
    a2->DataRec.nLogicalChannel = 2;
    EXPECT_EQ(a0->Count(), 2);   // no aux sends on an aux output
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 2, 257);
    std::vector<std::pair<int, int>> got;
    for (tModule* m : *ch) got.emplace_back(m->ID.Module, m->ID.Band);
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 1}, {2, 2}, {2, 0}, {6, 0},
                                                       {6, 1}, {4, 0}, {4, 1}, {12, 0}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ch->Items(0)->ID.Channel, 1);
    EXPECT_EQ(ch->Items(0)->ID.ChannelType, 1);
    EXPECT_EQ(ch->FaderModule, ch->Items(8));
    EXPECT_EQ(ch->AutomationValid, 0xC2);
    tController* mode = ch->FindController(1, 0, 26);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->OutputValue, 2.0f);
}

TEST_F(ChannelTest, WithoutAModuleFactoryAChannelHasNoModules) {
    Factory.Types[ctInputs] = std::string("\x01\x0c", 2);
    tUpward<tModuleFactory>::Register(nullptr);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 2, 256);
    EXPECT_EQ(ch->Count(), 0);
    EXPECT_EQ(ch->FaderModule, nullptr);
    tUpward<tModuleFactory>::Register(&Factory);
    ch->CreateModules();
    EXPECT_EQ(ch->Count(), 2);
}

TEST_F(ChannelTest, TheatreConsolesAddTheTheatreFaderAndRelativeChanges) {
    ConsoleMapGlobals().TheatreFlag = true;
    Factory.Types[ctInputs] = std::string("\x01\x0c", 2);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    ASSERT_EQ(ch->Count(), 3);
    EXPECT_EQ(ch->Items(2)->ID.Module, 22);
    EXPECT_NE(ch->RelativeChangesList, nullptr);
    tGroup* fx = AddGroup(ctFX);
    EXPECT_EQ(AddChannel(fx, 1, 0x0E00)->RelativeChangesList, nullptr);
}

TEST_F(ChannelTest, FindControllerFallsBackToOtherBandsOfTheModuleType) {
    Factory.Types[ctInputs] = std::string("\x0c\x0c\x05", 3);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    tController* direct = ch->FindController(12, 1, 5);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->Parent, ch->Items(1));
    // The dynamics controller has band 3 in a module of band 0.
    tController* dyn = ch->FindController(MakeControlID(1, 0, 3, 5, 22));
    ASSERT_NE(dyn, nullptr);
    EXPECT_EQ(dyn->Parent, ch->Items(2));
    EXPECT_EQ(ch->FindController(12, 0, 99), nullptr);
    EXPECT_EQ(ch->FindModule(12, 1), ch->Items(1));
    EXPECT_EQ(ch->FindModule(12, 2), nullptr);
    EXPECT_EQ(ch->FindFirstModule(5), ch->Items(2));
}

// FindModule answers from an index once a channel's modules stand still; the index must follow
// every change of the module list, and of a module's band changed in place and marked.
TEST_F(ChannelTest, FindModuleFollowsEveryChangeOfTheModuleList) {
    Factory.Types[ctInputs] = std::string("\x01\x05\x05\x05\x0b\x0b\x0c\x0c\x0c", 9);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    ASSERT_EQ(ch->Count(), 9);
    // What a walk of the list finds: the first module of the type and band.
    auto walked = [ch](uint8_t Type, uint8_t Band) -> tModule* {
        for (tModule* m : *ch)
            if (m->ID.Module == Type && m->ID.Band == Band) return m;
        return nullptr;
    };
    auto expectAsWalked = [&](const char* When) {
        // Twice: the first look-up at a new stamp walks, the next ones use the index.
        for (int pass = 0; pass < 2; ++pass)
            for (uint8_t type : {1, 5, 11, 12, 30})
                for (uint8_t band = 0; band < 4; ++band)
                    EXPECT_EQ(ch->FindModule(type, band), walked(type, band))
                        << When << " type " << int(type) << " band " << int(band);
    };
    expectAsWalked("built");
    ASSERT_EQ(ch->FindModule(12, 2), ch->Items(8));

    // Added, inserted ahead (a second module of one type and band: the first in the list wins),
    // moved, replaced, removed.
    ch->Add(std::make_unique<tModule>(ch, MakeControlID(ctInputs, 0, 0, 30, 0)));
    expectAsWalked("added");
    EXPECT_EQ(ch->FindModule(30, 0), ch->Last());
    ch->Insert(0, std::make_unique<tModule>(ch, MakeControlID(ctInputs, 0, 2, 12, 0)));
    expectAsWalked("inserted");
    EXPECT_EQ(ch->FindModule(12, 2), ch->Items(0));
    ch->Move(0, ch->Count() - 1);
    expectAsWalked("moved");
    EXPECT_EQ(ch->FindModule(12, 2), ch->Items(8));
    ch->Delete(8);
    expectAsWalked("deleted");
    EXPECT_EQ(ch->FindModule(12, 2), ch->Last());
    std::unique_ptr<tModule> out = ch->Extract(ch->FindModule(5, 1));
    expectAsWalked("extracted");
    EXPECT_EQ(ch->FindModule(5, 1), nullptr);
    ch->RemoveIf([](const tModule* m) { return m->ID.Module == 11; });
    expectAsWalked("removed");
    EXPECT_EQ(ch->FindModule(11, 0), nullptr);

    // A band renumbered in place is found under its new band once marked.
    tModule* gate = ch->FindModule(5, 2);
    ASSERT_NE(gate, nullptr);
    gate->ID.Band = 1;
    ch->MarkChanged();
    expectAsWalked("renumbered");
    EXPECT_EQ(ch->FindModule(5, 1), gate);
    EXPECT_EQ(ch->FindModule(5, 2), nullptr);
    ch->Clear();
    expectAsWalked("cleared");
}

// A recall looks its controllers up through a search that indexes the module it is asked most
// often. It must answer as a walk does: the first module of the type and band, else the first
// module of each band from 0 up to the first missing band; in a module, the first controller of
// the band and parameter in list order. Also when the module changes under a search.
TEST_F(ChannelTest, ASearchFindsTheControllersAWalkFinds) {
    Factory.Types[ctInputs] = std::string("\x01\x0c", 2);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    auto addModule = [ch](uint8_t Type, uint8_t Band) {
        ch->Add(std::make_unique<tModule>(ch, MakeControlID(ctInputs, 0, Band, Type, 0)));
        return ch->Last();
    };
    auto controller = [](tModule* M, uint8_t Band, uint8_t Parameter) {
        auto c = std::make_unique<tController>(M, nullptr);
        c->ID.Band = Band;
        c->ID.Parameter = Parameter;
        return c;
    };
    // The routes of type 3: band 0 holds its own controllers and one for each band up to 40,
    // (5, 9) twice; bands 1, 2 and 4 (3 is missing), and a second module of band 1 after them.
    tModule* routes = addModule(3, 0);
    for (uint8_t p = 0; p < 4; ++p) routes->Add(controller(routes, 0, p));
    for (uint8_t b = 1; b <= 40; ++b) routes->Add(controller(routes, b, 9));
    routes->Add(controller(routes, 5, 9));
    tModule* band1 = addModule(3, 1);
    band1->Add(controller(band1, 1, 9));
    band1->Add(controller(band1, 2, 7));
    for (auto [band, key] : std::vector<std::pair<uint8_t, std::pair<uint8_t, uint8_t>>>{{2, {2, 7}}, {4, {50, 9}}, {1, {1, 8}}}) {
        tModule* m = addModule(3, band);
        m->Add(controller(m, key.first, key.second));
    }
    for (uint8_t b = 0; b < 6; ++b) addModule(7, b);
    ASSERT_GE(ch->Count(), 8);

    auto inModule = [](const tModule* M, uint8_t Band, uint8_t Parameter) -> tController* {
        for (tController* c : *M)
            if (c->ID.Band == Band && c->ID.Parameter == Parameter) return c;
        return nullptr;
    };
    auto firstModule = [ch](uint8_t Type, int Band) -> tModule* {
        for (tModule* m : *ch)
            if (m->ID.Module == Type && m->ID.Band == Band) return m;
        return nullptr;
    };
    auto walked = [&](uint8_t Type, uint8_t Band, uint8_t Parameter) -> tController* {
        if (tModule* m = firstModule(Type, Band))
            if (tController* c = inModule(m, Band, Parameter)) return c;
        for (int b = 0; b < 256; ++b) {
            tModule* m = firstModule(Type, b);
            if (!m) break;
            if (tController* c = inModule(m, Band, Parameter)) return c;
        }
        return nullptr;
    };
    tControllerSearch search;
    auto expectAsWalked = [&](const char* When) {
        // Each module asked many times in a row, so that the search indexes it; the channel's
        // own look-up twice, so that its module index is made.
        for (int pass = 0; pass < 2; ++pass)
            for (uint8_t type : {3, 7, 12})
                for (uint8_t band : {0, 1, 2, 3, 4, 5, 6, 39, 40, 41, 50})
                    for (uint8_t p : {0, 3, 7, 8, 9, 10}) {
                        tController* expected = walked(type, band, p);
                        EXPECT_EQ(ch->FindController(type, band, p), expected)
                            << When << " " << int(type) << "/" << int(band) << "/" << int(p);
                        EXPECT_EQ(ch->FindController(type, band, p, search), expected)
                            << When << " searched " << int(type) << "/" << int(band) << "/" << int(p);
                    }
    };
    expectAsWalked("built");
    // The band's own module ahead of band 0; the first of two equal ones; nothing past the
    // missing band, nor in a second module of a band.
    EXPECT_EQ(ch->FindController(3, 1, 9, search), band1->First());
    EXPECT_EQ(ch->FindController(3, 5, 9, search), routes->Items(4 + 4));
    EXPECT_EQ(ch->FindController(3, 50, 9, search), nullptr);
    EXPECT_EQ(ch->FindController(3, 1, 8, search), nullptr);

    // A controller put ahead of an indexed one, one taken out, and the module replaced; each
    // asked of a search that has just indexed the module.
    auto indexRoutes = [&] {
        for (int i = 0; i < 20; ++i) ch->FindController(3, 0, 1, search);
    };
    indexRoutes();
    routes->Insert(0, controller(routes, 5, 9));
    EXPECT_EQ(ch->FindController(3, 5, 9, search), routes->First());
    expectAsWalked("inserted");
    indexRoutes();
    routes->Delete(0);
    EXPECT_EQ(ch->FindController(3, 5, 9, search), routes->Items(4 + 4));
    routes->Delete(routes->Count() - 1);
    expectAsWalked("deleted");
    ch->Delete(ch->IndexOf(routes));
    tModule* again = addModule(3, 0);
    again->Add(controller(again, 6, 9));
    ch->Move(ch->Count() - 1, 0);
    expectAsWalked("replaced");
    EXPECT_EQ(ch->FindController(3, 6, 9, search), again->First());
}

// A recall asks a search in the order of the values it holds, which is mostly the order of the
// controllers: each row is such a run of questions with a fresh search, and every answer must be
// the channel's own look-up's, whatever the order, repeats, duplicate keys, keys no controller
// has, or bands held by another band's module.

struct tSearchRun {
    const char* Name;
    std::vector<std::array<uint8_t, 3>> Questions;   // module type, band, parameter
};

std::vector<std::array<uint8_t, 3>> InListOrder() {
    std::vector<std::array<uint8_t, 3>> q = {{3, 0, 0}, {3, 0, 1}, {3, 0, 2}, {3, 0, 3}, {3, 1, 9}, {3, 2, 9},
                                             {3, 0, 4}, {3, 1, 5}, {3, 1, 9}, {3, 2, 5}};
    for (uint8_t b = 0; b < 4; ++b)
        for (uint8_t p : {1, 2}) q.push_back({8, b, p});
    return q;
}

std::vector<std::array<uint8_t, 3>> LargeModule(int Step) {
    std::vector<std::array<uint8_t, 3>> q;
    for (int i = 0; i < 40; ++i) q.push_back({6, 0, static_cast<uint8_t>(i * Step % 40)});
    return q;
}

template <class... T> std::vector<std::array<uint8_t, 3>> Joined(const T&... Runs) {
    std::vector<std::array<uint8_t, 3>> q;
    (q.insert(q.end(), Runs.begin(), Runs.end()), ...);
    return q;
}

std::vector<std::array<uint8_t, 3>> Reversed(std::vector<std::array<uint8_t, 3>> q) {
    std::reverse(q.begin(), q.end());
    return q;
}

std::vector<std::array<uint8_t, 3>> EverySecond(const std::vector<std::array<uint8_t, 3>>& q) {
    std::vector<std::array<uint8_t, 3>> r;
    for (size_t i = 1; i < q.size(); i += 2) r.push_back(q[i]);
    return r;
}

const tSearchRun SearchRuns[] = {
    {"InListOrder", Joined(InListOrder(), LargeModule(1))},
    {"SkippingSome", Joined(EverySecond(InListOrder()), EverySecond(LargeModule(1)))},
    {"Backwards", Joined(Reversed(InListOrder()), Reversed(LargeModule(1)))},
    {"ADuplicateKeyBeforeAndAfterItsSecondPlace",
     {{3, 0, 2}, {3, 0, 4}, {3, 0, 2}, {6, 0, 39}, {6, 0, 7}, {6, 0, 7}, {3, 0, 2}}},
    {"KeysNoControllerHas",
     {{3, 0, 77}, {3, 0, 0}, {3, 5, 1}, {3, 0, 1}, {8, 9, 1}, {8, 1, 7}, {8, 1, 2}, {9, 0, 0}, {6, 0, 40}, {6, 0, 0}}},
    {"BandsHeldByAnotherBandsModule", {{3, 1, 9}, {3, 2, 9}, {3, 0, 3}, {3, 2, 5}, {3, 2, 9}, {3, 3, 9}, {3, 1, 9}}},
    // A channel snapshot holding a type once per player recalls the same modules twice.
    {"TheSameModulesTwice", Joined(InListOrder(), LargeModule(1), InListOrder(), LargeModule(1))},
    // Values an alias or a synchronisation appended after the others.
    {"ValuesAddedAfterTheOthers", Joined(InListOrder(), std::vector<std::array<uint8_t, 3>>{{3, 0, 1}, {3, 0, 0}, {8, 0, 2}},
                                         LargeModule(1), std::vector<std::array<uint8_t, 3>>{{6, 0, 3}, {6, 0, 0}})},
    {"ALargeModuleInAnyOrder", Joined(LargeModule(7), LargeModule(13))},
    // Sends band by band go from one module to the next; a later module of a band already held
    // (type 8, band 1) is never the one answered; a band past the last has none.
    {"SendsBandByBandSkippingAndBack",
     {{8, 0, 1}, {8, 1, 1}, {8, 2, 1}, {8, 3, 1}, {8, 4, 1}, {8, 0, 2}, {8, 2, 2}, {8, 3, 2}, {8, 1, 2}, {8, 1, 1},
      {3, 0, 1}, {3, 1, 5}, {3, 2, 5}, {6, 0, 1}, {8, 1, 2}, {8, 2, 1}}},
};

TEST_F(ChannelTest, ASearchAnswersEveryRunOfQuestionsAsTheChannelsOwnLookUp) {
    Factory.Types[ctInputs] = std::string("\x01\x0c", 2);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    auto addModule = [ch](uint8_t Type, uint8_t Band, std::vector<std::pair<uint8_t, uint8_t>> Keys) {
        ch->Add(std::make_unique<tModule>(ch, MakeControlID(ctInputs, 0, Band, Type, 0)));
        tModule* m = ch->Last();
        for (auto [band, parameter] : Keys) {
            auto c = std::make_unique<tController>(m, nullptr);
            c->ID.Band = band;
            c->ID.Parameter = parameter;
            m->Add(std::move(c));
        }
        return m;
    };
    // Type 3: band 0 holds controllers of bands 1 and 2 too and (0, 2) twice; band 1's own
    // module holds (1, 9) as well; band 3 is missing.
    addModule(3, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 9}, {2, 9}, {0, 2}, {0, 4}});
    addModule(3, 1, {{1, 5}, {1, 9}});
    addModule(3, 2, {{2, 5}});
    // Type 6: more controllers than a small module's table holds, (0, 7) twice.
    std::vector<std::pair<uint8_t, uint8_t>> large;
    for (uint8_t p = 0; p < 40; ++p) large.push_back({0, p});
    large.push_back({0, 7});
    addModule(6, 0, large);
    // Type 8: one module per band, as sends are.
    for (uint8_t b = 0; b < 4; ++b) addModule(8, b, {{b, 1}, {b, 2}});
    // A second module of type 8 band 1 after them.
    addModule(8, 1, {{1, 1}, {1, 2}});

    for (const tSearchRun& run : SearchRuns) {
        tControllerSearch search;
        int found = 0, none = 0;
        for (const auto& [type, band, parameter] : run.Questions) {
            tController* expected = ch->FindController(type, band, parameter);
            EXPECT_EQ(ch->FindController(type, band, parameter, search), expected)
                << run.Name << " " << int(type) << "/" << int(band) << "/" << int(parameter);
            ++(expected ? found : none);
        }
        EXPECT_GT(found, 0) << run.Name;
        if (std::string(run.Name) == "KeysNoControllerHas") { EXPECT_GE(none, 6); }
    }
    // The first of a duplicate key, whenever it is asked.
    tControllerSearch search;
    tModule* large6 = ch->FindModule(6, 0);
    EXPECT_EQ(ch->FindController(6, 0, 39, search), large6->Items(39));
    EXPECT_EQ(ch->FindController(6, 0, 7, search), large6->Items(7));
    EXPECT_EQ(ch->FindController(3, 2, 9, search), ch->FindModule(3, 0)->Items(5));
}

// One search asked of two channels in turn, and of a channel whose modules change between
// two questions, answers each time as the channel's own look-up does.
TEST_F(ChannelTest, ASearchAskedOfTwoChannelsAnswersForEach) {
    Factory.Types[ctInputs] = std::string("\x01\x0c", 2);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* a = AddChannel(inputs, 1, 256);
    tChannel* b = AddChannel(inputs, 1, 257);
    auto addModule = [](tChannel* Ch, uint8_t Type, uint8_t Band, uint8_t Parameter) {
        Ch->Add(std::make_unique<tModule>(Ch, MakeControlID(ctInputs, 0, Band, Type, 0)));
        tModule* m = Ch->Last();
        auto c = std::make_unique<tController>(m, nullptr);
        c->ID.Band = Band;
        c->ID.Parameter = Parameter;
        m->Add(std::move(c));
        return m;
    };
    for (uint8_t band = 0; band < 4; ++band) {
        addModule(a, 2, band, 1);
        addModule(b, 2, band, 1);
    }
    tControllerSearch search;
    auto expectOwn = [&](const char* When) {
        for (int pass = 0; pass < 3; ++pass)
            for (uint8_t band = 0; band < 5; ++band)
                for (tChannel* ch : {a, b, b, a}) {
                    EXPECT_EQ(ch->FindController(2, band, 1, search), ch->FindController(2, band, 1))
                        << When << " " << (ch == a ? "a" : "b") << " band " << int(band);
                    EXPECT_EQ(ch->FindController(2, band, 1, search) != nullptr, band < 4 || (ch == b && band == 4))
                        << When;
                }
    };
    addModule(b, 2, 4, 1);
    expectOwn("made");
    ASSERT_NE(a->FindController(2, 1, 1, search), nullptr);
    // The module just found goes, another of its band comes in its place.
    a->Delete(a->IndexOf(a->FindModule(2, 1)));
    tModule* again = addModule(a, 2, 1, 1);
    EXPECT_EQ(a->FindController(2, 1, 1, search), again->First());
    expectOwn("replaced");
    b->Delete(b->IndexOf(b->FindModule(2, 4)));
    EXPECT_EQ(b->FindController(2, 4, 1, search), nullptr);
    // A small module with a key twice: the first, however often it is asked.
    tModule* twice = a->FindModule(2, 3);
    for (uint8_t p : {2, 1, 1}) {
        auto c = std::make_unique<tController>(twice, nullptr);
        c->ID.Band = 3;
        c->ID.Parameter = p;
        twice->Add(std::move(c));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a->FindController(2, 3, 1, search), twice->First());
        EXPECT_EQ(a->FindController(2, 3, 2, search), twice->Items(1));
        EXPECT_EQ(a->FindController(2, 3, 7, search), nullptr);
    }
}

// Every change of a list gives it a stamp no list had before, a new list included.
TEST_F(ChannelTest, ListStampsChangeWithTheListAndAreNeverReused) {
    tGroup* inputs = AddGroup(ctInputs);
    std::set<uint64_t> seen;
    auto fresh = [&seen](uint64_t Stamp) { return seen.insert(Stamp).second; };
    EXPECT_TRUE(fresh(inputs->ChangeStamp()));
    tChannel* ch = AddChannel(inputs, 1, 256);
    EXPECT_TRUE(fresh(inputs->ChangeStamp()));
    EXPECT_TRUE(fresh(ch->ChangeStamp()));
    const uint64_t still = ch->ChangeStamp();
    EXPECT_EQ(ch->FindModule(1, 0), nullptr);
    EXPECT_EQ(ch->ChangeStamp(), still);   // looking changes nothing
    inputs->Delete(0);
    EXPECT_TRUE(fresh(inputs->ChangeStamp()));
    // A channel made where the freed one was does not take its stamp.
    EXPECT_TRUE(fresh(AddChannel(inputs, 1, 256)->ChangeStamp()));
    inputs->Move(0, 0);
    EXPECT_TRUE(fresh(inputs->ChangeStamp()));
}

TEST_F(ChannelTest, DefaultNamesFollowTheChannelType) {
    struct tCase {
        uint16_t ID;
        std::string Name;
    } cases[] = {
        {0x0103, "Ch 1"},   {0x0500, "Aux 1"},      {0x0601, "Grp 1"},   {0x0800, "Monitoring"},
        {0x0900, ""},       {0x0C00, "TB In"},      {0x1300, "cam"},     {0x1301, "ext 1"},
        {0x1302, "ext 2"},  {0x1303, ""},           {0x1005, "Matrix 1"}, {0x0F02, "mtx In 1"},
        {0x1205, "Multi 6"}, {0x0D03, "Soft 4"},
    };
    for (const auto& c : cases) {
        tChannel ch(nullptr, 1, 0, c.ID);
        EXPECT_EQ(ch.DataRec.Title.str(), c.Name) << std::hex << c.ID;
    }
    tChannel socket(nullptr, 1, 0, 0x1B05);
    EXPECT_EQ(socket.DataRec.Title.str(), SocketName(0x1B05));
    tChannel routed(nullptr, 1, 0, 0x0100);
    routed.DataRec.InputRoute = 0x1B050000;
    EXPECT_EQ(routed.GetDefaultChannelName(), SocketName(0x1B05));
}

TEST_F(ChannelTest, LoadRepairsOldSettings) {
    Session().ConsoleType = 21;
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    std::vector<uint8_t> rec(121, 0);
    rec[0] = 0x00;
    rec[1] = 0x01;
    rec[37] = 1;
    rec[45] = 0x22;    // secure modules 1 and 5
    rec[58] = 0x41;    // external control on, Meyer
    tPXStream S(Item(rec));
    S.Context.FileVersion = 1000;
    tChannel ch(S);
    EXPECT_TRUE(ch.DataRec.SecureModule(26));
    EXPECT_FALSE(ch.DataRec.SecureModule(27));
    EXPECT_FALSE(ch.DataRec.SecureModule(28));
    EXPECT_TRUE(ch.DataRec.SecureModule(29));
    EXPECT_TRUE(ch.DataRec.SecureModule(30));
    EXPECT_EQ(ch.DataRec.ExternalControllers, 0);
    EXPECT_EQ(ch.DataRec.BridgeMeterID, 304);
    EXPECT_EQ(ch.DataRec.MultiLinked, 1);
    EXPECT_EQ(ch.DataRec.EngineChannel, -1);
    EXPECT_EQ(ch.DataRec.SnapshotView, 0);

    // With the Meyer option on the bit stays; bit 0 stays while another kind is active.
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0x40;
    rec[58] = 0x45;
    tPXStream S2(Item(rec));
    S2.Context.FileVersion = 1000;
    tChannel ch2(S2);
    EXPECT_EQ(ch2.DataRec.ExternalControllers, 0x45);
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    tPXStream S3(Item(rec));
    S3.Context.FileVersion = 1000;
    tChannel ch3(S3);
    EXPECT_EQ(ch3.DataRec.ExternalControllers, 0x05);
    // A version 2211 record keeps its modules as stored.
    tPXStream S4(Item(rec));
    S4.Context.FileVersion = 2211;
    tChannel ch4(S4);
    EXPECT_FALSE(ch4.DataRec.SecureModule(26));

    // Inputs of sessions before 140 get snapshot view 1 (old layout: stereo mode at 36).
    std::vector<uint8_t> old(120, 0);
    old[1] = 0x01;
    old[2] = 1;
    old[36] = 1;
    for (uint16_t v : {uint16_t{139}, uint16_t{140}}) {
        tPXStream S5(Item(old));
        S5.Context.FileVersion = v;
        tChannel ch5(S5);
        EXPECT_EQ(ch5.DataRec.StereoMode, 1);
        EXPECT_EQ(ch5.DataRec.SnapshotView, v < 140 ? 1 : 0) << v;
    }
}

TEST_F(ChannelTest, RecoveryLoadKeepsTheStoredEngineChannel) {
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    ch->nAudioChannel = 40;
    tPXStream S;
    ch->Store(S);
    tPXStream L(StreamBytes(S));
    L.Context.Recovering = true;
    tChannel back(L);
    EXPECT_EQ(back.nAudioChannel, 40);
    EXPECT_TRUE(ResourcePools().SlotUsed(0, 40));
}

// ---- Multi-leg outputs on load

TEST_F(ChannelTest, LoadedMultiLegOutputClaimsItsStoredBusses) {
    tGroup* busses = AddGroup(ctBusses);
    tGroup* groups = AddGroup(ctGroupOutputs);
    tChannel* g = AddChannel(groups, 3, 0x0600);
    ASSERT_EQ(g->DataRec.BussID, 7 * 256 + 8);
    tPXStream S;
    g->Store(S);

    ResetSession();
    tGroup* busses2 = AddGroup(ctBusses);
    // The buss channels as the file would hold them.
    busses2->Add(std::make_unique<tChannel>(busses2, 1, 0x0600, 7 * 256 + 8));
    busses2->Add(std::make_unique<tChannel>(busses2, 1, 0x0600, 7 * 256 + 9));
    tPXStream L(StreamBytes(S));
    tChannel back(L);
    EXPECT_EQ(back.DataRec.BussID, 7 * 256 + 8);
    EXPECT_EQ(ChannelAllocation().BussIndexTable[1][0], 8);
    EXPECT_TRUE(ChannelAllocation().AllocatedBusses.test(9));
    EXPECT_EQ(AllocateBusses(1), 10);
    EXPECT_EQ(back.DataRec.MultiModulesOnTop, 0xFEu);
    (void)busses;
}

TEST_F(ChannelTest, LoadWithoutABussGroupMakesOneAndItsBusses) {
    ConsoleMapGlobals().ConsoleRec.MasterGroupID = 0;
    std::vector<uint8_t> rec(121, 0);
    rec[0] = 0x01;
    rec[1] = 0x06;
    rec[4] = 1;
    rec[5] = 'G';
    rec[37] = 2;
    tPXStream S(Item(rec));
    tChannel g(S);
    tGroup* busses = ConsoleMapGlobals().BussesGroup;
    ASSERT_NE(busses, nullptr);
    EXPECT_EQ(busses, ChannelAllocation().OwnedBussGroup.get());
    EXPECT_EQ(busses->ID, ctBusses);
    // The master's entry is taken, so this output gets busses 8 on.
    EXPECT_EQ(ChannelAllocation().BussIndexTable[1][0], 0);
    EXPECT_EQ(g.DataRec.BussID, 7 * 256 + 8);
    ASSERT_EQ(busses->Count(), 1);
    EXPECT_EQ(busses->First()->DataRec.Title.str(), "G R");
}

// ---- Group-to-group matrix of broadcast group outputs

TEST_F(ChannelTest, BroadcastGroupOutputStoresAndLoadsItsAudioSource) {
    ConsoleMapGlobals().BroadcastFlag = true;
    ConsoleMapGlobals().ConsoleRec.ExtensionsUsed = extBroadcast;
    tGroup* groups = AddGroup(ctGroupOutputs);
    tChannel* g = AddChannel(groups, 1, 0x0600);
    ASSERT_NE(g->BussToBussMatrix, nullptr);
    g->BussToBussMatrix->Name = "Mix";
    tPXStream S;
    g->Store(S);
    const auto b = StreamBytes(S);
    // Record, then object 231 and a one-leg source: count, 230, leg, mode, name, button.
    ASSERT_EQ(b.size(), 2u + 121 + 2 + 4 + 2 + 7 + 2 + 96 + 1 + 2 + 3 + 1);
    EXPECT_EQ(ToHex({b.begin() + 123, b.begin() + 131}), "e7 00 01 00 00 00 e6 00");
    groups->Clear();   // its engine channel is free again for the loaded copy

    tPXStream L(b);
    tChannel back(L);
    EXPECT_TRUE(L.Finished());
    ASSERT_NE(back.BussToBussMatrix, nullptr);
    EXPECT_EQ(back.BussToBussMatrix->Name.str(), "Mix");
    tPXStream again;
    back.Store(again);
    EXPECT_EQ(StreamBytes(again), b);

    // A wrong object ID names the audio source.
    auto bad = b;
    bad[123] = 5;
    tPXStream B(bad);
    try {
        tChannel x(B);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid AudioSource object: 5 read instead of 231 at position ", 0), 0u)
            << e.what();
    }
}

// ---- Audio sources

TEST(AudioSource, StoredFormIsTheListOfFeedMatricesThenItsFields) {
    ResetShared();
    tAudioSource src(2);
    src.Name = "St";
    src.AssignedButton = 3;
    src.Items(0)->SignalID = 0x05010000;
    src.Items(1)->SocketSwitches = 7;
    tPXStream S;
    src.Store(S);
    const auto b = S.Bytes();
    ASSERT_EQ(b.size(), 4u + 2 * (2 + 9 + 96) + 1 + 2 + 2 + 1);
    EXPECT_EQ(ToHex({b.begin(), b.begin() + 15}), "02 00 00 00 e6 00 00 00 01 05 02 00 00 60 00");
    // Leg 0 of a stereo source: row 1 of the default gains (node 0: 0.5012, node 1: 1.0).
    EXPECT_EQ(src.Items(0)->Nodes[0], 0.5012f);
    EXPECT_EQ(src.Items(0)->Nodes[1], 1.0f);
    EXPECT_EQ(src.Items(0)->Nodes[3], 0.8913f);
    EXPECT_EQ(src.Items(0)->Nodes[2], 0.0f);
    EXPECT_EQ(src.Items(1)->Nodes[2], 1.0f);
    EXPECT_EQ(ToHex({b.end() - 6, b.end()}), "02 02 00 53 74 03");

    tPXStream L(b);
    L.Context.FileVersion = 2211;
    tAudioSource back(L);
    EXPECT_TRUE(L.Finished());
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Name.str(), "St");
    EXPECT_EQ(back.StereoMode, 2);
    EXPECT_EQ(back.AssignedButton, 3);
    EXPECT_EQ(back.GetFeedMatrix(1)->SocketSwitches, 7);
    EXPECT_EQ(back.GetFeedMatrix(2), nullptr);
    EXPECT_EQ(back.GetFeedMatrix(-1), nullptr);
    tPXStream again;
    back.Store(again);
    EXPECT_EQ(again.Bytes(), b);
}

TEST(AudioSource, FeedMatrixNodeRecordsOfOtherLengthsAndOldSignals) {
    ResetShared();
    // A 64-byte node record leaves nodes 16..23 at 0; a 100-byte one skips its last 4.
    std::vector<uint8_t> b = Hex("01 00 00 00 e6 00 00 00 00 03 01 00 00 40 00");
    for (int i = 0; i < 16; ++i) {
        const auto f = Hex("00 00 80 3f");   // 1.0
        b.insert(b.end(), f.begin(), f.end());
    }
    const auto tail = Hex("01 00 00 00");   // mode 1, empty name, button 0
    b.insert(b.end(), tail.begin(), tail.end());
    {
        tPXStream S(b);
        S.Context.FileVersion = 2211;
        tAudioSource src(S);
        EXPECT_EQ(src.Items(0)->Nodes[15], 1.0f);
        EXPECT_EQ(src.Items(0)->Nodes[16], 0.0f);
        EXPECT_EQ(src.Items(0)->SignalID, 0x03000000);
        EXPECT_TRUE(S.Finished());
    }
    {
        tPXStream S(b);
        S.Context.FileVersion = 899;
        tAudioSource src(S);
        EXPECT_EQ(src.Items(0)->SignalID, 0x05000000);   // old type 3 is 5 now
    }
    std::vector<uint8_t> longer = Hex("01 00 00 00 e6 00 00 00 00 00 01 00 00 64 00");
    longer.insert(longer.end(), 100, 0);
    longer.insert(longer.end(), tail.begin(), tail.end());
    tPXStream S(longer);
    S.Context.FileVersion = 899;
    tAudioSource src(S);
    EXPECT_TRUE(S.Finished());
    ResetShared();
}

TEST(AudioSource, FeedMatrixNodeIndexes) {
    EXPECT_EQ(tFeedMatrix::NodeIndex(5, 4), 14);
    EXPECT_EQ(tFeedMatrix::NodeIndex(6, 4), 14);
    EXPECT_EQ(tFeedMatrix::NodeIndex(8, 7), 23);
    tFeedMatrix mono(1, 0);
    EXPECT_EQ(mono.GetNodeGain(2, 1), 0.7079f);
    EXPECT_EQ(mono.GetNodeGain(1, 0), 1.0f);
    tFeedMatrix centre(5, 2);   // row 12
    EXPECT_EQ(centre.Nodes[0], 0.1778f);
    EXPECT_EQ(centre.Nodes[2], 0.3162f);
    EXPECT_EQ(centre.Nodes[20], 1.0f);
    tFeedMatrix surround(8, 7);   // row 23: "3 to 8"
    for (int n = 3; n <= 8; ++n) EXPECT_EQ(surround.Nodes[n], 0.3548f) << n;
    EXPECT_EQ(surround.Nodes[9], 0.0f);
}

TEST_F(ChannelTest, AudioSourceLegsTakeTheChannelsSignalsAndCopiedGains) {
    // A bus's legs are its signals one after the other; legs beyond the channel stay unrouted.
    tChannel* solo = AddChannel(AddGroup(ctSolo), 2, 0x0B01);
    tAudioSource wide(3);
    wide.SetSourceRoutes(*solo);
    EXPECT_EQ(wide.Items(0)->SignalID, 0x0B010000);
    EXPECT_EQ(wide.Items(1)->SignalID, 0x0B010100);
    EXPECT_EQ(wide.Items(2)->SignalID, 0);
    // A socket's legs follow its socket chain: internal input 0 pairs with the next socket.
    tChannel* socket = AddChannel(AddGroup(ctInternalSocketInputs), 2, 0x1B00);
    tAudioSource pair(2);
    pair.SetSourceRoutes(*socket);
    EXPECT_EQ(pair.Items(0)->SignalID, 0x1B000000);
    EXPECT_EQ(pair.Items(1)->SignalID, 0x1B000001);
    // Gains of the legs both have; routes stay.
    tAudioSource mono(1);
    mono.Items(0)->SignalID = 0x05000000;
    for (tFeedMatrix* leg : wide) leg->Nodes.fill(0.25f);
    mono.CopyNodesFrom(wide);
    EXPECT_EQ(mono.Items(0)->Nodes[23], 0.25f);
    EXPECT_EQ(mono.Items(0)->SignalID, 0x05000000);
    pair.CopyNodesFrom(mono);
    EXPECT_EQ(pair.Items(0)->Nodes[5], 0.25f);
    EXPECT_EQ(pair.Items(1)->Nodes[2], 1.0f);   // leg 1 keeps its default gains
}

// ---- Lists the record refers to

class tFakeLists : public tListServices {
public:
    std::map<tRefList, std::vector<std::unique_ptr<tListItem>>> Lists;
    bool Exists(tRefList List) override { return Lists.count(List) > 0; }
    int32_t Count(tRefList List) override { return Exists(List) ? static_cast<int32_t>(Lists[List].size()) : 0; }
    tListItem* Item(tRefList List, int32_t Index) override {
        return Index >= 0 && Index < Count(List) ? Lists[List][static_cast<size_t>(Index)].get() : nullptr;
    }
    int32_t IndexOf(tRefList List, const tListItem* Item) override {
        for (int32_t i = 0; i < Count(List); ++i)
            if (Lists[List][static_cast<size_t>(i)].get() == Item) return i;
        return -1;
    }
    void Fill(tRefList List, int n) {
        auto& l = Lists[List];
        for (int i = 0; i < n; ++i) l.push_back(std::make_unique<tListItem>());
    }
};

TEST_F(ChannelTest, ReferencesAreStoredAsListIndexesWhereTheListsExist) {
    tFakeLists lists;
    lists.Fill(tRefList::Presets, 3);
    lists.Fill(tRefList::Encoders, 2);
    lists.Fill(tRefList::Players, 1);
    lists.Fill(tRefList::Macros, 4);
    tListServices* const before = tUpward<tListServices>::Register(&lists);
    tGroup* inputs = AddGroup(ctInputs);
    tChannel* ch = AddChannel(inputs, 1, 256);
    ch->DataRec.Preset.Item = lists.Item(tRefList::Presets, 2);
    ch->DataRec.EncoderMacros[0].Item = lists.Item(tRefList::Encoders, 1);
    ch->DataRec.MuteOnMacro.Item = lists.Item(tRefList::Macros, 3);
    tPXStream S;
    ch->Store(S);
    const auto b = StreamBytes(S);
    const uint8_t* r = b.data() + 2;
    EXPECT_EQ(ToHex({r + 38, r + 42}), "02 00 00 00");
    EXPECT_EQ(ToHex({r + 60, r + 64}), "00 00 00 00");     // no player: index -1 + 1
    EXPECT_EQ(ToHex({r + 72, r + 76}), "03 00 00 00");
    EXPECT_EQ(ToHex({r + 88, r + 104}), "01 00 00 00 ff ff ff ff ff ff ff ff ff ff ff ff");
    EXPECT_EQ(ToHex({r + 104, r + 108}), "00 00 00 00");   // no channel-macro list

    tPXStream L(b);
    tChannel back(L);
    EXPECT_EQ(back.DataRec.Preset.Item, lists.Item(tRefList::Presets, 2));
    EXPECT_FALSE(back.DataRec.Preset.Stored.has_value());
    EXPECT_EQ(back.DataRec.EncoderMacros[0].Stored, 1);
    tUpward<tListServices>::Register(before);
}

// ---- Forms

class tFakeForm : public tChannelView {
public:
    tFakeForm(tChannel& Channel, bool RemovesItself, int& Closed)
        : FChannel(Channel), FRemoves(RemovesItself), FClosed(Closed) {}
    void CloseForm() override {
        ++FClosed;
        if (FRemoves) FChannel.ChannelForms->Extract(this);
    }

private:
    tChannel& FChannel;
    bool FRemoves;
    int& FClosed;
};

TEST_F(ChannelTest, DestroyClosesEveryFormShowingTheChannel) {
    int closed = 0;
    auto ch = std::make_unique<tChannel>(nullptr, 1, 0, 256);
    tFakeForm a(*ch, true, closed), b(*ch, false, closed), c(*ch, true, closed);
    ch->ChannelForms->Add(&a);
    ch->ChannelForms->Add(&b);
    ch->ChannelForms->Add(&c);
    ch.reset();
    EXPECT_EQ(closed, 3);
}

// ---- Copying a multi-leg output's settings

class tFakePreset : public tChannelPreset {
public:
    explicit tFakePreset(std::vector<std::string>& Log) : FLog(Log) {}
    void SetControllerValue(uint8_t Module, uint8_t Band, uint8_t Parameter, float Value) override {
        FLog.push_back("set " + std::to_string(Module) + "/" + std::to_string(Band) + "/" +
                       std::to_string(Parameter) + "=" + std::to_string(static_cast<int>(Value)));
    }
    void Recall(tChannel& Target, const std::bitset<256>& Scope) override {
        // The scope leaves out module types 0, 8 and 14 only.
        const bool exact = !Scope.test(0) && !Scope.test(8) && !Scope.test(14) && Scope.count() == 253;
        FLog.push_back("recall " + std::to_string(Target.DataRec.ID) + (exact ? "" : " (scope)"));
    }

private:
    std::vector<std::string>& FLog;
};

class tFakePresets : public tPresetServices {
public:
    std::vector<std::string> Log;
    std::unique_ptr<tChannelPreset> TakePreset(tChannel& Channel) override {
        Log.push_back("take " + std::to_string(Channel.DataRec.ID));
        return std::make_unique<tFakePreset>(Log);
    }
};

TEST_F(ChannelTest, CopyBussSettingsRecallsAPresetOntoEveryLegAndNamesIt) {
    Factory.Types[ctGroupOutputs] = std::string("\x0c", 1);
    Factory.Types[ctBusses] = std::string("\x0c", 1);
    ConsoleMapGlobals().BroadcastFlag = true;
    tGroup* busses = AddGroup(ctBusses);
    tGroup* groups = AddGroup(ctGroupOutputs);
    ConsoleMapGlobals().ConsoleRec.MasterGroupID = 9;
    tChannel* g = AddChannel(groups, 5, 0x0600);
    ASSERT_EQ(busses->Count(), 4);
    // Created legs already carry their link classes: C 0, R untouched, Sl and Sr 2.
    EXPECT_EQ(busses->Items(0)->DataRec.MultiLinked, 0);
    EXPECT_EQ(busses->Items(1)->DataRec.MultiLinked, 1);
    EXPECT_EQ(busses->Items(2)->DataRec.MultiLinked, 2);
    EXPECT_EQ(busses->Items(3)->FindController(12, 0, 12)->OutputValue, 2.0f);

    tFakePresets presets;
    tPresetServices* const before = tUpward<tPresetServices>::Register(&presets);
    g->DataRec.Title = "Stage";
    tController* mute = g->FindController(12, 0, 5);
    ASSERT_NE(mute, nullptr);
    mute->NextValue = 1;
    busses->Items(2)->DataRec.MultiLinked = 7;
    TestConsole().CopyBussSettings(0x0600);
    const std::vector<std::string> expected = {"take 1536", "set 5/0/20=0", "recall 1800", "recall 1801",
                                               "recall 1802", "recall 1803"};
    EXPECT_EQ(presets.Log, expected);
    const char* legs[] = {"C", "R", "Sl", "Sr"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(busses->Items(i)->DataRec.Title.str(), std::string("Stage ") + legs[i]);
    EXPECT_EQ(busses->Items(2)->DataRec.MultiLinked, 2);
    EXPECT_EQ(busses->Items(0)->FindController(12, 0, 5)->NextValue, 1.0f);
    tUpward<tPresetServices>::Register(before);

    // Without a preset service the legs are still named; a mono output has nothing to copy.
    g->DataRec.Title = "Band";
    TestConsole().CopyBussSettings(0x0600);
    EXPECT_EQ(busses->Items(3)->DataRec.Title.str(), "Band Sr");
    tChannel* mono = AddChannel(groups, 1, 0x0601);
    TestConsole().CopyBussSettings(mono->DataRec.ID);
}

// ---- Insert racks and branded processing

class tFakeRacks : public tCargoRackServices {
public:
    std::vector<std::string> Log;
    std::string RackTypeName(uint8_t RackType) override { return "Rack type " + std::to_string(RackType); }
    int32_t ObtainEngineChannels(tChannel& Channel, bool Stereo, uint8_t RackType) override {
        Log.push_back("obtain " + std::to_string(Channel.ChannelNumber()) + (Stereo ? " st " : " mo ") +
                      std::to_string(RackType));
        return 100 + Channel.ChannelNumber();
    }
    void AssignEngineChannel(tChannel& Channel, int32_t EngineChannel) override {
        Log.push_back("assign " + std::to_string(Channel.ChannelNumber()) + " " + std::to_string(EngineChannel));
    }
    void UnAssignEngineChannels(tChannel& Channel) override {
        Log.push_back("unassign " + std::to_string(Channel.ChannelNumber()));
        Channel.nAudioChannel = -1;
    }
};

class tFakeVantle : public tVantleServices {
public:
    std::vector<std::string> Log;
    void AssignChannel(tChannel& Channel, int32_t VantleChannel, int32_t Width) override {
        Log.push_back(std::to_string(Channel.DataRec.ID) + ":" + std::to_string(VantleChannel) + "x" +
                      std::to_string(Width));
    }
    void SetChannelsAvailable(int32_t) override {}
};

TEST_F(ChannelTest, InsertRackChannelsUseTheRackAllocator) {
    tFakeRacks racks;
    tCargoRackServices* const before = tUpward<tCargoRackServices>::Register(&racks);
    tGroup* cargo = AddGroup(ctCargoRack);
    tChannel* even = AddChannel(cargo, 1, 0x1800);
    EXPECT_EQ(even->DataRec.Title.str(), "Rack type 0");
    EXPECT_EQ(even->nAudioChannel, 100);

    // Reassigned as the odd channel of a stereo rack of type 5: released first, then obtained.
    tChannel* odd = AddChannel(cargo, 1, 0x1801);
    racks.Log.clear();
    odd->DataRec.ModuleSubType = 0x85;
    odd->SetAudioChannel();
    const std::vector<std::string> expected = {"unassign 1", "obtain 1 st 5", "assign 1 101"};
    EXPECT_EQ(racks.Log, expected);
    EXPECT_EQ(odd->CargoRackType(), 5);
    // The even channel of a stereo rack keeps its assignment.
    racks.Log.clear();
    even->DataRec.ModuleSubType = 0x85;
    even->SetAudioChannel();
    EXPECT_EQ(racks.Log, std::vector<std::string>{"assign 0 100"});
    racks.Log.clear();
    cargo->Clear();
    EXPECT_EQ(racks.Log, (std::vector<std::string>{"unassign 0", "unassign 1"}));
    tUpward<tCargoRackServices>::Register(before);

    // Without an allocator an insert-rack channel has no engine channel.
    tChannel* none = AddChannel(cargo, 1, 0x1802);
    EXPECT_EQ(none->nAudioChannel, -1);
    EXPECT_EQ(none->DataRec.Title.str(), "");
}

TEST_F(ChannelTest, RecoveryLoadGivesBackTheBrandedProcessingChannel) {
    tFakeVantle vantle;
    tVantleServices* const before = tUpward<tVantleServices>::Register(&vantle);
    for (bool recovering : {false, true}) {
        for (uint16_t id : {uint16_t{0x0100}, uint16_t{0x0500}}) {
            std::vector<uint8_t> rec(121, 0);
            rec[0] = static_cast<uint8_t>(id);
            rec[1] = static_cast<uint8_t>(id >> 8);
            rec[37] = id == 0x0100 ? 2 : 1;
            rec[82] = 7;   // branded-processing channel 7
            tPXStream S(Item(rec));
            S.Context.Recovering = recovering;
            tChannel ch(S);
            EXPECT_EQ(ch.DataRec.VantleChannel, recovering ? 7 : -1);
        }
    }
    EXPECT_EQ(vantle.Log, (std::vector<std::string>{"256:7x2", "1280:7x1"}));
    tUpward<tVantleServices>::Register(before);
}

}  // namespace

}  // namespace zx::test_ChannelTest
