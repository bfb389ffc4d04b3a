// What the heap keeps of memory freed on a thread.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Memory.h"
#include "platform/Sanitizers.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MemoryTest {

using namespace zx;

namespace {

// The bytes the C library holds from the system, over all its heaps.
int64_t HeapBytes() { return static_cast<int64_t>(mallinfo2().arena); }

// The end of the writable mapping that holds At (0: none).
std::uintptr_t WritableEnd(const void* At) {
    const auto at = reinterpret_cast<std::uintptr_t>(At);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream in(line);
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::string perms;
        in >> std::hex >> from >> dash >> to >> perms;
        if (from <= at && at < to) return perms.starts_with("rw") ? to : 0;
    }
    return 0;
}

} // namespace

// A thread fills a heap of its own with small blocks and frees them: the heap shrinks again,
// even after a large block with pages of its own went back (which would have raised the
// library's threshold for giving a heap's top back above a thread heap's whole size).
TEST(HeapTrim, AThreadsHeapShrinksWhenItsBlocksAreFreed) {
    if (ZX_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator keeps its own heaps";
    ASSERT_TRUE(HeapTrimThresholdFixed());
    {
        auto large = std::make_unique<std::byte[]>(std::size_t(16) << 20);
        large[0] = std::byte{1};
    }
    const int64_t before = HeapBytes();
    constexpr std::size_t Blocks = 16384, BlockSize = 1024;
    int64_t filled = 0;
    std::thread worker([&] {
        std::vector<std::unique_ptr<std::byte[]>> blocks(Blocks);
        for (auto& b : blocks) {
            b = std::make_unique<std::byte[]>(BlockSize);
            b[0] = std::byte{1};
        }
        filled = HeapBytes();
        // Last made first freed: each free reaches the heap's top.
        while (!blocks.empty()) blocks.pop_back();
    });
    worker.join();
    const int64_t after = HeapBytes();
    // The thread's blocks came from a heap (else the test shows nothing).
    ASSERT_GE(filled - before, int64_t(Blocks * BlockSize) / 2);
    EXPECT_LT(after - before, int64_t(2) << 20) << "before " << before << ", filled " << filled << ", after " << after;
}

// A thread's heap opened ahead is writable beyond what was open by what was asked for, or up
// to its end when less is left, and the blocks it took for that are back. The thread first
// fills its heap up to a new one, which the library opens only as far as it needs: a heap taken
// over from a thread gone may be open to its end already.
TEST(ThreadHeap, OpensTheRoomAskedForInTheThreadsHeap) {
    if (ZX_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator keeps its own heaps";
    constexpr std::uintptr_t Span = std::uintptr_t(64) << 20, Step = std::uintptr_t(120) << 10;
    // Bytes beyond what is open (0: far more than a heap).
    const std::uintptr_t cases[] = {std::uintptr_t(4) << 20, std::uintptr_t(16) << 20, 0};
    for (const std::uintptr_t beyond : cases) {
        SCOPED_TRACE(beyond);
        std::uintptr_t block = 0, before = 0, after = 0;
        std::size_t usedBefore = 0, usedAfter = 0;
        std::thread worker([&] {
            std::vector<void*> filled;
            std::uintptr_t first = 0;
            for (int k = 0; k < 4096 && block == 0; ++k) {
                void* p = std::malloc(Step);
                filled.push_back(p);
                const auto at = reinterpret_cast<std::uintptr_t>(p);
                // The first block of a heap other than the first one's, and not open yet.
                if (k == 0) first = at & ~(Span - 1);
                else if ((at & ~(Span - 1)) != first && (at & (Span - 1)) < 8192 &&
                         WritableEnd(p) - at < (std::uintptr_t(1) << 20))
                    block = at;
            }
            if (block != 0) {
                before = WritableEnd(reinterpret_cast<void*>(block));
                const std::uintptr_t asked = beyond ? before - block + beyond : std::uintptr_t(1) << 30;
                usedBefore = mallinfo2().uordblks;
                OpenThreadHeap(asked);
                usedAfter = mallinfo2().uordblks;
                after = WritableEnd(reinterpret_cast<void*>(block));
            }
            while (!filled.empty()) {
                std::free(filled.back());
                filled.pop_back();
            }
        });
        worker.join();
        ASSERT_NE(block, 0u);
        ASSERT_NE(before, 0u);
        const std::uintptr_t heapEnd = (block | (Span - 1)) + 1;
        EXPECT_EQ(usedAfter, usedBefore);
        EXPECT_LE(after, heapEnd);
        if (beyond) EXPECT_GE(after + Step, before + beyond);
        else EXPECT_GT(after + Step, heapEnd);
    }
}

// ---- Blocks carved from runs ----

namespace {

// Resident pages of a range; -1 when part of it is not mapped.
long ResidentPages(const std::byte* At, std::size_t Size) {
    const std::size_t page = MemoryPageSize();
    std::vector<unsigned char> in(Size / page);
    if (mincore(const_cast<std::byte*>(At), Size, in.data()) != 0) return errno == ENOMEM ? -1 : -2;
    return std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
}

} // namespace

// Blocks of each size come aligned to it and distinct, carved from runs mapped whole: the
// next run is mapped only when one is full.
TEST(BlockRuns, CarvesAlignedBlocksFromRunsMappedWhole) {
    struct tCase {
        std::size_t BlockSize, RunBlocks, Take;
    };
    const std::size_t page = MemoryPageSize();
    const tCase cases[] = {
        {16 * page, 4, 9},
        {64 * page, 64, 65},
        {page, 1, 3},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.BlockSize);
        tBlockRuns runs(c.BlockSize, c.RunBlocks);
        std::vector<std::byte*> blocks;
        std::set<std::byte*> distinct;
        for (std::size_t i = 0; i < c.Take; ++i) {
            std::byte* b = runs.Allocate();
            // A run's first block comes with the whole run mapped: the others need no mapping.
            if (i % c.RunBlocks == 0) {
                EXPECT_GE(WritableEnd(b), reinterpret_cast<std::uintptr_t>(b) + c.RunBlocks * c.BlockSize) << "block " << i;
            }
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % c.BlockSize, 0u);
            EXPECT_EQ(runs.Runs(), i / c.RunBlocks + 1);
            std::memset(b, int(i + 1), c.BlockSize);
            blocks.push_back(b);
            distinct.insert(b);
        }
        EXPECT_EQ(distinct.size(), c.Take);
        for (std::size_t i = 0; i < c.Take; ++i)
            EXPECT_EQ(std::count(blocks[i], blocks[i] + c.BlockSize, std::byte(i + 1)), std::ptrdiff_t(c.BlockSize));
        for (std::byte* b : blocks) runs.Free(b);
        EXPECT_EQ(runs.Runs(), 0u);
    }
}

