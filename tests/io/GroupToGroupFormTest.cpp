// The group-to-group up-mix/down-mix form, wired as the program is and driven by touches:
// captions of the node gains, the trim knob's half-decibel steps, feed buttons switching nodes
// through command 1630/11, the trim through 13 + leg (held back while the engine link is
// busy), defaults of every leg, "copy from" offering groups of the same width only, and the
// solo up/down-mix form editing the solo mix matrix through the same commands.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/Globals_Formats.h"
#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "io/FeedNodeCommands.h"
#include "io/SoloMatrix.h"
#include "io/forms/GroupToGroupForm.h"
#include "io/forms/SoloMatrixForm.h"
#include "platform/Timers.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/ButtonList.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_GroupToGroupFormTest {

namespace {

using namespace zx::testing;
using Msgs = std::vector<std::string>;

TEST(FeedGainCaption, UsualStepsAreNamedInWhiteOtherGainsShowTheirLevelInBlack) {
    struct tCase {
        float Gain;
        const char* Caption;
        bool White;
    };
    const tCase cases[] = {{0.0f, "OFF", true},  {1.0f, "0dB", true},      {0.5012f, "-6", true},
                           {0.2371f, "-12.5", true}, {0.5f, "-6.0", false}, {0.1f, "-20.0", false}};
    for (const tCase& c : cases) {
        bool white = !c.White;
        EXPECT_EQ(FeedGainCaption(c.Gain, &white), c.Caption) << c.Gain;
        EXPECT_EQ(white, c.White) << c.Gain;
    }
    // The knob shows a node's distance from its reference in half decibels.
    EXPECT_EQ(FeedTrimValue(DBToLinear(1.2f), 1.0f), 1.0f);
    EXPECT_EQ(FeedTrimValue(DBToLinear(-7.1f), DBToLinear(-1.0f)), -6.0f);
    EXPECT_EQ(FeedTrimValue(0.3981f, 0.3981f), 0.0f);
}

class GroupToGroupFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2, 0, 0, 0, 1}}));
        const tGroup* groups = Console()->FindGroup(ctGroupOutputs);
        ASSERT_NE(groups, nullptr);
        for (int32_t i = 0; i < groups->Count(); ++i) {
            tChannel* ch = groups->Items(i);
            ch->BussToBussMatrix = std::make_unique<tAudioSource>(ch->DataRec.StereoMode);
            (ch->DataRec.StereoMode == 2 ? Stereo : Surround).push_back(ch);
        }
        ASSERT_EQ(Stereo.size(), 2u);
        ASSERT_EQ(Surround.size(), 1u);
        Links.RecordPassedOn(Passed);
        Links.OnEngineOutputLoad = [this] { return Load; };
        Form = CreateForm<TGroupToGroupForm>(Main);
        Form->SetBounds(0, 0, Form->Width(), Form->Height());
        Form->Show();
        Form->SetChannel(Stereo[0]);
    }
    void TearDown() override {
        if (ConfirmFormsGlobals().ConfirmForm) ConfirmFormsGlobals().ConfirmForm->Free();
        if (Form) Form->Free();
        Surfaces().clear();
        Flush();
        TouchFixture::TearDown();
    }
    void TapOn(TForm& F, const TControl& C) {
        TapControl(F, C);
        Flush();
    }
    tPXButton32* Feed(int Mode, int Leg) const { return Form->FeedButtons[static_cast<size_t>(Mode - 1)][static_cast<size_t>(Leg)]; }
    uint16_t ID(const tChannel* C) const { return C->DataRec.ID; }
    tAudioSource& Matrix() const { return *Stereo[0]->BussToBussMatrix; }

    TGroupToGroupForm* Form = nullptr;
    std::vector<tChannel*> Stereo, Surround;
    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
    uint8_t Load = 0;
};

