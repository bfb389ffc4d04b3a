#pragma once
// A console built from a record alone: default channel IDs, modes and names.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ConsoleMap.h"

namespace testsupport {

inline std::unique_ptr<zx::tConsole> NewConsole(const zx::tConsoleRec& Rec) {
    return std::make_unique<zx::tConsole>(Rec, std::vector<uint16_t>{}, std::vector<uint16_t>{},
                                          std::vector<uint16_t>{}, std::vector<uint16_t>{}, "", "", "", "");
}

} // namespace testsupport
