// The Zurozu receivers as the program is wired: a receiver emulator on 127.0.0.1 talks to the
// console through the bridge stand-in's UDP side. It answers heartbeats, reports names and
// the status of its RF channels, fires macros, drops and comes back; the console's requests
// are checked against bytes written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ProtocolLists.h"
#include "external/ZurozuCommands.h"
#include "external/ZurozuReceivers.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "macros/MacroData.h"
#include "platform/Exceptions.h"
#include "platform/MainThread.h"
#include "session/ConsoleSession.h"
#include "platform/Sockets.h"
#include "platform/SysTime.h"
#include "session/SessionExternalCalls.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"
#include "tests/upward/LinkCallsDouble.h"
#include "tests/upward/NetConsoleCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ZurozuReceiversTest {

namespace {


std::string Hex(const std::string& s) { return ToHex(std::vector<uint8_t>(s.begin(), s.end())); }
// A text with its zero bytes written out: "\0" cannot end a C string literal's content.
std::string Z(const char* Text, size_t Length) { return std::string(Text, Length); }

// One side of a receiver: it hears the console on its own port and talks to the port the
// bridge listens on for its connection.
struct tReceiverSide {
    tUdpSocket Socket;
    uint16_t BridgePort = 0;
    tReceiverSide() {
        EXPECT_TRUE(Socket.Open("127.0.0.1", 0, false));
        tUdpSocket probe;
        probe.Open("127.0.0.1", 0, false);
        BridgePort = probe.LocalPort();
    }
    // The next datagram as hex; "" when none comes within the wait.
    std::string Next(int Wait = 1000) {
        if (!Socket.WaitReadable(Wait)) return "";
        std::vector<uint8_t> b(2048);
        std::string from;
        uint16_t port = 0;
        const int32_t n = Socket.ReceiveFrom(b.data(), static_cast<int32_t>(b.size()), from, port);
        return n > 0 ? ToHex(std::vector<uint8_t>(b.begin(), b.begin() + n)) : "";
    }
    std::vector<std::string> Drain() {
        std::vector<std::string> all;
        for (std::string m = Next(300); !m.empty(); m = Next(150)) all.push_back(m);
        return all;
    }
    // Sends the message and waits until the console has run what the bridge made of it.
    void Say(const std::string& Message) {
        uint32_t loopback = 0;
        ASSERT_TRUE(ParseIPv4("127.0.0.1", loopback));
        Socket.SendTo(Message.data(), static_cast<int32_t>(Message.size()), loopback, BridgePort);
        bool ran = false;
        for (int waited = 0; waited < 1000 && !ran; waited += 5) {
            ran = MainThreadQueue().Drain() > 0;
            if (!ran) SleepMs(5);
        }
        ASSERT_TRUE(ran) << "nothing reached the console";
    }
};

// The messages, byte for byte.
const std::string Heartbeat = Hex(Z("/zurozu/heartbeat\0\0\0,i\0\0\0\0\0\x01", 28));
const std::string ChannelsGet = Hex(Z("/zurozu/channels/get\0\0\0\0,i\0\0\0\0\0\x01", 32));
std::string NameGet(int Channel) {
    // "/zurozu/channels/N/name/get" is 27 characters (one zero byte pads it), 28 with two digits.
    const std::string pad = Channel < 10 ? Z("\0", 1) : Z("\0\0\0\0", 4);
    return Hex("/zurozu/channels/" + std::to_string(Channel) + "/name/get" + pad + Z(",i\0\0\0\0\0\x01", 8));
}
std::string Subscribe(int Channel) {
    // 28 characters for a one-digit channel, 29 for two.
    const std::string address = "/zurozu/channels/" + std::to_string(Channel) + "/subscribe";
    return Hex(address + std::string(address.size() == 28 ? 4 : 3, '\0') +
               Z(",ii\0\xff\xff\xff\xff\0\0\x03\xe8", 12));
}
std::string Unsubscribe(int Channel) {
    // 30 characters for a one-digit channel.
    return Hex("/zurozu/channels/" + std::to_string(Channel) + Z("/unsubscribe\0\0,i\0\0\0\0\0\x01", 22));
}

// What a receiver says.
std::string IntMessage(const std::string& Address, uint32_t Value) {
    std::string m = Address;
    do m += '\0';
    while (m.size() % 4);
    m += Z(",i\0\0", 4);
    for (int s = 24; s >= 0; s -= 8) m += static_cast<char>((Value >> s) & 0xFF);
    return m;
}
std::string TextMessage(const std::string& Address, const std::string& Text) {
    std::string m = Address;
    do m += '\0';
    while (m.size() % 4);
    m += Z(",s\0\0", 4) + Text;
    do m += '\0';
    while (m.size() % 4);
    return m;
}

class ZurozuReceiverEmulator : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        const tConsoleRec rec = treetest::SmallRec();
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, rec);
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        MainThreadQueue().Clear();
        CreateZurozuReceivers();
        ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = true;
        IOServices().AudioMaster = true;
        // Zurozu ID 1 on both sides, then ID 6 (side A only), then ID 5 (the last with a side B).
        for (auto [side, id] : {std::pair{&A, 1}, std::pair{&B, 2}, std::pair{&Six, 11}, std::pair{&FiveA, 9},
                                std::pair{&FiveB, 10}}) {
            tConnectionRec* r = AddConnection(OSCConnectionsList());
            r->Name = "Zurozu";
            r->IPAddress = "127.0.0.1";
            r->SendPort = side->Socket.LocalPort();
            r->ReceivePort = side->BridgePort;
            r->DeviceID = id;
            r->Flags = static_cast<uint16_t>(1u << cfEnabled | 1u << cfZurozu);
        }
        // The bridge sets as a console session's start stores them, then external control on.
        SessionExternalCalls().StartExternalControl();
        CommandList().Execute(ExternalControlSection, 6, 0, 1, false);
    }
    void TearDown() override {
        CloseConnections();
        MainThreadQueue().Clear();
        ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled = false;
        IOServices().AudioMaster = false;
    }
    tReceiverSide A, B, Six, FiveA, FiveB;
    externaltest::tStandIns StandIns;
};

