// Consoles of every model with the output socket modules: every output socket channel holds
// the class of its rack, resends, and every controller goes through its processing once with
// its default value.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Group.h"
#include "foundation/SessionState.h"
#include "modules/OutputSocketModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_OutputSocketModulesConsoleTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

class OutputSocketsEveryModel : public ProcessingModulesFixture, public ::testing::WithParamInterface<uint8_t> {
protected:
    void SetUp() override {
        ProcessingModulesFixture::SetUp();
        tUpward<tEngineServices>::Register(&Rec);
    }
    void TearDown() override {
        ProcessingModulesFixture::TearDown();
        tUpward<tEngineServices>::Register(nullptr);
    }
    routingtest::tByteRecordingEngine Rec;
};

TEST_P(OutputSocketsEveryModel, EveryControllerFiresItsDefault) {
    tConsole& console = BuildModelConsole(GetParam(), false);
    int64_t sockets = 0;
    for (tGroup* g : console) {
        if (g->ID < ctInternalSocketOutputs || g->ID > 126) continue;
        for (tChannel* ch : *g) {
            SCOPED_TRACE(::testing::Message() << "socket " << std::hex << ch->DataRec.ID);
            ASSERT_EQ(ch->Count(), 1);
            auto* m = dynamic_cast<tOutputSocketModule*>(ch->Items(0));
            ASSERT_NE(m, nullptr);
            m->ResendControllers();
            for (tController* k : *m) {
                const float d = k->DefaultValue;
                k->OutputValue = k->PrevOutputValue = k->Value = k->NextValue = d;
                m->ProcessOutput(*k);
            }
            ++sockets;
        }
    }
    EXPECT_GT(sockets, 8);
    EXPECT_FALSE(Rec.Sent.empty());
}

INSTANTIATE_TEST_SUITE_P(OutputSockets, OutputSocketsEveryModel, ::testing::ValuesIn(testsupport::ModelTypesUnderTest()),
                         [](const ::testing::TestParamInfo<uint8_t>& I) { return "Type" + std::to_string(I.param); });

}  // namespace

}  // namespace zx::test_OutputSocketModulesConsoleTest
