// The fReverb panels and their graph window, wired as the program is: each program's own ranges,
// the window opening above the panel (by its key or by the console's preference), drags by real
// mouse input on the graph, the filter slider and the sliders reaching the controllers through
// the panel unless the console lock refuses, the time scale per screen, the program's parameter
// block, the window's picture, and the effects rack's graph rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "effects/FXModules.h"
#include "effects/forms/Effects.h"
#include "effects/forms/FXReverbs.h"
#include "effects/forms/ReverbGraphics.h"
#include "effects/forms/ReverbGraphs.h"
#include "foundation/Channel.h"
#include "foundation/Controller.h"
#include "foundation/SessionState.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/TestHex.h"
#include "tests/effects/ProgramPanelsSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ReverbGraphs.h"
#include "ui/Sliders32.h"

namespace zx::test_ReverbPanelsTest {

using namespace zx::effectsformstest;

namespace {

using tSent = std::tuple<uint16_t, uint16_t, int32_t, int32_t>;

class ReverbPanels : public ProgramPanels {
protected:
    void SetUp() override {
        ProgramPanels::SetUp();
        Links.OnNetBroadcastCommand = [this](uint16_t s, uint16_t sub, int32_t i, int32_t v) {
            if (s == 710) Sent.push_back({s, sub, i, v});
        };
    }
    void TearDown() override {
        ControllerSettings().ConsoleLockState = 0;
        ClearFXProgramResources();
        ProgramPanels::TearDown();
    }
    // The panel below strip 1, its surface controls assigned as the strip does when it opens it.
    template <class F> F* Below(const std::string& Preset) {
        F* f = Open<F>(Preset);
        if (f) f->AssignModules();
        Done();
        return f;
    }
    static void Mouse(TControl& C, TMouseAction Action, int32_t X, int32_t Y) {
        SimulateMouse(C, Action, mbLeft, X, Y);
        Done();
    }
    // The mouse presses at (X, Y) of the control, moves by Dx, Dy in Steps and lets go.
    static void MouseDrag(TControl& C, int32_t X, int32_t Y, int32_t Dx, int32_t Dy, int32_t Steps = 5) {
        Mouse(C, TMouseAction::Down, X, Y);
        for (int32_t k = 1; k <= Steps; ++k) Mouse(C, TMouseAction::Move, X + Dx * k / Steps, Y + Dy * k / Steps);
        Mouse(C, TMouseAction::Up, X + Dx, Y + Dy);
    }

