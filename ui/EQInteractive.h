#pragma once
// The EQ response graph with a touchable control point per EQ band and per input filter:
// dragging a point asks for the band's frequency (and, for bands whose curve has a gain, its
// gain) at the finger, through the graph's controller-change event.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/EQGraphs.h"

namespace zx {

class TBitmap32;
class tController;

// Asks that Controller be set to Value.
using tControllerChangeEvent = std::function<void(tController& Controller, float Value)>;

class tEQInteractive : public tEQGraph {
public:
    // The masks are D x D grey pictures (D the screen mask's width): the shape of a touched point,
    // of a normal point, and the weighting of the point's colour.
    tEQInteractive(TComponent* AOwner, tModule* aFiltersModule, const TBitmap32& ScreenTouchedMask,
                   const TBitmap32& ScreenMask, const TBitmap32& ColourMask, const TRect& rGraph,
                   tIndicator32& aContainer, tModule* anEQModule);

    static constexpr int32_t PointCount = 8;
    // With a filter curve: points 0..3 the EQ bands 1..4, 4 the hi filter, 5 the lo filter.
    static constexpr int32_t FirstFilterPoint = 4;

    int32_t BandTouched = -1;
    int32_t ControlPointDiameter = 0;
    // Normal and touched look of each point; none for a point that is never drawn.
    std::array<std::array<std::unique_ptr<TBitmap32>, 2>, PointCount> BandBitmaps;
    std::array<TRect, PointCount> BandRects{};
    TPoint TouchPoint;
    tControllerChangeEvent OnControllerChange;

    void DrawFreqPoints(tEQCurve& aCurve) override;
    void Touch(int32_t X, int32_t Y) override;
    void Release() override;
    // Applies a drag of the touched point to (X, Y) of the control.
    void DragBand(int32_t X, int32_t Y);

    // The touch area's half side around a point's centre.
    int32_t PointReach() const { return ControlPointDiameter / 2 + 12; }
    // The filter-type factor of a filter's curve value: where its point sits from its corner.
    static float FilterFactor(float CurveValue);

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

private:
    // The curve whose bands the point stands for, and its band; none for no such point.
    tEQCurve* PointCurve(int32_t Point, int32_t& Band) const;
    tEQCurve* FilterCurve() const;
};

// A D x D point picture: white, tinted with Colour weighted by ColourMask, shaped by ShapeMask.
std::unique_ptr<TBitmap32> BuildControlPointBitmap(uint32_t Colour, const TBitmap32& ShapeMask,
                                                   const TBitmap32& ColourMask);

} // namespace zx
