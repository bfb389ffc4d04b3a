#pragma once
// Section 206 written out by hand: the players and the set table.
#include <string>

#include "tests/TestHex.h"

namespace zx::playerstest {

// N zero bytes as hex.
inline std::string Zeros(size_t N) {
    std::string s;
    for (size_t i = 0; i < N; ++i) s += "00 ";
    return s;
}

// Two players of the current layout: "Anna" (channel 0100, order 1, sets 1, 2 and 17) and
// "Bo" (channel 0101, order 0, set 32).
inline const std::string kTwoPlayers = "02 00 00 00 "
                                       "2a 00 00 01 01 00 03 00 01 00 04 41 6e 6e 61 " + Zeros(27) +
                                       "2a 00 01 01 00 00 00 00 00 80 02 42 6f " + Zeros(29);

// The default set table: "set n" and the default colours.
inline std::string DefaultSetTable() {
    static const char* colours[32] = {
        "ff 00 00 00", "00 ff 00 00", "00 00 ff 00", "ff ff 00 00", "00 ff ff 00", "ff 00 ff 00", "00 00 00 00",
        "ff ff ff 00", "80 00 00 00", "00 80 00 00", "00 00 80 00", "80 80 00 00", "00 80 80 00", "80 00 80 00",
        "c0 c0 c0 00", "80 80 80 00", "ff 80 80 00", "80 ff 80 00", "80 80 ff 00", "ff ff 80 00", "80 ff ff 00",
        "ff 80 ff 00", "c0 40 80 00", "80 ff 40 00", "c0 00 80 00", "80 c0 00 00", "00 80 ff 00", "ff 80 00 00",
        "00 ff 80 00", "80 00 c0 00", "40 80 ff 00", "c0 80 40 00"};
    std::string s = "80 02 ";
    for (int n = 1; n <= 32; ++n) {
        // "set " and one or two digits.
        std::string name = n < 10 ? "05 73 65 74 20 3" + std::to_string(n) + " " + Zeros(10)
                                  : "06 73 65 74 20 3" + std::to_string(n / 10) + " 3" + std::to_string(n % 10) +
                                        " " + Zeros(9);
        s += name + colours[n - 1] + " ";
    }
    return s;
}

} // namespace zx::playerstest
