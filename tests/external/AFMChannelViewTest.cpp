// The AFM channel view an input strip opens for its channel, wired as the program is: opening,
// reopening and switching the notation change no controller; the position control dragged by a
// finger writes X and Y or distance and azimuth, and the knobs place it; the delay mode steps
// MIN, FULL, NONE; the centre keys by mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "channel_forms/forms/InputChannel.h"
#include "external/AFMObjects.h"
#include "external/ExternalControlCommand.h"
#include "external/forms/AFMExpanded.h"
#include "external/forms/AFMExternalFram.h"
#include "external/forms/AFMObjectNumberForm.h"
#include "external/forms/ChannelExternalAFM.h"
#include "external/forms/ChannelExternalAFMstereo.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/ConfirmForms.h"
#include "ui/Sliders32.h"

namespace zx::test_AFMChannelViewTest {

using namespace zx::mainunittest;

namespace {

// Each test starts from a loaded session with one input channel prepared for AFM and a strip
// showing it; the view itself is opened by the test through Open. Values are set with SetExt,
// gestures are sent with Tap and Click, and these helpers settle pending changes before they
// return, so a check may follow at once. Compare Values before and after an action to prove that
// it wrote nothing.
class AFMChannelView : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Ch = Console()->FindChannelID(0x0102);
        ASSERT_NE(Ch, nullptr);
        // Bit 5 stands for AFM both here and in the channel's ExternalControllers. Both are set
        // before the strip exists, so SetChannel already runs with AFM enabled.
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << 5;   // AFM
        ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
        // The shift binds tighter than the or, so this is 1 | 32 = 33: bits 0 and 5.
        Ch->DataRec.ExternalControllers = 1 | 1 << 5;
        // The module's kind: AFM, so that it keeps an object number.
        Ch->FindController(19, 0, 9)->SetFromSurfaceNow(false, 5);
        Strip = CreateForm<TInputChannelForm>(Form);
        Strip->SetBounds(0, 0, 85, 1105);
        Strip->Show();
        Strip->SetChannel(Ch);
        // The mouse acts as a finger on the views the strip opens.
        Strip->SetLeftButtonTouch(true, false);
        testsupport::SettleChanges();
    }
    // GoogleTest runs this even when an ASSERT stopped SetUp early, hence the null checks. The
    // view goes before the strip that opened it, and the options are put back to 0 because they
    // are global and would carry over into the next test.
    void TearDown() override {
        if (View()) View()->Close();
        if (Strip) Strip->Free();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
        MainFormFixture::TearDown();
    }
    // Gives null both when screen 0 has no external form and when the form is of another kind. The
    // stereo form passes too, since it derives from this one.
    static TChannelExternalAFMForm* View() {
        return dynamic_cast<TChannelExternalAFMForm*>(ChannelFormGlobals().Screens[0].ExternalForm);
    }
    // A missing view throws because the function returns a reference, and the ASSERT macros work
    // only in functions returning void. The top of 500 leaves room above the view, where the
    // expanded view is placed.
    TChannelExternalAFMForm& Open() {
        Strip->DisplayExternalForm();
        testsupport::SettleChanges();
        TChannelExternalAFMForm* v = View();
        if (!v) throw std::runtime_error("no AFM view");
        // Where the test's main form shows it (its place is the surface screen's bottom right).
        v->SetBounds(100, 500, v->Width(), v->Height());
        return *v;
    }
    // Looks the controller up through Ch on each call, so a test that points Ch at another channel
    // redirects SetExt and Values as well.
    tController* Ext(uint8_t Parameter) const { return Ch->FindController(19, 0, Parameter); }
    void SetExt(uint8_t Parameter, float Value) {
        Ext(Parameter)->SetOutputValue(true, true, Value);
        testsupport::SettleChanges();
    }
    // The maps are compared with exact float equality, so even a rounded write-back shows. On a
    // straight scale 0.3 lies at 0.3 * 255 = 76.5, between two knob steps, and a knob writing its
    // own position would alter it.
    std::map<int, float> Values() const {
        std::map<int, float> out;
        for (const tController* c : *Ch->FindFirstModule(19)) out[c->ID.Parameter] = c->OutputValue;
        return out;
    }
    // Goes through the command list, as the program does, and not to a view directly: 0 chooses X
    // and Y, 1 distance and azimuth. It works with no view open too; the next one then opens in
    // that notation.
    static void Notation(int32_t XYDA) {
        CommandList().Execute(ExternalControlSection, 32, 0, XYDA, false);
        testsupport::SettleChanges();
    }
    static void Drag(TChannelExternalAFMForm& V, int32_t dx, int32_t dy) {
        const tAFMJoystick& j = *V.AFMJoystick;
        const int32_t x = j.Left() + (j.rKnob.Left + j.rKnob.Right) / 2, y = j.Top() + (j.rKnob.Top + j.rKnob.Bottom) / 2;
        SimulateTouch(V, TTouchAction::Down, x, y);
        SimulateTouch(V, TTouchAction::Move, x + dx / 2, y + dy / 2);
        SimulateTouch(V, TTouchAction::Move, x + dx, y + dy);
        SimulateTouch(V, TTouchAction::Up, x + dx, y + dy);
        testsupport::SettleChanges();
    }
    // Left and Top are used as form coordinates without adding any parent's offset, so C has to
    // lie directly on F, or in a parent at its origin.
    static void Tap(TControl& F, const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Up, x, y);
        testsupport::SettleChanges();
    }
    static void Click(TControl& F, const TControl& C) {
        const int32_t x = C.Left() + C.Width() / 2, y = C.Top() + C.Height() / 2;
        SimulateMouse(F, TMouseAction::Down, mbLeft, x, y);
        SimulateMouse(F, TMouseAction::Up, mbLeft, x, y);
        testsupport::SettleChanges();
    }

    // Found in the console, so the fixture does not free it. The stereo test points it at another
    // channel.
    tChannel* Ch = nullptr;
    TInputChannelForm* Strip = nullptr;
};

