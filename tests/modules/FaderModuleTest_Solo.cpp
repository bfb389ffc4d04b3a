// The fader module's solos and fader starts: solo routes and coefficients, refused solos,
// the solo choice, auto PFL, backstop PFL with its clock, fader and mute macros.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/ConsoleLimits.h"
#include "foundation/MonitorMatrix.h"
#include "foundation/RTControls.h"
#include "modules/FaderModule.h"
#include "tests/modules/FaderModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FaderModuleTest_Solo {

using namespace zx;
using namespace zx::fadertest;
using Msgs = std::vector<std::string>;

namespace {

class FaderSoloTest : public FaderFixture {
protected:
    void SetAFL(int32_t k, float v) {
        tModule* solo = ModuleRefs().SoloModules[size_t(k)];
        ASSERT_NE(solo, nullptr);
        tController* afl = solo->FindController(0, 4);
        ASSERT_NE(afl, nullptr);
        afl->OutputValue = afl->Value = afl->NextValue = v;
    }
};

TEST_F(FaderSoloTest, SoloOpensTheRouteNodesIntoSoloBuss1AndActivatesIt) {
    tFaderModule& f = Fader(StereoInput);
    Set(*f.SoloControl, 1);
    // Parameter 37, Module 4, address = solo engine buss 8 + solo signal, Channel = engine channel.
    EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 08 00 04 00 00 00 00 00", "00 00 25 04 09 00 04 00 00 00 00 00",
                            "00 00 25 04 08 00 05 00 00 00 00 00", "00 00 25 04 09 00 05 00 00 00 00 00"}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 3 1"}));
    Set(*f.SoloControl, 0);
    EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 08 00 04 00 01 00 00 00", "00 00 25 04 09 00 04 00 01 00 00 00",
                            "00 00 25 04 08 00 05 00 01 00 00 00", "00 00 25 04 09 00 05 00 01 00 00 00"}));
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 3 0"}));
}

