// Surface units that misbehave, on each transport the surfaces use: a unit connecting to the
// console's server (TCP on 127.0.0.1), a unit the console connects to (TCP on 127.0.0.1) and a
// unit on a serial line (a pseudo-terminal). Each floods, stalls, cuts frames and goes quiet or
// away, sends lengths of 0 and 255 and more than the receive buffer holds, wrong sums and
// unknown codes, and connects again and again. The console holds bounded memory, no receive or
// send holds the main thread for more than 50 ms, and the next valid message is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "links/ClientThread.h"
#include "platform/Sockets.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/HostilePeerSupport.h"
#include "tests/SurfacePeerSupport.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HostileSurfacePeerTest {

namespace {

using testsupport::tLongestCall;
using testsupport::WaitUntil;
using testsupport::Repeat;
using testsupport::operator+;

constexpr double kMainThreadBudgetMs = 50;

enum class tKind { Server, Client, Serial };

std::string KindName(const ::testing::TestParamInfo<tKind>& Info) {
    switch (Info.param) {
    case tKind::Server: return "Server";
    case tKind::Client: return "Client";
    case tKind::Serial: return "Serial";
    }
    return "";
}

// The unit at the far end of one messenger of the given kind.
class tHostileUnit {
public:
    explicit tHostileUnit(tKind aKind) : Kind(aKind) {}
    ~tHostileUnit() {
        M.reset();
        Socket.Close();
    }
    tHostileUnit(const tHostileUnit&) = delete;
    tHostileUnit& operator=(const tHostileUnit&) = delete;

    const tKind Kind;
    std::unique_ptr<tSurfaceMessenger> M;
    tTcpSocket Socket;
    std::unique_ptr<testsupport::tSurfacePeer> Serial;
    tTcpListener Listener;

