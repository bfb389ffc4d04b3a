// Vertical and horizontal sliders and the list of touched knobs.
#include "ui/Sliders32.h"

#include <algorithm>

#include "platform/widgets/Forms.h"
#include "platform/SysTime.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

// The bytes are points on the value scale. Those above 127 are negative where char is signed, so
// DrawTrack casts them to uint8_t before ValueToPixels.
const tNumberString DefaultGradPositions{char(0), char(25), char(51), char(76), char(102), char(127),
                                         char(153), char(178), char(204), char(229), char(255)};

// Takes 64 bits so that a value plus a large step is clamped before it can overflow.
int32_t ClampRaw(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 255)); }

} // namespace

// ==== Touched knobs ====

tTouchedKnobs32::tTouchedKnobs32(int aCapacity, const std::string& aDescription)
    : tPXList<tVSlider32, tVSlider32*>(aCapacity, aDescription) {}

// FlashState is stored first because MarkKnob picks its colour from it through CurrentMarkColour.
// Only the mark line is redrawn, not the whole knob.
void tTouchedKnobs32::Flash(bool isOn) {
    FlashState = isOn;
    for (tVSlider32* knob : *this)
        if (knob->IsVisible()) knob->MarkKnob();
}

tSliders32Globals& Sliders32Globals() {
    static tSliders32Globals g;
    return g;
}

tTouchedKnobs32& TouchedKnobs() { return *Sliders32Globals().TouchedKnobs; }

// Replaces the whole shared state at once, the touched list and the clock hook included.
void ResetSliders32Globals() { Sliders32Globals() = tSliders32Globals{}; }

// A clock set in the globals takes the place of the system's millisecond count; the stick timing
// of the horizontal slider depends on it.
uint32_t KnobTickCount() {
    auto& clock = Sliders32Globals().TickCount;
    return clock ? clock() : GetTickCountMs();
}

// ==== tVSlider32 ====

tVSlider32::tVSlider32(TComponent* AOwner) : tIndicator32(AOwner) {
    ControlType = ctlVSlider;
    fNumGlyphs = 1;
    fGradPositions = DefaultGradPositions;
    SetBounds(Left(), Top(), 17, 65);
    TouchRect = BoundsRect();
    Resize();
}

// Leaves the shared list before destruction, otherwise the next Flash would reach a dead slider.
void tVSlider32::BeforeDestruction() {
    TouchedKnobs().Extract(this);
    tIndicator32::BeforeDestruction();
}

void tVSlider32::SetGradColour(TColor Value) {
    fGradColour = Value;
    fSelectionColour = Value;
    Invalidate();
}

void tVSlider32::SetKnobWidth(int32_t Value) {
    fKnobWidth = Value;
    Invalidate();
}

// The knob's rectangle returns to the origin in its new size; PlaceKnob gives it its place again
// at the next Resize.
void tVSlider32::SetKnobHeight(int32_t Value) {
    fKnobHeight = Value;
    rKnob = {0, 0, fKnobWidth, fKnobHeight};
    Invalidate();
}

// Holds only with AutoSize off: otherwise the Resize below sets the start back to 0 and the end to
// the control's size across the track.
void tVSlider32::SetGradStart(int32_t Value) {
    Grad1Pos = Value;
    Resize();
    Invalidate();
}

void tVSlider32::SetGradEnd(int32_t Value) {
    Grad2Pos = Value;
    Resize();
    Invalidate();
}

void tVSlider32::SetTrackLeft(int32_t Value) {
    fTrackLeft = Value;
    rKnob = {0, 0, fKnobWidth, fKnobHeight};
    Invalidate();
}

void tVSlider32::SetTrackTop(int32_t Value) {
    fTrackTop = Value;
    Invalidate();
}

// Anything beyond NumberStringCapacity marks is cut off.
void tVSlider32::SetGradPositions(const tNumberString& Value) {
    fGradPositions = Value.substr(0, NumberStringCapacity);
    Resize();
    Invalidate();
}

void tVSlider32::SetControlEnabled(bool Value) {
    fControlEnabled = Value;
    SetEnabled(Value);
}

// ---- Values ----

