// What going Live ends, wired as the program is: the channel names keyboards and the "Add
// snapshot to setlist" panel always, a control group's join and the Optocore output ownership
// panel only when their restrictions are set; and the screens that Unattended disables.
#include <gtest/gtest.h>

#include "channel_forms/forms/ChannelNamesCalls.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LiveSecurity.h"
#include "io/forms/ChannelNamesForm.h"
#include "io/forms/ConformOptocoreForm.h"
#include "modules/ControlGroup.h"
#include "settings/ChannelDefaults.h"
#include "settings/ConsoleLock.h"
#include "settings/forms/DefaultsForm.h"
#include "session/SessionFormCalls.h"
#include "settings/forms/LiveSecurityForm.h"
#include "settings/forms/SecurityForms.h"
#include "snapshots/forms/SnapshotSetlistAddEntryForm.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "ui/TouchServices.h"

namespace zx::test_ConsoleLockWiredTest {

namespace {

using namespace zx::mainunittest;

// Tests run on the fixture's console and main form, and each mode change goes through
// SetSecurityMode as a command would. A test first opens the windows or sets the values it
// watches, then changes the mode and checks what is left. The windows are held in global state, so
// they have to be closed between tests.
class ConsoleLockWired : public settingstest::SecurityFixture {
protected:
    void TearDown() override {
        CloseSecurityWindows();
        // A second argument of 0 closes the panel that 1 opens. This comes before the base
        // teardown, while the main form fixture is still up.
        SetlistAddEntryPanelCommand(0, 0, false);
        MainFormFixture::TearDown();
    }
    // Searches the channel's modules by dynamic type, so the result does not depend on module
    // order. The throw means a caller gets a valid reference or the test fails.
    static tControlGroup& Group(int32_t Index) {
        tChannel& c = *Console()->FindGroup(ctControlGroups)->Items(Index);
        for (tModule* m : c)
            if (auto* g = dynamic_cast<tControlGroup*>(m)) return *g;
        throw std::runtime_error("no control group module");
    }
};

TEST_F(ConsoleLockWired, GoingLiveEndsTheEditsItsRestrictionsForbid) {
    struct tCase {
        uint32_t Sections;
        bool JoinEnds;
        bool OptocoreCloses;
    };
    // Each restriction is one bit of Sections. With 0 both the join and the Optocore panel survive
    // Live; 1u << 4 (16) ends only the join, and 1u << 9 (512) closes only the panel.
    for (const tCase& c : {tCase{0, false, false}, tCase{1u << 4, true, false}, tCase{1u << 9, false, true}}) {
        // The previous round ended in Live, so each round returns to Setup to make the later
        // change a real transition. Sections is set before that change.
        SetSecurityMode(nullptr, scSecurityMode, 0, smSetup, false);
        LiveSecurityState().Sections = c.Sections;
        tChannel& input = *Console()->FindGroup(ctInputs)->Items(0);
        ChannelNamesCalls().OpenChannelNames(*MainUnit().MainForm, {0, 0, 10, 10}, input, 0, nullptr);
        ASSERT_EQ(ChannelNamesForms().Forms.size(), 1u);
        SetlistAddEntryPanelCommand(0, 1, false);
        ASSERT_NE(SnapshotSetlistAddEntryForm(), nullptr);
        tControlGroup& cg = Group(0);
        ASSERT_NE(cg.JoinControl, nullptr);
        cg.JoinControl->NextValue = cg.JoinControl->OutputValue = 1;
        CommandList().Execute(DefaultsCommandSection, dcDefaultsForm, 0, 1, false);
        ASSERT_NE(DefaultsForm(), nullptr);
        ShowConformOptocoreForm();

        SetSecurityMode(nullptr, scSecurityMode, 0, smLive, false);
        // Runs the messages still queued, so that a form whose closing was posted is gone before
        // the checks.
        Application().ProcessMessages();
        // A form may be destroyed or just hidden; either counts as closed.
        EXPECT_TRUE(DefaultsForm() == nullptr || !DefaultsForm()->Visible()) << c.Sections;
        EXPECT_TRUE(ChannelNamesForms().Forms.empty()) << c.Sections;
        EXPECT_TRUE(SnapshotSetlistAddEntryForm() == nullptr || !SnapshotSetlistAddEntryForm()->Visible()) << c.Sections;
        // Compares two booleans, so it also fails if the join ends without its bit: NextValue must
        // be 0 for 16 and still 1 for 0 and 512.
        EXPECT_EQ(cg.JoinControl->NextValue == 0, c.JoinEnds) << c.Sections;
        EXPECT_EQ(ConformOptocoreForm() == nullptr, c.OptocoreCloses) << c.Sections;
        // The panel stays open in the rounds for 0 and 16, and is freed so that it does not carry
        // over into the next one.
        if (ConformOptocoreForm()) ConformOptocoreForm()->Free();
        cg.JoinControl->NextValue = cg.JoinControl->OutputValue = 0;
    }
}

TEST_F(ConsoleLockWired, UnattendedDisablesTheScreensAndThePromptStaysUsable) {
    TForm surface(nullptr);
    // Registers a local form as a surface screen, so that the effect on screens other than the
    // main form can be seen.
    TouchServices().SurfaceScreenForms[1] = &surface;
    SetSecurityMode(nullptr, scSecurityMode, 0, smUnattended, false);
    EXPECT_FALSE(MainUnit().MainForm->Enabled());
    EXPECT_FALSE(surface.Enabled());
    ASSERT_NE(SecurityPasswordForm(), nullptr);
    EXPECT_TRUE(SecurityPasswordForm()->Enabled());
    EXPECT_TRUE(SecurityPasswordForm()->PasswordEdit->Enabled());
    SetSecurityMode(nullptr, scSecurityMode, 0, smSetup, false);
    EXPECT_TRUE(MainUnit().MainForm->Enabled());
    EXPECT_TRUE(surface.Enabled());
    // The table holds a plain pointer to the local form, so the entry is cleared before the form
    // goes out of scope.
    TouchServices().SurfaceScreenForms[1] = nullptr;
}

// The models below the lock (the remote library's bank keys) read the mode through its call.
TEST_F(ConsoleLockWired, TheModelsReadTheModeThroughTheLocksCall) {
    // Each mode differs from the one before it, so a stale value would fail, and the loop ends
    // back in Setup.
    for (int32_t mode : {smLive, smUnattended, smSetup}) {
        SetSecurityMode(nullptr, scSecurityMode, 0, mode, false);
        EXPECT_EQ(ConsoleLockCalls().SecurityMode(), mode);
    }
}

TEST_F(ConsoleLockWired, TheConsoleFormsCloseWithTheConsoleButThePromptStays) {
    CommandList().Execute(SecurityCommandSection, scSecurityPanel, 0, 1, false);
    CommandList().Execute(LiveSecurityCommandSection, lsLiveSecurityPanel, 0, 1, false);
    ASSERT_NE(SecurityForm(), nullptr);
    ASSERT_NE(LiveSecurityForm(), nullptr);
    SetSecurityMode(nullptr, scSecurityMode, 0, smUnattended, false);
    SessionFormCalls().CloseConsoleForms(true);
    EXPECT_EQ(SecurityForm(), nullptr);
    EXPECT_EQ(LiveSecurityForm(), nullptr);
    // The mode is still Unattended after the close, so the password prompt has to outlive the
    // other forms.
    EXPECT_NE(SecurityPasswordForm(), nullptr);
    EXPECT_EQ(SecurityMode(), smUnattended);
}

} // namespace

} // namespace zx::test_ConsoleLockWiredTest
