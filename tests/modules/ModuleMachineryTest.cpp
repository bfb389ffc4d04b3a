#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <string>

#include "foundation/AutomationServices.h"
#include "tests/TestHex.h"
#include "tests/modules/ModuleFactoryTestSupport.h"
#include "tests/upward/IOCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ModuleMachineryTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

class ModuleMachineryTest : public ProcessingModulesFixture {};

// ---- Default mix matrix ----

struct tMixCase {
    int SourceMode, SourceIndex, DestMode, DestIndex;
    float Gain;
};

// Cells of the matrix as the console documents them (mode offsets 0, 1, 3, 6, 10, 10, 16, 16).
const tMixCase kMixCases[] = {
    {2, 0, 1, 0, 0.5012f},    // row 1 col 0: -6
    {1, 0, 2, 1, 0.7079f},    // row 0 col 2: -3
    {1, 0, 1, 0, 1.0f},       // row 0 col 0: 0
    {1, 0, 3, 1, 0.0f},       // row 0 col 4: -
    {2, 0, 3, 0, 0.8913f},    // row 1 col 3: -1
    {2, 1, 3, 1, 0.3981f},    // row 2 col 4: -8
    {2, 0, 4, 3, 0.2511f},    // row 1 col 9: -12
    {3, 0, 2, 0, 0.4467f},    // row 3 col 1: -7
    {4, 3, 2, 1, 0.2371f},    // row 9 col 2: -12.5
    {4, 3, 6, 5, 0.5012f},    // row 9 col 15: -6
    {5, 1, 2, 1, 0.2239f},    // row 11 col 2: -13
    {6, 3, 1, 0, 0.1778f},    // row 13 col 0: -15
    {5, 4, 2, 1, 0.1585f},    // row 14 col 2: -16
    {6, 5, 3, 2, 0.3548f},    // row 15 col 5: -9
    {7, 0, 2, 0, 0.3162f},    // row 16 col 1: -10
    {8, 1, 4, 1, 0.7079f},    // row 17 col 7: -3
    {8, 7, 1, 0, 0.1259f},    // row 23 col 0: -18
    {8, 7, 8, 7, 1.0f},       // row 23 col 23: 0
    {7, 5, 8, 5, 1.0f},       // row 21 col 21: 0
    {8, 3, 6, 1, 0.7079f},    // row 19 col 11: -3
    {8, 3, 6, 0, 0.0f},       // row 19 col 10: -
};

TEST_F(ModuleMachineryTest, DefaultMixMatrixHoldsTheDocumentedGains) {
    for (const tMixCase& c : kMixCases) {
        SCOPED_TRACE(::testing::Message() << c.SourceMode << "/" << c.SourceIndex << " -> " << c.DestMode << "/"
                                          << c.DestIndex);
        EXPECT_EQ(DefaultStereoModeMixGain(c.SourceMode, c.SourceIndex, c.DestMode, c.DestIndex), c.Gain);
        // Without a solo mix matrix both lookups agree.
        EXPECT_EQ(StereoModeMixGain(c.SourceMode, c.SourceIndex, c.DestMode, c.DestIndex), c.Gain);
    }
    // Modes 3 and 4 start alike: rows 3..5 equal rows 6..8.
    const tStereoModeMix& m = DefaultStereoModeMix();
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(m[r], m[r + 3]) << r;
}

TEST_F(ModuleMachineryTest, MixGainOutsideTheModesIsZero) {
    EXPECT_EQ(DefaultStereoModeMixGain(0, 0, 1, 0), 0.0f);
    EXPECT_EQ(DefaultStereoModeMixGain(9, 0, 1, 0), 0.0f);
    EXPECT_EQ(DefaultStereoModeMixGain(1, 1, 1, 0), 0.0f);    // mode 1 has one signal
    EXPECT_EQ(DefaultStereoModeMixGain(2, 0, 8, 8), 0.0f);
    EXPECT_EQ(DefaultStereoModeMixGain(2, -1, 1, 0), 0.0f);
    EXPECT_EQ(StereoModeMixGain(255, 300, -4, 7), 0.0f);
}