    testsupport::tLinkCallsDouble Links;
    std::vector<tSent> Sent;
};

// Each program's rotaries span its own ranges: the designed 0.1 s pre-delay of a hall ends at
// 0.15 s, a cathedral's at 0.5 s; decays from 1 s, 0.4 s or 0.1 s.
TEST_F(ReverbPanels, TheRotariesTakeTheirProgramsOwnRanges) {
    const struct {
        const char* Preset;
        const char* Rotary;
        float Min, Max;
    } cases[] = {
        {"Stage hall", "FXPreDelay", 0, 0.15f},      {"Stage hall", "FXReverbDecay", 1, 10},
        {"Stage hall", "FXHiDampFreq", 2000, 20000}, {"Stage hall", "FXLoPassFreq", 2000, 20000},
        {"Stage hall", "FXHiPassFreq", 32, 2000},    {"Cathedral", "FXPreDelay", 0, 0.5f},
        {"Wood room", "FXReverbDecay", 0.4f, 10},    {"Wood room", "FXLoPassFreq", 500, 20000},
        {"Short Plate", "FXReverbDecay", 0.1f, 3},   {"Non-Linear", "FXPreDelay", 0, 0.8f},
        {"Non-Linear", "FXHiPassFreq", 32, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Preset) + " " + c.Rotary);
        auto* f = Open<TFXfReverbForm>(c.Preset);
        ASSERT_NE(f, nullptr);
        auto* r = dynamic_cast<tRotary32*>(f->FindComponent(c.Rotary));
        ASSERT_NE(r, nullptr);
        EXPECT_FLOAT_EQ(r->CurveMin(), c.Min);
        EXPECT_FLOAT_EQ(r->CurveMax(), c.Max);
        // The range's end is the rotary's end.
        r->TagController->SetFromSurfaceNow(false, c.Max);
        Done();
        EXPECT_EQ(r->Value(), 255);
        Shut(f);
    }
}

// With the preference set, an fReverb panel below a strip opens its window right above it, on
// its screen's record and with its screen's span; the non-linear panels open none.
TEST_F(ReverbPanels, WithThePreferenceAnFReverbPanelOpensItsWindowAboveIt) {
    ReverbGraphicsGlobals().ReverbGraphVisible = true;
    ReverbGraphicsGlobals().ReverbGraphScales[1] = 3.0f;
    const struct {
        const char* Preset;
        bool Window;
    } cases[] = {{"Stage hall", true}, {"Non-Linear", false}, {"Reverse Ambience", false}, {"Vocal Plate", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Preset);
        auto* f = Below<TFXfReverbForm>(c.Preset);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->nWS, 1);
        TReverbGraphicsForm* w = f->GraphicsForm;
        EXPECT_EQ(w != nullptr, c.Window);
        EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphicsForms[1], w);
        if (w) {
            EXPECT_EQ(f->ViewGraphButton->Value(), 1);
            EXPECT_EQ(w->Parent(), f->Parent());
            EXPECT_EQ(w->Left(), f->Left());
            EXPECT_EQ(w->Top(), std::max(0, f->Top() + 2 * w->BorderWidth() - w->Height()));
            EXPECT_EQ(w->Width(), f->Width());
            // The designed 277 and the two every touch window adds: three rack rows.
            EXPECT_EQ(w->Height(), 279);
            // The slider has 256 steps over 1..10 s; the graph takes the screen's span itself.
            EXPECT_NEAR(w->ScaleSlider->CurveValue(), 3.0f, 9.0f / 255);
            ASSERT_NE(w->ReverbGraph, nullptr);
            EXPECT_EQ(w->ReverbGraph->MaxTime, 3000);
            EXPECT_EQ(w->DecayKnob, f->FXReverbDecay);
            EXPECT_EQ(w->HiFilterKnob, f->FXLoPassFreq);
            EXPECT_EQ(w->LoFilterKnob, f->FXHiPassFreq);
        }
        Shut(f);
        EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphicsForms[1], nullptr);
    }
}

// The graph key: on opens the window and sets the preference for every screen and the networked
// consoles; another panel's key on the same screen takes the screen's window over; off closes it
// and clears the preference. The window's own close switches its key off.
TEST_F(ReverbPanels, TheGraphKeyTogglesTheWindowAndThePreferenceEverywhere) {
    auto* first = Loose(Below<TFXfReverbForm>("Stage hall"));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->GraphicsForm, nullptr);
    TouchCentre(*first, *first->ViewGraphButton);
    ASSERT_NE(first->GraphicsForm, nullptr);
    EXPECT_TRUE(ReverbGraphicsGlobals().ReverbGraphVisible);
    EXPECT_EQ(Sent, (std::vector<tSent>{{710, 2, 0, 1}}));

    tChannel* hall2 = AddEffect(2, "Large hall");
    ASSERT_NE(hall2, nullptr);
    auto* second = Loose(dynamic_cast<TFXfReverbForm*>(CreateFXChannelForm(Strip1, *hall2, MakeControlID(1, 0, 0, 8, 0))));
    ASSERT_NE(second, nullptr);
    Done();
    TouchCentre(*second, *second->ViewGraphButton);
    EXPECT_EQ(first->GraphicsForm, nullptr);
    EXPECT_EQ(first->ViewGraphButton->Value(), 0);
    ASSERT_NE(second->GraphicsForm, nullptr);
    EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphicsForms[1], second->GraphicsForm);

    Sent.clear();
    TouchCentre(*second, *second->ViewGraphButton);
    EXPECT_EQ(second->GraphicsForm, nullptr);
    EXPECT_FALSE(ReverbGraphicsGlobals().ReverbGraphVisible);
    EXPECT_EQ(Sent, (std::vector<tSent>{{710, 2, 0, 0}}));

    TouchCentre(*second, *second->ViewGraphButton);
    ASSERT_NE(second->GraphicsForm, nullptr);
    second->GraphicsForm->Close();
    Done();
    EXPECT_EQ(second->GraphicsForm, nullptr);
    EXPECT_EQ(second->ViewGraphButton->Value(), 0);
    Shut(second);
    Shut(first);
}

