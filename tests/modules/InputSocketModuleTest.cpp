// Input sockets: engine addresses by port, rack and sample rate, and where a change of a
// socket's own controls goes (engine, rack, KPX card box, I/O device), byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/modules/InputSocketModuleTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_InputSocketModuleTest {

using namespace zx;
using namespace zx::sockettest;

namespace {

class InputSocketModuleTest : public SocketFixture {};

// ---- Engine addresses ----

struct tAddressCase {
    const char* Name;
    uint16_t SocketID;
    const char* Signal;   // the socket's result signal, header bytes
};

TEST_F(InputSocketModuleTest, SignalAddressesByPort) {
    const tAddressCase cases[] = {
        // Internal inputs: the engine's generators and the talk mic.
        {"internal 0", 0x1B00, "00 00 ce 09 0b 00 1a 00"},
        {"internal 1", 0x1B01, "00 00 ce 09 0b 00 1b 00"},
        {"oscillator", 0x1B02, "00 00 ce 09 09 00 02 00"},
        {"white noise", 0x1B03, "00 00 ce 09 09 00 00 00"},
        {"pink noise", 0x1B04, "00 00 ce 09 09 00 01 00"},
        {"talk mic", 0x1B05, "00 00 ce 09 0b 00 18 00"},
        {"sawtooth", 0x1B06, "00 00 ce 09 09 00 03 00"},
        {"oscillator 2", 0x1B07, "00 00 ce 09 09 00 04 00"},
        // Local inputs: band 11.
        {"local 1", 0x1C01, "00 00 ce 09 0b 00 01 00"},
        {"local 17", 0x1C11, "00 00 ce 09 0b 00 11 00"},
        // Rack 1 on MADI port code 1, rack 4 on 7.
        {"rack 1 socket 9", 0x1D09, "00 00 ce 09 01 00 09 00"},
        {"rack 4 socket 40", 0x2028, "00 00 ce 09 07 00 28 00"},
    };
    for (const tAddressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HeaderHex(Socket(c.SocketID).ResultSignalID()), c.Signal);
    }
}

