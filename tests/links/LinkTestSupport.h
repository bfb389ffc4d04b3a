#pragma once
// Waiting for a link's threads in tests: the main-thread queue is drained while waiting, so
// that what the threads post arrives as it would in the program.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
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

// CPU time of the whole process, or of the calling thread, so far, in milliseconds. What a
// call holds the main thread for is measured in the thread's own time, so that a loaded
// machine's scheduling does not count.
inline double CpuMs(clockid_t Clock) {
    timespec t{};
    ::clock_gettime(Clock, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
inline double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }
inline double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

// WaitUntil that also measures the longest single pass through the main-thread queue (what
// one drain holds the main thread for), in milliseconds of the main thread's time.
inline bool WaitUntilTimed(const std::function<bool()>& Done, double& LongestMs, int TimeoutMs = 2000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        const double start = ThreadCpuMs();
        // One turn, as the program's event loop takes it: a drain that reposts itself runs again
        // in the next turn.
        zx::MainThreadQueue().DrainTurn();
        LongestMs = std::max(LongestMs, ThreadCpuMs() - start);
        if (Done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Descriptors this process holds open.
inline size_t OpenDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A peer that floods: a thread of its own writes Bytes over and over on Socket until stopped,
// the socket fails or MaxMs passed.
class tFlooder {
public:
    tFlooder(zx::tTcpSocket& Socket, std::vector<uint8_t> Bytes, int MaxMs = 3000)
        : FThread([this, &Socket, Bytes = std::move(Bytes), MaxMs] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(MaxMs);
              while (!FStop && std::chrono::steady_clock::now() < end) {
                  const int32_t n = Socket.Send(Bytes.data(), static_cast<int32_t>(Bytes.size()), 20);
                  if (n < 0) break;
                  Sent += n;
              }
          }) {}
    ~tFlooder() { Stop(); }
    void Stop() {
        FStop = true;
        if (FThread.joinable()) FThread.join();
    }
    std::atomic<int64_t> Sent{0};

private:
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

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
