// Whole consoles of every model, built with the registered definitions and factory: every
// channel holds exactly the modules of its channel type's list, each module in the variant
// and with the controllers of its definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals_Limits.h"
#include "foundation/SessionServices.h"
#include "foundation/SessionState.h"
#include "modules/ModuleDefinitions.h"
#include "modules/ModuleTypes.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ConsoleModulesTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

// Builds one console per test case, then compares it with lists written out in the test: first the
// type and band of the modules on each channel, in order, then the name, controller count and
// definition pointer of each module. The expectations depend on shared state, namely the console
// variant flags set by Switch, the console record, and the aux, group and matrix counts that
// CheckConsole stores before it asks for definitions. So Switch comes first, then the build, then
// CheckConsole.
enum class tExtension { None, Theatre, Broadcast };

// One place in a channel's module order; Band tells apart several modules of the same type on a
// channel.
struct tExpectedModule {
    uint8_t Module;
    uint8_t Band;
};

// Variant is the second key of the definition lookup, beside the module type; Name and Count are
// compared with the definition that the module really points to.
struct tExpectedDefinition {
    const char* Name;
    uint16_t Count;
    uint8_t Variant;
};

class ConsoleModulesTest : public ProcessingModulesFixture {
protected:
    // Counts of the console being checked.
    int32_t Auxes = 0, Groups = 0, Matrixes = 0;
    tExtension Extension = tExtension::None;

    // Sets the variant in both the session and the console map, which have to agree. Both flags
    // are written each time, so None also clears an earlier choice.
    void Switch(tExtension E) {
        Extension = E;
        Session().ConsoleVariantFlags = {E == tExtension::Theatre, E == tExtension::Broadcast, false};
        ConsoleMapGlobals().TheatreFlag = E == tExtension::Theatre;
        ConsoleMapGlobals().BroadcastFlag = E == tExtension::Broadcast;
    }

    // The modules a channel is made with: its type's list, one aux send per aux output (the
    // band its number) and one matrix send per matrix output, and on a theatre console the
    // theatre fader on the mixing channels.
    std::vector<tExpectedModule> ExpectedModules(const tConsole& C, const tChannel& Ch) const {
        // The high byte of a channel ID is its type and the low byte its number: 0x0502 is type 5,
        // number 2.
        const uint8_t t = static_cast<uint8_t>(Ch.DataRec.ID >> 8);
        tShortString<31> list;
        // A buss takes the module list of the type in the high byte of its BussID, not that of its
        // own channel type.
        zx::ChannelModuleTypes(t == ctBusses ? (Ch.DataRec.BussID >> 8) : t, list);
        std::vector<tExpectedModule> out;
        // Next free band per module type. A list naming type 5 twice gives bands 0 and 1, which
        // are "Dyn 1" and "Dyn 2" below.
        std::vector<uint8_t> bands(256, 0);
        for (size_t i = 0; i < list.size(); ++i) {
            const uint8_t m = static_cast<uint8_t>(list[i]);
            if (m == 2) {
                // Aux outputs get no aux sends, even where their list names type 2.
                if (t == ctAuxOutputs) continue;
                for (const tChannel* aux : *C.FindGroup(ctAuxOutputs))
                    out.push_back({m, static_cast<uint8_t>(aux->DataRec.ID & 0xFF)});
            } else if (m == 6) {
                for (int32_t k = 0; k < ConsoleMapGlobals().ConsoleRec.nMatrixOutputs; ++k) out.push_back({m, bands[m]++});
            } else {
                out.push_back({m, bands[m]++});
            }
        }
        // Appended last because CheckConsole compares by position; anywhere else, the modules
        // behind it would be reported as mismatches.
        if (Extension == tExtension::Theatre && ((t >= 1 && t <= 7) || t == ctMatrixOutputs)) out.push_back({22, 0});
        return out;
    }

