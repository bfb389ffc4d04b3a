// The aux nodes form opened by command 2105 on loaded sessions, wired as the program is, with the
// surface emulator: opening, closing and toggling by the command; the display mode chosen by the
// channel; the page keys per console; following the console's selection; nodes on the touch-turn
// encoder with the encoder's ring and LCD in bytes written out here, turned, pressed and handed
// back; typed gains; the grid's cells touched; the console session's close; the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "expanded_forms/forms/AuxNodes.h"
#include "expanded_forms/forms/AuxSends.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "modules/SendModules.h"
#include "platform/widgets/Input.h"
#include "foundation/Globals_Layout.h"
#include "links/NetMessages.h"
#include "session/ConsoleSession.h"
#include "session/SessionFormCalls.h"
#include "surfaces/SurfaceCommands.h"
#include "surfaces/forms/TouchTurner.h"
#include "tests/NetConsolesSupport.h"
#include "tests/expanded_forms/AuxSendsFormSupport.h"
#include "ui/Sliders32.h"
#include "ui/TouchServices.h"

namespace zx::test_AuxNodesFormTest {

namespace {

using namespace zx::auxsendsformtest;
using tSlot = TAuxSendsForm::tCellSlot;

class AuxNodesFixture : public AuxSendsFormFixture {
protected:
    void TearDown() override {
        if (TAuxNodesForm* f = AuxNodesForm()) f->Close();
        ProcessInputQueue();
        ControllerSettings().ConsoleLockState = 0;
        SurfaceCommandState().SecondFunctionSet = 0;
        AuxSendsFormFixture::TearDown();
    }
    // Command 2105 as a macro or a key runs it.
    TAuxNodesForm* Command(int32_t Index, int32_t Value) {
        CommandList().Execute(AuxNodesPanelCommandID, 0, Index, Value, false);
        Settle();
        return AuxNodesForm();
    }
    // The form alone at the screen's top left, for fingers and pictures.
    static void OnItsOwn(TAuxNodesForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    static TPoint Centre(const TAuxNodesForm& F, const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* up = C.Parent(); up && up != &F; up = up->Parent()) {
            p.X += up->Left();
            p.Y += up->Top();
        }
        return p;
    }
    static void TapAt(TAuxNodesForm& F, TPoint P) {
        SimulateTouch(F, TTouchAction::Down, P.X, P.Y);
        SimulateTouch(F, TTouchAction::Up, P.X, P.Y);
        Settle();
    }
    static void Tap(TAuxNodesForm& F, const TControl& C) { TapAt(F, Centre(F, C)); }
    // A click on a cell of the grid, a window of its own inside the form (a finger there puts
    // the node on the encoder, which is the grid's own doing).
    static void ClickCell(TAuxSendsForm& Grid, const TControl& C) {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* up = C.Parent(); up && up != &Grid; up = up->Parent()) {
            p.X += up->Left();
            p.Y += up->Top();
        }
        SimulateMouse(Grid, TMouseAction::Down, mbLeft, p.X, p.Y);
        SimulateMouse(Grid, TMouseAction::Up, mbLeft, p.X, p.Y);
        Settle();
    }
    tChannel* Aux(int32_t N) const { return Console()->FindChannel(ctAuxOutputs, static_cast<uint16_t>(N)); }
    // Fingers on the grid's knobs: each touched node goes onto the encoder (or off it) and is
    // the selected node.
    static void TouchCells(TAuxNodesForm& F, std::initializer_list<int32_t> Cells) {
        for (int32_t c : Cells) Tap(F, *F.AuxSendsForm->CellControl(c, tSlot::csGain));
    }
    // Nodes put on the encoder as the grid does when its cells are touched.
    static void AssignNodes(TAuxNodesForm& F, std::initializer_list<int32_t> Cells) {
        for (int32_t c : Cells) AuxNodesSession().AssignedNodes.set(static_cast<size_t>(c));
        F.CheckAssignClear();
    }
};

// Eight auxes (the last two stereo), twelve inputs, six group busses.
class AuxNodes : public AuxNodesFixture {
protected:
    AuxNodes() { SessionRecord = RecWithAuxes(6, 2); }
};

// ---- The command ----

TEST_F(AuxNodes, TheCommandOpensClosesAndTogglesTheFormAsItWasOpened) {
    struct tStep {
        int32_t Index, Value;
        bool Open, Manually;
    };
    struct tCase {
        const char* Name;
        std::vector<tStep> Steps;
    };
    const tCase cases[] = {
        {"opened by hand stays for a channel's close", {{0, 1, true, true}, {0x0100, 0, true, true}, {0, 0, false, false}}},
        {"opened by a channel closes for it", {{0x0100, 1, true, false}, {0x0100, 0, false, false}}},
        {"opened by a channel closes for none", {{0x0100, 1, true, false}, {0, 0, false, false}}},
        {"-1 toggles", {{0, -1, true, true}, {0, -1, false, false}, {0x0100, -1, true, false}}},
        {"2 closes the form on top", {{0, 1, true, true}, {0, 2, false, false}}},
        {"2 on a closed form opens nothing", {{0, 2, false, false}}},
        {"values past 2 do nothing", {{0, 1, true, true}, {0, 3, true, true}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const tStep& s : c.Steps) {
            TAuxNodesForm* f = Command(s.Index, s.Value);
            ASSERT_EQ(f != nullptr, s.Open) << s.Index << "/" << s.Value;
            if (f) { EXPECT_EQ(f->OpenedManually, s.Manually); }
        }
        if (AuxNodesForm()) Command(0, 0);
        ASSERT_EQ(AuxNodesForm(), nullptr);
    }
}

TEST_F(AuxNodes, ValueTwoBringsAFormUnderAnotherToTheFront) {
    TAuxNodesForm* f = Command(0, 1);
    ASSERT_NE(f, nullptr);
    TWinControl* main = dynamic_cast<TWinControl*>(f->Owner());
    ASSERT_NE(main, nullptr);
    f->SetParent(main);
    auto* other = CreateForm<TTouchForm>(main);
    other->SetParent(main);
    other->Show();
    other->BringToFront();
    ASSERT_FALSE(f->IsOnTop());
    EXPECT_EQ(Command(0, 2), f);
    EXPECT_TRUE(f->IsOnTop());
    EXPECT_EQ(Command(0, 2), nullptr);
    other->Close();
}

// The channel of the command chooses the mode: an aux shows the sends into it, any other channel
// its own sends; the mode keys show it, and the grid shows the channel when it suits the mode.
TEST_F(AuxNodes, TheChannelOfTheCommandChoosesTheDisplayMode) {
    TAuxNodesForm* f = Command(Aux(2)->DataRec.ID, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SendDisplayMode(), TSendDisplayMode::DisplayPerAuxBuss);
    EXPECT_EQ(f->DisplayAuxBussButton->Value(), 1);
    EXPECT_EQ(f->DisplayInputButton->Value(), 0);
    EXPECT_EQ(f->SelectChannelPromptLabel->Caption(), "Please select an aux master channel");
    EXPECT_EQ(f->ShowLabel->Caption(), "show inputs:");

    // An input with the form open: back to its own sends, the grid made again for them.
    EXPECT_EQ(Command(0x0100, 1), f);
    EXPECT_EQ(SendDisplayMode(), TSendDisplayMode::DisplayPerChannel);
    EXPECT_EQ(f->DisplayInputButton->Value(), 1);
    EXPECT_EQ(f->DisplayAuxBussButton->Value(), 0);
    EXPECT_EQ(f->ShowLabel->Caption(), "show sends:");
    ASSERT_NE(f->AuxSendsForm, nullptr);
    EXPECT_EQ(f->AuxSendsForm->Parent(), f);

    // The console selects the input: the grid shows its sends and the title names it.
    Console()->SetLastAssignedChannel(Input, 0);
    Settle();
    EXPECT_EQ(f->AuxSendsForm->Channel, Input);
    EXPECT_TRUE(f->AuxSendsForm->Visible());
    EXPECT_EQ(AuxNodesSession().LastSourceChannel, Input);
    EXPECT_EQ(f->TitleLabel1->Caption(),
              "Aux Send Nodes for Channel  " + std::to_string(Input->DataRec.nLogicalChannel) + " - " + Input->DataRec.Title.str());
    // An aux selected per channel is no source: the grid keeps the input.
    Console()->SetLastAssignedChannel(Aux(1), 0);
    Settle();
    EXPECT_EQ(f->AuxSendsForm->Channel, Input);
}

// A finger on "aux bus contribution" switches the mode, on "follow selection" the option.
TEST_F(AuxNodes, FingersOnTheModeAndOptionKeys) {
    TAuxNodesForm* f = Command(0x0100, 1);
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    Tap(*f, *f->DisplayAuxBussButton);
    EXPECT_EQ(SendDisplayMode(), TSendDisplayMode::DisplayPerAuxBuss);
    EXPECT_EQ(f->DisplayAuxBussButton->Value(), 1);
    EXPECT_EQ(f->DisplayInputButton->Value(), 0);
    EXPECT_TRUE(f->ShowGroupsLabel->Visible());
    EXPECT_TRUE(f->DisplayGroups128AuxButton->Visible());
    EXPECT_EQ(f->DisplayGroups128AuxButton->Caption(), "1-6");
    // A group page chosen, then back per channel: the range falls back to the first page.
    Tap(*f, *f->DisplayGroups128AuxButton);
    EXPECT_EQ(RangeDisplayMode(), TRangeDisplayMode::Display128Groups);
    EXPECT_EQ(f->DisplayGroups128AuxButton->Value(), 1);
    EXPECT_EQ(f->Display128AuxButton->Value(), 0);
    Tap(*f, *f->DisplayInputButton);
    EXPECT_EQ(SendDisplayMode(), TSendDisplayMode::DisplayPerChannel);
    EXPECT_EQ(RangeDisplayMode(), TRangeDisplayMode::Display128);
    EXPECT_EQ(f->Display128AuxButton->Value(), 1);
    EXPECT_FALSE(f->DisplayGroups128AuxButton->Visible());

    EXPECT_TRUE(AuxNodesSession().AuxNodesFollowSelection);
    Tap(*f, *f->FollowSelection);
    EXPECT_FALSE(AuxNodesSession().AuxNodesFollowSelection);
    Tap(*f, *f->FollowSelection);
    EXPECT_TRUE(AuxNodesSession().AuxNodesFollowSelection);

    // "single" is bit 7 of the console's extra options; setting it clears the assignments.
    AssignNodes(*f, {0, 1});
    Tap(*f, *f->AssignSingleButton);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x80, 0x80);
    EXPECT_TRUE(AuxNodesSession().AssignedNodes.none());
    EXPECT_FALSE(f->AssignClearButton->Enabled());
    Tap(*f, *f->AssignSingleButton);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x80, 0);

