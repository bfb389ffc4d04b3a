#include "foundation/ConsoleStore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/SessionState.h"
#include "foundation/TreeParts.h"
#include "platform/LongJob.h"
#include "platform/Memory.h"
#include "platform/Sanitizers.h"
#include "platform/Threads.h"

namespace zx {
namespace {

#if ZX_ADDRESS_SANITIZER
// The address sanitizer shadows every block and tests build thousands of small consoles:
// smaller blocks keep what each costs it down. A block aligned to its size takes twice its size
// from the sanitizer's allocator: up to 128 KB that comes from its size classes and is reused,
// past it every block is mapped and unmapped again, each unmap stopping every thread.
constexpr std::size_t kBlockSize = std::size_t(32) << 10;
#else
constexpr std::size_t kBlockSize = std::size_t(1) << 20;
#endif
// Slot sizes go in steps of 8 bytes: an object whose type needs 16-byte alignment has a size
// that is a multiple of 16, so every slot of its size is 16-byte aligned too.
constexpr std::size_t kGranule = 8;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kHeader = 64;
// Fresh slots get their pages made this many bytes at a time.
constexpr std::size_t kPrepared = std::size_t(64) << 10;

std::atomic<std::size_t> gBlocks{0};

} // namespace

// Outside the anonymous namespace: tConsoleStoreArena, which has external linkage, holds one.

// A store's lock. Only the main thread makes and frees nodes, so it is never waited for:
// taking it is one locked exchange and letting it go a plain store, where a mutex took a call
// and a locked instruction each way, once per node. A stray use from another thread still
// waits its turn, spinning a little and then yielding (the holder may be making pages).
class tStoreLock {
public:
    void lock() noexcept {
        if (!FTaken.exchange(true, std::memory_order_acquire)) [[likely]]
            return;
        Contend();
    }
    void unlock() noexcept { FTaken.store(false, std::memory_order_release); }

private:
    void Contend() noexcept {
        for (unsigned spins = 0;;) {
            while (FTaken.load(std::memory_order_relaxed)) {
                if (spins < 64) {
                    ++spins;
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                } else {
                    std::this_thread::yield();
                }
            }
            if (!FTaken.exchange(true, std::memory_order_acquire)) return;
        }
    }

    std::atomic<bool> FTaken{false};
};

namespace {

// Starts a store's worker; false when no thread is to be had (the caller then does the work
// itself). A test can make every start fail.
std::atomic<bool> gThreadsFail{false};
bool StartWorker(tThread& Worker, std::function<void()> Body) noexcept {
    if (gThreadsFail.load()) return false;
    try {
        return Worker.Start(std::move(Body));
    } catch (const std::exception&) {
        return false;
    }
}

// Blocks kept for the next store while a reuse scope lives. Each holds at its start the next
// one's address and how many bytes from its start still have their pages made; the rest of it
// is left as it was.
struct tBlockPool {
    struct tLink {
        std::byte* Next;
        std::size_t Made;
    };

    std::mutex Lock;
    int Scopes = 0;
    std::byte* First = nullptr;
    std::size_t Count = 0;

    // Under the lock.
    void Put(std::byte* Block, std::size_t Made) {
        PoisonMemory(Block, kBlockSize);
        const tLink link{First, Made};
        UnpoisonMemory(Block, sizeof link);
        std::memcpy(Block, &link, sizeof link);
        PoisonMemory(Block, sizeof link);
        First = Block;
        ++Count;
    }
    std::byte* Take(std::size_t& Made) {
        std::byte* b = First;
        if (!b) return nullptr;
        tLink link;
        UnpoisonMemory(b, sizeof link);
        std::memcpy(&link, b, sizeof link);
        PoisonMemory(b, sizeof link);
        First = link.Next;
        Made = link.Made;
        --Count;
        return b;
    }
};

tBlockPool& BlockPool() {
    static tBlockPool P;
    return P;
}

// Made pages are all a block's: what one made ahead holds.
constexpr std::size_t kAllMade = kBlockSize;
// Blocks made ahead and not yet handed out, those being made included, for each worker that
// makes them: the memory they hold beyond what the tree uses.
constexpr std::size_t kAhead = 2;
// Workers making blocks at most. A tree's build takes fresh blocks faster than one thread makes
// their pages; two threads make them side by side as fast as each alone, as long as neither
// changes the address space (the blocks come from runs mapped ahead, see tBlockRuns).
constexpr unsigned kMostMakers = 2;
// Processors from which a second worker makes blocks: the main thread and one making pages
// have theirs.
constexpr unsigned kCoresForTwoMakers = 4;
// Room for every block the workers hold at once.
using tAheadBlocks = std::array<std::byte*, kAhead * kMostMakers>;
// How long a store that needs a block waits for one being made before it makes its own:
// making a fresh block's pages takes a few milliseconds here.
constexpr auto kAheadWait = std::chrono::milliseconds(4);
// After this long without a store taking a block the made ones go back: the load's peak comes
// after its tree is built, and they would only add to it.
constexpr auto kIdle = std::chrono::milliseconds(200);

// The workers that make blocks ahead while a tConsoleStorePagesAhead lives. Each owns the block
// it works on from taking it (from the pool, or fresh from the system) until a store takes it
// from Ready, so no store frees, reuses or gives back a block it works on.
struct tPagesAhead {
    std::mutex Lock;
    std::condition_variable Room;    // the workers wait for room in Ready, or to stop
    std::condition_variable Done;    // a store waits for a block being made
    int Scopes = 0;
    bool Running = false;
    bool Stopping = false;
    unsigned Makers = 0;             // workers started
    std::size_t Making = 0;          // blocks being made
    // The workers gave back their blocks after a while without a store taking one (the tree is
    // built) and wait for a store to ask again.
    bool Parked = false;
    tAheadBlocks Ready{};
    std::size_t ReadyCount = 0;
    std::size_t Handed = 0;
    std::function<void()> Hook;
    std::array<tThread, kMostMakers> Workers;

