#pragma once
// The registry of the displays that show the snapshot list at the same time. Whoever changes
// the store asks the registry to repaint, refresh or scroll, and every registered display
// follows; displays that show the selected setlist get setlist rows instead of list rows.
// It also holds the duration meters and the timer buttons of a running timed snapshot.
//
// Rows are 1-based; row 0 stands for all rows. Items are 0-based list or setlist indexes.
#include <cstdint>
#include <vector>

#include "foundation/Listeners.h"

namespace zx {

// One list display of the snapshots (a list form registers itself when it opens and leaves
// when it closes).
class tSnapshotDisplay {
public:
    enum tDisplayKind : uint8_t { dkOther, dkTimingList, dkOverview, dkSetlistPicker, dkMIDIList, dkGroupsList };
    virtual ~tSnapshotDisplay() = default;
    virtual tDisplayKind DisplayKind() const { return dkOther; }
    virtual void RepaintGrid() = 0;
    virtual void RepaintItem(int32_t Index) = 0;
    virtual void RefreshRow(int32_t Row) = 0;
    virtual void GetValues() = 0;
    // The grid's first visible row (1-based) and how many rows it shows.
    virtual int32_t TopRow() const = 0;
    virtual int32_t VisibleRowCount() const = 0;
    virtual void SetTopRow(int32_t Row) = 0;
    // The MIDI list scrolls its snapshot row (0-based) with its own routine.
    virtual void ScrollSnapshotRow(int32_t /*Row*/, bool /*Centre*/) {}
};

class tSnapshotTimerButton {
public:
    virtual ~tSnapshotTimerButton() = default;
    virtual void SetEnabled(bool Enabled) = 0;
    virtual void SetValue(bool Value) = 0;
};

class tSnapshotDurationMeter {
public:
    virtual ~tSnapshotDurationMeter() = default;
    virtual void SetValue(uint8_t Value) = 0;
};

class tSnapshotForms {
public:
    // Registered by the displays themselves; not owned.
    std::vector<tSnapshotDisplay*> Displays;
    std::vector<tSnapshotTimerButton*> TimerActiveButtons;   // not owned
    std::vector<tSnapshotDurationMeter*> DurationMeters;     // not owned
    // False while a full refresh runs: displays align their selection only when it is True.
    bool AllowSelectionAligning = true;

    void Register(tSnapshotDisplay* Display);
    void Unregister(tSnapshotDisplay* Display);

    void Repaint();
    void RepaintItem(int32_t anListIndex, int32_t anSetlistIndex);
    // Every display but Sender refreshes the row (0: all of it).
    void RefreshList(const tSnapshotDisplay* Sender, int32_t aRow, int32_t aSetlistRow);
    void GetValues();
    void AutoScroll(int32_t aRow, int32_t aSetlistRow);
    void ManualScroll(int32_t aRow, int32_t aSetlistRow);
    void UpdateDurationMeters(uint8_t aValue);
    void SetTimerActiveButtons(bool IsEnabled, bool IsActive);

    // Whether the display shows the selected setlist's rows rather than the list's.
    static bool ShowsSetlistRows(const tSnapshotDisplay& Display);

    // After a refresh: the alias sub-forms, the info bar and the cue modes form read their
    // values again.
    tListenerList<> ValuesRefreshed{"SnapshotForms.ValuesRefreshed"};
    // The cue modes form, when open, reads the current snapshot's values again.
    tListenerList<> CueModesRefresh{"SnapshotForms.CueModesRefresh"};

private:
    int32_t RowFor(const tSnapshotDisplay& Display, int32_t aRow, int32_t aSetlistRow) const;
};

tSnapshotForms& SnapshotForms();

// Records that snapshot data changed since the last save, and keeps the console network's
// change marker in step.
void SetSnapshotsModified(bool Modified);

} // namespace zx
