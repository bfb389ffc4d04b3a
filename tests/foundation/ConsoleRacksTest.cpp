// Socket ports added and removed, rack set-up, tallies, connection modes and overs.
#include <algorithm>

#include "foundation/SessionState.h"
#include "tests/foundation/ConsoleRacksTestSupport.h"
#include "tests/upward/FormCallsDouble.h"
#include "tests/upward/IOCallsDouble.h"
#include "tests/upward/LinkCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleRacksTest {

namespace {

using namespace zx;
using namespace zx::rackstest;

class ConsoleRacksTest : public RacksFixture {
protected:
    void SetUp() override {
        RacksFixture::SetUp();
        IO.OnCopyAudioAddSockets = [this](uint8_t p) { Hooked.push_back("add " + std::to_string(p)); };
        IO.OnCopyAudioRemoveSockets = [this](uint8_t p) { Hooked.push_back("remove " + std::to_string(p)); };
        Links.OnRackRateSetting = [](int32_t r, bool doubled) { return uint32_t(100 + r + (doubled ? 1000 : 0)); };
        IO.OnInitOptocoreDevice = [this](int32_t r, uint8_t s) { Note("init", r, s); };
        IO.OnResetOptocoreDevice = [this](int32_t r) { Note("reset", r); };
        Links.OnSetupClockInput = [this](int32_t r, int32_t c) { Note("clock input", r, c); };
        Links.OnSendRackClock = [this](int32_t r, bool f) { Note("clock", r, f); };
        IO.OnIODeviceAnswers = [this](uint8_t, uint8_t) { return DeviceAnswers; };
        IO.OnReadBackIODevice = [this](uint8_t c, uint8_t i) { Note("read back", c, i); };
        IO.OnPollIODevice = [this](uint8_t c, uint8_t i) { Note("poll", c, i); };
        IO.OnLocalIOSwitchTallying = [this] { Note("local tally"); };
        IOBoxHeard = IOBoxStateChanged().Subscribe([this](int32_t r) { Note("io box", r); });
        IO.OnSendHDSDICardSettings = [this](int32_t r, int32_t s) { Note("hdsdi send", r, s); };
        IO.OnClearHDSDICardSettings = [this](int32_t r, int32_t s) { Note("hdsdi clear", r, s); };
    }

    void Note(const std::string& What, int32_t a = -1, int32_t b = -1) {
        std::string s = What;
        if (a >= 0) s.append(" ").append(std::to_string(a));
        if (b >= 0) s.append(" ").append(std::to_string(b));
        Hooked.push_back(s);
    }

    // Engine messages as (type, address, channel, value).
    std::vector<std::tuple<int, int, int, uint32_t>> Sent() const {
        std::vector<std::tuple<int, int, int, uint32_t>> v;
        for (const auto& m : Engine.Messages)
            v.emplace_back(m.Header.IDlo(), EngineHeaderAddress(m.Header), m.Header.Channel, m.Value);
        return v;
    }

    std::vector<uint32_t> Objects(const tSocketGroupList& L) const {
        std::vector<uint32_t> v;
        for (const auto& e : L.Entries()) v.push_back(e.Object);
        return v;
    }

