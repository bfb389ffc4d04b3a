/*
 * Covers the limits by console model, the map of effect slots, the texts for controller values,
 * the solo warning, the settings sent to the engine and the aux-to-faders switches. The tests set
 * global state directly, call one function and compare its result, the messages recorded by Engine
 * or the NextValue of a controller. Calls to effects, forms and I/O go to doubles that live in the
 * test body, so a double has to exist before the call it is meant to catch. The fixture resets all
 * units afterwards, so that model flags and options do not leak into the next test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "foundation/ConsoleLimits.h"
#include "platform/UnitState.h"
#include "tests/foundation/ModuleTestSupport.h"
#include "tests/upward/EffectCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleLimitsTest {

namespace {

using namespace zx;
using namespace zx::moduletest;

class ConsoleLimitsTest : public ModuleFixture {
protected:
    void TearDown() override {
        // The units are reset while the base fixture is still set up, which is why the base's
        // TearDown comes last.
        ResetAllUnits();
        ModuleFixture::TearDown();
    }
    // Writes both flags on each call, so a table row never inherits a flag from the row before it.
    void Flags(bool Ext, bool Theatre) {
        ConsoleMapGlobals().ModelExtensionFlag = Ext;
        ConsoleMapGlobals().TheatreFlag = Theatre;
    }
};

// ---- Per-model limits ----

TEST_F(ConsoleLimitsTest, ModelLimitsFollowTheSessionFlags) {
    struct tCase {
        uint8_t Type;
        bool Ext, Theatre;
        uint16_t Processing, Busses, Matrix, MatrixWithFlag, Vantle;
    };
    // Type 23 shows the two flags apart: ext raises processing from 128 to 156 and busses from 68
    // to 76, while theatre leaves those and raises the matrix from 24 to 36. Either one lifts the
    // last column from 36 to 48. For type 14 the flags change nothing, and types 13 and 28 get 0
    // throughout.
    const tCase cases[] = {
        {14, false, false, 253, 128, 32, 32, 0},
        {14, true, true, 253, 128, 32, 32, 0},
        {15, false, false, 120, 52, 16, 16, 0},
        {16, false, false, 96, 52, 12, 8, 0},
        {17, false, false, 144, 68, 24, 24, 0},
        {17, true, false, 144, 76, 24, 24, 0},
        {17, false, true, 144, 68, 36, 36, 0},
        {18, false, false, 48, 28, 8, 8, 0},
        {18, true, false, 80, 28, 12, 8, 0},
        {19, false, true, 253, 128, 36, 36, 0},
        {20, true, false, 144, 76, 24, 24, 0},
        {21, false, false, 256, 132, 48, 48, 80},
        {21, true, false, 510, 252, 64, 64, 80},
        {22, true, false, 96, 52, 12, 8, 0},
        {23, false, false, 128, 68, 24, 24, 36},
        {23, true, false, 156, 76, 24, 24, 48},
        {23, false, true, 128, 68, 36, 36, 48},
        {24, true, false, 510, 252, 48, 48, 64},
        {25, false, false, 72, 40, 12, 12, 24},
        {25, true, true, 96, 52, 24, 24, 36},
        {26, false, false, 384, 196, 64, 64, 128},
        {26, true, false, 510, 252, 64, 64, 128},
        {27, false, false, 80, 28, 12, 8, 20},
        {27, true, false, 256, 132, 24, 24, 20},
        {13, true, true, 0, 0, 0, 0, 0},
        {28, false, false, 0, 0, 0, 0, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Type) << " ext " << c.Ext << " theatre " << c.Theatre);
        Flags(c.Ext, c.Theatre);
        EXPECT_EQ(ConsoleProcessingLimit(c.Type), c.Processing);
        EXPECT_EQ(ConsoleBussLimit(c.Type), c.Busses);
        EXPECT_EQ(ConsoleMatrixOutputLimit(c.Type, false), c.Matrix);
        // The argument true lowers 12 outputs to 8 for types 16, 18, 22 and 27, but type 25 keeps
        // its 12, so the reduction depends on the model and not on the count.
        EXPECT_EQ(ConsoleMatrixOutputLimit(c.Type, true), c.MatrixWithFlag);
        EXPECT_EQ(VantleChannelLimit(c.Type), c.Vantle);
    }
}

TEST_F(ConsoleLimitsTest, VariantChannelLimitsByBusMode) {
    EXPECT_EQ(ConsoleVariantChannelLimit(23, 2), 36);
    EXPECT_EQ(ConsoleVariantChannelLimit(23, 1), 24);
    EXPECT_EQ(ConsoleVariantChannelLimit(25, 2), 24);
    EXPECT_EQ(ConsoleVariantChannelLimit(25, 4), 12);
    // Mode 2 gives types 23 and 25 their larger number, but type 24 has no variant limit and gets
    // 0.
    EXPECT_EQ(ConsoleVariantChannelLimit(24, 2), 0);
}

TEST_F(ConsoleLimitsTest, VantleChannelsAvailableReachTheAllocator) {
    SetVantleChannelsAvailable(20);   // unregistered: nothing happens
    struct tPool : tVantleServices {
        int32_t Given = -1;
        void AssignChannel(tChannel&, int32_t, int32_t) override {}
        void SetChannelsAvailable(int32_t n) override { Given = n; }
    } pool;
    // Register hands back the service that was there before. It has to be put back before pool
    // goes out of scope, or the registration would point to a dead object.
    tVantleServices* const before = tUpward<tVantleServices>::Register(&pool);
    SetVantleChannelsAvailable(VantleChannelLimit(27));
    tUpward<tVantleServices>::Register(before);
    EXPECT_EQ(pool.Given, 20);
}

// ---- FX resource map ----

TEST_F(ConsoleLimitsTest, FXResourcesSearchTheEffectsShareOfTheMap) {
    tFXResources& fx = FXResources();
    EXPECT_EQ(fx.Sizes, (std::array<uint16_t, 2>{128, 64}));
    // Effects of the second size start at 128 and have 64 slots.
    EXPECT_EQ(fx.FindFreeFXResource(4, 20160), 128);
    fx.ClaimFXResource(128, 4);
    // Finding does not claim. The slots 128 to 131 are skipped because of the explicit claim, and
    // 132 is offered again below since nobody claimed it.
    EXPECT_EQ(fx.FindFreeFXResource(4, 20175), 132);
    // The share runs from 128 to 191. With 4 slots claimed, 132 to 191 leaves 60, so a run of 61
    // fails and one of 60 just fits.
    EXPECT_EQ(fx.FindFreeFXResource(61, 20151), -1);
    EXPECT_EQ(fx.FindFreeFXResource(60, 20151), 132);
    fx.ClaimFXResource(132, 60);
    EXPECT_EQ(fx.FindFreeFXResource(1, 20151), -1);
    // Frees the last two slots of the share, 190 and 191. A run of three would have to go past the
    // end, so it is refused.
    fx.ReleaseFXResource(190, 2);
    EXPECT_EQ(fx.FindFreeFXResource(2, 20151), 190);
    EXPECT_EQ(fx.FindFreeFXResource(3, 20151), -1);

    // Other effects: the effect service names the DSP; without it nothing is free.
    EXPECT_EQ(fx.FindFreeFXResource(2, 100), -1);
    int32_t dsp = 1;
    ::testsupport::tEffectCallsDouble effects;
    // Captures dsp by reference, so assigning to it below changes the answer for the next search.
    effects.OnEffectDSP = [&](uint16_t) { return dsp; };
    // Each DSP has a share of 64 slots in the first size, so DSP 1 starts at 64 and DSP 0 at 0.
    EXPECT_EQ(fx.FindFreeFXResource(2, 100), 64);
    fx.ClaimFXResource(64, 3);
    EXPECT_EQ(fx.FindFreeFXResource(2, 100), 67);
    dsp = 0;
    // Slots 0 to 63 are free and 64 to 66 are claimed: 64 in a row fit, 65 do not.
    EXPECT_EQ(fx.FindFreeFXResource(64, 100), 0);
    EXPECT_EQ(fx.FindFreeFXResource(65, 100), -1);
    dsp = -1;
    EXPECT_EQ(fx.FindFreeFXResource(1, 100), -1);
    // A request for no slots is refused and not answered with a free position.
    EXPECT_EQ(fx.FindFreeFXResource(0, 20151), -1);
}

// ---- Controller value texts ----

TEST_F(ConsoleLimitsTest, ControllerValueTextByDataTypeUnitsAndSeed) {
    // The seeds differ in their unit text alone, which shows that this text steers the format. The
    // table stores pointers to them.
    static const tResponseSeed dB{cv_Lin, "dB", 0, nullptr};
    static const tResponseSeed ms{cv_Lin, "ms", 0, nullptr};
    static const tResponseSeed pct{cv_Lin, "%", 0, nullptr};
    static const tResponseSeed unknown{cv_Lin, "?", 0, nullptr};
    static const tResponseSeed blank{cv_Lin, "", 0, nullptr};
    struct tCase {
        uint8_t DataType;
        const char* Units;
        const tResponseSeed* Seed;
        bool LCDBit;
        float x;
        const char* Text;
    };
    // For DataType 0 the value is rounded first, with halves going to the even number: 0.5 becomes
    // 0 and reads "off", 1.5 and 2.5 both become 2. Without a seed, 0, 1 and -1 have words of
    // their own; with a seed the digits are shown, so 1 reads "1".
    const tCase cases[] = {
        // switches and integers
        {0, "", nullptr, false, 0.4f, "off"},
        {0, "", nullptr, false, 1.5f, "2"},
        {0, "", nullptr, false, 0.5f, "off"},
        {0, "", nullptr, false, 1.0f, "on"},
        {0, "", nullptr, false, -1.2f, "toggle"},
        {0, "", nullptr, false, 7.0f, "7"},
        {0, "", &ms, false, 1.0f, "1"},
        {0, "", &ms, false, 2.5f, "2"},
        // continuous
        {1, "dB", &dB, false, -150.0f, "OFF"},
        {1, "dB", &dB, false, -149.0f, "OFF"},
        {1, "dB", &dB, false, -148.0f, "-148"},
        {1, "dB", &dB, false, -9.5f, "-9.5"},
        {1, "dB", &dB, true, -9.5f, "-10"},
        {1, "%", &ms, false, -9.5f, "-9.50"},
        {1, "%", &pct, false, 0.5f, "50 "},
        {1, "%", &pct, false, 0.125f, "12 "},
        {1, "ms", &ms, false, 12.34f, "12.3"},
        {1, "ms", &ms, false, 99.6f, "100"},
        {1, "ms", nullptr, false, 5.25f, "5  "},
        {1, "ms", &unknown, false, 5.25f, "5  "},
        {1, "ms", &blank, false, 5.25f, "5  "},
        {1, "", &dB, true, 3.14159f, "3 "},
        {1, "", &ms, true, 3.14159f, "3.14"},
        // routes, meters and strings have no text
        {2, "", nullptr, false, 1.0f, ""},
        {4, "", nullptr, false, 1.0f, ""},
    };
    // For DataType 1 the seed's unit picks the format, not Units: with "%" and the ms seed, -9.5
    // reads "-9.50" and is not multiplied by 100. With the percent seed 0.125 is 12.5 and reads
    // "12 ". In dB, -149 and below read "OFF". Short texts are padded to three characters.
    for (const tCase& c : cases) {
        tControllerLibrary e;
        e.DataType = c.DataType;
        e.Units = c.Units;
        e.ResponseSeed = c.Seed;
        // 0x04 is the one bit that counts; 0xFB sets all the others to show that they have no
        // influence. With the bit set, -9.5 dB loses its decimal and reads "-10".
        ConsoleMapGlobals().ConsoleRec.LCDoptions = c.LCDBit ? 0x04 : 0xFB;
        EXPECT_EQ(ControllerValueText(e, c.x).str(), c.Text)
            << int(c.DataType) << " " << c.Units << " " << c.x << " bit " << c.LCDBit;
    }
}

// ---- Warnings ----

TEST_F(ConsoleLimitsTest, MaximumSolosWarningShowsOnceUntilItCloses) {
    WarnMaximumSolos(1);   // no pop-ups: nothing shows, nothing is remembered
    EXPECT_FALSE(ConsoleUnitGlobals().MaximumSolosWarningShowing);
    std::vector<std::pair<int32_t, std::string>> shown;
    ::testsupport::tFormCallsDouble forms;
    // Answering true reports the warning as shown, which is what makes the next call keep quiet.
    forms.OnShowWarning = [&](int32_t at, const std::string& text) {
        shown.push_back({at, text});
        return true;
    };
    WarnMaximumSolos(2);
    WarnMaximumSolos(3);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, 2);
    EXPECT_EQ(shown[0].second,
              "Maximum Solos in use\r\nUnsolo some other Aux or Matrix outputs to solo this channel");
    // Clears the memory of the open warning. Without this call the following one would be
    // suppressed like the second.
    MaximumSolosWarningClosed();
    WarnMaximumSolos(3);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(ConsoleUnitGlobals().TransportDefault, 32);
}

// ---- Engine settings ----

TEST_F(ConsoleLimitsTest, EngineGlobalsGoOutInOrder) {
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    rec.SampleFrequency = 48000;
    rec.OscFrequency = 1000;
    rec.OscLevel = -20;
    rec.OscSurroundIDLevel = -150;
    bool synced = false;
    ::testsupport::tIOCallsDouble io;
    // Runs in the middle of SendEngineGlobals. An empty message list at this moment proves that
    // the sync source is selected before the first setting goes out.
    io.OnSelectSyncSource = [&] {
        synced = true;
        EXPECT_TRUE(Engine.Messages.empty());
    };
    SendEngineGlobals();
    EXPECT_TRUE(synced);
    ASSERT_EQ(Engine.Messages.size(), 8u);
    struct tExpected {
        uint8_t Module, Parameter;
        uint16_t Band;
    };
    // Module, parameter and band of the eight messages in sending order. The four 9/60 messages
    // differ by band alone.
    const tExpected heads[8] = {{0, 9, 0}, {9, 54, 2}, {9, 60, 0}, {9, 60, 1}, {9, 60, 2}, {9, 60, 3}, {12, 16, 0}, {12, 17, 0}};
    for (size_t i = 0; i < 8; ++i) {
        const tEngineHeader& h = Engine.Messages[i].Header;
        EXPECT_EQ(h.Module, heads[i].Module) << i;
        EXPECT_EQ(h.Parameter, heads[i].Parameter) << i;
        EXPECT_EQ(h.Band, heads[i].Band) << i;
        EXPECT_EQ(h.Channel, 0) << i;
    }
    EXPECT_EQ(Engine.FloatAt(0), 48000.0f);
    EXPECT_EQ(Engine.FloatAt(1), 1000.0f);
    EXPECT_NEAR(Engine.FloatAt(2), 0.12589f, 1e-5);
    EXPECT_NEAR(Engine.FloatAt(3), 0.12589f, 1e-5);
    // Levels leave as linear gain: -20 dB is 10^(-20/20) = 0.1. The level of -150 arrives as
    // exactly 0 and not as the tiny gain the formula would give.
    EXPECT_NEAR(Engine.FloatAt(4), 0.1f, 1e-6);
    EXPECT_EQ(Engine.FloatAt(5), 0.0f);
    EXPECT_EQ(Engine.FloatAt(6), 0.04f);
    // Read as an integer, unlike the values before it, which are floats.
    EXPECT_EQ(Engine.Messages[7].Value, 64u);
}

// ---- Aux-to-faders switches ----

class AuxSwitchTest : public ConsoleLimitsTest {
protected:
    void SetUp() override {
        ConsoleLimitsTest::SetUp();
        Factory.Types[ctAuxOutputs] = "";
        // The module definition has to exist before the modules below are built, because
        // FindController looks for the controller defined here.
        Defs.Module(12, 0, {&Defs.Controller(16, 0, 0)});
        for (uint16_t n = 0; n < 2; ++n) {
            // The channel type goes into the high byte and the number into the low one. Aux owns
            // the channel, and Switch merely points into it, so it is valid as long as Aux[n] is.
            Aux[n] = MakeChannel(static_cast<uint16_t>(ctAuxOutputs * 256 + n));
            Aux[n]->Add(std::make_unique<tModule>(Aux[n].get(), MakeControlID(ctAuxOutputs, static_cast<uint8_t>(n), 0, 12, 0)));
            Switch[n] = Aux[n]->FindController(12, 0, 16);
            // A fatal failure in SetUp keeps GoogleTest from running the test body, which uses
            // both switches without checking them.
            ASSERT_NE(Switch[n], nullptr);
        }
    }
    void TearDown() override {
        // The global may point to a controller inside Aux, and the channels are destroyed with the
        // fixture after TearDown. Clearing it here avoids a dangling pointer.
        ModuleRefs().AuxSendsToFadersController = nullptr;
        ConsoleLimitsTest::TearDown();
    }
    std::unique_ptr<tChannel> Aux[2];
    tController* Switch[2]{};
};

TEST_F(AuxSwitchTest, ResendAuxMasterSwitchAddsTheGroupBitForAnActiveSwitch) {
    ResendAuxMasterSwitch();   // no current aux: nothing
    SetAuxMasterSwitch(1);
    EXPECT_EQ(Switch[0]->NextValue, 0.0f);

    ModuleRefs().AuxSendsToFadersController = Switch[1];
    Switch[1]->OutputValue = 1;
    // Bit 0x02 is the group bit: an active switch sends 1, plus 2 for the group, which makes 3.
    ConsoleMapGlobals().ConsoleRec.MoreMiscOptions = 0x02;
    ResendAuxMasterSwitch();
    EXPECT_EQ(Switch[1]->NextValue, 3.0f);

    // NaN counts as active, so the switch sends 1 once the group bit is off.
    Switch[1]->OutputValue = std::nanf("");
    ConsoleMapGlobals().ConsoleRec.MoreMiscOptions = 0;
    ResendAuxMasterSwitch();
    EXPECT_EQ(Switch[1]->NextValue, 1.0f);

    // An inactive switch sends 0 even with the group bit set; the bit never goes out alone as 2.
    Switch[1]->OutputValue = 0;
    ConsoleMapGlobals().ConsoleRec.MoreMiscOptions = 0x02;
    ResendAuxMasterSwitch();
    EXPECT_EQ(Switch[1]->NextValue, 0.0f);
    // Aux 0 was not the current one at any point, so its switch has not moved.
    EXPECT_EQ(Switch[0]->NextValue, 0.0f);
}

TEST_F(AuxSwitchTest, ResendSoloSwitchSetsTheSolodAuxesAndTheCurrentSwitch) {
    // The first solo module's active solo holds an aux output and a gap.
    moduletest::tRecordingModule solo(nullptr, MakeControlID(ctSolo, 0, 0, 23, 0));
    // The null entry must be skipped, not followed.
    solo.ActiveSoloChannelsAnswer = {Aux[0].get(), nullptr};
    ModuleRefs().SoloModules = {&solo, nullptr};
    ModuleRefs().AuxSendsToFadersController = Switch[1];
    ConsoleMapGlobals().ConsoleRec.InputAssignment = 0x04;
    ConsoleMapGlobals().ConsoleRec.MoreMiscOptions = 0x02;
    ResendSoloSwitch();
    // Aux 0 is reached through the solo list and aux 1 as the current switch. Both get 1 plus the
    // group bit.
    EXPECT_EQ(Switch[0]->NextValue, 3.0f);
    EXPECT_EQ(Switch[1]->NextValue, 3.0f);

    // Off: the solo'd auxes get 0, the current switch is left alone.
    ConsoleMapGlobals().ConsoleRec.InputAssignment = 0;
    ResendSoloSwitch();
    EXPECT_EQ(Switch[0]->NextValue, 0.0f);
    EXPECT_EQ(Switch[1]->NextValue, 3.0f);
    // solo is a local, so the global list must let go of its address before the test body ends.
    ModuleRefs().SoloModules = {};
}

}  // namespace

}  // namespace zx::test_ConsoleLimitsTest