void tVSlider32::SetValue(int32_t aValue) {
    // The difference is taken in 64 bits, since an extreme aValue less fValue can leave the 32-bit
    // range. MoveKnob then clamps the result to 0..255.
    MoveKnob(int32_t(std::clamp<int64_t>(int64_t(aValue) - fValue, INT32_MIN, INT32_MAX)));
    // Fires even when the value stays the same, and before fTextInput is cleared, so a handler can
    // still see that flag. Change is not called from here.
    if (OnValueChange) OnValueChange(this);
    fTextInput = false;
}

// Scales by 1/256 with rounding. On a track of 47 pixels 255 gives (11985 + 127) >> 8 = 47 and 127
// gives 23. A negative track length counts as 0.
int32_t tVSlider32::ValueToPixels(int32_t aValue) {
    return int32_t((uint32_t(aValue) * uint32_t(std::max(0, TrackLength)) + 127u) >> 8);
}

// Returns whether the value changed, which is not the same as the knob moving: on a short track
// several values share a pixel, and then nothing is redrawn. rKnob is shifted by the difference to
// TrackPos, so the two must agree on entry.
bool tVSlider32::MoveKnob(int32_t dv) {
    const int32_t v = ClampRaw(int64_t(fValue) + dv);
    const bool changed = v != fValue;
    fValue = v;
    const int32_t p = ValueToPixels(v);
    if (p == TrackPos) return changed;
    const int32_t d = p - TrackPos;
    // Pixels grow downwards, so a higher value moves the vertical knob up by d.
    if (ControlType == ctlHSlider) OffsetRect(rKnob, d, 0);
    else OffsetRect(rKnob, 0, -d);
    fGlyphPosition = {rKnob.Left, rKnob.Top};
    if (IsVisible()) RedrawKnob(d);
    TrackPos = p;
    return changed;
}

// The buffer gets the background and the track under the knob, then DrawGlyph puts the knob on the
// canvas. MarkKnob draws straight on the canvas and must follow, or the knob would cover its line.
// EraseKnob comes last and expects rKnob at its new place.
void tVSlider32::RedrawKnob(int32_t dTrack) {
    if (!Canvas) return;
    bool created = CreatedBackBuffer();
    DrawBackground();
    DrawGlyph();
    MarkKnob();
    EraseKnob(dTrack);
    DestroyBackBuffer(created);
}

// ---- Touch ----

void tVSlider32::Touch(int32_t X, int32_t Y) {
    LastMousePos = {X, Y};
    tIndicator32::Touch(X, Y);
    // A second finger raises TouchCount again; the IndexOf test keeps the slider in the list once.
    if (TouchCount > 0 && TouchedKnobs().IndexOf(this) < 0) TouchedKnobs().Add(this);
}

void tVSlider32::Release() {
    tIndicator32::Release();
    // The slider leaves the list with its last finger. The mark is drawn again because it may
    // still show the flash colour, which CurrentMarkColour no longer gives at a count of 0.
    if (TouchCount == 0 && TouchedKnobs().IndexOf(this) >= 0) {
        TouchedKnobs().Extract(this);
        if (IsVisible()) MarkKnob();
    }
}

// One pixel of drag is one step of value, whatever the track's length: 10 pixels up from 0 gives
// 10, which moves the knob 2 pixels on a track of 47. The position is stored even at the end of
// the range, so turning back takes effect at once.
void tVSlider32::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0) return;
    if (MoveKnob(LastMousePos.Y - Y)) Change();
    LastMousePos = {X, Y};
}

void tVSlider32::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tIndicator32::MouseDown(Button, Shift, X, Y);
    if (UseMouse && IsVisible() && Button == mbLeft) Touch(X, Y);
}

void tVSlider32::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    tIndicator32::MouseMove(Shift, X, Y);
    if (UseMouse && IsVisible() && (Shift & ssLeft)) Slide(X, Y);
}

void tVSlider32::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tIndicator32::MouseUp(Button, Shift, X, Y);
    if (UseMouse && IsVisible() && Button == mbLeft) Release();
}

// ---- Geometry ----

void tVSlider32::Loaded() {
    tIndicator32::Loaded();
    SetCaption("");
    Resize();
}

void tVSlider32::Resize() {
    // Comes before ResizeGlyphs, which sizes the back buffer from the knob's width and height.
    ResizeGeometry();
    ResizeGlyphs();
    tIndicator32::Resize();
}

