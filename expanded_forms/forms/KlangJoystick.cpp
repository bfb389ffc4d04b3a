/*
 * Places, drags and paints the azimuth joystick and the elevation bar. In the joystick, fValue (0
 * to 255) and fMode decide everything: KnobPlace turns them into a corner, PlaceKnob stores that
 * in rKnob, and DrawGlyph paints from rKnob. A touch enters through Slide, which either moves the
 * source or reports a new stereo width, depending on ControllingWidth. Resize has to run before
 * the geometry counts, because it sets the track radius. The bar has no knob picture and paints
 * only the band between its centre and its value.
 */
#include "expanded_forms/forms/KlangJoystick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/Components.h"
#include "platform/Graphics.h"

namespace zx {

namespace {

constexpr double KjPi = 3.14159265358979323846;
constexpr TColor KjKnobColour = 0x00E8E8E8, KjKnobOutline = 0x00303030;

// Halves go to the even neighbour, as the console's own arithmetic rounds.
int32_t KjRound(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

} // namespace

// ==== The azimuth joystick ====

tKlangJoystick::tKlangJoystick(TComponent* AOwner) : tJoystick32(AOwner) {
    // Value 0 is -180 degrees and 255 is +180, which are the same point at the bottom of the
    // circle; 0 degrees falls midway, at the top.
    SetCurveType(cv_Lin);
    SetCurveMin(-180);
    SetCurveMax(180);
    Mark1Pos = 0;
    Mark2Pos = 0;
}

void tKlangJoystick::SetBorder(uint8_t Value) {
    fBorder = Value;
    Resize();
}

void tKlangJoystick::SetStereoSource(bool Value) {
    fStereoSource = Value;
    Invalidate();
}

void tKlangJoystick::SetStereoWidth(float Value) {
    fStereoWidth = Value;
    Invalidate();
}

const TBitmap32* tKlangJoystick::GetWidthBitmap(int32_t Index) const {
    return Index == 0 || Index == 1 ? fWidthBitmaps[static_cast<size_t>(Index)].get() : nullptr;
}

// The picture is copied, so the caller keeps its own. A null or empty one clears the slot, and
// DrawWidthBitmaps then draws neither handle.
void tKlangJoystick::SetWidthBitmap(int32_t Index, const TBitmap32* Bitmap) {
    if (Index != 0 && Index != 1) return;
    auto& slot = fWidthBitmaps[static_cast<size_t>(Index)];
    if (!Bitmap || Bitmap->Empty()) {
        slot.reset();
        return;
    }
    slot = std::make_unique<TBitmap32>();
    slot->Assign(*Bitmap);
}

// ---- Geometry ----

void tKlangJoystick::Resize() {
    tJoystick32::Resize();
    // Half the height left after the knob and a margin of one fortieth: height 200 and knob 20
    // give (200 - 20 - 5) / 2 = 87. PlaceKnob must follow, as it reads this radius.
    fTrackSize = static_cast<int16_t>((Height() - fKnobHeight - Height() / 40) / 2);
    PlaceKnob();
}

// Screen Y grows downwards, so a positive cosine points down. Radius 100 at 90 degrees gives
// (-100, 0), at 180 degrees (0, -100).
TPoint tKlangJoystick::PolarOffset(float Radius, float Angle) {
    const double a = double(Angle) * KjPi / 180.0;
    return {KjRound(-double(Radius) * std::sin(a)), KjRound(double(Radius) * std::cos(a))};
}

TPoint tKlangJoystick::KnobPlace() const {
    const int32_t w = Width(), h = Height(), kw = fKnobWidth, kh = fKnobHeight;
    if (fMode == KlangModeMono) return {(w - kw) / 2, (h - kh) / 2 + 1};
    // With width 200, fTrackLeft 20 and knob width 20, value 0 gives X 10, 128 gives 90 and 255
    // gives 169: the shift divides by 256, so the last pixel of travel is not reached.
    if (fMode == KlangModeStereo) return {fTrackLeft - kw / 2 + (((w - 2 * fTrackLeft) * fValue) >> 8), (h - kh) / 2 + 1};
    // The angle is rounded to whole degrees: value 64 is 90.35 and is placed at 90.
    const TPoint p = PolarOffset(fTrackSize, float(KjRound(fValue / 255.0 * 360.0)));
    return {p.X + (w - kw) / 2 + 1, p.Y + (h - kh) / 2 + 1};
}

void tKlangJoystick::PlaceKnob() {
    const TPoint p = KnobPlace();
    rKnob = Bounds(p.X, p.Y, fKnobWidth, fKnobHeight);
    fGlyphPosition = {rKnob.Left, rKnob.Top};
}

// Nothing is redrawn when corner and size are unchanged. The erase comes before PlaceKnob, while
// rKnob still holds the old place.
void tKlangJoystick::PositionKnob() {
    const TPoint p = KnobPlace();
    if (p.X == rKnob.Left && p.Y == rKnob.Top && rKnob.Width() == fKnobWidth && rKnob.Height() == fKnobHeight) return;
    const bool draw = IsVisible() && Canvas;
    if (draw) EraseKnob(0);
    PlaceKnob();
    if (draw) DrawGlyph();
}

// Tries all 256 circle points. The comparison is strict, so of equal distances the lowest value
// wins: 255 shares its point with 0 and loses to it.
int32_t tKlangJoystick::ValueAtPoint(int32_t X, int32_t Y) const {
    int32_t best = fValue;
    double nearest = std::numeric_limits<double>::max();
    for (int32_t i = 0; i <= 255; ++i) {
        const TPoint p = PolarOffset(fTrackSize, float(i * 360.0 / 255.0));
        const double d = std::hypot(double(p.X - X), double(p.Y - Y));
        if (d < nearest) {
            nearest = d;
            best = i;
        }
    }
    return nearest < Width() ? best : fValue;
}

// ---- Values and modes ----

void tKlangJoystick::SetValue(int32_t aValue) {
    // Out-of-range values are clamped first, so 300 at value 255 counts as no change and raises no
    // event. The event comes after fValue is stored but before the knob moves.
    const int32_t v = std::clamp(aValue, 0, 255);
    if (v == fValue) return;
    fValue = v;
    if (OnValueChange) OnValueChange(this);
    PositionKnob();
}

void tKlangJoystick::SetKlangMode(int32_t Mode) {
    fMode = Mode;
    // The angle is read before the range changes and set again afterwards, so the source keeps its
    // direction. On a linear curve 45 degrees is about value 159 in the full range and 191 in the
    // stereo range.
    const float degrees = CurveValue();
    if (Mode == KlangModeStereo) {
        SetCurveMin(-90);
        SetCurveMax(90);
    } else if (CurveMin() == -90 && CurveMax() == 90) {
        SetCurveMin(-180);
        SetCurveMax(180);
    }
    SetCurveValue(degrees);
    PositionKnob();
    Invalidate();
}

// ---- Width handles ----

void tKlangJoystick::CheckWidthHandles(int32_t X, int32_t Y) {
    const TPoint p{X, Y};
    // The right handle is tested first and wins where the two overlap, as they do at width 0. The
    // rectangles are those of the last drawing.
    ControllingWidth = rStereoWidths[1].Contains(p) ? 2 : rStereoWidths[0].Contains(p) ? 1 : 0;
}

void tKlangJoystick::DrawWidthBitmaps(TBitmap32& Bitmap) {
    if (!fWidthBitmaps[0] || !fWidthBitmaps[1]) return;
    const float c = CurveValue();
    // Curve angle 0 is up while PolarOffset has 180 up, hence the added 180. Source 0 with width
    // 60 gives 150 (upper left) and 210 (upper right).
    const float angles[2] = {c - fStereoWidth / 2 + 180, c + fStereoWidth / 2 + 180};
    for (size_t i = 0; i < 2; ++i) {
        const TBitmap32& handle = *fWidthBitmaps[i];
        const TPoint p = PolarOffset(fTrackSize, angles[i]);
        // Kept for CheckWidthHandles, which finds the handle under a touch from these rectangles.
        rStereoWidths[i] = Bounds((Width() - handle.Width()) / 2 + p.X + 1, (Height() - handle.Height()) / 2 + p.Y + 1,
                                  handle.Width(), handle.Height());
        handle.DrawTo(Bitmap, rStereoWidths[i].Left, rStereoWidths[i].Top);
    }
}

// ---- Touch ----

void tKlangJoystick::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || (X == LastMousePos.X && Y == LastMousePos.Y)) return;
    if (ControllingWidth == 0) {
        int32_t v = fValue;
        // Stereo moves by the finger's travel, one value per pixel; the circle modes jump to the
        // nearest point. In mono the value stays.
        if (fMode == KlangModeStereo) v = std::clamp(fValue + X - LastMousePos.X, 0, 255);
        else if (fMode > KlangModeStereo) v = ValueAtPoint(X - Width() / 2, Y - Height() / 2);
        if (v != fValue) {
            fValue = v;
            PositionKnob();
            Change();
        }
    } else if (fOnWidthChange) {
        // A handle stands half the width from the source, so its distance is doubled: source 0 and
        // left handle at -30 give 60. fStereoWidth is not set here; the handles follow once
        // SetStereoWidth is called.
        const float p = FindCurveValue(ValueAtPoint(X - Width() / 2, Y - Height() / 2));
        const float c = CurveValue();
        fOnWidthChange(ControllingWidth == 1 ? 2 * (c - p) : 2 * (p - c));
    }
    LastMousePos = {X, Y};
}

