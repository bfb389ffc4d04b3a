// The surface messenger on a serial line to a unit played by the test (a pseudo-terminal):
// frames out and in byte for byte, damaged and cut frames, the keep-alive, the reports, the
// traffic log and the identity texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/MessageProc.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/SurfacePeerSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SurfaceMessengerTest {

namespace {

using testsupport::tConnectionLog;
using testsupport::tSurfacePeer;

// Drives a serial surface messenger from both ends: the fixture writes hex text into the unit's
// side of a pseudo-terminal and reads back what the messenger puts on the line. A frame is a
// length byte L (message bytes plus one), the message, and a checksum, the sum of L and the
// message modulo 256. Incoming bytes gather in a buffer, ReceiveMessage hands out one message at a
// time, and the reports among them update status, temperature and keep-alive credit. Later tests
// need no line: they pass a null port and feed reports or fields directly.
struct tMessengerFixture : ::testing::Test {
    // Declared before M and therefore destroyed after it, so the messenger is gone before the
    // unit's end of the line. The unit must also exist before SetUp, which opens COM 3 on it.
    tSurfacePeer Unit{3};
    std::unique_ptr<tSurfaceSerialMessenger> M;
    void SetUp() override {
        ASSERT_TRUE(Unit.Pty.IsOpen());
        M = std::make_unique<tSurfaceSerialMessenger>(1, 3, 115200);
        ASSERT_NE(M->GetComPort(), nullptr);
    }
    bool UnitSends(const std::string& HexText) { return Unit.Write(HexText, M->GetComPort()); }
    // An empty text can mean no bytes, a frame that is not whole yet or one just dropped, so after
    // damage a test has to call again before it can conclude that nothing is left.
    std::string Next() {
        tSurfaceMessage m;
        M->ReceiveMessage(m);
        return ToHex(m);
    }
};

// Numbers wider than a byte leave high byte first: 70000 is 0x11170 and goes out as 00 01 11 70,
// 513 as 02 01. The checksum of the temperature request is 3 + 68 + 61 = 132, 84 in hex.
TEST_F(tMessengerFixture, MessagesLeaveFramedWithLengthAndChecksum) {
    // The prepared frame already ends in its checksum 06, so SendRawString puts just the length
    // byte in front, and the result equals the status request.
    struct {
        const char* What;
        std::function<void(tSurfaceMessenger&)> Send;
        const char* Wire;
    } cases[] = {
        {"status request", [](tSurfaceMessenger& m) { m.SendMessage({4}); }, "02 04 06"},
        {"temperature request", [](tSurfaceMessenger& m) { m.SendMessage({68, 61}); }, "03 44 3d 84"},
        {"switch to B", [](tSurfaceMessenger& m) { m.SwitchDualActive(1); }, "03 05 01 09"},
        {"bitmap start", [](tSurfaceMessenger& m) { m.StartBitmapTransfer(513, 70000, 36, 24); },
         "0b 88 00 00 01 11 70 24 18 02 01 54"},
        {"bitmap packet", [](tSurfaceMessenger& m) { m.BitmapTransferPacket(258, {9, 8}); },
         "09 88 01 00 00 01 02 09 08 a6"},
        {"bitmap finish", [](tSurfaceMessenger& m) { m.FinishBitmapTransfer(4660); }, "05 88 02 12 34 d5"},
        {"prepared frame", [](tSurfaceMessenger& m) { m.SendRawString(std::string("\x04\x06", 2)); }, "02 04 06"},
    };
    for (auto& c : cases) {
        c.Send(*M);
        EXPECT_EQ(Unit.ReadLike(c.Wire), c.Wire) << c.What;
    }
}

// A message of 255 bytes would need L = 256, which does not fit the one length byte. It is dropped
// whole and logged, not cut; 254 bytes is the most a frame can carry.
TEST_F(tMessengerFixture, TheLongestMessageFillsA256ByteFrameAndALongerOneIsNotSent) {
    tConnectionLog log;
    M->SendMessage(tSurfaceMessage(255, 1));
    EXPECT_TRUE(Unit.Quiet());
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0], " message of 255 bytes not sent");
    M->SendMessage(tSurfaceMessage(254, 1));
    // L = 255, C = (255 + 254) mod 256 = 253.
    auto wire = Hex(Unit.Read(256));
    // The size has to hold before the bytes are looked at, since front and back of an empty vector
    // are undefined.
    ASSERT_EQ(wire.size(), 256u);
    EXPECT_EQ(wire.front(), 0xff);
    EXPECT_EQ(wire[1], 1);
    EXPECT_EQ(wire.back(), 0xfd);
}