    // Made and being made at most.
    std::size_t Limit() const { return kAhead * Makers; }

    void Work() {
        for (;;) {
            std::function<void()> hook;
            tAheadBlocks idle{};
            {
                std::unique_lock<std::mutex> lock(Lock);
                if (!Room.wait_for(lock, kIdle, [&] { return Stopping || ReadyCount + Making < Limit(); })) {
                    idle = Ready;
                    Ready.fill(nullptr);
                    ReadyCount = 0;
                    Parked = true;
                }
            }
            GiveBack(idle);
            {
                std::unique_lock<std::mutex> lock(Lock);
                Room.wait(lock, [&] { return Stopping || (!Parked && ReadyCount + Making < Limit()); });
                if (Stopping) return;
                ++Making;
                hook = Hook;
            }
            std::byte* b = nullptr;
            std::size_t made = 0;
            {
                // A pooled block only while a scope keeps the pool: once the pool is being
                // given back, making its pages would be for nothing.
                std::lock_guard<std::mutex> lock(BlockPool().Lock);
                if (BlockPool().Scopes > 0) b = BlockPool().Take(made);
            }
            const bool pooled = b != nullptr;
            if (!b) {
                try {
                    b = AllocateAlignedBlock(kBlockSize);
                    PoisonMemory(b, kBlockSize);
                    ++gBlocks;
                } catch (const std::bad_alloc&) {
                    b = nullptr;
                }
            }
            if (hook) hook();
            // A pooled block's pages past those it kept whole are mostly there still: only the
            // ones given back while it held nodes are missing.
            if (b && pooled) PrepareMissingMemory(b + made, kAllMade - made);
            else if (b) PrepareMemory(b, kAllMade);
            tAheadBlocks late{};
            {
                std::lock_guard<std::mutex> lock(Lock);
                --Making;
                // Made after the others went back: no store is taking blocks.
                if (b && Parked) late[0] = b;
                else if (b) Ready[ReadyCount++] = b;
                Done.notify_all();
            }
            GiveBack(late);
            // Out of memory: the stores make their own blocks (and meet it themselves).
            if (!b) return;
        }
    }

    static void GiveBack(const tAheadBlocks& Blocks) noexcept;

    // A block whose pages are all made, or none: a store then makes its own.
    std::byte* Take() {
        std::unique_lock<std::mutex> lock(Lock);
        if (!Running) return nullptr;
        if (Parked) {
            Parked = false;
            Room.notify_all();
            return nullptr;
        }
        if (ReadyCount == 0 && Making > 0)
            Done.wait_for(lock, kAheadWait, [&] { return ReadyCount > 0 || Making == 0; });
        if (ReadyCount == 0) return nullptr;
        std::byte* b = Ready[--ReadyCount];
        Ready[ReadyCount] = nullptr;
        ++Handed;
        Room.notify_one();
        return b;
    }
};

tPagesAhead& PagesAhead() {
    static tPagesAhead A;
    return A;
}

void tPagesAhead::GiveBack(const tAheadBlocks& Blocks) noexcept {
    for (std::byte* b : Blocks) {
        if (!b) continue;
        FreeAlignedBlock(b, kBlockSize);
        --gBlocks;
    }
}

// Blocks queued for the release worker at most: what they hold is still the process's (and in
// its peak) until the worker gets to them, and it gives back a block far faster than a
// deletion empties one. When the queue is full the main thread gives its block back itself.
constexpr std::size_t kReleaseQueue = 16;
// Page runs of blocks holding nodes queued for it at most (ReleaseFreePages gives back a few
// per block, a large deletion's some thousands); past them the main thread gives its run back
// itself.
constexpr std::size_t kPageRunQueue = 8192;
// Page runs the worker gives back together at most.
constexpr std::size_t kPageRunsTogether = 1024;

// The worker that gives emptied blocks back to the system while a tConsoleStoreReleaseBeside
// lives: unmapping a block is the kernel freeing each of its pages, a deletion's main-thread
// time. A queued block is the worker's: nothing touches it after it is queued. So are the
// queued page runs of blocks that hold nodes: no slot on them is handed out, and their block
// waits for them before it goes (WaitPagesThrough).
struct tReleaseBeside {
    std::mutex Lock;
    std::condition_variable Work;   // the worker waits for a block, or to stop
    std::condition_variable Through;   // a store waits for the queue to be through
    int Scopes = 0;
    bool Running = false;
    bool Stopping = false;
    std::array<std::byte*, kReleaseQueue> Queue{};
    std::size_t Head = 0;
    std::size_t Count = 0;
    std::size_t Releasing = 0;   // queued, and the one being given back
    std::size_t Released = 0;    // given back by the worker so far
    std::vector<tPageRun> Runs;   // a ring of kPageRunQueue, made with the worker
    std::size_t RunHead = 0;
    std::size_t RunCount = 0;
    std::size_t PagesReleasing = 0;   // bytes queued, and of the run being given back
    std::size_t PagesReleased = 0;    // bytes given back by the worker so far
    std::function<void()> Hook;
    tThread Worker;