// With AutoSize off the fields keep what was set and just the knob is placed.
void tVSlider32::ResizeGeometry() {
    if (AutoSize) {
        if (!HasGlyph()) {
            // The knob's sides are made odd so that the mark has a true middle line. A 17 by 65
            // control gets a knob 15 wide, and 65 / 4 = 16 is raised to 17 high.
            fKnobWidth = std::max(0, Width() - 1);
            if (fKnobWidth % 2 == 0) fKnobWidth = std::max(0, fKnobWidth - 1);
            fKnobHeight = std::min(fKnobWidth * 2, Height() / 4);
            if (fKnobHeight % 2 == 0) ++fKnobHeight;
        }
        fTrackWidth = std::min(3, Width() / 20) + 1;
        // The track's lower end is the middle of the knob at value 0. At height 65 with a 17 pixel
        // knob that is 65 - 8 - 1 = 56; with a length of 47 the upper end is 9.
        fTrackTop = Height() - fKnobHeight / 2 - 1;
        fTrackLeft = Width() / 2;
        TrackLength = Height() - fKnobHeight - (fKnobHeight & 1);
        Grad1Pos = 0;
        Grad2Pos = Width();
        Mark2Pos = fKnobWidth - 1;
        // The track's length may have changed, so the position is worked out again before
        // PlaceKnob uses it.
        TrackPos = ValueToPixels(fValue);
    }
    PlaceKnob();
}

void tVSlider32::PlaceKnob() {
    // Centres the knob across the track: with track width 1, knob width 15 and track left 8 the
    // left edge is -7 + 8 = 1 and the middle is pixel 8.
    rKnob = Bounds((fTrackWidth - fKnobWidth - 1) / 2 + fTrackLeft, Height() - fKnobHeight - TrackPos, fKnobWidth,
                   fKnobHeight);
    fGlyphPosition = {rKnob.Left, rKnob.Top};
}

