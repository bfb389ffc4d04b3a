#pragma once
// The setup panel of an aux: the buss setup panel with "set all sends", which acts at once on
// the sends that feed this aux from the inputs and groups (their position, their levels and pans
// copied from a source, or the levels into the KLANG levels), and the aux's pan link, its sends
// to the faders or rotaries and its mix presets.
#include <array>
#include <cstdint>

#include "channel_forms/forms/BussChannelSetup.h"

namespace zx {

class TButtonListFrame;

// The channel types whose sends "set all sends" changes, shared by every aux setup panel: 0
// inputs and groups, 1 inputs only, 2 groups only.
uint8_t& AuxSetupDestinations();

// Copy sources besides the other auxes (which are their channel IDs).
inline constexpr int32_t AuxCopyOff = 256, AuxCopy0dB = 257, AuxCopyFader = 258, AuxCopyKlang = 259;
inline constexpr int32_t AuxPositions = 6;

class TAuxSetupForm : public TBussChannelSetupForm {
public:
    static constexpr int32_t MaxCopyRows = 64;
    static constexpr int32_t CopyRowPitch = 24;

    explicit TAuxSetupForm(TComponent* AOwner);
    ~TAuxSetupForm() override;

    tPXBevel32* SendsBevel = nullptr;
    tPXLabel32* StereoGroupsLabel = nullptr;        // "set all sends"
    tPXButton32* DestTypeButton = nullptr;
    tPXButton32* PositionButton = nullptr;
    tPXBevel32* PrePostListFrame = nullptr;
    // "pre-processing" .. "post-fader": help context the position (5 .. 0).
    std::array<tPXButton32*, AuxPositions> PrePostButtons{};
    tPXButton32* LinkPansButton = nullptr;          // fader "link pans"
    tPXButton32* ReverseLinkPansButton = nullptr;
    tPXButton32* AssignFaderButton = nullptr;       // fader "sends to faders"
    tPXButton32* AssignRotaryButton = nullptr;      // fader "sends to rotaries"
    tPXButton32* AuxMixPresetsButton = nullptr;
    tPXButton32* CopyLevelsButton = nullptr;
    tPXBevel32* CopyListBevel = nullptr;
    TButtonListFrame* CopyButtonListFrame = nullptr;
    tPXBevel32* CopyLevelsImage = nullptr;
    tPXButton32* CopyToKlangButton = nullptr;
    tPXLabel32* OrCopyFromLabel = nullptr;
    tPXLabel32* LinkPansTallyLabel = nullptr;       // fader "link pans", hidden

    void FormCreate(TObject* Sender) override;
    void SetChannel(tChannel* aChannel) override;

    void SetDestTypeButton();
    void CreateCopyLevelButtons();
    void AssignCopyLevelButtons();
    void SetAuxPrePost(int32_t Position);
    void SetSendLevels(int32_t Source);
    void SetSendPan(int32_t Source);
    void SetKlangLevels();

    void DestTypeButtonChange(TObject* Sender);
    void PositionButtonChange(TObject* Sender);
    void PrePostButtonChange(TObject* Sender);
    void LinkPansButtonChange(TObject* Sender);
    void ReverseLinkPansButtonChange(TObject* Sender);
    void LinkPansButtonValueChange(TObject* Sender);
    void CopyLevelsButtonChange(TObject* Sender);
    void CopyLevelButtonChange(TObject* Sender);
    void CopyToKlangButtonChange(TObject* Sender);
    void AuxMixPresetsButtonChange(TObject* Sender);

private:
    tController* LinkPansController() const;
    uint8_t AuxNumber() const;
};

} // namespace zx
