#pragma once
// Measures for the tests of peers that misbehave: how many threads the process runs, and the
// longest time one call held the main thread.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/TestHex.h"

namespace testsupport {

// Count copies of one frame, written as hex, back to back: a flood.
inline std::vector<uint8_t> Repeat(const std::string& HexText, int Count) {
    const auto one = Hex(HexText);
    std::vector<uint8_t> all;
    for (int i = 0; i < Count; ++i) all.insert(all.end(), one.begin(), one.end());
    return all;
}

// Byte runs joined in order.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// The longest of the calls timed through it, in milliseconds.
class tLongestCall {
public:
    template <class F> void operator()(F&& Call) {
        const auto start = std::chrono::steady_clock::now();
        Call();
        Ms = std::max(Ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    double Ms = 0;
};

} // namespace testsupport
