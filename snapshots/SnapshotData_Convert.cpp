// Bringing the snapshot store back into agreement with the console tree after the tree has
// changed shape: channels deleted or added, modules added, the Theatre fader switched on or
// off, routes that point nowhere, and the upgrades of older sessions.
#include <algorithm>
#include <atomic>
#include <bit>
#include <bitset>
#include <cstdlib>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SocketMap.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/Threads.h"
#include "snapshots/SnapshotData.h"

namespace zx {

namespace {

uint8_t ChannelTypeOf(uint16_t ChannelID) { return static_cast<uint8_t>(ChannelID >> 8); }

// The channel types whose snapshots hold a Fader-Mute module snapshot to convert.
bool HasFaderChannelType(uint8_t Type) { return (Type >= 1 && Type <= 7) || Type == ctMatrixOutputs; }

// The channel snapshot with the ID, trying Hint (the index found in the snapshot before)
// first, so that a walk over all snapshots for one channel seldom searches.
tChannelSnapshot* ChannelSnapshotOf(const tConsoleSnapshot& s, uint16_t ChannelID, int& Hint) {
    if (Hint >= 0 && Hint < s.Count() && s.Items(Hint)->ChannelID == ChannelID) return s.Items(Hint);
    Hint = s.FindChannelIndex(ChannelID);
    return Hint >= 0 ? s.Items(Hint) : nullptr;
}

tChannelSnapshot* ChannelSnapshotOf(const tConsoleSnapshot& s, uint16_t ChannelID) {
    const int i = s.FindChannelIndex(ChannelID);
    return i >= 0 ? s.Items(i) : nullptr;
}

// The first module snapshot of the type; -1 when none.
int ModuleIndexOfType(const tChannelSnapshot& cs, int32_t Type) {
    for (int i = 0; i < cs.Count(); ++i)
        if (cs.Items(i) && cs.Items(i)->TypeID == Type) return i;
    return -1;
}

tModuleSnapshot* ModuleOfType(const tChannelSnapshot& cs, uint8_t Type) {
    const int i = cs.FindModuleIndex(Type);
    return i >= 0 ? cs.Items(i) : nullptr;
}

// Members whose last user goes stay in the pool while this lives (the pool is cleaned later).
class tKeepUnusedMembers {
public:
    explicit tKeepUnusedMembers(tSnapshotList* L) : FPool(L ? L->Pool.get() : nullptr) {
        if (FPool) FWas = std::exchange(FPool->DeferFrees, true);
    }
    ~tKeepUnusedMembers() {
        if (FPool) FPool->DeferFrees = FWas;
    }
    tKeepUnusedMembers(const tKeepUnusedMembers&) = delete;
    tKeepUnusedMembers& operator=(const tKeepUnusedMembers&) = delete;

private:
    tModuleSnapshotList* FPool;
    bool FWas = false;
};

// The users of pool members that dropped channel snapshots let go of, while a list's snapshots
// are dropped from in turn: the snapshots share most members, and each reset is a miss on a
// member somewhere on the heap, once per snapshot. Their handles are let go of uncounted, the
// count per member is gathered here, and each member is told once (LetGo) when the table fills
// or the dropping ends, with its pool keeping its unused members as the drops do. Meanwhile a
// member may count more users than it has: nothing here reads a count until then.
class tDroppedUsers {
public:
    explicit tDroppedUsers(tSnapshotList* aList) noexcept : FList(aList) {}
    ~tDroppedUsers() { Flush(); }
    tDroppedUsers(const tDroppedUsers&) = delete;
    tDroppedUsers& operator=(const tDroppedUsers&) = delete;

    // Takes over the handles of a channel snapshot about to go; false, with nothing taken,
    // where there is no room for them.
    bool Take(tChannelSnapshot& C) noexcept {
        const std::span<tModuleSnapshotRef> handles = C.Handles();
        if (!Room(handles.size())) return false;
        for (tModuleSnapshotRef& h : handles)
            if (tModuleSnapshot* m = h.ReleaseNotCounted()) Add(m);
        return true;
    }
    // Each member gathered is told its users gone.
    void Flush() noexcept {
        if (FCount == 0) return;
        tKeepUnusedMembers keep(FList);
        constexpr size_t Ahead = 8;
        const size_t n = FSlots.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + Ahead < n && FSlots[i + Ahead].Member) PrefetchUserCount(FSlots[i + Ahead].Member);
            tSlot& slot = FSlots[i];
            if (!slot.Member) continue;
            tModuleSnapshotRef::LetGo(*std::exchange(slot.Member, nullptr), std::exchange(slot.Users, 0));
        }
        FCount = 0;
    }

private:
    struct tSlot {
        tModuleSnapshot* Member = nullptr;
        int32_t Users = 0;
    };
    // The table stays within the caches: full, it is told first.
    static constexpr size_t MostSlots = size_t(1) << 16;

    bool Room(size_t More) noexcept {
        if ((FCount + More) * 2 <= FSlots.size()) return true;
        if (FSlots.size() >= MostSlots) Flush();
        if ((FCount + More) * 2 <= FSlots.size()) return true;
        if ((FCount + More) * 2 > MostSlots) return false;
        try {
            Grow();
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void Grow() {
        std::vector<tSlot> old(std::max<size_t>(FSlots.size() * 2, 4096));
        old.swap(FSlots);
        FBits = std::countr_zero(FSlots.size());
        FCount = 0;
        for (const tSlot& o : old)
            if (o.Member) Slot(o.Member).Users += o.Users;
    }
    tSlot& Slot(tModuleSnapshot* M) noexcept {
        const auto key = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(M));
        const size_t mask = FSlots.size() - 1;
        for (size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - FBits));; i = (i + 1) & mask) {
            tSlot& slot = FSlots[i];
            if (slot.Member == M) return slot;
            if (!slot.Member) {
                slot.Member = M;
                ++FCount;
                return slot;
            }
        }
    }
    void Add(tModuleSnapshot* M) noexcept { ++Slot(M).Users; }

    tSnapshotList* const FList;
    std::vector<tSlot> FSlots;
    size_t FCount = 0;
    int FBits = 0;
};

// The gathering of the drops on this thread; null where each handle is reset as it goes.
thread_local tDroppedUsers* tlDroppedUsers = nullptr;

// The records that may hold a route, by module type: (band, parameter).
struct tRouteRecord {
    uint8_t Band, Parameter;
};
std::span<const tRouteRecord> RouteRecordsOf(int32_t ModuleType) {
    static constexpr tRouteRecord Input[] = {{0, 0}, {1, 0}};
    static constexpr tRouteRecord Insert[] = {{0, 0}, {1, 0}, {0, 254}, {1, 254}};
    static constexpr tRouteRecord Source[] = {{0, 0}};
    static constexpr tRouteRecord Key[] = {{0, 22}};
    switch (ModuleType) {
        case mtInput:
        case mtEffect: return Input;
        case mtInsert: return Insert;
        case mtGraphicEQ:
        case mtOutputSocket:
        case mtCargoRack: return Source;
        case mtDynamics: return Key;
        default: return {};
    }
}

// In each module snapshot of the channel snapshot, the route records whose stored route
// leads to a channel Gone holds (by its channel ID) become 0. Only the first record of each
// route kind counts, as a look-up by IDs finds it; one pass over the records serves them all.
// The channel IDs the console's FindChannelID finds, in one pass over its channels: a snapshot
// list asks once for every channel snapshot of every snapshot.
std::unique_ptr<std::bitset<65536>> ExistingChannelIDs(const tConsole& Console) {
    auto ids = std::make_unique<std::bitset<65536>>();
    for (const tGroup* g : Console)
        for (const tChannel* ch : *g) {
            const uint16_t id = ch->DataRec.ID;
            if (!ids->test(id) && Console.FindGroup(MainChannelType(id)) == g) ids->set(id);
        }
    return ids;
}

