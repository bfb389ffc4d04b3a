// The external control commands of sections 550 and 1080 as the program is wired: the channel
// controller kinds and their channel commands, the AFM layer and mode, the Spacemap feedback,
// and the devices on 127.0.0.1 that the bridge stand-in talks to.
#include <gtest/gtest.h>

#include <sstream>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "external/CueRelayCalls.h"
#include "external/ExternalControlCommand.h"
#include "external/ExternalModules.h"
#include "external/ProtocolLists.h"
#include "external/SoftCommands.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/ControllerChanges.h"
#include "foundation/ExternalData.h"
#include "foundation/Group.h"
#include "platform/HostAddress.h"
#include "platform/MainThread.h"
#include "platform/Sockets.h"
#include "platform/SysTime.h"
#include "tests/TestHex.h"
#include "tests/external/ExternalTestSupport.h"
#include "tests/external/RemoteStandInSupport.h"
#include "tests/io/PanelTestSupport.h"
#include "tests/foundation/TreeTestSupport.h"
#include "tests/session/SessionBuilder.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ExternalControlCommandsTest {

namespace {

class ExternalControlCommands : public ::testing::Test {
protected:
    void SetUp() override {
        WireProgram();
        // Inputs 1..8 mono and 9..12 stereo; groups 1..4 mono, 5 and 6 stereo.
        tConsoleRec rec = treetest::SmallRec();
        rec.nSoftChannels = 2;
        ConsoleMapGlobals().ConsoleRec = rec;
        sessiontest::BuildConsole(14, ConsoleMapGlobals().ConsoleRec);
        StandIns.Put("CueRelay", "1.0.0.2232");
        CheckCueRelayPresent();
        MainThreadQueue().Clear();
    }
    void TearDown() override {
        CloseConnections();
        MainThreadQueue().Clear();
        ConsoleMapGlobals().ConsoleRec.ExternalOptions = 0;
    }
    static void Run(uint16_t Section, uint16_t Sub, int32_t Index, int32_t Value) {
        CommandList().Execute(Section, Sub, Index, Value, false);
    }
    static uint16_t Options() { return ConsoleMapGlobals().ConsoleRec.ExternalOptions; }
    static tChannel& Ch(uint8_t Type, uint16_t Number) {
        tChannel* ch = Console()->FindChannel(Type, Number);
        if (!ch) throw std::runtime_error("no channel");
        return *ch;
    }
    std::string Calls() {
        std::string c = StandIns.Calls("CueRelay");
        StandIns.Clear("CueRelay");
        return c;
    }
    externaltest::tStandIns StandIns;
};

// The registry as the Part lists it: descriptions, macro groups, ranges, the hidden ones and the
// text-valued ones.
TEST_F(ExternalControlCommands, TheCommandsAreRegisteredAsListed) {
    const struct {
        uint16_t ID, Sub;
        const char* Description;
        uint16_t Group;
        bool Hidden;
        uint8_t DataType;
        int32_t Min, Max;
    } rows[] = {
        {550, 0, "External Control panel", 550, false, 0, 0, 1},
        {550, 6, "Enable External Control", 550, false, 0, 0, 1},
        {550, 8, "Channel External Control", 0, false, 0, 0, 1},
        {550, 9, "Channel External View", 0, false, 0, 0, 1},
        {550, 10, "Channel External Options", 0, false, 0, 0, 1},
        {550, 11, "Klang/RequestAll", 206, true, 0, 0, 0},
        {550, 14, "Bypass KLANG request", 550, true, 0, 0, 1},
        {550, 19, "Import levels & pans to KLANG", 550, false, 0, 0, 0},
        {550, 16, "Set L-ISA Master", 0, false, 0, 0, 0},
        {1080, 22, "*/spacemap/A/name", 206, true, 4, 0, 0},
        {1080, 24, "*/channel/name", 206, true, 4, 0, 0},
        {1080, 20, "MeyerSpaceMap GetEverything", 206, true, 4, 0, 0},
        {1080, 29, "MeyerSpaceMap Touch Rate", 0, false, 0, 0, 1},
        {550, 17, "lisa/master/level", 206, true, 1, 0, 1},
        {550, 34, "fm/corvex/master/level", 206, true, 1, -84, 10},
        {550, 31, "Set AFM Layer ID", 0, false, 0, 0, 0},
        {550, 32, "Set AFM XYDA ID", 0, false, 0, 0, 0},
    };
    for (const auto& r : rows) {
        const tCommandRec* c = CommandList().Find(r.ID, r.Sub);
        ASSERT_NE(c, nullptr) << r.ID << "/" << r.Sub;
        EXPECT_EQ(c->Description.str(), r.Description);
        EXPECT_EQ(c->MacroGroup, r.Group) << r.Description;
        EXPECT_EQ(c->MacroHidden, r.Hidden) << r.Description;
        EXPECT_EQ(c->DataType, r.DataType) << r.Description;
        if (r.DataType != 4) {
            EXPECT_EQ(c->MinValue, r.Min) << r.Description;
            EXPECT_EQ(c->MaxValue, r.Max) << r.Description;
        }
    }
}

// 550/10 switching L-ISA on sets the suppress-retransmit element and rebuilds the sets with the
// L-ISA addresses; switching it off removes external control from every input and group.
TEST_F(ExternalControlCommands, ChangingTheControllerKindRebuildsAndSwitchingOffClearsEveryChannel) {
    Run(550, 10, ekLISA, 1);
    EXPECT_EQ(Options(), (1u << ekLISA) | (1u << 14));
    EXPECT_NE(Calls().find("\"/corvex/src/*/p\""), std::string::npos);
    Run(550, 8, Ch(ctInputs, 1).DataRec.ID, 1);
    Run(550, 8, Ch(ctGroupOutputs, 2).DataRec.ID, 1);
    EXPECT_NE(Ch(ctInputs, 1).DataRec.ExternalControllers, 0);
    EXPECT_NE(Ch(ctGroupOutputs, 2).DataRec.ExternalControllers, 0);
    Run(550, 10, ekLISA, -1);
    EXPECT_EQ(Options(), 1u << 14);
    EXPECT_EQ(Ch(ctInputs, 1).DataRec.ExternalControllers, 0);
    EXPECT_EQ(Ch(ctGroupOutputs, 2).DataRec.ExternalControllers, 0);
    const std::string c = Calls();
    EXPECT_EQ(c.find("\"/corvex/"), std::string::npos);
    EXPECT_NE(c.find("StoreBridgeCommand"), std::string::npos);
    // Element 10 on clears 11, 11 on clears 10; elements outside the set are ignored.
    Run(550, 10, 11, 1);
    Run(550, 10, 10, 1);
    EXPECT_EQ(Options(), (1u << 14) | (1u << 10));
    for (const int32_t outside : {16, -1, 1000}) Run(550, 10, outside, 1);
    EXPECT_EQ(Options(), (1u << 14) | (1u << 10));
}

// 550/8 and 550/9 from outside: an index that names no channel is ignored, -1 toggles, a stereo
// group's partner follows, and the view stays off for a generic OSC channel.
TEST_F(ExternalControlCommands, ChannelCommandsActOnNamedChannelsOnly) {
    Run(550, 10, ekGenericOSC, 1);
    for (const int32_t nobody : {0, -7, 9999, 70000}) {
        Run(550, 8, nobody, 1);
        Run(550, 9, nobody, 1);
    }
    for (tGroup* g : *Console())
        for (tChannel* ch : *g) EXPECT_EQ(ch->DataRec.ExternalControllers, 0) << ch->DataRec.ID;
    tChannel& in3 = Ch(ctInputs, 3);
    Run(550, 8, in3.DataRec.ID, -1);
    EXPECT_EQ(in3.DataRec.ExternalControllers, 1u << ekGenericOSC);
    Run(550, 9, in3.DataRec.ID, 1);
    EXPECT_EQ(in3.DataRec.ExternalControllers & 1, 0);
    Run(550, 8, in3.DataRec.ID, -1);
    EXPECT_EQ(in3.DataRec.ExternalControllers, 0);

    tChannel& left = Ch(ctGroupOutputs, 5);
    ASSERT_EQ(left.DataRec.StereoMode, 2);
    tChannel* right = Console()->FindChannelID(left.DataRec.BussID);
    ASSERT_NE(right, nullptr);
    Run(550, 8, left.DataRec.ID, 1);
    EXPECT_NE(left.DataRec.ExternalControllers, 0);
    EXPECT_NE(right->DataRec.ExternalControllers, 0);
}

// 1080 from the Spacemap server: the texts and touches of the input channel the index names; a
// trajectory status while the trajectory is unassigned becomes "pause"; an index naming no
// input channel is ignored.
TEST_F(ExternalControlCommands, SpacemapFeedbackLandsOnTheNamedInputOnly) {
    const uint16_t id = Ch(ctInputs, 3).DataRec.ID;
    CommandList().ExecuteText(1080, 22, 3, "Stage A", false);
    CommandList().ExecuteText(1080, 23, 3, std::string(40, 'b'), false);
    CommandList().ExecuteText(1080, 25, 3, "(unassigned)", false);
    CommandList().ExecuteText(1080, 21, 3, "running", false);
    Run(1080, 27, 3, 1);
    const tMeyerExternalControlRec& r = MeyerExternalControlRec(id);
    EXPECT_EQ(r.SpaceMapAName.str(), "Stage A");
    EXPECT_EQ(r.SpaceMapBName.str(), std::string(31, 'b'));
    EXPECT_EQ(r.TrajectoryStatus.str(), "pause");
    EXPECT_EQ(r.TouchCrossFade, 1);
    CommandList().ExecuteText(1080, 25, 3, "orbit", false);
    CommandList().ExecuteText(1080, 21, 3, "running", false);
    EXPECT_EQ(r.TrajectoryStatus.str(), "running");
    for (const int32_t nobody : {0, -1, 13, 65536, 1 << 30}) {
        CommandList().ExecuteText(1080, 24, nobody, "x", false);
        Run(1080, 26, nobody, 1);
    }
    for (tChannel* ch : *Console()->FindGroup(ctInputs)) {
        EXPECT_EQ(MeyerExternalControlRec(ch->DataRec.ID).Name.str(), "") << ch->DataRec.ID;
        EXPECT_EQ(MeyerExternalControlRec(ch->DataRec.ID).TouchXY, 0) << ch->DataRec.ID;
    }
}

// 550/31 takes the layer; 550/32 distance/azimuth stores the AFM position rotaries again.
TEST_F(ExternalControlCommands, AFMLayerAndModeCommands) {
    Run(550, 31, 0, 7);
    EXPECT_EQ(CurrentAFMLayer(), 7);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.AFMLayerID, 7);
    ConsoleMapGlobals().ConsoleRec.ExternalOptions = 1u << ekAFM;
    Calls();
    Run(550, 32, 0, 1);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue, 1);
    EXPECT_NE(Calls().find("StoreBridgeCommand 0a 13 00 00 01 1 1 0 1 0 1 0 0 \"/fm/corvex/obj/pos/dist/*\""),
              std::string::npos);
    // The AFM set applies the layer again through 550/31.
    EXPECT_EQ(CurrentAFMLayer(), 7);
    ConsoleMapGlobals().ConsoleOptions.AFMXYDAValue = 0;
}

