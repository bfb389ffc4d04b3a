/*
 * Draws level meters, upright and lying, as coloured bands or as a two-frame glyph, with a peak
 * line and gradation marks. ValueToPixels maps a raw value to a row or column, and Resize stores
 * the band edges mapped that way in ColourScaled, so whatever changes MaxValue or the positions
 * must be followed by Resize. Paint draws the whole bar, while SetValue usually touches just the
 * stretch between the old and new level. The horizontal meter reuses the state and setters and
 * overrides the geometry and drawing, with pixels growing rightwards instead of downwards.
 */
#include "ui/Meters32.h"

#include <algorithm>
#include <cmath>

namespace zx {

namespace {

// Multiplies each colour byte by 4 and holds it at 255, so 0x20 becomes 0x80 and 0x40 becomes
// 0xFF. The top byte is kept as it is.
TColor BrightenColour(TColor c) {
    auto up = [](uint32_t b) { return std::min<uint32_t>(b * 4, 255); };
    return (c & 0xFF000000u) | up(c & 0xFF) | (up((c >> 8) & 0xFF) << 8) | (up((c >> 16) & 0xFF) << 16);
}

// MeterRect is derived from BoundsRect and so includes Left and Top, whereas FillControlRect adds
// those itself. Passing MeterRect unconverted would shift the bar twice.
TRect ToControl(const TRect& R, const TControl& C) {
    TRect r = R;
    OffsetRect(r, -C.Left(), -C.Top());
    return r;
}

} // namespace

// ==== tVMeter32 ====

tVMeter32::tVMeter32(TComponent* AOwner) : tIndicator32(AOwner) {
    ControlType = ctlMeter;
    SetCaption("");
    fNumGlyphs = 0;
    fBorderSize = 1;
    fBorderColour2 = clBlack;
    fGradColour = clBlack;
    fGradPositions = {char(96), char(136), char(176), char(216), char(255)};
    fGradSize = 2;
    fPeakValue = 0;
    SetColour(0, 0x00FF00);
    SetColour(1, 0x00FFFF);
    SetColour(2, 0x0000FF);
    fColourPositions = {char(136), char(216), char(236)};
    SetBounds(Left(), Top(), 8, 66);
    // Needed because fColourPositions was assigned directly, without its setter, so the band edges
    // have not been worked out for it.
    tVMeter32::Resize();
}

TColor tVMeter32::GetColour(int32_t Index) const { return fColours.at(size_t(Index)); }

TColor tVMeter32::OffColour(int32_t Index) const { return OffColours.at(size_t(Index)); }

// An index outside the list, negative ones included, appends: with three colours, index 7 becomes
// index 3. The off colour follows fInverted as it is at this call, and nothing is redrawn here.
void tVMeter32::SetColour(int32_t Index, TColor aColor) {
    TColor off = fInverted ? BrightenColour(aColor) : DarkenColour(aColor);
    if (Index >= 0 && size_t(Index) < fColours.size()) {
        fColours[size_t(Index)] = aColor;
        OffColours[size_t(Index)] = off;
    } else {
        fColours.push_back(aColor);
        OffColours.push_back(off);
    }
}

void tVMeter32::SetPeakCurveValue(float Value) {
    // With a response table the value is in the curve's units and is looked up; without one it is
    // already a raw position and is only rounded.
    if (fResponseLUT) SetPeakValue(GetCurveValueIndex(Value));
    else SetPeakValue(int32_t(std::nearbyint(Value)));
}

void tVMeter32::SetColourPositions(const tNumberString& Value) {
    fColourPositions = Value.substr(0, NumberStringCapacity);
    Resize();
    Invalidate();
}

void tVMeter32::SetGradPositions(const tNumberString& Value) {
    fGradPositions = Value.substr(0, NumberStringCapacity);
    // Resize is needed even though no band moves: whether the list is empty decides if
    // AdjustMeterRect reserves room for the marks.
    Resize();
    Invalidate();
}

void tVMeter32::SetGradColour(TColor Value) {
    fGradColour = Value;
    if (fGradSize != 0) Invalidate();
}

void tVMeter32::SetGradSize(uint16_t Value) {
    fGradSize = Value;
    Resize();
    Invalidate();
}

void tVMeter32::SetGradFirst(bool Value) {
    fGradFirst = Value;
    Resize();
    Invalidate();
}

// The first colour position is the zero of the scale; values below it light nothing.
int32_t tVMeter32::ScaleBottom() const { return fColourPositions.empty() ? 0 : PositionAt(0); }

// Bands count from 1, and bands beyond the last colour share it: with three colours, band 5 uses
// the third. Without colours the result is clNone, which FillControlRect skips.
TColor tVMeter32::BandColour(int32_t Band, bool Lit) const {
    int32_t index = std::min<int32_t>(Band, int32_t(fColours.size())) - 1;
    if (index < 0) return clNone;
    return Lit ? fColours[size_t(index)] : OffColours[size_t(index)];
}

// Takes control co-ordinates, clips them to the client area and only then moves them by Left and
// Top for the canvas. Callers may therefore pass rectangles that stick out.
void tVMeter32::FillControlRect(const TRect& R, TColor Colour) {
    if (!Canvas || Colour == clNone) return;
    TRect r = R;
    if (!IntersectRect(r, r, ClientRect())) return;
    OffsetRect(r, Left(), Top());
    Canvas->Brush.Style = bsSolid;
    Canvas->Brush.Color = Colour;
    Canvas->FillRect(r);
}

// Rows count from the top, so a higher value gives a smaller row. With height 66, border 1, bottom
// 136 and MaxValue 255, h is 63: 255 gives row 1, 216 gives 64 - 42 = 22, and 136 gives 64. Values
// below the bottom give 65, one row under the bar, meaning nothing is lit.
int32_t tVMeter32::ValueToPixels(int32_t aValue) {
    int32_t v = std::min(aValue, MaxValue);
    int32_t p1 = ScaleBottom();
    int32_t h = Height() - 1 - 2 * fBorderSize;
    if (v < p1) return h + 2;
    int32_t range = MaxValue - p1;
    if (range <= 0) return h + 1;
    return h + 1 - h * (v - p1) / range;
}

void tVMeter32::AdjustMeterRect() {
    TRect r = BoundsRect();
    int32_t inset = (fBorderSize == 0 && HasGlyph() && HelpContext != 0) ? 1 : fBorderSize;
    InflateRect(r, -inset, -inset);
    // The strip for the marks is cut off one side of the bar, so that filling the bands cannot
    // paint over them.
    if (!fGradPositions.empty()) {
        if (fGradFirst) r.Left += fGradSize;
        else r.Right -= fGradSize;
    }
    MeterRect = r;
}

void tVMeter32::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    tIndicator32::SetBounds(ALeft, ATop, AWidth, AHeight);
    AdjustMeterRect();
}