void tVSlider32::ResizeGlyphs() {
    tIndicator32::ResizeGlyphs();
    if (HasGlyph()) return;
    // Without a glyph the back buffer holds the knob.
    BackBufferWidth = std::max(0, fKnobWidth);
    BackBufferHeight = std::max(0, fKnobHeight);
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

// ---- Painting ----

void tVSlider32::Paint() {
    if (!Canvas) return;
    bool created = CreatedBackBuffer();
    // TrackTo is exclusive; the 1 added keeps the mark at the lower end, at fTrackTop itself.
    if (fTrackWidth > 0) DrawTrack(false, fTrackTop - TrackLength, fTrackTop + 1);
    tIndicator32::Paint();
    MarkKnob();
    DestroyBackBuffer(created);
}

// Without a background picture the buffer takes one colour: the form's for a rotary that does not
// use its own, else the active colour while the value is not 0, else the control's colour. With
// clNone it is cleared to transparent.
void tVSlider32::FillBackBuffer() {
    TBitmap32& bb = *fBackBuffer;
    if (!fBackground || fBackground->Empty()) {
        if (ControlType == ctlRotary && !UseColorAsBackground && dynamic_cast<TCustomForm*>(Parent())) {
            bb.Clear(Color32(Parent()->Color()));
        } else if (Color() != clNone) {
            bb.Clear(Color32((fValue != 0 && fActiveColour != clNone) ? fActiveColour : Color()));
        } else {
            bb.Clear(clTransparent32);
        }
        return;
    }
    // The part of the background under the knob (a rotary: under the whole control).
    const int32_t w = fBackground->Width();
    TPoint at = ControlType == ctlRotary ? TPoint{0, 0} : TPoint{rKnob.Left, rKnob.Top};
    // The picture repeats across: with a width of 100, a control at 250 reads from column 50.
    // Downwards the position is used as it is.
    TRect source = Bounds(ExplicitLeft() % w + at.X, ExplicitTop() + at.Y, bb.Width(), bb.Height());
    CopyRect(bb, 0, 0, *fBackground, source);
}

void tVSlider32::DrawBackground() {
    if (!fBackBuffer || fBackBuffer->Empty()) return;
    FillBackBuffer();
    if (fTrackWidth > 0) DrawTrackUnderKnob();
}

void tVSlider32::DrawTrackUnderKnob() {
    // Limited to where knob and track overlap, since the buffer holds no more than the knob's
    // area.
    DrawTrack(true, std::max(rKnob.Top, fTrackTop - TrackLength), std::min(rKnob.Bottom, fTrackTop + 1));
}

// Takes control co-ordinates. The back buffer starts at the knob's corner, so rKnob's origin is
// subtracted; the canvas is the parent's, so the control's own place is added.
void tVSlider32::TrackLine(bool ToBackBuffer, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Colour) {
    if (ToBackBuffer) {
        if (fBackBuffer)
            fBackBuffer->Line(X1 - rKnob.Left, Y1 - rKnob.Top, X2 - rKnob.Left, Y2 - rKnob.Top, Color32(Colour));
        return;
    }
    if (!Canvas) return;
    Canvas->Pen.Color = Colour;
    Canvas->Pen.Style = psSolid;
    Canvas->Pen.Width = 1;
    Canvas->MoveTo(Left() + X1, Top() + Y1);
    Canvas->LineTo(Left() + X2, Top() + Y2);
}

// Draws the part from TrackFrom up to but not including TrackTo. The scale marks come first, so
// the track runs over them.
void tVSlider32::DrawTrack(bool ToBackBuffer, int32_t TrackFrom, int32_t TrackTo) {
    auto inRange = [&](int32_t p) { return p >= TrackFrom && p < TrackTo; };
    for (char g : fGradPositions) {
        int32_t y = fTrackTop - ValueToPixels(uint8_t(g));
        if (inRange(y)) TrackLine(ToBackBuffer, Grad1Pos, y, Grad2Pos, y, fGradColour);
    }
    for (int32_t i = 0; i < fTrackWidth; ++i)
        TrackLine(ToBackBuffer, fTrackLeft + i, TrackFrom, fTrackLeft + i, TrackTo, TrackColour);
    if (TrackEndMark == 0) return;
    for (int32_t y : {fTrackTop - TrackLength, fTrackTop})
        if (inRange(y))
            TrackLine(ToBackBuffer, fTrackLeft - TrackEndMark, y, fTrackLeft + fTrackWidth + TrackEndMark, y, TrackColour);
}

void tVSlider32::DrawGlyph() {
    if (HasGlyph()) {
        tIndicator32::DrawGlyph();
        return;
    }
    if (!Canvas) return;
    if (fKnobHeight == 0) {
        // No knob: a bar from the knob position to the bottom.
        Canvas->Brush.Color = Color();
        Canvas->Brush.Style = bsSolid;
        Canvas->FillRect({Left(), Top() + rKnob.Top, Left() + Width(), Top() + Height()});
        return;
    }
    if (!fBackBuffer || fBackBuffer->Empty()) return;
    TBitmap32& bb = *fBackBuffer;
    TRect r = bb.BoundsRect();
    // Frame3D shrinks r by the frame it draws, so the fill below leaves the bevel standing.
    Frame3D(bb.Canvas(), r, clWhite, clBlack, 1);
    if (Color() != clNone) bb.FillRect(r, Color32(Color()));
    Canvas->Draw(Left() + rKnob.Left, Top() + rKnob.Top, bb);
}

TColor tVSlider32::CurrentMarkColour() const {
    return (TouchedKnobs().FlashState && TouchCount > 0) ? FlashColour : MarkColour;
}

// The line crosses the knob's middle from Mark1Pos to Mark2Pos, and FlashPos shortens it at both
// ends. A knob of height 0 is drawn as a bar and has no mark.
void tVSlider32::MarkKnob() {
    if (fKnobHeight == 0 || !Canvas) return;
    const int32_t y = rKnob.Top + fKnobHeight / 2;
    TrackLine(false, rKnob.Left + Mark1Pos + FlashPos, y, rKnob.Left + Mark2Pos - FlashPos, y, CurrentMarkColour());
}

void tVSlider32::InvalidateOnParent(const TRect& R) {
    if (!Parent() || R.IsEmpty()) return;
    TRect r = R;
    OffsetRect(r, Left(), Top());
    Parent()->InvalidateRect(r);
}

void tVSlider32::EraseKnob(int32_t dTrack) {
    const int32_t x1 = fKnobWidth == 0 ? 0 : rKnob.Left;
    const int32_t x2 = fKnobWidth == 0 ? Width() : rKnob.Right;
    if (dTrack > 0) InvalidateOnParent({x1, rKnob.Bottom, x2, rKnob.Bottom + dTrack});
    else InvalidateOnParent({x1, rKnob.Top + dTrack, x2, rKnob.Top});
}

// ==== tHSlider32 ====

tHSlider32::tHSlider32(TComponent* AOwner) : tVSlider32(AOwner) {
    ControlType = ctlHSlider;
    TrackEndMark = 1;
    SetBounds(Left(), Top(), 65, 25);
    TouchRect = BoundsRect();
    // The base constructor ran the vertical geometry, as virtual calls there do not reach this
    // class; this call lays the slider out horizontally.
    Resize();
}

// The vertical layout with the axes exchanged. A 65 by 25 control gets a knob 9 wide and 17 high
// and a track of 65 - 9 - 1 = 55 pixels starting at 4, the middle of the knob at value 0.
void tHSlider32::ResizeGeometry() {
    if (AutoSize) {
        if (!HasGlyph()) {
            fKnobHeight = Height() * 2 / 3;
            if (fKnobHeight % 2 == 0) ++fKnobHeight;
            fKnobWidth = fKnobHeight / 2;
            if (fKnobWidth % 2 == 0) ++fKnobWidth;
        }
        fTrackWidth = std::min(3, Height() / 30) + 1;
        fTrackTop = Height() / 2;
        fTrackLeft = fKnobWidth / 2;
        TrackLength = Width() - fKnobWidth - (fKnobWidth & 1);
        Grad1Pos = 0;
        Grad2Pos = Height();
        Mark2Pos = fKnobHeight - 1;
        TrackPos = ValueToPixels(fValue);
    }
    PlaceKnob();
}

void tHSlider32::PlaceKnob() {
    rKnob = Bounds(TrackPos + fTrackLeft - fKnobWidth / 2, (fTrackWidth - fKnobHeight - 1) / 2 + fTrackTop, fKnobWidth,
                   fKnobHeight);
    fGlyphPosition = {rKnob.Left, rKnob.Top};
}

// A value equal to JoystickValue keeps the stick attached. After letting go, JoystickValue is -1,
// so the next stick report merely records a position and a later one must cross the value to take
// hold again.
void tHSlider32::SetValue(int32_t aValue) {
    // A value set from elsewhere takes the slider off a stick that has rested for a while.
    if (aValue != JoystickValue && StickStuck && KnobTickCount() - StickMoveTime > 500) {
        StickStuck = false;
        JoystickValue = -1;
    }
    tVSlider32::SetValue(aValue);
}

void tHSlider32::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0) return;
    if (MoveKnob(X - LastMousePos.X)) Change();
    LastMousePos = {X, Y};
}

