// The snapshot store in the session file: section 210 (snapshot list with its pool, aliases,
// groups, snapshots and settings) and section 211 (the session snapshot), with the upgrades
// of older files.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/SharedState.h"
#include "modules/ModuleMachinery.h"
#include "modules/ModuleTypes.h"
#include "platform/Bytes.h"
#include "platform/HeapPagesAhead.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/Threads.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/SnapshotListRead.h"
#include "snapshots/SnapshotListStore.h"

namespace zx {

namespace {

inline constexpr size_t ModuleBlockSize = 58;
inline constexpr size_t ChannelBlockSize = 39;
inline constexpr size_t NotesMaxLength = 65535;
inline constexpr size_t NodalMaxEntries = 65535 / 4;

bool SnapshotDataSessionTheatreConsole() { return ConsoleMapGlobals().TheatreFlag; }

// The read on this thread, when it runs beside the main thread (tSnapshotListReadScope).
thread_local const tSnapshotListReadScope* tlReadBeside = nullptr;

// What the readers ask of the session: the values taken for a read beside the main thread.
bool ReadTheatreConsole() { return tlReadBeside ? tlReadBeside->Values.TheatreConsole : SnapshotDataSessionTheatreConsole(); }
bool ReadVantleProcessing() { return tlReadBeside ? tlReadBeside->Values.VantleProcessing : VantleProcessingEnabled(); }
tListItem* ReadPreset(int32_t Index) {
    if (!tlReadBeside) return RefListItem(tRefList::Presets, Index);
    const std::vector<tListItem*>& p = tlReadBeside->Values.Presets;
    return Index >= 0 && static_cast<size_t>(Index) < p.size() ? p[static_cast<size_t>(Index)] : nullptr;
}

template <size_t N> std::array<uint8_t, N> ToArray(const std::vector<uint8_t>& v) {
    std::array<uint8_t, N> a{};
    std::memcpy(a.data(), v.data(), std::min(N, v.size()));
    return a;
}

void WriteExclusions(tByteWriter& W, const tUpdateExclusions& e) {
    for (uint16_t w : e) W.U16(w);
}
void ReadExclusions(tByteReader& R, tUpdateExclusions& e) {
    for (uint16_t& w : e) w = R.U16();
}

// The controller definition of aux send parameter 3, its response table built when missing.
const tResponseLUT* AuxSendPanTable() {
    tControllerLibrary* def = ModuleDefinitionOf(MakeControlID(ctInputs, 0, 0, 2, 3));
    if (!def) return nullptr;
    if (!def->ResponseLUT && def->ResponseSeed) def->ResponseLUT = ResponseLUTManager().GetResponseLUT(*def->ResponseSeed);
    return def->ResponseLUT;
}

// The branded-processing module types and the standard types whose settings they follow.
constexpr std::array<std::pair<int, int>, 5> BrandedStandardTypes{{{26, 1}, {27, 7}, {28, 4}, {29, 5}, {30, 5}}};

// A buffer the record writers reuse, sized for one record: a show writes millions of them.
std::vector<uint8_t>& RecordScratch(size_t Size) {
    thread_local std::vector<uint8_t> b;
    b.resize(Size);
    return b;
}
// Records gathered for one write (tConsoleSnapshot::Store), and how many bytes of them at most.
constexpr size_t RecordBatchBytes = size_t(64) << 10;
std::vector<uint8_t>& RecordBatch() {
    thread_local std::vector<uint8_t> b;
    return b;
}
std::vector<int32_t>& PositionScratch(size_t Size) {
    thread_local std::vector<int32_t> b;
    b.resize(Size);
    return b;
}

// The stored values are 8-byte records whose layout is the in-memory one on a little-endian
// machine: then they move as one block instead of record by record.
constexpr bool ValuesAreStoredBytes = std::endian::native == std::endian::little &&
                                      sizeof(tControllerSnapshot) == tControllerSnapshot::StoredSize &&
                                      offsetof(tControllerSnapshot, Flags) == 3 &&
                                      offsetof(tControllerSnapshot, Value) == 4 &&
                                      std::is_trivially_copyable_v<tControllerSnapshot>;

void ValuesToBytes(const std::vector<tControllerSnapshot>& Data, uint8_t* out) {
    if constexpr (ValuesAreStoredBytes) {
        if (!Data.empty()) std::memcpy(out, Data.data(), Data.size() * tControllerSnapshot::StoredSize);
    } else {
        for (size_t i = 0; i < Data.size(); ++i) Data[i].ToBytes(out + i * tControllerSnapshot::StoredSize);
    }
}

// Fills Data (already sized) from the stream.
void ValuesFromStream(tPXStream& S, std::vector<tControllerSnapshot>& Data) {
    const size_t bytes = Data.size() * tControllerSnapshot::StoredSize;
    if constexpr (ValuesAreStoredBytes) {
        S.ReadBytes(Data.data(), bytes);
    } else {
        std::vector<uint8_t> raw(bytes);
        S.ReadBytes(raw.data(), raw.size());
        for (size_t i = 0; i < Data.size(); ++i)
            Data[i] = tControllerSnapshot::FromBytes(raw.data() + i * tControllerSnapshot::StoredSize);
    }
}

// While a snapshot list is stored: the pool positions each channel's shared record named last,
// with the module snapshots they are the positions of. The snapshots mostly hold a channel's very
// module snapshots again, and each of those lies elsewhere on the heap: the positions are then
// copied from here instead of read from every module snapshot. A pool member keeps its position
// while the list is stored (the pool numbers its members first, and nothing joins or leaves
// it meanwhile), so the copy is what a read would give.
class tSharedRecordMemory {
public:
    // The positions noted for the channel when the channel snapshot holds the very module
    // snapshots they were noted with; null otherwise.
    const int32_t* Positions(const tChannelSnapshot& C) const {
        const tSeen& seen = FSeen[C.ChannelID];
        if (seen.Count != static_cast<uint32_t>(C.Count()) + 1) return nullptr;
        const tModuleSnapshot* const* before = FModules.data() + seen.Offset;
        for (const tModuleSnapshot* m : C)
            if (m != *before++) return nullptr;
        return FPositions.data() + seen.Offset;
    }
    void Note(const tChannelSnapshot& C, const int32_t* Positions) {
        tSeen& seen = FSeen[C.ChannelID];
        const auto n = static_cast<uint32_t>(C.Count());
        // A channel's room serves again while it is large enough: what is kept stays bounded
        // by the largest record of each channel.
        if (seen.Room < n) {
            seen.Offset = static_cast<uint32_t>(FModules.size());
            seen.Room = n;
            FModules.resize(FModules.size() + n);
            FPositions.resize(FPositions.size() + n);
        }
        seen.Count = n + 1;
        std::copy(C.begin(), C.end(), FModules.begin() + seen.Offset);
        std::copy(Positions, Positions + n, FPositions.begin() + seen.Offset);
    }

private:
    struct tSeen {
        uint32_t Offset = 0;
        uint32_t Room = 0;
        uint32_t Count = 0;   // the module snapshots noted plus one; 0: none yet
    };
    std::vector<tSeen> FSeen = std::vector<tSeen>(65536);
    std::vector<const tModuleSnapshot*> FModules;
    std::vector<int32_t> FPositions;
};

// The memory of the list being stored on this thread; null outside a list's store.
thread_local tSharedRecordMemory* tlSharedRecords = nullptr;

// Sets one of this thread's pointers while it lives, and puts the outer one back.
template <typename T>
class tThreadPointerScope {
public:
    tThreadPointerScope(T*& Slot, T* Value) : FSlot(Slot), FOuter(std::exchange(Slot, Value)) {}
    ~tThreadPointerScope() { FSlot = FOuter; }
    tThreadPointerScope(const tThreadPointerScope&) = delete;
    tThreadPointerScope& operator=(const tThreadPointerScope&) = delete;

private:
    T*& FSlot;
    T* const FOuter;
};

// The store on this thread, when it runs beside the main thread (tSnapshotListStoreScope).
thread_local const tSnapshotListStoreScope* tlStoreBeside = nullptr;

// What the store asks of the session: the values taken for a store beside the main thread.
int32_t StoredPlaceOf(tRefList List, const tListItem* Item) {
    if (!tlStoreBeside) return RefListIndexOf(List, Item);
    const auto& places = List == tRefList::Presets ? tlStoreBeside->Values.Presets : tlStoreBeside->Values.Players;
    const auto it = places.find(Item);
    return it == places.end() ? -1 : it->second;
}

// The session's auto-update switches the list's settings record.
tAutoUpdateSwitches AutoUpdateSwitchesNow() {
    const tSnapshotGlobals& g = SnapshotGlobals();
    return {g.SnapshotAutoUpdate || g.SnapshotAutoUpdateRequest,
            SnapshotDataSessionTheatreConsole() && g.TheatreAutoUpdateOption};
}

// ---- A list read in parts ----

// The pages made ahead of each of the list's readers (tHeapPagesAhead): a few snapshots' worth.
constexpr size_t ReaderPagesAhead = size_t(1) << 20;

// The room each of the list's readers opens in its heap before it reads: a heap's whole.
constexpr size_t ReaderHeapRoom = size_t(64) << 20;

// The pages ahead of the list being read on this thread (its own reader's are the first);
// null outside one.
thread_local tHeapPagesAhead* tlHeapAhead = nullptr;

// Where a console snapshot just read allocated last: its channel snapshots come after it.
const void* LatestOf(const tConsoleSnapshot& S) {
    return S.Count() > 0 ? static_cast<const void*>(S.Items(S.Count() - 1)) : static_cast<const void*>(&S);
}

// A reader in a part met what it does not read (a channel snapshot owning its module
// snapshots, or a record it cannot read whole): the reader in place reads on from there.
struct tPartRefused {};

// Handles on pool members made not counted: their counts are gathered here per pool position,
// a plain number each instead of a write into every member named, and added to the members in
// one pass over the pool. Until then none of the handles may go: what an exception leaves half
// made is kept here for that.
struct tUsersApart {
    // The pool whose members are counted.
    const tModuleSnapshotList* Pool = nullptr;
    // Per pool position, the handles made (the pool's size when the counting starts).
    std::vector<int32_t> Users;
    std::unique_ptr<tChannelSnapshot> KeptChannel;
    std::unique_ptr<tConsoleSnapshot> KeptConsole;

