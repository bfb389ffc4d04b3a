#pragma once
// The time envelope of a dynamics processor as a strip of ramps: attack, an optional hold
// plateau and release, each as wide as its share of the total time, each with a point that is
// dragged sideways. The form feeds the times and turns the reported drags into knob steps;
// compressor-type forms make it without hold, the gate form with hold.
#include <array>
#include <cstdint>

#include "ui/DragGraph.h"
#include "ui/Indicators32.h"

namespace zx {

// Where the segments fall for a control of Width × Height with point bitmaps of bmpW × bmpH.
struct tEnvelopeGeometry {
    int32_t X0 = 0;    // left end
    int32_t W = 0;     // usable width
    int32_t Bot = 0;   // bottom of the ramps
    int32_t XA = 0;    // end of the attack
    int32_t XH = 0;    // end of the hold (XA without hold)
    std::array<TRect, 3> TouchRects{};   // attack, hold (empty without hold), release
};
tEnvelopeGeometry EnvelopeGeometry(int32_t Width, int32_t Height, int32_t bmpW, int32_t bmpH, float AttackTime,
                                   float HoldTime, float ReleaseTime, bool UseHold);

class tEnvelopeGraph : public tDragGraph {
public:
    // Takes the container's bounds and parent and hides it; the point bitmaps are shared with
    // the form's template buttons.
    tEnvelopeGraph(TComponent* AOwner, tIndicator32& aContainer, bool aUseHold, TGlyphStrip NormalBitmap,
                   TGlyphStrip TouchedBitmap);

    const bool UseHold;
    float AttackTime = 0.01f;   // seconds
    float HoldTime = 0.0f;
    float ReleaseTime = 0.2f;
    bool IsOn = false;
    std::array<TColor32, 2> Colours{0xFF3F3F3F, 0xFF45606F};
    std::array<TGlyphStrip, 2> ControlPointBitmaps;   // normal, touched
    std::array<TRect, 3> ControlPointRects{};         // attack, hold, release; set by each paint
    // TouchedIndex: -1 none, 0 attack, 1 hold, 2 release. DragDistance: the release counts leftwards.

    void SetOn(bool Value);
    void SetAttack(float Value);
    // Without hold it does nothing.
    void SetHold(float Value);
    void SetRelease(float Value);

    void DrawGlyph() override;
    void ResizeGlyphs() override;
    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;

private:
    void DrawSegment(int32_t a, int32_t b, float Value, int32_t Index);
};

// Makes a graph owned by the container's owner in the container's place; none without an owner.
tEnvelopeGraph* CreateEnvelopeGraph(tIndicator32& aContainer, bool UseHold, TGlyphStrip NormalBitmap,
                                    TGlyphStrip TouchedBitmap);

} // namespace zx
