#pragma once
// The whole program state as text: the session state, the program globals and every unit's
// state struct, member by member. Two dumps compare equal only when nothing changed between.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zx::statedump {

std::string ProgramStateDump();
// The session state alone: what a load replaces and a save stores.
std::string SessionStateDump();

// Success when both dumps are equal; else names the unit and the place where they part.
::testing::AssertionResult SameState(const std::string& Before, const std::string& After);
// The dump with every address left out: a session rebuilt from its file holds the same state
// at other addresses.
std::string WithoutAddresses(const std::string& Dump);

// The reset functions of units whose state the dump covers (or that hold no state of their
// own that a load could touch); a unit added without a place in the dump is missing here.
const std::vector<std::string>& CoveredResets();

// The same units by the names they register their reset under (platform/UnitState.h).
const std::vector<std::string>& CoveredUnits();

} // namespace zx::statedump
