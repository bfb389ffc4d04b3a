// The session report's diagnostics section against lines written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/WireProgram.h"
#include "foundation/ConsoleMap.h"
#include "foundation/EngineServices.h"
#include "foundation/Globals.h"
#include "foundation/SocketMap.h"
#include "foundation/IOServices.h"
#include "links/DualSwitchers.h"
#include "links/EngineReceive.h"
#include "links/KPXCards.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "links/NetMessages.h"
#include "settings/Options.h"
#include "settings/DiagnosticsReport.h"
#include "settings/SessionReport.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/NetConsolesSupport.h"
#include "tests/TestConsole.h"

namespace zx::test_SessionReportDiagnosticsTest {

namespace {

// Fills the global device, engine, I/O and network state, has BuildSessionReport turn it into
// text, and compares the diagnostics lines with literal strings. Link makes the messengers that
// tLinks hangs on those globals, DiagnosticsLines keeps the report's lines from the diagnostics
// heading on, and Block cuts one headed part out of them. The state has to be in place before
// DiagnosticsLines is called, since the text is built during that call. Tabs, trailing spaces and
// closing empty lines are part of the expected strings, so a change of column or spacing fails a
// test.
std::unique_ptr<tSurfaceMessenger> Link(int32_t Index, uint16_t ID, uint16_t Version, uint16_t Temperature,
                                        uint8_t Dual) {
    auto m = std::make_unique<tSurfaceServerMessenger>(Index, 0, "127.0.0.1");
    m->AYTCount = AYTCredit;
    m->fHardwareID = ID;
    m->fFirmwareVersion = Version;
    m->fTemperature = Temperature;
    m->DualStatus = Dual;
    return m;
}

// The report's lines from the diagnostics heading on.
std::vector<std::string> DiagnosticsLines(bool Included) {
    tSessionReportIncludes includes;
    includes.Diagnostics = Included;
    // The time is fixed, so the result does not depend on the clock.
    const tSessionReport report = BuildSessionReport(includes, TLocalTime{2026, 12, 19, 21, 0, 0, 0});
    std::vector<std::string> lines;
    bool found = false;
    for (const tReportLine& l : report.Lines) {
        // found stays set once the heading has been met, so the lines after it are kept whatever
        // they say. Without the section nothing matches and the result is empty.
        found = found || l.Text() == "Diagnostics";
        if (found) lines.push_back(l.Text());
    }
    return lines;
}

// Puts a set of links and readings into the globals for as long as the object lives. The
// destructor drops the messengers, both switchers and the engine host again, so a test keeps the
// object alive until its last report has been built.
struct tLinks {
    tLinks() {
        ConsoleIdentity().ComputerType = "PC-7";
        DualSwitcher1() = std::make_unique<tDualSwitcher>();
        // One row per supply, A then B, in tenths of a volt and in the order 12V, 5V, 3.3V. The
        // report prints 5V first, so 50 and 51 become "5V 5.0 5.1" and 120 and 119 become "+12V
        // 12.0 11.9".
        DualSwitcher1()->Voltages = {{{120, 50, 33}, {119, 51, 0}}};
        DualSwitcher2() = std::make_unique<tDualSwitcher>();
        // Version 0x0203 is printed by its two bytes as 2.3, while a small version such as 12 or 5
        // is printed as it stands. The temperature 0 leaves its column blank.
        DualSwitcher2()->Messenger = Link(6, 162, 0x0203, 0, 0x20);
        tLocalIOBoard& board = LocalIOBoard();
        // The first three readings are tenths, 151 giving 15.1, but the last is whole volts: 47 is
        // printed as 47. The -15V reading is stored and printed without a sign.
        board.SupplyReadings[0] = {70, 151, 149, 47};
        board.Messenger = Link(0, 144, 5, 38, 0x10);
        board.LinkState1 = 1;
        // Slot 1 stays null, and the expected list has no line for it: a surface port without a
        // messenger is left out.
        SurfaceMessengers().resize(3);
        SurfaceMessengers()[0] = Link(0, 27, 12, 0, 0x20);
        SurfaceMessengers()[2] = Link(2, 128, 0, 35, 0x03);
        tKestrinHost& host = MakeEngineHost();
        host.HostVersion = 7;
        host.HostIPAddress = {10, 0, 0, 5};
        host.HostTemperature = 41;
        EngineState().EngineType = 5;
        tEngineReceiveState& e = EngineReceiveState();
        e.Temperatures = {0, 50, 51, 52, 53, 54};
        // Each byte is read by its hex digits, from the low end: 15 is the day, 03 the month, then
        // 20 and 24 make the year 2024. Entries 0 and 1 show up in the SHARC row and entry 6 in
        // the FPGA row.
        e.CodeWords[0] = 0x24200315;   // 15/03/2024
        e.CodeWords[1] = 0x19201201;   // 01/12/2019
        e.CodeWords[6] = 0x19201201;
        e.SequenceErrorCount = 3;
    }
    ~tLinks() {
        SurfaceMessengers().clear();
        LocalIOBoard().Messenger.reset();
        DualSwitcher1().reset();
        DualSwitcher2().reset();
        FreeEngineHost();
    }
};

// The lines of the block headed Heading, up to and with its closing empty line (the heading's
// own two lines included); empty when there is no such block.
std::vector<std::string> Block(const std::vector<std::string>& Lines, const std::string& Heading) {
    auto at = std::find(Lines.begin(), Lines.end(), Heading);
    if (at == Lines.end()) return {};
    // Steps over the heading and the two empty lines under it; otherwise the first of those would
    // be taken for the end of the block.
    auto end = at + 3;
    // A block may hold one empty line of its own before its end (the I/O devices' KPX part).
    while (end != Lines.end() && !end->empty()) ++end;
    // end is on the first empty line here, so the scan moves past it and on to the next one.
    // Without cards that is the very next line, and the block then closes with two empty lines.
    if (Heading.rfind("I/O Devices", 0) == 0 && end != Lines.end())
        for (++end; end != Lines.end() && !end->empty(); ++end) {}
    return std::vector<std::string>(at, end == Lines.end() ? end : end + 1);
}

// Compares the whole section at once, so an extra, missing or moved line fails as well as a wrong
// value. With the flag off not even the heading may appear.
TEST(SessionReportDiagnosticsTest, TheSectionReadsAsWrittenOutByHand) {
    tLinks links;
    EXPECT_TRUE(DiagnosticsLines(false).empty());
    // The literals are split after \xB0, the degree sign in Windows-1252, because a hex escape
    // takes every hex digit that follows it and would swallow the C.
    const std::vector<std::string> expected = {
        "Diagnostics", "", "",
        "Computer type: PC-7", "",
        "PSU\tA\tB    ", "", "",
        "5V\t5.0\t5.1", "+12V\t12.0\t11.9", "3.3V\t3.3\t0.0", "",
        "Local I/O", "7V\t7.0", "+15V\t15.1", "-15V\t14.9", "48V\t47", "",
        "Surface Ports\tID\tcode\ttemp\tstatus", "", "",
        "Fader Pod\t27\t12\t\tB connected, ",
        "TC\t\t128\t\t35\xB0" "C\tA active, B active, ",
        "Local IO\t144\t5\t38\xB0" "C\tA connected, ",
        "GPIO/MIDI1\t144\t5\t38\xB0" "C\tA connected, ",
        "CPU Switcher\t162\t2.3\t\terr, ok ",
        "",
        "Engine Environment", "", "",
        "version 7  Engine IP address 10.0.0.5",
        "Host Temperature 41\xB0" "C, FPGAs 50\xB0" "C, 51\xB0" "C, 53\xB0" "C, 53\xB0" "C, 54\xB0" "C, ",
        "",
        "Engine Code\t1\t2\t3\t", "", "",
        "SHARC \t\t15/03/2024\t\t01/12/2019",
        "FPGA  \t\t01/12/2019\t\t",
        "",
        "Meter Count 0",
        "Engine stopped, 3 errors",
        "",
        "I/O Devices\tdevice\tport\tcode\t", "", "",
        "",
        "",
    };
    EXPECT_EQ(DiagnosticsLines(true), expected);
}

// No tLinks is made here, so the section is built from the default globals: the missing host gets
// a line of its own and the temperatures are still listed, as zeros. With engine type 0 the code
// table has five columns, against three for type 5 in the test above.
TEST(SessionReportDiagnosticsTest, WithoutAHostLinkTheEngineInterfaceIsNotFound) {
    const std::vector<std::string> lines = DiagnosticsLines(true);
    // No computer type: the section goes straight to the supplies.
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], "PSU\tA\tB    ");
    const auto at = std::find(lines.begin(), lines.end(), "Engine Interface not found");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), "Host Temperature 0\xB0" "C, FPGAs 0\xB0" "C, 0\xB0" "C, 0\xB0" "C, 0\xB0" "C, 0\xB0" "C, ");
    // Engine kind 0: a column per FPGA.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Engine Code\t1\t2\t3\t4\t5\t"), lines.end());
}