// 550/6 opens and closes the bridge's connections with the console-wide switch.
TEST_F(ExternalControlCommands, EnablingExternalControlOpensTheConnections) {
    Run(550, 6, 0, -1);
    EXPECT_TRUE(ControllerChangeState().ExternalControlOn);
    Run(550, 6, 0, 0);
    EXPECT_FALSE(ControllerChangeState().ExternalControlOn);
    EXPECT_EQ(Calls(), "OpenConnections\nCloseConnections\n");
}

// The remote interface hears the switch and each controller kind with the new state; the
// settings file's key is the switch itself.
TEST_F(ExternalControlCommands, TheRemoteInterfaceHearsTheSwitchAndTheOptions) {
    externaltest::tRemoteStandIn remote;
    ASSERT_TRUE(remote.Load());
    remote.Clear();
    Run(550, 6, 0, 1);
    Run(550, 10, ekLISA, -1);
    Run(550, 6, 0, 0);
    std::string sent;
    std::istringstream in(remote.Calls());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SendCommand ", 0) == 0) sent += line.substr(line.find(' ', 12) + 1) + "\n";
    EXPECT_EQ(sent, "550 6 0 1\n550 10 2 1\n550 6 0 0\n");
}

struct tDevice {
    tUdpSocket Socket;
    tDevice() { EXPECT_TRUE(Socket.Open("127.0.0.1", 0, false)); }
    std::string Next() {
        if (!Socket.WaitReadable(1000)) return "";
        std::vector<uint8_t> b(2048);
        std::string from;
        uint16_t port = 0;
        const int32_t n = Socket.ReceiveFrom(b.data(), static_cast<int32_t>(b.size()), from, port);
        return n > 0 ? ToHex(std::vector<uint8_t>(b.begin(), b.begin() + n)) : "";
    }
};