// A freed block's pages go at once while its run stays; the block comes out again made of
// zeros. The run goes back to the system with its last block.
TEST(BlockRuns, AFreedBlockGivesBackItsPagesAndAnEmptiedRunGoes) {
    const std::size_t page = MemoryPageSize();
    const std::size_t size = 16 * page;
    tBlockRuns runs(size, 4);
    std::byte* first = runs.Allocate();
    std::byte* second = runs.Allocate();
    std::memset(first, 0x5a, size);
    std::memset(second, 0xa5, size);
    ASSERT_EQ(ResidentPages(second, size), long(size / page));
    runs.Free(second);
    EXPECT_EQ(ResidentPages(second, size), 0);
    EXPECT_EQ(ResidentPages(first, size), long(size / page));
    EXPECT_EQ(runs.Runs(), 1u);
    std::byte* again = runs.Allocate();
    EXPECT_EQ(again, second);
    EXPECT_EQ(std::count(again, again + size, std::byte(0)), std::ptrdiff_t(size));
    EXPECT_EQ(std::count(first, first + size, std::byte(0x5a)), std::ptrdiff_t(size));
    runs.Free(first);
    EXPECT_EQ(ResidentPages(first, size), 0);
    EXPECT_EQ(runs.Runs(), 1u);
    runs.Free(again);
    EXPECT_EQ(runs.Runs(), 0u);
    EXPECT_EQ(ResidentPages(first, size), -1);
}

