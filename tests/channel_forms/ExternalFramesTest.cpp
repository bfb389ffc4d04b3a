// The d&b and Meyer object-panner frames in an input strip bound to a loaded session's channel,
// wired as the program is: a finger dragging either joystick knob moves the external module's
// controllers through the strip's binding, a disabled right knob ignores the finger, the bar
// sliders, the Meyer frame's space-map, trajectory and touch-key states, the object number it
// gives an unnumbered object, and pictures of the frames.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/DnBExternalFrame.h"
#include "channel_forms/forms/MeyerExternalFrame.h"
#include "channel_forms/forms/StripForms.h"
#include "external/ExternalModules.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ExternalData.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/Sliders32.h"

namespace zx::test_ExternalFramesTest {

using namespace zx::mainunittest;
using DnBHost = testsupport::TFrameHostForm<TDnBExternalFrame, TInputChannelForm>;
using MeyerHost = testsupport::TFrameHostForm<TMeyerExternalFrame, TInputChannelForm>;

namespace {

// Fixture with one loaded console and at most one host strip alive at a time. Tests ask Make for a
// strip, act on its frame with Drag or by setting controls, then compare the frame with the
// controllers that Ext finds on the same channel.
class ExternalFrames : public MainFormFixture {
protected:
    // The session has to be loaded before the channel can be looked up. The last check proves that
    // the channel carries module 19, which Ext relies on; a failed assertion here keeps the test
    // body from running on null pointers.
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Ch = Console()->FindChannelID(0x0102);
        ASSERT_NE(Ch, nullptr);
        ASSERT_NE(Ch->FindController(19, 0, 10), nullptr);
    }
    // The strip is bound to a channel of the console and was created on Form, so it goes before
    // the base fixture takes those down.
    void TearDown() override {
        if (Strip) Strip->Free();
        MainFormFixture::TearDown();
    }
    // Builds a host of the wanted kind on Form, binds it to Ch and records it in Strip for
    // TearDown. It overwrites Strip without freeing the old host, so a test that makes a second
    // one must free the first itself. The joystick is left out of the OnChange wiring given to the
    // other vertical sliders.
    template <class H> H& Make() {
        auto* h = CreateForm<H>(Form);
        h->SetBounds(0, 0, 140, 200);
        h->Show();
        Strip = h;
        h->SetChannel(Ch);
        // The strip passes its controls' changes to their controllers.
        for (int32_t i = 0; i < h->Frame->ComponentCount(); ++i)
            if (auto* s = dynamic_cast<tVSlider32*>(h->Frame->Components(i)); s && s != h->Frame->Joystick)
                s->OnChange = [h](TObject* S) { h->ControllerChange(S); };
        return *h;
    }
    // Finds a controller of the external module, null if the channel has none. Parameters 10 and
    // 12 are the left object's pan and distance, 20 and 22 the right object's, 5 the object number
    // and 6 the stereo link.
    tController* Ext(uint8_t Parameter) const { return Ch->FindController(19, 0, Parameter); }
    // A finger from the middle of a knob, dragged by (dx, dy), on the strip form.
    void Drag(TChannelForm& Form, const tExternalJoystick& J, const TRect& Knob, int32_t dx, int32_t dy) {
        // The knob's rectangle is relative to the joystick, so the joystick's own offset is added:
        // a knob from 20 to 34 on a joystick at 5 is touched at 5 + 27 = 32.
        const int32_t x = J.Left() + (Knob.Left + Knob.Right) / 2, y = J.Top() + (Knob.Top + Knob.Bottom) / 2;
        SimulateTouch(Form, TTouchAction::Down, x, y);
        // The drag goes in two moves, so (10, -6) passes through (5, -3). The finger lifts where
        // the last move ended, so the release adds no travel.
        SimulateTouch(Form, TTouchAction::Move, x + dx / 2, y + dy / 2);
        SimulateTouch(Form, TTouchAction::Move, x + dx, y + dy);
        SimulateTouch(Form, TTouchAction::Up, x + dx, y + dy);
        testsupport::SettleChanges();
    }

