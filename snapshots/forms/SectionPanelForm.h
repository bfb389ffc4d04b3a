#pragma once
// What the two section panels of a snapshot group share (its relative changes and its section
// scope): four section rows against a row of columns, a touch on the corner, a heading or a
// row name switching every cell it covers to the opposite of a reference cell, and the panel
// command that opens, closes and raises the one panel of its kind.
#include <cstdint>
#include <functional>

#include "foundation/Listeners.h"
#include "ui/ListForms.h"

namespace zx {

class TSectionPanelForm : public TListForm {
public:
    TSectionPanelForm(TComponent* AOwner, int32_t AColumns);

    int32_t SnapshotGroupNumber = 0;

    void GetValues() override;
    void FillGrid() override;
    void GridTouched(int32_t X, int32_t Y) override;

    // Rows 1..4 are sections A..D. 1 set, 2 not, 0 outside the grid.
    virtual uint8_t CellState(int32_t ACol, int32_t ARow) const = 0;
    virtual void SwitchCell(int32_t ACol, int32_t ARow, uint8_t ForceState) = 0;

protected:
    // After a touch has switched its cells and the grid is filled again.
    virtual void CellTouched(int32_t /*ACol*/, int32_t /*ARow*/) {}

    const int32_t Columns;
    // Set while the panel's own command is sent: its echo needs no refill.
    bool Sending = false;

private:
    tSubscription SectionSubscription, DisplaySubscription;
};

// The panel command of a section panel: below 0 toggles, 0 closes, 1 opens on the group, 2
// closes when on top, else brings it to the front. Open is the open panel or null; Create
// makes one; Show points the panel at the group.
void SectionPanelCommand(TSectionPanelForm* Open, int32_t GroupNumber, int32_t Value, bool Notify,
                         const std::function<TSectionPanelForm*()>& Create,
                         const std::function<void(TSectionPanelForm&)>& Show);

} // namespace zx
