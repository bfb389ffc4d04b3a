// Routes removed, re-sent and console-wide resets.
#include <unordered_set>

#include "tests/foundation/ConsoleRacksTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/SessionCallsDouble.h"
#include "tests/upward/SnapshotCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleRoutingTest {

namespace {

using namespace zx;
using namespace zx::rackstest;

class ConsoleRoutingTest : public RacksFixture {
protected:
    void SetUp() override {
        RacksFixture::SetUp();
        IO.OnClearSourceRoutes = [this](uint16_t id) {
            SourceCleared.push_back(id);
            return SourcesUse == id;
        };
        IO.OnClearSpeakerRoutes = [this](uint16_t id) {
            SpeakersCleared.push_back(id);
            return SpeakersUse == id;
        };
        ModuleTextLog() = &Calls;
    }
    void TearDown() override {
        ModuleTextLog() = nullptr;
        RacksFixture::TearDown();
    }

    ::testsupport::tIOCallsDouble IO;
    std::vector<uint16_t> SourceCleared, SpeakersCleared;
    uint16_t SourcesUse = 0, SpeakersUse = 0;
    std::vector<std::string> Calls;
};

constexpr uint16_t Rack1In = 29 * 256, Rack2In = 30 * 256, Rack1Out = 79 * 256, Rack2Out = 80 * 256;
constexpr uint16_t Internal = 27 * 256;

bool OnPorts(int32_t r, std::initializer_list<int> ports) {
    const int port = static_cast<int>(static_cast<uint32_t>(r) >> 24);
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// ---- Removing a rack ----

TEST_F(ConsoleRoutingTest, RemovingARackRemovesEveryRouteToItsSocketsAndNothingElse) {
    tConsole& C = Create();
    // Inputs, alternative inputs, gate keys, insert returns and sends, output routes and
    // socket copies, spread over racks 1 and 2 and the internal sockets.
    SetRoute(Ctl(256, 1, 0, 0), Route(Rack2In + 3));
    SetRoute(Ctl(257, 1, 0, 0), Route(Rack1In + 3));
    SetRoute(Ctl(257, 1, 1, 0), Route(Rack2In + 9));
    SetRoute(Ctl(258, 1, 0, 0), Route(Internal + 5));
    SetRoute(*Ch(258).FindModule(5, 1)->FindController(0, 22), Route(Rack2In + 12));
    SetRoute(*Ch(259).FindModule(5, 1)->FindController(0, 22), Route(Rack1In + 12));
    SetRoute(Ctl(260, 8, 0, 0), Route(Rack2In + 20));
    SetRoute(Ctl(260, 8, 1, 0), Route(Rack1In + 20));
    SetRoute(Ctl(261, 8, 0, 254), Route(Rack2Out + 4));
    SetRoute(Ctl(261, 8, 1, 254), Route(Rack1Out + 4));
    SetRoute(Ctl(256, 14, 0, 254), Route(Rack2Out + 1));
    SetRoute(Ctl(256, 14, 0, 254), Route(Rack1Out + 1));
    SetRoute(Ctl(257, 14, 0, 254), Route(Rack2Out + 2));
    SetRoute(Ctl(1280, 14, 0, 254), Route(Rack1Out + 7));
    // Rack 1 input 0 copies to rack 2 output 6, rack 1 input 1 to rack 1 output 6.
    SetRoute(Ctl(Rack1In, 17, 0, 254), Route(Rack2Out + 6));
    SetRoute(Ctl(Rack2Out + 6, 18, 0, 226), Route(Rack1In));
    SetRoute(Ctl(Rack1In + 1, 17, 0, 254), Route(Rack1Out + 6));
    SetRoute(Ctl(Rack1Out + 6, 18, 0, 226), Route(Rack1In + 1));
    // Routes held by rack 2's own sockets go with them.
    SetRoute(Ctl(Rack2In + 2, 17, 0, 254), Route(Rack1Out + 5));

    const auto before = AllRoutes(C);
    // 19 made here and the solo channels' own source set at creation.
    ASSERT_EQ(before.size(), 20u);
    std::vector<tRouteEntry> expected;
    for (const auto& e : before) {
        const uint16_t holder = std::get<0>(e);
        const bool heldByRack2 = holder >> 8 == 30 || holder >> 8 == 80;
        if (!heldByRack2 && !OnPorts(std::get<4>(e), {30, 80})) expected.push_back(e);
    }
    ASSERT_EQ(expected.size(), 10u);

    RemoveSocketPort(C, 2);

    EXPECT_EQ(AllRoutes(C), expected);
    EXPECT_EQ(C.FindGroup(30), nullptr);
    EXPECT_EQ(C.FindGroup(80), nullptr);
    EXPECT_NE(C.FindGroup(29), nullptr);
    EXPECT_NE(C.FindGroup(79), nullptr);
    // The removed output route went through the output module's removal control.
    EXPECT_EQ(Ch(256).OutputSockets->Count(), 1);
    EXPECT_EQ(Ch(257).OutputSockets->Count(), 0);
}

// ---- UnrouteAllUsing ----

TEST_F(ConsoleRoutingTest, UnrouteFromSnapshotIsRecordedAsARecallNotASurfaceMove) {
    tConsole& C = Create();
    int formCalls = 0;
    ::testsupport::tSnapshotCallsDouble snapshots;
    snapshots.OnSnapshotControllerChanged = [&](tController&, float) {
        ++formCalls;
        return true;
    };
    tController& in = Ctl(256, 1, 0, 0);
    SetRoute(in, Route(Rack1In));
    formCalls = 0;

    ControllerSettings().BulkUpdate = true;   // a snapshot recall runs
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1In, true, false, false, true));
    EXPECT_EQ(RouteOfValue(in.OutputValue), 0);
    EXPECT_TRUE(in.Changes & chgFromSnapshot);
    EXPECT_EQ(formCalls, 0);
    ControllerSettings().BulkUpdate = false;

