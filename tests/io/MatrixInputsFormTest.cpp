// The matrix inputs screen in a session loaded by the wired program (4 matrix inputs, 4
// outputs), driven by touches: command 1650/0 and the strips it makes, sends assigned by
// touching them on the strips, "all" and "clear", a value typed on the keypad for every assigned
// send, the mouse wheel as the encoder, "all safe", the presets and aliases keys, the scroll-both
// key and the placement command 1650/2.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "io/MatrixInputs.h"
#include "io/forms/MatrixInputsForm.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"
#include "ui/WarningForms.h"
#include "surfaces/SurfaceCommands.h"
#include "ui/Scrollers32.h"
#include "ui/KeyPad.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "snapshots/Presets.h"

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

    // The send of matrix input In to output Out: its level (36), on switch (37), delay switch
    // (7) or delay (8).
    static tController& Send(int32_t In, int32_t Out, uint8_t Parameter) {
        tChannel* ch = Console()->FindGroup(ctMatrixInputs)->Items(In);
        tModule* m = ch->FindModule(mtMatrixSend, static_cast<uint8_t>(Out));
        tController* k = m ? m->FindController(static_cast<uint8_t>(Out), Parameter) : nullptr;
        EXPECT_NE(k, nullptr) << In << " " << Out << " " << int(Parameter);
        return *k;
    }
    // A finger on the send of strip Strip to output Out, the level or on the delays page the
    // delay, where the screen shows it.
    static void TapSend(TMatrixInputsForm& F, int32_t Strip, int32_t Out) {
        TChannelForm& s = *F.Channels[static_cast<size_t>(Strip)];
        const tSendRec& send = s.Sends[static_cast<size_t>(Out)];
        const TControl& c = F.DelaysPage ? *send.SendDelay() : *send.SendGain();
        const TControl& frame = *c.Parent();
        paneltest::TapAt(F, s.Left() + frame.Left() + c.Left() + c.Width() / 2,
                         s.Top() + frame.Top() + c.Top() + c.Height() / 2);
        Settle();
    }

    // A finger on a control of another window (a keypad's key), wherever it lies in it.
    static void TapIn(TControl& Window, const TControl& Control) {
        const TPoint w = Window.ScreenToClient(Control.ClientToScreen({Control.Width() / 2, Control.Height() / 2}));
        paneltest::TapAt(Window, w.X, w.Y);
        MainThreadQueue().Drain();
        Settle();
    }
    // The keypad's keys for Text, then its OK key.
    static void TypeOnPad(TKeyPadForm& Pad, const std::string& Text) {
        for (char c : Text) {
            tPXButton32* key = nullptr;
            for (tPXButton32* k : Pad.CharacterKeys)
                if (k->Visible() && uint8_t(k->Tag & 0xFF) == uint8_t(c)) key = k;
            ASSERT_NE(key, nullptr) << c;
            TapIn(Pad, *key);
        }
        TapIn(Pad, *Pad.NumReturnButton);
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
    // A strip per matrix input, made by the screen, each with a send per output.
    ASSERT_EQ(f.StripCount, 4);
    for (int32_t i = 0; i < 4; ++i) {
        const TChannelForm* s = f.Channels[static_cast<size_t>(i)];
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Name().rfind("MatrixInputChannelForm", 0), 0u) << s->Name();
        EXPECT_EQ(s->Channel, Console()->FindGroup(ctMatrixInputs)->Items(i));
        EXPECT_EQ(s->SendCount, 4);
        EXPECT_EQ(s->Parent(), &f);
        EXPECT_EQ(s->Left() - f.Channels[0]->Left(), 60 * i);
    }
    EXPECT_EQ(f.Channels[4], nullptr);
    EXPECT_EQ(Passed, Msgs{"1650/0 0 1"});
    Run(MatrixInputsPanelSubID, -1);
    MainThreadQueue().Drain();
    EXPECT_EQ(MatrixInputsForm(), nullptr);
}

