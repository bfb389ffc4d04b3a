// The serial device, TCP and UDP classes against peers on this machine.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/SerialDevices.h"
#include "platform/Sockets.h"
#include "platform/Threads.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LinkTransportsTest {

namespace {

// The pseudo-terminal plays the far end of the line: what dev writes is read from pty, and the
// other way round.
TEST(SerialDevice, CarriesBytesBothWaysOverAPseudoTerminal) {
    tPseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    tSerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.DevicePath(), 115200, true));
    const uint8_t out[] = {2, 0, 2, 0xFF, 0x11, 0x13};   // flow-control characters pass raw
    ASSERT_EQ(dev.Write(out, 6), 6);
    uint8_t got[6] = {};
    ASSERT_EQ(pty.Read(got, 6, 1000), 6);
    EXPECT_EQ(std::memcmp(got, out, 6), 0);

    const uint8_t in[] = {3, 65, 40, 108};
    ASSERT_TRUE(pty.Write(in, 4));
    // Read does not block, so without this wait it could return 0 before the four bytes have
    // arrived.
    auto w = dev.Wait(false, true, 1000);
    EXPECT_TRUE(w.Readable);
    uint8_t back[8] = {};
    EXPECT_EQ(dev.Read(back, 8), 4);
    EXPECT_EQ(std::memcmp(back, in, 4), 0);
    EXPECT_EQ(dev.Read(back, 8), 0);   // nothing waiting: no block
    dev.SetDTR(true);                  // a pseudo-terminal has no modem lines: harmless
    dev.SetDTR(false);
}

TEST(SerialDevice, WakeEndsAWaitAndMissingDevicesAreRefused) {
    tPseudoTerminal pty;
    tSerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.DevicePath(), 9600, false));
    // The wake may come before the wait has begun or during it. The check must hold in both
    // orders, so an early wake has to be kept for the next wait.
    std::thread t([&] { dev.Wake(); });
    auto w = dev.Wait(false, true, 5000);
    t.join();
    EXPECT_TRUE(w.Woken);
    tSerialDevice none;
    EXPECT_FALSE(none.Open("/dev/zx-no-such-port", 115200, false));
    // 2 is the system's number for no such file or directory.
    EXPECT_EQ(none.LastError(), 2);
}

TEST(TcpSocket, ConnectsSendsAndSeesThePeerClose) {
    tTcpListener l;
    // Port 0 lets the system choose a free port, which LocalPort then tells the client.
    ASSERT_TRUE(l.Listen("127.0.0.1", 0));
    ASSERT_EQ(l.LocalAddress(), "127.0.0.1");
    tTcpSocket c;
    // The connection completes while it is still queued at the listener, so one thread can connect
    // first and accept afterwards.
    ASSERT_TRUE(c.Connect("127.0.0.1", l.LocalPort(), 1000));
    tTcpSocket s = l.Accept(1000);
    ASSERT_TRUE(s.Active());
    EXPECT_EQ(c.Send("abcd", 4, 100), 4);
    char buf[8] = {};
    ASSERT_TRUE(s.WaitReadable(1000));
    EXPECT_EQ(s.Receive(buf, 8, 0), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    // An open connection with nothing waiting gives -1 and WSAEWOULDBLOCK. The 0 at the end means
    // that the peer has closed, so callers must keep the two apart.
    EXPECT_EQ(s.Receive(buf, 8, 0), -1);
    EXPECT_EQ(s.LastError(), WSAEWOULDBLOCK);
    c.Close();
    ASSERT_TRUE(s.WaitReadable(1000));
    EXPECT_EQ(s.Receive(buf, 8, 0), 0);
}

TEST(TcpSocket, RefusedConnectGivesTheWindowsNumber) {
    tTcpListener l;
    ASSERT_TRUE(l.Listen("127.0.0.1", 0));
    uint16_t port = l.LocalPort();
    // The listener only served to find a port. Once it is closed nobody listens there, and the
    // connect is refused.
    l.Close();
    tTcpSocket c;
    EXPECT_FALSE(c.Connect("127.0.0.1", port, 1000));
    EXPECT_EQ(c.LastError(), WSAECONNREFUSED);
    EXPECT_FALSE(c.Connect("not-an-address", 1, 100));
    EXPECT_EQ(c.LastError(), 10049);
}

TEST(SocketErrorCode, MapsTheSystemNumbers) {
    // The left side uses the system's names, whose values differ between platforms; the right side
    // holds the fixed Windows numbers callers compare with.
    struct { int Errno; int32_t Code; } cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ECONNRESET, 10054}, {EAGAIN, 10035},
        {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {EADDRINUSE, 10048}, {ENOTCONN, 10057}};
    for (auto& c : cases) EXPECT_EQ(SocketErrorCode(c.Errno), c.Code) << c.Errno;
}

TEST(UdpSocket, DatagramsCarryTheirSenderAndTheWaitTimesOut) {
    tUdpSocket a, b;
    ASSERT_TRUE(a.Open("127.0.0.1", 0, false));
    ASSERT_TRUE(b.Open("127.0.0.1", 0, false));
    uint32_t lo;
    ASSERT_TRUE(ParseIPv4("127.0.0.1", lo));
    EXPECT_EQ(a.SendTo("hello", 5, lo, b.LocalPort()), 5);
    ASSERT_TRUE(b.WaitReadable(1000));
    // The waiting datagram's size can be asked without taking it: the receive after this still
    // gets all 5 bytes.
    EXPECT_EQ(b.Pending(), 5);
    char buf[16];
    std::string from;
    uint16_t port = 0;
    EXPECT_EQ(b.ReceiveFrom(buf, 16, from, port), 5);
    EXPECT_EQ(from, "127.0.0.1");
    EXPECT_EQ(port, a.LocalPort());
    EXPECT_FALSE(b.WaitReadable(20));
    EXPECT_EQ(b.ReceiveFrom(buf, 16, from, port), -1);
    EXPECT_EQ(b.LastError(), WSAEWOULDBLOCK);
}

TEST(Thread, TerminateWakesASleepAndJoins) {
    tThread t;
    std::atomic<int> passes{0};
    ASSERT_TRUE(t.Start([&] {
        while (!t.Terminated()) {
            ++passes;
            t.Sleep(10000);
        }
    }));
    while (passes == 0) std::this_thread::yield();
    // The first pass has been counted, so the thread is in its sleep of 10 seconds or about to
    // enter it. Terminate ends the sleep, the loop sees Terminated, and the count stays at 1.
    t.Terminate();
    // The thread's function uses passes by reference, and passes is destroyed before t, so the
    // thread must have ended by then.
    t.WaitFor();
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(passes, 1);
}

} // namespace

}  // namespace zx::test_LinkTransportsTest