    SetRoute(in, Route(Rack1In));
    in.Changes = 0;
    formCalls = 0;
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1In, true, false, false, false));
    EXPECT_EQ(RouteOfValue(in.OutputValue), 0);
    EXPECT_FALSE(in.Changes & chgFromSnapshot);
    EXPECT_EQ(formCalls, 1);
}

TEST_F(ConsoleRoutingTest, MonitorSourcesAndSpeakersAreClearedOnlyWhenNoChannelUsedTheSocket) {
    tConsole& C = Create();
    SetRoute(Ctl(256, 1, 0, 0), Route(Rack1In));

    // A channel input used it: the sources are not touched.
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1In, true, true, false, false));
    EXPECT_TRUE(SourceCleared.empty());
    EXPECT_TRUE(SpeakersCleared.empty());

    // Only a monitor matrix source uses it: cleared, true, speakers untouched.
    SourcesUse = Rack1In + 1;
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1In + 1, true, true, false, false));
    EXPECT_EQ(SourceCleared, std::vector<uint16_t>{Rack1In + 1});
    EXPECT_TRUE(SpeakersCleared.empty());

    // Only a speaker uses it.
    SpeakersUse = Rack1Out + 1;
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1Out + 1, true, true, false, false));
    EXPECT_EQ(SpeakersCleared, std::vector<uint16_t>{Rack1Out + 1});

    // Nothing uses it.
    EXPECT_FALSE(UnrouteAllUsing(C, Rack1Out + 2, true, true, true, false));
}

