#pragma once
// The AFM object's two-knob position control and the small AFM frame an input strip shows in
// place of its panner. The frame's hidden sliders carry the controllers' values; the joystick
// shows them in the console's notation (X/Y, or distance and azimuth).
#include "channel_forms/forms/ExternalFrame.h"
#include "external/AFMObjects.h"
#include "external/forms/ExternalObjectControls.h"
#include "platform/Bitmap32.h"

namespace zx {

class tChannel;

class tAFMJoystick : public tExternalJoystick {
public:
    explicit tAFMJoystick(TComponent* AOwner);

    // The last grid point that lay inside the circle of the distance/azimuth notation.
    int32_t LastX = 127, LastY = 127;
    bool ControllingRight() const { return TouchingRight(); }
    bool AbsolutePosition() const { return AbsolutePositioning; }
    void SetAbsolutePosition(bool Value) { AbsolutePositioning = Value; }

    // Lines through the track point (x, y); lime draws only 2 pixels to either side.
    void DrawCrossLines(int32_t x, int32_t y, TColor Colour) override;
    void Slide(int32_t X, int32_t Y) override;
    // The level rings show a level 0..255 on the ring's own steps.
    void Paint() override;

private:
    int32_t RingStep(int32_t Level) const;
};

class TAFMExternalFrame : public TStripExternalFrame, public tAFMNotationView {
public:
    explicit TAFMExternalFrame(TComponent* AOwner);
    ~TAFMExternalFrame() override;

    tJoystick32* AFMJoystick = nullptr;    // the designed joystick; null once replaced
    tHSlider32* WidthSlider = nullptr;     // the width bar that replaced the designed slider
    tWidthSlider* RightWidthSlider = nullptr;
    tVSlider32* ElevationSlider = nullptr;
    tVSlider32* RightElevationSlider = nullptr;
    tVSlider32* ExtJoystickSlider = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    // The backgrounds of the two notations: distance/azimuth, X/Y.
    TBitmap32 Image321, Image322;

    tAFMJoystick* AFMStick() const { return static_cast<tAFMJoystick*>(Joystick); }
    tChannel* GetChannel() const;

    void SetStereoMode(uint8_t aStereoMode) override;
    void CustomRescale() override;
    tVSlider32* GetFBControl() override { return ExtJoystickFBSlider; }
    bool WritesOwnControllers() const override { return true; }
    void XYDAValueUpdate(uint8_t aXYDA) override;

    // The joystick moved: in X/Y the sliders follow it; its values go to their controllers.
    void ExtJoystickChange(TObject* Sender) override;
    void ExtJoystickSliderValueChange(TObject* Sender);
    void FBSliderValueChange(TObject* Sender);
    void RightDistanceValueChange(TObject* Sender);
    void RightPanValueChange(TObject* Sender);
    void StereoLinkButtonValueChange(TObject* Sender);
    void ElevationSliderValueChange(TObject* Sender);

private:
    // The sliders follow the knobs (X/Y only), without moving the knobs back.
    void SlidersFromJoystick();
    void LeftKnobFromSliders();
    void RightKnobFromSliders();
    void SetBackground();
};

// The two notations' backgrounds for a joystick of the size.
TBitmap32 AFMBackground(int32_t Width, int32_t Height, bool DistanceAzimuth);

} // namespace zx