TEST_F(ModuleMachineryTest, SoloMixMatrixSourceTakesPrecedence) {
    tAudioSource stereo(2);
    ASSERT_NE(stereo.GetFeedMatrix(1), nullptr);
    stereo.GetFeedMatrix(1)->Nodes.fill(0.25f);
    ::testsupport::tIOCallsDouble io;
    io.OnSoloMixSource = [&](uint8_t Mode) { return Mode == 2 ? &stereo : nullptr; };

    EXPECT_EQ(StereoModeMixGain(2, 1, 1, 0), 0.25f);
    // No source of that mode, or no such leg: the default matrix.
    EXPECT_EQ(StereoModeMixGain(1, 0, 2, 1), 0.7079f);
    EXPECT_EQ(StereoModeMixGain(2, 5, 1, 0), 0.0f);
    EXPECT_EQ(DefaultStereoModeMixGain(2, 1, 1, 0), 0.5012f);
}

// ---- Pan law ----

TEST_F(ModuleMachineryTest, PanLawLinearAndSine) {
    const tResponseLUT& t = *PanLawTable();
    // Start-up: the linear law.
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_NEAR(t[64], 0.35f, 1e-5);
    EXPECT_FLOAT_EQ(t[127], 0.7f);
    EXPECT_FLOAT_EQ(t[128], 0.7f);
    EXPECT_NEAR(t[191], 0.85f, 1e-5);
    EXPECT_FLOAT_EQ(t[254], 1.0f);
    EXPECT_FLOAT_EQ(t[255], 1.0f);

    SetupModuleResponseSeeds(2);
    auto sine = [](int i) { return std::sin(i * std::numbers::pi / 510.0); };
    EXPECT_NEAR(t[0], 0.0, 1e-6);
    EXPECT_NEAR(t[64], sine(64), 1e-6);
    EXPECT_NEAR(t[255], 1.0, 1e-6);
    // The two centre entries hold their mean: the centre is the same on both sides.
    EXPECT_EQ(t[127], t[128]);
    EXPECT_NEAR(t[127], (sine(127) + sine(128)) / 2, 1e-6);

    // Any mode but 2 is the linear law again.
    SetupModuleResponseSeeds(7);
    EXPECT_FLOAT_EQ(t[127], 0.7f);
    EXPECT_EQ(t[1], 0.0f);
}

// ---- Held-back fader and mute messages ----

// A fader module as far as the held-back messages see it: sends its fader and mute values
// under fixed headers.
class tTestFader : public tModule, public tDeferredMessageSender {
public:
    tTestFader(tChannel* Channel, const tControlID& ID) : tModule(Channel, ID), tDeferredMessageSender(this) {}
    void SendFaderEngineMessage() override { Send(33); }
    void SendMuteEngineMessage() override { Send(34); }

private:
    void Send(uint8_t Parameter) {
        tEngineHeader h;
        h.Parameter = Parameter;
        h.Module = 12;
        h.Channel = 5;
        SendEngineMessageFloat(h, FindController(0, Parameter)->OutputValue);
    }
};

std::string Bytes(const moduletest::tRecordingEngine::tMessage& M) {
    std::vector<uint8_t> b;
    for (uint8_t x : M.Header.IDbytes()) b.push_back(x);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(M.Value >> (8 * i)));
    return ToHex(b);
}