// The loop flags decide which device tables are listed and how they are headed: a loop number
// appears in the heading only when both loops are in use. With OptocoreLoop off the two loop flags
// have no effect.
TEST(SessionReportDiagnosticsTest, OptocoreLoopsAreReportedAsTheLoopsInUseSay) {
    tIOServices& io = IOServices();
    auto& loop1 = io.OptocoreDevices[0];
    // The report numbers devices from 1, so index 5 is printed as "06".
    loop1[5].DeviceCode = 50;
    loop1[5].Flags = 0x01;
    auto& loop2 = io.OptocoreDevices[1];
    loop2[0].DeviceCode = 65;
    loop2[0].Flags = 0x05;   // present, standby
    loop2[2].DeviceCode = 49;
    loop2[2].Flags = 0x01;
    // 0xDD is 221 and prints as version 2.21, 0x65 is 101 and prints as 1.01. The serial number
    // takes the letter, 7 as 07, then the last byte plus one and the byte before it: 3 and 20 give
    // 0420. All zero bytes therefore read " 00-0100", with the version left blank.
    loop2[2].IdentityBytes = {0xDD, 0x00, 0x65, 0x00, 'K', 7, 0x14, 0x03};
    loop2[3].DeviceCode = 48;   // not present
    const struct {
        const char* Name;
        bool Optocore, Loop1, Loop2;
        std::vector<std::string> Tail;   // from the first Optocore heading on
    } cases[] = {
        {"no Optocore", false, true, true, {}},
        {"the second loop alone", true, false, true,
         {"Optocore Loop\th/w, f/w version\tserial number\tstatus\t", "", "", "01: ZX eng    \t\t 00-0100\tasleep",
          "03: ZX rack   \t2.21, 1.01\tK07-0420\tactive", ""}},
        {"the first loop alone", true, true, false,
         {"Optocore Loop\th/w, f/w version\tserial number\tstatus\t", "", "", "06: KPX       \t\t 00-0100\tactive", ""}},
        {"both loops", true, true, true,
         {"Optocore Loop 1\th/w, f/w version\tserial number\tstatus\t", "", "", "06: KPX       \t\t 00-0100\tactive", "",
          "Optocore Loop 2\th/w, f/w version\tserial number\tstatus\t", "", "", "01: ZX eng    \t\t 00-0100\tasleep",
          "03: ZX rack   \t2.21, 1.01\tK07-0420\tactive", ""}},
    };
    for (const auto& c : cases) {
        io.OptocoreLoop = c.Optocore;
        io.OptocoreUsesLoop1 = c.Loop1;
        io.OptocoreUsesLoop2 = c.Loop2;
        const std::vector<std::string> lines = DiagnosticsLines(true);
        // The tail runs to the end of the report, so it also shows that nothing follows the
        // Optocore part. When no heading is found, first is the end and the tail is empty.
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.rfind("Optocore Loop", 0) == 0; });
        EXPECT_EQ(std::vector<std::string>(first, lines.end()), c.Tail) << c.Name;
    }
}