// The graph's handles dragged by the mouse: the pre-delay a raw step per pixel, the decay by the
// span's milliseconds per pixel, both through the panel to their controllers; with the FX
// module secured under live security the controllers keep their values.
TEST_F(ReverbPanels, HandleDragsReachThePreDelayAndDecayUnlessTheLockRefuses) {
    const struct {
        uint8_t Lock;
        bool Reached;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.Lock});
        auto* f = Loose(Below<TFXfReverbForm>("Stage hall"));
        ASSERT_NE(f, nullptr);
        f->CreateGraphicsForm();
        TReverbGraphicsForm* w = f->GraphicsForm;
        ASSERT_NE(w, nullptr);
        tController* pre = Ctl(15);
        tController* decay = Ctl(18);
        pre->SetFromSurfaceNow(false, 0);
        decay->SetFromSurfaceNow(false, 2);
        Done();
        const int32_t preRaw = f->FXPreDelay->Value();
        const float decayBefore = decay->OutputValue;
        ControllerSettings().ConsoleLockState = c.Lock;
        FX->DataRec.SetSecureModule(kModFX, c.Lock != 0);
        // Pre-delay 0: its handle at the graph's left.
        MouseDrag(*w->ReverbGraph, 4, 20, 20, 0);
        // A 2 s decay's handle lies well right of the pre-delay's.
        MouseDrag(*w->ReverbGraph, 200, 100, 30, 0);
        ControllerSettings().ConsoleLockState = 0;
        FX->DataRec.SetSecureModule(kModFX, false);
        if (c.Reached) {
            EXPECT_EQ(f->FXPreDelay->Value(), preRaw + 20);
            EXPECT_FLOAT_EQ(pre->OutputValue, f->FXPreDelay->CurveValue());
            EXPECT_GT(decay->OutputValue, decayBefore + 0.2f);
            EXPECT_FLOAT_EQ(w->ReverbGraph->Curve->DecayTime, decay->OutputValue);
        } else {
            EXPECT_FLOAT_EQ(pre->OutputValue, 0.0f);
            EXPECT_FLOAT_EQ(decay->OutputValue, decayBefore);
        }
        Shut(f);
    }
}

// On a 10 s span over the 591-pixel view a pixel is 16 ms: near the top of the decay rotary a
// step is longer, so single pixels add up until they move the decay by a step. A touch the
// window's controls do not take forgets the pixels gathered.
TEST_F(ReverbPanels, DecayPixelsAddUpUntilTheyMoveTheRotaryByAStep) {
    ReverbGraphicsGlobals().ReverbGraphScales[1] = 10.0f;
    auto* f = Loose(Below<TFXfReverbForm>("Stage hall"));
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    TReverbGraphicsForm* w = f->GraphicsForm;
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ReverbGraph->Curve->ViewWidth, 591);
    tController* decay = Ctl(18);
    decay->SetFromSurfaceNow(false, 9);
    Done();
    const float before = decay->OutputValue;
    tReverbGraph& g = *w->ReverbGraph;
    Mouse(g, TMouseAction::Down, 400, 100);
    ASSERT_EQ(g.TouchedIndex, 0);
    Mouse(g, TMouseAction::Move, 401, 100);
    EXPECT_EQ(w->DecayDragAccumulator, 1);
    EXPECT_FLOAT_EQ(decay->OutputValue, before);
    int32_t pixels = 1;
    while (decay->OutputValue == before && pixels < 20) Mouse(g, TMouseAction::Move, 400 + ++pixels, 100);
    EXPECT_GT(pixels, 1);
    EXPECT_LT(pixels, 20);
    EXPECT_GT(decay->OutputValue, before);
    EXPECT_EQ(w->DecayDragAccumulator, 0);
    Mouse(g, TMouseAction::Move, 400 + ++pixels, 100);
    Mouse(g, TMouseAction::Up, 400 + pixels, 100);
    EXPECT_EQ(w->DecayDragAccumulator, 1);
    // Down and up where no control is.
    const TPoint empty{w->ReverbFilterBevel->Left() + 30, 5};
    SimulateTouch(*w, TTouchAction::Down, empty.X, empty.Y);
    SimulateTouch(*w, TTouchAction::Up, empty.X, empty.Y);
    Done();
    EXPECT_EQ(w->DecayDragAccumulator, 0);
    Shut(f);
}

