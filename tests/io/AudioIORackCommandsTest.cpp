// The port, rack and card commands of the audio I/O section on a console with racks, run
// through the command list of the wired program: the rack records' bytes, the socket groups
// and names, the panel's calls and what is passed on to networked consoles.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "app/WireProgram.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "foundation/SocketMap.h"
#include "io/AudioIOCommands.h"
#include "io/HDSDI.h"
#include "io/HDSDIFormCalls.h"
#include "io/IOKinds.h"
#include "io/IOOptocoreCalls.h"
#include "links/IODevices.h"
#include "links/KPXCards.h"
#include "tests/TestHex.h"
#include "tests/foundation/ConsoleRacksTestSupport.h"
#include "tests/upward/AudioIOFormCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AudioIORackCommandsTest {

namespace {

class RackCommands : public rackstest::RacksFixture {
protected:
    testsupport::tLinkCallsDouble Links;
    testsupport::tAudioIOFormCallsDouble Forms;
    std::vector<std::string> Passed;

    void SetUp() override {
        WireProgram();
        // The wiring registered the program's routing form refreshes: this fixture hears the
        // calls instead.
        tUpward<tAudioIOFormCalls>::Register(&Forms);
        RacksFixture::SetUp();
        Create();
        Links.RecordPassedOn(Passed);
    }
    static void Run(uint16_t SubID, int32_t Index, int32_t Value, bool ToNetwork = true) {
        CommandList().Execute(AudioIOCommandSection, SubID, Index, Value, ToNetwork);
    }
    static std::string Bytes(int32_t nRack, size_t From, size_t Count) {
        const auto b = Rack(nRack).ToBytes();
        return ToHex(std::vector<uint8_t>(b.begin() + From, b.begin() + From + Count));
    }
};

// Rack 2 of the test console: a ZX Rack on engine port 3 with 56 sockets each way.
constexpr int32_t kRack = 2;
constexpr uint16_t kIn = 30 * 256, kOut = 80 * 256;
// Record offsets: slot n (1..16) at 2 + 6n; the slot state words from 144.
constexpr size_t Slot(int32_t n) { return 2 + 6 * static_cast<size_t>(n); }

TEST_F(RackCommands, EveryCommandIsRegisteredWithItsRangeAndValueKind) {
    const struct {
        uint16_t SubID;
        const char* Description;
        int32_t Min, Max;
        uint16_t MacroGroup;
        bool Text;
        std::vector<std::string> Names;
    } cases[] = {
        {0, "Audio I/O panel", 0, 1, 2000, false, {}},
        {1, "Audio Rack Card", 0, 0, 0, false, {}},
        {2, "Audio Rack Type", 0, 0, 0, false, {}},
        {3, "Change Rack Connection", 0, 0, 0, false, {}},
        {4, "Rename Audio Port", 0, 0, 0, true, {}},
        {5, "Rename Socket Group", 0, 0, 0, true, {}},
        {6, "Rack Card Parameters", 0, 0, 0, false, {}},
        {7, "Share Rack", 0, 0, 0, false, {}},
        {8, "Shared Rack Connect State", 0, 2, 0, false, {"isolate", "receive only", "full control"}},
        {9, "Add Audio Port", 0, 0, 0, false, {}},
        {10, "Remove Audio Port", 0, 0, 0, false, {}},
        {11, "Copy Audio to Port", 0, 0, 0, false, {}},
        {12, "Listen to Copied Audio", 0, 1, 2000, false, {}},
        {14, "MADI Main Gain Tracking", 0, 1, 0, false, {}},
        {17, "MADI Aux Gain Track Reset", 0, 0, 0, false, {}},
        {19, "Rack Card Split Gain Tracking", 0, 1, 0, false, {}},
        {23, "Set All Output Engine IDs", 0, 255, 0, false, {}},
        {24, "Remap Optocore", 0, 0, 0, false, {}},
        {25, "Lock Optocore engine", 0, 1, 0, false, {}},
        {26, "Remap Optocore Inputs", 0, 1, 2000, false, {}},
        {27, "Lock Optocore", 0, 1, 2000, false, {}},
        {28, "MADI transmit mode", 0, 2, 0, false, {"48kHz", "smux", "hispeed"}},
        {29, "Select Listen socket", 0, 1, 0, false, {}},
        {30, "Line Check mode", 0, 1, 0, false, {}},
        {32, "KPX SRC", 0, 1, 0, false, {}},
        {33, "Change Socket Type", 0, 0, 0, false, {}},
        {34, "Change Socket Types", 0, 0, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Description);
        const pCommandRec r = CommandList().Find(AudioIOCommandSection, c.SubID);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Description.str(), c.Description);
        EXPECT_EQ(r->MacroGroup, c.MacroGroup);
        // A text command has a text handler and no numeric one: a number is never its text.
        EXPECT_EQ(bool(r->ProcessText), c.Text);
        EXPECT_EQ(bool(r->Process), !c.Text);
        if (c.Text) continue;
        EXPECT_EQ(r->MinValue, c.Min);
        EXPECT_EQ(r->MaxValue, c.Max);
        std::vector<std::string> names;
        for (const auto& n : r->ValueNames) names.push_back(n.str());
        EXPECT_EQ(names, c.Names);
    }
    for (uint16_t unused : {13, 20, 31}) EXPECT_EQ(CommandList().Find(AudioIOCommandSection, unused), nullptr);
}