TEST_F(tMessengerFixture, TwoFramesInOneReadComeOutOneByOneAndTheirReportsAreKept) {
    // The first Next must leave the second frame in the buffer. In the status report 11 hex is the
    // dual status 17, 57 hex the hardware ID 87, and 01 03 the version 1 x 256 + 3 = 259.
    ASSERT_TRUE(UnitSends("07 04 11 57 01 03 00 77  03 3d 23 63"));
    EXPECT_EQ(Next(), "04 11 57 01 03 00");
    EXPECT_EQ(M->DualStatus, 17);
    EXPECT_EQ(M->HardwareID(), 87);
    EXPECT_EQ(M->FirmwareVersion(), 259);   // two version bytes for 87
    // The status report has refilled the keep-alive credit, which together with a known hardware
    // ID makes the port OK.
    EXPECT_EQ(M->AYTCount, AYTCredit);
    EXPECT_TRUE(PortOK(M.get()));
    EXPECT_EQ(Next(), "3d 23");
    EXPECT_EQ(M->Temperature(), 35);
    EXPECT_EQ(Next(), "");
}

TEST_F(tMessengerFixture, DamagedAndCutFramesAreRefusedWithALogLineAndReadingResumes) {
    tConnectionLog log;
    // A zero length byte, a frame with a wrong checksum, a good one, and half of a status.
    ASSERT_TRUE(UnitSends("00 03 3d 23 64 03 3d 24 64 07 04 11"));
    // A refusal costs a call that returns nothing: the first call drops the zero byte, the second
    // the frame 03 3d 23 64, whose sum should be 3 + 61 + 35 = 99. Its temperature is not stored.
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(M->Temperature(), 0);
    EXPECT_EQ(Next(), "3d 24");
    EXPECT_EQ(Next(), "");   // the status is not whole yet
    // The bytes 07 04 11 wait in the buffer: L = 7 means eight bytes in all, so five more must
    // come before the checksum can be tested.
    EXPECT_EQ(M->InBufferIndex, 3);
    ASSERT_TRUE(UnitSends("57 01 03 00 77"));
    EXPECT_EQ(Next(), "04 11 57 01 03 00");
    ASSERT_EQ(log.Lines.size(), 2u);
    EXPECT_EQ(log.Lines[0], " length 0 dropped");
    EXPECT_EQ(log.Lines[1], " frame of 2 bytes dropped: checksum 100, expected 99");

    // A status report too short for its layout changes nothing.
    ASSERT_TRUE(UnitSends("03 04 01 08 01 01"));
    EXPECT_EQ(Next(), "04 01");
    EXPECT_EQ(M->DualStatus, 17);
    EXPECT_EQ(M->HardwareID(), 87);
    EXPECT_EQ(Next(), "");   // an empty frame, judged by the frame behind it
    // L = 1 with checksum 1 is a frame without a message, held back until more bytes arrive. Then
    // one call drops it and the next delivers 3d 25.
    ASSERT_TRUE(UnitSends("03 3d 25 65"));
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Next(), "3d 25");
    ASSERT_EQ(log.Lines.size(), 4u);
    EXPECT_EQ(log.Lines[2], " status report of 2 bytes ignored");
    EXPECT_EQ(log.Lines[3], " empty frame dropped");
}