std::string Padded(std::string s) {
    s += '\0';
    while (s.size() % 4) s += '\0';
    return s;
}
std::string HexOf(const std::string& s) { return ToHex(std::vector<uint8_t>(s.begin(), s.end())); }

// A generic OSC device on 127.0.0.1: 1080/20 asks it for everything with the console's address
// and its receive port; its Spacemap name message reaches input 3 through 1080/22.
TEST_F(ExternalControlCommands, ASpacemapDeviceIsAskedForEverythingAndItsNamesArrive) {
    tDevice device;
    tUdpSocket probe;
    probe.Open("127.0.0.1", 0, false);
    const uint16_t listen = probe.LocalPort();
    probe.Close();
    tConnectionRec* r = AddConnection(OSCConnectionsList());
    r->IPAddress = "127.0.0.1";
    r->SendPort = device.Socket.LocalPort();
    r->ReceivePort = listen;
    r->Flags = static_cast<uint16_t>(1u << cfEnabled | 1u << cfOtherOSC);

    Run(550, 10, ekSpacemap, 1);
    CommandList().ExecuteText(1080, 20, 0, "", false);
    std::string address, mask;
    HostNetworkAddress(address, mask);
    const std::string expected = HexOf(Padded("/vmixerd/resendallosc") + Padded(",si") + Padded(address)) + " " +
                                 ToHex(std::vector<uint8_t>{0, 0, uint8_t(listen >> 8), uint8_t(listen)});
    EXPECT_EQ(device.Next(), expected);

    Run(550, 6, 0, 1);
    tUdpSocket sender;
    ASSERT_TRUE(sender.Open("127.0.0.1", 0, true));
    uint32_t loopback = 0;
    ASSERT_TRUE(ParseIPv4("127.0.0.1", loopback));
    const std::string message = Padded("/Console/3/spacemap/A/name") + Padded(",s") + Padded("Front");
    sender.SendTo(message.data(), static_cast<int32_t>(message.size()), loopback, listen);
    bool ran = false;
    for (int waited = 0; waited < 1000 && !ran; waited += 5) {
        ran = MainThreadQueue().Drain() > 0;
        if (!ran) SleepMs(5);
    }
    ASSERT_TRUE(ran);
    EXPECT_EQ(MeyerExternalControlRec(Ch(ctInputs, 3).DataRec.ID).SpaceMapAName.str(), "Front");
}

