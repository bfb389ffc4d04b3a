#pragma once
// The floating monitoring controls: a small copy of the control room's source buttons with
// their names, speaker sets a, b and c with theirs, the speaker volume, mute and dim, bound to
// the control room's controllers and acting by the monitoring panel's rules. Dragged anywhere
// on its host window; opened and closed by the monitoring panel's "floating controls" button
// and command 1609/0, and remembered open by an option bit.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tControlTally;
class tIndicator32;
class tRotary32;

inline constexpr uint16_t MonitoringLabelsCommandSection = 1609;
inline constexpr uint16_t MonitoringLabelsPanelSubID = 0;
// The frame drawn round the panel while it is dragged.
inline constexpr TColor DragFrameColour1 = 8421504;
inline constexpr TColor DragFrameColour2 = 4210752;

class TMonitoringLabelsForm : public TTouchForm {
public:
    explicit TMonitoringLabelsForm(TComponent* AOwner);
    ~TMonitoringLabelsForm() override;
    void BeforeDestruction() override;

    std::array<tPXButton32*, 12> SourceButtons{};        // 81..92
    std::array<tPXLabel32*, 12> SourceNumberLabels{};    // "1".."12"
    std::array<tPXLabel32*, 12> SourceReadouts{};
    std::array<tPXButton32*, 3> SpeakerButtons{};        // 75..77 "a", "b", "c"
    std::array<tPXLabel32*, 3> SpeakerLabels{};
    tRotary32* SpeakerVolumeSmall = nullptr;             // 72
    tPXLabel32* SpeakerVolumeReadout = nullptr;
    tPXButton32* SpeakerMuteButton = nullptr;            // 73
    tPXButton32* SpeakerDimSmallButton = nullptr;        // 78
    tPXLabel32* CaptionLabel = nullptr;                  // "monitoring"

    bool MouseMoving = false;
    int32_t MouseX = 0, MouseY = 0;   // the grab point

    void ConnectAudioControls();
    void DisconnectAudioControls();
    void DisplayTexts();
    void AudioControllerChange(TObject* Sender);
    void SpeakerVolumeReadoutValueChange(TObject* Sender);
    // Press, move and release on the panel drag it within its host's client area.
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void DropForm();
    void FormCreate(TObject* Sender) override;

private:
    std::vector<tIndicator32*> FBound;
    std::vector<std::unique_ptr<tControlTally>> FTallies;
    std::vector<tSubscription> FSubscriptions;
};

struct tMonitoringLabelsGlobals {
    TMonitoringLabelsForm* Form = nullptr;
    // The option bit that keeps the panel open from session to session.
    bool OptionOpen = false;
};
tMonitoringLabelsGlobals& MonitoringLabelsGlobals();
TMonitoringLabelsForm* MonitoringLabelsForm();

// Below 0 toggles, 2 counts as 0; a request equal to the panel's state does nothing. Local
// passes it on to mirrored consoles.
void MonitoringLabelsPanelCommand(int32_t Index, int32_t Value, bool Local);
void RegisterMonitoringLabelsPanelCommand();
// Announced when the panel opens (true) or closes.
tListenerList<bool>& MonitoringLabelsShown();

} // namespace zx
