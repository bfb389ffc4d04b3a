// The sound-object controls on a touch form: fingers and the mouse drag the knob they take (left
// or right, absolute or relative), the right knob stops at the edges, the group joystick keeps
// its ranges through its response table, the width bar copies its template, and their pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "external/forms/ExternalObjectControls.h"
#include "platform/widgets/Input.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/ui/TouchTestSupport.h"
#include "ui/Sliders32.h"

namespace zx::test_ExternalObjectControlsTest {

namespace {

using namespace zx::testing;

// A disc of Colour with a darker rim, as the knob pictures are.
TBitmap32 KnobPicture(int32_t Size, TColor Colour) {
    TBitmap32 b;
    b.SetSize(Size, Size);
    b.Clear(clTransparent32);
    TCanvas& c = b.Canvas();
    c.Brush.Color = Colour;
    c.Brush.Style = bsSolid;
    c.Pen.Color = 0x202020;
    c.Ellipse({0, 0, Size, Size});
    return b;
}

class ObjectForm : public TTouchForm {
public:
    explicit ObjectForm(TComponent* AOwner) : TTouchForm(AOwner) {
        SetName("ObjectForm");
        SetCaption("");
        SetBorderStyle(bsNone);
        SetColor(0x303030);
        SetBounds(0, 0, 360, 110);
        Mono = Joystick<tLISAJoystick>(10, 10);
        Stereo = Joystick<tLISAJoystick>(80, 10);
        Dragged = Joystick<tLISAJoystick>(150, 10);
        Group = Joystick<tLISAGroupJoystick>(220, 10);
        OSC = Joystick<tOSCJoystick>(290, 10);
        Template = Add<tHSlider32>(10, 84, 131, 9);
        Template->SetColor(0x00C0FF);
        Template->MessageHeader = 0x130E;
        Template->SetCurveMin(0);
        Template->SetCurveMax(100);
        Template->SetCurveType(cv_Lin);
        Template->SetValue(128);
        Width = Add<tWidthSlider>(10, 84, 131, 9);
        Template->SetVisible(false);
    }
    template <class T>
    T* Add(int32_t L, int32_t T0, int32_t W, int32_t H) {
        T* c = Make<T>(this);
        c->SetParent(this);
        c->SetBounds(L, T0, W, H);
        c->TouchRect = c->BoundsRect();
        return c;
    }
    template <class T>
    T* Joystick(int32_t L, int32_t T0) {
        T* j = Make<T>(this);
        j->SetParent(this);
        j->SetKnobWidth(15);
        j->SetKnobHeight(15);
        j->SetBounds(L, T0, 60, 60);
        j->TouchRect = j->BoundsRect();
        j->SetColor(0x402010);
        j->TrackColour = clSilver;
        j->MarkColour = 0xC17100;
        return j;
    }
    tLISAJoystick* Mono;
    tLISAJoystick* Stereo;
    tLISAJoystick* Dragged;
    tLISAGroupJoystick* Group;
    tOSCJoystick* OSC;
    tHSlider32* Template;
    tWidthSlider* Width;
};

class ObjectControls : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        F = CreateForm<ObjectForm>(Main);
        F->Show();
        const TBitmap32 left = KnobPicture(15, 0xB0B0B0), right = KnobPicture(15, 0x3090F0);
        for (tLISAJoystick* j : {F->Mono, F->Stereo, F->Dragged}) {
            // The marks are the panel's choice, set once the form has its size.
            j->Mark1Pos = 5;
            j->Mark2Pos = 10;
            j->SetKnobBitmap(LeftKnob, &left);
            j->SetKnobBitmap(RightKnob, &right);
        }
        F->OSC->SetKnobBitmap(LeftKnob, &left);
    }
    // The centre of a knob rectangle of J, in form co-ordinates.
    static TPoint KnobCentre(const tJoystick32& J, const TRect& Knob) {
        return {J.Left() + (Knob.Left + Knob.Right) / 2, J.Top() + (Knob.Top + Knob.Bottom) / 2};
    }
    // A finger or the mouse from P, moved by (dx, dy) in three steps and lifted.
    void Drag(bool Mouse, TPoint P, int32_t dx, int32_t dy) {
        const std::vector<TPoint> path{{P.X + dx / 3, P.Y + dy / 3}, {P.X + 2 * dx / 3, P.Y + 2 * dy / 3}, {P.X + dx, P.Y + dy}};
        if (Mouse) {
            SimulateMouse(*F, TMouseAction::Down, mbLeft, P.X, P.Y);
            for (const TPoint& q : path) SimulateMouse(*F, TMouseAction::Move, mbLeft, q.X, q.Y, ssLeft);
            SimulateMouse(*F, TMouseAction::Up, mbLeft, P.X + dx, P.Y + dy);
        } else {
            SimulateTouch(*F, TTouchAction::Down, P.X, P.Y);
            for (const TPoint& q : path) SimulateTouch(*F, TTouchAction::Move, q.X, q.Y);
            SimulateTouch(*F, TTouchAction::Up, P.X + dx, P.Y + dy);
        }
    }
    // Where a knob at Value lands after an absolute drag of d pixels along a track of Length.
    static int32_t AbsoluteTarget(const tJoystick32& J, int32_t Value, int32_t d, int32_t Length) {
        const int32_t pixels = int32_t((uint32_t(Value) * uint32_t(Length) + 127u) >> 8);
        (void)J;
        return std::clamp((pixels + d) * 256 / Length, 0, 255);
    }

