// Frames inside touch forms: touches passed on to the form, the fader strip and the layer form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MessageProc.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/FaderFrame.h"
#include "ui/SurfaceLayerUnit.h"
#include "ui/TouchFram.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TouchFramesTest {

using namespace zx;
using namespace zx::testing;

namespace {

// A touch form with a button of its own and the same button inside a frame.
class FramedPanel : public TTouchForm {
public:
    explicit FramedPanel(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("FramedPanel");
        SetBounds(300, 200, 420, 300);
        SetTitle("Framed");
        Direct = AddButton(this, this, 20, 60);
        Frame = Make<TTouchFrame>(this);
        Frame->SetParent(this);
        Frame->SetBounds(150, 60, 200, 150);
        Inner = AddButton(Frame, Frame, 30, 40);
        Slider = Make<tVSlider32>(Frame);
        Slider->SetParent(Frame);
        Slider->SetBounds(150, 10, 33, 120);
        Slider->TouchRect = Slider->BoundsRect();
    }
    static tPXButton32* AddButton(TComponent* Owner, TWinControl* Parent, int32_t L, int32_t T) {
        auto* b = Make<tPXButton32>(Owner);
        b->SetParent(Parent);
        b->SetBounds(L, T, 80, 40);
        b->TouchRect = b->BoundsRect();
        b->SetLatching(true);
        return b;
    }
    tPXButton32* Direct;
    TTouchFrame* Frame;
    tPXButton32* Inner;
    tVSlider32* Slider;
};

class TouchFrames : public TouchFixture {};

TEST_F(TouchFrames, ATouchOnAFrameReachesItsControlAsATouchOnTheFormWould) {
    auto* f = CreateForm<FramedPanel>(Main);
    f->Show();
    TouchCounts direct, inner;
    direct.Bind(*f->Direct);
    inner.Bind(*f->Inner);
    // Real touches at the buttons' places: the one inside the frame goes through the frame's
    // window, which passes them to the form.
    for (int round = 1; round <= 2; ++round) {
        TapControl(*f, *f->Direct);
        Tap(*f, f->Frame->Left() + Centre(*f->Inner).X, f->Frame->Top() + Centre(*f->Inner).Y);
        EXPECT_EQ(f->Direct->Value(), round % 2);
        EXPECT_EQ(f->Inner->Value(), f->Direct->Value());
        EXPECT_EQ(inner.Touch, direct.Touch);
        EXPECT_EQ(inner.Release, direct.Release);
        EXPECT_EQ(inner.Change, direct.Change);
        EXPECT_EQ(inner.Touch, round);
    }
    // A slide inside the frame moves the slider by the finger's travel.
    const int32_t x = f->Frame->Left() + f->Slider->Left() + 16;
    const int32_t y = f->Frame->Top() + f->Slider->Top() + f->Slider->rKnob.Top + 5;
    SimulateTouch(*f, TTouchAction::Down, x, y);
    SimulateTouch(*f, TTouchAction::Move, x, y - 30);
    SimulateTouch(*f, TTouchAction::Up, x, y - 30);
    EXPECT_EQ(f->Slider->Value(), 30);
    // The frame never takes activation from a touch.
    EXPECT_EQ(f->Frame->Perform(WM_POINTERACTIVATE, 0, 0), PA_NOACTIVATE);
    f->Free();
}

// Frames made without a form.
class LooseFrames : public ::testing::Test {
protected:
    void SetUp() override { Application().Initialize(); }
};

TEST_F(LooseFrames, AFrameWithoutAParentPassesNothing) {
    auto frame = MakeOwned<TTouchFrame>(nullptr);
    EXPECT_EQ(frame->Perform(WM_POINTERDOWN, 1, 0), 0);
    EXPECT_EQ(frame->Width(), 320);
    EXPECT_EQ(frame->Height(), 240);
}

// The layer form passes pointer messages to its parent unchanged and says so each time.
TEST_F(TouchFrames, TheSurfaceLayerPassesPointerMessagesToItsParent) {
    std::vector<std::string> said;
    TMessageProcedure old = SetMessageProc([&](const std::string& s) { said.push_back(s); });
    std::vector<TMessage> got;
    for (uint32_t msg : {WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP})
        Main->SetMessageHandler(msg, [&](TMessage& M) {
            got.push_back(M);
            M.Result = 7;
        });
    auto* layer = CreateForm<TSurfaceLayerForm>(Main);
    EXPECT_EQ(layer->BorderStyle(), bsNone);
    EXPECT_EQ(layer->Color(), clBlack);
    EXPECT_EQ(layer->Width(), 1024);
    EXPECT_EQ(layer->Height(), 1105);
    layer->SetParent(Main);
    layer->SetBounds(100, 50, 300, 200);
    layer->Show();

    SimulateTouch(*layer, TTouchAction::Down, 10, 20, 3);
    SimulateTouch(*layer, TTouchAction::Move, 15, 20, 3);
    SimulateTouch(*layer, TTouchAction::Up, 15, 20, 3);
    ASSERT_EQ(got.size(), 3u);
    const uint32_t expected[] = {WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].Msg, expected[i]);
        EXPECT_EQ(PointerIdOf(got[i].WParam), 3u);
        // The point in screen co-ordinates, as the window system gives it.
        TPoint s = layer->ClientToScreen({i == 0 ? 10 : 15, 20});
        EXPECT_EQ(got[i].LParam, intptr_t(uint16_t(s.X)) | (intptr_t(uint16_t(s.Y)) << 16));
    }
    EXPECT_EQ(said, std::vector<std::string>(3, "SurfaceLayerForm received wmPointerUpdate"));
    // The parent's answer is the layer's answer; activation is refused.
    EXPECT_EQ(layer->Perform(WM_POINTERDOWN, 1, 0), 7);
    EXPECT_EQ(layer->Perform(WM_POINTERACTIVATE, 0, 0), PA_NOACTIVATE);
    layer->Free();
    for (uint32_t msg : {WM_POINTERDOWN, WM_POINTERUPDATE, WM_POINTERUP}) Main->SetMessageHandler(msg, nullptr);
    SetMessageProc(old);
}

