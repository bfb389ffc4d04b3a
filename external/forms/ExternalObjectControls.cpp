/*
 * Draws joysticks, a group range display and a width bar, and turns finger movement over them into
 * values 0..255. A touch stores the finger's offset from the knob, a slide turns finger positions
 * into values through that offset, and a change of value moves the knob rectangle, redraws and
 * then notifies. The drawing methods share the helpers at the top, which paint background, knob
 * picture and level ring into an off-screen bitmap that reaches the canvas in one step. Rings are
 * built from the knob width, so resizing rebuilds them before they are drawn again.
 */
#include "external/forms/ExternalObjectControls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Bitmap32.h"
#include "ui/Arcs.h"

namespace zx {

namespace {

// The 64-bit parameter lets callers add or multiply 32-bit values first and clamp afterwards
// without overflow.
int32_t ClampByte(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, 255)); }

// A finger position along a track as a value 0..255; an empty track gives 0.
int32_t TrackToValue(int32_t Pixels, int32_t Length) {
    // The product is taken in 64 bits. With Length 100, pixel 50 gives 128; pixel 100 gives 256,
    // which the clamp brings to 255, and a finger before the track gives 0.
    return Length > 0 ? ClampByte(int64_t(Pixels) * 256 / Length) : 0;
}

size_t KnobIndex(int32_t LR) { return LR == RightKnob ? 1 : 0; }

// The sub-level arc of a knob: radius knob width div 2 - 3 (+2 below 21 pixels), Inset pixels
// further in; its ring polygons (laid out in the knob's square) are copied into Rings, since the
// shared cache keeps one layout per radius. Null when the knob is too small for a ring.
tTrackArc32Rec* KnobArc(int32_t KnobWidth, int32_t Inset, float Thickness, tRingPolygons& Rings) {
    // Cleared before the size test, so a knob that has become too small leaves no old ring behind;
    // DrawRing skips an empty list.
    Rings.clear();
    int32_t radius = KnobWidth / 2 - 3 - Inset;
    if (KnobWidth < 21) radius += 2;
    // Radius plus offset is KnobWidth / 2 - 1 for every Inset. Width 31 gives 12 + 2, or 10 + 4
    // with Inset 2; width 20 gives 9 + 0.
    const int32_t offset = (KnobWidth < 21 ? 0 : 2) + Inset;
    // Must come before the casts to uint16_t, where a negative radius would wrap to a large one.
    // Without Inset the smallest knob with a ring is 6 pixels wide.
    if (radius < 2) return nullptr;
    tTrackArc32List& arcs = TrackArcs();
    tTrackArc32Rec* arc = arcs.GetTrackArc(uint16_t(radius), 270);
    arcs.BuildRingPolygons(uint16_t(radius), 270, offset, Thickness);
    Rings = arc->RingPolygons;
    return arc;
}

// The ring lit up to Level (0..255) onto Picture with the knob's top-left corner at (X, Y);
// nothing for level 0 unless ZeroDraws.
void DrawRing(TBitmap32& Picture, const tRingPolygons& Rings, int32_t Level, int32_t X, int32_t Y, TColor Colour,
              bool ZeroDraws) {
    if (Rings.empty() || (Level <= 0 && !ZeroDraws)) return;
    const size_t count = Rings.size();
    // Spreads the levels evenly over the stored polygons: with 11 of them level 128 gives 5.02, so
    // index 5, and level 255 gives the last, index 10.
    const size_t i = size_t(std::lround(double(count - 1) * std::clamp(Level, 0, 255) / 255.0));
    // A copy, because the shift below must not reach the stored polygons, which are used again at
    // other knob positions.
    std::vector<TFloatPoint> ring = Rings[std::min(i, count - 1)];
    for (TFloatPoint& p : ring) {
        p.X += float(X);
        p.Y += float(Y);
    }
    PolygonFS(Picture, ring, Color32(Colour));
}