TEST_F(AFMChannelView, OpeningReopeningAndSwitchingTheNotationChangeNoController) {
    // The values for 10 and 16 differ from the AFM defaults of 0.5 and 0.875, so a view that wrote
    // defaults on opening would be caught.
    const std::pair<uint8_t, float> set[] = {{10, 0.3f}, {12, 0.8f}, {14, 0.6f}, {16, 0.7f}, {18, 0.4f}, {11, 0.5f}};
    for (const auto& [p, v] : set) SetExt(p, v);
    const std::map<int, float> before = Values();
    TChannelExternalAFMForm& v = Open();
    EXPECT_EQ(v.ElevationKnob->TagController, Ext(16));
    EXPECT_EQ(v.PanKnob->TagController, Ext(10));
    EXPECT_EQ(Values(), before);
    const int32_t elevation = v.ElevationKnob->Value();
    ASSERT_NE(v.AFMJoystick, nullptr);
    EXPECT_EQ(v.AFMJoystick->Name(), "AFMExternalJoystick");
    // The control's second value runs against the knob: a distance knob at 195 puts the point at
    // 255 - 195 = 60.
    EXPECT_EQ((tAFMPoint{v.AFMJoystick->Value(), v.AFMJoystick->ValueFB()}),
              (tAFMPoint{v.PanKnob->Value(), 255 - v.DistanceKnob->Value()}));
    bool listed = false;
    // Being in this list is what the closing part of the test relies on: a closed view must have
    // left it before the notation is switched again.
    for (tAFMNotationView* n : AFMChannelViews()) listed |= n == static_cast<tAFMNotationView*>(&v);
    EXPECT_TRUE(listed);
    struct tStep {
        int32_t XYDA;
        const char *X, *Y, *Zero;
    };
    // Both directions are taken twice, so an error that only builds up over a round trip would
    // show as well.
    for (const tStep& s : {tStep{1, "Distance", "Azimuth", "Zero"}, tStep{0, "X", "Y", "Center X"},
                           tStep{1, "Distance", "Azimuth", "Zero"}, tStep{0, "X", "Y", "Center X"}}) {
        SCOPED_TRACE(s.XYDA);
        Notation(s.XYDA);
        EXPECT_EQ(v.XLabel->Caption(), s.X);
        EXPECT_EQ(v.YLabel->Caption(), s.Y);
        EXPECT_EQ(v.CenterXLabel->Caption(), s.Zero);
        EXPECT_EQ(v.ElevationKnob->Value(), elevation);
        EXPECT_EQ(Values(), before);
        const tAFMPoint shown{v.AFMJoystick->Value(), v.AFMJoystick->ValueFB()};
        // The knobs keep their controllers in both notations, only the meaning changes: with XYDA
        // 1 PanKnob carries the distance and DistanceKnob the azimuth, and the point has to be
        // converted from them.
        const tAFMPoint expected = s.XYDA ? AFMPointFromDistanceAzimuth(v.PanKnob->Value(), v.DistanceKnob->Value())
                                          : tAFMPoint{v.PanKnob->Value(), 255 - v.DistanceKnob->Value()};
        EXPECT_EQ(shown, expected);
    }
    // Closed and opened again: still nothing changed.
    v.Close();
    testsupport::SettleChanges();
    EXPECT_EQ(View(), nullptr);
    EXPECT_TRUE(AFMChannelViews().empty());
    Notation(1);
    TChannelExternalAFMForm& again = Open();
    EXPECT_EQ(again.ElevationKnob->Value(), elevation);
    EXPECT_EQ(Values(), before);
}