    std::vector<std::string> Hooked;
    tSubscription IOBoxHeard;
    bool DeviceAnswers = false;
    ::testsupport::tIOCallsDouble IO;
    ::testsupport::tLinkCallsDouble Links;
    ::testsupport::tFormCallsDouble Forms;
};

bool Marked(const tChannel& Socket, uint8_t Module, uint8_t Parameter) {
    const tModule* m = Socket.FindFirstModule(Module);
    const tController* c = m ? m->FindController(0, Parameter) : nullptr;
    return c && (c->States & rsRackTallying);
}

// ---- Socket ports ----

TEST_F(ConsoleRacksTest, RemoveThenAddReusesThePlaceholdersInPlace) {
    tConsole& C = Create();
    const auto inBefore = Objects(InputSocketGroups());
    const auto outBefore = Objects(OutputSocketGroups());
    const int32_t first = FindSocketGroupOfPort(InputSocketGroups(), 30);
    ASSERT_EQ(first, 20);
    const int32_t groups = C.Count();

    RemoveSocketPort(C, 2);
    EXPECT_EQ(C.Count(), groups - 2);
    EXPECT_EQ(Objects(InputSocketGroups()), inBefore);
    for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(InputSocketGroups().Strings(first + k), "") << k;
    EXPECT_EQ(InputSocketGroups().Strings(first - 1), SocketName(29 * 256 + 56));
    EXPECT_EQ(InputSocketGroups().Strings(first + 8), SocketName(31 * 256));
    EXPECT_EQ(Hooked, (std::vector<std::string>{"remove 30", "remove 80"}));

    Hooked.clear();
    AddSocketPort(C, 2);
    // 56 sockets: seven groups of eight named again where they were; the list keeps its order.
    EXPECT_EQ(Objects(InputSocketGroups()), inBefore);
    EXPECT_EQ(Objects(OutputSocketGroups()), outBefore);
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_EQ(InputSocketGroups().Strings(first + k), SocketName(static_cast<uint16_t>(30 * 256 + 8 * k))) << k;
    EXPECT_EQ(InputSocketGroups().Strings(first + 7), "");
    EXPECT_EQ(Hooked, (std::vector<std::string>{"add 30", "add 80"}));
    ASSERT_NE(C.FindGroup(30), nullptr);
    EXPECT_EQ(C.FindGroup(30)->Count(), 56);
    EXPECT_EQ(C.Last()->ID, 80);
    const tGroup& g = *C.FindGroup(30);
    for (int32_t i = 0; i < g.Count(); ++i) EXPECT_EQ(g.Items(i)->DataRec.SocketGroupIndex, first + i / 8) << i;

    // Adding the port again gives no second group of the same sockets.
    AddSocketPort(C, 2);
    EXPECT_EQ(C.Count(), groups);
}

TEST_F(ConsoleRacksTest, AGrownRackLeavesTheNextRacksPlaceholdersAlone) {
    tConsole& C = Create();
    RemoveSocketPort(C, 1);
    RemoveSocketPort(C, 2);
    const int32_t count = InputSocketGroups().Count();
    Rack(1).StreamCode = 128;   // sixteen groups of eight now
    AddSocketPort(C, 1);
    // Rack 1's groups stay together and rack 2's eight placeholders stay empty and its own.
    const tSocketGroupList& L = InputSocketGroups();
    EXPECT_EQ(L.Count(), count + 8);
    const int32_t first = FindSocketGroupOfPort(L, 29);
    for (int32_t k = 0; k < 16; ++k) {
        EXPECT_EQ(L.Objects(first + k), uint32_t(29 * 256 + 8 * k)) << k;
        EXPECT_FALSE(L.Strings(first + k).empty()) << k;
    }
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(L.Objects(first + 16 + k), uint32_t(30 * 256 + 8 * k)) << k;
        EXPECT_EQ(L.Strings(first + 16 + k), "") << k;
    }
    const tGroup& g = *C.FindGroup(29);
    for (int32_t i = 0; i < g.Count(); i += 8) EXPECT_EQ(g.Items(i)->DataRec.SocketGroupIndex, first + i / 8) << i;
}

