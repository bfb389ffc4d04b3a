// The d&b channel panel opened by a bank strip through the program's opener on a loaded session,
// its large view above it and the object number picker beside the view: the external module's
// controllers they show and move (by real touches and by the surface emulator's keys and
// rotaries), the delay mode on row 1 of strips 10 to 12 with its lamps, the picker's pages and
// picks, the mapping areas, the shared ABS/REL mode and the view kept open across channels.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/ExternalFrame.h"
#include "channel_forms/forms/ExpandedFormCalls.h"
#include "expanded_forms/forms/AuxSends.h"
#include "expanded_forms/forms/ChannelExternalDnB.h"
#include "expanded_forms/forms/DnBExpanded.h"
#include "expanded_forms/forms/DnBObjectNumberForm.h"
#include "foundation/ConsoleMap.h"
#include "platform/MainThread.h"
#include "tests/expanded_forms/DynamicsFormsSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_DnBFormsTest {

namespace {

using namespace zx::dynamicsformstest;

constexpr uint8_t kExternal = 19, kDnBBit = 1u << 4;

class DnBForms : public DynamicsForms {
protected:
    void SetUp() override {
        DynamicsForms::SetUp();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = kDnBBit;
        Input->DataRec.ExternalControllers = 1 | kDnBBit;
        Other = Console()->FindChannelID(0x0101);
        ASSERT_NE(Other, nullptr);
        Other->DataRec.ExternalControllers = 1 | kDnBBit;
        ASSERT_NE(Ext(10), nullptr);
    }
    void TearDown() override {
        if (TTouchForm* panel = ChannelFormGlobals().Screens[1].ExternalForm) panel->Close();
        Flush();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        DynamicsForms::TearDown();
    }
    static void Flush() {
        Settle();
        MainThreadQueue().Drain();
        ProcessInputQueue();
    }
    tController* Ext(uint8_t Parameter, tChannel* C = nullptr) const {
        return (C ? C : Input)->FindController(kExternal, 0, Parameter);
    }
    void SetExt(uint8_t Parameter, float V, tChannel* C = nullptr) {
        Ext(Parameter, C)->SetFromSnapshot(true, V);
        Settle();
    }
    // The panel the strip opens on its screen.
    TChannelExternalDnBForm* OpenPanel(TChannelForm* Strip = nullptr) {
        (Strip ? Strip : Strip1)->DisplayExternalForm();
        Settle();
        return Panel();
    }
    static TChannelExternalDnBForm* Panel() {
        return dynamic_cast<TChannelExternalDnBForm*>(ChannelFormGlobals().Screens[1].ExternalForm);
    }
    // A window on its own at the screen's top left, so that touches reach it.
    static void OnItsOwn(TForm& F) {
        F.SetParent(nullptr);
        F.SetBounds(0, 0, F.Width(), F.Height());
        F.Show();
    }
    static void Tap(TForm& F, const TControl& C) {
        paneltest::Tap(F, C);
        Flush();
    }
    // A finger put down at (X, Y) of the control, moved by (DX, DY) in steps, and lifted.
    static void Drag(TForm& F, const TControl& C, int32_t X, int32_t Y, int32_t DX, int32_t DY) {
        const int32_t x = C.Left() + X, y = C.Top() + Y;
        SimulateTouch(F, TTouchAction::Down, x, y);
        for (int32_t i = 1; i <= 4; ++i) SimulateTouch(F, TTouchAction::Move, x + DX * i / 4, y + DY * i / 4);
        SimulateTouch(F, TTouchAction::Up, x + DX, y + DY);
        Flush();
    }
    // Surface 1's row-1 switch lamp of a strip (1-based): lit, dark, or -1 without one.
    int32_t Lamp(int32_t Strip) {
        tSurfaceSwitch* s = Section().GetChannelSwitch(1, Strip);
        return s && s->Led() ? (s->Led()->Brightness() > 1 ? 1 : 0) : -1;
    }
    static void ExpectPicture(TForm& F, const std::string& Name) {
        F.Show();
        F.Invalidate();
        F.PaintNow();
        const TBitmap32 picture = F.Snapshot();
        testsupport::ExpectMatchesReference(picture, testsupport::ExpandedFormsPicturesFolder() + Name,
                                            picture.Width() * picture.Height() / 200, "ZX_WRITE_EXPANDED_FORMS_PICTURES");
    }
    tChannel* Other = nullptr;
};

// The strip's outside-panner request makes the d&b panel through the program's opener: placed
// at the screen's bottom right, every control bound to its controller of the strip's channel.
TEST_F(DnBForms, TheStripOpensThePanelBoundToTheExternalModule) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Channel, Input);
    EXPECT_EQ(f->nWS, 1);
    EXPECT_EQ(f->nStrip, 1);
    EXPECT_EQ(f->ClientWidth(), TChannelExternalDnBForm::DesignedClientWidth);
    EXPECT_EQ(f->Left(), f->Parent()->Width() - f->Width());
    EXPECT_EQ(f->Top(), 768 - f->Height());
    EXPECT_EQ(f->DnBJoystick, f->DnBSmlJoystick);
    EXPECT_EQ(f->DnBJoystick->Name(), "DnBExternalJoystick");
    const struct {
        tIndicator32* Control;
        uint8_t Module, Parameter;
    } bound[] = {{f->DnBJoystick, 19, 10},     {f->xPosKnob, 19, 10},        {f->PanReadout, 19, 10},
                 {f->yPosKnob, 19, 12},        {f->yPosReadout, 19, 12},     {f->SpreadKnob, 19, 14},
                 {f->SpreadReadout, 19, 14},   {f->EnSpaceKnob, 19, 18},     {f->EnSpaceReadout, 19, 18},
                 {f->DelayModeCtrl, 19, 16},   {f->ObjectNumberReadout, 19, 5}, {f->MappingAreaReadout, 19, 11},
                 {f->DnBChannelLabel, 1, 255}, {f->SafeExpButton, 12, 250}};
    for (const auto& b : bound) {
        SCOPED_TRACE(b.Control->Name());
        EXPECT_EQ(b.Control->TagController, Input->FindController(b.Module, 0, b.Parameter));
    }
    for (tPXButton32* key : {f->DelayModeButton1, f->DelayModeButton2, f->DelayModeButton3})
        EXPECT_EQ(key->TagController, nullptr);
    EXPECT_EQ(f->ChannelLabel, f->DnBChannelLabel);
    // The close and safe keys' touch areas reach 20 further to the sides, 8 up and down.
    const TRect close = f->CloseButton->BoundsRect();
    EXPECT_EQ(f->CloseButton->TouchRect, (TRect{close.Left - 20, close.Top - 8, close.Right + 20, close.Bottom + 8}));
}