TEST_F(RackCommands, RenameAudioPortNamesBothGroupsWithItsText) {
    tConsole& C = *Session().Console;
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, kRack,
                              "Stage left drums and percussion rack", true);
    EXPECT_EQ(C.FindGroup(30)->Name.str(), "Stage left drums and percussion");
    EXPECT_EQ(C.FindGroup(80)->Name.str(), "Stage left drums and percussion");
    EXPECT_EQ(Passed, std::vector<std::string>{"2000/4 2 \"Stage left drums and percussion rack\""});
    EXPECT_EQ(Forms.Calls, std::vector<std::string>{"ports"});

    // A number is no text; a rack without groups and one outside the table have none to rename.
    Passed.clear();
    Run(aioRenameAudioPort, kRack, 0x41424344);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, 9, "Nine", true);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, 50, "Fifty", true);
    CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, -1, "Minus", true);
    EXPECT_EQ(C.FindGroup(30)->Name.str(), "Stage left drums and percussion");
    EXPECT_TRUE(Passed.empty());
}

TEST_F(RackCommands, SharingARackMarksEverySlotAndSetsItsControl) {
    const struct {
        uint16_t SubID;
        int32_t Value;
        uint8_t SlotFlags, ConnectState;
    } cases[] = {
        {aioShareRack, 1, 0x01, 0},
        {aioShareRack, -1, 0x00, 2},
        {aioShareRack, -1, 0x01, 0},
        {aioShareRack, 0, 0x00, 2},
        {aioSharedRackConnectState, 1, 0x00, 1},
        {aioSharedRackConnectState, 0, 0x00, 0},
        {aioSharedRackConnectState, 2, 0x00, 2},
    };
    for (int32_t n = 1; n <= 16; ++n) Rack(kRack).Card(n).Flags = 0x80;   // other bits stay
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " value " << c.Value);
        Passed.clear();
        Run(c.SubID, kRack, c.Value);
        for (int32_t n = 1; n <= 16; ++n) EXPECT_EQ(Rack(kRack).Card(n).Flags, 0x80 | c.SlotFlags) << n;
        EXPECT_EQ(Bytes(kRack, 3, 1), ToHex(std::vector<uint8_t>{c.ConnectState}));
        EXPECT_EQ(Passed, std::vector<std::string>{"2000/" + std::to_string(c.SubID) + " 2 " + std::to_string(c.Value)});
    }
    // The connect state is stored with the rack table: a new one marks the session modified,
    // the state it has already does not.
    for (const auto& [value, marks] : {std::pair{2, false}, {1, true}}) {
        SessionFlags().SessionModified = false;
        Run(aioSharedRackConnectState, kRack, value);
        EXPECT_EQ(SessionFlags().SessionModified, marks) << value;
    }
    // So are the shared bits: sharing marks it, sharing again does not; a rack outside the
    // table marks nothing.
    for (const auto& [index, value, marks] : {std::tuple{kRack, 1, true}, {kRack, 1, false}, {kRack, -1, true},
                                              {kRack, 0, false}, {50, 1, false}}) {
        SessionFlags().SessionModified = false;
        Run(aioShareRack, index, value);
        EXPECT_EQ(SessionFlags().SessionModified, marks) << index << " " << value;
    }
}

TEST_F(RackCommands, ThePanelCommandOpensClosesAndBringsToFront) {
    std::vector<std::string> mirrored;
    Links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool Flag, int32_t Value) {
        mirrored.push_back(FormatText("%d/%d %d %d %d", Section, SubID, Index, Flag ? 1 : 0, Value));
    };
    const struct {
        bool Exists, OnTop;
        int32_t Value;
        std::vector<std::string> Calls;
        bool ExistsAfter;
    } cases[] = {
        {false, false, -1, {"create"}, true},   {true, false, -1, {"close"}, false},
        {true, false, 2, {"front"}, true},      {true, true, 2, {"close"}, false},
        {false, false, 1, {"create"}, true},    {true, true, 1, {}, true},
        {true, false, 0, {"close"}, false},     {false, false, 2, {"front"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Exists << c.OnTop << " value " << c.Value);
        Forms.Exists = c.Exists;
        Forms.OnTop = c.OnTop;
        Forms.Calls.clear();
        mirrored.clear();
        Run(aioAudioIOPanel, 0, c.Value);
        EXPECT_EQ(Forms.Calls, c.Calls);
        EXPECT_EQ(Forms.Exists, c.ExistsAfter);
        EXPECT_EQ(mirrored, std::vector<std::string>{"2000/0 0 0 " + std::to_string(c.Value)});
    }
    // A value with no meaning does nothing.
    Forms.Calls.clear();
    mirrored.clear();
    Run(aioAudioIOPanel, 0, 3);
    EXPECT_TRUE(Forms.Calls.empty());
    EXPECT_TRUE(mirrored.empty());
}