    // The close key closes the form by the command, whoever opened it.
    Tap(*f, *f->CloseButton);
    EXPECT_EQ(AuxNodesForm(), nullptr);
}

// The form as drawn per channel, showing input 0100's eight sends.
TEST_F(AuxNodes, ThePicturePerChannel) {
    TAuxNodesForm* f = Command(0x0100, 1);
    ASSERT_NE(f, nullptr);
    Console()->SetLastAssignedChannel(Input, 0);
    Settle();
    OnItsOwn(*f);
    EXPECT_EQ(f->AuxSendsForm->Left(), 0);
    EXPECT_EQ(f->AuxSendsForm->Top(), f->TitleHeight + 4);
    EXPECT_EQ(f->ClientHeight(), f->AuxSendsForm->Top() + f->AuxSendsForm->Height() + 66);
    EXPECT_EQ(f->BottomSpacerBevel->Top() + f->BottomSpacerBevel->Height(), f->ClientHeight() - 1);
    ExpectPicture(*f, "aux_nodes_per_channel");
}

// ---- Pages per console ----

struct tPagesCase {
    const char* Name;
    uint16_t Inputs, Auxes, Groups;
    TSendDisplayMode Mode;
    // The visible range keys (128, 256, 384, 510, groups 128, groups 256) and their captions.
    std::vector<bool> Shown;
    std::vector<std::string> Captions;
};