using Msgs = std::vector<std::string>;

// Side B exists for Zurozu IDs 1 to 5: a receiver coming up on side A asks both sides for
// its channels, up to the last ID with a side B.
TEST_F(ZurozuReceiverEmulator, TheLastIDWithASideBSendsToIt) {
    const struct {
        int32_t DeviceID;
        tReceiverSide* SideA;
        tReceiverSide* SideB;
    } cases[] = {{1, &A, &B}, {9, &FiveA, &FiveB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.DeviceID);
        tZurozuReceiver* r = AddReceiverForDeviceID(c.DeviceID);
        ASSERT_NE(r, nullptr);
        c.SideA->Say(IntMessage("/zurozu/heartbeat", 1));
        EXPECT_EQ(c.SideA->Drain(), (Msgs{Heartbeat, ChannelsGet}));
        EXPECT_EQ(c.SideB->Drain(), Msgs{ChannelsGet});
    }
}

// A receiver followed while it is down, then coming up on side A, reporting its channels and
// their status, dropping, coming back with a channel added meanwhile, and its side B joining.
TEST_F(ZurozuReceiverEmulator, AReceiverIsFollowedThroughDropsAndReturns) {
    tZurozuReceiver* r = AddReceiverForDeviceID(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(AddReceiverForDeviceID(2), r);
    EXPECT_TRUE(r->Redundant());
    // Asked twice while down: queued once, nothing sent.
    tZurozuDevice* five = r->AddDevice(5);
    r->AddDevice(9);
    r->Subscribe(5, 0);
    EXPECT_EQ(r->SubscriptionQueue().size(), 2u);
    EXPECT_EQ(A.Drain(), Msgs{});

    GetConnection(OSCConnectionsList(), 0)->MissedAYTs = 7;
    A.Say(IntMessage("/zurozu/heartbeat", 1));
    EXPECT_EQ(GetConnection(OSCConnectionsList(), 0)->MissedAYTs, 0);
    EXPECT_EQ(A.Drain(), (Msgs{Heartbeat, ChannelsGet, Subscribe(5), Subscribe(9)}));
    EXPECT_EQ(B.Drain(), Msgs{ChannelsGet});
    EXPECT_TRUE(r->AConnected());
    EXPECT_TRUE(r->SubscriptionQueue().empty());

    // The channel count asks for every name on both sides; a count above 32 is taken as 32.
    A.Say(IntMessage("/zurozu/channels/value", 3));
    EXPECT_EQ(A.Drain(), (Msgs{NameGet(1), NameGet(2), NameGet(3)}));
    EXPECT_EQ(B.Drain(), (Msgs{NameGet(1), NameGet(2), NameGet(3)}));
    A.Say(IntMessage("/zurozu/channels/value", 40));
    EXPECT_EQ(r->ChannelCount(), 32);
    EXPECT_EQ(A.Drain().size(), 32u);
    B.Drain();

    // The status of a table of RF channels: 5 and 9 are followed, 7 is not.
    const struct {
        int Channel;
        const char* Name;
        uint32_t Power, Mute, BatteryState, Level, LinkState, Quality;
        const char* Battery;
    } table[] = {
        {5, "Lead Vox", 1, 0, 3, 2, 1, 4, "85%"},
        {9, "A very long channel name beyond thirty", 2, 1, 5, 5, 3, 0, "2h10"},
        {7, "Spare", 1, 1, 1, 1, 1, 1, "50%"},
    };
    for (const auto& c : table) {
        const std::string at = "/zurozu/channels/" + std::to_string(c.Channel);
        A.Say(TextMessage(at + "/name/value", c.Name));
        A.Say(IntMessage(at + "/tx_power/value", c.Power));
        A.Say(IntMessage(at + "/mute/value", c.Mute));
        A.Say(TextMessage(at + "/battery/label/value", c.Battery));
        A.Say(IntMessage(at + "/battery/state/value", c.BatteryState));
        A.Say(IntMessage(at + "/nexlink/level/value", c.Level));
        A.Say(IntMessage(at + "/nexlink/state/value", c.LinkState));
        A.Say(IntMessage(at + "/meters/value", c.Quality));
        SCOPED_TRACE(c.Channel);
        // The bridge passes at most 31 characters of a text; the console keeps 30.
        EXPECT_EQ(r->GetChannelName(static_cast<uint16_t>(c.Channel)), std::string(c.Name).substr(0, 30));
        tZurozuDevice* d = r->GetZurozuDevice(static_cast<uint16_t>(c.Channel));
        if (c.Channel == 7) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Name(), std::string(c.Name).substr(0, 30));
        EXPECT_EQ(d->Power(), int32_t(c.Power));
        EXPECT_EQ(d->Mute(), int32_t(c.Mute));
        EXPECT_EQ(d->Battery(), c.Battery);
        EXPECT_EQ(d->BatteryState(), int32_t(c.BatteryState));
        EXPECT_EQ(d->NexLinkLevel(), int32_t(c.Level));
        EXPECT_EQ(d->NexLinkState(), int32_t(c.LinkState));
        EXPECT_EQ(d->QMeter(), int32_t(c.Quality));
    }
    // An RF channel a receiver cannot have is no channel of it.
    A.Say(TextMessage("/zurozu/channels/33/name/value", "Ghost"));
    EXPECT_EQ(r->ChannelNames().count(33), 0u);
    // An empty name takes the stored one away.
    A.Say(TextMessage("/zurozu/channels/7/name/value", ""));
    EXPECT_EQ(r->ChannelNames().count(7), 0u);

    // The bridge sees side A go: the devices wait for their subscriptions and show nothing.
    CommandList().Execute(ZurozuCommandSection, zcConnectionState, 1, 0, false);
    EXPECT_FALSE(r->Connected());
    EXPECT_EQ(five->Power(), zurozuStateOff);
    EXPECT_EQ(five->Battery(), "?");
    EXPECT_EQ(five->QMeter(), 0);
    EXPECT_EQ(five->Name(), "");
    r->AddDevice(12);
    EXPECT_EQ(r->SubscriptionQueue().size(), 3u);
    EXPECT_EQ(A.Drain(), Msgs{});

    // Back: every queued subscription goes out once, then the names of the 32 channels.
    A.Say(IntMessage("/zurozu/heartbeat", 1));
    Msgs back = A.Drain();
    ASSERT_EQ(back.size(), 4u + 1u + 32u);
    EXPECT_EQ(Msgs(back.begin(), back.begin() + 5),
              (Msgs{Heartbeat, ChannelsGet, Subscribe(5), Subscribe(9), Subscribe(12)}));
    EXPECT_EQ(back.back(), NameGet(32));
    B.Drain();
    A.Say(IntMessage("/zurozu/heartbeat", 1));
    EXPECT_EQ(A.Drain(), Msgs{Heartbeat});

    // Side B joins while A is up: every device again, on side B only.
    B.Say(IntMessage("/zurozu/heartbeat", 1));
    Msgs joined = B.Drain();
    ASSERT_GE(joined.size(), 5u);
    EXPECT_EQ(Msgs(joined.begin(), joined.begin() + 5),
              (Msgs{Heartbeat, ChannelsGet, Subscribe(5), Subscribe(9), Subscribe(12)}));
    Msgs onA = A.Drain();
    ASSERT_GE(onA.size(), 1u);
    EXPECT_EQ(onA.front(), ChannelsGet);
    EXPECT_EQ(std::count(onA.begin(), onA.end(), Subscribe(5)), 0);

    // A device no longer followed is unsubscribed on both sides.
    r->RemoveDevice(9);
    EXPECT_EQ(A.Drain(), Msgs{Unsubscribe(9)});
    EXPECT_EQ(B.Drain(), Msgs{Unsubscribe(9)});

    // A goes, B stays: the devices keep their values.
    A.Say(TextMessage("/zurozu/channels/5/battery/label/value", "70%"));
    CommandList().Execute(ZurozuCommandSection, zcConnectionState, 1, 0, false);
    EXPECT_TRUE(r->Connected());
    EXPECT_EQ(five->Battery(), "70%");
    // A load swaps in a fresh session: the old one's receivers go with it, the devices saying
    // goodbye where they can; the integration stays up with no receivers.
    SwapSession(std::make_unique<tSessionState>()).reset();
    EXPECT_EQ(B.Drain(), (Msgs{Unsubscribe(5), Hex(Z("/zurozu/channels/12/unsubscribe\0,i\0\0\0\0\0\x01", 40))}));
    EXPECT_EQ(FindReceiver(1), nullptr);
    EXPECT_NE(ZurozuReceivers(), nullptr);
}

