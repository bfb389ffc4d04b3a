// The I/O side of a session through the converter's whole save, wired as the program is: a
// session of one model saved for a model of other hardware and read back, its local sockets
// with their routes, names and socket group entries, the local rack record, the racks and the
// sync sources against values worked out by hand.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ConsoleRacks.h"
#include "foundation/Controller.h"
#include "foundation/Globals_Ports.h"
#include "foundation/Group.h"
#include "foundation/SocketMap.h"
#include "tests/TestHex.h"
#include "tests/session/ConvertTestSupport.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_HardwareConversionSaveTest {

using namespace zx;
using namespace zx::mainunittest;

namespace {

class HardwareConversionSave : public MainFormFixture {
protected:
    // The port's local sockets made anew with the model's default names, filed in blocks of
    // eight under the names given.
    static void LocalSockets(tConsole& C, uint8_t Port, int32_t Count, uint8_t Model,
                             const std::vector<std::string>& Blocks) {
        tGroup* g = C.FindGroup(Port);
        if (!g) {
            C.Add(std::make_unique<tGroup>(&C, "", std::vector<uint16_t>{}, 0, Port));
            g = C.FindGroup(Port);
        }
        while (g->Count() > 0) g->FreeItem(g->Items(0));
        tSocketGroupList& L = Port == LocalInputPort ? InputSocketGroups() : OutputSocketGroups();
        L.Clear();
        for (int32_t i = 0; i < Count; ++i) {
            const uint16_t id = static_cast<uint16_t>(Port * 256 + i);
            if (i % 8 == 0) L.Add(Blocks[size_t(i / 8)], id);
            auto ch = std::make_unique<tChannel>(g, 1, 0, id);
            tChannel* added = ch.get();
            ch->DataRec.Title = LocalSocketName(Port, i / 8 + 1, i % 8 + 1, Model);
            ch->DataRec.SocketGroupIndex = i / 8;
            g->Add(std::move(ch));
            added->CreateModules();
        }
    }
    // The list's entries for the port's sockets, in list order.
    static std::vector<std::string> Entries(const tSocketGroupList& L, uint8_t Port) {
        std::vector<std::string> v;
        for (const auto& e : L.Entries())
            if ((e.Object >> 8) == Port) v.push_back(e.Text + "@" + std::to_string(e.Object));
        return v;
    }
    static std::vector<std::string> Titles(uint8_t Port) {
        std::vector<std::string> v;
        if (const tGroup* g = Console()->FindGroup(Port))
            for (const tChannel* ch : *g) v.push_back(ch->DataRec.Title.str());
        return v;
    }
    static std::string Slots(int32_t nRack) { return converttest::RackSlotCodes(nRack); }
    static uint32_t InputRoute(uint16_t ChannelID) {
        const tChannel* ch = Console()->FindChannelID(ChannelID);
        const tController* route = ch ? ch->FindController(1, 0, 0) : nullptr;
        return route ? std::bit_cast<uint32_t>(route->OutputValue) : 0xFFFFFFFFu;
    }

    // A session of the model, written with every section, then left unloaded.
    std::string Write(const std::string& Name, uint8_t Type, int32_t LocalInputs, int32_t LocalOutputs,
                      const std::vector<std::string>& InBlocks, const std::vector<std::string>& OutBlocks) {
        const tConsoleRec rec = RecFor(Type, 0, 1);
        ConsoleMapGlobals().ConsoleRec = rec;
        tConsole& c = sessiontest::BuildConsole(Type, rec);
        LocalSockets(c, LocalInputPort, LocalInputs, Type, InBlocks);
        LocalSockets(c, LocalOutputPort, LocalOutputs, Type, OutBlocks);
        // Input 1 routed from local input 20, input 2 from local input 3.
        c.FindChannelID(0x0100)->FindController(1, 0, 0)->SetOutputValue(true, true, std::bit_cast<float>(0x1C140000u));
        c.FindChannelID(0x0101)->FindController(1, 0, 0)->SetOutputValue(true, true, std::bit_cast<float>(0x1C030000u));
        // Rack 3 a KPX Waves rack, rack 5 another kind on a port.
        Rack(3).Kind = 45;
        Rack(5).Kind = 8;
        Rack(5).PortCode = 4;
        Rack(5).PortIndexByte = 1;
        tConsoleOptionsRec& o = ConsoleMapGlobals().ConsoleOptions;
        o.PrimarySyncSource = 3;
        o.BackupSyncSource = 16;
        sessiontest::tSessionBuilder b;
        b.ConsoleType = Type;
        b.ConsoleRec = rec;
        b.AddEverySection();
        const std::string file = b.Write(Folder + "/" + Name);
        ResetSession();
        ResetSnapshotGlobals();
        Session().ConsoleType = 0;
        return file;
    }

