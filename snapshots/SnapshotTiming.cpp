#include "snapshots/SnapshotTiming.h"

#include "foundation/CommandManager.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "foundation/SessionState.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"

namespace zx {

namespace {

constexpr uint16_t SnapshotTimingS = SnapshotTimingCommandSection;

// A position of the shown list (the current setlist's entries while one is current).
tConsoleSnapshot* AtPosition(int32_t Position) { return SnapshotList().GetSnapshot(Position); }

// The times are stored with the snapshots: a change to save, in the session too unless a
// console network keeps the snapshots in step.
void MarkSnapshotsChanged() {
    SetSnapshotsModified(true);
    if (!GlobalTables().ConsoleNetworkActive) SetSessionModified(true);
}

// The open list forms refresh the snapshot's row: its list row, or its setlist row for the
// forms that show the setlist.
void RefreshSnapshotRow(const tConsoleSnapshot& Snapshot, int32_t Position) {
    const int32_t index = SnapshotList().IndexOf(&Snapshot);
    const bool setlist = SnapshotSetList().CurrentSetlist() != nullptr;
    SnapshotForms().RefreshList(nullptr, index + 1, setlist ? Position + 1 : -1);
}

void TimeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tConsoleSnapshot* s = AtPosition(Index);
    if (!s) return;
    // A time before 00:00:00:00 means nothing; only a damaged macro or peer sends one.
    if (Value < 0) {
        WriteLogLine(FormatText("Snapshot time command %u/%u refused: index %d, value %d", SnapshotTimingS, SubID, Index, Value),
                     "SnapshotTiming");
        return;
    }
    switch (SubID) {
    case stDuration:
        s->Duration = Value;
        s->MiscScope |= msTimed;
        break;
    case stRecallAt:
        s->RecallAt = Value;
        s->MiscScope |= msRecallAt;
        break;
    default:
        s->RecallAt = Value;
        break;
    }
    RefreshSnapshotRow(*s, Index);
    MarkSnapshotsChanged();
    if (Local) LinkCalls().NetBroadcastCommand(SnapshotTimingS, SubID, Index, Value);
}

void CaptureRecallTimesCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotList();
    l.RecordRecallTimes = Value < 0 ? !l.RecordRecallTimes : Value != 0;
    SnapshotForms().GetValues();
    MarkSnapshotsChanged();
    if (Local) LinkCalls().NetBroadcastCommand(SnapshotTimingS, SubID, Index, Value);
}

} // namespace

int32_t TimecodeDayUnits() { return Session().QuarterFramesPerDay; }

tRecallOffsetCheck CheckRecallOffset(const std::vector<const tConsoleSnapshot*>& Snapshots, int32_t Offset,
                                     std::vector<int32_t>* Times) {
    if (Snapshots.empty()) return tRecallOffsetCheck::NoSelection;
    const int64_t day = TimecodeDayUnits();
    std::vector<int32_t> times;
    for (const tConsoleSnapshot* s : Snapshots) {
        // A stored time may hold more than a day (or be negative from a peer): only its time
        // of day counts.
        int64_t t = day > 0 ? s->RecallAt % day : s->RecallAt;
        if (t < 0) t += day;
        t += Offset;
        if (t < 0) return tRecallOffsetCheck::BeforeDayStart;
        if (t >= day) return tRecallOffsetCheck::PastDayEnd;
        times.push_back(static_cast<int32_t>(t));
    }
    if (Times) *Times = std::move(times);
    return tRecallOffsetCheck::Valid;
}

void StoreTypedSnapshotTime(int32_t Position, bool IsDuration, int32_t Value) {
    tConsoleSnapshot* s = AtPosition(Position);
    if (!s || Value < 0) return;
    auto& time = IsDuration ? s->Duration : s->RecallAt;
    const bool changed = time != Value;
    time = Value;
    RefreshSnapshotRow(*s, Position);
    if (!changed) return;
    // A typed time is not passed to networked consoles, so no peer keeps it: the session holds
    // the only copy, networked or not.
    SetSnapshotsModified(true);
    SetSessionModified(true);
}

void RegisterSnapshotTimingCommands() {
    tCommandList& list = CommandList();
    if (list.Find(SnapshotTimingS, stDuration)) return;
    list.CreateItem(SnapshotTimingS, stDuration, "Snapshot Duration", 0, &TimeCommand, 0, 0);
    list.CreateItem(SnapshotTimingS, stRecallAt, "Recall Snapshot At", 0, &TimeCommand, 0, 0);
    list.CreateHiddenItem(SnapshotTimingS, stStoreRecallAt, "Store recall snapshot", 0, &TimeCommand, 0, 0);
    list.CreateItem(SnapshotTimingS, stCaptureRecallTimes, "Capture Snapshot Recall Time", 0, &CaptureRecallTimesCommand, 0, 1);
}

} // namespace zx
