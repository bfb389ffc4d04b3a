// The control-group strips and the form "Control Groups", wired as the program is, on a loaded
// session: command 2300 opens the form with a mini strip per control group (or warns without
// any), a strip lists its members (never a buss) and scrolls them by touch, its clear key asks
// first, and its spill key spills the group.
#include <gtest/gtest.h>

#include <string>

#include "channel_forms/forms/CGChannel.h"
#include "foundation/Channel.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/ControllerChanges.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Globals_Models.h"
#include "foundation/SessionState.h"
#include "io/forms/ChannelNamesForm.h"
#include "modules/ControlGroup.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Input.h"
#include "platform/MainThread.h"
#include "platform/Timers.h"
#include "surfaces/AuxToFaders.h"
#include "surfaces/Spiller.h"
#include "surfaces/SurfaceSections.h"
#include "surfaces/Surfaces.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/ExternalCallsDouble.h"
#include "tests/upward/FormCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/FaderFrame.h"
#include "ui/Indicators32.h"

namespace zx::test_ControlGroupsTest {

using namespace zx::mainunittest;

namespace {

// Handles queued touches and keys first, because they can change controllers, then repeats
// ProcessControllerChanges until it returns false, so that changes raised by an earlier pass are
// handled too. Tests call it before they read a value that depends on a touch or a controller.
void Settle() {
    ProcessInputQueue();
    while (ProcessControllerChanges()) {
    }
}

// Fixture for a loaded session plus at most one strip made by hand. Strip points to that strip,
// and TearDown frees it; the form is found through ControlGroupsForm() instead, as the command
// makes it.
class ControlGroups : public MainFormFixture {
protected:
    // Builds a small console record, sets its number of control groups, writes it as a session
    // file and loads that through the main form, so the tests run on a session read from disk. A
    // failed ASSERT in here leaves only this helper, not the test that called it.
    void Load(uint8_t Groups, uint16_t Inputs = 12) {
        tConsoleRec rec = treetest::SmallRec({Inputs});
        rec.nControlGroups = Groups;
        MakeForm().LoadSession(WriteSession("show.ses", 14, rec));
        ASSERT_NE(Console(), nullptr);
    }
    // The form and the strip go first and the queue is drained before the base TearDown, so what
    // their closing left on the main thread's queue runs while the fixture is still whole.
    // HideCGJoinLeave is a global setting, so it is put back for the tests that follow.
    void TearDown() override {
        if (ControlGroupsForm()) ControlGroupsForm()->Free();
        if (Strip) Strip->Free();
        MainThreadQueue().Drain();
        Globals().HideCGJoinLeave = OldHide;
        MainFormFixture::TearDown();
    }
    // Looks up module 16 and casts it without a check, so it must be given a channel that has a
    // control group module.
    static tControlGroup& GroupOf(tChannel& C) { return *dynamic_cast<tControlGroup*>(C.FindFirstModule(16)); }
    // Inputs 1..Count join control group 1.
    tChannel& GroupWithMembers(int32_t Count) {
        // An ID holds the channel kind in its high byte and the index in its low byte, so this is
        // the first control group, and the session must have been loaded with at least one.
        tChannel& cg = *Console()->FindChannelID(ctControlGroups << 8);
        // The inputs have the IDs 0x0100, 0x0101 and so on. Count must not exceed the inputs
        // loaded: the default session has 12, so a test with 50 members loads 60.
        for (int32_t n = 0; n < Count; ++n) GroupOf(cg).Join(*Console()->FindChannelID(uint16_t(0x0100 + n))->FaderModule);
        Settle();
        return cg;
    }
    TCGChannelForm& MakeStrip(tChannel& Channel) {
        // Overwrites Strip without freeing an earlier one. A test that makes a second strip must
        // free the first itself, since TearDown knows only the last.
        Strip = CreateForm<TCGChannelForm>(nullptr);
        Strip->SetChannel(&Channel);
        Strip->Show();
        return *Strip;
    }
    static void Touch(TControl& Target, TTouchAction Action, int32_t X, int32_t Y) {
        SimulateTouch(Target, Action, X, Y, 1);
    }
    // Presses and lifts at the middle of the key, in the form's own coordinates. A key inside a
    // frame has its position relative to that frame, so the caller passes the frame's top: a key
    // 20 high at 10 in a frame at 100 is touched at y = 100 + 10 + 10 = 120. Only the vertical
    // offset is added.
    static void TouchKey(TControl& Form, const TControl& Key, int32_t Top = 0) {
        const int32_t x = Key.Left() + Key.Width() / 2, y = Top + Key.Top() + Key.Height() / 2;
        Touch(Form, TTouchAction::Down, x, y);
        Touch(Form, TTouchAction::Up, x, y);
    }

