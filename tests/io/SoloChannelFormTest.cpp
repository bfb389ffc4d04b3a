// The solo buss panels in a session loaded by the wired program, driven by touches: "View
// Solos" showing and hiding both, the SIP press that must be held, the solo formats, a solo
// format change that clears the inputs taking the solo buss, and the meters under SIP.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ControllerTexts.h"
#include "foundation/Gangs.h"
#include "io/forms/SoloChannelForm.h"
#include "io/forms/OvraSoloForm.h"
#include "io/forms/SoloMatrixForm.h"
#include "modules/FaderModule.h"
#include "modules/InputModules.h"
#include "modules/ModuleSurfaceCalls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/FloatingMeter.h"
#include "surfaces/SurfaceObjects.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/ChannelListFrame.h"
#include "modules/SoloModule.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "platform/Timers.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"
#include "foundation/LiveSecurity.h"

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
    // The second panel stands past this test's main form: it is brought where touches reach.
    static TSoloChannelForm& InReach(TSoloChannelForm& F) {
        F.SetBounds(183, 52, F.Width(), F.Height());
        F.BringToFront();
        return F;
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

// The solo lists go with their session: a load closes the panels and frees the replaced
// session's lists, and the panels opened again hear the loaded session's solo in place.
TEST_F(SoloChannelFormTest, PanelsOpenedAfterALoadHearTheLoadedSessionsSoloInPlace) {
    Panel(0);
    const std::weak_ptr<const void> replaced = SoloInPlaceChanged().Lifetime();
    ASSERT_EQ(SoloInPlaceChanged().Count(), 2u);
    Form->LoadSession(Folder + "/solo.ses");
    Settle();
    EXPECT_TRUE(replaced.expired());
    EXPECT_TRUE(SoloInPlaceChanged().Empty());
    TSoloChannelForm& f = Panel(0);
    EXPECT_EQ(SoloInPlaceChanged().Count(), 2u);
    SoloModuleAt(0)->SoloInPlaceControl->SetFromSurfaceNow(false, 1);
    Settle();
    EXPECT_FALSE(f.Meters[0]->Visible());
    EXPECT_FALSE(f.SoloMonoButton->Visible());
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


TEST_F(SoloChannelFormTest, TheAutoSoloListFollowsTheFadersAndClearAllTakesThisBussOut) {
    // Auto solo (12/17) bit 0 lists a channel for solo 1, bit 1 for solo 2, as its solo choice
    // (12/11) allows.
    tConsole& console = *Console();
    tChannel* a = console.FindGroup(ctInputs)->Items(0);
    tChannel* b = console.FindGroup(ctInputs)->Items(1);
    const auto safeOf = [](tChannel* ch) { return dynamic_cast<tFaderModule*>(ch->FindModule(mtFader, 0))->SoloSafeControl; };
    ASSERT_TRUE(safeOf(a) && safeOf(b));
    // Channel a takes both solo busses (choice 2), b the first (choice 0).
    dynamic_cast<tFaderModule*>(a->FindModule(mtFader, 0))->SoloChoiceControl->SetFromSurfaceNow(false, 2);
    // Listed before the panels exist: the panels start with it.
    safeOf(a)->SetFromSurfaceNow(false, 3);
    Settle();
    TSoloChannelForm& first = Panel(0);
    TSoloChannelForm& second = Panel(1);
    safeOf(b)->SetFromSurfaceNow(false, 1);
    Settle();
    const auto listed = [](int32_t k) {
        std::vector<uint16_t> ids;
        for (tChannel* ch : ModuleSurfaceCalls().AutoSoloListChannels(*SoloModuleAt(k))) ids.push_back(ch->DataRec.ID);
        return ids;
    };
    EXPECT_TRUE(ModuleSurfaceCalls().HasAutoSoloList(*SoloModuleAt(0)));
    EXPECT_EQ(listed(0), (std::vector<uint16_t>{a->DataRec.ID, b->DataRec.ID}));
    EXPECT_EQ(listed(1), (std::vector<uint16_t>{a->DataRec.ID}));
    EXPECT_EQ(first.ChannelListFrame->ListedChannels.Count(), 2);
    EXPECT_EQ(second.ChannelListFrame->ListedChannels.Count(), 1);
    // Under a lock that refuses the solo mode nothing is cleared.
    ControllerSettings().ConsoleLockState = 2;
    Tap(first, *first.ClearSafesButton);
    Settle();
    EXPECT_EQ(safeOf(a)->OutputValue, 3);
    EXPECT_EQ(listed(0).size(), 2u);
    EXPECT_EQ(first.ClearSafesButton->Value(), 0);
    ControllerSettings().ConsoleLockState = 0;
    // Clear All on solo 1 takes bit 0 only; solo 2 keeps its listing.
    Tap(first, *first.ClearSafesButton);
    Settle();
    EXPECT_EQ(safeOf(a)->OutputValue, 2);
    EXPECT_EQ(safeOf(b)->OutputValue, 0);
    EXPECT_TRUE(listed(0).empty());
    EXPECT_EQ(listed(1), (std::vector<uint16_t>{a->DataRec.ID}));
    EXPECT_EQ(first.ClearSafesButton->Value(), 0);
    Tap(InReach(second), *second.ClearSafesButton);
    Settle();
    EXPECT_EQ(safeOf(a)->OutputValue, 0);
    EXPECT_TRUE(listed(1).empty());
}

TEST_F(SoloChannelFormTest, AssignButtonsPutTheSoloLevelOnTheMasterFaderOrTheSpeakerVolume) {
    TSoloChannelForm& f = Panel(0);
    TSoloChannelForm& other = Panel(1);
    tBankLayoutRec& upper = Session().ConsoleLayout.Layout(0);
    if (upper.CurrentBank[upper.CurrentLayer] == 0) upper.CurrentBank[upper.CurrentLayer] = 1;
    auto& slots = Session().ConsoleLayout.MasterFaderChannelIDs;
    slots = {};
    EXPECT_TRUE(f.AssignMasterFaderButton->Visible());
    EXPECT_TRUE(f.AssignSpeakerVolumeButton->Visible());
    EXPECT_FALSE(f.AssignUpperLButton->Visible());
    struct tStep {
        const char* What;
        tPXButton32* Button;
        std::array<uint16_t, 4> Slots;
        int32_t MasterFader, SpeakerVolume;
    };
    const tStep steps[] = {
        {"master fader", f.AssignMasterFaderButton, {0, 0, 0x0B00, 0}, 1, 0},
        // The speaker volume takes the level from the master fader.
        {"speaker volume", f.AssignSpeakerVolumeButton, {0, 0, 0, 0x0B00}, 0, 1},
        {"speaker volume off", f.AssignSpeakerVolumeButton, {0, 0, 0, 0}, 0, 0},
        // Solo 2 on the master fader leaves solo 1's buttons off.
        {"solo 2 on the master fader", other.AssignMasterFaderButton, {0, 0, 0x0B01, 0}, 0, 0},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.What);
        Tap(s.Button == other.AssignMasterFaderButton ? InReach(other) : InReach(f), *s.Button);
        Settle();
        EXPECT_EQ(slots, s.Slots);
        EXPECT_EQ(f.AssignMasterFaderButton->Value(), s.MasterFader);
        EXPECT_EQ(f.AssignMasterLevelButton->Value(), s.MasterFader);
        EXPECT_EQ(f.AssignSpeakerVolumeButton->Value(), s.SpeakerVolume);
    }
    EXPECT_EQ(other.AssignMasterFaderButton->Value(), 1);
    // Assignments made elsewhere (a bank edit, a macro, a peer) show on the buttons.
    const int32_t address = tFaderBanks::SlotAddress(0, upper.CurrentLayer, upper.CurrentBank[upper.CurrentLayer]);
    CommandList().Execute(FaderBanksCommandSection, fbAssignFader, address, 0x0B000000 | 1 << 14, false);
    EXPECT_EQ(slots, (std::array<uint16_t, 4>{0, 0, 0x0B01, 0x0B00}));
    EXPECT_EQ(f.AssignSpeakerVolumeButton->Value(), 1);
    CommandList().Execute(FaderBanksCommandSection, fbUnassignFader, tFaderBanks::SlotAddress(0, 0, 0), 14, false);
    EXPECT_EQ(f.AssignSpeakerVolumeButton->Value(), 0);
    // Live security of the section refuses: a warning, nothing assigned, the button reset.
    ControllerSettings().ConsoleLockState = 1;
    LiveSecurityState().Sections |= 1u << 2;
    (void)LastWarning();
    Tap(InReach(f), *f.AssignSpeakerVolumeButton);
    Settle();
    EXPECT_EQ(slots, (std::array<uint16_t, 4>{0, 0, 0x0B01, 0}));
    EXPECT_EQ(f.AssignSpeakerVolumeButton->Value(), 0);
    EXPECT_NE(LastWarning(), "");
    ControllerSettings().ConsoleLockState = 0;
    LiveSecurityState().Sections = 0;
}

TEST_F(SoloChannelFormTest, FloatingMetersOpenAndCloseTheSoloBussMeter) {
    TSoloChannelForm& f = Panel(1);
    tChannel& solo = *f.Channel;
    solo.DataRec.FloatingMeterView = 0;
    f.SetFloatingMetersButton();
    EXPECT_EQ(f.FloatingSoloMetersButton->Value(), 0);
    Passed.clear();
    Tap(f, *f.FloatingSoloMetersButton);
    Settle();
    EXPECT_GE(solo.DataRec.FloatingMeterView, 64);
    EXPECT_EQ(f.FloatingSoloMetersButton->Value(), 1);
    Tap(f, *f.FloatingSoloMetersButton);
    Settle();
    EXPECT_LT(solo.DataRec.FloatingMeterView, 64);
    EXPECT_EQ(f.FloatingSoloMetersButton->Value(), 0);
    // Not passed on to the mirrored consoles.
    EXPECT_TRUE(Passed.empty());
    // Opened and removed elsewhere (the meter's own screen, a macro): the button follows.
    CommandList().Execute(FloatingMeterCommandSection, fmAddMeter, solo.DataRec.ID, 1, false);
    EXPECT_EQ(f.FloatingSoloMetersButton->Value(), 1);
    CommandList().Execute(FloatingMeterCommandSection, fmDeleteMeter, solo.DataRec.ID, 1, false);
    EXPECT_EQ(f.FloatingSoloMetersButton->Value(), 0);
}


TEST_F(SoloChannelFormTest, TheMasterSectionsSoloKeysDriveTheirBussesPanel) {
    tSurface& s = AddSurface(std::make_unique<tSurface>(1, true));
    tMasterSection* m = s.MasterSection();
    ASSERT_NE(m, nullptr);
    TSoloChannelForm& first = Panel(0);
    TSoloChannelForm& second = Panel(1);
    Settle();
    // Solo 2's AFL key and trim rotary reach the second panel; SIP is solo 1's.
    const float afl = SoloModuleAt(1)->SoloAFLControl->OutputValue;
    tSurfaceAssigner::SimulateSwitch(m->GetSoloAFLSwitch(1));
    Settle();
    EXPECT_NE(SoloModuleAt(1)->SoloAFLControl->OutputValue, afl);
    EXPECT_EQ(SoloModuleAt(0)->SoloAFLControl->OutputValue, afl);
    EXPECT_EQ(m->GetSoloTrimRotary(1)->Bound<TControl>(), second.SoloTrim);
    EXPECT_EQ(m->GetSoloTrimRotary(0)->Bound<TControl>(), first.SoloTrim);
    EXPECT_EQ(m->GetSoloInPlaceSwitch()->Indicator(), first.SIPButton);
    EXPECT_EQ(m->GetSoloSingleSwitch(1)->Indicator(), second.SoloSingleButton);
    EXPECT_EQ(m->GetSoloClearSwitch(0)->Indicator(), first.SoloClearButton);
    // The solo LED follows the clear button.
    tSurfaceLed* led = m->GetSoloLed(1);
    ASSERT_NE(led, nullptr);
    second.SoloClearButton->SetValue(1);
    EXPECT_NE(led->Brightness(), 0);
    second.SoloClearButton->SetValue(0);
    EXPECT_EQ(led->Brightness(), 0);
    // Without a channel both busses' keys are let go.
    tChannel* channel = first.Channel;
    first.SetChannel(nullptr);
    EXPECT_EQ(m->GetSoloAFLSwitch(1)->Indicator(), nullptr);
    EXPECT_EQ(m->GetSoloInPlaceSwitch()->Indicator(), nullptr);
    EXPECT_EQ(m->GetSoloTrimRotary(0)->Bound<TControl>(), nullptr);
    first.SetChannel(channel);
    EXPECT_EQ(m->GetSoloAFLSwitch(0)->Indicator(), first.AFLRoundButton);
    Surfaces().clear();
}


TEST_F(SoloChannelFormTest, OnBroadcastConsolesTheFirstPanelOpensAndClosesTheUpDownMix) {
    ConsoleMapGlobals().BroadcastFlag = true;
    TSoloChannelForm& first = Panel(0);
    TSoloChannelForm& second = Panel(1);
    ConsoleMapGlobals().BroadcastFlag = false;
    EXPECT_TRUE(first.SoloMixButton->Visible());
    EXPECT_FALSE(second.SoloMixButton->Visible());
    // "Use LCD Button" needs the dual AFL/PFL option as well.
    EXPECT_FALSE(first.DualSoloLCDButton->Visible());
    ConsoleMapGlobals().BroadcastFlag = true;
    ConsoleMapGlobals().ConsoleRec.ExtraOptions |= 0x08;
    first.SetDualSoloButton();
    EXPECT_TRUE(first.DualSoloLCDButton->Visible());
    ConsoleMapGlobals().ConsoleRec.ExtraOptions &= static_cast<uint8_t>(~0x08);
    ConsoleMapGlobals().BroadcastFlag = false;
    first.SetDualSoloButton();
    EXPECT_FALSE(first.DualSoloLCDButton->Visible());
    // Broadcast consoles have no master-fader assignment here.
    EXPECT_FALSE(first.AssignMasterFaderButton->Visible());
    EXPECT_FALSE(first.AssignLevelLabel->Visible());
    Tap(first, *first.SoloMixButton);
    ASSERT_NE(SoloMatrixFormGlobals().Form, nullptr);
    EXPECT_TRUE(SoloMatrixFormGlobals().Form->Visible());
    EXPECT_EQ(first.SoloMixButton->Value(), 1);
    Tap(first, *first.SoloMixButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(SoloMatrixFormGlobals().Form, nullptr);
    EXPECT_EQ(first.SoloMixButton->Value(), 0);
    // Closed from the form itself, or with the panels hidden: the button goes off.
    Tap(first, *first.SoloMixButton);
    ASSERT_NE(SoloMatrixFormGlobals().Form, nullptr);
    SoloMatrixFormGlobals().Form->Close();
    MainThreadQueue().Drain();
    EXPECT_EQ(first.SoloMixButton->Value(), 0);
    Tap(first, *first.SoloMixButton);
    View(0);
    MainThreadQueue().Drain();
    EXPECT_EQ(SoloMatrixFormGlobals().Form, nullptr);
    EXPECT_EQ(first.SoloMixButton->Value(), 0);
}


TEST_F(SoloChannelFormTest, OvraSoloSwitchedOnElsewhereOpensItsPanelOnce) {
    Panel(0);
    Settle();
    tSoloModule& solo = *SoloModuleAt(1);
    ASSERT_TRUE(solo.OvraSoloRouteControl && solo.OvraSoloOnControl);
    const auto ovra = [&](int32_t Route, float On) {
        solo.OvraSoloRouteControl->SetFromSurfaceNow(false, BitsSingle(Route << 16));
        solo.OvraSoloOnControl->SetFromSurfaceNow(false, On);
        Settle();
    };
    Passed.clear();
    ovra(0x0502, 1);
    ASSERT_NE(OvraSoloForm(1), nullptr);
    EXPECT_EQ(OvraSoloForm(0), nullptr);
    EXPECT_EQ(Passed, Msgs{"3201/0 1 1"});
    // The panel's Ovra solo button names the buss.
    EXPECT_EQ(SoloChannelForm(1)->OvraSoloButton->Caption(), Console()->FindChannelID(0x0502)->DataRec.Title.str());
    EXPECT_EQ(SoloChannelForm(0)->OvraSoloButton->Caption(), "None");
    // Closed while on: another buss chosen elsewhere does not open it again.
    CommandList().Execute(OvraSoloCommandSection, 0, 1, 0, false);
    MainThreadQueue().Drain();
    ASSERT_EQ(OvraSoloForm(1), nullptr);
    ovra(0x0503, 1);
    EXPECT_EQ(OvraSoloForm(1), nullptr);
    // Off, then on again: it opens.
    ovra(0x0503, 0);
    EXPECT_EQ(OvraSoloForm(1), nullptr);
    ovra(0x0503, 1);
    EXPECT_NE(OvraSoloForm(1), nullptr);
}


TEST_F(SoloChannelFormTest, TheKeypadButtonTypesTheDelayInItsUnit) {
    TSoloChannelForm& f = Panel(0);
    tController& delay = *SoloModuleAt(0)->DelayControl;
    Settle();
    const auto type = [&](const std::string& Text, uint16_t EndKey) {
        Tap(f, *f.NumKeyboardButton);
        ASSERT_NE(f.SoloDelayReadout->Editor, nullptr);
        tPXEdit32& ed = *f.SoloDelayReadout->Editor;
        EXPECT_TRUE(ed.Font().Style() & fsBold);
        for (int32_t i = 0; i < 8; ++i) SimulateKey(ed, VK_BACK);
        for (char ch : Text) SimulateKey(ed, ch == '.' ? 0xBE : static_cast<uint16_t>(ch), ch);
        SimulateKey(ed, EndKey);
        Application().ProcessMessages();
        Settle();
        EXPECT_EQ(f.SoloDelayReadout->Editor, nullptr);
    };
    // The readout shows milliseconds for a delay of 5 ms; a number typed is in that unit.
    delay.SetFromSurfaceNow(false, 0.005f);
    Settle();
    f.ShowDelayReadout();
    EXPECT_EQ(f.SoloDelayUnitLabel->Caption(), "mS");
    type("12.6", VK_RETURN);
    EXPECT_FLOAT_EQ(delay.OutputValue, 0.0126f);
    EXPECT_EQ(f.SoloDelayReadout->Caption(), "12.6");
    EXPECT_FALSE(f.SoloDelayReadout->Font().Style() & fsBold);
    // Kept within the rotary's range; no number, or Escape, changes nothing.
    type("9000", VK_RETURN);
    EXPECT_FLOAT_EQ(delay.OutputValue, f.SoloDelay->CurveMax());
    type("5", VK_ESCAPE);
    EXPECT_FLOAT_EQ(delay.OutputValue, f.SoloDelay->CurveMax());
    type("x", VK_RETURN);
    EXPECT_FLOAT_EQ(delay.OutputValue, f.SoloDelay->CurveMax());
    // A lock that refuses the delay opens no editor.
    ControllerSettings().ConsoleLockState = 2;
    Tap(f, *f.NumKeyboardButton);
    EXPECT_EQ(f.SoloDelayReadout->Editor, nullptr);
    ControllerSettings().ConsoleLockState = 0;
    (void)LastWarning();
}


TEST_F(SoloChannelFormTest, TouchingTheDelayOrLevelHandsItTheTouchTurnEncoder) {
    TSoloChannelForm& f = Panel(0);
    Press(f, *f.SoloDelay);
    Let(f, *f.SoloDelay);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.SoloDelay);
    Press(f, *f.SoloLevel);
    Let(f, *f.SoloLevel);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.SoloLevel);
    // Hidden panels let it go.
    View(0);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
}


