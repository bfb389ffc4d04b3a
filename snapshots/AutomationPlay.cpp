/*
 * Moves changes between the controls and the event chain in both directions.
 * ProcessAutomationInput turns queued changes into pending events, and PlayAutomation walks the
 * chain from the play cursor and sends the crossed values to their controllers. When the time
 * jumps, ChaseAutomation sets the state outright and then seeks the cursor. The functions meet in
 * the shared event list: its cursor marks what has been played, and the pending, superseded and
 * static flags tell SettleMixPass what to delete or restore once a pass ends.
 */
#include "snapshots/AutomationPlay.h"

#include <algorithm>
#include <cmath>

#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/Controller.h"
#include "foundation/RTControls.h"
#include "platform/UnitState.h"
#include "snapshots/AutoChannels.h"
#include "snapshots/AutomationEvents.h"
#include "snapshots/MixEditor.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/automation/TransportModules.h"

namespace zx {

namespace {

tAutomationPlayGlobals& PlayGlobals() {
    static tAutomationPlayGlobals g;
    return g;
}

void ResetPlayGlobals() { PlayGlobals() = {}; }

// The cursor is also what the controls look ahead from.
void MoveCursor(tEventsList& L, tEvent* E) {
    L.PlayEvent = E;
    AutomationServices().Events.NextEvent = E;
}

// With the transport stopped efStatic is added, and SettleMixPass then deletes the event whether
// the pass is kept or not.
uint8_t RecordedOverFlags() { return static_cast<uint8_t>(efSuperseded | (TransportState().Playing ? 0 : efStatic)); }

bool RecordingOver(bool Reverse) {
    const auto& o = RTControls().Options;
    return o.RecordingOn && (!Reverse || o.ReverseRecording);
}

void PlaySnapshotEvent(bool Reverse, tEvent* E) {
    tEventsList& L = EventsList();
    tRTControl* p = E->EventData.Controller;
    if (p->AutoSafe()) return;
    const uint8_t mode = p->AutoMode;
    if ((mode == amPlay || mode == amRecord) && p->EventIndex == 0) {
        const tConsoleSnapshot* s = E->Snapshot;
        // An event at 200 crossed backwards searches up to 199. At time 0 nothing can lie before,
        // so the event's own snapshot is used; if the search finds none, the null is ignored by
        // the recall.
        if (Reverse && E->Timecode > 0) {
            // Going back over a recall brings back the snapshot in force before it.
            const tEvent* before = L.FindSnapshotEvent(0, E->Timecode - 1);
            s = before ? before->Snapshot : nullptr;
        }
        RecallAutomationSnapshot(s);
    } else if (mode == amWrite) {
        if (!Reverse || RTControls().Options.ReverseRecording) {
            E->EventData.Flags |= RecordedOverFlags();
            L.ResequenceDeletedEvent(E->Timecode, p, E->EventData.Value);
            RefreshChannel(0);
            PlayGlobals().SnapshotLaneChanged = true;
        }
    }
}

void PlayEvent(bool Reverse, tEvent* E) {
    tRTControl* c = E->EventData.Controller;
    // Pending events were recorded in this pass and superseded ones have been replaced, so neither
    // may drive a control.
    if (!c || (E->EventData.Flags & (efPending | efSuperseded))) return;
    if (E->EventData.Flags & efFixedIndex) {
        PlaySnapshotEvent(Reverse, E);
        return;
    }
    if (c->AutoMode >= amWrite && RecordingOver(Reverse)) {
        // Recorded over: the crossed event goes, the values around it stay chained.
        E->EventData.Flags |= RecordedOverFlags();
        EventsList().ResequenceDeletedEvent(E->Timecode, c, c->OutputValue);
        c->StoreDBOutput(E->Timecode, 6, c->OutputValue);
    }
    // Crossing an event backwards sends OldValue in place of its own value, which undoes the step.
    c->DBInput(E->Timecode, Reverse ? E->OldValue : E->EventData.Value);
}

} // namespace

tAutomationPlayGlobals& AutomationPlayGlobals() { return PlayGlobals(); }

void RecallAutomationSnapshot(const tConsoleSnapshot* Snapshot) {
    if (!Snapshot) return;
    int32_t position = -1;
    auto& setlists = SnapshotServiceCalls();
    if (setlists.SetlistSelected()) {
        // The setlist ends at the first null. A snapshot listed twice is recalled at its first
        // position.
        for (int32_t i = 0; const tConsoleSnapshot* s = setlists.SetlistSnapshot(i); ++i)
            if (s == Snapshot) {
                position = i;
                break;
            }
    } else {
        position = SnapshotList().IndexOf(const_cast<tConsoleSnapshot*>(Snapshot));
    }
    if (position >= 0) CommandList().Execute(SnapshotCommandSection, RecallSnapshotItem, position, 0, true);
}

// Returns true for every record taken, including those that create no event, so a caller can loop
// until false to empty the queue.
bool ProcessAutomationInput() {
    tAutomationOutputRec r;
    if (!RTControls().AutomationOutputQueue.Retrieve(r)) return false;
    tRTControl* c = r.EventData.Controller;
    const uint8_t kind = r.EventData.Flags;
    if (kind & 0x04) {
        const float v = r.EventData.Value;
        // A mode change packs two bytes into the float: 515 is 0x0203 and gives 2 and 3. Clamping
        // keeps the word in 16 bits, and a value that is not finite counts as 0.
        const auto word = static_cast<uint16_t>(std::isfinite(v) ? std::clamp(std::lround(v), 0L, 65535L) : 0L);
        AutoChannelModeChange(c, static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF));
        return true;
    }
    const bool playing = TransportState().Playing;
    // Records with bit 0x08 or 0x40 create no event but still reach the open editor below.
    if (!(kind & 0x48))
        EventsList().CreateEvent(r.Timecode, c, r.EventData.Value,
                                 playing ? efPending : static_cast<uint8_t>(efPending | efStatic), (kind & 0x20) != 0);
    if (MixEditor().Open && c) {
        if (playing) NotifyRecordedEvent(c, r.Timecode, kind);
        else RefreshChannel(c->AutoChannel);
    }
    return true;
}

