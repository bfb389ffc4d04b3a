// Building consoles never changes the shared definition records: every field of every static
// definition (and of the seed and table it points to) is the same before and after consoles of
// every model (CI's slice of them, see ModelSliceSupport.h) are built with every option that
// gives a controller a start value or seed of its own.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "modules/ModuleDefinitions.h"
#include "modules/ModuleTypes.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SharedDefinitionsTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

std::string Float(float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", std::bit_cast<uint32_t>(v));
    return buf;
}

std::string Pointer(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// Every field of a controller record, with the contents of its seed and table.
std::string Describe(const tControllerLibrary& C) {
    std::string s = "type " + std::to_string(C.DataType) + " default " + Float(C.DefaultValue) + " band " +
                    std::to_string(C.BandID) + " id " + std::to_string(C.ControllerID) + " name '" + C.Name.str() +
                    "' units '" + C.Units.str() + "' auto " + std::to_string(C.AutoFlags) + " snap " +
                    std::to_string(C.SnapshotType) + " gang " + std::to_string(C.GangFlag) + " macro " +
                    std::to_string(C.MacroFlag) + " colour " + std::to_string(C.Colour) + " data " +
                    std::to_string(C.DataFlags) + " seed " + Pointer(C.ResponseSeed);
    if (const tResponseSeed* seed = C.ResponseSeed) {
        s += " curve " + std::to_string(seed->CurveType) + " seed units '" + seed->UnitDesc.str() + "' points";
        for (uint16_t k = 0; k < seed->nPoints; ++k)
            s.append(" ").append(std::to_string(seed->ResponsePoints[k].Posn)).append(":").append(Float(seed->ResponsePoints[k].Value));
    }
    s += " table " + Pointer(C.ResponseLUT);
    if (C.ResponseLUT)
        for (float v : *C.ResponseLUT) s.append(" ").append(Float(v));
    return s;
}

struct tRecord {
    std::string Where;
    std::string Fields;
};

std::vector<tRecord> SnapshotStaticDefinitions() {
    std::vector<tRecord> out;
    for (const tModuleLibrary* d : StaticModuleDefinitions()) {
        const std::string where = "type " + std::to_string(d->TypeID) + " '" + d->Name.str() + "'";
        std::string head = "count " + std::to_string(d->nControllers) + " list";
        for (const tControllerLibrary* c : d->Controllers) head.append(" ").append(Pointer(c));
        out.push_back({where, head});
        for (size_t i = 0; i < d->Controllers.size(); ++i)
            out.push_back({where + " controller " + std::to_string(i), Describe(*d->Controllers[i])});
    }
    return out;
}

struct tBuild {
    uint8_t Type;
    bool Extended;
    bool LinearDelays;   // the delay display option
    int Extension;       // 0 none, 1 theatre, 2 broadcast
};

class SharedDefinitionsTest : public ProcessingModulesFixture {
protected:
    void Switch(int Extension) {
        Session().ConsoleVariantFlags = {Extension == 1, Extension == 2, false};
        ConsoleMapGlobals().TheatreFlag = Extension == 1;
        ConsoleMapGlobals().BroadcastFlag = Extension == 2;
    }
};

// The controller of a module type on the first channel of a group of the console; null when none.
const tController* FirstController(const tConsole& C, uint8_t ChannelType, uint8_t Module, uint8_t Band,
                                   uint8_t Parameter) {
    const tGroup* g = C.FindGroup(ChannelType);
    if (!g || g->Count() == 0) return nullptr;
    return g->Items(0)->FindController(Module, Band, Parameter);
}

TEST_F(SharedDefinitionsTest, BuildingConsolesLeavesEveryDefinitionAsItWas) {
    // Some tables are finished once for the whole run by the first module that uses them
    // (the input sockets' half-decibel gain steps, the insert racks' attack and release
    // curves). Every model under test is built once with plain options first, and once more at
    // the end: what the options of the builds between them changed shows as a difference.
    const auto buildPlain = [&] {
        for (uint8_t t : testsupport::ModelTypesUnderTest()) {
            FreeConsole();
            Switch(0);
            BuildModelConsole(t, false, [](tConsoleRec& r) { r.LCDoptions = 0; });
        }
    };
    buildPlain();
    const std::vector<tRecord> before = SnapshotStaticDefinitions();
    ASSERT_GT(before.size(), 500u);

    std::vector<tBuild> builds;
    for (uint8_t t : testsupport::ModelTypesUnderTest())
        for (bool extended : {false, true}) {
            if (extended && ConsoleVariantFor(extModelExtension, t) == 0) continue;
            for (bool linear : {false, true}) builds.push_back({t, extended, linear, (t + (linear ? 1 : 0)) % 3});
        }

    int32_t theatreGroups = 0, broadcastRooms = 0, linearDelays = 0, masterRoutes = 0;
    for (const tBuild& b : builds) {
        SCOPED_TRACE(::testing::Message() << "type " << int(b.Type) << (b.Extended ? " extended" : "")
                                          << (b.LinearDelays ? " linear delays" : "") << " extension " << b.Extension);
        FreeConsole();
        Switch(b.Extension);
        const tConsole& console = BuildModelConsole(b.Type, b.Extended, [&](tConsoleRec& r) {
            r.LCDoptions = b.LinearDelays ? 0x20 : 0x00;
        });

        // The options did reach the controllers.
        if (const tController* delay = FirstController(console, 1, 9, 0, 8)) {
            ASSERT_NE(delay->CurrentResponseLUT, nullptr);
            EXPECT_NEAR((*delay->CurrentResponseLUT)[255], b.LinearDelays ? 0.255f : 1.3f, 1e-6);
            linearDelays += b.LinearDelays;
        }
        if (b.Extension == 1)
            if (const tController* cg = FirstController(console, ctControlGroups, 16, 0, 22)) {
                EXPECT_EQ(cg->Value, 1.0f);
                EXPECT_EQ(cg->DefaultValue, 1.0f);
                ++theatreGroups;
            }
        if (b.Extension == 2)
            if (const tController* hp = FirstController(console, ctMonitoring, 24, 0, 111)) {
                EXPECT_EQ(SingleBits(hp->Value), 0x08000000);
                ++broadcastRooms;
            }
        const uint8_t master = ConsoleMapGlobals().ConsoleRec.MasterGroupID;
        if (master != 255)
            if (const tController* send = FirstController(console, 1, 3, master, 9)) {
                EXPECT_EQ(send->Value, 1.0f);
                EXPECT_EQ(send->DefaultValue, 0.0f);
                ++masterRoutes;
            }
    }
    EXPECT_GT(theatreGroups, 0);
    EXPECT_GT(broadcastRooms, 0);
    EXPECT_GT(linearDelays, 0);
    EXPECT_GT(masterRoutes, 0);

    buildPlain();
    const std::vector<tRecord> after = SnapshotStaticDefinitions();
    ASSERT_EQ(after.size(), before.size());
    int32_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].Where, before[i].Where);
        if (after[i].Fields != before[i].Fields && ++changed <= 10)
            ADD_FAILURE() << before[i].Where << " changed\nbefore: " << before[i].Fields.substr(0, 400)
                          << "\nafter:  " << after[i].Fields.substr(0, 400);
    }
    EXPECT_EQ(changed, 0);
}

}  // namespace

}  // namespace zx::test_SharedDefinitionsTest
