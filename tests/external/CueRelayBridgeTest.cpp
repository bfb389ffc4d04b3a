// The command-bridge library bound late: the entries the external control setup and the
// logging call, the connection list that is the library's own while it is present, and the
// stand-in's devices on 127.0.0.1 that receive what the console sends and send it commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ProtocolLists.h"
#include "foundation/Channel.h"
#include "foundation/ConsoleMap.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "platform/SysTime.h"
#include "snapshots/BridgeCalls.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CueRelayBridgeTest {

namespace {

constexpr uint8_t Fader = 33;

// Without the library every entry answers "nothing" and the program keeps a list of its own.
TEST(CueRelayBridge, WithoutTheLibraryNothingIsCalledAndTheListIsTheProgramsOwn) {
    externaltest::tStandIns none;
    CheckCueRelayPresent();
    ASSERT_FALSE(CueRelayPresent());
    EXPECT_FALSE(ConvertCommandToOSC(BridgeControlRecord(550, 6), 13));
    EXPECT_FALSE(HexToMIDI("b0 07 v", 0, 5));
    EXPECT_TRUE(CueRelayList().empty());
    EXPECT_FALSE(ParseOSC(Hex("2f 61 00 00 2c 00 00 00")));
    EXPECT_FALSE(ConvertOSCtoCommand("/a"));
    SetNotifyOSCCommand(nullptr);
    AddConnection(OSCConnectionsList())->Name = "mine";
    EXPECT_EQ(OSCConnectionsList().Count(), 1);
    EXPECT_EQ(GetConnection(OSCConnectionsList(), 0)->Name.str(), "mine");
}

class CueRelayBridgeEntries : public ::testing::Test {
protected:
    void SetUp() override {
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        ASSERT_TRUE(CueRelayPresent());
    }
    std::string Calls() {
        std::string c = StandIns.Calls("CueRelay");
        StandIns.Clear("CueRelay");
        return c;
    }
    externaltest::tStandIns StandIns;
};

// Each entry with its arguments in the one order, and what it gives back: the texts it writes
// into the program's buffers, the bytes of a MIDI text, a message split into its parts.
TEST_F(CueRelayBridgeEntries, EachEntryPassesItsArgumentsAndItsAnswerComesBack) {
    tControlID fader;
    fader.Parameter = Fader;
    fader.Module = mtFader;
    fader.ChannelType = ctInputs;
    EXPECT_EQ(ConvertCommandToOSC(fader, ctInputs), "/console/1/12/33");
    EXPECT_EQ(HexToMIDI("Bn 07 v", 2, 0x45), std::string("\xb2\x07\x45"));
    SetNotifyOSCCommand(nullptr);
    EXPECT_EQ(Calls(), "ConvertCommandToOSC 21 0c 00 00 01 1 0 0 1 1\n"
                       "HexToMIDI \"Bn 07 v\" 2 69 0\n"
                       "SetNotifyOSCCommand null\n");

    // "/ch/1/mix", ",fs", 0.5, "on": the arguments start at byte 16 and take 8 bytes.
    const std::vector<uint8_t> message = Hex("2f 63 68 2f 31 2f 6d 69 78 00 00 00  2c 66 73 00  3f 00 00 00  6f 6e 00 00");
    const std::optional<tParsedOSC> parsed = ParseOSC(message);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Address, "/ch/1/mix");
    EXPECT_EQ(parsed->TypeTags, "fs");
    EXPECT_EQ(ToHex(parsed->Arguments), ToHex(Hex("3f 00 00 00 6f 6e 00 00")));
    // A text that runs past the message is no message.
    EXPECT_FALSE(ParseOSC(Hex("2f 63 68 2f")));

    // A stored command is found by its send address; the channel comes as the first argument.
    StoreBridgeCommand(fader, ctInputs, 1, 0, 1, 0, 1, 0, ptOSC, "/ch/*/mix", "");
    const std::optional<tOSCCommand> found = ConvertOSCtoCommand("/ch/7/mix");
    ASSERT_TRUE(found);
    EXPECT_EQ(ToHex(found->ID.ToBytes()), ToHex(fader.ToBytes()));
    EXPECT_EQ(found->Arguments.at(0), 7);
    EXPECT_FALSE(ConvertOSCtoCommand("/nothing"));
}

