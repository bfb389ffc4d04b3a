// The gate: its controllers' engine messages, modes and their defaults, the parameters held
// back after a switch to compressor mode until the module service clock has stepped twice,
// key routes, key listen and key filters; and every dynamics module of every console model.
#include <gtest/gtest.h>

#include "foundation/ConsoleRouting.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/DynamicsModulesTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DynamicsModulesTest_Gate {

namespace {

using namespace zx;
using namespace zx::dyntest;

class GateTest : public DynamicsFixture {};

std::string HeaderHex(const tEngineHeader& H) {
    const auto b = H.IDbytes();
    return ToHex(std::vector<uint8_t>(b.begin(), b.end()));
}

TEST_F(GateTest, ControllersSendTheirEngineValues) {
    struct tCase {
        uint8_t Band, Parameter;
        float Value;
        Msgs Expected;
    };
    // The gate's controllers are on band 3 (address 3); its key controllers on band 0.
    const std::vector<tCase> cases = {
        {3, 14, -60, {"00 00 0e 03 03 00 00 00 6f 12 83 3a"}},
        {3, 14, 0, {"00 00 0e 03 03 00 00 00 00 00 80 3f"}},
        {3, 17, 0.1f, {"00 00 11 03 03 00 00 00 cd cc cc 3d"}},
        {3, 17, 0.5f, {"00 00 11 03 03 00 00 00 cd cc cc 3d"}},
        {3, 18, 5, {"00 00 12 03 03 00 00 00 00 00 a0 40"}},
        {3, 18, 10, {"00 00 12 03 03 00 00 00 00 00 a0 40"}},
        {3, 19, 2, {"00 00 13 03 03 00 00 00 00 00 00 40"}},
        // The range as the linear gain of its negated value, never above unity.
        {3, 10, 90, {"00 00 0a 03 03 00 00 00 b3 a2 04 38"}},
        {3, 10, 0, {"00 00 0a 03 03 00 00 00 00 00 80 3f"}},
        {3, 10, -5, {"00 00 0a 03 03 00 00 00 00 00 80 3f"}},
        {3, 9, 10, {"00 00 09 03 03 00 00 00 c2 62 4a 40"}},
        {3, 9, 40, {"00 00 09 03 03 00 00 00 00 00 c8 42"}},
        // The in switch becomes the band state of address 3: 1 while the gate is out.
        {3, 2, 1, {"00 00 18 03 03 00 00 00 00 00 00 00"}},
        {3, 2, 0, {"00 00 18 03 03 00 00 00 01 00 00 00"}},
        {3, 16, 50, {"00 00 10 03 03 00 00 00 00 00 48 42"}},
        {3, 15, 1, {"00 00 0f 03 03 00 00 00 01 00 00 00"}},
        // Key filters.
        {3, 5, 100, {"00 00 05 03 03 00 00 00 00 00 c8 42"}},
        {2, 5, 10000, {"00 00 05 03 02 00 00 00 00 40 1c 46"}},
        // Key on without a key: key value 2 at address 1 of the module, and no key source.
        {0, 55, 1,
         {"00 00 16 03 01 00 00 00 02 00 00 00", "00 00 00 03 01 00 00 00 00 00 00 00 00 00 00 00"}},
        {3, 59, 1, {}},
    };
    tGateModule& g = Gate(Input0);
    for (const tCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << int(k.Band) << "/" << int(k.Parameter) << " = " << k.Value);
        Set(g.FindController(k.Band, k.Parameter), k.Value);
        EXPECT_EQ(Sent(), k.Expected);
    }
    EXPECT_EQ(HeaderHex(g.ResultSignalID()), "00 00 ce 03 00 00 00 00");
    g.BypassNodalProcessor(true);
    EXPECT_EQ(Sent(), (Msgs{"00 00 18 03 03 00 00 00 01 00 00 00"}));
}

