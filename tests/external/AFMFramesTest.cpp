// The AFM object frame in an input strip bound to a loaded session's channel, wired as the
// program is: the strip makes it through the external control subsystem, a finger dragging the
// joystick writes the external module's controllers in the console's notation (the whole square
// in X/Y, the circle in distance and azimuth), a notation switch converts what the frame shows
// and changes no controller, the stereo link holds the right knob, and pictures of the frame in
// both notations.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "channel_forms/forms/InputChannel.h"
#include "external/AFMObjects.h"
#include "external/ExternalControlCommand.h"
#include "external/forms/AFMExternalFram.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Module.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_AFMFramesTest {

using namespace zx::mainunittest;

namespace {

class AFMStripFrame : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Ch = Console()->FindChannelID(0x0102);
        ASSERT_NE(Ch, nullptr);
        ASSERT_NE(Ext(10), nullptr);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1 << 5;   // AFM
        ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
        Ch->DataRec.ExternalControllers = 1 | 1 << 5;
        Strip = CreateForm<TInputChannelForm>(Form);
        Strip->SetBounds(0, 0, 85, 1105);
        // As a console whose strips take fader touches.
        Strip->AllowButtonTouch = true;
        Strip->AllowFaderTouch = true;
        Strip->Show();
        Strip->SetChannel(Ch);
        if (!Strip->ExternalFrame) Strip->DisplayExternalFrame(true, false);
        Frame = dynamic_cast<TAFMExternalFrame*>(Strip->ExternalFrame);
        ASSERT_NE(Frame, nullptr);
        testsupport::SettleChanges();
    }
    void TearDown() override {
        if (Strip) Strip->Free();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
        MainFormFixture::TearDown();
    }
    tController* Ext(uint8_t Parameter) const { return Ch->FindController(19, 0, Parameter); }
    void SetExt(uint8_t Parameter, float Value) {
        Ext(Parameter)->SetOutputValue(true, true, Value);
        testsupport::SettleChanges();
    }
    std::map<int, float> Values() const {
        std::map<int, float> out;
        for (const tController* c : *Ch->FindFirstModule(19)) out[c->ID.Parameter] = c->OutputValue;
        return out;
    }
    // A finger from the middle of a knob, dragged by (dx, dy), on the strip.
    void Drag(const TRect& Knob, int32_t dx, int32_t dy) {
        const tAFMJoystick& j = *Frame->AFMStick();
        const int32_t x = j.Left() + (Knob.Left + Knob.Right) / 2;
        const int32_t y = j.Top() + (Knob.Top + Knob.Bottom) / 2;
        SimulateTouch(*Frame, TTouchAction::Down, x, y);
        SimulateTouch(*Frame, TTouchAction::Move, x + dx / 2, y + dy / 2);
        SimulateTouch(*Frame, TTouchAction::Move, x + dx, y + dy);
        SimulateTouch(*Frame, TTouchAction::Up, x + dx, y + dy);
        testsupport::SettleChanges();
    }
    static void Notation(int32_t XYDA) {
        CommandList().Execute(ExternalControlSection, 32, 0, XYDA, false);
        testsupport::SettleChanges();
    }

    tChannel* Ch = nullptr;
    TInputChannelForm* Strip = nullptr;
    TAFMExternalFrame* Frame = nullptr;
};

