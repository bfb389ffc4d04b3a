#pragma once
// The static transfer curve of a gate over -60..0 dB: unity above the threshold, a drop by the
// range at it and a unity slope below, shifted down by the range. The threshold is the one
// draggable point; the form feeds threshold, range and on state and turns drags into knob steps.
#include <array>
#include <cstdint>
#include <vector>

#include "ui/CompressorGraphs.h"
#include "ui/DragGraph.h"

namespace zx {

// The gate's open polyline for a plot with left Lf, bottom B, right R and top Tp.
std::vector<TPoint> GateCurve(float Threshold, float Range, int32_t Lf, int32_t B, int32_t R, int32_t Tp);

class tGateGraph : public tDragGraph {
public:
    // Takes the container's bounds and parent and hides it; the point bitmaps are shared with
    // the form's template buttons.
    tGateGraph(TComponent* AOwner, tIndicator32& aContainer, TGlyphStrip NormalBitmap, TGlyphStrip TouchedBitmap);

    bool IsOn = false;
    float Threshold = -20.0f;
    float Range = 40.0f;   // dB of attenuation below the threshold
    std::array<TColor32, 2> LineColours{0xFFBFBFBF, 0xFFD38D2B};
    std::array<TColor32, 2> PolyColours{0xFF3F3F3F, 0xFF45606F};
    std::array<TGlyphStrip, 2> ControlPointBitmaps;   // normal, touched
    TRect ControlPointRect;                           // set by each paint
    // TouchedIndex: -1 none, 0 threshold.
    int32_t GraphLeft = 43;
    int32_t GraphWidth = 0;      // fixed at creation

    void SetOn(bool Value);
    void SetThreshold(float Value);
    void SetRange(float Value);

    void DrawGlyph() override;
    void ResizeGlyphs() override;
    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;

};

// Makes a graph owned by the container's owner in the container's place; none without an owner.
tGateGraph* CreateGateGraph(tIndicator32& aContainer, TGlyphStrip NormalBitmap, TGlyphStrip TouchedBitmap);

} // namespace zx
