#pragma once
// What a stand-in library was asked, one line per call, for the tests that load it; and the
// result its entries give (1 unless a test sets another).
#include <cstdint>
#include <string>

namespace standin {

inline std::string& Calls() {
    static std::string calls;
    return calls;
}
inline int32_t& Result() {
    static int32_t result = 1;
    return result;
}
inline int32_t Note(const std::string& Line) {
    Calls() += Line + "\n";
    return Result();
}
inline std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("null"); }
inline std::string Num(int64_t n) { return std::to_string(n); }

} // namespace standin

// The test's side of every stand-in.
#define STANDIN_TEST_ENTRIES                                                                          \
    extern "C" const char* StandInCalls() { return standin::Calls().c_str(); }                        \
    extern "C" void StandInClear() { standin::Calls().clear(); }                                      \
    extern "C" void StandInSetResult(int32_t Result) { standin::Result() = Result; }
