#pragma once
// The filter slider beside the reverb graph: a narrow vertical slider with two knobs, the lower
// one the high-pass frequency ("lo filter"), the upper one the low-pass ("hi filter"), the track
// between them tinted as the reverb graph tints its filters. It only reports which knob is held
// and how far it moved; its owner turns that into controller changes.
#include <array>
#include <cstdint>

#include "foundation/ResponseCurves.h"
#include "ui/DragGraph.h"
#include "ui/Indicators32.h"

namespace zx {

// The tint of a low-pass and high-pass pair: red grows as the high-pass falls, blue as the
// low-pass rises, over the positions (0..255) of the two frequencies in their tables.
TColor32 FilterColour(const tResponseLUT& LowPassLUT, const tResponseLUT& HighPassLUT, float LowPass,
                      float HighPass);

// What tints the slider's track: the reverb graph, which lives with the effect forms.
class tFilterTint {
public:
    virtual ~tFilterTint() = default;
    virtual TColor32 FilterColour(float LowPass, float HighPass) const = 0;
};

class tFilterSlider : public tDragGraph {
public:
    // Takes the container's left, top, height and parent; as wide as a knob plus 2. Each knob
    // bitmap holds the normal image with the touched one to its right; both are shared with the
    // form's template buttons. The graph is not owned; none leaves the track untinted.
    tFilterSlider(TComponent* AOwner, TControl& aContainer, TGlyphStrip HiKnobBitmap, TGlyphStrip LoKnobBitmap,
                  const tFilterTint* aReverbGraph);

    const tFilterTint* ReverbGraph = nullptr;
    std::array<TGlyphStrip, 2> ControlPointBitmaps;   // knob 0 (lo), knob 1 (hi)
    std::array<TRect, 2> ControlPointRects{};         // full width, 12 pixels beyond each knob
    // TouchedIndex: -1 none, 0 knob 0, 1 knob 1. DragDistance: upwards.
    int32_t ControlPointWidth = 0;
    int32_t Value2 = 255;        // position of knob 1 (knob 0 has the control's value)
    std::array<int32_t, 2> ValuePositions{};   // top pixel of each knob
    float CurveValue2 = 0;       // frequency of knob 1 in Hz

    // Moves knob Index to a frequency; repaints only when its position changes.
    void ChangeValue(int32_t Index, float Frequency);

    void DrawBackground() override;
    void DrawGlyph() override;
    void ResizeGlyphs() override;
    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;

};

// Makes a slider owned by the container's owner in the container's place; none without an owner.
tFilterSlider* CreateFilterSlider(TControl& aContainer, TGlyphStrip HiKnobBitmap, TGlyphStrip LoKnobBitmap,
                                  const tFilterTint* ReverbGraph);

} // namespace zx