// A knob picture, or a plain disc when there is none.
void DrawKnobPicture(TBitmap32& Picture, const TBitmap32* Knob, const TRect& R, TColor Face, uint8_t Alpha = 0xFF) {
    if (Knob && !Knob->Empty()) {
        // Over the background, whatever mode the picture was made with.
        if (Knob->DrawMode == dmBlend && Alpha == 0xFF) {
            Knob->DrawTo(Picture, R.Left, R.Top);
        } else {
            // Mode and alpha are set on a copy, as the caller's picture is const and stays as it
            // was.
            TBitmap32 blended;
            blended.Assign(*Knob);
            blended.DrawMode = dmBlend;
            blended.MasterAlpha = Alpha;
            blended.DrawTo(Picture, R.Left, R.Top);
        }
        return;
    }
    // The disc ignores Alpha; a caller shows a disabled knob through Face instead.
    TCanvas& c = Picture.Canvas();
    c.Brush.Color = Face;
    c.Brush.Style = bsSolid;
    c.Pen.Color = clGray;
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    c.Ellipse(R);
}

// The control's background (its background picture, else its colour) into Picture.
void FillBackground(TBitmap32& Picture, const TBitmap32* Back, TColor Colour, const TRect& Part) {
    // Part is in control co-ordinates and lands at (0, 0), so a picture of knob size receives just
    // the background that lies behind the knob.
    if (Back && !Back->Empty()) CopyRect(Picture, 0, 0, *Back, Part);
    else Picture.Clear(Color32(Colour));
}

void StoreKnobBitmap(std::unique_ptr<TBitmap32>& Slot, const TBitmap32* Bitmap) {
    // A null or empty bitmap frees the slot, after which GetKnobBitmap returns null and drawing
    // falls back to another face.
    if (!Bitmap || Bitmap->Empty()) {
        Slot.reset();
        return;
    }
    // An existing bitmap object is refilled rather than replaced, so a pointer from GetKnobBitmap
    // stays valid until the slot is cleared.
    if (!Slot) Slot = std::make_unique<TBitmap32>();
    Slot->Assign(*Bitmap);
}

} // namespace

// ---- tObjectJoystick ----

tObjectJoystick::tObjectJoystick(TComponent* AOwner) : tJoystick32(AOwner) { PlaceRightKnob(); }

void tObjectJoystick::Resize() {
    tJoystick32::Resize();
    PlaceRightKnob();
}

// Derives offsets and rectangle from the two values alone, with the knob centred on its track
// point. It has to run after each change of a value, the track or the knob size.
void tObjectJoystick::PlaceRightKnob() {
    RightTrackPos = ValueToPixels(fRightPan);
    RightTrackPosFB = ValueFBToPixels(fRightDistance);
    rRightKnob = Bounds(TrackLeft() + RightTrackPos - KnobWidth() / 2, TrackTop() + RightTrackPosFB - KnobHeight() / 2,
                        KnobWidth(), KnobHeight());
}

bool tObjectJoystick::MoveRightKnobBy(int32_t dx, int32_t dy) {
    const int32_t pan = ClampByte(int64_t(fRightPan) + dx);
    const int32_t distance = ClampByte(int64_t(fRightDistance) + dy);
    // Compared after clamping: at pan 250 a dx of 10 stores 255 and reports a change, and the same
    // call again reports none.
    const bool changed = pan != fRightPan || distance != fRightDistance;
    fRightPan = pan;
    fRightDistance = distance;
    // Kept before PlaceRightKnob overwrites it, since the old place has to be filled with
    // background.
    const TRect was = rRightKnob;
    PlaceRightKnob();
    // Redraws only when the rectangle moved. On a short track a value can change within the same
    // pixel; the method then still returns true.
    if (!(was == rRightKnob) && IsVisible() && Canvas) {
        FillFromBack(was);
        DrawGlyph();
    }
    return changed;
}

// The stored value is within 0..255, so a step of 256 reaches either end and the difference cannot
// overflow. From 40, a V of 100000 becomes a step of 256 and ends at 255. The result is dropped,
// so setting a value does not call Change.
void tObjectJoystick::SetRightPan(int32_t V) { MoveRightKnobBy(int32_t(std::clamp<int64_t>(int64_t(V) - fRightPan, -256, 256)), 0); }

