/*
 * Checks a ring buffer of fixed-size elements, first from one thread and then with eight writers
 * against one reader, and the posting of messages that must not pile up in the main thread's
 * queue. The single-threaded tests store known values and read them back to pin down sizes, fill
 * levels, wrapping, Swap and FilterOut. The threaded ones share RunManyWriters, which takes an
 * encoder and a decoder so that one race serves both plain numbers and 16-byte records. The
 * PostMessageOnce tests work on a queue and pending codes that outlive a test, so a fixture resets
 * them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/FiFo.h"
#include "platform/Exceptions.h"
#include "platform/MainThread.h"
#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_FiFoTest {

namespace {

using namespace zx;

// One slot stays empty, so 16 bytes hold 16 / 4 - 1 = 3 elements; with four stored, the in and out
// positions would meet just as in an empty buffer.
TEST(FiFo, SixteenBytesOfFourByteElementsHoldThree) {
    tFiFo fifo(4, 16);
    EXPECT_TRUE(fifo.Empty());
    EXPECT_EQ(fifo.SpaceFree(), 3);
    EXPECT_EQ(fifo.SpaceUsed(), 0);
    for (uint32_t v : {11u, 22u, 33u}) EXPECT_TRUE(fifo.Store(&v));
    EXPECT_TRUE(fifo.Full());
    EXPECT_EQ(fifo.SpaceFree(), 0);
    // SpaceUsed counts in 256ths of the whole buffer, while SpaceFree and Count are in elements:
    // 12 of 16 bytes give 12 * 256 / 16 = 192.
    EXPECT_EQ(fifo.SpaceUsed(), 192);
    EXPECT_EQ(fifo.Count(), 3);
    uint32_t refused = 44;
    EXPECT_FALSE(fifo.Store(&refused));
    EXPECT_EQ(fifo.Count(), 3);

    uint32_t v = 0;
    EXPECT_TRUE(fifo.Peek(&v));
    EXPECT_EQ(v, 11u);
    for (uint32_t expected : {11u, 22u, 33u}) {
        ASSERT_TRUE(fifo.Retrieve(&v));
        EXPECT_EQ(v, expected);
    }
    v = 99;
    EXPECT_FALSE(fifo.Retrieve(&v));
    EXPECT_FALSE(fifo.Peek(&v));
    EXPECT_EQ(v, 99u); // untouched when empty
    EXPECT_TRUE(fifo.Empty());
    EXPECT_EQ(fifo.Count(), 0);
}

TEST(FiFo, BadSizesRaise) {
    // Both sizes must be powers of two and the element must fit in the buffer: 12 and 3 break the
    // first rule, an element of 8 in 4 bytes the second.
    const std::pair<int32_t, int32_t> bad[] = {{4, 12}, {4, 0}, {4, -16}, {8, 4}, {3, 16}, {0, 16}};
    for (auto [element, size] : bad) {
        try {
            tFiFo fifo(element, size);
            ADD_FAILURE() << element << " " << size;
        } catch (const EGeneralError& e) {
            EXPECT_STREQ(e.what(), "tFiFo.Create failed");
        }
    }
    EXPECT_THROW(tLongFiFo(0), EGeneralError);
    // Rounded up, the count becomes 2^31, and at 2 bytes each that is 2^32 bytes, more than an
    // int32_t size can hold.
    EXPECT_THROW(tWordFiFo(0x40000001), EGeneralError); // too big for any buffer
    EXPECT_NO_THROW(tFiFo(1, 1));
}

TEST(FiFo, EntriesRoundUpToPowersOfTwo) {
    EXPECT_EQ(tLongFiFo(1024).SizeMask(), 4095);
    EXPECT_EQ(tLongFiFo(3).SizeMask(), 15);
    EXPECT_EQ(tLongFiFo(256).SpaceFree(), 255);
    EXPECT_EQ(tPointerFiFo<int>(1000).SizeMask(), int32_t(1024 * sizeof(int*) - 1));

    tWordFiFo words(3);
    EXPECT_EQ(words.SizeMask(), 7);
    EXPECT_EQ(words.ElementSize(), 2);
    EXPECT_EQ(words.SpaceFree(), 3);
    for (uint16_t w : {0x1234, 0xFFFF, 0x0001}) EXPECT_TRUE(words.Store(w));
    EXPECT_FALSE(words.Store(uint16_t(5)));
    uint16_t w = 0;
    for (uint16_t expected : {0x1234, 0xFFFF, 0x0001}) {
        ASSERT_TRUE(words.Retrieve(w));
        EXPECT_EQ(w, expected);
    }

    tFiFo bytes(1, 4096);
    std::vector<uint8_t> data(5000, 0xAB);
    // StoreBuffer takes what fits and leaves the rest: one of the 4096 slots stays empty, so 4095
    // bytes go in.
    EXPECT_EQ(bytes.StoreBuffer(data.data(), 5000), 4095);
}

TEST(FiFo, FillLevelAcrossTheWrap) {
    tFiFo fifo(4, 16);
    uint32_t v = 1;
    fifo.Store(&v);
    fifo.Store(&v);
    EXPECT_EQ(fifo.SpaceUsed(), 128);
    EXPECT_EQ(fifo.SpaceFree(), 1);
    // Move the positions round the end of the buffer: in wraps to 0, then 4.
    fifo.Retrieve(&v);
    fifo.Retrieve(&v);
    // Both positions stand at byte 8 here. The two stores take the in position to 12 and then
    // round to 0, so the fill level is (0 - 8) & 15 = 8 bytes, again 128 of 256.
    for (uint32_t x : {7u, 8u}) fifo.Store(&x);
    EXPECT_LT(fifo.InPos(), fifo.OutPos());
    EXPECT_EQ(fifo.SpaceUsed(), 128);
    EXPECT_EQ(fifo.SpaceFree(), 1);
    EXPECT_EQ(fifo.Count(), 2);
    for (uint32_t expected : {7u, 8u}) {
        ASSERT_TRUE(fifo.Retrieve(&v));
        EXPECT_EQ(v, expected);
    }
    fifo.Store(&v);
    fifo.Clear();
    EXPECT_TRUE(fifo.Empty());
    EXPECT_EQ(fifo.InPos(), 0);
    EXPECT_EQ(fifo.Count(), 0);
}

TEST(FiFo, StoreBufferStopsWhenFull) {
    tLongFiFo fifo(4); // 16 bytes, 3 elements
    const uint32_t data[] = {1, 2, 3, 4, 5};
    // The count passed in is in elements but the result is in bytes: two elements give 8, and of
    // the next three just one fits, giving 4.
    EXPECT_EQ(fifo.StoreBuffer(data, 2), 8);
    EXPECT_EQ(fifo.StoreBuffer(data + 2, 3), 4);
    uint32_t v;
    for (uint32_t expected : {1u, 2u, 3u}) {
        ASSERT_TRUE(fifo.Retrieve(v));
        EXPECT_EQ(v, expected);
    }
    EXPECT_FALSE(fifo.Retrieve(v));
}

TEST(FiFo, SwapExchangesBuffersSizesAndContents) {
    tLongFiFo small(3), large(100);   // 16 and 512 bytes
    for (uint32_t v : {1u, 2u}) small.Store(v);
    // Wrapped, so that the positions travel too.
    for (uint32_t v = 0; v < 100; ++v) large.Store(v);
    // Leaves 90 to 99 in the buffer. With the two stores below that makes 12 elements, between out
    // position 360 and in position 408, so a swap that reset the positions would show.
    for (uint32_t v = 0, out = 0; v < 90; ++v) large.Retrieve(out);
    for (uint32_t v : {100u, 101u}) large.Store(v);
    const int32_t largeIn = large.InPos(), largeOut = large.OutPos();
    small.Swap(large);
    EXPECT_EQ(small.SizeMask(), 511);
    EXPECT_EQ(large.SizeMask(), 15);
    EXPECT_EQ(small.Count(), 12);
    EXPECT_EQ(small.InPos(), largeIn);
    EXPECT_EQ(small.OutPos(), largeOut);
    EXPECT_EQ(large.Count(), 2);
    uint32_t v = 0;
    for (uint32_t expected = 90; expected < 102; ++expected) {
        ASSERT_TRUE(small.Retrieve(v));
        EXPECT_EQ(v, expected);
    }
    EXPECT_TRUE(small.Empty());
    for (uint32_t expected : {1u, 2u}) {
        ASSERT_TRUE(large.Retrieve(v));
        EXPECT_EQ(v, expected);
    }
    EXPECT_EQ(large.SpaceFree(), 3);
    // Elements of another size cannot share a buffer: nothing changes.
    tWordFiFo words(8);
    try {
        // Swap has to refuse before it exchanges anything, as the unchanged masks below show.
        words.Swap(small);
        ADD_FAILURE() << "swapped";
    } catch (const EGeneralError& e) {
        EXPECT_STREQ(e.what(), "tFiFo.Swap failed");
    }
    EXPECT_EQ(words.SizeMask(), 15);
    EXPECT_EQ(small.SizeMask(), 511);
}

TEST(PointerFiFo, FilterOutTakesOutEveryCopyAndKeepsTheOrder) {
    int a = 1, b = 2, c = 3;
    tPointerFiFo<int> fifo(8);
    fifo.Store(&a);
    fifo.Store(&b);
    fifo.Store(&a);
    fifo.FilterOut(&a);
    // Taken out, not blanked: the slots of a freed object stay free.
    EXPECT_EQ(fifo.Count(), 1);
    EXPECT_EQ(fifo.Items(), std::vector<int*>{&b});
    EXPECT_EQ(fifo.SpaceFree(), 6);
    int* p = nullptr;
    ASSERT_TRUE(fifo.Retrieve(p));
    EXPECT_EQ(p, &b);
    EXPECT_FALSE(fifo.Retrieve(p));
    EXPECT_EQ(p, &b); // untouched when nothing is left
    EXPECT_TRUE(fifo.Empty());

    // Across the end of the ring: the kept entries close up in their order.
    for (int i = 0; i < 5; ++i) {
        fifo.Store(&c);
        ASSERT_TRUE(fifo.Retrieve(p));
    }
    const std::vector<int*> stored = {&a, &b, &a, &c, &a, &b, &a};
    for (int* x : stored) ASSERT_TRUE(fifo.Store(x));
    EXPECT_TRUE(fifo.Full());
    // The stores and reads above have moved both positions to slot 6, so the seven entries lie in
    // slots 6, 7 and 0 to 4. FilterOut keeps the out position and pulls the in position back to
    // three slots after it, (6 + 3) & 7 = 1.
    const int32_t out = fifo.OutPos();
    fifo.FilterOut(&a);
    EXPECT_EQ(fifo.Items(), (std::vector<int*>{&b, &c, &b}));
    EXPECT_EQ(fifo.Count(), 3);
    EXPECT_EQ(fifo.OutPos(), out);
    EXPECT_EQ(fifo.InPos(), (out + 3 * int32_t(sizeof(int*))) & fifo.SizeMask());
    for (int* x : {&a, &a, &a, &a}) EXPECT_TRUE(fifo.Store(x));
    EXPECT_TRUE(fifo.Full());
    fifo.FilterOut(&a);
    for (int* want : {&b, &c, &b}) {
        ASSERT_TRUE(fifo.Retrieve(p));
        EXPECT_EQ(p, want);
    }
    EXPECT_TRUE(fifo.Empty());
    EXPECT_EQ(fifo.Count(), 0);
}

constexpr int kWriters = 8;
// Must stay below 2^24, since the LongFiFo test packs the sequence number under the writer's index
// in one uint32_t.
constexpr uint32_t kPerWriter = 20000;

// Many writers, one reader: each writer's elements arrive once each and in its order.
// Writers alternate single stores with StoreBuffer blocks; a small buffer keeps it full.
template <class Element, class MakeFn, class ReadFn>
void RunManyWriters(tFiFo& fifo, MakeFn make, ReadFn read) {
    std::atomic<bool> go{false};
    // Lets the writers leave when the reader gives up. With nobody reading, the buffer would stay
    // full, their loops would not end and join would hang.
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            while (!go.load()) std::this_thread::yield();
            uint32_t seq = 0;
            while (seq < kPerWriter && !stop.load()) {
                // From 0 a writer stores 0 to 3 as a block, 4 and 5 singly, then 6 to 9 as a block
                // again, as long as each goes in whole. The second condition keeps a block from
                // running past the last number.
                if (seq % 3 == 0 && seq + 4 <= kPerWriter) {
                    Element block[4];
                    for (uint32_t k = 0; k < 4; ++k) block[k] = make(w, seq + k);
                    const int32_t bytes = fifo.StoreBuffer(block, 4);
                    // A block may go in only in part: 8 bytes of 4-byte elements advance seq by 2,
                    // and the other two are made again on a later turn.
                    seq += uint32_t(bytes / fifo.ElementSize());
                } else {
                    const Element e = make(w, seq);
                    if (fifo.Store(&e)) ++seq;
                }
                if (fifo.Full()) std::this_thread::yield();
            }
        });
    }
    std::vector<uint32_t> next(kWriters, 0);
    uint64_t received = 0;
    go = true;
    while (received < uint64_t(kWriters) * kPerWriter) {
        Element e;
        if (!fifo.Retrieve(&e)) {
            std::this_thread::yield();
            continue;
        }
        auto [w, seq] = read(e);
        // The writer's index is tested first, so that a garbled element cannot read past the end
        // of next.
        if (w >= uint32_t(kWriters) || seq != next[w]) {
            ADD_FAILURE() << "writer " << w << " sent " << seq << " where " << (w < uint32_t(kWriters) ? next[w] : 0)
                          << " was due";
            stop = true;
            break;
        }
        ++next[w];
        ++received;
    }
    for (auto& t : writers) t.join();
    if (stop) return;
    Element e;
    EXPECT_FALSE(fifo.Retrieve(&e));
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(next[w], kPerWriter);
}

// Time repeats Seq, and Check mixes Seq with Writer, so a record pieced together from two stores
// shows up as fields that disagree.
struct tRecord {
    int32_t Time;
    uint32_t Writer;
    uint32_t Seq;
    uint32_t Check;
};
// The fifo for these records is made with an element size of 16 and is handed plain pointers, so
// the struct must have exactly that size.
static_assert(sizeof(tRecord) == 16);

TEST(FiFoThreads, LongFiFoLosesAndReordersNothing) {
    tLongFiFo fifo(64);
    RunManyWriters<uint32_t>(
        fifo, [](int w, uint32_t seq) { return (uint32_t(w) << 24) | seq; },
        [](uint32_t e) { return std::pair<uint32_t, uint32_t>(e >> 24, e & 0xFFFFFF); });
}

TEST(FiFoThreads, RecordFiFoKeepsRecordsWhole) {
    tFiFo fifo(16, 1024);
    RunManyWriters<tRecord>(
        fifo, [](int w, uint32_t seq) { return tRecord{int32_t(seq), uint32_t(w), seq, seq ^ 0xA5A5A5A5u ^ uint32_t(w)}; },
        [](const tRecord& r) {
            EXPECT_EQ(r.Check, r.Seq ^ 0xA5A5A5A5u ^ r.Writer);
            EXPECT_EQ(uint32_t(r.Time), r.Seq);
            return std::pair<uint32_t, uint32_t>(r.Writer, r.Seq);
        });
}

class PostMessageOnceTest : public ::testing::Test {
protected:
    struct Message {
        uint32_t msg;
        uintptr_t wParam;
        intptr_t lParam;
    };
    void SetUp() override {
        MainThreadQueue().Clear();
        MainThreadQueue().SetMessageHandler([this](uint32_t msg, uintptr_t w, intptr_t l) {
            Received.push_back({msg, w, l});
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be taken out before the fixture is
        // destroyed.
        MainThreadQueue().SetMessageHandler(nullptr);
        MainThreadQueue().Clear();
        ResetAllUnits();
    }
    std::vector<Message> Received;
};

TEST_F(PostMessageOnceTest, PostsOnceUntilCleared) {
    PostMessageOnce(129, 1000);
    // Dropped, not merged: the message that arrives still carries the first value, 1000.
    PostMessageOnce(129, 2000);
    EXPECT_EQ(MainThreadQueue().Pending(), 1u);
    EXPECT_TRUE(FiFoGlobals().Pending(129));
    MainThreadQueue().Drain();
    ASSERT_EQ(Received.size(), 1u);
    EXPECT_EQ(Received[0].msg, 1297u);
    EXPECT_EQ(Received[0].wParam, 129u);
    EXPECT_EQ(Received[0].lParam, 1000);

    // Handled but not yet acknowledged: still nothing new.
    PostMessageOnce(129, 3000);
    EXPECT_EQ(MainThreadQueue().Pending(), 0u);

    ClearMessageOnce(129);
    EXPECT_FALSE(FiFoGlobals().Pending(129));
    PostMessageOnce(129, 4000);
    MainThreadQueue().Drain();
    ASSERT_EQ(Received.size(), 2u);
    EXPECT_EQ(Received[1].lParam, 4000);
}

TEST_F(PostMessageOnceTest, CodesAreIndependent) {
    // Both ends of the byte range, the step from 63 to 64, and 129 and 131, which differ in one
    // bit. The second loop adds nothing, so six messages arrive and not twelve.
    for (uint8_t code : {0, 63, 64, 129, 131, 255}) PostMessageOnce(code, code);
    for (uint8_t code : {0, 63, 64, 129, 131, 255}) PostMessageOnce(code, code);
    MainThreadQueue().Drain();
    ASSERT_EQ(Received.size(), 6u);
    ClearMessageOnce(131);
    EXPECT_TRUE(FiFoGlobals().Pending(129));
    EXPECT_FALSE(FiFoGlobals().Pending(131));
    EXPECT_TRUE(FiFoGlobals().Pending(255));
}

TEST_F(PostMessageOnceTest, RacingThreadsPostOneMessage) {
    // The same threads race in every round: starting eight threads a round cost more than the
    // race itself. The barrier lets them all go at once and waits until every one has posted.
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::barrier sync(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                sync.arrive_and_wait();
                PostMessageOnce(131, t);
                sync.arrive_and_wait();
            }
        });
    }
    int failedRound = -1;
    for (int round = 0; round < kRounds; ++round) {
        // The first wait releases the posts and the second returns when all are done. The threads
        // then stand before the next round's first wait, so nothing can be posted during the
        // reset; without the reset, the next round would post nothing.
        sync.arrive_and_wait();
        sync.arrive_and_wait();
        // A bad round is only noted: leaving the loop early would strand the threads at the
        // barrier, and the joins would hang.
        if (failedRound < 0 && MainThreadQueue().Pending() != 1u) failedRound = round;
        MainThreadQueue().Clear();
        ClearMessageOnce(131);
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failedRound, -1) << "a round posted other than one message";
}

}  // namespace

}  // namespace zx::test_FiFoTest