TEST_F(RackCommands, LineCheckOnlyWhileThePanelOffersIt) {
    const struct {
        bool Exists, Usable, On;
        int32_t Value;
        std::vector<std::string> Calls;
    } cases[] = {
        {true, true, false, -1, {"line check on"}}, {true, true, true, -1, {"line check off"}},
        {true, true, false, 1, {"line check on"}},  {true, false, false, 1, {}},
        {false, true, false, 1, {}},
    };
    for (const auto& c : cases) {
        Forms.Exists = c.Exists;
        Forms.LineCheckUsable = c.Usable;
        Forms.LineCheck = c.On;
        Forms.Calls.clear();
        Run(aioLineCheckMode, 0, c.Value);
        EXPECT_EQ(Forms.Calls, c.Calls);
    }
}

TEST_F(RackCommands, AddAudioPortFitsTheFirstFreeRecordOnAFreePort) {
    struct tCase {
        const char* What;
        int32_t Kind, Port;
        float Rate;
        bool RedundantLinks;   // the test console's racks on ports 1, 3, 5 and 7 also take 2, 4, 6 and 8
        const char* Head;      // bytes 0..7
        const char* PortType;  // bytes 208, 209
        const char* Slots;     // slots 1..16, card type bytes
        int32_t Sockets;
    };
    const tCase cases[] = {
        {"a CorvRack on the first free port", 0, 0, 48000, false, "01 02 39 02 00 00 00 00", "02 01",
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 56},
        {"every rack port taken: a KPX port", 0, 0, 48000, true, "01 20 39 02 00 00 00 00", "05 00",
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 56},
        {"a ZX Rack at 96 kHz takes both ports", 0, 0, 96000, false, "02 20 39 02 00 00 00 00", "05 00",
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", 56},
        {"a W2-Rack on the given port", 7, 33, 48000, false, "07 21 39 02 00 00 00 00", "05 01",
         "16 16 16 16 16 16 00 00 01 01 00 00 00 00 00 00", 56},
        {"a MADI port at 96 kHz transmits smux", 25, 2, 96000, false, "19 02 38 02 80 00 00 00", "02 01",
         "19 19 19 19 19 19 19 00 19 19 19 19 19 19 19 00", 56},
        {"a MADI 64 keeps all its cards", 33, 4, 48000, false, "21 04 40 02 00 00 00 00", "02 03",
         "21 21 21 21 21 21 21 21 21 21 21 21 21 21 21 21", 64},
    };
    const tRackTable before = RackTable();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        RackTable() = before;
        if (Session().Console->FindGroup(33)) RemoveSocketPort(*Session().Console, 5);
        for (int32_t r = 1; r <= 4; ++r) Rack(r).State = c.RedundantLinks ? 0x40 : 0;
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        Passed.clear();
        SessionFlags().SessionModified = false;
        Run(aioAddAudioPort, c.Kind, c.Port);
        EXPECT_TRUE(SessionFlags().SessionModified);
        EXPECT_EQ(Bytes(5, 0, 8), c.Head);
        EXPECT_EQ(Bytes(5, 208, 2), c.PortType);
        std::vector<uint8_t> types;
        for (int32_t n = 1; n <= 16; ++n) types.push_back(Rack(5).Card(n).CardType);
        EXPECT_EQ(ToHex(types), c.Slots);
        ASSERT_NE(Session().Console->FindGroup(33), nullptr);
        EXPECT_EQ(Session().Console->FindGroup(33)->Count(), c.Sockets);
        EXPECT_EQ(Session().Console->FindGroup(83)->Count(), c.Sockets);
        EXPECT_EQ(Passed, std::vector<std::string>{FormatText("2000/9 %d %d", c.Kind, c.Port)});
    }
}

TEST_F(RackCommands, AddAudioPortWithoutARecordOrAPortChangesNothing) {
    const int32_t groups = Session().Console->Count();
    // No Optocore: an Optocore device has no port.
    tRackTableBytes before = RackTable().ToBytes();
    Run(aioAddAudioPort, 23, 0);
    EXPECT_EQ(RackTable().ToBytes(), before);
    // Every record from 4 to 48 in use.
    for (int32_t r = 5; r <= 48; ++r) Rack(r).StreamCode = 57;
    before = RackTable().ToBytes();
    Run(aioAddAudioPort, 1, 0);
    Run(aioAddAudioPort, 300, 0);
    EXPECT_EQ(RackTable().ToBytes(), before);
    EXPECT_EQ(Session().Console->Count(), groups);
    EXPECT_TRUE(Passed.empty());
    EXPECT_FALSE(SessionFlags().SessionModified);
}

