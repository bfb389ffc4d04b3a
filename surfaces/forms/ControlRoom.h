#pragma once
// The control room panel: a strip of the control room channel (2048) with the master
// section's headphone, return-to-audio, surface-offline and automation keys on screen, bound
// to those keys. Switching the surface offline from the screen needs a press and hold.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/widgets/Forms.h"
#include "surfaces/forms/StripTouch.h"

namespace zx {

class tChannel;
class tController;
class tIndicator32;
class tMasterSection;
class tPXButton32;
class tRotary32;
class tControlTally;
class TTimer;

inline constexpr uint16_t ControlRoomChannelNumber = 2048;
inline constexpr const char* SurfaceOfflineHoldText =
    "Surface Offline\r\nTo switch the surface offline from the engine\r\npress and hold the surface offline button";

class TControlRoomForm : public TForm {
public:
    explicit TControlRoomForm(TComponent* AOwner);
    ~TControlRoomForm() override;
    void BeforeDestruction() override;

    tPXButton32* HeadphoneMuteButton = nullptr;
    tRotary32* HeadPhoneLevel = nullptr;
    tPXButton32* ReturnToAudioButton = nullptr;
    tPXButton32* EngineOfflineButton = nullptr;
    tPXButton32* AutoRecButton = nullptr;
    tPXButton32* AutoPlayButton = nullptr;
    tPXButton32* AutoOnButton = nullptr;
    TTimer* PopupTimer = nullptr;
    int32_t EngineOfflineTimeCount = 0;
    tChannel* Channel = nullptr;   // not owned

    // Binds every control to the controller of the channel its message header names (module
    // type x 256 + parameter); null unbinds them.
    void SetChannel(tChannel* aChannel);
    // Binds the master section's keys and pot to the panel's controls and shows the automation
    // write times.
    void InitialAssignment();
    // The control's value goes to its controller as a change made on the screen.
    void ControllerChange(TObject* Sender);
    void SendReturnToAudioLED();
    void ReturnToAudioButtonChange(TObject* Sender);
    void ReturnToAudioButtonValueChange(TObject* Sender);
    void EngineOfflineButtonTouch(TObject* Sender);
    void EngineOfflineButtonRelease(TObject* Sender);
    void PopupTimerEvent(TObject* Sender);
    tStripTouch Touches;

private:
    std::array<tIndicator32*, 7> FControls{};
    std::array<std::unique_ptr<tControlTally>, 7> FTallies;
    tMasterSection* MasterSection() const;
};

} // namespace zx