TEST_F(InputSocketModuleTest, ControlAddressesKeepTheParameterUnderModule11) {
    tInputSocketModule& local = Socket(0x1C02);
    // The local inputs' pad is their line/mic switch.
    EXPECT_EQ(HeaderHex(local.GetEngineHeader(Control(0x1C02, 134).ID, 0)), "00 00 86 0b 0b 00 02 00");
    EXPECT_EQ(HeaderHex(local.GetEngineHeader(Control(0x1C02, 137).ID, 0)), "00 00 81 0b 0b 00 02 00");
    // So is a rack's of kind 4 or 7; other racks keep it.
    tInputSocketModule& rack = Socket(0x1D03);
    EXPECT_EQ(HeaderHex(rack.GetEngineHeader(Control(0x1D03, 137).ID, 0)), "00 00 89 0b 01 00 03 00");
    Rack(1).Kind = 7;
    EXPECT_EQ(HeaderHex(rack.GetEngineHeader(Control(0x1D03, 137).ID, 0)), "00 00 81 0b 01 00 03 00");
    // A rack without a port code has no address.
    Rack(1).PortCode = 0;
    EXPECT_EQ(HeaderHex(rack.GetEngineHeader(Control(0x1D03, 134).ID, 0)), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(HeaderHex(rack.ResultSignalID()), "00 00 00 00 00 00 00 00");
}

TEST_F(InputSocketModuleTest, SplitMADIRacksMoveTheirUpperSocketsToTheNextPortFrom80kHz) {
    // 56 sockets: 0..27 on port code 1, 28..55 on port code 2 while the rate allows.
    Rack(1).StreamCode = 57;
    Rack(1).State |= rsDualPort;
    struct tCase {
        uint32_t Rate;
        uint8_t Index;
        const char* Signal;
    };
    const tCase cases[] = {
        {88200, 10, "00 00 ce 09 01 00 0a 00"},
        {88200, 27, "00 00 ce 09 01 00 1b 00"},
        {88200, 28, "00 00 ce 09 02 00 00 00"},
        {88200, 55, "00 00 ce 09 02 00 1b 00"},
        {80000, 30, "00 00 ce 09 02 00 02 00"},
        {48000, 30, "00 00 ce 09 01 00 1e 00"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Rate << " Hz socket " << int(c.Index));
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        EXPECT_EQ(HeaderHex(Socket(static_cast<uint16_t>(0x1D00 + c.Index)).ResultSignalID()), c.Signal);
    }
    // Past the rack's channel count: no address. Without the flag: no split.
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    tControlID beyond = Socket(0x1D00).ID;
    beyond.Channel = 56;
    EXPECT_EQ(HeaderHex(Socket(0x1D00).GetEngineHeader(beyond, 0)), "00 00 00 00 00 00 00 00");
    Rack(1).State &= static_cast<uint8_t>(~rsDualPort);
    EXPECT_EQ(HeaderHex(Socket(0x1D1E).ResultSignalID()), "00 00 ce 09 01 00 1e 00");
}

TEST_F(InputSocketModuleTest, OptocoreSocketsAddressTheirCardsLoopChannels) {
    tRackRec& r = Rack(2);
    r.PortCode = 130;
    r.InputOptoStart[1] = 40;   // card 2: sockets 8..15
    EXPECT_EQ(HeaderHex(Socket(0x1E0B).ResultSignalID()), "00 00 ce 09 10 00 2b 00");
    // At 96 kHz a loop channel carries half as many signals.
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    EXPECT_EQ(HeaderHex(Socket(0x1E0B).ResultSignalID()), "00 00 ce 09 10 00 17 00");
    // A card without loop channel has no address; other controls keep the port code.
    EXPECT_EQ(HeaderHex(Socket(0x1E02).ResultSignalID()), "00 00 00 00 00 00 00 00");
    EXPECT_EQ(HeaderHex(Socket(0x1E02).GetEngineHeader(Control(0x1E02, 131).ID, 0)), "00 00 83 0b 82 00 02 00");

    // The older numbering: by the device's place on the loop.
    Globals().OptocoreVersion = 220;
    EXPECT_EQ(HeaderHex(Socket(0x1E02).ResultSignalID()), "00 00 ce 09 10 00 82 00");   // 2 + 2 × 64
    r.PortCode = 201;
    EXPECT_EQ(HeaderHex(Socket(0x1E02).ResultSignalID()), "00 00 ce 09 12 00 42 00");   // loop 2, 2 + 64
    // On the second loop the console addresses loop 2 devices 64 lower.
    ConsoleRackSettings().SecondOptocoreLoop = true;
    EXPECT_EQ(HeaderHex(Socket(0x1E02).ResultSignalID()), "00 00 ce 09 10 00 42 00");
    r.PortCode = 192;
    EXPECT_EQ(HeaderHex(Socket(0x1E02).GetEngineHeader(Control(0x1E02, 131).ID, 0)), "00 00 83 0b 80 00 02 00");
}

TEST_F(InputSocketModuleTest, USBAndKPXSocketsAddressThePortAndSocket) {
    EXPECT_EQ(HeaderHex(SocketControlID(2, 5)), "00 00 00 00 03 00 05 00");
    tRackRec& r = Rack(2);
    r.PortCode = 32;
    r.Kind = 51;
    EXPECT_EQ(HeaderHex(SocketControlID(2, 5)), "00 00 00 00 20 00 05 00");
    EXPECT_EQ(HeaderHex(Socket(0x1E05).ResultSignalID()), "00 00 ce 09 20 00 05 00");
    // The Dante64b's sockets follow the 64 of its partner.
    r.Kind = 79;
    EXPECT_EQ(HeaderHex(Socket(0x1E05).ResultSignalID()), "00 00 ce 09 20 00 45 00");
    r.PortCode = 20;
    EXPECT_EQ(HeaderHex(Socket(0x1E05).ResultSignalID()), "00 00 ce 09 14 00 45 00");
    EXPECT_EQ(HeaderHex(SocketControlID(-1, 5)), "00 00 00 00 00 00 00 00");
}

// ---- Sends ----

struct tSendCase {
    const char* Name;
    uint16_t SocketID;
    uint8_t Parameter;
    float Value;
    std::vector<std::string> Sent;
};

TEST_F(InputSocketModuleTest, GainPhantomAndSwitchesGoToTheEngine) {
    const tSendCase cases[] = {
        // Local inputs (rack 0 online): the gain in dB as a float, switches as integers.
        {"local gain", 0x1C00, 134, 30, {"00 00 86 0b 0b 00 00 00 00 00 f0 41"}},
        {"local gain limited", 0x1C01, 134, 70, {"00 00 86 0b 0b 00 01 00 00 00 70 42"}},
        {"local negative gain", 0x1C02, 134, -12.5f, {"00 00 86 0b 0b 00 02 00 00 00 48 c1"}},
        {"local phantom", 0x1C03, 131, 1, {"00 00 83 0b 0b 00 03 00 01 00 00 00"}},
        // Units "-": the converter is sent inverted.
        {"local SRC off", 0x1C04, 132, 0, {"00 00 84 0b 0b 00 04 00 01 00 00 00"}},
        // Rack 1 (port code 1, online).
        {"rack gain", 0x1D05, 134, 12.5f, {"00 00 86 0b 01 00 05 00 00 00 48 41"}},
        {"rack phantom", 0x1D06, 131, 1, {"00 00 83 0b 01 00 06 00 01 00 00 00"}},
        // A control the socket does not offer goes nowhere.
        {"local AES phantom", 0x1C05, 131, 1, {}},
    };
    for (const tSendCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Set(Control(c.SocketID, c.Parameter), c.Value);
        ProcessInputQueue();
        EXPECT_EQ(Sent(), c.Sent);
    }
    EXPECT_TRUE(IOSent().empty());
}

TEST_F(InputSocketModuleTest, LineSwitchesPhantomOffAndSRCFollowsItsPair) {
    // A type-2 card offers line/mic and phantom.
    Rack(1).InputCards[0].CardType = 2;
    Set(Control(0x1D02, 131), 1);
    Set(Control(0x1D02, 129), 1);
    Sent();
    Set(Control(0x1D02, 129), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 81 0b 01 00 02 00 00 00 00 00"});
    ProcessInputQueue();
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 83 0b 01 00 02 00 00 00 00 00"});
    EXPECT_EQ(Control(0x1D02, 131).OutputValue, 0.0f);

    // The converter of a socket pair switches together; the pair is not sent again.
    Set(Control(0x1C05, 132), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 84 0b 0b 00 05 00 01 00 00 00"});
    EXPECT_EQ(Control(0x1C04, 132).OutputValue, 0.0f);
}

TEST_F(InputSocketModuleTest, ARackConnectedButNotOnlineRefusesChanges) {
    tRackRec& r = Rack(1);
    tController& gain = Control(0x1D00, 134);
    Set(gain, 6);
    Sent();
    // Connected and present, not online: set back, nothing sent.
    r.ConnectMode = 1;
    r.State |= rsPresent;
    Set(gain, 20);
    EXPECT_EQ(gain.OutputValue, 6.0f);
    EXPECT_TRUE(Sent().empty());
    // A console-network change is taken while the console is offline.
    IOServices().OfflineMode = 1;
    gain.Changes |= chgNoGangInput;
    Set(gain, 20);
    EXPECT_EQ(gain.OutputValue, 20.0f);
    EXPECT_TRUE(Sent().empty());
    gain.Changes = 0;
    IOServices().OfflineMode = 0;
    // Not connected: kept, not sent.
    r.ConnectMode = 0;
    Set(gain, 8);
    EXPECT_EQ(gain.OutputValue, 8.0f);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InputSocketModuleTest, WhatTheRackReportedIsNotSentBack) {
    tController& gain = Control(0x1D00, 134);
    gain.Changes |= chgFromRack;
    Set(gain, 9);
    EXPECT_EQ(gain.OutputValue, 9.0f);
    EXPECT_TRUE(Sent().empty());
    gain.Changes = 0;
    // Nor is listen safe ever.
    Set(Control(0x1D00, 128), 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InputSocketModuleTest, CardsInWholeDecibelsMoveHalfStepsOnAndKeepTheirFloor) {
    Rack(1).InputCards[0].CardType = 85;   // floor 5 dB
    tController& gain = Control(0x1D01, 134);
    Set(gain, 10);
    Sent();
    Set(gain, 10.5f);
    EXPECT_EQ(gain.OutputValue, 11.0f);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 86 0b 01 00 01 00 00 00 30 41"});
    Set(gain, 10);
    Sent();
    Set(gain, 9.5f);
    EXPECT_EQ(gain.OutputValue, 9.0f);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 86 0b 01 00 01 00 00 00 10 41"});
    Set(gain, 2);
    EXPECT_EQ(gain.OutputValue, 5.0f);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 86 0b 01 00 01 00 00 00 a0 40"});
}

TEST_F(InputSocketModuleTest, LocalInputsRememberTheGainTheEngineTakes) {
    tInputSocketModule& s = Socket(LocalInput0);
    Set(Control(LocalInput0, 134), -25);
    EXPECT_EQ(Control(LocalInput0, 134).OutputValue, -25.0f);
    EXPECT_EQ(s.GainSent, -19.5f);
    EXPECT_TRUE(s.GainTallyPending);
    // Rack sockets keep their value; while engine messages are held no tally is pending.
    tInputSocketModule& r = Socket(0x1D00);
    EngineState().EngineMessagesHeld = true;
    Set(Control(0x1D00, 134), -25);
    EXPECT_EQ(r.GainSent, -25.0f);
    EXPECT_FALSE(r.GainTallyPending);
}

TEST_F(InputSocketModuleTest, OptocoreDeviceRacksMarkTheCardSlotInsteadOfSending) {
    tRackRec& r = Rack(2);
    r.Kind = 24;
    for (size_t card : {1, 2, 3}) r.InputCards[card].CardType = 22;
    Set(Control(0x1E0A, 134), 20);
    EXPECT_EQ(r.InputCards[1].Flags & 0x40, 0x40);
    EXPECT_EQ(r.InputCards[0].Flags & 0x40, 0);
    // A dual card: the socket 8 further takes phantom too, and the partner slot is marked.
    r.InputCards[3].Flags |= 0x20;
    Set(Control(0x1E1B, 131), 1);
    EXPECT_EQ(Control(0x1E13, 131).OutputValue, 1.0f);
    EXPECT_EQ(r.InputCards[3].Flags & 0x40, 0x40);
    EXPECT_EQ(r.InputCards[2].Flags & 0x40, 0x40);
    // Their gain has a floor of -4 dB.
    Set(Control(0x1E0A, 134), -10);
    EXPECT_EQ(Control(0x1E0A, 134).OutputValue, -4.0f);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(IOSent().empty());
}

TEST_F(InputSocketModuleTest, KPXCardsGetBoxMessages) {
    tRackRec& r = Rack(2);
    r.PortCode = 33;
    r.Kind = 50;   // KPX Mic
    r.InputCards[0].CardType = 50;
    Set(Control(0x1E03, 134), 10);      // Round(10 × 2 + 40) = 60
    Set(Control(0x1E03, 134), -30);     // held at 0
    Set(Control(0x1E03, 134), 60);      // held at 160
    Set(Control(0x1E03, 134), 10.25f);  // 60.5: halves to even
    Set(Control(0x1E03, 131), 1);
    EXPECT_EQ(IOSent(), (std::vector<std::string>{"kpx 2: 3c 03 3c", "kpx 2: 3c 03 00", "kpx 2: 3c 03 a0",
                                                  "kpx 2: 3c 03 3c", "kpx 2: 3d 03 01"}));
    EXPECT_TRUE(Sent().empty());

    // KPX AES: the converter setting per pair of sockets.
    r.Kind = 43;
    r.InputCards[0].CardType = 43;
    Set(Control(0x1E03, 132), 0);
    EXPECT_EQ(IOSent(), std::vector<std::string>{"kpx 2: 2d 01 00"});
    EXPECT_TRUE(Sent().empty());
    // Nothing for a card of another kind or off the KPX slots.
    r.PortCode = 3;
    Set(Control(0x1E03, 132), 1);
    EXPECT_TRUE(IOSent().empty());
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 84 0b 03 00 03 00 00 00 00 00"});
}

TEST_F(InputSocketModuleTest, IODeviceRacksSendToTheirDevice) {
    tRackRec& r = Rack(3);
    r.Kind = 10;
    r.PortClassByte = 5;
    r.PortIndexByte = 1;
    ClearIODeviceList();
    tIODevice* dev = Session().IODevices->Add(5, 1);
    dev->InputTypes[2] = 22;
    dev->InputTypes[4] = 10;
    Set(Control(0x1F02, 134), 20);
    Set(Control(0x1F02, 131), 1);
    Set(Control(0x1F04, 132), 0);   // sent inverted: 1
    // On a kind-10 rack the converter is not copied to the pair.
    EXPECT_EQ(Control(0x1F05, 132).OutputValue, 1.0f);
    Set(Control(0x1F04, 132), 1);
    EXPECT_EQ(IOSent(), (std::vector<std::string>{"device 5.1 socket 2 ctrl 134 value 20", "device 5.1 socket 2 ctrl 131 value 1",
                                                  "device 5.1 socket 4 ctrl 132 value 1", "device 5.1 socket 4 ctrl 132 value 0"}));
    EXPECT_TRUE(Sent().empty());

    // Kinds 51 and 79: the converter goes to the engine.
    r.Kind = 51;
    Set(Control(0x1F04, 132), 0);
    EXPECT_TRUE(IOSent().empty());
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 84 0b 05 00 04 00 01 00 00 00"});
}

TEST_F(InputSocketModuleTest, AES42PrePadIsAnEngineDataMessage) {
    tRackRec& r = Rack(3);
    r.InputCards[0].CardType = 10;   // AES42
    Set(Control(0x1F05, 139), 1);
    // 5, 69, pair 2, 1, 64, sum 141; padded to whole words.
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 8b 0b 05 00 05 00 05 45 02 01 40 8d 00 00"});
    EXPECT_EQ(Control(0x1F04, 139).OutputValue, 1.0f);
    Set(Control(0x1F02, 139), 1);
    Sent();
    Set(Control(0x1F02, 139), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 8b 0b 05 00 02 00 05 45 01 01 00 4c 00 00"});
    // The resend of an AES42 socket sends it again.
    Socket(0x1F05).ResendControllers();
    EXPECT_EQ(Sent(), std::vector<std::string>{"00 00 8b 0b 05 00 05 00 05 45 02 01 40 8d 00 00"});
}

TEST_F(InputSocketModuleTest, StageRackResendSetsTheFixedLineMicOfCardsWithoutGainRange) {
    tRackRec& r = Rack(2);   // kind 2 on port code 3: a stage rack
    r.InputCards[0].CardType = 21;
    r.InputCards[1].CardType = 22;
    Socket(0x1E01).ResendControllers();
    Socket(0x1E09).ResendControllers();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"00 00 81 0b 03 00 01 00 00 00 00 00",
                                                "00 00 81 0b 03 00 09 00 01 00 00 00"}));
    EXPECT_EQ(Control(0x1E09, 129).OutputValue, 1.0f);
    // A card with a gain range: nothing.
    r.Kind = 4;
    Socket(0x1E09).ResendControllers();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InputSocketModuleTest, CheckGainRangeRaisesGainsBelowTheFloor) {
    tController& gain = Control(0x1D01, 134);
    Set(gain, -10);
    Rack(1).InputCards[0].CardType = 84;   // floor 10 dB
    Socket(0x1D01).CheckGainRange();
    EXPECT_EQ(gain.OutputValue, 10.0f);
    Rack(1).InputCards[0].CardType = 2;    // no floor
    Set(gain, -10);
    Socket(0x1D01).CheckGainRange();
    EXPECT_EQ(gain.OutputValue, -10.0f);
}

TEST_F(InputSocketModuleTest, StageRacksThatArePresentMarkTheirTallyControls) {
    // A socket made while its stage rack is present.
    Rack(1).State |= rsPresent;
    auto ch = MakeChannel(0x1D3F);
    auto* m = dynamic_cast<tInputSocketModule*>(ch->Items(0));
    ASSERT_NE(m, nullptr);
    for (uint8_t p : {129, 131, 132, 139}) EXPECT_TRUE(m->FindController(0, p)->States & rsRackTallying) << int(p);
    for (uint8_t p : {134, 137, 128}) EXPECT_FALSE(m->FindController(0, p)->States & rsRackTallying) << int(p);
    EXPECT_FALSE(Control(0x1D31, 131).States & rsRackTallying);
}

TEST_F(InputSocketModuleTest, GainStepsAreHalfDecibels) {
    const tResponseLUT& lut = *Control(0x1D00, 134).CurrentResponseLUT;
    for (float v : lut) EXPECT_EQ(v * 2, std::nearbyint(v * 2));
    EXPECT_EQ(lut[0], -20.0f);
    EXPECT_EQ(lut[1], -19.5f);
    EXPECT_EQ(lut[255], 60.0f);
}

} // namespace

}  // namespace zx::test_InputSocketModuleTest
