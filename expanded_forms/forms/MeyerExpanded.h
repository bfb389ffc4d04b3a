#pragma once
// The large view of one channel's Spacemap object: the position pad, crossfade, spread and
// rate, the object's, space maps' and trajectory's names and the trajectory's play, pause and
// stop. What may move follows the space maps assigned, the trajectory's state and the
// parameters the Spacemap itself is touching.
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tMeyerJoystick;
class tJoystick32;
class tHSlider32;
class tVSlider32;
class tRotary32;
class tStripWidthSlider;
struct tMeyerExternalControlRec;

// A name the Spacemap reports when nothing is assigned.
inline constexpr const char* MeyerUnassigned = "(unassigned)";

// The text a name label shows for its controller (the channel's Spacemap record); "" unbound.
std::string MeyerControllerText(const tIndicator32& Label);
// The trajectory status goes to the Spacemap object Number (1..) through the command bridge, with
// Value in the call; nothing without a number or without the bridge.
void SendMeyerTrajectoryStatus(int32_t Number, const std::string& Status, int32_t Value);
// The channel's Spacemap record.
const tMeyerExternalControlRec* MeyerRecord(const tChannel* Channel);
// The transport's play/pause or stop, set on the channel's record; false without a channel.
bool SetMeyerTransport(const tChannel* Channel, const std::string& Status);

// The ABS/REL choice of every Meyer view, kept across views.
bool& MeyerAbsolutePositioning();

class TMeyerExpandedForm : public TChannelForm {
public:
    explicit TMeyerExpandedForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 470, DesignedClientHeight = 360;

    tJoystick32* MeyerLargeJoystick = nullptr;   // the designed pad; null once replaced
    tVSlider32* ExtJoystickFBSlider = nullptr;
    tVSlider32* SubLevelSlider = nullptr;
    tVSlider32* RightPanSlider = nullptr;
    tVSlider32* RightDistanceSlider = nullptr;
    tVSlider32* RightSubLevelSlider = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tHSlider32* CrossFadeSlider = nullptr;
    tRotary32* SpreadPanner = nullptr;
    tRotary32* RatePanner = nullptr;
    tPXLabel32* CrossfadeReadout = nullptr;
    tPXLabel32* SpreadReadout = nullptr;
    tPXLabel32* RateReadout = nullptr;
    tPXLabel32* Name = nullptr;
    tPXLabel32* MeyerSpaceMapNameA = nullptr;
    tPXLabel32* MeyerSpaceMapNameB = nullptr;
    tPXLabel32* TrajectoryName = nullptr;
    tPXButton32* PlayPauseButton = nullptr;
    tPXButton32* StopButton = nullptr;
    tPXButton32* TouchXY = nullptr;
    tPXButton32* TouchCrossFade = nullptr;
    tPXButton32* touchspread = nullptr;
    tPXButton32* touchrate = nullptr;
    tPXButton32* AbsButton = nullptr;
    tPXButton32* RelButton = nullptr;
    tPXButton32* CloseButton2 = nullptr;
    // The pad's knob pictures.
    tPXButton32* LeftKnob37Button = nullptr;
    tPXButton32* RightKnob37Button = nullptr;

    tMeyerJoystick* MeyerJoystick = nullptr;
    tStripWidthSlider* RightWidthSlider = nullptr;
    bool JoystickFBSliderChanging = false;
    bool bAllControlEnabled = false;
    bool bPlayControlEnabled = false;
    tIndicator32* SelectedAreaButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    // The four name labels empty.
    void ResetInformation();

    // Both maps unassigned: nothing moves; both assigned: everything; one: all but the crossfade.
    void CheckSpaceMapNames();
    void SetAllControlsEnabled(bool Value);
    void ShowPlayState();
    void SendTrajectoryStatus();
    void ShowAbsRel();

    // Handlers.
    void MeyerLargeJoystickChange(TObject* Sender);
    void ExtJoystickFBSliderValueChange(TObject* Sender);
    void RightDistanceSliderValueChange(TObject* Sender);
    void RightPanSliderValueChange(TObject* Sender);
    void SubLevelSliderValueChange(TObject* Sender);
    void RightSubLevelSliderValueChange(TObject* Sender);
    void NameValueChange(TObject* Sender);
    void SpaceMapNameValueChange(TObject* Sender);
    void TrajectoryNameValueChange(TObject* Sender);
    void PlayPauseButtonChange(TObject* Sender);
    void StopButtonChange(TObject* Sender);
    void TransportValueChange(TObject* Sender);
    void TouchFlagValueChange(TObject* Sender);
    void CrossfadeReadoutValueChange(TObject* Sender);
    void SpreadReadoutValueChange(TObject* Sender);
    void RateReadoutValueChange(TObject* Sender);
    void AbsRelButtonChange(TObject* Sender);

private:
    bool Playing() const;
    // The control a touch flag hands to the Spacemap.
    tIndicator32* TouchedControl(const tPXButton32& Flag) const;
    bool SetControllerOf(tIndicator32& Control, float Value);
};

} // namespace zx