TEST_F(SoloChannelFormTest, TheRouteButtonsShowTheRoutesOfTheSoloBuss) {
    TSoloChannelForm& f = Panel(0);
    Settle();
    for (tPXButton32* b : {f.DirectRoutingButton, f.InsertSendRoutingButton, f.InsertReturnRoutingButton})
        EXPECT_EQ(b->Caption(), "None") << b->Name();
    // The session's no-solo source is the master.
    const tController& noSolo = *SoloModuleAt(0)->NoSoloSourceControl;
    EXPECT_EQ(f.NoSoloInputButton->Caption(), GetStringValue(noSolo, true, noSolo.OutputValue).str());
    EXPECT_EQ(f.NoSoloInputButton->Caption(), "Master L");
    tController* ret = f.Channel->FindController(8, 0, 0);
    ASSERT_NE(ret, nullptr);
    ret->SetFromSurfaceNow(false, BitsSingle(0x1C000000));
    Settle();
    EXPECT_EQ(f.InsertReturnRoutingButton->Caption(), GetStringValue(*ret, true, ret->OutputValue).str());
    EXPECT_NE(f.InsertReturnRoutingButton->Caption(), "None");
    ret->SetFromSurfaceNow(false, 0);
    Settle();
    EXPECT_EQ(f.InsertReturnRoutingButton->Caption(), "None");
}

} // namespace

} // namespace zx::test_SoloChannelFormTest
