// Serial ports against a pseudo-terminal pair.
#include <gtest/gtest.h>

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

struct tPortFixture : ::testing::Test {
    tPseudoTerminal Pty;
    void SetUp() override {
        ASSERT_TRUE(Pty.IsOpen());
        SetSerialPortPath(4, Pty.DevicePath());
    }
    std::vector<uint8_t> PeerRead(int32_t Count) {
        std::vector<uint8_t> b(static_cast<size_t>(Count));
        int32_t n = Pty.Read(b.data(), Count, 2000);
        b.resize(static_cast<size_t>(std::max(n, 0)));
        return b;
    }
};

TEST_F(tPortFixture, BytesTravelBothWays) {
    tComPort port(4, 115200, true);
    auto out = Hex("02 00 02 03 02 02 07");
    EXPECT_EQ(port.Send(out.data(), 7), 7);
    EXPECT_EQ(ToHex(PeerRead(7)), "02 00 02 03 02 02 07");

    auto in = Hex("03 41 28 6c 11 13");
    ASSERT_TRUE(Pty.Write(in.data(), 6));
    ASSERT_TRUE(WaitUntil([&] { return port.ReceivingCount() == 6; }));
    uint8_t next = 0;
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
    EXPECT_GE(ms, 90);
    EXPECT_LT(ms, 1000);
    // The port has taken nothing since: the next send that cannot fit does not wait again,
    // and one that fits goes in.
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Send(big.data(), 5000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(port.Send(big.data(), 0), 0);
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

TEST_F(tPortFixture, AFailedWriteIsReportedAndEveryLaterReportCallsTheCallback) {
    tComPort port(4, 115200, true);
    std::vector<std::string> lines;
    int txErrors = 0;
    port.SetErrorMessage([&](const std::string& s) { lines.push_back(s); });
    port.SetTransmitErrorProc([&](tComThread*) { ++txErrors; });
    Pty.Close();   // the peer hangs up
    const uint8_t ayt[] = {2, 0, 2};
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
    EXPECT_EQ(list[0], "3 null");
    struct { const char* Line; int32_t N; } cases[] = {
        {"3 Serial2", 3}, {"COM3", -1}, {"12 ttyUSB0", 12}, {"x1 a", -1}, {" 1", -1}, {"", -1}};
    for (auto& c : cases) EXPECT_EQ(SerialPortNumber(c.Line), c.N) << c.Line;
}

TEST(ComPortList, WriteErrorTexts) {
    struct { int32_t Code; const char* Text; } cases[] = {
        {31, "(31)"}, {0, "(0)"}, {-12, "Invalid Baud Rate"}, {-1, "Invalid Serial Port"},
        {-32768, "Invalid Serial Port Mode"},
        {-(65536 - 16 - 8) , "Serial Port Break Error/Framing Error"},
        {-65536, "(-65536)(-65536) "}};
    for (auto& c : cases) EXPECT_EQ(ComErrorText(c.Code), c.Text) << c.Code;
}

} // namespace

}  // namespace zx::test_ComPortsTest