void FlushAutomationInput() {
    tEventsList& L = EventsList();
    if (!(L.StaticEventsChanged || (TransportState().Playing && L.Changed))) return;
    // Draining comes before the marks are cleared, so that events created here lose efPending as
    // well and can be played.
    while (ProcessAutomationInput()) {
    }
    for (tEvent* e = L.FirstEvent->next; e != L.LastEvent; e = e->next)
        e->EventData.Flags &= static_cast<uint8_t>(~efPending);
    L.StaticEventsChanged = false;
}

// Leaves the cursor strictly before T: with events at 10, 20 and 30, seeking 20 ends on 10 from
// either side. A following forward play to 20 therefore still plays the event at 20.
void SeekPlayEvent(int32_t T) {
    tEventsList& L = EventsList();
    tEvent* cur = L.PlayEvent;
    if (!cur) return;
    if (cur->Timecode < T) {
        while (cur->next && cur->next->Timecode < T) cur = cur->next;
    } else {
        while (cur->prev && cur->prev->Timecode >= T) cur = cur->prev;
        if (cur->Timecode >= T && cur->prev) cur = cur->prev;
    }
    MoveCursor(L, cur);
}

void PlayAutomation(int32_t T) {
    tEventsList& L = EventsList();
    tEvent* cur = L.PlayEvent;
    if (!cur) return;
    const bool reverse = TransportState().Reverse();
    // The loops start beside the cursor, so a turn first moves it one event on. With events at 10,
    // 20 and 30 played up to 20, reversing puts it on 30 and the walk begins with 20 again.
    if (reverse != L.PreviousReverse) {
        // The event at the turning point plays again in the new direction.
        if (!reverse && cur->prev) cur = cur->prev;
        else if (reverse && cur->next) cur = cur->next;
        L.PreviousReverse = reverse;
    }
    const auto& queue = RTControls().InputQueue;
    if (!reverse) {
        for (tEvent* e = cur->next; e && e != L.LastEvent && e->Timecode <= T; e = cur->next) {
            // The cursor stays on the last event played, so the next call goes on with the rest
            // once the queue has room.
            if (queue.Full()) break;
            PlayEvent(false, e);
            cur = e;
        }
    } else {
        for (tEvent* e = cur->prev; e && e != L.FirstEvent && e->Timecode >= T; e = cur->prev) {
            if (queue.Full()) break;
            PlayEvent(true, e);
            cur = e;
        }
    }
    MoveCursor(L, cur);
}

