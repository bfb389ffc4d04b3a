#pragma once
// The monitoring panel: the control room on screen. Twelve source-select buttons with the
// names of the monitor sources on them, five toggles and the editor of what each toggle does,
// speaker sets A, B and C with their names, volume, mute, dim and dim level, mono, insert,
// delay and single-source switches, the current set's two calibration presets, and the
// speaker check and floating meters buttons. Its buttons and knobs are bound to the control
// room channel's controllers, so that the panel, the surface and remote control act on the
// same values. One per session; command 1600/0 shows and hides it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tChannel;
class tController;
class tControlTally;
class tIndicator32;
class tRotary32;
class TTimer;

// The edited entry's colour in the toggle editor.
inline constexpr TColor ToggleHighlightColour = 0x00FFFF;

class TMonitoringForm : public TTouchForm {
public:
    explicit TMonitoringForm(TComponent* AOwner);
    ~TMonitoringForm() override;
    void BeforeDestruction() override;

    // Bound to control room parameters 81..92, 95..99 and 75..77.
    std::array<tPXButton32*, 12> SourceButtons{};
    std::array<tPXButton32*, 5> ToggleButtons{};
    std::array<tPXButton32*, 3> SpeakerButtons{};   // "a", "b", "c"
    tRotary32* SpeakerVolume = nullptr;             // 72
    tPXLabel32* SpeakerVolumeReadout = nullptr;
    tPXButton32* SpeakerMuteButton = nullptr;       // 73
    tPXButton32* CRMonoButton = nullptr;            // 74
    tPXButton32* SpeakerDimButton = nullptr;        // 78
    tRotary32* SpeakerDimGain = nullptr;            // 79
    tPXLabel32* SpeakerDimLevelReadout = nullptr;
    tPXButton32* SpeakerInsertButton = nullptr;     // 80
    // "single": bound to the control room's "source single" (101), the switch it reads.
    tPXButton32* SourceSingleButton = nullptr;
    tPXButton32* SpeakerDelayButton = nullptr;      // 66
    // The names of the sources on each source button, of the set on each speaker button.
    std::array<tPXLabel32*, 12> SourceReadouts{};
    std::array<tPXLabel32*, 3> SpeakerLabels{};
    tPXButton32* Cal1Button = nullptr;
    tPXButton32* Cal2Button = nullptr;
    tPXButton32* SpeakerCheckButton = nullptr;
    tPXButton32* FloatingMonitoringMetersButton = nullptr;
    tPXButton32* FloatingMonitoringLabelsButton = nullptr;   // "floating controls"
    // The toggle editor: which toggle (0..4), which entry (0 insert, 1..12 sources, 13
    // delay), and the action buttons "none", "on", "off", "tog on", "tog off".
    std::array<tPXButton32*, 5> ToggleSelectBevels{};
    std::array<tPXButton32*, 14> EntryBevels{};
    std::array<tPXButton32*, 5> ToggleActionButtons{};
    TTimer* BriefMuteDimsTimer = nullptr;           // 200 ms

    int32_t CurrentToggleButton = 0;
    int32_t CurrentSourceToggle = 0;

    void DisplaySourceReadouts();
    void DisplaySpeakerLabels();
    void DisplayCalibrationButtons();
    void DisplayToggles();

    // ---- Handlers ----
    // A bound control's value goes to its controller, with the monitoring rules: a speaker
    // button only shows on with a set assigned to it; with "single" on a source selected alone.
    void AudioControllerChange(TObject* Sender);
    // Opens the sources form on the source button of the readout.
    void SourceReadoutTouch(TObject* Sender);
    // Opens the speakers form on the speaker button of the label.
    void SpeakerLabelTouch(TObject* Sender);
    void SpeakerMuteButtonTouch(TObject* Sender);
    void SpeakerMuteButtonRelease(TObject* Sender);
    void BriefMuteDimsTimerEvent(TObject* Sender);
    void ToggleSelectBevelTouch(TObject* Sender);
    void EntryBevelTouch(TObject* Sender);
    void ToggleActionButtonChange(TObject* Sender);
    void CalButtonChange(TObject* Sender);
    void SpeakerCheckButtonChange(TObject* Sender);
    void FloatingMonitoringMetersButtonChange(TObject* Sender);
    void ReadoutValueChange(TObject* Sender);
    // The dim knob goes to the touch-turn encoder, with the dim button, unless it has it.
    void SpeakerDimGainTouch(TObject* Sender);
    void FormCreate(TObject* Sender) override;

    // The master section's source, toggle, speaker and mute keys and its speaker pot drive the
    // panel's controls (Assign), or go back to nothing. Sources 9 and 10 need more than nine
    // source keys, 11 and 12 all twelve; toggle 4 more than three toggle keys, 5 all five.
    void AssignControllers(bool Assign);

protected:
    // Hiding the panel releases the touch-turn encoder, whatever it drives.
    void DoHide() override;

private:
    std::vector<std::unique_ptr<tControlTally>> FTallies;
    std::vector<tIndicator32*> FBound;
    std::vector<tSubscription> FSubscriptions;
    bool FSettingValues = false;
    void ConnectAudioControls();
    tController* Control(uint8_t Parameter) const;
    // The control's value as its controller takes it.
    static float ControlValue(const tIndicator32& C);
    void ShowReadout(tPXLabel32* Readout, const tRotary32* Knob);
};

// A bound control's change with the monitoring rules (a speaker button only on with a set
// assigned to it, "single" selecting a source alone); false when it was refused or the control
// has no controller. The floating monitoring controls act through it too.
bool MonitoringControllerChange(tIndicator32& Control);
// The names of the sources on each source button 1..12 and of the sets on speaker buttons A..C.
std::array<std::string, 12> SourceReadoutTexts();
std::array<std::string, 3> SpeakerLabelTexts();

// The unit's settings.
struct tMonitoringFormGlobals {
    TMonitoringForm* Form = nullptr;   // the session's panel, null when none
    // A short press of mute dims instead (a console option).
    bool BriefMuteDimsSpeakers = false;
};
tMonitoringFormGlobals& MonitoringFormGlobals();
TMonitoringForm* MonitoringForm();

// Command 1600/0: below 0 toggles, 0 hides, 1 shows, 2 hides the panel on top, else shows
// it; made when there is none. With ToNetwork passed to mirrored consoles.
void MonitoringPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
// 1600/0 and the toggle action 1600/1.
void RegisterMonitoringCommands();

} // namespace zx