// Only the missing pages of the range are made, as zeros; those there keep their bytes and the
// pages beside the range stay as they were. Layouts: 'x' a page there, '.' one missing; the
// range asked for is From to To (in pages). The long one crosses the megabyte asked at a time.
TEST(PrepareMissingMemory, MakesTheMissingPagesOfTheRangeAndKeepsThoseThere) {
    struct tCase {
        std::string Layout;
        std::size_t From, To;
    };
    const std::string longLayout =
        std::string(250, 'x') + std::string(12, '.') + std::string(500, 'x') + "..x." + std::string(258, 'x');
    const tCase cases[] = {
        {"xx..x..x", 0, 8},
        {"........", 0, 8},
        {"xxxxxxxx", 0, 8},
        {"x......x", 2, 5},
        {".x.x.x.x", 1, 8},
        {longLayout, 0, longLayout.size()},
        {longLayout, 255, 1020},
    };
    const std::size_t page = MemoryPageSize();
    tBlockRuns runs(1024 * page, 1);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Layout.size() > 16 ? "long" : c.Layout);
        SCOPED_TRACE(c.From);
        ASSERT_LE(c.Layout.size(), 1024u);
        std::byte* b = runs.Allocate();
        for (std::size_t i = 0; i < c.Layout.size(); ++i)
            if (c.Layout[i] == 'x') std::memset(b + i * page, int(i % 251 + 1), page);
        PrepareMissingMemory(b + c.From * page, (c.To - c.From) * page);
        for (std::size_t i = 0; i < c.Layout.size(); ++i) {
            const bool inRange = i >= c.From && i < c.To;
            const bool there = c.Layout[i] == 'x';
            EXPECT_EQ(ResidentPages(b + i * page, page), long(there || inRange)) << "page " << i;
            const std::byte fill = there ? std::byte(i % 251 + 1) : std::byte(0);
            EXPECT_EQ(std::count(b + i * page, b + (i + 1) * page, fill), std::ptrdiff_t(page)) << "page " << i;
        }
        runs.Free(b);
    }
}

// The pages of every range go, and read as zeros; the pages between them keep their bytes. Runs
// are (first page, pages); a run of 0 pages starting a byte into its page cannot go: it stays
// as it was, and the runs after it, in the same call to the system or the next, still go. The
// long cases cross the thousand ranges taken a call.
TEST(ReleaseMappedPageRuns, GivesBackEveryRangeAndKeepsThePagesBetween) {
    struct tRun {
        std::size_t First, Pages;
    };
    struct tCase {
        const char* Name;
        std::size_t BlockPages;
        std::vector<tRun> Runs;
    };
    auto everyOther = [](std::size_t Count, std::size_t BadAt) {
        std::vector<tRun> runs;
        for (std::size_t i = 0; i < Count; ++i) runs.push_back({2 * i + 1, std::size_t{i == BadAt ? 0u : 1u}});
        return runs;
    };
    const tCase cases[] = {
        {"none", 8, {}},
        {"one", 8, {{3, 2}}},
        {"some", 16, {{0, 1}, {2, 3}, {9, 1}, {15, 1}}},
        {"out of order", 16, {{9, 4}, {1, 2}, {5, 1}}},
        {"a bad one first", 16, {{4, 0}, {0, 2}, {8, 3}}},
        {"a bad one between", 16, {{0, 2}, {4, 0}, {8, 3}, {12, 1}}},
        {"a bad one last", 16, {{0, 2}, {8, 3}, {12, 0}}},
        {"thousands", 4400, everyOther(2100, SIZE_MAX)},
        {"thousands, a bad one in the second call", 4400, everyOther(2100, 1030)},
        {"thousands, a bad one last of the first call", 4400, everyOther(2100, 1023)},
    };
    const std::size_t page = MemoryPageSize();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tBlockRuns runs(std::bit_ceil(c.BlockPages) * page, 1);
        std::byte* b = runs.Allocate();
        for (std::size_t i = 0; i < c.BlockPages; ++i) std::memset(b + i * page, int(i % 251 + 1), page);
        std::vector<tPageRun> ranges;
        std::vector<bool> goes(c.BlockPages, false);
        std::size_t expected = 0;
        for (const tRun& r : c.Runs) {
            if (r.Pages == 0) {
                ranges.push_back({b + r.First * page + 1, page - 1});
                continue;
            }
            ranges.push_back({b + r.First * page, r.Pages * page});
            for (std::size_t k = r.First; k < r.First + r.Pages; ++k) goes[k] = true;
            expected += r.Pages * page;
        }
        EXPECT_EQ(ReleaseMappedPageRuns(ranges), expected);
        std::size_t wrong = 0, first = SIZE_MAX;
        for (std::size_t i = 0; i < c.BlockPages; ++i) {
            const std::byte fill = goes[i] ? std::byte(0) : std::byte(i % 251 + 1);
            const bool ok = ResidentPages(b + i * page, page) == long(!goes[i]) &&
                            std::count(b + i * page, b + (i + 1) * page, fill) == std::ptrdiff_t(page);
            if (!ok && wrong++ == 0) first = i;
        }
        EXPECT_EQ(wrong, 0u) << "first at page " << first;
        runs.Free(b);
    }
}

