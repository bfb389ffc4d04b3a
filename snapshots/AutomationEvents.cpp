/*
 * Records automation as events that sit in a time-ordered chain and, for events with a known
 * controller, in that controller's sorted index. Creating, moving or deleting an event updates
 * both, and the old value of the next kept event is repaired so that value changes read the same
 * in either direction. Superseded events stay stored but are skipped by level lookups and value
 * chains. Event memory comes from the pool, so the indexes and the chain hold plain pointers that
 * must be dropped before an event is freed. Renumbering runs as Begin, Delete_Unnumbered, End,
 * with controllers held as IDs in between.
 */
#include "snapshots/AutomationEvents.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Formats.h"
#include "foundation/RTControls.h"
#include "platform/UnitState.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

// The pseudo-controls of the fixed indexes take the library defaults.
tControllerLibrary& PseudoControlLibrary() {
    static tControllerLibrary lib;
    return lib;
}

// The value chain links kept events only: each one's OldValue is meant to equal the Value of the
// kept event before it.
bool Kept(const tEvent* E) { return !IsSuperseded(*E); }

} // namespace

// ClearEvents stamps the tail sentinel with this value, so a store keeps the figure that applied
// when it was last cleared.
int32_t EndOfTimeline() { return static_cast<int32_t>(TimeToFrames(24, 0, 0, 0, false)); }

// ---- tEventIndex ----

tEventIndex::tEventIndex(int32_t ListIndex, tEvent* E) {
    if (ListIndex == 0 || ListIndex == 1) {
        FPseudoControl = std::make_unique<tRTControl>(&PseudoControlLibrary());
        Controller = FPseudoControl.get();
        Controller->AutoChannel = static_cast<int16_t>(ListIndex);
        Controller->EventIndex = static_cast<int16_t>(ListIndex);
        Controller->AutoMode = amOff;
        if (ListIndex == 0) Controller->ID.ChannelType = SnapshotLaneChannelType;
        return;
    }
    Controller = E->EventData.Controller;
    Controller->EventIndex = static_cast<int16_t>(ListIndex);
    // A first event has nothing before it, so its old value is its own value and it describes no
    // jump. LastAppendedValue starts the chain that AppendEvent continues.
    LastAppendedValue = E->OldValue = E->EventData.Value;
    FItems.push_back(E);
    UpdateChangeRange(E);
}

tEventIndex::~tEventIndex() = default;

