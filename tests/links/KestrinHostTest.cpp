// The engine host link over a pseudo-terminal: frames checked against bytes written out by
// hand, both ways.
#include <gtest/gtest.h>

#include "links/EngineMessenger.h"
#include "links/KestrinHost.h"
#include "platform/SerialDevices.h"
#include "tests/TestHex.h"
#include "tests/links/LinkTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_KestrinHostTest {

namespace {

using testsupport::WaitUntil;

struct tHostFixture : ::testing::Test {
    tPseudoTerminal Pty;
    tKestrinHost* Host = nullptr;
    testsupport::tMessageLines Lines;
    std::vector<uint8_t> Seen;

    void SetUp() override {
        ASSERT_TRUE(Pty.IsOpen());
        SetSerialPortPath(3, Pty.DevicePath());
        Host = &MakeEngineHost();
        Host->HostName = "Engine1";
        Host->ComPortNumber = 3;
        Host->ShowErrors = true;
        PollEngineHost();   // the port is listed: the link opens
        ASSERT_TRUE(Host->ComPort);
    }
    void TearDown() override { FreeEngineHost(); }

    // The next frame from the console that is not a keep-alive.
    std::vector<uint8_t> NextFrame() {
        for (int guard = 0; guard < 20; ++guard) {
            uint8_t l = 0;
            if (Pty.Read(&l, 1, 1500) != 1) return {};
            std::vector<uint8_t> f(static_cast<size_t>(l) + 1);
            f[0] = l;
            if (Pty.Read(f.data() + 1, l, 1000) != l) return f;
            if (f != std::vector<uint8_t>{2, 0, 2}) return f;
        }
        return {};
    }
    void FromBoard(const std::string& HexBytes) {
        auto b = Hex(HexBytes);
        ASSERT_TRUE(Pty.Write(b.data(), static_cast<int32_t>(b.size())));
        ASSERT_TRUE(WaitUntil([&] { return Host->ComPort->ReceivingCount() >= static_cast<int32_t>(b.size()); }));
    }
};

TEST_F(tHostFixture, KeepAliveAndCommandsLeaveAsFrames) {
    uint8_t first[3] = {};
    ASSERT_EQ(Pty.Read(first, 3, 1500), 3);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(first, first + 3)), "02 00 02");
    Host->SendHostCommand(60);
    EXPECT_EQ(ToHex(NextFrame()), "02 3c 3e");
    Host->SendHostError(2);
    EXPECT_EQ(ToHex(NextFrame()), "03 02 02 07");
    Host->RequestEngineReset();
    EXPECT_TRUE(Host->ResetRequested);
    EXPECT_EQ(ToHex(NextFrame()), "02 3e 40");
}

TEST_F(tHostFixture, ReportsAreDecodedAndBadFramesRefused) {
    FromBoard("03 41 28 6c");
    Host->ProcessHostMessages();
    EXPECT_EQ(Host->HostTemperature, 40);

    FromBoard("03 41 28 6d");
    Host->ProcessHostMessages();
    EXPECT_TRUE(Lines.Has("Engine1 Host Rx error: Invalid CheckSum received: 3 65 40 109, correct checksum: 108"));
    EXPECT_EQ(ToHex(NextFrame()), "03 02 02 07");

    FromBoard("01 00 ff");
    Host->ProcessHostMessages();
    EXPECT_TRUE(Lines.Has("Engine1 Host Rx error: Invalid Length received: 1"));
    EXPECT_EQ(ToHex(NextFrame()), "03 02 01 06");
    EXPECT_EQ(Host->ComPort->ReceivingCount(), 0);

    // Two frames in one go: both handled; then a sample rate and the address.
    FromBoard("03 46 00 49 06 44 0a 00 00 01 55 07 3d 02 80 bb 00 00 81");
    int rateIndex = -1;
    uint32_t rate = 0;
    Host->OnSampleRate = [&](uint8_t i, uint32_t v) {
        rateIndex = i;
        rate = v;
    };
    Host->ProcessHostMessages();
    EXPECT_FALSE(Host->HostUsesTCP);
    EXPECT_EQ(ToHex(Host->HostIPAddress), "0a 00 00 01");
    EXPECT_EQ(rateIndex, 2);
    EXPECT_EQ(rate, 48000u);
    EXPECT_EQ(Host->HostSampleRates[2], 48000u);
}

// A board that misbehaves: cut frames, silence, floods.
TEST_F(tHostFixture, AFrameCutShortSwallowsNoReportBehindIt) {
    // A status cut after two bytes, then a temperature and a UDP/TCP report.
    FromBoard("0a 3c 01 03 41 28 6c 03 46 01 4a");
    Host->ProcessHostMessages();
    Host->ProcessHostMessages();
    EXPECT_EQ(Host->HostTemperature, 40);
    EXPECT_TRUE(Host->HostUsesTCP);
    EXPECT_TRUE(Lines.Has("Engine1 Host Rx error: Invalid CheckSum received: 10 60 1 3 65 40 108 3 70 1 74, correct checksum: 105"));
    EXPECT_EQ(ToHex(NextFrame()), "03 02 02 07");
}

TEST_F(tHostFixture, AFrameCutShortThenSilenceGivesWayToTheNextReport) {
    FromBoard("0a 3c 01");
    Host->ProcessHostMessages();
    FromBoard("03 41 1e 62");
    EXPECT_TRUE(WaitUntil([&] {
        Host->ProcessHostMessages();
        return Host->HostTemperature == 30;
    }));
    EXPECT_TRUE(Lines.Has("Engine1 Host Rx error: frame of length 10 cut short: 7 bytes received"));
}

