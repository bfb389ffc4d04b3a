// libFuzzer target: arbitrary bytes as what the engine sends. They go into the engine word
// link's buffer as words and through the receive loop (message search, checksums, the checks
// and the dispatch); the same words as one message with a valid frame and checksum go straight
// to the checks, so that every module, type and chat kind is reached. The console has racks of
// the kinds the dispatch acts on and a channel tree with socket channels. Nothing may crash,
// read outside a message or let an exception escape.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/FormCalls.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "foundation/Upward.h"
#include "fuzz/FuzzInput.h"
#include "links/EngineDispatch.h"
#include "links/EngineMessages.h"
#include "links/EngineMessenger.h"
#include "links/EngineReceive.h"
#include "platform/MessageProc.h"
#include "tests/TestConsole.h"

using namespace zx;

namespace {

// The fuzz target has no windows: the pop-ups the dispatch may ask for go nowhere.
tFormCalls& NoForms() {
    static tFormCalls calls;
    return calls;
}

void AddRack(int32_t Index, uint8_t Kind, uint8_t Port, uint8_t PortClass, uint8_t PortNumber) {
    tRackRec& r = Rack(Index);
    r.Kind = Kind;
    r.PortCode = Port;
    r.PortClassByte = PortClass;
    r.PortIndexByte = PortNumber;
    r.ConnectMode = 2;
    r.State = rsPresent;
    r.InputCards[0].CardType = 22;
    r.OutputCards[0].CardType = 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    tUpward<tFormCalls>::Register(&NoForms());
    SetMessageProc([](const std::string&) {});
    // No rack coming on line waits for the engine's clock.
    IOServices().AudioMaster = true;
    AddRack(1, 1, 3, 2, 2);
    AddRack(2, 2, 40, 4, 0);
    AddRack(3, 9, 41, 4, 1);
    AddRack(4, 13, 130, 6, 2);
    AddRack(5, 4, 5, 2, 4);
    Rack(5).StreamCode = AVBStreamCode;
    Rack(5).State |= rsDualPort;
    testsupport::tRecCounts counts;
    counts.Inputs = {2};
    Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
    // As the program does on its way out: the console goes before the module definitions that
    // its controllers refer to.
    std::atexit([] { Session().Console.reset(); });
    MakeEngineMessenger();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const tFuzzInput input;
    ResetEngineReceive();
    ResetEngineDispatch();
    std::vector<uint32_t> words((Size + 3) / 4, 0);
    if (Size) std::memcpy(words.data(), Data, Size);

    // As received: the receive loop finds what messages it can.
    tEngineMessenger& link = *EngineMessenger();
    link.WordBuffer = words;
    link.WordCount = static_cast<int32_t>(words.size());
    link.ScanFrom = 0;
    ReceiveEngineMessages();

    // As one framed message of N = 4..255 words.
    if (words.size() >= 4) {
        const size_t n = std::min<size_t>(words.size() - 1, 255);
        std::vector<uint32_t> m(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n + 1));
        m[0] = EngineMarker | (m[0] & 0xFF00u) | static_cast<uint32_t>(n);
        m[n] = EngineMessageChecksum(m);
        CheckEngineMessage(m);
    }
    return 0;
}
