// The local I/O board on a serial line to a board played by the test (a pseudo-terminal): its
// commands byte for byte, its reports written out by hand, the keep-alive, and the state the
// board object keeps while no board is connected.
#include <gtest/gtest.h>

#include "app/WireProgram.h"
#include "foundation/IOCalls.h"
#include "foundation/LinkCalls.h"
#include "foundation/Upward.h"
#include "links/LocalIOInterface.h"
#include "snapshots/MIDImessages.h"
#include "tests/SurfacePeerSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_LocalIOBoardTest {

namespace {

using testsupport::tConnectionLog;
using testsupport::tSurfacePeer;

struct tBoardFixture : ::testing::Test {
    tSurfacePeer Unit{2};
    tSurfaceSerialMessenger* M = nullptr;   // the board's
    void SetUp() override {
        auto m = std::make_unique<tSurfaceSerialMessenger>(0, 2, 115200);
        M = m.get();
        ASSERT_NE(M->GetComPort(), nullptr);
        LocalIOBoard().Messenger = std::move(m);
    }
    // The link goes before its line does.
    void TearDown() override { LocalIOClose(LocalIOBoard()); }
    bool BoardSends(const std::string& HexText) { return Unit.Write(HexText, M->GetComPort()); }
};

TEST_F(tBoardFixture, CommandsLeaveAsFramedSurfaceMessages) {
    auto& b = LocalIOBoard();
    struct {
        const char* What;
        std::function<void()> Send;
        const char* Wire;
    } cases[] = {
        {"switch hardware", [&] { LocalIOSwitchHardware(b, 1); }, "03 06 01 0a"},
        {"locate", [&] { LocalIOSendTransportState(b, 0x04030201); }, "06 10 01 02 03 04 20"},
        {"timecode source", [&] { LocalIOSetTimecodeMode(b, 2); }, "03 12 02 17"},
        {"frame rate 3, drop", [&] { LocalIOSetFrameRate(b, 3, true); }, "03 13 0d 23 03 14 03 1a"},
        {"control line A", [&] { LocalIOSetControlLineA(b, 3, true); }, "04 16 03 01 1e"},
        {"control line B", [&] { LocalIOSetControlLineB(b, 2, false); }, "04 17 02 00 1d"},
        {"16 relays", [&] { LocalIOSetRelays(b, 0x04030201); }, "04 1a 01 02 21"},
        {"24 relays", [&] { b.RelayCount = 24; LocalIOSetRelays(b, 0x04030201); }, "06 1a 01 02 03 04 2a"},
        {"transport", [&] { LocalIOSendTransportCommand(b, 2); }, "03 1d 02 22"},
        {"MIDI port 1", [&] { LocalIOSendMIDI(b, 1, "\xc0\x05"); }, "04 22 c0 05 eb"},
        {"MIDI port 2", [&] { LocalIOSendMIDI(b, 2, "\x90\x40\x7f"); }, "05 25 90 40 7f 79"},
        {"sample rate", [&] { LocalIOSetSampleRate(b, 1); }, "03 4b 01 4f"},
        {"shutdown", [&] { LocalIOSendShutdown(b, 1); }, "03 51 01 55"},
        {"tallies", [&] { LocalIOSwitchTallying(b); }, "02 57 59"},
    };
    for (auto& c : cases) {
        c.Send();
        EXPECT_EQ(Unit.ReadLike(c.Wire), c.Wire) << c.What;
    }
    // With a board, the machine control state is the board's.
    EXPECT_EQ(b.LocatePosition, 0u);
    EXPECT_EQ(b.TimecodeOutputLines, 0);
    EXPECT_EQ(b.TransportState, 0);
    EXPECT_EQ(b.RelayBits, 0x04030201u);
}

TEST_F(tBoardFixture, AnOpenedLinkIsDrainedByItsServiceTimerUntilItCloses) {
    auto& b = LocalIOBoard();
    LocalIOOpen(b, std::move(b.Messenger));
    ASSERT_NE(b.ServiceTimer, nullptr);
    EXPECT_TRUE(b.ServiceTimer->Enabled());
    EXPECT_EQ(b.ServiceTimer->Interval(), LocalIOServiceInterval);
    ASSERT_TRUE(BoardSends("03 1a 18 35"));   // 24 relays
    b.ServiceTimer->Fire();
    EXPECT_EQ(b.RelayCount, 24);
    // A report handled in a tick may close the link: the tick ends without it.
    tSubscription closer = MIDIReceived().Subscribe([&b](int32_t, std::string) { LocalIOClose(b); });
    ASSERT_TRUE(BoardSends("04 22 c0 05 eb  03 1a 10 2d"));
    b.ServiceTimer->Fire();
    EXPECT_EQ(b.Messenger, nullptr);
    EXPECT_FALSE(b.ServiceTimer->Enabled());
    EXPECT_EQ(b.RelayCount, 24);   // the report after the MIDI was not read
}

TEST_F(tBoardFixture, ReportsAreKeptAndReadThroughTheQueries) {
    auto& b = LocalIOBoard();
    // Supplies 12.0 V, 5.0 V, 3.3 V raw 7 and 11.9 V, 5.1 V, 3.2 V raw 9; state bits 0, 2, 3, 4.
    // Inputs 5, 0, 128; 24 relays; GPIO/MIDI B linked (and card 3, engine B).
    ASSERT_TRUE(BoardSends("0b 53 78 32 21 07 77 33 20 09 1d 20  05 1b 05 00 80 a5  03 1a 18 35  03 52 54 a9"));
    LocalIOService(b);
    EXPECT_FLOAT_EQ(LocalIOSupplyValue(b, 0, 0), 12.0f);
    EXPECT_FLOAT_EQ(LocalIOSupplyValue(b, 0, 2), 3.3f);
    EXPECT_FLOAT_EQ(LocalIOSupplyValue(b, 0, 3), 7.0f);
    EXPECT_FLOAT_EQ(LocalIOSupplyValue(b, 1, 1), 5.1f);
    EXPECT_FLOAT_EQ(LocalIOSupplyValue(b, 1, 3), 9.0f);
    EXPECT_FLOAT_EQ(LocalIOSupplyValue(b, 2, 0), 0.0f);
    EXPECT_FLOAT_EQ(LocalIOSupplyValue(b, 0, 4), 0.0f);
    EXPECT_TRUE(LocalIOStateBit(b, 0));
    EXPECT_FALSE(LocalIOStateBit(b, 1));
    EXPECT_TRUE(LocalIOStateBit(b, 2));
    EXPECT_FALSE(LocalIOStateBit(b, 3));   // a supply bit, not a state flag
    EXPECT_TRUE(LocalIOSupplyOK(b, 0));
    EXPECT_TRUE(LocalIOSupplyOK(b, 1));
    EXPECT_FALSE(LocalIOSupplyOK(b, 2));
    EXPECT_EQ(LocalIOGPIStates(b), (std::vector<uint8_t>{5, 0, 128}));
    EXPECT_EQ(LocalIORelayCount(b), 24);
    EXPECT_EQ(LocalIOLinkState1(b), 0);
    EXPECT_EQ(LocalIOLinkState2(b), 1);
}

TEST_F(tBoardFixture, ReportsThatDoNotFitTheirLayoutAreRefusedWithALogLine) {
    auto& b = LocalIOBoard();
    tConnectionLog log;
    ASSERT_TRUE(BoardSends("05 1b 05 00 80 a5 03 1a 18 35 03 52 68 bd"));
    LocalIOService(b);
    // Voltages one byte short, state bits past the supplies, 33 relays, an unknown link bit,
    // no input states.
    ASSERT_TRUE(BoardSends("0a 53 01 02 03 04 05 06 07 08 81  0b 53 01 02 03 04 05 06 07 08 20 a2  "
                           "03 1a 21 3e  03 52 80 d5  02 1b 1d"));
    LocalIOService(b);
    EXPECT_EQ(b.SupplyReadings, (tLocalIOBoard().SupplyReadings));
    EXPECT_EQ(b.StateBits, 0);
    EXPECT_EQ(b.GPIStates, (std::vector<uint8_t>{5, 0, 128}));
    EXPECT_EQ(b.RelayCount, 24);
    EXPECT_EQ(b.LinkState1, 1);
    EXPECT_EQ(b.LinkState2, 1);
    const std::vector<std::string> expected = {
        " local I/O report 83 of 9 bytes refused: 10 bytes expected",
        " local I/O report 83 of 10 bytes refused: state bits above 4",
        " local I/O report 26 of 2 bytes refused: more than 32 relays",
        " local I/O report 82 of 2 bytes refused: unknown link bit",
        " local I/O report 27 of 1 bytes refused: no input states",
    };
    EXPECT_EQ(log.Lines, expected);
}

TEST_F(tBoardFixture, TheBoardCountsAsConnectedWhileItAnswersTheKeepAlive) {
    auto& b = LocalIOBoard();
    M->ServiceAYT();
    EXPECT_EQ(Unit.Read(7), "02 04 06 03 44 3d 84");
    // Sv8 Local IO, firmware 2.7, PC A is the audio master.
    ASSERT_TRUE(BoardSends("07 04 11 99 02 07 01 bf"));
    LocalIOService(b);
    EXPECT_TRUE(b.Connected);
    EXPECT_EQ(M->HardwareName(), "Sv8 Local IO");
    EXPECT_EQ(M->FirmwareVersionString(), "2.7");
    std::string asked;
    for (int i = 0; i < AYTCredit; ++i) {
        M->ServiceAYT();
        asked += Unit.Read(7);
    }
    EXPECT_EQ(asked.size(), AYTCredit * 20u);
    LocalIOService(b);
    EXPECT_FALSE(b.Connected);
    LocalIOClose(b);
    EXPECT_EQ(b.Messenger, nullptr);
    LocalIOSendShutdown(b, 1);   // nowhere to go
    EXPECT_TRUE(Unit.Quiet());
}

TEST(LocalIOBoard, WithoutABoardTheMachineControlStateIsKept) {
    tLocalIOBoard b;
    LocalIOSetControlLineA(b, 3, true);
    LocalIOSetControlLineA(b, 9, true);   // no such line
    EXPECT_EQ(b.TimecodeOutputLines, 8);
    LocalIOSetControlLineB(b, 0, true);
    LocalIOSetControlLineB(b, 7, true);
    LocalIOSetControlLineB(b, 0, false);
    EXPECT_EQ(b.TransportOutputLines, 0x80);
    LocalIOSendTransportState(b, 0x0a0b0c0d);
    LocalIOSetTimecodeMode(b, 3);
    LocalIOSetFrameRate(b, 29, true);
    LocalIOSetRelays(b, 0x50005);
    EXPECT_EQ(b.LocatePosition, 0x0a0b0c0du);
    EXPECT_EQ(b.TimecodeSource, 3);
    EXPECT_EQ(b.FrameRate, 29);
    EXPECT_TRUE(b.DropFrame);
    EXPECT_EQ(b.RelayBits, 0x50005u);

    const uint16_t states[] = {0, 32, 1, 3, 4, 8, 1025};
    for (uint8_t c = 0; c < 7; ++c) {
        LocalIOSendTransportCommand(b, c);
        EXPECT_EQ(b.TransportState, states[c]) << int(c);
    }
    LocalIOSendTransportCommand(b, 7);
    EXPECT_EQ(b.TransportState, 1025);
}

// The transport, timecode and MIDI code reach the board through the links' calls.
TEST_F(tBoardFixture, TheConsoleReachesTheBoardThroughTheWiredCalls) {
    WireProgram();
    LinkCalls().LocalIOSendTransportState({1, 2, 3, 4});   // hours first
    EXPECT_EQ(Unit.Read(7), "06 10 01 02 03 04 20");
    LinkCalls().LocalIOSetFrameRate(3, true);
    EXPECT_EQ(Unit.Read(8), "03 13 0d 23 03 14 03 1a");
    LinkCalls().LocalIOSendMIDI(2, "\x90\x40\x7f");
    EXPECT_EQ(Unit.Read(6), "05 25 90 40 7f 79");
    IOCalls().LocalIOSwitchTallying();
    EXPECT_EQ(Unit.Read(3), "02 57 59");
    LocalIOClose(LocalIOBoard());
    LinkCalls().LocalIOSendTransportCommand(6);
    LinkCalls().LocalIOSetControlLineA(3, true);
    EXPECT_EQ(LocalIOBoard().TransportState, 1025);
    EXPECT_EQ(LocalIOBoard().TimecodeOutputLines, 8);
}

TEST_F(tBoardFixture, ReceivedMIDIIsCheckedAndAnnouncedWithItsPort) {
    auto& b = LocalIOBoard();
    std::vector<std::string> heard, lamps;
    const tSubscription received = MIDIReceived().Subscribe([&](int32_t Port, std::string Bytes) {
        heard.push_back(std::to_string(Port) + ": " + ToHex(std::vector<uint8_t>(Bytes.begin(), Bytes.end())));
    });
    const tSubscription activity = MIDIActivity().Subscribe([&](int32_t Port, bool Transmit) {
        lamps.push_back(std::to_string(Port) + (Transmit ? " out" : " in"));
    });
    tConnectionLog log;
    // Note On at port 1, a program change at port 2, a Note On one byte short, one a byte
    // long, a data byte with its top bit set.
    ASSERT_TRUE(BoardSends("05 22 90 3c 40 33  04 25 c1 07 f1  04 22 90 3c f2  06 22 90 3c 40 00 34  "
                           "05 22 90 3c 80 73"));
    LocalIOService(b);
    EXPECT_EQ(heard, (std::vector<std::string>{"1: 90 3c 40", "2: c1 07"}));
    EXPECT_EQ(lamps, (std::vector<std::string>{"1 in", "2 in"}));
    EXPECT_EQ(log.Lines, (std::vector<std::string>{" local I/O report 34 of 3 bytes refused: not one MIDI message",
                                                   " local I/O report 34 of 5 bytes refused: not one MIDI message",
                                                   " local I/O report 34 of 4 bytes refused: not one MIDI message"}));
}

TEST_F(tBoardFixture, TheBoardHasTwoMIDIPortsAndNoneWithoutIt) {
    WireProgram();
    EXPECT_EQ(LinkCalls().LocalIOMIDIPortCount(), 2);
    LocalIOBoard().MIDIPortCount = 7;
    EXPECT_EQ(LinkCalls().LocalIOMIDIPortCount(), 3);
    LocalIOClose(LocalIOBoard());
    EXPECT_EQ(LinkCalls().LocalIOMIDIPortCount(), 0);
}

} // namespace

}  // namespace zx::test_LocalIOBoardTest