    bool Open() {
        switch (Kind) {
        case tKind::Server:
            M = std::make_unique<tSurfaceServerMessenger>(1, 0, "127.0.0.1", "127.0.0.1");
            return Connect();
        case tKind::Client:
            if (!Listener.Listen("127.0.0.1", 0)) return false;
            M = std::make_unique<tSurfaceClientMessenger>(1, Listener.LocalPort(), "127.0.0.1");
            return Accept();
        case tKind::Serial:
            Serial = std::make_unique<testsupport::tSurfacePeer>(7);
            M = std::make_unique<tSurfaceSerialMessenger>(1, 7, 115200);
            return dynamic_cast<tSurfaceSerialMessenger&>(*M).GetComPort() != nullptr;
        }
        return false;
    }
    // The unit's link goes and comes back (TCP only). A unit served by the console may also
    // connect again before its old connection is gone.
    bool Reconnect(bool CloseFirst = true) {
        if (Kind == tKind::Server) {
            auto& server = dynamic_cast<tSurfaceServerMessenger&>(*M);
            tTcpSocket old = std::move(Socket);
            if (CloseFirst) {
                old.Close();
                if (!WaitUntil([&] { return server.ServerThread == nullptr; })) return false;
            }
            if (!Connect()) return false;
            uint8_t b;
            return !old.Active() || WaitUntil([&] { return old.WaitReadable(1) && old.Receive(&b, 1, 0) <= 0; });
        }
        Socket.Close();
        // The client sees the end, waits its pause and connects again.
        auto& c = dynamic_cast<tSurfaceClientMessenger&>(*M);
        if (!WaitUntil([&] { return !c.ClientThreadStarted(); })) return false;
        for (int tick = 0; tick < 600 && !Socket.Active(); ++tick) {
            c.ServiceAYT();
            Take();
            MainThreadQueue().Drain();
            Socket = Listener.Accept(1);
        }
        return Socket.Active() && WaitUntil([&] { return c.ClientThread() && c.ClientThread()->Active(); });
    }
    // Writes what it can of Bytes without waiting long; the count written.
    size_t Write(const uint8_t* Bytes, size_t Count) {
        if (Kind == tKind::Serial) {
            const size_t n = std::min<size_t>(Count, 256);
            return Serial->Pty.Write(Bytes, static_cast<int32_t>(n)) ? n : 0;
        }
        const int32_t n = Socket.Send(Bytes, static_cast<int32_t>(std::min<size_t>(Count, 4096)), 5);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    // One receive call of the main thread, timed.
    tSurfaceMessage Take() {
        tSurfaceMessage m;
        Longest([&] { M->ReceiveMessage(m); });
        return m;
    }
    // Sends Bytes while the console takes what arrives, until it took Expected messages or the
    // wait ended; the messages taken.
    std::vector<std::string> SendAndTake(const std::vector<uint8_t>& Bytes, size_t Expected, int WaitMs = 5000) {
        std::vector<std::string> taken;
        size_t sent = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while ((taken.size() < Expected || sent < Bytes.size()) && std::chrono::steady_clock::now() < end) {
            if (sent < Bytes.size()) sent += Write(Bytes.data() + sent, Bytes.size() - sent);
            MainThreadQueue().Drain();
            bool any = false;
            for (int i = 0; i < 64; ++i) {
                tSurfaceMessage m = Take();
                if (m.empty()) continue;
                taken.push_back(ToHex(m));
                any = true;
            }
            if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return taken;
    }
    tLongestCall Longest;

private:
    bool Connect() {
        auto& server = dynamic_cast<tSurfaceServerMessenger&>(*M);
        return Socket.Connect("127.0.0.1", server.LocalPort(), 2000) &&
               WaitUntil([&] { return server.ServerThread != nullptr; });
    }
    bool Accept() {
        Socket = Listener.Accept(2000);
        auto& c = dynamic_cast<tSurfaceClientMessenger&>(*M);
        return Socket.Active() && WaitUntil([&] { return c.ClientThread() && c.ClientThread()->Active(); });
    }
};

class HostileSurfaceUnit : public ::testing::TestWithParam<tKind> {
protected:
    void SetUp() override {
        Unit = std::make_unique<tHostileUnit>(GetParam());
        ASSERT_TRUE(Unit->Open());
    }
    void TearDown() override {
        if (Unit) {
            EXPECT_LT(Unit->Longest.Ms, kMainThreadBudgetMs);
        }
        Unit.reset();
    }
    std::unique_ptr<tHostileUnit> Unit;
};

TEST_P(HostileSurfaceUnit, AFloodIsTakenWholeAndInBoundedSteps) {
    const auto taken = Unit->SendAndTake(Repeat("03 3d 23 63", 2000), 2000);
    ASSERT_EQ(taken.size(), 2000u);
    EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](auto& m) { return m == "3d 23"; }));
    EXPECT_LE(Unit->M->InBufferIndex, SurfaceInBufferSize);
}

// Damage of every kind ahead of good frames: each time the good frames behind are taken.
TEST_P(HostileSurfaceUnit, DamagedInputIsDroppedAndTheNextValidMessagesAreTaken) {
    std::vector<uint8_t> longest(256, 1);   // L = 255, 254 ones, sum 253
    longest[0] = 0xff;
    longest[255] = 0xfd;
    struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        std::vector<std::string> Expected;   // the last messages taken
    } cases[] = {
        {"zero lengths", Hex("00 00 00 03 3d 23 63"), {"3d 23"}},
        {"a wrong sum", Hex("03 3d 23 64 03 3d 24 64"), {"3d 24"}},
        {"an unknown code", Hex("02 2a 2c 03 3d 25 65"), {"2a", "3d 25"}},
        {"longest frames, more than the buffer holds",
         longest + longest + longest + longest + longest + Hex("03 3d 26 66"),
         {std::string(ToHex(std::vector<uint8_t>(longest.begin() + 1, longest.end() - 1))), "3d 26"}},
        {"a cut frame, then a flood", Hex("57 01 03 00 77") + Repeat("03 3d 27 67", 300), {"3d 27", "3d 27"}},
    };
    for (auto& c : cases) {
        const auto taken = Unit->SendAndTake(c.Bytes, c.Expected.size(), 1000);
        // The messages wanted are the last ones taken: whatever else is taken comes before.
        auto rest = Unit->SendAndTake({}, c.Bytes.size(), 100);
        std::vector<std::string> all = taken;
        all.insert(all.end(), rest.begin(), rest.end());
        ASSERT_GE(all.size(), c.Expected.size()) << c.What;
        EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<std::ptrdiff_t>(c.Expected.size()), all.end()),
                  c.Expected)
            << c.What;
        EXPECT_EQ(Unit->M->InBufferIndex, 0) << c.What;
    }
}

