// Consoles of every model with the send and panner modules: every module resends, and every
// controller of them goes through its processing once with its default value.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/PannerModule.h"
#include "modules/SendModules.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SendModulesConsoleTest {

using namespace zx;
using namespace zx::factorytest;

namespace {

struct tModelCase {
    uint8_t Type;
    bool Theatre, Broadcast;
};

std::string CaseName(const ::testing::TestParamInfo<tModelCase>& Info) {
    return "Type" + std::to_string(Info.param.Type) + (Info.param.Theatre ? "Theatre" : "") +
           (Info.param.Broadcast ? "Broadcast" : "");
}

std::vector<tModelCase> ModelCases() {
    std::vector<tModelCase> cases;
    for (uint8_t t : testsupport::ModelTypesUnderTest()) cases.push_back({t, false, false});
    for (uint8_t t : {14, 26}) {
        cases.push_back({t, true, false});
        cases.push_back({t, false, true});
    }
    return cases;
}

class SendModulesEveryModel : public ProcessingModulesFixture, public ::testing::WithParamInterface<tModelCase> {
protected:
    void TearDown() override {
        Session().ConsoleVariantFlags = {false, false, false};
        ConsoleMapGlobals().TheatreFlag = false;
        ConsoleMapGlobals().BroadcastFlag = false;
        ProcessingModulesFixture::TearDown();
    }
};

bool IsSendOrPanner(const tModule& m) {
    switch (m.ID.Module) {
        case mtAuxSend: return dynamic_cast<const tAuxSendModule*>(&m) != nullptr;
        case mtGroupSend: return dynamic_cast<const tGroupSendModule*>(&m) != nullptr;
        case mtMatrixSend: return dynamic_cast<const tMatrixSendModule*>(&m) != nullptr;
        case mtPanner: return dynamic_cast<const tPannerModule*>(&m) != nullptr;
        default: return false;
    }
}

} // namespace

TEST_P(SendModulesEveryModel, EveryControllerFiresItsDefault) {
    const tModelCase& c = GetParam();
    Session().ConsoleVariantFlags = {c.Theatre, c.Broadcast, false};
    ConsoleMapGlobals().TheatreFlag = c.Theatre;
    ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
    tConsole& console = BuildModelConsole(c.Type, false);
    int64_t modules = 0, controllers = 0;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) {
                if (m->ID.Module != mtAuxSend && m->ID.Module != mtGroupSend && m->ID.Module != mtMatrixSend &&
                    m->ID.Module != mtPanner)
                    continue;
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID << " module " << int(m->ID.Module)
                                                  << " band " << int(m->ID.Band));
                ASSERT_TRUE(IsSendOrPanner(*m));
                m->ResendControllers();
                for (tController* k : *m) {
                    const float d = k->DefaultValue;
                    k->OutputValue = k->PrevOutputValue = k->Value = k->NextValue = d;
                    m->ProcessOutput(*k);
                    ++controllers;
                }
                ++modules;
            }
    ProcessInputQueue();
    EXPECT_GT(modules, 0);
    EXPECT_GT(controllers, modules);
    EXPECT_FALSE(Engine.Messages.empty());
    EXPECT_TRUE(Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(SendModules, SendModulesEveryModel, ::testing::ValuesIn(ModelCases()), CaseName);

}  // namespace zx::test_SendModulesConsoleTest
