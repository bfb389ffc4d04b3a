// Where what the engine sends goes, wired as the program is and fed through the engine word
// link from an engine peer on 127.0.0.1: rack status and slot reports, socket values and
// overs, box messages, FX resources, and engine chat with its length checks and the console
// commands another console may run here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "effects/SharcFXResources.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Group.h"
#include "foundation/Controller.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "links/AudioIOLinkCalls.h"
#include "links/EngineDispatch.h"
#include "links/KPX.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "links/OptocoreLoop.h"
#include "links/ServiceLinkCalls.h"
#include "modules/InputSocketModule.h"
#include "tests/LogCaptureSupport.h"
#include "tests/TestConsole.h"
#include "tests/UpwardDoubles.h"
#include "tests/links/EngineLinkTestSupport.h"
#include "tests/upward/FormCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EngineDispatchTest {

namespace {

struct tAudioIOCallsDouble : tAudioIOLinkCalls {
    tUpwardOverride<tAudioIOLinkCalls> Registered{this};
    std::vector<std::string> Calls;
    void RemapOptocore(int32_t Flag) override { Calls.push_back("RemapOptocore " + std::to_string(Flag)); }
    void SendRackCardList(uint8_t B0, uint8_t B1) override {
        Calls.push_back("SendRackCardList " + std::to_string(B0) + " " + std::to_string(B1));
    }
    void AddReportedRack(uint8_t B0, uint8_t B1, const std::string& Data) override {
        Calls.push_back("AddReportedRack " + std::to_string(B0) + " " + std::to_string(B1) + HexOf(Data));
    }
    void SendRackIdentities(uint8_t B0, uint8_t B1, uint8_t B2) override {
        Calls.push_back("SendRackIdentities " + std::to_string(B0) + " " + std::to_string(B1) + " " + std::to_string(B2));
    }
    void RenameReportedRack(uint8_t B0, uint8_t B1, uint8_t B2, const std::string& Data) override {
        Calls.push_back("RenameReportedRack " + std::to_string(B0) + " " + std::to_string(B1) + " " + std::to_string(B2) +
                        HexOf(Data));
    }
    static std::string HexOf(const std::string& Data) {
        std::string s;
        for (unsigned char c : Data) s += FormatText(" %.2x", c);
        return s;
    }
    void DecodeHDSDIStatus(int32_t Rack, int32_t Slot, uint8_t Item, uint8_t Value) override {
        Calls.push_back("DecodeHDSDIStatus " + std::to_string(Rack) + " " + std::to_string(Slot) + " " +
                        std::to_string(Item) + " " + std::to_string(Value));
    }
};

struct tServiceCallsDouble : tServiceLinkCalls {
    tUpwardOverride<tServiceLinkCalls> Registered{this};
    std::vector<std::string> Calls;
    bool TraceOpen = false;
    void ReceiveChat(uint16_t Source, const std::string& Text) override {
        Calls.push_back("ReceiveChat " + std::to_string(Source) + " " + Text);
    }
    bool DiagnosticsTraceOpen() override { return TraceOpen; }
    void AddDiagnosticsTrace(const std::string& Line) override { Calls.push_back("Trace " + Line); }
};

struct tPanelDouble : tAudioIOPanelCalls {
    tUpwardOverride<tAudioIOPanelCalls> Registered{this};
    int32_t Reads = 0;
    void GetCardValues() override { ++Reads; }
};

struct EngineDispatch : testsupport::tEngineFixture {
    testsupport::tLogCapture Log;