TEST_F(AFMStripFrame, TheStripMakesTheFrameInPlaceOfItsDesignedControls) {
    TAFMExternalFrame& f = *Frame;
    EXPECT_EQ(f.AFMJoystick, nullptr);
    EXPECT_EQ(f.FindComponent("AFMJoystick"), nullptr);
    ASSERT_NE(f.AFMStick(), nullptr);
    EXPECT_EQ(f.Joystick->Name(), "AFMExternalFrameJoystick");
    EXPECT_EQ(f.Joystick->Mark1Pos, 5);
    EXPECT_EQ(f.Joystick->Mark2Pos, 10);
    EXPECT_EQ(f.Joystick->MarkColour, 0xC17100u);
    EXPECT_EQ(f.GetChannel(), Ch);
    EXPECT_EQ(f.GetFBControl(), f.ExtJoystickFBSlider);
    // The hidden sliders and bars carry the controllers.
    struct tBound {
        tIndicator32* Control;
        uint8_t Parameter;
    };
    for (const tBound& b : {tBound{f.ExtJoystickSlider, 10}, tBound{f.ExtJoystickFBSlider, 12},
                            tBound{f.WidthSlider, 14}, tBound{f.ElevationSlider, 16}, tBound{f.SubLevelSlider, 18},
                            tBound{f.RightPanSlider, 20}, tBound{f.RightDistanceSlider, 22},
                            tBound{f.RightWidthSlider, 24}, tBound{f.RightElevationSlider, 26},
                            tBound{f.RightSubLevelSlider, 28}, tBound{f.StereoLinkButton, 6}})
        EXPECT_EQ(b.Control->TagController, Ext(b.Parameter)) << b.Control->Name();
    auto* width = dynamic_cast<tWidthSlider*>(f.WidthSlider);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->Name(), "AFMExternalFrameWidthSlider");
    EXPECT_EQ(f.RightWidthSlider->Name(), "AFMExternalFrameRightWidthSlider");
    EXPECT_EQ(f.RightWidthSlider->Top(), width->Top() + 4);
    EXPECT_FALSE(f.RightWidthSlider->Visible());
    // Stereo and back: the bars' sizes, the width keeps its value.
    SetExt(14, 0.75f);
    const int32_t widthValue = width->Value();
    f.SetStereoMode(2);
    EXPECT_EQ(width->Height(), 5);
    EXPECT_EQ(f.ElevationSlider->Width(), 5);
    EXPECT_TRUE(f.RightWidthSlider->Visible());
    EXPECT_TRUE(f.RightElevationSlider->Visible());
    EXPECT_TRUE(f.Joystick->IsStereo());
    f.SetStereoMode(1);
    EXPECT_EQ(width->Height(), 8);
    EXPECT_EQ(f.ElevationSlider->Width(), 8);
    EXPECT_FALSE(f.RightWidthSlider->Visible());
    EXPECT_FALSE(f.RightElevationSlider->Visible());
    EXPECT_EQ(width->Value(), widthValue);
    // Only in the list while it lives.
    auto listed = [&] {
        for (tAFMNotationView* v : AFMFrames())
            if (v == static_cast<tAFMNotationView*>(&f)) return true;
        return false;
    };
    EXPECT_TRUE(listed());
    Strip->DisplayExternalFrame(false, false);
    Frame = nullptr;
    EXPECT_TRUE(AFMFrames().empty());
}

TEST_F(AFMStripFrame, DraggingWritesXAndYOrDistanceAndAzimuth) {
    tAFMJoystick& j = *Frame->AFMStick();
    // X/Y: right and up; the Y controller holds 255 - the joystick's Y.
    const int32_t x0 = j.Value(), y0 = j.ValueFB();
    ASSERT_EQ(Frame->ExtJoystickSlider->Value(), Frame->ExtJoystickSlider->GetCurveValueIndex(Ext(10)->OutputValue));
    ASSERT_EQ(x0, Frame->ExtJoystickSlider->Value());
    Drag(j.rKnob, 10, -6);
    EXPECT_GT(j.Value(), x0);
    EXPECT_LT(j.ValueFB(), y0);
    EXPECT_EQ(Frame->ExtJoystickSlider->Value(), j.Value());
    EXPECT_EQ(Frame->ExtJoystickFBSlider->Value(), 255 - j.ValueFB());
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, Frame->ExtJoystickSlider->CurveValue());
    EXPECT_FLOAT_EQ(Ext(12)->OutputValue, Frame->ExtJoystickFBSlider->CurveValue());
    // The whole square: into the top right corner.
    Drag(j.rKnob, 200, -200);
    EXPECT_EQ(j.Value(), 255);
    EXPECT_EQ(j.ValueFB(), 0);
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, 1.0f);
    EXPECT_FLOAT_EQ(Ext(12)->OutputValue, 1.0f);

    // Distance and azimuth: from the centre far to the right stops on the circle.
    Notation(1);
    SetExt(10, 0);
    SetExt(12, 0);
    ASSERT_EQ(j.Value(), 127);
    ASSERT_EQ(j.ValueFB(), 127);
    Drag(j.rKnob, 200, 0);
    // The controllers come back as whole slider steps: the knob may settle a step off the row.
    EXPECT_EQ(j.Value(), 254);
    EXPECT_NEAR(j.ValueFB(), 128, 1);
    EXPECT_EQ(AFMKeepInCircle(j.Value(), j.ValueFB()), (tAFMPoint{j.Value(), j.ValueFB()}));
    EXPECT_NEAR(Ext(10)->OutputValue, 254.02 / 255, 1e-3);
    EXPECT_NEAR(Ext(12)->OutputValue, 0.25, 3e-3);
    // Down and left past the corner: on the circle, azimuth in the lower left quarter.
    Drag(j.rKnob, -400, 400);
    EXPECT_EQ(AFMKeepInCircle(j.Value(), j.ValueFB()), (tAFMPoint{j.Value(), j.ValueFB()}));
    EXPECT_LT(j.Value(), 127);
    EXPECT_GT(j.ValueFB(), 127);
    EXPECT_GT(Ext(12)->OutputValue, 0.75f);
    EXPECT_LT(Ext(12)->OutputValue, 1.0f);
    EXPECT_NEAR(Ext(10)->OutputValue, 1.0f, 0.01f);
}

