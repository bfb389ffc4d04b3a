// "Global Set to Defaults" wired as the program is: the form driven by touches resets the
// chosen controllers of every channel of the chosen types, UNDO returns to the state before
// the first action, and the commands follow the lock and reach the networked consoles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Channel.h"
#include "foundation/ChannelQueries.h"
#include "foundation/CommandManager.h"
#include "foundation/ConsoleLockCalls.h"
#include "foundation/ConsoleMap.h"
#include "foundation/Controller.h"
#include "foundation/Globals_ControlIDs.h"
#include "foundation/Group.h"
#include "foundation/Module.h"
#include "foundation/RTControls.h"
#include "links/NetMessages.h"
#include "settings/ChannelDefaults.h"
#include "settings/forms/DefaultsForm.h"
#include "tests/PictureSupport.h"
#include "tests/TestFoldersSupport.h"
#include "tests/session/MainUnitTestSupport.h"
#include "tests/upward/LinkCallsDouble.h"
#include "ui/ConfirmForms.h"
#include "ui/Indicators32.h"

namespace zx::test_ChannelDefaultsTest {

namespace {

using namespace zx::mainunittest;

// Drives the defaults form the way a user does and reads the outcome from the controllers, the
// undo snapshot and the commands passed on to peers. The fixture loads a small session, Open
// brings the form up through the command list, and Tap touches a button and then drains the
// message and input queues, so a value can be checked straight after a tap. The chosen channel
// types live in ChannelDefaultsState, outside the form, so they outlast it and tests that need a
// known choice write them directly. The undo snapshot is separate from the form too: a command can
// take or free it while the form is closed. The lock double replaces the console lock in one test,
// to switch Live on and off at will.
struct tLockDouble : tConsoleLockCalls {
    bool Live = false;
    int32_t Refusals = 0;
    // True lets the caller go on and false refuses. Only refusals are counted, so a test can tell
    // a command that was refused from one that never asked.
    bool CheckLiveSecurity(tController*, int32_t, int32_t) override {
        if (Live) ++Refusals;
        return !Live;
    }
};

class ChannelDefaults : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        // 8 mono and 4 stereo inputs, 4 mono and 2 stereo auxes and groups.
        MakeForm().LoadSession(WriteSession("small.ses", 14, RecFor(14, 0, 0)));
    }
    // Frees a form the test left open before the base fixture takes down its own state. A test
    // that closed the form itself gets null here and nothing is freed.
    void TearDown() override {
        if (TDefaultsForm* f = DefaultsForm()) f->Free();
        MainFormFixture::TearDown();
    }
    // Touches the middle of the control, in the form's own client coordinates. A 40 by 20 control
    // at 140, 60 on a form at 100, 50 is touched at 140 - 100 + 20 = 60 and 60 - 50 + 10 = 20.
    static void Tap(TForm& F, const TControl& C) {
        const TPoint at{C.ClientOrigin().X - F.ClientOrigin().X + C.Width() / 2,
                        C.ClientOrigin().Y - F.ClientOrigin().Y + C.Height() / 2};
        SimulateTouch(F, TTouchAction::Down, at.X, at.Y);
        SimulateTouch(F, TTouchAction::Up, at.X, at.Y);
        // Messages go first, because the button handlers put controller changes in the input
        // queue. The queue is emptied after them, so OutputValue is settled when Tap returns.
        Application().ProcessMessages();
        ProcessInputQueue();
    }
    // Uses the explicit value 1 rather than the toggle -1, so the result does not depend on
    // whether a form is open already. The last argument false keeps the command from being passed
    // on to peers.
    static TDefaultsForm& Open() {
        CommandList().Execute(DefaultsCommandSection, dcDefaultsForm, 0, 1, false);
        EXPECT_NE(DefaultsForm(), nullptr);
        return *DefaultsForm();
    }
    // The channel type is the ID of the group, so the groups are searched and their channels kept
    // in console order. A type the console lacks gives an empty list.
    static std::vector<tChannel*> Channels(uint8_t Type) {
        std::vector<tChannel*> out;
        for (tGroup* g : *Console())
            if (g->ID == Type)
                for (tChannel* c : *g) out.push_back(c);
        return out;
    }
    // Every controller of the module type numbered Parameter on the channel.
    static std::vector<tController*> Controls(tChannel& Ch, uint8_t Module, uint8_t Parameter) {
        std::vector<tController*> out;
        for (int32_t m = 0; m < Ch.Count(); ++m)
            if (Ch.Items(m)->ID.Module == Module)
                for (int32_t i = 0; i < Ch.Items(m)->Count(); ++i)
                    if (Ch.Items(m)->Items(i)->ID.Parameter == Parameter) out.push_back(Ch.Items(m)->Items(i));
        return out;
    }
    // A surface change waits in the input queue. Draining it here puts the value in place before
    // the next tap, so a reset works on the value the test chose.
    static void Set(tController& C, float V) {
        C.SetFromSurface(false, V);
        ProcessInputQueue();
    }
    static tController& Fader(tChannel& Ch) {
        std::vector<tController*> f = Controls(Ch, mtFader, 33);
        EXPECT_FALSE(f.empty());
        return *f.at(0);   // a missing fader fails the test instead of ending the run
    }
};