    void SetUp() override {
        tEngineFixture::SetUp();
        MeterRateState().Rate = 0.04f;
        WireProgram();
        // No rack that comes on line waits for the engine's clock here.
        IOServices().AudioMaster = true;
        // The console first: it starts with the default racks, which the racks here replace.
        Session().Console = testsupport::NewConsole(testsupport::ConsoleRecOf({.Inputs = {2}}));
        for (int32_t r = 1; r < RackCount; ++r) Rack(r) = tRackRec{};
        Rack(0).ConnectMode = 2;
        Rack(0).State = rsPresent;
        AddRack(1, 1, 3, 2, 2);
        AddRack(2, 2, 40, 4, 0);
        AddRack(3, 9, 41, 4, 1);
        AddRack(4, 13, 130, 6, 2);
        AddRack(5, 1, 5, 2, 4);   // a dual-port MADI rack on ports 5 and 6, 8 sockets on each
        Rack(5).State |= rsDualPort;
        Rack(5).InputCards[1].CardType = 22;
        AddRack(6, 13, 194, 7, 2);
        AddRack(7, 13, 200, 7, 8);
        AddRack(8, 1, 12, 2, 9);   // not connected
        Rack(8).ConnectMode = 0;
        Rack(8).State = 0;
        AddRack(11, 1, 13, 2, 10);
        AddRack(10, 1, 9, 2, 8);
        Rack(10).StreamCode = AVBStreamCode;
        for (int32_t r : {2, 4, 6, 7, 10}) Rack(r).State = 0;
        for (int32_t r = 1; r <= 11; ++r)
            if (tGroup* g = Console()->FindGroup(InputPortOfRack(r)); !g || g->Count() == 0) AddSocketPort(*Console(), r);
        Rack(11).Kind = 4;   // a W-Rack, its sockets made as a plain rack's
        // What the new racks sent to the engine is not what these tests look at.
        DrainEngine();
        EngineMessageState().EngineSequence = 0;
    }
    void DrainEngine() {
        uint8_t buf[4096];
        while (Engine.WaitReadable(30)) Engine.Receive(buf, sizeof buf, 0);
    }
    static void AddRack(int32_t Index, uint8_t Kind, uint8_t Port, uint8_t PortClass, uint8_t PortNumber) {
        tRackRec& r = Rack(Index);
        r.Kind = Kind;
        r.PortCode = Port;
        r.PortClassByte = PortClass;
        r.PortIndexByte = PortNumber;
        r.StreamCode = 16;   // 16 sockets each way
        r.ConnectMode = 2;
        r.State = rsPresent;
        r.InputCards[0].CardType = 22;
        r.OutputCards[0].CardType = 1;
    }
    static tController* C(uint8_t ChannelType, uint8_t Channel, uint8_t Module, uint8_t Parameter) {
        tControlID id;
        id.ChannelType = ChannelType;
        id.Channel = Channel;
        id.Module = Module;
        id.Parameter = Parameter;
        return Console()->FindControllerID(id);
    }
    bool Logged(const std::string& Tail) const { return !Log.LinesEndingWith(Tail).empty(); }
};

// Rack status reports (type 2837): a status word and nine more words of card slots.
TEST_F(EngineDispatch, RackStatusReportsBringRacksOnAndOffLine) {
    const std::string onLine130 = "0d 00 a5 ff 01 00 15 0b 82 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 91 00 ba 0a";
    const std::string offLine130 = "0d 00 a5 ff 01 00 15 0b 82 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 90 00 ba 0a";
    const std::string onLine200 = "0d 00 a5 ff 01 00 15 0b c8 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 d7 00 ba 0a";
    const std::string onLine9 = "0d 00 a5 ff 01 00 15 0b 09 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 18 00 ba 0a";
    const struct {
        bool Remap;
        std::string Message;
        int32_t OnLine;   // the rack that comes on line; 0 none
    } cases[] = {
        {false, onLine130, 4},
        // With the Optocore ID remap, 130 stands for 194; 200 is outside the remapped range.
        {true, onLine130, 6},
        {true, onLine200, 7},
        // A stage rack with AVB answers on any port.
        {false, onLine9, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.OnLine);
        for (int32_t r : {4, 6, 7, 10}) Rack(r).State = 0;
        EngineMessageState().OptocoreIDRemap = c.Remap;
        Deliver(c.Message);
        for (int32_t r : {4, 6, 7, 10})
            EXPECT_EQ(Rack(r).State & (rsLinked | rsPresent), r == c.OnLine ? rsLinked | rsPresent : 0) << r;
        EXPECT_EQ(Rack(c.OnLine).Status[0], 1);
    }
    EngineMessageState().OptocoreIDRemap = false;
    // Status 0 takes an on-line rack off line and clears its report.
    Rack(4).State = rsLinked | rsPresent;
    Deliver(offLine130);
    EXPECT_EQ(Rack(4).State, rsLinked);
    EXPECT_EQ(Rack(4).Status, (std::array<uint8_t, 40>{}));
    // The same for a rack already off line changes nothing.
    const auto before = RackTable().ToBytes();
    Deliver(offLine130);
    EXPECT_EQ(RackTable().ToBytes(), before);
}

// Slot reports (type 2856) of a rack of kind 2: a socket group's two status bits in both
// banks, or the rack's own bits for sockets 56..61.
TEST_F(EngineDispatch, SlotReportsSetTheSocketStatusBits) {
    tPanelDouble panel;
    const struct {
        const char* Message;
        uint8_t GroupFlags;   // flags of socket group 1 (sockets 8..15)
        uint8_t State;
    } cases[] = {
        {"04 00 a5 ff 01 00 28 0b 28 00 09 00 01 00 00 00 2e 00 d6 0a", 0x02, 0},      // socket 9, state 1
        {"04 00 a5 ff 01 00 28 0b 28 00 09 00 02 00 00 00 2f 00 d6 0a", 0x06, 0},      // state 2
        {"04 00 a5 ff 01 00 28 0b 28 00 09 00 03 00 00 00 30 00 d6 0a", 0x06, 0},      // state 3: none
        {"04 00 a5 ff 01 00 28 0b 28 00 09 00 00 00 00 00 2d 00 d6 0a", 0x00, 0},      // state 0
        {"04 00 a5 ff 01 00 28 0b 28 00 3c 00 02 00 00 00 2f 00 09 0b", 0x00, 0x40},   // socket 60, state 2
        {"04 00 a5 ff 01 00 28 0b 28 00 3e 00 02 00 00 00 2f 00 0b 0b", 0x00, 0x40},   // socket 62: none
        {"04 00 a5 ff 01 00 28 0b 28 00 3c 00 01 00 00 00 2e 00 09 0b", 0x00, 0},      // socket 60, state 1
    };
    Rack(2).InputCards[1].Flags = 0x81;
    Rack(2).OutputCards[1].Flags = 0x81;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        Deliver(c.Message);
        EXPECT_EQ(Rack(2).InputCards[1].Flags, 0x81 | c.GroupFlags);
        EXPECT_EQ(Rack(2).OutputCards[1].Flags, 0x81 | c.GroupFlags);
        EXPECT_EQ(Rack(2).State, c.State);
    }
    EXPECT_EQ(panel.Reads, 5);
}

