// The console tree's nodes in the console store: a tree is a few blocks, not one heap chunk a
// node, its memory goes back when it is freed, and a freed node is no longer to be touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleStore.h"
#include "foundation/Controller.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/SessionState.h"
#include "platform/Memory.h"
#include "platform/Sanitizers.h"
#include "tests/foundation/ModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleStoreTest {

namespace {

using namespace zx;
using namespace zx::moduletest;

std::uintptr_t Address(const void* P) { return reinterpret_cast<std::uintptr_t>(P); }
std::uintptr_t BlockOf(const void* P) { return Address(P) & ~(ConsoleStoreBlockSize() - 1); }

// The blocks a group's nodes lie in.
std::set<std::uintptr_t> BlocksOf(const tGroup& G) {
    std::set<std::uintptr_t> blocks{BlockOf(&G)};
    for (int c = 0; c < G.Count(); ++c) {
        const tChannel& ch = *G.Items(c);
        blocks.insert(BlockOf(&ch));
        for (int m = 0; m < ch.Count(); ++m) {
            blocks.insert(BlockOf(ch.Items(m)));
            for (int k = 0; k < ch.Items(m)->Count(); ++k) blocks.insert(BlockOf(ch.Items(m)->Items(k)));
        }
    }
    return blocks;
}

// Gives each controller of a group a value of its own (from Seed on), or checks them all.
void Mark(tGroup& G, float Seed) {
    float v = Seed;
    for (int c = 0; c < G.Count(); ++c)
        for (int m = 0; m < G.Items(c)->Count(); ++m)
            for (int k = 0; k < G.Items(c)->Items(m)->Count(); ++k) G.Items(c)->Items(m)->Items(k)->OutputValue = v++;
}
bool Marked(tGroup& G, float Seed) {
    float v = Seed;
    for (int c = 0; c < G.Count(); ++c)
        for (int m = 0; m < G.Items(c)->Count(); ++m)
            for (int k = 0; k < G.Items(c)->Items(m)->Count(); ++k)
                if (G.Items(c)->Items(m)->Items(k)->OutputValue != v++) return false;
    return true;
}

// A group of channels whose module holds Controllers controllers.
class ConsoleStoreTest : public ModuleFixture {
protected:
    std::unique_ptr<tGroup> Build(int32_t Channels, int Controllers) {
        std::vector<tControllerLibrary*> list;
        for (int i = 0; i < Controllers; ++i) list.push_back(&Defs.Controller(static_cast<uint8_t>(i)));
        Defs.Module(12, 0, list);
        Factory.Types[1] = "\x0c";
        return MakeGroup(1, Channels);
    }
};

TEST_F(ConsoleStoreTest, ATreeLiesInAFewBlocksAndGivesThemBackWhenFreed) {
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    auto group = Build(200, 60);
    const tConsoleStoreFigures built = ConsoleStoreFigures();

    // 200 channels, 200 modules, 12,000 controllers and the group.
    EXPECT_EQ(built.Slots - before.Slots, 200u + 200u + 12000u + 1u);
    // The controllers fill whole blocks but the last; a block or two of 64 KB for each of the
    // other sizes (twice as many of the sanitized build's 32 KB).
    const std::size_t controllerBlocks = (12000 * sizeof(tController) + ConsoleStoreBlockSize() - 65) /
                                         (ConsoleStoreBlockSize() - 64);
    const std::size_t otherBlocks = 6u * std::max<std::size_t>(1, (std::size_t(64) << 10) / ConsoleStoreBlockSize());
    EXPECT_LE(built.Blocks - before.Blocks, controllerBlocks + otherBlocks);

    // A channel's controllers lie side by side, in the order they were made.
    tModule& m = *group->Items(17)->Items(0);
    ASSERT_EQ(m.Count(), 60);
    int adjacent = 0;
    for (int i = 1; i < m.Count(); ++i)
        adjacent += Address(m.Items(i)) - Address(m.Items(i - 1)) == sizeof(tController) ? 1 : 0;
    EXPECT_GE(adjacent, 58);

    group.reset();
    const tConsoleStoreFigures freed = ConsoleStoreFigures();
    EXPECT_EQ(freed.Slots, before.Slots);
    // Of the blocks the tree took, at most one per slot size (group, channel, module,
    // controller) stays for the next tree.
    EXPECT_LE(freed.Blocks, before.Blocks + 4u);
}

TEST_F(ConsoleStoreTest, EachSessionStateHoldsTheTreeBuiltWhileItRunsAndTakesItsBlocksAlong) {
    const std::size_t before = Session().Store.Figures().Slots;
    auto kept = Build(100, 20);
    EXPECT_EQ(Session().Store.Figures().Slots - before, 100u + 100u + 2000u + 1u);

    // A load fills a fresh state: the tree it builds goes into that state's store.
    std::unique_ptr<tSessionState> old = SwapSession(nullptr);
    auto loaded = MakeGroup(1, 50);
    EXPECT_EQ(Session().Store.Figures().Slots, 50u + 50u + 1000u + 1u);
    EXPECT_EQ(old->Store.Figures().Slots - before, 100u + 100u + 2000u + 1u);

    // The old state goes while a group of its tree is still held: the group's blocks stay
    // until it goes too, then nothing of that state's store is left.
    const std::size_t oldBlocks = old->Store.Figures().Blocks;
    const std::size_t blocks = ConsoleStoreFigures().Blocks;
    old.reset();
    EXPECT_GT(ConsoleStoreFigures().Blocks, blocks - oldBlocks);
    EXPECT_EQ(kept->Items(99)->Items(0)->Count(), 20);
    kept.reset();
    EXPECT_EQ(ConsoleStoreFigures().Blocks, blocks - oldBlocks);
    EXPECT_EQ(Session().Store.Figures().Slots, 50u + 50u + 1000u + 1u);
}

TEST_F(ConsoleStoreTest, SlotsAreAlignedForTheirSizeAndDoNotOverlap) {
    struct tCase {
        std::size_t Size, Alignment;
    };
    // A size that is a multiple of 16 may be a type that needs 16-byte alignment; the largest
    // pooled size and one past it (from the heap) are there too.
    const tCase cases[] = {{1, 8}, {8, 8}, {24, 8}, {136, 8}, {144, 16}, {4000, 16}, {4096, 16}, {4097, 16}};
    std::vector<std::pair<std::byte*, std::size_t>> slots;
    for (const tCase& c : cases) {
        for (int i = 0; i < 300; ++i) {
            std::byte* p = ConsoleStoreAllocate(c.Size);
            EXPECT_EQ(Address(p) % c.Alignment, 0u) << "size " << c.Size;
            std::memset(p, static_cast<int>(slots.size() & 0xFF), c.Size);
            slots.push_back({p, c.Size});
        }
    }
    // Every slot still holds its own pattern: no slot was handed out twice or ran into another.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto [p, size] = slots[i];
        for (std::size_t k = 0; k < size; k += 97) ASSERT_EQ(static_cast<std::size_t>(p[k]), i & 0xFF) << i;
    }
    for (auto [p, size] : slots) ConsoleStoreFree(p, size);
}