TEST_F(ConsoleRoutingTest, UnrouteKindsAreSelectedByTheFlags) {
    tConsole& C = Create();
    tController& in = Ctl(256, 1, 0, 0);
    tController& send = Ctl(257, 8, 1, 254);
    SetRoute(in, Route(Rack1Out + 3));   // not a sensible route, but it shows the flags
    SetRoute(send, Route(Rack1Out + 3));
    SetRoute(Ctl(258, 14, 0, 254), Route(Rack1Out + 3, 1));

    EXPECT_TRUE(UnrouteAllUsing(C, Rack1Out + 3, false, true, false, false));
    EXPECT_EQ(RouteOfValue(in.OutputValue), Route(Rack1Out + 3));
    EXPECT_EQ(RouteOfValue(send.OutputValue), 0);
    EXPECT_EQ(Ch(258).OutputSockets->Count(), 0);
    // The removal control was given the negated route.
    EXPECT_EQ(RouteOfValue(Ctl(258, 14, 0, 254).OutputValue), -Route(Rack1Out + 3, 1));

    EXPECT_TRUE(UnrouteAllUsing(C, Rack1Out + 3, true, false, false, false));
    EXPECT_EQ(RouteOfValue(in.OutputValue), 0);
}

TEST_F(ConsoleRoutingTest, UnrouteAllUsingAnyTakesEveryKindOfRouteOfTheIDsAndKeepsTheRest) {
    // Each kind of route UnrouteAllUsing takes, to the IDs of a first walk, of a second one (the
    // routes kept beside the channels from the first), and to IDs that go in neither; a skipped
    // channel keeps its own. Between the walks an insert send is replaced within its module,
    // so that what was kept of it is stale, and another channel loses a module that holds no
    // route, so that its list changed while its route modules did not.
    tConsole& C = Create();
    SetRoute(Ctl(256, 1, 0, 0), Route(Rack1In + 1));
    SetRoute(Ctl(256, 8, 1, 254), Route(Rack2Out + 1));
    SetRoute(Ctl(257, 1, 1, 0), Route(Rack1In + 2));
    SetRoute(*Ch(258).FindModule(5, 1)->FindController(0, 22), Route(Rack1In + 3));
    SetRoute(Ctl(258, 14, 0, 254), Route(Rack1Out + 3));
    SetRoute(Ctl(259, 8, 0, 0), Route(Rack1In + 4));
    SetRoute(Ctl(259, 8, 0, 254), Route(Rack1Out + 4));
    SetRoute(Ctl(260, 8, 1, 0), Route(Rack1In + 5));
    SetRoute(Ctl(261, 8, 0, 254), Route(Rack1Out + 1));
    SetRoute(Ctl(262, 8, 1, 254), Route(Rack1Out + 2));
    SetRoute(Ctl(262, 1, 0, 0), Route(Rack2In + 1));
    SetRoute(Ctl(263, 1, 0, 0), Route(Rack1In + 1));
    const std::vector<tRouteEntry> before = AllRoutes(C);
    ASSERT_EQ(before.size(), 12u + 1u);   // and the solo channels' own source
    auto without = [](std::vector<tRouteEntry> Routes, const std::vector<uint16_t>& Gone) {
        std::erase_if(Routes, [&](const tRouteEntry& e) {
            const uint16_t used = static_cast<uint16_t>(static_cast<uint32_t>(std::get<4>(e)) >> 16);
            return std::get<0>(e) != 263 && std::find(Gone.begin(), Gone.end(), used) != Gone.end();
        });
        return Routes;
    };
    const std::unordered_set<const tChannel*> skipped{&Ch(263)};

    const std::vector<uint16_t> first{Rack1In + 1, Rack1In + 3, Rack1In + 5, Rack1Out + 2};
    UnrouteAllUsingAny(C, first, skipped);
    const std::vector<tRouteEntry> afterFirst = without(before, first);
    EXPECT_EQ(AllRoutes(C), afterFirst);
    ASSERT_EQ(Ch(258).OutputSockets->Count(), 1);

    tModule& insert = *Ch(259).FindModule(8, 0);
    tController* oldSend = insert.FindController(0, 254);
    tControllerLibrary* sendDef = oldSend->Lib;
    insert.FreeItem(oldSend);
    insert.Add(std::make_unique<tController>(&insert, sendDef));
    SetRoute(*insert.FindController(0, 254), Route(Rack1Out + 4));
    ASSERT_NE(Ch(261).FindModule(12, 0), nullptr);
    Ch(261).FreeItem(Ch(261).FindModule(12, 0));
    const std::vector<uint16_t> second{Rack1In + 2, Rack1In + 4, Rack1Out + 1, Rack1Out + 3, Rack1Out + 4};
    UnrouteAllUsingAny(C, second, skipped);
    EXPECT_EQ(AllRoutes(C), without(afterFirst, second));
    EXPECT_EQ(Ch(258).OutputSockets->Count(), 0);
    EXPECT_EQ(RouteOfValue(insert.FindController(0, 254)->OutputValue), 0);
    EXPECT_EQ(RouteOfValue(Ctl(262, 1, 0, 0).OutputValue), Route(Rack2In + 1));
    EXPECT_EQ(RouteOfValue(Ctl(263, 1, 0, 0).OutputValue), Route(Rack1In + 1));
}

