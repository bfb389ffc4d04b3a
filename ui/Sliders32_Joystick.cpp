// The two-axis joystick pad: X is Value, Y is ValueFB.
#include <algorithm>

#include "ui/Sliders32.h"

namespace zx {

namespace {

// Takes 64 bits so that the sum of two 32-bit numbers cannot overflow before it is cut to 0..255.
int32_t Sliders32JoystickClampRaw(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 255)); }

} // namespace

tJoystick32::tJoystick32(TComponent* AOwner) : tHSlider32(AOwner) {
    ControlType = ctlJoystick;
    AutoSize = false;
    fTrackWidth = 0;
    fKnobWidth = 9;
    fKnobHeight = 9;
    TrackColour = clSilver;
    SetColor(clBlack);
    SetBounds(Left(), Top(), 48, 48);
    TouchRect = BoundsRect();
    Resize();
}

// Rounds v * TrackLengthFB / 256. On the default 48-pixel pad the travel is 37, so 255 gives (9435
// + 127) >> 8 = 37 and 128 gives 18. v must not be negative, because the product is unsigned.
int32_t tJoystick32::ValueFBToPixels(int32_t v) const {
    return int32_t((uint32_t(v) * uint32_t(std::max(0, TrackLengthFB)) + 127u) >> 8);
}

void tJoystick32::ResizeGeometry() {
    tHSlider32::ResizeGeometry();
    // The track origin is the knob's centre at value 0, so the knob stays inside the border. At 48
    // pixels with a 9-pixel knob the centre runs from 5 to 42 and the knob covers 1 to 46.
    fTrackLeft = fBorder + fKnobWidth / 2;
    fTrackTop = fBorder + fKnobHeight / 2;
    TrackLength = Width() - fKnobWidth - 2 * fBorder;
    TrackLengthFB = Height() - fKnobHeight - 2 * fBorder;
    TrackPos = ValueToPixels(fValue);
    TrackPosFB = ValueFBToPixels(fValueFB);
    Mark2Pos = fKnobWidth - 1;
    PlaceKnob();
}

void tJoystick32::PlaceKnob() {
    rKnob = Bounds(fTrackLeft + TrackPos - fKnobWidth / 2, fTrackTop + TrackPosFB - fKnobHeight / 2, fKnobWidth,
                   fKnobHeight);
    fGlyphPosition = {rKnob.Left, rKnob.Top};
}

void tJoystick32::SetBackGlyph(const TBitmap32* Value) {
    if (!Value) fBackGlyph.reset();
    else {
        if (!fBackGlyph) fBackGlyph = std::make_unique<TBitmap32>();
        fBackGlyph->Assign(*Value);
    }
    if (AutoSize && fBackGlyph && !fBackGlyph->Empty()) SetBounds(Left(), Top(), fBackGlyph->Width(), fBackGlyph->Height());
    else Invalidate();
}

void tJoystick32::LoadBackGlyph(const std::string& aFilename) {
    TBitmap32 loaded;
    // A file that fails to load leaves the present picture in place.
    if (!loaded.LoadFromFile(aFilename)) return;
    SetBackGlyph(&loaded);
}

// ---- Movement ----

bool tJoystick32::MoveStickBy(int32_t dx, int32_t dy) {
    // SetValue, SetValueFB, SetPosition, Slide and the outside stick all move the knob through
    // here; raising events is left to them.
    const int32_t x = Sliders32JoystickClampRaw(int64_t(fValue) + dx);
    const int32_t y = Sliders32JoystickClampRaw(int64_t(fValueFB) + dy);
    const bool changed = x != fValue || y != fValueFB;
    fValue = x;
    fValueFB = y;
    const int32_t px = ValueToPixels(x);
    const int32_t py = ValueFBToPixels(y);
    // The result tells of the values, not the pixels: on the default pad ValueFB 127 and 128 both
    // lie at pixel 18, so that step returns true without drawing.
    if (px == TrackPos && py == TrackPosFB) return changed;
    const bool draw = IsVisible() && Canvas;
    bool created = draw && CreatedBackBuffer();
    // The erase reads TrackPos, TrackPosFB and rKnob, so it must run before they move.
    if (draw) EraseKnob(0);
    OffsetRect(rKnob, px - TrackPos, py - TrackPosFB);
    fGlyphPosition = {rKnob.Left, rKnob.Top};
    TrackPos = px;
    TrackPosFB = py;
    if (draw) DrawGlyph();
    DestroyBackBuffer(created);
    return changed;
}