    // The definition of the tables for a module of channel type t.
    tExpectedDefinition ExpectedDefinition(uint8_t t, uint8_t m, uint8_t Band) const {
        const bool outputEQ = t == ctAuxOutputs || t == ctGroupOutputs || t == ctBusses || t == ctMatrixOutputs;
        // On a broadcast console the panner and output routing use variant 1 whatever their band.
        const uint8_t switch3 = Extension == tExtension::Broadcast ? 1 : Band;
        switch (m) {
            case 1: return (t == 1 || t == 12) ? tExpectedDefinition{"Input", 42, 2} : tExpectedDefinition{"Mono Input", 28, 1};
            case 2: return {"Aux Send", 17, Band};
            case 3:
                // Type 12 has two controllers per group and the other types one, plus two fixed:
                // with 4 groups that is 10 against 6.
                return t == 12 ? tExpectedDefinition{"Group Send", static_cast<uint16_t>(2 * Groups + 2), 1}
                               : tExpectedDefinition{"Group Send", static_cast<uint16_t>(Groups + 2), 0};
            case 4: return outputEQ ? tExpectedDefinition{"EQ", 80, 1} : tExpectedDefinition{"EQ", 55, Band};
            case 5: return Band == 0 ? tExpectedDefinition{"Dyn 1", 42, 0} : tExpectedDefinition{"Dyn 2", 20, 1};
            case 6: return {"Matrix Send", 4, Band};
            case 7: return {"Input Filters", 4, Band};
            case 8: return {"Insert", 22, Band};
            case 9: return {"Delay", 4, Band};
            case 10: return {"Automation", 3, Band};
            case 11: return {"BussTrim", 28, Band};
            case 12: return {"Fader", 51, static_cast<uint8_t>((Extension == tExtension::Theatre && t == 1) ? 1 : Band)};
            case 13: return {"Panner", 7, switch3};
            case 14: return {"Output Routing", 29, switch3};
            case 15: return {"Graphic EQ", 40, Band};
            case 16: return t == ctMultis ? tExpectedDefinition{"MG", 19, 1} : tExpectedDefinition{"CG", 19, Band};
            case 17: return {"input socket", 17, 0};
            case 18: return {"output socket", 10, 0};
            case 19: return {"External", 26, Band};
            case 20: return {"Soft", 16, Band};
            case 22: return {"Fader", 1, Band};
            case 23: return {"Solo", 27, Band};
            case 24: return {"CR", 58, Band};
            case 25: return {"video link", 8, Band};
            case 26: return {"Tamblor Pre-amp", 17, Band};
            case 27: return {"Tamblor Filters", 4, Band};
            case 28: return {"Tamblor EQ", 18, Band};
            case 29: return {"Tamblor Dyn 1", 31, Band};
            case 30: return {"Tamblor Dyn 2", 17, Band};
            case 31: return {"CargoRack", 89, 0};
            case 33: {
                // Talk switches to the auxes, and on a broadcast console to the groups and
                // (below 32 matrix inputs) the matrix outputs.
                int32_t n = 5 + Auxes;
                if (Extension == tExtension::Broadcast) {
                    n += Groups;
                    if (ConsoleMapGlobals().ConsoleRec.nMatrixInputs < 32) n += Matrixes;
                }
                return {"TB Trim", static_cast<uint16_t>(n), Band};
            }
            // Types without a case, such as 21 and 32, expect no controllers, so a module of such
            // a type that has some fails the count check.
            default: return {"", 0, Band};
        }
    }

