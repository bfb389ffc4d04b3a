// The solo buss panels in a session loaded by the wired program, driven by touches: "View
// Solos" showing and hiding both, the SIP press that must be held, the solo formats, a solo
// format change that clears the inputs taking the solo buss, and the meters under SIP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Gangs.h"
#include "io/forms/SoloChannelForm.h"
#include "modules/InputModules.h"
#include "modules/SoloModule.h"
#include "platform/Input.h"
#include "platform/Timers.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SoloChannelFormTest {

namespace {

using Msgs = std::vector<std::string>;
using paneltest::Settle;
using paneltest::Tap;

class SoloChannelFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("solo.ses", 14);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void View(int32_t Value) { CommandList().Execute(SoloPanelCommandSection, ViewSolosSubID, 0, Value, true); }
    TSoloChannelForm& Panel(int32_t k) {
        if (!SoloChannelForm(k)) View(1);
        EXPECT_NE(SoloChannelForm(k), nullptr);
        return *SoloChannelForm(k);
    }
    static void Press(TSoloChannelForm& F, const TControl& C) { paneltest::Touch(F, C, TTouchAction::Down); }
    static void Let(TSoloChannelForm& F, const TControl& C) { paneltest::Touch(F, C, TTouchAction::Up); }
    // The warning shown last as "title|message", or empty; the pop-ups are closed.
    static std::string LastWarning() {
        const std::vector<std::string> shown = paneltest::TakePopups(true);
        return shown.empty() ? std::string() : shown.front();
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(SoloChannelFormTest, ViewSolosShowsAndHidesBothPanels) {
    struct tCase {
        int32_t Value;
        bool Visible;
    };
    for (const tCase& c : {tCase{-1, true}, tCase{-1, false}, tCase{1, true}, tCase{1, true}, tCase{2, false}, tCase{1, true},
                           tCase{0, false}}) {
        SCOPED_TRACE(c.Value);
        Passed.clear();
        View(c.Value);
        ASSERT_NE(SoloChannelForm(0), nullptr);
        ASSERT_NE(SoloChannelForm(1), nullptr);
        EXPECT_EQ(SoloChannelForm(0)->Visible(), c.Visible);
        EXPECT_EQ(SoloChannelForm(1)->Visible(), c.Visible);
        EXPECT_EQ(Passed, Msgs{"3200/0 0 " + std::to_string(c.Value)});
    }
    // The panels stand side by side on their solo busses.
    EXPECT_EQ(SoloChannelForm(1)->Left(), SoloChannelForm(0)->Left() + 400);
    EXPECT_EQ(SoloChannelForm(0)->Channel->DataRec.ID, 0x0B00);
    EXPECT_EQ(SoloChannelForm(1)->Channel->DataRec.ID, 0x0B01);
    // The second panel's close button hides both; the first panel has none.
    EXPECT_FALSE(SoloChannelForm(0)->CloseButton->Visible());
    View(1);
    SoloChannelForm(1)->SoloCloseButtonChange(SoloChannelForm(1)->CloseButton);
    EXPECT_FALSE(SoloChannelForm(0)->Visible());
}

TEST_F(SoloChannelFormTest, SIPMustBeHeldForTwoTicks) {
    TSoloChannelForm& f = Panel(0);
    tSoloModule& solo = *SoloModuleAt(0);
    ASSERT_NE(solo.SoloInPlaceControl, nullptr);
    // Released after one tick: a warning, SIP stays off.
    Press(f, *f.SIPButton);
    f.PopupTimer->Fire();
    Let(f, *f.SIPButton);
    Settle();
    EXPECT_EQ(solo.SoloInPlaceControl->OutputValue, 0);
    EXPECT_EQ(f.SIPButton->Value(), 0);
    EXPECT_EQ(LastWarning(), "Solo In Place|To enable Solo In Place, press and hold the SIP button");
    // Held for two ticks: SIP on, and the meters and "Mono" go.
    Press(f, *f.SIPButton);
    f.PopupTimer->Fire();
    f.PopupTimer->Fire();
    Let(f, *f.SIPButton);
    Settle();
    EXPECT_EQ(solo.SoloInPlaceControl->OutputValue, 1);
    EXPECT_EQ(f.SIPButton->Value(), 1);
    EXPECT_FALSE(f.PopupTimer->Enabled());
    f.SetMetersVisible();
    for (tVMeter32* m : f.Meters) EXPECT_FALSE(m->Visible());
    EXPECT_FALSE(f.SoloMonoButton->Visible());
    // A tap on the lit button switches it off.
    Tap(f, *f.SIPButton);
    Settle();
    EXPECT_EQ(solo.SoloInPlaceControl->OutputValue, 0);
    f.SetMetersVisible();
    EXPECT_TRUE(f.Meters[0]->Visible());
    EXPECT_TRUE(f.SoloMonoButton->Visible());
}

TEST_F(SoloChannelFormTest, ChangingTheSoloFormatClearsTheInputsTakingTheBuss) {
    TSoloChannelForm& f = Panel(0);
    tSoloModule& solo = *SoloModuleAt(0);
    Settle();
    ASSERT_EQ(SoloWidthOf(solo.SoloModeControl->OutputValue), 2);
    tChannel* input = Console()->FindGroup(ctInputs)->Items(0);
    auto* in = dynamic_cast<tInputModule*>(input->FindModule(mtInput, 0));
    ASSERT_TRUE(in && in->SourceRouteControl);
    const auto takeSolo = [&] {
        in->SourceRouteControl->SetFromSurfaceNow(false, BitsSingle(0x0B000000));
        Settle();
    };
    takeSolo();
    // Stereo again: nothing happens, no warning.
    Tap(f, *f.SoloStereoButton);
    Settle();
    EXPECT_EQ(SingleBits(in->SourceRouteControl->OutputValue), 0x0B000000);
    EXPECT_EQ(LastWarning(), "");
    // Under a lock that refuses, nothing changes.
    ControllerSettings().ConsoleLockState = 2;
    Tap(f, *f.SoloMonoButton);
    Settle();
    EXPECT_EQ(SingleBits(in->SourceRouteControl->OutputValue), 0x0B000000);
    EXPECT_EQ(f.SoloMonoButton->Value(), 0);
    EXPECT_EQ(f.SoloStereoButton->Value(), 1);
    ControllerSettings().ConsoleLockState = 0;
    Tap(f, *f.SoloMonoButton);
    Settle();
    EXPECT_EQ(solo.SoloModeControl->OutputValue, 1);
    EXPECT_EQ(SingleBits(in->SourceRouteControl->OutputValue), 0);
    EXPECT_EQ(LastWarning(), "Solo Mode changed|Any inputs using this solo signal have been cleared");
    EXPECT_EQ(f.SoloMonoButton->Value(), 1);
    EXPECT_EQ(f.SoloStereoButton->Value(), 0);
}

TEST_F(SoloChannelFormTest, TheDelayReadsWholeMillisecondsOnTheatreConsolesWithTheOption) {
    TSoloChannelForm& f = Panel(0);
    tSoloModule& solo = *SoloModuleAt(0);
    ASSERT_NE(solo.DelayControl, nullptr);
    solo.DelayControl->SetFromSurfaceNow(false, 0.0126f);
    Settle();
    ConsoleMapGlobals().TheatreFlag = true;
    ConsoleMapGlobals().ConsoleRec.LCDoptions |= 0x20;
    f.SwitchDelayWholeMilliseconds();
    EXPECT_EQ(f.SoloDelayReadout->Caption(), "13");
    EXPECT_EQ(f.SoloDelayUnitLabel->Caption(), "mS");
    EXPECT_FLOAT_EQ(f.SoloDelay->CurveMax(), 0.255f);
    // The curve change keeps the controller's value.
    Settle();
    EXPECT_FLOAT_EQ(solo.DelayControl->OutputValue, 0.0126f);
    ConsoleMapGlobals().ConsoleRec.LCDoptions &= static_cast<uint8_t>(~0x20);
    f.SwitchDelayWholeMilliseconds();
    EXPECT_FLOAT_EQ(f.SoloDelay->CurveMax(), 3.0f);
    ConsoleMapGlobals().TheatreFlag = false;
}

TEST_F(SoloChannelFormTest, DraggingATitleMovesBothPanelsSideBySide) {
    TSoloChannelForm& first = Panel(0);
    TSoloChannelForm& second = Panel(1);
    const TControl& title = *first.TitleLabel1;
    const int32_t x = title.Left() + 40, y = title.Top() + title.Height() / 2;
    const int32_t top = first.Top();
    SimulateTouch(first, TTouchAction::Down, x, y);
    SimulateTouch(first, TTouchAction::Move, x - 30, y + 20);
    SimulateTouch(first, TTouchAction::Up, x - 30, y + 20);
    EXPECT_EQ(first.Left(), 183 - 30);
    EXPECT_EQ(first.Top(), top + 20);
    EXPECT_EQ(second.Left(), first.Left() + 400);
    EXPECT_EQ(second.Top(), first.Top());
}

TEST_F(SoloChannelFormTest, SurroundFormatsFollowTheConsoleAndTheSoloBuss) {
    TSoloChannelForm& f = Panel(0);
    const int32_t M = Console()->MaxSurroundMode();
    const int32_t S = SoloModuleAt(0)->MaxSignals;
    EXPECT_EQ(f.SoloSurroundButton->Visible(), M > 2);
    EXPECT_EQ(f.LCRButton->Enabled(), M >= 3 && S >= 3);
    EXPECT_EQ(f.Surround51Button->Enabled(), M >= 6 && S >= 6);
    EXPECT_FALSE(f.Surround71Button->Enabled());
    EXPECT_FALSE(Panel(1).Surround71Button->Enabled());
}

} // namespace

} // namespace zx::test_SoloChannelFormTest
