// The surface forms as the program is wired: made when a console session's first changes are
// processed (never by the converter's load), their keys bound to the surface's keys, which a
// surface emulator on 127.0.0.1 presses (channel section 1 on port 1, the centre section on
// port 3); clicks on the forms' keys; the centre keys taken over by another surface; aux rows
// handed back; the session close and the countdown; the smart keys and their bank keys (the
// master unit on port 0).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/SessionState.h"
#include "foundation/SurfaceCalls.h"
#include "macros/MacroData.h"
#include "macros/MacroCommands.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "session/ConsoleSession.h"
#include "session/Restructure.h"
#include "session/SessionStructure.h"
#include "snapshots/forms/SnapshotsForm.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceBankLCDs.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/SurfaceLCDImages.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "surfaces/forms/MacroLabels.h"
#include "surfaces/forms/SurfaceKeys.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/surfaces/SurfaceEmulatorSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/StripFormCallsDouble.h"
#include "ui/Indicators32.h"
#include "ui/SurfaceLayerUnit.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceFormKeysWiredTest {

namespace {

void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    MainThreadQueue().Drain();
}

class SurfaceFormKeys : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        ASSERT_TRUE(Master.Connect(0));
        ASSERT_TRUE(Unit.Connect(1));
        ASSERT_TRUE(Centre.Connect(3));
        S = &AddSurface(std::make_unique<tSurface>(3, true));
        S->AYTTimerCount = 100000;   // no keep-alive in between
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t Section, uint16_t SubID, int32_t Index, bool,
                                                   int32_t Value) {
            Sent.push_back(std::to_string(Section) + "/" + std::to_string(SubID) + " " + std::to_string(Index) + " " +
                           std::to_string(Value));
        };
    }
    void TearDown() override {
        Surfaces().clear();
        Master.Disconnect();
        Unit.Disconnect();
        Centre.Disconnect();
        MainFormFixture::TearDown();
    }
    // The running console's load; its first dry run of changes binds the surfaces.
    void StartConsole() {
        // Written first: writing a session leaves no running session. The converter's load
        // gives the console its type; the console's own load then starts a session on it.
        File = WriteSession("keys.ses", 14);
        MakeForm().LoadSession(File);
        Settle();
        ASSERT_EQ(SurfaceFormOf(1), nullptr);
        ASSERT_EQ(LoadConsoleSession(File), 0);
        Settle();
        Master.Drain();
        Unit.Drain();
        Centre.Drain();
        Sent.clear();
    }
    static TSurfaceForm& FormOf(int32_t Surface) {
        TSurfaceForm* f = SurfaceFormOf(Surface);
        EXPECT_NE(f, nullptr) << Surface;
        return *f;
    }
    tChannelSection& Section(int32_t N) const { return *S->GetChannelSection(N); }
    // The channel undo key of section 1 (68 on the processing port), down and up.
    void PressUndo() {
        Unit.UnitSends(*S, "04 35 44 01 7e");
        Unit.UnitSends(*S, "04 35 44 00 7d");
        Settle();
    }
    // Input 1 shown on screen 1's EQ panel, the channel its undo key acts on.
    tChannel* ShowInput1OnScreen1() {
        tChannel* ch = Console()->FindChannelID(0x0100);
        EXPECT_TRUE(ch && ch->UndoControl);
        if (!ch || !ch->UndoControl) return nullptr;
        auto* eq = CreateForm<TChannelForm>(Form);
        RegisterScreenForm(ChannelFormGlobals().Screens[1].EQForm, eq);
        eq->Show();
        eq->SetChannel(ch);
        return ch;
    }
    static tController* FaderOf(tChannel& Ch) { return Ch.FindController(12, 0, 33); }
    // Input 1 shown on screen 1 with its fader set to Value: the channel, null if either is missing.
    tChannel* ShowInput1AtLevel(float Value, tController*& Fader) {
        tChannel* ch = ShowInput1OnScreen1();
        Fader = ch ? FaderOf(*ch) : nullptr;
        EXPECT_NE(Fader, nullptr);
        if (!Fader) return nullptr;
        Fader->SetFromSnapshot(true, Value);
        Settle();
        return ch;
    }
    // Input 1's fader edited from -10 to -20 and undone: screen 1 keeps both states, and a
    // press that finds the undo off would go back to -20.
    void UndoOnceOnScreen1() {
        tController* fader = nullptr;
        tChannel* ch = ShowInput1AtLevel(-10, fader);
        ASSERT_NE(ch, nullptr);
        ResetProcessingUndo(1, ch, false);
        fader->SetFromSnapshot(true, -20);
        Settle();
        ArmProcessingUndo(1, ch, false);
        PressUndo();
        ASSERT_FLOAT_EQ(fader->OutputValue, -10);
        ASSERT_EQ(ch->UndoControl->OutputValue, 0);
        const tUndoPresets* presets = FindUndoPresets(1);
        ASSERT_TRUE(presets && (*presets)[0] && (*presets)[1]);
    }
    // The new console's input 1 at -30, its undo off: the key leaves it as it is.
    void ExpectTheUndoKeyLeavesTheNewChannel() {
        tController* fader = nullptr;
        tChannel* ch = ShowInput1AtLevel(-30, fader);
        ASSERT_NE(ch, nullptr);
        ASSERT_EQ(ch->UndoControl->OutputValue, 0);
        PressUndo();
        EXPECT_FLOAT_EQ(fader->OutputValue, -30);
        EXPECT_EQ(ch->UndoControl->OutputValue, 0);
        for (int32_t s = 0; s < ChannelFormScreens; ++s) {
            const tUndoPresets* presets = FindUndoPresets(s);
            for (size_t i = 0; presets && i < presets->size(); ++i) EXPECT_EQ((*presets)[i], nullptr) << s;
        }
    }
    // A click on the form's key.
    static void Tap(TSurfaceForm& F, tPXButton32* B) {
        F.Show();
        SimulateMouse(*B, TMouseAction::Down, mbLeft, B->Width() / 2, B->Height() / 2);
        SimulateMouse(*B, TMouseAction::Up, mbLeft, B->Width() / 2, B->Height() / 2);
        MainThreadQueue().Drain();
    }

    testsupport::tSurfaceEmulator Master, Unit, Centre;
    testsupport::tLinkCallsDouble Links;
    tSurface* S = nullptr;
    std::vector<std::string> Sent;
    std::string File;
};