TEST_F(ConsoleRoutingTest, UnrouteCopies) {
    tConsole& C = Create();
    tController& copyTo = Ctl(Rack1In, 17, 0, 254);
    tController& copiedBy = Ctl(Rack1Out + 2, 18, 0, 226);

    // An input socket's own copy route.
    SetRoute(copyTo, Route(Rack1Out + 2));
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1In, false, false, true, false));
    EXPECT_EQ(RouteOfValue(copyTo.OutputValue), 0);
    EXPECT_FALSE(UnrouteAllUsing(C, Rack1In, false, false, true, false));

    // An output socket copied to by an input socket that points at it: the input's route.
    SetRoute(copyTo, Route(Rack1Out + 2));
    SetRoute(copiedBy, Route(Rack1In));
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1Out + 2, false, false, true, false));
    EXPECT_EQ(RouteOfValue(copyTo.OutputValue), 0);
    EXPECT_EQ(RouteOfValue(copiedBy.OutputValue), Route(Rack1In));

    // The input points elsewhere: the output socket's own record of the copy.
    SetRoute(copyTo, Route(Rack1Out + 3));
    EXPECT_TRUE(UnrouteAllUsing(C, Rack1Out + 2, false, false, true, false));
    EXPECT_EQ(RouteOfValue(copyTo.OutputValue), Route(Rack1Out + 3));
    EXPECT_EQ(RouteOfValue(copiedBy.OutputValue), 0);
}

TEST_F(ConsoleRoutingTest, UnrouteInputsUsingSolo) {
    tConsole& C = Create();
    const uint16_t solo = ctSolo * 256;
    SetRoute(Ctl(256, 1, 0, 0), Route(solo));
    SetRoute(Ctl(257, 8, 0, 254), Route(solo));   // an output route is not an input
    EXPECT_TRUE(UnrouteInputsUsingSolo(C, solo));
    EXPECT_EQ(RouteOfValue(Ctl(256, 1, 0, 0).OutputValue), 0);
    EXPECT_EQ(RouteOfValue(Ctl(257, 8, 0, 254).OutputValue), Route(solo));
    EXPECT_TRUE(SourceCleared.empty());

    SourcesUse = solo + 1;
    EXPECT_TRUE(UnrouteInputsUsingSolo(C, solo + 1));
    EXPECT_FALSE(UnrouteInputsUsingSolo(C, solo + 2));
    EXPECT_EQ(SourceCleared, (std::vector<uint16_t>{solo + 1, solo + 2}));
}

// ---- Rerouting ----