TEST_F(ChannelDefaults, AnActionResetsEveryChosenChannelAndUndoGoesBackToBeforeTheFirst) {
    TDefaultsForm& f = Open();
    Tap(f, *f.InputsDefaultButton);
    // Compares the whole bit set, with the channel type as the bit number, so the check also fails
    // when some other type is chosen besides the inputs.
    EXPECT_EQ(ChannelDefaultsState().Selection, tChannelTypeSelection(1u << ctInputs));
    tPXButton32& groupsOff = *f.ActionButton("GroupsOffButton");
    tPXButton32& fadersOff = *f.ActionButton("FadersOffButton");
    ASSERT_TRUE(groupsOff.Enabled());

    const std::vector<tChannel*> inputs = Channels(ctInputs);
    // The 8 mono and 4 stereo inputs make 12 channels, so a stereo input counts once.
    ASSERT_EQ(inputs.size(), 12u);
    std::vector<tController*> routes;
    for (tChannel* in : inputs)
        for (tController* r : Controls(*in, mtGroupSend, 9)) {
            // Each route is switched on first, so that a 0 after the tap can only come from the
            // reset.
            Set(*r, 1);
            routes.push_back(r);
        }
    // Keeps the later loops over the routes from passing because there was nothing to check.
    ASSERT_GE(routes.size(), 12u);
    // Three faders cover three cases: this one differs from -150 and must be written, the next
    // already stands at -150, and the aux fader belongs to a type that was not chosen.
    Set(Fader(*inputs[1]), -10);
    tController& lowered = Fader(*inputs[0]);
    Set(lowered, -150);
    tController& auxFader = Fader(*Channels(ctAuxOutputs)[0]);
    Set(auxFader, -20);

    Tap(f, groupsOff);
    EXPECT_EQ(groupsOff.Value(), 0);   // springs back
    for (tController* r : routes) EXPECT_EQ(r->OutputValue, 0) << r->ID.IDhi();
    // The first action has taken the snapshot. It holds the routes at 1 and this input's fader at
    // -10.
    ASSERT_NE(DefaultsUndoSnapshot(), nullptr);
    EXPECT_TRUE(f.DefaultsUndoButton->Enabled());

    // Faders off writes -150 where it differs and leaves an equal fader alone.
    lowered.Changes = 0;
    Tap(f, fadersOff);
    EXPECT_EQ(Fader(*inputs[1]).OutputValue, -150);
    // Changes was zeroed just before the tap, so the bit could only come from the tap. OutputValue
    // would not show it, as -150 written over -150 reads the same.
    EXPECT_EQ(lowered.Changes & 0x8000, 0);
    EXPECT_EQ(auxFader.OutputValue, -20);   // aux outputs are not chosen

    // UNDO: back to before the first action, greyed, the snapshot kept.
    Tap(f, *f.DefaultsUndoButton);
    // One UNDO takes back both actions. Had Faders off taken a new snapshot, it would hold the
    // routes at 0 and they would stay off here; instead they return to 1 and the fader to -10.
    for (tController* r : routes) EXPECT_EQ(r->OutputValue, 1) << r->ID.IDhi();
    EXPECT_EQ(Fader(*inputs[1]).OutputValue, -10);
    EXPECT_FALSE(f.DefaultsUndoButton->Enabled());
    EXPECT_NE(DefaultsUndoSnapshot(), nullptr);
    // A new action after an UNDO makes the button usable again, and the second UNDO brings the
    // routes back to 1 once more.
    Tap(f, groupsOff);
    EXPECT_TRUE(f.DefaultsUndoButton->Enabled());
    Tap(f, *f.DefaultsUndoButton);
    for (tController* r : routes) EXPECT_EQ(r->OutputValue, 1) << r->ID.IDhi();

    // Closing frees the snapshot; the selection stays for the next opening.
    Tap(f, *f.CloseButton);
    EXPECT_EQ(DefaultsForm(), nullptr);
    EXPECT_EQ(DefaultsUndoSnapshot(), nullptr);
    // The new form takes its buttons from the kept selection, so Inputs is down without a tap,
    // while UNDO is greyed because closing freed the snapshot.
    TDefaultsForm& again = Open();
    EXPECT_EQ(again.InputsDefaultButton->Value(), 1);
    EXPECT_FALSE(again.DefaultsUndoButton->Enabled());
}

