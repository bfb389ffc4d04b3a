// Frames with a length byte and an 8-bit sum, as surfaces and cards send them: which bytes
// form a valid frame, and how many go after a damaged one (bytes written out by hand).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "links/SumFrames.h"
#include "tests/TestHex.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SumFramesTest {

namespace {

constexpr auto V = tSumFrameState::sfValid, I = tSumFrameState::sfIncomplete, X = tSumFrameState::sfInvalid;

TEST(SumFrames, AFrameIsValidOnlyWhenWholeWithACodeAndItsSum) {
    struct {
        const char* Bytes;
        uint8_t MinLength;
        tSumFrameState Expected;
    } cases[] = {
        {"02 04 06", 1, V},            // status request
        {"03 44 3d 84 02", 1, V},      // temperature request, a byte of the next behind it
        {"04 1e 01 02 25", 2, V},      // card status reply
        {"", 1, I},
        {"02 04", 1, I},               // one byte short: the sum has not come
        {"02 04 07", 1, X},            // wrong sum
        {"02 04 05", 1, X},            // sum one below
        {"00 02 04 06", 1, X},         // a zero length byte starts nothing
        {"01 01", 1, X},               // a frame without a code
        {"01 04 1e 01 02 25", 2, X},   // a card message holds its length byte and a code
    };
    for (auto& c : cases) {
        const auto b = Hex(c.Bytes);
        EXPECT_EQ(SumFrameState(b, c.MinLength), c.Expected) << c.Bytes;
    }
    // The longest: L = 255, 254 message bytes, sum (255 + 254 x 1) mod 256 = 253.
    std::vector<uint8_t> longest(257, 1);
    longest[0] = 0xff;
    longest[255] = 0xfd;
    EXPECT_EQ(SumFrameState(longest, 1), V);
    EXPECT_EQ(SumFrameState(std::span(longest).first(255), 1), I);
}

TEST(SumFrames, ADamagedFrameIsJudgedByTheFrameBehindIt) {
    struct {
        const char* What;
        const char* Bytes;
        uint8_t MinLength;
        size_t Skip;
    } cases[] = {
        {"a valid frame behind: the damaged one goes", "02 04 07 02 04 06", 1, 3},
        {"nothing behind yet: wait", "02 04 07", 1, 0},
        {"half a frame behind: wait", "02 04 07 02 04", 1, 0},
        {"a zero length byte goes alone", "00 02 04 06", 1, 1},
        {"a card length of 1 goes alone", "01 04 1e 01 02 25", 2, 1},
        {"a frame without a code goes whole", "01 01 02 04 06", 1, 2},
        // A stray length byte whose span good frames fill to its end: only the stray byte goes,
        // the good frames inside its span are kept (a byte too many after a frame).
        {"stray byte, good frame behind", "04 03 44 3d 84 03 44 3d 84", 1, 1},
        {"stray byte, three good frames behind", "06 02 04 06 02 04 06 02 04 06", 1, 1},
        {"stray byte, a good frame inside not yet whole", "06 02 04 06 05 01 02", 1, 0},
        // Good frames inside that stop short of the span's end tell nothing.
        {"good frame inside, damage to the end", "05 02 04 06 00 00 02 04 06", 1, 6},
        // Damaged behind damaged: no length byte is trusted; the first valid frame anywhere.
        {"two damaged, a valid one further on", "02 05 00 02 05 00 02 04 06", 1, 6},
        {"two damaged, then one not whole yet", "02 05 00 02 05 00 00", 1, 4},
        {"nothing but damage", "02 00 00 02 00 00", 1, 6},
    };
    for (auto& c : cases) {
        const auto b = Hex(c.Bytes);
        EXPECT_EQ(SumFrameSkip(b, c.MinLength), c.Skip) << c.What;
    }
}

} // namespace

} // namespace zx::test_SumFramesTest