class DeferredMessagesTest : public ModuleMachineryTest {
protected:
    void SetUp() override {
        ModuleMachineryTest::SetUp();
        Channel = MakeChannel(0x0100);
        tControlID id;
        id.Module = 12;
        id.ChannelType = 1;
        Fader = std::make_unique<tTestFader>(Channel.get(), id);
        FaderControl = Fader->FindController(0, 33);
        MuteControl = Fader->FindController(0, 34);
        Other = Fader->FindController(0, 3);
        ASSERT_NE(FaderControl, nullptr);
        ASSERT_NE(MuteControl, nullptr);
        ASSERT_NE(Other, nullptr);
        FaderControl->OutputValue = 1.0f;
        MuteControl->OutputValue = 1.0f;
        Engine.Messages.clear();
    }
    void TearDown() override {
        Fader.reset();
        Channel.reset();
        ModuleMachineryTest::TearDown();
    }
    void Defer(tController* C) { ModuleMachinery().DeferredList.Add(C); }

    std::unique_ptr<tChannel> Channel;
    std::unique_ptr<tTestFader> Fader;
    tController* FaderControl = nullptr;
    tController* MuteControl = nullptr;
    tController* Other = nullptr;
};

TEST_F(DeferredMessagesTest, EmptyListSendsAndShowsNothing) {
    EngineState().EngineTraceEnabled = true;
    SendDeferredEngineMessages(true);
    SendDeferredEngineMessages(false);
    EXPECT_TRUE(Engine.Messages.empty());
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(ModuleMachinery().DeferredCalls, 0);
}

TEST_F(DeferredMessagesTest, ForcedSendGoesOutInListOrderAndEmptiesTheList) {
    EngineState().EngineTraceEnabled = true;
    Defer(MuteControl);
    Defer(Other);   // neither fader nor mute: skipped
    Defer(FaderControl);
    SendDeferredEngineMessages(true);

    ASSERT_EQ(Engine.Messages.size(), 2u);
    // Mute (parameter 34) 1.0, then fader (33) 1.0; module 12, channel 5.
    EXPECT_EQ(Bytes(Engine.Messages[0]), "00 00 22 0c 00 00 05 00 00 00 80 3f");
    EXPECT_EQ(Bytes(Engine.Messages[1]), "00 00 21 0c 00 00 05 00 00 00 80 3f");
    EXPECT_EQ(Shown, std::vector<std::string>{"Sending 3 deferred messages"});
    EXPECT_EQ(ModuleMachinery().DeferredList.Count(), 0);
}

TEST_F(DeferredMessagesTest, UnforcedCallsSendOnTheThird) {
    Defer(FaderControl);
    SendDeferredEngineMessages(false);
    SendDeferredEngineMessages(false);
    EXPECT_TRUE(Engine.Messages.empty());
    EXPECT_EQ(ModuleMachinery().DeferredList.Count(), 1);
    // The values current at sending time go out.
    FaderControl->OutputValue = 0.5f;
    SendDeferredEngineMessages(false);
    ASSERT_EQ(Engine.Messages.size(), 1u);
    EXPECT_EQ(Bytes(Engine.Messages[0]), "00 00 21 0c 00 00 05 00 00 00 00 3f");
    EXPECT_TRUE(Shown.empty());   // trace off
    EXPECT_EQ(ModuleMachinery().DeferredCalls, 0);

    // The count starts again after a send; a forced call sends at once.
    Defer(MuteControl);
    SendDeferredEngineMessages(false);
    SendDeferredEngineMessages(true);
    EXPECT_EQ(Engine.Messages.size(), 2u);
    EXPECT_EQ(ModuleMachinery().DeferredCalls, 0);
}

TEST_F(DeferredMessagesTest, AFreedFaderModuleLeavesTheLists) {
    Defer(FaderControl);
    Defer(MuteControl);
    ModuleMachinery().TimedBackStopFaders.Add(Fader.get());
    ModuleMachinery().GateModesChanged.Add(Fader.get());
    Fader.reset();
    EXPECT_EQ(ModuleMachinery().DeferredList.Count(), 0);
    EXPECT_EQ(ModuleMachinery().TimedBackStopFaders.Count(), 0);
    EXPECT_EQ(ModuleMachinery().GateModesChanged.Count(), 0);
    SendDeferredEngineMessages(true);
    EXPECT_TRUE(Engine.Messages.empty());
}

