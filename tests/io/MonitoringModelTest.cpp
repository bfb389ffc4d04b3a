// What the monitoring model does against a console: speaker routes checked when a set is
// read, source and speaker routes to channels that went (through the route commands, with the
// control room following), and the solo mix matrix the modules look up.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/IOCalls.h"
#include "foundation/MonitorSources.h"
#include "io/IOCalls.h"
#include "io/MonitorCommands.h"
#include "io/MonitoringSections.h"
#include "io/SoloMatrix.h"
#include "modules/ModuleMachinery.h"
#include "tests/io/MonitoringTestSupport.h"
#include "tests/modules/CRModuleTestSupport.h"
#include "tests/upward/IOCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MonitoringModelTest {

namespace {

using namespace iotest;
using namespace crtest;

class MonitoringModelTest : public crtest::CRFixture {};

// A stereo set: leg 0 routes its output, send, return and pre-insert output to Route0,
// leg 1 to Route1 (as stored, low byte first).
std::string StereoSetHex(const std::string& Route0, const std::string& Route1) {
    std::string header = "00";
    for (int i = 0; i < 15; ++i) header += " 00";
    header += " 02 01 00 00";
    for (int i = 0; i < 32; ++i) header += " 00";
    header += " 00 00 20 c2 00 00 20 c2 00";
    const auto leg = [](const std::string& R) { return R + " " + R + " " + R + " 00 00 00 00 00 00"; };
    return "ea 00 01 00 00 00 e9 00 " + header + " " + leg(Route0) + " " + leg(Route1) +
           " 00 00 00 00 00 00 00 00 " + Route0 + " " + Route1 + " 02 00 01 00";
}

TEST_F(MonitoringModelTest, SpeakerRoutesToChannelsTheConsoleDoesNotHoldAreDroppedOnLoad) {
    struct tCase {
        const char* What;
        uint16_t Version;
        std::string Stored;
        int32_t Loaded;
    };
    const tCase cases[] = {
        {"an aux output", 2219, "00 01 00 05", 0x05000100},
        {"no route", 2219, "00 00 00 00", 0},
        {"an aux the console does not have", 2219, "00 00 09 05", 0},
        // Before 900 the aux outputs were type 3.
        {"an aux stored before 900", 899, "00 01 00 03", 0x05000100},
        {"a local input socket", 2219, "00 00 00 1c", SocketType(0x1C00) != 0 ? 0x1C000000 : 0},
        // Sockets the console holds: kept only when the socket has a type.
        {"the internal input socket with a type", 2219, "00 00 05 1b", 0x1B050000},
        {"an internal input socket without a type", 2219, "00 00 01 1b", 0},
    };
    ASSERT_NE(Session().Console->FindChannelID(0x1B05), nullptr);
    ASSERT_NE(Session().Console->FindChannelID(0x1B01), nullptr);
    EXPECT_NE(SocketType(0x1B05), 0);
    EXPECT_EQ(SocketType(0x1B01), 0);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        tHexStream S(StereoSetHex(c.Stored, c.Version < 900 ? "00 00 00 03" : "00 00 00 05"), c.Version);
        LoadSpeakersSection(S);
        EXPECT_TRUE(S.Finished());
        const tSpeakers& s = *SpeakerSets().Speakers(0);
        EXPECT_EQ(s.SpeakerData[0].OutputRoute, c.Loaded);
        EXPECT_EQ(s.SpeakerData[0].SendRoute, c.Loaded);
        EXPECT_EQ(s.SpeakerData[0].ReturnRoute, c.Loaded);
        EXPECT_EQ(s.PreOutputRoutes[0], c.Loaded);
        EXPECT_EQ(s.SpeakerData[1].OutputRoute, 0x05000000);
    }
}

TEST_F(MonitoringModelTest, CheckRoutesUnroutesLegsOfChannelsThatWent) {
    tAudioSource& s = AddSource(2, 1, {0x05000100, 0x05090000});
    MonitorSources().CheckRoutes();
    EXPECT_EQ(s.Items(0)->SignalID, 0x05000100);
    EXPECT_EQ(s.Items(1)->SignalID, 0);
}

using Msgs = std::vector<std::string>;