// ---- Drawing ----

void tKlangJoystick::DrawKnob(TCanvas& On, int32_t X, int32_t Y) {
    if (HasGlyph()) {
        On.Draw(X, Y, *fGlyphs);
        return;
    }
    On.Brush.Color = KjKnobColour;
    On.Brush.Style = bsSolid;
    On.Pen.Color = KjKnobOutline;
    On.Pen.Style = psSolid;
    On.Pen.Width = 1;
    On.Ellipse(Bounds(X, Y, fKnobWidth, fKnobHeight));
}

void tKlangJoystick::DrawGlyph() {
    if (!Canvas) return;
    if (fMode > KlangModeStereo && fStereoSource) {
        // The whole control at once: the handles move with the source.
        TBitmap32 picture;
        picture.SetSize(Width(), Height());
        if (fBackGlyph && !fBackGlyph->Empty()) fBackGlyph->DrawTo(picture, 0, 0);
        else picture.Clear(Color32(Color()));
        TCanvas canvas(&picture);
        // The picture starts at the control's own corner, so Left and Top are added only when it
        // goes onto the canvas. The handles come last and lie over the knob.
        DrawKnob(canvas, rKnob.Left, rKnob.Top);
        DrawWidthBitmaps(picture);
        Canvas->Draw(Left(), Top(), picture);
        return;
    }
    FillFromBack(rKnob);
    DrawKnob(*Canvas, Left() + rKnob.Left, Top() + rKnob.Top);
}