// What came before the good frames throws the length bytes out of step; the frames are found
// again and every one of them after the damage is taken, none made up from the damage.
TEST_F(tMessengerFixture, AfterACutFrameOrStrayBytesTheFramesBehindAreTakenAgain) {
    // Before leaves a wrong byte where a length is expected. In the first case 57 hex claims 87
    // bytes behind it, in the fourth ff claims 255. The 256 and 400 bytes of good frames are
    // enough to fill such a false frame, and the good ones lying inside it must still come out.
    struct {
        const char* What;
        const char* Before;
        const char* Frames;   // sent Count times
        int Count;
        // Count times the number of frames in Frames, so 12 x 5 = 60 for the stray bytes. The
        // fourth case gives 101 because the whole frame in Before counts too.
        int Taken;
    } cases[] = {
        {"the tail of a cut status report", "57 01 03 00 77", "03 44 3d 84", 64, 64},
        {"a status report one byte short", "07 04 11 57 01 03 00", "03 44 3d 84", 64, 64},
        {"stray bytes", "9a 17 fe 00 42 05 c3",
         "07 04 11 57 01 03 00 77  03 3d 23 63  04 35 17 01 51  04 32 02 c8 00  03 52 69 be", 12, 60},
        {"a frame one byte long", "03 3d 23 63 ff", "03 3d 23 63", 100, 101},
        {"zero length bytes", "00 00 00", "03 44 3d 84", 3, 3},
        {"a wrong sum", "03 3d 23 64", "03 44 3d 84", 3, 3},
    };
    for (auto& c : cases) {
        // The reset has to come first: the assignment in SetUp would otherwise build the new
        // messenger while the old one still held the line.
        M.reset();   // a fresh messenger on the same line for each
        SetUp();
        std::string all = c.Before;
        std::set<std::string> sent;
        const auto frames = Hex(c.Frames);
        // Steps from length byte to length byte. The message is the L - 1 bytes behind L, and the
        // next frame starts L + 1 further on: for L = 7 at 0 the message is bytes 1 to 6 and the
        // next frame begins at 8.
        for (size_t at = 0; at < frames.size(); at += frames[at] + 1u)
            sent.insert(ToHex(std::vector<uint8_t>(frames.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                                   frames.begin() + static_cast<std::ptrdiff_t>(at + frames[at]))));
        for (int i = 0; i < c.Count; ++i) all.append(" ").append(c.Frames);
        ASSERT_TRUE(UnitSends(all)) << c.What;
        int taken = 0;
        // Calls that drop damage return nothing, so the loop cannot end at the first empty text.
        // One call per byte sent is ample, as the good frames are at least four bytes long.
        for (size_t call = 0; call < Hex(all).size(); ++call) {
            const std::string m = Next();
            if (m.empty()) continue;
            // A message outside the set would have been put together from damaged bytes. The set
            // holds distinct messages, so repeats are counted by taken.
            EXPECT_TRUE(sent.count(m)) << c.What << ": " << m;
            ++taken;
        }
        EXPECT_EQ(taken, c.Taken) << c.What;
        EXPECT_EQ(M->InBufferIndex, 0) << c.What;
    }
}

// ServiceAYT sends both requests and takes one from AYTCount, while a status report sets the count
// back to AYTCredit.
TEST_F(tMessengerFixture, KeepAliveAsksForStatusAndTemperatureUntilTheCreditRunsOut) {
    EXPECT_EQ(M->AYTCount, 2);   // a serial unit's start
    M->ServiceAYT();
    EXPECT_EQ(Unit.Read(7), "02 04 06 03 44 3d 84");
    EXPECT_EQ(M->AYTCount, 1);
    M->ServiceAYT();
    M->ServiceAYT();
    // The second call brings the count from 1 to 0 and the third leaves it there; it does not go
    // negative.
    EXPECT_EQ(M->AYTCount, 0);
    EXPECT_FALSE(PortOK(M.get()));
    ASSERT_TRUE(UnitSends("07 04 11 57 01 03 00 77"));
    EXPECT_EQ(Next(), "04 11 57 01 03 00");
    EXPECT_TRUE(PortOK(M.get()));
    for (int i = 0; i < AYTCredit; ++i) M->ServiceAYT();
    EXPECT_FALSE(PortOK(M.get()));
    // An unknown unit (hardware ID 255) is never OK.
    ASSERT_TRUE(UnitSends("07 04 11 ff 01 03 00 1f"));
    EXPECT_EQ(Next(), "04 11 ff 01 03 00");
    // The credit is full again, so it is the hardware ID alone that keeps the port from being OK.
    EXPECT_EQ(M->AYTCount, AYTCredit);
    EXPECT_FALSE(PortOK(M.get()));
    EXPECT_FALSE(PortOK(static_cast<tSurfaceMessenger*>(nullptr)));
}

