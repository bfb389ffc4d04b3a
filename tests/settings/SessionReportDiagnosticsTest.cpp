// The session report's diagnostics section against lines written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/EngineServices.h"
#include "foundation/IOServices.h"
#include "links/DualSwitchers.h"
#include "links/EngineReceive.h"
#include "links/KestrinHost.h"
#include "links/LocalIOInterface.h"
#include "settings/DiagnosticsReport.h"
#include "settings/SessionReport.h"
#include "surfaces/SurfaceMessenger.h"

namespace zx::test_SessionReportDiagnosticsTest {

namespace {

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
    const tSessionReport report = BuildSessionReport(includes, TLocalTime{2026, 12, 19, 21, 0, 0, 0});
    std::vector<std::string> lines;
    bool found = false;
    for (const tReportLine& l : report.Lines) {
        found = found || l.Text() == "Diagnostics";
        if (found) lines.push_back(l.Text());
    }
    return lines;
}

struct tLinks {
    tLinks() {
        ConsoleIdentity().ComputerType = "PC-7";
        DualSwitcher1() = std::make_unique<tDualSwitcher>();
        DualSwitcher1()->Voltages = {{{120, 50, 33}, {119, 51, 0}}};
        DualSwitcher2() = std::make_unique<tDualSwitcher>();
        DualSwitcher2()->Messenger = Link(6, 162, 0x0203, 0, 0x20);
        tLocalIOBoard& board = LocalIOBoard();
        board.SupplyReadings[0] = {70, 151, 149, 47};
        board.Messenger = Link(0, 144, 5, 38, 0x10);
        board.LinkState1 = 1;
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

} // namespace

TEST(SessionReportDiagnosticsTest, TheSectionReadsAsWrittenOutByHand) {
    tLinks links;
    EXPECT_TRUE(DiagnosticsLines(false).empty());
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
    };
    EXPECT_EQ(DiagnosticsLines(true), expected);
}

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

TEST(SessionReportDiagnosticsTest, OptocoreLoopsAreReportedAsTheLoopsInUseSay) {
    tIOServices& io = IOServices();
    auto& loop1 = io.OptocoreDevices[0];
    loop1[5].DeviceCode = 50;
    loop1[5].Flags = 0x01;
    auto& loop2 = io.OptocoreDevices[1];
    loop2[0].DeviceCode = 65;
    loop2[0].Flags = 0x05;   // present, standby
    loop2[2].DeviceCode = 49;
    loop2[2].Flags = 0x01;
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
        const auto first = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.rfind("Optocore Loop", 0) == 0; });
        EXPECT_EQ(std::vector<std::string>(first, lines.end()), c.Tail) << c.Name;
    }
}

} // namespace zx::test_SessionReportDiagnosticsTest