    void Keep(std::unique_ptr<tChannelSnapshot>& Object) noexcept { Keep(KeptChannel, Object); }
    void Keep(std::unique_ptr<tConsoleSnapshot>& Object) noexcept { Keep(KeptConsole, Object); }

private:
    // A reader stops at its first exception: one of each is all it can leave. Should a second
    // come, it is left unfreed rather than freed with its handles not counted.
    template <class T> static void Keep(std::unique_ptr<T>& Slot, std::unique_ptr<T>& Object) noexcept {
        if (Slot) (void)Object.release();
        else Slot = std::move(Object);
    }
};

// The counting on this thread; null where every handle is counted as it is made.
thread_local tUsersApart* tlUsersApart = nullptr;

// Adds the counts to the pool's members, in pool order (the members lie in the order they were
// read, and are fetched ahead).
void AddUsersApart(tModuleSnapshotList& Pool, const std::vector<int32_t>& Users) noexcept {
    const size_t n = std::min(Users.size(), static_cast<size_t>(Pool.Count()));
    constexpr size_t Ahead = 8;
    for (size_t k = 0; k < n; ++k) {
        if (k + Ahead < n && Users[k + Ahead]) PrefetchUserCount(Pool.MemberAt(k + Ahead));
        if (Users[k]) tModuleSnapshotRef::AddUsers(*Pool.MemberAt(k), Users[k]);
    }
}

// One of the threads reading a list in parts. The readers name the same pool members: each
// reader counts the members its snapshots name apart, and the counts are added to the members
// once every reader is done.
struct tListPart : tUsersApart {
    // Its reader's own position (the list's progress is where the runs read in order got to).
    std::atomic<int64_t> Position{0};
    // Its place among the readers.
    unsigned Index = 0;
    tWaitEvent Done;
    tThread Thread;
};

// The part read on this thread; null outside one.
thread_local tListPart* tlPart = nullptr;

// The list's own reader, reading in place: it counts its handles apart too, and adds them when
// it is done or fails, before the kept objects and the list can let any of them go.
class tInPlaceUsers {
public:
    explicit tInPlaceUsers(tModuleSnapshotList& aPool) : FPool(aPool), FOuter(tlUsersApart) {
        FApart.Pool = &aPool;
        FApart.Users.assign(static_cast<size_t>(aPool.Count()), 0);
        tlUsersApart = &FApart;
    }
    ~tInPlaceUsers() {
        tlUsersApart = FOuter;
        AddUsersApart(FPool, FApart.Users);
    }
    tInPlaceUsers(const tInPlaceUsers&) = delete;
    tInPlaceUsers& operator=(const tInPlaceUsers&) = delete;

private:
    tModuleSnapshotList& FPool;
    tUsersApart* const FOuter;
    tUsersApart FApart;
};

// Where handles are counted apart, hands what an exception leaves half made to the counting
// instead of freeing it.
template <class T> class tKeptOnFailure {
public:
    explicit tKeptOnFailure(std::unique_ptr<T>& Object) noexcept
        : FObject(Object), FApart(tlUsersApart), FExceptions(FApart ? std::uncaught_exceptions() : 0) {}
    ~tKeptOnFailure() {
        if (FApart && FObject && std::uncaught_exceptions() > FExceptions) FApart->Keep(FObject);
    }
    tKeptOnFailure(const tKeptOnFailure&) = delete;
    tKeptOnFailure& operator=(const tKeptOnFailure&) = delete;

private:
    std::unique_ptr<T>& FObject;
    tUsersApart* const FApart;
    const int FExceptions;
};

// Walks records in memory, checking each length against the bytes left.
class tRecordWalk {
public:
    tRecordWalk(const uint8_t* Data, size_t Size, size_t At) : FData(Data), FSize(Size), FAt(std::min(At, Size)) {}
    const uint8_t* Data() const { return FData; }
    size_t At() const { return FAt; }
    size_t Left() const { return FSize - FAt; }
    bool Take(size_t n) {
        if (n > Left()) return false;
        FAt += n;
        return true;
    }
    template <class T> bool Value(T& v) {
        if (sizeof(T) > Left()) return false;
        v = tPXStream::FromLE<T>(FData + FAt);
        FAt += sizeof(T);
        return true;
    }
    // A record with its 2-byte length.
    bool Record() {
        uint16_t n = 0;
        return Value(n) && Take(n);
    }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FAt;
};

// Walks a channel snapshot record with its object ID that shares its module snapshots, as the
// readers of files from 1508 on read it; false at any other.
bool WalkSharedChannelSnapshot(tRecordWalk& W) {
    uint16_t id = 0, ownLength = 0;
    uint8_t own = 0;
    int32_t n = 0;
    if (!W.Value(id) || id != ChannelSnapshotObjectID || !W.Value(ownLength)) return false;
    if (ownLength > 0 && (!W.Value(own) || !W.Take(ownLength - 1u))) return false;
    return own == 0 && W.Value(n) && n >= 0 && W.Take(static_cast<size_t>(n) * 4) && W.Record();
}

// Walks a list's pool, aliases and groups (from just after the list's object ID) as the
// readers of files from 1508 on read them, up to the snapshots' count; false at what it does
// not walk whole (a module snapshot block of another length, an alias owning its modules).
bool WalkToSnapshots(tRecordWalk& W) {
    int32_t members = 0;
    if (!W.Value(members) || members < 0 || static_cast<uint64_t>(members) > W.Left()) return false;
    for (int32_t i = 0; i < members; ++i) {
        uint16_t id = 0, length = 0;
        if (!W.Value(id) || id != ModuleSnapshotObjectID || !W.Value(length) || length != ModuleBlockSize)
            return false;
        const size_t block = W.At();
        if (!W.Take(ModuleBlockSize)) return false;
        tRecordWalk count(W.Data(), W.At(), block + 44);
        int32_t n = 0;
        // The values, the parent, the original snapshot and the player.
        if (!count.Value(n) || n < 0 || !W.Take(static_cast<size_t>(n) * tControllerSnapshot::StoredSize) ||
            !W.Take(12))
            return false;
    }
    int32_t aliases = 0, groups = 0;
    if (!W.Value(aliases) || aliases < 0) return false;
    for (int32_t i = 0; i < aliases; ++i)
        if (!WalkSharedChannelSnapshot(W)) return false;
    if (!W.Value(groups) || groups < 0) return false;
    for (int32_t i = 0; i < groups; ++i)
        if (!W.Record()) return false;
    return true;
}

// Walks one console snapshot record as the readers of files from 1508 on read it, making
// nothing. False at what a part would not read whole.
bool WalkConsoleSnapshot(tRecordWalk& W) {
    uint16_t id = 0, name = 0, notes = 0, nodal = 0;
    int32_t channels = 0, midi = 0;
    if (!W.Value(id) || id != ConsoleSnapshotObjectID || !W.Value(channels) || channels < 0 ||
        static_cast<uint64_t>(channels) > W.Left())
        return false;
    for (int32_t c = 0; c < channels; ++c)
        if (!WalkSharedChannelSnapshot(W)) return false;
    if (!W.Value(name) || name > 255 || !W.Take(name) || !W.Take(8)) return false;
    if (!W.Record() || !W.Record()) return false;                   // scopes, misc scope
    if (!W.Value(midi) || midi < 0 || !W.Take(static_cast<size_t>(midi))) return false;
    if (!W.Record() || !W.Record() || !W.Record()) return false;    // relays, layout, timing
    return W.Value(notes) && W.Take(notes) && W.Value(nodal) && W.Take(nodal);
}

// Where the runs of a list's console snapshots start: a walk over their records finds it, up
// to a record a part would not read.
struct tRunStarts {
    int64_t From = -1;   // the first snapshot's record, just after their count
    int32_t Count = 0;   // the snapshots' count
    int32_t PerRun = 1;
    int32_t Walked = 0;  // the snapshots walked
    std::vector<int64_t> Starts;
};

// A few runs for each of Parts readers.
int32_t SnapshotsPerRun(int32_t Count, unsigned Parts) {
    return std::clamp<int32_t>(Count / static_cast<int32_t>(Parts * 16), 1, 8);
}

void WalkRuns(const uint8_t* Bytes, size_t Size, tRunStarts& R) {
    tRecordWalk walk(Bytes, Size, static_cast<size_t>(R.From));
    R.Starts.reserve(static_cast<size_t>(R.Count / R.PerRun + 1));
    for (R.Walked = 0; R.Walked < R.Count; ++R.Walked) {
        if (R.Walked % R.PerRun == 0) R.Starts.push_back(static_cast<int64_t>(walk.At()));
        if (!WalkConsoleSnapshot(walk)) break;
    }
}

// The walk for the parts, made on a thread of its own while the list's own thread reads the
// pool: the parts then start as soon as the pool is read. It walks the pool, aliases and groups
// to find the snapshots, and only reads the file's bytes, which nothing changes meanwhile and
// whose pages stay until snapshots are read (their progress lets them go).
class tWalkAhead {
public:
    // From: just after the list's object ID.
    tWalkAhead(const uint8_t* Bytes, size_t Size, int64_t From, unsigned Parts) {
        try {
            FStarted = FThread.Start([this, Bytes, Size, From, Parts] { Walk(Bytes, Size, From, Parts); });
        } catch (const std::exception&) {
            // No thread to be had: the list's own thread walks.
            FStarted = false;
        }
    }
    ~tWalkAhead() { Finish(); }
    tWalkAhead(const tWalkAhead&) = delete;
    tWalkAhead& operator=(const tWalkAhead&) = delete;