// Parameter reports of the I/O devices (types 2864..3007) set the socket controllers; the
// local I/O maps its channels on its own.
TEST_F(EngineDispatch, ParameterReportsSetTheSocketControllers) {
    const struct {
        const char* Message;
        uint8_t ChannelType, Channel, Module, Parameter;
        float Value;
    } cases[] = {
        {"04 00 a5 ff 01 00 82 0b 03 00 02 00 01 00 00 00 09 00 29 0b", 29, 2, 17, 130, 1},
        // A switch whose units are "-" has the inverted sense.
        {"04 00 a5 ff 01 00 84 0b 03 00 02 00 00 00 00 00 08 00 2b 0b", 29, 2, 17, 132, 1},
        {"04 00 a5 ff 01 00 90 0b 03 00 01 00 00 00 00 00 08 00 36 0b", 79, 1, 18, 144, 1},
        // The gain as a single.
        {"04 00 a5 ff 01 00 86 0b 03 00 03 00 00 00 c0 c0 08 00 ee cb", 29, 3, 17, 134, -6},
        // Only bits 0..5 of the Channel word count.
        {"04 00 a5 ff 01 00 82 0b 03 00 42 00 01 00 00 00 09 00 69 0b", 29, 2, 17, 130, 1},
        {"04 00 a5 ff 01 00 82 0b 0b 00 18 00 01 00 00 00 11 00 3f 0b", 27, 5, 17, 130, 1},
        {"04 00 a5 ff 01 00 82 0b 0b 00 05 00 01 00 00 00 11 00 2c 0b", 28, 5, 17, 130, 1},
        {"04 00 a5 ff 01 00 82 0b 0b 00 1a 00 01 00 00 00 11 00 41 0b", 27, 0, 17, 130, 1},
        // On a W-Rack parameter 129 is the pad.
        {"04 00 a5 ff 01 00 81 0b 0d 00 02 00 01 00 00 00 13 00 28 0b", 39, 2, 17, 137, 1},
        // A rack that is not connected: nothing.
        {"04 00 a5 ff 01 00 82 0b 0c 00 02 00 01 00 00 00 12 00 29 0b", 36, 2, 17, 130, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        tController* k = C(c.ChannelType, c.Channel, c.Module, c.Parameter);
        ASSERT_NE(k, nullptr);
        k->SetFromSurfaceNow(false, 0);
        k->Changes = 0;
        Deliver(c.Message);
        EXPECT_EQ(k->OutputValue, c.Value);
        if (c.Value != 0) { EXPECT_TRUE(k->Changes & chgOptionAll); }
    }
    EXPECT_EQ(EngineDispatchState().OnLineRackReportCount, 9u);
    EXPECT_EQ(EngineDispatchState().RackReportCount, 1u);
}

// A gain the console asked for holds back the rack's reports until one confirms it.
TEST_F(EngineDispatch, AReportedGainWaitsForTheOneAskedFor) {
    tServiceCallsDouble service;
    service.TraceOpen = true;
    tController* gain = C(29, 3, 17, 134);
    ASSERT_NE(gain, nullptr);
    auto* socket = dynamic_cast<tInputSocketModule*>(gain->Parent);
    ASSERT_NE(socket, nullptr);
    socket->GainSent = 10;
    socket->GainTallyPending = true;
    gain->SetFromSurfaceNow(false, 10);
    Deliver("04 00 a5 ff 01 00 86 0b 03 00 03 00 00 00 a0 40 08 00 ce 4b");   // 5.0
    EXPECT_EQ(gain->OutputValue, 10);
    EXPECT_TRUE(socket->GainTallyPending);
    Deliver("04 00 a5 ff 01 00 86 0b 03 00 03 00 00 00 20 41 08 00 4e 4c");   // 10.0
    EXPECT_FALSE(socket->GainTallyPending);
    Deliver("04 00 a5 ff 01 00 86 0b 03 00 03 00 00 00 a0 40 08 00 ce 4b");
    EXPECT_EQ(gain->OutputValue, 5);
    EXPECT_EQ(service.Calls, (std::vector<std::string>{"Trace 3 86 1 5 10", "Trace 3 86 1 10 10", "Trace 3 86 0 5 10"}));
}

TEST_F(EngineDispatch, OversLightTheSocketsOverIndicator) {
    IOServices().OverHoldOff = 50;   // no signals-over window
    const struct {
        const char* Message;
        uint8_t ChannelType, Channel, Module;
    } cases[] = {
        {"04 00 a5 ff 01 00 39 09 03 00 02 00 01 00 00 00 09 00 e0 08", 29, 2, 17},   // inputs of port 3
        {"04 00 a5 ff 01 00 38 09 03 00 02 00 01 00 00 00 09 00 df 08", 79, 2, 18},   // outputs
        // The second port of the dual-port rack: its sockets lie above the first port's 8.
        {"04 00 a5 ff 01 00 39 09 06 00 02 00 01 00 00 00 0c 00 e0 08", 33, 10, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        tController* over = C(c.ChannelType, c.Channel, c.Module, 72);
        ASSERT_NE(over, nullptr);
        Deliver(c.Message);
        EXPECT_EQ(over->OutputValue, 1);
    }
}

// Engine chat (type 2863): a 16-bit kind, a 16-bit length L and L bytes.
TEST_F(EngineDispatch, ChatGoesByKind) {
    tAudioIOCallsDouble audio;
    tServiceCallsDouble service;
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    forms.OnShowInformation = [&](const std::string& Text, int32_t Screen) {
        shown.push_back(Text + " @" + std::to_string(Screen));
    };
    const struct {
        const char* Message;
        const char* Call;   // empty: none
    } cases[] = {
        {"06 00 a5 ff 01 00 2f 0b 07 00 00 00 01 00 05 00 68 65 6c 6c 6f 00 00 00 e6 65 45 77", "ReceiveChat 7 hello"},
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 02 00 01 00 04 00 00 00 13 00 d5 0a", "RemapOptocore 0"},
        // A second remap while one is under way: nothing.
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 02 00 01 00 04 00 00 00 13 00 d5 0a", ""},
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 09 00 02 00 01 02 00 00 17 02 d6 0a", "SendRackCardList 1 2"},
        {"07 00 a5 ff 01 00 2f 0b 07 00 00 00 0a 00 0c 00 01 02 00 53 74 61 67 65 42 6f 78 31 d0 d2 bf f4",
         "AddReportedRack 1 2 00 53 74 61 67 65 42 6f 78 31"},
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 0b 00 03 00 01 02 03 00 19 02 da 0a", "SendRackIdentities 1 2 3"},
        {"06 00 a5 ff 01 00 2f 0b 07 00 00 00 0c 00 08 00 01 02 03 00 4e 61 6d 65 69 63 4c 70",
         "RenameReportedRack 1 2 3 00 4e 61 6d 65"},
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 08 00 03 00 01 02 03 00 16 02 da 0a", ""},
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 0f 00 03 00 01 02 03 00 1d 02 da 0a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        audio.Calls.clear();
        service.Calls.clear();
        Deliver(c.Message);
        std::vector<std::string> calls = audio.Calls;
        calls.insert(calls.end(), service.Calls.begin(), service.Calls.end());
        EXPECT_EQ(calls, *c.Call ? std::vector<std::string>{c.Call} : std::vector<std::string>{});
    }
    EXPECT_EQ(shown, std::vector<std::string>{"Remapping Optocore\r\nOptocore is being remapped by engine ID 5 @0"});
}

// A length that the bytes received cannot hold, or too short for what the kind reads, is
// refused with a log line and nothing else.
TEST_F(EngineDispatch, ChatLengthsAreCheckedAgainstTheBytesReceived) {
    tAudioIOCallsDouble audio;
    tServiceCallsDouble service;
    const struct {
        const char* Message;
        const char* Log;
    } cases[] = {
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 01 00 00 00 00 00 00 00 0e 00 d4 0a",
         "*** Length Error: engine chat message received 00000001 00000000"},
        {"06 00 a5 ff 01 00 2f 0b 07 00 00 00 01 00 c8 00 68 65 6c 6c 6f 68 65 6c e6 cd 6d e4",
         "*** Length Error: engine chat message received 00c80001 6c6c6568"},
        {"05 00 a5 ff 01 00 2f 0b 07 00 00 00 0c 00 03 00 01 02 03 00 1a 02 da 0a",
         "*** Length Error: engine chat message received 0003000c 00030201"},
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 13 00 00 00 00 00 00 00 00 17 00 00 d0 07 07 00 00 00 05 00 00 00 "
         "24 00 b7 29",
         "*** Length Error: engine chat message received 00130007 00000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Log);
        const auto before = RackTable().ToBytes();
        Deliver(c.Message);
        EXPECT_TRUE(Logged(c.Log));
        EXPECT_TRUE(audio.Calls.empty());
        EXPECT_TRUE(service.Calls.empty());
        EXPECT_EQ(RackTable().ToBytes(), before);
    }
}

// Device port messages (kind 14) are the I/O device managers' and, as report kind 8, set the
// socket controllers; parameter 0x90 comes inverted.
TEST_F(EngineDispatch, PortControlReportsSetTheSocketControllers) {
    tController* phantom = C(29, 2, 17, 130);
    tController* outputSwitch = C(79, 1, 18, 144);
    ASSERT_TRUE(phantom && outputSwitch);
    Deliver("06 00 a5 ff 01 00 2f 0b 03 00 00 00 0e 00 08 00 00 82 02 00 01 00 00 00 19 82 de 0a");   // kind 0
    EXPECT_EQ(phantom->OutputValue, 0);
    Deliver("06 00 a5 ff 01 00 2f 0b 03 00 00 00 0e 00 08 00 08 82 02 00 01 00 00 00 21 82 de 0a");
    EXPECT_EQ(phantom->OutputValue, 1);
    Deliver("06 00 a5 ff 01 00 2f 0b 03 00 00 00 0e 00 08 00 08 90 01 00 01 00 00 00 21 90 dd 0a");
    EXPECT_EQ(outputSwitch->OutputValue, 1);
}

// Remote console commands (kind 7): a 20-byte command record. Whatever this console has
// registered runs, inside its registered range; a card named by its rack's port is found among
// the local racks, and the word stays as it came when none matches.
TEST_F(EngineDispatch, RegisteredCommandsRunFromAnotherConsoleInsideTheirRanges) {
    std::vector<std::string> runs;
    auto record = [&runs](tCommandList*, uint16_t Sub, int32_t Index, int32_t Value, bool ToNetwork) {
        runs.push_back(FormatText("%d %x %d %d", Sub, Index, Value, ToNetwork ? 1 : 0));
    };
    EnsureCommandList();
    CommandList().CreateItem(2000, 21, "Rack Card Output Engine ID", 0, record, 0, 9);
    CommandList().CreateItem(2000, 23, "Set All Output Engine IDs", 0, record, 0, 255);
    CommandList().CreateItem(2000, 4, "Rename Audio Port", 0, record, 0, 0x7FFFFFFF);
    CommandList().CreateItem(600, 1, "Option", 0, record, 0, 1);
    CommandList().CreateTextItem(600, 2, "Option name", 0, [&runs](tCommandList*, uint16_t, int32_t, const std::string&, bool) {
        runs.push_back("text");
    });
    const struct {
        const char* Message;
        const char* Run;   // empty: refused
        const char* Log;
    } cases[] = {
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 17 00 00 d0 07 07 00 00 00 05 00 00 00 "
         "24 00 b8 29",
         "23 7 5 0", ""},
        // Port type 2, number 2, kind 1, card 9 (an output card): rack 1's output socket 8.
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 15 00 00 d0 07 09 01 02 02 03 00 00 00 "
         "24 01 ba 29",
         "21 4f08 65539 1", ""},
        // Port number 5 names no rack here: the word goes on as it came.
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 15 00 00 d0 07 09 05 02 02 03 00 00 00 "
         "24 05 ba 29",
         "21 2020509 65539 1", ""},
        // Engine ID 10 is past the command's range 0..9.
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 15 00 00 d0 07 09 01 02 02 0a 00 00 00 "
         "2b 01 ba 29",
         "", "*** Remote console command 2000/21: value 10 refused"},
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 04 00 00 d0 07 01 00 00 00 00 10 00 00 "
         "19 10 b8 16",
         "4 1 4096 0", ""},
        // 600/1 takes 0 and 1, not -1 or 2.
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 01 00 00 58 02 01 00 00 00 00 00 00 00 "
         "19 00 40 0e",
         "1 1 0 0", ""},
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 01 00 00 58 02 01 00 00 00 01 00 00 00 "
         "1a 00 40 0e",
         "1 1 1 0", ""},
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 01 00 00 58 02 01 00 00 00 02 00 00 00 "
         "1b 00 40 0e",
         "", "*** Remote console command 600/1: value 2 refused"},
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 01 00 00 58 02 01 00 00 00 ff ff ff ff "
         "18 00 40 0e",
         "", "*** Remote console command 600/1: value -1 refused"},
        // Not registered, and a command that takes a text: refused.
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 63 00 00 d0 07 01 00 00 00 00 00 00 00 "
         "19 00 b8 75",
         "", "*** Remote console command 2000/99 refused"},
        {"09 00 a5 ff 01 00 2f 0b 07 00 00 00 07 00 14 00 00 00 00 00 00 00 00 02 00 00 58 02 01 00 00 00 00 00 00 00 "
         "19 00 40 0f",
         "", "*** Remote console command 600/2 refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        runs.clear();
        Deliver(c.Message);
        EXPECT_EQ(runs, *c.Run ? std::vector<std::string>{c.Run} : std::vector<std::string>{});
        if (*c.Log) { EXPECT_TRUE(Logged(c.Log)); }
    }
}