template <class Pred> void ClearRoutesOf(tModuleSnapshot& M, Pred Gone) {
    const std::span<const tRouteRecord> routes = RouteRecordsOf(M.TypeID);
    if (routes.empty()) return;
    const uint8_t module = static_cast<uint8_t>(M.TypeID);
    const uint32_t all = (1u << routes.size()) - 1;
    uint32_t found = 0;
    for (tControllerSnapshot& e : M.Data) {
        if (e.ModuleID != module) continue;
        for (size_t k = 0; k < routes.size(); ++k) {
            if (e.BandID != routes[k].Band || e.ParameterID != routes[k].Parameter) continue;
            if (!(found & (1u << k))) {
                found |= 1u << k;
                if (Gone(static_cast<uint16_t>(e.ValueBits() >> 16))) e.SetValueBits(0);
            }
            break;
        }
        if (found == all) break;
    }
}

// A module snapshot for which Skip answers true is passed over (asked before the module
// snapshot is read); Done is told of each one looked at.
template <class Pred, class SkipPred, class DonePred>
void ClearRoutesTo(tChannelSnapshot& C, Pred Gone, SkipPred Skip, DonePred Done) {
    for (tModuleSnapshot* m : C) {
        if (!m || Skip(m)) continue;
        Done(*m);
        ClearRoutesOf(*m, Gone);
    }
}

template <class Pred>
void ClearRoutesTo(tChannelSnapshot& C, Pred Gone) {
    ClearRoutesTo(C, Gone, [](const tModuleSnapshot*) { return false; }, [](const tModuleSnapshot&) {});
}

// The first record of a Fader-Mute or Fader module snapshot: the fader level.
tControllerSnapshot* FirstRecord(tModuleSnapshot& M) { return M.Data.empty() ? nullptr : &M.Data.front(); }

// Takes the Fader-Mute module snapshot's name, scopes, crossfade and level; with MergeFlags
// the level record's recall and auto-update marks become module scopes.
void TakeFaderSettings(tModuleSnapshot& T, tModuleSnapshot& F, bool MergeFlags) {
    T.Name = F.Name;
    T.ScopeFlags = F.ScopeFlags;
    T.CrossfadeTime = F.CrossfadeTime;
    tControllerSnapshot* f = FirstRecord(F);
    if (!f) return;
    if (tControllerSnapshot* t = FirstRecord(T)) t->SetValueBits(f->ValueBits());
    if (MergeFlags) T.ScopeFlags |= static_cast<uint8_t>(f->Flags & 0x06);
}

// Whether a snapshot's Fader-Mute values differ from those the shared Fader module snapshot
// holds, so that it needs a Fader module snapshot of its own.
bool FaderDiffers(const tModuleSnapshot& T, const tModuleSnapshot& Fx) {
    if (Fx.ScopeFlags != T.ScopeFlags || T.CrossfadeTime != Fx.CrossfadeTime) return true;
    const tControllerSnapshot* t = T.Data.empty() ? nullptr : &T.Data.front();
    const tControllerSnapshot* f = Fx.Data.empty() ? nullptr : &Fx.Data.front();
    if (!t || !f) return t != f;
    // An unordered comparison (a NaN) counts as different.
    if (!(t->Value == f->Value)) return true;
    if ((f->Flags & 0x06) != (T.ScopeFlags & 0x06)) return true;
    return (t->Flags & csLocalValue) != (f->Flags & csLocalValue);
}

// Each channel snapshot lies elsewhere on the heap: the one IDsAhead places on is asked for
// now, far enough for the memory's latency, so that its ID is there in time.
constexpr size_t IDsAhead = 32;
template <class Items> void AskAheadForChannelID(const Items& aItems, size_t i) {
    if (i + IDsAhead < aItems.size()) {
        const tChannelSnapshot* later = aItems[i + IDsAhead].get();
        __builtin_prefetch(later);
        __builtin_prefetch(&later->ChannelID);
    }
}

} // namespace

// What the SynchroniseChannels of several snapshots in turn share: the channel IDs of the
// console, which keeps its channels meanwhile, and the pool members that have no route to
// the gone channels (cleared already, or of a type without routes). The snapshots share
// most pool members, and such a member needs no second look while nothing writes to it.
class tChannelSyncWalk {
public:
    // ManySnapshots: the walk goes over a list's snapshots, which share module snapshots.
    tChannelSyncWalk(const tConsole& Console, bool ManySnapshots)
        : Exists(ExistingChannelIDs(Console)), FRemember(ManySnapshots) {}

    // The clearings from now on are against the channels of aGone; those against other
    // channels count no more.
    void ClearingAgainst(const std::bitset<65536>& aGone) {
        if (FGone && *FGone == aGone) return;
        Forget();
        if (!FGone) FGone = std::make_unique<std::bitset<65536>>();
        *FGone = aGone;
    }
    // Only pool members are noted: the pointer alone answers.
    bool Cleared(const tModuleSnapshot* M) const { return FCleared.contains(M); }
    void NoteCleared(const tModuleSnapshot& M) {
        if (M.Pool) FCleared.insert(&M);
    }
    // Module snapshots may be written, copied or freed: every clearing must be made again.
    void Forget() {
        FCleared.clear();
        if (++FGeneration == 0) {
            // Round once: every remembered look counts for nothing.
            FSeen.Clear();
            FGeneration = 1;
        }
    }

    // Where a channel snapshot's looks are remembered: a kept one's by its channel, a dropped
    // one's by its channel and whether one with its ID came just before it (it is then also
    // cleared against its own ID). A dropped one's clearing depends on the channels dropped
    // before it; in a snapshot in channel order those are the gone ones below its own.
    static uint32_t KeptKey(uint16_t ChannelID) { return ChannelID; }
    static uint32_t DroppedKey(uint16_t ChannelID, bool AfterSame) { return 65536u + 2u * ChannelID + AfterSame; }

    // Whether the channel snapshot holds the very module snapshots that were held, all of them
    // cleared, at the last look under the key: they are cleared still, and none needs a look.
    // The snapshots share most channels' module snapshots whole, and this compares a short
    // list where a look at the set costs a miss for each module snapshot.
    bool AllClearedAsBefore(const tChannelSnapshot& C, uint32_t Key) const {
        const tSeen* found = FSeen.Find(Key);
        if (!found) return false;
        const tSeen& seen = *found;
        if (seen.Generation != FGeneration || seen.Count != static_cast<uint32_t>(C.Count())) return false;
        const tModuleSnapshot* const* before = FModules.data() + seen.Offset;
        for (const tModuleSnapshot* m : C)
            if (m != *before++) return false;
        return true;
    }
    // After a look at each of the channel snapshot's module snapshots: All tells whether every
    // one of them is a pool member cleared now (the others may go and their room be reused).
    void NoteLookedAt(const tChannelSnapshot& C, uint32_t Key, bool All) {
        if (!FRemember) return;
        tSeen& seen = FSeen.At(Key);
        if (!All) {
            // Nothing to remember; the key's room stays its own for a later look.
            seen.Generation = 0;
            return;
        }
        const auto count = static_cast<uint32_t>(C.Count());
        // The key's room from an earlier look serves again while the count stays (a key never
        // looked at has none, and a count of 0: a new one).
        if (seen.Count != count) {
            seen.Offset = static_cast<uint32_t>(FModules.size());
            FModules.resize(FModules.size() + count);
        }
        seen.Count = count;
        seen.Generation = FGeneration;
        const tModuleSnapshot** to = FModules.data() + seen.Offset;
        for (const tModuleSnapshot* m : C) *to++ = m;
    }

