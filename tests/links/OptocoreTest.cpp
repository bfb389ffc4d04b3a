// Optocore frames through the engine word link against an engine peer on 127.0.0.1: what
// the console sends and what it takes in, checked against bytes written out by hand.
#include <gtest/gtest.h>

#include "foundation/Globals_Models.h"
#include "foundation/SocketMap.h"
#include "links/Optocore.h"
#include "tests/LogCaptureSupport.h"
#include "tests/links/OptocoreTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OptocoreTest {

namespace {

using OptocoreLink = tOptocoreLinkFixture;

TEST_F(OptocoreLink, RequestsAndCommandsLeaveInsideEngineMessage2816ToAddress14) {
    OptocoreRequest(240, 0, 255);   // 04 f0 00 ff, checksum f3
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 01 00 00 0b 0e 00 00 00 04 f0 00 ff f3 00 00 00 0b f1 a5 09");
    OptocoreSetOwnID(3);   // loop 0 (checksum 05), then loop 1 (06)
    EXPECT_EQ(EngineReads(56), "06 00 a5 ff 02 00 00 0b 0e 00 00 00 08 00 00 ff 03 fc 55 aa 05 00 00 00 26 fc fa b3 "
                               "06 00 a5 ff 03 00 00 0b 0e 00 00 00 08 00 01 ff 03 fc 55 aa 06 00 00 00 28 fc fb b3");
    // The console's single fibre is the second loop: loop 1 leaves as loop 0.
    EngineMessageState().OptocoreIDRemap = true;
    OptocoreSendDevMode(1, 5, 5);
    EXPECT_EQ(EngineReads(24), "05 00 a5 ff 04 00 00 0b 0e 00 00 00 05 02 00 05 05 11 00 00 21 13 a5 0f");
    EXPECT_TRUE(NothingMore());
}

TEST_F(OptocoreLink, AnOverlongMessageIsLoggedAndSentAllTheSame) {
    testsupport::tLogCapture log;
    std::vector<uint8_t> m(231, 0);
    m[0] = 230;
    m[1] = 16;
    Optocore_SendMessage(m);
    EXPECT_EQ(log.LinesEndingWith("*** Length Error: Optocore_SendMessage 230").size(), 1u);
    const std::string sent = EngineReads(12 + 232 + 4);
    EXPECT_EQ(sent.substr(0, 11), "3d 00 a5 ff");   // N = 3 + 58 data words
    EXPECT_EQ(sent.substr(36, 11), "e6 10 00 00");
    EXPECT_EQ(m[230], static_cast<uint8_t>(230 + 16));
}

TEST_F(OptocoreLink, APortSettingsReplyFillsTheDevicesSlotWordsAndIsLogged) {
    auto& s = OptocoreState();
    s.LogOptocore = s.LogOptocoreMessages = true;
    EngineSendsOptocore("09 00 a5 ff 00 00 00 0b 0e 00 00 00 14 85 00 0c 01 00 04 50 0d 00 ff ff ff ff ff ff "
                        "ff ff ff ff fd 00 00 00 34 86 a8 66");
    const auto& words = IOServices().OptocoreDevices[0][12].SlotWords;
    EXPECT_EQ(words[0], 0x0001);
    EXPECT_EQ(words[1], 0x5004);
    EXPECT_EQ(words[2], 0x000D);
    EXPECT_EQ(words[3], 0xFFFF);
    ASSERT_EQ(Debug.Lines.size(), 1u);
    EXPECT_EQ(Debug.Lines[0], "Opt in  14  85=PortSet  ID=00/0c  01 00 04 50 0d 00 ff ff ff ff ff ff ff ff ff ff fd");
}

TEST_F(OptocoreLink, TheOwnSystemSetupReplyBecomesTheLoopStatus) {
    EXPECT_EQ(OptocoreLoopSpeedText(0) + OptocoreLoopRateText(0), "1Gb48kHz");
    const std::string reply = "09 00 a5 ff 00 00 00 0b 0e 00 00 00 14 e0 00 ff 01 01 00 1f 00 00 00 00 7e 00 00 00 "
                              "00 00 00 01 93 00 00 00 3d e2 a5 29";
    EngineSendsOptocore(reply);
    EXPECT_EQ(OptocoreLoopSpeedText(0) + OptocoreLoopRateText(0), "2Gb96kHz");
    EXPECT_EQ(OptocoreLoopSpeedText(1) + OptocoreLoopRateText(1), "1Gb48kHz");

    // Relayed by a console on the second loop (engine ID 197): its loop byte is that loop.
    ResetOptocore();
    EngineSendsOptocore(reply, true, 197);
    EXPECT_EQ(OptocoreLoopSpeedText(1) + OptocoreLoopRateText(1), "2Gb96kHz");
    EXPECT_EQ(OptocoreLoopSpeedText(0), "1Gb");

    // The console's single fibre is the second loop: loop 0 is taken as loop 1.
    ResetOptocore();
    EngineMessageState().OptocoreIDRemap = true;
    EngineSendsOptocore(reply);
    EXPECT_EQ(OptocoreLoopRateText(1), "96kHz");
    EXPECT_EQ(OptocoreLoopRateText(0), "48kHz");
}

TEST_F(OptocoreLink, CutWrongChecksumWrongLengthAndNAKFramesAreRefusedAndChangeNothing) {
    struct tCase {
        const char* Words;
        const char* Line;
    };
    const tCase cases[] = {
        // L = 20, but only eight bytes arrived.
        {"05 00 a5 ff 00 00 00 0b 0e 00 00 00 14 85 00 0c 01 02 03 04 28 87 a8 1a",
         "Optocore message cut (0): 14 85 00 0C 01 02 03 04"},
        // A status request echo whose checksum byte is 00 instead of f4.
        {"05 00 a5 ff 00 00 00 0b 0e 00 00 00 04 f1 00 ff 00 00 00 00 17 f1 a5 09",
         "Optocore checksum error received (0)"},
        // A status reply of L = 9 (10 expected).
        {"06 00 a5 ff 00 00 00 0b 0e 00 00 00 09 f1 00 ff 00 00 00 00 00 f9 00 00 1d ea a6 09",
         "Optocore invalid message received 09 F1 00 FF 00 00 00 00 00 F9"},
        // Port settings one byte too long.
        {"09 00 a5 ff 00 00 00 0b 0e 00 00 00 15 85 00 0c 01 00 04 50 0d 00 ff ff ff ff ff ff ff ff ff ff 00 fe 00 00 "
         "38 83 a9 66",
         "Optocore invalid message received 15 85 00 0C 01 00 04 50 0D 00 FF FF FF FF FF FF FF FF FF FF 00 FE"},
        // A signature of L = 14 (13 or 15 only).
        {"07 00 a5 ff 00 00 00 0b 0e 00 00 00 0e f0 00 0c 41 00 00 01 00 dd 05 06 07 08 43 00 6b d5 ee 1d",
         "Optocore invalid message received 0E F0 00 0C 41 00 00 01 00 DD 05 06 07 08 43"},
        {"04 00 a5 ff 00 00 00 0b 0e 00 00 00 00 00 00 00 12 00 a5 0a", "Optocore NAK received (0)"},
        // A type taken at any length, with L = 2: shorter than its own header.
        {"05 00 a5 ff 00 00 00 0b 0e 00 00 00 02 10 00 ee 00 00 00 00 15 10 a5 f8",
         "Optocore invalid message received 02 10 00"},
        // A mode reply from loop 2.
        {"05 00 a5 ff 00 00 00 0b 0e 00 00 00 05 82 02 00 05 8e 00 00 1d 10 a8 0a", "Optocore message for loop 2 refused"},
    };
    OptocoreState().LogOptocore = true;
    const auto devices = IOServices().OptocoreDevices;
    const auto status = OptocoreState().OptocoreLoopStatus;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        Debug.Lines.clear();
        EngineSendsOptocore(c.Words);
        ASSERT_EQ(Debug.Lines.size(), 1u);
        EXPECT_EQ(Debug.Lines[0], c.Line);
        EXPECT_TRUE(IOServices().OptocoreDevices == devices);
        EXPECT_TRUE(OptocoreState().OptocoreLoopStatus == status);
    }
    // Without the log switches a refusal is silent, except the NAK.
    OptocoreState().LogOptocore = false;
    Debug.Lines.clear();
    EngineSendsOptocore(cases[1].Words);
    EngineSendsOptocore(cases[2].Words);
    EXPECT_TRUE(Debug.Lines.empty());
    EXPECT_TRUE(NothingMore());
}