TEST_F(FaderSoloTest, SoloChoiceSelectsTheBusses) {
    struct tCase {
        bool Dual;
        float Choice;
        uint8_t Button;
        Msgs Nodes;       // address bytes of the nodes opened
        Msgs Activated;
    };
    const tCase cases[] = {
        {false, 1, 3, {"10 00", "11 00"}, {"ActivateSolo 0b01 3 1"}},
        {false, 2, 3, {"08 00", "09 00", "10 00", "11 00"}, {"ActivateSolo 0b00 3 1", "ActivateSolo 0b01 3 1"}},
        // Dual AFL/PFL with choice 1: "solo" feeds solo 2, "alternate solo" solo 1.
        {true, 1, 3, {"10 00", "11 00"}, {"ActivateSolo 0b01 3 1"}},
        {true, 1, 228, {"08 00", "09 00"}, {"ActivateSolo 0b00 228 1"}},
        {true, 0, 228, {"10 00", "11 00"}, {"ActivateSolo 0b01 228 1"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Dual << " " << c.Choice << " " << int(c.Button));
        ConsoleMapGlobals().ConsoleRec.ExtraOptions = c.Dual ? 0x08 : 0;
        tFaderModule& f = Fader(Input0);
        tController& button = Control(Input0, c.Button);
        f.SoloChoiceControl->OutputValue = c.Choice;
        Set(button, 1);
        Msgs nodes;
        for (const std::string& s : Sent()) nodes.push_back(s.substr(12, 5));
        EXPECT_EQ(nodes, c.Nodes);
        EXPECT_EQ(TakeCalls(), c.Activated);
        Set(button, 0);
        Sent();
        Calls.clear();
    }
}

TEST_F(FaderSoloTest, SingleSoloOnSolo2ActivatesSolo2First) {
    tController* single = ModuleRefs().SoloModules[1]->FindController(0, 5);
    single->OutputValue = 1;
    tFaderModule& f = Fader(Input0);
    f.SoloChoiceControl->OutputValue = 2;
    Set(*f.SoloControl, 1);
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b01 3 1", "ActivateSolo 0b00 3 1"}));
}

TEST_F(FaderSoloTest, SoloWithoutBussRoutingNeedsAFreeMonitorMatrixInput) {
    tChannel& ch = Ch(Input0);
    const int32_t saved = ch.nAudioChannel;
    ch.nAudioChannel = 255;   // the last input with buss routing on this console is 255
    tFaderModule& f = Fader(Input0);
    EXPECT_TRUE(f.HasBussing());
    ch.nAudioChannel = 256;
    EXPECT_FALSE(f.HasBussing());
    // Without a matrix (a console without a control room), and with every input of the
    // control room's taken (seven 7.1 sources and eight mono ones): refused, the warning
    // shown once.
    tMonitorMatrix* matrix = MonitorMatrix();
    ASSERT_NE(matrix, nullptr);
    std::vector<std::unique_ptr<tAudioSource>> sources;
    for (uint8_t mode : {8, 8, 8, 8, 8, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1}) {
        sources.push_back(std::make_unique<tAudioSource>(mode));
        matrix->ConnectSource(*sources.back(), true);
    }
    ASSERT_EQ(matrix->UnusedInputs(), 0);
    for (bool withMatrix : {false, true}) {
        SCOPED_TRACE(withMatrix);
        Session().Monitoring.Matrix = withMatrix ? matrix : nullptr;
        Set(*f.SoloControl, 1);
        EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
        Set(*f.SoloControl, 1);
        EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
        EXPECT_EQ(TakeCalls(), (Msgs{"Warning " + std::string(MaximumSolosText)}));
        MaximumSolosWarningClosed();
    }
    // With one free it solos through the matrix: no route nodes.
    matrix->ConnectSource(*sources.back(), false);
    ASSERT_EQ(matrix->UnusedInputs(), 1);
    Sent();
    Set(*f.SoloControl, 1);
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 3 1"}));
    ch.nAudioChannel = saved;
}

TEST_F(FaderSoloTest, SoloCoefficientsOfAnInputInAFLAndPFL) {
    tFaderModule& f = Fader(Input0);
    // AFL into the stereo solo 1: pan points 1 and 2, gains 1.0 (the panner places the signal).
    f.SetSoloCoefficients(0, false);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 08 00 00 00 01 00 00 00", "00 00 24 04 08 00 00 00 00 00 80 3f",
                            "00 00 26 04 09 00 00 00 02 00 00 00", "00 00 24 04 09 00 00 00 00 00 80 3f"}));
    // PFL: source point 5632 and the mono-to-stereo mix gain -3 dB.
    f.SetSoloCoefficients(0, true);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 08 00 00 00 00 16 00 00", "00 00 24 04 08 00 00 00 ef 38 35 3f",
                            "00 00 26 04 09 00 00 00 00 16 00 00", "00 00 24 04 09 00 00 00 ef 38 35 3f"}));
    // Into solo 2 the addresses start at its engine channel 16.
    f.SetSoloCoefficients(1, false);
    EXPECT_EQ(Sent().at(0), "00 00 26 04 10 00 00 00 01 00 00 00");
}

