// Consoles of every model with the delay, insert and filter modules: every module resends
// and every controller of them is processed at its default without fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Group.h"
#include "modules/DelayModule.h"
#include "modules/FiltersModule.h"
#include "modules/InsertModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ChannelChainModelsTest {

using namespace zx;
using namespace zx::factorytest;

namespace {

class ChannelChainModels : public ProcessingModulesFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ChannelChainModels, EveryControllerProcessesItsDefault) {
    tConsole& console = BuildModelConsole(static_cast<uint8_t>(GetParam()), false);
    int32_t modules = 0, controllers = 0;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) {
                const uint8_t t = m->ID.Module;
                if (t != mtInputFilters && t != mtInsert && t != mtDelay) continue;
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID << " module " << int(t) << "/"
                                                  << int(m->ID.Band));
                const char* expected =
                    t == mtInsert ? "tInsertModule" : (t == mtDelay ? "tChannelDelayModule" : "tFiltersModule");
                ASSERT_EQ(m->ClassName(), expected);
                std::vector<tController*> list;
                for (tController* c : *m) {
                    const bool startsElsewhere = t == mtInsert && c->ID.Parameter == 225 && m->ID.Band == 0;
                    ASSERT_EQ(c->OutputValue, startsElsewhere ? InsertAStartPosition : c->DefaultValue)
                        << int(c->ID.Parameter);
                    list.push_back(c);
                }
                m->ResendControllers();
                for (tController* c : list) {
                    m->ProcessOutput(*c);
                    ++controllers;
                }
                ++modules;
            }
    EXPECT_GT(modules, 0);
    EXPECT_GT(controllers, 0);
    FreeConsole();
}

INSTANTIATE_TEST_SUITE_P(Models, ChannelChainModels, ::testing::ValuesIn(testsupport::ModelTypesUnderTest<int>()),
                         [](const ::testing::TestParamInfo<int>& Info) { return "Type" + std::to_string(Info.param); });

} // namespace

}  // namespace zx::test_ChannelChainModelsTest