    // Checks every channel of the console; counts the modules checked.
    void CheckConsole(const tConsole& C, bool Branded, int64_t& Checked) {
        // Must be set before ExpectedDefinition runs, since the group send and talkback sizes are
        // worked out from them.
        Auxes = C.ChannelCount(ctAuxOutputs);
        Groups = C.ChannelCount(ctGroupOutputs);
        Matrixes = C.ChannelCount(ctMatrixOutputs);
        for (const tGroup* g : C) {
            for (const tChannel* ch : *g) {
                const uint8_t t = static_cast<uint8_t>(ch->DataRec.ID >> 8);
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID << " (type " << int(t) << ")");
                const std::vector<tExpectedModule> expected = ExpectedModules(C, *ch);
                std::vector<tExpectedModule> got;
                for (const tModule* m : *ch) got.push_back({m->ID.Module, m->ID.Band});
                // Has to stop here on a difference, as the loop below indexes both lists with the
                // same i.
                ASSERT_EQ(got.size(), expected.size());
                int branded = 0;
                for (size_t i = 0; i < got.size(); ++i) {
                    ASSERT_EQ(got[i].Module, expected[i].Module) << "position " << i;
                    ASSERT_EQ(got[i].Band, expected[i].Band) << "position " << i;
                    branded += got[i].Module >= 26 && got[i].Module <= 30;
                }
                // Channels of these types carry all five branded modules (26 to 30) on a branded
                // model; every other channel, and every channel of an unbranded model, carries
                // none.
                const bool takesBranded = (t >= 1 && t <= 7) || t == ctSolo || t == ctMatrixOutputs;
                EXPECT_EQ(branded, Branded && takesBranded ? 5 : 0);

                for (const tModule* m : *ch) {
                    // An aux send's band is the number of its aux, not a variant: the sends to aux
                    // 0 and aux 5 share variant 0, so the band is zeroed for the lookup.
                    const uint8_t band = m->ID.Module == 2 ? 0 : m->ID.Band;
                    const tExpectedDefinition e = ExpectedDefinition(t, m->ID.Module, band);
                    SCOPED_TRACE(::testing::Message() << "module " << int(m->ID.Module) << " band " << int(m->ID.Band));
                    ASSERT_NE(m->Lib, nullptr);
                    // Compares addresses: the module must point at the registered definition
                    // itself, not at an equal one.
                    EXPECT_EQ(m->Lib, FindModuleTypeDefinition(m->ID.Module, e.Variant));
                    EXPECT_EQ(m->Lib->Name.str(), e.Name);
                    EXPECT_EQ(m->Lib->nControllers, e.Count);
                    ASSERT_EQ(m->Count(), e.Count);
                    // Controllers must also stand in the definition's order, each pointing at the
                    // entry with its own index.
                    for (int32_t k = 0; k < m->Count(); ++k)
                        ASSERT_EQ(m->Items(k)->Lib, m->Lib->Controllers[static_cast<size_t>(k)]) << "controller " << k;
                    ++Checked;
                }
            }
        }
    }
};

struct tConsoleCase {
    uint8_t Type;
    bool Extended;       // the model extension (the model's second variant)
    tExtension Extension;
};

// Test names must be unique and alphanumeric. The suffix is picked by enum value, so ext has to
// keep the order of tExtension: {14, false, Theatre} becomes "Type14Theatre".
std::string CaseName(const ::testing::TestParamInfo<tConsoleCase>& Info) {
    const char* ext[] = {"", "Theatre", "Broadcast"};
    return "Type" + std::to_string(Info.param.Type) + (Info.param.Extended ? "Extended" : "") +
           ext[static_cast<int>(Info.param.Extension)];
}

// Every model; the model extension where it changes the model's channel limits; theatre and
// broadcast consoles of a model without and one with branded processing.
std::vector<tConsoleCase> ConsoleCases() {
    // googletest calls this while registering the tests, before any fixture's SetUp, so it can use
    // only what needs no session or console.
    std::vector<tConsoleCase> cases;
    for (uint8_t t : testsupport::ModelTypesUnderTest()) {
        cases.push_back({t, false, tExtension::None});
        if (ConsoleVariantFor(extModelExtension, t) == 0) continue;
        bool differs = false;
        // One differing limit of any kind is enough to add the extended case.
        for (int32_t kind = FirstLimitKind; kind <= LastLimitKind; ++kind)
            differs |= ChannelLimit(kind, t, 0) != ChannelLimit(kind, t, 1);
        if (differs) cases.push_back({t, true, tExtension::None});
    }
    // 26 is in the branded range that the test passes to CheckConsole, 14 is not. Both are added
    // whatever ModelTypesUnderTest returns.
    for (uint8_t t : {14, 26}) {
        cases.push_back({t, false, tExtension::Theatre});
        cases.push_back({t, false, tExtension::Broadcast});
    }
    return cases;
}

class EveryConsoleModel : public ConsoleModulesTest, public ::testing::WithParamInterface<tConsoleCase> {};

TEST_P(EveryConsoleModel, HasTheModulesAndControllersOfItsDefinitions) {
    const tConsoleCase& c = GetParam();
    Switch(c.Extension);
    const tConsole& console = BuildModelConsole(c.Type, c.Extended);
    int64_t checked = 0;
    // Branded models are 21 and 23 to 27; 22 is not one of them.
    CheckConsole(console, c.Type == 21 || (c.Type >= 23 && c.Type <= 27), checked);
    // Guards against a console without channels or modules, which would otherwise pass with
    // nothing compared.
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(ConsoleModules, EveryConsoleModel, ::testing::ValuesIn(ConsoleCases()), CaseName);

}  // namespace

}  // namespace zx::test_ConsoleModulesTest
