#include <gtest/gtest.h>

#include "tests/ui/TouchTestSupport.h"
#include "ui/Arcs.h"
#include "ui/KnobCaps.h"
#include "ui/Sliders32.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_Sliders32Test {

namespace {

using namespace zx;
using namespace zx::testing;

// A touch form with one knob of each kind.
class KnobForm : public TTouchForm {
public:
    explicit KnobForm(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("KnobForm");
        SetBounds(100, 100, 400, 320);
        Fader = Add<tVSlider32>(20, 50, 40, 200);
        Pan = Add<tHSlider32>(100, 50, 200, 40);
        Pot = Add<tRotary32>(100, 120, 31, 31);
        Pad = Add<tJoystick32>(200, 120, 48, 48);
    }
    template <class T>
    T* Add(int32_t L, int32_t T0, int32_t W, int32_t H) {
        T* c = Make<T>(this);
        c->SetParent(this);
        c->SetBounds(L, T0, W, H);
        return c;
    }
    tVSlider32* Fader;
    tHSlider32* Pan;
    tRotary32* Pot;
    tJoystick32* Pad;
};

class Knobs : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        Sliders32Globals().TickCount = [this] { return Now; };
    }
    template <class T>
    T* Add(int32_t L, int32_t T0, int32_t W, int32_t H) {
        T* c = Make<T>(Main);
        c->SetParent(Main);
        c->SetBounds(L, T0, W, H);
        return c;
    }
    TColor At(int32_t X, int32_t Y) {
        Main->PaintNow();
        return Main->Canvas().Pixel(X, Y);
    }
    static void Press(TControl& Form, TPoint P) { SimulateTouch(Form, TTouchAction::Down, P.X, P.Y); }
    static void MoveTo(TControl& Form, TPoint P) { SimulateTouch(Form, TTouchAction::Move, P.X, P.Y); }
    static void Lift(TControl& Form, TPoint P) { SimulateTouch(Form, TTouchAction::Up, P.X, P.Y); }

    uint32_t Now = 100000;
};

struct ValueCounts {
    int Change = 0, ValueChange = 0;
    std::vector<int32_t> SeenOnChange;
    void Bind(tIndicator32& c) {
        c.OnChange = [this, &c](TObject*) {
            ++Change;
            SeenOnChange.push_back(c.Value());
        };
        c.OnValueChange = [this](TObject*) { ++ValueChange; };
    }
};

// ==== Geometry ====

TEST_F(Knobs, SliderGeometryFollowsTheSize) {
    struct Case {
        bool Horizontal;
        int32_t W, H;
        int32_t KnobW, KnobH, TrackW, TrackLeft, TrackTop, TrackLength;
        TRect Knob;   // at value 0
    };
    const Case cases[] = {
        {false, 17, 65, 15, 17, 1, 8, 56, 47, {1, 48, 16, 65}},
        {false, 40, 200, 39, 51, 3, 20, 174, 148, {2, 149, 41, 200}},
        {true, 65, 25, 9, 17, 1, 4, 12, 55, {0, 4, 9, 21}},
        {true, 200, 40, 13, 27, 2, 6, 20, 186, {0, 7, 13, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.Horizontal ? "horizontal " : "vertical ") << c.W << "x" << c.H);
        tVSlider32* s = c.Horizontal ? Add<tHSlider32>(10, 10, c.W, c.H) : Add<tVSlider32>(10, 10, c.W, c.H);
        EXPECT_EQ(s->KnobWidth(), c.KnobW);
        EXPECT_EQ(s->KnobHeight(), c.KnobH);
        EXPECT_EQ(s->TrackWidth(), c.TrackW);
        EXPECT_EQ(s->TrackLeft(), c.TrackLeft);
        EXPECT_EQ(s->TrackTop(), c.TrackTop);
        EXPECT_EQ(s->TrackLength, c.TrackLength);
        EXPECT_EQ(s->rKnob, c.Knob);
        EXPECT_EQ(s->GlyphLeft(), c.Knob.Left);
        EXPECT_EQ(s->GlyphTop(), c.Knob.Top);
    }
}

