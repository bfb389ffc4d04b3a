#pragma once
// The static transfer curve of a compressor: output against input level over -60..0 dB on a
// square plot, with the threshold and the ratio as draggable points. The graph knows nothing of
// the console: its form feeds it threshold, ratio, knee and on state, and turns the reported
// drags into knob steps. The gate graph is drawn on the same plan with the drawing below.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/DragGraph.h"
#include "ui/Indicators32.h"

namespace zx {

// Rounding to the nearest integer, halves to even; values beyond the integer range are held at
// its ends and a NaN gives 0, so a degenerate ratio cannot make a wild coordinate.
int32_t GraphRound(double Value);

// The compressor's curve for a plot with left Lf, bottom B, right R and top Tp: the open
// polyline as it is stroked, the knee's ends and the curve's height at 0 dB input.
struct tCompressorCurve {
    std::vector<TPoint> Points;
    TPoint K1, K2;
    int32_t RatioY = 0;
};
tCompressorCurve CompressorCurve(float Threshold, float Ratio, int32_t Knee, int32_t Lf, int32_t B, int32_t R,
                                 int32_t Tp);

// ---- Drawing shared by the transfer-curve graphs (L: plot left, GW: plot side) ----

constexpr TColor32 TransferGridColour = 0x80707070;
// The area under the unity line.
void DrawUnityArea(TBitmap32& Buffer, int32_t L, int32_t GW, TColor32 Colour);
// The open polyline, one antialiased pixel wide.
void StrokeCurve(TBitmap32& Buffer, const std::vector<TPoint>& Points, TColor32 Colour);
// "-60" .. "  0" up the unity diagonal, Arial 7 silver.
void DrawLevelLabels(TBitmap32& Buffer, int32_t L, int32_t GW);
// The buffer's font for the values and the title: size 8, bold, in Colour.
void SetValueFont(TBitmap32& Buffer, TColor Colour);
// A value as the graphs write it.
std::string GraphValueText(float Value);
// The threshold point (Point may be null), its value right-aligned before it; gives the touch
// rectangle, the point grown by 12 pixels on every side.
TRect DrawThresholdPoint(TBitmap32& Buffer, int32_t L, int32_t GW, float Threshold, const TBitmap32* Point);
// The frame from the control's left edge and the quarter lines, half-transparent grey.
void DrawTransferGrid(TBitmap32& Buffer, int32_t L, int32_t GW);

class tCompressorGraph : public tDragGraph {
public:
    // Takes the container's bounds and parent and hides it. The point bitmaps belong to the
    // form's template buttons; the graph keeps a share of them.
    tCompressorGraph(TComponent* AOwner, tIndicator32& aContainer, TGlyphStrip NormalBitmap,
                     TGlyphStrip TouchedBitmap);

    bool IsOn = false;
    float Threshold = -20.0f;
    float Ratio = 3.0f;
    int32_t Knee = 0;   // the knee button's raw value 0..2: 3 dB per step on each side
    std::array<TColor32, 2> LineColours{0xFFBFBFBF, 0xFF64D148};
    std::array<TColor32, 2> PolyColours{0xFF3F3F3F, 0xFF45606F};
    std::array<TGlyphStrip, 2> ControlPointBitmaps;   // normal, touched
    std::array<TRect, 2> ControlPointRects;           // threshold, ratio; set by each paint
    // TouchedIndex: -1 none, 0 threshold, 1 ratio.
    int32_t GraphLeft = 43;
    int32_t GraphWidth = 0;      // fixed at creation

    const std::string& Title() const { return fTitle; }
    void SetTitle(const std::string& Value);
    void SetOn(bool Value);
    void SetThreshold(float Value);
    void SetRatio(float Value);
    void SetKnee(int32_t Value);

    void DrawGlyph() override;
    void ResizeGlyphs() override;
    void Touch(int32_t X, int32_t Y) override;
    void Slide(int32_t X, int32_t Y) override;

private:
    std::string fTitle;   // at most 30 characters
};

// Makes a graph owned by the container's owner in the container's place; none without an owner.
tCompressorGraph* CreateCompressorGraph(tIndicator32& aContainer, TGlyphStrip NormalBitmap,
                                        TGlyphStrip TouchedBitmap);

} // namespace zx
