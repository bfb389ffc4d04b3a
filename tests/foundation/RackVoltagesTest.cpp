// The supply voltages of racks and cards, per device port.
#include <gtest/gtest.h>

#include "foundation/IOServices.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_RackVoltagesTest {

namespace {

TEST(RackVoltages, ReadingsByPortSupplyAndRail) {
    tRackVoltages v;
    EXPECT_EQ(v.GetVoltage(3, 1, 0, 5), 0.0f);   // never mentioned: 0, and now listed
    ASSERT_EQ(v.VoltageData().size(), 1u);
    const uint8_t bytes[8] = {50, 51, 70, 71, 152, 150, 149, 151};
    v.UpdateVoltages(2, 4, bytes);
    EXPECT_FLOAT_EQ(v.GetVoltage(2, 4, 0, 15), 15.2f);
    EXPECT_FLOAT_EQ(v.GetVoltage(2, 4, 1, 7), 7.1f);
    EXPECT_FLOAT_EQ(v.GetVoltage(2, 4, 0, -15), 14.9f);
    EXPECT_EQ(v.GetVoltage(2, 4, 2, 5), 0.0f);
    EXPECT_EQ(v.GetVoltage(2, 4, 0, 12), 0.0f);
    v.UpdateVoltage(5, 0, 1, -15, 0x197);   // the low byte: 151 at index 7
    EXPECT_EQ(v.VoltageData().back().Voltages[7], 151);
    v.UpdateVoltage(5, 0, 0, 9, 80);        // no such rail: nothing
    EXPECT_EQ(v.VoltageData().back().Voltages, (tRackVoltageArray{0, 0, 0, 0, 0, 0, 0, 151}));
    v.ClearVoltages(2, 4);
    EXPECT_EQ(v.GetVoltage(2, 4, 0, 15), 0.0f);
    // First mentions keep their order; nothing is removed.
    ASSERT_EQ(v.VoltageData().size(), 3u);
    EXPECT_EQ(v.VoltageData()[0].PortType, 3);
    EXPECT_EQ(v.VoltageData()[1].PortType, 2);
    EXPECT_EQ(v.VoltageData()[2].PortType, 5);
}

} // namespace

}  // namespace zx::test_RackVoltagesTest
