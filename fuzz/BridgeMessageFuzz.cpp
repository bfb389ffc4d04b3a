// libFuzzer target: arbitrary bytes as the command-bridge library hands the program a device's
// message (a macro command record, through the entry given at binding). The record is checked
// as received; what passes runs on the main thread against a small console, as a change from
// external control. Nothing may crash, read outside the record or let an exception escape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "foundation/FormCalls.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "fuzz/FuzzInput.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "tests/TestConsole.h"

using namespace zx;

namespace {

// No windows: the pop-ups a command may ask for go nowhere.
tFormCalls& NoForms() {
    static tFormCalls calls;
    return calls;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    tUpward<tFormCalls>::Register(&NoForms());
    SetMessageProc([](const std::string&) {});
    testsupport::tRecCounts counts;
    counts.Inputs = {2};
    counts.SoftChannels = 2;
    Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
    std::atexit([] { Session().Console.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const tFuzzInput input;
    ConsoleCommandFromBridge(Data, static_cast<int32_t>(Size > 8192 ? 8192 : Size));
    MainThreadQueue().Drain();
    return 0;
}