TEST_F(EngineDispatch, FXResourceReportsReachTheirDSP) {
    Deliver("0c 00 a5 ff 01 00 fe 12 00 00 01 00 0c 00 00 00 64 00 00 00 02 00 00 00 0a 00 00 00 14 00 00 00 1e 00 00 "
            "00 28 00 00 00 03 00 00 00 00 00 00 00 e6 00 a4 12");
    const auto& resources = FXAccounts().Managers[1].Resources;
    const auto it = std::find_if(resources.begin(), resources.end(), [](const auto& r) { return r.EffectType == 12; });
    ASSERT_NE(it, resources.end());
    EXPECT_EQ(it->Processing, 100);
    EXPECT_EQ(it->nSignals, 2);
    EXPECT_EQ(it->MemoryBlocks, (std::array<int32_t, 4>{10, 20, 30, 40}));
    EXPECT_EQ(it->DMA, 3);
    // Eight words are not a report.
    const auto before = *it;
    Deliver("0b 00 a5 ff 01 00 fe 12 00 00 01 00 0c 00 00 00 63 00 00 00 02 00 00 00 0a 00 00 00 14 00 00 00 1e 00 00 "
            "00 28 00 00 00 03 00 00 00 e4 00 a4 12");
    EXPECT_EQ(it->Processing, before.Processing);
    EXPECT_TRUE(Logged("** Error: engine FX resource report of 8 words refused"));
    // An effect type beyond the known ones adds nothing to the accounts.
    const size_t entries = resources.size();
    Deliver("0c 00 a5 ff 01 00 fe 12 00 00 01 00 46 00 00 00 64 00 00 00 02 00 00 00 0a 00 00 00 14 00 00 00 1e 00 00 "
            "00 28 00 00 00 03 00 00 00 00 00 00 00 20 01 a4 12");
    EXPECT_EQ(resources.size(), entries);
    EXPECT_TRUE(Logged("** Error: engine FX resource report for effect type 70 refused"));
}