void tKlangJoystick::DrawCrossLines(int32_t, int32_t, TColor) {}

// ==== Pictures ====

namespace {

// Points are 5 degrees apart, and the first is not repeated at the end: the drawing calls close
// the shape.
std::vector<TFloatPoint> KjEllipse(float Cx, float Cy, float Rx, float Ry) {
    std::vector<TFloatPoint> points;
    for (int32_t i = 0; i < 72; ++i) {
        const double a = i * 2 * KjPi / 72;
        points.push_back({float(Cx + Rx * std::cos(a)), float(Cy + Ry * std::sin(a))});
    }
    return points;
}

} // namespace

TBitmap32 KlangHeadPicture(int32_t Width, int32_t Height, int32_t Radius) {
    TBitmap32 picture;
    picture.SetSize(Width, Height);
    picture.Clear(Color32(clBlack));
    // The knob's centre of the value at angle 0 lies one pixel right of and below the middle.
    const float cx = Width / 2 + 0.5f, cy = Height / 2 + 0.5f;
    PolylineFS(picture, KjEllipse(cx, cy, float(Radius), float(Radius)), Color32(0x00606060), true, 1.5f);
    // A third of the circle's radius, but at least 3 pixels: radius 60 gives 20.
    const float head = std::max(3.0f, Radius / 3.0f);
    // The nose is drawn before the head, whose disc then covers its base.
    PolygonFS(picture, {{cx - head / 3, cy - head * 0.9f}, {cx, cy - head * 1.35f}, {cx + head / 3, cy - head * 0.9f}},
              Color32(0x00909090));
    PolygonFS(picture, KjEllipse(cx, cy, head * 0.85f, head), Color32(0x00707070));
    PolygonFS(picture, KjEllipse(cx - head * 0.85f, cy, head * 0.15f, head * 0.3f), Color32(0x00909090));
    PolygonFS(picture, KjEllipse(cx + head * 0.85f, cy, head * 0.15f, head * 0.3f), Color32(0x00909090));
    return picture;
}

