// The ports list, the racks' grid, the Optocore loops' grids and the surfaces and VIDOD
// status grid, from the links' state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Globals_Formats.h"
#include "foundation/Globals.h"
#include "foundation/SocketMap.h"
#include "links/DualSwitchers.h"
#include "links/KPXCards.h"
#include "links/Optocore.h"
#include "links/LocalIOInterface.h"
#include "settings/DiagnosticsBoards.h"
#include "settings/DiagnosticsPorts.h"
#include "surfaces/SurfaceMessenger.h"
#include "tests/settings/DiagnosticsTestSupport.h"

namespace zx::test_DiagnosticsPortsTest {

namespace {

using diagtest::PutSurface;
using Items = std::vector<std::string>;

// Bits 0/1: side A/B active; bits 4/5: connected.
constexpr uint8_t AActiveBConnected = 0x21, BothIdle = 0x00, AConnectedBActive = 0x12;

TEST(DiagnosticsPortsList, EachLinkFillsTheRowOfItsPort) {
    PutSurface(0, true, 89, 0x0102, 41).DualStatus = AActiveBConnected;
    PutSurface(1, false, 88, 0, 40);
    PutSurface(2, true, 87, 0, 0).DualStatus = BothIdle;
    diagtest::tFakeMessenger& io = diagtest::PutLocalIO(true, 153, 35);
    io.SurfaceIndex = 4;
    io.DualStatus = AConnectedBActive;
    diagtest::tFakeMessenger& sw = diagtest::PutSwitcher(true, 162, 30);
    sw.SurfaceIndex = 5;
    sw.DualStatus = AActiveBConnected;
    DualSwitcher2() = std::make_unique<tDualSwitcher>();
    auto second = std::make_unique<diagtest::tFakeMessenger>(true, 162, 0, 29);
    second->SurfaceIndex = 6;
    DualSwitcher2()->Messenger = std::move(second);
    LocalIOBoard().LinkState1 = 1;

    const tPortsList list = PortsList(false);
    const auto& r = list.Rows;
    const std::string code0 = SurfaceMessengers()[0]->FirmwareVersionString();
    EXPECT_EQ(r[0].Items, (Items{"Sv8 Centre Upper", "89", code0, "act", "con", "41"}));
    EXPECT_TRUE(r[1].Items.empty());   // its port is not open
    EXPECT_EQ(r[2].Items, (Items{"Sv8 Right", "87", SurfaceMessengers()[2]->FirmwareVersionString(), "", "", ""}));
    EXPECT_TRUE(r[3].Items.empty());
    EXPECT_EQ(r[4].Items, (Items{"Sv8 Local IO", "153", io.FirmwareVersionString(), "con", "act", "35"}));
    EXPECT_EQ(r[5].Items, (Items{"Switcher", "162", sw.FirmwareVersionString(), "act", "con", "30"}));
    // The second switcher is not primary: idle sides are errors.
    EXPECT_EQ(r[6].Items, (Items{"CPU Switcher", "162", sw.FirmwareVersionString(), "err", "err", "29"}));
    // The first GPIO/MIDI unit through the local I/O board: its sides in use read "ok".
    EXPECT_EQ(r[7].Items, (Items{"GPIO/MIDI1", "153", io.FirmwareVersionString(), "ok", "ok", ""}));
    EXPECT_TRUE(r[8].Items.empty());
    // 41, 35, 30 and 29; the GPIO/MIDI row does not count.
    ASSERT_TRUE(list.AverageTemperature);
    EXPECT_EQ(*list.AverageTemperature, 33);

    // A console set to a single engine only shows nothing for the idle sides.
    EXPECT_EQ(PortsList(true).Rows[6].Items, (Items{"CPU Switcher", "162", sw.FirmwareVersionString(), "", "", "29"}));
}

// No temperature, no average; a link whose port lies beyond the nine rows is left out.
TEST(DiagnosticsPortsList, NoTemperatureGivesNoAverageAndPortsBeyondTheRowsAreLeftOut) {
    PutSurface(0, true, 89, 0, 0);
    diagtest::PutLocalIO(true, 153, 50).SurfaceIndex = 12;
    const tPortsList list = PortsList(false);
    EXPECT_FALSE(list.AverageTemperature);
    for (size_t i = 1; i < list.Rows.size(); ++i) EXPECT_TRUE(list.Rows[i].Items.empty()) << i;
    EXPECT_EQ(PortsListCaptions[6], std::string("6"));
    EXPECT_EQ(PortsListCaptions[7], std::string(""));
}

// ---- Surfaces grid ----

using Row = std::array<std::string, SurfaceGridColumns>;

TEST(DiagnosticsSurfacesGrid, WithoutTheVIDODListTheGridKeepsItsCreationContent) {
    PutSurface(0, true, 89, 0, 41);
    tSurfaceGridCells g = NewSurfaceGridCells(false);
    const tSurfaceGridCells before = g;
    FillSurfaceGridCells(g, false, 100);
    EXPECT_EQ(g.Cells, before.Cells);
    EXPECT_EQ(g.Cells[0], (Row{"id", "hardware", "fpga", "cpu", "fpga", "cpu", "fpga", "cpu", "fpga", "cpu",
                               "cpu 5v", "n/a", "status"}));
    EXPECT_EQ(g.Cells[1], (Row{"", "Sv8 Centre Upper", "", "n/a", "", "n/a", "", "n/a", "", "n/a", "n/a", "n/a", "n/a"}));
    EXPECT_EQ(g.Cells[4][1], "Sv8 Centre Lower");
    EXPECT_EQ(NewSurfaceGridCells(true).Cells[0][11], "cpu %");
    for (TColor c : g.Colours) EXPECT_EQ(c, DiagWhite);
}

// Surfaces: open, closed normally (a client), closed in error; VIDOD boards: on time, late,
// absent where none belongs.
TEST(DiagnosticsSurfacesGrid, EachSurfaceAndBoardFillsItsRowAndColoursIt) {
    PutSurface(0, true, 89, 0, 45);
    auto client = std::make_unique<tSurfaceClientMessenger>(1, 53001, "10.0.0.21");
    client->NormalClose = true;
    SurfaceMessengers().resize(3);
    SurfaceMessengers()[1] = std::move(client);
    PutSurface(2, false, 86, 0, 0);
    VIDODBoards() = std::make_unique<std::vector<std::unique_ptr<tVIDODBoard>>>(4);
    auto& b = *VIDODBoards();
    b[1] = std::make_unique<tVIDODBoard>(tVIDODBoard{true, false, 1, "10.0.0.51", "v1.2", 5.0f, 47.4f, 30, 990});
    b[2] = std::make_unique<tVIDODBoard>(tVIDODBoard{true, false, 2, "10.0.0.52", "v1.3", 4.9f, 50.0f, 20, 900});
    b[3] = std::make_unique<tVIDODBoard>(tVIDODBoard{false, true, 3, "", "", 0, 0, 0, 0});

    tSurfaceGridCells g = NewSurfaceGridCells(true);
    FillSurfaceGridCells(g, true, 1000);
    EXPECT_EQ(g.Cells[1], (Row{"89", "Sv8 Centre Upper", "", "n/a", SurfaceMessengers()[0]->FirmwareVersionString(),
                               "n/a", "45 \xB0""C", "n/a", "OK", "n/a", "n/a", "n/a", "OK"}));
    EXPECT_EQ(g.Colour(8, 1), DiagGreen);
    EXPECT_EQ(g.Colour(6, 1), UsageColour(45));
    // The client closed normally: "n/a", not an error; its board (location 1) is on time.
    EXPECT_EQ(g.Cells[2], (Row{"", "Sv8 Left", "10.0.0.21", "10.0.0.51", SurfaceMessengers()[1]->FirmwareVersionString(), "v1.2", "", "47 \xB0""C", "n/a", "OK",
                               "5.000000v", "30%", "ERR"}));
    EXPECT_EQ(g.Colour(1, 2), DiagRed);   // the surface's port is not open
    EXPECT_EQ(g.Colour(9, 2), DiagGreen);
    EXPECT_EQ(g.Colour(7, 2), UsageColour(47));
    EXPECT_EQ(g.Colour(10, 2), SupplyVoltageColour(5.0f));
    EXPECT_EQ(g.Colour(11, 2), TemperatureColour(30));
    EXPECT_EQ(g.Cells[2][12], "ERR");
    EXPECT_EQ(g.Colour(12, 2), DiagRed);
    // Closed in error; its board reported 100 quarter frames ago: late, no readings.
    EXPECT_EQ(g.Cells[3], (Row{"86", "Sv2 Right", "", "10.0.0.52", SurfaceMessengers()[2]->FirmwareVersionString(), "v1.3", "", "", "ERR", "...", "", "", "ERR"}));
    EXPECT_EQ(g.Colour(8, 3), DiagRed);
    EXPECT_EQ(g.Colour(9, 3), DiagYellow);
    // No board at location 3 on this console.
    EXPECT_EQ(g.Cells[4][9], "n/a");
    EXPECT_EQ(g.Colour(9, 4), DiagRed);
    EXPECT_EQ(g.Cells[4][12], "ERR");
}

TEST(DiagnosticsSurfacesGrid, WithoutTheExtendedFlagTheCPULoadReadsNA) {
    VIDODBoards() = std::make_unique<std::vector<std::unique_ptr<tVIDODBoard>>>(2);
    (*VIDODBoards())[1] = std::make_unique<tVIDODBoard>(tVIDODBoard{true, false, 1, "", "", 5.0f, 40.0f, 12, 10});
    tSurfaceGridCells g = NewSurfaceGridCells(false);
    FillSurfaceGridCells(g, false, 20);
    EXPECT_EQ(g.Cells[2][11], "n/a");
    EXPECT_EQ(g.Cells[2][9], "OK");
}

// ---- Racks' grid ----

TEST(DiagnosticsIOGrid, EachRackWithChannelsFillsItsRowFromItsRecord) {
    Globals().OptocoreVersion = 221;
    // Rack 3: kind 10 on MADI 3, linked and present; PSU A 5.1 V, PSU B -15 V rail 14.9.
    tRackRec& madi = Rack(3);
    madi.Kind = 10;
    madi.PortCode = 3;
    madi.PortClassByte = 2;
    madi.PortIndexByte = 2;
    madi.StreamCode = 56;
    madi.State = rsLinked | rsPresent;
    IOServices().RackVoltages = std::make_unique<tRackVoltages>();
    IOServices().RackVoltages->UpdateVoltage(2, 2, 0, 5, 51);
    IOServices().RackVoltages->UpdateVoltage(2, 2, 1, -15, 149);
    // Rack 4: an I/O box (kind 8) on loop 2, device 9, whose device runs the console
    // application; its slot words: slot 1 card code 21, slot 2 card code 22, slot 3 0x0203.
    tRackRec& box = Rack(4);
    box.Kind = 8;
    box.PortCode = 200;
    box.PortClassByte = 7;
    box.PortIndexByte = 8;
    box.StreamCode = 64;
    box.SetStatusWord(110, 0x1500);
    box.SetStatusWord(112, 0x1600);
    box.SetStatusWord(114, 0x0203);
    IOServices().OptocoreDevices[1][8].Flags = 0x11;
    // Rack 5 keeps its kind but has no channels; rack 6 is a KPX card rack not linked.
    Rack(5).Kind = 10;
    Rack(5).PortCode = 4;
    tRackRec& kpx = Rack(6);
    kpx.Kind = 51;
    kpx.PortCode = 33;
    kpx.PortClassByte = 5;
    kpx.PortIndexByte = 1;
    kpx.StreamCode = 16;

    using Row = tIOGridRow;
    Row m{"3", "m3", "OK", "56", ""};
    for (int32_t c = IOGridFirstSlot; c < IOGridFirstVolts; ++c) m[size_t(c)] = "Misc";   // kind 10: no cards
    m[21] = "5.1";
    m[28] = "14.9";
    EXPECT_EQ(IOGridRow(3), m);
    const std::optional<Row> b = IOGridRow(4);
    ASSERT_TRUE(b);
    EXPECT_EQ((std::vector<std::string>(b->begin(), b->begin() + 13)),
              (std::vector<std::string>{"4", "2.09", "OK", "64", "", "Line in", "Line out", "515", "0", "0", "0", "", ""}));
    EXPECT_EQ((*b)[13], "");
    EXPECT_EQ((*b)[21], "");   // the port reported no voltages
    EXPECT_FALSE(IOGridRow(5));
    const std::optional<Row> k = IOGridRow(6);
    ASSERT_TRUE(k);
    EXPECT_EQ((*k)[1], "d2");
    EXPECT_EQ((*k)[2], "");
    EXPECT_EQ((*k)[4], "");
    // Linked and online, the KPX card rack's code cell names the card.
    kpx.State = rsLinked | rsPresent;
    IOServices().PortLinkValues[33] = 1;
    KPXCards()[1] = std::make_unique<tKPXCard>();
    KPXCards()[1]->CardName = "Stage B";
    EXPECT_EQ((*IOGridRow(6))[2], "OK");
    EXPECT_EQ((*IOGridRow(6))[4], "Stage B");
}

TEST(DiagnosticsIOGrid, TheIDTextFollowsThePort) {
    const struct {
        uint8_t Port;
        uint16_t Protocol;
        const char* Text;
    } cases[] = {
        {3, 221, "m3"},     {8, 221, "m8"},      {33, 221, "d2"},    {32, 221, "d1"},
        {128, 221, "1.01"}, {151, 221, "1.24"},  {200, 221, "2.09"}, {130, 220, "1.16"},
        {20, 221, ""},      {11, 221, ""},       {0, 221, ""},       {160, 221, ""},
    };
    for (const auto& c : cases) {
        Globals().OptocoreVersion = c.Protocol;
        EXPECT_EQ(RackPortIDText(c.Port), c.Text) << int(c.Port) << " under " << c.Protocol;
    }
}

// ---- Optocore grids ----

TEST(DiagnosticsOptocoreGrid, EachPresentDeviceOfTheLoopFillsTheNextRow) {
    tIOServices& io = IOServices();
    auto& loop = io.OptocoreDevices[0];
    for (size_t j = 0; j < loop.size(); ++j) loop[j].ID = static_cast<uint8_t>(j);
    loop[0] = {0, 0, 50, {0xDD, 0x00, 0x65, 0x00, 'K', 7, 0x14, 0x03}, {}, 0x13};   // loop OK, runs the console
    loop[2].DeviceCode = 65;
    loop[2].Flags = 0x01;                      // no console application: marked
    loop[3].DeviceCode = 49;                   // not present
    loop[5].DeviceCode = 65;
    loop[5].Flags = 0x07;                      // the own device, asleep
    loop[12].DeviceCode = 49;
    loop[12].Flags = 0x09;                     // beyond the marked devices, active
    loop[17].DeviceCode = 49;
    loop[17].Flags = 0x13;
    io.OptocoreOwnID[0] = 5;
    OptocoreState().OptocoreLoopStatus[0][3] = 0x01;   // pair 0
    OptocoreState().OptocoreLoopStatus[0][2] = 0x01;   // pair 8 (devices 16, 17)
    using Rows = std::vector<tOptoGridRow>;
    Globals().OptocoreVersion = 221;
    EXPECT_EQ(OptocoreGridRows(0), (Rows{
                                       {"01", "KPX", "Y", "2.21", "1.01", "K07-0420", "OK", ""},
                                       {"03", "ZX eng!", "", "", "", " 00-0100", "err", ""},
                                       {"06", "ZX eng*", "", "", "", " 00-0100", "OK", "aslp"},
                                       {"13", "ZX rack", "", "", "", " 00-0100", "err", "act"},
                                       {"18", "ZX rack", "Y", "", "", " 00-0100", "OK", ""},
                                   }));
    EXPECT_TRUE(OptocoreGridRows(1).empty());
    // Under the first protocol the racks' IDs from 48 show in hexadecimal and only the first
    // four devices are marked.
    Globals().OptocoreVersion = 220;
    loop[12].ID = 0x30;
    const Rows first = OptocoreGridRows(0);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[1][1], "ZX eng!");
    EXPECT_EQ(first[3][0], "30");
    EXPECT_EQ(first[3][1], "ZX rack");
}

} // namespace

} // namespace zx::test_DiagnosticsPortsTest
