/*
 * Stores the play from, play to and locate times of a snapshot through one handler that tells them
 * apart by sub-ID. An accepted time is written with its flags, the open lists refresh the row, the
 * snapshots are marked modified, and the command is broadcast when Local is set. An index without
 * a snapshot is dropped silently and a negative time is logged; neither changes anything.
 */
#include "snapshots/SnapshotTransport.h"

#include "foundation/CommandManager.h"
#include "foundation/LinkCalls.h"
#include "foundation/LogFile.h"
#include "snapshots/Setlists.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"

namespace zx {

namespace {

constexpr uint16_t SnapshotTransportS = SnapshotTransportCommandSection;

void TransportTimeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tConsoleSnapshot* s = SnapshotList().Snapshot(Index);
    if (!s) return;
    // A time before 00:00:00:00 means nothing; only a damaged macro or peer sends one.
    if (Value < 0) {
        WriteLogLine(FormatText("Snapshot transport command %u/%u refused: index %d, value %d", SnapshotTransportS, SubID, Index, Value),
                     "SnapshotTransport");
        return;
    }
    switch (SubID) {
    case stPlayFrom:
        s->PlayFrom = Value;
        // Sets this time's bit and clears the play bit in one step, leaving the other flags alone.
        // The cast is there because the operators work in int.
        s->MiscScope = static_cast<uint16_t>((s->MiscScope | msPlayFrom) & ~msTransportPlay);
        break;
    case stPlayTo:
        s->PlayTo = Value;
        s->MiscScope = static_cast<uint16_t>((s->MiscScope | msPlayTo) & ~msTransportPlay);
        break;
    default:
        s->LocateTo = Value;
        s->MiscScope |= msLocateTo;
        break;
    }
    // Index counts in the snapshot list, so the setlist row has to be looked up; without a current
    // setlist, or a match in it, -1 is passed as the row.
    const int32_t entry = SnapshotSetList().CurrentSetlist() ? SnapshotSetList().GetSnapshotEntryIndexFromSetlist(s) : -1;
    SnapshotForms().RefreshList(nullptr, Index + 1, entry >= 0 ? entry + 1 : -1);
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommand(SnapshotTransportS, SubID, Index, Value);
}

} // namespace

void RegisterSnapshotTransportCommands() {
    tCommandList& list = CommandList();
    if (list.Find(SnapshotTransportS, stPlayFrom)) return;
    list.CreateItem(SnapshotTransportS, stPlayFrom, "Snapshot Play From", 0, &TransportTimeCommand, 0, 0);
    list.CreateItem(SnapshotTransportS, stPlayTo, "Snapshot Play To", 0, &TransportTimeCommand, 0, 0);
    list.CreateItem(SnapshotTransportS, stLocateTo, "Snapshot Locate To", 0, &TransportTimeCommand, 0, 0);
}

} // namespace zx
