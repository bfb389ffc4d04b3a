/*
 * Tells which console types have a given feature and translates sync-source codes between two
 * numberings. Each translation is a lookup by index in one of two fixed tables, and nothing here
 * keeps state.
 */
#include "session/MainUnit_Convert.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace zx {

namespace {

// Index 0..20 (ZX numbering) -> Vantle numbering; 0..33 the other way.
constexpr std::array<uint8_t, 21> ZXToVantleSync = {0, 12, 10, 13, 14, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 15, 32, 33, 0, 0, 20};
// Undoes the table above: ZX 1 becomes 12 and 12 comes back as 1. A code inside a table without a
// counterpart becomes 0, so ZX 5 ends as 0; change both tables together.
constexpr std::array<uint8_t, 34> VantleToZXSync = {0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 2, 0,  1,  3, 4, 15, 0,
                                                    0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 17};

template <size_t N> uint16_t MapSync(const std::array<uint8_t, N>& Table, uint16_t Code) {
    // Codes beyond the table (and every code from 256 on) are kept.
    return Code < Table.size() ? Table[Code] : Code;
}

} // namespace

bool HasVantleProcessing(uint8_t aConsoleType) { return aConsoleType == 21 || (aConsoleType >= 23 && aConsoleType <= 27); }

bool InConsoleFamilyA(uint8_t aConsoleType) {
    for (uint8_t t : {14, 17, 19, 20, 21, 23, 24, 25, 27})
        if (aConsoleType == t) return true;
    return false;
}

void RemapSyncSources(uint16_t& Primary, uint16_t& Backup, bool TowardsVantle) {
    for (uint16_t* code : {&Primary, &Backup})
        *code = TowardsVantle ? MapSync(ZXToVantleSync, *code) : MapSync(VantleToZXSync, *code);
}

} // namespace zx