    TCGChannelForm* Strip = nullptr;
    // Read when the fixture is constructed, so before a test body can change the setting.
    bool OldHide = Globals().HideCGJoinLeave;
};

TEST_F(ControlGroups, TheCommandWarnsWithoutControlGroupsAndOpensNothing) {
    Load(0);
    testsupport::tFormCallsDouble forms;
    std::vector<std::string> shown;
    // Joins text and screen into one string, so that a single comparison checks the wording, the
    // screen and that exactly one message came.
    forms.OnShowInformation = [&](const std::string& M, int32_t Screen) { shown.push_back(M + "@" + std::to_string(Screen)); };
    CommandList().Execute(2300, 0, 0, 1, false);
    EXPECT_EQ(ControlGroupsForm(), nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"No control groups are configured in this session structure@0"}));
}

TEST_F(ControlGroups, FourteenGroupsGiveARowOfTwelveMiniStripsAndOneOfTwo) {
    Load(14);
    // The fourth argument chooses what happens: 1 opens the form, while -1 opens it when it is
    // closed and closes it when it is open, as the second call below shows.
    CommandList().Execute(2300, 0, 0, -1, false);
    TControlGroupsForm* form = ControlGroupsForm();
    ASSERT_NE(form, nullptr);
    int32_t count = 0;
    // Walks all 36 places rather than the first 14, so a strip made for a group that does not
    // exist would raise the count.
    for (int32_t i = 0; i < 36; ++i) {
        TMiniCGChannelForm* strip = form->CGForms[static_cast<size_t>(i)];
        if (!strip) continue;
        ++count;
        SCOPED_TRACE(i);
        EXPECT_EQ(strip->Channel, Console()->FindChannelID(uint16_t(ctControlGroups << 8 | i)));
        EXPECT_EQ(strip->ControlGroupFrame->CGLabel->Caption(), "cg " + std::to_string(i + 1));
        // Twelve strips to a row, 85 pixels apart, after a margin of 2. Strip 13 is the second in
        // its row: 13 % 12 = 1, so its left is 1 * 85 + 2 = 87.
        EXPECT_EQ(strip->Left(), (i % 12) * 85 + 2);
        EXPECT_EQ(strip->Height(), 233);
    }
    EXPECT_EQ(count, 14);
    // Strip 12 is the first of the second row. The rows are the strip height of 233 plus one pixel
    // apart.
    EXPECT_EQ(form->CGForms[12]->Top() - form->CGForms[0]->Top(), 234);
    // The fullest row sets the width: 12 * 85 + 4 = 1024, whatever the second row holds.
    EXPECT_EQ(form->Width(), 12 * 85 + 4);
    // -1 again closes it.
    CommandList().Execute(2300, 0, 0, -1, false);
    // The form is gone only once the queue has run, so the pointer is read after the drain.
    MainThreadQueue().Drain();
    EXPECT_EQ(ControlGroupsForm(), nullptr);
}