TEST_F(ConsoleStoreTest, AFreedSlotIsHandedOutAgainBeforeTheBlockGrows) {
    std::vector<std::byte*> first;
    for (int i = 0; i < 100; ++i) first.push_back(ConsoleStoreAllocate(200));
    const tConsoleStoreFigures full = ConsoleStoreFigures();
    for (std::byte* p : first) ConsoleStoreFree(p, 200);
    std::vector<std::byte*> again;
    for (int i = 0; i < 100; ++i) again.push_back(ConsoleStoreAllocate(200));
    EXPECT_EQ(ConsoleStoreFigures().Blocks, full.Blocks);
    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(first, again);
    for (std::byte* p : again) ConsoleStoreFree(p, 200);
}

// Slots taken a run at a time (a module's controllers) are the ones, in the order, that taking
// each in turn hands out: freed slots first, last freed first, then fresh ones, across the end
// of a block too. Two stores go through the same history, one slot by slot, the other in runs;
// each slot is named by its block's place among the store's blocks and its place in the block.
TEST_F(ConsoleStoreTest, SlotsTakenTogetherAreTheOnesTakingEachInTurnHandsOut) {
    constexpr std::size_t kSize = sizeof(tController);
    const std::size_t perBlock = (ConsoleStoreBlockSize() - 64) / kSize;
    using tPlace = std::pair<std::size_t, std::uintptr_t>;
    auto history = [&](bool InRuns) {
        tConsoleStore store;
        std::vector<std::uintptr_t> blocks;
        auto place = [&](const std::byte* P) {
            const auto it = std::find(blocks.begin(), blocks.end(), BlockOf(P));
            const std::size_t b = std::size_t(it - blocks.begin());
            if (it == blocks.end()) blocks.push_back(BlockOf(P));
            return tPlace{b, Address(P) - BlockOf(P)};
        };
        std::vector<tPlace> places;
        std::vector<std::byte*> live;
        auto take = [&](std::size_t N) {
            std::vector<std::byte*> got(N);
            if (InRuns) store.AllocateSlots(got, kSize);
            else
                for (std::byte*& p : got) p = store.Allocate(kSize);
            for (std::byte* p : got) {
                places.push_back(place(p));
                live.push_back(p);
            }
        };
        take(perBlock + perBlock / 2);
        // Holes in both blocks, freed out of order.
        for (std::size_t i = live.size(); i-- > 0;)
            if (i % 3 == 1 || i % 7 == 0) {
                ConsoleStoreFree(live[i], kSize);
                live[i] = nullptr;
            }
        std::erase(live, nullptr);
        for (std::size_t n : {std::size_t(1), std::size_t(7), std::size_t(64), perBlock, std::size_t(3)}) take(n);
        for (std::byte* p : live) ConsoleStoreFree(p, kSize);
        EXPECT_EQ(store.Figures().Slots, 0u);
        return places;
    };
    const std::vector<tPlace> oneByOne = history(false);
    const std::vector<tPlace> inRuns = history(true);
    EXPECT_EQ(inRuns, oneByOne);
    // The runs went past the blocks there were: a fresh block was taken in the middle of one.
    EXPECT_GE(std::max_element(inRuns.begin(), inRuns.end())->first, 2u);
}

// Runs that fill a block's fresh end count every slot they hand out: the figures follow each
// run, a run that ends at a block's end leaves it full (the next one starts a block), the
// slots of one block lie side by side, and a block goes back with the last of its slots, not
// before and not after.
TEST_F(ConsoleStoreTest, ARunFromABlocksFreshEndCountsEachOfItsSlots) {
    constexpr std::size_t kSize = sizeof(tController);
    const std::size_t perBlock = (ConsoleStoreBlockSize() - 64) / kSize;
    tConsoleStore store;
    std::vector<std::byte*> live;
    for (std::size_t n : {perBlock - 5, std::size_t(5), std::size_t(64), perBlock, std::size_t(3)}) {
        std::vector<std::byte*> got(n);
        store.AllocateSlots(got, kSize);
        live.insert(live.end(), got.begin(), got.end());
        EXPECT_EQ(store.Figures().Slots, live.size()) << n;
    }
    EXPECT_EQ(store.Figures().Blocks, 3u);
    // The first block holds the first perBlock slots, in order, and none of the others.
    const std::uintptr_t first = BlockOf(live[0]);
    for (std::size_t i = 0; i < live.size(); ++i) {
        ASSERT_EQ(BlockOf(live[i]) == first, i < perBlock) << i;
        if (i > 0 && i < perBlock) { ASSERT_EQ(Address(live[i]) - Address(live[i - 1]), kSize) << i; }
    }
    EXPECT_NE(BlockOf(live[perBlock]), BlockOf(live[2 * perBlock]));
    for (std::size_t i = 0; i + 1 < perBlock; ++i) ConsoleStoreFree(live[i], kSize);
    EXPECT_EQ(store.Figures().Blocks, 3u);
    ConsoleStoreFree(live[perBlock - 1], kSize);
    EXPECT_EQ(store.Figures().Blocks, 2u);
    EXPECT_EQ(store.Figures().Slots, live.size() - perBlock);
    for (std::size_t i = perBlock; i < live.size(); ++i) ConsoleStoreFree(live[i], kSize);
    EXPECT_EQ(store.Figures().Slots, 0u);
}