TEST_F(RackCommands, RemoveAudioPortEmptiesTheRecordAndItsGroups) {
    Rack(kRack).Card(3).CardType = 22;
    Rack(kRack).Card(3).Flags = 0x03;
    Rack(kRack).State = 0x6F;
    Rack(kRack).SetStatusWord(108, 23);
    Forms.Exists = true;
    Forms.Shown = kRack;
    SessionFlags().SessionModified = false;
    Run(aioRemoveAudioPort, kRack, 0);
    EXPECT_TRUE(SessionFlags().SessionModified);
    // Kind, port and link width cleared, the control state kept, flags 2, 3, 5 and 6 kept.
    EXPECT_EQ(Bytes(kRack, 0, 8), "00 00 00 02 6c 00 00 00");
    EXPECT_EQ(Bytes(kRack, Slot(1), 96), ToHex(std::vector<uint8_t>(96, 0)));
    EXPECT_EQ(Bytes(kRack, 104, 40), ToHex(std::vector<uint8_t>(40, 0)));
    EXPECT_EQ(Bytes(kRack, 208, 2), "00 00");
    EXPECT_EQ(Session().Console->FindGroup(30), nullptr);
    EXPECT_EQ(Session().Console->FindGroup(80), nullptr);
    // The panel moves to the next lower rack with sockets.
    EXPECT_EQ(Forms.Shown, 1);
    EXPECT_EQ(Passed, std::vector<std::string>{"2000/10 2 0"});
    // The rack is empty now: removing it again changes nothing stored.
    SessionFlags().SessionModified = false;
    Run(aioRemoveAudioPort, kRack, 0);
    EXPECT_FALSE(SessionFlags().SessionModified);
}

TEST_F(RackCommands, ARackMovedToAKPXPortTakesItsDeviceAndTheBox) {
    const struct {
        uint8_t Kind;
        bool Defaults;   // a stage rack gets the box's defaults
    } cases[] = {{2, true}, {25, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Rack(kRack).Kind = c.Kind;
        Run(aioChangeRackConnection, kRack, 3);
        Session().IODevices = std::make_unique<tIODeviceList>();
        Session().IODevices->Add(2, 2)->InputTypes[0] = 22;   // the device on engine port 3
        KPXCards()[1] = std::make_unique<tKPXCard>();
        tKPXCard& box = *KPXCards()[1];
        box.PortIndex = 1;
        box.Readings.fill(7);
        Run(aioChangeRackConnection, kRack, 33);
        EXPECT_EQ(Session().IODevices->IODeviceOnEnginePort(3), nullptr);
        ASSERT_NE(Session().IODevices->IODeviceOnEnginePort(33), nullptr);
        EXPECT_EQ(Session().IODevices->IODeviceOnEnginePort(33)->InputTypes[0], 22);
        EXPECT_EQ(box.RackIndex, kRack);
        EXPECT_EQ(box.Readings[0], c.Defaults ? 0 : 7);
    }
}

TEST_F(RackCommands, ASocketTypeOfADanteBoxHeardOnlyGoesToItsSlotRecord) {
    const struct {
        uint8_t Kind, ConnectMode;
        uint32_t TypeAfter;
    } cases[] = {{51, 1, 24}, {51, 2, 51}, {25, 1, 51}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Kind) << " mode " << int(c.ConnectMode));
        Rack(kRack).Kind = c.Kind;
        Rack(kRack).PortCode = 32;
        Rack(kRack).ConnectMode = c.ConnectMode;
        KPXCards()[0] = std::make_unique<tKPXCard>();
        RackSlotRecord(*KPXCards()[0], 5);   // every socket of type 51
        Run(aioChangeSocketType, kIn + 5, 24);
        EXPECT_EQ(RackSlotRecord(*KPXCards()[0], 5)->SocketType, c.TypeAfter);
    }
}

TEST_F(RackCommands, ChangeRackConnectionMovesTheRackAndSetsItsOptions) {
    Rack(kRack).State = 0x43;
    Rack(kRack).InputOptoStart.fill(0);
    Run(aioChangeRackConnection, kRack, 0x10000 + 6);
    EXPECT_EQ(Bytes(kRack, 0, 8), "02 06 39 02 20 00 00 00");
    EXPECT_EQ(Bytes(kRack, 208, 2), "02 05");
    EXPECT_EQ(Bytes(kRack, 144, 4), "ff ff ff ff");
    Run(aioChangeRackConnection, kRack, 0x20000 + 33);
    EXPECT_EQ(Bytes(kRack, 0, 8), "02 21 39 02 40 00 00 00");
    EXPECT_EQ(Bytes(kRack, 208, 2), "05 01");
    EXPECT_EQ(Passed, (std::vector<std::string>{"2000/3 2 65542", "2000/3 2 131105"}));

    // Bits other than the two options, or a port beyond a byte, are refused.
    Passed.clear();
    const tRackTableBytes before = RackTable().ToBytes();
    for (int32_t v : {0x40000 + 6, 0x100, -1}) Run(aioChangeRackConnection, kRack, v);
    Run(aioChangeRackConnection, 50, 6);
    EXPECT_EQ(RackTable().ToBytes(), before);
    EXPECT_TRUE(Passed.empty());
}

