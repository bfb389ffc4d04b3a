// The pool of a large list's small objects (see Memory.h).
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/Memory.h"
#include "platform/Sanitizers.h"

#if ZX_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace zx {

namespace {

constexpr std::size_t BlockSize = std::size_t(1) << 20;
// Address space for 8 GiB of blocks: a show's list takes a few hundred of them. Reserved
// without access (it costs nothing); a block is opened the first time it is filled.
constexpr uint32_t BlockCount = 8192;
// Larger objects come from the heap: a block's tail left unfilled stays small.
constexpr std::size_t LargestPooled = std::size_t(16) << 10;
constexpr uint32_t NoBlock = std::numeric_limits<uint32_t>::max();
// A page count that marks a page given back (no object on it can come again: a block is filled
// from its start only once it is empty).
constexpr uint16_t PageGone = std::numeric_limits<uint16_t>::max();

std::size_t RoundUp(std::size_t Size) noexcept { return (std::max<std::size_t>(Size, 1) + 7) & ~std::size_t(7); }

struct tBlock {
    // Its objects, and one more while a thread fills it.
    std::atomic<int32_t> Objects{0};
    // How far it was filled (bytes); written by its filler, read once it is no longer filled.
    uint32_t End = 0;
    // Under the pool's lock.
    bool Filling = false;
    bool Opened = false;
    bool Listed = false;   // in Empty
    // The objects on each of its pages; made when the block is first filled.
    std::unique_ptr<std::atomic<uint16_t>[]> PageObjects;
};

class tPool {
public:
    tPool() {
        const std::size_t page = MemoryPageSize();
        FPages = BlockSize % page == 0 ? BlockSize / page : 0;
        if (FPages == 0) return;
        void* m = mmap(nullptr, BlockSize * BlockCount, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m == MAP_FAILED) return;
        try {
            FBlocks = std::make_unique<tBlock[]>(BlockCount);
            FEmpty.reserve(BlockCount);
            FBare.assign(BlockCount, true);
        } catch (const std::bad_alloc&) {
            munmap(m, BlockSize * BlockCount);
            return;
        }
        FBase = static_cast<std::byte*>(m);
        FPageSize = page;
#if ZX_ADDRESS_SANITIZER
        // Objects here hold the only pointers to heap objects of theirs: the leak checker reads
        // the opened blocks for them.
        __lsan_register_root_region(FBase, BlockSize * BlockCount);
#endif
    }

    bool Contains(const void* P) const noexcept {
        const auto* p = static_cast<const std::byte*>(P);
        return FBase && p >= FBase && p < FBase + BlockSize * BlockCount;
    }
    std::byte* BlockAt(uint32_t B) const noexcept { return FBase + std::size_t(B) * BlockSize; }

    // A block for a filler, held by it; NoBlock when the pool has none to give. Bare: its
    // pages are not there (a fresh block, or one whose pages were given back).
    uint32_t Take(bool& Bare) noexcept {
        if (!FBase) return NoBlock;
        std::lock_guard<std::mutex> lock(FLock);
        uint32_t b = NoBlock;
        // An emptied block first: its pages are likeliest to be there.
        while (!FEmpty.empty() && b == NoBlock) {
            const uint32_t e = FEmpty.back();
            FEmpty.pop_back();
            tBlock& k = FBlocks[e];
            k.Listed = false;
            if (k.Objects.load(std::memory_order_acquire) == 0 && !k.Filling) {
                b = e;
                if (!FBare[e]) ++FTakenWithPages;
            }
        }
        if (b == NoBlock) {
            if (FNextFresh >= BlockCount) return NoBlock;
            b = FNextFresh;
        }
        tBlock& k = FBlocks[b];
        if (!k.Opened) {
            try {
                k.PageObjects = std::make_unique<std::atomic<uint16_t>[]>(FPages);
            } catch (const std::bad_alloc&) {
                return NoBlock;
            }
            if (mprotect(BlockAt(b), BlockSize, PROT_READ | PROT_WRITE) != 0) {
                k.PageObjects.reset();
                return NoBlock;
            }
            k.Opened = true;
            ++FNextFresh;
        }
        for (std::size_t i = 0; i < FPages; ++i) k.PageObjects[i].store(0, std::memory_order_relaxed);
        k.End = 0;
        k.Filling = true;
        k.Objects.store(1, std::memory_order_relaxed);
        Bare = FBare[b];
        FBare[b] = false;
        ++FInUse;
        return b;
    }

    // The filler lets go of its block, filled up to End, with the Objects it made there that it
    // has not counted yet.
    void Leave(uint32_t B, uint32_t End, uint32_t Objects) noexcept {
        tBlock& k = FBlocks[B];
        k.Objects.fetch_add(static_cast<int32_t>(Objects), std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(FLock);
            k.End = End;
            k.Filling = false;
        }
        Drop(B);
    }

