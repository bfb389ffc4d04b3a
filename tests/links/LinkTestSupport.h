#pragma once
// Waiting for a link's threads in tests: the main-thread queue is drained while waiting, so
// that what the threads post arrives as it would in the program.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/RTControls.h"
#include "links/EngineMessenger.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "tests/MessageLines.h"
#include "tests/TestHex.h"

namespace testsupport {

// A left click near the left edge of a window's control, as the window system sends it.
inline void Click(zx::TControl& Control) {
    zx::SimulateMouse(Control, zx::TMouseAction::Down, zx::mbLeft, 6, Control.Height() / 2);
    zx::SimulateMouse(Control, zx::TMouseAction::Up, zx::mbLeft, 6, Control.Height() / 2);
}

// Drains the main-thread queue until Done() or TimeoutMs; returns Done().
inline bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 2000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        zx::MainThreadQueue().Drain();
        if (Done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// What a peer reads until Count bytes came (or the wait ends), as hex; Pump runs before each
// look (a link's transmit service, say).
inline std::string PeerReads(zx::tTcpSocket& Peer, size_t Count, const std::function<void()>& Pump = {}) {
    std::vector<uint8_t> out;
    uint8_t buf[4096];
    WaitUntil([&] {
        if (Pump) Pump();
        if (Peer.WaitReadable(5)) {
            int32_t n = Peer.Receive(buf, static_cast<int32_t>(std::min(sizeof buf, Count - out.size())), 0);
            if (n > 0) out.insert(out.end(), buf, buf + n);
        }
        return out.size() >= Count;
    });
    return ToHex(out);
}

// The engine word link made and connected to an engine on 127.0.0.1 that Listener accepts;
// the engine's end (inactive when the link did not connect).
inline zx::tTcpSocket ConnectEnginePeer(zx::tTcpListener& Listener) {
    if (!Listener.Listen("127.0.0.1", 0)) return {};
    zx::MakeEngineMessenger().Connect("127.0.0.1", Listener.LocalPort());
    zx::tTcpSocket engine = Listener.Accept(2000);
    if (engine.Active()) WaitUntil([] { return zx::EngineMessengerConnected(); });
    return engine;
}

// The lines sent to the main window's debug display while it lives.
class tDebugLines {
public:
    tDebugLines()
        : FOld(zx::SetRTSendMessage([this](uint32_t Msg, uintptr_t, intptr_t L) {
              if (Msg == zx::umDebugText) Lines.push_back(reinterpret_cast<const zx::tShortString<255>*>(L)->str());
          })) {}
    ~tDebugLines() { zx::SetRTSendMessage(FOld); }
    std::vector<std::string> Lines;

private:
    zx::TRTSendMessage FOld;
};

} // namespace testsupport
