#pragma once
// Where the console tree's nodes live. A console holds millions of controllers and tens of
// thousands of modules; each on a heap chunk of its own made a console build millions of
// allocations and scattered a channel's controllers over the address space. Each session state
// has a store of its own that hands out slots of one size from blocks of a megabyte: the tree
// a load builds goes into the fresh state's store, a few hundred block allocations, a channel's
// controllers side by side, and a replaced session's blocks go back to the system whole (or,
// during a load, to the next tree: tConsoleStoreReuse).
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>

#include "platform/Memory.h"

namespace zx {

// What a store (or all of them) holds now: blocks taken from the system, and slots in use.
// For all stores together, Blocks counts the pooled blocks and those made ahead too (they are
// still the process's), Pooled says how many lie in the pool, Ahead how many made ahead wait
// for a store, HandedAhead how many made ahead stores have taken so far, Workers how many workers
// make them. Releasing says how many blocks wait for the worker that gives
// them back (they count in Blocks until it has), ReleasedBeside how many it gave back so far,
// Releasers whether it runs. PagesReleasing says how many bytes of pages of blocks holding
// nodes wait for that worker, PagesReleasedBeside how many it gave back so far.
struct tConsoleStoreFigures {
    std::size_t Blocks = 0;
    std::size_t Slots = 0;
    std::size_t Pooled = 0;
    std::size_t Ahead = 0;
    std::size_t HandedAhead = 0;
    std::size_t Workers = 0;
    std::size_t Releasing = 0;
    std::size_t ReleasedBeside = 0;
    std::size_t Releasers = 0;
    std::size_t PagesReleasing = 0;
    std::size_t PagesReleasedBeside = 0;
};

class tConsoleStoreArena;

// The store of one session state (its member). When the state goes, the store's empty blocks
// go with it; a block that still holds a node (one kept past its session) goes with its last.
class tConsoleStore {
public:
    tConsoleStore() = default;
    ~tConsoleStore();
    tConsoleStore(const tConsoleStore&) = delete;
    tConsoleStore& operator=(const tConsoleStore&) = delete;