void tObjectJoystick::SetRightDistance(int32_t V) {
    MoveRightKnobBy(0, int32_t(std::clamp<int64_t>(int64_t(V) - fRightDistance, -256, 256)));
}

const TBitmap32* tObjectJoystick::GetKnobBitmap(int32_t LR) const { return fKnobBitmaps[KnobIndex(LR)].get(); }

void tObjectJoystick::SetKnobBitmap(int32_t LR, const TBitmap32* Bitmap) {
    StoreKnobBitmap(fKnobBitmaps[KnobIndex(LR)], Bitmap);
    if (IsVisible()) Invalidate();
}

// ---- tLISAJoystick ----

tLISAJoystick::tLISAJoystick(TComponent* AOwner) : tObjectJoystick(AOwner) { SavedMark2Pos = Mark2Pos; }

// The rings depend on the knob width, so they are rebuilt with the thickness last asked for.
void tLISAJoystick::Resize() {
    tObjectJoystick::Resize();
    ResizeSubLevel(fSubLevelThickness);
}

void tLISAJoystick::ResizeSubLevel(float Thickness) {
    fSubLevelThickness = Thickness;
    SubLevelArc = KnobArc(KnobWidth(), 0, Thickness, fRings);
}

void tLISAJoystick::SetLeftSubLevel(int32_t Value) {
    fLeftSubLevel = ClampByte(Value);
    if (IsVisible() && Canvas) DrawGlyph();
}

void tLISAJoystick::SetRightSubLevel(int32_t Value) {
    fRightSubLevel = ClampByte(Value);
    if (IsVisible() && Canvas) DrawGlyph();
}

// Mark 2 is saved only while it differs from mark 1, so switching stereo on twice keeps the saved
// place. With marks at 0 and 128, stereo saves 128 and puts both at 0; a second call saves
// nothing, and mono restores 128.
void tLISAJoystick::SetIsStereo(bool V) {
    // Stereo hides the plain marks (the two knobs carry the picture); mono gives them back.
    if (Mark2Pos != Mark1Pos) SavedMark2Pos = Mark2Pos;
    fIsStereo = V;
    Mark2Pos = V ? Mark1Pos : SavedMark2Pos;
    if (IsVisible()) Invalidate();
}

void tLISAJoystick::SetRightEnabled(bool V) {
    fRightEnabled = V;
    // Mono does not draw the right knob, so only stereo needs a redraw.
    if (IsVisible() && Canvas && fIsStereo) DrawGlyph();
}

void tLISAJoystick::Touch(int32_t X, int32_t Y) {
    LastMousePos = {X, Y};
    // Decided here for the whole slide that follows. Where the two knobs overlap the right one
    // wins, which matches DrawGlyph painting it on top.
    ControllingRight = fIsStereo && fRightEnabled && rRightKnob.Contains({X, Y});
    if (!AbsolutePosition) {
        tJoystick32::Touch(X, Y);
        return;
    }
    if (!Enabled() || !ControlEnabled()) return;
    const TRect& knob = ControllingRight ? rRightKnob : rKnob;
    if (!knob.Contains({X, Y})) return;
    // Counted only after the knob was hit; Slide does nothing while the count is zero.
    ++TouchCount;
    // Further fingers on the same control neither notify again nor add it to the list a second
    // time.
    if (TouchCount == 1) {
        if (OnTouch) OnTouch(this);
        if (TouchedKnobs().IndexOf(this) < 0) TouchedKnobs().Add(this);
    }
    // Relative to the knob's place on the track, so that the knob does not jump.
    fTouchOffset = {X - (knob.Left + KnobWidth() / 2 - TrackLeft()), Y - (knob.Top + KnobHeight() / 2 - TrackTop())};
}

