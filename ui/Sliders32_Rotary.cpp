// The rotary knob: a 270-degree pot or an endless encoder.
#include <algorithm>

#include "platform/widgets/Forms.h"
#include "ui/Sliders32.h"

namespace zx {

tRotary32::tRotary32(TComponent* AOwner) : tVSlider32(AOwner) {
    ControlType = ctlRotary;
    TrackEndMark = 0;
    fTrackWidth = 0;
    SetBounds(Left(), Top(), 31, 31);
    TouchRect = BoundsRect();
    Resize();
}

int32_t tRotary32::ValueToPixels(int32_t aValue) {
    // The result is a packed point of the arc, not a distance; without an arc it is 0.
    if (!TrackArc) return 0;
    return TrackArc->TrackScale[size_t(std::clamp(aValue, 0, 255))];
}

TPoint tRotary32::BufferOrigin() const {
    return fCurvedTrack ? TPoint{0, 0} : TPoint{rKnob.Left, rKnob.Top};
}

// ---- Geometry ----

void tRotary32::ResizeGeometry() {
    // The slider part places nothing of its own here.
    const bool autoSize = AutoSize;
    // Switched off for the base call so that the slider layout is skipped, then put back for the
    // rotary's own layout below.
    AutoSize = false;
    tVSlider32::ResizeGeometry();
    AutoSize = autoSize;
    if (AutoSize) {
        fTrackLeft = Width() / 2;
        fTrackTop = Height() / 2;
        TrackLength = fCurvedTrack ? 300 : 270;
        FlashPos = 1;
        fKnobWidth = HasGlyph() ? fGlyphs->Width() / std::max<int32_t>(1, fNumGlyphs) : Width();
        fKnobHeight = fKnobWidth;
        Mark2Pos = fKnobWidth / 2 - 2;
        // The scale lies between the knob's edge and the control's edge. A 31-pixel control with a
        // 21-pixel glyph gets Grad2Pos 15 and Grad1Pos (15 + 10) / 2 = 12. Without a glyph the
        // knob fills the control, both are 15 and DrawTrack draws nothing.
        Grad2Pos = std::max(Width() - fTrackLeft - 1, fKnobWidth / 2);
        Grad1Pos = (Grad2Pos + fKnobWidth / 2) / 2;
    }
    // Applies with AutoSize off too, and keeps the pointer inside the knob. It must precede
    // ChooseTrackArc, which takes its radius from Mark2Pos; TrackPos is then looked up in the new
    // arc.
    Mark2Pos = std::min(Mark2Pos, fKnobWidth / 2 - 1);
    ChooseTrackArc();
    TrackPos = ValueToPixels(fValue);
    PlaceKnob();
}

void tRotary32::ChooseTrackArc() {
    const int32_t r = fRelative ? Mark2Pos - 1 : Mark2Pos;
    // A knob too small for an arc keeps the one it had, which may be null.
    if (r <= 0) return;
    auto& arcs = TrackArcs();
    if (fRelative) {
        // An endless encoder keeps its full circle whatever resizes it.
        TrackArc = arcs.GetTrackArc(uint16_t(r), 360);
        auto& scale = TrackArc->TrackScale;
        // Closes the circle: the entries at the end that share the last point are moved to the
        // first point, so 255 and 0 coincide. The change is made in the shared record, and once
        // closed the test skips it.
        if (scale[255] != scale[0]) {
            const int32_t last = scale[255];
            for (int32_t i = 255; i >= 0 && scale[size_t(i)] == last; --i) scale[size_t(i)] = scale[0];
        }
    } else if (fCurvedTrack) {
        // The centre-fill flag travels in the same number as the radius.
        TrackArc = arcs.GetTrackArc(uint16_t(r | (fGradFirst ? TrackArcCentreFill : 0)), 360);
        if (TrackArc->TrackPoints.empty()) arcs.BuildTrackPoints(*TrackArc);
    } else {
        TrackArc = arcs.GetTrackArc(uint16_t(r), 270);
    }
    ResizeGlyphs();
}

void tRotary32::PlaceKnob() {
    // The knob turns on the spot, so its rectangle depends on the centre and not on TrackPos.
    rKnob = Bounds(fTrackLeft - fKnobWidth / 2, fTrackTop - fKnobHeight / 2, fKnobWidth, fKnobHeight);
    fGlyphPosition = {0, 0};
}

void tRotary32::ResizeGlyphs() {
    tVSlider32::ResizeGlyphs();
    if (!fCurvedTrack) return;
    // A curved track reaches beyond the knob, so its buffer covers the whole control, matching the
    // zero origin in BufferOrigin.
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tRotary32::SetRelative(bool isRelative) {
    fRelative = isRelative;
    TrackLength = isRelative ? 360 : 270;
    ChooseTrackArc();
    // Packed points belong to one arc, so the position is looked up again after the arc changes.
    TrackPos = ValueToPixels(fValue);
}

void tRotary32::SetCurvedTrack(bool aCurvedTrack) {
    fCurvedTrack = aCurvedTrack;
    if (aCurvedTrack) {
        TrackLength = 340;
        if (Mark2Pos > 0) {
            TrackArc = TrackArcs().GetTrackArc(uint16_t(Mark2Pos), 360);
            if (TrackArc->TrackPoints.empty()) TrackArcs().BuildTrackPoints(*TrackArc);
        }
        ResizeGlyphs();
    } else {
        TrackLength = fRelative ? 360 : 270;
        ChooseTrackArc();
    }
    TrackPos = ValueToPixels(fValue);
}

void tRotary32::ResetToCentre() {
    const int32_t was = fValue;
    fValue = 127;
    // When 127 and 128 give the same response, a value from the upper half may rest at 128 without
    // changing the output.
    if (was >= 128 && fResponseLUT && (*fResponseLUT)[127] == (*fResponseLUT)[128]) fValue = 128;
}

// ---- Movement ----

bool tRotary32::MoveKnob(int32_t dv) {
    const int32_t v = int32_t(std::clamp<int64_t>(int64_t(fValue) + dv, 0, 255));
    TrackEndMark += dv;   // the accumulated turn, unclamped
    const bool changed = v != fValue;
    fValue = v;
    const int32_t p = ValueToPixels(v);
    // An encoder redraws even at an unchanged point, because its dots follow TrackEndMark, which
    // goes on counting when the value is clamped.
    if (p == TrackPos && !fRelative) return changed;
    if (IsVisible() && Canvas) {
        bool created = CreatedBackBuffer();
        // Rebuilding the knob wipes the old pointer, so the new one is drawn after it, from the
        // new TrackPos.
        EraseKnob(0);
        TrackPos = p;
        MarkKnob();
        DestroyBackBuffer(created);
    }
    TrackPos = p;
    return changed;
}

void tRotary32::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0) return;
    // Right and up both turn it up.
    if (MoveKnob((X - LastMousePos.X) + (LastMousePos.Y - Y))) Change();
    LastMousePos = {X, Y};
    // Must follow Change, so that a handler reads the turn as a distance from the centre: 3 steps
    // up from 127 show as 130. The next slide then starts from the centre again.
    if (fRelative) ResetToCentre();
}

