// Touch, pen and mouse on a channel strip, wired as the program is, on a loaded session's input
// channel in the current bank of surface 1: real touches and mouse clicks on the strip's frames
// open the frame's panel on the assigned strip, select any other strip, or hand a knob to the
// touch-turn encoder; a second finger and a freed control hear nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "foundation/Banks.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Layout.h"
#include "foundation/SessionState.h"
#include "platform/widgets/Input.h"
#include "platform/widgets/StdCtrls.h"
#include "surfaces/FaderBanks.h"
#include "surfaces/SurfaceCommands.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"
#include "ui/TouchTurnerCalls.h"

namespace zx::test_StripTouchTest {

using namespace zx::mainunittest;

namespace {

// A strip with a frame of each kind the table touches, recording the panels it is asked for.
class TTouchStripForm : public TChannelForm {
public:
    explicit TTouchStripForm(TComponent* AOwner) : TChannelForm(AOwner) {
        SetupFrame = MakeFrame("SetupFrame", 1, 0, 60);
        auto* bevel = Make<tPXBevel32>(SetupFrame);
        bevel->SetName("BackgroundBevel");
        bevel->SetParent(SetupFrame);
        bevel->SetBounds(0, 0, 140, 60);
        SetupKey = Make<tPXButton32>(SetupFrame);
        SetupKey->SetName("SetupKey");
        SetupKey->SetParent(SetupFrame);
        SetupKey->SetBounds(10, 10, 40, 20);
        EQFrame = MakeFrame("EQFrame", 4, 60, 50);
        DynamicsFrame = MakeFrame("DynamicsFrame", 5, 110, 60);
        Band0Knob = MakeKnob(DynamicsFrame, 10, 10, 0x00000501u);
        Band1Knob = MakeKnob(DynamicsFrame, 70, 10, 0x00010501u);
        OutputsFrame = MakeFrame("OutputsFrame", 14, 170, 40);
        SendsFrame = MakeFrame("AuxSendsFrame", 2, 210, 84);
        for (int32_t row = 0; row < 2; ++row) {
            tSendRec send;
            tRotary32* gain = MakeKnob(SendsFrame, 10, 1 + 42 * row, 0x00000201u | uint32_t(row) << 16);
            gain->HelpContext = row;
            auto* on = Make<tPXButton32>(SendsFrame);
            on->SetParent(SendsFrame);
            on->SetBounds(60, 1 + 42 * row, 40, 20);
            on->HelpContext = row;
            send.SendComponents[0] = gain;
            send.SendComponents[1] = on;
            Sends.push_back(send);
        }
        SendCount = 2;
        PanKnob = MakeKnob(this, 10, 300, 0x00000B02u);
    }
    TFrame* MakeFrame(const char* Name, int32_t Kind, int32_t Top, int32_t Height) {
        auto* f = Make<TFrame>(this);
        f->SetName(Name);
        f->SetParent(this);
        f->SetBounds(0, Top, 140, Height);
        f->HelpContext = Kind;
        return f;
    }
    tRotary32* MakeKnob(TWinControl* In, int32_t Left, int32_t Top, uint32_t Header) {
        auto* k = Make<tRotary32>(In);
        if (Header == 0x00000501u) k->SetName("Band0Knob");
        if (Header == 0x00010501u) k->SetName("Band1Knob");
        k->SetParent(In);
        k->SetBounds(Left, Top, 40, 40);
        k->MessageHeader = Header;
        return k;
    }

    void ManualAssignment() override {
        Log.push_back("select");
        TChannelForm::ManualAssignment();
    }
    void DisplaySetupForm() override { Log.push_back("setup"); }
    void DisplayEQForm() override { Log.push_back("eq"); }
    void DisplayDynamicsForm(int32_t Band) override { Log.push_back("dynamics " + std::to_string(Band)); }
    void DisplayFeedsForm(int32_t RouteView) override { Log.push_back("feeds " + std::to_string(RouteView)); }
    void DisplayAuxSendsForm(int32_t Aux) override { Log.push_back("aux sends " + std::to_string(Aux)); }
    void SetRowAssignment(int32_t Row, TControl*) override { Log.push_back("row " + std::to_string(Row)); }
    std::string Heard() {
        std::string s;
        for (const std::string& l : Log) s += (s.empty() ? "" : ", ") + l;
        Log.clear();
        return s;
    }

