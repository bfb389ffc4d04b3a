// The touch toolkit's calls into the keypads and the touch-turn encoder.
#include <gtest/gtest.h>

#include "foundation/Upward.h"
#include "platform/Graphics.h"
#include "tests/LogCaptureSupport.h"
#include "tests/ui/TouchCallsTestSupport.h"
#include "ui/TouchServices.h"
#include "ui/TouchTurnerCalls.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_TouchCallsTest {

namespace {

TEST(TouchCallsTest, UnregisteredTheyDoNothingAndLogOnceByName) {
    ::testsupport::tLogCapture log;
    tUpwardOverride<tTouchCalls> none(nullptr);
    tUpwardOverride<tTouchTurnerCalls> noTurner(nullptr);
    for (int i = 0; i < 2; ++i) {
        TouchCalls().CloseKeyPads(nullptr);
        TouchTurnerCalls().TouchTurnerRelease(nullptr);
        TouchCalls().ShowTextKeypad(nullptr, TRect{}, 0);
        TouchCalls().HideTextKeypad(nullptr);
        EXPECT_EQ(TouchTurnerCalls().TouchTurnerControl(), nullptr);
        TouchTurnerCalls().TouchTurnerAssign(nullptr, nullptr);
        TouchTurnerCalls().TouchTurnerSetLCD("", "", "", "");
    }
    for (const char* name : {"Touch.CloseKeyPads", "Touch.TouchTurnerRelease", "Touch.ShowTextKeypad",
                             "Touch.HideTextKeypad", "Touch.TouchTurnerControl", "Touch.TouchTurnerAssign",
                             "Touch.TouchTurnerSetLCD"})
        EXPECT_EQ(log.UnregisteredNotes(name), 1u) << name;
    int closed = 0;
    {
        ::testsupport::tTouchCallsDouble keypads;
        keypads.OnCloseKeyPads = [&](TCustomForm*) { ++closed; };
        TouchCalls().CloseKeyPads(nullptr);
    }
    TouchCalls().CloseKeyPads(nullptr);
    EXPECT_EQ(closed, 1);
}

} // namespace

}  // namespace zx::test_TouchCallsTest
