// Peers that misbehave, on 127.0.0.1, against the console network and the engine word link
// (the engine host link's are beside its other tests): floods, stalls, peers that never read, cut
// frames, lengths at and past their bounds, bad sums, unknown types and many reconnects. Each
// link keeps its memory within its stated bound, holds the main thread only briefly, and takes
// the next valid message.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>
#include <thread>

#include "foundation/FiFo.h"
#include "foundation/Globals.h"
#include "links/ClientThread.h"
#include "links/EngineMessenger.h"
#include "links/NetCon.h"
#include "platform/Exceptions.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "tests/HostilePeerSupport.h"
#include "tests/LogCaptureSupport.h"
#include "tests/NetConsolesSupport.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HostilePeersTest {

namespace {

using testsupport::NetWire;
using testsupport::tFlooder;
using testsupport::tNetConsoles;
using testsupport::WaitUntil;

// ---- Console network ----

// Console B with a peer of its own that writes raw bytes onto B's listener (from 127.0.0.1,
// so as console A, peer 0).
struct NetHostile : ::testing::Test {
    tNetConsoles Net;
    testsupport::tLogCapture Log;
    void SetUp() override { ASSERT_TRUE(Net.Connect()); }
    uint16_t PortB() { return Net.On(Net.B, [] { return NetListenPort(); }); }
    tTcpSocket Raw() {
        tTcpSocket s;
        EXPECT_TRUE(s.Connect("127.0.0.1", PortB(), 2000));
        return s;
    }
    static void Write(tTcpSocket& s, const std::vector<uint8_t>& b) {
        ASSERT_EQ(s.Send(b.data(), static_cast<int32_t>(b.size()), 2000), static_cast<int32_t>(b.size()));
    }
    bool Logged(const std::string& Tail) {
        return tNetConsoles::Wait([&] { return !Log.LinesEndingWith(Tail).empty(); });
    }
    // A routing notice with the value, as B would record it from peer 0.
    static std::vector<uint8_t> Notice(uint8_t Value) {
        return NetWire("00 00 00 0c 00 00 00 00 00 00 00 00 " + FormatText("%.2x", Value) + " 00 00 00");
    }
};

TEST_F(NetHostile, ADataMessageTooShortForItsLengthFieldIsRefusedAndTheNextTaken) {
    // 21 bytes whose field B (its last byte shared with the sum) reads 2^32 - 1; byte 12 keeps
    // the sum right for each type.
    const struct {
        uint8_t Type, Byte12;
    } rows[] = {{2, 0xeb}, {3, 0xea}, {8, 0xe5}, {13, 0xe0}};
    tTcpSocket raw = Raw();
    for (const auto& r : rows) {
        auto m = Hex("15 00 00 00 00 00 02 00 00 00 00 00 eb 00 00 00 ff ff ff ff 03");
        m[6] = r.Type;
        m[12] = r.Byte12;
        Write(raw, m);
        EXPECT_TRUE(Logged("message of type " + std::to_string(r.Type) +
                           " from peer 0 refused: length does not match the bytes received"))
            << int(r.Type);
    }
    Write(raw, Notice(9));
    EXPECT_EQ(Net.Next(Net.ReceivedB), ToHex(Notice(9)));
    EXPECT_TRUE(Net.ReceivedB.empty());
}

TEST_F(NetHostile, LengthsAtAndPastTheirBoundsUnknownTypesAndBadSums) {
    std::string unknown = "00 00 63 00 00 00 00 00 00 00 00 00";
    for (uint32_t i = 0; i < NetMaxMessageSize - 18; ++i) unknown += " 00";
    auto badSum = Notice(3);
    badSum.back() ^= 1;
    const struct {
        std::vector<uint8_t> Wire;
        std::string Logged;
        bool Closes;
    } rows[] = {
        {Hex("00 00 00 00"), "message of 0 bytes from peer 0 refused; connection closed", true},
        {Hex("13 00 00 00"), "message of 19 bytes from peer 0 refused; connection closed", true},
        {Hex("a9 40 00 00"), "message of 16553 bytes from peer 0 refused; connection closed", true},
        {NetWire(unknown), "message of type 99 from peer 0 refused: unknown type", false},
        {badSum, "message of type 0 from peer 0 refused: checksum", false},
    };
    ASSERT_EQ(NetWire(unknown).size(), NetMaxMessageSize);
    for (const auto& r : rows) {
        tTcpSocket raw = Raw();
        Write(raw, r.Wire);
        EXPECT_TRUE(Logged(r.Logged)) << r.Logged;
        if (r.Closes) {
            uint8_t byte = 0;
            EXPECT_TRUE(WaitUntil([&] { return raw.WaitReadable(5) && raw.Receive(&byte, 1, 0) <= 0; })) << r.Logged;
            raw = Raw();
        }
        // The next valid message is taken, on this connection or (after a close) a new one.
        Write(raw, Notice(4));
        EXPECT_EQ(Net.Next(Net.ReceivedB), ToHex(Notice(4))) << r.Logged;
    }
    EXPECT_TRUE(Net.ReceivedB.empty());
}

TEST_F(NetHostile, APeerThatFloodsShutsOutNoOtherAndHoldsTheMainThreadBriefly) {
    tTcpSocket raw = Raw();
    tFlooder flood(raw, testsupport::Repeated(Notice(7), 3000));
    ASSERT_TRUE(tNetConsoles::Wait([&] { return !Net.ReceivedB.empty(); }));
    // Console A's own connection is served between the flood's reads.
    Net.On(Net.A, [] { NetSendRoutingNotice(1); });
    const std::string fromA = ToHex(Notice(1));
    double longest = 0;
    bool seen = false;
    EXPECT_TRUE(testsupport::WaitUntilTimed(
        [&] {
            seen = seen || std::find(Net.ReceivedB.begin(), Net.ReceivedB.end(), fromA) != Net.ReceivedB.end();
            Net.ReceivedB.clear();
            return seen;
        },
        longest, 3000));
    flood.Stop();
    EXPECT_GT(flood.Sent.load(), 0);
    EXPECT_LT(longest, 50.0);
}

// A flood that keeps its share full while the main thread takes a few now and then is logged
// once, not at every message that finds room again.
TEST_F(NetHostile, AShareKeptFullIsLoggedOnce) {
    tTcpSocket raw = Raw();
    Write(raw, testsupport::Repeated(Notice(5), NetInboxShare + 100));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!FiFoGlobals().Pending(rqNetQueueFull) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(FiFoGlobals().Pending(rqNetQueueFull));
    // One turn takes at most one drain's count, far less than half the share.
    MainThreadQueue().DrainTurn();
    ASSERT_LT(Net.ReceivedB.size(), NetInboxShare / 2);
    Write(raw, testsupport::Repeated(Notice(5), 300));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tNetConsoles::Wait([] { return false; }, 300);
    EXPECT_EQ(Log.LinesEndingWith("receive queue full: messages from peer 0 dropped").size(), 1u);
    ClearMessageOnce(rqNetQueueFull);
}

// Refusals wait for the main thread within their bound; past it they are counted, and the
// count is logged with the next refusal.
TEST_F(NetHostile, RefusalsOfAFloodWaitForTheLogWithinTheirBound) {
    auto bad = Notice(3);
    bad.back() ^= 1;
    const size_t before = MainThreadQueue().Pending();
    tTcpSocket raw = Raw();
    Write(raw, testsupport::Repeated(bad, 1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(MainThreadQueue().Pending(), before + NetRefusalsPending + 2);
    const std::string refused = "message of type 0 from peer 0 refused: checksum";
    ASSERT_TRUE(Logged(refused));
    // Every refusal is either logged or counted in the line before the next logged one.
    size_t counted = 0;
    EXPECT_TRUE(tNetConsoles::Wait([&] {
        if (Log.LinesEndingWith(refused).size() + counted < 1000) Write(raw, bad);
        counted = 0;
        for (const std::string& l : Log.LinesEndingWith(" refusals before this one not logged")) {
            const size_t end = l.rfind(" refusals before");
            counted += std::stoul(l.substr(l.rfind(' ', end - 1) + 1, end));
        }
        return Log.LinesEndingWith(refused).size() + counted >= 1000 && counted > 0;
    }));
}

// One connection fills only its share of the receive queue; past it its messages are
// dropped with notice 135, and the other connections still find room.
TEST_F(NetHostile, AFullReceiveQueueDropsWithNotice135AndTakesTheNextMessage) {
    ClearMessageOnce(rqNetQueueFull);
    tTcpSocket raw = Raw();
    // Nothing is drained meanwhile.
    Write(raw, testsupport::Repeated(Notice(5), NetInboxShare + 1000));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!FiFoGlobals().Pending(rqNetQueueFull) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(FiFoGlobals().Pending(rqNetQueueFull));
    Net.On(Net.A, [] { NetSendRoutingNotice(1); });
    // Everything sent has been read before the first drain.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tNetConsoles::Wait([] { return false; }, 300);
    EXPECT_EQ(Log.LinesEndingWith("receive queue full: messages from peer 0 dropped").size(), 1u);
    ASSERT_EQ(Net.ReceivedB.size(), NetInboxShare + 1);
    EXPECT_EQ(std::count(Net.ReceivedB.begin(), Net.ReceivedB.end(), ToHex(Notice(1))), 1);
    Net.ReceivedB.clear();
    Write(raw, Notice(6));
    EXPECT_EQ(Net.Next(Net.ReceivedB), ToHex(Notice(6)));
    ClearMessageOnce(rqNetQueueFull);
}

TEST_F(NetHostile, IdleConnectionsLeaveTheNetworkThreadAsleep) {
    tTcpSocket idle1 = Raw(), idle2 = Raw();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double before = testsupport::ProcessCpuMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(testsupport::ProcessCpuMs() - before, 60.0);
}

TEST_F(NetHostile, AFrameCutShortHoldsUpNoOtherPeer) {
    tTcpSocket cut = Raw();
    const auto notice = Notice(2);
    Write(cut, std::vector<uint8_t>(notice.begin(), notice.begin() + 10));
    Net.On(Net.A, [] { NetSendRoutingNotice(1); });
    EXPECT_EQ(Net.Next(Net.ReceivedB), ToHex(Notice(1)));
    // Its connection closes with the half message; a new one is heard.
    cut.Close();
    tTcpSocket next = Raw();
    Write(next, Notice(8));
    EXPECT_EQ(Net.Next(Net.ReceivedB), ToHex(Notice(8)));
    EXPECT_TRUE(Net.ReceivedB.empty());
}

// A console whose one configured peer is this test, at 127.0.0.1.
TEST(NetHostilePeer, ManyReconnectsLeakNothingAndTheNextMessageIsTaken) {
    tNetState c;
    testsupport::OnNet(c, [] {
        NetStart("127.0.0.1", 0);
        NetAddPeer("127.0.0.1", 1, "raw");
    });
    const uint16_t port = testsupport::OnNet(c, [] { return NetListenPort(); });
    std::vector<std::string> received;
    auto heard = c.Received.Subscribe([&](int32_t, const tNetMessage& m) { received.push_back(ToHex(m.Bytes)); });
    const size_t open = testsupport::OpenDescriptors();
    const testsupport::tReconnectFigures figures("console network");
    const int cycles = testsupport::ReconnectCycles(300);
    const auto notice = NetHostile::Notice(2);
    for (int i = 0; i < cycles; ++i) {
        tTcpSocket raw;
        ASSERT_TRUE(raw.Connect("127.0.0.1", port, 2000));
        // Every other connection ends in the middle of a message; some stay open a while,
        // more than one peer may hold at once.
        if (i % 2) NetHostile::Write(raw, std::vector<uint8_t>(notice.begin(), notice.begin() + 10));
        if (i % 50 == 0) {
            std::vector<tTcpSocket> held(6);
            for (auto& h : held) ASSERT_TRUE(h.Connect("127.0.0.1", port, 2000));
        }
    }
    EXPECT_TRUE(WaitUntil([&] { return testsupport::OpenDescriptors() <= open + 1; }));
    figures.Report(cycles);
    tTcpSocket last;
    ASSERT_TRUE(last.Connect("127.0.0.1", port, 2000));
    NetHostile::Write(last, NetHostile::Notice(8));
    EXPECT_TRUE(WaitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{ToHex(NetHostile::Notice(8))});
    testsupport::OnNet(c, [] { NetStop(); });
}

// While the main thread is busy the network thread makes one connection to a peer and keeps it
// for the main thread: a new one a second would have the peer close the oldest, which is the
// one the main thread takes in.
TEST(NetHostilePeer, AConnectionWaitingForTheMainThreadIsTheOnlyOneMade) {
    tTcpListener peer;
    ASSERT_TRUE(peer.Listen("127.0.0.1", 0));
    tNetState c;
    testsupport::OnNet(c, [&] {
        NetStart("127.0.0.1", 0);
        NetAddPeer("127.0.0.1", peer.LocalPort(), "peer");
    });
    std::vector<tTcpSocket> accepted;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < end)
        if (tTcpSocket s = peer.Accept(50); s.Active()) accepted.push_back(std::move(s));
    ASSERT_EQ(accepted.size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return c.PeerList->Peers[0]->Connected; }));
    testsupport::OnNet(c, [] { NetSendRoutingNotice(6); });
    std::vector<uint8_t> got(22);   // a routing notice
    int32_t have = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const int32_t n = accepted[0].Receive(got.data() + have, static_cast<int32_t>(got.size()) - have, 5);
        have += std::max(n, 0);
        return have == static_cast<int32_t>(got.size());
    }));
    ASSERT_GE(got.size(), 17u);
    EXPECT_EQ(got[16], 6);
    testsupport::OnNet(c, [] { NetStop(); });
}