// ---- Painting ----

void tRotary32::EraseKnob(int32_t /*dTrack*/) {
    DrawBackground();
    DrawGlyph();
}

void tRotary32::DrawBackground() {
    if (!fBackBuffer || fBackBuffer->Empty()) return;
    FillBackBuffer();
    // The constructor sets the track width to 0, so no scale is drawn under the knob until a width
    // is set.
    if (fTrackWidth > 0) DrawTrackUnderKnob();
}

void tRotary32::DrawTrackUnderKnob() { DrawTrack(true, 0, 0); }

void tRotary32::DrawTrack(bool ToBackBuffer, int32_t /*TrackFrom*/, int32_t /*TrackTo*/) {
    if (Grad1Pos >= Grad2Pos || Grad1Pos <= 0) return;
    auto& arcs = TrackArcs();
    const tTrackArc32Rec* inner = arcs.GetTrackArc(uint16_t(Grad1Pos), 270);
    const tTrackArc32Rec* outer = arcs.GetTrackArc(uint16_t(Grad2Pos), 270);
    // The origin is subtracted from the points, so the negative offsets move them to the control's
    // place on the canvas.
    const TPoint origin = ToBackBuffer ? BufferOrigin() : TPoint{-Left(), -Top()};
    auto at = [&](int32_t packed) {
        return TPoint{fTrackLeft + TrackPointX(packed) - origin.X, fTrackTop + TrackPointY(packed) - origin.Y};
    };
    auto line = [&](TPoint a, TPoint b) {
        if (ToBackBuffer) {
            if (fBackBuffer) fBackBuffer->Line(a.X, a.Y, b.X, b.Y, Color32(fGradColour));
        } else if (Canvas) {
            Canvas->Pen.Color = fGradColour;
            Canvas->MoveTo(a.X, a.Y);
            Canvas->LineTo(b.X, b.Y);
        }
    };
    // Neighbouring raw values can share a point; those steps are skipped, and the rest join into
    // the inner arc.
    for (size_t i = 1; i < 256; ++i)
        if (inner->TrackScale[i] != inner->TrackScale[i - 1]) line(at(inner->TrackScale[i - 1]), at(inner->TrackScale[i]));
    // The cast keeps positions above 127 from becoming negative indexes where char is signed.
    for (char g : fGradPositions) line(at(inner->TrackScale[uint8_t(g)]), at(outer->TrackScale[uint8_t(g)]));
}