    // Waits for the walk; before any snapshot is read, so that none of the pages it walks has
    // gone meanwhile.
    void Finish() noexcept { FThread.WaitFor(); }
    // The runs of Count snapshots from From, when the walk found them there; null otherwise.
    const tRunStarts* RunsAt(int64_t From, int32_t Count) {
        Finish();
        return FStarted && FFound && FRuns.From == From && FRuns.Count == Count ? &FRuns : nullptr;
    }

private:
    void Walk(const uint8_t* Bytes, size_t Size, int64_t From, unsigned Parts) noexcept {
        try {
            tRecordWalk walk(Bytes, Size, static_cast<size_t>(From));
            int32_t count = 0;
            if (!WalkToSnapshots(walk) || !walk.Value(count) || count < 0 ||
                static_cast<uint64_t>(count) > walk.Left())
                return;
            FRuns.From = static_cast<int64_t>(walk.At());
            FRuns.Count = count;
            FRuns.PerRun = SnapshotsPerRun(count, Parts);
            WalkRuns(Bytes, Size, FRuns);
            FFound = true;
        } catch (...) {
            // No room for the starts: the list's own thread walks.
            FFound = false;
        }
    }

    tRunStarts FRuns;
    bool FFound = false;
    bool FStarted = false;
    tThread FThread;
};

// The walk ahead of the list being read on this thread; null outside one.
thread_local tWalkAhead* tlWalkAhead = nullptr;

// A run of console snapshots that one of the parts' readers takes whole.
struct tListRun {
    int64_t Start = 0;   // where its first snapshot should start
    int32_t Count = 0;
    std::vector<std::unique_ptr<tConsoleSnapshot>> Snapshots;
    int64_t End = 0;     // the position after the last of them
    std::atomic<bool> Done{false};
};

// A list read in parts: the runs, taken in order by whichever reader comes next. On every way
// out the readers are stopped and joined, and the handles they made are counted in the pool
// before any of them can go.
class tListParts {
public:
    tListParts(tSnapshotList& List, const uint8_t* Bytes, size_t Size, const tLoadContext& Context,
               const tSnapshotListReadValues& Values, size_t RunCount)
        : Runs(RunCount), FList(List), FBytes(Bytes), FSize(Size), FContext(Context), FValues(Values) {}
    ~tListParts() { Join(); }
    tListParts(const tListParts&) = delete;
    tListParts& operator=(const tListParts&) = delete;

    std::vector<tListRun> Runs;
    // The readers: the first is the list's own thread's.
    std::vector<std::unique_ptr<tListPart>> Parts;
    std::atomic<bool> Stop{false};

    // Starts Count - 1 more readers; how many started.
    size_t Start(size_t Count) {
        Parts.push_back(std::make_unique<tListPart>());
        for (size_t j = 1; j < Count; ++j) {
            auto p = std::make_unique<tListPart>();
            p->Index = static_cast<unsigned>(j);
            tListPart& part = *p;
            Parts.push_back(std::move(p));
            bool ok = false;
            try {
                ok = part.Thread.Start([this, &part] { Read(part); });
            } catch (const std::system_error&) {
                ok = false;
            }
            if (!ok) {
                Parts.pop_back();
                break;
            }
        }
        return Parts.size() - 1;
    }

    // Reads runs until none is left; Progress (on the list's own thread) hears where the runs
    // read in order got to.
    template <class F> void Read(tListPart& P, F Progress) {
        try {
            P.Pool = FList.Pool.get();
            P.Users.assign(static_cast<size_t>(FList.Pool->Count()), 0);
            tPXStream S(FBytes, FSize);
            S.Context = FContext;
            const tSnapshotListReadScope scope(FValues, P.Position, Stop);
            tlPart = &P;
            tlUsersApart = &P;
            for (size_t r; !Stop.load(std::memory_order_relaxed) && (r = FNext.fetch_add(1)) < Runs.size();) {
                tListRun& run = Runs[r];
                try {
                    run.Snapshots.reserve(static_cast<size_t>(run.Count));
                    S.SetPosition(run.Start);
                    for (int32_t i = 0; i < run.Count; ++i) {
                        run.Snapshots.push_back(FList.LoadItem(S));
                        run.End = S.Position();
                        if (FHeapAhead) FHeapAhead->Allocated(P.Index, LatestOf(*run.Snapshots.back()));
                    }
                } catch (...) {
                    // The reader in place reads on from where this run stopped, and meets it again.
                    Stop.store(true, std::memory_order_relaxed);
                }
                run.Done.store(true, std::memory_order_release);
                Progress();
            }
        } catch (...) {
            Stop.store(true, std::memory_order_relaxed);
        }
        tlPart = nullptr;
        tlUsersApart = nullptr;
    }
    void Read(tListPart& P) {
        const tPoolFillScope fill;
        OpenThreadHeap(ReaderHeapRoom);
        Read(P, [] {});
        P.Done.Set();
    }

    // Where the runs read in order got to from From (the first run's start), and how many
    // snapshots they hold; Whole: every run there is done and none stops short or elsewhere.
    int64_t InOrder(int64_t From, int32_t* Snapshots = nullptr) const {
        int64_t at = From;
        int32_t n = 0;
        for (const tListRun& run : Runs) {
            if (!run.Done.load(std::memory_order_acquire) || run.Start != at) break;
            at = run.End;
            n += static_cast<int32_t>(run.Snapshots.size());
            if (static_cast<int32_t>(run.Snapshots.size()) < run.Count) break;
        }
        if (Snapshots) *Snapshots = n;
        return at;
    }

    bool OthersDone() const {
        for (size_t j = 1; j < Parts.size(); ++j)
            if (!Parts[j]->Done.IsSet()) return false;
        return true;
    }
    void WaitAWhile() const {
        for (size_t j = 1; j < Parts.size(); ++j)
            if (!Parts[j]->Done.IsSet()) {
                Parts[j]->Done.WaitFor(2);
                return;
            }
    }

