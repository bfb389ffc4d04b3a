#pragma once
// The serial-port settings of the largest second-family console, read once from
// "Sv8Serial.ini" beside the program. Only the console slot is used (by the diagnostics
// report); the port numbers are kept as read.
#include <cstdint>
#include <string>

namespace zx {

inline constexpr const char* Sv8SerialFileName = "Sv8Serial.ini";

struct tSv8SerialPorts {
    std::string SettingsFileName;
    int32_t EngineCOMPort = -1;        // -1 when the file does not give it
    int32_t SwitcherCOMPort = -1;
    int32_t VIDODSwitcherCOMPort = -1;
    int32_t ConsoleSlot = 0;           // 0 for slot "A", 1 for any other slot letter
};

// The settings, read from the file on first use; a missing file gives the defaults.
const tSv8SerialPorts& Sv8SerialPorts();
// Reads the file again (start-up, and tests that put a file in place).
void ReadSv8SerialPorts();

} // namespace zx
