#pragma once
// Conforming every port to the hardware ("Conform All Ports", and with "Single Console" a
// remap of the loops for this console's pair) in timed stages, one per second, so that the
// hardware and the other engines can answer between them; and the remap of every Optocore
// device. Every change is an audio I/O command.
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Listeners.h"

namespace zx {

class TTimer;

inline constexpr const char* ConformAllConfirmText = "This may affect routing for all connected devices.\r\nContinue?";
inline constexpr const char* SingleConsoleConfirmText =
    "This may affect routing for all connected devices\r\nand will cause a short gap in audio.\r\nContinue?";
inline constexpr const char* RemapAllOptocoreConfirmText =
    "This may affect all connected Optocore devices and will cause a short gap in audio.\r\nContinue?";
inline constexpr const char* ConformPleaseWaitText =
    "Conforming All Ports\r\nPlease wait while the hardware is checked and conformed";
inline constexpr int32_t ConformLastStage = 10;

struct tConformState {
    std::bitset<64> RacksAdded;   // racks a conform-all added
    int32_t ConformAllStage = 0;
    bool ConformAllRunning = false;
    bool ConformOptocoreActive = false;    // "Remap All Optocore" asked or running
    bool ConformRemapAllActive = false;    // "Single Console" asked or running
    bool DontClearConformActive = false;   // a confirmed remap runs
    std::string OptocoreCheckLimitsMessage;
    // The option that lets a conform add the further Optocore device kinds.
    bool ExtendedOptocoreDevices = false;
    std::unique_ptr<TTimer> ConformTimer;   // 1000 ms, fires ConformTimerEvent
    // A conform-all started (true) or ended (false): the panel shows or closes its
    // please-wait notice and releases "Conform All Ports".
    tListenerList<bool> ConformAllChanged{"ConformAll.ConformAllChanged"};
};
tConformState& ConformState();

// The rack kind a box's reported hardware kind stands for (Port tells a R47-Opto device);
// 0 when the kind stays as it is.
uint8_t KindOfHardware(uint16_t HardwareKind, uint8_t Port);

// "Conform All Ports" or "Single Console" was pressed: the confirmation to ask.
std::string RequestConformAll(bool SingleConsole);
// The answer: yes starts the conform-all, no clears the single-console state.
void ConformRemapAllConfirm(bool Confirmed);
// "Remap All Optocore" was pressed: the confirmation to ask; its answer.
std::string RequestRemapAllOptocore();
void ConformOptocoreConfirm(bool Confirmed);

void AutoConformAll();
void ConformTimerEvent();
// One rack: its KPX port kind, its cards or its remote device, then its card order.
void AutoConformRack(int32_t nRack);
// The kind of a rack on a KPX port follows the box when it switches between Dante and Dante64.
void AutoConformKPX(int32_t nRack);
// A rack of a remote I/O device (kinds 10, 51, 79): the session's device on its port takes the
// kind, version and socket types of the device discovered there, each socket changed by
// command; on a loop the rack's input cards stay enabled from the left.
void ConformRemoteDevice(int32_t aRack);
// Every socket module of the rack takes its meter off and on again.
void ReprogramSocketMeters(int32_t nRack);
// The halves of a two-part box on a loop match what the box reports.
void CheckKPXBoxPorts(int32_t nRack, uint8_t Port);
// The loops carry every rack (else OptocoreCheckLimitsMessage says why) and no loop is locked.
// LimitsOK, when given, hears whether the loops carry every rack.
bool CheckRemapOptocoreEnabled(bool* LimitsOK = nullptr);

} // namespace zx