const tPagesCase PagesCases[] = {
    {"NinetySixAuxesPerChannel", 12, 96, 6, TSendDisplayMode::DisplayPerChannel,
     {true, false, false, false, false, false}, {"1-96", "", "", "", "", ""}},
    {"TwoHundredAuxesPerChannel", 12, 200, 6, TSendDisplayMode::DisplayPerChannel,
     {true, true, false, false, false, false}, {"1-128", "129-200", "", "", "", ""}},
    {"TwelveInputsPerAux", 12, 8, 6, TSendDisplayMode::DisplayPerAuxBuss,
     {true, false, false, false, true, false}, {"1-12", "", "", "", "1-6", ""}},
    {"TwoHundredInputsPerAux", 200, 8, 160, TSendDisplayMode::DisplayPerAuxBuss,
     {true, true, false, false, true, true}, {"1-128", "129-200", "", "", "", "129-160"}},
};

class AuxNodesPages : public AuxNodesFixture, public testing::WithParamInterface<tPagesCase> {
protected:
    AuxNodesPages() {
        const tPagesCase& c = GetParam();
        SessionRecord = treetest::SmallRec({static_cast<uint16_t>(c.Inputs - 4), 4}, {static_cast<uint16_t>(c.Auxes - 2), 2},
                                           {static_cast<uint16_t>(c.Groups - 2), 2});
        SessionRecord.BussingMode = 1;
    }
};

TEST_P(AuxNodesPages, TheRangeKeysShowThePagesOfTheConsole) {
    const tPagesCase& c = GetParam();
    const int32_t index = c.Mode == TSendDisplayMode::DisplayPerAuxBuss ? Aux(1)->DataRec.ID : 0x0100;
    TAuxNodesForm* f = Command(index, 1);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->DisplayRangeButtons.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f->DisplayRangeButtons[i]->Visible(), c.Shown[i]);
        if (!c.Captions[i].empty()) { EXPECT_EQ(f->DisplayRangeButtons[i]->Caption(), c.Captions[i]); }
    }
    EXPECT_EQ(f->ShowGroupsLabel->Visible(), c.Mode == TSendDisplayMode::DisplayPerAuxBuss);
}

