#pragma once
// The channel panel of d&b object control: a small position pad, knobs and readouts of X, Y,
// spread and En-Space send, the three delay modes, the object number and mapping area, the
// channel's name, its external safe and a close key. Its controls are bound to the channel's
// external module; on a surface screen they take row 1 of strips 6 to 12. Touching the pad
// opens the large d&b view above the panel.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tHSlider32;
class tJoystick32;
class tRotary32;
class tDnBJoystick;
class TDnBExpandedForm;

// Per screen: the d&b view was open when its panel last showed a channel, so the next d&b
// panel of the screen opens it again.
std::array<bool, ChannelFormScreens>& DnBViewOpenFlags();

class TChannelExternalDnBForm : public TChannelForm {
public:
    static constexpr int32_t DesignedClientWidth = 672, DesignedClientHeight = 122;
    // Row 1 of these strips of the screen's channel section.
    static constexpr int32_t FirstKnobStrip = 6, FirstModeStrip = 10, LastModeStrip = 12;

    explicit TChannelExternalDnBForm(TComponent* AOwner);

    tPXBevel32* BackgroundImage = nullptr;
    tPXLabel32* DnBChannelLabel = nullptr;
    tJoystick32* DnBSmlJoystick = nullptr;   // the designed pad; none once replaced
    tRotary32* xPosKnob = nullptr;
    tPXLabel32* PanReadout = nullptr;
    tRotary32* yPosKnob = nullptr;
    tPXLabel32* yPosReadout = nullptr;
    tRotary32* SpreadKnob = nullptr;
    tPXLabel32* SpreadReadout = nullptr;
    tRotary32* EnSpaceKnob = nullptr;
    tPXLabel32* EnSpaceReadout = nullptr;
    tHSlider32* DelayModeCtrl = nullptr;
    tPXButton32* DelayModeButton1 = nullptr;   // "FULL"
    tPXButton32* DelayModeButton2 = nullptr;   // "TIGHT"
    tPXButton32* DelayModeButton3 = nullptr;   // "NONE"
    tPXLabel32* ObjectNumberReadout = nullptr;
    tPXLabel32* MappingAreaReadout = nullptr;
    tPXButton32* SafeExpButton = nullptr;

    tDnBJoystick* DnBJoystick = nullptr;
    bool JoystickFBSliderChanging = false;
    // The open d&b view; none.
    TDnBExpandedForm* DnBExpandedForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The close key's wider touch area outlasts the form's own sizing of it.
    void FormResize(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void AssignModuleControllers(int32_t Surface) override;
    virtual void CreateJoystick();
    virtual void UnassignModuleControllers(int32_t Surface);
    // Opens the d&b view above the panel, or closes it when open.
    virtual void DisplayExpandedForm();
    void ReadoutValueChange(TObject* Sender) override;

    // Handlers.
    void umTouchScreen(TMessage& Message);
    void DnBSmlJoystickChange(TObject* Sender);
    void yPosKnobValueChange(TObject* Sender);
    void EnSpaceKnobValueChange(TObject* Sender);
    void DelayModeButtonChange(TObject* Sender);
    void DelayModeCtrlValueChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

private:
    // Every readout shows its controller again.
    void RefreshReadouts();
};

} // namespace zx