    // Belongs to the console; the fixture only borrows it.
    tChannel* Ch = nullptr;
    // The host now alive, or null; TearDown frees whatever is left here.
    TChannelForm* Strip = nullptr;
};

// Runs the same checks on both frames through their common base class. Both rounds use the same
// channel, so the second starts from the controller values the first left; hence the comparisons
// with values read beforehand instead of constants.
TEST_F(ExternalFrames, DraggingEitherJoystickKnobMovesTheExternalModulesControllers) {
    for (int32_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "d&b" : "Meyer");
        // Make would overwrite the pointer to the first host, so that host is freed here, and the
        // pointer cleared so that TearDown cannot free it twice.
        if (Strip) Strip->Free();
        Strip = nullptr;
        // The two frame types are unrelated pointers to the conditional operator, so both arms are
        // cast to the base class.
        TStripExternalFrame* frame = kind == 0 ? static_cast<TStripExternalFrame*>(Make<DnBHost>().Frame)
                                          : static_cast<TStripExternalFrame*>(Make<MeyerHost>().Frame);
        // The Meyer frame holds its controls disabled until a space map is assigned. None is
        // assigned here, so they are enabled directly; otherwise the finger would move nothing.
        if (kind == 1) static_cast<TMeyerExternalFrame*>(frame)->EnableAllControls(true);
        tExternalJoystick& j = *frame->Joystick;
        // One joystick drives two controllers: its own binding carries the pan, and the separate
        // front-back slider carries the distance.
        ASSERT_EQ(j.TagController, Ext(10));
        ASSERT_EQ(frame->ExtJoystickFBSlider->TagController, Ext(12));
        const float x = Ext(10)->OutputValue, fb = Ext(12)->OutputValue;
        const int32_t x0 = j.Value(), fb0 = j.ValueFB();
        // The left knob, right and up.
        Drag(*Strip, j, j.rKnob, 10, -6);
        EXPECT_GT(j.Value(), x0);
        // Moving up the screen lowers ValueFB, while the slider holds the mirrored number: a
        // ValueFB of 100 stands as 155 on the slider.
        EXPECT_LT(j.ValueFB(), fb0);
        EXPECT_EQ(frame->ExtJoystickFBSlider->Value(), 255 - j.ValueFB());
        EXPECT_NE(Ext(10)->OutputValue, x);
        EXPECT_NE(Ext(12)->OutputValue, fb);
        // The controllers receive the value after the control's curve, not the raw position from 0
        // to 255.
        EXPECT_FLOAT_EQ(Ext(10)->OutputValue, j.CurveValue());
        EXPECT_FLOAT_EQ(Ext(12)->OutputValue, frame->ExtJoystickFBSlider->CurveValue());
        // Stereo: the right knob, away from the left one, moves the right object's pan and
        // distance.
        j.SetIsStereo(true);
        // Puts the right object at a known start in both rounds, since the first round leaves its
        // values on the shared channel.
        Ext(20)->SetOutputValue(true, true, 0);
        Ext(22)->SetOutputValue(true, true, 0);
        testsupport::SettleChanges();
        frame->RightPanSlider->SetValue(40);
        // Distance is mirrored on the slider, so setting 255 - 200 = 55 must read back from the
        // joystick as 200, while the pan of 40 passes through unchanged.
        frame->RightDistanceSlider->SetValue(255 - 200);
        ASSERT_EQ(j.RightPan(), 40);
        ASSERT_EQ(j.RightDistance(), 200);
        const float pan = Ext(20)->OutputValue, distance = Ext(22)->OutputValue, left = Ext(10)->OutputValue;
        // The rectangle is asked for only now because the right knob has moved with the two
        // sliders.
        Drag(*Strip, j, j.RightKnobRect(), 8, -8);
        EXPECT_GT(j.RightPan(), 40);
        EXPECT_LT(j.RightDistance(), 200);
        EXPECT_EQ(frame->RightDistanceSlider->Value(), 255 - j.RightDistance());
        EXPECT_NE(Ext(20)->OutputValue, pan);
        EXPECT_NE(Ext(22)->OutputValue, distance);
        EXPECT_FLOAT_EQ(Ext(20)->OutputValue, frame->RightPanSlider->CurveValue());
        EXPECT_FLOAT_EQ(Ext(22)->OutputValue, frame->RightDistanceSlider->CurveValue());
        // Compared exactly: dragging the right knob must not write to the left object at all.
        EXPECT_EQ(Ext(10)->OutputValue, left);
        // Disabled, the right knob ignores the finger: nothing moves (the left knob lies apart).
        j.SetPosition(240, 240);
        // Checks that a point inside the left knob is outside the right one. If the knobs
        // overlapped, the finger meant for the disabled knob could take hold of the left knob and
        // the test would prove nothing.
        ASSERT_FALSE(j.RightKnobRect().Contains({j.rKnob.Left + 7, j.rKnob.Top + 7}));
        j.SetRightEnabled(false);
        const int32_t rightPan = j.RightPan(), leftValue = j.Value();
        const float pan2 = Ext(20)->OutputValue;
        Drag(*Strip, j, j.RightKnobRect(), 8, 8);
        EXPECT_EQ(j.RightPan(), rightPan);
        EXPECT_EQ(j.Value(), leftValue);
        EXPECT_EQ(Ext(20)->OutputValue, pan2);
        // The refused finger must leave no touch counted once it has lifted.
        EXPECT_EQ(j.TouchCount, 0);
    }
}

