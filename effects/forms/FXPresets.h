#pragma once
// The effect presets list: the effect presets of one group, by which a send gets an effect, an
// FX channel changes its effect or loses it, and presets are made, renamed, locked and deleted.
// Presets whose program would not fit on the effect engine are greyed and cannot be recalled.
// One per screen; screen 0's also serves the effects rack and its panels.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Globals_ControlIDs.h"
#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "platform/Bitmap32.h"
#include "ui/ListForms.h"

namespace zx {

class TChannelForm;
class TMemo;
class TTimer;
class tChannel;
class tConfirmForm;
class tController;
class tPreset;

// Action modes (the preset commands they lead to).
inline constexpr int32_t fxpRecall = 0;
inline constexpr int32_t fxpNew = 201;
inline constexpr int32_t fxpNewGroup = 202;
inline constexpr int32_t fxpUpdate = 204;
inline constexpr int32_t fxpEdit = 205;
inline constexpr int32_t fxpDelete = 209;

class TFXPresetsForm : public TListForm {
public:
    explicit TFXPresetsForm(TComponent* AOwner);
    ~TFXPresetsForm() override;

    static constexpr int32_t ColName = 0, ColNotes = 1, ColLock = 2;
    static constexpr TColor GreyedColour = 0x00808080;

    tPXLabel32* fxLabel1 = nullptr;
    tPXLabel32* fxLabel2 = nullptr;
    tPXButton32* NewButton = nullptr;
    tPXButton32* NewGroupButton = nullptr;
    tPXButton32* EditButton = nullptr;
    tPXButton32* DeleteButton = nullptr;
    tPXButton32* UpdateButton = nullptr;
    tPXButton32* DarkButton = nullptr;
    tPXButton32* StayOpenButton = nullptr;
    TListGrid* GroupsGrid = nullptr;
    tVScroller32* GroupScroller = nullptr;
    TBitmap32 BlackLockImage, RedLockImage;
    TMemo* MessageMemo = nullptr;
    TTimer* RefreshTimer = nullptr;

    // The strip form that opened the list; null from the rack or a rack panel.
    TChannelForm* OwnerChannelForm = nullptr;
    tChannel* FXChannel = nullptr;
    tControlID ModuleID;
    std::array<tController*, 2> SendRouteController{};
    std::string CurrentGroupName;
    bool GroupChosen = false;
    std::vector<std::string> GroupsList;
    std::array<std::bitset<128>, 2> LastFXResourcesOK;
    tConfirmForm* UpdateConfirmForm = nullptr;
    tConfirmForm* ClearingConfirmForm = nullptr;
    bool ClearingConfirmed = false;
    bool ForceMono = false;
    // The screen's entry of the per-screen table.
    int32_t Screen = 0;

    // The preset of a grid row; null outside the preset rows.
    tPreset* RowPreset(int32_t ARow) const;
    static int32_t GlobalIndex(const tPreset* P);

    void SetChannel(tChannel* aChannel);
    bool GetFXResourceAvailable(uint16_t ProgramID) const;
    uint32_t FindSendRoute(tController* RouteController) const;
    void FindSendRouteControllers();
    void SetGroup();
    // Recalls the preset onto the FX channel: the channel is made, re-made, kept or freed and
    // the sends are disconnected and connected again.
    void RecallPreset(tPreset* Preset);
    // True when the recall may go on now; false while a removal waits for its confirmation.
    bool ConfirmClearingPreset(tPreset* Preset);
    void ClearingConfirm(tConfirmForm* Form, bool Confirmed, tPreset* Preset);

    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void DeleteSelection() override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void FormCreate(TObject* Sender) override;
    // The list form's rescale, then the groups grid and its scroller the same way.
    void Rescale() override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    void PresetsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void GroupsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void NewButtonChange(TObject* Sender);
    void NewGroupButtonChange(TObject* Sender);
    void UpdateButtonChange(TObject* Sender);
    void EditButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void RefreshTimerEvent(TObject* Sender);
    void GroupScrollerChange(TObject* Sender);
    void GroupsGridTouched(int32_t X, int32_t Y);
    // The groups grid edits the group's name in place with the keypad (not the factory groups).
    void ActivateGroupsEditor(int32_t ARow);
    // Enter renames the group of the shown presets, Escape puts the name back; either ends the
    // action.
    void GroupsGridKeyPress(uint16_t& Key);

    // New, new group and update need an FX channel.
    void EnableChannelButtons();

private:
    void CloseConfirmations();
    void SetPresetsButtons(int32_t Value);
    tPXList<tPreset, tPreset*> FShown;   // refers to the console's presets
    tSubscription FChanged;
    bool FDeleting = false;
    // A recall is under way: the channel stays as the recall sets it.
    bool FRecalling = false;
    // The groups grid row whose name is being edited; 0 none.
    int32_t FGroupEditRow = 0;
};

// The list of each screen (0 to 7), null where none is open.
std::array<TFXPresetsForm*, 8>& FXPresetsForms();
// Opens the list for the calling form (a strip, a rack panel, or none: a new effect from the
// rack), or closes the screen's open one.
void ToggleFXPresetsForm(TChannelForm* Form, const tControlID& ID, tIndicator32* CallingButton);
// Re-targets the screen's open list to the form and shows it.
void ShowFXPresetsForm(int32_t Screen, tIndicator32* CallingButton, TChannelForm* Form);

} // namespace zx