void tLISAJoystick::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0) return;
    if (AbsolutePosition) {
        // Finger minus offset is the knob centre measured from the track origin. With the track at
        // 10 and the knob centre at 60, a touch at 63 stores 63 - 50 = 13; sliding to 73 gives 60,
        // which on a track of 100 pixels is value 153.
        const int32_t a = TrackToValue(X - fTouchOffset.X, TrackLength);
        const int32_t b = TrackToValue(Y - fTouchOffset.Y, TrackLengthFB);
        bool moved = false;
        if (ControllingRight) {
            if (a != fRightPan || b != fRightDistance) moved = MoveRightKnobBy(a - fRightPan, b - fRightDistance);
        } else if (a != Value() || b != ValueFB()) {
            moved = MoveStickBy(a - Value(), b - ValueFB());
        }
        if (moved) Change();
        LastMousePos = {X, Y};
        return;
    }
    if (!ControllingRight) {
        tJoystick32::Slide(X, Y);
        return;
    }
    if (X == LastMousePos.X && Y == LastMousePos.Y) return;
    // In relative mode one pixel is one value step, whatever the track length.
    if (MoveRightKnobBy(X - LastMousePos.X, Y - LastMousePos.Y)) Change();
    // Updated even when the knob is held at an end, so turning back takes effect at once: at 255,
    // ten pixels further and three back give 252.
    LastMousePos = {X, Y};
}

void tLISAJoystick::DrawCrossLines(int32_t x, int32_t y, TColor Colour) {
    // In stereo the cross-hairs are part of the composed picture.
    if (fIsStereo && !Erasing && Colour == TrackColour) return;
    tJoystick32::DrawCrossLines(x, y, Colour);
}

void tLISAJoystick::DrawGlyph() {
    if (!Canvas || !IsVisible()) return;
    // Stereo composes the whole control, since two knobs and two cross-hairs may overlap. Mono
    // below redraws the track and then only the square of the knob.
    if (fIsStereo) {
        TBitmap32 picture;
        picture.SetSize(Width(), Height());
        FillBackground(picture, BackGlyph(), Color(), {0, 0, Width(), Height()});
        const TColor32 track = Color32(TrackColour);
        // Both cross-hairs go in before either knob, so that the knobs cover them; the half pixel
        // puts each line on the middle of its pixel row or column.
        for (const TRect* k : {&rKnob, &rRightKnob}) {
            const float cx = float(k->Left + KnobWidth() / 2) + 0.5f, cy = float(k->Top + KnobHeight() / 2) + 0.5f;
            picture.LineAA(0, cy, float(Width()), cy, track);
            picture.LineAA(cx, 0, cx, float(Height()), track);
        }
        DrawKnobPicture(picture, GetKnobBitmap(LeftKnob), rKnob, clSilver);
        DrawRing(picture, fRings, fLeftSubLevel, rKnob.Left, rKnob.Top, MarkColour, false);
        // A right knob that cannot be taken shows faded.
        DrawKnobPicture(picture, GetKnobBitmap(RightKnob), rRightKnob, fRightEnabled ? TColor(0xC0A080) : clGray,
                        fRightEnabled ? 0xFF : 0x70);
        DrawRing(picture, fRings, fRightSubLevel, rRightKnob.Left, rRightKnob.Top, MarkColour, false);
        Canvas->Draw(Left(), Top(), picture);
        return;
    }
    // The track comes first and the marks last, as the knob square is copied over whatever lies
    // beneath it.
    DrawTrack(false, 0, 0);
    TBitmap32 knob;
    knob.SetSize(KnobWidth(), KnobHeight());
    if (knob.Empty()) return;
    FillBackground(knob, BackGlyph(), Color(), rKnob);
    const TBitmap32* face = GetKnobBitmap(LeftKnob);
    if (!face && HasGlyph()) face = fGlyphs.get();
    DrawKnobPicture(knob, face, {0, 0, KnobWidth(), KnobHeight()}, clSilver);
    // The picture is the knob's own square, so the ring needs no shift.
    DrawRing(knob, fRings, fLeftSubLevel, 0, 0, MarkColour, false);
    Canvas->Draw(Left() + rKnob.Left, Top() + rKnob.Top, knob);
    MarkKnob();
}

// ---- tOSCJoystick ----

void tOSCJoystick::ResizeSubLevel(float Thickness) { SubLevelArc = KnobArc(KnobWidth(), 0, Thickness, fRings); }

