// The effect modules: engine channels and DSP accounts they take and give back, the program
// load, and each family's parameters as engine messages written out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/EffectCalls.h"
#include "foundation/Globals_Formats.h"
#include "foundation/SharedState.h"
#include "tests/effects/EffectsTestSupport.h"
#include "tests/upward/EffectCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FXModulesTest {

using namespace zx;
using namespace zx::effectstest;

namespace {

using FXModuleTest = EffectsFixture;

TEST_F(FXModuleTest, ClassByProgramNumber) {
    const struct {
        uint8_t Program;
        const char* Class;
    } rows[] = {
        {1, "tFXReverbModule"},     {122, "tFXReverbModule"},     {151, "tFXfReverbModule"},
        {175, "tFXfReverbModule"},  {229, "tFXEnhancerModule"},   {234, "tFXPitchModule"},
        {239, "tFXPitchModule"},    {246, "tFXChorusModule"},     {249, "tFXChorusModule"},
        {253, "tFXTenTapDelayModule"}, {254, "tFXStudioDelayModule"}, {255, "tFXSimpleDelayModule"},
        {0, "tFXModule"},           {150, "tFXModule"},           {240, "tFXModule"},
    };
    for (const auto& r : rows) EXPECT_EQ(MakeFX(r.Program).ClassName(), r.Class) << int(r.Program);
}

TEST_F(FXModuleTest, TheModuleFactoryMakesTheEffectModule) {
    auto ch = MakeChannel(ctFX * 256, 2);
    tControlID id;
    id.Module = mtFX;
    id.Band = 254;
    id.ChannelType = ctFX;
    std::unique_ptr<tModule> m = CreateModule(*ch, id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ClassName(), "tFXStudioDelayModule");
}

TEST_F(FXModuleTest, EngineChannelsAndAccountsFollowTheModule) {
    // Width by the program, or by the channel's stereo mode; SHARC effects from 0, the
    // reverbs from 128.
    const struct {
        uint8_t Program, Stereo;
        int32_t Channel;
        uint8_t Signals, Type;
    } rows[] = {
        {255, 1, 0, 1, 7}, {255, 2, 0, 2, 8}, {253, 1, 0, 4, 11}, {229, 1, 0, 1, 3}, {246, 1, 0, 2, 12},
        {151, 2, 128, 2, 66}, {175, 1, 128, 2, 66},
    };
    for (const auto& r : rows) {
        tFXModule& m = MakeFX(r.Program, r.Stereo);
        EXPECT_EQ(LastChannel().nAudioChannel, r.Channel) << int(r.Program);
        EXPECT_EQ(m.SignalsAllocated, r.Signals) << int(r.Program);
        EXPECT_EQ(m.EngineFXtype, r.Type) << int(r.Program);
        EXPECT_EQ(FXAccounts().FXTypeUsage[r.Type], 1) << int(r.Program);
        EXPECT_EQ(m.ResourcesAllocated, r.Channel < 128) << int(r.Program);
        Modules.clear();
        EXPECT_EQ(LastChannel().nAudioChannel, -1);
        EXPECT_EQ(FXAccounts().FXTypeUsage[r.Type], 0);
        for (int32_t s = 0; s < 256; ++s) EXPECT_FALSE(FXResources().Used[static_cast<size_t>(s)]) << s;
        EXPECT_EQ(FXAccounts().Managers[0].ProcessingUsed, 0);
        EXPECT_EQ(FXAccounts().Managers[0].Resources[0].Count, 0);
    }
    // Two chorus modules side by side; the second takes the next range.
    MakeFX(247);
    MakeFX(248, 2, 1);
    EXPECT_EQ(LastChannel().nAudioChannel, 2);
    EXPECT_EQ(FXAccounts().Managers[0].ProcessingUsed, 600);
    EXPECT_EQ(FXAccounts().FXTypeUsage[12], 2);
}

TEST_F(FXModuleTest, ARefusedAllocationIsNotGivenBack) {
    // The DSP account refuses what the engine-channel map still offers: the module runs
    // without its share and gives nothing back when it goes.
    testsupport::tEffectCallsDouble dsp;
    dsp.OnEffectDSP = [](uint16_t) { return 0; };
    tUpwardOverride<tEffectCalls> over(&dsp);
    tSharcFXResourceManager& dsp0 = FXAccounts().Managers[0];
    dsp0.ProcessingUsed = dsp0.Resources[0].Processing;
    tFXModule& m = MakeFX(246);
    EXPECT_EQ(LastChannel().nAudioChannel, 0);
    EXPECT_FALSE(m.ResourcesAllocated);
    EXPECT_EQ(dsp0.Resources[0].Count, 0);
    Modules.clear();
    EXPECT_EQ(dsp0.ProcessingUsed, dsp0.Resources[0].Processing);
    EXPECT_EQ(dsp0.Resources[0].Count, 0);
    for (const auto& r : dsp0.Resources) EXPECT_EQ(r.Count, 0) << r.EffectType;
    EXPECT_EQ(dsp0.MemorySegmentLists[2].SizeUsed(), 0);
}

TEST_F(FXModuleTest, WithoutEngineChannelNothingIsSent) {
    // Every SHARC effect channel in use: the module gets none and loads its program silently
    // instead of addressing effect channel 0.
    FXResources().ClaimFXResource(0, 128);
    tFXModule& m = MakeFX(255);
    EXPECT_EQ(LastChannel().nAudioChannel, -1);
    EXPECT_FALSE(m.ResourcesAllocated);
    Set(m, Ctl(m, 128), 20255);
    EXPECT_EQ(m.ResourceID, 20255);
    m.ResendControllers();
    Modules.clear();
    EXPECT_EQ(Sent(), Msgs{});
    EXPECT_EQ(FXAccounts().FXTypeUsage[8], 0);
    // The range of another module stays claimed.
    EXPECT_TRUE(FXResources().Used[0]);
}

TEST_F(FXModuleTest, HeadersOfSharcAndReverbChannels) {
    // Selector 5 on a SHARC channel, 6 and the channel less 128 on the reverb engine; the
    // input route goes to module 5 at channel plus band.
    tFXModule& delay = MakeFX(246, 2);
    tFXModule& reverb = MakeFX(157, 2, 1);
    auto bytes = [](const tEngineHeader& h) { return ToHex(h.IDbytes()); };
    EXPECT_EQ(bytes(delay.GetEngineHeader(Ctl(delay, 4).ID, 1)), "00 00 04 12 00 50 01 00");
    EXPECT_EQ(bytes(reverb.GetEngineHeader(Ctl(reverb, 20, 1).ID, 1)), "00 00 14 12 01 60 01 00");
    EXPECT_EQ(bytes(reverb.GetEngineHeader(Ctl(reverb, 0, 1).ID, 0)), "00 00 00 05 00 60 01 00");
    EXPECT_EQ(bytes(delay.GetEngineHeader(Ctl(delay, 0, 0).ID, 1)), "00 00 00 05 00 50 01 00");
}

TEST_F(FXModuleTest, ProgramLoadSendsTypeSilenceAndParameters) {
    tFXModule& m = MakeFX(255, 2);
    Set(m, Ctl(m, 128), 20255);
    const Msgs sent = Sent();
    ASSERT_GE(sent.size(), 9u);
    // Silence: message 25 with 0, then level 0 on parameters 60 and 1 of both signals.
    EXPECT_EQ(sent[0], "00 00 19 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(sent[1], "00 00 3c 05 00 50 00 00 00 00 00 00");
    EXPECT_EQ(sent[2], "00 00 01 05 00 50 00 00 00 00 00 00");
    EXPECT_EQ(sent[3], "00 00 3c 05 00 50 01 00 00 00 00 00");
    EXPECT_EQ(sent[4], "00 00 01 05 00 50 01 00 00 00 00 00");
    // The engine type (stereo simple delay, 8) as an integer.
    EXPECT_EQ(sent[5], "00 00 00 12 00 50 00 00 08 00 00 00");
    // No resource block ships: the controllers follow; last the audio comes back.
    EXPECT_EQ(sent[sent.size() - 6], "00 00 19 00 00 00 00 00 01 00 00 00");
    EXPECT_EQ(sent[sent.size() - 2], "00 00 01 05 00 50 01 00 00 00 80 3f");
    // Then the simple delay's own parameter 5.
    EXPECT_EQ(sent.back(), "00 00 05 12 00 50 00 00 00 00 00 00");
}

TEST_F(FXModuleTest, ProgramResourceBlockEntries) {
    // Key: parameter in bits 0-7, address 16-23, signal 24-27; a signal beyond the module's
    // goes to signal 0; the first key 0 ends the block.
    SetFXProgramResource(20249, Hex("07 ff 03 01  00 00 80 3f"
                                    "09 00 00 05  02 00 00 00"
                                    "00 00 00 00  00 00 00 00"
                                    "0a 00 00 00  01 00 00 00"));
    tFXModule& m = MakeFX(249, 2);
    m.ChangeFXResource(20249);
    const Msgs sent = Sent();
    ASSERT_GE(sent.size(), 8u);
    EXPECT_EQ(sent[6], "00 00 07 12 03 50 01 00 00 00 80 3f");
    EXPECT_EQ(sent[7], "00 00 09 12 00 50 00 00 02 00 00 00");
    EXPECT_NE(sent[8].substr(6, 5), "0a 12");
    ClearFXProgramResources();
}

TEST_F(FXModuleTest, ClearingTheProgramOnDestruction) {
    tFXModule& m = MakeFX(151, 2);
    Set(m, Ctl(m, 128), 20151);
    Sent();
    Modules.clear();
    // Silence, the cleared type on both reverb channels, then message 25 with 1.
    EXPECT_EQ(Sent(), (Msgs{"00 00 19 00 00 00 00 00 00 00 00 00", "00 00 3c 05 00 60 00 00 00 00 00 00",
                            "00 00 01 05 00 60 00 00 00 00 00 00", "00 00 3c 05 00 60 01 00 00 00 00 00",
                            "00 00 01 05 00 60 01 00 00 00 00 00", "00 00 00 12 00 60 00 00 00 00 00 00",
                            "00 00 00 12 00 60 01 00 00 00 00 00", "00 00 19 00 00 00 00 00 01 00 00 00"}));
}

TEST_F(FXModuleTest, MonoChannelNeverRoutesTheRightSource) {
    tFXModule& m = MakeFX(255, 1);
    Set(m, Ctl(m, 0, 1), std::bit_cast<float>(0x01000000));
    EXPECT_EQ(Sent(), Msgs{});
}

// ---- Families ----

TEST_F(FXModuleTest, SimpleDelayMessages) {
    auto& m = MakeFX<tFXSimpleDelayModule>(255, 2);
    const struct {
        uint8_t Parameter;
        float Value;
        Msgs Expected;
    } rows[] = {
        {1, 50, {"00 00 0a 12 00 50 00 00 00 00 00 3f", "00 00 0b 12 00 50 00 00 00 00 00 3f"}},
        {1, 75, {"00 00 0a 12 00 50 00 00 00 00 40 3f", "00 00 0b 12 00 50 00 00 00 00 80 3e"}},
        {3, -50, {"00 00 03 12 00 50 00 00 00 00 00 bf"}},
        {6, 1000, {"00 00 06 12 00 50 00 00 00 00 7a 44"}},
        // The delay goes to every signal with the signal in the address.
        {2, 0.5f, {"00 00 02 12 00 50 00 00 00 00 00 3f", "00 00 02 12 01 50 01 00 00 00 00 3f"}},
        {86, 3, {}},
    };
    for (const auto& r : rows) {
        Set(m, Ctl(m, r.Parameter), r.Value);
        EXPECT_EQ(Sent(), r.Expected) << int(r.Parameter);
    }
    // After its program loads, the simple delay sends parameter 5 as 0.
    Set(m, Ctl(m, 128), 20255);
    EXPECT_EQ(Sent().back(), "00 00 05 12 00 50 00 00 00 00 00 00");
}

TEST_F(FXModuleTest, TapTempoSetsTheDelayFromTwoTaps) {
    auto& m = MakeFX<tFXSimpleDelayModule>(255, 1);
    tController& tap = Ctl(m, 84);
    Shared().ConsoleTickCounter = 1000;
    Set(m, tap, 1);
    Shared().ConsoleTickCounter = 1150;
    Set(m, tap, 1);
    ProcessInputQueue();
    EXPECT_NEAR(m.DelayControl->NextValue, 1.5f, 1e-6);
    EXPECT_EQ(tap.OutputValue, 0.0f);
    // 6 s is beyond the 5 s maximum: ignored, but the measurement restarts.
    Shared().ConsoleTickCounter = 1750;
    Set(m, tap, 1);
    ProcessInputQueue();
    EXPECT_NEAR(m.DelayControl->NextValue, 1.5f, 1e-6);
    EXPECT_EQ(m.TempoCount, 1750u);
    Shared().ConsoleTickCounter = 0;
}

TEST_F(FXModuleTest, GlobalTempoTimesTheRatio) {
    auto& m = MakeFX<tFXTenTapDelayModule>(253, 2);
    const struct {
        float Ratio;
        float Expected;
    } rows[] = {{1, 0.125f}, {3, 0.5f}, {4, 1.0f}, {6, 1.0f}, {0, 1.0f}};
    // Ratio 6 (x4) gives 2 s, beyond the ten-tap's 1 s; ratio 0 ignores the tempo.
    for (const auto& r : rows) {
        Ctl(m, 86).SetOutputValue(true, false, r.Ratio);
        m.ReceiveGlobalTapTempo(0.5f);
        ProcessInputQueue();
        EXPECT_NEAR(m.DelayControl->NextValue, r.Expected, 1e-6) << r.Ratio;
    }
}

TEST_F(FXModuleTest, StudioDelayCrossFeedbackMovesTheFeedback) {
    auto& m = MakeFX<tFXStudioDelayModule>(254, 2);
    ASSERT_NE(m.CrossFBSwitch, nullptr);
    Set(m, Ctl(m, 3), 50);
    EXPECT_EQ(Sent(), Msgs{"00 00 03 12 00 50 00 00 00 00 00 3f"});
    Set(m, Ctl(m, 4), 1);
    // Cleared on 3, then sent on 4.
    EXPECT_EQ(Sent(), (Msgs{"00 00 03 12 00 50 00 00 00 00 00 00", "00 00 04 12 00 50 00 00 00 00 00 3f"}));
    Set(m, Ctl(m, 4), 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 04 12 00 50 00 00 00 00 00 00", "00 00 03 12 00 50 00 00 00 00 00 3f"}));
    // The lo pass sits on band 16; modulation depth in percent.
    Set(m, Ctl(m, 6, 16), 1000);
    Set(m, Ctl(m, 13), 50);
    EXPECT_EQ(Sent(), (Msgs{"00 00 06 12 10 50 00 00 00 00 7a 44", "00 00 0d 12 00 50 00 00 00 00 00 3f"}));
    // A mono studio delay has no cross-feedback switch.
    EXPECT_EQ(MakeFX<tFXStudioDelayModule>(254, 1, 1).CrossFBSwitch, nullptr);
}

TEST_F(FXModuleTest, TenTapDelaysGrowByTheDelay) {
    auto& m = MakeFX<tFXTenTapDelayModule>(253, 2);
    Set(m, Ctl(m, 2), 0.3f);
    const Msgs sent = Sent();
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent[0], "00 00 02 12 00 50 00 00 9a 99 99 3e");
    EXPECT_EQ(sent[1], "00 00 02 12 10 50 00 00 9a 99 19 3f");
    EXPECT_EQ(sent[2], "00 00 02 12 20 50 00 00 67 66 66 3f");
    EXPECT_EQ(sent[9].substr(0, 23), "00 00 02 12 90 50 00 00");
    EXPECT_NEAR(FloatOf(sent[9]), 3.0f, 1e-5);
    // Filters go to every tap unchanged.
    Set(m, Ctl(m, 9), 1000);
    const Msgs filters = Sent();
    ASSERT_EQ(filters.size(), 10u);
    EXPECT_EQ(filters[5], "00 00 09 12 50 50 00 00 00 00 7a 44");
}

TEST_F(FXModuleTest, TenTapLevelsByEchoesRampAndSpread) {
    auto& m = MakeFX<tFXTenTapDelayModule>(253, 2);
    Ctl(m, 90).SetOutputValue(true, false, 3);
    Ctl(m, 91).SetOutputValue(true, false, 6);
    Ctl(m, 92).SetOutputValue(true, false, 18);
    m.SendTapLevels();
    const Msgs sent = Sent();
    ASSERT_EQ(Engine.Messages.size(), 0u);
    ASSERT_EQ(sent.size(), 20u);
    // Line 0 at addresses 16 i, line 1 at 16 i + 1.
    EXPECT_EQ(sent[0].substr(0, 23), "00 00 10 12 00 50 00 00");
    EXPECT_EQ(sent[11].substr(0, 23), "00 00 10 12 11 50 00 00");
    const float dB[20] = {-18, -3, -24, 0, 0, 0, 0, 0, 0, 0, 0, -21, -6, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 20; ++i) {
        const float v = FloatOf(sent[i]);
        const bool used = (i % 10) < 3;
        EXPECT_NEAR(v, used ? std::pow(10.0f, dB[i] / 20) : 0.0f, 1e-5) << i;
    }
}

TEST_F(FXModuleTest, ChorusMessages) {
    auto& m = MakeFX<tFXChorusModule>(249, 2);
    const struct {
        uint8_t Parameter;
        float Value;
        Msgs Expected;
    } rows[] = {
        {3, 0.005f, {"00 00 05 12 00 50 00 00 0a d7 a3 3b"}},   // depth on engine parameter 5
        {12, 0.25f, {"00 00 0c 12 00 50 00 00 00 00 80 be"}},    // width negated
        {16, 5, {"00 00 10 12 00 50 00 00 05 00 00 00"}},       // filter type as an integer
        {4, 1, {"00 00 04 12 00 50 00 00 00 00 80 3f"}},
        {60, 0, {}},
    };
    for (const auto& r : rows) {
        Set(m, Ctl(m, r.Parameter), r.Value);
        EXPECT_EQ(Sent(), r.Expected) << int(r.Parameter);
    }
}

TEST_F(FXModuleTest, PitchMessages) {
    auto& m = MakeFX<tFXPitchModule>(238, 2);
    const struct {
        uint8_t Parameter, Band;
        float Value;
        Msgs Expected;
    } rows[] = {
        {1, 0, 50, {"00 00 03 12 00 50 00 00 00 00 00 3f", "00 00 04 12 00 50 00 00 00 00 00 3f"}},
        {2, 1, 1, {"00 00 02 12 01 50 00 00 00 00 80 3f"}},
        {11, 0, 50, {"00 00 05 12 00 50 00 00 00 00 48 42"}},   // size on engine parameter 5
        {6, 0, 40, {"00 00 06 12 00 50 00 00 00 00 00 00"}},    // feedback always 0
        {10, 0, 25, {"00 00 0a 12 00 50 00 00 00 00 80 3e"}},
    };
    for (const auto& r : rows) {
        Set(m, Ctl(m, r.Parameter, r.Band), r.Value);
        EXPECT_EQ(Sent(), r.Expected) << int(r.Parameter);
    }
}

TEST_F(FXModuleTest, EnhancerMessagesAndListens) {
    auto& m = MakeFX<tFXEnhancerModule>(229, 2);
    // Per signal at its own address, on engine channel 0.
    Set(m, Ctl(m, 13), 1000);
    EXPECT_EQ(Sent(), (Msgs{"00 00 0d 12 00 50 00 00 00 00 7a 44", "00 00 04 12 00 50 00 00 00 00 7a 44",
                            "00 00 0d 12 01 50 00 00 00 00 7a 44", "00 00 04 12 01 50 00 00 00 00 7a 44"}));
    Set(m, Ctl(m, 99), 5);
    EXPECT_EQ(Sent(), (Msgs{"00 00 01 12 00 50 00 00 00 00 a0 40", "00 00 01 12 01 50 00 00 00 00 a0 40"}));
    Set(m, Ctl(m, 6), 50);
    EXPECT_EQ(Sent(), (Msgs{"00 00 06 12 00 50 00 00 00 00 00 3f", "00 00 13 12 00 50 00 00 00 00 00 3f",
                            "00 00 06 12 01 50 00 00 00 00 00 3f", "00 00 13 12 01 50 00 00 00 00 00 3f"}));
    // The lo listen mutes the boost and sets the listen gains.
    Set(m, Ctl(m, 100), 1);
    EXPECT_EQ(Sent(), (Msgs{"00 00 06 12 00 50 00 00 00 00 00 00", "00 00 13 12 00 50 00 00 00 00 00 00",
                            "00 00 06 12 01 50 00 00 00 00 00 00", "00 00 13 12 01 50 00 00 00 00 00 00",
                            "00 00 03 12 00 50 00 00 00 00 00 bf", "00 00 0a 12 00 50 00 00 00 00 00 00",
                            "00 00 09 12 00 50 00 00 00 00 00 00", "00 00 03 12 01 50 00 00 00 00 00 bf",
                            "00 00 0a 12 01 50 00 00 00 00 00 00", "00 00 09 12 01 50 00 00 00 00 00 00"}));
    // The hi listen switches the lo listen off.
    Set(m, Ctl(m, 102), 1);
    EXPECT_EQ(m.LoListenControl->OutputValue, 0.0f);
    Sent();
    Set(m, Ctl(m, 1), 50);
    EXPECT_EQ(Sent(), Msgs{});
}

TEST_F(FXModuleTest, fReverbMessages) {
    auto& m = MakeFX<tFXfReverbModule>(174, 2);
    Set(m, Ctl(m, 1), 25);
    EXPECT_EQ(Sent(), (Msgs{"00 00 31 12 00 60 00 00 00 00 80 3e", "00 00 32 12 00 60 00 00 00 00 40 3f",
                            "00 00 31 12 00 60 01 00 00 00 80 3e", "00 00 32 12 00 60 01 00 00 00 40 3f"}));
    Set(m, Ctl(m, 38), 50);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 12 00 60 00 00 00 00 00 3f", "00 00 26 12 10 60 00 00 00 00 00 3f",
                            "00 00 26 12 20 60 00 00 00 00 00 3f", "00 00 26 12 00 60 01 00 00 00 00 3f",
                            "00 00 26 12 10 60 01 00 00 00 00 3f", "00 00 26 12 20 60 01 00 00 00 00 3f"}));
    Set(m, Ctl(m, 20, 1), 100);
    EXPECT_EQ(Sent(), (Msgs{"00 00 14 12 01 60 00 00 00 00 c8 42", "00 00 14 12 01 60 01 00 00 00 c8 42"}));
    Set(m, Ctl(m, 60), 6);
    EXPECT_EQ(Sent(), Msgs{});
    auto& er = MakeFX<tFXfReverbModule>(173, 1, 1);
    Set(er, Ctl(er, 46), -150);
    EXPECT_EQ(Sent(), (Msgs{"00 00 2e 12 00 60 02 00 00 00 00 00"}));
}

} // namespace

}  // namespace zx::test_FXModulesTest
