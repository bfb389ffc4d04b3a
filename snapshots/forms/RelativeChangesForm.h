#pragma once
// The relative changes panel ("Maintain Relative Changes in Cue Group"): per surface section of
// one snapshot group, for which of five module kinds the group's snapshots keep their
// differences when a value changes.
#include <cstdint>

#include "snapshots/forms/SectionPanelForm.h"

namespace zx {

inline constexpr uint16_t rcRelativeChangesPanel = 0;

class TRelativeChangesForm : public TSectionPanelForm {
public:
    explicit TRelativeChangesForm(TComponent* AOwner);
    ~TRelativeChangesForm() override;

    tPXButton32* CopyScopeButton = nullptr;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void SetRelativeChanges(int32_t aSnapshotGroupNumber);
    void FillRow(int32_t ARow) override;

    // Columns 1..5, rows 1..4 (sections A..D): 1 tick, 2 cross, 0 outside.
    uint8_t CellState(int32_t ACol, int32_t ARow) const override;
    void SwitchCell(int32_t ACol, int32_t ARow, uint8_t ForceState) override;
    // The snapshot groups panel picked the group to copy from.
    void CopySourceSelected(int32_t FromGroupNumber);
    void CopyScopeButtonChange(TObject* Sender);
    void RelativeCloseButtonChange(TObject* Sender);
};

// The module types a column switches together; 0 outside 1..5.
uint32_t RelativeChangesColumnTypes(int32_t ACol);

// The open panel, null when closed.
TRelativeChangesForm* RelativeChangesForm();
// Below 0 toggles, 0 closes, 1 opens on the group, 2 closes when on top, else brings it to
// the front. Notify passes it on to the mirrored consoles.
void RelativeChangesPanelCommand(int32_t GroupNumber, int32_t Value, bool Notify);

} // namespace zx
