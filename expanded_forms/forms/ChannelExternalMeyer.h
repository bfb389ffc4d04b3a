#pragma once
// The channel panel of a Spacemap object: a small position pad, knobs for X, Y, crossfade,
// spread and rate with their readouts, the trajectory's play, pause and stop, the object's name
// and number with its picker, the external safe. Its knobs and keys go onto row 1 of the
// screen's channel section; the parameters the Spacemap touches leave the surface while it
// touches them. The pad opens the large view above the panel.
#include <cstdint>
#include <memory>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tJoystick32;
class tMeyerJoystick;
class tRotary32;
class TMeyerExpandedForm;
class TMeyerObjectNumberForm;

class TChannelExternalMeyerForm : public TChannelForm {
public:
    explicit TChannelExternalMeyerForm(TComponent* AOwner);
    ~TChannelExternalMeyerForm() override;

    static constexpr int32_t DesignedClientWidth = 520, DesignedClientHeight = 140;
    // Row-1 strips of the channel section: X, Y, crossfade, spread, rate; play/pause and stop.
    static constexpr int32_t XStrip = 6, YStrip = 7, CrossfadeStrip = 8, SpreadStrip = 9, RateStrip = 10,
                             PlayStrip = 11, StopStrip = 12;

    tJoystick32* MeyerJoystick = nullptr;   // the designed pad, then the Meyer pad
    tPXLabel32* expandview = nullptr;
    tRotary32* xPosKnob = nullptr;
    tPXLabel32* xPosReadout = nullptr;
    tRotary32* yPosKnob = nullptr;
    tPXLabel32* yPosReadout = nullptr;
    tRotary32* MeyerCrossfadeKnob = nullptr;
    tPXLabel32* CrossfadeReadout = nullptr;
    tRotary32* MeyerSpreadKnob = nullptr;
    tPXLabel32* SpreadReadout = nullptr;
    tRotary32* MeyerRateKnob = nullptr;
    tPXLabel32* RateReadout = nullptr;
    tPXLabel32* MeyerChannelLabel = nullptr;
    tPXLabel32* MeyerSpaceMapNameA = nullptr;
    tPXLabel32* MeyerSpaceMapNameB = nullptr;
    tPXLabel32* TrajectoryName = nullptr;
    tPXButton32* PlayPauseButton = nullptr;
    tPXLabel32* PlayPauseModeLabel = nullptr;
    tPXButton32* StatusButton = nullptr;
    tPXLabel32* StopLabel = nullptr;
    tPXButton32* TouchXY = nullptr;
    tPXButton32* TouchCrossFade = nullptr;
    tPXButton32* touchspread = nullptr;
    tPXButton32* touchrate = nullptr;
    tPXButton32* ExternalChannelNumberLabel = nullptr;
    tPXButton32* SafeExpButton = nullptr;

    tMeyerJoystick* mJoystick = nullptr;
    bool JoystickFBSliderChanging = false;
    TMeyerExpandedForm* MeyerExpandedForm = nullptr;
    bool bAllControlEnabled = false;
    bool bPlayControlEnabled = false;
    TMeyerObjectNumberForm* ObjectNumberForm = nullptr;
    int32_t CurrentSurface = -1;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    // A Spacemap report (21 trajectory status, 22..25 names, 26..29 touch flags) reaches the panel.
    void UpdateMeyerControls(int32_t Index);
    virtual void CreateJoystick();
    virtual void UnassignModuleControllers(int32_t Surface);
    virtual void DisplayExpandedForm();

    void CheckSpaceMapNames();
    void SetAllControlsEnabled(bool Value);
    void BindSurfaceRotary(bool On, int32_t Strip);
    void BindTransportSwitches(bool On);
    void ShowPlayState();
    void ShowPlayCaption();
    void SendTrajectoryStatus();
    void RefreshChannelInfo();
    void ResetInformation();
    void OpenObjectNumberPicker();
    void CloseObjectNumberPicker();

    // Handlers.
    void umTouchScreen(TMessage& Message);
    void MeyerJoystickChange(TObject* Sender);
    void yPosKnobValueChange(TObject* Sender);
    void SubLevelKnobValueChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender) override;
    void ObjectAreaReadoutValueChange(TObject* Sender);
    void ExternalChannelNumberLabelChange(TObject* Sender);
    void ExternalChannelNumberChange(tPXButton32* Chosen);
    void NameValueChange(TObject* Sender);
    void SpaceMapNameValueChange(TObject* Sender);
    void TrajectoryNameValueChange(TObject* Sender);
    void PlayPauseButtonChange(TObject* Sender);
    void StatusButtonChange(TObject* Sender);
    void TransportValueChange(TObject* Sender);
    void TouchFlagValueChange(TObject* Sender);

private:
    bool Playing() const;
    int32_t ObjectNumber() const;
    // The object-number key shows the number (empty for none).
    void ShowObjectNumber();
    bool UpdateControllerOf(tIndicator32& Control, float Value);
    std::weak_ptr<bool> FViewAlive, FPickerAlive;
    TMeyerExpandedForm* View() const;
    TMeyerObjectNumberForm* Picker() const;
};

} // namespace zx