void tHSlider32::RedrawKnob(int32_t dTrack) {
    if (!Canvas) return;
    bool created = CreatedBackBuffer();
    DrawBackground();
    EraseKnob(dTrack);
    DrawGlyph();
    MarkKnob();
    // Drawn last, because the knob's repaint may have covered the stick's line.
    DrawStickLine();
    DestroyBackBuffer(created);
}

void tHSlider32::Paint() {
    if (!Canvas) return;
    bool created = CreatedBackBuffer();
    // The end of the track is drawn too, as on the vertical slider.
    if (fTrackWidth > 0) DrawTrack(false, fTrackLeft, fTrackLeft + TrackLength + 1);
    tIndicator32::Paint();
    MarkKnob();
    DestroyBackBuffer(created);
    DrawStickLine();
}

void tHSlider32::DrawTrackUnderKnob() {
    DrawTrack(true, std::max(rKnob.Left, fTrackLeft), std::min(rKnob.Right, fTrackLeft + TrackLength + 1));
}

void tHSlider32::DrawTrack(bool ToBackBuffer, int32_t TrackFrom, int32_t TrackTo) {
    auto inRange = [&](int32_t p) { return p >= TrackFrom && p < TrackTo; };
    for (char g : fGradPositions) {
        int32_t x = fTrackLeft + ValueToPixels(uint8_t(g));
        if (inRange(x)) TrackLine(ToBackBuffer, x, Grad1Pos, x, Grad2Pos, fGradColour);
    }
    for (int32_t i = 0; i < fTrackWidth; ++i)
        TrackLine(ToBackBuffer, TrackFrom, fTrackTop + i, TrackTo, fTrackTop + i, TrackColour);
    if (TrackEndMark == 0) return;
    // A track wider than one pixel gets its end marks one pixel further up.
    const int32_t top = fTrackTop - TrackEndMark - (fTrackWidth > 1 ? 1 : 0);
    for (int32_t x : {fTrackLeft, fTrackLeft + TrackLength})
        if (inRange(x)) TrackLine(ToBackBuffer, x, top, x, fTrackTop + fTrackWidth + TrackEndMark, TrackColour);
}