// The filter knobs (upwards raises), the dry/wet and early-reflection sliders dragged by the
// mouse reach the high-pass, low-pass, mix and early-reflection controllers through the panel.
TEST_F(ReverbPanels, FilterKnobsAndSlidersReachTheirControllers) {
    auto* f = Loose(Below<TFXfReverbForm>("Stage hall"));
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    TReverbGraphicsForm* w = f->GraphicsForm;
    ASSERT_NE(w, nullptr);
    Ctl(20, 1)->SetFromSurfaceNow(false, 100);
    Ctl(20, 0)->SetFromSurfaceNow(false, 5000);
    Ctl(1)->SetFromSurfaceNow(false, 50);
    Ctl(46)->SetFromSurfaceNow(false, -20);
    Done();
    tFilterSlider& slider = *w->ReverbFilter;
    const int32_t half = slider.ControlPointWidth / 2;
    struct tCase {
        const char* What;
        tController* Controller;
        TControl* Control;
        int32_t X, Y, Dx, Dy;
    };
    const int32_t knob0 = slider.ValuePositions[0] + half, knob1 = slider.ValuePositions[1] + half;
    const tCase cases[] = {
        {"high-pass knob", Ctl(20, 1), &slider, 5, knob0, 0, -15},
        {"low-pass knob", Ctl(20, 0), &slider, 5, knob1, 0, -15},
        {"dry/wet", Ctl(1), w->DryWetSlider, w->DryWetSlider->rKnob.Left + 3, 12, 25, 0},
        {"early reflections", Ctl(46), w->ERSlider, 10, w->ERSlider->rKnob.Top + 3, 0, -25},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        const float before = c.Controller->OutputValue;
        MouseDrag(*c.Control, c.X, c.Y, c.Dx, c.Dy);
        EXPECT_GT(c.Controller->OutputValue, before);
    }
    // The graph follows the filters; the readouts stand at their knobs.
    EXPECT_FLOAT_EQ(w->ReverbGraph->HPFilter, Ctl(20, 1)->OutputValue);
    EXPECT_FLOAT_EQ(w->ReverbGraph->LPFilter, Ctl(20, 0)->OutputValue);
    EXPECT_EQ(w->LoFilterFreqReadout->Top(), slider.Top() + slider.ValuePositions[0]);
    EXPECT_EQ(w->HiFilterFreqReadout->Top(), slider.Top() + slider.ValuePositions[1]);
    Shut(f);
}

// A finger on the window slides the handles and the filter knobs as the mouse does: the window
// hands the slides on to the graph and the filter slider.
TEST_F(ReverbPanels, FingerSlidesOnTheWindowMoveTheHandlesAndKnobs) {
    auto* f = Below<TFXfReverbForm>("Stage hall");
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    TReverbGraphicsForm* w = f->GraphicsForm;
    ASSERT_NE(w, nullptr);
    w->SetParent(nullptr);
    w->Show();
    Ctl(15)->SetFromSurfaceNow(false, 0);
    Ctl(20, 1)->SetFromSurfaceNow(false, 100);
    Done();
    const int32_t preRaw = f->FXPreDelay->Value();
    const float highPass = Ctl(20, 1)->OutputValue;
    auto slide = [&](int32_t X, int32_t Y, int32_t Dx, int32_t Dy) {
        SimulateTouch(*w, TTouchAction::Down, X, Y);
        for (int32_t k = 1; k <= 4; ++k) SimulateTouch(*w, TTouchAction::Move, X + Dx * k / 4, Y + Dy * k / 4);
        SimulateTouch(*w, TTouchAction::Up, X + Dx, Y + Dy);
        Done();
    };
    // The pre-delay handle at the graph's left, in the window's co-ordinates.
    slide(w->ReverbGraphPanel->Left() + 4, w->ReverbGraphPanel->Top() + 20, 12, 0);
    EXPECT_EQ(f->FXPreDelay->Value(), preRaw + 12);
    const tFilterSlider& slider = *w->ReverbFilter;
    slide(slider.Left() + 5, slider.Top() + slider.ValuePositions[0] + slider.ControlPointWidth / 2, 0, -12);
    EXPECT_GT(Ctl(20, 1)->OutputValue, highPass);
    Shut(f);
}