    // False when the caller is to give the block back itself: no worker, or the queue full.
    bool Put(std::byte* Block) {
        {
            std::lock_guard<std::mutex> lock(Lock);
            // The blocks the worker took count too: at most one more than the queue holds is
            // the process's while it waits to go, as when the worker took one at a time.
            if (!Running || Stopping || Count == kReleaseQueue || Releasing > kReleaseQueue) return false;
            Queue[(Head + Count) % kReleaseQueue] = Block;
            ++Count;
            ++Releasing;
        }
        Work.notify_one();
        return true;
    }

    // The same for a page run of a block holding nodes.
    bool PutPages(std::byte* At, std::size_t Size) {
        {
            std::lock_guard<std::mutex> lock(Lock);
            if (!Running || Stopping || RunCount == Runs.size()) return false;
            Runs[(RunHead + RunCount) % Runs.size()] = {At, Size};
            ++RunCount;
            PagesReleasing += Size;
        }
        Work.notify_one();
        return true;
    }

    // Gives back what is queued, blocks first (a store that gives back its free pages waits
    // for them; there are few); once asked to stop, the rest of the queues first. What is
    // queued goes together, the blocks all, the page runs up to kPageRunsTogether at a time:
    // the system then clears the processors' address caches once for them instead of once a
    // block or run.
    void Run() {
        std::array<tPageRun, std::max(kPageRunsTogether, kReleaseQueue)> runs;
        for (;;) {
            std::size_t blocks = 0, taken = 0, bytes = 0;
            std::function<void()> hook;
            {
                std::unique_lock<std::mutex> lock(Lock);
                Work.wait(lock, [&] { return Count > 0 || RunCount > 0 || Stopping; });
                if (Count > 0) {
                    while (Count > 0) {
                        runs[blocks++] = {Queue[Head], kBlockSize};
                        Head = (Head + 1) % kReleaseQueue;
                        --Count;
                    }
                } else if (RunCount > 0) {
                    while (RunCount > 0 && taken < runs.size()) {
                        runs[taken] = Runs[RunHead];
                        bytes += runs[taken++].Size;
                        RunHead = (RunHead + 1) % Runs.size();
                        --RunCount;
                    }
                } else {
                    return;
                }
                if (Hook) hook = Hook;
            }
            if (hook) hook();
            if (blocks > 0) {
                // Their pages first, together; giving back each block then finds none left.
                if (blocks > 1) ReleaseMemoryPageRuns(std::span(runs.data(), blocks));
                for (std::size_t i = 0; i < blocks; ++i) {
                    FreeAlignedBlock(runs[i].At, kBlockSize);
                    --gBlocks;
                }
            } else {
                ReleaseMemoryPageRuns(std::span(runs.data(), taken));
            }
            std::lock_guard<std::mutex> lock(Lock);
            if (blocks > 0) {
                Released += blocks;
                Releasing -= blocks;
            } else {
                PagesReleased += bytes;
                PagesReleasing -= bytes;
            }
            if (Releasing == 0 || PagesReleasing == 0) Through.notify_all();
        }
    }

    // Until every block queued so far is given back.
    void WaitThrough() {
        std::unique_lock<std::mutex> lock(Lock);
        Through.wait(lock, [&] { return Releasing == 0; });
    }
    // Until every page run queued so far is given back.
    void WaitPagesThrough() {
        std::unique_lock<std::mutex> lock(Lock);
        Through.wait(lock, [&] { return PagesReleasing == 0; });
    }
};

tReleaseBeside& ReleaseBeside() {
    static tReleaseBeside R;
    return R;
}

// A block that goes back to the system: beside the main thread while a worker takes it.
void GiveBackBlock(std::byte* Block) noexcept {
    if (ReleaseBeside().Put(Block)) return;
    FreeAlignedBlock(Block, kBlockSize);
    --gBlocks;
}

// Every store, for the figures of all of them.
struct tArenaList {
    std::mutex Lock;
    tConsoleStoreArena* First = nullptr;
};

tArenaList& Arenas() {
    static tArenaList L;
    return L;
}

} // namespace

class tConsoleStoreArena : public std::enable_shared_from_this<tConsoleStoreArena> {
public:
    // The head of every block; the slots follow it.
    struct tBlock {
        // The store the block belongs to; kept alive by every block that holds a node.
        std::shared_ptr<tConsoleStoreArena> Arena;
        tBlock* Prev = nullptr;       // in its size's list of blocks with a free slot
        tBlock* Next = nullptr;
        std::byte* FreeSlots = nullptr;   // freed slots, each holding the next one's address
        uint32_t Capacity = 0;
        uint32_t Used = 0;
        uint32_t Fresh = 0;           // slots from this index on were never handed out
        uint32_t Prepared = 0;        // bytes from the block's start whose pages are made
        // Bytes from the block's start none of whose pages was given back while it held nodes.
        uint32_t Intact = kBlockSize;
        uint16_t SlotSize = 0;
        bool Listed : 1 = false;
        // Some of its pages were queued to be given back beside the main thread: the block
        // waits for them before it goes.
        bool PagesBeside : 1 = false;
        // It came from the pool: of its pages past Prepared, most are there still.
        bool Reused : 1 = false;
        uint8_t ReleasePass = 0;      // the last ReleaseFreePages that went through it
    };

    // The blocks of one slot size that have a free slot; slots are taken from the first.
    struct tSizeClass {
        tBlock* First = nullptr;
        tBlock* Last = nullptr;
        // Blocks this size took so far: a size that filled one will likely fill the next.
        std::size_t Taken = 0;
    };

    static tBlock* BlockOf(const std::byte* P) {
        return reinterpret_cast<tBlock*>(reinterpret_cast<std::uintptr_t>(P) & ~(kBlockSize - 1));
    }