// A module whose definition has gaps makes a controller for each entry there is, in the
// definition's order, side by side in the store, also past the first run of slots it takes.
TEST_F(ConsoleStoreTest, AModuleMakesItsControllersInRunsOfSlotsSideBySideInTheDefinitionsOrder) {
    std::vector<tControllerLibrary*> list;
    std::vector<uint8_t> made;
    for (int i = 0; i < 150; ++i) {
        const bool gap = i % 11 == 4;
        list.push_back(gap ? nullptr : &Defs.Controller(static_cast<uint8_t>(i)));
        if (!gap) made.push_back(static_cast<uint8_t>(i));
    }
    Defs.Module(12, 0, list);
    Factory.Types[1] = "\x0c";
    const std::size_t before = Session().Store.Figures().Slots;
    auto group = MakeGroup(1, 3);
    // The group, 3 channels, 3 modules and their controllers: no slot taken ahead stays over.
    EXPECT_EQ(Session().Store.Figures().Slots - before, 1u + 3u + 3u + 3u * made.size());
    for (int c = 0; c < 3; ++c) {
        const tModule& m = *group->Items(c)->Items(0);
        ASSERT_EQ(static_cast<std::size_t>(m.Count()), made.size());
        int adjacent = 0;
        for (int i = 0; i < m.Count(); ++i) {
            EXPECT_EQ(m.Items(i)->ID.Parameter, made[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(m.Items(i)->Parent, &m);
            if (i > 0) adjacent += Address(m.Items(i)) - Address(m.Items(i - 1)) == sizeof(tController) ? 1 : 0;
        }
        // All but where a block ends.
        EXPECT_GE(adjacent, m.Count() - 2);
    }
    group.reset();
    EXPECT_EQ(Session().Store.Figures().Slots, before);
}

// A going module's controllers are freed together: the stores end as they would had each slot
// been freed in turn (the same figures, and the same slots handed out next, in that order),
// also where a block empties in the middle of the run and where the slots of two stores take
// turns.
TEST_F(ConsoleStoreTest, SlotsFreedTogetherLeaveTheStoresAsFreeingEachInTurnDoes) {
    constexpr std::size_t size = 128;
    const std::size_t blockSize = ConsoleStoreBlockSize();
    const std::size_t perBlock = (blockSize - 64) / size;
    using tFreed = std::vector<std::pair<int, std::size_t>>;   // store, slot
    struct tCase {
        const char* Name;
        std::function<tFreed()> Freed;
        std::size_t FirstStoresBlocks;
    };
    const tCase cases[] = {
        {"a run within a block, last first",
         [] {
             tFreed f;
             for (std::size_t i = 60; i-- > 10;) f.push_back({0, i});
             return f;
         },
         3},
        {"a block that empties in the middle of the run",
         [&] {
             tFreed f;
             for (std::size_t i = 0; i < perBlock + 20; ++i) f.push_back({0, i});
             return f;
         },
         2},
        {"two stores taking turns, one losing its last node",
         [] {
             tFreed f;
             for (std::size_t i = 0; i < 20; ++i) f.push_back({0, 2 * i}), f.push_back({1, i});
             return f;
         },
         3},
    };
    struct tOutcome {
        std::array<std::size_t, 2> Blocks{}, Slots{};
        std::size_t AllBlocks = 0;
        std::vector<std::uintptr_t> Next;   // positions within their blocks
        bool operator==(const tOutcome&) const = default;
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto outcome = [&](bool Together) {
            tOutcome o;
            std::array<tConsoleStore, 2> stores;
            std::array<std::vector<std::byte*>, 2> slots;
            const std::size_t blocksBefore = ConsoleStoreFigures().Blocks;
            // A third block begun: the first one, emptied, goes back.
            for (std::size_t i = 0; i < 2 * perBlock + 5; ++i) slots[0].push_back(stores[0].Allocate(size));
            for (std::size_t i = 0; i < 20; ++i) slots[1].push_back(stores[1].Allocate(size));
            std::vector<std::byte*> freed;
            for (auto [store, i] : c.Freed()) freed.push_back(std::exchange(slots[size_t(store)][i], nullptr));
            if (Together) ConsoleStoreFreeSlots(freed, size);
            else
                for (std::byte* p : freed) ConsoleStoreFree(p, size);
            for (std::size_t s = 0; s < 2; ++s) {
                o.Blocks[s] = stores[s].Figures().Blocks;
                o.Slots[s] = stores[s].Figures().Slots;
            }
            o.AllBlocks = ConsoleStoreFigures().Blocks - blocksBefore;
            for (std::size_t s = 0; s < 2; ++s)
                for (int i = 0; i < 30; ++i) {
                    slots[s].push_back(stores[s].Allocate(size));
                    o.Next.push_back(Address(slots[s].back()) & (blockSize - 1));
                }
            for (auto& list : slots)
                for (std::byte* p : list)
                    if (p) ConsoleStoreFree(p, size);
            return o;
        };
        const tOutcome each = outcome(false), together = outcome(true);
        EXPECT_TRUE(each == together);
        EXPECT_EQ(together.Blocks[0], c.FirstStoresBlocks);
        EXPECT_EQ(each.Slots[0] + each.Slots[1], 2 * perBlock + 25 - c.Freed().size());
    }
    // Past the largest slot size they are the heap's.
    std::byte* large = ConsoleStoreAllocate(5000);
    std::byte* const bigs[] = {large};
    ConsoleStoreFreeSlots(bigs, 5000);
}

// Slots freed in a run (a deleted channel's controllers) leave whole pages without a node: those
// go back to the system, the live slots keep what they hold, and the store goes on handing out
// slots that overlap none of them. An empty block goes whole.
TEST_F(ConsoleStoreTest, PagesWithoutANodeGoBackAndTheStoreGoesOnAroundTheLiveSlots) {
    const std::size_t page = MemoryPageSize();
    constexpr std::size_t size = 136;
    const std::size_t perBlock = (ConsoleStoreBlockSize() - 64) / size;
    tConsoleStore store;
    std::vector<std::byte*> slots;
    for (std::size_t i = 0; i < 2 * perBlock + perBlock / 2; ++i) {
        slots.push_back(store.Allocate(size));
        std::memset(slots.back(), static_cast<int>(i % 255 + 1), size);
    }
    ASSERT_EQ(store.Figures().Blocks, 3u);
    std::vector<std::pair<std::byte*, int>> live;
    std::size_t freed = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // The middle half of the first block in one run; every other slot of the second (no
        // page of it without a node); nothing of the third.
        const bool inRun = i >= perBlock / 4 && i < 3 * perBlock / 4;
        const bool alternate = i >= perBlock && i < 2 * perBlock && i % 2 == 1;
        if (inRun || alternate) {
            ConsoleStoreFree(slots[i], size);
            ++freed;
        } else {
            live.push_back({slots[i], static_cast<int>(i % 255 + 1)});
        }
    }
    const std::size_t runStart = 64 + perBlock / 4 * size, runEnd = 64 + 3 * perBlock / 4 * size;
    const std::size_t wholePages = runEnd / page - (runStart + page - 1) / page;
    ASSERT_GE(wholePages, 2u);
    EXPECT_GE(store.ReleaseFreePages(), wholePages * page);
    EXPECT_EQ(store.Figures().Blocks, 3u);
    EXPECT_EQ(store.Figures().Slots, live.size());

    auto intact = [&] {
        for (const auto& [p, pattern] : live)
            for (std::size_t k = 0; k < size; ++k)
                if (std::to_integer<int>(p[k]) != pattern) return false;
        return true;
    };
    EXPECT_TRUE(intact());
    // As many slots again as were freed, and some: none overlaps a live one or another.
    std::vector<std::byte*> all;
    for (const auto& [p, pattern] : live) all.push_back(p);
    for (std::size_t i = 0; i < freed + 10; ++i) {
        std::byte* p = store.Allocate(size);
        std::memset(p, 0, size);
        all.push_back(p);
    }
    EXPECT_TRUE(intact());
    std::sort(all.begin(), all.end());
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_GE(Address(all[i]) - Address(all[i - 1]), size) << i;

    for (std::byte* p : all) ConsoleStoreFree(p, size);
    EXPECT_EQ(store.Figures().Slots, 0u);
    // The empty block a store keeps for its next node goes too.
    store.ReleaseFreePages();
    EXPECT_EQ(store.Figures().Blocks, 0u);
    EXPECT_EQ(store.ReleaseFreePages(), 0u);
}

// A store of many blocks (a large deletion's) has its blocks' free lists walked in parts side
// by side: every block's pages without a node go, a block's live slots keep what they hold, and
// the slots handed out afterwards overlap none of them or each other, as with a few blocks.
// Blocks of two slot sizes, and some left without a freed slot, so that the parts differ.
TEST_F(ConsoleStoreTest, TheFreePagesOfManyBlocksGoBackInPartsAndEachBlockGoesOnAroundItsLiveSlots) {
    const std::size_t page = MemoryPageSize();
    constexpr std::array<std::size_t, 2> sizes{136, 72};
    constexpr std::size_t blocksEach = 30;
    tConsoleStore store;
    struct tSlot {
        std::byte* At;
        std::size_t Size;
        int Pattern;
    };
    std::vector<tSlot> live;
    std::size_t expected = 0, freed = 0;
    for (const std::size_t size : sizes) {
        const std::size_t perBlock = (ConsoleStoreBlockSize() - 64) / size;
        std::vector<std::byte*> slots;
        for (std::size_t i = 0; i < blocksEach * perBlock; ++i) {
            slots.push_back(store.Allocate(size));
            std::memset(slots.back(), static_cast<int>(i % 251 + 1), size);
        }
        // The middle half of each block in one run, but every fifth block stays whole.
        const std::size_t runStart = 64 + perBlock / 4 * size, runEnd = 64 + 3 * perBlock / 4 * size;
        const std::size_t wholePages = runEnd / page - (runStart + page - 1) / page;
        ASSERT_GE(wholePages, 2u);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::size_t block = i / perBlock, in = i % perBlock;
            if (block % 5 != 4 && in >= perBlock / 4 && in < 3 * perBlock / 4) {
                ConsoleStoreFree(slots[i], size);
                ++freed;
            } else {
                live.push_back({slots[i], size, static_cast<int>(i % 251 + 1)});
            }
        }
        expected += (blocksEach - blocksEach / 5) * wholePages * page;
    }
    const std::size_t blocks = store.Figures().Blocks;
    ASSERT_GE(blocks, 2 * blocksEach);
    EXPECT_GE(store.ReleaseFreePages(), expected);
    EXPECT_EQ(store.Figures().Blocks, blocks);
    EXPECT_EQ(store.Figures().Slots, live.size());
    auto intact = [&] {
        for (const tSlot& l : live)
            for (std::size_t k = 0; k < l.Size; ++k)
                if (std::to_integer<int>(l.At[k]) != l.Pattern) return false;
        return true;
    };
    EXPECT_TRUE(intact());
    std::vector<std::pair<std::uintptr_t, std::size_t>> all;
    for (const tSlot& l : live) all.push_back({Address(l.At), l.Size});
    for (std::size_t i = 0; i < freed + 10; ++i) {
        const std::size_t size = sizes[i % 2];
        std::byte* p = store.Allocate(size);
        std::memset(p, 0, size);
        all.push_back({Address(p), size});
    }
    EXPECT_TRUE(intact());
    std::sort(all.begin(), all.end());
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_GE(all[i].first - all[i - 1].first, all[i - 1].second) << i;
    for (const auto& [at, size] : all) ConsoleStoreFree(reinterpret_cast<std::byte*>(at), size);
    EXPECT_EQ(store.Figures().Slots, 0u);
}