// A rack of the kinds whose device the engine discovers (10, 51, 79) takes the on-line
// state of the device found on its new port; other kinds do not look at it.
TEST_F(RackCommands, ADiscoveredDeviceKindFollowsTheDeviceFoundOnItsNewPort) {
    const struct {
        uint8_t Kind;
        const char* Flags;   // record byte 4 after the move
    } cases[] = {{10, "23"}, {51, "23"}, {79, "23"}, {2, "20"}};
    // Engine port 6 is port type 2, number 5; the engine found a device there, on line.
    DiscoveredIODeviceList().Add(2, 5)->OnLine = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Rack(kRack).Kind = c.Kind;
        Run(aioChangeRackConnection, kRack, 3);
        Run(aioChangeRackConnection, kRack, 0x10000 + 6);
        EXPECT_EQ(Bytes(kRack, 4, 1), c.Flags);
    }
}

// What the commands ask of the device lists for those kinds, as "online <type> <number>".
struct tDiscoveredDevicesDouble : tIOOptocoreCalls {
    tUpwardOverride<tIOOptocoreCalls> Registered{this};
    std::vector<std::string> Calls;
    void UpdateDiscoveredDeviceOnline(uint8_t PortType, uint8_t PortNumber) override {
        Calls.push_back("online " + std::to_string(PortType) + " " + std::to_string(PortNumber));
    }
};

TEST_F(RackCommands, TheSessionDeviceGivesWayToTheDiscoveredOneForItsKinds) {
    const struct {
        uint8_t OldKind;
        uint16_t SubID;
        int32_t Value;
        std::vector<std::string> Calls;
        bool SessionDeviceKept;
    } cases[] = {
        // Leaving a discovered kind refreshes the port; entering one drops the session's device.
        {10, aioAudioRackType, 25, {"online 2 2"}, true},
        {25, aioAudioRackType, 51, {}, false},
        {51, aioAudioRackType, 79, {"online 2 2"}, false},
        {25, aioAudioRackType, 2, {}, true},
        {79, aioRemoveAudioPort, 0, {"online 2 2"}, true},
        {25, aioRemoveAudioPort, 0, {}, true},
    };
    const tRackRec fresh = Rack(kRack);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.OldKind) << " sub " << c.SubID << " value " << c.Value);
        Rack(kRack) = fresh;
        Create();
        Rack(kRack).Kind = c.OldKind;
        Session().IODevices = std::make_unique<tIODeviceList>();
        Session().IODevices->Add(2, 2);   // the session's device on engine port 3
        tDiscoveredDevicesDouble devices;
        Run(c.SubID, kRack, c.Value);
        EXPECT_EQ(devices.Calls, c.Calls);
        EXPECT_EQ(Session().IODevices->IODeviceOnPort(2, 2) != nullptr, c.SessionDeviceKept);
    }
}

// The title of a socket channel.
std::string Title(uint16_t ID) { return Session().Console->FindChannelID(ID)->DataRec.Title.str(); }

TEST_F(RackCommands, ACardTakesItsSlotsAndRenamesOnlyDefaultNamedSockets) {
    tConsole& C = *Session().Console;
    const uint16_t card3 = kIn + 16;
    // A line input card whose sockets carry their default names.
    Rack(kRack).Card(3) = {21, 0, 0x12, 0x34, 0, 0};
    Rack(kRack).InputOptoStart.fill(0);
    C.FindChannelID(card3 + 1)->DataRec.Title = "Kick";
    // An input channel routed from socket 2 of the card.
    tController& route = Ctl(0x0101, 1, 0, 0);
    SetRoute(route, rackstest::Route(card3 + 2));

    Forms.Calls.clear();
    Run(aioAudioRackCard, card3 + 5, 22);
    // The channel setup forms close before the card changes under them.
    ASSERT_FALSE(Forms.Calls.empty());
    EXPECT_EQ(Forms.Calls.front(), "close setups");
    EXPECT_EQ(Bytes(kRack, Slot(3), 6), "16 00 00 00 00 00");
    // Neither the old nor the new card is empty: the slot is not newly fitted.
    EXPECT_EQ(Bytes(kRack, 144, 16), ToHex(std::vector<uint8_t>(16, 0)));
    EXPECT_EQ(Title(card3), "2:Mic 0");
    EXPECT_EQ(Title(card3 + 1), "Kick");
    EXPECT_EQ(rackstest::RouteOfValue(route.OutputValue), rackstest::Route(card3 + 2));

    // The card goes: routes and names go with it, and the slot counts as newly fitted.
    Run(aioAudioRackCard, card3, 0);
    EXPECT_EQ(Bytes(kRack, Slot(3), 6), "00 00 00 00 80 00");
    EXPECT_EQ(Bytes(kRack, 144, 8), "00 00 00 00 ff ff 00 00");
    EXPECT_EQ(Title(card3 + 1), "2:Misc 1");
    EXPECT_EQ(rackstest::RouteOfValue(route.OutputValue), 0);
    EXPECT_EQ(Passed, (std::vector<std::string>{FormatText("2000/1 %d 22", card3 + 5), FormatText("2000/1 %d 0", card3)}));
}

