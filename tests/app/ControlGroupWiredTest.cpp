// Control groups in the wired program: a loaded session's control groups are in their table,
// its channels join them through their own membership, and the group fader moves them.
#include <gtest/gtest.h>

#include <bit>

#include "foundation/ControllerChanges.h"
#include "modules/ControlGroup.h"
#include "modules/FaderModule.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ControlGroupWiredTest {

namespace {

class WiredControlGroups : public mainunittest::MainFormFixture {};

TEST_F(WiredControlGroups, ALoadedSessionsChannelsJoinAndFollowTheirGroups) {
    const std::string file = WriteSession("groups.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr);
    const int32_t n = ConsoleMapGlobals().ConsoleRec.nControlGroups;
    ASSERT_GT(n, 2);
    for (int32_t i = 0; i < MaxControlGroups; ++i)
        EXPECT_EQ(dynamic_cast<tControlGroup*>(ControlGroupModule(i)) != nullptr, i < n) << i;

    // Input 2 joins control groups 1 and 3 as a recall of its membership would.
    tChannel* ch = Console()->FindChannelID(0x0101);
    ASSERT_NE(ch, nullptr);
    auto* f = dynamic_cast<tFaderModule*>(ch->FaderModule);
    ASSERT_NE(f, nullptr);
    f->FaderControl->DirectInput(0, 0.0f);
    f->ControlGroupsControl[0]->DirectInput(0, std::bit_cast<float>(0b101u));
    EXPECT_EQ(ch->DataRec.ControlGroups.to_ullong(), 0b101u);
    auto* g = dynamic_cast<tControlGroup*>(ControlGroupModule(2));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->MemberCount(), 1);
    EXPECT_EQ(g->Member(0), f);
    EXPECT_EQ(ControlGroupModule(1)->MemberCount(), 0);

    // Mode 1: the group fader moves the member's CG level; the group mute mutes it.
    g->FaderControl->DirectInput(0, 4.0f);
    g->MuteControl->DirectInput(0, 1.0f);
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
    EXPECT_FLOAT_EQ(f->VCAControl->OutputValue, 4);
    EXPECT_EQ(f->DisplayMuteControl->OutputValue, 1.0f);
}

} // namespace

}  // namespace zx::test_ControlGroupWiredTest