TEST_F(ControlGroups, TheCloseKeyClosesTheFormThroughTheCommand) {
    Load(2);
    CommandList().Execute(2300, 0, 0, 1, false);
    TControlGroupsForm* form = ControlGroupsForm();
    ASSERT_NE(form, nullptr);
    // With fewer than twelve groups the form narrows to its strips: 2 * 85 + 4 = 174.
    EXPECT_EQ(form->Width(), 2 * 85 + 4);
    TouchKey(*form, *form->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(ControlGroupsForm(), nullptr);
}

TEST_F(ControlGroups, ANameTypedOnAMiniStripNamesTheGroupAndTabGoesOnToTheNext) {
    Load(3);
    CommandList().Execute(2300, 0, 0, 1, false);
    TControlGroupsForm* form = ControlGroupsForm();
    ASSERT_NE(form, nullptr);
    TMiniCGChannelForm& first = *form->CGForms[0];
    TMiniCGChannelForm& second = *form->CGForms[1];
    // The title comes from the session, so the test keeps it and checks what is added to it
    // instead of a fixed name.
    const std::string before = first.Channel->DataRec.Title.str();
    tPXLabel32& label = *first.ControlGroupFrame->ChannelLabel;
    EXPECT_EQ(label.Caption(), before);
    TouchKey(first, label, first.ControlGroupFrame->Top());
    // Editor is set only while the label is being edited; the touch on the label must have opened
    // it before keys can be sent.
    ASSERT_NE(label.Editor, nullptr);
    SimulateKey(*label.Editor, 'X', 'X');
    // Tab does two things: it stores the text in this group's title and opens the editor of the
    // next mini strip's label.
    SimulateKey(*label.Editor, VK_TAB);
    EXPECT_EQ(first.Channel->DataRec.Title.str(), before + "X");
    EXPECT_EQ(label.Caption(), before + "X");
    // The next mini strip edits its name; Enter names that group.
    tPXLabel32& next = *second.ControlGroupFrame->ChannelLabel;
    ASSERT_NE(next.Editor, nullptr);
    const std::string secondBefore = second.Channel->DataRec.Title.str();
    SimulateKey(*next.Editor, 'Y', 'Y');
    SimulateKey(*next.Editor, VK_RETURN);
    EXPECT_EQ(second.Channel->DataRec.Title.str(), secondBefore + "Y");
    EXPECT_EQ(next.Editor, nullptr);
    // Runs the messages still pending while the form and its labels exist, before TearDown frees
    // them.
    Application().ProcessMessages();
}

TEST_F(ControlGroups, SelectedOnASurfaceTheStripTakesTheFullSafeKeyAndTheDynamicsLCD) {
    Load(4);
    tChannel& cg = GroupWithMembers(2);
    // A surface must exist before the strip is assigned, since it is the surface's section that
    // offers the keys and displays the strip takes.
    tSurface& surface = AddSurface(std::make_unique<tSurface>(1, true));
    TCGChannelForm& strip = MakeStrip(cg);
    strip.nWS = 1;
    strip.nStrip = 2;
    tChannelSection& section = *surface.GetChannelSection(1);
    ASSERT_NE(section.GetFullSafeSwitch(), nullptr);
    ASSERT_NE(section.GetDynamicsLCD(), nullptr);
    strip.AssignModules();
    EXPECT_TRUE(strip.AssignHighlighted());
    EXPECT_EQ(section.GetFullSafeSwitch()->Indicator(), strip.ControlGroupFrame->SafeButton);
    EXPECT_EQ(section.GetDynamicsLCD()->BoundText<TControl>(0), strip.ChannelLabel);
    // The surface's full-safe key, pressed, works the strip's safe key.
    const int32_t before = strip.ControlGroupFrame->SafeButton->Value();
    section.GetFullSafeSwitch()->Received(true);
    section.GetFullSafeSwitch()->Received(false);
    Settle();
    EXPECT_NE(strip.ControlGroupFrame->SafeButton->Value(), before);
    // The list of surfaces is global. It is emptied while the strip still lives, because the
    // section refers to the strip's safe key and label, and TearDown frees the strip later.
    Surfaces().clear();
}

TEST_F(ControlGroups, TheNamesKeyOpensTheKeyboardForItsGroupAndClosesTheOtherStripsOnes) {
    Load(3);
    CommandList().Execute(2300, 0, 0, 1, false);
    TControlGroupsForm* form = ControlGroupsForm();
    ASSERT_NE(form, nullptr);
    TMiniCGChannelForm& first = *form->CGForms[0];
    TMiniCGChannelForm& second = *form->CGForms[1];
    // Returns the channels of the open keyboards in list order, so one comparison shows both how
    // many are open and whose they are.
    auto open = [] {
        std::vector<const tChannel*> named;
        for (const TChannelNamesForm* f : ChannelNamesForms().Forms) named.push_back(f->Channel);
        return named;
    };
    TouchKey(first, *first.ControlGroupFrame->LabelListButton, first.ControlGroupFrame->Top());
    ASSERT_NE(first.ChannelNamesForm, nullptr);
    EXPECT_EQ(open(), (std::vector<const tChannel*>{first.Channel}));
    EXPECT_EQ(first.ControlGroupFrame->LabelListButton->Value(), 1);
    // Another strip's key: the first keyboard closes, the second opens.
    TouchKey(second, *second.ControlGroupFrame->LabelListButton, second.ControlGroupFrame->Top());
    MainThreadQueue().Drain();
    EXPECT_EQ(first.ChannelNamesForm, nullptr);
    EXPECT_EQ(first.ControlGroupFrame->LabelListButton->Value(), 0);
    EXPECT_EQ(open(), (std::vector<const tChannel*>{second.Channel}));
    // A word picked on the keyboard names the group.
    auto* names = dynamic_cast<TChannelNamesForm*>(second.ChannelNamesForm);
    ASSERT_NE(names, nullptr);
    // Picks the first cell and compares with that cell's text, so the test holds whatever words
    // the keyboard offers.
    names->CellClick(0, 0);
    Settle();
    EXPECT_EQ(second.Channel->DataRec.Title.str(), names->CellText(0));
    EXPECT_EQ(second.ControlGroupFrame->ChannelLabel->Caption(), names->CellText(0));
    // The keyboard's own close key: the strip's key goes off.
    TouchKey(*names, *names->CloseButton);
    MainThreadQueue().Drain();
    EXPECT_EQ(second.ChannelNamesForm, nullptr);
    EXPECT_EQ(second.ControlGroupFrame->LabelListButton->Value(), 0);
    EXPECT_TRUE(open().empty());
}

TEST_F(ControlGroups, WithAnAuxOnTheFadersAGroupWithSendsDrivesItsAuxSend) {
    Load(4);
    tChannel& cg = GroupWithMembers(2);
    tControlGroup& group = GroupOf(cg);
    // Checked before the table below, which copies these pointers as the expected bindings; a null
    // there would make a comparison meaningless.
    ASSERT_TRUE(group.AuxSendEnableControl && group.AuxSendControl && group.FaderControl);
    TCGChannelForm& strip = MakeStrip(cg);
    // The cases run in order on one strip and build on each other: the last one needs the aux that
    // the second put on the faders.
    struct tCase {
        const char* Name;
        bool AuxOnFaders;
        float SendsEnabled;
        const tController* Bound;
    } cases[] = {
        {"no aux on the faders", false, 1, group.FaderControl},
        {"an aux, sends off", true, 0, group.FaderControl},
        {"an aux, sends on", true, 1, group.AuxSendControl},
        {"the aux goes", false, 1, group.FaderControl},
    };
    tChannel& aux = *Console()->FindChannelID(0x0500);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        group.AuxSendEnableControl->SetFromSurface(false, c.SendsEnabled);
        Settle();
        // Picking the same aux again takes it off, so it is picked only when the state differs
        // from the wanted one: not in the first case, on in the second, left alone in the third
        // and off in the fourth.
        if ((ActiveAuxToFadersControl() != nullptr) != c.AuxOnFaders) PickAuxToFaders(aux);
        Settle();
        ASSERT_EQ(ActiveAuxToFadersControl() != nullptr, c.AuxOnFaders);
        ASSERT_EQ(group.AuxSendEnableControl->OutputValue, c.SendsEnabled);
        // The fader is assigned again in each case, after the sends and the aux have settled, so
        // that the choice between fader and aux send is made on the new state.
        strip.AssignChannelFader(1, 1);
        EXPECT_EQ(strip.UseAuxTrim, c.Bound == group.AuxSendControl);
        EXPECT_EQ(TChannelForm::BoundController(strip.FaderMuteFrame->Fader), c.Bound);
    }
}