TEST_F(RackCommands, AnHDSDICardHoldsItsSettingsRecordWhileFittedInSlots1To7) {
    auto held = [](int32_t Slot) {
        const std::optional<tHDSDIrec> r = FindHDSDIRecord(kRack, Slot);
        return r ? ToHex(r->ToBytes()) : std::string("none");
    };
    // A new card's record: key rack 2 card index 2, de-embedded and embedded channels 1-8.
    const std::string fresh =
        "52 00 02 02" + ZeroHex(52) + " 01 02 03 04 05 06 07 08 01 02 03 04 05 06 07 08" + ZeroHex(10);
    // The card panel closes whenever an HD-SDI card goes or is fitted again.
    struct tPanel : tHDSDIFormCalls {
        tUpwardOverride<tHDSDIFormCalls> Registered{this};
        int32_t Closed = 0;
        void CloseHDSDIForm() override { ++Closed; }
    } panel;
    Run(aioAudioRackCard, kIn + 16, HDSDICardType);
    EXPECT_EQ(held(2), fresh);
    // A changed record is set back to the defaults when the card is fitted again.
    tHDSDIrec r = FindHDSDIRecord(kRack, 2).value();
    r.VideoDelay = 9;
    StoreHDSDIRecord(r);
    Run(aioAudioRackCard, kIn + 16, HDSDICardType);
    EXPECT_EQ(held(2), fresh);
    // Another card type, or no card, takes the record away.
    Run(aioAudioRackCard, kIn + 16, 21);
    EXPECT_EQ(held(2), "none");
    Run(aioAudioRackCard, kIn + 16, HDSDICardType);
    Run(aioAudioRackCard, kIn + 16, 0);
    EXPECT_EQ(held(2), "none");
    // Slot 8 and the output slots hold no record.
    Run(aioAudioRackCard, kIn + 7 * 8, HDSDICardType);
    Run(aioAudioRackCard, kOut + 16, HDSDICardType);
    EXPECT_EQ(held(7), "none");
    EXPECT_EQ(held(10), "none");
    EXPECT_EQ(SocketMapState().HDSDIList->Count(), 0);
    EXPECT_EQ(panel.Closed, 3);
}

TEST_F(RackCommands, ATwoSlotCardFillsTwoSlotsBelowTheRacksLimit) {
    const struct {
        uint8_t Kind, PortType;
        int32_t Slot;
        const char* Types;   // input slots 1..8
    } cases[] = {
        {1, 2, 2, "00 08 08 00 00 00 00 00"},   // CorvRack: limit 15
        {1, 5, 2, "00 08 00 00 00 00 00 00"},   // on a KPX port a card is one slot
        {3, 2, 7, "00 00 00 00 00 00 08 08"},   // FennRack: limit 12
        {1, 2, 8, "00 00 00 00 00 00 00 08"},   // the last slot has no neighbour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Kind) << " slot " << c.Slot);
        for (int32_t n = 1; n <= 16; ++n) Rack(kRack).Card(n) = {};
        Rack(kRack).Kind = c.Kind;
        Rack(kRack).PortClassByte = c.PortType;
        Run(aioAudioRackCard, kIn + 8 * (c.Slot - 1), 8);
        std::vector<uint8_t> types;
        for (int32_t n = 1; n <= 8; ++n) types.push_back(Rack(kRack).Card(n).CardType);
        EXPECT_EQ(ToHex(types), c.Types);
    }
}

TEST_F(RackCommands, ARackOfAnotherKindGetsItsLinkWidthAndCards) {
    Rack(kRack).State = 0xD3;
    Run(aioAudioRackType, kRack, 25);
    // Std MADI: 56 channels, flags reduced to bits 2, 3, 5 and 6; every card of its 56 sockets MADI.
    EXPECT_EQ(Bytes(kRack, 0, 8), "19 03 38 02 40 00 00 00");
    std::vector<uint8_t> types;
    for (int32_t n = 1; n <= 16; ++n) types.push_back(Rack(kRack).Card(n).CardType);
    EXPECT_EQ(ToHex(types), "19 19 19 19 19 19 19 00 19 19 19 19 19 19 19 00");
    EXPECT_EQ(InputSocketGroups().Strings(FindSocketGroupOfPort(InputSocketGroups(), 30)), SocketTypeName(kIn));
    EXPECT_EQ(Passed, std::vector<std::string>{"2000/2 2 25"});

    // The same kind again changes and sends nothing.
    Passed.clear();
    const tRackTableBytes before = RackTable().ToBytes();
    Run(aioAudioRackType, kRack, 25);
    EXPECT_EQ(RackTable().ToBytes(), before);
    EXPECT_TRUE(Passed.empty());
}

