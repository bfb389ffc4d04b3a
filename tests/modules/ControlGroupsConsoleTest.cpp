// Consoles of every model with their control groups and multi groups: each group is in the
// table, takes members, and every controller of it goes through its processing once with its
// default value; the groups then let their members go.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/RTControls.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "tests/ModelSliceSupport.h"
#include "tests/modules/ModuleFactoryTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControlGroupsConsoleTest {

namespace {

using namespace zx;
using namespace zx::factorytest;

class ControlGroupsEveryModel : public EveryModelVariantFixture {};

TEST_P(ControlGroupsEveryModel, EveryControllerFiresItsDefault) {
    const tModelCase& c = GetParam();
    Session().ConsoleVariantFlags = {c.Theatre, c.Broadcast, false};
    ConsoleMapGlobals().TheatreFlag = c.Theatre;
    ConsoleMapGlobals().BroadcastFlag = c.Broadcast;
    tConsole& console = BuildModelConsole(c.Type, false);
    const int32_t nGroups = ConsoleMapGlobals().ConsoleRec.nControlGroups;
    for (int32_t i = 0; i < MaxControlGroups; ++i) EXPECT_EQ(ControlGroupModule(i) != nullptr, i < nGroups) << i;

    // Every input joins the first control group and the first multi.
    std::vector<tControlGroup*> groups;
    for (tGroup* g : console)
        for (tChannel* ch : *g)
            for (tModule* m : *ch)
                if (m->ID.Module == mtControlGroup) {
                    auto* group = dynamic_cast<tControlGroup*>(m);
                    ASSERT_NE(group, nullptr) << ch->DataRec.ID;
                    groups.push_back(group);
                }
    ASSERT_FALSE(groups.empty());
    int32_t position = 0;
    if (tGroup* inputs = console.FindGroup(ctInputs))
        for (tChannel* ch : *inputs) {
            auto* f = dynamic_cast<tFaderModule*>(ch->FaderModule);
            ASSERT_NE(f, nullptr);
            if (nGroups > 0) f->ControlGroupsControl[0]->DirectInput(0, std::bit_cast<float>(1u));
            if (console.FindChannelID(0x1200))
                f->MultiChannelControl->DirectInput(0, std::bit_cast<float>(0x1200u | uint32_t(position++) << 16));
        }
    ProcessInputQueue();

    int64_t controllers = 0;
    for (tControlGroup* group : groups) {
        SCOPED_TRACE(::testing::Message() << "group " << group->Channel()->DataRec.ID);
        group->ResendControllers();
        for (tController* k : *group) {
            const float d = k->DefaultValue;
            k->OutputValue = k->PrevOutputValue = k->Value = k->NextValue = d;
            group->ProcessOutput(*k);
            ++controllers;
        }
        group->CheckSolos();
        group->CheckFlashingMute();
        group->SwitchAuxSend();
    }
    ProcessInputQueue();
    EXPECT_GT(controllers, int64_t(groups.size()));
    if (nGroups > 0) {
        EXPECT_GT(ControlGroupModule(0)->MemberCount(), 0);
    }
    for (tControlGroup* group : groups) {
        group->ClearMembers();
        EXPECT_EQ(group->MemberCount(), 0);
    }
    ProcessInputQueue();
    EXPECT_TRUE(Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(ControlGroups, ControlGroupsEveryModel, ::testing::ValuesIn(ModelVariantCases()),
                         ModelCaseName);

}  // namespace

}  // namespace zx::test_ControlGroupsConsoleTest
