/*
 * Draws attack, optional hold and release as shapes sharing the control's width by time, and
 * reports sideways drags of their points. The setters store a value and repaint; each paint works
 * out the geometry anew and keeps its touch rectangles for the next touch. A touch chooses the
 * segment, and each slide turns the finger's movement into DragDistance and calls Change. Dragging
 * does not alter the times here: new ones have to come back through the setters.
 */
#include "ui/EnvelopeGraphs.h"

#include "foundation/Globals_Formats.h"
#include "foundation/Utils.h"
#include "ui/CompressorGraphs.h"

namespace zx {

namespace {

constexpr int32_t EnvelopeRampTop = 2;
constexpr int32_t EnvelopePointMargin = 12;
constexpr size_t EnvelopeTextCapacity = 31;
constexpr TColor32 EnvelopeGridColour = 0x80707070;

void EnvelopeGridRow(TBitmap32& Buffer, int32_t X1, int32_t X2, int32_t Y) {
    Buffer.FillRectBlend({X1, Y, X2 + 1, Y + 1}, EnvelopeGridColour);
}

void EnvelopeGridColumn(TBitmap32& Buffer, int32_t X, int32_t Y1, int32_t Y2) {
    Buffer.FillRectBlend({X, Y1, X + 1, Y2 + 1}, EnvelopeGridColour);
}

} // namespace

// Each boundary is the running sum of times as a share of the total, so rounding errors do not add
// up. For a 200 x 100 control, 20 x 20 bitmaps and times of 0.1, 0.1 and 0.2 with hold, X0 is 11,
// W 180, XA 45 + 11 = 56 and XH 90 + 11 = 101. The times must add up to more than 0, as the total
// is a divisor.
tEnvelopeGeometry EnvelopeGeometry(int32_t Width, int32_t Height, int32_t bmpW, int32_t bmpH, float AttackTime,
                                   float HoldTime, float ReleaseTime, bool UseHold) {
    tEnvelopeGeometry g;
    g.X0 = bmpW / 2 + 1;
    g.W = Width - bmpW;
    g.Bot = Height - 12;
    const double total = double(AttackTime) + HoldTime + ReleaseTime;
    g.XA = GraphRound(double(g.W) * AttackTime / total) + g.X0;
    g.XH = UseHold ? GraphRound(double(g.W) * (double(AttackTime) + HoldTime) / total) + g.X0 : g.XA;
    const int32_t top = (g.Bot - bmpH) / 2 - EnvelopePointMargin, bottom = (g.Bot + bmpH) / 2 + EnvelopePointMargin;
    // Twice is the sum of a segment's two ends, so halving it gives the middle. In the example
    // above the hold has 56 + 101 = 157 and its area runs from 56 to 100.
    auto around = [&](int32_t Twice) {
        return TRect{(Twice - bmpW) / 2 - EnvelopePointMargin, top, (Twice + bmpW) / 2 + EnvelopePointMargin, bottom};
    };
    // The attack's area is centred on XA / 2, not on the middle of the attack segment.
    g.TouchRects[0] = around(g.XA);
    if (UseHold) g.TouchRects[1] = around(g.XA + g.XH);
    g.TouchRects[2] = around(g.XH + g.X0 + g.W);
    return g;
}

// ==== tEnvelopeGraph ====

tEnvelopeGraph::tEnvelopeGraph(TComponent* AOwner, tIndicator32& aContainer, bool aUseHold,
                               TGlyphStrip NormalBitmap, TGlyphStrip TouchedBitmap)
    : tDragGraph(AOwner), UseHold(aUseHold) {
    SetVisible(false);
    SetBoundsRect(aContainer.BoundsRect());
    SetCaption("");
    aContainer.Hide();
    ControlType = ctlGraph;
    SetColor(clBlack);
    // Without hold the time stays 0: the geometry counts it in the total either way, and SetHold
    // refuses changes.
    if (UseHold) HoldTime = 0.2f;
    ControlPointBitmaps = {std::move(NormalBitmap), std::move(TouchedBitmap)};
    SetParent(aContainer.Parent());
    SetVisible(true);
}

void tEnvelopeGraph::SetOn(bool Value) {
    IsOn = Value;
    PaintIfShown();
}

void tEnvelopeGraph::SetAttack(float Value) {
    AttackTime = Value;
    PaintIfShown();
}

void tEnvelopeGraph::SetHold(float Value) {
    if (!UseHold) return;
    HoldTime = Value;
    PaintIfShown();
}

void tEnvelopeGraph::SetRelease(float Value) {
    ReleaseTime = Value;
    PaintIfShown();
}

void tEnvelopeGraph::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tEnvelopeGraph::DrawSegment(int32_t a, int32_t b, float Value, int32_t Index) {
    TBitmap32& buffer = *fBackBuffer;
    const tValueText v = TimeValueText(Value);
    std::string text = v.Text + " " + v.Units;
    if (text.size() > EnvelopeTextCapacity) text.resize(EnvelopeTextCapacity);
    const int32_t tw = buffer.TextWidth(text);
    // Centres the text between a and b but keeps it inside the control: on a segment from 11 to
    // 15, a text 30 wide would start at -2 and is moved to 0.
    buffer.Textout(ClampInt((b - a - tw) / 2 + a, 0, Width() - tw - 1), Height() - 11, text);
    const TBitmap32* point = ControlPointBitmaps[TouchedIndex == Index ? 1 : 0].get();
    if (!point) return;
    const int32_t bmpW = ControlPointBitmaps[0] ? ControlPointBitmaps[0]->Width() : 0;
    const int32_t bmpH = ControlPointBitmaps[0] ? ControlPointBitmaps[0]->Height() : 0;
    point->DrawTo(buffer, (b - a - bmpW) / 2 + a, (Height() - 13 - bmpH) / 2);
}

void tEnvelopeGraph::DrawGlyph() {
    if (!fBackBuffer || !Canvas) return;
    TBitmap32& b = *fBackBuffer;
    const int32_t bmpW = ControlPointBitmaps[0] ? ControlPointBitmaps[0]->Width() : 0;
    const int32_t bmpH = ControlPointBitmaps[0] ? ControlPointBitmaps[0]->Height() : 0;
    const tEnvelopeGeometry g =
        EnvelopeGeometry(Width(), Height(), bmpW, bmpH, AttackTime, HoldTime, ReleaseTime, UseHold);
    const TColor32 fill = Colours[IsOn ? 1 : 0];
    const float bot = float(g.Bot), top = float(EnvelopeRampTop);
    PolygonFS(b, {{float(g.X0), bot}, {float(g.XA), top}, {float(g.XA), bot}}, fill);
    if (UseHold) b.FillRect({g.XA + 1, EnvelopeRampTop, g.XH, g.Bot}, fill);
    const float xr = float(g.XH + 1);
    PolygonFS(b, {{xr, top}, {float(g.X0 + g.W - 2), bot}, {xr, bot}}, fill);
    ControlPointRects = g.TouchRects;

    b.Font.SetName("Arial");
    b.Font.SetColor(clWhite);
    b.Font.SetSize(7);
    b.Font.SetStyle(0);
    DrawSegment(g.X0, g.XA, AttackTime, 0);
    if (UseHold) DrawSegment(g.XA, g.XH, HoldTime, 1);
    DrawSegment(g.XH, g.X0 + g.W, ReleaseTime, 2);

    const int32_t x1 = bmpW / 2, x2 = Width() - x1, y2 = Height() - 12;
    EnvelopeGridRow(b, x1, x2, 0);
    EnvelopeGridRow(b, x1, x2, y2);
    // The side lines leave out the corner rows, which the horizontal lines have already blended; a
    // second pass would make those pixels stronger.
    EnvelopeGridColumn(b, x1, 1, y2 - 1);
    EnvelopeGridColumn(b, x2, 1, y2 - 1);
    EnvelopeGridRow(b, x1, x2, y2 * 2 / 4);
    // Multiplying before dividing keeps the six fields even: a width of 200 with a bitmap 20 wide
    // gives columns at 40, 70, 100, 130 and 160.
    for (int32_t i = 1; i <= 5; ++i) EnvelopeGridColumn(b, x1 + i * (Width() - bmpW) / 6, 0, y2);
    Canvas->Draw(Left(), Top(), b);
}

// ---- Touch ----

void tEnvelopeGraph::Touch(int32_t X, int32_t Y) {
    tIndicator32::Touch(X, Y);
    // Attack is tested first and wins where areas overlap; a segment already held is kept.
    for (int32_t i = 0; i < 3 && TouchedIndex < 0; ++i) {
        if (!ControlPointRects[size_t(i)].Contains({X, Y})) continue;
        TouchedIndex = i;
        TouchPoint = {X, Y};
    }
    if (TouchedIndex >= 0) PaintIfShown();
}

void tEnvelopeGraph::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || TouchedIndex < 0) return;
    // Dragging the release point to the left lengthens it.
    DragDistance = TouchedIndex == 2 ? TouchPoint.X - X : X - TouchPoint.X;
    // Moving the start along makes each DragDistance the step since the last call: touched at 100,
    // then at 104 and 110, the attack reports 4 and 6, the release -4 and -6.
    TouchPoint = {X, Y};
    Change();
}

tEnvelopeGraph* CreateEnvelopeGraph(tIndicator32& aContainer, bool UseHold, TGlyphStrip NormalBitmap,
                                    TGlyphStrip TouchedBitmap) {
    TComponent* owner = aContainer.Owner();
    if (!owner) return nullptr;
    return Make<tEnvelopeGraph>(owner, aContainer, UseHold, std::move(NormalBitmap), std::move(TouchedBitmap));
}

} // namespace zx