void tVMeter32::Resize() {
    tIndicator32::Resize();
    AdjustMeterRect();
    // Entry 0 holds the pixel of value 0 and entry k the edge where band k starts, hence one entry
    // more than there are positions.
    ColourScaled.assign(fColourPositions.size() + 1, 0);
    ColourScaled[0] = ValueToPixels(0);
    for (size_t i = 0; i < fColourPositions.size(); ++i) ColourScaled[i + 1] = ValueToPixels(PositionAt(i));
}

// Callers have checked Canvas. The frame goes round MeterRect rather than the whole control, which
// leaves the strip with the marks outside it.
void tVMeter32::DrawFrameAndMarks(bool Vertical) {
    if (fBorderSize > 0) {
        TRect r = MeterRect;
        InflateRect(r, fBorderSize, fBorderSize);
        Frame3D(*Canvas, r, fBorderColour1, fBorderColour2, fBorderSize);
    }
    if (fGradSize == 0) return;
    TRect mr = ToControl(MeterRect, *this);
    for (char g : fGradPositions) {
        // The cast matters where char is signed: position 136 would otherwise read as -120 and
        // fall below the scale.
        int32_t p = ValueToPixels(uint8_t(g));
        TRect mark;
        if (Vertical) mark = fGradFirst ? Rect(0, p, fGradSize, p + 1) : Rect(mr.Right + 1, p, Width(), p + 1);
        else mark = fGradFirst ? Rect(p, 0, p + 1, fGradSize) : Rect(p, mr.Bottom, p + 1, Height());
        FillControlRect(mark, fGradColour);
    }
}