    ObjectForm* F = nullptr;
};

TEST_F(ObjectControls, DragsMoveTheKnobTheyTake) {
    enum Taken { None, LeftTaken, RightTaken };
    struct Case {
        const char* Name;
        bool Absolute, Mouse, Stereo, RightEnabled, OnRight;
        Taken Expect;
    };
    const Case cases[] = {
        {"absolute finger on the left knob", true, false, true, true, false, LeftTaken},
        {"absolute mouse on the right knob", true, true, true, true, true, RightTaken},
        {"relative finger on the right knob", false, false, true, true, true, RightTaken},
        {"relative mouse on the left knob", false, true, true, true, false, LeftTaken},
        {"absolute finger on a disabled right knob", true, false, true, false, true, None},
        {"relative finger on a disabled right knob", false, false, true, false, true, LeftTaken},
        {"absolute finger where a mono source has no right knob", true, false, false, true, true, None},
    };
    tLISAJoystick& j = *F->Stereo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        j.AbsolutePosition = c.Absolute;
        j.SetIsStereo(c.Stereo);
        j.SetRightEnabled(c.RightEnabled);
        j.SetPosition(60, 60);
        j.SetRightPan(200);
        j.SetRightDistance(190);
        TouchCounts counts;
        counts.Bind(j);
        Drag(c.Mouse, KnobCentre(j, c.OnRight ? j.rRightKnob : j.rKnob), 9, 6);
        const int32_t movedPan = c.Absolute ? AbsoluteTarget(j, c.Expect == RightTaken ? 200 : 60, 9, j.TrackLength)
                                            : (c.Expect == RightTaken ? 200 : 60) + 9;
        const int32_t movedDistance = c.Absolute
                                          ? AbsoluteTarget(j, c.Expect == RightTaken ? 190 : 60, 6, j.TrackLengthFB)
                                          : (c.Expect == RightTaken ? 190 : 60) + 6;
        EXPECT_EQ(j.Value(), c.Expect == LeftTaken ? movedPan : 60);
        EXPECT_EQ(j.ValueFB(), c.Expect == LeftTaken ? movedDistance : 60);
        EXPECT_EQ(j.RightPan(), c.Expect == RightTaken ? movedPan : 200);
        EXPECT_EQ(j.RightDistance(), c.Expect == RightTaken ? movedDistance : 190);
        EXPECT_EQ(counts.Touch, c.Expect == None ? 0 : 1);
        EXPECT_EQ(counts.Change > 0, c.Expect != None);
        EXPECT_EQ(j.TouchCount, 0);
        EXPECT_EQ(TouchedKnobs().Count(), 0);
        // The right knob's rectangle follows its values.
        EXPECT_EQ(j.rRightKnob.Left, j.TrackLeft() + j.ValueToPixels(j.RightPan()) - 7);
        EXPECT_EQ(j.rRightKnob.Top, j.TrackTop() + j.ValueFBToPixels(j.RightDistance()) - 7);
    }
    // The generic OSC joystick's finger always takes the left knob: on the right knob's place
    // nothing in absolute mode, the left knob by its travel in relative mode.
    tOSCJoystick& o = *F->OSC;
    o.SetPosition(40, 40);
    o.SetRightPan(200);
    o.SetRightDistance(200);
    for (bool absolute : {true, false}) {
        o.AbsolutePosition = absolute;
        Drag(false, KnobCentre(o, o.rRightKnob), 6, 3);
        EXPECT_EQ(o.Value(), absolute ? 40 : 46);
        EXPECT_EQ(o.ValueFB(), absolute ? 40 : 43);
        EXPECT_EQ(o.RightPan(), 200);
    }
    o.AbsolutePosition = true;
    Drag(true, KnobCentre(o, o.rKnob), 6, 3);
    EXPECT_EQ(o.Value(), AbsoluteTarget(o, 46, 6, o.TrackLength));
    EXPECT_EQ(o.ValueFB(), AbsoluteTarget(o, 43, 3, o.TrackLengthFB));
}

