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
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "links/ClientThread.h"
#include "links/SurfaceLink.h"
#include "platform/MainThread.h"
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
    testsupport::tConnectionLog log;
    tLongestCall send;
    for (int i = 0; i < 2000; ++i) send([&] { Unit->M->SendMessage(tSurfaceMessage(200, 0x41)); });
    EXPECT_LT(send.Ms, kMainThreadBudgetMs);
    // A serial line holds far less than was sent: its queue filled and the port is to close.
    if (GetParam() == tKind::Serial) {
        EXPECT_TRUE(std::any_of(log.Lines.begin(), log.Lines.end(),
                                [](auto& l) { return l.find("COM7 closed: the unit does not read") != std::string::npos; }));
        EXPECT_TRUE(dynamic_cast<tSurfaceSerialMessenger&>(*Unit->M).TransmitError);
    }
    // The unit still gets through.
    EXPECT_EQ(Unit->SendAndTake(Hex("03 3d 23 63"), 1), std::vector<std::string>{"3d 23"});
}

// One drain call acts on a bounded share of a flood and posts one drain for the rest; the
// service ticks that come meanwhile post no more, and the posted drains take the rest.
TEST_P(HostileSurfaceUnit, ADrainTakesAFloodInBoundedShares) {
    const int total = 1000;
    const auto flood = Repeat("03 3d 23 63", total);
    int taken = 0;
    auto handle = [&](const tSurfaceMessage& m) {
        EXPECT_EQ(ToHex(m), "3d 23");
        ++taken;
    };
    MainThreadQueue().Drain();
    const size_t queued = MainThreadQueue().Pending();
    tLongestCall drain;
    int calls = 0;
    bool posted = false;
    for (size_t sent = 0; taken < total && calls < 20000; ++calls) {
        if (sent < flood.size()) sent += Unit->Write(flood.data() + sent, flood.size() - sent);
        const int before = taken;
        drain([&] { DrainSurfaceLink(*Unit->M, handle); });
        ASSERT_LE(taken - before, SurfaceDrainCount);
        // At most the one drain posted for the rest waits.
        ASSERT_LE(MainThreadQueue().Pending(), queued + 1);
        posted |= MainThreadQueue().Pending() == queued + 1;
        if (taken == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Now and then the main loop runs what was posted.
        if (calls % 4 == 3) MainThreadQueue().Drain();
    }
    EXPECT_TRUE(posted);
    EXPECT_EQ(taken, total);
    EXPECT_LT(drain.Ms, kMainThreadBudgetMs);
}

// A link freed by the handler ends the draining, and a drain posted for it finds it gone.
TEST(SurfaceDrain, ALinkFreedInTheHandlerEndsTheDraining) {
    testsupport::tSurfacePeer peer(7);
    auto m = std::make_unique<tSurfaceSerialMessenger>(1, 7, 115200);
    const auto flood = Repeat("03 3d 23 63", SurfaceDrainCount + 10);
    const auto size = static_cast<int32_t>(flood.size());
    ASSERT_TRUE(peer.Pty.Write(flood.data(), size));
    ASSERT_TRUE(WaitUntil([&] { return m->GetComPort()->ReceivingCount() == size; }));
    int taken = 0;
    std::function<void(const tSurfaceMessage&)> handle = [&](const tSurfaceMessage&) {
        if (++taken == SurfaceDrainCount + 5) m.reset();
    };
    DrainSurfaceLink(*m, handle);
    EXPECT_EQ(taken, SurfaceDrainCount);
    MainThreadQueue().Drain();
    EXPECT_EQ(taken, SurfaceDrainCount + 5);
    EXPECT_EQ(m, nullptr);
    MainThreadQueue().Drain();
    EXPECT_EQ(taken, SurfaceDrainCount + 5);
}

TEST_P(HostileSurfaceUnit, AUnitConnectingAgainAndAgainIsServedEachTime) {
    if (GetParam() == tKind::Serial) GTEST_SKIP() << "a serial line does not reconnect";
    const testsupport::tReconnectFigures figures(GetParam() == tKind::Server ? "surface server" : "surface client");
    const int cycles = testsupport::ReconnectCycles(GetParam() == tKind::Server ? 200 : 30);
    // The server's unit connects again while its old connection still stands, half the time.
    for (int i = 0; i < cycles; ++i) ASSERT_TRUE(Unit->Reconnect(i % 2 == 0)) << i;
    EXPECT_TRUE(WaitUntil([&] { return testsupport::ThreadCount() <= figures.ThreadsAtStart(); }));
    EXPECT_TRUE(WaitUntil([&] { return testsupport::DescriptorCount() <= figures.DescriptorsAtStart(); }));
    figures.Report(cycles);
    EXPECT_EQ(Unit->SendAndTake(Hex("03 3d 23 63"), 1), std::vector<std::string>{"3d 23"});
}

INSTANTIATE_TEST_SUITE_P(Transports, HostileSurfaceUnit, ::testing::Values(tKind::Server, tKind::Client, tKind::Serial),
                         KindName);

} // namespace

} // namespace zx::test_HostileSurfacePeerTest