// ---- Fader strip ----

// A channel strip form holding the fader strip, as the strip forms build it.
class StripForm : public TTouchForm {
public:
    explicit StripForm(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("StripForm");
        SetBounds(200, 100, 200, 600);
        SetTitle("Strip");
        Strip = Make<TFaderMuteFrame>(this);
        Strip->SetParent(this);
        Strip->SetBounds(10, 40, 140, 338);
    }
    TFaderMuteFrame* Strip;
};

class FaderStrip : public TouchFixture {};

TEST_F(FaderStrip, TheFaderTakesTheStripsResponseAndMarks) {
    auto* f = CreateForm<StripForm>(Main);
    tVSlider32& fader = *f->Strip->Fader;
    const std::pair<int32_t, float> table[] = {{0, -150}, {1, -150}, {2, -90}, {19, -50}, {128, -10},
                                               {194, 0},  {195, 0.005f}, {224, 5}, {255, 10}};
    // The table is a running sum: its ends are off by float rounding.
    for (auto [raw, dB] : table) EXPECT_NEAR(fader.FindCurveValue(raw), dB, 1e-4) << raw;
    // Halfway between two points the response is a straight line.
    EXPECT_NEAR(fader.FindCurveValue(113), -15, 0.01);
    EXPECT_EQ(fader.GetCurveValueIndex(-20), 98);
    EXPECT_EQ(fader.MessageHeader, 3105u);
    EXPECT_EQ(fader.GradPositions(), std::string("\x00\x07\x13\x25\x45\x62\x80\x9E\xC2\xE0\xFF", 11));
    EXPECT_EQ(fader.Mark1Pos, 6);
    EXPECT_EQ(fader.Mark2Pos, 17);
    EXPECT_TRUE(f->Strip->AuxToMastersButton->Enabled());
    EXPECT_TRUE(f->Strip->AlternateSoloButton->Enabled());
    // The mute button inside the strip is touched through the strip's window.
    f->Show();
    const TControl& mute = *f->Strip->MuteButton1;
    Tap(*f, f->Strip->Left() + Centre(mute).X, f->Strip->Top() + Centre(mute).Y);
    EXPECT_EQ(f->Strip->MuteButton1->Value(), 1);
    f->Free();
}

