// The output, talk-to-direct and surround-pan frames in a strip bound to a loaded session's
// channels, wired as the program is: the output frame's meters for each stereo mode (created,
// kept, freed and placed, six legs at most), its controls' bindings and pictures, a finger on
// the talk section's knob and key, and the panner's curve and colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "channel_forms/forms/OutputFrame.h"
#include "channel_forms/forms/SurroundPanFrame.h"
#include "channel_forms/forms/TalkDirectFrame.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "tests/channel_forms/StripFrameSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/Indicators32.h"
#include "ui/MeterScales.h"
#include "ui/Meters32.h"
#include "ui/Sliders32.h"

namespace zx::test_OutputFrameTest {

using namespace zx::mainunittest;

namespace {

// Loads a session once per test and looks up the two channels by ID. Frames are shown through host
// forms, which the fixture records and frees itself.
class SectionFrames : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("show.ses", 14));
        ASSERT_NE(Console(), nullptr);
        Mono = Console()->FindChannelID(0x0100);
        Stereo = Console()->FindChannelID(0x0108);
        // A fatal failure inside SetUp makes gtest skip the test body, so the tests use Mono and
        // Stereo without checking them for null.
        ASSERT_TRUE(Mono && Stereo);
    }
    // Builds a host form around one frame type T, gives it a size and shows it. The pointer goes
    // into Hosts, so a test must not free the form itself.
    template <class T> testsupport::TFrameHostForm<T>* Host(int32_t Width, int32_t Height) {
        auto* h = CreateForm<testsupport::TFrameHostForm<T>>(Form);
        h->SetBounds(0, 0, Width, Height);
        h->Show();
        Hosts.push_back(h);
        return h;
    }
    void TearDown() override {
        // The hosts were created on Form, so they go before the base fixture tears its own part
        // down.
        for (TChannelForm* h : Hosts) h->Free();
        MainFormFixture::TearDown();
    }
    tChannel *Mono = nullptr, *Stereo = nullptr;
    std::vector<TChannelForm*> Hosts;
};

TEST_F(SectionFrames, TheOutputFramesMetersFollowEachStereoModeAndAreFreedOnlyForAnotherWidth) {
    auto* host = Host<TOutputFrame>(153, 274);
    TOutputFrame& f = *host->Frame;
    host->SetChannel(Stereo);
    // The panel makes the scales beside the mono meters.
    f.SendMeterScale = CreateMeterScale(f.MonoSendMeter, false);
    f.ReturnMeterScale = CreateMeterScale(f.MonoReturnMeter, false);
    ASSERT_TRUE(f.SendMeterScale && f.ReturnMeterScale);
    struct tStep {
        uint8_t Mode;
        // The width also tells which design meter serves as leg 0: 5 for the mono pair, 4 for the
        // surround pair.
        int32_t Width;
        std::vector<int32_t> Lefts;   // send meters by index, in the frame; the return ones 74 further
        int32_t ScaleLeft;            // -1 hidden
        int32_t Existing;             // meters of each list that exist
    };
    // Mono, 5.1, stereo, 5.1, then the modes the frame has no layout of, and LCR and LCRS.
    const tStep steps[] = {
        {1, 5, {7}, 12, 1},
        {6, 4, {4, 13, 8, 22, 26, 17}, -1, 6},
        {2, 5, {7, 13}, 18, 2},
        {6, 4, {4, 13, 8, 22, 26, 17}, -1, 6},
        {8, 4, {4, 13, 8, 22, 26, 17}, -1, 6},
        {7, 4, {4, 13, 8, 22, 26, 17}, -1, 6},
        {5, 4, {4, 13, 8, 22, 26}, -1, 6},
        {3, 5, {5, 11, 17}, 22, 3},
        {4, 5, {5, 18, 11, 24}, -1, 4},
    };
    // One frame goes through the steps in order, so what a step keeps or frees depends on the step
    // before it. From mode 3 to 4 the width stays 5: legs 1 and 2 are kept and leg 3 is new.
    for (const tStep& s : steps) {
        SCOPED_TRACE(int(s.Mode));
        // Meter may point to a freed object after the mode change, so it is only compared, never
        // followed. Alive tells whether the object still exists, and Width is copied while it can
        // still be read.
        struct tBefore {
            tVMeter32* Meter;
            std::weak_ptr<bool> Alive;
            int32_t Width;
        };
        std::vector<tBefore> before;
        // Taken before SetStereoMode. Empty slots are stored too, so that an index in before means
        // the same leg as in SendMeters.
        for (tVMeter32* m : f.SendMeters) before.push_back({m, m ? m->AliveToken() : std::weak_ptr<bool>(), m ? m->Width() : 0});
        f.SetStereoMode(s.Mode);
        EXPECT_EQ(f.StereoMode, s.Mode);
        // Leg 0 is not made at run time: the slot switches between two design meters, and the one
        // not in use is hidden. That is why the check for freed meters further down starts at
        // index 1.
        EXPECT_EQ(f.SendMeters[0], s.Width == 4 ? f.SurroundSendMeter : f.MonoSendMeter);
        EXPECT_EQ(f.ReturnMeters[0], s.Width == 4 ? f.SurroundReturnMeter : f.MonoReturnMeter);
        EXPECT_EQ(f.MonoSendMeter->Visible(), s.Width == 5);
        EXPECT_EQ(f.SurroundReturnMeter->Visible(), s.Width == 4);
        int32_t existing = 0;
        for (size_t i = 0; i < f.SendMeters.size(); ++i) {
            tVMeter32* send = f.SendMeters[i];
            tVMeter32* ret = f.ReturnMeters[i];
            // The send and return lists must have the same slots filled. The check is fatal
            // because ret is used below after only send is tested.
            ASSERT_EQ(send == nullptr, ret == nullptr) << i;
            if (!send) continue;
            ++existing;
            EXPECT_EQ(send->Width(), s.Width) << i;
            EXPECT_EQ(ret->Width(), s.Width) << i;
            // A meter can exist and still be hidden. Mode 5 has five places but six meters, so
            // index 5 must be there and invisible.
            const bool shown = i < s.Lefts.size();
            EXPECT_EQ(send->Visible(), shown) << i;
            EXPECT_EQ(ret->Visible(), shown) << i;
            if (!shown) continue;
            EXPECT_EQ(send->Left(), s.Lefts[i]) << i;
            EXPECT_EQ(ret->Left(), s.Lefts[i] + 74) << i;
            EXPECT_EQ(send->Height(), 45) << i;
        }
        EXPECT_EQ(existing, s.Existing);
        // A run-time meter of the same width is kept; one of another width is gone for good.
        for (size_t i = 1; i < before.size(); ++i) {
            if (!before[i].Meter) continue;
            // From mode 6 to 2 the width goes from 4 to 5, so the five run-time meters expire;
            // from 6 to 8 it stays 4 and they live on.
            const bool kept = before[i].Width == s.Width;
            EXPECT_EQ(before[i].Alive.expired(), !kept) << i;
            if (kept) {
                EXPECT_EQ(f.SendMeters[i], before[i].Meter) << i;
            }
        }
        EXPECT_EQ(f.SendMeterScale->Visible(), s.ScaleLeft >= 0);
        EXPECT_EQ(f.ReturnMeterScale->Visible(), s.ScaleLeft >= 0);
        if (s.ScaleLeft >= 0) {
            // The scale starts where the rightmost send meter ends: 7 + 5 = 12 in mono, 13 + 5 =
            // 18 in stereo, 17 + 5 = 22 in mode 3.
            EXPECT_EQ(f.SendMeterScale->Left(), s.ScaleLeft);
            EXPECT_EQ(f.ReturnMeterScale->Left(), s.ScaleLeft + 74);
        }
    }
}

