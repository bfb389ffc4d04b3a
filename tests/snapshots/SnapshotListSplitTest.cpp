// The snapshots of a list read beside the main thread, shared out between threads: what they
// make is the list read in place (its bytes, the pool's order and every member's users), a
// damaged list fails with the error of the read in place, and an abandoned read stops them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <set>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Memory.h"
#include "snapshots/SnapshotListRead.h"
#include "tests/snapshots/SnapshotTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SnapshotListSplitTest {

using namespace ::zx::snaptest;

namespace {

constexpr int32_t kSnapshots = 60;
constexpr int32_t kChannels = 12;
constexpr int32_t kMembers = 50;

// What a read gave: the list, or the error it raised.
struct tRead {
    std::unique_ptr<tSnapshotList> List;
    std::string Error;
    tSnapshotListSplitFigures Figures;
};

class SnapshotListSplit : public SnapshotFixture {
protected:
    // A list whose channel snapshots share pool members in many patterns: members named by
    // one snapshot, by many, twice by one channel snapshot, and one named by none. With Own,
    // the channel snapshot of that channel in that snapshot owns its module snapshot.
    // Aliases: that many shared aliases, the last owning its module snapshot with OwnAlias;
    // Groups: that many snapshot groups.
    static std::vector<uint8_t> MakeList(int32_t OwnSnapshot = -1, int32_t OwnChannel = 0, int32_t Aliases = 0,
                                         bool OwnAlias = false, int32_t Groups = 0) {
        tSnapshotList L;
        for (int32_t p = 0; p < kMembers; ++p) {
            auto m = std::make_unique<tModuleSnapshot>();
            m->TypeID = 4;
            m->Name = std::string("M").append(std::to_string(p));
            m->AddController(0, 4, static_cast<float>(p), 1, 3);
            L.Pool->AddMember(std::move(m));
        }
        for (int32_t s = 0; s < kSnapshots; ++s) {
            auto cs = std::make_unique<tConsoleSnapshot>(&L);
            cs->Name = "Snapshot " + std::to_string(s);
            cs->Number = (s + 1) * 100;
            for (int32_t c = 0; c < kChannels; ++c) {
                const bool own = s == OwnSnapshot && c == OwnChannel;
                auto ch = std::make_unique<tChannelSnapshot>(&L, cs.get(), own, 0);
                ch->ChannelID = static_cast<uint16_t>(0x0101 + c);
                ch->ChannelTitle = "Ch " + std::to_string(c % 5);
                if (own) {
                    auto m = std::make_unique<tModuleSnapshot>();
                    m->TypeID = 12;
                    ch->AppendNew(std::move(m));
                } else {
                    // Member kMembers - 1 is never named.
                    const int32_t items = 1 + (s + c) % 4;
                    for (int32_t t = 0; t < items; ++t)
                        ch->AppendShared(L.Pool->Items(((s / 7) * 5 + c * 3 + t * t) % (kMembers - 1)));
                }
                cs->AppendChannelSnapshot(std::move(ch));
            }
            L.Add(std::move(cs));
        }
        for (int32_t a = 0; a < Aliases; ++a) {
            const bool own = OwnAlias && a == Aliases - 1;
            auto ch = std::make_unique<tChannelSnapshot>(&L, nullptr, own, 0);
            ch->ChannelID = static_cast<uint16_t>(0x0201 + a);
            if (own) ch->AppendNew(std::make_unique<tModuleSnapshot>());
            else ch->AppendShared(L.Pool->Items(a % (kMembers - 1)));
            L.Aliases->Add(std::move(ch));
        }
        for (int32_t g = 0; g < Groups; ++g) L.Groups->AddGroup("Group " + std::to_string(g), 0);
        return Stored(L);
    }

    static tRead ReadInPlace(const std::vector<uint8_t>& Bytes) {
        tRead r;
        tPXStream S(Bytes);
        try {
            r.List = tSnapshotList::Load(S);
            EXPECT_TRUE(S.Finished());
        } catch (const std::exception& e) {
            r.Error = e.what();
        }
        return r;
    }

    // Read as beside the main thread, shared out as Split says; Abandon set from the start.
    static tRead ReadInParts(const std::vector<uint8_t>& Bytes, const tSnapshotListSplit& Split, bool Abandon = false) {
        tRead r;
        tPXStream S(Bytes);
        const tSnapshotListReadValues values = SnapshotListReadValuesNow();
        std::atomic<int64_t> position{0};
        std::atomic<bool> abandon{Abandon};
        const tSnapshotListReadScope scope(values, position, abandon, Split);
        try {
            r.List = tSnapshotList::Load(S);
            EXPECT_TRUE(S.Finished());
        } catch (const std::exception& e) {
            r.Error = e.what();
        }
        r.Figures = scope.Figures;
        return r;
    }