    TFrame *SetupFrame = nullptr, *EQFrame = nullptr, *DynamicsFrame = nullptr, *OutputsFrame = nullptr;
    tPXButton32* SetupKey = nullptr;
    tRotary32 *Band0Knob = nullptr, *Band1Knob = nullptr, *PanKnob = nullptr;
    std::vector<std::string> Log;
};

enum class tInput { Finger, LeftMouse, RightMouse, MiddleMouse };

class StripTouch : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        RecreateChannelBanks();
        for (tBankLayoutRec& l : Session().ConsoleLayout.BankLayouts) {
            for (auto& layer : l.Slots) layer.fill(-1);
            l.CurrentBank.fill(1);
        }
        // Input 0100 on strip 2 of surface 1's current bank.
        Bank = ChannelBanks()->CreateBank(nullptr);
        Bank->ChannelIDs[1] = 0x0100;
        *tFaderBanks::Slot(1, 0, 1) = static_cast<int16_t>(Bank->Key);
        ASSERT_EQ(BankLayoutCurrentChannel(1), Bank->Key);
        Ch = Console()->FindChannelID(0x0100);
        ASSERT_NE(Ch, nullptr);
        Strip = CreateForm<TTouchStripForm>(Form);
        Strip->SetBounds(0, 0, 140, 600);
        Strip->nWS = 1;
        Strip->nStrip = 2;
        Strip->Show();
        Strip->SetChannel(Ch);
    }
    void TearDown() override {
        SurfaceCommandState() = tSurfaceCommandState();
        if (Strip) Strip->Free();
        MainFormFixture::TearDown();
    }
    // A press and a release at a point of the strip.
    void Press(tInput Input, TPoint P, TShiftState Shift = 0) {
        if (Input == tInput::Finger) {
            SimulateTouch(*Strip, TTouchAction::Down, P.X, P.Y, 1, Shift);
            SimulateTouch(*Strip, TTouchAction::Up, P.X, P.Y, 1, Shift);
            return;
        }
        const TMouseButton b = Input == tInput::LeftMouse ? mbLeft : Input == tInput::RightMouse ? mbRight : mbMiddle;
        SimulateMouse(*Strip, TMouseAction::Down, b, P.X, P.Y, Shift);
        SimulateMouse(*Strip, TMouseAction::Up, b, P.X, P.Y, Shift);
    }
    // The component of that name owned by Owner or by one of its frames.
    static TControl* Find(TComponent& Owner, const std::string& Name) {
        if (auto* c = dynamic_cast<TControl*>(Owner.FindComponent(Name))) return c;
        for (int32_t i = 0; i < Owner.ComponentCount(); ++i)
            if (auto* f = dynamic_cast<TFrame*>(Owner.Components(i)))
                if (TControl* c = Find(*f, Name)) return c;
        return nullptr;
    }
    // The middle of a control in the strip's co-ordinates.
    TPoint Middle(const TControl& C) const {
        TPoint p{C.Left() + C.Width() / 2, C.Top() + C.Height() / 2};
        for (const TControl* q = C.Parent(); q && q != Strip; q = q->Parent()) p.X += q->Left(), p.Y += q->Top();
        return p;
    }

    tChannelBankRec* Bank = nullptr;
    tChannel* Ch = nullptr;
    TTouchStripForm* Strip = nullptr;
};

