/*
 * Draws and drives a pan/distance joystick with one or two knobs, plus a bar slider that replaces
 * a plain one, and keeps both in step with the sliders of the frame that holds them. A drag moves
 * a knob and raises the joystick's change event; the frame then mirrors the position into its
 * sliders and passes the moved controls to the owning strip. A value arriving at a slider takes
 * the opposite way and moves the knob. A flag keeps the two directions from echoing each other.
 * The frame must swap in its own joystick before it wires the events, because the handlers use
 * that joystick.
 */
#include "channel_forms/forms/ExternalFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "channel_forms/forms/Channel.h"
#include "ui/Arcs.h"

namespace zx {

namespace {

int32_t ClampByte(int32_t v) { return std::clamp(v, 0, 255); }

// Position (0..255) of a pixel along a track; an empty track keeps 0.
int32_t TrackValue(int32_t Pixels, int32_t Length) {
    // Half of a 200-pixel track gives 100 * 256 / 200 = 128; the far end gives 256, which the
    // clamp brings down to 255.
    return Length > 0 ? ClampByte(Pixels * 256 / Length) : 0;
}

} // namespace

// ---- The object joystick ----

tExternalJoystick::tExternalJoystick(TComponent* AOwner) : tJoystick32(AOwner) {}

// DrawKnob uses the level as an index into the ring polygons, hence the clamp; level 0 draws no
// ring.
void tExternalJoystick::SetLeftSubLevel(int32_t Value) {
    fLeftSubLevel = ClampByte(Value);
    if (IsVisible()) Invalidate();
}

void tExternalJoystick::SetRightSubLevel(int32_t Value) {
    fRightSubLevel = ClampByte(Value);
    if (IsVisible()) Invalidate();
}

// Each setter hands on the other axis unchanged and drops the result, so setting a value from code
// raises no change event.
void tExternalJoystick::SetRightPan(int32_t Value) { MoveRightKnob(Value, fRightDistance); }

void tExternalJoystick::SetRightDistance(int32_t Value) { MoveRightKnob(fRightPan, Value); }

// Equal marks hide the base class's mark. With marks 4 and 9, stereo saves 9 and sets both to 4;
// mono brings 9 back. A second call with true finds the marks equal and so keeps the saved 9.
void tExternalJoystick::SetIsStereo(bool Value) {
    fStereo = Value;
    // In stereo the plain knob mark gives way to the two knobs' own marks.
    if (Mark2Pos != Mark1Pos) fSavedMark2 = Mark2Pos;
    Mark2Pos = Value ? Mark1Pos : fSavedMark2;
    if (IsVisible()) Invalidate();
}

// Centres the knob on its track position, in the control's own coordinates. It has to run again
// after a change of value, track or knob size, since Touch and Paint read the stored rectangle.
void tExternalJoystick::PlaceRightKnob() {
    fRightTrackPos = ValueToPixels(fRightPan);
    fRightTrackPosFB = ValueFBToPixels(fRightDistance);
    fRightKnob = Bounds(TrackLeft() + fRightTrackPos - KnobWidth() / 2, TrackTop() + fRightTrackPosFB - KnobHeight() / 2,
                        KnobWidth(), KnobHeight());
}

void tExternalJoystick::ResizeGeometry() {
    // The marks are the frame's choice, not the size's.
    const int32_t mark1 = Mark1Pos, mark2 = Mark2Pos;
    tJoystick32::ResizeGeometry();
    Mark1Pos = mark1;
    Mark2Pos = mark2;
    // Comes after the base class has laid out the track, because the right knob is placed from it.
    PlaceRightKnob();
}

// Returns whether the clamped values changed, which the callers use to decide on a change event.
// The repaint depends on the rectangle instead: a small step can change the value without moving
// the knob by a pixel.
bool tExternalJoystick::MoveRightKnob(int32_t Pan, int32_t Distance) {
    Pan = ClampByte(Pan);
    Distance = ClampByte(Distance);
    const bool changed = Pan != fRightPan || Distance != fRightDistance;
    fRightPan = Pan;
    fRightDistance = Distance;
    const TRect was = fRightKnob;
    PlaceRightKnob();
    if (!(was == fRightKnob) && IsVisible()) Invalidate();
    return changed;
}

// Needs the final knob width. A 15-pixel knob gets radius 7 - 3 + 2 = 6; a knob too small for a
// radius of 1 gets no arc, and DrawKnob then leaves the ring out.
void tExternalJoystick::BuildSubLevelArc(float Thickness) {
    fArcThickness = Thickness;
    int32_t radius = KnobWidth() / 2 - 3;
    if (KnobWidth() < 21) radius += 2;
    if (radius < 1) {
        fSubLevelArc = nullptr;
        return;
    }
    tTrackArc32List& arcs = TrackArcs();
    fSubLevelArc = arcs.GetTrackArc(static_cast<uint16_t>(radius), 270);
    // Rings are built only for an arc that has none yet; an arc that already has them keeps the
    // thickness they were built with.
    if (fSubLevelArc && fSubLevelArc->RingPolygons.empty())
        arcs.BuildRingPolygons(static_cast<uint16_t>(radius), 270, KnobWidth() < 21 ? 0 : 2, Thickness);
}

void tExternalJoystick::Touch(int32_t X, int32_t Y) {
    LastMousePos = {X, Y};
    // The right knob is tested first, so it wins where the knobs overlap, just as Paint draws it
    // on top. The choice stays in force for the Slide calls that follow.
    fTouchRight = fStereo && fRightEnabled && fRightKnob.Contains({X, Y});
    if (!AbsolutePositioning) {
        tJoystick32::Touch(X, Y);
        return;
    }
    if (!Enabled() || !ControlEnabled()) return;
    const bool left = !fTouchRight && rKnob.Contains({X, Y});
    if (!fTouchRight && !left) return;
    ++TouchCount;
    // Only the first finger announces the touch and enters the joystick in the list of touched
    // knobs.
    if (TouchCount == 1) {
        if (OnTouch) OnTouch(this);
        if (TouchedKnobs().IndexOf(this) < 0) TouchedKnobs().Add(this);
    }
    const TRect& knob = fTouchRight ? fRightKnob : rKnob;
    // Remembers how far from the knob's centre the finger landed, so that the knob does not jump
    // under it at the first Slide.
    fTouchOffset = {X - (knob.Left + KnobWidth() / 2), Y - (knob.Top + KnobHeight() / 2)};
}

void tExternalJoystick::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0) return;
    if (AbsolutePositioning) {
        // The position comes from the finger itself: a point 50 pixels along a 200-pixel track,
        // after the touch offset is taken off, gives 64.
        const int32_t pan = TrackValue(X - fTouchOffset.X - TrackLeft(), TrackLength);
        const int32_t distance = TrackValue(Y - fTouchOffset.Y - TrackTop(), TrackLengthFB);
        // The left knob's mover takes steps, the right knob's takes positions, hence the
        // differences for the left one.
        const bool moved = fTouchRight ? MoveRightKnob(pan, distance) : MoveStickBy(pan - Value(), distance - ValueFB());
        if (moved) Change();
        return;
    }
    if (!fTouchRight) {
        tJoystick32::Slide(X, Y);
        return;
    }
    // The right knob moves by the finger's travel since the last event: 10 pixels on a 128-pixel
    // track add 20. An axis without a track length stays where it is.
    const int32_t dPan = TrackLength > 0 ? (X - LastMousePos.X) * 256 / TrackLength : 0;
    const int32_t dDistance = TrackLengthFB > 0 ? (Y - LastMousePos.Y) * 256 / TrackLengthFB : 0;
    if (MoveRightKnob(fRightPan + dPan, fRightDistance + dDistance)) Change();
    LastMousePos = {X, Y};
}

