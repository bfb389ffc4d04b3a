// libFuzzer target: arbitrary bytes as what the local I/O board sends on its link. They reach
// the board's messenger in pieces of the sizes the first byte picks, are cut into frames there
// (length, checksum, resynchronising after damage) and every report goes through the board's
// service to its checks and what it sets off: the MIDI it passes on reaches the program's MIDI
// listeners (snapshot control by MIDI), as in the program. Nothing may crash, read outside a frame or let an exception escape, and every byte
// is taken or dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "app/WireProgram.h"
#include "foundation/SessionState.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/MemoryMessenger.h"
#include "links/LocalIOInterface.h"
#include "platform/MessageProc.h"
#include "snapshots/SnapshotData.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/TestConsole.h"

using namespace zx;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WireProgram();
    SetMessageProc([](const std::string&) {});
    testsupport::tRecCounts counts;
    counts.Inputs = {2};
    Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf(counts));
    std::atexit([] { Session().Console.reset(); });
    // "MIDI fires Snapshots": the previous and next pairs fire.
    SnapshotList().MIDIcontrol = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const tFuzzInput input;
    if (Size == 0) return 0;
    tLocalIOBoard& board = LocalIOBoard();
    auto link = std::make_unique<tMemoryMessenger>(Data, Size);
    tMemoryMessenger& m = *link;
    LocalIOOpen(board, std::move(link));
    // Each service tick reads one piece and takes what reports it completes; a bounded number
    // of ticks must take everything, unless what a report set off closed the link.
    for (size_t tick = 0; tick < 4 * Size + 8 && board.Messenger; ++tick) {
        const bool more = !m.Input.empty() || m.InBufferIndex > 0;
        LocalIOService(board);
        if (!more) break;
    }
    if (board.Messenger && !m.Input.empty()) std::abort();
    LocalIOClose(board);
    return 0;
}
