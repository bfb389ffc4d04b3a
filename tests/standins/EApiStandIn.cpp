// A stand-in of the embedded board's EAPI library for the tests: it records what it is asked
// and answers the result the test sets. Built a second time without its board-value entry.
#include <cstdint>
#include <string>

#include "tests/standins/StandInLog.h"

using standin::Note;
using standin::Num;

extern "C" uint32_t EApiLibInitialize() { return static_cast<uint32_t>(Note("EApiLibInitialize")); }
extern "C" uint32_t EApiLibUnInitialize() { return static_cast<uint32_t>(Note("EApiLibUnInitialize")); }
extern "C" uint32_t EApiGPIOSetLevel(uint32_t Id, uint32_t Bitmask, uint32_t Level) {
    return static_cast<uint32_t>(Note("EApiGPIOSetLevel " + Num(Id) + " " + Num(Bitmask) + " " + Num(Level)));
}
#ifndef STANDIN_WITHOUT_BOARD_VALUE
extern "C" uint32_t EApiBoardGetValue(uint32_t Id, uint32_t* Value) {
    if (Value) *Value = 0;
    return static_cast<uint32_t>(Note("EApiBoardGetValue " + Num(Id)));
}
#endif

STANDIN_TEST_ENTRIES