// The readouts: X, Y and spread with two decimals, the En-Space send in whole dB from -120 to
// 24, the object number and mapping area as numbers, "NONE" for 0.
TEST_F(DnBForms, TheReadoutsShowTheControllersAsThePanelFormatsThem) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    const struct {
        uint8_t Parameter;
        float Value;
        tPXLabel32* TChannelExternalDnBForm::*Readout;
        const char* Shown;
    } cases[] = {
        {10, 0.25f, &TChannelExternalDnBForm::PanReadout, "0.25"},
        {12, 1, &TChannelExternalDnBForm::yPosReadout, "1.00"},
        {14, 0, &TChannelExternalDnBForm::SpreadReadout, "0.00"},
        {18, 0, &TChannelExternalDnBForm::EnSpaceReadout, "-120"},
        {18, 1, &TChannelExternalDnBForm::EnSpaceReadout, "24"},
        {18, 0.5f, &TChannelExternalDnBForm::EnSpaceReadout, "-48"},
        {5, 0, &TChannelExternalDnBForm::ObjectNumberReadout, "NONE"},
        {5, 17, &TChannelExternalDnBForm::ObjectNumberReadout, "17"},
        {11, 3, &TChannelExternalDnBForm::MappingAreaReadout, "3"},
        {11, 0, &TChannelExternalDnBForm::MappingAreaReadout, "NONE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Parameter) + " " + std::to_string(c.Value));
        SetExt(c.Parameter, c.Value);
        EXPECT_EQ((f->*c.Readout)->Caption(), c.Shown);
    }
}

// The surface LCD of a panel control: "d & b" in colour 0 and the control's name; another
// parameter leaves the second line as it was.
TEST_F(DnBForms, TheLCDTextsNameTheObjectControls) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    const struct {
        uint32_t ID;
        const char* Second;
    } cases[] = {{10 | 19 << 8, "X POSITION"}, {12 | 19 << 8, "Y POSITION"}, {14 | 19 << 8, "SPREAD"},
                 {18 | 19 << 8, "ENSPACE SEND"}, {16 | 19 << 8, "kept"}, {5 | 19 << 8, "kept"}};
    for (const auto& c : cases) {
        std::array<std::string, 3> texts{"a", "kept", "c"};
        uint32_t colour = 9;
        f->GetControllerLCDText(c.ID, texts, colour);
        EXPECT_EQ(texts, (std::array<std::string, 3>{"d & b", c.Second, "c"})) << c.ID;
        EXPECT_EQ(colour, 0u);
    }
}

