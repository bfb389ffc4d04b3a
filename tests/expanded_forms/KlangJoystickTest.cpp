// The KLANG joystick's geometry as numbers: the polar offset, where the knob stands for a value in
// each mode, which value a point of the circle gives, the width handles' places and the width a
// dragged handle asks for, and the elevation bar's band. Sizes are the head's (275 x 245, knob
// 35 x 35, circle radius 102) and the panel's small joystick (69 x 56, knob 7 x 7, radius 24).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expanded_forms/forms/KlangJoystick.h"
#include "platform/Components.h"
#include "platform/widgets/Forms.h"

namespace zx::test_KlangJoystickTest {

namespace {

struct tSize {
    int32_t Width, Height, Knob, TrackLeft;
};
constexpr tSize Head{275, 245, 35, 74}, Small{69, 56, 7, 18};

// A joystick set up as the forms set theirs up.
TOwned<tKlangJoystick> Joystick(const tSize& S) {
    TOwned<tKlangJoystick> j = MakeOwned<tKlangJoystick>(nullptr);
    j->SetBounds(0, 0, S.Width, S.Height);
    j->SetKnobWidth(S.Knob);
    j->SetKnobHeight(S.Knob);
    j->SetBorder(0);
    j->SetTrackLeft(S.TrackLeft);
    j->PositionKnob();
    return j;
}

TEST(KlangJoystickGeometry, PolarOffsetPointsDownAtZeroAndLeftAtNinety) {
    const struct {
        float Radius, Angle;
        int32_t X, Y;
    } cases[] = {{100, 0, 0, 100},   {100, 90, -100, 0}, {100, 180, 0, -100}, {100, 270, 100, 0},
                 {10, 45, -7, 7},    {102, 179, -2, -102}, {102, 181, 2, -102}, {24, 360, 0, 24}};
    for (const auto& c : cases) {
        const TPoint p = tKlangJoystick::PolarOffset(c.Radius, c.Angle);
        EXPECT_EQ(p.X, c.X) << c.Radius << " at " << c.Angle;
        EXPECT_EQ(p.Y, c.Y) << c.Radius << " at " << c.Angle;
    }
}

// The circle's radius follows the size: (H - knob - H div 40) div 2.
TEST(KlangJoystickGeometry, TheCircleRadiusFollowsTheHeight) {
    EXPECT_EQ(Joystick(Head)->TrackSize(), 102);
    EXPECT_EQ(Joystick(Small)->TrackSize(), 24);
}

// The knob's top-left corner for a value: the centre in mono, a horizontal line in stereo, the
// circle at Round(v / 255 x 360) degrees in 3D and i3D (0 at the bottom, 64 left, 127 top).
TEST(KlangJoystickGeometry, ValueToKnobPointInEachMode) {
    const struct {
        const tSize* Size;
        int32_t Mode, Value, X, Y;
    } cases[] = {
        {&Head, KlangMode3D, 0, 121, 208},    {&Head, KlangMode3D, 64, 19, 106},   {&Head, KlangMode3D, 127, 119, 4},
        {&Head, KlangMode3D, 128, 123, 4},    {&Head, KlangMode3D, 191, 223, 106}, {&Head, KlangMode3D, 255, 121, 208},
        {&Head, KlangModeI3D, 64, 19, 106},   {&Head, KlangModeMono, 0, 120, 106}, {&Head, KlangModeMono, 200, 120, 106},
        {&Head, KlangModeStereo, 0, 57, 106}, {&Head, KlangModeStereo, 128, 120, 106},
        {&Head, KlangModeStereo, 255, 183, 106},
        {&Small, KlangMode3D, 0, 32, 49},     {&Small, KlangMode3D, 64, 8, 25},    {&Small, KlangMode3D, 127, 32, 1},
        {&Small, KlangModeStereo, 0, 15, 25}, {&Small, KlangModeStereo, 255, 47, 25},
        {&Small, KlangModeMono, 90, 31, 25},
    };
    for (const auto& c : cases) {
        TOwned<tKlangJoystick> j = Joystick(*c.Size);
        j->SetKlangMode(c.Mode);
        j->SetValue(c.Value == 0 ? 1 : 0);   // a change, so that the value below is set
        j->SetValue(c.Value);
        const std::string what = std::to_string(c.Size->Width) + " mode " + std::to_string(c.Mode) + " value " +
                                 std::to_string(c.Value);
        EXPECT_EQ(j->rKnob.Left, c.X) << what;
        EXPECT_EQ(j->rKnob.Top, c.Y) << what;
        EXPECT_EQ(j->rKnob.Width(), c.Size->Knob) << what;
    }
}

// The value of the circle point nearest a point given relative to the centre (the first of two
// equally near wins); a point further than the control's width from every circle point keeps
// the value.
TEST(KlangJoystickGeometry, TouchPointToValue) {
    TOwned<tKlangJoystick> j = Joystick(Head);
    j->SetValue(77);
    const struct {
        int32_t X, Y, Value;
    } cases[] = {{0, 102, 0},     {0, 40, 0},    {-102, 0, 64},  {-60, 0, 64},     {0, -102, 127},
                 {0, -300, 127},  {102, 0, 191}, {72, 72, 223},  {-71, -73, 96},   {1000, 1000, 77},
                 {-350, 0, 64},   {-400, 0, 77}};
    for (const auto& c : cases) EXPECT_EQ(j->ValueAtPoint(c.X, c.Y), c.Value) << c.X << "," << c.Y;
}

// A mode change keeps the azimuth in degrees: stereo narrows the curve to -90 .. +90, a mode
// after stereo widens it again to -180 .. +180.
TEST(KlangJoystickGeometry, StereoNarrowsTheCurveAndKeepsTheDegrees) {
    TOwned<tKlangJoystick> j = Joystick(Head);
    j->SetKlangMode(KlangMode3D);
    j->SetCurveValue(45);
    const struct {
        int32_t Mode;
        float Min, Max;
    } steps[] = {{KlangModeStereo, -90, 90}, {KlangModeStereo, -90, 90}, {KlangModeI3D, -180, 180},
                 {KlangModeMono, -180, 180}};
    for (const auto& s : steps) {
        j->SetKlangMode(s.Mode);
        EXPECT_EQ(j->Mode(), s.Mode);
        EXPECT_EQ(j->CurveMin(), s.Min) << s.Mode;
        EXPECT_EQ(j->CurveMax(), s.Max) << s.Mode;
        EXPECT_NEAR(j->CurveValue(), 45, 1.0) << s.Mode;
    }
}

// The handles stand on the circle at the azimuth less and plus half the width (both bitmaps
// needed), and a drag of one asks for twice the angle between the finger's circle point and the
// azimuth. The source sits at the back (value 0, -180 degrees): its left handle is on the
// screen's right.
TEST(KlangJoystickGeometry, WidthHandlesAndTheWidthTheyAskFor) {
    TOwned<tKlangJoystick> j = Joystick(Head);
    j->SetKlangMode(KlangMode3D);
    j->SetStereoSource(true);
    j->SetValue(0);
    j->SetStereoWidth(180);
    TBitmap32 picture(275, 245);
    j->DrawWidthBitmaps(picture);
    EXPECT_TRUE(j->rStereoWidths[0].IsEmpty()) << "without bitmaps no handles";
    const TBitmap32 left = KlangWidthHandlePicture(15, clRed), right = KlangWidthHandlePicture(15, clBlue);
    j->SetWidthBitmap(0, &left);
    j->SetWidthBitmap(1, &right);
    j->DrawWidthBitmaps(picture);
    // Left: -180 - 90 + 180 = -90 degrees; right: 90 degrees.
    EXPECT_EQ(j->rStereoWidths[0], Bounds(233, 116, 15, 15));
    EXPECT_EQ(j->rStereoWidths[1], Bounds(29, 116, 15, 15));

    std::vector<float> asked;
    j->SetOnWidthChange([&](float W) { asked.push_back(W); });
    const struct {
        TPoint Touch;
        int32_t Controlling;
        TPoint To;
        float Width;
    } drags[] = {
        // The right handle dragged to the head's left (64, -90 degrees in the response table): 2 x 90.
        {{36, 123}, 2, {137 - 102, 122}, 180},
        // The left handle dragged to the bottom (0, -180 degrees): no width.
        {{240, 123}, 1, {137, 122 + 102}, 0.0f},
        // The left handle dragged to the head's right (191, 90 degrees): 2 x -270.
        {{240, 123}, 1, {137 + 102, 122}, -540},
    };
    for (const auto& d : drags) {
        asked.clear();
        j->CheckWidthHandles(d.Touch.X, d.Touch.Y);
        EXPECT_EQ(j->ControllingWidth, d.Controlling);
        j->Touch(d.Touch.X, d.Touch.Y);
        j->Slide(d.To.X, d.To.Y);
        j->Release();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NEAR(asked[0], d.Width, 0.02f);
        EXPECT_EQ(j->Value(), 0) << "a handle leaves the source";
    }
    j->CheckWidthHandles(137, 122);
    EXPECT_EQ(j->ControllingWidth, 0);
}

// Sliding moves the source: one value step per pixel across in stereo, the nearest circle
// point in 3D, nothing in mono; OnChange only for a change.
TEST(KlangJoystickGeometry, SlidingInEachMode) {
    const struct {
        int32_t Mode, Start;
        std::vector<TPoint> Path;
        int32_t Value, Changes;
    } cases[] = {
        {KlangModeStereo, 100, {{10, 10}, {15, 200}, {12, 0}}, 102, 2},
        {KlangModeStereo, 250, {{0, 0}, {40, 0}}, 255, 1},
        {KlangModeStereo, 3, {{40, 0}, {0, 0}}, 0, 1},
        {KlangMode3D, 100, {{137, 122}, {137 - 102, 122}, {137 + 102, 122}}, 191, 2},
        {KlangModeI3D, 100, {{0, 0}, {137, 224}}, 0, 1},
        {KlangModeMono, 100, {{0, 0}, {137, 224}}, 100, 0},
    };
    for (const auto& c : cases) {
        TOwned<tKlangJoystick> j = Joystick(Head);
        j->SetKlangMode(c.Mode);
        j->SetValue(c.Start);
        int32_t changes = 0;
        j->OnChange = [&](TObject*) { ++changes; };
        j->Touch(c.Path[0].X, c.Path[0].Y);
        for (size_t i = 1; i < c.Path.size(); ++i) j->Slide(c.Path[i].X, c.Path[i].Y);
        j->Release();
        EXPECT_EQ(j->Value(), c.Value) << c.Mode << " from " << c.Start;
        EXPECT_EQ(changes, c.Changes) << c.Mode << " from " << c.Start;
        // No touch, no slide.
        j->Slide(5, 5);
        EXPECT_EQ(j->Value(), c.Value);
    }
}

// The elevation bar's knob stands TrackPos pixels above the bottom: the band runs from the
// centre (H div 2 + 1) to it.
TEST(KlangJoystickGeometry, TheElevationKnobFromTheCentre) {
    TOwned<tKlangElevationSlider> e = MakeOwned<tKlangElevationSlider>(nullptr);
    e->SetBounds(0, 0, 17, 217);
    e->SetCurveType(cv_Lin);
    e->SetCurveMin(-90);
    e->SetCurveMax(90);
    e->SetTrackLength(216);
    const struct {
        int32_t Value, KnobTop;
    } cases[] = {{0, 217}, {128, 109}, {255, 2}, {64, 163}};
    for (const auto& c : cases) {
        e->SetValue(c.Value);
        EXPECT_EQ(e->rKnob.Top, c.KnobTop) << c.Value;
    }
}

} // namespace

} // namespace zx::test_KlangJoystickTest
