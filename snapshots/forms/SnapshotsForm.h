#pragma once
// The snapshots panel: the snapshot list (or the selected setlist's entries) with the buttons
// that fire, store, insert, update, lock and range-edit snapshots. It shows the panel's model
// (tSnapshotsPanel) and changes it only through the snapshot commands, the path a surface key
// takes. One instance for the program, made when a console session starts.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Listeners.h"
#include "snapshots/SnapshotForms.h"
#include "ui/ListForms.h"

namespace zx {

class tConsoleSnapshot;

class TSnapshotsForm : public TListForm, public tSnapshotDisplay {
public:
    explicit TSnapshotsForm(TComponent* AOwner);
    ~TSnapshotsForm() override;

    static constexpr int32_t NumberColumn = 0, NameColumn = 1;

    tPXLabel32* MessageLabel = nullptr;
    tPXLabel32* SnapshotNumberLabel = nullptr;
    tPXLabel32* SnapshotNameLabel = nullptr;
    tPXLabel32* RecallAtTimeLabel = nullptr;
    tPXLabel32* DurationLabel = nullptr;
    tPXButton32* SnapScrollUpButton = nullptr;
    tPXButton32* SnapScrollDnButton = nullptr;
    tPXButton32* PrevButton = nullptr;
    tPXButton32* NextButton = nullptr;
    tPXButton32* RecallSelectedButton = nullptr;
    tPXButton32* UndoButton = nullptr;
    tPXButton32* InsertButton = nullptr;
    tPXButton32* DuplicateButton = nullptr;
    tPXButton32* UpdateButton = nullptr;
    tPXButton32* UpdateCurrentButton = nullptr;
    tPXButton32* UpdateGroupButton = nullptr;
    tPXButton32* EditRangeButton = nullptr;
    tPXButton32* AutoUpdateButton = nullptr;
    tPXButton32* LockButton = nullptr;
    tPXButton32* SkipPrevNextButton = nullptr;
    tPXButton32* GroupsButton = nullptr;
    tPXButton32* GroupOptionAllButton = nullptr;
    tPXButton32* TimerButton = nullptr;
    // On while the add-to-setlist panel is open (a setlist must be current to open it).
    tPXButton32* AddToSetlistButton = nullptr;
    // On while the setlists panel is open.
    tPXButton32* SetlistsButton = nullptr;
    // On while the notes panel or the view options panel is open.
    tPXButton32* NotesButton = nullptr;
    tPXButton32* ViewOptionsButton = nullptr;
    // The buttons the master section's switches press (not shown on the panel).
    tPXButton32* AssInsertButton = nullptr;
    tPXButton32* AssUpdateButton = nullptr;
    tPXButton32* AssUpdateGroupButton = nullptr;
    // The duration meter's level (0..255) as the running timed snapshot last set it.
    uint8_t DurationLevel = 0;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void GetValues() override;
    void FillRow(int32_t ARow) override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    bool IsSelected(int32_t ARow) override;

    // The snapshot of grid row ARow (1-based; setlist entries when a setlist is selected).
    const tConsoleSnapshot* RowSnapshot(int32_t ARow) const;
    // The panel's model read again: action, selection, labels, buttons, title and colours.
    void ReadPanel();

    // Button handlers: each runs its snapshot command.
    void ScrollButtonChange(TObject* Sender);
    void PrevNextButtonChange(TObject* Sender);
    void RecallSelectedButtonChange(TObject* Sender);
    void UndoButtonChange(TObject* Sender);
    void InsertButtonChange(TObject* Sender);
    void DuplicateButtonChange(TObject* Sender);
    void UpdateButtonChange(TObject* Sender);
    void UpdateCurrentButtonChange(TObject* Sender);
    void UpdateGroupButtonChange(TObject* Sender);
    void EditRangeButtonChange(TObject* Sender);
    void AutoUpdateButtonChange(TObject* Sender);
    void LockButtonChange(TObject* Sender);
    void SkipPrevNextButtonChange(TObject* Sender);
    void GroupsButtonChange(TObject* Sender);
    void GroupOptionAllButtonChange(TObject* Sender);
    void TimerButtonChange(TObject* Sender);
    void AddToSetlistButtonChange(TObject* Sender);
    void SetlistsButtonChange(TObject* Sender);
    void NotesButtonChange(TObject* Sender);
    void ViewOptionsButtonChange(TObject* Sender);
    void RangeConfirmButtonChange(TObject* Sender);
    void RangeCancelButtonChange(TObject* Sender);
    void CloseButtonChange(TObject* Sender);

    // As a snapshot view.
    void RepaintGrid() override { TListForm::RepaintGrid(); }
    void RepaintItem(int32_t Index) override { TListForm::RepaintItem(Index); }
    void RefreshRow(int32_t Row) override;
    int32_t TopRow() const override;
    int32_t VisibleRowCount() const override;
    void SetTopRow(int32_t Row) override;

private:
    // The shown position of the surface snapshot (-1 none) and its main-list index.
    int32_t SurfacePosition() const;
    int32_t SurfaceListIndex() const;
    bool FReading = false;
    tSubscription FPanelChanged;
    std::unique_ptr<tSnapshotTimerButton> FTimer;
    std::unique_ptr<tSnapshotDurationMeter> FMeter;
};

// The one instance (null before the first console session).
TSnapshotsForm* SnapshotsForm();
// The snapshot commands show and hide the panel through it; a console session start makes the
// instance.
void RegisterSnapshotsFormCalls();

} // namespace zx
