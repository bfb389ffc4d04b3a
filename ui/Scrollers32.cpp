/*
 * Turns a range, a page size and a first shown value into a knob rectangle on a track, and touches
 * on that track back into values. UpdateResponseCurve works out the knob's length and place when
 * the page or the size changes, while SetValue clamps a value and shifts the knob through
 * UpdateKnob. Touch pages when it lands beside the knob; on the knob it stores the grab offset
 * that Slide takes off before calling MoveKnobTo. Paging and dragging call Change after SetValue
 * has stored the value and fired OnValueChange; a plain SetValue does not call it.
 */
#include "ui/Scrollers32.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/StdCtrls.h"

namespace zx {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t Round(double x) { return int32_t(std::nearbyint(x)); }

// The knob's look: a light bar with darker ends, FrameW wide and FrameH high.
std::shared_ptr<TBitmap32> KnobGlyph(int32_t FrameW, int32_t FrameH) {
    auto b = std::make_shared<TBitmap32>(FrameW, FrameH);
    b->Clear(Color32(0x80, 0x80, 0x80));
    b->FrameRect(b->BoundsRect(), Color32(0x50, 0x50, 0x50));
    b->FillRect(Rect(2, 2, FrameW - 2, FrameH - 2), Color32(0xA0, 0xA0, 0xA0));
    b->DrawMode = dmBlend;
    return b;
}

// The track: a dark groove along the scroll direction.
TBitmap32 TrackGlyph(int32_t W, int32_t H, bool Horizontal) {
    TBitmap32 b(W, H);
    b.Clear(Color32(0x30, 0x30, 0x30));
    if (Horizontal) b.FillRect(Rect(0, H / 2 - 2, W, H / 2 + 2), Color32(0x1E, 0x1E, 0x1E));
    else b.FillRect(Rect(W / 2 - 2, 0, W / 2 + 2, H), Color32(0x1E, 0x1E, 0x1E));
    return b;
}

} // namespace

// SetBounds may resize before the glyphs exist, so UpdateResponseCurve accepts a null fGlyphs and
// is called again at the end.
tVScroller32::tVScroller32(TComponent* AOwner) : tIndicator32(AOwner) {
    ControlType = ctlScroller;
    fCurveMin = 0;
    fCurveMax = 100;
    fPageSize = 10;
    fNumGlyphs = 1;
    fGlyphShared = false;
    SetCaption("");
    SetBounds(Left(), Top(), 22, 44);
    fGlyphs = KnobGlyph(18, 24);
    fBackGlyph = std::make_unique<TBitmap32>(TrackGlyph(22, 44, false));
    UpdateResponseCurve();
}

// While the base constructor runs, Horizontal() still answers false, so the base lays out a
// vertical bar. Size, glyphs and knob are therefore set again here.
tHScroller32::tHScroller32(TComponent* AOwner) : tVScroller32(AOwner) {
    SetBounds(Left(), Top(), 44, 22);
    fGlyphs = KnobGlyph(24, 18);
    fBackGlyph = std::make_unique<TBitmap32>(TrackGlyph(44, 22, true));
    UpdateResponseCurve();
}

int32_t tVScroller32::MinValue() const { return Round(fCurveMin); }

// The last value still fills a page: a range of 0 to 100 with a page of 10 ends at 91, showing 91
// to 100. It falls below MinValue when the page is longer than the range.
int32_t tVScroller32::MaxValue() const { return Round(fCurveMax) - fPageSize + 1; }

// Keeps its own copy of the bitmap. AutoSize takes only the size across the scroll direction, so a
// vertical bar given a 30 by 100 track becomes 30 wide and keeps its height.
void tVScroller32::SetBackGlyph(const TBitmap32& Value) {
    fBackGlyph = std::make_unique<TBitmap32>(Value);
    if (AutoSize && !Value.Empty()) {
        if (Horizontal()) SetHeight(Value.Height());
        else SetWidth(Value.Width());
    }
    Resize();
}

void tVScroller32::SetPageSize(int32_t Value) {
    if (Value == fPageSize) return;
    fPageSize = Value;
    UpdateResponseCurve();
}

void tVScroller32::Loaded() {
    tIndicator32::Loaded();
    SetCaption("");
    fLoaded = true;
    UpdateResponseCurve();
}

void tVScroller32::Resize() {
    tIndicator32::Resize();
    UpdateResponseCurve();
}