TEST_F(AFMStripFrame, SwitchingTheNotationConvertsAndChangesNoController) {
    const std::pair<uint8_t, float> set[] = {{10, 0.5f}, {12, 0.25f}, {14, 0.6f}, {16, 0.7f}, {18, 0.4f},
                                             {20, 0.2f}, {22, 0.9f}};
    for (const auto& [p, v] : set) SetExt(p, v);
    Frame->SetStereoMode(2);
    const std::map<int, float> before = Values();
    tAFMJoystick& j = *Frame->AFMStick();
    struct tStep {
        int32_t XYDA;
        tAFMPoint Left, Right;
    };
    const int32_t x = Frame->ExtJoystickSlider->Value(), fb = Frame->ExtJoystickFBSlider->Value();
    const int32_t rx = Frame->RightPanSlider->Value(), rfb = Frame->RightDistanceSlider->Value();
    for (const tStep& s : {tStep{1, AFMPointFromDistanceAzimuth(x, fb), AFMPointFromDistanceAzimuth(rx, rfb)},
                           tStep{0, {x, 255 - fb}, {rx, 255 - rfb}},
                           tStep{1, AFMPointFromDistanceAzimuth(x, fb), AFMPointFromDistanceAzimuth(rx, rfb)},
                           tStep{0, {x, 255 - fb}, {rx, 255 - rfb}}}) {
        SCOPED_TRACE(s.XYDA);
        Notation(s.XYDA);
        EXPECT_EQ((tAFMPoint{j.Value(), j.ValueFB()}), s.Left);
        EXPECT_EQ((tAFMPoint{j.RightPan(), j.RightDistance()}), s.Right);
        EXPECT_EQ(Values(), before);
    }
}

TEST_F(AFMStripFrame, TheStereoLinkHoldsTheRightKnob) {
    Frame->SetStereoMode(2);
    tAFMJoystick& j = *Frame->AFMStick();
    SetExt(20, 0.85f);
    SetExt(22, 0.85f);
    for (float link : {1.0f, 0.0f}) {
        SCOPED_TRACE(link);
        SetExt(6, link);
        EXPECT_EQ(j.RightEnabled(), link < 1);
        const int32_t pan = j.RightPan();
        const float out = Ext(20)->OutputValue;
        Drag(j.RightKnobRect(), -8, 0);
        EXPECT_EQ(j.RightPan() != pan, link < 1);
        EXPECT_EQ(Ext(20)->OutputValue != out, link < 1);
    }
}

TEST_F(AFMStripFrame, TheFrameInBothNotations) {
    SetExt(10, 0.7f);
    SetExt(12, 0.7f);
    SetExt(14, 0.5f);
    SetExt(16, 0.875f);
    SetExt(18, 0.6f);
    testsupport::ExpectFramePicture(*Frame, "afm_xy_mono");
    Frame->SetStereoMode(2);
    SetExt(20, 0.75f);
    SetExt(22, 0.5f);
    SetExt(24, 0.3f);
    SetExt(26, 0.5f);
    SetExt(28, 0.9f);
    Notation(1);
    testsupport::ExpectFramePicture(*Frame, "afm_distance_azimuth_stereo");
}

} // namespace

} // namespace zx::test_AFMFramesTest
