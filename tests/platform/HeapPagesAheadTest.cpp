// The pages made ahead of threads filling heaps of their own: which range follows an
// allocation, what is not asked for again, and the thread's start and stop.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/HeapPagesAhead.h"
#include "platform/Memory.h"
#include "platform/Sanitizers.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HeapPagesAheadTest {

namespace {

constexpr std::uintptr_t Span = tHeapPagesAhead::HeapSpan;
// A heap's start, as the C library aligns them.
constexpr std::uintptr_t Heap = Span * 5;

// From the allocation's page on, Ahead in whole pages, never past the end of its heap.
TEST(HeapPagesAhead, TheRangeAheadStartsAtTheNextPageAndEndsWithItsHeap) {
    const std::uintptr_t p = MemoryPageSize();
    const struct {
        const char* Name;
        std::uintptr_t Latest;
        std::size_t Ahead;
        std::uintptr_t From, To;
    } cases[] = {
        {"within a page", Heap + 10, 4 * p, Heap + p, Heap + 5 * p},
        {"on a page's start", Heap + 2 * p, 4 * p, Heap + 2 * p, Heap + 6 * p},
        {"ahead not in whole pages", Heap + 10, p + 1, Heap + p, Heap + 3 * p},
        {"near the heap's end", Heap + Span - p - 5, 4 * p, Heap + Span - p, Heap + Span},
        {"in the heap's last page", Heap + Span - 3, 4 * p, Heap + Span, Heap + Span},
        {"nothing ahead", Heap + 10, 0, Heap + p, Heap + p},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::uintptr_t from = 0, to = 0;
        tHeapPagesAhead::RangeAhead(c.Latest, c.Ahead, from, to);
        EXPECT_EQ(from, c.From);
        EXPECT_EQ(to, c.To);
    }
}

// A filler's allocations one after the other: only what lies beyond what was made is made, a
// filler reusing memory below is not followed, and one in another heap starts afresh.
TEST(HeapPagesAhead, OnlyWhatLiesBeyondWhatWasMadeIsMade) {
    const std::uintptr_t p = MemoryPageSize();
    const std::size_t ahead = 4 * p;
    const std::uintptr_t other = Heap + 3 * Span;
    const struct {
        const char* Name;
        std::uintptr_t Latest;
        bool Made;
        std::uintptr_t From, To;
    } steps[] = {
        {"the first allocation", Heap + 100, true, Heap + p, Heap + 5 * p},
        {"within what was made", Heap + 2 * p + 8, true, Heap + 5 * p, Heap + 7 * p},
        {"below what was made", Heap + 50, false, 0, 0},
        {"at the end of what was made", Heap + 6 * p, true, Heap + 7 * p, Heap + 10 * p},
        {"the same again", Heap + 6 * p, false, 0, 0},
        {"further on in the heap", Heap + 20 * p, true, Heap + 20 * p, Heap + 24 * p},
        {"in another heap", other + 8, true, other + p, other + 5 * p},
        {"back in the first heap", Heap + 30 * p, true, Heap + 30 * p, Heap + 34 * p},
        {"at its heap's end", Heap + Span - 1, false, 0, 0},
    };
    std::uintptr_t madeFrom = 0, madeTo = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        std::uintptr_t from = 0, to = 0;
        const bool made = tHeapPagesAhead::NextRange(s.Latest, ahead, madeFrom, madeTo, from, to);
        EXPECT_EQ(made, s.Made);
        if (made && s.Made) {
            EXPECT_EQ(from, s.From);
            EXPECT_EQ(to, s.To);
            EXPECT_EQ(madeTo, s.To);
        }
    }
}

// Under the address sanitizer (heap memory is its own there), without processors for it or
// without fillers nothing runs; whatever runs stops when it goes, told of allocations or not.
TEST(HeapPagesAhead, RunsOnlyWhereItCanAndStopsWhenItGoes) {
    EXPECT_FALSE(tHeapPagesAhead(0, 1 << 20).Running());
    EXPECT_FALSE(tHeapPagesAhead(2, 0).Running());
    EXPECT_FALSE(tHeapPagesAhead(UsableProcessors(), 1 << 20).Running());
    const std::size_t size = std::size_t(4) << 20;
    std::vector<uint8_t> memory(size, 0x5A);
    {
        tHeapPagesAhead ahead(2, size / 2);
        if (ZX_ADDRESS_SANITIZER) EXPECT_FALSE(ahead.Running());
        else EXPECT_EQ(ahead.Running(), UsableProcessors() >= 4);
        ahead.Allocated(0, memory.data());
        ahead.Allocated(1, memory.data() + size / 2);
        // A filler it was not made for is not taken.
        ahead.Allocated(2, memory.data());
    }
    // Making pages changes no byte.
    for (size_t i = 0; i < size; i += 4096) ASSERT_EQ(memory[i], 0x5A);
}

} // namespace

} // namespace zx::test_HeapPagesAheadTest
