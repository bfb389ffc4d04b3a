// Serial ports against a pseudo-terminal pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "links/ComPorts.h"
#include "platform/SerialDevices.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ComPortsTest {

namespace {

using testsupport::WaitUntil;

// Runs serial ports on a pseudo-terminal, with the test holding the other end as the peer. The
// fixture gives port number 4 the terminal's device path before each test, and a port must be made
// after that, since it finds its device by number. Send waits for room for a limited time and
// takes all or nothing, while QueueSend returns at once and refuses when its queue is full. The
// last tests need no terminal: they check the port list and the error texts.
struct tPortFixture : ::testing::Test {
    tPseudoTerminal Pty;
    void SetUp() override {
        ASSERT_TRUE(Pty.IsOpen());
        SetSerialPortPath(4, Pty.DevicePath());
    }
    std::vector<uint8_t> PeerRead(int32_t Count) {
        std::vector<uint8_t> b(static_cast<size_t>(Count));
        int32_t n = Pty.Read(b.data(), Count, 2000);
        // Cut to what really came, so a timeout or a failed read gives a short or empty result
        // that fails the caller's comparison.
        b.resize(static_cast<size_t>(std::max(n, 0)));
        return b;
    }
};

TEST_F(tPortFixture, BytesTravelBothWays) {
    tComPort port(4, 115200, true);
    auto out = Hex("02 00 02 03 02 02 07");
    EXPECT_EQ(port.Send(out.data(), 7), 7);
    EXPECT_EQ(ToHex(PeerRead(7)), "02 00 02 03 02 02 07");

    // The last two bytes, 11 and 13, are XON and XOFF. They arrive among the six only if the line
    // does not take them as flow control.
    auto in = Hex("03 41 28 6c 11 13");
    ASSERT_TRUE(Pty.Write(in.data(), 6));
    ASSERT_TRUE(WaitUntil([&] { return port.ReceivingCount() == 6; }));
    uint8_t next = 0;
    // Peeking leaves the byte in place: the Receive below still starts with 03.
    EXPECT_TRUE(port.PeekNextByte(next));
    EXPECT_EQ(next, 3);
    uint8_t got[8] = {};
    EXPECT_EQ(port.Receive(got, 4), 4);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(got, got + 4)), "03 41 28 6c");
    port.ClearInputQueue();
    EXPECT_EQ(port.Receive(got, 8), 0);
    EXPECT_FALSE(port.PeekNextByte(next));
}

TEST_F(tPortFixture, SendRefusesWhatCannotFitWhole) {
    tComPort port(4, 115200, false);
    std::vector<uint8_t> big(5000, 0x55);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Send(big.data(), 5000), 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that Send did wait for room before it refused.
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 1000);
    // The port has taken nothing since: the next send that cannot fit does not wait again,
    // and one that fits goes in.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Send(big.data(), 5000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(port.Send(big.data(), 0), 0);
    // Neither refusal left a part of its bytes behind.
    EXPECT_EQ(port.SendingCount(), 0);
    EXPECT_EQ(port.Send(big.data(), 10), 10);
}

TEST_F(tPortFixture, AnIdlePortAnswersARetrieveAtOnce) {
    tComPort port(4, 115200, false);
    uint8_t buf[16];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.RetrieveOutputQueue(buf, 16), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    port.ToggleDTR();
    // The port still sends afterwards.
    EXPECT_EQ(port.SendString("ok"), 2);
    EXPECT_EQ(ToHex(PeerRead(2)), "6f 6b");
}

