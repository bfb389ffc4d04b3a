// The auto-update overlay: its pictures and where it sits on its surface screen.
#include <gtest/gtest.h>

#include "tests/ui/TouchTestSupport.h"
#include "ui/AutoUpdateOptionDisplay.h"
#include "ui/WindowUtils.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_AutoUpdateOptionDisplayTest {

namespace {

namespace testing {
using namespace ::zx::testing;

using AutoUpdateOverlay = TouchFixture;

TEST_F(AutoUpdateOverlay, SitsAtTheBottomLeftOfItsScreenAndKeepsAboveTheScreensEdgeInATallLayout) {
    // A surface screen laid out 2048 high, whose client area ends below the monitor.
    const int32_t screenHeight = ScreenResolution().Height;
    ASSERT_GT(screenHeight, 0);
    ASSERT_LT(screenHeight, 2000);
    auto* screen = CreateForm<TForm>(nullptr);
    screen->SetBorderStyle(bsNone);
    screen->SetBounds(40, 0, 400, 2048);
    const TPoint origin = screen->ClientOrigin();
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        TouchServices().ScreenLayoutFlag = flag;
        auto* overlay = CreateForm<TAutoUpdateOptionDisplayForm>(screen);
        EXPECT_EQ(overlay->Width(), 82);
        EXPECT_EQ(overlay->Height(), 41);
        EXPECT_EQ(overlay->Left(), origin.X);
        // Flush with the bottom edge of the screen, or at the layout's bottom line.
        EXPECT_EQ(overlay->Top(), flag == 1 ? screenHeight - 40 : origin.Y + 2049 - 41);
        EXPECT_EQ(overlay->FormStyle(), fsStayOnTop);
        EXPECT_TRUE(overlay->NoActivate());
        EXPECT_FALSE(overlay->EnableFocus);
        EXPECT_TRUE(overlay->SecondFunctionImage->Visible());
        EXPECT_FALSE(overlay->AutoUpdateImage->Visible());
        EXPECT_FALSE(overlay->PlayerUpdateImage->Visible());
        EXPECT_FALSE(overlay->CloseButton->Visible());
        EXPECT_EQ(overlay->AutoUpdateImage->BoundsRect(), Bounds(0, 0, 82, 39));
        overlay->Free();
    }
    screen->Free();
}

} // namespace zx::testing

}  // namespace

}  // namespace zx::test_AutoUpdateOptionDisplayTest