TEST_F(MonitoringModelTest, ClearRoutesGoesThroughTheRouteCommandsLegByLeg) {
    // The route commands noted, then run.
    ::testsupport::tIOCallsDouble io;
    io.OnSourceRouteCommand = [](int32_t Data, int32_t Route, bool ToNetwork) {
        CallLog().push_back("1601/4 " + std::to_string(Data) + " " + std::to_string(Route) + (ToNetwork ? " net" : ""));
        SourceRouteCommand(Data, Route, ToNetwork);
    };
    io.OnSpeakerRouteCommand = [](uint16_t Kind, int32_t Data, int32_t Route, bool ToNetwork) {
        CallLog().push_back("1602/" + std::to_string(Kind) + " " + std::to_string(Data) + " " + std::to_string(Route) +
                            (ToNetwork ? " net" : ""));
        SpeakerRouteCommand(Kind, Data, Route, ToNetwork);
    };
    // Output sockets: the control room keeps speaker routes only to channels it can route.
    const int32_t gone = OutputSocket(7), kept = OutputSocket(8);
    tAudioSource& a = AddSource(2, 0, {kept, gone + 0x100});   // the signal within is not compared
    tAudioSource& b = AddSource(1, 0, {gone});
    tSpeakers& near = AddSpeakers(2, 0, {kept, gone});
    near.SpeakerData[0].SendRoute = gone;
    near.SpeakerData[0].ReturnRoute = gone;
    near.PreOutputRoutes[0] = gone;
    near.SpeakerData[1].ReturnRoute = kept;
    tSpeakers& far = AddSpeakers(1, 0, {});
    far.PreOutputRoutes[0] = gone;
    // The commands run (the sockets' switching aside).
    const auto commands = [this] {
        Msgs c;
        for (const std::string& m : Calls())
            if (m.rfind("160", 0) == 0) c.push_back(m);
        return c;
    };
    Calls();

    EXPECT_TRUE(MonitorSources().ClearRoutes(0x4E07));
    EXPECT_EQ(commands(), (Msgs{"1601/4 1 0", "1601/4 65536 0"}));
    EXPECT_EQ(a.Items(0)->SignalID, kept);
    EXPECT_EQ(a.Items(1)->SignalID, 0);
    EXPECT_EQ(b.Items(0)->SignalID, 0);
    EXPECT_TRUE(SpeakerSets().ClearRoutes(0x4E07));
    // Per leg: send, return, output, pre-insert output.
    EXPECT_EQ(commands(), (Msgs{"1602/4 0 0", "1602/5 0 0", "1602/15 0 0", "1602/6 1 0", "1602/15 65536 0"}));
    EXPECT_EQ(near.SpeakerData[0].OutputRoute, kept);
    EXPECT_EQ(near.SpeakerData[1].ReturnRoute, kept);
    EXPECT_EQ(near.SpeakerData[0].SendRoute, 0);
    EXPECT_EQ(near.SpeakerData[0].ReturnRoute, 0);
    EXPECT_EQ(near.SpeakerData[1].OutputRoute, 0);
    EXPECT_EQ(near.PreOutputRoutes[0], 0);
    EXPECT_EQ(far.PreOutputRoutes[0], 0);

    // Nothing left to clear, and no channel 0: nothing runs.
    EXPECT_FALSE(MonitorSources().ClearRoutes(0x4E07));
    EXPECT_FALSE(SpeakerSets().ClearRoutes(0x4E07));
    EXPECT_FALSE(MonitorSources().ClearRoutes(0));
    EXPECT_FALSE(SpeakerSets().ClearRoutes(0));
    EXPECT_TRUE(commands().empty());
}