// A temperature report one byte short has lost its sum and is refused; one byte long, it is
// taken and the stray byte gives way to the UDP/TCP report behind it.
TEST_F(tHostFixture, AFrameOneByteShortIsRefusedAndOneByteLongTakenToItsLength) {
    const struct {
        const char* Name;
        const char* Bytes;   // then the UDP/TCP report 03 46 01 4a
        uint8_t Temperature;
    } cases[] = {
        {"whole", "03 41 28 6c", 40},
        {"one byte short", "03 41 28", 0},
        {"one byte long", "03 41 28 6c 55", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Host->HostTemperature = 0;
        Host->HostUsesTCP = false;
        const int32_t before = Host->ComPort->ReceivingCount();
        auto b = Hex(std::string(c.Bytes) + " 03 46 01 4a");
        ASSERT_TRUE(Pty.Write(b.data(), static_cast<int32_t>(b.size())));
        ASSERT_TRUE(WaitUntil([&] { return Host->ComPort->ReceivingCount() >= before + static_cast<int32_t>(b.size()); }));
        EXPECT_TRUE(WaitUntil([&] {
            Host->ProcessHostMessages();
            return Host->HostUsesTCP;
        }));
        EXPECT_EQ(Host->HostTemperature, c.Temperature);
    }
}

TEST_F(tHostFixture, ABoardThatFloodsGetsAShareOfEachPoll) {
    std::string rates;
    for (int i = 0; i < 400; ++i) rates += "07 3d 02 80 bb 00 00 81 ";
    FromBoard(rates);
    size_t taken = 0;
    Host->OnSampleRate = [&](uint8_t, uint32_t) { ++taken; };
    const double start = testsupport::ThreadCpuMs();
    Host->ProcessHostMessages();
    EXPECT_LT(testsupport::ThreadCpuMs() - start, 50.0);
    EXPECT_EQ(taken, HostMessagesPerPoll);
    Host->ProcessHostMessages();
    EXPECT_EQ(taken, 400u);
}

TEST_F(tHostFixture, AShortReportIsRefusedBeforeItsFieldsAreRead) {
    // A status report with two data bytes instead of twelve, its sum right.
    FromBoard("04 3c 05 07 4c");
    Host->ProcessHostMessages();
    EXPECT_EQ(Host->HostState, 0);
    EXPECT_EQ(Host->HostVersion, 0u);
    EXPECT_TRUE(Lines.Has("Rx error: short Status message: 2 data bytes"));
    // The link goes on.
    FromBoard("03 41 1e 62");
    Host->ProcessHostMessages();
    EXPECT_EQ(Host->HostTemperature, 30);
}

TEST_F(tHostFixture, AnAYTReplyAsksForTheStatusUntilOneComes) {
    FromBoard("02 00 02");
    Host->ProcessHostMessages();
    EXPECT_TRUE(Host->StatusRequested);
    EXPECT_EQ(ToHex(NextFrame()), "02 3c 3e");
    // Status: state 5, version 7, date bytes.
    FromBoard("0e 3c 05 07 41 42 43 44 45 46 47 48 49 4a 0d");
    Host->ProcessHostMessages();
    EXPECT_FALSE(Host->StatusRequested);
    EXPECT_EQ(Host->HostState, 5);
    EXPECT_EQ(Host->HostVersion, 7u);
    EXPECT_EQ(std::string(Host->HostDate.begin() + 1, Host->HostDate.end()), "IJEFGHABCD");
    // A reset of the state asks again on the next reply.
    Host->ResetHostLinkState();
    EXPECT_EQ(Host->HostState, 0);
    FromBoard("02 00 02");
    Host->ProcessHostMessages();
    EXPECT_EQ(ToHex(NextFrame()), "02 3c 3e");
}

TEST_F(tHostFixture, ATransmitErrorReplacesThePortWhenItIsBack) {
    Pty.Close();   // the board goes away
    ASSERT_TRUE(WaitUntil([&] { return Host->TransmitFailed; }, 3000));
    tPseudoTerminal again;
    SetSerialPortPath(3, again.DevicePath());
    PollEngineHost();
    ASSERT_TRUE(Host->ComPort);
    EXPECT_FALSE(Host->TransmitFailed);
    uint8_t b[3] = {};
    ASSERT_EQ(again.Read(b, 3, 1500), 3);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(b, b + 3)), "02 00 02");
    FreeEngineHost();   // joins the keep-alive and the port's thread
}

TEST(KestrinHost, MissingPortIsTriedAgainAndResponsesAreWatched) {
    testsupport::tMessageLines lines;
    tKestrinHost& host = MakeEngineHost();
    host.HostName = "E";
    host.ComPortNumber = 8;
    host.Logging = true;
    host.WatchResponses = true;
    host.HostState = 3;
    SetSerialPortPath(8, "/dev/zx-none");
    for (int i = 0; i < 1000; ++i) host.ServiceHostLink();
    EXPECT_FALSE(host.ComPort);
    EXPECT_EQ(host.MissedAYT, 10);
    EXPECT_EQ(host.HostState, 0);
    EXPECT_TRUE(lines.Has("E Host Response Timeout"));
    EXPECT_EQ(HostCommandName(70), "UDP/TCP");
    EXPECT_EQ(HostCommandName(81), "81?");
    FreeEngineHost();
}

} // namespace

}  // namespace zx::test_KestrinHostTest