// ---- Blocks kept between loads ----

// A load inside a reuse scope: the running session and its tree go, and the loaded tree, built
// in a fresh state, lies in the blocks they left instead of in new ones. When the scope ends
// the blocks nobody took go back to the system.
TEST_F(ConsoleStoreTest, InAReuseScopeTheNextTreeLiesInTheFreedTreesBlocksAndThePoolEmptiesAtItsEnd) {
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    ASSERT_EQ(before.Pooled, 0u);
    std::set<std::uintptr_t> running, loaded;
    {
        const tConsoleStoreReuse reuse;
        auto tree = Build(200, 60);
        running = BlocksOf(*tree);
        const std::size_t blocks = Session().Store.Figures().Blocks;
        ASSERT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + blocks);

        std::unique_ptr<tSessionState> replaced = SwapSession(nullptr);
        tree.reset();
        replaced.reset();
        // Every block of the freed store is in the pool, still the process's.
        EXPECT_EQ(ConsoleStoreFigures().Pooled, blocks);
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + blocks);

        auto again = Build(200, 60);
        Mark(*again, 1);
        loaded = BlocksOf(*again);
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + blocks);
        EXPECT_EQ(ConsoleStoreFigures().Pooled, 0u);
        EXPECT_EQ(loaded, running);
        EXPECT_TRUE(Marked(*again, 1));
        EXPECT_EQ(again->Items(199)->Items(0)->Count(), 60);

        // Freed inside the scope, the loaded tree's blocks wait in the pool too (but for the
        // one empty block of each size its live store keeps).
        again.reset();
        EXPECT_GE(ConsoleStoreFigures().Pooled, blocks - 4);
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + blocks);
    }
    EXPECT_EQ(ConsoleStoreFigures().Pooled, 0u);
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + Session().Store.Figures().Blocks);
    EXPECT_LE(Session().Store.Figures().Blocks, 4u);
    SwapSession(std::move(first));
}

// Scopes nest: the pool lasts until the outermost ends. Nodes kept past their session keep
// their blocks out of the pool, stay whole while other trees come and go around them, and their
// blocks go back to the system with the last of them.
TEST_F(ConsoleStoreTest, ThePoolLastsTillTheOutermostScopeAndNodesKeptPastTheirSessionStayWhole) {
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    std::unique_ptr<tGroup> kept;
    std::set<std::uintptr_t> keptBlocks;
    {
        const tConsoleStoreReuse outer;
        auto tree = Build(200, 60);
        kept = Build(20, 60);
        Mark(*kept, 100000);
        keptBlocks = BlocksOf(*kept);
        const std::size_t blocks = Session().Store.Figures().Blocks;
        {
            const tConsoleStoreReuse inner;
            std::unique_ptr<tSessionState> replaced = SwapSession(nullptr);
            tree.reset();
            replaced.reset();
        }
        // The inner scope's end gives nothing back; the kept group's blocks are not pooled.
        const std::size_t pooled = ConsoleStoreFigures().Pooled;
        EXPECT_GT(pooled, 0u);
        EXPECT_LE(pooled, blocks - keptBlocks.size());
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + blocks);

        auto loaded = Build(200, 60);
        Mark(*loaded, -1e6f);
        for (std::uintptr_t b : BlocksOf(*loaded)) {
            // A block may hold nodes of both only where the kept group's store is the loaded
            // one's: never here.
            EXPECT_EQ(keptBlocks.count(b), 0u);
        }
        EXPECT_TRUE(Marked(*kept, 100000));
        EXPECT_TRUE(Marked(*loaded, -1e6f));
        loaded.reset();
        EXPECT_GT(ConsoleStoreFigures().Pooled, 0u);
    }
    EXPECT_EQ(ConsoleStoreFigures().Pooled, 0u);
    EXPECT_TRUE(Marked(*kept, 100000));
    EXPECT_EQ(kept->Items(19)->Items(0)->Count(), 60);
    // Outside a scope the kept group's blocks go back to the system with it.
    const std::size_t withKept = ConsoleStoreFigures().Blocks;
    kept.reset();
    EXPECT_EQ(ConsoleStoreFigures().Blocks, withKept - keptBlocks.size());
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + Session().Store.Figures().Blocks);
    EXPECT_EQ(ConsoleStoreFigures().Pooled, 0u);
    SwapSession(std::move(first));
}

