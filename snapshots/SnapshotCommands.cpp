// The commands of main ID 1800. Each handler checks the index it is given (macros, the network
// and the bridge send any number), changes the store through its operations, passes itself on
// to the networked consoles when it ran here, and reports to the bridge.
#include "snapshots/SnapshotCommands.h"

#include <cmath>
#include <cstring>

#include "foundation/ViewsChanged.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ConsoleRouting.h"
#include "foundation/Globals_Names.h"
#include "foundation/LinkCalls.h"
#include "foundation/RTControls.h"
#include "foundation/ExternalCalls.h"
#include "foundation/Globals_Models.h"
#include "foundation/SurfaceCalls.h"
#include "modules/CRModule.h"
#include "modules/ModuleMachinery.h"
#include "foundation/AutomationServices.h"
#include "foundation/LogFile.h"
#include "platform/Exceptions.h"
#include "snapshots/Aliases.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/Setlists.h"
#include "snapshots/BridgeCalls.h"
#include "snapshots/MixEditor.h"
#include "snapshots/MIDIcontrol.h"
#include "snapshots/PresetCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotEngineCalls.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotNotes.h"
#include "snapshots/SnapshotViewOptions.h"
#include "snapshots/SnapshotRelays.h"
#include "snapshots/SnapshotCrossfades.h"
#include "snapshots/SnapshotTiming.h"
#include "snapshots/SnapshotTransport.h"
#include "snapshots/SnapshotPanelCalls.h"
#include "snapshots/SnapshotsPanel.h"

namespace zx {

namespace {

// Every command here is registered, broadcast and reported to the bridge under this main ID.
// AnswerNotes has a parameter of the same name, which hides the constant inside that function.
constexpr uint16_t S = SnapshotCommandSection;
// The event kind of a recorded snapshot recall.
constexpr uint8_t SnapshotEventFlags = 16;

tSnapshotList& SnapshotCommandsL() { return SnapshotList(); }
tSnapshotSetList& Setlists() { return SnapshotSetList(); }
bool SetlistSelected() { return Setlists().CurrentSetlist() != nullptr; }

// A position of the shown list (the selected setlist's entries, else the snapshot list) as a
// snapshot-list position; -1 when there is none.
int32_t MainIndex(int32_t Index) {
    // With no setlist selected the position is already a snapshot-list position, so the lookup
    // serves only to turn a number outside the list into -1.
    if (!SetlistSelected()) return SnapshotCommandsL().Snapshot(Index) ? Index : -1;
    // A setlist entry leads to the snapshot itself, and the snapshot to its place in the list: if
    // entry 0 is the snapshot at list position 7, the result is 7. Callers must not mix the two
    // kinds of position.
    const tConsoleSnapshot* s = Setlists().GetSnapshotEntryFromSetlist(Index);
    return s ? SnapshotCommandsL().IndexOf(s) : -1;
}

// Only a command that ran here is sent on. One that arrived from another console has Local false,
// which keeps it from being passed round again.
void Forward(uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    if (Local) LinkCalls().NetBroadcastCommand(S, SubID, Index, Value);
}

// The standard tail of a list change: the surface and current snapshot of the shown list.
void NotifyPositions() {
    // The two notifications carry their position in different arguments: the surface snapshot in
    // Index, the current snapshot in Value. Both are sent together because adding or removing a
    // row can shift either one.
    SendSnapshotNotification(scSurfaceSnapshot, SnapshotCommandsL().GetSurfaceSnapshotIndex(), 0);
    SendSnapshotNotification(scCurrentSnapshot, 0, SnapshotCommandsL().GetCurrentSnapshotIndex());
}

void RefreshViews() { SnapshotForms().GetValues(); }

// The matrix inputs form shows recalled values that no controller change reports to it.
void RefreshMatrixInputsForm() {
    tPresetViewChange c;
    c.View = tPresetViewChange::MatrixInputsForm;
    PresetViewChanges().Announce(c);
}

// A negative value flips the present state, 0 switches off and any other value switches on: -1
// while on gives off, 5 gives on. Handlers pass their raw Value here, so macros can toggle.
bool Toggled(int32_t Value, bool Now) { return Value < 0 ? !Now : Value != 0; }

// ---- Panel ----

void PanelCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // Visible takes what the panel call returns, which need not equal the requested Value.
    SnapshotCommandsL().Visible = SnapshotPanelCalls().ShowSnapshotsPanel(Value);
    if (Local) LinkCalls().NetBroadcastMirrorCommand(S, SubID, Index, false, Value);
    ViewsChanged() = true;
}

// ---- New snapshots ----

tSnapshotCreationRecord CreationRecord(int32_t Number) {
    // The number fills the first four bytes, lowest byte first, and the rest stays zero. 1250 (hex
    // 04E2) becomes E2 04 00 00, and -1 becomes four FF bytes, which CreateFromRecord reads back
    // as -1, its request for the next free number.
    tSnapshotCreationRecord r{};
    const uint32_t n = static_cast<uint32_t>(Number);
    for (int i = 0; i < 4; ++i) r[i] = static_cast<uint8_t>(n >> (8 * i));
    return r;
}

// All four creation commands end here. The given index is resolved to a snapshot-list position,
// the snapshot is made, the surface, current and duration positions are adjusted to the longer
// list, and only then are the views, the other consoles and the bridge told.
void CreateFromRecord(uint16_t SubID, int32_t Index, tSnapshotCreationRecord Record, bool Local) {
    tSnapshotList& l = SnapshotCommandsL();
    const bool insert = SubID == scInsertNewSnapshotData;
    int32_t position = Index;
    // An insert ignores both the index and the record it was given: it goes right after the
    // surface snapshot and asks for the next free number. With no surface snapshot (-1) the
    // position becomes 0.
    if (insert) {
        position = l.SurfaceSnapshotIndex + 1;
        Record = CreationRecord(-1);
    }
    if (position < 0) return;
    // With a setlist selected, position counts its entries, but the snapshot is created in the
    // main list. It goes right after the snapshot of the preceding entry: position 3 looks at
    // entry 2, and if that stands at list position 7 the new one gets 8. A position outside 1 to
    // the entry count falls back to the place after the current snapshot.
    if (tSetlistRec* r = Setlists().CurrentSetlist()) {
        const int32_t entries = r->snapshotIndexList->Count();
        if (position >= 1 && position <= entries)
            position = l.IndexOf(r->snapshotIndexList->SetlistEntryRec(position - 1)) + 1;
        else
            position = l.CurrentSnapshotIndex >= 0 ? l.CurrentSnapshotIndex + 1 : l.Count() - 1;
        // With no current snapshot and an empty list the fallback above gives 0 - 1 = -1, which is
        // raised to the first position here.
        if (position < 0) position = 0;
    }
    // A position past the end means append, so a sender may pass any large number.
    if (position > l.Count()) position = l.Count();
    TSnapshotDetail detail;
    // This is the reverse of CreationRecord. The top byte is widened to unsigned before the shift
    // by 24, because a byte of 128 or more would not fit a signed 32-bit result.
    detail.value = static_cast<int32_t>(Record[0] | Record[1] << 8 | Record[2] << 16 |
                                        static_cast<uint32_t>(Record[3]) << 24);
    std::copy(Record.begin() + 4, Record.end(), detail.cueID.begin());
    // The number is remembered before creation because it also decides below whether the new
    // snapshot becomes the current one.
    const bool nextFree = detail.value == -1;
    l.CreateSnapshot(position, detail);
    l.SurfaceSnapshotIndex = position;
    // A snapshot made with the next free number becomes current. One made with a given number does
    // not, so if it went in at or before the current one, the current position moves down by one:
    // current 5 with a new snapshot at 3 becomes 6.
    if (nextFree) l.CurrentSnapshotIndex = position;
    else if (l.SurfaceSnapshotIndex <= l.CurrentSnapshotIndex) ++l.CurrentSnapshotIndex;
    // The snapshot whose duration is being counted is tracked by position too, and shifts in the
    // same way.
    if (l.DurationSnapshotIndex >= position) ++l.DurationSnapshotIndex;
    // The new snapshot also joins the selected setlist, beside the selected entry. The entry is
    // added by main-list position, so the snapshot has to exist already.
    if (SetlistSelected()) {
        Setlists().AddSnapshotEntry(Setlists().GetSelectedSnapshotIndexFromSetlist(), position);
        Setlists().UpdateSetlistIndexes();
    }
    RefreshViews();
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Scroll, position);
    SnapshotsPanel().UpdateSurfaceDisplays();
    if (l.Count() == 1) SnapshotsPanel().UpdateSurfaceLeds(-1);
    SetSnapshotsModified(true);
    // Index goes out as it was given, not as the resolved list position. For an insert the record
    // sent is the replaced one, with number -1.
    if (Local) LinkCalls().NetBroadcastCommandData(S, SubID, Index, Record);
    SendSnapshotNotification(scNewSnapshot, Index, 0);
    NotifyPositions();
}

void NewCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // The plain forms are turned into the record forms, so there is one creation path. As a result
    // the other consoles receive the record command, not the one that came in.
    CreateFromRecord(SubID == scInsertNewSnapshot ? scInsertNewSnapshotData : scNewSnapshotData, Index,
                     CreationRecord(Value), Local);
}

// The record arrives as the command's data: exactly 20 bytes, or nothing is made.
void NewDataCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Data, bool Local) {
    tSnapshotCreationRecord r{};
    // The copy below always reads a full record, so a shorter string would be read past its end.
    // The refusal is logged because the sender gets no other sign of it.
    if (Data.size() != r.size()) {
        WriteLogLine(FormatText("Snapshot command %d refused: creation record of %d bytes", SubID,
                           static_cast<int>(Data.size())));
        return;
    }
    std::memcpy(r.data(), Data.data(), r.size());
    CreateFromRecord(SubID, Index, r, Local);
}

// ---- Surface snapshot ----

void ChangeSurfaceSnapshotCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // Index is a position of the shown list. An unknown one stops here, before anything is
    // repainted or broadcast.
    if (MainIndex(Index) < 0) return;
    tSnapshotList& l = SnapshotCommandsL();
    // The old row is announced before the change, while its position is still known; afterwards it
    // would keep its highlight.
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, l.SurfaceSnapshotIndex);
    // A value other than 0 also marks the snapshot as current, without recalling it. The setlist
    // record keeps the entry position and the snapshot list keeps the main-list position, so both
    // have to be set.
    if (Value != 0) {
        AnnounceSnapshotDisplay(tSnapshotDisplayChange::Repaint, l.CurrentSnapshotIndex);
        if (tSetlistRec* r = Setlists().CurrentSetlist()) r->CurrentSnapshotIndex = Index;
        l.CurrentSnapshotIndex = MainIndex(Index);
    }
    ChangeSurfaceSnapshot(Index);
    SnapshotsPanel().UpdateSurfaceDisplays();
    if (SnapshotSettings().PluginRackIntegration) ExternalCalls().HighlightPluginRackSnapshot(l.SurfaceSnapshotIndex);
    if (Local) LinkCalls().NetBroadcastMirrorCommand(S, SubID, Index, false, Value);
    SendSnapshotNotification(SubID, Index, Value);
}

// ---- Fire ----

void TimerCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local);

// Every recall by position, number, name or selection, and each previous/next step, ends here.
// Index is a position of the shown list; index is the same snapshot in the main list, which the
// store works with. A position without a snapshot does nothing at all, so callers may pass -1.
void Fire(int32_t Index, int32_t Value, bool Local, uint16_t SubID) {
    tSnapshotList& l = SnapshotCommandsL();
    const int32_t index = MainIndex(Index);
    if (index < 0) return;
    // The motors travel to the recalled values: their moves are not the operator's.
    if (!SnapshotSettings().FaderResponseFast)
        for (int32_t n = 0; n <= Globals().SurfaceCount; ++n) SurfaceCalls().DisableFaderInput(n);
    // Recall mode is raised before any value is recalled and is not lowered in this function:
    // EndRecallCommand sets it back to 0.
    SnapshotEngineCalls().SetRecallMode(1);
    SendDeferredEngineMessages(true);
    // The undo snapshot has to be stored before the recall, which overwrites the very state that
    // undo brings back.
    l.StoreUndoSnapshot(index);
    l.RecallSnapshot(index);
    SnapshotsPanel().UpdateSurfaceDisplays();
    // While the snapshot lane records, the recall becomes an event at the time it happened.
    if (Value == 0 && l.CurrentAutoMode > 3)
        if (tRTControl* lane = EventsList().SnapshotAutomationControl()) {
            // Only a recall with Value 0 is recorded, so a sender can fire a snapshot without
            // leaving an event by passing another value. The event holds the snapshot's Number as
            // well as the snapshot itself.
            EventsList().CreateEvent(TransportState().Timecode.load(), lane, static_cast<float>(l.Items(index)->Number),
                                     SnapshotEventFlags, false, l.Items(index));
            RepaintTimeline();
        }
    RefreshMatrixInputsForm();
    Forward(SubID, Index, Value, Local);
    OfferReturnToAudio();
    const int32_t current = l.GetCurrentSnapshotIndex();
    SendSnapshotNotification(RecallSnapshotItem, current, 0);
    // The snapshot is looked up by its main-list position, while the position sent with its name
    // is the one in the shown list. With a setlist selected the two can differ.
    if (const tConsoleSnapshot* s = l.Snapshot(l.CurrentSnapshotIndex))
        SendSnapshotNotification(scFireSnapshotName, current, 0, s->Name.str());
    NotifyPositions();
}

