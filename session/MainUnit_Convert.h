#pragma once
// What the converter's steps and the session readers ask of a console model.
#include <cstdint>

namespace zx {

// The models with Vantle processing, nodal processors and Cargo racks (21, 23..27).
bool HasVantleProcessing(uint8_t aConsoleType);
// The models whose snapshots carry input filter modules on outputs and matrixes: 14, 17,
// 19, 20, 21, 23, 24, 25 and 27.
bool InConsoleFamilyA(uint8_t aConsoleType);
// Translates the primary and backup sync-source codes below 256 between the ZX and the
// Vantle numbering (towards the Vantle numbering when TowardsVantle); 256 and above stay.
void RemapSyncSources(uint16_t& Primary, uint16_t& Backup, bool TowardsVantle);

} // namespace zx