// The view takes button touches only: its position control is moved here as the expanded view
// or a surface joystick moves it, and its change handler writes the controllers.
TEST_F(AFMChannelView, ThePositionControlWritesXAndYOrDistanceAndAzimuth) {
    TChannelExternalAFMForm& v = Open();
    tAFMJoystick& j = *v.AFMJoystick;
    // The position is set first because the handler is handed nothing but the control and has to
    // read the new point from it.
    auto move = [&](int32_t X, int32_t Y) {
        j.SetPosition(X, Y);
        v.AFMSmlJoystickChange(&j);
        testsupport::SettleChanges();
    };
    move(200, 60);
    EXPECT_EQ(v.PanKnob->Value(), 200);
    EXPECT_EQ(v.DistanceKnob->Value(), 255 - 60);
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, v.PanKnob->FindCurveValue(200));
    EXPECT_FLOAT_EQ(Ext(12)->OutputValue, v.DistanceKnob->FindCurveValue(255 - 60));
    EXPECT_EQ((tAFMPoint{j.Value(), j.ValueFB()}), (tAFMPoint{200, 60}));

    Notation(1);
    struct tCase {
        int32_t X, Y;
        bool Outside;
    };
    // Measured from the centre at 127,127, the first two points lie 127 away, on the edge, and
    // count as inside. The corner 255,255 lies 128 off on both axes, about 181 away, and 0,255
    // about 180, so both are outside.
    for (const tCase& c : {tCase{0, 127, false}, tCase{127, 0, false}, tCase{255, 255, true}, tCase{0, 255, true}}) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        move(c.X, c.Y);
        const tAFMPolarValue p = AFMPolarFromPoint(c.X, c.Y);
        // Beyond the circle the computed distance can pass 1, while the controller stops at 1.
        EXPECT_NEAR(Ext(10)->OutputValue, std::min(p.DistanceControl, 1.0f), 1e-6);
        EXPECT_NEAR(Ext(12)->OutputValue, p.AzimuthControl, 1e-6);
        EXPECT_EQ(AFMShared().Outside, c.Outside);
        if (c.Outside) {
            // The controller has lost the part beyond 1, so the shared state keeps the full
            // distance, rounded to a whole number.
            EXPECT_EQ(AFMShared().OutsideDistance, static_cast<int32_t>(std::lround(p.Distance)));
            // Outside the circle the knobs do not pull the control back in.
            EXPECT_EQ((tAFMPoint{j.Value(), j.ValueFB()}), (tAFMPoint{c.X, c.Y}));
        }
    }
}