TEST_F(Knobs, ConstructorDefaultsOfEachKind) {
    auto* v = Add<tVSlider32>(0, 0, 17, 65);
    auto* h = Add<tHSlider32>(0, 0, 65, 25);
    auto* r = Add<tRotary32>(0, 0, 31, 31);
    auto* j = Add<tJoystick32>(0, 0, 48, 48);
    const std::string grads{char(0), char(25), char(51), char(76), char(102), char(127),
                            char(153), char(178), char(204), char(229), char(255)};
    for (tVSlider32* k : std::initializer_list<tVSlider32*>{v, h, r, j}) {
        EXPECT_EQ(k->GradPositions(), grads);
        EXPECT_EQ(k->GradColour(), clWhite);
        EXPECT_EQ(k->NumGlyphs(), 1);
    }
    EXPECT_EQ(v->ControlType, ctlVSlider);
    EXPECT_EQ(h->ControlType, ctlHSlider);
    EXPECT_EQ(r->ControlType, ctlRotary);
    EXPECT_EQ(j->ControlType, ctlJoystick);
    EXPECT_EQ(v->TrackEndMark, 0);
    EXPECT_EQ(h->TrackEndMark, 1);
    EXPECT_EQ(h->JoystickValue, -1);
    EXPECT_EQ(r->TrackWidth(), 0);
    EXPECT_FALSE(j->AutoSize);
    EXPECT_EQ(j->Color(), clBlack);
    EXPECT_EQ(j->TrackColour, clSilver);
    EXPECT_EQ(j->KnobWidth(), 9);
    // The rotary's centre, pointer radius and scale ring.
    EXPECT_EQ(r->TrackLeft(), 15);
    EXPECT_EQ(r->TrackTop(), 15);
    EXPECT_EQ(r->Mark2Pos, 13);
    ASSERT_NE(r->TrackArc, nullptr);
    EXPECT_EQ(r->TrackArc->Radius, 13);
    EXPECT_EQ(r->TrackArc->Angle, 270);
    // The number string keeps at most 15 positions.
    v->SetGradPositions(std::string(20, char(7)));
    EXPECT_EQ(v->GradPositions().size(), 15u);
}

// ==== Touch through the touch form ====

TEST_F(Knobs, AFaderFollowsTheFingerThroughTheTouchForm) {
    auto* f = CreateForm<KnobForm>(Main);
    f->Show();
    TouchCounts touch;
    ValueCounts values;
    touch.Bind(*f->Fader);
    values.Bind(*f->Fader);
    f->Fader->SetCurveType(cv_Lin);
    f->Fader->SetCurveMin(-60);
    f->Fader->SetCurveMax(10);
    f->Fader->SetCurveType(cv_Lin);

    TPoint p = Centre(*f->Fader);
    Press(*f, p);
    EXPECT_EQ(touch.Touch, 1);
    ASSERT_EQ(TouchedKnobs().Count(), 1);
    EXPECT_EQ(TouchedKnobs()[0], f->Fader);

    // Ten pixels up is ten steps, whatever the track length.
    MoveTo(*f, {p.X, p.Y - 10});
    EXPECT_EQ(f->Fader->Value(), 10);
    EXPECT_EQ(values.Change, 1);
    MoveTo(*f, {p.X + 30, p.Y - 10});   // sideways: no change
    EXPECT_EQ(values.Change, 1);
    MoveTo(*f, {p.X, p.Y - 128});
    EXPECT_EQ(f->Fader->Value(), 128);
    EXPECT_NEAR(f->Fader->CurveValue(), -60 + 70 * 128 / 255.0, 0.3);
    // Beyond the ends it clamps.
    MoveTo(*f, {p.X, p.Y - 1000});
    EXPECT_EQ(f->Fader->Value(), 255);
    EXPECT_NEAR(f->Fader->CurveValue(), 10, 1e-3);
    MoveTo(*f, {p.X, p.Y - 1001});
    EXPECT_EQ(values.Change, 3);   // pinned at the end: nothing changed
    MoveTo(*f, {p.X, p.Y + 2000});
    EXPECT_EQ(f->Fader->Value(), 0);
    EXPECT_NEAR(f->Fader->CurveValue(), -60, 1e-3);
    EXPECT_EQ(f->Fader->rKnob.Bottom, f->Fader->Height());

    Lift(*f, {p.X, p.Y + 2000});
    EXPECT_EQ(touch.Release, 1);
    EXPECT_EQ(TouchedKnobs().Count(), 0);
    // Slides without a touch do nothing.
    f->Fader->Slide(5, -50);
    EXPECT_EQ(f->Fader->Value(), 0);
}

