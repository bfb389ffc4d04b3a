#pragma once
// Unit state back to its start-up values. Every unit that keeps state registers its reset
// here once, beside that state; the tests reset all of them before each test, so that no
// test sees what another one left behind.
#include <cstdint>
#include <string>
#include <vector>

namespace zx {

using tUnitReset = void (*)();

// Windows: the application's choice of main form, dropped first. Objects: state holding objects that refer to other units' state (the session's
// console tree), ended while what they refer to is still there. Values: everything else.
enum class tResetPhase : uint8_t { Windows, Objects, Values };

// Registers a unit's reset. Returns true, so that a unit registers while its statics are
// initialised:  const bool ResetRegistered = RegisterUnitReset("Globals", &ResetGlobals);
bool RegisterUnitReset(const char* Unit, tUnitReset Reset, tResetPhase Phase = tResetPhase::Values);
// Calls every registered reset, phase by phase, each phase in the order of registration
// (including a reset that another one registers on its way).
void ResetAllUnits();
// The names of the registered units, in that order.
std::vector<std::string> RegisteredUnits();

} // namespace zx
