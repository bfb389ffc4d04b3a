#pragma once
// The heap's freed pages back to the system, and whole blocks of memory for pooled stores.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/Sanitizers.h"

namespace zx {

// After a large state is freed (a replaced session, deleted channels) its pages stay with
// the process until reused; handing them back keeps the next large allocations (a save's
// buffer, the next load) from stacking on top of them.
void ReturnFreedMemory();
// A block of address space held back for the moment memory runs out: the first allocation
// that fails (on any thread) gives it back and is tried again, and so does
// ReleaseMemoryReserve, so that what reports the failure (its message, the window it leaves,
// the session brought back) can finish. HoldMemoryReserve takes it (again) when it is not held
// and the system has it; true when it is held then. The block costs address space only.
bool HoldMemoryReserve() noexcept;
// Gives the block back; true when it was held.
bool ReleaseMemoryReserve() noexcept;
bool MemoryReserveHeld() noexcept;

// True when the heaps' trimming threshold was fixed at the program's start (see Memory.cpp).
bool HeapTrimThresholdFixed() noexcept;

// Makes up to Bytes more of this thread's heap usable at once. A thread's heap grows a page
// at a time when its room was not opened whole (the heaps a thread takes over from threads
// gone, made before a tHeapGrowthScope): every page is then a change of the address space
// under its lock, which waits for every thread making pages. Steps of the largest block the
// heap gives take a few hundred changes instead of thousands; the blocks are given back, the
// room stays. Nothing under the address sanitizer.
void OpenThreadHeap(std::size_t Bytes) noexcept;

// Size bytes (a power of two of at least a page) aligned to Size, of any content; its pages
// cost nothing until touched. Throws std::bad_alloc when the system has none left. Blocks of
// one size come from its runs (tBlockRuns below); under the address sanitizer from the heap.
std::byte* AllocateAlignedBlock(std::size_t Size);
// Gives back a block from AllocateAlignedBlock, with its pages.
void FreeAlignedBlock(std::byte* Block, std::size_t Size) noexcept;

// Blocks of one size (a power of two of at least a page), aligned to it, carved from runs of
// address space mapped many blocks at once. Every change of the address space (a mapping made
// or given back) waits for each thread making pages, and a waiting change holds up every page
// made after it: a block mapped and unmapped on its own made the threads making pages beside
// a tree's build take turns. A freed block gives back its pages and keeps its address space
// for the next one; a run goes back to the system when its last block does. Thread-safe.
class tBlockRuns {
public:
    // Runs of at most RunBlocks blocks (1 to 64).
    explicit tBlockRuns(std::size_t BlockSize, std::size_t RunBlocks = 64);
    // Gives back every run, with whatever blocks are still out.
    ~tBlockRuns();
    tBlockRuns(const tBlockRuns&) = delete;
    tBlockRuns& operator=(const tBlockRuns&) = delete;