    tConsoleStoreArena() {
        tArenaList& list = Arenas();
        std::lock_guard<std::mutex> lock(list.Lock);
        FNextArena = list.First;
        if (FNextArena) FNextArena->FPrevArena = this;
        list.First = this;
    }
    ~tConsoleStoreArena() {
        tArenaList& list = Arenas();
        std::lock_guard<std::mutex> lock(list.Lock);
        (FPrevArena ? FPrevArena->FNextArena : list.First) = FNextArena;
        if (FNextArena) FNextArena->FPrevArena = FPrevArena;
    }
    tConsoleStoreArena(const tConsoleStoreArena&) = delete;
    tConsoleStoreArena& operator=(const tConsoleStoreArena&) = delete;

    tStoreLock Lock;
    std::array<tSizeClass, kLargest / kGranule + 1> Classes{};
    std::size_t Blocks = 0;
    std::size_t Slots = 0;
    // False once the session state that owns the store is gone: then no empty block is kept.
    bool Owned = true;
    uint8_t FReleasePass = 0;
    // In the list of every store (under its lock).
    tConsoleStoreArena* FPrevArena = nullptr;
    tConsoleStoreArena* FNextArena = nullptr;

    std::byte* Allocate(std::size_t SlotSize) {
        std::lock_guard<tStoreLock> lock(Lock);
        return AllocateLocked(SlotSize);
    }

    // Out.size() slots with one take of the lock, as that many calls of Allocate hand them
    // out. The lock's exchange waits for every write before it: a module making its
    // controllers one call each waited that way for the bytes of the one made before.
    // The caller holds the store (its tConsoleStore), so a block's hold let go of here is never
    // its last.
    // While the block slots come from has no freed slot, its fresh end is handed out in one
    // step: the same slots, in the same order, with the checks made once a run.
    void AllocateRun(std::span<std::byte*> Out, std::size_t SlotSize) {
        std::lock_guard<tStoreLock> lock(Lock);
        tSizeClass& c = Classes[SlotSize / kGranule];
        std::size_t i = 0;
        try {
            while (i < Out.size()) {
                tBlock* b = c.First;
                if (!b || b->FreeSlots || b->Fresh >= b->Capacity) {
                    Out[i++] = AllocateLocked(SlotSize);
                    continue;
                }
                i += TakeFresh(c, *b, Out.subspan(i));
            }
        } catch (...) {
            // Out of memory part way: the slots taken go back, the last first.
            while (i-- > 0) FreeLocked(BlockOf(Out[i]), Out[i]);
            throw;
        }
    }

private:
    // Up to Out.size() slots from B's fresh end (B is C's first block and has no freed slot);
    // returns how many.
    std::size_t TakeFresh(tSizeClass& C, tBlock& B, std::span<std::byte*> Out) {
        const std::size_t size = B.SlotSize;
        const std::size_t n = std::min<std::size_t>(Out.size(), B.Capacity - B.Fresh);
        std::byte* const first = reinterpret_cast<std::byte*>(&B) + kHeader + std::size_t(B.Fresh) * size;
        B.Fresh += static_cast<uint32_t>(n);
        const std::size_t end = kHeader + std::size_t(B.Fresh) * size;
        if (end > B.Prepared) {
            const std::size_t upto = std::min(kBlockSize, (end + kPrepared - 1) / kPrepared * kPrepared);
            std::byte* const from = reinterpret_cast<std::byte*>(&B) + B.Prepared;
            if (B.Reused) PrepareMissingMemory(from, upto - B.Prepared);
            else PrepareMemory(from, upto - B.Prepared);
            B.Prepared = static_cast<uint32_t>(upto);
        }
        if (B.Used == 0) B.Arena = shared_from_this();
        B.Used += static_cast<uint32_t>(n);
        if (B.Fresh == B.Capacity) Unlink(C, &B);
        Slots += n;
        for (std::size_t k = 0; k < n; ++k) Out[k] = first + k * size;
        UnpoisonMemory(first, n * size);
        return n;
    }

    std::byte* AllocateLocked(std::size_t SlotSize) {
        tSizeClass& c = Classes[SlotSize / kGranule];
        tBlock* b = c.First;
        if (!b) {
            // Only a size that filled a block gets one made ahead: a size of a few nodes would
            // hold the pages of a whole block for them.
            b = NewBlock(SlotSize, c.Taken++ > 0);
            Append(c, b);
        }
        std::byte* p;
        if (b->FreeSlots) {
            p = b->FreeSlots;
            UnpoisonMemory(p, sizeof(std::byte*));
            std::memcpy(&b->FreeSlots, p, sizeof(std::byte*));
        } else {
            p = reinterpret_cast<std::byte*>(b) + kHeader + std::size_t(b->Fresh++) * SlotSize;
            const std::size_t end = kHeader + std::size_t(b->Fresh) * SlotSize;
            if (end > b->Prepared) {
                const std::size_t upto = std::min(kBlockSize, (end + kPrepared - 1) / kPrepared * kPrepared);
                std::byte* const from = reinterpret_cast<std::byte*>(b) + b->Prepared;
                if (b->Reused) PrepareMissingMemory(from, upto - b->Prepared);
                else PrepareMemory(from, upto - b->Prepared);
                b->Prepared = static_cast<uint32_t>(upto);
            }
        }
        if (b->Used++ == 0) b->Arena = shared_from_this();
        // Without a slot to hand out (all in use, or the rest on pages given back).
        if (!b->FreeSlots && b->Fresh == b->Capacity) Unlink(c, b);
        ++Slots;
        UnpoisonMemory(p, SlotSize);
        return p;
    }

public:
    // Returns the block's hold on the store when the block went: the caller lets it go after
    // the lock, since it may be the last one.
    std::shared_ptr<tConsoleStoreArena> Free(tBlock* B, std::byte* P) {
        std::lock_guard<tStoreLock> lock(Lock);
        return FreeLocked(B, P);
    }

