// The floating monitoring controls, wired as the program is and driven by touches: opened and
// closed by command 1609/0 and the monitoring panel's "floating controls" button with the
// option bit following, names following the source and speaker commands, buttons acting by the
// monitoring rules without the monitoring panel, and a drag kept inside the main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "io/MonitorCommands.h"
#include "io/forms/MonitoringForm.h"
#include "io/forms/MonitoringLabelsForm.h"
#include "modules/CRModule.h"
#include "tests/TestConsole.h"
#include "tests/ui/TouchTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MonitoringLabelsFormTest {

namespace {

using namespace zx::testing;
using Msgs = std::vector<std::string>;

class MonitoringLabelsFormTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        WireProgram();
        Session().Console = ::testsupport::NewConsole(::testsupport::ConsoleRecOf({.Inputs = {2}, .Groups = {0, 2}}));
        CR = dynamic_cast<tCRModule*>(Console()->FindChannelID(0x0800)->FindModule(mtCR, 0));
        ASSERT_NE(CR, nullptr);
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back("mirror " + std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void TearDown() override {
        if (MonitoringForm()) MonitoringForm()->Free();
        if (MonitoringLabelsForm()) MonitoringLabelsForm()->Free();
        Flush();
        TouchFixture::TearDown();
    }
    TMonitoringLabelsForm& Open() {
        CommandList().Execute(MonitoringLabelsCommandSection, MonitoringLabelsPanelSubID, 0, 1, false);
        Flush();
        EXPECT_NE(MonitoringLabelsForm(), nullptr);
        MonitoringLabelsForm()->SetBounds(100, 100, MonitoringLabelsForm()->Width(), MonitoringLabelsForm()->Height());
        return *MonitoringLabelsForm();
    }
    void TapOn(TForm& F, const TControl& C) {
        TapControl(F, C);
        Settle();
        Flush();
    }

    tCRModule* CR = nullptr;
    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(MonitoringLabelsFormTest, Command1609OpensClosesAndTogglesThePanelAndItsOptionBit) {
    struct tCase {
        int32_t Value;
        bool OpenBefore, OpenAfter;
    };
    const tCase cases[] = {{1, false, true},  {1, true, true},   {0, true, false}, {0, false, false},
                           {-1, false, true}, {-1, true, false}, {2, true, false}, {2, false, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Value << (c.OpenBefore ? " open" : " closed"));
        if (c.OpenBefore) Open();
        Passed.clear();
        CommandList().Execute(MonitoringLabelsCommandSection, MonitoringLabelsPanelSubID, 0, c.Value, true);
        Flush();
        EXPECT_EQ(MonitoringLabelsForm() != nullptr, c.OpenAfter);
        EXPECT_EQ(MonitoringLabelsGlobals().OptionOpen, c.OpenAfter);
        EXPECT_EQ(Passed, c.OpenBefore != c.OpenAfter ? Msgs{"mirror 1609/0 0 " + std::to_string(c.Value)} : Msgs{});
        if (MonitoringLabelsForm()) MonitoringLabelsForm()->Free();
        Flush();
        MonitoringLabelsGlobals().OptionOpen = false;
    }
    // The monitoring panel's "floating controls" button opens it and shows it open.
    CommandList().Execute(MonitoringCommandSection, mcPanel, 0, 1, false);
    TMonitoringForm& panel = *MonitoringForm();
    panel.SetBounds(0, 0, panel.Width(), panel.Height());
    TapOn(panel, *panel.FloatingMonitoringLabelsButton);
    EXPECT_NE(MonitoringLabelsForm(), nullptr);
    EXPECT_EQ(panel.FloatingMonitoringLabelsButton->Value(), 1);
}

TEST_F(MonitoringLabelsFormTest, ButtonsFollowTheMonitoringRulesAndNamesFollowTheCommands) {
    TMonitoringLabelsForm& f = Open();
    SourceCommand(scNewSource, 0, 2, false);
    SourceRenameCommand(0, "Desk", false);
    SourceCommand(scAssignSource, 0, 7, false);
    SpeakerCommand(spcNew, 0, 1, false);
    SpeakerCommand(spcAssign, 0, 3, false);
    EXPECT_EQ(f.SourceReadouts[6]->Caption(), "Desk");
    EXPECT_EQ(f.SpeakerLabels[2]->Caption(), "(Mo)");

    TapOn(f, *f.SourceButtons[6]);
    EXPECT_EQ(CR->SourceControls[7]->OutputValue, 1.0f);
    // No set on a: the button stays dark.
    TapOn(f, *f.SpeakerButtons[0]);
    EXPECT_EQ(f.SpeakerButtons[0]->Value(), 0);
    EXPECT_EQ(CR->SpeakerControls[0]->OutputValue, 0.0f);
    TapOn(f, *f.SpeakerButtons[2]);
    EXPECT_EQ(CR->SpeakerControls[2]->OutputValue, 1.0f);
    TapOn(f, *f.SpeakerDimSmallButton);
    EXPECT_EQ(CR->DimSwitchControl->OutputValue, 1.0f);
    // A change made elsewhere shows here.
    CR->SpeakerMuteControl->SetFromSurfaceNow(false, 1.0f);
    Settle();
    EXPECT_EQ(f.SpeakerMuteButton->Value(), 1);
}

TEST_F(MonitoringLabelsFormTest, ADraggedPanelStaysInsideTheMainWindow) {
    TMonitoringLabelsForm& f = Open();
    // Grab it by its caption strip, away from every control.
    const int32_t x = f.Width() - 4, y = 4;
    SimulateTouch(f, TTouchAction::Down, x, y, 1);
    EXPECT_TRUE(f.MouseMoving);
    SimulateTouch(f, TTouchAction::Move, x + 50, y + 20, 1);
    EXPECT_EQ(f.Left(), 150);
    EXPECT_EQ(f.Top(), 120);
    // Let go far past the right edge: pulled back inside.
    SimulateTouch(f, TTouchAction::Move, x + 5000, y + 20, 1);
    SimulateTouch(f, TTouchAction::Up, x + 5000, y + 20, 1);
    EXPECT_FALSE(f.MouseMoving);
    EXPECT_EQ(f.Left() + f.Width(), Main->ClientWidth());
    EXPECT_EQ(f.IniParameter, 0);
}

} // namespace

} // namespace zx::test_MonitoringLabelsFormTest