// Sub ID 200 recalls the given position directly; 232 steps back and 233 steps forward. A step is
// first resolved to a definite target, which is then fired as an ordinary recall.
void SnapshotCommandsFireCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    if (SubID == RecallSnapshotItem) return Fire(Index, Value, Local, SubID);
    const int32_t step = SubID == 232 ? -1 : 1;
    tSnapshotList& l = SnapshotCommandsL();
    int32_t target = -1;
    if (SetlistSelected()) {
        // In a setlist the step does not start from Index; the setlist finds the target itself. It
        // answers with a main-list position, which is turned back into an entry position because
        // Fire expects one from the shown list.
        target = Setlists().GetRecallSnapshotIndexInMainList(step);
        if (target >= 0) target = Setlists().GetSnapshotEntryIndexFromSetlist(l.Snapshot(target));
    } else if (l.Snapshot(Index)) {
        // Without a setlist the step starts from the Index given, not from the current snapshot.
        // Snapshots marked SkipPrevNext are passed over: from 4 going forward, with 5 marked, the
        // target is 6. Running off either end leaves no target.
        target = Index + step;
        while (l.Snapshot(target) && l.Snapshot(target)->SkipPrevNext) target += step;
        if (!l.Snapshot(target)) target = -1;
    }
    // With nothing to step to, no snapshot is recalled, but the snapshot timer is stopped (Value
    // 0), so a pending timed step is cancelled.
    if (target < 0) {
        TimerCommand(Sender, scTimerActive, l.CurrentSnapshotIndex, 0, true);
        return;
    }
    // The step goes out as a recall of the found position, so the other consoles do not repeat the
    // search with their own starting point.
    Fire(target, Value, Local, RecallSnapshotItem);
}

void FireByNumberCommand(tCommandList*, uint16_t, int32_t, int32_t Value, bool Local) {
    // The limit is checked before the multiplication, which an arbitrary number from a macro could
    // otherwise overflow.
    if (Value < 0 || Value > 9999) return;
    // Value is a whole number, while Number is stored in hundredths: 12 looks for 1200.
    int32_t position = SnapshotCommandsL().FindSnapshotIndex(Value * 100, 1);
    if (position < 0) return;
    if (SetlistSelected()) {
        // While a setlist is selected, a snapshot that is not one of its entries is not fired,
        // even though the main list has it.
        position = Setlists().GetSnapshotEntryIndexFromSetlist(SnapshotCommandsL().Snapshot(position));
        if (position < 0) return;
    }
    Fire(position, 0, Local, RecallSnapshotItem);
}

void FireSelectedCommand(tCommandList*, uint16_t, int32_t, int32_t, bool Local) {
    // With no surface snapshot the position is -1, which Fire ignores.
    Fire(SnapshotCommandsL().GetSurfaceSnapshotIndex(), 0, Local, RecallSnapshotItem);
}

void FireByNameCommand(tCommandList*, uint16_t, int32_t, const std::string& Text, bool Local) {
    const int32_t count = SetlistSelected() ? Setlists().GetSnapshotCountFromSetlist() : SnapshotCommandsL().Count();
    for (int32_t i = 0; i < count; ++i) {
        const tConsoleSnapshot* s = SetlistSelected() ? Setlists().GetSnapshotEntryFromSetlist(i) : SnapshotCommandsL().Snapshot(i);
        // The comparison is exact, including upper and lower case, and the first match in the
        // order of the shown list wins when names repeat. Other consoles are sent the position
        // found, not the name.
        if (s && s->Name.str() == Text) return Fire(i, 0, Local, RecallSnapshotItem);
    }
}

// Undo is a recall as well, so it raises the recall mode just as Fire does before any value moves.
// The current position is read only after the undo, since that is the snapshot the panel has to
// scroll to.
void UndoCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotCommandsL();
    SnapshotEngineCalls().SetRecallMode(1);
    l.RecallUndoSnapshot();
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Scroll, l.CurrentSnapshotIndex);
    if (SetlistSelected()) Setlists().UpdateSetlistIndexes();
    RefreshViews();
    RefreshMatrixInputsForm();
    Forward(SubID, Index, Value, Local);
    SendSnapshotNotification(SubID, Index, l.GetCurrentSnapshotIndex());
    NotifyPositions();
}

// ---- Update, renumber, rename ----

void UpdateCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotCommandsL();
    // Only 204 uses the position it is given. 203 and 161 work on the current snapshot, whatever
    // Index says.
    const int32_t index = SubID == 204 ? MainIndex(Index) : l.CurrentSnapshotIndex;
    const tConsoleSnapshot* s = l.Snapshot(index);
    // A locked snapshot is left as it is, and nothing is forwarded or reported for it.
    if (!s || (s->MiscScope & msLocked)) return;
    if (SubID == 161) {
        l.UpdateSnapshotGroup(index);
        if ((l.GroupOptions & 2) && Console()) ClearSnapshotGroupFaderOffsets(*Console());
    } else {
        l.UpdateSnapshot(index);
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, index);
    SetSnapshotsModified(true);
    Forward(SubID, Index, Value, Local);
    SendSnapshotNotification(SubID, Index, Value);
}

void PluginUpdateCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    const int32_t current = SnapshotCommandsL().CurrentSnapshotIndex;
    const tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(current);
    // Without a current snapshot the command is not forwarded either.
    if (!s) return;
    // 212 stores the plug-in host's snapshot; the cue engine's update (215) needs its library.
    if (SubID == 212 && SnapshotSettings().PluginRackIntegration)
        ExternalCalls().StorePluginRackSnapshot(current, s->Name.str());
    Forward(SubID, Index, Value, Local);
}