TEST_F(ConsoleRoutingTest, RerouteInputsResendsTheRoutesOfTheSocket) {
    tConsole& C = Create();
    Ch(262).DataRec.StereoMode = 2;
    SetRoute(Ctl(256, 1, 0, 0), Route(Rack1In + 4));
    SetRoute(Ctl(257, 1, 1, 0), Route(Rack1In + 4));
    SetRoute(Ctl(262, 1, 1, 0), Route(Rack1In + 3, 1));   // the second leg uses socket 4
    // The gate's key (the dynamics module of band 1); band 0 is the compressor, which has none.
    SetRoute(*Ch(258).FindModule(5, 1)->FindController(0, 22), Route(Rack1In + 4));
    SetRoute(*Ch(261).FindModule(5, 0)->FindController(0, 22), Route(Rack1In + 4));
    SetRoute(Ctl(259, 8, 1, 0), Route(Rack1In + 4));
    SetRoute(Ctl(260, 1, 0, 0), Route(Rack1In + 5));

    // A firmware from after the fix: no route 0 first.
    ConsoleRoutingState().EngineFirmwareDate = 0x24200914;   // 14.09.2024
    ModuleCalls().clear();
    RerouteInputs(C, Route(Rack1In + 4));
    const std::vector<std::string> expected = {
        "input 256 " + std::to_string(Route(Rack1In + 4)),
        "input 257 " + std::to_string(Route(Rack1In + 4)) + " alt",
        "key 5 258 " + std::to_string(Route(Rack1In + 4)),
        "return 259 1",
        "input 262 " + std::to_string(Route(Rack1In + 3, 1)) + " alt",
    };
    std::vector<std::string> sorted = Calls;
    std::vector<std::string> want = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);

    // An older firmware gets route 0 first; a socket no controller uses changes nothing.
    Calls.clear();
    ConsoleRoutingState().EngineFirmwareDate = 0x24200912;
    RerouteInputs(C, Route(Rack1In + 5));
    EXPECT_EQ(Calls, (std::vector<std::string>{"input 260 0", "input 260 " + std::to_string(Route(Rack1In + 5))}));
    Calls.clear();
    const auto before = AllRoutes(C);
    RerouteInputs(C, Route(Rack1In + 40));
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(AllRoutes(C), before);
}

// A reroute keeps each channel's route controllers between calls; a module added, removed or
// replaced, or a controller replaced in a route module, must be seen by the next reroute: the
// new controller reached, the freed one never touched (the sanitizer build reports that).
TEST_F(ConsoleRoutingTest, RerouteFollowsModulesAddedRemovedAndReplaced) {
    tConsole& C = Create();
    ConsoleRoutingState().EngineFirmwareDate = 0x24200914;
    const int32_t socket = Route(Rack1In + 4), other = Route(Rack1In + 6);
    auto reroute = [&](int32_t R) {
        Calls.clear();
        RerouteInputs(C, R);
        std::vector<std::string> v = Calls;
        std::sort(v.begin(), v.end());
        return v;
    };
    auto text = [](const std::string& What, int32_t R) { return What + " " + std::to_string(R); };
    SetRoute(Ctl(256, 1, 0, 0), socket);
    SetRoute(*Ch(258).FindModule(5, 1)->FindController(0, 22), socket);
    SetRoute(Ctl(259, 8, 1, 0), socket);
    EXPECT_EQ(reroute(socket), (std::vector<std::string>{text("input 256", socket), text("key 5 258", socket),
                                                         "return 259 1"}));

    // The input module of 256 replaced by a new one routed elsewhere.
    tChannel& in = Ch(256);
    const tControlID inputID = in.FindModule(1, 0)->ID;
    in.FreeItem(in.FindModule(1, 0));
    in.Insert(0, Factory.CreateModule(in, inputID));
    SetRoute(Ctl(256, 1, 0, 0), other);
    // The gate of 258 removed; a branded gate added to 260.
    Ch(258).FreeItem(Ch(258).FindModule(5, 1));
    tChannel& branded = Ch(260);
    branded.Add(Factory.CreateModule(branded, MakeControlID(ctInputs, 4, 0, 30, 0)));
    SetRoute(*branded.FindModule(30, 0)->FindController(0, 22), socket);
    // The return route controller of 259's insert band 1 replaced within its module.
    tModule& insert = *Ch(259).FindModule(8, 1);
    tController* oldReturn = insert.FindController(1, 0);
    tControllerLibrary* returnDef = oldReturn->Lib;
    insert.FreeItem(oldReturn);
    insert.Add(std::make_unique<tController>(&insert, returnDef));
    EXPECT_EQ(reroute(socket), (std::vector<std::string>{text("key 30 260", socket)}));
    SetRoute(*insert.FindController(1, 0), socket);
    EXPECT_EQ(reroute(socket), (std::vector<std::string>{text("key 30 260", socket), "return 259 1"}));
    EXPECT_EQ(reroute(other), (std::vector<std::string>{text("input 256", other)}));

    // A whole channel taken away.
    tGroup& inputs = *C.FindGroup(ctInputs);
    inputs.FreeItem(&Ch(260));
    EXPECT_EQ(reroute(socket), (std::vector<std::string>{"return 259 1"}));
}

