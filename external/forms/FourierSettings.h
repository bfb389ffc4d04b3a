#pragma once
// The transform.engine settings: the engine's address, the network adapter that faces it and
// the console I/O rack that carries its audio, the console's own address, and the state of
// the engine's sessions and snapshots with the button that re-synchronises them.
#include <cstdint>
#include <string>

#include "ui/ButtonList.h"
#include "ui/TouchForms.h"

namespace zx {

class tPXEdit32;

class TFourierSettingsForm : public TTouchForm {
public:
    explicit TFourierSettingsForm(TComponent* AOwner);
    ~TFourierSettingsForm() override;

    static constexpr int32_t DesignWidth = 492, DesignHeight = 503;
    static constexpr TColor SyncErrorColour = 0x0000FF, SyncGoodColour = 0xFFFFFF;

    tPXLabel32* IPAddressTitle = nullptr;
    tPXEdit32* TransformIPAddressEdit = nullptr;
    tPXLabel32* NetworkAdapterTitle = nullptr;
    tPXLabel32* TransformNetworkAdapterNameLabel = nullptr;
    tPXButton32* TransformNetworkButton = nullptr;
    TButtonListFrame* TransformNetworkFrame = nullptr;
    tPXLabel32* ConsoleIPTitle = nullptr;
    tPXLabel32* IPValue = nullptr;
    tPXLabel32* SubnetTitle = nullptr;
    tPXLabel32* SubnetValue = nullptr;
    tPXLabel32* AudioInterfaceTitle = nullptr;
    tPXLabel32* TransformAudioInterfaceName = nullptr;
    tPXButton32* AudioInterfaceButton = nullptr;
    TButtonListFrame* AudioInterfaceFrame = nullptr;
    tPXButton32* FourierAudioIOButton = nullptr;
    tPXLabel32* RestartLabel = nullptr;
    tPXButton32* ResyncButton = nullptr;
    tPXLabel32* SyncStatusLabel1 = nullptr;
    tPXLabel32* SyncStatusLabel2 = nullptr;
    tPXButton32* FourierSettingsApplyButton = nullptr;
    tPXButton32* FourierSettingsCancelButton = nullptr;
    // Hidden: its glyph is the drop-down buttons' arrow.
    tPXButton32* Sv8DownArrowButton = nullptr;
    // The integration's picture beside the title.
    tPXLabel32* TitleBitmap = nullptr;

    std::string newFourierNetworkAdapter;
    std::string newFourierAudioInterface;
    int32_t CurrentFourierAudioRack = -1;
    int32_t syncMessageTop = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // The status listener's display of the synchronisation state.
    void ShowSyncState();
    void DisplaySyncedState();
    void RefreshAudioList();
    int32_t GetTextWidth(const std::string& Text, const TFont& Font) const;
    // The title picture 20 pixels right of the end of the centred title text.
    void AdjustTitlebarBitmapPosition();
    // After command 4062/1: the list again and the rack of Key in the label.
    void ShowAudioRack(int32_t Key);

    void TransformNetworkButtonChange(TObject* Sender);
    void AdapterChosen(TObject* Sender);
    void AudioInterfaceButtonChange(TObject* Sender);
    void AudioInterfaceChosen(TObject* Sender);
    void FourierAudioIOButtonChange(TObject* Sender);
    void FourierAudioIOButtonRelease(TObject* Sender);
    // The address typed: checked when it is entered (Return), not at each key, which would
    // refuse every address half typed.
    void TransformIPAddressEditChange(TObject* Sender);
    void FourierSettingsApplyButtonChange(TObject* Sender);
    void FourierSettingsApplyButtonRelease(TObject* Sender);
    void FourierSettingsCancelButtonChange(TObject* Sender);
    void ResyncButtonRelease(TObject* Sender);

private:
    // False (the field back at the address in use, the user told) for an invalid address.
    bool ValidateAddress();
    void FillNetworkList();
    bool fSecondLineShown = false;
};

// The open form (null when closed).
TFourierSettingsForm*& FourierSettingsForm();
// Opens the form (owned by Owner, else the main form), or brings the open one forward.
TFourierSettingsForm* ShowFourierSettingsForm(TComponent* Owner = nullptr);
// The settings windows' part of command 4062/1, registered by the program.
void RegisterFourierSettingsCalls();

} // namespace zx