TEST_F(MatrixInputsFormTest, TouchedNodesAreAssignedAndTakeATypedValueTogether) {
    TMatrixInputsForm& f = Open();
    EXPECT_FALSE(f.AssignClearButton->Enabled());
    EXPECT_FALSE(f.NumKeyboardButton->Visible());
    TapSend(f, 0, 1);
    TapSend(f, 2, 3);
    EXPECT_TRUE(NodeAssigned(0, 1));
    EXPECT_TRUE(NodeAssigned(2, 3));
    EXPECT_TRUE(f.AssignClearButton->Enabled());
    EXPECT_TRUE(f.NumKeyboardButton->Visible());
    EXPECT_EQ(f.EnterValueLabel->Caption(), "enter gain value");
    Send(1, 1, 36).SetFromSurfaceNow(false, -20);
    EXPECT_TRUE(f.EnterNodeValue("OFF"));
    Settle();
    EXPECT_EQ(Send(0, 1, 36).OutputValue, -150);
    EXPECT_EQ(Send(2, 3, 36).OutputValue, -150);
    EXPECT_EQ(Send(1, 1, 36).OutputValue, -20);
    // Relative: +5 on every assigned level.
    Tap(f, *f.RelativeButton);
    EXPECT_EQ(f.AbsoluteButton->Value(), 0);
    EXPECT_TRUE(f.EnterNodeValue("5"));
    Settle();
    EXPECT_EQ(Send(0, 1, 36).OutputValue, -145);
    EXPECT_FALSE(f.EnterNodeValue("x"));
    // The encoder drives the assigned nodes, and comes back to them when let go elsewhere.
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    TControl* other = f.Channels[1]->Sends[1].SendGain();
    TouchTurnerCalls().TouchTurnerAssign(other, nullptr);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), other);
    TouchTurnerCalls().TouchTurnerRelease(nullptr);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    // Taken by another control: a touch on the screen gives it back.
    TouchTurnerCalls().TouchTurnerAssign(other, nullptr);
    paneltest::TapAt(f, f.Width() - 40, f.Height() - 4);
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    tController& level = Send(2, 3, 36);
    const int32_t at = level.ResponseLUTIndex(true, level.NextValue);
    f.TouchTurnRotary->SetValue(f.TouchTurnRotary->Value() + 1);
    f.TouchTurnRotary->OnChange(f.TouchTurnRotary);
    Settle();
    EXPECT_EQ(level.OutputValue, (*level.CurrentResponseLUT)[static_cast<size_t>(at + 1)]);
    // A second touch unassigns; "single" keeps only the node touched.
    TapSend(f, 0, 1);
    EXPECT_FALSE(NodeAssigned(0, 1));
    Tap(f, *f.AssignSingleButton);
    EXPECT_NE(ConsoleMapGlobals().ConsoleRec.InputAssignment & 0x80, 0);
    TapSend(f, 1, 0);
    TapSend(f, 3, 2);
    EXPECT_FALSE(NodeAssigned(1, 0));
    EXPECT_TRUE(NodeAssigned(3, 2));
    // "all" takes every node and switches "single" off; "clear" empties and disables itself.
    Tap(f, *f.AssignAllButton);
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(MatrixInputsState().NodeAssignments[static_cast<size_t>(n)], 0xFu);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleRec.InputAssignment & 0x80, 0);
    Tap(f, *f.AssignClearButton);
    EXPECT_FALSE(AnyNodeAssigned());
    EXPECT_FALSE(f.AssignClearButton->Enabled());
}