// The readouts beside the filter knobs: kHz with a "k", Hz plain.
TEST_F(ReverbPanels, TheFilterReadoutsShowKiloHertzWithAK) {
    auto* f = Below<TFXfReverbForm>("Stage hall");
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    ASSERT_NE(f->GraphicsForm, nullptr);
    const struct {
        uint8_t Band;
        float Hz;
        const char* Text;
    } cases[] = {{0, 5000, "5.00k"}, {1, 250, "250"}, {0, 12800, "12.8k"}, {1, 64.7f, "64.7"}};
    for (const auto& c : cases) {
        Ctl(20, c.Band)->SetFromSurfaceNow(false, c.Hz);
        Done();
        const tPXLabel32* r = c.Band == 0 ? f->GraphicsForm->HiFilterFreqReadout : f->GraphicsForm->LoFilterFreqReadout;
        EXPECT_EQ(r->Caption(), c.Text) << c.Hz;
    }
    Shut(f);
}

// The scale slider dragged by the mouse sets the graph's span and the screen's scale, passed on to
// the networked consoles; the next window on that screen opens with it.
TEST_F(ReverbPanels, TheScaleSliderSetsTheSpanOfItsScreen) {
    auto* f = Loose(Below<TFXfReverbForm>("Stage hall"));
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    TReverbGraphicsForm* w = f->GraphicsForm;
    ASSERT_NE(w, nullptr);
    Sent.clear();
    MouseDrag(*w->ScaleSlider, w->ScaleSlider->rKnob.Left + 3, 12, -85, 0);
    const float seconds = w->ScaleSlider->CurveValue();
    EXPECT_LT(seconds, 3.0f);
    EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphScales[1], seconds);
    EXPECT_EQ(ReverbGraphicsGlobals().ReverbGraphScales[0], 5.0f);
    EXPECT_EQ(w->ReverbGraph->MaxTime, std::lround(seconds * 1000));
    ASSERT_FALSE(Sent.empty());
    EXPECT_EQ(Sent.back(), (tSent{710, 3, 1, std::bit_cast<int32_t>(seconds)}));
    f->CloseGraphicsForm();
    f->CreateGraphicsForm();
    ASSERT_NE(f->GraphicsForm, nullptr);
    EXPECT_FLOAT_EQ(f->GraphicsForm->ScaleSlider->CurveValue(), seconds);
    Shut(f);
}

// The program's parameter block, written out by hand (key: parameter, 0, band, signal): a tap
// level (parameter 30, band 1, signal 0) of 1.0 and a tap time (31, 1, 0) of 0.05 s, then the
// zero key.
TEST_F(ReverbPanels, TheProgramsParameterBlockReachesTheGraph) {
    SetFXProgramResource(20151, ::Hex("1E 00 01 00 00 00 80 3F"
                                                 "1F 00 01 00 CD CC 4C 3D"
                                                 "00 00 00 00 00 00 00 00"));
    auto* f = Below<TFXfReverbForm>("Stage hall");
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    ASSERT_NE(f->GraphicsForm, nullptr);
    const tReverbGraph& g = *f->GraphicsForm->ReverbGraph;
    ASSERT_NE(g.Parameters, nullptr);
    EXPECT_EQ(g.Parameters->Count(), 2);
    ASSERT_NE(g.Parameters->FindParameter(0, 31, 1), nullptr);
    EXPECT_FLOAT_EQ(g.Parameters->FindParameter(0, 31, 1)->FloatValue(), 0.05f);
    Shut(f);
    // Without a block the graph has no list.
    ClearFXProgramResources();
    f = Below<TFXfReverbForm>("Stage hall");
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    EXPECT_EQ(f->GraphicsForm->ReverbGraph->Parameters, nullptr);
    Shut(f);
}