// On surface 1 the panel takes row 1: the rotaries of strips 6 to 9 turn X, Y, spread and
// En-Space, the switches of strips 10 to 12 choose the delay mode. "TIGHT" from the unit sets
// rotary D to 0.5, lights only the TIGHT key and, on the wire, only strip 11's lamp.
TEST_F(DnBForms, TheUnitsKeysChooseTheDelayModeAndItsLampsShowIt) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    const std::vector<const TComponent*> rotaries = {f->xPosKnob, f->yPosKnob, f->SpreadKnob, f->EnSpaceKnob,
                                                     nullptr,     nullptr,     nullptr};
    const std::vector<const TComponent*> switches = {nullptr, nullptr, nullptr, nullptr,
                                                     f->DelayModeButton1, f->DelayModeButton2, f->DelayModeButton3};
    for (int32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(6 + i);
        EXPECT_EQ(RotaryControl(1, 5 + i), rotaries[static_cast<size_t>(i)]);
        EXPECT_EQ(SwitchControl(1, 5 + i), switches[static_cast<size_t>(i)]);
    }
    Settle();
    Tick();
    Received();

    // Strip 11's key (row 1 keys are 44 + strip: 4F), pressed and released.
    Press(1, 10);
    Settle();
    Tick();
    EXPECT_FLOAT_EQ(Ext(16)->OutputValue, 0.5f);
    EXPECT_EQ(f->DelayModeButton1->Value(), 0);
    EXPECT_EQ(f->DelayModeButton2->Value(), 1);
    EXPECT_EQ(f->DelayModeButton3->Value(), 0);
    EXPECT_EQ(Lamp(10), 0);
    EXPECT_EQ(Lamp(11), 1);
    EXPECT_EQ(Lamp(12), 0);
    // Strip 11's lamp lit (0F) and strip 12's, NONE's until now, dark: length 5, type 35, 0,
    // key, level, byte sum.
    const std::string wire = Received();
    EXPECT_NE(wire.find(ToHex(Hex("05 35 00 4f 0f 98"))), std::string::npos) << wire;
    EXPECT_NE(wire.find(ToHex(Hex("05 35 00 50 00 8a"))), std::string::npos) << wire;
    EXPECT_EQ(wire.find(ToHex(Hex("05 35 00 4e 0f 97"))), std::string::npos) << wire;

    // Strip 7's rotary turns the Y position up.
    const float y = Ext(12)->NextValue;
    Turn(1, 6, 5);
    Settle();
    EXPECT_GT(Ext(12)->NextValue, y);
    EXPECT_EQ(f->DnBJoystick->ValueFB(), 255 - f->yPosKnob->Value());
}

// Fingers on the panel's mode keys: each sets rotary D to its mode / 2 and lights itself only;
// the surface lamps follow (strip 12 - mode lit).
TEST_F(DnBForms, FingersOnTheModeKeysSetRotaryD) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    const struct {
        tPXButton32* TChannelExternalDnBForm::*Key;
        float RotaryD;
        int32_t Full, Tight, None;
    } steps[] = {
        {&TChannelExternalDnBForm::DelayModeButton1, 1, 1, 0, 0},
        {&TChannelExternalDnBForm::DelayModeButton3, 0, 0, 0, 1},
        {&TChannelExternalDnBForm::DelayModeButton2, 0.5f, 0, 1, 0},
        // The lit key again keeps its mode.
        {&TChannelExternalDnBForm::DelayModeButton2, 0.5f, 0, 1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE((f->*s.Key)->Caption());
        Tap(*f, *(f->*s.Key));
        EXPECT_FLOAT_EQ(Ext(16)->OutputValue, s.RotaryD);
        EXPECT_EQ(f->DelayModeButton1->Value(), s.Full);
        EXPECT_EQ(f->DelayModeButton2->Value(), s.Tight);
        EXPECT_EQ(f->DelayModeButton3->Value(), s.None);
        EXPECT_EQ((std::array<int32_t, 3>{Lamp(10), Lamp(11), Lamp(12)}), (std::array<int32_t, 3>{s.Full, s.Tight, s.None}));
    }
    // A recalled mode shows as well.
    SetExt(16, 1);
    EXPECT_EQ(f->DelayModeButton1->Value(), 1);
    EXPECT_EQ(Lamp(10), 1);
}

