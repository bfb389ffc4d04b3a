#pragma once
// The add-to-setlist panel: every snapshot of the session in list order, whatever setlist is
// current; a touch appends the snapshot to the current setlist, and the snapshots already in it
// are grey. It lives only while a setlist is current.
#include <cstdint>

#include "snapshots/forms/SnapshotOverviewForm.h"

namespace zx {

inline constexpr uint16_t SetlistAddEntryCommandSection = 1790;
inline constexpr uint16_t SetlistAddEntrySubID = 0;

class TSnapshotSetlistAddEntryForm : public TSnapshotOverviewForm {
public:
    explicit TSnapshotSetlistAddEntryForm(TComponent* AOwner);
    ~TSnapshotSetlistAddEntryForm() override;

    // The list position of the snapshot last added through the panel.
    int32_t SelectedIndex = -1;

    void GetValues() override;
    void SelectRow(int32_t ACol, int32_t ARow) override;
    bool CellHighlighted(int32_t ACol, int32_t ARow) override;
    void SetCellFont(TFont& AFont, int32_t ACol, int32_t ARow) override;
    void OverviewGridDrawCell(TObject* Sender, int32_t ACol, int32_t ARow, const TRect& Rect,
                              TGridDrawState State) override;
    void CloseButtonChange(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    tDisplayKind DisplayKind() const override { return dkSetlistPicker; }

    // Whether the row's snapshot is an entry of the current setlist.
    bool InCurrentSetlist(int32_t ARow) const;
};

TSnapshotSetlistAddEntryForm* SnapshotSetlistAddEntryForm();
// 1790/0: -1 toggles, 0 closes, 1 opens when not open, 2 closes the panel on top and brings it
// to the front otherwise. ToNetwork passes the value as resolved on to the mirrored consoles.
void SetlistAddEntryPanelCommand(int32_t Index, int32_t Value, bool ToNetwork);
void RegisterSetlistAddEntryPanelCommand();

} // namespace zx