INSTANTIATE_TEST_SUITE_P(Consoles, AuxNodesPages, testing::ValuesIn(PagesCases),
                         [](const testing::TestParamInfo<tPagesCase>& I) { return std::string(I.param.Name); });

// Two hundred inputs and 160 group busses, per aux buss: a selected source off the shown page
// moves the page; one on it does not.
class AuxNodesManySources : public AuxNodesFixture {
protected:
    AuxNodesManySources() {
        SessionRecord = treetest::SmallRec({196, 4}, {6, 2}, {158, 2});
        SessionRecord.BussingMode = 1;
    }
};

TEST_F(AuxNodesManySources, TheSelectedSourceMovesThePage) {
    TAuxNodesForm* f = Command(Aux(1)->DataRec.ID, 1);
    ASSERT_NE(f, nullptr);
    struct tSelect {
        uint16_t ID;
        TRangeDisplayMode Range;
    };
    const tSelect steps[] = {
        {0x0100 + 127, TRangeDisplayMode::Display128},        // input 128: on the page
        {0x0100 + 128, TRangeDisplayMode::Display256},        // input 129
        {0x0100 + 5, TRangeDisplayMode::Display128},
        {static_cast<uint16_t>(Console()->FindChannel(ctGroupOutputs, 150)->DataRec.ID), TRangeDisplayMode::Display256Groups},
        {static_cast<uint16_t>(Console()->FindChannel(ctGroupOutputs, 2)->DataRec.ID), TRangeDisplayMode::Display128Groups},
    };
    for (const tSelect& s : steps) {
        SCOPED_TRACE(s.ID);
        Console()->SetLastAssignedChannel(Console()->FindChannelID(s.ID), 0);
        Settle();
        EXPECT_EQ(RangeDisplayMode(), s.Range);
        EXPECT_EQ(f->DisplayRangeButtons[static_cast<size_t>(s.Range)]->Value(), 1);
    }
    // Per aux buss the grid keeps its aux: sources are no aux.
    EXPECT_EQ(f->AuxSendsForm->Channel, nullptr);
    // Past the last page nothing moves.
    EXPECT_TRUE(f->IsRangeRefreshRequired(600, ctInputs));
    f->SetActiveRangeMode(600, ctInputs);
    EXPECT_EQ(RangeDisplayMode(), TRangeDisplayMode::Display128Groups);
    EXPECT_TRUE(f->IsRangeRefreshRequired(0, ctMatrixOutputs));
    EXPECT_FALSE(f->IsRangeRefreshRequired(3, ctAuxOutputs));
}

// ---- Nodes on the encoder ----

// The encoder's messages on the wire: the ring, then context 29, the border, the title in slot 6
// (style 7), the channel's name in slot 7, the switch's text in slot 9 and the level's in 10.
class AuxNodesEncoder : public AuxNodes {
protected:
    void SetUp() override {
        AuxNodes::SetUp();
        ASSERT_TRUE(Master.Connect(0));
        Master.Drain();
    }
    testsupport::tSurfaceEmulator Master;
    TAuxNodesForm* OpenOnInput() {
        TAuxNodesForm* f = Command(0x0100, 1);
        Console()->SetLastAssignedChannel(Input, 0);
        Settle();
        OnItsOwn(*f);
        return f;
    }
    tController* Level(int32_t A) { return Send(A, 1); }
    tController* On(int32_t A) { return Send(A, 2); }
    tController* PrePost(int32_t A) { return Send(A, 4); }
};

