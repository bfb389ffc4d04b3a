// The whole-state dump used to show that failed loads change nothing: it sees changes deep in
// any unit, and no unit with a reset of its own is left out of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "foundation/ConsoleMap.h"
#include "foundation/Globals_Models.h"
#include "foundation/IOServices.h"
#include "foundation/SessionState.h"
#include "foundation/SharedState.h"
#include "platform/UnitState.h"
#include "session/SessionLoad.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotData.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/StateDumpTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_StateDumpTest {

using namespace zx;

namespace {

TEST(StateDump, SeesAChangeAnywhereAndNothingElse) {
    ResetSession();
    ResetGlobals();
    // The parts changed below are there before and after.
    SnapshotList();
    DestinationChoice();
    LoadedSessionFile();
    const std::string before = statedump::ProgramStateDump();
    EXPECT_TRUE(statedump::SameState(before, statedump::ProgramStateDump()));
    struct {
        const char* Name;
        std::function<void()> Change, Undo;
    } const cases[] = {
        {"layout deep in the session", [] { Session().ConsoleLayout.Layout(3).Slots[2][4] = 77; },
         [] { Session().ConsoleLayout.Layout(3).Slots[2][4] = 0; }},
        {"console type", [] { Session().ConsoleType = 14; }, [] { Session().ConsoleType = 0; }},
        {"an I/O device", [] { Session().IODevices = std::make_unique<tIODeviceList>(); },
         [] { Session().IODevices.reset(); }},
        {"a session part", [] { SnapshotList().FourierSafe = true; }, [] { SnapshotList().FourierSafe = false; }},
        {"a program option", [] { Globals().AutoSaveTime = 9; }, [] { Globals().AutoSaveTime = 0; }},
        {"a tick", [] { Shared().ConsoleTickCounter = 3; }, [] { Shared().ConsoleTickCounter = 0; }},
        {"the destination", [] { DestinationChoice().DestBusMode = 4; }, [] { DestinationChoice().DestBusMode = 0; }},
        {"the loaded file's date", [] { LoadedSessionFile().SessionFileDate = 46000.5; },
         [] { LoadedSessionFile().SessionFileDate = 0; }},
        {"the mix passes' name", [] { LoadedSessionFile().MixPassSessionName = "D:\\Projects\\a.ses"; },
         [] { LoadedSessionFile().MixPassSessionName.clear(); }},
        {"a flag of the console map", [] { ConsoleMapGlobals().TheatreFlag = true; },
         [] { ConsoleMapGlobals().TheatreFlag = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        EXPECT_FALSE(statedump::SameState(before, statedump::ProgramStateDump()));
        c.Undo();
        EXPECT_TRUE(statedump::SameState(before, statedump::ProgramStateDump()));
    }
    ResetSession();
}

TEST(StateDump, EveryUnitWithAResetIsInTheDump) {
    // The source tree, above the build folder that holds the test executable, or above the folder
    // the test runs in (file names in the code are relative to the tree, so __FILE__ cannot say).
    std::filesystem::path root;
    for (const std::filesystem::path& p : {testsupport::ExecutableFolder().parent_path(),
                                           std::filesystem::current_path(), std::filesystem::current_path().parent_path()})
        if (root.empty() && std::filesystem::exists(p / "foundation" / "SessionState.h")) root = p;
    ASSERT_FALSE(root.empty()) << "source tree not found from " << std::filesystem::current_path();
    const std::set<std::string> covered(statedump::CoveredResets().begin(), statedump::CoveredResets().end());
    const std::regex reset(R"(^void (Reset\w+)\(\);)");
    int found = 0;
    for (const char* library : {"foundation", "modules", "snapshots", "session", "ui", "app"}) {
        if (!std::filesystem::exists(root / library)) continue;
        for (const auto& e : std::filesystem::directory_iterator(root / library)) {
            if (e.path().extension() != ".h") continue;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) {
                std::smatch m;
                if (!std::regex_search(line, m, reset)) continue;
                ++found;
                EXPECT_TRUE(covered.count(m[1].str())) << m[1] << " in " << e.path().filename() << " is not in the state dump";
            }
        }
    }
    EXPECT_GT(found, 20);
}

TEST(StateDump, EveryRegisteredUnitIsInTheDump) {
    const std::set<std::string> covered(statedump::CoveredUnits().begin(), statedump::CoveredUnits().end());
    const std::vector<std::string> units = RegisteredUnits();
    for (const std::string& unit : units) {
        // The upward interfaces register under their type's name: they hold which
        // implementation is wired, and the composition root's test checks those.
        if (unit.rfind("N2zx", 0) == 0) continue;
        EXPECT_TRUE(covered.count(unit)) << unit << " resets state that is not in the state dump";
    }
    EXPECT_GT(units.size(), 30u);
}

} // namespace

}  // namespace zx::test_StateDumpTest