TEST_F(GroupToGroupFormTest, SignalsAndFeedButtonsShowAndSwitchTheNodesOfTheGroupMatrix) {
    EXPECT_EQ(Form->SignalButtons[0]->Caption(), "L");
    EXPECT_EQ(Form->SignalButtons[1]->Caption(), "R");
    EXPECT_FALSE(Form->SignalButtons[2]->Visible());
    EXPECT_EQ(Form->SignalNameLabel->Caption(), "LEFT");
    // Leg L: stereo L at 0 dB, stereo R off, mono at -6.
    EXPECT_EQ(Feed(2, 0)->Caption(), "0dB");
    EXPECT_EQ(Feed(2, 1)->Caption(), "OFF");
    EXPECT_EQ(Feed(1, 0)->Caption(), "-6");
    EXPECT_EQ(Feed(2, 0)->Value(), 1);

    // Stereo R switched on takes the fallback gain of a stereo source (1.0).
    TapOn(*Form, *Feed(2, 1));
    const int32_t data = ID(Stereo[0]) * 65536;
    EXPECT_EQ(Passed, Msgs{"1630/11 " + std::to_string(data) + " " + std::to_string((2 * 256 + 1) * 65536 + 1)});
    EXPECT_EQ(Matrix().Items(0)->GetNodeGain(2, 1), 1.0f);
    EXPECT_EQ(Feed(2, 1)->Caption(), "0dB");
    EXPECT_EQ(Feed(2, 1)->Value(), 1);
    // And off again.
    TapOn(*Form, *Feed(2, 1));
    EXPECT_EQ(Matrix().Items(0)->GetNodeGain(2, 1), 0.0f);
    EXPECT_EQ(Feed(2, 1)->Caption(), "OFF");

    // Signal R shows leg R's nodes.
    TapOn(*Form, *Form->SignalButtons[1]);
    EXPECT_EQ(Form->SignalNameLabel->Caption(), "RIGHT");
    EXPECT_EQ(Feed(2, 0)->Caption(), "OFF");
    EXPECT_EQ(Feed(2, 1)->Caption(), "0dB");
    // A change from elsewhere shows at once.
    GroupToGroupCommand(fncSwitchNode, data + 1, (1 * 256 + 0) * 65536, false);
    EXPECT_EQ(Feed(1, 0)->Caption(), "OFF");
    // A gain no step names shows its level in black.
    Matrix().Items(1)->SetNodeGain(3, 2, 0.5f);
    Form->ChangeMatrix();
    EXPECT_EQ(Feed(3, 2)->Caption(), "-6.0");
    EXPECT_EQ(Feed(3, 2)->Font().Color(), FeedLabelBlack);
}

TEST_F(GroupToGroupFormTest, TheTrimKnobSetsTheChosenNodeAndIsHeldBackWhileTheEngineLinkIsBusy) {
    TapOn(*Form, *Form->AdjustLevelsButton);
    ASSERT_TRUE(Form->AdjustGain->Visible());
    EXPECT_EQ(Form->FeedDefaultsButton->Caption(), "default");
    // With adjust levels on, a feed button is only chosen: LCR C of leg L sits at its -8 dB default.
    TapOn(*Form, *Feed(3, 1));
    EXPECT_TRUE(Passed.empty());
    EXPECT_EQ(Form->CurrentFeedButton, Feed(3, 1));
    EXPECT_EQ(Form->AdjustGain->CurveValue(), 0.0f);

    const auto turn = [&](float dB) {
        Form->AdjustGain->SetCurveValue(dB);
        Form->AdjustGainChange(Form->AdjustGain);
    };
    const int32_t data = ID(Stereo[0]) * 65536 + 3 * 256 + 1;
    turn(-4.0f);
    const float expected = DBToLinear(-4.0f + LinearToDB(0.3981f));
    EXPECT_EQ(Passed, Msgs{"1630/13 " + std::to_string(data) + " " + std::to_string(std::bit_cast<int32_t>(expected))});
    EXPECT_EQ(Matrix().Items(0)->GetNodeGain(3, 1), expected);

    // A busy link: only the last value of the turn goes out, when the timer fires.
    Passed.clear();
    Load = 220;
    turn(-2.0f);
    turn(2.0f);
    EXPECT_TRUE(Passed.empty());
    EXPECT_TRUE(Form->GainUpdateTimer->Enabled());
    Form->GainUpdateTimer->Fire();
    EXPECT_FALSE(Form->GainUpdateTimer->Enabled());
    const float last = DBToLinear(2.0f + LinearToDB(0.3981f));
    EXPECT_EQ(Passed, Msgs{"1630/13 " + std::to_string(data) + " " + std::to_string(std::bit_cast<int32_t>(last))});

    // "default" restores that node only.
    Passed.clear();
    Matrix().Items(0)->SetNodeGain(2, 0, 0.25f);
    TapOn(*Form, *Form->FeedDefaultsButton);
    EXPECT_EQ(Matrix().Items(0)->GetNodeGain(3, 1), 0.3981f);
    EXPECT_EQ(Matrix().Items(0)->GetNodeGain(2, 0), 0.25f);
    EXPECT_EQ(Passed, Msgs{"1630/12 " + std::to_string(ID(Stereo[0]) * 65536) + " " + std::to_string((3 * 256 + 1) * 65536)});
}