// Closing the panel gives row 1 of strips 6 to 12 back: to the strip forms standing there, else
// the keys and rotaries let go.
TEST_F(DnBForms, ClosingThePanelGivesRowOneBack) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    f->Close();
    Flush();
    EXPECT_EQ(Panel(), nullptr);
    for (int32_t column = 5; column <= 11; ++column) {
        SCOPED_TRACE(column + 1);
        EXPECT_EQ(RotaryControl(1, column), nullptr);
        EXPECT_EQ(SwitchControl(1, column), nullptr);
    }
}

// A panel driven by the touch-turn encoder leaves the surface rows alone, taking and giving.
TEST_F(DnBForms, ATouchTurnPanelLeavesRowOneAlone) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    f->UsesTouchTurn = true;
    f->UnassignModuleControllers(1);
    EXPECT_EQ(RotaryControl(1, 5), f->xPosKnob);
    EXPECT_EQ(SwitchControl(1, 11), f->DelayModeButton3);
    tSurfaceAssigner::AssignRotary(Section().GetChannelRotary(1, 6), nullptr);
    f->AssignModules();
    EXPECT_EQ(RotaryControl(1, 5), nullptr);
    f->UsesTouchTurn = false;
    f->AssignModules();
    EXPECT_EQ(RotaryControl(1, 5), f->xPosKnob);
}

// Beside the screen's aux sends form (a panel handed the strip as the dispatch does, without
// closing the form), closing the panel gives row 1 of strips 7 to 12 to the form's cells.
TEST_F(DnBForms, ClosingBesideTheAuxSendsFormGivesItRowOne) {
    Strip1->DisplayAuxSendsForm(1);
    Settle();
    auto* sends = dynamic_cast<TAuxSendsForm*>(ChannelFormGlobals().Screens[1].AuxSendsForm);
    ASSERT_NE(sends, nullptr);
    auto* f = dynamic_cast<TChannelExternalDnBForm*>(
        ExpandedFormCalls().CreateExpandedForm(tExpandedPanel::ExternalDnB, Strip1->Owner()));
    ASSERT_NE(f, nullptr);
    f->SetParent(Strip1->Parent());
    Strip1->AssignExternalForm(*f);
    ASSERT_EQ(SwitchControl(1, 10), f->DelayModeButton2);
    ASSERT_EQ(RotaryControl(1, 6), f->yPosKnob);
    f->Close();
    Flush();
    for (int32_t column = 6; column <= 11; ++column) {
        SCOPED_TRACE(column + 1);
        EXPECT_EQ(RotaryControl(1, column), sends->CellControl(column, TAuxSendsForm::csGain));
        EXPECT_EQ(SwitchControl(1, column), sends->CellControl(column, TAuxSendsForm::csOn));
    }
    sends->Close();
    Flush();
}

// A touch on the small pad opens the large view directly above the panel, bound to the same
// channel, with the delay mode coloured; the next closes it. A finger on a knob puts the panel
// on the surface again.
TEST_F(DnBForms, ThePadOpensAndClosesTheViewAboveThePanel) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    SetExt(16, 0.5f);
    OnItsOwn(*f);
    const int32_t left = 0, top = 0;
    Tap(*f, *f->DnBJoystick);
    TDnBExpandedForm* v = f->DnBExpandedForm;
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->Visible());
    EXPECT_EQ(v->Channel, Input);
    EXPECT_EQ(v->Left(), left);
    EXPECT_EQ(v->Top() + v->Height(), top);
    EXPECT_TRUE(DnBViewOpenFlags()[1]);
    EXPECT_EQ(v->DnBJoystick->Name(), "DnBExpandedJoystick");
    EXPECT_EQ(v->DnBJoystick->TagController, Ext(10));
    EXPECT_EQ(v->SpreadSlider->Name(), "DnBExpandedWidthSlider");
    EXPECT_EQ(v->SpreadSlider->TagController, Ext(14));
    EXPECT_EQ(v->RightWidthSlider->TagController, Ext(24));
    EXPECT_FALSE(v->RightWidthSlider->Visible());
    EXPECT_EQ(v->EnSpaceSlider->TagController, Ext(18));
    EXPECT_EQ(v->ObjectNumberButton->TagController, Ext(5));
    EXPECT_EQ(v->MappingButton->TagController, Ext(11));
    EXPECT_EQ(v->DelayModeTightLabel->Color(), TColor(0x0000FF));
    EXPECT_EQ(v->DelayModeFullLabel->Color(), TColor(0xF0FBFF));
    EXPECT_EQ(v->DelayModeOffLabel->Color(), TColor(0xF0FBFF));
    const std::weak_ptr<bool> alive = v->AliveToken();
    Tap(*f, *f->DnBJoystick);
    EXPECT_EQ(f->DnBExpandedForm, nullptr);
    EXPECT_TRUE(alive.expired());
    EXPECT_FALSE(DnBViewOpenFlags()[1]);

    // Row 1 let go elsewhere; a finger on the X knob takes it back.
    tSurfaceAssigner::AssignRotary(Section().GetChannelRotary(1, 6), nullptr);
    Tap(*f, *f->xPosKnob);
    EXPECT_EQ(RotaryControl(1, 5), f->xPosKnob);
}

