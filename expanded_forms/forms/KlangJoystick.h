#pragma once
// The two drawn controls of the KLANG positioning forms: the azimuth joystick (a source on a
// circle around the head, a horizontal slider in stereo mode, the two stereo-width handles of
// a stereo source in 3D) and the elevation bar that fills from its centre to the knob.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Sliders32.h"

namespace zx {

// The KLANG modes of an aux send.
constexpr int32_t KlangModeNone = 0, KlangModeMono = 1, KlangModeStereo = 2, KlangMode3D = 3, KlangModeI3D = 4;

using tWidthChangeEvent = std::function<void(float)>;

class tKlangJoystick : public tJoystick32 {
public:
    explicit tKlangJoystick(TComponent* AOwner);

    // 0 the touch moves the source; 1 it drags the left width handle, 2 the right one.
    int32_t ControllingWidth = 0;
    // Where the left and right width handles were last drawn (control co-ordinates).
    std::array<TRect, 2> rStereoWidths{};

    bool StereoSource() const { return fStereoSource; }
    void SetStereoSource(bool Value);
    float StereoWidth() const { return fStereoWidth; }
    void SetStereoWidth(float Value);
    const tWidthChangeEvent& OnWidthChange() const { return fOnWidthChange; }
    void SetOnWidthChange(tWidthChangeEvent Value) { fOnWidthChange = std::move(Value); }
    // 0 the left handle, 1 the right one; none until set.
    const TBitmap32* GetWidthBitmap(int32_t Index) const;
    void SetWidthBitmap(int32_t Index, const TBitmap32* Bitmap);
    int32_t Mode() const { return fMode; }
    int32_t TrackSize() const { return fTrackSize; }
    // The frame around the circle (the designed joystick has one pixel; these have none).
    void SetBorder(uint8_t Value);

    void SetValue(int32_t aValue) override;
    void SetKlangMode(int32_t Mode);
    // The knob to the place the mode and value give; redrawn when it moved.
    void PositionKnob();
    // The value whose circle point lies nearest (x, y), relative to the centre; the current
    // value when no point lies nearer than the control's width.
    int32_t ValueAtPoint(int32_t X, int32_t Y) const;
    // The point Radius pixels from the centre at Angle degrees (0 down, 90 left, 180 up).
    static TPoint PolarOffset(float Radius, float Angle);
    // Which width handle (if any) holds the point.
    void CheckWidthHandles(int32_t X, int32_t Y);
    // Both handles onto Bitmap, which covers the control.
    void DrawWidthBitmaps(TBitmap32& Bitmap);
    void Slide(int32_t X, int32_t Y) override;
    void DrawGlyph() override;
    // No cross-hair.
    void DrawCrossLines(int32_t x, int32_t y, TColor Colour) override;

protected:
    void Resize() override;
    void PlaceKnob() override;

private:
    // The knob's top-left corner for the mode and value.
    TPoint KnobPlace() const;
    void DrawKnob(TCanvas& On, int32_t X, int32_t Y);

    int32_t fMode = KlangMode3D;
    float fStereoWidth = 0;
    bool fStereoSource = false;
    std::array<std::unique_ptr<TBitmap32>, 2> fWidthBitmaps;
    tWidthChangeEvent fOnWidthChange;
    int16_t fTrackSize = 0;
};

// The elevation bar: a band in the control's colour from the vertical centre to the value.
class tKlangElevationSlider : public tVSlider32 {
public:
    explicit tKlangElevationSlider(TComponent* AOwner);

    // The travel in pixels; the knob follows.
    void SetTrackLength(int32_t Value);

    void DrawGlyph() override;
    void EraseKnob(int32_t dTrack) override;

private:
    // The band between the centre and the knob (control co-ordinates).
    TRect Band() const;
};

// The head seen from above, front up, inside the azimuth circle of Radius pixels, on a picture
// of Width x Height (the joysticks' back glyph).
TBitmap32 KlangHeadPicture(int32_t Width, int32_t Height, int32_t Radius);
// A width handle: a small disc in the handle's colour.
TBitmap32 KlangWidthHandlePicture(int32_t Size, TColor Colour);

// A KLANG joystick made by Form in the designed joystick's place: its bounds, pictures, curve,
// knob size, message header and change handler, with no frame and no marks.
tKlangJoystick* MakeKlangJoystick(TWinControl& Form, tJoystick32& Designed, const std::string& Name);

} // namespace zx