// A strip's send turned or switched as a surface control does it: an assigned send takes every
// assigned send with it, another one only itself (and a level leaving -150 dB switches it on).
TEST_F(MatrixInputsFormTest, ASendChangedOnAStripTakesTheAssignedSendsWithIt) {
    TMatrixInputsForm& f = Open();
    for (int32_t in = 0; in < 4; ++in)
        for (int32_t out = 0; out < 4; ++out) {
            Send(in, out, 36).SetFromSurfaceNow(false, -20);
            Send(in, out, 37).SetFromSurfaceNow(false, 0);
        }
    Settle();
    TapSend(f, 0, 1);
    TapSend(f, 2, 3);
    tController &a = Send(0, 1, 36), &b = Send(2, 3, 36), &other = Send(1, 1, 36);
    const int32_t atA = a.ResponseLUTIndex(true, a.NextValue), atB = b.ResponseLUTIndex(true, b.NextValue);
    tRotary32& knobA = *f.Channels[0]->Sends[1].SendGain();
    knobA.SetValue(atA + 3);
    knobA.Change();
    Settle();
    EXPECT_EQ(a.OutputValue, (*a.CurrentResponseLUT)[static_cast<size_t>(atA + 3)]);
    EXPECT_EQ(b.OutputValue, (*b.CurrentResponseLUT)[static_cast<size_t>(atB + 3)]);
    EXPECT_EQ(other.OutputValue, -20);
    // An assigned on switch switches every assigned send; the others stay off.
    tPXButton32& onB = *f.Channels[2]->Sends[3].OnButton();
    onB.SetValue(1);
    onB.Change();
    Settle();
    EXPECT_EQ(Send(0, 1, 37).OutputValue, 1);
    EXPECT_EQ(Send(2, 3, 37).OutputValue, 1);
    EXPECT_EQ(Send(1, 1, 37).OutputValue, 0);
    // The strips mark the sends now open.
    EXPECT_EQ(f.Channels[0]->Sends[1].SendGain()->GradColour(), TColor(0xB9FF1E));
    EXPECT_EQ(f.Channels[1]->Sends[1].SendGain()->GradColour(), TColor(0x808080));

    // Not assigned: only that send, and from -150 dB its on switch comes on.
    Send(3, 0, 36).SetFromSurfaceNow(false, -150);
    Settle();
    tRotary32& alone = *f.Channels[3]->Sends[0].SendGain();
    alone.SetValue(200);
    alone.Change();
    Settle();
    EXPECT_GT(Send(3, 0, 36).OutputValue, -150);
    EXPECT_EQ(Send(3, 0, 37).OutputValue, 1);
    EXPECT_EQ(a.OutputValue, (*a.CurrentResponseLUT)[static_cast<size_t>(atA + 3)]);
    EXPECT_EQ(other.OutputValue, -20);
}

// The assignments belong to the session whose sends they name: after another load the encoder
// and a typed value move none of the sends assigned before. The screen left open across the
// load hears the loaded session's changes; the replaced session's list went with it.
TEST_F(MatrixInputsFormTest, ALoadedSessionStartsWithNoNodesAssignedAndTheOpenScreenFollowsIt) {
    TMatrixInputsForm& f = Open();
    TapSend(f, 0, 1);
    TapSend(f, 2, 3);
    ASSERT_TRUE(AnyNodeAssigned());
    ASSERT_EQ(TouchTurnerCalls().TouchTurnerControl(), f.TouchTurnRotary);
    const std::weak_ptr<const void> replaced = MatrixInputsChanged().Lifetime();

    Form->LoadSession(Folder + "/matrix.ses");
    Settle();
    ASSERT_NE(Console(), nullptr);
    EXPECT_FALSE(AnyNodeAssigned());
    for (int32_t in = 0; in < 4; ++in)
        for (int32_t out = 0; out < 4; ++out) Send(in, out, 36).SetFromSurfaceNow(false, -20);
    Settle();
    f.TouchTurnRotary->SetValue(f.TouchTurnRotary->Value() + 3);
    f.TouchTurnRotary->OnChange(f.TouchTurnRotary);
    ApplyNodeEntry(-5, false, false);
    Settle();
    for (int32_t in = 0; in < 4; ++in)
        for (int32_t out = 0; out < 4; ++out) EXPECT_EQ(Send(in, out, 36).OutputValue, -20) << in << " " << out;

    ASSERT_EQ(MatrixInputsForm(), &f);
    EXPECT_TRUE(replaced.expired());
    EXPECT_EQ(MatrixInputsChanged().Count(), 1u);
    for (bool assigned : {true, false}) {
        SetNodeAssigned(3, 0, assigned);
        EXPECT_EQ(f.AssignClearButton->Enabled(), assigned);
    }
    Run(MatrixInputsPanelSubID, 0);
    MainThreadQueue().Drain();
    EXPECT_TRUE(MatrixInputsChanged().Empty());
}