// Box messages (type 2955): a box rack's message goes to the box link, which acknowledges it;
// other racks report pre-pads and HD-SDI card status in the data word's bytes.
TEST_F(EngineDispatch, BoxCarrierMessages) {
    tAudioIOCallsDouble audio;
    // Channel name 128, box index 56 (socket 0 of the second box), "AB".
    Deliver("06 00 a5 ff 01 00 8b 0b 29 00 00 00 05 80 38 41 42 40 00 00 00 00 00 00 77 c0 68 4c");
    EXPECT_EQ(Console()->FindChannelID(InputPortOfRack(3) * 256)->DataRec.Title.str(), "AB");
    EXPECT_EQ(EngineReads(20), "04 00 a5 ff 01 00 8b 0b 29 00 00 00 02 82 84 00 30 82 b4 0b");

    // Kind 5, 'E', item 1: the pre-pads of sockets 2 and 3 in bits 6 and 7 of the next word.
    Deliver("05 00 a5 ff 01 00 8b 0b 03 00 00 00 05 45 01 00 c0 00 00 00 ce 45 31 0b");
    EXPECT_EQ(C(29, 2, 17, 139)->OutputValue, 1);
    EXPECT_EQ(C(29, 3, 17, 139)->OutputValue, 1);
    // Kind 4, code 64, item 'C': HD-SDI status of slot 1; on a rack without remote control
    // another item is not taken.
    Deliver("04 00 a5 ff 01 00 8b 0b 03 00 08 00 04 40 43 07 0c 40 7b 12");
    Deliver("04 00 a5 ff 01 00 8b 0b 0c 00 08 00 04 40 20 07 15 40 58 12");
    EXPECT_EQ(audio.Calls, std::vector<std::string>{"DecodeHDSDIStatus 1 1 67 7"});
}

