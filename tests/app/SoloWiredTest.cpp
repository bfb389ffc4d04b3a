// The solo busses of a session loaded by the wired program: an input's solo reaches solo 1
// and its "solo clear" takes it away again.
#include <gtest/gtest.h>

#include "foundation/ConsoleMap.h"
#include "modules/FaderModule.h"
#include "modules/SoloModule.h"
#include "tests/session/MainUnitTestSupport.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_SoloWiredTest {

namespace {

class WiredSolo : public mainunittest::MainFormFixture {};

TEST_F(WiredSolo, ALoadedSessionSolosThroughItsSoloBusses) {
    const std::string file = WriteSession("solo.ses", 14);
    TMainForm& form = MakeForm();
    form.LoadSession(file);
    ASSERT_NE(Console(), nullptr) << (Messages.empty() ? "" : Messages.back());
    tSoloModule* solo1 = SoloModuleAt(0);
    ASSERT_NE(solo1, nullptr);
    ASSERT_NE(SoloModuleAt(1), nullptr);
    tGroup* inputs = Console()->FindGroup(ctInputs);
    ASSERT_NE(inputs, nullptr);
    ASSERT_GT(inputs->Count(), 1);
    auto* a = dynamic_cast<tFaderModule*>(inputs->Items(0)->FaderModule);
    auto* b = dynamic_cast<tFaderModule*>(inputs->Items(1)->FaderModule);
    ASSERT_TRUE(a && b && a->SoloControl && b->SoloControl);
    a->SoloControl->DirectInput(0, 1);
    b->SoloControl->DirectInput(0, 1);
    EXPECT_EQ(solo1->ActiveSolos.Count(), 2);
    EXPECT_EQ(solo1->SoloClearControl->OutputValue, 1.0f);
    solo1->SoloClearControl->DirectInput(0, 0);
    EXPECT_EQ(solo1->ActiveSolos.Count(), 0);
    EXPECT_EQ(a->SoloControl->OutputValue, 0.0f);
    EXPECT_EQ(b->SoloControl->OutputValue, 0.0f);
}

} // namespace

}  // namespace zx::test_SoloWiredTest