TEST_F(ConsoleRoutingTest, FirmwareDateOfTheRerouteRule) {
    struct Case {
        uint32_t Date;   // day, month, century, year from the low byte
        bool Before;
    };
    const Case cases[] = {
        {0x24200913, false}, {0x24200912, true}, {0x24201001, false}, {0x23201231, true},
        {0x25200101, false}, {0, true},          {0x24201300, true},
    };
    for (const Case& c : cases) {
        ConsoleRoutingState().EngineFirmwareDate = c.Date;
        EXPECT_EQ(EngineFirmwareBeforeRerouteFix(), c.Before) << std::hex << c.Date;
    }
}

TEST_F(ConsoleRoutingTest, AnOffLineLoadSendsNoRoutesButStillMarksTheSoloReroute) {
    // The channels' routes only go to the engine, which an off-line load does not have.
    tConsole& C = Create();
    SetRoute(Ctl(256, 1, 0, 0), Route(Rack1In + 4));
    SetRoute(*Ch(258).FindModule(5, 1)->FindController(0, 22), Route(Rack1In + 4));
    SetRoute(Ctl(259, 8, 1, 0), Route(Rack1In + 4));
    tController& source = *C.FindGroup(ctSolo)->First()->FindController(23, 0, 0);
    SetRoute(source, Route(Rack1In + 4));
    const auto before = AllRoutes(C);
    Calls.clear();
    ControllerSettings().OffLineLoad = true;
    RerouteInputs(C, Route(Rack1In + 4));
    ControllerSettings().OffLineLoad = false;
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(ConsoleRoutingState().SoloReroute);
    EXPECT_EQ(AllRoutes(C), before);
}

TEST_F(ConsoleRoutingTest, SoloSourceAndMonitorMatrixReroute) {
    tConsole& C = Create();
    tChannel& solo = *C.FindGroup(ctSolo)->First();
    tController& source = *solo.FindController(23, 0, 0);
    SetRoute(source, Route(Rack1In + 1));
    RerouteInputs(C, Route(Rack1In + 1));
    EXPECT_TRUE(ConsoleRoutingState().SoloReroute);

    ModuleRefs().SoloModules[0] = solo.FindFirstModule(23);
    ModuleCalls().clear();
    RerouteMonitorMatrixInputs();
    EXPECT_FALSE(ConsoleRoutingState().SoloReroute);
    EXPECT_EQ(ModuleCalls(), (std::vector<tModuleCall>{{solo.DataRec.ID, 23, 0, 0}}));

    // With the broadcast flag the control room reroutes instead.
    ConsoleMapGlobals().BroadcastFlag = true;
    ModuleRefs().ControlRoomModule = solo.FindFirstModule(12);
    Calls.clear();
    RerouteInputs(C, Route(Rack1In + 1));
    EXPECT_FALSE(ConsoleRoutingState().SoloReroute);
    std::vector<std::string> rerouted;
    for (const std::string& c : Calls)
        if (c.starts_with("reroute")) rerouted.push_back(c);
    EXPECT_EQ(rerouted, std::vector<std::string>{"reroute " + std::to_string(Route(Rack1In + 1))});
    ModuleRefs().ControlRoomModule = nullptr;
}

