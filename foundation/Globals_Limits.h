#pragma once
// Channel limits by limit kind, console type and variant.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zx {

// --- Channel limits by limit kind (3..24), console type (14..27) and variant (0, 1) ---

inline constexpr int32_t FirstLimitKind = 3;
inline constexpr int32_t LastLimitKind = 24;
inline constexpr int32_t FirstLimitConsoleType = 14;
inline constexpr int32_t LastLimitConsoleType = 27;

struct tChannelLimitEntry {
    uint16_t Variant[2];            // the values of variant 0 and variant 1
};
// One kind's row: console types 14..27 in order, each with both variants (contiguous).
using tChannelLimitRow = std::array<tChannelLimitEntry, 14>;

// The whole row of a limit kind, or null outside 3..24.
const tChannelLimitRow* ChannelLimitRow(int32_t Kind);
// The table entry; 0 outside kinds 3..24, types 14..27 or variants 0..1.
uint16_t ChannelLimit(int32_t Kind, int32_t ConsoleType, int32_t Variant);

} // namespace zx