TEST(SessionReportDiagnosticsTest, TheIODevicesListTheRacksOnAPortAndTheKPXCards) {
    auto console = testsupport::NewConsole(testsupport::ConsoleRecOf({}));
    // The global holds a plain pointer while console keeps the ownership, so the global is set
    // back to null before console goes out of scope.
    ConsoleMapGlobals().Console = console.get();
    ASSERT_NE(console->FindGroup(31), nullptr);
    // Group 31 belongs to rack 3: a rack's input group is its number plus 28. Its name follows the
    // number in the report's line, as "3:Stage".
    console->FindGroup(31)->Name = "Stage";
    // Each row changes what decides on a line: the port picks the interface, 1 being MADI 1 and 32
    // KPX 1, and a zero port or zero channel count drops the rack altogether.
    const struct {
        int32_t Number;
        uint8_t Kind, Port, Channels, State;
    } racks[] = {
        {3, 2, 1, 56, rsLinked | rsPresent},   // linked and present: OK
        {7, 1, 2, 32, rsLinked},               // linked, not present: link lost
        {9, 2, 0, 56, rsLinked | rsPresent},   // no port: not listed
        {10, 2, 3, 0, rsLinked | rsPresent},   // no channels: not listed
        {12, 20, 32, 64, 0},                   // never linked: no state
    };
    for (int32_t r = 1; r < RackCount; ++r) Rack(r) = tRackRec{};   // the table's default racks
    for (const auto& r : racks) {
        tRackRec& rack = Rack(r.Number);
        rack.Kind = r.Kind;
        rack.PortCode = r.Port;
        rack.StreamCode = r.Channels;
        rack.State = r.State;
    }
    const std::vector<std::string> racksOnly = {
        "I/O Devices\tdevice\tport\tcode\t", "", "",
        "3:Stage  \tZX Rack\tMADI 1, 56ch\tOK, \t",
        "7:\t\tCorvRack\tMADI 2, 32ch\t\t\t\t",
        "12:\t\tBrannoc\tKPX 1, 64ch\t\t\t\t",
        "", "",
    };
    EXPECT_EQ(Block(DiagnosticsLines(true), "I/O Devices\tdevice\tport\tcode\t"), racksOnly);

    // A card of type 31 (rack kind 51) and an empty second slot.
    KPXCards()[0] = std::make_unique<tKPXCard>();
    KPXCards()[0]->CardType = 31;
    KPXCards()[0]->VersionText = "2.1.4";
    KPXCards()[0]->SampleRates = {44100, 96000};
    KPXCards()[0]->RateIndex = 1;
    KPXCards()[1] = std::make_unique<tKPXCard>();
    KPXCards()[1]->PortIndex = 1;
    std::vector<std::string> withCards = racksOnly;
    // The cards belong between the block's two closing empty lines, so the last one is taken off
    // and put back after them.
    withCards.pop_back();
    withCards.push_back("KPX 1: DANTE  (v0 2.1.4), 0\xB0" "C, 96kHz");
    withCards.push_back("KPX 2: ");
    withCards.push_back("");
    EXPECT_EQ(Block(DiagnosticsLines(true), "I/O Devices\tdevice\tport\tcode\t"), withCards);
    ConsoleMapGlobals().Console = nullptr;
}