// The steps run on controller 11, with 0 for MIN, 0.5 for FULL and 1 for NONE; after NONE the
// switch wraps round to MIN.
TEST_F(AFMChannelView, TheDelayModeStepsAndTheCentreKeys) {
    TChannelExternalAFMForm& v = Open();
    struct tStep {
        float Before, After;
        const tPXLabel32* Red;
        int32_t Knee;
    };
    for (const tStep& s : {tStep{0.0f, 0.5f, v.DelayModeFullLabel, 65}, tStep{0.5f, 1.0f, v.DelayModeOffLabel, 90},
                           tStep{1.0f, 0.0f, v.DelayModeMinLabel, 43}}) {
        SCOPED_TRACE(s.Before);
        // Every step sets its own starting value, so a failure in one does not spoil those after
        // it.
        SetExt(11, s.Before);
        Tap(v, *v.DelayModeSwitch);
        EXPECT_FLOAT_EQ(Ext(11)->OutputValue, s.After);
        // The switch falls back to 0 after the tap: the mode lives in the controller, and the red
        // label and the knee's height show it.
        EXPECT_EQ(v.DelayModeSwitch->Value(), 0);
        EXPECT_EQ(s.Red->Color(), 0x0000FFu);
        EXPECT_EQ(v.KneeIndicator->Top(), s.Knee);
    }
    // A mode label sets its mode.
    Tap(v, *v.DelayModeOffLabel);
    EXPECT_FLOAT_EQ(Ext(11)->OutputValue, 1.0f);
    // The centre keys by mouse: X/Y to the middle; distance/azimuth distance to zero.
    SetExt(10, 0.9f);
    SetExt(12, 0.1f);
    // The range 0 to 255 has no whole middle, so the keys choose step 128. That is 128 / 255 =
    // 0.502, and the tolerance of 0.001 is tight enough to reject a plain 0.5.
    Click(v, *v.CenterX);
    Click(v, *v.CenterY);
    EXPECT_EQ(v.PanKnob->Value(), 128);
    EXPECT_EQ(v.DistanceKnob->Value(), 128);
    EXPECT_NEAR(Ext(10)->OutputValue, 128 / 255.0f, 1e-3);
    EXPECT_NEAR(Ext(12)->OutputValue, 128 / 255.0f, 1e-3);
    Notation(1);
    // The same key now writes distance 0 instead of the middle. At zero distance the azimuth no
    // longer matters, so the point lands on 127,127 although the azimuth was left where it was.
    Click(v, *v.CenterX);
    EXPECT_EQ(v.PanKnob->Value(), 0);
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, 0.0f);
    EXPECT_EQ((tAFMPoint{v.AFMJoystick->Value(), v.AFMJoystick->ValueFB()}), (tAFMPoint{127, 127}));
    // The on switch's inverse tally.
    SetExt(13, 1);
    EXPECT_EQ(v.SubMute->Value(), 1);
    EXPECT_EQ(v.LayerMute->Value(), 0);
    SetExt(13, 0);
    EXPECT_EQ(v.LayerMute->Value(), 1);
}

