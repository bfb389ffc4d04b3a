// The L-ISA object frame in an input strip bound to a loaded session's channel, wired as the
// program is: a finger on the joystick moves the external module's pan and distance through the
// strip's binding and the hidden sliders follow; stereo mode lays out the right bars and knob;
// the stereo link takes the right knob away; the frame's pictures in mono and stereo. In a real
// input strip the frame is made through the external control subsystem in place of the panner
// when the channel is under L-ISA control, and a finger on it writes the strip's controllers.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/InputChannel.h"
#include "channel_forms/forms/StripForms.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "external/forms/LISAExternalFrame.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/session/MainUnitTestSupport.h"

namespace zx::test_LISAExternalFrameTest {

namespace {

using namespace zx::mainunittest;
using Host = testsupport::TFrameHostForm<TLISAExternalFrame, TInputChannelForm>;

// The frame drawn on its own window against its reference picture.
void ExpectFramePicture(TWinControl& Frame, const std::string& Name) {
    TWinControl* host = Frame.Parent();
    TWinControl* hostParent = host ? host->Parent() : nullptr;
    if (hostParent) host->SetParent(nullptr);
    if (host) host->Show();
    Frame.Invalidate();
    const TBitmap32 picture = Frame.Snapshot();
    if (hostParent) host->SetParent(hostParent);
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + Name + ".png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
}

class LISAFrame : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Ch = Console()->FindChannelID(0x0102);
        ASSERT_NE(Ch, nullptr);
        H = CreateForm<Host>(Form);
        H->SetBounds(0, 0, 140, 200);
        H->Show();
        H->SetChannel(Ch);
        // The strip passes its controls' changes to their controllers.
        for (int32_t i = 0; i < H->Frame->ComponentCount(); ++i)
            if (auto* s = dynamic_cast<tVSlider32*>(H->Frame->Components(i)); s && s != H->Frame->LISAJoystick)
                s->OnChange = [this](TObject* S) { H->ControllerChange(S); };
    }
    void TearDown() override {
        if (H) H->Free();
        MainFormFixture::TearDown();
    }
    tController* Ext(uint8_t Parameter) const { return Ch->FindController(19, 0, Parameter); }
    void Drag(const TRect& Knob, int32_t dx, int32_t dy) {
        const tLISAJoystick& j = *H->Frame->LISAJoystick;
        const int32_t x = j.Left() + (Knob.Left + Knob.Right) / 2, y = j.Top() + (Knob.Top + Knob.Bottom) / 2;
        SimulateTouch(*H, TTouchAction::Down, x, y);
        SimulateTouch(*H, TTouchAction::Move, x + dx / 2, y + dy / 2);
        SimulateTouch(*H, TTouchAction::Move, x + dx, y + dy);
        SimulateTouch(*H, TTouchAction::Up, x + dx, y + dy);
        testsupport::SettleChanges();
    }

    tChannel* Ch = nullptr;
    Host* H = nullptr;
};

constexpr uint16_t ExtOn = 1, ExtLISA = 1 << 2, ExtAFM = 1 << 5;

// An input strip of the loaded session, the console naming L-ISA as its outside party.
class LISAStripFrame : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Ch = Console()->FindChannelID(0x0102);
        ASSERT_NE(Ch, nullptr);
        ASSERT_NE(Ext(10), nullptr);
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = ExtLISA;
    }
    void TearDown() override {
        if (Strip) Strip->Free();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
        MainFormFixture::TearDown();
    }
    // A strip shown on the channel with these outside controllers and stereo mode.
    TInputChannelForm& ShowStrip(uint16_t Controllers, uint8_t StereoMode = 1) {
        if (Strip) Strip->Free();
        Ch->DataRec.ExternalControllers = Controllers;
        Ch->DataRec.StereoMode = StereoMode;
        Strip = CreateForm<TInputChannelForm>(Form);
        Strip->SetBounds(0, 0, 85, 1105);
        // As a console whose strips take fader touches.
        Strip->AllowButtonTouch = true;
        Strip->AllowFaderTouch = true;
        Strip->Show();
        Strip->SetChannel(Ch);
        testsupport::SettleChanges();
        return *Strip;
    }
    tController* Ext(uint8_t Parameter) const { return Ch->FindController(19, 0, Parameter); }
    void Drag(TLISAExternalFrame& F, const TRect& Knob, int32_t dx, int32_t dy) {
        const tLISAJoystick& j = *F.LISAJoystick;
        const int32_t x = j.Left() + (Knob.Left + Knob.Right) / 2, y = j.Top() + (Knob.Top + Knob.Bottom) / 2;
        SimulateTouch(F, TTouchAction::Down, x, y);
        SimulateTouch(F, TTouchAction::Move, x + dx / 2, y + dy / 2);
        SimulateTouch(F, TTouchAction::Move, x + dx, y + dy);
        SimulateTouch(F, TTouchAction::Up, x + dx, y + dy);
        testsupport::SettleChanges();
    }

    tChannel* Ch = nullptr;
    TInputChannelForm* Strip = nullptr;
};