// Threads taking and giving back blocks of one set of runs at once get blocks of their own.
TEST(BlockRuns, ThreadsAtOnceGetBlocksOfTheirOwn) {
    const std::size_t size = 4 * MemoryPageSize();
    tBlockRuns runs(size, 8);
    constexpr int kThreads = 4, kEach = 60;
    std::vector<std::byte*> kept[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::byte* b = runs.Allocate();
                std::memset(b, t + 1, size);
                kept[t].push_back(b);
                // Every other one goes again: runs are carved and emptied meanwhile.
                if (i % 2 == 1) {
                    runs.Free(kept[t][kept[t].size() - 2]);
                    kept[t].erase(kept[t].end() - 2);
                }
            }
        });
    for (std::thread& t : threads) t.join();
    std::set<std::byte*> distinct;
    for (int t = 0; t < kThreads; ++t)
        for (std::byte* b : kept[t]) {
            distinct.insert(b);
            EXPECT_EQ(std::count(b, b + size, std::byte(t + 1)), std::ptrdiff_t(size)) << "thread " << t;
        }
    EXPECT_EQ(distinct.size(), std::size_t(kThreads * kEach / 2));
    for (int t = 0; t < kThreads; ++t)
        for (std::byte* b : kept[t]) runs.Free(b);
    EXPECT_EQ(runs.Runs(), 0u);
}

// ---- The pool of a list's small objects ----

namespace {

// The pool is the process's: each test starts from no emptied block with its pages.
void ReleaseEmptiedBlocks() {
    ReleaseKeptPooledPages();
    ASSERT_EQ(PoolFigures().EmptyBlocksWithPages, 0u);
}

std::byte* BlockOf(const void* P) {
    const std::size_t block = PoolFigures().BlockSize;
    return reinterpret_cast<std::byte*>(reinterpret_cast<std::uintptr_t>(P) & ~(std::uintptr_t(block) - 1));
}

} // namespace

// Inside a fill scope small objects are taken one after another from the thread's block, each
// aligned to 8 (an odd size takes its rounded room); large ones and those outside a scope come
// from the heap. A nested scope fills a block of its own, and the outer one goes on where it
// stopped. Every one is freed the same way.
TEST(PooledMemory, AFillScopeTakesSmallObjectsOneAfterAnotherFromItsBlock) {
    void* outside = AllocatePooled(64);
    EXPECT_FALSE(IsPooled(outside));
    FreePooled(outside, 64);
    struct tCase {
        std::size_t Size;
        std::size_t Room;   // 0: from the heap
    };
    const tCase cases[] = {{104, 104}, {1, 8}, {13, 16}, {8, 8}, {16 << 10, 16 << 10}, {(16 << 10) + 1, 0}, {1 << 20, 0}};
    std::vector<std::pair<void*, std::size_t>> taken;
    {
        const tPoolFillScope fill;
        std::byte* next = nullptr;
        for (const tCase& c : cases) {
            SCOPED_TRACE(c.Size);
            auto* p = static_cast<std::byte*>(AllocatePooled(c.Size));
            taken.emplace_back(p, c.Size);
            EXPECT_EQ(IsPooled(p), c.Room != 0);
            if (c.Room == 0) continue;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
            if (next) { EXPECT_EQ(p, next); }
            std::memset(p, 0x6b, c.Size);
            next = p + c.Room;
        }
        {
            const tPoolFillScope inner;
            void* p = AllocatePooled(40);
            taken.emplace_back(p, 40);
            EXPECT_TRUE(IsPooled(p));
            EXPECT_NE(BlockOf(p), BlockOf(next - 1));
        }
        void* after = AllocatePooled(24);
        taken.emplace_back(after, 24);
        EXPECT_EQ(after, next);
    }
    void* afterScope = AllocatePooled(24);
    EXPECT_FALSE(IsPooled(afterScope));
    FreePooled(afterScope, 24);
    for (auto [p, size] : taken) FreePooled(p, size);
}