TEST_F(FaderStrip, TheScaleLabelsFollowTheFaderOnTheScaleLayout) {
    TouchServices().ScreenLayoutFlag = 1;
    auto* f = CreateForm<StripForm>(Main);
    TFaderMuteFrame& s = *f->Strip;
    const char* texts[] = {"OFF", "-50", "-40", "-30", "-20", "-10", "-5", "+0", "+5", "+10"};
    for (size_t i = 0; i < 10; ++i) {
        ASSERT_NE(s.GradLabels[i], nullptr) << i;
        EXPECT_EQ(s.GradLabels[i]->Caption(), texts[i]);
    }
    EXPECT_EQ(s.GradLabels[1]->Font().Size(), 7);
    EXPECT_EQ(s.GradLabels[9]->Font().Size(), 7);
    // Each label sits at its raw position's height above "OFF": the 237-pixel fader has a
    // 177-pixel travel, so -50 (raw 19) is 13 pixels up and +10 (raw 255) 176.
    EXPECT_EQ(s.GradLabel->Top(), 281);
    EXPECT_EQ(s.GradLabels[1]->Top(), 281 - 13);
    EXPECT_EQ(s.GradLabels[7]->Top(), 281 - 134);
    EXPECT_EQ(s.GradLabels[9]->Top(), 281 - 176);
    // A taller strip: the fader grows to 337 pixels (travel 273) and the labels follow.
    s.SetHeight(438);
    EXPECT_EQ(s.Fader->Height(), 337);
    EXPECT_EQ(s.GradLabel->Top(), 381);
    EXPECT_EQ(s.GradLabels[9]->Top(), 381 - 272);
    EXPECT_EQ(s.Fader->Mark1Pos, 6);
    EXPECT_EQ(s.Fader->Mark2Pos, 17);

    s.ClearGradLabels("0.0", "1.0");
    EXPECT_EQ(s.GradLabel->Caption(), "0.0");
    for (size_t i = 1; i < 9; ++i) EXPECT_EQ(s.GradLabels[i]->Caption(), "") << i;
    EXPECT_EQ(s.GradLabels[9]->Caption(), "1.0");
    f->Free();
}

TEST_F(FaderStrip, OnTheOtherLayoutOnlyOffIsShown) {
    for (uint8_t flag : {0, 2}) {
        TouchServices().ScreenLayoutFlag = flag;
        auto* f = CreateForm<StripForm>(Main);
        for (size_t i = 1; i < 10; ++i) EXPECT_EQ(f->Strip->GradLabels[i], nullptr);
        EXPECT_EQ(f->Strip->GradLabel->Caption(), "OFF");
        // Labels that were never made are left alone.
        f->Strip->ClearGradLabels("0.0", "1.0");
        EXPECT_EQ(f->Strip->GradLabel->Caption(), "0.0");
        f->Free();
    }
}

TEST_F(LooseFrames, AHiddenScaleLabelGetsNoScale) {
    TouchServices().ScreenLayoutFlag = 1;
    auto frame = MakeOwned<TFaderMuteFrame>(nullptr);
    frame->GradLabel->SetVisible(false);
    frame->Loaded();
    EXPECT_EQ(frame->GradLabels[1], nullptr);
}

TEST_F(LooseFrames, MetersFollowTheChannelWidth) {
    // Mode, then the offsets of meters 1.. from the input meter's address.
    const std::vector<std::pair<int32_t, std::vector<uint32_t>>> table = {
        {1, {}}, {2, {4}}, {3, {2, 4}}, {4, {4, 2, 5}}, {5, {4, 2, 7, 5, 6}}, {8, {4, 2, 7, 5, 6}}};
    for (const auto& [mode, offsets] : table) {
        auto frame = MakeOwned<TFaderMuteFrame>(nullptr);
        frame->SetStereoMode(mode);
        EXPECT_EQ(frame->Meters[0], frame->InputMeter);
        for (size_t k = 0; k < 5; ++k) {
            if (k < offsets.size()) {
                ASSERT_NE(frame->Meters[k + 1], nullptr) << mode;
                EXPECT_EQ(frame->Meters[k + 1]->MessageHeader, 3120 + offsets[k]) << mode << " " << k;
                // A clone keeps the input meter's place and size.
                EXPECT_EQ(frame->Meters[k + 1]->BoundsRect(), frame->InputMeter->BoundsRect());
            } else {
                EXPECT_EQ(frame->Meters[k + 1], nullptr) << mode << " " << k;
            }
        }
    }
}

TEST_F(LooseFrames, MetersOnceMadeStayWhenTheWidthShrinks) {
    auto frame = MakeOwned<TFaderMuteFrame>(nullptr);
    frame->SetStereoMode(2);
    tVMeter32* first = frame->Meters[1];
    frame->SetStereoMode(5);
    EXPECT_EQ(frame->Meters[1], first);
    std::vector<uint32_t> headers;
    for (tVMeter32* m : frame->Meters) headers.push_back(m->MessageHeader);
    EXPECT_EQ(headers, (std::vector<uint32_t>{3120, 3124, 3122, 3127, 3125, 3126}));
    // Back to three legs: the first two are addressed again, the rest keep theirs.
    frame->SetStereoMode(3);
    headers.clear();
    for (tVMeter32* m : frame->Meters) headers.push_back(m->MessageHeader);
    EXPECT_EQ(headers, (std::vector<uint32_t>{3120, 3122, 3124, 3127, 3125, 3126}));
}

} // namespace

}  // namespace zx::test_TouchFramesTest