// Macros both ways: the console's "Fire Zurozu Macro" reaches both sides of ID 1 and only side
// A of ID 6; a receiver's macro message fires the macro of its trigger.
TEST_F(ZurozuReceiverEmulator, MacrosAreFiredBothWays) {
    CommandList().Execute(ZurozuCommandSection, zcFireZurozuMacro, (7 << 16) | 1, 1, false);
    const std::string fire7 = Hex(Z("/zurozu/macro/7/fire\0\0\0\0,i\0\0\0\0\0\x01", 32));
    EXPECT_EQ(A.Drain(), Msgs{fire7});
    EXPECT_EQ(B.Drain(), Msgs{fire7});
    CommandList().Execute(ZurozuCommandSection, zcFireZurozuMacro, (12 << 16) | 6, 1, false);
    EXPECT_EQ(Six.Drain(), Msgs{Hex(Z("/zurozu/macro/12/fire\0\0\0,i\0\0\0\0\0\x01", 32))});
    EXPECT_EQ(A.Drain(), Msgs{});

    // Macro 5 from side B of ID 1 is the trigger of type 143 + 1 with index 4.
    std::vector<int32_t> fired;
    constexpr uint16_t NoteCommand = 3991;
    CommandList().CreateItem(NoteCommand, 1, "fired", 0,
                             [&](tCommandList*, uint16_t, int32_t Index, int32_t, bool) { fired.push_back(Index); }, 0, 0);
    tMacrosList& list = MacrosList();
    for (uint8_t index : {4, 5}) {
        tMacroRec* m = list.CreateItem(list.Count());
        m->AssignedType = 144;
        m->AssignedIndex = index;
        tMacroCommandRec note;
        note.SetCommandGroup(201);
        tControlID id;
        id.SetIDhi(NoteCommand);
        id.SetIDlo(1);
        note.SetControlID(id);
        note.SetIndex(index);
        m->CommandList->CreateItem(0, &note);
    }
    B.Say(IntMessage("/zurozu/macro/5/fire", 1));
    EXPECT_EQ(fired, std::vector<int32_t>{4});
    // Without the audio master the console fires nothing.
    IOServices().AudioMaster = false;
    B.Say(IntMessage("/zurozu/macro/6/fire", 1));
    EXPECT_EQ(fired, std::vector<int32_t>{4});
}