TEST_F(AuxNodesEncoder, ATouchGivesTheAssignedNodesTheEncoderWithItsRingAndLCD) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->AuxSendsForm->Channel, Input);
    ASSERT_EQ(Input->DataRec.Title.str(), "Ch 1");
    Master.Drain();
    AssignNodes(*f, {0, 2});
    EXPECT_TRUE(f->AssignClearButton->Enabled());
    EXPECT_TRUE(f->NumKeyboardButton->Visible());
    EXPECT_TRUE(f->NodeEditReadout->Visible());
    EXPECT_TRUE(f->EnterValueLabel->Visible());
    TapAt(*f, {700, 20});
    EXPECT_EQ(TouchTurner().ValueControl(), f->TouchTurnRotary);
    EXPECT_EQ(TouchTurner().TouchedButton(), f->TouchTurnSwitch);
    EXPECT_EQ(TouchTurner().DrivenControl(), f->TouchTurnIndicator);
    EXPECT_TRUE(AuxNodesTouchTurnActive());
    // The grid's cells show which nodes the encoder drives.
    for (int32_t cell : {0, 1, 2}) {
        SCOPED_TRACE(cell);
        EXPECT_EQ(Cell(*f->AuxSendsForm, cell, tSlot::csGain)->GlyphIndex(), cell == 1 ? 0 : 1);
    }
    // The LCD is written, then written again as the grid's highlights are refreshed.
    const std::string lcd =
        "04 7e 23 1d c2  06 78 23 7a 00 c8 e3  "
        "0e 80 23 06 07 41 55 58 20 4e 4f 44 45 53 45  09 80 23 07 01 43 68 20 31 b0  "
        "0b 80 23 09 01 4f 4e 2f 4f 46 46 5f  10 80 23 0a 01 53 45 4e 44 20 4c 45 56 45 4c 53 d3  ";
    const std::string taken = "07 37 00 46 08 00 0f 9b  " + lcd + lcd;
    EXPECT_EQ(Master.Wire(taken), ToHex(Hex(taken)));
    EXPECT_TRUE(Master.Quiet());

    // Shift held on a surface: the encoder's pans and pick-off points.
    SurfaceCommandState().SecondFunctionSet = 2;
    f->DisplayTouchTurn();
    const std::string shifted =
        "04 7e 23 1d c2  06 78 23 7a 00 c8 e3  "
        "0e 80 23 06 07 41 55 58 20 4e 4f 44 45 53 45  09 80 23 07 01 43 68 20 31 b0  "
        "0d 80 23 09 01 50 4f 53 49 54 49 4f 4e 2f  09 80 23 0a 01 50 41 4e 53 e9";
    EXPECT_EQ(Master.Wire(shifted), ToHex(Hex(shifted)));
    EXPECT_TRUE(Master.Quiet());
    SurfaceCommandState().SecondFunctionSet = 0;

    // "clear" lets go of the nodes and the encoder; the LCD is cleared, the ring dark.
    Tap(*f, *f->AssignClearButton);
    EXPECT_TRUE(AuxNodesSession().AssignedNodes.none());
    EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
    EXPECT_FALSE(f->AssignClearButton->Enabled());
    EXPECT_FALSE(f->NumKeyboardButton->Visible());
    EXPECT_FALSE(AuxNodesTouchTurnActive());
    const std::string released = "06 78 23 00 00 00 a1  06 7a 23 00 00 00 a3  04 7e 23 12 b7  07 37 00 46 00 00 00 84";
    EXPECT_EQ(Master.Wire(released), ToHex(Hex(released)));
    EXPECT_TRUE(Master.Quiet());
}

// Another form takes the encoder; when it lets go, the encoder comes back to the nodes.
TEST_F(AuxNodesEncoder, TheEncoderComesBackWhenAnotherHolderLetsGo) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    AssignNodes(*f, {1});
    f->AssignTouchTurn();
    auto* other = CreateForm<TTouchForm>(f->Owner());
    auto* knob = Make<tRotary32>(other);
    knob->SetParent(other);
    TouchTurner().Assign(knob, nullptr, knob, TouchTurnYellow);
    EXPECT_EQ(TouchTurner().ValueControl(), knob);
    EXPECT_FALSE(AuxNodesTouchTurnActive());
    TouchTurner().Release(other);
    EXPECT_EQ(TouchTurner().ValueControl(), f->TouchTurnRotary);
    other->Close();
    // Without assigned nodes the encoder stays free.
    f->ClearNodeAssignments();
    TouchTurner().Assign(knob, nullptr, knob, TouchTurnYellow);
    TouchTurner().Release(nullptr);
    EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
}

// Closed with the encoder on its nodes, by the CLOSE key or by the command, the form gives the
// encoder back; a later holder letting go leaves it free, not with the closed form.
TEST_F(AuxNodesEncoder, ClosingTheFormGivesBackTheEncoderForGood) {
    const std::pair<const char*, std::function<void(TAuxNodesForm&)>> closes[] = {
        {"CLOSE key", [](TAuxNodesForm& f) { Tap(f, *f.CloseButton); }},
        {"command", [this](TAuxNodesForm&) { Command(0, 0); }},
    };
    for (const auto& [name, close] : closes) {
        SCOPED_TRACE(name);
        TAuxNodesForm* f = OpenOnInput();
        ASSERT_NE(f, nullptr);
        AssignNodes(*f, {1});
        f->AssignTouchTurn();
        ASSERT_EQ(TouchTurner().ValueControl(), f->TouchTurnRotary);
        TOwned<TTouchForm> other = MakeOwned<TTouchForm>(nullptr);
        close(*f);
        MainThreadQueue().Drain();
        ASSERT_EQ(AuxNodesForm(), nullptr);
        EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
        EXPECT_FALSE(AuxNodesTouchTurnActive());
        auto* knob = Make<tRotary32>(other.get());
        knob->SetParent(other.get());
        TouchTurner().Assign(knob, nullptr, knob, TouchTurnYellow);
        TouchTurner().Release(other.get());
        EXPECT_EQ(TouchTurner().ValueControl(), nullptr);
    }
}