// The texts the panel and its view show, byte for byte: the delay modes, the labels, the keys.
TEST_F(DnBForms, ThePanelAndViewCaptionsAreExact) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    OnItsOwn(*f);
    Tap(*f, *f->DnBJoystick);
    TDnBExpandedForm* v = f->DnBExpandedForm;
    ASSERT_NE(v, nullptr);
    const std::pair<std::string, const char*> cases[] = {
        {f->DelayModeButton1->Caption(), "FULL"},   {f->DelayModeButton2->Caption(), "TIGHT"},
        {f->DelayModeButton3->Caption(), "NONE"},   {f->CloseButton->Caption(), "CLOSE"},
        {v->DelayModeFullLabel->Caption(), "FULL"}, {v->DelayModeTightLabel->Caption(), "TIGHT"},
        {v->DelayModeOffLabel->Caption(), "NONE"},  {v->SpreadLabel->Caption(), "Spread"},
        {v->EnSpaceLabel1->Caption(), "Dm"},        {v->EnSpaceLabel2->Caption(), "E-S"},
        {v->AbsButton->Caption(), "ABS"},           {v->RelButton->Caption(), "REL"},
        {v->ObjectNumberLabel->Caption(), "Object Number"},
        {v->MappingLabel->Caption(), "Mapping"},    {v->CloseButton->Caption(), "CLOSE"},
    };
    for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
    Tap(*f, *f->DnBJoystick);
}

// With the view open, the strip's panel switched to another d&b channel keeps the view open for
// that channel; a new panel of the screen opens it again; the view's own close key ends that.
TEST_F(DnBForms, TheViewFollowsTheScreensPanel) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    f->DisplayExpandedForm();
    TDnBExpandedForm* v = f->DnBExpandedForm;
    ASSERT_NE(v, nullptr);
    TChannelForm* strip3 = BankStripForm(BankA, 3);
    ASSERT_NE(strip3, nullptr);
    strip3->AssignExternalForm(*f);
    Flush();
    EXPECT_EQ(f->Channel, Other);
    EXPECT_EQ(f->DnBExpandedForm, v);
    EXPECT_EQ(v->Channel, Other);
    EXPECT_EQ(v->DnBJoystick->TagController, Ext(10, Other));

    f->Close();
    Flush();
    EXPECT_TRUE(DnBViewOpenFlags()[1]);
    TChannelExternalDnBForm* g = OpenPanel();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->DnBExpandedForm, nullptr);
    EXPECT_EQ(g->DnBExpandedForm->Channel, Input);
    OnItsOwn(*g->DnBExpandedForm);
    Tap(*g->DnBExpandedForm, *g->DnBExpandedForm->CloseButton);
    EXPECT_EQ(g->DnBExpandedForm, nullptr);
    EXPECT_FALSE(DnBViewOpenFlags()[1]);
    g->Close();
    Flush();
    g = OpenPanel();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->DnBExpandedForm, nullptr);
}