// The plug-in host names its snapshot as ours.
void RenamePluginRackSnapshot(int32_t Index, const tConsoleSnapshot& Snapshot) {
    if (SnapshotSettings().PluginRackIntegration) ExternalCalls().RenamePluginRackSnapshot(Index, Snapshot.Name.str());
}

void RenumberCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // Index is a snapshot-list position here, even while a setlist is selected; the rename command
    // below translates its index through MainIndex instead.
    tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(Index);
    if (!s || Value < 0 || Value > 99999) return;
    // Value is stored unchanged, already in hundredths: 1250 here is the number 12.50, whereas
    // FireByNumberCommand multiplies by 100 first. A number already used by another snapshot is
    // accepted.
    s->Number = Value;
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, Index);
    RenamePluginRackSnapshot(Index, *s);
    RepaintTimeline();
    SetSnapshotsModified(true);
    Forward(SubID, Index, Value, Local);
    SendSnapshotNotification(SubID, Index, Value);
}

void SnapshotCommandsRenameCommand(tCommandList*, uint16_t SubID, int32_t Index, const std::string& Text, bool Local) {
    const int32_t index = MainIndex(Index);
    tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(index);
    if (!s) return;
    // A name is kept to at most 31 characters. The plug-in host and the bridge are given this
    // shortened name, while the networked consoles are sent the whole text.
    s->Name = Text.substr(0, 31);
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, index);
    RenamePluginRackSnapshot(index, *s);
    RepaintTimeline();
    SetSnapshotsModified(true);
    if (Local) LinkCalls().NetBroadcastCommandText(S, SubID, Index, Text);
    SendSnapshotNotification(SubID, Index, 0, s->Name.str());
}

// ---- Delete and move ----

void SetlistRemoveEntryCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // Only the entry leaves the setlist; the snapshot stays in the main list, and its lock is not
    // consulted. With no setlist selected, or no such entry, nothing happens.
    tSetlistRec* r = Setlists().CurrentSetlist();
    if (!r || !r->snapshotIndexList->SetlistEntryRec(Index)) return;
    Setlists().RemoveSnapshotEntry(Index);
    RefreshViews();
    Forward(SubID, Index, Value, Local);
    if (r->snapshotIndexList->Count() == 0) SnapshotsPanel().UpdateSurfaceLeds(-1);
    // This is reported as a deleted snapshot because the bridge follows the shown list, where a
    // removed entry is a row that has gone.
    SendSnapshotNotification(scDeleteSnapshot, Index, Value);
    NotifyPositions();
}

void SnapshotCommandsDeleteCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // While a setlist is shown, deleting means taking the entry out of it. The snapshot itself can
    // be deleted only with the whole list shown.
    if (SetlistSelected()) return SetlistRemoveEntryCommand(Sender, SubID, Index, Value, Local);
    tSnapshotList& l = SnapshotCommandsL();
    const tConsoleSnapshot* s = l.Snapshot(Index);
    if (!s || (s->MiscScope & msLocked)) return;
    // The timer belongs to the current snapshot, so it is stopped along with it. This is checked
    // before the deletion, while CurrentSnapshotIndex still refers to the list as Index does.
    if (Index == l.CurrentSnapshotIndex) {
        l.CurrentDuration = 0;
        l.SnapshotNextTime = -1;
    }
    // The events are found through the snapshot itself, so they have to go before it is deleted; s
    // must not be used after DeleteSnapshot.
    if (!SnapshotSettings().NoTimecodeAutomation) EventsList().DeleteSnapshotEvents(s);
    RepaintTimeline();
    l.DeleteSnapshot(Index);
    RefreshViews();
    SnapshotsPanel().UpdateSurfaceDisplays();
    SetSnapshotsModified(true);
    Forward(SubID, Index, Value, Local);
    if (!Local) {
        // The console that deleted it told its own plug-in host and cue engine.
        const tSnapshotSettings& g = SnapshotSettings();
        if (g.PluginRackIntegration) ExternalCalls().DeletePluginRackSnapshot(Index);
        if (g.TransformEngineSnapshotControl) ExternalCalls().DeleteTransformEngineCue(Index);
    }
    if (l.Count() == 0) SnapshotsPanel().UpdateSurfaceLeds(-1);
    SendSnapshotNotification(SubID, Index, Value);
    NotifyPositions();
}

void SnapshotCommandsMoveCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    if (tSetlistRec* r = Setlists().CurrentSetlist()) {
        const int32_t n = r->snapshotIndexList->Count();
        // In a setlist both places must be existing entries: with 4 entries, 0 to 3 are accepted
        // for either.
        if (Index < 0 || Index >= n || Value < 0 || Value >= n) return;
        Setlists().MoveSnapshotEntry(Index, Value);
    } else {
        // In the main list only the source must exist. The target is limited to the command's own
        // range, and a place past the end is left to MoveSnapshot.
        if (!SnapshotCommandsL().Snapshot(Index) || Value < 0 || Value > 9999) return;
        SnapshotCommandsL().MoveSnapshot(Index, Value);
    }
    RefreshViews();
    SetSnapshotsModified(true);
    Forward(SubID, Index, Value, Local);
    SendSnapshotNotification(SubID, Index, Value);
    SendSnapshotNotification(scCurrentSnapshot, 0, SnapshotCommandsL().GetCurrentSnapshotIndex());
}

// ---- Switches of the list ----

void AutoUpdateCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotGlobals& g = SnapshotGlobals();
    // Auto update counts as on while it is either requested or running, so a toggle in either
    // state switches it off.
    const bool on = Value < 0 ? !(g.SnapshotAutoUpdateRequest || g.SnapshotAutoUpdate) : Value != 0;
    // Switching on only records the request and leaves the running flag alone. Switching off
    // clears both at once.
    g.SnapshotAutoUpdateRequest = on;
    if (!on) g.SnapshotAutoUpdate = false;
    RefreshViews();
    SetSessionModified(true);
    Forward(SubID, Index, Value, Local);
    SendSnapshotNotification(SubID, Index, Value);
}

