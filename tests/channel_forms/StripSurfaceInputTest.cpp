// The strip forms' side of the surface, wired as the program is on a loaded session with the
// surface emulator: the channel section's keys and rotaries, the motor fader's touch (scope
// scroll, touch assignment, backstop PFL), the clear-bank message, the pop-up timer and the
// turned aux rotaries' row LCD texts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ChannelFormCalls.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "modules/FaderModule.h"
#include "platform/Timers.h"
#include "snapshots/SnapshotsPanel.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Sliders32.h"

namespace zx::test_StripSurfaceInputTest {

using namespace zx::stripformstest;

namespace {

class StripSurfaceInput : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        // The surface form's keys bound to the unit's, as a starting console session has them.
        AssignSurfaceFormSwitches(1);
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip1 = BankStripForm(BankA, 1);
        Strip3 = BankStripForm(BankA, 3);
        ASSERT_TRUE(Strip1 && Strip3);
    }
    static void Key(TChannelForm& Form, int32_t Type, int32_t Key, int32_t LParam) {
        Form.Perform(umWSController, static_cast<uint32_t>(Type * 65536 + Key), LParam);
    }
    TChannelForm* Strip1 = nullptr;
    TChannelForm* Strip3 = nullptr;
};

// The surface's row and scroll keys reach every strip of the bank through the surface form:
// a lock-row key locks or frees its row only on strips with sends, the scroll keys step the
// assigned send by the unlocked rows.
TEST_F(StripSurfaceInput, TheRowAndScrollKeysOfTheUnitReachTheStripsWithSends) {
    tChannelSection& c = *S->GetChannelSection(1);
    Strip1->SendCount = 8;
    Strip1->MaxSendVisible = 6;
    Strip1->AssignedRowLocked = {false, false, false, false};
    Strip3->SendCount = 0;
    const bool before3 = Strip3->AssignedRowLocked[1];
    // Press and release of the unit's keys: row 1 (105), up (109), down (110).
    auto press = [&](const char* Down, const char* Up) {
        UnitSends(Down);
        UnitSends(Up);
    };
    ASSERT_EQ(c.GetAuxRowSwitch(0)->Key(), 105);
    press("04 35 69 01 a3", "04 35 69 00 a2");
    EXPECT_TRUE(Strip1->AssignedRowLocked[1]);
    EXPECT_EQ(Strip3->AssignedRowLocked[1], before3);
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->LockedRows[0] & 2, 2);
    press("04 35 69 01 a3", "04 35 69 00 a2");
    EXPECT_FALSE(Strip1->AssignedRowLocked[1]);
    // Two unlocked rows: the down key steps the assigned send by two, the up key back.
    Strip1->AssignedSend = 0;
    press("04 35 6e 01 a8", "04 35 6e 00 a7");
    EXPECT_EQ(Strip1->AssignedSend, 2);
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->AssignedSend, 2);
    press("04 35 6d 01 a7", "04 35 6d 00 a6");
    EXPECT_EQ(Strip1->AssignedSend, 0);
}

