#include <gtest/gtest.h>

#include "foundation/SharedState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SharedStateTest {

using namespace zx;

TEST(SharedState, ResetRestoresStartValues) {
    Shared().ProgramBuild = 2211;
    Shared().DetailedLog = true;
    Shared().ConsoleTickCounter = 55;
    ResetShared();
    EXPECT_EQ(Shared().ProgramBuild, 0);
    EXPECT_FALSE(Shared().DetailedLog);
    EXPECT_EQ(Shared().ConsoleTickCounter.load(), 0u);
}

}  // namespace zx::test_SharedStateTest
