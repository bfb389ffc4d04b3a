#pragma once
// Multi-channels: the console commands of section 407 that make, change and delete them and
// choose the member on top (so networked consoles follow every step), the modes' leg names,
// and the setup panel in which the user picks a multi's mode and its members by the strips'
// LCD keys.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "channel_forms/forms/Channel.h"

namespace zx {

class TButtonListFrame;
class tPXBevel32;

inline constexpr uint16_t MultiCommandSection = 407;
inline constexpr uint16_t mcSelectMultiOnTop = 1, mcCreateMultiChannel = 10, mcSetMultiChannelMode = 11,
                          mcDeleteMultiChannel = 19;
inline constexpr uint16_t FirstMultiID = 4608, LastMultiID = 4862;
inline constexpr int32_t MultiMemberSlots = 11;

// Member slots of a mode: 11 for multi-input (1), the mode number for 2..8, none otherwise.
int32_t MultiModeSlots(uint8_t Mode);
// "mono", "stereo", "LCR", ... "7.1"; empty outside 1..8.
std::string MultiModeName(uint8_t Mode);
// The short (at most 3 characters) and long names of the leg that slot Slot of Mode holds;
// multi-input slots are "1" to "11". Empty outside the mode's slots.
std::string MultiSlotShortName(uint8_t Mode, int32_t Slot);
std::string MultiSlotLongName(uint8_t Mode, int32_t Slot);

// The handlers of section 407: (sub-ID, channel ID, send flag, value). A set send flag passes
// the command on to the networked consoles.
void SelectMultiOnTop(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value);
void CreateMultiChannel(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value);
void SetMultiChannelMode(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value);
void DeleteMultiChannel(uint16_t SubID, int32_t ChannelID, bool Send, int32_t Value);
void RegisterMultiSetupCommands();

class TMultiSetupForm : public TChannelForm {
public:
    // The panel for SetupForm's channel; callers give SetupForm's owner.
    TMultiSetupForm(TComponent* AOwner, TChannelForm* aSetupForm);
    ~TMultiSetupForm() override;

    tPXLabel32* TypeLabel = nullptr;
    tPXLabel32* SelectTypeLabel = nullptr;          // "Please select type of Multi"
    TButtonListFrame* ButtonListFrame = nullptr;    // "LCR", "LCRS", "5.1", "multi-input"
    std::array<tPXButton32*, MultiMemberSlots> ChannelSelectButtons{};
    std::array<tPXLabel32*, MultiMemberSlots> ChannelSelectLabels{};
    tPXLabel32* SelectMessageLabel = nullptr;       // "channel using the LCD buttons"
    tPXButton32* ClearMultiButton = nullptr;        // "clear all"
    tPXButton32* ClearMultiMemberButton = nullptr;  // "clear"
    tPXButton32* DeleteMultiButton = nullptr;       // "delete multi"
    tPXButton32* LeaveChannelsButton = nullptr;     // "leave"
    tPXButton32* RemoveChannelsButton = nullptr;    // "remove"
    tPXLabel32* LeaveRemoveLabel = nullptr;         // "channels on surface"
    tPXLabel32* SetupChannelLabel = nullptr;        // the multi's name
    tPXButton32* LabelListButton = nullptr;
    tPXButton32* KeyboardButton = nullptr;
    tPXBevel32* ChannelLabelBevel = nullptr;
    tPXButton32* AutoPFLButton = nullptr;           // "fader PFL"
    tPXButton32* OKButton = nullptr;
    tPXButton32* CancelButton = nullptr;

    TChannelForm* SetupForm = nullptr;              // not owned; forgotten when it goes
    uint8_t BuildingMode = 0;
    int32_t SelectedRow = 0, SelectedLayer = 0;
    std::array<uint16_t, MultiMemberSlots> BuildingChannels{};
    std::array<uint32_t, MultiMemberSlots> BuildingChannelBankIDs{};
    int32_t SelectingIndex = -1;
    TTouchForm* ChannelNamesForm = nullptr;
    bool ValidForm = false;
    // Opened from the channel list form: the strip is looked up in the surface layout.
    bool FromChannelList = false;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetChannel(tChannel* aChannel) override;

    // Whether Channel may become a member: an input channel, not the panel's own channel nor
    // a member of another multi.
    bool CanSelectChannel(const tChannel& aChannel) const;
    // The strip's LCD key was pressed while picking.
    void SelectChannelForm(TChannelForm& Strip);

    void ActivateChannelSelection(int32_t Index);
    void SetCopyButtons();
    void ShowBuildMode();
    void ShowMembers();
    void CheckOKEnabled();
    void RemoveBlankBuildingChannels();
    // OK: the multi is made or rebuilt from the slots.
    void CreateMulti();

    void ModeButtonChange(TObject* Sender);
    void ChannelSelectButtonChange(TObject* Sender);
    void ClearMultiButtonChange(TObject* Sender);
    void LeaveRemoveButtonChange(TObject* Sender);
    void OKButtonChange(TObject* Sender);
    void CancelButtonChange(TObject* Sender);
    void LabelListButtonChange(TObject* Sender);
    void KeyboardButtonChange(TObject* Sender);
    void SetupChannelLabelRelease(TObject* Sender);
    bool SetupChannelLabelEditorKeyPress(char& Key);

private:
    std::weak_ptr<bool> FSetupAlive;
    bool OpenedFromFoldedStrip() const;
    bool OpenedFromInputSetup() const;
    void PlaceForm();
    void CloseNames();
};

// The open panel; none.
TMultiSetupForm*& ActiveMultiSetupForm();
// A new panel for Strip's channel, shown (an open one closes first); none when the panel could
// not be set up.
TMultiSetupForm* OpenMultiSetup(TChannelForm& Strip);

} // namespace zx
