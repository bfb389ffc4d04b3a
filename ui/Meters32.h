#pragma once
// Bar meters of the touch screens: a level (Value, 0..255) and a peak drawn as coloured bands
// or from a two-frame glyph strip (frame 0 unlit, frame 1 lit). A level change repaints only
// the span between the old and the new level.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Indicators32.h"

namespace zx {

// Raw positions 0..255, one per character, at most 15.
using tNumberString = std::string;

// Vertical bar meter.
class tVMeter32 : public tIndicator32 {
public:
    explicit tVMeter32(TComponent* AOwner);

    TRect MeterRect;                    // the bar, in the container's co-ordinates
    std::vector<int32_t> ColourScaled;  // pixel of value 0, then of each colour position
    int32_t MaxValue = 255;             // top of the scale
    bool FullDraw = false;              // level changes invalidate the whole meter (glyph meters)
    int32_t PreviousValue = 0;          // the level before the last SetValue (vertical only)
    int32_t PreviousPeakValue = 0;

    TColor GetColour(int32_t Index) const;
    // Replaces the band colour (lit and unlit) or appends it.
    void SetColour(int32_t Index, TColor aColor);
    int32_t ColourCount() const { return int32_t(fColours.size()); }
    TColor OffColour(int32_t Index) const;

    int32_t PeakValue() const { return fPeakValue; }
    virtual void SetPeakValue(int32_t aValue);
    float PeakCurveValue() const { return FindCurveValue(fPeakValue); }
    void SetPeakCurveValue(float Value);
    const tNumberString& ColourPositions() const { return fColourPositions; }
    void SetColourPositions(const tNumberString& Value);
    const tNumberString& GradPositions() const { return fGradPositions; }
    void SetGradPositions(const tNumberString& Value);
    TColor GradColour() const { return fGradColour; }
    void SetGradColour(TColor Value);
    uint16_t GradSize() const { return fGradSize; }
    void SetGradSize(uint16_t Value);
    bool GradFirst() const { return fGradFirst; }
    void SetGradFirst(bool Value);
    bool Inverted() const { return fInverted; }
    void SetInverted(bool Value) { fInverted = Value; }

    virtual void PaintPeak(bool isOn);
    virtual void AdjustMeterRect();

    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    void Paint() override;
    void DrawGlyph() override;
    void SetValue(int32_t aValue) override;
    // The pixel of a value, counted from the control's top (vertical) or left (horizontal).
    int32_t ValueToPixels(int32_t aValue) override;

protected:
    void Resize() override;
    // Copies rows Lo..Hi-1 of frame 1 (Lit) or frame 0 straight to the canvas.
    void UpdateGlyph(int32_t Lo, int32_t Hi, bool Lit);
    // The first colour position: the bottom of the scale.
    int32_t ScaleBottom() const;
    int32_t PositionAt(size_t Index) const { return uint8_t(fColourPositions[Index]); }
    int32_t BandCount() const { return int32_t(fColourPositions.size()); }
    TColor BandColour(int32_t Band, bool Lit) const;
    // Fills a rectangle in control co-ordinates on the canvas.
    void FillControlRect(const TRect& R, TColor Colour);
    void DrawFrameAndMarks(bool Vertical);
    bool HasGlyph() const { return fGlyphs && !fGlyphs->Empty(); }

    std::vector<TColor> fColours;
    std::vector<TColor> OffColours;
    uint16_t fPeakValue = 0;
    tNumberString fColourPositions;
    TColor fGradColour = clBlack;
    tNumberString fGradPositions;
    uint16_t fGradSize = 2;
    bool fGradFirst = false;
    bool fInverted = false;
};

// Horizontal bar meter.
class tHMeter32 : public tVMeter32 {
public:
    explicit tHMeter32(TComponent* AOwner);

    bool UseLevel = true;   // the peak is drawn only beyond the level

    void AdjustMeterRect() override;
    void Paint() override;
    void DrawGlyph() override;
    void PaintPeak(bool isOn) override;
    void SetValue(int32_t aValue) override;
    int32_t ValueToPixels(int32_t aValue) override;
};

} // namespace zx
