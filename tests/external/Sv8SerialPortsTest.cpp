// The serial-port settings file beside the program: ports, the console slot and the defaults
// a missing file or key gives.
#include <gtest/gtest.h>

#include <fstream>

#include "external/Sv8SerialPorts.h"
#include "tests/external/ExternalTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_Sv8SerialPortsTest {

namespace {

using externaltest::tStandIns;

TEST(Sv8SerialPorts, ReadFromTheFileBesideTheProgram) {
    const struct {
        const char* Name;
        const char* File;   // null: no file
        int32_t Engine, Switcher, VIDOD, Slot;
    } cases[] = {
        {"no file", nullptr, -1, -1, -1, 0},
        {"all given", "[SerialPorts]\r\nEngineCOMPort=3\r\nSwitcherCOMPort=4\r\nVIDODSwitcherCOMPort=7\r\n"
                      "[Location]\r\nSlot=B\r\n", 3, 4, 7, 1},
        {"lower-case a", "[Location]\r\nSlot=a\r\n", -1, -1, -1, 0},
        {"lower-case b", "[Location]\r\nSlot=b\r\n", -1, -1, -1, 1},
        {"any other letter", "[Location]\r\nSlot=C\r\n", -1, -1, -1, 1},
        {"a port that is no number", "[SerialPorts]\r\nEngineCOMPort=COM3\r\nSwitcherCOMPort=$10\r\n", -1, 16, -1, 0},
        {"one port only", "[SerialPorts]\r\nSwitcherCOMPort=12\r\n", -1, 12, -1, 0},
        {"keys in the wrong section", "[Location]\r\nEngineCOMPort=3\r\n[SerialPorts]\r\nSlot=B\r\n", -1, -1, -1, 0},
    };
    for (const auto& c : cases) {
        tStandIns folder;
        if (c.File) std::ofstream(folder.Folder + "Sv8Serial.ini", std::ios::binary) << c.File;
        ReadSv8SerialPorts();
        const tSv8SerialPorts& s = Sv8SerialPorts();
        EXPECT_EQ(s.SettingsFileName, folder.Folder + "Sv8Serial.ini") << c.Name;
        EXPECT_EQ(s.EngineCOMPort, c.Engine) << c.Name;
        EXPECT_EQ(s.SwitcherCOMPort, c.Switcher) << c.Name;
        EXPECT_EQ(s.VIDODSwitcherCOMPort, c.VIDOD) << c.Name;
        EXPECT_EQ(s.ConsoleSlot, c.Slot) << c.Name;
    }
}

// Read once: a file written later changes nothing.
TEST(Sv8SerialPorts, SetOnceAtFirstUse) {
    tStandIns folder;
    EXPECT_EQ(Sv8SerialPorts().ConsoleSlot, 0);
    std::ofstream(folder.Folder + "Sv8Serial.ini", std::ios::binary) << "[Location]\r\nSlot=B\r\n";
    EXPECT_EQ(Sv8SerialPorts().ConsoleSlot, 0);
}

} // namespace

} // namespace zx::test_Sv8SerialPortsTest
