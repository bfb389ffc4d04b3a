#pragma once
// The large view of a generic OSC object, opened above its channel panel: the object joystick
// (rotary A the pan, rotary B the distance upside down), the width bar, the elevation, and for
// a stereo source the right-hand controls, with the joystick's absolute or relative touch.
#include <array>
#include <cstdint>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tHSlider32;
class tJoystick32;
class tOSCJoystick;
class tVSlider32;
class tWidthSlider;

// Per screen: the view was open when its panel last showed a channel.
std::array<bool, ChannelFormScreens>& OSCViewOpenFlags();
// The joysticks of every view take a touch where it lands (absolute) or by its travel.
bool& OSCAbsolutePositioning();

class TOSCExpandedForm : public TChannelForm {
public:
    static constexpr int32_t DesignedClientWidth = 420, DesignedClientHeight = 320;

    explicit TOSCExpandedForm(TComponent* AOwner);

    tJoystick32* OSCLargeJoystick = nullptr;   // the designed pad until replaced
    tOSCJoystick* OSCJoystick = nullptr;
    tHSlider32* WidthSlider = nullptr;         // the designed bar until replaced
    tWidthSlider* OSCWidthSlider = nullptr;
    tWidthSlider* OSCRightWidthSlider = nullptr;   // "R", stereo only
    tVSlider32* ElevationSlider = nullptr;
    tVSlider32* RightElevationSlider = nullptr;
    // Hidden value holders of rotaries B, E, F, G and the right sub level.
    tHSlider32* ExtJoystickFBSlider = nullptr;
    tHSlider32* SubLevelSlider = nullptr;
    tHSlider32* RightPanSlider = nullptr;
    tHSlider32* RightDistanceSlider = nullptr;
    tHSlider32* RightSubLevelSlider = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXButton32* AbsButton = nullptr;   // "ABS"
    tPXButton32* RelButton = nullptr;   // "REL"
    bool JoystickFBSliderChanging = false;

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void OSCJoystickChange(TObject* Sender);
    void ExtJoystickFBSliderValueChange(TObject* Sender);
    void RightSliderValueChange(TObject* Sender);
    void AbsRelButtonChange(TObject* Sender);
    void ShowAbsRel();
    void CloseButtonChange(TObject* Sender);
};

} // namespace zx
