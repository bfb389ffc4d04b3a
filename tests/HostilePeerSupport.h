#pragma once
// Measures for the tests of peers that misbehave: how many threads and descriptors the process
// holds, its memory, how many reconnects to run, and the longest time one call held the main thread.
#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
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

inline int DescriptorCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n - 1;   // the listing's own
}

// The process's resident memory, in KiB.
inline long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// How many connect/close cycles a reconnect test runs: Representative, or ZX_RECONNECTS when
// set (the "exhaustive" ctest entries run 1000 per link kind).
inline int ReconnectCycles(int Representative) {
    const char* v = std::getenv("ZX_RECONNECTS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : Representative;
}

// What a run of reconnects cost: time, descriptors, threads and resident memory from its
// start to Report, which prints them in one line.
class tReconnectFigures {
public:
    explicit tReconnectFigures(std::string aWhat)
        : What(std::move(aWhat)), FStart(std::chrono::steady_clock::now()), FDescriptors(DescriptorCount()),
          FThreads(ThreadCount()), FResident(ResidentKiB()) {}
    void Report(int Cycles) const {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - FStart).count();
        std::printf("[ figures  ] %s: %d reconnects in %.0f ms; descriptors %d -> %d; threads %d -> %d; "
                    "resident %ld -> %ld KiB\n",
                    What.c_str(), Cycles, ms, FDescriptors, DescriptorCount(), FThreads, ThreadCount(), FResident,
                    ResidentKiB());
    }
    int DescriptorsAtStart() const { return FDescriptors; }
    int ThreadsAtStart() const { return FThreads; }
    const std::string What;

private:
    std::chrono::steady_clock::time_point FStart;
    int FDescriptors, FThreads;
    long FResident;
};

// The longest of the calls timed through it, in milliseconds of the calling thread's time: what
// the call holds the thread for, not how the machine's scheduling stretched it.
class tLongestCall {
public:
    template <class F> void operator()(F&& Call) {
        const double start = ThreadMs();
        Call();
        Ms = std::max(Ms, ThreadMs() - start);
    }
    double Ms = 0;

private:
    static double ThreadMs() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

} // namespace testsupport
