// libFuzzer target: arbitrary bytes as what a peer console sends over the console network.
// They are cut into messages by their size fields as the network thread frames them (a size
// out of range ends the stream, as it closes the connection there); each message then goes
// to the receive side's checks and actions as from the configured peer 0. The same bytes as
// one message whose size field is right reach every type even when their own size is wrong.
// The console has a channel tree; replies the receive side sends wait in the peer's queue,
// which is emptied after each input, and so is the main-thread queue. Nothing may crash, read
// outside a message or let an exception escape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/FormCalls.h"
#include "foundation/SessionState.h"
#include "foundation/Upward.h"
#include "fuzz/FuzzInput.h"
#include "links/NetCon.h"
#include "links/NetMessages.h"
#include "platform/MainThread.h"
#include "platform/MessageProc.h"
#include "tests/TestConsole.h"

using namespace zx;

namespace {

// No windows: the pop-ups a received command may ask for go nowhere.
tFormCalls& NoForms() {
    static tFormCalls calls;
    return calls;
}

void Receive(const uint8_t* Data, size_t Size) {
    tNetMessage m;
    m.Bytes.assign(Data, Data + Size);
    NetReceiveMessage(0, m);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    tUpward<tFormCalls>::Register(&NoForms());
    SetMessageProc([](const std::string&) {});
    testsupport::tRecCounts counts;
    counts.Inputs = {2};
    Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
    std::atexit([] { Session().Console.reset(); });
    NetAddPeer("127.0.0.1", 0, "Peer");
    // Connected without a socket: what is sent to it waits in its queue.
    tNetPeer& peer = *NetListItem(0);
    peer.Queue = std::make_unique<std::deque<pNetMessage>>();
    peer.Connected = true;
    peer.Flags = npCommands;
    NetState().PeerList->ConnectedCount = 1;
    NetState().NetworkEnabled = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const tFuzzInput input;
    // As framed from the stream.
    for (size_t at = 0; Size - at >= 4;) {
        const uint32_t size = Data[at] | Data[at + 1] << 8 | Data[at + 2] << 16 | static_cast<uint32_t>(Data[at + 3]) << 24;
        if (size < 20 || size > NetMaxMessageSize || Size - at < size) break;
        Receive(Data + at, size);
        at += size;
    }
    // As one message of the right size.
    if (Size >= 20 && Size <= NetMaxMessageSize) {
        std::vector<uint8_t> m(Data, Data + Size);
        for (size_t i = 0; i < 4; ++i) m[i] = static_cast<uint8_t>(Size >> (8 * i));
        Receive(m.data(), m.size());
    }
    // A message of any length straight to the checks.
    Receive(Data, std::min<size_t>(Size, NetMaxMessageSize));
    if (tNetPeer* peer = NetListItem(0); peer && peer->Queue) {
        peer->Queue->clear();
        peer->Pending.reset();
    }
    // What the input left for the main loop runs now, as the program's loop runs it: a window
    // a mirrored command closed is freed there, and would otherwise pile up input after input.
    MainThreadQueue().Drain();
    return 0;
}
