// The speaker sets form, wired as the program is and driven by touches: new sets assigned to
// the speaker button it was opened for, a button taken from another set, "insert on" refused
// without leg 0's insert, calibration presets, readouts following changes made elsewhere, and
// the monitoring panel's speaker label opening it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionState.h"
#include "io/MonitorCommands.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/RoutingForm.h"
#include "io/forms/SpeakersForm.h"
#include "platform/widgets/Input.h"
#include "tests/TestConsole.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/EffectCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SpeakersFormTest {

namespace {

using namespace zx::testing;
using Msgs = std::vector<std::string>;

std::string Format21(float V) {
    char b[32];
    std::snprintf(b, sizeof b, "%-2.1f", static_cast<double>(V));
    return b;
}

class SpeakersFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
        Links.RecordPassedOn(Passed);
    }
    void TearDown() override {
        if (MonitoringForm()) MonitoringForm()->Free();
        if (SpeakersForm()) SpeakersForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    TSpeakersForm& Open() {
        TSpeakersForm* f = SpeakersFormCommand(1);
        EXPECT_NE(f, nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        return *f;
    }
    void TapOn(TForm& F, const TControl& C) {
        TapControl(F, C);
        Flush();
    }
    static std::string Row(const TSpeakersForm& F, int32_t R) { return F.Grid->Cells(0, R) + "|" + F.Grid->Cells(1, R); }

    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(SpeakersFormTest, NewSetsTakeTheOpenersButtonAndAssignTakesAButtonFromAnotherSet) {
    TSpeakersForm& f = Open();
    f.SetSpeakerButton(2);
    TapOn(f, *f.NewButtons[1]);   // stereo
    ASSERT_EQ(SpeakerSets().Count(), 1);
    EXPECT_EQ(SpeakerSets().Speakers(0)->AssignedButton, 2);
    EXPECT_EQ(Row(f, 1), "      B| (St)");
    EXPECT_EQ(f.SignalButtons[1]->Caption(), "R");
    EXPECT_FALSE(f.SignalButtons[2]->Visible());
    TapOn(f, *f.NewButtons[0]);   // mono, unassigned
    ASSERT_EQ(SpeakerSets().Count(), 2);
    EXPECT_EQ(SpeakerSets().Speakers(1)->AssignedButton, 0);
    EXPECT_EQ(f.ActiveRow, 2);
    // The mono set takes B: the stereo set loses it.
    TapOn(f, *f.AssignSpeakersButton);
    ASSERT_TRUE(f.AssignButtons[1]->Visible());
    TapOn(f, *f.AssignButtons[1]);
    EXPECT_EQ(SpeakerSets().Speakers(1)->AssignedButton, 2);
    EXPECT_EQ(SpeakerSets().Speakers(0)->AssignedButton, 0);
    EXPECT_EQ(f.Action, spfNone);
    EXPECT_EQ(Row(f, 1), "| (St)");
    EXPECT_EQ(Passed, (Msgs{"1602/1 0 2", "1602/3 0 2", "1602/1 1 1", "1602/3 1 2"}));
}

TEST_F(SpeakersFormTest, SwitchesAndReadoutsOfTheShownSet) {
    SpeakerCommand(spcNew, 0, 2, false);
    SpeakerTextCommand(spcCalibrationName, 2, "Film", false);
    tSpeakers& s = *SpeakerSets().Speakers(0);
    // Leg 1 has its insert, leg 0 has none: "insert on" stays off.
    s.SpeakerData[1].SendRoute = 0x4E010000;
    s.SpeakerData[1].ReturnRoute = 0x1C010000;
    TSpeakersForm& f = Open();
    f.SetActiveRow(1);
    TapOn(f, *f.SpeakerInsertOnButton);
    EXPECT_EQ(f.SpeakerInsertOnButton->Value(), 0);
    EXPECT_EQ(s.OnFlags & sfInsertOn, 0);
    TapOn(f, *f.SpeakerDelayOnButton);
    EXPECT_NE(s.OnFlags & sfDelayOn, 0);
    EXPECT_EQ(f.Cal2Button->Caption(), "Film");
    TapOn(f, *f.Cal2Button);
    EXPECT_EQ(s.OnFlags & sfCalibrationMask, 2);
    TapOn(f, *f.Cal2Button);
    EXPECT_EQ(s.OnFlags & sfCalibrationMask, 0);
    EXPECT_EQ(Passed, (Msgs{"1602/14 0 1", "1602/12 0 2", "1602/12 0 0"}));
    // A trim set elsewhere shows on the leg's readout.
    SpeakerCommand(spcTrim, 1, std::bit_cast<int32_t>(-4.5f), false);
    EXPECT_EQ(f.TrimReadouts[1]->Caption(), "-4.5");
    EXPECT_EQ(f.OutputRouteReadouts[0]->Caption(), "none");
}

TEST_F(SpeakersFormTest, TheMonitoringPanelsSpeakerLabelOpensTheFormOnItsButton) {
    SpeakerCommand(spcNew, 0, 1, false);
    SpeakerCommand(spcNew, 1, 6, false);
    SpeakerCommand(spcAssign, 1, 3, false);
    CommandList().Execute(MonitoringCommandSection, mcPanel, 0, 1, false);
    TMonitoringForm& panel = *MonitoringForm();
    panel.SetBounds(0, 0, panel.Width(), panel.Height());
    TapOn(panel, *panel.SpeakerLabels[2]);
    ASSERT_NE(SpeakersForm(), nullptr);
    EXPECT_EQ(SpeakersForm()->SpeakerButton, 3);
    EXPECT_EQ(SpeakersForm()->ActiveRow, 2);
    EXPECT_TRUE(SpeakersForm()->SignalButtons[5]->Visible());
}

// An output rippled onto a socket the set already uses (here leg 1's pre-insert output) is
// refused with the warning; without the ripple it is made. The insert return opens the same
// routing form on the control room's input, and the output button goes off.
TEST_F(SpeakersFormTest, OutputsTheSetAlreadyUsesAreRefusedAndTheRoutingFormFollowsTheButtons) {
    SpeakerCommand(spcNew, 0, 2, false);
    tSpeakers& s = *SpeakerSets().Speakers(0);
    s.PreOutputRoutes[1] = 0x4E010000;
    TSpeakersForm& f = Open();
    f.SetActiveRow(1);
    TapOn(f, *f.OutputRoutingButton);
    ASSERT_NE(f.RoutingForm, nullptr);
    TRoutingForm& r = *f.RoutingForm;
    EXPECT_EQ(r.TitleLabel1->Caption(), "Speaker Output Route");
    // Just below the button.
    EXPECT_EQ(r.Top(), f.OutputRoutingButton->Top() + f.OutputRoutingButton->Height());
    EXPECT_EQ(r.Routing.RippleCount, 1);
    // Touches reach the window on top at the point: the routing form comes over the list
    // form for its own touches only.
    const auto over = [&r](bool Over) { r.SetBounds(Over ? 0 : 4000, 0, r.Width(), r.Height()); };
    over(true);
    TapOn(r, *r.PortButtons[1]);
    TapOn(r, *r.GroupButtons[0]);
    TapOn(r, *r.SignalButtons[0]);
    EXPECT_EQ(paneltest::TakePopups(true),
              std::vector<std::string>{"Output already in use|Another signal from this set of speakers is using this output"});
    EXPECT_EQ(Passed, Msgs{});
    EXPECT_EQ(s.SpeakerData[0].OutputRoute, 0);

    TapOn(r, *r.RippleButtons[0]);
    TapOn(r, *r.SignalButtons[0]);
    EXPECT_EQ(Passed, Msgs{"1602/6 0 " + std::to_string(0x4E000000)});
    EXPECT_EQ(s.SpeakerData[0].OutputRoute, 0x4E000000);
    EXPECT_NE(f.OutputRouteReadouts[0]->Caption(), "none");

    Passed.clear();
    over(false);
    TapOn(f, *f.ReturnRoutingButton);
    ASSERT_EQ(f.RoutingForm, &r);
    EXPECT_EQ(r.TitleLabel1->Caption(), "Speaker Insert Return Route");
    EXPECT_EQ(f.OutputRoutingButton->Value(), 0);
    over(true);
    TapOn(r, *r.RippleButtons[0]);
    TapOn(r, *r.PortButtons[1]);
    TapOn(r, *r.GroupButtons[0]);
    TapOn(r, *r.SignalButtons[0]);
    EXPECT_EQ(Passed, Msgs{"1602/5 0 " + std::to_string(0x1C000000)});
    EXPECT_EQ(s.SpeakerData[0].ReturnRoute, 0x1C000000);
    EXPECT_EQ(f.ReturnRouteReadouts[0]->Caption(), "0:Mic 1");
}

// The knobs of the chosen leg and of the calibration presets run their commands; a touched
// knob goes to the touch-turn encoder; changes made elsewhere move the knobs and readouts and
// keep the chosen signal; closing the form lets the encoder go.
TEST_F(SpeakersFormTest, TrimDelayAndCalibrationKnobsRunTheirCommandsAndFollowChangesMadeElsewhere) {
    SpeakerCommand(spcNew, 0, 2, false);
    const tSpeakers& s = *SpeakerSets().Speakers(0);
    TSpeakersForm& f = Open();
    f.SetActiveRow(1);
    TapOn(f, *f.SignalButtons[1]);
    ASSERT_EQ(f.CurrentSignal, 1);
    TapOn(f, *f.SpeakerTrimLevel);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.SpeakerTrimLevel);
    Passed.clear();
    const auto turn = [](tRotary32& Knob, float Value) {
        Knob.SetCurveValue(Value);
        Knob.OnChange(&Knob);
        return std::to_string(std::bit_cast<int32_t>(Knob.CurveValue()));
    };
    const std::string trim = turn(*f.SpeakerTrimLevel, -4.0f);
    const std::string delay = turn(*f.SpeakerDelay, 0.5f);
    const std::string level = turn(*f.CALLevels[1], -20.0f);
    EXPECT_EQ(Passed, (Msgs{"1602/7 1 " + trim, "1602/10 1 " + delay, "1602/11 2 " + level}));
    EXPECT_EQ(s.SpeakerData[1].TrimLevel, f.SpeakerTrimLevel->CurveValue());
    EXPECT_EQ(f.TrimReadouts[1]->Caption(), Format21(f.SpeakerTrimLevel->CurveValue()));
    // In milliseconds, as the knob's steps have it.
    const float stored = s.SpeakerDelays[1];
    EXPECT_NEAR(stored, 0.5f, 0.02f);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%-2.1f", static_cast<double>(stored) * 1000.0);
    EXPECT_EQ(f.DelayReadouts[1]->Caption(), ms);
    EXPECT_EQ(f.DelayReadoutLabels[1]->Caption(), "mS");
    EXPECT_EQ(f.CALLevelReadouts[1]->Caption(), Format21(f.CALLevels[1]->CurveValue()));

    // Elsewhere: the knobs follow and the chosen signal stays.
    SpeakerCommand(spcTrim, 1, std::bit_cast<int32_t>(2.0f), false);
    SpeakerCommand(spcCalibrationLevel, 1, std::bit_cast<int32_t>(-10.0f), false);
    EXPECT_EQ(f.CurrentSignal, 1);
    // The knobs to their nearest step, the readouts exact.
    EXPECT_NEAR(f.SpeakerTrimLevel->CurveValue(), 2.0f, 0.1f);
    EXPECT_NEAR(f.CALLevels[0]->CurveValue(), -10.0f, 0.1f);
    EXPECT_EQ(f.CALLevelReadouts[0]->Caption(), "-10.0");

    Passed.clear();
    f.CALNameLabels[0]->SetCaption("Reference");
    f.CALNameLabelChange(f.CALNameLabels[0]);
    EXPECT_EQ(Passed, Msgs{"1602/13 1 \"Reference\""});
    EXPECT_EQ(f.Cal1Button->Caption(), "Reference");

    f.Close();
    Flush();
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
}

// Outputs rippled from the first position onto graphic EQs gang the equalisers of the legs
// (the gang being built elsewhere set aside and given back); unrouting them ungangs them and
// leaves no gang being built.
TEST_F(SpeakersFormTest, OutputsRippledOntoGraphicEQsGangTheirEqualisers) {
    Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}, .GraphicEQs = 2}));
    tChannel* eq1 = Console()->FindChannelID(0x1100);
    tChannel* eq2 = Console()->FindChannelID(0x1101);
    ASSERT_TRUE(eq1 && eq2);
    tController* gang1 = eq1->FindController(15, 0, 5);
    tController* gang2 = eq2->FindController(15, 0, 5);
    ASSERT_TRUE(gang1 && gang2);
    SpeakerCommand(spcNew, 0, 2, false);
    TSpeakersForm& f = Open();
    f.SetActiveRow(1);
    TapOn(f, *f.OutputRoutingButton);
    ASSERT_NE(f.RoutingForm, nullptr);
    ASSERT_EQ(f.RoutingForm->Routing.RippleCount, 1);
    testsupport::tEffectCallsDouble effects;
    effects.GEQGang = 3;
    const auto route = [&f](int32_t R) {
        f.RoutingController->SetOutputValue(true, true, BitsSingle(R));
        f.RouteChange();
    };
    route(0x11000000);
    EXPECT_EQ(Passed, (Msgs{"1602/6 0 " + std::to_string(0x11000000), "1602/6 1 " + std::to_string(0x11010000)}));
    EXPECT_EQ(gang1->OutputValue, 1.0f);
    EXPECT_EQ(gang2->OutputValue, 1.0f);
    EXPECT_EQ(effects.GEQGang, 3);

    route(-0x11000000);
    EXPECT_EQ(gang1->OutputValue, 0.0f);
    EXPECT_EQ(gang2->OutputValue, 0.0f);
    EXPECT_EQ(effects.GEQGang, 0);
    EXPECT_EQ(SpeakerSets().Speakers(0)->SpeakerData[0].OutputRoute, 0);
}