// Inside a scope ReleaseFreePages still gives back the pages without a node of the blocks that
// hold nodes; only empty blocks are pooled, and a pooled block whose pages went while it held
// nodes hands out every slot whole when a store takes it again.
TEST_F(ConsoleStoreTest, InAReuseScopeFreePagesOfLiveBlocksStillGoAndOnlyEmptyBlocksArePooled) {
    const std::size_t page = MemoryPageSize();
    constexpr std::size_t size = 136;
    const std::size_t perBlock = (ConsoleStoreBlockSize() - 64) / size;
    const std::size_t runStart = 64 + perBlock / 4 * size, runEnd = 64 + 3 * perBlock / 4 * size;
    const std::size_t wholePages = runEnd / page - (runStart + page - 1) / page;
    ASSERT_GE(wholePages, 2u);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    const tConsoleStoreReuse reuse;
    std::vector<std::pair<std::byte*, int>> live;
    {
        tConsoleStore store;
        std::vector<std::byte*> slots;
        for (std::size_t i = 0; i < 3 * perBlock; ++i) {
            slots.push_back(store.Allocate(size));
            std::memset(slots.back(), static_cast<int>(i % 255 + 1), size);
        }
        ASSERT_EQ(store.Figures().Blocks, 3u);
        // A run from the middle of the first block; the whole second block; the last block
        // stays full.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const bool inRun = i >= perBlock / 4 && i < 3 * perBlock / 4;
            const bool second = i >= perBlock && i < 2 * perBlock;
            if (inRun || second)
                ConsoleStoreFree(slots[i], size);
            else
                live.push_back({slots[i], static_cast<int>(i % 255 + 1)});
        }
        const std::size_t released = store.ReleaseFreePages();
        EXPECT_GE(released, wholePages * page);
        // The empty block was pooled, not given back: its bytes do not count.
        EXPECT_LT(released, (wholePages + 2) * page);
        EXPECT_EQ(store.Figures().Blocks, 2u);
        EXPECT_EQ(ConsoleStoreFigures().Pooled, before.Pooled + 1);
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + 3);
    }
    // The store went with live slots: its two blocks stay with them.
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + 3);
    for (const auto& [p, pattern] : live)
        for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(std::to_integer<int>(p[k]), pattern);

    // The last live slots of the first block go: it holds given-back pages and goes to the
    // pool. A new store takes both pooled blocks; each of their slots is handed out once and
    // keeps what is written to it.
    const std::uintptr_t firstBlock = BlockOf(live.front().first);
    for (auto& [p, pattern] : live)
        if (BlockOf(p) == firstBlock) ConsoleStoreFree(p, size), p = nullptr;
    std::erase_if(live, [](const auto& l) { return l.first == nullptr; });
    EXPECT_EQ(ConsoleStoreFigures().Pooled, before.Pooled + 2);
    tConsoleStore next;
    std::vector<std::byte*> all;
    for (std::size_t i = 0; i < 2 * perBlock; ++i) {
        all.push_back(next.Allocate(size));
        std::memset(all.back(), static_cast<int>(i % 251 + 1), size);
    }
    EXPECT_EQ(ConsoleStoreFigures().Pooled, before.Pooled);
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + 3);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t k = 0; k < size; k += 7) ASSERT_EQ(std::to_integer<int>(all[i][k]), int(i % 251 + 1)) << i;
    for (const auto& [p, pattern] : live)
        for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(std::to_integer<int>(p[k]), pattern);
    for (std::byte* p : all) ConsoleStoreFree(p, size);
    for (const auto& [p, pattern] : live) ConsoleStoreFree(p, size);
}

// ---- Pages made ahead ----

// Whether the worker has N blocks made ahead within a few seconds.
bool AheadWithin(std::size_t N) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ConsoleStoreFigures().Ahead < N) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Holds the worker in its hook (on the block it took) until released; restores the hook before.
// The pages-ahead worker, or another store worker by the setter of its hook.
class tHeldWorker {
public:
    using tSetHook = std::function<void()> (*)(std::function<void()>);
    explicit tHeldWorker(tSetHook Set = SetConsoleStorePagesAheadHook)
        : FSet(Set), FBefore(Set([this] {
              ++FEntered;
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (FHeld.load() && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          })) {}
    ~tHeldWorker() {
        Release();
        FSet(std::move(FBefore));
    }
    void Release() { FHeld = false; }
    int Entered() const { return FEntered.load(); }
    // Whether the hook was entered N times within a few seconds.
    bool EnteredWithin(int N = 1) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (FEntered.load() < N)
            if (std::chrono::steady_clock::now() > until) return false;
        return true;
    }

private:
    std::atomic<bool> FHeld{true};
    std::atomic<int> FEntered{0};
    tSetHook FSet;
    std::function<void()> FBefore;
};

// With two cores a worker makes the next blocks ahead, two and no more, and the tree a load
// builds takes them; made blocks nobody takes go back after a while, and when the scope ends
// the worker is joined. On one core there is no worker and the stores make their own blocks.
TEST_F(ConsoleStoreTest, AWorkerMakesTheNextTwoBlocksAheadAndIsJoinedWhenTheScopeEnds) {
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    ASSERT_EQ(before.Workers, 0u);
    {
        const tConsoleStorePagesAhead ahead(1);
        auto tree = Build(50, 60);
        EXPECT_EQ(ConsoleStoreFigures().Workers, 0u);
        EXPECT_EQ(ConsoleStoreFigures().Ahead, 0u);
        EXPECT_EQ(ConsoleStoreFigures().HandedAhead, before.HandedAhead);
    }
    std::unique_ptr<tGroup> tree;
    {
        const tConsoleStorePagesAhead ahead(2);
        {
            // Scopes nest: the inner one neither starts a second worker nor stops the first.
            const tConsoleStorePagesAhead inner(2);
        }
        ASSERT_EQ(ConsoleStoreFigures().Workers, 1u);
        ASSERT_TRUE(AheadWithin(2));
        const std::size_t kept = Session().Store.Figures().Blocks;
        EXPECT_LE(ConsoleStoreFigures().Blocks, before.Blocks + kept + 2);

        tree = Build(200, 60);
        Mark(*tree, 1);
        const std::size_t blocks = Session().Store.Figures().Blocks;
        ASSERT_GT(blocks, kept + 8);
        const tConsoleStoreFigures built = ConsoleStoreFigures();
        EXPECT_GE(built.HandedAhead, before.HandedAhead + 2);
        EXPECT_LE(built.Blocks, before.Blocks + blocks + 2);
        EXPECT_TRUE(Marked(*tree, 1));

        // Once no store takes one for a while, the made blocks go back; a store that needs
        // blocks again wakes the worker.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ConsoleStoreFigures().Ahead > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(ConsoleStoreFigures().Ahead, 0u);
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + blocks);
        auto more = Build(100, 60);
        EXPECT_GT(ConsoleStoreFigures().HandedAhead, built.HandedAhead);
        EXPECT_TRUE(Marked(*tree, 1));
        more.reset();
    }
    EXPECT_EQ(ConsoleStoreFigures().Workers, 0u);
    EXPECT_EQ(ConsoleStoreFigures().Ahead, 0u);
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + Session().Store.Figures().Blocks);
    EXPECT_TRUE(Marked(*tree, 1));
    tree.reset();
    SwapSession(std::move(first));
}

