// libFuzzer target: arbitrary bytes as what a KPX card sends to its messenger. They arrive in
// pieces of the sizes the first byte picks, are cut into card messages (length, checksum,
// resynchronising after damage) and each message taken goes to the card object of slot 0, as a
// received card message does. Nothing may crash, read outside a message or let an exception
// escape, and the messenger never holds more than its bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/WireProgram.h"
#include "fuzz/FuzzInput.h"
#include "links/KPXCards.h"
#include "links/TivaMessenger.h"
#include "platform/MessageProc.h"

using namespace zx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    SetMessageProc([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const tFuzzInput input;
    if (Size == 0) return 0;
    KPXCards()[0] = std::make_unique<tKPXCard>();
    tCardMessenger m;
    KPXCards()[0]->Messenger = &m;
    m.OnMessage = [](const std::vector<uint8_t>& b) { RackReceiveMessage(*KPXCards()[0], b); };
    const size_t piece = static_cast<size_t>(Data[0]) * 16 + 1;
    for (size_t at = 1; at < Size;) {
        const size_t n = std::min(piece, Size - at);
        const int32_t stored = m.RxQueue.StoreBuffer(Data + at, static_cast<int32_t>(n));
        at += static_cast<size_t>(stored);
        m.ServiceReceive();
        if (m.RxHeld() > CardQueueSize + static_cast<int32_t>(CardFrameBufferSize)) std::abort();
        if (stored == 0 && m.RxQueue.Count() >= CardQueueSize - 1) std::abort();   // no progress
    }
    m.ServiceReceive();
    KPXCards()[0].reset();
    return 0;
}
