#pragma once
// The speaker check panel: solos or mutes single loudspeakers of the control room's current
// speaker set, leg by leg. Its buttons are bound to the control room channel's speaker solo
// controllers; opened and closed by command 1605/0, which the monitoring panel's "speaker
// check" button runs. At most one.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/Listeners.h"
#include "ui/TouchForms.h"

namespace zx {

class tControlTally;

inline constexpr uint16_t SpeakerCheckCommandSection = 1605;
inline constexpr uint16_t SpeakerCheckPanelSubID = 0;
// Active colours of the speaker buttons while they solo and while they mute.
inline constexpr TColor SpeakerSoloColour = 5308240;
inline constexpr TColor SpeakerMuteColour = 5263615;

class TSpeakerCheckForm : public TTouchForm {
public:
    explicit TSpeakerCheckForm(TComponent* AOwner);
    ~TSpeakerCheckForm() override;
    void BeforeDestruction() override;

    tPXButton32* LeftSpeakerButton = nullptr;     // 103 "L" ("M" for mono)
    tPXButton32* CentreSpeakerButton = nullptr;   // 105 "C"
    tPXButton32* RightSpeakerButton = nullptr;    // 107 "R"
    tPXButton32* SLSpeakerButton = nullptr;       // 108 "Sl" ("S" below five legs)
    tPXButton32* SRSpeakerButton = nullptr;       // 109 "Sr"
    tPXButton32* SubSpeakerButton = nullptr;      // 110 "LFE"
    tPXButton32* SoloSpeakersButton = nullptr;    // 102 "solos": the solo/mute choice
    tPXButton32* MuteSpeakersButton = nullptr;    // "mutes", unbound: drives "solos"
    bool Toggling = false;                        // the mutes button drives the solos button

    // Enables and captions the speaker buttons for the legs of stereo mode m.
    void SetStereoMode(int32_t m);
    // Lights "solos" or "mutes" from the choice controller and colours the speaker buttons.
    void SwitchSoloMute();
    // A bound button's value goes to its controller when its security check passes.
    void AudioControllerChange(TObject* Sender);
    void SoloSpeakersButtonValueChange(TObject* Sender);
    void MuteSpeakersButtonChange(TObject* Sender);
    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    // The six speaker buttons, left to LFE.
    std::array<tPXButton32*, 6> SpeakerButtons() const {
        return {LeftSpeakerButton, CentreSpeakerButton, RightSpeakerButton, SLSpeakerButton, SRSpeakerButton,
                SubSpeakerButton};
    }

private:
    std::array<std::unique_ptr<tControlTally>, 7> FTallies;
    void ConnectAudioControls();
    void DisconnectAudioControls();
};

// The open panel, null when closed.
TSpeakerCheckForm* SpeakerCheckForm();
// Below 0 toggles, 2 counts as 0; a request equal to the panel's state does nothing. With
// ToNetwork it is passed to mirrored consoles.
void SpeakerCheckPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSpeakerCheckPanelCommand();
// Runs when the panel opens or closes (the monitoring panel lights its "speaker check" button).
tListenerList<bool>& SpeakerCheckPanelShown();

} // namespace zx