// Real drags on the view: the large pad moves X (rotary A) and Y (rotary B, upwards), the spread
// bar rotary C; the controllers' values come back onto the panel's knobs.
TEST_F(DnBForms, DragsOnTheViewMoveTheObject) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    f->DisplayExpandedForm();
    TDnBExpandedForm* v = f->DnBExpandedForm;
    ASSERT_NE(v, nullptr);
    OnItsOwn(*v);
    tDnBJoystick& pad = *v->DnBJoystick;
    ASSERT_TRUE(pad.AbsolutePositioning);
    const float x = Ext(10)->NextValue, y = Ext(12)->NextValue;
    const TRect knob = pad.rKnob;
    // Grab the knob and move it right and up.
    Drag(*v, pad, (knob.Left + knob.Right) / 2, (knob.Top + knob.Bottom) / 2, 60, -50);
    EXPECT_GT(Ext(10)->NextValue, x);
    EXPECT_GT(Ext(12)->NextValue, y);
    EXPECT_FLOAT_EQ(Ext(10)->NextValue, pad.CurveValue());
    EXPECT_FLOAT_EQ(Ext(12)->NextValue, v->ExtJoystickFBSlider->FindCurveValue(255 - pad.ValueFB()));
    EXPECT_EQ(f->xPosKnob->Value(), pad.Value());
    EXPECT_EQ(f->DnBJoystick->ValueFB(), pad.ValueFB());

    const float spread = Ext(14)->NextValue;
    Drag(*v, *v->SpreadSlider, 10, 5, 80, 0);
    EXPECT_GT(Ext(14)->NextValue, spread);
    // The recalled Y comes back onto the pad.
    SetExt(12, 0.25f);
    EXPECT_EQ(pad.ValueFB(), 255 - v->ExtJoystickFBSlider->GetCurveValueIndex(0.25f));
}

// ABS or REL chosen in one view holds for every view opened later.
TEST_F(DnBForms, TheAbsRelChoiceHoldsForLaterViews) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    for (const bool absolute : {false, true, false}) {
        f->DisplayExpandedForm();
        TDnBExpandedForm* v = f->DnBExpandedForm;
        ASSERT_NE(v, nullptr);
        OnItsOwn(*v);
        EXPECT_EQ(v->AbsButton->Value(), absolute ? 0 : 1) << "the earlier choice";
        Tap(*v, absolute ? *v->AbsButton : *v->RelButton);
        EXPECT_EQ(DnBAbsolutePositioning(), absolute);
        EXPECT_EQ(v->DnBJoystick->AbsolutePositioning, absolute);
        EXPECT_EQ(v->AbsButton->Value(), absolute ? 1 : 0);
        EXPECT_EQ(v->RelButton->Value(), absolute ? 0 : 1);
        EXPECT_EQ(v->AbsButton->Font().Color(), absolute ? clWhite : clGray);
        f->DisplayExpandedForm();
        Flush();
    }
}