TEST_F(SectionFrames, TheOutputFrameShowsItsDesignAndItsStripBindsItsControls) {
    auto* host = Host<TOutputFrame>(153, 274);
    TOutputFrame& f = *host->Frame;
    // Read before a channel is set, so this is the value the design gives.
    EXPECT_EQ(f.InsertPositionButton->Value(), 1);
    host->SetChannel(Stereo);
    struct tCase {
        tIndicator32* Control;
        // The parameter number is in the low byte and the module in the next one. The shift binds
        // tighter than the bar, so 128 | 8 << 8 is 0x0880.
        uint32_t Header;
        bool Visible;
        const char* Caption;
    };
    const tCase cases[] = {
        {f.ListenSafeButton, 128 | 8 << 8, true, "listen safe"},
        {f.PadButton, 144 | 8 << 8, false, "-10dB"},
        {f.InsertPositionButton, 225 | 8 << 8, false, "post-fader|pre-fader|pre-fader|pre-dynamics|pre-EQ|pre-processing"},
        {f.PostFadeInsertButton, 225 | 12 << 8, false, "post-fader insert"},
        {f.DirectRoundButton, 61 | 14 << 8, true, ""},
        {f.PrePostButton, 62 | 14 << 8, true, ""},
        {f.ReturnTrim, 1 | 8 << 8, false, ""},
        {f.SendRouteLabel, 0, true, "none"},
        {f.FXPresetsButton, 0, true, "     presets"},
        {f.ChannelUpButton33, 0, false, "^"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Control->Name());
        EXPECT_EQ(c.Control->MessageHeader, c.Header);
        EXPECT_EQ(c.Control->Visible(), c.Visible);
        // An empty caption in the table means that the caption is not checked, not that it must be
        // empty.
        if (*c.Caption) {
            EXPECT_EQ(c.Control->Caption(), c.Caption);
        }
        // A control with header 0 must have no controller at all.
        EXPECT_EQ(c.Control->TagController, c.Header ? host->GetMessageHeaderController(c.Header) : nullptr);
    }
    EXPECT_EQ(f.SendGain, f.SendGainTrim);
    EXPECT_EQ(f.SelectInsertBButton->HelpContext, 2);
    // The return gain's curve: -20 dB at the bottom, unity at 63 and 64, +60 at the top.
    EXPECT_FLOAT_EQ(f.ReturnGain->FindCurveValue(0), -20);
    EXPECT_FLOAT_EQ(f.ReturnGain->FindCurveValue(64), 0);
    EXPECT_NEAR(f.ReturnGain->FindCurveValue(255), 60, 0.001);
    EXPECT_FLOAT_EQ(f.ReturnTrim->FindCurveValue(65), 0);
    // One picture for each meter width: mode 2 uses the meters 5 wide, mode 6 those 4 wide.
    for (uint8_t mode : {2, 6}) {
        f.SetStereoMode(mode);
        testsupport::ExpectFramePicture(f, "output_mode" + std::to_string(mode));
    }
}

