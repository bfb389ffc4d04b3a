#pragma once
// The setlists panel: one row per setlist with its number and name, the current setlist
// marked, and buttons that create, duplicate, rename, delete and move setlists. Every change
// goes through command 1861 as a local change, so that the networked consoles follow. It does
// not choose the current setlist: the snapshots panel does.
#include <cstdint>
#include <memory>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class TMoveSnapshotsForm;

// The panel's actions.
inline constexpr uint16_t saNewSetlist = 1, saDuplicateSetlist = 2, saRenameSetlist = 3, saDeleteSetlists = 4,
                          saMoveSetlists = 5;

class TSetlistsForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TSetlistsForm(TComponent* AOwner);
    ~TSetlistsForm() override;

    static constexpr int32_t NumberColumn = 0, NameColumn = 1;
    // The row drawn for the active or destination row: its text colour outside a move.
    static constexpr TColor ActiveTextColour = 0x40FF00;

    tPXButton32* NewSetlistButton = nullptr;
    tPXButton32* DuplicateSetlistButton = nullptr;
    tPXButton32* RenameSetlistButton = nullptr;
    tPXButton32* DeleteSetlistButton = nullptr;
    tPXButton32* MoveButton = nullptr;
    // The move panel while the move action runs (owned by the main window), else null.
    TMoveSnapshotsForm* MoveSelectionForm = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SetAction(int32_t Mode) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    void SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) override;
    void EditorExit(int32_t ACol, int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SetlistsGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect, TGridDrawState State);

    void CloseButtonChange(TObject* Sender);
    void NewSetlistButtonChange(TObject* Sender);
    void DuplicateSetlistButtonChange(TObject* Sender);
    void RenameSetlistButtonChange(TObject* Sender);
    void DeleteSetlistButtonChange(TObject* Sender);
    void MoveButtonChange(TObject* Sender);
    void SetlistsConfirmButtonChange(TObject* Sender);

    // Range mode: SourceCount setlists from SourceIndex go before or after the one at DestIndex.
    void MoveSetlist(int32_t SourceIndex, int32_t SourceCount, bool MoveBefore, int32_t DestIndex);
    // Touch mode: the selected setlists, in the order touched, go before or after DestIndex.
    void MoveSetlistSelection(int32_t DestIndex, bool MoveBefore);
    void MoveSetlistOKButtonChange(TObject* Sender);
    void MoveSetlistEnableTouchSelect(TObject* Sender);
    void MoveSetlistEnableSelectRange(TObject* Sender);
    void MoveSetlistCloseButtonChange(TObject* Sender);
    void DeleteSetLists();

    // As a snapshot view: its rows are setlists, so snapshot repaints and scrolling pass it by.
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t) override {}
    void RefreshRow(int32_t Row) override;
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t) override {}

private:
    void StartAction(int32_t Mode);
    void OpenMoveForm();
    // Whether the move panel still exists (its owner, the main window, may free it first).
    TMoveSnapshotsForm* LiveMoveForm() const;
    std::weak_ptr<bool> FMoveAlive;
    bool FSetting = false;
    tSubscription FSetlistsChanged;
    tSubscription FSessionLoaded;
};

// The open panel, null when closed.
TSetlistsForm* SetlistsForm();
// 1861/0: -1 toggles, 0 closes, 1 opens, 2 closes the panel on top and brings it to the front
// otherwise; the snapshots panel's setlists button follows. ToNetwork passes the value as
// resolved on to the mirrored consoles.
void SetlistsPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSetlistsPanelCommand();

} // namespace zx