// From four cores two workers make blocks side by side, each on one of its own: both hold a
// block at once, four are made ahead together and no more, and the tree takes them; the
// scope's end joins both and no block is lost.
TEST_F(ConsoleStoreTest, FromFourCoresTwoWorkersMakeBlocksSideBySide) {
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    std::unique_ptr<tGroup> tree;
    {
        std::optional<tHeldWorker> held(std::in_place);
        const tConsoleStorePagesAhead ahead(4);
        ASSERT_EQ(ConsoleStoreFigures().Workers, 2u);
        ASSERT_TRUE(held->EnteredWithin(2));
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + 2);
        EXPECT_EQ(ConsoleStoreFigures().Ahead, 0u);
        held.reset();
        ASSERT_TRUE(AheadWithin(4));
        const std::size_t kept = Session().Store.Figures().Blocks;
        // A while for a fifth one, which must not come.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(ConsoleStoreFigures().Ahead, 4u);
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + kept + 4);

        tree = Build(200, 60);
        Mark(*tree, 3);
        const std::size_t blocks = Session().Store.Figures().Blocks;
        ASSERT_GT(blocks, kept + 8);
        EXPECT_GE(ConsoleStoreFigures().HandedAhead, before.HandedAhead + 4);
        EXPECT_LE(ConsoleStoreFigures().Blocks, before.Blocks + blocks + 4);
    }
    EXPECT_EQ(ConsoleStoreFigures().Workers, 0u);
    EXPECT_EQ(ConsoleStoreFigures().Ahead, 0u);
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + Session().Store.Figures().Blocks);
    EXPECT_TRUE(Marked(*tree, 3));
    tree.reset();
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + Session().Store.Figures().Blocks);
    SwapSession(std::move(first));
}

// The worker holds a pooled block it took and has not made yet: the store needing blocks does
// not wait for it (it takes the rest of the pool, then fresh ones), the pool is given back
// without it, and once the worker lets go the scope's end joins it and gives that block back
// too: no block is lost or given back twice.
TEST_F(ConsoleStoreTest, AStoreDoesNotWaitForAWorkerHeldOnAPooledBlockAndNoBlockIsLost) {
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    std::unique_ptr<tGroup> loaded;
    {
        std::optional<tConsoleStoreReuse> reuse(std::in_place);
        auto tree = Build(200, 60);
        const std::set<std::uintptr_t> freed = BlocksOf(*tree);
        std::unique_ptr<tSessionState> running = SwapSession(nullptr);
        tree.reset();
        running.reset();
        const std::size_t pooled = ConsoleStoreFigures().Pooled;
        ASSERT_GE(pooled, 8u);

        tHeldWorker held;
        std::optional<tConsoleStorePagesAhead> ahead(std::in_place, 2);
        ASSERT_TRUE(held.EnteredWithin());
        EXPECT_EQ(ConsoleStoreFigures().Pooled, pooled - 1);
        const auto t0 = std::chrono::steady_clock::now();
        loaded = Build(200, 60);
        Mark(*loaded, 7);
        // A few milliseconds' wait a block at most, not the worker's ten seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
        EXPECT_EQ(ConsoleStoreFigures().HandedAhead, before.HandedAhead);
        EXPECT_EQ(ConsoleStoreFigures().Pooled, 0u);
        std::size_t reused = 0;
        for (std::uintptr_t b : BlocksOf(*loaded)) reused += freed.count(b);
        EXPECT_EQ(reused, pooled - 1);

        // The pool goes while the worker still holds its block.
        const std::size_t withHeld = ConsoleStoreFigures().Blocks;
        reuse.reset();
        EXPECT_EQ(ConsoleStoreFigures().Blocks, withHeld);
        held.Release();
        ahead.reset();
        EXPECT_EQ(ConsoleStoreFigures().Workers, 0u);
        EXPECT_EQ(ConsoleStoreFigures().Ahead, 0u);
        EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + Session().Store.Figures().Blocks);
    }
    EXPECT_TRUE(Marked(*loaded, 7));
    loaded.reset();
    EXPECT_EQ(ConsoleStoreFigures().Blocks, before.Blocks + Session().Store.Figures().Blocks);
    SwapSession(std::move(first));
}

// The store's lock is never waited for on the main thread, but a stray use from a second
// thread stays sound: two threads making and freeing slots of one store at once get slots of
// their own each, and the store counts every one.
TEST_F(ConsoleStoreTest, TwoThreadsUsingOneStoreAtOnceGetSlotsOfTheirOwn) {
    // The store is made on the main thread, with its first node, as a session state's is.
    tConsoleStore store;
    ConsoleStoreFree(store.Allocate(48), 48);
    constexpr int kEach = 50000;
    std::vector<std::byte*> slots[2];
    std::atomic<int> ready{0};
    auto use = [&](int T) {
        std::vector<std::byte*>& mine = slots[T];
        mine.reserve(kEach);
        // Both begin together.
        ++ready;
        while (ready.load() < 2) {
        }
        for (int i = 0; i < kEach; ++i) {
            std::byte* p = store.Allocate(48);
            std::memset(p, T + 1, 48);
            mine.push_back(p);
            // Every third one goes again: frees and takes interleave with the other thread's.
            if (i % 3 == 2) {
                ConsoleStoreFree(mine[mine.size() - 2], 48);
                mine.erase(mine.end() - 2);
            }
        }
    };
    std::thread other(use, 1);
    use(0);
    other.join();
    std::set<std::byte*> distinct;
    for (int t = 0; t < 2; ++t)
        for (std::byte* p : slots[t]) {
            distinct.insert(p);
            EXPECT_EQ(std::count(p, p + 48, std::byte(t + 1)), 48) << "thread " << t;
        }
    EXPECT_EQ(distinct.size(), slots[0].size() + slots[1].size());
    EXPECT_EQ(store.Figures().Slots, distinct.size());
    for (int t = 0; t < 2; ++t)
        for (std::byte* p : slots[t]) ConsoleStoreFree(p, 48);
    EXPECT_EQ(store.Figures().Slots, 0u);
}

// ---- Blocks given back beside ----

// A group whose controllers fill at least Blocks store blocks.
int32_t ChannelsFilling(std::size_t Blocks, int Controllers) {
    return static_cast<int32_t>(Blocks * ConsoleStoreBlockSize() / (Controllers * sizeof(tController)) + 1);
}

