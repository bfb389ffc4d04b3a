#pragma once
// The channel panel of generic OSC channel control: the eight rotaries and eight buttons A-H of
// the external module of an input channel or group buss, named by their soft commands, a small
// object joystick on rotaries A (pan) and B (distance), the external channel number, the
// external safe and the presets. On a surface screen the rotaries and buttons take row 1 of
// strips 5 to 12.
#include <array>
#include <cstdint>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tJoystick32;
class tOSCJoystick;
class TOSCExpandedForm;
class tRotary32;

class TChannelExternalForm : public TChannelForm {
public:
    static constexpr int32_t Controls = 8;
    static constexpr int32_t DesignedClientWidth = 680, DesignedClientHeight = 150;
    // Row 1 of these strips of the screen's channel section.
    static constexpr int32_t FirstStrip = 5;

    explicit TChannelExternalForm(TComponent* AOwner);

    tPXBevel32* BackgroundImage = nullptr;
    tPXLabel32* TitleLabel = nullptr;                 // "External Control"
    tPXLabel32* ExternalChannelLabel = nullptr;       // the channel's name
    std::array<tRotary32*, Controls> Knobs{};         // ExtAKnob .. ExtHKnob
    std::array<tPXLabel32*, Controls> KnobLabels{};   // the rotaries' command names
    std::array<tPXLabel32*, Controls> Readouts{};
    std::array<tPXLabel32*, Controls> UnitLabels{};   // "%"
    std::array<tPXLabel32*, Controls> LetterLabels{}; // "A" .. "H"
    std::array<tPXButton32*, Controls> Buttons{};     // ExtAButton .. ExtHButton
    tPXLabel32* ExternalChannelNumberLabel = nullptr;
    tPXButton32* SafeExpButton = nullptr;
    tPXButton32* PresetsButton = nullptr;
    // The designed pad until the joystick replaces it.
    tJoystick32* OSCSmlJoystick = nullptr;
    tOSCJoystick* OSCJoystick = nullptr;
    bool JoystickFBSliderChanging = false;
    // The open large view; none.
    TOSCExpandedForm* OSCExpandedForm = nullptr;

    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void SetChannel(tChannel* aChannel) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    void AssignModuleControllers(int32_t Surface) override;
    virtual void CreateJoystick();
    // The names of the rotaries and buttons from their soft commands, then the readouts.
    void SetControllerLabels();
    void SetExternalChannelNumberLabel();
    virtual void UnassignModuleControllers(int32_t Surface);
    // Opens the large view above the panel, or closes it when open.
    virtual void DisplayExpandedForm();

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender) override;
    void ReadoutValueChange(TObject* Sender) override;
    void umTouchScreen(TMessage& Message);
    void OSCJoystickChange(TObject* Sender);
    void ExtBKnobValueChange(TObject* Sender);
    // Typed: the external channel number, 0..128; text that is no number changes nothing.
    void ExternalChannelNumberLabelChange(TObject* Sender);
    void PresetsButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);
};

// Every open external channel panel names its controls again.
void RefreshExternalChannelPanels();

} // namespace zx