TEST_F(SectionFrames, AFingerOnTheTalkSectionReachesItsControllers) {
    auto* host = Host<TTalkDirectFrame>(85, 43);
    TTalkDirectFrame& f = *host->Frame;
    host->SetChannel(Mono);
    tController* talk = host->GetMessageHeaderController(31 | 12 << 8);
    tController* dim = host->GetMessageHeaderController(32 | 12 << 8);
    ASSERT_TRUE(talk && dim);
    EXPECT_EQ(f.TalkToDirectButton->TagController, talk);
    EXPECT_EQ(f.TalkDirectGain->TagController, dim);
    // The test itself passes the controls' changes on to the host's ControllerChange.
    f.TalkToDirectButton->OnChange = [host](TObject* S) { host->ControllerChange(S); };
    f.TalkDirectGain->OnChange = [host](TObject* S) { host->ControllerChange(S); };
    testsupport::ExpectFramePicture(f, "talk_direct");
    // Up and left of the knob, outside it, a finger still takes it: the touch area reaches the
    // frame's top-left corner.
    const int32_t before = f.TalkDirectGain->Value();
    // The finger goes 12 pixels up at the same x.
    SimulateTouch(*host, TTouchAction::Down, 46, 16);
    SimulateTouch(*host, TTouchAction::Move, 46, 4);
    SimulateTouch(*host, TTouchAction::Up, 46, 4);
    testsupport::SettleChanges();
    EXPECT_NE(f.TalkDirectGain->Value(), before);
    // The controller carries the value after the knob's curve, not the raw position.
    EXPECT_FLOAT_EQ(dim->OutputValue, f.TalkDirectGain->CurveValue());
    // The talk key lies inside the knob's touch area and still takes its own taps: on, off.
    ASSERT_EQ(talk->OutputValue, 0);
    // The key toggles, so the same tap must give 1 the first time and 0 the second.
    for (float expected : {1.0f, 0.0f}) {
        SimulateTouch(*host, TTouchAction::Down, 20, 28);
        SimulateTouch(*host, TTouchAction::Up, 20, 28);
        testsupport::SettleChanges();
        EXPECT_EQ(talk->OutputValue, expected);
    }
    EXPECT_NE(f.TalkDirectGain->Value(), before);
}

TEST_F(SectionFrames, TheSurroundPannerShowsItsStripWidthWithThePanCurveAndItsColours) {
    auto* host = Host<TSurroundPanFrame>(140, 76);
    TSurroundPanFrame& f = *host->Frame;
    host->SetChannel(Stereo);
    // The host is 140 wide, but the frame must keep its own 85.
    EXPECT_EQ(f.Width(), 85);
    EXPECT_EQ(f.HelpContext, 13);
    EXPECT_FLOAT_EQ(f.Joystick->FindCurveValue(0), -1);
    // Zero must fall exactly on 127. A straight line from -1 at 0 to 1 at 255 would give about
    // -0.004 there and fail.
    EXPECT_FLOAT_EQ(f.Joystick->FindCurveValue(127), 0);
    EXPECT_FLOAT_EQ(f.Joystick->FindCurveValue(255), 1);
    EXPECT_EQ(f.Joystick->MessageHeader, 35u | 13 << 8);
    EXPECT_EQ(f.PanFBSlider->MessageHeader, 22u | 13 << 8);
    EXPECT_FALSE(f.PanFBSlider->Visible());
    EXPECT_EQ(f.AssignedColour, f.PanFBReadout->Color());
    EXPECT_EQ(f.PanReadout->Color(), f.AssignedColour);
    EXPECT_EQ(f.SubRouteButton->Caption(), "LFE");
    // The casts give the list's elements one common type, without which the loop could not deduce
    // it.
    for (tIndicator32* c : {static_cast<tIndicator32*>(f.Joystick), static_cast<tIndicator32*>(f.LCRBlend),
                            static_cast<tIndicator32*>(f.SubLevel)})
        EXPECT_EQ(c->TagController, host->GetMessageHeaderController(c->MessageHeader)) << c->Name();
    testsupport::ExpectFramePicture(f, "surround_pan");
}

} // namespace
} // namespace zx::test_OutputFrameTest
