#pragma once
// "Select Snapshots to Add": a list of snapshots (another session's, as read for adding) on
// which the user picks the ones to take into a selection that belongs to the caller. The
// form owns neither the list nor the selection; the caller hears of selection changes and of
// the close through the two events.
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/ListForms.h"

namespace zx {

class tConsoleSnapshot;
class tSnapshotList;

// Rows drawn for console snapshots outside the current setlist.
inline constexpr TColor OutsideSetlistColour = 0x00808080;

class TImportSnapshotsForm : public TListForm {
public:
    TImportSnapshotsForm(TComponent* AOwner, tSnapshotList* ASnapshots, std::vector<const tConsoleSnapshot*>* ASelection);
    ~TImportSnapshotsForm() override;

    tPXButton32* AllSnapshotsButton = nullptr;     // "select all"
    tPXButton32* RangeSnapshotsButton = nullptr;   // "select range"

    // The caller's: the selection changed; the form closes.
    std::function<void()> OnSelectionChanged;
    std::function<void()> OnListClosed;

    // Shows another list with the caller's selection (both may be null: nothing shown).
    void ShowList(tSnapshotList* ASnapshots, std::vector<const tConsoleSnapshot*>* ASelection);
    tSnapshotList* Snapshots() const { return FSnapshots; }
    // Whether the row is drawn grey: a setlist is current and the console snapshot at the
    // row's position is not in it.
    bool RowOutsideSetlist(int32_t ARow) const;

    void FillRow(int32_t ARow) override;
    void SetSelectList(int32_t FirstIndex, int32_t LastIndex, bool ToNetwork, bool Include) override;
    void FormClose(TObject* Sender, TCloseAction& CloseAction) override;
    void AllSnapshotsButtonChange(TObject* Sender);
    void RangeSnapshotsButtonChange(TObject* Sender);

private:
    tSnapshotList* FSnapshots = nullptr;                       // not owned
    std::vector<const tConsoleSnapshot*>* FSelection = nullptr;   // the caller's
    // The selection taken from the caller's when a list is shown.
    void TakeSelection();
};

} // namespace zx