TEST_F(ObjectControls, TheRightKnobStopsAtTheEdgesAndReportsOnlyMoves) {
    tLISAJoystick& j = *F->Stereo;
    j.SetIsStereo(true);
    j.AbsolutePosition = false;
    j.SetPosition(20, 200);
    j.SetRightPan(250);
    j.SetRightDistance(5);
    TouchCounts counts;
    counts.Bind(j);
    TPoint p = KnobCentre(j, j.rRightKnob);
    SimulateTouch(*F, TTouchAction::Down, p.X, p.Y);
    ASSERT_TRUE(j.ControllingRight);
    // Ten steps right and up: five of them move, the rest push against the corner.
    for (int32_t i = 1; i <= 10; ++i) SimulateTouch(*F, TTouchAction::Move, p.X + i, p.Y - i);
    SimulateTouch(*F, TTouchAction::Up, p.X + 10, p.Y - 10);
    EXPECT_EQ(j.RightPan(), 255);
    EXPECT_EQ(j.RightDistance(), 0);
    EXPECT_EQ(counts.Change, 5);
    EXPECT_EQ(j.Value(), 20);
    EXPECT_EQ(j.ValueFB(), 200);
    // A move by the setters alone takes the difference, clamped.
    j.SetRightPan(-40);
    j.SetRightDistance(999);
    EXPECT_EQ(j.RightPan(), 0);
    EXPECT_EQ(j.RightDistance(), 255);
    EXPECT_EQ(counts.Change, 5);
}

TEST_F(ObjectControls, StereoHidesTheMarksAndMonoGivesThemBack) {
    tLISAJoystick& j = *F->Mono;
    ASSERT_EQ(j.Mark2Pos, 10);
    j.SetIsStereo(true);
    EXPECT_EQ(j.Mark2Pos, j.Mark1Pos);
    // Stereo twice keeps the saved mark.
    j.SetIsStereo(true);
    j.SetIsStereo(false);
    EXPECT_EQ(j.Mark2Pos, 10);
    EXPECT_FALSE(j.IsStereo());
    // Sub levels clamp; knob pictures are kept and given back.
    j.SetLeftSubLevel(300);
    EXPECT_EQ(j.LeftSubLevel(), 255);
    j.SetRightSubLevel(-3);
    EXPECT_EQ(j.RightSubLevel(), 0);
    ASSERT_NE(j.GetKnobBitmap(RightKnob), nullptr);
    EXPECT_EQ(j.GetKnobBitmap(RightKnob)->Width(), 15);
    j.SetKnobBitmap(RightKnob, nullptr);
    EXPECT_EQ(j.GetKnobBitmap(RightKnob), nullptr);
    // A knob of 15 pixels has a ring.
    EXPECT_NE(j.SubLevelArc, nullptr);
}