// Only a channel under outside control with its L-ISA bit set gets the frame, stereo for a
// stereo channel, and only while the console names L-ISA before the other parties.
TEST_F(LISAStripFrame, TheStripMakesTheFrameOnlyForAChannelUnderLISAControl) {
    const struct {
        uint16_t Options, Controllers;
        uint8_t StereoMode;
        bool Frame, Stereo;
    } cases[] = {
        {ExtLISA, ExtOn | ExtLISA, 1, true, false},
        {ExtLISA, ExtOn | ExtLISA, 2, true, true},
        {ExtLISA, ExtOn, 1, false, false},
        {ExtLISA, ExtLISA, 1, false, false},
        {ExtAFM, ExtOn | ExtLISA, 1, false, false},
        {ExtAFM | ExtLISA, ExtOn | ExtLISA | ExtAFM, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "options " << c.Options << " controllers " << c.Controllers << " stereo "
                                        << int(c.StereoMode));
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = c.Options;
        TInputChannelForm& s = ShowStrip(c.Controllers, c.StereoMode);
        auto* f = dynamic_cast<TLISAExternalFrame*>(s.ExternalFrame);
        EXPECT_EQ(f != nullptr, c.Frame);
        if (!f) continue;
        EXPECT_EQ(f->Parent(), &s);
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(f->Top(), s.SurroundPanFrame->Top());
        EXPECT_EQ(f->Stereo, c.Stereo);
        EXPECT_EQ(f->RightWidthSlider->Visible(), c.Stereo);
        if (!c.Stereo) { EXPECT_EQ(f->LISAJoystick->Mark2Pos, 10); }
    }
    Ch->DataRec.StereoMode = 1;
}

TEST_F(LISAStripFrame, AFingerOnTheStripsFrameMovesTheChannelsControllers) {
    TInputChannelForm& s = ShowStrip(ExtOn | ExtLISA);
    auto* fp = dynamic_cast<TLISAExternalFrame*>(s.ExternalFrame);
    ASSERT_NE(fp, nullptr);
    TLISAExternalFrame& f = *fp;
    tLISAJoystick& j = *f.LISAJoystick;
    struct tBound {
        tIndicator32* Control;
        uint8_t Parameter;
    };
    for (const tBound& b : {tBound{&j, 10}, tBound{f.DistanceSlider, 12}, tBound{f.WidthSlider, 14},
                            tBound{f.ElevationSlider, 16}, tBound{f.SubLevelSlider, 18}, tBound{f.RightPanSlider, 20},
                            tBound{f.RightDistanceSlider, 22}, tBound{f.RightWidthSlider, 24},
                            tBound{f.RightElevationSlider, 26}, tBound{f.RightSubLevelSlider, 28},
                            tBound{f.StereoLinkButton, 6}})
        EXPECT_EQ(b.Control->TagController, Ext(b.Parameter)) << b.Control->Name();
    const float pan = Ext(10)->OutputValue, distance = Ext(12)->OutputValue;
    const int32_t x0 = j.Value(), y0 = j.ValueFB();
    Drag(f, j.rKnob, 9, -7);
    EXPECT_EQ(j.Value(), x0 + 9);
    EXPECT_EQ(j.ValueFB(), y0 - 7);
    EXPECT_NE(Ext(10)->OutputValue, pan);
    EXPECT_NE(Ext(12)->OutputValue, distance);
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, j.CurveValue());
    EXPECT_EQ(f.DistanceSlider->Value(), 255 - j.ValueFB());
    EXPECT_FLOAT_EQ(Ext(12)->OutputValue, f.DistanceSlider->CurveValue());
    // The right knob's controllers stay where they were for a mono source's knob.
    const float rightPan = Ext(20)->OutputValue;
    Drag(f, j.rKnob, -4, 0);
    EXPECT_FLOAT_EQ(Ext(20)->OutputValue, rightPan);
    // The other way: the distance controller moves the knob.
    Ext(12)->SetOutputValue(true, true, Ext(12)->OutputValue == 0.0f ? 1.0f : 0.0f);
    testsupport::SettleChanges();
    EXPECT_EQ(j.ValueFB(), 255 - f.DistanceSlider->Value());
    EXPECT_NE(j.ValueFB(), y0 - 7);
}