TEST_F(ChannelDefaults, AStereoAuxResetsItsBussChannelToo) {
    TDefaultsForm& f = Open();
    Tap(f, *f.AuxesDefaultButton);
    tChannel* stereo = nullptr;
    // The loop keeps the last match, as one stereo aux serves as well as another.
    for (tChannel* a : Channels(ctAuxOutputs))
        if (a->DataRec.StereoMode >= 2) stereo = a;
    ASSERT_NE(stereo, nullptr);
    // The second channel of the stereo aux is found by the ID held in its record. The checks below
    // make sure that it exists and is a different channel, or the test would look at the same
    // fader twice.
    tChannel* buss = Console()->FindChannelID(stereo->DataRec.BussID);
    ASSERT_NE(buss, nullptr);
    ASSERT_NE(buss, stereo);
    // Both faders start at 0, away from -150, so the reset has to write both of them to pass.
    Set(Fader(*stereo), 0);
    Set(Fader(*buss), 0);
    Tap(f, *f.ActionButton("FadersOffButton"));
    EXPECT_EQ(Fader(*stereo).OutputValue, -150);
    EXPECT_EQ(Fader(*buss).OutputValue, -150);

    // Channel names go back to their defaults, the buss channel's too.
    SetChannelName(*stereo, "Drums");
    SetChannelName(*buss, "Drums R");
    Tap(f, *f.ActionButton("ClearChannelNamesButton"));
    // The expected name is asked of the channel rather than written out, so the test holds
    // whatever the default names are.
    EXPECT_EQ(stereo->DataRec.Title.str(), stereo->GetDefaultChannelName());
    EXPECT_EQ(buss->DataRec.Title.str(), buss->GetDefaultChannelName());
}

TEST_F(ChannelDefaults, TheSelectionEnablesTheActionsThatApply) {
    TDefaultsForm& f = Open();
    // Enabled and Disabled list just the buttons a case checks; the state of the others is left
    // open.
    struct tCase {
        std::vector<uint8_t> Types;
        bool Theatre;
        std::vector<std::string> Enabled, Disabled;
    };
    // The two matrix input cases differ in the theatre flag: DelayOffButton is disabled without it
    // and enabled with it, for the same chosen type.
    const std::vector<tCase> cases = {
        {{ctInputs}, false,
         {"GroupsOffButton", "BlendLRButton", "SendsOffButton", "PhaseOffButton", "TamblorEQDefaultButton"}, {}},
        {{ctControlGroups}, false,
         {"FadersOffButton", "MutesOnButton", "ClearChannelNamesButton", "AllControllersButton"},
         {"GroupsOffButton", "PhaseOffButton", "EQOffButton", "SendsOffButton", "BlendLCRButton"}},
        {{ctMatrixInputs}, false, {"GZXSendsOnButton", "ClearChannelNamesButton"}, {"DelayOffButton", "GroupsOffButton"}},
        {{ctMatrixInputs}, true, {"DelayOffButton", "Delay0SecondsButton"}, {"PhaseOffButton"}},
        {{ctGraphicEQs}, false, {"InputTrim0dBbutton", "EQDefaultButton", "GZXEQonButton"}, {"PhaseOffButton", "FadersOffButton"}},
    };
    for (const tCase& c : cases) {
        // The selection is written behind the form's back, so EnableButtons has to be called
        // before the buttons are looked at.
        ChannelDefaultsState().Selection.reset();
        for (uint8_t t : c.Types) ChannelDefaultsState().Selection.set(t);
        ConsoleMapGlobals().TheatreFlag = c.Theatre;
        f.EnableButtons();
        for (const std::string& n : c.Enabled) {
            ASSERT_NE(f.ActionButton(n), nullptr) << n;
            EXPECT_TRUE(f.ActionButton(n)->Enabled()) << n << " for " << int(c.Types[0]);
        }
        for (const std::string& n : c.Disabled) EXPECT_FALSE(f.ActionButton(n)->Enabled()) << n << " for " << int(c.Types[0]);
    }
    ConsoleMapGlobals().TheatreFlag = false;

    // A type the console lacks cannot be chosen: "all channel types" keeps only those it has.
    Tap(f, *f.AllChannelTypesButton);
    EXPECT_EQ(f.AllChannelTypesButton->Value(), 0);
    for (tPXButton32* b : f.ChannelTypeButtons()) {
        // The Tag of a type button is its channel type. A type with a channel count of 0 must have
        // its button disabled and up and its bit clear, even after choosing all types; inputs are
        // expected to be there in any case.
        const bool present = Console()->ChannelCount(static_cast<uint8_t>(b->Tag)) > 0 || b == f.InputsDefaultButton;
        EXPECT_EQ(b->Enabled(), present) << b->Name();
        EXPECT_EQ(b->Value(), present ? 1 : 0) << b->Name();
        EXPECT_EQ(ChannelDefaultsState().Selection.test(static_cast<size_t>(b->Tag)), present) << b->Name();
    }
}

