#pragma once
// Console-wide constants and tables: control and channel identifiers, channel types,
// stereo modes and name tables, MIDI and time-code helpers, the console model tables,
// channel limits, header templates, program files, start-up defaults and the console
// layout record.
#include <array>
#include <cstdint>
#include <string>

#include "platform/ShortString.h"

namespace zx {

// ==== Control identifiers, channel types, stereo modes, names, MIDI, time codes ====

// ==== end of identifiers ====

// ==== Console models, channel limits, header templates, program files, defaults ====

// Console-wide values of the chosen model (one copy each).
struct tGlobals {
    uint8_t ConsoleType = 0;        // 0 = no console identified
    uint8_t ConsoleVariant = 0;     // 0 or 1
    std::string ProgramFolder;      // with a trailing "/"
    std::string StartupSessionFile;
    std::string SessionFile;
    std::string SettingsFile;       // the model's settings file; empty = none written
    std::string PresetsFile;
    std::string SessionDrive;       // the mount point that holds the session file
    std::string ConsoleDisplayName;
    std::string ConsoleLongName;    // also the settings section and the log title
    std::string ConsoleShortName;
    std::string SnapshotWord = "Snapshot";
};

tGlobals& Globals();
// Back to the start-up values (used by tests).
void ResetGlobals();

// ==== end of models ====

} // namespace zx