void tExternalJoystick::DrawKnob(const TRect& Knob, const TGlyphStrip& Bitmap, int32_t SubLevel, TColor Face) {
    TRect r = Knob;
    // The knob rectangle is relative to the control, while the canvas is drawn on with the
    // control's Left and Top added.
    OffsetRect(r, Left(), Top());
    const int32_t cx = r.Left + KnobWidth() / 2, cy = r.Top + KnobHeight() / 2;
    // The track through the knob's centre.
    Canvas->Pen.Color = TrackColour;
    Canvas->MoveTo(Left(), cy);
    Canvas->LineTo(Left() + Width(), cy);
    Canvas->MoveTo(cx, Top());
    Canvas->LineTo(cx, Top() + Height());
    if (Bitmap && !Bitmap->Empty()) {
        Canvas->Draw(r.Left, r.Top, *Bitmap);
    } else {
        Canvas->Brush.Color = Face;
        Canvas->Brush.Style = bsSolid;
        Canvas->Pen.Color = clGray;
        Canvas->Ellipse(r);
    }
    // The mark: a cross between the two mark positions.
    const int32_t m1 = Mark1Pos, m2 = Mark2Pos != Mark1Pos ? Mark2Pos : fSavedMark2;
    // In stereo the two marks are equal, so the saved second mark gives the cross its length.
    if (m1 != m2) {
        Canvas->Pen.Color = CurrentMarkColour();
        Canvas->MoveTo(r.Left + m1, cy);
        Canvas->LineTo(r.Left + m2, cy);
        Canvas->MoveTo(cx, r.Top + m1);
        Canvas->LineTo(cx, r.Top + m2);
    }
    // The level picks its ring directly, so a level beyond the rings that were built draws
    // nothing.
    if (fSubLevelArc && SubLevel > 0 && static_cast<size_t>(SubLevel) < fSubLevelArc->RingPolygons.size()) {
        std::vector<TPoint> ring;
        for (const TFloatPoint& p : fSubLevelArc->RingPolygons[static_cast<size_t>(SubLevel)])
            // The ring's points lie in the knob's box, not around its centre.
            ring.push_back({r.Left + static_cast<int32_t>(std::lround(p.X)), r.Top + static_cast<int32_t>(std::lround(p.Y))});
        Canvas->Brush.Color = MarkColour;
        Canvas->Pen.Color = MarkColour;
        if (ring.size() > 2) Canvas->Polygon(ring);
    }
}

