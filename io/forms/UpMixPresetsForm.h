#pragma once
// The list form "UpMix/DownMix Presets": the up-mix presets of the session, recalled onto,
// taken from or updated from the audio source the opener names (a monitor source, a group
// buss's group-to-group matrix or a solo mix matrix), renamed in place and deleted. Rows of
// another stereo mode than the source's are grey and refuse recall and update. One at a time.
#include <cstdint>
#include <string>

#include "foundation/Listeners.h"
#include "ui/ConfirmForms.h"
#include "ui/ListForms.h"

namespace zx {

// Action modes of the form (the preset actions they lead to).
inline constexpr int32_t umRecall = 0;
inline constexpr int32_t umNew = 201;
inline constexpr int32_t umUpdate = 204;
inline constexpr int32_t umEditName = 205;
inline constexpr int32_t umDelete = 209;

class TUpMixPresetsForm : public TListForm {
public:
    explicit TUpMixPresetsForm(TComponent* AOwner);
    ~TUpMixPresetsForm() override;

    tPXButton32* NewButton = nullptr;      // "new"
    tPXButton32* UpdateButton = nullptr;   // "update"
    tPXButton32* EditButton = nullptr;     // "edit name"
    tPXButton32* DeleteButton = nullptr;   // "delete"
    tPXLabel32* MessageLabel = nullptr;
    tConfirmForm* UpdateConfirmForm = nullptr;   // the open update question (not owned)
    int32_t StereoMode = 0;       // of the command source's audio source
    int32_t CommandSource = 0;    // as the preset commands take it

    // Works on this source from now on (the sources form calls it when its source changes).
    void SetCommandSource(int32_t aCommandSource);

    void FillGrid() override;
    void FillRow(int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;

    // ---- Handlers ----
    void NewButtonChange(TObject* Sender);
    void UpdateButtonChange(TObject* Sender);
    void EditButtonChange(TObject* Sender);
    void DeleteButtonChange(TObject* Sender);
    // Deletes every selected preset, then back to recall.
    void ConfirmSelectionChange(TObject* Sender);
    void UpdateConfirmed(int32_t PresetIndex, bool Confirmed);

    // The row's preset has the form's stereo mode.
    bool RowMatches(int32_t ARow) const;

private:
    void CloseUpdateConfirm();
    // The in-place editor keeps a name to 15 characters.
    void LimitEditor();
    tSubscription FChanged;
};

// The open form (null when closed); opening again brings the same one.
TUpMixPresetsForm* UpMixPresetsForm();
TUpMixPresetsForm* OpenUpMixPresetsForm(TComponent* Owner, int32_t CommandSource);

} // namespace zx