// The blocks a freed tree empties go back on the worker, only a few waiting at a time: with the
// worker held on its first block, the main thread gives back the rest itself instead of
// queueing them or waiting. A store giving back its free pages waits for the queue, and the
// scope's end lets the worker give back what waits and joins it.
TEST_F(ConsoleStoreTest, EmptiedBlocksGoBackBesideAFewAtATimeAndAllBeforeTheScopeEnds) {
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    ASSERT_EQ(before.Releasers, 0u);
    std::size_t waiting = 0;
    {
        tHeldWorker held(SetConsoleStoreReleaseHook);
        const tConsoleStoreReleaseBeside release(2);
        {
            // Scopes nest: the inner one neither starts a second worker nor stops the first.
            const tConsoleStoreReleaseBeside inner(2);
        }
        ASSERT_EQ(ConsoleStoreFigures().Releasers, 1u);
        auto tree = Build(ChannelsFilling(40, 60), 60);
        Mark(*tree, 3);
        const std::size_t built = ConsoleStoreFigures().Blocks;
        ASSERT_GE(built, before.Blocks + 40);
        tree.reset();
        ASSERT_TRUE(held.EnteredWithin());
        const tConsoleStoreFigures freed = ConsoleStoreFigures();
        waiting = freed.Releasing;
        // The one the worker is on and at most a queue's worth; they are still the process's.
        EXPECT_GE(waiting, 2u);
        EXPECT_LE(waiting, 17u);
        EXPECT_EQ(freed.Blocks, before.Blocks + Session().Store.Figures().Blocks + waiting);
        EXPECT_EQ(freed.ReleasedBeside, before.ReleasedBeside);
        // A tree built meanwhile is untouched by the blocks going back.
        auto next = Build(ChannelsFilling(2, 60), 60);
        Mark(*next, 5);
        // Giving back a store's free pages waits for the queue: what waits is gone on return.
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            held.Release();
        });
        Session().Store.ReleaseFreePages();
        const tConsoleStoreFigures through = ConsoleStoreFigures();
        letGo.join();
        EXPECT_EQ(through.Releasing, 0u);
        EXPECT_EQ(through.ReleasedBeside, before.ReleasedBeside + waiting);
        EXPECT_EQ(through.Blocks, before.Blocks + Session().Store.Figures().Blocks);
        EXPECT_TRUE(Marked(*next, 5));
        // Its blocks go beside too, as the scope ends.
    }
    const tConsoleStoreFigures after = ConsoleStoreFigures();
    EXPECT_EQ(after.Releasers, 0u);
    EXPECT_EQ(after.Releasing, 0u);
    EXPECT_GT(after.ReleasedBeside, before.ReleasedBeside + waiting);
    EXPECT_EQ(after.Blocks, before.Blocks + Session().Store.Figures().Blocks);
    SwapSession(std::move(first));
}

// The free pages of blocks holding nodes go back on the worker too, after ReleaseFreePages has
// returned: until then no slot lying partly on them is handed out, neither from the free list
// nor fresh, and a block that empties waits for them before it goes. Two full blocks and a half
// one; a run of the first is freed, and the tail of the half one's nodes, up to its fresh slots.
TEST_F(ConsoleStoreTest, PagesGivenBackBesideHandOutNoSlotOnThemAndTheirBlockWaitsForThem) {
    const std::size_t page = MemoryPageSize();
    const std::size_t blockSize = ConsoleStoreBlockSize();
    constexpr std::size_t size = 136;   // slots lie across page edges
    const std::size_t perBlock = (blockSize - 64) / size;
    tConsoleStore store;
    std::vector<std::byte*> slots;
    auto pattern = [](std::size_t I) { return static_cast<int>(I % 251 + 1); };
    auto holds = [&](std::byte* P, int Pattern) {
        for (std::size_t k = 0; k < size; ++k)
            if (std::to_integer<int>(P[k]) != Pattern) return false;
        return true;
    };
    tHeldWorker held(SetConsoleStoreReleaseHook);
    const tConsoleStoreReleaseBeside release(2);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    for (std::size_t i = 0; i < 2 * perBlock + perBlock / 2; ++i) {
        slots.push_back(store.Allocate(size));
        std::memset(slots.back(), pattern(i), size);
    }
    ASSERT_EQ(store.Figures().Blocks, 3u);
    // The byte ranges of the blocks whose slots are freed.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> freedRuns;
    std::vector<std::pair<std::byte*, int>> live;
    auto freeRun = [&](std::size_t From, std::size_t To) {
        for (std::size_t i = From; i < To; ++i) ConsoleStoreFree(slots[i], size);
        freedRuns.push_back({Address(slots[From]), Address(slots[To - 1]) + size});
    };
    freeRun(perBlock / 4, 3 * perBlock / 4);
    freeRun(2 * perBlock + perBlock / 8, slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!(i >= perBlock / 4 && i < 3 * perBlock / 4) && i < 2 * perBlock + perBlock / 8)
            live.push_back({slots[i], pattern(i)});

    const std::size_t released = store.ReleaseFreePages();
    ASSERT_TRUE(held.EnteredWithin());
    const tConsoleStoreFigures waiting = ConsoleStoreFigures();
    ASSERT_GT(waiting.PagesReleasing, 0u);
    EXPECT_EQ(waiting.PagesReleasedBeside, before.PagesReleasedBeside);
    // The pages that may wait for the worker: the whole pages of the freed runs.
    auto onFreedPage = [&](const std::byte* P) {
        for (auto [from, to] : freedRuns) {
            const std::uintptr_t first = (from + page - 1) / page * page, last = to / page * page;
            if (Address(P) + size > first && Address(P) < last) return true;
        }
        return false;
    };
    // As many slots again as were freed: none on a page that waits, and all keep what is
    // written into them once the worker has been through.
    std::vector<std::pair<std::byte*, int>> made;
    const std::size_t freed = slots.size() - live.size();
    for (std::size_t i = 0; i < freed; ++i) {
        std::byte* p = store.Allocate(size);
        std::memset(p, pattern(i + 7), size);
        made.push_back({p, pattern(i + 7)});
        // The full block's free pages all wait for the worker; the half one's fresh slots may
        // lie on pages given back at once.
        if (BlockOf(p) == BlockOf(slots[0])) { ASSERT_FALSE(onFreedPage(p)) << i; }
    }
    EXPECT_EQ(ConsoleStoreFigures().PagesReleasing, waiting.PagesReleasing);
    // The first block empties while the worker is still held (a second block with room makes it
    // go rather than stay for the next node): its last node's free waits for the pages before
    // the block goes.
    ConsoleStoreFree(slots[perBlock], size);
    std::erase_if(live, [&](const auto& L) { return L.first == slots[perBlock]; });
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        held.Release();
    });
    const std::uintptr_t firstBlock = BlockOf(slots[0]);
    const std::size_t blocks = store.Figures().Blocks;
    for (auto& [p, pat] : live)
        if (BlockOf(p) == firstBlock) ConsoleStoreFree(p, size), p = nullptr;
    for (auto& [p, pat] : made)
        if (BlockOf(p) == firstBlock) ConsoleStoreFree(p, size), p = nullptr;
    const tConsoleStoreFigures gone = ConsoleStoreFigures();
    letGo.join();
    EXPECT_EQ(gone.PagesReleasing, 0u);
    EXPECT_EQ(gone.PagesReleasedBeside, before.PagesReleasedBeside + waiting.PagesReleasing);
    EXPECT_GE(released, waiting.PagesReleasing);
    EXPECT_EQ(store.Figures().Blocks, blocks - 1);
    for (auto [p, pat] : live)
        if (p) { EXPECT_TRUE(holds(p, pat)); }
    for (auto [p, pat] : made)
        if (p) { EXPECT_TRUE(holds(p, pat)); }
    for (auto [p, pat] : live)
        if (p) ConsoleStoreFree(p, size);
    for (auto [p, pat] : made)
        if (p) ConsoleStoreFree(p, size);
}

// Emptied blocks that wait for the worker go back together too: held on its first, it then
// gives back the rest of the queue in one go (its hook runs once for them).
TEST_F(ConsoleStoreTest, BlocksWaitingForTheWorkerGoBackTogether) {
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    {
        tHeldWorker held(SetConsoleStoreReleaseHook);
        const tConsoleStoreReleaseBeside release(2);
        auto tree = Build(ChannelsFilling(12, 60), 60);
        tree.reset();
        ASSERT_TRUE(held.EnteredWithin());
        const std::size_t waiting = ConsoleStoreFigures().Releasing;
        ASSERT_GE(waiting, 3u);
        held.Release();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ConsoleStoreFigures().Releasing > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(ConsoleStoreFigures().Releasing, 0u);
        EXPECT_EQ(ConsoleStoreFigures().ReleasedBeside, before.ReleasedBeside + waiting);
        EXPECT_LE(held.Entered(), 2);
    }
    SwapSession(std::move(first));
}