TEST_F(StripTouch, ATouchOpensTheFramesPanelOnTheAssignedStripAndSelectsAnyOther) {
    struct tCase {
        const char* Name;
        const char* Target;   // a control, or a frame's empty part
        tInput Input;
        bool Assigned;
        bool LeftButtonTouch;
        TShiftState Shift;
        const char* Heard;
    };
    const tCase cases[] = {
        {"setup frame", "SetupFrame", tInput::Finger, true, false, 0, "setup"},
        // A key of the frame does not take the touch (no button touch on this strip): the frame does.
        {"setup key", "SetupKey", tInput::Finger, true, false, 0, "setup"},
        {"setup frame, Ctrl held", "SetupFrame", tInput::Finger, true, false, ssCtrl, "setup"},
        {"EQ frame", "EQFrame", tInput::Finger, true, false, 0, "eq"},
        // The band of the touched knob picks the dynamics page: band 0 page 2, band 1 page 0.
        {"dynamics band 0", "Band0Knob", tInput::Finger, true, false, 0, "dynamics 2"},
        {"dynamics band 1", "Band1Knob", tInput::Finger, true, false, 0, "dynamics 0"},
        // No route to an effect: the outputs panel.
        {"outputs frame", "OutputsFrame", tInput::Finger, true, false, 0, "feeds 0"},
        // Another strip: the touch selects it, whatever the frame.
        {"setup frame, not assigned", "SetupFrame", tInput::Finger, false, false, 0, "select"},
        {"dynamics, not assigned", "Band0Knob", tInput::Finger, false, false, 0, "select"},
        // The send rows: the row's aux sends on the assigned strip, else the strip is selected.
        {"send 2", "Send1", tInput::Finger, true, false, 0, "aux sends 2"},
        {"send 1, not assigned", "Send0", tInput::Finger, false, false, 0, "select"},
        // The mouse: the right button always, the left one only as the strip allows.
        {"right click", "SetupFrame", tInput::RightMouse, true, false, 0, "setup"},
        {"right click, Ctrl held", "SetupFrame", tInput::RightMouse, true, false, ssCtrl, "setup"},
        {"left click", "SetupFrame", tInput::LeftMouse, true, false, 0, ""},
        {"left click as touch", "SetupFrame", tInput::LeftMouse, true, true, 0, "setup"},
        {"middle click", "SetupFrame", tInput::MiddleMouse, true, true, 0, ""},
        {"right click on a knob", "Band1Knob", tInput::RightMouse, true, false, 0, "dynamics 0"},
        // A frame without a background bevel hears no mouse.
        {"right click on a bare frame", "EQFrame", tInput::RightMouse, true, false, 0, ""},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bank->AssignedStrip = c.Assigned ? 2 : 5;
        Strip->LeftButtonTouch = c.LeftButtonTouch;
        const std::string target = c.Target;
        TPoint p;
        if (target == "Send0" || target == "Send1") {
            p = Middle(*Strip->Sends[target == "Send0" ? 0u : 1u].SendGain());
        } else {
            TControl* control = Find(*Strip, target);
            ASSERT_NE(control, nullptr);
            // A frame is touched on its empty lower part.
            p = dynamic_cast<TFrame*>(control) ? TPoint{70, control->Top() + control->Height() - 5} : Middle(*control);
        }
        Press(c.Input, p, c.Shift);
        EXPECT_EQ(Strip->Heard(), c.Heard);
        // A frame touched on another strip (or a panel opened) makes its channel the last assigned.
        if (std::string(c.Heard) != "") { EXPECT_EQ(Console()->GetLastAssignedChannel(0x01), Ch); }
        EXPECT_EQ(Strip->LastControlPressed, nullptr);
        Console()->ClearLastAssignedChannel(0x01);
    }
}

TEST_F(StripTouch, WithTouchTurnATouchedKnobGoesToTheEncoderAndASendKnobWithItsKey) {
    Strip->UsesTouchTurn = true;
    Bank->AssignedStrip = 2;
    struct tCase {
        const char* Name;
        tRotary32* Knob;
        TControl* Expected;
    };
    const tCase cases[] = {
        {"pan knob", Strip->PanKnob, Strip->PanKnob},
        {"dynamics knob", Strip->Band1Knob, Strip->Band1Knob},
        {"send row 1", Strip->Sends[0].SendGain(), Strip->Sends[0].SendGain()},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Press(tInput::Finger, Middle(*c.Knob));
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), c.Expected);
        // The knob opened nothing and selected nothing.
        EXPECT_EQ(Strip->Heard(), "");
    }
    // A send knob touched while the rows are scrolled by one drives the row shown there.
    Press(tInput::Finger, Middle(*Strip->PanKnob));
    Strip->SendScrollIndex = 1;
    Press(tInput::Finger, Middle(*Strip->Sends[0].SendGain()));
    EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), Strip->Sends[1].SendGain());
}