void tVScroller32::ResizeGlyphs() {
    // The back buffer covers the whole control.
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tVScroller32::UpdateResponseCurve() {
    // No response table: the knob's size and place follow the range and the page.
    const int32_t L = Length();
    // Both ends count, so 0 to 100 is 101 items. A bar 44 long with a page of 10 would get a knob
    // of 4 pixels; the glyph's height of 24 then sets the minimum. The horizontal minimum is two
    // thirds of a frame, just room for the two fixed ends.
    const double range = double(fCurveMax) - double(fCurveMin) + 1;
    const int32_t glyphW = fGlyphs ? fGlyphs->Width() : 0;
    const int32_t glyphH = fGlyphs ? fGlyphs->Height() : 0;
    const int32_t frameW = glyphW / std::max<int32_t>(1, fNumGlyphs);
    int32_t knob;
    if (range <= 0) knob = L;
    else if (Horizontal()) knob = std::max(frameW * 2 / 3, Round(L * double(fPageSize) / range));
    else knob = std::max(glyphH, Round(L * double(fPageSize) / range));
    if (Horizontal()) {
        int32_t top = (Height() - glyphH + 1) / 2;
        // ValueToPixels reads the knob's length from rKnob, so the rectangle gets its new length
        // first and its place second.
        rKnob = Bounds(0, top, knob, glyphH);
        int32_t x = ValueToPixels(fValue);
        rKnob = Bounds(x, top, knob, glyphH);
    } else {
        int32_t left = (Width() - frameW + 1) / 2;
        rKnob = Bounds(left, 0, frameW, knob);
        int32_t y = ValueToPixels(fValue);
        rKnob = Bounds(left, y, frameW, knob);
    }
    Invalidate();
}

// Spreads the values over the free track, the length less the knob. With length 44, knob 24 and
// values 0 to 91, value 91 lands on pixel 20. Without room to scroll the knob stays at 0.
int32_t tVScroller32::ValueToPixels(int32_t aValue) {
    const double a = double(fCurveMax) - double(fCurveMin) - fPageSize + 1;
    if (a <= 0) return 0;
    return Round((Length() - KnobLength()) * (aValue - double(fCurveMin)) / a);
}

// OnValueChange fires even when the clamped value equals the old one, so a handler that sets the
// value again must stop itself.
void tVScroller32::SetValue(int32_t aValue) {
    fValue = std::max(MinValue(), std::min(aValue, MaxValue()));
    // An empty range (page longer than the list) keeps the value at its start.
    if (MaxValue() < MinValue()) fValue = MinValue();
    UpdateKnob();
    if (OnValueChange) OnValueChange(this);
}

// The step is cut at the ends: from 85 with a page of 10 and a maximum of 91 it goes to 91. Once
// there, another page forward returns without any event.
void tVScroller32::ScrollPage(int32_t Dir) {
    int32_t v = fValue + Dir * fPageSize;
    v = std::max(MinValue(), std::min(v, MaxValue()));
    if (MaxValue() < MinValue()) v = MinValue();
    if (v == fValue) return;
    SetValue(v);
    Change();
}

// Scales the pixel over the whole length to the whole range: pixel 10 of 44 over 101 items gives
// 23. The comparison comes before SetValue, which overwrites fValue; the caller uses the result to
// decide on Change.
bool tVScroller32::MoveKnobTo(int32_t P) {
    const int32_t L = std::max(1, Length());
    const double range = double(fCurveMax) - double(fCurveMin) + 1;
    int32_t v = Round(fCurveMin + range * P / L);
    v = std::max(MinValue(), std::min(v, MaxValue()));
    if (MaxValue() < MinValue()) v = MinValue();
    bool changed = v != fValue;
    SetValue(v);
    return changed;
}

// rKnob moves even while the control is hidden, so it is right when shown again. On a frame, the
// union of the old and new rectangles is invalidated in the parent's co-ordinates, which clears
// the place the knob left.
void tVScroller32::UpdateKnob() {
    int32_t p = ValueToPixels(fValue);
    if (p == KnobStart()) return;
    TRect old = rKnob;
    if (Horizontal()) OffsetRect(rKnob, p - rKnob.Left, 0);
    else OffsetRect(rKnob, 0, p - rKnob.Top);
    if (!IsVisible() || !Parent()) return;
    if (dynamic_cast<TFrame*>(Parent())) {
        TRect u{std::min(old.Left, rKnob.Left), std::min(old.Top, rKnob.Top), std::max(old.Right, rKnob.Right),
                std::max(old.Bottom, rKnob.Bottom)};
        OffsetRect(u, Left(), Top());
        Parent()->InvalidateRect(u);
    } else {
        Recompose();
    }
}

void tVScroller32::Recompose() { Repaint(); }

// With a single frame the touched and normal knobs look alike, so there is nothing to repaint.
void tVScroller32::InvalidateKnob(const TRect& R) {
    if (!Parent() || fNumGlyphs < 2) return;
    TRect u = R;
    OffsetRect(u, Left(), Top());
    Parent()->InvalidateRect(u);
}

void tVScroller32::DrawBackground() {
    tIndicator32::DrawBackground();
    if (fBackBuffer && fBackGlyph && !fBackGlyph->Empty()) fBackGlyph->DrawTo(*fBackBuffer, ClientRect());
}

// The frames lie side by side, the touched one second. The outer thirds keep their size and the
// middle stretches: a 24 pixel frame gives ends of 8. Everything is put together in the back
// buffer and reaches the canvas in one draw.
void tVScroller32::DrawGlyph() {
    if (!fGlyphs || fGlyphs->Empty() || !fBackBuffer || !Canvas) return;
    const int32_t frameW = fGlyphs->Width() / std::max<int32_t>(1, fNumGlyphs);
    const int32_t gh = fGlyphs->Height();
    const int32_t frame = (KnobTouched && fNumGlyphs >= 2) ? 1 : 0;
    const int32_t x0 = frame * frameW;
    const TRect& k = rKnob;
    if (Horizontal()) {
        int32_t end = frameW / 3;
        fGlyphs->DrawTo(*fBackBuffer, Bounds(k.Left, k.Top, end, gh), Bounds(x0, 0, end, gh));
        fGlyphs->DrawTo(*fBackBuffer, Rect(k.Left + end, k.Top, k.Right - end, k.Bottom),
                        Rect(x0 + end, 0, x0 + frameW - end, gh));
        fGlyphs->DrawTo(*fBackBuffer, Bounds(k.Right - end, k.Top, end, gh), Bounds(x0 + frameW - end, 0, end, gh));
    } else {
        int32_t end = gh / 3;
        fGlyphs->DrawTo(*fBackBuffer, Bounds(k.Left, k.Top, frameW, end), Bounds(x0, 0, frameW, end));
        fGlyphs->DrawTo(*fBackBuffer, Rect(k.Left, k.Top + end, k.Right, k.Bottom - end),
                        Rect(x0, end, x0 + frameW, gh - end));
        fGlyphs->DrawTo(*fBackBuffer, Bounds(k.Left, k.Bottom - end, frameW, end), Bounds(x0, gh - end, frameW, end));
    }
    Canvas->Draw(Left() + GlyphLeft(), Top() + GlyphTop(), *fBackBuffer);
}

void tVScroller32::Touch(int32_t X, int32_t Y) {
    // A disabled scroller takes no touches (as the horizontal one).
    if (!Enabled()) return;
    // ScrollPage runs handlers that may destroy this control; the token tells whether members may
    // still be used.
    std::weak_ptr<bool> alive = AliveToken();
    TouchPos = {X, Y};
    const int32_t p = Horizontal() ? X : Y;
    if (p < KnobStart()) {
        ScrollPage(-1);
    } else if (p >= KnobStart() + KnobLength()) {
        ScrollPage(1);
    } else {
        if (Horizontal()) TouchPos.X = X - rKnob.Left;
        else TouchPos.Y = Y - rKnob.Top;
        KnobTouched = true;
    }
    if (!alive.lock()) return;
    tIndicator32::Touch(X, Y);
    if (alive.lock()) InvalidateKnob(rKnob);
}

void tHScroller32::Touch(int32_t X, int32_t Y) {
    if (!Enabled()) return;
    tVScroller32::Touch(X, Y);
}

// A touch that paged leaves KnobTouched false, so sliding after it does nothing. A knob at 10
// grabbed at 15 stores 5; sliding to 30 then asks for pixel 25.
void tVScroller32::Slide(int32_t X, int32_t Y) {
    if (!KnobTouched) return;
    if (MoveKnobTo(Horizontal() ? X - TouchPos.X : Y - TouchPos.Y)) Change();
}

void tVScroller32::Release() {
    // Cleared before the repaint is requested, so the knob is drawn with its normal frame.
    KnobTouched = false;
    std::weak_ptr<bool> alive = AliveToken();
    tIndicator32::Release();
    if (alive.lock()) InvalidateKnob(rKnob);
}

void tVScroller32::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    std::weak_ptr<bool> alive = AliveToken();
    if (UseMouse && IsVisible() && Button == mbLeft) Touch(X, Y);
    if (alive.lock()) tIndicator32::MouseDown(Button, Shift, X, Y);
}

void tVScroller32::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    std::weak_ptr<bool> alive = AliveToken();
    if (UseMouse && IsVisible() && (Shift & ssLeft)) Slide(X, Y);
    if (alive.lock()) tIndicator32::MouseMove(Shift, X, Y);
}

void tVScroller32::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    std::weak_ptr<bool> alive = AliveToken();
    if (UseMouse && IsVisible() && Button == mbLeft) Release();
    if (alive.lock()) tIndicator32::MouseUp(Button, Shift, X, Y);
}

} // namespace zx