TEST(OptocoreMessages, TheNAKLogLineAndTheChatFlag) {
    testsupport::tDebugLines lines;
    OptocoreState().LogOptocore = OptocoreState().LogOptocoreMessages = true;
    const uint8_t nak[] = {0};
    OptocoreReceiveMessage(197, nak, true);
    ASSERT_EQ(lines.Lines.size(), 2u);
    EXPECT_EQ(lines.Lines[0], "Opt in  NAK");
    EXPECT_EQ(lines.Lines[1], "Optocore NAK received (1)");
    EXPECT_EQ(OptocoreMessageLogLine("out", Hex("04 f0 00 ff f3")), "Opt out 04  f0=Dev Sig  ID=00/ff  f3");
}

TEST(OptocoreMessages, TypeTable) {
    struct tRow {
        uint8_t Type;
        const char* Name;
        int32_t Sent, Received;
    };
    const tRow rows[] = {{0, "Dev ID ", 8, 4},    {16, "Ana Set", 7, -1},  {33, "AOutMap", 8, 7},
                         {96, "Sys Set", 20, 4},  {133, "PortSet", 4, 20}, {161, "AOutMap", 7, 8},
                         {228, "AInpMap", 4, 28}, {241, "Status ", 4, 10}, {242, "Status ", 4, 8},
                         {192, "", -1, -1},       {5, "", -1, -1}};
    for (const auto& r : rows) {
        EXPECT_EQ(OptocoreTypeName(r.Type), r.Name) << int(r.Type);
        EXPECT_EQ(OptocoreRequestLength(r.Type), r.Sent) << int(r.Type);
        EXPECT_EQ(OptocoreReplyLength(r.Type), r.Received) << int(r.Type);
    }
    EXPECT_EQ(OptocoreChecksum(Hex("04 f0 00 ff 77")), 0xF3);
    EXPECT_EQ(OptocoreChecksum(Hex("02 f0 00 ff")), 0xF1);   // a short frame sums its four header bytes
}