// A configured peer takes command broadcasts from its connection on, before any mirroring.
TEST_F(NetHostile, ACommandBroadcastReachesAPeerRightAfterItConnects) {
    Net.On(Net.A, [] {
        EXPECT_EQ(NetListItem(0)->Flags & npMirrored, 0);
        NetState().MirroringMode = 1;
        NetBroadcastMirrorCommand(1, 2, 3, 4, true);
    });
    EXPECT_EQ(Net.Next(Net.ReceivedB), "16 00 00 00 00 00 0a 02 00 00 01 00 03 00 00 00 04 00 00 00 2a 00");
}

// ---- Engine word link ----

using tEngineHostile = testsupport::tEngineFixture;

constexpr const char* EngineMessageHex = "04 00 a5 ff 01 00 21 00 05 00 00 00 01 00 00 00 0b 00 c6 ff";

TEST_F(tEngineHostile, WordsThatNeverFormAMessageAreDroppedPastTheirBound) {
    testsupport::tLogCapture log;
    std::string garbage;
    for (int i = 0; i < 20000; ++i) garbage += "11 11 11 11 ";
    EngineSends(garbage);
    std::array<uint32_t, 256> m{};
    int32_t held = 0;
    double longest = 0;
    const auto take = [&] {
        const double start = testsupport::ThreadCpuMs();
        const int32_t len = TakeEngineMessage(m);
        longest = std::max(longest, testsupport::ThreadCpuMs() - start);
        if (len == 0) held = std::max(held, EngineMessenger()->WordCount);
        return len;
    };
    // All of it read: what is held after each look is within the bound.
    const tClientThread& client = *EngineMessenger()->ClientThread;
    EXPECT_TRUE(WaitUntil([&] { return take() == 0 && client.RxCount.load() == 80000 && client.InQueueCount() == 0; }));
    EXPECT_LE(held, EngineGarbageWords + 255);
    EXPECT_FALSE(log.LinesEndingWith("that form no message").empty());
    EngineSends(EngineMessageHex);
    int32_t len = 0;
    EXPECT_TRUE(WaitUntil([&] { return (len = take()) != 0; }));
    EXPECT_EQ(len, 5);
    EXPECT_EQ(m[0], 0xffa50004u);
    EXPECT_LT(longest, 50.0);
}

