// The converter's steps for the destination's audio interfaces and displays: local sockets
// with their routes and socket group entries, the local rack record, rack records, sync
// sources, insert sends, the extensions, surface sections, LCD colours and floating meters,
// against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "foundation/Banks.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_Ports.h"
#include "foundation/SocketMap.h"
#include "foundation/SessionState.h"
#include "session/MainUnit_Convert.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestHex.h"
#include "tests/session/ConvertTestSupport.h"
#include "tests/upward/MacroCallsDouble.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_MainUnitLocalIOTest {

using namespace zx;
using namespace zx::converttest;

namespace {

class ConvertHardwareSteps : public ConvertFixture {
protected:
    // The console's local sockets of the port made anew: Count sockets with the model's
    // default names, filed in blocks of eight under "Block 1", "Block 2", ... in the list.
    tGroup& LocalSockets(uint8_t Port, int32_t Count, uint8_t Model) {
        tGroup* g = C().FindGroup(Port);
        if (!g) {
            C().Add(std::make_unique<tGroup>(&C(), "", std::vector<uint16_t>{}, 0, Port));
            g = C().FindGroup(Port);
        }
        while (g->Count() > 0) g->FreeItem(g->Items(0));
        tSocketGroupList& L = Port == LocalInputPort ? InputSocketGroups() : OutputSocketGroups();
        L.Clear();
        L.Add("Other", 0x1B00);
        for (int32_t i = 0; i < Count; ++i) {
            const uint16_t id = static_cast<uint16_t>(Port * 256 + i);
            if (i % 8 == 0) L.Add("Block " + std::to_string(i / 8 + 1), id);
            auto ch = std::make_unique<tChannel>(g, 1, 0, id);
            ch->DataRec.Title = LocalSocketName(Port, i / 8 + 1, i % 8 + 1, Model);
            ch->DataRec.SocketGroupIndex = 1 + i / 8;
            g->Add(std::move(ch));
        }
        return *g;
    }
    static std::vector<std::string> Names(const tSocketGroupList& L) {
        std::vector<std::string> v;
        for (const auto& e : L.Entries()) v.push_back(e.Text + "@" + std::to_string(e.Object));
        return v;
    }
    static std::vector<std::string> Titles(const tGroup& G) {
        std::vector<std::string> v;
        for (const tChannel* ch : G) v.push_back(ch->DataRec.Title.str());
        return v;
    }
    static std::string Slots(int32_t nRack) { return converttest::RackSlotCodes(nRack); }
    static float Bits(uint32_t Route) { return std::bit_cast<float>(Route); }
};

// A ZX7 session (24 local inputs) to a ZX9 (12): sockets 12..23 go with their routes and
// with the entries that name them.
TEST_F(ConvertHardwareSteps, FewerLocalSocketsLoseTheirRoutesAndEntries) {
    BuildModelConsole(14, false);
    Destination(16);
    tGroup& inputs = LocalSockets(LocalInputPort, 24, 14);
    LocalSockets(LocalOutputPort, 24, 14);
    tController* route = Ch(256)->FindController(1, 0, 0);
    ASSERT_NE(route, nullptr);
    route->SetOutputValue(true, true, Bits(0x1C140000));   // local input 20
    tController* kept = Ch(257)->FindController(1, 0, 0);
    kept->SetOutputValue(true, true, Bits(0x1C030000));    // local input 3

    ConvertLocalIO();

    EXPECT_EQ(inputs.Count(), 12);
    EXPECT_EQ(std::bit_cast<uint32_t>(route->OutputValue), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(kept->OutputValue), 0x1C030000u);
    // The third block's entry named socket 16; socket 8's entry became the destination's.
    EXPECT_EQ(Names(InputSocketGroups()),
              (std::vector<std::string>{"Other@6912", "Local mic@7168", "Local aes@7176"}));
    EXPECT_EQ(Names(OutputSocketGroups()),
              (std::vector<std::string>{"Other@6912", "Local line@19968", "Local aes@19976"}));
    EXPECT_EQ(C().FindGroup(LocalOutputPort)->Count(), 12);
    // Default names follow the destination: "0:Mic/Lin 1" becomes "0:Mic 1", socket 9 "0:AES in 1".
    EXPECT_EQ(Titles(inputs)[0], "0:Mic 1");
    EXPECT_EQ(Titles(inputs)[8], "0:AES in 1");
}

// A ZX9 session (12 local inputs) to a ZX7 (24): "Local 17-24" goes in after the second
// block's entry before socket 16 is made.
TEST_F(ConvertHardwareSteps, MoreLocalSocketsGetTheirEntryAndTheDestinationsNames) {
    BuildModelConsole(16, false);
    Destination(14);
    tGroup& inputs = LocalSockets(LocalInputPort, 12, 16);
    inputs.Items(2)->DataRec.Title = "Lectern";
    LocalSockets(LocalOutputPort, 12, 16);

    ConvertLocalIO();

    ASSERT_EQ(inputs.Count(), 24);
    for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(inputs.Items(i)->DataRec.ID, 7168 + i);
    EXPECT_EQ(Names(InputSocketGroups()), (std::vector<std::string>{"Other@6912", "Local 1-8@7168",
                                                                     "Local 9-16@7176", "Local 17-24@7184"}));
    EXPECT_EQ(Names(OutputSocketGroups()), (std::vector<std::string>{"Other@6912", "Local 1-8@19968",
                                                                      "Local 9-16@19976", "Local 17-24@19984"}));
    const std::vector<std::string> t = Titles(inputs);
    EXPECT_EQ(t[0], "0:Mic/Lin 1");
    EXPECT_EQ(t[2], "Lectern");       // the user's name stays
    EXPECT_EQ(t[8], "0:Mic/Lin 9");   // "0:AES in 1" was the ZX9's default
    EXPECT_NE(inputs.Items(20)->Count(), 0);   // new sockets have their modules
}

// The local rack record's card slots by destination.
TEST_F(ConvertHardwareSteps, TheLocalRackRecordTakesTheDestinationsCards) {
    const struct {
        uint8_t Dest;
        const char* Slots;   // input slots 0..7, output slots 0..7
    } cases[] = {
        {14, "18 02 04 02 04 02 04 00 01 03 01 03 01 03 00 ee"},
        {26, "18 02 04 02 04 02 04 00 01 03 01 03 01 03 00 ee"},
        {18, "10 16 16 04 00 00 00 00 01 03 00 00 00 00 00 ee"},
        {16, "10 16 04 00 00 00 00 00 01 03 00 00 00 00 00 ee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Dest));
        BuildModelConsole(21, false);
        Destination(c.Dest);
        auto b = Rack(0).ToBytes();
        for (size_t k = 0; k < 16; ++k) b[2 + 6 * k] = 0xEE;
        Rack(0) = tRackRec::FromBytes(b.data());
        ConvertLocalIO();
        EXPECT_EQ(Slots(0), c.Slots);
        FreeConsole();
    }
}

TEST_F(ConvertHardwareSteps, RackRecordsFollowTheDestination) {
    BuildModelConsole(14, false);
    auto setRack = [](int32_t r, uint8_t Kind, uint8_t Port, uint8_t Class, uint8_t Index) {
        Rack(r).Kind = Kind;
        Rack(r).PortCode = Port;
        Rack(r).PortClassByte = Class;
        Rack(r).PortIndexByte = Index;
    };
    // Two KPX Waves racks to a ZX7: the first turns back into a Waves rack, the second stays.
    Destination(14);
    setRack(3, 45, 32, 5, 0);
    setRack(5, 45, 33, 5, 1);
    setRack(7, 8, 4, 2, 1);
    setRack(8, 29, 15, 3, 1);
    ConvertRacks();
    EXPECT_EQ(Rack(3).Kind, 28);
    EXPECT_EQ(Rack(3).PortCode, 15);
    EXPECT_EQ(Rack(3).PortClassByte, 3);
    EXPECT_EQ(Rack(5).Kind, 45);
    EXPECT_EQ(Rack(5).PortCode, 0);
    EXPECT_EQ(Rack(7).PortCode, 0);   // other kinds lose byte 1
    EXPECT_EQ(Rack(8).PortCode, 15);  // kinds 28 and 29 keep it
    EXPECT_EQ(Rack(7).PortIndexByte, 1);

    // To a ZX12 a Waves rack becomes a KPX Waves rack off its port; to a ZX11 index 1 becomes 2.
    Destination(22);
    ConvertRacks();
    EXPECT_EQ(Rack(3).Kind, 45);
    EXPECT_EQ(Rack(3).PortCode, 0);
    EXPECT_EQ(Rack(3).PortClassByte, 0);
    EXPECT_EQ(Rack(3).PortIndexByte, 0);
    Destination(18);
    ConvertRacks();
    EXPECT_EQ(Rack(7).PortIndexByte, 2);
    EXPECT_TRUE(RackTableHasWaves());   // rack 3 back to Waves
}

TEST_F(ConvertHardwareSteps, AUSBRackEndsWithTheSocketsOfTheDestinationsRate) {
    const struct {
        uint8_t Dest;
        float Rate;
        int32_t Sockets;
        const char* Slots;
    } cases[] = {
        {22, 96000.0f, 24, "00 00 00"},
        {22, 48000.0f, 48, "27 27 27"},
        {27, 48000.0f, 32, "27 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Dest) + " " + std::to_string(c.Rate));
        BuildModelConsole(14, false);
        Destination(c.Dest);
        ConsoleMapGlobals().ConsoleRec.SampleFrequency = c.Rate;
        tRackRec& r = Rack(4);
        r.Kind = 39;
        r.StreamCode = 48;
        for (int32_t k = 4; k <= 6; ++k) r.InputCards[size_t(k - 1)].CardType = r.OutputCards[size_t(k - 1)].CardType = 39;
        AddSocketPort(C(), 4);
        // A rack that had fewer sockets than the 48 of the lower rate.
        for (uint8_t port : {InputPortOfRack(4), OutputPortOfRack(4)}) {
            tGroup* g = C().FindGroup(port);
            ASSERT_NE(g, nullptr);
            while (g->Count() > 40) g->FreeItem(g->Items(g->Count() - 1));
        }
        ConvertRacks();
        for (uint8_t port : {InputPortOfRack(4), OutputPortOfRack(4)}) {
            const tGroup* g = C().FindGroup(port);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->Count(), c.Sockets) << int(port);
        }
        const auto b = Rack(4).ToBytes();
        EXPECT_EQ(ToHex(std::vector<uint8_t>{b[2 + 6 * 4], b[2 + 6 * 5], b[2 + 6 * 6]}), c.Slots);
        FreeConsole();
    }
}

TEST_F(ConvertHardwareSteps, SyncSourcesFollowTheDestinationsFamily) {
    const struct {
        uint8_t Source, Dest;
        uint16_t Primary, Backup, NewPrimary, NewBackup;
    } cases[] = {
        {14, 23, 3, 256, 13, 256},   // ZX to Solvane; 256 and above kept
        {14, 23, 5, 20, 0, 20},      // a code the table does not list
        {23, 26, 3, 12, 3, 12},      // two Solvane models: unchanged
        {23, 16, 12, 33, 1, 17},     // Solvane to ZX
        {23, 16, 40, 2, 40, 0},      // beyond the table: kept
        {16, 17, 3, 4, 3, 4},
    };
    for (const auto& c : cases) {
        Session().ConsoleType = c.Source;
        Destination(c.Dest);
        tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
        o.PrimarySyncSource = c.Primary;
        o.BackupSyncSource = c.Backup;
        ConvertSyncSources();
        EXPECT_EQ(o.PrimarySyncSource, c.NewPrimary) << int(c.Source) << " " << int(c.Dest) << " " << c.Primary;
        EXPECT_EQ(o.BackupSyncSource, c.NewBackup) << int(c.Source) << " " << int(c.Dest) << " " << c.Backup;
    }
}

TEST(ConvertInsertSendRules, InsertSendValuesTakeTheFamilysSocketType) {
    const struct {
        uint32_t Value;
        uint8_t Dest;
        uint32_t Expected;
    } cases[] = {
        {0x05001207, 14, 0x05001209},   // family A
        {0x05001208, 14, 0x05001208},   // socket type 8: not an insert send
        {0x05001209, 16, 0x05001207},
        {0x10000009, 22, 0x10000007},   // type byte 16
        {0x08000007, 14, 0x08000007},   // type byte 8: not an insert send
        {0x00000007, 14, 0x00000007},
        {0x07ABCD07, 27, 0x07ABCD09},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(SetInsertSendType(static_cast<int32_t>(c.Value), c.Dest)), c.Expected)
            << std::hex << c.Value << " " << std::dec << int(c.Dest);
}

TEST_F(ConvertHardwareSteps, InsertSendsOfChannelsAndSnapshotsChangeFamily) {
    BuildModelConsole(16, false);
    Destination(14);
    tGroup* geqs = C().FindGroup(ctGraphicEQs);
    ASSERT_NE(geqs, nullptr);
    ASSERT_GT(geqs->Count(), 0);
    tChannel& ch = *geqs->Items(0);
    tModule& first = *ch.Items(0);
    tController* band0 = first.FindController(0, 0);
    tController* band1 = first.FindController(1, 0);
    ASSERT_NE(band0, nullptr);
    band0->SetOutputValue(true, true, Bits(0x05000007));
    // Only effects channels have their second band converted.
    if (band1) band1->SetOutputValue(true, true, Bits(0x01000007));
    SnapshotList().Add(tConsoleSnapshot::Create(&SnapshotList(), nullptr, 0, false, true, true, false));

    ConvertInsertSends();

    EXPECT_EQ(std::bit_cast<uint32_t>(band0->OutputValue), 0x05000009u);
    if (band1) { EXPECT_EQ(std::bit_cast<uint32_t>(band1->OutputValue), 0x01000007u); }
    // The snapshot took the values before: its copy changes the same way.
    const tChannelSnapshot* cs = nullptr;
    for (int32_t i = 0; i < SnapshotList().First()->Count(); ++i)
        if (SnapshotList().First()->Items(i)->ChannelID == ch.DataRec.ID) cs = SnapshotList().First()->Items(i);
    ASSERT_NE(cs, nullptr);
    const tModuleSnapshot& ms = *cs->Items(0);
    const int32_t k = ms.FindControllerIndex(0, static_cast<uint8_t>(ms.TypeID), 0);
    ASSERT_GE(k, 0);
    EXPECT_EQ(ms.Data[size_t(k)].ValueBits(), 0x05000009u);

    // Within one family the channels stay; snapshots are set all the same.
    band0->SetOutputValue(true, true, Bits(0x05000007));
    Session().ConsoleType = 14;
    ConvertInsertSends();
    EXPECT_EQ(std::bit_cast<uint32_t>(band0->OutputValue), 0x05000007u);
}

// A list of many snapshots is read on several threads: its module snapshots end as the walk
// in place leaves them, shared ones and a snapshot's own alike.
TEST_F(ConvertHardwareSteps, InsertSendsOfManySnapshotsEndAsInPlace) {
    BuildModelConsole(16, false);
    Destination(14);
    tGroup* geqs = C().FindGroup(ctGraphicEQs);
    ASSERT_NE(geqs, nullptr);
    ASSERT_GT(geqs->Count(), 1);
    tSnapshotList& list = SnapshotList();
    tConsoleSnapshot* previous = nullptr;
    for (int n = 0; n < 24; ++n) {
        geqs->Items(n % 2)->Items(0)->FindController(0, 0)->SetOutputValue(true, true, Bits(0x05000007u + 0x10000u * uint32_t(n)));
        auto made = tConsoleSnapshot::Create(&list, previous, (n + 1) * 100, false, false, false, false);
        previous = made.get();
        list.Add(std::move(made));
        if (n % 5 == 3) {
            // One of its own, with a route of the other family.
            tChannelSnapshot& cs = *previous->Items(previous->FindChannelIndex(geqs->Items(1)->DataRec.ID));
            int at = 0;
            tModuleSnapshot& own = *cs.ReplaceModuleSnapshot(at, true);
            const int32_t k = own.FindControllerIndex(0, static_cast<uint8_t>(own.TypeID), 0);
            ASSERT_GE(k, 0);
            own.Data[size_t(k)].SetValueBits(0x05000009u + 0x100u * uint32_t(n));
        }
    }
    std::vector<tModuleSnapshot*> members;
    for (const tConsoleSnapshot* s : list)
        for (const tChannelSnapshot* cs : *s)
            for (tModuleSnapshot* m : *cs)
                if (std::find(members.begin(), members.end(), m) == members.end()) members.push_back(m);
    const auto values = [&] {
        std::vector<uint32_t> v;
        for (const tModuleSnapshot* m : members)
            for (const tControllerSnapshot& e : m->Data) v.push_back(e.ValueBits());
        return v;
    };
    const std::vector<uint32_t> before = values();
    const auto restore = [&] {
        size_t i = 0;
        for (tModuleSnapshot* m : members)
            for (tControllerSnapshot& e : m->Data) e.SetValueBits(before[i++]);
    };
    SetChannelSyncParts(1);
    ConvertInsertSends();
    const std::vector<uint32_t> inPlace = values();
    EXPECT_NE(inPlace, before);
    for (unsigned parts : {2u, 3u}) {
        restore();
        SetChannelSyncParts(parts);
        ConvertInsertSends();
        EXPECT_EQ(values(), inPlace) << parts;
    }
    SetChannelSyncParts(0);
}

TEST(ConvertLCDColourRules, ColoursMapThroughTheirPaletteIndex) {
    EXPECT_EQ(LCDColourIndex(2, 0xB4A100), 8);
    EXPECT_EQ(LCDPaletteColour(1, 8), 0xFFE81Au);
    EXPECT_EQ(LCDColourIndex(1, 0x0000C0), 2);
    EXPECT_EQ(LCDColourIndex(1, 0x123456), 0);
    // Index 0 is never found: palette 2's $808080 is index 25, palette 1's is index 0.
    EXPECT_EQ(LCDColourIndex(2, 0x808080), 25);
    EXPECT_EQ(LCDColourIndex(1, 0x808080), 0);
    EXPECT_EQ(LCDColourIndex(1, 0xFFCDC6), 20);
    EXPECT_EQ(LCDPaletteColour(2, 26), 0u);
}

TEST_F(ConvertHardwareSteps, BankAndMacroColoursChangePalette) {
    BuildModelConsole(23, false);
    tChannelBanks& banks = RecreateChannelBanks();
    const uint32_t colours[] = {0x0000C0, 0xB4A100, 0x123456};
    for (uint32_t colour : colours) banks.CreateBank(nullptr)->LCDColour = colour;
    std::vector<uint32_t> macroColours;
    testsupport::tMacroCallsDouble macros;
    macros.OnMapMacroColours = [&](const std::function<uint32_t(uint32_t)>& Map) { macroColours.push_back(Map(0x00B400)); };
    Destination(16);
    ConvertLCDColours(23);
    std::vector<uint32_t> after;
    for (const tChannelBankRec* b : banks) after.push_back(b->LCDColour);
    EXPECT_EQ(after, (std::vector<uint32_t>{0x0000C0, 0xFFE81A, 0x808080}));
    EXPECT_EQ(macroColours, std::vector<uint32_t>{0x00FF00});

    // Between two palette-1 models the macros keep theirs.
    macroColours.clear();
    Destination(16);
    ConvertLCDColours(14);
    EXPECT_TRUE(macroColours.empty());
}

TEST_F(ConvertHardwareSteps, TheatreFadersStartAtTheChannelsFaderLevel) {
    BuildModelConsole(14, false);
    tController* fader = Ch(256)->FindController(mtFader, 0, 33);
    ASSERT_NE(fader, nullptr);
    fader->SetOutputValue(true, true, -12.5f);
    CreateTheatreFaderModules();
    const tModule* theatre = Ch(256)->FindModule(mtTheatreFader, 0);
    ASSERT_NE(theatre, nullptr);
    const tController* level = Ch(256)->FindController(mtTheatreFader, 0, 33);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->OutputValue, -12.5f);
    // Every channel of types 1..7 and 16 has one; others none.
    for (tGroup* g : C())
        for (tChannel* ch : *g)
            EXPECT_EQ(ch->FindModule(mtTheatreFader, 0) != nullptr, (g->ID >= 1 && g->ID <= 7) || g->ID == 16)
                << ch->DataRec.ID;
}

TEST_F(ConvertHardwareSteps, GroupBussesGetABussToBussMatrix) {
    BuildModelConsole(14, false);
    tGroup* groups = C().FindGroup(ctGroupOutputs);
    ASSERT_NE(groups, nullptr);
    for (tChannel* ch : *groups) ch->BussToBussMatrix.reset();
    auto kept = std::make_unique<tAudioSource>(uint8_t{2});
    tAudioSource* own = kept.get();
    groups->Items(0)->BussToBussMatrix = std::move(kept);
    AddBussToBussMatrixes();
    EXPECT_EQ(groups->Items(0)->BussToBussMatrix.get(), own);
    for (tChannel* ch : *groups) {
        ASSERT_NE(ch->BussToBussMatrix, nullptr);
        if (ch != groups->Items(0)) { EXPECT_EQ(ch->BussToBussMatrix->StereoMode, ch->DataRec.StereoMode); }
    }
}

TEST_F(ConvertHardwareSteps, SurfaceSectionsByDestination) {
    const struct {
        uint8_t Dest;
        int32_t Sections;
    } cases[] = {{14, 2}, {16, 2}, {21, 2}, {22, 2}, {18, 1}, {15, 3}, {17, 3}, {19, 3}, {20, 3},
                 {23, 3}, {24, 3}, {25, 3}, {26, 3}, {27, 7}};
    for (const auto& c : cases) {
        Session().SurfaceSectionCount = 7;
        Destination(c.Dest);
        SetSurfaceSectionCount();
        EXPECT_EQ(Session().SurfaceSectionCount, c.Sections) << int(c.Dest);
    }
}

TEST_F(ConvertHardwareSteps, FloatingMasterMetersMoveOffTheMenu) {
    BuildModelConsole(22, false);
    tChannel* master = C().FindGroup(ctGroupOutputs)->Items(0);
    tChannel* input = Ch(256);
    auto place = [](tChannel* ch, uint8_t View, int16_t x, int16_t y) {
        ch->DataRec.FloatingMeterView = View;
        ch->DataRec.FloatingMeterPosition = {x, y};
    };
    place(master, 0x40, 10, 20);
    place(input, 0x41, 150, 10);
    EXPECT_TRUE(IsMeterOverMenu());
    MoveMasterFloatingMetersForSv8();
    EXPECT_EQ(master->DataRec.FloatingMeterPosition.x, 106);
    EXPECT_EQ(input->DataRec.FloatingMeterPosition.x, 246);
    EXPECT_FALSE(IsMeterOverMenu());

    MoveMasterFloatingMetersForClassic();
    EXPECT_EQ(master->DataRec.FloatingMeterPosition.y, 52);
    EXPECT_EQ(input->DataRec.FloatingMeterPosition.y, 42);
    MoveMasterFloatingMetersForClassic();
    EXPECT_EQ(master->DataRec.FloatingMeterPosition.y, 52);   // from 32 on it stays
    // A meter that does not float never moves.
    place(master, 0x00, 10, 0);
    MoveMasterFloatingMetersForSv8();
    MoveMasterFloatingMetersForClassic();
    EXPECT_EQ(master->DataRec.FloatingMeterPosition.x, 10);
    EXPECT_EQ(master->DataRec.FloatingMeterPosition.y, 0);
}

} // namespace

}  // namespace zx::test_MainUnitLocalIOTest