TEST_F(ControlGroups, AStripListsItsMembersButNoBussAndScrollsThemByTouch) {
    Load(4, 60);
    struct tCase {
        const char* Name;
        bool Hide;
        // The scroll stops when the last member stands on the last line, so both numbers add up to
        // the 50 members: 35 + 15 and 37 + 13. Hiding the join key makes room for two more lines.
        int32_t Lines, LastScroll;
    } cases[] = {
        {"join key shown", false, 35, 15},
        {"join key hidden", true, 37, 13},
    };
    tChannel& cg = GroupWithMembers(50);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Globals().HideCGJoinLeave = c.Hide;
        TCGChannelForm& strip = MakeStrip(cg);
        ASSERT_EQ(strip.MembersList.size(), 50u);
        EXPECT_EQ(strip.VisibleMemberLines(), c.Lines);
        EXPECT_EQ(strip.MemberNumbers[0]->Caption(), "1");
        EXPECT_EQ(strip.MemberTitles[0]->Caption(), Console()->FindChannelID(0x0100)->DataRec.Title.str());
        // A finger drawn up the member list: four pixels a line, past the end.
        const int32_t x = 40, y = strip.ControlGroupFrame->MemberTitleLabel->Top() + 400;
        Touch(strip, TTouchAction::Down, x, y);
        for (int32_t step = 1; step <= 10; ++step) Touch(strip, TTouchAction::Move, x, y - 36 * step);
        Touch(strip, TTouchAction::Up, x, y - 360);
        EXPECT_EQ(strip.MembersScrollPos, c.LastScroll);
        // Member numbers start at 1, so after a scroll of 15 the first line shows member 16.
        EXPECT_EQ(strip.MemberNumbers[0]->Caption(), std::to_string(c.LastScroll + 1));
        EXPECT_EQ(strip.VisibleMemberLines(), c.Lines);
        Strip->Free();
        // Cleared so that TearDown does not free the strip a second time; the drain then finishes
        // with this strip before the next case makes its own.
        Strip = nullptr;
        MainThreadQueue().Drain();
    }
}