// ---- Resending ----

TEST_F(ConsoleRoutingTest, ResendControlsBySet) {
    tConsole& C = Create();
    ResendControls(C, {});
    EXPECT_TRUE(ModuleCalls().empty());
    EXPECT_TRUE(Engine.Messages.empty());

    tChannelTypeSet set;
    set.set(ctMatrixInputs);
    ResendControls(C, set);
    std::vector<tModuleCall> expected;
    for (const tChannel* ch : *C.FindGroup(ctMatrixInputs)) expected.push_back({ch->DataRec.ID, 1, 0, -1});
    EXPECT_EQ(ModuleCalls(), expected);

    // Type 0 sends the engine globals, initialises the racks with an address and channels
    // and resends the faders of the mixing types in the set.
    std::vector<int32_t> resets;
    ::testsupport::tIOCallsDouble io;
    io.OnResetOptocoreDevice = [&](int32_t r) { resets.push_back(r); };
    Rack(9).Kind = 47;
    Rack(9).PortCode = 32;
    Rack(9).StreamCode = 64;
    Rack(10).Kind = 2;
    Rack(10).PortCode = 0;   // no address
    Rack(10).StreamCode = 57;
    ModuleCalls().clear();
    Engine.Messages.clear();
    set.reset();
    set.set(0);
    set.set(ctAuxOutputs);
    ResendControls(C, set);
    int globals = 0;   // the sample rate message leads the engine globals
    for (const auto& m : Engine.Messages) globals += m.Header.IDlo() == 9;
    EXPECT_EQ(globals, 1);
    EXPECT_EQ(resets, std::vector<int32_t>{9});
    // Racks 1..4 on MADI ports get their rate message (2843).
    int rateMessages = 0;
    for (const auto& m : Engine.Messages) rateMessages += m.Header.IDlo() == 2843;
    EXPECT_GE(rateMessages, 4);
    int faders = 0, modules = 0;
    for (const auto& c : ModuleCalls()) {
        if (c.ChannelID >> 8 != ctAuxOutputs) continue;
        faders += c.Module == 12;
        ++modules;
    }
    EXPECT_EQ(faders, 2 * 2);          // once for type 0, once with every module
    EXPECT_EQ(modules, 2 * (6 + 1));

    // 255 with diagnostic logging running asks first.
    std::vector<std::string> asked;
    bool stopped = false;
    ::testsupport::tSessionCallsDouble session;
    ::testsupport::tFormCallsDouble forms;
    session.OnDiagnosticLoggingRunning = [] { return true; };
    forms.OnConfirm = [&](const std::string& q) {
        asked.push_back(q);
        return true;
    };
    session.OnStopDiagnosticLogging = [&] { stopped = true; };
    set.reset();
    set.set(255);
    ResendControls(C, set);
    EXPECT_EQ(asked, std::vector<std::string>{"Cancel logging before continuing?"});
    EXPECT_TRUE(stopped);
}

TEST_F(ConsoleRoutingTest, ResendOutputGainsOfThePorts) {
    tConsole& C = Create();
    SetRoute(Ctl(256, 8, 1, 254), Route(Rack1Out + 1));
    SetRoute(Ctl(257, 8, 0, 254), Route(Rack2Out + 1));
    SetRoute(Ctl(258, 14, 0, 254), Route(Rack1Out + 2));
    SetRoute(Ctl(259, 14, 0, 254), Route(Rack2Out + 2));
    ModuleCalls().clear();
    tChannelTypeSet ports;
    ports.set(79);
    ResendOutputGains(C, ports);
    EXPECT_EQ(ModuleCalls(), (std::vector<tModuleCall>{{256, 8, 1, 254}}));
    EXPECT_EQ(Calls, std::vector<std::string>{"gains 258 on"});
}

// ---- Console-wide resets ----