TEST_F(RackCommands, OutOfRangeIndexesChangeNothingAndSendNothing) {
    const struct {
        uint16_t SubID;
        int32_t Index, Value;
    } cases[] = {
        {aioAudioRackCard, 9 * 256, 22},          // no rack's socket
        {aioAudioRackCard, (9 + 28) * 256, 22},   // a rack without sockets
        {aioAudioRackCard, kIn, 86},              // no card type
        {aioAudioRackCard, kIn, -1},
        {aioAudioRackType, 0, 25},                // the local I/O keeps its kind
        {aioAudioRackType, 50, 25},
        {aioAudioRackType, kRack, 256},
        {aioShareRack, 50, 1},
        {aioShareRack, -1, 1},
        {aioSharedRackConnectState, kRack, 3},
        {aioSharedRackConnectState, kRack, -1},
        {aioSharedRackConnectState, 50, 1},
        {aioRemoveAudioPort, 0, 0},
        {aioRemoveAudioPort, 50, 0},
        {aioCopyAudioToPort, kRack, 50},
        {aioCopyAudioToPort, kRack, 9},           // no output group
        {aioCopyAudioToPort, 9, 1},               // no input group
        {aioCopyAudioToPort, -1, 1},
        {aioSelectListenSocket, kOut, 0},         // not an input socket
        {aioSelectListenSocket, 0x10000, 0},
        {aioChangeSocketType, kIn + 60, 22},      // no such socket
        {aioChangeSocketType, -1, 22},
        {aioChangeSocketType, kIn, 256},
    };
    const int32_t groups = Session().Console->Count();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " index " << c.Index << " value " << c.Value);
        const tRackTableBytes before = RackTable().ToBytes();
        Passed.clear();
        Forms.Calls.clear();
        SessionFlags().SessionModified = false;
        Run(c.SubID, c.Index, c.Value);
        EXPECT_FALSE(SessionFlags().SessionModified);
        EXPECT_EQ(RackTable().ToBytes(), before);
        EXPECT_EQ(Session().Console->Count(), groups);
        EXPECT_TRUE(Passed.empty());
        EXPECT_TRUE(Forms.Calls.empty());
    }
}

TEST_F(RackCommands, ASocketTypeOfNoneTakesTheSocketsRoutesAndTheBatchFormRefreshesNothing) {
    const uint16_t socket = kIn + 3;
    tController& route = Ctl(0x0101, 1, 0, 0);
    SetRoute(route, rackstest::Route(socket));
    Session().Console->FindChannelID(kIn + 4)->DataRec.Title = "Snare";
    Forms.Exists = true;
    const struct {
        uint16_t SubID;
        uint16_t Socket;
        int32_t Type;
        bool Routed;
        std::vector<std::string> Calls;
    } cases[] = {
        {aioChangeSocketTypes, socket, 22, true, {"close setups"}},
        {aioChangeSocketType, socket, 22, true, {"close setups", "refresh 5"}},
        {aioChangeSocketTypes, socket, 0, false, {"close setups"}},
        {aioChangeSocketType, kIn + 4, 22, false, {"close setups", "refresh 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.SubID << " type " << c.Type);
        Forms.Calls.clear();
        Run(c.SubID, c.Socket, c.Type);
        EXPECT_EQ(rackstest::RouteOfValue(route.OutputValue) != 0, c.Routed);
        EXPECT_EQ(Forms.Calls, c.Calls);
    }
    // A user's name stays.
    EXPECT_EQ(Title(kIn + 4), "Snare");
    EXPECT_EQ(Passed.size(), 4u);
}

TEST_F(RackCommands, ANarrowerKindTakesTheRoutesOfTheSocketsItHasNot) {
    const struct {
        uint8_t Kind;
        float Rate;
        uint16_t Socket;
        bool Kept;
    } cases[] = {
        {25, 48000, kIn + 57, false},   // a Std MADI rack has 56 sockets
        {25, 48000, kOut + 63, false},
        {25, 48000, kIn + 55, true},
        {25, 96000, kIn + 29, false},   // at 96 kHz the link carries half
        {25, 96000, kIn + 57, true},
        {33, 48000, kIn + 57, true},   // MADI 64 keeps all 64
    };
    tController& route = Ctl(0x0101, 1, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.Kind) << " at " << c.Rate << " socket " << c.Socket);
        Rack(kRack).Kind = 2;
        Rack(kRack).StreamCode = 64;
        Rack(kRack).State = 0;
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        SetRoute(route, rackstest::Route(c.Socket));
        ASSERT_EQ(rackstest::RouteOfValue(route.OutputValue), rackstest::Route(c.Socket));
        Run(aioAudioRackType, kRack, c.Kind);
        EXPECT_EQ(rackstest::RouteOfValue(route.OutputValue) != 0, c.Kept);
    }
}

