#pragma once
// The AFM channel view: one channel's AFM object with a small position control, knobs of X and
// Y (or distance and azimuth), width, layer and reverb levels with their on switches, the object
// number, the mapping space and the delay mode. Its controls are bound to the channel's external
// module; on a surface screen they take row 1 of strips 7 to 12. A notation switch converts
// what the view shows and changes no controller.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"
#include "external/AFMObjects.h"

namespace zx {

class tAFMJoystick;
class TAFMExpandedForm;

// Per screen: the expanded view was open when the screen's AFM view last showed a channel.
std::array<bool, ChannelFormScreens>& AFMExpandedOpenFlags();
class tHSlider32;
class tJoystick32;
class tRotary32;

class TChannelExternalAFMForm : public TChannelForm, public tAFMNotationView {
public:
    static constexpr int32_t DesignedClientWidth = 720, DesignedClientHeight = 130;
    static constexpr int32_t Row = 1, FirstStrip = 7, LastStrip = 12;

    explicit TChannelExternalAFMForm(TComponent* AOwner);
    ~TChannelExternalAFMForm() override;

    tPXBevel32* BorderBevel = nullptr;
    tPXBevel32* AFMHeaderBevel = nullptr;
    tPXLabel32* AFMChannelLabel = nullptr;
    tJoystick32* AFMSmlJoystick = nullptr;   // the designed control; none once replaced
    tAFMJoystick* AFMJoystick = nullptr;
    tRotary32* PanKnob = nullptr;
    tPXLabel32* PanReadout = nullptr;
    tRotary32* DistanceKnob = nullptr;
    tPXLabel32* DistanceReadout = nullptr;
    tRotary32* WidthKnob = nullptr;
    tPXLabel32* WidthReadout = nullptr;
    tRotary32* ElevationKnob = nullptr;
    tPXLabel32* SubSendReadout = nullptr;
    tRotary32* SubLevelKnob = nullptr;
    tPXLabel32* RevSendReadout = nullptr;
    tPXButton32* SubMute = nullptr;
    tPXButton32* LayerMute = nullptr;
    tPXButton32* RevMute = nullptr;
    tPXButton32* ReverbMute = nullptr;
    tPXLabel32* ObjectNumberReadout = nullptr;
    tHSlider32* SpaceCtrl = nullptr;
    tPXLabel32* MappingAreaReadout = nullptr;
    tHSlider32* DelayModeCtrl = nullptr;
    tPXButton32* DelayModeSwitch = nullptr;
    tPXLabel32* DelayModeMinLabel = nullptr;
    tPXLabel32* DelayModeFullLabel = nullptr;
    tPXLabel32* DelayModeOffLabel = nullptr;
    tPXBevel32* KneeIndicator = nullptr;
    tPXButton32* CenterX = nullptr;
    tPXButton32* CenterY = nullptr;
    tPXButton32* SafeExpButton = nullptr;
    tPXButton32* AFMGroupsButton = nullptr;
    tPXLabel32* XLabel = nullptr;
    tPXLabel32* YLabel = nullptr;
    tPXLabel32* CenterXLabel = nullptr;
    tPXLabel32* CenterYLabel = nullptr;
    bool JoystickFBSliderChanging = false;
    TAFMExpandedForm* AFMExpandedForm = nullptr;   // the open expanded view; none

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void AssignModuleControllers(int32_t Surface) override;
    virtual void UnassignModuleControllers(int32_t Surface);
    void ReadoutValueChange(TObject* Sender) override;
    void XYDAValueUpdate(uint8_t XYDAValue) override;
    void CreateJoystick();
    // Opens the expanded view above this view when none is open and the screen shows an
    // external view; the screen remembers whether it is open.
    void DisplayExpandedForm();

    // A touch below the header, just before the controls go to the surface (Y in client
    // co-ordinates).
    virtual void TouchedBelowHeader(int32_t /*Y*/) {}

    // Handlers.
    void umTouchScreen(TMessage& Message);
    void PanKnobChange(TObject* Sender);
    void DistanceKnobChange(TObject* Sender);
    void SubLevelKnobValueChange(TObject* Sender);
    void AFMSmlJoystickChange(TObject* Sender);
    void CenterXChange(TObject* Sender);
    void CenterYChange(TObject* Sender);
    void DelayModeSwitchChange(TObject* Sender);
    void DelayModeLabelTouch(TObject* Sender);
    void DelayModeCtrlValueChange(TObject* Sender);
    void MuteChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
    // The delay mode shown: 0 MIN, 1 FULL, 2 NONE.
    int32_t DelayMode() const;

private:
    void SetDelayMode(float Value);
    void PositionFromKnobs();
    void RefreshReadouts();
    bool fMade = false;
    bool fReopening = false;
};

} // namespace zx
