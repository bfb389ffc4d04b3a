// The budget of one drain turn: it grants its count of items and no more, and nothing once its
// time has passed, whichever comes first.
#include <gtest/gtest.h>

#include "platform/DrainBudget.h"
#include "platform/SysTime.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DrainBudgetTest {

namespace {

TEST(DrainBudget, TheCountOrTheTimeEndsTheTurn) {
    tDrainBudget three(3, 60000);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(three.Take()) << i;
    EXPECT_FALSE(three.Take());
    EXPECT_FALSE(three.Take());

    tDrainBudget none(0, 60000);
    EXPECT_FALSE(none.Take());

    // The time is measured from the turn's start, before its first item.
    tDrainBudget brief(1000, 20);
    EXPECT_TRUE(brief.Take());
    SleepMs(30);
    EXPECT_FALSE(brief.Take());
    EXPECT_FALSE(tDrainBudget(1000, 0).Take());
}

} // namespace

} // namespace zx::test_DrainBudgetTest
