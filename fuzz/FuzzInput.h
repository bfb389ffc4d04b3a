#pragma once
// What a fuzz target's input runs inside. The windows an input opens (a pop-up a received
// command asks for, a form a bridge command shows) belong to an application of the input's
// own, which frees them when the input ends: libFuzzer leaves the process through exit(), and
// windows left to the application made on first use would be freed after the lists, pools and
// listeners they use. What the input left for the main loop runs first, as the program's loop
// would run it.
#include "platform/MainThread.h"
#include "platform/widgets/Forms.h"

namespace zx {

class tFuzzInput {
public:
    tFuzzInput() = default;
    ~tFuzzInput() { MainThreadQueue().Drain(); }
    tFuzzInput(const tFuzzInput&) = delete;
    tFuzzInput& operator=(const tFuzzInput&) = delete;

private:
    TApplication FApplication;
};

} // namespace zx
