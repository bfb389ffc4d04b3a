// The strips' LCD key for the LCD functions that reach beyond the strip, the rows a touch
// assigns, the strips' surface service and the strip of a channel kind without a strip, wired as
// the program is on a loaded session with the surface emulator.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "channel_forms/forms/InputFrames.h"
#include "channel_forms/forms/StripForms.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Gangs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "platform/Timers.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "session/ConsoleSession.h"
#include "surfaces/FaderFunctions.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "surfaces/forms/SurfaceAssigner.h"
#include "surfaces/forms/SurfaceForm.h"
#include "tests/channel_forms/StripFormsSupport.h"
#include "ui/FaderFrame.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"
#include "ui/WarningForms.h"

namespace zx::test_StripSurfaceFunctionsTest {

using namespace zx::stripformstest;

namespace {

// A command a strip ran: ID, sub-ID, index, value.
struct tRun {
    uint16_t ID, Sub;
    int32_t Index, Value;
    friend bool operator==(const tRun&, const tRun&) = default;
};

std::ostream& operator<<(std::ostream& Out, const tRun& R) {
    return Out << R.ID << "/" << R.Sub << " " << R.Index << " " << R.Value;
}

// The multi setup form and the aux nodes form as the expanded forms would answer.
struct tSetupOpener : tExpandedFormCalls {
    TTouchForm* Setup = nullptr;
    bool Accepts = true;
    std::vector<TChannelForm*> Selected;
    std::vector<TChannelForm*> OpenedFor;
    TTouchForm* Opened = nullptr;
    TTouchForm* MultiSetupForm() override { return Setup; }
    bool MultiSetupCanSelectChannel(TTouchForm&, tChannel&) override { return Accepts; }
    void MultiSetupSelectChannelForm(TTouchForm&, TChannelForm& Strip) override { Selected.push_back(&Strip); }
    TTouchForm* OpenMultiSetupForm(TChannelForm& Strip) override {
        OpenedFor.push_back(&Strip);
        return Opened;
    }
    bool AuxNodesOpenedByHand() override { return false; }
    tChannel* SendsChannel = nullptr;
    tChannel* AuxNodesSendsChannel() override { return SendsChannel; }
};

class StripSurfaceFunctions : public StripForms {
protected:
    void SetUp() override {
        StripForms::SetUp();
        AssignSurfaceFormSwitches(1);
        SwitchTo(0, 1);
        Drain();
        MotorsArrived();
        Strip1 = BankStripForm(BankA, 1);
        ASSERT_NE(Strip1, nullptr);
        Input = Console()->FindChannelID(0x0100);
    }
    void TearDown() override {
        ConsoleMapGlobals().ConsoleRec.MiscOptions = 0;
        FaderFunctionState() = tFaderFunctionState();
        StripForms::TearDown();
    }
    // The commands of these IDs run from now on are recorded, not carried out.
    void Record(std::initializer_list<std::pair<uint16_t, uint16_t>> Commands) {
        for (const auto& [id, sub] : Commands)
            CommandList().CreateHiddenItem(id, sub, "recorded", 0,
                                           [this, id = id](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool) {
                                               Runs.push_back({id, Sub, Index, Value});
                                           },
                                           -0x7FFFFFFF, 0x7FFFFFFF);
    }
    // The unit's LCD key under strip 1 (switch 0) pressed and let go.
    void PressLCDKey() {
        UnitSends("04 35 00 01 3a");
        UnitSends("04 35 00 00 39");
        Settle();
    }
    void ShowFunction(uint8_t Function, int32_t Strip) {
        FaderFunctionState().FaderFunction[1] = Function;
        if (TChannelForm* f = StripFormOn(1, Strip)) f->AssignChannelLCD(1, Strip);
        Drain();
    }
    TChannelForm* Strip1 = nullptr;
    tChannel* Input = nullptr;
    std::vector<tRun> Runs;
};

// In solo, the LCD key shows the strip's insert rack, its output to the graphic EQs and its aux
// sends while the solo is on, as the console's options ask, and takes them away again.
TEST_F(StripSurfaceFunctions, TheSoloKeyShowsTheStripsInsertsOutputsAndSendsWhileTheSoloIsOn) {
    Record({{445, 1}, {2500, 1}, {2105, 0}});
    // Insert A goes to insert rack 1 (port 24), the outputs to graphic EQ 3 (port 17).
    tController* insert = Input->FindController(8, 0, 254);
    ASSERT_NE(insert, nullptr);
    insert->OutputValue = BitsSingle(0x18000000);
    ASSERT_NE(Input->OutputSockets, nullptr);
    Input->OutputSockets->Add(0x11020000);
    const int32_t id = 0x0100;
    struct tCase {
        const char* Name;
        uint16_t Options;
        std::vector<tRun> On, Off;
    };
    const std::vector<tCase> cases = {
        {"nothing asked", 0, {}, {}},
        {"inserts", 0x08, {{445, 1, id, 1}}, {{445, 1, id, 0}}},
        {"outputs", 0x04, {{2500, 1, id, 3}}, {{2500, 1, id, 0}}},
        {"all aux sends", 0x100, {{2105, 0, id, 1}}, {{2105, 0, id, 0}}},
        {"everything", 0x10C, {{445, 1, id, 1}, {2500, 1, id, 3}, {2105, 0, id, 1}},
         {{445, 1, id, 0}, {2500, 1, id, 0}, {2105, 0, id, 0}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ConsoleMapGlobals().ConsoleRec.MiscOptions = c.Options;
        ShowFunction(ffSolo, 1);
        Runs.clear();
        PressLCDKey();
        EXPECT_EQ(Runs, c.On);
        Runs.clear();
        PressLCDKey();
        EXPECT_EQ(Runs, c.Off);
        EXPECT_FALSE(Strip1->LCDButtonDisplayedInsert);
        EXPECT_FALSE(Strip1->LCDButtonDisplayedOutput);
        EXPECT_FALSE(Strip1->LCDButtonDisplayedAuxSends);
    }
}

// The solo's release closes the aux sends it showed only while the aux nodes form still shows
// the strip's channel.
TEST_F(StripSurfaceFunctions, TheSolosReleaseClosesTheAuxSendsTheAuxNodesFormStillShows) {
    tSetupOpener opener;
    tUpwardOverride<tExpandedFormCalls> above(&opener);
    Record({{2105, 0}});
    ConsoleMapGlobals().ConsoleRec.MiscOptions = 0x100;
    FaderFunctionState().FaderFunction[1] = ffSolo;
    tPXButton32* key = Strip1->MainFaderFrame->LCDButton;
    key->SetValue(0);
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        Runs.clear();
        opener.SendsChannel = shown ? Input : nullptr;
        Strip1->LCDButtonDisplayedAuxSends = true;
        Strip1->FaderMuteFrameLCDButtonValueChange(key);
        const std::vector<tRun> expected = shown ? std::vector<tRun>{{2105, 0, 0x0100, 0}} : std::vector<tRun>{};
        EXPECT_EQ(Runs, expected);
    }
}

// "TO BANK": the LCD key puts its strip's channel on the strip picked on the other bank.
TEST_F(StripSurfaceFunctions, TheToBankKeyPutsTheChannelOnThePickedStrip) {
    tFaderFunctionState& state = FaderFunctionState();
    ShowFunction(ffAssignTarget, 1);
    state.PendingBank = BankB;
    state.PendingStrips = 1u << 4;
    PressLCDKey();
    EXPECT_EQ(ChannelBanks()->Bank(BankB)->ChannelIDs[3], 0x0100);
    EXPECT_EQ(state.PendingStrips, 0);
}

// Picking members for a multi: the key hands the strip to the open multi setup form when it
// takes the channel; otherwise the strip keeps the function it returns to.
TEST_F(StripSurfaceFunctions, ThePickKeyHandsTheStripToTheMultiSetupFormThatTakesIt) {
    tSetupOpener opener;
    tUpwardOverride<tExpandedFormCalls> above(&opener);
    TOwned<TTouchForm> setup = MakeOwned<TTouchForm>(nullptr);
    opener.Setup = setup.get();
    FaderFunctionState().SavedFunction[1] = ffSolo;
    for (bool accepts : {true, false}) {
        SCOPED_TRACE(accepts);
        opener.Accepts = accepts;
        opener.Selected.clear();
        ShowFunction(ffMultiSetup, 1);
        EXPECT_EQ(Strip1->ChannelLCDFunctionValid(1, 1), accepts);
        // Pressed on the strip, the key picks; it is bound to the copy key while the form takes it.
        Strip1->LCDButtonPressed(1);
        EXPECT_EQ(opener.Selected, accepts ? std::vector<TChannelForm*>{Strip1} : std::vector<TChannelForm*>{});
        EXPECT_EQ(Strip1->MainFaderFrame->LCDButton->MessageHeader & 0xFF, accepts ? 238u : 3u);
    }
}

// On an empty strip "CREATE_MULTI" makes a new multi of mode 10 and puts it on the strip, then
// the multi setup form opens for it (never left of x = 96); with every multi in use an
// information says so and nothing is made.
TEST_F(StripSurfaceFunctions, CreateMultiMakesAMultiOnTheEmptyStripOrSaysNoneIsFree) {
    tSetupOpener opener;
    tUpwardOverride<tExpandedFormCalls> above(&opener);
    TOwned<TTouchForm> made = MakeOwned<TTouchForm>(nullptr);
    made->SetBounds(20, 30, 300, 200);
    opener.Opened = made.get();
    Record({{407, 10}, {1700, 10}});
    TChannelForm* empty = StripFormOn(1, 2);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->Channel, nullptr);
    const uint16_t multi = Console()->GetNewMultiID();
    ASSERT_NE(multi, 0);
    ShowFunction(ffCreateMulti, 2);
    empty->LCDButtonPressed(1);
    const std::vector<tRun> made1{{407, 10, multi, 10}, {1700, 10, tFaderBanks::SlotAddress(1, 0, 1), (1 << 2) | multi << 16}};
    EXPECT_EQ(Runs, made1);
    EXPECT_EQ(FaderFunctionState().FaderFunction[1], ffSolo);
    ASSERT_EQ(opener.OpenedFor.size(), 1u);
    EXPECT_EQ(made->Left(), 97);
    EXPECT_EQ(made->Top(), 30);

    // Every multi number taken: the information, and nothing made.
    Runs.clear();
    opener.OpenedFor.clear();
    ASSERT_EQ(Console()->FindGroup(ctMultis), nullptr);
    Console()->Add(std::make_unique<tGroup>(Console(), "", std::vector<uint16_t>{}, 255, ctMultis));
    ASSERT_EQ(Console()->GetNewMultiID(), 0);
    ShowFunction(ffCreateMulti, 2);
    empty = StripFormOn(1, 2);
    ASSERT_NE(empty, nullptr);
    empty->LCDButtonPressed(1);
    EXPECT_TRUE(Runs.empty());
    EXPECT_TRUE(opener.OpenedFor.empty());
    std::vector<std::string> told;
    TComponent* owner = Application().MainForm() ? static_cast<TComponent*>(Application().MainForm()) : &Application();
    for (int32_t i = 0; i < owner->ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TWarningForm*>(owner->Components(i)))
            for (const std::string& line : w->MessageMemo->Lines()) told.push_back(w->TitleLabel1->Caption() + " | " + line);
    const std::vector<std::string> expected{"Cannot create Multi | The maximum number of Multis are in use"};
    EXPECT_EQ(told, expected);
}

// A touch on a knob while the surface waits for a row to be assigned gives that row to every
// strip of the bank of the same class (inputs and multis, or the rest), locked on strips with
// sends and kept in the bank record; the wait ends with the first lock.
TEST_F(StripSurfaceFunctions, ATouchedKnobGivesTheWaitingRowToTheStripsOfItsClass) {
    TChannelForm* strip3 = StripFormOn(1, 3);
    ASSERT_NE(strip3, nullptr);
    for (TChannelForm* f : {Strip1, strip3}) {
        f->SendCount = 4;
        f->AssignedRowLocked = {false, false, false, false};
    }
    // A knob of strip 1 outside its sends, found by its header: the input gain (390).
    // The input gain knob (390) at the strip's top.
    // Inside the input strip's input section, above its own controls.
    auto* input = dynamic_cast<TInputChannelForm*>(Strip1);
    ASSERT_NE(input, nullptr);
    auto* knob = Make<tRotary32>(Strip1);
    knob->SetParent(input->InputFrame);
    knob->SetBounds(10, 10, 40, 40);
    knob->MessageHeader = 390;
    ASSERT_NE(knob, nullptr);
    TPoint p{knob->Left() + knob->Width() / 2, knob->Top() + knob->Height() / 2};
    for (const TControl* q = knob->Parent(); q && q != Strip1; q = q->Parent()) p.X += q->Left(), p.Y += q->Top();
    Surface->RowForTouchAssignment = 2;
    SimulateTouch(*Strip1, TTouchAction::Down, p.X, p.Y, 1);
    SimulateTouch(*Strip1, TTouchAction::Up, p.X, p.Y, 1);
    for (TChannelForm* f : {Strip1, strip3}) {
        EXPECT_EQ(f->AssignedRowIDs[2], 390);
        EXPECT_TRUE(f->AssignedRowLocked[2]);
        const size_t j = static_cast<size_t>(f->nStrip - 1);
        EXPECT_EQ(ChannelBanks()->Bank(BankA)->LockedRowIDs[j][2], 390u);
        EXPECT_EQ(ChannelBanks()->Bank(BankA)->LockedRows[j] & 4, 4);
    }
    EXPECT_EQ(Surface->RowForTouchAssignment, 0);
}

// The row a strip takes for the touched knob: the branded dynamics rows as the standard
// dynamics', a second pan row as front-back pan on a console with LCRS groups or wider.
TEST_F(StripSurfaceFunctions, TheRowTakenFollowsTheStripsOwnRows) {
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const tConsoleRec kept = rec;
    auto* knob = Make<tRotary32>(Strip1);
    struct tCase {
        const char* Name;
        uint32_t Header;
        int32_t OtherRow;
        uint8_t WidestGroups;
        uint32_t Expected;
    };
    const tCase cases[] = {
        {"branded compressor", 0x1D0B, 0, 0, 0x050B},
        {"branded gate", 0x1E0B, 0, 0, 0x3050B},
        {"pan, another row pans, LCRS groups", 0x0D23, 3363, 4, 0x0D16},
        {"pan, another row pans, stereo groups only", 0x0D23, 3363, 0, 0x0D23},
        {"pan, no other pan row", 0x0D23, 390, 4, 0x0D23},
        {"gain", 390, 0, 0, 390},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        rec.nGroups.fill(0);
        if (c.WidestGroups) rec.nGroups[c.WidestGroups - 1] = 1;
        knob->MessageHeader = c.Header;
        Strip1->AssignedRowIDs = {c.OtherRow, 0, 0, 0};
        Surface->RowForTouchAssignment = 1;
        Strip1->SetRowAssignment(1, knob);
        EXPECT_EQ(static_cast<uint32_t>(Strip1->AssignedRowIDs[1]), c.Expected);
    }
    rec = kept;
}

// Without a waiting row a touched send becomes every strip's assigned send.
TEST_F(StripSurfaceFunctions, WithoutAWaitingRowATouchedSendBecomesTheAssignedSend) {
    TChannelForm* strip3 = StripFormOn(1, 3);
    ASSERT_NE(strip3, nullptr);
    auto* knob = Make<tRotary32>(Strip1);
    knob->MessageHeader = 0x00020201u;
    knob->HelpContext = 2;
    Strip1->SendScrollIndex = 1;
    for (TChannelForm* f : {Strip1, strip3}) {
        f->SendCount = 8;
        f->MaxSendVisible = 6;
        f->AssignedSend = 0;
    }
    Surface->RowForTouchAssignment = 0;
    Strip1->SetRowAssignment(1, knob);
    EXPECT_EQ(Strip1->AssignedSend, 3);
    EXPECT_EQ(strip3->AssignedSend, 3);
    EXPECT_EQ(ChannelBanks()->Bank(BankA)->AssignedSend, 3);
}

// A send column moved on a ganged strip moves on the strips of the channels ganged with its
// sends, in their bank records too.
TEST_F(StripSurfaceFunctions, ASendColumnMovesOnTheStripsOfTheGangedChannels) {
    TChannelForm* strip3 = StripFormOn(1, 3);
    ASSERT_NE(strip3, nullptr);
    // Strip 1's first send row: the level of aux send 1.
    auto* level = Make<tRotary32>(Strip1);
    level->MessageHeader = 0x00000201u;
    Strip1->ConnectControl(*level);
    ASSERT_NE(level->TagController, nullptr);
    tSendRec send;
    send.SendComponents[0] = level;
    Strip1->Sends.push_back(send);
    for (TChannelForm* f : {Strip1, strip3}) {
        f->SendCount = 12;
        f->MaxSendVisible = 12;
        f->AssignedSendCol = 0;
    }
    ConsoleMapGlobals().ConsoleRec.Selected4AuxAssignment = 0;
    tChannelBankRec* bank = ChannelBanks()->Bank(BankA);
    // Not ganged: strip 3 stays.
    Strip1->ScrollSendCol(4);
    EXPECT_EQ(strip3->AssignedSendCol, 0);
    EXPECT_EQ(bank->AssignedSendCol[2], 0);
    SetGangMember(*Strip1->Channel, 1);
    SetGangMember(*strip3->Channel, 1);
    Strip1->ScrollSendCol(4);
    EXPECT_EQ(Strip1->AssignedSendCol, 8);
    EXPECT_EQ(strip3->AssignedSendCol, 8);
    EXPECT_EQ(bank->AssignedSendCol[2], 8);
    SetGangMember(*Strip1->Channel, 0);
    SetGangMember(*strip3->Channel, 0);
}

// The surface service runs while a console session runs: each tick sends the LCD meters that
// changed and counts the turned rotaries' row LCD texts down.
TEST_F(StripSurfaceFunctions, TheSurfaceServiceRunsWithTheSessionAndSendsTheLCDMeters) {
    ConsoleSessionBuilding().Announce();
    TTimer* clock = StripServiceClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->Enabled());
    EXPECT_EQ(clock->Interval(), 100u);
    tVMeter32* meter = Strip1->MainFaderFrame->Meters[0];
    ASSERT_NE(meter, nullptr);
    // What the strips' LCD drawings left to send goes first.
    clock->Fire();
    Drain();
    meter->SetValue(147);
    Strip1->UpdateLcdMeters();
    clock->Fire();
    // Levels then peaks of LCD 0: [140, 0, 26] and [141, 0, 0].
    EXPECT_EQ(Unit.Wire("04 8c 00 1a aa 04 8d 00 00 91"), "04 8c 00 1a aa 04 8d 00 00 91");
    EXPECT_FALSE(Strip1->MeterValueChanged);
    clock->Fire();
    std::string rest;
    while (!Unit.Quiet()) rest += Unit.Wire("00");
    EXPECT_EQ(rest, "");
    Surface->AuxRowLCDCountdowns[0] = 0;
    ConsoleSessionClosing().Announce();
    EXPECT_FALSE(clock->Enabled());
}

// A control group's strip puts its spill key on row 1 of its strip, and the row paths draw
// that row's LCD from it: context 5, the group's colour 12, "CG" and "SPILL"; a group has no
// row 2, so row 2's LCD names what strip 2's input drives there: its send to aux 2.
TEST_F(StripSurfaceFunctions, TheRowPathsDrawTheControlGroupStripsRowLCD) {
    ChannelBanks()->Bank(BankB)->ChannelIDs[0] = 0x0A00;
    SwitchTo(0, 2);
    Drain();
    TChannelForm* group = BankStripForm(BankB, 1);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->Channel, nullptr);
    tSurfaceSwitch* spill = S->GetChannelSection(1)->GetChannelSwitch(1, 1);
    ASSERT_NE(spill, nullptr);
    ASSERT_NE(spill->Indicator(), nullptr);
    RefreshStripRowSwitches(1);
    const std::string bytes =
        "04 7e 17 05 9e "                       // context 5 on aux-row LCD 23
        "06 78 17 00 62 b4 ab "                 // border: colour 12 (the background is black already)
        "05 80 17 06 01 a3 "                    // slot 6 empty
        "07 80 17 07 06 43 47 35 "              // slot 7 "CG"
        "0a 80 17 09 01 53 50 49 4c 4c 2f "     // slot 9 "SPILL"
        "05 80 17 0c 00 a8 "                    // slot 12 empty
        // Row 2 of strip 2 (input 0101) shows its second send row: context 5, controller type 9
        // (a send level), border colour 19 (7a 00 c8), "Aux 2", "LEVEL", "ON/OFF", slot 12 empty.
        "04 7e 18 05 9f 04 8e 18 09 b3 06 78 18 7a 00 c8 d8 "
        "0a 80 18 06 01 41 75 78 20 32 29 "
        "0a 80 18 07 06 4c 45 56 45 4c 27 "
        "0b 80 18 09 01 4f 4e 2f 4f 46 46 54 "
        "05 80 18 0c 01 aa";
    EXPECT_EQ(Unit.Wire(bytes), ToHex(Hex(bytes)));
}

