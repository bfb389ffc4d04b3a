// The calls the modules make into higher subsystems: unregistered they do nothing, answer
// neutrally and log once.
#include <gtest/gtest.h>

#include <functional>

#include "modules/ModuleFormCalls.h"
#include "modules/ModuleSurfaceCalls.h"
#include "modules/SnapshotEditorCalls.h"
#include "modules/SnapshotRecallCalls.h"
#include "tests/LogCaptureSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_ModuleUpwardCallsTest {

namespace {

TEST(ModuleUpwardCallsTest, EveryInterfaceUnregisteredDoesNothingAndLogsOnce) {
    ::testsupport::tLogCapture log;
    tUpwardOverride<tSnapshotRecallCalls> r(nullptr);
    tUpwardOverride<tSnapshotEditorCalls> e(nullptr);
    tUpwardOverride<tModuleSurfaceCalls> s(nullptr);
    tUpwardOverride<tModuleFormCalls> f(nullptr);
    struct tCase {
        const char* Name;
        std::function<void()> Call;
    };
    const tCase cases[] = {
        // The control room's offline snapshot: none held, no current snapshot.
        {"Snapshots.TakeConsoleSnapshot", [] { EXPECT_EQ(SnapshotRecallCalls().TakeConsoleSnapshot(), nullptr); }},
        {"Snapshots.CurrentSnapshotIndex", [] { EXPECT_EQ(SnapshotRecallCalls().CurrentSnapshotIndex(), -1); }},
        // No snapshot list editor is open.
        {"Snapshots.SnapshotEditorOpen", [] { EXPECT_FALSE(SnapshotEditorCalls().SnapshotEditorOpen()); }},
        {"Snapshots.RemoveChannelFromSnapshots", [] { SnapshotEditorCalls().RemoveChannelFromSnapshots(0x0E03); }},
        // No surface shows the join function or an update option; no channel copy is set up.
        {"Surfaces.ScreenUpdateOptionOn", [] { EXPECT_FALSE(ModuleSurfaceCalls().ScreenUpdateOptionOn()); }},
        {"Forms.ShowsChannelCopy", [] { EXPECT_FALSE(ModuleFormCalls().ShowsChannelCopy()); }},
    };
    for (const tCase& k : cases) {
        k.Call();
        k.Call();
        EXPECT_EQ(log.UnregisteredNotes(k.Name), 1u) << k.Name;
    }
}

} // namespace

}  // namespace zx::test_ModuleUpwardCallsTest