// A peer that does not read: queued frames never wait, stop at their bound, and once the
// peer reads they arrive whole and in order, a frame sent the waiting way between them too.
TEST_F(tPortFixture, QueuedFramesNeverWaitStopAtTheirBoundAndArriveWhole) {
    tComPort port(4, 115200, false);
    std::vector<uint8_t> queued;
    double longestMs = 0;
    int32_t frame = 0;
    // The 4000 only ends the loop if no bound is met; the test expects a refusal earlier.
    for (; frame < 4000; ++frame) {
        // The fill stays within 0 to 127, so the ff of the marker frame cannot occur in a queued
        // one.
        const std::vector<uint8_t> f(100, static_cast<uint8_t>(frame % 128));
        const auto start = std::chrono::steady_clock::now();
        const int32_t n = port.QueueSend(f.data(), 100);
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (n == 0) break;
        ASSERT_EQ(n, 100);
        queued.insert(queued.end(), f.begin(), f.end());
        // Sent once four frames are queued. It is kept out of the expected bytes because its place
        // among them is not fixed, only that it falls between two frames.
        if (frame == 3) {
            const auto w = Hex("ff fe fd");
            ASSERT_EQ(port.Send(w.data(), 3), 3);
        }
    }
    EXPECT_LT(frame, 4000) << "the queue has no bound";
    EXPECT_LE(port.QueuedCount(), ComSendQueueLimit);
    // Frames go in whole, so the refusal comes when fewer than 100 bytes of room are left.
    EXPECT_GT(port.QueuedCount(), ComSendQueueLimit - 100);
    EXPECT_LT(longestMs, 50.0);

    // The peer reads at last: the queue empties and takes frames again.
    std::vector<uint8_t> got;
    const size_t expected = queued.size() + 3;
    // At most 400 reads of 20 ms each, so lost bytes end the test after about 8 seconds.
    for (int i = 0; i < 400 && got.size() < expected; ++i) {
        std::vector<uint8_t> b(65536);
        const int32_t n = Pty.Read(b.data(), 65536, 20);
        if (n > 0) got.insert(got.end(), b.begin(), b.begin() + n);
    }
    ASSERT_EQ(got.size(), expected);
    const size_t at = static_cast<size_t>(std::find(got.begin(), got.end(), uint8_t{0xff}) - got.begin());
    // If the marker is missing, its position equals the size, and this stops the test before the
    // iterators run past the end.
    ASSERT_LE(at + 3, got.size());
    // Position 400 would be right after four whole frames; 250 would lie inside the third.
    EXPECT_EQ(at % 100, 0u) << "the waiting frame cut a queued one";
    EXPECT_EQ(ToHex(std::vector<uint8_t>(got.begin() + static_cast<std::ptrdiff_t>(at), got.begin() + static_cast<std::ptrdiff_t>(at + 3))),
              "ff fe fd");
    got.erase(got.begin() + static_cast<std::ptrdiff_t>(at), got.begin() + static_cast<std::ptrdiff_t>(at + 3));
    EXPECT_TRUE(got == queued);
    EXPECT_EQ(port.QueuedCount(), 0);
    EXPECT_EQ(port.QueueSend(queued.data(), 100), 100);
}

TEST_F(tPortFixture, AFailedWriteIsReportedAndEveryLaterReportCallsTheCallback) {
    tComPort port(4, 115200, true);
    std::vector<std::string> lines;
    int txErrors = 0;
    port.SetErrorMessage([&](const std::string& s) { lines.push_back(s); });
    port.SetTransmitErrorProc([&](tComThread*) { ++txErrors; });
    Pty.Close();   // the peer hangs up
    const uint8_t ayt[] = {2, 0, 2};
    // The failure shows only when something is written, so the sends are repeated. A second report
    // proves that the callback is not used up by the first.
    ASSERT_TRUE(WaitUntil([&] {
        port.Send(ayt, 3);
        return txErrors >= 2;
    }));
    bool txLine = false;
    for (const auto& l : lines) txLine |= l.starts_with("COM4 Tx error: (");
    EXPECT_TRUE(txLine) << (lines.empty() ? "" : lines.front());
}

TEST_F(tPortFixture, AnUnknownOrMissingPortCannotBeOpened) {
    try {
        tComPort port(9, 115200, false);
        // Reached only if the constructor did not throw.
        FAIL();
    } catch (const EComPortError& e) {
        EXPECT_STREQ(e.what(), "Cannot open ComPort 9");
    }
    SetSerialPortPath(9, "/dev/zx-missing");
    EXPECT_THROW(tComPort(9, 115200, false), EComPortError);
}

TEST(ComPortList, ListsConfiguredDevicesThatExist) {
    SetSerialPortPath(3, "/dev/null");
    SetSerialPortPath(5, "/dev/zx-missing");
    std::vector<std::string> list;
    ListSerialPorts(list);
    ASSERT_EQ(list.size(), 1u);
    // An entry is the port number and the device's name without its folder. Port 5 is left out
    // because its device does not exist.
    EXPECT_EQ(list[0], "3 null");
    // The number must start at the first character: a leading space or letter gives -1.
    struct { const char* Line; int32_t N; } cases[] = {
        {"3 Serial2", 3}, {"COM3", -1}, {"12 ttyUSB0", 12}, {"x1 a", -1}, {" 1", -1}, {"", -1}};
    for (auto& c : cases) EXPECT_EQ(SerialPortNumber(c.Line), c.N) << c.Line;
}

TEST(ComPortList, WriteErrorTexts) {
    // The value -65512 is -65536 + 24, so bits 16 and 8 are set, and their two texts are joined by
    // a slash. With no such bit, -65536 gives only numbers.
    struct { int32_t Code; const char* Text; } cases[] = {
        {31, "(31)"}, {0, "(0)"}, {-12, "Invalid Baud Rate"}, {-1, "Invalid Serial Port"},
        {-32768, "Invalid Serial Port Mode"},
        {-(65536 - 16 - 8) , "Serial Port Break Error/Framing Error"},
        {-65536, "(-65536)(-65536) "}};
    for (auto& c : cases) EXPECT_EQ(ComErrorText(c.Code), c.Text) << c.Code;
}

} // namespace

}  // namespace zx::test_ComPortsTest