TEST_F(ControlGroups, ARenamedMemberIsReCaptionedAndABussMemberIsNeverListed) {
    Load(4);
    tChannel& cg = GroupWithMembers(3);
    tChannel* buss = nullptr;
    // Takes the first buss that has a fader module, since joining goes through that module.
    for (tGroup* g : *Console())
        for (tChannel* c : *g)
            if ((c->DataRec.ID >> 8) == ctBusses && c->FaderModule && !buss) buss = c;
    ASSERT_NE(buss, nullptr);
    GroupOf(cg).Join(*buss->FaderModule);
    Settle();
    // The buss really is the fourth member; only the strip's list leaves it out, so the list has 3
    // entries.
    ASSERT_EQ(GroupOf(cg).MemberCount(), 4);
    TCGChannelForm& strip = MakeStrip(cg);
    EXPECT_EQ(strip.MembersList.size(), 3u);
    EXPECT_EQ(strip.VisibleMemberLines(), 3);
    tChannel& second = *Console()->FindChannelID(0x0101);
    ASSERT_NE(second.LabelControl, nullptr);
    // The title is written straight into the record. Storing the label control's tally is what
    // announces it, and Settle carries that to the strip's line.
    second.DataRec.Title = "Vocal";
    second.LabelControl->StoreTallyOutput(true);
    Settle();
    EXPECT_EQ(strip.MemberTitles[1]->Caption(), "Vocal");
}

TEST_F(ControlGroups, ClearAsksFirstAndAConfirmedClearEmptiesTheList) {
    Load(4);
    tChannel& cg = GroupWithMembers(5);
    TCGChannelForm& strip = MakeStrip(cg);
    const int32_t frameTop = strip.ControlGroupFrame->Top();
    TouchKey(strip, *strip.ControlGroupFrame->CGClearButton, frameTop);
    tConfirmForm* confirm = ConfirmFormsGlobals().ConfirmForm;
    ASSERT_NE(confirm, nullptr);
    // Looks for part of the text only, so the name or number of the group may follow it.
    EXPECT_NE(confirm->MessageMemo->Text().find("Clear all members from Control Group"), std::string::npos);
    EXPECT_EQ(strip.MembersList.size(), 5u);
    TouchKey(*confirm, *confirm->YesButton);
    MainThreadQueue().Drain();
    Settle();
    EXPECT_FALSE(GroupOf(cg).HasMembers());
    // The list follows on the next tick of its timer.
    strip.ListRefreshTimer->OnTimer(strip.ListRefreshTimer);
    EXPECT_TRUE(strip.MembersList.empty());
    EXPECT_EQ(strip.VisibleMemberLines(), 0);
    EXPECT_EQ(strip.ControlGroupFrame->CGClearButton->Value(), 0);
}

TEST_F(ControlGroups, TheSpillKeySpillsItsGroupAndFollowsTheSpill) {
    Load(4);
    tChannel& cg = GroupWithMembers(2);
    TCGChannelForm& strip = MakeStrip(cg);
    testsupport::tExternalCallsDouble external;
    std::vector<int32_t> banks;
    external.OnRemoteSwitchActiveBank = [&](int32_t Surface) { banks.push_back(Surface); };
    TouchKey(strip, *strip.ControlGroupFrame->SpillButton, strip.ControlGroupFrame->Top());
    Settle();
    // The group is reported by its index from 0, so 0 is the first group, the one this strip
    // shows.
    EXPECT_EQ(Spiller().CGSpilled(), 0);
    // The spill's own bank switches come first; the key's report ends the list.
    ASSERT_GE(banks.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(banks.end() - 4, banks.end()), (std::vector<int32_t>{3, 1, 2, 0}));
    EXPECT_EQ(strip.ControlGroupFrame->SpillButton->Value(), 1);
    // This command changes the spill without a touch on the strip, so the key has to follow the
    // spill's state and not its own last press.
    CommandList().Execute(1920, 0, 1, 0, false);
    Settle();
    EXPECT_EQ(strip.ControlGroupFrame->SpillButton->Value(), 0);
}

} // namespace

} // namespace zx::test_ControlGroupsTest