// The screen left open across a load shows the loaded session's assignments (none) as it is
// swapped in: "clear" off and no longer blinking, the value entry gone with it. A load that
// fails leaves the screen showing the session that stays.
TEST_F(MatrixInputsFormTest, TheOpenScreenShowsTheAssignmentsOfTheSessionSwappedIn) {
    TMatrixInputsForm& f = Open();
    TapSend(f, 1, 2);
    f.FlashTimer->Fire();
    ASSERT_EQ(f.AssignClearButton->Value(), 1);
    ASSERT_TRUE(f.NumKeyboardButton->Visible());

    Form->LoadSession(Folder + "/matrix.ses");
    Settle();
    ASSERT_EQ(MatrixInputsForm(), &f);
    ASSERT_FALSE(AnyNodeAssigned());
    EXPECT_FALSE(f.AssignClearButton->Enabled());
    EXPECT_EQ(f.AssignClearButton->Value(), 0);
    EXPECT_FALSE(f.FlashTimer->Enabled());
    EXPECT_FALSE(f.NumKeyboardButton->Visible());

    SetNodeAssigned(2, 1, true);
    ASSERT_TRUE(f.AssignClearButton->Enabled());
    const std::vector<uint8_t> whole = sessiontest::ReadBytes(Folder + "/matrix.ses");
    sessiontest::WriteBytes(Folder + "/cut.ses", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    Messages.clear();
    Form->LoadSession(Folder + "/cut.ses");
    Settle();
    ASSERT_FALSE(Messages.empty());
    ASSERT_EQ(MatrixInputsForm(), &f);
    ASSERT_TRUE(NodeAssigned(2, 1));
    EXPECT_TRUE(f.AssignClearButton->Enabled());
    EXPECT_TRUE(f.FlashTimer->Enabled());
}

// A touch on a strip's name opens the setup panel on the screen; the surface's previous and
// next channel keys hand it to the strips beside, and stop at the ends.
TEST_F(MatrixInputsFormTest, TheChannelKeysMoveTheSetupPanelAlongTheStrips) {
    TMatrixInputsForm& f = Open();
    TChannelForm& first = *f.Channels[1];
    paneltest::TapAt(f, first.Left() + first.Width() / 2, first.Top() + 6);
    Settle();
    auto* panel = dynamic_cast<TChannelForm*>(ChannelFormGlobals().Screens[0].SetupForm);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), &f);
    tGroup& inputs = *Console()->FindGroup(ctMatrixInputs);
    ASSERT_EQ(panel->Channel, inputs.Items(1));
    struct tKey {
        uint32_t Code;
        int32_t State;
        int32_t Shows;
    } const keys[] = {{67, 1, 2}, {67, 0, 2}, {67, 1, 3}, {67, 1, 3}, {66, 1, 2}, {66, 1, 1}, {66, 1, 0}, {66, 1, 0}};
    int32_t step = 0;
    for (const tKey& k : keys) {
        SCOPED_TRACE(++step);
        f.Perform(umWSController, k.Code, k.State << 16);
        Settle();
        EXPECT_EQ(ChannelFormGlobals().Screens[0].SetupForm, panel);
        EXPECT_EQ(panel->Channel, inputs.Items(k.Shows));
    }
    panel->Close();
    MainThreadQueue().Drain();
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

// The numeric entry through its key and the keypad: prefilled with "-" on the gains page, the
// digits touched on the keypad and its OK key set every assigned level; Escape drops an entry.
TEST_F(MatrixInputsFormTest, TheNumericEntryKeyTakesAValueTouchedOnTheKeypad) {
    TMatrixInputsForm& f = Open();
    TapSend(f, 0, 1);
    TapSend(f, 3, 2);
    Send(1, 1, 36).SetFromSurfaceNow(false, -20);
    Settle();
    Tap(f, *f.NumKeyboardButton);
    tPXEdit32* e = f.NodeEditReadout->Editor;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(f.NumKeyboardButton->Value(), 1);
    EXPECT_EQ(e->Text(), "-");
    EXPECT_EQ(e->SelStart(), 1);
    TKeyPadForm* pad = KeyPadForEdit(e);
    ASSERT_NE(pad, nullptr);
    TypeOnPad(*pad, "12");
    EXPECT_EQ(f.NodeEditReadout->Editor, nullptr);
    EXPECT_EQ(f.NodeEditReadout->Caption(), "");
    EXPECT_EQ(f.NumKeyboardButton->Value(), 0);
    Settle();
    EXPECT_EQ(Send(0, 1, 36).OutputValue, -12);
    EXPECT_EQ(Send(3, 2, 36).OutputValue, -12);
    EXPECT_EQ(Send(1, 1, 36).OutputValue, -20);
    // A touch on the readout opens the entry too; Escape drops it.
    Tap(f, *f.NodeEditReadout);
    ASSERT_NE(f.NodeEditReadout->Editor, nullptr);
    SimulateKey(*f.NodeEditReadout->Editor, 0, '3');
    SimulateKey(*f.NodeEditReadout->Editor, VK_ESCAPE, char(27));
    Settle();
    EXPECT_EQ(f.NodeEditReadout->Editor, nullptr);
    EXPECT_EQ(Send(0, 1, 36).OutputValue, -12);
    // The key pressed again closes the entry unused; clearing the nodes closes an open one.
    Tap(f, *f.NumKeyboardButton);
    ASSERT_NE(f.NodeEditReadout->Editor, nullptr);
    Tap(f, *f.NumKeyboardButton);
    EXPECT_EQ(f.NodeEditReadout->Editor, nullptr);
    Tap(f, *f.NumKeyboardButton);
    ASSERT_NE(f.NodeEditReadout->Editor, nullptr);
    Tap(f, *f.AssignClearButton);
    EXPECT_EQ(f.NodeEditReadout->Editor, nullptr);
    EXPECT_EQ(f.NumKeyboardButton->Value(), 0);
    EXPECT_FALSE(f.NumKeyboardButton->Visible());
}

