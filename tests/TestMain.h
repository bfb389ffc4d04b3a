#pragma once
// The main of every test executable (tests/TestMain.cpp): before each test every unit's state
// goes back to its start-up values; the application the tests' forms belong to ends before
// the unit state they use.

namespace testsupport {

// A main that the test executable runs instead of its tests when its first argument is Flag:
// a test starts its own executable that way to run a whole program in a process of its own.
// Returns true, so that a test file registers while its statics are initialised.
bool RegisterChildMain(const char* Flag, int (*Main)(int argc, char** argv));

} // namespace testsupport