// A block the filler has left and whose objects are all gone is taken whole by the next
// filling. While pages are kept it still has them, across ReturnFreedMemory; without, that
// gives them back. What a filling did not take of kept blocks goes with ReleaseKeptPooledPages.
TEST(PooledMemory, AnEmptiedBlockKeepsItsPagesForTheNextFillingOnlyWhileKept) {
    ReleaseEmptiedBlocks();
    const std::size_t page = MemoryPageSize();
    const std::size_t block = PoolFigures().BlockSize;
    const std::size_t objects = block / 2048;   // every page of the block
    // Fills Blocks whole blocks and frees their objects; returns the blocks' starts.
    const auto fillAndEmpty = [&](std::size_t Blocks) {
        std::vector<void*> all;
        {
            const tPoolFillScope fill;
            for (std::size_t i = 0; i < Blocks * objects; ++i) {
                void* p = AllocatePooled(2048);
                std::memset(p, 0x3c, 2048);
                all.push_back(p);
            }
        }
        std::vector<std::byte*> starts;
        for (std::size_t b = 0; b < Blocks; ++b) starts.push_back(BlockOf(all[b * objects]));
        for (void* p : all) FreePooled(p, 2048);
        return starts;
    };
    {
        const tPooledPagesKept kept;
        const tPoolFigures before = PoolFigures();
        const std::vector<std::byte*> emptied = fillAndEmpty(2);
        EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 2u);
        ReturnFreedMemory();
        EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 2u);
        for (std::byte* b : emptied) EXPECT_EQ(ResidentPages(b, block), long(block / page));
        void* again = nullptr;
        {
            const tPoolFillScope fill;
            again = AllocatePooled(100);
        }
        EXPECT_TRUE(BlockOf(again) == emptied[0] || BlockOf(again) == emptied[1]);
        EXPECT_EQ(PoolFigures().BlocksTakenWithPages, before.BlocksTakenWithPages + 1);
        EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 1u);
        std::byte* other = BlockOf(again) == emptied[0] ? emptied[1] : emptied[0];
        ReleaseKeptPooledPages();
        EXPECT_EQ(ResidentPages(other, block), 0);
        EXPECT_EQ(ResidentPages(BlockOf(again), block), long(block / page));
        FreePooled(again, 100);
    }
    // The kept scope's end gave the last one back.
    EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 0u);
    const std::vector<std::byte*> emptied = fillAndEmpty(1);
    EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 1u);
    ReturnFreedMemory();
    EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 0u);
    EXPECT_EQ(ResidentPages(emptied[0], block), 0);
}

// Of a block in use, ReturnFreedMemory gives back the pages no object lies on any more (an
// object across two pages holds both); the others keep their bytes. Layouts: per object of
// 1,536 bytes (three to two pages), 'x' kept and '.' freed; a block whose objects all go is
// another case (emptied blocks).
TEST(PooledMemory, PagesThatNoLongerHoldAnObjectGoBackTheOthersKeepTheirBytes) {
    ReleaseEmptiedBlocks();
    const std::size_t page = MemoryPageSize();
    ASSERT_EQ(page, 4096u);
    constexpr std::size_t Object = 1536;
    struct tCase {
        std::string Layout;
        std::string PagesThere;   // per page of the layout's bytes
    };
    // Objects 0..7 cover pages 0..2: page 0 holds objects 0-2, page 1 objects 2-5, page 2 5-7.
    const tCase cases[] = {
        {"xxxxxxxx", "xxx"},
        {"........x", "...x"},
        {"...xxxxx", ".xx"},
        {"xx.xx.xx", "xxx"},
        {"xxx..xxx", "xxx"},
        {"xx....xx", "x.x"},
        {"........xxxxxxxx", "...xxx"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Layout);
        std::vector<std::byte*> objects;
        {
            const tPoolFillScope fill;
            // A fresh start of a page: the first object's block is this scope's own.
            for (std::size_t i = 0; i < c.Layout.size(); ++i) {
                auto* p = static_cast<std::byte*>(AllocatePooled(Object));
                std::memset(p, int(i + 1), Object);
                objects.push_back(p);
            }
        }
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(objects[0]) % PoolFigures().BlockSize, 0u);
        const uint64_t givenBefore = PoolFigures().PagesGivenBack;
        for (std::size_t i = 0; i < c.Layout.size(); ++i)
            if (c.Layout[i] == '.') FreePooled(objects[i], Object);
        ReturnFreedMemory();
        const auto gone = static_cast<uint64_t>(std::count(c.PagesThere.begin(), c.PagesThere.end(), '.'));
        // The tail past the last object was never filled: it is not counted.
        EXPECT_EQ(PoolFigures().PagesGivenBack - givenBefore, gone);
        for (std::size_t p = 0; p < c.PagesThere.size(); ++p)
            EXPECT_EQ(ResidentPages(objects[0] + p * page, page), long(c.PagesThere[p] == 'x')) << "page " << p;
        for (std::size_t i = 0; i < c.Layout.size(); ++i) {
            if (c.Layout[i] != 'x') continue;
            EXPECT_EQ(std::count(objects[i], objects[i] + Object, std::byte(i + 1)), std::ptrdiff_t(Object)) << i;
            FreePooled(objects[i], Object);
        }
        ReleaseKeptPooledPages();
    }
}