// ---- The module service clock ----

// Waits in both timed lists; leaves the backstop list after one tick, the gate-mode list
// after two.
class tTimedModule : public tModule, public tBackstopTimed, public tModeChangeTimed {
public:
    using tModule::tModule;
    std::vector<std::string> Log;
    int32_t ModeTicks = 0;
    void BackstopFaderTimer() override {
        Log.push_back("backstop");
        ModuleMachinery().TimedBackStopFaders.Extract(this);
    }
    void ModeChangedTimer() override {
        Log.push_back("mode");
        if (++ModeTicks == 2) ModuleMachinery().GateModesChanged.Extract(this);
    }
};

TEST_F(ModuleMachineryTest, ServiceClockStepsBothTimedListsAndStopsWhenTheyAreEmpty) {
    EXPECT_EQ(ModuleServiceClock(), nullptr);
    tTimedModule m(nullptr, MakeControlID(1, 0, 0, 99, 0));
    ModuleMachinery().TimedBackStopFaders.Add(&m);
    ModuleMachinery().GateModesChanged.Add(&m);
    StartModuleServiceClock();
    TTimer* clock = ModuleServiceClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->Interval(), ModuleServiceInterval);
    EXPECT_TRUE(clock->Enabled());
    clock->Fire();
    EXPECT_EQ(m.Log, (std::vector<std::string>{"backstop", "mode"}));
    EXPECT_TRUE(clock->Enabled());
    clock->Fire();
    EXPECT_EQ(m.Log, (std::vector<std::string>{"backstop", "mode", "mode"}));
    EXPECT_FALSE(clock->Enabled());
    // Started again, the same clock runs.
    StartModuleServiceClock();
    EXPECT_EQ(ModuleServiceClock(), clock);
    EXPECT_TRUE(clock->Enabled());
    // The clock goes with the session whose lists it steps: the next one starts without.
    SwapSession(nullptr).reset();
    EXPECT_EQ(ModuleServiceClock(), nullptr);
}

// ---- Mix-minus allocation ----

void UseEntries(int From, int To) {
    tModuleMachinery& M = ModuleMachinery();
    for (int i = From; i <= To; ++i) M.MixMinusMap.set(static_cast<size_t>(i));
    M.MixMinusCount += To - From + 1;
}

TEST_F(ModuleMachineryTest, MixMinusRunsAvoidUsedAndReservedEntries) {
    ResetMixMinusAllocation();
    EXPECT_EQ(ModuleMachinery().MixMinusCount, 0);
    EXPECT_EQ(ModuleMachinery().MixMinusMap.count(), 1u);
    EXPECT_TRUE(ModuleMachinery().MixMinusMap.test(255));
    EXPECT_EQ(FindFreeAllocationRun(8), 0);

    UseEntries(0, 0);
    UseEntries(2, 3);
    EXPECT_EQ(FindFreeAllocationRun(1), 1);
    EXPECT_EQ(FindFreeAllocationRun(2), 4);

    ResetMixMinusAllocation();
    UseEntries(0, 253);
    EXPECT_EQ(FindFreeAllocationRun(2), -1);   // 254 is free but 255 is reserved
    EXPECT_EQ(FindFreeAllocationRun(1), 254);

    // The count alone refuses: capacity 255 less 250 in use leaves 5.
    ResetMixMinusAllocation();
    ModuleMachinery().MixMinusCount = 250;
    EXPECT_EQ(FindFreeAllocationRun(6), -1);
    EXPECT_EQ(FindFreeAllocationRun(5), 0);

    // The map alone refuses too: every entry is used although none is counted.
    ResetMixMinusAllocation();
    ModuleMachinery().MixMinusMap.set();
    EXPECT_EQ(FindFreeAllocationRun(1), -1);
}