void tVMeter32::Paint() {
    if (!Canvas) return;
    DrawFrameAndMarks(true);
    tIndicator32::Paint();
    if (!HasGlyph()) {
        // Unlit above the level, lit from the level down, band by band from the top.
        TRect mr = ToControl(MeterRect, *this);
        // top is the first row not yet painted. With edges at rows 12, 22 and 64 and a level at
        // row 22, band 3 paints rows 1 to 12 unlit, band 2 paints 13 to 21 unlit and 22 lit, and
        // band 1 paints 23 to 64 lit. No row is painted twice, which avoids flicker.
        int32_t v = ValueToPixels(fValue);
        int32_t top = mr.Top;
        for (int32_t k = BandCount(); k >= 1; --k) {
            int32_t bottom = ColourScaled[size_t(k)] + 1;
            if (top < v) {
                int32_t b = std::min(v, bottom);
                if (b > top) FillControlRect(Rect(mr.Left, top, mr.Right, b), BandColour(k, false));
                top = std::max(top, b);
            }
            if (ColourScaled[size_t(k)] >= v) {
                if (bottom > top) FillControlRect(Rect(mr.Left, top, mr.Right, bottom), BandColour(k, true));
                top = std::max(top, bottom);
            }
        }
    }
    // Comes last, because the bands would cover the line.
    PaintPeak(true);
}

void tVMeter32::DrawGlyph() {
    if (!HasGlyph() || !fBackBuffer || fBackBuffer->Empty() || !Canvas) return;
    const int32_t fw = BackBufferWidth, fh = BackBufferHeight;
    // The glyph holds the unlit frame on the left and the lit one on the right. Rows above the
    // split come from the first and rows below from the second; clamping lets either part be
    // empty.
    int32_t split = std::clamp(ValueToPixels(fValue) - GlyphTop(), 0, fh);
    if (split > 0) fGlyphs->DrawTo(*fBackBuffer, 0, 0, Rect(0, 0, fw, split));
    if (split < fh) fGlyphs->DrawTo(*fBackBuffer, 0, split, Rect(fw, split, 2 * fw, fh));
    Canvas->Draw(Left() + GlyphLeft(), Top() + GlyphTop(), *fBackBuffer);
}

// Covers rows Lo up to but not including Hi, cut to both the meter rectangle and the glyph.
void tVMeter32::UpdateGlyph(int32_t Lo, int32_t Hi, bool Lit) {
    if (FullDraw) {
        Invalidate();
        return;
    }
    if (!Canvas || !HasGlyph() || BackBufferWidth <= 0) return;
    TRect mr = ToControl(MeterRect, *this);
    const int32_t fw = BackBufferWidth;
    int32_t y0 = std::max({Lo, mr.Top, GlyphTop()}), y1 = std::min({Hi, mr.Bottom, GlyphTop() + BackBufferHeight});
    int32_t x0 = std::max(mr.Left, GlyphLeft()), x1 = std::min(mr.Right, GlyphLeft() + fw);
    if (y0 >= y1 || x0 >= x1) return;
    // The rows go straight from the glyph's pixels to the window, without the back buffer.
    int32_t frame = Lit ? fw : 0;
    TBitmap32 rows(x1 - x0, y1 - y0);
    CopyRect(rows, 0, 0, *fGlyphs,
             Rect(frame + x0 - GlyphLeft(), y0 - GlyphTop(), frame + x1 - GlyphLeft(), y1 - GlyphTop()));
    rows.DrawMode = dmOpaque;
    Canvas->Draw(Left() + x0, Top() + y0, rows);
}