// On a surface's screen the trim knob takes rotary row 1 of the form's strip while levels are
// adjusted (its ring in the touch-turn colour), and a turn there sets the chosen node; off the
// surfaces it goes to the touch-turn encoder.
TEST_F(GroupToGroupFormTest, TheTrimKnobTakesItsStripsRotaryOnASurfaceElseTheTouchTurnEncoder) {
    tSurface& surface = AddSurface(std::make_unique<tSurface>(1, true));
    tSurfaceRotary* rotary = surface.GetChannelSection(1)->GetChannelRotary(1, 3);
    ASSERT_NE(rotary, nullptr);
    ASSERT_NE(rotary->RGBLed(), nullptr);
    Form->nWS = 1;
    Form->nStrip = 3;
    TapOn(*Form, *Form->AdjustLevelsButton);
    EXPECT_EQ(rotary->Bound<TControl>(), Form->AdjustGain);
    EXPECT_EQ(rotary->RGBLed()->Colour(), TouchTurnRingColour);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    rotary->SetTurnedBy(2);
    tSurfaceAssigner::SurfaceRotaryReceived(*rotary);
    Flush();
    ASSERT_EQ(Passed.size(), 1u);
    EXPECT_EQ(Passed[0].rfind("1630/13 ", 0), 0u);
    EXPECT_NE(Matrix().Items(0)->GetNodeGain(1, 0), 0.0f);
    TapOn(*Form, *Form->AdjustLevelsButton);
    EXPECT_EQ(rotary->Bound<TControl>(), nullptr);
    EXPECT_EQ(rotary->RGBLed()->Colour(), 0u);

    Form->nWS = 0;
    TapOn(*Form, *Form->AdjustLevelsButton);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), Form->AdjustGain);
    EXPECT_EQ(rotary->Bound<TControl>(), nullptr);
    TapOn(*Form, *Form->AdjustLevelsButton);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
}

