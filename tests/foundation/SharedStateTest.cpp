#include <gtest/gtest.h>

#include "foundation/SharedState.h"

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