// One long sequence in which later parts build on earlier ones: the object number and mapping
// space chosen here are what DEFAULT must clear, and the notation switch comes while the expanded
// view is open.
TEST_F(AFMChannelView, TheExpandedViewOpensFromThePositionControlAndEditsTheObject) {
    // Starting from the middle leaves the knob room to move in both directions before the drag.
    SetExt(10, 0.5f);
    SetExt(12, 0.5f);
    TChannelExternalAFMForm& v = Open();
    ASSERT_EQ(ChannelFormGlobals().Screens[0].ExternalForm, &v);
    EXPECT_EQ(v.AFMExpandedForm, nullptr);
    Tap(v, *v.AFMJoystick);
    ASSERT_NE(v.AFMExpandedForm, nullptr);
    EXPECT_TRUE(AFMExpandedOpenFlags()[0]);
    TAFMExpandedForm& x = *v.AFMExpandedForm;
    // The expanded view sits right on top of the channel view, left edges in line.
    EXPECT_EQ(x.Left(), v.Left());
    EXPECT_EQ(x.Top() + x.Height(), v.Top());
    ASSERT_NE(x.AFMJoystick, nullptr);
    EXPECT_EQ(x.AFMJoystick->Name(), "AFMExpandedJoystick");
    EXPECT_EQ(x.WidthSlider->Name(), "AFMExpandedWidthSlider");
    EXPECT_EQ(x.RightWidthSlider->MessageHeader, ExternalHeader(24));
    EXPECT_TRUE(x.AFMJoystick->AbsolutePosition());

    // A finger drags the large control's knob: X and Y reach the controllers.
    tAFMJoystick& j = *x.AFMJoystick;
    // The knob's rectangle is relative to the control, so the control's own position is added to
    // get form coordinates.
    const int32_t cx = j.Left() + (j.rKnob.Left + j.rKnob.Right) / 2, cy = j.Top() + (j.rKnob.Top + j.rKnob.Bottom) / 2;
    SimulateTouch(x, TTouchAction::Down, cx, cy);
    SimulateTouch(x, TTouchAction::Move, cx + 30, cy - 20);
    SimulateTouch(x, TTouchAction::Move, cx + 60, cy - 40);
    SimulateTouch(x, TTouchAction::Up, cx + 60, cy - 40);
    testsupport::SettleChanges();
    // How far 60 across and 40 up carry the value depends on the control's size, so only the
    // direction and a minimum travel from the middle are checked here; the controllers are then
    // compared exactly with the value reached.
    EXPECT_GT(j.Value(), 140);
    EXPECT_LT(j.ValueFB(), 115);
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, x.ExtJoystickSlider->FindCurveValue(j.Value()));
    EXPECT_FLOAT_EQ(Ext(12)->OutputValue, x.ExtJoystickFBSlider->FindCurveValue(255 - j.ValueFB()));
    // The hidden calculation sliders follow the position's two values.
    EXPECT_EQ(x.CalculationRadSlider->Value(), x.ExtJoystickSlider->Value());
    EXPECT_EQ(x.CalculationAngSlider->Value(), x.ExtJoystickFBSlider->Value());
    EXPECT_EQ(x.MappingStereo->MessageHeader, ExternalHeader(27));

    // The mapping space: 0.5 is space 2; its key again sets the default.
    SetExt(17, 0.5f);
    EXPECT_EQ(x.MappingButton->Caption(), "s2");
    EXPECT_EQ(x.SelectedAreaButton, x.AreaButtons[2]);
    EXPECT_EQ(x.AreaButtons[2]->Value(), 1);
    // The area keys are reached through the list, which closes after a choice. That is why the
    // button is tapped again before space 3 is picked.
    Tap(x, *x.MappingButton);
    ASSERT_TRUE(x.AreaListShown());
    EXPECT_EQ(x.MappingButton->Color(), 0x00C55031u);
    Tap(x, *x.AreaButtons[2]);
    EXPECT_FALSE(x.AreaListShown());
    EXPECT_FLOAT_EQ(Ext(17)->OutputValue, 0.0f);
    EXPECT_EQ(x.MappingButton->Caption(), "DEF");
    Tap(x, *x.MappingButton);
    Tap(x, *x.AreaButtons[3]);
    EXPECT_FLOAT_EQ(Ext(17)->OutputValue, 0.75f);
    EXPECT_EQ(x.MappingButton->Caption(), "s3");

    // The object number through the picker beside the view.
    Tap(x, *x.ObjectNumberButton);
    ASSERT_NE(x.ObjectNumberForm, nullptr);
    TAFMObjectNumberForm& picker = *x.ObjectNumberForm;
    EXPECT_EQ(picker.Left(), x.Left() + x.Width());
    EXPECT_EQ(picker.Top() + picker.Height(), x.Top() + x.Height());
    // The list counts from 0, so entry 8 is object 9. The number goes to both controllers 5 and
    // 27.
    Tap(picker, *picker.ObjectNumbersList[8]);
    EXPECT_FLOAT_EQ(Ext(5)->OutputValue, 9.0f);
    EXPECT_FLOAT_EQ(Ext(27)->OutputValue, 9.0f);
    EXPECT_EQ(x.ObjectNumberButton->Caption(), "9");
    EXPECT_EQ(x.ObjectNumberButton->HelpContext, 9);
    // Choosing a number leaves the picker open; a second tap on the button closes it.
    Tap(x, *x.ObjectNumberButton);
    EXPECT_EQ(x.ObjectNumberForm, nullptr);

    // DEFAULT asks, then sets the AFM defaults.
    Tap(x, *x.DefaultButton);
    ASSERT_NE(x.UpdateConfirmForm, nullptr);
    EXPECT_EQ(x.UpdateConfirmForm->MessageMemo->Text(), "Set back to default AFM configuration settings\r\n");
    tConfirmForm& q = *x.UpdateConfirmForm;
    Tap(q, *q.YesButton);
    EXPECT_FLOAT_EQ(Ext(5)->OutputValue, 0.0f);
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, 0.5f);
    EXPECT_FLOAT_EQ(Ext(16)->OutputValue, 0.875f);
    EXPECT_FLOAT_EQ(Ext(17)->OutputValue, 0.0f);
    EXPECT_EQ(x.ObjectNumberButton->Caption(), "NONE");

    // A notation switch makes the view again and changes nothing.
    const std::map<int, float> before = Values();
    Notation(1);
    ASSERT_NE(v.AFMExpandedForm, nullptr);
    EXPECT_TRUE(AFMExpandedOpenFlags()[0]);
    EXPECT_EQ(Values(), before);
    Notation(0);
    EXPECT_EQ(Values(), before);

    // REL in one view: the views opened later drag relatively.
    TAFMExpandedForm& y = *v.AFMExpandedForm;
    // The choice goes into the shared AFM state and not just into this form, which is how it
    // survives the close and reaches the next view opened.
    Tap(y, *y.RelButton);
    EXPECT_FALSE(AFMShared().AbsoluteDragging);
    EXPECT_FALSE(y.AFMJoystick->AbsolutePosition());
    EXPECT_EQ(y.RelButton->Value(), 1);
    Tap(y, *y.CloseButton);
    testsupport::SettleChanges();
    EXPECT_EQ(v.AFMExpandedForm, nullptr);
    EXPECT_FALSE(AFMExpandedOpenFlags()[0]);
    Tap(v, *v.AFMJoystick);
    ASSERT_NE(v.AFMExpandedForm, nullptr);
    EXPECT_FALSE(v.AFMExpandedForm->AFMJoystick->AbsolutePosition());
    EXPECT_EQ(v.AFMExpandedForm->RelButton->Value(), 1);
    EXPECT_EQ(v.AFMExpandedForm->AbsButton->Value(), 0);
}