bool tJoystick32::MoveKnob(int32_t /*dv*/) { return false; }

void tJoystick32::SetValue(int32_t aValue) {
    // A latched stick lets go when a different value is set more than 500 ms after the last report
    // on either axis. The unsigned difference stays right when the tick count wraps.
    if (aValue != JoystickValue && StickStuck && KnobTickCount() - StickMoveTime > 500) {
        StickStuck = false;
        JoystickValue = -1;
    }
    // From a value in 0..255 a step of 256 reaches either end, so cutting the difference loses
    // nothing. The event fires even if the value stays the same.
    MoveStickBy(int32_t(std::clamp<int64_t>(int64_t(aValue) - fValue, -256, 256)), 0);
    if (OnValueChange) OnValueChange(this);
}

void tJoystick32::SetValueFB(int32_t Value) {
    if (Value != JoystickValueFB && StickStuckFB && KnobTickCount() - StickMoveTime > 500) {
        StickStuckFB = false;
        JoystickValueFB = -1;
    }
    MoveStickBy(0, int32_t(std::clamp<int64_t>(int64_t(Value) - fValueFB, -256, 256)));
    if (OnValueChange) OnValueChange(this);
}

void tJoystick32::SetPosition(int32_t x, int32_t y) {
    // Unlike SetValue, this raises no OnValueChange and leaves the stick latches alone.
    if (x != fValue || y != fValueFB)
        MoveStickBy(int32_t(std::clamp<int64_t>(int64_t(x) - fValue, -256, 256)),
                    int32_t(std::clamp<int64_t>(int64_t(y) - fValueFB, -256, 256)));
}

void tJoystick32::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || (X == LastMousePos.X && Y == LastMousePos.Y)) return;
    // Down increases ValueFB.
    if (MoveStickBy(X - LastMousePos.X, Y - LastMousePos.Y)) Change();
    // Stored even when the value is held at an end, so a finger that turns back moves the knob at
    // once.
    LastMousePos = {X, Y};
}

// ---- Outside stick ----

void tJoystick32::MoveStickAxis(int32_t a, bool isY) {
    int32_t& stick = isY ? JoystickValueFB : JoystickValue;
    bool& stuck = isY ? StickStuckFB : StickStuck;
    const int32_t value = isY ? fValueFB : fValue;
    // Latches when the value lies between the last report and this one. With the value at 100,
    // reports of 90 then 110 latch, and so do 120 then 95, but 120 then 110 do not. The first
    // report after -1 cannot latch, so the knob does not jump to the stick.
    if (!stuck) stuck = (stick > value) != (stick != -1 && value <= a);
    if (stuck) {
        const int32_t d = int32_t(std::clamp<int64_t>(int64_t(a) - value, -256, 256));
        if (isY ? MoveStickBy(0, d) : MoveStickBy(d, 0)) Change();
    }
    // Noted for a repeated position too, so a stick that keeps reporting holds its latch.
    StickMoveTime = KnobTickCount();
    if (a == stick) return;
    const bool draw = IsVisible() && Canvas;
    if (draw) {
        // The old cross comes off and the knob goes back over it.
        Erasing = true;
        DrawCrossLines(JoystickPos.X, JoystickPos.Y, clLime);
        Erasing = false;
        DrawGlyph();
    }
    stick = a;
    if (isY) JoystickPos.Y = ValueFBToPixels(std::clamp(a, 0, 255));
    else JoystickPos.X = ValueToPixels(std::clamp(a, 0, 255));
    if (draw) DrawStickCross();
}

void tJoystick32::MoveStickX(int32_t x) { MoveStickAxis(x, false); }

void tJoystick32::MoveStickY(int32_t y) { MoveStickAxis(y, true); }