// The command list as the panel reads it: per command its tablet flag and its protocol
// entries' types and flags.
TEST_F(CueRelayBridgeEntries, TheCommandListGivesEachCommandsTabletFlagAndProtocols) {
    const tControlID a = BridgeControlRecord(550, 6), b = BridgeControlRecord(550, 10);
    CreateBridgeCommand(a, 550, 0, 0, 1, "a", nullptr);
    EnableBridgeCommand(a, 550, true);
    StoreBridgeCommand(b, 550, 0, 0, 0, 0, 1, 1, ptMIDI, "b0 07 v", "");
    StoreBridgeCommand(b, 550, 0, 0, 0, 0, 1, 0, ptHUI, "90 00 v", "");
    const std::vector<tBridgeListEntry> list = CueRelayList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].TabletEnabled);
    EXPECT_TRUE(list[0].Protocols.empty());
    EXPECT_FALSE(list[1].TabletEnabled);
    ASSERT_EQ(list[1].Protocols.size(), 2u);
    EXPECT_EQ(list[1].Protocols[0].ProtocolType, ptMIDI);
    EXPECT_EQ(list[1].Protocols[0].Flags, 1);
    EXPECT_EQ(list[1].Protocols[1].ProtocolType, ptHUI);
    EXPECT_EQ(list[1].Protocols[1].Flags, 0);
}

// A device of the test: a socket on 127.0.0.1 at a free port.
struct tDevice {
    tUdpSocket Socket;
    tDevice() { EXPECT_TRUE(Socket.Open("127.0.0.1", 0, false)); }
    uint16_t Port() const { return Socket.LocalPort(); }
    // The next datagram, "" when none comes within a second.
    std::string Next() {
        if (!Socket.WaitReadable(1000)) return "";
        std::vector<uint8_t> b(2048);
        std::string from;
        uint16_t port = 0;
        const int32_t n = Socket.ReceiveFrom(b.data(), static_cast<int32_t>(b.size()), from, port);
        return n > 0 ? ToHex(std::vector<uint8_t>(b.begin(), b.begin() + n)) : "";
    }
};

uint16_t FreePort() {
    tUdpSocket s;
    s.Open("127.0.0.1", 0, false);
    return s.LocalPort();
}

class CueRelayDevices : public CueRelayBridgeEntries {
protected:
    void SetUp() override {
        CueRelayBridgeEntries::SetUp();
        WireProgram();
        ConsoleMapGlobals().ConsoleRec = treetest::SmallRec();
        sessiontest::BuildConsole(14, ConsoleMapGlobals().ConsoleRec);
        MainThreadQueue().Clear();
    }
    void TearDown() override {
        CloseConnections();
        MainThreadQueue().Clear();
    }
    // An enabled OSC device at 127.0.0.1 that the library sends to and hears on ReceivePort.
    static tConnectionRec* AddDevice(uint16_t SendPort, uint16_t ReceivePort, uint16_t Flags = 0) {
        tConnectionRec* r = AddConnection(OSCConnectionsList());
        r->Name = "test";
        r->IPAddress = "127.0.0.1";
        r->SendPort = SendPort;
        r->ReceivePort = ReceivePort;
        r->Flags = static_cast<uint16_t>(Flags | 1u << cfEnabled);
        return r;
    }
    // Drains the main thread's queue until something ran or a second passed.
    static bool DrainArrival() {
        for (int waited = 0; waited < 1000; waited += 5) {
            if (MainThreadQueue().Drain() > 0) return true;
            SleepMs(5);
        }
        return false;
    }
};

// The records the program adds are the library's: it sends to them, byte for byte.
TEST_F(CueRelayDevices, TheLibrarySendsToTheRecordsTheProgramAdded) {
    tDevice device;
    AddDevice(device.Port(), 0);
    SendOSCToConnection(0, Hex("2f 6f 6b 00 2c 00 00 00"));
    EXPECT_EQ(device.Next(), "2f 6f 6b 00 2c 00 00 00");

    // A change of a controller with a stored address: "*" is its channel, the value a float.
    tControlID fader;
    fader.Parameter = Fader;
    fader.Module = mtFader;
    fader.ChannelType = ctInputs;
    StoreBridgeCommand(fader, ctInputs, 1, 0, 1, 0, 1, 0, ptOSC, "/ch/*/mix", "");
    fader.Channel = 3;
    WriteCommandFromConsole(fader, ctInputs, {0x00, 0x00, 0x40, 0x3f}, "", 0);
    EXPECT_EQ(device.Next(), "2f 63 68 2f 33 2f 6d 69 78 00 00 00 2c 66 00 00 3f 40 00 00");
}

