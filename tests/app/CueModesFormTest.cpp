// The cue modes panel as the program is wired: what it shows of auto-update and relative
// changes as the snapshot views refresh, and where it goes when dragged by mouse or touch,
// remembered for the next time it opens.
#include <gtest/gtest.h>

#include <string>

#include "foundation/CommandManager.h"
#include "foundation/Globals_Models.h"
#include "foundation/Globals_Names.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "session/forms/MainUnit.h"
#include "snapshots/SnapshotCommands.h"
#include "snapshots/SnapshotData.h"
#include "snapshots/SnapshotForms.h"
#include "snapshots/forms/CueModesForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "ui/TouchServices.h"

// Each test file has a namespace of its own, so that test files can share a translation unit.
namespace zx::test_CueModesFormTest {

namespace {

class CueModesFormTest : public mainunittest::MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        MakeForm().LoadSession(WriteSession("cuemodes.ses", 14));
        ASSERT_NE(Console(), nullptr);
        tSnapshotList& l = SnapshotList();
        while (l.Count() < 3) {
            TSnapshotDetail fromConsole;
            l.CreateSnapshot(l.Count(), fromConsole);
        }
        // Group 1 keeps relative changes of section 1, group 2 none; snapshot 1 is in no group.
        l.Groups->AddGroup("Act 1", 0);
        l.Groups->AddGroup("Act 2", 0);
        l.Groups->SetGroupRelativeChanges(1, 1, 0x1);
        l.Items(0)->GroupNumber = 0;
        l.Items(1)->GroupNumber = 1;
        l.Items(2)->GroupNumber = 2;
        l.GroupOptions = 0;
        l.CurrentSnapshotIndex = 0;
        SnapshotGlobals().SnapshotAutoUpdate = SnapshotGlobals().SnapshotAutoUpdateRequest = false;
        // Where the panel sat is kept in the settings file, as on a console.
        Globals().SettingsFile = Folder + "/WS1.INI";
        TouchFormsGlobals().RestoreFormPlacements = true;
    }
    void TearDown() override {
        ShowCueModesForm(false);
        MainThreadQueue().Drain();
        TouchServices().SurfaceScreenForms[2] = nullptr;
        if (Screen2) Screen2->Free();
        MainThreadQueue().Drain();
        MainFormFixture::TearDown();
    }
    static TCueModesForm& Open() {
        ShowCueModesForm(true);
        EXPECT_NE(CueModesForm(), nullptr);
        return *CueModesForm();
    }
    static void Mouse(TCueModesForm& F, TMouseAction Action, TPoint P) { SimulateMouse(F, Action, mbLeft, P.X, P.Y); }

    TForm* Screen2 = nullptr;
};

TEST_F(CueModesFormTest, ShowsAutoUpdateAndRelativeChangesAsTheViewsRefresh) {
    TCueModesForm& f = Open();
    EXPECT_EQ(f.TitleCaption->Caption(), "CUE MODES");
    EXPECT_EQ(f.AutoUpdateCaption->Caption(), "auto-update");
    EXPECT_FALSE(f.TitleLabel1->Visible());
    EXPECT_FALSE(f.CloseButton->Visible());
    struct tCase {
        const char* What;
        int32_t AutoUpdate;      // the command's value; -1 leaves it
        uint32_t GroupOptions;
        int32_t Current;
        int32_t AutoShown;
        TColor AutoColour;
        int32_t RelativeShown;
        TColor RelativeColour;
    };
    const tCase cases[] = {
        {"all off", -1, 0, 0, 0, 5197823, 0, 8421504},
        {"auto-update on", 1, 0, 0, 1, 45056, 0, 8421504},
        {"relative changes kept, current snapshot in no group", -1, 2, 0, 1, 45056, 1, 696786},
        {"current snapshot in a group with relative changes", -1, 2, 1, 1, 45056, 2, 45056},
        {"current snapshot in a group without", 0, 2, 2, 0, 5197823, 1, 696786},
        {"the option off again", -1, 1, 1, 0, 5197823, 0, 8421504},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.What);
        SnapshotList().GroupOptions = c.GroupOptions;
        SnapshotList().CurrentSnapshotIndex = c.Current;
        if (c.AutoUpdate >= 0) CommandList().Execute(SnapshotCommandSection, 156, 0, c.AutoUpdate, false);
        else SnapshotForms().GetValues();
        EXPECT_EQ(f.AutoUpdateLabel->Value(), c.AutoShown);
        EXPECT_EQ(f.AutoUpdateBevel->Color(), c.AutoColour);
        EXPECT_EQ(f.RelativeChangesLabel->Value(), c.RelativeShown);
        EXPECT_EQ(f.RelativeChangesBevel->Color(), c.RelativeColour);
    }
}