TEST_F(ChannelDefaults, AllControllersAsksFirstAndOnlyWithAChoice) {
    TDefaultsForm& f = Open();
    ChannelDefaultsState().Selection.reset();
    // Makes the form take over the emptied selection. With no type chosen, the tap that follows
    // must not even bring up the question.
    f.GetValues();
    Tap(f, *f.AllControllersButton);
    EXPECT_EQ(f.AllControllersConfirmForm, nullptr);

    Tap(f, *f.InputsDefaultButton);
    tChannel& in = *Channels(ctInputs)[0];
    tController& fader = Fader(in);
    Set(fader, -30);
    Tap(f, *f.AllControllersButton);
    ASSERT_NE(f.AllControllersConfirmForm, nullptr);
    EXPECT_EQ(f.AllControllersConfirmForm->MessageMemo->Text(),
              "Reset all controllers to default, for the selected channel types?\r\n(Channel names are not affected)\r\n");
    // Kept in a local, since the form's own pointer is null again once the question is answered.
    tConfirmForm* ask = f.AllControllersConfirmForm;
    Tap(*ask, *ask->NoButton);
    EXPECT_EQ(f.AllControllersConfirmForm, nullptr);
    EXPECT_EQ(f.AllControllersButton->Value(), 0);
    EXPECT_EQ(fader.OutputValue, -30);
    // The snapshot is taken after a Yes, not when the question appears, so answering No leaves
    // nothing to undo.
    EXPECT_EQ(DefaultsUndoSnapshot(), nullptr);

    Tap(f, *f.AllControllersButton);
    // Read again, as the first question is gone and this is a new one.
    ask = f.AllControllersConfirmForm;
    ASSERT_NE(ask, nullptr);
    Tap(*ask, *ask->YesButton);
    ProcessInputQueue();
    // All controllers go to their own DefaultValue, where Faders off writes the fixed -150.
    EXPECT_EQ(fader.OutputValue, fader.DefaultValue);
    EXPECT_NE(DefaultsUndoSnapshot(), nullptr);
}

TEST_F(ChannelDefaults, TheCommandsFollowTheLockAndReachTheNetwork) {
    tLockDouble lock;
    // Puts the double in the place of the real lock for as long as this object lives. It is
    // declared after the lock, so it is destroyed first and the double is still there until then.
    tUpwardOverride<tConsoleLockCalls> locked(&lock);
    testsupport::tLinkCallsDouble links;
    std::vector<std::string> passed;
    // Both kinds of record go into the same list, so the check at the end also fixes their order.
    // Mirror commands carry the word "mirror", as in "mirror 150/0 0 1" for section 150, command
    // 0, index 0, value 1.
    links.RecordPassedOn(passed);
    links.OnNetBroadcastMirrorCommand = [&](uint16_t Section, uint16_t SubID, int32_t Index, bool Mode1, int32_t Value) {
        passed.push_back("mirror " + std::to_string(Section) + "/" + std::to_string(SubID) + " " +
                         std::to_string(Index) + " " + std::to_string(Value) + (Mode1 ? " mode 1" : ""));
    };

    // In Live the form does not open.
    lock.Live = true;
    // The value -1 toggles, which with no form open means opening. The refusal comes before
    // anything is passed on, so peers do not open the form either.
    CommandList().Execute(DefaultsCommandSection, dcDefaultsForm, 0, -1, true);
    EXPECT_EQ(DefaultsForm(), nullptr);
    EXPECT_EQ(lock.Refusals, 1);
    EXPECT_TRUE(passed.empty());

    lock.Live = false;
    CommandList().Execute(DefaultsCommandSection, dcDefaultsForm, 0, -1, true);
    ASSERT_NE(DefaultsForm(), nullptr);
    // An open form closes in Live too: it would stay on the screen otherwise.
    lock.Live = true;
    TDefaultsForm& f = *DefaultsForm();
    Tap(f, *f.InputsDefaultButton);
    Tap(f, *f.ActionButton("MutesOnButton"));
    Tap(f, *f.CloseButton);
    EXPECT_EQ(DefaultsForm(), nullptr);
    // The toggle is sent as the 1 it became. The Mutes on tap takes the snapshot (150/1 with 1),
    // and closing frees it (150/1 with 0) before the close itself is sent. The tap on Inputs
    // leaves no entry.
    EXPECT_EQ(passed, (std::vector<std::string>{"mirror 150/0 0 1", "150/1 0 1", "150/1 0 0", "mirror 150/0 0 0"}));

    // From a peer: the undo snapshot is taken and freed without passing anything on.
    passed.clear();
    // The value 1 takes the snapshot and 0 frees it. The lock is still Live here and does not hold
    // these back.
    CommandList().Execute(DefaultsCommandSection, dcDefaultsUndo, 0, 1, false);
    EXPECT_NE(DefaultsUndoSnapshot(), nullptr);
    CommandList().Execute(DefaultsCommandSection, dcDefaultsUndo, 0, 0, false);
    EXPECT_EQ(DefaultsUndoSnapshot(), nullptr);
    EXPECT_TRUE(passed.empty());
}