tEvent* tEventIndex::Items(int32_t Index) const {
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

bool tEventIndex::Search(int32_t T, int32_t& Index) const {
    // A lower bound, so among equal times it gives the first entry, which is the newest. With
    // times 0, 10, 10, 20, T = 10 gives Index 1 and true; T = 15 gives 3 and false; T = 30 gives
    // 4, one past the end. The list must be sorted.
    const auto it = std::lower_bound(FItems.begin(), FItems.end(), T,
                                     [](const tEvent* e, int32_t t) { return e->Timecode < t; });
    Index = static_cast<int32_t>(it - FItems.begin());
    return it != FItems.end() && (*it)->Timecode == T;
}

void tEventIndex::AddEvent(tEvent* E, bool InReverse) {
    int32_t i;
    Search(E->Timecode, i);
    // Inserting at the lower bound puts the new event ahead of others with the same time, which
    // keeps the newest first.
    FItems.insert(FItems.begin() + i, E);
    // Snapshot events carry snapshot numbers rather than levels, so they have no value chain to
    // repair.
    if (!IsFixedIndexEvent(*E)) {
        tEvent* prev = nullptr;
        for (int32_t j = i - 1; j >= 0 && !prev; --j)
            if (Kept(FItems[static_cast<size_t>(j)])) prev = FItems[static_cast<size_t>(j)];
        tEvent* next = nullptr;
        for (int32_t j = i + 1; j < Count() && !next; ++j)
            if (Kept(FItems[static_cast<size_t>(j)])) next = FItems[static_cast<size_t>(j)];
        if (!InReverse) {
            // Take -10 at 0 and -5 at 100, whose old value is -10. A forward -7 at 50 gets old
            // value -10, and the event at 100 now starts from -7.
            E->OldValue = prev ? prev->EventData.Value : E->EventData.Value;
            if (next) next->OldValue = E->EventData.Value;
        } else {
            // Recorded while playing backwards: the value belongs to the span before the event.
            E->OldValue = E->EventData.Value;
            // With the same events, a reverse -7 at 50 makes the event at 0 hold -7 up to 50,
            // where the new event returns to -10, the old value of the event at 100. That old
            // value needs no change. Without a later event, E keeps its own value.
            if (prev) prev->EventData.Value = E->EventData.Value;
            if (next) E->EventData.Value = next->OldValue;
        }
    }
    UpdateChangeRange(E);
}

void tEventIndex::AppendEvent(tEvent* E) {
    // Appending does no search: the caller must supply events in time order, or Search stops
    // working. A superseded event gets an old value too, but does not advance the running one.
    E->OldValue = LastAppendedValue;
    if (Kept(E)) LastAppendedValue = E->EventData.Value;
    FItems.push_back(E);
    UpdateChangeRange(E);
}

void tEventIndex::RemoveEvent(tEvent* E) {
    int32_t i;
    // The search uses the time stored in E, so E must still carry the time it was filed under.
    // Several entries may share that time, hence the step along to the exact pointer.
    Search(E->Timecode, i);
    while (i < Count() && FItems[static_cast<size_t>(i)]->Timecode == E->Timecode && FItems[static_cast<size_t>(i)] != E)
        ++i;
    if (i < Count() && FItems[static_cast<size_t>(i)] == E) {
        FItems.erase(FItems.begin() + i);
        if (!IsFixedIndexEvent(*E) && Kept(E)) {
            tEvent* next = nullptr;
            // After the erase, position i holds the entry that followed E, so the forward scan
            // starts at i itself.
            for (int32_t j = i; j < Count() && !next; ++j)
                if (Kept(FItems[static_cast<size_t>(j)])) next = FItems[static_cast<size_t>(j)];
            if (next) {
                tEvent* prev = nullptr;
                for (int32_t j = i - 1; j >= 0 && !prev; --j)
                    if (Kept(FItems[static_cast<size_t>(j)])) prev = FItems[static_cast<size_t>(j)];
                // The next event now follows the one before E; if there is none, it becomes the
                // first and gets its own value as old value, as in the constructor.
                next->OldValue = prev ? prev->EventData.Value : next->EventData.Value;
            }
        }
    }
    UpdateChangeRange(E);
}

tEvent* tEventIndex::FindEvent(int32_t T) const {
    int32_t i;
    // Entries at exactly T are tried newest first. If all of them are superseded, control falls
    // through to the backward scan from the entry before T.
    if (Search(T, i))
        for (int32_t j = i; j < Count() && FItems[static_cast<size_t>(j)]->Timecode <= T; ++j)
            if (Kept(FItems[static_cast<size_t>(j)])) return FItems[static_cast<size_t>(j)];
    for (int32_t j = i - 1; j >= 0; --j)
        if (Kept(FItems[static_cast<size_t>(j)])) return FItems[static_cast<size_t>(j)];
    return nullptr;
}

tEvent* tEventIndex::GetNextEvent(int32_t& Index) const {
    // Index is advanced before it is tested, so passing -1 starts at the first entry. A null
    // result leaves Index past the end, from where GetPrevEvent can walk back.
    if (Index < -1) Index = -1;
    for (++Index; Index < Count(); ++Index)
        if (Kept(FItems[static_cast<size_t>(Index)])) return FItems[static_cast<size_t>(Index)];
    return nullptr;
}

tEvent* tEventIndex::GetPrevEvent(int32_t& Index) const {
    // The mirror of GetNextEvent: passing Count() starts at the last entry, and a null result
    // leaves Index at -1 or below.
    if (Index > Count()) Index = Count();
    for (--Index; Index >= 0; --Index)
        if (Kept(FItems[static_cast<size_t>(Index)])) return FItems[static_cast<size_t>(Index)];
    return nullptr;
}

void tEventIndex::UpdateChangeRange(const tEvent* E) {
    ChangedFrom = std::min(ChangedFrom, E->Timecode);
    // The range is half-open, so a single event at 50 gives 50 to 51. The largest time is left out
    // because adding 1 to it would overflow.
    if (E->Timecode != std::numeric_limits<int32_t>::max()) ChangedTo = std::max(ChangedTo, E->Timecode + 1);
}

int32_t tEventIndex::CountEvents(int32_t T1, int32_t T2) const {
    int32_t a, b;
    Search(T1, a);
    Search(T2, b);
    // Reversed bounds would give a negative difference; they count as no events.
    return std::max(b - a, 0);
}

void tEventIndex::ResequenceValues() {
    // The first kept event starts from the library default here, whereas AddEvent and the
    // constructor give a first event its own value as old value.
    float running = Controller && Controller->Lib ? Controller->Lib->DefaultValue : 0.0f;
    for (tEvent* e : FItems) {
        if (!Kept(e)) continue;
        e->OldValue = running;
        running = e->EventData.Value;
    }
}

// ---- tEventPool ----

tEvent* tEventPool::Allocate() {
    if (FInUse >= Limit) return nullptr;
    // Freed events are reused before fresh slots, linked through their own next fields. Blocks are
    // never moved or resized, so an event's address holds until Free or Clear.
    tEvent* e = FFree;
    if (e) {
        FFree = e->next;
    } else {
        // FUsedInLast starts out equal to BlockEvents, so the very first allocation lands here and
        // makes a block.
        if (FUsedInLast == BlockEvents) {
            try {
                FBlocks.push_back(std::make_unique<tEvent[]>(BlockEvents));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            FUsedInLast = 0;
        }
        e = &FBlocks.back()[FUsedInLast++];
    }
    *e = tEvent{};
    ++FInUse;
    return e;
}

void tEventPool::Free(tEvent* E) {
    *E = tEvent{};
    // The reset comes first because next is then borrowed for the free list. E must already be out
    // of the chain and its index.
    E->next = FFree;
    FFree = E;
    --FInUse;
}

void tEventPool::Clear() {
    // Every event pointer handed out is dead after this, so the indexes and chain links must be
    // dropped or rebuilt along with it.
    FBlocks.clear();
    FUsedInLast = BlockEvents;
    FFree = nullptr;
    FInUse = 0;
}

// ---- tEventsList ----

tEventsList::tEventsList() : tPXList<tEventIndex>(1024, "EventsList") { ClearEvents(); }

// The next event due lives in the same session and goes with it.
tEventsList::~tEventsList() = default;

tEventIndex* tEventsList::EventIndex(int32_t Index) const {
    return Index >= 0 && Index < Count() ? Items(Index) : nullptr;
}

void tEventsList::FreeAll() {
    if (!Renumbering)
        for (int32_t i = 2; i < Count(); ++i)
            if (tRTControl* c = Items(i)->Controller) c->EventIndex = -1;
    Clear();
    Pool.Clear();
    FStoredIDs.clear();
}

void tEventsList::ClearEvents() {
    FreeAll();
    Renumbering = false;
    // The two fixed indexes must be added first and in this order, since other code here treats
    // positions 0 and 1 as fixed and counts controllers from 2.
    Add(std::make_unique<tEventIndex>(0, nullptr));
    Add(std::make_unique<tEventIndex>(1, nullptr));
    // The new snapshot lane keeps following the snapshot list's mode and safe state.
    if (const tSnapshotList* snapshots = Session().FindPart<tSnapshotList>()) {
        tRTControl* lane = Items(0)->Controller;
        if (snapshots->CurrentAutoMode >= amOff && snapshots->CurrentAutoMode <= amNulling)
            lane->AutoMode = static_cast<uint8_t>(snapshots->CurrentAutoMode);
        lane->SwitchAutoSafe(snapshots->AutoSafe);
    }
    FHead = tEvent{};
    FTail = tEvent{};
    FTail.Timecode = EndOfTimeline();
    FHead.next = &FTail;
    FTail.prev = &FHead;
    FirstEvent = &FHead;
    LastEvent = &FTail;
    TimecodeEvent = FirstEvent;
    EventsCount = 0;
    Changed = false;
    PreviousReverse = false;
    auto& shown = AutomationServices().Events.NextEvent;
    // The old play event was freed above, so the shared pointer to it is dropped; it is compared
    // but not dereferenced. In a newly built store PlayEvent is still null, so another store's
    // shown event is left alone.
    if (shown && shown == PlayEvent) shown = nullptr;
    PlayEvent = FirstEvent;
}

tRTControl* tEventsList::SnapshotAutomationControl() const {
    const tEventIndex* ix = EventIndex(0);
    return ix ? ix->Controller : nullptr;
}

namespace {
// The controller's index position, -1 when it has none (or a stale one).
int32_t PositionOf(const tEventsList& L, const tRTControl* C) {
    if (!C) return -1;
    const int32_t i = C->EventIndex;
    // The stored position counts only when the index there points back at the same controller; a
    // number left from elsewhere is treated as no index.
    return i >= 0 && i < L.Count() && L.Items(i)->Controller == C ? i : -1;
}
} // namespace

void tEventsList::AddEvent(tEvent* E, bool InReverse) {
    if (!E->EventData.Controller) return;
    const int32_t i = PositionOf(*this, E->EventData.Controller);
    // Without an index, a controller event founds one at the end of the list, numbered by the
    // count before the add. A fixed-index event never founds one.
    if (i >= 0) Items(i)->AddEvent(E, InReverse);
    else if (!IsFixedIndexEvent(*E)) Add(std::make_unique<tEventIndex>(Count(), E));
}

void tEventsList::AppendEvent(tEvent* E) {
    if (!E->EventData.Controller) return;
    const int32_t i = PositionOf(*this, E->EventData.Controller);
    if (i >= 0) Items(i)->AppendEvent(E);
    else if (!IsFixedIndexEvent(*E)) Add(std::make_unique<tEventIndex>(Count(), E));
}

void tEventsList::RemoveIndexAt(int32_t Position) {
    if (tRTControl* c = Items(Position)->Controller) c->EventIndex = -1;
    Delete(Position);
    // Deleting shifts the later indexes down by one, and PositionOf would reject their controllers
    // if the stored positions were not moved too.
    for (int32_t i = Position; i < Count(); ++i)
        if (tRTControl* c = Items(i)->Controller) c->EventIndex = static_cast<int16_t>(i);
}

void tEventsList::RemoveEvent(tEvent* E) {
    const int32_t i = PositionOf(*this, E->EventData.Controller);
    if (i < 0) return;
    tEventIndex* ix = Items(i);
    ix->RemoveEvent(E);
    // An emptied controller index is removed, so positions of later indexes change and pointers to
    // this one die. The fixed indexes stay even when empty.
    if (i >= 2 && ix->Count() == 0) RemoveIndexAt(i);
}

tEvent* tEventsList::CreateEvent(int32_t T, tRTControl* Controller, float Value, uint8_t Flags, bool InReverse,
                                 tConsoleSnapshot* Snapshot) {
    if (!Controller) return nullptr;
    // Every controller's automation starts at time 0.
    if (PositionOf(*this, Controller) < 0 && T != 0 && !CreateEvent(0, Controller, Value, Flags, false, Snapshot))
        return nullptr;

    tEvent* p = InsertionPoint(T);
    tEvent* e = Pool.Allocate();
    if (!e) return nullptr;

    // Marking must come before AddEvent, whose search for neighbours skips superseded events. The
    // walk begins at the kept event in force and only continues while time is T and the controller
    // is the same.
    for (tEvent* old = FindControllerEvent(Controller, T); old && old->Timecode == T && old != LastEvent &&
                                                            old->EventData.Controller == Controller;
         old = old->next)
        old->EventData.Flags |= efSuperseded;

    LinkAfter(p, e);
    e->Timecode = T;
    e->EventData.Controller = Controller;
    e->EventData.Value = Value;
    e->Snapshot = Snapshot;
    const bool pseudo = Controller->EventIndex == 0 || Controller->EventIndex == 1;
    // Both values set efEvent and efMade; 0x92 adds efFixedIndex, which makes IsControllerEvent
    // false for events of the pseudo-controls.
    e->EventData.Flags = static_cast<uint8_t>(Flags | (pseudo ? 0x92 : 0x82));
    ++EventsCount;
    AddEvent(e, InReverse);
    Changed = true;
    if (Flags & efStatic) StaticEventsChanged = true;
    return e;
}

tEvent* tEventsList::InsertionPoint(int32_t T) {
    tEvent* last = LastEvent->prev;
    // Recording mostly adds at the end, so this path avoids a search from the cursor. With times
    // 0, 10, 20 and T = 20 it steps back over 20 and returns the event at 10. An empty chain
    // returns the head.
    if (T >= last->Timecode) {
        tEvent* p = last;
        while (p != FirstEvent && p->Timecode == T) p = p->prev;
        return p;
    }
    if (T == 0) return FirstEvent;
    // The cursor finds the first event at or after T, and its predecessor is the link point, so a
    // new event goes ahead of all others at T, the same order as in the index.
    tEvent* f = FindTimecodeEvent(T);
    return f->prev ? f->prev : FirstEvent;
}

void tEventsList::LinkAfter(tEvent* P, tEvent* E) {
    E->prev = P;
    E->next = P->next;
    P->next->prev = E;
    P->next = E;
}

void tEventsList::MoveEvent(tEvent* E, int32_t T) {
    if (!E || E == FirstEvent || E == LastEvent) return;
    if (PlayEvent == E) {
        // Playback's cursor must not stay on an event that leaves its place, so it steps back to
        // the neighbour already passed: next when playing in reverse, prev otherwise. The shared
        // pointer follows if it showed the same event.
        PlayEvent = TransportState().Reverse() ? E->next : E->prev;
        auto& shown = AutomationServices().Events.NextEvent;
        if (shown == E) shown = PlayEvent;
    }
    E->prev->next = E->next;
    E->next->prev = E->prev;
    TimecodeEvent = nullptr;
    const bool indexed = (E->EventData.Flags & efEvent) && !Renumbering;
    // This must run before the time changes, as the index finds E by its old time. If E was the
    // only event, its index is deleted and AddEvent builds a new one at the end of the list.
    if (indexed) RemoveEvent(E);
    E->Timecode = T;
    LinkAfter(InsertionPoint(T), E);
    if (indexed) AddEvent(E, false);
    Changed = true;
}

tEvent* tEventsList::LoadEvent(const tEventData& Data, int32_t T, tConsoleSnapshot* Snapshot) {
    tEvent* e = Pool.Allocate();
    if (!e) return nullptr;
    // Neither chain nor index is sorted here, so events must arrive in time order, newest first
    // among equals. Flags are taken as given and Changed is left alone.
    e->next = LastEvent;
    e->prev = LastEvent->prev;
    LastEvent->prev->next = e;
    LastEvent->prev = e;
    e->EventData = Data;
    e->Snapshot = Snapshot;
    e->Timecode = T;
    ++EventsCount;
    AppendEvent(e);
    return e;
}

void tEventsList::DeleteEvent(tEvent* E) {
    if (!E || E == FirstEvent || E == LastEvent) return;
    if (PlayEvent == E) {
        PlayEvent = TransportState().Reverse() ? E->next : E->prev;
        auto& shown = AutomationServices().Events.NextEvent;
        if (shown == E) shown = PlayEvent;
    }
    E->prev->next = E->next;
    E->next->prev = E->prev;
    if (TimecodeEvent == E) TimecodeEvent = nullptr;
    // While renumbering, controller events have no controller to look up, so their entry stays in
    // the index; Delete_Unnumbered_Events drops the whole index instead.
    if ((E->EventData.Flags & efEvent) && !Renumbering) RemoveEvent(E);
    // The map is keyed by address, and the pool may hand this address out again, so the entry has
    // to go first.
    FStoredIDs.erase(E);
    Pool.Free(E);
    --EventsCount;
    Changed = true;
}

void tEventsList::DeleteControllerEvent(int32_t T, tRTControl* Controller) {
    // The lookup is repeated because each deletion changes the index and may remove it. It returns
    // kept events only, so superseded ones at T remain.
    for (tEvent* e = FindControllerEvent(Controller, T); e && e->Timecode == T; e = FindControllerEvent(Controller, T))
        DeleteEvent(e);
}

void tEventsList::DeleteSnapshotEvents(const tConsoleSnapshot* Snapshot) {
    for (tEvent* e = FirstEvent->next; e != LastEvent;) {
        tEvent* next = e->next;
        if (IsFixedIndexEvent(*e) && e->Snapshot == Snapshot) DeleteEvent(e);
        e = next;
    }
}

void tEventsList::ForgetSnapshot(const tConsoleSnapshot* Snapshot) {
    for (tEvent* e = FirstEvent->next; e != LastEvent; e = e->next)
        if (e->Snapshot == Snapshot) e->Snapshot = nullptr;
}

void tEventsList::DeleteEvents(int32_t T1, int32_t T2, const tControlID& LowID, const tControlID& HighID) {
    for (tEvent* e = FindTimecodeEvent(T1); e != LastEvent && e->Timecode <= T2;) {
        tEvent* next = e->next;
        const tRTControl* c = e->EventData.Controller;
        // Both time bounds are inclusive. Superseded events go as well, while snapshot events are
        // spared by IsControllerEvent.
        if (IsControllerEvent(*e) && c && ControlIDInRange(c->ID, LowID, HighID)) DeleteEvent(e);
        e = next;
    }
}

tEvent* tEventsList::FindSnapshotEvent(int32_t Index, int32_t T) const {
    const tEventIndex* ix = EventIndex(Index);
    return ix ? ix->FindEvent(T) : nullptr;
}

tEvent* tEventsList::FindControllerEvent(tRTControl* Controller, int32_t T) const {
    const int32_t i = PositionOf(*this, Controller);
    return i >= 0 ? Items(i)->FindEvent(T) : nullptr;
}

tEvent* tEventsList::GetEventIndexRange(tRTControl* Controller, int32_t T1, int32_t T2, int32_t& Index,
                                        tEventIndex*& anEventIndex) const {
    Index = -1;
    const int32_t i = PositionOf(*this, Controller);
    anEventIndex = i >= 0 ? Items(i) : nullptr;
    if (!anEventIndex) return nullptr;
    int32_t j;
    anEventIndex->Search(T1, j);
    // GetNextEvent steps before it looks, so starting one lower lets the entry at the lower bound
    // itself be found.
    --j;
    tEvent* e = anEventIndex->GetNextEvent(j);
    if (!e || e->Timecode > T2) return nullptr;
    Index = j;
    return e;
}

int32_t tEventsList::GetEventCount(tRTControl* Controller) const {
    const int32_t i = PositionOf(*this, Controller);
    return i >= 0 ? Items(i)->Count() : 0;
}

tEvent* tEventsList::FindTimecodeEvent(int32_t T) {
    // The search starts from the last result, which is quick for nearby times. It goes back until
    // below T, then forward, so it ends on the first event at or after T from any linked start.
    // The cursor must therefore never point at an unlinked event.
    tEvent* e = TimecodeEvent ? TimecodeEvent : FirstEvent->next;
    while (e && e->Timecode >= T) e = e->prev;
    // For T at or below 0 the walk back runs off the head sentinel; the search then resumes at the
    // first real event, so the head is never returned.
    if (!e) e = FirstEvent->next;
    while (e != LastEvent && e->Timecode < T) e = e->next;
    TimecodeEvent = e;
    return e;
}

tEvent* tEventsList::GetControllerLevel(int32_t T, tRTControl* Controller, float& Level) const {
    tEvent* e = FindControllerEvent(Controller, T);
    if (e) Level = e->EventData.Value;
    else Level = Controller && Controller->Lib ? Controller->Lib->DefaultValue : 0.0f;
    return e;
}

void tEventsList::SetControllerFromDB(int32_t T, tRTControl* Controller) const {
    if (!Controller) return;
    float level;
    GetControllerLevel(T, Controller, level);
    // Input is sent only when the level differs from the pending one; NaN on either side counts as
    // different.
    if (level != Controller->NextDBValue || std::isnan(level) || std::isnan(Controller->NextDBValue))
        Controller->DBInput(T, level);
}

void tEventsList::GetMaxTime(int32_t& T) const {
    T = StartTime + (LastEvent->prev == FirstEvent ? 0 : LastEvent->prev->Timecode);
}

void tEventsList::ForEachEventInRange(int32_t T1, int32_t T2, const tEventProc& Proc, const tControlID& LowID,
                                      const tControlID& HighID) {
    // The next link is read after Proc returns, so Proc must not delete the event it is given.
    // Unlike DeleteEvents, this also reports snapshot events whose pseudo-control ID lies in
    // range.
    for (tEvent* e = FindTimecodeEvent(T1); e != LastEvent && e->Timecode <= T2; e = e->next) {
        tRTControl* c = e->EventData.Controller;
        if ((e->EventData.Flags & efEvent) && Kept(e) && c && ControlIDInRange(c->ID, LowID, HighID))
            Proc(e->Timecode, c, e->EventData.Value);
    }
}

void tEventsList::ForEachControllerEvent(int32_t T1, int32_t T2, const tEventProc& Proc, tRTControl* Controller) const {
    const int32_t i = PositionOf(*this, Controller);
    if (i < 0) return;
    const tEventIndex* ix = Items(i);
    int32_t j;
    ix->Search(T1, j);
    // The index is used again after each Proc call, so Proc must not remove the controller's
    // events: losing the last one deletes the index.
    for (; j < ix->Count(); ++j) {
        tEvent* e = ix->Items(j);
        if (e->Timecode > T2) break;
        if (Kept(e)) Proc(e->Timecode, Controller, e->EventData.Value);
    }
}

void tEventsList::TrimControllerEvents(int32_t T1, int32_t T2, float TrimdB, tRTControl* Controller) {
    if (!Controller) return;
    int32_t idx;
    tEventIndex* ix;
    tEvent* e = GetEventIndexRange(Controller, T1, T2, idx, ix);
    // The trim needs an event exactly at T1, or the level would change at the wrong time. Take -10
    // at 0, -5 at 100 and +3 over 50 to 80: -10 is first created at 50.
    if (!e || e->Timecode > T1) {
        float level;
        GetControllerLevel(T1, Controller, level);
        e = CreateEvent(T1, Controller, level, 0, false);
        if (!e) return;
        // CreateEvent may have founded the index or shifted its entries, so both the pointer and
        // the position are fetched again.
        ix = Items(PositionOf(*this, Controller));
        ix->Search(T1, idx);   // the newest at T1 comes first
    }
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    if (const tResponseSeed* seed = Controller->Lib ? Controller->Lib->ResponseSeed : nullptr;
        seed && seed->nPoints > 0 && seed->ResponsePoints) {
        const float first = seed->ResponsePoints[0].Value, last = seed->ResponsePoints[seed->nPoints - 1].Value;
        // Response points may rise or fall, so the ends are ordered before clamping. Without a
        // seed the bounds stay infinite and nothing is limited.
        lo = std::min(first, last);
        hi = std::max(first, last);
    }
    while (e && e->Timecode <= T2) {
        const float before = e->EventData.Value;
        const float v = std::clamp(before + TrimdB, lo, hi);
        e->EventData.Value = v;
        tEvent* next = ix->GetNextEvent(idx);
        if (!next) {
            // The last event: the untrimmed level still resumes at T2.
            if (e->Timecode < T2) CreateEvent(T2, Controller, before, 0, false);
            break;
        }
        // Here the next event lies beyond T2, and its old value is still the untrimmed level. In
        // the example -10 becomes -7 at 50, and an event at 80 restores -10 before -5 at 100. The
        // loop ends because the insert shifts positions.
        if (e->Timecode < T2 && T2 < next->Timecode) {
            CreateEvent(T2, Controller, next->OldValue, 0, false);
            break;
        }
        next->OldValue = v;
        e = next;
    }
    Changed = true;
}

void tEventsList::ReplaceControllerEvents(tRTControl* OldController, tRTControl* NewController) {
    for (tEvent* e = FirstEvent->next; e != LastEvent; e = e->next)
        if ((e->EventData.Flags & efEvent) && e->EventData.Controller == OldController)
            e->EventData.Controller = NewController;
    // Only the index's pointer changes; neither control's EventIndex is written, and PositionOf
    // finds NewController only when its EventIndex names this position.
    for (int32_t i = 1; i < Count(); ++i)
        if (Items(i)->Controller == OldController) {
            Items(i)->Controller = NewController;
            break;
        }
}

void tEventsList::ResequenceValues() {
    for (int32_t i = 2; i < Count(); ++i) Items(i)->ResequenceValues();
}

void tEventsList::ResequenceDeletedEvent(int32_t T, tRTControl* Controller, float Value) {
    const int32_t i = PositionOf(*this, Controller);
    if (i < 2) return;
    const tEventIndex* ix = Items(i);
    int32_t j;
    ix->Search(T, j);
    if (j < ix->Count()) {
        // Both steps move off j before looking, so the first entry at or after T is itself left
        // alone. With events at 0, 50 and 100 and T = 50, the value at 0 and the old value at 100
        // both become Value. Nothing happens when no entry lies at or after T.
        int32_t n = j, p = j;
        if (tEvent* next = ix->GetNextEvent(n)) next->OldValue = Value;
        if (tEvent* prev = ix->GetPrevEvent(p)) prev->EventData.Value = Value;
    }
    Changed = true;
}

// ---- Renumbering ----

void tEventsList::Begin_Renumbering_Events() {
    FStoredIDs.clear();
    for (tEvent* e = FirstEvent->next; e != LastEvent; e = e->next) {
        if (!IsControllerEvent(*e)) continue;
        // IDs are saved before the pointers are cleared, so no event refers to a controller that
        // may vanish with the old structure. Until End_Renumbering_Events, PositionOf matches none
        // of these controllers and lookups for them return null.
        FStoredIDs[e] = e->EventData.Controller ? e->EventData.Controller->ID : tControlID{};
        e->EventData.Controller = nullptr;
    }
    for (int32_t i = 2; i < Count(); ++i) {
        tEventIndex* ix = Items(i);
        if (ix->Controller && ix->Controller->EventIndex > 1) ix->StoredID = ix->Controller->ID;
        ix->Controller = nullptr;
    }
    Renumbering = true;
}

namespace {
tRTControl* ControllerOfID(const tControlID& ID) {
    const tConsole* con = Console();
    return con ? con->FindControllerID(ID) : nullptr;
}
} // namespace

void tEventsList::Delete_Unnumbered_Events() {
    for (tEvent* e = FirstEvent->next; e != LastEvent;) {
        tEvent* next = e->next;
        if (IsControllerEvent(*e)) {
            const auto it = FStoredIDs.find(e);
            // Events are deleted before their indexes; an index and its events share the same ID,
            // so both fail the lookup together.
            if (it == FStoredIDs.end() || !ControllerOfID(it->second)) DeleteEvent(e);
        }
        e = next;
    }
    // Going backwards keeps the positions still to be visited valid. Plain Delete is enough, since
    // End_Renumbering_Events writes all positions anew.
    for (int32_t i = Count() - 1; i >= 2; --i)
        if (!ControllerOfID(Items(i)->StoredID)) Delete(i);
}

void tEventsList::End_Renumbering_Events() {
    for (tEvent* e = FirstEvent->next; e != LastEvent; e = e->next) {
        if (!IsControllerEvent(*e)) continue;
        const auto it = FStoredIDs.find(e);
        // An ID that no longer resolves leaves a null controller, so Delete_Unnumbered_Events has
        // to run first to remove such events.
        e->EventData.Controller = it != FStoredIDs.end() ? ControllerOfID(it->second) : nullptr;
    }
    for (int32_t i = 2; i < Count(); ++i) {
        tEventIndex* ix = Items(i);
        if (tRTControl* c = ControllerOfID(ix->StoredID)) {
            ix->Controller = c;
            // Indexes may have moved down and the control may be a new object, so its position is
            // written again; PositionOf needs both directions to agree.
            c->EventIndex = static_cast<int16_t>(i);
        }
    }
    FStoredIDs.clear();
    Renumbering = false;
}

// ---- The running store ----

tEventsList& EventsList() { return Session().Part<tEventsList>(); }

} // namespace zx
