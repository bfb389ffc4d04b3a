#include "tests/TestMain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/widgets/Forms.h"
#include "platform/UnitState.h"

// The address sanitizer's settings for the test runs (ASAN_OPTIONS still overrides them). The
// tests make and free many large buffers (pixel surfaces, session streams): a 16 MB quarantine
// and eight frames of allocation stack cost about a third less than the defaults, and a report
// still names where the block was made and freed.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=8"; }

namespace testsupport {

namespace {

struct tChildMain {
    const char* Flag;
    int (*Main)(int, char**);
};

std::vector<tChildMain>& ChildMains() {
    static std::vector<tChildMain> mains;
    return mains;
}

// Every unit back to its start-up values before each test, and once more after the last one,
// so that what the tests left ends while everything it refers to is still there.
class tUnitStateEnvironment : public ::testing::Environment, public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { zx::ResetAllUnits(); }
    void TearDown() override { zx::ResetAllUnits(); }
};

} // namespace

bool RegisterChildMain(const char* Flag, int (*Main)(int argc, char** argv)) {
    ChildMains().push_back({Flag, Main});
    return true;
}

} // namespace testsupport

int main(int argc, char** argv) {
    using namespace testsupport;
    // Made first, so that a child's windows too are freed before the statics they use.
    zx::TApplication application;
    if (argc > 1)
        for (const tChildMain& c : ChildMains())
            if (std::strcmp(argv[1], c.Flag) == 0) return c.Main(argc, argv);

    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest owns both registrations; the listener is released from the list before the
    // environment frees it.
    auto* environment = new tUnitStateEnvironment;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(environment);
    ::testing::AddGlobalTestEnvironment(environment);
    const int result = RUN_ALL_TESTS();
    listeners.Release(environment);
    return result;
}