// A soft channel's fader moved on the console reaches an OSC device at the user's address as a
// float; its mute, programmed as a HUI message, reaches the HUI device with the channel and
// value filled in.
TEST_F(ExternalControlCommands, SoftChannelMovesReachTheirDevices) {
    tDevice osc, hui;
    tConnectionList& list = OSCConnectionsList();
    tConnectionRec* pad = AddConnection(list);
    pad->IPAddress = "127.0.0.1";
    pad->SendPort = osc.Socket.LocalPort();
    pad->Flags = 1u << cfEnabled;
    tConnectionRec* desk = AddConnection(list);
    desk->IPAddress = "127.0.0.1";
    desk->SendPort = hui.Socket.LocalPort();
    desk->ProtocolType = ptHUI;
    desk->Flags = 1u << cfEnabled;
    tControlID fader, mute;
    fader.Parameter = 33;
    fader.Module = mtSoft;
    fader.ChannelType = ctSoftChannels;
    mute = fader;
    mute.Parameter = 34;
    SoftCommandList().UpdateCommand(fader, "Fader", ptOSC, 1, "/soft/*/fader", "", 0, 1, 0, false, false);
    SoftCommandList().UpdateCommand(mute, "Mute", ptHUI, 0, "9n 10 v", "", 0, 1, 0, false, false);
    Run(550, 6, 0, 1);
    ControllerChangeState().ExternalOutputEnabled = true;

    tChannel& soft = Ch(ctSoftChannels, 1);
    tController* f = soft.FindController(mtSoft, 0, 33);
    ASSERT_NE(f, nullptr);
    f->SetFromSurfaceNow(false, 0.5f);
    paneltest::Settle();
    EXPECT_EQ(osc.Next(), HexOf(Padded("/soft/1/fader") + Padded(",f")) + " 3f 00 00 00");
    tController* m = soft.FindController(mtSoft, 0, 34);
    ASSERT_NE(m, nullptr);
    m->SetFromSurfaceNow(false, 1.0f);
    paneltest::Settle();
    EXPECT_EQ(hui.Next(), "91 10 01");
    ControllerChangeState().ExternalOutputEnabled = false;
}

} // namespace

} // namespace zx::test_ExternalControlCommandsTest
