#pragma once
// The console types (14..27) that a table over every model runs. CI runs a slice that keeps both
// ends of the range, both types whose bussing follows the current setting and each family; the
// "exhaustive" ctest entries set ZX_EVERY_MODEL=1 and run every type.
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

} // namespace testsupport