    // One object (or the filler's hold) less.
    void Drop(uint32_t B) noexcept {
        tBlock& k = FBlocks[B];
        if (k.Objects.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        std::lock_guard<std::mutex> lock(FLock);
        // Nothing can fill it meanwhile: a block is only taken once it is listed. While it is
        // filled its filler's objects are not all counted: the count may pass 0 on the way.
        if (k.Listed || k.Filling || k.Objects.load(std::memory_order_acquire) != 0) return;
        k.Listed = true;
        --FInUse;
        FEmpty.push_back(B);
    }

    // An object freed.
    void Uncount(std::byte* P, std::size_t Size) noexcept {
        const std::size_t off = static_cast<std::size_t>(P - FBase);
        const uint32_t b = static_cast<uint32_t>(off / BlockSize);
        const std::size_t in = off % BlockSize;
        tBlock& k = FBlocks[b];
        for (std::size_t p = in / FPageSize, last = (in + Size - 1) / FPageSize; p <= last; ++p)
            k.PageObjects[p].fetch_sub(1, std::memory_order_relaxed);
        Drop(b);
    }
    // Objects a filler made on a page of its block (counted once it moves on: a count taken
    // meanwhile by a free wraps and comes back).
    void CountPage(uint32_t B, std::size_t Page, uint16_t Objects) noexcept {
        FBlocks[B].PageObjects[Page].fetch_add(Objects, std::memory_order_relaxed);
    }
    void CountObjects(uint32_t B, uint32_t Objects) noexcept {
        FBlocks[B].Objects.fetch_add(static_cast<int32_t>(Objects), std::memory_order_relaxed);
    }
    std::size_t PageSize() const noexcept { return FPageSize; }

    void Release(bool EvenKept) noexcept {
        if (!FBase) return;
        std::lock_guard<std::mutex> lock(FLock);
        // Emptied blocks, next ones together.
        if ((EvenKept || FKept.load(std::memory_order_acquire) == 0) && !FEmpty.empty()) {
            std::sort(FEmpty.begin(), FEmpty.end());
            for (std::size_t i = 0; i < FEmpty.size();) {
                std::size_t j = i + 1;
                while (j < FEmpty.size() && FEmpty[j] == FEmpty[j - 1] + 1) ++j;
                std::size_t bare = 0;
                for (std::size_t k = i; k < j; ++k) bare += FBare[FEmpty[k]] ? 1 : 0;
                if (bare < j - i) madvise(BlockAt(FEmpty[i]), (j - i) * BlockSize, MADV_DONTNEED);
                for (std::size_t k = i; k < j; ++k) FBare[FEmpty[k]] = true;
                i = j;
            }
        }
        // Pages of blocks in use that hold no object any more, up to where each was filled.
        for (uint32_t b = 0; b < FNextFresh; ++b) {
            tBlock& k = FBlocks[b];
            if (k.Filling || k.Listed || !k.Opened) continue;
            const std::size_t pages = (std::size_t(k.End) + FPageSize - 1) / FPageSize;
            for (std::size_t p = 0; p < pages;) {
                if (k.PageObjects[p].load(std::memory_order_relaxed) != 0) {
                    ++p;
                    continue;
                }
                std::size_t q = p + 1;
                while (q < pages && k.PageObjects[q].load(std::memory_order_relaxed) == 0) ++q;
                madvise(BlockAt(b) + p * FPageSize, (q - p) * FPageSize, MADV_DONTNEED);
                for (std::size_t i = p; i < q; ++i) k.PageObjects[i].store(PageGone, std::memory_order_relaxed);
                FPagesGivenBack += q - p;
                p = q;
            }
        }
    }

    void Keep() noexcept { FKept.fetch_add(1, std::memory_order_acq_rel); }
    void Unkeep() noexcept {
        if (FKept.fetch_sub(1, std::memory_order_acq_rel) == 1) Release(false);
    }

    tPoolFigures Figures() noexcept {
        tPoolFigures f;
        f.BlockSize = BlockSize;
        if (!FBase) return f;
        std::lock_guard<std::mutex> lock(FLock);
        f.BlocksInUse = FInUse;
        for (uint32_t b : FEmpty) f.EmptyBlocksWithPages += FBare[b] ? 0 : 1;
        f.BlocksTakenWithPages = FTakenWithPages;
        f.PagesGivenBack = FPagesGivenBack;
        return f;
    }

private:
    std::byte* FBase = nullptr;
    std::size_t FPageSize = 0;
    std::size_t FPages = 0;
    std::unique_ptr<tBlock[]> FBlocks;
    std::mutex FLock;
    // Emptied blocks, to be filled again (a stack: the latest first).
    std::vector<uint32_t> FEmpty;
    // Per opened block: whether its pages were given back since it was last filled.
    std::vector<bool> FBare;
    uint32_t FNextFresh = 0;
    std::size_t FInUse = 0;
    std::atomic<int32_t> FKept{0};
    uint64_t FTakenWithPages = 0;
    uint64_t FPagesGivenBack = 0;
};

// Lives to the process's end: objects may be freed while static objects are destroyed.
tPool& Pool() {
    static tPool* pool = new tPool;
    return *pool;
}

// The block this thread fills (NoBlock: none, or not in a fill scope) and how far. Its objects
// are counted in the block when it moves on, those of a page when it moves to the next page:
// the filler's allocations then change no shared count.
struct tFill {
    bool Active = false;
    uint32_t Block = NoBlock;
    uint32_t At = 0;
    uint32_t Objects = 0;
    uint32_t Page = NoBlock;
    uint16_t PageObjects = 0;
    // Its pages were made when it was taken (it had none).
    bool Made = false;
};
thread_local tFill tlFill;

void LeaveBlock(tFill& F) noexcept {
    if (F.Block == NoBlock) return;
    tPool& pool = Pool();
    if (F.Page != NoBlock) pool.CountPage(F.Block, F.Page, F.PageObjects);
    pool.Leave(F.Block, F.At, F.Objects);
    F.Block = NoBlock;
    F.At = 0;
    F.Objects = 0;
    F.Page = NoBlock;
    F.PageObjects = 0;
    F.Made = false;
}

} // namespace

void* AllocatePooled(std::size_t Size) {
    tFill& f = tlFill;
    if (!f.Active || Size > LargestPooled) return ::operator new(Size);
    const std::size_t n = RoundUp(Size);
    tPool& pool = Pool();
    if (f.Block == NoBlock || f.At + n > BlockSize) {
        LeaveBlock(f);
        bool bare = false;
        f.Block = pool.Take(bare);
        if (f.Block == NoBlock) return ::operator new(Size);
        // The filler fills it whole from its start: its pages made in one call cost less than
        // a fault each (outside the pool's lock: the frees on other threads go on meanwhile).
        // A kernel without the call leaves them to their faults.
        f.Made = bare && madvise(pool.BlockAt(f.Block), BlockSize, MADV_POPULATE_WRITE) == 0;
    }
    std::byte* p = pool.BlockAt(f.Block) + f.At;
    const std::size_t page = pool.PageSize();
    for (auto q = static_cast<uint32_t>(f.At / page), last = static_cast<uint32_t>((f.At + n - 1) / page); q <= last; ++q) {
        if (q != f.Page) {
            if (f.Page != NoBlock) pool.CountPage(f.Block, f.Page, f.PageObjects);
            f.Page = q;
            f.PageObjects = 0;
        }
        ++f.PageObjects;
    }
    ++f.Objects;
    f.At += static_cast<uint32_t>(n);
    UnpoisonMemory(p, n);
    return p;
}

void FreePooled(void* P, std::size_t Size) noexcept {
    if (!P) return;
    tPool& pool = Pool();
    if (!pool.Contains(P)) {
        ::operator delete(P);
        return;
    }
    const std::size_t n = RoundUp(Size);
    auto* p = static_cast<std::byte*>(P);
    PoisonMemory(p, n);
    pool.Uncount(p, n);
}

bool IsPooled(const void* P) noexcept { return Pool().Contains(P); }

void ReleasePooledPages() noexcept { Pool().Release(false); }

void ReleaseKeptPooledPages() noexcept { Pool().Release(true); }

// An outer scope's block stays its own while a nested one fills another: its objects made so
// far are counted, and it goes on where it stopped.
tPoolFillScope::tPoolFillScope() noexcept
    : FOuterActive(tlFill.Active), FOuterBlock(tlFill.Block), FOuterAt(tlFill.At) {
    tFill& f = tlFill;
    if (f.Block != NoBlock) {
        if (f.Page != NoBlock) Pool().CountPage(f.Block, f.Page, f.PageObjects);
        Pool().CountObjects(f.Block, f.Objects);
    }
    f = {true, NoBlock, 0, 0, NoBlock, 0, false};
}

tPoolFillScope::~tPoolFillScope() {
    // The pages past the last object of the block it filled last, when they were made with the
    // block, hold nothing: they go, as they were not there before it was taken.
    if (tFill& f = tlFill; f.Block != NoBlock && f.Made) {
        tPool& pool = Pool();
        const std::size_t page = pool.PageSize();
        const std::size_t from = (std::size_t(f.At) + page - 1) / page * page;
        if (from < BlockSize) madvise(pool.BlockAt(f.Block) + from, BlockSize - from, MADV_DONTNEED);
    }
    LeaveBlock(tlFill);
    // An outer block goes on with its tail (fillings are seldom nested).
    tlFill = {FOuterActive, FOuterBlock, FOuterAt, 0, NoBlock, 0, false};
}

tPooledPagesKept::tPooledPagesKept() noexcept { Pool().Keep(); }

tPooledPagesKept::~tPooledPagesKept() { Pool().Unkeep(); }

tPoolFigures PoolFigures() noexcept { return Pool().Figures(); }

} // namespace zx