// The right object's controllers are numbered ten above the left one's: 10 and 20, 12 and 22, 14
// and 24, 18 and 28.
TEST_F(AFMChannelView, TheStereoViewPlacesTheRightObjectAndFollowsTheLink) {
    tChannel* stereo = nullptr;
    // Takes the first channel in stereo mode 2 that also has controller 20, the right object's
    // first position value. Without one in the session the test fails at the next ASSERT.
    for (uint16_t n = 0; n < 64 && !stereo; ++n)
        if (tChannel* c = Console()->FindChannelID(static_cast<uint16_t>(0x0100 | n));
            c && c->DataRec.StereoMode == 2 && c->FindController(19, 0, 20))
            stereo = c;
    ASSERT_NE(stereo, nullptr);
    stereo->DataRec.ExternalControllers = 1 | 1 << 5;
    // Has to come before the SetExt calls, which would otherwise write to the channel from SetUp.
    Ch = stereo;
    SetExt(6, 0);
    SetExt(20, 0.25f);
    SetExt(22, 0.75f);
    Strip->SetChannel(stereo);
    testsupport::SettleChanges();
    // Open returns the base type; the cast proves that a stereo channel gets the stereo form.
    auto* v = dynamic_cast<TChannelExternalAFMstereoForm*>(&Open());
    ASSERT_NE(v, nullptr);
    tAFMJoystick& j = *v->AFMJoystick;
    EXPECT_TRUE(j.IsStereo());
    EXPECT_EQ(v->PanRKnob->TagController, Ext(20));
    EXPECT_EQ((tAFMPoint{j.RightPan(), j.RightDistance()}), (tAFMPoint{v->PanRKnob->Value(), 255 - v->DistanceRKnob->Value()}));
    const std::map<int, float> before = Values();
    // Half the knob's value is the radius, so a knob at 64 gives 32, and the full 255 gives 127.5,
    // just under the cap of 128.
    Notation(1);
    EXPECT_EQ((tAFMPoint{j.RightPan(), j.RightDistance()}),
              AFMPointFromRadius(std::min(v->PanRKnob->Value() / 2.0, 128.0), v->DistanceRKnob->Value()));
    EXPECT_EQ(Values(), before);
    Notation(0);
    // The right knob moved writes the right object's controllers.
    j.MoveRightKnob(200, 200);
    v->StereoJoystickChange(&j);
    testsupport::SettleChanges();
    EXPECT_FLOAT_EQ(Ext(20)->OutputValue, v->PanRKnob->FindCurveValue(200));
    EXPECT_FLOAT_EQ(Ext(22)->OutputValue, v->DistanceRKnob->FindCurveValue(55));
    // Linked: the spread takes the right object's place and the right knob is held.
    SetExt(6, 1);
    EXPECT_EQ(v->StereoLinkButton->Value(), 1);
    EXPECT_FALSE(j.RightEnabled());
    EXPECT_FALSE(v->PanRKnob->Visible());
    EXPECT_FALSE(v->CenterX2->Visible());
    EXPECT_TRUE(v->SpreadRKnob->Visible());
    EXPECT_TRUE(v->ResetSpreadButton->Visible());
    // The link key, touched, unlinks at once; it lies in the lower half, so the touch chose row 2.
    ASSERT_FALSE(v->RowAssigned);
    Tap(*v, *v->StereoLinkButton);
    EXPECT_FLOAT_EQ(Ext(6)->OutputValue, 0.0f);
    EXPECT_TRUE(v->RowAssigned);
    // Touching the left object's knob takes the row choice back, while the unlinked state set by
    // the key stays.
    Tap(*v, *v->PanKnob);
    EXPECT_FALSE(v->RowAssigned);
    EXPECT_TRUE(j.RightEnabled());
    EXPECT_TRUE(v->PanRKnob->Visible());
    EXPECT_FALSE(v->SpreadRKnob->Visible());

    // The expanded view of the pair in distance and azimuth, as drawn.
    SetExt(10, 0.6f);
    SetExt(12, 0.3f);
    SetExt(20, 0.9f);
    SetExt(22, 0.6f);
    SetExt(18, 0.5f);
    SetExt(28, 0.9f);
    SetExt(14, 0.4f);
    SetExt(24, 0.7f);
    Notation(1);
    Tap(*v, *v->AFMJoystick);
    ASSERT_NE(v->AFMExpandedForm, nullptr);
    TAFMExpandedForm& x = *v->AFMExpandedForm;
    EXPECT_TRUE(x.AFMJoystick->IsStereo());
    EXPECT_TRUE(x.RightWidthSlider->Visible());
    EXPECT_EQ(x.WidthSlider->Height(), 11);
    EXPECT_EQ((tAFMPoint{x.AFMJoystick->Value(), x.AFMJoystick->ValueFB()}),
              AFMPointFromDistanceAzimuth(x.ExtJoystickSlider->Value(), x.ExtJoystickFBSlider->Value()));
    // Drawn on a window of its own: the test's main form is not on the screen.
    TWinControl* parent = x.Parent();
    x.SetParent(nullptr);
    x.Show();
    x.Invalidate();
    const TBitmap32 picture = x.Snapshot();
    x.SetParent(parent);
    // The allowance is half a percent of the picture's pixels, in whole numbers: 400 by 300 would
    // give 120000 / 200 = 600.
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "AFMExpandedStereo.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
}

} // namespace

} // namespace zx::test_AFMChannelViewTest