TEST_F(GateTest, DuckerSetsItsDefaultsAndRunsItsTimesTwiceAsFast) {
    tGateModule& g = Gate(Input0);
    Set(g.GateModeControl, GateModeDucker);
    // Key value 2 (no key) and engine mode 2, then the ducker's times, hold and range.
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 03 00 00 00 02 00 00 00", "00 00 0b 03 03 00 00 00 02 00 00 00",
                            "00 00 11 03 03 00 00 00 0a d7 23 3b", "00 00 12 03 03 00 00 00 cd cc 4c 3e",
                            "00 00 13 03 03 00 00 00 0a d7 a3 3d", "00 00 0a 03 03 00 00 00 87 18 36 3e"}));
    EXPECT_EQ(g.AttackControl->OutputValue, 0.005f);
    // Back to a gate: the definition's values again.
    Set(g.GateModeControl, GateModeGate);
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 03 00 00 00 02 00 00 00", "00 00 0b 03 03 00 00 00 01 00 00 00",
                            "00 00 11 03 03 00 00 00 6f 12 03 3b", "00 00 12 03 03 00 00 00 29 5c 0f 3e",
                            "00 00 13 03 03 00 00 00 29 5c 0f 3e", "00 00 0a 03 03 00 00 00 0a d7 23 3c"}));
}

TEST_F(GateTest, ModeThreeReadsZeroAndRunsAsAGate) {
    tGateModule& g = Gate(Input0);
    Set(g.GateModeControl, 3);
    EXPECT_EQ(g.GateModeControl->OutputValue, 0.0f);
    EXPECT_EQ(g.Mode(), GateModeGate);
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 03 00 00 00 02 00 00 00", "00 00 0b 03 03 00 00 00 01 00 00 00"}));
}

// The mode-change timer of the gate had no caller, so the held parameters were never sent:
// the module service clock steps it.
TEST_F(GateTest, CompressorModeHoldsParametersUntilTheServiceClockStepsTwice) {
    tGateModule& g = Gate(Input0);
    Set(g.OnControl, 1);
    Sent();
    Set(g.GateModeControl, GateModeCompressor);
    // Only the key value (0: no key in compressor mode) and the engine mode 0.
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 03 00 00 00 00 00 00 00", "00 00 0b 03 03 00 00 00 00 00 00 00"}));
    EXPECT_EQ(g.AttackControl->OutputValue, 0.01f);
    EXPECT_EQ(g.ReleaseControl->OutputValue, 0.5f);
    EXPECT_EQ(g.ModeChangedTimerCount, 2);
    EXPECT_EQ(ModuleMachinery().GateModesChanged.IndexOf(&g), 0);
    ASSERT_NE(ModuleServiceClock(), nullptr);
    EXPECT_TRUE(ModuleServiceClock()->Enabled());
    EXPECT_EQ(ModuleServiceClock()->Interval(), ModuleServiceInterval);

    // Held: the in switch, times, hold, range and make-up gain; the threshold is not.
    Set(g.AttackControl, 0.02f);
    Set(g.OnControl, 0);
    Set(g.OnControl, 1);
    Set(g.GainMakeupControl, 10);
    Set(g.GainMakeupControl, 0);
    EXPECT_EQ(Sent(), Msgs{});
    Set(g.ThresholdControl, -30);
    EXPECT_EQ(Sent(), (Msgs{"00 00 0e 03 03 00 00 00 e2 86 01 3d"}));

    ModuleServiceClock()->Fire();
    EXPECT_EQ(Sent(), Msgs{});
    EXPECT_EQ(g.ModeChangedTimerCount, 1);
    ModuleServiceClock()->Fire();
    // Release, attack, ratio, make-up gain, then the in switch.
    EXPECT_EQ(Sent(), (Msgs{"00 00 12 03 03 00 00 00 00 00 00 3f", "00 00 11 03 03 00 00 00 0a d7 a3 3c",
                            "00 00 10 03 03 00 00 00 00 00 40 40", "00 00 09 03 03 00 00 00 00 00 80 3f",
                            "00 00 18 03 03 00 00 00 00 00 00 00"}));
    EXPECT_EQ(g.ModeChangedTimerCount, 0);
    EXPECT_EQ(ModuleMachinery().GateModesChanged.Count(), 0);
    EXPECT_FALSE(ModuleServiceClock()->Enabled());
    // Sent at once again.
    Set(g.AttackControl, 0.03f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 11 03 03 00 00 00 8f c2 f5 3c"}));
}

TEST_F(GateTest, GateOfTheGateModeListThatGoesLeavesIt) {
    Set(Gate(Input0).GateModeControl, GateModeCompressor);
    ASSERT_EQ(ModuleMachinery().GateModesChanged.Count(), 1);
    FreeConsole();
    EXPECT_EQ(ModuleMachinery().GateModesChanged.Count(), 0);
    ServiceModuleTimers();
}

TEST_F(GateTest, MetersFollowTheMode) {
    tGateModule& g = Gate(Input0);
    Set(g.GateModeControl, GateModeCompressor);
    EXPECT_EQ(Rec.MetersAdded, (std::vector<tController*>{g.GRMeter}));
    EXPECT_EQ(Rec.MetersRemoved, (std::vector<tController*>{g.GateMeter}));
    EXPECT_EQ(g.GRMeter->OutputValue, 255.0f);
    EXPECT_EQ(HeaderHex(g.GRMeter->AudioID), "00 00 d0 03 03 00 00 00");
    Rec.Clear();
    Set(g.GateModeControl, GateModeGate);
    EXPECT_EQ(Rec.MetersAdded, (std::vector<tController*>{g.GateMeter}));
    EXPECT_EQ(Rec.MetersRemoved, (std::vector<tController*>{g.GRMeter}));
    EXPECT_EQ(HeaderHex(g.GateMeter->AudioID), "00 00 d1 03 03 00 00 00");
}

TEST_F(GateTest, KeyRouteReachesTheEngine) {
    tGateModule& g = Gate(Input0);
    Set(g.KeyRouteControl, RouteValue(Input1));
    // Key value 1 under parameter 22 of the module's address 1, then the key source: the
    // key output of the source channel's EQ (module 10, address 3, parameter 203).
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 00 00 01 00 00 00",
                            "00 00 00 03 01 00 00 00 00 00 cb 0a 03 00 01 00"}));
    EXPECT_EQ(Ch(Input0).DataRec.KeyRoute, RouteOf(Input1));
    EXPECT_EQ(g.KeyOnControl->OutputValue, 1.0f);
    // Key off: the route stays, the key value falls to 2.
    Set(g.KeyOnControl, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 00 00 02 00 00 00",
                            "00 00 00 03 01 00 00 00 00 00 cb 0a 03 00 01 00"}));
    // Cleared: no source.
    Set(g.KeyRouteControl, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 00 00 02 00 00 00",
                            "00 00 00 03 01 00 00 00 00 00 00 00 00 00 00 00"}));
    EXPECT_EQ(Ch(Input0).DataRec.KeyRoute, 0);
    EXPECT_EQ(g.KeyOnControl->OutputValue, 0.0f);
}