// These switches belong to the session, not to a snapshot, so the session is marked as modified.
// Sub IDs that have a flag of their own pick it in the switch, and the shared code below applies
// the value.
void SafeFlagCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotCommandsL();
    bool* flag = nullptr;
    switch (SubID) {
    case 158: flag = &l.MIDIsafe; break;
    case 159: flag = &l.RelaySafe; break;
    case 160: flag = &l.WavesSafe; break;
    case 170: flag = &l.KlangPositionsSafe; break;
    case 171: flag = &l.FourierSafe; break;
    default: break;
    }
    if (flag) {
        *flag = Toggled(Value, *flag);
    } else {
        // 191 has no flag of its own and is kept as the bit of value 4 in AutoUpdateOptions; the
        // other bits there are preserved.
        const bool on = Toggled(Value, (l.AutoUpdateOptions & 4) != 0);
        l.AutoUpdateOptions = static_cast<uint8_t>(on ? l.AutoUpdateOptions | 4 : l.AutoUpdateOptions & ~4);
    }
    SetSessionModified(true);
    Forward(SubID, Index, Value, Local);
}

// Bits that setting a transport bit clears.
uint16_t ExcludedBy(uint16_t Bit) {
    // Play from and play to may stand together, but neither goes with stop or play, and stop and
    // play exclude each other. Setting stop on a snapshot with both play from and play to
    // therefore clears both.
    switch (Bit) {
    case msPlayFrom:
    case msPlayTo: return msTransportStop | msTransportPlay;
    case msTransportStop: return msPlayFrom | msPlayTo | msTransportPlay;
    case msTransportPlay: return msPlayFrom | msPlayTo | msTransportStop;
    default: return 0;
    }
}

// Changes one property of one snapshot, with Index as a snapshot-list position. Each branch only
// edits the field; the shared tail repaints the row, marks the snapshots as modified and forwards
// the command.
void SnapshotItemCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(Index);
    if (!s) return;
    if (SubID >= 100 && SubID <= 114) {
        // The sub ID gives the bit: 103 is bit 3, value 8. A new scope command in this range must
        // therefore match the layout of MiscScope.
        const uint16_t bit = static_cast<uint16_t>(1u << (SubID - 100));
        // For these scopes the edit undo is stored first, while MiscScope still has its old value.
        if (bit & (msLayout | msControlGroups | msGangs | msPluginRacks | msTransformEngine))
            SnapshotsPanel().StoreEditUndoSnapshots();
        const bool on = Toggled(Value, (s->MiscScope & bit) != 0);
        // Setting a bit also clears the ones it excludes; clearing removes just the bit itself and
        // brings nothing back.
        s->MiscScope = static_cast<uint16_t>(on ? (s->MiscScope | bit) & ~ExcludedBy(bit) : s->MiscScope & ~bit);
    } else if (SubID == 181) {
        const bool on = Toggled(Value, (s->MiscScope & msRecallAt) != 0);
        s->MiscScope = static_cast<uint16_t>(on ? s->MiscScope | msRecallAt : s->MiscScope & ~msRecallAt);
    } else if (SubID == 162) {
        // The group number is a single byte, so anything larger would wrap round. A refused value
        // leaves before the tail, and nothing is marked or forwarded.
        if (Value < 0 || Value > 255) return;
        s->GroupNumber = static_cast<uint8_t>(Value);
    } else if (SubID == 186) {
        s->SkipPrevNext = Toggled(Value, s->SkipPrevNext);
    }
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, Index);
    SetSnapshotsModified(true);
    Forward(SubID, Index, Value, Local);
}

void OptionCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotCommandsL();
    // Changes one bit and keeps the others: with Bits 5, Bit 2 and Value 0 the result is 1. A
    // negative Value flips only that bit.
    const auto setBit = [&](uint8_t& Bits, int32_t Bit) {
        const uint8_t b = static_cast<uint8_t>(1u << Bit);
        Bits = static_cast<uint8_t>(Toggled(Value, (Bits & b) != 0) ? Bits | b : Bits & ~b);
    };
    switch (SubID) {
    case 130:
        // For 130 the index is the number of the bit, and the options are one byte wide.
        if (Index < 0 || Index > 7) return;
        setBit(l.RippleDownOptions, Index);
        break;
    case 163: setBit(l.GroupOptions, 0); break;
    case 165: setBit(l.GroupOptions, 2); break;
    case 234: l.MIDIcontrol = Toggled(Value, l.MIDIcontrol); break;
    case 235: l.MIDIoutput = Toggled(Value, l.MIDIoutput); break;
    // Leaving here keeps a sub ID without an option from marking the session as modified.
    default: return;
    }
    if (SubID == 163) SnapshotForms().Repaint();
    // The MIDI forms show these options on their buttons.
    if (SubID == 234 || SubID == 235 || (SubID == 130 && Index == 1)) MIDIOptionsChanged().Announce();
    SetSessionModified(true);
    Forward(SubID, Index, Value, Local);
}

void FramesOrDecimalCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    bool& flag = SnapshotSettings().TimecodeDisplayDecimal;
    const bool on = Toggled(Value, flag);
    // An unchanged setting ends here, without redrawing or forwarding.
    if (on == flag) return;
    flag = on;
    SnapshotsPanel().UpdateSurfaceDisplays();
    RefreshViews();
    Forward(SubID, Index, Value, Local);
}

// Starts the countdown of the current snapshot, or stops it with Value 0. Index is not used. The
// step commands also call this to stop the timer when they find no target.
void TimerCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotList& l = SnapshotCommandsL();
    if (Value != 0) {
        const tConsoleSnapshot* s = l.Snapshot(l.CurrentSnapshotIndex);
        // Only a timed snapshot with a duration above 0 starts the countdown. For any other the
        // timer values stay as they were, though the command is still forwarded.
        if (s && (s->MiscScope & msTimed) && s->Duration > 0) {
            const int32_t rate = Session().FramesPerSecond > 0 ? Session().FramesPerSecond : 25;
            // The duration is scaled by 25 / rate and rounded: 300 at a rate of 30 gives 250. The
            // fallback of 25 keeps a session without a rate from dividing by zero and leaves the
            // duration unscaled.
            l.CurrentDuration = static_cast<int32_t>(std::lround(s->Duration * 25.0 / rate));
            // The next step is due at an absolute timecode: at 1000 with a duration of 250 it is
            // 1250. -1 means that none is pending.
            l.SnapshotNextTime = TransportState().Timecode.load() + l.CurrentDuration;
        }
    } else {
        l.CurrentDuration = 0;
        l.SnapshotNextTime = -1;
    }
    RefreshViews();
    Forward(SubID, Index, Value, Local);
}

