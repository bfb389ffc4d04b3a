// The matrix inputs screen in a session loaded by the wired program (4 matrix inputs, 4
// outputs), driven by touches: command 1650/0, nodes assigned by touching them, "all" and
// "clear", a value typed for every assigned node, "all safe" and the placement command 1650/2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "io/MatrixInputs.h"
#include "io/forms/MatrixInputsForm.h"
#include "platform/widgets/Input.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"
#include "surfaces/SurfaceCommands.h"
#include "ui/Scrollers32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MatrixInputsFormTest {

namespace {

using Msgs = std::vector<std::string>;
using paneltest::Settle;
using paneltest::Tap;

class MatrixInputsFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        const std::string file = WriteSession("matrix.ses", 14);
        MakeForm().LoadSession(file);
        ASSERT_NE(Console(), nullptr);
        Links.OnNetBroadcastMirrorCommand = [this](uint16_t S, uint16_t Sub, int32_t I, bool, int32_t V) {
            Passed.push_back(std::to_string(S) + "/" + std::to_string(Sub) + " " + std::to_string(I) + " " +
                             std::to_string(V));
        };
    }
    void Run(uint16_t Sub, int32_t Value) { CommandList().Execute(MatrixInputsCommandSection, Sub, 0, Value, true); }
    TMatrixInputsForm& Open() {
        Run(MatrixInputsPanelSubID, 1);
        EXPECT_NE(MatrixInputsForm(), nullptr);
        return *MatrixInputsForm();
    }

    testsupport::tLinkCallsDouble Links;
    Msgs Passed;
};

TEST_F(MatrixInputsFormTest, Command1650OpensTheScreenOnlyWithAnOutputMatrix) {
    tConsoleRec& rec = ConsoleMapGlobals().ConsoleRec;
    const uint8_t inputs = rec.nMatrixInputs;
    ASSERT_EQ(inputs, 4);
    paneltest::TakePopups();
    rec.nMatrixInputs = 0;
    Run(MatrixInputsPanelSubID, 1);
    rec.nMatrixInputs = inputs;
    EXPECT_EQ(MatrixInputsForm(), nullptr);
    EXPECT_EQ(paneltest::TakePopups(), std::vector<std::string>{"No output matrix is configured in this session structure"});
    EXPECT_TRUE(Passed.empty());
    TMatrixInputsForm& f = Open();
    EXPECT_EQ(f.StripCount, 4);
    EXPECT_EQ(f.RowCount, 4);
    EXPECT_EQ(Passed, Msgs{"1650/0 0 1"});
    Run(MatrixInputsPanelSubID, -1);
    MainThreadQueue().Drain();
    EXPECT_EQ(MatrixInputsForm(), nullptr);
}

TEST_F(MatrixInputsFormTest, TouchedNodesAreAssignedAndTakeATypedValueTogether) {
    TMatrixInputsForm& f = Open();
    EXPECT_FALSE(f.AssignClearButton->Enabled());
    EXPECT_FALSE(f.NumKeyboardButton->Visible());
    Tap(f, *f.Nodes[0][1].Knob);
    Tap(f, *f.Nodes[2][3].Knob);
    EXPECT_TRUE(NodeAssigned(0, 1));
    EXPECT_TRUE(NodeAssigned(2, 3));
    EXPECT_TRUE(f.AssignClearButton->Enabled());
    EXPECT_TRUE(f.NumKeyboardButton->Visible());
    EXPECT_EQ(f.EnterValueLabel->Caption(), "enter gain value");
    f.NodeController(1, 1, false)->SetFromSurfaceNow(false, -20);
    EXPECT_TRUE(f.EnterNodeValue("OFF"));
    Settle();
    EXPECT_EQ(f.NodeController(0, 1, false)->OutputValue, -150);
    EXPECT_EQ(f.NodeController(2, 3, false)->OutputValue, -150);
    EXPECT_EQ(f.NodeController(1, 1, false)->OutputValue, -20);
    // Relative: +5 on every assigned level.
    Tap(f, *f.RelativeButton);
    EXPECT_EQ(f.AbsoluteButton->Value(), 0);
    EXPECT_TRUE(f.EnterNodeValue("5"));
    Settle();
    EXPECT_EQ(f.NodeController(0, 1, false)->OutputValue, -145);
    EXPECT_FALSE(f.EnterNodeValue("x"));
    // The encoder drives the assigned nodes, and comes back to them when let go elsewhere.
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    TouchTurnerCalls().TouchTurnerAssign(f.Nodes[1][1].Knob, nullptr);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.Nodes[1][1].Knob);
    TouchTurnerCalls().TouchTurnerRelease(nullptr);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    // Taken by another control: a touch on the screen gives it back.
    TouchTurnerCalls().TouchTurnerAssign(f.Nodes[1][1].Knob, nullptr);
    paneltest::TapAt(f, f.Width() - 40, f.Height() - 4);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    tController& level = *f.NodeController(2, 3, false);
    const int32_t at = level.ResponseLUTIndex(true, level.NextValue);
    f.TouchTurnRotary->SetValue(f.TouchTurnRotary->Value() + 1);
    f.TouchTurnRotary->OnChange(f.TouchTurnRotary);
    Settle();
    EXPECT_EQ(level.OutputValue, (*level.CurrentResponseLUT)[static_cast<size_t>(at + 1)]);
    // A second touch unassigns; "single" keeps only the node touched.
    Tap(f, *f.Nodes[0][1].Knob);
    EXPECT_FALSE(NodeAssigned(0, 1));
    Tap(f, *f.AssignSingleButton);
    EXPECT_NE(ConsoleMapGlobals().ConsoleRec.InputAssignment & 0x80, 0);
    Tap(f, *f.Nodes[1][0].Knob);
    Tap(f, *f.Nodes[3][2].Knob);
    EXPECT_FALSE(NodeAssigned(1, 0));
    EXPECT_TRUE(NodeAssigned(3, 2));
    // "all" takes every node and switches "single" off; "clear" empties and disables itself.
    Tap(f, *f.AssignAllButton);
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(MatrixInputsGlobals().NodeAssignments[static_cast<size_t>(n)], 0xFu);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.InputAssignment & 0x80, 0);
    Tap(f, *f.AssignClearButton);
    EXPECT_FALSE(AnyNodeAssigned());
    EXPECT_FALSE(f.AssignClearButton->Enabled());
}