TEST_F(tMessengerFixture, TrafficIsLoggedWithNamesAndReportTexts) {
    testsupport::tMessageLines shown;
    M->Name = "Surface 1";
    M->SendMessage({4});
    EXPECT_TRUE(shown.Lines.empty());
    // The send before this line leaves no trace, so the expected line for 4 comes from the second
    // one.
    M->Logging = true;
    M->SendMessage({4});
    M->SendMessage({61, 3});
    ASSERT_TRUE(UnitSends("07 04 11 57 01 03 00 77 03 52 69 be 03 3d 23 63 02 2a 2c"));
    for (int i = 0; i < 4; ++i) Next();
    // The direction decides a name: 61 is FaderBackstop going out and Temperature coming in. The
    // 105 of LocalConnected is 0x69, bits 0, 3, 5 and 6: audio card 1, engine A, GPIO/MIDI A and
    // B.
    const std::vector<std::string> expected = {
        "port 1 (Surface 1) out: 4 - Status",
        "port 1 (Surface 1) out: 61 3 - FaderBackstop",
        "port 1 (Surface 1)  in: 4 17 87 1 3 0 - Status: A active; A connected; ",
        "port 1 (Surface 1)  in: 82 105 - LocalConnected: audio cards 1, engines A, GPIO/MIDI A,B,",
        "port 1 (Surface 1)  in: 61 35 - Temperature",
        "port 1 (Surface 1)  in: 42 - (unknown)",
    };
    EXPECT_EQ(shown.Lines, expected);
}

TEST_F(tMessengerFixture, AFailedWriteClosesThePortAtTheNextKeepAliveAndALaterOneOpensItAgain) {
    testsupport::tMessageLines shown;
    M->ComPortTransmitError();
    M->ServiceAYT();
    EXPECT_EQ(M->GetComPort(), nullptr);
    EXPECT_EQ(M->AYTCount, 0);
    EXPECT_FALSE(M->TransmitError);
    M->SendMessage({4});   // dropped without a port
    EXPECT_TRUE(Unit.Quiet());
    SetSerialPortPath(3, "");   // the line is gone
    M->ServiceAYT();
    EXPECT_EQ(M->GetComPort(), nullptr);
    SetSerialPortPath(3, Unit.Pty.DevicePath());
    M->ServiceAYT();
    ASSERT_NE(M->GetComPort(), nullptr);
    M->SendMessage({4});
    EXPECT_EQ(Unit.Read(3), "02 04 06");
    // The failed reopening shows no message, unlike a failure in the constructor; otherwise it
    // would come again at each keep-alive.
    EXPECT_TRUE(shown.Lines.empty());
}

TEST(SurfaceSerialMessenger, APortThatCannotBeOpenedIsShownAndAbsentUntilListed) {
    testsupport::tMessageLines shown;
    tConnectionLog log;
    tSurfaceSerialMessenger m(4, 9, 115200);
    // The messenger stays usable without a port: receiving gives an empty message and the queue
    // counts as empty.
    EXPECT_EQ(m.GetComPort(), nullptr);
    EXPECT_EQ(shown.Lines, std::vector<std::string>{"Cannot open ComPort 9"});
    tSurfaceMessage got;
    m.ReceiveMessage(got);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(m.SendQueueSpaceUsed(), 0);
    EXPECT_FALSE(m.ClearOutputQueue());
    tSurfacePeer unit(9);
    m.ServiceAYT();
    ASSERT_NE(m.GetComPort(), nullptr);
    // The log holds this one line, so the earlier failure went to the shown messages and not into
    // the log.
    EXPECT_EQ(log.Lines, std::vector<std::string>{" COM9 connected to port 4"});
}

TEST(SurfaceSerialMessenger, ASharedPortIsWrittenButNeverReadNorCleared) {
    tSurfacePeer unit(5);
    tComPort port(5, 115200, false);
    {
        tSurfaceSerialMessenger m(2, &port);
        m.SendMessage({4});
        EXPECT_EQ(unit.Read(3), "02 04 06");
        ASSERT_TRUE(unit.Write("03 3d 23 63", &port));
        tSurfaceMessage got;
        m.ReceiveMessage(got);
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(m.ClearOutputQueue());
    }
    // All four bytes of the temperature frame still wait here, which proves that ReceiveMessage
    // took none of them.
    EXPECT_EQ(port.ReceivingCount(), 4);   // still the owner's, and the port outlives the messenger
}