TEST(OptocoreMessages, IDsDevicesAndRacks) {
    auto& io = IOServices();
    EXPECT_EQ(OptocoreDeviceID(1, 5), 197);
    EXPECT_EQ(OptocoreDeviceID(0, 23), 151);
    EXPECT_EQ(OptocoreIDIndex(197), 5);
    Globals().OptocoreVersion = 220;
    EXPECT_EQ(OptocoreDeviceID(0, 5), 145);
    EXPECT_EQ(OptocoreDeviceID(0, 3), 131);
    EXPECT_EQ(OptocoreDeviceID(1, 2), 258);
    EXPECT_EQ(OptocoreDeviceRack(1, 2), -1);
    Globals().OptocoreVersion = 221;

    io.OptocoreOwnID = {2, 7};
    EXPECT_EQ(OptocoreDevice(0, 50), &io.OptocoreDevices[0][6]);
    EXPECT_EQ(OptocoreDevice(0, 255), &io.OptocoreDevices[0][2]);
    EXPECT_EQ(OptocoreDevice(1, 255), &io.OptocoreDevices[1][7]);
    EXPECT_EQ(OptocoreDevice(255, 9), &io.OptocoreDevices[0][2]);
    EXPECT_EQ(OptocoreDevice(7, 3), &io.OptocoreDevices[0][3]);
    EXPECT_EQ(io.OptocoreDevices[1][7].Loop, 1);
    EXPECT_EQ(io.OptocoreDevices[1][7].ID, 7);
    io.OptocoreOwnID = {255, 255};
    EXPECT_EQ(OptocoreDevice(255, 0), nullptr);
    EXPECT_EQ(OptocoreDevice(1, 200), nullptr);

    Rack(4).Kind = 23;
    Rack(4).PortCode = 205;   // loop 1, index 13
    EXPECT_EQ(RackOptocoreDevice(4), &io.OptocoreDevices[1][13]);
    EXPECT_EQ(OptocoreDeviceRack(1, 13), 4);
    Rack(5).PortCode = 160;
    EXPECT_EQ(RackOptocoreDevice(5), nullptr);
    MarkRackOptocoreChanged(4);
    MarkRackOptocoreChanged(5);   // index 32: beyond the set
    EXPECT_EQ(io.OptocoreChangedDevices[1], 1u << 13);
    EXPECT_EQ(io.OptocoreChangedDevices[0], 0u);
}