TEST_F(RackCommands, AnotherKindBringsItsSocketCount) {
    tConsole& C = *Session().Console;
    auto counts = [&C] {
        return FormatText("%d %d", C.FindGroup(30)->Count(), C.FindGroup(80)->Count());
    };
    auto cards = [] {
        std::vector<uint8_t> types;
        for (int32_t n = 1; n <= 16; ++n) types.push_back(Rack(kRack).Card(n).CardType);
        return ToHex(types);
    };
    ASSERT_EQ(counts(), "56 56");
    // MADI 64: eight more sockets each way, their card and their socket group line.
    Run(aioAudioRackType, kRack, 33);
    EXPECT_EQ(counts(), "64 64");
    ASSERT_NE(C.FindChannelID(kOut + 63), nullptr);
    EXPECT_GT(C.FindChannelID(kIn + 60)->Count(), 0);   // with its socket module
    EXPECT_EQ(cards(), "21 21 21 21 21 21 21 21 21 21 21 21 21 21 21 21");
    const int32_t line = FindSocketGroupOfPort(InputSocketGroups(), 30) + 7;
    EXPECT_EQ(InputSocketGroups().Objects(line) & 0xFFFF, kIn + 56u);
    EXPECT_EQ(InputSocketGroups().Strings(line), SocketTypeName(kIn + 56));

    // Back to Std MADI: the eight go again with their card and their routes.
    tController& route = Ctl(0x0101, 1, 0, 0);
    SetRoute(route, rackstest::Route(kIn + 60));
    Run(aioAudioRackType, kRack, 25);
    EXPECT_EQ(counts(), "56 56");
    EXPECT_EQ(C.FindChannelID(kIn + 56), nullptr);
    EXPECT_EQ(rackstest::RouteOfValue(route.OutputValue), 0);
    EXPECT_EQ(cards(), "19 19 19 19 19 19 19 00 19 19 19 19 19 19 19 00");
}

TEST_F(RackCommands, AnOptocoreInputCardIsTransmittedOnlyAboveFittedTransmittedCards) {
    Rack(kRack).Kind = 23;
    Rack(kRack).PortCode = 130;
    const struct {
        uint16_t Version;
        std::vector<std::pair<uint8_t, uint8_t>> Below;   // slots 1.. below the card: type, engine
        uint8_t Engine;
    } cases[] = {
        {221, {{33, 0}, {33, 0}}, 0},
        {221, {{33, 0}, {0, 0}}, 255},     // an empty slot below
        {221, {{33, 255}, {33, 0}}, 255},  // a card below not transmitted
        {220, {{33, 0}, {0, 0}}, 7},       // the older numbering leaves it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Version << " engine " << int(c.Engine));
        Globals().OptocoreVersion = c.Version;
        for (int32_t n = 1; n <= 16; ++n) Rack(kRack).Card(n) = {};
        for (size_t s = 0; s < c.Below.size(); ++s)
            Rack(kRack).Card(static_cast<int32_t>(s) + 1) = {c.Below[s].first, 0, 0, 0, 0, c.Below[s].second};
        Rack(kRack).Card(3).Owner = 7;
        Run(aioAudioRackCard, kIn + 16, 33);
        EXPECT_EQ(Bytes(kRack, Slot(3), 6), FormatText("21 00 00 00 80 %02x", c.Engine));
    }
}

// The rack table, its port names and the socket group names are stored with the session: each
// command that changes them marks it modified, and the same command again marks nothing.
TEST_F(RackCommands, RackAndNameCommandsMarkTheSessionOnlyWhenTheyChangeIt) {
    Rack(3).Kind = 2;
    Rack(3).PortCode = 4;
    Rack(3).StreamCode = 56;
    AddSocketPort(*Session().Console, 3);
    const struct {
        const char* What;
        std::function<void()> Run;
    } cases[] = {
        {"a card", [] { Run(aioAudioRackCard, kIn + 16, 22); }},
        {"a rack kind", [] { Run(aioAudioRackType, kRack, 25); }},
        {"a rack connection", [] { Run(aioChangeRackConnection, kRack, 0x10000 + 6); }},
        {"copy to a port", [] { Run(aioCopyAudioToPort, kRack, 3); }},
        {"a port name",
         [] { CommandList().ExecuteText(AudioIOCommandSection, aioRenameAudioPort, kRack, "Stage left rack", true); }},
        {"a socket group name",
         [] { CommandList().ExecuteText(AudioIOCommandSection, aioRenameSocketGroup, kIn, "Drums", true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SessionFlags().SessionModified = false;
        c.Run();
        EXPECT_TRUE(SessionFlags().SessionModified);
        SessionFlags().SessionModified = false;
        c.Run();
        EXPECT_FALSE(SessionFlags().SessionModified);
    }
}

} // namespace

}  // namespace zx::test_AudioIORackCommandsTest

