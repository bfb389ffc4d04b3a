#pragma once
// The AFM channel view of a stereo channel: the left and right objects on one position control,
// the right object's X and Y (or distance and azimuth), layer and reverb levels, the stereo link
// and, while linked, the spread in place of the right object's position.
#include "external/forms/ChannelExternalAFM.h"

namespace zx {

class TChannelExternalAFMstereoForm : public TChannelExternalAFMForm {
public:
    explicit TChannelExternalAFMstereoForm(TComponent* AOwner);

    tRotary32* PanRKnob = nullptr;
    tPXLabel32* PanRReadout = nullptr;
    tRotary32* DistanceRKnob = nullptr;
    tPXLabel32* DistanceRReadout = nullptr;
    tRotary32* SpreadRKnob = nullptr;
    tPXLabel32* WidthRReadout = nullptr;
    tRotary32* PanSpreadKnob = nullptr;
    tRotary32* ElevationRKnob = nullptr;
    tRotary32* SubLevelRKnob = nullptr;
    tPXButton32* StereoLinkTallyButton = nullptr;
    tPXButton32* StereoLinkButton = nullptr;
    tPXButton32* CenterX2 = nullptr;
    tPXButton32* CenterY2 = nullptr;
    tPXButton32* ResetSpreadButton = nullptr;
    tPXLabel32* SpreadLabel = nullptr;
    tPXLabel32* SpreadResetLabel = nullptr;
    // The surface row the last touch chose: true for the lower half below the header.
    bool RowAssigned = false;
    // Their glyphs are the position control's knob pictures.
    tPXButton32* LeftKnob13Button = nullptr;
    tPXButton32* RightKnob13Button = nullptr;

    void FormCreate(TObject* Sender) override;
    void TouchedBelowHeader(int32_t Y) override;
    void SetChannel(tChannel* aChannel) override;
    void XYDAValueUpdate(uint8_t XYDAValue) override;
    void AssignModuleControllers(int32_t Surface) override;
    void UnassignModuleControllers(int32_t Surface) override;
    // Linked: the link controller's output value is 1 or more.
    bool Linked() const;

    void RightKnobChange(TObject* Sender);
    void RightKnobsToPosition();
    void StereoLinkButtonChange(TObject* Sender);
    void StereoLinkValueChange(TObject* Sender);
    void CenterX2Change(TObject* Sender);
    void CenterY2Change(TObject* Sender);
    void ResetSpreadButtonChange(TObject* Sender);
    void StereoJoystickChange(TObject* Sender);

private:
    void ShowLinked(bool Linked);
};

} // namespace zx