// The keypad button opens the chosen leg's delay readout for typing, in milliseconds: 20
// stores 0.02 s, 5000 the 2.7 s limit, text that is no number or Escape leaves the delay.
TEST_F(SpeakersFormTest, TheDelayTypedInMillisecondsIsClampedAndNoNumberLeavesIt) {
    SpeakerCommand(spcNew, 0, 2, false);
    const tSpeakers& s = *SpeakerSets().Speakers(0);
    TSpeakersForm& f = Open();
    f.SetActiveRow(1);
    TapOn(f, *f.SignalButtons[1]);
    tPXLabel32& readout = *f.DelayReadouts[1];
    struct tCase {
        const char* Typed;
        char Key;
        float Stored;
    };
    const tCase cases[] = {{"20", char(VK_RETURN), 0.02f}, {"5000", char(VK_RETURN), SpeakerDelayMax},
                           {"abc", char(VK_RETURN), SpeakerDelayMax}, {"10", char(VK_ESCAPE), SpeakerDelayMax}};
    bool first = true;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        // The first through a touch; then the keypad is opened by its handler.
        if (first) {
            TapOn(f, *f.NumKeyboardButton);
        } else {
            f.NumKeyboardButton->SetValue(1);
            f.NumKeyboardButtonChange(f.NumKeyboardButton);
        }
        first = false;
        ASSERT_NE(readout.Editor, nullptr);
        EXPECT_EQ(readout.Width(), 39);
        readout.Editor->SetText(c.Typed);
        readout.Editor->SetModified(true);
        char key = c.Key;
        readout.KeyPress(readout.Editor, key);
        Flush();
        EXPECT_EQ(s.SpeakerDelays[1], c.Stored);
        EXPECT_EQ(readout.Editor, nullptr);
        EXPECT_EQ(readout.Width(), 30);
        EXPECT_EQ(f.NumKeyboardButton->Value(), 0);
        EXPECT_EQ(readout.Caption(), c.Stored == 0.02f ? "20.0" : "2700.0");
    }
    EXPECT_EQ(Passed, (Msgs{"1602/10 1 " + std::to_string(std::bit_cast<int32_t>(0.02f)),
                            "1602/10 1 " + std::to_string(std::bit_cast<int32_t>(SpeakerDelayMax))}));
}

} // namespace

} // namespace zx::test_SpeakersFormTest