void tOSCJoystick::Touch(int32_t X, int32_t Y) {
    LastMousePos = {X, Y};
    if (!AbsolutePosition) {
        tJoystick32::Touch(X, Y);
        return;
    }
    // Only the left knob is tested, so a touch elsewhere is neither counted nor announced.
    if (!Enabled() || !ControlEnabled() || !rKnob.Contains({X, Y})) return;
    ++TouchCount;
    if (TouchCount == 1) {
        if (OnTouch) OnTouch(this);
        if (TouchedKnobs().IndexOf(this) < 0) TouchedKnobs().Add(this);
    }
    fTouchOffset = {X - (rKnob.Left + KnobWidth() / 2 - TrackLeft()), Y - (rKnob.Top + KnobHeight() / 2 - TrackTop())};
}

void tOSCJoystick::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0) return;
    if (!AbsolutePosition) {
        tJoystick32::Slide(X, Y);
        return;
    }
    const int32_t a = TrackToValue(X - fTouchOffset.X, TrackLength);
    const int32_t b = TrackToValue(Y - fTouchOffset.Y, TrackLengthFB);
    // The differences make the step land exactly on (a, b); Change follows only when the stick
    // reports a move.
    if ((a != Value() || b != ValueFB()) && MoveStickBy(a - Value(), b - ValueFB())) Change();
    LastMousePos = {X, Y};
}

void tOSCJoystick::DrawGlyph() {
    if (!Canvas || !IsVisible()) return;
    DrawTrack(false, 0, 0);
    TBitmap32 knob;
    knob.SetSize(KnobWidth(), KnobHeight());
    if (knob.Empty()) return;
    FillBackground(knob, BackGlyph(), Color(), rKnob);
    const TBitmap32* face = GetKnobBitmap(LeftKnob);
    if (!face && HasGlyph()) face = fGlyphs.get();
    DrawKnobPicture(knob, face, {0, 0, KnobWidth(), KnobHeight()}, clSilver);
    Canvas->Draw(Left() + rKnob.Left, Top() + rKnob.Top, knob);
    MarkKnob();
}

// ---- tLISAGroupJoystick ----

tLISAGroupJoystick::tLISAGroupJoystick(TComponent* AOwner) : tJoystick32(AOwner) {}

void tLISAGroupJoystick::Resize() {
    tJoystick32::Resize();
    ResizeSubLevels(fThickness);
}

void tLISAGroupJoystick::ResizeSubLevels(float Thickness) {
    fThickness = Thickness;
    OuterArc = KnobArc(KnobWidth(), 0, Thickness, fOuterRings);
    // The inner ring lies 2 pixels further in and so vanishes first: a knob 8 pixels wide has an
    // outer radius of 3, but its inner radius of 1 gives no ring.
    InnerArc = KnobArc(KnobWidth(), 2, Thickness, fInnerRings);
}

int32_t tLISAGroupJoystick::PositionOf(float Value) const { return ClampByte(GetCurveValueIndex(Value)); }

float tLISAGroupJoystick::GetPanLimit(int32_t MinMax) const { return FindCurveValue(fPanLimits[Index(MinMax)]); }

float tLISAGroupJoystick::GetDistanceLimit(int32_t MinMax) const {
    // Undoes both the flip and the swap of SetDistanceLimit. A maximum at position 200 is stored
    // as 55 in slot 0 and read back as 255 - 55 = 200.
    return FindCurveValue(255 - fDistanceLimits[Index(1 - MinMax)]);
}

float tLISAGroupJoystick::GetSubLevelLimit(int32_t MinMax) const { return FindCurveValue(fSubLevelLimits[Index(MinMax)]); }

void tLISAGroupJoystick::Repaint() {
    if (IsVisible()) Invalidate();
}