TEST_F(FaderSoloTest, SoloCoefficientsOfOutputsAndBusses) {
    tFaderModule& aux = Fader(Aux0);
    aux.SetSoloCoefficients(0, true);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 08 10 04 00 00 16 00 00", "00 00 24 04 08 10 04 00 ef 38 35 3f",
                            "00 00 26 04 09 10 04 00 00 16 00 00", "00 00 24 04 09 10 04 00 ef 38 35 3f"}));
    // "PFL/AFL choice applies only to input channels": outputs always solo after the fader.
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0x40;
    aux.SetSoloCoefficients(0, true);
    EXPECT_EQ(Sent(), (Msgs{"00 00 26 04 08 10 04 00 00 00 00 00", "00 00 24 04 08 10 04 00 ef 38 35 3f",
                            "00 00 26 04 09 10 04 00 00 00 00 00", "00 00 24 04 09 10 04 00 ef 38 35 3f"}));
    EXPECT_FALSE(aux.IsSoloPFL());
    Fader(StereoAuxLeg).SetSoloCoefficients(0, false);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(FaderSoloTest, SoloNodesAreClosedForTheConsole) {
    Fader(Input0).MuteSoloNodes();
    EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 08 00 00 00 01 00 00 00", "00 00 25 04 09 00 00 00 01 00 00 00",
                            "00 00 25 04 10 00 00 00 01 00 00 00", "00 00 25 04 11 00 00 00 01 00 00 00"}));
    // The console reaches it as a module operation.
    Ch(Input0).FaderModule->MuteSoloNodes();
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(FaderSoloTest, ChoiceChangeMovesAnActiveSoloToTheNewBuss) {
    tFaderModule& f = Fader(Input0);
    Set(*f.SoloControl, 1);
    Sent();
    Calls.clear();
    Set(*f.SoloChoiceControl, 1);
    // Cancelled on solo 1 (nodes closed), the choice then reads 1.
    EXPECT_EQ(Sent(), (Msgs{"00 00 25 04 08 00 00 00 01 00 00 00", "00 00 25 04 09 00 00 00 01 00 00 00"}));
    EXPECT_EQ(f.SoloChoiceControl->OutputValue, 1.0f);
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    EXPECT_EQ(TakeCalls(), (Msgs{"ActivateSolo 0b00 3 0", "AutoSolo 0b00 0100 0", "AutoSolo 0b01 0100 0"}));
    // Auto solo 3 with choice 1 lists the channel on solo 2 only.
    Set(*f.SoloSafeControl, 3);
    EXPECT_EQ(TakeCalls(), (Msgs{"AutoSolo 0b00 0100 0", "AutoSolo 0b01 0100 1"}));
}

TEST_F(FaderSoloTest, PFLNeedsAFedBussWithAFLAndSoloInPlaceOff) {
    tFaderModule& f = Fader(Input0);
    EXPECT_TRUE(f.IsSoloPFL());
    SetAFL(0, 1);
    EXPECT_FALSE(f.IsSoloPFL());
    f.SoloChoiceControl->OutputValue = 2;   // both busses: solo 2 is still in PFL
    EXPECT_TRUE(f.IsSoloPFL());
    ModuleRefs().SoloModules[1]->FindController(0, 6)->OutputValue = 1;   // solo in place
    EXPECT_FALSE(f.IsSoloPFL());
}

TEST_F(FaderSoloTest, TheatreSoloFaderStartsAtUnity) {
    ConsoleMapGlobals().TheatreFlag = true;
    auto solo = MakeChannel(Solo2, 2);
    auto* f = dynamic_cast<tFaderModule*>(solo->FaderModule);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FaderControl->OutputValue, 0.0f);
    ConsoleMapGlobals().TheatreFlag = false;
    auto plain = MakeChannel(Solo2, 2);
    EXPECT_EQ(plain->FaderModule->FindController(0, 33)->OutputValue, -150.0f);
}

// ---- Fader starts ----

class FaderStartTest : public FaderSoloTest {
protected:
    void SetUp() override {
        FaderSoloTest::SetUp();
        ConsoleMapGlobals().BroadcastFlag = true;
        Ch(Input0).DataRec.FaderUpMacro.Item = &Up;
        Ch(Input0).DataRec.FaderDownMacro.Item = &Down;
        Ch(Input0).DataRec.MuteOnMacro.Item = &MuteOn;
        Ch(Input0).DataRec.MuteOffMacro.Item = &MuteOff;
    }
    void TearDown() override {
        for (tChannel* ch : {&Ch(Input0), &Ch(StereoAux)}) {
            ch->DataRec.FaderUpMacro.Item = ch->DataRec.FaderDownMacro.Item = nullptr;
            ch->DataRec.MuteOnMacro.Item = ch->DataRec.MuteOffMacro.Item = nullptr;
        }
        FaderSoloTest::TearDown();
    }
    tMacro Up{"up"}, Down{"down"}, MuteOn{"mute on"}, MuteOff{"mute off"};
};

