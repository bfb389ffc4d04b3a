#pragma once
// The console types (14..27) that a table over every model runs. CI runs a slice that keeps both
// ends of the range, both types whose bussing follows the current setting and each family; the
// "exhaustive" ctest entries set ZX_EVERY_MODEL=1 and run every type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace testsupport {

inline bool EveryModelRun() {
    const char* v = std::getenv("ZX_EVERY_MODEL");
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

template <class T = uint8_t> std::vector<T> ModelTypesUnderTest() {
    if (!EveryModelRun()) return {14, 17, 19, 22, 26, 27};
    std::vector<T> all;
    for (T t = 14; t <= 27; ++t) all.push_back(t);
    return all;
}

// Whether case Index of a table that CI runs a slice of runs now: every Step-th case from
// First in CI, every case when every model runs.
inline bool CaseInSlice(std::size_t Index, std::size_t Step, std::size_t First = 0) {
    return EveryModelRun() || Index % Step == First % Step;
}

} // namespace testsupport
