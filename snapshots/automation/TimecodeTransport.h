#pragma once
// Timecode and transport settings: the timecode source, the frame rate, the timecode and
// machine-control outputs and the machines taken off-line, kept in the console record and
// applied to the local I/O board; changed through the commands of section 1300.
#include <cstdint>

#include "foundation/Listeners.h"

namespace zx {

inline constexpr uint16_t TimecodeCommandSection = 1300;

// Items of section 1300.
inline constexpr uint16_t ttSendMachineControl = 1;
inline constexpr uint16_t ttTimecodeSource = 2;
inline constexpr uint16_t ttFrameRate = 3;
inline constexpr uint16_t ttSendTimecode = 4;
inline constexpr uint16_t ttMachineOffline = 5;
inline constexpr uint16_t ttMachineOfflineLinks = 6;
inline constexpr uint16_t ttAllMachinesOffline = 7;

// Outputs and machines (bit numbers).
inline constexpr uint8_t tmMirrored = 0;
inline constexpr uint8_t tmSMPTE = 2, tmMIDI = 3, tm9pin = 4, tm9pinEavesdrop = 5;

struct tTimecodeGlobals {
    // The machines off-line (bit per machine); not stored.
    uint8_t OffLineMachines = 0;
    // The frame rate index the board reports; 0 none.
    uint8_t ReceivedFrameRateIndex = 0;
};
tTimecodeGlobals& TimecodeGlobals();
void ResetTimecodeGlobals();

// Frames per second of a frame rate index 1..6 for the quarter-frame arithmetic (24, 25, 30,
// 30, 30, 30); 0 outside.
int32_t FramesPerSecondOf(uint8_t FrameRateIndex);

void ApplyFrameRate();
void ApplyTimecodeSource();
void ApplyTimecodeControlLines();
// At the start of a console session: the lines, the source, then the frame rate command.
void ApplyTimecodeSettings();
// At the close of a console session: the machine-control lines off.
void TimecodeOptionsOff();

// Told after every settings command (items 1..7), so that an open panel shows the settings.
tListenerList<>& TimecodeSettingsChanged();

// Registers items 1..7 of section 1300 (once).
void RegisterTimecodeTransportCommands();

} // namespace zx