TEST_F(LISAFrame, AFingerOnTheJoystickMovesPanAndDistanceAndTheSlidersFollow) {
    TLISAExternalFrame& f = *H->Frame;
    tLISAJoystick& j = *f.LISAJoystick;
    ASSERT_EQ(j.TagController, Ext(10));
    ASSERT_EQ(f.DistanceSlider->TagController, Ext(12));
    EXPECT_EQ(f.GetFBControl(), f.DistanceSlider);
    EXPECT_EQ(j.Mark1Pos, 5);
    EXPECT_EQ(j.Mark2Pos, 10);
    const float pan = Ext(10)->OutputValue, distance = Ext(12)->OutputValue;
    const int32_t x0 = j.Value(), y0 = j.ValueFB();
    Drag(j.rKnob, 8, -6);
    EXPECT_EQ(j.Value(), x0 + 8);
    EXPECT_EQ(j.ValueFB(), y0 - 6);
    EXPECT_EQ(f.DistanceSlider->Value(), 255 - j.ValueFB());
    EXPECT_NE(Ext(10)->OutputValue, pan);
    EXPECT_NE(Ext(12)->OutputValue, distance);
    EXPECT_FLOAT_EQ(Ext(10)->OutputValue, j.CurveValue());
    EXPECT_FLOAT_EQ(Ext(12)->OutputValue, f.DistanceSlider->CurveValue());
    // The other way: the sub-level slider rings the knob, the distance slider moves it.
    f.SubLevelSlider->SetValue(180);
    EXPECT_EQ(j.LeftSubLevel(), 180);
    f.DistanceSlider->SetValue(55);
    EXPECT_EQ(j.ValueFB(), 200);
}

TEST_F(LISAFrame, StereoLaysOutTheRightBarsAndTheLinkTakesTheRightKnobAway) {
    TLISAExternalFrame& f = *H->Frame;
    tLISAJoystick& j = *f.LISAJoystick;
    f.WidthSlider->SetValue(150);
    ExpectFramePicture(f, "LISAExternalFrameMono");
    f.SetStereoMode(2);
    EXPECT_TRUE(j.IsStereo());
    EXPECT_EQ(f.WidthSlider->Height(), 5);
    EXPECT_EQ(f.WidthSlider->Value(), 150);
    EXPECT_TRUE(f.RightWidthSlider->Visible());
    EXPECT_EQ(f.RightWidthSlider->Top(), f.WidthSlider->Top() + 4);
    EXPECT_EQ(f.RightWidthSlider->MessageHeader, f.WidthSlider->MessageHeader + 10);
    EXPECT_EQ(f.ElevationSlider->Width(), 5);
    EXPECT_TRUE(f.RightElevationSlider->Visible());
    // The right knob, from its sliders, then dragged.
    f.RightPanSlider->SetValue(200);
    f.RightDistanceSlider->SetValue(255 - 60);
    EXPECT_EQ(j.RightPan(), 200);
    EXPECT_EQ(j.RightDistance(), 60);
    j.SetPosition(40, 180);
    f.RightWidthSlider->SetValue(90);
    f.RightSubLevelSlider->SetValue(120);
    ExpectFramePicture(f, "LISAExternalFrameStereo");
    Drag(j.rRightKnob, -5, 7);
    EXPECT_EQ(j.RightPan(), 195);
    EXPECT_EQ(j.RightDistance(), 67);
    EXPECT_EQ(f.RightDistanceSlider->Value(), 255 - 67);
    EXPECT_FLOAT_EQ(Ext(20)->OutputValue, f.RightPanSlider->CurveValue());
    EXPECT_FLOAT_EQ(Ext(22)->OutputValue, f.RightDistanceSlider->CurveValue());
    // Linked (3): the right knob takes no finger.
    f.StereoLinkButton->SetValue(3);
    EXPECT_FALSE(j.RightEnabled());
    Drag(j.rRightKnob, 6, 6);
    EXPECT_EQ(j.RightPan(), 195);
    // Back to mono: the bars as they were, the width kept.
    f.SetStereoMode(1);
    EXPECT_EQ(f.WidthSlider->Height(), 8);
    EXPECT_EQ(f.ElevationSlider->Width(), 8);
    EXPECT_FALSE(f.RightWidthSlider->Visible());
    EXPECT_EQ(f.WidthSlider->Value(), 150);
    EXPECT_EQ(j.Mark2Pos, 10);
}

}  // namespace

} // namespace zx::test_LISAExternalFrameTest
