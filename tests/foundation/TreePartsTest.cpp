// A pass over the channels cut into parts side by side: where the cuts fall, how many parts a
// pass takes, and that every part runs once with the first part's fault raised.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/TreeParts.h"

namespace zx::test_TreePartsTest {

// Items' weights as Ends, and where the parts (By: how many) or the rounds (By: a round's most
// weight) start.
struct tCutCase {
    std::vector<size_t> Ends;
    size_t By;
    std::vector<size_t> Starts;
};

TEST(TreeParts, CutsFallWhereTheWeightBeforeReachesEachShare) {
    const std::vector<tCutCase> cases = {
        {{5, 10, 15, 20, 25, 30}, 3, {0, 2, 4, 6}},
        {{5, 10, 15, 20, 25, 30}, 1, {0, 6}},
        // One heavy channel: the parts before it are empty, none is cut inside it.
        {{1, 2, 100, 101}, 3, {0, 2, 2, 4}},
        {{100}, 3, {0, 0, 0, 1}},
        {{}, 3, {0, 0, 0, 0}},
        // A channel without controllers goes with the one before it.
        {{0, 0, 0}, 2, {0, 3, 3}},
        {{0, 4, 4, 8}, 2, {0, 3, 4}},
        // More parts than channels.
        {{3, 6}, 5, {0, 0, 0, 1, 1, 2}},
    };
    for (const tCutCase& c : cases) {
        const std::vector<size_t> starts = CutByWeight(c.Ends, static_cast<unsigned>(c.By));
        EXPECT_EQ(starts, c.Starts) << "parts " << c.By << ", channels " << c.Ends.size();
    }
}

// Cut within a round, the items [From, To) are cut as they would be alone.
TEST(TreeParts, ARoundsItemsAreCutAsTheyWouldBeAlone) {
    struct tCase {
        size_t From, To;
        unsigned Parts;
        std::vector<size_t> Starts;
    };
    const std::vector<size_t> ends = {5, 10, 15, 20, 25, 30, 31, 131};
    const std::vector<tCase> cases = {
        {0, 6, 3, {0, 2, 4, 6}},
        {2, 6, 2, {2, 4, 6}},
        // A light item and a heavy one: the heavy one is a part of its own.
        {6, 8, 2, {6, 7, 8}},
        {3, 3, 2, {3, 3, 3}},
        {7, 8, 3, {7, 7, 7, 8}},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(CutByWeight(ends, c.Parts, c.From, c.To), c.Starts) << "items " << c.From << ".." << c.To;
}

TEST(TreeParts, RoundsEndBeforeTheItemThatWouldTakeThemOverTheirWeight) {
    const std::vector<tCutCase> cases = {
        {{5, 10, 15, 20, 25, 30}, 10, {0, 2, 4, 6}},
        {{5, 10, 15, 20, 25, 30}, 1000, {0, 6}},
        // A heavy item is a round of its own.
        {{1, 2, 100, 101}, 10, {0, 2, 3, 4}},
        // Items without weight go with the round before them.
        {{0, 0, 0}, 1, {0, 3}},
        {{4, 4, 4, 8}, 4, {0, 3, 4}},
        // A weight of 0 is taken as 1.
        {{1, 2, 3}, 0, {0, 1, 2, 3}},
        {{}, 10, {0}},
    };
    for (const tCutCase& c : cases)
        EXPECT_EQ(RoundsByWeight(c.Ends, c.By), c.Starts) << "weight " << c.By << ", items " << c.Ends.size();
}

TEST(TreeParts, APassTakesUpToThreePartsWhenTheTreeAndTheProcessorsMakeItWorthIt) {
    EXPECT_EQ(TreePassParts(999, 1000, 8), 1u);
    EXPECT_EQ(TreePassParts(1000, 1000, 1), 1u);
    EXPECT_EQ(TreePassParts(1000, 1000, 2), 2u);
    EXPECT_EQ(TreePassParts(1000, 1000, 3), 3u);
    EXPECT_EQ(TreePassParts(5000000, 1000, 15), 3u);
}

TEST(TreeParts, APassMayAskForMorePartsUpToTheProcessors) {
    struct tCase {
        size_t Work;
        unsigned Processors, MaxParts, Parts;
    };
    const tCase cases[] = {
        {5000000, 15, 6, 6}, {5000000, 4, 6, 4}, {5000000, 1, 6, 1}, {999, 15, 6, 1}, {5000000, 15, 2, 2}, {5000000, 15, 0, 1},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(TreePassParts(c.Work, 1000, c.Processors, c.MaxParts), c.Parts)
            << c.Work << " items, " << c.Processors << " processors, at most " << c.MaxParts;
}

TEST(TreeParts, EveryPartRunsOnceAndTheFirstPartsFaultIsRaisedAfterAllAreDone) {
    std::vector<std::atomic<int>> runs(5);
    std::vector<std::thread::id> on(5);
    RunTreeParts(5, [&](unsigned p) {
        ++runs[p];
        on[p] = std::this_thread::get_id();
    });
    for (unsigned p = 0; p < 5; ++p) EXPECT_EQ(runs[p].load(), 1) << p;
    EXPECT_EQ(on[0], std::this_thread::get_id());
    EXPECT_NE(on[1], std::this_thread::get_id());

    // Parts 1 and 3 fail: the pass in place would have met part 1's fault first.
    for (auto& r : runs) r = 0;
    try {
        RunTreeParts(5, [&](unsigned p) {
            ++runs[p];
            if (p == 3) throw std::runtime_error("fault in part 3");
            if (p == 1) throw std::runtime_error("fault in part 1");
        });
        ADD_FAILURE() << "no fault raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "fault in part 1");
    }
    for (unsigned p = 0; p < 5; ++p) EXPECT_EQ(runs[p].load(), 1) << p;

    // One part: on this thread, its fault as it is.
    std::thread::id single;
    EXPECT_THROW(RunTreeParts(1,
                              [&](unsigned) {
                                  single = std::this_thread::get_id();
                                  throw std::out_of_range("alone");
                              }),
                 std::out_of_range);
    EXPECT_EQ(single, std::this_thread::get_id());
}

} // namespace zx::test_TreePartsTest