TEST_F(ConsoleRacksTest, AddSocketPortByKind) {
    tConsole& C = Create();
    const int32_t inCount = InputSocketGroups().Count();
    const int32_t outCount = OutputSocketGroups().Count();
    struct Case {
        int32_t Rack;
        uint8_t Kind, StreamCode;
        bool Inputs, Outputs;
        int32_t Sockets, Step;
    };
    const Case cases[] = {
        {9, 29, 64, false, true, 64, 8},    // output only
        {10, 30, 64, true, false, 64, 8},   // input only
        {11, 8, 20, true, true, 64, 8},     // 64 whatever the stream says
        {12, 25, 57, true, true, 56, 8},    // the stream code rounded down
        {13, 28, 64, true, true, 0, 16},    // the plug-in rack: steps of 16
    };
    int32_t addedIn = 0, addedOut = 0;
    for (const Case& c : cases) {
        Rack(c.Rack).Kind = c.Kind;
        Rack(c.Rack).StreamCode = c.StreamCode;
        const int32_t sockets = c.Sockets ? c.Sockets : RackSocketGroupSize(c.Rack);
        AddSocketPort(C, c.Rack);
        const tGroup* in = C.FindGroup(static_cast<uint8_t>(c.Rack + 28));
        const tGroup* out = C.FindGroup(static_cast<uint8_t>(c.Rack + 78));
        EXPECT_EQ(in != nullptr, c.Inputs) << c.Rack;
        EXPECT_EQ(out != nullptr, c.Outputs) << c.Rack;
        if (in) {
            EXPECT_EQ(in->Count(), sockets) << c.Rack;
        }
        if (c.Inputs) addedIn += sockets / c.Step;
        if (c.Outputs) addedOut += sockets / c.Step;
        EXPECT_EQ(InputSocketGroups().Count(), inCount + addedIn) << c.Rack;
        EXPECT_EQ(OutputSocketGroups().Count(), outCount + addedOut) << c.Rack;
    }
    const int32_t e = FindSocketGroupOfPort(InputSocketGroups(), 13 + 28);
    EXPECT_EQ(InputSocketGroups().Objects(e + 1), uint32_t(41 * 256 + 16));
    EXPECT_EQ(InputSocketGroups().Strings(e + 1), SocketName(41 * 256 + 16));

    // A USB rack gets state 1.
    Rack(14).Kind = 39;
    Rack(14).StreamCode = 24;
    Rack(14).State = 0x42;
    AddSocketPort(C, 14);
    EXPECT_EQ(Rack(14).State, 1);
}

TEST_F(ConsoleRacksTest, USBSocketGroupsGrowOnceAndShrink) {
    tConsole& C = Create();
    Rack(10).Kind = 39;
    Rack(10).StreamCode = 24;
    AddSocketPort(C, 10);
    const auto in24 = Objects(InputSocketGroups());
    const auto out24 = Objects(OutputSocketGroups());
    const int32_t e = FindSocketGroupOfPort(InputSocketGroups(), 38);

    SetUSBSocketGroups(C, 10, 48);
    SetUSBSocketGroups(C, 10, 48);
    ASSERT_EQ(InputSocketGroups().Count(), static_cast<int32_t>(in24.size()) + 3);
    ASSERT_EQ(OutputSocketGroups().Count(), static_cast<int32_t>(out24.size()) + 3);
    for (int32_t i = 4; i <= 6; ++i) {
        const uint32_t id = 10 * 256 + 8 * i + 7160;
        EXPECT_EQ(InputSocketGroups().Objects(e + i - 1), id) << i;
        EXPECT_EQ(InputSocketGroups().Strings(e + i - 1), SocketName(static_cast<uint16_t>(id)));
    }
    const int32_t o = FindSocketGroupOfPort(OutputSocketGroups(), 88);
    for (int32_t j = 12; j <= 14; ++j)
        EXPECT_EQ(OutputSocketGroups().Objects(o + j - 9), uint32_t(10 * 256 + 8 * j + 19896)) << j;

    SetUSBSocketGroups(C, 10, 24);
    EXPECT_EQ(Objects(InputSocketGroups()), in24);
    EXPECT_EQ(Objects(OutputSocketGroups()), out24);
}

// ---- Connection modes and tallying ----