// ---- Range edit ----

void RangeEditCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    if (Value < 0 || Value > 2) return;
    tSnapshotsPanel& panel = SnapshotsPanel();
    // The panel can tell during the edit whether the command came from another console. The flag
    // is cleared straight afterwards so that later edits on this console are not taken for remote
    // ones.
    panel.RemoteCommand = !Local;
    panel.EditRange(Value);
    panel.RemoteCommand = false;
    Forward(SubID, Index, Value, Local);
}

void SelectionCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    const int32_t count = SetlistSelected() ? Setlists().GetSnapshotCountFromSetlist() : SnapshotCommandsL().Count();
    // Index is the first and Value the last position of the selection, both in the shown list.
    // With 5 rows, 0 to 4 is accepted, while 3 to 2 and 2 to 5 are refused.
    if (Index < 0 || Value < Index || Value >= count) return;
    // The last argument separates the two commands: true for include (210), false for exclude
    // (209).
    SnapshotsPanel().SetSelectList(Index, Value, SubID == 210);
    Forward(SubID, Index, Value, Local);
}

void CancelCrossfadeCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    RTControls().AutoNulls.CancelCrossfade();
    Forward(SubID, Index, Value, Local);
}

// ---- Queries ----

void PutWord(std::vector<uint8_t>& b, int32_t v) {
    // The highest byte goes first, the opposite of CreationRecord: 1250 becomes 00 00 04 E2. The
    // unsigned copy keeps the shifts well defined for negative values such as -1.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// A text, NUL-terminated and padded with NULs to a multiple of 4 bytes.
void PutText(std::vector<uint8_t>& b, const std::string& t) {
    // The padding is measured on the whole block, so the block must already be a multiple of 4
    // long, which PutWord preserves. "Verse" takes 5 + 1 bytes and is padded to 8; "Solo" takes 4
    // + 1 and also becomes 8.
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    while (b.size() % 4) b.push_back(0);
}

// Tags has to describe Block in order, one letter for each word or text put into it, because
// nothing here compares the two. With the bridge not loaded or not enabled the answer is dropped.
void Answer(uint16_t SubID, const std::string& Tags, const std::vector<uint8_t>& Block) {
    tBridgeCalls& bridge = BridgeCalls();
    if (!bridge.BridgeLoaded() || !bridge.BridgeEnabled()) return;
    tControlID record;
    record.SetIDlo(SubID);
    record.SetIDhi(S);
    bridge.WriteConsoleOSCCommand(record, S, 0, Tags, Block);
}

void AnswerName(int32_t Position) {
    const int32_t index = MainIndex(Position);
    const tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(index);
    if (!s) return;
    std::vector<uint8_t> b;
    // The answer carries the position as it was asked for, in the shown list, not the main-list
    // position used for the lookup.
    PutWord(b, Position);
    PutWord(b, s->Number);
    PutWord(b, s->IsGrouped() ? 1 : 0);
    PutText(b, s->Name.str());
    Answer(scName, "iiis", b);
}

void AnswerNotes(int32_t Position, const tConsoleSnapshot& S) {
    std::vector<uint8_t> b;
    PutWord(b, Position);
    // Style and size share one word, style in the upper 16 bits: style 1 with size 12 gives 65548.
    // The size has to stay below 65536 or it would spill into the style.
    PutWord(b, S.NotesFontStyle * 65536 + S.NotesFontSize);
    PutWord(b, static_cast<int32_t>(S.NotesFontColour));
    PutWord(b, static_cast<int32_t>(S.NotesColour));
    PutText(b, S.Notes);
    Answer(scNotes, "iiiis", b);
}

// Queries change nothing and are not forwarded to the other consoles. Those about a single
// snapshot take its shown position from Value; Index is not used. The count goes out as an
// ordinary notification, the others as typed answers.
void QueryCommand(tCommandList*, uint16_t SubID, int32_t, int32_t Value, bool) {
    const int32_t count = SetlistSelected() ? Setlists().GetSnapshotCountFromSetlist() : SnapshotCommandsL().Count();
    switch (SubID) {
    case 11:
    case 12: SendSnapshotNotification(scCount, 0, count); break;
    case 21:
    case 22: AnswerName(Value); break;
    case 15:
        for (int32_t i = 0; i < count; ++i) AnswerName(i);
        break;
    case 52:
        // A position without a snapshot gets no answer.
        if (const tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(MainIndex(Value))) AnswerNotes(Value, *s);
        break;
    case 62: {
        std::vector<uint8_t> b;
        PutWord(b, SnapshotCommandsL().GetCurrentSnapshotIndex());
        Answer(scCurrentSnapshot, "i", b);
        break;
    }
    case 57: {
        std::vector<uint8_t> b;
        PutWord(b, SnapshotCommandsL().GetSurfaceSnapshotIndex());
        Answer(scSurfaceQuery, "i", b);
        break;
    }
    // 51, 56 and 61 are registered with this handler too and end here without an answer.
    default: break;
    }
}

// The counterpart of Fire and UndoCommand, which raise the recall mode to 1. It is reported to the
// bridge but not forwarded, so the mode is lowered on this console only.
void EndRecallCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool) {
    SendSnapshotNotification(SubID, Index, Value);
    SnapshotEngineCalls().SetRecallMode(0);
}

void MacroIndexCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(Index);
    if (!s) return;
    s->MacroIndex = Value;
    AnnounceSnapshotDisplay(tSnapshotDisplayChange::Refresh, Index);
    SetSnapshotsModified(true);
    // The macro index goes to the networked consoles, but no bridge notification is sent for it.
    Forward(SubID, Index, Value, Local);
}

// ---- Setlists ----

void SendWholeList() {
    // Rebuilds the bridge's picture of the shown list: the count first, then a new row and its
    // name for each position. An entry without a snapshot is sent with an empty name so that the
    // later positions still match.
    const int32_t count = SetlistSelected() ? Setlists().GetSnapshotCountFromSetlist() : SnapshotCommandsL().Count();
    SendSnapshotNotification(scCount, 0, count);
    for (int32_t i = 0; i < count; ++i) {
        const tConsoleSnapshot* s = SetlistSelected() ? Setlists().GetSnapshotEntryFromSetlist(i) : SnapshotCommandsL().Snapshot(i);
        SendSnapshotNotification(scNewSnapshot, i, 0);
        SendSnapshotNotification(scRenameSnapshot, i, 0, s ? s->Name.str() : std::string());
    }
}