// The picker's keys: SetObjectNumber selects 1..128 and nothing else; a pressed key goes on and
// is reported, pressed again it goes off and none is reported; another key takes over.
TEST(DnBObjectNumberPicker, NumbersAndPressesSelectOneKey) {
    auto* picker = CreateForm<TDnBObjectNumberForm>(nullptr);
    std::vector<int32_t> picks;
    picker->fOnObjectNumberSelected = [&](tPXButton32* B) { picks.push_back(B ? std::stoi(B->Caption()) : 0); };
    auto on = [&] {
        std::vector<int32_t> lit;
        for (int32_t i = 0; i < TDnBObjectNumberForm::ObjectNumbers; ++i)
            if (picker->ObjectNumbersList[static_cast<size_t>(i)]->Value() != 0) lit.push_back(i + 1);
        return lit;
    };
    const struct {
        const char* Step;
        int32_t Number, Press;
        std::vector<int32_t> Lit, Picks;
        int32_t Selected;
    } cases[] = {
        {"set 1", 1, 0, {1}, {}, 1},
        {"set 64", 64, 0, {64}, {}, 64},
        {"set 65, page 2", 65, 0, {65}, {}, 65},
        {"set 128", 128, 0, {128}, {}, 128},
        {"set 129", 129, 0, {}, {}, 0},
        {"set 0", 0, 0, {}, {}, 0},
        {"set -1", -1, 0, {}, {}, 0},
        {"press 5", 0, 5, {5}, {5}, 5},
        {"press 70 over 5", -2, 70, {70}, {70}, 70},
        {"press 70 again", -2, 70, {}, {0}, 70},
        {"set 3 then press 3", 3, 3, {}, {0}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        picks.clear();
        if (c.Number != -2) picker->SetObjectNumber(c.Number);
        if (c.Press > 0) {
            tPXButton32* key = picker->ObjectNumbersList[static_cast<size_t>(c.Press - 1)];
            key->Touch(1, 1);
            key->Release();
        }
        EXPECT_EQ(on(), c.Lit);
        EXPECT_EQ(picks, c.Picks);
        tPXButton32* selected = picker->SelectedObjectNumber;
        EXPECT_EQ(selected ? std::stoi(selected->Caption()) : 0, c.Selected);
    }
    picker->Free();
}

// Built: 128 keys named and numbered in order, four columns of sixteen from the template's
// place (moved 10 down), page 2 at page 1's places behind it; the page keys bring their page to
// the front, and a finger on the first place picks 1 or 65.
TEST(DnBObjectNumberPicker, TheTwoPagesShareTheirPlaces) {
    auto* picker = CreateForm<TDnBObjectNumberForm>(nullptr);
    picker->Show();
    const tPXButton32& tpl = *picker->ObjectButton;
    EXPECT_FALSE(tpl.Visible());
    EXPECT_EQ(tpl.Top(), 76);
    EXPECT_EQ(picker->page1Button->BoundsRect(), (TRect{12, 44, 97, 69}));
    EXPECT_EQ(picker->page1Button->Value(), 1);
    EXPECT_EQ(picker->page2Button->Value(), 0);
    const struct {
        int32_t Index, Left, Top;
    } places[] = {{0, 12, 76}, {15, 12, 76 + 15 * 27}, {16, 57, 76}, {63, 12 + 3 * 45, 76 + 15 * 27}, {64, 12, 76},
                  {127, 12 + 3 * 45, 76 + 15 * 27}};
    for (const auto& p : places) {
        const tPXButton32& b = *picker->ObjectNumbersList[static_cast<size_t>(p.Index)];
        SCOPED_TRACE(b.Name());
        EXPECT_EQ(b.Name(), "ObjectNumberButton" + std::to_string(p.Index));
        EXPECT_EQ(b.Caption(), std::to_string(p.Index + 1));
        EXPECT_EQ(b.BoundsRect(), (TRect{p.Left, p.Top, p.Left + tpl.Width(), p.Top + tpl.Height()}));
        EXPECT_TRUE(b.Visible());
    }
    std::vector<int32_t> picks;
    picker->fOnObjectNumberSelected = [&](tPXButton32* B) { picks.push_back(B ? std::stoi(B->Caption()) : 0); };
    const TControl& first = *picker->ObjectNumbersList[0];
    paneltest::Tap(*picker, first);
    paneltest::Tap(*picker, *picker->page2Button);
    EXPECT_EQ(picker->page1Button->Value(), 0);
    EXPECT_EQ(picker->page2Button->Value(), 1);
    paneltest::Tap(*picker, first);
    paneltest::Tap(*picker, *picker->page1Button);
    paneltest::Tap(*picker, *picker->page1Button);
    EXPECT_EQ(picker->page1Button->Value(), 1);
    // 65 switched 1 off: 1 comes on again, 65 goes off.
    paneltest::Tap(*picker, first);
    EXPECT_EQ(picks, (std::vector<int32_t>{1, 65, 1}));
    EXPECT_EQ(picker->ObjectNumbersList[64]->Value(), 0);
    EXPECT_EQ(picker->SelectedObjectNumber, picker->ObjectNumbersList[0]);
    picker->Free();
}

// The view's object number key opens the picker right of the view, bottom on the view's bottom,
// 15 taller, showing the number; a pick sets the external channel, which the key shows; the
// picker's own close key closes it as the number key does. 0 shows an empty key and no pick.
TEST_F(DnBForms, TheObjectNumberIsPickedBesideTheView) {
    SetExt(5, 12);
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    f->DisplayExpandedForm();
    TDnBExpandedForm* v = f->DnBExpandedForm;
    ASSERT_NE(v, nullptr);
    OnItsOwn(*v);
    EXPECT_EQ(v->ObjectNumberButton->Caption(), "12");
    Tap(*v, *v->ObjectNumberButton);
    TDnBObjectNumberForm* picker = v->ObjectNumberForm;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(v->ObjectNumberButton->Color(), TColor(0xC55031));
    EXPECT_EQ(picker->Left(), v->Left() + v->Width());
    EXPECT_EQ(picker->Top() + picker->Height(), v->Top() + v->Height());
    ASSERT_NE(picker->SelectedObjectNumber, nullptr);
    EXPECT_EQ(picker->SelectedObjectNumber->Caption(), "12");
    EXPECT_EQ(Ext(5)->OutputValue, 12);

    OnItsOwn(*picker);
    Tap(*picker, *picker->ObjectNumbersList[40]);
    EXPECT_EQ(Ext(5)->OutputValue, 41);
    EXPECT_EQ(v->ObjectNumberButton->Caption(), "41");
    EXPECT_EQ(f->ObjectNumberReadout->Caption(), "41");
    // The same key again: no object.
    Tap(*picker, *picker->ObjectNumbersList[40]);
    EXPECT_EQ(Ext(5)->OutputValue, 0);
    EXPECT_EQ(v->ObjectNumberButton->Caption(), "");
    EXPECT_EQ(picker->SelectedObjectNumber, nullptr);
    EXPECT_EQ(f->ObjectNumberReadout->Caption(), "NONE");

    const std::weak_ptr<bool> alive = picker->AliveToken();
    Tap(*picker, *picker->CloseButton);
    EXPECT_EQ(v->ObjectNumberForm, nullptr);
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(v->ObjectNumberButton->Color(), TColor(0x202020));
    // Opened again on 0: nothing selected.
    Tap(*v, *v->ObjectNumberButton);
    ASSERT_NE(v->ObjectNumberForm, nullptr);
    EXPECT_EQ(v->ObjectNumberForm->SelectedObjectNumber, nullptr);
    Tap(*v, *v->ObjectNumberButton);
    EXPECT_EQ(v->ObjectNumberForm, nullptr);
}

// The mapping key opens the area list; an area sets button A and lights alone; the lit area
// chosen again clears the mapping and leaves none lit.
TEST_F(DnBForms, AreasSetTheMappingAndTheLitOneClearsIt) {
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    f->DisplayExpandedForm();
    TDnBExpandedForm* v = f->DnBExpandedForm;
    ASSERT_NE(v, nullptr);
    OnItsOwn(*v);
    Tap(*v, *v->MappingButton);
    ASSERT_TRUE(v->AreaFrame->Visible());
    EXPECT_EQ(v->MappingButton->Color(), TColor(0xC55031));
    const struct {
        int32_t Area;
        float Mapping;
        std::array<int32_t, 4> Lit;
        const char* Caption;
    } steps[] = {
        {2, 2, {0, 1, 0, 0}, "2"},
        {4, 4, {0, 0, 0, 1}, "4"},
        {4, 0, {0, 0, 0, 0}, ""},
        {1, 1, {1, 0, 0, 0}, "1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Area);
        Tap(*v, *v->AreaButtons[static_cast<size_t>(s.Area - 1)]);
        EXPECT_EQ(Ext(11)->OutputValue, s.Mapping);
        std::array<int32_t, 4> lit{};
        for (size_t a = 0; a < 4; ++a) lit[a] = v->AreaButtons[a]->Value();
        EXPECT_EQ(lit, s.Lit);
        EXPECT_EQ(v->MappingButton->Caption(), s.Caption);
        EXPECT_TRUE(v->AreaFrame->Visible());
    }
    EXPECT_EQ(f->MappingAreaReadout->Caption(), "1");
    Tap(*v, *v->MappingButton);
    EXPECT_FALSE(v->AreaFrame->Visible());
    EXPECT_EQ(v->MappingButton->Color(), TColor(0x202020));
}

// The panel, the view and the picker as drawn, against their reviewed pictures.
TEST_F(DnBForms, ThePanelViewAndPickerMatchTheirPictures) {
    SetExt(10, 0.25f);
    SetExt(12, 0.75f);
    SetExt(14, 0.5f);
    SetExt(18, 0.5f);
    SetExt(5, 7);
    SetExt(11, 2);
    SetExt(16, 0.5f);
    TChannelExternalDnBForm* f = OpenPanel();
    ASSERT_NE(f, nullptr);
    f->DisplayExpandedForm();
    TDnBExpandedForm* v = f->DnBExpandedForm;
    ASSERT_NE(v, nullptr);
    OnItsOwn(*f);
    ExpectPicture(*f, "dnb_channel_panel.png");
    OnItsOwn(*v);
    Tap(*v, *v->MappingButton);
    ExpectPicture(*v, "dnb_expanded_view.png");
    Tap(*v, *v->ObjectNumberButton);
    ASSERT_NE(v->ObjectNumberForm, nullptr);
    OnItsOwn(*v->ObjectNumberForm);
    ExpectPicture(*v->ObjectNumberForm, "dnb_object_number_picker.png");
}

} // namespace

} // namespace zx::test_DnBFormsTest
