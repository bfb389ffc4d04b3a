#pragma once
// The system status model: the console's health items, each at a level from 0 (not monitored)
// to 4, for this console and for every networked console. Items 1-28 are raw with a stored
// level; items 29-35 are combined from raw items. A higher level is worse.
#include <array>
#include <cstdint>
#include <string>

namespace zx {

inline constexpr int32_t SystemStatusRawItems = 28;
inline constexpr int32_t SystemStatusItems = 35;
// The rows of the status panel and of the remote-control interface.
inline constexpr int32_t StatusShownRows = 18;
// The page of the diagnostics form an item's light opens; NoStatusPage: none.
inline constexpr int32_t NoStatusPage = -1;

// Levels (one byte per item).
inline constexpr uint8_t ssNotMonitored = 0;
inline constexpr uint8_t ssOK = 1;
inline constexpr uint8_t ssError = 2;
inline constexpr uint8_t ssLow = 3;
inline constexpr uint8_t ssAlarm = 4;

// The items (SystemStatusItem) by number.
enum tSystemStatusItem : uint8_t {
    siDiskSpace = 1, siSystemMemory, siPowerSupply, siEngineSupply, siEngineRun, siEngineTemp,
    siLocalIOSupply, siLocalIORun, siMadiDevices, siOptoDevices, siOptoLoop1, siOptoLoop2,
    siSurfacesRun, siSurfacesTemp, siTimecode, siEthernet, siWavesIO, siWavesAudio, siSoftware,
    siKpxCards, siWavesNetwork, siCpuSupply, siCpuTemp, siEngineStart, siKlang, siSwitcherRun,
    siSwitcherTemp, siFourier,
    siPowerSupplies, siComputer, siAudioEngine, siLocalIO, siSurfaces, siCpu, siSwitcher
};

struct tSystemStatusState {
    // Two local sources per item: byte i-1 of a row holds item i; the worse report shows.
    std::array<std::array<uint8_t, SystemStatusRawItems>, 2> Local{};
    // The status panel's rows, in order, and the index of the last one (-1: none).
    std::array<uint8_t, StatusShownRows> StatusShown{};
    int32_t LastStatusShown = -1;
    // The console's power-supply panel flag: its lights leave the panel. Nothing in this
    // program sets it.
    bool PSUPanel = false;
};
tSystemStatusState& SystemStatusState();
void ResetSystemStatus();

// Item 1-35: its name on the panel ("" outside) and the diagnostics page its light opens.
std::string SystemStatusItemName(int32_t Item);
int32_t SystemStatusItemPage(int32_t Item);

// One local source's report of raw item 1-28 (row 0 or 1); anything outside is ignored and
// levels above 4 count as 4.
void SetLocalSystemStatus(int32_t Row, int32_t Item, uint8_t Level);

// Reports what the program itself keeps on row 0: whether the surfaces' links and the local
// I/O board's link are up (1) or down (2); an item without a link stays unmonitored. The
// other items have no monitor in this program and stay 0.
void UpdateLocalSystemStatus();

// Console 0 is this console, console n the peer n-1 of the console network. Items, rows or
// consoles that are not there read 0.
uint8_t RawSystemStatus(int32_t Item, int32_t Console);
uint8_t SystemStatusValue(int32_t Item, int32_t Console);
// The worst local raw byte over both rows (the composites never reach it).
uint8_t SystemStatusWorst();

// Appends an item to the panel's rows; a row past the last one the list holds is refused
// (false).
bool AddStatusRow(uint8_t Item);
// The panel's row selection for this console, made once: a list already filled is kept.
void FillStatusShown();

} // namespace zx