// Turns and presses of the encoder on two assigned sends (auxes 1 and 3).
TEST_F(AuxNodesEncoder, TheEncoderMovesEveryAssignedNode) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    AssignNodes(*f, {0, 2});
    f->AssignTouchTurn();
    const pResponseLUT table = Level(1)->CurrentResponseLUT;
    ASSERT_NE(table, nullptr);
    const auto turn = [&](int32_t Steps) {
        f->TouchTurnRotary->SetCurveValue(static_cast<float>(Steps));
        Settle();
        EXPECT_EQ(f->TouchTurnRotary->CurveValue(), 0.0f);
    };
    const auto press = [&] {
        f->TouchTurnSwitch->TouchCount = 1;
        f->TouchTurnSwitch->OnTouch(f->TouchTurnSwitch);
        f->TouchTurnSwitch->TouchCount = 0;
        Settle();
    };
    // From off (-150), one step lands on the table's third entry; the send switches on.
    for (int32_t a : {1, 3}) {
        Level(a)->SetFromSnapshot(true, -150);
        On(a)->SetFromSnapshot(true, 0);
    }
    Level(2)->SetFromSnapshot(true, -20);
    Settle();
    turn(1);
    for (int32_t a : {1, 3}) {
        SCOPED_TRACE(a);
        EXPECT_EQ(Level(a)->OutputValue, (*table)[2]);
        EXPECT_EQ(On(a)->OutputValue, 1.0f);
    }
    EXPECT_EQ(Level(2)->OutputValue, -20.0f);   // not assigned
    // From exactly 0 dB one step down leaves the flat entries.
    for (int32_t a : {1, 3}) Level(a)->SetFromSnapshot(true, 0);
    Settle();
    turn(-1);
    for (int32_t a : {1, 3}) EXPECT_LT(Level(a)->OutputValue, 0.0f);
    // The switch: every assigned send the opposite of the first one's on.
    On(3)->SetFromSnapshot(true, 0);
    Settle();
    press();
    EXPECT_EQ(On(1)->OutputValue, 0.0f);
    EXPECT_EQ(On(3)->OutputValue, 0.0f);
    press();
    EXPECT_EQ(On(1)->OutputValue, 1.0f);
    EXPECT_EQ(On(3)->OutputValue, 1.0f);
    // With shift the switch steps each send's pick-off point one up, stopping at the sixth.
    SurfaceCommandState().SecondFunctionSet = 2;
    PrePost(1)->SetFromSnapshot(true, 0);
    PrePost(3)->SetFromSnapshot(true, 5);
    Settle();
    press();
    EXPECT_EQ(PrePost(1)->OutputValue, 1.0f);
    EXPECT_EQ(PrePost(3)->OutputValue, 5.0f);
    SurfaceCommandState().SecondFunctionSet = 0;
    // Under live security a secured send moves not; its control shows the model's value.
    ControllerSettings().ConsoleLockState = LockLiveSecurity;
    Input->DataRec.SetSecureModule(mtAuxSend, true);
    const float before = Level(1)->OutputValue;
    turn(3);
    EXPECT_EQ(Level(1)->OutputValue, before);
    EXPECT_EQ(Level(3)->OutputValue, before);
    Input->DataRec.SetSecureModule(mtAuxSend, false);
    ControllerSettings().ConsoleLockState = 0;
}

// Fingers on the grid's knobs put their nodes on the encoder and take them off; the first node
// takes the encoder, "single" keeps one node, "clear" lets go of all. The touched node is the
// selected one: the form remembers its aux and may bring it to the surface.
TEST_F(AuxNodesEncoder, FingersOnTheGridsCellsPutTheirNodesOnTheEncoder) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    struct tStep {
        const char* Name;
        int32_t Cell;   // -1: "single" pressed, -2: "clear" pressed
        std::vector<int32_t> Assigned;
    };
    const tStep steps[] = {
        {"first node", 0, {0}},
        {"second node", 2, {0, 2}},
        {"first node off", 0, {2}},
        {"single on clears", -1, {}},
        {"single: one node", 3, {3}},
        {"single: another replaces it", 5, {5}},
        {"single off keeps the node", -1, {5}},
        {"a second node", 1, {1, 5}},
        {"and a third", 6, {1, 5, 6}},
        {"clear", -2, {}},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.Name);
        if (s.Cell == -1) Tap(*f, *f->AssignSingleButton);
        else if (s.Cell == -2) Tap(*f, *f->AssignClearButton);
        else TouchCells(*f, {s.Cell});
        std::vector<int32_t> assigned;
        for (int32_t c = 0; c < AuxNodesCells; ++c)
            if (AuxNodesSession().AssignedNodes.test(static_cast<size_t>(c))) assigned.push_back(c);
        EXPECT_EQ(assigned, s.Assigned);
        EXPECT_EQ(f->AssignClearButton->Enabled(), !s.Assigned.empty());
        EXPECT_EQ(TouchTurner().ValueControl(), s.Assigned.empty() ? nullptr : f->TouchTurnRotary);
        for (int32_t c = 0; c < f->AuxSendsForm->SendCount; ++c) {
            const bool on = std::find(s.Assigned.begin(), s.Assigned.end(), c) != s.Assigned.end();
            EXPECT_EQ(Cell(*f->AuxSendsForm, c, tSlot::csGain)->GlyphIndex(), on ? 1 : 0) << c;
        }
        if (s.Cell >= 0) {
            EXPECT_EQ(f->AuxSendsForm->LastSelectedSendIndex, s.Cell);
            EXPECT_EQ(AuxNodesSession().LastAuxBussChannel, Aux(s.Cell + 1));
            EXPECT_TRUE(f->BringToSurfaceButton->Enabled());
        }
    }
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.ExtraOptions & 0x80, 0);
}