void tLISAGroupJoystick::SetPanLimit(int32_t MinMax, float Value) {
    fPanLimits[Index(MinMax)] = uint8_t(PositionOf(Value));
    const int32_t middle = (fPanLimits[0] + fPanLimits[1]) / 2;
    const int32_t was = TrackPos;
    SetPosition(middle, ValueFB());
    // The rectangle changes even when the knob stays: moving the maximum from 200 to 201 with a
    // minimum of 100 leaves the middle at 150, so the redraw is asked for here.
    if (TrackPos == was) Repaint();
}

void tLISAGroupJoystick::SetDistanceLimit(int32_t MinMax, float Value) {
    // The front-back axis grows downwards: the distance maximum is the upper edge.
    fDistanceLimits[Index(1 - MinMax)] = uint8_t(255 - PositionOf(Value));
    const int32_t middle = (fDistanceLimits[0] + fDistanceLimits[1]) / 2;
    const int32_t was = TrackPosFB;
    SetPosition(this->Value(), middle);
    if (TrackPosFB == was) Repaint();
}

void tLISAGroupJoystick::SetSubLevelLimit(int32_t MinMax, float Value) {
    fSubLevelLimits[Index(MinMax)] = uint8_t(PositionOf(Value));
    Repaint();
}

bool tLISAGroupJoystick::GroupHasMembers() const {
    // Only the exact pair 255 and 0 means empty; other reversed pairs count as ranges and are put
    // in order by RangeRect. The pair survives the distance flip, because 255 - 0 and 255 - 255
    // land in swapped slots.
    for (const auto* l : {&fPanLimits, &fDistanceLimits, &fSubLevelLimits})
        if ((*l)[0] == 255 && (*l)[1] == 0) return false;
    return true;
}

TRect tLISAGroupJoystick::RangeRect() const {
    if (!GroupHasMembers()) return {};
    // Scales by Length / 256 with rounding: on a track of 200 pixels 128 gives 100 and 255 gives
    // 199. A negative length counts as zero, which keeps the unsigned product from wrapping.
    auto px = [this](int32_t v) { return TrackLeft() + int32_t((uint32_t(v) * uint32_t(std::max(0, TrackLength)) + 127u) >> 8); };
    auto py = [this](int32_t v) { return TrackTop() + ValueFBToPixels(v); };
    TRect r{px(fPanLimits[0]), py(fDistanceLimits[0]), px(fPanLimits[1]), py(fDistanceLimits[1])};
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    // A side narrower than 2 pixels is widened around the current position.
    if (r.Right - r.Left < 2) {
        r.Left = TrackLeft() + TrackPos - 1;
        r.Right = r.Left + 2;
    }
    if (r.Bottom - r.Top < 2) {
        r.Top = TrackTop() + TrackPosFB - 1;
        r.Bottom = r.Top + 2;
    }
    return r;
}

void tLISAGroupJoystick::DrawGlyph() {
    if (!Canvas || !IsVisible()) return;
    TBitmap32 picture;
    picture.SetSize(Width(), Height());
    FillBackground(picture, BackGlyph(), Color(), {0, 0, Width(), Height()});
    // Without members only the background is drawn, which also removes an earlier range from the
    // screen.
    if (GroupHasMembers()) {
        const TRect r = RangeRect();
        picture.FillRectBlend(r, RangeColour32);
        const TColor32 track = Color32(TrackColour);
        const int32_t cx = rKnob.Left + KnobWidth() / 2, cy = rKnob.Top + KnobHeight() / 2;
        // The cross-hair runs from the edges to the rectangle.
        if (r.Left > 0) picture.HorzLine(0, cy, r.Left - 1, track);
        if (r.Right < Width()) picture.HorzLine(r.Right, cy, Width() - 1, track);
        if (r.Top > 0) picture.VertLine(cx, 0, r.Top - 1, track);
        if (r.Bottom < Height()) picture.VertLine(cx, r.Bottom, Height() - 1, track);
        const TBitmap32* face = HasGlyph() ? fGlyphs.get() : nullptr;
        DrawKnobPicture(picture, face, rKnob, clSilver);
        // The outer ring shows the maximum and the inner one the minimum. Both are drawn at level
        // 0 too, as zero is a real limit here.
        DrawRing(picture, fOuterRings, fSubLevelLimits[1], rKnob.Left, rKnob.Top, MarkColour, true);
        DrawRing(picture, fInnerRings, fSubLevelLimits[0], rKnob.Left, rKnob.Top, MarkColour, true);
    }
    Canvas->Draw(Left(), Top(), picture);
}

