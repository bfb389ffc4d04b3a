// libFuzzer target: arbitrary bytes as a session file through the header check (every file
// kind), the directory look-ups and a whole load with its section loop. Nothing may crash,
// read outside a buffer or let an exception escape; a failed load must leave the running
// session in place. The first byte chooses the running console type (14 to 27), the rest is
// the file; seeds come from fuzz/seeds/MakeSessionSeeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "platform/MessageProc.h"
#include "platform/nonbuf_filestream.h"
#include "session/Filing.h"

using namespace zx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    SetMessageProc([](const std::string&) {});
    Session().ConsoleType = 14;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return 0;
    Session().ConsoleType = static_cast<uint8_t>(14 + Data[0] % 14);
    const std::vector<uint8_t> bytes(Data + 1, Data + Size);

    for (uint8_t kind = fkDetect; kind <= fkMix; ++kind) {
        tPXStream S(bytes);
        uint8_t k = kind, type = 0;
        tFileHeader h;
        const int32_t r = CheckSessionHeader(S, k, type, h);
        if (r != frLoaded && r != frNotSessionFile && r != frIncompatible) std::abort();
        for (uint8_t id : {uint8_t{201}, uint8_t{210}, uint8_t{243}}) {
            const int32_t i = FindSection(id, h);
            if (i < 0 || i >= DirectoryEntries || SectionLength(id, h) < 0) std::abort();
        }
    }

    const tSessionState* running = &Session();
    tPXStream S(bytes);
    const int32_t r = LoadSessionStream(S, "fuzz.ses", fkDetect, false);
    if (r != frLoaded && &Session() != running) std::abort();
    // What the input loaded ends with it, while the unit state its console tree uses is
    // still there: at exit the statics go in an order the tree cannot rely on.
    SwapSession(nullptr);
    return 0;
}