TEST_F(MonitoringModelTest, ALostSourceRouteReachesTheEngineAndTheSocketIsLetGo) {
    RegisterIOCalls();
    Msgs passed;
    Links.OnNetBroadcastCommand = [&](uint16_t Section, uint16_t SubID, int32_t Data, int32_t Value) {
        passed.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Data) + " " +
                         std::to_string(Value));
    };
    tAudioSource& s = AddSource(2, 1, {InputSocket(3), InputSocket(4)});
    Set(*CR().SourceControls[1], 1);
    Sent();
    Calls();

    EXPECT_TRUE(IOCalls().ClearSourceRoutes(0x1C03));
    EXPECT_EQ(s.Items(0)->SignalID, 0);
    EXPECT_EQ(s.Items(1)->SignalID, InputSocket(4));
    // Disconnected (each input unrouted, its 16 nodes cleared), then connected again: leg 0
    // on an all-zero source, leg 1 on local input 4, and the stereo nodes.
    Msgs expected;
    for (int n : {1, 2}) {
        expected.push_back(Unrouted(n));
        Add(expected, ClearedNodes(n));
    }
    expected.push_back(Unrouted(1));
    expected.push_back(InputRoute(2, "00 00 ce 09 0b 00 04 00"));
    for (const Msgs& m : {Node(1, 0, Unity), Node(1, 1, Zero), Node(2, 0, Zero), Node(2, 1, Unity)}) Add(expected, m);
    EXPECT_EQ(Sent(), expected);
    const auto& uses = InputSocketModule(3).Uses;
    ASSERT_FALSE(uses.empty());
    EXPECT_FALSE(uses.back().InUse);
    EXPECT_TRUE(passed.empty());

    // From a screen: passed on; a route below 1 is stored as 0; a leg or source that does
    // not exist changes nothing.
    SourceRouteCommand(1, InputSocket(5), true);
    EXPECT_EQ(s.Items(1)->SignalID, InputSocket(5));
    SourceRouteCommand(1, -InputSocket(5), false);
    EXPECT_EQ(s.Items(1)->SignalID, 0);
    SourceRouteCommand(2, InputSocket(5), true);
    SourceRouteCommand(65536, InputSocket(5), true);
    SourceRouteCommand(-1, InputSocket(5), true);
    EXPECT_EQ(passed, Msgs{"1601/4 1 " + std::to_string(InputSocket(5))});
}

TEST_F(MonitoringModelTest, ASpeakerRouteCommandReconnectsTheSet) {
    Msgs passed;
    Links.OnNetBroadcastCommand = [&](uint16_t Section, uint16_t SubID, int32_t Data, int32_t Value) {
        passed.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Data) + " " +
                         std::to_string(Value));
    };
    tSpeakers& a = AddSpeakers(2, 1, {OutputSocket(4), OutputSocket(5)});
    Set(*CR().SpeakerControls[0], 1);
    ASSERT_EQ(SourceRouteOf(0x4E05), 0x08000118);
    Calls();

    SpeakerRouteCommand(spcOutputRoute, 1, OutputSocket(7), true);
    EXPECT_EQ(a.SpeakerData[1].OutputRoute, OutputSocket(7));
    // The old output let go, the new one fed from the control room's leg 1.
    EXPECT_EQ(SourceRouteOf(0x4E05), 0);
    EXPECT_EQ(SourceRouteOf(0x4E07), 0x08000118);
    EXPECT_EQ(SourceRouteOf(0x4E04), 0x08000018);

    // Through the console's unrouting, not passed on.
    RegisterIOCalls();
    EXPECT_TRUE(IOCalls().ClearSpeakerRoutes(0x4E07));
    EXPECT_EQ(a.SpeakerData[1].OutputRoute, 0);
    EXPECT_EQ(SourceRouteOf(0x4E07), 0);

    // No such set, leg or route kind: nothing.
    SpeakerRouteCommand(spcOutputRoute, 2, OutputSocket(9), true);
    SpeakerRouteCommand(spcOutputRoute, 65536, OutputSocket(9), true);
    SpeakerRouteCommand(7, 0, OutputSocket(9), true);
    EXPECT_EQ(a.SpeakerData[0].OutputRoute, OutputSocket(4));
    EXPECT_EQ(passed, Msgs{"1602/6 1 " + std::to_string(OutputSocket(7))});
}

// The legs a ripple routes, by stem order and width: with stem order 1 the centre follows the
// left, and on 5.1 and 7.1 the LFE follows the right.
TEST(MonitorRipple, LegsOfEachStepByStemOrderAndWidth) {
    struct tCase {
        int32_t StemOrder, Mode;
        std::vector<int32_t> Legs;
    };
    const tCase cases[] = {
        {0, 1, {0}},          {1, 1, {0}},          {0, 2, {0, 1}},          {1, 2, {0, 1}},
        {1, 3, {0, 2, 1}},    {1, 4, {0, 2, 1, 3}}, {1, 5, {0, 2, 1, 3, 4}}, {0, 6, {0, 1, 2, 3, 4, 5}},
        {1, 6, {0, 2, 1, 5, 3, 4}}, {1, 7, {0, 2, 1, 3, 4, 5, 6}}, {1, 8, {0, 2, 1, 7, 3, 4, 5, 6}},
    };
    for (const tCase& c : cases) {
        std::vector<int32_t> legs;
        for (int32_t i = 0; i < 9; ++i)
            if (const int32_t leg = MonitorRippleLeg(c.StemOrder, c.Mode, i); leg >= 0) legs.push_back(leg);
        EXPECT_EQ(legs, c.Legs) << c.StemOrder << " " << c.Mode;
    }
    EXPECT_EQ(MonitorRippleLeg(0, 0, 0), -1);
    EXPECT_EQ(MonitorRippleLeg(0, 9, 0), -1);
    EXPECT_EQ(MonitorRippleLeg(1, 6, -1), -1);
}

