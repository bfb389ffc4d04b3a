// The section panels' shared grid and panel command.
#include "snapshots/forms/SectionPanelForm.h"

#include <algorithm>

#include "foundation/SessionListeners.h"
#include "platform/Exceptions.h"
#include "snapshots/SectionScope.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/forms/SnapshotGroupsForm.h"
#include "ui/WarningForms.h"

namespace zx {

namespace {
// Turns touches on a grid of four sections into SwitchCell calls and runs the open, close and
// raise logic for the panels built on it. Derived panels supply CellState and SwitchCell, and
// FillGrid draws through their FillRow. Session subscriptions refill the grid when the shown group
// changes elsewhere, except while Sending marks the panel's own command.
constexpr uint8_t SnapshotEditingArea = 5;
} // namespace

TSectionPanelForm::TSectionPanelForm(TComponent* AOwner, int32_t AColumns) : TListForm(AOwner), Columns(AColumns) {
    SectionSubscription = SubscribeSession(SectionScopeChanges, [this](int32_t Group) {
        if (!Sending && Group == SnapshotGroupNumber) GetValues();
    });
    DisplaySubscription = SubscribeSession(SnapshotDisplayChanges, [this](const tSnapshotDisplayChange& C) {
        // After a load, or a group gone: the records are read again, and a group gone shows
        // nothing.
        if (C.Kind == tSnapshotDisplayChange::RefreshAll) GetValues();
    });
}

void TSectionPanelForm::GetValues() {
    FillGrid();
    Grid->Invalidate();
}

void TSectionPanelForm::FillGrid() {
    Grid->SetRowCount(5);
    for (int32_t r = 1; r <= 4; ++r) FillRow(r);
}

void TSectionPanelForm::GridTouched(int32_t X, int32_t Y) {
    int32_t col = 0, row = 0;
    if (!Grid->MouseToCell(X, Y, col, row) || col < 0 || col >= Columns) return;
    if (!CheckLiveSecurity(nullptr, SnapshotEditingArea, nScreen)) return;
    const int32_t header = Grid->RowHeights(0);
    // The row is worked out again from the heights, replacing the one from MouseToCell. With a 32
    // pixel header and 26 pixel rows, Y = 60 gives 28 / 26 + 1 = 2. The max keeps the divisor
    // above 0.
    row = Y < header ? 0 : (Y - header) / std::max(1, Grid->DefaultRowHeight()) + 1;
    if (row == 0 && col == 0) {
        // Read once before the loop, because the loop switches the reference cell too and a later
        // reading would turn the remaining cells the other way.
        const uint8_t reference = CellState(1, 2);
        for (int32_t r = 1; r <= 4; ++r)
            for (int32_t c = 1; c < Columns; ++c) SwitchCell(c, r, reference);
    } else if (row == 0) {
        const uint8_t reference = CellState(col, 2);
        for (int32_t r = 1; r <= 4; ++r) SwitchCell(col, r, reference);
    } else if (row <= 4 && col >= 1) {
        SwitchCell(col, row, 0);
    } else if (row <= 4) {
        const uint8_t reference = CellState(1, row);
        for (int32_t c = 1; c < Columns; ++c) SwitchCell(c, row, reference);
    }
    FillGrid();
    CellTouched(col, row);
}

void SectionPanelCommand(TSectionPanelForm* Open, int32_t GroupNumber, int32_t Value, bool Notify,
                         const std::function<TSectionPanelForm*()>& Create,
                         const std::function<void(TSectionPanelForm&)>& Show) {
    if (Value < 0) Value = Open ? 0 : 1;
    // 3 is an internal value for raising; with no panel open it does nothing.
    if (Value == 2) Value = Open && Open->IsOnTop() ? 0 : 3;
    if (Value == 0) {
        if (Open) Open->Close();
    } else if (Value == 3) {
        if (Open) Open->BringToFront();
    } else {
        // A command without Notify also moves the groups panel, if open, to the group shown.
        if (!Notify)
            if (TSnapshotGroupsForm* groups = SnapshotGroupsForm(); groups && GroupNumber > 0)
                groups->SetActiveRow(GroupNumber);
        if (!Open) {
            Open = Create();
            Open->SnapshotGroupNumber = GroupNumber;
            Open->Show();
        }
        Show(*Open);
    }
}

} // namespace zx