TEST_F(tEngineHostile, AReconnectDropsTheOldConnectionsHalfMessage) {
    testsupport::tLogCapture log;
    EngineSends("04 00 a5 ff 01 00 21 00");
    ASSERT_TRUE(WaitUntil([] {
        ReadEngineWords();
        return EngineMessenger()->WordCount == 2;
    }));
    tTcpListener second;
    tTcpSocket engine = testsupport::ConnectEnginePeer(second);
    ASSERT_TRUE(engine.Active());
    EXPECT_EQ(EngineMessenger()->WordCount, 0);
    const auto b = Hex(EngineMessageHex);
    ASSERT_EQ(engine.Send(b.data(), static_cast<int32_t>(b.size()), 1000), static_cast<int32_t>(b.size()));
    std::array<uint32_t, 256> m{};
    EXPECT_TRUE(WaitUntil([&] { return TakeEngineMessage(m) == 5; }));
    EXPECT_TRUE(log.LinesEndingWith("words of 7").empty());
}

TEST_F(tEngineHostile, AnEngineThatNeverReadsClosesTheLinkAtTheOutputBound) {
    testsupport::tLogCapture log;
    tClientThread& client = *EngineMessenger()->ClientThread;
    const std::vector<uint8_t> chunk(65536, 0x5a);
    int32_t most = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            client.Send(chunk.data(), static_cast<int32_t>(chunk.size()));
            most = std::max(most, client.OutQueueCount());
            return !EngineMessengerConnected();
        },
        8000));
    EXPECT_LE(most, SocketOutputLimit);
    EXPECT_LE(client.OutQueueSize(), SocketOutputLimit + 65536);
    EXPECT_TRUE(WaitUntil([&] { return !log.LinesEndingWith("bytes waiting to be sent)").empty(); }));
}

TEST_F(tEngineHostile, AnEngineTalkingWhileNobodyTakesClosesTheLinkAtTheInputBound) {
    testsupport::tLogCapture log;
    std::vector<uint8_t> talk;
    for (int i = 0; i < 3000; ++i) {
        const auto b = Hex(EngineMessageHex);
        talk.insert(talk.end(), b.begin(), b.end());
    }
    tFlooder flood(Engine, talk, 8000);
    // Nobody takes words: only the connection's events are drained.
    ASSERT_TRUE(WaitUntil([] { return !EngineMessengerConnected(); }, 8000));
    flood.Stop();
    EXPECT_LE(EngineMessenger()->ClientThread->InQueueSize(), SocketInputLimit);
    EXPECT_TRUE(WaitUntil([&] {
        return !log.LinesEndingWith(std::to_string(SocketInputLimit) + " bytes received and not taken").empty();
    }));
}

} // namespace

}  // namespace zx::test_HostilePeersTest
