#pragma once
// The channel copy panel: copies a channel's settings, limited by the channel-preset scope, to a
// run of channels of its kind or from another channel, the other channel picked with its select
// key on a surface's LCD keys. One panel exists at a time; the undo of the last copy outlives it.
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

#include "channel_forms/forms/Channel.h"
#include "ui/TouchForms.h"

namespace zx {

class tIndicator32;
class tPreset;

inline constexpr int32_t CopyRunButtons = 8;

class TChannelCopyForm : public TTouchForm {
public:
    // CallingButton sits on a channel form (or on an image of one); CopyTo chooses the mode.
    TChannelCopyForm(TComponent* AOwner, tIndicator32* aCallingButton, bool aCopyTo);
    ~TChannelCopyForm() override;

    tIndicator32* CallingButton = nullptr;   // not owned; none once its form forgets it
    bool CopyTo = false;
    tChannel* Channel = nullptr;             // the calling panel's channel
    bool CopyToFolded = false;
    int32_t ManyCount = 0;                   // further channels of the run
    int32_t ManyMax = 0;                     // channels of the channel's group - 1
    TRect ParentBankRect;
    uint8_t nWS = 0;                         // the calling panel's screen

    tPXBevel32* CopyFromImage = nullptr;
    tPXBevel32* CopyToImage = nullptr;
    tPXLabel32* CopySettingsLabel = nullptr;   // "copy settings"
    tPXLabel32* FromLabel = nullptr;           // "from" / "to"
    tPXLabel32* SelectMessageLabel = nullptr;
    tPXLabel32* LCDKeysLabel = nullptr;        // "on the LCD keys"
    tPXLabel32* NumberLabel = nullptr;         // "number of channels"
    tPXLabel32* ScopeLabel = nullptr;          // "scope"
    // "1", "2", "3", "4", "6", "8", "10", "12": help context the run length.
    std::array<tPXButton32*, CopyRunButtons> ManyButtons{};
    tPXLabel32* ManyCountLabel = nullptr;
    tPXButton32* NumKeyboardButton = nullptr;
    tPXButton32* InputRouteScopeButton = nullptr;
    tPXButton32* InputGainScopeButton = nullptr;
    tPXButton32* InputScopeButton = nullptr;
    tPXButton32* EQScopeButton = nullptr;
    tPXButton32* DynamicsScopeButton = nullptr;
    tPXButton32* InsertScopeButton = nullptr;
    tPXButton32* AuxScopeButton = nullptr;
    tPXButton32* GroupScopeButton = nullptr;
    tPXLabel32* VantleScopeLabel = nullptr;    // "Tamblor:"
    tPXButton32* VantlePreampScopeButton = nullptr;
    tPXButton32* VantleEQScopeButton = nullptr;
    tPXButton32* VantleCompScopeButton = nullptr;
    tPXButton32* VantleGateScopeButton = nullptr;
    tPXButton32* CopyUndoButton = nullptr;
    tPXButton32* IncludeAutomationButton = nullptr;
    tPXButton32* StayOpenButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetParentRect() override;

    // Only the scope buttons of ModuleType stay down.
    void SetScopeButtons(uint8_t ModuleType);
    // The channel picked on a surface (Folded: its folded pick); the panel closes unless it
    // stays open.
    void SelectChannel(tChannel& aChannel, bool Folded);
    void CopyFromChannel(tChannel& Source);
    void CopyToChannel(tChannel& FirstDestination);
    void SwitchRippling(int32_t n);
    void SetPresetScope();

    void ScopeButtonChange(TObject* Sender);
    void ManyButtonChange(TObject* Sender);
    void ManyCountLabelChange(TObject* Sender);
    void NumKeyboardButtonChange(TObject* Sender);
    void IncludeAutomationButtonChange(TObject* Sender);
    void CopyUndoButtonChange(TObject* Sender);
    // Undo of the last copy: the channels it changed come back with the scope it had; nothing
    // without one or when its channel is gone.
    void RecallCopyUndoPreset();

protected:
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;

private:
    TChannelForm* CallingForm = nullptr;   // not owned
    void CountEditorOpened();
    void CloseCountEditor();
    void RecallPreset(tPreset& Preset, tChannel& Target) const;
    void StoreCopyUndoPreset(tChannel& aChannel, int32_t Count);
    void AfterAutomationCopy() const;
};

// The open copy panel; none.
TChannelCopyForm*& ChannelCopyForm();
// A new copy panel for the button, the open one first closed; none without a channel form
// under the button or without its channel.
TChannelCopyForm* OpenChannelCopyForm(tIndicator32& CallingButton, bool CopyTo);
// Whether an undo of the last copy is stored.
bool CopyUndoStored();

// The scope members each scope button stands for.
std::bitset<256> CopyScopeMembers(const TChannelCopyForm& Form, const tPXButton32* Button);

} // namespace zx