// Page runs that wait for the worker go back together: held on its first, it then gives back
// all those queued meanwhile in one go (its hook runs once for them), and only their pages go.
// Each of many full blocks has its third and sixth pages freed, two runs a block.
TEST_F(ConsoleStoreTest, PageRunsWaitingForTheWorkerGoBackTogether) {
    const std::size_t page = MemoryPageSize();
    const std::size_t blockSize = ConsoleStoreBlockSize();
    constexpr std::size_t size = 64, blocks = 40;
    const std::size_t perBlock = (blockSize - 64) / size;
    tConsoleStore store;
    tHeldWorker held(SetConsoleStoreReleaseHook);
    const tConsoleStoreReleaseBeside release(2);
    const tConsoleStoreFigures before = ConsoleStoreFigures();
    std::vector<std::byte*> kept;
    std::vector<std::byte*> freed;
    for (std::size_t i = 0; i < blocks * perBlock; ++i) {
        std::byte* p = store.Allocate(size);
        std::memset(p, 0x5a, size);
        const std::uintptr_t first = (Address(p) - BlockOf(p)) / page, last = (Address(p) + size - 1 - BlockOf(p)) / page;
        const bool onFreed = (first <= 2 && last >= 2) || (first <= 5 && last >= 5);
        (onFreed ? freed : kept).push_back(p);
    }
    ASSERT_EQ(store.Figures().Blocks, blocks);
    for (std::byte* p : freed) ConsoleStoreFree(p, size);
    EXPECT_EQ(store.ReleaseFreePages(), blocks * 2 * page);
    ASSERT_TRUE(held.EnteredWithin());
    held.Release();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ConsoleStoreFigures().PagesReleasing > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(ConsoleStoreFigures().PagesReleasing, 0u);
    EXPECT_EQ(ConsoleStoreFigures().PagesReleasedBeside, before.PagesReleasedBeside + blocks * 2 * page);
    EXPECT_LE(held.Entered(), 2);
    std::size_t changed = 0;
    for (std::byte* p : kept)
        if (std::count(p, p + size, std::byte(0x5a)) != std::ptrdiff_t(size)) ++changed;
    EXPECT_EQ(changed, 0u);
    for (std::byte* p : kept) ConsoleStoreFree(p, size);
}

// Without a worker (one core, or no thread to be had) the stores give their blocks back at
// once themselves, and a store makes its own pages; the scopes' end finds nothing to wait for.
TEST_F(ConsoleStoreTest, WithoutAWorkerTheStoresGiveBackAndMakeTheirBlocksThemselves) {
    struct tCase {
        const char* Name;
        unsigned Cores;
        bool ThreadsFail;
    };
    for (const tCase& c : {tCase{"one core", 1, false}, tCase{"no thread to be had", 2, true}}) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<tSessionState> first = SwapSession(nullptr);
        const tConsoleStoreFigures before = ConsoleStoreFigures();
        SetConsoleStoreThreadsFail(c.ThreadsFail);
        {
            const tConsoleStoreReleaseBeside release(c.Cores);
            const tConsoleStorePagesAhead ahead(c.Cores);
            EXPECT_EQ(ConsoleStoreFigures().Releasers, 0u);
            EXPECT_EQ(ConsoleStoreFigures().Workers, 0u);
            auto tree = Build(ChannelsFilling(4, 60), 60);
            Mark(*tree, 1);
            EXPECT_TRUE(Marked(*tree, 1));
            tree.reset();
            const tConsoleStoreFigures freed = ConsoleStoreFigures();
            EXPECT_EQ(freed.Releasing, 0u);
            EXPECT_EQ(freed.ReleasedBeside, before.ReleasedBeside);
            EXPECT_EQ(freed.HandedAhead, before.HandedAhead);
            EXPECT_EQ(freed.Blocks, before.Blocks + Session().Store.Figures().Blocks);
        }
        SetConsoleStoreThreadsFail(false);
        SwapSession(std::move(first));
    }
}

// All stores' slots together: a state that went with nodes of its tree still held counts them
// until they go, and its store leaves the count with its last block.
TEST_F(ConsoleStoreTest, TheFiguresOfAllStoresCountEachStoresSlotsUntilItsLastNodeGoes) {
    const std::size_t before = ConsoleStoreFigures().Slots;
    std::unique_ptr<tSessionState> first = SwapSession(nullptr);
    auto kept = Build(10, 5);
    std::unique_ptr<tSessionState> second = SwapSession(nullptr);
    auto running = Build(20, 5);
    const std::size_t keptSlots = 10 + 10 + 50 + 1, runningSlots = 20 + 20 + 100 + 1;
    EXPECT_EQ(ConsoleStoreFigures().Slots, before + keptSlots + runningSlots);
    second.reset();
    EXPECT_EQ(ConsoleStoreFigures().Slots, before + keptSlots + runningSlots);
    kept.reset();
    EXPECT_EQ(ConsoleStoreFigures().Slots, before + runningSlots);
    running.reset();
    EXPECT_EQ(ConsoleStoreFigures().Slots, before);
    SwapSession(std::move(first));
    EXPECT_EQ(ConsoleStoreFigures().Slots, before);
}

#if ZX_ADDRESS_SANITIZER
// Pooled slots hide nothing from the address sanitizer: a freed controller read through a
// pointer kept from before is reported.
TEST_F(ConsoleStoreTest, TouchingAFreedControllerIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto group = Build(2, 4);
            tController* kept = group->Items(0)->Items(0)->Items(1);
            group.reset();
            volatile float v = kept->OutputValue;
            (void)v;
        },
        "use-after-poison");
}

// A block waiting in the pool is poisoned whole, its head too, and the slots of a pooled block
// a store took again stay poisoned until handed out.
TEST_F(ConsoleStoreTest, APooledBlockIsPoisonedWhole) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const tConsoleStoreReuse reuse;
            std::unique_ptr<tSessionState> first = SwapSession(nullptr);
            auto group = Build(2, 4);
            const auto* head = reinterpret_cast<const volatile std::byte*>(BlockOf(group->Items(1)->Items(0)->Items(3)));
            group.reset();
            SwapSession(nullptr).reset();
            if (ConsoleStoreFigures().Pooled == 0) return;
            // Past the pool's link at its start, in what was the block's head.
            volatile std::byte b = head[40];
            (void)b;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            const tConsoleStoreReuse reuse;
            {
                tConsoleStore store;
                ConsoleStoreFree(store.Allocate(200), 200);
            }
            if (ConsoleStoreFigures().Pooled == 0) return;
            tConsoleStore store;
            std::byte* p = store.Allocate(200);
            volatile std::byte b = p[200 * 3];
            (void)b;
        },
        "use-after-poison");
}
#endif

}  // namespace

} // namespace zx::test_ConsoleStoreTest
