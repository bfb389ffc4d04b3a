// Peers of the console's surface server on 127.0.0.1 that crowd the real unit out: a burst of
// connections from the unit's own address, a peer from another address (127.0.0.2) that
// connects first and then sends nothing or a byte now and then, and a flood of connections
// the server refuses. The server makes no thread per connection, the unit always gets the port
// back, a peer that never shows itself to be a surface's unit is timed out, and refusals cost
// the main thread one call at a time and the log one line a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "platform/Timers.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/HostilePeerSupport.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceServerPeersTest {

namespace {

using testsupport::tLongestCall;
using testsupport::WaitUntil;

constexpr double kMainThreadBudgetMs = 50;
const char* const kUnit = "127.0.0.1";
const char* const kStranger = "127.0.0.2";
const char* const kFrame = "03 3d 23 63";   // a valid frame: [3d 23]

// The server closed the connection (or reset it), looked at once and then until the wait
// ended; the main thread is not run.
bool ClosedByServer(tTcpSocket& S, int TimeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    uint8_t b[64];
    do {
        if (!S.WaitReadable(5)) continue;
        const int32_t n = S.Receive(b, sizeof b, 0);
        if (n == 0 || (n < 0 && S.LastError() != WSAEWOULDBLOCK)) return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

struct SurfaceServerPeers : ::testing::Test {
    void SetUp() override { Open(""); }
    void TearDown() override { EXPECT_LT(Longest.Ms, kMainThreadBudgetMs); }
    void Open(const std::string& AllowedPeer) {
        M.reset();
        M = std::make_unique<tSurfaceServerMessenger>(1, 0, kUnit, AllowedPeer);
        ASSERT_TRUE(M->Listening());
    }
    // The address of the connection served; "" when none.
    std::string Served() const { return M->ServerThread ? M->ServerThread->PeerAddress() : std::string(); }
    bool Connect(tTcpSocket& S, const char* From) { return S.Connect(kUnit, M->LocalPort(), 2000, From); }
    // Runs the main thread, each call timed, until Done.
    bool RunUntil(const std::function<bool()>& Done, int TimeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
        for (;;) {
            Longest([] { MainThreadQueue().Drain(); });
            if (Done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The unit sends a frame over S and the console takes it.
    bool Shows(tTcpSocket& S) {
        const auto bytes = Hex(kFrame);
        if (S.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000) != static_cast<int32_t>(bytes.size())) return false;
        return RunUntil([&] {
            tSurfaceMessage m;
            Longest([&] { M->ReceiveMessage(m); });
            return ToHex(m) == "3d 23";
        });
    }
    testsupport::tConnectionLog Log;
    std::unique_ptr<tSurfaceServerMessenger> M;
    tLongestCall Longest;
};

// A burst from the address served: the accepting thread keeps only the newest connection for
// the main thread and closes the rest without a thread; one call takes it in.
TEST_F(SurfaceServerPeers, ABurstFromTheServedAddressMakesNoThreadPerConnection) {
    tTcpSocket unit;
    ASSERT_TRUE(Connect(unit, kUnit));
    ASSERT_TRUE(RunUntil([&] { return Served() == kUnit; }));
    ASSERT_TRUE(Shows(unit));
    const int threads = testsupport::ThreadCount();
    const size_t queued = MainThreadQueue().Pending();
    constexpr int kBurst = 300;
    std::vector<tTcpSocket> burst(kBurst);
    int peak = threads;
    for (auto& s : burst) {
        ASSERT_TRUE(Connect(s, kUnit));
        peak = std::max(peak, testsupport::ThreadCount());
    }
    // All but the newest are closed while the main thread has not run.
    for (int i = 0; i < kBurst - 1; ++i) ASSERT_TRUE(ClosedByServer(burst[static_cast<size_t>(i)])) << i;
    peak = std::max(peak, testsupport::ThreadCount());
    EXPECT_LE(peak, threads);
    EXPECT_LE(MainThreadQueue().Pending(), queued + 1);
    // One turn takes the newest in and lets the old connection go.
    ASSERT_TRUE(RunUntil([&] { return M->ServerThread && ClosedByServer(unit, 0); }));
    EXPECT_TRUE(Shows(burst.back()));
    EXPECT_LE(testsupport::ThreadCount(), threads);
    std::printf("[ figures  ] surface server burst: %d connections; threads %d, at most %d; longest main-thread call %.1f ms\n",
                kBurst, threads, peak, Longest.Ms);
}

// A stranger that connects first holds the port only until the unit comes; once the unit has
// shown itself, the stranger is refused, also while the unit's own reconnect has not shown
// itself yet.
TEST_F(SurfaceServerPeers, AnIdlePeerFromAnotherAddressGivesWayToTheUnit) {
    tTcpSocket stranger, unit, again;
    ASSERT_TRUE(Connect(stranger, kStranger));
    ASSERT_TRUE(RunUntil([&] { return Served() == kStranger; }));
    ASSERT_TRUE(Connect(unit, kUnit));
    ASSERT_TRUE(RunUntil([&] { return Served() == kUnit; }));
    EXPECT_TRUE(ClosedByServer(stranger));
    ASSERT_TRUE(Shows(unit));

    ASSERT_TRUE(Connect(again, kStranger));
    EXPECT_TRUE(ClosedByServer(again));
    ASSERT_TRUE(RunUntil([&] { return Log.Lines.size() > 0 && Log.Lines.back() == "Surface 1 client 127.0.0.2 refused"; }));
    EXPECT_EQ(Served(), kUnit);

    // The unit reconnects; the stranger comes before its first frame and is still refused.
    tTcpSocket reconnect;
    ASSERT_TRUE(Connect(reconnect, kUnit));
    ASSERT_TRUE(RunUntil([&] { return ClosedByServer(unit, 0); }));
    ASSERT_TRUE(Connect(stranger, kStranger));
    EXPECT_TRUE(ClosedByServer(stranger));
    RunUntil([] { return true; });
    EXPECT_EQ(Served(), kUnit);
    EXPECT_TRUE(Shows(reconnect));
}

// A peer that sends nothing, or bytes that never make a frame, is closed when the show timer
// fires; one that sent a frame is not.
TEST_F(SurfaceServerPeers, APeerThatNeverShowsItselfIsTimedOut) {
    struct {
        const char* What;
        const char* From;
        const char* Sends;   // hex, before the timer fires
        bool Closed;
    } cases[] = {
        {"silent stranger", kStranger, "", true},
        {"a byte now and then", kStranger, "03 3d", true},
        {"silent, from the unit's address", kUnit, "", true},
        {"the unit", kUnit, kFrame, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Open("");
        tTcpSocket peer;
        ASSERT_TRUE(Connect(peer, c.From));
        ASSERT_TRUE(RunUntil([&] { return Served() == c.From; }));
        const auto bytes = Hex(c.Sends);
        if (!bytes.empty()) {
            ASSERT_EQ(peer.Send(bytes.data(), static_cast<int32_t>(bytes.size()), 1000), static_cast<int32_t>(bytes.size()));
            const int32_t want = static_cast<int32_t>(bytes.size());
            ASSERT_TRUE(RunUntil([&] {
                tSurfaceMessage m;
                Longest([&] { M->ReceiveMessage(m); });
                return !m.empty() || M->InBufferIndex == want;
            }));
        }
        Longest([&] { M->ShowTimer().Fire(); });
        EXPECT_EQ(M->ServerThread == nullptr, c.Closed);
        EXPECT_EQ(ClosedByServer(peer, c.Closed ? 5000 : 50), c.Closed);
        // The port is free for the unit again.
        tTcpSocket unit;
        ASSERT_TRUE(Connect(unit, kUnit));
        ASSERT_TRUE(RunUntil([&] { return Served() == kUnit && ClosedByServer(peer, 0); }));
    }
}

// A flood of refused connections: one main-thread call at a time waits for the refusals, and
// the log holds a line a second with their count, every refusal counted.
TEST_F(SurfaceServerPeers, RefusalsOfAFloodReachTheMainThreadAndTheLogFolded) {
    Open(kUnit);
    const auto start = std::chrono::steady_clock::now();
    const size_t queued = MainThreadQueue().Pending();
    constexpr int kFlood = 1500;
    tTcpSocket last;
    for (int i = 0; i < kFlood; ++i) {
        tTcpSocket s;
        ASSERT_TRUE(Connect(i + 1 == kFlood ? last : s, kStranger)) << i;
        if (i % 100 == 0) {
            EXPECT_LE(MainThreadQueue().Pending(), queued + 1) << i;
        }
    }
    // The accepting thread refuses in order: the last one closed, every one is counted.
    ASSERT_TRUE(ClosedByServer(last));
    EXPECT_LE(MainThreadQueue().Pending(), queued + 1);
    RunUntil([] { return true; });
    M.reset();   // writes the count held back
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    int64_t counted = 0;
    size_t lines = 0;
    for (const std::string& l : Log.Lines) {
        if (l.rfind("Surface 1 client 127.0.0.2 refused", 0) != 0) continue;
        ++lines;
        const size_t open = l.find(" (");
        counted += open == std::string::npos ? 1 : std::stoll(l.substr(open + 2));
    }
    EXPECT_EQ(counted, kFlood);
    EXPECT_LE(lines, static_cast<size_t>(3 + seconds));
    std::printf("[ figures  ] surface server refusals: %d in %lld s; %zu log lines; longest main-thread call %.1f ms\n",
                kFlood, static_cast<long long>(seconds), lines, Longest.Ms);
}

} // namespace

} // namespace zx::test_SurfaceServerPeersTest