TEST_F(ConsoleRacksTest, SharedRackModeFollowsTheAudioMaster) {
    tConsole& C = Create();
    ASSERT_TRUE(Rack(1).Card(1).Flags & 1);   // the default stage racks are shared
    tChannel& socket = Ch(29 * 256 + 3);
    SetRackConnectState(1, 0);

    SetAudioMaster(true);
    SwitchRackConnectState(C, 1, 1);
    EXPECT_EQ(Rack(1).ConnectMode, 2);
    EXPECT_TRUE(Marked(socket, 17, 134));         // tallying on, leaving mode 0
    EXPECT_TRUE(Marked(Ch(79 * 256), 18, 144));
    EXPECT_FALSE(ModuleCalls().empty());          // mode 2 resends the tallies

    SetAudioMaster(false);
    SwitchRackConnectState(C, 1, 2);
    EXPECT_EQ(Rack(1).ConnectMode, 1);

    socket.StatusControl->Changes = 0;
    SwitchRackConnectState(C, 1, 0);
    EXPECT_EQ(Rack(1).ConnectMode, 0);
    EXPECT_FALSE(Marked(socket, 17, 134));
    EXPECT_TRUE(socket.StatusControl->Changes & chValue);   // its status redrawn

    // Offline nothing is swapped and no tallying is switched.
    IOServices().OfflineMode = 1;
    SetAudioMaster(true);
    SwitchRackConnectState(C, 1, 1);
    EXPECT_EQ(Rack(1).ConnectMode, 1);
    EXPECT_FALSE(Marked(socket, 17, 134));

    // A rack that is not shared keeps the mode asked for.
    IOServices().OfflineMode = 0;
    Rack(4).Card(1).Flags = 0;
    SwitchRackConnectState(C, 4, 1);
    EXPECT_EQ(Rack(4).ConnectMode, 1);

    // An I/O box rack is refreshed on every connection change, whatever the mode; the same
    // rack without its box card, or another kind with the card, is not.
    Hooked.clear();
    Rack(4).Kind = 9;
    Rack(4).Card(1).CardType = 34;
    SwitchRackConnectState(C, 4, 0);
    SwitchRackConnectState(C, 4, 1);
    Rack(4).Card(1).CardType = 33;
    SwitchRackConnectState(C, 4, 0);
    Rack(4).Kind = 7;
    Rack(4).Card(1).CardType = 34;
    SwitchRackConnectState(C, 4, 1);
    EXPECT_EQ(Hooked, (std::vector<std::string>{"io box 4", "io box 4"}));
}

TEST_F(ConsoleRacksTest, TallyModeMessages) {
    tConsole& C = Create();
    tRackRec& R = Rack(1);
    R.Kind = 2;
    SetAudioMaster(true);
    SetRackConnectState(1, 2);
    SwitchRackTallying(C, 1, true);             // mode 1 goes to kind 1 racks only
    EXPECT_TRUE(Sent().empty());
    R.Kind = 1;
    SwitchRackTallying(C, 1, true);
    EXPECT_EQ(Sent(), (std::vector<std::tuple<int, int, int, uint32_t>>{{2846, 1, 0, 1}}));

    // Connected while another console drives it: mode 3, and HD-SDI cards in slots 1..7 end
    // their exchange.
    Engine.Messages.clear();
    R.Card(2).CardType = 11;
    R.Card(8).CardType = 11;
    SetAudioMaster(false);
    SwitchRackTallying(C, 1, true);
    EXPECT_EQ(Sent(), (std::vector<std::tuple<int, int, int, uint32_t>>{{2846, 1, 0, 3}}));
    EXPECT_EQ(Hooked, std::vector<std::string>{"hdsdi clear 1 1"});

    // Off: no message, the marks go.
    Engine.Messages.clear();
    SwitchRackTallying(C, 1, false);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Marked(Ch(29 * 256), 17, 129));

    // Optocore device kinds get no message; rack 0 in mode 3 tells the local I/O.
    R.Kind = 23;
    SwitchRackTallying(C, 1, true);
    EXPECT_TRUE(Sent().empty());
    Hooked.clear();
    Rack(0).State = 0;
    SwitchRackTallying(C, 0, true);
    EXPECT_EQ(Rack(0).State & 3, 3);
    EXPECT_EQ(Hooked, std::vector<std::string>{"local tally"});
    ConsoleRackSettings().LocalTallyOption = true;
    Rack(0).State = 0;
    SwitchRackTallying(C, 0, true);
    EXPECT_EQ(Rack(0).State, 0);

    // A TealCrate with the I/O box card refreshes the box when switched on.
    Hooked.clear();
    Rack(5).Kind = 8;
    Rack(5).Card(9).CardType = 34;
    SwitchRackTallying(C, 5, true);
    EXPECT_EQ(Hooked, std::vector<std::string>{"io box 5"});
}

// ---- Bringing a rack up ----