void tExternalJoystick::Paint() {
    if (!Canvas) return;
    if (!fStereo) {
        tJoystick32::Paint();
        // The base class knows nothing of the ring, so the knob is drawn once more over its
        // picture, with the ring.
        if (fSubLevelArc && fLeftSubLevel > 0) DrawKnob(rKnob, KnobBitmaps[0], fLeftSubLevel, clSilver);
        return;
    }
    FillFromBack({0, 0, Width(), Height()});
    DrawKnob(rKnob, KnobBitmaps[0], fLeftSubLevel, clSilver);
    // The face colour shows only when the knob has no bitmap; grey then marks a right knob that
    // cannot be touched.
    DrawKnob(fRightKnob, KnobBitmaps[1], fRightSubLevel, fRightEnabled ? 0xC0A080 : clGray);
}

// ---- The bar slider ----

tStripWidthSlider::tStripWidthSlider(TComponent* AOwner) : tHSlider32(AOwner) {}

// Takes over look, place, header, change handler and value from the template, which must still
// exist. Knob and track get no size, as Paint draws only the bar and caption.
void tStripWidthSlider::CopyTemplate(const tHSlider32& Template) {
    AutoSize = false;
    SetBorderSize(1);
    SetColor(Template.Color());
    SetCurveMin(Template.CurveMin());
    SetCurveMax(Template.CurveMax());
    SetCurveType(Template.CurveType());
    Font().SetSize(5);
    SetAlignment(taCenter);
    SetTextTop(-1);
    SetKnobWidth(0);
    SetKnobHeight(0);
    Mark1Pos = 0;
    Mark2Pos = 0;
    SetTrackWidth(0);
    SetBorderColour1(Template.Color());
    SetBorderColour2(Template.Color());
    MessageHeader = Template.MessageHeader;
    HelpContext = Template.HelpContext;
    SetParent(Template.Parent());
    SetBounds(Template.Left(), Template.Top(), Template.Width(), Template.Height());
    TouchRect = BoundsRect();
    TrackLength = Width() - 1;
    SetCaption(Template.Caption());
    SetVisible(Template.Visible());
    OnChange = Template.OnChange;
    // MoveKnob takes a step, so the difference lands on the template's value; it does not raise
    // the change event copied just before.
    MoveKnob(Template.Value() - Value());
}

