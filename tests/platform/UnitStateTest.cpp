// The registry of unit resets that puts every unit back to its start-up values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/UnitState.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_UnitStateTest {

using namespace zx;

namespace {

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void RegisterTestUnits() {
    static const bool registered = [] {
        RegisterUnitReset("test values", [] { Calls().push_back("values"); });
        RegisterUnitReset(
            "test objects",
            [] {
                Calls().push_back("objects");
                // A unit used for the first time by another unit's reset.
                static const bool late = RegisterUnitReset("test late", [] { Calls().push_back("late"); });
                (void)late;
            },
            tResetPhase::Objects);
        return true;
    }();
    (void)registered;
}

TEST(UnitState, ObjectsEndBeforeValuesAndAUnitRegisteredOnTheWayIsResetToo) {
    RegisterTestUnits();
    Calls().clear();
    ResetAllUnits();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"objects", "values", "late"}));
    const std::vector<std::string> units = RegisteredUnits();
    for (const char* name : {"test values", "test objects", "test late", "MessageProc", "Dialogs", "Files"})
        EXPECT_NE(std::find(units.begin(), units.end(), name), units.end()) << name;
}

} // namespace

}  // namespace zx::test_UnitStateTest
