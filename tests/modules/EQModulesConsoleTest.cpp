// Consoles of every model, plain and with the theatre option, built with the EQ, graphic EQ
// and theatre fader modules: every controller of those modules is processed at its default
// once, and no default is refused by the band rules.
#include <gtest/gtest.h>

#include <string>

#include "foundation/SessionState.h"
#include "modules/EQModule.h"
#include "modules/GraphicEQModule.h"
#include "modules/TheatreFaderModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_EQModulesConsoleTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

struct tModelCase {
    uint8_t Type;
    bool Theatre;
};

class EQModulesEveryModel : public ProcessingModulesFixture, public ::testing::WithParamInterface<tModelCase> {
protected:
    void TearDown() override {
        Session().ConsoleVariantFlags = {false, false, false};
        ConsoleMapGlobals().TheatreFlag = false;
        PendingGangs().Numbers.fill(0);
        ProcessingModulesFixture::TearDown();
    }
};

std::string CaseName(const ::testing::TestParamInfo<tModelCase>& Info) {
    return "Type" + std::to_string(Info.param.Type) + (Info.param.Theatre ? "Theatre" : "");
}

std::vector<tModelCase> ModelCases() {
    std::vector<tModelCase> cases;
    for (uint8_t t : testsupport::ModelTypesUnderTest()) {
        cases.push_back({t, false});
        cases.push_back({t, true});
    }
    return cases;
}

TEST_P(EQModulesEveryModel, EveryControllerFiresItsDefault) {
    const tModelCase& c = GetParam();
    Session().ConsoleVariantFlags = {c.Theatre, false, false};
    ConsoleMapGlobals().TheatreFlag = c.Theatre;
    tConsole& console = BuildModelConsole(c.Type, false, [](tConsoleRec& r) { r.nGraphicEQs = 2; });
    Engine.Messages.clear();

    int32_t eqs = 0, graphicEQs = 0, theatreFaders = 0;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) {
                const uint8_t t = m->ID.Module;
                if (t != mtEQ && t != mtGraphicEQ && t != mtTheatreFader) continue;
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID << " module " << int(t));
                eqs += dynamic_cast<tEQModule*>(m) != nullptr;
                graphicEQs += dynamic_cast<tGraphicEQModule*>(m) != nullptr;
                theatreFaders += dynamic_cast<tTheatreFaderModule*>(m) != nullptr;
                for (tController* control : *m) m->ProcessOutput(*control);
                m->ResendControllers();
                for (tController* control : *m) {
                    // Meters show readings, and a gang press joins a gang.
                    if (control->Lib->DataType == 3 || (t == mtGraphicEQ && control->ID.Parameter == 5)) continue;
                    EXPECT_EQ(control->OutputValue, control->DefaultValue)
                        << "band " << int(control->ID.Band) << " parameter " << int(control->ID.Parameter);
                }
            }
    EXPECT_GT(eqs, 0);
    EXPECT_EQ(graphicEQs, console.ChannelCount(ctGraphicEQs));
    EXPECT_EQ(theatreFaders > 0, c.Theatre);
    EXPECT_FALSE(Engine.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(EQModules, EQModulesEveryModel, ::testing::ValuesIn(ModelCases()), CaseName);

}  // namespace

}  // namespace zx::test_EQModulesConsoleTest