// Dragged with the mouse it follows the pointer inside the main window; over the second
// screen's form it moves there, and it opens there the next time.
TEST_F(CueModesFormTest, DraggedOntoTheSecondScreenItStaysThere) {
    Screen2 = CreateForm<TForm>(nullptr);
    Screen2->SetBounds(2000, 100, 800, 600);
    Screen2->Show();
    TouchServices().SurfaceScreenForms[2] = Screen2;

    TCueModesForm& f = Open();
    EXPECT_EQ(f.Parent(), MainUnit().MainForm);
    EXPECT_EQ(f.IniParameter, 0);
    EXPECT_EQ(f.Left(), 96);
    // Inside the main window: it follows the pointer.
    f.SetBounds(200, 300, f.Width(), f.Height());
    Mouse(f, TMouseAction::Down, {10, 10});
    EXPECT_TRUE(f.MouseMoving);
    Mouse(f, TMouseAction::Move, {40, 30});
    EXPECT_EQ(f.Left(), 230);
    EXPECT_EQ(f.Top(), 320);
    // Over the second screen's form.
    const TPoint target = f.ScreenToClient(Screen2->ClientToScreen({110, 60}));
    Mouse(f, TMouseAction::Move, target);
    EXPECT_EQ(f.Parent(), Screen2);
    // The pressed point is still under the pointer.
    EXPECT_EQ(f.ClientToScreen({10, 10}), Screen2->ClientToScreen({110, 60}));
    const int32_t left = f.Left(), top = f.Top();
    Mouse(f, TMouseAction::Up, {10, 10});
    EXPECT_FALSE(f.MouseMoving);
    EXPECT_EQ(f.IniParameter, 2);
    EXPECT_EQ(f.Parent(), Screen2);

    ShowCueModesForm(false);
    MainThreadQueue().Drain();
    ASSERT_EQ(CueModesForm(), nullptr);
    TCueModesForm& again = Open();
    EXPECT_EQ(again.Parent(), Screen2);
    EXPECT_EQ(again.IniParameter, 2);
    EXPECT_EQ(again.Left(), left);
    EXPECT_EQ(again.Top(), top);
}

// A touch anywhere on it, a label too, starts a move; the finger moves it; letting go drops it.
TEST_F(CueModesFormTest, ATouchOnALabelMovesItInsideTheMainWindow) {
    TCueModesForm& f = Open();
    f.SetBounds(200, 300, f.Width(), f.Height());
    // On the converter's main window it lies behind the window's own notes box there.
    f.BringToFront();
    const tPXLabel32& label = *f.RelativeChangesLabel;
    const TPoint at{label.Left() + 10, label.Top() + 5};
    SimulateTouch(f, TTouchAction::Down, at.X, at.Y);
    EXPECT_TRUE(f.TouchMoving);
    SimulateTouch(f, TTouchAction::Move, at.X + 25, at.Y + 15);
    EXPECT_EQ(f.Left(), 225);
    EXPECT_EQ(f.Top(), 315);
    SimulateTouch(f, TTouchAction::Up, at.X + 25, at.Y + 15);
    EXPECT_FALSE(f.TouchMoving);
    EXPECT_EQ(f.IniParameter, 0);
    EXPECT_EQ(f.Parent(), MainUnit().MainForm);
}

} // namespace

} // namespace zx::test_CueModesFormTest