// Without the registry the model is inert; the heartbeat is still answered while the
// integration is off.
TEST_F(ZurozuReceiverEmulator, WithoutTheRegistryOnlyTheHeartbeatIsAnswered) {
    FreeZurozuReceivers();
    EXPECT_EQ(AddReceiverForDeviceID(1), nullptr);
    EXPECT_FALSE(ZurozuIntegrationActive());
    B.Say(IntMessage("/zurozu/heartbeat", 1));
    EXPECT_EQ(B.Drain(), Msgs{Heartbeat});
    CommandList().Execute(ZurozuCommandSection, zcFireZurozuMacro, (7 << 16) | 1, 1, false);
    CommandList().Execute(ZurozuCommandSection, zcEnableIntegration, 0, 0, false);
    EXPECT_TRUE(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled);
    EXPECT_EQ(A.Drain(), Msgs{});
}

// What the remote-control interface and the mirrored consoles hear: the integration's switch
// always, even when it changes nothing here; a followed channel's changes, texts as texts; a
// name for a channel nobody follows, nothing.
TEST_F(ZurozuReceiverEmulator, TheRemoteInterfaceAndTheMirrorsHear) {
    testsupport::tNetConsoleCallsDouble net;
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> heard;
    links.OnSendRemoteStringCommand = [&](int32_t C, int32_t S, int32_t I, const std::string& T) {
        heard.push_back(FormatText("text %d/%d %x ", C, S, I) + T);
    };
    links.OnNetBroadcastMirrorCommand = [&](uint16_t C, uint16_t S, int32_t I, bool Also, int32_t V) {
        heard.push_back(FormatText("mirror %d/%d %d %d %d", C, S, I, Also ? 1 : 0, V));
    };
    CommandList().Execute(ZurozuCommandSection, zcEnableIntegration, 0, 1, true);
    EXPECT_TRUE(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled);
    EXPECT_EQ(net.Calls, std::vector<std::string>{"remote 4070/4 0 1"});
    EXPECT_EQ(heard, std::vector<std::string>{"mirror 4070/4 0 1 1"});

    tZurozuReceiver* r = AddReceiverForDeviceID(3);
    r->AddDevice(4);
    net.Calls.clear();
    heard.clear();
    CommandList().ExecuteText(ZurozuCommandSection, zcChannelName, (4 << 16) | 3, "Guitar", false);
    CommandList().ExecuteText(ZurozuCommandSection, zcChannelName, (5 << 16) | 3, "Spare", false);
    CommandList().Execute(ZurozuCommandSection, zcQMeter, (4 << 16) | 3, 3, false);
    CommandList().Execute(ZurozuCommandSection, zcQMeter, (5 << 16) | 3, 3, false);
    EXPECT_EQ(heard, std::vector<std::string>{"text 4070/20 40003 Guitar"});
    EXPECT_EQ(net.Calls, std::vector<std::string>{"remote 4070/29 262147 3"});
    EXPECT_EQ(r->GetChannelName(5), "Spare");
    EXPECT_EQ(r->GetZurozuDevice(4)->Name(), "Guitar");

    // Off: the devices' frames hide and their channels wait to be subscribed again.
    CommandList().Execute(ZurozuCommandSection, zcEnableIntegration, 0, 0, false);
    EXPECT_FALSE(ConsoleMapGlobals().ConsoleOptions.ZurozuIntegrationEnabled);
    EXPECT_EQ(r->SubscriptionQueue().count(4), 1u);
}

