// The monitoring panel, wired as the program is and driven by touches: shown and hidden by
// command 1600/0, its source readouts and speaker labels following the source and speaker
// commands, its buttons on the control room's controllers with the speaker-button and
// single-source rules, the toggle editor and command 1600/1, and mute's brief dims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_Names.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionState.h"
#include "io/MonitorCommands.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/SpeakerCheckForm.h"
#include "modules/CRModule.h"
#include "platform/Timers.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MonitoringFormTest {

namespace {

using namespace zx::testing;
using Msgs = std::vector<std::string>;

class MonitoringFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
        tChannel* channel = Console()->FindChannelID(0x0800);
        ASSERT_NE(channel, nullptr);
        CR = dynamic_cast<tCRModule*>(channel->FindModule(mtCR, 0));
        ASSERT_NE(CR, nullptr);
        Links.RecordPassedOn(Passed);
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back("mirror " + std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void TearDown() override {
        if (SpeakerCheckForm()) SpeakerCheckForm()->Free();
        if (MonitoringForm()) MonitoringForm()->Free();
        Surfaces().clear();
        Flush();
        TouchFixture::TearDown();
    }
    TMonitoringForm& Open() {
        CommandList().Execute(MonitoringCommandSection, mcPanel, 0, 1, false);
        Flush();
        EXPECT_NE(MonitoringForm(), nullptr);
        // On the test's screen, whatever the designed place.
        MonitoringForm()->SetBounds(0, 0, MonitoringForm()->Width(), MonitoringForm()->Height());
        return *MonitoringForm();
    }
    void TapOn(const TControl& C) {
        TapControl(*MonitoringForm(), C);
        Settle();
    }
    void Press(const TControl& C, TTouchAction Action) {
        const TPoint p = Centre(C);
        SimulateTouch(*MonitoringForm(), Action, p.X, p.Y, 1);
        Settle();
    }

    tCRModule* CR = nullptr;
    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(MonitoringFormTest, Command1600ShowsHidesAndTogglesThePanel) {
    struct tCase {
        int32_t Value;
        bool VisibleBefore, VisibleAfter;
    };
    const tCase cases[] = {{1, false, true}, {0, true, false}, {-1, false, true}, {-1, true, false},
                           {2, true, false}, {2, false, true}, {7, false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << (c.VisibleBefore ? " shown" : " hidden"));
        if (c.VisibleBefore) Open();
        else if (MonitoringForm()) MonitoringForm()->Hide();
        Passed.clear();
        CommandList().Execute(MonitoringCommandSection, mcPanel, 0, c.Value, true);
        EXPECT_EQ(MonitoringForm() && MonitoringForm()->Visible(), c.VisibleAfter);
        EXPECT_EQ(Passed, c.Value == 7 ? Msgs{} : Msgs{"mirror 1600/0 0 " + std::to_string(c.Value)});
    }
    // The close button hides it through the command.
    TMonitoringForm& f = Open();
    Passed.clear();
    TapOn(*f.CloseButton);
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(Passed, Msgs{"mirror 1600/0 0 0"});
}

TEST_F(MonitoringFormTest, ReadoutsAndLabelsFollowTheSourceAndSpeakerCommands) {
    TMonitoringForm& f = Open();
    SourceCommand(scNewSource, 0, 2, false);
    SourceRenameCommand(0, "Tape", false);
    SourceCommand(scAssignSource, 0, 3, false);
    SourceCommand(scNewSource, 1, 2, false);
    SourceCommand(scAssignSource, 1, 3, false);
    // A stored source on a button the panel lacks is left off.
    SourceCommand(scNewSource, 2, 6, false);
    MonitorSources().AudioSource(2)->AssignedButton = 14;
    SourceCommand(scAssignSource, 0, 3, false);
    EXPECT_EQ(f.SourceReadouts[2]->Caption(), "Tape, (St)");
    for (int i : {0, 1, 3, 11}) EXPECT_EQ(f.SourceReadouts[static_cast<size_t>(i)]->Caption(), "") << i;

    SpeakerCommand(spcNew, 0, 6, false);
    SpeakerCommand(spcAssign, 0, 2, false);
    EXPECT_EQ(f.SpeakerLabels[1]->Caption(), "(5.1)");
    SpeakerTextCommand(spcRename, 0, "Surround", false);
    EXPECT_EQ(f.SpeakerLabels[1]->Caption(), "Surround");
    EXPECT_EQ(f.SpeakerLabels[0]->Caption(), "");
    SpeakerCommand(spcAssign, 0, 0, false);
    EXPECT_EQ(f.SpeakerLabels[1]->Caption(), "");
}

TEST_F(MonitoringFormTest, TouchesReachTheControlRoomWithTheSpeakerAndSingleSourceRules) {
    TMonitoringForm& f = Open();
    ASSERT_EQ(f.SourceButtons[4]->TagController, CR->SourceControls[5]);
    ASSERT_EQ(f.SourceSingleButton->TagController, CR->SourceSingleControl);
    for (int b : {1, 5}) {
        SourceCommand(scNewSource, 0, 1, false);
        SourceCommand(scAssignSource, MonitorSources().Count() - 1, b, false);
    }
    // Without "single" both sources stay selected.
    TapOn(*f.SourceButtons[0]);
    TapOn(*f.SourceButtons[4]);
    EXPECT_EQ(CR->SourceControls[1]->OutputValue, 1.0f);
    EXPECT_EQ(CR->SourceControls[5]->OutputValue, 1.0f);
    TapOn(*f.SourceButtons[4]);
    // With it, selecting source 5 lets source 1 go.
    TapOn(*f.SourceSingleButton);
    EXPECT_EQ(CR->SourceSingleControl->OutputValue, 1.0f);
    TapOn(*f.SourceButtons[4]);
    EXPECT_EQ(CR->SourceControls[1]->OutputValue, 0.0f);
    EXPECT_EQ(CR->SourceControls[5]->OutputValue, 1.0f);
    EXPECT_EQ(f.SourceButtons[0]->Value(), 0);

    // Speaker B without a set stays dark; with one it goes on and cannot be touched off.
    TapOn(*f.SpeakerButtons[1]);
    EXPECT_EQ(f.SpeakerButtons[1]->Value(), 0);
    EXPECT_EQ(CR->SpeakerControls[1]->OutputValue, 0.0f);
    SpeakerCommand(spcNew, 0, 2, false);
    SpeakerCommand(spcAssign, 0, 2, false);
    SpeakerTextCommand(spcCalibrationName, 1, "Ref", false);
    TapOn(*f.SpeakerButtons[1]);
    EXPECT_EQ(CR->SpeakerControls[1]->OutputValue, 1.0f);
    EXPECT_EQ(CR->CurrentSpeaker, 2);
    TapOn(*f.SpeakerButtons[1]);
    EXPECT_EQ(f.SpeakerButtons[1]->Value(), 1);
    EXPECT_EQ(CR->SpeakerControls[1]->OutputValue, 1.0f);
    // The current set's calibration preset, selected from the panel.
    EXPECT_EQ(f.Cal1Button->Caption(), "Ref");
    TapOn(*f.Cal1Button);
    EXPECT_EQ(SpeakerSets().Speakers(0)->OnFlags & sfCalibrationMask, 1);
    // A change of the controller elsewhere shows on the panel.
    CR->DimSwitchControl->SetFromSurfaceNow(false, 1.0f);
    Settle();
    EXPECT_EQ(f.SpeakerDimButton->Value(), 1);
}

TEST_F(MonitoringFormTest, TheToggleEditorSetsActionsThroughCommand1600) {
    TMonitoringForm& f = Open();
    TapOn(*f.ToggleSelectBevels[2]);
    TapOn(*f.EntryBevels[4]);
    EXPECT_EQ(f.CurrentToggleButton, 2);
    EXPECT_EQ(f.CurrentSourceToggle, 4);
    EXPECT_EQ(f.EntryBevels[4]->GlyphIndex(), 1);   // edited, no action yet
    SessionFlags().SessionModified = false;
    TapOn(*f.ToggleActionButtons[3]);                // "tog on"
    EXPECT_EQ(MonitorToggleTable()[2][4], 3);
    EXPECT_TRUE(SessionFlags().SessionModified);     // the table is stored with the session
    EXPECT_EQ(f.EntryBevels[4]->GlyphIndex(), 4);
    EXPECT_EQ(f.EntryBevels[4]->Font().Color(), ToggleHighlightColour);
    EXPECT_EQ(Passed, Msgs{"1600/1 131076 3"});
    // Another toggle's table is shown when it is pressed.
    TapOn(*f.ToggleButtons[0]);
    EXPECT_EQ(f.CurrentToggleButton, 0);
    EXPECT_EQ(f.EntryBevels[4]->GlyphIndex(), 1);

    // Toggles, entries and actions out of range change nothing and are not passed on.
    const auto before = MonitorToggleTable();
    Passed.clear();
    SessionFlags().SessionModified = false;
    for (auto [data, value] : {std::pair{0x00000000, 5}, {0x0000000E, 1}, {0x00050000, 1}, {-1, 1}, {0, -1}})
        CommandList().Execute(MonitoringCommandSection, mcToggleAction, data, value, true);
    EXPECT_EQ(MonitorToggleTable(), before);
    EXPECT_TRUE(Passed.empty());
    // The action an entry has already changes nothing to save.
    CommandList().Execute(MonitoringCommandSection, mcToggleAction, 2 * 65536 + 4, 3, true);
    EXPECT_FALSE(SessionFlags().SessionModified);
}

TEST_F(MonitoringFormTest, ABriefPressOfMuteDimsWhenTheOptionIsOn) {
    TMonitoringForm& f = Open();
    // Without the option a touch mutes at once.
    Press(*f.SpeakerMuteButton, TTouchAction::Down);
    Press(*f.SpeakerMuteButton, TTouchAction::Up);
    EXPECT_EQ(CR->SpeakerMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(f.SpeakerMuteButton->Value(), 1);
    Press(*f.SpeakerMuteButton, TTouchAction::Down);
    Press(*f.SpeakerMuteButton, TTouchAction::Up);
    EXPECT_EQ(CR->SpeakerMuteControl->OutputValue, 0.0f);

    MonitoringFormGlobals().BriefMuteDimsSpeakers = true;
    // Let go before the timer: dim.
    Press(*f.SpeakerMuteButton, TTouchAction::Down);
    EXPECT_TRUE(f.BriefMuteDimsTimer->Enabled());
    Press(*f.SpeakerMuteButton, TTouchAction::Up);
    EXPECT_EQ(CR->DimSwitchControl->OutputValue, 1.0f);
    EXPECT_EQ(CR->SpeakerMuteControl->OutputValue == 1.0f, false);
    EXPECT_FALSE(f.BriefMuteDimsTimer->Enabled());
    // Held past it: mute.
    Press(*f.SpeakerMuteButton, TTouchAction::Down);
    f.BriefMuteDimsTimer->Fire();
    Settle();
    Press(*f.SpeakerMuteButton, TTouchAction::Up);
    EXPECT_EQ(CR->SpeakerMuteControl->OutputValue, 1.0f);
    EXPECT_EQ(CR->DimSwitchControl->OutputValue, 1.0f);
}

TEST_F(MonitoringFormTest, TheSpeakerCheckButtonOpensThePanelAndFollowsIt) {
    TMonitoringForm& f = Open();
    TapOn(*f.SpeakerCheckButton);
    Flush();
    ASSERT_NE(SpeakerCheckForm(), nullptr);
    CommandList().Execute(SpeakerCheckCommandSection, SpeakerCheckPanelSubID, 0, 0, false);
    Flush();
    EXPECT_EQ(SpeakerCheckForm(), nullptr);
    EXPECT_EQ(f.SpeakerCheckButton->Value(), 0);
}

// The master section's keys drive the panel's buttons, as many as the section has of each:
// sources 9 and 10 need more than nine source keys, 11 and 12 all twelve; toggle 4 more than
// three toggle keys, 5 all five. Unassigned, the keys drive nothing.
TEST_F(MonitoringFormTest, TheMasterSectionsKeysDriveThePanelByHowManyItHas) {
    struct tCase {
        int32_t SourceKeys, ToggleKeys, SourcesDriven, TogglesDriven;
    };
    const tCase cases[] = {{10, 4, 10, 4}, {12, 5, 12, 5}, {11, 3, 10, 3}, {8, 5, 8, 5}};
    // A source button selects only with a source on it.
    for (int32_t b = 1; b <= 12; ++b) {
        SourceCommand(scNewSource, b - 1, 1, false);
        SourceCommand(scAssignSource, b - 1, b, false);
    }
    TMonitoringForm& f = Open();
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SourceKeys << " source keys, " << c.ToggleKeys << " toggle keys");
        Surfaces().clear();
        tSurface& s = AddSurface(std::make_unique<tSurface>(1, true));
        tMasterSection& m = *s.MasterSection();
        for (int32_t i = 0; i < c.SourceKeys; ++i) m.fSourceSelectSwitches.push_back(m.CreateSwitch(s.ObjectList, 3, 300 + i, 0, true));
        for (int32_t i = 0; i < c.ToggleKeys; ++i) m.fSourceToggleSwitches.push_back(m.CreateSwitch(s.ObjectList, 3, 320 + i, 0, true));
        m.fSpeakerMuteSwitch = m.CreateSwitch(s.ObjectList, 3, 330, 0, true);
        f.AssignControllers(true);
        for (int32_t i = 0; i < c.SourceKeys; ++i) {
            tSurfaceAssigner::SimulateSwitch(m.GetSourceSelectSwitch(i));
            Settle();
            EXPECT_EQ(CR->SourceControls[static_cast<size_t>(i + 1)]->OutputValue, i < c.SourcesDriven ? 1.0f : 0.0f) << "source " << i + 1;
            if (i < c.SourcesDriven) TapOn(*f.SourceButtons[static_cast<size_t>(i)]);
        }
        for (int32_t i = c.ToggleKeys - 1; i >= 0; --i) {
            f.CurrentToggleButton = 4 - i;
            tSurfaceAssigner::SimulateSwitch(m.GetSourceToggleSwitch(i));
            Settle();
            EXPECT_EQ(f.CurrentToggleButton, i < c.TogglesDriven ? i : 4 - i) << "toggle " << i + 1;
        }
        tSurfaceAssigner::SimulateSwitch(m.GetSpeakerMuteSwitch());
        Settle();
        EXPECT_EQ(CR->SpeakerMuteControl->OutputValue, 1.0f);
        TapOn(*f.SpeakerMuteButton);
        ASSERT_EQ(CR->SpeakerMuteControl->OutputValue, 0.0f);

        f.AssignControllers(false);
        tSurfaceAssigner::SimulateSwitch(m.GetSourceSelectSwitch(0));
        tSurfaceAssigner::SimulateSwitch(m.GetSpeakerMuteSwitch());
        Settle();
        EXPECT_EQ(CR->SourceControls[1]->OutputValue, 0.0f);
        EXPECT_EQ(CR->SpeakerMuteControl->OutputValue, 0.0f);
    }
}

// A touch on the dim knob hands it to the touch-turn encoder; hiding the panel releases it.
TEST_F(MonitoringFormTest, TheDimKnobGoesToTheTouchTurnEncoderUntilThePanelHides) {
    TMonitoringForm& f = Open();
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    Press(*f.SpeakerDimGain, TTouchAction::Down);
    Press(*f.SpeakerDimGain, TTouchAction::Up);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.SpeakerDimGain);
    CommandList().Execute(MonitoringCommandSection, mcPanel, 0, 0, false);
    ASSERT_FALSE(f.Visible());
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
}

// The volume and dim knobs follow their controllers between whole decibels: each has its
// response curve over its range, not whole-number steps.
TEST_F(MonitoringFormTest, TheVolumeAndDimKnobsShowFractionsOfADecibel) {
    TMonitoringForm& f = Open();
    ASSERT_NE(CR->DimLevelControl, nullptr);
    ASSERT_NE(CR->SpeakerLevelControl, nullptr);
    CR->DimLevelControl->SetFromSurface(false, -7.5f);
    CR->SpeakerLevelControl->SetFromSurface(false, -2.5f);
    Settle();
    EXPECT_NEAR(f.SpeakerDimGain->CurveValue(), -7.5f, 0.05f);
    EXPECT_NEAR(f.SpeakerVolume->CurveValue(), -2.5f, 0.2f);
}

} // namespace

} // namespace zx::test_MonitoringFormTest
