#pragma once
// The automation event store: every recorded change of an automated controller as an event
// (time, controller, value), kept twice over: one chain of all events in time order between
// two sentinels (what playback walks and the session stores), and one time-sorted index per
// controller (what lookups bisect). Index 0 holds the snapshot events, index 1 is kept free.
//
// The store is a part of the session state: a load fills a fresh one, which goes in with the
// loaded console it refers to.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/AutomationServices.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/PXLists.h"
#include "foundation/SessionState.h"

namespace zx {

class tRTControl;
class tConsoleSnapshot;
class tStream;

// ---- Event flags ----

inline constexpr uint8_t efPending = 0x01;       // recorded in the running pass, not kept yet
inline constexpr uint8_t efMade = 0x02;          // on every event created or loaded
inline constexpr uint8_t efStatic = 0x08;        // recorded while the transport stood
inline constexpr uint8_t efFixedIndex = 0x10;    // a snapshot event (indexes 0 and 1)
inline constexpr uint8_t efEndRecord = 0x20;     // stream: the end record; input: played in reverse
inline constexpr uint8_t efSuperseded = 0x40;    // replaced by a newer event at the same time
inline constexpr uint8_t efEvent = 0x80;         // on every event created or loaded

inline bool IsControllerEvent(const tEvent& E) { return (E.EventData.Flags & 0x90) == efEvent; }
inline bool IsSuperseded(const tEvent& E) { return (E.EventData.Flags & efSuperseded) != 0; }
inline bool IsFixedIndexEvent(const tEvent& E) { return (E.EventData.Flags & efFixedIndex) != 0; }

// The channel type that names the snapshot lane in a control ID.
inline constexpr uint8_t SnapshotLaneChannelType = 127;

// ---- One controller's events ----

// The events of one controller sorted by time; among equal times the newest comes first.
// Refers to its events; the store owns them.
class tEventIndex {
public:
    // ListIndex 0 or 1: a fixed index with a pseudo-control of its own (E is ignored);
    // otherwise E's controller's index, E its first event.
    tEventIndex(int32_t ListIndex, tEvent* E);
    ~tEventIndex();
    tEventIndex(const tEventIndex&) = delete;
    tEventIndex& operator=(const tEventIndex&) = delete;

    tRTControl* Controller = nullptr;   // not owned, except a fixed index's pseudo-control
    // While controller references are renumbered: the controller's ID.
    tControlID StoredID;
    int32_t ChangedFrom = std::numeric_limits<int32_t>::max();
    int32_t ChangedTo = 0;
    float LastAppendedValue = 0.0f;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Null out of range.
    tEvent* Items(int32_t Index) const;
    static int32_t KeyOf(const tEvent& E) { return E.Timecode; }
    // The first position whose time is not below T; true when an entry has exactly T.
    bool Search(int32_t T, int32_t& Index) const;

    void AddEvent(tEvent* E, bool InReverse);
    void AppendEvent(tEvent* E);
    void RemoveEvent(tEvent* E);
    // The event in force at T: the newest kept event at exactly T, else the nearest earlier
    // kept one; null when none.
    tEvent* FindEvent(int32_t T) const;
    // Step to the nearest kept event after (before) Index; null when the position leaves
    // the list.
    tEvent* GetNextEvent(int32_t& Index) const;
    tEvent* GetPrevEvent(int32_t& Index) const;
    void UpdateChangeRange(const tEvent* E);
    // Entries with T1 <= time < T2, superseded ones included.
    int32_t CountEvents(int32_t T1, int32_t T2) const;
    // The old value chain recomputed from the controller's default value.
    void ResequenceValues();

private:
    std::unique_ptr<tRTControl> FPseudoControl;
    std::vector<tEvent*> FItems;
};

// ---- The store ----

// Allocates the 26-byte events in blocks; freed events are kept for reuse. Limit bounds the
// events alive at once (memory that cannot be had).
class tEventPool {
public:
    tEvent* Allocate();
    void Free(tEvent* E);
    void Clear();
    size_t InUse() const { return FInUse; }
    size_t Limit = std::numeric_limits<size_t>::max();

private:
    static constexpr size_t BlockEvents = 4096;
    std::vector<std::unique_ptr<tEvent[]>> FBlocks;
    size_t FUsedInLast = BlockEvents;
    tEvent* FFree = nullptr;
    size_t FInUse = 0;
};

// Called for every event of a range walk: time, controller, value.
using tEventProc = std::function<void(int32_t Timecode, tRTControl* Controller, float Value)>;

class tEventsList : public tPXList<tEventIndex>, public tSessionPart {
public:
    // An empty store: the two sentinels and the fixed indexes.
    tEventsList();
    ~tEventsList() override;