    const std::unique_ptr<std::bitset<65536>> Exists;

private:
    // What a channel's snapshot held at the last look, in FModules from Offset on; a
    // generation other than the walk's own (0: none) counts for nothing.
    struct tSeen {
        uint32_t Generation;
        uint32_t Offset;
        uint32_t Count;
    };
    // The looks by key, open-addressed in one small array: a show uses a few thousand of the
    // keys, and an array of all keys had each use touch a page of its own (a fault for each of
    // the first snapshot's channels).
    class tSeenTable {
    public:
        const tSeen* Find(uint32_t Key) const {
            if (FCount == 0) return nullptr;
            for (size_t i = Slot(Key);; i = (i + 1) & (FSlots.size() - 1)) {
                if (FSlots[i].Key == Key + 1) return &FSlots[i].Seen;
                if (FSlots[i].Key == 0) return nullptr;
            }
        }
        // The key's look, all 0 when new.
        tSeen& At(uint32_t Key) {
            if ((FCount + 1) * 2 > FSlots.size()) Grow();
            for (size_t i = Slot(Key);; i = (i + 1) & (FSlots.size() - 1)) {
                if (FSlots[i].Key == Key + 1) return FSlots[i].Seen;
                if (FSlots[i].Key == 0) {
                    FSlots[i].Key = Key + 1;
                    ++FCount;
                    return FSlots[i].Seen;
                }
            }
        }
        void Clear() {
            FSlots.clear();
            FCount = 0;
        }

    private:
        struct tSlot {
            uint32_t Key = 0;   // the key + 1; 0: free
            tSeen Seen{};
        };
        size_t Slot(uint32_t Key) const { return static_cast<size_t>((Key * 0x9E3779B1u) >> (32 - FBits)); }
        void Grow() {
            std::vector<tSlot> old(FSlots.size() < 2048 ? 4096 : FSlots.size() * 2);
            old.swap(FSlots);
            FBits = std::countr_zero(FSlots.size());
            FCount = 0;
            for (const tSlot& o : old)
                if (o.Key != 0) At(o.Key - 1) = o.Seen;
        }

        std::vector<tSlot> FSlots;
        int FBits = 0;
        size_t FCount = 0;
    };

    // A set of pointers, open-addressed in one array: asked once for every module snapshot of
    // every channel snapshot of every snapshot, it must answer without a walk through the heap.
    class tPointerSet {
    public:
        bool contains(const void* P) const {
            if (FCount == 0) return false;
            for (size_t i = Slot(P);; i = (i + 1) & (FSlots.size() - 1)) {
                if (FSlots[i] == P) return true;
                if (!FSlots[i]) return false;
            }
        }
        void insert(const void* P) {
            if (!P) return;
            if ((FCount + 1) * 2 > FSlots.size()) Grow();
            for (size_t i = Slot(P);; i = (i + 1) & (FSlots.size() - 1)) {
                if (FSlots[i] == P) return;
                if (!FSlots[i]) {
                    FSlots[i] = P;
                    ++FCount;
                    return;
                }
            }
        }
        void clear() {
            std::fill(FSlots.begin(), FSlots.end(), nullptr);
            FCount = 0;
        }

    private:
        size_t Slot(const void* P) const {
            const uint64_t h = (reinterpret_cast<uintptr_t>(P) >> 4) * 0x9E3779B97F4A7C15ull;
            return static_cast<size_t>(h >> (64 - FBits));
        }
        void Grow() {
            std::vector<const void*> old(FSlots.size() < 1024 ? 2048 : FSlots.size() * 2, nullptr);
            old.swap(FSlots);
            FBits = std::countr_zero(FSlots.size());
            FCount = 0;
            for (const void* p : old)
                if (p) insert(p);
        }

        std::vector<const void*> FSlots;
        int FBits = 0;
        size_t FCount = 0;
    };

    std::unique_ptr<std::bitset<65536>> FGone;
    // Not owned; members stay in the pool while they are listed here (see Forget).
    tPointerSet FCleared;
    // Raised whenever the set is emptied; 0 is never a walk's.
    uint32_t FGeneration = 1;
    const bool FRemember;
    tSeenTable FSeen;   // by key, from the first look on
    std::vector<const tModuleSnapshot*> FModules;
};

// ==== A list synchronised in parts ====

namespace {

std::atomic<unsigned> gSyncParts{0};
std::atomic<unsigned> gLastSyncParts{1};

enum : uint8_t { Kept, DroppedGone, DroppedRepeated };

} // namespace

// A route clearing asked for: the member's routes to the channels of Gone below Limit become 0.
// Outside the anonymous namespace: tChannelSyncPart, which has external linkage, holds these.
struct tRouteClearing {
    tModuleSnapshot* Member;
    const std::bitset<65536>* Gone;
    uint32_t Limit;
};

// One thread's share of a list's synchronisation: it plans runs of snapshots with a walk of its
// own. It only reads the snapshots and their module snapshots, and writes only here and into
// the room of the snapshots it plans: the route clearings are noted for the main thread.
class tChannelSyncPart {
public:
    tChannelSyncPart(const tConsole& Console, const std::vector<uint16_t>& ChannelIDs,
                     const tSnapshotChannelTypes& Excluded)
        : Walk(Console, true), ChannelIDs(ChannelIDs), Excluded(Excluded) {
        for (auto* set : {&Seen, &Gone, &Sets.emplace_back()}) *set = std::make_unique<std::bitset<65536>>();
        Sets.reserve(8);
    }

    // The part's copy of the set of gone channels, for the clearings against it.
    const std::bitset<65536>* GoneSet() {
        if (FSetsUsed > 0 && *Sets[FSetsUsed - 1] == *Gone) return Sets[FSetsUsed - 1].get();
        if (FSetsUsed == Sets.size()) Sets.push_back(std::make_unique<std::bitset<65536>>());
        *Sets[FSetsUsed] = *Gone;
        return Sets[FSetsUsed++].get();
    }

    tChannelSyncWalk Walk;
    // The console's channels that are not of an excluded type.
    const std::vector<uint16_t>& ChannelIDs;
    const tSnapshotChannelTypes& Excluded;
    std::unique_ptr<std::bitset<65536>> Seen, Gone;
    // A set, once handed out, is never written again: the main thread reads it meanwhile.
    std::vector<std::unique_ptr<std::bitset<65536>>> Sets;
    // The clearings of the snapshot being planned.
    std::vector<tRouteClearing> Clearings;

    // Clearings kept for the main thread until the part goes, in blocks that never move: a few
    // blocks taken on the part's thread, where a room of its own for each snapshot had the main
    // thread give back the large ones one by one (each a wait for the address space).
    std::span<const tRouteClearing> Keep(const std::vector<tRouteClearing>& C) {
        if (C.empty()) return {};
        if (FBlocks.empty() || FUsed + C.size() > FBlockSize) {
            FBlockSize = std::max(BlockSize, C.size());
            FBlocks.push_back(std::make_unique_for_overwrite<tRouteClearing[]>(FBlockSize));
            FUsed = 0;
        }
        tRouteClearing* to = FBlocks.back().get() + FUsed;
        std::copy(C.begin(), C.end(), to);
        FUsed += C.size();
        return {to, C.size()};
    }
    // What the plan of snapshot FailedAt raised.
    std::exception_ptr Failure;
    int FailedAt = -1;
    tThread Thread;

private:
    static constexpr size_t BlockSize = 32768;
    size_t FSetsUsed = 0;
    std::vector<std::unique_ptr<tRouteClearing[]>> FBlocks;
    size_t FBlockSize = 0, FUsed = 0;
};