void tHSlider32::DrawGlyph() {
    if (!HasGlyph() && fKnobHeight == 0) {
        if (!Canvas) return;
        // No knob: a bar from the left edge to the knob position.
        Canvas->Brush.Color = Color();
        Canvas->Brush.Style = bsSolid;
        Canvas->FillRect({Left(), Top(), Left() + rKnob.Right, Top() + Height()});
        return;
    }
    tVSlider32::DrawGlyph();
}

void tHSlider32::MarkKnob() {
    if (fKnobHeight == 0 || fKnobWidth == 0 || !Canvas) return;
    const int32_t x = rKnob.Left + fKnobWidth / 2;
    const int32_t y1 = rKnob.Top + Mark1Pos + FlashPos;
    const int32_t y2 = rKnob.Top + Mark2Pos - FlashPos;
    const TColor colour = CurrentMarkColour();
    TrackLine(false, x, y1, x, y2, colour);
    // An even width has no middle pixel, so the mark is two lines wide: at 10 the columns 4 and 5.
    if (fKnobWidth % 2 == 0) TrackLine(false, x - 1, y1, x - 1, y2, colour);
}

// As on the vertical slider, but a rising value uncovers the left side. The strip is one pixel
// longer than the move, and a move of 0 invalidates the whole knob.
void tHSlider32::EraseKnob(int32_t dTrack) {
    const int32_t y1 = fKnobHeight == 0 ? 0 : rKnob.Top;
    const int32_t y2 = fKnobHeight == 0 ? Height() : rKnob.Bottom;
    if (dTrack > 0) InvalidateOnParent({rKnob.Left - dTrack - 1, y1, rKnob.Left, y2});
    else if (dTrack < 0) InvalidateOnParent({rKnob.Right, y1, rKnob.Right - dTrack + 1, y2});
    else InvalidateOnParent(rKnob);
}

void tHSlider32::DrawStickLine() {
    if (JoystickPos < 0 || !Canvas || !IsVisible()) return;
    TrackLine(false, JoystickPos, 0, JoystickPos, Height(), clLime);
}

// The stick takes hold when it crosses the value. At value 100, going from 50 to 120 or from 120
// to 90 does so, while 50 to 80 does not; a previous position of -1 cannot.
void tHSlider32::MoveStickX(int32_t x) {
    // Positions near the ends snap to them. The top is 256, not 255, so that a value of 255 still
    // lies below it and can be crossed; MoveKnob clamps the result to 255.
    if (x > 252) x = 256;
    else if (x < 3) x = 0;
    // Pick up the stick once its previous and new positions lie on different sides of the value.
    if (!StickStuck) StickStuck = (JoystickValue > fValue) != (JoystickValue != -1 && fValue < x);
    if (StickStuck) {
        MoveKnob(x - fValue);
        Change();
    }
    // Stored before the early return below, so the 500 ms rest in SetValue counts from the last
    // report, even one without movement.
    StickMoveTime = KnobTickCount();
    if (x == JoystickValue) return;
    JoystickValue = x;
    // The old line's column is invalidated before JoystickPos is overwritten; -1 means that no
    // line is shown.
    if (JoystickPos >= 0) InvalidateOnParent({JoystickPos, 0, JoystickPos + 1, Height()});
    JoystickPos = ValueToPixels(x) + fTrackLeft;
    DrawStickLine();
}

void tHSlider32::MoveStickY(int32_t /*y*/) {}

// The line's column must be invalidated while JoystickPos still holds it.
void tHSlider32::UnAssign() {
    if (JoystickPos >= 0) InvalidateOnParent({JoystickPos, 0, JoystickPos + 1, Height()});
    JoystickValue = -1;
    JoystickPos = -1;
    StickStuck = false;
}

[[maybe_unused]] const bool Sliders32ResetRegistered = RegisterUnitReset("Sliders32", &ResetSliders32Globals);

} // namespace zx