TEST_F(FaderStartTest, FaderAndMuteMacrosFireOnCrossingAndPress) {
    tFaderModule& f = Fader(Input0);
    f.CheckFaderStarts(33, 5, 12, 7, 9);
    f.CheckFaderStarts(33, 12, 5, 7, 9);
    f.CheckFaderStarts(33, 5, 8, 7, 9);   // below the upper position: nothing
    f.ChannelMuteControl->NextValue = 1;
    f.CheckFaderStarts(34, 0, 1, 7, 9);
    f.ChannelMuteControl->NextValue = 0;
    f.CheckFaderStarts(34, 0, 0, 7, 9);
    EXPECT_EQ(TakeCalls(), (Msgs{"FaderMacro up 7 9", "FaderMacro down 7 9", "MuteMacro mute on", "MuteMacro mute off"}));
    // A buss uses the macros of its output channel.
    Ch(StereoAux).DataRec.FaderUpMacro.Item = &Up;
    Fader(StereoAuxLeg).CheckFaderStarts(33, 0, 20, 7, 9);
    EXPECT_EQ(TakeCalls(), (Msgs{"FaderMacro up 7 9"}));
}

TEST_F(FaderStartTest, AutoPFLOffOnlyNeverSolosAPulledFader) {
    tFaderModule& f = Fader(Input0);
    Set(*f.AutoPFLControl, 1);
    ASSERT_TRUE(f.AutoPFLActive);
    f.CheckFaderStarts(33, 20, 2, 7, 9);
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    Set(*f.SoloControl, 1);
    f.AutoPFLActive = true;
    f.CheckFaderStarts(33, 2, 20, 7, 9);   // raised through backstop + 3
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
}

TEST_F(FaderStartTest, AutoPFLOnAndOffSolosAPulledOrMutedFader) {
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x0020;
    tFaderModule& f = Fader(Input0);
    Set(*f.FaderControl, 0);
    Set(*f.AutoPFLControl, 1);
    f.CheckFaderStarts(33, 20, 2, 7, 9);
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
    f.CheckFaderStarts(33, 2, 20, 7, 9);
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    // A mute press solos, an unmute with the fader open unsolos.
    f.AutoPFLActive = true;
    f.CheckAutoPFL(34, 0, 1, 7, 9);
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
    f.AutoPFLActive = true;
    f.CheckAutoPFL(34, 0, 0, 7, 9);
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    // Arming it with the fader closed solos at once.
    Set(*f.AutoPFLControl, 0);
    Set(*f.FaderControl, -150);
    Set(*f.AutoPFLControl, 1);
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
}

TEST_F(FaderStartTest, BackstopSoloEngagesAfterTwoTicksOfTheClockWhileHeldDown) {
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x8000;   // Backstop PFL on, trigger 3
    tFaderModule& f = Fader(Input0);
    ASSERT_EQ(EffectiveBackstopPosition(), 6);
    Set(*f.FaderControl, -150);   // position 0
    f.ControllerTouch(*f.FaderControl, true);
    f.CheckFaderStarts(33, 10, 1, 7, 9);
    ASSERT_EQ(ModuleMachinery().TimedBackStopFaders.IndexOf(&f), 0);
    ASSERT_NE(ModuleServiceClock(), nullptr);
    EXPECT_EQ(ModuleServiceClock()->Interval(), ModuleServiceInterval);
    ModuleServiceClock()->Fire();
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    ModuleServiceClock()->Fire();
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 1.0f);
    EXPECT_TRUE(f.BackstopSoloed);
    EXPECT_EQ(ModuleMachinery().TimedBackStopFaders.Count(), 0);
    EXPECT_FALSE(ModuleServiceClock()->Enabled());
    // Raised through the trigger + 1: the backstop solo ends.
    f.CheckFaderStarts(33, 1, 4, 7, 9);
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    EXPECT_FALSE(f.BackstopSoloed);
}