    // Loads the file, saves it for the destination button and loads the saved file back.
    void ConvertAndReadBack(const std::string& File, uint8_t Dest) {
        TMainForm& f = Form ? *Form : MakeForm();
        f.LoadSession(File);
        ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
        tPXButton32* b = f.ConsoleButton(Dest, 0);
        ASSERT_NE(b, nullptr);
        Click(*b);
        const std::string saved = Folder + "/converted.ses";
        f.SaveSession(saved);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        f.LoadSession(saved);
        ASSERT_TRUE(Messages.empty()) << Messages.front();
        ASSERT_EQ(Session().ConsoleType, Dest);
    }
};

// A ZX7 session (24 local sockets each way) saved as a ZX9 (12): sockets 12..23 leave with
// their routes and the entry that named socket 16; the kept entries and default names are the
// ZX9's; the local rack takes the ZX9's cards; the KPX Waves rack turns back into a Waves rack.
TEST_F(HardwareConversionSave, AZX7SessionSavedAsAZX9) {
    const std::string file = Write("zx7.ses", 14, 24, 24, {"Local 1-8", "Local 9-16", "Local 17-24"},
                                   {"Local 1-8", "Local 9-16", "Local 17-24"});
    ConvertAndReadBack(file, 16);

    EXPECT_EQ(Console()->FindGroup(LocalInputPort)->Count(), 12);
    EXPECT_EQ(Console()->FindGroup(LocalOutputPort)->Count(), 12);
    EXPECT_EQ(Entries(InputSocketGroups(), LocalInputPort), (std::vector<std::string>{"Local mic@7168", "Local aes@7176"}));
    EXPECT_EQ(Entries(OutputSocketGroups(), LocalOutputPort), (std::vector<std::string>{"Local line@19968", "Local aes@19976"}));
    const std::vector<std::string> inputs = Titles(LocalInputPort);
    ASSERT_EQ(inputs.size(), 12u);
    EXPECT_EQ(inputs[0], LocalSocketName(LocalInputPort, 1, 1, 16));
    EXPECT_EQ(inputs[8], LocalSocketName(LocalInputPort, 2, 1, 16));
    EXPECT_EQ(InputRoute(0x0100), 0u);
    EXPECT_EQ(InputRoute(0x0101), 0x1C030000u);
    EXPECT_EQ(Slots(0), "10 16 04 00 00 00 00 00 01 03 00 00 00 00 00 00");
    EXPECT_EQ(Rack(3).Kind, 28);
    EXPECT_EQ(Rack(3).PortCode, 15);
    EXPECT_EQ(Rack(3).PortClassByte, 3);
    EXPECT_EQ(Rack(5).PortCode, 0);
    EXPECT_EQ(Rack(5).PortIndexByte, 1);
    // Both models number sync sources the same way.
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, 3);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.BackupSyncSource, 16);
}

// A ZX9 session (12 each way) saved as a Solvane8 (24): "Local 17-24" goes in after the second
// block's entry; the new sockets have the destination's IDs and names; both sync sources take
// the Solvane numbering (3 → 13, 16 → 32).
TEST_F(HardwareConversionSave, AZX9SessionSavedAsASolvane8) {
    const std::string file = Write("zx9.ses", 16, 12, 12, {"Mics", "AES"}, {"Lines", "AES"});
    ConvertAndReadBack(file, 26);

    const tGroup* in = Console()->FindGroup(LocalInputPort);
    ASSERT_EQ(in->Count(), 24);
    for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(in->Items(i)->DataRec.ID, 7168 + i);
    EXPECT_EQ(Console()->FindGroup(LocalOutputPort)->Count(), 24);
    EXPECT_EQ(Entries(InputSocketGroups(), LocalInputPort),
              (std::vector<std::string>{"Local mic@7168", "Local 9-16@7176", "Local 17-24@7184"}));
    EXPECT_EQ(Entries(OutputSocketGroups(), LocalOutputPort),
              (std::vector<std::string>{"Local 1-8@19968", "Local 9-16@19976", "Local 17-24@19984"}));
    const std::vector<std::string> inputs = Titles(LocalInputPort);
    EXPECT_EQ(inputs[0], LocalSocketName(LocalInputPort, 1, 1, 26));
    EXPECT_EQ(inputs[20], LocalSocketName(LocalInputPort, 3, 5, 26));
    EXPECT_EQ(InputRoute(0x0101), 0x1C030000u);
    EXPECT_EQ(Slots(0), "18 02 04 02 04 02 04 00 01 03 01 03 01 03 00 00");
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.PrimarySyncSource, 13);
    EXPECT_EQ(ConsoleMapGlobals().ConsoleOptions.BackupSyncSource, 32);
}

} // namespace

}  // namespace zx::test_HardwareConversionSaveTest