// While nodes are assigned "clear" blinks with the toggle it is given; disabled it stays off.
TEST_F(MatrixInputsFormTest, TheClearKeyBlinksOnlyWhileNodesAreAssigned) {
    TMatrixInputsForm& f = Open();
    f.Flash(true);
    EXPECT_EQ(f.AssignClearButton->Value(), 0);
    TapSend(f, 1, 1);
    for (bool on : {true, false, true}) {
        f.Flash(on);
        EXPECT_EQ(f.AssignClearButton->Value(), on ? 1 : 0);
    }
    Tap(f, *f.AssignClearButton);
    EXPECT_FALSE(AnyNodeAssigned());
    f.Flash(true);
    EXPECT_EQ(f.AssignClearButton->Value(), 0);
}

// The form's own timer makes "clear" blink: it runs from the first assigned node (a touched
// send or "all") until the last one goes ("clear"), and stopping leaves the key off.
TEST_F(MatrixInputsFormTest, TheClearKeyBlinksOnItsTimerWhileNodesAreAssigned) {
    TMatrixInputsForm& f = Open();
    ASSERT_NE(f.FlashTimer, nullptr);
    EXPECT_FALSE(f.FlashTimer->Enabled()) << "nothing assigned: no blink";
    TapSend(f, 1, 1);
    ASSERT_TRUE(f.AssignClearButton->Enabled());
    EXPECT_TRUE(f.FlashTimer->Enabled());
    EXPECT_GT(f.FlashTimer->Interval(), 0u);
    for (int32_t expected : {1, 0, 1}) {
        f.FlashTimer->Fire();
        EXPECT_EQ(f.AssignClearButton->Value(), expected);
    }
    // Stopped on the lit phase: the key goes off, and a fire after the stop changes nothing.
    Tap(f, *f.AssignClearButton);
    EXPECT_FALSE(AnyNodeAssigned());
    EXPECT_FALSE(f.FlashTimer->Enabled());
    EXPECT_EQ(f.AssignClearButton->Value(), 0);
    f.FlashTimer->Fire();
    EXPECT_EQ(f.AssignClearButton->Value(), 0);

    // "all" starts it again from the dark phase; touching the one assigned send off stops it.
    Tap(f, *f.AssignAllButton);
    ASSERT_TRUE(f.FlashTimer->Enabled());
    f.FlashTimer->Fire();
    EXPECT_EQ(f.AssignClearButton->Value(), 1) << "a new blink starts lit";
    Tap(f, *f.AssignClearButton);
    EXPECT_FALSE(f.FlashTimer->Enabled());
    TapSend(f, 1, 1);
    EXPECT_TRUE(f.FlashTimer->Enabled());
    TapSend(f, 1, 1);
    EXPECT_FALSE(AnyNodeAssigned());
    EXPECT_FALSE(f.FlashTimer->Enabled());
    EXPECT_EQ(f.AssignClearButton->Value(), 0);
}