    // Per pool member its users, and per channel snapshot the pool places of what it holds
    // (-1: its own), in list order.
    static std::vector<int32_t> Shape(const tSnapshotList& L) {
        std::vector<int32_t> v;
        for (const tModuleSnapshot* m : *L.Pool) v.push_back(m->UserCount());
        for (const tConsoleSnapshot* s : L) {
            v.push_back(-100 - s->Count());
            for (const tChannelSnapshot* ch : *s)
                for (const tModuleSnapshot* m : *ch) v.push_back(m->Pool ? L.Pool->IndexOf(m) : -1);
        }
        return v;
    }
};

// Read in parts, in runs that start right or not, the list is the one read in place: the same
// bytes written back, the pool in its order with each member's users, every channel snapshot
// naming the same members. Runs that do not start where the one before ended are read in place.
TEST_F(SnapshotListSplit, AListReadInPartsIsTheListReadInPlace) {
    const std::vector<uint8_t> bytes = MakeList();
    // The length of one snapshot's record: a run moved by it starts at a record, the wrong one.
    const tRead inPlace = ReadInPlace(bytes);
    ASSERT_TRUE(inPlace.List) << inPlace.Error;
    ASSERT_EQ(inPlace.List->Count(), kSnapshots);
    EXPECT_EQ(inPlace.List->Pool->Items(kMembers - 1)->UserCount(), 0);
    const std::vector<uint8_t> stored = Stored(*inPlace.List);
    EXPECT_TRUE(stored == bytes);
    const std::vector<int32_t> shape = Shape(*inPlace.List);
    int64_t snapshotLength = 0;
    {
        const std::vector<uint8_t> one = Stored(*inPlace.List->Items(0));
        snapshotLength = static_cast<int64_t>(one.size()) + 2;
    }
    struct tCase {
        const char* Name;
        tSnapshotListSplit Split;
        bool InRuns;   // false: at most the first run is taken, the rest is read in place
    } const cases[] = {
        {"two parts", {2, 1, 0}, true},
        {"three parts", {3, 1, 0}, true},
        {"five parts of many snapshots each", {5, 12, 0}, true},
        {"runs a byte off", {3, 1, 1}, false},
        {"runs a snapshot off", {3, 1, snapshotLength}, false},
        {"runs a snapshot early", {2, 1, -snapshotLength}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const tRead parts = ReadInParts(bytes, c.Split);
        ASSERT_TRUE(parts.List) << parts.Error;
        EXPECT_GT(parts.Figures.PartsStarted, 0);
        if (c.InRuns) {
            EXPECT_EQ(parts.Figures.SnapshotsInParts, kSnapshots);
            EXPECT_EQ(parts.Figures.ReadOn, 0);
        } else {
            // A run that fails stops the other readers, so the first run may be given up
            // before it was read: the read in place then takes every snapshot.
            EXPECT_GT(parts.Figures.ReadOn, 0);
            EXPECT_EQ(parts.Figures.SnapshotsInParts + parts.Figures.ReadOn, kSnapshots);
        }
        EXPECT_EQ(Shape(*parts.List), shape);
        EXPECT_TRUE(Stored(*parts.List) == stored);
        for (const tConsoleSnapshot* s : *parts.List) {
            EXPECT_EQ(s->List, parts.List.get());
            for (const tChannelSnapshot* ch : *s) EXPECT_EQ(ch->OwnerSnapshot, s);
        }
    }
    // Too few snapshots for the parts, or a single part: one thread reads them all.
    for (const tSnapshotListSplit& split : {tSnapshotListSplit{3, kSnapshots, 0}, tSnapshotListSplit{1, 1, 0}}) {
        const tRead one = ReadInParts(bytes, split);
        ASSERT_TRUE(one.List) << one.Error;
        EXPECT_EQ(one.Figures.PartsStarted, 0);
        EXPECT_EQ(Shape(*one.List), shape);
    }
}

// The parts' runs are found while the pool is read, past aliases and groups; where that walk
// does not go through (a module snapshot block of another length, an alias owning its module
// snapshots), they are found after the pool, and the list is the same.
TEST_F(SnapshotListSplit, TheRunsAreFoundWhileThePoolIsRead) {
    // The first pool member's block, one byte longer than its fields: read as ever, the byte
    // skipped. After the list's object ID and the pool's count come the member's ID and length.
    const auto longerBlock = [](std::vector<uint8_t> B) {
        constexpr size_t length = 2 + 4 + 2;
        EXPECT_EQ(tPXStream::FromLE<uint16_t>(B.data() + length - 2), ModuleSnapshotObjectID);
        EXPECT_EQ(tPXStream::FromLE<uint16_t>(B.data() + length), 58);
        tPXStream::ToLE<uint16_t>(59, B.data() + length);
        B.insert(B.begin() + length + 2 + 58, uint8_t{0x5A});
        return B;
    };
    struct tCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int32_t WalkedAhead;
    } const cases[] = {
        {"a plain list", MakeList(), 1},
        {"aliases and groups", MakeList(-1, 0, 3, false, 2), 1},
        {"an alias owning its module snapshot", MakeList(-1, 0, 3, true, 2), 0},
        {"a pool member's block longer than its fields", longerBlock(MakeList()), 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const tRead inPlace = ReadInPlace(c.Bytes);
        ASSERT_TRUE(inPlace.List) << inPlace.Error;
        const tRead parts = ReadInParts(c.Bytes, {2, 1, 0});
        ASSERT_TRUE(parts.List) << parts.Error;
        EXPECT_EQ(parts.Figures.WalkedAhead, c.WalkedAhead);
        EXPECT_EQ(parts.Figures.SnapshotsInParts, kSnapshots);
        EXPECT_EQ(Shape(*parts.List), Shape(*inPlace.List));
        EXPECT_EQ(parts.List->Aliases->Count(), inPlace.List->Aliases->Count());
        EXPECT_EQ(parts.List->Groups->Count(), inPlace.List->Groups->Count());
        EXPECT_TRUE(Stored(*parts.List) == Stored(*inPlace.List));
    }
    // One reader: no walk at all.
    EXPECT_EQ(ReadInParts(MakeList(), {1, 1, 0}).Figures.WalkedAhead, 0);
}

// A channel snapshot that owns its module snapshot is read in place, with all after it.
TEST_F(SnapshotListSplit, ASnapshotAPartDoesNotReadIsReadInPlaceWithTheRest) {
    const std::vector<uint8_t> bytes = MakeList(40, 3);
    const tRead inPlace = ReadInPlace(bytes);
    ASSERT_TRUE(inPlace.List) << inPlace.Error;
    const tRead parts = ReadInParts(bytes, {3, 1, 0});
    ASSERT_TRUE(parts.List) << parts.Error;
    EXPECT_EQ(parts.Figures.SnapshotsInParts, 40);
    EXPECT_EQ(parts.Figures.ReadOn, kSnapshots - 40);
    EXPECT_EQ(Shape(*parts.List), Shape(*inPlace.List));
    EXPECT_TRUE(Stored(*parts.List) == Stored(*inPlace.List));
}

// Damaged anywhere, the list read in parts fails with the error of the list read in place; the
// handles made meanwhile all go (the sanitizer's leak check sees any member kept).
TEST_F(SnapshotListSplit, ADamagedListFailsAsInPlaceWhereverTheDamageLies) {
    const std::vector<uint8_t> bytes = MakeList();
    const size_t size = bytes.size();
    // The first shared channel snapshot record (object ID, own flag clear) from At on.
    const auto channelAt = [&](size_t At) {
        static const uint8_t record[] = {0xd5, 0x00, 0x01, 0x00, 0x00};
        const auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(At), bytes.end(), std::begin(record),
                                    std::end(record));
        EXPECT_NE(it, bytes.end());
        return static_cast<size_t>(it - bytes.begin());
    };
    struct tCase {
        const char* Name;
        std::function<void(std::vector<uint8_t>&)> Damage;
    } const cases[] = {
        {"the data cut in the pool", [&](std::vector<uint8_t>& B) { B.resize(kMembers * 82 / 2); }},
        {"a pool member's value count beyond the data",
         [&](std::vector<uint8_t>& B) { tPXStream::ToLE<int32_t>(0x7FFFFFF0, B.data() + 2 + 4 + 4 + 44); }},
        {"the data cut in the first snapshots", [&](std::vector<uint8_t>& B) { B.resize(size / 20); }},
        {"the data cut in the middle", [&](std::vector<uint8_t>& B) { B.resize(size / 2 + 7); }},
        {"the data cut in the last snapshot", [&](std::vector<uint8_t>& B) { B.resize(size - 3000); }},
        {"a channel snapshot's object ID in the middle", [&](std::vector<uint8_t>& B) { B[channelAt(size / 2)] = 0xd6; }},
        {"a channel snapshot's count beyond the data near the end",
         [&](std::vector<uint8_t>& B) { tPXStream::ToLE<int32_t>(0x7FFFFFF0, B.data() + channelAt(size * 9 / 10) + 5); }},
        {"the settings after the snapshots cut", [&](std::vector<uint8_t>& B) { B.resize(size - 100); }},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> damaged = bytes;
        c.Damage(damaged);
        const tRead inPlace = ReadInPlace(damaged);
        ASSERT_FALSE(inPlace.List);
        ASSERT_FALSE(inPlace.Error.empty());
        for (const unsigned n : {2u, 3u}) {
            const tRead parts = ReadInParts(damaged, {n, 1, 0});
            EXPECT_FALSE(parts.List);
            EXPECT_EQ(parts.Error, inPlace.Error) << n << " parts";
        }
    }
}

// A list read takes its channel snapshots and pool members from the pool's blocks; freed while
// the pool keeps pages (as a load frees the running list), its blocks are what the next list
// read takes, read in place or in parts, and what that read does not take goes back at its end.
// The list is the same whichever blocks it lies in.
TEST_F(SnapshotListSplit, AListTakesTheBlocksOfTheListFreedBeforeIt) {
    const std::vector<uint8_t> bytes = MakeList(-1, 0, 3, false, 2);
    const auto blockOf = [](const void* P) {
        return reinterpret_cast<std::uintptr_t>(P) / PoolFigures().BlockSize;
    };
    struct tCase {
        const char* Name;
        unsigned Parts;   // 0: in place
    } const cases[] = {{"in place", 0}, {"two parts", 2}, {"three parts", 3}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ReleaseKeptPooledPages();
        tRead first = ReadInPlace(bytes);
        ASSERT_TRUE(first.List) << first.Error;
        const std::vector<int32_t> shape = Shape(*first.List);
        std::set<std::uintptr_t> blocks;
        for (const tModuleSnapshot* m : *first.List->Pool) {
            EXPECT_TRUE(IsPooled(m));
            blocks.insert(blockOf(m));
        }
        for (const tConsoleSnapshot* s : *first.List)
            for (const tChannelSnapshot* ch : *s) {
                EXPECT_TRUE(IsPooled(ch));
                blocks.insert(blockOf(ch));
            }
        const tPooledPagesKept kept;
        first.List.reset();
        ReturnFreedMemory();
        ASSERT_GE(PoolFigures().EmptyBlocksWithPages, blocks.size());
        const uint64_t taken = PoolFigures().BlocksTakenWithPages;
        const tRead second = c.Parts == 0 ? ReadInPlace(bytes) : ReadInParts(bytes, {c.Parts, 1, 0});
        ASSERT_TRUE(second.List) << second.Error;
        EXPECT_GT(PoolFigures().BlocksTakenWithPages, taken);
        // The pool is read first, on the list's own thread: its members take the old block.
        for (const tModuleSnapshot* m : *second.List->Pool) EXPECT_EQ(blocks.count(blockOf(m)), 1u);
        size_t inOldBlocks = 0;
        for (const tConsoleSnapshot* s : *second.List)
            for (const tChannelSnapshot* ch : *s) inOldBlocks += blocks.count(blockOf(ch));
        if (c.Parts == 0) { EXPECT_EQ(inOldBlocks, size_t(kSnapshots * kChannels)); }
        EXPECT_EQ(PoolFigures().EmptyBlocksWithPages, 0u);
        EXPECT_EQ(Shape(*second.List), shape);
        EXPECT_TRUE(Stored(*second.List) == bytes);
    }
}

// A damaged list's read leaves nothing of it in the pool: every block it filled is empty again.
TEST_F(SnapshotListSplit, ADamagedListLeavesNoBlockInUse) {
    const std::vector<uint8_t> bytes = MakeList();
    ReleaseKeptPooledPages();
    const size_t inUse = PoolFigures().BlocksInUse;
    for (const size_t cut : {bytes.size() / 20, bytes.size() / 2 + 7, bytes.size() - 3000}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(ReadInPlace(damaged).List);
        EXPECT_FALSE(ReadInParts(damaged, {3, 1, 0}).List);
        EXPECT_EQ(PoolFigures().BlocksInUse, inUse);
    }
}

// An abandoned read stops every part and raises as the read in one thread does.
TEST_F(SnapshotListSplit, AnAbandonedReadStopsEveryPart) {
    const std::vector<uint8_t> bytes = MakeList();
    const tRead one = ReadInParts(bytes, {1, 1, 0}, true);
    EXPECT_FALSE(one.List);
    EXPECT_EQ(one.Error, "Snapshot list read abandoned");
    const tRead parts = ReadInParts(bytes, {3, 1, 0}, true);
    EXPECT_FALSE(parts.List);
    EXPECT_EQ(parts.Error, one.Error);
    EXPECT_GT(parts.Figures.PartsStarted, 0);
    EXPECT_LT(parts.Figures.SnapshotsInParts, kSnapshots);
}

// No parts below three usable processors (the main thread builds the tree beside the reader),
// two above.
TEST(SnapshotListReadParts, FollowTheUsableProcessors) {
    const struct {
        unsigned Processors, Parts;
    } cases[] = {{1, 0}, {2, 0}, {3, 2}, {4, 2}, {16, 2}};
    for (const auto& c : cases) EXPECT_EQ(SnapshotListReadParts(c.Processors), c.Parts) << c.Processors;
}

} // namespace

} // namespace zx::test_SnapshotListSplitTest
