#include <gtest/gtest.h>

#include "tests/ui/TouchTestSupport.h"
#include "ui/Scrollers32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_Scrollers32Test {

using namespace zx;
using namespace zx::testing;

namespace {

// A scroller 22 x 202 on a plain form: knob glyph 18 x 24, range 0..100, page 10.
class Scrollers : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        Form = CreateForm<TForm>(Main);
        Form->SetParent(Main);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(10, 10, 300, 300);
        S = Make<tVScroller32>(Form);
        S->SetParent(Form);
        S->SetBounds(20, 20, 22, 202);
        Form->Show();
        Counts.Bind(*S);
        S->OnValueChange = [this](TObject*) { ++ValueChanges; };
    }
    TForm* Form = nullptr;
    tVScroller32* S = nullptr;
    TouchCounts Counts;
    int ValueChanges = 0;
};

TEST_F(Scrollers, ValueStaysBetweenTheRangeStartAndItsEndLessAPage) {
    struct Case { int32_t Set, Expected; } cases[] = {{50, 50}, {-5, 0}, {91, 91}, {92, 91}, {1000, 91}};
    for (const Case& c : cases) {
        S->SetValue(c.Set);
        EXPECT_EQ(S->Value(), c.Expected) << c.Set;
    }
    EXPECT_EQ(ValueChanges, 5);   // also when the clamped value did not change
    EXPECT_EQ(Counts.Change, 0);
    // The knob's leading edge runs from the top to the length less the knob.
    S->SetValue(0);
    EXPECT_EQ(S->rKnob.Top, 0);
    S->SetValue(91);
    EXPECT_EQ(S->rKnob.Bottom, 202);
    EXPECT_EQ(S->rKnob.Left, (22 - 18 + 1) / 2);
}

TEST_F(Scrollers, KnobLengthFollowsThePageButNeverShorterThanTheGlyph) {
    // 202 * 10 / 101 = 20 is shorter than the 24-pixel glyph.
    EXPECT_EQ(S->rKnob.Height(), 24);
    S->SetPageSize(50);
    EXPECT_EQ(S->rKnob.Height(), 100);
    S->SetCurveMax(-5);   // no range: the knob fills the scroller
    EXPECT_EQ(S->rKnob.Height(), 202);

    tHScroller32* h = Make<tHScroller32>(Form);
    h->SetParent(Form);
    h->SetBounds(0, 250, 202, 22);
    // Horizontal: at least two thirds of the 24-pixel frame, centred across.
    EXPECT_EQ(h->rKnob.Width(), 20);
    EXPECT_EQ(h->rKnob.Top, (22 - 18 + 1) / 2);
}

TEST_F(Scrollers, ARangeShorterThanThePageKeepsTheKnobAtTheStart) {
    S->SetCurveMax(5);   // 5 - 0 - 10 + 1 <= 0
    S->SetValue(3);
    EXPECT_EQ(S->Value(), 0);
    EXPECT_EQ(S->rKnob.Top, 0);
    S->Touch(10, 150);   // below the knob: nowhere to page to
    S->Release();
    EXPECT_EQ(S->Value(), 0);
    EXPECT_EQ(Counts.Change, 0);
}

TEST_F(Scrollers, TouchAboveOrBelowTheKnobPagesAndStopsAtTheEnds) {
    S->SetValue(40);
    int32_t knobTop = S->rKnob.Top;
    S->Touch(10, knobTop + S->rKnob.Height() + 5);
    S->Release();
    EXPECT_EQ(S->Value(), 50);
    S->Touch(10, 1);
    S->Release();
    EXPECT_EQ(S->Value(), 40);
    EXPECT_EQ(Counts.Change, 2);
    EXPECT_EQ(Counts.Touch, 2);
    EXPECT_EQ(Counts.Release, 2);

    S->SetValue(85);
    S->Touch(10, 1);   // 85 - 10 = 75
    S->Release();
    S->SetValue(91);
    S->Touch(10, S->rKnob.Top - 1);   // above: 81
    S->Release();
    EXPECT_EQ(S->Value(), 81);
    S->SetValue(91);
    int before = Counts.Change;
    S->Touch(10, 201);   // on the knob at the end: a drag starts, nothing pages
    S->Release();
    S->SetValue(0);
    S->Touch(10, 0);     // on the knob at the start
    S->Release();
    EXPECT_EQ(S->Value(), 0);
    EXPECT_EQ(Counts.Change, before);

    S->SetEnabled(false);
    S->Touch(10, 150);
    EXPECT_EQ(S->Value(), 0);
}