void tJoystick32::UnAssign() {
    if (IsVisible() && Canvas) {
        // The erase needs the old JoystickPos, so it comes before the reset.
        Erasing = true;
        DrawCrossLines(JoystickPos.X, JoystickPos.Y, clLime);
        Erasing = false;
        DrawGlyph();
    }
    JoystickValue = -1;
    JoystickValueFB = -1;
    JoystickPos = {-1, -1};
    StickStuck = false;
    StickStuckFB = false;
}

// ---- Painting ----

void tJoystick32::FillFromBack(const TRect& R) {
    if (!Canvas || R.IsEmpty()) return;
    if (fBackGlyph && !fBackGlyph->Empty()) {
        // R is also the source rectangle, so the picture lines up with the control's top left
        // corner.
        Canvas->Draw(Left() + R.Left, Top() + R.Top, *fBackGlyph, R);
        return;
    }
    Canvas->Brush.Color = Color();
    Canvas->Brush.Style = bsSolid;
    Canvas->FillRect({Left() + R.Left, Top() + R.Top, Left() + R.Right, Top() + R.Bottom});
}

void tJoystick32::DrawCrossLines(int32_t x, int32_t y, TColor Colour) {
    // An axis without a position has no line.
    if (y >= 0) {
        const int32_t row = fTrackTop + y;
        // While Erasing is set the same lines are restored from the background and Colour is not
        // used.
        if (Erasing) FillFromBack({0, row, Width(), row + 1});
        else TrackLine(false, 0, row, Width(), row, Colour);
    }
    if (x >= 0) {
        const int32_t column = fTrackLeft + x;
        if (Erasing) FillFromBack({column, 0, column + 1, Height()});
        else TrackLine(false, column, 0, column, Height(), Colour);
    }
}

void tJoystick32::DrawStickCross() {
    if (JoystickPos.X < 0 && JoystickPos.Y < 0) return;
    DrawCrossLines(JoystickPos.X, JoystickPos.Y, clLime);
}

void tJoystick32::DrawTrack(bool /*ToBackBuffer*/, int32_t /*TrackFrom*/, int32_t /*TrackTo*/) {
    // The track is the cross-hair through the knob's centre, redrawn in full, so the range is not
    // needed.
    DrawCrossLines(TrackPos, TrackPosFB, TrackColour);
}

void tJoystick32::Paint() {
    if (!Canvas) return;
    FillFromBack({0, 0, Width(), Height()});
    tHSlider32::Paint();
    DrawStickCross();
}

void tJoystick32::DrawGlyph() {
    if (!Canvas) return;
    // The cross-hair goes first so that the knob covers its middle.
    DrawTrack(false, 0, 0);
    TRect r = rKnob;
    OffsetRect(r, Left(), Top());
    if (HasGlyph()) {
        Canvas->Draw(r.Left, r.Top, *fGlyphs);
    } else {
        Frame3D(*Canvas, r, clWhite, clGray, 1);
        Canvas->Brush.Color = clSilver;
        Canvas->Brush.Style = bsSolid;
        Canvas->FillRect(r);
    }
    MarkKnob();
}

void tJoystick32::MarkKnob() {
    if (Mark1Pos == Mark2Pos || !Canvas) return;
    const int32_t cx = rKnob.Left + fKnobWidth / 2;
    const int32_t cy = rKnob.Top + fKnobHeight / 2;
    const TColor colour = CurrentMarkColour();
    // TrackLine leaves out the end point: with marks 1 and 8 on a 9-pixel knob, pixels 1 to 7 are
    // drawn and a pixel stays free at both ends.
    TrackLine(false, rKnob.Left + Mark1Pos, cy, rKnob.Left + Mark2Pos, cy, colour);
    TrackLine(false, cx, rKnob.Top + Mark1Pos, cx, rKnob.Top + Mark2Pos, colour);
}

void tJoystick32::EraseKnob(int32_t /*dTrack*/) {
    Erasing = true;
    DrawTrack(false, 0, 0);
    // Cleared before DrawStickCross, which would otherwise wipe the stick's lines instead of
    // mending the gaps left by this erase.
    Erasing = false;
    FillFromBack(rKnob);
    DrawStickCross();
}

} // namespace zx