void tVMeter32::SetValue(int32_t aValue) {
    PreviousValue = fValue;
    int32_t old = ValueToPixels(fValue);
    fValue = std::clamp(aValue, 0, 255);
    int32_t now = ValueToPixels(fValue);
    // A change too small to move the level by a pixel is stored, but it neither raises the event
    // nor draws.
    if (now == old) return;
    if (OnValueChange) OnValueChange(this);
    if (!IsVisible() || !Canvas) return;
    int32_t lo = std::min(old, now), hi = std::max(old, now);
    bool lit = now < old;
    if (!HasGlyph()) {
        TRect mr = ToControl(MeterRect, *this);
        // The row of the lower level is left out, as it is lit before and after: a rise from row
        // 64 to 22 lights rows 22 to 63, and the fall back darkens the same ones.
        int32_t y = std::max(lo, mr.Top), end = std::min(hi, mr.Bottom);
        while (y < end) {
            // Finds the highest band whose lower edge is at or below row y; the segment then runs
            // to that edge, so each pass advances at least one row.
            int32_t k = BandCount();
            while (k >= 1 && ColourScaled[size_t(k)] < y) --k;
            if (k == 0) break;
            int32_t segment = std::min(end, ColourScaled[size_t(k)] + 1);
            FillControlRect(Rect(mr.Left, y, mr.Right, segment), BandColour(k, lit));
            y = segment;
        }
    } else {
        UpdateGlyph(lo, hi, lit);
    }
    int32_t pp = ValueToPixels(fPeakValue);
    // The stretch just filled may have covered the peak line, so it is drawn again.
    if (pp >= lo && pp <= hi) PaintPeak(true);
}

void tVMeter32::PaintPeak(bool isOn) {
    if (!Canvas || !IsVisible()) return;
    int32_t pp = ValueToPixels(fPeakValue), v = ValueToPixels(fValue);
    // The line shows only above the level. That is why erasing it can simply restore the unlit
    // colour of its band.
    if (pp >= v || pp > Height() - 2) return;
    int32_t k = BandCount();
    while (k >= 1 && ColourScaled[size_t(k)] < pp) --k;
    if (k == 0) return;
    if (!isOn && HasGlyph()) {
        UpdateGlyph(pp, pp + 1, false);
        return;
    }
    TRect mr = ToControl(MeterRect, *this);
    FillControlRect(Rect(mr.Left, pp, mr.Right, pp + 1), BandColour(k, isOn));
}

void tVMeter32::SetPeakValue(int32_t aValue) {
    int32_t value = std::clamp(aValue, 0, 0xFFFF);
    if (value == fPeakValue) return;
    // Must run before fPeakValue changes, since PaintPeak takes the row to erase from that field.
    PaintPeak(false);
    PreviousPeakValue = fPeakValue;
    fPeakValue = uint16_t(value);
    PaintPeak(true);
    if (OnValueChange) OnValueChange(this);
}

// ==== tHMeter32 ====

tHMeter32::tHMeter32(TComponent* AOwner) : tVMeter32(AOwner) {
    SetBounds(Left(), Top(), 66, 8);
    // The base constructor ran with the vertical mapping, so the band edges must be worked out
    // again as columns.
    tHMeter32::Resize();
}

// Returns the last lit column, or -1 below the scale. With width 66, border 1, bottom 136 and
// MaxValue 255, 136 gives 1, 216 gives 42 + 1 = 43 and 255 gives 64.
int32_t tHMeter32::ValueToPixels(int32_t aValue) {
    int32_t v = std::min(aValue, MaxValue);
    int32_t p1 = ScaleBottom();
    if (v < p1) return -1;
    int32_t range = MaxValue - p1;
    if (range <= 0) return fBorderSize;
    return (v - p1) * (Width() - 2 * fBorderSize - 1) / range + fBorderSize;
}

void tHMeter32::AdjustMeterRect() {
    TRect r = BoundsRect();
    int32_t inset = (fBorderSize == 0 && HasGlyph() && HelpContext != 0) ? 1 : fBorderSize;
    InflateRect(r, -inset, -inset);
    if (!fGradPositions.empty()) {
        if (fGradFirst) r.Top += fGradSize;
        else r.Bottom -= fGradSize;
    }
    MeterRect = r;
}