TEST_F(GateTest, StereoGateKeysBothSignals) {
    tGateModule& g = Gate(StereoInput);
    Set(g.KeyRouteControl, RouteValue(Input1));
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 04 00 01 00 00 00",
                            "00 00 00 03 01 00 04 00 00 00 cb 0a 03 00 01 00",
                            "00 00 16 03 01 00 05 00 01 00 00 00",
                            "00 00 00 03 01 00 05 00 00 00 cb 0a 03 00 01 00"}));
}

TEST_F(GateTest, KeyFromASocketAsksTheSocket) {
    tGateModule& g = Gate(Input0);
    factorytest::tTestSocketModule& socket = Socket(Socket3);
    Set(g.KeyRouteControl, RouteValue(Socket3));
    ASSERT_EQ(socket.Uses.size(), 1u);
    EXPECT_EQ(socket.Uses[0].By, &g);
    EXPECT_TRUE(socket.Uses[0].InUse);
    EXPECT_FALSE(socket.Uses[0].FromSnapshot);
    // The socket's own result signal is the key source.
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 00 00 01 00 00 00",
                            "00 00 00 03 01 00 00 00 00 00 ce 09 0b 00 03 00"}));
    Set(g.KeyRouteControl, 0);
    ASSERT_EQ(socket.Uses.size(), 2u);
    EXPECT_FALSE(socket.Uses[1].InUse);

    // A socket that refuses: no key, and the route reads 0.
    factorytest::tTestSocketModule::Refuse = true;
    Sent();
    Set(g.KeyRouteControl, RouteValue(Socket3));
    EXPECT_EQ(g.KeyRouteControl->OutputValue, 0.0f);
    EXPECT_EQ(Ch(Input0).DataRec.KeyRoute, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 00 00 02 00 00 00",
                            "00 00 00 03 01 00 00 00 00 00 00 00 00 00 00 00"}));
    // A channel that does not exist is refused as well.
    Set(g.KeyRouteControl, RouteValue(0x0130));
    EXPECT_EQ(g.KeyRouteControl->OutputValue, 0.0f);
}

TEST_F(GateTest, RerouteOfTheKeySourceResendsTheKey) {
    tGateModule& g = Gate(Input2);
    Set(g.KeyRouteControl, RouteValue(Input1));
    Sent();
    RerouteInputs(*Session().Console, RouteOf(Input1));
    EXPECT_EQ(Sent(), (Msgs{"00 00 16 03 01 00 02 00 01 00 00 00",
                            "00 00 00 03 01 00 02 00 00 00 cb 0a 03 00 01 00"}));
}