TEST_F(ObjectControls, TheGroupJoystickKeepsItsRangesThroughItsResponseTable) {
    tLISAGroupJoystick& g = *F->Group;
    g.SetCurveMin(-1);
    g.SetCurveMax(1);
    g.SetCurveType(cv_Lin);
    EXPECT_FALSE(g.GroupHasMembers());
    g.SetPanLimit(0, -1.0f);
    g.SetPanLimit(1, 0.5f);
    EXPECT_EQ(g.PanLimit(0), 0);
    EXPECT_EQ(g.PanLimit(1), g.GetCurveValueIndex(0.5f));
    EXPECT_EQ(g.Value(), g.GetCurveValueIndex(0.5f) / 2);
    EXPECT_NEAR(g.GetPanLimit(1), 0.5f, 0.01f);
    // Distance grows upwards: the maximum is stored as the upper (lower raw) limit.
    g.SetDistanceLimit(0, -1.0f);
    g.SetDistanceLimit(1, 1.0f);
    EXPECT_EQ(g.DistanceLimit(1), 255);
    EXPECT_EQ(g.DistanceLimit(0), 0);
    EXPECT_EQ(g.ValueFB(), 127);
    EXPECT_FLOAT_EQ(g.GetDistanceLimit(0), -1.0f);
    EXPECT_FLOAT_EQ(g.GetDistanceLimit(1), 1.0f);
    // Still no members while the sub-level range is empty.
    EXPECT_FALSE(g.GroupHasMembers());
    EXPECT_TRUE(g.RangeRect().IsEmpty());
    g.SetSubLevelLimit(0, -0.5f);
    g.SetSubLevelLimit(1, 3.0f);
    EXPECT_EQ(g.SubLevelLimit(1), 255);
    EXPECT_NEAR(g.GetSubLevelLimit(0), -0.5f, 0.01f);
    EXPECT_TRUE(g.GroupHasMembers());
    const TRect r = g.RangeRect();
    EXPECT_EQ(r.Left, g.TrackLeft());
    EXPECT_EQ(r.Top, g.TrackTop());
    EXPECT_EQ(r.Bottom, g.TrackTop() + g.TrackLengthFB);
    // A range narrower than 2 pixels is widened around the knob.
    g.SetPanLimit(0, 0.5f);
    EXPECT_EQ(g.RangeRect().Right - g.RangeRect().Left, 2);
    EXPECT_EQ(g.RangeRect().Left, g.TrackLeft() + g.TrackPos - 1);
    // An empty pan range (255/0): neither rectangle nor knob is drawn.
    g.SetPanLimit(0, 1.0f);
    g.SetPanLimit(1, -1.0f);
    EXPECT_FALSE(g.GroupHasMembers());
    F->PaintNow();
    const TPoint centre = KnobCentre(g, g.rKnob);
    EXPECT_EQ(F->Canvas().Pixel(centre.X, centre.Y), TColor(0x402010));
    EXPECT_EQ(F->Canvas().Pixel(g.Left() + 2, g.Top() + 2), TColor(0x402010));
}

