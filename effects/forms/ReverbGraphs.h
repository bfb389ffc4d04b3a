#pragma once
// The reverb graph: the decay envelope of a reverb program from its pre-delay to its decay
// time, tinted by the reverb's filters and damping, with the program's early-reflection taps,
// a time scale and two handles dragged to change pre-delay and decay. It knows no controllers:
// its window feeds it values and turns its drags into controller changes.
#include <array>
#include <cstdint>
#include <memory>

#include "effects/ReverbParameters.h"
#include "foundation/ResponseCurves.h"
#include "ui/Curves.h"
#include "ui/DragGraph.h"
#include "ui/Indicators32.h"
#include "ui/ReverbGraphs.h"

namespace zx {

// The envelope: 999 up to the pre-delay, then a parabola down to 0 at 1.2 times the decay.
class tReverbCurve : public tCurve {
public:
    tReverbCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t Samples);

    float PreDelay = 0;    // seconds
    float DecayTime = 5;   // seconds

    // Milliseconds to view pixels and back; a span of 0 maps everything to 0.
    int32_t TimetoView(int32_t t) const;
    int32_t ViewtoTime(int32_t x) const;
    int32_t Yfunction(int32_t x) override;
};

class tReverbGraph : public tDragGraph, public tFilterTint {
public:
    // Takes the container's bounds and parent and hides it; the handle bitmaps are shared with
    // the window's template buttons.
    tReverbGraph(TComponent* AOwner, TControl& aContainer, TGlyphStrip PreDelayTouched, TGlyphStrip PreDelay,
                 TGlyphStrip DecayTouched, TGlyphStrip Decay, int32_t aMaxTime);
    ~tReverbGraph() override;

    std::unique_ptr<tReverbCurve> Curve;
    std::array<pResponseLUT, 2> FilterLUTs{};   // [0] low-pass (20/0), [1] high-pass (20/1); not owned
    pResponseLUT DampingLUT = nullptr;          // high damping (55); not owned
    std::unique_ptr<tReverbParameterList> Parameters;
    float ERSize = 1;
    float ERLevel = 1;   // linear gain
    float LPFilter = 1000;
    float HPFilter = 1000;
    float HiDamping = 20000;
    float DiffuserSize = 1;
    float TankSize = 1;
    float ModulatorDepth = 0;
    float DryWetMix = 1;
    int32_t MaxTime = 0;   // milliseconds
    int32_t StartX = 0;
    // Decay, decay touched, pre-delay, pre-delay touched.
    std::array<TGlyphStrip, 4> ControlPointBitmaps;
    std::array<TRect, 2> ControlPointRects{};   // [0] decay, [1] pre-delay; 12 pixels beyond each
    // TouchedIndex: -1 none, 0 decay, 1 pre-delay. DragDistance: rightwards.
    int32_t ControlPointWidth = 0;

    void SetParameters(std::unique_ptr<tReverbParameterList> aList);
    void SetController(uint8_t Parameter, uint8_t Band, float Value);
    void SetFrequencyLUT(uint8_t Parameter, uint8_t Band, pResponseLUT LUT);
    void SetMaxTime(float Seconds);
    TColor32 FilterColour(float LowPass, float HighPass) const override;

    void DrawGlyph() override;
    void ResizeGlyphs() override;
    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;

private:
    void DrawCurve(TBitmap32& b);
    void DrawTap(TBitmap32& b, TColor32 Colour, float Level, float Time);
    void DrawEarlyTaps(TBitmap32& b);
    void DrawScale(TBitmap32& b);
    void DrawControlPoints(TBitmap32& b);
};

// Makes a graph owned by the container's owner in the container's place; none without an owner.
tReverbGraph* CreateReverbGraph(TControl& aContainer, TGlyphStrip PreDelayTouched, TGlyphStrip PreDelay,
                                TGlyphStrip DecayTouched, TGlyphStrip Decay, int32_t MaxTime);

} // namespace zx
