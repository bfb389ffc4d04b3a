// Consoles of every model built with the talkback trim and video link modules: every
// controller of those modules is processed at its default once; a nodal processor is added
// to an input's first aux send and removed again where the model has the pool.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Group.h"
#include "foundation/RTControls.h"
#include "foundation/SessionState.h"
#include "modules/NodalProcessors.h"
#include "modules/SendModules.h"
#include "modules/TalkbackTrimModule.h"
#include "modules/VideoLinkModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TalkbackVideoNodalModelsTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

class TalkbackVideoEveryModel : public ProcessingModulesFixture, public ::testing::WithParamInterface<uint8_t> {};

std::string CaseName(const ::testing::TestParamInfo<uint8_t>& Info) { return "Type" + std::to_string(Info.param); }

TEST_P(TalkbackVideoEveryModel, EveryControllerFiresItsDefault) {
    tConsole& console = BuildModelConsole(GetParam(), false);
    int32_t trims = 0, videos = 0;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch) {
                const uint8_t t = m->ID.Module;
                if (t != mtTBTrim && t != mtVideoLink) continue;
                SCOPED_TRACE(::testing::Message() << "channel " << ch->DataRec.ID << " module " << int(t));
                trims += dynamic_cast<tTalkbackTrimModule*>(m) != nullptr;
                videos += dynamic_cast<tVideoLinkModule*>(m) != nullptr;
                for (tController* control : *m) m->ProcessOutput(*control);
                m->ResendControllers();
                ProcessInputQueue();
                for (tController* control : *m) {
                    // The talk-busses tally toggles with every talk-to change.
                    if (t == mtTBTrim && control->ID.Parameter == ctlTalkBusses) continue;
                    EXPECT_EQ(control->OutputValue, control->DefaultValue) << "parameter " << int(control->ID.Parameter);
                }
            }
    EXPECT_EQ(trims, console.ChannelCount(ctTalkbackOutputs));
    EXPECT_EQ(videos, console.ChannelCount(ctVideoLink));

    tChannel* input = console.FindChannelID(0x0100);
    tChannel* aux = console.FindChannelID(0x0500);
    auto* send = input && aux ? dynamic_cast<tAuxSendModule*>(input->FindModule(mtAuxSend, 0)) : nullptr;
    if (!NodalProcessors() || !send || !send->NodalInsertControl) return;
    AddProcessor(*send);
    EXPECT_EQ(send->NodalProcessorID, FirstNodalProcessorID);
    RemoveProcessor(*send);
    EXPECT_EQ(send->NodalProcessorID, 0);
    EXPECT_EQ(GetAllocation(), (tNodalProcessorAllocation{0}));
}

INSTANTIATE_TEST_SUITE_P(TalkbackVideo, TalkbackVideoEveryModel, ::testing::ValuesIn(testsupport::ModelTypesUnderTest()), CaseName);

}  // namespace

}  // namespace zx::test_TalkbackVideoNodalModelsTest