unsigned ReadSnapshotsInParts(const tSnapshotList& List, unsigned Parts,
                              const std::function<void(unsigned, const tConsoleSnapshot&)>& Read) {
    const unsigned asked = gSyncParts.load();
    const unsigned processors = UsableProcessors();
    const size_t parts = std::max<size_t>(1, std::min<size_t>({size_t(Parts), size_t(asked != 0 ? asked : processors),
                                                               static_cast<size_t>(List.Count()) / 8}));
    std::atomic<bool> stop{false};
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](size_t p) {
        const int from = static_cast<int>(size_t(List.Count()) * p / parts);
        const int to = static_cast<int>(size_t(List.Count()) * (p + 1) / parts);
        try {
            for (int s = from; s < to && !stop.load(std::memory_order_relaxed); ++s) {
                if (p == 0) KeepWindowsAlive();
                Read(static_cast<unsigned>(p), *List.Items(s));
            }
        } catch (...) {
            failures[p] = std::current_exception();
            stop = true;
        }
    };
    struct tWorker {
        tThread Thread;
        tWaitEvent Done;
    };
    std::vector<std::unique_ptr<tWorker>> workers(parts);
    // On every way out the threads are stopped and joined before what they use goes.
    struct tJoin {
        std::vector<std::unique_ptr<tWorker>>& Workers;
        std::atomic<bool>& Stop;
        ~tJoin() {
            Stop = true;
            for (auto& w : Workers)
                if (w) w->Thread.WaitFor();
        }
    } join{workers, stop};
    for (size_t p = 1; p < parts; ++p) {
        auto w = std::make_unique<tWorker>();
        bool ok = false;
        try {
            ok = w->Thread.Start([&run, p, &done = w->Done] {
                run(p);
                done.Set();
            });
        } catch (const std::system_error&) {
            ok = false;
        }
        if (ok) workers[p] = std::move(w);
    }
    for (size_t p = 0; p < parts; ++p)
        if (p == 0 || !workers[p]) run(p);
    for (auto& w : workers)
        if (w)
            while (!w->Done.WaitFor(5)) KeepWindowsAlive();
    for (auto& w : workers)
        if (w) w->Thread.WaitFor();
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
    return static_cast<unsigned>(parts);
}

void SetChannelSyncParts(unsigned Parts) { gSyncParts = Parts; }
unsigned LastChannelSyncParts() { return gLastSyncParts.load(); }

// ==== Snapshots in line ====

tChannelLine::tChannelLine(const tConsole& Console) : FIDs(ExistingChannelIDs(Console)), FCount(FIDs->count()) {}

bool tChannelLine::InLine(std::span<const uint16_t> IDs) const {
    if (IDs.size() != FCount) return false;
    for (size_t i = 0; i < IDs.size(); ++i)
        if (!FIDs->test(IDs[i]) || (i > 0 && IDs[i] <= IDs[i - 1])) return false;
    return true;
}

// ==== Sets ====

bool InChannelTypes(const tSnapshotChannelTypes& Set, uint32_t ChannelType) {
    return ChannelType < Set.size() && Set.test(ChannelType);
}

tSnapshotChannelTypes ChannelTypes(std::initializer_list<uint8_t> Types) {
    tSnapshotChannelTypes s;
    for (uint8_t t : Types)
        if (t < s.size()) s.set(t);
    return s;
}

tSnapshotChannelTypes AllChannelTypesBut(std::initializer_list<uint8_t> Types) { return ~ChannelTypes(Types); }

bool InModuleTypes(uint32_t Set, int32_t ModuleType) {
    return ModuleType >= 0 && ModuleType < 32 && ((Set >> ModuleType) & 1u);
}

// ==== Console snapshot ====

void tConsoleSnapshot::SynchroniseChannels(bool CopyBuss, const tSnapshotChannelTypes& Excluded) {
    // Without a console nothing says which channels exist: nothing is dropped or added.
    tConsole* console = Console();
    if (!console) return;
    tChannelSyncWalk walk(*console, false);
    SynchroniseChannels(CopyBuss, Excluded, walk);
}