// A route chosen at position 0 ripples over consecutive sockets in the ripple's leg order; at
// any other position only that leg is routed; an unrouting ripples negated.
TEST_F(MonitoringModelTest, ARouteRipplesFromTheFirstPositionOnly) {
    using tSteps = std::vector<std::pair<int32_t, int32_t>>;
    struct tCase {
        const char* What;
        int32_t Position, Leg, Route, Count, StemOrder;
        tSteps Steps;
    };
    const tCase cases[] = {
        {"5.1 from leg 0 with \"6\", stem order 1", 0, 0, 0x1B000000, 4, 1,
         {{0, 0x1B000000}, {2, 0x1B000001}, {1, 0x1B000002}, {5, 0x1B000003}, {3, 0x1B000004}}},
        {"the same at the centre's position", 1, 2, 0x1B000000, 4, 1, {{2, 0x1B000000}}},
        {"unrouting", 0, 0, -0x1B000000, 1, 0, {{0, -0x1B000000}, {1, -0x1B000001}}},
        {"a count past the legs stops at the last", 0, 0, 0x1B000000, 7, 0,
         {{0, 0x1B000000}, {1, 0x1B000001}, {2, 0x1B000002}, {3, 0x1B000003}, {4, 0x1B000004}, {5, 0x1B000005}}},
        // The generator sockets lead nowhere: the ripple ends there.
        {"a run that ends", 0, 0, 0x1B060000, 3, 0, {{0, 0x1B060000}}},
    };
    for (const tCase& c : cases) {
        tSteps steps;
        RippleMonitorRoute(6, c.Position, c.Leg, c.Route, c.Count, c.StemOrder,
                           [&](int32_t Leg, int32_t Route) { steps.emplace_back(Leg, Route); });
        EXPECT_EQ(steps, c.Steps) << c.What;
    }
}

// A set's output may not take a socket another of its legs already uses as a pre-insert
// output, send or output, over the whole ripple; an insert return may.
TEST_F(MonitoringModelTest, ASpeakerRouteOverlappingTheSetsOwnOutputsIsRefused) {
    tSpeakers set(2);
    set.PreOutputRoutes[1] = 0x1B000001;
    struct tCase {
        uint16_t Kind;
        int32_t Route, Count;
        bool Valid;
    };
    const tCase cases[] = {
        {spcOutputRoute, 0x1B000000, 2, false}, {spcOutputRoute, 0x1B000000, 1, true},
        {spcSendRoute, 0x1B000001, 1, false},   {spcPreOutputRoute, 0x1B000000, 2, false},
        {spcReturnRoute, 0x1B000000, 2, true},  {spcOutputRoute, 0x1B000002, 2, true},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(SpeakerRouteValid(set, c.Kind, c.Route, c.Count), c.Valid) << c.Kind << " " << c.Route << " " << c.Count;
}

TEST_F(MonitoringModelTest, TheModulesLookUpTheSessionsSoloMixMatrix) {
    RegisterIOCalls();
    EXPECT_EQ(IOCalls().SoloMixSource(2), SoloMixMatrix().GetMatrix(2));
    EXPECT_EQ(IOCalls().SoloMixSource(5), nullptr);
    SoloMixMatrix().GetMatrix(2)->Items(1)->Nodes[1] = 0.125f;
    // Stereo R to stereo L: the solo matrix's gain instead of the default 0.
    EXPECT_EQ(StereoModeMixGain(2, 1, 2, 0), 0.125f);
    // A loaded matrix without a stereo source: the built-in defaults.
    {
        tHexStream S("ed 00 00 00 00 00");
        LoadSoloMixMatrixSection(S);
    }
    EXPECT_EQ(IOCalls().SoloMixSource(2), nullptr);
    EXPECT_EQ(StereoModeMixGain(2, 1, 2, 0), DefaultStereoModeMixGain(2, 1, 2, 0));
}

} // namespace

}  // namespace zx::test_MonitoringModelTest
