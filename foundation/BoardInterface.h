#pragma once
// The console computer's embedded board as the program reaches it: the board library "EApi_1"
// bound late at start-up, a board monitor that reads values by identifier and sets the fan,
// and the CGOS board interface. Each path has a presence flag that its callers test first; a
// path whose flag stays false is never called. Nothing here binds the board monitor or the
// CGOS interface (no vendor library is named for them), so their flags stay false unless a
// binding sets them with their entries.
#include <cstdint>
#include <functional>

namespace zx {

inline constexpr const char* EAPILibraryName = "EApi_1";

// EAPI value identifiers (temperatures in tenths of a kelvin, voltages in millivolts).
inline constexpr uint32_t EApiIdCPUTemperature = 0x20000;
inline constexpr uint32_t EApiIdBoardTemperature = 0x20001;
inline constexpr uint32_t EApiIdSupply5V = 0x21004;
inline constexpr uint32_t EApiIdSupply12V = 0x21005;
inline constexpr uint32_t EApiIdFan = 0x22000;

// Fan modes of the board monitor's fan information.
inline constexpr uint32_t bfFullSpeed = 1, bfFixedSpeed = 2, bfAutomatic = 3;

// The board monitor's fan information as far as the program reads it: the mode and the value
// (the percent of a fixed speed, else the speed read back). The monitor's further fields are
// its own.
struct tBoardFanInformation {
    uint32_t Mode = 0;
    uint32_t Value = 0;
};

// The EAPI library's entries, each null until bound.
using tEApiLibInitialize = uint32_t();
using tEApiLibUnInitialize = uint32_t();
using tEApiGPIOSetLevel = uint32_t(uint32_t Id, uint32_t Bitmask, uint32_t Level);
using tEApiBoardGetValue = uint32_t(uint32_t Id, uint32_t* Value);

struct tBoardInterface {
    // The EAPI library: present once all four entries are bound.
    tEApiLibInitialize* EApiLibInitialize = nullptr;
    tEApiLibUnInitialize* EApiLibUnInitialize = nullptr;
    tEApiGPIOSetLevel* EApiGPIOSetLevel = nullptr;
    tEApiBoardGetValue* EApiBoardGetValue = nullptr;
    bool EAPIPresent = false;

    // The board monitor; each call's status 0 means success.
    bool BoardMonitorPresent = false;
    std::function<int32_t(uint32_t Id, uint32_t& Value)> BoardGetValue;
    std::function<int32_t(uint32_t Id, tBoardFanInformation& Info)> BoardGetFanInformation;
    std::function<int32_t(uint32_t Id, const tBoardFanInformation& Info)> BoardSetFanInformation;
    std::function<void()> BoardUnInitialize;
    uint32_t Supply5VId = EApiIdSupply5V;

    // The CGOS board interface: temperatures in degrees, supplies in volts.
    bool CGOSInstalled = false;
    std::function<float()> CGOSCPUTemperature, CGOSBoardTemperature, CGOSSupply5V, CGOSSupply12V;
    std::function<int32_t()> CGOSFanSpeed;
    // -1 automatic, 101 full speed.
    std::function<void(int32_t)> CGOSSetFan;
    // Non-zero in automatic mode.
    std::function<int32_t()> CGOSFanAutomatic;
    // (0, all bits set) switches the output lines on, (0, 0) off again.
    std::function<void(int32_t, int32_t)> CGOSOutput;
    std::function<void()> CGOSUnInitialize;
};
tBoardInterface& BoardInterface();

// Start-up: loads "EApi_1" from the program folder once per run and binds its four entries in
// order, stopping at the first that is missing; with all four bound the EAPI is present and
// initialised. A missing library or entry is not reported.
void LoadEAPILibrary();
// Shut-down: each present path's uninitialise entry.
void CloseBoardInterface();

// Board monitor readings; 0 when the monitor's call fails.
float BoardCPUTemperature();
float BoardTemperature();
float BoardSupply5V();
float BoardSupply12V();
int32_t BoardFanSpeed();
// The mode's low byte; 255 when the call fails.
uint8_t BoardFanMode();
// Below 0 automatic, above 100 full speed, else that percent; false when the fan information
// cannot be read or written.
bool BoardSetFan(int32_t Percent);
// 3 (automatic) when the CGOS fan-mode query answers non-zero, else 1.
uint8_t CGOSFanMode();
// Whether a board interface that reads the computer's supplies is present.
inline bool BoardReadingsPresent() { return BoardInterface().CGOSInstalled || BoardInterface().BoardMonitorPresent; }

} // namespace zx