void tConsoleSnapshot::SynchroniseChannels(bool CopyBuss, const tSnapshotChannelTypes& Excluded, tChannelSyncWalk& Walk) {
    tConsole* console = Console();
    if (!console) return;

    // Removal: channels that are gone and repeated channel IDs. Routes to a dropped channel
    // are cleared once at the end rather than once per dropped channel: a channel snapshot
    // dropped later loses the routes to those dropped before it, the ones that stay lose all.
    // In channel order, the channels dropped before a channel snapshot are the gone ones below
    // its own (see tChannelSyncWalk::DroppedKey), and the ones kept need no sort.
    bool inOrder = true;
    {
        tKeepUnusedMembers keep(List);
        auto seen = std::make_unique<std::bitset<65536>>();
        auto gone = std::make_unique<std::bitset<65536>>();
        const std::bitset<65536>& exists = *Walk.Exists;
        // The dropped ones leave the list together afterwards: one by one, each removal
        // would move every channel snapshot after it.
        std::vector<uint8_t> drop(FItems.size(), Kept);
        bool anyDropped = false;
        // Each channel snapshot lies elsewhere on the heap: asked for ahead, far enough for the
        // memory's latency, its ID is there in time, and the line that leads to its module list
        // for the walks below. Those ask for the module lists ahead.
        constexpr size_t Ahead = 16;
        for (size_t i = 0; i < FItems.size(); ++i) {
            AskAheadForChannelID(FItems, i);
            const uint16_t n = FItems[i]->ChannelID;
            if (i > 0 && n < FItems[i - 1]->ChannelID) inOrder = false;
            const bool repeated = seen->test(n);
            if ((repeated || !exists.test(n)) && !InChannelTypes(Excluded, ChannelTypeOf(n))) {
                // A repeated channel is still there: its routes stay.
                drop[i] = repeated ? DroppedRepeated : DroppedGone;
                if (!repeated) gone->set(n);
                anyDropped = true;
                continue;
            }
            seen->set(n);
        }
        if (gone->any()) {
            // A member cleared against these channels has no route to any of them, nor to
            // those dropped before a channel snapshot that goes.
            Walk.ClearingAgainst(*gone);
            const auto skip = [&Walk](const tModuleSnapshot* M) { return Walk.Cleared(M); };
            const auto partly = [](const tModuleSnapshot&) {};
            const auto wholly = [&Walk](const tModuleSnapshot& M) { Walk.NoteCleared(M); };
            auto before = std::make_unique<std::bitset<65536>>();
            bool anyBefore = false;
            const auto isBefore = [&](uint16_t Channel) { return before->test(Channel); };
            for (size_t i = 0; i < FItems.size(); ++i) {
                if (i + Ahead < FItems.size()) FItems[i + Ahead]->PrefetchModuleSnapshots();
                if (drop[i] == Kept) continue;
                if (anyBefore) {
                    tChannelSnapshot& C = *FItems[i];
                    if (!inOrder) {
                        ClearRoutesTo(C, isBefore, skip, partly);
                    } else {
                        const uint32_t key =
                            tChannelSyncWalk::DroppedKey(C.ChannelID, i > 0 && FItems[i - 1]->ChannelID == C.ChannelID);
                        if (!Walk.AllClearedAsBefore(C, key)) {
                            bool all = true;
                            ClearRoutesTo(C, isBefore, skip, [&](const tModuleSnapshot& M) {
                                partly(M);
                                all = all && M.Pool;
                            });
                            Walk.NoteLookedAt(C, key, all);
                        }
                    }
                }
                if (drop[i] == DroppedGone) {
                    before->set(FItems[i]->ChannelID);
                    anyBefore = true;
                }
            }
            const auto isGone = [&](uint16_t Channel) { return gone->test(Channel); };
            for (size_t i = 0; i < FItems.size(); ++i) {
                if (i + Ahead < FItems.size()) FItems[i + Ahead]->PrefetchModuleSnapshots();
                if (drop[i] != Kept) continue;
                tChannelSnapshot& C = *FItems[i];
                if (Walk.AllClearedAsBefore(C, tChannelSyncWalk::KeptKey(C.ChannelID))) continue;
                bool all = true;
                ClearRoutesTo(C, isGone, skip, [&](const tModuleSnapshot& M) {
                    wholly(M);
                    all = all && M.Pool;
                });
                Walk.NoteLookedAt(C, tChannelSyncWalk::KeptKey(C.ChannelID), all);
            }
        }
        if (anyDropped) DropPlanned(drop);
    }
    if (inOrder) MarkChanged();
    else SortChannelSnapshots();

    // New channel snapshots are made as the ones there are; a snapshot that has none yet is the
    // session's own (the session snapshot, an undo copy) unless it is one of the list's.
    const int position = List ? List->IndexOf(this) : -1;
    const bool own = Count() > 0 ? Items(0)->OwnModuleSnapshots : position < 0;

    std::bitset<32> added;
    bool anyAdded = false;
    // The channel IDs held, so that a channel already there costs no search.
    auto held = std::make_unique<std::bitset<65536>>();
    for (const tChannelSnapshot* C : *this) held->set(C->ChannelID);
    for (tGroup* g : *console) {
        if (InChannelTypes(Excluded, g->ID)) continue;
        for (tChannel* ch : *g) {
            const uint16_t id = ch->DataRec.ID;
            const bool buss = ChannelTypeOf(id) == ctBusses;
            if (held->test(id) && !(buss && CopyBuss)) continue;
            tChannelSnapshot* P = nullptr;
            tChannelSnapshot* B = nullptr;
            const int at = held->test(id) ? FindChannelIndex(id) : -1;
            if (at < 0) {
                if (buss) P = ChannelSnapshotOf(*this, ch->DataRec.BussID);
                tChannelSnapshot* source = nullptr;
                if (!P) {
                    int hint = -1;
                    for (int k = position - 1; k >= 0 && !source; --k)
                        source = ChannelSnapshotOf(*List->Items(k), id, hint);
                }
                std::unique_ptr<tChannelSnapshot> made =
                    source ? tChannelSnapshot::CreateCopy(List, this, *source, true)
                           : tChannelSnapshot::Create(List, this, *ch, own, own, false);
                B = made.get();
                Add(std::move(made));
                anyAdded = true;
                held->set(B->ChannelID);
                if (ChannelTypeOf(id) <= 31) added.set(ChannelTypeOf(id));
            } else if (buss && CopyBuss) {
                P = ChannelSnapshotOf(*this, ch->DataRec.BussID);
                B = Items(at);
            }
            if (buss && P && B) {
                // It writes routes and may free shared module snapshots.
                Walk.Forget();
                RefreshBussChannel(*P, *B);
            }
        }
    }

    if (added.test(ctAuxOutputs)) SynchroniseSendModules(mtAuxSend);
    if (added.test(ctGroupOutputs)) SynchroniseSendModules(mtGroupSend);
    if (added.test(ctMatrixOutputs)) SynchroniseSendModules(mtMatrixSend);
    // Added ones went in in order.
    if (anyAdded) SortChannelSnapshots();
    else MarkChanged();
}

bool tConsoleSnapshot::PlanSynchronisation(tChannelSyncPart& Part, std::span<uint8_t> Drop) const {
    // As SynchroniseChannels, up to the clearings, which are only noted.
    tChannelSyncWalk& walk = Part.Walk;
    std::bitset<65536>& seen = *Part.Seen;
    std::bitset<65536>& gone = *Part.Gone;
    seen.reset();
    gone.reset();
    const std::bitset<65536>& exists = *walk.Exists;
    constexpr size_t Ahead = 16;
    for (size_t i = 0; i < FItems.size(); ++i) {
        AskAheadForChannelID(FItems, i);
        const uint16_t n = FItems[i]->ChannelID;
        if (i > 0 && n < FItems[i - 1]->ChannelID) return false;
        const bool repeated = seen.test(n);
        if ((repeated || !exists.test(n)) && !InChannelTypes(Part.Excluded, ChannelTypeOf(n))) {
            Drop[i] = repeated ? DroppedRepeated : DroppedGone;
            if (!repeated) gone.set(n);
            continue;
        }
        Drop[i] = Kept;
        seen.set(n);
    }
    // A channel without a channel snapshot gets one: made from others, in place.
    for (const uint16_t id : Part.ChannelIDs)
        if (!seen.test(id)) return false;
    if (gone.none()) return true;

    walk.ClearingAgainst(gone);
    const std::bitset<65536>* set = Part.GoneSet();
    bool anyBefore = false;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i + Ahead < FItems.size()) FItems[i + Ahead]->PrefetchModuleSnapshots();
        if (Drop[i] == Kept) continue;
        const tChannelSnapshot& C = *FItems[i];
        if (anyBefore) {
            const bool afterSame = i > 0 && FItems[i - 1]->ChannelID == C.ChannelID;
            const uint32_t key = tChannelSyncWalk::DroppedKey(C.ChannelID, afterSame);
            if (!walk.AllClearedAsBefore(C, key)) {
                // The channels dropped before it: the gone ones below its own, and its own
                // after one with its ID.
                const uint32_t limit = C.ChannelID + (afterSame && gone.test(C.ChannelID) ? 1u : 0u);
                bool all = true;
                for (tModuleSnapshot* m : C) {
                    if (!m || walk.Cleared(m)) continue;
                    all = all && m->Pool;
                    Part.Clearings.push_back({m, set, limit});
                }
                walk.NoteLookedAt(C, key, all);
            }
        }
        if (Drop[i] == DroppedGone) anyBefore = true;
    }
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i + Ahead < FItems.size()) FItems[i + Ahead]->PrefetchModuleSnapshots();
        if (Drop[i] != Kept) continue;
        const tChannelSnapshot& C = *FItems[i];
        const uint32_t key = tChannelSyncWalk::KeptKey(C.ChannelID);
        if (walk.AllClearedAsBefore(C, key)) continue;
        bool all = true;
        for (tModuleSnapshot* m : C) {
            if (!m || walk.Cleared(m)) continue;
            walk.NoteCleared(*m);
            all = all && m->Pool;
            Part.Clearings.push_back({m, set, 65536u});
        }
        walk.NoteLookedAt(C, key, all);
    }
    return true;
}

void tConsoleSnapshot::DropPlanned(std::span<const uint8_t> Drop) {
    tKeepUnusedMembers keep(List);
    // Where the drops are gathered, a channel snapshot sharing pool members hands its handles
    // over before it goes.
    tDroppedUsers* const gathered = tlDroppedUsers;
    const auto handOver = [gathered](std::unique_ptr<tChannelSnapshot>& C) {
        if (gathered && C && !C->OwnModuleSnapshots) gathered->Take(*C);
    };
    // In the order SynchroniseChannels lets them go.
    size_t k = 0;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (Drop[i] == Kept) {
            if (k != i) {
                handOver(FItems[k]);
                FItems[k] = std::move(FItems[i]);
            }
            ++k;
        }
    if (gathered)
        for (size_t i = k; i < FItems.size(); ++i) handOver(FItems[i]);
    FItems.resize(k);
    MarkChanged();
}

