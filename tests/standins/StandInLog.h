#pragma once
// What a stand-in library was asked, one line per call, for the tests that load it; and the
// result its entries give (1 unless a test sets another). A stand-in may be called from
// threads of the program's links while the test reads its record.
#include <cstdint>
#include <mutex>
#include <string>

// Each stand-in keeps its own record: with external linkage, two loaded stand-ins would share one
// copy, which goes with whichever library is unloaded first.
namespace standin {
namespace {

inline std::string& Calls() {
    static std::string calls;
    return calls;
}
inline int32_t& Result() {
    static int32_t result = 1;
    return result;
}
inline std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
inline int32_t Note(const std::string& Line) {
    std::lock_guard<std::mutex> hold(Lock());
    Calls() += Line + "\n";
    return Result();
}
// A copy of the record that stays put while the stand-in is called on.
inline const char* CallsSoFar() {
    static std::string copy;
    std::lock_guard<std::mutex> hold(Lock());
    copy = Calls();
    return copy.c_str();
}
inline std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("null"); }
inline std::string Num(int64_t n) { return std::to_string(n); }

} // namespace
} // namespace standin

// The test's side of every stand-in.
#define STANDIN_TEST_ENTRIES                                                                          \
    extern "C" const char* StandInCalls() { return standin::CallsSoFar(); }                           \
    extern "C" void StandInClear() {                                                                  \
        std::lock_guard<std::mutex> hold(standin::Lock());                                            \
        standin::Calls().clear();                                                                     \
    }                                                                                                 \
    extern "C" void StandInSetResult(int32_t Result) { standin::Result() = Result; }