// With the mouse wheel as the encoder, each notch over the screen turns the assigned levels one
// step; with the option off the wheel does nothing.
TEST_F(MatrixInputsFormTest, AWheelNotchTurnsTheAssignedNodesWhenTheWheelIsTheEncoder) {
    TMatrixInputsForm& f = Open();
    for (int32_t in : {0, 1, 2}) Send(in, 1, 36).SetFromSurfaceNow(false, -20);
    Settle();
    TapSend(f, 0, 1);
    TapSend(f, 2, 1);
    tController& level = Send(2, 1, 36);
    const int32_t at = level.ResponseLUTIndex(true, level.NextValue);
    const auto table = [&](int32_t Index) { return (*level.CurrentResponseLUT)[static_cast<size_t>(Index)]; };
    TChannelForm& strip = *f.Channels[1];
    const int32_t x = strip.Left() + strip.Width() / 2, y = strip.Top() + strip.Height() / 2;
    bool& wheel = SurfaceCommandState().MouseWheelTouchTurn;
    const bool kept = wheel;
    wheel = false;
    SimulateWheel(f, x, y, WHEEL_DELTA);
    Settle();
    EXPECT_EQ(level.OutputValue, -20);
    wheel = true;
    struct tNotch {
        int32_t Delta, Steps;
    } const notches[] = {{WHEEL_DELTA, 1}, {WHEEL_DELTA, 2}, {-WHEEL_DELTA, 1}, {3 * WHEEL_DELTA, 2}};
    for (const tNotch& n : notches) {
        SCOPED_TRACE(n.Delta);
        SimulateWheel(f, x, y, n.Delta);
        Settle();
        EXPECT_EQ(level.OutputValue, table(at + n.Steps));
        EXPECT_EQ(Send(0, 1, 36).OutputValue, table(at + n.Steps));
    }
    EXPECT_EQ(Send(1, 1, 36).OutputValue, -20);
    wheel = kept;
}

// "presets" opens the presets list of the first strip's channel, whose preset the label names.
TEST_F(MatrixInputsFormTest, ThePresetsKeyOpensTheFirstInputsPresetsAndTheLabelNamesItsPreset) {
    TMatrixInputsForm& f = Open();
    tChannel& first = *Console()->FindGroup(ctMatrixInputs)->Items(0);
    std::unique_ptr<tPreset> preset = tPreset::Create(first, 1, false);
    ASSERT_NE(preset, nullptr);
    preset->Name = "Cue 12 matrix";
    first.DataRec.Preset.Item = preset.get();
    f.GetValues();
    EXPECT_EQ(f.CurrentPresetLabel->Caption(), "Cue 12 matrix");
    first.DataRec.Preset.Item = nullptr;
    f.GetValues();
    EXPECT_EQ(f.CurrentPresetLabel->Caption(), "");
    EXPECT_FALSE(ExpandedFormCalls().PresetsFormOpen(0));
    Tap(f, *f.PresetsButton);
    EXPECT_TRUE(ExpandedFormCalls().PresetsFormOpen(0));
    Tap(f, *f.PresetsButton);
    EXPECT_FALSE(ExpandedFormCalls().PresetsFormOpen(0));
    MainThreadQueue().Drain();
}

// Theatre consoles: the aliases key asks for the alias assignment display by command 1870/0
// with its value.
TEST_F(MatrixInputsFormTest, TheAliasesKeySendsTheAliasDisplayCommand) {
    EXPECT_FALSE(Open().EditAliasesButton->Visible());
    Run(MatrixInputsPanelSubID, 0);
    MainThreadQueue().Drain();
    ConsoleMapGlobals().TheatreFlag = true;
    std::vector<int32_t> sent;
    CommandList().CreateItem(1870, 0, "Alias assignment display", 0,
                             [&](tCommandList*, uint16_t, int32_t, int32_t Value, bool) { sent.push_back(Value); }, 0, 1);
    TMatrixInputsForm& f = Open();
    EXPECT_TRUE(f.EditAliasesButton->Visible());
    Tap(f, *f.EditAliasesButton);
    Tap(f, *f.EditAliasesButton);
    EXPECT_EQ(sent, (std::vector<int32_t>{1, 0}));
    ConsoleMapGlobals().TheatreFlag = false;
}