void tConsoleSnapshot::RefreshBussChannel(tChannelSnapshot& P, tChannelSnapshot& B) {
    tConsole* console = Console();
    const tChannel* O = console ? console->FindChannelID(P.ChannelID) : nullptr;
    for (int si = 0; si < P.Count(); ++si) {
        tModuleSnapshot* S = P.Items(si);
        if (!S) continue;
        int di = B.FindModuleIndex(static_cast<uint8_t>(S->TypeID));
        if (di < 0) continue;
        tModuleSnapshot* D = B.Items(di);
        // Other snapshots may share it: the buss channel takes its own before the values change.
        if (D->UserCount() > 1) D = B.ReplaceModuleSnapshot(di, true);
        for (tControllerSnapshot& E : D->Data) {
            const int32_t k = S->FindControllerIndex(E.BandID, E.ModuleID, E.ParameterID);
            if (k < 0) continue;
            const tControllerSnapshot& from = S->Data[static_cast<size_t>(k)];
            E.SetValueBits(from.ValueBits());
            if (O) AdjustBussRoute(E, B, *O);
            E.Flags = from.Flags;
        }
        if (!P.OwnModuleSnapshots) {
            if (tModuleSnapshot* same = B.FindIdenticalModuleSnapshot(di, S->ScopeFlags, S->CrossfadeTime)) {
                B.SetModuleSnapshot(di, tModuleSnapshotRef(*same));
                continue;
            }
        }
        D->ScopeFlags = S->ScopeFlags;
        D->CrossfadeTime = S->CrossfadeTime;
    }
}

void tConsoleSnapshot::AdjustBussRoute(tControllerSnapshot& E, const tChannelSnapshot& B, const tChannel& Owner) {
    const uint8_t m = E.ModuleID, p = E.ParameterID;
    if ((m != mtInsert && m != mtOutputRouting) || (p != 0 && p != 254) || E.ValueBits() == 0) return;
    const int32_t k = static_cast<int32_t>(B.ChannelID) - static_cast<int32_t>(Owner.DataRec.BussID);
    if (k < 0) return;
    tConsole* console = Console();
    if (!console) return;
    // The buss channel's leg: the owner's route moved on by the buss channel's position.
    int32_t route = static_cast<int32_t>(E.ValueBits());
    for (int32_t i = 0; i <= k; ++i) route = console->FindNextSocketRoute(route);
    const uint32_t bits = static_cast<uint32_t>(route);
    E.SetValueBits(bits);
    if (p != 254) return;
    const uint8_t top = static_cast<uint8_t>(bits >> 24);
    if (top != ctFX && top != ctGraphicEQs && (top < ctInternalSocketOutputs || top > 126)) return;
    // The destination's source route points back at the buss channel.
    tChannelSnapshot* dest = ChannelSnapshotOf(*this, static_cast<uint16_t>(bits >> 16));
    if (!dest || dest->Count() == 0 || !dest->Items(0)) return;
    int firstIndex = 0;
    tModuleSnapshot* first = dest->Items(firstIndex);
    const uint32_t leg = m == mtInsert ? (E.BandID == 1 ? 5u : 7u) : 0u;
    tControlID id;
    id.Parameter = 0;
    id.Module = static_cast<uint8_t>(first->TypeID);
    id.Band = static_cast<uint8_t>(bits >> 8);
    const int32_t r = first->FindControllerIndex(id.Band, id.Module, id.Parameter);
    const uint32_t back = (static_cast<uint32_t>(B.ChannelID) << 16) + leg;
    if (r < 0 || first->Data[static_cast<size_t>(r)].ValueBits() == back) return;
    // A shared one is copied first: the other snapshots keep their routes.
    if (first->UserCount() > 1) first = dest->ReplaceModuleSnapshot(firstIndex, true);
    first->Data[static_cast<size_t>(r)].SetValueBits(back);
}

void tConsoleSnapshot::SynchroniseSendModules(int32_t amType) {
    tConsole* console = Console();
    if (!console || !List || !List->Pool) return;
    tChannel* reference = console->FindChannelID(amType == mtMatrixSend ? 0x0F00 : 0x0100);
    if (!reference) return;
    for (tModuleSnapshot* m : *List->Pool)
        if (m->TypeID == amType) m->SynchroniseControllers(*reference);
}

void tConsoleSnapshot::SynchroniseModules(int32_t acType, int32_t amType) {
    tConsole* console = Console();
    if (!console || acType < 0 || acType > 255) return;
    tChannel* reference = console->FindChannel(static_cast<uint16_t>(acType), 1);
    if (!reference) return;
    for (tChannelSnapshot* cs : *this) {
        if ((cs->ChannelID >> 8) != acType) continue;
        for (tModuleSnapshot* m : *cs)
            if (m && m->TypeID == amType) m->SynchroniseControllers(*reference);
    }
}

void tConsoleSnapshot::RemoveOutputReferences(int32_t SourceRoute) {
    const auto target = static_cast<uint16_t>(static_cast<uint32_t>(SourceRoute) >> 16);
    for (tChannelSnapshot* cs : *this) ClearRoutesTo(*cs, [&](uint16_t Channel) { return Channel == target; });
}

void tConsoleSnapshot::RemoveDuplicates() {
    for (int i = 1; i < Count();) {
        if (Items(i)->ChannelID == Items(i - 1)->ChannelID) Delete(i);
        else ++i;
    }
}

void tConsoleSnapshot::SetDefaultControllerScope() { ControllerScope = DefaultSnapshotControllerScope(); }

void tConsoleSnapshot::ConvertToTheatreFaderModules() {
    tConsole* console = Console();
    for (tChannelSnapshot* C : *this) {
        if (!HasFaderChannelType(ChannelTypeOf(C->ChannelID))) continue;
        tModuleSnapshot* F = ModuleOfType(*C, mtFader);
        if (!F) continue;   // nothing to convert here; the other channels still are
        tModuleSnapshot* T = ModuleOfType(*C, mtTheatreFader);
        if (!T) {
            tChannel* ch = console ? console->FindChannelID(C->ChannelID) : nullptr;
            T = C->AppendNew(std::make_unique<tModuleSnapshot>(List, ch, mtTheatreFader, 0, true, false));
        }
        TakeFaderSettings(*T, *F, false);
    }
}

void tConsoleSnapshot::DeleteModules(uint32_t ModuleTypes) {
    if (ModuleTypes == 0) return;
    for (tChannelSnapshot* cs : *this)
        for (int i = cs->Count() - 1; i >= 0; --i)
            if (const tModuleSnapshot* m = cs->Items(i); m && InModuleTypes(ModuleTypes, m->TypeID)) cs->Delete(i);
}

void tConsoleSnapshot::ReplaceWavesNames() {
    tConsole* console = Console();
    if (!console) return;
    const int32_t rack = FirstRackOfSearchKind();
    if (rack < 1) return;
    for (uint8_t port : {InputPortOfRack(rack), OutputPortOfRack(rack)}) {
        const tGroup* g = console->FindGroup(port);
        if (!g) continue;
        int i = FindChannelIndex(static_cast<uint16_t>(port << 8));
        if (i < 0) continue;
        for (; i < Count() && ChannelTypeOf(Items(i)->ChannelID) == port; ++i) {
            const int n = Items(i)->ChannelID & 0xFF;
            if (n < g->Count()) Items(i)->ChannelTitle = g->Items(n)->DataRec.Title;
        }
    }
}

// ==== Snapshot list ====

