/*
 * Holds the one shared table of board entry points and presence flags and turns raw readings into
 * degrees and volts. LoadEAPILibrary fills the EAPI part once, while the readings and fan calls go
 * through the board monitor's callbacks. CloseBoardInterface ends each path that is present.
 */
#include "foundation/BoardInterface.h"

#include <memory>

#include "platform/SharedLibraries.h"
#include "platform/UnitState.h"

namespace zx {

namespace {

tBoardInterface FBoard;
// The loaded EAPI library, kept for the whole run.
std::unique_ptr<TSharedLibrary> FEAPILibrary;
bool FEAPITried = false;

// The table is emptied before the library is released, because its pointers lead into the
// library's code.
void ResetBoardInterface() {
    FBoard = {};
    FEAPILibrary.reset();
    FEAPITried = false;
}

[[maybe_unused]] const bool BoardInterfaceResetRegistered = RegisterUnitReset("BoardInterface", &ResetBoardInterface);

// Divides first, then subtracts: a raw 3231 with 10 and 273.15 gives 49.95 degrees. An unbound
// callback also gives 0, so 0 may mean no reading.
float BoardValue(uint32_t Id, double Scale, double Offset) {
    const tBoardInterface& b = FBoard;
    uint32_t raw = 0;
    if (!b.BoardGetValue || b.BoardGetValue(Id, raw) != 0) return 0;
    return static_cast<float>(raw / Scale - Offset);
}

float Celsius(uint32_t Id) { return BoardValue(Id, 10.0, 273.15); }
float Volts(uint32_t Id) { return BoardValue(Id, 1000.0, 0.0); }

bool FanInformation(tBoardFanInformation& Info) {
    return FBoard.BoardGetFanInformation && FBoard.BoardGetFanInformation(EApiIdFan, Info) == 0;
}

} // namespace

tBoardInterface& BoardInterface() { return FBoard; }

void LoadEAPILibrary() {
    if (FEAPITried) return;
    // Set before the attempt, so a failed load is not repeated.
    FEAPITried = true;
    FEAPILibrary = TSharedLibrary::Open(SharedLibraryFileName(EAPILibraryName));
    if (!FEAPILibrary) return;
    tBoardInterface& b = FBoard;
    const TSharedLibrary& lib = *FEAPILibrary;
    // The names carry the 32-bit stdcall form, where the number after @ is the size of the
    // arguments in bytes. A missing entry leaves the earlier ones bound but EAPIPresent false, so
    // callers must test the flag, not the pointers.
    if (!(b.EApiLibInitialize = lib.Bind<tEApiLibInitialize>("_EApiLibInitialize@0"))) return;
    if (!(b.EApiLibUnInitialize = lib.Bind<tEApiLibUnInitialize>("_EApiLibUnInitialize@0"))) return;
    if (!(b.EApiGPIOSetLevel = lib.Bind<tEApiGPIOSetLevel>("_EApiGPIOSetLevel@12"))) return;
    if (!(b.EApiBoardGetValue = lib.Bind<tEApiBoardGetValue>("_EApiBoardGetValue@8"))) return;
    b.EAPIPresent = true;
    // The EAPI expects its initialisation before any other call; its uninitialisation ends the run.
    b.EApiLibInitialize();
}

void CloseBoardInterface() {
    tBoardInterface& b = FBoard;
    // Clearing each flag after its call makes a second close do nothing.
    if (b.EAPIPresent && b.EApiLibUnInitialize) b.EApiLibUnInitialize();
    b.EAPIPresent = false;
    if (b.BoardMonitorPresent && b.BoardUnInitialize) b.BoardUnInitialize();
    b.BoardMonitorPresent = false;
    if (b.CGOSInstalled && b.CGOSUnInitialize) b.CGOSUnInitialize();
    b.CGOSInstalled = false;
}

float BoardCPUTemperature() { return Celsius(EApiIdCPUTemperature); }
float BoardTemperature() { return Celsius(EApiIdBoardTemperature); }
float BoardSupply5V() { return Volts(FBoard.Supply5VId); }
float BoardSupply12V() { return Volts(EApiIdSupply12V); }

int32_t BoardFanSpeed() {
    tBoardFanInformation info;
    return FanInformation(info) ? static_cast<int32_t>(info.Value) : 0;
}

uint8_t BoardFanMode() {
    tBoardFanInformation info;
    return FanInformation(info) ? static_cast<uint8_t>(info.Mode & 0xFF) : 255;
}

bool BoardSetFan(int32_t Percent) {
    tBoardFanInformation info;
    // Read first so that automatic and full speed send back the present Value; 100 is still a
    // fixed speed, 101 is full.
    if (!FanInformation(info)) return false;
    if (Percent < 0) {
        info.Mode = bfAutomatic;
    } else if (Percent > 100) {
        info.Mode = bfFullSpeed;
    } else {
        info.Mode = bfFixedSpeed;
        info.Value = static_cast<uint32_t>(Percent);
    }
    return FBoard.BoardSetFanInformation && FBoard.BoardSetFanInformation(EApiIdFan, info) == 0;
}

uint8_t CGOSFanMode() { return FBoard.CGOSFanAutomatic && FBoard.CGOSFanAutomatic() != 0 ? 3 : 1; }

} // namespace zx