TEST_F(ConsoleRacksTest, InitialiseRackMessages) {
    tConsole& C = Create();
    using tMsgs = std::vector<std::tuple<int, int, int, uint32_t>>;
    // Rack 1 on MADI port 1 at 48 kHz with bit 6: the rate to both addresses, the clock.
    ASSERT_EQ(Rack(1).PortCode, 1);
    ASSERT_TRUE(Rack(1).State & 0x40);
    Rack(1).Card(2).CardType = 5;
    Rack(1).Card(2).Setting = 0xA3;
    InitialiseRack(C, 1);
    EXPECT_EQ(Sent(), (tMsgs{{2843, 1, 0, 101}, {2843, 2, 0, 101}, {2843, 1, 8, 0xA}, {2843, 1, 9, 3}}));
    EXPECT_EQ(Hooked, std::vector<std::string>{"clock 1 1"});

    // No channels: nothing.
    Engine.Messages.clear();
    Hooked.clear();
    Rack(1).StreamCode = 0;
    InitialiseRack(C, 1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Hooked.empty());

    // A 64-channel MADI rack at 96 kHz: the doubled rate twice and its clock inputs.
    ConsoleMapGlobals().ConsoleRec.SampleFrequency = 96000;
    tRackRec& madi = Rack(3);
    madi.Kind = 33;
    madi.StreamCode = 64;
    madi.PortCode = 5;
    madi.State = 0x40;
    InitialiseRack(C, 3);
    EXPECT_EQ(Sent(), (tMsgs{{2843, 5, 0, 1103}, {2843, 5, 0, 1103}}));
    EXPECT_EQ(Hooked, (std::vector<std::string>{"clock input 3 28", "clock input 3 60"}));

    // KPX ports: the device gets its state; a stage rack is also reset.
    struct Case {
        uint8_t Kind, State;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {57, 0x90, {"init 9 1"}},
        {40, 0x90, {"init 9 3"}},
        {40, 0x80, {"init 9 2"}},
        {3, 0x00, {"init 9 0", "reset 9"}},
    };
    for (const Case& c : cases) {
        Engine.Messages.clear();
        Hooked.clear();
        Rack(9).Kind = c.Kind;
        Rack(9).State = c.State;
        Rack(9).PortCode = 32;
        Rack(9).StreamCode = 64;
        InitialiseRack(C, 9);
        EXPECT_EQ(Hooked, c.Expected) << int(c.Kind);
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(ConsoleRacksTest, InitialiseIODeviceRack) {
    tConsole& C = Create();
    tRackRec& R = Rack(9);
    R.Kind = 51;
    R.PortCode = 20;
    R.PortClassByte = 4;
    R.PortIndexByte = 0;
    R.StreamCode = 64;
    R.ConnectMode = 1;
    InitialiseRack(C, 9);
    EXPECT_EQ(Hooked, (std::vector<std::string>{"read back 4 0", "poll 4 0"}));
    EXPECT_EQ(Sent(), (std::vector<std::tuple<int, int, int, uint32_t>>{{2843, 20, 0, 109}}));

    // Driven by this console: the tallies go when the device answers.
    Hooked.clear();
    ClearIODeviceList();
    std::vector<uint8_t>& types = Session().IODevices->Add(4, 0)->InputTypes;
    std::fill(types.begin(), types.end(), 22);
    R.ConnectMode = 2;
    R.Card(1).CardType = 51;
    AddSocketPort(C, 9);
    SetAudioMaster(true);
    ModuleCalls().clear();
    InitialiseRack(C, 9);
    EXPECT_TRUE(ModuleCalls().empty());
    DeviceAnswers = true;
    InitialiseRack(C, 9);
    EXPECT_FALSE(ModuleCalls().empty());
    EXPECT_EQ(Hooked.back(), "poll 4 0");
}

// ---- Socket tallies ----

TEST_F(ConsoleRacksTest, InputAndOutputSocketTallies) {
    tConsole& C = Create();
    // A mic socket of rack 1: the module, then gain (output value from its value) and pad.
    tChannel& mic = Ch(29 * 256 + 2);
    ASSERT_EQ(SocketType(mic.DataRec.ID), 22);
    tController& gain = *mic.FindFirstModule(17)->FindController(0, 134);
    gain.Value = 7;
    SendInputSocketTallys(C, mic);
    const uint16_t id = mic.DataRec.ID;
    EXPECT_EQ(ModuleCalls(), (std::vector<tModuleCall>{{id, 17, 0, -1}, {id, 17, 0, 134}, {id, 17, 0, 131}}));
    EXPECT_EQ(gain.OutputValue, 7);

    // A local AES input: control 132 only.
    ModuleCalls().clear();
    tChannel& aes = Ch(28 * 256 + 5);
    ASSERT_EQ(SocketType(aes.DataRec.ID), 4);
    SendInputSocketTallys(C, aes);
    EXPECT_EQ(ModuleCalls(), (std::vector<tModuleCall>{{aes.DataRec.ID, 17, 0, 132}}));

    // Outputs by type: line out 144, AES out 147, Aviom 138.
    struct Case {
        uint16_t Socket;
        int32_t Parameter;
    };
    const Case cases[] = {{79 * 256 + 0, 144}, {79 * 256 + 3 * 8, 147}, {79 * 256 + 5 * 8, 138}};
    for (const Case& c : cases) {
        ModuleCalls().clear();
        SendOutputSocketTallys(C, Ch(c.Socket), Rack(1).Kind);
        EXPECT_EQ(ModuleCalls(), (std::vector<tModuleCall>{{c.Socket, 18, 0, c.Parameter}})) << c.Socket;
    }
    // On an HV-Rack only the line outputs 5, 11, 17 and 23 send, and their control 156.
    for (uint16_t s : {uint16_t(4), uint16_t(5)}) {
        ModuleCalls().clear();
        Rack(1).Card(9).FirstSocket = 1;
        SendOutputSocketTallys(C, Ch(static_cast<uint16_t>(79 * 256 + s)), 11);
        const bool sends = SocketNumberInRack(static_cast<uint16_t>(79 * 256 + s)) == 5;
        ASSERT_EQ(ModuleCalls().size(), sends ? 1u : 0u) << s;
        if (sends) {
            EXPECT_EQ(ModuleCalls()[0].Parameter, 156);
        }
    }
}

TEST_F(ConsoleRacksTest, CardTallyExchange) {
    tConsole& C = Create();
    tRackRec& R = Rack(1);
    R.Card(3).CardType = 10;
    R.Card(4).CardType = 11;
    SetRackConnectState(1, 2);

    // Not the master: nothing for type 10, type 11 ends its exchange.
    ExchangeCardTallys(C, 1, 3);
    ExchangeCardTallys(C, 1, 4);
    EXPECT_TRUE(ModuleCalls().empty());
    EXPECT_EQ(Hooked, std::vector<std::string>{"hdsdi clear 1 3"});

    Hooked.clear();
    SetAudioMaster(true);
    ExchangeCardTallys(C, 1, 3);
    std::vector<tModuleCall> expected;
    for (uint16_t i = 0; i < 8; ++i) expected.push_back({static_cast<uint16_t>(29 * 256 + 16 + i), 17, 0, -1});
    EXPECT_EQ(ModuleCalls(), expected);
    ExchangeCardTallys(C, 1, 4);
    EXPECT_EQ(Hooked, std::vector<std::string>{"hdsdi send 1 3"});

    // Not connected: nothing.
    Hooked.clear();
    SetRackConnectState(1, 0);
    ExchangeCardTallys(C, 1, 4);
    EXPECT_TRUE(Hooked.empty());

    // An output socket at the start of an HD-SDI card starts the exchange of that card.
    SetRackConnectState(1, 2);
    R.Card(12).CardType = 11;
    SendOutputSocketTallys(C, Ch(79 * 256 + 3 * 8 + 1), R.Kind);
    EXPECT_TRUE(Hooked.empty());
    SendOutputSocketTallys(C, Ch(79 * 256 + 3 * 8), R.Kind);
    EXPECT_EQ(Hooked, std::vector<std::string>{"hdsdi send 1 11"});
}

TEST_F(ConsoleRacksTest, RackTalliesByMasterAndPort) {
    tConsole& C = Create();
    const int32_t inputs = C.FindGroup(29)->Count();
    const int32_t outputs = C.FindGroup(79)->Count();
    auto resentSockets = [] {
        std::set<uint16_t> s;
        for (const auto& c : ModuleCalls()) s.insert(c.ChannelID);
        return s;
    };

    SendRackTallys(C, 1);   // not the master, a MADI port: nothing
    EXPECT_TRUE(ModuleCalls().empty());

    SetAudioMaster(true);
    SendRackTallys(C, 1);
    std::set<uint16_t> ports;
    for (uint16_t id : resentSockets()) ports.insert(static_cast<uint16_t>(id >> 8));
    EXPECT_EQ(ports, (std::set<uint16_t>{29, 79}));
    EXPECT_LE(static_cast<int32_t>(resentSockets().size()), inputs + outputs);

    // The local rack on a console type other than 14 and 21 also resends the internal inputs.
    SetAudioMaster(false);
    Session().ConsoleType = 16;
    ModuleCalls().clear();
    SendRackTallys(C, 0);
    ports.clear();
    for (uint16_t id : resentSockets()) ports.insert(static_cast<uint16_t>(id >> 8));
    EXPECT_TRUE(ports.count(28));
    EXPECT_TRUE(ports.count(27));

    // A KPX automatic mic mixer rack not driven by this console: its first two outputs.
    Rack(9).Kind = 53;
    Rack(9).StreamCode = 16;
    Rack(9).PortCode = 32;
    AddSocketPort(C, 9);
    ModuleCalls().clear();
    SendRackTallys(C, 9);
    EXPECT_EQ(ModuleCalls(), (std::vector<tModuleCall>{{87 * 256 + 0, 18, 0, -1}, {87 * 256 + 1, 18, 0, -1}}));
}

// ---- Overs and the automatic mic mixer ----

TEST_F(ConsoleRacksTest, SignalOverOpensTheFormOnlyWhenAllowed) {
    Create();
    bool formOpen = false;
    int opened = 0, refreshed = 0;
    std::vector<uint16_t> updated;
    Forms.OnShowsSignalOvers = [&] { return formOpen; };
    Forms.OnShowSignalOvers = [&] { ++opened; };
    const tSubscription overs = SignalOverChanged().Subscribe([&](tChannel&) { ++refreshed; });
    Forms.OnUpdateSignalOver = [&](tChannel& s) { updated.push_back(s.DataRec.ID); };
    tChannel& socket = Ch(29 * 256 + 1);

    SignalOver(socket, true);   // the option is off
    EXPECT_EQ(opened, 0);
    ConsoleRackSettings().OpenSignalsOverOnOver = true;
    SignalOver(socket, false);
    EXPECT_EQ(opened, 0);
    SignalOver(socket, true);
    EXPECT_EQ(opened, 1);
    IOServices().OverHoldOff = 50;
    SignalOver(socket, true);
    IOServices().OverHoldOff = 0;
    Globals().StartingUp = true;
    SignalOver(socket, true);
    Globals().StartingUp = false;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(refreshed, 5);
    EXPECT_TRUE(updated.empty());

    formOpen = true;
    SignalOver(socket, true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(updated, std::vector<uint16_t>{socket.DataRec.ID});

    // The internal sockets report nothing.
    SignalOver(Ch(27 * 256 + 2), true);
    SignalOver(Ch(77 * 256 + 2), true);
    EXPECT_EQ(refreshed, 6);
}

TEST_F(ConsoleRacksTest, AutomaticMicMixerOnline) {
    tConsole& C = Create();
    std::vector<std::pair<int32_t, bool>> shown;
    Forms.OnShowAMMConnected = [&](int32_t r, bool c) { shown.emplace_back(r, c); };
    Rack(9).Kind = 53;
    Rack(9).StreamCode = 8;
    AddSocketPort(C, 9);
    Rack(9).State = rsPresent;
    ModuleCalls().clear();
    NotifyKPXAMMOnline(C, 9);
    std::vector<uint16_t> online;
    for (const tModuleCall& m : ModuleCalls())
        if (m.Parameter == MarkedOnline) online.push_back(m.ChannelID);
    ASSERT_EQ(online.size(), 8u);
    EXPECT_EQ(online.front(), 37 * 256);
    EXPECT_EQ(shown, (std::vector<std::pair<int32_t, bool>>{{9, true}}));

    Rack(9).Kind = 50;
    NotifyKPXAMMOnline(C, 9);
    EXPECT_EQ(shown.size(), 1u);
}

}  // namespace

}  // namespace zx::test_ConsoleRacksTest