TEST_F(FaderStartTest, BackstopTickComparesTheFaderPositionWithTheTrigger) {
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x8000;
    tFaderModule& f = Fader(Input0);
    f.ControllerTouch(*f.FaderControl, true);
    // -40 dB is far above position 3 although the number is below 3.
    Set(*f.FaderControl, -40);
    ASSERT_GE(f.FaderControl->ResponseLUTIndex(true, -40), 3);
    f.CheckBackstopPFL(10, 1);
    ServiceModuleTimers();
    ServiceModuleTimers();
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    EXPECT_FALSE(f.BackstopSoloed);
    // Released before the ticks ran out: no solo either.
    Set(*f.FaderControl, -150);
    f.CheckBackstopPFL(10, 1);
    f.ControllerTouch(*f.FaderControl, false);
    ServiceModuleTimers();
    ServiceModuleTimers();
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
}

TEST_F(FaderStartTest, DualSoloBackstopSwitchesOnlyTheSolosOfPFLBusses) {
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x8000;
    ConsoleMapGlobals().ConsoleRec.ExtraOptions = 0x08;
    tFaderModule& f = Fader(Input0);
    f.ControllerTouch(*f.FaderControl, true);
    SetAFL(0, 1);   // solo 1 in AFL: the "solo" (choice 0 feeds solo 1) is left alone
    f.CheckBackstopPFL(10, 1);
    ServiceModuleTimers();
    ServiceModuleTimers();
    ProcessInputQueue();
    EXPECT_EQ(f.SoloControl->OutputValue, 0.0f);
    EXPECT_EQ(f.AlternateSoloControl->OutputValue, 1.0f);
    // With both busses in AFL nothing waits.
    SetAFL(1, 1);
    f.CheckBackstopPFL(10, 1);
    EXPECT_EQ(ModuleMachinery().TimedBackStopFaders.Count(), 0);
}

TEST_F(FaderStartTest, BackstopNeedsBroadcastModeAndTheOption) {
    tFaderModule& f = Fader(Input0);
    f.ControllerTouch(*f.FaderControl, true);
    f.CheckFaderStarts(33, 10, 1, 7, 9);   // option off
    EXPECT_EQ(ModuleMachinery().TimedBackStopFaders.Count(), 0);
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x8000;
    ConsoleMapGlobals().BroadcastFlag = false;
    f.CheckFaderStarts(33, 10, 1, 7, 9);
    EXPECT_EQ(ModuleMachinery().TimedBackStopFaders.Count(), 0);
    ConsoleMapGlobals().BroadcastFlag = true;
    f.CheckFaderStarts(33, 10, 1, 7, 9);
    f.CheckFaderStarts(33, 10, 1, 7, 9);
    EXPECT_EQ(ModuleMachinery().TimedBackStopFaders.Count(), 1);
}

TEST_F(FaderStartTest, BackstopSettingsAreClamped) {
    SetBackstopPosition(3);
    EXPECT_EQ(FaderModuleSettings().BackstopPosition, 5);
    EXPECT_EQ(FaderModuleSettings().BackstopPFLTrigger, 3);
    SetBackstopPosition(4 + 16);
    EXPECT_EQ(FaderModuleSettings().BackstopPosition, 15);
    SetBackstopPFLTrigger(20);
    EXPECT_EQ(FaderModuleSettings().BackstopPFLTrigger, 14);
    SetBackstopPosition(9);
    EXPECT_EQ(FaderModuleSettings().BackstopPFLTrigger, 8);
    SetBackstopPFLTrigger(0);
    EXPECT_EQ(FaderModuleSettings().BackstopPFLTrigger, 1);
    EXPECT_EQ(EffectiveBackstopPosition(), 0);
}

} // namespace

}  // namespace zx::test_FaderModuleTest_Solo