TEST_F(Scrollers, DraggingTheKnobScrollsAndStaysInRange) {
    S->SetValue(0);
    S->Touch(10, 10);   // 10 pixels into the knob
    EXPECT_TRUE(S->KnobTouched);
    EXPECT_EQ(S->TouchPos.Y, 10);
    S->Slide(10, 10 + 101);   // knob top at 101: Round(101 * 101 / 202) = Round(50.5), half to even
    EXPECT_EQ(S->Value(), 50);
    EXPECT_EQ(Counts.Change, 1);
    S->Slide(10, 10 + 101);   // no change, no event
    EXPECT_EQ(Counts.Change, 1);
    S->Slide(10, 5000);
    EXPECT_EQ(S->Value(), 91);
    S->Slide(10, -5000);
    EXPECT_EQ(S->Value(), 0);
    EXPECT_EQ(Counts.Change, 3);
    S->Release();
    EXPECT_FALSE(S->KnobTouched);
    S->Slide(10, 150);   // released: slides do nothing
    EXPECT_EQ(S->Value(), 0);
}

TEST_F(Scrollers, TheMouseAndTheTouchFormDriveIt) {
    // Left button: press on the knob, move, release.
    S->SetValue(0);
    SimulateMouse(*Form, TMouseAction::Down, mbLeft, 30, 25);
    SimulateMouse(*Form, TMouseAction::Move, mbLeft, 30, 25 + 60);
    SimulateMouse(*Form, TMouseAction::Up, mbLeft, 30, 25 + 60);
    EXPECT_EQ(S->Value(), 30);
    EXPECT_FALSE(S->KnobTouched);

    // A touch form sends slides straight to the scroller.
    auto* tf = CreateForm<TTouchForm>(Main);
    tf->FormCreate(tf);
    tf->Show();
    auto* s2 = Make<tVScroller32>(tf);
    s2->SetParent(tf);
    s2->SetBounds(40, 50, 22, 202);
    int changes = 0;
    s2->OnChange = [&](TObject*) { ++changes; };
    SimulateTouch(*tf, TTouchAction::Down, 50, 55);
    SimulateTouch(*tf, TTouchAction::Move, 50, 55 + 100);
    SimulateTouch(*tf, TTouchAction::Up, 50, 55 + 100);
    EXPECT_EQ(s2->Value(), 50);
    EXPECT_GE(changes, 1);
    tf->Free();
}

TEST_F(Scrollers, PaintsTheTrackAndTheKnobWhereTheValueSaysAndShowsTheTouchedFrame) {
    TBitmap32 track(22, 202);
    track.Clear(Color32(0, 0, 0xFF));
    S->SetBackGlyph(track);
    auto strip = std::make_shared<TBitmap32>(36, 24);   // two frames: green, and red when touched
    strip->FillRect(Rect(0, 0, 18, 24), Color32(0, 0xFF, 0));
    strip->FillRect(Rect(18, 0, 36, 24), Color32(0xFF, 0, 0));
    S->SetGlyphs(strip);
    S->SetNumGlyphs(2);
    S->UpdateResponseCurve();
    S->SetValue(91);
    Form->PaintNow();
    EXPECT_EQ(Form->Canvas().Pixel(20 + 11, 20 + 190), clLime);
    EXPECT_EQ(Form->Canvas().Pixel(20 + 11, 20 + 20), clBlue);
    S->Touch(11, 190);
    Form->PaintNow();
    EXPECT_EQ(Form->Canvas().Pixel(20 + 11, 20 + 190), clRed);
    S->Release();
}

} // namespace

}  // namespace zx::test_Scrollers32Test