// The keys the strip acts on by itself, as the key message brings them.
TEST_F(StripSurfaceInput, KeyMessagesActOnTheStripAsTheirKeysSay) {
    struct tCase {
        const char* Name;
        int32_t Key, LParam;
        std::function<void(TChannelForm&)> Before;
        std::function<bool(const TChannelForm&)> Check;
    };
    const std::vector<tCase> cases = {
        {"all aux on frees rows 1..3", 129, 65536,
         [](TChannelForm& F) { F.AssignedRowLocked = {false, true, true, true}; },
         [](const TChannelForm& F) {
             return F.AllAuxAssigned && !F.AssignedRowLocked[1] && !F.AssignedRowLocked[2] && !F.AssignedRowLocked[3];
         }},
        {"all aux off takes the bank's locks back", 129, 0,
         [](TChannelForm& F) { F.AllAuxAssigned = true; },
         [](const TChannelForm& F) { return !F.AllAuxAssigned; }},
        {"column right by four", 59, 65536, [](TChannelForm& F) { F.SendCount = 16; F.AssignedSendCol = 0; },
         [](const TChannelForm& F) { return F.AssignedSendCol == 4; }},
        {"column right stops at the last column", 59, 65536, [](TChannelForm& F) { F.SendCount = 6; F.AssignedSendCol = 0; },
         [](const TChannelForm& F) { return F.AssignedSendCol == 2; }},
        {"column left does nothing at column 0", 58, 65536, [](TChannelForm& F) { F.SendCount = 16; F.AssignedSendCol = 0; },
         [](const TChannelForm& F) { return F.AssignedSendCol == 0; }},
        {"lock keys do nothing without sends", 106, 65536,
         [](TChannelForm& F) { F.SendCount = 0; F.AssignedRowLocked[2] = false; },
         [](const TChannelForm& F) { return !F.AssignedRowLocked[2]; }},
        {"a dynamics row scrolls to the gain going up", 110, 65536,
         [](TChannelForm& F) { F.AssignedRowIDs[1] = 0x0539; F.AssignedRowLocked[1] = true; },
         [](const TChannelForm& F) { return F.AssignedRowIDs[1] == 0x0538; }},
        {"a filter row scrolls to band 1 going up", 110, 65536,
         [](TChannelForm& F) { F.AssignedRowIDs[1] = 0x0701; F.AssignedRowLocked[1] = true; },
         [](const TChannelForm& F) { return F.AssignedRowIDs[1] == 0x10701; }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Before(*Strip1);
        Key(*Strip1, 53, c.Key, c.LParam);
        EXPECT_TRUE(c.Check(*Strip1));
    }
}

// 1324 empties the bank the message names, as the "Clear Bank" command does.
TEST_F(StripSurfaceInput, TheClearBankMessageEmptiesTheBankItNames) {
    ASSERT_NE(ChannelBanks()->Bank(BankB)->ChannelIDs[1], 0);
    Strip1->Perform(umClearBank, static_cast<uint32_t>(tFaderBanks::SlotAddress(1, 0, 2)), 0);
    for (uint16_t id : ChannelBanks()->Bank(BankB)->ChannelIDs) EXPECT_EQ(id, 0);
    EXPECT_NE(ChannelBanks()->Bank(BankA)->ChannelIDs[0], 0);
}

// A fader touch from the unit: the channel's name lights (colour 5) and its fader module is
// hard-touched, the scope panels hear the channel; with "Fader assigns Channel" the touched
// strip's channel becomes the one last assigned, and the release hands the assignment to the
// strip still touched.
TEST_F(StripSurfaceInput, AFaderTouchOfTheUnitMarksScrollsAndAssignsTheChannel) {
    tChannel* c1 = Console()->FindChannelID(0x0100);
    tChannel* c3 = Console()->FindChannelID(0x0101);
    auto* fm1 = dynamic_cast<tFaderModule*>(c1->FaderModule);
    ASSERT_NE(fm1, nullptr);
    std::vector<uint16_t> scrolled;
    tSubscription heard = ScopeScrollRequests().Subscribe([&](uint16_t Id) { scrolled.push_back(Id); });
    // The automation editor and the external master control hear the touch.
    struct tHeard : tChannelFormCalls {
        std::vector<uint16_t> Editor, External;
        void AddTouchedChannel(uint16_t Id) override { Editor.push_back(Id); }
        void ExternalFaderTouched(uint16_t Id) override { External.push_back(Id); }
    } calls;
    tUpwardOverride<tChannelFormCalls> above(&calls);
    ConsoleMapGlobals().ConsoleRec.InputAssignment = 1;
    UnitSends("04 33 00 01 38");
    EXPECT_TRUE(fm1->HardTouch);
    ASSERT_NE(c1->LabelColourControl, nullptr);
    EXPECT_EQ(c1->LabelColourControl->NextValue, 5.0f);
    EXPECT_EQ(scrolled, std::vector<uint16_t>{0x0100});
    EXPECT_EQ(calls.Editor, std::vector<uint16_t>{0x0100});
    EXPECT_EQ(calls.External, std::vector<uint16_t>{0x0100});
    EXPECT_EQ(Console()->GetLastAssignedChannel(ctInputs), c1);
    // The LCD function is solo: line 3 of the strip's LCD shows the fader while it is held.
    tSurfaceLCD* lcd = S->GetFaderSection(1)->GetChannelLCD(0);
    ASSERT_NE(lcd, nullptr);
    EXPECT_EQ(lcd->BoundText<TControl>(2), Strip1->MainFaderFrame->Fader);
    UnitSends("04 33 02 01 3a");
    EXPECT_EQ(Console()->GetLastAssignedChannel(ctInputs), c3);
    // Strip 3 lets go first: strip 1, still held, takes the assignment back.
    UnitSends("04 33 02 00 39");
    EXPECT_EQ(Console()->GetLastAssignedChannel(ctInputs), c1);
    UnitSends("04 33 00 00 37");
    EXPECT_EQ(lcd->BoundText<TControl>(2), Strip1->MainFaderFrame->LCDButton);
    EXPECT_FALSE(fm1->HardTouch);
    EXPECT_NE(c1->LabelColourControl->NextValue, 5.0f);
    // Without the option a touch assigns nothing.
    ConsoleMapGlobals().ConsoleRec.InputAssignment = 0;
    Console()->ClearLastAssignedChannel(ctInputs);
    UnitSends("04 33 02 01 3a");
    EXPECT_EQ(Console()->GetLastAssignedChannel(ctInputs), nullptr);
    UnitSends("04 33 02 00 39");
}

// Backstop 10 (trigger 8): a fader held at 5 or below arms backstop PFL on its touch, and on the release the
// motor fader goes to the backstop.
TEST_F(StripSurfaceInput, ATouchAtTheBackstopArmsBackstopPFLAndTheReleaseDrivesTheFaderThere) {
    const tFaderModuleSettings kept = FaderModuleSettings();
    FaderModuleSettings().BackstopPosition = 10;
    FaderModuleSettings().BackstopPFLTrigger = 8;
    tSurfaceFader* fader = S->GetFaderSection(1)->GetFader(0);
    UnitSends("04 32 00 05 3b");
    ASSERT_EQ(fader->Position(), 5);
    Drain();
    // No fader value on the LCDs here: only the motor fader answers.
    FaderFunctionState().FaderFunction[1] = 0;
    UnitSends("04 33 00 01 38");
    auto* fm1 = dynamic_cast<tFaderModule*>(Console()->FindChannelID(0x0100)->FaderModule);
    EXPECT_EQ(fm1->BackstopTimerCount, BackstopTimerTicks);
    Drain();
    UnitSends("04 33 00 00 37");
    EXPECT_EQ(fader->Position(), 10);
    EXPECT_EQ(Unit.Wire("04 32 00 0a 40"), "04 32 00 0a 40");
    FaderModuleSettings() = kept;
}

// The pop-up timer closes the screen's dynamics panel when its count runs out and stops when
// every count is 0.
TEST_F(StripSurfaceInput, ThePopupTimerClosesTheDynamicsPanelAndStopsAtZero) {
    auto* panel = CreateForm<TChannelForm>(Surface.get());
    RegisterScreenForm(ChannelFormGlobals().Screens[1].DynamicsForm, panel);
    Strip1->DynamicsPopupTimerCount = 2;
    Strip1->EQPopupTimerCount = 1;   // no EQ panel: the count goes
    Strip1->PopupTimer->SetEnabled(true);
    Strip1->PopupTimerEvent(Strip1->PopupTimer);
    EXPECT_EQ(Strip1->EQPopupTimerCount, 0);
    EXPECT_EQ(Strip1->DynamicsPopupTimerCount, 1);
    EXPECT_TRUE(Strip1->PopupTimer->Enabled());
    Strip1->PopupTimerEvent(Strip1->PopupTimer);
    EXPECT_EQ(ChannelFormGlobals().Screens[1].DynamicsForm, nullptr);
    EXPECT_FALSE(Strip1->PopupTimer->Enabled());
}

// A turned aux rotary of the unit reaches its strip, which shows its knob's parameter on the row's LCD for 12 ticks;
// locking the row ends it at once.
TEST_F(StripSurfaceInput, ATurnedAuxRotaryHoldsTheRowLCDForTwelveTicks) {
    tChannelSection& c = *S->GetChannelSection(1);
    auto* knob = Make<tRotary32>(Strip1);
    knob->MessageHeader = 0x00000201;
    Strip1->ConnectControl(*knob);
    tSurfaceRotary* rotary = c.GetAuxRotary(0, 0);
    ASSERT_NE(rotary, nullptr);
    tSurfaceAssigner::AssignRotary(rotary, knob);
    tSurfaceLCD* lcd = c.GetAuxRowLCD(0);
    ASSERT_NE(lcd, nullptr);
    ASSERT_EQ(rotary->Key(), 15);
    const int32_t before = knob->Value();
    // The unit turns strip 1's row-1 rotary (15) one step.
    UnitSends("04 37 0f 01 4b");
    EXPECT_EQ(knob->Value(), before + 1);
    EXPECT_EQ(lcd->BoundText<TControl>(2), knob);
    EXPECT_EQ(Surface->AuxRowLCDCountdowns[0], 12);
    for (int32_t t = 0; t < 11; ++t) TickRowLCDTimeouts();
    EXPECT_EQ(lcd->BoundText<TControl>(2), knob);
    TickRowLCDTimeouts();
    EXPECT_EQ(lcd->BoundText<TControl>(2), nullptr);
    EXPECT_EQ(Surface->AuxRowLCDCountdowns[0], 0);
    // Again, then the row's lock ends it.
    UnitSends("04 37 0f ff 49");
    EXPECT_EQ(Surface->AuxRowLCDCountdowns[0], 12);
    Strip1->LockAssignedRow(1, true);
    EXPECT_EQ(lcd->BoundText<TControl>(2), nullptr);
    EXPECT_EQ(Surface->AuxRowLCDCountdowns[0], 0);
    tSurfaceAssigner::AssignRotary(rotary, nullptr);
}

TEST(StripSurfaceOperations, RowSwitchIDPairsTheDynamicsRowsWithTheirSwitches) {
    const struct {
        uint32_t In, Out;
    } cases[] = {{0x0509, 0x0538}, {0x054D, 0x0538}, {0x0551, 0x0538}, {0x050E, 0x0539}, {0x0541, 0x0539},
                 {0x0552, 0x0539}, {0x0520, 0x0520}, {0x10509, 0x10509}, {0x0409, 0x0409}};
    for (const auto& c : cases) EXPECT_EQ(TChannelForm::RowSwitchID(c.In), c.Out) << std::hex << c.In;
}

TEST_F(StripSurfaceInput, StepAssignedSendStepsByTheUnlockedRowsWithinTheSends) {
    struct tCase {
        const char* Name;
        bool Lock1, Lock2;
        int32_t From, Step, Count, Expected;
    };
    const tCase cases[] = {
        {"two rows free", false, false, 0, 1, 8, 2},
        {"one row free", true, false, 3, -1, 8, 2},
        {"stops at the last pair", false, false, 6, 1, 8, 6},
        {"a big step", false, false, 0, 8, 8, 6},
        {"no free rows scroll the sends", true, true, 3, 1, 8, 3},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Strip1->AssignedRowLocked = {false, c.Lock1, c.Lock2, false};
        Strip1->SendCount = c.Count;
        Strip1->MaxSendVisible = 6;
        Strip1->SendScrollIndex = 0;
        Strip1->AssignedSend = static_cast<uint8_t>(c.From);
        Strip1->StepAssignedSend(c.Step);
        EXPECT_EQ(Strip1->AssignedSend, c.Expected);
    }
    // With both rows locked the step scrolls the sends instead.
    EXPECT_EQ(Strip1->SendScrollIndex, 1);
}

} // namespace

} // namespace zx::test_StripSurfaceInputTest