TEST_F(ConsoleRoutingTest, CheckInsertSwitchesSwitchesOutInsertsWithoutRoutes) {
    tConsole& C = Create();
    tController& a = Ctl(256, 8, 0, 2);
    tController& b = Ctl(257, 8, 1, 2);
    tController& c = Ctl(258, 8, 0, 2);
    for (tController* s : {&a, &b, &c}) s->SetOutputValue(true, false, 1);
    SetRoute(Ctl(257, 8, 1, 0), Route(Rack1In));      // a return route
    SetRoute(Ctl(258, 8, 0, 254), Route(Rack1Out));   // a send route
    ModuleCalls().clear();
    CheckInsertSwitches(C);
    EXPECT_EQ(a.OutputValue, 0);
    EXPECT_EQ(b.OutputValue, 1);
    EXPECT_EQ(c.OutputValue, 1);
    EXPECT_TRUE(ModuleCalls().empty());   // not sent
}

TEST_F(ConsoleRoutingTest, BulkResets) {
    tConsole& C = Create();
    // Faders of the mixing types close their solo nodes.
    MuteSoloNodes(C);
    size_t expectedNodes = 0;
    for (uint8_t t : {ctInputs, ctAuxOutputs, ctGroupOutputs}) expectedNodes += C.FindGroup(t)->Count();
    EXPECT_EQ(Calls.size(), expectedNodes);

    C.ForEachModule([](tModule& m) { m.ChangedSinceSnapshot = true; });
    ClearChangedSinceSnapshot(C);
    int changed = 0;
    C.ForEachModule([&](tModule& m) { changed += m.ChangedSinceSnapshot; });
    EXPECT_EQ(changed, 0);

    tControlID id;
    for (tChannel* ch : {&Ch(256), &Ch(1280)}) {
        ch->RelativeChangesList = std::make_unique<tRelativeChangesList>();
        ch->RelativeChangesList->StoreOffset(id, 3);
    }
    Ch(Rack1In).RelativeChangesList = std::make_unique<tRelativeChangesList>();
    Ch(Rack1In).RelativeChangesList->StoreOffset(id, 3);
    ClearSnapshotGroupFaderOffsets(C);
    EXPECT_EQ(Ch(256).RelativeChangesList->Count(), 0);
    EXPECT_EQ(Ch(1280).RelativeChangesList->Count(), 0);
    EXPECT_EQ(Ch(Rack1In).RelativeChangesList->Count(), 1);   // not a mixing type
}

TEST_F(ConsoleRoutingTest, RemovePresetAndControllerDefaults) {
    tConsole& C = Create();
    tListItem presetA, presetB;
    Ch(256).DataRec.Preset.Item = &presetA;
    Ch(257).DataRec.Preset.Item = &presetB;
    Ch(1280).DataRec.Preset.Item = &presetA;
    RemovePreset(C, &presetA);
    EXPECT_TRUE(Ch(256).DataRec.Preset.IsNull());
    EXPECT_TRUE(Ch(1280).DataRec.Preset.IsNull());
    EXPECT_EQ(Ch(257).DataRec.Preset.Item, &presetB);

    // The library default as a surface input: queued for every fader.
    Ctl(256, 12, 0, 33).SetOutputValue(true, false, 5);
    Ctl(1280, 12, 0, 33).SetOutputValue(true, false, 7);
    SetControllerDefault(C, 12, 0, 33);
    EXPECT_EQ(Ctl(256, 12, 0, 33).NextValue, -10);
    EXPECT_EQ(Ctl(1280, 12, 0, 33).NextValue, -10);
    EXPECT_TRUE(Ctl(256, 12, 0, 33).Changes & chValue);
    ProcessInputQueue();
    EXPECT_EQ(Ctl(256, 12, 0, 33).OutputValue, -10);
    EXPECT_EQ(Ctl(256, 12, 0, 5).NextValue, 0);
}

}  // namespace

}  // namespace zx::test_ConsoleRoutingTest
