// libFuzzer target: arbitrary bytes as what a surface unit sends. They reach the master port's
// messenger in pieces of the sizes the first byte picks, are cut into frames there (lengths,
// checksums, resynchronising after damage) and every message taken goes through the surface's
// service loop to its objects, as received messages do in the program. Nothing may crash, read
// outside the receive buffer or let an exception escape, and every byte is taken or dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "app/WireProgram.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/MemoryMessenger.h"
#include "platform/MessageProc.h"
#include "surfaces/SurfaceMessenger.h"
#include "surfaces/Surfaces.h"

using namespace zx;

namespace {

tSurface* TheSurface = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    SetMessageProc([](const std::string&) {});
    TheSurface = &AddSurface(std::make_unique<tSurface>(1, true));
    std::atexit([] { Surfaces().clear(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const tFuzzInput input;
    if (Size == 0) return 0;
    auto link = std::make_unique<tMemoryMessenger>(Data, Size);
    tMemoryMessenger& m = *link;
    SurfaceMessengers().clear();
    SurfaceMessengers().push_back(std::move(link));
    // Each service tick reads one piece and takes what frames it completes; a bounded number of
    // ticks must take everything.
    for (size_t tick = 0; tick < 4 * Size + 8 && SurfaceMessengers().size() == 1 && SurfaceMessengers()[0]; ++tick) {
        const bool more = !m.Input.empty() || m.InBufferIndex > 0;
        TheSurface->ServiceConnections();
        if (!more) break;
    }
    if (!SurfaceMessengers().empty() && SurfaceMessengers()[0] && !m.Input.empty()) std::abort();
    SurfaceMessengers().clear();
    return 0;
}