    // Frees the slots from the first on as long as they are this store's; returns how many it
    // freed. Keep holds the store past the lock (the last block may go with its hold).
    std::size_t FreeRun(std::span<std::byte* const> Slots, std::shared_ptr<tConsoleStoreArena>& Keep) {
        std::lock_guard<tStoreLock> lock(Lock);
        tBlock* b = BlockOf(Slots[0]);
        Keep = b->Arena;
        std::size_t i = 0;
        do {
            FreeLocked(b, Slots[i]);
            if (++i == Slots.size()) break;
            tBlock* next = BlockOf(Slots[i]);
            if (next != b && next->Arena.get() != this) break;
            b = next;
        } while (true);
        return i;
    }

private:
    std::shared_ptr<tConsoleStoreArena> FreeLocked(tBlock* B, std::byte* P) {
        tSizeClass& c = Classes[B->SlotSize / kGranule];
        std::memcpy(P, &B->FreeSlots, sizeof(std::byte*));
        B->FreeSlots = P;
        PoisonMemory(P, B->SlotSize);
        --Slots;
        if (!B->Listed) Append(c, B);
        if (--B->Used > 0) return nullptr;
        std::shared_ptr<tConsoleStoreArena> hold = std::move(B->Arena);
        // One empty block per size stays while the state lives, so that a node freed and made
        // again does not map and unmap a block each time.
        if (!Owned || !(c.First == B && c.Last == B)) {
            Unlink(c, B);
            ReleaseBlock(B);
        }
        return hold;
    }

public:
    // Gives back the pages of the blocks that hold no node, and the empty blocks. A freed slot
    // whose link lies on such a page leaves its free list: the block is not handed out from
    // again beyond what stays, and still goes with its last node.
    // Some blocks at a time, the windows painting between: the lists are searched afresh each
    // time, as a pass may free or make nodes. The free lists of those blocks are walked side
    // by side: each link is read from a slot elsewhere in its block, and a walk of one block
    // alone waits for each read in turn. With the lock held, the blocks holding nodes are cut
    // into parts that run on threads beside: a part touches only its own blocks' free slots
    // and heads, and the lists of blocks are changed here, after the join.
    std::size_t ReleaseFreePages() {
        const std::size_t page = MemoryPageSize();
        if (page >= kBlockSize || kBlockSize % page != 0 || page <= kHeader) return 0;
        constexpr std::size_t kTogether = 8;
        constexpr unsigned kMostParts = 3;
        constexpr std::size_t kStep = kTogether * kMostParts * 2;
        std::size_t released = 0;
        struct tPartScratch {
            std::array<std::vector<uint8_t>, kTogether> Free;
            std::vector<uint8_t> Dropped;
            tRunsHere Here;
            std::size_t Released = 0;
        };
        std::array<tPartScratch, kMostParts> scratch;
        uint8_t pass = 0;
        {
            std::lock_guard<tStoreLock> lock(Lock);
            if (++FReleasePass == 0) ++FReleasePass;
            pass = FReleasePass;
        }
        for (;;) {
            {
                std::lock_guard<tStoreLock> lock(Lock);
                std::array<tBlock*, kStep> blocks{};
                std::array<tSizeClass*, kStep> classes{};
                std::size_t n = 0;
                for (tSizeClass& each : Classes) {
                    for (tBlock* b = each.First; b && n < kStep; b = b->Next)
                        if (b->ReleasePass != pass) {
                            b->ReleasePass = pass;
                            blocks[n] = b;
                            classes[n++] = &each;
                        }
                    if (n == kStep) break;
                }
                if (n == 0) break;
                std::size_t live = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    tBlock* b = blocks[i];
                    if (b->Used == 0) {
                        const std::size_t prepared = b->Prepared;
                        Unlink(*classes[i], b);
                        if (ReleaseBlock(b)) released += prepared;
                    } else {
                        blocks[live] = b;
                        classes[live++] = classes[i];
                    }
                }
                const unsigned parts = TreePassParts(live, 2 * kTogether, UsableProcessors(), kMostParts);
                RunTreeParts(parts, [&](unsigned p) {
                    tPartScratch& mine = scratch[p];
                    const std::size_t from = live * p / parts, to = live * (p + 1) / parts;
                    for (std::size_t at = from; at < to; at += kTogether) {
                        const std::span<tBlock* const> these(blocks.data() + at, std::min(kTogether, to - at));
                        MarkFreeSlots(these, mine.Free);
                        for (std::size_t i = 0; i < these.size(); ++i)
                            mine.Released += ReleaseFreePagesOf(*these[i], page, mine.Free[i], mine.Dropped, mine.Here);
                    }
                    mine.Here.Flush();
                });
                for (std::size_t i = 0; i < live; ++i) {
                    tBlock* b = blocks[i];
                    if (!b->FreeSlots && b->Fresh == b->Capacity) Unlink(*classes[i], b);
                }
            }
            KeepWindowsAlive();
        }
        for (const tPartScratch& s : scratch) released += s.Released + s.Here.Released;
        return released;
    }

    // The owning state is gone: its empty blocks go now, the others with their last node.
    void Disown() {
        std::lock_guard<tStoreLock> lock(Lock);
        Owned = false;
        for (tSizeClass& c : Classes)
            for (tBlock* b = c.First; b;) {
                tBlock* next = b->Next;
                if (b->Used == 0) {
                    Unlink(c, b);
                    ReleaseBlock(b);
                }
                b = next;
            }
    }

private:
    static void Append(tSizeClass& C, tBlock* B) {
        B->Prev = C.Last;
        B->Next = nullptr;
        (C.Last ? C.Last->Next : C.First) = B;
        C.Last = B;
        B->Listed = true;
    }