// On the wide consoles the graph fills the room between the early-reflection slider and the
// filter slider, which stands at the outer bevel's right edge with its readouts beside it; the
// dry/wet group moves to the right edge. The single-screen console's window is 2 pixels lower.
TEST_F(ReverbPanels, OnTheWideConsolesTheGraphFillsTheWindow) {
    const int32_t type = Session().ConsoleType;
    const struct {
        int32_t Type, Height;
    } cases[] = {{26, 279}, {27, 277}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        Session().ConsoleType = c.Type;
        auto* f = Below<TFXfReverbForm>("Stage hall");
        ASSERT_NE(f, nullptr);
        f->CreateGraphicsForm();
        TReverbGraphicsForm* w = f->GraphicsForm;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Height(), c.Height);
        const TRect outer = w->tPXBevel321->BoundsRect(), filter = w->ReverbFilterBevel->BoundsRect();
        EXPECT_EQ(outer.Right, w->Width() - 2);
        EXPECT_EQ(filter.Width(), 36);
        EXPECT_EQ(filter.Right, outer.Right - w->HiFilterFreqReadout->Width());
        EXPECT_EQ(w->HiFilterFreqReadout->Left(), filter.Right - 2);
        EXPECT_EQ(w->LoFilterFreqReadout->Left(), filter.Right - 2);
        EXPECT_EQ(w->ReverbGraphPanel->Left(), w->ERSlider->Left() + w->ERSlider->Width());
        EXPECT_EQ(w->ReverbGraphPanel->Left() + w->ReverbGraphPanel->Width(), filter.Left);
        EXPECT_EQ(w->ReverbGraph->Width(), w->ReverbGraphPanel->Width());
        EXPECT_EQ(w->WetLabel->Left() + w->WetLabel->Width(), outer.Right - 4);
        EXPECT_EQ(w->DryLabel->Left(), w->tPXBevel323->Left());
        EXPECT_EQ(w->DryWetSlider->Left(), w->DryLabel->Left() + w->DryLabel->Width());
        EXPECT_EQ(w->HzLabel->Left(), filter.Left);
        Shut(f);
    }
    Session().ConsoleType = type;
}

// The window drawn over a hall with a 1 s pre-delay-free decay of 2.9 s on a 5 s span.
TEST_F(ReverbPanels, TheGraphWindowAsItsPicture) {
    auto* f = Below<TFXfReverbForm>("Large hall");
    ASSERT_NE(f, nullptr);
    f->CreateGraphicsForm();
    TReverbGraphicsForm* w = f->GraphicsForm;
    ASSERT_NE(w, nullptr);
    Ctl(15)->SetFromSurfaceNow(false, 0.1f);
    Ctl(20, 1)->SetFromSurfaceNow(false, 120);
    Done();
    w->SetParent(nullptr);
    w->Show();
    w->Invalidate();
    const TBitmap32 picture = w->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::EffectsPicturesFolder() + "ReverbGraphicsForm.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EFFECTS_PICTURES");
    Shut(f);
}