TBitmap32 KlangWidthHandlePicture(int32_t Size, TColor Colour) {
    TBitmap32 picture;
    picture.SetSize(Size, Size);
    picture.Clear(clTransparent32);
    // Blending lets the background show around the disc when the handle is drawn onto another
    // picture.
    picture.DrawMode = dmBlend;
    PolygonFS(picture, KjEllipse(Size / 2.0f, Size / 2.0f, Size / 2.0f - 0.5f, Size / 2.0f - 0.5f), Color32(Colour));
    return picture;
}

// ==== The elevation bar ====

tKlangElevationSlider::tKlangElevationSlider(TComponent* AOwner) : tVSlider32(AOwner) {
    AutoSize = false;
    // With no size of its own, the knob rectangle only marks the level where the band ends.
    fKnobWidth = 0;
    fKnobHeight = 0;
    fTrackWidth = 0;
    Mark1Pos = 0;
    Mark2Pos = 0;
}

void tKlangElevationSlider::SetTrackLength(int32_t Value) {
    TrackLength = Value;
    TrackPos = ValueToPixels(fValue);
    PlaceKnob();
}

// With height 100 the centre is row 51: a knob at 30 gives rows 30 to 51, one at 71 gives 51 to
// 71. At the centre one row remains, so the bar stays visible.
TRect tKlangElevationSlider::Band() const {
    const int32_t m = Height() / 2 + 1;
    if (rKnob.Bottom > m) return {0, m, Width(), rKnob.Bottom};
    if (rKnob.Top < m) return {0, rKnob.Top, Width(), m};
    return {0, m, Width(), m + 1};
}

void tKlangElevationSlider::DrawGlyph() {
    if (!Canvas) return;
    TRect r = Band();
    OffsetRect(r, Left(), Top() - 1);
    Canvas->Brush.Color = Color();
    Canvas->Brush.Style = bsSolid;
    Canvas->FillRect(r);
}

void tKlangElevationSlider::EraseKnob(int32_t dTrack) {
    // The knob came dTrack pixels from below (negative: from above).
    TRect r = Band();
    // The row the knob came from is added to the band, so a shrinking bar clears its old end. A
    // move from 20 to 30 has dTrack -10 and repaints from 20. The shift of one pixel up matches
    // DrawGlyph.
    const int32_t was = rKnob.Top + dTrack;
    r.Top = std::min(r.Top, was);
    r.Bottom = std::max(r.Bottom, was + 1);
    OffsetRect(r, 0, -1);
    InvalidateOnParent(r);
}

tKlangJoystick* MakeKlangJoystick(TWinControl& Form, tJoystick32& Designed, const std::string& Name) {
    auto* j = Make<tKlangJoystick>(&Form);
    j->SetName(Name);
    j->SetParent(&Form);
    j->SetBounds(Designed.Left(), Designed.Top(), Designed.Width(), Designed.Height());
    j->SetBackGlyph(Designed.BackGlyph());
    j->SetCurveType(Designed.CurveType());
    j->SetCurveMin(Designed.CurveMin());
    j->SetCurveMax(Designed.CurveMax());
    j->SetGlyphs(Designed.Glyphs());
    j->SetKnobWidth(Designed.KnobWidth());
    j->SetKnobHeight(Designed.KnobHeight());
    j->MessageHeader = Designed.MessageHeader;
    j->OnChange = Designed.OnChange;
    // SetBorder runs Resize, so it follows the knob size: the track radius is worked out from the
    // knob height.
    j->SetBorder(0);
    j->Mark1Pos = j->Mark2Pos = 0;
    return j;
}

} // namespace zx