TEST_F(GroupToGroupFormTest, DefaultAllAsksThenRestoresEveryLeg) {
    Form->SetChannel(Surround[0]);
    for (tFeedMatrix* leg : *Surround[0]->BussToBussMatrix) leg->Nodes.fill(0.5f);
    TapOn(*Form, *Form->FeedsDefaultAllButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_NE(ask->MessageMemo->Text().find("This will cancel any changes to group feeds for all signals,\r\n"
                                            "restoring default levels. Continue?"),
              std::string::npos);
    TapOn(*ask, *ask->YesButton);
    // Six legs, one command each.
    ASSERT_EQ(Passed.size(), 6u);
    for (int leg = 0; leg < 6; ++leg) {
        EXPECT_EQ(Passed[static_cast<size_t>(leg)], "1630/12 " + std::to_string(ID(Surround[0]) * 65536 + leg) + " 0");
        EXPECT_EQ(Surround[0]->BussToBussMatrix->Items(leg)->Nodes, tFeedMatrix(6, static_cast<uint8_t>(leg)).Nodes);
    }
    EXPECT_EQ(Form->FeedsDefaultAllButton->Value(), 0);
}

TEST_F(GroupToGroupFormTest, CopyFromOffersOnlyOtherGroupsOfTheSameWidth) {
    Stereo[1]->DataRec.Title = "Drums";
    for (tFeedMatrix* leg : *Stereo[1]->BussToBussMatrix) leg->Nodes.fill(0.25f);
    TapOn(*Form, *Form->CopyFromGroupButton);
    TButtonListFrame& list = *Form->ButtonListFrame;
    ASSERT_TRUE(list.Visible());
    ASSERT_EQ(list.SelectList.size(), 1u);
    EXPECT_EQ(list.SelectButtons[0]->Caption(), "Drums");
    // The list's buttons sit in its frame.
    const TPoint c = Centre(*list.SelectButtons[0]);
    Tap(*Form, list.Left() + c.X, list.Top() + c.Y);
    Flush();
    EXPECT_FALSE(list.Visible());
    EXPECT_EQ(Form->CopyFromGroupButton->Value(), 0);
    EXPECT_EQ(Passed, Msgs{"1630/10 " + std::to_string(ID(Stereo[0])) + " " + std::to_string(ID(Stereo[1]))});
    EXPECT_EQ(Matrix().Items(1)->Nodes, Stereo[1]->BussToBussMatrix->Items(1)->Nodes);
    EXPECT_EQ(Feed(2, 0)->Caption(), "-12.0");   // 0.25 is no usual step
}

// The form stands in its group's form list only while it edits that group; a session replaced
// under it frees the group and its matrix, and the form lets go of both and closes.
TEST_F(GroupToGroupFormTest, ASessionReplacedUnderTheOpenFormTakesItsMatrixAwayFirst) {
    const auto holds = [this](const tChannel* C) { return C->ChannelForms->IndexOf(Form) >= 0; };
    EXPECT_TRUE(holds(Stereo[0]));
    Form->SetChannel(Stereo[1]);
    EXPECT_FALSE(holds(Stereo[0]));
    EXPECT_TRUE(holds(Stereo[1]));
    TapOn(*Form, *Form->SignalButtons[1]);
    TapOn(*Form, *Form->AdjustLevelsButton);
    ASSERT_NE(Form->CurrentMatrix, nullptr);

    std::unique_ptr<tSessionState> old = SwapSession(nullptr);
    old.reset();
    EXPECT_EQ(Form->GroupSource, nullptr);
    EXPECT_EQ(Form->CurrentMatrix, nullptr);
    EXPECT_EQ(Form->ChannelID, 0);
    EXPECT_FALSE(Form->Visible());
    // Nothing on it reaches a matrix any more.
    Form->FeedButtonChange(Feed(2, 1));
    Form->FeedDefaultsButtonChange(Form->FeedDefaultsButton);
    Form->DefaultAllConfirmed(true);
    EXPECT_EQ(Passed, Msgs{});
    Flush();
    Form = nullptr;   // freed on closing
}

TEST_F(GroupToGroupFormTest, TheSoloFormEditsTheSoloMixMatrixWithTheSoloDefaults) {
    TSoloMatrixForm* solo = OpenSoloMatrixForm(Main);
    solo->SetBounds(0, 0, solo->Width(), solo->Height());
    solo->SetSourceType(2);
    ASSERT_EQ(solo->SignalButtons[0]->Caption(), "L");
    tAudioSource& m = *SoloMixMatrix().GetMatrix(2);
    // Leg L towards LCR C: 0 in the solo table. Switched on, it takes its normal default (the
    // solo table is for defaults only); its trim is relative to the fallback of a stereo source
    // (0.8913), where a group's is relative to the normal default.
    EXPECT_EQ(solo->FeedButtons[2][1]->Caption(), "OFF");
    TapOn(*solo, *solo->FeedButtons[2][1]);
    EXPECT_EQ(m.Items(0)->GetNodeGain(3, 1), 0.3981f);
    EXPECT_EQ(Passed, Msgs{"1630/11 " + std::to_string(0x0B020000) + " " + std::to_string((3 * 256 + 1) * 65536 + 1)});
    EXPECT_EQ(solo->ReferenceGain(3, 1), 0.8913f);
    EXPECT_EQ(Form->ReferenceGain(3, 1), 0.3981f);
    // Its format buttons still choose the format: the editor shows 5.1's six signals.
    TapOn(*solo, *solo->SourceTypeButtons[4]);
    EXPECT_EQ(solo->ChannelID, 0x0B06);
    EXPECT_TRUE(solo->SignalButtons[5]->Visible());
    solo->Close();
    Flush();
}

} // namespace

} // namespace zx::test_GroupToGroupFormTest
