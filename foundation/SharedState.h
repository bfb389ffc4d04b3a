#pragma once
// Program-wide values that the foundation reads and higher layers set: the program's build,
// the console tick count and the diagnostics switches.
#include <atomic>
#include <cstdint>
#include <string>

namespace zx {

struct tSharedState {
    // Build number of the program's own version; written into saved headers.
    uint16_t ProgramBuild = 0;
    // Set at start-up and never cleared here: sessions are written without their automation
    // sections.
    bool NoAutomation = true;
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