// With "Auto expand excludes OFF" a dynamics-on key expands only while its button's control
// is to go on.
TEST_F(StripSurfaceFunctions, AnOffDynamicsKeyExpandsNothingWhenTheOptionExcludesIt) {
    tSurfaceObject* object = S->FindObject(1, otSwitch, 53);
    auto* key = dynamic_cast<tSurfaceSwitch*>(object);
    ASSERT_NE(key, nullptr);
    auto* button = Make<tPXButton32>(Strip1);
    button->MessageHeader = 0x00000C03u;   // any switch of the channel: its solo
    Strip1->ConnectControl(*button);
    ASSERT_NE(button->TagController, nullptr);
    tSurfaceAssigner::AssignSwitch(*key, button);
    const bool kept = ConsoleMapGlobals().ConsoleOptions.AutoExpandExcludesOff;
    ConsoleMapGlobals().ConsoleOptions.AutoExpandExcludesOff = true;
    for (float next : {0.0f, 1.0f}) {
        button->TagController->NextValue = next;
        EXPECT_EQ(Strip1->AutoExpandSwitchValid(53), next != 0.0f) << next;
    }
    EXPECT_TRUE(Strip1->AutoExpandSwitchValid(60));
    ConsoleMapGlobals().ConsoleOptions.AutoExpandExcludesOff = kept;
    tSurfaceAssigner::AssignSwitch(*key, nullptr);
}

// A channel of a kind without a strip of its own leaves its bank strip empty: the strip shows
// nothing and the bank forgets the channel.
TEST_F(StripSurfaceFunctions, AChannelOfAKindWithoutAStripLeavesItsBankStripEmpty) {
    tChannel* buss = nullptr;
    for (uint16_t id = 0x0700; id < 0x0710 && !buss; ++id) buss = Console()->FindChannelID(id);
    ASSERT_NE(buss, nullptr);
    ChannelBanks()->Bank(BankB)->ChannelIDs[5] = buss->DataRec.ID;
    SwitchTo(0, 2);
    Drain();
    TChannelForm* strip6 = BankStripForm(BankB, 6);
    ASSERT_NE(strip6, nullptr);
    EXPECT_EQ(strip6->Channel, nullptr);
    EXPECT_EQ(ChannelBanks()->Bank(BankB)->ChannelIDs[5], 0);
    // A kind with a strip keeps its channel.
    EXPECT_EQ(ChannelBanks()->Bank(BankB)->ChannelIDs[1], 0x0101);
}

} // namespace

} // namespace zx::test_StripSurfaceFunctionsTest
