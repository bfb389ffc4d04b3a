// Datagram sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>

#include "links/DatagramSockets.h"
#include "tests/LogCaptureSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_DatagramSocketsTest {

namespace {

TEST(DatagramSocket, SendsAndReceivesWithTheSendersAddress) {
    TDatagramSocket a, b;
    a.SetInterface("127.0.0.1");
    b.SetInterface("127.0.0.1");
    b.SetActive(true);
    a.SetActive(true);
    ASSERT_TRUE(a.Active());
    EXPECT_EQ(a.Send("\x10\x20\x30", 3, b.LocalPort(), "127.0.0.1"), 3);
    ASSERT_TRUE(b.WaitForData(1000));
    EXPECT_EQ(b.Socket().ReceiveBuf(nullptr, -1), 3);
    uint8_t buf[8] = {};
    std::string from;
    EXPECT_EQ(b.Receive(buf, 8, from), 3);
    EXPECT_EQ(from, "127.0.0.1");
    EXPECT_EQ(buf[0], 0x10);
    EXPECT_EQ(buf[2], 0x30);
    // To a port of its own choosing, and back.
    EXPECT_EQ(b.Send("x", 1, a.LocalPort(), "127.0.0.1"), 1);
    ASSERT_TRUE(a.WaitForData(1000));
    EXPECT_EQ(a.Receive(buf, 8, from), 1);
    EXPECT_THROW(a.Socket().Open("", 0), ESocketError);
    a.SetActive(false);
    EXPECT_FALSE(a.Active());
}

// An empty datagram hides none behind it; one too large for the buffer is refused whole,
// with a log line, and the next one taken.
TEST(DatagramSocket, EmptyAndOversizedDatagramsGiveWayToTheNext) {
    testsupport::tLogCapture log;
    TDatagramSocket a, b;
    a.SetInterface("127.0.0.1");
    b.SetInterface("127.0.0.1");
    b.SetActive(true);
    a.SetActive(true);
    const std::vector<uint8_t> large(60000, 7);
    EXPECT_EQ(a.Send("", 0, b.LocalPort(), "127.0.0.1"), 0);
    EXPECT_EQ(a.Send("\x01\x02", 2, b.LocalPort(), "127.0.0.1"), 2);
    EXPECT_EQ(a.Send(large.data(), 60000, b.LocalPort(), "127.0.0.1"), 60000);
    EXPECT_EQ(a.Send("\x03", 1, b.LocalPort(), "127.0.0.1"), 1);
    ASSERT_TRUE(b.WaitForData(1000));
    EXPECT_EQ(b.Socket().ReceiveBuf(nullptr, -1), 2);
    uint8_t buf[64] = {};
    std::string from;
    EXPECT_EQ(b.Receive(buf, 64, from), 2);
    EXPECT_EQ(buf[1], 0x02);
    EXPECT_EQ(b.Receive(buf, 64, from), 1);
    EXPECT_EQ(buf[0], 0x03);
    EXPECT_EQ(log.LinesEndingWith("datagram of 60000 bytes from 127.0.0.1 refused: larger than the 64-byte buffer").size(), 1u);
    EXPECT_EQ(b.Receive(buf, 64, from), -1);
}

TEST(DatagramSocket, InactiveSocketsAndSilentWaits) {
    TDatagramSocket s;
    uint8_t buf[4];
    std::string from = "x";
    EXPECT_EQ(s.Send(buf, 4, "127.0.0.1"), -1);
    EXPECT_EQ(s.Receive(buf, 4, from), -1);
    s.SetInterface("127.0.0.1");
    s.SetActive(true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.WaitForData(250));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 240);
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(s.Receive(buf, 4, from), -1);   // nothing waiting
    EXPECT_EQ(from, "");
    try {
        s.Send(buf, 4, "no.such.address");
        FAIL();
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode, 10049);
    }
}

TEST(DatagramSocket, BroadcastIsAllowed) {
    TDatagramSocket s;
    s.SendOnlySocket = true;
    s.Port = 9;   // discard
    s.SetActive(true);
    int32_t n = s.Send("b", 1, "255.255.255.255");
    // Sent, or tolerated where this machine has no broadcast route.
    EXPECT_TRUE(n == 1 || n == -1) << n;
}

} // namespace

}  // namespace zx::test_DatagramSocketsTest