// Optocore frames come from the engine's Optocore address (type 2816) or relayed by another
// console (chat kind 6); both reach the Optocore receive, which checks the frame's length.
TEST_F(EngineDispatch, OptocoreFramesReachTheLoops) {
    Deliver("04 00 a5 ff 01 00 00 0b 0e 00 00 00 09 02 00 05 1c 02 a5 0f");
    EXPECT_TRUE(Logged("Optocore message cut (0): 09 02 00 05"));
    Deliver("05 00 a5 ff 01 00 2f 0b 07 00 00 00 06 00 04 00 09 02 00 05 1c 02 d8 0f");
    EXPECT_TRUE(Logged("Optocore message cut (1): 09 02 00 05"));
    // An application-running report needs three bytes.
    Deliver("05 00 a5 ff 01 00 2f 0b 07 00 00 00 04 00 02 00 01 02 00 00 12 02 d6 0a");
    EXPECT_TRUE(Logged("*** Length Error: engine chat message received 00020004 00000201"));
}

// Analogue settings (bit 7 phantom power, bits 0..6 the gain + 6) reach the input sockets of
// the device's rack: as the device's reply (type 144), or relayed by another console (type
// 16), which the console holding the polling timeslice passes on to the device.
TEST_F(EngineDispatch, OptocoreAnalogueSettingsSetTheRacksInputSockets) {
    Rack(4).State = rsPresent;   // loop 0, index 2; input card 1 is microphones
    const struct {
        const char* Message;
        uint8_t First;
        float Gain[3];
        float Phantom[3];
    } cases[] = {
        // Reply 144 from channel 0: 8a, 06, 20.
        {"06 00 a5 ff 01 00 00 0b 0e 00 00 00 09 90 00 02 80 00 8a 06 20 cb 00 00 be 5b 30 13", 0, {4, 0, 26}, {1, 0, 0}},
        // Message 16 from engine 128 (loop 0) from channel 3: 06, 86, 7f.
        {"07 00 a5 ff 01 00 2f 0b 80 00 00 00 06 00 0a 00 09 10 00 02 80 03 06 86 7f a9 00 00 96 bd e4 92",
         3,
         {0, 0, 121},
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        Deliver(c.Message);
        for (uint8_t k = 0; k < 3; ++k) {
            EXPECT_EQ(C(32, c.First + k, 17, 134)->OutputValue, c.Gain[k]) << int(k);
            EXPECT_EQ(C(32, c.First + k, 17, 131)->OutputValue, c.Phantom[k]) << int(k);
        }
    }
    // From the engine, type 16 is only the device's acknowledgement (channels 6..8 here).
    Deliver("06 00 a5 ff 01 00 00 0b 0e 00 00 00 09 10 00 02 80 06 8a 06 20 51 00 00 be 67 2f 13");
    EXPECT_EQ(C(32, 6, 17, 134)->OutputValue, 0);
    // The sockets' new values went to the rack; nothing went on to the device, as nobody holds
    // the timeslice here.
    DrainEngine();

    // Holding it, with the device present on the loop: the frame goes on as it came
    // (channels 16..18, whose card is empty, so that it is the only message).
    OptocoreLoopState().OptocorePollState = 1;
    IOServices().OptocoreDevices[0][2].Flags = 1;
    EngineMessageState().EngineSequence = 0;
    const char* relayed = "07 00 a5 ff 01 00 2f 0b 80 00 00 00 06 00 0a 00 09 10 00 02 80 10 06 86 7f b6 00 00 96 d7 e4 92";
    Deliver(relayed);
    EXPECT_EQ(EngineReads(28), "06 00 a5 ff 01 00 00 0b 0e 00 00 00 09 10 00 02 80 10 06 86 7f b6 00 00 1d d7 ab 92");
    EXPECT_TRUE(NothingMore());
    // Not while the device is off the loop.
    IOServices().OptocoreDevices[0][2].Flags = 0;
    Deliver(relayed);
    EXPECT_TRUE(NothingMore());
}

// Another console may name any channel: only the input cards' channels 0..63 have settings,
// and a frame that goes beyond them is refused whole and not passed on.
TEST_F(EngineDispatch, OptocoreAnalogueSettingsBeyondTheInputCardsAreRefused) {
    Rack(4).State = rsPresent;
    OptocoreLoopState().OptocorePollState = 1;
    IOServices().OptocoreDevices[0][2].Flags = 1;
    const struct {
        const char* Message;
        const char* Log;
    } cases[] = {
        // Channels 60..67.
        {"08 00 a5 ff 01 00 2f 0b 80 00 00 00 06 00 0f 00 0e 10 00 02 80 3c 06 06 06 06 06 06 06 06 0c 00 29 59 fb 18",
         "Optocore analogue settings refused: channels 60..67 of rack 4"},
        // Channels 250..257: no slot, and beyond what a channel byte holds.
        {"08 00 a5 ff 01 00 2f 0b 80 00 00 00 06 00 0f 00 0e 10 00 02 80 fa 06 06 06 06 06 06 06 06 ca 00 29 17 ba 19",
         "Optocore analogue settings refused: channels 250..257 of rack 4"},
        // Channels 0..64, one past the input cards: the sockets 0..15 keep their settings.
        {"16 00 a5 ff 01 00 2f 0b 80 00 00 00 06 00 48 00 47 10 00 02 80 00 "
         "06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 "
         "06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06 "
         "5f c4 71 82 cc",
         "Optocore analogue settings refused: channels 0..64 of rack 4"},
    };
    tController* gain = C(32, 2, 17, 134);
    gain->SetFromSurfaceNow(false, 10);
    DrainEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        Deliver(c.Message);
        EXPECT_TRUE(Logged(c.Log));
        EXPECT_EQ(gain->OutputValue, 10);
        EXPECT_TRUE(NothingMore());
    }
}

TEST_F(EngineDispatch, ModulesAndTypesWithoutAHandlerChangeNothing) {
    const auto before = RackTable().ToBytes();
    Deliver("04 00 a5 ff 01 00 15 13 82 00 00 00 01 00 00 00 88 00 ba 12");   // module 19
    Deliver("04 00 a5 ff 01 00 00 0b 82 00 00 00 01 00 00 00 88 00 a5 0a");   // module 11, type 2816 elsewhere
    EXPECT_EQ(RackTable().ToBytes(), before);
    EXPECT_TRUE(NothingMore());
}

} // namespace

}  // namespace zx::test_EngineDispatchTest
