// The recall scope commands of one stored snapshot.
#include <gtest/gtest.h>

#include "snapshots/RecallScope.h"
#include "tests/snapshots/SnapshotTestSupport.h"

namespace zx::test_RecallScopeTest {

namespace {
using namespace ::zx::snaptest;

constexpr uint16_t In1 = 0x0101;
constexpr uint16_t In2 = 0x0102;

class RecallScopeTest : public SnapshotListFixture {
protected:
    uint8_t FaderFlags(tConsoleSnapshot& S, uint16_t Channel) {
        tChannelSnapshot* c = ChannelOf(S, Channel);
        const int i = c->FindModuleIndex(12);
        return c->Items(i)->ScopeFlags;
    }
};

TEST_F(RecallScopeTest, ModuleCommandChangesOnlyItsTargetAndRefusesAMissingSnapshot) {
    tConsoleSnapshot* s = Take(nullptr, 100);
    // Out of range: nothing changes.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 5, (In1 << 16) | (12 << 8), false);
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, -1, (In1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 0);
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (In1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 4);
    EXPECT_EQ(FaderFlags(*s, In2) & 4, 0);
    // A channel-type target reaches every input; bit 0 puts the module back in scope.
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8), false);
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8) | 1, false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 0);
    ModuleRecallScopeCommand(nullptr, rsModuleRecallScope, 0, (1 << 16) | (12 << 8), false);
    EXPECT_EQ(FaderFlags(*s, In1) & 4, 4);
    EXPECT_EQ(FaderFlags(*s, In2) & 4, 4);
}

} // namespace

} // namespace zx::test_RecallScopeTest