void tSnapshotList::SynchroniseChannels(bool CopyBuss, const tSnapshotChannelTypes& Excluded,
                                        const std::function<void(tConsoleSnapshot&)>& After) {
    gLastSyncParts = 1;
    if (!CopyBuss && SynchroniseChannelsInParts(Excluded, After)) return;
    const tConsole* console = Console();
    std::optional<tChannelSyncWalk> walk;
    if (console) walk.emplace(*console, true);
    for (int s = 0; s < Count(); ++s) {
        KeepWindowsAlive();
        tConsoleSnapshot& snapshot = *Items(s);
        if (walk) snapshot.SynchroniseChannels(CopyBuss, Excluded, *walk);
        if (After) After(snapshot);
    }
}

bool tSnapshotList::SynchroniseChannelsInParts(const tSnapshotChannelTypes& Excluded,
                                               const std::function<void(tConsoleSnapshot&)>& After) {
    const tConsole* console = Console();
    const unsigned asked = gSyncParts.load();
    const unsigned processors = UsableProcessors();
    const int count = Count();
    // Fewer than 8 snapshots a part are not worth a thread.
    const size_t parts = std::min<size_t>(asked != 0 ? asked : (processors >= 3 ? 3 : processors),
                                          static_cast<size_t>(count) / 8);
    if (!console || !Pool || parts < 2) return false;

    std::vector<uint16_t> ids;
    for (const tGroup* g : *console)
        if (!InChannelTypes(Excluded, g->ID))
            for (const tChannel* ch : *g) ids.push_back(ch->DataRec.ID);
    std::vector<size_t> at(static_cast<size_t>(count) + 1, 0);
    for (int s = 0; s < count; ++s) at[size_t(s) + 1] = at[size_t(s)] + static_cast<size_t>(Items(s)->Count());
    // Written by the plans before anything reads it.
    const std::unique_ptr<uint8_t[]> drops(new uint8_t[at.back()]);
    const auto dropsOf = [&](int s) { return std::span<uint8_t>(drops.get() + at[size_t(s)], drops.get() + at[size_t(s) + 1]); };

    // The parts plan the snapshots in runs taken in list order, and this thread takes each
    // snapshot's plan as soon as it is made: it clears, drops and runs After while the parts
    // plan the later ones. A snapshot is only read by the part that plans it until its plan is
    // published, and only written here after; the module snapshots the parts look at stay
    // (the pool keeps its members, a snapshot not yet taken holds its own), and the parts read
    // of them only what nothing writes here (which they are, whether a pool holds them).
    enum : uint8_t { Unplanned, Planned, ToRunInPlace, Failed };
    const auto state = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(count));
    std::vector<std::span<const tRouteClearing>> clearingsOf(static_cast<size_t>(count));
    // Runs of snapshots one after another share most module snapshots: a part's walk
    // remembers what it looked at in the snapshot before.
    constexpr int Run = 8;
    std::atomic<int> nextRun{0};
    // No part plans from here on: a snapshot before is not planned, or everything stops.
    std::atomic<int> stopAt{count};
    std::atomic<size_t> finished{0};
    tWaitEvent progress;
    const auto lowerStop = [&stopAt](int To) {
        int was = stopAt.load();
        while (To < was && !stopAt.compare_exchange_weak(was, To)) {
        }
    };
    const auto planRuns = [&](tChannelSyncPart& P) {
        for (;;) {
            const int from = nextRun.fetch_add(Run);
            const int to = std::min(count, from + Run);
            if (from >= count) return;
            for (int s = from; s < to; ++s) {
                if (s >= stopAt.load(std::memory_order_relaxed)) return;
                uint8_t result = Planned;
                try {
                    P.Clearings.clear();
                    if (Items(s)->PlanSynchronisation(P, dropsOf(s)))
                        clearingsOf[size_t(s)] = P.Keep(P.Clearings);
                    else
                        result = ToRunInPlace;
                } catch (...) {
                    P.Failure = std::current_exception();
                    P.FailedAt = s;
                    result = Failed;
                }
                state[size_t(s)].store(result, std::memory_order_release);
                if (result != Planned) lowerStop(s);
                progress.Set();
                if (result != Planned) return;
            }
        }
    };
    std::vector<std::unique_ptr<tChannelSyncPart>> shares;
    for (size_t p = 0; p < parts; ++p) shares.push_back(std::make_unique<tChannelSyncPart>(*console, ids, Excluded));
    std::vector<tChannelSyncPart*> started;
    // The drops' users are told after the threads are joined on every way out (the members
    // the parts look at stay either way).
    tDroppedUsers dropped(this);
    struct tGathered {
        tDroppedUsers* Was;
        ~tGathered() { tlDroppedUsers = Was; }
    } gathered{std::exchange(tlDroppedUsers, nullptr)};
    // On every way out the threads are stopped and joined before what they use goes.
    struct tJoin {
        std::vector<tChannelSyncPart*>& Started;
        std::atomic<int>& StopAt;
        ~tJoin() {
            StopAt = -1;
            for (tChannelSyncPart* P : Started) P->Thread.WaitFor();
        }
    } join{started, stopAt};
    for (const auto& share : shares) {
        tChannelSyncPart& P = *share;
        bool ok = false;
        try {
            ok = P.Thread.Start([&planRuns, &P, &finished, &progress] {
                planRuns(P);
                finished.fetch_add(1, std::memory_order_release);
                progress.Set();
            });
        } catch (const std::system_error&) {
            ok = false;
        }
        if (ok) started.push_back(&P);
    }
    // Without a thread the list is walked in place, with nothing changed yet.
    if (started.empty()) return false;

    int s = 0;
    tlDroppedUsers = &dropped;
    for (; s < count; ++s) {
        KeepWindowsAlive();
        std::atomic<uint8_t>& planned = state[size_t(s)];
        while (planned.load(std::memory_order_acquire) == Unplanned) {
            if (finished.load(std::memory_order_acquire) == started.size()) break;
            progress.Reset();
            if (planned.load(std::memory_order_acquire) != Unplanned) break;
            if (!progress.WaitFor(5)) KeepWindowsAlive();
        }
        if (planned.load(std::memory_order_acquire) != Planned) break;
        // Each clearing as the walk in place makes it; a member's routes end the same whichever
        // order they come in, as a cleared route stays 0, and nothing else here reads or writes
        // a route.
        for (const tRouteClearing& c : clearingsOf[size_t(s)])
            ClearRoutesOf(*c.Member, [&c](uint16_t Channel) { return Channel < c.Limit && c.Gone->test(Channel); });
        tConsoleSnapshot& snapshot = *Items(s);
        snapshot.DropPlanned(dropsOf(s));
        if (After) After(snapshot);
    }
    const size_t threads = started.size();
    // The parts are done with the list before the rest of it is walked here, and every count
    // is right again.
    stopAt = -1;
    for (tChannelSyncPart* P : started) P->Thread.WaitFor();
    started.clear();
    tlDroppedUsers = gathered.Was;
    dropped.Flush();
    if (s < count) {
        if (state[size_t(s)].load() == Failed)
            for (const auto& P : shares)
                if (P->FailedAt == s) std::rethrow_exception(P->Failure);
        // The snapshots from the first that could not be planned on are walked in place, as the
        // walk in place of the whole list would have gone on from there.
        tChannelSyncWalk walk(*console, true);
        for (int k = s; k < count; ++k) {
            KeepWindowsAlive();
            tConsoleSnapshot& snapshot = *Items(k);
            snapshot.SynchroniseChannels(false, Excluded, walk);
            if (After) After(snapshot);
        }
    }
    gLastSyncParts = s > 0 ? static_cast<unsigned>(threads) : 1u;
    return true;
}