void tHMeter32::Paint() {
    if (!Canvas) return;
    DrawFrameAndMarks(false);
    tIndicator32::Paint();
    if (!HasGlyph()) {
        // Unlit right of the level, lit from the level leftwards, band by band from the right.
        TRect mr = ToControl(MeterRect, *this);
        int32_t v = ValueToPixels(fValue);
        int32_t right = mr.Right;
        for (int32_t k = BandCount(); k >= 1; --k) {
            // A band that starts below the scale bottom has its edge at -1, so it is held to the
            // bar's left side.
            int32_t left = std::max(ColourScaled[size_t(k)], mr.Left);
            if (right > v + 1) {
                int32_t a = std::max(v + 1, left);
                if (a < right) FillControlRect(Rect(a, mr.Top, right, mr.Bottom), BandColour(k, false));
                right = std::min(right, a);
            }
            if (ColourScaled[size_t(k)] <= v) {
                if (left < right) FillControlRect(Rect(left, mr.Top, right, mr.Bottom), BandColour(k, true));
                right = std::min(right, left);
            }
        }
    }
    PaintPeak(true);
}

void tHMeter32::DrawGlyph() {
    if (!HasGlyph() || !fBackBuffer || fBackBuffer->Empty() || !Canvas) return;
    const int32_t fw = BackBufferWidth, fh = BackBufferHeight;
    // The reverse of the vertical meter: the part before the split comes from the lit frame, the
    // rest from the unlit one.
    int32_t split = std::clamp(ValueToPixels(fValue) - GlyphLeft(), 0, fw);
    if (split > 0) fGlyphs->DrawTo(*fBackBuffer, 0, 0, Rect(fw, 0, fw + split, fh));
    if (split < fw) fGlyphs->DrawTo(*fBackBuffer, split, 0, Rect(split, 0, fw, fh));
    Canvas->Draw(Left() + GlyphLeft(), Top() + GlyphTop(), *fBackBuffer);
}

void tHMeter32::SetValue(int32_t aValue) {
    int32_t old = ValueToPixels(fValue);
    fValue = std::clamp(aValue, 0, 255);
    int32_t now = ValueToPixels(fValue);
    if (now == old) return;
    if (OnValueChange) OnValueChange(this);
    if (!IsVisible() || !Canvas) return;
    // A glyph is redrawn whole over its background instead of by the changed stretch.
    if (HasGlyph()) {
        if (FullDraw) {
            Invalidate();
            return;
        }
        bool created = CreatedBackBuffer();
        DrawBackground();
        DrawGlyph();
        DestroyBackBuffer(created);
        return;
    }
    int32_t lo = std::min(old, now), hi = std::max(old, now);
    bool lit = now > old;
    TRect mr = ToControl(MeterRect, *this);
    // Column lo is lit at both levels and stays as it is; a move from 43 to 53 fills columns 44 to
    // 53.
    int32_t x = std::max(lo + 1, mr.Left), end = std::min(hi + 1, mr.Right);
    const int32_t n = BandCount();
    while (x < end) {
        int32_t k = n;
        while (k >= 1 && ColourScaled[size_t(k)] > x) --k;
        if (k == 0) {
            // Columns left of the first band belong to none, so the loop jumps to where that band
            // begins; without bands it would have nowhere to go and stops.
            if (n == 0) break;
            x = ColourScaled[1];
            continue;
        }
        int32_t segment = k < n ? std::min(end, ColourScaled[size_t(k) + 1]) : end;
        FillControlRect(Rect(x, mr.Top, segment, mr.Bottom), BandColour(k, lit));
        x = segment;
    }
    int32_t pp = ValueToPixels(fPeakValue);
    if (pp >= lo && pp <= hi) PaintPeak(true);
}

void tHMeter32::PaintPeak(bool isOn) {
    if (!Canvas || !IsVisible()) return;
    int32_t pp = ValueToPixels(fPeakValue), v = ValueToPixels(fValue);
    // With UseLevel set the line shows only to the right of the level; otherwise it is drawn
    // wherever the peak stands, even inside the lit bar.
    if (UseLevel && (fPeakValue < fValue || pp <= v)) return;
    if (pp < 0) return;
    int32_t k = BandCount();
    while (k >= 1 && ColourScaled[size_t(k)] > pp) --k;
    if (k == 0) return;
    TRect mr = ToControl(MeterRect, *this);
    FillControlRect(Rect(pp, mr.Top, pp + 1, mr.Bottom), BandColour(k, isOn));
}

} // namespace zx