TEST_F(GateTest, KeyListenSendsTheListenAndBandStates) {
    tGateModule& g = Gate(Input0);
    Set(g.KeyListenControl, 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 17 03 00 00 00 00 01 00 00 00", "00 00 18 03 00 00 00 00 01 00 00 00",
                            "00 00 18 03 01 00 00 00 01 00 00 00", "00 00 18 03 02 00 00 00 01 00 00 00",
                            "00 00 18 03 03 00 00 00 01 00 00 00"}));
    // Off with the gate out: address 3 stays 1, and the compressor's state comes back.
    Set(g.KeyListenControl, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 17 03 00 00 00 00 00 00 00 00", "00 00 18 03 03 00 00 00 01 00 00 00",
                            "00 00 18 03 00 00 00 00 01 00 00 00"}));
    // The in switch ends a listen first.
    Set(g.KeyListenControl, 1);
    Sent();
    Set(g.OnControl, 1);
    EXPECT_EQ(g.KeyListenControl->OutputValue, 0.0f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 17 03 00 00 00 00 00 00 00 00", "00 00 18 03 03 00 00 00 00 00 00 00",
                            "00 00 18 03 00 00 00 00 01 00 00 00", "00 00 18 03 03 00 00 00 00 00 00 00"}));
}

TEST_F(GateTest, KeyCentreAndWidthMoveTheKeyFilters) {
    tGateModule& g = Gate(Input0);
    const tResponseLUT& table = *g.HPFreqControl->CurrentResponseLUT;
    // Full width: HP at the bottom of the table, LP at the top.
    Set(g.FreqWidthControl, 253);
    EXPECT_EQ(g.HPFreqControl->OutputValue, table[1]);
    EXPECT_EQ(g.LPFreqControl->OutputValue, table[254]);
    EXPECT_EQ(g.FreqWidthControl->OutputValue, 253.0f);
    EXPECT_EQ(g.CentreFreqControl->OutputValue, 127.0f);
    Set(g.CentreFreqControl, 137);
    EXPECT_EQ(g.HPFreqControl->OutputValue, table[11]);
    EXPECT_EQ(g.LPFreqControl->OutputValue, table[255]);
    EXPECT_EQ(g.CentreFreqControl->OutputValue, 133.0f);
    EXPECT_EQ(g.FreqWidthControl->OutputValue, 244.0f);
}

TEST_F(GateTest, AutomaticGainMakesUpForALoweredThreshold) {
    tGateModule& g = Gate(Input0);
    Set(g.RatioControl, 4);
    Set(g.AutoGainControl, 1);
    Sent();
    Set(g.ThresholdControl, -30);
    EXPECT_EQ(g.GainMakeupControl->OutputValue, 7.5f);
    EXPECT_EQ(Sent(), (Msgs{"00 00 0e 03 03 00 00 00 e2 86 01 3d", "00 00 09 03 03 00 00 00 96 c4 17 40"}));
}

// ---- Every console model ----

class EveryModelDynamics : public DynamicsFixture, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(EveryModelDynamics, EveryControllerFiresItsDefault) {
    FreeConsole();
    tConsole& console = BuildModelConsole(GetParam(), false);
    Shown.clear();
    int32_t compressors = 0, gates = 0;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) {
                if (m->ID.Module != mtDynamics) continue;
                if (m->ID.Band == 1) {
                    ASSERT_NE(dynamic_cast<tGateModule*>(m), nullptr);
                    ++gates;
                } else {
                    ASSERT_NE(dynamic_cast<tCompressorModule*>(m), nullptr);
                    ++compressors;
                }
                m->ResendControllers();
                for (tController* c : *m) {
                    c->SetOutputValue(true, true, c->DefaultValue);
                    m->ProcessOutput(*c);
                }
            }
    if (TTimer* clock = ModuleServiceClock()) {
        clock->Fire();
        clock->Fire();
    }
    ProcessInputQueue();
    EXPECT_GT(compressors, 0);
    EXPECT_EQ(compressors, gates);
    EXPECT_EQ(ModuleMachinery().GateModesChanged.Count(), 0);
    EXPECT_TRUE(Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Dynamics, EveryModelDynamics, ::testing::ValuesIn(testsupport::ModelTypesUnderTest()));

}  // namespace

}  // namespace zx::test_DynamicsModulesTest_Gate