void tSnapshotList::SynchroniseChannels(const std::vector<bool>& InLine) {
    const tConsole* console = Console();
    if (!console) return;
    std::optional<tChannelSyncWalk> walk;
    for (int s = 0; s < Count(); ++s) {
        KeepWindowsAlive();
        tConsoleSnapshot& snapshot = *Items(s);
        if (static_cast<size_t>(s) < InLine.size() && InLine[static_cast<size_t>(s)]) {
            // What its synchronisation would change: the list's stamp, by its two sorts.
            snapshot.MarkChanged();
            continue;
        }
        if (!walk) walk.emplace(*console, true);
        snapshot.SynchroniseChannels(false, {}, *walk);
    }
}

void tSnapshotList::RemoveOutputReferences(int32_t SourceRoute) {
    for (tConsoleSnapshot* s : *this) s->RemoveOutputReferences(SourceRoute);
}

void tSnapshotList::DeleteModules(uint32_t ModuleTypes) {
    for (tConsoleSnapshot* s : *this) s->DeleteModules(ModuleTypes);
}

void tSnapshotList::ConvertToTheatreFaderModules() {
    tConsole* console = Console();
    if (!console) return;
    tConsoleSnapshot* S0 = Count() > 0 ? Items(0) : nullptr;
    for (tGroup* g : *console) {
        if (!HasFaderChannelType(g->ID)) continue;
        // The fader's scope is the Fader module's from now on.
        if (InSet256(g->GlobalControllerRecallScope, 33)) g->GlobalModuleRecallScope |= 1u << mtTheatreFader;
        if (InSet256(g->GlobalControllerUpdateScope, 33)) g->GlobalModuleUpdateScope |= 1u << mtTheatreFader;
        if (!S0) continue;
        for (tChannel* ch : *g) {
            const uint16_t id = ch->DataRec.ID;
            tChannelSnapshot* C0 = ChannelSnapshotOf(*S0, id);
            if (!C0) continue;
            tModuleSnapshot* F = ModuleOfType(*C0, mtFader);
            if (!F) continue;   // nothing to convert here; the other channels still are
            tModuleSnapshot* T = ModuleOfType(*C0, mtTheatreFader);
            if (!T) T = C0->AppendNew(std::make_unique<tModuleSnapshot>(this, ch, mtTheatreFader, 0, false, false));
            TakeFaderSettings(*T, *F, true);

            // Every later snapshot without one shares it ...
            int hint = -1;
            for (int k = 1; k < Count(); ++k) {
                tChannelSnapshot* Cx = ChannelSnapshotOf(*Items(k), id, hint);
                if (Cx && !ModuleOfType(*Cx, mtTheatreFader)) Cx->AppendShared(T);
            }
            // ... unless its own Fader-Mute values differ.
            hint = -1;
            for (int k = 1; k < Count(); ++k) {
                tChannelSnapshot* Cx = ChannelSnapshotOf(*Items(k), id, hint);
                if (!Cx) continue;
                tModuleSnapshot* Fx = ModuleOfType(*Cx, mtFader);
                if (!Fx || !FaderDiffers(*T, *Fx)) continue;
                int at = Cx->IndexOf(T);
                if (at < 0) continue;
                tModuleSnapshot* copy = Cx->ReplaceModuleSnapshot(at, true);
                TakeFaderSettings(*copy, *Fx, true);
                tModuleSnapshot* same = Cx->FindIdenticalModuleSnapshot(at, copy->ScopeFlags, copy->CrossfadeTime);
                if (same && same != copy) Cx->SetModuleSnapshot(at, tModuleSnapshotRef(*same));
            }
        }
    }
}

void tSnapshotList::AddModuleSnapshotToChannel(tChannel& aChannel, int32_t amType) {
    if (amType < 0 || amType > 255) return;
    const uint16_t id = aChannel.DataRec.ID;
    tModuleSnapshot* M = nullptr;
    int hint = -1;
    for (tConsoleSnapshot* s : *this) {
        tChannelSnapshot* cs = ChannelSnapshotOf(*s, id, hint);
        if (!cs) continue;
        const int k = ModuleIndexOfType(*cs, amType);
        if (k >= 0) {
            M = cs->Items(k);
            continue;
        }
        // Only a pool member can be shared between snapshots.
        if (M && M->Pool) cs->AppendShared(M);
        else M = cs->AppendNew(std::make_unique<tModuleSnapshot>(this, &aChannel, static_cast<uint8_t>(amType), 0, false, false));
    }
}

void tSnapshotList::AddChannelModules(int32_t acType, int32_t amType) {
    tConsole* console = Console();
    if (!console || acType < 0 || acType > 255 || amType < 0 || amType > 255) return;
    tGroup* g = console->FindGroup(static_cast<uint8_t>(acType));
    if (!g) return;
    for (tChannel* ch : *g)
        if (ch->FindFirstModule(static_cast<uint8_t>(amType))) AddModuleSnapshotToChannel(*ch, amType);
}

void tSnapshotList::AddTamblorModules(int32_t acType) {
    tConsole* console = Console();
    if (console && acType >= 0 && acType <= 255)
        if (tGroup* g = console->FindGroup(static_cast<uint8_t>(acType)))
            for (tChannel* ch : *g)
                for (uint8_t t = mtTamblorPreAmp; t <= mtTamblorDyn2; ++t)
                    if (ch->FindFirstModule(t)) AddModuleSnapshotToChannel(*ch, t);

    for (tConsoleSnapshot* s : *this) {
        for (int t = mtTamblorPreAmp; t <= mtCargoRack; ++t) s->ControllerScope[static_cast<size_t>(t - 1)] = FullSet256();
        for (tChannelSnapshot* cs : *s) {
            // The branded modules are out of scope where the standard modules they replace are.
            const uint8_t type = ChannelTypeOf(cs->ChannelID);
            uint8_t preAmpSource = 0;
            if (type >= 1 && type <= 4) preAmpSource = mtInput;
            else if ((type >= ctAuxOutputs && type <= ctBusses) || type == ctMatrixOutputs) preAmpSource = mtBussTrim;
            const std::pair<uint8_t, uint8_t> pairs[] = {{preAmpSource, mtTamblorPreAmp},
                                                         {mtInputFilters, mtTamblorFilters},
                                                         {mtEQ, mtTamblorEQ},
                                                         {mtDynamics, mtTamblorDyn1},
                                                         {mtDynamics, mtTamblorDyn2}};
            for (const auto& [source, target] : pairs) {
                if (source == 0) continue;
                const tModuleSnapshot* S = ModuleOfType(*cs, source);
                if (!S || !ModuleOfType(*cs, target)) continue;
                const uint8_t from = S->ScopeFlags;
                if ((from & (1u << scRecall)) && !(ModuleOfType(*cs, target)->ScopeFlags & (1u << scRecall)))
                    cs->ChangeModuleScope(target, scRecall, false, true);
                if ((from & (1u << scAutoUpdate)) && !(ModuleOfType(*cs, target)->ScopeFlags & (1u << scAutoUpdate)))
                    cs->ChangeModuleScope(target, scAutoUpdate, false, true);
            }
        }
    }
}

void tSnapshotList::ConvertAuxSendsOnGroups() {
    tConsole* console = Console();
    if (!console) return;
    if (tGroup* groups = console->FindGroup(ctGroupOutputs))
        for (tChannel* ch : *groups)
            if (ch->FindFirstModule(mtAuxSend)) AddModuleSnapshotToChannel(*ch, mtAuxSend);
    if (tGroup* busses = console->FindGroup(ctBusses))
        for (tChannel* ch : *busses)
            if (ChannelTypeOf(ch->DataRec.BussID) == ctGroupOutputs && ch->FindFirstModule(mtAuxSend))
                AddModuleSnapshotToChannel(*ch, mtAuxSend);
}

} // namespace zx
