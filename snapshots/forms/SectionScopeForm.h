#pragma once
// The section scope panel: the four surface sections' recall and auto-update scopes of one
// snapshot group (or of the snapshots of no group), as rows against the scope column pairs of
// the global scope panel. A touch sends the section scope operations.
#include <cstdint>

#include "snapshots/forms/SectionPanelForm.h"

namespace zx {

struct tSectionScopeRec;

inline constexpr uint16_t ssSectionScopePanel = 0;

class TSectionScopeForm : public TSectionPanelForm {
public:
    explicit TSectionScopeForm(TComponent* AOwner);
    ~TSectionScopeForm() override;

    // SnapshotGroupNumber 0: the snapshots of no group.
    tPXLabel32* MessageLabel = nullptr;
    tPXButton32* CopyScopeButton = nullptr;
    tPXButton32* CopyUngroupedScopeButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Points the panel at a group's four records (0: the list's own).
    void SetSectionScope(int32_t aSnapshotGroupNumber);
    void FillRow(int32_t ARow) override;

    // Rows 1..4 are sections A..D. 1 in scope, 2 out, 0 outside the grid.
    uint8_t CellState(int32_t ACol, int32_t ARow) const override;
    void SwitchCell(int32_t ACol, int32_t ARow, uint8_t ForceState) override;
    void SetCellMessage(int32_t ACol, int32_t ARow);
    // The snapshot groups panel picked the group to copy from (-1 none).
    void CopySourceSelected(int32_t FromGroupNumber);
    void CopyScopeButtonChange(TObject* Sender);
    void CopyUngroupedScopeButtonChange(TObject* Sender);
    void SectionCloseButtonChange(TObject* Sender);

protected:
    void CellTouched(int32_t ACol, int32_t ARow) override { SetCellMessage(ACol, ARow); }

private:
    // The shown section's record, read when used: a load or a group deletion replaces it.
    const tSectionScopeRec* Record(int32_t ARow) const;
};

// The open panel, null when closed.
TSectionScopeForm* SectionScopeForm();
// Below 0 toggles, 0 closes, 1 opens on the group, 2 closes when on top, else brings it to
// the front. Notify passes it on to the mirrored consoles.
void SectionScopePanelCommand(int32_t GroupNumber, int32_t Value, bool Notify);

} // namespace zx
