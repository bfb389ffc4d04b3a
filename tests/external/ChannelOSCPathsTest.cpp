// The channel data OSC paths from the module type names, what is stored for them with the
// bridge, and the console OSC writer's call as the program is wired.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "snapshots/BridgeCalls.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelOSCPathsTest {

namespace {

using externaltest::tStandIns;

TEST(ChannelOSCPath, LowerCaseNameWithBlanksAsUnderscores) {
    WireProgram();
    const struct {
        uint8_t ModuleType, Variant;
        const char* Path;
    } cases[] = {
        {1, 0, "/channel/input/data"},
        {1, 1, "/channel/mono_input/data"},
        {2, 0, "/channel/aux_send/data"},
        {5, 0, "/channel/dyn_1/data"},
        {5, 1, "/channel/dyn_2/data"},
        {11, 0, "/channel/busstrim/data"},
        {14, 1, "/channel/output_routing/data"},
        {15, 0, "/channel/graphic_eq/data"},
        // No definition without a console's run time, and none at all for an unknown type.
        {3, 0, ""},
        {200, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelOSCPath(c.ModuleType, c.Variant), c.Path) << int(c.ModuleType) << "/" << int(c.Variant);
}

TEST(ChannelOSCPath, RegisteringStoresNothingWhileChannelDataIsOff) {
    WireProgram();
    tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    ASSERT_TRUE(CueRelayPresent());
    RegisterChannelOSCPaths();
    EXPECT_EQ(standins.Calls("CueRelay"), "");
}

// Types 1 to 15 under 4071/T, section 211, OSC, with no receive text; type 3 has no name here
// and is skipped; the second dynamics variant under byte 1; then the console's two lists.
TEST(ChannelOSCPath, StoredPathsWithTheirAddresses) {
    WireProgram();
    tStandIns standins;
    standins.Put("CueRelay", "1.0.0.2232");
    CheckCueRelayPresent();
    StoreChannelOSCPaths();
    EXPECT_EQ(standins.Calls("CueRelay"),
              "StoreBridgeCommand 01 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/input/data\" \"\"\n"
              "StoreBridgeCommand 02 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/aux_send/data\" \"\"\n"
              "StoreBridgeCommand 04 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/eq/data\" \"\"\n"
              "StoreBridgeCommand 05 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/dyn_1/data\" \"\"\n"
              "StoreBridgeCommand 05 00 01 e7 0f 211 0 0 0 0 0 0 0 \"/channel/dyn_2/data\" \"\"\n"
              "StoreBridgeCommand 06 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/matrix_send/data\" \"\"\n"
              "StoreBridgeCommand 07 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/input_filters/data\" \"\"\n"
              "StoreBridgeCommand 08 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/insert/data\" \"\"\n"
              "StoreBridgeCommand 09 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/delay/data\" \"\"\n"
              "StoreBridgeCommand 0a 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/automation/data\" \"\"\n"
              "StoreBridgeCommand 0b 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/busstrim/data\" \"\"\n"
              "StoreBridgeCommand 0c 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/fader/data\" \"\"\n"
              "StoreBridgeCommand 0d 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/panner/data\" \"\"\n"
              "StoreBridgeCommand 0e 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/output_routing/data\" \"\"\n"
              "StoreBridgeCommand 0f 00 00 e7 0f 211 0 0 0 0 0 0 0 \"/channel/graphic_eq/data\" \"\"\n"
              "StoreBridgeCommand 2c 01 00 e7 0f 211 0 0 0 0 0 0 0 \"/console/channel_types\" \"\"\n"
              "StoreBridgeCommand 2d 01 00 e7 0f 211 0 0 0 0 0 0 0 \"/layout/banks\" \"\"\n");
}

// The writer hands the bridge the record's five bytes, the section, the index, the type tags
// with their length and the argument block as it is.
TEST(ConsoleOSCWriter, PassesTheTaggedBlockToTheBridge) {
    WireProgram();
    const std::vector<uint8_t> block = Hex("00 00 00 02  00 00 00 07  ff ff ff ff  53 31 00 00");
    const struct {
        uint16_t Section, SubID;
        const char* Tags;
        const char* Expected;
    } cases[] = {
        {1800, 4, "iiis",
         "WriteOSCCommandFromConsole 04 00 00 08 07 1800 0 \"iiis\" 4 00000002" "00000007" "ffffffff" "53310000\n"},
        {208, 300, "iiiis",
         "WriteOSCCommandFromConsole 2c 01 00 d0 00 208 0 \"iiiis\" 5 00000002" "00000007" "ffffffff" "53310000\n"},
    };
    for (const auto& c : cases) {
        tStandIns standins;
        standins.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        BridgeCalls().WriteConsoleOSCCommand(BridgeControlRecord(c.Section, c.SubID), c.Section, 0, c.Tags, block);
        EXPECT_EQ(standins.Calls("CueRelay"), c.Expected) << c.Tags;
    }
}

} // namespace

} // namespace zx::test_ChannelOSCPathsTest