TEST(OptocoreMessages, SlotWordsGiveSocketTypePairs) {
    struct tRow {
        uint16_t Word;
        uint8_t Device;
        uint16_t Types;
    };
    const tRow rows[] = {
        {0x5004, 0, 0x1604},    // card 4: AES in, then microphones
        {0x0500, 0, 0x0403},    // card 0: AES out (variant 5), then AES in (variant 0)
        {0x0001, 0, 0x1818},    // card 1: X6 sockets
        {0x0001, 35, 0x2323},   // on the interface family: 35
        {0x5002, 0, 0x0116},    // card 2: mic, then line out
        {0x0009, 0, 0x1516},    {0x000C, 0, 0x0115}, {0x0011, 0, 0x0001},
        {0x000E, 0, 0x0000},    {0x00FF, 0, 0x0000}, {0x3003, 0, 0x0004},
    };
    for (const auto& r : rows)
        EXPECT_EQ(OptocoreSlotWordSocketTypes(r.Word, r.Device), r.Types) << std::hex << r.Word;
    Rack(2).Kind = 23;
    Rack(2).PortCode = 140;
    IOServices().OptocoreDevices[0][12].SlotWords[3] = 0x5004;
    EXPECT_EQ(OptocoreSlotSocketTypes(2, 3), 0x1604);
    EXPECT_EQ(OptocoreSlotSocketTypes(2, 8), 0);
    EXPECT_EQ(OptocoreSlotSocketTypes(3, 3), 0);
}

TEST(OptocoreMessages, NamesAndLoopTexts) {
    const std::pair<uint8_t, const char*> names[] = {{0, ""},          {33, "JT-AES"},  {35, "JT-MADIF"}, {48, "W5 rack"},
                                                     {66, "ZX eng"},   {68, "HN2"},     {149, "JT-FX"},   {200, "200?"}};
    for (const auto& [code, name] : names) EXPECT_EQ(RackTypeName(code), name);
    const std::pair<uint8_t, const char*> rates[] = {{0, "48kHz"}, {2, "192kHz"}, {4, "44.1kHz"},
                                                     {5, "88.2k"}, {6, "176.4k"}, {3, "err"}};
    for (const auto& [code, text] : rates) {
        OptocoreState().OptocoreLoopStatus[1][1] = code;
        EXPECT_EQ(OptocoreLoopRateText(1), text);
    }
    OptocoreState().OptocoreLoopStatus[1][0] = 2;
    EXPECT_EQ(OptocoreLoopSpeedText(1), "err");
}

TEST(OptocoreMessages, PairsAndComputersOnTheLoop) {
    auto& io = IOServices();
    auto& d = io.OptocoreDevices;
    io.OptocoreOwnID = {4, 4};
    // The partner (5) is an active engine of the pair.
    d[0][5].DeviceCode = 65;
    d[0][5].Flags = 1;
    EXPECT_TRUE(OptocorePartnerPresent(0));
    EXPECT_TRUE(OptocoreMirrorPresent(0, 5));
    EXPECT_FALSE(OptocoreMirrorPresent(0, 3));
    d[0][5].Flags = 1 | 4;   // standby
    EXPECT_FALSE(OptocorePartnerPresent(0));

    // Which of a pair works: the even one unless the odd one claims the master side.
    d[0][4].Flags = 1;
    d[0][5].Flags = 1;
    EXPECT_TRUE(OptocoreIsActiveOfPair(d[0][4]));
    EXPECT_FALSE(OptocoreIsActiveOfPair(d[0][5]));
    d[0][5].Flags = 1 | 8;
    EXPECT_FALSE(OptocoreIsActiveOfPair(d[0][4]));
    EXPECT_TRUE(OptocoreIsActiveOfPair(d[0][5]));
    d[0][5].Flags = 0;
    EXPECT_TRUE(OptocoreIsActiveOfPair(d[0][4]));
    d[0][4].Flags = 4;
    EXPECT_FALSE(OptocoreIsActiveOfPair(d[0][4]));

    EXPECT_TRUE(OptocoreOnlyComputer(0));
    d[0][5].Flags = 1;   // the own pair does not count
    EXPECT_TRUE(OptocoreOnlyComputer(0));
    d[0][8].Flags = 1;
    EXPECT_FALSE(OptocoreOnlyComputer(0));

    EXPECT_TRUE(OptocoreNoLowerComputerRunning());
    d[1][3].Flags = 1 | 16;
    EXPECT_FALSE(OptocoreNoLowerComputerRunning());

    EXPECT_FALSE(OptocoreSameDeviceOnBothLoops(6));   // only with both loops
    OptocoreState().OptocoreDualLoop = true;
    EXPECT_TRUE(OptocoreSameDeviceOnBothLoops(6));
    d[1][6].IdentityBytes[7] = 1;
    EXPECT_FALSE(OptocoreSameDeviceOnBothLoops(6));
    d[1][6].IdentityBytes = d[0][6].IdentityBytes;
    d[1][6].IdentityBytes[0] = 9;   // the first word is not compared
    EXPECT_TRUE(OptocoreSameDeviceOnBothLoops(6));
}

} // namespace

}  // namespace zx::test_OptocoreTest
