#pragma once
// The response graph of a channel's two filter bands with a draggable handle per band: the
// dynamics graph windows show their side-chain filters with it. It only reports which band is
// held and how far it moved; its owner turns that into controller changes.
#include <array>
#include <cstdint>

#include "ui/EQGraphs.h"

namespace zx {

class tFiltersInteractive : public tEQGraph {
public:
    // The graph of the filters module alone over the container's place; the touch area reaches
    // 12 pixels further right and up, where the handles may stand. The bitmaps are shared with
    // the form's template buttons.
    tFiltersInteractive(TComponent* AOwner, tModule* aFiltersModule, TGlyphStrip Band2Touched, TGlyphStrip Band2,
                        TGlyphStrip Band1Touched, TGlyphStrip Band1, const TRect& rGraph, tIndicator32& aContainer);

    int32_t BandTouched = -1;   // -1 none, 0 band 1, 1 band 2
    int32_t DragDistance = 0;   // rightwards
    std::array<TGlyphStrip, 4> BandBitmaps;   // band 1, band 1 touched, band 2, band 2 touched
    std::array<TRect, 2> BandRects{};         // around the handles as last drawn
    TPoint TouchPoint;

    // An effect's filters come from its parameter-20 controllers.
    void GetCoefficients() override;
    void DrawFreqPoints(tEQCurve& aCurve) override;
    void Touch(int32_t X, int32_t Y) override;
    void Release() override;
    void Slide(int32_t X, int32_t Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;

private:
    void PaintIfShown();
};

// Makes a graph owned by the container's owner in the container's place; none without an owner.
tFiltersInteractive* CreateFiltersInteractive(tModule* aFiltersModule, TGlyphStrip Band2Touched, TGlyphStrip Band2,
                                              TGlyphStrip Band1Touched, TGlyphStrip Band1, const TRect& rGraph,
                                              tIndicator32& aContainer);

} // namespace zx
