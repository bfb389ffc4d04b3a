// Setting the computer's clock: impossible times are refused before the clock is touched, and
// tests replace the setter so that nothing sets the real clock.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/SysTime.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SysTimeTest {

namespace {

TEST(SysTime, OnlyTimesThatExistAreValid) {
    const struct {
        TLocalTime Time;
        bool Valid;
    } cases[] = {
        {{2024, 2, 29, 12, 0, 0, 0}, true},    {{2023, 2, 29, 12, 0, 0, 0}, false},
        {{2100, 2, 29, 12, 0, 0, 0}, false},   {{2000, 2, 29, 12, 0, 0, 0}, true},
        {{2024, 4, 31, 12, 0, 0, 0}, false},   {{2024, 12, 31, 23, 59, 59, 0}, true},
        {{2024, 13, 1, 0, 0, 0, 0}, false},    {{2024, 0, 1, 0, 0, 0, 0}, false},
        {{2024, 1, 0, 0, 0, 0, 0}, false},     {{2024, 1, 1, 24, 0, 0, 0}, false},
        {{2024, 1, 1, 0, 60, 0, 0}, false},    {{2024, 1, 1, 0, 0, 60, 0}, false},
        {{1969, 12, 31, 0, 0, 0, 0}, false},   {{2024, 1, 1, -1, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const TLocalTime& t = c.Time;
        EXPECT_EQ(IsValidLocalTime(t), c.Valid) << t.Year << "-" << t.Month << "-" << t.Day << " " << t.Hour << ":"
                                                << t.Minute << ":" << t.Second;
    }
}

TEST(SysTime, AnImpossibleTimeIsRefusedWithoutTouchingTheClock) {
    // The system's setter itself: it answers before it would set anything.
    EXPECT_EQ(SetLocalTime({2023, 2, 30, 10, 0, 0, 0}), EINVAL);
    EXPECT_EQ(SetLocalTime({2023, 1, 1, 25, 0, 0, 0}), EINVAL);
}

TEST(SysTime, AReplacedSetterGetsTheTimeAndIsPutBack) {
    std::vector<TLocalTime> set;
    TSetLocalTimeProc old = SetSetLocalTimeProc([&](const TLocalTime& t) {
        set.push_back(t);
        return EPERM;
    });
    EXPECT_EQ(SetLocalTime({2024, 5, 6, 7, 8, 9, 0}), EPERM);
    SetSetLocalTimeProc(old);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].Day, 6);
    EXPECT_EQ(set[0].Second, 9);
    EXPECT_EQ(SetLocalTime({2023, 2, 30, 10, 0, 0, 0}), EINVAL);
    EXPECT_EQ(set.size(), 1u);
}

} // namespace

}  // namespace zx::test_SysTimeTest