// A device's message on its receive port becomes the console command whose receive address it
// matches, run on the main thread as a change from external control.
TEST_F(CueRelayDevices, ADevicesMessageReachesTheConsoleControllerItNames) {
    const uint16_t listen = FreePort();
    AddDevice(FreePort(), listen);
    tControlID fader;
    fader.Parameter = Fader;
    fader.Module = mtFader;
    fader.ChannelType = ctInputs;
    StoreBridgeCommand(fader, ctInputs, 1, 0, 1, 0, 1, 0, ptOSC, "/out/*/mix", "/in/*/mix");
    OpenConnections();

    tUdpSocket sender;
    ASSERT_TRUE(sender.Open("127.0.0.1", 0, true));
    uint32_t loopback = 0;
    ASSERT_TRUE(ParseIPv4("127.0.0.1", loopback));
    // Garbage first: it is dropped and the next message is still heard.
    const std::vector<uint8_t> garbage = Hex("ff ff 00");
    sender.SendTo(garbage.data(), static_cast<int32_t>(garbage.size()), loopback, listen);
    const std::vector<uint8_t> move = Hex("2f 69 6e 2f 32 2f 6d 69 78 00 00 00 2c 66 00 00 3e 80 00 00");
    sender.SendTo(move.data(), static_cast<int32_t>(move.size()), loopback, listen);
    ASSERT_TRUE(DrainArrival());
    const tChannel* in2 = Console()->FindChannel(ctInputs, 2);
    ASSERT_NE(in2, nullptr);
    EXPECT_FLOAT_EQ(in2->FindController(mtFader, 0, Fader)->NextValue, 0.25f);
    const tChannel* in1 = Console()->FindChannel(ctInputs, 1);
    EXPECT_NE(in1->FindController(mtFader, 0, Fader)->NextValue, 0.25f);
}

// What the library hands the program's entry is checked before it is used: a record shorter
// than its header, one whose size runs past the bytes, and records naming no channel or no
// command change nothing; beyond the bound of waiting messages the rest are dropped.
TEST_F(CueRelayDevices, TheEntryChecksWhatTheLibraryHandsIt) {
    const std::string bad[] = {
        "",
        "14 00",
        "40 00 01 00 21 0c 00 00 01 00 00 00 00 01 00 00 80 3e",               // size 64, 18 bytes
        "14 00 01 00 21 0c 00 63 01 00 00 00 00 01 00 00 80 3e 00 00",         // input 99
        "14 00 ce 00 05 00 00 99 99 00 00 00 00 00 00 00 00 00 00 00",         // command 39321/5
    };
    for (const std::string& b : bad) {
        const std::vector<uint8_t> bytes = Hex(b);
        ConsoleCommandFromBridge(bytes.empty() ? nullptr : bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    MainThreadQueue().Drain();
    for (uint16_t n : {1, 2, 3})
        EXPECT_NE(Console()->FindChannel(ctInputs, n)->FindController(mtFader, 0, Fader)->NextValue, 0.25f) << n;
    // Input 2's fader to 0.25 as the library would hand it.
    const std::vector<uint8_t> good = Hex("14 00 01 00 21 0c 00 02 01 00 00 00 00 01 00 00 80 3e 00 00");
    for (int i = 0; i < 1100; ++i) ConsoleCommandFromBridge(good.data(), static_cast<int32_t>(good.size()));
    EXPECT_EQ(MainThreadQueue().Pending(), 1024u);
    MainThreadQueue().Drain();
    EXPECT_FLOAT_EQ(Console()->FindChannel(ctInputs, 2)->FindController(mtFader, 0, Fader)->NextValue, 0.25f);
}

} // namespace

} // namespace zx::test_CueRelayBridgeTest
