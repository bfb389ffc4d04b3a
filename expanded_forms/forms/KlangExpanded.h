#pragma once
// KLANG in-ear positioning of one aux send: the panel at the bottom of a screen (mode, azimuth,
// elevation, width, level, on, solo, copying the settings of another send) on strips 6 to 12 of
// the surface's first aux row, and the large head above it, on which a touch chooses the mode
// by where it lands and places the source.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class tAuxSendModule;
class tHSlider32;
class tJoystick32;
class tKlangElevationSlider;
class tKlangJoystick;
class tRotary32;
class tVSlider32;
class TKlangHeadForm;

class TKlangExpandedForm : public TChannelForm {
public:
    explicit TKlangExpandedForm(TComponent* AOwner);
    // Its head (owned by the same owner) forgets it.
    ~TKlangExpandedForm() override;

    static constexpr int32_t DesignedClientWidth = 595, DesignedClientHeight = 130;

    tPXBevel32* KlangLogoBevel = nullptr;
    tPXLabel32* KlangChannelLabel = nullptr;
    tPXLabel32* KlangAuxLabel = nullptr;
    tPXButton32* KlangCopyButton = nullptr;
    tPXButton32* CopyFromButton = nullptr;
    tPXLabel32* Bypassed1Label = nullptr;   // "processing"
    tPXLabel32* Bypassed2Label = nullptr;   // "bypassed"
    tJoystick32* KlangSmallJoystick = nullptr;   // the designed one; gone after creation
    tRotary32* AzimuthKnob = nullptr;
    tPXLabel32* AzimuthReadout = nullptr;
    tPXLabel32* AzimuthLabel = nullptr;
    tPXLabel32* AzimuthReadoutLabel = nullptr;
    tRotary32* WidthKnob = nullptr;
    tPXLabel32* WidthReadout = nullptr;
    tPXLabel32* WidthLabel = nullptr;
    tPXLabel32* WidthReadoutLabel = nullptr;
    tRotary32* ElevationKnob = nullptr;
    tPXLabel32* ElevationReadout = nullptr;
    tPXLabel32* ElevationLabel = nullptr;
    tPXLabel32* ElevationReadoutLabel = nullptr;
    tPXButton32* KlangModeButton = nullptr;
    tRotary32* KlangLevelKnob = nullptr;
    tPXLabel32* KlangLevelReadout = nullptr;
    tPXLabel32* KlangLevelLabel = nullptr;
    tPXLabel32* KlangLevelReadoutLabel = nullptr;
    tPXButton32* KlangMonoButton = nullptr;
    tPXButton32* KlangStereoButton = nullptr;
    tPXButton32* Klang3DButton = nullptr;
    tPXButton32* KlangI3DButton = nullptr;
    tPXButton32* KlangSoloButton = nullptr;
    tPXButton32* KlangOnButton = nullptr;

    tAuxSendModule* AuxSendModule = nullptr;   // the send shown; not owned
    tKlangJoystick* KlangJoystick = nullptr;
    TKlangHeadForm* ExpandedHeadForm = nullptr;   // while the head is shown

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // Shows the send (none: the surface is let go and nothing more happens).
    void SetAuxSend(tAuxSendModule* Module);
    // At the bottom of the screen: 2048 high when the parent is higher than 1280, else 1024.
    void SetTopPosition();
    void SetChannel(tChannel* aChannel) override;
    // The width controls show exactly for a stereo channel (a buss leg: its main channel's).
    void SetStereoMode() override;
    void AssignModuleControllers(int32_t SurfaceNumber) override;
    tIndicator32* GetAssociatedButton(uint32_t aRotaryMessageHeader) override;
    void GetControllerLCDText(uint32_t ControlID, std::array<std::string, 3>& Texts, uint32_t& Colour) override;
    // Strips 6 to 12 of the first aux row: released, or (Restore) given back to the aux sends
    // form or the strips under them.
    void UnassignModuleControllers(int32_t SurfaceNumber, bool Restore);
    void SetAuxMessageHeaders();
    // The head opens above the form, or closes when open.
    void DisplayExpandedHead();
    void RefreshBypassed();
    void SetCopyFromButton();
    void CopyFromKlangNode();

    // Handlers.
    void umTouchScreen(TMessage& Message);
    void CloseButtonChange(TObject* Sender);
    void KlangCopyButtonChange(TObject* Sender);
    void CopyFromButtonChange(TObject* Sender);
    void KlangModeButtonChange(TObject* Sender);
    void KlangModeButtonValueChange(TObject* Sender);

private:
    // The screen's KLANG form is this one.
    bool IsScreensKlangForm() const;
    // The head while it is shown and alive (its owner may free it first).
    TKlangHeadForm* Head() const { return FHeadAlive.expired() ? nullptr : ExpandedHeadForm; }
    std::weak_ptr<bool> FHeadAlive;
};

class TKlangHeadForm : public TChannelForm {
public:
    explicit TKlangHeadForm(TComponent* AOwner);

    static constexpr int32_t DesignedClientWidth = 336, DesignedClientHeight = 251;
    static constexpr TColor ElevationColour = 0x00BD3E5E, ElevationOffColour = 0x00404040;

    tJoystick32* KlangLargeJoystick = nullptr;   // the designed one; gone after creation
    tVSlider32* ElevationSlider = nullptr;       // the designed one; gone after creation
    tPXButton32* ModeTallyButton = nullptr;
    tHSlider32* WidthTallySlider = nullptr;
    tPXButton32* LeftWidthButton = nullptr;
    tPXButton32* RightWidthButton = nullptr;

    tAuxSendModule* AuxSendModule = nullptr;   // not owned
    tKlangJoystick* KlangJoystick = nullptr;
    tKlangElevationSlider* KlangElevationSlider = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;
    void SetAuxSend(tAuxSendModule* Module);
    void SetAuxMessageHeaders();
    // A touch at (X, Y) on the joystick picks the mode by its distance from the centre.
    void TouchChangesMode(int32_t X, int32_t Y);

    // Handlers.
    void ModeTallyButtonValueChange(TObject* Sender);
    void WidthTallySliderValueChange(TObject* Sender);
    void KlangLargeJoystickTouch(TObject* Sender);
    void KlangJoystickWidthChange(float Value);
};

// The send whose KLANG settings "copy from" copies; none. Kept by channel and band, so a send
// that went (its channel removed) is never reached; it goes with the running session.
tAuxSendModule* KlangCopySource();
void SetKlangCopySource(tAuxSendModule* Module);
// Per screen: its KLANG form shows the head.
std::array<bool, ChannelFormScreens>& KlangHeadShown();
// Every screen's KLANG form shows the copy source again.
void RefreshKlangCopyFromButtons();

} // namespace zx