// Bit 0x02 adds "loop OK" and bit 0x04 turns "active" into "asleep", independently of each other:
// 0x07 gives both. The unnumbered heading relies on the second loop being out of use.
TEST(SessionReportDiagnosticsTest, AnOptocoreDeviceHearingBothLoopDirectionsIsLoopOK) {
    tIOServices& io = IOServices();
    io.OptocoreLoop = true;
    io.OptocoreUsesLoop1 = true;
    const struct {
        uint8_t Flags;
        const char* Line;
    } cases[] = {
        {0x01, "01: KPX       \t\t 00-0100\tactive"},
        {0x03, "01: KPX       \t\t 00-0100\tloop OK, active"},
        {0x07, "01: KPX       \t\t 00-0100\tloop OK, asleep"},
        {0x05, "01: KPX       \t\t 00-0100\tasleep"},
    };
    for (const auto& c : cases) {
        io.OptocoreDevices[0][0].DeviceCode = 50;
        io.OptocoreDevices[0][0].Flags = c.Flags;
        const std::vector<std::string> expected = {"Optocore Loop\th/w, f/w version\tserial number\tstatus\t", "", "",
                                                   c.Line, ""};
        // The cast makes a failure print the flags as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(Block(DiagnosticsLines(true), expected[0]), expected) << int(c.Flags);
    }
}