// The designed joystick must be gone both as a field and as a named component, with the frame's
// own joystick in its place under another name. The rest checks the width sliders, the stereo link
// and two pictures.
TEST_F(ExternalFrames, TheDnBFrameReplacesItsDesignedControlsAndFollowsTheStereoLink) {
    DnBHost& h = Make<DnBHost>();
    TDnBExternalFrame& f = *h.Frame;
    EXPECT_EQ(f.DnBJoystick, nullptr);
    EXPECT_EQ(f.FindComponent("DnBJoystick"), nullptr);
    ASSERT_NE(dynamic_cast<tDnBJoystick*>(f.Joystick), nullptr);
    EXPECT_EQ(f.Joystick->Name(), "DnBExternalFrameJoystick");
    // The header names the same parameter number that Ext(10) looks up; the width sliders are
    // checked likewise with 14 and 24.
    EXPECT_EQ(f.Joystick->MessageHeader, ExternalHeader(10));
    EXPECT_EQ(f.Joystick->MarkColour, 0x4CB122u);
    EXPECT_EQ(f.Joystick->Mark1Pos, 4);
    EXPECT_EQ(f.Joystick->Mark2Pos, 9);
    auto* width = dynamic_cast<tStripWidthSlider*>(f.WidthSlider);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->Name(), "DnBExternalFrameWidthSlider");
    EXPECT_EQ(width->MessageHeader, ExternalHeader(14));
    EXPECT_EQ(width->TagController, Ext(14));
    EXPECT_EQ(width->TrackLength, width->Width() - 1);
    ASSERT_NE(f.RightWidthSlider, nullptr);
    EXPECT_EQ(f.RightWidthSlider->MessageHeader, ExternalHeader(24));
    // The right width slider exists from the start but stays hidden on a mono object. It lies four
    // pixels below the top of the left one.
    EXPECT_FALSE(f.RightWidthSlider->Visible());
    EXPECT_EQ(f.RightWidthSlider->Left(), width->Left());
    EXPECT_EQ(f.RightWidthSlider->Top(), width->Top() + 4);
    EXPECT_EQ(f.RightWidthSlider->Height(), 5);
    EXPECT_EQ(f.GetFBControl(), f.ExtJoystickFBSlider);
    EXPECT_EQ(f.HelpContext, 19);
    // The stereo link on all (2) holds the right object; below it frees it again.
    ASSERT_EQ(f.StereoLinkButton->TagController, Ext(6));
    // Link 2 comes first so that 1 has a held right object to free: RightEnabled goes to false,
    // then back to true.
    for (float link : {2.0f, 1.0f}) {
        Ext(6)->SetOutputValue(true, true, link);
        testsupport::SettleChanges();
        f.StereoLinkButton->SetValue(int32_t(link));
        EXPECT_EQ(f.Joystick->RightEnabled(), link < 2) << link;
    }
    // The mono picture has to be taken before the joystick is switched to stereo below.
    testsupport::ExpectFramePicture(f, "dnb_mono");
    f.Joystick->SetIsStereo(true);
    // Each control gets a different value, so a left and right mix-up would show in the picture.
    f.RightPanSlider->SetValue(200);
    f.SubLevelSlider->SetValue(180);
    f.RightSubLevelSlider->SetValue(90);
    width->SetValue(128);
    testsupport::ExpectFramePicture(f, "dnb_stereo");
}