// A click on an unassigned cell's on key switches that send only; on an assigned cell's, every
// assigned send follows.
TEST_F(AuxNodesEncoder, ClicksOnTheGridsOnKeys) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    for (int32_t a : {1, 2, 3}) On(a)->SetFromSnapshot(true, 1);
    Settle();
    ClickCell(*f->AuxSendsForm, *Cell(*f->AuxSendsForm, 1, tSlot::csOn));
    EXPECT_EQ(On(2)->OutputValue, 0.0f);
    EXPECT_EQ(On(1)->OutputValue, 1.0f);
    // Cell 0, touched last, is the selected node, whose frame lies over its keys.
    TouchCells(*f, {2, 0});
    ASSERT_TRUE(AuxNodesSession().AssignedNodes.test(0) && AuxNodesSession().AssignedNodes.test(2));
    ASSERT_EQ(AuxNodesSession().AssignedNodes.count(), 2u);
    ClickCell(*f->AuxSendsForm, *Cell(*f->AuxSendsForm, 2, tSlot::csOn));
    EXPECT_EQ(On(1)->OutputValue, 0.0f);
    EXPECT_EQ(On(3)->OutputValue, 0.0f);
    EXPECT_EQ(On(2)->OutputValue, 0.0f);
}

// A knob of an assigned cell dragged with the mouse moves every assigned send's level by the
// same steps of the level table; an unassigned send stays.
TEST_F(AuxNodesEncoder, ADraggedKnobOfAnAssignedCellMovesEveryAssignedNode) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    for (int32_t a : {1, 2, 3}) Level(a)->SetFromSnapshot(true, -20);
    Settle();
    TouchCells(*f, {0, 2});
    ASSERT_EQ(AuxNodesSession().AssignedNodes.count(), 2u);
    EXPECT_EQ(TouchTurner().ValueControl(), f->TouchTurnRotary);
    const pResponseLUT table = Level(1)->CurrentResponseLUT;
    ASSERT_NE(table, nullptr);
    const int32_t from = Level(1)->ResponseLUTIndex(true, -20);
    TControl* knob = Cell(*f->AuxSendsForm, 0, tSlot::csGain);
    TPoint p{knob->Left() + knob->Width() / 2, knob->Top() + knob->Height() / 2};
    for (const TControl* up = knob->Parent(); up && up != f->AuxSendsForm; up = up->Parent()) {
        p.X += up->Left();
        p.Y += up->Top();
    }
    SimulateMouse(*f->AuxSendsForm, TMouseAction::Down, mbLeft, p.X, p.Y);
    for (int32_t dy = 1; dy <= 10; ++dy) SimulateMouse(*f->AuxSendsForm, TMouseAction::Move, mbLeft, p.X, p.Y - 2 * dy);
    SimulateMouse(*f->AuxSendsForm, TMouseAction::Up, mbLeft, p.X, p.Y - 20);
    Settle();
    const int32_t moved = Level(1)->ResponseLUTIndex(true, Level(1)->OutputValue) - from;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(Level(3)->OutputValue, Level(1)->OutputValue);
    EXPECT_EQ(Level(1)->OutputValue, (*table)[static_cast<size_t>(from + moved)]);
    EXPECT_EQ(Level(2)->OutputValue, -20.0f);
}