    static void Unlink(tSizeClass& C, tBlock* B) {
        (B->Prev ? B->Prev->Next : C.First) = B->Next;
        (B->Next ? B->Next->Prev : C.Last) = B->Prev;
        B->Prev = B->Next = nullptr;
        B->Listed = false;
    }

    // Free[i] (per slot, of each block's capacity) is set for the slots of Blocks[i] that
    // hold no node: those on its free list and those never handed out.
    template <std::size_t N>
    static void MarkFreeSlots(std::span<tBlock* const> Blocks, std::array<std::vector<uint8_t>, N>& Free) {
        std::array<std::byte*, N> at{};
        std::size_t walking = 0;
        for (std::size_t i = 0; i < Blocks.size(); ++i) {
            const tBlock& b = *Blocks[i];
            Free[i].assign(b.Capacity, 0);
            std::fill(Free[i].begin() + b.Fresh, Free[i].end(), uint8_t(1));
            at[i] = b.FreeSlots;
            if (at[i]) ++walking;
        }
        while (walking > 0)
            for (std::size_t i = 0; i < Blocks.size(); ++i) {
                std::byte* p = at[i];
                if (!p) continue;
                const tBlock& b = *Blocks[i];
                Free[i][std::size_t(p - reinterpret_cast<const std::byte*>(&b) - kHeader) / b.SlotSize] = 1;
                UnpoisonMemory(p, sizeof(std::byte*));
                std::memcpy(&at[i], p, sizeof(std::byte*));
                if (!at[i]) --walking;
            }
    }

    // Page runs to be given back on this thread, some blocks' at a time (see tRunsHere).
    // Until then the pages keep their bytes; nothing is written to them meanwhile: a slot's
    // link (8 bytes, at a multiple of 8) lies whole on one page, and goes back on its free
    // list only when that page is kept.
    struct tRunsHere {
        std::array<tPageRun, 256> Runs;
        std::size_t Count = 0;
        std::size_t Released = 0;
        void Add(std::byte* At, std::size_t Size) noexcept {
            if (Count == Runs.size()) Flush();
            Runs[Count++] = {At, Size};
        }
        void Flush() noexcept {
            Released += ReleaseMemoryPageRuns(std::span(Runs.data(), Count));
            Count = 0;
        }
    };

    // Free is the block's from MarkFreeSlots; Dropped (per page) is scratch. While a release
    // worker runs, the runs of pages below the block's first fresh slot go to it, the rest to
    // Here, which the caller gives back before the store's lock goes: a fresh slot may be
    // handed out from then on. Returns the bytes queued for the worker.
    static std::size_t ReleaseFreePagesOf(tBlock& B, std::size_t Page, const std::vector<uint8_t>& Free,
                                          std::vector<uint8_t>& Dropped, tRunsHere& Here) {
        constexpr uint8_t kHere = 1, kBeside = 2;
        auto* base = reinterpret_cast<std::byte*>(&B);
        const std::size_t size = B.SlotSize;
        // The first page holds the head; pages past the prepared ones were never made.
        Dropped.assign(kBlockSize / Page, 0);
        const std::size_t freshEdge = (kHeader + std::size_t(B.Fresh) * size) / Page * Page;
        std::size_t released = 0;
        bool droppedAny = false;
        auto drop = [&](std::size_t From, std::size_t To, uint8_t How) {
            B.Intact = std::min(B.Intact, static_cast<uint32_t>(From));
            std::fill(Dropped.begin() + std::ptrdiff_t(From / Page), Dropped.begin() + std::ptrdiff_t(To / Page), How);
            if (How == kBeside) released += To - From;
            else Here.Add(base + From, To - From);
            droppedAny = true;
        };
        for (std::size_t at = Page; at + Page <= B.Prepared;) {
            // No slot touching the page holds a node (a page of tens of slots: one search).
            auto empty = [&](std::size_t From) {
                const std::size_t first = (From - kHeader) / size;
                if (first >= B.Capacity) return true;
                const std::size_t last = std::min<std::size_t>((From + Page - 1 - kHeader) / size, B.Capacity - 1);
                return std::memchr(Free.data() + first, 0, last - first + 1) == nullptr;
            };
            if (!empty(at)) {
                at += Page;
                continue;
            }
            std::size_t end = at + Page;
            while (end + Page <= B.Prepared && empty(end)) end += Page;
            const std::size_t beside = std::clamp(freshEdge, at, end);
            if (beside > at && ReleaseBeside().PutPages(base + at, beside - at)) {
                B.PagesBeside = true;
                drop(at, beside, kBeside);
            } else if (beside > at) {
                drop(at, beside, kHere);
            }
            if (end > beside) drop(beside, end, kHere);
            at = end;
        }
        if (!droppedAny) return 0;
        // The free list again, in address order, of the slots whose link lies on a kept page
        // and none of whose bytes lies on a page the worker is still to give back.
        // A page divides the block, whose size is a power of two: so is the page's, and the
        // page of each slot's bytes is a shift away (a division per slot was most of the walk).
        const int shift = std::countr_zero(Page);
        std::byte* head = nullptr;
        for (std::size_t i = B.Fresh; i-- > 0;) {
            if (!Free[i]) continue;
            const std::size_t from = kHeader + i * size;
            if (Dropped[from >> shift] != 0) continue;
            bool onBeside = false;
            for (std::size_t pg = (from >> shift) + 1; pg <= (from + size - 1) >> shift; ++pg)
                onBeside = onBeside || Dropped[pg] == kBeside;
            if (onBeside) continue;
            std::byte* p = base + from;
            UnpoisonMemory(p, sizeof(std::byte*));
            std::memcpy(p, &head, sizeof(std::byte*));
            PoisonMemory(p, sizeof(std::byte*));
            head = p;
        }
        B.FreeSlots = head;
        return released;
    }