// The setlist is the command's value (-1 or an unknown one: the whole list).
void SetlistSelectionCommand(tCommandList* Sender, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    tSnapshotSetList& list = Setlists();
    // The old length has to be read before the selection changes, since afterwards the same
    // expression counts the new list. The bridge is told to drop the old rows here and receives
    // the new ones from SendWholeList below.
    const int32_t old = SetlistSelected() ? list.GetSnapshotCountFromSetlist() : SnapshotCommandsL().Count();
    for (int32_t i = 0; i < old; ++i) SendSnapshotNotification(scDeleteSnapshot, i, 0);
    list.CurrentSetlistIndex = list.SetList(Value) ? Value : -1;
    // Undo does not reach across a change of setlist: both the stored snapshot and its position
    // are dropped.
    SnapshotCommandsL().DiscardUndoSnapshot();
    SnapshotCommandsL().UndoSnapshotIndex = -1;
    list.UpdateSetlistIndexes();
    // A setlist that has entries but no selected one gets its first entry as the surface snapshot.
    // Value 0 leaves the current snapshot alone, and Local is false so that this step is not
    // broadcast separately from the selection command.
    if (tSetlistRec* r = list.CurrentSetlist())
        if (r->snapshotIndexList->Count() > 0 && list.GetSelectedSnapshotIndexFromSetlist() < 0)
            ChangeSurfaceSnapshotCommand(Sender, scSurfaceSnapshot, 0, 0, false);
    RefreshViews();
    SetSessionModified(true);
    Forward(SubID, Index, Value, Local);
    SendWholeList();
    SnapshotsPanel().UpdateSurfaceLeds(-1);
    NotifyPositions();
}

void SetlistAddEntryCommand(tCommandList*, uint16_t SubID, int32_t Index, int32_t Value, bool Local) {
    // Index is a snapshot-list position. A result other than 0 means that the entry was not added,
    // and nothing is forwarded or reported then.
    if (!SnapshotCommandsL().Snapshot(Index) || Setlists().AddSnapshotEntry(-1, Index) != 0) return;
    RefreshViews();
    Forward(SubID, Index, Value, Local);
    // The new entry is the last one, so its position is taken from the count after adding. To the
    // bridge it looks like a new row that is then named.
    const int32_t last = Setlists().GetSnapshotCountFromSetlist() - 1;
    SendSnapshotNotification(scNewSnapshot, last, 0);
    SendSnapshotNotification(scRenameSnapshot, last, 0, SnapshotCommandsL().Snapshot(Index)->Name.str());
    NotifyPositions();
}

// One line of the registration table. Any Kind other than 'v' is registered as hidden. Proc takes
// a number as its value, so the commands that carry text are registered separately, after the
// table.
struct tRow {
    uint16_t SubID;
    const char* Description;
    char Kind;   // v visible, h hidden, s string
    int32_t Min, Max;
    uint16_t Group;
    tCommandProc Proc;
};

} // namespace

// The single way out to the bridge for changes; the handlers call it after the store has been
// updated, so that the positions sent are the new ones. Without a loaded and enabled bridge it
// does nothing, so callers need not check.
void SendSnapshotNotification(uint16_t SubID, int32_t Index, int32_t Value, const std::string& Text) {
    tBridgeCalls& bridge = BridgeCalls();
    if (!bridge.BridgeLoaded() || !bridge.BridgeEnabled()) return;
    tControlID record;
    record.SetIDlo(SubID);
    record.SetIDhi(S);
    bridge.WriteCommandFromConsole(record, S, Index, Value, Text);
}

void SendSnapshotNotesNotification(int32_t Index) {
    // Index is used as a snapshot-list position and sent as it stands, without going through the
    // selected setlist. An unknown one sends nothing.
    if (const tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(Index)) AnswerNotes(Index, *s);
}

std::string SnapshotNameByNumber(int32_t Number) {
    // A number that is not found leads to no snapshot, and the caller gets an empty text.
    const tConsoleSnapshot* s = SnapshotCommandsL().Snapshot(SnapshotCommandsL().FindSnapshotIndex(Number, 100));
    return s ? s->Name.str() : std::string();
}

