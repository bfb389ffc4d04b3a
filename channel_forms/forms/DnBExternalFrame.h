#pragma once
// The d&b object-panning section of an input strip: the object's position (and the right-hand
// object's of a stereo pair) on a two-knob joystick, its width, En-Space and sub level.
#include "channel_forms/forms/ExternalFrame.h"

namespace zx {

class tDnBJoystick : public tExternalJoystick {
public:
    using tExternalJoystick::tExternalJoystick;
};

class TDnBExternalFrame : public TStripExternalFrame {
public:
    explicit TDnBExternalFrame(TComponent* AOwner);

    tJoystick32* DnBJoystick = nullptr;   // the designed joystick; null once replaced
    tHSlider32* WidthSlider = nullptr;    // the bar slider that replaced the designed one
    tStripWidthSlider* RightWidthSlider = nullptr;
    tVSlider32* EnSpaceSlider = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXBevel32* WidthSlider_border = nullptr;
    tPXBevel32* EnSpaceSlider_border = nullptr;

    // The right object follows the stereo link while the link is not on all (2).
    void StereoLinkButtonValueChange(TObject* Sender);
};

} // namespace zx