using tKey = tSurfaceSwitch* (tChannelSection::*)() const;

TEST_F(SurfaceFormKeys, TheConvertersLoadMakesNoSurfaceForms) {
    MakeForm().LoadSession(WriteSession("converted.ses", 14));
    ASSERT_NE(Console(), nullptr);
    const int32_t banks = ChannelBanks()->Count();
    Settle();
    for (int32_t s = 0; s <= 3; ++s) EXPECT_EQ(SurfaceFormOf(s), nullptr) << s;
    // Nor a bank record behind an empty bank key.
    EXPECT_EQ(ChannelBanks()->Count(), banks);
}

TEST_F(SurfaceFormKeys, ASessionStartMakesTheSurfaceFormsAndBindsTheSurfaceKeysToThem) {
    StartConsole();
    for (int32_t s = 0; s <= 3; ++s) {
        SCOPED_TRACE(s);
        const TSurfaceForm& f = FormOf(s);
        EXPECT_EQ(f.Owner(), Form);
        EXPECT_EQ(f.SurfaceNumber, s);
        EXPECT_EQ(FaderFunctionState().FaderFunction[static_cast<size_t>(s)], ffSolo);
        EXPECT_EQ(FaderFunctionState().SavedFunction[static_cast<size_t>(s)], ffSolo);
    }
    struct tBinding {
        const char* Name;
        tKey Key;
        tPXButton32* TSurfaceForm::*Button;
    };
    const tBinding bindings[] = {
        {"2nd function", &tChannelSection::GetSecondFunctionSwitch, &TSurfaceForm::Function2Button},
        {"Option/All", &tChannelSection::GetOptionAllSwitch, &TSurfaceForm::OptionButton},
        {"screen assign", &tChannelSection::GetScreenAssignSwitch, &TSurfaceForm::ScreenAssignButton},
        {"channel undo", &tChannelSection::GetChannelUndoSwitch, &TSurfaceForm::SurfaceUndoButton},
        {"scroll up", &tChannelSection::GetScrollUpSwitch, &TSurfaceForm::ScrollUpButton},
        {"scroll down", &tChannelSection::GetScrollDownSwitch, &TSurfaceForm::ScrollDownButton},
        {"scroll left", &tChannelSection::GetScrollLeftSwitch, &TSurfaceForm::ScrollLeftButton},
        {"scroll right", &tChannelSection::GetScrollRightSwitch, &TSurfaceForm::ScrollRightButton},
        {"LCD function", &tChannelSection::GetLCDFunctionSwitch, &TSurfaceForm::LCDfunctionButton},
    };
    for (int32_t n : {1, 2, 3}) {
        for (const tBinding& b : bindings) {
            SCOPED_TRACE(std::to_string(n) + " " + b.Name);
            EXPECT_EQ((Section(n).*b.Key)()->Indicator(), FormOf(n).*b.Button);
        }
        EXPECT_EQ(Section(n).GetAuxRowSwitch(0)->Indicator(), FormOf(n).AuxRow1Button);
        EXPECT_EQ(Section(n).GetAuxRowSwitch(1)->Indicator(), FormOf(n).AuxRow2Button);
        // The screen keys glow dimly; the master-screen key is lit.
        EXPECT_EQ(Section(n).GetScreenAssignSwitch()->Led()->Brightness(), 1);
        EXPECT_EQ(Section(n).GetMasterScreenSwitch()->Led()->Brightness(), 15);
    }
    // The master side: only the master section's screen key, and its bank keys.
    tMasterSection& m = *S->MasterSection();
    EXPECT_EQ(m.GetScreenAssignSwitch()->Indicator(), FormOf(0).ScreenAssignButton);
    EXPECT_EQ(m.GetScreenAssignSwitch()->Led()->Brightness(), 1);
    // The macro bank keys light the shown smart-key bank.
    for (int32_t b = 0; b < m.GetMacroBankCount(); ++b)
        EXPECT_EQ(m.GetMacroBankSwitch(b)->Led()->Brightness(), b == 0 ? 15 : 0) << b;
    for (int32_t n = 1; n <= m.GetBankCount(); ++n) EXPECT_EQ(m.GetBankSwitch(n - 1)->Indicator(), FormOf(0).BankButtons[n - 1]);
    // Each surface shows its current bank.
    for (int32_t s = 1; s <= 3; ++s) {
        const tBankLayoutRec& layout = Session().ConsoleLayout.Layout(s);
        const int32_t bank = layout.CurrentBank[layout.CurrentLayer];
        EXPECT_EQ(FormOf(s).CurrentLayerForm,
                  FormOf(s).LayerForms[layout.CurrentLayer][static_cast<size_t>(bank >= 1 && bank <= 6 ? bank - 1 : 0)])
            << s;
    }
}