TEST_F(ObjectControls, TheWidthBarCopiesItsTemplateAndGrowsFromTheMiddle) {
    tWidthSlider& w = *F->Width;
    int32_t changes = 0;
    F->Template->OnChange = [&changes](TObject*) { ++changes; };
    TFont font;
    font.SetName("Arial");
    w.CopyProperties(*F->Template, &font);
    EXPECT_EQ(w.Color(), TColor(0x00C0FF));
    EXPECT_EQ(w.BorderColour1(), TColor(0x00C0FF));
    EXPECT_EQ(w.BorderColour2(), TColor(0x00C0FF));
    EXPECT_EQ(w.BorderSize(), 1);
    EXPECT_EQ(w.MessageHeader, 0x130Eu);
    EXPECT_FLOAT_EQ(w.CurveMax(), 100.0f);
    EXPECT_EQ(w.CurveType(), cv_Lin);
    EXPECT_EQ(w.Font().Size(), 5);
    EXPECT_EQ(w.Font().Name(), "Arial");
    EXPECT_EQ(w.KnobWidth(), 0);
    EXPECT_EQ(w.KnobHeight(), 0);
    EXPECT_EQ(w.TrackLength, 130);
    EXPECT_EQ(w.Value(), 128);
    // Half of a 130-pixel track, centred in 131 pixels.
    EXPECT_EQ(w.BarRect().Left, (131 - 65) / 2 + 1);
    EXPECT_EQ(w.BarRect().Right - w.BarRect().Left, 65);
    EXPECT_EQ(w.BarRect().Bottom, 9);
    // A drag of 20 pixels to the right is 20 steps wider, through the template's OnChange.
    SimulateMouse(*F, TMouseAction::Down, mbLeft, 60, 88);
    SimulateMouse(*F, TMouseAction::Move, mbLeft, 70, 88, ssLeft);
    SimulateMouse(*F, TMouseAction::Move, mbLeft, 80, 88, ssLeft);
    SimulateMouse(*F, TMouseAction::Up, mbLeft, 80, 88);
    EXPECT_EQ(w.Value(), 148);
    EXPECT_EQ(changes, 2);
}

// Mono with its ring, stereo with both, a stereo pair dragged apart, a group's ranges, the OSC
// joystick and a width bar at half.
TEST_F(ObjectControls, TheControlsAsTheirPicture) {
    F->Width->CopyProperties(*F->Template, nullptr);
    F->Width->SetCaption("width");
    F->Mono->SetPosition(100, 160);
    F->Mono->SetLeftSubLevel(200);
    for (tLISAJoystick* j : {F->Stereo, F->Dragged}) {
        j->SetIsStereo(true);
        j->SetPosition(90, 127);
        j->SetRightPan(165);
        j->SetRightDistance(127);
        j->SetLeftSubLevel(255);
        j->SetRightSubLevel(100);
    }
    F->Dragged->AbsolutePosition = true;
    Drag(false, KnobCentre(*F->Dragged, F->Dragged->rKnob), -14, -18);
    Drag(true, KnobCentre(*F->Dragged, F->Dragged->rRightKnob), 12, 16);
    F->Dragged->SetRightEnabled(false);
    tLISAGroupJoystick& g = *F->Group;
    g.SetCurveMin(0);
    g.SetCurveMax(255);
    g.SetCurveType(cv_Int);
    g.SetPanLimit(0, 50);
    g.SetPanLimit(1, 180);
    g.SetDistanceLimit(0, 60);
    g.SetDistanceLimit(1, 200);
    g.SetSubLevelLimit(0, 80);
    g.SetSubLevelLimit(1, 230);
    F->OSC->SetPosition(200, 60);
    F->Invalidate();
    const TBitmap32 picture = F->Snapshot();
    testsupport::ExpectMatchesReference(picture, testsupport::ExternalPicturesFolder() + "ObjectControls.png",
                                        picture.Width() * picture.Height() / 200, "ZX_WRITE_EXTERNAL_PICTURES");
}

}  // namespace

} // namespace zx::test_ExternalObjectControlsTest
