// The monitor sources form, wired as the program is and driven by touches: new sources
// assigned to the button the form was opened for, assigning and unassigning, several sources
// deleted at once, renaming, and the monitoring panel's readout opening it.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ChannelServices.h"
#include "foundation/CommandManager.h"
#include "foundation/Globals_Formats.h"
#include "foundation/MonitorSources.h"
#include "foundation/SessionState.h"
#include "io/FeedNodeCommands.h"
#include "io/MonitorCommands.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/RoutingForm.h"
#include "io/forms/SourcesForm.h"
#include "io/forms/UpMixPresetsForm.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SourcesFormTest {

namespace {

using namespace zx::testing;
using Msgs = std::vector<std::string>;

class SourcesFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
        Links.RecordPassedOn(Passed);
    }
    void TearDown() override {
        if (ConfirmFormsGlobals().ConfirmForm) ConfirmFormsGlobals().ConfirmForm->Free();
        if (UpMixPresetsForm()) UpMixPresetsForm()->Free();
        if (MonitoringForm()) MonitoringForm()->Free();
        if (SourcesForm()) SourcesForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    TSourcesForm& Open() {
        TSourcesForm* f = SourcesFormCommand(1);
        EXPECT_NE(f, nullptr);
        f->SetBounds(0, 0, f->Width(), f->Height());
        return *f;
    }
    void TapOn(TForm& F, const TControl& C) {
        TapControl(F, C);
        Flush();
    }
    static std::string Row(const TSourcesForm& F, int32_t R) { return F.Grid->Cells(0, R) + "|" + F.Grid->Cells(1, R); }

    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(SourcesFormTest, ANewSourceTakesTheButtonTheFormWasOpenedForWhenNoneHasIt) {
    TSourcesForm& f = Open();
    f.SetSourceButton(4);
    EXPECT_EQ(f.ActiveRow, 0);
    TapOn(f, *f.NewButtons[4]);   // 5.1
    ASSERT_EQ(MonitorSources().Count(), 1);
    EXPECT_EQ(MonitorSources().Items(0)->AssignedButton, 4);
    EXPECT_EQ(f.ActiveRow, 1);
    EXPECT_EQ(Row(f, 1), "      4| (5.1)");
    EXPECT_TRUE(f.SignalButtons[5]->Visible());
    EXPECT_EQ(f.SignalButtons[3]->Caption(), "LFE");
    EXPECT_EQ(f.RouteReadouts[0]->Caption(), "none");
    // A second one stays unassigned.
    TapOn(f, *f.NewButtons[1]);
    ASSERT_EQ(MonitorSources().Count(), 2);
    EXPECT_EQ(MonitorSources().Items(1)->AssignedButton, 0);
    EXPECT_EQ(f.ActiveRow, 2);
    EXPECT_FALSE(f.SignalButtons[2]->Visible());
    EXPECT_EQ(Passed, (Msgs{"1601/1 0 6", "1601/3 0 4", "1601/1 1 2"}));
    // The form opened for button 4 again shows the source on it.
    f.SetSourceButton(4);
    EXPECT_EQ(f.ActiveRow, 1);
}

TEST_F(SourcesFormTest, AssignButtonsGiveAndTakeTheSourcesButton) {
    SourceCommand(scNewSource, 0, 2, false);
    SourceCommand(scNewSource, 1, 1, false);
    SourceCommand(scAssignSource, 0, 4, false);
    TSourcesForm& f = Open();
    f.SetActiveRow(2);
    TapOn(f, *f.AssignSourceButton);
    ASSERT_TRUE(f.AssignButtons[3]->Visible());
    // Two sources may share a button.
    TapOn(f, *f.AssignButtons[3]);
    EXPECT_EQ(MonitorSources().Items(1)->AssignedButton, 4);
    EXPECT_EQ(MonitorSources().Items(0)->AssignedButton, 4);
    EXPECT_EQ(f.AssignButtons[3]->Value(), 1);
    EXPECT_EQ(Row(f, 2), "      4| (Mo)");
    // Its own button again unassigns it.
    TapOn(f, *f.AssignButtons[3]);
    EXPECT_EQ(MonitorSources().Items(1)->AssignedButton, 0);
    EXPECT_EQ(Passed, (Msgs{"1601/3 1 4", "1601/3 1 0"}));
}

TEST_F(SourcesFormTest, SeveralSourcesAreDeletedAtOnceAndRenamingKeepsFifteenCharacters) {
    for (int32_t m : {1, 2, 3}) SourceCommand(scNewSource, 0, m, false);
    SourceRenameCommand(2, "Keep", false);
    TSourcesForm& f = Open();
    TapOn(f, *f.DeleteSourceButton);
    ASSERT_EQ(f.Action, sfDelete);
    f.SetSelectList(0, 1, false, true);
    // The confirm button sits in the selection panel.
    TPoint c = Centre(*f.SelectConfirmButton);
    for (const TControl* p = f.SelectConfirmButton->Parent(); p && p != &f; p = p->Parent()) c = {c.X + p->Left(), c.Y + p->Top()};
    Tap(f, c.X, c.Y);
    Flush();
    // The second is found again after the first went: both go, the third stays.
    ASSERT_EQ(MonitorSources().Count(), 1);
    EXPECT_EQ(MonitorSources().Items(0)->Name.str(), "Keep");
    EXPECT_EQ(Passed, (Msgs{"1601/9 0 0", "1601/9 0 0"}));
    EXPECT_EQ(f.Action, sfNone);

    Passed.clear();
    f.SetActiveRow(1);
    f.SourceNameLabel->SetCaption("Outside broadcast van");
    f.NameLabelChange(f.SourceNameLabel);
    EXPECT_EQ(MonitorSources().Items(0)->Name.str(), "Outside broadca");
    EXPECT_EQ(Row(f, 1), "|Outside broadca (Lc)");
    EXPECT_EQ(Passed, Msgs{"1601/2 0 \"Outside broadcast van\""});
}

TEST_F(SourcesFormTest, TheMonitoringPanelsReadoutOpensTheFormOnItsButton) {
    SourceCommand(scNewSource, 0, 2, false);
    SourceCommand(scNewSource, 1, 2, false);
    SourceCommand(scAssignSource, 1, 3, false);
    CommandList().Execute(MonitoringCommandSection, mcPanel, 0, 1, false);
    TMonitoringForm& panel = *MonitoringForm();
    panel.SetBounds(0, 0, panel.Width(), panel.Height());
    TapOn(panel, *panel.SourceReadouts[2]);
    ASSERT_NE(SourcesForm(), nullptr);
    EXPECT_EQ(SourcesForm()->SourceButton, 3);
    EXPECT_EQ(SourcesForm()->ActiveRow, 2);
}

// The "input" button opens the routing form on the shown leg: from the first signal a route
// ripples over consecutive sockets in the stem order (1: L, R, C, LFE, Sl, Sr on 5.1), from any
// other signal it routes that leg alone.
TEST_F(SourcesFormTest, TheInputRouteRipplesFromTheFirstSignalInStemOrderAndOtherSignalsRouteAlone) {
    SourceCommand(scNewSource, 0, 6, false);
    TSourcesForm& f = Open();
    f.SetActiveRow(1);
    TapOn(f, *f.SourceRoutingButton);
    ASSERT_NE(f.RoutingForm, nullptr);
    TRoutingForm& r = *f.RoutingForm;
    EXPECT_EQ(r.TitleLabel1->Caption(), "Monitoring Source Input Route");
    // Just right of the button, 28 pixels below the form's top.
    EXPECT_EQ(r.Left(), f.SourceRoutingButton->Left() + f.SourceRoutingButton->Width());
    EXPECT_EQ(r.Top(), 28);
    const auto offered = [&r] {
        std::string s;
        for (const tPXButton32* b : r.RippleButtons) s += b->Enabled() ? '1' : '0';
        return s;
    };
    // Preset to the remaining five legs; "10" and "12" need more than six.
    EXPECT_EQ(r.Routing.RippleCount, 5);
    EXPECT_EQ(offered(), "11111100");
    // Touches reach the window on top at the point: the routing form comes over the list
    // form for its own touches only.
    const auto over = [&r](bool Over) { r.SetBounds(Over ? 0 : 4000, 0, r.Width(), r.Height()); };
    over(true);
    TapOn(r, *r.RippleButtons[4]);
    ASSERT_EQ(r.Routing.RippleCount, 4);
    ASSERT_EQ(r.SurroundOrderButtons[1]->Value(), 1);
    TapOn(r, *r.PortButtons[1]);
    TapOn(r, *r.GroupButtons[0]);
    TapOn(r, *r.SignalButtons[0]);
    const auto sent = [](int32_t Leg, int32_t Route) { return "1601/4 " + std::to_string(Leg) + " " + std::to_string(Route); };
    EXPECT_EQ(Passed, (Msgs{sent(0, 0x1C000000), sent(2, 0x1C010000), sent(1, 0x1C020000), sent(5, 0x1C030000),
                            sent(3, 0x1C040000)}));
    const tAudioSource& source = *MonitorSources().AudioSource(0);
    EXPECT_EQ(source.Items(5)->SignalID, 0x1C030000);
    EXPECT_EQ(source.Items(4)->SignalID, 0);
    EXPECT_EQ(f.RouteReadouts[0]->Caption(), "0:Mic 1");

    // The centre's position (leg 1): no rippling, and fewer counts offered.
    Passed.clear();
    over(false);
    TapOn(f, *f.SignalButtons[2]);
    EXPECT_EQ(r.Routing.RippleCount, 0);
    EXPECT_EQ(offered(), "11110000");
    over(true);
    TapOn(r, *r.SignalButtons[7]);
    EXPECT_EQ(Passed, Msgs{sent(1, 0x1C070000)});
    EXPECT_EQ(source.Items(1)->SignalID, 0x1C070000);

    over(false);
    TapOn(f, *f.SourceRoutingButton);
    EXPECT_EQ(f.RoutingForm, nullptr);
}

// "default all" is refused without a source; with one it asks, then puts every leg back to
// its default feeds through the source commands. "presets" opens the presets form on the shown
// source and follows it to another one.
TEST_F(SourcesFormTest, DefaultAllAsksThenRestoresEveryLegAndThePresetsFollowTheShownSource) {
    SourceCommand(scNewSource, 0, 2, false);
    SourceCommand(scNewSource, 1, 6, false);
    TSourcesForm& f = Open();
    TapOn(f, *f.FeedsDefaultAllButton);
    EXPECT_EQ(ConfirmFormsGlobals().ConfirmForm, nullptr);
    EXPECT_EQ(f.FeedsDefaultAllButton->Value(), 0);

    f.SetActiveRow(2);
    tAudioSource& source = *MonitorSources().AudioSource(1);
    for (tFeedMatrix* leg : source) leg->Nodes.fill(0.5f);
    TapOn(f, *f.FeedsDefaultAllButton);
    tConfirmForm* ask = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(ask, nullptr);
    EXPECT_NE(ask->MessageMemo->Text().find("This will cancel any changes to speaker feeds for all signals,\r\n"
                                            "restoring default levels. Continue?"),
              std::string::npos);
    TapOn(*ask, *ask->YesButton);
    ASSERT_EQ(Passed.size(), 6u);
    for (int32_t leg = 0; leg < 6; ++leg) {
        EXPECT_EQ(Passed[static_cast<size_t>(leg)], "1601/12 " + std::to_string(65536 + leg) + " 0");
        EXPECT_EQ(source.Items(leg)->Nodes, tFeedMatrix(6, static_cast<uint8_t>(leg)).Nodes);
    }
    EXPECT_EQ(f.FeedsDefaultAllButton->Value(), 0);

    // A question left open goes when another source is shown.
    TapOn(f, *f.FeedsDefaultAllButton);
    ASSERT_NE(ConfirmFormsGlobals().ConfirmForm, nullptr);
    f.SetActiveRow(1);
    Flush();
    EXPECT_EQ(f.DefaultConfirmForm, nullptr);
    EXPECT_EQ(f.FeedsDefaultAllButton->Value(), 0);

    TapOn(f, *f.UpMixPresetsButton);
    ASSERT_NE(UpMixPresetsForm(), nullptr);
    EXPECT_EQ(UpMixPresetsForm()->CommandSource, 0);
    EXPECT_EQ(UpMixPresetsForm()->StereoMode, 2);
    EXPECT_EQ(f.UpMixPresetsButton->Value(), 1);
    f.SetActiveRow(2);
    EXPECT_EQ(UpMixPresetsForm()->CommandSource, 1);
    EXPECT_EQ(UpMixPresetsForm()->StereoMode, 6);
    TapOn(f, *f.UpMixPresetsButton);
    Flush();
    EXPECT_EQ(UpMixPresetsForm(), nullptr);
}

// The speaker feeds of the chosen leg: a feed button switches its node through the source
// commands, with "adjust levels" it is chosen for the trim knob, whose turn sets the node's
// gain at once; a node changed elsewhere shows; "default" restores the chosen node only.
TEST_F(SourcesFormTest, SpeakerFeedsSwitchAndTrimTheChosenLegsNodes) {
    SourceCommand(scNewSource, 0, 2, false);
    TSourcesForm& f = Open();
    f.SetActiveRow(1);
    const auto feed = [&f](int Mode, int Leg) { return f.FeedButtons[static_cast<size_t>(Mode - 1)][static_cast<size_t>(Leg)]; };
    const tAudioSource& source = *MonitorSources().AudioSource(0);
    EXPECT_EQ(feed(2, 0)->Caption(), "0dB");
    EXPECT_EQ(feed(2, 0)->Value(), 1);
    EXPECT_EQ(feed(2, 1)->Caption(), "OFF");
    EXPECT_EQ(feed(1, 0)->Caption(), "-6");

    TapOn(f, *feed(2, 1));
    EXPECT_EQ(Passed, Msgs{"1601/11 0 " + std::to_string((2 * 256 + 1) * 65536 + 1)});
    EXPECT_EQ(source.Items(0)->GetNodeGain(2, 1), 1.0f);
    EXPECT_EQ(feed(2, 1)->Caption(), "0dB");

    Passed.clear();
    TapOn(f, *f.AdjustLevelsButton);
    ASSERT_TRUE(f.AdjustGain->Visible());
    EXPECT_EQ(f.FeedDefaultsButton->Caption(), "default");
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.AdjustGain);
    TapOn(f, *feed(3, 1));
    EXPECT_EQ(Passed, Msgs{});
    EXPECT_EQ(f.CurrentFeedButton, feed(3, 1));
    EXPECT_NEAR(f.AdjustGain->CurveValue(), 0.0f, 0.1f);
    f.AdjustGain->SetCurveValue(-4.0f);
    f.AdjustGainChange(f.AdjustGain);
    const float gain = DBToLinear(f.AdjustGain->CurveValue() + LinearToDB(0.3981f));
    EXPECT_EQ(Passed, Msgs{"1601/13 " + std::to_string(3 * 256 + 1) + " " + std::to_string(std::bit_cast<int32_t>(gain))});
    EXPECT_EQ(source.Items(0)->GetNodeGain(3, 1), gain);

    // Elsewhere: LCRS S switched on shows.
    SourceNodeCommand(fncSwitchNode, 0, (4 * 256 + 3) * 65536 + 1, false);
    EXPECT_EQ(feed(4, 3)->Value(), 1);

    Passed.clear();
    TapOn(f, *f.FeedDefaultsButton);
    EXPECT_EQ(Passed, Msgs{"1601/12 0 " + std::to_string((3 * 256 + 1) * 65536)});
    EXPECT_EQ(source.Items(0)->GetNodeGain(3, 1), 0.3981f);
    EXPECT_EQ(source.Items(0)->GetNodeGain(2, 1), 1.0f);

    // The right leg's nodes.
    TapOn(f, *f.SignalButtons[1]);
    EXPECT_EQ(feed(2, 0)->Caption(), "OFF");
    EXPECT_EQ(feed(2, 1)->Caption(), "0dB");
}

// The encoder the level adjustment took is given back when the form closes, whichever way it
// closes.
TEST_F(SourcesFormTest, ClosingTheFormGivesTheTouchTurnEncoderBack) {
    SourceCommand(scNewSource, 0, 2, false);
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "close button" : "form command");
        TSourcesForm& f = Open();
        f.SetActiveRow(1);
        TapOn(f, *f.AdjustLevelsButton);
        ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.AdjustGain);
        if (button) TapOn(f, *f.CloseButton);
        else SourcesFormCommand(0);
        Flush();
        EXPECT_EQ(SourcesForm(), nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
    }
}

} // namespace

} // namespace zx::test_SourcesFormTest