// Gains typed on the keypad for the assigned sends.
TEST_F(AuxNodesEncoder, TypedGainsGoToEveryAssignedNode) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    AssignNodes(*f, {0, 2});
    struct tEntry {
        const char* Typed;
        float Level;
    };
    const tEntry entries[] = {{"OFF", -150}, {"-3.5", -3.5f}, {"12", 10}, {"abc", 10}, {"-200", -150}, {"6", 6}, {"1e", 6}};
    for (const tEntry& e : entries) {
        SCOPED_TRACE(e.Typed);
        Tap(*f, *f->NumKeyboardButton);
        ASSERT_NE(f->NodeEditReadout->Editor, nullptr);
        EXPECT_EQ(f->NumKeyboardButton->Value(), 1);
        for (const char* c = e.Typed; *c; ++c) SimulateKey(*f->NodeEditReadout->Editor, 0, *c);
        SimulateKey(*f->NodeEditReadout->Editor, VK_RETURN, '\r');
        Settle();
        EXPECT_EQ(f->NodeEditReadout->Editor, nullptr);
        EXPECT_EQ(f->NodeEditReadout->Caption(), "");
        EXPECT_EQ(f->NumKeyboardButton->Value(), 0);
        EXPECT_EQ(Level(1)->OutputValue, e.Level);
        EXPECT_EQ(Level(3)->OutputValue, e.Level);
    }
    // Escape drops the edit.
    Tap(*f, *f->NumKeyboardButton);
    ASSERT_NE(f->NodeEditReadout->Editor, nullptr);
    SimulateKey(*f->NodeEditReadout->Editor, 0, '1');
    SimulateKey(*f->NodeEditReadout->Editor, VK_ESCAPE, char(27));
    Settle();
    EXPECT_EQ(f->NodeEditReadout->Editor, nullptr);
    EXPECT_EQ(Level(1)->OutputValue, 6.0f);
    // Clearing the nodes cancels an open edit.
    Tap(*f, *f->NumKeyboardButton);
    ASSERT_NE(f->NodeEditReadout->Editor, nullptr);
    f->ClearNodeAssignments();
    EXPECT_EQ(f->NodeEditReadout->Editor, nullptr);
    EXPECT_FALSE(f->NodeEditReadout->Visible());
}

// "bring to surface": the surface goes to the bank that holds the selected node's channel.
TEST_F(AuxNodesEncoder, BringToSurfaceGoesToTheBankOfTheSelectedNodesChannel) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    SwitchTo(0, 2);
    Settle();
    ASSERT_EQ(BankLayoutCurrentPosition(1), 2);
    // A finger on aux 2's node selects it, which lets the key go.
    EXPECT_FALSE(f->BringToSurfaceButton->Enabled());
    TouchCells(*f, {1});
    EXPECT_EQ(f->AuxSendsForm->LastSelectedSendIndex, 1);
    EXPECT_TRUE(f->BringToSurfaceButton->Enabled());
    Tap(*f, *f->BringToSurfaceButton);
    EXPECT_EQ(BankLayoutCurrentPosition(1), 1);
    EXPECT_EQ(f->BringToSurfaceButton->Value(), 0);
    // Without a selection nothing moves.
    SwitchTo(0, 2);
    Settle();
    f->AuxSendsForm->LastSelectedSendIndex = -1;
    Tap(*f, *f->BringToSurfaceButton);
    EXPECT_EQ(BankLayoutCurrentPosition(1), 2);
}

// With its send flag the command goes to a fully mirrored console; without the mirroring
// nothing goes.
TEST_F(AuxNodes, TheCommandReachesAMirroredConsole) {
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    net.On(net.A, [] {
        NetState().NetMirrored = true;
        NetState().MirroringMode = 2;
    });
    net.On(net.A, [] { CommandList().Execute(AuxNodesPanelCommandID, 0, 0x0100, 1, true); });
    ASSERT_NE(AuxNodesForm(), nullptr);
    // Size 22, broadcast, type 11, sub-ID 0 at 7, command 2105 at 10, the channel ID at 12
    // and the value at 16; the sender's count follows.
    EXPECT_EQ(net.Next(net.ReceivedB).substr(0, 59), "16 00 00 00 00 00 0b 00 00 00 39 08 00 01 00 00 01 00 00 00");
    net.On(net.A, [] { NetState().MirroringMode = 0; });
    net.On(net.A, [] { CommandList().Execute(AuxNodesPanelCommandID, 0, 0, 0, true); });
    EXPECT_EQ(AuxNodesForm(), nullptr);
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !net.ReceivedB.empty(); }, 200));
}

// ---- The session's close ----

TEST_F(AuxNodesEncoder, TheSessionsCloseClosesTheFormAndForgetsItsState) {
    TAuxNodesForm* f = OpenOnInput();
    ASSERT_NE(f, nullptr);
    AssignNodes(*f, {3});
    AuxNodesSession().AuxNodesFollowSelection = false;
    AuxNodesSession().LastAuxBussChannel = Aux(1);
    AuxNodesSession().LastSourceChannel = Aux(2);
    SessionFormCalls().CloseConsoleForms(false);
    Settle();
    EXPECT_EQ(AuxNodesForm(), nullptr);
    // A load swaps in a fresh session: the old one's state goes with it.
    SwapSession(std::make_unique<tSessionState>()).reset();
    const tAuxNodesSession& g = AuxNodesSession();
    EXPECT_TRUE(g.AssignedNodes.none());
    EXPECT_TRUE(g.AuxNodesFollowSelection);
    EXPECT_EQ(g.LastSourceChannel, nullptr);
    EXPECT_EQ(g.LastAuxBussChannel, nullptr);
}

} // namespace

} // namespace zx::test_AuxNodesFormTest
