/*
 * Checks that a module ID leads to the right processing-module class, that created modules carry
 * their definitions, and that the console's shared references follow the modules they point at. A
 * channel is made, an ID is formed from its number, and the maker table is asked for the class
 * name; other tests inspect the modules that the channel built for itself. The reference tests
 * depend on lifetimes: a slot is filled while its module is being made and is null again once that
 * module is freed. The last test repeats this on a whole console owned by the session.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "foundation/DefinitionCalls.h"
#include "foundation/SessionState.h"
#include "foundation/SocketMap.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ModuleFactoryTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

// The base fixture registers the processing modules before each test and frees the session's
// console after it. Channels held in a test's local variables are gone before that teardown runs.
class ModuleFactoryTest : public ProcessingModulesFixture {
protected:
    // The channel ID packs the type in its high byte and the number in its low byte: 0x0103 gives
    // ChannelType 1 and Channel 3.
    tControlID IDOf(const tChannel& Channel, uint8_t Module, uint8_t Band = 0) {
        tControlID id;
        id.Module = Module;
        id.Band = Band;
        id.Channel = static_cast<uint8_t>(Channel.DataRec.ID & 0xFF);
        id.ChannelType = static_cast<uint8_t>(Channel.DataRec.ID >> 8);
        return id;
    }
    // Asks the maker table and not a created module, because creation may still yield a plain
    // module for a row that names another class. No row means a plain tModule.
    std::string ClassOf(const tChannel& Channel, const tControlID& ID) {
        const tModuleMakerRow* row = ModuleMakerOf(Channel, ID);
        return row ? row->ClassName : "tModule";
    }
};

struct tClassCase {
    uint8_t Module;
    uint8_t Band;
    const char* Class;
};

// The band matters for module 5: band 1 is the gate, while bands 0 and 2 are compressors.
const tClassCase kClasses[] = {
    {0, 0, "tModule"},
    {1, 0, "tInputModule"},
    {2, 0, "tAuxSendModule"},
    {3, 0, "tGroupSendModule"},
    {4, 0, "tEQModule"},
    {5, 0, "tCompressorModule"},
    {5, 1, "tGateModule"},
    {5, 2, "tCompressorModule"},
    {6, 0, "tMatrixSendModule"},
    {7, 0, "tFiltersModule"},
    {8, 0, "tInsertModule"},
    {9, 0, "tChannelDelayModule"},
    {10, 0, "tAutomationModule"},
    {11, 0, "tInputModule"},
    {12, 0, "tFaderModule"},
    {13, 0, "tPannerModule"},
    {14, 0, "tOutputModule"},
    {15, 0, "tGraphicEQModule"},
    {16, 0, "tControlGroup"},
    {19, 0, "tExternalModule"},
    {20, 0, "tExternalModule"},
    {21, 151, "tFXModule"},
    {22, 0, "tTheatreFaderModule"},
    {23, 0, "tSoloModule"},
    {24, 0, "tCRModule"},
    {25, 0, "tVideoLinkModule"},
    {26, 0, "tVantlePreAmpModule"},
    {27, 0, "tVantleFiltersModule"},
    {28, 0, "tVantleEQModule"},
    {29, 0, "tVantleCompressorModule"},
    {30, 0, "tVantleGateModule"},
    {31, 0, "tCargoRackModule"},
    {32, 0, "tModule"},
    {33, 0, "tTalkbackTrimModule"},
    {34, 0, "tModule"},
    {253, 0, "tModule"},
    {255, 0, "tModule"},
};

TEST_F(ModuleFactoryTest, ModuleByteSelectsTheClass) {
    auto ch = MakeChannel(0x0103);   // input channel 3
    for (const tClassCase& c : kClasses) {
        SCOPED_TRACE(::testing::Message() << "module " << int(c.Module) << " band " << int(c.Band));
        const tControlID id = IDOf(*ch, c.Module, c.Band);
        EXPECT_EQ(ClassOf(*ch, id), c.Class);
        // Until its class is built a row makes a plain module of the ID.
        std::unique_ptr<tModule> m = ProcessingModuleFactory().CreateModule(*ch, id);
        // Ends the test on null, since the lines below dereference the module.
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->ClassName() == c.Class || m->ClassName() == "tModule") << m->ClassName();
        EXPECT_EQ(m->ID.Module, c.Module);
        EXPECT_EQ(m->Channel(), ch.get());
    }
    // No module byte from 34 on has a class of its own.
    for (int t = 34; t <= 255; ++t) EXPECT_EQ(ModuleMakerOf(*ch, IDOf(*ch, static_cast<uint8_t>(t))), nullptr) << t;
}

TEST_F(ModuleFactoryTest, TypesWithoutClassGetAPlainModuleWithoutDefinition) {
    auto ch = MakeChannel(0x0100);
    for (uint8_t t : {0, 32, 34, 200}) {
        std::unique_ptr<tModule> m = zx::CreateModule(*ch, IDOf(*ch, t));
        ASSERT_NE(m, nullptr) << int(t);
        EXPECT_EQ(m->ClassName(), "tModule");
        // Without a definition there is nothing to make controllers from, hence the count of 0
        // below.
        EXPECT_EQ(m->Lib, nullptr) << int(t);
        EXPECT_EQ(m->Count(), 0) << int(t);
    }
}

TEST_F(ModuleFactoryTest, DynamicsBandChoosesGateOrCompressorWithItsDefinition) {
    auto ch = MakeChannel(0x0100);
    // The channel built its own dynamics modules: the first compressor, the second gate.
    const tModule* dyn1 = ch->FindModule(5, 0);
    const tModule* dyn2 = ch->FindModule(5, 1);
    ASSERT_NE(dyn1, nullptr);
    ASSERT_NE(dyn2, nullptr);
    // The lookup uses the IDs the channel itself assigned, so band numbering and class choice are
    // checked together.
    EXPECT_EQ(ClassOf(*ch, dyn1->ID), "tCompressorModule");
    EXPECT_EQ(ClassOf(*ch, dyn2->ID), "tGateModule");
    ASSERT_NE(dyn1->Lib, nullptr);
    ASSERT_NE(dyn2->Lib, nullptr);
    EXPECT_EQ(dyn1->Lib->Name.str(), "Dyn 1");
    EXPECT_EQ(dyn2->Lib->Name.str(), "Dyn 2");
    // The two controller counts differ, so a gate built from the compressor's definition would
    // show here.
    EXPECT_EQ(dyn1->Count(), 42);
    EXPECT_EQ(dyn2->Count(), 20);
}

TEST_F(ModuleFactoryTest, AutomaticMicMixerRackSocketsGetTheAMMModules) {
    // The expected classes depend on the rack kind, so both kinds are set before any channel is
    // made. Rack 3 answers on ports 31 and 81, rack 4 on the next port of each range.
    Rack(3).Kind = 53;   // inputs on port 31, outputs on port 81
    Rack(4).Kind = 1;    // ports 32 and 82

    struct tCase {
        uint16_t ChannelID;
        const char* Class;
    };
    // Each ID is port * 256 + socket. On the output port of rack 3, sockets 0 and 1 are masters
    // and outputs start at socket 2; the same sockets 0 and 1 on rack 4 are ordinary outputs.
    const tCase cases[] = {
        {31 * 256 + 0, "tAMMInputSocketModule"},
        {31 * 256 + 6, "tAMMInputSocketModule"},
        {81 * 256 + 0, "tAMMMasterSocketModule"},
        {81 * 256 + 1, "tAMMMasterSocketModule"},
        {81 * 256 + 2, "tAMMOutputSocketModule"},
        {81 * 256 + 7, "tAMMOutputSocketModule"},
        {32 * 256 + 0, "tInputSocketModule"},
        {82 * 256 + 0, "tOutputSocketModule"},
        {82 * 256 + 1, "tOutputSocketModule"},
        // The internal ports lie before the first rack.
        {27 * 256 + 0, "tInputSocketModule"},
        {77 * 256 + 1, "tOutputSocketModule"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "channel " << c.ChannelID);
        auto ch = MakeChannel(c.ChannelID);
        // A socket channel holds exactly one module, which makes Items(0) the one to look up.
        ASSERT_EQ(ch->Count(), 1);
        EXPECT_EQ(ClassOf(*ch, ch->Items(0)->ID), c.Class);
    }
}

TEST_F(ModuleFactoryTest, SoloControlRoomAndVideoLinkModulesBecomeTheConsoleReferences) {
    auto solo1 = MakeChannel(11 * 256 + 0);
    auto solo2 = MakeChannel(11 * 256 + 1);
    EXPECT_EQ(ModuleRefs().SoloModules[0], solo1->FindModule(23, 0));
    EXPECT_EQ(ModuleRefs().SoloModules[1], solo2->FindModule(23, 0));
    // The comparisons above would also hold if both sides were null; this rules that out.
    ASSERT_NE(ModuleRefs().SoloModules[0], nullptr);

    // A third solo channel has no place in the table and changes nothing.
    auto solo3 = MakeChannel(11 * 256 + 2);
    EXPECT_EQ(ModuleRefs().SoloModules[0], solo1->FindModule(23, 0));
    EXPECT_EQ(ModuleRefs().SoloModules[1], solo2->FindModule(23, 0));

    auto monitoring = MakeChannel(8 * 256 + 0);
    EXPECT_EQ(ModuleRefs().ControlRoomModule, monitoring->FindModule(24, 0));
    ASSERT_NE(ModuleRefs().ControlRoomModule, nullptr);

    // The low byte of the channel ID picks the slot: channel 7 fills slot 7 and leaves slot 0
    // empty.
    auto video = MakeChannel(19 * 256 + 7);
    EXPECT_EQ(ModuleRefs().VideoLinkModules[7], video->FindModule(25, 0));
    ASSERT_NE(ModuleRefs().VideoLinkModules[7], nullptr);
    EXPECT_EQ(ModuleRefs().VideoLinkModules[0], nullptr);

    // Nothing keeps a freed module.
    solo1.reset();
    monitoring.reset();
    video.reset();
    EXPECT_EQ(ModuleRefs().SoloModules[0], nullptr);
    // solo2 is still alive, so freeing solo1 must clear its own slot only.
    EXPECT_NE(ModuleRefs().SoloModules[1], nullptr);
    EXPECT_EQ(ModuleRefs().ControlRoomModule, nullptr);
    EXPECT_EQ(ModuleRefs().VideoLinkModules[7], nullptr);
}

TEST_F(ModuleFactoryTest, RegistrationConnectsDefinitionsFactoryAndPanLaw) {
    Session().ConsoleType = 20;   // no branded processing
    // Each byte is one module type in order: 11, 9, 4, 5, 5, 23, 8, 12, 14. Type 5 stands twice,
    // for two dynamics modules.
    EXPECT_EQ(zx::ChannelModuleTypes(11), std::string("\x0b\x09\x04\x05\x05\x17\x08\x0c\x0e", 9));
    EXPECT_EQ(zx::ChannelModuleTypes(14), "");
    ASSERT_NE(ModuleTypeDefinition(1, 1), nullptr);
    EXPECT_EQ(ModuleTypeDefinition(1, 1)->Name.str(), "Mono Input");

    // The console's pan-law rebuild reaches the shared table.
    ASSERT_TRUE(tUpward<tDefinitionCalls>::IsRegistered());
    DefinitionCalls().SetupModuleResponseTables(2);
    // Equal centre entries alone prove little, as the linear law has 0.7 in both. Under the sine
    // law they hold about 0.707, which the next check tells apart from 0.7.
    EXPECT_EQ((*PanLawTable())[127], (*PanLawTable())[128]);
    EXPECT_NE((*PanLawTable())[127], 0.7f);
    DefinitionCalls().SetupModuleResponseTables(1);
    EXPECT_FLOAT_EQ((*PanLawTable())[127], 0.7f);
}

// A whole console: the references point at the modules of the solo, monitoring and video-link
// channels, and go with the console.
TEST_F(ModuleFactoryTest, ConsoleReferencesPointIntoTheTree) {
    // The session owns the console, so this reference is valid only until the reset near the end.
    tConsole& console = BuildModelConsole(26, true);
    int solos = 0, videoLinks = 0, monitoring = 0;
    for (const tGroup* g : console) {
        for (const tChannel* ch : *g) {
            const uint8_t t = static_cast<uint8_t>(ch->DataRec.ID >> 8);
            const uint8_t n = static_cast<uint8_t>(ch->DataRec.ID & 0xFF);
            if (t == 11) {
                ++solos;
                // The bounds-checked at() makes a third solo channel fail the test instead of
                // reading past the two slots.
                EXPECT_EQ(ModuleRefs().SoloModules.at(n), ch->FindModule(23, 0));
            } else if (t == 8) {
                ++monitoring;
                EXPECT_EQ(ModuleRefs().ControlRoomModule, ch->FindModule(24, 0));
            } else if (t == 19) {
                ++videoLinks;
                EXPECT_EQ(ModuleRefs().VideoLinkModules[n], ch->FindModule(25, 0));
            }
        }
    }
    // These counts prove that the loop met the channels; with none of them it would have checked
    // nothing.
    EXPECT_EQ(solos, 2);
    EXPECT_EQ(monitoring, 1);
    EXPECT_GT(videoLinks, 1);
    // The slots must be filled now, or finding them null after the console is freed would mean
    // nothing.
    ASSERT_NE(ModuleRefs().SoloModules[1], nullptr);
    ASSERT_NE(ModuleRefs().ControlRoomModule, nullptr);

    ResetRTControls();   // the queued inputs go first (see FreeConsole)
    Session().Console.reset();
    EXPECT_EQ(ModuleRefs().SoloModules, (std::array<tModule*, 2>{}));
    EXPECT_EQ(ModuleRefs().ControlRoomModule, nullptr);
    for (const tModule* v : ModuleRefs().VideoLinkModules) EXPECT_EQ(v, nullptr);
}

}  // namespace

}  // namespace zx::test_ModuleFactoryTest
