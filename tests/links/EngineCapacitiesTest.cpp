// The engine's input and buss counts by console type and bus mode.
#include <gtest/gtest.h>

#include "foundation/Channel.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EngineCapacitiesTest {

using namespace zx;

namespace {

TEST(EngineCapacities, InputsAndBussesByModelAndBusMode) {
    const struct {
        uint8_t Type, BusMode;
        int32_t Inputs, Busses;
    } cases[] = {
        {26, 0, 512, 256}, {26, 8, 512, 256}, {16, 3, 192, 72}, {18, 8, 192, 72}, {21, 4, 258, 256},
        {23, 1, 258, 256}, {27, 0, 258, 256}, {22, 8, 228, 96}, {22, 3, 128, 256}, {14, 0, 256, 64},
        {14, 4, 256, 64},  {19, 1, 256, 128}, {17, 2, 170, 192}, {20, 5, 170, 128}, {15, 6, 114, 192},
        {22, 7, 84, 256},  {22, 9, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BusModeInputCount(c.Type, c.BusMode), c.Inputs) << int(c.Type) << " " << int(c.BusMode);
        EXPECT_EQ(BusModeBussCount(c.Type, c.BusMode), c.Busses) << int(c.Type) << " " << int(c.BusMode);
    }
}

} // namespace

}  // namespace zx::test_EngineCapacitiesTest
