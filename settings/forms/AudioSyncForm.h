#pragma once
// The "Audio Synchronisation" panel: the primary and backup sync sources, which of them is
// active, every input's measured rate and the sample rate of the master clock.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tConfirmForm;
class tIndicator32;
class tPXBevel32;
class tPXButton32;
class tPXLabel32;

// One source's controls: the button (its tag is the code), the rate label beside it (same
// tag) and the indicator (0 none, 1 a rate, 2 alarm).
struct tSyncSourceControls {
    tPXButton32* Button = nullptr;
    tPXLabel32* SRLabel = nullptr;
    tPXBevel32* Indicator = nullptr;
};

class TAudioSyncForm : public TTouchForm {
public:
    explicit TAudioSyncForm(TComponent* AOwner);
    ~TAudioSyncForm() override;

    tSyncSourceControls Master, AES, WordClock, Video, Optocore1, Waves, KPX1, KPX2;
    std::array<tSyncSourceControls, 8> MADI{};
    tPXButton32* PrimarySyncButton = nullptr;
    tPXButton32* BackupSyncButton = nullptr;
    tPXLabel32* PrimaryLabel = nullptr;
    tPXLabel32* BackupLabel = nullptr;
    tPXButton32* EditPrimaryButton = nullptr;
    tPXButton32* EditBackupButton = nullptr;
    tPXBevel32* EditHighlight = nullptr;
    tPXLabel32* SampleRateLabel = nullptr;
    tPXButton32* SampleRate44Button = nullptr;
    tPXButton32* SampleRate48Button = nullptr;
    tPXLabel32* HzLabel = nullptr;
    std::array<tPXButton32*, 4> VideoRateButtons{};
    // The Fourier question while it is open.
    tConfirmForm* FourierConfirm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void CheckSkylaneMode();

    // A source button or its rate label.
    void SelectSyncSource(tIndicator32* Control);
    void SyncSourceButtonChange(TObject* Sender);
    void ActiveSyncButtonChange(TObject* Sender);
    void EditButtonChange(TObject* Sender);
    void SampleRateButtonChange(TObject* Sender);
    void VideoRateButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

    // Every source's controls, the MADI ports last.
    std::array<tSyncSourceControls*, 16> Sources();

private:
    bool EditingBackup() const;
    void ShowRate(tSyncSourceControls& C, float Rate);
    void ShowIndicator(tSyncSourceControls& C, int32_t Value);
    tSubscription FChanged;
    bool FSettingValues = false;
};

// The rate a label shows for a measured rate, and its indicator: within 4 Hz of 48000 or
// 96000 the nominal rate; below 43000 nothing (indicator 2 when the input is a configured
// source, else 0); otherwise the rounded rate (indicator 1).
struct tShownRate {
    std::string Text;
    int32_t Indicator = 0;
};
tShownRate ShownRate(float Measured, bool IsSource);
// A MADI port's rate, by the pairing of the ports at 48 kHz; a KPX card's, doubled at 96 kHz
// for the cards that report half.
float MADIRate(int32_t Port);
float KPXRate(int32_t Card);

// What the links measure beyond the rate table: the MADI ports in pairs and the pairs whose
// rate is valid (bit n − 1 for port n), and the KPX cards' rate flags.
struct tAudioSyncMeasures {
    uint8_t MADIPairing = 0;
    uint8_t MADIPairValid = 0;
    std::array<bool, 2> KPXRateFlag{};
};
tAudioSyncMeasures& AudioSyncMeasures();

TAudioSyncForm* AudioSyncForm();
// 1500/0: -1 toggles, 0 closes, 1 opens, 2 closes the panel on top or brings it up.
void AudioSyncPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterAudioSyncCommands();

} // namespace zx