void ChaseAutomation(int32_t T) {
    tEventsList& L = EventsList();
    const uint16_t flags = TransportState().Flags;
    const bool chasing = (flags & tfChase) != 0;
    if (!chasing) FlushAutomationInput();
    // While the transport module has a locate it has not finished, the time code jumps.
    const tTransportModule* transport = FindTransportModule();
    const bool locatePending = transport && transport->LocatePending != 0;
    if (chasing && !(flags & tfLocated) && !locatePending) {
        // Continuous time code: play on.
        PlayAutomation(T);
        return;
    }
    // The recall is issued before the controllers are set, so that their values from the events
    // come after it.
    if (const int32_t mode = SnapshotList().CurrentAutoMode; mode == amPlay || mode == amReady || mode == amRecord) {
        const tEvent* e = L.FindSnapshotEvent(0, T);
        if (e && e->Timecode <= T) RecallAutomationSnapshot(e->Snapshot);
    }
    const bool relativeTrim = RTControls().Options.RelativeTrim;
    for (int32_t i = 0; i < L.Count(); ++i) {
        tRTControl* c = L.Items(i)->Controller;
        // The pseudo-controls have no channel, module or parameter.
        if (!c || c->ID.ID32() == 0) continue;
        // Trimming or nulling ends before the value for T is applied.
        if ((c->AutoMode == amRecord || c->AutoMode == amNulling) && relativeTrim && c->RelTrim())
            c->ChangeMode(c->EndNullingMode);
        L.SetControllerFromDB(T, c);
    }
    SeekPlayEvent(T);
}

// Settles each event of the pass by its flags. Keep equal to selected means the recording stands:
// superseded events go and pending ones become ordinary. Otherwise it is undone: pending events go
// and superseded ones return. With Keep and Left alone, the left side keeps the new events and the
// right side gets its old ones back.
void SettleMixPass(bool Keep, bool Left, bool Right) {
    tEventsList& L = EventsList();
    for (tEvent* e = L.FirstEvent->next; e != L.LastEvent;) {
        // Fetched first because e may be deleted below.
        tEvent* next = e->next;
        uint8_t& f = e->EventData.Flags;
        if (!(f & efEvent)) {
            e = next;
            continue;
        }
        bool selected = Left;
        // When both sides are given, or neither, the side does not matter. Otherwise a control
        // with EventIndex 0 gets 255, which matches neither side.
        if (Left != Right) {
            const tRTControl* c = e->EventData.Controller;
            uint8_t side = 0;
            if (c && c->EventIndex == 0) side = 255;
            else if (const auto* ctl = dynamic_cast<const tController*>(c)) side = SnapshotLeftRight(*ctl);
            selected = (Left && side == 0) || (Right && side == 1);
        }
        // Static events, made with the transport stopped, are settled for good whatever Keep and
        // the sides say.
        if (f & efStatic) {
            if (f & efSuperseded) L.DeleteEvent(e);
            else f &= static_cast<uint8_t>(~(efStatic | efPending));
        } else if (Keep == selected) {
            if (f & efSuperseded) L.DeleteEvent(e);
            else f &= static_cast<uint8_t>(~efPending);
        } else {
            if (f & efPending) L.DeleteEvent(e);
            else if (f & efSuperseded) f &= static_cast<uint8_t>(~(efSuperseded | efPending));
        }
        e = next;
    }
    if (!Keep) L.ResequenceValues();
    L.Changed = false;
    L.StaticEventsChanged = false;
    RepaintTimeline();
}

[[maybe_unused]] const bool AutomationPlayResetRegistered = RegisterUnitReset("AutomationPlay", &ResetPlayGlobals);

} // namespace zx
