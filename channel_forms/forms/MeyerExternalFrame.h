#pragma once
// The Meyer space-mapping section of an input strip: the object's position on a two-knob
// joystick, crossfade, spread and rate, the trajectory's play and stop keys and status, and the
// names of the two space maps. Which controls may move follows the space maps assigned, the
// trajectory's state and the touch keys that hand a control to the outside system.
#include <cstdint>

#include "channel_forms/forms/ExternalFrame.h"

namespace zx {

class tChannel;

class tMeyerJoystick : public tExternalJoystick {
public:
    using tExternalJoystick::tExternalJoystick;
};

class TMeyerExternalFrame : public TStripExternalFrame {
public:
    explicit TMeyerExternalFrame(TComponent* AOwner);

    tJoystick32* MeyerJoystick = nullptr;   // the designed joystick; null once replaced
    tHSlider32* CrossfadeSlider = nullptr;
    tHSlider32* SpreadSlider = nullptr;     // the bar slider that replaced the designed one
    tVSlider32* RateSlider = nullptr;
    tPXButton32* PlayPauseButton = nullptr;
    tPXButton32* StopButton = nullptr;
    tPXButton32* TouchXY = nullptr;
    tPXButton32* TouchCrossFade = nullptr;
    tPXButton32* touchspread = nullptr;
    tPXButton32* touchrate = nullptr;
    tPXButton32* touchrate2 = nullptr;
    tPXLabel32* MeyerSpaceMapNameA = nullptr;
    tPXLabel32* MeyerSpaceMapNameB = nullptr;
    tPXLabel32* TrajectoryStatus = nullptr;

    bool bAllControlEnabled = false;
    bool bPlayControlEnabled = false;
    int32_t objectNumber = 0;

    // The owner's channel when the owner is an input strip.
    tChannel* GetChannel() const;
    void InitMeyerSpaceMapData(const tMeyerExternalControlRec& Rec);
    // Item 21 the trajectory status, 22 and 23 the space map names, 25 the trajectory name.
    void updatecontrols(int32_t Item, const tMeyerExternalControlRec& Rec) override;
    void ReceivedTracjectoryStatusUpdate();
    // No space map: nothing moves; both: everything; one: everything but the crossfade.
    void RefreshSpaceMapState();
    void EnableAllControls(bool Value);

    void MeyerTrajectoryPlayPauseStatus(TObject* Sender);
    void MeyerTrajectoryStopStatus(TObject* Sender);
    void TouchXYChange(TObject* Sender);
    void TouchCrossFadeChange(TObject* Sender);
    void TouchSpreadChange(TObject* Sender);
    void TouchRateChange(TObject* Sender);

private:
    void TouchKeyChange(const tPXButton32& Key, tIndicator32& Control);
};

} // namespace zx
