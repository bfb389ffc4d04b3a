/*
 * Shows a handle for each of two filter bands and reports sideways drags of them. Painting sets
 * each handle's rectangle, a touch picks the band whose rectangle's centre is nearer in x, and
 * each slide passes on the step since the last one through DragDistance and Change. Nothing here
 * writes a frequency back to the module. For an effect module the frequencies are read from its
 * own controllers instead of by the base graph.
 */
#include "ui/FiltersInteractive.h"

#include <cstdlib>

#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Module.h"

namespace zx {

namespace {

constexpr uint8_t pFilterFrequency = 20;   // an effect's filter band frequency
constexpr int32_t FilterHandleMargin = 12;
constexpr int32_t FilterHandleLevel = -6;       // tenths of a dB

bool FiltersOfEffect(const tModule* Module) { return Module && Module->ID.Module == mtEffect; }

} // namespace

tFiltersInteractive::tFiltersInteractive(TComponent* AOwner, tModule* aFiltersModule, TGlyphStrip Band2Touched,
                                         TGlyphStrip Band2, TGlyphStrip Band1Touched, TGlyphStrip Band1,
                                         const TRect& rGraph, tIndicator32& aContainer)
    : tEQGraph(AOwner, aFiltersModule, nullptr, aContainer, rGraph) {
    TouchRect.Right += FilterHandleMargin;
    TouchRect.Top -= FilterHandleMargin;
    // Order matters: the picture's index is band * 2, plus 1 when touched, while the constructor
    // takes band 2 and the touched pictures first.
    BandBitmaps = {std::move(Band1), std::move(Band1Touched), std::move(Band2), std::move(Band2Touched)};
    if (FiltersOfEffect(FiltersModule) && BlueFiltersCurve) {
        // The graph's own reading ran before this one existed and took an effect's parameters
        // for filter settings: back to plain filters, then the effect's frequencies.
        tEQCoeffs& k = BlueFiltersCurve->EQCoeffs;
        k = {};
        k[0][0] = k[1][0] = 1;
        k[1][1] = 2;
        // By now this class's own version runs, which a virtual call from the base constructor
        // cannot reach. Generate has to follow, so that the curve matches the new coefficients.
        GetCoefficients();
        BlueFiltersCurve->Generate();
    }
}

void tFiltersInteractive::GetCoefficients() {
    if (!FiltersOfEffect(FiltersModule)) {
        tEQGraph::GetCoefficients();
        return;
    }
    if (!BlueFiltersCurve) return;
    for (uint8_t b = 0; b < 2; ++b)
        if (const tController* c = FiltersModule->FindController(b, pFilterFrequency))
            BlueFiltersCurve->EQCoeffs[b][2] = c->Value;
}

void tFiltersInteractive::DrawFreqPoints(tEQCurve& aCurve) {
    if (!fBackBuffer) return;
    const int32_t y = aCurve.YtoView(FilterHandleLevel);
    // The first band's picture sizes the touch area of both: a picture 24 wide gives 12 + 12 = 24
    // to each side.
    const TBitmap32* sizing = BandBitmaps[BandTouched >= 0 ? 1 : 0].get();
    const int32_t half = (sizing ? sizing->Width() / 2 : 0) + FilterHandleMargin;
    for (size_t b = 0; b < 2 && b < aCurve.nBands; ++b) {
        if (FiltersColours[b] == 0) continue;
        const float f = aCurve.EQCoeffs[b][2];
        // Entry i stands for column i of the view, and the handle goes to the first one at or
        // above the band's frequency. Only a drawn handle updates its rectangle, so Touch measures
        // from where it was last drawn.
        for (size_t i = 0; i < aCurve.FrequencyLUT.size(); ++i) {
            if (aCurve.FrequencyLUT[i] < f) continue;
            const int32_t x = aCurve.rView.Left + int32_t(i);
            if (const TBitmap32* handle = BandBitmaps[b * 2 + (BandTouched == int32_t(b) ? 1 : 0)].get())
                handle->DrawTo(*fBackBuffer, x - handle->Width() / 2, y - handle->Height() / 2);
            BandRects[b] = {x - half, y - half, x + half, y + half};
            break;
        }
    }
}

void tFiltersInteractive::PaintIfShown() {
    if (IsVisible() && Canvas) Paint();
}

// ---- Touch ----

void tFiltersInteractive::Touch(int32_t X, int32_t Y) {
    tEQGraph::Touch(X, Y);
    const int32_t d0 = std::abs(X - (BandRects[0].Left + BandRects[0].Right) / 2);
    const int32_t d1 = std::abs(X - (BandRects[1].Left + BandRects[1].Right) / 2);
    // A tie goes to the band on the touched half.
    const int32_t e = X > Width() / 2 ? 1 : 0;
    // Distances are whole numbers, so taking 1 off d1 decides ties and nothing else. With handles
    // at 100 and 140 on a width of 200, a touch at 120 is 20 from both; it lies right of the
    // middle, and 19 < 20 picks band 1.
    BandTouched = d1 - e < d0 ? 1 : 0;
    TouchPoint = {X, Y};
    PaintIfShown();
}

void tFiltersInteractive::Slide(int32_t X, int32_t Y) {
    if (TouchCount <= 0 || BandTouched < 0) return;
    DragDistance = X - TouchPoint.X;
    TouchPoint = {X, Y};
    Change();
}

void tFiltersInteractive::Release() {
    tEQGraph::Release();
    BandTouched = -1;
    PaintIfShown();
}

void tFiltersInteractive::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tEQGraph::MouseDown(Button, Shift, X, Y);
    if (UseMouse && IsVisible() && Button == mbLeft) Touch(X, Y);
}

void tFiltersInteractive::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    tEQGraph::MouseMove(Shift, X, Y);
    // Slide ignores moves while no band is touched, so a button pressed elsewhere and drawn across
    // the graph does nothing.
    if (UseMouse && IsVisible() && (Shift & ssLeft)) Slide(X, Y);
}

void tFiltersInteractive::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    tEQGraph::MouseUp(Button, Shift, X, Y);
    if (UseMouse && IsVisible() && Button == mbLeft) Release();
}

tFiltersInteractive* CreateFiltersInteractive(tModule* aFiltersModule, TGlyphStrip Band2Touched, TGlyphStrip Band2,
                                              TGlyphStrip Band1Touched, TGlyphStrip Band1, const TRect& rGraph,
                                              tIndicator32& aContainer) {
    TComponent* owner = aContainer.Owner();
    if (!owner) return nullptr;
    return Make<tFiltersInteractive>(owner, aFiltersModule, std::move(Band2Touched), std::move(Band2),
                                     std::move(Band1Touched), std::move(Band1), rGraph, aContainer);
}

} // namespace zx
