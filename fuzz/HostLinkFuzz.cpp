// libFuzzer target: arbitrary bytes as what the engine host board sends on its serial line.
// They are framed as the link frames what it takes from the port (length, command, data,
// sum; a bad frame costs only the bytes before the next good one) and every frame is
// decoded. The link has no port, so its replies (error frames) go nowhere. Nothing may
// crash, read outside a frame or let an exception escape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "links/KestrinHost.h"
#include "platform/MessageProc.h"

using namespace zx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetMessageProc([](const std::string&) {});
    MakeEngineHost().HostName = "Fuzz";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    tKestrinHost& host = *EngineHost();
    host.ResetHostLinkState();
    // In pieces no larger than the link holds, as the port hands them over.
    for (size_t at = 0; at < Size;) {
        const size_t n = std::min(Size - at, HostRxLimit - host.RxBytes.size());
        host.RxBytes.insert(host.RxBytes.end(), Data + at, Data + at + n);
        at += n;
        for (;;) {
            const size_t before = host.RxBytes.size();
            std::vector<uint8_t> m = host.FrameHostMessage();
            if (!m.empty()) host.DispatchHostMessage(m);
            else if (host.RxBytes.size() == before) break;
        }
        // A frame still waiting for its last bytes when the line goes quiet.
        if (host.RxBytes.size() >= HostRxLimit) host.RxBytes.erase(host.RxBytes.begin());
    }
    return 0;
}
