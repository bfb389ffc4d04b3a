#pragma once
// The KPX AVB card panel: the AVB sample rate the card reports, and the card's sample-rate
// and network modes, each change confirmed first since the card's AVB module reboots. With
// AVB cards in both KPX ports the panel switches between them.
#include <cstdint>

#include "ui/TouchForms.h"

namespace zx {

class tConfirmForm;

inline constexpr uint16_t AVBControlCommandSection = 2035;
inline constexpr uint16_t AVBControlPanelSubID = 0;
inline constexpr uint8_t KPXAVBKind = 57;

class TAVBControlForm : public TTouchForm {
public:
    TAVBControlForm(TComponent* AOwner, int32_t aRack);
    ~TAVBControlForm() override;

    int32_t nRack = 0;
    int32_t nKPXSlot = 0;   // the card's KPX port index
    // The one pending confirmation (null when none); the button it asks about.
    tConfirmForm* SampleRateConfirmForm = nullptr;
    tPXButton32* ConfirmingButton = nullptr;

    tPXLabel32* SampleRateReadout = nullptr;
    tPXButton32* SampleRate48Button = nullptr;
    tPXButton32* SampleRate96Button = nullptr;
    tPXButton32* SampleRateMixedButton = nullptr;
    tPXButton32* NetworkRedundantButton = nullptr;
    tPXButton32* NetworkBridgedButton = nullptr;
    tPXButton32* KPX1Button = nullptr;
    tPXButton32* KPX2Button = nullptr;
    tPXButton32* AVBCloseButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void SampleRateButtonChange(TObject* Sender);
    void NetworkModeButtonChange(TObject* Sender);
    void KPXButtonChange(TObject* Sender);
    void AVBCloseButtonChange(TObject* Sender);

private:
    void ModeButtonChange(tPXButton32* Button, tPXButton32* Below);
    void ModeConfirm(bool Confirmed);
};

// The open panel (null when closed).
TAVBControlForm*& AVBControlForm();
// The panel toggle (command 2035/0): an open panel closes; with the Audio I/O panel open and
// a value other than 0 one opens for the rack. A local call is passed on to the mirrors.
void AVBControlToggle(int32_t nRack, int32_t Value, bool Local);
// The Audio I/O panel's card values were shown for the rack: an open panel follows it, or
// closes when the rack holds no AVB card.
void AVBControlFollowRack(int32_t CurrentRack);
// Registers the panel's command.
void RegisterAVBControlForm();

} // namespace zx