TEST_F(ChannelDefaults, AnUndoSnapshotGoesWithItsSession) {
    // Taken for a peer while the form is closed, then another session comes.
    CommandList().Execute(DefaultsCommandSection, dcDefaultsUndo, 0, 1, false);
    ASSERT_NE(DefaultsUndoSnapshot(), nullptr);
    Form->LoadSession(WriteSession("other.ses", 14, RecFor(14, 0, 0)));
    EXPECT_EQ(DefaultsUndoSnapshot(), nullptr);
    // Nothing of the old console is recalled.
    tController& fader = Fader(*Channels(ctInputs)[0]);
    Set(fader, -42);
    // The value 2 recalls the snapshot. With none left it must do nothing, so the fader keeps its
    // -42.
    CommandList().Execute(DefaultsCommandSection, dcDefaultsUndo, 0, 2, false);
    ProcessInputQueue();
    EXPECT_EQ(fader.OutputValue, -42);
}

// The network's recount of its peers' states lets go of an undo snapshot kept for a peer
// while the form is closed, but not of the open form's.
TEST_F(ChannelDefaults, ThePeerRecountDropsTheUndoOfAClosedForm) {
    CommandList().Execute(DefaultsCommandSection, dcDefaultsUndo, 0, 1, false);
    ASSERT_TRUE(HasDefaultsUndoSnapshot());
    // The form is closed and no peer is connected, so nothing needs the snapshot any longer. The
    // second recount below runs with the form open and must leave the snapshot alone.
    NetUpdatePeerFlags();
    EXPECT_FALSE(HasDefaultsUndoSnapshot());
    CommandList().Execute(DefaultsCommandSection, dcDefaultsForm, 0, 1, false);
    ASSERT_NE(DefaultsForm(), nullptr);
    CommandList().Execute(DefaultsCommandSection, dcDefaultsUndo, 0, 1, false);
    NetUpdatePeerFlags();
    EXPECT_TRUE(HasDefaultsUndoSnapshot());
}

TEST_F(ChannelDefaults, TheFormIsDrawnWithItsNoteAndHeading) {
    // The choice may be left over from another test and shows in the picture, so it is set before
    // the form opens and reads it.
    ChannelDefaultsState().Selection.reset();
    ChannelDefaultsState().Selection.set(ctInputs);
    TDefaultsForm& f = Open();
    EXPECT_EQ(f.NoteLabel->Font().Color(), 0xC0C0C0u);
    for (const char* n : {"TamblorPreampDefaultButton", "TamblorDynamicsDefaultButton"}) {
        EXPECT_TRUE(f.ActionButton(n)->Visible()) << n;
        EXPECT_EQ(f.ActionButton(n)->GlyphTop(), 7) << n;
    }
    f.PaintNow();
    const TBitmap32 shot = f.Snapshot();
    // The allowance is one two-hundredth of the pixel count: a picture of 800 by 600 has 480000
    // pixels, which gives 2400.
    testsupport::ExpectMatchesReference(shot, testsupport::OptionsPicturesFolder() + "channel_defaults_form.png",
                                        shot.Width() * shot.Height() / 200, "ZX_WRITE_OPTIONS_PICTURES");
}

} // namespace

} // namespace zx::test_ChannelDefaultsTest