// Empty because DrawGlyph already composes the complete picture, and marks added afterwards would
// lie over it.
void tLISAGroupJoystick::MarkKnob() {}

// ---- tWidthSlider ----

tWidthSlider::tWidthSlider(TComponent* AOwner) : tHSlider32(AOwner) {}

void tWidthSlider::CopyProperties(const tHSlider32& FromSlider, const TFont* Font) {
    AutoSize = false;
    SetBorderSize(1);
    SetColor(FromSlider.Color());
    SetCurveMin(FromSlider.CurveMin());
    SetCurveMax(FromSlider.CurveMax());
    SetCurveType(FromSlider.CurveType());
    if (Font) this->Font().Assign(*Font);
    // Has to follow Assign, which would bring back the size of the copied font.
    this->Font().SetSize(5);
    SetAlignment(taCenter);
    SetTextTop(-1);
    // With a knob of no width, the right edge of rKnob serves as the bar width in BarRect and
    // EraseKnob.
    SetKnobWidth(0);
    SetKnobHeight(0);
    Mark1Pos = 0;
    Mark2Pos = 0;
    SetTrackWidth(0);
    TrackLength = Width() - 1;
    SetBorderColour1(FromSlider.Color());
    SetBorderColour2(FromSlider.Color());
    MessageHeader = FromSlider.MessageHeader;
    SetParent(FromSlider.Parent());
    // The curve settings are in place before the value is taken, and the handler is copied only
    // afterwards, so on a first call it does not hear of this initial value.
    SetValue(FromSlider.Value());
    OnChange = FromSlider.OnChange;
}

TRect tWidthSlider::BarRect() const {
    // For a control 101 wide and a right edge of 40, left is 61 / 2 + 1 = 31 and the bar covers 31
    // to 71.
    const int32_t left = (Width() - rKnob.Right) / 2 + 1;
    return {left, 0, left + rKnob.Right, Height()};
}

void tWidthSlider::DrawGlyph() {
    if (!Canvas) return;
    TRect r = BarRect();
    OffsetRect(r, Left(), Top());
    Canvas->Brush.Color = Color();
    Canvas->Brush.Style = bsSolid;
    Canvas->FillRect(r);
    // Drawn after the fill, which would otherwise cover the text.
    DrawCaption();
}

void tWidthSlider::EraseKnob(int32_t dTrack) {
    // rKnob has moved already; the bar shrank by -dTrack, half on each side.
    if (dTrack >= 0) return;
    const TRect now = BarRect();
    // Rebuilds the former bar with the formula of BarRect, so the two must change together.
    // Shrinking from 60 to 40 in a control 101 wide invalidates 21 to 31 and 71 to 81. A growing
    // bar covers its old area and needs no erasing.
    const int32_t oldWidth = rKnob.Right - dTrack;
    const int32_t oldLeft = (Width() - oldWidth) / 2 + 1;
    InvalidateOnParent({oldLeft, 0, now.Left, Height()});
    InvalidateOnParent({now.Right, 0, oldLeft + oldWidth, Height()});
}

// ---- TExternalFrame ----

TExternalFrame::TExternalFrame(TComponent* AOwner) : TStripExternalFrame(AOwner) {}

void TExternalFrame::CustomRescale() {}

TBitmap32 ObjectKnobPicture(int32_t Size, TColor Colour) {
    TBitmap32 b;
    b.SetSize(Size, Size);
    // The corners outside the disc stay transparent, and with the blend mode set below the
    // background shows through them.
    b.Clear(clTransparent32);
    b.DrawMode = dmBlend;
    TCanvas& c = b.Canvas();
    c.Brush.Color = Colour;
    c.Brush.Style = bsSolid;
    c.Pen.Color = 0x202020;
    c.Ellipse({0, 0, Size, Size});
    return b;
}

} // namespace zx
