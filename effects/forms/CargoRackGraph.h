#pragma once
// The graph of an insert-rack view: the summed response of its bands, each band's own curve and
// range area, and one draggable control point per band. Dragging a point changes the band's
// frequency (or crossover) and gain and is reported through OnEQControlChange. The band layout
// and the curve arithmetic belong to the two rack views, which derive from it.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Bitmap32.h"
#include "ui/Indicators32.h"

namespace zx {

class tEQCurve;

using tEQControlChangeEvent = std::function<void(int32_t Band, float GainDB, float Frequency)>;

struct tCargoRackBandRec {
    int32_t BandNumber = 0;
    std::unique_ptr<tEQCurve> EQCurve;
    float CentreFrequency = 1000.0f;   // Hz
    float Gain = 0.0f;                 // dB
    float Range = 0.0f;                // dB
    bool Soloed = false;
    bool Bypassed = false;
    TColor Colour = clWhite;
    std::array<std::unique_ptr<TBitmap32>, 2> Bitmaps;   // the point drawn normally and touched
    TRect TouchRect;                                     // graph co-ordinates
    float AudioControlLevel = 0.0f;                      // dB: the band's gain change now
    bool Split = false;
};

// Curves of a graph: x over 20 Hz .. 20 kHz, y over -18.3 .. +18.3 dB in tenths, one sample per
// pixel, viewed at the graph's size.
inline constexpr int32_t RackCurveFloor = -183;

class tCargoRackGraph : public tIndicator32 {
public:
    // Lies exactly over Container (which it hides), owned by the container's owner (AOwner); the
    // masks give the control points' shape (PointMask, TouchedPointMask: intensity = opacity) and
    // their colour's opacity (ColourMask). A view's graph calls Initialise at the end of its
    // constructor, once its own band layout can run.
    tCargoRackGraph(TComponent* AOwner, int32_t BandCount, const TBitmap32& TouchedPointMask, const TBitmap32& PointMask,
                    const TBitmap32& ColourMask, tIndicator32& Container);
    ~tCargoRackGraph() override;

    int32_t nBands = 0;
    int32_t SoloedBand = -1;
    int32_t TouchedBand = -1;
    TColor TotalCurveColour = 0xFFFFFF;
    bool RefreshRequired = false;
    std::bitset<8> ParametricBands;
    std::vector<tCargoRackBandRec> FilterBands;
    bool BandListen = false;
    int32_t FirstParametricBand = 0;
    std::unique_ptr<tEQCurve> ParametricCurve;
    std::unique_ptr<tEQCurve> TotalCurve;
    std::unique_ptr<TBitmap32> ParameterCurvesBitmap;
    int32_t ControlPointDiameter = 0;
    TPoint TouchPoint;
    TPoint LastPoint;
    tEQControlChangeEvent OnEQControlChange;

    void SetBandSoloed(int32_t Band, bool Soloed);
    virtual void SetBandBypassed(int32_t Band, bool Bypassed);
    // A meter update: only numbers change; the next RefreshAudio draws.
    void SetAudioControlLevel(int32_t Band, float Level);
    void RefreshAudio();
    virtual void UpdateChanges();
    int32_t FrequencyToX(float Frequency) const;

    void Paint() override;
    void SetValue(int32_t aValue) override;
    void ResizeGlyphs() override;
    void Touch(int32_t X, int32_t Y) override;
    void Release() override;
    void Slide(int32_t X, int32_t Y) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

    // A curve of the graph's frequency and gain span at its size, with Bands sections.
    std::unique_ptr<tEQCurve> MakeCurve(uint8_t Bands, bool F6Equations) const;

protected:
    // The views' own band layout and arithmetic.
    virtual void InitialiseBands() {}
    virtual void DragBand(int32_t X, int32_t Y) { (void)X, (void)Y; }
    virtual void GenerateTotalCurve(bool WithRanges) { (void)WithRanges; }
    virtual void DrawParameterCurves() {}
    virtual void SetParametricRange(int32_t Band) { (void)Band; }
    // The band layout, the control points and the graph shown.
    void Initialise();

    void DrawTotalCurve(const tEQCurve& Curve, TColor Colour, TBitmap32& Bitmap) const;
    void DrawEQCurve(const tEQCurve& Curve, TColor Colour, TBitmap32& Bitmap) const;
    void DrawCurveAboveFloor(const tEQCurve& Curve, TColor Colour);
    void DrawControlPoints(TBitmap32& Bitmap);

private:
    std::unique_ptr<TBitmap32> CreateControlPointBitmap(TColor Colour, const TBitmap32& ColourMask,
                                                        const TBitmap32& PointMask) const;
    TBitmap32 FTouchedPointMask, FPointMask, FColourMask;
    bool FInitialised = false;
};

} // namespace zx