// Takes one frame through a chain of states. The steps depend on their order: the touch keys need
// the controls enabled by the last table case, and the final label check relies on the name that
// case left.
TEST_F(ExternalFrames, TheMeyerFrameEnablesItsControlsBySpaceMapsTrajectoryAndTouchKeys) {
    MeyerHost& h = Make<MeyerHost>();
    TMeyerExternalFrame& f = *h.Frame;
    EXPECT_FALSE(f.bPlayControlEnabled);
    EXPECT_EQ(f.GetChannel(), Ch);
    tMeyerExternalControlRec rec;
    rec.TrajectoryName = "(unassigned)";
    rec.TrajectoryStatus = "Stop";
    struct tCase {
        const char *A, *B;
        bool All, Crossfade;
    };
    // One assigned name of the two is enough to enable the controls, but the crossfade needs both,
    // as it has nothing to fade between with one. The case with both comes last and leaves
    // everything enabled.
    const tCase cases[] = {
        {"(unassigned)", "(unassigned)", false, false},
        {"Hall", "(unassigned)", true, false},
        {"(unassigned)", "Stage", true, false},
        {"Hall", "Stage", true, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " " + c.B);
        rec.SpaceMapAName = c.A;
        rec.SpaceMapBName = c.B;
        f.InitMeyerSpaceMapData(rec);
        EXPECT_EQ(f.MeyerSpaceMapNameA->Caption(), c.A);
        EXPECT_EQ(f.bAllControlEnabled, c.All);
        EXPECT_EQ(f.Joystick->Enabled(), c.All);
        EXPECT_EQ(f.SpreadSlider->Enabled(), c.All);
        EXPECT_EQ(f.RateSlider->Enabled(), c.All);
        EXPECT_EQ(f.CrossfadeSlider->Enabled(), c.Crossfade);
    }
    // A touch key hands its control to the outside system, and gives it back while enabled.
    struct tKey {
        tPXButton32* Key;
        tIndicator32* Control;
    };
    // Pairs each touch key with the one control it takes away. The release check holds only
    // because both space maps are assigned at this point.
    for (const tKey& k : {tKey{f.TouchXY, f.Joystick}, tKey{f.TouchCrossFade, f.CrossfadeSlider},
                          tKey{f.touchspread, f.SpreadSlider}, tKey{f.touchrate, f.RateSlider}}) {
        SCOPED_TRACE(k.Key->Name());
        k.Key->SetValue(1);
        EXPECT_FALSE(k.Control->Enabled());
        k.Key->SetValue(0);
        EXPECT_TRUE(k.Control->Enabled());
    }
    // A playing trajectory holds the joystick; a stop frees it. Without a trajectory, play does
    // not hold it.
    rec.TrajectoryName = "Circle";
    // The number selects which part of the record the frame takes up: 25 the trajectory's name, 21
    // its status, 23 the name of space map B.
    f.updatecontrols(25, rec);
    EXPECT_TRUE(f.bPlayControlEnabled);
    f.PlayPauseButton->SetValue(1);
    EXPECT_EQ(f.TrajectoryStatus->Caption(), "Play");
    EXPECT_FALSE(f.Joystick->Enabled());
    f.PlayPauseButton->SetValue(0);
    EXPECT_EQ(f.TrajectoryStatus->Caption(), "Pause");
    EXPECT_TRUE(f.Joystick->Enabled());
    rec.TrajectoryStatus = "Play";
    // Here the play status arrives from the record and not from the key; the joystick must be held
    // just the same.
    f.updatecontrols(21, rec);
    EXPECT_FALSE(f.Joystick->Enabled());
    f.StopButton->SetValue(1);
    EXPECT_EQ(f.TrajectoryStatus->Caption(), "Stop");
    EXPECT_TRUE(f.Joystick->Enabled());
    rec.TrajectoryName = "(unassigned)";
    f.updatecontrols(25, rec);
    // The same key press that held the joystick with "Circle" must leave it free now that the
    // trajectory is unassigned.
    f.PlayPauseButton->SetValue(1);
    EXPECT_TRUE(f.Joystick->Enabled());
    // A space map name reaches its label only while the label is bound.
    rec.SpaceMapBName = "Arena";
    f.updatecontrols(23, rec);
    // Either outcome is right, depending on the binding: a bound label takes "Arena", an unbound
    // one keeps "Stage" from the last table case.
    EXPECT_EQ(f.MeyerSpaceMapNameB->Caption(), f.MeyerSpaceMapNameB->TagController ? "Arena" : "Stage");
    testsupport::ExpectFramePicture(f, "meyer");
}