    tEvent* FirstEvent = nullptr;   // head sentinel, time 0
    tEvent* LastEvent = nullptr;    // tail sentinel, 24:00:00:00
    tEvent* TimecodeEvent = nullptr;
    int32_t EventsCount = 0;
    int32_t StartTime = 0;
    bool StaticEventsChanged = false;
    // Set whenever events are created, deleted or re-valued.
    bool Changed = false;
    bool Renumbering = false;
    // The direction of the last playback call.
    bool PreviousReverse = false;
    // The play cursor: the event of the chain up to which playback has gone.
    tEvent* PlayEvent = nullptr;
    tEventPool Pool;

    // Null out of range.
    tEventIndex* EventIndex(int32_t Index) const;
    void AddEvent(tEvent* E, bool InReverse);
    void AppendEvent(tEvent* E);
    void RemoveEvent(tEvent* E);
    // A snapshot event carries its snapshot (its value is the snapshot's number).
    tEvent* CreateEvent(int32_t T, tRTControl* Controller, float Value, uint8_t Flags, bool InReverse,
                        tConsoleSnapshot* Snapshot = nullptr);
    // Appends a loaded event before the tail; the snapshot is a snapshot event's.
    tEvent* LoadEvent(const tEventData& Data, int32_t T, tConsoleSnapshot* Snapshot = nullptr);
    void DeleteEvent(tEvent* E);
    // Moves E to time T: out of its index and the chain, and in again in time order.
    void MoveEvent(tEvent* E, int32_t T);
    void DeleteControllerEvent(int32_t T, tRTControl* Controller);
    void DeleteSnapshotEvents(const tConsoleSnapshot* Snapshot);
    // The snapshot is going: its events stay (with the number they stored) but no longer
    // point at it.
    void ForgetSnapshot(const tConsoleSnapshot* Snapshot);
    void DeleteEvents(int32_t T1, int32_t T2, const tControlID& LowID, const tControlID& HighID);
    void ClearEvents();
    tEvent* FindSnapshotEvent(int32_t Index, int32_t T) const;
    tEvent* FindControllerEvent(tRTControl* Controller, int32_t T) const;
    tEvent* GetEventIndexRange(tRTControl* Controller, int32_t T1, int32_t T2, int32_t& Index,
                               tEventIndex*& anEventIndex) const;
    int32_t GetEventCount(tRTControl* Controller) const;
    tEvent* FindTimecodeEvent(int32_t T);
    tEvent* GetControllerLevel(int32_t T, tRTControl* Controller, float& Level) const;
    void SetControllerFromDB(int32_t T, tRTControl* Controller) const;
    void GetMaxTime(int32_t& T) const;
    void ForEachEventInRange(int32_t T1, int32_t T2, const tEventProc& Proc, const tControlID& LowID,
                             const tControlID& HighID);
    void ForEachControllerEvent(int32_t T1, int32_t T2, const tEventProc& Proc, tRTControl* Controller) const;
    void TrimControllerEvents(int32_t T1, int32_t T2, float TrimdB, tRTControl* Controller);
    void ReplaceControllerEvents(tRTControl* OldController, tRTControl* NewController);
    void ResequenceValues();
    void ResequenceDeletedEvent(int32_t T, tRTControl* Controller, float Value);

    // Across a change of console structure: references become control IDs and back.
    void Begin_Renumbering_Events();
    void Delete_Unnumbered_Events();
    void End_Renumbering_Events();

    // The snapshot lane's pseudo-control (index 0's).
    tRTControl* SnapshotAutomationControl() const;

    std::string ClassName() const override { return "tEventsList"; }

private:
    void FreeAll();
    // The event after which a new event of time T is linked (before every event of T).
    tEvent* InsertionPoint(int32_t T);
    static void LinkAfter(tEvent* P, tEvent* E);
    void RemoveIndexAt(int32_t Position);
    tEvent FHead, FTail;
    // Control IDs of events while renumbering.
    std::unordered_map<const tEvent*, tControlID> FStoredIDs;
};

// The running session's store (made on first use).
tEventsList& EventsList();

// The time of 24:00:00:00 at the console's frame rate.
int32_t EndOfTimeline();

// ---- The session sections ----

// Section 241 (also a mix file's body): events until the end record. True when every event
// could be stored.
bool LoadAutomationEvents(tPXStream& S);
void StoreAutomationEvents(tPXStream& S);
// Section 214 body: the automation modes of the controllers above Off.
void LoadAutoModeList(tPXStream& S);
void StoreAutoModeList(tPXStream& S);

inline constexpr size_t EventRecordSize = 12;

} // namespace zx
