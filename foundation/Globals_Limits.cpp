// Channel limits by limit kind, console type and variant.
#include "foundation/Globals_Limits.h"

namespace zx {

namespace {

// Answers how many channels of a kind a console type may have, from one constant table. A lookup
// first picks the row of the limit kind, then the entry of the console type, then one of two
// variant values. ChannelLimitRow hands out a whole row, and ChannelLimit builds on it for a
// single value. The table has no keys of its own, so the order of rows and columns is what ties a
// number to its kind and type.
constexpr tChannelLimitEntry L(uint16_t both) { return {{both, both}}; }
// For types whose two variants differ: L(48, 80) gives 48 for variant 0 and 80 for variant 1,
// while the one-argument form stores the same value twice.
constexpr tChannelLimitEntry L(uint16_t v0, uint16_t v1) { return {{v0, v1}}; }

// Kind-major, then console type 14..27, then variant; 255 and 511 are meant as they stand.
constexpr std::array<tChannelLimitRow, 22> ChannelLimitTable{{
    //   14      15      16      17      18         19      20      21           22         23          24           25         26           27
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(80, 128),  L(0),      L(36, 48),  L(64),       L(24, 36), L(128),      L(20, 36)}},  // 3
    {{L(255), L(120), L(96),  L(144), L(48, 80), L(255), L(132), L(256, 511), L(72, 96), L(128, 156),L(256, 511), L(72, 96), L(384, 511), L(80, 256)}}, // 4 inputs
    {{L(128), L(48),  L(48),  L(64),  L(24),     L(128), L(56),  L(128, 256), L(36, 48), L(64, 72),  L(128, 256), L(36, 48), L(192, 511), L(24, 128)}}, // 5 aux outputs
    {{L(128), L(48),  L(48),  L(64),  L(24),     L(128), L(56),  L(128, 256), L(36, 48), L(64, 72),  L(128, 256), L(36, 48), L(192, 256), L(24, 128)}}, // 6 group outputs
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(0),        L(0),      L(0),       L(0),        L(0),      L(0),        L(0)}},       // 7 busses
    {{L(1),   L(1),   L(1),   L(1),   L(1),      L(1),   L(1),   L(1),        L(1),      L(1),       L(1),        L(1),      L(1),        L(1)}},       // 8 monitoring
    {{L(3),   L(2),   L(1),   L(2),   L(1),      L(2),   L(2),   L(3),        L(1),      L(2),       L(3),        L(2),      L(3),        L(2)}},       // 9 talkback outputs
    {{L(36),  L(24),  L(12),  L(24),  L(8),      L(36),  L(24),  L(36),       L(12),     L(24),      L(36),       L(12),     L(36),       L(12, 24)}},  // 10 control groups
    {{L(2),   L(2),   L(2),   L(2),   L(2),      L(2),   L(2),   L(2),        L(2),      L(2),       L(2),        L(2),      L(2),        L(2)}},       // 11 solo
    {{L(1),   L(1),   L(1),   L(1),   L(1),      L(1),   L(1),   L(1),        L(1),      L(1),       L(1),        L(1),      L(1),        L(1)}},       // 12 talkback input
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(0),        L(0),      L(0),       L(0),        L(0),      L(0),        L(0)}},       // 13 soft channels
    {{L(48),  L(16),  L(12),  L(24),  L(6, 8),   L(32),  L(24),  L(48),       L(12),     L(24),      L(36, 48),   L(12),     L(64),       L(8, 24)}},   // 14 FX
    {{L(32),  L(16),  L(12),  L(24),  L(8, 12),  L(24),  L(24),  L(48, 64),   L(12),     L(24),      L(36, 48),   L(12),     L(64),       L(12, 24)}},  // 15 matrix inputs
    {{L(32),  L(16),  L(8),   L(24),  L(8),      L(24),  L(24),  L(48, 64),   L(8),      L(24),      L(36, 48),   L(12),     L(64),       L(8, 24)}},   // 16 matrix outputs
    {{L(32),  L(24),  L(16),  L(24),  L(12),     L(32),  L(32),  L(48, 60),   L(16),     L(24),      L(32, 48),   L(16),     L(48, 60),   L(12, 24)}},  // 17 graphic EQs
    {{L(255), L(255), L(255), L(255), L(255),    L(255), L(255), L(255),      L(255),    L(255),     L(255),      L(255),    L(255),      L(255)}},     // 18 multis
    {{L(1),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(1),        L(0),      L(0),       L(0),        L(0),      L(1),        L(0)}},       // 19 video link
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(256, 512), L(0),      L(64, 72),  L(128, 256), L(32, 48), L(384, 512), L(24, 64)}},  // 20 nodal bank 1
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(256, 512), L(0),      L(64, 72),  L(128, 256), L(32, 48), L(384, 512), L(24, 64)}},  // 21 nodal bank 2
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(256, 512), L(0),      L(64, 72),  L(128, 256), L(32, 48), L(384, 512), L(24, 64)}},  // 22 nodal bank 3
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(256, 512), L(0),      L(64, 72),  L(128, 256), L(32, 48), L(384, 512), L(24, 64)}},  // 23 nodal bank 4
    {{L(0),   L(0),   L(0),   L(0),   L(0),      L(0),   L(0),   L(16, 64),   L(0),      L(8),       L(12, 16),   L(6),      L(32, 64),   L(6, 8)}},    // 24 Cargo rack
}};

static_assert(sizeof(tChannelLimitEntry) == 4);
// With no padding a row is 56 bytes, or 28 values in the order type 14 variant 0, type 14 variant
// 1, type 15 variant 0 and so on.
static_assert(sizeof(tChannelLimitRow) == 14 * 4, "a row is 14 types x 2 variants, contiguous");

} // namespace

// The pointer refers to the constant table itself, so it stays valid for the whole run and must
// not be freed.
const tChannelLimitRow* ChannelLimitRow(int32_t Kind) {
    if (Kind < FirstLimitKind || Kind > LastLimitKind) return nullptr;
    // Kind 3 is row 0 and kind 24 is row 21. A new kind needs its row in the right place, a larger
    // array size and a new LastLimitKind together.
    return &ChannelLimitTable[static_cast<size_t>(Kind - FirstLimitKind)];
}

// A result of 0 is ambiguous: it is also a real table value, such as each entry of kind 7. Callers
// that must tell an unknown kind from a limit of zero can test ChannelLimitRow for null.
uint16_t ChannelLimit(int32_t Kind, int32_t ConsoleType, int32_t Variant) {
    // Outside the table there is no limit to read: 0.
    const tChannelLimitRow* row = ChannelLimitRow(Kind);
    // The null test comes first and the range tests complete before the row is indexed, because
    // neither index below is checked again.
    if (!row || ConsoleType < FirstLimitConsoleType || ConsoleType > LastLimitConsoleType ||
        Variant < 0 || Variant > 1)
        return 0;
    // Kind 10, type 27, variant 1 reads row 7, entry 13, second value: 24.
    return (*row)[static_cast<size_t>(ConsoleType - FirstLimitConsoleType)].Variant[Variant];
}

} // namespace zx
