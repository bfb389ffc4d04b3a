#pragma once
// Measures for the tests of peers that misbehave: how many threads the process runs, and the
// longest time one call held the main thread.
#include <dirent.h>

#include <algorithm>
#include <chrono>

namespace testsupport {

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