    tBlock* NewBlock(std::size_t SlotSize, bool Ahead) {
        std::size_t made = kAllMade;
        std::byte* mem = Ahead ? PagesAhead().Take() : nullptr;
        bool reused = false;
        if (!mem) {
            made = 0;
            std::lock_guard<std::mutex> lock(BlockPool().Lock);
            mem = BlockPool().Take(made);
            reused = mem != nullptr;
        }
        if (mem) {
            UnpoisonMemory(mem, kHeader);
        } else {
            mem = AllocateAlignedBlock(kBlockSize);
            PoisonMemory(mem + kHeader, kBlockSize - kHeader);
            ++gBlocks;
        }
        auto* b = new (mem) tBlock;
        b->Reused = reused;
        b->SlotSize = static_cast<uint16_t>(SlotSize);
        b->Capacity = static_cast<uint32_t>((kBlockSize - kHeader) / SlotSize);
        // A pooled block's pages are made again only past those it kept: making a page that is
        // there costs a third of making it fresh.
        b->Prepared = static_cast<uint32_t>(made);
        ++Blocks;
        return b;
    }

    // Returns whether the block went back to the system (not into the pool).
    bool ReleaseBlock(tBlock* B) {
        // No page of it may be given back after it went (to the pool, another store, or a
        // mapping the system hands out again).
        if (B->PagesBeside) ReleaseBeside().WaitPagesThrough();
        const std::size_t made = std::min(B->Prepared, B->Intact);
        B->~tBlock();
        --Blocks;
        auto* mem = reinterpret_cast<std::byte*>(B);
        {
            std::lock_guard<std::mutex> lock(BlockPool().Lock);
            if (BlockPool().Scopes > 0) {
                BlockPool().Put(mem, made);
                return false;
            }
        }
        GiveBackBlock(mem);
        return true;
    }
};
static_assert(sizeof(tConsoleStoreArena::tBlock) <= kHeader);

tConsoleStore::~tConsoleStore() {
    if (FArena) FArena->Disown();
}

std::byte* tConsoleStore::Allocate(std::size_t Size) {
    if (!FArena) FArena = std::make_shared<tConsoleStoreArena>();
    return FArena->Allocate((Size + kGranule - 1) / kGranule * kGranule);
}

std::size_t tConsoleStore::ReleaseFreePages() {
    const std::size_t released = FArena ? FArena->ReleaseFreePages() : 0;
    // What it gave back is gone when it returns, also the blocks a worker gives back: the
    // caller frees memory ahead of a large allocation.
    ReleaseBeside().WaitThrough();
    return released;
}

tConsoleStoreFigures tConsoleStore::Figures() const {
    if (!FArena) return {};
    std::lock_guard<tStoreLock> lock(FArena->Lock);
    return {FArena->Blocks, FArena->Slots};
}

std::byte* ConsoleStoreAllocate(std::size_t Size) {
    if (Size > kLargest) return static_cast<std::byte*>(::operator new(Size));
    return Session().Store.Allocate(Size);
}

void tConsoleStore::AllocateSlots(std::span<std::byte*> Slots, std::size_t Size) {
    if (Slots.empty()) return;
    if (!FArena) FArena = std::make_shared<tConsoleStoreArena>();
    FArena->AllocateRun(Slots, (Size + kGranule - 1) / kGranule * kGranule);
}

void ConsoleStoreAllocateSlots(std::span<std::byte*> Slots, std::size_t Size) {
    if (Size <= kLargest) {
        Session().Store.AllocateSlots(Slots, Size);
        return;
    }
    std::size_t i = 0;
    try {
        for (; i < Slots.size(); ++i) Slots[i] = static_cast<std::byte*>(::operator new(Size));
    } catch (...) {
        while (i-- > 0) ::operator delete(Slots[i]);
        throw;
    }
}

void ConsoleStoreFree(std::byte* P, std::size_t Size) noexcept {
    if (!P) return;
    if (Size > kLargest) {
        ::operator delete(P);
        return;
    }
    tConsoleStoreArena::tBlock* b = tConsoleStoreArena::BlockOf(P);
    // Let go after the store's lock: it may be the store's last hold.
    std::shared_ptr<tConsoleStoreArena> hold = b->Arena->Free(b, P);
}

void ConsoleStoreFreeSlots(std::span<std::byte* const> Slots, std::size_t Size) noexcept {
    if (Size > kLargest) {
        for (std::byte* p : Slots) ::operator delete(p);
        return;
    }
    while (!Slots.empty()) {
        std::shared_ptr<tConsoleStoreArena> keep;
        tConsoleStoreArena* arena = tConsoleStoreArena::BlockOf(Slots[0])->Arena.get();
        Slots = Slots.subspan(arena->FreeRun(Slots, keep));
    }
}

std::size_t ConsoleStoreBlockSize() { return kBlockSize; }

