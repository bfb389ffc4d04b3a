/*
 * Passes each change of the snapshot list on to the registered displays and gives every display
 * the row that fits what it shows. The refresh and scroll calls go through RowFor, which picks the
 * list row or the setlist row for one display; RepaintItem makes a similar choice for item
 * indexes. Two listener lists carry the news to forms that are not displays. SetSnapshotsModified
 * stands apart and keeps the session's change flags.
 */
#include "snapshots/SnapshotForms.h"

#include <algorithm>
#include <memory>

#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// A unit reset replaces the object, so a reference from SnapshotForms() must not be kept across
// one; the new object starts with no displays or listeners.
std::unique_ptr<tSnapshotForms>& Instance() {
    static std::unique_ptr<tSnapshotForms> forms = std::make_unique<tSnapshotForms>();
    return forms;
}

bool SnapshotFormsSetlistSelected() { return SnapshotServiceCalls().SetlistSelected(); }

} // namespace

tSnapshotForms& SnapshotForms() { return *Instance(); }

void tSnapshotForms::Register(tSnapshotDisplay* Display) {
    if (Display && std::find(Displays.begin(), Displays.end(), Display) == Displays.end()) Displays.push_back(Display);
}

void tSnapshotForms::Unregister(tSnapshotDisplay* Display) { std::erase(Displays, Display); }

bool tSnapshotForms::ShowsSetlistRows(const tSnapshotDisplay& Display) {
    const auto kind = Display.DisplayKind();
    return kind == tSnapshotDisplay::dkTimingList || kind == tSnapshotDisplay::dkOverview;
}

// A setlist row of -1 falls back to the list row. With aRow 5 and aSetlistRow 2, an overview gets
// 2 while a setlist is selected, and a MIDI list gets 5.
int32_t tSnapshotForms::RowFor(const tSnapshotDisplay& Display, int32_t aRow, int32_t aSetlistRow) const {
    return ShowsSetlistRows(Display) && SnapshotFormsSetlistSelected() && aSetlistRow != -1 ? aSetlistRow : aRow;
}

void tSnapshotForms::Repaint() {
    // A display may close while another repaints: walk a copy.
    for (tSnapshotDisplay* d : std::vector(Displays)) d->RepaintGrid();
}

void tSnapshotForms::RepaintItem(int32_t anListIndex, int32_t anSetlistIndex) {
    const bool setlist = SnapshotFormsSetlistSelected();
    for (tSnapshotDisplay* d : std::vector(Displays)) {
        // A setlist display is left alone when the index is -1, as it has no row to paint for the
        // item.
        if (!ShowsSetlistRows(*d) || !setlist) d->RepaintItem(anListIndex);
        else if (anSetlistIndex != -1) d->RepaintItem(anSetlistIndex);
    }
    const tSnapshotList& L = SnapshotList();
    if (anListIndex == L.CurrentSnapshotIndex && (L.GroupOptions & 2)) CueModesRefresh.Announce();
}

void tSnapshotForms::RefreshList(const tSnapshotDisplay* Sender, int32_t aRow, int32_t aSetlistRow) {
    if (aRow == 0) AllowSelectionAligning = false;
    for (tSnapshotDisplay* d : std::vector(Displays)) {
        if (d == Sender) continue;
        const int32_t row = RowFor(*d, aRow, aSetlistRow);
        // The test is on the row chosen for this display, so one call can reload one display and
        // refresh a single row in another.
        if (row != 0) d->RefreshRow(row);
        else d->GetValues();
    }
    AllowSelectionAligning = true;
    ValuesRefreshed.Announce();
}

void tSnapshotForms::GetValues() {
    for (tSnapshotDisplay* d : std::vector(Displays)) d->GetValues();
    CueModesRefresh.Announce();
}

void tSnapshotForms::AutoScroll(int32_t aRow, int32_t aSetlistRow) {
    for (tSnapshotDisplay* d : std::vector(Displays)) {
        const int32_t row = RowFor(*d, aRow, aSetlistRow);
        switch (d->DisplayKind()) {
        case tSnapshotDisplay::dkMIDIList: d->ScrollSnapshotRow(row - 1, true); break;
        case tSnapshotDisplay::dkGroupsList: break;
        // Puts the row near the middle: row 20 with 10 visible passes 14. Row 2 passes -4, so
        // SetTopRow must cope with values below zero.
        default: d->SetTopRow(row - d->VisibleRowCount() / 2 - 1); break;
        }
    }
}

void tSnapshotForms::ManualScroll(int32_t aRow, int32_t aSetlistRow) {
    for (tSnapshotDisplay* d : std::vector(Displays)) {
        const int32_t row = RowFor(*d, aRow, aSetlistRow);
        if (d->DisplayKind() == tSnapshotDisplay::dkMIDIList) {
            d->ScrollSnapshotRow(row - 1, false);
            continue;
        }
        const int32_t top = d->TopRow();
        const int32_t visible = d->VisibleRowCount();
        // Moves only when the row is out of view. With top 11 and 10 visible, rows 11 to 20 change
        // nothing, row 8 passes 7 and row 21 passes 11.
        if (row < top) d->SetTopRow(row - 1);
        else if (row >= top + visible) d->SetTopRow(row - visible);
    }
}

void tSnapshotForms::UpdateDurationMeters(uint8_t aValue) {
    for (tSnapshotDurationMeter* m : DurationMeters) m->SetValue(aValue);
}

void tSnapshotForms::SetTimerActiveButtons(bool IsEnabled, bool IsActive) {
    for (tSnapshotTimerButton* b : TimerActiveButtons) {
        b->SetEnabled(IsEnabled);
        b->SetValue(IsEnabled && IsActive);
    }
}

void SetSnapshotsModified(bool Modified) {
    SnapshotGlobals().SnapshotsModified = Modified;
    tSessionFlags& t = SessionFlags();
    const bool mirroring = LinkCalls().ConsoleMirroring();
    // SessionChanged rises only without mirroring and falls only with it, and then only if the
    // session itself is unmodified; otherwise it keeps its value.
    if (Modified && !mirroring) t.SessionChanged = true;
    else if (!Modified && mirroring && !t.SessionModified) t.SessionChanged = false;
}

namespace {
[[maybe_unused]] const bool SnapshotFormsResetRegistered =
    RegisterUnitReset("SnapshotForms", [] { Instance() = std::make_unique<tSnapshotForms>(); });
} // namespace

} // namespace zx