    // A slot of at least Size bytes (at most the largest slot size), aligned as an object of
    // that size needs. Throws std::bad_alloc when memory is out.
    std::byte* Allocate(std::size_t Size);
    // Slots.size() slots of Size bytes, the ones that many calls of Allocate would hand out in
    // turn, with one take of the store's lock. Throws std::bad_alloc when memory is out, with
    // none of them taken.
    void AllocateSlots(std::span<std::byte*> Slots, std::size_t Size);
    tConsoleStoreFigures Figures() const;
    // Gives back to the system the pages of its blocks on which no node lies (those of deleted
    // channels, say), and its empty blocks; returns the bytes given back. The nodes stay where
    // they are. Blocks that wait to be given back beside the main thread (by any store) are
    // gone too when it returns. While a tConsoleStoreReleaseBeside lives, the pages of blocks
    // holding nodes are given back by its worker, also after it returns: their slots are out of
    // the free lists first, no fresh slot lies on them, and a block that empties meanwhile
    // waits for them before it goes.
    std::size_t ReleaseFreePages();

private:
    std::shared_ptr<tConsoleStoreArena> FArena;   // made by the first allocation
};

// A slot for a node of Size bytes, in the store of the running session state (the one a load
// is filling while it loads); a size above the largest slot comes from the heap.
std::byte* ConsoleStoreAllocate(std::size_t Size);
// Slots for Slots.size() nodes of Size bytes, as that many calls of ConsoleStoreAllocate would
// hand them out in turn (the store's lock taken once); each goes back as ConsoleStoreAllocate's
// do. The caller makes its nodes in them with placement new. None is taken when one cannot be.
void ConsoleStoreAllocateSlots(std::span<std::byte*> Slots, std::size_t Size);
// Frees a slot into the store it came from; Size is the one it was allocated with. A block
// none of whose slots is in use goes back to the system (or the pool), unless it is its
// store's last one of its slot size with room and the store's state still lives.
void ConsoleStoreFree(std::byte* P, std::size_t Size) noexcept;
// Frees slots of one Size as ConsoleStoreFree does each, in their order, taking each store's
// lock once for a run of slots of that store instead of once a slot (a going module's
// controllers: the lock's exchange waits for every write before it).
void ConsoleStoreFreeSlots(std::span<std::byte* const> Slots, std::size_t Size) noexcept;
// Slots of one Size whose nodes are gone, freed a run at a time through ConsoleStoreFreeSlots;
// the last run when it goes.
class tConsoleStoreFreedSlots {
public:
    explicit tConsoleStoreFreedSlots(std::size_t Size) noexcept : FSize(Size) {}
    ~tConsoleStoreFreedSlots() { ConsoleStoreFreeSlots(std::span(FSlots.data(), FCount), FSize); }
    tConsoleStoreFreedSlots(const tConsoleStoreFreedSlots&) = delete;
    tConsoleStoreFreedSlots& operator=(const tConsoleStoreFreedSlots&) = delete;
    void Add(std::byte* Slot) noexcept {
        FSlots[FCount++] = Slot;
        if (FCount == FSlots.size()) {
            ConsoleStoreFreeSlots(FSlots, FSize);
            FCount = 0;
        }
    }

private:
    std::array<std::byte*, 64> FSlots;
    std::size_t FCount = 0;
    std::size_t FSize;
};
// All stores together.
tConsoleStoreFigures ConsoleStoreFigures();

// While one lives (they nest), a store block that would go back to the system goes into one
// pool for the whole process instead, with its pages, and a store that needs a block takes one
// from there first: a load that frees the running tree and builds the new one then writes to
// pages the process already has instead of having the system make and zero each one again.
// When the last one goes, the pool's blocks go back to the system, the windows painting
// between. Pages that ReleaseFreePages gives back from blocks holding nodes still go.
class tConsoleStoreReuse {
public:
    tConsoleStoreReuse();
    ~tConsoleStoreReuse();
    tConsoleStoreReuse(const tConsoleStoreReuse&) = delete;
    tConsoleStoreReuse& operator=(const tConsoleStoreReuse&) = delete;
};
// While one lives (they nest), a worker thread beside the main thread makes the pages of the
// next blocks the stores will take (the pool's first, else fresh ones), at most two blocks
// ahead; from four cores on two workers do, at most four blocks ahead together (a tree's build
// takes fresh blocks faster than one thread makes them): a load building its tree then finds
// them made instead of waiting for the system to make each page. A store that needs a block
// before one is made waits a few milliseconds for one being made, then makes its own. Made
// blocks no store took for a fifth of a second go back to the system (the tree is built), and
// the workers wait until a store asks again; those not taken when the last scope ends go to
// the pool if a reuse scope lives, else back. Below two cores there is no worker: the pages
// would be made on the same core, only later.
class tConsoleStorePagesAhead {
public:
    explicit tConsoleStorePagesAhead(unsigned Cores = UsableProcessors());
    ~tConsoleStorePagesAhead();
    tConsoleStorePagesAhead(const tConsoleStorePagesAhead&) = delete;
    tConsoleStorePagesAhead& operator=(const tConsoleStorePagesAhead&) = delete;
};
// Runs on the worker once it holds the block it is about to make (tests hold it there);
// returns the one before.
std::function<void()> SetConsoleStorePagesAheadHook(std::function<void()> Hook);

// While one lives (they nest), the blocks the stores give back to the system are given back by
// a worker beside the main thread: unmapping a block has the system free each of its pages,
// most of what a large deletion costs the main thread beyond the nodes themselves. At most a
// few blocks wait for it (a store whose block finds the queue full gives it back itself), and
// the scope's end waits for the rest: none is still the process's after it. The same worker
// gives back the free pages of blocks holding nodes (ReleaseFreePages). Below two cores, or
// when no thread can be started, the stores give their blocks and pages back themselves.
class tConsoleStoreReleaseBeside {
public:
    explicit tConsoleStoreReleaseBeside(unsigned Cores = UsableProcessors());
    ~tConsoleStoreReleaseBeside();
    tConsoleStoreReleaseBeside(const tConsoleStoreReleaseBeside&) = delete;
    tConsoleStoreReleaseBeside& operator=(const tConsoleStoreReleaseBeside&) = delete;
};
// Runs on that worker before it gives back what it took from its queues (the blocks queued,
// or up to a thousand page runs, at a time; tests hold it there); returns the one before.
std::function<void()> SetConsoleStoreReleaseHook(std::function<void()> Hook);
// Tests: while set, no store worker can be started, as when the system has no thread to give.
void SetConsoleStoreThreadsFail(bool Fail);

// The size of a block (a megabyte; less in a sanitized build).
std::size_t ConsoleStoreBlockSize();

// The base of every node kind of the tree (console, groups, channels, modules, controllers):
// their objects, and those of every class derived from them, are allocated in the store.
class tInConsoleStore {
public:
    static void* operator new(std::size_t Size) { return ConsoleStoreAllocate(Size); }
    static void operator delete(void* P, std::size_t Size) noexcept {
        ConsoleStoreFree(static_cast<std::byte*>(P), Size);
    }
};

} // namespace zx