void RegisterSnapshotCommands() {
    // The list has to exist before any of the registrations below adds to it.
    EnsureCommandList();
    RegisterSnapshotRelaysCommands();
    RegisterSnapshotTimingCommands();
    RegisterSnapshotTransportCommands();
    RegisterSnapshotCrossfadeCommands();
    RegisterAliasCommands();
    RegisterSnapshotNotesCommands();
    RegisterSnapshotViewOptionsCommands();
    tCommandList& list = CommandList();
    // The panel command serves as the mark that the table is already registered, so a repeated
    // call adds none of the commands below twice. The registrations above run before this check on
    // every call.
    if (list.Find(S, scSnapshotsPanel)) return;
    const tRow rows[] = {
        {0, "Snapshots panel", 'v', 0, 1, S, PanelCommand},
        {201, "New Snapshot", 'h', 0, 0, S, NewCommand},
        {211, "Insert New Snapshot", 'v', 0, 0, S, NewCommand},
        {187, "Change Surface Snapshot", 'h', 0, 0, S, ChangeSurfaceSnapshotCommand},
        {200, "Recall Snapshot", 'h', 0, 0, S, SnapshotCommandsFireCommand},
        {202, "Fire Snapshot number", 'v', 0, 9999, S, FireByNumberCommand},
        {213, "Fire Selected Snapshot", 'v', 0, 0, S, FireSelectedCommand},
        {251, "Undo Snapshot", 'v', 0, 0, S, UndoCommand},
        {204, "Update Snapshot", 'h', 0, 0, S, UpdateCommand},
        {203, "Update Current Snapshot", 'v', 0, 0, S, UpdateCommand},
        {161, "Update Snapshot Group", 'v', 0, 0, S, UpdateCommand},
        {212, "Update Waves only", 'v', 0, 0, S, PluginUpdateCommand},
        {215, "Update Fourier only", 'v', 0, 0, S, PluginUpdateCommand},
        {151, "Renumber Snapshot", 'h', 0, 99999, S, RenumberCommand},
        {208, "Edit Snapshot Range", 'v', 0, 0, 0, RangeEditCommand},
        {209, "Edit Selection Exclude", 'v', 0, 0, 0, SelectionCommand},
        {210, "Edit Selection Include", 'v', 0, 0, 0, SelectionCommand},
        {206, "Delete Snapshot", 'h', 0, 0, S, SnapshotCommandsDeleteCommand},
        {207, "Move Snapshot", 'h', 0, 9999, S, SnapshotCommandsMoveCommand},
        {156, "Auto Update", 'v', 0, 1, S, AutoUpdateCommand},
        {158, "MIDI Safe", 'v', 0, 1, S, SafeFlagCommand},
        {159, "GPO Relays Safe", 'v', 0, 1, S, SafeFlagCommand},
        {160, "Waves Snapshot Safe", 'v', 0, 1, S, SafeFlagCommand},
        {170, "Klang Positions Snapshot Safe", 'v', 0, 1, S, SafeFlagCommand},
        {171, "Fourier Snapshot Safe", 'v', 0, 1, S, SafeFlagCommand},
        {191, "Snapshot Recalls Total Gain", 'v', 0, 1, S, SafeFlagCommand},
        {162, "Add to Snapshot Group", 'v', 0, 255, 0, SnapshotItemCommand},
        {181, "Recall At", 'v', 0, 1, 0, SnapshotItemCommand},
        {192, "Cancel Crossfade", 'v', 0, 0, S, CancelCrossfadeCommand},
        {100, "Recall MIDI scope", 'v', 0, 1, 0, SnapshotItemCommand},
        {101, "Recall GPOs scope", 'v', 0, 1, 0, SnapshotItemCommand},
        {102, "Recall Layout scope", 'v', 0, 1, 0, SnapshotItemCommand},
        {103, "Snapshot Duration", 'v', 0, 1, 0, SnapshotItemCommand},
        {104, "Snapshot Play From", 'v', 0, 1, 0, SnapshotItemCommand},
        {105, "Snapshot Play To", 'v', 0, 1, 0, SnapshotItemCommand},
        {106, "Snapshot Locate To", 'v', 0, 1, 0, SnapshotItemCommand},
        {107, "Snapshot Recall at Time", 'v', 0, 1, 0, SnapshotItemCommand},
        {108, "Recall CG Members scope", 'v', 0, 1, 0, SnapshotItemCommand},
        {109, "Recall Gangs scope", 'v', 0, 1, 0, SnapshotItemCommand},
        {110, "Snapshot Stop", 'v', 0, 1, 0, SnapshotItemCommand},
        {111, "Snapshot Play", 'v', 0, 1, 0, SnapshotItemCommand},
        {112, "Recall Waves scope", 'v', 0, 1, 0, SnapshotItemCommand},
        {114, "Recall Fourier scope", 'v', 0, 1, 0, SnapshotItemCommand},
        {113, "Lock Snapshot", 'v', 0, 1, 0, SnapshotItemCommand},
        {183, "Snapshot Timer Active", 'v', 0, 1, 0, TimerCommand},
        {163, "Relative Snapshot Groups", 'v', 0, 1, S, OptionCommand},
        {165, "Group Option All", 'v', 0, 1, S, OptionCommand},
        {232, "Fire Prev Snapshot", 'v', 0, 0, S, SnapshotCommandsFireCommand},
        {233, "Fire Next Snapshot", 'v', 0, 0, S, SnapshotCommandsFireCommand},
        {186, "Snapshot Skip Prev/Next", 'v', 0, 1, 0, SnapshotItemCommand},
        {234, "MIDI fires Snapshots", 'v', 0, 1, S, OptionCommand},
        {235, "Fire Snapshot sends MIDI", 'v', 0, 1, S, OptionCommand},
        {130, "Ripple Down Options", 'v', 0, 1, 0, OptionCommand},
        {12, "count/?", 'h', 0, 0, S, QueryCommand},
        {11, "count", 'h', 0, 0, S, QueryCommand},
        {15, "names/?", 'h', 0, 0, S, QueryCommand},
        {22, "name/?", 'h', 0, 9999, S, QueryCommand},
        {21, "name", 'h', 0, 9999, S, QueryCommand},
        {52, "notes/?", 'h', 0, 9999, S, QueryCommand},
        {51, "notes", 'h', 0, 9999, S, QueryCommand},
        {62, "Current_Snapshot/?", 'h', 0, 0, S, QueryCommand},
        {61, "Current_Snapshot", 'h', 0, 0, S, QueryCommand},
        {57, "Surface_Snapshot/?", 'h', 0, 0, S, QueryCommand},
        {56, "Surface_Snapshot", 'h', 0, 0, S, QueryCommand},
        {255, "End Recall Snapshot", 'h', 0, 0, S, EndRecallCommand},
        {194, "Macro Index", 'h', 0, 0, S, MacroIndexCommand},
        {222, "Snapshot Setlist Selection", 'h', 0, 0, S, SetlistSelectionCommand},
        {221, "Snapshot Setlist Add Entry", 'h', 0, 0, S, SetlistAddEntryCommand},
        {220, "Snapshot Setlist Remove Entry", 'h', 0, 0, S, SetlistRemoveEntryCommand},
    };
    for (const tRow& r : rows) {
        if (r.Kind == 'v') list.CreateItem(S, r.SubID, r.Description, r.Group, r.Proc, r.Min, r.Max);
        else list.CreateHiddenItem(S, r.SubID, r.Description, r.Group, r.Proc, r.Min, r.Max);
    }
    // This one stands outside the table because its two values have names: 0 is "frames" and 1 is
    // "decimal".
    list.CreateItem(S, 184, "Frames or Decimal", 204, FramesOrDecimalCommand, 0, 1, {"frames", "decimal"});
    // Text commands hand their handler a string instead of a number. Both record commands share
    // one handler, and CreateFromRecord tells an insert from a plain creation by the sub ID.
    list.CreateHiddenTextItem(S, 217, "New Snapshot using dataptr", S, NewDataCommand);
    list.CreateHiddenTextItem(S, 216, "Insert New Snapshot using datap", S, NewDataCommand);
    list.CreateHiddenTextItem(S, scFireSnapshotName, "Fire Snapshot name", S, FireByNameCommand);
    list.CreateHiddenTextItem(S, scRenameSnapshot, "Rename Snapshot", S, SnapshotCommandsRenameCommand);
}

} // namespace zx