// Clamps before comparing: from 250 a step of 10 gives 255 and true, and the same step again gives
// false. The track position is refreshed even when the value stays.
bool tStripWidthSlider::MoveKnob(int32_t dv) {
    const int32_t v = std::clamp(Value() + dv, 0, 255);
    const bool changed = v != fValue;
    fValue = v;
    TrackPos = ValueToPixels(v);
    if (changed && IsVisible()) Invalidate();
    return changed;
}

void tStripWidthSlider::Paint() {
    if (!Canvas) return;
    const TRect r = BoundsRect();
    Canvas->Brush.Style = bsSolid;
    Canvas->Brush.Color = Color();
    Canvas->FillRect(r);
    // The bar grows from the middle outwards.
    const int32_t bar = ValueToPixels(Value());
    // With a track of 100 and a bar of 40 the bar starts at 30 + 1 and ends at 71, leaving equal
    // room on both sides inside the one-pixel edge.
    const int32_t left = r.Left + (TrackLength - bar) / 2 + 1;
    Canvas->Brush.Color = ActiveColour() == clNone ? clWhite : ActiveColour();
    Canvas->FillRect({left, r.Top + 1, left + bar, r.Bottom - 1});
    DrawCaption();
}

// ---- The frame ----

TStripExternalFrame::TStripExternalFrame(TComponent* AOwner) : TTouchFrame(AOwner) {
    // The external module's type.
    HelpContext = 19;
}

// Climbs the chain of owners to the nearest strip form; without one the result is null and
// PassToController does nothing.
TChannelForm* TStripExternalFrame::Strip() const {
    for (TComponent* o = Owner(); o; o = o->Owner())
        if (auto* f = dynamic_cast<TChannelForm*>(o)) return f;
    return nullptr;
}

void TStripExternalFrame::PassToController(tIndicator32& Control) {
    if (TChannelForm* strip = Strip(); strip && Control.TagController) strip->ControllerChange(&Control);
}

// Sets the same fixed marks as ReplaceJoystick, so they do not grow or shrink with the frame.
void TStripExternalFrame::CustomRescale() {
    Joystick->Mark1Pos = 4;
    Joystick->Mark2Pos = 9;
}

// Everything is read from the designed joystick before it is freed, and its field is then nulled;
// from here on Joystick is the one to use. The change handler is not copied: WireCommonEvents sets
// it.
void TStripExternalFrame::ReplaceJoystick(tJoystick32*& Designed, tExternalJoystick* Made, const char* Name) {
    tExternalJoystick& j = *Made;
    j.SetName(Name);
    j.SetCaption("");
    j.SetGlyphShared(true);
    j.AutoSize = false;
    j.SetParent(this);
    j.SetBounds(Designed->Left(), Designed->Top(), Designed->Width(), Designed->Height());
    j.TouchRect = j.BoundsRect();
    j.SetBackGlyph(Designed->BackGlyph());
    j.SetCurveMin(Designed->CurveMin());
    j.SetCurveMax(Designed->CurveMax());
    j.SetCurveType(Designed->CurveType());
    if (Designed->Glyphs()) j.SetGlyphs(Designed->Glyphs());
    j.SetKnobWidth(Designed->KnobWidth());
    j.SetKnobHeight(Designed->KnobHeight());
    j.MessageHeader = Designed->MessageHeader;
    j.SetColor(Designed->Color());
    j.TrackColour = Designed->TrackColour;
    // Follows the knob size, from which the arc's radius is worked out.
    j.BuildSubLevelArc(0.6f);
    j.Mark1Pos = 4;
    j.Mark2Pos = 9;
    j.MarkColour = 0x4CB122;
    j.FlashColour = clWhite;
    j.SetPosition(Designed->Value(), Designed->ValueFB());
    j.KnobBitmaps[0] = LeftKnob15Button->Glyphs();
    j.KnobBitmaps[1] = RightKnob15Button->Glyphs();
    Designed->Free();
    Designed = nullptr;
    Joystick = Made;
}