TEST(SurfaceMessenger, AReconnectionCountdownReadsNothingAndAnnouncesItsEndOnce) {
    tSurfaceSerialMessenger m(6, nullptr);
    std::vector<int32_t> reconnected;
    m.fOnReconnected = [&](int32_t Index, const tSurfaceMessage& Msg) {
        EXPECT_TRUE(Msg.empty());
        reconnected.push_back(Index);
    };
    // A ReceiveMessage call takes one off the cooldown but stops at 10, so the test has to set 9
    // itself to let it run on.
    m.SvFConnectionCooldown = 12;
    tSurfaceMessage got;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        m.ReceiveMessage(got);
        seen.push_back(m.SvFConnectionCooldown);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{11, 10, 10, 10}));   // held at 10 for the restart
    m.SvFConnectionCooldown = 9;
    // Nine calls bring 9 to 0 and announce the end; the three left over must not announce it
    // again.
    for (int i = 0; i < 12; ++i) m.ReceiveMessage(got);
    EXPECT_EQ(m.SvFConnectionCooldown, 0);
    EXPECT_EQ(reconnected, std::vector<int32_t>{6});
}

TEST(SurfaceMessenger, MessageNames) {
    // 456 is 200 + 256. It must stay unknown and not be cut to a byte, which would give it the
    // name of 200.
    struct {
        uint32_t Code;
        bool Received;
        const char* Name;
    } cases[] = {{1, false, "Nack"},           {2, true, "ErrorReport"},        {2, false, "ResetCommand"},
                 {29, true, "TransportMotionState"}, {29, false, "TransportCommand"}, {53, true, "ButtonPressed"},
                 {53, false, "LEDBrightness"}, {55, true, "RotaryChange"},      {55, false, "RotaryColour"},
                 {57, true, "Joystick"},       {57, false, "RotaryAcceleration"}, {59, true, "ScreenTouch"},
                 {59, false, "DisplayLogo"},   {61, true, "Temperature"},       {61, false, "FaderBackstop"},
                 {4, true, "Status"},          {82, true, "LocalConnected"},    {136, false, "LCDBitmapTransfer"},
                 {151, false, "LCDForcedMeterColour"}, {200, true, "FlashDataReq"}, {17, false, "(unknown)"},
                 {0, true, "(unknown)"},       {456, false, "(unknown)"}};
    for (auto& c : cases) EXPECT_EQ(tSurfaceMessenger::MessageName(c.Code, c.Received), c.Name) << c.Code;
    // These counts cover the codes the table leaves out. The seven that differ by direction are 2,
    // 29, 53, 55, 57, 59 and 61, each listed above both ways.
    int named = 0, differing = 0;
    for (uint32_t code = 0; code < 256; ++code) {
        named += tSurfaceMessenger::MessageName(code, false) != "(unknown)";
        differing += tSurfaceMessenger::MessageName(code, false) != tSurfaceMessenger::MessageName(code, true);
    }
    EXPECT_EQ(named, 100);
    EXPECT_EQ(differing, 7);
}

TEST(SurfaceMessenger, StatusAndConnectionTexts) {
    // Bits 0 and 1 of the second byte are A and B active, bits 4 and 5 A and B connected. How the
    // last byte reads depends on the hardware ID: for 162, 0x41 has bit 0 (A is active PC) and bit
    // 6 (this is A), while for 8 it adds no text.
    struct {
        tSurfaceMessage Status;
        const char* Text;
    } cases[] = {
        {{4, 17, 87, 1, 3, 0}, "A active; A connected; "},
        {{4, 0x22, 8, 1, 0, 3}, "B active; B connected; "},
        {{4, 0x30, 145, 7, 0, 2}, "none active; AB connected; B is AudioMaster"},
        {{4, 0x01, 153, 2, 7, 0}, "A active; none connected; none is AudioMaster"},
        {{4, 0x31, 162, 1, 2, 0x41}, "A active; AB connected; A is active PC; this is A"},
        {{4, 0x31, 160, 1, 2, 0x82}, "A active; AB connected; B is active PC; this is B"},
        {{4, 0x31, 162, 1, 2, 0}, "A active; AB connected; none is active PC; A or B not identified"},
        {{4, 0x31, 162}, "A active; AB connected; none is active PC; A or B not identified"},   // cut short
    };
    for (auto& c : cases) EXPECT_EQ(tSurfaceMessenger::StatusDescription(c.Status), c.Text) << c.Text;
    // Bits 0 to 2 stand for the audio cards, 3 and 4 for the engines, 5 and 6 for GPIO/MIDI. So
    // 0x12, bits 1 and 4, gives card 2 and engine B.
    EXPECT_EQ(tSurfaceMessenger::LocalConnectedDescription(0), "audio cards  engines  GPIO/MIDI ");
    EXPECT_EQ(tSurfaceMessenger::LocalConnectedDescription(0x7f), "audio cards 1,2,3, engines A,B, GPIO/MIDI A,B,");
    EXPECT_EQ(tSurfaceMessenger::LocalConnectedDescription(0x12), "audio cards 2, engines B, GPIO/MIDI ");
}