// Tries the same call twice, first with the channel's logical number held by another channel and
// then with it free.
TEST_F(ExternalFrames, AnUnnumberedMeyerObjectTakesItsChannelsNumberUnlessAnotherChannelHasIt) {
    tController* object = Ext(5);
    ASSERT_NE(object, nullptr);
    // A reference to the record kept for this channel, not a local copy, so the names set here
    // stay in that record.
    tMeyerExternalControlRec& rec = MeyerExternalControlRec(Ch->DataRec.ID);
    rec.SpaceMapAName = "Hall";
    rec.TrajectoryName = "(unassigned)";
    // Another channel has the number: the object stays unnumbered.
    object->SetOutputValue(true, true, 0);
    tChannel* other = Console()->FindChannelID(0x0104);
    // Registers the other channel under this channel's number before the strip is made, so the
    // object cannot get the number while the strip is being bound.
    ExternalChannels().AddChannel(Ch->DataRec.nLogicalChannel, 0, *other, false);
    MeyerHost& h = Make<MeyerHost>();
    h.Frame->InitMeyerSpaceMapData(rec);
    testsupport::SettleChanges();
    EXPECT_EQ(h.Frame->objectNumber, 0);
    EXPECT_EQ(object->OutputValue, 0);
    // Free, it takes the channel's number.
    ExternalChannels().RemoveChannel(Ch->DataRec.nLogicalChannel, *other);
    h.Frame->InitMeyerSpaceMapData(rec);
    testsupport::SettleChanges();
    // The number must reach both the controller and the frame's own copy.
    EXPECT_EQ(object->OutputValue, Ch->DataRec.nLogicalChannel);
    EXPECT_EQ(h.Frame->objectNumber, Ch->DataRec.nLogicalChannel);
}

} // namespace
} // namespace zx::test_ExternalFramesTest