TEST_F(MatrixInputsFormTest, AllSafeAndThePlacementCommand) {
    TMatrixInputsForm& f = Open();
    Passed.clear();
    Tap(f, *f.AllSafeButton);
    EXPECT_TRUE(AllMatrixInputsSafe());
    Run(MatrixInputsScreenSubID, 2);
    EXPECT_EQ(MatrixInputsGlobals().Placement, 2);
    EXPECT_EQ(f.ScreenButtons[2]->Value(), 1);
    EXPECT_EQ(f.ScreenButtons[0]->Value(), 0);
    Run(MatrixInputsScreenSubID, 7);
    EXPECT_EQ(MatrixInputsGlobals().Placement, 2);
    EXPECT_EQ(Passed, (Msgs{"1650/2 0 2"}));
    Tap(f, *f.ScreenButtons[3]);
    EXPECT_EQ(MatrixInputsGlobals().Placement, 3);
    EXPECT_TRUE(f.FloatOnDesktop);
}

TEST_F(MatrixInputsFormTest, TheDelaysPageOfTheatreConsolesEditsTheSendDelays) {
    ConsoleMapGlobals().TheatreFlag = true;
    TMatrixInputsForm& f = Open();
    EXPECT_TRUE(f.DelaysPageButton->Visible());
    Tap(f, *f.DelaysPageButton);
    EXPECT_TRUE(f.DelaysPage);
    Tap(f, *f.Nodes[1][2].Knob);
    EXPECT_EQ(f.EnterValueLabel->Caption(), "enter delay value");
    EXPECT_EQ(f.NodeEditReadoutLabel->Caption(), "mS");   // the group's delay units
    tController& delay = *f.NodeController(1, 2, false);
    EXPECT_EQ(delay.ID.Parameter, 8);
    EXPECT_TRUE(f.EnterNodeValue("100"));
    Settle();
    EXPECT_FLOAT_EQ(delay.OutputValue, 0.1f);
    // Relative -200 ms from 100 ms stops at 0.
    Tap(f, *f.RelativeButton);
    EXPECT_TRUE(f.EnterNodeValue("-200"));
    Settle();
    EXPECT_EQ(delay.OutputValue, 0);
    // The whole-millisecond option shows milliseconds whatever the group's units.
    Console()->FindGroup(ctMatrixInputs)->DelayUnits = 1;
    f.SetNodeEditVisible();
    EXPECT_EQ(f.NodeEditReadoutLabel->Caption(), "ft");
    ConsoleMapGlobals().ConsoleRec.LCDoptions |= 0x20;
    f.SetNodeEditVisible();
    EXPECT_EQ(f.NodeEditReadoutLabel->Caption(), "mS");
    ConsoleMapGlobals().ConsoleRec.LCDoptions &= static_cast<uint8_t>(~0x20);
    ConsoleMapGlobals().TheatreFlag = false;
}


// With 12 matrix outputs the sends scroll by the surface's up and down keys.
class MatrixInputsScrollTest : public MatrixInputsFormTest {
protected:
    void SetUp() override {
        mainunittest::MainFormFixture::SetUp();
        tConsoleRec rec = RecFor(14, 0, 1);
        rec.nMatrixOutputs = 12;
        MakeForm().LoadSession(WriteSession("matrix12.ses", 14, rec));
        ASSERT_NE(Console(), nullptr);
    }
};

TEST_F(MatrixInputsScrollTest, TheSurfacesUpAndDownKeysScrollTheSendsWithinTheirRange) {
    TMatrixInputsForm& f = Open();
    ASSERT_EQ(f.SendScroller->MaxValue(), 4);
    struct tKey {
        uint32_t Code;
        int32_t State;   // 0 released
        int32_t Scroll;
    };
    const tKey keys[] = {{110, 1, 1}, {110, 0, 1}, {110, 1, 2}, {66, 1, 2}, {109, 1, 1},
                         {110, 1, 2}, {110, 1, 3}, {110, 1, 4}, {110, 1, 4}, {109, 1, 3}};
    int32_t step = 0;
    for (const tKey& k : keys) {
        SCOPED_TRACE(++step);
        f.Perform(umWSController, k.Code, k.State << 16);
        EXPECT_EQ(f.SendScroller->Value(), k.Scroll);
        EXPECT_EQ(MatrixInputsGlobals().SendScroll, k.Scroll);
    }
}

} // namespace

} // namespace zx::test_MatrixInputsFormTest