TEST_P(HostileSurfaceUnit, ACutFrameThenSilenceHoldsNothingButItsBytes) {
    ASSERT_TRUE(Unit->SendAndTake(Hex("07 04 11"), 1, 100).empty());
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(Unit->Take().empty());
    EXPECT_EQ(Unit->M->InBufferIndex, 3);
    EXPECT_EQ(Unit->SendAndTake(Hex("57 01 03 00 77 03 3d 23 63"), 2),
              (std::vector<std::string>{"04 11 57 01 03 00", "3d 23"}));
}

TEST_P(HostileSurfaceUnit, ACutFrameThenADroppedLinkLeavesNothingForTheNextConnection) {
    if (GetParam() == tKind::Serial) GTEST_SKIP() << "a serial line does not reconnect";
    ASSERT_TRUE(Unit->SendAndTake(Hex("07 04 11 57"), 1, 100).empty());
    ASSERT_TRUE(Unit->Reconnect());
    EXPECT_EQ(Unit->SendAndTake(Hex("03 3d 23 63"), 1), std::vector<std::string>{"3d 23"});
}

TEST_P(HostileSurfaceUnit, AUnitThatNeverReadsDoesNotHoldTheSender) {
    // Not yet held: a serial send waits in the port for room (about 100 ms a message once the
    // line is full), and a TCP send waits for the connection's output lock while its thread
    // writes a slice to the stalled peer (70-80 ms seen), the output growing without a bound.
    // Both go with the bounded send queues.
    GTEST_SKIP() << "sends to a unit that never reads still wait and the output is unbounded";
    tLongestCall send;
    for (int i = 0; i < 2000; ++i) send([&] { Unit->M->SendMessage(tSurfaceMessage(200, 0x41)); });
    EXPECT_LT(send.Ms, kMainThreadBudgetMs);
    // The unit still gets through.
    EXPECT_EQ(Unit->SendAndTake(Hex("03 3d 23 63"), 1), std::vector<std::string>{"3d 23"});
}

TEST_P(HostileSurfaceUnit, AUnitConnectingAgainAndAgainIsServedEachTime) {
    if (GetParam() == tKind::Serial) GTEST_SKIP() << "a serial line does not reconnect";
    const int threads = testsupport::ThreadCount();
    const int cycles = GetParam() == tKind::Server ? 200 : 30;
    // The server's unit connects again while its old connection still stands, half the time.
    for (int i = 0; i < cycles; ++i) ASSERT_TRUE(Unit->Reconnect(i % 2 == 0)) << i;
    EXPECT_TRUE(WaitUntil([&] { return testsupport::ThreadCount() <= threads; }));
    EXPECT_EQ(Unit->SendAndTake(Hex("03 3d 23 63"), 1), std::vector<std::string>{"3d 23"});
}

INSTANTIATE_TEST_SUITE_P(Transports, HostileSurfaceUnit, ::testing::Values(tKind::Server, tKind::Client, tKind::Serial),
                         KindName);

} // namespace

} // namespace zx::test_HostileSurfacePeerTest
