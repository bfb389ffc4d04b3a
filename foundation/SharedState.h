#pragma once
// Console-wide values that the foundation reads and higher layers set: the version and
// console type of the session being read, the recovery flag, the console tick count and
// the diagnostics switches.
#include <atomic>
#include <cstdint>
#include <string>

namespace zx {

struct tSharedState {
    // Software version of the session file being loaded; readers compare it with their
    // upgrade thresholds. Set by the session reader before any section is loaded.
    uint16_t SessionFileVersion = 0;
    // Build number of the program's own version; written into saved headers.
    uint16_t ProgramBuild = 0;
    // Full name of the loaded session file.
    std::string SessionFileName;
    // Console type recorded in the header of the session being read.
    uint8_t SessionConsoleType = 0;
    // The console's running tick count in 10 ms units (advanced by the console clock).
    std::atomic<uint32_t> ConsoleTickCounter{0};
    // Diagnostics switches: detailed log lines (class and method names) and timings.
    bool DetailedLog = false;
    bool TimingLog = false;
};

tSharedState& Shared();
// Back to the start-up values (used by tests).
void ResetShared();

} // namespace zx