tConsoleStoreFigures ConsoleStoreFigures() {
    tConsoleStoreFigures f;
    {
        std::lock_guard<std::mutex> lock(BlockPool().Lock);
        f.Pooled = BlockPool().Count;
    }
    {
        tPagesAhead& a = PagesAhead();
        std::lock_guard<std::mutex> lock(a.Lock);
        f.Ahead = a.ReadyCount;
        f.HandedAhead = a.Handed;
        f.Workers = a.Running ? a.Makers : 0;
    }
    {
        tReleaseBeside& r = ReleaseBeside();
        std::lock_guard<std::mutex> lock(r.Lock);
        f.Releasing = r.Releasing;
        f.ReleasedBeside = r.Released;
        f.Releasers = r.Running ? 1 : 0;
        f.PagesReleasing = r.PagesReleasing;
        f.PagesReleasedBeside = r.PagesReleased;
    }
    {
        tArenaList& list = Arenas();
        std::lock_guard<std::mutex> lock(list.Lock);
        for (tConsoleStoreArena* a = list.First; a; a = a->FNextArena) {
            std::lock_guard<tStoreLock> lock(a->Lock);
            f.Slots += a->Slots;
        }
    }
    f.Blocks = gBlocks.load();
    return f;
}

tConsoleStorePagesAhead::tConsoleStorePagesAhead(unsigned Cores) {
    tPagesAhead& a = PagesAhead();
    std::lock_guard<std::mutex> lock(a.Lock);
    if (a.Scopes++ > 0 || Cores < 2) return;
    a.Stopping = false;
    // Without a thread (none to be had, or no memory for it) the stores make their own pages.
    const unsigned makers = Cores >= kCoresForTwoMakers ? kMostMakers : 1;
    a.Makers = 0;
    while (a.Makers < makers && StartWorker(a.Workers[a.Makers], [&a] { a.Work(); })) ++a.Makers;
    a.Running = a.Makers > 0;
}

tConsoleStorePagesAhead::~tConsoleStorePagesAhead() {
    tPagesAhead& a = PagesAhead();
    {
        std::lock_guard<std::mutex> lock(a.Lock);
        if (--a.Scopes > 0 || !a.Running) return;
        a.Stopping = true;
        a.Room.notify_all();
    }
    // The blocks being made are finished first: none is let go of while a worker is on it.
    for (unsigned i = 0; i < a.Makers; ++i) {
        a.Workers[i].Terminate();
        a.Workers[i].WaitFor();
    }
    tAheadBlocks ready{};
    {
        std::lock_guard<std::mutex> lock(a.Lock);
        a.Running = false;
        a.Makers = 0;
        a.Stopping = false;
        a.Parked = false;
        ready = a.Ready;
        a.Ready.fill(nullptr);
        a.ReadyCount = 0;
    }
    // Made blocks not taken wait in the pool while a scope keeps one, else go back.
    for (std::byte*& b : ready) {
        if (!b) continue;
        std::lock_guard<std::mutex> lock(BlockPool().Lock);
        if (BlockPool().Scopes > 0) {
            BlockPool().Put(b, kAllMade);
            b = nullptr;
        }
    }
    tPagesAhead::GiveBack(ready);
}

std::function<void()> SetConsoleStorePagesAheadHook(std::function<void()> Hook) {
    tPagesAhead& a = PagesAhead();
    std::lock_guard<std::mutex> lock(a.Lock);
    return std::exchange(a.Hook, std::move(Hook));
}

tConsoleStoreReuse::tConsoleStoreReuse() {
    std::lock_guard<std::mutex> lock(BlockPool().Lock);
    ++BlockPool().Scopes;
}

tConsoleStoreReuse::~tConsoleStoreReuse() {
    tBlockPool& pool = BlockPool();
    {
        std::lock_guard<std::mutex> lock(pool.Lock);
        if (--pool.Scopes > 0) return;
    }
    // A block at a time: a large tree's blocks take a while to unmap. A scope begun during a
    // pass keeps the rest.
    for (;;) {
        std::byte* b;
        {
            std::lock_guard<std::mutex> lock(pool.Lock);
            if (pool.Scopes > 0) return;
            std::size_t made;
            b = pool.Take(made);
        }
        if (!b) return;
        GiveBackBlock(b);
        KeepWindowsAlive();
    }
}

tConsoleStoreReleaseBeside::tConsoleStoreReleaseBeside(unsigned Cores) {
    tReleaseBeside& r = ReleaseBeside();
    std::lock_guard<std::mutex> lock(r.Lock);
    if (r.Scopes++ > 0 || Cores < 2) return;
    r.Stopping = false;
    try {
        r.Runs.resize(kPageRunQueue);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Without a thread the main thread gives its blocks and pages back itself, as before.
    r.Running = StartWorker(r.Worker, [&r] { r.Run(); });
}

tConsoleStoreReleaseBeside::~tConsoleStoreReleaseBeside() {
    tReleaseBeside& r = ReleaseBeside();
    {
        std::lock_guard<std::mutex> lock(r.Lock);
        if (--r.Scopes > 0 || !r.Running) return;
        r.Stopping = true;
    }
    r.Work.notify_all();
    // The worker gives back what is queued before it ends: no block outlives the scope.
    r.Worker.Terminate();
    r.Worker.WaitFor();
    std::lock_guard<std::mutex> lock(r.Lock);
    r.Running = false;
    r.Stopping = false;
    std::vector<tPageRun>().swap(r.Runs);
    r.RunHead = 0;
}

std::function<void()> SetConsoleStoreReleaseHook(std::function<void()> Hook) {
    tReleaseBeside& r = ReleaseBeside();
    std::lock_guard<std::mutex> lock(r.Lock);
    return std::exchange(r.Hook, std::move(Hook));
}

void SetConsoleStoreThreadsFail(bool Fail) { gThreadsFail = Fail; }

} // namespace zx
