/*
 * Draws a vertical slider with two knobs on one track, for a high-pass and a low-pass frequency,
 * and tints the stretch between them. ChangeValue turns a frequency into a table index and a knob
 * position; knob 0 uses the inherited value, knob 1 its own pair of fields. Painting reads those
 * positions and also refreshes the knobs' touch rectangles. Touch picks a knob, and Slide passes
 * each movement on through Change.
 */
#include "ui/ReverbGraphs.h"

#include <algorithm>

namespace zx {

namespace {

constexpr int32_t SliderKnobMargin = 12;
constexpr TColor32 SliderTrackColour = 0xFF404040;
constexpr TColor SliderColour = 0x202020;
constexpr float SliderLowestFrequency = 32.0f, SliderHighestFrequency = 20000.0f;

} // namespace

// Raising the high-pass lowers red, and lowering the low-pass lowers blue, with green following
// the smaller. Indices 0 and 255 give white; a high-pass index of 100 gives (155, 155, 255).
TColor32 FilterColour(const tResponseLUT& LowPassLUT, const tResponseLUT& HighPassLUT, float LowPass,
                      float HighPass) {
    const int32_t a = 255 - ResponseLUTIndex(HighPassLUT, 255, HighPass);
    const int32_t b = ResponseLUTIndex(LowPassLUT, 255, LowPass);
    return Color32(uint8_t(a), uint8_t(std::min(a, b)), uint8_t(b));
}

// ==== tFilterSlider ====

tFilterSlider::tFilterSlider(TComponent* AOwner, TControl& aContainer, TGlyphStrip HiKnobBitmap,
                             TGlyphStrip LoKnobBitmap, const tFilterTint* aReverbGraph)
    : tDragGraph(AOwner), ReverbGraph(aReverbGraph) {
    SetVisible(false);
    SetCurveMin(SliderLowestFrequency);
    SetCurveMax(SliderHighestFrequency);
    SetCurveType(cv_Log2);
    // The knob pictures are square frames, so the height gives the width. It must be read before
    // the strips are moved into the array below.
    ControlPointWidth = LoKnobBitmap ? LoKnobBitmap->Height() : 0;
    SetBounds(aContainer.Left(), aContainer.Top(), ControlPointWidth + 2, aContainer.Height());
    ControlType = ctlGraph;
    SetName("reverbfilter");
    SetColor(SliderColour);
    // The low knob is index 0 and the high knob index 1, the reverse of the parameter order.
    ControlPointBitmaps = {std::move(LoKnobBitmap), std::move(HiKnobBitmap)};
    for (TRect& r : ControlPointRects) {
        r.Left = 0;
        r.Right = Width();
    }
    SetValue(255);
    Value2 = 255;
    TouchRect = aContainer.BoundsRect();
    SetParent(aContainer.Parent());
    SetVisible(true);
}

void tFilterSlider::ChangeValue(int32_t Index, float Frequency) {
    if (Index < 0 || Index > 1 || !ResponseLUT()) return;
    const int32_t p = ResponseLUTIndex(*ResponseLUT(), 255, Frequency);
    const int32_t h = Height() - ControlPointWidth;
    // The position is the knob's top edge, and higher values sit higher. With 170 pixels of
    // travel, index 0 gives 170, 128 gives 85 and 255 gives 1. It is stored before the equality
    // tests, so it is refreshed even when the index has not changed.
    ValuePositions[size_t(Index)] = h - p * h / 256;
    if (Index == 1) {
        if (p == Value2) return;
        CurveValue2 = Frequency;
        Value2 = p;
        PaintIfShown();
    } else if (p != Value()) {
        SetValue(p);
    }
}

void tFilterSlider::ResizeGlyphs() {
    BackBufferWidth = Width();
    BackBufferHeight = Height();
    if (fBackBuffer) fBackBuffer->SetSize(BackBufferWidth, BackBufferHeight);
}

void tFilterSlider::DrawBackground() {
    tIndicator32::DrawBackground();
    if (!fBackBuffer || fBackBuffer->Empty()) return;
    const int32_t m = (ControlPointWidth + 1) / 2;
    fBackBuffer->FillRect({m - 1, m, m + 2, Height() - m}, SliderTrackColour);
    if (!ReverbGraph) return;
    // Low-pass from knob 1 down to the high-pass of knob 0.
    const int32_t half = ControlPointWidth / 2;
    // Adding half a knob turns top edges into centres, so the tint ends under the middle of each
    // knob. Without a tint source just the plain track is drawn.
    fBackBuffer->FillRect({m - 1, ValuePositions[1] + half, m + 2, ValuePositions[0] + half},
                          ReverbGraph->FilterColour(CurveValue2, CurveValue()));
}

void tFilterSlider::DrawGlyph() {
    if (!fBackBuffer || !Canvas) return;
    const int32_t w = ControlPointWidth;
    for (size_t i = 0; i < 2; ++i) {
        const int32_t top = ValuePositions[i];
        if (const TBitmap32* knob = ControlPointBitmaps[i].get()) {
            // The touched knob takes the second frame of its strip, which starts one knob width to
            // the right.
            const int32_t look = TouchedIndex == int32_t(i) ? w : 0;
            knob->DrawTo(*fBackBuffer, 1, top, Bounds(look, 0, w, w));
        }
        // The touch area reaches 12 pixels above and below the knob and follows the last drawn
        // position; its left and right were fixed in the constructor. It is updated even when the
        // knob has no picture.
        ControlPointRects[i].Top = top - SliderKnobMargin;
        ControlPointRects[i].Bottom = top + w + SliderKnobMargin;
    }
    Canvas->Draw(Left(), Top(), *fBackBuffer);
}

// ---- Touch ----

void tFilterSlider::Touch(int32_t X, int32_t Y) {
    tIndicator32::Touch(X, Y);
    if (TouchedIndex < 0) {
        // The knob whose centre is nearer vertically; knob 0 on a tie.
        const int32_t half = ControlPointWidth / 2;
        TouchedIndex = std::abs(ValuePositions[1] + half - Y) < std::abs(ValuePositions[0] + half - Y) ? 1 : 0;
    }
    TouchPoint = {X, Y};
    PaintIfShown();
}

void tFilterSlider::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || TouchedIndex < 0) return;
    // Measures from the previous point, not from where the touch began, and upward movement is
    // positive: from 100 to 95 gives 5. Both fields are set before Change so that it sees the new
    // step.
    DragDistance = TouchPoint.Y - Y;
    TouchPoint = {X, Y};
    Change();
}

tFilterSlider* CreateFilterSlider(TControl& aContainer, TGlyphStrip HiKnobBitmap, TGlyphStrip LoKnobBitmap,
                                  const tFilterTint* ReverbGraph) {
    TComponent* owner = aContainer.Owner();
    // Without an owner no slider is made, and the caller gets null.
    if (!owner) return nullptr;
    return Make<tFilterSlider>(owner, aContainer, std::move(HiKnobBitmap), std::move(LoKnobBitmap), ReverbGraph);
}

} // namespace zx