TEST(SurfaceMessenger, IdentityTextsFollowTheReportedHardwareAndThePort) {
    // The hardware ID decides how the version is read: 87 uses both bytes (10 and 0 give 2560,
    // "10.0"), 145 the first alone (7 and 3 give 7). For some IDs the index picks the name: 162 is
    // "Switcher" on 5, "CPU Switcher" on 6 and has none on 7.
    struct {
        int32_t Index;
        tSurfaceMessage Status;
        const char* Name;
        uint16_t Version;
        const char* VersionText;
    } cases[] = {
        {2, {4, 0, 87, 1, 3, 0}, "Sv8 Right", 259, "1.3"},
        {1, {4, 0, 87, 10, 0, 0}, "Sv8 Left", 2560, "10.0"},
        {4, {4, 0, 87, 1, 3, 0}, "", 259, "1.3"},
        {5, {4, 0, 162, 2, 1, 0}, "Switcher", 513, "2.1"},
        {6, {4, 0, 162, 2, 1, 0}, "CPU Switcher", 513, "2.1"},
        {7, {4, 0, 162, 2, 1, 0}, "", 513, "2.1"},
        {1, {4, 0, 76, 0, 9, 0}, "Sv8 Remote Left", 9, "0.9"},
        {3, {4, 0, 76, 0, 9, 0}, "Sv8 Remote Right", 9, "0.9"},
        {2, {4, 0, 76, 0, 9, 0}, "", 9, "0.9"},
        {0, {4, 0, 153, 2, 7, 0}, "Sv8 Local IO", 519, "2.7"},
        {0, {4, 0, 145, 7, 3, 0}, "ZX8 Local IO", 7, "7"},
        {0, {4, 0, 70, 1, 0, 0}, "Sv1 Surface", 256, "1.0"},
        {0, {4, 0, 8, 0, 1, 0}, "ZX8 Centre", 0, ""},
        {0, {4, 0, 3, 12, 0, 0}, "", 12, "12"},
    };
    for (auto& c : cases) {
        tSurfaceSerialMessenger m(c.Index, nullptr);
        m.ProcessReport(c.Status);
        EXPECT_EQ(m.HardwareName(), c.Name) << c.Name;
        EXPECT_EQ(GetFirmwareVersion(&m), c.Version) << c.Name;
        EXPECT_EQ(m.FirmwareVersionString(), c.VersionText) << c.Name;
    }
    EXPECT_EQ(GetHardwareID(nullptr), 0);
    EXPECT_EQ(GetHardwareName(nullptr), "");
    EXPECT_EQ(GetFirmwareVersion(nullptr), 0);
    int named = 0;
    // Runs past 255, the largest ID the single byte of a status report can carry, so higher IDs
    // enter the count as well.
    for (uint16_t id = 0; id < 300; ++id) named += !HardwareDescription(id).empty();
    EXPECT_EQ(named, 47);
    EXPECT_EQ(HardwareDescription(129), "GPIO/MIDI");
    EXPECT_EQ(HardwareDescription(161), "ZX5 PowerCon");
}

// Active flag n is bit n, for n up to 7; connected flag n is bit n + 4, for n up to 3. In 0x12
// bits 1 and 4 are set: active 1 and connected 0.
TEST(SurfaceMessenger, DualBitsAreReadOnlyWithinTheirRange) {
    tSurfaceSerialMessenger m(0, nullptr);
    m.DualStatus = 0xff;
    EXPECT_TRUE(m.DualActive(7));
    EXPECT_FALSE(m.DualActive(8));
    EXPECT_TRUE(m.DualConnected(3));
    EXPECT_FALSE(m.DualConnected(4));
    EXPECT_TRUE(m.GoldenImageActive());
    m.DualStatus = 0x12;
    EXPECT_FALSE(m.DualActive(0));
    EXPECT_TRUE(m.DualActive(1));
    EXPECT_TRUE(m.DualConnected(0));
    EXPECT_FALSE(m.DualConnected(1));
    EXPECT_FALSE(m.GoldenImageActive());
}

} // namespace

}  // namespace zx::test_SurfaceMessengerTest