void tRotary32::DrawGlyph() {
    if (HasGlyph()) {
        tIndicator32::DrawGlyph();
        return;
    }
    if (!fBackBuffer || fBackBuffer->Empty() || !Canvas) return;
    TBitmap32& bb = *fBackBuffer;
    const TPoint origin = BufferOrigin();
    TCanvas& c = bb.Canvas();
    c.Pen.Color = clBlack;
    c.Pen.Style = psSolid;
    c.Brush.Color = clGray;
    c.Brush.Style = bsSolid;
    TRect r = rKnob;
    OffsetRect(r, -origin.X, -origin.Y);
    c.Ellipse(r);
    // The pointer is not part of this copy; MarkKnob draws it on the canvas afterwards.
    Canvas->Draw(Left() + origin.X, Top() + origin.Y, bb);
}

void tRotary32::MarkKnob() {
    if (!Canvas || !TrackArc) return;
    const int32_t half = int8_t(uint8_t(fKnobWidth / 2));
    const TPoint c{Left() + rKnob.Left + half, Top() + rKnob.Top + half};
    if (fCurvedTrack && !fRelative) {
        // The ring glyphs of a curved track are never supplied: light the ring from its start
        // (or from the top, for a centre-filled one) to the value, and point at the value.
        const auto& scale = TrackArc->TrackScale;
        const int32_t v = std::clamp(fValue, 0, 255), from = fGradFirst ? 128 : 0;
        const TColor mark = CurrentMarkColour();
        // Runs upwards on either side of the start: a centre-filled ring at value 100 lights
        // entries 100 to 128, and at 150 entries 128 to 150.
        for (int32_t i = std::min(from, v); i <= std::max(from, v); ++i) {
            const int32_t p = scale[size_t(i)];
            Canvas->SetPixel(c.X + TrackPointX(p), c.Y + TrackPointY(p), mark);
        }
        Canvas->Pen.Color = mark;
        Canvas->Pen.Style = psSolid;
        Canvas->MoveTo(c.X + TrackPointX(TrackPos), c.Y + TrackPointY(TrackPos));
        Canvas->LineTo(c.X, c.Y);
        return;
    }
    if (!fRelative) {
        Canvas->Pen.Color = CurrentMarkColour();
        Canvas->Pen.Style = psSolid;
        Canvas->MoveTo(c.X + TrackPointX(TrackPos), c.Y + TrackPointY(TrackPos));
        Canvas->LineTo(c.X, c.Y);
        return;
    }
    // Eight dots that turn with the finger.
    int32_t t = TrackEndMark % 32;
    // The remainder keeps the sign of the turn: -5 becomes 27, the same dot pattern. The dots are
    // 32 entries apart, so the pattern repeats every 32 steps and the highest index is 31 + 224 =
    // 255.
    if (t < 0) t += 32;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t p = TrackArc->TrackScale[size_t(t + 32 * i)];
        Canvas->SetPixel(c.X + TrackPointX(p), c.Y + TrackPointY(p), MarkColour);
    }
}

} // namespace zx
