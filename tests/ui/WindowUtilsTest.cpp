/*
 * Checks the window helpers against the application's own state: the message box request they
 * raise, the screen cursor, the screen size and the conversion of rectangles. A hook answers the
 * message box, so no one has to press a button. Both tests initialize the application first, since
 * the helpers work through it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Forms.h"
#include "ui/WindowUtils.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_WindowUtilsTest {

using namespace zx;

TEST(WindowUtils, AttentionBoxCursorAndScreen) {
    Application().Initialize();
    std::vector<TMessageBoxRequest> boxes;
    // The hook copies each request and answers OK. It refers to the local list, so it must be gone
    // before the test ends.
    const TMessageBoxHook before = SetMessageBoxHook([&](const TMessageBoxRequest& r) {
        boxes.push_back(r);
        return mrOk;
    });
    ShowAttention("Console type mismatch");
    // Restored before the assertions, because a failing ASSERT_EQ leaves the test at once.
    SetMessageBoxHook(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Caption, "Attention");
    EXPECT_EQ(boxes[0].Text, "Console type mismatch");
    EXPECT_EQ(boxes[0].Type, mtWarning);
    EXPECT_EQ(boxes[0].Buttons, mbOK);

    WaitCursor();
    EXPECT_EQ(ScreenCursor(), crHourGlass);
    ArrowCursor();
    EXPECT_EQ(ScreenCursor(), crDefault);

    ReadScreenResolution();
    EXPECT_GT(ScreenResolution().Width, 0);
    EXPECT_GT(ScreenResolution().Height, 0);
    EXPECT_GE(ScreenResolution().ColourDepth, 24);
}

TEST(WindowUtils, RectanglesBetweenClientAndScreen) {
    Application().Initialize();
    TForm* f = CreateForm<TForm>(nullptr);
    f->SetBorderStyle(bsNone);
    f->SetBounds(100, 50, 200, 150);
    f->SetBorderWidth(1);
    TRect r{10, 20, 30, 40};
    // Form position plus border is the offset: 100 + 1 across and 50 + 1 down, so 10,20,30,40
    // becomes 111,71,131,91. The way back takes the same offset off.
    ClientToScreenRect(*f, r);
    EXPECT_EQ(r, (TRect{111, 71, 131, 91}));
    ScreenToClientRect(*f, r);
    EXPECT_EQ(r, (TRect{10, 20, 30, 40}));
    f->Free();
}

}  // namespace zx::test_WindowUtilsTest
