// What the heap keeps of memory freed on a thread.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <memory>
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

} // namespace zx::test_MemoryTest
