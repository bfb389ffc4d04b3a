// TCP client and server threads against peers on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "links/ClientThread.h"
#include "platform/Sockets.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ClientThreadTest {

namespace {

using testsupport::WaitUntil;

// Runs client threads and server connections against plain sockets on the loopback address, so
// real kernel buffers and real closes drive them. Tests let the system pick a free port, wait for
// events or counters, and then check queues, callbacks and timing. ReadAll gathers what the peer
// has been sent until Count bytes have come or the wait gives up. Its result can therefore be
// shorter than asked, or longer when one read brings more, and callers compare the whole content.
std::vector<uint8_t> ReadAll(tTcpSocket& s, size_t Count) {
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    WaitUntil([&] {
        // The short wait keeps each poll brief, and results of zero or below are passed over, so a
        // closed peer ends the loop only through the outer wait.
        if (s.WaitReadable(5)) {
            int32_t n = s.Receive(buf, sizeof buf, 0);
            if (n > 0) out.insert(out.end(), buf, buf + n);
        }
        return out.size() >= Count;
    });
    return out;
}

TEST(ClientThread, ConnectsCarriesBytesAndReportsThePeersClose) {
    tTcpListener peer;
    // Port 0 lets the system choose a free port, and LocalPort tells which. Listening comes before
    // Start so that the connect finds someone there.
    ASSERT_TRUE(peer.Listen("127.0.0.1", 0));
    tClientThread client("127.0.0.1", peer.LocalPort(), 1408);
    int connected = 0, disconnected = 0;
    client.OnConnected = [&](tClientThread&) { ++connected; };
    client.OnDisconnected = [&](tClientThread&) { ++disconnected; };
    client.Start();
    tTcpSocket s = peer.Accept(2000);
    ASSERT_TRUE(s.Active());
    ASSERT_TRUE(WaitUntil([&] { return connected == 1; }));

    std::vector<uint8_t> big(100000);
    // The value wraps at 256: byte 37 is 259, stored as 3. Neighbouring bytes differ, so a shifted
    // piece shows in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    client.Send(big.data(), 100000);
    // This is the room in the buffer, not what still waits, so it holds even if the thread has
    // already sent a part.
    EXPECT_GE(client.OutQueueSize(), 100000);
    EXPECT_EQ(ReadAll(s, big.size()), big);
    EXPECT_EQ(client.TxCount.load(), 100000);

    ASSERT_EQ(s.Send("\x01\x02\x03", 3, 100), 3);
    ASSERT_TRUE(WaitUntil([&] { return client.InQueueCount() == 3; }));
    uint8_t got[10] = {};
    EXPECT_EQ(client.Receive(got, 10), 3);   // more asked than waiting
    EXPECT_EQ(ToHex(std::vector<uint8_t>(got, got + 3)), "01 02 03");

    s.Close();
    // Only the event is waited for. Active and Finished are then read at once, so both must
    // already have changed by the time the callback has run.
    ASSERT_TRUE(WaitUntil([&] { return disconnected == 1; }));
    EXPECT_FALSE(client.Active());
    EXPECT_TRUE(client.Finished());
}

TEST(ClientThread, OutputBufferGrowsByWhatIsAsked) {
    tClientThread client("127.0.0.1", 1, 1408);   // never started
    std::vector<uint8_t> b(100000, 1);
    client.Send(b.data(), 100000);
    // The buffer starts with 65536 bytes and grows by the length asked: 65536 + 100000 = 165536.
    // With no thread running nothing leaves the queue, so the counts are exact.
    EXPECT_EQ(client.OutQueueSize(), 165536);
    EXPECT_EQ(client.OutQueueCount(), 100000);
    client.Send(b.data(), 10);
    // 100010 bytes now wait and still fit, so the room stays as it was.
    EXPECT_EQ(client.OutQueueSize(), 165536);
    client.ClearOutputQueue();
    EXPECT_EQ(client.OutQueueCount(), 0);
}

TEST(ClientThread, OutputPastItsBoundIsNotTakenAndMarksTheConnection) {
    tClientThread client("127.0.0.1", 1, 1408);   // never started
    // Ten bytes short of the bound: the next ten fill it exactly and are still taken, and the
    // single byte after them is refused and sets the mark.
    std::vector<uint8_t> b(SocketOutputLimit - 10, 1);
    client.Send(b.data(), static_cast<int32_t>(b.size()));
    EXPECT_FALSE(client.Overflowed());
    client.Send(b.data(), 10);
    EXPECT_FALSE(client.Overflowed());
    client.Send(b.data(), 1);
    EXPECT_TRUE(client.Overflowed());
    EXPECT_EQ(client.OutQueueCount(), SocketOutputLimit);
}

// A large backlog taken in small pieces arrives whole and in order, and each take costs
// what it takes, not what waits behind it.
TEST(ClientThread, SmallTakesFromALargeBacklogKeepTheOrder) {
    tTcpListener l;
    ASSERT_TRUE(l.Listen("127.0.0.1", 0));
    tClientThread client("127.0.0.1", l.LocalPort(), 1408);
    client.Start();
    tTcpSocket peer = l.Accept(2000);
    ASSERT_TRUE(peer.Active());
    std::vector<uint8_t> sent(1 << 20);
    // The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0 but byte 256 is 1793,
    // stored as 1. Blocks of 256 bytes that changed places would be noticed.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + i / 251);
    ASSERT_EQ(peer.Send(sent.data(), static_cast<int32_t>(sent.size()), 2000), static_cast<int32_t>(sent.size()));
    // The client's input queue takes the whole 1048576 bytes before any is removed, unlike a
    // server connection, which stops at 65536.
    ASSERT_TRUE(WaitUntil([&] { return client.InQueueCount() == static_cast<int32_t>(sent.size()); }));
    std::vector<uint8_t> got;
    got.reserve(sent.size());
    uint8_t piece[16];
    const auto start = std::chrono::steady_clock::now();
    // That makes 65536 takes of 16 bytes. Moving the remaining bytes forward at each take would
    // copy about 34 GB in all, far beyond the time allowed below.
    while (got.size() < sent.size()) {
        const int32_t n = client.Receive(piece, sizeof piece);
        got.insert(got.end(), piece, piece + n);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_TRUE(got == sent);
    client.Stop();
}

TEST(ClientThread, ARefusedConnectIsReportedWithItsNumber) {
    tTcpListener l;
    ASSERT_TRUE(l.Listen("127.0.0.1", 0));
    uint16_t port = l.LocalPort();
    // Closing the listener leaves a port number on which nobody listens, so the connect is
    // refused.
    l.Close();
    tClientThread client("127.0.0.1", port, 1408);
    int32_t code = 0;
    TErrorEvent kind = TErrorEvent::eeGeneral;
    client.OnSocketError = [&](tClientThread&, TErrorEvent e, int32_t& c) {
        kind = e;
        code = c;
    };
    client.Start();
    // The code is the signal, and the callback sets it after the kind, so both are in place when
    // the wait ends.
    ASSERT_TRUE(WaitUntil([&] { return code != 0; }));
    EXPECT_EQ(code, 10061);
    EXPECT_EQ(kind, TErrorEvent::eeConnect);
    EXPECT_TRUE(WaitUntil([&] { return client.Finished(); }));
}

TEST(ClientThread, StopsPromptlyAgainstAPeerThatStalls) {
    tTcpListener peer;
    ASSERT_TRUE(peer.Listen("127.0.0.1", 0));
    // Held by pointer so that the destructor can be run, and timed, at a chosen moment.
    auto client = std::make_unique<tClientThread>("127.0.0.1", peer.LocalPort(), 1408);
    client->Start();
    tTcpSocket s = peer.Accept(2000);
    ASSERT_TRUE(s.Active());
    // The peer never reads: the kernel's buffers fill and the rest stays queued (as much as
    // the output buffer's bound allows).
    std::vector<uint8_t> b(SocketOutputLimit, 0xAA);
    client->Send(b.data(), static_cast<int32_t>(b.size()));
    // Waiting for the first bytes to go out makes sure the thread is connected and in the middle
    // of its output when it is destroyed.
    ASSERT_TRUE(WaitUntil([&] { return client->TxCount.load() > 0; }));
    auto start = std::chrono::steady_clock::now();
    client.reset();   // joins
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    MainThreadQueue().Drain();   // events of a freed client are dropped
}

TEST(ServerThread, ServesAConnectionWithBuffersFromTheStart) {
    tServerSocket server;
    ASSERT_TRUE(server.Open("127.0.0.1", 0));
    EXPECT_EQ(server.LocalAddress(), "127.0.0.1");
    tServerThread* conn = nullptr;
    int ended = 0;
    server.OnClientConnect = [&](tServerThread& t) {
        conn = &t;
        t.Send("hi", 2);   // at once: the buffers exist
    };
    server.OnClientDisconnect = [&](tServerThread&) { ++ended; };
    tTcpSocket c;
    ASSERT_TRUE(c.Connect("127.0.0.1", server.LocalPort(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return conn != nullptr; }));
    EXPECT_EQ(ToHex(ReadAll(c, 2)), "68 69");
    EXPECT_EQ(conn->InQueueSize(), 65536);

    // More than the input buffer holds: reading stops until the owner takes bytes.
    std::vector<uint8_t> b(100000);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
    size_t sent = 0;
    while (sent < b.size()) {
        int32_t n = c.Send(b.data() + sent, static_cast<int32_t>(b.size() - sent), 50);
        ASSERT_GE(n, 0);
        sent += static_cast<size_t>(n);
        MainThreadQueue().Drain();
        // Nothing was taken within the 50 ms, so the buffers on the way are full. What remains is
        // sent below, once the owner takes bytes.
        if (n == 0) break;
    }
    // Exactly the buffer's size: the other 34464 bytes stay in the kernel or unsent.
    ASSERT_TRUE(WaitUntil([&] { return conn->InQueueCount() == 65536; }));
    std::vector<uint8_t> got(100000);
    size_t have = 0;
    ASSERT_TRUE(WaitUntil([&] {
        // Sending goes on without waiting while the owner takes, because each take makes room for
        // more.
        if (sent < b.size()) {
            int32_t n = c.Send(b.data() + sent, static_cast<int32_t>(b.size() - sent), 0);
            if (n > 0) sent += static_cast<size_t>(n);
        }
        have += static_cast<size_t>(conn->Receive(got.data() + have, static_cast<int32_t>(got.size() - have)));
        return have == got.size();
    }));
    EXPECT_EQ(got, b);

    c.Close();
    ASSERT_TRUE(WaitUntil([&] { return ended == 1; }));
    EXPECT_TRUE(server.Clients().empty());
}

TEST(ServerThread, OnlyTheAllowedPeerIsServedAndCloseEndsEveryConnection) {
    tServerSocket server;
    server.AllowedPeer = "127.0.0.2";
    ASSERT_TRUE(server.Open("", 0));
    int connects = 0;
    server.OnClientConnect = [&](tServerThread&) { ++connects; };
    tTcpSocket c;
    // The connect itself succeeds, since the kernel completes it before the server can judge the
    // address. The refusal shows only as a close.
    ASSERT_TRUE(c.Connect("127.0.0.1", server.LocalPort(), 1000));
    uint8_t b;
    ASSERT_TRUE(c.WaitReadable(2000));
    EXPECT_LE(c.Receive(&b, 1, 0), 0);   // closed by the server
    // Handles events already queued, so that a connect wrongly reported would be counted before
    // the check.
    MainThreadQueue().Drain();
    EXPECT_EQ(connects, 0);

    server.AllowedPeer.clear();
    ASSERT_TRUE(server.Open("", 0));   // the peer rule is taken at opening
    tTcpSocket d;
    ASSERT_TRUE(d.Connect("127.0.0.1", server.LocalPort(), 1000));
    ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
    server.Close();
    // Checked without a wait: the list must be empty when Close returns.
    EXPECT_TRUE(server.Clients().empty());
    ASSERT_TRUE(d.WaitReadable(2000));
    EXPECT_LE(d.Receive(&b, 1, 0), 0);
}

} // namespace

}  // namespace zx::test_ClientThreadTest