// In the rack a reverb panel's graph key opens the window in three rack rows above it: the
// panels below move down three rows, fillers stand beside the graph rows; off closes the window
// and everything moves back.
TEST_F(ReverbPanels, TheRacksGraphRowsOpenTheWindowAboveThePanel) {
    AddEffect(1, "Simple delay");
    AddEffect(2, "Stage hall");
    AddEffect(3, "Wide String chorus");
    TEffectsForm* rack = OpenRack();
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->FXForms.size(), 3u);
    auto* hall = dynamic_cast<TFXfReverbForm*>(rack->FXForms[1]);
    ASSERT_NE(hall, nullptr);
    const int32_t h = rack->LeftRackSupport->Height();
    const size_t supports = rack->RackSupports.size();
    ASSERT_EQ(hall->Top(), h);

    TouchCentre(*rack, *hall->ViewGraphButton);
    ASSERT_EQ(rack->FXForms.size(), 3u);
    EXPECT_TRUE(GlobalTapTempoState().GraphRows.test(size_t(hall->Channel->ChannelNumber())));
    ASSERT_NE(hall->GraphicsForm, nullptr);
    EXPECT_EQ(hall->GraphicsForm->Parent(), rack->RackPanel);
    EXPECT_EQ(hall->Top(), 4 * h);
    EXPECT_EQ(rack->FXForms[2]->Top(), 5 * h);
    EXPECT_EQ(hall->GraphicsForm->Top(), 4 * h + 2 * hall->GraphicsForm->BorderWidth() - hall->GraphicsForm->Height());
    ASSERT_EQ(rack->RackSupports.size(), supports + 2);
    int32_t fillers = 0;
    for (const tIndicator32* s : rack->RackSupports)
        if (dynamic_cast<const tPXBevel32*>(s)) {
            ++fillers;
            EXPECT_EQ(s->Top(), h);
            EXPECT_EQ(s->Height(), 3 * h + 1);
        }
    EXPECT_EQ(fillers, 2);
    // The rack's panels are on the touch-turn encoder: a decay change reaches the graph that way.
    Console()->FindChannelID(FXID(2))->FindController(kModFX, 0, 18)->SetFromSurfaceNow(false, 4);
    Done();
    EXPECT_FLOAT_EQ(hall->GraphicsForm->ReverbGraph->Curve->DecayTime, hall->FXReverbDecay->CurveValue());
    EXPECT_NEAR(hall->GraphicsForm->ReverbGraph->Curve->DecayTime, 4.0f, 0.05f);

    TouchCentre(*rack, *hall->ViewGraphButton);
    EXPECT_FALSE(GlobalTapTempoState().GraphRows.test(size_t(hall->Channel->ChannelNumber())));
    EXPECT_EQ(hall->GraphicsForm, nullptr);
    EXPECT_EQ(hall->Top(), h);
    EXPECT_EQ(rack->FXForms[2]->Top(), 2 * h);
    EXPECT_EQ(rack->RackSupports.size(), supports);
}

// A graph opened in rack row 5 pushes the panels below it three rows down and scrolls the rack so
// that the graph rows start at the top of the view.
TEST_F(ReverbPanels, AGraphOpenedLowInTheRackScrollsItToTheTop) {
    for (uint8_t k = 1; k <= 5; ++k) AddEffect(k, "Simple delay");
    AddEffect(6, "Stage hall");
    // Enough rows below for the view to start at row 5.
    for (uint8_t k = 7; k <= 9; ++k) AddEffect(k, "Wide String chorus");
    TEffectsForm* rack = OpenRack();
    ASSERT_NE(rack, nullptr);
    ASSERT_EQ(rack->FXForms.size(), 9u);
    auto* hall = dynamic_cast<TFXfReverbForm*>(rack->FXForms[5]);
    ASSERT_NE(hall, nullptr);
    const int32_t h = rack->LeftRackSupport->Height();
    ASSERT_EQ(hall->Top(), 5 * h);
    TouchCentre(*rack, *hall->ViewGraphButton);
    ASSERT_NE(hall->GraphicsForm, nullptr);
    EXPECT_EQ(rack->ScrollIndex, 5);
    EXPECT_EQ(rack->Scroller->Value(), 5);
    // Rows 5..7 hold the graph, the hall is in row 8 and the chorus in row 9, seen from row 5.
    EXPECT_EQ(hall->Top(), 3 * h);
    EXPECT_EQ(rack->FXForms[6]->Top(), 4 * h);
    EXPECT_EQ(hall->GraphicsForm->Top(), 3 * h + 2 * hall->GraphicsForm->BorderWidth() - hall->GraphicsForm->Height());
    EXPECT_EQ(rack->FXForms[0]->Top(), -5 * h);
}

} // namespace

} // namespace zx::test_ReverbPanelsTest