TEST_F(Knobs, EachKindMapsTheSlideOntoItsValue) {
    auto* f = CreateForm<KnobForm>(Main);
    f->Show();
    struct Case {
        const char* Name;
        tVSlider32* Knob;
        std::vector<TPoint> Moves;   // finger positions after the press, relative to it
        int32_t Value, ValueFB, Changes;
    };
    const Case cases[] = {
        {"horizontal: right is up", f->Pan, {{25, -7}}, 25, 0, 1},
        {"horizontal: clamps at the far end", f->Pan, {{400, 0}}, 255, 0, 1},
        {"rotary: right and up both turn it up", f->Pot, {{6, -4}}, 10, 0, 1},
        {"rotary: down turns it back", f->Pot, {{6, -4}, {6, 20}}, 0, 0, 2},
        {"joystick: down raises ValueFB", f->Pad, {{12, 30}}, 12, 30, 1},
        {"joystick: both axes clamp", f->Pad, {{-50, 400}}, 0, 255, 1},
        {"joystick: a slide to the same point is ignored", f->Pad, {{12, 30}, {12, 30}}, 12, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Knob->SetValue(0);
        if (auto* pad = dynamic_cast<tJoystick32*>(c.Knob)) pad->SetValueFB(0);
        ValueCounts counts;
        counts.Bind(*c.Knob);
        TPoint p = Centre(*c.Knob);
        Press(*f, p);
        for (TPoint m : c.Moves) MoveTo(*f, {p.X + m.X, p.Y + m.Y});
        EXPECT_EQ(c.Knob->Value(), c.Value);
        if (auto* pad = dynamic_cast<tJoystick32*>(c.Knob)) { EXPECT_EQ(pad->ValueFB(), c.ValueFB); }
        EXPECT_EQ(counts.Change, c.Changes);
        Lift(*f, p);
        EXPECT_EQ(TouchedKnobs().Count(), 0);
        c.Knob->OnChange = nullptr;
        c.Knob->OnValueChange = nullptr;
    }
}

TEST_F(Knobs, TheMouseDrivesAKnobOnAPlainForm) {
    auto* s = Add<tHSlider32>(50, 50, 200, 40);
    TouchCounts counts;
    counts.Bind(*s);
    SimulateMouse(*Main, TMouseAction::Down, mbLeft, 60, 70);
    EXPECT_EQ(TouchedKnobs().Count(), 1);
    SimulateMouse(*Main, TMouseAction::Move, mbLeft, 100, 75);
    EXPECT_EQ(s->Value(), 40);
    SimulateMouse(*Main, TMouseAction::Up, mbLeft, 100, 75);
    EXPECT_EQ(counts.Touch, 1);
    EXPECT_EQ(counts.Release, 1);
    EXPECT_EQ(TouchedKnobs().Count(), 0);
    // A move without the button held is no slide.
    SimulateMouse(*Main, TMouseAction::Move, mbLeft, 150, 75);
    EXPECT_EQ(s->Value(), 40);
}

TEST_F(Knobs, TouchedKnobsHoldsAKnobUntilItsLastTouchEnds) {
    auto* a = Add<tVSlider32>(10, 10, 20, 100);
    auto* b = Add<tRotary32>(50, 10, 31, 31);
    a->Touch(5, 50);
    a->Touch(5, 50);
    b->Touch(5, 5);
    ASSERT_EQ(TouchedKnobs().Count(), 2);
    EXPECT_EQ(TouchedKnobs().IndexOf(a), 0);
    a->Release();
    EXPECT_EQ(TouchedKnobs().IndexOf(a), 0);   // one touch still down
    a->Release();
    EXPECT_EQ(TouchedKnobs().IndexOf(a), -1);
    // A knob freed while touched leaves the list.
    b->Free();
    EXPECT_EQ(TouchedKnobs().Count(), 0);
    // A disabled knob takes no touch.
    a->SetControlEnabled(false);
    EXPECT_FALSE(a->Enabled());
    a->Touch(5, 50);
    EXPECT_EQ(TouchedKnobs().Count(), 0);
}

// ==== Values set from elsewhere ====

TEST_F(Knobs, SetValueAlwaysReportsAndClearsTextInput) {
    auto* s = Add<tVSlider32>(10, 10, 20, 100);
    ValueCounts counts;
    counts.Bind(*s);
    s->SetTextInput(true);
    s->SetValue(0);   // the current value
    EXPECT_EQ(counts.ValueChange, 1);
    EXPECT_FALSE(s->TextInput());
    s->SetValue(300);
    EXPECT_EQ(s->Value(), 255);
    EXPECT_EQ(counts.ValueChange, 2);
    EXPECT_EQ(counts.Change, 0);   // only the user's changes
}

TEST_F(Knobs, AHorizontalSliderPicksUpAnOutsideStickOnceItCrossesTheValue) {
    auto* s = Add<tHSlider32>(10, 10, 200, 40);
    s->SetValue(100);
    ValueCounts counts;
    counts.Bind(*s);
    // Approaching from below: shown, not followed.
    s->MoveStickX(50);
    s->MoveStickX(90);
    EXPECT_FALSE(s->StickStuck);
    EXPECT_EQ(s->Value(), 100);
    EXPECT_EQ(s->JoystickValue, 90);
    EXPECT_EQ(s->JoystickPos, s->ValueToPixels(90) + s->TrackLeft());
    EXPECT_EQ(At(10 + s->JoystickPos, 12), clLime);
    // Crossing it: the slider follows.
    s->MoveStickX(120);
    EXPECT_TRUE(s->StickStuck);
    EXPECT_EQ(s->Value(), 120);
    s->MoveStickX(130);
    EXPECT_EQ(s->Value(), 130);
    EXPECT_EQ(counts.Change, 2);
    // The ends snap.
    s->MoveStickX(253);
    EXPECT_EQ(s->Value(), 255);
    EXPECT_EQ(s->JoystickValue, 256);
    s->MoveStickX(2);
    EXPECT_EQ(s->Value(), 0);
    // A value set 100 ms after the last stick move keeps the stick; one 600 ms after frees it.
    Now += 100;
    s->SetValue(60);
    EXPECT_TRUE(s->StickStuck);
    EXPECT_EQ(s->JoystickValue, 0);
    Now += 500;
    s->SetValue(70);
    EXPECT_FALSE(s->StickStuck);
    EXPECT_EQ(s->JoystickValue, -1);
    EXPECT_EQ(s->Value(), 70);
    // From above it is picked up when the stick comes down to the value.
    s->MoveStickX(200);
    s->MoveStickX(180);
    EXPECT_FALSE(s->StickStuck);
    s->MoveStickX(69);
    EXPECT_TRUE(s->StickStuck);
    EXPECT_EQ(s->Value(), 69);
    s->UnAssign();
    EXPECT_EQ(s->JoystickPos, -1);
    EXPECT_FALSE(s->StickStuck);
    EXPECT_NE(At(10 + s->ValueToPixels(69) + s->TrackLeft(), 12), clLime);
}

TEST_F(Knobs, AJoystickTakesItsAxesFromTwoSticks) {
    auto* j = Add<tJoystick32>(10, 10, 48, 48);
    j->SetValue(100);
    j->SetValueFB(100);
    ValueCounts counts;
    counts.Bind(*j);
    // A stick that arrives exactly at the value picks it up (the test is not strict).
    j->MoveStickX(50);
    EXPECT_FALSE(j->StickStuck);
    j->MoveStickX(100);
    EXPECT_TRUE(j->StickStuck);
    EXPECT_EQ(counts.Change, 0);   // nothing moved
    j->MoveStickX(150);
    EXPECT_EQ(j->Value(), 150);
    EXPECT_EQ(j->ValueFB(), 100);
    EXPECT_EQ(counts.Change, 1);
    // The other axis is on its own.
    j->MoveStickY(253);
    EXPECT_FALSE(j->StickStuckFB);
    j->MoveStickY(90);
    EXPECT_TRUE(j->StickStuckFB);
    EXPECT_EQ(j->ValueFB(), 90);   // no end snapping on the pad
    EXPECT_EQ(j->JoystickPos.X, j->ValueToPixels(150));
    EXPECT_EQ(j->JoystickPos.Y, j->ValueFBToPixels(90));
    // SetPosition moves without events.
    int before = counts.Change + counts.ValueChange;
    j->SetPosition(10, 20);
    EXPECT_EQ(j->Value(), 10);
    EXPECT_EQ(j->ValueFB(), 20);
    EXPECT_EQ(counts.Change + counts.ValueChange, before);
    j->UnAssign();
    EXPECT_EQ(j->JoystickValue, -1);
    EXPECT_EQ(j->JoystickValueFB, -1);
    EXPECT_FALSE(j->StickStuck || j->StickStuckFB);
}

TEST_F(Knobs, JoystickKnobPositionAtTheEndsAndMiddle) {
    auto* j = Add<tJoystick32>(10, 10, 48, 48);
    EXPECT_EQ(j->TrackLeft(), 5);
    EXPECT_EQ(j->TrackLength, 37);
    EXPECT_EQ(j->TrackLengthFB, 37);
    struct Case {
        int32_t X, Y, PixX, PixY;
    };
    for (Case c : {Case{0, 0, 0, 0}, Case{128, 255, 18, 37}, Case{255, 128, 37, 18}}) {
        j->SetPosition(c.X, c.Y);
        EXPECT_EQ(j->TrackPos, c.PixX);
        EXPECT_EQ(j->TrackPosFB, c.PixY);
        EXPECT_EQ(j->rKnob, Bounds(1 + c.PixX, 1 + c.PixY, 9, 9));
    }
}

// ==== Rotary ====

TEST_F(Knobs, ARelativeRotaryReturnsToItsCentreAfterEveryStep) {
    auto* r = Add<tRotary32>(10, 10, 31, 31);
    r->SetRelative(true);
    EXPECT_EQ(r->TrackLength, 360);
    ASSERT_NE(r->TrackArc, nullptr);
    EXPECT_EQ(r->TrackArc->Angle, 360);
    // A resize keeps the full circle.
    r->SetBounds(10, 10, 41, 41);
    EXPECT_EQ(r->TrackArc->Angle, 360);
    r->SetBounds(10, 10, 31, 31);

    r->ResetToCentre();
    ValueCounts counts;
    counts.Bind(*r);
    r->Touch(15, 15);
    r->Slide(18, 15);    // three steps up
    r->Slide(18, 19);    // four down
    r->Slide(19, 18);    // two up
    EXPECT_EQ(counts.SeenOnChange, (std::vector<int32_t>{130, 123, 129}));
    EXPECT_EQ(r->Value(), 127);
    EXPECT_EQ(r->TrackEndMark, 1);   // the accumulated turn
    // With a table whose entries 127 and 128 are equal, a step up rests on 128.
    const tResponsePoint flat[2] = {{0, 0}, {255, 0}};
    tResponseSeed seed;
    seed.CurveType = cv_Lin;
    seed.nPoints = 2;
    seed.ResponsePoints = flat;
    r->SetResponseCurve(seed);
    r->Slide(21, 18);
    EXPECT_EQ(r->Value(), 128);
    r->Slide(21, 30);
    EXPECT_EQ(r->Value(), 127);   // below the centre: 127
    r->Release();
}

TEST_F(Knobs, APotRotaryMapsValuesOntoItsArc) {
    auto* r = Add<tRotary32>(10, 10, 31, 31);
    r->SetValue(0);
    const int32_t start = r->TrackPos;
    EXPECT_LT(TrackPointX(start), 0);
    EXPECT_GT(TrackPointY(start), 0);
    r->SetValue(255);
    EXPECT_GT(TrackPointX(r->TrackPos), 0);
    EXPECT_GT(TrackPointY(r->TrackPos), 0);
    r->SetValue(127);
    EXPECT_EQ(TrackPointY(r->TrackPos), -13);
}

// ==== Pixels ====

TEST_F(Knobs, AFaderDrawsItsKnobTrackAndMarksAndRepaintsWhatTheKnobUncovers) {
    auto* s = Add<tVSlider32>(100, 100, 40, 200);
    s->SetColor(0x0000C0);
    const int32_t x0 = 100, y0 = 100;
    const TRect k = s->rKnob;   // (2, 149, 41, 200)
    // The knob: white over black frame, filled with its colour, a white mark across the middle.
    EXPECT_EQ(At(x0 + k.Left, y0 + k.Top), clWhite);
    EXPECT_EQ(At(x0 + k.Left + 4, y0 + k.Bottom - 1), clBlack);
    EXPECT_EQ(At(x0 + k.Left + 4, y0 + k.Top + 3), 0x0000C0u);
    EXPECT_EQ(At(x0 + k.Left + 4, y0 + k.Top + 25), clWhite);
    // The track above the knob: black lines three wide at TrackLeft, white scale marks.
    EXPECT_EQ(At(x0 + 20, y0 + 60), clBlack);
    EXPECT_EQ(At(x0 + 22, y0 + 60), clBlack);
    EXPECT_EQ(At(x0 + 23, y0 + 60), 0x101010u);
    const int32_t topMark = s->TrackTop() - s->ValueToPixels(255);
    EXPECT_EQ(At(x0 + 1, y0 + topMark), clWhite);

    // Slide to the top: the knob moves there and the strip it left shows the track again.
    s->Touch(20, 170);
    s->Slide(20, 170 - 255);
    s->Release();
    EXPECT_EQ(s->rKnob.Top, 2);
    EXPECT_EQ(At(x0 + 6, y0 + 4), 0x0000C0u);
    EXPECT_EQ(At(x0 + 20, y0 + 165), clBlack);
    EXPECT_EQ(At(x0 + 5, y0 + 165), 0x101010u);
    EXPECT_EQ(At(x0 + 5, y0 + 160), clWhite);    // the scale mark of 25
    EXPECT_EQ(At(x0 + 5, y0 + 190), 0x101010u);   // below the track's end
    // While flashing, a touched knob's mark turns to FlashColour; on release it is white again.
    const TPoint mark{x0 + 6, y0 + s->rKnob.Top + s->KnobHeight() / 2};
    EXPECT_EQ(At(mark.X, mark.Y), clWhite);
    s->Touch(20, 20);
    TouchedKnobs().Flash(true);
    EXPECT_EQ(Main->Canvas().Pixel(mark.X, mark.Y), clBlack);
    s->Release();
    EXPECT_EQ(Main->Canvas().Pixel(mark.X, mark.Y), clWhite);
}

TEST_F(Knobs, ARotaryDrawsItsPointerAndAJoystickItsCrossHair) {
    auto* r = Add<tRotary32>(10, 10, 31, 31);
    const int32_t c = 10 + 15;
    // At 0 the pointer runs from the lower left of the ring to the centre.
    const int32_t p0 = r->TrackArc->TrackScale[0];
    EXPECT_EQ(At(c + TrackPointX(p0), c + TrackPointY(p0)), clWhite);
    EXPECT_EQ(At(c + 5, c - 5), clGray);   // the knob's face
    EXPECT_EQ(At(10, 10), 0x101010u);      // outside the ellipse: the form's colour
    r->SetValue(255);
    const int32_t p1 = r->TrackArc->TrackScale[255];
    EXPECT_EQ(At(c + TrackPointX(p1), c + TrackPointY(p1)), clWhite);
    EXPECT_EQ(At(c + TrackPointX(p0), c + TrackPointY(p0)), clGray);

    auto* j = Add<tJoystick32>(100, 10, 48, 48);
    j->SetPosition(128, 255);   // pixels (18, 37): knob at (19..28, 38..47)
    EXPECT_EQ(At(100 + 5 + 18, 10 + 2), clSilver);    // vertical cross line
    EXPECT_EQ(At(100 + 1, 10 + 5 + 37), clSilver);    // horizontal cross line
    EXPECT_EQ(At(100 + 2, 10 + 2), clBlack);          // the pad
    EXPECT_EQ(At(100 + 19, 10 + 38), clWhite);        // knob frame
    EXPECT_EQ(At(100 + 27, 10 + 46), clGray);
    EXPECT_EQ(At(100 + 21, 10 + 40), clSilver);       // knob face
    EXPECT_EQ(At(100 + 23, 10 + 40), clWhite);        // the plus mark
    // A stick draws its cross in lime; the old cross-hair is restored when the knob moves.
    j->MoveStickX(0);
    EXPECT_EQ(At(100 + 5, 10 + 2), clLime);
    j->SetPosition(0, 0);
    EXPECT_EQ(At(100 + 5 + 18, 10 + 2), clBlack);
}

}  // namespace

}  // namespace zx::test_Sliders32Test