TEST_F(ModuleMachineryTest, MixMinusResetFollowsTheCapacity) {
    ModuleMachinery().MixMinusCapacity = 250;
    ResetMixMinusAllocation();
    EXPECT_EQ(ModuleMachinery().MixMinusMap.count(), 6u);
    EXPECT_FALSE(ModuleMachinery().MixMinusMap.test(249));
    EXPECT_TRUE(ModuleMachinery().MixMinusMap.test(250));
    EXPECT_EQ(FindFreeAllocationRun(250), 0);
    EXPECT_EQ(FindFreeAllocationRun(251), -1);
}

// ---- Solo clear, automation modes, delay admission ----

TEST_F(ModuleMachineryTest, ResetSoloClearReleasesOnlyASetSoloClear) {
    auto solo1 = MakeChannel(11 * 256 + 0);
    auto solo2 = MakeChannel(11 * 256 + 1);
    tController* clear1 = solo1->FindController(23, 0, 3);
    tController* clear2 = solo2->FindController(23, 0, 3);
    ASSERT_NE(clear1, nullptr);
    ASSERT_NE(clear2, nullptr);
    clear1->SetOutputValue(true, true, 1.0f);
    TransportState().Timecode = 1234;

    ResetSoloClear();
    EXPECT_EQ(clear1->OutputValue, 0.0f);
    EXPECT_EQ(clear1->InputTime, 1234);
    EXPECT_EQ(clear2->OutputValue, 0.0f);
    EXPECT_NE(clear2->InputTime, 1234);   // untouched

    // Without solo modules nothing happens.
    solo1.reset();
    solo2.reset();
    ResetSoloClear();
}

TEST_F(ModuleMachineryTest, ResetControllerAutoModesTurnsAutomatedControllersOff) {
    auto ch = MakeChannel(0x0100);
    tModule* fader = ch->FindModule(12, 0);
    ASSERT_NE(fader, nullptr);
    ASSERT_GE(fader->Count(), 3);
    tController* played = fader->Items(0);
    tController* written = fader->Items(1);
    tController* permanent = fader->Items(2);
    played->AutoMode = amPlay;
    played->TouchedAutoMode = amPlay;
    written->AutoMode = amWrite;
    permanent->AutoMode = amPermanent;
    permanent->TouchedAutoMode = amPermanent;

    ResetControllerAutoModes(*fader);
    ProcessInputQueue();
    EXPECT_EQ(played->AutoMode, amOff);
    EXPECT_EQ(played->TouchedAutoMode, amOff);
    EXPECT_EQ(written->AutoMode, amOff);
    EXPECT_EQ(written->TouchedAutoMode, amOff);
    EXPECT_EQ(permanent->AutoMode, amPermanent);
    EXPECT_EQ(permanent->TouchedAutoMode, amPermanent);
}

TEST_F(ModuleMachineryTest, DelayAdmissionByKindWithoutMaximumAdmitsEverything) {
    const struct {
        uint8_t ChannelType;
        int32_t Kind;
    } kinds[] = {{1, 0}, {4, 0}, {5, 1}, {12, 1}, {14, 1}, {15, 2}, {16, 1}, {11, 1}};
    auto ch = MakeChannel(0x0100);
    tController* c = ch->FindController(9, 0, 7);
    ASSERT_NE(c, nullptr);
    for (const auto& k : kinds) {
        EXPECT_EQ(DelayKind(k.ChannelType), k.Kind) << int(k.ChannelType);
        c->ID.ChannelType = k.ChannelType;
        EXPECT_TRUE(CheckDelayAvailable(*c, 8));
    }
    EXPECT_EQ(ModuleMachinery().DelayInUse, (std::array<int32_t, 3>{0, 0, 0}));
}

}  // namespace

}  // namespace zx::test_ModuleMachineryTest