    // Stops and joins the readers and counts their handles; idempotent.
    void Join() noexcept {
        if (FJoined) return;
        FJoined = true;
        Stop.store(true, std::memory_order_relaxed);
        for (const auto& p : Parts) p->Thread.WaitFor();
        // Into one reader's counts, each pool member then counted once. A reader's counts are
        // the pool's size, or none when it failed before it had room for them.
        std::vector<int32_t>* all = nullptr;
        for (const auto& p : Parts) {
            if (p->Users.empty()) continue;
            if (!all) {
                all = &p->Users;
                continue;
            }
            for (size_t k = 0; k < all->size(); ++k) (*all)[k] += p->Users[k];
        }
        if (all) AddUsersApart(*FList.Pool, *all);
    }

private:
    tSnapshotList& FList;
    const uint8_t* const FBytes;
    const size_t FSize;
    const tLoadContext FContext;
    const tSnapshotListReadValues& FValues;
    tHeapPagesAhead* const FHeapAhead = tlHeapAhead;
    std::atomic<size_t> FNext{0};
    bool FJoined = false;
};

// Stereo modes are numbers of legs.
uint8_t CheckedStereoMode(uint8_t Mode) { return (Mode >= 1 && Mode <= StereoModeCount) ? Mode : 1; }

} // namespace

// ==== Module snapshot ====

void tModuleSnapshot::Store(tPXStream& S) const {
    // The whole record in one write: its fields, its values and the three trailing numbers.
    const size_t values = Data.size() * tControllerSnapshot::StoredSize;
    std::vector<uint8_t>& b = RecordScratch(2 + ModuleBlockSize + values + 12);
    uint8_t* p = b.data();
    tPXStream::ToLE<uint16_t>(static_cast<uint16_t>(ModuleBlockSize), p);
    p += 2;
    tPXStream::ToLE<int32_t>(TypeID, p);
    Name.ToBytes(p + 4);
    tPXStream::ToLE<double>(TimeStored, p + 36);
    tPXStream::ToLE<int32_t>(nControls(), p + 44);
    p[48] = ScopeFlags;
    tPXStream::ToLE<int32_t>(CrossfadeTime, p + 49);
    p[53] = IgnoreScope ? 1 : 0;
    // A pool member stores its users now; a module snapshot in no pool has none to count and
    // keeps the number it was read with.
    tPXStream::ToLE<int32_t>(Pool ? UserCount() : StoredUserCount, p + 54);
    p += ModuleBlockSize;

    ValuesToBytes(Data, p);
    p += values;

    int32_t player = 0;
    if (Player) {
        const int32_t i = StoredPlaceOf(tRefList::Players, Player);
        if (i >= 0) player = i + 1;
    }
    tPXStream::ToLE<int32_t>(ParentModuleSnapshot ? ParentModuleSnapshot->ListIndex : -1, p);
    tPXStream::ToLE<int32_t>(OriginalConsoleSnapshot ? OriginalConsoleSnapshot->ListIndex : -1, p + 4);
    tPXStream::ToLE<int32_t>(player, p + 8);
    S.WriteBytes(b.data(), b.size());
}

std::unique_ptr<tModuleSnapshot> tModuleSnapshot::Load(tPXStream& S, tModuleSnapshotList* CurrentPool) {
    const uint16_t v = S.Context.FileVersion;
    auto m = std::make_unique<tModuleSnapshot>();
    const int64_t at = S.Position();
    std::array<uint8_t, ModuleBlockSize> b{};
    S.ReadLen(b.data(), ModuleBlockSize);
    tByteReader R(b, static_cast<uint64_t>(at));
    m->TypeID = R.I32();
    R.Short(m->Name);
    m->TimeStored = R.F64();
    const int32_t n = R.I32();
    m->ScopeFlags = R.U8();
    m->CrossfadeTime = R.I32();
    m->IgnoreScope = R.Bool();
    m->StoredUserCount = R.I32();

    // The stored count must fit in what is left of the file.
    if (n < 0 || static_cast<uint64_t>(n) * tControllerSnapshot::StoredSize > S.Remaining())
        RaiseUnexpectedEnd(static_cast<uint64_t>(S.Position()));
    m->Data.resize(static_cast<size_t>(n));
    ValuesFromStream(S, m->Data);

    const int32_t parent = S.ReadValue<int32_t>();
    if (CurrentPool && parent >= 0 && parent < CurrentPool->Count()) {
        m->ParentModuleSnapshot = CurrentPool->Items(parent);
        m->ParentModuleSnapshot->ChildSnapshots.Add(m.get());
    }
    if (v >= 457) {
        m->StoredOriginalIndex = S.ReadValue<int32_t>();
        m->StoredPlayerNumber = S.ReadValue<int32_t>();
    }

    if (m->TypeID == 2 && v < 140) {
        // Old aux sends named the aux by its position in the aux group.
        const tGroup* auxes = Console() ? Console()->FindGroup(ctAuxOutputs) : nullptr;
        const int32_t count = auxes ? auxes->Count() : 0;
        for (tControllerSnapshot& r : m->Data)
            if (r.BandID < count) r.BandID = static_cast<uint8_t>(auxes->Items(r.BandID)->DataRec.ID & 0xFF);
    }
    if (m->IgnoreScope && v < 407 && m->TypeID == 12) {
        const int32_t i = m->FindControllerIndex(0, 12, 12);
        if (i >= 0) m->Data[static_cast<size_t>(i)].Value = 1.0f;
    }
    if ((m->TypeID == 1 || m->TypeID == 2 || m->TypeID == 13) && v < 967) m->v967_ConvertPanValues();
    if (m->TypeID == 12 || m->TypeID == 16) m->ScopeFlags &= static_cast<uint8_t>(~(1u << scRecall));
    m->ListIndex = v >= 900 ? -1 : -2;
    if (m->TypeID == 2 && v >= 1100 && v <= 1400) m->v1500_Correct_KlangFlags();
    return m;
}

void tModuleSnapshot::v900_ConvertRouteIDs(uint16_t aChannelID) {
    if (ListIndex != -2) return;
    ListIndex = -1;
    const tConsole* console = Console();
    const size_t n = Data.size();   // records appended here are not converted again
    for (size_t i = 0; i < n; ++i) {
        const uint8_t p = Data[i].ParameterID, m = Data[i].ModuleID, b = Data[i].BandID;
        bool route = p == 0;
        if (!route && console) {
            const tController* c = console->FindController(
                MakeControlID(static_cast<uint8_t>(aChannelID >> 8), static_cast<uint8_t>(aChannelID & 0xFF), b, m, p));
            route = c && c->Lib && c->Lib->DataType == 2;
        }
        if (route) {
            const uint32_t bits = Data[i].ValueBits();
            Data[i].SetValueBits((bits & 0x00FFFFFFu) |
                                 (static_cast<uint32_t>(UpgradeChannelType(static_cast<uint8_t>(bits >> 24))) << 24));
            if (m == 5 && p == 22 && FindControllerIndex(b, 5, 55) < 0) {
                const float f = Data[i].Value;
                tControllerSnapshot r;
                r.ParameterID = 55;
                r.ModuleID = 5;
                r.BandID = b;
                r.Flags = Data[i].Flags;
                r.Value = (f != 0.0f || std::isnan(f)) ? 1.0f : 0.0f;
                Data.push_back(r);
            }
        }
        if (m == 12 && p == 231) {
            const uint32_t bits = Data[i].ValueBits();
            Data[i].SetValueBits((bits & ~0x0000FF00u) |
                                 (static_cast<uint32_t>(UpgradeChannelType(static_cast<uint8_t>(bits >> 8))) << 8));
        }
    }
}

void tModuleSnapshot::v967_ConvertPanValues() {
    const pResponseLUT pan = PanLawTable();
    auto position = [&](float v) { return pan ? ResponseLUTIndex(*pan, 255, v) : 0; };
    switch (TypeID) {
        case 1:
            for (tControllerSnapshot& r : Data)
                if (r.ParameterID == 10 || r.ParameterID == 15) r.Value /= 100.0f;
            break;
        case 2: {
            const tResponseLUT* table = AuxSendPanTable();
            if (!table) return;
            for (tControllerSnapshot& r : Data)
                if (r.ParameterID == 3) r.Value = (*table)[static_cast<size_t>(position(r.Value))];
            break;
        }
        case 13: {
            const tResponseLUT* table = AuxSendPanTable();
            for (tControllerSnapshot& r : Data) {
                if (r.ParameterID == 22) {
                    r.Value = static_cast<float>(position(r.Value)) / 255.0f;
                } else if (r.ParameterID == 35) {
                    const int32_t pos = position(r.Value);
                    r.Value = table ? (*table)[static_cast<size_t>(pos)] : static_cast<float>(pos) / 255.0f * 2.0f - 1.0f;
                }
            }
            break;
        }
        default: break;
    }
}

void tModuleSnapshot::v1500_Correct_KlangFlags() {
    uint8_t remembered = 0;
    for (tControllerSnapshot& r : Data) {
        if (r.ParameterID == 1) remembered = r.Flags;
        else if (r.ParameterID >= 11 && r.ParameterID <= 18) r.Flags = remembered;
    }
}

// ==== Channel snapshot ====

namespace {

// Appends the channel block (length word and 39 bytes) of a channel snapshot.
uint8_t* PutChannelBlock(const tChannelSnapshot& C, uint8_t* p) {
    std::memset(p, 0, 2 + ChannelBlockSize);
    tPXStream::ToLE<uint16_t>(static_cast<uint16_t>(ChannelBlockSize), p);
    tPXStream::ToLE<uint16_t>(C.ChannelID, p + 2);
    C.ChannelTitle.ToBytes(p + 4);
    tPXStream::ToLE<int32_t>(C.ChannelPreset ? StoredPlaceOf(tRefList::Presets, C.ChannelPreset) : -1, p + 36);
    p[40] = C.StereoMode;
    return p + 2 + ChannelBlockSize;
}

// The bytes of a channel snapshot that shares its module snapshots: the object ID when
// ObjectID is not 0, the own-flag record, the pool positions (count first) and the channel
// block.
size_t SharedChannelSnapshotSize(const tChannelSnapshot& C, uint16_t ObjectID) {
    return (ObjectID != 0 ? 2 : 0) + 3 + 4 + size_t(C.Count()) * 4 + 2 + ChannelBlockSize;
}

// Puts those bytes at p (SharedChannelSnapshotSize of them).
void PutSharedChannelSnapshot(uint8_t* p, const tChannelSnapshot& C, uint16_t ObjectID) {
    const size_t id = ObjectID != 0 ? 2 : 0;
    if (id) tPXStream::ToLE<uint16_t>(ObjectID, p);
    p += id;
    tPXStream::ToLE<uint16_t>(1, p);
    p[2] = 0;
    tPXStream::ToLE<int32_t>(C.Count(), p + 3);
    p += 7;
    if (const int32_t* same = tlSharedRecords ? tlSharedRecords->Positions(C) : nullptr) {
        for (int k = 0; k < C.Count(); ++k, p += 4) tPXStream::ToLE<int32_t>(same[k], p);
    } else {
        int32_t* const noted = tlSharedRecords ? PositionScratch(size_t(C.Count())).data() : nullptr;
        int32_t* at = noted;
        for (const tModuleSnapshot* m : C) {
            tPXStream::ToLE<int32_t>(m->ListIndex, p);
            p += 4;
            if (at) *at++ = m->ListIndex;
        }
        if (noted) tlSharedRecords->Note(C, noted);
    }
    PutChannelBlock(C, p);
}

// The same bytes, as one write.
void StoreSharedChannelSnapshot(tPXStream& S, const tChannelSnapshot& C, uint16_t ObjectID) {
    std::vector<uint8_t>& b = RecordScratch(SharedChannelSnapshotSize(C, ObjectID));
    PutSharedChannelSnapshot(b.data(), C, ObjectID);
    S.WriteBytes(b.data(), b.size());
}

} // namespace

void tChannelSnapshot::Store(tPXStream& S) const {
    if (!OwnModuleSnapshots) {
        StoreSharedChannelSnapshot(S, *this, 0);
        return;
    }
    const uint8_t own = 1;
    S.WriteLen(&own, 1);
    tPXListBase::Store(S);
    std::array<uint8_t, 2 + ChannelBlockSize> b{};
    PutChannelBlock(*this, b.data());
    S.WriteBytes(b.data(), b.size());
}

void tChannelSnapshot::StoreItem(tPXStream& S, const tModuleSnapshot& Item) const {
    if (OwnModuleSnapshots) {
        S.WriteObjectID(ModuleSnapshotObjectID);
        Item.Store(S);
    } else {
        S.WriteValue<int32_t>(Item.ListIndex);
    }
}

tModuleSnapshotRef tChannelSnapshot::LoadItem(tPXStream& S) {
    tModuleSnapshotList* pool = List ? List->Pool.get() : nullptr;
    if (OwnModuleSnapshots || S.Context.FileVersion < 18) {
        S.CheckObjectID(ModuleSnapshotObjectID, "ChannelSnapshot");
        std::unique_ptr<tModuleSnapshot> m = tModuleSnapshot::Load(S, pool);
        // A shared channel snapshot of a very old file holds its values inline: they join the pool.
        if (!OwnModuleSnapshots && pool) return pool->AddSnapshot(std::move(m));
        return tModuleSnapshotRef(std::move(m));
    }
    const int32_t index = S.ReadValue<int32_t>();
    if (pool && index >= 0 && index < pool->Count()) return tModuleSnapshotRef(*pool->Items(index));
    return {};
}

std::unique_ptr<tChannelSnapshot> tChannelSnapshot::Load(tPXStream& S, tSnapshotList* aList,
                                                         tConsoleSnapshot* anOwner) {
    const uint16_t v = S.Context.FileVersion;
    tListPart* const part = tlPart;
    tModuleSnapshotList* const pool = aList ? aList->Pool.get() : nullptr;
    // A channel snapshot that shares its module snapshots holds their pool positions. The
    // record as files from version 18 on hold it (an own-flag record of one byte, clear; the
    // positions; a channel block of its full size) is taken in one piece where it lies in
    // memory; any other, or one that runs past the data, is read piece by piece, which also
    // finds the damage.
    size_t left = 0;
    const uint8_t* const here = S.InPlace(left);
    const uint8_t* inPlace = nullptr;   // its positions' count, when taken in one piece
    int32_t n = 0;
    constexpr size_t Fixed = 7 + 2 + ChannelBlockSize;
    if (here && v >= 18 && left >= Fixed && tPXStream::FromLE<uint16_t>(here) == 1 && here[2] == 0) {
        n = tPXStream::FromLE<int32_t>(here + 3);
        if (n >= 0 && static_cast<size_t>(n) <= (left - Fixed) / 4 &&
            tPXStream::FromLE<uint16_t>(here + 7 + size_t(n) * 4) == ChannelBlockSize)
            inPlace = here + 3;
    }
    uint8_t own = 0;
    if (!inPlace) S.ReadLen(&own, 1);
    // A part names pool members only: the parent an own module snapshot names is changed.
    if (part && (own != 0 || v < 18)) throw tPartRefused{};
    auto cs = std::make_unique<tChannelSnapshot>(aList, anOwner, own != 0, 0);
    const tKeptOnFailure keep(cs);
    // Takes the n positions at raw: one handle for each that names a pool member.
    const auto takeShared = [&](const uint8_t* raw) {
        cs->FItems.reserve(static_cast<size_t>(n));
        if (tUsersApart* const apart = tlUsersApart; apart && pool && apart->Pool == pool) {
            // A position outside the pool names nothing. The handles are counted apart: no
            // member is touched.
            const auto members = static_cast<uint32_t>(std::min<size_t>(apart->Users.size(), static_cast<size_t>(pool->Count())));
            int32_t* const users = apart->Users.data();
            for (int32_t i = 0; i < n; ++i)
                if (const auto k = tPXStream::FromLE<uint32_t>(raw + size_t(i) * 4); k < members) {
                    cs->FItems.emplace_back(*pool->MemberAt(k), tModuleSnapshotRef::tNotCounted{});
                    ++users[k];
                }
        } else {
            // The members are asked for first and counted after, so that their fetches from
            // memory overlap. Only the entries filled are read: no need to clear them for
            // every channel snapshot.
            const int32_t members = pool ? pool->Count() : 0;
            std::array<tModuleSnapshot*, 64> batch;
            for (int32_t i = 0; i < n;) {
                size_t got = 0;
                for (; i < n && got < batch.size(); ++i)
                    if (const int32_t k = tPXStream::FromLE<int32_t>(raw + size_t(i) * 4); k >= 0 && k < members) {
                        tModuleSnapshot* m = pool->Items(k);
                        PrefetchUserCount(m);
                        batch[got++] = m;
                    }
                for (size_t j = 0; j < got; ++j) cs->FItems.emplace_back(*batch[j]);
            }
        }
    };

    std::array<uint8_t, ChannelBlockSize> b{};
    std::span<const uint8_t> block(b);
    int64_t at;
    if (inPlace) {
        takeShared(inPlace + 4);
        const size_t positions = 7 + size_t(n) * 4;
        at = S.Position() + static_cast<int64_t>(positions);
        block = std::span<const uint8_t>(here + positions + 2, ChannelBlockSize);
        S.SkipInPlace(positions + 2 + ChannelBlockSize);
    } else {
        bool whole = false;
        if (!cs->OwnModuleSnapshots && v >= 18) {
            const int64_t from = S.Position();
            n = S.ReadValue<int32_t>();
            if (n >= 0 && static_cast<uint64_t>(n) * 4 <= S.Remaining()) {
                std::vector<uint8_t>& raw = RecordScratch(static_cast<size_t>(n) * 4);
                S.ReadBytes(raw.data(), raw.size());
                takeShared(raw.data());
                // The list reading it keeps the windows alive after each channel snapshot.
                whole = true;
            } else {
                S.Seek(from, TSeekOrigin::soBeginning);
            }
        }
        if (!whole) {
            if (part) throw tPartRefused{};
            cs->tPXListBase::Load(S);
        }
        at = S.Position();
        S.ReadLen(b.data(), ChannelBlockSize);
    }
    tByteReader R(block, static_cast<uint64_t>(at));
    cs->ChannelID = R.U16();
    tShortString<31> title;
    R.Short(title);
    cs->ChannelTitle = tChannelTitle::OfChannel(cs->ChannelID, title);
    const int32_t preset = R.I32();
    cs->StereoMode = CheckedStereoMode(R.U8());

    if (v < 900) {
        cs->ChannelID = UpgradeChannelID(cs->ChannelID);
        for (tModuleSnapshot* m : *cs)
            if (m) m->v900_ConvertRouteIDs(cs->ChannelID);
    }
    auto& items = cs->FItems;
    items.erase(std::remove_if(items.begin(), items.end(), [](const tModuleSnapshotRef& r) { return !r; }),
                items.end());
    cs->MarkChanged();
    cs->ChannelPreset = preset != -1 ? ReadPreset(preset) : nullptr;

    // Only files older than 1508 ask the tree.
    const uint8_t type = static_cast<uint8_t>(cs->ChannelID >> 8);
    const bool due = (type == ctControlGroups && v < 203) || (type == ctCargoRack && v < 1400) ||
                     (cs->ChannelID >= 256 && cs->ChannelID <= 1279 && v < 1508);
    if (due && cs->Count() > 0 && Console())
        if (tChannel* ch = Console()->FindChannelID(cs->ChannelID)) cs->Items(0)->SynchroniseControllers(*ch);
    return cs;
}

// ==== Console snapshot ====

std::array<uint8_t, tConsoleSnapshot::TimingBlockSize> tConsoleSnapshot::TimingBlock() const {
    std::vector<uint8_t> v;
    tByteWriter W(v);
    W.I32(Number);
    W.U16(CrossFadeTime);
    W.U8(GroupNumber);
    W.Bool(SkipPrevNext);
    W.U16(RowHeight);
    W.I32(RecallAt);
    W.I32(Duration);
    W.I32(PlayFrom);
    W.I32(PlayTo);
    W.I32(LocateTo);
    W.U32(NotesFontColour);
    W.U32(NotesColour);
    W.U8(NotesFontCharSet);
    W.U8(NotesFontSize);
    W.U8(NotesFontStyle);
    W.Short(NotesFontName);
    W.U16(MIDIcontrolNumber);
    W.U16(CrossfadeWaitTime);
    W.I32(MacroIndex);
    return ToArray<TimingBlockSize>(v);
}

void tConsoleSnapshot::SetTimingBlock(const std::array<uint8_t, TimingBlockSize>& b) {
    tByteReader R(b);
    Number = R.I32();
    CrossFadeTime = R.U16();
    GroupNumber = R.U8();
    SkipPrevNext = R.Bool();
    RowHeight = R.U16();
    RecallAt = R.I32();
    Duration = R.I32();
    PlayFrom = R.I32();
    PlayTo = R.I32();
    LocateTo = R.I32();
    NotesFontColour = R.U32();
    NotesColour = R.U32();
    NotesFontCharSet = R.U8();
    NotesFontSize = R.U8();
    NotesFontStyle = R.U8();
    R.Short(NotesFontName);
    MIDIcontrolNumber = R.U16();
    CrossfadeWaitTime = R.U16();
    MacroIndex = R.I32();
}

void tConsoleSnapshot::Store(tPXStream& S) const {
    // The list's own store, with the memory asked ahead for the channel snapshots still to
    // come and their module lists: each lies elsewhere on the heap, and the walk would wait
    // for every one of them. A record is written in a few tens of nanoseconds, so each step
    // is asked for several records before the one that needs it.
    const int n = Count();
    constexpr int Ahead = 8;
    const auto askAhead = [this, n](int i) {
        if (i + 3 * Ahead < n) {
            const tChannelSnapshot* later = Items(i + 3 * Ahead);
            __builtin_prefetch(later);
            __builtin_prefetch(&later->ChannelTitle);
            __builtin_prefetch(&later->ChannelID);
        }
        if (i + 2 * Ahead < n) Items(i + 2 * Ahead)->PrefetchModuleSnapshots();
        // A shared record names each module snapshot's place in the pool, kept in the member,
        // unless the list's store has the places of the same module snapshots at hand.
        if (i + Ahead < n) {
            const tChannelSnapshot& C = *Items(i + Ahead);
            if (!tlSharedRecords || C.OwnModuleSnapshots || !tlSharedRecords->Positions(C))
                for (const tModuleSnapshot* m : C)
                    if (m) __builtin_prefetch(&m->ListIndex);
        }
    };
    // The shared records, a few tens of bytes each, are gathered and written some tens of KB at
    // a time: a write through the stream for each cost more than making it. The bytes are the
    // ones StoreItem writes, in the same order.
    S.WriteValue<int32_t>(n);
    std::vector<uint8_t>& batch = RecordBatch();
    batch.clear();
    const auto flush = [&] {
        if (!batch.empty()) S.WriteBytes(batch.data(), batch.size());
        batch.clear();
    };
    for (int i = 0; i < n; ++i) {
        askAhead(i);
        const tChannelSnapshot& C = *Items(i);
        if (C.OwnModuleSnapshots) {
            flush();
            StoreItem(S, C);
        } else {
            const size_t at = batch.size();
            batch.resize(at + SharedChannelSnapshotSize(C, ChannelSnapshotObjectID));
            PutSharedChannelSnapshot(batch.data() + at, C, ChannelSnapshotObjectID);
            if (batch.size() >= RecordBatchBytes) flush();
        }
        KeepWindowsAlive();
    }
    flush();
    S.StrWrite(Name.str());
    S.WriteValue<double>(TimeStored);

    std::array<uint8_t, SnapshotControllerScopeSize> scope{};
    for (size_t k = 0; k < ControllerScope.size(); ++k) std::memcpy(scope.data() + k * 32, ControllerScope[k].data(), 32);
    S.WriteLen(scope.data(), static_cast<uint16_t>(scope.size()));

    uint8_t misc[2];
    tPXStream::ToLE<uint16_t>(MiscScope, misc);
    S.WriteLen(misc, 2);

    const std::string midi = MIDIlist ? MIDIlist->MIDIstrings : std::string();
    S.WriteValue<int32_t>(static_cast<int32_t>(midi.size()));
    S.WriteBytes(midi.data(), midi.size());

    uint8_t relays[8];
    tPXStream::ToLE<uint32_t>(RelaySnapshot[0], relays);
    tPXStream::ToLE<uint32_t>(RelaySnapshot[1], relays + 4);
    S.WriteLen(relays, 8);

    const tConsoleLayoutRec::tBytes layout = LayoutSnapshot.ToBytes();
    S.WriteLen(layout.data(), static_cast<uint16_t>(layout.size()));

    const auto timing = TimingBlock();
    S.WriteLen(timing.data(), static_cast<uint16_t>(timing.size()));

    // Notes are a zero-terminated text: what follows a zero byte is not part of it.
    const size_t len = std::min({Notes.find('\0'), Notes.size(), NotesMaxLength});
    S.WriteValue<uint16_t>(static_cast<uint16_t>(len));
    S.WriteBytes(Notes.data(), len);

    const size_t entries = std::min(NodalProcessorAllocation.size(), NodalMaxEntries);
    S.WriteValue<uint16_t>(static_cast<uint16_t>(entries * 4));
    for (size_t i = 0; i < entries; ++i) S.WriteValue<int32_t>(NodalProcessorAllocation[i]);
}

void tConsoleSnapshot::StoreItem(tPXStream& S, const tChannelSnapshot& Item) const {
    if (!Item.OwnModuleSnapshots) {
        // The object ID goes with the record's one write.
        StoreSharedChannelSnapshot(S, Item, ChannelSnapshotObjectID);
        return;
    }
    S.WriteObjectID(ChannelSnapshotObjectID);
    Item.Store(S);
}

std::unique_ptr<tChannelSnapshot> tConsoleSnapshot::LoadItem(tPXStream& S) {
    S.CheckObjectID(ChannelSnapshotObjectID, "ConsoleSnapshot");
    return tChannelSnapshot::Load(S, List, this);
}

std::unique_ptr<tConsoleSnapshot> tConsoleSnapshot::Load(tPXStream& S, tSnapshotList* aList) {
    const uint16_t v = S.Context.FileVersion;
    auto s = std::make_unique<tConsoleSnapshot>(aList, 0);
    const tKeptOnFailure keep(s);
    s->tPXListBase::Load(S);
    s->Name = S.StrRead();
    s->TimeStored = S.ReadValue<double>();

    std::array<uint8_t, SnapshotControllerScopeSize> scope{};
    S.ReadLen(scope.data(), static_cast<uint16_t>(scope.size()));
    for (size_t k = 0; k < s->ControllerScope.size(); ++k) std::memcpy(s->ControllerScope[k].data(), scope.data() + k * 32, 32);
    if (v < 666) s->ControllerScope[22 - 1] = FullSet256();
    if (v < 955) s->ControllerScope[19 - 1] = FullSet256();
    if (ReadVantleProcessing())
        for (int t = 26; t <= 31; ++t) s->ControllerScope[static_cast<size_t>(t - 1)] = FullSet256();

    uint8_t misc[2];
    S.ReadLen(misc, 2);
    s->MiscScope = tPXStream::FromLE<uint16_t>(misc);

    const int64_t midiAt = S.Position();
    const int32_t m = S.ReadValue<int32_t>();
    if (m < 0 || static_cast<uint64_t>(m) > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(midiAt));
    if (m > 0) {
        std::string midi(static_cast<size_t>(m), '\0');
        S.ReadBytes(midi.data(), midi.size());
        s->MIDIlist = std::make_unique<tMIDIlist>(std::move(midi));
    }

    uint8_t relays[8];
    S.ReadLen(relays, 8);
    s->RelaySnapshot = {tPXStream::FromLE<uint32_t>(relays), tPXStream::FromLE<uint32_t>(relays + 4)};

    tConsoleLayoutRec::tBytes layout{};
    S.ReadLen(layout.data(), static_cast<uint16_t>(layout.size()));
    s->LayoutSnapshot = tConsoleLayoutRec::FromBytes(layout);
    if (v < 500) UpgradeLayoutRecV1(s->LayoutSnapshot);
    else if (v < 900) UpgradeLayoutRecV2(s->LayoutSnapshot);
    if (v < 455 && s->LayoutSnapshot.LockedMasterBridgeRow != 0) s->LayoutSnapshot.LockedMasterBridgeRow += 4;

    std::array<uint8_t, TimingBlockSize> timing{};
    S.ReadLen(timing.data(), static_cast<uint16_t>(timing.size()));
    s->SetTimingBlock(timing);

    const uint16_t n = S.ReadValue<uint16_t>();
    std::string notes(n, '\0');
    S.ReadBytes(notes.data(), notes.size());
    if (const size_t z = notes.find('\0'); z != std::string::npos) notes.resize(z);
    s->Notes = std::move(notes);

    if (v >= 950 && aList && s->GroupNumber > aList->Groups->Count()) s->GroupNumber = 0;
    if (v < 900) {
        s->CrossfadeWaitTime = 0;
    } else {
        const uint16_t bytes = S.ReadValue<uint16_t>();
        std::vector<uint8_t> raw(bytes);
        S.ReadBytes(raw.data(), raw.size());
        // Bytes beyond the last whole entry are dropped.
        s->NodalProcessorAllocation.resize(bytes / 4);
        for (size_t i = 0; i < s->NodalProcessorAllocation.size(); ++i)
            s->NodalProcessorAllocation[i] = tPXStream::FromLE<int32_t>(raw.data() + i * 4);
    }
    if (v < 989) s->SortChannelSnapshots();
    if (v < 1901) s->MacroIndex = -1;
    if (ReadTheatreConsole()) s->MiscScope &= static_cast<uint16_t>(~msLocked);
    return s;
}

// ==== Pool, aliases, groups ====

void tModuleSnapshotList::Store(tPXStream& S) const {
    // Indexes of the last store are stale: a parent not written yet must not be named by one.
    for (tModuleSnapshot* m : *this) m->ListIndex = -1;
    StoredIndex = 0;
    S.WriteValue<int32_t>(Count());
    for (tModuleSnapshot* m : *this) {
        StoreItem(S, *m);
        m->ListIndex = StoredIndex++;
        // A large show's pool is most of its snapshots' bytes: the windows keep painting.
        KeepWindowsAlive();
    }
}

void tModuleSnapshotList::StoreItem(tPXStream& S, const tModuleSnapshot& Item) const {
    S.WriteObjectID(ModuleSnapshotObjectID);
    Item.Store(S);
}

tModuleSnapshotHold tModuleSnapshotList::LoadItem(tPXStream& S) {
    S.CheckObjectID(ModuleSnapshotObjectID, Description.str());
    return tModuleSnapshot::Load(S, this);
}

void tModuleSnapshotList::LoadAndAppendItem(tPXStream& S) {
    tModuleSnapshotHold m = LoadItem(S);
    m->Pool = this;
    if (tHeapPagesAhead* ahead = tlHeapAhead; ahead && FItems.size() % 16 == 0) ahead->Allocated(0, m.get());
    FItems.push_back(std::move(m));
}

std::unique_ptr<tChannelSnapshot> tChannelSnapshotList::LoadItem(tPXStream& S) {
    S.CheckObjectID(ChannelSnapshotObjectID, Description.str());
    return tChannelSnapshot::Load(S, List, nullptr);
}

void tChannelSnapshotList::StoreItem(tPXStream& S, const tChannelSnapshot& Item) const {
    S.WriteObjectID(ChannelSnapshotObjectID);
    Item.Store(S);
}

std::unique_ptr<tSnapshotGroupRec> tSnapshotGroupsList::LoadItem(tPXStream& S) {
    auto g = std::make_unique<tSnapshotGroupRec>();
    if (S.Context.FileVersion >= 1503) {
        std::array<uint8_t, tSnapshotGroupRec::StoredSize> b{};
        S.ReadLen(b.data(), static_cast<uint16_t>(b.size()));
        *g = tSnapshotGroupRec::FromBytes(b.data());
    } else {
        // Only the name, raw; the rest as a new group has it.
        uint8_t name[32];
        S.ReadBytes(name, sizeof name);
        g->Name.FromBytes(name);
        for (tSectionScopeRec& r : g->SectionScope) InitialiseSectionScopeRec(r);
    }
    return g;
}

void tSnapshotGroupsList::StoreItem(tPXStream& S, const tSnapshotGroupRec& Item) const {
    std::array<uint8_t, tSnapshotGroupRec::StoredSize> b{};
    Item.ToBytes(b.data());
    S.WriteLen(b.data(), static_cast<uint16_t>(b.size()));
}

// ==== Snapshot list ====

std::array<uint8_t, tSnapshotList::SettingsBlockSize> tSnapshotList::SettingsBlock() const {
    std::vector<uint8_t> v;
    tByteWriter W(v);
    W.I32(CurrentSnapshotIndex);
    W.I32(UndoSnapshotIndex);
    W.I32(SurfaceSnapshotIndex);
    W.I32(ScrollIndex);
    W.I32(CurrentAutoMode);
    for (bool f : {AutoSafe, Visible, ViewScope, ViewTimed, MIDIcontrol, MIDIoutput, ScopePreview, TouchToRecall}) W.Bool(f);
    W.U8(AutoUpdateOptions);
    W.U8(GroupOptions);
    W.Bool(UndoEnabled);
    W.U32(ChangedSinceSnapshot);
    for (bool f : {MIDIsafe, RelaySafe, NotesVisible, OverviewVisible}) W.Bool(f);
    WriteExclusions(W, AutoUpdateExclusions);
    W.I32(ChannelSnapshotColumn);
    W.Bool(WavesSafe);
    for (TColor c : CustomColours) W.U32(c);
    W.Bool(PrincipalsUpdatePlayers);
    WriteExclusions(W, PlayerUpdateExclusions);
    W.U32(RelayScope);
    W.Bool(LargeRows);
    W.Bool(WhiteText);
    W.Bool(UseNotesColour);
    W.U8(BackgroundBrightness);
    W.U8(RippleDownOptions);
    W.Bool(RecordRecallTimes);
    W.Bool(KlangPositionsSafe);
    W.Bool(FourierSafe);
    return ToArray<SettingsBlockSize>(v);
}

void tSnapshotList::SetSettingsBlock(const std::array<uint8_t, SettingsBlockSize>& b) {
    tByteReader R(b);
    CurrentSnapshotIndex = R.I32();
    UndoSnapshotIndex = R.I32();
    SurfaceSnapshotIndex = R.I32();
    ScrollIndex = R.I32();
    CurrentAutoMode = R.I32();
    for (bool* f : {&AutoSafe, &Visible, &ViewScope, &ViewTimed, &MIDIcontrol, &MIDIoutput, &ScopePreview, &TouchToRecall})
        *f = R.Bool();
    AutoUpdateOptions = R.U8();
    GroupOptions = R.U8();
    UndoEnabled = R.Bool();
    ChangedSinceSnapshot = R.U32();
    for (bool* f : {&MIDIsafe, &RelaySafe, &NotesVisible, &OverviewVisible}) *f = R.Bool();
    ReadExclusions(R, AutoUpdateExclusions);
    ChannelSnapshotColumn = R.I32();
    WavesSafe = R.Bool();
    for (TColor& c : CustomColours) c = R.U32();
    PrincipalsUpdatePlayers = R.Bool();
    ReadExclusions(R, PlayerUpdateExclusions);
    RelayScope = R.U32();
    LargeRows = R.Bool();
    WhiteText = R.Bool();
    UseNotesColour = R.Bool();
    BackgroundBrightness = R.U8();
    RippleDownOptions = R.U8();
    RecordRecallTimes = R.Bool();
    KlangPositionsSafe = R.Bool();
    FourierSafe = R.Bool();
}

void tSnapshotList::Store(tPXStream& S) const {
    for (int i = 0; i < Count(); ++i) Items(i)->ListIndex = i;
    S.WriteObjectID(SnapshotListObjectID);
    Pool->Store(S);
    {
        // The pool has numbered its members: from here on their places stay.
        tSharedRecordMemory memory;
        const tThreadPointerScope<tSharedRecordMemory> scope(tlSharedRecords, &memory);
        Aliases->Store(S);
        Groups->Store(S);
        tPXListBase::Store(S);
    }

    const tSnapshotListStoreScope* beside = tlStoreBeside;
    const tAutoUpdateSwitches switches = beside ? beside->Values.Switches : AutoUpdateSwitchesNow();
    AutoUpdateOptions = static_cast<uint8_t>(AutoUpdateOptions & ~0x03);
    if (switches.AutoUpdate) AutoUpdateOptions |= 0x01;
    if (switches.TheatreAutoUpdate) AutoUpdateOptions |= 0x02;

    const auto settings = SettingsBlock();
    const size_t size = S.Context.FileVersion >= 2010 ? SettingsBlockSize : SettingsBlockSizeBefore2010;
    S.WriteLen(settings.data(), static_cast<uint16_t>(size));

    std::array<uint8_t, SectionScopeSize> scopes{};
    for (size_t k = 0; k < 4; ++k) SectionScope[k].ToBytes(scopes.data() + k * tSectionScopeRec::StoredSize);
    S.WriteLen(scopes.data(), static_cast<uint16_t>(scopes.size()));

    std::vector<uint8_t> ex;
    tByteWriter W(ex);
    for (const tUpdateExclusions& e : SectionAutoUpdateExclusions) WriteExclusions(W, e);
    S.WriteLen(ex.data(), static_cast<uint16_t>(ex.size()));

    if (!beside) SetSnapshotsModified(false);
}

void tSnapshotList::StoreItem(tPXStream& S, const tConsoleSnapshot& Item) const {
    S.WriteObjectID(ConsoleSnapshotObjectID);
    Item.Store(S);
    if (const tSnapshotListStoreScope* beside = tlStoreBeside) beside->Stored.fetch_add(1, std::memory_order_release);
    else if (Count() > 0) SnapshotSaveProgress().Announce(50.0 / Count());
}

std::unique_ptr<tConsoleSnapshot> tSnapshotList::LoadItem(tPXStream& S) {
    S.CheckObjectID(ConsoleSnapshotObjectID, "SnapshotList");
    std::unique_ptr<tConsoleSnapshot> s = tConsoleSnapshot::Load(S, this);
    const tKeptOnFailure keep(s);
    if (const tSnapshotListReadScope* beside = tlReadBeside) {
        // The main thread reports it; a load that failed meanwhile wants no more.
        beside->Position.store(S.Position(), std::memory_order_release);
        if (beside->Abandon.load(std::memory_order_relaxed)) throw std::runtime_error("Snapshot list read abandoned");
    } else {
        SnapshotLoadProgress().Announce(S.Position());
    }
    return s;
}

std::unique_ptr<tSnapshotList> tSnapshotList::Load(tPXStream& S) {
    // The pages of a list freed for this one that it did not take go back once it is read (or
    // failed).
    struct tKeptGoBack {
        ~tKeptGoBack() { ReleaseKeptPooledPages(); }
    } const keptGoBack;
    auto list = std::make_unique<tSnapshotList>();
    list->LoadSection(S);
    return list;
}

void tSnapshotList::LoadSection(tPXStream& S) {
    const uint16_t v = S.Context.FileVersion;
    // Its channel snapshots, their module snapshot lists and the pool's members come from
    // blocks of the pool: a list read and freed as a whole costs no heap call per object, and
    // the next list read takes the blocks this one leaves, their pages made.
    const tPoolFillScope fill;
    S.CheckObjectID(SnapshotListObjectID, "SnapshotList");
    // A list that may be read in parts has their runs found while its pool is read, and its
    // readers' pages made ahead of them.
    std::optional<tWalkAhead> ahead;
    std::optional<tHeapPagesAhead> pagesAhead;
    if (const tSnapshotListReadScope* beside = tlReadBeside;
        beside && !tlPart && S.ReadMemory() && v >= 1508 && beside->Split.Parts >= 2) {
        ahead.emplace(S.ReadMemory(), static_cast<size_t>(S.Size()), S.Position(), beside->Split.Parts);
        pagesAhead.emplace(beside->Split.Parts, ReaderPagesAhead);
        OpenThreadHeap(ReaderHeapRoom);
    }
    const tThreadPointerScope<tWalkAhead> walkAhead(tlWalkAhead, ahead ? &*ahead : nullptr);
    const tThreadPointerScope<tHeapPagesAhead> heapAhead(tlHeapAhead, pagesAhead && pagesAhead->Running() ? &*pagesAhead : nullptr);
    // Pool indexes name positions: nothing read may take a member out of the pool before
    // every reference is read.
    Pool->DeferFrees = true;
    Pool->Load(S);
    if (v >= 150) Aliases->Load(S);
    if (v >= 950) Groups->Load(S);
    LoadSnapshots(S);
    Pool->DeferFrees = false;
    Pool->ConvertOriginalSnapshotsToPointers(*this);

    SnapshotNextTime = -1;
    auto settings = SettingsBlock();
    S.ReadLen(settings.data(), static_cast<uint16_t>(v > 2009 ? SettingsBlockSize : SettingsBlockSizeBefore2010));
    SetSettingsBlock(settings);

    if (v < 17) ChangedSinceSnapshot = 0;
    if (v < 100) Pool->RemoveUnused();
    if (v < 125) AutoUpdateExclusions[12 - 1] = 0x2200;
    if (v < 456) CustomColours.fill(0x1FFFFFFF);
    if (v < 724) {
        // Module type 12 held parameter numbers: 33 (fader) now means module type 22, 34 the mute.
        const uint16_t e = PlayerUpdateExclusions[12 - 1];
        const auto either = [e](uint8_t p) { return (e & 0xFF) == p || (e >> 8) == p; };
        PlayerUpdateExclusions[22 - 1] = either(33) ? 0xFFFF : 0;
        PlayerUpdateExclusions[12 - 1] = either(34) ? 0xFFFF : 0;
    }
    if (v < 705) {
        LargeRows = TouchToRecall;
        UseNotesColour = true;
        BackgroundBrightness = 163;
        RippleDownOptions = 1;
    }
    if (v < 950) v950_ConvertSnapshotGroups();
    if (v < 989)
        for (tConsoleSnapshot* s : *this) s->RemoveDuplicates();
    const uint8_t type = S.Context.FileConsoleType;
    if (v < 1100 || !(type == 21 || (type >= 23 && type <= 27)))
        for (tUpdateExclusions* e : {&AutoUpdateExclusions, &PlayerUpdateExclusions})
            for (const auto& [branded, standard] : BrandedStandardTypes)
                (*e)[static_cast<size_t>(branded - 1)] = (*e)[static_cast<size_t>(standard - 1)];

    if (v >= 1503) {
        std::array<uint8_t, SectionScopeSize> scopes{};
        S.ReadLen(scopes.data(), static_cast<uint16_t>(scopes.size()));
        for (size_t k = 0; k < 4; ++k) SectionScope[k] = tSectionScopeRec::FromBytes(scopes.data() + k * tSectionScopeRec::StoredSize);
    } else {
        InitialiseSectionScope();
    }
    if (v < 1504 && (GroupOptions & 0x02))
        for (tSnapshotGroupRec* g : *Groups) g->RelativeChanges.fill(0x411000);
    if (v >= 1507) {
        std::array<uint8_t, SectionAutoUpdateExclusionsSize> ex{};
        S.ReadLen(ex.data(), static_cast<uint16_t>(ex.size()));
        tByteReader R(ex);
        for (tUpdateExclusions& e : SectionAutoUpdateExclusions) ReadExclusions(R, e);
    } else {
        for (tUpdateExclusions& e : SectionAutoUpdateExclusions) e[12 - 1] = 0x2200;
    }

    if (CurrentSnapshotIndex >= 0 && CurrentSnapshotIndex < Count() && (Items(CurrentSnapshotIndex)->MiscScope & msTimed))
        DurationSnapshotIndex = CurrentSnapshotIndex;
    if (!ReadTheatreConsole()) {
        AutoUpdateOptions &= static_cast<uint8_t>(~0x02);
        GroupOptions &= static_cast<uint8_t>(~0x02);
    }
    // A list read beside the main thread sets them when it is taken over.
    if (!tlReadBeside) ApplyLoadedSnapshotListSettings(*this);
}

void tSnapshotList::LoadSnapshots(tPXStream& S) {
    if (tlWalkAhead) tlWalkAhead->Finish();
    // As the list base reads its items.
    const int64_t at = S.Position();
    const int32_t n = S.ReadValue<int32_t>();
    if (n < 0 || static_cast<uint64_t>(n) > S.Remaining()) RaiseUnexpectedEnd(static_cast<uint64_t>(at));
    SetCapacity(n);
    const int32_t inParts = LoadSnapshotsInParts(S, n);
    const tInPlaceUsers users(*Pool);
    for (int32_t i = inParts; i < n; ++i) {
        LoadAndAppendItem(S);
        if (tHeapPagesAhead* ahead = tlHeapAhead) ahead->Allocated(0, LatestOf(*Items(Count() - 1)));
        KeepWindowsAlive();
    }
}

int32_t tSnapshotList::LoadSnapshotsInParts(tPXStream& S, int32_t Count) {
    const tSnapshotListReadScope* const beside = tlReadBeside;
    const uint8_t* const bytes = S.ReadMemory();
    if (!beside || tlPart || !bytes || S.Context.FileVersion < 1508 || beside->Split.Parts < 2 ||
        Count < static_cast<int64_t>(beside->Split.Parts) * std::max<int32_t>(beside->Split.SmallestPart, 1))
        return 0;

    // The runs the readers take, a few for each, where the walk ahead found them, else walked
    // here.
    const size_t size = static_cast<size_t>(S.Size());
    const int64_t from = S.Position();
    tRunStarts walkedHere;
    const tRunStarts* found = tlWalkAhead ? tlWalkAhead->RunsAt(from, Count) : nullptr;
    if (found && found->PerRun == SnapshotsPerRun(Count, beside->Split.Parts)) {
        ++beside->Figures.WalkedAhead;
    } else {
        walkedHere.From = from;
        walkedHere.Count = Count;
        walkedHere.PerRun = SnapshotsPerRun(Count, beside->Split.Parts);
        WalkRuns(bytes, size, walkedHere);
        found = &walkedHere;
    }
    const std::vector<int64_t>& starts = found->Starts;
    const int32_t perRun = found->PerRun;
    const int32_t walked = found->Walked;
    const auto runs = static_cast<size_t>((walked + perRun - 1) / perRun);
    if (runs < 2) return 0;
    tListParts parts(*this, bytes, size, S.Context, beside->Values, runs);
    for (size_t r = 0; r < runs; ++r) {
        tListRun& run = parts.Runs[r];
        run.Start = run.End = starts[r] + (r > 0 ? beside->Split.StartShift : 0);
        run.Count = std::min<int32_t>(perRun, walked - static_cast<int32_t>(r) * perRun);
    }
    const size_t started = parts.Start(beside->Split.Parts);
    if (started == 0) return 0;
    beside->Figures.PartsStarted += static_cast<int32_t>(started);

    // This thread reads runs too. The progress is where the runs read in order got to: what
    // lies behind it is never read again, whatever a later run meets.
    const auto progress = [&] {
        if (beside->Abandon.load(std::memory_order_relaxed)) parts.Stop.store(true, std::memory_order_relaxed);
        beside->Position.store(parts.InOrder(from), std::memory_order_release);
    };
    parts.Read(*parts.Parts.front(), progress);
    while (!parts.OthersDone()) {
        progress();
        parts.WaitAWhile();
    }
    parts.Join();

    // The runs that start where the one before ended, up to the first that stopped short; the
    // rest is read in place from there.
    int32_t taken = 0;
    const int64_t at = parts.InOrder(from, &taken);
    int32_t moved = 0;
    for (tListRun& run : parts.Runs) {
        for (std::unique_ptr<tConsoleSnapshot>& s : run.Snapshots) {
            if (moved == taken) break;
            FItems.push_back(std::move(s));
            ++moved;
        }
        if (moved == taken) break;
    }
    MarkChanged();
    beside->Figures.SnapshotsInParts += taken;
    beside->Figures.ReadOn += Count - taken;
    beside->Position.store(at, std::memory_order_release);
    S.SetPosition(at);
    return taken;
}

unsigned SnapshotListReadParts(unsigned Processors) {
    return Processors < 3 ? 0 : 2;
}

void ApplyLoadedSnapshotListSettings(const tSnapshotList& List) {
    tSnapshotGlobals& g = SnapshotGlobals();
    SetSnapshotsModified(false);
    g.SnapshotAutoUpdate = (List.AutoUpdateOptions & 0x01) != 0;
    if (SnapshotDataSessionTheatreConsole()) g.TheatreAutoUpdateOption = (List.AutoUpdateOptions & 0x02) != 0;
}

// ==== Read beside the main thread ====

tSnapshotListReadValues SnapshotListReadValuesNow() {
    tSnapshotListReadValues v;
    const int32_t n = RefListCount(tRefList::Presets);
    v.Presets.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) v.Presets.push_back(RefListItem(tRefList::Presets, i));
    v.VantleProcessing = VantleProcessingEnabled();
    v.TheatreConsole = SnapshotDataSessionTheatreConsole();
    return v;
}