// The commands as registered, and the bridge set as the bridge is told it, row by row.
TEST_F(ZurozuReceiverEmulator, TheCommandsAndTheBridgeSet) {
    const struct {
        uint16_t Sub;
        const char* Description;
        bool Hidden;
        uint8_t DataType;
        int32_t Min, Max;
    } commands[] = {
        {1, "Fire Macro from Sound Devices A", true, 0, 0, 0}, {2, "Sound Devices Heartbeat", true, 0, 0, 1},
        {3, "Fire Zurozu Macro", false, 0, 1, 1},              {19, "NexusGetChannels", true, 0, 0, 0},
        {4, "Enable Zurozu Integration", true, 0, 0, 1},       {5, "Connection State Changed", true, 0, 0, 0},
        {20, "ChannelName", true, 4, 0, 0},                    {22, "ChannelPower", true, 0, 0, 0},
        {23, "ChannelMute", true, 0, 0, 0},                    {24, "ChannelRec", true, 0, 0, 0},
        {27, "ChannelBatteryLabel", true, 4, 0, 0},            {28, "ChannelBatteryState", true, 0, 0, 0},
        {25, "ChannelNexLinkLevel", true, 0, 0, 0},            {26, "ChannelNexLinkState", true, 0, 0, 0},
        {29, "ChannelQMeter", true, 0, 0, 0},
    };
    for (const auto& c : commands) {
        const tCommandRec* r = CommandList().Find(ZurozuCommandSection, c.Sub);
        ASSERT_NE(r, nullptr) << c.Sub;
        EXPECT_EQ(r->Description.str(), c.Description);
        EXPECT_EQ(r->MacroGroup, 210);
        EXPECT_EQ(r->MacroHidden, c.Hidden) << c.Sub;
        EXPECT_EQ(r->DataType, c.DataType) << c.Sub;
        EXPECT_EQ(r->ValueNames.size(), 0u);
        if (c.DataType != 4) {
            EXPECT_EQ(r->MinValue, c.Min) << c.Sub;
            EXPECT_EQ(r->MaxValue, c.Max) << c.Sub;
        }
    }
    StandIns.Clear("CueRelay");
    StoreZurozuBridgeCommands();
    const std::string expected =
        "StoreBridgeCommand 01 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/macro/*/fire\" \"\"\n"
        "StoreBridgeCommand 02 00 00 e6 0f 210 0 0 0 0 1 64 0 \"/zurozu/heartbeat\" \"\"\n"
        "StoreBridgeCommand 13 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/channels/value\" \"\"\n"
        "StoreBridgeCommand 14 00 00 e6 0f 210 0 0 4 0 0 68 0 \"/zurozu/channels/*/name/value\" \"\"\n"
        "StoreBridgeCommand 16 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/channels/*/tx_power/value\" \"\"\n"
        "StoreBridgeCommand 17 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/channels/*/mute/value\" \"\"\n"
        "StoreBridgeCommand 1b 00 00 e6 0f 210 0 0 4 0 0 68 0 \"/zurozu/channels/*/battery/label/value\" \"\"\n"
        "StoreBridgeCommand 1c 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/channels/*/battery/state/value\" \"\"\n"
        "StoreBridgeCommand 19 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/channels/*/nexlink/level/value\" \"\"\n"
        "StoreBridgeCommand 1a 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/channels/*/nexlink/state/value\" \"\"\n"
        "StoreBridgeCommand 1d 00 00 e6 0f 210 0 0 0 0 0 68 0 \"/zurozu/channels/*/meters/value\" \"\"\n";
    EXPECT_EQ(StandIns.Calls("CueRelay"), expected);
}

// The ID conversions and which connection each side asks for.
TEST(ZurozuIDs, DeviceIDsAndSides) {
    const struct {
        int32_t DeviceID;
        uint16_t ZurozuID;
        bool SideB;
    } cases[] = {{1, 1, false}, {2, 1, true}, {6, 3, true}, {10, 5, true}, {11, 6, false}, {19, 10, false},
                 {0x10003, 2, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZurozuIDOfDeviceID(c.DeviceID), c.ZurozuID) << c.DeviceID;
        EXPECT_EQ(DeviceIDOfZurozuID(c.ZurozuID, c.SideB), c.DeviceID & 0xFFFF) << c.DeviceID;
    }
    // Side B of IDs 6 to 10 is the primary.
    EXPECT_EQ(DeviceIDOfZurozuID(7, true), 13);
}

} // namespace

} // namespace zx::test_ZurozuReceiversTest
