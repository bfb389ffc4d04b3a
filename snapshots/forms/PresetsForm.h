#pragma once
// The presets form: the channel presets of one channel's kind, by group, with the buttons that
// recall, store, update, rename, lock and delete them and the recall-scope buttons. One per
// screen; every change it makes runs through the preset commands.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Listeners.h"
#include "foundation/PXLists.h"
#include "platform/Bitmap32.h"
#include "ui/ListForms.h"

namespace zx {

class tChannel;
class tConfirmForm;
class tPreset;

// Action modes (the preset commands they lead to).
inline constexpr int32_t paRecall = 0;
inline constexpr int32_t paNew = 201;
inline constexpr int32_t paNewGroup = 202;
inline constexpr int32_t paUpdate = 204;
inline constexpr int32_t paEdit = 205;
inline constexpr int32_t paDelete = 209;

// Grid columns.
inline constexpr int32_t pcName = 0, pcChannels = 1, pcNotes = 2, pcLock = 3;

class TPresetsForm : public TListForm {
public:
    explicit TPresetsForm(TComponent* AOwner);
    ~TPresetsForm() override;

    TStringGrid* GroupsGrid = nullptr;
    tVScroller32* GroupScroller = nullptr;
    // Drawn in the lock column: locked (1) and protected (2).
    TBitmap32 BlackLockImage, RedLockImage;
    tPXButton32* NewButton = nullptr;
    tPXButton32* NewGroupButton = nullptr;
    tPXButton32* EditButton = nullptr;
    tPXButton32* DeleteButton = nullptr;
    tPXButton32* DefaultButton = nullptr;
    tPXButton32* UpdateButton = nullptr;
    tPXLabel32* MessageLabel = nullptr;
    tPXLabel32* RecallScopeLabel = nullptr;
    tPXButton32* InputRouteScopeButton = nullptr;
    tPXButton32* InputGainScopeButton = nullptr;
    tPXButton32* InputScopeButton = nullptr;
    tPXButton32* EQScopeButton = nullptr;
    tPXButton32* DynamicsScopeButton = nullptr;
    tPXButton32* InsertScopeButton = nullptr;
    tPXButton32* AuxScopeButton = nullptr;
    tPXButton32* GroupScopeButton = nullptr;
    tPXButton32* AllScopeButton = nullptr;
    tPXLabel32* VantleScopeLabel = nullptr;
    tPXButton32* VantlePreampScopeButton = nullptr;
    tPXButton32* VantleEQScopeButton = nullptr;
    tPXButton32* VantleCompScopeButton = nullptr;
    tPXButton32* VantleGateScopeButton = nullptr;

    uint8_t ModuleID = 0;
    uint8_t ChannelType = 0;          // as SetChannelType was given it
    int32_t RecallCommand = 200;      // 212 on insert-rack channels
    uint16_t ChannelID = 0;           // the bound channel, looked up on use
    bool CopyToFolded = false;
    bool SingleOnly = false;
    bool GroupChosen = false;
    std::string CurrentGroupName;
    std::string TypeTitle;
    std::vector<std::string> GroupsList;   // case-insensitive: one entry per group
    tConfirmForm* UpdateConfirmForm = nullptr;

    tChannel* Channel() const;
    // The presets of aux mixes on an aux (module 2).
    bool MixPresets() const;
    // The shown preset of a grid row; null outside the rows.
    tPreset* RowPreset(int32_t ARow) const;
    // Its index in the console's list (-1 when gone).
    static int32_t GlobalIndex(const tPreset* P);

    void SetChannelType(uint8_t aChannelType, uint8_t aModuleID);
    void SetChannel(tChannel& aChannel, bool aCopyToFolded);
    // The console's recall scope from the lit scope buttons.
    void SetPresetScope();
    void SetGroup();

    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void DeleteSelection() override;
    void TouchForm(uint8_t State, int32_t X, int32_t Y) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void GridKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void Rescale() override;
    // The time stored under the notes and the lock images, over the base's drawing.
    void PresetsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);
    void GroupsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

    void NewButtonChange(TObject* Sender);
    void NewGroupButtonChange(TObject* Sender);
    void UpdateButtonChange(TObject* Sender);
    void EditButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    void DefaultButtonChange(TObject* Sender);
    void AllScopeButtonChange(TObject* Sender);
    void GroupsGridTouched(int32_t ARow);

private:
    void SendScope();
    // The recall and default buttons arm the processing undo of the channel on this screen.
    void ArmUndo();
    // The group name editor on the groups grid: Enter (Rename) renames the group of the listed
    // presets, Escape puts the name back; either returns to recall.
    void OpenGroupEditor(int32_t ARow);
    void EndGroupEditor(bool Rename);
    bool GroupEditorChanged() const;
    int32_t FGroupEditRow = 0;
    void CloseUpdateConfirm();
    bool Allowed(tPXButton32* Button);
    // Where the kinds of channel move or cut things from, as the form was built.
    struct tDesigned {
        TRect Aux, Group, All, SelectPanel;
        int32_t Height = 0;
    } FDesigned;
    tPXList<tPreset, tPreset*> FShown;   // refers to the console's presets
    tSubscription FChanged;
    bool FDeleting = false;
};

// The form of each screen (0 to 7), null where none was opened.
std::array<TPresetsForm*, 8>& PresetsForms();
// Opens (or brings) the screen's form for the channel and the module it was asked for.
TPresetsForm* OpenPresetsForm(TComponent* Owner, int16_t Screen, tChannel& aChannel, uint8_t aModuleID,
                              bool aCopyToFolded);

} // namespace zx
