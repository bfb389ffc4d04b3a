// The Console Security form, the password editor, the password prompt and the Live restrictions
// form, wired as the program is and driven by touches and typed keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelServices.h"
#include "foundation/SessionState.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/LiveSecurity.h"
#include "platform/Timers.h"
#include "platform/widgets/Input.h"
#include "settings/ConsoleLock.h"
#include "settings/forms/LiveSecurityForm.h"
#include "settings/forms/SecurityForms.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/settings/SettingsPanelsSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/Indicators32.h"
#include "ui/WarningForms.h"

namespace zx::test_SecurityFormsTest {

namespace {

using namespace zx::mainunittest;
using namespace zx::settingstest;

// Drives the Security form, the password editor and the password prompt by taps and typed
// characters. The helpers reach the forms through the same commands and character messages that
// the program uses, so a test sees the whole path from key to security mode. Whatever a test
// leaves open is closed in TearDown.
class SecurityForms : public settingstest::SecurityFixture {
protected:
    // The windows go first, while the main form is still there. The base call names
    // MainFormFixture, so a TearDown added to SecurityFixture would not run from here.
    void TearDown() override {
        CloseSecurityWindows();
        // Value 0 closes the restrictions panel. It is done here because the LiveSecurity fixture
        // inherits this TearDown and its tests leave the panel open.
        LiveSecurityPanelCommand(nullptr, lsLiveSecurityPanel, 0, 0, false);
        MainFormFixture::TearDown();
    }
    // Sends one message per character, so the edit's handlers run after each key. The characters
    // are added to what the edit holds, which is why tests clear a rejected entry before typing
    // again.
    static void Type(TEdit& Edit, const std::string& Text) {
        for (char c : Text) SendCharMessage(Edit, c);
    }
    static void Enter(TEdit& Edit) { SendCharMessage(Edit, 13); }
    // The reference is good only until the form closes; OK, and Apply into Unattended, both close
    // it.
    static TSecurityForm& OpenSecurity() {
        CommandList().Execute(SecurityCommandSection, scSecurityPanel, 0, 1, false);
        EXPECT_NE(SecurityForm(), nullptr);
        return *SecurityForm();
    }
};

TEST_F(SecurityForms, APasswordSetInTheEditorGuardsTheWayBackFromLiveAndTheMasterPasswordResetsIt) {
    TSecurityForm* f = &OpenSecurity();
    // NewSecurityMode is the choice made on the form, not the mode in force. It starts at the
    // current mode, so there is nothing to apply yet.
    EXPECT_EQ(f->NewSecurityMode, smSetup);
    EXPECT_FALSE(f->LiveAsteriskLabel->Visible());
    EXPECT_FALSE(f->ApplyButton->Enabled());

    // The editor: OK stays off until the existing password was left valid.
    Tap(*f, *f->LivePasswordButton);
    ASSERT_NE(PasswordEditForm(), nullptr);
    TPasswordEditForm& e = *PasswordEditForm();
    // Type 1 is the Live password and type 2 the Unattended one, the same numbers that
    // scSetPassword takes as its index.
    EXPECT_EQ(e.PasswordType, 1);
    EXPECT_EQ(f->LivePasswordButton->Value(), 1);
    EXPECT_EQ(e.ExistingEdit->MaxLength(), 30);
    EXPECT_EQ(e.ExistingEdit->PasswordChar(), '*');
    EXPECT_FALSE(e.OKButton->Enabled());
    // No Live password is set yet, so any text here is wrong.
    Type(*e.ExistingEdit, "nope");
    Enter(*e.ExistingEdit);
    EXPECT_EQ(e.MessageLabel->Caption(), "existing password is not correct");
    EXPECT_FALSE(e.OKButton->Enabled());
    // With no password set, the empty text is the correct existing password, and Enter on it is
    // what enables OK.
    e.ExistingEdit->SetText("");
    Enter(*e.ExistingEdit);
    EXPECT_TRUE(e.OKButton->Enabled());
    Type(*e.NewEdit, "Gig2");
    Enter(*e.NewEdit);
    Type(*e.ConfirmNewEdit, "Gig3");
    Enter(*e.ConfirmNewEdit);
    EXPECT_EQ(e.MessageLabel->Caption(), "new passwords do not match");
    // A mismatch must leave the same editor open, since e is used again below.
    ASSERT_EQ(PasswordEditForm(), &e);
    e.ConfirmNewEdit->SetText("");
    Type(*e.ConfirmNewEdit, "Gig2");
    Enter(*e.ConfirmNewEdit);
    // Enter in the last field with matching entries stores the password and closes the editor,
    // without a tap on OK. From here e must not be used.
    EXPECT_EQ(PasswordEditForm(), nullptr);
    EXPECT_TRUE(IsLivePassword("Gig2"));
    EXPECT_TRUE(f->LiveAsteriskLabel->Visible());
    EXPECT_EQ(f->LivePasswordButton->Value(), 0);

    // Live by Apply: the form stays.
    Tap(*f, *f->LiveModeButton);
    // Choosing a mode only records the choice and enables Apply; SecurityMode changes when Apply
    // or OK is tapped.
    EXPECT_EQ(f->MessageLabel->Caption(), "Press Apply or OK to enable Live Security");
    EXPECT_TRUE(f->ApplyButton->Enabled());
    Tap(*f, *f->ApplyButton);
    EXPECT_EQ(SecurityMode(), smLive);
    ASSERT_EQ(SecurityForm(), f);
    // Passwords can be edited in Setup only, so leaving Live cannot be avoided by replacing the
    // password first.
    EXPECT_FALSE(f->LivePasswordButton->Enabled());

    // Back to Setup needs the Live password.
    Tap(*f, *f->SetupModeButton);
    EXPECT_TRUE(f->PasswordEdit->Visible());
    EXPECT_EQ(f->MessageLabel->Caption(), "Enter the Live password then press Apply or OK");
    EXPECT_FALSE(f->OKButton->Enabled());
    EXPECT_FALSE(f->ApplyButton->Enabled());
    // Differs from the stored password only in the case of its first letter, which shows that the
    // comparison is case sensitive.
    Type(*f->PasswordEdit, "gig2");
    Enter(*f->PasswordEdit);
    EXPECT_EQ(SecurityMode(), smLive);
    f->PasswordEdit->SetText("");
    Type(*f->PasswordEdit, DefaultMasterPassword);
    // The text is checked as it is typed: OK comes on without Enter, and the mode changes only
    // with the tap below.
    EXPECT_TRUE(f->OKButton->Enabled());
    EXPECT_EQ(f->MessageLabel->Caption(), "Press Apply or OK to disable Security");
    Tap(*f, *f->OKButton);
    EXPECT_EQ(SecurityMode(), smSetup);
    EXPECT_EQ(SecurityForm(), nullptr);
    // The master password reset both.
    EXPECT_TRUE(LivePasswordEmpty());
    EXPECT_TRUE(IsUnattendedPassword("zx7"));

    // With no Live password there is no prompt on the way back.
    SetSecurityMode(nullptr, scSecurityMode, 0, smLive, false);
    // The earlier form closed on OK, so the pointer has to be taken again.
    f = &OpenSecurity();
    Tap(*f, *f->SetupModeButton);
    EXPECT_FALSE(f->PasswordEdit->Visible());
    Tap(*f, *f->OKButton);
    EXPECT_EQ(SecurityMode(), smSetup);
}

TEST_F(SecurityForms, ThePromptUnlocksWithItsPasswordAndWaitsLongerAfterEachWrongOne) {
    CommandList().ExecuteText(SecurityCommandSection, scSetPassword, 2, "Doors", false);
    // Starts from Live rather than Setup, so that the return to the earlier mode at the end can be
    // told apart from a plain return to Setup.
    SetSecurityMode(nullptr, scSecurityMode, 0, smLive, false);
    TSecurityForm& f = OpenSecurity();
    Tap(f, *f.UnattendedModeButton);
    EXPECT_EQ(f.MessageLabel->Caption(), "Press Apply or OK to enable Unattended Security");
    // Apply into Unattended closes the form.
    Tap(f, *f.ApplyButton);
    EXPECT_EQ(SecurityMode(), smUnattended);
    // f is dead from here on; the prompt has taken the form's place.
    EXPECT_EQ(SecurityForm(), nullptr);
    ASSERT_NE(SecurityPasswordForm(), nullptr);
    TSecurityPasswordForm& p = *SecurityPasswordForm();
    EXPECT_EQ(p.Color(), PasswordPromptColour);
    // The main form is disabled while the prompt is up, so the console can't be worked behind it.
    EXPECT_FALSE(MainUnit().MainForm->Enabled());

    // The wait doubles with each wrong password from 250 up to a ceiling of 4000. The second 4000
    // proves the ceiling: without it the sixth wait would be 8000.
    const std::vector<uint32_t> waits = {250, 500, 1000, 2000, 4000, 4000};
    for (uint32_t wait : waits) {
        // Wrong by case alone.
        Type(*p.PasswordEdit, "doors");
        Enter(*p.PasswordEdit);
        EXPECT_EQ(p.PasswordEdit->Text(), "");
        EXPECT_FALSE(p.PasswordEdit->Enabled());
        EXPECT_EQ(p.RetryTimer->Interval(), wait);
        // Typing meanwhile does nothing.
        Type(*p.PasswordEdit, "Doors");
        Enter(*p.PasswordEdit);
        // Even the right password is ignored while the edit is disabled. It also leaves no text
        // behind, or the correct entry after the loop would not match.
        EXPECT_EQ(SecurityMode(), smUnattended);
        // Runs the timer's handler at once; waiting in real time would take 11.75 seconds over the
        // six rounds.
        p.RetryTimer->Fire();
        EXPECT_TRUE(p.PasswordEdit->Enabled());
    }
    Type(*p.PasswordEdit, "Doors");
    Enter(*p.PasswordEdit);
    // Back to the mode before Unattended, with the panel shown.
    EXPECT_EQ(SecurityMode(), smLive);
    EXPECT_EQ(SecurityPasswordForm(), nullptr);
    EXPECT_NE(SecurityForm(), nullptr);
    EXPECT_TRUE(MainUnit().MainForm->Enabled());
    // The count starts again.
    EXPECT_EQ(NoteWrongUnattendedPassword(), 250u);
}

TEST_F(SecurityForms, TheMasterPasswordUnlocksThePromptAndAnEmptyPasswordUnlocksOnEnter) {
    CommandList().ExecuteText(SecurityCommandSection, scSetPassword, 2, "Doors", false);
    // The change of mode brings up the prompt by itself, so no Security form is needed here.
    SetSecurityMode(nullptr, scSecurityMode, 0, smUnattended, false);
    Type(*SecurityPasswordForm()->PasswordEdit, DefaultMasterPassword);
    Enter(*SecurityPasswordForm()->PasswordEdit);
    EXPECT_EQ(SecurityMode(), smSetup);
    // Unlocking with the master password also replaces the password set above, so that one no
    // longer counts.
    EXPECT_TRUE(IsUnattendedPassword("zx7"));
    // A successful unlock shows the Security form; it is closed so that the second half starts
    // without it.
    CloseSecurityForms();

    // An empty Unattended password still brings up the prompt, but the empty edit then matches it
    // and Enter alone unlocks.
    CommandList().ExecuteText(SecurityCommandSection, scSetPassword, 2, "", false);
    SetSecurityMode(nullptr, scSecurityMode, 0, smUnattended, false);
    Enter(*SecurityPasswordForm()->PasswordEdit);
    EXPECT_EQ(SecurityMode(), smSetup);
}

// Adds the restrictions grid to the fixture: opening its form, touching a cell and finding the row
// of a group or channel. Rows move when a group is unfolded, so tests look a row up again after
// unfolding instead of keeping the old number.
class LiveSecurity : public SecurityForms {
protected:
    static TLiveSecurityForm& Open() {
        CommandList().Execute(LiveSecurityCommandSection, lsLiveSecurityPanel, 0, 1, false);
        EXPECT_NE(LiveSecurityForm(), nullptr);
        return *LiveSecurityForm();
    }
    // A touch at the middle of a grid cell.
    static void TouchCell(TLiveSecurityForm& F, int32_t Col, int32_t Row) {
        const TRect r = F.Grid->CellRect(Col, Row);
        // CellRect counts from inside the grid's border, while the touch is given in form
        // coordinates, so the grid's position and border are added. A cell from 44 to 174 is
        // touched at 109 plus both offsets.
        const TPoint at{F.Grid->Left() + F.Grid->BorderWidth() + (r.Left + r.Right) / 2,
                        F.Grid->Top() + F.Grid->BorderWidth() + (r.Top + r.Bottom) / 2};
        SimulateTouch(F, TTouchAction::Down, at.X, at.Y);
        SimulateTouch(F, TTouchAction::Up, at.X, at.Y);
        // Handles what the touch has queued, so the expectations after the call see its full
        // effect.
        Application().ProcessMessages();
    }
    // A null channel finds the group's own row. The search starts at 1 because row 0 is the
    // header, and gives -1 when there is no such row, as for a channel whose group is folded.
    static int32_t RowOf(TLiveSecurityForm& F, const tGroup* G, const tChannel* C) {
        for (int32_t r = 1; r <= F.RowCount(); ++r)
            if (F.Item(r)->Group == G && F.Item(r)->Channel == C) return r;
        return -1;
    }
};

TEST_F(LiveSecurity, CellsLockChannelsAndGroupsAndTheHeaderLocksTheColumnEverywhere) {
    TLiveSecurityForm& f = Open();
    tGroup* inputs = Console()->FindGroup(ctInputs);
    tChannel& first = *inputs->Items(0);
    tChannel& second = *inputs->Items(1);
    const int32_t group = RowOf(f, inputs, nullptr);
    ASSERT_GT(group, 0);
    EXPECT_EQ(f.InputGroupRow, group);
    EXPECT_EQ(f.Grid->Cells(1, group), inputs->Name.str());
    // Unfold the inputs.
    TouchCell(f, 0, group);
    const int32_t row1 = RowOf(f, inputs, &first);
    // Channel rows are inserted directly below their group's row.
    ASSERT_EQ(row1, group + 1);
    EXPECT_EQ(f.Grid->Cells(0, row1), "1");
    EXPECT_EQ(f.GridRows(), 19);

    // The fader cell of the first input locks it alone: the group's cell shows both.
    TouchCell(f, 9, row1);
    EXPECT_TRUE(first.DataRec.SecureModule(mtFader));
    EXPECT_FALSE(second.DataRec.SecureModule(mtFader));
    // Cell states: 1 is unlocked, 2 locked and 3 mixed, which only a group's cell shows here.
    EXPECT_EQ(f.GetColState(9, row1), 2);
    EXPECT_EQ(f.GetColState(9, group), 3);
    // Touching the mixed group cell unlocks the whole group.
    TouchCell(f, 9, group);
    // A mixed cell clears first; it does not lock the remaining channels.
    EXPECT_FALSE(first.DataRec.SecureModule(mtFader));
    EXPECT_EQ(f.GetColState(9, group), 1);
    // The channel's name locks its row from input/trim to outputs, not external.
    TouchCell(f, 1, row1);
    // The cast on 0 is needed: the braced list must have a single element type, and a plain 0
    // would be an int.
    for (uint8_t m : {mtInput, mtDelay, mtEQ, mtDynamics, mtInsert, mtAuxSend, mtFader, uint8_t(0), mtPanner,
                      mtGroupSend, mtOutputRouting})
        EXPECT_TRUE(first.DataRec.SecureModule(m)) << int(m);
    EXPECT_FALSE(first.DataRec.SecureModule(mtExternal));
    // A second touch on the name takes the row's locks off again.
    TouchCell(f, 1, row1);
    EXPECT_FALSE(first.DataRec.SecureModule(mtFader));

    // The header locks the column for every group that has it.
    TouchCell(f, 9, 0);
    // The auxiliary outputs are still folded, so this shows that the header reaches channels with
    // no row in the grid.
    const tGroup* aux = Console()->FindGroup(ctAuxOutputs);
    ASSERT_NE(aux, nullptr);
    EXPECT_TRUE(second.DataRec.SecureModule(mtFader));
    EXPECT_TRUE(aux->Items(0)->DataRec.SecureModule(mtFader));
    TouchCell(f, 9, 0);
    EXPECT_FALSE(second.DataRec.SecureModule(mtFader));
    EXPECT_FALSE(aux->Items(0)->DataRec.SecureModule(mtFader));
}

TEST_F(LiveSecurity, ColumnsHoldTheModuleTypesOfEachChannelType) {
    struct tCase {
        uint8_t Type;
        std::vector<int32_t> Modules;   // columns 2 to 14, -1 no cell, F filters
    };
    // The filters cell only where the type's module list holds the input filters.
    constexpr int32_t F = -2;
    // Entry i of a list belongs to column i + 2. For ctInputs the 12 is entry 7, so column 9, the
    // fader cell touched in the test above.
    const std::vector<tCase> cases = {
        {ctInputs, {1, 9, F, 4, 5, 8, 2, 12, 0, 13, 3, 14, 19}},
        {ctTalkbackInput, {1, 9, F, 4, 5, 8, -1, -1, -1, -1, -1, -1, -1}},
        {ctAuxOutputs, {11, 9, F, 4, 5, 8, 2, 12, 0, -1, -1, 14, -1}},
        {ctGroupOutputs, {11, 9, F, 4, 5, 8, 2, 12, 0, -1, 3, 14, -1}},
        {ctMatrixOutputs, {11, 9, F, 4, 5, 8, -1, 12, 0, -1, -1, 14, -1}},
        {ctTalkbackOutputs, {-1, -1, -1, -1, -1, -1, 33, -1, -1, -1, -1, 14, -1}},
        {ctControlGroups, {-1, -1, -1, -1, -1, -1, -1, 16, -1, -1, -1, -1, -1}},
        {ctMultis, {-1, -1, -1, -1, -1, -1, -1, 16, -1, -1, -1, -1, -1}},
        {ctSoftChannels, {-1, -1, -1, -1, -1, -1, -1, 20, -1, -1, -1, -1, -1}},
        {ctSolo, {23, -1, -1, -1, -1, 8, -1, 12, -1, -1, -1, 14, -1}},
        {ctFX, {21, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {ctMatrixInputs, {1, -1, -1, -1, -1, -1, 6, -1, -1, -1, -1, -1, -1}},
        {ctGraphicEQs, {-1, -1, -1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {ctVideoLink, {25, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {22, {-1, -1, -1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1}},
        {ctCargoRack, {-1, -1, -1, -1, 31, -1, -1, -1, -1, -1, -1, -1, -1}},
        {40, {17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {100, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 18, -1}},
        {ctBusses, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const tCase& c : cases) {
        std::vector<int32_t> got;
        for (int32_t col = 2; col <= 14; ++col) got.push_back(SecurityColumnModule(c.Type, col));
        std::vector<int32_t> want = c.Modules;
        // Entry 2 is column 4, the filters. F is a marker that can't be mistaken for -1, and is
        // replaced here by the real module or by -1. The type's module list is a string with one
        // character per module, hence the cast.
        if (want[2] == F)
            want[2] = ChannelModuleTypes(c.Type).find(char(mtInputFilters)) != std::string::npos ? mtInputFilters : -1;
        EXPECT_EQ(got, want) << int(c.Type);
    }
    // The loop would accept either answer for the filters cell; this pins it for the inputs.
    EXPECT_EQ(SecurityColumnModule(ctInputs, 4), mtInputFilters);
    // Type 15's delay cell only in theatre operation, locking the matrix send.
    ConsoleMapGlobals().TheatreFlag = true;
    EXPECT_EQ(SecurityColumnModule(ctMatrixInputs, 3), mtMatrixSend);
    // The flag is global, so it must be put back for the tests that follow.
    ConsoleMapGlobals().TheatreFlag = false;
}

TEST_F(LiveSecurity, WithBrandedProcessingADynamicsLockTakesItsCounterpartsAndRefreshesOnceAtTheEnd) {
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> sent;
    // Each broadcast is recorded as section/sub, index and value, with "mode 1" added when the
    // flag is set, so that order and content are compared in one go.
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t Sub, int32_t Index, bool Mode1, int32_t Value) {
        sent.push_back(std::to_string(Section) + "/" + std::to_string(Sub) + " " + std::to_string(Index) + " " +
                       std::to_string(Value) + (Mode1 ? " mode 1" : ""));
    };
    tGroup* inputs = Console()->FindGroup(ctInputs);
    tChannel& first = *inputs->Items(0);
    TLiveSecurityForm& f = Open();
    TouchCell(f, 0, RowOf(f, inputs, nullptr));
    const int32_t row = RowOf(f, inputs, &first);
    // Set after the panel is open and unfolded; it is read when the cell is touched.
    Session().VantleProcessing = true;
    TouchCell(f, 6, row);
    EXPECT_TRUE(first.DataRec.SecureModule(mtDynamics));
    EXPECT_TRUE(first.DataRec.SecureModule(mtTamblorDyn1));
    EXPECT_TRUE(first.DataRec.SecureModule(mtTamblorDyn2));
    // The index carries the module type in its low part: column 6 of an input is module 5, sent as
    // 16777216 + 5.
    const int32_t id = 256 * 65536;
    // Three modules are locked by one touch. The first two go out under sub 5 and only the last
    // under sub 4, the one that brings the refresh. Value 2 locks and 1 unlocks.
    EXPECT_EQ(sent, (std::vector<std::string>{"655/5 " + std::to_string(id + 5) + " 2 mode 1",
                                              "655/5 " + std::to_string(id + 29) + " 2 mode 1",
                                              "655/4 " + std::to_string(id + 30) + " 2 mode 1"}));
    Session().VantleProcessing = false;
    sent.clear();
    TouchCell(f, 6, row);
    EXPECT_FALSE(first.DataRec.SecureModule(mtDynamics));
    // With the session flag off, the touch unlocks the dynamics module alone and the counterpart
    // keeps its lock.
    EXPECT_TRUE(first.DataRec.SecureModule(mtTamblorDyn1));
    EXPECT_EQ(sent, (std::vector<std::string>{"655/4 " + std::to_string(id + 5) + " 1 mode 1"}));
    // The panel goes to the mirrored consoles without the mode-1 flag.
    sent.clear();
    CommandList().Execute(LiveSecurityCommandSection, lsLiveSecurityPanel, 0, -1, true);
    EXPECT_EQ(LiveSecurityForm(), nullptr);
    // The panel was open, so -1 closes it, and what is sent is the resulting 0, not the -1.
    EXPECT_EQ(sent, (std::vector<std::string>{"655/0 0 0"}));
}

TEST_F(LiveSecurity, RestrictionButtonsSetTheirBitInSetupAndAreRefusedInLive) {
    TLiveSecurityForm& f = Open();
    // The button's Tag is the number of its bit in Sections: tag 5 gives 1 << 5, that is 32.
    EXPECT_EQ(f.SnapshotsLiveButton->Tag, 5);
    Tap(f, *f.SnapshotsLiveButton);
    EXPECT_EQ(LiveSecurityState().Sections, 1u << 5);
    EXPECT_EQ(f.SnapshotsLiveButton->Value(), 1);
    SetSecurityMode(nullptr, scSecurityMode, 0, smLive, false);
    // Going Live leaves the panel open, and f is used from here on.
    ASSERT_EQ(LiveSecurityForm(), &f);
    Tap(f, *f.QuitLiveButton);
    EXPECT_EQ(LiveSecurityState().Sections, 1u << 5);
    // A refused tap must also leave the button showing the unchanged state.
    EXPECT_EQ(f.QuitLiveButton->Value(), 0);
    EXPECT_NE(WarningFormsGlobals().LiveSecurityWarning, nullptr);
    tChannel& first = *Console()->FindGroup(ctInputs)->Items(0);
    // Live refuses the grid as well as the buttons. The group's cell is used because the group is
    // folded and the channel has no row.
    TouchCell(f, 9, RowOf(f, Console()->FindGroup(ctInputs), nullptr));
    EXPECT_FALSE(first.DataRec.SecureModule(mtFader));
    // A command changes the set in any mode, and the buttons follow.
    CommandList().Execute(LiveSecurityCommandSection, lsChangeLiveRestriction, 10, 1, false);
    EXPECT_EQ(f.QuitLiveButton->Value(), 1);
}

TEST_F(SecurityForms, TheFormsArePlacedAndColouredAsDesigned) {
    // Without a Live password the Setup button would show no password edit, and the picture would
    // lack it.
    CommandList().ExecuteText(SecurityCommandSection, scSetPassword, 1, "Gig2", false);
    SetSecurityMode(nullptr, scSecurityMode, 0, smLive, false);
    TSecurityForm& f = OpenSecurity();
    // Centred across a 1536 wide screen, with a third of the spare height above. A form 500 high
    // sits at 516.
    EXPECT_EQ(f.Left(), (1536 - f.Width()) / 2);
    EXPECT_EQ(f.Top(), (2048 - f.Height()) / 3);
    Tap(f, *f.SetupModeButton);
    // An unfinished password keeps the prompt text up, in the colour checked next.
    Type(*f.PasswordEdit, "Gi");
    EXPECT_EQ(f.MessageLabel->Font().Color(), SecurityOrange);
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    // The third argument scales with the picture: a 600 by 400 shot gives 1200.
    testsupport::ExpectMatchesReference(shot, testsupport::OptionsPicturesFolder() + "security_form.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_OPTIONS_PICTURES");
    // The editor goes below the form when it fits there.
    SetSecurityMode(nullptr, scSecurityMode, 0, smSetup, false);
    // Setup must be back in force first, as the password buttons are disabled in Live.
    Tap(f, *f.UnattendedPasswordButton);
    ASSERT_NE(PasswordEditForm(), nullptr);
    EXPECT_EQ(PasswordEditForm()->Top(), f.Top() + f.Height());
    EXPECT_EQ(PasswordEditForm()->Left(), f.Left() + (f.Width() - PasswordEditForm()->Width()) / 2);
}

TEST_F(LiveSecurity, TheGridIsDrawnWithItsColumnsTicksAndCrosses) {
    TLiveSecurityForm& f = Open();
    EXPECT_EQ(f.Left(), 0);
    // The form stands on the bottom edge of the 2048 high screen.
    EXPECT_EQ(f.Top() + f.Height(), 2048);
    // Column 0 holds the fold cell or channel number, column 1 the name, and the module columns
    // from 2 on share one width.
    for (int32_t c = 0; c < LiveSecurityColumns; ++c) EXPECT_EQ(f.Grid->ColWidths(c), c == 0 ? 44 : c == 1 ? 130 : 55);
    EXPECT_EQ(f.Grid->Cells(2, 0), "input/trim");
    EXPECT_EQ(f.Grid->Cells(14, 0), "external");
    tGroup* inputs = Console()->FindGroup(ctInputs);
    TouchCell(f, 0, RowOf(f, inputs, nullptr));
    // Locking one channel gives the picture a locked cell, a mixed group cell above it and
    // unlocked cells around them.
    TouchCell(f, 9, RowOf(f, inputs, inputs->Items(0)));
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    testsupport::ExpectMatchesReference(shot, testsupport::OptionsPicturesFolder() + "live_security_form.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_OPTIONS_PICTURES");
}

} // namespace

} // namespace zx::test_SecurityFormsTest
