#pragma once
// The expanded L-ISA object view above the source panel: a large joystick of the source (a
// right knob for a stereo source's right channel), its width and elevation bars, the right
// channel's bars in stereo, the link, and ABS/REL for how a finger takes the knob (one mode for
// every view).
#include <cstdint>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tLISAJoystick;
class tVSlider32;
class tWidthSlider;

class TLISAExpandedForm : public TChannelForm {
public:
    static constexpr int32_t DesignedClientWidth = 360, DesignedClientHeight = 330;
    static constexpr int32_t MonoBar = 23, StereoBar = 11;

    explicit TLISAExpandedForm(TComponent* AOwner);

    tLISAJoystick* LISAExpandedJoystick = nullptr;
    tWidthSlider* WidthSlider = nullptr;
    tWidthSlider* RightWidthSlider = nullptr;
    tVSlider32* ElevationSlider = nullptr;
    tVSlider32* RightElevationSlider = nullptr;
    tVSlider32* DistanceSlider = nullptr;
    tVSlider32* SubLevelSlider = nullptr;
    tVSlider32* RightPanSlider = nullptr;
    tVSlider32* RightDistanceSlider = nullptr;
    tVSlider32* RightSubLevelSlider = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXButton32* AbsButton = nullptr;
    tPXButton32* RelButton = nullptr;
    bool Stereo = false;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    // Stereo when StereoMode > 1: bars 11 high and wide, the right ones shown.
    using TChannelForm::SetStereoMode;
    void SetStereoMode(uint8_t StereoMode);
    void JoystickChange(TObject* Sender);
    void ValueSliderChange(TObject* Sender);
    void AbsRelButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    void UpdateFromSliders();
    void ShowMode();
    bool fFollowing = false;
};

} // namespace zx