// A filling that takes a block without pages makes them all at once, before its first object
// is written; when its scope ends, the pages past its last object go back (they hold nothing
// and were never there before), the ones its objects lie on keep their bytes.
TEST(PooledMemory, ABareBlockGetsItsPagesWhenTakenAndItsUnfilledTailGoesWithTheScope) {
    ReleaseEmptiedBlocks();
    const std::size_t page = MemoryPageSize();
    const std::size_t block = PoolFigures().BlockSize;
    struct tCase {
        std::size_t Size;
        std::size_t Objects;
        long PagesKept;   // after the scope
    };
    const tCase cases[] = {{100, 1, 1}, {3000, 3, 3}, {512, 8, 1}, {512, 9, 2}, {16 << 10, 64, long(block / page)}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Objects << " x " << c.Size);
        std::vector<std::byte*> objects;
        {
            const tPoolFillScope fill;
            auto* first = static_cast<std::byte*>(AllocatePooled(c.Size));
            objects.push_back(first);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(first) % block, 0u);
            EXPECT_EQ(ResidentPages(first, block), long(block / page));
            for (std::size_t i = 1; i < c.Objects; ++i) objects.push_back(static_cast<std::byte*>(AllocatePooled(c.Size)));
            for (std::size_t i = 0; i < objects.size(); ++i) std::memset(objects[i], int(i + 1), c.Size);
        }
        EXPECT_EQ(ResidentPages(objects[0], block), c.PagesKept);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(std::count(objects[i], objects[i] + c.Size, std::byte(i + 1)), std::ptrdiff_t(c.Size)) << i;
            FreePooled(objects[i], c.Size);
        }
        ReleaseKeptPooledPages();
    }
}

// A block being filled stays its filler's even when every object on it went: the next object
// follows the last, and the block is not handed to anyone else.
TEST(PooledMemory, ABlockBeingFilledStaysItsFillersWhenItsObjectsGo) {
    ReleaseEmptiedBlocks();
    const tPoolFillScope fill;
    auto* first = static_cast<std::byte*>(AllocatePooled(200));
    FreePooled(first, 200);
    EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 0u);
    ReturnFreedMemory();
    auto* second = static_cast<std::byte*>(AllocatePooled(200));
    EXPECT_EQ(second, first + 200);
    std::memset(second, 1, 200);
    FreePooled(second, 200);
}

// Threads filling at once get room of their own; their objects freed on another thread empty
// every block they took.
TEST(PooledMemory, ThreadsFillingAtOnceGetRoomOfTheirOwn) {
    ReleaseEmptiedBlocks();
    const std::size_t inUse = PoolFigures().BlocksInUse;
    constexpr int kThreads = 4, kEach = 3000;
    std::vector<std::byte*> kept[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const tPoolFillScope fill;
            for (int i = 0; i < kEach; ++i) {
                auto* p = static_cast<std::byte*>(AllocatePooled(1000));
                std::memset(p, t + 1, 1000);
                kept[t].push_back(p);
            }
        });
    for (std::thread& t : threads) t.join();
    std::vector<std::byte*> all;
    for (int t = 0; t < kThreads; ++t)
        for (std::byte* p : kept[t]) {
            EXPECT_EQ(std::count(p, p + 1000, std::byte(t + 1)), 1000) << "thread " << t;
            all.push_back(p);
        }
    std::sort(all.begin(), all.end());
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i] - all[i - 1], 1000) << i;
    EXPECT_GE(PoolFigures().BlocksInUse, inUse + kThreads);
    for (std::byte* p : all) FreePooled(p, 1000);
    EXPECT_EQ(PoolFigures().BlocksInUse, inUse);
    ReleaseKeptPooledPages();
}

} // namespace zx::test_MemoryTest
