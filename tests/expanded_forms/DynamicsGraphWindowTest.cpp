// The dynamics graph window over an expanded dynamics form a bank strip opened on a loaded
// session, wired as the program is: the graphics form per mode of each section, its size and
// place, the swaps when a mode controller changes, the close, and the command that keeps per
// screen whether the window is wanted and reaches a mirrored console.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "expanded_forms/forms/CompressorGraphics.h"
#include "expanded_forms/forms/CompressorSCGraphics.h"
#include "expanded_forms/forms/DeEsserGraphics.h"
#include "expanded_forms/forms/DynamicsGraphs.h"
#include "expanded_forms/forms/GateGraphics.h"
#include "expanded_forms/forms/MultibandCompGraphics.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "links/NetCon.h"
#include "platform/MainThread.h"
#include "tests/NetConsolesSupport.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "ui/CompressorGraphs.h"

namespace zx::test_DynamicsGraphWindowTest {

namespace {

using namespace zx::dynamicsformstest;

class DynamicsGraphWindow : public DynamicsForms {
protected:
    // The two sections in these modes, and the window over a dynamics form of screen 1 opened
    // by a key of that form that is on.
    TDynamicsGraphForm& Open(float CompMode, float GateMode) {
        Recall(0, 58, CompMode);
        Recall(3, 11, GateMode);
        // A channel form in the expanded dynamics form's place: the window takes its screen,
        // place and channel.
        auto* d = CreateForm<TRecordingDynamicsHost>(Surface.get());
        d->SetName("DynamicsHost");
        d->nWS = 1;
        d->SetChannel(Input);
        d->SetBounds(600, 720, 765, 283);
        d->Show();
        Dyn = d;
        Key = Make<tPXButton32>(Dyn);
        Key->SetValue(1);
        Window = CreateForm<TDynamicsGraphForm>(Dyn, Dyn, Key);
        Window->SetChannel(Dyn->Channel);
        Window->Show();
        Settle();
        return *Window;
    }
    void ExpectPlaced() const {
        const TDynamicsGraphForm& w = *Window;
        ASSERT_TRUE(w.CompressorGraphForm && w.GateGraphForm);
        const int32_t h = w.CompressorGraphForm->Height() + w.GateGraphForm->Height() + 16;
        EXPECT_EQ(w.Height(), h);
        EXPECT_EQ(w.Top(), Dyn->Top() - h + 3);
        EXPECT_EQ(w.Left(), Dyn->Left() + Dyn->Width() - w.Width());
        EXPECT_EQ(w.Parent(), Dyn->Parent());
        EXPECT_EQ(w.CompressorGraphForm->Left(), 8);
        EXPECT_EQ(w.CompressorGraphForm->Top(), 4);
        EXPECT_EQ(w.GateGraphForm->Left(), 8);
        EXPECT_EQ(w.GateGraphForm->Top(), h - w.GateGraphForm->Height() - 4);
        for (TChannelForm* f : {w.CompressorGraphForm, w.GateGraphForm}) {
            EXPECT_EQ(f->Parent(), &w);
            EXPECT_EQ(f->Owner(), &w);
            EXPECT_EQ(f->nWS, Dyn->nWS);
            EXPECT_EQ(f->Channel, Input);
            EXPECT_TRUE(f->Visible());
        }
    }
    TChannelForm* Dyn = nullptr;
    tPXButton32* Key = nullptr;
    TDynamicsGraphForm* Window = nullptr;
};

TEST_F(DynamicsGraphWindow, EachModePairGetsItsFormsPlacedAboveTheDynamicsForm) {
    const struct {
        float Comp, Gate;
        const std::type_info &Upper, &Lower;
    } cases[] = {
        {0, 0, typeid(TCompressorGraphicsForm), typeid(TGateGraphicsForm)},
        {1, 1, typeid(tMultibandCompGraphicsForm), typeid(TGateGraphicsForm)},
        {2, 2, typeid(tDeEsserGraphicsForm), typeid(tCompressorSCGraphicsForm)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Comp) + "/" + std::to_string(c.Gate));
        TDynamicsGraphForm& w = Open(c.Comp, c.Gate);
        EXPECT_EQ(w.Name(), "DynamicsGraphForm1");
        EXPECT_EQ(w.ClientWidth(), 765);
        EXPECT_FALSE(w.Resizable());
        EXPECT_FALSE(w.CloseButton->Visible());
        ASSERT_NE(w.CompressorGraphForm, nullptr);
        ASSERT_NE(w.GateGraphForm, nullptr);
        EXPECT_EQ(typeid(*w.CompressorGraphForm), c.Upper);
        EXPECT_EQ(typeid(*w.GateGraphForm), c.Lower);
        EXPECT_EQ(w.CompressorModule, Input->FindModule(5, 0));
        EXPECT_EQ(w.GateModule, Input->FindModule(5, 1));
        ExpectPlaced();
        w.Close();
        Dyn->Close();
        Settle();
        MainThreadQueue().Drain();
    }
}

// A mode change anywhere swaps the form that no longer serves; gate and ducker share one.
TEST_F(DynamicsGraphWindow, ModeChangesSwapOnlyTheFormsThatNoLongerServe) {
    TDynamicsGraphForm& w = Open(1, 0);
    TChannelForm* gate = w.GateGraphForm;
    ASSERT_NE(dynamic_cast<tMultibandCompGraphicsForm*>(w.CompressorGraphForm), nullptr);
    Recall(0, 58, 2);
    EXPECT_NE(dynamic_cast<tDeEsserGraphicsForm*>(w.CompressorGraphForm), nullptr);
    EXPECT_EQ(w.GateGraphForm, gate);
    // Gate to ducker keeps the form; only its caption changes.
    Recall(3, 11, 1);
    EXPECT_EQ(w.GateGraphForm, gate);
    w.GateGraphForm->SetChannel(Input);
    EXPECT_EQ(dynamic_cast<TGateGraphicsForm*>(gate)->GateModeLabel->Caption(), "Ducker");
    Recall(3, 11, 2);
    EXPECT_NE(dynamic_cast<tCompressorSCGraphicsForm*>(w.GateGraphForm), nullptr);
    Recall(0, 58, 0);
    EXPECT_EQ(typeid(*w.CompressorGraphForm), typeid(TCompressorGraphicsForm));
    ExpectPlaced();
    // The new form works: a drag on its curve steps the threshold.
    auto& comp = dynamic_cast<TCompressorGraphicsForm&>(*w.CompressorGraphForm);
    Recall(0, 14, -30);
    const int32_t before = comp.ThresholdKnob->Value();
    tCompressorGraph& g = *comp.CompressorGraph;
    SimulateMouse(g, TMouseAction::Down, mbLeft, g.GraphLeft + 20, 100);
    SimulateMouse(g, TMouseAction::Move, mbLeft, g.GraphLeft + 25, 100);
    SimulateMouse(g, TMouseAction::Up, mbLeft, g.GraphLeft + 25, 100);
    Settle();
    EXPECT_EQ(comp.ThresholdKnob->GetCurveValueIndex(Value(0, 14)), before + 5);
}

TEST_F(DynamicsGraphWindow, ClosingResetsTheKeyAndLetsGoOfTheModes) {
    TDynamicsGraphForm& w = Open(0, 0);
    ASSERT_EQ(Key->Value(), 1);
    w.Close();
    EXPECT_EQ(Key->Value(), 0);
    Settle();
    MainThreadQueue().Drain();
    // The modes change after the window went: nothing hears them any more.
    Recall(0, 58, 1);
    Recall(3, 11, 2);
    int32_t windows = 0;
    for (int32_t i = 0; i < Dyn->ComponentCount(); ++i)
        if (dynamic_cast<TDynamicsGraphForm*>(Dyn->Components(i))) ++windows;
    EXPECT_EQ(windows, 0);
}

// The flag per screen: indices outside 0..7 change none.
TEST_F(DynamicsGraphWindow, TheCommandKeepsAFlagPerScreen) {
    ASSERT_NE(CommandList().Find(ViewDynamicsGraphCommandID, 0), nullptr);
    EXPECT_EQ(CommandList().Find(ViewDynamicsGraphCommandID, 0)->Description.str(), "View Dynamics graph");
    const struct {
        int32_t Index, Value;
        std::array<bool, 8> Flags;
    } steps[] = {
        {3, 1, {false, false, false, true, false, false, false, false}},
        {0, 1, {true, false, false, true, false, false, false, false}},
        {7, 1, {true, false, false, true, false, false, false, true}},
        {8, 1, {true, false, false, true, false, false, false, true}},
        {-1, 0, {true, false, false, true, false, false, false, true}},
        {3, 0, {true, false, false, false, false, false, false, true}},
    };
    for (const auto& s : steps) {
        CommandList().Execute(ViewDynamicsGraphCommandID, 0, s.Index, s.Value, false);
        EXPECT_EQ(ViewDynamicsGraph(), s.Flags) << s.Index << " " << s.Value;
    }
}

// With Send the command goes to a mirrored console, an index outside 0..7 as well.
TEST_F(DynamicsGraphWindow, TheCommandReachesAMirroredConsole) {
    testsupport::tNetConsoles net;
    ASSERT_TRUE(net.Connect());
    net.On(net.A, [] {
        NetState().NetMirrored = true;
        NetState().MirroringMode = 2;
    });
    net.On(net.A, [] { CommandList().Execute(ViewDynamicsGraphCommandID, 0, 3, 1, true); });
    // Size 22, broadcast, type 11, sub-ID 0, command 2950 at 10, the screen at 12, the value at 16.
    EXPECT_EQ(net.Next(net.ReceivedB).substr(0, 59), "16 00 00 00 00 00 0b 00 00 00 86 0b 03 00 00 00 01 00 00 00");
    EXPECT_TRUE(ViewDynamicsGraph()[3]);
    const std::array<bool, 8> before = ViewDynamicsGraph();
    net.On(net.A, [] { CommandList().Execute(ViewDynamicsGraphCommandID, 0, 9, 0, true); });
    EXPECT_EQ(net.Next(net.ReceivedB).substr(0, 59), "16 00 00 00 00 00 0b 00 00 00 86 0b 09 00 00 00 00 00 00 00");
    EXPECT_EQ(ViewDynamicsGraph(), before);
    // Without Send nothing goes.
    net.On(net.A, [] { CommandList().Execute(ViewDynamicsGraphCommandID, 0, 2, 1, false); });
    EXPECT_FALSE(testsupport::tNetConsoles::Wait([&] { return !net.ReceivedB.empty(); }, 200));
}

TEST_F(DynamicsGraphWindow, WindowsMatchTheirPictures) {
    Recall(0, 2, 1);
    Recall(3, 2, 1);
    {
        TDynamicsGraphForm& w = Open(0, 0);
        ExpectDynamicsPicture(w, "GraphWindowCompressorGate");
        w.Close();
        Dyn->Close();
        Settle();
        MainThreadQueue().Drain();
    }
    TDynamicsGraphForm& w = Open(1, 2);
    ExpectDynamicsPicture(w, "GraphWindowMultibandSideChain");
}

}  // namespace

} // namespace zx::test_DynamicsGraphWindowTest