tSnapshotListStoreValues SnapshotListStoreValuesNow() {
    tSnapshotListStoreValues v;
    for (const tRefList list : {tRefList::Presets, tRefList::Players}) {
        auto& places = list == tRefList::Presets ? v.Presets : v.Players;
        const int32_t n = RefListCount(list);
        for (int32_t i = 0; i < n; ++i)
            if (const tListItem* item = RefListItem(list, i)) places.emplace(item, i);
    }
    v.Switches = AutoUpdateSwitchesNow();
    return v;
}

tSnapshotListStoreScope::tSnapshotListStoreScope(const tSnapshotListStoreValues& aValues, std::atomic<int32_t>& aStored)
    : Values(aValues), Stored(aStored), FOuter(tlStoreBeside) {
    tlStoreBeside = this;
}

tSnapshotListStoreScope::~tSnapshotListStoreScope() { tlStoreBeside = FOuter; }

void FinishSnapshotListStoredBeside(const tSnapshotList&) { SetSnapshotsModified(false); }

tSnapshotListReadScope::tSnapshotListReadScope(const tSnapshotListReadValues& aValues, std::atomic<int64_t>& aPosition,
                                               const std::atomic<bool>& anAbandon, const tSnapshotListSplit& aSplit)
    : Values(aValues), Position(aPosition), Abandon(anAbandon), Split(aSplit), FOuter(tlReadBeside) {
    tlReadBeside = this;
}

tSnapshotListReadScope::~tSnapshotListReadScope() { tlReadBeside = FOuter; }

void tSnapshotList::v950_ConvertSnapshotGroups() {
    bool inRun = false;
    uint8_t group = 0;
    for (tConsoleSnapshot* s : *this) {
        if (s->GroupNumber == 0) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            inRun = true;
            // Group numbers are bytes: runs beyond the 255th get no group.
            if (Groups->Count() < 255) {
                Groups->AddGroup(std::string(1, static_cast<char>('A' + Groups->Count())), 0);
                group = static_cast<uint8_t>(Groups->Count());
            } else {
                group = 0;
            }
        }
        s->GroupNumber = group;
    }
}

} // namespace zx