TEST_F(StripTouch, ASecondFingerIsIgnoredUntilTheFirstLiftsAndAFreedControlHearsNothing) {
    Strip->AllowButtonTouch = true;
    int32_t touches = 0, releases = 0;
    Strip->SetupKey->OnTouch = [&](TObject*) { ++touches; };
    Strip->SetupKey->OnRelease = [&](TObject*) { ++releases; };
    const TPoint key = Middle(*Strip->SetupKey);
    SimulateTouch(*Strip, TTouchAction::Down, key.X, key.Y, 1);
    EXPECT_EQ(touches, 1);
    // Finger 2 on the EQ frame, moved and lifted: the key stays held, no panel opens.
    Bank->AssignedStrip = 2;
    SimulateTouch(*Strip, TTouchAction::Down, 70, 80, 2);
    SimulateTouch(*Strip, TTouchAction::Move, 72, 82, 2);
    SimulateTouch(*Strip, TTouchAction::Up, 72, 82, 2);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(Strip->LastControlPressed, Strip->SetupKey);
    EXPECT_EQ(Strip->Heard(), "");
    SimulateTouch(*Strip, TTouchAction::Up, key.X, key.Y, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(Strip->TouchesCounted, 1);

    // A knob freed while the finger is on it: the slide and the release reach nothing.
    Strip->AllowFaderTouch = true;
    const TPoint knob = Middle(*Strip->Band0Knob);
    SimulateTouch(*Strip, TTouchAction::Down, knob.X, knob.Y, 1);
    EXPECT_EQ(Strip->LastControlPressed, Strip->Band0Knob);
    Strip->Band0Knob->Free();
    Strip->Band0Knob = nullptr;
    SimulateTouch(*Strip, TTouchAction::Move, knob.X, knob.Y - 10, 1);
    SimulateTouch(*Strip, TTouchAction::Up, knob.X, knob.Y - 10, 1);
    EXPECT_EQ(Strip->Heard(), "");
    // The next touch is heard again.
    SimulateTouch(*Strip, TTouchAction::Down, key.X, key.Y, 1);
    SimulateTouch(*Strip, TTouchAction::Up, key.X, key.Y, 1);
    EXPECT_EQ(touches, 2);
}

TEST_F(StripTouch, AStripWithoutAChannelHearsNoTouch) {
    Bank->AssignedStrip = 2;
    Strip->SetChannel(nullptr);
    Press(tInput::Finger, {70, 80});
    Press(tInput::RightMouse, {70, 30});
    EXPECT_EQ(Strip->Heard(), "");
    EXPECT_EQ(Strip->TouchesCounted, 0);
}

TEST_F(StripTouch, TheMessageCarriesSignedPointsAndAPointOutsideEveryFrameOpensNothing) {
    Bank->AssignedStrip = 2;
    // (-3, -2): above and left of the strip.
    for (uint8_t state : {tsTouch, tsRelease})
        Strip->Perform(umTouchScreen, state, intptr_t(uint32_t(uint16_t(-2)) << 16 | uint16_t(-3)));
    EXPECT_EQ(Strip->Heard(), "");
    EXPECT_EQ(Strip->TouchesCounted, 1);
    for (uint8_t state : {tsTouch, tsRelease}) Strip->Perform(umTouchScreen, state, intptr_t(80 << 16 | 70));
    EXPECT_EQ(Strip->Heard(), "eq");
}

} // namespace

} // namespace zx::test_StripTouchTest