    // A block whose pages are not made yet (those it had read as zeros). Throws
    // std::bad_alloc when the system has no address space left.
    std::byte* Allocate();
    // Gives back the pages of a block from Allocate; the run goes once none of it is out.
    void Free(std::byte* Block) noexcept;
    // Runs mapped now.
    std::size_t Runs() const;
    std::size_t BlockSize() const noexcept { return FBlockSize; }

private:
    struct tRun {
        std::byte* Base;
        uint64_t Used;   // a bit per block handed out
    };
    const std::size_t FBlockSize;
    const std::size_t FRunBlocks;
    mutable std::mutex FLock;
    std::vector<tRun> FRuns;
};

// Makes the pages of a page-aligned range of a block at once, instead of one fault a page
// as they are first written (a fault costs far more than the page).
void PrepareMemory(std::byte* P, std::size_t Size) noexcept;

// The same for a range some of whose pages may be there already (a reused block's): only the
// missing ones are made. Asking the system which are there costs far less than making a page
// that is there again, a third of making it fresh. The range's content stays as it was. Unlike
// PrepareMemory it makes them in every build, heap memory too (the tests see its pages).
void PrepareMissingMemory(std::byte* P, std::size_t Size) noexcept;

// Gives back the pages of a page-aligned range of a block that holds nothing worth keeping: the
// block stays, and a page touched again is made afresh, filled with zeros. Returns whether the
// pages went (under the address sanitizer they are zero-filled in place, as they would read).
bool ReleaseMemoryPages(std::byte* P, std::size_t Size) noexcept;
// A page-aligned range of a block: its first byte and its size.
struct tPageRun {
    std::byte* At;
    std::size_t Size;
};
// Gives back the pages of mapped ranges (tBlockRuns' blocks, say) as ReleaseMemoryPages does
// each, in every build, up to a thousand ranges a call: the system then clears the processors'
// caches of the address space once for a call instead of once a range, each clearing an
// interrupt of every processor running a thread of the process. A range that cannot go (not
// mapped) stays as it was and the others still go. Returns the bytes given back.
std::size_t ReleaseMappedPageRuns(std::span<const tPageRun> Runs) noexcept;
// The same for ranges of blocks from AllocateAlignedBlock (under the address sanitizer they
// are zero-filled in place, as ReleaseMemoryPages does).
std::size_t ReleaseMemoryPageRuns(std::span<const tPageRun> Runs) noexcept;
// The size of the system's memory pages.
std::size_t MemoryPageSize() noexcept;
// The processors this process may run on (at least one): whether pages made by a second
// thread are made beside the main thread or only take its turns.
unsigned UsableProcessors() noexcept;

// Freed slots of a pooled store: under the address sanitizer a touch of a poisoned byte is
// reported as a use after free; in other builds these do nothing, inline: the store calls them
// for every node it makes and frees.
#if ZX_ADDRESS_SANITIZER
void PoisonMemory(const std::byte* P, std::size_t Size) noexcept;
void UnpoisonMemory(const std::byte* P, std::size_t Size) noexcept;
#else
inline void PoisonMemory(const std::byte*, std::size_t) noexcept {}
inline void UnpoisonMemory(const std::byte*, std::size_t) noexcept {}
#endif

// While one lives, the heaps grow in steps of at least Bytes (untouched pages cost nothing):
// a thread filling a heap of its own beside one that makes pages then seldom waits for the
// address space's lock, which every small step of a heap takes. The library's usual steps come
// back when it goes. The library's threshold for giving a large block pages of its own is fixed
// from the program's start (see HeapTrimThresholdFixed): blocks of 128 KiB and more get their
// own pages (and go back to the system when freed). Not nested.
class tHeapGrowthScope {
public:
    explicit tHeapGrowthScope(std::size_t Bytes) noexcept;
    ~tHeapGrowthScope();
    tHeapGrowthScope(const tHeapGrowthScope&) = delete;
    tHeapGrowthScope& operator=(const tHeapGrowthScope&) = delete;
};

// ---- Pooled room for a large list's small objects ----
//
// A list read from a file by the hundred thousand objects (a show's snapshots: a million channel
// snapshots and their item blocks) cost the heap a call per object to make and another to free,
// and its pages, trimmed once the list went, were faulted in afresh by the next list read. Inside
// a tPoolFillScope such objects are taken from blocks of the pool's own address space instead,
// one after another from the block the thread fills alone. A block counts its objects (and each
// of its pages those on it); one that empties is taken whole by the next filling, its pages still
// made while a tPooledPagesKept lives, else given back by the next ReturnFreedMemory, with the
// pages of blocks in use that no longer hold an object. A free goes by the address: an object
// may be freed anywhere, on any thread, as from the heap. Thread-safe.

// Size bytes, aligned to 8: in a fill scope from the pool (when it has room), else from the heap.
// Throws std::bad_alloc as the heap does.
void* AllocatePooled(std::size_t Size);
// Frees what AllocatePooled gave, Size as it was asked.
void FreePooled(void* P, std::size_t Size) noexcept;
// Whether P lies in the pool's address space.
bool IsPooled(const void* P) noexcept;
// Gives back the pages of the pool that hold nothing (of empty blocks only while none is kept).
// ReturnFreedMemory calls it.
void ReleasePooledPages() noexcept;
// The same, the pages of empty blocks kept included: once the filling they were kept for is done,
// what it did not take goes back.
void ReleaseKeptPooledPages() noexcept;

// While one lives on a thread, AllocatePooled on it takes from the pool. When it ends, the block
// it filled last is left to its objects. Nested scopes fill blocks of their own.
class tPoolFillScope {
public:
    tPoolFillScope() noexcept;
    ~tPoolFillScope();
    tPoolFillScope(const tPoolFillScope&) = delete;
    tPoolFillScope& operator=(const tPoolFillScope&) = delete;

private:
    bool FOuterActive;
    uint32_t FOuterBlock;
    uint32_t FOuterAt;
};

// While one lives (on any thread), blocks that empty keep their pages for the next filling; when
// the last goes, the pages of those still empty go back.
class tPooledPagesKept {
public:
    tPooledPagesKept() noexcept;
    ~tPooledPagesKept();
    tPooledPagesKept(const tPooledPagesKept&) = delete;
    tPooledPagesKept& operator=(const tPooledPagesKept&) = delete;
};

// What the pool holds and did, for tests and measurements.
struct tPoolFigures {
    std::size_t BlockSize = 0;
    std::size_t BlocksInUse = 0;         // holding objects or being filled
    std::size_t EmptyBlocksWithPages = 0;
    uint64_t BlocksTakenWithPages = 0;   // fillings that took an emptied block's pages (so far)
    uint64_t PagesGivenBack = 0;         // pages of blocks in use given back (so far)
};
tPoolFigures PoolFigures() noexcept;

} // namespace zx
