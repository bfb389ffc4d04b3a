#pragma once
// The small L-ISA object frame of a channel strip: the source's position on a joystick (a
// right knob for the right channel of a stereo source), its width on a bar and its elevation on
// a vertical bar, the right channel's bars under and beside them in stereo. The hidden value
// sliders carry distance, sub level and the right knob's values to and from the strip's
// controllers.
#include <cstdint>

#include "external/forms/ExternalObjectControls.h"

namespace zx {

class TLISAExternalFrame : public TExternalFrame {
public:
    explicit TLISAExternalFrame(TComponent* AOwner);

    static constexpr int32_t JoystickSize = 70, BarLength = 70, MonoBar = 8, StereoBar = 5;

    tLISAJoystick* LISAJoystick = nullptr;
    tWidthSlider* WidthSlider = nullptr;
    tWidthSlider* RightWidthSlider = nullptr;
    tVSlider32* ElevationSlider = nullptr;
    tVSlider32* RightElevationSlider = nullptr;
    // Hidden: the values the joystick shows, bound to their controllers.
    // (The sub-level and right-knob sliders are the strip frame's.)
    tVSlider32* DistanceSlider = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    bool Stereo = false;

    // Stereo when StereoMode > 1.
    void SetStereoMode(uint8_t StereoMode) override;
    // The joystick moved: the hidden sliders follow it and go to their controllers.
    void ExtJoystickChange(TObject* Sender) override;
    void CustomRescale() override;
    // The joystick and bars from the hidden sliders and the link.
    void updatecontrols() override;
    tVSlider32* GetFBControl() override { return DistanceSlider; }
    // Loading sizes the joystick afresh: its marks come back.
    void Loaded() override;

    // A hidden slider or the link changed (from its controller): the joystick follows.
    void ValueSliderChange(TObject* Sender);

private:
    bool fFollowing = false;   // the joystick is moving the sliders
};

} // namespace zx