TEST(SessionReportDiagnosticsTest, TheConsoleNetworkBlockShowsThisConsoleAndEachPeer) {
    Globals().ConsoleLongName = "Solvane5";
    ConsoleIdentity().SerialNumber = "S-100";
    tNetState& net = NetState();
    net.PeerList = std::make_unique<tNetPeerList>();
    // Adds one peer with the given number of queued messages. Peers are listed in the order they
    // are added.
    auto peer = [&](const char* Name, const char* Type, bool Connected, bool Mirrored, uint8_t Master, size_t Queued) {
        auto p = std::make_unique<tNetPeer>();
        p->Name = Name;
        p->Description = Type;
        p->Connected = Connected;
        p->MirroredByPeer = Mirrored;
        p->AudioMaster = Master;
        p->Queue = std::make_unique<std::deque<pNetMessage>>();
        for (size_t i = 0; i < Queued; ++i) p->Queue->push_back(NewNetMessage(0, 4));
        net.PeerList->Peers.push_back(std::move(p));
    };
    peer("Console B", "Solvane8", true, false, 1, 8);   // 8 of 1024: fill 2
    peer("Remote 1", "Remote", true, true, 0, 0);
    // A fill of 255 is the top of the scale and prints as 100.00%, so a fill of 2 is 2/255, or
    // 0.78%. The queue is reported although this peer is not connected.
    peer("Spare", "Solvane5", false, false, 0, 1020);   // fill 255
    // A null Self stands for no block at all. In the other rows Mirrored replaces Connected when
    // both are set, and an offline console is called remote and never shown as master.
    const struct {
        const char* Name;
        bool Enabled, Connected, Mirrored, Master;
        uint8_t Offline;
        const char* Self;
    } cases[] = {
        {"network disabled", false, true, false, true, 0, nullptr},
        {"connected master", true, true, false, true, 0, "\tSolvane5 (S-100), Connected, Master"},
        {"mirrored standby", true, true, true, false, 0, "\tSolvane5 (S-100), Mirrored"},
        {"an offline remote is no master", true, false, false, true, 1, "\tSolvane5 remote (S-100)"},
    };
    for (const auto& c : cases) {
        OptionValues().Network = c.Enabled;
        net.NetConnected = c.Connected;
        net.NetMirrored = c.Mirrored;
        IOServices().AudioMaster = c.Master;
        IOServices().OfflineMode = c.Offline;
        std::vector<std::string> expected;
        if (c.Self)
            expected = {"Console Network", "", "", "this console", c.Self, "connections",
                        "\tConsole B (Solvane8), Connected, Master, TxQ 0.78% full",
                        "\tRemote 1 (Remote), Mirrored",
                        "\tSpare (Solvane5), TxQ 100.00% full", ""};
        EXPECT_EQ(Block(DiagnosticsLines(true), "Console Network"), expected) << c.Name;
    }
}

// Runs two consoles over a real connection, so the addresses and the receive queue come from the
// network code instead of being set by hand.
TEST(SessionReportDiagnosticsTest, TwoNetworkedConsolesShowTheirAddressesAndTheReceiveQueue) {
    WireProgram();
    OptionValues().Network = true;
    Globals().ConsoleLongName = "Solvane5";
    testsupport::tNetConsoles consoles;
    ASSERT_TRUE(consoles.Connect());
    const auto networkOfA = [&] { return consoles.On(consoles.A, [] { return Block(DiagnosticsLines(true), "Console Network"); }); };
    EXPECT_EQ(networkOfA(), (std::vector<std::string>{"Console Network", "", "", "this console",
                                                      "\tSolvane5 ()  [127.0.0.1], Connected", "connections",
                                                      "\tConsole B ()  [127.0.0.1], Connected", ""}));
    // B says 32 times that it is the audio master; while A has not acted on them they fill
    // 32 of its 4096 inbox places (2 of 256).
    consoles.On(consoles.B, [] {
        for (int i = 0; i < 32; ++i) NetSendAudioMasterStatus(1);
    });
    // The deadline ends the wait after ten seconds, so messages that never arrive fail the
    // comparison below instead of hanging the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (consoles.On(consoles.A, [] { return NetReceiveQueueFill(); }) < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(networkOfA()[4], "\tSolvane5 ()  [127.0.0.1], Connected, RxQ 0.78% full");
    ASSERT_TRUE(testsupport::tNetConsoles::Wait([&] { return consoles.A.PeerList->Peers[0]->AudioMaster == 1; }));
    EXPECT_EQ(networkOfA()[6], "\tConsole B ()  [127.0.0.1], Connected, Master");
}

}  // namespace

} // namespace zx::test_SessionReportDiagnosticsTest