// Keys pressed on channel section 1 act through the surface form's keys and their commands,
// which go on to the mirrored consoles.
TEST_F(SurfaceFormKeys, SurfaceKeysRunTheirCommandsThroughTheFormsKeys) {
    StartConsole();
    TSurfaceForm& one = FormOf(1);
    struct tCase {
        const char* Name;
        // The key down and up: [length, 53, key, state, sum of the bytes before].
        const char *Down, *Up;
        std::vector<std::string> Sent;
        uint16_t SecondFunction, OptionAll;
        tPXButton32* Button;
        int32_t ButtonValue;
    };
    const tCase cases[] = {
        {"2nd function on", "04 35 6f 01 a9", "04 35 6f 00 a8", {"905/0 1 1"}, 0b0010, 0, one.Function2Button, 1},
        {"2nd function off", "04 35 6f 01 a9", "04 35 6f 00 a8", {"905/0 1 0"}, 0, 0, one.Function2Button, 0},
        {"Option/All on", "04 35 6c 01 a6", "04 35 6c 00 a5", {"904/0 1 1"}, 0, 0b0010, one.OptionButton, 1},
        // The scroll and aux-row keys scroll the strips; their keys show off again.
        {"scroll up", "04 35 6d 01 a7", "04 35 6d 00 a6", {"908/0 1 109"}, 0, 0b0010, one.ScrollUpButton, 0},
        {"scroll down", "04 35 6e 01 a8", "04 35 6e 00 a7", {"908/0 1 110"}, 0, 0b0010, one.ScrollDownButton, 0},
        {"aux row 1", "04 35 69 01 a3", "04 35 69 00 a2", {"908/0 1 105"}, 0, 0b0010, one.AuxRow1Button, 0},
        {"aux row 2", "04 35 6a 01 a4", "04 35 6a 00 a3", {"908/0 1 106"}, 0, 0b0010, one.AuxRow2Button, 0},
        // Surface 1's screen key shows the master screen.
        {"screen assign", "04 35 80 01 ba", "04 35 80 00 b9", {"920/0 0 0"}, 0, 0b0010, one.ScreenAssignButton, 0},
        {"Option/All off", "04 35 6c 01 a6", "04 35 6c 00 a5", {"904/0 1 0"}, 0, 0, one.OptionButton, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sent.clear();
        Unit.UnitSends(*S, c.Down);
        Unit.UnitSends(*S, c.Up);
        EXPECT_EQ(Sent, c.Sent);
        EXPECT_EQ(SurfaceCommandState().SecondFunctionSet, c.SecondFunction);
        EXPECT_EQ(SurfaceCommandState().OptionAllSet, c.OptionAll);
        EXPECT_EQ(c.Button->Value(), c.ButtonValue);
    }
}

TEST_F(SurfaceFormKeys, ClicksOnTheFormsKeysRunTheSameCommands) {
    StartConsole();
    struct tCase {
        const char* Name;
        int32_t Surface;
        tPXButton32* TSurfaceForm::*Button;
        std::vector<std::string> Sent;
    };
    const tCase cases[] = {
        // Surfaces 0 and 3 share 2nd function: the partner's key shows it too.
        {"2nd function on 3", 3, &TSurfaceForm::Function2Button, {"905/0 3 1"}},
        // The screen keys: 2 the upper screen (surface 0), 1 the lower (surface 3), else master.
        {"screen of 0", 0, &TSurfaceForm::ScreenAssignButton, {"920/0 0 2"}},
        {"screen of 3", 3, &TSurfaceForm::ScreenAssignButton, {"920/0 0 1"}},
        {"screen of 2", 2, &TSurfaceForm::ScreenAssignButton, {"920/0 0 0"}},
        {"Option/All on 0", 0, &TSurfaceForm::OptionButton, {"904/0 0 1"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Sent.clear();
        Tap(FormOf(c.Surface), FormOf(c.Surface).*c.Button);
        EXPECT_EQ(Sent, c.Sent);
    }
    EXPECT_EQ(SurfaceCommandState().SecondFunctionSet, 0b1001);
    EXPECT_EQ(FormOf(0).Function2Button->Value(), 1);
    // Option/All on surface 0 shows on surface 3's key and sets bit 3 of the mask.
    EXPECT_EQ(FormOf(3).OptionButton->Value(), 1);
    EXPECT_EQ(SurfaceCommandState().OptionAllMask, 0b1000);
    // The LCD key opens the LCD menu and leaves it for solo.
    Tap(FormOf(1), FormOf(1).LCDfunctionButton);
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffLCDMenu);
    Tap(FormOf(1), FormOf(1).LCDfunctionButton);
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffSolo);
    EXPECT_EQ(FormOf(1).LCDfunctionButton->Value(), 0);
}

// Surface 0 takes over the centre section's keys: they then act on its form.
TEST_F(SurfaceFormKeys, TheCentreKeysActOnTheSurfaceThatTookThem) {
    StartConsole();
    const struct {
        tKey Key;
        tPXButton32* TSurfaceForm::*Button;
    } moved[] = {
        {&tChannelSection::GetSecondFunctionSwitch, &TSurfaceForm::Function2Button},
        {&tChannelSection::GetOptionAllSwitch, &TSurfaceForm::OptionButton},
        {&tChannelSection::GetChannelUndoSwitch, &TSurfaceForm::SurfaceUndoButton},
        {&tChannelSection::GetScrollLeftSwitch, &TSurfaceForm::ScrollLeftButton},
        {&tChannelSection::GetScrollRightSwitch, &TSurfaceForm::ScrollRightButton},
    };
    EXPECT_EQ(SurfaceCommandState().CentreSurface, -1);
    SurfaceCalls().AssignSurfaceChannelSwitches(0);
    EXPECT_EQ(SurfaceCommandState().CentreSurface, 0);
    for (const auto& m : moved) EXPECT_EQ((Section(3).*m.Key)()->Indicator(), FormOf(0).*m.Button);
    // The others stay with surface 3's form.
    EXPECT_EQ(Section(3).GetScrollUpSwitch()->Indicator(), FormOf(3).ScrollUpButton);
    // The centre's 2nd function key, pressed on its unit, now switches surface 0 (and its partner).
    Centre.UnitSends(*S, "04 35 6f 01 a9");
    Centre.UnitSends(*S, "04 35 6f 00 a8");
    EXPECT_EQ(Sent, std::vector<std::string>{"905/0 0 1"});
    EXPECT_EQ(SurfaceCommandState().SecondFunctionSet, 0b1001);
    // Surface 3 takes them back.
    SurfaceCalls().AssignSurfaceChannelSwitches(3);
    EXPECT_EQ(SurfaceCommandState().CentreSurface, 3);
    for (const auto& m : moved) EXPECT_EQ((Section(3).*m.Key)()->Indicator(), FormOf(3).*m.Button);
}

// A row of strips goes back to their strip forms; a strip without a form has its aux key and
// rotary of that row unbound, on the centre section too while it carries the surface.
TEST_F(SurfaceFormKeys, AuxRowsGoBackToTheStripFormsOrAreUnbound) {
    StartConsole();
    testsupport::tStripFormCallsDouble strips;
    std::vector<std::string> reassigned;
    strips.OnAssignStripRow = [&](int32_t Surface, int32_t Strip, int32_t Row) {
        reassigned.push_back(std::to_string(Surface) + " " + std::to_string(Strip) + " " + std::to_string(Row));
        return Strip == 2;
    };
    auto* button = Make<tPXButton32>(Form);
    auto bindRow = [&](tChannelSection& C, int32_t Strip) {
        tSurfaceAssigner::AssignSwitch(C.GetAuxSwitch(1, Strip - 1), button);
    };
    auto bound = [](tChannelSection& C, int32_t Strip) { return C.GetAuxSwitch(1, Strip - 1)->Indicator() != nullptr; };
    struct tCase {
        const char* Name;
        int32_t Surface, First, Last;
        bool WheelSetting;
        int32_t Centre;
        std::vector<std::string> Reassigned;
        // Strips 2..4 of section 1 and strip 3 of the centre still bound afterwards.
        bool Strip2, Strip3, Strip4, CentreStrip3;
    };
    const tCase cases[] = {
        {"strips 2..4", 1, 2, 4, false, -1, {"1 2 2", "1 3 2", "1 4 2"}, true, false, false, true},
        {"the centre carries surface 1", 1, 3, 3, false, 1, {"1 3 2"}, true, false, true, false},
        {"the master side", 0, 2, 4, false, -1, {}, true, true, true, true},
        {"the wheel setting", 1, 2, 4, true, -1, {}, true, true, true, true},
        {"last before first", 1, 4, 2, false, -1, {}, true, true, true, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int32_t strip = 2; strip <= 4; ++strip) bindRow(Section(1), strip);
        bindRow(Section(3), 3);
        reassigned.clear();
        SurfaceCommandState().MouseWheelTouchTurn = c.WheelSetting;
        SurfaceCommandState().CentreSurface = c.Centre;
        UnassignAuxRows(c.Surface, 2, c.First, c.Last);
        EXPECT_EQ(reassigned, c.Reassigned);
        EXPECT_EQ(bound(Section(1), 2), c.Strip2);
        EXPECT_EQ(bound(Section(1), 3), c.Strip3);
        EXPECT_EQ(bound(Section(1), 4), c.Strip4);
        EXPECT_EQ(bound(Section(3), 3), c.CentreStrip3);
    }
    for (int32_t strip = 2; strip <= 4; ++strip) tSurfaceAssigner::UnassignSwitch(Section(1).GetAuxSwitch(1, strip - 1));
    tSurfaceAssigner::UnassignSwitch(Section(3).GetAuxSwitch(1, 2));
}

// The undo key of channel section 1 is the undo button of screen 1: pressed on the unit it
// toggles the processing undo of the channel the screen's EQ panel shows. A session close closes
// the screens' panels.
TEST_F(SurfaceFormKeys, TheUndoKeyTogglesTheProcessingUndoAndASessionCloseClosesThePanels) {
    StartConsole();
    tChannelFormScreen& screen = ChannelFormGlobals().Screens[1];
    EXPECT_EQ(screen.UndoButton, FormOf(1).SurfaceUndoButton);
    tChannel* ch = Console()->FindChannelID(0x0100);
    ASSERT_TRUE(ch && ch->UndoControl);
    tController* fader = ch->FindController(12, 0, 33);
    ASSERT_NE(fader, nullptr);
    auto* eq = CreateForm<TChannelForm>(Form);
    RegisterScreenForm(screen.EQForm, eq);
    eq->Show();
    eq->SetChannel(ch);
    fader->SetFromSnapshot(true, -10);
    Settle();
    ResetProcessingUndo(1, ch, false);
    fader->SetFromSnapshot(true, -20);
    Settle();
    ArmProcessingUndo(1, ch, false);
    EXPECT_EQ(ch->UndoControl->OutputValue, 1);
    // The channel undo key (68 on the processing port), down and up.
    Unit.UnitSends(*S, "04 35 44 01 7e");
    Unit.UnitSends(*S, "04 35 44 00 7d");
    Settle();
    EXPECT_FLOAT_EQ(fader->OutputValue, -10);
    EXPECT_EQ(ch->UndoControl->OutputValue, 0);
    Unit.UnitSends(*S, "04 35 44 01 7e");
    Unit.UnitSends(*S, "04 35 44 00 7d");
    Settle();
    EXPECT_FLOAT_EQ(fader->OutputValue, -20);
    EXPECT_EQ(ch->UndoControl->OutputValue, 1);
    CloseConsoleSession();
    MainThreadQueue().Drain();
    EXPECT_EQ(screen.EQForm, nullptr);
}

// The undo points are of the console they were taken of: pressed after a load or a restructure,
// the undo key recalls nothing of the old console onto the new one's channel of the same ID.
TEST_F(SurfaceFormKeys, TheUndoKeyRecallsNothingOfTheOldSessionAfterALoad) {
    StartConsole();
    ASSERT_NO_FATAL_FAILURE(UndoOnceOnScreen1());
    ASSERT_EQ(LoadConsoleSession(File), 0);
    Settle();
    ExpectTheUndoKeyLeavesTheNewChannel();
}

TEST_F(SurfaceFormKeys, TheUndoKeyRecallsNothingOfTheOldConsoleAfterARestructure) {
    StartConsole();
    ASSERT_NO_FATAL_FAILURE(UndoOnceOnScreen1());
    testsupport::tFormCallsDouble forms;
    tSessionStructure structure;
    structure.Open();
    structure.ChangeCount(tStructureCount::Auxes, 2, "4");
    ASSERT_TRUE(NewSession(structure, false));
    Settle();
    ExpectTheUndoKeyLeavesTheNewChannel();
}

// Closing the session lets the surface forms forget the strip forms they showed; the forms stay
// for the next session, which binds them again.
TEST_F(SurfaceFormKeys, ASessionCloseDropsTheStripFormsAndTheNextStartBindsAgain) {
    StartConsole();
    TSurfaceForm& one = FormOf(1);
    auto* strip = Make<TForm>(Form);
    one.UnfoldForms[0] = strip;
    one.UnfoldFormsAlive[0] = strip->AliveToken();
    one.UnfoldChannelStrip = 4;
    CloseConsoleSession();
    EXPECT_EQ(one.UnfoldForm(1), nullptr);
    EXPECT_EQ(one.UnfoldForms[0], nullptr);
    EXPECT_EQ(one.UnfoldChannelStrip, 0);
    ASSERT_EQ(LoadConsoleSession(File), 0);
    Settle();
    EXPECT_EQ(SurfaceFormOf(1), &one);
    EXPECT_EQ(Section(1).GetSecondFunctionSwitch()->Indicator(), one.Function2Button);
}

TEST_F(SurfaceFormKeys, TheCountdownRestartsOnlyWhileArmed) {
    StartConsole();
    TSurfaceForm& two = FormOf(2);
    const struct {
        bool Armed;
        int32_t Expected;
    } cases[] = {{false, 3}, {true, 10}};
    for (const auto& c : cases) {
        two.CountdownArmed = c.Armed;
        two.Countdown = 3;
        ResetSurfaceFormCountdown(2);
        EXPECT_EQ(two.Countdown, c.Expected) << c.Armed;
    }
    ResetSurfaceFormCountdown(7);   // no form: nothing
}

// After a load or a network request: the surface options run again (not sent on) and every
// surface form puts its current bank on its surface again.
TEST_F(SurfaceFormKeys, ARefreshRunsTheSurfaceOptionsAgainAndPutsTheCurrentBanksBack) {
    StartConsole();
    std::vector<std::string> options;
    for (uint16_t sub : {1, 2, 3, 143, 144, 7})
        CommandList().CreateItem(600, sub, "option", 0,
                                 [&options](tCommandList*, uint16_t SubID, int32_t, int32_t Value, bool ToNetwork) {
                                     options.push_back(std::to_string(SubID) + "=" + std::to_string(Value) +
                                                       (ToNetwork ? " sent" : ""));
                                 },
                                 0, 255);
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    rec.BridgeLightBrightness = 7;
    rec.TouchScreenBrightness = 9;
    rec.BridgeScreenBrightness = 11;
    SurfaceCommandState().FaderTouchGate = true;
    // Surface 2's layout names bank 2 while bank 1 is shown.
    tBankLayoutRec& layout = Session().ConsoleLayout.Layout(2);
    layout.CurrentBank[layout.CurrentLayer] = 2;
    RefreshSurfaceAssignments();
    ASSERT_GE(options.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(options.begin(), options.begin() + 3),
              (std::vector<std::string>{"1=7", "3=9", "2=11"}));
    // The fader touch gate follows the brightnesses.
    EXPECT_EQ(options[5], "7=1");
    EXPECT_EQ(FormOf(2).CurrentLayerForm, FormOf(2).LayerForms[layout.CurrentLayer][1]);
}

// The smart keys show the macros of the shown bank; a bank key on the master unit switches the
// bank through its command, which the mirrored consoles hear.
TEST_F(SurfaceFormKeys, ABankKeyShowsItsSmartKeysMacros) {
    StartConsole();
    tMacrosList& macros = MacrosList();
    macros.Clear();
    struct tMacro {
        const char* Name;
        uint8_t Type, Key;
        TColor Colour;
    };
    // Key 12 (bank 1, key 2) has an on-macro and an off-macro; its state is off, so the off-macro
    // shows. Key 0 of bank 0 and key 15 of bank 1 have one each.
    const tMacro list[] = {{"Mic,Up", matSmartKeyOn, 12, 0x0000FF},
                           {"Mute", matSmartKeyOff, 12, 0x00FF00},
                           {"Intro", matSmartKeyOn, 0, 0xFFFFFF},
                           {"Band,Go", matSmartKeyOn, 15, 0xFF0000}};
    for (const tMacro& m : list) {
        tMacroRec* r = macros.CreateItem(macros.Count());
        r->Name = m.Name;
        r->AssignedType = m.Type;
        r->AssignedIndex = m.Key;
        r->Colour = m.Colour;
    }
    tMasterSection& m = *S->MasterSection();
    // Bank key 1 (object 137): bank 0 is shown and its key lit.
    Master.UnitSends(*S, "04 35 89 01 c3");
    Master.UnitSends(*S, "04 35 89 00 c2");
    EXPECT_EQ(m.GetMacroLCD(0)->GetText(17), "Intro");
    EXPECT_TRUE(m.GetMacroLCD(2)->Blank());
    EXPECT_EQ(m.GetMacroBankSwitch(0)->Led()->Brightness(), 15);
    // Bank key 2 (object 138) pressed and released on the master unit.
    Master.UnitSends(*S, "04 35 8a 01 c4");
    Master.UnitSends(*S, "04 35 8a 00 c3");
    EXPECT_EQ(macros.SmartKeyBank, 1);
    EXPECT_EQ(Sent, (std::vector<std::string>{"510/208 0 0", "510/208 0 1"}));
    for (int32_t b = 0; b < m.GetMacroBankCount(); ++b)
        EXPECT_EQ(m.GetMacroBankSwitch(b)->Led()->Brightness(), b == 1 ? 15 : 0) << b;
    struct tKey {
        int32_t Key;
        const char* Label;
        TColor Colour;
    };
    const tKey keys[] = {{2, "Mute", 0x00FF00}, {5, "Band Go", 0xFF0000}};
    for (const tKey& k : keys) {
        SCOPED_TRACE(k.Key);
        tSurfaceLCD& lcd = *m.GetMacroLCD(k.Key);
        EXPECT_EQ(lcd.GetText(17), k.Label);
        EXPECT_EQ(lcd.BackgroundColourIndex, NearestLCDColourIndex(static_cast<uint32_t>(k.Colour)));
        EXPECT_EQ(lcd.BorderColourIndex, 0);
        EXPECT_EQ(lcd.GetTextColour(17), ContrastTextColour(static_cast<uint32_t>(k.Colour)));
    }
    // Keys without a macro on this bank are cleared; bank 0's macro left key 0.
    for (int32_t k : {0, 1, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(m.GetMacroLCD(k)->Blank()) << k;
    // The key's state set: the on-macro shows.
    macros.ButtonStates[12] = true;
    TallySmartKeys();
    EXPECT_EQ(m.GetMacroLCD(2)->GetText(17), "Mic Up");
    // A rename on the shown bank shows at once.
    CommandList().ExecuteText(510, 205, 0, "Mic,Louder", false);
    EXPECT_EQ(m.GetMacroLCD(2)->GetText(17), "Mic Louder");
}

// The scroll left and right keys reach the next strip with a channel of the surface's bank as
// the key message (1301) that makes it select itself; with the other scroll key held the selected
// strip hears the key instead.
TEST_F(SurfaceFormKeys, TheSideScrollKeysReachTheNextStripWithAChannel) {
    StartConsole();
    const int32_t bankIndex = BankLayoutCurrentChannel(1);
    tChannelBankRec* bank = ChannelBanks()->Bank(bankIndex);
    ASSERT_NE(bank, nullptr);
    bank->ChannelIDs[1] = 0;   // strip 2 empty
    testsupport::tStripFormCallsDouble strips;
    std::vector<std::string> keys;
    strips.OnSurfaceKey = [&](int32_t Bank, int32_t Strip, uint32_t WParam, int32_t LParam) {
        keys.push_back(std::to_string(Bank == bankIndex) + " " + std::to_string(Strip) + " " +
                       std::to_string(WParam) + " " + std::to_string(LParam));
        return true;
    };
    const std::string right = std::to_string(53 * 65536 + 67), left = std::to_string(53 * 65536 + 66);
    struct tCase {
        const char* Name;
        uint8_t Selected;
        std::vector<const char*> Unit;
        std::vector<std::string> Keys;
    };
    const tCase cases[] = {
        // Nothing selected: strip 1 selects itself.
        {"right from none", 0, {"04 35 43 01 7d", "04 35 43 00 7c"}, {"1 1 " + right + " 65536"}},
        // Past the empty strip 2.
        {"right from 1", 1, {"04 35 43 01 7d", "04 35 43 00 7c"}, {"1 3 " + right + " 65536"}},
        {"left from 3", 3, {"04 35 42 01 7c", "04 35 42 00 7b"}, {"1 1 " + left + " 65536"}},
        // A key acts as it goes down: left moves on; right pressed while left is held goes to the
        // selected strip (the strip forms, not this double, would have moved the selection).
        {"right with left held", 3, {"04 35 42 01 7c", "04 35 43 01 7d", "04 35 43 00 7c", "04 35 42 00 7b"},
         {"1 1 " + left + " 65536", "1 3 " + right + " 0"}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bank->AssignedStrip = c.Selected;
        keys.clear();
        for (const char* bytes : c.Unit) Unit.UnitSends(*S, bytes);
        EXPECT_EQ(keys, c.Keys);
    }
}

// The floating macro labels hear the macro commands: a rename, a key taken, a bank reserved for
// the transport.
TEST_F(SurfaceFormKeys, TheFloatingMacroLabelsFollowTheMacroCommands) {
    StartConsole();
    tMacrosList& macros = MacrosList();
    macros.Clear();
    for (const char* name : {"Lights", "Smoke"}) macros.CreateItem(macros.Count())->Name = name;
    MacroLabelsCommand(false, 1);
    TMacroLabelsForm* labels = MacroLabelsForm();
    ASSERT_NE(labels, nullptr);
    CommandList().Execute(510, 206, 0, 3 * 256 + 6, false);   // "Lights" on smart key 6
    EXPECT_EQ(labels->MacroLabels[6]->Caption(), "Lights");
    CommandList().ExecuteText(510, 205, 0, "Lamps", false);
    EXPECT_EQ(labels->MacroLabels[6]->Caption(), "Lamps");
    CommandList().Execute(510, 206, 1, 3 * 256 + 6, false);   // the key goes to "Smoke"
    EXPECT_EQ(labels->MacroLabels[6]->Caption(), "Smoke");
    // Bank 0 reserved: the first five keys name the transport, key 6 loses its macro.
    CommandList().Execute(510, 209, 0, 1, false);
    EXPECT_EQ(labels->MacroLabels[0]->Caption(), "REW");
    EXPECT_EQ(labels->MacroLabels[4]->Caption(), "REC");
    EXPECT_EQ(labels->MacroLabels[6]->Caption(), "");
    labels->Close();
    MainThreadQueue().Drain();
}


// A macro key of the master unit fires its macro: the controller range moves the faders of inputs
// 1..3 on channel section 1, and the console command shows smart-key bank 2 with its key lit.
TEST_F(SurfaceFormKeys, AMacroKeyRunsItsControllerRangeAndConsoleCommand) {
    StartConsole();
    tMacrosList& macros = MacrosList();
    macros.Clear();
    tMacroRec* m = macros.CreateItem(0);
    m->Name = "Go";
    m->AssignedType = matSmartKeyOn;
    m->AssignedIndex = 3;
    tMacroCommandRec faders;
    faders.SetCommandGroup(1);
    tControlID id;
    id.Parameter = 33;
    id.Module = mtFader;
    id.Channel = 1;
    id.ChannelType = ctInputs;
    faders.SetControlID(id);
    faders.SetIndex(3);
    faders.SetDataType(mdtFloat);
    faders.SetFloatValue(0.0f);
    tMacroCommandRec bank;
    bank.SetCommandGroup(201);
    tControlID cmd;
    cmd.SetIDhi(510);
    cmd.SetIDlo(208);
    bank.SetControlID(cmd);
    bank.SetDataType(mdtInteger);
    bank.SetIntValue(1);
    m->CommandList->CreateItem(0, &faders);
    m->CommandList->CreateItem(1, &bank);
    Settle();
    const float ledFactor = SurfaceObjectSettings().LEDBrightnessFactor;
    SurfaceObjectSettings().LEDBrightnessFactor = 1.0f;
    Master.Drain();
    Unit.Drain();
    // Macro key 4 (object 213) pressed and released.
    Master.UnitSends(*S, "04 35 d5 01 0f");
    Master.UnitSends(*S, "04 35 d5 00 0e");
    Settle();
    // Strips 1..3 show inputs 1..3: their motor faders go to 0 dB (position 194).
    EXPECT_EQ(Unit.Wire("04 32 00 c2 f8 04 32 01 c2 f9 04 32 02 c2 fa"), "04 32 00 c2 f8 04 32 01 c2 f9 04 32 02 c2 fa");
    EXPECT_TRUE(Unit.Quiet());
    for (uint16_t n = 1; n <= 4; ++n)
        EXPECT_EQ(Console()->FindChannel(ctInputs, n)->FindController(mtFader, 0, 33)->NextValue, n <= 3 ? 0.0f : -150.0f) << n;
    // Bank 2 has no macros: the ten smart-key LCDs (objects 23..32) are cleared, bank key 1
    // (object 137) goes dark and bank key 2 (138) lights.
    const std::string master = "06 78 17 00 00 00 95 04 7e 17 12 ab "
                               "06 78 18 00 00 00 96 04 7e 18 12 ac "
                               "06 78 19 00 00 00 97 04 7e 19 12 ad "
                               "06 78 1a 00 00 00 98 04 7e 1a 12 ae "
                               "06 78 1b 00 00 00 99 04 7e 1b 12 af "
                               "06 78 1c 00 00 00 9a 04 7e 1c 12 b0 "
                               "06 78 1d 00 00 00 9b 04 7e 1d 12 b1 "
                               "06 78 1e 00 00 00 9c 04 7e 1e 12 b2 "
                               "06 78 1f 00 00 00 9d 04 7e 1f 12 b3 "
                               "06 78 20 00 00 00 9e 04 7e 20 12 b4 "
                               "05 35 00 89 00 c3 05 35 00 8a 0f d3";
    EXPECT_EQ(Master.Wire(master), master);
    EXPECT_TRUE(Master.Quiet());
    EXPECT_EQ(macros.SmartKeyBank, 1);
    EXPECT_TRUE(macros.ButtonStates[3]);
    EXPECT_EQ(macros.RecallIndex, 0);
    SurfaceObjectSettings().LEDBrightnessFactor = ledFactor;
}

// With a macro on the snapshot next key, the key (object 40 of the centre unit) fires it; taken off
// the key, the macro no longer fires.
TEST_F(SurfaceFormKeys, TheSnapshotNextKeyFiresItsMacro) {
    StartConsole();
    ASSERT_NE(SnapshotsForm(), nullptr);
    tMacrosList& macros = MacrosList();
    macros.Clear();
    tMacroRec* m = macros.CreateItem(0);
    tMacroCommandRec bank;
    bank.SetCommandGroup(201);
    tControlID cmd;
    cmd.SetIDhi(510);
    cmd.SetIDlo(208);
    bank.SetControlID(cmd);
    bank.SetDataType(mdtInteger);
    bank.SetIntValue(3);
    m->CommandList->CreateItem(0, &bank);
    CommandList().Execute(510, 206, 0, MacroTriggerValue(matPrevNext, 1), false);
    Centre.UnitSends(*S, "04 35 28 01 62");
    Centre.UnitSends(*S, "04 35 28 00 61");
    EXPECT_EQ(macros.SmartKeyBank, 3);
    CommandList().Execute(510, 206, 0, 0, false);
    macros.SmartKeyBank = 0;
    Centre.UnitSends(*S, "04 35 28 01 62");
    Centre.UnitSends(*S, "04 35 28 00 61");
    EXPECT_EQ(macros.SmartKeyBank, 0);
}

} // namespace

} // namespace zx::test_SurfaceFormKeysWiredTest