TEST_F(MatrixInputsFormTest, TheDelaysPageOfTheatreConsolesEditsTheSendDelays) {
    ConsoleMapGlobals().TheatreFlag = true;
    TMatrixInputsForm& f = Open();
    EXPECT_TRUE(f.DelaysPageButton->Visible());
    Tap(f, *f.DelaysPageButton);
    EXPECT_TRUE(f.DelaysPage);
    TapSend(f, 1, 2);
    EXPECT_TRUE(NodeAssigned(1, 2));
    EXPECT_EQ(f.EnterValueLabel->Caption(), "enter delay value");
    EXPECT_EQ(f.NodeEditReadoutLabel->Caption(), "mS");   // the group's delay units
    tController& delay = Send(1, 2, 8);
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
    // On the delays page the entry starts empty with the keypad's unit keys: a unit key asks for
    // the matrix inputs' delay unit by the option command 600/93 (here a stand-in that sets it),
    // which the readout then names.
    std::vector<int32_t> units;
    CommandList().CreateItem(600, 93, "Matrix input delay units", 0,
                             [&](tCommandList*, uint16_t, int32_t, int32_t Value, bool) {
                                 units.push_back(Value);
                                 Console()->FindGroup(ctMatrixInputs)->DelayUnits = static_cast<uint8_t>(Value);
                             },
                             0, 4);
    Console()->FindGroup(ctMatrixInputs)->DelayUnits = 0;
    f.SetNodeEditVisible();
    Tap(f, *f.NumKeyboardButton);
    ASSERT_NE(f.NodeEditReadout->Editor, nullptr);
    EXPECT_EQ(f.NodeEditReadout->Editor->Text(), "");
    TKeyPadForm* pad = KeyPadForEdit(f.NodeEditReadout->Editor);
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->FeetButton->Visible());
    TapIn(*pad, *pad->FeetButton);
    EXPECT_EQ(units, std::vector<int32_t>{1});
    EXPECT_EQ(f.NodeEditReadoutLabel->Caption(), "ft");
    Console()->FindGroup(ctMatrixInputs)->DelayUnits = 0;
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

// The scroller moves the strips' sends: a touch takes the send shown there, and the screen
// opens again where it was left.
TEST_F(MatrixInputsScrollTest, TheStripsSendsScrollAndATouchTakesTheSendShown) {
    TMatrixInputsForm& f = Open();
    TChannelForm& strip = *f.Channels[0];
    ASSERT_EQ(strip.SendCount, 12);
    EXPECT_EQ(strip.Height(), 40 + 8 * 60);
    const int32_t firstTop = strip.Sends[0].SendGain()->Top();
    f.Perform(umWSController, 110, 1 << 16);
    f.Perform(umWSController, 110, 1 << 16);
    ASSERT_EQ(MatrixInputsGlobals().SendScroll, 2);
    for (TChannelForm* s : f.Channels)
        if (s) { EXPECT_EQ(s->Sends[2].SendGain()->Top(), firstTop) << s->Name(); }
    TapSend(f, 1, 2);
    EXPECT_TRUE(NodeAssigned(1, 2));
    EXPECT_EQ(MatrixInputsState().NodeAssignments[1], uint64_t{1} << 2);
    // The scroller at its end shows the last eight sends.
    f.SendScroller->SetValue(4);
    f.SendScrollerChange(f.SendScroller);
    EXPECT_EQ(strip.Sends[4].SendGain()->Top(), firstTop);
    TapSend(f, 0, 11);
    EXPECT_TRUE(NodeAssigned(0, 11));
    Run(MatrixInputsPanelSubID, 0);
    MainThreadQueue().Drain();
    TMatrixInputsForm& again = Open();
    EXPECT_EQ(again.SendScroller->Value(), 4);
    EXPECT_EQ(again.Channels[0]->Sends[4].SendGain()->Top(), firstTop);
}

// The scroll-both key takes the sends (and inputs, of which there are few) to their ends, and
// pressed there back to the start.
TEST_F(MatrixInputsScrollTest, TheScrollBothKeyGoesToTheEndsAndBack) {
    TMatrixInputsForm& f = Open();
    TChannelForm& strip = *f.Channels[0];
    const int32_t firstTop = strip.Sends[0].SendGain()->Top();
    const int32_t ends[] = {4, 0, 4};
    for (int32_t end : ends) {
        SCOPED_TRACE(end);
        Tap(f, *f.ScrollBothButton);
        EXPECT_EQ(f.SendScroller->Value(), end);
        EXPECT_EQ(f.InputScroller->Value(), 0);
        EXPECT_EQ(MatrixInputsGlobals().SendScroll, end);
        EXPECT_EQ(strip.Sends[static_cast<size_t>(end)].SendGain()->Top(), firstTop);
        EXPECT_EQ(f.ScrollBothButton->Value(), 0);
    }
}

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