// Unlike the designed joystick's field, the slider's field is pointed at the replacement, so code
// that uses it goes on working.
tStripWidthSlider* TStripExternalFrame::ReplaceWidthSlider(tHSlider32*& Designed, const char* Name, int32_t TrackLength) {
    auto* s = Make<tStripWidthSlider>(this);
    s->SetName(Name);
    s->CopyTemplate(*Designed);
    // Must follow CopyTemplate, which sets the track length from the width.
    s->TrackLength = TrackLength;
    Designed->Free();
    Designed = s;
    return s;
}

void TStripExternalFrame::WireCommonEvents() {
    Joystick->OnChange = [this](TObject* S) { ExtJoystickChange(S); };
    ExtJoystickFBSlider->OnValueChange = [this](TObject* S) { ExtJoystickFBSliderValueChange(S); };
    RightDistanceSlider->OnValueChange = [this](TObject* S) { RightDistanceSliderValueChange(S); };
    RightPanSlider->OnValueChange = [this](TObject* S) { RightPanSliderValueChange(S); };
    SubLevelSlider->OnValueChange = [this](TObject* S) { SubLevelSliderValueChange(S); };
    RightSubLevelSlider->OnValueChange = [this](TObject* S) { RightSubLevelSliderValueChange(S); };
}

void TStripExternalFrame::ExtJoystickChange(TObject* /*Sender*/) {
    // While this is set the slider handlers leave the joystick alone; otherwise each slider set
    // below would write its value straight back.
    JoystickFBSliderChanging = true;
    // The joystick counts distance from the top and the slider the other way: 0 at the top becomes
    // 255.
    ExtJoystickFBSlider->SetValue(255 - Joystick->ValueFB());
    RightDistanceSlider->SetValue(255 - Joystick->RightDistance());
    // The right knob's pan has its own controller too.
    RightPanSlider->SetValue(Joystick->RightPan());
    JoystickFBSliderChanging = false;
    PassToController(*Joystick);
    // Only the sliders of the knob under the finger go to the controller, so the other knob's are
    // not sent as if they had moved.
    if (Joystick->TouchingRight()) {
        PassToController(*RightPanSlider);
        PassToController(*RightDistanceSlider);
    } else {
        PassToController(*ExtJoystickFBSlider);
    }
}

void TStripExternalFrame::ExtJoystickFBSliderValueChange(TObject* /*Sender*/) {
    if (!JoystickFBSliderChanging) Joystick->SetValueFB(255 - ExtJoystickFBSlider->Value());
}

void TStripExternalFrame::RightDistanceSliderValueChange(TObject* /*Sender*/) {
    if (!JoystickFBSliderChanging) Joystick->SetRightDistance(255 - RightDistanceSlider->Value());
}

void TStripExternalFrame::RightPanSliderValueChange(TObject* /*Sender*/) {
    if (!JoystickFBSliderChanging) Joystick->SetRightPan(RightPanSlider->Value());
}

// Needs no guard, unlike the position handlers, because dragging the joystick never sets the sub
// level sliders.
void TStripExternalFrame::SubLevelSliderValueChange(TObject* /*Sender*/) { Joystick->SetLeftSubLevel(SubLevelSlider->Value()); }

void TStripExternalFrame::RightSubLevelSliderValueChange(TObject* /*Sender*/) {
    Joystick->SetRightSubLevel(RightSubLevelSlider->Value());
}

} // namespace zx
